/*
 * Keeps the navigator's dock panel and connects it with the session and the application's windows.
 * The first loaded session creates the panel, and each load attaches its session to it; closing a
 * session only detaches it, so the panel is used again for the next one. Before the panel exists,
 * the getters answer with the base class's values and the selection slot does nothing.
 */
#include "MorvGui/variationnavigatorimpl.h"

#include <QDockWidget>
#include <QMainWindow>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/recoverycheck.h"
#include "MorvCore/filters/variationfilter.h"
#include "MorvCore/filters/variationfiltercontroller.h"
#include "MorvGui/mainwindow.h"
#include "MorvGui/mwmdimanager.h"
#include "MorvGui/singlesnpreportwindow.h"
#include "MorvGui/variationnavigatorwidget.h"

namespace Gix {

VariationNavigatorImpl::VariationNavigatorImpl() = default;

// The panel's connections point at this navigator.
VariationNavigatorImpl::~VariationNavigatorImpl() {
    // The navigator widget is a child of the dock and goes with it.
    delete dock;
}

void VariationNavigatorImpl::onSessionLoaded() {
    Session* session = AppContext::instance->getSession();
    RECOVERY_CHECK(session != nullptr, QStringLiteral("Session is NULL"), );
    if (widget == nullptr) {
        MainWindow* mainWindow = AppContext::instance->getMainWindow();
        QMainWindow* qMainWindow = mainWindow == nullptr ? nullptr : mainWindow->getQMainWindow();
        // Checked before anything is created, so that widget is still null after a failure and the
        // next load tries again.
        RECOVERY_CHECK(qMainWindow != nullptr, QStringLiteral("Main window is NULL"), );
        dock = new QDockWidget();
        dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        widget = new VariationNavigatorWidget(this, dock);
        dock->setWidget(widget);
        dock->setWindowTitle(widget->windowTitle());
        qMainWindow->addDockWidget(Qt::LeftDockWidgetArea, dock);
        // Docked into a window that is already shown, it would wait for the
        // next relayout to appear.
        dock->show();
        created = true;
    }
    // Runs for each load, not just the first. It computes the filters under a progress dialog
    // before it returns, so the dock is set up and shown beforehand.
    widget->attachSession(session);
}

void VariationNavigatorImpl::onSessionClosed() {
    if (widget != nullptr) {
        widget->detachSession();
    }
}

QString VariationNavigatorImpl::getCurrentFilterName() const {
    const VariationFilter* filter = widget == nullptr ? nullptr : widget->getController()->getCurrentFilter();
    return filter == nullptr ? VariationNavigator::getCurrentFilterName() : filter->getFilterName();
}

VariantRowSelection VariationNavigatorImpl::getCurrentOrder() const {
    if (widget == nullptr) {
        return VariationNavigator::getCurrentOrder();
    }
    const VariationFilterController* controller = widget->getController();
    // The row spans stay empty, as this answers for the order alone; the widget's export fills
    // them from the selection.
    return VariantRowSelection{controller->getSortKey(), controller->isSortDescending(), {}};
}

VariationNavigatorWidget* VariationNavigatorImpl::getWidget() const {
    return widget;
}

void VariationNavigatorImpl::sl_onSnpSelectionChanged() {
    if (widget == nullptr) {
        return;
    }
    // Holds one variant at most, however many rows are selected: the current row's if it is
    // selected, else that of the topmost selected row.
    const QList<GixVariant> variants = widget->getSelectedVariants();
    if (variants.isEmpty()) {
        return;
    }
    MainWindow* mainWindow = AppContext::instance->getMainWindow();
    MWMDIManager* mdiManager = mainWindow == nullptr ? nullptr : mainWindow->getMDIManager();
    RECOVERY_CHECK(mdiManager != nullptr, QStringLiteral("MDI manager is NULL"), );
    // Chosen by the same rule as the variant above, so track and chromosome belong to it. With
    // rows 4 to 6 selected and 5 current this is 5; with the current row outside the selection it
    // is 4. It cannot be -1 here, since the list was not empty.
    const int row = widget->getSelectedRow();
    VariationFilterController* controller = widget->getController();
    mdiManager->addMDIWindow(
        new SingleSnpReportWindow(variants.first(), controller->getTrack(row), controller->getChromosomeName(row)));
}

} // namespace Gix
