#include "MorvCore/tasks/savesessiontask.h"

#include <QFileInfo>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/globals/appcontext.h"
#include "MorvCore/database.h"
#include "MorvCore/session.h"

namespace Gix {

namespace {

bool isSameFile(const QString& first, const QString& second) {
    const QFileInfo firstInfo(first);
    const QFileInfo secondInfo(second);
    if (firstInfo.exists() && secondInfo.exists()) {
        return firstInfo.canonicalFilePath() == secondInfo.canonicalFilePath();
    }
    return firstInfo.absoluteFilePath() == secondInfo.absoluteFilePath();
}

} // namespace

SaveSessionTask::SaveSessionTask(const QString& targetUrl)
    : Task(tr("Save session"), TaskFlag::None), targetUrl(targetUrl) {
}

void SaveSessionTask::prepare() {
    const Session* session = AppContext::instance->getSession();
    if (session == nullptr || session->dbi() == nullptr) {
        stateInfo.setError(tr("No session is open"));
        return;
    }
    const GixDbi* genome = session->database() == nullptr ? nullptr : session->database()->dbi();
    if (isSameFile(targetUrl, session->dbi()->getDbiId()) ||
        (genome != nullptr && isSameFile(targetUrl, genome->getDbiId()))) {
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
