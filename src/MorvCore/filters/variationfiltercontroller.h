#pragma once

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <memory>
#include <optional>

#include "GixCore/dbi/gixvariantdbi.h"
#include "MorvCore/view/variantsearch.h"

namespace Gix {

class Session;
class ShowFilterTask;
class SearchVariantsTask;
class Task;
class VariantView;
class VariationFilter;
class VariationFilterRegistry;

// Which filter the navigator shows, with which parameters and in which
// order, and the view of its results. Every computation, sort, index build
// and search runs in a task on a worker thread (ShowFilterTask,
// SearchVariantsTask); meanwhile the view shown stays the one before, and
// getActivity() says what is being done. One task at a time: a new request
// cancels the one running. A cancel, by cancel() or by a new request, leaves
// the view, the filter's parameters and the session file as they were.
//
// Opening a session reads only the parameters and the filter shown last,
// and computes only that filter, when its stored results do not answer
// (another filter is computed when it is first chosen). Used on the GUI
// thread only; without a task scheduler in the application context nothing
// is shown.
class VariationFilterController : public QObject {
    Q_OBJECT
public:
    // What the running task does.
    enum class Activity { None, Opening, Computing, Sorting, Indexing, Searching };

    // Starts with the registry's "All" filter at the filters' parameters
    // now, their defaults. The registry is not owned and must outlive the
    // controller.
    explicit VariationFilterController(VariationFilterRegistry* registry, QObject* parent = nullptr);
    ~VariationFilterController() override;

    // Drops the session before, takes the filters' parameters and the
    // filter shown last as the session stores them (a session storing none
    // starts at "All", a filter without stored parameters at its defaults),
    // and starts showing that filter. The session is not owned; its
    // destruction detaches it.
    void setSession(Session* session);
    // Cancels the task running, drops the view and the session; call it
    // before the session closes.
    void detachSession();
    bool hasSession() const { return session != nullptr; }

    // Shows the filter registered under `filterId`, computing it when need
    // be. An unknown id changes nothing.
    void setCurrentFilter(const QString& filterId);
    // Computes `filter`, one of the registry's whose parameters have just
    // been set, and shows it: it becomes the current filter.
    void recomputeFilter(VariationFilter* filter);
    // Orders the rows by the column with id `column` (VariantColumn::id;
    // empty: the table order), descending when `descending`. The order
    // stays for later filters and sessions, whose views lacking the column
    // are in table order.
    void setSortOrder(const QString& column, bool descending);
    // Looks `text` up in the view shown; searchFinished() tells the result.
    void search(const QString& text);
    // Stops the task running; what it was to change stays as it was.
    void cancel();

    // The filter shown, or being computed to be shown.
    VariationFilter* getCurrentFilter() const { return currentFilter; }
    QString getCurrentFilterId() const;
    QString getCurrentFilterDisplayName() const;
    const QString& getSortColumn() const { return sortColumn; }
    bool isSortDescending() const { return sortDescending; }

    // The view shown; null without a session, before the session's first
    // view, and when the current filter's results could not be made.
    std::shared_ptr<const VariantView> getView() const { return view; }
    // False when the current filter's results could not be computed (the
    // view then has no rows), or without a session.
    bool hasCurrentResults() const;
    // Every variant of the session's imported tracks; 0 until known.
    qint64 getSessionVariantCount() const { return sessionVariantCount; }

    Activity getActivity() const;
    // The running task's share done, 0 ... 100.
    int getProgress() const;

Q_SIGNALS:
    // A new view is shown, the current filter or the order changed back
    // after a cancel, or the session went.
    void viewChanged();
    // A task started, went on or ended.
    void activityChanged();
    void searchFinished(const QString& text, const Gix::VariantSearchResult& result);
    // A task failed; `error` names the file.
    void failed(const QString& what, const QString& error);

private:
    // What a view shows.
    struct Shown {
        VariationFilter* filter = nullptr;
        QVariantMap parameters;
        QString sortColumn;
        bool descending = false;
    };

    // Starts a task computing and showing the current filter in the order
    // set; `requested` is what the navigator says meanwhile, until the task
    // knows whether it computes.
    void startShowing(Activity requested = Activity::Opening);
    void startTask(Task* task, Activity activity);
    // Cancels the task running and forgets it; its report changes nothing.
    void dropTask();
    void showFinished(ShowFilterTask* task);
    void searchDone(SearchVariantsTask* task);
    // Puts back the filter, parameters and order of the view shown.
    void restoreShown();
    void sessionDestroyedMeanwhile();

    VariationFilterRegistry* registry;
    VariationFilter* currentFilter = nullptr;
    Session* session = nullptr;
    QMetaObject::Connection sessionDestroyed;
    QHash<QString, QVariantMap> defaultParameters;
    QString sortColumn;
    bool sortDescending = false;

    std::shared_ptr<const VariantView> view;
    Shown shown;
    // Set when the current filter's results could not be made.
    bool unanswered = false;
    qint64 sessionVariantCount = 0;

    QPointer<Task> task;
    Activity activity = Activity::None;
    // Polls the task's progress, which its worker thread sets.
    QTimer progressTimer;
};

} // namespace Gix
