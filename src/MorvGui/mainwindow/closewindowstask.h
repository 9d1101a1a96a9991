#pragma once

#include "GixCore/globals/task.h"

namespace Gix {

// Closes every document window; a window that refuses cancels the shutdown.
// Then waits until every other top-level task has ended.
class CloseWindowsTask : public Task {
    Q_OBJECT
public:
    CloseWindowsTask();

    void prepare() override;
    ReportResult report() override;
};

} // namespace Gix
