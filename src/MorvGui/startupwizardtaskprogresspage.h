#pragma once

#include <QPointer>

#include "MorvGui/taskprogresspage.h"

namespace Gix {

class DatabaseFileReplacement;
class StartupWizard;

// Runs the session creation and shows its progress and outcome. The session
// is built beside its file and replaces it only when the creation
// succeeded.
class StartupWizardTaskProgressPage : public TaskProgressPage {
    Q_OBJECT
public:
    explicit StartupWizardTaskProgressPage(StartupWizard* wizard);

    // Starts the creation into a part file beside the session URL.
    void initializePage() override;

protected:
    void onTaskFinished(Task* task) override;

private:
    StartupWizard* startupWizard;
    // The running task's, which owns it.
    QPointer<DatabaseFileReplacement> sessionReplacement;
};

} // namespace Gix
