#include "MorvGui/newdatabasewizardtaskprogresspage.h"

#include <memory>

#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/recoverycheck.h"
#include "MorvCore/databasefilereplacement.h"
#include "MorvCore/tasks/createdatabasetask.h"
#include "MorvGui/newdatabasewizard.h"

namespace Gix {

namespace {

const QLatin1String kRecentDatabasesKey("database/recent/");

} // namespace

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
        setStatusText(tr("Database creation failed: %1!").arg(os.getError()));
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
// and no part file.
void NewDatabaseWizardTaskProgressPage::onTaskFinished(Task* task) {
    RECOVERY_CHECK(!databaseReplacement.isNull(), QStringLiteral("The replacement went before its task"), );
    const QString urlText = databaseWizard->settings().databaseUrl.getURLString();
    if (task->hasError()) {
        setStatusText(tr("Database creation failed: %1!").arg(databaseReplacement->namingTarget(task->getError())));
    } else if (task->isCanceled()) {
        setStatusText(tr("Database creation task was canceled!"));
    } else if (!databaseReplacement->isCommitted()) {
        setStatusText(tr("Database creation failed: %1!").arg(databaseReplacement->commitError()));
    } else {
        setStatusText(withWarnings(tr("Success. New database is created: %1").arg(urlText), task));
        appendToRecentList(kRecentDatabasesKey, urlText);
    }
}

} // namespace Gix
