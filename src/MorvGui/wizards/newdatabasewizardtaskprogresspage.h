#pragma once

#include <QPointer>

#include "MorvGui/wizards/taskprogresspage.h"

namespace Gix {

class DatabaseFileReplacement;
class NewDatabaseWizard;

// Runs the database creation and shows its progress and outcome, with what
// the imports warned of. The database is built beside its file and replaces
// it only when the creation succeeded. After a failure Back leads to the
// annotations page, and Create there tries again.
class NewDatabaseWizardTaskProgressPage : public TaskProgressPage {
    Q_OBJECT
public:
    explicit NewDatabaseWizardTaskProgressPage(NewDatabaseWizard* wizard);

    // Starts the creation into a part file beside the database URL; each
    // entry from the annotations page starts a new one.
    void initializePage() override;

protected:
    bool onTaskFinished(Task* task) override;

private:
    NewDatabaseWizard* databaseWizard;
    // The running task's, which owns it.
    QPointer<DatabaseFileReplacement> databaseReplacement;
};

} // namespace Gix
