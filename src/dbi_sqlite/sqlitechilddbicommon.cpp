/*
 * Fetches the connection once, at construction, so the database must be able to supply it by then.
 */
#include "dbi_sqlite/sqlitechilddbicommon.h"

#include "dbi_sqlite/sqlitedbi.h"

namespace Gix {

SQLiteChildDBICommon::SQLiteChildDBICommon(SQLiteDbi* dbi)
    : dbi(dbi), connection(dbi->getConnection()) {
}

SQLiteChildDBICommon::~SQLiteChildDBICommon() = default;

void SQLiteChildDBICommon::shutdown(GixOpStatus&) {
}

} // namespace Gix
