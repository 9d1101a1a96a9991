#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

#include "GixCore/dbi/gixchilddbi.h"
#include "GixCore/dbi/gixdataid.h"
#include "GixCore/dbi/gixdbiiterator.h"

namespace Gix {

class GixOpStatus;

// The common part of every stored object (row id, type, name, version and
// rank), the parent links between objects and a tree of named folders whose
// paths nest with "/". Listings and name lookups see only top-level objects;
// an object taken out of its last folder while other objects still name it
// as their child stays behind as a child, invisible to them.
class GixObjectDbi : public GixChildDbi {
public:
    explicit GixObjectDbi(GixDbi* rootDbi);
    ~GixObjectDbi() override;

    // Number of objects linked to the folder with that path.
    virtual qint64 countObjectsInFolder(const QString& folder, GixOpStatus& status) = 0;
    // Number of top-level objects of `type`.
    virtual qint64 countObjectsOfType(GixDataType type, GixOpStatus& status) = 0;
    // Number of top-level objects.
    virtual qint64 countObjects(GixOpStatus& status) = 0;

    // Every object linked to the folder; `offset` and `count` are ignored, so
    // a caller removing a folder's objects batch by batch always gets those
    // still there.
    virtual QList<GixDataId> getObjectsInFolder(const QString& folder, qint64 offset, qint64 count,
                                                GixOpStatus& status) = 0;
    // Top-level objects of `type`, skipping `offset` and returning at most
    // `count` (-1: all).
    virtual QList<GixDataId> getObjectsOfType(GixDataType type, qint64 offset, qint64 count, GixOpStatus& status) = 0;
    // Top-level objects, paged as getObjectsOfType.
    virtual QList<GixDataId> getObjects(qint64 offset, qint64 count, GixOpStatus& status) = 0;
    // The objects that name `id` as their child.
    virtual QList<GixDataId> getParents(const GixDataId& id, GixOpStatus& status) = 0;
    // Top-level objects with the display name `name`, of `type` unless that
    // is Unknown. The iterator reports on `status`, which must outlive it.
    virtual std::unique_ptr<GixDbiIterator<GixDataId>> getObjectsByVisualName(const QString& name, GixDataType type,
                                                                              GixOpStatus& status) = 0;

    // Every folder path, sorted.
    virtual QStringList getFolders(GixOpStatus& status) = 0;
    // A missing folder is the error "Query produced no results: ...".
    virtual qint64 getFolderLocalVersion(const QString& folder, GixOpStatus& status) = 0;
    virtual qint64 getFolderGlobalVersion(const QString& folder, GixOpStatus& status) = 0;
    // The paths of the folders the object is linked to.
    virtual QStringList getObjectFolders(const GixDataId& id, GixOpStatus& status) = 0;
    // Starts at 1 and rises with every change of the object or its data. A
    // missing object is the error "Query produced no results: ...".
    virtual qint64 getObjectVersion(const GixDataId& id, GixOpStatus& status) = 0;

    // removeObjectFromFolder(id, empty folder).
    virtual void removeObject(const GixDataId& id, GixOpStatus& status);
    // Takes the object out of `folder`, or out of every folder when `folder`
    // is empty. An object left in no folder is kept as a child while it has
    // parents and is otherwise deleted with its attributes and its type's
    // rows. Atomic.
    virtual void removeObjectFromFolder(const GixDataId& id, const QString& folder, GixOpStatus& status) = 0;
    // removeObjectsFromFolder(ids, empty folder).
    virtual void removeObjects(const QList<GixDataId>& ids, GixOpStatus& status);
    // removeObjectFromFolder for each id in order, stopping at the first
    // error; the ids handled before it stay handled.
    virtual void removeObjectsFromFolder(const QList<GixDataId>& ids, const QString& folder, GixOpStatus& status) = 0;

    // An existing path is an error.
    virtual void createFolder(const QString& path, GixOpStatus& status) = 0;
    // Removes the folder, its sub-folders (deepest first) and their objects as
    // removeObjectsFromFolder would. A missing folder is not an error. Atomic.
    virtual void removeFolder(const QString& path, GixOpStatus& status) = 0;
    // Links each object to the existing `folder` once and makes it top-level
    // again; objects already linked are skipped. Atomic.
    virtual void addObjectsToFolder(const QList<GixDataId>& ids, const QString& folder, GixOpStatus& status) = 0;
    // Links the objects to `toFolder` (unless it is empty) and unlinks them
    // from `fromFolder` (unless it is empty). Never deletes an object: one left
    // in no folder stays a top-level object. Atomic.
    virtual void moveObjects(const QList<GixDataId>& ids, const QString& fromFolder, const QString& toFolder,
                             GixOpStatus& status) = 0;
};

} // namespace Gix
