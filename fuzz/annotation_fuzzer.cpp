// The GTF, GFF3 and BED readers, each over the same input, and the format
// detection of its head. The input is the file. Every transcript handed on
// must be whole: a transcript id, exons sorted by start, each of at least
// one base within the span, a coding region (if any) within the span, all
// coordinates within the 32-bit positions of the feature index, and the
// line it was first met on within the file (BED: one transcript per line,
// in line order). A read without an error hands on a transcript at least;
// an error names the file.

#include <algorithm>
#include <limits>
#include <memory>

#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/io/ioadapter.h"
#include "MorvFormat/annotationformat.h"
#include "support/fuzzsupport.h"

using namespace Gix;

namespace {

constexpr qint64 kMaxIndexed = std::numeric_limits<qint32>::max();

// Lines as the readers count them: LF, CR LF and a lone CR each end one.
qint64 lineCount(const QByteArray& bytes) {
    qint64 lines = 0;
    for (qsizetype i = 0; i < bytes.size(); i++) {
        if (bytes.at(i) == '\n' || (bytes.at(i) == '\r' && (i + 1 == bytes.size() || bytes.at(i + 1) != '\n'))) {
            lines++;
        }
    }
    const bool lastLineOpen = !bytes.isEmpty() && !bytes.endsWith('\n') && !bytes.endsWith('\r');
    return lines + (lastLineOpen ? 1 : 0);
}

void checkTranscript(const AnnotatedTranscript& transcript, AnnotationFormat format, qint64 lines) {
    const QString where = QStringLiteral("%1 transcript %2 of line %3: %4..%5")
                              .arg(AnnotationFormats::formatName(format), transcript.transcriptId)
                              .arg(transcript.lineNumber)
                              .arg(transcript.start)
                              .arg(transcript.end);
    FUZZ_CHECK(!transcript.transcriptId.isEmpty(), where);
    FUZZ_CHECK(transcript.lineNumber >= 1 && transcript.lineNumber <= lines, where);
    FUZZ_CHECK(transcript.start >= (format == AnnotationFormat::Bed ? 1 : 0), where);
    FUZZ_CHECK(transcript.start <= transcript.end && transcript.end <= kMaxIndexed, where);
    FUZZ_CHECK(!transcript.exons.empty(), where);
    for (size_t i = 0; i < transcript.exons.size(); i++) {
        const AnnotatedTranscript::Interval& exon = transcript.exons[i];
        const QString exonWhere = where + QStringLiteral(", exon %1..%2").arg(exon.start).arg(exon.end);
        FUZZ_CHECK(exon.start <= exon.end, exonWhere);
        FUZZ_CHECK(exon.start >= transcript.start && exon.end <= transcript.end, exonWhere);
        FUZZ_CHECK(i == 0 || transcript.exons[i - 1].start <= exon.start, exonWhere);
    }
    if (transcript.hasCodingRegion()) {
        FUZZ_CHECK(transcript.codingStart >= transcript.start && transcript.codingEnd <= transcript.end,
                   where + QStringLiteral(", coding %1..%2").arg(transcript.codingStart).arg(transcript.codingEnd));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    initFuzzContext();
    const QByteArray bytes = inputBytes(data, size);
    if (startsAsGzip(bytes)) {
        return 0;
    }
    AnnotationFormats::detect(bytes, QStringLiteral("input.gtf.gz"));
    const qint64 lines = lineCount(bytes);
    for (AnnotationFormat format : {AnnotationFormat::Gtf, AnnotationFormat::Gff3, AnnotationFormat::Bed}) {
        const std::unique_ptr<IOAdapter> adapter = openScratchInput(QStringLiteral("input.annotation"), bytes);
        GixOpStatusImpl os;
        qint64 handedOn = 0;
        qint64 lastLine = 0;
        AnnotationFormats::readTranscripts(
            format, adapter.get(),
            [&](AnnotatedTranscript& transcript, GixOpStatus&) {
                checkTranscript(transcript, format, lines);
                if (format == AnnotationFormat::Bed) {
                    FUZZ_CHECK(transcript.lineNumber > lastLine,
                               QStringLiteral("BED line %1 after line %2").arg(transcript.lineNumber).arg(lastLine));
                    lastLine = transcript.lineNumber;
                }
                handedOn++;
            },
            os);
        const QString name = AnnotationFormats::formatName(format);
        if (os.hasError()) {
            FUZZ_CHECK(os.getError().contains(adapter->urlText()), name + QStringLiteral(": ") + os.getError());
        } else {
            FUZZ_CHECK(handedOn > 0, name + QStringLiteral(": no transcript and no error"));
        }
    }
    return 0;
}
