#pragma once

#include <QList>
#include <QTimer>

#include "GixCore/globals/taskscheduler.h"

namespace Gix {

class AppResource;
class AppResourcePool;
class TaskInfo;

// Drives every task from a timer on the GUI thread. Each tick finishes the
// tasks that are done (reporting, passing outcomes to parents, deleting the
// finished top-level trees), queues waiting subtasks and new top-level tasks
// (preparing them), and starts worker threads for run stages, as many as the
// "Threads" resource allows. The tick is 100 ms and drops to 0 while things
// change, so chains of tasks advance without waiting for the timer.
class TaskSchedulerImpl : public TaskScheduler {
    Q_OBJECT
public:
    static constexpr int kTickIntervalMs = 100;
    static constexpr int kPriorityAdjustTicks = 10;

    explicit TaskSchedulerImpl(AppResourcePool* resourcePool);
    // Cancels what still runs and waits for its threads; tasks still
    // registered are not deleted, since their destructors may reach services
    // torn down before the scheduler.
    ~TaskSchedulerImpl() override;

    void registerTopLevelTask(Task* task) override;
    void unregisterTopLevelTask(Task* task) override;
    QList<Task*> getTopLevelTasks() const override { return topLevelTasks; }
    void cancelTask(Task* task) override;
    void cancelAllTasks() override;

    int getTickInterval() const { return timer.interval(); }

public Q_SLOTS:
    void update();
    void sl_threadFinished();

private:
    enum class Stage { Prepare, Run };

    struct ResourceAnswer {
        QString waitingMessage;
        bool held = false;
    };

    bool finishTasks();
    void finishRecord(TaskInfo* record);
    void notifyParent(TaskInfo* parentRecord, Task* subtask);
    void finishNeverQueuedSubtask(Task* subtask, TaskInfo* parentRecord);
    void passOutcomeToParent(Task* subtask, Task* parent);
    void unregisterFinishedTopLevelTasks();

    void queueWaitingSubtasks();
    void queueNewTopLevelTasks();
    bool queueTask(Task* task, TaskInfo* parentRecord);

    void startRunStages();
    void adjustPriorities();

    void promoteTask(TaskInfo* record, TaskState state);
    void updateProgressAndDescription(TaskInfo* record);

    ResourceAnswer takeResources(Task* task, Stage stage);
    void releaseResources(TaskInfo* record, Stage stage);
    void returnResources(TaskInfo* record, Stage stage);
    void logResourceChange(const char* verb, const AppResource* resource, int amount);

    void stopTaskTree(Task* task);
    void deleteTaskTree(Task* task);
    TaskInfo* findRecord(const Task* task) const;
    void destroyRecord(TaskInfo* record);

    QTimer timer;
    QList<Task*> topLevelTasks;
    // Owned; in order of queuing.
    QList<TaskInfo*> queue;
    QList<TaskInfo*> parentsWithWaitingSubtasks;
    QList<Task*> newTopLevelTasks;
    AppResourcePool* resourcePool;
    AppResource* threadsResource;
    bool stateChangesObserved = false;
    bool updateInProgress = false;
    int priorityCountdown = kPriorityAdjustTicks;
};

} // namespace Gix
