#pragma once

#include <QString>

#include "GixCore/globals/task.h"

namespace Gix {

// Makes a session file the application context's session. An open session
// is closed first, by a CloseSessionTask subtask, before the new file is
// opened, so a failed load leaves no session open. The variation navigator
// is told when the load starts and how it ended; on failure the task's
// error is the load error, and no database the load opened stays open.
class LoadSessionTask : public Task {
    Q_OBJECT
public:
    explicit LoadSessionTask(const QString& sessionUrl);

    void prepare() override;
    // Loads on the GUI thread once the close subtask has finished.
    ReportResult report() override;

private:
    QString sessionUrl;
};

} // namespace Gix
