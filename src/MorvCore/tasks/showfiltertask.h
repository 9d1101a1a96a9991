#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/globals/task.h"

namespace Gix {

class VariantView;
class VariationFilter;

// Makes the view the navigator shows next, on a worker thread: computes the
// filter's results when the session stores none that answer its parameters
// (FilterRunner::computeResults, with progress), opens the view of them in
// the order asked for, and notes the filter as the one shown last. Given a
// view of the same results, it only orders that view anew. A cancel leaves
// the session file as it was; the view is then not made.
class ShowFilterTask : public Task {
    Q_OBJECT
public:
    // What run() does now, for the navigator to say.
    enum class Phase { Checking, Computing, Sorting, Reading };

    // `filter` is a copy of the filter to show, for this task alone (see
    // VariationFilter::clone()); its results are those stored under its
    // filter name. `sortColumn` names a column as VariantView::sortedBy()
    // takes it.
    ShowFilterTask(const GixDbiConnection& session, const GixDbiConnection& genome,
                   std::unique_ptr<VariationFilter> filter, const QString& sortColumn, bool descending);
    // Orders the rows of `view` anew.
    ShowFilterTask(std::shared_ptr<const VariantView> view, const QString& sortColumn, bool descending);
    ~ShowFilterTask() override;

    void run() override;
    // Tells whoever waits for the view, on the GUI thread.
    ReportResult report() override;

    Phase getPhase() const { return phase.load(); }
    // After the run stage: the view made, null when canceled or failed.
    std::shared_ptr<const VariantView> getView() const { return view; }
    // After the run stage: every variant of the session's imported tracks.
    qint64 getSessionVariantCount() const { return sessionVariantCount; }

Q_SIGNALS:
    // From report(), canceled or not.
    void si_reported();

private:
    void show();

    GixDbiConnection sessionConnection;
    GixDbiConnection genomeConnection;
    std::unique_ptr<VariationFilter> filter;
    std::shared_ptr<const VariantView> reordered;
    // A VariantColumn's id; empty: table order.
    QString sortColumn;
    bool descending = false;
    std::atomic<Phase> phase{Phase::Checking};
    std::shared_ptr<const VariantView> view;
    qint64 sessionVariantCount = 0;
};

// Looks a text up among the rows of a view on a worker thread, building the
// search indexes its tracks lack first (VariantSearch).
class SearchVariantsTask : public Task {
    Q_OBJECT
public:
    SearchVariantsTask(std::shared_ptr<const VariantView> view, const QString& text);
    ~SearchVariantsTask() override;

    void run() override;
    ReportResult report() override;

    const QString& getText() const { return text; }
    std::shared_ptr<const VariantView> getView() const { return view; }
    // After the run stage.
    const struct VariantSearchResult& getResult() const;
    bool isIndexing() const { return indexing.load(); }

Q_SIGNALS:
    void si_reported();

private:
    std::shared_ptr<const VariantView> view;
    QString text;
    std::unique_ptr<struct VariantSearchResult> result;
    std::atomic<bool> indexing{false};
};

} // namespace Gix
