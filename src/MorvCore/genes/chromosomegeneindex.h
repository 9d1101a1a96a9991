#pragma once

#include <QList>
#include <QVector>

#include <vector>

#include "GixCore/dbi/gixdataid.h"
#include "MorvCore/genes/geneinfo.h"

namespace Gix {

class GixFeatureDbi;
class GixOpStatus;

// The genes of one sequence held in memory, for answering many positions in
// one run: it finds what findGenes (geneinfo.h) finds at (position, 1), a
// gene being at a position when it or one of its descendants contains it.
// The features' spans are read in one query and swept into segments, each
// listing the genes there, found by binary search; a gene's keys and strand
// are read at its first answer, so a run pays only for the genes it meets.
class ChromosomeGeneIndex {
public:
    // Reads the features of `sequenceId` from `featureDbi`, not owned, which
    // must outlive this object. On a storage error the index is empty, with
    // the error on `os`.
    void load(GixFeatureDbi* featureDbi, const GixDataId& sequenceId, GixOpStatus& os);

    // The genes at `position`, in the order of their start, then of their
    // end. Empty on a storage error, which stays on `os`.
    QList<GeneInfo> genesAt(qint64 position, GixOpStatus& os);

    // For callers that keep their own data per gene: the genes are numbered
    // 0 .. geneCount() - 1 in the order of the store's rows.
    size_t geneCount() const { return genes.size(); }
    // The numbers of the genes having a feature that overlaps `region`
    // (half-open), each once, ascending.
    std::vector<quint32> genesOverlapping(const GixRegion& region) const;
    // The span of gene `number`'s exons (its own region without exons),
    // known without reading its keys.
    const GixRegion& geneRegion(quint32 number) const { return genes[number].info.region; }
    // Gene `number` with its keys, strand and coding segments, read at the
    // first call. Null on a storage error, which stays on `os`.
    const GeneInfo* gene(quint32 number, GixOpStatus& os);

private:
    struct Gene {
        qint64 id = 0;
        // Of its coding region, 0 without one.
        qint64 codingRegionId = 0;
        GeneInfo info;
        bool detailed = false;
        // Whether info.strand is the gene feature's, read with the spans.
        bool strandKnown = false;
    };
    // The genes from `start` up to the next segment's start: a run of
    // segmentGenes.
    struct Segment {
        qint64 start = 0;
        size_t first = 0;
        size_t count = 0;
    };

    void readDetails(Gene& gene, GixOpStatus& os);

    GixFeatureDbi* featureDbi = nullptr;
    std::vector<Gene> genes;
    std::vector<Segment> segments;
    // Indexes into genes.
    std::vector<quint32> segmentGenes;
};

} // namespace Gix
