/*
 * Declares typed attribute storage in which callers list ids first, then read each value through
 * the getter for its type. Errors travel through the status argument, so a returned value counts
 * only if the status holds no error.
 */
#pragma once

#include "GixCore/dbi/gixattributedbi.h"
#include "dbi_sqlite/sqlitechilddbicommon.h"

namespace Gix {

// The Attribute table, which names each attribute and its object(s), and one
// value table per attribute type, keyed by the attribute's row id.
class SQLiteAttributeDbi : public GixAttributeDbi, public SQLiteChildDBICommon {
public:
    explicit SQLiteAttributeDbi(SQLiteDbi* dbi);
    ~SQLiteAttributeDbi() override;

    void initSqlSchema(GixOpStatus& status) override;

    QStringList getAvailableAttributeNames(GixOpStatus& status) override;
    // An empty name matches all names. Ids come in ascending order and include attributes that
    // also have a child.
    QList<GixDataId> getObjectAttributes(const GixDataId& objectId, const QString& name,
                                         GixOpStatus& status) override;
    QList<GixDataId> getObjectPairAttributes(const GixDataId& objectId, const GixDataId& childId, const QString& name,
                                             GixOpStatus& status) override;

    // Each getter searches only its own value table, so an id of another type is reported as not
    // found.
    GixIntegerAttribute getIntegerAttribute(const GixDataId& id, GixOpStatus& status) override;
    GixRealAttribute getRealAttribute(const GixDataId& id, GixOpStatus& status) override;
    GixStringAttribute getStringAttribute(const GixDataId& id, GixOpStatus& status) override;
    GixByteArrayAttribute getByteArrayAttribute(const GixDataId& id, GixOpStatus& status) override;

    QList<GixDataId> filterAttributes(const QString& name, const GixDataId& objectId, const GixDataId& childId,
                                      qint64 offset, qint64 count, GixOpStatus& status) override;

    // Ids must carry their attribute type; an unknown type sets an error and ends the removal.
    void removeAttributes(const QList<GixDataId>& ids, GixOpStatus& status) override;
    void removeObjectAttributes(const GixDataId& objectId, GixOpStatus& status) override;

    // The creators write the new id into the attribute, and only on success.
    void createIntegerAttribute(GixIntegerAttribute& attribute, GixOpStatus& status) override;
    void createRealAttribute(GixRealAttribute& attribute, GixOpStatus& status) override;
    void createStringAttribute(GixStringAttribute& attribute, GixOpStatus& status) override;
    void createByteArrayAttribute(GixByteArrayAttribute& attribute, GixOpStatus& status) override;
};

} // namespace Gix
