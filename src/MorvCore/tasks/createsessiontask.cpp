#include "MorvCore/tasks/createsessiontask.h"

#include "GixCore/globals/recoverycheck.h"
#include "MorvCore/database.h"
#include "MorvCore/session.h"
#include "MorvCore/tasks/importsnptracktask.h"

namespace Gix {

CreateSessionTask::CreateSessionTask(const CreateSessionSettings& settings)
    : Task(tr("Create session"),
           TaskFlag::NoRunStage | TaskFlag::FailWhenSubtaskFails | TaskFlag::FailWhenSubtaskCanceled),
      settings(settings) {
}

void CreateSessionTask::prepare() {
    // A session naming a file that is no genome database could never be
    // loaded: refuse it before anything is written.
    if (Database::load(settings.databaseUrl, stateInfo) == nullptr || stateInfo.hasError()) {
        return;
    }
    connection = Session::createSessionFile(settings.sessionUrl, stateInfo);
    if (stateInfo.hasError()) {
        return;
    }
    RECOVERY_CHECK(connection.isOpen(), QStringLiteral("DBI is NULL! URL: %1").arg(settings.sessionUrl.getURLString()), );
    // Without a reader nothing can be imported; the imports are not made.
    if (settings.snpFormat.isEmpty()) {
        stateInfo.setError(tr("SNP format is not set"));
        return;
    }
    for (const GUrl& snpUrl : std::as_const(settings.snpFileUrls)) {
        addSubTask(new ImportSnpTrackTask(snpUrl, settings.snpFormat, connection, settings.databaseUrl));
    }
}

Task::ReportResult CreateSessionTask::report() {
    if (connection.isOpen() && !stateInfo.isCanceledOrFailed()) {
        const GUrl& finalUrl = settings.finalSessionUrl.isEmpty() ? settings.sessionUrl : settings.finalSessionUrl;
        Session::markSession(connection.dbi, finalUrl.getURLString(), settings.databaseUrl.getURLString(),
                             stateInfo);
    }
    connection.close();
    return ReportDone;
}

} // namespace Gix
