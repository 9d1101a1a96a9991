/*
 * Drives a TaskSchedulerImpl with scripted probe tasks and compares what happened with what the
 * scheduler should have done: stage order, states, errors, resource use and log texts. A test
 * either calls update() itself, where the exact tick matters, or waits in the event loop while the
 * scheduler's own timer ticks. Run stages execute on worker threads, so the probes record their
 * stages in a mutex-guarded event log, and a gate holds a run stage while the test looks at the
 * scheduler from outside. The scheduler deletes a finished top-level task unless it carries
 * KeepAfterFinish. A test that reads the outcome therefore sets that flag and deletes the task
 * itself.
 */
#include <gtest/gtest.h>

#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <pthread.h>

#include "GixCore/globals/appresourcepool.h"
#include "GixPrivate/taskschedulerimpl.h"
#include "support/logrecorder.h"
#include "support/qtprinters.h"
#include "support/scopedusersettings.h"

namespace Gix {
namespace {

// An upper bound for a stuck test, not a delay: qWaitFor returns as soon as its condition holds,
// so a passing test does not spend this time.
constexpr int kWaitMs = 30000;

// Stage calls of every probe task in a test, in the order they happened.
class EventLog {
public:
    // Run stages call this from worker threads while the test thread may be reading, hence the
    // lock.
    void add(const QString& event) {
        QMutexLocker locker(&mutex);
        events.append(event);
    }
    // A copy of its own: a shared copy released outside the lock races with
    // add() growing the shared array in place.
    QStringList all() const {
        QMutexLocker locker(&mutex);
        // The iterator constructor builds a new array, where returning the list itself would only
        // share the existing one.
        return QStringList(events.cbegin(), events.cend());
    }
    // Matches whole entries, so "run:first" does not count "run-end:first".
    int count(const QString& event) const {
        QMutexLocker locker(&mutex);
        return static_cast<int>(events.count(event));
    }
    // For a test that runs the same task names twice and needs its counts to start again from
    // zero.
    void clear() {
        QMutexLocker locker(&mutex);
        events.clear();
    }

private:
    // Mutable because the const readers have to lock too.
    mutable QMutex mutex;
    QStringList events;
};

// A task whose stages log themselves and run what the test gives them.
class ProbeTask : public Task {
public:
    // The task keeps a reference to the log and writes to it from its stages, so the log must
    // outlive the task.
    ProbeTask(const QString& name, TaskFlags flags, EventLog& log)
        : Task(name, flags), log(log) {
    }

    // The entry is written before the hook runs, so it is there even when the hook cancels the
    // task.
    void prepare() override {
        log.add(QStringLiteral("prepare:") + getTaskName());
        if (onPrepare) {
            onPrepare(*this);
        }
    }
    // The hook gets the task's own state object. Through it a test sets the error, progress or
    // description and sees a cancel request from inside the worker.
    void run() override {
        log.add(QStringLiteral("run:") + getTaskName());
        if (onRun) {
            onRun(stateInfo);
        }
        // Written after the hook returns. While a gate blocks the hook, the log holds "run:x"
        // without "run-end:x", which is how a test knows that the stage is in progress.
        log.add(QStringLiteral("run-end:") + getTaskName());
    }
    // Answers ReportAgain until the counter is used up. With reportAgainCount = 2 the calls return
    // ReportAgain, ReportAgain and ReportDone, which leaves three report entries in the log.
    ReportResult report() override {
        log.add(QStringLiteral("report:") + getTaskName());
        if (onReport) {
            onReport(*this);
        }
        if (reportAgainCount > 0) {
            reportAgainCount--;
            return ReportAgain;
        }
        return ReportDone;
    }
    // Tasks returned by the hook are handed to the scheduler as further subtasks of this one.
    // Without a hook the list is empty and nothing is added.
    QList<Task*> onSubTaskFinished(Task* subtask) override {
        log.add(QStringLiteral("subtask-finished:") + subtask->getTaskName());
        return onSubtask ? onSubtask(subtask) : QList<Task*>();
    }

    // Lets a test fail a task before it is registered. This and the using-declarations below make
    // members of Task callable from the test bodies.
    void setError(const QString& error) { stateInfo.setError(error); }
    using Task::addResourceRequest;
    using Task::setMaxParallelSubtasks;
    using Task::setProgressMode;
    using Task::setSubtaskWeight;
    using Task::setTimeOut;

    EventLog& log;
    // The hooks are optional, and an empty one is skipped. They have to be set before the task is
    // registered, because a tick may start a stage at once.
    std::function<void(ProbeTask&)> onPrepare;
    // Called on the worker thread. Whatever it captures by reference must stay alive until the
    // stage has returned, so the tests wait for the end of the task before their locals go away.
    std::function<void(TaskStateInfo&)> onRun;
    std::function<void(ProbeTask&)> onReport;
    std::function<QList<Task*>(Task*)> onSubtask;
    int reportAgainCount = 0;
};

// Blocks run stages until the test opens it.
class Gate {
public:
    // Takes one permit and blocks while there is none. If the gate was opened earlier, it passes
    // straight through.
    void wait() { semaphore.acquire(); }
    // Releases many permits at once, so one call lets several waiting tasks through as well as
    // those that arrive later.
    void open(int runs = 1000) { semaphore.release(runs); }

private:
    // Starts with no permits, so the gate is closed at first.
    QSemaphore semaphore;
};

// Owns the pool, the scheduler and the log that the tasks of one test share. The tasks themselves
// are raw pointers: once registered, they belong to the scheduler until they finish, or to the
// test afterwards if they are kept.
class TaskSchedulerTest : public ::testing::Test {
protected:
    void SetUp() override { createScheduler(); }
    // Each test has to bring its top-level tasks to an end, or unregister them, before it returns.
    void TearDown() override { EXPECT_TRUE(scheduler->getTopLevelTasks().isEmpty()); }

    // May be called again inside a test to replace the scheduler from SetUp with one that has
    // another thread limit. That has to happen before the test registers a task.
    void createScheduler(int maxThreads = 1000) {
        // The scheduler goes first because it was given a plain pointer to the pool.
        scheduler.reset();
        pool.reset();
        // The limit has to be in the settings before the pool is constructed. A pool that already
        // exists is not relied on to pick up a later change.
        userSettings.settings().setValue(QStringLiteral("app_resource/maxThreadCount"), maxThreads);
        pool = std::make_unique<AppResourcePool>();
        scheduler = std::make_unique<TaskSchedulerImpl>(pool.get());
    }

    // The caller must pass the result on to the scheduler or to a parent task, or delete it.
    ProbeTask* probe(const char* name, TaskFlags flags = TaskFlag::None) {
        return new ProbeTask(QLatin1String(name), flags, log);
    }

    // Registers the task and lets the real timer drive it until deleted.
    void runToDeletion(Task* task) {
        // A QPointer turns null when its object is destroyed, so the test can detect the deletion
        // without touching the dead task.
        QPointer<Task> watch(task);
        scheduler->registerTopLevelTask(task);
        ASSERT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, kWaitMs)) << "task never finished";
    }

    // Keeps the finished top-level task so that the test can read its outcome.
    void runToFinish(Task* task) {
        // The spy is connected before the registration so that it cannot miss the signal.
        QSignalSpy unregistered(scheduler.get(), &TaskScheduler::si_topLevelTaskUnregistered);
        scheduler->registerTopLevelTask(task);
        ASSERT_TRUE(QTest::qWaitFor([&] { return unregistered.size() == 1; }, kWaitMs)) << "task never finished";
        // The task is read after it was unregistered, so callers must pass one with
        // KeepAfterFinish.
        EXPECT_TRUE(task->isFinished());
    }

    // Members are destroyed in reverse order of declaration: the scheduler goes before the pool it
    // points to, and the pool before the settings.
    ScopedUserSettings userSettings;
    std::unique_ptr<AppResourcePool> pool;
    std::unique_ptr<TaskSchedulerImpl> scheduler;
    EventLog log;
    LogRecorder recorder;
};

TEST_F(TaskSchedulerTest, TaskWithoutRunStageFinishesOnTheSecondTickWithoutAThread) {
    ProbeTask* task = probe("plain", TaskFlag::NoRunStage);
    QPointer<Task> watch(task);
    QList<TaskState> states;
    // Records the state as it is while the signal is emitted. Two changes within one tick thus
    // show up as two entries, where a look after the tick would find just the last.
    QObject::connect(task, &Task::si_stateChanged, [&] { states.append(task->getState()); });
    QSignalSpy unregistered(scheduler.get(), &TaskScheduler::si_topLevelTaskUnregistered);

    scheduler->registerTopLevelTask(task);
    // Registering alone runs no stage; the first tick does.
    EXPECT_EQ(TaskState::New, task->getState());
    EXPECT_EQ(QList<Task*>{task}, scheduler->getTopLevelTasks());

    // One tick takes the task through two states, New to Prepared and Prepared to Running, since
    // it has no run stage to wait for.
    scheduler->update();
    EXPECT_EQ((QList<TaskState>{TaskState::Prepared, TaskState::Running}), states);
    // After a tick that changed something the interval is 0, so the next tick follows without a
    // pause.
    EXPECT_EQ(0, scheduler->getTickInterval());

    // The second tick reports the task, finishes it, unregisters it and deletes it.
    scheduler->update();
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(1, unregistered.size());
    EXPECT_EQ((QList<TaskState>{TaskState::Prepared, TaskState::Running, TaskState::Finished}), states);
    EXPECT_EQ((QStringList{QStringLiteral("prepare:plain"), QStringLiteral("report:plain")}), log.all());
    EXPECT_TRUE(recorder.texts().contains(QStringLiteral("Deleting task: plain")));

    // A tick that changes nothing restores the normal interval.
    scheduler->update();
    EXPECT_EQ(TaskSchedulerImpl::kTickIntervalMs, scheduler->getTickInterval());
}

TEST_F(TaskSchedulerTest, RunStageRunsOnANamedWorkerThread) {
    ProbeTask* task = probe("Import chromosome 17 variants");
    // This and workerThread are written on the worker and read after runToDeletion has returned,
    // when the run stage is over.
    QByteArray threadName;
    Qt::HANDLE workerThread = nullptr;
    task->onRun = [&](TaskStateInfo&) {
        char name[64] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        threadName = name;
        workerThread = QThread::currentThreadId();
    };
    runToDeletion(task);
    EXPECT_NE(QThread::currentThreadId(), workerThread);
    // Linux limits a thread name to 15 bytes plus the terminator, so the task name is cut after
    // "Import chromoso": 6 letters, a space and 8 letters.
    EXPECT_EQ(QByteArray("Import chromoso"), threadName);
    // The thread slot must be back in the pool once the task is gone.
    EXPECT_EQ(0, pool->getResource(AppResourcePool::kThreadsResourceId)->getCurrentUse());
}

TEST_F(TaskSchedulerTest, OneThreadRunsTwoTasksOneAfterTheOther) {
    // With one thread slot in the pool, the two tasks have to compete for it.
    createScheduler(1);
    Gate gate;
    ProbeTask* first = probe("first");
    ProbeTask* second = probe("second");
    first->onRun = [&](TaskStateInfo&) { gate.wait(); };
    QPointer<Task> firstWatch(first);
    QPointer<Task> secondWatch(second);
    scheduler->registerTopLevelTask(first);
    scheduler->registerTopLevelTask(second);

    ASSERT_TRUE(QTest::qWaitFor([&] { return log.count(QStringLiteral("run:first")) == 1; }, kWaitMs));
    // One more tick gives the second task a chance to start. It has to stay Prepared, because the
    // first still holds the slot behind the gate.
    scheduler->update();
    EXPECT_EQ(TaskState::Prepared, second->getState());
    EXPECT_EQ(QStringLiteral("Waiting for resource 'Threads', count: 1"), second->getStateInfo().getDescription());

    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstWatch.isNull() && secondWatch.isNull(); }, kWaitMs));
    // Preparing needs no thread slot, so the second task is prepared before the first one runs.
    // Its run stage has to wait until the first task has been reported.
    EXPECT_EQ((QStringList{QStringLiteral("prepare:first"), QStringLiteral("prepare:second"), QStringLiteral("run:first"),
                           QStringLiteral("run-end:first"), QStringLiteral("report:first"), QStringLiteral("run:second"),
                           QStringLiteral("run-end:second"), QStringLiteral("report:second")}),
              log.all());
}

// The limit is not set here, so the test also pins down that a parent runs one subtask at a time
// by default. A subtask is not even prepared until the one before it has been reported to the
// parent.
TEST_F(TaskSchedulerTest, ParallelLimitOfOneRunsSubtasksStrictlyInOrder) {
    ProbeTask* parent = probe("parent", TaskFlag::NoRunStage);
    // The order of the addSubTask calls is the order in which the subtasks must run.
    for (const char* name : {"s1", "s2", "s3"}) {
        parent->addSubTask(probe(name));
    }
    runToDeletion(parent);
    EXPECT_EQ((QStringList{QStringLiteral("prepare:parent"), QStringLiteral("prepare:s1"), QStringLiteral("run:s1"),
                           QStringLiteral("run-end:s1"), QStringLiteral("report:s1"),
                           QStringLiteral("subtask-finished:s1"), QStringLiteral("prepare:s2"), QStringLiteral("run:s2"),
                           QStringLiteral("run-end:s2"), QStringLiteral("report:s2"),
                           QStringLiteral("subtask-finished:s2"), QStringLiteral("prepare:s3"), QStringLiteral("run:s3"),
                           QStringLiteral("run-end:s3"), QStringLiteral("report:s3"),
                           QStringLiteral("subtask-finished:s3"), QStringLiteral("report:parent")}),
              log.all());
}

// The same parent and child run twice. Without StartRunEarly the parent's run stage has to wait
// for the child; with the flag it starts while the child is still blocked at the gate.
TEST_F(TaskSchedulerTest, RunStageWaitsForSubtasksUnlessStartedEarly) {
    for (bool early : {false, true}) {
        Gate gate;
        ProbeTask* parent = probe("parent", early ? TaskFlags(TaskFlag::StartRunEarly) : TaskFlags());
        ProbeTask* child = probe("child");
        child->onRun = [&](TaskStateInfo&) { gate.wait(); };
        parent->addSubTask(child);
        QPointer<Task> watch(parent);
        scheduler->registerTopLevelTask(parent);
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.count(QStringLiteral("run:child")) == 1; }, kWaitMs));
        // The child cannot finish during these ticks, so a run of the parent that shows up here
        // was started without waiting for it.
        for (int tick = 0; tick < 3; tick++) {
            scheduler->update();
        }
        EXPECT_EQ(early ? 1 : 0, log.count(QStringLiteral("run:parent"))) << "early=" << early;
        gate.open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, kWaitMs));
        // Exactly one run in both modes: a parent that started early must not run again when its
        // subtask ends.
        EXPECT_EQ(1, log.count(QStringLiteral("run:parent")));
        // Starting early does not move the report, which still comes after the child has ended.
        EXPECT_EQ(QStringLiteral("report:parent"), log.all().last());
        // The second pass uses the same task names, so entries left from the first would spoil its
        // counts.
        log.clear();
    }
}

// One combination of parent flags and subtask outcome, with the error and the canceled state that
// the parent must end up with.
struct OutcomeCase {
    const char* label;
    TaskFlags parentFlags;
    // True if the child cancels itself, false if it fails with "bad header".
    bool subtaskCanceled;
    // QString() where the parent has to end without an error.
    QString expectedError;
    bool expectedCanceled;
};

class SubtaskOutcomeTest : public TaskSchedulerTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(SubtaskOutcomeTest, ReachesTheParentByItsFlags) {
    const OutcomeCase& c = GetParam();
    // Without a run stage of its own, the parent can get an outcome only from its subtasks.
    ProbeTask* parent = probe("parent", c.parentFlags | TaskFlag::NoRunStage | TaskFlag::KeepAfterFinish);
    ProbeTask* child = probe("child");
    // Runs after the child because of the default limit of one, so it shows whether the parent
    // goes on after the first outcome.
    ProbeTask* later = probe("later");
    if (c.subtaskCanceled) {
        child->onRun = [](TaskStateInfo& status) { status.setCanceled(true); };
    } else {
        child->onRun = [](TaskStateInfo& status) { status.setError(QStringLiteral("bad header")); };
    }
    parent->addSubTask(child);
    parent->addSubTask(later);

    runToFinish(parent);
    EXPECT_EQ(c.expectedError, parent->getError()) << c.label;
    EXPECT_EQ(c.expectedCanceled, parent->isCanceled()) << c.label;
    // A parent that failed or was canceled cancels the subtasks that come after.
    EXPECT_EQ(parent->getStateInfo().isCanceledOrFailed(), later->isCanceled()) << c.label;
    // Compares two conditions: the later subtask ran exactly when the parent is neither failed nor
    // canceled. In "failure fails" the left side is false, so the count of "run:later" must not be
    // 1.
    EXPECT_EQ(!parent->getStateInfo().isCanceledOrFailed(), log.count(QStringLiteral("run:later")) == 1) << c.label;
    delete parent;
}

// The rows show that failing and canceling are separate matters: FailWhenSubtaskFails ignores a
// canceled subtask, and with both cancel flags set the parent fails and is not canceled. The
// trailing space after "is canceled" belongs to the message. Tests are named by index because the
// labels contain spaces, which gtest does not accept in a test name.
INSTANTIATE_TEST_SUITE_P(
    Flags, SubtaskOutcomeTest,
    ::testing::Values(
        OutcomeCase{"failure ignored", TaskFlags(), false, QString(), false},
        OutcomeCase{"failure fails", TaskFlag::FailWhenSubtaskFails, false,
                    QStringLiteral("Subtask {child} is failed: bad header"), false},
        OutcomeCase{"failure copied verbatim", TaskFlag::FailWhenSubtaskFails | TaskFlag::CopySubtaskErrorVerbatim, false,
                    QStringLiteral("bad header"), false},
        OutcomeCase{"cancel ignored", TaskFlag::FailWhenSubtaskFails, true, QString(), false},
        OutcomeCase{"cancel fails", TaskFlag::FailWhenSubtaskCanceled, true, QStringLiteral("Subtask {child} is canceled "),
                    false},
        OutcomeCase{"cancel cancels", TaskFlag::CancelWhenSubtaskCanceled, true, QString(), true},
        OutcomeCase{"fail wins over cancel", TaskFlag::FailWhenSubtaskCanceled | TaskFlag::CancelWhenSubtaskCanceled, true,
                    QStringLiteral("Subtask {child} is canceled "), false}),
    [](const ::testing::TestParamInfo<OutcomeCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(TaskSchedulerTest, FailedSubtaskFailsTheParentAndTheEndIsLogged) {
    ProbeTask* parent = probe("Create database", TaskFlag::NoRunStage | TaskFlag::FailWhenSubtaskFails);
    ProbeTask* child = probe("Import chr2");
    child->onRun = [](TaskStateInfo& status) { status.setError(QStringLiteral("Sequence is empty")); };
    parent->addSubTask(child);
    runToDeletion(parent);
    // The filter takes any text containing the phrase, so the comparison with a one-element list
    // also proves that the failed subtask writes no such line of its own.
    const QStringList ends = recorder.texts().filter(QStringLiteral("finished with error"));
    EXPECT_EQ((QStringList{QStringLiteral("Task {Create database} finished with error: Subtask {Import chr2} is failed: "
                                          "Sequence is empty")}),
              ends);
}

// The flag LogStateChanges decides whether a normal start and end are logged. A cancellation is
// logged without it, as the third task shows.
TEST_F(TaskSchedulerTest, LogsStartAndEndOfTopLevelTasks) {
    ProbeTask* logged = probe("logged", TaskFlag::NoRunStage | TaskFlag::LogStateChanges);
    runToDeletion(logged);
    ProbeTask* quiet = probe("quiet", TaskFlag::NoRunStage);
    runToDeletion(quiet);
    ProbeTask* canceled = probe("canceled", TaskFlag::NoRunStage);
    // Cancels from inside the prepare stage, when the scheduler is already working on the task.
    canceled->onPrepare = [](ProbeTask& task) { task.cancel(); };
    runToDeletion(canceled);

    // Read after the last of the three tasks, since the recorder collects the messages of the
    // whole test.
    const QStringList texts = recorder.texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Registering new task: logged")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Starting {logged} task")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Task {logged} finished")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Starting {quiet} task")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Task {quiet} finished")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Task {canceled} canceled")));
    EXPECT_TRUE(texts.contains(QStringLiteral("promoting task {logged} to 'Prepared'")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Unregistering task: logged")));
}

TEST_F(TaskSchedulerTest, CancelReachesRunningSubtasks) {
    ProbeTask* parent = probe("parent", TaskFlag::NoRunStage | TaskFlag::KeepAfterFinish);
    // Both children have to run at the same time. With the default limit of one, "b" would not
    // start while "a" is spinning, and the wait below would time out.
    parent->setMaxParallelSubtasks(2);
    QList<ProbeTask*> children;
    for (const char* name : {"a", "b"}) {
        ProbeTask* child = probe(name);
        child->onRun = [](TaskStateInfo& status) {
            // Nothing else ends this loop, so the test can finish only if canceling the parent
            // reaches the state of the running child.
            while (!status.isCanceled()) {
                QThread::yieldCurrentThread();
            }
        };
        parent->addSubTask(child);
        children.append(child);
    }
    QSignalSpy unregistered(scheduler.get(), &TaskScheduler::si_topLevelTaskUnregistered);
    scheduler->registerTopLevelTask(parent);
    // Canceling earlier could catch a child before its run stage, which would not exercise the
    // loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.count(QStringLiteral("run:a")) + log.count(QStringLiteral("run:b")) == 2; },
                                kWaitMs));

    scheduler->cancelTask(parent);
    ASSERT_TRUE(QTest::qWaitFor([&] { return unregistered.size() == 1; }, kWaitMs));
    EXPECT_TRUE(parent->isCanceled());
    // The kept parent still holds its children, so they are examined before it is deleted.
    for (ProbeTask* child : children) {
        EXPECT_TRUE(child->isCanceled());
        EXPECT_TRUE(child->isFinished());
    }
    EXPECT_TRUE(recorder.texts().contains(QStringLiteral("Canceling task: a")));
    EXPECT_TRUE(recorder.texts().contains(QStringLiteral("Task {parent} canceled")));
    delete parent;
}

TEST_F(TaskSchedulerTest, ReportAgainKeepsTheTaskRunningWhileTheTickSlowsDown) {
    ProbeTask* task = probe("again", TaskFlag::NoRunStage);
    // Tick by tick: the first brings the task to Running, the second and third get ReportAgain,
    // and the fourth gets ReportDone and deletes it.
    task->reportAgainCount = 2;
    QPointer<Task> watch(task);
    scheduler->registerTopLevelTask(task);
    scheduler->update();
    scheduler->update();
    EXPECT_EQ(TaskState::Running, task->getState());
    // A repeated report without a state change does not count as progress, so the scheduler goes
    // back to its normal interval and does not spin.
    EXPECT_EQ(TaskSchedulerImpl::kTickIntervalMs, scheduler->getTickInterval());
    scheduler->update();
    EXPECT_EQ(TaskState::Running, task->getState());
    scheduler->update();
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(3, log.count(QStringLiteral("report:again")));
}

TEST_F(TaskSchedulerTest, TimeOutCancelsTheTaskWithAnError) {
    ProbeTask* task = probe("slow", TaskFlag::KeepAfterFinish);
    // The limit is in seconds, as the expected message shows.
    task->setTimeOut(1);
    task->onRun = [](TaskStateInfo& status) {
        // The task would run on for good, so its end proves that the timeout canceled it.
        while (!status.isCanceled()) {
            QThread::msleep(5);
        }
    };
    runToFinish(task);
    // A timeout leaves both marks, the canceled state and an error text, yet the closing log line
    // calls the task canceled.
    EXPECT_TRUE(task->isCanceled());
    // Whole seconds must exceed the limit: 2 at the earliest, more on a stalled machine.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Timeout error, running [2-9] sec expected 1 sec\\.$"))
                    .match(task->getError())
                    .hasMatch())
        << task->getError().toStdString();
    // The timeout is announced once, no matter how many ticks pass until the worker notices the
    // cancel.
    EXPECT_EQ(1, recorder.texts().filter(QStringLiteral("Cancelling task...")).size());
    EXPECT_TRUE(recorder.texts().contains(QStringLiteral("Task {slow} canceled")));
    delete task;
}

TEST_F(TaskSchedulerTest, ProgressFollowsSubtaskWeights) {
    ProbeTask* parent = probe("parent", TaskFlag::NoRunStage | TaskFlag::KeepAfterFinish);
    parent->setMaxParallelSubtasks(2);
    // Holds both children at their reported progress, so the parent's value can be read while
    // neither has finished.
    Gate gate;
    ProbeTask* heavy = probe("heavy");
    // The other child keeps the default weight of 1, which makes a total weight of 4.
    heavy->setSubtaskWeight(3);
    heavy->onRun = [&](TaskStateInfo& status) {
        status.setProgress(100);
        gate.wait();
    };
    ProbeTask* light = probe("light");
    light->onRun = [&](TaskStateInfo& status) {
        status.setProgress(0);
        gate.wait();
    };
    parent->addSubTask(heavy);
    parent->addSubTask(light);
    QSignalSpy unregistered(scheduler.get(), &TaskScheduler::si_topLevelTaskUnregistered);
    scheduler->registerTopLevelTask(parent);
    ASSERT_TRUE(QTest::qWaitFor([&] { return heavy->getProgress() == 100 && light->getProgress() == 0; }, kWaitMs));
    // The children write their progress on worker threads, and the parent's value follows on a
    // tick. This one runs after both values are known to be set.
    scheduler->update();
    // (100 * 3 + 0 * 1) / (4 + 0.001)
    EXPECT_EQ(75, parent->getProgress());
    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return unregistered.size() == 1; }, kWaitMs));
    // Finishing sets the progress to 100 whatever the weighted value was before.
    EXPECT_EQ(100, parent->getProgress());
    delete parent;
}

TEST_F(TaskSchedulerTest, ShowsTheLastSubtaskDescription) {
    ProbeTask* parent = probe("parent", TaskFlag::NoRunStage | TaskFlag::ShowLastSubtaskDescription);
    Gate gate;
    ProbeTask* child = probe("child");
    child->onRun = [&](TaskStateInfo& status) {
        status.setDescription(QStringLiteral("Reading line 400"));
        gate.wait();
    };
    parent->addSubTask(child);
    QSignalSpy descriptionChanged(parent, &Task::si_descriptionChanged);
    QPointer<Task> watch(parent);
    scheduler->registerTopLevelTask(parent);
    // Checked while the child is still blocked. Once the gate opens, the parent finishes and is
    // deleted, so it could not be read any more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return parent->getStateInfo().getDescription() == QStringLiteral("Reading line 400"); },
                                kWaitMs));
    // At least one signal, since the description may have changed before it took on the child's
    // text.
    EXPECT_GE(descriptionChanged.size(), 1);
    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, kWaitMs));
}

TEST_F(TaskSchedulerTest, SubtasksFromOnSubTaskFinishedAreScheduled) {
    ProbeTask* parent = probe("parent", TaskFlag::NoRunStage);
    parent->addSubTask(probe("first"));
    ProbeTask* stray = probe("stray");
    // Gives the stray task a parent in advance, so that handing it to a second one has to be
    // refused.
    ProbeTask* strayOwner = probe("owner");
    strayOwner->addSubTask(stray);
    parent->onSubtask = [&](Task* finished) -> QList<Task*> {
        if (finished->getTaskName() == QStringLiteral("first")) {
            // Mixes a null entry, a valid new task and one that already has a parent. The two bad
            // entries must be skipped without losing the good one between them.
            return {nullptr, probe("second"), stray};
        }
        // When "second" finishes it gets an empty list, which ends the chain.
        return {};
    };
    runToDeletion(parent);
    EXPECT_EQ(1, log.count(QStringLiteral("run:second")));
    EXPECT_EQ(0, log.count(QStringLiteral("run:stray")));
    EXPECT_EQ(1, recorder.texts()
                     .filter(QStringLiteral("Calling onSubTaskFinished from task {parent} with subtask {first} returned "
                                            "list containing NULL, skipping"))
                     .size());
    EXPECT_EQ(1, recorder.recoveryChecks().filter(QStringLiteral("Task already has a parent!")).size());
    // The refused task keeps its first parent. That owner was never registered, so the test has to
    // delete it.
    EXPECT_EQ(strayOwner, stray->getParentTask());
    delete strayOwner;
}

TEST_F(TaskSchedulerTest, FailedSubtaskBeyondTheParallelLimitStillLetsTheParentFinish) {
    ProbeTask* parent = probe("parent", TaskFlag::NoRunStage | TaskFlag::FailWhenSubtaskFails | TaskFlag::KeepAfterFinish);
    parent->addSubTask(probe("first"));
    ProbeTask* preFailed = probe("pre-failed");
    // The subtask has failed before the parent is registered, and it stands behind "first" in a
    // parent that runs one subtask at a time.
    preFailed->setError(QStringLiteral("no such file"));
    parent->addSubTask(preFailed);

    runToFinish(parent);
    // It has to reach the finished state without passing through a stage, since the parent cannot
    // finish while a subtask is open.
    EXPECT_TRUE(preFailed->isFinished());
    EXPECT_EQ(0, log.count(QStringLiteral("prepare:pre-failed")));
    EXPECT_EQ(QStringLiteral("Subtask {pre-failed} is failed: no such file"), parent->getError());
    delete parent;
}

TEST_F(TaskSchedulerTest, UnsatisfiableResourceRequestFailsTheTask) {
    ProbeTask* task = probe("greedy", TaskFlag::KeepAfterFinish);
    // More than the pool's maximum of 1536, so no waiting could ever satisfy it. The task has to
    // fail, unlike one that waits for a busy thread slot.
    task->addResourceRequest(AppResourcePool::kMemoryResourceId, 5000, false);
    runToFinish(task);
    EXPECT_EQ(QStringLiteral("Not enough resources for the task, resource name: 'Memory' max: 1536Mb requested: 5000Mb"),
              task->getError());
    EXPECT_EQ(0, log.count(QStringLiteral("run:greedy")));
    // A refused request must not leave a part of it booked.
    EXPECT_EQ(0, pool->getResource(AppResourcePool::kMemoryResourceId)->getCurrentUse());
    delete task;
}

TEST_F(TaskSchedulerTest, ResourceRequestsAreHeldForTheirStageOnly) {
    ProbeTask* task = probe("memory");
    task->addResourceRequest(AppResourcePool::kMemoryResourceId, 512, false);
    task->addResourceRequest(AppResourcePool::kProjectResourceId, 1, true);
    // Starts at -1, a value the pool would not report, so a run stage that did not happen cannot
    // pass for a correct reading.
    int memoryDuringRun = -1;
    int projectDuringRun = -1;
    task->onRun = [&](TaskStateInfo&) {
        memoryDuringRun = pool->getResource(AppResourcePool::kMemoryResourceId)->getCurrentUse();
        projectDuringRun = pool->getResource(AppResourcePool::kProjectResourceId)->getCurrentUse();
    };
    runToDeletion(task);
    EXPECT_EQ(512, memoryDuringRun);
    EXPECT_EQ(1, projectDuringRun);
    EXPECT_EQ(0, pool->getResource(AppResourcePool::kMemoryResourceId)->getCurrentUse());
    EXPECT_EQ(0, pool->getResource(AppResourcePool::kProjectResourceId)->getCurrentUse());
    // The state in the message is the use after the change: 512 of 1536 once acquired, 0 of 1536
    // once released.
    EXPECT_TRUE(recorder.texts().contains(QStringLiteral("acquiring resource: 'Memory':512, state: 512/1536")));
    EXPECT_TRUE(recorder.texts().contains(QStringLiteral("releasing resource: 'Memory':512, state: 0/1536")));
}

TEST_F(TaskSchedulerTest, TaskCanceledBeforeItsFirstTickRunsNoStage) {
    ProbeTask* task = probe("doomed");
    task->cancel();
    QPointer<Task> watch(task);
    scheduler->registerTopLevelTask(task);
    // A single tick is enough here, because there is no stage to go through between New and
    // Finished.
    scheduler->update();
    EXPECT_TRUE(watch.isNull());
    // Not even prepare or report is called for a task that was canceled beforehand.
    EXPECT_TRUE(log.all().isEmpty());
    EXPECT_TRUE(recorder.texts().contains(QStringLiteral("Task {doomed} canceled")));
}

TEST_F(TaskSchedulerTest, MisuseIsCaughtWithoutStateChange) {
    ProbeTask* task = probe("once", TaskFlag::NoRunStage);
    // Refused in report(): neither added nor deleted, so the test owns it.
    std::unique_ptr<ProbeTask> tooLate(probe("too late"));
    task->onReport = [&](ProbeTask& self) { self.addSubTask(tooLate.get()); };
    QPointer<Task> watch(task);
    // A null task, a valid one and the same one again: just the second call may change the list of
    // top-level tasks.
    scheduler->registerTopLevelTask(nullptr);
    scheduler->registerTopLevelTask(task);
    scheduler->registerTopLevelTask(task);
    EXPECT_EQ(QList<Task*>{task}, scheduler->getTopLevelTasks());

    // Lives on the stack and was never registered, so the refused call must leave it alone and not
    // delete it.
    ProbeTask outsider(QStringLiteral("outsider"), TaskFlag::NoRunStage, log);
    scheduler->unregisterTopLevelTask(&outsider);
    scheduler->unregisterTopLevelTask(nullptr);
    // The fifth complaint is raised in the report stage, so the checks are read after the task is
    // gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, kWaitMs));
    EXPECT_EQ(nullptr, tooLate->getParentTask());

    const QStringList checks = recorder.recoveryChecks();
    // Listed in the order in which the calls above provoke them.
    const QStringList expected = {QStringLiteral("Trying to register NULL task"),
                                  QStringLiteral("Task is already registered: once"),
                                  QStringLiteral("Trying to unregister task that is not top-level"),
                                  QStringLiteral("Trying to unregister NULL task"),
                                  QStringLiteral("Parents can be assigned to tasks in NEW state only!")};
    // Stops the test on a different count, because the loop below indexes both lists with the same
    // number.
    ASSERT_EQ(expected.size(), checks.size()) << checks.join(QLatin1Char('\n')).toStdString();
    for (int i = 0; i < expected.size(); i++) {
        // Compares the beginning up to " at " and leaves open the text that follows it.
        EXPECT_TRUE(checks.at(i).startsWith(QStringLiteral("Trying to recover from error: ") + expected.at(i) + QStringLiteral(" at ")))
            << checks.at(i).toStdString();
    }
}

TEST_F(TaskSchedulerTest, RegisteringAStartedTaskIsRefused) {
    ProbeTask* task = probe("kept", TaskFlag::NoRunStage | TaskFlag::KeepAfterFinish);
    runToFinish(task);
    scheduler->registerTopLevelTask(task);
    EXPECT_TRUE(scheduler->getTopLevelTasks().isEmpty());
    // The message gives the state as a number. The task has just finished, so 3 is Finished.
    EXPECT_EQ(1, recorder.recoveryChecks().filter(QStringLiteral("Trying to register task in not NEW state. State: 3")).size());
    delete task;
}

TEST_F(TaskSchedulerTest, UnregisteringBeforeTheFirstTickForgetsTheTask) {
    ProbeTask* task = probe("withdrawn", TaskFlag::NoRunStage);
    QPointer<Task> watch(task);
    scheduler->registerTopLevelTask(task);
    scheduler->unregisterTopLevelTask(task);
    // Unregistering deletes the task at once, without waiting for a tick.
    EXPECT_TRUE(watch.isNull());
    // This tick must not come across the deleted task.
    scheduler->update();
    EXPECT_TRUE(log.all().isEmpty());
}

} // namespace
} // namespace Gix
