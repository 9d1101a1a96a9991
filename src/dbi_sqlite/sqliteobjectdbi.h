#pragma once

#include "GixCore/dbi/gixobjectdbi.h"
#include "dbi_sqlite/sqlitechilddbicommon.h"

namespace Gix {

class GixObject;

// The Object, Parent, Folder and FolderContent tables. Besides the object
// interface it offers the object functions through which the type-specific
// children create, read and update the common part of their objects.
class SQLiteObjectDbi : public GixObjectDbi, public SQLiteChildDBICommon {
public:
    // Object.rank: listings and name lookups see only top-level objects; a
    // child is an object taken out of its last folder while other objects
    // still name it as their child.
    static constexpr int TopLevelRank = 1;
    static constexpr int ChildRank = 2;

    explicit SQLiteObjectDbi(SQLiteDbi* dbi);
    ~SQLiteObjectDbi() override;

    void initSqlSchema(GixOpStatus& status) override;

    qint64 countObjectsInFolder(const QString& folder, GixOpStatus& status) override;
    qint64 countObjectsOfType(GixDataType type, GixOpStatus& status) override;
    qint64 countObjects(GixOpStatus& status) override;
    QList<GixDataId> getObjectsInFolder(const QString& folder, qint64 offset, qint64 count,
                                        GixOpStatus& status) override;
    QList<GixDataId> getObjectsOfType(GixDataType type, qint64 offset, qint64 count, GixOpStatus& status) override;
    QList<GixDataId> getObjects(qint64 offset, qint64 count, GixOpStatus& status) override;
    QList<GixDataId> getParents(const GixDataId& id, GixOpStatus& status) override;
    std::unique_ptr<GixDbiIterator<GixDataId>> getObjectsByVisualName(const QString& name, GixDataType type,
                                                                      GixOpStatus& status) override;
    QStringList getFolders(GixOpStatus& status) override;
    qint64 getFolderLocalVersion(const QString& folder, GixOpStatus& status) override;
    qint64 getFolderGlobalVersion(const QString& folder, GixOpStatus& status) override;
    QStringList getObjectFolders(const GixDataId& id, GixOpStatus& status) override;
    qint64 getObjectVersion(const GixDataId& id, GixOpStatus& status) override;
    void removeObjectFromFolder(const GixDataId& id, const QString& folder, GixOpStatus& status) override;
    void removeObjectsFromFolder(const QList<GixDataId>& ids, const QString& folder, GixOpStatus& status) override;
    void createFolder(const QString& path, GixOpStatus& status) override;
    void removeFolder(const QString& path, GixOpStatus& status) override;
    void addObjectsToFolder(const QList<GixDataId>& ids, const QString& folder, GixOpStatus& status) override;
    void moveObjects(const QList<GixDataId>& ids, const QString& fromFolder, const QString& toFolder,
                     GixOpStatus& status) override;

    // Stores a new Object row of `object.getType()` with `object.name` and
    // `rank`, linked to the existing `folder` unless that is empty, and fills
    // the object's id, dbiId and version (1). Atomic: on error nothing is
    // stored, the object is left as it was and the empty id is returned.
    // Call it inside the caller's transaction when the type's own rows follow.
    GixDataId createObject(GixObject& object, const QString& folder, int rank, GixOpStatus& status);
    // Fills the object's id, dbiId, name and version from the Object row of
    // `id`, whatever its type; no row is the error "Object not found.".
    void readObject(GixObject& object, const GixDataId& id, GixOpStatus& status);
    // Stores `object.name`, raises the version and reads it back into
    // `object.version`.
    void updateObject(GixObject& object, GixOpStatus& status);
    // Raises the version of the object `id`, as every change of its data must.
    static void incrementVersion(const GixDataId& id, SQLiteConnection* connection, GixOpStatus& status);
    // The row id of the folder with `path`, -1 when there is none; with
    // `mustExist` a missing folder is also the error "Folder not found :<path>".
    static qint64 getFolderId(const QString& path, bool mustExist, SQLiteConnection* connection,
                              GixOpStatus& status);

private:
    qint64 countTopLevel(const QString& typeCondition, GixDataType type, GixOpStatus& status);
    QList<GixDataId> listTopLevel(const QString& typeCondition, GixDataType type, qint64 offset, qint64 count,
                                  GixOpStatus& status);
    // Deletes the object's attributes, its type's rows and its Object row.
    void deleteObject(const GixDataId& id, GixDataType type, GixOpStatus& status);
    // Drops the links of the objects to the existing `folder`, deleting none.
    void unlinkObjects(const QList<GixDataId>& ids, const QString& folder, GixOpStatus& status);
};

} // namespace Gix
