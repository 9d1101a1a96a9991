/*
 * Shows, sorts and searches a session's variants through background tasks, following one task at a
 * time. A request sets the filter or order, starts a task and returns; the report comes back to
 * showFinished() or searchDone(), which ignore a task no longer held. `shown` keeps the last
 * settled filter, parameters and order, and restoreShown() returns to them when a task is canceled
 * or overtaken. A request must therefore restore first and write its own choice afterwards, or the
 * choice would be lost.
 */
#include "MorvCore/filters/variationfiltercontroller.h"

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/recoverycheck.h"
#include "GixCore/globals/taskscheduler.h"
#include "MorvCore/database.h"
#include "MorvCore/filters/allvariantsfilter.h"
#include "MorvCore/filters/variationfilter.h"
#include "MorvCore/filters/variationfilterregistry.h"
#include "MorvCore/session.h"
#include "MorvCore/session/sessionfilterstate.h"
#include "MorvCore/tasks/showfiltertask.h"
#include "MorvCore/view/variantview.h"

namespace Gix {

namespace {

// Often enough for a progress bar to move smoothly.
constexpr int kProgressPollMs = 100;

} // namespace

VariationFilterController::VariationFilterController(VariationFilterRegistry* registry, QObject* parent)
    : QObject(parent), registry(registry) {
    const QList<VariationFilter*> filters = registry == nullptr ? QList<VariationFilter*>() : registry->getFilters();
    // A null registry gives an empty list too, so this check also covers the registry calls below.
    RECOVERY_CHECK(!filters.isEmpty(), QStringLiteral("NO filters found"), );
    for (VariationFilter* filter : filters) {
        // The filter objects are shared by successive sessions; setSession() puts these values
        // back before it applies stored ones.
        defaultParameters.insert(filter->getFilterName(), filter->getParameters());
    }
    VariationFilter* all = registry->getFilter(QLatin1String(VariationFilterRegistry::kAllVariantsId));
    currentFilter = all != nullptr ? all : filters.first();
    progressTimer.setInterval(kProgressPollMs);
    // Each tick tells listeners to read progress and phase again; the timer runs only while a task
    // is held.
    connect(&progressTimer, &QTimer::timeout, this, &VariationFilterController::activityChanged);
}

VariationFilterController::~VariationFilterController() {
    dropTask();
}

// Reads a few properties on this thread: quick, and nothing is written.
void VariationFilterController::setSession(Session* newSession) {
    // Checked before anything is detached, so a refused session leaves the present one as it is.
    RECOVERY_CHECK(newSession != nullptr && newSession->dbi() != nullptr, QStringLiteral("Session is NULL"), );
    RECOVERY_CHECK(currentFilter != nullptr, QStringLiteral("Filter is not set"), );
    detachSession();
    session = newSession;
    sessionDestroyed =
        connect(session, &QObject::destroyed, this, &VariationFilterController::sessionDestroyedMeanwhile);
    GixDbi* dbi = session->dbi();
    for (VariationFilter* filter : registry->getFilters()) {
        const std::optional<QVariantMap> stored = SessionFilterState::storedParameters(dbi, filter->getFilterName());
        // The defaults go first because a stored map may lack a key, and a filter may keep the
        // value it had: the region filter would carry over the previous session's bounds.
        filter->setParameters(defaultParameters.value(filter->getFilterName()));
        if (stored.has_value()) {
            filter->setParameters(*stored);
        }
    }
    const QString shownLast = SessionFilterState::storedCurrentFilter(dbi);
    VariationFilter* all = registry->getFilter(QLatin1String(VariationFilterRegistry::kAllVariantsId));
    // The fallback when the stored name matches no registered filter.
    currentFilter = all != nullptr ? all : registry->getFilters().first();
    for (VariationFilter* filter : registry->getFilters()) {
        if (filter->getFilterName() == shownLast) {
            currentFilter = filter;
        }
    }
    // Settled before the first task starts, so that canceling it returns to this session's
    // parameters and not to the previous session's.
    shown = Shown{currentFilter, currentFilter->getParameters(), sortColumn, sortDescending};
    Q_EMIT viewChanged();
    startShowing();
}

void VariationFilterController::sessionDestroyedMeanwhile() {
    // QObject emits destroyed() from its own destructor, when the Session part is already gone, so
    // the pointer is cleared before anything else.
    session = nullptr;
    detachSession();
}

// The task keeps its own connections: it unwinds after the session has
// closed, and its report changes nothing.
void VariationFilterController::detachSession() {
    disconnect(sessionDestroyed);
    dropTask();
    // Read before both are cleared; a first setSession() has nothing to detach and emits nothing
    // here.
    const bool hadSession = session != nullptr || view != nullptr;
    session = nullptr;
    view.reset();
    unanswered = false;
    sessionVariantCount = 0;
    if (hadSession) {
        Q_EMIT viewChanged();
    }
}

void VariationFilterController::setCurrentFilter(const QString& filterId) {
    VariationFilter* filter = registry == nullptr ? nullptr : registry->getFilter(filterId);
    RECOVERY_CHECK(filter != nullptr, QStringLiteral("No filter with the name found"), );
    // Choosing the filter already shown does nothing. Without a view, as after a failed or
    // canceled first run, the same choice starts a new run.
    if (filter == currentFilter && task == nullptr && view != nullptr) {
        return;
    }
    // A filter chosen while another computes takes its place: the earlier
    // one keeps its parameters as shown.
    if (task != nullptr) {
        restoreShown();
    }
    currentFilter = filter;
    startShowing();
}

void VariationFilterController::recomputeFilter(VariationFilter* filter) {
    RECOVERY_CHECK(filter != nullptr, QStringLiteral("Filter is not set"), );
    // Copied before restoreShown(), which may write old values into this same filter. With 1 to
    // 100 shown and 1 to 500 just set while a task runs, the restore brings back 100 and the copy
    // then puts 500 in again.
    const QVariantMap parameters = filter->getParameters();
    if (task != nullptr) {
        restoreShown();
    }
    filter->setParameters(parameters);
    currentFilter = filter;
    startShowing(Activity::Computing);
}

void VariationFilterController::setSortOrder(const QString& column, bool descending) {
    if (task != nullptr) {
        restoreShown();
    }
    sortColumn = column;
    sortDescending = !column.isEmpty() && descending;
    // Without a session the order is still kept, and the next session is shown in it.
    if (session == nullptr) {
        return;
    }
    // The same results in another order: no filter runs.
    if (view != nullptr && shown.filter == currentFilter) {
        dropTask();
        auto* sortTask = new ShowFilterTask(view, sortColumn, sortDescending);
        connect(sortTask, &ShowFilterTask::si_reported, this, [this, sortTask] { showFinished(sortTask); });
        startTask(sortTask, Activity::Sorting);
        return;
    }
    // There is no view to reorder, as after a failed run, so the filter itself runs with the new
    // order.
    startShowing();
}

void VariationFilterController::search(const QString& text) {
    const QString query = text.trimmed();
    if (view == nullptr || query.isEmpty()) {
        // Answered at once with an empty result and the text as typed; a running task goes on
        // undisturbed.
        Q_EMIT searchFinished(text, VariantSearchResult());
        return;
    }
    if (task != nullptr) {
        // A filter still computing gives way to the search, and its choice is undone so that the
        // current filter matches the view searched.
        restoreShown();
    }
    dropTask();
    auto* searchTask = new SearchVariantsTask(view, query);
    connect(searchTask, &SearchVariantsTask::si_reported, this, [this, searchTask] { searchDone(searchTask); });
    startTask(searchTask, Activity::Searching);
}

void VariationFilterController::cancel() {
    if (task == nullptr) {
        return;
    }
    restoreShown();
    dropTask();
    Q_EMIT viewChanged();
    Q_EMIT activityChanged();
}

QString VariationFilterController::getCurrentFilterId() const {
    return registry == nullptr || currentFilter == nullptr ? QString() : registry->idOf(currentFilter);
}

QString VariationFilterController::getCurrentFilterDisplayName() const {
    const QString id = getCurrentFilterId();
    return id.isEmpty() ? QString() : VariationFilterRegistry::displayName(id);
}

bool VariationFilterController::hasCurrentResults() const {
    return session != nullptr && !unanswered;
}

VariationFilterController::Activity VariationFilterController::getActivity() const {
    if (task == nullptr) {
        return Activity::None;
    }
    // The task's own phase comes before the activity it was started with, since one run can go
    // from computing to sorting.
    if (const auto* show = qobject_cast<const ShowFilterTask*>(task.data())) {
        switch (show->getPhase()) {
        case ShowFilterTask::Phase::Computing:
            return Activity::Computing;
        case ShowFilterTask::Phase::Sorting:
            return Activity::Sorting;
        default:
            // What was asked for, until the task knows more.
            return activity;
        }
    }
    if (const auto* searching = qobject_cast<const SearchVariantsTask*>(task.data())) {
        return searching->isIndexing() ? Activity::Indexing : Activity::Searching;
    }
    return activity;
}

int VariationFilterController::getProgress() const {
    return task == nullptr ? 0 : task->getProgress();
}

void VariationFilterController::startShowing(Activity requested) {
    dropTask();
    if (session == nullptr || currentFilter == nullptr) {
        return;
    }
    const Database* genome = session->database();
    auto* showTask = new ShowFilterTask(session->getConnection(),
                                        genome == nullptr ? GixDbiConnection() : genome->getConnection(),
                                        currentFilter->clone(), sortColumn, sortDescending);
    connect(showTask, &ShowFilterTask::si_reported, this, [this, showTask] { showFinished(showTask); });
    startTask(showTask, requested);
}

void VariationFilterController::startTask(Task* newTask, Activity newActivity) {
    TaskScheduler* scheduler = AppContext::instance == nullptr ? nullptr : AppContext::instance->getTaskScheduler();
    if (scheduler == nullptr) {
        // The scheduler has not taken the task yet, so it is still this function's to delete.
        delete newTask;
        RECOVERY_CHECK(false, QStringLiteral("Task scheduler is NULL"), );
    }
    // Set before the task is registered, so that its report finds it here however soon it comes.
    task = newTask;
    activity = newActivity;
    progressTimer.start();
    scheduler->registerTopLevelTask(newTask);
    Q_EMIT activityChanged();
}

// The scheduler deletes the task once finished; its report, still to come,
// finds it is no longer this controller's.
void VariationFilterController::dropTask() {
    if (task != nullptr) {
        // Disconnected before the cancel, so that nothing the task emits while canceling comes
        // back into this object.
        disconnect(task, nullptr, this, nullptr);
        task->cancel();
    }
    task = nullptr;
    activity = Activity::None;
    progressTimer.stop();
}

void VariationFilterController::showFinished(ShowFilterTask* finished) {
    // If filter B replaced filter A while A was computing, a late report from A must not end B's
    // task or replace the view.
    if (finished != task) {
        return;
    }
    task = nullptr;
    activity = Activity::None;
    progressTimer.stop();
    // A cancel from outside this controller, since dropTask() disconnects the task before
    // canceling it.
    if (finished->isCanceled()) {
        restoreShown();
        Q_EMIT viewChanged();
        Q_EMIT activityChanged();
        return;
    }
    // A sort counts nothing: only a view opened anew tells the session's
    // variants.
    if (finished->getSessionVariantCount() > 0) {
        sessionVariantCount = finished->getSessionVariantCount();
    }
    if (finished->hasError()) {
        // The filter chosen is shown as not computed, rather than the rows
        // of another filter under its name.
        view.reset();
        unanswered = true;
        Q_EMIT failed(tr("The variation filter could not be shown; its view shows no SNPs."), finished->getError());
    } else {
        view = finished->getView();
        unanswered = view == nullptr;
    }
    // Settled after an error as well: a later cancel then returns to this filter without a view,
    // not to the one shown before.
    shown = Shown{currentFilter, currentFilter->getParameters(), sortColumn, sortDescending};
    Q_EMIT viewChanged();
    Q_EMIT activityChanged();
}

void VariationFilterController::searchDone(SearchVariantsTask* finished) {
    if (finished != task) {
        return;
    }
    task = nullptr;
    activity = Activity::None;
    progressTimer.stop();
    Q_EMIT activityChanged();
    // The hits belong to the view that was searched; if another has taken its place, they are
    // dropped without a signal.
    if (finished->isCanceled() || finished->getView() != view) {
        return;
    }
    if (finished->hasError()) {
        Q_EMIT failed(tr("The search failed."), finished->getError());
        return;
    }
    Q_EMIT searchFinished(finished->getText(), finished->getResult());
}

void VariationFilterController::restoreShown() {
    // No session has been set yet, so there is no settled state to return to.
    if (shown.filter == nullptr) {
        return;
    }
    currentFilter = shown.filter;
    // Only the settled filter gets its parameters back; another filter that was being computed
    // keeps the ones it was given.
    currentFilter->setParameters(shown.parameters);
    sortColumn = shown.sortColumn;
    sortDescending = shown.descending;
}

} // namespace Gix
