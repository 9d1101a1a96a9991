/*
 * Creates the Assembly table and does nothing else with assemblies.
 */
#include "dbi_sqlite/sqliteassemblydbi.h"

#include "dbi_sqlite/sqlitedbi.h"
#include "dbi_sqlite/sqlitequery.h"

namespace Gix {

namespace {

// The foreign keys name Object and Sequence, but SQLite does not need those tables to exist when
// this statement runs, only when rows are written with enforcement on.
const char* const kCreateAssemblyTable =
    "CREATE TABLE Assembly (object INTEGER, reference INTEGER, imethod TEXT NOT NULL, cmethod TEXT NOT NULL, idata "
    "BLOB, cdata BLOB,  FOREIGN KEY(object) REFERENCES Object(id),  FOREIGN KEY(reference) REFERENCES "
    "Sequence(object) )";

} // namespace

SQLiteAssemblyDbi::SQLiteAssemblyDbi(SQLiteDbi* dbi)
    : GixAssemblyDbi(dbi), SQLiteChildDBICommon(dbi) {
}

SQLiteAssemblyDbi::~SQLiteAssemblyDbi() = default;

void SQLiteAssemblyDbi::initSqlSchema(GixOpStatus& status) {
    SQLiteQuery(QString::fromLatin1(kCreateAssemblyTable), connection, status).update();
}

} // namespace Gix
