/*
 * Stores references to entities in other databases. Each is an object with a name and version in
 * Object, plus a row in CrossDatabaseReference that holds the target's factory, database and
 * entity id. Creating writes both, the object first because its id keys the second row; reading
 * joins them, and updating changes the reference row alone.
 */
#include "dbi_sqlite/sqlitecrossdatabasereferencedbi.h"

#include "GixCore/globals/gixopstatus.h"
#include "dbi_sqlite/sqlitedbi.h"
#include "dbi_sqlite/sqliteobjectdbi.h"
#include "dbi_sqlite/sqlitequery.h"
#include "dbi_sqlite/sqlitetransaction.h"

namespace Gix {

namespace {

const char* const kCreateTable = "CREATE TABLE CrossDatabaseReference (object INTEGER, factory TEXT NOT NULL, dbi "
                                 "TEXT NOT NULL, rid BLOB NOT NULL, version INTEGER NOT NULL,  FOREIGN KEY(object) "
                                 "REFERENCES Object(id) )";
const char* const kInsertReference =
    "INSERT INTO CrossDatabaseReference(object, factory, dbi, rid, version) VALUES(?1, ?2, ?3, ?4, ?5)";
// Needs both rows: an object without a reference row, or an id of some other kind of object, gives
// no result.
const char* const kSelectReference = "SELECT r.factory, r.dbi, r.rid, r.version, o.name, o.version FROM "
                                     "CrossDatabaseReference AS r, Object AS o  WHERE o.id = ?1 AND r.object = o.id";
const char* const kUpdateReference =
    "UPDATE CrossDatabaseReference SET factory = ?1, dbi = ?2, rid = ?3, version = ?4 WHERE object = ?5";

QString sql(const char* text) {
    return QString::fromLatin1(text);
}

} // namespace

SQLiteCrossDatabaseReferenceDbi::SQLiteCrossDatabaseReferenceDbi(SQLiteDbi* dbi)
    : GixCrossDatabaseReferenceDbi(dbi), SQLiteChildDBICommon(dbi) {
}

SQLiteCrossDatabaseReferenceDbi::~SQLiteCrossDatabaseReferenceDbi() = default;

void SQLiteCrossDatabaseReferenceDbi::initSqlSchema(GixOpStatus& status) {
    SQLiteQuery(sql(kCreateTable), connection, status).update();
}

// One transaction, so that a failed insert leaves no reference object
// without its row.
void SQLiteCrossDatabaseReferenceDbi::createCrossReference(GixCrossDatabaseReference& reference,
                                                           GixOpStatus& status) {
    if (status.hasError()) {
        return;
    }
    // Kept because createObject works on the caller's reference directly; after a failure the
    // caller gets it back as it was.
    const GixCrossDatabaseReference original = reference;
    {
        // The block ends the transaction before the status is checked, so an error raised at its
        // end also restores the reference.
        SQLiteTransaction transaction(connection, status);
        const GixDataId id =
            dbi->getSQLiteObjectDbi()->createObject(reference, QString(), SQLiteObjectDbi::TopLevelRank, status);
        SQLiteQuery insert(sql(kInsertReference), connection, status);
        insert.bindDataId(1, id);
        insert.bindString(2, reference.dataRef.dbiRef.factoryId);
        insert.bindString(3, reference.dataRef.dbiRef.dbiId);
        insert.bindBlob(4, reference.dataRef.entityId);
        insert.bindInt64(5, reference.version);
        insert.update();
    }
    if (status.hasError()) {
        reference = original;
    }
}

GixCrossDatabaseReference SQLiteCrossDatabaseReferenceDbi::getCrossReference(const GixDataId& id,
                                                                             GixOpStatus& status) {
    // The id and database id are filled in before the query, so they are set even when no row is
    // found. The other fields then keep their defaults, and this method adds no error of its own.
    GixCrossDatabaseReference reference;
    reference.id = id;
    reference.dbiId = dbi->getDbiId();
    SQLiteQuery query(sql(kSelectReference), connection, status);
    query.bindDataId(1, id);
    if (!query.step()) {
        return reference;
    }
    reference.dataRef.dbiRef.factoryId = query.getString(0);
    reference.dataRef.dbiRef.dbiId = query.getString(1);
    reference.dataRef.entityId = query.getBlob(2);
    reference.version = query.getInt64(3);
    reference.name = query.getString(4);
    // Two versions exist: the reference's own hides the one inherited from GixObject, so the base
    // must be named here. Column 3 holds the first and column 5 the second.
    reference.GixObject::version = query.getInt64(5);
    query.ensureDone();
    return reference;
}

void SQLiteCrossDatabaseReferenceDbi::updateCrossReference(const GixCrossDatabaseReference& reference,
                                                           GixOpStatus& status) {
    // Object is not touched, so a changed name or object version in the argument is not stored.
    // Parameter numbers also differ from the insert: the object id comes last, as ?5.
    SQLiteQuery update(sql(kUpdateReference), connection, status);
    update.bindString(1, reference.dataRef.dbiRef.factoryId);
    update.bindString(2, reference.dataRef.dbiRef.dbiId);
    update.bindBlob(3, reference.dataRef.entityId);
    update.bindInt64(4, reference.version);
    update.bindDataId(5, reference.id);
    update.update();
}

} // namespace Gix
