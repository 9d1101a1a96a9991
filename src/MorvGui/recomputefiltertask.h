#pragma once

#include <QPointer>

#include "GixCore/globals/task.h"

namespace Gix {

class VariationFilter;
class VariationNavigatorWidget;

// Recomputes one filter of the navigator's session, after its parameters
// changed, in the report stage. A report runs inside the scheduler's tick,
// during which no other task stage starts, so the computation, and the
// events that its progress dialog lets through, cannot meet a session close,
// a session load or a shutdown: those wait for the next tick, as they do
// during the computation of a session attach. Does nothing when canceled or
// when the panel or the filter is gone by then.
class RecomputeFilterTask : public Task {
    Q_OBJECT
public:
    RecomputeFilterTask(VariationNavigatorWidget* navigatorWidget, VariationFilter* filter);

    ReportResult report() override;

private:
    QPointer<VariationNavigatorWidget> navigatorWidget;
    QPointer<VariationFilter> filter;
};

} // namespace Gix
