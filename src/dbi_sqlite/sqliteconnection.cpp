#include "dbi_sqlite/sqliteconnection.h"

#include <QMutexLocker>

#include <sqlite3.h>

#include "dbi_sqlite/sqlitel10n.h"

namespace Gix {

QString SQLiteConnection::errorMessage() const {
    if (handle == nullptr) {
        return SQLiteL10N::tr("database is not open");
    }
    QString message = QString::fromUtf8(sqlite3_errmsg(handle));
    // SQLite's words for these do not tell a user what happened or what to
    // do; for a failed read or write the system's reason does ("File too
    // large", "No space left on device").
    switch (sqlite3_errcode(handle)) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return SQLiteL10N::tr("the file is open in another Morv window or process (%1)").arg(message);
    case SQLITE_FULL:
        return SQLiteL10N::tr("the disk is full (%1)").arg(message);
    case SQLITE_IOERR:
        if (sqlite3_system_errno(handle) != 0) {
            message += QStringLiteral(": ") + qt_error_string(sqlite3_system_errno(handle));
        }
        return message;
    default:
        return message;
    }
}

namespace {

// Enough for every fixed text of the storage layer; texts made up per call
// (a LIMIT with its numbers) would otherwise pile up.
constexpr int kIdleStatementLimit = 256;

} // namespace

sqlite3_stmt* SQLiteConnection::takeStatement(const QByteArray& sql) {
    QMutexLocker locker(&statementsLock);
    const auto found = idleStatements.find(sql);
    if (found == idleStatements.end()) {
        return nullptr;
    }
    sqlite3_stmt* statement = found.value();
    idleStatements.erase(found);
    return statement;
}

void SQLiteConnection::giveBackStatement(const QByteArray& sql, sqlite3_stmt* statement) {
    sqlite3_clear_bindings(statement);
    QMutexLocker locker(&statementsLock);
    if (handle == nullptr || idleStatements.size() >= kIdleStatementLimit) {
        sqlite3_finalize(statement);
        return;
    }
    idleStatements.insert(sql, statement);
}

void SQLiteConnection::finalizeIdleStatements() {
    QMutexLocker locker(&statementsLock);
    for (sqlite3_stmt* statement : std::as_const(idleStatements)) {
        sqlite3_finalize(statement);
    }
    idleStatements.clear();
}

} // namespace Gix
