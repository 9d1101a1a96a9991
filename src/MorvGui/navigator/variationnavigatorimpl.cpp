#include "MorvGui/navigator/variationnavigatorimpl.h"

#include <QAction>
#include <QDockWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QMainWindow>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <algorithm>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/recoverycheck.h"
#include "GixCore/globals/settings.h"
#include "MorvCore/filters/variationfilter.h"
#include "MorvCore/filters/variationfiltercontroller.h"
#include "MorvCore/view/variantview.h"
#include "MorvGui/mainwindow/mainwindow.h"
#include "MorvGui/mainwindow/mwmdimanager.h"
#include "MorvGui/report/singlesnpreportwindow.h"
#include "MorvGui/navigator/snptablemodel.h"
#include "MorvGui/navigator/variationnavigatorwidget.h"

namespace Gix {

namespace {

const QLatin1String kDockWidthKey("navigator/dock_width");
// The SNP and where it lies: a dock narrower than these is of no use.
constexpr int kLeastShownColumns = 2;
// Nine digits: the longest human chromosome has 248,956,422 bases.
constexpr qint64 kWidestPosition = 999999999;
// dbSNP's identifiers have reached ten digits.
const QLatin1String kWidestPublicId("rs9999999999");

Settings* userSettings() {
    return AppContext::instance->getSettings();
}

// Wider values than the first screen's may come further down; the column
// makes room for them from the start, so that scrolling never brings the
// horizontal scroll bar. Empty where the header is the measure.
QString widestPlausibleText(const QAbstractItemModel* model, int section) {
    const auto* snpModel = qobject_cast<const SnpTableModel*>(model);
    const VariantColumn* column = snpModel == nullptr ? nullptr : snpModel->column(section);
    if (column == nullptr) {
        return QString();
    }
    if (column->id == QLatin1String(VariantColumns::kPosition)) {
        return SnpTableModel::groupedNumber(kWidestPosition);
    }
    if (column->id == QLatin1String(VariantColumns::kPublicId)) {
        return kWidestPublicId;
    }
    return QString();
}

// What the view's item delegate asks for a cell showing `text`.
int cellWidth(const QTableView* table, const QString& text) {
    QStyleOptionViewItem option;
    option.initFrom(table);
    option.font = table->font();
    option.fontMetrics = table->fontMetrics();
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = text;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    return table->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), table).width();
}

// Each column's header, the cells of the rows that a screen shows from the
// top, and the column's widest plausible value. Further rows are not read:
// each window of the controller's cache costs a query.
QList<int> fittedColumnWidths(const QTableView* table) {
    const QAbstractItemModel* model = table->model();
    if (model == nullptr) {
        return {};
    }
    const QHeaderView* header = table->horizontalHeader();
    const int rowHeight = std::max(1, table->verticalHeader()->defaultSectionSize());
    const int rows = std::min(model->rowCount(), table->screen()->availableGeometry().height() / rowHeight + 1);
    // As resizeColumnToContents(): the grid line is drawn inside the cell.
    const int grid = table->showGrid() ? 1 : 0;
    QList<int> widths;
    for (int column = 0; column < model->columnCount(); column++) {
        int width = header->sectionSizeHint(column);
        const QString widest = widestPlausibleText(model, column);
        if (!widest.isEmpty()) {
            width = std::max(width, cellWidth(table, widest) + grid);
        }
        for (int row = 0; row < rows; row++) {
            width = std::max(width, table->sizeHintForIndex(model->index(row, column)).width() + grid);
        }
        widths.append(width);
    }
    return widths;
}

void fitColumns(QTableView* table) {
    const QList<int> widths = fittedColumnWidths(table);
    for (int column = 0; column < widths.size(); column++) {
        table->setColumnWidth(column, widths[column]);
    }
}

// The panel width that shows columns of these widths whole beside the
// vertical scroll bar, which any session of more than a screenful of rows
// shows. A docked dock is as wide as its panel.
int panelWidth(const VariationNavigatorWidget* widget, const QList<int>& columnWidths) {
    const QTableView* table = widget->getSnpTableView();
    int width = 0;
    for (int columnWidth : columnWidths) {
        width += columnWidth;
    }
    if (!table->verticalHeader()->isHidden()) {
        width += table->verticalHeader()->width();
    }
    width += 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
    const QStyle* style = table->style();
    if (style->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, table)) {
        width += style->pixelMetric(QStyle::PM_ScrollView_ScrollBarSpacing, nullptr, table);
    }
    const QMargins margins = widget->layout() == nullptr ? QMargins() : widget->layout()->contentsMargins();
    return width + margins.left() + margins.right();
}

} // namespace

VariationNavigatorImpl::VariationNavigatorImpl() = default;

// The panel's connections point at this navigator.
VariationNavigatorImpl::~VariationNavigatorImpl() {
    delete dock;
}

void VariationNavigatorImpl::onSessionLoaded() {
    Session* session = AppContext::instance->getSession();
    RECOVERY_CHECK(session != nullptr, QStringLiteral("Session is NULL"), );
    if (widget != nullptr) {
        loadingSession.clear();
        widget->attachSession(session);
        return;
    }
    MainWindow* mainWindow = AppContext::instance->getMainWindow();
    QMainWindow* qMainWindow = mainWindow == nullptr ? nullptr : mainWindow->getQMainWindow();
    RECOVERY_CHECK(qMainWindow != nullptr, QStringLiteral("Main window is NULL"), );
    createDock(qMainWindow);
    widget->showLoading(loadingSession);
    loadingSession.clear();
    widget->attachSession(session);
}

void VariationNavigatorImpl::createDock(QMainWindow* qMainWindow) {
    dock = new QDockWidget();
    dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    widget = new VariationNavigatorWidget(this, dock);
    dock->setWidget(widget);
    dock->setWindowTitle(widget->windowTitle());
    // After the title: the dock copies every new title into its action.
    dock->toggleViewAction()->setText(tr("Navigator"));
    dock->installEventFilter(this);

    QTableView* table = widget->getSnpTableView();
    table->horizontalHeader()->setStretchLastSection(true);
    // The view forgets the widths whenever it makes the columns anew: at its
    // first model, and each time a computation takes the rows away and gives
    // them back; a model reset that keeps the columns keeps the widths.
    // Queued: the header hears of a new model before the view can read it.
    // The dock takes its width once, from the first rows it shows: they
    // come from a task, after the dock is made.
    connect(
        table->horizontalHeader(), &QHeaderView::sectionCountChanged, table,
        [this, table, qMainWindow] {
            fitColumns(table);
            if (!dockWidthApplied && table->horizontalHeader()->count() > 0) {
                dockWidthApplied = true;
                applyDockWidth(qMainWindow);
            }
        },
        Qt::QueuedConnection);

    qMainWindow->addDockWidget(Qt::LeftDockWidgetArea, dock);
    // Docked into a window that is already shown, it would wait for the
    // next relayout to appear.
    dock->show();
    created = true;
}

// From the fitted widths rather than the sections' sizes: the last section
// stretches over whatever room the dock has now.
void VariationNavigatorImpl::applyDockWidth(QMainWindow* qMainWindow) {
    const QList<int> columnWidths = fittedColumnWidths(widget->getSnpTableView());
    const int least = panelWidth(widget, columnWidths.mid(0, kLeastShownColumns));
    Settings* settings = userSettings();
    const int dragged = settings == nullptr ? 0 : settings->getValue(kDockWidthKey, 0).toInt();
    const int width = dragged > 0 ? std::max(dragged, least) : panelWidth(widget, columnWidths);
    // Applied at the layout's next pass, within the room the window has.
    qMainWindow->resizeDocks({dock}, {width}, Qt::Horizontal);
}

// Only the user's drag of the separator resizes the docked dock while the
// left button is held; the layout's own passes (a resized main window, the
// width applied above) come without it and are not the user's choice. A
// floating dock's width says nothing of the docked one's.
// The filter watches the dock alone; it also hears the events of the
// dock's destruction, when the dock is a QDockWidget no more, so it asks the
// object rather than reading the guarded pointer.
bool VariationNavigatorImpl::eventFilter(QObject* watched, QEvent* event) {
    const auto* watchedDock = event->type() == QEvent::Resize ? qobject_cast<QDockWidget*>(watched) : nullptr;
    if (watchedDock != nullptr && !watchedDock->isFloating() &&
        QGuiApplication::mouseButtons().testFlag(Qt::LeftButton)) {
        const auto* resize = static_cast<const QResizeEvent*>(event);
        Settings* settings = userSettings();
        if (settings != nullptr && resize->size().width() != resize->oldSize().width()) {
            settings->setValue(kDockWidthKey, resize->size().width());
        }
    }
    return VariationNavigator::eventFilter(watched, event);
}

// Before the first load the panel is yet to be made: it takes the name when
// it is.
void VariationNavigatorImpl::onSessionLoading(const QString& sessionName) {
    loadingSession = sessionName;
    if (widget != nullptr) {
        widget->showLoading(sessionName);
    }
}

void VariationNavigatorImpl::onSessionLoadFailed() {
    loadingSession.clear();
    if (widget != nullptr) {
        widget->showLoading(QString());
    }
}

void VariationNavigatorImpl::onSessionClosed() {
    if (widget != nullptr) {
        widget->detachSession();
    }
}

// What the table lists, whatever is being computed meanwhile.
QString VariationNavigatorImpl::getCurrentFilterName() const {
    const std::shared_ptr<const VariantView> view = widget == nullptr ? nullptr : widget->getModel()->getView();
    return view == nullptr ? VariationNavigator::getCurrentFilterName() : view->filterName();
}

VariantRowSelection VariationNavigatorImpl::getCurrentOrder() const {
    const std::shared_ptr<const VariantView> view = widget == nullptr ? nullptr : widget->getModel()->getView();
    if (view == nullptr) {
        return VariationNavigator::getCurrentOrder();
    }
    return VariantRowSelection{view->sortColumn(), view->isDescending(), {}, widget->shownColumnIds()};
}

VariationNavigatorWidget* VariationNavigatorImpl::getWidget() const {
    return widget;
}

void VariationNavigatorImpl::sl_onSnpSelectionChanged() {
    if (widget == nullptr) {
        return;
    }
    const QList<GixVariant> variants = widget->getSelectedVariants();
    if (variants.isEmpty()) {
        return;
    }
    MainWindow* mainWindow = AppContext::instance->getMainWindow();
    MWMDIManager* mdiManager = mainWindow == nullptr ? nullptr : mainWindow->getMDIManager();
    RECOVERY_CHECK(mdiManager != nullptr, QStringLiteral("MDI manager is NULL"), );
    const VariantRow row = widget->getModel()->rowAt(widget->getSelectedRow());
    mdiManager->addMDIWindow(new SingleSnpReportWindow(row.variant, row.track, row.chromosome));
}

} // namespace Gix
