/*
 * Works in two stages without a run stage: prepare() sends the cancel requests, then report()
 * keeps the task open until no canceled top-level task is still unfinished.
 */
#include "MorvGui/mainwindow/cancelalltask.h"

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/logcategories.h"
#include "GixCore/globals/taskscheduler.h"

namespace Gix {

CancelAllTask::CancelAllTask()
    : Task(tr("Cancel active tasks"), TaskFlag::NoRunStage) {
}

void CancelAllTask::prepare() {
    Task* shutdown = getTopParentTask();
    for (Task* task : AppContext::instance->getTaskScheduler()->getTopLevelTasks()) {
        // This task runs inside the shutdown, so canceling that one would cancel itself.
        if (task != shutdown) {
            coreLog.trace(QStringLiteral("Canceling: %1").arg(task->getTaskName()));
            task->cancel();
        }
    }
}

Task::ReportResult CancelAllTask::report() {
    for (Task* task : AppContext::instance->getTaskScheduler()->getTopLevelTasks()) {
        if (task->isCanceled() && !task->isFinished()) {
            return ReportAgain;
        }
    }
    return ReportDone;
}

} // namespace Gix
