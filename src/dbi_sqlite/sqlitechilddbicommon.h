#pragma once

namespace Gix {

class GixOpStatus;
class SQLiteConnection;
class SQLiteDbi;

// The second base of every SQLite child interface (the first is its
// GixChildDbi interface). The database creates its children in a fixed
// order, runs their schema steps in that order for a new file and shuts
// them down in that order when it closes.
class SQLiteChildDBICommon {
public:
    explicit SQLiteChildDBICommon(SQLiteDbi* dbi);
    virtual ~SQLiteChildDBICommon();

    SQLiteChildDBICommon(const SQLiteChildDBICommon&) = delete;
    SQLiteChildDBICommon& operator=(const SQLiteChildDBICommon&) = delete;

    // Creates the child's tables; called only for a new, empty database,
    // inside the transaction that creates the whole schema.
    virtual void initSqlSchema(GixOpStatus& status) = 0;
    // Called while the database closes, before its handle goes. Does nothing
    // unless a child holds something to release.
    virtual void shutdown(GixOpStatus& status);

protected:
    // The owning database. Not named rootDbi: that name is GixChildDbi's, and
    // a child class derives from both.
    SQLiteDbi* dbi;
    SQLiteConnection* connection;
};

} // namespace Gix
