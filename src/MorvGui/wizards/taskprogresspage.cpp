/*
 * Runs one scheduler task inside a wizard page and turns its signals into the state of the bar,
 * the label and the wizard's buttons. A subclass calls startTask, which closes the way back and
 * connects the slots; progress and description changes then reach the widgets until the state slot
 * sees the task finished. That slot asks onTaskFinished for the outcome and emits completeChanged,
 * so that the wizard looks at its buttons again. Before another task runs on the same page,
 * resetForNewTask has to cut the old one off and restore the starting look.
 */
#include "MorvGui/wizards/taskprogresspage.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWizard>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/settings.h"
#include "GixCore/globals/task.h"
#include "GixCore/globals/taskscheduler.h"

namespace Gix {

namespace {

// A few warnings are read; dozens would push the buttons off the screen.
constexpr int kWarningsShown = 10;
constexpr int kFullProgress = 100;

} // namespace

// Keeps `text` in startText, since a task's description overwrites the label and resetForNewTask
// has to bring it back.
TaskProgressPage::TaskProgressPage(QWizard* wizard, const QString& title, const QString& text)
    : QWizardPage(wizard), startText(text) {
    setTitle(title);
    setSubTitle(tr("Task progress"));

    auto* layout = new QVBoxLayout(this);
    pageLayout = layout;
    layout->addStretch();
    statusLabel = new QLabel(startText, this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    // Errors and warnings name files with long paths.
    statusLabel->setWordWrap(true);
    statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(statusLabel);
    progressBar = new QProgressBar(this);
    progressBar->setRange(0, kFullProgress);
    progressBar->setValue(0);
    progressBar->setTextVisible(true);
    layout->addWidget(progressBar);
    detailsButton = new QToolButton(this);
    detailsButton->setObjectName(QStringLiteral("detailsButton"));
    detailsButton->setText(tr("Details"));
    detailsButton->setCheckable(true);
    detailsButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    detailsButton->setArrowType(Qt::RightArrow);
    detailsButton->setAutoRaise(true);
    detailsButton->setVisible(false);
    layout->addWidget(detailsButton);
    detailsEdit = new QPlainTextEdit(this);
    detailsEdit->setObjectName(QStringLiteral("detailsEdit"));
    detailsEdit->setReadOnly(true);
    detailsEdit->setVisible(false);
    layout->addWidget(detailsEdit);
    layout->addStretch();

    // Bound to toggled rather than clicked, so that unchecking the button from code closes the
    // details as well.
    connect(detailsButton, &QToolButton::toggled, this, &TaskProgressPage::setDetailsVisible);
}

bool TaskProgressPage::isComplete() const {
    return taskFinished;
}

void TaskProgressPage::cleanupPage() {
    resetForNewTask();
    QWizardPage::cleanupPage();
}

void TaskProgressPage::resetForNewTask() {
    if (task != nullptr) {
        // The scheduler may still be running the old task. The slots read the `task` member, not
        // the sender, so a late signal of the old task would be taken for one of the new.
        disconnect(task, nullptr, this, nullptr);
    }
    task = nullptr;
    taskFinished = false;
    statusLabel->setText(startText);
    progressBar->setValue(0);
    detailsEdit->clear();
    // If the details were open, this emits toggled, which hides the text field and turns the arrow
    // back; hiding the button alone would leave the field on the page.
    detailsButton->setChecked(false);
    detailsButton->setVisible(false);
    Q_EMIT completeChanged();
}

void TaskProgressPage::addBelowProgress(QWidget* widget) {
    // Each widget goes directly under the bar, so of two added in turn the later one stands above
    // the earlier.
    pageLayout->insertWidget(pageLayout->indexOf(progressBar) + 1, widget);
}

QString TaskProgressPage::statusText() const {
    return statusLabel->text();
}

QString TaskProgressPage::detailsText() const {
    return detailsEdit->toPlainText();
}

int TaskProgressPage::progressValue() const {
    return progressBar->value();
}

void TaskProgressPage::setStatusText(const QString& text) {
    statusLabel->setText(text);
}

void TaskProgressPage::showFailure(const QString& outcome, const QString& details) {
    statusLabel->setText(outcome);
    // A failed import ends its part of the work at 100 % too: a full bar
    // would read as done.
    progressBar->setValue(0);
    detailsEdit->setPlainText(details);
    detailsButton->setVisible(!details.isEmpty());
    // Also works when no task was started: taskFinished is still false then, so the page stays
    // incomplete while Back is open.
    setBackAllowed(true);
}

void TaskProgressPage::startTask(std::unique_ptr<Task> newTask) {
    TaskScheduler* scheduler = AppContext::instance->getTaskScheduler();
    if (scheduler == nullptr) {
        return;
    }
    setBackAllowed(false);
    task = newTask.get();
    // Connected before the task is registered, so that no signal sent while the scheduler takes it
    // is missed.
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
    lines.append(warnings.mid(0, kWarningsShown));
    // With 13 warnings the first 10 are listed, followed by "… and 3 more."; with exactly 10 there
    // is no such line.
    if (warnings.size() > kWarningsShown) {
        lines.append(tr("… and %n more.", nullptr, static_cast<int>(warnings.size() - kWarningsShown)));
    }
    return lines.join(QLatin1Char('\n'));
}

// While this page is initialised it is not yet among the visited pages.
QWizardPage* TaskProgressPage::previousPage() const {
    if (wizard() == nullptr) {
        return nullptr;
    }
    const QList<int> visited = wizard()->visitedIds();
    // Skipping this page gives the same answer at both times: with this page as 2, the visited ids
    // are 0, 1 during its initialisation and 0, 1, 2 later, and both lead to page 1.
    for (auto id = visited.crbegin(); id != visited.crend(); ++id) {
        if (wizard()->page(*id) != this) {
            return wizard()->page(*id);
        }
    }
    return nullptr;
}

// The wizard enables Back unless the page before is a commit page; it looks
// again when this page's completeness changes.
void TaskProgressPage::setBackAllowed(bool allowed) {
    if (QWizardPage* previous = previousPage()) {
        previous->setCommitPage(!allowed);
    }
    Q_EMIT completeChanged();
}

void TaskProgressPage::setDetailsVisible(bool visible) {
    detailsButton->setArrowType(visible ? Qt::DownArrow : Qt::RightArrow);
    detailsEdit->setVisible(visible);
}

// The scheduler reports a finished task at 100 %, failed or not, after its
// end: the outcome has set the bar by then.
void TaskProgressPage::sl_taskProgressChanged() {
    if (task != nullptr && !task->isFinished()) {
        progressBar->setValue(task->getProgress());
    }
}

// A finished task's description is cleared after its end: the outcome stays.
void TaskProgressPage::sl_taskDescriptionChanged() {
    if (task != nullptr && !taskFinished) {
        statusLabel->setText(task->getStateInfo().getDescription());
    }
}

void TaskProgressPage::sl_taskStateChanged() {
    // The state changes several times during a run; taskFinished makes sure that the outcome is
    // reported once per task.
    if (task == nullptr || !task->isFinished() || taskFinished) {
        return;
    }
    // Set before the outcome is reported: showFailure emits completeChanged, upon which the wizard
    // asks isComplete, and a later description must not replace the outcome.
    taskFinished = true;
    if (onTaskFinished(task)) {
        // Needed because sl_taskProgressChanged ignores a finished task, so its last report of 100
        // % never reaches the bar.
        progressBar->setValue(kFullProgress);
    }
    Q_EMIT completeChanged();
}

} // namespace Gix
