/*
 * Ties the three pages together through one settings object and turns an accepted wizard into a
 * session load. The pages write into the settings while the user works, and done() reads the
 * session URL from them at the end, whether the session was just created or already existed. The
 * load runs as a scheduler task that outlives the wizard.
 */
#include "MorvGui/wizards/startupwizard.h"

#include <QIcon>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/recoverycheck.h"
#include "GixCore/globals/taskscheduler.h"
#include "MorvCore/tasks/loadsessiontask.h"
#include "MorvGui/wizards/startupwizardfirstpage.h"
#include "MorvGui/wizards/startupwizardnewsessionpage.h"
#include "MorvGui/wizards/startupwizardtaskprogresspage.h"
#include "MorvGui/mainwindow/taskerrorbox.h"

namespace Gix {

StartupWizard::StartupWizard(QWidget* parent) : QWizard(parent) {
    setWizardStyle(QWizard::ClassicStyle);
    setWindowIcon(QIcon(QStringLiteral(":morv/images/flag_32.png")));
    setPage(FirstPageId, new StartupWizardFirstPage(this));
    setPage(NewSessionPageId, new StartupWizardNewSessionPage(this));
    setPage(TaskProgressPageId, new StartupWizardTaskProgressPage(this));
    setStartId(FirstPageId);
}

// Shown later, the wizard stays where this left it: it restarts only when
// it stands on no page.
void StartupWizard::startNewSessionWith(const QStringList& snpFiles) {
    restart();
    // The first page names the new-session page as next only while its new-session button is
    // checked. The cast after next() relies on that.
    RECOVERY_CHECK(currentId() == FirstPageId && currentPage()->nextId() == NewSessionPageId,
                   QStringLiteral("The startup wizard does not start with a new session"), );
    next();
    auto* page = static_cast<StartupWizardNewSessionPage*>(currentPage());
    page->addSnpFiles(snpFiles);
    if (!snpFiles.isEmpty()) {
        page->proposeSessionFileBeside(snpFiles.first());
    }
}

void StartupWizard::done(int result) {
    // The result is changed before the base class sees it, so the caller of exec() gets the reject
    // too and the load below is skipped.
    if (creationFailed) {
        result = QDialog::Rejected;
    }
    QWizard::done(result);
    if (result == QDialog::Accepted) {
        loadSession(sessionSettings.sessionUrl.getURLString(), parentWidget());
    }
}

void StartupWizard::loadSession(const QString& sessionUrl, QWidget* boxParent) {
    RECOVERY_CHECK(!sessionUrl.isEmpty(), QStringLiteral("Session url is empty!"));
    TaskScheduler* scheduler = AppContext::instance->getTaskScheduler();
    RECOVERY_CHECK(scheduler != nullptr, QStringLiteral("No task scheduler"));
    auto* task = new LoadSessionTask(sessionUrl);
    // The wizard is gone when the load ends; the box goes over its parent.
    showErrorWhenTaskFails(task, boxParent);
    // Registered last, when the error box is already attached to the task.
    scheduler->registerTopLevelTask(task);
}

} // namespace Gix
