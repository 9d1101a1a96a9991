/*
 * Runs the shutdown as a task whose subtasks close the windows and the session, after asking the
 * user about other tasks still active. A cancelled or failed subtask clears the main window's
 * shutdown flag, and report() then leaves the application running. Only when nothing was cancelled
 * or failed does report() shut the main window down and end the event loop.
 */
#include "MorvGui/mainwindow/shutdowntask.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMessageBox>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/logcategories.h"
#include "GixCore/globals/settings.h"
#include "GixCore/globals/taskscheduler.h"
#include "MorvCore/tasks/closesessiontask.h"
#include "MorvGui/mainwindow/cancelalltask.h"
#include "MorvGui/mainwindow/closewindowstask.h"
#include "MorvGui/mainwindow/mainwindowimpl.h"
#include "MorvGui/mainwindow/recentfileskeys.h"

namespace Gix {

ShutdownTask::ShutdownTask(MainWindowImpl* mainWindow)
    : Task(tr("Shutdown"), TaskFlag::NoRunStage), mainWindow(mainWindow) {
}

void ShutdownTask::prepare() {
    coreLog.info(QStringLiteral("Starting shutdown process..."));
    // Checked here, while the session, if there is one, has not yet been closed by the subtask
    // added below.
    if (AppContext::instance->getSession() == nullptr) {
        recordSessionlessExit();
    }
    auto* closeWindows = new CloseWindowsTask();
    addSubTask(closeWindows);

    QStringList otherTasks;
    // This task is itself in the scheduler's list, so it is left out; otherwise the question would
    // come up at every shutdown.
    for (Task* task : AppContext::instance->getTaskScheduler()->getTopLevelTasks()) {
        if (task != this) {
            otherTasks.append(task->getTaskName());
        }
    }
    if (!otherTasks.isEmpty()) {
        const QString text = tr("There are active tasks. Stop them now?")
                             + QStringLiteral("\n\n - %1").arg(otherTasks.join(QStringLiteral("\n - ")));
        const QMessageBox::StandardButton answer =
            QMessageBox::question(mainWindow->getQMainWindow(), tr("Shutdown confirmation"), text,
                                  QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton);
        if (answer != QMessageBox::Ok) {
            // Returns before CloseSessionTask is added, so a declined shutdown does not go on to
            // close the session.
            cancel();
            return;
        }
        closeWindows->addSubTask(new CancelAllTask());
    }
    addSubTask(new CloseSessionTask());
}

// An empty first entry in the recent sessions tells the next start that this
// run ended without an open session.
void ShutdownTask::recordSessionlessExit() {
    Settings* settings = AppContext::instance->getSettings();
    if (settings == nullptr) {
        return;
    }
    QStringList recent = settings->getValue(RecentFilesKeys::kSessions).toStringList();
    // Put at the front so that the newest path stays last, where noteOpened() and
    // mostRecentFirst() expect it; the latter skips empty entries.
    recent.prepend(QString());
    settings->setValue(RecentFilesKeys::kSessions, recent);
}

QList<Task*> ShutdownTask::onSubTaskFinished(Task* subtask) {
    // Takes over the subtask's cancelled state, which report() checks through isCanceled().
    stateInfo.setCanceled(subtask->isCanceled());
    if (subtask->isCanceled() || subtask->hasError()) {
        mainWindow->setShutdownInProgress(false);
    }
    return {};
}

Task::ReportResult ShutdownTask::report() {
    if (propagateSubtaskError() || hasError() || isCanceled()) {
        return ReportDone;
    }
    mainWindow->shutdown();
    // exit() only tells the event loop to end, so this method still returns normally.
    QCoreApplication::exit(0);
    return ReportDone;
}

} // namespace Gix
