#pragma once

#include <QObject>

#include "MorvFormat/annotatedtranscript.h"

namespace Gix {

class GixOpStatus;
class IOAdapter;

// Reads GTF (GFF2 with gene_id and transcript_id attributes): the "exon",
// "CDS" and "transcript" lines of each transcript_id on a chromosome make
// one transcript, the frame column of its CDS lines the phases of its coding
// region. A transcript's lines may lie anywhere in the file, so the
// whole file is collected, compactly, before the first transcript is handed
// on; transcripts go to the sink in the order their first lines come. A Qt
// object only so that its messages are translated in its own context.
class GtfReader : public QObject {
    Q_OBJECT
public:
    static void readTranscripts(IOAdapter* adapter, const TranscriptSink& sink, GixOpStatus& os);
};

} // namespace Gix
