#include "MorvCore/tasks/importsnptracktask.h"

#include <memory>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbifactoryids.h"
#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/recoverycheck.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/util/ioadapterutils.h"
#include "MorvFormat/variationreader.h"
#include "MorvFormat/variationreaderregistry.h"

namespace Gix {

ImportSnpTrackTask::ImportSnpTrackTask(const GUrl& snpUrl, const QString& formatName,
                                       const GixDbiConnection& sessionConnection, const GUrl& databaseUrl,
                                       ReferenceCheck referenceCheck)
    : Task(tr("Import SNPs from %1").arg(snpUrl.fileName()), TaskFlag::None),
      snpUrl(snpUrl),
      sessionConnection(sessionConnection),
      databaseRef(QLatin1String(GixDbiFactoryIds::SQLite), databaseUrl.getURLString()),
      referenceCheck(referenceCheck) {
    const VariationReaderRegistry* registry = AppContext::instance->getVariationReaderRegistry();
    if (registry != nullptr) {
        reader = registry->getReader(formatName);
    }
    if (reader == nullptr) {
        stateInfo.setError(tr("Can not found parser for SNP file"));
    }
}

void ImportSnpTrackTask::run() {
    if (stateInfo.isCanceledOrFailed()) {
        return;
    }
    // The reader would dereference it; a caller's mistake, not the user's.
    RECOVERY_CHECK_EXT(sessionConnection.isOpen(), QStringLiteral("Session DBI is NULL!"),
                       stateInfo.setError(QStringLiteral("Session DBI is NULL!")), );
    GixDbiConnection genome(databaseRef, false, stateInfo);
    if (stateInfo.isCanceledOrFailed()) {
        return;
    }
    // A missing file leaves "No such file: %1".
    std::unique_ptr<IOAdapter> adapter(IOAdapterUtils::openAdapter(snpUrl, stateInfo));
    if (adapter == nullptr) {
        return;
    }
    refusedForReferences =
        reader->readVariants(adapter.get(), sessionConnection.dbi, genome.dbi, referenceCheck, stateInfo);
    // The task's own name does not say which file it read: make the error
    // say it, unless it is about the session file the reader writes.
    const QString fileName = snpUrl.getURLString();
    const QString error = stateInfo.getError();
    if (stateInfo.hasError() && !error.contains(fileName) && !error.startsWith(sessionConnection.dbi->getDbiId())) {
        stateInfo.setError(QStringLiteral("%1: %2").arg(fileName, error));
    }
}

} // namespace Gix
