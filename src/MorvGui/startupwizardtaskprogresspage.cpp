#include "MorvGui/startupwizardtaskprogresspage.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/settings.h"
#include "GixCore/globals/taskscheduler.h"
#include "MorvCore/tasks/createsessiontask.h"
#include "MorvGui/startupwizard.h"

namespace Gix {

namespace {

const QLatin1String kRecentSessionsKey("session/recent/");

} // namespace

StartupWizardTaskProgressPage::StartupWizardTaskProgressPage(StartupWizard* wizard)
    : QWizardPage(wizard), startupWizard(wizard) {
    setTitle(StartupWizard::tr("Creating new session"));
    setSubTitle(tr("Task progress"));

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    statusLabel = new QLabel(tr("Starting session creation task"), this);
    layout->addWidget(statusLabel);
    progressBar = new QProgressBar(this);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(true);
    layout->addWidget(progressBar);
    layout->addStretch();
}

void StartupWizardTaskProgressPage::initializePage() {
    const CreateSessionSettings& settings = startupWizard->settings();
    const QString path = settings.sessionUrl.getURLString();
    // The user agreed to replace the file on the page before, which also
    // refused the genome database as the session file.
    if (QFile::exists(path) && !QFile::remove(path)) {
        statusLabel->setText(tr("Failed to remove original file: %1").arg(path));
        startupWizard->setCreationFailed();
        return;
    }
    TaskScheduler* scheduler = AppContext::instance->getTaskScheduler();
    if (scheduler == nullptr) {
        return;
    }
    task = new CreateSessionTask(settings);
    connect(task, &Task::si_progressChanged, this, &StartupWizardTaskProgressPage::sl_taskProgressChanged);
    connect(task, &Task::si_stateChanged, this, &StartupWizardTaskProgressPage::sl_taskStateChanged);
    connect(task, &Task::si_descriptionChanged, this, &StartupWizardTaskProgressPage::sl_taskDescriptionChanged);
    scheduler->registerTopLevelTask(task);
}

bool StartupWizardTaskProgressPage::isComplete() const {
    return taskFinished;
}

QString StartupWizardTaskProgressPage::statusText() const {
    return statusLabel->text();
}

void StartupWizardTaskProgressPage::sl_taskProgressChanged() {
    if (task != nullptr) {
        progressBar->setValue(task->getProgress());
    }
}

void StartupWizardTaskProgressPage::sl_taskDescriptionChanged() {
    if (task != nullptr) {
        statusLabel->setText(task->getStateInfo().getDescription());
    }
}

void StartupWizardTaskProgressPage::sl_taskStateChanged() {
    if (task == nullptr || !task->isFinished() || taskFinished) {
        return;
    }
    taskFinished = true;
    if (task->hasError()) {
        statusLabel->setText(tr("Session creation failed: %1!").arg(task->getError()));
        startupWizard->setCreationFailed();
    } else if (task->isCanceled()) {
        statusLabel->setText(tr("Session creation task was canceled!"));
        startupWizard->setCreationFailed();
    } else {
        statusLabel->setText(tr("Success. New session is created!"));
        const QString urlText = startupWizard->settings().sessionUrl.getURLString();
        Settings* settings = AppContext::instance->getSettings();
        if (settings != nullptr) {
            QStringList recent = settings->getValue(kRecentSessionsKey).toStringList();
            if (!recent.contains(urlText)) {
                recent.append(urlText);
                settings->setValue(kRecentSessionsKey, recent);
            }
        }
    }
    if (QAbstractButton* back = startupWizard->button(QWizard::BackButton)) {
        back->setEnabled(false);
    }
    Q_EMIT completeChanged();
}

} // namespace Gix
