/*
 * Holds the task tree and the default behaviour of its stages; moving a task through its states is
 * left to the scheduler. A parent owns its subtasks through raw pointers, and each subtask points
 * back, so linking and destruction must keep both sides in step. Errors and warnings are gathered
 * by walking down the tree, and cancelling spreads the same way.
 */
#include "GixCore/globals/task.h"

#include <QThread>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/appresourcepool.h"
#include "GixCore/globals/appsettings.h"
#include "GixCore/globals/recoverycheck.h"

namespace Gix {

namespace {

// Incremented before use, so ids start at 1; being atomic, it gives distinct ids to tasks created
// on different threads.
std::atomic<qint64> lastTaskId{0};

} // namespace

Task::Task(const QString& name, TaskFlags flags)
    : flags(flags), taskName(name), taskId(++lastTaskId) {
}

Task::~Task() {
    // Leaving the parent's list first keeps the parent from deleting this task a second time.
    if (parentTask != nullptr) {
        parentTask->subtasks.removeOne(this);
    }
    // Works on a copy with the back pointers cleared, so a subtask's destructor does not touch
    // this task's list during the loop.
    const QList<Task*> remaining = subtasks;
    subtasks.clear();
    for (Task* subtask : remaining) {
        subtask->parentTask = nullptr;
        delete subtask;
    }
}

void Task::prepare() {
}

void Task::run() {
}

Task::ReportResult Task::report() {
    return ReportDone;
}

void Task::cleanup() {
    for (Task* subtask : std::as_const(subtasks)) {
        subtask->cleanup();
    }
}

bool Task::hasSubtasksWithErrors() const {
    return getSubtaskWithErrors() != nullptr;
}

bool Task::propagateSubtaskError() {
    if (hasError()) {
        return true;
    }
    Task* failed = getSubtaskWithErrors();
    if (failed != nullptr) {
        stateInfo.setError(stateInfo.getError() + failed->getError());
    }
    return hasError();
}

// Looks at direct subtasks only: an error deeper down shows here once the subtask in between has
// an error itself.
Task* Task::getSubtaskWithErrors() const {
    for (Task* subtask : subtasks) {
        if (subtask->hasError()) {
            return subtask;
        }
    }
    return nullptr;
}

QStringList Task::collectWarnings() const {
    QStringList warnings = stateInfo.getWarnings();
    for (const Task* subtask : subtasks) {
        warnings += subtask->collectWarnings();
    }
    return warnings;
}

Task* Task::getTopParentTask() {
    return parentTask == nullptr ? this : parentTask->getTopParentTask();
}

// The limit is 1 unless a task changes it. With 0 the resource pool decides, or the
// processor-based thread count when there are no application settings.
int Task::getNumParallelSubtasks() const {
    if (maxParallelSubtasks != 0) {
        return maxParallelSubtasks;
    }
    AppSettings* appSettings = AppContext::instance->getAppSettings();
    return appSettings == nullptr ? QThread::idealThreadCount()
                                  : appSettings->getAppResourcePool()->getIdealThreadCount();
}

QList<Task*> Task::onSubTaskFinished(Task* subtask) {
    Q_UNUSED(subtask);
    return QList<Task*>();
}

// The null check must precede the parent check, which dereferences the pointer. A refused subtask
// is logged and stays with the caller; an accepted one belongs to this task. The signal comes
// last, so its receivers find both links in place.
void Task::addSubTask(Task* subtask) {
    RECOVERY_CHECK(subtask != nullptr, QStringLiteral("Trying to add NULL subtask"), );
    RECOVERY_CHECK(subtask->parentTask == nullptr, QStringLiteral("Task already has a parent!"), );
    RECOVERY_CHECK(state == TaskState::New, QStringLiteral("Parents can be assigned to tasks in NEW state only!"), );
    subtask->parentTask = this;
    subtasks.append(subtask);
    Q_EMIT si_subtaskAdded(subtask);
}

// Works depth first and passes over finished subtasks, whose status stays as it was. This task's
// own flag is set whatever its state.
void Task::cancel() {
    for (Task* subtask : std::as_const(subtasks)) {
        if (!subtask->isFinished()) {
            subtask->cancel();
        }
    }
    stateInfo.setCanceled(true);
}

void Task::addResourceRequest(int resourceId, int amount, bool prepareStage) {
    // The request starts as not held; this only records it and takes nothing from the pool.
    resourceRequests.append(TaskResourceUsage{resourceId, amount, prepareStage, false});
}

// Takes a plain int, so a value outside the enum gets a text as well.
QString Task::getStateName(int state) {
    switch (state) {
        case static_cast<int>(TaskState::New):
            return QStringLiteral("New");
        case static_cast<int>(TaskState::Prepared):
            return QStringLiteral("Prepared");
        case static_cast<int>(TaskState::Running):
            return QStringLiteral("Running");
        case static_cast<int>(TaskState::Finished):
            return QStringLiteral("Finished");
        default:
            return QStringLiteral("Invalid name");
    }
}

} // namespace Gix
