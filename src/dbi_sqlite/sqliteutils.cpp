/*
 * Helpers that work beside the table classes: small statements and checks on an open connection,
 * and a look at a file's header that needs no such connection. The connection helpers report
 * failure through the status, while the file check folds every failure into its NoFile result.
 */
#include "dbi_sqlite/sqliteutils.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <sqlite3.h>

#include <algorithm>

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

// Called by sqlite3_exec once per result row; a nonzero return would abort the statement with an
// error.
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
    // The name is compared case-sensitively, unlike SQLite's own table lookup, so pass it spelled
    // as in its CREATE TABLE.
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
    // A closed connection takes the same error path as a failed statement; `error` then stays null
    // and the connection supplies the message.
    const int code = connection->handle == nullptr
                         ? SQLITE_MISUSE
                         : sqlite3_exec(connection->handle, "SELECT * FROM sqlite_master WHERE type='table';",
                                        countRow, &rows, &error);
    if (code != SQLITE_OK) {
        const QString message = error != nullptr ? QString::fromUtf8(error) : connection->errorMessage();
        // The text was copied into `message` above, as this frees SQLite's buffer; freeing null
        // does nothing.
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

// Read through SQLite's own file handle: closing a descriptor of our own
// would drop every POSIX lock this process holds on the file, those of an
// open connection among them; SQLite keeps them.
SQLiteFileKind sqliteFileKind(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0) {
        return SQLiteFileKind::NoFile;
    }
    sqlite3* handle = nullptr;
    const QByteArray name = QFile::encodeName(path);
    sqlite3_file* file = nullptr;
    char header[kHeaderBytesRead] = {};
    // Opening reads no header yet, so a file that is not a database gets through to the check
    // below; read-only also means that nothing is created.
    int code = sqlite3_open_v2(name.constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    if (code == SQLITE_OK) {
        // The file object belongs to the handle, so it must be read before the handle is closed.
        code = sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file);
    }
    if (code == SQLITE_OK && file != nullptr && file->pMethods != nullptr) {
        // A shorter file reads as zeros after its end.
        code = file->pMethods->xRead(file, header, kHeaderBytesRead, 0);
    } else {
        code = SQLITE_CANTOPEN;
    }
    // Needed after a failed open too, since SQLite usually hands out a handle even then.
    sqlite3_close_v2(handle);
    if (code != SQLITE_OK && code != SQLITE_IOERR_SHORT_READ) {
        return SQLiteFileKind::NoFile;
    }
    // Cut to the real size so that zero padding is not taken for content: a 15-byte file holding
    // "SQLite format 3" would otherwise match the 16-byte magic with its closing zero.
    const QByteArray bytes(header, qsizetype(std::min<qint64>(info.size(), kHeaderBytesRead)));
    if (!bytes.startsWith(kSQLiteFileMagic)) {
        return SQLiteFileKind::NotSQLite;
    }
    // Both version bytes must be present: a file of 16 to 19 bytes with the right magic skips this
    // test and counts as RollbackJournal. Either byte being 2 is enough for WriteAheadLog.
    if (bytes.size() > kReadVersionOffset
        && (bytes.at(kWriteVersionOffset) == kWalFormatVersion || bytes.at(kReadVersionOffset) == kWalFormatVersion)) {
        return SQLiteFileKind::WriteAheadLog;
    }
    return SQLiteFileKind::RollbackJournal;
}

QString sqliteLibraryVersion() {
    return QString::fromLatin1(sqlite3_libversion());
}

} // namespace Gix
