#include "MorvGui/variationnavigatorwidget.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/logcategories.h"
#include "GixCore/globals/recoverycheck.h"
#include "GixCore/globals/taskscheduler.h"
#include "MorvCore/filters/allvariantsfilter.h"
#include "MorvCore/filters/genefilter.h"
#include "MorvCore/filters/genelocation.h"
#include "MorvCore/filters/simplevariationfilter.h"
#include "MorvCore/filters/variationfilter.h"
#include "MorvCore/filters/variationfiltercontroller.h"
#include "MorvCore/filters/variationfilterregistry.h"
#include "MorvCore/filters/variationfilterwidget.h"
#include "MorvGui/exportvariantsdialog.h"
#include "MorvGui/mainwindow.h"
#include "MorvGui/recomputefiltertask.h"
#include "MorvGui/snptablemodel.h"
#include "MorvGui/variationfilterdialogcontroller.h"
#include "MorvGui/variationnavigatorimpl.h"

namespace Gix {

namespace {

// Starts from the application's default font, so the family follows the desktop and just the size
// and slant are set here.
QFont pointSizeFont(int pointSize, bool italic = false) {
    QFont font;
    font.setPointSize(pointSize);
    font.setItalic(italic);
    return font;
}

// Pixels above and below a row's text.
constexpr int kRowPadding = 6;

// The controller reports its share done in percent.
constexpr int kProgressMaximum = 100;

// A progress dialog that the user cannot close: hiding it would end its
// modality and let input reach the main window in the middle of a
// computation. It goes when its owner destroys it.
class ComputationProgressDialog : public QProgressDialog {
public:
    ComputationProgressDialog(const QString& label, QWidget* parent)
        : QProgressDialog(label, QString(), 0, kProgressMaximum, parent) {
        setObjectName(QStringLiteral("filterProgressDialog"));
        setWindowTitle(VariationNavigatorWidget::tr("Variation Navigator"));
        setWindowModality(Qt::ApplicationModal);
        setCancelButton(nullptr);
        // With Qt's defaults, a value equal to the maximum resets and hides the dialog. A report
        // of 100 percent can come before the computation has returned, so both reactions are
        // switched off.
        setAutoReset(false);
        setAutoClose(false);
        // Qt otherwise holds a progress dialog back for its first few seconds, during which the
        // main window would take input.
        setMinimumDuration(0);
    }

    // Escape.
    void reject() override {}

protected:
    // Closing through the window's frame comes this way rather than through reject(), so both
    // paths have to be shut.
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// Over the main window; over the panel's own window without one.
QWidget* progressParent(QWidget* panel) {
    // Looked up at each call and not kept, as there may be no main window at the time, or one
    // without a QMainWindow.
    MainWindow* mainWindow = AppContext::instance->getMainWindow();
    QMainWindow* qMainWindow = mainWindow == nullptr ? nullptr : mainWindow->getQMainWindow();
    return qMainWindow != nullptr ? static_cast<QWidget*>(qMainWindow) : panel->window();
}

// The controller reports storage errors (a full disk, a file another
// process holds) only on the status, naming the session file; an empty
// table alone would read as "no SNP passes". Not modal for the caller: the
// box opens and the navigator goes on.
void reportFailure(const QString& what, const GixOpStatus& os, QWidget* panel) {
    // Callers pass their status here after each controller call without testing it first, so a
    // status without an error must pass silently.
    if (!os.hasError()) {
        return;
    }
    coreLog.error(QStringLiteral("%1: %2").arg(what, os.getError()));
    auto* box = new QMessageBox(QMessageBox::Critical, VariationNavigatorWidget::tr("Variation Navigator"),
                                what + QLatin1Char('\n') + os.getError(), QMessageBox::Ok, progressParent(panel));
    box->setObjectName(QStringLiteral("navigatorErrorBox"));
    // The box is created on the heap and nobody keeps its pointer; this attribute frees it once
    // the user closes it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, whereas exec() would hold the caller in a nested event loop until
    // the box is closed.
    box->open();
}

// The Enter key of the number pad carries the keypad modifier, which is therefore masked out. With
// Shift, Ctrl or Alt held the key is not claimed and keeps its usual meaning in the table.
bool isReturnKey(const QKeyEvent* event) {
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The selected rows as first and last row, in table order, overlaps merged.
// Taken from the selection's ranges rather than its indexes, which would
// cost one index per cell of a selection that may span every row.
QList<std::pair<int, int>> selectedRowSpans(const QItemSelection& selection) {
    // Ranges 5-9, 2-3 and 4-4 become 2-3, 4-4, 5-9 after sorting and a single span 2-9 after
    // merging. An empty selection gives an empty list.
    QList<std::pair<int, int>> spans;
    for (const QItemSelectionRange& range : selection) {
        spans.append({range.top(), range.bottom()});
    }
    // Pairs sort by first row, then by last. The merge below compares a span with the last merged
    // one alone, which is enough only in this order.
    std::sort(spans.begin(), spans.end());
    QList<std::pair<int, int>> merged;
    for (const auto& span : spans) {
        // The added 1 also joins spans that merely touch: 2-3 and 4-4 leave no row between them.
        if (!merged.isEmpty() && span.first <= merged.last().second + 1) {
            // A span may lie inside the one before it: after 2-9, the span 3-5 must not pull the
            // end back to 5.
            merged.last().second = std::max(merged.last().second, span.second);
        } else {
            merged.append(span);
        }
    }
    return merged;
}

// A header line, then one line per row; cells tab separated.
QString tabSeparatedRows(const QAbstractItemModel& model, const QList<std::pair<int, int>>& spans) {
    const int columnCount = model.columnCount();
    QStringList cells;
    for (int column = 0; column < columnCount; column++) {
        cells.append(model.headerData(column, Qt::Horizontal).toString());
    }
    QString text = cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    // Both ends of a span are inclusive, so a single selected row 7 arrives as 7-7 and gives one
    // line.
    for (const auto& [first, last] : spans) {
        for (int row = first; row <= last; row++) {
            cells.clear();
            for (int column = 0; column < columnCount; column++) {
                // Takes the model's edit value, not its display text, so formatting meant for the
                // screen does not have to be undone by whoever pastes the cells.
                cells.append(model.index(row, column).data(Qt::EditRole).toString());
            }
            text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
        }
    }
    return text;
}

// How the navigator words a filter's parameters: under the chooser, and
// after the count of the rows they let through.
struct ParametersWording {
    QString label;
    QString countSuffix;
};

// In the order of GeneFilter::locationNames(); each says what the location
// lets through, as README defines it: "Any" passes every SNP, "Coding
// region (CDS)" the SNPs in an exon inside the coding region, "Untranslated
// region (UTR)" those in an exon outside it or of a transcript without one.
QString geneLocationSuffix(GeneLocation location) {
    switch (location) {
    case GeneLocation::Any:
        return VariationNavigatorWidget::tr("anywhere");
    case GeneLocation::Gene:
        return VariationNavigatorWidget::tr("in genes");
    case GeneLocation::Exon:
        return VariationNavigatorWidget::tr("in exons");
    case GeneLocation::Cds:
        return VariationNavigatorWidget::tr("in coding exons");
    case GeneLocation::Utr:
        return VariationNavigatorWidget::tr("in untranslated exons");
    case GeneLocation::Intron:
        return VariationNavigatorWidget::tr("in introns");
    case GeneLocation::Intergenic:
        return VariationNavigatorWidget::tr("outside genes");
    }
    return QString();
}

// The filter holds a word; the user reads its label.
ParametersWording geneWording(const GeneFilter* filter) {
    const QString stored = filter->getLocation();
    const std::optional<GeneLocation> location = GeneLocations::fromStored(stored);
    if (!location.has_value()) {
        return {stored, VariationNavigatorWidget::tr("at location \"%1\"").arg(stored)};
    }
    return {GeneLocations::label(*location), geneLocationSuffix(*location)};
}

// Positions as the table shows them; an end at the largest position is no
// end, a start at 0 no start.
ParametersWording regionWording(const SimpleVariationFilter* filter) {
    const QString chromosome = filter->getChromosome();
    const QString start = SnpTableModel::groupedNumber(filter->getStartPos());
    const QString end = SnpTableModel::groupedNumber(filter->getEndPos());
    const bool openEnd = filter->getEndPos() == std::numeric_limits<qint64>::max();
    const bool whole = openEnd && filter->getStartPos() == 0;
    QString region;
    if (chromosome.isEmpty()) {
        region = whole     ? VariationNavigatorWidget::tr("the whole genome")
                 : openEnd ? VariationNavigatorWidget::tr("every chromosome from %1").arg(start)
                           : VariationNavigatorWidget::tr("positions %1-%2 of every chromosome").arg(start, end);
    } else {
        region = whole     ? chromosome
                 : openEnd ? VariationNavigatorWidget::tr("%1 from %2").arg(chromosome, start)
                           : VariationNavigatorWidget::tr("%1:%2-%3").arg(chromosome, start, end);
    }
    return {region, VariationNavigatorWidget::tr("in %1").arg(region)};
}

// Nothing for a filter without parameters.
ParametersWording parametersWording(const VariationFilter* filter) {
    if (const auto* gene = qobject_cast<const GeneFilter*>(filter)) {
        return geneWording(gene);
    }
    if (const auto* region = qobject_cast<const SimpleVariationFilter*>(filter)) {
        return regionWording(region);
    }
    return {};
}

} // namespace

VariationNavigatorWidget::VariationNavigatorWidget(VariationNavigatorImpl* navigator, QWidget* parent)
    : QWidget(parent),
      navigator(navigator),
      controller(new VariationFilterController(AppContext::instance->getVariationFilterRegistry(), this)),
      model(new SnpTableModel(this)) {
    buildForm();
    buildContextMenu();
    connect(snpTableView, &QTableView::doubleClicked, navigator, &VariationNavigatorImpl::sl_onSnpSelectionChanged);
    connect(snpTableView, &QTableView::customContextMenuRequested, this, &VariationNavigatorWidget::showContextMenu);
    // The items show display names and carry the filters' ids.
    connect(filtersBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { sl_filterNameChanged(filtersBox->itemData(index).toString()); });
    connect(setupFilterButton, &QToolButton::clicked, this, &VariationNavigatorWidget::sl_filterProperties);
    connect(textFilterEdit, &QLineEdit::returnPressed, this, &VariationNavigatorWidget::searchNext);
    connect(textFilterEdit, &QLineEdit::textEdited, this, &VariationNavigatorWidget::forgetSearch);
    connect(showGeneButton, &QToolButton::clicked, this, &VariationNavigatorWidget::showOnlySearchedGene);
    connect(snpTableView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            &VariationNavigatorWidget::sortRows);
}

void VariationNavigatorWidget::buildForm() {
    setObjectName(QStringLiteral("VariationNavigatorWidget"));
    resize(439, 563);
    setWindowTitle(tr("Variation Navigator"));

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    verticalLayout->addLayout(horizontalLayout);

    auto* label = new QLabel(tr("Current Filter"), this);
    label->setObjectName(QStringLiteral("label"));
    label->setFont(pointSizeFont(10));
    horizontalLayout->addWidget(label);
    filtersBox = new QComboBox(this);
    filtersBox->setObjectName(QStringLiteral("filtersBox"));
    filtersBox->setFont(pointSizeFont(10));
    // Wide enough for its longest entry, never cut.
    filtersBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    horizontalLayout->addWidget(filtersBox);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    setupFilterButton = new QToolButton(this);
    setupFilterButton->setObjectName(QStringLiteral("setupFilterButton"));
    setupFilterButton->setText(tr("Parameters"));
    horizontalLayout->addWidget(setupFilterButton);
    // On a line of its own, right under the chooser: a region beside it
    // would squeeze the chooser in a dock of the table's width.
    filterParametersLabel = new QLabel(this);
    filterParametersLabel->setObjectName(QStringLiteral("filterParametersLabel"));
    filterParametersLabel->setFont(pointSizeFont(10));
    filterParametersLabel->setWordWrap(true);
    filterParametersLabel->setVisible(false);
    verticalLayout->addWidget(filterParametersLabel);

    auto* searchLayout = new QHBoxLayout();
    searchLayout->setObjectName(QStringLiteral("searchLayout"));
    verticalLayout->addLayout(searchLayout);
    textFilterEdit = new QLineEdit(this);
    textFilterEdit->setObjectName(QStringLiteral("textFilterEdit"));
    textFilterEdit->setPlaceholderText(tr("Look for..."));
    textFilterEdit->setToolTip(tr("An SNP id (rs123), a position (26300, chr1:26,300), or a gene or transcript "
                                  "name; Enter again goes to the next match"));
    textFilterEdit->setClearButtonEnabled(true);
    textFilterEdit->setEnabled(false);
    textFilterEdit->setFont(pointSizeFont(10));
    searchLayout->addWidget(textFilterEdit, 1);
    // What the search found, on a line of its own under the field: a gene's
    // name and span would leave the field no room beside them.
    auto* searchResultLayout = new QHBoxLayout();
    searchResultLayout->setObjectName(QStringLiteral("searchResultLayout"));
    verticalLayout->addLayout(searchResultLayout);
    searchLabel = new QLabel(this);
    searchLabel->setObjectName(QStringLiteral("searchLabel"));
    searchLabel->setFont(pointSizeFont(10));
    searchLabel->setWordWrap(true);
    searchLabel->setVisible(false);
    searchResultLayout->addWidget(searchLabel, 1);
    showGeneButton = new QToolButton(this);
    showGeneButton->setObjectName(QStringLiteral("showGeneButton"));
    showGeneButton->setText(tr("Show only this gene"));
    showGeneButton->setVisible(false);
    searchResultLayout->addWidget(showGeneButton);

    snpTableView = new QTableView(this);
    snpTableView->setObjectName(QStringLiteral("snpTableView"));
    snpTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    snpTableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    snpTableView->setContextMenuPolicy(Qt::CustomContextMenu);
    snpTableView->installEventFilter(this);
    // A line of text and a little room, not the style's header height of
    // about 30 px, so that a screen shows twice the rows.
    snpTableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    snpTableView->verticalHeader()->setDefaultSectionSize(snpTableView->fontMetrics().lineSpacing() + kRowPadding);
    // A click on a column's header sorts by it, a second one reverses; no
    // indicator is the table order.
    QHeaderView* header = snpTableView->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSortIndicatorShown(true);
    verticalLayout->addWidget(snpTableView);

    countLabel = new QLabel(this);
    countLabel->setObjectName(QStringLiteral("countLabel"));
    countLabel->setFont(pointSizeFont(10));
    verticalLayout->addWidget(countLabel);
}

// The shortcuts are shown only; the table's event filter handles the keys,
// so they work wherever the table has the focus.
void VariationNavigatorWidget::buildContextMenu() {
    contextMenu = new QMenu(this);
    contextMenu->setObjectName(QStringLiteral("snpContextMenu"));
    QAction* openReport = contextMenu->addAction(tr("Open report"));
    openReport->setObjectName(QStringLiteral("openReportAction"));
    openReport->setShortcut(QKeySequence(Qt::Key_Return));
    QAction* copy = contextMenu->addAction(tr("Copy"));
    copy->setObjectName(QStringLiteral("copyAction"));
    copy->setShortcut(QKeySequence::Copy);
    // Runs before "Export selected..." is added, so it covers just the two actions that have a
    // shortcut. Some platforms hide shortcuts in context menus unless each action asks for them,
    // hence the second call.
    for (QAction* action : contextMenu->actions()) {
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setShortcutVisibleInContextMenu(true);
    }
    QAction* exportSelected = contextMenu->addAction(tr("Export selected..."));
    exportSelected->setObjectName(QStringLiteral("exportSelectedAction"));
    connect(openReport, &QAction::triggered, navigator, &VariationNavigatorImpl::sl_onSnpSelectionChanged);
    connect(copy, &QAction::triggered, this, &VariationNavigatorWidget::copySelectedRows);
    connect(exportSelected, &QAction::triggered, this, &VariationNavigatorWidget::exportSelectedRows);
}

void VariationNavigatorWidget::attachSession(Session* session) {
    // What was looked for belongs to the session before.
    textFilterEdit->clear();
    runComputation(tr("Computing the variation filters..."),
                   [this, session](GixOpStatus& os) { controller->setSession(session, os); });
    loadingSession.clear();

    // Filled once: the filters are registered at start-up. Each session
    // shows the filter it showed last, which the controller has taken; the
    // first item that filling makes current is no choice of the user's and
    // must not replace it.
    {
        const QSignalBlocker blocker(filtersBox);
        if (filtersBox->count() == 0) {
            VariationFilterRegistry* registry = AppContext::instance->getVariationFilterRegistry();
            if (registry != nullptr) {
                for (const QString& id : registry->getFilterIds()) {
                    filtersBox->addItem(VariationFilterRegistry::displayName(id), id);
                }
            }
        }
        const int shown = filtersBox->findData(controller->getCurrentFilterId());
        if (shown >= 0) {
            filtersBox->setCurrentIndex(shown);
        }
    }
    updateParametersButton();

    model->resetModel();
    snpTableView->setModel(model);
    snpTableView->verticalHeader()->hide();
    snpTableView->show();
    textFilterEdit->setEnabled(true);
    updateCountLabel();
    forgetSearch();
}

// The filter must carry its new parameters already; this call only computes and shows.
// startRecompute() is the way in for the panel's own controls.
void VariationNavigatorWidget::recomputeFilter(VariationFilter* filter) {
    runComputation(tr("Computing the variation filter..."),
                   [this, filter](GixOpStatus& os) { controller->recomputeFilter(filter, os); });
}

// The dialog is shown at once and the hook lets the events run, so the main
// window repaints while its input is blocked by the dialog.
void VariationNavigatorWidget::runComputation(const QString& label,
                                              const std::function<void(GixOpStatus&)>& compute) {
    // The rows go while the results are rewritten.
    model->setController(nullptr);
    computing = true;
    updateCountLabel();
    ComputationProgressDialog progress(label, progressParent(this));
    progress.show();
    controller->setProgressHook([&progress](int percent) {
        progress.setValue(percent);
        QCoreApplication::processEvents();
    });
    GixOpStatusImpl os;
    compute(os);
    controller->setProgressHook(nullptr);
    computing = false;
    reportFailure(tr("The variation filters could not be computed; the views concerned show no SNPs."), os, this);
    model->setController(controller);
    updateCountLabel();
    forgetSearch();
}

void VariationNavigatorWidget::detachSession() {
    controller->detachSession();
    model->resetModel();
    updateCountLabel();
    textFilterEdit->clear();
    textFilterEdit->setEnabled(false);
    forgetSearch();
}

void VariationNavigatorWidget::showLoading(const QString& sessionName) {
    loadingSession = sessionName;
    updateCountLabel();
}

void VariationNavigatorWidget::updateCountLabel() {
    // The parameters being computed are those shown; their count is not
    // known yet.
    const ParametersWording wording =
        controller->hasSession() ? parametersWording(controller->getCurrentFilter()) : ParametersWording();
    filterParametersLabel->setText(
        wording.label.isEmpty() ? QString()
                                : tr("%1: %2").arg(controller->getCurrentFilterDisplayName(), wording.label));
    filterParametersLabel->setVisible(!wording.label.isEmpty());
    if (!loadingSession.isEmpty()) {
        countLabel->setText(tr("Loading %1...").arg(loadingSession));
        return;
    }
    if (!controller->hasSession() || computing || controller->isComputing()) {
        countLabel->clear();
        return;
    }
    const QString total = SnpTableModel::groupedNumber(controller->getSessionVariantCount());
    if (!controller->hasCurrentResults()) {
        countLabel->setText(tr("not computed (of %1 SNPs)").arg(total));
        return;
    }
    const QString rows = SnpTableModel::groupedNumber(controller->getRowCount());
    countLabel->setText(wording.countSuffix.isEmpty() ? tr("%1 of %2 SNPs").arg(rows, total)
                                                      : tr("%1 of %2 SNPs %3").arg(rows, total, wording.countSuffix));
}

// With nothing selected the clipboard keeps its content. The whole text is built in memory before
// it is handed over, so its size grows with the number of selected rows.
void VariationNavigatorWidget::copySelectedRows() {
    const QItemSelectionModel* selection = snpTableView->selectionModel();
    if (selection == nullptr || !selection->hasSelection()) {
        return;
    }
    QGuiApplication::clipboard()->setText(tabSeparatedRows(*model, selectedRowSpans(selection->selection())));
}

// The view's own press handling has made the row clicked current, and
// selected it alone unless it was selected already.
void VariationNavigatorWidget::showContextMenu(const QPoint& position) {
    if (!snpTableView->indexAt(position).isValid()) {
        return;
    }
    // The position comes in the coordinates of the viewport, which starts below the column header;
    // mapping it from the table itself would shift the menu by the header's height.
    contextMenu->popup(snpTableView->viewport()->mapToGlobal(position));
}

// The keys are taken at the shortcut override too, so that no shortcut of
// the main window gets them first.
bool VariationNavigatorWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched != snpTableView || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)) {
        return QWidget::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    // Asks for the platform's copy keys rather than for Ctrl+C, so the match follows the desktop's
    // conventions.
    const bool copy = key->matches(QKeySequence::Copy);
    if (!copy && !isReturnKey(key)) {
        return QWidget::eventFilter(watched, event);
    }
    // Accepting the override makes Qt deliver the key as an ordinary press, which arrives here a
    // second time. The action waits for that press; acting on both events would copy or open
    // twice.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (copy) {
        copySelectedRows();
    } else {
        navigator->sl_onSnpSelectionChanged();
    }
    // Ends the handling here, otherwise the table would react too: its own copy puts just the
    // current cell on the clipboard.
    return true;
}

// Returns one variant at most, however many rows are selected.
QList<GixVariant> VariationNavigatorWidget::getSelectedVariants() {
    const int row = getSelectedRow();
    if (row < 0) {
        return {};
    }
    return {controller->getVariant(row)};
}

int VariationNavigatorWidget::getSelectedRow() const {
    const QItemSelectionModel* selection = snpTableView->selectionModel();
    if (selection == nullptr) {
        return -1;
    }
    const QModelIndex current = selection->currentIndex();
    // The current row need not be selected: with rows 4 to 8 selected, a Ctrl+click on 6 deselects
    // it but leaves it current. The method then returns 4, the first selected row.
    if (current.isValid() && selection->isSelected(current)) {
        return current.row();
    }
    // The ranges of a selection come in no useful order; the sorted spans make the first entry the
    // topmost row.
    const QList<std::pair<int, int>> spans = selectedRowSpans(selection->selection());
    return spans.isEmpty() ? -1 : spans.first().first;
}

void VariationNavigatorWidget::sl_filterNameChanged(const QString& filterId) {
    GixOpStatusImpl os;
    controller->setCurrentFilter(filterId, os);
    reportFailure(tr("The variation filter could not be shown."), os, this);
    updateParametersButton();
    model->resetModel();
    snpTableView->scrollToTop();
    updateCountLabel();
    forgetSearch();
}

void VariationNavigatorWidget::sortRows(int column, Qt::SortOrder order) {
    // Indexed by table column, so the entries must stay in the order of the model's columns:
    // column 1 sorts by StartPos, for instance.
    static const GixVariantSortKey keys[] = {GixVariantSortKey::PublicId, GixVariantSortKey::StartPos,
                                             GixVariantSortKey::RefData, GixVariantSortKey::ObsData,
                                             GixVariantSortKey::TrackRank};
    std::optional<GixVariantSortKey> key;
    // Column -1 stands for no indicator. It leaves the key empty, as a column beyond the array
    // does, and the rows return to table order.
    if (column >= 0 && column < int(std::size(keys))) {
        key = keys[column];
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    GixOpStatusImpl os;
    controller->setSortOrder(key, order == Qt::DescendingOrder, os);
    model->resetModel();
    // A new order is read from its first row, as a new view is.
    snpTableView->scrollToTop();
    // Override cursors stack up, so each one set needs its own restore. It happens before the
    // error box opens, which would otherwise show under a wait cursor.
    QGuiApplication::restoreOverrideCursor();
    reportFailure(tr("The SNPs could not be sorted."), os, this);
    updateCountLabel();
    forgetSearch();
}

// A new text is looked up; the same text again goes to its next match,
// after the last back to the first.
void VariationNavigatorWidget::searchNext() {
    const QString text = textFilterEdit->text().trimmed();
    if (text.isEmpty()) {
        forgetSearch();
        return;
    }
    // Typing clears the searched text through forgetSearch(), so a text that was changed and then
    // restored is looked up again, not stepped through.
    if (text != searchedText) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        GixOpStatusImpl os;
        searchResult = controller->search(text, os);
        QGuiApplication::restoreOverrideCursor();
        reportFailure(tr("The search failed."), os, this);
        searchedText = text;
        // One before the first match, because the step below adds 1 before it shows a row.
        matchIndex = -1;
    }
    using Kind = VariationFilterController::SearchResult::Kind;
    const bool gene = searchResult.kind == Kind::Gene;
    // A gene can be shown alone only when its chromosome is known, since the region filter needs
    // one.
    showGeneButton->setVisible(gene && !searchResult.chromosome.isEmpty());
    const QString geneText = gene ? tr("%1 (%2:%3-%4)")
                                        .arg(searchResult.geneName, searchResult.chromosome,
                                             SnpTableModel::groupedNumber(searchResult.firstPosition),
                                             SnpTableModel::groupedNumber(searchResult.lastPosition))
                                  : QString();
    searchLabel->setVisible(true);
    // A gene may be found while the current filter lets none of its SNPs through. Its span is then
    // still shown, and the button can lead to its rows.
    if (searchResult.rows.isEmpty()) {
        searchLabel->setText(gene ? tr("%1: no SNP of this view").arg(geneText) : tr("Not found"));
        return;
    }
    // With three rows the index runs 0, 1, 2 and back to 0. The return above keeps the size from
    // being zero here.
    matchIndex = (matchIndex + 1) % int(searchResult.rows.size());
    // A truncated search holds just part of the matches, so the plus sign marks the count as a
    // lower bound.
    const QString count = SnpTableModel::groupedNumber(searchResult.rows.size()) +
                          (searchResult.truncated ? QStringLiteral("+") : QString());
    const QString match = tr("%1 of %2").arg(SnpTableModel::groupedNumber(matchIndex + 1), count);
    searchLabel->setText(gene ? tr("%1: SNP %2").arg(geneText, match) : tr("Match %1").arg(match));
    const QModelIndex index = model->index(searchResult.rows.at(matchIndex), 0);
    // Selects the whole row and makes it current, so that Return in the table or "Open report"
    // acts on the match. The selection model exists here because the field is enabled only after
    // the view has its model.
    snpTableView->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    snpTableView->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

// The rows found belong to the view they were found in.
void VariationNavigatorWidget::forgetSearch() {
    // The text in the field itself stays, so Enter repeats the same search in the new view.
    searchedText.clear();
    searchResult = VariationFilterController::SearchResult();
    matchIndex = -1;
    searchLabel->clear();
    searchLabel->setVisible(false);
    showGeneButton->setVisible(false);
}

// The region filter set to the gene's chromosome and span, computed anew.
void VariationNavigatorWidget::showOnlySearchedGene() {
    VariationFilterRegistry* registry = AppContext::instance->getVariationFilterRegistry();
    RECOVERY_CHECK(registry != nullptr, QStringLiteral("VariationFilter registry is NULL"), );
    const QString regionId = QLatin1String(VariationFilterRegistry::kRegionFilterId);
    VariationFilter* region = registry->getFilter(regionId);
    RECOVERY_CHECK(region != nullptr, QStringLiteral("No region filter"), );
    region->setParameters({{QLatin1String(SimpleVariationFilter::kChromosomeParameter), searchResult.chromosome},
                           {QLatin1String(SimpleVariationFilter::kStartPosParameter), searchResult.firstPosition},
                           {QLatin1String(SimpleVariationFilter::kEndPosParameter), searchResult.lastPosition}});
    filtersBox->setCurrentIndex(filtersBox->findData(regionId));
    startRecompute(region);
}

void VariationNavigatorWidget::exportSelectedRows() {
    const QItemSelectionModel* selection = snpTableView->selectionModel();
    const VariationFilter* filter = controller->getCurrentFilter();
    if (selection == nullptr || !selection->hasSelection() || filter == nullptr) {
        return;
    }
    // Row numbers mean something only in the order they were picked in, so the sort key and
    // direction go along with the spans. Row 0 under descending positions is a different SNP from
    // row 0 in table order.
    VariantRowSelection rows{controller->getSortKey(), controller->isSortDescending(),
                             selectedRowSpans(selection->selection())};
    QString path;
    VariantListWriter::Format format = VariantListWriter::Format::Vcf;
    // Path and format are handed in to be filled with the user's choice; when the dialog is
    // declined nothing is started.
    if (ExportVariantsDialog::ask(this, path, format)) {
        ExportVariantsDialog::start(path, format, filter->getFilterName(), rows, progressParent(this));
    }
}

// The all-variants filter has no parameters.
void VariationNavigatorWidget::updateParametersButton() {
    // Without a current filter the button is disabled as well, which keeps sl_filterProperties()
    // from being reached without one.
    const VariationFilter* filter = controller->getCurrentFilter();
    setupFilterButton->setEnabled(filter != nullptr &&
                                  filter->getFilterName() != QLatin1String(AllVariantsFilter::kFilterName));
}

void VariationNavigatorWidget::sl_filterProperties() {
    VariationFilter* filter = controller->getCurrentFilter();
    RECOVERY_CHECK(filter != nullptr, QStringLiteral("Filter is not set"), );
    VariationFilterWidget* parametersWidget = filter->createParametersWidget();
    RECOVERY_CHECK(parametersWidget != nullptr, QStringLiteral("Filter has no parameters widget"), );
    VariationFilterDialogController dialog(this);
    dialog.addFilterWidget(parametersWidget);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The filter is changed only after the dialog was accepted, so cancelling leaves it as it was.
    // The rows on display still belong to the old parameters until the recomputation has run.
    filter->setParameters(dialog.getParameters());
    startRecompute(filter);
}

// Without a scheduler the filter is computed before this returns; with one it is computed later,
// inside the task. Callers must therefore not count on the new rows being there when the call
// ends.
void VariationNavigatorWidget::startRecompute(VariationFilter* filter) {
    TaskScheduler* scheduler = AppContext::instance->getTaskScheduler();
    if (scheduler == nullptr) {
        recomputeFilter(filter);
        return;
    }
    scheduler->registerTopLevelTask(new RecomputeFilterTask(this, filter));
}

} // namespace Gix
