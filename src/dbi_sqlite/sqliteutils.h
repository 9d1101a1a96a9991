#pragma once

#include <QString>

#include "GixCore/dbi/gixdataid.h"

namespace Gix {

class GixOpStatus;
class SQLiteConnection;

// Runs "DELETE FROM <table> WHERE <column> = ?1" with the row id of `id`
// under the connection lock and returns update(expectedRows): a DELETE
// yields no row, so -1, and the expected count is not checked. `table` and
// `column` are spliced into the statement: pass our own constants only.
qint64 removeRows(const QString& table, const QString& column, const GixDataId& id, qint64 expectedRows,
                  SQLiteConnection* connection, GixOpStatus& status);

bool isTableExists(const QString& name, SQLiteConnection* connection, GixOpStatus& status);

// Refuses a non-empty id of another type than `expected` with "Illegal data
// type: %1, expected %2"; the empty id passes (it matches no row).
bool checkDataIdType(const GixDataId& id, GixDataType expected, GixOpStatus& status);

// True when the database has no table. False, with "Error checking SQLite
// database: ...!" on the status, when SQLite cannot read it.
bool isDatabaseEmpty(SQLiteConnection* connection, GixOpStatus& status);

// What the first bytes of a file say it is, before SQLite opens it.
enum class SQLiteFileKind {
    // Missing, empty or unreadable: a new database, when one is made.
    NoFile,
    NotSQLite,
    // In write-ahead-log mode: another program's, which this system never
    // writes.
    WriteAheadLog,
    RollbackJournal,
};
SQLiteFileKind sqliteFileKind(const QString& path);

// The version of the SQLite library linked in, as "3.40.1".
QString sqliteLibraryVersion();

} // namespace Gix
