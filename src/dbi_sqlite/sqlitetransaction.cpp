/*
 * Groups writes on one connection through a stack of live transactions kept on that connection.
 * The constructor pushes and the destructor pops, so they must end in reverse order of creation.
 * Only the first one pushed runs BEGIN and the closing statement, and it keeps an extra hold on
 * the lock in between.
 */
#include "dbi_sqlite/sqlitetransaction.h"

#include <QMutexLocker>

#include <sqlite3.h>

#include "GixCore/globals/gixopstatus.h"
#include "GixCore/globals/recoverycheck.h"
#include "dbi_sqlite/sqliteconnection.h"
#include "dbi_sqlite/sqlitel10n.h"

namespace Gix {

namespace {

const char* const kBeginStatement = "BEGIN TRANSACTION;";
const char* const kCommitStatement = "COMMIT TRANSACTION;";
const char* const kRollbackStatement = "ROLLBACK TRANSACTION;";

bool execute(SQLiteConnection* connection, const char* statement) {
    return connection->handle != nullptr
           && sqlite3_exec(connection->handle, statement, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// An error already on the status is kept, so a failing ROLLBACK does not hide what caused it.
void reportQueryError(SQLiteConnection* connection, GixOpStatus& status) {
    if (!status.hasError()) {
        status.setError(SQLiteL10N::tr("Error querying database: %1").arg(connection->errorMessage()));
    }
}

} // namespace

SQLiteTransaction::SQLiteTransaction(SQLiteConnection* connection, GixOpStatus& status, OnCancel onCancel)
    : connection(connection), status(status), onCancel(onCancel) {
    if (status.hasError()) {
        return;
    }
    // The outermost transaction locks again below while this locker still holds, so the lock must
    // be recursive; the locker gives back only its own hold.
    QMutexLocker locker(&connection->lock);
    if (connection->transactionStack.isEmpty()) {
        // Kept until the outermost transaction ends.
        connection->lock.lock();
        if (!execute(connection, kBeginStatement)) {
            reportQueryError(connection, status);
            connection->lock.unlock();
            return;
        }
    }
    connection->transactionStack.append(this);
    entered = true;
}

SQLiteTransaction::~SQLiteTransaction() {
    if (!entered) {
        return;
    }
    QMutexLocker locker(&connection->lock);
    RECOVERY_CHECK(!connection->transactionStack.isEmpty() && connection->transactionStack.last() == this,
                   QStringLiteral("SQLite transactions ended out of order"), );
    connection->transactionStack.removeLast();
    if (!connection->transactionStack.isEmpty()) {
        return;
    }
    // Only the outermost status is read here, so a nested failure undoes the group only if it was
    // reported on that same status.
    const bool rollback = status.hasError() || (onCancel == OnCancel::Rollback && status.isCanceled());
    if (!execute(connection, rollback ? kRollbackStatement : kCommitStatement)) {
        reportQueryError(connection, status);
        // A failed COMMIT can leave the transaction open; every later write
        // would then join a transaction that nobody ends.
        if (connection->handle != nullptr && sqlite3_get_autocommit(connection->handle) == 0) {
            execute(connection, kRollbackStatement);
        }
    }
    // Gives back the hold taken before BEGIN, whether or not the closing statement succeeded.
    connection->lock.unlock();
}

} // namespace Gix
