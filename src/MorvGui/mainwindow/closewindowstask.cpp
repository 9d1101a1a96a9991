/*
 * Closes the windows in prepare() and then, having no run stage, uses report() to wait for the
 * remaining tasks. A refusal travels from closeAllWindows() to the topmost parent task, which is
 * canceled as a whole.
 */
#include "MorvGui/mainwindow/closewindowstask.h"

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/logcategories.h"
#include "GixCore/globals/taskscheduler.h"
#include "MorvGui/mainwindow/mainwindow.h"
#include "MorvGui/mainwindow/mwmdimanager.h"
#include "MorvGui/mainwindow/mwmdiwindow.h"

namespace Gix {

namespace {

// False as soon as a window refuses.
bool closeAllWindows(MWMDIManager* manager) {
    // Asks again after each close, since closing one window can make another active.
    while (MWMDIWindow* active = manager->getActiveWindow()) {
        if (!manager->closeMDIWindow(active)) {
            return false;
        }
    }
    // Takes the windows left when none is active; the list is read afresh because each close
    // changes it.
    while (!manager->getWindows().isEmpty()) {
        if (!manager->closeMDIWindow(manager->getWindows().first())) {
            return false;
        }
    }
    return true;
}

} // namespace

CloseWindowsTask::CloseWindowsTask()
    : Task(tr("Close windows"), TaskFlag::NoRunStage) {
}

void CloseWindowsTask::prepare() {
    coreLog.trace(QStringLiteral("Closing views"));
    MainWindow* mainWindow = AppContext::instance->getMainWindow();
    MWMDIManager* manager = mainWindow == nullptr ? nullptr : mainWindow->getMDIManager();
    if (manager != nullptr && !closeAllWindows(manager)) {
        getTopParentTask()->cancel();
    }
}

Task::ReportResult CloseWindowsTask::report() {
    Task* shutdown = getTopParentTask();
    for (Task* task : AppContext::instance->getTaskScheduler()->getTopLevelTasks()) {
        // The task's own parent is left out, as it cannot finish before this one does.
        if (task != shutdown && !task->isFinished()) {
            return ReportAgain;
        }
    }
    return ReportDone;
}

} // namespace Gix
