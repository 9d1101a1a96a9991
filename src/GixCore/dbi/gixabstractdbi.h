#pragma once

#include "GixCore/dbi/gixdbi.h"

namespace Gix {

// The fields and default behaviour of a database: no child interfaces, no
// properties (reported as unsupported features), nothing to flush.
class GixAbstractDbi : public GixDbi {
public:
    explicit GixAbstractDbi(const QString& factoryId);
    ~GixAbstractDbi() override;

    GixAbstractDbi(const GixAbstractDbi&) = delete;
    GixAbstractDbi& operator=(const GixAbstractDbi&) = delete;

    bool flush(GixOpStatus& status) override;

    QString getDbiId() const override;
    QString getFactoryId() const override;
    QSet<GixDbiFeature> getSupportedFeatures() const override;
    QHash<QString, QString> getInitProperties() const override;
    QHash<QString, QString> getDbiMetaInfo(GixOpStatus& status) override;
    GixDataType getEntityTypeById(const GixDataId& id) const override;
    GixDbiState getState() const override;

    GixObjectDbi* getObjectDbi() override;
    GixSequenceDbi* getSequenceDbi() override;
    GixFeatureDbi* getFeatureDbi() override;
    GixMsaDbi* getMsaDbi() override;
    GixAssemblyDbi* getAssemblyDbi() override;
    GixAttributeDbi* getAttributeDbi() override;
    GixVariantDbi* getVariantDbi() override;
    FilterTableDbi* getFilterTableDbi() override;
    VariantRecordDbi* getVariantRecordDbi() override;
    GixCrossDatabaseReferenceDbi* getCrossDatabaseReferenceDbi() override;

    // Reports ReadProperties as unsupported and returns `defaultValue`.
    QString getProperty(const QString& name, const QString& defaultValue, GixOpStatus& status) override;
    // Reports WriteProperties as unsupported.
    void setProperty(const QString& name, const QString& value, GixOpStatus& status) override;
    // Reports CopyDatabase as unsupported.
    void copyTo(const QString& url, GixOpStatus& status) override;
    // None: returns null.
    std::unique_ptr<GixDbiTransaction> startTransaction(GixOpStatus& status) override;

protected:
    GixDbiState state = GixDbiState::Closed;
    QString dbiId;
    QString factoryId;
    QSet<GixDbiFeature> features;
    QHash<QString, QString> initProperties;
    QHash<QString, QString> metaInfo;
};

} // namespace Gix
