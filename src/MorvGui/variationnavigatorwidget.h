#pragma once

#include <QList>
#include <QWidget>

#include <functional>

#include "GixCore/dbi/gixvariant.h"

class QComboBox;
class QLineEdit;
class QTableView;
class QToolButton;

namespace Gix {

class GixOpStatus;
class Session;
class SnpTableModel;
class VariationFilter;
class VariationFilterController;
class VariationNavigatorImpl;

// The navigator's panel: the filter chooser, the button that opens the
// current filter's parameters dialog, a text filter field that nothing reads
// yet, and the table of the SNPs that the current filter lets through.
// Made on the first session load and reused for every later one; a
// double-click in the table goes to the navigator.
//
// While the filters are computed, a modal progress dialog stands over the
// main window, which keeps repainting; the table shows no rows meanwhile.
// Computations run inside a task's report stage (the session load's, or a
// RecomputeFilterTask's), so that no session close or shutdown can start
// while the events go on.
class VariationNavigatorWidget : public QWidget {
    Q_OBJECT
public:
    VariationNavigatorWidget(VariationNavigatorImpl* navigator, QWidget* parent);

    // Recomputes every filter over the session's tracks and shows the
    // current filter's rows. The session is not owned.
    void attachSession(Session* session);
    // Recomputes `filter` after its parameters changed and shows the current
    // filter's rows.
    void recomputeFilter(VariationFilter* filter);
    // Empties the table and lets go of the session's stores; called before
    // the session closes.
    void detachSession();

    // The variant of the first selected cell's row; empty when nothing is
    // selected.
    QList<GixVariant> getSelectedVariants();
    // The row of the first selected cell; -1 when nothing is selected.
    int getSelectedRow() const;
    VariationFilterController* getController() const { return controller; }

protected Q_SLOTS:
    void sl_filterNameChanged(const QString& currentName);
    // Runs the current filter's parameters dialog; an accepted change is
    // recomputed by a RecomputeFilterTask.
    void sl_filterProperties();

private:
    void buildForm();
    // Runs `compute`, a controller call that computes filters, under the
    // progress dialog, then shows the controller's rows again.
    void runComputation(const QString& label, const std::function<void(GixOpStatus&)>& compute);

    QComboBox* filtersBox = nullptr;
    QToolButton* setupFilterButton = nullptr;
    QLineEdit* textFilterEdit = nullptr;
    QTableView* snpTableView = nullptr;
    VariationFilterController* controller;
    SnpTableModel* model;
};

} // namespace Gix
