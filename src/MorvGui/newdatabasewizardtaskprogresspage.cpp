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

void NewDatabaseWizardTaskProgressPage::onTaskFinished(Task* task) {
    if (task->hasError()) {
        setStatusText(tr("Database creation failed: %1!").arg(task->getError()));
    } else if (task->isCanceled()) {
        setStatusText(tr("Database creation task was canceled!"));
    } else {
        const QString urlText = databaseWizard->settings().databaseUrl.getURLString();
        setStatusText(tr("Success. New database is created: %1").arg(urlText));
        appendToRecentList(kRecentDatabasesKey, urlText);
    }
}

} // namespace Gix
