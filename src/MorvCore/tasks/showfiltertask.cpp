/*
 * Runs the navigator's slow work on worker threads: making or reordering a view of a filter's
 * rows, and searching the rows of a view. run() leaves its outcome in members that the GUI thread
 * reads after the run stage, and report() then signals that they can be fetched. Only the phase
 * and the indexing flag are atomic, because they are meant to be polled while run() is still at
 * work.
 */
#include "MorvCore/tasks/showfiltertask.h"

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/logcategories.h"
#include "MorvCore/database.h"
#include "MorvCore/filters/filterrunner.h"
#include "MorvCore/filters/variationfilter.h"
#include "MorvCore/session/sessionfilterstate.h"
#include "MorvCore/view/variantsearch.h"
#include "MorvCore/view/variantview.h"

namespace Gix {

ShowFilterTask::ShowFilterTask(const GixDbiConnection& session, const GixDbiConnection& genome,
                               std::unique_ptr<VariationFilter> filter, const QString& sortColumn,
                               bool descending)
    : Task(tr("Show variation filter"), TaskFlag::None),
      sessionConnection(session),
      genomeConnection(genome),
      filter(std::move(filter)),
      sortColumn(sortColumn),
      descending(descending) {
}

// Leaves both connections and the filter unset; a non-null `reordered` is what sends run() down
// its sorting branch. The session's variant count stays 0 in this mode.
ShowFilterTask::ShowFilterTask(std::shared_ptr<const VariantView> view, const QString& sortColumn,
                               bool descending)
    : Task(tr("Sort SNPs"), TaskFlag::None), reordered(std::move(view)), sortColumn(sortColumn), descending(descending) {
}

ShowFilterTask::~ShowFilterTask() = default;

// Views the GUI let go of are dropped here first, off its thread.
void ShowFilterTask::run() {
    if (reordered != nullptr) {
        // A status of its own, so that failing to drop old views does not fail the task.
        GixOpStatusImpl dropStatus;
        reordered->sessionDbi()->getVariantDbi()->dropReleasedSortedViews(dropStatus);
        phase = Phase::Sorting;
        view = reordered->sortedBy(sortColumn, descending, stateInfo);
        return;
    }
    if (sessionConnection.dbi == nullptr || filter == nullptr) {
        stateInfo.setError(tr("No session is open"));
        return;
    }
    GixOpStatusImpl dropStatus;
    sessionConnection.dbi->getVariantDbi()->dropReleasedSortedViews(dropStatus);
    show();
    // Done here rather than in show(), so that it follows every early return there.
    Database::nameFileInError(sessionConnection.dbi->getDbiId(), stateInfo);
}

void ShowFilterTask::show() {
    GixDbi* session = sessionConnection.dbi;
    GixDbi* genome = genomeConnection.dbi;
    // Describes what stored results must have been computed from to be reused, and fills in the
    // variant count on the way.
    const QString inputs = SessionFilterState::describeInputs(session, genome, sessionVariantCount, stateInfo);
    if (stateInfo.isCanceledOrFailed()) {
        return;
    }
    const QString filterName = filter->getFilterName();
    // Filters that store no results skip the computing and go straight to the view.
    if (SessionFilterState::storesResults(filterName) &&
        !SessionFilterState::storesResultsFor(session, *filter, inputs)) {
        phase = Phase::Computing;
        FilterRunner::computeResults(*filter, session, genome, stateInfo);
        if (stateInfo.isCanceledOrFailed()) {
            return;
        }
    }
    phase = sortColumn.isEmpty() ? Phase::Reading : Phase::Sorting;
    std::unique_ptr<VariantView> made =
        VariantView::open(sessionConnection, genomeConnection, filterName, sortColumn, descending, stateInfo);
    if (made == nullptr || stateInfo.isCanceledOrFailed()) {
        return;
    }
    // Counted before the view is published, while it can still be changed: afterwards it is shared
    // as const.
    made->countKinds(stateInfo);
    if (stateInfo.isCanceledOrFailed()) {
        return;
    }
    // Last: a canceled task leaves the file as it was. A file that cannot
    // note the choice still shows it.
    if (stateInfo.isCanceled()) {
        return;
    }
    GixOpStatusImpl noteStatus;
    SessionFilterState::storeCurrentFilter(session, filterName, noteStatus);
    if (noteStatus.hasError()) {
        coreLog.error(tr("Cannot note the filter shown in %1: %2").arg(session->getDbiId(), noteStatus.getError()));
    }
    // Assigned only here, so getView() is null after each early return above.
    view = std::move(made);
}

Task::ReportResult ShowFilterTask::report() {
    Q_EMIT si_reported();
    return ReportDone;
}

SearchVariantsTask::SearchVariantsTask(std::shared_ptr<const VariantView> view, const QString& text)
    : Task(tr("Search SNPs"), TaskFlag::None),
      view(std::move(view)),
      text(text),
      result(std::make_unique<VariantSearchResult>()) {
}

SearchVariantsTask::~SearchVariantsTask() = default;

const VariantSearchResult& SearchVariantsTask::getResult() const {
    return *result;
}

// A session that cannot be written is still searched, by reading the
// tracks.
void SearchVariantsTask::run() {
    // Kept apart from stateInfo: if the check itself fails, indexing is skipped and the search
    // still runs.
    GixOpStatusImpl indexStatus;
    if (VariantSearch::needsIndexes(*view, indexStatus) && !indexStatus.hasError()) {
        indexing = true;
        VariantSearch::buildIndexes(*view, stateInfo);
        indexing = false;
        if (stateInfo.isCanceled()) {
            return;
        }
        if (stateInfo.hasError()) {
            coreLog.error(tr("Cannot index %1 for searches: %2")
                              .arg(view->sessionDbi()->getDbiId(), stateInfo.getError()));
            // Clears the indexing error so that the search starts without it. Cancellation was
            // tested first and still ends the task.
            stateInfo.setError(QString());
        }
    }
    *result = VariantSearch::search(*view, text, stateInfo);
}

Task::ReportResult SearchVariantsTask::report() {
    Q_EMIT si_reported();
    return ReportDone;
}

} // namespace Gix
