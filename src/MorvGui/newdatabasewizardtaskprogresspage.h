#pragma once

#include "MorvGui/taskprogresspage.h"

namespace Gix {

class NewDatabaseWizard;

// Runs the database creation and shows its progress and outcome, with what
// the imports warned of. A failed or canceled creation removes the file it
// made.
class NewDatabaseWizardTaskProgressPage : public TaskProgressPage {
    Q_OBJECT
public:
    explicit NewDatabaseWizardTaskProgressPage(NewDatabaseWizard* wizard);

    // Replaces the file at the database URL and starts the creation.
    void initializePage() override;

protected:
    void onTaskFinished(Task* task) override;

private:
    NewDatabaseWizard* databaseWizard;
};

} // namespace Gix
