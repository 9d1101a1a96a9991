#include "MorvCore/tasks/closesessiontask.h"

#include <memory>

#include "GixPrivate/appcontextimpl.h"
#include "MorvCore/session.h"
#include "MorvCore/variationnavigator.h"

namespace Gix {

CloseSessionTask::CloseSessionTask()
    : Task(QStringLiteral("CloseSessionTask"),
           TaskFlag::NoRunStage | TaskFlag::FailWhenSubtaskFails | TaskFlag::FailWhenSubtaskCanceled) {
}

Task::ReportResult CloseSessionTask::report() {
    if (!isCanceled()) {
        closeCurrentSession();
    }
    return ReportDone;
}

// The slot is emptied before the session is destroyed, so nothing reached
// from its destructor sees a session on its way out.
void CloseSessionTask::closeCurrentSession() {
    AppContextImpl* context = AppContextImpl::getApplicationContext();
    if (VariationNavigator* navigator = context->getVariationNavigator()) {
        navigator->onSessionClosed();
    }
    std::unique_ptr<Session> session(context->getSession());
    context->setSession(nullptr);
}

} // namespace Gix
