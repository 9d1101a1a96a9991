#pragma once

#include <QList>
#include <QString>

#include <atomic>

namespace Gix {

class Task;
class TaskThread;

// The scheduler's record of one queued task, from its queuing until it
// finishes. GUI thread only, but for runDone, which the worker sets last.
class TaskInfo {
public:
    TaskInfo(Task* task, TaskInfo* parentRecord);
    // Waits for an unfinished worker thread before destroying it.
    ~TaskInfo();

    TaskInfo(const TaskInfo&) = delete;
    TaskInfo& operator=(const TaskInfo&) = delete;

    Task* task;
    TaskInfo* parentRecord;
    QList<Task*> waitingSubtasks;
    bool prepared = false;
    bool subtasksCanceled = false;
    std::atomic<bool> runDone{false};
    bool holdsPrepareResources = false;
    bool holdsRunResources = false;
    int lastProgress = 0;
    QString lastDescription;
    int preparedSubtasks = 0;
    int runningSubtasks = 0;
    int finishedSubtasks = 0;
    TaskThread* thread = nullptr;
};

} // namespace Gix
