#pragma once

#include <QObject>

#include "MorvFormat/annotatedtranscript.h"

namespace Gix {

class GixOpStatus;
class IOAdapter;

// Reads BED3 to BED12 as transcripts, one per line, handed to the sink as
// each line is read. BED's 0-based half-open [chromStart, chromEnd) becomes
// chromStart + 1 .. chromEnd; the blocks of BED12 are the exons, a shorter
// line is a transcript of one exon; thickStart..thickEnd is the coding
// region. Name (column 4) is the transcript id; without one (BED3, or ".")
// it is "chrom:start-end" of the 1-based span. Columns after the 12th are
// ignored. A Qt object only so that its messages are translated in its own
// context.
class BedAnnotationReader : public QObject {
    Q_OBJECT
public:
    static void readTranscripts(IOAdapter* adapter, const TranscriptSink& sink, GixOpStatus& os);
};

} // namespace Gix
