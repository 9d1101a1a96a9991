#pragma once

#include <QPointer>
#include <QWizardPage>

class QLabel;
class QProgressBar;

namespace Gix {

class CreateSessionTask;
class StartupWizard;

// Runs the session creation and shows its progress and outcome. The task
// belongs to the scheduler: it runs on when the wizard closes early.
class StartupWizardTaskProgressPage : public QWizardPage {
    Q_OBJECT
public:
    explicit StartupWizardTaskProgressPage(StartupWizard* wizard);

    // Replaces the file at the session URL and starts the creation.
    void initializePage() override;
    // Once the task has finished.
    bool isComplete() const override;

    QString statusText() const;

private Q_SLOTS:
    void sl_taskProgressChanged();
    void sl_taskStateChanged();
    void sl_taskDescriptionChanged();

private:
    StartupWizard* startupWizard;
    QLabel* statusLabel;
    QProgressBar* progressBar;
    QPointer<CreateSessionTask> task;
    bool taskFinished = false;
};

} // namespace Gix
