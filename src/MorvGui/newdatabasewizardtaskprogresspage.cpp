#include "MorvGui/newdatabasewizardtaskprogresspage.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/settings.h"
#include "GixCore/globals/taskscheduler.h"
#include "MorvCore/tasks/createdatabasetask.h"
#include "MorvGui/newdatabasewizard.h"

namespace Gix {

namespace {

const QLatin1String kRecentDatabasesKey("database/recent/");

} // namespace

NewDatabaseWizardTaskProgressPage::NewDatabaseWizardTaskProgressPage(NewDatabaseWizard* wizard)
    : QWizardPage(wizard), databaseWizard(wizard) {
    setTitle(NewDatabaseWizard::tr("Creating new database"));
    setSubTitle(tr("Task progress"));

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    statusLabel = new QLabel(tr("Starting database creation task"), this);
    layout->addWidget(statusLabel);
    progressBar = new QProgressBar(this);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(true);
    layout->addWidget(progressBar);
    layout->addStretch();
}

void NewDatabaseWizardTaskProgressPage::initializePage() {
    const CreateDatabaseSettings& settings = databaseWizard->settings();
    const QString path = settings.databaseUrl.getURLString();
    // The user agreed to replace the file on the page before.
    if (QFile::exists(path) && !QFile::remove(path)) {
        statusLabel->setText(tr("Failed to remove original file: %1").arg(path));
        return;
    }
    TaskScheduler* scheduler = AppContext::instance->getTaskScheduler();
    if (scheduler == nullptr) {
        return;
    }
    task = new CreateDatabaseTask(settings);
    connect(task, &Task::si_progressChanged, this, &NewDatabaseWizardTaskProgressPage::sl_taskProgressChanged);
    connect(task, &Task::si_stateChanged, this, &NewDatabaseWizardTaskProgressPage::sl_taskStateChanged);
    connect(task, &Task::si_descriptionChanged, this, &NewDatabaseWizardTaskProgressPage::sl_taskDescriptionChanged);
    scheduler->registerTopLevelTask(task);
}

bool NewDatabaseWizardTaskProgressPage::isComplete() const {
    return taskFinished;
}

QString NewDatabaseWizardTaskProgressPage::statusText() const {
    return statusLabel->text();
}

void NewDatabaseWizardTaskProgressPage::sl_taskProgressChanged() {
    if (task != nullptr) {
        progressBar->setValue(task->getProgress());
    }
}

void NewDatabaseWizardTaskProgressPage::sl_taskDescriptionChanged() {
    if (task != nullptr) {
        statusLabel->setText(task->getStateInfo().getDescription());
    }
}

void NewDatabaseWizardTaskProgressPage::sl_taskStateChanged() {
    if (task == nullptr || !task->isFinished() || taskFinished) {
        return;
    }
    taskFinished = true;
    if (task->hasError()) {
        statusLabel->setText(tr("Database creation failed: %1!").arg(task->getError()));
    } else if (task->isCanceled()) {
        statusLabel->setText(tr("Database creation task was canceled!"));
    } else {
        const QString urlText = databaseWizard->settings().databaseUrl.getURLString();
        statusLabel->setText(tr("Success. New database is created: %1").arg(urlText));
        Settings* settings = AppContext::instance->getSettings();
        if (settings != nullptr) {
            QStringList recent = settings->getValue(kRecentDatabasesKey).toStringList();
            if (!recent.contains(urlText)) {
                recent.append(urlText);
                settings->setValue(kRecentDatabasesKey, recent);
            }
        }
    }
    Q_EMIT completeChanged();
}

} // namespace Gix
