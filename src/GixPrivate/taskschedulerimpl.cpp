/*
 * Moves trees of tasks through New, Prepared, Running and Finished, one step per timer tick. A
 * registered task waits in newTopLevelTasks until queueTask gets its prepare resources and gives
 * it a record in queue; startRunStages later gives the record a thread, and finishTasks takes it
 * out again and reports to the parent's record. State changes go through promoteTask, which also
 * keeps the parent's subtask counters, so the counters stay right only if no other code changes a
 * state. Resources are taken per stage and must be returned before the record is destroyed.
 */
#include "GixPrivate/taskschedulerimpl.h"

#include <QtMath>

#include "GixCore/globals/appresourcepool.h"
#include "GixCore/globals/gtimer.h"
#include "GixCore/globals/logcategories.h"
#include "GixCore/globals/recoverycheck.h"
#include "GixPrivate/taskinfo.h"
#include "GixPrivate/taskthread.h"

namespace Gix {

namespace {

constexpr qint64 kMicrosPerSecond = 1000 * 1000;
constexpr int kFinishedProgress = 100;
// Keeps the progress sum defined for a task whose subtasks weigh nothing.
constexpr float kProgressWeightEpsilon = 0.001f;

// The text must not be empty, because callers of takeResources read an empty message as success.
QString internalError() {
    return TaskSchedulerImpl::tr("Internal error!");
}

} // namespace

// The pool is used here and its pointer kept, so it must not be null and must stay alive as long
// as ticks run.
TaskSchedulerImpl::TaskSchedulerImpl(AppResourcePool* resourcePool)
    : resourcePool(resourcePool),
      threadsResource(resourcePool->getResource(AppResourcePool::kThreadsResourceId)) {
    connect(&timer, &QTimer::timeout, this, &TaskSchedulerImpl::update);
    timer.start(kTickIntervalMs);
}

TaskSchedulerImpl::~TaskSchedulerImpl() {
    timer.stop();
    // Every queued task is canceled before the first record is deleted, so the waits for the
    // worker threads overlap instead of adding up.
    for (TaskInfo* record : std::as_const(queue)) {
        record->task->cancel();
    }
    // Each record waits for its worker thread.
    qDeleteAll(queue);
    queue.clear();
}

// Only lists the task; its prepare stage starts in a later tick, in queueNewTopLevelTasks. The
// signal is sent before that, while the task is still New.
void TaskSchedulerImpl::registerTopLevelTask(Task* task) {
    RECOVERY_CHECK(task != nullptr, QStringLiteral("Trying to register NULL task"), );
    RECOVERY_CHECK(task->getState() == TaskState::New,
                   QStringLiteral("Trying to register task in not NEW state. State: %1").arg(static_cast<int>(task->getState())), );
    RECOVERY_CHECK(!topLevelTasks.contains(task), QStringLiteral("Task is already registered: %1").arg(task->getTaskName()), );
    taskLog.details(QStringLiteral("Registering new task: %1").arg(task->getTaskName()));
    topLevelTasks.append(task);
    Q_EMIT si_topLevelTaskRegistered(task);
    newTopLevelTasks.append(task);
}

// Works for a task in any state: stopTaskTree first ends whatever is still queued, which can block
// on a worker thread. The signal is sent once the task has left the lists but before it is
// deleted, so directly connected receivers can still use the pointer. A task with KeepAfterFinish
// survives together with its subtasks.
void TaskSchedulerImpl::unregisterTopLevelTask(Task* task) {
    RECOVERY_CHECK(task != nullptr, QStringLiteral("Trying to unregister NULL task"), );
    RECOVERY_CHECK(topLevelTasks.contains(task), QStringLiteral("Trying to unregister task that is not top-level"), );
    taskLog.trace(QStringLiteral("Unregistering task: %1").arg(task->getTaskName()));
    stopTaskTree(task);
    topLevelTasks.removeOne(task);
    // A task unregistered before its first tick must not be queued later.
    newTopLevelTasks.removeOne(task);
    Q_EMIT si_topLevelTaskUnregistered(task);
    if (!task->hasFlag(TaskFlag::KeepAfterFinish)) {
        deleteTaskTree(task);
    }
}

// Marks the whole subtree as canceled but changes no state; the following ticks bring the tasks to
// Finished. A finished task is left alone, along with its subtasks.
void TaskSchedulerImpl::cancelTask(Task* task) {
    if (task->getState() >= TaskState::Finished) {
        return;
    }
    taskLog.info(QStringLiteral("Canceling task: %1").arg(task->getTaskName()));
    task->getStateInfo().setCanceled(true);
    for (Task* subtask : task->getSubtasks()) {
        cancelTask(subtask);
    }
}

void TaskSchedulerImpl::cancelAllTasks() {
    for (Task* task : std::as_const(topLevelTasks)) {
        cancelTask(task);
    }
}

void TaskSchedulerImpl::sl_threadFinished() {
    // The next tick then comes as soon as the event loop is free, instead of up to 100 ms later.
    // update() restores the normal interval when nothing changes any more.
    timer.setInterval(0);
}

void TaskSchedulerImpl::update() {
    // A stage that opens a nested event loop (a message box) must not re-enter the tick.
    if (updateInProgress) {
        return;
    }
    updateInProgress = true;
    stateChangesObserved = false;

    // Finishing comes first because it frees resources and parallel slots, which the queuing and
    // starting steps below can use in the same tick.
    if (finishTasks()) {
        unregisterFinishedTopLevelTasks();
    }
    queueWaitingSubtasks();
    queueNewTopLevelTasks();
    startRunStages();

    // Counted in ticks, not in time: 10 ticks last about one second at the 100 ms interval, but
    // far less while the interval is 0.
    if (--priorityCountdown <= 0) {
        priorityCountdown = kPriorityAdjustTicks;
        adjustPriorities();
    }

    // A promotion in this tick may have made another step possible, so the next tick follows at
    // once. The first tick without a promotion returns to 100 ms.
    if (stateChangesObserved) {
        timer.setInterval(0);
    } else if (timer.interval() != kTickIntervalMs) {
        timer.setInterval(kTickIntervalMs);
    }
    updateInProgress = false;
}

void TaskSchedulerImpl::unregisterFinishedTopLevelTasks() {
    // Collected first, because unregisterTopLevelTask removes entries from topLevelTasks and would
    // disturb a loop over it.
    QList<Task*> finished;
    for (Task* task : std::as_const(topLevelTasks)) {
        if (task->isFinished()) {
            finished.append(task);
        }
    }
    for (Task* task : std::as_const(finished)) {
        unregisterTopLevelTask(task);
    }
}

bool TaskSchedulerImpl::finishTasks() {
    bool anyFinished = false;
    // Walking backwards lets finishRecord remove the current entry without shifting those still to
    // be visited. queueTask also appends a parent before its subtasks, so subtasks are reached
    // first and a parent can finish in the same pass as its last subtask.
    for (int i = queue.size() - 1; i >= 0; i--) {
        TaskInfo* record = queue.at(i);
        Task* task = record->task;
        const TaskState stateWhenReached = task->getState();

        if (task->getState() == TaskState::Running && task->getTimeOut() > 0 && !task->isCanceled()) {
            // Whole seconds, rounded down: with a timeout of 5, a run of 5.9 seconds counts as 5
            // and goes on, and one of 6 seconds is canceled. The clock starts at the promotion to
            // Running, which for a parent may be caused by its first running subtask. A timeout of
            // 0 means no limit.
            const qint64 elapsedSeconds = (GTimer::currentTimeMicros() - task->getStartTime()) / kMicrosPerSecond;
            if (elapsedSeconds > task->getTimeOut()) {
                const QString message = QStringLiteral("Timeout error, running %1 sec expected %2 sec.")
                                            .arg(elapsedSeconds)
                                            .arg(task->getTimeOut());
                taskLog.error(QStringLiteral("Task {%1} %2 Cancelling task...").arg(task->getTaskName(), message));
                task->getStateInfo().setError(message);
                task->cancel();
            }
        }

        // A cancel that was set on the task alone is passed down here, and the flag limits this to
        // once per record. Subtasks queued later are canceled by queueTask instead.
        if (task->isCanceled() && !record->subtasksCanceled) {
            record->subtasksCanceled = true;
            for (Task* subtask : task->getSubtasks()) {
                cancelTask(subtask);
            }
        }

        // A canceled or failed task that is still Prepared is skipped too; startRunStages first
        // moves it to Running, and a later tick finishes it.
        if (stateWhenReached != TaskState::Running) {
            continue;
        }
        // Run resources go back as soon as the run is done, even if subtasks are still working. It
        // has to happen before finishRecord, since releaseResources accepts the run stage only in
        // state Running.
        if (record->runDone && record->holdsRunResources) {
            releaseResources(record, Stage::Run);
        }
        updateProgressAndDescription(record);

        // Finishing needs both the end of the run stage and all subtasks finished, including those
        // added on the way.
        const bool ready = task->isFinished()
                           || (task->getState() == TaskState::Running
                               && record->finishedSubtasks >= task->getSubtasks().size() && record->runDone);
        // A task that was never prepared is finished without report(). For the others, any answer
        // but ReportDone keeps the record in the queue, and report() is called again in the next
        // tick.
        if (!ready || (record->prepared && task->report() != Task::ReportDone)) {
            continue;
        }
        finishRecord(record);
        anyFinished = true;
    }
    return anyFinished;
}

// Promotes the record's task to Finished, drops the record and tells the parent.
void TaskSchedulerImpl::finishRecord(TaskInfo* record) {
    Task* task = record->task;
    // Tasks arrive here from Running, or straight from New through finishNeverQueuedSubtask.
    if (!task->isFinished()) {
        promoteTask(record, TaskState::Finished);
    }
    // Must follow the promotion, because prepare resources may only be released in state Finished.
    releaseResources(record, Stage::Prepare);
    // Read before destroyRecord deletes the record that holds the pointer.
    TaskInfo* parentRecord = record->parentRecord;
    destroyRecord(record);
    if (parentRecord != nullptr) {
        notifyParent(parentRecord, task);
    }
}

void TaskSchedulerImpl::notifyParent(TaskInfo* parentRecord, Task* subtask) {
    Task* parent = parentRecord->task;
    RECOVERY_CHECK(parent != nullptr, QStringLiteral("When notifying parentTask about finished task: parentTask is NULL"), );
    RECOVERY_CHECK(subtask != nullptr, QStringLiteral("When notifying parentTask about finished task: task is NULL"), );
    // Done before onSubTaskFinished, so that the parent already sees the error or cancel it takes
    // over from this subtask.
    passOutcomeToParent(subtask, parent);

    const QList<Task*> newSubtasks = parent->onSubTaskFinished(subtask);
    // The parent is listed even if all its new subtasks are skipped below; queueWaitingSubtasks
    // drops a parent that has nothing waiting.
    if ((!newSubtasks.isEmpty() || !parentRecord->waitingSubtasks.isEmpty())
        && !parentsWithWaitingSubtasks.contains(parentRecord)) {
        parentsWithWaitingSubtasks.append(parentRecord);
    }
    for (Task* newSubtask : newSubtasks) {
        if (newSubtask == nullptr) {
            taskLog.error(QStringLiteral("Calling onSubTaskFinished from task {%1} with subtask {%2} returned list "
                                         "containing NULL, skipping")
                              .arg(parent->getTaskName(), subtask->getTaskName()));
            continue;
        }
        // Only a subtask that really joined the parent may wait for its turn:
        // one owned by another parent would be queued under the wrong record.
        if (attachSubtask(parent, newSubtask)) {
            parentRecord->waitingSubtasks.append(newSubtask);
        }
    }
}

// A subtask that failed before its turn is finished on the spot, like a failed
// new top-level task, so that its parent still reaches Finished.
void TaskSchedulerImpl::finishNeverQueuedSubtask(Task* subtask, TaskInfo* parentRecord) {
    // The record exists only so that promoteTask can count the subtask as finished in the parent.
    // It holds no resources and no thread, so finishRecord has nothing to return or wait for.
    auto* record = new TaskInfo(subtask, parentRecord);
    queue.append(record);
    finishRecord(record);
}

void TaskSchedulerImpl::passOutcomeToParent(Task* subtask, Task* parent) {
    // The first outcome wins: a parent that already failed or was canceled keeps its own error
    // text.
    if (parent == nullptr || parent->hasError() || parent->isCanceled()) {
        return;
    }
    // Cancel is tested before error, so a canceled subtask that also has an error follows the
    // cancel flags only. Of these, failing takes precedence over canceling, and without either
    // flag the parent goes on.
    if (subtask->isCanceled()) {
        if (parent->hasFlag(TaskFlag::FailWhenSubtaskCanceled)) {
            parent->getStateInfo().setError(
                QStringLiteral("Subtask {%1} is canceled %2").arg(subtask->getTaskName(), subtask->getError()));
        } else if (parent->hasFlag(TaskFlag::CancelWhenSubtaskCanceled)) {
            cancelTask(parent);
        }
        return;
    }
    if (!subtask->hasError() || !parent->hasFlag(TaskFlag::FailWhenSubtaskFails)) {
        return;
    }
    // For a subtask "load" with the error "no file", the parent gets "no file" with this flag and
    // "Subtask {load} is failed: no file" without it.
    if (parent->hasFlag(TaskFlag::CopySubtaskErrorVerbatim)) {
        parent->getStateInfo().setError(subtask->getError());
    } else {
        parent->getStateInfo().setError(
            QStringLiteral("Subtask {%1} is failed: %2").arg(subtask->getTaskName(), subtask->getError()));
    }
}

void TaskSchedulerImpl::queueWaitingSubtasks() {
    // A copy, because the loop removes parents from the list and queueTask may add new ones.
    const QList<TaskInfo*> parents = parentsWithWaitingSubtasks;
    for (TaskInfo* record : parents) {
        // A subtask occupies a slot from Prepared until Finished. With 3 parallel subtasks
        // allowed, 1 prepared, 1 running and 5 waiting, one more is tried in this tick.
        const int freeSlots = record->task->getNumParallelSubtasks() - record->preparedSubtasks - record->runningSubtasks;
        const int tries = qMin(freeSlots, static_cast<int>(record->waitingSubtasks.size()));
        // The lower bound of 0 matters, since mid() with a length of -1 would return the whole
        // list.
        const QList<Task*> candidates = record->waitingSubtasks.mid(0, qMax(0, tries));
        for (Task* subtask : candidates) {
            // A subtask refused for lack of resources keeps its place in the list and is tried
            // again in the next tick.
            if (queueTask(subtask, record)) {
                record->waitingSubtasks.removeOne(subtask);
            }
        }
        if (record->waitingSubtasks.isEmpty()) {
            parentsWithWaitingSubtasks.removeOne(record);
        }
    }
}

void TaskSchedulerImpl::queueNewTopLevelTasks() {
    const QList<Task*> tasks = newTopLevelTasks;
    // Cleared before the loop, so that tasks registered while prepare() runs are kept for the next
    // tick.
    newTopLevelTasks.clear();
    for (Task* task : tasks) {
        if (task->isCanceled() || task->hasError()) {
            // Straight from New to Finished, with no stage run.
            TaskInfo record(task, nullptr);
            // The local record never enters queue, so stopTaskTree finds nothing to stop for this
            // task.
            promoteTask(&record, TaskState::Finished);
            unregisterTopLevelTask(task);
            continue;
        }
        if (!queueTask(task, nullptr)) {
            newTopLevelTasks.append(task);
        }
    }
}

// Returns true once the task has a record in queue, even if it is canceled or failed, and false if
// it must wait for prepare resources. A task whose parent is canceled or failed is canceled as
// well, but still queued, so that it reaches Finished and the parent's count becomes complete.
bool TaskSchedulerImpl::queueTask(Task* task, TaskInfo* parentRecord) {
    if (parentRecord != nullptr && parentRecord->task->getStateInfo().isCanceledOrFailed()) {
        task->cancel();
    }
    bool willPrepare = !task->getStateInfo().isCanceledOrFailed();
    bool holdsPrepareResources = false;
    if (willPrepare) {
        const ResourceAnswer answer = takeResources(task, Stage::Prepare);
        if (!answer.waitingMessage.isEmpty()) {
            task->getStateInfo().setDescription(answer.waitingMessage);
            // An error here means the request can never be met, so waiting would not end. The task
            // is queued without prepare() and finishes as failed.
            if (!task->hasError()) {
                return false;
            }
            willPrepare = false;
        }
        holdsPrepareResources = answer.held;
    }

    auto* record = new TaskInfo(task, parentRecord);
    record->holdsPrepareResources = holdsPrepareResources;
    queue.append(record);
    if (willPrepare) {
        task->prepare();
        record->prepared = true;
    }
    // Unprepared tasks are promoted too, because the later step to Running takes one off the
    // parent's preparedSubtasks, which this step adds.
    promoteTask(record, TaskState::Prepared);

    // Read only now, so that subtasks added by prepare() are included.
    const int parallelLimit = task->getNumParallelSubtasks();
    const QList<Task*> subtasks = task->getSubtasks();
    for (int i = 0; i < subtasks.size(); i++) {
        Task* subtask = subtasks.at(i);
        // Subtasks are queued recursively, right behind their parent. With a limit of 2 and 5
        // subtasks, the first two are tried and the other three wait; one of the two that is
        // refused resources waits with them.
        if (i < parallelLimit && queueTask(subtask, record)) {
            continue;
        }
        if (subtask->hasError()) {
            finishNeverQueuedSubtask(subtask, record);
            continue;
        }
        record->waitingSubtasks.append(subtask);
        if (!parentsWithWaitingSubtasks.contains(record)) {
            parentsWithWaitingSubtasks.append(record);
        }
    }
    return true;
}

void TaskSchedulerImpl::startRunStages() {
    const QList<TaskInfo*> records = queue;
    for (TaskInfo* record : records) {
        Task* task = record->task;
        // Such a task gets no new thread but is still moved to Running, since finishTasks finishes
        // only tasks it finds in that state. runDone is set here only if no thread was started;
        // otherwise the worker sets it, and the scheduler must wait for that.
        if (task->hasFlag(TaskFlag::NoRunStage) || task->getStateInfo().isCanceledOrFailed()) {
            if (task->getState() == TaskState::Prepared) {
                promoteTask(record, TaskState::Running);
            }
            if (record->thread == nullptr) {
                record->runDone = true;
            }
            continue;
        }
        // The pointer stays set after the run has ended, which keeps the run stage from starting
        // twice.
        if (record->thread != nullptr) {
            continue;
        }
        // Normally the run stage starts after all subtasks have finished; StartRunEarly lets it
        // run beside them.
        const bool mayStart =
            task->hasFlag(TaskFlag::StartRunEarly) || record->finishedSubtasks == task->getSubtasks().size();
        if (!mayStart) {
            continue;
        }
        const ResourceAnswer answer = takeResources(task, Stage::Run);
        if (!answer.waitingMessage.isEmpty()) {
            task->getStateInfo().setDescription(answer.waitingMessage);
            continue;
        }
        // The task may be Running already, because a running subtask promotes its parent.
        if (task->getState() == TaskState::Prepared) {
            promoteTask(record, TaskState::Running);
        }
        task->getStateInfo().setDescription(QString());
        record->holdsRunResources = answer.held;
        record->thread = new TaskThread(record);
        // Connected before start(), so that even a very short run is noticed. The signal is
        // emitted in the worker thread and queued to the scheduler's thread.
        connect(record->thread, &QThread::finished, this, &TaskSchedulerImpl::sl_threadFinished);
        record->thread->start(QThread::InheritPriority);
    }
}

void TaskSchedulerImpl::adjustPriorities() {
    for (TaskInfo* record : std::as_const(queue)) {
        if (record->task->getState() == TaskState::Running && record->thread != nullptr) {
            record->thread->adjustPriority();
        }
    }
}

void TaskSchedulerImpl::promoteTask(TaskInfo* record, TaskState state) {
    Task* task = record->task;
    // Needed after the state has changed, to tell whether the task was counted in the parent's
    // runningSubtasks.
    const TaskState previousState = task->getState();
    stateChangesObserved = true;
    // If the change is refused, counters, times and logs stay untouched.
    if (!setTaskState(task, state)) {
        return;
    }
    const QString stateName = Task::getStateName(static_cast<int>(state));
    if (task->hasError()) {
        taskLog.trace(QStringLiteral("promoting task {%1} to '%2', error '%3'")
                          .arg(task->getTaskName(), stateName, task->getError()));
    } else {
        taskLog.trace(QStringLiteral("promoting task {%1} to '%2'").arg(task->getTaskName(), stateName));
    }

    TaskInfo* parentRecord = record->parentRecord;
    switch (state) {
        case TaskState::Prepared:
            if (parentRecord != nullptr) {
                parentRecord->preparedSubtasks++;
            } else if (task->hasFlag(TaskFlag::LogStateChanges)) {
                taskLog.info(QStringLiteral("Starting {%1} task").arg(task->getTaskName()));
            }
            break;
        case TaskState::Running:
            setTaskStartTime(task, GTimer::currentTimeMicros());
            if (parentRecord != nullptr) {
                // A parent must not lag behind its subtask. The call repeats up the tree, so one
                // running leaf brings all its Prepared ancestors to Running.
                if (parentRecord->task->getState() < TaskState::Running) {
                    promoteTask(parentRecord, TaskState::Running);
                }
                // Moving the subtask from one counter to the other leaves their sum unchanged, so
                // it keeps its parallel slot.
                parentRecord->preparedSubtasks--;
                parentRecord->runningSubtasks++;
            }
            break;
        case TaskState::Finished:
            setTaskFinishTime(task, GTimer::currentTimeMicros());
            task->getStateInfo().setDescription(QString());
            if (parentRecord != nullptr) {
                // A subtask finished before its turn was never counted as running.
                if (previousState == TaskState::Running) {
                    parentRecord->runningSubtasks--;
                }
                parentRecord->finishedSubtasks++;
            } else if (task->hasError()) {
                // A canceled task is logged as information even if it carries an error, such as
                // the one set on a timeout.
                if (task->isCanceled()) {
                    taskLog.info(QStringLiteral("Task {%1} canceled").arg(task->getTaskName()));
                } else {
                    taskLog.error(QStringLiteral("Task {%1} finished with error: %2").arg(task->getTaskName(), task->getError()));
                }
            } else if (task->isCanceled()) {
                taskLog.info(QStringLiteral("Task {%1} canceled").arg(task->getTaskName()));
            } else if (task->hasFlag(TaskFlag::LogStateChanges)) {
                taskLog.info(QStringLiteral("Task {%1} finished").arg(task->getTaskName()));
            }
            break;
        case TaskState::New:
            break;
    }
    updateProgressAndDescription(record);
}

void TaskSchedulerImpl::updateProgressAndDescription(TaskInfo* record) {
    Task* task = record->task;
    TaskStateInfo& status = task->getStateInfo();
    const QList<Task*> subtasks = task->getSubtasks();
    if (task->hasFlag(TaskFlag::ShowLastSubtaskDescription) && !subtasks.isEmpty()) {
        status.setDescription(subtasks.last()->getStateInfo().getDescription());
    }
    const QString description = status.getDescription();
    if (description != record->lastDescription) {
        record->lastDescription = description;
        Q_EMIT task->si_descriptionChanged();
    }

    int progress = status.getProgress();
    if (task->isFinished()) {
        progress = kFinishedProgress;
    } else if (task->getProgressMode() == Task::ProgressManual) {
        // In manual mode the status already holds the new value, so a change shows only against
        // the value remembered in the record. The other modes compare the computed value with the
        // status.
        if (progress != record->lastProgress) {
            record->lastProgress = progress;
            Q_EMIT task->si_progressChanged();
        }
        return;
    } else if (!subtasks.isEmpty()) {
        float weightSum = kProgressWeightEpsilon;
        float weightedProgress = 0;
        for (const Task* subtask : subtasks) {
            weightSum += subtask->getSubtaskWeight();
            weightedProgress += static_cast<float>(subtask->getProgress()) * subtask->getSubtaskWeight();
        }
        // Weights of 1 and 1 with progress 50 and 100 give 150 / 2.001, rounded to 75. Weights
        // that add up to less than 1 are not scaled up: a single subtask of weight 0.5 at 100
        // gives 50, the rest counting as not yet done.
        progress = weightSum > 1 ? qRound(weightedProgress / weightSum) : qRound(weightedProgress);
    }
    if (progress != status.getProgress()) {
        status.setProgress(progress);
        Q_EMIT task->si_progressChanged();
    }
}

// An empty waitingMessage means the resources were taken; any other text means that nothing was.
// All requests of the stage are checked before the first is taken, so a refusal leaves nothing to
// undo.
TaskSchedulerImpl::ResourceAnswer TaskSchedulerImpl::takeResources(Task* task, Stage stage) {
    const TaskState state = task->getState();
    if (stage == Stage::Prepare) {
        RECOVERY_CHECK(state == TaskState::New, QStringLiteral("Attempt to lock prepare-stage resources for non-NEW task!"),
                       ResourceAnswer{internalError(), false});
    } else {
        RECOVERY_CHECK(state == TaskState::Prepared || state == TaskState::Running,
                       QStringLiteral("Attempt to lock run-stage for task in state: %1!").arg(static_cast<int>(state)),
                       ResourceAnswer{internalError(), false});
        // Each run stage needs one unit of the threads resource on top of the task's own requests.
        if (threadsResource->getCurrentUse() + 1 > threadsResource->getMaximumUse()) {
            return ResourceAnswer{
                QStringLiteral("Waiting for resource '%1', count: %2").arg(threadsResource->getName()).arg(1), false};
        }
    }

    const bool prepareStage = stage == Stage::Prepare;
    QList<TaskResourceUsage>& requests = task->getResourceRequests();
    for (const TaskResourceUsage& request : std::as_const(requests)) {
        if (request.prepareStage != prepareStage) {
            continue;
        }
        AppResource* resource = resourcePool->getResource(request.resourceId);
        RECOVERY_CHECK(resource != nullptr, QStringLiteral("Unknown resource: %1").arg(request.resourceId),
                       ResourceAnswer{internalError(), false});
        if (resource->getCurrentUse() + request.amount <= resource->getMaximumUse()) {
            continue;
        }
        // With a maximum of 8 and 6 in use, a request for 3 waits, but a request for 10 could
        // never be met and fails the task. The caller still gets a waiting message and has to
        // check the error, or meets it in the next tick.
        if (request.amount > resource->getMaximumUse()) {
            task->getStateInfo().setError(
                QStringLiteral("Not enough resources for the task, resource name: '%1' max: %2%3 requested: %4%5")
                    .arg(resource->getName())
                    .arg(resource->getMaximumUse())
                    .arg(resource->getUnits())
                    .arg(request.amount)
                    .arg(resource->getUnits()));
        }
        return ResourceAnswer{QStringLiteral("Waiting for resource '%1', count: %2%3")
                                  .arg(resource->getName())
                                  .arg(request.amount)
                                  .arg(resource->getUnits()),
                              false};
    }

    // Stays false for a prepare stage that requests nothing, and returnResources then has no work.
    // A run stage always holds at least its thread.
    bool held = false;
    if (stage == Stage::Run) {
        threadsResource->setCurrentUse(threadsResource->getCurrentUse() + 1);
        logResourceChange("acquiring", threadsResource, 1);
        held = true;
    }
    for (TaskResourceUsage& request : requests) {
        if (request.prepareStage != prepareStage) {
            continue;
        }
        // Not checked for null again, because the loop above has looked up the same requests.
        AppResource* resource = resourcePool->getResource(request.resourceId);
        resource->setCurrentUse(resource->getCurrentUse() + request.amount);
        request.held = true;
        logResourceChange("acquiring", resource, request.amount);
        held = held || request.amount > 0;
    }
    return ResourceAnswer{QString(), held};
}

// The normal way to give resources back, with a check that the stage is over: prepare resources in
// Finished, run resources in Running. stopTaskTree calls returnResources directly, as it can meet
// a task in any state.
void TaskSchedulerImpl::releaseResources(TaskInfo* record, Stage stage) {
    const TaskState state = record->task->getState();
    const bool legal = stage == Stage::Prepare ? state == TaskState::Finished : state == TaskState::Running;
    RECOVERY_CHECK(legal, QStringLiteral("Releasing task resources in illegal state!"), );
    returnResources(record, stage);
}

void TaskSchedulerImpl::returnResources(TaskInfo* record, Stage stage) {
    // A reference, so that clearing it at the end updates the record and a second call for the
    // same stage returns nothing twice.
    bool& holds = stage == Stage::Prepare ? record->holdsPrepareResources : record->holdsRunResources;
    if (!holds) {
        return;
    }
    if (stage == Stage::Run) {
        threadsResource->setCurrentUse(threadsResource->getCurrentUse() - 1);
        logResourceChange("releasing", threadsResource, 1);
    }
    const bool prepareStage = stage == Stage::Prepare;
    for (TaskResourceUsage& request : record->task->getResourceRequests()) {
        // Only requests marked by takeResources are given back; one added later was never counted
        // in the resource's use.
        if (request.prepareStage != prepareStage || !request.held) {
            continue;
        }
        AppResource* resource = resourcePool->getResource(request.resourceId);
        resource->setCurrentUse(resource->getCurrentUse() - request.amount);
        request.held = false;
        logResourceChange("releasing", resource, request.amount);
    }
    holds = false;
}

void TaskSchedulerImpl::logResourceChange(const char* verb, const AppResource* resource, int amount) {
    // Called after the use has been updated, so the logged state already includes this change.
    taskLog.trace(QStringLiteral("%1 resource: '%2':%3, state: %4/%5")
                      .arg(QLatin1String(verb), resource->getName())
                      .arg(amount)
                      .arg(resource->getCurrentUse())
                      .arg(resource->getMaximumUse()));
}

// Subtasks first, then the task: anything still queued is canceled, its
// thread waited for and its record dropped, so no record outlives its task.
void TaskSchedulerImpl::stopTaskTree(Task* task) {
    for (Task* subtask : task->getSubtasks()) {
        stopTaskTree(subtask);
    }
    TaskInfo* record = findRecord(task);
    // The task was never queued or has already finished, so there is nothing to stop.
    if (record == nullptr) {
        return;
    }
    cancelTask(task);
    // Blocks the caller until the run ends, so that the resources below are not given to another
    // task while the worker still uses them.
    if (record->thread != nullptr && !record->thread->isFinished()) {
        record->thread->wait();
    }
    returnResources(record, Stage::Run);
    returnResources(record, Stage::Prepare);
    destroyRecord(record);
}

// Deletes subtasks before their parent. No record may still point into the tree, which is why
// unregisterTopLevelTask calls stopTaskTree first.
void TaskSchedulerImpl::deleteTaskTree(Task* task) {
    RECOVERY_CHECK(task != nullptr, QStringLiteral("Trying to delete NULL task"), );
    for (Task* subtask : task->getSubtasks()) {
        deleteTaskTree(subtask);
    }
    taskLog.trace(QStringLiteral("Deleting task: %1").arg(task->getTaskName()));
    delete task;
}

TaskInfo* TaskSchedulerImpl::findRecord(const Task* task) const {
    for (TaskInfo* record : queue) {
        if (record->task == task) {
            return record;
        }
    }
    return nullptr;
}

void TaskSchedulerImpl::destroyRecord(TaskInfo* record) {
    // The record leaves both lists before it is deleted, so that neither keeps a dangling pointer.
    // Its resources must have been returned by now, since the flags that say what it holds go with
    // it.
    queue.removeOne(record);
    parentsWithWaitingSubtasks.removeOne(record);
    delete record;
}

} // namespace Gix
