/*
 * Replaces the application's session with one read from a file, without a run stage of its own.
 * prepare() announces the load to the navigator and queues a close of the open session; report()
 * follows once that subtask has ended, loads the file and hands the session to the context. Each
 * way out of report() gives the navigator, if there is one, exactly one answer to its
 * onSessionLoading().
 */
#include "MorvCore/tasks/loadsessiontask.h"

#include <QFileInfo>

#include <memory>

#include "GixCore/globals/gurl.h"
#include "GixPrivate/appcontextimpl.h"
#include "MorvCore/session.h"
#include "MorvCore/tasks/closesessiontask.h"
#include "MorvCore/variationnavigator.h"

namespace Gix {

LoadSessionTask::LoadSessionTask(const QString& sessionUrl)
    : Task(QStringLiteral("LoadSessionTask"),
           TaskFlag::NoRunStage | TaskFlag::FailWhenSubtaskFails | TaskFlag::FailWhenSubtaskCanceled),
      sessionUrl(sessionUrl) {
}

void LoadSessionTask::prepare() {
    if (VariationNavigator* navigator = AppContext::instance->getVariationNavigator()) {
        navigator->onSessionLoading(QFileInfo(sessionUrl).fileName());
    }
    if (AppContext::instance->getSession() != nullptr) {
        addSubTask(new CloseSessionTask());
    }
}

Task::ReportResult LoadSessionTask::report() {
    AppContextImpl* context = AppContextImpl::getApplicationContext();
    VariationNavigator* navigator = context->getVariationNavigator();
    // A failed or canceled close leaves the old session as it was.
    if (hasError() || isCanceled()) {
        if (navigator != nullptr) {
            navigator->onSessionLoadFailed();
        }
        return ReportDone;
    }
    // Another load may have finished since this one was prepared; its
    // session is closed rather than lost.
    if (context->getSession() != nullptr) {
        CloseSessionTask::closeCurrentSession();
    }
    // A null result means the load failed, with stateInfo passed in to take the reason; the
    // unique_ptr owns the session until release() below.
    std::unique_ptr<Session> session = Session::load(GUrl(sessionUrl), stateInfo);
    if (session == nullptr) {
        if (navigator != nullptr) {
            navigator->onSessionLoadFailed();
        }
        return ReportDone;
    }
    // The context must hold the session before onSessionLoaded(), since the navigator may read it
    // from there.
    context->setSession(session.release());
    if (navigator != nullptr) {
        navigator->onSessionLoaded();
    }
    return ReportDone;
}

} // namespace Gix
