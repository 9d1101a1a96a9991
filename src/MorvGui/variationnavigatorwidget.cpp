#include "MorvGui/variationnavigatorwidget.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSpacerItem>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/logcategories.h"
#include "GixCore/globals/recoverycheck.h"
#include "GixCore/globals/taskscheduler.h"
#include "MorvCore/filters/allvariantsfilter.h"
#include "MorvCore/filters/variationfilter.h"
#include "MorvCore/filters/variationfiltercontroller.h"
#include "MorvCore/filters/variationfilterregistry.h"
#include "MorvCore/filters/variationfilterwidget.h"
#include "MorvGui/mainwindow.h"
#include "MorvGui/recomputefiltertask.h"
#include "MorvGui/snptablemodel.h"
#include "MorvGui/variationfilterdialogcontroller.h"
#include "MorvGui/variationnavigatorimpl.h"

namespace Gix {

namespace {

QFont pointSizeFont(int pointSize, bool italic = false) {
    QFont font;
    font.setPointSize(pointSize);
    font.setItalic(italic);
    return font;
}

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
        setAutoReset(false);
        setAutoClose(false);
        setMinimumDuration(0);
    }

    // Escape.
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// Over the main window; over the panel's own window without one.
QWidget* progressParent(QWidget* panel) {
    MainWindow* mainWindow = AppContext::instance->getMainWindow();
    QMainWindow* qMainWindow = mainWindow == nullptr ? nullptr : mainWindow->getQMainWindow();
    return qMainWindow != nullptr ? static_cast<QWidget*>(qMainWindow) : panel->window();
}

// The controller reports storage errors (a full disk, a file another
// process holds) only on the status, naming the session file; an empty
// table alone would read as "no SNP passes". Not modal for the caller: the
// box opens and the navigator goes on.
void reportFailure(const QString& what, const GixOpStatus& os, QWidget* panel) {
    if (!os.hasError()) {
        return;
    }
    coreLog.error(QStringLiteral("%1: %2").arg(what, os.getError()));
    auto* box = new QMessageBox(QMessageBox::Critical, VariationNavigatorWidget::tr("Variation Navigator"),
                                what + QLatin1Char('\n') + os.getError(), QMessageBox::Ok, progressParent(panel));
    box->setObjectName(QStringLiteral("navigatorErrorBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace

VariationNavigatorWidget::VariationNavigatorWidget(VariationNavigatorImpl* navigator, QWidget* parent)
    : QWidget(parent),
      controller(new VariationFilterController(AppContext::instance->getVariationFilterRegistry(), this)),
      model(new SnpTableModel(this)) {
    buildForm();
    connect(snpTableView, &QTableView::doubleClicked, navigator, &VariationNavigatorImpl::sl_onSnpSelectionChanged);
    connect(filtersBox, &QComboBox::currentTextChanged, this, &VariationNavigatorWidget::sl_filterNameChanged);
    connect(setupFilterButton, &QToolButton::clicked, this, &VariationNavigatorWidget::sl_filterProperties);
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
    horizontalLayout->addWidget(filtersBox);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    setupFilterButton = new QToolButton(this);
    setupFilterButton->setObjectName(QStringLiteral("setupFilterButton"));
    setupFilterButton->setText(tr("Parameters"));
    horizontalLayout->addWidget(setupFilterButton);

    // A text, not a placeholder: the field is a disabled preview.
    textFilterEdit = new QLineEdit(tr("Look for..."), this);
    textFilterEdit->setObjectName(QStringLiteral("textFilterEdit"));
    textFilterEdit->setEnabled(false);
    textFilterEdit->setFont(pointSizeFont(10, true));
    verticalLayout->addWidget(textFilterEdit);

    snpTableView = new QTableView(this);
    snpTableView->setObjectName(QStringLiteral("snpTableView"));
    verticalLayout->addWidget(snpTableView);
}

void VariationNavigatorWidget::attachSession(Session* session) {
    runComputation(tr("Computing the variation filters..."),
                   [this, session](GixOpStatus& os) { controller->setSession(session, os); });

    // Filled once: the filters are registered at start-up, and a later
    // session keeps the filter chosen before.
    if (filtersBox->count() == 0) {
        VariationFilterRegistry* registry = AppContext::instance->getVariationFilterRegistry();
        if (registry != nullptr) {
            filtersBox->addItems(registry->getFilterNames());
        }
    }

    model->resetModel();
    snpTableView->setModel(model);
    snpTableView->verticalHeader()->hide();
    snpTableView->show();
}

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
    ComputationProgressDialog progress(label, progressParent(this));
    progress.show();
    controller->setProgressHook([&progress](int percent) {
        progress.setValue(percent);
        QCoreApplication::processEvents();
    });
    GixOpStatusImpl os;
    compute(os);
    controller->setProgressHook(nullptr);
    reportFailure(tr("The variation filters could not be computed; the views concerned show no SNPs."), os, this);
    model->setController(controller);
}

void VariationNavigatorWidget::detachSession() {
    controller->detachSession();
    model->resetModel();
}

QList<GixVariant> VariationNavigatorWidget::getSelectedVariants() {
    const int row = getSelectedRow();
    if (row < 0) {
        return {};
    }
    return {controller->getVariant(row)};
}

int VariationNavigatorWidget::getSelectedRow() const {
    const QItemSelectionModel* selection = snpTableView->selectionModel();
    const QModelIndexList selected = selection == nullptr ? QModelIndexList() : selection->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void VariationNavigatorWidget::sl_filterNameChanged(const QString& currentName) {
    GixOpStatusImpl os;
    controller->setCurrentFilter(currentName, os);
    reportFailure(tr("The variation filter could not be shown."), os, this);
    const VariationFilter* filter = controller->getCurrentFilter();
    // The all-variants filter has no parameters.
    setupFilterButton->setEnabled(filter != nullptr &&
                                  filter->getFilterName() != QLatin1String(AllVariantsFilter::kFilterName));
    model->resetModel();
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
    TaskScheduler* scheduler = AppContext::instance->getTaskScheduler();
    if (scheduler == nullptr) {
        recomputeFilter(filter);
        return;
    }
    scheduler->registerTopLevelTask(new RecomputeFilterTask(this, filter));
}

} // namespace Gix
