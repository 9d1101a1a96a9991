/*
 * Checks that a log cache collects what the log categories write while it exists, and that its
 * extended form also copies messages to standard output or to a file. The tests never hand a
 * message to the cache; they log through objects such as coreLog and then look at the cache or the
 * output. Console and file output are switched either directly or by setupFromEnvironment, which
 * has to run after the environment variables are set.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <unistd.h>

#include "GixCore/globals/logcategories.h"
#include "GixPrivate/logcacheext.h"
#include "support/logrecorder.h"
#include "support/qtprinters.h"
#include "support/scopedusersettings.h"

namespace Gix {
namespace {

// The marker keeps a file that cannot be opened apart from an empty one when contents are
// compared.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Points the process's standard output at a file while it lives.
class CapturedStdout {
public:
    explicit CapturedStdout(const QString& path) {
        // Text buffered before the switch belongs to the real standard output and would otherwise
        // end up in the file.
        std::fflush(stdout);
        savedFd = ::dup(STDOUT_FILENO);
        FILE* target = std::fopen(path.toLocal8Bit().constData(), "w");
        ::dup2(::fileno(target), STDOUT_FILENO);
        // Closes only the extra descriptor; standard output is now its own duplicate and keeps the
        // file open.
        std::fclose(target);
    }
    ~CapturedStdout() {
        // Has to come before the descriptor is restored, or text still buffered would miss the
        // file.
        std::fflush(stdout);
        ::dup2(savedFd, STDOUT_FILENO);
        ::close(savedFd);
    }

private:
    int savedFd;
};

TEST(LogCacheTest, KeepsTheNewestFiveThousandMessages) {
    LogCache cache;
    // Runs to kMaxMessages inclusive and so logs one message too many: "0" is pushed out and "1"
    // becomes the oldest.
    for (int i = 0; i <= LogCache::kMaxMessages; i++) {
        coreLog.trace(QString::number(i));
    }
    ASSERT_EQ(LogCache::kMaxMessages, cache.getMessages().size());
    EXPECT_EQ(QStringLiteral("1"), cache.getMessages().first().text);
    EXPECT_EQ(QString::number(LogCache::kMaxMessages), cache.getMessages().last().text);
}

TEST(LogCacheTest, MessageCarriesCategoryLevelTextAndTime) {
    LogCache cache;
    // Message times are in microseconds, hence the factor 1000.
    const qint64 before = QDateTime::currentMSecsSinceEpoch() * 1000;
    taskLog.info(QStringLiteral("Task {x} finished"));
    ASSERT_EQ(1, cache.getMessages().size());
    const LogMessage& message = cache.getMessages().first();
    EXPECT_EQ(QStringList{QStringLiteral("Tasks")}, message.categories);
    EXPECT_EQ(static_cast<int>(LogLevel::INFO), message.level);
    EXPECT_EQ(QStringLiteral("Task {x} finished"), message.text);
    EXPECT_GE(message.time, before);
    // The clock is read in whole milliseconds, so up to 999 microseconds are cut off. A message at
    // 5000700 would exceed 5000 * 1000, but not that plus 1000.
    EXPECT_LE(message.time, QDateTime::currentMSecsSinceEpoch() * 1000 + 1000);
}

TEST(LogCacheTest, WorkerThreadMessagesArriveThroughTheEventLoop) {
    LogCache cache;
    std::unique_ptr<QThread> worker(QThread::create([] { ioLog.details(QStringLiteral("from worker")); }));
    worker->start();
    // wait() blocks without running the event loop, so the message is still queued and the cache
    // empty. The retrying comparison below runs the loop and lets it in.
    ASSERT_TRUE(worker->wait(10000));
    EXPECT_TRUE(cache.getMessages().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(cache.getMessages().size(), 1, 10000);
    EXPECT_EQ(QStringLiteral("from worker"), cache.getMessages().first().text);
}

// The value is compared exactly, with no trimming and no folding of case.
TEST(LogCacheExtTest, ConsoleOutputOnlyForExactlyTrueOrOne) {
    struct Case {
        const char* value;
        bool enabled;
    };
    const std::vector<Case> cases = {{"true", true}, {"1", true},  {"True", false}, {"TRUE", false},
                                     {"yes", false}, {"0", false}, {"", false},     {" 1", false}};
    for (const Case& c : cases) {
        ScopedEnvironmentVariable console("TRELK_PRINT_TO_CONSOLE", QString::fromLatin1(c.value));
        LogCacheExt cache;
        cache.setupFromEnvironment();
        EXPECT_EQ(c.enabled, cache.isConsoleOutputEnabled()) << c.value;
    }
    // A variable that does not exist is a case of its own beside the empty value above.
    qunsetenv("TRELK_PRINT_TO_CONSOLE");
    LogCacheExt cache;
    cache.setupFromEnvironment();
    EXPECT_FALSE(cache.isConsoleOutputEnabled());
}

TEST(LogCacheExtTest, ConsolePrintsTheBareTextAndOneNewline) {
    QTemporaryDir dir;
    const QString capturePath = dir.filePath(QStringLiteral("stdout.txt"));
    {
        LogCacheExt cache;
        cache.setConsoleOutput(true);
        // Declared after the cache and so destroyed first, which flushes and restores standard
        // output before the file is read.
        CapturedStdout capture(capturePath);
        coreLog.error(QStringLiteral("first\nsecond"));
        uiLog.trace(QStringLiteral("third"));
    }
    EXPECT_EQ(QByteArray("first\nsecond\nthird\n"), readFile(capturePath));
}

TEST(LogCacheExtTest, FileOutputTruncatesAndWritesEachMessageAsALine) {
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("morv.log"));
    {
        // The block closes the file before the cache opens it.
        QFile old(logPath);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content that must go\n");
    }
    ScopedEnvironmentVariable file("TRELK_PRINT_TO_FILE", logPath);
    LogCacheExt cache;
    cache.setupFromEnvironment();
    ASSERT_TRUE(cache.isFileOutputEnabled());
    coreLog.trace(QStringLiteral("Starting"));
    taskLog.error(QStringLiteral("Task {x} finished with error: bad"));
    // Flushed per message: readable while the cache is still open.
    EXPECT_EQ(QByteArray("Starting\nTask {x} finished with error: bad\n"), readFile(logPath));

    // An empty path switches file output off and counts as success; later messages leave the file
    // as it was.
    EXPECT_TRUE(cache.setFileOutput(QString()));
    EXPECT_FALSE(cache.isFileOutputEnabled());
    coreLog.trace(QStringLiteral("after close"));
    EXPECT_EQ(QByteArray("Starting\nTask {x} finished with error: bad\n"), readFile(logPath));
}

TEST(LogCacheExtTest, UnopenableFileLeavesFileOutputOffSilently) {
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("missing/dir/morv.log"));
    ScopedEnvironmentVariable file("TRELK_PRINT_TO_FILE", logPath);
    // Created before the cache so that it would also catch a message logged during the setup.
    LogRecorder recorder;
    LogCacheExt cache;
    cache.setupFromEnvironment();
    EXPECT_FALSE(cache.isFileOutputEnabled());
    EXPECT_TRUE(recorder.getMessages().isEmpty());
    // Called directly, the same failure is reported through the return value.
    EXPECT_FALSE(cache.setFileOutput(logPath));
}

} // namespace
} // namespace Gix
