#pragma once

#include <memory>
#include <vector>

#include <QList>
#include <QString>

#include "GixCore/dbi/gixchilddbi.h"
#include "GixCore/dbi/gixdataid.h"
#include "GixCore/dbi/gixdbiiterator.h"
#include "GixCore/dbi/gixfeature.h"
#include "GixCore/dbi/gixfeaturekey.h"
#include "GixCore/dbi/gixfeaturelocation.h"
#include "GixCore/dbi/gixfeaturequery.h"
#include "GixCore/dbi/gixregion.h"
#include "GixCore/dbi/gixstrand.h"

namespace Gix {

class GixOpStatus;

// What a sweep over a whole sequence needs of a feature: its row ids and its
// region.
struct GixFeatureSpan {
    qint64 id = 0;
    // 0 for a top-level feature.
    qint64 parentId = 0;
    GixRegion region;
    GixStrand strand = GixStrand::Direct;
};

// Storage of sequence annotations: features with a location, an optional
// parent feature and named text keys, found by a GixFeatureQuery.
//
// Operations taking a feature id refuse an id of another type with "Illegal
// data type: <type>, expected 1300"; the empty id matches no feature.
// Operations handed a failed status do nothing.
class GixFeatureDbi : public GixChildDbi {
public:
    explicit GixFeatureDbi(GixDbi* rootDbi);
    ~GixFeatureDbi() override;

    // A feature with empty ids when there is no such feature; that is no
    // error.
    virtual GixFeature getFeature(const GixDataId& id, GixOpStatus& status) = 0;
    // Counts what getFeatures would yield; -1 on error.
    virtual qint64 countFeatures(const GixFeatureQuery& query, GixOpStatus& status) = 0;
    // Streams the selected features; null on error. A query on keys yields a
    // feature once per matching key. The iterator reports its errors on
    // `status`, which must outlive it.
    virtual std::unique_ptr<GixDbiIterator<GixFeature>> getFeatures(const GixFeatureQuery& query,
                                                                    GixOpStatus& status) = 0;
    // The spans of the features on `sequenceId` (empty: on every sequence),
    // in no particular order; empty, with the error on `status`, when the
    // read fails. For sweeps over a whole chromosome, which need no feature
    // objects.
    virtual std::vector<GixFeatureSpan> getFeatureSpans(const GixDataId& sequenceId, GixOpStatus& status) = 0;
    // The keys in the order they were added.
    virtual QList<GixFeatureKey> getFeatureKeys(const GixDataId& featureId, GixOpStatus& status) = 0;

    // Stores the feature with its keys and location index entry, all or
    // nothing, and sets feature.id.
    virtual void createFeature(GixFeature& feature, const QList<GixFeatureKey>& keys, GixOpStatus& status) = 0;
    // Stores `feature` as createFeature does, then each of `children` with
    // the keys at its index in `childKeys` (missing ones: none), the feature
    // as its parent and the feature's sequence; all or nothing. Sets every
    // id. A gene record is stored this way: one set of statements serves the
    // gene and all its parts.
    virtual void createFeatureTree(GixFeature& feature, const QList<GixFeatureKey>& keys, QList<GixFeature>& children,
                                   const QList<QList<GixFeatureKey>>& childKeys, GixOpStatus& status) = 0;
    virtual void addKey(const GixDataId& featureId, const GixFeatureKey& key, GixOpStatus& status) = 0;
    // Removes the feature's keys with this name and value.
    virtual void removeKey(const GixDataId& featureId, const GixFeatureKey& key, GixOpStatus& status) = 0;
    virtual void removeKeysByName(const GixDataId& featureId, const QString& name, GixOpStatus& status) = 0;
    virtual void updateLocation(const GixDataId& featureId, const GixFeatureLocation& location,
                                GixOpStatus& status) = 0;
    // Removes the feature with its keys; its children stay and keep pointing
    // at it.
    virtual void removeFeature(const GixDataId& featureId, GixOpStatus& status) = 0;
};

} // namespace Gix
