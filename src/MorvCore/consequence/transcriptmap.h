#pragma once

#include <QtGlobal>

#include <vector>

#include "GixCore/dbi/gixregion.h"
#include "GixCore/dbi/gixstrand.h"

namespace Gix {

class GeneInfo;

// One transcript's exons and coding region laid along its own 5' to 3'
// direction: the mapping between 1-based positions on the sequence and
// 0-based offsets into the cDNA (the exons joined) and into the coding
// sequence (the coding segments joined). For the consequence annotator and
// the report's codon track.
class TranscriptMap {
public:
    explicit TranscriptMap(const GeneInfo& gene);

    GixStrand strand() const { return transcriptStrand; }
    bool isCoding() const { return cdsBases > 0; }
    qint64 cdnaLength() const { return cdnaBases; }
    qint64 cdsLength() const { return cdsBases; }
    // The first coding segment's phase: bases at the coding sequence's 5'
    // end that belong to no whole codon (an incomplete 5' end); codon k
    // spans CDS offsets leadingPhase() + 3k .. + 2.
    int leadingPhase() const { return firstPhase; }

    // The 0-based cDNA offset of `position`; -1 outside the exons.
    qint64 cdnaOffset(qint64 position) const;
    // The 0-based CDS offset of `position`; -1 outside the coding segments.
    qint64 cdsOffset(qint64 position) const;
    // The cDNA offset of the coding sequence's first base; -1 when
    // non-coding.
    qint64 cdsStartInCdna() const { return cdsCdnaStart; }
    // The 1-based sequence position of a cDNA or CDS offset; 0 out of range.
    qint64 positionOfCdna(qint64 cdnaOffset) const;
    qint64 positionOfCds(qint64 cdsOffset) const;

    // The exons in transcription order, with their cDNA offsets.
    struct Exon {
        GixRegion region;
        qint64 cdnaStart = 0;
    };
    const std::vector<Exon>& exons() const { return orderedExons; }

private:
    GixStrand transcriptStrand = GixStrand::Direct;
    std::vector<Exon> orderedExons;
    // The coding segments in transcription order, with their CDS offsets.
    std::vector<Exon> codingSegments;
    qint64 cdnaBases = 0;
    qint64 cdsBases = 0;
    qint64 cdsCdnaStart = -1;
    int firstPhase = 0;
};

} // namespace Gix
