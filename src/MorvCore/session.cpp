/*
 * Creates, marks and opens session databases, and ties an opened one to its genome database.
 * Creation has two steps, createSessionFile() for the file and markSession() for the properties,
 * and createSession() runs both in a row. load() reads those properties back: it checks the
 * marker, has genomeDatabasePath() choose the genome file and opens that before it builds the
 * Session. Errors travel in the GixOpStatus, and callers test it after each step.
 */
#include "MorvCore/session.h"

#include <QDir>
#include <QFileInfo>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbifactoryids.h"
#include "GixCore/dbi/gixdbiref.h"
#include "GixCore/globals/gixopstatus.h"
#include "GixCore/globals/gurl.h"
#include "GixCore/globals/recoverycheck.h"
#include "MorvCore/database.h"

namespace Gix {

Session::Session(std::unique_ptr<Database> database, const GixDbiConnection& connection)
    : genome(std::move(database)), connection(connection) {
}

Session::~Session() = default;

bool Session::usesFile(const QString& path) const {
    // Either database may be missing; its comparison is then skipped.
    if (dbi() != nullptr && GUrl::sameLocalFile(path, dbi()->getDbiId())) {
        return true;
    }
    return genome != nullptr && genome->dbi() != nullptr && GUrl::sameLocalFile(path, genome->dbi()->getDbiId());
}

GixDbiConnection Session::createSession(const GUrl& sessionUrl, const QString& databaseUrl, GixOpStatus& os) {
    GixDbiConnection connection = createSessionFile(sessionUrl, os);
    if (os.hasError()) {
        return GixDbiConnection();
    }
    markSession(connection.dbi, sessionUrl.getURLString(), databaseUrl, os);
    // When marking failed, the local connection ends here and the caller gets an empty one, so it
    // cannot go on filling an unmarked file.
    return os.hasError() ? GixDbiConnection() : connection;
}

GixDbiConnection Session::createSessionFile(const GUrl& sessionUrl, GixOpStatus& os) {
    const QString urlText = sessionUrl.getURLString();
    if (QFileInfo::exists(urlText)) {
        os.setError(tr("File already exists: %1").arg(urlText));
        return GixDbiConnection();
    }
    GixDbiConnection connection(GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), urlText), true, os);
    Database::nameFileInError(urlText, os);
    RECOVERY_CHECK(!os.hasError(), os.getError(), GixDbiConnection());
    return connection;
}

void Session::markSession(GixDbi* dbi, const QString& sessionPath, const QString& databaseUrl, GixOpStatus& os) {
    RECOVERY_CHECK_EXT(dbi != nullptr, QStringLiteral("DBI is NULL!"), os.setError(QStringLiteral("DBI is NULL!")), );
    const QString urlText = dbi->getDbiId();
    dbi->setProperty(QLatin1String(kDatabaseProperty), databaseUrl, os);
    // A session in /data/s with its genome at /data/g/hg.db stores "../g/hg.db". An empty URL
    // stores no relative path, and genomeDatabasePath() later rejects such a session.
    if (!databaseUrl.isEmpty()) {
        const QString relative = QDir(QFileInfo(GUrl(sessionPath).getURLString()).absolutePath())
                                     .relativeFilePath(GUrl(databaseUrl).getURLString());
        dbi->setProperty(QLatin1String(kDatabaseRelativeProperty), relative, os);
    }
    dbi->setProperty(QLatin1String(kMarkerProperty), QLatin1String(kMarkerValue), os);
    Database::nameFileInError(urlText, os);
    RECOVERY_CHECK(!os.hasError(), os.getError(), );
}

QString Session::genomeDatabasePath(GixDbi* dbi, const QString& sessionPath, GixOpStatus& os) {
    const QString databaseUrl = dbi->getProperty(QLatin1String(kDatabaseProperty), QString(), os);
    const QString relative = dbi->getProperty(QLatin1String(kDatabaseRelativeProperty), QString(), os);
    Database::nameFileInError(sessionPath, os);
    RECOVERY_CHECK(!os.hasError(), os.getError(), QString());
    if (databaseUrl.isEmpty()) {
        os.setError(tr("Database URL is empty!"));
        return QString();
    }
    // The stored path wins whenever its file exists, even if another copy lies at the relative
    // place.
    if (relative.isEmpty() || QFileInfo::exists(databaseUrl)) {
        return databaseUrl;
    }
    // Continuing that example, a session now in /new/s leads to /new/g/hg.db.
    const QString moved = GUrl(QFileInfo(sessionPath).absoluteDir().filePath(relative)).getURLString();
    // If both paths are equal there was only one candidate, so it is returned unchecked; the error
    // below is kept for two different paths that both failed.
    if (moved == databaseUrl || QFileInfo::exists(moved)) {
        return moved;
    }
    os.setError(tr("Genome database not found at %1 or %2").arg(databaseUrl, moved));
    return QString();
}

// Every early return drops the connections opened so far: a failed load
// leaves nothing open in the pool.
std::unique_ptr<Session> Session::load(const GUrl& url, GixOpStatus& os) {
    const QString urlText = url.getURLString();
    GixDbiConnection connection(GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), urlText), false, os);
    Database::nameFileInError(urlText, os);
    RECOVERY_CHECK(!os.hasError(), os.getError(), nullptr);
    const QString marker = connection.dbi->getProperty(QLatin1String(kMarkerProperty), QString(), os);
    Database::nameFileInError(urlText, os);
    RECOVERY_CHECK(!os.hasError(), os.getError(), nullptr);
    // The empty default cannot equal the marker value, so a database without the property is
    // refused before any genome database is opened.
    if (marker != QLatin1String(kMarkerValue)) {
        os.setError(tr("Not a valid Morv-session file: %1").arg(urlText));
        return nullptr;
    }
    const QString databasePath = genomeDatabasePath(connection.dbi, urlText, os);
    if (os.hasError()) {
        return nullptr;
    }
    std::unique_ptr<Database> database = Database::load(GUrl(databasePath), os);
    // Cancellation counts here as well: a database that did load is then freed with the local
    // pointer.
    if (database == nullptr || os.isCanceledOrFailed()) {
        return nullptr;
    }
    return std::make_unique<Session>(std::move(database), connection);
}

} // namespace Gix
