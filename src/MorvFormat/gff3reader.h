#pragma once

#include <QObject>

#include "MorvFormat/annotatedtranscript.h"

namespace Gix {

class GixOpStatus;
class IOAdapter;

// Reads GFF3: a transcript is any feature with exon children, or, lacking
// those, CDS children (an mRNA, an lnc_RNA, a gene that holds its exons
// itself); its gene is its first parent; the phase column of its CDS
// children gives its coding region's phases. Parents may come after their
// children, so the whole file, up to a "##FASTA" line, is collected,
// compactly, before the first transcript is handed on; transcripts go to the
// sink in the order their own lines come. Features of other types are
// skipped, but a Parent must name a feature of the file. A Qt object only so
// that its messages are translated in its own context.
class Gff3Reader : public QObject {
    Q_OBJECT
public:
    static void readTranscripts(IOAdapter* adapter, const TranscriptSink& sink, GixOpStatus& os);
};

} // namespace Gix
