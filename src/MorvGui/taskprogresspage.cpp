/*
 * Follows one task on a wizard page and ties the page's completeness to the task's end. startTask
 * connects the slots and gives the task away; the slots then carry its progress and description to
 * the bar and the label. The first state change that finds it finished lets the subclass report
 * the outcome and makes the wizard ask isComplete again. The page does not own the task, so it
 * keeps a QPointer and the slots check it for null.
 */
#include "MorvGui/taskprogresspage.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/settings.h"
#include "GixCore/globals/task.h"
#include "GixCore/globals/taskscheduler.h"

namespace Gix {

namespace {

// A few warnings are read; dozens would push the buttons off the screen.
constexpr int kWarningsShown = 10;

} // namespace

TaskProgressPage::TaskProgressPage(QWizard* wizard, const QString& title, const QString& startText)
    : QWizardPage(wizard) {
    setTitle(title);
    setSubTitle(tr("Task progress"));

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    statusLabel = new QLabel(startText, this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    // Errors and warnings name files with long paths.
    statusLabel->setWordWrap(true);
    statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(statusLabel);
    progressBar = new QProgressBar(this);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(true);
    layout->addWidget(progressBar);
    layout->addStretch();
}

bool TaskProgressPage::isComplete() const {
    // Failure and cancellation count as finished too; telling them apart is left to
    // onTaskFinished.
    return taskFinished;
}

QString TaskProgressPage::statusText() const {
    return statusLabel->text();
}

void TaskProgressPage::setStatusText(const QString& text) {
    statusLabel->setText(text);
}

void TaskProgressPage::startTask(std::unique_ptr<Task> newTask) {
    TaskScheduler* scheduler = AppContext::instance->getTaskScheduler();
    if (scheduler == nullptr) {
        // newTask still owns the task here and destroys it on return.
        return;
    }
    // The pointer and the connections are set up before the task is registered, so no signal sent
    // from then on is missed.
    task = newTask.get();
    connect(task, &Task::si_progressChanged, this, &TaskProgressPage::sl_taskProgressChanged);
    connect(task, &Task::si_stateChanged, this, &TaskProgressPage::sl_taskStateChanged);
    connect(task, &Task::si_descriptionChanged, this, &TaskProgressPage::sl_taskDescriptionChanged);
    // The scheduler owns what it is given.
    scheduler->registerTopLevelTask(newTask.release());
}

void TaskProgressPage::appendToRecentList(const QString& key, const QString& entry) {
    Settings* settings = AppContext::instance->getSettings();
    if (settings == nullptr) {
        return;
    }
    QStringList recent = settings->getValue(key).toStringList();
    // An entry already listed keeps its place and nothing is written; a new one goes to the end.
    if (!recent.contains(entry)) {
        recent.append(entry);
        settings->setValue(key, recent);
    }
}

QString TaskProgressPage::withWarnings(const QString& outcome, const Task* task) {
    const QStringList warnings = task->collectWarnings();
    if (warnings.isEmpty()) {
        return outcome;
    }
    QStringList lines{outcome, QString(), tr("Warnings:")};
    // Thirteen warnings give ten lines and a last one that counts the other 3; with ten or fewer,
    // mid returns them all and no such line follows.
    lines.append(warnings.mid(0, kWarningsShown));
    if (warnings.size() > kWarningsShown) {
        lines.append(tr("… and %n more.", nullptr, static_cast<int>(warnings.size() - kWarningsShown)));
    }
    return lines.join(QLatin1Char('\n'));
}

void TaskProgressPage::sl_taskProgressChanged() {
    if (task != nullptr) {
        progressBar->setValue(task->getProgress());
    }
}

void TaskProgressPage::sl_taskDescriptionChanged() {
    if (task != nullptr) {
        statusLabel->setText(task->getStateInfo().getDescription());
    }
}

void TaskProgressPage::sl_taskStateChanged() {
    if (task == nullptr || !task->isFinished() || taskFinished) {
        return;
    }
    // Set before the subclass is called, so a further state change during that call returns above
    // instead of reporting twice, and isComplete is already true when completeChanged goes out.
    taskFinished = true;
    onTaskFinished(task);
    Q_EMIT completeChanged();
}

} // namespace Gix
