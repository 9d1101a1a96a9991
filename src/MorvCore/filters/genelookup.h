#pragma once

#include <QList>
#include <QSet>

#include "GixCore/dbi/gixdataid.h"
#include "GixCore/dbi/gixfeature.h"
#include "GixCore/dbi/gixfeaturequery.h"
#include "GixCore/dbi/gixregion.h"
#include "MorvCore/filters/geneinfo.h"

namespace Gix {

class GixFeatureDbi;
class GixOpStatus;

// The gene lookup on one sequence of a genome database. A gene is a
// top-level feature; its descendants are its coding region (the feature
// with a key "name" of value "CDS") and its exons (every other descendant).
//
// The coding regions of the sequence are listed once, at the first lookup
// that needs them, and kept, and so are the ids of the genes met: the lookup
// assumes that the genome database does not change while it lives, which
// holds for an open session. Every lookup starts from the region query,
// which the feature store answers from its R*Tree index.
class GeneLookup {
public:
    // Where a position lies relative to the genes that have a feature there.
    struct Places {
        // Some gene is there.
        bool inGene = false;
        // Some gene there has an exon there.
        bool inExon = false;
        // Some gene there has no exon there.
        bool inIntron = false;
    };

    // `featureDbi` is not owned and must outlive this object; a null store
    // finds no gene. An empty `sequenceId` looks on every sequence.
    GeneLookup(GixFeatureDbi* featureDbi, const GixDataId& sequenceId);

    // As the free findGenes() (geneinfo.h) on this lookup's sequence.
    QList<GeneInfo> findGenes(const GixRegion& region, GixOpStatus& os);
    // Whether findGenes() would find a gene: one count of the region query.
    // False on a storage error, which stays on `os`.
    bool hasGeneAt(const GixRegion& region, GixOpStatus& os);
    // What findGenes() at (position, 1) would tell about exons, without
    // reading the genes' records: an exon of a gene contains the position
    // exactly when the region query there yields that exon. Nothing is set
    // on a storage error, which stays on `os`.
    Places placesAt(qint64 position, GixOpStatus& os);

private:
    GixFeatureQuery regionQuery(const GixRegion& region) const;
    // The top-level feature above `feature`. A parent that is missing from
    // the store, or a parent chain that loops, ends the climb at the last
    // feature reached.
    GixFeature topLevelAncestor(const GixFeature& feature, GixOpStatus& os);
    // The id of topLevelAncestor(feature), read from the store only when
    // the feature's parent is not a gene met before.
    GixDataId geneIdOf(const GixFeature& feature, GixOpStatus& os);
    void loadCodingRegions(GixOpStatus& os);
    GeneInfo readGene(const GixFeature& gene, GixOpStatus& os);
    // Every feature below the gene, breadth-first, each once.
    QList<GixFeature> readDescendants(const GixFeature& gene, GixOpStatus& os);

    GixFeatureDbi* featureDbi;
    GixDataId sequenceId;
    bool codingRegionsLoaded = false;
    QSet<GixDataId> codingRegions;
    // The genes met so far: most features found are a gene or its child.
    QSet<GixDataId> geneIds;
};

} // namespace Gix
