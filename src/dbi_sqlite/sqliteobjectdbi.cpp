/*
 * Keeps objects, their parents and the folders they are linked into in four SQLite tables, and
 * decides when an object is deleted. An Object row carries a rank; the listings and counts outside
 * folders look only at top-level rank. Linking an object into a folder raises it to that rank.
 * Removing it from its last folder either lowers it to child rank, if a parent still refers to it,
 * or deletes it with its attributes and type-specific rows. Removing a folder takes its
 * sub-folders and objects through that same path, so the transactions of these methods nest.
 */
#include "dbi_sqlite/sqliteobjectdbi.h"

#include <algorithm>

#include "GixCore/dbi/gixattributedbi.h"
#include "GixCore/dbi/gixobject.h"
#include "GixCore/globals/gixopstatus.h"
#include "GixCore/globals/recoverycheck.h"
#include "dbi_sqlite/sqldataidrsloaderex.h"
#include "dbi_sqlite/sqlitedbi.h"
#include "dbi_sqlite/sqlitel10n.h"
#include "dbi_sqlite/sqlitequery.h"
#include "dbi_sqlite/sqlitetransaction.h"
#include "dbi_sqlite/sqlitevariantdbi.h"
#include "dbi_sqlite/sqliteutils.h"
#include "dbi_sqlite/sqlrsiterator.h"

namespace Gix {

namespace {

// SQLite keeps each statement's text in sqlite_master, so every file carries
// exactly these texts, irregular blanks included.
const char* const kSchemaStatements[] = {
    "CREATE TABLE Object (id INTEGER PRIMARY KEY AUTOINCREMENT, type INTEGER NOT NULL, version INTEGER NOT NULL "
    "DEFAULT 1, rank INTEGER NOT NULL, name TEXT NOT NULL)",
    "CREATE TABLE Parent (parent INTEGER, child INTEGER, FOREIGN KEY(parent) REFERENCES Object(id), FOREIGN "
    "KEY(child) REFERENCES Object(id) )",
    "CREATE TABLE Folder (id INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT UNIQUE NOT NULL,  vlocal INTEGER NOT "
    "NULL DEFAULT 1, vglobal INTEGER NOT NULL DEFAULT 1 )",
    "CREATE TABLE FolderContent (folder INTEGER, object INTEGER, FOREIGN KEY(folder) REFERENCES Folder(id),FOREIGN "
    "KEY(object) REFERENCES Object(id) )",
};

// Pieces of the listing statements; the type condition binds ?1.
const QString kSelectTopLevelIds = QStringLiteral("SELECT id, type FROM Object WHERE ");
const QString kCountTopLevel = QStringLiteral("SELECT ") + QStringLiteral("COUNT (*) FROM Object WHERE ");
// The rank is written into the text as a number, not bound, which leaves the parameter numbers
// from ?1 on free for the conditions appended after it.
const QString kRankCondition = QStringLiteral("rank = ") + QString::number(SQLiteObjectDbi::TopLevelRank);
const QString kTypeCondition = QStringLiteral(" AND type = ?1");
// Paging needs a fixed order, whatever plan SQLite picks.
const QString kByRowId = QStringLiteral(" ORDER BY id");
// Here the name takes ?1, so a type condition after it needs ?2 and cannot reuse kTypeCondition.
// The blank at the end separates the two: "rank = R AND name = ?1 AND type = ?2".
const QString kNameCondition = QStringLiteral(" AND name = ?1 ");
const QString kNamedTypeCondition = QStringLiteral("AND type = ?2");

// Counts links, not distinct objects: FolderContent has no unique constraint, so an object linked
// twice would count twice.
const char* const kCountObjectsInFolder =
    "SELECT COUNT(*) FROM FolderContent AS fc, Folder AS f WHERE f.path = ?1 AND fc.folder = f.id";
const char* const kSelectObjectsInFolder = "SELECT o.id, o.type FROM Object AS o, FolderContent AS fc, Folder AS f "
                                           "WHERE f.path = ?1 AND fc.folder = f.id AND fc.object=o.id";
const char* const kSelectParents = "SELECT o.id AS id, o.type AS type FROM Parent AS p, Object AS o WHERE p.child "
                                   "= ?1 and p.parent = o.id";
const char* const kSelectFolders = "SELECT path FROM Folder ORDER BY path";
const char* const kSelectFolderLocalVersion = "SELECT vlocal FROM Folder WHERE path = ?1";
const char* const kSelectFolderGlobalVersion = "SELECT vglobal FROM Folder WHERE path = ?1";
const char* const kSelectObjectFolders =
    "SELECT f.path FROM FolderContent AS fc, Folder AS f WHERE fc.object = ?1 AND fc.folder = f.id";
const char* const kSelectObjectVersion = "SELECT version FROM Object WHERE id = ?1";
const char* const kSelectFolderId = "SELECT id FROM Folder WHERE path = ?1";

// The version is left out, so a new row starts at the column default of 1.
const char* const kInsertObject = "INSERT INTO Object(type, rank, name) VALUES(?1, ?2, ?3)";
const char* const kInsertFolderContent = "INSERT INTO FolderContent(folder, object) VALUES(?1, ?2)";
const char* const kSelectObject = "SELECT Object.name, Object.version FROM Object WHERE Object.id = ?1";
// Name and version change in one statement, so a rename cannot be stored without its version step.
const char* const kUpdateObject = "UPDATE Object SET name = ?1, version = version + 1 WHERE id = ?2";
const char* const kIncrementVersion = "UPDATE Object SET version = version + 1 WHERE id = ?1";
const char* const kUnlinkFromFolder = "DELETE FROM FolderContent WHERE folder = ?1 AND object = ?2";
const char* const kUnlinkFromEveryFolder = "DELETE FROM FolderContent WHERE object = ?1";
const QString kSetRankStart = QStringLiteral("UPDATE Object SET rank = ");
const QString kSetRankEnd = QStringLiteral(" WHERE id = ?1");
// FolderContent accepts duplicate pairs, so this count is what addObjectsToFolder relies on to
// keep a link single.
const char* const kCountFolderLinks = "SELECT COUNT(*) FROM FolderContent WHERE folder = ?1 AND object = ?2";

const char* const kInsertFolder = "INSERT INTO Folder(path) VALUES(?1)";
const char* const kDeleteFolder = "DELETE FROM Folder WHERE path = ?1";
// Sub-folders are compared as exact text: a LIKE pattern would also take
// folders whose path only matches because of a "%" or "_" in `path` or a
// difference in letter case.
const char* const kSelectSubFolders = "SELECT path FROM Folder WHERE substr(path, 1, length(?1)) = ?1";
const QString kPathSeparator = QStringLiteral("/");
// Objects are taken out of a removed folder in batches of this size.
constexpr qint64 kFolderRemovalBatch = 1000;
// The code between the alignment and assembly types. No object of this system
// has it; like those two it has no rows of its own to remove.
constexpr GixDataType kReservedObjectType = 3;

QString sql(const char* text) {
    return QString::fromLatin1(text);
}

// Only the id stays a parameter, at ?1. A statement built for one rank can therefore be reset and
// bound again for many objects.
QString setRankStatement(int rank) {
    return kSetRankStart + QString::number(rank) + kSetRankEnd;
}

// Both ends of the range count as objects. Passing this test does not mean that deleteObject has a
// case for the type.
bool isObjectType(GixDataType type) {
    return type >= GixDataTypes::FirstObject && type <= GixDataTypes::LastObject;
}

} // namespace

SQLiteObjectDbi::SQLiteObjectDbi(SQLiteDbi* dbi)
    : GixObjectDbi(dbi), SQLiteChildDBICommon(dbi) {
}

SQLiteObjectDbi::~SQLiteObjectDbi() = default;

// The statements have no IF NOT EXISTS, so this is for a file that does not have the tables yet;
// on one that has them, the CREATE statements fail.
void SQLiteObjectDbi::initSqlSchema(GixOpStatus& status) {
    for (const char* statement : kSchemaStatements) {
        SQLiteQuery(sql(statement), connection, status).update();
    }
}

qint64 SQLiteObjectDbi::countObjectsInFolder(const QString& folder, GixOpStatus& status) {
    SQLiteQuery query(sql(kCountObjectsInFolder), connection, status);
    query.bindString(1, folder);
    return query.selectInt64();
}

qint64 SQLiteObjectDbi::countObjectsOfType(GixDataType type, GixOpStatus& status) {
    return countTopLevel(kTypeCondition, type, status);
}

qint64 SQLiteObjectDbi::countObjects(GixOpStatus& status) {
    return countTopLevel(QString(), GixDataTypes::Unknown, status);
}

// An empty typeCondition means that the text has no ?1, so nothing may be bound; `type` is then
// ignored. A condition that is not empty must use ?1 for the type.
qint64 SQLiteObjectDbi::countTopLevel(const QString& typeCondition, GixDataType type, GixOpStatus& status) {
    SQLiteQuery query(kCountTopLevel + kRankCondition + typeCondition, connection, status);
    if (!typeCondition.isEmpty()) {
        query.bindType(1, type);
    }
    return query.selectInt64();
}

// Both window arguments are ignored: the list holds all objects linked to the folder, in no fixed
// order. removeFolder depends on getting the whole list.
QList<GixDataId> SQLiteObjectDbi::getObjectsInFolder(const QString& folder, qint64, qint64, GixOpStatus& status) {
    SQLiteQuery query(sql(kSelectObjectsInFolder), connection, status);
    query.bindString(1, folder);
    return query.selectDataIdsExt();
}

QList<GixDataId> SQLiteObjectDbi::getObjectsOfType(GixDataType type, qint64 offset, qint64 count,
                                                   GixOpStatus& status) {
    return listTopLevel(kTypeCondition, type, offset, count, status);
}

QList<GixDataId> SQLiteObjectDbi::getObjects(qint64 offset, qint64 count, GixOpStatus& status) {
    return listTopLevel(QString(), GixDataTypes::Unknown, offset, count, status);
}

// The condition and the binding follow the same rule as in countTopLevel, so the count and the
// listing for a type cover the same rows. The order by id comes last in the text, after the
// optional condition.
QList<GixDataId> SQLiteObjectDbi::listTopLevel(const QString& typeCondition, GixDataType type, qint64 offset,
                                               qint64 count, GixOpStatus& status) {
    SQLiteQuery query(kSelectTopLevelIds + kRankCondition + typeCondition + kByRowId, offset, count, connection,
                      status);
    if (!typeCondition.isEmpty()) {
        query.bindType(1, type);
    }
    return query.selectDataIdsExt();
}

// Follows the Parent rows in which `id` is the child. The objects found may have any rank.
QList<GixDataId> SQLiteObjectDbi::getParents(const GixDataId& id, GixOpStatus& status) {
    SQLiteQuery query(sql(kSelectParents), connection, status);
    query.bindDataId(1, id);
    return query.selectDataIdsExt();
}

std::unique_ptr<GixDbiIterator<GixDataId>> SQLiteObjectDbi::getObjectsByVisualName(const QString& name,
                                                                                   GixDataType type,
                                                                                   GixOpStatus& status) {
    // Unknown stands for no type filter here: ?2 is then neither in the text nor bound.
    const bool byType = type != GixDataTypes::Unknown;
    QString text = kSelectTopLevelIds + kRankCondition + kNameCondition;
    if (byType) {
        text += kNamedTypeCondition;
    }
    auto query = std::make_unique<SQLiteQuery>(text, connection, status);
    query->bindString(1, name);
    if (byType) {
        query->bindType(2, type);
    }
    // The iterator takes over the query, which therefore lives on after this call while the rows
    // are read.
    return std::make_unique<SqlRSIterator<GixDataId>>(std::move(query), std::make_unique<SqlDataIdRSLoaderEx>(),
                                                      nullptr, GixDataId());
}

QStringList SQLiteObjectDbi::getFolders(GixOpStatus& status) {
    return SQLiteQuery(sql(kSelectFolders), connection, status).selectStrings();
}

qint64 SQLiteObjectDbi::getFolderLocalVersion(const QString& folder, GixOpStatus& status) {
    SQLiteQuery query(sql(kSelectFolderLocalVersion), connection, status);
    query.bindString(1, folder);
    return query.selectInt64();
}

qint64 SQLiteObjectDbi::getFolderGlobalVersion(const QString& folder, GixOpStatus& status) {
    SQLiteQuery query(sql(kSelectFolderGlobalVersion), connection, status);
    query.bindString(1, folder);
    return query.selectInt64();
}

QStringList SQLiteObjectDbi::getObjectFolders(const GixDataId& id, GixOpStatus& status) {
    SQLiteQuery query(sql(kSelectObjectFolders), connection, status);
    query.bindDataId(1, id);
    return query.selectStrings();
}

qint64 SQLiteObjectDbi::getObjectVersion(const GixDataId& id, GixOpStatus& status) {
    SQLiteQuery query(sql(kSelectObjectVersion), connection, status);
    query.bindDataId(1, id);
    return query.selectInt64();
}

// An empty `folder` means all folders. After the unlinking, the object's fate depends on what
// still refers to it: another folder leaves it as it is, a parent alone makes it a child, and
// neither deletes it. For example, an object in /a and /b survives removal from /a unchanged, and
// without a parent is deleted by the later removal from /b.
void SQLiteObjectDbi::removeObjectFromFolder(const GixDataId& id, const QString& folder, GixOpStatus& status) {
    if (status.hasError()) {
        return;
    }
    // Locals are destroyed in reverse order, so the queries declared below are gone before the
    // transaction ends.
    SQLiteTransaction transaction(connection, status);
    const GixDataType type = dbi->getEntityTypeById(id);
    if (!isObjectType(type)) {
        status.setError(SQLiteL10N::tr("Not an object! Id: %1, type: %2").arg(dataIdText(id)).arg(type));
        return;
    }
    if (folder.isEmpty()) {
        SQLiteQuery unlink(sql(kUnlinkFromEveryFolder), connection, status);
        unlink.bindDataId(1, id);
        unlink.update();
    } else {
        SQLiteQuery folderQuery(sql(kSelectFolderId), connection, status);
        folderQuery.bindString(1, folder);
        const qint64 folderId = folderQuery.selectInt64();
        SQLiteQuery unlink(sql(kUnlinkFromFolder), connection, status);
        unlink.bindInt64(1, folderId);
        unlink.bindDataId(2, id);
        unlink.update();
    }
    if (status.hasError()) {
        return;
    }

    const QStringList folders = getObjectFolders(id, status);
    // The error is tested before the list is used: an empty list from a failed lookup would look
    // like an object in no folder and lead on towards its deletion.
    if (status.hasError() || !folders.isEmpty()) {
        return;
    }
    // For the same reason a failed parent lookup must stop here, or a child still in use could be
    // deleted.
    const QList<GixDataId> parents = getParents(id, status);
    if (status.hasError()) {
        return;
    }
    if (!parents.isEmpty()) {
        // The lower rank takes the object out of the top-level listings and counts, while its
        // parents still reach it through Parent. addObjectsToFolder reverses this.
        SQLiteQuery setRank(setRankStatement(ChildRank), connection, status);
        setRank.bindDataId(1, id);
        setRank.update();
        return;
    }
    deleteObject(id, type, status);
}

// A cancel does not stop the deletion half-way: the type rows and the Object
// row go together or not at all.
void SQLiteObjectDbi::deleteObject(const GixDataId& id, GixDataType type, GixOpStatus& status) {
    GixAttributeDbi* attributeDbi = dbi->getAttributeDbi();
    const QString noAttributes = QStringLiteral("The database has no attribute storage");
    RECOVERY_CHECK_EXT(attributeDbi != nullptr, noAttributes, status.setError(noAttributes));
    // Attributes go first, while the Object row is still there; an error here leaves the type rows
    // and the Object row untouched.
    attributeDbi->removeObjectAttributes(id, status);
    if (status.hasError()) {
        return;
    }
    switch (type) {
    case GixDataTypes::Sequence:
        removeRows(QStringLiteral("Sequence"), QStringLiteral("object"), id, 1, connection, status);
        removeRows(QStringLiteral("SequenceData"), QStringLiteral("sequence"), id, -1, connection, status);
        break;
    case GixDataTypes::VariantTrack:
        dbi->getSQLiteVariantDbi()->forgetRowRun(id);
        // Before the rows, which the indexes would otherwise follow one by one.
        dbi->getSQLiteVariantDbi()->dropSearchIndexes(id, status);
        dbi->getSQLiteVariantDbi()->removeRecordsOf(id, status);
        removeRows(QStringLiteral("VariantTrack"), QStringLiteral("object"), id, 1, connection, status);
        removeRows(QStringLiteral("Variant"), QStringLiteral("track"), id, -1, connection, status);
        break;
    case GixDataTypes::Msa:
    case kReservedObjectType:
    case GixDataTypes::Assembly:
        break;
    // Returns before the Object row is removed, so an object of a type without a case is not
    // stripped of its row. A new object type needs its case here, with the removal of its own
    // rows.
    default:
        status.setError(SQLiteL10N::tr("Unknown object type! Id: %1, type: %2").arg(dataIdText(id)).arg(type));
        return;
    }
    // The Object row goes last, after the rows that refer to it by id.
    removeRows(QStringLiteral("Object"), QStringLiteral("id"), id, 1, connection, status);
}

// The loop has no transaction of its own. Called directly, each id is a separate removal, and
// those before a failing one are not part of its transaction; called from removeFolder, they all
// run inside the folder's transaction.
void SQLiteObjectDbi::removeObjectsFromFolder(const QList<GixDataId>& ids, const QString& folder,
                                              GixOpStatus& status) {
    for (const GixDataId& id : ids) {
        removeObjectFromFolder(id, folder, status);
        if (status.hasError()) {
            return;
        }
    }
}

// Only the path is given, so both folder versions start at their default of 1. The path is unique
// and a second insert of it fails. Parent folders are neither looked for nor created.
void SQLiteObjectDbi::createFolder(const QString& path, GixOpStatus& status) {
    SQLiteQuery query(sql(kInsertFolder), connection, status);
    query.bindString(1, path);
    query.update();
}

// Objects are not simply unlinked: each goes through removeObjectFromFolder, so one that has no
// other folder and no parent is deleted with the folder.
void SQLiteObjectDbi::removeFolder(const QString& path, GixOpStatus& status) {
    if (status.hasError()) {
        return;
    }
    SQLiteTransaction transaction(connection, status);
    SQLiteQuery subFolderQuery(sql(kSelectSubFolders), connection, status);
    // The added separator keeps siblings out: for /a the prefix is /a/, which takes /a/b and
    // /a/b/c but not /ab.
    subFolderQuery.bindString(1, path + kPathSeparator);
    QStringList subFolders = subFolderQuery.selectStrings();
    if (status.hasError()) {
        return;
    }
    std::sort(subFolders.begin(), subFolders.end());
    // The list holds descendants of all depths. A path sorts before the paths it is a prefix of,
    // so going backwards removes the deepest first: /a/b/c, then /a/b. When the call for /a/b
    // looks for its own sub-folders, none are left, and no path is removed twice.
    for (auto subFolder = subFolders.crbegin(); subFolder != subFolders.crend(); ++subFolder) {
        removeFolder(*subFolder, status);
        if (status.hasError()) {
            return;
        }
    }

    const qint64 objectCount = countObjectsInFolder(path, status);
    // The first round gets the whole folder, as getObjectsInFolder ignores the offset, and empties
    // it; later rounds find an empty list. With 2500 objects the offsets are 0, 1000 and 2000, and
    // only the first has work. Were the offset honoured, it would have to stay 0, because removed
    // objects no longer take up places in the list.
    for (qint64 offset = 0; offset < objectCount && !status.hasError(); offset += kFolderRemovalBatch) {
        const QList<GixDataId> objects = getObjectsInFolder(path, offset, kFolderRemovalBatch, status);
        if (!objects.isEmpty()) {
            removeObjectsFromFolder(objects, path, status);
        }
    }
    // The Folder row goes after the links that refer to its id.
    SQLiteQuery deleteQuery(sql(kDeleteFolder), connection, status);
    deleteQuery.bindString(1, path);
    deleteQuery.update();
}

// Links the objects and makes them top-level, whatever rank they had. A missing folder is an error
// and links nothing, as the loop tests the status before its first id.
void SQLiteObjectDbi::addObjectsToFolder(const QList<GixDataId>& ids, const QString& folder, GixOpStatus& status) {
    if (status.hasError()) {
        return;
    }
    SQLiteTransaction transaction(connection, status);
    const qint64 folderId = getFolderId(folder, true, connection, status);
    SQLiteQuery linkCount(sql(kCountFolderLinks), connection, status);
    SQLiteQuery link(sql(kInsertFolderContent), connection, status);
    SQLiteQuery setRank(setRankStatement(TopLevelRank), connection, status);
    for (const GixDataId& id : ids) {
        if (status.hasError()) {
            return;
        }
        // The three statements are shared by all ids. SQLite refuses to bind to a statement that
        // has been stepped and not reset, so each reset comes before the bindings.
        linkCount.reset();
        linkCount.bindInt64(1, folderId);
        linkCount.bindDataId(2, id);
        // Skips an object already in the folder, which also covers an id given twice in `ids`: the
        // second time, the link from the first is found. The rank is left alone in that case.
        if (linkCount.selectInt64() != 0) {
            continue;
        }
        link.reset();
        link.bindInt64(1, folderId);
        link.bindDataId(2, id);
        link.update();
        setRank.reset();
        setRank.bindDataId(1, id);
        setRank.update();
    }
}

// Unlinking from the source folder never deletes: an object left in no folder
// stays as a top-level object outside the folder tree.
void SQLiteObjectDbi::moveObjects(const QList<GixDataId>& ids, const QString& fromFolder, const QString& toFolder,
                                  GixOpStatus& status) {
    // Equal folders must stop here: the adding step would skip the objects as already linked, and
    // the unlinking step would then take them out of the folder.
    if (status.hasError() || fromFolder == toFolder) {
        return;
    }
    SQLiteTransaction transaction(connection, status);
    // An empty name stands for no folder on either side: with an empty toFolder the objects are
    // only unlinked, with an empty fromFolder only linked.
    if (!toFolder.isEmpty()) {
        addObjectsToFolder(ids, toFolder, status);
    }
    if (!fromFolder.isEmpty()) {
        unlinkObjects(ids, fromFolder, status);
    }
}

// Deletes links only; unlike removeObjectFromFolder it looks at neither the remaining folders nor
// the parents, and the rank stays. It opens no transaction and runs in that of moveObjects.
void SQLiteObjectDbi::unlinkObjects(const QList<GixDataId>& ids, const QString& folder, GixOpStatus& status) {
    const qint64 folderId = getFolderId(folder, true, connection, status);
    SQLiteQuery unlink(sql(kUnlinkFromFolder), connection, status);
    for (const GixDataId& id : ids) {
        if (status.hasError()) {
            return;
        }
        unlink.reset();
        unlink.bindInt64(1, folderId);
        unlink.bindDataId(2, id);
        unlink.update();
    }
}

// The rank is stored as the caller gives it, even when a folder is given; linking here does not
// raise it as addObjectsToFolder does. An empty `folder` creates the object without a link.
GixDataId SQLiteObjectDbi::createObject(GixObject& object, const QString& folder, int rank, GixOpStatus& status) {
    if (status.hasError()) {
        return GixDataId();
    }
    SQLiteTransaction transaction(connection, status);
    SQLiteQuery insert(sql(kInsertObject), connection, status);
    insert.bindType(1, object.getType());
    insert.bindInt32(2, rank);
    insert.bindString(3, object.name);
    const GixDataId id = insert.insert(object.getType());
    if (!folder.isEmpty()) {
        const qint64 folderId = getFolderId(folder, true, connection, status);
        SQLiteQuery link(sql(kInsertFolderContent), connection, status);
        link.bindInt64(1, folderId);
        link.bindDataId(2, id);
        link.update();
    }
    // Read back rather than assumed, since the version comes from the column default. The fields
    // of `object` are filled in only after all steps succeeded, so a failure leaves it without an
    // id that does not exist.
    const qint64 version = getObjectVersion(id, status);
    if (status.hasError()) {
        return GixDataId();
    }
    object.id = id;
    object.dbiId = dbi->getDbiId();
    object.version = version;
    return id;
}

void SQLiteObjectDbi::readObject(GixObject& object, const GixDataId& id, GixOpStatus& status) {
    SQLiteQuery query(sql(kSelectObject), connection, status);
    query.bindDataId(1, id);
    // No row can mean a missing object or a failed query; an error already in the status is kept,
    // as it tells more. `object` is unchanged in both cases.
    if (!query.step()) {
        if (!status.hasError()) {
            status.setError(SQLiteL10N::tr("Object not found."));
        }
        return;
    }
    object.id = id;
    object.dbiId = dbi->getDbiId();
    object.name = query.getString(0);
    object.version = query.getInt64(1);
    query.ensureDone();
}

// Stores the name and counts the version up from the stored value, not from object.version, which
// is not compared: with 6 stored and 4 in memory, both become 7. If reading it back fails, the one
// in memory stays as it was.
void SQLiteObjectDbi::updateObject(GixObject& object, GixOpStatus& status) {
    if (status.hasError()) {
        return;
    }
    SQLiteQuery query(sql(kUpdateObject), connection, status);
    query.bindString(1, object.name);
    query.bindDataId(2, object.id);
    query.update();
    RECOVERY_CHECK(!status.hasError(), status.getError());
    const qint64 version = getObjectVersion(object.id, status);
    if (!status.hasError()) {
        object.version = version;
    }
}

// Changes only the stored version. A GixObject already in memory keeps its old number until it is
// read again.
void SQLiteObjectDbi::incrementVersion(const GixDataId& id, SQLiteConnection* connection, GixOpStatus& status) {
    SQLiteQuery query(sql(kIncrementVersion), connection, status);
    query.bindDataId(1, id);
    query.update();
}

// Gives -1 for a missing folder, which is an error only with mustExist, and also whenever the
// status holds an error. A caller that passes false must test for -1 before using the id.
qint64 SQLiteObjectDbi::getFolderId(const QString& path, bool mustExist, SQLiteConnection* connection,
                                    GixOpStatus& status) {
    constexpr qint64 kNoFolder = -1;
    SQLiteQuery query(sql(kSelectFolderId), connection, status);
    query.bindString(1, path);
    // The default is returned when no row matches. It cannot be mistaken for a folder, as the
    // automatic ids of SQLite start at 1.
    const qint64 folderId = query.selectInt64(kNoFolder);
    if (folderId == kNoFolder && mustExist && !status.hasError()) {
        status.setError(SQLiteL10N::tr("Folder not found :%1").arg(path));
    }
    return status.hasError() ? kNoFolder : folderId;
}

} // namespace Gix
