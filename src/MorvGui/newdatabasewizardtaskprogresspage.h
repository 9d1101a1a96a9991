#pragma once

#include <QPointer>
#include <QWizardPage>

class QLabel;
class QProgressBar;

namespace Gix {

class CreateDatabaseTask;
class NewDatabaseWizard;

// Runs the database creation and shows its progress and outcome. The task
// belongs to the scheduler: it runs on when the wizard closes early.
class NewDatabaseWizardTaskProgressPage : public QWizardPage {
    Q_OBJECT
public:
    explicit NewDatabaseWizardTaskProgressPage(NewDatabaseWizard* wizard);

    // Replaces the file at the database URL and starts the creation.
    void initializePage() override;
    // Once the task has finished.
    bool isComplete() const override;

    QString statusText() const;

private Q_SLOTS:
    void sl_taskProgressChanged();
    void sl_taskStateChanged();
    void sl_taskDescriptionChanged();

private:
    NewDatabaseWizard* databaseWizard;
    QLabel* statusLabel;
    QProgressBar* progressBar;
    QPointer<CreateDatabaseTask> task;
    bool taskFinished = false;
};

} // namespace Gix
