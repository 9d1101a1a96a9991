#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>

#include "GixCore/globals/taskstateinfo.h"

namespace Gix {

enum class TaskState : int {
    New = 0,
    Prepared = 1,
    Running = 2,
    Finished = 3,
};

enum class TaskFlag : quint32 {
    None = 0,
    // No worker thread: the run stage counts as done once the task is prepared.
    NoRunStage = 0x2,
    // The run stage may start before every subtask has finished.
    StartRunEarly = 0x4,
    // The scheduler unregisters the finished top-level task but does not delete it.
    KeepAfterFinish = 0x8,
    FailWhenSubtaskFails = 0x400,
    FailWhenSubtaskCanceled = 0x800,
    ShowLastSubtaskDescription = 0x1000,
    // Only without FailWhenSubtaskCanceled.
    CancelWhenSubtaskCanceled = 0x2000,
    LogStateChanges = 0x400000,
    // With FailWhenSubtaskFails: the subtask's error text is taken without a prefix.
    CopySubtaskErrorVerbatim = 0x800000,
};
Q_DECLARE_FLAGS(TaskFlags, TaskFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TaskFlags)

// A request for units of a pool resource, taken for the prepare or the run stage.
struct TaskResourceUsage {
    int resourceId = 0;
    int amount = 0;
    bool prepareStage = false;
    bool held = false;
};

// A unit of long work. A task never runs itself: the task scheduler prepares it
// and its subtasks on the GUI thread, runs run() on a worker thread, calls
// report() on the GUI thread and deletes the finished tree. Only the status is
// shared between run() and the GUI thread while the task runs.
class Task : public QObject {
    Q_OBJECT
public:
    enum ProgressMode {
        ProgressManual = 0,
        ProgressFromSubtasks = 1,
    };

    enum ReportResult {
        ReportDone = 0,
        ReportAgain = 1,
    };

    Task(const QString& name, TaskFlags flags);
    // Deletes the subtasks still attached and leaves the parent's list.
    ~Task() override;

    // GUI thread, before the task leaves New; may add subtasks.
    virtual void prepare();
    // Worker thread.
    virtual void run();
    // GUI thread, once the run stage and every subtask are done. ReportAgain
    // asks to be called again on the next scheduler tick.
    virtual ReportResult report();
    virtual void cleanup();

    virtual bool hasSubtasksWithErrors() const;
    // Unless this task already failed, copies the first failed subtask's error
    // after this task's own error text; returns whether this task has an error.
    virtual bool propagateSubtaskError();
    // The first subtask, in order of addition, that has an error.
    virtual Task* getSubtaskWithErrors() const;

    virtual qint64 getTaskId() const { return taskId; }
    virtual bool isTopLevelTask() const { return parentTask == nullptr; }
    virtual Task* getParentTask() const { return parentTask; }
    virtual Task* getTopParentTask();

    // The parallel subtask limit; 0 stands for the pool's ideal thread count.
    virtual int getNumParallelSubtasks() const;

    // GUI thread: a subtask finished. Tasks returned here are added as new
    // subtasks whatever this task's state.
    virtual QList<Task*> onSubTaskFinished(Task* subtask);

    // Valid while this task is New.
    void addSubTask(Task* subtask);
    QList<Task*> getSubtasks() const { return subtasks; }

    // Cancels the unfinished subtasks, then this task. Running code sees it
    // by polling the status.
    void cancel();

    const QString& getTaskName() const { return taskName; }
    TaskFlags getFlags() const { return flags; }
    bool hasFlag(TaskFlag flag) const { return flags.testFlag(flag); }
    TaskState getState() const { return state; }
    bool isFinished() const { return state == TaskState::Finished; }

    TaskStateInfo& getStateInfo() { return stateInfo; }
    const TaskStateInfo& getStateInfo() const { return stateInfo; }
    bool hasError() const { return stateInfo.hasError(); }
    QString getError() const { return stateInfo.getError(); }
    bool isCanceled() const { return stateInfo.isCanceled(); }
    int getProgress() const { return stateInfo.getProgress(); }
    // The warnings of this task, then those of its subtasks in order of
    // addition, depth first.
    QStringList collectWarnings() const;

    qint64 getStartTime() const { return startTime; }
    qint64 getFinishTime() const { return finishTime; }
    int getTimeOut() const { return timeOut; }
    ProgressMode getProgressMode() const { return progressMode; }
    float getSubtaskWeight() const { return subtaskWeight; }
    int getMaxParallelSubtasks() const { return maxParallelSubtasks; }
    const QList<TaskResourceUsage>& getResourceRequests() const { return resourceRequests; }
    QList<TaskResourceUsage>& getResourceRequests() { return resourceRequests; }

    static QString getStateName(int state);

Q_SIGNALS:
    void si_subtaskAdded(Gix::Task* subtask);
    void si_progressChanged();
    void si_descriptionChanged();
    void si_stateChanged();

protected:
    void setTimeOut(int seconds) { timeOut = seconds; }
    void setProgressMode(ProgressMode mode) { progressMode = mode; }
    void setSubtaskWeight(float weight) { subtaskWeight = weight; }
    void setMaxParallelSubtasks(int limit) { maxParallelSubtasks = limit; }
    void addResourceRequest(int resourceId, int amount, bool prepareStage);

    TaskStateInfo stateInfo;

private:
    // State changes, time stamps and late subtasks are the scheduler's alone.
    friend class TaskScheduler;

    qint64 startTime = 0;
    qint64 finishTime = 0;
    int timeOut = -1;
    ProgressMode progressMode = ProgressFromSubtasks;
    float subtaskWeight = 1.0f;
    int maxParallelSubtasks = 1;
    TaskFlags flags;
    QString taskName;
    TaskState state = TaskState::New;
    Task* parentTask = nullptr;
    QList<Task*> subtasks;
    qint64 taskId;
    QList<TaskResourceUsage> resourceRequests;
};

} // namespace Gix
