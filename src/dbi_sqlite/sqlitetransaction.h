#pragma once

namespace Gix {

class GixOpStatus;
class SQLiteConnection;

// A scoped transaction around a group of writes; transactions nest. Only the
// outermost one reaches SQLite: it issues "BEGIN TRANSACTION;" when made and,
// when it ends, "ROLLBACK TRANSACTION;" if its status then holds an error or
// "COMMIT TRANSACTION;" otherwise (a cancel is not an error and commits).
// From its BEGIN to its end it holds the connection lock, so that other
// threads' writes wait for it. A transaction made on a failed status, or
// whose BEGIN failed, is not entered and its end does nothing.
//
// Make it on the stack, on the thread that ends it; the status and the
// connection must outlive it.
class SQLiteTransaction {
public:
    enum class OnCancel { Commit, Rollback };

    // `onCancel` applies to the outermost transaction: an import that must
    // store all of a file or nothing of it rolls back on a cancel too.
    SQLiteTransaction(SQLiteConnection* connection, GixOpStatus& status, OnCancel onCancel = OnCancel::Commit);
    virtual ~SQLiteTransaction();

    SQLiteTransaction(const SQLiteTransaction&) = delete;
    SQLiteTransaction& operator=(const SQLiteTransaction&) = delete;

private:
    SQLiteConnection* connection;
    GixOpStatus& status;
    OnCancel onCancel;
    bool entered = false;
};

} // namespace Gix
