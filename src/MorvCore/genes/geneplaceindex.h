#pragma once

#include <QtGlobal>

#include <vector>

#include "GixCore/dbi/gixdataid.h"

namespace Gix {

class GixFeatureDbi;
class GixOpStatus;

// Where each position of one sequence lies relative to its genes, held in
// memory so that a whole track of variants is classified without a query
// per variant. It answers as the gene lookup (GeneLookup) would at (position,
// 1): a gene is a top-level feature, a gene is at a position when the gene or
// one of its descendants contains it, and a descendant other than the coding
// region (the feature with the key "name" of value "CDS") is an exon. Each
// gene is one transcript, so its coding region splits only its own exons
// into coding and untranslated parts; a gene without one is all
// untranslated.
//
// The classification is piecewise constant between the starts and ends of
// the features, so it is kept as a sorted list of segments, found by binary
// search; a lookup next to the previous one, as in a track sorted by
// position, costs no search at all.
class GenePlaceIndex {
public:
    // Where a position lies relative to the genes that have a feature there.
    struct Places {
        // Some gene is there.
        bool inGene = false;
        // Some gene there has an exon there.
        bool inExon = false;
        // Some gene there has an exon there inside its coding region.
        bool inCodingExon = false;
        // Some gene there has an exon there outside its coding region, or
        // has no coding region.
        bool inUntranslatedExon = false;
        // Some gene there has no exon there.
        bool inIntron = false;
    };

    // Reads the features of the sequence `sequenceId` (empty: of every
    // sequence) from `featureDbi`, not owned: one query for the features and
    // one for the coding regions, plus a read for each parent that lies on
    // another sequence. Replaces what was loaded before; on a storage error
    // the index is left empty, with the error on `os`.
    void load(GixFeatureDbi* featureDbi, const GixDataId& sequenceId, GixOpStatus& os);

    Places placesAt(qint64 position);

private:
    struct Boundary;

    static bool readBoundaries(GixFeatureDbi* featureDbi, const GixDataId& sequenceId,
                               std::vector<Boundary>& boundaries, int& geneCount, GixOpStatus& os);
    // Fills the segments from the boundaries, which it sorts.
    void sweep(std::vector<Boundary>& boundaries, int geneCount);

    // The classification from `start` up to the next segment's start: the
    // places as bits, so that a segment stays two words.
    struct Segment {
        qint64 start = 0;
        quint8 places = 0;
    };

    // Whether `position` lies in the segment at `index`, which may be past
    // the end.
    bool segmentCovers(size_t index, qint64 position) const;

    // Positions before the first segment lie in no gene; the last segment,
    // after every feature's end, is always empty.
    std::vector<Segment> segments;
    // The segment of the previous lookup.
    size_t lastSegment = 0;
};

} // namespace Gix
