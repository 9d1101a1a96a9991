/*
 * Checks the pool of limited resources: its built-in entries, the limits taken from user settings,
 * and its refusal of a second resource with the same id. Each test sets up ScopedUserSettings
 * before it constructs the pool, and values meant for the pool are written before that
 * construction.
 */
#include <gtest/gtest.h>

#include <QThread>

#include "GixCore/globals/appresourcepool.h"
#include "support/logrecorder.h"
#include "support/qtprinters.h"
#include "support/scopedusersettings.h"

namespace Gix {
namespace {

TEST(AppResourcePoolTest, BuiltInResourcesHaveDefaultLimits) {
    ScopedUserSettings settings;
    AppResourcePool pool;

    AppResource* threads = pool.getResource(AppResourcePool::kThreadsResourceId);
    ASSERT_NE(nullptr, threads);
    EXPECT_EQ(QStringLiteral("Threads"), threads->getName());
    EXPECT_EQ(QString(), threads->getUnits());
    EXPECT_EQ(1000, threads->getMaximumUse());
    EXPECT_EQ(0, threads->getCurrentUse());

    AppResource* memory = pool.getResource(AppResourcePool::kMemoryResourceId);
    ASSERT_NE(nullptr, memory);
    EXPECT_EQ(QStringLiteral("Memory"), memory->getName());
    EXPECT_EQ(QStringLiteral("Mb"), memory->getUnits());
    EXPECT_EQ(1536, memory->getMaximumUse());

    AppResource* project = pool.getResource(AppResourcePool::kProjectResourceId);
    ASSERT_NE(nullptr, project);
    EXPECT_EQ(QStringLiteral("Project"), project->getName());
    EXPECT_EQ(1, project->getMaximumUse());

    // An id without a registered resource gives null, so callers have to check the result.
    EXPECT_EQ(nullptr, pool.getResource(3));
    // Without a setting the count follows the machine, so the expected value is asked from Qt and
    // not fixed.
    EXPECT_EQ(QThread::idealThreadCount(), pool.getIdealThreadCount());
}

TEST(AppResourcePoolTest, LimitsComeFromUserSettings) {
    ScopedUserSettings settings;
    // The limits 1 and 64 differ from the defaults 1000 and 1536, so a pool that ignored the
    // settings would fail here.
    settings.settings().setValue(QStringLiteral("app_resource/maxThreadCount"), 1);
    settings.settings().setValue(QStringLiteral("app_resource/maxMem"), 64);
    settings.settings().setValue(QStringLiteral("app_resource/idealThreadCount"), 3);
    AppResourcePool pool;

    EXPECT_EQ(1, pool.getResource(AppResourcePool::kThreadsResourceId)->getMaximumUse());
    EXPECT_EQ(64, pool.getResource(AppResourcePool::kMemoryResourceId)->getMaximumUse());
    EXPECT_EQ(3, pool.getIdealThreadCount());
}

TEST(AppResourcePoolTest, DuplicateIdIsRefusedAndTheFirstKept) {
    ScopedUserSettings settings;
    AppResourcePool pool;
    AppResource* first = pool.getResource(AppResourcePool::kThreadsResourceId);

    // Recording starts after the pool is built, so the single expected check can only come from
    // the duplicate registration.
    LogRecorder recorder;
    pool.registerResource(std::make_unique<AppResource>(AppResourcePool::kThreadsResourceId, 7, QStringLiteral("Other")));

    EXPECT_EQ(first, pool.getResource(AppResourcePool::kThreadsResourceId));
    EXPECT_EQ(QStringLiteral("Threads"), first->getName());
    // Only the start of the message is compared, because the source file and line of the check
    // follow "at".
    ASSERT_EQ(1, recorder.recoveryChecks().size());
    EXPECT_TRUE(recorder.recoveryChecks().first().startsWith(
        QStringLiteral("Trying to recover from error: Duplicate resource: 1 at ")));
}

} // namespace
} // namespace Gix
