#include "MorvCore/tasks/loadsessiontask.h"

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
    if (AppContext::instance->getSession() != nullptr) {
        addSubTask(new CloseSessionTask());
    }
}

Task::ReportResult LoadSessionTask::report() {
    // A failed or canceled close leaves the old session as it was.
    if (hasError() || isCanceled()) {
        return ReportDone;
    }
    AppContextImpl* context = AppContextImpl::getApplicationContext();
    // Another load may have finished since this one was prepared; its
    // session is closed rather than lost.
    if (context->getSession() != nullptr) {
        CloseSessionTask::closeCurrentSession();
    }
    std::unique_ptr<Session> session = Session::load(GUrl(sessionUrl), stateInfo);
    if (session == nullptr) {
        return ReportDone;
    }
    context->setSession(session.release());
    if (VariationNavigator* navigator = context->getVariationNavigator()) {
        navigator->onSessionLoaded();
    }
    return ReportDone;
}

} // namespace Gix
