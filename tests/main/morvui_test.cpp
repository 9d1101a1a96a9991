/*
 * Launches the program at MORVUI_PATH as a child process and checks its first console line, its
 * log file and its exit after a signal. MorvuiProcess starts the child in its constructor and
 * kills one still running in its destructor, so a failed assertion leaves no process behind. The
 * tests read the start line before they send a signal, then wait for the exit and check its code.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include "support/qtprinters.h"

namespace {

// Starts morvui with console logging, offscreen, in its own working
// directory so that no Morv.ini of the caller's is picked up.
class MorvuiProcess {
public:
    explicit MorvuiProcess(const QProcessEnvironment& extraEnvironment = QProcessEnvironment()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TRELK_PRINT_TO_CONSOLE"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Nobody answers the startup wizard here.
        environment.insert(QStringLiteral("MORV_NO_STARTUP_WIZARD"), QStringLiteral("1"));
        environment.insert(QStringLiteral("MORV_USER_INI"), workDir.filePath(QStringLiteral("user.ini")));
        // The extra entries go in last, so a test can override the defaults set above.
        for (const QString& key : extraEnvironment.keys()) {
            environment.insert(key, extraEnvironment.value(key));
        }
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(workDir.path());
        // This returns without waiting for the child, so callers wait in waitForStarted() or
        // firstLine().
        process.start(QStringLiteral(MORVUI_PATH), QStringList());
    }

    ~MorvuiProcess() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    // The first line on standard output, waiting for it up to a minute.
    QByteArray firstLine() {
        // Output that has arrived without a newline loops back for another wait. On a timeout or
        // an early exit the child's stderr is returned in place of the line, so the caller's
        // comparison fails with the reason in its message.
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(60000)) {
                return QByteArray("<no line; stderr: ") + process.readAllStandardError() + ">";
            }
        }
        return process.readLine().trimmed();
    }

    // Declared before the process, so the directory is removed only after the child has ended.
    QTemporaryDir workDir;
    QProcess process;
};

class MorvuiSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(MorvuiSignalTest, LogsStartAndExitsCleanlyOnSignal) {
    MorvuiProcess morvui;
    ASSERT_TRUE(morvui.process.waitForStarted(60000));
    EXPECT_EQ(QByteArray("Starting [Morv] application"), morvui.firstLine());

    ASSERT_EQ(0, ::kill(static_cast<pid_t>(morvui.process.processId()), GetParam()));
    ASSERT_TRUE(morvui.process.waitForFinished(60000));
    // A child killed by the signal itself would report CrashExit here, so this passes only if it
    // handled the signal and left by itself.
    EXPECT_EQ(QProcess::NormalExit, morvui.process.exitStatus());
    EXPECT_EQ(0, morvui.process.exitCode()) << morvui.process.readAllStandardError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(TerminationSignals, MorvuiSignalTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == SIGTERM ? std::string("SIGTERM") : std::string("SIGINT");
                         });

TEST(MorvuiTest, FileLogStartsWithTheStartLine) {
    QTemporaryDir logDir;
    const QString logPath = logDir.filePath(QStringLiteral("morv.log"));
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TRELK_PRINT_TO_FILE"), logPath);
    MorvuiProcess morvui(environment);
    ASSERT_EQ(QByteArray("Starting [Morv] application"), morvui.firstLine());

    // The console line is printed before the file line is written.
    QByteArray fileLine;
    const bool written = QTest::qWaitFor(
        [&] {
            // The file is opened anew on each poll. A missing file or a line still without its
            // newline counts as not written yet.
            QFile log(logPath);
            fileLine = log.open(QIODevice::ReadOnly) ? log.readLine() : QByteArray();
            return fileLine.endsWith('\n');
        },
        60000);
    EXPECT_TRUE(written);
    EXPECT_EQ(QByteArray("Starting [Morv] application\n"), fileLine);

    ::kill(static_cast<pid_t>(morvui.process.processId()), SIGTERM);
    ASSERT_TRUE(morvui.process.waitForFinished(60000));
    EXPECT_EQ(0, morvui.process.exitCode());
}

} // namespace
