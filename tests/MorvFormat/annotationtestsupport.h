#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/util/ioadapterutils.h"
#include "MorvFormat/annotatedtranscript.h"
#include "support/scopedioadapterregistry.h"

namespace Gix {

// "chrom strand id gene=name id=geneId type=type start..end cds=.. exons=..
// line=n", cds "-" without a coding region: one text that a failing test
// shows whole.
inline QString describeTranscript(const AnnotatedTranscript& transcript) {
    QStringList exons;
    for (const AnnotatedTranscript::Interval& exon : transcript.exons) {
        exons.append(QStringLiteral("%1..%2").arg(exon.start).arg(exon.end));
    }
    const QString coding = transcript.hasCodingRegion()
                               ? QStringLiteral("%1..%2").arg(transcript.codingStart).arg(transcript.codingEnd)
                               : QStringLiteral("-");
    return QStringLiteral("%1 %2 %3 gene=%4 id=%5 type=%6 %7..%8 cds=%9 exons=%10 line=%11")
        .arg(transcript.chromosome,
             transcript.strand == GixStrand::Complementary ? QStringLiteral("-") : QStringLiteral("+"),
             transcript.transcriptId, transcript.geneName, transcript.geneId, transcript.type)
        .arg(transcript.start)
        .arg(transcript.end)
        .arg(coding, exons.join(QLatin1Char(',')))
        .arg(transcript.lineNumber);
}

using TranscriptReader = void (*)(IOAdapter*, const TranscriptSink&, GixOpStatus&);

struct TranscriptReadResult {
    QStringList transcripts;
    QString error;
    QStringList warnings;
};

inline TranscriptReadResult readTranscriptsWith(TranscriptReader reader, const QString& path) {
    TranscriptReadResult result;
    GixOpStatusImpl os;
    std::unique_ptr<IOAdapter> adapter(IOAdapterUtils::openAdapter(GUrl(path), os));
    if (adapter == nullptr) {
        result.error = os.getError();
        return result;
    }
    reader(
        adapter.get(),
        [&result](AnnotatedTranscript& transcript, GixOpStatus&) {
            result.transcripts.append(describeTranscript(transcript));
        },
        os);
    result.error = os.getError();
    result.warnings = os.getWarnings();
    return result;
}

// Input files of the tests, in a directory that lives as long as the test.
class AnnotationFiles {
public:
    // A new file of that content; `suffix` picks the adapter, ".gz" a gzip one.
    QString write(const QByteArray& content, const QString& suffix) {
        const QString path = dir.filePath(QStringLiteral("input%1%2").arg(count++).arg(suffix));
        if (suffix.endsWith(QLatin1String(".gz"))) {
            return writeThroughAdapter(path, content);
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
            return QString();
        }
        return path;
    }

    // The path as messages give it.
    static QString urlText(const QString& path) { return GUrl(path).getURLString(); }

private:
    QTemporaryDir dir;
    int count = 0;
};

} // namespace Gix
