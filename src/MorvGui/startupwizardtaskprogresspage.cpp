#include "MorvGui/startupwizardtaskprogresspage.h"

#include <QAbstractButton>
#include <QFile>

#include "MorvCore/tasks/createsessiontask.h"
#include "MorvGui/startupwizard.h"

namespace Gix {

namespace {

const QLatin1String kRecentSessionsKey("session/recent/");

} // namespace

StartupWizardTaskProgressPage::StartupWizardTaskProgressPage(StartupWizard* wizard)
    : TaskProgressPage(wizard, StartupWizard::tr("Creating new session"), tr("Starting session creation task")),
      startupWizard(wizard) {
}

void StartupWizardTaskProgressPage::initializePage() {
    const CreateSessionSettings& settings = startupWizard->settings();
    const QString path = settings.sessionUrl.getURLString();
    // The user agreed to replace the file on the page before, which also
    // refused the genome database as the session file.
    if (QFile::exists(path) && !QFile::remove(path)) {
        setStatusText(tr("Failed to remove original file: %1").arg(path));
        startupWizard->setCreationFailed();
        return;
    }
    startTask(std::make_unique<CreateSessionTask>(settings));
}

void StartupWizardTaskProgressPage::onTaskFinished(Task* task) {
    if (task->hasError()) {
        setStatusText(tr("Session creation failed: %1!").arg(task->getError()));
        startupWizard->setCreationFailed();
    } else if (task->isCanceled()) {
        setStatusText(tr("Session creation task was canceled!"));
        startupWizard->setCreationFailed();
    } else {
        setStatusText(withWarnings(tr("Success. New session is created!"), task));
        appendToRecentList(kRecentSessionsKey, startupWizard->settings().sessionUrl.getURLString());
    }
    if (QAbstractButton* back = startupWizard->button(QWizard::BackButton)) {
        back->setEnabled(false);
    }
}

} // namespace Gix
