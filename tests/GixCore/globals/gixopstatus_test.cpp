/*
 * Checks that three status classes keep the same contract for errors, cancellation, progress and
 * description, and then what GixOpStatus2Log adds when it is destroyed. The typed tests run one
 * body against each class in the type list, so a class added there has to meet the whole contract.
 */
#include <gtest/gtest.h>

#include "GixCore/globals/gixopstatus2log.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/taskstateinfo.h"
#include "support/logrecorder.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

template <typename Status>
class GixOpStatusTest : public ::testing::Test {};

using StatusImplementations = ::testing::Types<GixOpStatusImpl, GixOpStatus2Log, TaskStateInfo>;
TYPED_TEST_SUITE(GixOpStatusTest, StatusImplementations);

TYPED_TEST(GixOpStatusTest, StartsWithoutErrorProgressOrDescription) {
    TypeParam status;
    EXPECT_FALSE(status.hasError());
    EXPECT_TRUE(status.getError().isEmpty());
    EXPECT_FALSE(status.isCanceled());
    // Unset progress reads as -1, which keeps it apart from a real 0.
    EXPECT_EQ(-1, status.getProgress());
    EXPECT_TRUE(status.getDescription().isEmpty());
}

// The error flag follows the text: setting an empty text is how an error is withdrawn, and it also
// ends the failed state.
TYPED_TEST(GixOpStatusTest, EmptyErrorTextClearsTheError) {
    TypeParam status;
    status.setError(QString());
    EXPECT_FALSE(status.hasError());

    status.setError(QStringLiteral("disk full"));
    EXPECT_TRUE(status.hasError());
    EXPECT_EQ(QStringLiteral("disk full"), status.getError());

    status.setError(QString());
    EXPECT_FALSE(status.hasError());
    EXPECT_FALSE(status.isCanceledOrFailed());
}

// Either flag alone is enough, and cancellation can be taken back.
TYPED_TEST(GixOpStatusTest, CanceledOrFailedByEitherFlag) {
    TypeParam canceled;
    canceled.setCanceled(true);
    EXPECT_TRUE(canceled.isCanceledOrFailed());
    canceled.setCanceled(false);
    EXPECT_FALSE(canceled.isCanceledOrFailed());

    TypeParam failed;
    failed.setError(QStringLiteral("x"));
    EXPECT_TRUE(failed.isCanceledOrFailed());
}

TYPED_TEST(GixOpStatusTest, KeepsProgressAndDescription) {
    TypeParam status;
    status.setProgress(42);
    status.setDescription(QStringLiteral("Reading chr1"));
    EXPECT_EQ(42, status.getProgress());
    EXPECT_EQ(QStringLiteral("Reading chr1"), status.getDescription());
}

TEST(GixOpStatus2LogTest, LogsItsErrorTextOnceWhenDestroyed) {
    LogRecorder recorder;
    {
        // The inner scope runs the destructor, which does the logging, before the messages are
        // inspected. The recorder lives outside it to receive the message.
        GixOpStatus2Log status;
        status.setError(QStringLiteral("Cannot open file"));
        EXPECT_TRUE(recorder.getMessages().isEmpty());
    }
    ASSERT_EQ(1, recorder.getMessages().size());
    const LogMessage& message = recorder.getMessages().first();
    EXPECT_EQ(QStringLiteral("Cannot open file"), message.text);
    EXPECT_EQ(static_cast<int>(LogLevel::ERROR), message.level);
    EXPECT_EQ(QStringList{QStringLiteral("Core Services")}, message.categories);
}

// Only the state at destruction counts: the transient error is gone by then, and cancellation by
// itself is not logged as an error.
TEST(GixOpStatus2LogTest, LogsNothingWithoutError) {
    LogRecorder recorder;
    {
        GixOpStatus2Log status;
        status.setError(QStringLiteral("transient"));
        status.setError(QString());
        status.setCanceled(true);
    }
    EXPECT_TRUE(recorder.getMessages().isEmpty());
}

} // namespace
} // namespace Gix
