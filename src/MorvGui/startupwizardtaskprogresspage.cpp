#include "MorvGui/startupwizardtaskprogresspage.h"

#include <QAbstractButton>

#include <memory>

#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/recoverycheck.h"
#include "MorvCore/databasefilereplacement.h"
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

// The session is built beside the file the user named and takes its name
// only once it is whole; the user agreed to replace a file there on the
// page before, which also refused the genome database as the session file.
// The wizard's settings keep naming that file: it is the one loaded.
void StartupWizardTaskProgressPage::initializePage() {
    const CreateSessionSettings& settings = startupWizard->settings();
    auto replacement = std::make_unique<DatabaseFileReplacement>(settings.sessionUrl.getURLString());
    GixOpStatusImpl os;
    replacement->prepare(os);
    if (os.hasError()) {
        setStatusText(tr("Session creation failed: %1!").arg(os.getError()));
        startupWizard->setCreationFailed();
        return;
    }
    CreateSessionSettings partSettings = settings;
    partSettings.sessionUrl = GUrl(replacement->partPath());
    partSettings.finalSessionUrl = settings.sessionUrl;
    auto task = std::make_unique<CreateSessionTask>(partSettings);
    // The task owns it from here on, and it ends the replacement even when
    // the wizard is closed before the task.
    replacement->followTask(task.get());
    sessionReplacement = replacement.release();
    startTask(std::move(task));
}

// A failed or canceled creation leaves the file that was there as it was,
// and no part file.
void StartupWizardTaskProgressPage::onTaskFinished(Task* task) {
    RECOVERY_CHECK(!sessionReplacement.isNull(), QStringLiteral("The replacement went before its task"), );
    if (task->hasError()) {
        setStatusText(tr("Session creation failed: %1!").arg(sessionReplacement->namingTarget(task->getError())));
        startupWizard->setCreationFailed();
    } else if (task->isCanceled()) {
        setStatusText(tr("Session creation task was canceled!"));
        startupWizard->setCreationFailed();
    } else if (!sessionReplacement->isCommitted()) {
        setStatusText(tr("Session creation failed: %1!").arg(sessionReplacement->commitError()));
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
