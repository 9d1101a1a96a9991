#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include "GixCore/globals/gurl.h"
#include "MorvFormat/annotatedtranscript.h"

namespace Gix {

class GixOpStatus;
class IOAdapter;

enum class AnnotationFormat { Unknown, MorvGene, Gtf, Gff3, Bed };

// Tells the formats of annotation files apart and reads the genome-wide ones
// as transcripts. A Qt object only for the translation context of its texts.
class AnnotationFormats : public QObject {
    Q_OBJECT
public:
    // The bytes detect(url) looks at.
    static constexpr int kDetectionBytes = 64 * 1024;

    // By the content of the file's first bytes; when that tells nothing
    // (empty, comments only) by the file name's extension (.gene, .gtf,
    // .gff, .gff3, .bed, each maybe followed by .gz). Content wins over a
    // disagreeing extension.
    static AnnotationFormat detect(const QByteArray& head, const QString& fileName);
    // Reads the first kDetectionBytes, decompressed for a ".gz" file; a file
    // that cannot be read gives what its name tells.
    static AnnotationFormat detect(const GUrl& url);

    static QString formatName(AnnotationFormat format);
    // For a file dialog: every annotation file, then all files.
    static QString fileDialogFilter();

    // The reader of `format` over the whole input. Gene-format files hold
    // genes of one chromosome, not transcripts, and are not read here.
    static void readTranscripts(AnnotationFormat format, IOAdapter* adapter, const TranscriptSink& sink,
                                GixOpStatus& os);
};

} // namespace Gix
