#pragma once

#include <QPointer>

#include "MorvGui/taskprogresspage.h"

namespace Gix {

class DatabaseFileReplacement;
class NewDatabaseWizard;

// Runs the database creation and shows its progress and outcome, with what
// the imports warned of. The database is built beside its file and replaces
// it only when the creation succeeded.
class NewDatabaseWizardTaskProgressPage : public TaskProgressPage {
    Q_OBJECT
public:
    explicit NewDatabaseWizardTaskProgressPage(NewDatabaseWizard* wizard);

    // Starts the creation into a part file beside the database URL.
    void initializePage() override;

protected:
    void onTaskFinished(Task* task) override;

private:
    NewDatabaseWizard* databaseWizard;
    // The running task's, which owns it.
    QPointer<DatabaseFileReplacement> databaseReplacement;
};

} // namespace Gix
