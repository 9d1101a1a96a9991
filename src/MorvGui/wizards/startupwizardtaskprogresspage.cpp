#include "MorvGui/wizards/startupwizardtaskprogresspage.h"

#include <QPushButton>

#include <memory>

#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/recoverycheck.h"
#include "GixCore/globals/taskerrorpath.h"
#include "MorvCore/databasefilereplacement.h"
#include "MorvCore/tasks/createsessiontask.h"
#include "MorvGui/mainwindow/recentfileskeys.h"
#include "MorvGui/wizards/startupwizard.h"

namespace Gix {

StartupWizardTaskProgressPage::StartupWizardTaskProgressPage(StartupWizard* wizard)
    : TaskProgressPage(wizard, StartupWizard::tr("Creating new session"), tr("Starting session creation task")),
      startupWizard(wizard) {
    importAnywayButton = new QPushButton(tr("Import anyway"), this);
    importAnywayButton->setObjectName(QStringLiteral("importAnywayButton"));
    importAnywayButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    importAnywayButton->setVisible(false);
    addBelowProgress(importAnywayButton);
    connect(importAnywayButton, &QPushButton::clicked, this, &StartupWizardTaskProgressPage::sl_importAnyway);
}

// The session is built beside the file the user named and takes its name
// only once it is whole; the user agreed to replace a file there on the
// page before, which also refused the genome database as the session file.
// The wizard's settings keep naming that file: it is the one loaded.
void StartupWizardTaskProgressPage::initializePage() {
    startCreation(ReferenceCheck::Error);
}

// The user's answer holds for this creation only: a new one from the page
// before checks the REFs again.
void StartupWizardTaskProgressPage::sl_importAnyway() {
    resetForNewTask();
    startCreation(ReferenceCheck::Warn);
}

void StartupWizardTaskProgressPage::startCreation(ReferenceCheck referenceCheck) {
    importAnywayButton->setVisible(false);
    startupWizard->setCreationFailed(false);
    const CreateSessionSettings& settings = startupWizard->settings();
    auto replacement = std::make_unique<DatabaseFileReplacement>(settings.sessionUrl.getURLString());
    GixOpStatusImpl os;
    replacement->prepare(os);
    if (os.hasError()) {
        showFailure(tr("Session creation failed: %1!").arg(os.getError()), QString());
        startupWizard->setCreationFailed(true);
        return;
    }
    CreateSessionSettings partSettings = settings;
    partSettings.sessionUrl = GUrl(replacement->partPath());
    partSettings.finalSessionUrl = settings.sessionUrl;
    partSettings.referenceCheck = referenceCheck;
    auto task = std::make_unique<CreateSessionTask>(partSettings);
    // The task owns it from here on, and it ends the replacement even when
    // the wizard is closed before the task.
    replacement->followTask(task.get());
    sessionReplacement = replacement.release();
    startTask(std::move(task));
}

// A failed or canceled creation leaves the file that was there as it was,
// and no part file. Its cause comes first; the tasks that passed it on
// follow under Details.
bool StartupWizardTaskProgressPage::onTaskFinished(Task* task) {
    RECOVERY_CHECK(!sessionReplacement.isNull(), QStringLiteral("The replacement went before its task"), false);
    if (task->hasError()) {
        showFailure(tr("Session creation failed: %1!").arg(sessionReplacement->namingTarget(innermostTaskError(task))),
                    sessionReplacement->namingTarget(taskErrorChain(task)));
        const auto* creation = qobject_cast<const CreateSessionTask*>(task);
        importAnywayButton->setVisible(creation != nullptr && creation->isRefusedForReferences());
    } else if (task->isCanceled()) {
        showFailure(tr("Session creation task was canceled!"), QString());
    } else if (!sessionReplacement->isCommitted()) {
        showFailure(tr("Session creation failed: %1!").arg(sessionReplacement->commitError()), QString());
    } else {
        setStatusText(withWarnings(tr("Success. New session is created!"), task));
        appendToRecentList(RecentFilesKeys::kSessions, startupWizard->settings().sessionUrl.getURLString());
        return true;
    }
    startupWizard->setCreationFailed(true);
    return false;
}

} // namespace Gix
