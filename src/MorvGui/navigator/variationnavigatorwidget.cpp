#include "MorvGui/navigator/variationnavigatorwidget.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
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
#include <QProgressBar>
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
#include "GixCore/globals/logcategories.h"
#include "GixCore/globals/recoverycheck.h"
#include "MorvCore/filters/allvariantsfilter.h"
#include "MorvCore/filters/genefilter.h"
#include "MorvCore/filters/genelocation.h"
#include "MorvCore/filters/simplevariationfilter.h"
#include "MorvCore/filters/variationfilter.h"
#include "MorvCore/filters/variationfiltercontroller.h"
#include "MorvCore/filters/variationfilterregistry.h"
#include "MorvCore/filters/variationfilterwidget.h"
#include "MorvCore/view/variantcolumns.h"
#include "MorvCore/view/variantview.h"
#include "MorvGui/navigator/exportvariantsdialog.h"
#include "MorvGui/mainwindow/mainwindow.h"
#include "MorvGui/navigator/snptablemodel.h"
#include "MorvGui/navigator/variationfilterdialogcontroller.h"
#include "MorvGui/navigator/variationnavigatorimpl.h"

namespace Gix {

namespace {

QFont pointSizeFont(int pointSize, bool italic = false) {
    QFont font;
    font.setPointSize(pointSize);
    font.setItalic(italic);
    return font;
}

// Pixels above and below a row's text.
constexpr int kRowPadding = 6;

// Over the main window; over the panel's own window without one.
QWidget* progressParent(QWidget* panel) {
    MainWindow* mainWindow = AppContext::instance->getMainWindow();
    QMainWindow* qMainWindow = mainWindow == nullptr ? nullptr : mainWindow->getQMainWindow();
    return qMainWindow != nullptr ? static_cast<QWidget*>(qMainWindow) : panel->window();
}

// The controller reports storage errors (a full disk, a file another
// process holds) naming the session file; an empty table alone would read
// as "no SNP passes". Not modal for the caller: the box opens and the
// navigator goes on.
void reportFailure(const QString& what, const QString& error, QWidget* panel) {
    coreLog.error(QStringLiteral("%1: %2").arg(what, error));
    auto* box = new QMessageBox(QMessageBox::Critical, VariationNavigatorWidget::tr("Variation Navigator"),
                                what + QLatin1Char('\n') + error, QMessageBox::Ok, progressParent(panel));
    box->setObjectName(QStringLiteral("navigatorErrorBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

bool isReturnKey(const QKeyEvent* event) {
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The selected rows as first and last row, in table order, overlaps merged.
// Taken from the selection's ranges rather than its indexes, which would
// cost one index per cell of a selection that may span every row.
QList<std::pair<int, int>> selectedRowSpans(const QItemSelection& selection) {
    QList<std::pair<int, int>> spans;
    for (const QItemSelectionRange& range : selection) {
        spans.append({range.top(), range.bottom()});
    }
    std::sort(spans.begin(), spans.end());
    QList<std::pair<int, int>> merged;
    for (const auto& span : spans) {
        if (!merged.isEmpty() && span.first <= merged.last().second + 1) {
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
    for (const auto& [first, last] : spans) {
        for (int row = first; row <= last; row++) {
            cells.clear();
            for (int column = 0; column < columnCount; column++) {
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
    connect(cancelButton, &QToolButton::clicked, controller, &VariationFilterController::cancel);
    connect(controller, &VariationFilterController::viewChanged, this, &VariationNavigatorWidget::showView);
    connect(controller, &VariationFilterController::activityChanged, this,
            &VariationNavigatorWidget::updateCountLabel);
    connect(controller, &VariationFilterController::searchFinished, this,
            &VariationNavigatorWidget::showSearchResult);
    connect(controller, &VariationFilterController::failed, this,
            [this](const QString& what, const QString& error) { reportFailure(what, error, this); });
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

    auto* countLayout = new QHBoxLayout();
    countLayout->setObjectName(QStringLiteral("countLayout"));
    verticalLayout->addLayout(countLayout);
    countLabel = new QLabel(this);
    countLabel->setObjectName(QStringLiteral("countLabel"));
    countLabel->setFont(pointSizeFont(10));
    countLayout->addWidget(countLabel, 1);
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("computationProgressBar"));
    progressBar->setRange(0, 100);
    progressBar->setMaximumWidth(120);
    progressBar->setVisible(false);
    countLayout->addWidget(progressBar);
    cancelButton = new QToolButton(this);
    cancelButton->setObjectName(QStringLiteral("cancelComputationButton"));
    cancelButton->setText(tr("Cancel"));
    cancelButton->setVisible(false);
    countLayout->addWidget(cancelButton);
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
    forgetSearch();
    loadingSession.clear();
    // Filled once: the filters are registered at start-up.
    if (filtersBox->count() == 0) {
        const QSignalBlocker blocker(filtersBox);
        VariationFilterRegistry* registry = AppContext::instance->getVariationFilterRegistry();
        if (registry != nullptr) {
            for (const QString& id : registry->getFilterIds()) {
                filtersBox->addItem(VariationFilterRegistry::displayName(id), id);
            }
        }
    }
    snpTableView->setModel(model);
    snpTableView->verticalHeader()->hide();
    snpTableView->show();
    textFilterEdit->setEnabled(true);
    controller->setSession(session);
}

// Each session shows the filter it showed last, which the controller has
// taken: setting the chooser to it is no choice of the user's. After a
// cancel the chooser and the header go back to what the rows answer.
void VariationNavigatorWidget::showView() {
    {
        const QSignalBlocker blocker(filtersBox);
        const int shown = filtersBox->findData(controller->getCurrentFilterId());
        if (shown >= 0) {
            filtersBox->setCurrentIndex(shown);
        }
    }
    {
        QHeaderView* header = snpTableView->horizontalHeader();
        const QSignalBlocker blocker(header);
        const std::optional<GixVariantSortKey> key = controller->getSortKey();
        int column = -1;
        for (int index = 0; key.has_value() && index < VariantColumns::all().size(); index++) {
            if (VariantColumns::all().at(index).sortKey == key) {
                column = index;
            }
        }
        header->setSortIndicator(column, controller->isSortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    updateParametersButton();
    if (model->getView() != controller->getView()) {
        // A new order or view is read from its first row.
        model->setView(controller->getView());
        snpTableView->scrollToTop();
        forgetSearch();
    }
    updateCountLabel();
}

void VariationNavigatorWidget::detachSession() {
    controller->detachSession();
    model->setView(nullptr);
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
    const ParametersWording wording =
        controller->hasSession() ? parametersWording(controller->getCurrentFilter()) : ParametersWording();
    const QString filterText = wording.label.isEmpty()
                                   ? controller->getCurrentFilterDisplayName()
                                   : tr("%1: %2").arg(controller->getCurrentFilterDisplayName(), wording.label);
    filterParametersLabel->setText(wording.label.isEmpty() ? QString() : filterText);
    filterParametersLabel->setVisible(!wording.label.isEmpty());
    using Activity = VariationFilterController::Activity;
    const Activity activity = controller->hasSession() ? controller->getActivity() : Activity::None;
    // Only a computation knows its share done; the others run one store
    // call each.
    progressBar->setVisible(activity != Activity::None);
    progressBar->setRange(0, activity == Activity::Computing ? 100 : 0);
    progressBar->setValue(controller->getProgress());
    cancelButton->setVisible(activity != Activity::None);
    if (!loadingSession.isEmpty()) {
        countLabel->setText(tr("Loading %1...").arg(loadingSession));
        return;
    }
    if (!controller->hasSession()) {
        countLabel->clear();
        return;
    }
    switch (activity) {
    case Activity::Opening:
        countLabel->setText(tr("Opening %1...").arg(filterText));
        return;
    case Activity::Computing:
        countLabel->setText(tr("Computing %1...").arg(filterText));
        return;
    case Activity::Sorting:
        countLabel->setText(tr("Sorting..."));
        return;
    case Activity::Indexing:
        countLabel->setText(tr("Indexing the SNPs for searches..."));
        return;
    case Activity::Searching:
        countLabel->setText(tr("Searching..."));
        return;
    case Activity::None:
        break;
    }
    const std::shared_ptr<const VariantView> view = controller->getView();
    const QString total = SnpTableModel::groupedNumber(controller->getSessionVariantCount());
    if (view == nullptr || !controller->hasCurrentResults()) {
        countLabel->setText(tr("not computed (of %1 SNPs)").arg(total));
        return;
    }
    const QString rows = SnpTableModel::groupedNumber(view->rowCount());
    countLabel->setText(wording.countSuffix.isEmpty() ? tr("%1 of %2 SNPs").arg(rows, total)
                                                      : tr("%1 of %2 SNPs %3").arg(rows, total, wording.countSuffix));
}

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
    contextMenu->popup(snpTableView->viewport()->mapToGlobal(position));
}

// The keys are taken at the shortcut override too, so that no shortcut of
// the main window gets them first.
bool VariationNavigatorWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched != snpTableView || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)) {
        return QWidget::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const bool copy = key->matches(QKeySequence::Copy);
    if (!copy && !isReturnKey(key)) {
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (copy) {
        copySelectedRows();
    } else {
        navigator->sl_onSnpSelectionChanged();
    }
    return true;
}

QList<GixVariant> VariationNavigatorWidget::getSelectedVariants() {
    const int row = getSelectedRow();
    if (row < 0) {
        return {};
    }
    return {model->rowAt(row).variant};
}

int VariationNavigatorWidget::getSelectedRow() const {
    const QItemSelectionModel* selection = snpTableView->selectionModel();
    if (selection == nullptr) {
        return -1;
    }
    const QModelIndex current = selection->currentIndex();
    if (current.isValid() && selection->isSelected(current)) {
        return current.row();
    }
    const QList<std::pair<int, int>> spans = selectedRowSpans(selection->selection());
    return spans.isEmpty() ? -1 : spans.first().first;
}

void VariationNavigatorWidget::sl_filterNameChanged(const QString& filterId) {
    controller->setCurrentFilter(filterId);
    updateParametersButton();
    updateCountLabel();
}

void VariationNavigatorWidget::sortRows(int column, Qt::SortOrder order) {
    const QList<VariantColumn>& columns = VariantColumns::all();
    std::optional<GixVariantSortKey> key;
    if (column >= 0 && column < columns.size()) {
        key = columns.at(column).sortKey;
    }
    controller->setSortOrder(key, order == Qt::DescendingOrder);
    updateCountLabel();
}

// A new text is looked up; the same text again goes to its next match,
// after the last back to the first.
void VariationNavigatorWidget::searchNext() {
    const QString text = textFilterEdit->text().trimmed();
    if (text.isEmpty()) {
        forgetSearch();
        return;
    }
    if (text != searchedText) {
        controller->search(text);
        return;
    }
    goToNextMatch();
}

// A result for a text edited since is no answer.
void VariationNavigatorWidget::showSearchResult(const QString& text, const VariantSearchResult& result) {
    if (text != textFilterEdit->text().trimmed()) {
        return;
    }
    searchedText = text;
    searchResult = result;
    matchIndex = -1;
    goToNextMatch();
}

void VariationNavigatorWidget::goToNextMatch() {
    using Kind = VariantSearchResult::Kind;
    const bool gene = searchResult.kind == Kind::Gene;
    showGeneButton->setVisible(gene && !searchResult.chromosome.isEmpty());
    const QString geneText = gene ? tr("%1 (%2:%3-%4)")
                                        .arg(searchResult.geneName, searchResult.chromosome,
                                             SnpTableModel::groupedNumber(searchResult.firstPosition),
                                             SnpTableModel::groupedNumber(searchResult.lastPosition))
                                  : QString();
    searchLabel->setVisible(true);
    if (searchResult.rows.isEmpty()) {
        searchLabel->setText(gene ? tr("%1: no SNP of this view").arg(geneText) : tr("Not found"));
        return;
    }
    matchIndex = (matchIndex + 1) % int(searchResult.rows.size());
    const QString count = SnpTableModel::groupedNumber(searchResult.rows.size()) +
                          (searchResult.truncated ? QStringLiteral("+") : QString());
    const QString match = tr("%1 of %2").arg(SnpTableModel::groupedNumber(matchIndex + 1), count);
    searchLabel->setText(gene ? tr("%1: SNP %2").arg(geneText, match) : tr("Match %1").arg(match));
    const QModelIndex index = model->index(int(searchResult.rows.at(matchIndex)), 0);
    snpTableView->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    snpTableView->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

// The rows found belong to the view they were found in.
void VariationNavigatorWidget::forgetSearch() {
    searchedText.clear();
    searchResult = VariantSearchResult();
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
    {
        const QSignalBlocker blocker(filtersBox);
        filtersBox->setCurrentIndex(filtersBox->findData(regionId));
    }
    controller->recomputeFilter(region);
}

void VariationNavigatorWidget::exportSelectedRows() {
    const QItemSelectionModel* selection = snpTableView->selectionModel();
    const std::shared_ptr<const VariantView> view = model->getView();
    if (selection == nullptr || !selection->hasSelection() || view == nullptr) {
        return;
    }
    // The rows as the table lists them, whatever is being computed.
    VariantRowSelection rows{view->sortKey(), view->isDescending(), selectedRowSpans(selection->selection())};
    QString path;
    VariantListWriter::Format format = VariantListWriter::Format::Vcf;
    if (ExportVariantsDialog::ask(this, path, format)) {
        ExportVariantsDialog::start(path, format, view->filterName(), rows, progressParent(this));
    }
}

// The all-variants filter has no parameters.
void VariationNavigatorWidget::updateParametersButton() {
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
    filter->setParameters(dialog.getParameters());
    controller->recomputeFilter(filter);
}

} // namespace Gix
