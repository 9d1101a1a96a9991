/*
 * Makes a scheduled task look like a plain call: it registers the task and spins a local event
 * loop until the scheduler reports it unregistered. The handler of that signal copies the warnings
 * and the outcome into locals, which outlive the task. A timer in the same loop redraws the
 * progress bar, which is wiped before any warning is printed.
 */
#include "cli/taskrunner.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/task.h"
#include "GixCore/globals/taskerrorpath.h"
#include "GixCore/globals/taskscheduler.h"

namespace Gix {

namespace {

constexpr int kProgressRefreshMs = 200;
constexpr int kProgressBarWidth = 30;

bool verboseErrors = false;

// Read while the tree is whole: the scheduler deletes it right after.
QString failureText(const Task* task) {
    const QString cause = innermostTaskError(task);
    const QString chain = verboseErrors ? taskErrorChain(task) : QString();
    if (chain.isEmpty()) {
        return cause;
    }
    return cause + QLatin1Char('\n') + QObject::tr("the tasks that failed with it:") + QStringLiteral("\n  ") +
           chain.split(QLatin1Char('\n')).join(QStringLiteral("\n  "));
}

void drawProgress(const Task* task) {
    // Bounded because the value becomes the length of the bar's two parts, which must not be
    // negative.
    const int percent = qBound(0, task->getProgress(), 100);
    // Rounds down: 50% fills 15 of the 30 places and 99% fills 29, so the bar is full only at
    // 100%.
    const int filled = percent * kProgressBarWidth / 100;
    const QByteArray bar = QByteArray(filled, '#') + QByteArray(kProgressBarWidth - filled, '-');
    const QByteArray description = task->getStateInfo().getDescription().left(40).toLocal8Bit();
    std::fprintf(stderr, "\r[%s] %3d%% %-40s", bar.constData(), percent, description.constData());
    std::fflush(stderr);
}

void clearProgress() {
    // Blanks the whole line: beside the bar, drawProgress prints two brackets, two spaces, four
    // characters of percentage and 40 of description, 48 in all.
    std::fprintf(stderr, "\r%*s\r", kProgressBarWidth + 48, "");
    std::fflush(stderr);
}

} // namespace

void TaskRunner::setVerboseErrors(bool verbose) {
    verboseErrors = verbose;
}

QString TaskRunner::run(Task* task) {
    TaskScheduler* scheduler = AppContext::instance->getTaskScheduler();
    QEventLoop loop;
    QString outcome;
    QStringList warnings;
    // Connected before the task is registered, so that its end cannot be missed. The signal comes
    // for other top-level tasks too, hence the comparison.
    QObject::connect(scheduler, &TaskScheduler::si_topLevelTaskUnregistered, &loop, [&](Task* finished) {
        if (finished != task) {
            return;
        }
        // Read now: the scheduler deletes the task right after this signal.
        warnings = finished->collectWarnings();
        // An error outranks a cancellation when the task has both.
        outcome = finished->hasError() ? failureText(finished)
                                       : (finished->isCanceled() ? QObject::tr("The task was canceled") : QString());
        loop.quit();
    });

    const bool showProgress = ::isatty(STDERR_FILENO) != 0;
    QTimer progressTimer;
    // Becomes null when the task is deleted, so a late timer tick draws nothing.
    QPointer<Task> watched(task);
    if (showProgress) {
        QObject::connect(&progressTimer, &QTimer::timeout, [&] {
            if (!watched.isNull()) {
                drawProgress(watched);
            }
        });
        progressTimer.start(kProgressRefreshMs);
    }
    scheduler->registerTopLevelTask(task);
    loop.exec();
    if (showProgress) {
        progressTimer.stop();
        clearProgress();
    }
    for (const QString& warning : std::as_const(warnings)) {
        std::fprintf(stderr, "morv: warning: %s\n", warning.toLocal8Bit().constData());
    }
    return outcome;
}

} // namespace Gix
