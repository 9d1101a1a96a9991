#pragma once

#include <QPointer>
#include <QString>

#include "MorvCore/variationnavigator.h"

class QDockWidget;
class QMainWindow;

namespace Gix {

class VariationNavigatorWidget;

// The navigator of the GUI: on the first session load it docks its panel
// in the left area of the main window, and reuses that panel for every
// later session. The main window owns the dock; should the navigator go
// first, it takes its dock with it.
//
// The dock opens as wide as the table's columns at their content width, or
// at the width the user last dragged it to ("navigator/dock_width" in the
// user settings), never so narrow that the first two columns are cut. Its
// show/hide action reads "Navigator"; the Window menu lists it.
class VariationNavigatorImpl : public VariationNavigator {
    Q_OBJECT
public:
    VariationNavigatorImpl();
    ~VariationNavigatorImpl() override;

    // Without a current session fails a recovery check with "Session is
    // NULL"; without a main window with "Main window is NULL".
    void onSessionLoaded() override;
    // The count line says that the session loads, until it has loaded or
    // failed to.
    void onSessionLoading(const QString& sessionName) override;
    void onSessionLoadFailed() override;
    // Empties the table; the panel stays.
    void onSessionClosed() override;
    QString getCurrentFilterName() const override;
    VariantRowSelection getCurrentOrder() const override;

    // Null until the first session load, and once the main window has
    // destroyed the dock.
    VariationNavigatorWidget* getWidget() const;
    bool isCreated() const { return created; }

public Q_SLOTS:
    // Opens the report window of the selected SNP in the main window's MDI
    // area; nothing when no cell is selected.
    void sl_onSnpSelectionChanged();

protected:
    // Remembers the dock's width as the user drags it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createDock(QMainWindow* qMainWindow);
    // Once the session's columns are fitted.
    void applyDockWidth(QMainWindow* qMainWindow);

    QPointer<QDockWidget> dock;
    QPointer<VariationNavigatorWidget> widget;
    bool created = false;
    bool dockWidthApplied = false;
    // The session being loaded, named by onSessionLoading(); empty when none
    // is.
    QString loadingSession;
};

} // namespace Gix
