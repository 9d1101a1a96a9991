#include "MorvCore/tasks/savesessiontask.h"

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/globals/appcontext.h"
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
    if (session->usesFile(targetUrl)) {
        stateInfo.setError(tr("The file %1 is in use by the open session.").arg(targetUrl));
        return;
    }
    sessionConnection = session->getConnection();
}

void SaveSessionTask::run() {
    if (stateInfo.isCanceledOrFailed() || !sessionConnection.isOpen()) {
        return;
    }
    stateInfo.setDescription(tr("Saving session to %1").arg(targetUrl));
    sessionConnection.dbi->copyTo(targetUrl, stateInfo);
}

} // namespace Gix
