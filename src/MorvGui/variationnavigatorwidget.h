#pragma once

#include <QList>
#include <QWidget>

#include "GixCore/dbi/gixvariant.h"

class QComboBox;
class QLineEdit;
class QTableView;
class QToolButton;

namespace Gix {

class Session;
class SnpTableModel;
class VariationFilterController;
class VariationNavigatorImpl;

// The navigator's panel: the filter chooser, the button that opens the
// current filter's parameters dialog, a text filter field that nothing reads
// yet, and the table of the SNPs that the current filter lets through.
// Made on the first session load and reused for every later one; a
// double-click in the table goes to the navigator.
class VariationNavigatorWidget : public QWidget {
    Q_OBJECT
public:
    VariationNavigatorWidget(VariationNavigatorImpl* navigator, QWidget* parent);

    // Recomputes every filter over the session's tracks and shows the
    // current filter's rows. The session is not owned.
    void attachSession(Session* session);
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
    // Runs the current filter's parameters dialog; the GUI is blocked while
    // an accepted change is recomputed.
    void sl_filterProperties();

private:
    void buildForm();

    QComboBox* filtersBox = nullptr;
    QToolButton* setupFilterButton = nullptr;
    QLineEdit* textFilterEdit = nullptr;
    QTableView* snpTableView = nullptr;
    VariationFilterController* controller;
    SnpTableModel* model;
};

} // namespace Gix
