#pragma once

#include <QList>
#include <QObject>

#include "GixCore/globals/task.h"

namespace Gix {

// Owns every registered task from registration to deletion and drives it
// through its stages; see TaskSchedulerImpl for the rules.
class TaskScheduler : public QObject {
    Q_OBJECT
public:
    // Takes ownership of a New task; nothing happens to it before the next tick.
    virtual void registerTopLevelTask(Task* task) = 0;
    virtual void unregisterTopLevelTask(Task* task) = 0;
    virtual QList<Task*> getTopLevelTasks() const = 0;

    // Sets the cancel flag of an unfinished task and of its subtasks.
    virtual void cancelTask(Task* task) = 0;
    virtual void cancelAllTasks() = 0;

Q_SIGNALS:
    void si_topLevelTaskRegistered(Gix::Task* task);
    void si_topLevelTaskUnregistered(Gix::Task* task);
    void si_stateChanged(Gix::Task* task);

protected:
    explicit TaskScheduler(QObject* parent = nullptr);

    // Moves the task forward to `state`; a step backwards or in place fails a
    // recovery check and returns false with nothing changed.
    bool setTaskState(Task* task, TaskState state);
    static void setTaskStartTime(Task* task, qint64 micros) { task->startTime = micros; }
    static void setTaskFinishTime(Task* task, qint64 micros) { task->finishTime = micros; }
    // Attaches a subtask whatever the parent's state; fails a recovery check
    // and returns false for a null parent or subtask or one that has a parent.
    static bool attachSubtask(Task* parent, Task* subtask);
};

} // namespace Gix
