#include "MorvGui/navigator/variationnavigatorwidget.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFileInfo>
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
#include <QTimer>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

#include "GixCore/globals/appcontext.h"
#include "GixCore/dbi/gixdbi.h"
#include "GixCore/globals/logcategories.h"
#include "GixCore/globals/recoverycheck.h"
#include "GixCore/globals/settings.h"
#include "MorvCore/filters/allvariantsfilter.h"
#include "MorvCore/filters/consequencefilter.h"
#include "MorvCore/filters/genefilter.h"
#include "MorvCore/filters/genelocation.h"
#include "MorvCore/filters/simplevariationfilter.h"
#include "MorvCore/filters/variationfilter.h"
#include "MorvCore/filters/variationfiltercontroller.h"
#include "MorvCore/filters/variationfilterregistry.h"
#include "MorvCore/filters/variationfilterwidget.h"
#include "MorvCore/session.h"
#include "MorvCore/view/variantcolumns.h"
#include "MorvCore/view/variantfields.h"
#include "MorvCore/view/variantview.h"
#include "MorvFormat/vcf/variantkinds.h"
#include "MorvGui/navigator/exportvariantsdialog.h"
#include "MorvGui/navigator/samplecolumnsdialog.h"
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

// A header line, then one line per row; cells tab separated, the model's
// `columns` in their order.
QString tabSeparatedRows(const QAbstractItemModel& model, const QList<int>& columns,
                         const QList<std::pair<int, int>>& spans) {
    QStringList cells;
    for (int column : columns) {
        cells.append(model.headerData(column, Qt::Horizontal).toString());
    }
    QString text = cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (const auto& [first, last] : spans) {
        for (int row = first; row <= last; row++) {
            cells.clear();
            for (int column : columns) {
                cells.append(model.index(row, column).data(Qt::EditRole).toString());
            }
            text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
        }
    }
    return text;
}

// The header's sections in the order shown, hidden ones left out.
QList<int> sectionsAsShown(const QHeaderView* header) {
    QList<int> sections;
    for (int visual = 0; visual < header->count(); visual++) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical)) {
            sections.append(logical);
        }
    }
    return sections;
}

// Samples a menu lists one by one; a session of more chooses them in a
// dialog that finds them by name.
constexpr int kMostSamplesInMenu = 24;
// Of an INFO field's description, what a menu item shows; the tooltip has
// it whole.
constexpr int kMenuDescriptionLength = 60;

// A key per session file: settings keys take no paths, whose separators
// would read as groups.
QString columnsSettingsKey(const Session* session) {
    const QString path = session == nullptr || session->dbi() == nullptr ? QString() : session->dbi()->getDbiId();
    if (path.isEmpty()) {
        return QString();
    }
    const QByteArray hash =
        QCryptographicHash::hash(QFileInfo(path).absoluteFilePath().toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("navigator/columns/") + QString::fromLatin1(hash);
}

// "1 SNV", "406 indels".
QString kindCount(qint64 count, const QString& one, const QString& many) {
    return (count == 1 ? one : many).arg(SnpTableModel::groupedNumber(count));
}

// What the count line says of a view's kinds: SNVs (every allele a single
// base change), indels (any allele an insertion, deletion or complex indel),
// and the rest as "other" (MNVs, symbolic alleles, "*", reference sites).
// Empty for a view of SNVs only, and of rows without records, which read as
// SNPs as ever.
QString kindsText(const QHash<int, qint64>& counts) {
    qint64 snvs = 0;
    qint64 indels = 0;
    qint64 others = 0;
    bool onlySnvs = true;
    constexpr int kIndelKinds = VariantKinds::Insertion | VariantKinds::Deletion | VariantKinds::Indel;
    for (auto each = counts.cbegin(); each != counts.cend(); ++each) {
        const int kinds = each.key();
        if (kinds == VariantKinds::Snv) {
            snvs += each.value();
        } else if ((kinds & kIndelKinds) != 0) {
            indels += each.value();
        } else {
            others += each.value();
        }
        onlySnvs = onlySnvs && (kinds == VariantKinds::Snv || kinds == 0 || each.value() == 0);
    }
    if (onlySnvs) {
        return QString();
    }
    QStringList parts;
    if (snvs > 0) {
        parts.append(kindCount(snvs, VariationNavigatorWidget::tr("%1 SNV"), VariationNavigatorWidget::tr("%1 SNVs")));
    }
    if (indels > 0) {
        parts.append(
            kindCount(indels, VariationNavigatorWidget::tr("%1 indel"), VariationNavigatorWidget::tr("%1 indels")));
    }
    if (others > 0) {
        parts.append(kindCount(others, VariationNavigatorWidget::tr("%1 other"), VariationNavigatorWidget::tr("%1 other")));
    }
    return parts.join(QStringLiteral(", "));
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

// The words as the filter keeps them, ANN's own in every language:
// "HIGH, MODERATE, intron_variant"; the count's "with a HIGH or MODERATE
// consequence or intron_variant".
ParametersWording consequenceWording(const ConsequenceFilter* filter) {
    const QStringList impacts = filter->getImpacts();
    const QStringList terms = filter->getTerms();
    if (impacts.isEmpty() && terms.isEmpty()) {
        return {VariationNavigatorWidget::tr("nothing chosen"), VariationNavigatorWidget::tr("with no consequence chosen")};
    }
    const QString either = VariationNavigatorWidget::tr(" or ");
    QStringList kept;
    if (!impacts.isEmpty()) {
        kept.append(VariationNavigatorWidget::tr("a %1 consequence").arg(impacts.join(either)));
    }
    kept += terms;
    return {(impacts + terms).join(QStringLiteral(", ")), VariationNavigatorWidget::tr("with %1").arg(kept.join(either))};
}

// Nothing for a filter without parameters.
ParametersWording parametersWording(const VariationFilter* filter) {
    if (const auto* consequence = qobject_cast<const ConsequenceFilter*>(filter)) {
        return consequenceWording(consequence);
    }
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
    QHeaderView* header = snpTableView->horizontalHeader();
    connect(header, &QHeaderView::sortIndicatorChanged, this, &VariationNavigatorWidget::sortRows);
    connect(header, &QHeaderView::customContextMenuRequested, this, &VariationNavigatorWidget::showColumnMenu);
    // Queued: the header finishes its drag before the model takes the order
    // shown as its own.
    connect(
        header, &QHeaderView::sectionMoved, this, [this] { applyColumns(shownColumnIds()); }, Qt::QueuedConnection);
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
    header->setSectionsMovable(true);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    columnMenu = new QMenu(this);
    columnMenu->setObjectName(QStringLiteral("columnMenu"));
    columnMenu->setToolTipsVisible(true);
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
    columnsKey = columnsSettingsKey(session);
    Settings* settings = AppContext::instance->getSettings();
    model->setColumnIds(settings == nullptr || columnsKey.isEmpty() ? QStringList()
                                                                    : settings->getValue(columnsKey).toStringList());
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
    updateParametersButton();
    if (model->getView() != controller->getView()) {
        // A new order or view is read from its first row.
        model->setView(controller->getView());
        snpTableView->scrollToTop();
        forgetSearch();
    }
    showSortIndicator();
    updateCountLabel();
}

void VariationNavigatorWidget::showSortIndicator() {
    QHeaderView* header = snpTableView->horizontalHeader();
    const QSignalBlocker blocker(header);
    const QString& sortColumn = controller->getSortColumn();
    const int section = sortColumn.isEmpty() ? -1 : model->sectionOf(sortColumn);
    header->setSortIndicator(section, controller->isSortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

QStringList VariationNavigatorWidget::shownColumnIds() const {
    QStringList ids;
    for (int section : sectionsAsShown(snpTableView->horizontalHeader())) {
        if (const VariantColumn* column = model->column(section)) {
            ids.append(column->id);
        }
    }
    return ids;
}

// The header's sections go back to the model's order first: the model then
// takes the order shown as its own, so that a reset of it (each new view)
// keeps what the user sees. Widths follow their columns.
void VariationNavigatorWidget::applyColumns(const QStringList& ids) {
    if (ids.isEmpty()) {
        return;
    }
    QHeaderView* header = snpTableView->horizontalHeader();
    QHash<QString, int> widths;
    for (int section = 0; section < header->count(); section++) {
        if (const VariantColumn* column = model->column(section)) {
            widths.insert(column->id, header->sectionSize(section));
        }
    }
    {
        const QSignalBlocker blocker(header);
        for (int section = 0; section < header->count(); section++) {
            if (header->visualIndex(section) != section) {
                header->moveSection(header->visualIndex(section), section);
            }
        }
    }
    Settings* settings = AppContext::instance->getSettings();
    if (settings != nullptr && !columnsKey.isEmpty()) {
        settings->setValue(columnsKey, ids);
    }
    model->setColumnIds(ids);
    for (int section = 0; section < model->columnCount(); section++) {
        const auto width = widths.constFind(model->column(section)->id);
        if (width != widths.cend()) {
            header->resizeSection(section, *width);
        }
    }
    showSortIndicator();
}

void VariationNavigatorWidget::setColumnShown(const QString& id, bool shown) {
    QStringList ids = shownColumnIds();
    if (shown && !ids.contains(id)) {
        ids.append(id);
    } else if (!shown && ids.size() > 1) {
        ids.removeAll(id);
    }
    applyColumns(ids);
}

QMenu* VariationNavigatorWidget::columnMenuForView() {
    columnMenu->clear();
    // Out of the menu's children at once, so that the new submenus are the
    // only ones found by name.
    for (QMenu* submenu : columnMenu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
        submenu->setParent(nullptr);
        submenu->deleteLater();
    }
    const std::shared_ptr<const VariantView> view = model->getView();
    if (view == nullptr) {
        return columnMenu;
    }
    const QStringList shown = shownColumnIds();
    const auto addColumn = [this, &shown](QMenu* menu, const VariantColumn& column, const QString& text) {
        QAction* action = menu->addAction(text);
        action->setObjectName(column.id);
        action->setCheckable(true);
        action->setChecked(shown.contains(column.id));
        // The last column shown stays: a table without columns has no
        // header to choose others in.
        action->setEnabled(!action->isChecked() || shown.size() > 1);
        action->setToolTip(column.description);
        connect(action, &QAction::toggled, this, [this, id = column.id](bool checked) { setColumnShown(id, checked); });
    };
    const QLatin1String infoPrefix(VariantColumns::kInfoPrefix);
    const QLatin1String genotypePrefix(VariantColumns::kGenotypePrefix);
    QMenu* infoMenu = nullptr;
    QList<const VariantColumn*> genotypes;
    for (const VariantColumn& column : view->columns().all()) {
        if (column.id.startsWith(genotypePrefix)) {
            genotypes.append(&column);
        } else if (column.id.startsWith(infoPrefix)) {
            if (infoMenu == nullptr) {
                infoMenu = columnMenu->addMenu(tr("INFO fields"));
                infoMenu->setObjectName(QStringLiteral("infoColumnMenu"));
                infoMenu->setToolTipsVisible(true);
            }
            const QString description = column.description.length() > kMenuDescriptionLength
                                            ? column.description.left(kMenuDescriptionLength) + QChar(0x2026)
                                            : column.description;
            addColumn(infoMenu, column,
                      description.isEmpty() ? column.title : tr("%1 - %2").arg(column.title, description));
        } else {
            addColumn(columnMenu, column, column.title);
        }
    }
    if (genotypes.size() > kMostSamplesInMenu) {
        QAction* choose = columnMenu->addAction(tr("Genotypes..."));
        choose->setObjectName(QStringLiteral("chooseSamplesAction"));
        connect(choose, &QAction::triggered, this, &VariationNavigatorWidget::chooseSampleColumns);
    } else if (!genotypes.isEmpty()) {
        QMenu* genotypeMenu = columnMenu->addMenu(tr("Genotypes"));
        genotypeMenu->setObjectName(QStringLiteral("genotypeColumnMenu"));
        for (const VariantColumn* column : std::as_const(genotypes)) {
            addColumn(genotypeMenu, *column, column->title);
        }
    }
    columnMenu->addSeparator();
    QAction* defaults = columnMenu->addAction(tr("Default columns"));
    defaults->setObjectName(QStringLiteral("defaultColumnsAction"));
    connect(defaults, &QAction::triggered, this, [this] {
        const std::shared_ptr<const VariantView> shownView = model->getView();
        if (shownView != nullptr) {
            applyColumns(shownView->columns().defaultIds());
        }
    });
    return columnMenu;
}

void VariationNavigatorWidget::showColumnMenu(const QPoint& position) {
    if (model->getView() == nullptr) {
        return;
    }
    columnMenuForView()->popup(snpTableView->horizontalHeader()->mapToGlobal(position));
}

// Samples checked anew come after the genotype columns shown, in the
// session's order; those unchecked go.
void VariationNavigatorWidget::chooseSampleColumns() {
    const std::shared_ptr<const VariantView> view = model->getView();
    if (view == nullptr || view->fields() == nullptr) {
        return;
    }
    const QLatin1String genotypePrefix(VariantColumns::kGenotypePrefix);
    const QStringList shown = shownColumnIds();
    QStringList checked;
    for (const QString& id : shown) {
        if (id.startsWith(genotypePrefix)) {
            checked.append(id.mid(genotypePrefix.size()));
        }
    }
    SampleColumnsDialog dialog(view->fields()->samples(), checked, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const QStringList chosen = dialog.checkedSamples();
    QStringList ids;
    for (const QString& id : shown) {
        if (!id.startsWith(genotypePrefix) || chosen.contains(id.mid(genotypePrefix.size()))) {
            ids.append(id);
        }
    }
    for (const QString& sample : chosen) {
        if (!ids.contains(genotypePrefix + sample)) {
            ids.append(genotypePrefix + sample);
        }
    }
    applyColumns(ids);
}

void VariationNavigatorWidget::detachSession() {
    columnsKey.clear();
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
    const QString kinds = kindsText(view->kindCounts());
    if (kinds.isEmpty()) {
        countLabel->setText(wording.countSuffix.isEmpty()
                                ? tr("%1 of %2 SNPs").arg(rows, total)
                                : tr("%1 of %2 SNPs %3").arg(rows, total, wording.countSuffix));
        return;
    }
    // Every variant of the session: the count is said once.
    if (wording.countSuffix.isEmpty() && view->rowCount() == controller->getSessionVariantCount()) {
        countLabel->setText(tr("%1 variants: %2").arg(rows, kinds));
        return;
    }
    countLabel->setText(wording.countSuffix.isEmpty()
                            ? tr("%1 of %2 variants: %3").arg(rows, total, kinds)
                            : tr("%1 of %2 variants %3: %4").arg(rows, total, wording.countSuffix, kinds));
}

void VariationNavigatorWidget::copySelectedRows() {
    const QItemSelectionModel* selection = snpTableView->selectionModel();
    if (selection == nullptr || !selection->hasSelection()) {
        return;
    }
    QGuiApplication::clipboard()->setText(tabSeparatedRows(*model, sectionsAsShown(snpTableView->horizontalHeader()),
                                                           selectedRowSpans(selection->selection())));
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

void VariationNavigatorWidget::sortRows(int section, Qt::SortOrder order) {
    const VariantColumn* column = model->column(section);
    controller->setSortOrder(column == nullptr ? QString() : column->id, order == Qt::DescendingOrder);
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
    VariantRowSelection rows{view->sortColumn(), view->isDescending(), selectedRowSpans(selection->selection()),
                             shownColumnIds()};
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
