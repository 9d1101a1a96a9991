#include "MorvGui/newdatabasewizardtaskprogresspage.h"

#include <QFile>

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

void NewDatabaseWizardTaskProgressPage::initializePage() {
    const CreateDatabaseSettings& settings = databaseWizard->settings();
    const QString path = settings.databaseUrl.getURLString();
    // The user agreed to replace the file on the page before.
    if (QFile::exists(path) && !QFile::remove(path)) {
        setStatusText(tr("Failed to remove original file: %1").arg(path));
        return;
    }
    startTask(std::make_unique<CreateDatabaseTask>(settings));
}

// The file was made by this creation (the user's one was replaced before
// it started), so a failed one leaves nothing behind that looks like a
// database but lacks chromosomes.
void NewDatabaseWizardTaskProgressPage::onTaskFinished(Task* task) {
    const QString urlText = databaseWizard->settings().databaseUrl.getURLString();
    if (!task->hasError() && !task->isCanceled()) {
        setStatusText(withWarnings(tr("Success. New database is created: %1").arg(urlText), task));
        appendToRecentList(kRecentDatabasesKey, urlText);
        return;
    }
    QString outcome = task->hasError() ? tr("Database creation failed: %1!").arg(task->getError())
                                       : tr("Database creation task was canceled!");
    if (QFile::exists(urlText) && !QFile::remove(urlText)) {
        outcome += QLatin1Char('\n') + tr("The partly written file %1 could not be removed.").arg(urlText);
    }
    setStatusText(outcome);
}

} // namespace Gix
