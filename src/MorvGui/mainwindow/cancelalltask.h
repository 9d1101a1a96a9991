#pragma once

#include "GixCore/globals/task.h"

namespace Gix {

// Cancels every other top-level task and waits until the canceled ones end.
class CancelAllTask : public Task {
    Q_OBJECT
public:
    CancelAllTask();

    void prepare() override;
    ReportResult report() override;
};

} // namespace Gix
