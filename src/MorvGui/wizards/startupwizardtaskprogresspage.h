#pragma once

#include <QPointer>

#include "MorvFormat/referencecheck.h"
#include "MorvGui/wizards/taskprogresspage.h"

class QPushButton;

namespace Gix {

class DatabaseFileReplacement;
class StartupWizard;

// Runs the session creation and shows its progress and outcome. The session
// is built beside its file and replaces it only when the creation
// succeeded. After a failure Back leads to the new-session page to mend it;
// after one for an SNP file whose REFs mostly disagree with the genome,
// "Import anyway" creates the session again with those files imported, with
// a warning.
class StartupWizardTaskProgressPage : public TaskProgressPage {
    Q_OBJECT
public:
    explicit StartupWizardTaskProgressPage(StartupWizard* wizard);

    // Starts the creation into a part file beside the session URL; each
    // entry from the new-session page starts a new one.
    void initializePage() override;

protected:
    bool onTaskFinished(Task* task) override;

private Q_SLOTS:
    void sl_importAnyway();

private:
    void startCreation(ReferenceCheck referenceCheck);

    StartupWizard* startupWizard;
    // The running task's, which owns it.
    QPointer<DatabaseFileReplacement> sessionReplacement;
    QPushButton* importAnywayButton;
};

} // namespace Gix
