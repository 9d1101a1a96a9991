#pragma once

#include <QList>
#include <QSet>

#include "GixCore/dbi/gixdataid.h"
#include "GixCore/dbi/gixfeature.h"
#include "GixCore/dbi/gixfeaturekey.h"
#include "GixCore/dbi/gixfeaturequery.h"
#include "GixCore/dbi/gixregion.h"
#include "MorvCore/genes/geneinfo.h"

namespace Gix {

class GixFeatureDbi;
class GixOpStatus;

// Sets the fields of `info` that the gene feature's keys give: name,
// accession, note, type and gene name.
void setGeneKeys(const QList<GixFeatureKey>& keys, GeneInfo& info);
// The coding region's key "phase", for GeneInfo::setCodingSegments; empty
// when it has none.
QString codingPhasesKey(GixFeatureDbi* featureDbi, const GixDataId& codingRegionId, GixOpStatus& os);

// The gene lookup on one sequence of a genome database, for the few
// lookups of a report; the gene filter classifies whole tracks through
// GenePlaceIndex instead. A gene is a top-level feature; its descendants are
// its coding region (the feature with a key "name" of value "CDS") and its
// exons (every other descendant).
//
// The coding regions of the sequence are listed once, at the first lookup
// that needs them, and kept: the lookup assumes that the genome database
// does not change while it lives, which holds for an open session. Every
// lookup starts from the region query, which the feature store answers from
// its R*Tree index.
class GeneLookup {
public:
    // `featureDbi` is not owned and must outlive this object; a null store
    // finds no gene. An empty `sequenceId` looks on every sequence.
    GeneLookup(GixFeatureDbi* featureDbi, const GixDataId& sequenceId);

    // As the free findGenes() (geneinfo.h) on this lookup's sequence.
    QList<GeneInfo> findGenes(const GixRegion& region, GixOpStatus& os);

private:
    GixFeatureQuery regionQuery(const GixRegion& region) const;
    // The top-level feature above `feature`. A parent that is missing from
    // the store, or a parent chain that loops, ends the climb at the last
    // feature reached.
    GixFeature topLevelAncestor(const GixFeature& feature, GixOpStatus& os);
    void loadCodingRegions(GixOpStatus& os);
    GeneInfo readGene(const GixFeature& gene, GixOpStatus& os);
    // Every feature below the gene, breadth-first, each once.
    QList<GixFeature> readDescendants(const GixFeature& gene, GixOpStatus& os);

    GixFeatureDbi* featureDbi;
    GixDataId sequenceId;
    bool codingRegionsLoaded = false;
    // Row ids.
    QSet<qint64> codingRegions;
};

} // namespace Gix
