#pragma once

#include <QList>
#include <QRecursiveMutex>
#include <QString>

struct sqlite3;

namespace Gix {

class SQLiteTransaction;

// The per-database record that every child interface and every query of one
// SQLite database points to. Owned by the database.
class SQLiteConnection {
public:
    SQLiteConnection() = default;

    SQLiteConnection(const SQLiteConnection&) = delete;
    SQLiteConnection& operator=(const SQLiteConnection&) = delete;

    // SQLite's message for the latest failure on this connection; also
    // answers while the database is closed.
    QString errorMessage() const;

    // Null while the database is closed.
    sqlite3* handle = nullptr;
    // Held by writes for the duration of their step and by the outermost
    // transaction from its BEGIN to its end, so that other threads' writes
    // wait. Recursive: the transaction's own thread keeps writing inside it.
    QRecursiveMutex lock;
    // The open transactions, innermost last; not owned.
    QList<SQLiteTransaction*> transactionStack;
};

} // namespace Gix
