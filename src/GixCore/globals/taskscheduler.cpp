/*
 * Carries out two changes that concrete schedulers make to a task: moving its state forward and
 * linking a subtask to its parent. Both run their checks first, so a refused call leaves the tasks
 * as they were, and both emit signals once the data is updated.
 */
#include "GixCore/globals/taskscheduler.h"

#include "GixCore/globals/recoverycheck.h"

namespace Gix {

TaskScheduler::TaskScheduler(QObject* parent)
    : QObject(parent) {
}

bool TaskScheduler::setTaskState(Task* task, TaskState state) {
    RECOVERY_CHECK(task->state < state,
                   QStringLiteral("Illegal task state change! Current state: %1, new state: %2")
                       .arg(static_cast<int>(task->state))
                       .arg(static_cast<int>(state)),
                   false);
    task->state = state;
    // The state is already stored, and the task's own signal is emitted before the scheduler's.
    Q_EMIT task->si_stateChanged();
    Q_EMIT si_stateChanged(task);
    return true;
}

bool TaskScheduler::attachSubtask(Task* parent, Task* subtask) {
    RECOVERY_CHECK(parent != nullptr, QStringLiteral("When adding subtask to TaskScheduler, the parent task is NULL"),
                   false);
    RECOVERY_CHECK(subtask != nullptr, QStringLiteral("When adding subtask to TaskScheduler, the subtask is NULL"),
                   false);
    RECOVERY_CHECK(subtask->parentTask == nullptr, QStringLiteral("Task already has a parent!"), false);
    subtask->parentTask = parent;
    parent->subtasks.append(subtask);
    Q_EMIT parent->si_subtaskAdded(subtask);
    return true;
}

} // namespace Gix
