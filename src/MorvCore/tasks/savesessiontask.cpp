/*
 * Copies the open session's database to a target file, then reopens the copy to record the genome
 * database's path in it. prepare() takes a connection and the genome path from the application
 * context, and run() works from these members alone.
 */
#include "MorvCore/tasks/savesessiontask.h"

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbifactoryids.h"
#include "GixCore/dbi/gixdbiref.h"
#include "GixCore/globals/appcontext.h"
#include "MorvCore/database.h"
#include "MorvCore/session.h"

namespace Gix {

SaveSessionTask::SaveSessionTask(const QString& targetUrl)
    : Task(tr("Save session"), TaskFlag::None), targetUrl(targetUrl) {
}

void SaveSessionTask::prepare() {
    const Session* session = AppContext::instance->getSession();
    if (session == nullptr || session->dbi() == nullptr) {
        stateInfo.setError(tr("No session is open"));
        return;
    }
    // Has to come before run(), which would otherwise copy the database onto one of its own files.
    if (session->usesFile(targetUrl)) {
        stateInfo.setError(tr("The file %1 is in use by the open session.").arg(targetUrl));
        return;
    }
    sessionConnection = session->getConnection();
    const Database* genome = session->database();
    // Left empty when no genome database is open; run() then stops after the copy.
    genomePath = genome == nullptr || genome->dbi() == nullptr ? QString() : genome->dbi()->getDbiId();
}

void SaveSessionTask::run() {
    // After a refusal in prepare() nothing is copied, and its error stays the one reported.
    if (stateInfo.isCanceledOrFailed() || !sessionConnection.isOpen()) {
        return;
    }
    stateInfo.setDescription(tr("Saving session to %1").arg(targetUrl));
    sessionConnection.dbi->copyTo(targetUrl, stateInfo);
    if (stateInfo.isCanceledOrFailed() || genomePath.isEmpty()) {
        return;
    }
    // The copy names the genome the session has open, by its path and by its
    // path relative to the copy's own folder, which is not the session's.
    GixDbiConnection copy(GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), targetUrl), false, stateInfo);
    if (!stateInfo.hasError()) {
        Session::markSession(copy.dbi, targetUrl, genomePath, stateInfo);
    }
}

} // namespace Gix
