/*
 * Lays a transcript's exons and coding segments end to end, giving each the number of bases before
 * it, and converts between sequence positions and those offsets. The constructor does all the
 * layout; the four lookups then only scan one of the two lists, on either strand, and change
 * nothing.
 */
#include "MorvCore/consequence/transcriptmap.h"

#include <algorithm>

#include "MorvCore/genes/geneinfo.h"

namespace Gix {

namespace {

// The offset of `position` into `parts` (laid 5' to 3', each with its
// offset), -1 outside them.
qint64 offsetIn(const std::vector<TranscriptMap::Exon>& parts, bool forward, qint64 position) {
    for (const TranscriptMap::Exon& part : parts) {
        const GixRegion& region = part.region;
        if (region.start <= position && position < region.endPos()) {
            // On the complementary strand the highest position comes first: in a part starting at
            // 101 with 50 bases, 150 has offset 0 within the part and 101 has offset 49.
            return part.cdnaStart + (forward ? position - region.start : region.endPos() - 1 - position);
        }
    }
    return -1;
}

qint64 positionIn(const std::vector<TranscriptMap::Exon>& parts, bool forward, qint64 offset) {
    for (const TranscriptMap::Exon& part : parts) {
        // The inverse of offsetIn: `within` counts bases from the part's 5' end, so the reverse
        // strand steps down from the last position.
        const qint64 within = offset - part.cdnaStart;
        if (within >= 0 && within < part.region.length) {
            return forward ? part.region.start + within : part.region.endPos() - 1 - within;
        }
    }
    return 0;
}

} // namespace

TranscriptMap::TranscriptMap(const GeneInfo& gene) : transcriptStrand(gene.strand) {
    const bool forward = transcriptStrand != GixStrand::Complementary;
    std::vector<GixRegion> regions(gene.exons.cbegin(), gene.exons.cend());
    // Exons may come in any order: sorted by start, then reversed for the complementary strand,
    // they run 5' to 3', as the running sum below requires.
    std::stable_sort(regions.begin(), regions.end(), [](const GixRegion& a, const GixRegion& b) {
        return a.start != b.start ? a.start < b.start : a.length < b.length;
    });
    if (!forward) {
        std::reverse(regions.begin(), regions.end());
    }
    for (const GixRegion& region : regions) {
        orderedExons.push_back(Exon{region, cdnaBases});
        cdnaBases += region.length;
    }
    // Unlike the exons, the segments are not sorted here: their order in `gene` must already be 5'
    // to 3'. The `cdnaStart` of these entries holds a CDS offset.
    for (const GeneInfo::CodingSegment& segment : gene.codingSegments) {
        codingSegments.push_back(Exon{segment.region, cdsBases});
        cdsBases += segment.region.length;
    }
    if (!codingSegments.empty()) {
        const GixRegion& first = codingSegments.front().region;
        // Needs orderedExons filled. The first coding base is the segment's last position on the
        // complementary strand; if no exon covers it, this stays -1.
        cdsCdnaStart = cdnaOffset(forward ? first.start : first.endPos() - 1);
        firstPhase = gene.codingSegments.first().phase;
    }
}

qint64 TranscriptMap::cdnaOffset(qint64 position) const {
    return offsetIn(orderedExons, transcriptStrand != GixStrand::Complementary, position);
}

qint64 TranscriptMap::cdsOffset(qint64 position) const {
    return offsetIn(codingSegments, transcriptStrand != GixStrand::Complementary, position);
}

qint64 TranscriptMap::positionOfCdna(qint64 offset) const {
    return positionIn(orderedExons, transcriptStrand != GixStrand::Complementary, offset);
}

qint64 TranscriptMap::positionOfCds(qint64 offset) const {
    return positionIn(codingSegments, transcriptStrand != GixStrand::Complementary, offset);
}

} // namespace Gix
