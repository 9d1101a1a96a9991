#include "dbi_sqlite/sqlitedbi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QMutexLocker>

#include <sqlite3.h>

#include <atomic>
#include <iterator>

#include "GixCore/dbi/gixdbifactoryids.h"
#include "GixCore/dbi/gixdbitransaction.h"
#include "GixCore/globals/gixopstatus.h"
#include "GixCore/globals/logcategories.h"
#include "GixCore/globals/version.h"
#include "GixCore/util/filereplacement.h"
#include "dbi_sqlite/sqliteassemblydbi.h"
#include "dbi_sqlite/sqliteattributedbi.h"
#include "dbi_sqlite/sqliteconnection.h"
#include "dbi_sqlite/sqlitecrossdatabasereferencedbi.h"
#include "dbi_sqlite/sqlitefeaturedbi.h"
#include "dbi_sqlite/sqlitefilehold.h"
#include "dbi_sqlite/sqlitefilteredtabledbi.h"
#include "dbi_sqlite/sqlitel10n.h"
#include "dbi_sqlite/sqlitemsardbi.h"
#include "dbi_sqlite/sqliteobjectdbi.h"
#include "dbi_sqlite/sqlitequery.h"
#include "dbi_sqlite/sqlitesequencedbi.h"
#include "dbi_sqlite/sqlitetransaction.h"
#include "dbi_sqlite/sqliteutils.h"
#include "dbi_sqlite/sqlitevariantdbi.h"
#include "dbi_sqlite/sqlitevariantrecorddbi.h"

namespace Gix {

namespace {

const QString kFactoryId = QLatin1String(GixDbiFactoryIds::SQLite);
const QString kUrlProperty = QStringLiteral("url");
const QString kCreateProperty = QStringLiteral("create");
const QString kCreateDefault = QStringLiteral("0");
const QString kStoredPropertyPrefix = QStringLiteral("sqlite-");

const QString kProductName = QStringLiteral("Morv");
const QString kVersionPropertyName = QStringLiteral("morv") + QStringLiteral("-version");

const char* const kCreateMetaTable = "CREATE TABLE Meta(name TEXT NOT NULL, value TEXT NOT NULL)";
const char* const kSelectProperty = "SELECT value FROM Meta WHERE name = ?1";
const char* const kCountMetaColumns =
    "SELECT COUNT(*) FROM pragma_table_info('Meta') WHERE name = 'name' OR name = 'value'";
constexpr qint64 kMetaColumns = 2;
const char* const kDeleteProperty = "DELETE FROM Meta WHERE name = ?1";
const char* const kInsertProperty = "INSERT INTO Meta(name, value) VALUES (?1, ?2)";

// The locking mode stays SQLite's normal one, a lock for each transaction: a
// lock kept from the first read until the file closes would keep every
// other program from reading a file a window has open.

// A file this connection creates is built beside its target and renamed in
// when whole (or thrown away), so a crash can only lose the new file: speed
// over durability, and an import's sorts and page cache in memory.
const char* const kNewFilePragmas[] = {
    "PRAGMA synchronous = OFF",
    "PRAGMA journal_mode = MEMORY",
    "PRAGMA temp_store = MEMORY",
    "PRAGMA cache_size = 50000",
};

// A file that exists holds the user's data: a rollback journal on disk makes
// every transaction atomic across a crash or a kill, and the next open rolls
// a half-written one back. WAL would do as well but changes the file's
// header, which an open that writes nothing must leave alone. Such a file is
// read and written while a window stays open: a filter's results would fill
// a large page cache, and a sorted view of millions of rows kept in memory
// would stay in the process for as long as it is shown, so both are bounded
// (32 MiB of cache; temporary tables in files, which the system caches). The
// reads and filters cost the same: the file's pages come from the system's
// cache.
const char* const kExistingFilePragmas[] = {
    "PRAGMA synchronous = FULL",
    "PRAGMA journal_mode = DELETE",
    "PRAGMA temp_store = FILE",
    "PRAGMA cache_size = -32768",
};

// How long a statement waits for a lock another connection holds before it
// fails with SQLITE_BUSY, or before the waiting is told of: long enough for
// a short transaction, short enough for the user to be told.
constexpr qint64 kLockWaitMs = 3000;
// The pauses between tries, growing, then the last one for every later try:
// a short transaction is met again soon, a long one costs few wakeups.
constexpr int kLockRetryPausesMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};

std::atomic<SQLiteDbi::LockWaitNotice> lockWaitNotice{nullptr};
std::atomic<bool> lockWaitsUnbounded{false};

class SQLiteDbiTransaction : public GixDbiTransaction {
public:
    SQLiteDbiTransaction(SQLiteConnection* connection, GixOpStatus& status)
        : transaction(connection, status, SQLiteTransaction::OnCancel::Rollback) {
    }

private:
    SQLiteTransaction transaction;
};

// Pages per backup step: small enough for a responsive progress and cancel.
constexpr int kBackupStepPages = 256;

const GixDbiFeature kSupportedFeatures[] = {1, 2, 3, 101, 103, 300, 301, 200, 201, 6,
                                             106, 5, 105, 8, 108, 7, 107, 4, 104, 9};

void reportError(GixOpStatus& status, const QString& message) {
    if (!status.hasError()) {
        status.setError(message);
    }
}

// SQLite opens any file and fails only at its first read, and the journal
// pragma takes a write-ahead-log database out of that mode, rewriting the
// file. Neither may happen to another program's file, so such files are
// refused before SQLite sees them; this system never writes WAL files. A
// missing or empty file is a new database.
QString foreignFileError(const QString& path) {
    switch (sqliteFileKind(path)) {
    case SQLiteFileKind::NotSQLite:
        return SQLiteL10N::tr("Error opening SQLite database: %1!")
            .arg(QString::fromUtf8(sqlite3_errstr(SQLITE_NOTADB)));
    case SQLiteFileKind::WriteAheadLog:
        return SQLiteL10N::tr("Not a %1 SQLite database: %2").arg(kProductName, path);
    case SQLiteFileKind::NoFile:
    case SQLiteFileKind::RollbackJournal:
        break;
    }
    return QString();
}

} // namespace

void SQLiteDbi::waitUntilLocksAreReleased(LockWaitNotice notice) {
    lockWaitNotice = notice;
    lockWaitsUnbounded = true;
}

int SQLiteDbi::waitForLock(void* dbi, int attempt) {
    auto* self = static_cast<SQLiteDbi*>(dbi);
    if (attempt == 0) {
        self->lockWaitClock.start();
        self->lockWaitNoticed = false;
    }
    if (self->lockWaitClock.elapsed() >= kLockWaitMs) {
        if (!lockWaitsUnbounded) {
            return 0;
        }
        const LockWaitNotice notice = lockWaitNotice;
        if (notice != nullptr && !self->lockWaitNoticed) {
            self->lockWaitNoticed = true;
            notice(self->url);
        }
    }
    const int pause = kLockRetryPausesMs[std::min<size_t>(attempt, std::size(kLockRetryPausesMs) - 1)];
    sqlite3_sleep(pause);
    return 1;
}

SQLiteDbi::SQLiteDbi()
    : GixAbstractDbi(kFactoryId),
      connection(std::make_unique<SQLiteConnection>()),
      objectDbi(std::make_unique<SQLiteObjectDbi>(this)),
      sequenceDbi(std::make_unique<SQLiteSequenceDbi>(this)),
      msaDbi(std::make_unique<SQLiteMsaRDbi>(this)),
      assemblyDbi(std::make_unique<SQLiteAssemblyDbi>(this)),
      crossReferenceDbi(std::make_unique<SQLiteCrossDatabaseReferenceDbi>(this)),
      attributeDbi(std::make_unique<SQLiteAttributeDbi>(this)),
      variantDbi(std::make_unique<SQLiteVariantDbi>(this)),
      featureDbi(std::make_unique<SQLiteFeatureDbi>(this)),
      filteredTableDbi(std::make_unique<SQLiteFilteredTableDbi>(this)),
      variantRecordDbi(std::make_unique<SQLiteVariantRecordDbi>(this)) {
    children = {objectDbi.get(),         sequenceDbi.get(),  msaDbi.get(),     assemblyDbi.get(),
                crossReferenceDbi.get(), attributeDbi.get(), variantDbi.get(), featureDbi.get(),
                filteredTableDbi.get(),  variantRecordDbi.get()};
}

SQLiteDbi::~SQLiteDbi() {
    closeHandle();
}

void SQLiteDbi::init(const QHash<QString, QString>& properties, const QVariantMap&, GixOpStatus& status) {
    if (status.hasError()) {
        return;
    }
    if (connection->handle != nullptr) {
        status.setError(SQLiteL10N::tr("Database is already opened!"));
        return;
    }
    if (state != GixDbiState::Closed) {
        status.setError(SQLiteL10N::tr("Illegal database state: %1").arg(static_cast<int>(state)));
        return;
    }
    state = GixDbiState::Opening;
    url = properties.value(kUrlProperty);
    if (url.isEmpty()) {
        status.setError(SQLiteL10N::tr("URL is not specified"));
        state = GixDbiState::Closed;
        return;
    }
    const bool create = properties.value(kCreateProperty, kCreateDefault).toInt() > 0;

    openHandle(create, status);
    if (!status.hasError()) {
        initProperties = properties;
        const bool empty = isDatabaseEmpty(connection.get(), status);
        if (empty && create) {
            populateDefaultSchema(status);
        }
    }
    if (!status.hasError()) {
        dbiId = url;
        checkVersion(status);
    }
    if (status.hasError()) {
        closeHandle();
        url.clear();
        dbiId.clear();
        initProperties.clear();
        features.clear();
        state = GixDbiState::Closed;
        return;
    }
    ioLog.trace(QStringLiteral("SQLite: initialized: %1\n").arg(url));
    state = GixDbiState::Ready;
}

void SQLiteDbi::openHandle(bool create, GixOpStatus& status) {
    const QString refusal = foreignFileError(url);
    if (!refusal.isEmpty()) {
        status.setError(refusal);
        return;
    }
    const QFileInfo file(url);
    const bool newFile = create && (!file.exists() || file.size() == 0);
    // Full mutex whatever SQLite's build default: the GUI thread and task
    // threads share the one handle.
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_FULLMUTEX;
    const int code = sqlite3_open_v2(url.toUtf8().constData(), &connection->handle, flags, nullptr);
    if (code != SQLITE_OK) {
        status.setError(SQLiteL10N::tr("Error opening SQLite database: %1!").arg(errorText(code)));
        return;
    }
    // Taken before the first read, which sqlite3_open_v2 does not do, and
    // so before SQLite locks anything a close of the hold's descriptor
    // could drop.
    if (QFileInfo(url).isFile()) {
        QString reason;
        fileHold = SQLiteFileHold::take(url, reason);
        if (fileHold == nullptr) {
            status.setError(SQLiteL10N::tr("Error opening SQLite database: %1!").arg(reason));
            return;
        }
    }
    sqlite3_busy_handler(connection->handle, &SQLiteDbi::waitForLock, this);
    const auto run = [&](const char* pragma) {
        const int pragmaCode = sqlite3_exec(connection->handle, pragma, nullptr, nullptr, nullptr);
        if (pragmaCode != SQLITE_OK) {
            status.setError(SQLiteL10N::tr("Error opening SQLite database: %1!").arg(connection->errorMessage()));
        }
        return pragmaCode == SQLITE_OK;
    };
    for (const char* pragma : newFile ? kNewFilePragmas : kExistingFilePragmas) {
        if (!run(pragma)) {
            return;
        }
    }
}

// One transaction around every step: a failing step leaves a file without
// tables, which the next open with "create" builds again, rather than a
// half-made file that no open can repair.
void SQLiteDbi::populateDefaultSchema(GixOpStatus& status) {
    SQLiteTransaction transaction(connection.get(), status);
    SQLiteQuery(QString::fromLatin1(kCreateMetaTable), connection.get(), status).update();
    for (SQLiteChildDBICommon* child : children) {
        if (status.hasError()) {
            return;
        }
        child->initSqlSchema(status);
    }
    setProperty(kVersionPropertyName, Version::appVersionText(), status);
}

void SQLiteDbi::checkVersion(GixOpStatus& status) {
    // Another program's file has no Meta table of ours; reading the version
    // from it would fail with a query error that names no file.
    const qint64 metaColumns =
        SQLiteQuery(QString::fromLatin1(kCountMetaColumns), connection.get(), status).selectInt64();
    if (status.hasError()) {
        return;
    }
    if (metaColumns != kMetaColumns) {
        status.setError(SQLiteL10N::tr("Not a %1 SQLite database: %2").arg(kProductName, url));
        return;
    }
    const QString storedText = getProperty(kVersionPropertyName, QString(), status);
    if (status.hasError()) {
        return;
    }
    if (storedText.isEmpty()) {
        status.setError(SQLiteL10N::tr("Not a %1 SQLite database: %2").arg(kProductName, url));
        return;
    }
    if (Version::parseVersion(storedText) > Version::appVersion()) {
        coreLog.info(QStringLiteral("Warning! Database of version %1 was created with a newer %2 version: %3. "
                                    "Not all database features are supported!")
                         .arg(Version::appVersionText(), kProductName, storedText));
    }
    for (auto property = initProperties.cbegin(); property != initProperties.cend(); ++property) {
        if (property.key().startsWith(kStoredPropertyPrefix)) {
            setProperty(property.key(), property.value(), status);
        }
    }
    if (status.hasError()) {
        return;
    }
    features = QSet<GixDbiFeature>(std::begin(kSupportedFeatures), std::end(kSupportedFeatures));
}

QVariantMap SQLiteDbi::shutdown(GixOpStatus& status) {
    if (connection->handle == nullptr) {
        reportError(status, SQLiteL10N::tr("Database is already closed!"));
        return QVariantMap();
    }
    if (state != GixDbiState::Ready) {
        reportError(status, SQLiteL10N::tr("Illegal database state %1!").arg(static_cast<int>(state)));
        return QVariantMap();
    }
    for (SQLiteChildDBICommon* child : children) {
        child->shutdown(status);
    }
    state = GixDbiState::Closing;
    {
        // Waits for a transaction that another thread still has open.
        QMutexLocker locker(&connection->lock);
        connection->finalizeIdleStatements();
        const int code = sqlite3_close(connection->handle);
        if (code != SQLITE_OK) {
            ioLog.error(QStringLiteral("Failed to close database: %1, err: %2").arg(url, errorText(code)));
            // Statements still alive keep the handle busy; let SQLite close it
            // when the last one is finalized instead of leaking it and its
            // file lock.
            sqlite3_close_v2(connection->handle);
        }
        connection->handle = nullptr;
    }
    fileHold.reset();
    ioLog.trace(QStringLiteral("SQLite: shutting down: %1\n").arg(url));
    url.clear();
    dbiId.clear();
    initProperties.clear();
    features.clear();
    state = GixDbiState::Closed;
    return QVariantMap();
}

void SQLiteDbi::closeHandle() {
    if (connection->handle == nullptr) {
        return;
    }
    connection->finalizeIdleStatements();
    sqlite3_close_v2(connection->handle);
    connection->handle = nullptr;
    fileHold.reset();
}

QString SQLiteDbi::errorText(int code) const {
    if (connection->handle != nullptr) {
        return connection->errorMessage();
    }
    return QStringLiteral(" error-code: %1").arg(code);
}

QString SQLiteDbi::getDbiId() const {
    return url;
}

QHash<QString, QString> SQLiteDbi::getDbiMetaInfo(GixOpStatus&) {
    return {{kUrlProperty, url}};
}

GixDataType SQLiteDbi::getEntityTypeById(const GixDataId& id) const {
    return typeOf(id);
}

GixFeatureDbi* SQLiteDbi::getFeatureDbi() {
    return featureDbi.get();
}

GixObjectDbi* SQLiteDbi::getObjectDbi() {
    return objectDbi.get();
}

GixSequenceDbi* SQLiteDbi::getSequenceDbi() {
    return sequenceDbi.get();
}

GixAssemblyDbi* SQLiteDbi::getAssemblyDbi() {
    return assemblyDbi.get();
}

GixAttributeDbi* SQLiteDbi::getAttributeDbi() {
    return attributeDbi.get();
}

GixVariantDbi* SQLiteDbi::getVariantDbi() {
    return variantDbi.get();
}

FilterTableDbi* SQLiteDbi::getFilterTableDbi() {
    return filteredTableDbi.get();
}

VariantRecordDbi* SQLiteDbi::getVariantRecordDbi() {
    return variantRecordDbi.get();
}

GixCrossDatabaseReferenceDbi* SQLiteDbi::getCrossDatabaseReferenceDbi() {
    return crossReferenceDbi.get();
}

QString SQLiteDbi::getProperty(const QString& name, const QString& defaultValue, GixOpStatus& status) {
    SQLiteQuery query(QString::fromLatin1(kSelectProperty), connection.get(), status);
    query.bindString(1, name);
    if (query.step()) {
        return query.getString(0);
    }
    return status.hasError() ? QString() : defaultValue;
}

void SQLiteDbi::setProperty(const QString& name, const QString& value, GixOpStatus& status) {
    if (status.hasError()) {
        return;
    }
    SQLiteTransaction transaction(connection.get(), status);
    SQLiteQuery deleteQuery(QString::fromLatin1(kDeleteProperty), connection.get(), status);
    deleteQuery.bindString(1, name);
    deleteQuery.update();
    SQLiteQuery insertQuery(QString::fromLatin1(kInsertProperty), connection.get(), status);
    insertQuery.bindString(1, name);
    insertQuery.bindString(2, value);
    insertQuery.update();
}

std::unique_ptr<GixDbiTransaction> SQLiteDbi::startTransaction(GixOpStatus& status) {
    if (status.hasError() || connection->handle == nullptr) {
        return nullptr;
    }
    return std::make_unique<SQLiteDbiTransaction>(connection.get(), status);
}

void SQLiteDbi::copyTo(const QString& targetUrl, GixOpStatus& status) {
    if (status.hasError()) {
        return;
    }
    if (connection->handle == nullptr) {
        reportError(status, SQLiteL10N::tr("Database is already closed!"));
        return;
    }
    // A link is followed: the copy replaces the file it leads to.
    const QString target = FileReplacement::resolvedTarget(targetUrl);
    QString reason;
    const std::unique_ptr<QTemporaryFile> partFile = FileReplacement::createPartFile(target, reason);
    if (partFile == nullptr) {
        reportError(status, SQLiteL10N::tr("Cannot create a file in %1: %2")
                                .arg(QDir::toNativeSeparators(QFileInfo(targetUrl).absolutePath()), reason));
        return;
    }
    const QByteArray partPath = QFile::encodeName(partFile->fileName());

    sqlite3* destination = nullptr;
    int code = sqlite3_open_v2(partPath.constData(), &destination, SQLITE_OPEN_READWRITE, nullptr);
    QString error;
    if (code == SQLITE_OK) {
        QMutexLocker locker(&connection->lock);
        sqlite3_backup* backup = sqlite3_backup_init(destination, "main", connection->handle, "main");
        if (backup == nullptr) {
            error = QString::fromUtf8(sqlite3_errmsg(destination));
        } else {
            do {
                code = sqlite3_backup_step(backup, kBackupStepPages);
                const int pageCount = sqlite3_backup_pagecount(backup);
                if (pageCount > 0) {
                    status.setProgress(
                        static_cast<int>(100LL * (pageCount - sqlite3_backup_remaining(backup)) / pageCount));
                }
            } while (code == SQLITE_OK && !status.isCanceled());
            sqlite3_backup_finish(backup);
            if (code != SQLITE_OK && code != SQLITE_DONE) {
                error = QString::fromUtf8(sqlite3_errstr(code));
            }
        }
    } else {
        error = QString::fromUtf8(destination != nullptr ? sqlite3_errmsg(destination) : sqlite3_errstr(code));
    }
    // The backup's own steps report write failures; nothing is left to flush.
    sqlite3_close_v2(destination);
    if (!error.isEmpty()) {
        reportError(status, SQLiteL10N::tr("Error copying the database to %1: %2").arg(targetUrl, error));
    } else if (!status.isCanceled() && !FileReplacement::replaceTarget(partFile->fileName(), target, reason)) {
        reportError(status, SQLiteL10N::tr("Cannot replace %1: %2").arg(targetUrl, reason));
    }
    if (status.hasError() || status.isCanceled()) {
        // A journal that a failed step left would outlive the part file.
        FileReplacement::removePartFile(partFile->fileName());
        return;
    }
    partFile->setAutoRemove(false);
}

} // namespace Gix
