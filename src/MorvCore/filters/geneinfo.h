#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QVector>

#include "GixCore/dbi/gixdataid.h"
#include "GixCore/dbi/gixregion.h"

namespace Gix {

class GixFeatureDbi;
class GixOpStatus;

// One gene of a genome database as the gene lookup reads it: the keys of its
// top-level feature and the regions of its exons.
class GeneInfo {
public:
    // True when an exon contains `position` (start <= position < start +
    // length); a gene without exons has none there.
    bool hasExonAt(qint64 position) const;

    // Values of the gene feature's keys "name", "accession" and "note";
    // empty when absent.
    QString name;
    QString accession;
    QString note;
    // The smallest region holding every exon; the gene feature's own region
    // when it has no exon.
    GixRegion region;
    // The regions of the gene's descendant features in breadth-first order,
    // leaving out its coding region (the descendant with a key "name" of
    // value "CDS"): a coding region spans the introns between its exons.
    QVector<GixRegion> exons;
};

// The genes having a feature (the gene itself or one of its parts) that
// overlaps `region` on the sequence `sequenceId` (empty: on any sequence),
// each once, in the order the feature store first yields one of their
// features. A region of length 0 or less overlaps nothing. Empty on a storage
// error, which stays on `os`; a status that already failed gives an empty
// list without touching storage.
QList<GeneInfo> findGenes(const GixRegion& region, const GixDataId& sequenceId, GixFeatureDbi* featureDbi,
                          GixOpStatus& os);

// The row ids of the features of `sequenceId` that are a gene's coding
// region: those with a key "name" of value "CDS". Empty on a storage error,
// which stays on `os`.
QSet<qint64> codingRegionIds(GixFeatureDbi* featureDbi, const GixDataId& sequenceId, GixOpStatus& os);

} // namespace Gix
