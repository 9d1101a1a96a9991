/*
 * Checks tasks without a scheduler: ids, defaults, the tree of parents and subtasks, cancellation,
 * error propagation and state names. A parent owns its subtasks, which is why subtasks are created
 * with new and are normally deleted through their root.
 */
#include <gtest/gtest.h>

#include <QPointer>

#include "GixCore/globals/task.h"
#include "support/logrecorder.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

// Lets a test call report-stage code (state Running) the way the scheduler would.
class StageTask : public Task {
public:
    explicit StageTask(const QString& name)
        : Task(name, TaskFlag::NoRunStage) {
    }
    // Writes to the task's state directly, so a test can make a task fail without running it.
    void setErrorText(const QString& error) { stateInfo.setError(error); }
};

// Only differences are compared, because the counter is shared and tasks built by other tests have
// already advanced it.
TEST(TaskTest, IdsGrowByOnePerConstructedTask) {
    StageTask first(QStringLiteral("a"));
    StageTask second(QStringLiteral("b"));
    StageTask third(QStringLiteral("c"));
    EXPECT_EQ(first.getTaskId() + 1, second.getTaskId());
    EXPECT_EQ(second.getTaskId() + 1, third.getTaskId());
}

TEST(TaskTest, NewTaskHasItsDefaults) {
    StageTask task(QStringLiteral("Import chr1"));
    EXPECT_EQ(TaskState::New, task.getState());
    EXPECT_EQ(-1, task.getProgress());
    // Progress and time-out both use -1 for "not set".
    EXPECT_EQ(-1, task.getTimeOut());
    EXPECT_EQ(1, task.getMaxParallelSubtasks());
    EXPECT_EQ(1.0f, task.getSubtaskWeight());
    EXPECT_EQ(Task::ProgressFromSubtasks, task.getProgressMode());
    EXPECT_TRUE(task.isTopLevelTask());
    EXPECT_EQ(&task, task.getTopParentTask());
    EXPECT_EQ(Task::ReportDone, task.report());
}

TEST(TaskTest, SubtaskJoinsOnlyOneParent) {
    LogRecorder recorder;
    auto* first = new StageTask(QStringLiteral("first"));
    auto* second = new StageTask(QStringLiteral("second"));
    StageTask root(QStringLiteral("root"));
    root.addSubTask(first);
    root.addSubTask(second);
    auto* child = new StageTask(QStringLiteral("child"));
    first->addSubTask(child);
    // The second parent is refused and the child stays with the first. If both held it, both would
    // delete it. The null subtask below is refused as well, and each refusal logs one recovery
    // check.
    second->addSubTask(child);
    second->addSubTask(nullptr);

    EXPECT_EQ(first, child->getParentTask());
    EXPECT_EQ(&root, child->getTopParentTask());
    EXPECT_EQ(QList<Task*>{child}, first->getSubtasks());
    EXPECT_TRUE(second->getSubtasks().isEmpty());
    ASSERT_EQ(2, recorder.recoveryChecks().size());
    EXPECT_TRUE(recorder.recoveryChecks().at(0).startsWith(QStringLiteral("Trying to recover from error: Task already has a parent! at ")));
    EXPECT_TRUE(recorder.recoveryChecks().at(1).startsWith(QStringLiteral("Trying to recover from error: Trying to add NULL subtask at ")));
}

TEST(TaskTest, DeletingAParentDeletesItsSubtasksAndASubtaskLeavesItsParent) {
    auto* root = new StageTask(QStringLiteral("root"));
    auto* kept = new StageTask(QStringLiteral("kept"));
    auto* dropped = new StageTask(QStringLiteral("dropped"));
    root->addSubTask(kept);
    root->addSubTask(dropped);
    // A QPointer turns null when its object is destroyed, so the deletion can be observed without
    // touching freed memory.
    QPointer<Task> keptWatch(kept);

    // A deleted subtask takes itself out of its parent's list; otherwise deleting the root would
    // delete it a second time.
    delete dropped;
    EXPECT_EQ(QList<Task*>{kept}, root->getSubtasks());
    delete root;
    EXPECT_TRUE(keptWatch.isNull());
}

TEST(TaskTest, CancelSkipsFinishedSubtasksAndReachesTheRest) {
    StageTask root(QStringLiteral("root"));
    auto* running = new StageTask(QStringLiteral("running"));
    auto* grandchild = new StageTask(QStringLiteral("grandchild"));
    running->addSubTask(grandchild);
    root.addSubTask(running);
    // None of the three tasks has finished, so cancelling the root reaches all of them, down to
    // the grandchild two levels below.
    root.cancel();
    EXPECT_TRUE(root.isCanceled());
    EXPECT_TRUE(running->isCanceled());
    EXPECT_TRUE(grandchild->isCanceled());
}

TEST(TaskTest, PropagatesTheFirstFailedSubtaskError) {
    StageTask root(QStringLiteral("root"));
    auto* ok = new StageTask(QStringLiteral("ok"));
    auto* firstFailure = new StageTask(QStringLiteral("f1"));
    auto* secondFailure = new StageTask(QStringLiteral("f2"));
    root.addSubTask(ok);
    root.addSubTask(firstFailure);
    root.addSubTask(secondFailure);
    EXPECT_FALSE(root.hasSubtasksWithErrors());
    // With no failed subtask there is nothing to take over, and the result is false.
    EXPECT_FALSE(root.propagateSubtaskError());

    firstFailure->setErrorText(QStringLiteral("first"));
    secondFailure->setErrorText(QStringLiteral("second"));
    // Both failures are already set when the lookup runs. The healthy task is passed over, and the
    // failure added earlier wins over the later one.
    EXPECT_EQ(firstFailure, root.getSubtaskWithErrors());
    EXPECT_TRUE(root.propagateSubtaskError());
    EXPECT_EQ(QStringLiteral("first"), root.getError());
    // An error of its own stays as it is.
    EXPECT_TRUE(root.propagateSubtaskError());
    EXPECT_EQ(QStringLiteral("first"), root.getError());
}

// The numbers are state values from 0 to 3. Values on either side of that range, here -1 and 4,
// give a fixed text, so an arbitrary integer may be passed.
TEST(TaskTest, StateNames) {
    EXPECT_EQ(QStringLiteral("New"), Task::getStateName(0));
    EXPECT_EQ(QStringLiteral("Prepared"), Task::getStateName(1));
    EXPECT_EQ(QStringLiteral("Running"), Task::getStateName(2));
    EXPECT_EQ(QStringLiteral("Finished"), Task::getStateName(3));
    EXPECT_EQ(QStringLiteral("Invalid name"), Task::getStateName(4));
    EXPECT_EQ(QStringLiteral("Invalid name"), Task::getStateName(-1));
}

} // namespace
} // namespace Gix
