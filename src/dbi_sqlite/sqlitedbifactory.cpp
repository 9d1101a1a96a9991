/*
 * Makes unopened SQLiteDbi objects and answers questions about database files before they are
 * opened. Recognition looks only at the bytes and URL the caller passes in, while the in-use probe
 * opens a short-lived connection of its own; no state is kept between calls.
 */
#include "dbi_sqlite/sqlitedbifactory.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include "GixCore/dbi/gixdbifactoryids.h"
#include "dbi_sqlite/sqlitedbi.h"
#include "dbi_sqlite/sqliteutils.h"

namespace Gix {

namespace {

const QString kFactoryId = QLatin1String(GixDbiFactoryIds::SQLite);
const QString kUrlProperty = QStringLiteral("url");
const QByteArray kSQLiteHeaderText("SQLite format 3");
constexpr int kRecognisedScore = 10;
constexpr int kRejectedScore = -10;

} // namespace

SQLiteDbiFactory::SQLiteDbiFactory() = default;

SQLiteDbiFactory::~SQLiteDbiFactory() = default;

std::unique_ptr<GixDbi> SQLiteDbiFactory::createDbi() {
    // The new object is still closed: init() must succeed before its child interfaces can reach a
    // file.
    return std::make_unique<SQLiteDbi>();
}

QString SQLiteDbiFactory::getId() const {
    return kFactoryId;
}

GixDbiCheckResult SQLiteDbiFactory::checkDbi(const QHash<QString, QString>& properties, const QByteArray& rawData,
                                             GixOpStatus&) const {
    GixDbiCheckResult result;
    const GUrl url(properties.value(kUrlProperty));
    result.score = url.isLocalFile() && rawData.startsWith(kSQLiteHeaderText) ? kRecognisedScore : kRejectedScore;
    return result;
}

GUrl SQLiteDbiFactory::makeUrl(const QString& id) const {
    return GUrl(id, GUrlType::File);
}

bool SQLiteDbiFactory::isDbiExists(const QString& id) const {
    return QFileInfo::exists(id);
}

bool SQLiteDbiFactory::isDbiInUse(const QString& id) const {
    if (sqliteFileKind(id) != SQLiteFileKind::RollbackJournal) {
        return false;
    }
    sqlite3* handle = nullptr;
    const QByteArray path = QFile::encodeName(id);
    // Stays false when the file cannot be opened, so only a refused lock counts as in use.
    bool inUse = false;
    if (sqlite3_open_v2(path.constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        // No busy timeout: a lock held elsewhere is the answer, not a wait.
        const int code = sqlite3_exec(handle, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        inUse = code == SQLITE_BUSY || code == SQLITE_LOCKED;
        if (code == SQLITE_OK) {
            sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    // Needed after a failed open too, since SQLite usually hands back a handle even then; closing
    // a null handle does nothing.
    sqlite3_close_v2(handle);
    return inUse;
}

} // namespace Gix
