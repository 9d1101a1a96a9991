#include "MorvGui/wizards/newdatabasewizardtaskprogresspage.h"

#include <memory>

#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/recoverycheck.h"
#include "GixCore/globals/taskerrorpath.h"
#include "MorvCore/databasefilereplacement.h"
#include "MorvCore/tasks/createdatabasetask.h"
#include "MorvGui/wizards/newdatabasewizard.h"
#include "MorvGui/mainwindow/recentfileskeys.h"

namespace Gix {

NewDatabaseWizardTaskProgressPage::NewDatabaseWizardTaskProgressPage(NewDatabaseWizard* wizard)
    : TaskProgressPage(wizard, NewDatabaseWizard::tr("Creating new database"), tr("Starting database creation task")),
      databaseWizard(wizard) {
}

// The database is built beside the file the user named and takes its name
// only once it is whole; the user agreed to replace a file there on the
// page before.
void NewDatabaseWizardTaskProgressPage::initializePage() {
    const CreateDatabaseSettings& settings = databaseWizard->settings();
    auto replacement = std::make_unique<DatabaseFileReplacement>(settings.databaseUrl.getURLString());
    GixOpStatusImpl os;
    replacement->prepare(os);
    if (os.hasError()) {
        showFailure(tr("Database creation failed: %1!").arg(os.getError()), QString());
        return;
    }
    CreateDatabaseSettings partSettings = settings;
    partSettings.databaseUrl = GUrl(replacement->partPath());
    auto task = std::make_unique<CreateDatabaseTask>(partSettings);
    // The task owns it from here on, and it ends the replacement even when
    // the wizard is closed before the task.
    replacement->followTask(task.get());
    databaseReplacement = replacement.release();
    startTask(std::move(task));
}

// A failed or canceled creation leaves the file that was there as it was,
// and no part file. Its cause comes first; the tasks that passed it on
// follow under Details.
bool NewDatabaseWizardTaskProgressPage::onTaskFinished(Task* task) {
    RECOVERY_CHECK(!databaseReplacement.isNull(), QStringLiteral("The replacement went before its task"), false);
    const QString urlText = databaseWizard->settings().databaseUrl.getURLString();
    if (task->hasError()) {
        showFailure(
            tr("Database creation failed: %1!").arg(databaseReplacement->namingTarget(innermostTaskError(task))),
            databaseReplacement->namingTarget(taskErrorChain(task)));
        return false;
    }
    if (task->isCanceled()) {
        showFailure(tr("Database creation task was canceled!"), QString());
        return false;
    }
    if (!databaseReplacement->isCommitted()) {
        showFailure(tr("Database creation failed: %1!").arg(databaseReplacement->commitError()), QString());
        return false;
    }
    setStatusText(withWarnings(tr("Success. New database is created: %1").arg(urlText), task));
    appendToRecentList(RecentFilesKeys::kDatabases, urlText);
    return true;
}

} // namespace Gix
