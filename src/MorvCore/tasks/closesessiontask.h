#pragma once

#include "GixCore/globals/task.h"

namespace Gix {

// Closes the application context's session on the GUI thread, in its report
// stage: the variation navigator is told first, then the session is
// destroyed, releasing both its databases, and the context holds none. With
// no session open only the navigator is told. A task canceled before its
// report closes nothing.
class CloseSessionTask : public Task {
    Q_OBJECT
public:
    CloseSessionTask();

    ReportResult report() override;

    // What the report stage does; GUI thread only.
    static void closeCurrentSession();
};

} // namespace Gix
