#pragma once

#include <QPointer>
#include <QWizardPage>

#include <memory>

class QLabel;
class QProgressBar;

namespace Gix {

class Task;

// A wizard page that runs one task and follows it: the bar shows its
// progress, the label its description and, once it has finished, the
// outcome the subclass reports. The task belongs to the scheduler: it runs
// on when the wizard closes early.
class TaskProgressPage : public QWizardPage {
    Q_OBJECT
public:
    // Once the task has finished.
    bool isComplete() const override;

    QString statusText() const;

protected:
    TaskProgressPage(QWizard* wizard, const QString& title, const QString& startText);

    // Hands the task to the scheduler and follows it; without a scheduler
    // the task is dropped.
    void startTask(std::unique_ptr<Task> task);
    void setStatusText(const QString& text);
    // Called once, when the followed task has finished.
    virtual void onTaskFinished(Task* task) = 0;

    // Appends `entry` to the string list under `key` unless it is there (exact comparison).
    static void appendToRecentList(const QString& key, const QString& entry);
    // `outcome`, then what the task tree warned of, if anything.
    static QString withWarnings(const QString& outcome, const Task* task);

private Q_SLOTS:
    void sl_taskProgressChanged();
    void sl_taskStateChanged();
    void sl_taskDescriptionChanged();

private:
    QLabel* statusLabel;
    QProgressBar* progressBar;
    QPointer<Task> task;
    bool taskFinished = false;
};

} // namespace Gix
