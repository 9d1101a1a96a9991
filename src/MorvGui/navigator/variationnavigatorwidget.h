#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include "GixCore/dbi/gixvariant.h"
#include "MorvCore/filters/variationfiltercontroller.h"

class QComboBox;
class QProgressBar;
class QLabel;
class QLineEdit;
class QMenu;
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
// current filter's parameters dialog, the search field, and the table of
// the SNPs that the current filter lets through, sorted by the column whose
// header was clicked. Enter in the search field selects the first row
// found and, again, the next; a gene found offers its span as a region.
// Made on the first session load and reused for every later one. Under the
// chooser a label gives the current filter's parameters; under the table a
// line counts the view's rows against every SNP of the session, naming the
// parameters ("3 of 15 SNPs in introns"), or says which session loads.
//
// The table's columns are chosen in its header's context menu, from those
// of the session (VariantColumns), and ordered by dragging their headers;
// the choice is remembered per session file in the application's settings,
// which unlike the session file no task holds.
//
// The table selects whole rows, several at a time. A double-click, Return
// or Enter, or "Open report" in the rows' context menu opens the report of
// the current row through the navigator; Ctrl+C or "Copy" puts the selected
// rows on the clipboard, tab separated under a header line, the columns as
// shown, read row by row
// through the controller's cache; "Export selected..." writes them to a file
// in the table's order.
//
// Filters are computed, sorted and searched by the controller's tasks on
// worker threads: meanwhile the window takes input, the table keeps the view
// before, and the count line says what is being done with its progress and
// a Cancel button beside it.
class VariationNavigatorWidget : public QWidget {
    Q_OBJECT
public:
    VariationNavigatorWidget(VariationNavigatorImpl* navigator, QWidget* parent);

    // Shows the session's current filter, computing it when its stored
    // results do not answer. The session is not owned.
    void attachSession(Session* session);
    // Empties the table and lets go of the session's stores; called before
    // the session closes.
    void detachSession();
    // The count line names the session being loaded (empty: none), instead
    // of the count of the session before it.
    void showLoading(const QString& sessionName);

    // The variant of getSelectedRow(); empty when nothing is selected.
    QList<GixVariant> getSelectedVariants();
    // The current row when it is selected, else the first selected row; -1
    // when nothing is selected.
    int getSelectedRow() const;
    VariationFilterController* getController() const { return controller; }
    SnpTableModel* getModel() const { return model; }
    QTableView* getSnpTableView() const { return snpTableView; }
    // The ids of the columns shown, in the order shown.
    QStringList shownColumnIds() const;
    // The header's menu of columns, filled for the view shown.
    QMenu* columnMenuForView();

protected:
    // Return, Enter and Ctrl+C in the table.
    bool eventFilter(QObject* watched, QEvent* event) override;

protected Q_SLOTS:
    // `filterId` as the filter registry knows it.
    void sl_filterNameChanged(const QString& filterId);
    // Runs the current filter's parameters dialog; an accepted change is
    // computed and shown.
    void sl_filterProperties();

private:
    void buildForm();
    void buildContextMenu();
    // The current filter's parameters, and the rows the view offers against
    // the session's SNPs, or what the controller is doing, or which session
    // loads.
    void updateCountLabel();
    // The controller's view, filter and order, shown.
    void showView();
    void showSearchResult(const QString& text, const VariantSearchResult& result);
    void goToNextMatch();
    void updateParametersButton();
    void sortRows(int column, Qt::SortOrder order);
    void showSortIndicator();
    void showColumnMenu(const QPoint& position);
    void chooseSampleColumns();
    // Shows and remembers the columns with these ids, in this order.
    void applyColumns(const QStringList& ids);
    void setColumnShown(const QString& id, bool shown);
    void searchNext();
    void forgetSearch();
    void showOnlySearchedGene();
    void exportSelectedRows();
    void copySelectedRows();
    // Over a row only: elsewhere there is nothing to act on.
    void showContextMenu(const QPoint& position);

    QComboBox* filtersBox = nullptr;
    QToolButton* setupFilterButton = nullptr;
    QLineEdit* textFilterEdit = nullptr;
    QLabel* searchLabel = nullptr;
    QToolButton* showGeneButton = nullptr;
    QTableView* snpTableView = nullptr;
    QLabel* filterParametersLabel = nullptr;
    QLabel* countLabel = nullptr;
    QProgressBar* progressBar = nullptr;
    QToolButton* cancelButton = nullptr;
    QMenu* contextMenu = nullptr;
    QMenu* columnMenu = nullptr;
    // The settings key of the session's columns; empty without a session.
    QString columnsKey;
    VariationNavigatorImpl* navigator;
    VariationFilterController* controller;
    SnpTableModel* model;
    // The text searchResult answers; empty when no search stands.
    QString searchedText;
    VariantSearchResult searchResult;
    int matchIndex = -1;
    // The session being loaded; empty when none is.
    QString loadingSession;
};

} // namespace Gix
