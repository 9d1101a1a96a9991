#include "dbi_sqlite/sqliteutils.h"

#include <QFile>
#include <QMutexLocker>

#include <sqlite3.h>

#include "GixCore/globals/gixopstatus.h"
#include "dbi_sqlite/sqliteconnection.h"
#include "dbi_sqlite/sqlitel10n.h"
#include "dbi_sqlite/sqlitequery.h"

namespace Gix {

namespace {

// The first bytes of every SQLite 3 file, and where its header keeps the
// file format versions, which are 2 in write-ahead-log mode.
const QByteArray kSQLiteFileMagic("SQLite format 3\0", 16);
constexpr int kWriteVersionOffset = 18;
constexpr int kReadVersionOffset = 19;
constexpr char kWalFormatVersion = 2;
constexpr int kHeaderBytesRead = 100;

int countRow(void* rows, int, char**, char**) {
    ++*static_cast<int*>(rows);
    return 0;
}

} // namespace

qint64 removeRows(const QString& table, const QString& column, const GixDataId& id, qint64 expectedRows,
                  SQLiteConnection* connection, GixOpStatus& status) {
    QMutexLocker locker(&connection->lock);
    SQLiteQuery query(QStringLiteral("DELETE FROM %1 WHERE %2 = ?1").arg(table, column), connection, status);
    query.bindDataId(1, id);
    return query.update(expectedRows);
}

bool isTableExists(const QString& name, SQLiteConnection* connection, GixOpStatus& status) {
    SQLiteQuery query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=?1"), connection,
                      status);
    query.bindString(1, name);
    return query.step();
}

bool isDatabaseEmpty(SQLiteConnection* connection, GixOpStatus& status) {
    if (status.hasError()) {
        return false;
    }
    int rows = 0;
    char* error = nullptr;
    const int code = connection->handle == nullptr
                         ? SQLITE_MISUSE
                         : sqlite3_exec(connection->handle, "SELECT * FROM sqlite_master WHERE type='table';",
                                        countRow, &rows, &error);
    if (code != SQLITE_OK) {
        const QString message = error != nullptr ? QString::fromUtf8(error) : connection->errorMessage();
        sqlite3_free(error);
        status.setError(SQLiteL10N::tr("Error checking SQLite database: %1!").arg(message));
        return false;
    }
    return rows == 0;
}

bool checkDataIdType(const GixDataId& id, GixDataType expected, GixOpStatus& status) {
    if (id.isEmpty() || typeOf(id) == expected) {
        return true;
    }
    status.setError(SQLiteL10N::tr("Illegal data type: %1, expected %2")
                        .arg(QString::number(typeOf(id)), QString::number(expected)));
    return false;
}

SQLiteFileKind sqliteFileKind(const QString& path) {
    QFile file(path);
    if (!file.exists() || file.size() == 0 || !file.open(QIODevice::ReadOnly)) {
        return SQLiteFileKind::NoFile;
    }
    const QByteArray header = file.read(kHeaderBytesRead);
    if (!header.startsWith(kSQLiteFileMagic)) {
        return SQLiteFileKind::NotSQLite;
    }
    if (header.size() > kReadVersionOffset
        && (header.at(kWriteVersionOffset) == kWalFormatVersion || header.at(kReadVersionOffset) == kWalFormatVersion)) {
        return SQLiteFileKind::WriteAheadLog;
    }
    return SQLiteFileKind::RollbackJournal;
}

} // namespace Gix
