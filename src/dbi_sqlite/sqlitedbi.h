#pragma once

#include <QElapsedTimer>

#include <memory>
#include <vector>

#include "GixCore/dbi/gixabstractdbi.h"

namespace Gix {

class SQLiteAssemblyDbi;
class SQLiteAttributeDbi;
class SQLiteChildDBICommon;
class SQLiteConnection;
class SQLiteCrossDatabaseReferenceDbi;
class SQLiteFeatureDbi;
class SQLiteFileHold;
class SQLiteFilteredTableDbi;
class SQLiteMsaRDbi;
class SQLiteObjectDbi;
class SQLiteSequenceDbi;
class SQLiteVariantDbi;
class SQLiteVariantRecordDbi;

// One SQLite database file. Opening tunes the connection for speed over
// durability, creates the schema of a new file and checks the format
// version kept in the Meta table; the child interfaces do the reading and
// writing. Normally reached through the pool, which serialises init and
// shutdown.
//
// An open file is held (SQLiteFileHold), which keeps it from being replaced
// but lets any other connection read and write it: SQLite locks the file
// only for the length of each transaction, and a connection that meets
// another's lock waits for it.
class SQLiteDbi : public GixAbstractDbi {
public:
    // Told the file's path once a wait for a lock that another connection
    // holds has lasted as long as a wait may last without it.
    using LockWaitNotice = void (*)(const QString& path);
    // Without this a connection waits 3 s for another's lock and then fails
    // with "the file is open in another Morv window or process": a window's
    // thread must not hang on another program's transaction. After it every
    // connection of the process waits until the lock is let go, however
    // long, and calls `notice` once for each wait that lasts 3 s: for a
    // program that only reads and has nothing else to do meanwhile.
    static void waitUntilLocksAreReleased(LockWaitNotice notice);

    SQLiteDbi();
    // Closes a handle that shutdown() was never called for.
    ~SQLiteDbi() override;

    // Properties: "url" (the file path), "create" ("1" allows creating the
    // file and its schema), and any "sqlite-..." names, which are stored as
    // database properties. A file that already has tables never gets schema
    // changes from opening; one that is not a Morv database fails to open and
    // is left untouched. `persistentData` is not used.
    void init(const QHash<QString, QString>& properties, const QVariantMap& persistentData,
              GixOpStatus& status) override;
    // Always returns an empty map.
    QVariantMap shutdown(GixOpStatus& status) override;

    // The file path; empty while closed.
    QString getDbiId() const override;
    // {"url": file path}.
    QHash<QString, QString> getDbiMetaInfo(GixOpStatus& status) override;
    GixDataType getEntityTypeById(const GixDataId& id) const override;

    GixFeatureDbi* getFeatureDbi() override;
    GixObjectDbi* getObjectDbi() override;
    GixSequenceDbi* getSequenceDbi() override;
    GixAssemblyDbi* getAssemblyDbi() override;
    GixAttributeDbi* getAttributeDbi() override;
    GixVariantDbi* getVariantDbi() override;
    // The same, for the children that keep its caches right.
    SQLiteVariantDbi* getSQLiteVariantDbi() const { return variantDbi.get(); }
    FilterTableDbi* getFilterTableDbi() override;
    VariantRecordDbi* getVariantRecordDbi() override;
    SQLiteVariantRecordDbi* getSQLiteVariantRecordDbi() const { return variantRecordDbi.get(); }
    GixCrossDatabaseReferenceDbi* getCrossDatabaseReferenceDbi() override;

    // The value in Meta, `defaultValue` when the name has no row, empty on
    // error.
    QString getProperty(const QString& name, const QString& defaultValue, GixOpStatus& status) override;
    // Replaces the name's row atomically: a name has at most one row.
    void setProperty(const QString& name, const QString& value, GixOpStatus& status) override;
    // Copies through SQLite's online backup into a temporary file beside
    // `url`, then renames it over `url`. Writers on this database wait until
    // the copy ends, so the copy is the state between two transactions.
    // Progress is reported on `status`, which is polled for cancel.
    void copyTo(const QString& url, GixOpStatus& status) override;
    // An SQLiteTransaction that rolls back on a cancel too.
    std::unique_ptr<GixDbiTransaction> startTransaction(GixOpStatus& status) override;

    SQLiteConnection* getConnection() const { return connection.get(); }
    // The object child with the object functions that the other children use.
    SQLiteObjectDbi* getSQLiteObjectDbi() const { return objectDbi.get(); }

private:
    void openHandle(bool create, GixOpStatus& status);
    void populateDefaultSchema(GixOpStatus& status);
    void checkVersion(GixOpStatus& status);
    void closeHandle();
    // SQLite's message for the connection, or " error-code: <code>" without
    // a handle.
    QString errorText(int code) const;
    // SQLite's busy handler; `dbi` is the SQLiteDbi. Nonzero to try again.
    static int waitForLock(void* dbi, int attempt);

    QString url;
    // From the file's open until after it closed; null while closed, and for
    // a file that is no regular file.
    std::unique_ptr<SQLiteFileHold> fileHold;
    // Since the current wait for a lock began. Only the busy handler uses
    // it, which runs under the handle's mutex.
    QElapsedTimer lockWaitClock;
    bool lockWaitNoticed = false;
    // Declared before the children, which keep a pointer to it.
    std::unique_ptr<SQLiteConnection> connection;
    std::unique_ptr<SQLiteObjectDbi> objectDbi;
    std::unique_ptr<SQLiteSequenceDbi> sequenceDbi;
    std::unique_ptr<SQLiteMsaRDbi> msaDbi;
    std::unique_ptr<SQLiteAssemblyDbi> assemblyDbi;
    std::unique_ptr<SQLiteCrossDatabaseReferenceDbi> crossReferenceDbi;
    std::unique_ptr<SQLiteAttributeDbi> attributeDbi;
    std::unique_ptr<SQLiteVariantDbi> variantDbi;
    std::unique_ptr<SQLiteFeatureDbi> featureDbi;
    std::unique_ptr<SQLiteFilteredTableDbi> filteredTableDbi;
    std::unique_ptr<SQLiteVariantRecordDbi> variantRecordDbi;
    // Every child in creation order, which is also the order of the schema
    // steps and of the shutdown calls.
    std::vector<SQLiteChildDBICommon*> children;
};

} // namespace Gix
