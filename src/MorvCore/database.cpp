/*
 * Creates, marks, opens and reads genome database files through pooled SQLite connections.
 * Creation has two steps, the file and then the marker property, and load accepts only a file that
 * carries the marker. Errors travel in the caller's GixOpStatus, and storage errors get the file's
 * path added before they are logged or returned. The static functions work on a bare GixDbi, so
 * they serve code that has no Database object.
 */
#include "MorvCore/database.h"

#include <QFileInfo>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbifactory.h"
#include "GixCore/dbi/gixdbifactoryids.h"
#include "GixCore/dbi/gixdbiregistry.h"
#include "GixCore/dbi/gixdbiref.h"
#include "GixCore/dbi/gixobjectdbi.h"
#include "GixCore/dbi/gixsequence.h"
#include "GixCore/dbi/gixsequencedbi.h"
#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/gixopstatus.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/recoverycheck.h"

namespace Gix {

Database::Database(const GixDbiConnection& connection)
    : connection(connection) {
}

Database::~Database() = default;

QString Database::sequenceName(const GixDataId& sequenceId) const {
    return sequenceName(dbi(), sequenceId);
}

QString Database::sequenceName(GixDbi* dbi, const GixDataId& sequenceId) {
    GixSequenceDbi* sequenceDbi = dbi == nullptr ? nullptr : dbi->getSequenceDbi();
    if (sequenceDbi == nullptr) {
        return QString();
    }
    // A status of its own keeps a failed read from marking the caller's operation as failed; the
    // caller just gets an empty name.
    GixOpStatusImpl nameStatus;
    const GixSequence sequence = sequenceDbi->getSequenceObject(sequenceId, nameStatus);
    return nameStatus.hasError() ? QString() : sequence.name;
}

QList<Database::Chromosome> Database::chromosomes(GixDbi* dbi, GixOpStatus& os) {
    QList<Chromosome> result;
    if (dbi == nullptr || os.isCanceledOrFailed()) {
        return result;
    }
    for (const GixDataId& id : dbi->getObjectDbi()->getObjectsOfType(GixDataTypes::Sequence, 0, -1, os)) {
        const GixSequence sequence = dbi->getSequenceDbi()->getSequenceObject(id, os);
        if (os.isCanceledOrFailed()) {
            // A partial list is dropped, so callers never take some chromosomes for all of them.
            return QList<Chromosome>();
        }
        result.append(Chromosome{id, sequence.name, sequence.length});
    }
    // Also catches a failure to list the objects, after which the loop may not have run at all. An
    // empty list without an error means a database with no sequences.
    return os.isCanceledOrFailed() ? QList<Chromosome>() : result;
}

GixDbiConnection Database::createDatabase(const GUrl& url, GixOpStatus& os) {
    GixDbiConnection connection = createDatabaseFile(url, os);
    if (os.hasError()) {
        return GixDbiConnection();
    }
    markDatabase(connection.dbi, os);
    return os.hasError() ? GixDbiConnection() : connection;
}

GixDbiConnection Database::createDatabaseFile(const GUrl& url, GixOpStatus& os) {
    const QString urlText = url.getURLString();
    // Checked before connecting, because the connection below is opened in creating mode and must
    // not get hold of an existing file.
    if (QFileInfo::exists(urlText)) {
        os.setError(tr("File already exists: %1").arg(urlText));
        return GixDbiConnection();
    }
    GixDbiConnection connection(GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), urlText), true, os);
    // Comes before the check so that the logged message names the file too.
    nameFileInError(urlText, os);
    RECOVERY_CHECK(!os.hasError(), os.getError(), GixDbiConnection());
    return connection;
}

void Database::markDatabase(GixDbi* dbi, GixOpStatus& os) {
    RECOVERY_CHECK_EXT(dbi != nullptr, QStringLiteral("DBI is NULL!"), os.setError(QStringLiteral("DBI is NULL!")), );
    dbi->setProperty(QLatin1String(kMarkerProperty), QLatin1String(kMarkerValue), os);
    // No URL is passed in here, so the database's own id serves as the name in the message.
    nameFileInError(dbi->getDbiId(), os);
    RECOVERY_CHECK(!os.hasError(), os.getError(), );
}

void Database::checkNotInUse(const QString& path, GixOpStatus& os) {
    if (os.hasError()) {
        return;
    }
    GixDbiRegistry* registry = AppContext::instance->getDbiRegistry();
    GixDbiFactory* factory =
        registry == nullptr ? nullptr : registry->getDbiFactoryById(QLatin1String(GixDbiFactoryIds::SQLite));
    // An error is set only when the factory reports the file as in use; otherwise `os` is left as
    // it was.
    if (factory != nullptr && factory->isDbiInUse(path)) {
        os.setError(tr("%1 is open in another Morv window").arg(path));
    }
}

std::unique_ptr<Database> Database::load(const GUrl& url, GixOpStatus& os) {
    const QString urlText = url.getURLString();
    // Opened with false, not in creating mode as in createDatabaseFile.
    GixDbiConnection connection(GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), urlText), false, os);
    nameFileInError(urlText, os);
    RECOVERY_CHECK(!os.hasError(), os.getError(), nullptr);
    // The default is an empty string, so a file without the property reads without error and is
    // turned down by the comparison below, as is one with another value.
    const QString marker = connection.dbi->getProperty(QLatin1String(kMarkerProperty), QString(), os);
    nameFileInError(urlText, os);
    RECOVERY_CHECK(!os.hasError(), os.getError(), nullptr);
    if (marker != QLatin1String(kMarkerValue)) {
        os.setError(tr("Not a valid Morv-database file: %1").arg(urlText));
        return nullptr;
    }
    return std::make_unique<Database>(connection);
}

void Database::nameFileInError(const QString& urlText, GixOpStatus& os) {
    // The test for the path keeps it from being added twice when an error passes through here
    // again. "disk full" for /data/a.db becomes "/data/a.db: disk full".
    if (os.hasError() && !os.getError().contains(urlText)) {
        os.setError(QStringLiteral("%1: %2").arg(urlText, os.getError()));
    }
}

} // namespace Gix
