#pragma once

#include "GixCore/dbi/gixfeaturedbi.h"
#include "dbi_sqlite/sqlitechilddbicommon.h"

namespace Gix {

// Features in the Feature and FeatureKey tables. Every feature's location is
// also kept in the FeatureLocationRTreeIndex R*Tree, through which region
// queries find the overlapping features without scanning Feature. That index
// holds 32-bit coordinates: a location that does not fit is refused, never
// indexed at a wrapped position.
class SQLiteFeatureDbi : public GixFeatureDbi, public SQLiteChildDBICommon {
public:
    explicit SQLiteFeatureDbi(SQLiteDbi* dbi);
    ~SQLiteFeatureDbi() override;

    void initSqlSchema(GixOpStatus& status) override;

    GixFeature getFeature(const GixDataId& id, GixOpStatus& status) override;
    qint64 countFeatures(const GixFeatureQuery& query, GixOpStatus& status) override;
    std::unique_ptr<GixDbiIterator<GixFeature>> getFeatures(const GixFeatureQuery& query,
                                                            GixOpStatus& status) override;
    std::vector<GixFeatureSpan> getFeatureSpans(const GixDataId& sequenceId, GixOpStatus& status) override;
    QList<GixFeatureKey> getFeatureKeys(const GixDataId& featureId, GixOpStatus& status) override;

    void createFeature(GixFeature& feature, const QList<GixFeatureKey>& keys, GixOpStatus& status) override;
    void createFeatureTree(GixFeature& feature, const QList<GixFeatureKey>& keys, QList<GixFeature>& children,
                           const QList<QList<GixFeatureKey>>& childKeys, GixOpStatus& status) override;
    void addKey(const GixDataId& featureId, const GixFeatureKey& key, GixOpStatus& status) override;
    void removeKey(const GixDataId& featureId, const GixFeatureKey& key, GixOpStatus& status) override;
    void removeKeysByName(const GixDataId& featureId, const QString& name, GixOpStatus& status) override;
    void updateLocation(const GixDataId& featureId, const GixFeatureLocation& location,
                        GixOpStatus& status) override;
    void removeFeature(const GixDataId& featureId, GixOpStatus& status) override;
};

} // namespace Gix
