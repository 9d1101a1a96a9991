#pragma once

#include <QPointer>
#include <QWizardPage>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QToolButton;
class QVBoxLayout;

namespace Gix {

class Task;

// A wizard page that runs one task and follows it: the bar shows its
// progress, the label its description and, once it has finished, the
// outcome the subclass reports. The task belongs to the scheduler: it runs
// on when the wizard closes early.
//
// The page before is the commit page while the task runs and after it
// succeeded, so there is no way Back then. After a failure Back leads to it
// again with every field as it was, and Next there runs a new task.
class TaskProgressPage : public QWizardPage {
    Q_OBJECT
public:
    // Once the task has finished.
    bool isComplete() const override;
    // Forgets the last run, on the way Back.
    void cleanupPage() override;

    // The outcome, or what the task is doing.
    QString statusText() const;
    // The chain of tasks behind a failure; empty unless one is shown.
    QString detailsText() const;
    int progressValue() const;

protected:
    TaskProgressPage(QWizard* wizard, const QString& title, const QString& startText);

    // Hands the task to the scheduler and follows it; without a scheduler
    // the task is dropped.
    void startTask(std::unique_ptr<Task> task);
    // Forgets the last run and shows the page as before it, so that another
    // task can start on it.
    void resetForNewTask();
    // Puts `widget` under the progress bar, above the details.
    void addBelowProgress(QWidget* widget);
    void setStatusText(const QString& text);
    // Shows `outcome`, with `details` behind the "Details" button when there
    // are any, empties the bar and opens the way Back.
    void showFailure(const QString& outcome, const QString& details);
    // Called once, when the followed task has finished; true when it
    // succeeded, which fills the bar and keeps the way Back closed.
    virtual bool onTaskFinished(Task* task) = 0;

    // Appends `entry` to the string list under `key` unless it is there (exact comparison).
    static void appendToRecentList(const QString& key, const QString& entry);
    // `outcome`, then what the task tree warned of, if anything.
    static QString withWarnings(const QString& outcome, const Task* task);

private Q_SLOTS:
    void sl_taskProgressChanged();
    void sl_taskStateChanged();
    void sl_taskDescriptionChanged();

private:
    // The page Back leads to: the one visited before this one.
    QWizardPage* previousPage() const;
    void setBackAllowed(bool allowed);
    void setDetailsVisible(bool visible);

    QString startText;
    QVBoxLayout* pageLayout;
    QLabel* statusLabel;
    QToolButton* detailsButton;
    QPlainTextEdit* detailsEdit;
    QProgressBar* progressBar;
    QPointer<Task> task;
    bool taskFinished = false;
};

} // namespace Gix
