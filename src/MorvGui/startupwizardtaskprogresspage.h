#pragma once

#include "MorvGui/taskprogresspage.h"

namespace Gix {

class StartupWizard;

// Runs the session creation and shows its progress and outcome.
class StartupWizardTaskProgressPage : public TaskProgressPage {
    Q_OBJECT
public:
    explicit StartupWizardTaskProgressPage(StartupWizard* wizard);

    // Replaces the file at the session URL and starts the creation.
    void initializePage() override;

protected:
    void onTaskFinished(Task* task) override;

private:
    StartupWizard* startupWizard;
};

} // namespace Gix
