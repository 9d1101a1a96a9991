#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <vector>

#include "GixCore/dbi/gixstrand.h"
#include "MorvFormat/featurewithkeys.h"

namespace Gix {

class GixOpStatus;

// One transcript of a genome-wide annotation file (GTF, GFF3, BED), as its
// reader has put it together, in 1-based inclusive coordinates whatever the
// file's own convention.
struct AnnotatedTranscript {
    struct Interval {
        qint64 start = 0;
        qint64 end = 0;
    };

    // As the file names it; matched against the genome's chromosomes by the
    // importer.
    QString chromosome;
    QString transcriptId;
    // The gene's name, else its id; either may be empty.
    QString geneName;
    QString geneId;
    // transcript_type, transcript_biotype or the like; empty when absent.
    QString type;
    GixStrand strand = GixStrand::Direct;
    // The span, holding every exon and the coding region.
    qint64 start = 0;
    qint64 end = 0;
    // Sorted by start, never empty once the reader hands the transcript on.
    std::vector<Interval> exons;
    // codingEnd < codingStart: no coding region.
    qint64 codingStart = 0;
    qint64 codingEnd = -1;
    // The file line the transcript was first met on, for messages.
    qint64 lineNumber = 0;
    // The lines of the CDS that starts the coding region and of the one that
    // ends it, for messages; 0 where the coding region comes from the
    // transcript's own line (BED).
    qint64 codingStartLine = 0;
    qint64 codingEndLine = 0;

    // The phase of each segment of the coding region (its part in each
    // exon) in transcript order, 5' to 3'; empty where the file gives none
    // (BED), which is frame 0 from the 5' end.
    std::vector<qint8> codingPhases;

    bool hasCodingRegion() const { return codingEnd >= codingStart; }

    // The gene record the gene filters and the gene lookup read, in the order
    // the gene format's reader gives one: the gene (keys "name" = transcript
    // id, "note" and "gene" = gene name, "accession" = gene id, "type" where
    // known), its
    // coding region (key "name" = "CDS", and "phase" when codingPhases has
    // them) when it has one, then its exons.
    QList<FeatureWithKeys> toGeneRecord() const;
};

// Receives each transcript a reader has completed. It may take the
// transcript's contents; an error it sets on `os` ends the reading.
using TranscriptSink = std::function<void(AnnotatedTranscript& transcript, GixOpStatus& os)>;

} // namespace Gix
