/*
 * Guesses a file's kind by going from the surest evidence to the weakest: the SQLite mark, then a
 * test for binary data, then the text itself, then the name. guessInputFileKind runs these steps
 * on one block read from the front of the file and returns as soon as one of them can tell. The
 * helpers keep no state; those for text see only that block, so a line cut off at its end must not
 * be judged.
 */
#include "MorvFormat/inputfilekind.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFileInfo>

#include <array>
#include <utility>

#include "GixCore/globals/gurl.h"
#include "GixCore/util/ioadapterutils.h"
#include "MorvFormat/annotationformat.h"
#include "MorvFormat/annotationlinereader.h"

namespace Gix {

namespace {

// The first 16 bytes of every SQLite 3 database file, its NUL included.
constexpr QByteArrayView kSqliteMagic("SQLite format 3\0", 16);
constexpr QByteArrayView kVcfMagic("##fileformat=VCF");
constexpr int kBed12Columns = 12;

// Lower-casing comes first, so that Calls.VCF.GZ becomes calls.vcf.
QString lowerNameWithoutGz(const QString& path) {
    QString name = QFileInfo(path).fileName().toLower();
    if (name.endsWith(QLatin1String(".gz"))) {
        name.chop(3);
    }
    return name;
}

InputFileKind kindByName(const QString& name) {
    static const std::array<std::pair<const char*, InputFileKind>, 11> suffixes = {{
        {".fa", InputFileKind::Fasta},
        {".fasta", InputFileKind::Fasta},
        {".fna", InputFileKind::Fasta},
        {".gtf", InputFileKind::Annotation},
        {".gff", InputFileKind::Annotation},
        {".gff3", InputFileKind::Annotation},
        {".bed", InputFileKind::Annotation},
        {".gene", InputFileKind::Annotation},
        {".vcf", InputFileKind::Vcf},
        {".morvs", InputFileKind::Session},
        {".morvdb", InputFileKind::GenomeDatabase},
    }};
    // No suffix in the table ends with another one, so a name matches at most one entry and the
    // order is free. The name must already be in lower case.
    for (const auto& [suffix, kind] : suffixes) {
        if (name.endsWith(QLatin1String(suffix))) {
            return kind;
        }
    }
    return InputFileKind::Unknown;
}

// The first line that is neither blank nor a comment nor a BED track or
// browser line; empty when the head holds none whole. A line without its
// newline is whole only when the head is the whole file.
QByteArrayView firstDataLine(QByteArrayView head, bool wholeFile) {
    for (qsizetype start = 0; start < head.size();) {
        qsizetype end = head.indexOf('\n', start);
        if (end < 0) {
            // A line cut off by the block's end could show fewer columns than it has.
            if (!wholeFile) {
                return {};
            }
            end = head.size();
        }
        QByteArrayView line = head.sliced(start, end - start);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        // Moves on before the test below, as the loop header has no step of its own.
        start = end + 1;
        if (!line.startsWith('#') && !line.startsWith("track") && !line.startsWith("browser") &&
            !AnnotationLineReader::isBlank(line)) {
            return line;
        }
    }
    return {};
}

bool isBed12(QByteArrayView head) {
    // A head that fills the limit counts as cut, even if the file ends exactly there.
    const QByteArrayView line = firstDataLine(head, head.size() < kInputKindHeadBytes);
    QByteArrayView columns[kBed12Columns];
    const int count = line.contains('\t') ? AnnotationLineReader::splitColumns(line, '\t', columns, kBed12Columns)
                                          : AnnotationLineReader::splitAtBlanks(line, columns, kBed12Columns);
    // The value is thrown away; only whether both columns parse as coordinates counts.
    qint64 coordinate = 0;
    return count == kBed12Columns && AnnotationLineReader::parseCoordinate(columns[1], coordinate) &&
           AnnotationLineReader::parseCoordinate(columns[2], coordinate);
}

InputFileKind kindByText(const QByteArray& head) {
    const QByteArrayView bom = IOAdapterUtils::kUtf8ByteOrderMark;
    qsizetype first = head.startsWith(bom) ? bom.size() : 0;
    while (first < head.size() && QByteArrayView(" \t\r\n").contains(head.at(first))) {
        first++;
    }
    if (first < head.size() && head.at(first) == '>') {
        return InputFileKind::Fasta;
    }
    if (head.startsWith(kVcfMagic)) {
        return InputFileKind::Vcf;
    }
    switch (AnnotationFormats::detect(head, QString())) {
        case AnnotationFormat::MorvGene:
        case AnnotationFormat::Gtf:
        case AnnotationFormat::Gff3:
            return InputFileKind::Annotation;
        // Recognised BED is not accepted yet: it still has to show twelve columns below.
        case AnnotationFormat::Bed:
        case AnnotationFormat::Unknown:
            break;
    }
    // The detection leaves out a last line without its newline, which may be
    // all a one-line file holds.
    return isBed12(head) ? InputFileKind::Annotation : InputFileKind::Unknown;
}

} // namespace

InputFileKind guessInputFileKind(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        return InputFileKind::Unknown;
    }
    const QString name = lowerNameWithoutGz(path);
    const InputFileKind byName = kindByName(name);
    const QByteArray head = IOAdapterUtils::readFileHeader(GUrl(path), kInputKindHeadBytes);
    // Comes before the binary test because the mark itself ends in a NUL byte. The name decides
    // only which of the two database kinds it is.
    if (head.startsWith(kSqliteMagic)) {
        return byName == InputFileKind::Session || byName == InputFileKind::GenomeDatabase ? byName
                                                                                           : InputFileKind::Unknown;
    }
    if (IOAdapterUtils::holdsBinaryData(head.constData(), head.size())) {
        return InputFileKind::Unknown;
    }
    const InputFileKind byText = kindByText(head);
    if (byText != InputFileKind::Unknown) {
        return byText;
    }
    // The name is asked only now, so a file called x.gtf whose text starts with '>' has already
    // been returned as Fasta.
    if (byName != InputFileKind::Unknown) {
        return byName;
    }
    return head.isEmpty() ? InputFileKind::Unknown : InputFileKind::SimpleSnp;
}

} // namespace Gix
