/*
 * Runs the filter's recomputation on the navigator panel from report() alone; the QPointer members
 * turn null when their objects are destroyed, so one check there covers deletion and cancellation.
 */
#include "MorvGui/recomputefiltertask.h"

#include "MorvCore/filters/variationfilter.h"
#include "MorvGui/variationnavigatorwidget.h"

namespace Gix {

RecomputeFilterTask::RecomputeFilterTask(VariationNavigatorWidget* navigatorWidget, VariationFilter* filter)
    : Task(tr("Compute variation filter"), TaskFlag::NoRunStage), navigatorWidget(navigatorWidget), filter(filter) {
}

Task::ReportResult RecomputeFilterTask::report() {
    if (!isCanceled() && navigatorWidget != nullptr && filter != nullptr) {
        navigatorWidget->recomputeFilter(filter);
    }
    return ReportDone;
}

} // namespace Gix
