#pragma once

#include <memory>

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include "GixCore/dbi/gixdataid.h"
#include "GixCore/dbi/gixdbifeature.h"
#include "GixCore/dbi/gixdbiref.h"
#include "GixCore/dbi/gixdbistate.h"

namespace Gix {

class FilterTableDbi;
class VariantRecordDbi;
class GixAssemblyDbi;
class GixAttributeDbi;
class GixCrossDatabaseReferenceDbi;
class GixDbiTransaction;
class GixFeatureDbi;
class GixMsaDbi;
class GixObjectDbi;
class GixOpStatus;
class GixSequenceDbi;
class GixVariantDbi;

// One database. The child getters hand out interfaces that the database
// owns: callers never delete them, and null means the database holds no such
// data. GixAbstractDbi supplies the default of everything but init and
// shutdown.
class GixDbi {
public:
    virtual ~GixDbi();

    // Opens the database described by `properties` ("url", "create", ...).
    virtual void init(const QHash<QString, QString>& properties, const QVariantMap& persistentData,
                      GixOpStatus& status) = 0;
    virtual QVariantMap shutdown(GixOpStatus& status) = 0;
    virtual bool flush(GixOpStatus& status) = 0;

    virtual QString getDbiId() const = 0;
    virtual QString getFactoryId() const = 0;
    // (getFactoryId(), getDbiId()).
    virtual GixDbiRef getDbiRef() const;
    virtual QSet<GixDbiFeature> getSupportedFeatures() const = 0;
    virtual QHash<QString, QString> getInitProperties() const = 0;
    virtual QHash<QString, QString> getDbiMetaInfo(GixOpStatus& status) = 0;
    virtual GixDataType getEntityTypeById(const GixDataId& id) const = 0;
    virtual GixDbiState getState() const = 0;

    virtual GixObjectDbi* getObjectDbi() = 0;
    virtual GixSequenceDbi* getSequenceDbi() = 0;
    virtual GixFeatureDbi* getFeatureDbi() = 0;
    virtual GixMsaDbi* getMsaDbi() = 0;
    virtual GixAssemblyDbi* getAssemblyDbi() = 0;
    virtual GixAttributeDbi* getAttributeDbi() = 0;
    virtual GixVariantDbi* getVariantDbi() = 0;
    virtual FilterTableDbi* getFilterTableDbi() = 0;
    virtual VariantRecordDbi* getVariantRecordDbi() = 0;
    virtual GixCrossDatabaseReferenceDbi* getCrossDatabaseReferenceDbi() = 0;

    // Name/value text properties of the database.
    virtual QString getProperty(const QString& name, const QString& defaultValue, GixOpStatus& status) = 0;
    virtual void setProperty(const QString& name, const QString& value, GixOpStatus& status) = 0;

    // Writes a consistent copy of the whole database to the file `url`,
    // replacing it only once the copy is complete: on failure or cancel an
    // existing file there is left as it was.
    virtual void copyTo(const QString& url, GixOpStatus& status) = 0;

    // Starts a transaction for the writes that the calling thread makes
    // through this database until the result is destroyed (see
    // GixDbiTransaction); other threads' writes wait meanwhile. Null, with
    // nothing grouped, for a database without transactions or on a failed
    // status.
    virtual std::unique_ptr<GixDbiTransaction> startTransaction(GixOpStatus& status) = 0;
};

} // namespace Gix
