/*
 * Checks the two macros that log a failed condition with its source place and leave the calling
 * function, one returning a fallback, the other running a cleanup first.
 */
#include <gtest/gtest.h>

#include "GixCore/globals/recoverycheck.h"
#include "support/logrecorder.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

// Reports the line of the check so that the test can build the expected message; the check must
// stay directly below that assignment. A zero divisor returns -1 before the division is reached.
int checkedDivision(int dividend, int divisor, int* lineOfCheck) {
    *lineOfCheck = __LINE__ + 1;
    RECOVERY_CHECK(divisor != 0, QStringLiteral("Division by zero"), -1);
    return dividend / divisor;
}

int cleanupCount = 0;

void checkedWithCleanup(bool condition) {
    // The empty last argument is the return value, as the function returns void.
    RECOVERY_CHECK_EXT(condition, QStringLiteral("cleanup case"), cleanupCount++, );
}

TEST(RecoveryCheckTest, FailureLogsMessageWithPlaceAndReturnsFallback) {
    LogRecorder recorder;
    int line = 0;
    EXPECT_EQ(-1, checkedDivision(6, 0, &line));

    ASSERT_EQ(1, recorder.getMessages().size());
    const LogMessage& message = recorder.getMessages().first();
    EXPECT_EQ(QStringLiteral("Trying to recover from error: Division by zero at %1:%2")
                  .arg(QString::fromLocal8Bit(__FILE__))
                  .arg(line),
              message.text);
    EXPECT_EQ(static_cast<int>(LogLevel::ERROR), message.level);
    EXPECT_EQ(QStringList{QStringLiteral("Core Services")}, message.categories);
}

TEST(RecoveryCheckTest, PassingCheckLogsNothing) {
    LogRecorder recorder;
    int line = 0;
    EXPECT_EQ(3, checkedDivision(6, 2, &line));
    EXPECT_TRUE(recorder.getMessages().isEmpty());
}

TEST(RecoveryCheckTest, ExtendedFormRunsCleanupOnlyOnFailure) {
    LogRecorder recorder;
    // The counter is global, so it is reset to keep repeated runs independent.
    cleanupCount = 0;
    checkedWithCleanup(true);
    checkedWithCleanup(false);
    EXPECT_EQ(1, cleanupCount);
    EXPECT_EQ(1, recorder.recoveryChecks().size());
}

} // namespace
} // namespace Gix
