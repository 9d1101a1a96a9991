/*
 * Creates and destroys the scheduler's record of a task; destruction blocks until the worker
 * thread has ended, because Qt aborts when a running QThread is destroyed.
 */
#include "GixPrivate/taskinfo.h"

#include "GixCore/globals/logcategories.h"
#include "GixPrivate/taskthread.h"

namespace Gix {

TaskInfo::TaskInfo(Task* task, TaskInfo* parentRecord)
    : task(task), parentRecord(parentRecord) {
}

TaskInfo::~TaskInfo() {
    if (thread == nullptr) {
        return;
    }
    if (!thread->isFinished()) {
        taskLog.trace(QStringLiteral("TaskScheduler: Waiting for the thread before delete"));
        thread->wait();
        taskLog.trace(QStringLiteral("TaskScheduler: Wait finished"));
    }
    delete thread;
}

} // namespace Gix
