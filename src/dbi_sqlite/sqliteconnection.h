#pragma once

#include <QByteArray>
#include <QList>
#include <QMultiHash>
#include <QMutex>
#include <QRecursiveMutex>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace Gix {

class SQLiteTransaction;

// The per-database record that every child interface and every query of one
// SQLite database points to. Owned by the database.
class SQLiteConnection {
public:
    SQLiteConnection() = default;

    SQLiteConnection(const SQLiteConnection&) = delete;
    SQLiteConnection& operator=(const SQLiteConnection&) = delete;

    // SQLite's message for the latest failure on this connection, said
    // plainly for a lock held elsewhere and a full disk; also answers while
    // the database is closed.
    QString errorMessage() const;

    // Prepared statements are kept for reuse: preparing one costs more than
    // running a small insert, and imports run the same few texts millions of
    // times. A query takes an idle statement of its text, or null when there
    // is none, and gives it back reset when it ends.
    sqlite3_stmt* takeStatement(const QByteArray& sql);
    void giveBackStatement(const QByteArray& sql, sqlite3_stmt* statement);
    // Before the handle closes: an unfinalized statement keeps it open.
    void finalizeIdleStatements();

    // Null while the database is closed.
    sqlite3* handle = nullptr;
    // Held by writes for the duration of their step and by the outermost
    // transaction from its BEGIN to its end, so that other threads' writes
    // wait. Recursive: the transaction's own thread keeps writing inside it.
    QRecursiveMutex lock;
    // The open transactions, innermost last; not owned.
    QList<SQLiteTransaction*> transactionStack;

private:
    QMutex statementsLock;
    QMultiHash<QByteArray, sqlite3_stmt*> idleStatements;
};

} // namespace Gix
