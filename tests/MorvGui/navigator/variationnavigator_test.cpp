/*
 * Runs the variation navigator as a user meets it: in a shown main window, with the built-in
 * filters and their editors, on session files written for each test. A test turns a VCF into a
 * session with one task, loads it with another, and then works on child widgets found by object
 * name. Choosing or changing a filter starts tasks, so the helpers run the event loop until the
 * scheduler is idle before the table or the count line is read. Dialogs block their caller, so a
 * timer started beforehand fills them in and closes them.
 */
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QHeaderView>
#include <QPointer>
#include <QProcess>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <limits>

#include "GixPrivate/appcontextimpl.h"
#include "GixPrivate/taskschedulerimpl.h"
#include "MorvCore/createdatabasesettings.h"
#include "MorvCore/createsessionsettings.h"
#include "MorvCore/filters/consequencefilter.h"
#include "MorvCore/filters/genefilter.h"
#include "MorvCore/filters/genelocation.h"
#include "MorvCore/filters/simplevariationfilter.h"
#include "MorvCore/filters/variationfiltercontroller.h"
#include "MorvCore/filters/variationfilterregistry.h"
#include "MorvCore/filters/variationfilterwidget.h"
#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixdbifactoryids.h"
#include "GixCore/dbi/gixdbiref.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/settings.h"
#include "MorvCore/session.h"
#include "MorvCore/session/sessionfilterstate.h"
#include "MorvCore/tasks/closesessiontask.h"
#include "MorvCore/tasks/createdatabasetask.h"
#include "MorvCore/tasks/createsessiontask.h"
#include "MorvCore/tasks/loadsessiontask.h"
#include "MorvFormat/variantlistwriter.h"
#include "MorvGui/mainwindow/mainwindowimpl.h"
#include "MorvGui/mainwindow/mwmdimanager.h"
#include "MorvGui/report/singlesnpreportwindow.h"
#include "MorvGui/navigator/snptablemodel.h"
#include "MorvGui/wizards/startupwizard.h"
#include "MorvGui/navigator/variationfilterdialogcontroller.h"
#include "MorvGui/navigator/variationfilterwidgets.h"
#include "MorvGui/navigator/variationnavigatorimpl.h"
#include "MorvGui/navigator/variationnavigatorwidget.h"
#include "support/gatedfilter.h"
#include "support/qtprinters.h"
#include "wizardtest.h"

namespace Gix {
namespace {

// The filters' display names, which the filter chooser shows, and their ids.
const QString kAll = QStringLiteral("All");
const QString kGene = QStringLiteral("Gene filter");
const QString kConsequence = QStringLiteral("Consequence filter");
const QString kRegion = QStringLiteral("Region filter");
const QString kGeneId = QStringLiteral("gene");
const QString kRegionId = QStringLiteral("region");
// Where the default columns show a variant's position and chromosome.
constexpr int kPositionColumn = 1;
constexpr int kChromosomeColumn = 4;

// Hears the navigator's controller start each of its tasks (the count line
// has been told by then).
class ActivityWatcher : public QObject {
public:
    // The watcher is the connection's context object, so Qt drops the connection when the watcher
    // is destroyed. The controller is only pointed to and not owned.
    explicit ActivityWatcher(const VariationFilterController* controller) {
        QObject::connect(controller, &VariationFilterController::activityChanged, this, [this, controller] {
            const bool busy = controller->getActivity() != VariationFilterController::Activity::None;
            // Only the step from idle to busy counts. A change from one kind of activity straight
            // to another finds wasBusy set and calls nothing.
            if (busy && !wasBusy && onStarted) {
                onStarted();
            }
            wasBusy = busy;
        });
    }

    // Set after construction. While it is empty, the activity is still tracked but nobody is told.
    std::function<void()> onStarted;

private:
    bool wasBusy = false;
};

// What a run of the filter parameters dialog ended with.
struct DialogOutcome {
    // Stays false when no dialog came up. `box` is then null too, so tests that go on to read it
    // assert on this first.
    bool shown = false;
    // The dialog was still open after OK was clicked.
    bool stayedOpen = false;
    // Shared with the answerer, which fills it in when a message box comes. Its `answered` stays
    // false when the click was accepted without one.
    std::shared_ptr<AnsweredBox> box;
};

// The navigator in a shown main window, with the built-in filters and their
// editors, on sessions over the tests/data/genome database.
class VariationNavigatorTest : public WizardTest {
protected:
    // The order matters: registerBuiltInFilters() is given no registry, so the context must
    // already hold this one, and the navigator is handed over only when the window has been
    // prepared.
    VariationNavigatorTest() {
        AppContextImpl* context = AppContextImpl::getApplicationContext();
        context->setVariationFilterRegistry(&filterRegistry);
        VariationFilterRegistry::registerBuiltInFilters();
        registerVariationFilterWidgets();
        context->setMainWindow(&mainWindow);
        mainWindow.prepare();
        context->setVariationNavigator(&navigator);
        // Its digits come ungrouped unless the navigator asks for the groups.
        QLocale::setDefault(QLocale::c());
    }
    // Runs while the members are still alive. The session is closed first, with the navigator and
    // the window still in place. Then the context lets go of each pointer, because the objects
    // behind them are members that are destroyed as soon as this body ends.
    ~VariationNavigatorTest() override {
        QLocale::setDefault(systemLocale);
        AppContextImpl* context = AppContextImpl::getApplicationContext();
        CloseSessionTask::closeCurrentSession();
        context->setVariationNavigator(nullptr);
        context->setMainWindow(nullptr);
        mainWindow.shutdown();
        context->setVariationFilterRegistry(nullptr);
    }

    // Creates the file without loading it and returns its path. The genome database is built on
    // the first call and used again by later ones. A test that sets `genome` beforehand gets its
    // sessions over its own database.
    QString createSession(const QString& name, const QString& vcfPath) {
        if (genome.isEmpty()) {
            genome = createGenome(QStringLiteral("genome.morvdb"));
        }
        const QString path = filePath(name);
        CreateSessionSettings session{GUrl(genome), GUrl(path), {GUrl(vcfPath)},
                                      QLatin1String(VariationReaderRegistry::kVcf4Format)};
        // EXPECT rather than ASSERT, because a fatal GoogleTest assertion can only be used in a
        // function that returns void.
        EXPECT_EQ(QString(), tasks.run(new CreateSessionTask(session)));
        return path;
    }
    // A session of tests/data/snp/two_chromosomes.vcf, loaded through the scheduler.
    void loadVcfSession() {
        // The file holds four SNPs, two on chr2 and two on chr1. Tests find the session again as
        // filePath("vcf.morvs"), so its name must not change here alone.
        const QString vcf = testDataPath(QStringLiteral("snp/two_chromosomes.vcf"));
        loadSession(createSession(QStringLiteral("vcf.morvs"), vcf));
    }
    // Waits twice: for the load task, then for the work the navigator starts once it has the
    // session. A failed ASSERT leaves only this helper, which is what ASSERT_NO_FATAL_FAILURE
    // around a call is there to catch.
    void loadSession(const QString& path) {
        ASSERT_EQ(QString(), tasks.run(new LoadSessionTask(path)));
        settle();
    }
    // Runs the event loop until the navigator's tasks are done.
    void settle() { EXPECT_TRUE(waitFor([this] { return schedulerIdle(); })); }
    // Waits for the computation the choice starts. Tests that look at a computation under way set
    // the chooser's text themselves and leave out the wait.
    void choose(const QString& filterName) {
        filtersBox()->setCurrentText(filterName);
        settle();
    }
    // For parameters set on the filter itself, without the dialog: tests call setParameters()
    // first and then this, to bring the table and the labels up to date.
    void recompute(VariationFilter* filter) {
        controller()->recomputeFilter(filter);
        settle();
    }

    template <typename Widget>
    Widget* child(const char* name) const {
        VariationNavigatorWidget* widget = navigator.getWidget();
        return widget == nullptr ? nullptr : widget->findChild<Widget*>(QLatin1String(name));
    }
    QComboBox* filtersBox() const { return child<QComboBox>("filtersBox"); }
    QTableView* table() const { return child<QTableView>("snpTableView"); }
    // Usable once the panel exists. Before the first session child() gives null, which is not
    // checked here.
    QString countText() const { return child<QLabel>("countLabel")->text(); }
    // Clicks a cell of `row` as the user would; the view must be exposed.
    void clickRow(int row, int column, Qt::KeyboardModifiers modifiers = {}) {
        // visualRect() answers in the viewport's coordinates, so the click is sent to the viewport
        // and not to the table around it.
        const QPoint cell = table()->visualRect(table()->model()->index(row, column)).center();
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, modifiers, cell);
    }
    // Right-clicks a cell of `row`: the press, then the context menu event
    // that the window system sends after it.
    void rightClickRow(int row) {
        const QPoint cell = table()->visualRect(table()->model()->index(row, 0)).center();
        QTest::mouseClick(table()->viewport(), Qt::RightButton, {}, cell);
        // The event carries its place twice, within the viewport and on the screen. sendEvent()
        // handles it before returning, so a test can check the menu right after the call.
        QContextMenuEvent event(QContextMenuEvent::Mouse, cell, table()->viewport()->mapToGlobal(cell));
        QApplication::sendEvent(table()->viewport(), &event);
    }
    // Counts only rows selected across all their columns. The selection model promises no order,
    // so the rows are sorted to compare with a fixed list whatever order they were clicked in.
    QList<int> selectedRows() const {
        QList<int> rows;
        for (const QModelIndex& index : table()->selectionModel()->selectedRows()) {
            rows.append(index.row());
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Titles follow the order in which the manager lists its windows. The tests expect a newly
    // opened report at the end.
    QStringList reportTitles() const {
        QStringList titles;
        for (MWMDIWindow* window : mainWindow.getMDIManager()->getWindows()) {
            titles.append(window->windowTitle());
        }
        return titles;
    }
    QList<QDockWidget*> docks() const { return mainWindow.getQMainWindow()->findChildren<QDockWidget*>(); }
    // The cast is unchecked and rests on the registry holding a SimpleVariationFilter under this
    // id. The pointer is to the registered filter itself, so parameters set through it are the
    // ones the navigator computes with.
    SimpleVariationFilter* regionFilter() {
        return static_cast<SimpleVariationFilter*>(filterRegistry.getFilter(kRegionId));
    }

    // Takes the model's column number, and sectionViewportPosition() allows for moved sections and
    // scrolling. The middle of the section is clicked because a press near its edge would start a
    // resize instead of a sort.
    void clickHeader(int column) {
        QHeaderView* header = table()->horizontalHeader();
        const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
        settle();
    }
    QStringList column(int index) const {
        QStringList cells;
        for (int row = 0; row < table()->model()->rowCount(); row++) {
            cells.append(table()->model()->index(row, index).data().toString());
        }
        return cells;
    }
    QStringList comboItems(QComboBox* box) const {
        QStringList items;
        for (int i = 0; i < box->count(); i++) {
            items.append(box->itemText(i));
        }
        return items;
    }
    // The header and then every row of the table, cells joined by blanks.
    QStringList tableText() const {
        const QAbstractItemModel* model = table()->model();
        QStringList lines;
        QStringList cells;
        for (int column = 0; column < model->columnCount(); column++) {
            cells.append(model->headerData(column, Qt::Horizontal).toString());
        }
        // The header is entry 0 even for an empty table, so the model's row n is found at n + 1
        // and a table of 4 rows gives 5 lines.
        lines.append(cells.join(QLatin1Char(' ')));
        for (int row = 0; row < model->rowCount(); row++) {
            cells.clear();
            for (int column = 0; column < model->columnCount(); column++) {
                cells.append(model->index(row, column).data().toString());
            }
            lines.append(cells.join(QLatin1Char(' ')));
        }
        return lines;
    }

    // Opens the parameters dialog of `filterName`, lets `fill` change it,
    // then clicks `button`, answering a message box it shows, and Cancel
    // when the dialog is still open after that; returns once the dialog is
    // closed.
    DialogOutcome runParametersDialog(const QString& filterName,
                                      const std::function<void(VariationFilterDialogController*)>& fill,
                                      QDialogButtonBox::StandardButton button = QDialogButtonBox::Ok) {
        // There is no wait here, so a computation started by this choice can still be under way
        // when the dialog opens.
        filtersBox()->setCurrentText(filterName);
        DialogOutcome outcome;
        // The dialog runs its own event loop inside click() below, so whatever acts on it has to
        // come from a timer that is already running. The timer is owned by its parent and outlives
        // this call, which is why it must be stopped.
        auto* timer = new QTimer(&boxAnswerers);
        QObject::connect(timer, &QTimer::timeout, [this, timer, fill, button, &outcome] {
            // A tick that comes before the dialog is up, or while some other window is modal, does
            // nothing, and the next one tries again.
            auto* dialog = qobject_cast<VariationFilterDialogController*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            // Stopped before the dialog is touched: the steps below can run the event loop, and
            // another tick would start all of them again on the same dialog.
            timer->stop();
            outcome.shown = true;
            fill(dialog);
            // Armed before the click, because a refusal shows its message box from within that
            // click and nothing after it would run until the box is answered.
            outcome.box = answerNextMessageBox(QStringLiteral("OK"));
            clickButton(dialog, button);
            // A refused OK leaves the dialog open. It has to be cancelled then, or its event loop
            // would go on and the click that opened it would never return.
            outcome.stayedOpen = dialog->isVisible();
            if (outcome.stayedOpen) {
                clickButton(dialog, QDialogButtonBox::Cancel);
            }
        });
        timer->start(10);
        // Returns only when the dialog is closed, and the timer's lambda runs in the meantime.
        // That is what allows it to hold `outcome` by reference.
        child<QToolButton>("setupFilterButton")->click();
        // The dialog is gone; a timer still waiting for it would outlive `outcome`.
        timer->stop();
        // An accepted change is recomputed by a task of its own.
        EXPECT_TRUE(waitFor([this] { return schedulerIdle(); }));
        return outcome;
    }
    static void clickButton(QDialog* dialog, QDialogButtonBox::StandardButton which) {
        dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(which)->click();
    }
    static QLineEdit* edit(QWidget* dialog, const char* name) {
        return dialog->findChild<QLineEdit*>(QLatin1String(name));
    }
    // Replaces the field's text by typing, so that its validator has its say.
    static void type(QLineEdit* field, const QString& text) {
        // keyClicks() sends one key event per character, so a character the validator refuses does
        // not get into the text. With an empty `text` the field is simply left cleared.
        field->clear();
        QTest::keyClicks(field, text);
    }

    // A VCF of `count` SNPs on chr1 at 1, 2 ... 17, 1, 2 ..., each REF the
    // base of tests/data/genome/chr1.fa there, each ALT G (T for a G).
    QString manySnps(int count) {
        const QByteArray chr1("ACGTACGTACGGCCAAT");
        QByteArray text("##fileformat=VCFv4.0\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n");
        for (int i = 1; i <= count; i++) {
            // Counts from 1 and starts over after the last base: SNP 17 gives 1 + 16 % 17 = 17,
            // SNP 18 gives 1 + 17 % 17 = 1. The ids go on, so rs1 and rs18 are the same change
            // under two names.
            const int position = 1 + (i - 1) % chr1.size();
            text += "chr1\t" + QByteArray::number(position) + "\trs" + QByteArray::number(i) + '\t' +
                    chr1.at(position - 1) + '\t' + manySnpsAlt(chr1.at(position - 1)) + "\t50\tPASS\t.\n";
        }
        return writeFile(QStringLiteral("many.vcf"), text);
    }
    // The copy test calls this as well, to work out the Observed column it expects, so both sides
    // follow one rule.
    static char manySnpsAlt(char ref) { return ref == 'G' ? 'T' : 'G'; }
    // The gate is shared between the filter and the test, which can therefore still read how many
    // runs are waiting after the registry has taken the filter over. Tests call this before they
    // load a session.
    std::shared_ptr<GatedFilter::Gate> registerGatedFilter() {
        auto gate = std::make_shared<GatedFilter::Gate>();
        EXPECT_EQ(nullptr, filterRegistry.registerFilter(QStringLiteral("gated"), std::make_unique<GatedFilter>(gate)));
        return gate;
    }
    // Null until the first session has brought the panel into being, like child().
    VariationFilterController* controller() const {
        return navigator.getWidget() == nullptr ? nullptr : navigator.getWidget()->getController();
    }

    // Members are destroyed from the last to the first: the navigator goes before the window, and
    // the registry with its filters goes after both.
    VariationFilterRegistry filterRegistry;
    // Declared ahead of the window, so the variable is set before the window is constructed and
    // stays set until after it is gone.
    ScopedEnvironmentVariable noStartupWizard{"MORV_NO_STARTUP_WIZARD", QStringLiteral("1")};
    MainWindowImpl mainWindow;
    VariationNavigatorImpl navigator;
    QString genome;
    // Constructed before the constructor's body sets the C locale, so it still holds the default
    // of before, which the destructor puts back.
    QLocale systemLocale;
};

// The default columns as a copy writes them, with tabs between and a line feed at the end, so the
// expected rows can be appended to it directly.
const QString kCopiedHeader =
    QStringLiteral("PublicID\tPosition\tRef\tObserved\tChromosome\tType\tQUAL\tFILTER\tConsequence\n");

TEST_F(VariationNavigatorTest, TableShowsEveryTrackOfTheFilterWithItsChromosome) {
    // Handing the navigator to the context does not create the panel. Only the first session does.
    EXPECT_FALSE(navigator.isCreated());
    ASSERT_NO_FATAL_FAILURE(loadVcfSession());
    EXPECT_FALSE(table()->verticalHeader()->isVisible());
    EXPECT_EQ(kAll, filtersBox()->currentText());
    // The chr2 rows come before those of chr1, with positions rising within each, so the table
    // does not open sorted by chromosome name. A variant without an id shows a dot.
    EXPECT_EQ((QStringList{
                  QStringLiteral("PublicID Position Ref Observed Chromosome Type QUAL FILTER Consequence"),
                  QStringLiteral("rs1 7 A G chr2 SNV 50 PASS intergenic_variant"),
                  QStringLiteral(". 9 C A chr2 SNV 40 q10 intergenic_variant"),
                  QStringLiteral(". 1 A T chr1 SNV 50 PASS upstream_gene_variant (GENE1)"),
                  QStringLiteral("rs9 17 T C chr1 SNV 60 PASS upstream_gene_variant (GENE2)"),
              }),
              tableText());
}

// A session another process reads cannot take a filter's results: the
// user is told which file and why when the filter is chosen, and its view
// stays empty.
TEST_F(VariationNavigatorTest, AttachThatCannotWriteTellsTheUserAndShowsNoRows) {
    const QString path =
        createSession(QStringLiteral("locked.morvs"), testDataPath(QStringLiteral("snp/two_chromosomes.vcf")));
    sqlite3* reader = nullptr;
    // A second connection opened straight through SQLite, outside the application's own database
    // layer, plays the other reader.
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(QFile::encodeName(path).constData(), &reader, SQLITE_OPEN_READONLY, nullptr));
    // The transaction is left open after its SELECT, so the read lock taken there is held until
    // this connection is closed at the end of the test.
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(reader, "BEGIN; SELECT COUNT(*) FROM Meta", nullptr, nullptr, nullptr));
    ASSERT_NO_FATAL_FAILURE(loadSession(path));
    // "All" stores nothing of its own.
    EXPECT_EQ(4, table()->model()->rowCount());
    EXPECT_EQ(QStringLiteral("4 of 4 SNPs"), countText());
    choose(kRegion);
    QMessageBox* box = nullptr;
    // The box does not block: choose() has returned and the chooser is used again further on with
    // the box still open. It is therefore looked up by name among the visible top-level windows.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("navigatorErrorBox") && widget->isVisible()) {
            box = qobject_cast<QMessageBox*>(widget);
        }
    }
    ASSERT_NE(nullptr, box);
    EXPECT_TRUE(box->text().contains(path)) << box->text().toStdString();
    EXPECT_TRUE(box->text().contains(QStringLiteral("open in another Morv window"))) << box->text().toStdString();
    // The four rows of "All" must not stay behind under the name of a filter that could not be
    // computed. The session's total is still known and goes on being shown.
    EXPECT_EQ(0, table()->model()->rowCount());
    EXPECT_EQ(QStringLiteral("not computed (of 4 SNPs)"), countText());
    choose(kAll);
    EXPECT_EQ(4, table()->model()->rowCount());
    EXPECT_EQ(QStringLiteral("4 of 4 SNPs"), countText());
    box->close();
    // Closed only after the last check, since "All" has to work while the lock is still held.
    sqlite3_close_v2(reader);
}

// The filter shown last is the session's: a new session starts at "All",
// and a session loaded again shows what it showed.
TEST_F(VariationNavigatorTest, DockIsMadeOnceAndEachSessionShowsItsOwnLastFilter) {
    ASSERT_NO_FATAL_FAILURE(loadVcfSession());
    ASSERT_TRUE(navigator.isCreated());
    ASSERT_EQ(1, docks().size());
    QDockWidget* dock = docks().first();
    EXPECT_EQ(navigator.getWidget(), dock->widget());
    EXPECT_EQ(Qt::LeftDockWidgetArea, mainWindow.getQMainWindow()->dockWidgetArea(dock));
    EXPECT_EQ(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea, dock->allowedAreas());
    // Makes Gene the last filter of the first session. The second session must not take it over,
    // and the first must come back with it.
    choose(kGene);

    // One SNP on chr1, so that the rows shown tell this session from the first one.
    const QString onlyChr1 = writeFile(QStringLiteral("chr1.vcf"),
                                       "##fileformat=VCFv4.0\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                                       "chr1\t5\trs5\tA\tG\t50\tPASS\t.\n");
    loadSession(createSession(QStringLiteral("chr1.morvs"), onlyChr1));
    // The same dock with the same widget inside: a second session refills the panel and does not
    // add another.
    EXPECT_EQ((QList<QDockWidget*>{dock}), docks());
    EXPECT_EQ(navigator.getWidget(), dock->widget());
    // A second load must not list the filters twice. "All" leads and the others follow in the
    // order of their names.
    EXPECT_EQ((QStringList{kAll, kConsequence, kGene, kRegion}), comboItems(filtersBox()));
    EXPECT_EQ(kAll, filtersBox()->currentText());
    EXPECT_EQ(
        (QStringList{QStringLiteral("PublicID Position Ref Observed Chromosome Type QUAL FILTER Consequence"),
                     QStringLiteral("rs5 5 A G chr1 SNV 50 PASS splice_acceptor_variant (GENE1)")}),
        tableText());

    loadSession(filePath(QStringLiteral("vcf.morvs")));
    EXPECT_EQ(QStringLiteral("vcf.morvs - Morv"), mainWindow.getQMainWindow()->windowTitle());
    EXPECT_EQ(kGene, filtersBox()->currentText());
    // The chooser's text and the controller's filter are compared apart, since the text alone
    // could be right while another filter is in force.
    EXPECT_EQ(filterRegistry.getFilter(kGeneId), navigator.getWidget()->getController()->getCurrentFilter());
    EXPECT_TRUE(child<QToolButton>("setupFilterButton")->isEnabled());
    CloseSessionTask::closeCurrentSession();
    EXPECT_EQ(QStringLiteral("Morv"), mainWindow.getQMainWindow()->windowTitle());
}

// The ways a session file is opened: named on the command line (or
// dropped), double-clicked in the startup wizard's recent list, chosen
// with File > Open.
enum class OpenPath { CommandLine, RecentList, FileOpen };

// Gives each instance a name that ends in, say, /RecentList instead of a number. The array is
// indexed by the enumerator's value, so it must list the names in the same order as OpenPath.
std::string openPathName(const ::testing::TestParamInfo<OpenPath>& info) {
    const char* const names[] = {"CommandLine", "RecentList", "FileOpen"};
    return names[int(info.param)];
}

// The fixture is built anew for each way of opening, so the session opened is the first one that
// navigator shows.
class FirstOpenTest : public VariationNavigatorTest, public ::testing::WithParamInterface<OpenPath> {};

// The first session the navigator shows is the one whose filter was lost:
// filling the filter chooser made "All" current and stored it.
TEST_P(FirstOpenTest, ShowsTheFilterTheSessionShowedLastAndKeepsItStored) {
    const QString path = createSession(QStringLiteral("remembered.morvs"),
                                       testDataPath(QStringLiteral("snp/two_chromosomes.vcf")));
    // What is stored is the name the filter gives itself, not its id in the registry.
    const QString geneFilter = filterRegistry.getFilter(kGeneId)->getFilterName();
    {
        GixOpStatusImpl os;
        // The property is written straight into the file, because loading the session to set it
        // would already create the navigator. The block closes the connection before the file is
        // opened for the test.
        GixDbiConnection connection(GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), path), false, os);
        connection.dbi->setProperty(QLatin1String(SessionFilterState::kCurrentFilterProperty), geneFilter, os);
        ASSERT_EQ(QString(), os.getError());
    }
    ASSERT_FALSE(navigator.isCreated());
    // Declared outside the switch so that the wizard is still there while the session it asked for
    // is being loaded.
    std::unique_ptr<StartupWizard> wizard;
    switch (GetParam()) {
    case OpenPath::CommandLine:
        mainWindow.openFiles({path});
        break;
    case OpenPath::RecentList: {
        // Stored before the wizard is built, so that its list of recent sessions has this one
        // entry.
        AppContext::instance->getSettings()->setValue(QStringLiteral("session/recent/"), QStringList{path});
        wizard = std::make_unique<StartupWizard>();
        wizard->show();
        auto* list = wizard->findChild<QListWidget*>(QStringLiteral("prevSessionList"));
        ASSERT_EQ(1, list->count());
        list->item(0)->setSelected(true);
        // The signal is emitted by hand, with the row selected beforehand as a real double-click
        // would have left it.
        Q_EMIT list->itemDoubleClicked(list->item(0));
        break;
    }
    case OpenPath::FileOpen:
        mainWindow.loadSessionFile(path);
        break;
    }
    // An idle scheduler alone could also mean that the load has not begun, so the wait asks for an
    // open session as well.
    ASSERT_TRUE(waitFor([this] { return AppContext::instance->getSession() != nullptr && schedulerIdle(); }));
    EXPECT_EQ(kGene, filtersBox()->currentText());
    EXPECT_EQ(filterRegistry.getFilter(kGeneId), controller()->getCurrentFilter());
    GixOpStatusImpl os;
    EXPECT_EQ(geneFilter, AppContext::instance->getSession()->dbi()->getProperty(
                              QLatin1String(SessionFilterState::kCurrentFilterProperty), QString(), os));
}

INSTANTIATE_TEST_SUITE_P(EveryWay, FirstOpenTest,
                         ::testing::Values(OpenPath::CommandLine, OpenPath::RecentList, OpenPath::FileOpen),
                         openPathName);

TEST_F(VariationNavigatorTest, ParametersAreOfferedForFiltersThatHaveThem) {
    ASSERT_NO_FATAL_FAILURE(loadVcfSession());
    const struct {
        QString filter;
        bool enabled;
    } cases[] = {{kGene, true}, {kAll, false}, {kRegion, true}};
    // "All" stands between two filters with parameters, so the button has to go off and then come
    // on again.
    for (const auto& each : cases) {
        choose(each.filter);
        EXPECT_EQ(each.enabled, child<QToolButton>("setupFilterButton")->isEnabled()) << each.filter.toStdString();
    }
}

TEST_F(VariationNavigatorTest, RegionDialogAcceptsOnlyAnOrderedRegion) {
    ASSERT_NO_FATAL_FAILURE(loadVcfSession());
    const struct {
        QString start;
        QString end;
        // Empty when OK is to be accepted. Otherwise it is the text of the message box, and the
        // dialog must stay open.
        QString error;
        // The rows left in the table afterwards. A refusal leaves all 4 in view. From 5 on there
        // are 3, at positions 7, 9 and 17, and the one at 1 drops out.
        int rows;
    } cases[] = {
        {QStringLiteral("10"), QStringLiteral("5"), QStringLiteral("Start position is grater than end position"), 4},
        {QString(), QStringLiteral("5"), QStringLiteral("Cannot convert start position value"), 4},
        {QStringLiteral("10"), QString(), QStringLiteral("Cannot convert end position value"), 4},
        // An end of 0 is let through; then no variant lies in the region.
        {QStringLiteral("10"), QStringLiteral("0"), QString(), 0},
        // Accepted past 32 bits.
        {QStringLiteral("5"), QStringLiteral("30000000000"), QString(), 3},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.start.toStdString() + " - " + each.end.toStdString());
        const DialogOutcome outcome = runParametersDialog(kRegion, [&each](VariationFilterDialogController* dialog) {
            type(edit(dialog, "startPosEdit"), each.start);
            type(edit(dialog, "endPosEdit"), each.end);
            // The end has to arrive whole: a validator limited to 32 bits would swallow digits of
            // 30000000000.
            EXPECT_EQ(each.end, edit(dialog, "endPosEdit")->text());
        });
        ASSERT_TRUE(outcome.shown);
        // The dialog staying open and the message box are checked apart, so a refusal without a
        // word fails, and so does a complaint about an accepted region.
        EXPECT_EQ(!each.error.isEmpty(), outcome.stayedOpen);
        EXPECT_EQ(!each.error.isEmpty(), outcome.box->answered);
        if (outcome.box->answered) {
            EXPECT_EQ(QStringLiteral("Bad Filter Parameters"), outcome.box->title);
            EXPECT_EQ(each.error, outcome.box->text);
        } else {
            EXPECT_EQ(each.start.toLongLong(), regionFilter()->getStartPos());
            EXPECT_EQ(each.end.toLongLong(), regionFilter()->getEndPos());
        }
        EXPECT_EQ(each.rows, table()->model()->rowCount());
    }
}

TEST_F(VariationNavigatorTest, GeneDialogShowsAndSetsTheLocation) {
    ASSERT_NO_FATAL_FAILURE(loadVcfSession());
    QString shownLocation;
    const DialogOutcome outcome = runParametersDialog(kGene, [&shownLocation](VariationFilterDialogController* dialog) {
        auto* locations = dialog->findChild<QComboBox*>(QStringLiteral("locationCombo"));
        // Read before it is changed, to show where the dialog opens for a filter nobody has set up
        // yet.
        shownLocation = locations->currentText();
        // No variant of the session lies in a gene of tests/data/genome.
        locations->setCurrentText(QStringLiteral("Gene"));
    });
    ASSERT_TRUE(outcome.shown);
    EXPECT_FALSE(outcome.stayedOpen);
    EXPECT_EQ(QStringLiteral("Any"), shownLocation);
    EXPECT_EQ(0, table()->model()->rowCount());
    VariationFilter* geneFilter = filterRegistry.getFilter(kGeneId);
    // The combo shows a label while the parameter holds a word of its own: "Gene" on the screen is
    // stored as "gene".
    EXPECT_EQ(QStringLiteral("gene"), geneFilter->getParameters().value(QLatin1String(GeneFilter::kLocationParameter)));

    // The location is matched exactly: another case selects nothing.
    geneFilter->setParameters({{QLatin1String(GeneFilter::kLocationParameter), QStringLiteral("GENE")}});
    std::unique_ptr<VariationFilterWidget> editor(geneFilter->createParametersWidget());
    ASSERT_NE(nullptr, editor);
    // Index -1 is how a combo box says that no entry is current. An unknown word must not fall
    // back to the first entry, which would look like a valid choice.
    EXPECT_EQ(-1, editor->widget()->findChild<QComboBox*>(QStringLiteral("locationCombo"))->currentIndex());
}

TEST_F(VariationNavigatorTest, CancelledRegionDialogChangesNothing) {
    regionFilter()->setParameters({{QLatin1String(SimpleVariationFilter::kStartPosParameter), 5},
                                   {QLatin1String(SimpleVariationFilter::kEndPosParameter), 10}});
    ASSERT_NO_FATAL_FAILURE(loadVcfSession());
    choose(kRegion);
    const QStringList shown = tableText();
    // The region 5 to 10 holds the SNPs at 7 and 9, so there are 3 lines: the header and two rows.
    ASSERT_EQ(3, shown.size());

    bool shownBounds = false;
    runParametersDialog(
        kRegion,
        [&shownBounds](VariationFilterDialogController* dialog) {
            shownBounds = edit(dialog, "startPosEdit")->text() == QLatin1String("5") &&
                          edit(dialog, "endPosEdit")->text() == QLatin1String("10");
            // Gives Cancel something to throw away: a start of 0 would also let in the SNP at
            // position 1, and the table would change.
            type(edit(dialog, "startPosEdit"), QStringLiteral("0"));
        },
        QDialogButtonBox::Cancel);

    EXPECT_TRUE(shownBounds);
    EXPECT_EQ(5, regionFilter()->getStartPos());
    EXPECT_EQ(10, regionFilter()->getEndPos());
    EXPECT_EQ(shown, tableText());
}

TEST_F(VariationNavigatorTest, DoubleClickedRowOpensItsReport) {
    ASSERT_NO_FATAL_FAILURE(loadVcfSession());
    MWMDIManager* mdi = mainWindow.getMDIManager();
    table()->clearSelection();
    // The slot is called directly, so that it is sure to run with nothing selected. A change of
    // the selection must not open a report by itself.
    navigator.sl_onSnpSelectionChanged();
    EXPECT_TRUE(mdi->getWindows().isEmpty());

    // The cell's rectangle and the mouse events below need a window that has been laid out and is
    // on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow.getQMainWindow()));
    const QModelIndex lastRow = table()->model()->index(3, 0);
    // A real double-click: the second press comes as the double-click event.
    const QPoint cell = table()->visualRect(lastRow).center();
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseRelease(table()->viewport(), Qt::LeftButton, {}, cell);
    // Exactly one window: neither the single click that came first nor the double-click may open a
    // second.
    ASSERT_EQ(1, mdi->getWindows().size());
    auto* report = qobject_cast<SingleSnpReportWindow*>(mdi->getWindows().first());
    ASSERT_NE(nullptr, report);
    EXPECT_EQ(QStringLiteral("SNP Report: rs9"), report->windowTitle());
    auto* chromosome = report->findChild<QLabel*>(QStringLiteral("chromosomeLabel"));
    ASSERT_NE(nullptr, chromosome);
    EXPECT_EQ(QStringLiteral("chr1"), chromosome->text());
}

// Positions read with digit grouping and copy as plain numbers; the filter
// box shows its longest entry whole; a row is a line of text high.
TEST_F(VariationNavigatorTest, TableFitsItsTextAndGroupsThePositionsDigits) {
    // A chromosome long enough for positions of four digits.
    const QString fasta = writeFile(QStringLiteral("long.fa"), ">chr1\n" + QByteArray(2000, 'A') + '\n');
    // Set before createSession(), which takes the database named here and does not build the usual
    // one.
    genome = filePath(QStringLiteral("long.morvdb"));
    ASSERT_EQ(QString(), tasks.run(new CreateDatabaseTask(
                             CreateDatabaseSettings{GUrl(genome), {ChromosomeInput{QStringLiteral("chr1"), GUrl(fasta), {}}}, {}})));
    const QString vcf = writeFile(QStringLiteral("long.vcf"),
                                  "##fileformat=VCFv4.0\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                                  "chr1\t1200\trs1\tA\tG\t50\tPASS\t.\n");
    loadSession(createSession(QStringLiteral("long.morvs"), vcf));
    const QModelIndex position = table()->model()->index(0, 1);
    // The comma is the C locale's separator. The fixture makes that locale the default, so the
    // expected text is the same on any machine. The edit role carries the bare number.
    EXPECT_EQ(QStringLiteral("1,200"), position.data().toString());
    EXPECT_EQ(QStringLiteral("1200"), position.data(Qt::EditRole).toString());
    int longest = 0;
    for (const QString& item : comboItems(filtersBox())) {
        longest = std::max(longest, filtersBox()->fontMetrics().horizontalAdvance(item));
    }
    // Strictly wider than the longest text, because the frame and the arrow need room beside it.
    EXPECT_GT(filtersBox()->sizeHint().width(), longest);
    // The upper bound of two text heights leaves some room for the padding that a style puts
    // around a line.
    EXPECT_LE(table()->rowHeight(0), 2 * table()->fontMetrics().height());
}

TEST_F(VariationNavigatorTest, CountLabelSetsTheViewsRowsAgainstEverySnpOfTheSession) {
    loadSession(createSession(QStringLiteral("many.morvs"), manySnps(1200)));
    EXPECT_EQ(QStringLiteral("1,200 of 1,200 SNPs"), countText());
    choose(kRegion);
    // With its default parameters the filter leaves nothing out. The line still names the region,
    // unlike that of "All", which has no parameters to name.
    EXPECT_EQ(QStringLiteral("1,200 of 1,200 SNPs in the whole genome"), countText());
    // Positions 1 and 2 hold every 17th SNP each, from the first and the
    // second on.
    runParametersDialog(kRegion, [](VariationFilterDialogController* dialog) {
        type(edit(dialog, "startPosEdit"), QStringLiteral("1"));
        type(edit(dialog, "endPosEdit"), QStringLiteral("2"));
    });
    // 1,200 SNPs are 70 rounds of 17, which makes 1,190, and 10 more. Positions 1 and 2 are both
    // among those 10, so each comes 71 times and together they give 142.
    EXPECT_EQ(QStringLiteral("142 of 1,200 SNPs in positions 1-2 of every chromosome"), countText());
    choose(kAll);
    EXPECT_EQ(QStringLiteral("1,200 of 1,200 SNPs"), countText());
    // The bounds set in the dialog must still be in force when the filter is chosen again after
    // "All".
    choose(kRegion);
    EXPECT_EQ(QStringLiteral("142 of 1,200 SNPs in positions 1-2 of every chromosome"), countText());
}

// Under the chooser the parameters, in the count line what they let
// through, for every gene location and the shapes a region takes.
TEST_F(VariationNavigatorTest, ParametersAreShownUnderTheFilterAndNamedByTheCount) {
    ASSERT_NO_FATAL_FAILURE(loadVcfSession());
    QLabel* parametersLabel = child<QLabel>("filterParametersLabel");
    // isVisibleTo() asks whether the label would show if the panel did, so the answer does not
    // depend on the window being on the screen.
    EXPECT_FALSE(parametersLabel->isVisibleTo(navigator.getWidget()));
    EXPECT_EQ(QStringLiteral("4 of 4 SNPs"), countText());
    // The row count is taken from the table, so the checks below compare the count line with the
    // view and leave open how many rows a filter should find.
    const auto shownRows = [this] { return QString::number(table()->model()->rowCount()); };

    choose(kGene);
    VariationFilter* gene = filterRegistry.getFilter(kGeneId);
    const QList<GeneLocation> locations = GeneLocations::all();
    // Runs parallel to `locations`: entry i is how the count line ends for location i. The size
    // check below catches a location that has no text here.
    const QStringList suffixes = {QStringLiteral("anywhere"),          QStringLiteral("in genes"),
                                  QStringLiteral("in exons"),          QStringLiteral("in coding exons"),
                                  QStringLiteral("in untranslated exons"), QStringLiteral("in introns"),
                                  QStringLiteral("outside genes")};
    ASSERT_EQ(suffixes.size(), locations.size());
    // While a location is computed, it is shown and the count says so.
    QStringList whileComputing;
    // Made after the Gene filter has been chosen and computed, so that first computation is not
    // among what it records.
    ActivityWatcher watcher(controller());
    watcher.onStarted = [this, parametersLabel, &whileComputing] {
        whileComputing.append(parametersLabel->text() + '|' + countText());
    };
    for (int i = 0; i < locations.size(); i++) {
        const QString label = GeneLocations::label(locations.at(i));
        SCOPED_TRACE(label.toStdString());
        gene->setParameters({{QLatin1String(GeneFilter::kLocationParameter), GeneLocations::word(locations.at(i))}});
        // Emptied for each location, so the comparison with a list of one also shows that a
        // recompute goes from idle to busy just once.
        whileComputing.clear();
        recompute(gene);
        EXPECT_EQ(QStringList{QStringLiteral("Gene filter: %1|Computing Gene filter: %1...").arg(label)},
                  whileComputing);
        EXPECT_TRUE(parametersLabel->isVisibleTo(navigator.getWidget()));
        EXPECT_EQ(QStringLiteral("Gene filter: ") + label, parametersLabel->text());
        EXPECT_EQ(shownRows() + QStringLiteral(" of 4 SNPs ") + suffixes.at(i), countText());
    }

    choose(kRegion);
    // The largest qint64 is how a region without an end is written. Together with a start of 0 it
    // means no bounds, and only the chromosome or "the whole genome" is named. With a start of 8
    // the text says "from 8".
    const qint64 noEnd = std::numeric_limits<qint64>::max();
    const struct {
        QString chromosome;
        qint64 start;
        qint64 end;
        QString region;
    } regions[] = {
        {QString(), 0, noEnd, QStringLiteral("the whole genome")},
        {QStringLiteral("chr21"), 9928614, 10012791, QStringLiteral("chr21:9,928,614-10,012,791")},
        {QString(), 1, 8, QStringLiteral("positions 1-8 of every chromosome")},
        {QStringLiteral("chr2"), 0, noEnd, QStringLiteral("chr2")},
        {QStringLiteral("chr2"), 8, noEnd, QStringLiteral("chr2 from 8")},
        {QString(), 8, noEnd, QStringLiteral("every chromosome from 8")},
    };
    // The text comes from the parameters alone: chr21 is named in full although this session has
    // variants only on chr1 and chr2.
    for (const auto& region : regions) {
        SCOPED_TRACE(region.region.toStdString());
        regionFilter()->setParameters({{QLatin1String(SimpleVariationFilter::kChromosomeParameter), region.chromosome},
                                       {QLatin1String(SimpleVariationFilter::kStartPosParameter), region.start},
                                       {QLatin1String(SimpleVariationFilter::kEndPosParameter), region.end}});
        recompute(regionFilter());
        EXPECT_EQ(QStringLiteral("Region filter: ") + region.region, parametersLabel->text());
        EXPECT_EQ(shownRows() + QStringLiteral(" of 4 SNPs in ") + region.region, countText());
    }

    choose(kAll);
    EXPECT_FALSE(parametersLabel->isVisibleTo(navigator.getWidget()));
    EXPECT_EQ(QStringLiteral("4 of 4 SNPs"), countText());
}

// What the session before chose stays with it: the next session opens at
// "All" with the filters' defaults and nothing looked for, and the count
// line names the session while it loads.
TEST_F(VariationNavigatorTest, EachSessionOpensWithItsOwnStateAndTheCountSaysWhileItLoads) {
    ASSERT_NO_FATAL_FAILURE(loadVcfSession());
    const QString first = filePath(QStringLiteral("vcf.morvs"));
    VariationFilter* gene = filterRegistry.getFilter(kGeneId);
    const QString intron = GeneLocations::word(GeneLocation::Intron);
    choose(kGene);
    gene->setParameters({{QLatin1String(GeneFilter::kLocationParameter), intron}});
    recompute(gene);
    // Kept to be compared when this session is loaded again. Only its ending is fixed here, not
    // the number of rows found in introns.
    const QString introns = countText();
    ASSERT_TRUE(introns.endsWith(QStringLiteral(" of 4 SNPs in introns"))) << introns.toStdString();
    QLineEdit* field = child<QLineEdit>("textFilterEdit");
    // An id this session does not have. The search and the label telling of it are there so that
    // the next session can be seen to open without them.
    QTest::keyClicks(field, QStringLiteral("rs404"));
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    ASSERT_TRUE(child<QLabel>("searchLabel")->isVisibleTo(navigator.getWidget()));

    // Only creates the file. The first session stays open until the load below replaces it.
    const QString second = createSession(QStringLiteral("second.morvs"), manySnps(7));
    QStringList countsWhileLoading;
    // Run by hand instead of through loadSession(), because the test has to connect to the task
    // before it starts.
    auto* load = new LoadSessionTask(second);
    QObject::connect(load, &Task::si_stateChanged, load, [this, load, &countsWhileLoading] {
        // The signal comes with each change of state, and only Prepared is recorded, so the load
        // adds one entry to the list.
        if (load->getState() == TaskState::Prepared) {
            countsWhileLoading.append(countText());
        }
    });
    ActivityWatcher watcher(controller());
    // Adds the second entry, when the controller begins to open "All" in the new session. The list
    // thus shows the order of the two messages as well as their texts.
    watcher.onStarted = [this, &countsWhileLoading] { countsWhileLoading.append(countText()); };
    ASSERT_EQ(QString(), tasks.run(load));
    settle();
    EXPECT_EQ((QStringList{QStringLiteral("Loading second.morvs..."), QStringLiteral("Opening All...")}),
              countsWhileLoading);
    EXPECT_EQ(kAll, filtersBox()->currentText());
    EXPECT_EQ(QStringLiteral("7 of 7 SNPs"), countText());
    EXPECT_EQ(QString(), field->text());
    EXPECT_FALSE(child<QLabel>("searchLabel")->isVisibleTo(navigator.getWidget()));
    choose(kGene);
    EXPECT_EQ(QStringLiteral("Gene filter: Any"), child<QLabel>("filterParametersLabel")->text());
    // The registry's filter is the same object that was set to Intron above, so its parameters
    // must have been put back for the new session.
    EXPECT_EQ(QStringLiteral("7 of 7 SNPs anywhere"), countText());

    // Each session keeps its own.
    QTest::keyClicks(field, QStringLiteral("rs1"));
    loadSession(first);
    EXPECT_EQ(kGene, filtersBox()->currentText());
    EXPECT_EQ(QStringLiteral("Gene filter: Intron"), child<QLabel>("filterParametersLabel")->text());
    EXPECT_EQ(introns, countText());
    // The "rs1" typed into the second session was never confirmed with Return, and a text left
    // unconfirmed must not be carried over either.
    EXPECT_EQ(QString(), field->text());

    // A load that fails leaves no word of loading behind.
    const QString broken = writeFile(QStringLiteral("broken.morvs"), "not a session");
    // The file's content is no database, so the task has to end with an error text. Which one does
    // not matter here.
    EXPECT_NE(QString(), tasks.run(new LoadSessionTask(broken)));
    // An empty line also means that the session open before is no longer counted after the failed
    // load.
    EXPECT_EQ(QString(), countText());
    EXPECT_EQ(QString(), field->text());
}

// Clicked in another order than the table's, on different columns.
TEST_F(VariationNavigatorTest, CtrlCCopiesTheSelectedRowsWholeUnderAHeader) {
    ASSERT_NO_FATAL_FAILURE(loadVcfSession());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow.getQMainWindow()));
    clickRow(3, 1);
    clickRow(0, 4, Qt::ControlModifier);
    clickRow(2, 0, Qt::ControlModifier);
    EXPECT_EQ((QList<int>{0, 2, 3}), selectedRows());
    // Emptied first, so that a text left by an earlier copy cannot pass for the result of this
    // one.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(table(), Qt::Key_C, Qt::ControlModifier);
    // The rows come in the table's order 0, 2, 3 although row 3 was clicked first. Each is copied
    // whole, whichever of its cells was clicked.
    EXPECT_EQ(kCopiedHeader + QStringLiteral("rs1\t7\tA\tG\tchr2\tSNV\t50\tPASS\tintergenic_variant\n"
                                             ".\t1\tA\tT\tchr1\tSNV\t50\tPASS\tupstream_gene_variant (GENE1)\n"
                                             "rs9\t17\tT\tC\tchr1\tSNV\t60\tPASS\tupstream_gene_variant (GENE2)\n"),
              QGuiApplication::clipboard()->text());
}

// Far more rows than the cache holds: each is read in turn, none is lost or
// repeated when the windows go.
TEST_F(VariationNavigatorTest, CopyOfEveryRowReadsThemAllThroughTheCache) {
    const int count = 2000;
    loadSession(createSession(QStringLiteral("many.morvs"), manySnps(count)));
    const QByteArray chr1("ACGTACGTACGGCCAAT");
    // The same SNP at a position has the same consequence: the first rows
    // tell each position's.
    const int consequenceColumn = navigator.getWidget()->getModel()->sectionOf(QStringLiteral("consequence"));
    QStringList consequences;
    // The session opens unsorted, with the SNPs in the order of the file, so row n holds position
    // n + 1 and the first 17 rows meet each position once.
    for (int row = 0; row < chr1.size(); row++) {
        consequences.append(table()->model()->index(row, consequenceColumn).data().toString());
    }
    // Built by the same rule as the input of manySnps(), so a row that is lost, repeated or out of
    // place makes the texts differ.
    QString expected = kCopiedHeader;
    for (int i = 1; i <= count; i++) {
        const int position = 1 + (i - 1) % chr1.size();
        const char ref = chr1.at(position - 1);
        expected += QStringLiteral("rs%1\t%2\t%3\t%4\tchr1\tSNV\t50\tPASS\t%5\n")
                        .arg(i)
                        .arg(position)
                        .arg(QChar(ref), QChar(manySnpsAlt(ref)), consequences.at(position - 1));
    }
    table()->selectAll();
    QTest::keyClick(table(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(expected, QGuiApplication::clipboard()->text());
}

TEST_F(VariationNavigatorTest, ContextMenuCopiesTheSelectionAndOpensTheReportOfTheRowClicked) {
    ASSERT_NO_FATAL_FAILURE(loadVcfSession());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow.getQMainWindow()));
    auto* menu = child<QMenu>("snpContextMenu");
    ASSERT_NE(nullptr, menu);
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        texts.append(action->text());
    }
    EXPECT_EQ((QStringList{QStringLiteral("Open report"), QStringLiteral("Copy"), QStringLiteral("Export selected...")}),
              texts);
    // Dereferences what the search finds without a check, so `text` must be one of the three
    // entries compared above.
    const auto action = [menu](const QString& text) {
        const QList<QAction*> actions = menu->actions();
        return *std::find_if(actions.cbegin(), actions.cend(), [&text](QAction* each) { return each->text() == text; });
    };

    // Within the selection the click keeps it.
    clickRow(0, 0);
    // Shift extends the selection from the row clicked before, so rows 0 and 1 are selected
    // together.
    clickRow(1, 0, Qt::ShiftModifier);
    rightClickRow(1);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ((QList<int>{0, 1}), selectedRows());
    // trigger() runs the action without closing the menu as a click would, so the menu is hidden
    // by hand before the next right-click.
    action(QStringLiteral("Copy"))->trigger();
    menu->hide();
    EXPECT_EQ(kCopiedHeader + QStringLiteral("rs1\t7\tA\tG\tchr2\tSNV\t50\tPASS\tintergenic_variant\n"
                                             ".\t9\tC\tA\tchr2\tSNV\t40\tq10\tintergenic_variant\n"),
              QGuiApplication::clipboard()->text());

    // Outside it the row clicked is selected alone.
    rightClickRow(3);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ((QList<int>{3}), selectedRows());
    action(QStringLiteral("Open report"))->trigger();
    menu->hide();
    EXPECT_EQ((QStringList{QStringLiteral("SNP Report: rs9")}), reportTitles());
}

TEST_F(VariationNavigatorTest, ReturnAndEnterOpenTheReportOfTheCurrentRow) {
    ASSERT_NO_FATAL_FAILURE(loadVcfSession());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow.getQMainWindow()));
    // Enter is the key on the number pad and comes with the keypad modifier, unlike Return, so a
    // shortcut tied to one of them would miss the other.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int row;
        QString title;
    } cases[] = {
        {Qt::Key_Return, {}, 3, QStringLiteral("SNP Report: rs9")},
        {Qt::Key_Enter, Qt::KeypadModifier, 0, QStringLiteral("SNP Report: rs1")},
    };
    // Grows with each case: reports opened earlier must stay, and the new one must come last.
    QStringList opened;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.title.toStdString());
        clickRow(each.row, 2);
        QTest::keyClick(table(), each.key, each.modifiers);
        opened.append(each.title);
        EXPECT_EQ(opened, reportTitles());
    }
    // The current row among several selected, the last one clicked.
    clickRow(1, 0, Qt::ControlModifier);
    // Row 0 is still selected from the last case, so the Ctrl click adds row 1 to it and makes row
    // 1 the current one.
    ASSERT_EQ((QList<int>{0, 1}), selectedRows());
    QTest::keyClick(table(), Qt::Key_Return);
    // The third report. Row 1 has no id, so the title ends in a dot. value() gives an empty string
    // if there are fewer windows, and the test then fails without reading past the end.
    EXPECT_EQ(QStringLiteral("SNP Report: ."), reportTitles().value(2));
}

// While a filter computes on its worker thread the window takes input and
// repaints (a timer's ticks keep coming), the table keeps the view before,
// and the count line says what is computed beside a Cancel button, which
// puts the view and the chooser back as they were.
TEST_F(VariationNavigatorTest, WindowKeepsRunningWhileAFilterComputesAndCancelRestoresTheView) {
    const std::shared_ptr<GatedFilter::Gate> gate = registerGatedFilter();
    ASSERT_NO_FATAL_FAILURE(loadVcfSession());
    const QStringList before = tableText();
    const QString path = filePath(QStringLiteral("vcf.morvs"));
    // The whole file as it was before the computation, because a canceled run must not leave
    // anything written in the session.
    const QByteArray bytes = fileBytes(path);
    // Not choose(), which would wait for a computation that is held at its gate.
    filtersBox()->setCurrentText(QStringLiteral("gated"));
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ticks++; });
    timer.start(5);
    // Both have to come true: the run has reached the gate, and the event loop has delivered 20
    // ticks. A computation on the window's own thread would hold the ticks back and the wait would
    // fail.
    ASSERT_TRUE(waitFor([&] { return gate->waiting == 1 && ticks >= 20; }));
    EXPECT_EQ(QStringLiteral("Computing gated..."), countText());
    auto* cancel = child<QToolButton>("cancelComputationButton");
    EXPECT_TRUE(cancel->isVisibleTo(navigator.getWidget()));
    EXPECT_EQ(before, tableText());

    cancel->click();
    // Checked before settle(): the chooser, the count line and the button go back at once and do
    // not wait for the worker to end.
    EXPECT_EQ(kAll, filtersBox()->currentText());
    EXPECT_EQ(QStringLiteral("4 of 4 SNPs"), countText());
    EXPECT_FALSE(cancel->isVisibleTo(navigator.getWidget()));
    settle();
    // Looked at again once the worker is done, since a late result could still have changed the
    // table or the file.
    EXPECT_EQ(before, tableText());
    EXPECT_TRUE(bytes == fileBytes(path));
}

// Another choice while a filter computes cancels that computation.
TEST_F(VariationNavigatorTest, FilterChosenDuringAComputationCancelsIt) {
    const std::shared_ptr<GatedFilter::Gate> gate = registerGatedFilter();
    ASSERT_NO_FATAL_FAILURE(loadVcfSession());
    filtersBox()->setCurrentText(QStringLiteral("gated"));
    // Waits until the run stands at its gate, so what the next choice cancels is a computation
    // under way and not one still waiting to start.
    ASSERT_TRUE(waitFor([&] { return gate->waiting == 1; }));
    choose(kRegion);
    EXPECT_EQ(kRegion, filtersBox()->currentText());
    EXPECT_EQ(QStringLiteral("4 of 4 SNPs in the whole genome"), countText());
    // The gated run stopped at its gate: it never went on to a second.
    EXPECT_EQ(1, gate->waiting.load());
}

// A close asked for while a filter computes is not held back: the
// computation is canceled, and the session keeps the results it had.
TEST_F(VariationNavigatorTest, SessionClosedDuringAComputationCancelsIt) {
    const std::shared_ptr<GatedFilter::Gate> gate = registerGatedFilter();
    ASSERT_NO_FATAL_FAILURE(loadVcfSession());
    const QString path = filePath(QStringLiteral("vcf.morvs"));
    filtersBox()->setCurrentText(QStringLiteral("gated"));
    ASSERT_TRUE(waitFor([&] { return gate->waiting == 1; }));
    // Nothing in this test opens the gate, so the close can only come to its end if the
    // computation is canceled.
    ASSERT_EQ(QString(), tasks.run(new CloseSessionTask()));
    settle();
    EXPECT_EQ(nullptr, AppContext::instance->getSession());
    EXPECT_EQ(0, table()->model()->rowCount());
    EXPECT_EQ(QString(), countText());
    loadSession(path);
    // The filter that was interrupted must not have become the session's last one: it opens at
    // "All" with its 4 rows.
    EXPECT_EQ(kAll, filtersBox()->currentText());
    EXPECT_EQ(4, table()->model()->rowCount());
}

TEST_F(VariationNavigatorTest, ClosedSessionEmptiesTheTableAndKeepsThePanel) {
    ASSERT_NO_FATAL_FAILURE(loadVcfSession());
    ASSERT_EQ(4, table()->model()->rowCount());
    ASSERT_EQ(QString(), tasks.run(new CloseSessionTask()));
    EXPECT_EQ(0, table()->model()->rowCount());
    EXPECT_EQ(QString(), countText());
    // The view was told: its rows are gone too.
    EXPECT_EQ(0, table()->verticalHeader()->count());
    ASSERT_EQ(1, docks().size());
    EXPECT_TRUE(docks().first()->isVisible());
    // The filters belong to the registry and not to the session, so "All" and the three built-in
    // ones stay in the chooser.
    EXPECT_EQ(4, filtersBox()->count());
}

// A session of tests/data/snp/records.vcf: QUAL, FILTER, typed INFO fields,
// three samples, records of every kind.
class NavigatorColumnsTest : public VariationNavigatorTest {
protected:
    // A fatal failure in SetUp() keeps GoogleTest from running the test's body. The base class
    // goes first, and the window must be exposed because the tests click on headers and cells.
    void SetUp() override {
        VariationNavigatorTest::SetUp();
        recordsSession =
            createSession(QStringLiteral("records.morvs"), testDataPath(QStringLiteral("snp/records.vcf")));
        loadSession(recordsSession);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow.getQMainWindow()));
    }

    // Toggles the column's entry of the header's menu, as a click on it.
    void toggleColumn(const QString& id) {
        // A column's action has the column's id as its object name. findChild() searches
        // everything beneath the menu, so the entries of the submenus are found too.
        QAction* action = navigator.getWidget()->columnMenuForView()->findChild<QAction*>(id);
        ASSERT_NE(nullptr, action) << id.toStdString();
        action->trigger();
        settle();
    }
    // The column's present place in the model. It changes when columns are shown, hidden or moved,
    // so tests ask again after such a change and do not keep the number.
    int section(const QString& id) const { return navigator.getWidget()->getModel()->sectionOf(id); }

    QString recordsSession;
};

// INFO fields and samples' genotypes are chosen in the header's menu, the
// genotypes of a few samples in a submenu; a dragged column stays where it
// was put, for the copy too; each session keeps its own choice.
TEST_F(NavigatorColumnsTest, ChosenColumnsShowTheRecordAndEachSessionKeepsItsChoiceAndOrder) {
    EXPECT_EQ(QStringLiteral("PublicID Position Ref Observed Chromosome Type QUAL FILTER Consequence"),
              tableText().first());
    EXPECT_EQ(QStringLiteral("rs1 1 A G chr1 SNV 50 PASS upstream_gene_variant (GENE1)"), tableText().at(1));
    // The column is on by default, so this takes it off, and the lines expected below end in the
    // columns added next.
    toggleColumn(QStringLiteral("consequence"));
    QMenu* menu = navigator.getWidget()->columnMenuForView();
    const QMenu* info = menu->findChild<QMenu*>(QStringLiteral("infoColumnMenu"));
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(QStringLiteral("DP - Total depth"), info->actions().first()->text());
    const QMenu* genotypes = menu->findChild<QMenu*>(QStringLiteral("genotypeColumnMenu"));
    ASSERT_NE(nullptr, genotypes);
    EXPECT_EQ(3, genotypes->actions().size());

    toggleColumn(QStringLiteral("info:DP"));
    toggleColumn(QStringLiteral("gt:S2"));
    EXPECT_EQ(QStringLiteral("PublicID Position Ref Observed Chromosome Type QUAL FILTER DP S2"), tableText().first());
    // The cell spells out the bases and keeps the separator of the record, while the tool tip has
    // the record's own numbers: with REF A and ALT G, 1|1 reads G|G.
    EXPECT_EQ(QStringLiteral("rs1 1 A G chr1 SNV 50 PASS 14 G|G"), tableText().at(1));
    EXPECT_EQ(QStringLiteral(". 5 ACG A chr1 deletion . PASS 7 ACG/ACG"), tableText().at(3));
    const QAbstractItemModel* model = table()->model();
    EXPECT_EQ(QStringLiteral("Total depth"), model->headerData(section(QStringLiteral("info:DP")), Qt::Horizontal,
                                                               Qt::ToolTipRole));
    EXPECT_EQ(QStringLiteral("1|1"), model->index(0, section(QStringLiteral("gt:S2"))).data(Qt::ToolTipRole));

    // As a drag of its header puts it.
    QHeaderView* header = table()->horizontalHeader();
    // moveSection() counts by place on the screen while section() gives the model's number, so
    // visualIndex() translates the one into the other.
    header->moveSection(header->visualIndex(section(QStringLiteral("gt:S2"))), 0);
    // The move is made in the header first. The wait is for the model to take the new order over,
    // after which the sample is its column 0.
    ASSERT_TRUE(waitFor([this] { return section(QStringLiteral("gt:S2")) == 0; }));
    // Hiding another column after the drag shows that a change in the set of columns does not put
    // the moved one back.
    toggleColumn(QStringLiteral("type"));
    EXPECT_EQ(QStringLiteral("S2 PublicID Position Ref Observed Chromosome QUAL FILTER DP"), tableText().first());
    clickRow(0, 1);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(table(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QStringLiteral("S2\tPublicID\tPosition\tRef\tObserved\tChromosome\tQUAL\tFILTER\tDP\n"
                             "G|G\trs1\t1\tA\tG\tchr1\t50\tPASS\t14\n"),
              QGuiApplication::clipboard()->text());
    // The export of the view writes them too.
    EXPECT_EQ((QStringList{"gt:S2", "public_id", "position", "ref", "observed", "chromosome", "qual", "filter",
                           "info:DP"}),
              navigator.getCurrentOrder().columns);

    loadSession(createSession(QStringLiteral("other.morvs"), testDataPath(QStringLiteral("snp/two_chromosomes.vcf"))));
    EXPECT_EQ(QStringLiteral("PublicID Position Ref Observed Chromosome Type QUAL FILTER Consequence"),
              tableText().first());
    loadSession(recordsSession);
    EXPECT_EQ(QStringLiteral("S2 PublicID Position Ref Observed Chromosome QUAL FILTER DP"), tableText().first());
    // Back to the defaults.
    navigator.getWidget()->columnMenuForView()->findChild<QAction*>(QStringLiteral("defaultColumnsAction"))->trigger();
    EXPECT_EQ(QStringLiteral("PublicID Position Ref Observed Chromosome Type QUAL FILTER Consequence"),
              tableText().first());
}

// Numbers sort as numbers (100 after 14), a missing value last in either
// direction; the export follows the order shown.
TEST_F(NavigatorColumnsTest, SortingANumericInfoColumnOrdersItsNumbersWithMissingOnesLast) {
    toggleColumn(QStringLiteral("info:DP"));
    const int dp = section(QStringLiteral("info:DP"));
    clickHeader(dp);
    EXPECT_EQ((QStringList{"2", "7", "14", "100", "", ""}), column(dp));
    // The two rows without a DP come in the same order for both directions: only the rows that
    // have a value are turned round.
    EXPECT_EQ((QStringList{"rs9", "rs25"}), column(0).mid(4));
    clickHeader(dp);
    EXPECT_EQ((QStringList{"100", "14", "7", "2", "", ""}), column(dp));
    EXPECT_EQ((QStringList{"rs9", "rs25"}), column(0).mid(4));
    EXPECT_EQ(Qt::DescendingOrder, table()->horizontalHeader()->sortIndicatorOrder());
    EXPECT_EQ(dp, table()->horizontalHeader()->sortIndicatorSection());
    const VariantRowSelection order = navigator.getCurrentOrder();
    // The order names its column by id, so it still means the same column when others are shown,
    // hidden or moved.
    EXPECT_EQ(QStringLiteral("info:DP"), order.sortColumn);
    EXPECT_TRUE(order.descending);
    // QUAL too, and the indicator follows its column when others come.
    clickHeader(section(QStringLiteral("qual")));
    // As texts "12" and "30" would come before "9.5". The missing value, shown as a dot, is last
    // here as well.
    EXPECT_EQ((QStringList{"3", "9.5", "12", "30", "50", "."}), column(section(QStringLiteral("qual"))));
    toggleColumn(QStringLiteral("gt:S1"));
    toggleColumn(QStringLiteral("public_id"));
    // Taking away PublicID, the first column, moves QUAL one place to the left, so an indicator
    // that kept its old number would now stand over FILTER.
    EXPECT_EQ(section(QStringLiteral("qual")), table()->horizontalHeader()->sortIndicatorSection());
}

// Beside its count the line says how many variants of each kind a session
// of more than SNVs holds; one of SNVs only reads as before.
TEST_F(NavigatorColumnsTest, CountLineSaysTheKindsOfTheVariants) {
    // The kinds add up to the total: 2 + 2 + 2 = 6.
    EXPECT_EQ(QStringLiteral("6 variants: 2 SNVs, 2 indels, 2 other"), countText());
    regionFilter()->setParameters(
        {{QLatin1String(SimpleVariationFilter::kChromosomeParameter), QStringLiteral("chr1")}});
    recompute(regionFilter());
    // The kinds are counted over the rows shown and not over the session: 1 + 2 + 1 = 4. A single
    // SNV is written without the plural s.
    EXPECT_EQ(QStringLiteral("4 of 6 variants in chr1: 1 SNV, 2 indels, 1 other"), countText());
    loadVcfSession();
    EXPECT_EQ(QStringLiteral("4 of 4 SNPs"), countText());
}

// More samples than a menu lists are found by name in a dialog.
TEST_F(NavigatorColumnsTest, GenotypesOfManySamplesAreChosenInADialogThatFindsThem) {
    QByteArray vcf = "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
    QByteArray genotypes;
    // Names and genotypes grow in step, so the 25th genotype belongs to S25. It is the only 1|1,
    // so the column of any other sample would read A|A where G|G is expected.
    for (int sample = 1; sample <= 30; sample++) {
        vcf += "\tS" + QByteArray::number(sample);
        genotypes += sample == 25 ? "\t1|1" : "\t0|0";
    }
    vcf += "\nchr1\t1\trs1\tA\tG\t50\tPASS\t.\tGT" + genotypes + "\n";
    loadSession(createSession(QStringLiteral("cohort.morvs"), writeFile(QStringLiteral("cohort.vcf"), vcf)));
    QMenu* menu = navigator.getWidget()->columnMenuForView();
    EXPECT_EQ(nullptr, menu->findChild<QMenu*>(QStringLiteral("genotypeColumnMenu")));
    QAction* choose = menu->findChild<QAction*>(QStringLiteral("chooseSamplesAction"));
    ASSERT_NE(nullptr, choose);
    // Stays -1 if the dialog never comes up, which tells that apart from a search that leaves
    // nothing in the list.
    int listed = -1;
    // The dialog blocks trigger() below in the same way as the parameters dialog blocks its
    // button, so here too a timer has to do the work.
    auto* timer = new QTimer(&boxAnswerers);
    QObject::connect(timer, &QTimer::timeout, [timer, &listed] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr || dialog->objectName() != QLatin1String("sampleColumnsDialog")) {
            return;
        }
        timer->stop();
        // Typed in lower case although the names begin with a capital S, so the search has to
        // ignore case.
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("sampleSearchEdit")), QStringLiteral("s2"));
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("sampleList"));
        listed = 0;
        // The search hides the rows that do not match and does not remove them, so the count must
        // pass over hidden items.
        for (int row = 0; row < list->count(); row++) {
            if (!list->item(row)->isHidden()) {
                listed++;
            }
            if (list->item(row)->text() == QLatin1String("S25")) {
                list->item(row)->setCheckState(Qt::Checked);
            }
        }
        clickButton(static_cast<QDialog*>(dialog), QDialogButtonBox::Ok);
    });
    timer->start(10);
    choose->trigger();
    // The timer belongs to the fixture and not to this function. If the dialog had not come up, a
    // later tick would write to `listed` after it is gone.
    timer->stop();
    // S2 and S20 ... S29.
    EXPECT_EQ(11, listed);
    EXPECT_EQ(QStringLiteral("rs1 1 A G chr1 SNV 50 PASS upstream_gene_variant (GENE1) G|G"), tableText().at(1));
    EXPECT_EQ(QStringLiteral("S25"), tableText().first().split(QLatin1Char(' ')).last());
}

// A session of tests/data/consequence over its coding genome: a SNP of
// each kind of consequence for GENEP.
class NavigatorConsequencesTest : public VariationNavigatorTest {
protected:
    void SetUp() override {
        VariationNavigatorTest::SetUp();
        // Set before the first createSession(), so the session is built over this database, whose
        // genes come from the GTF file.
        genome = filePath(QStringLiteral("coding.morvdb"));
        const QList<ChromosomeInput> inputs{
            ChromosomeInput{QStringLiteral("chr1"), GUrl(testDataPath(QStringLiteral("consequence/chr1.fa"))), {}}};
        ASSERT_EQ(QString(), tasks.run(new CreateDatabaseTask(CreateDatabaseSettings{
                                 GUrl(genome), inputs, {GUrl(testDataPath(QStringLiteral("consequence/chr1.gtf")))}})));
        loadSession(createSession(QStringLiteral("coding.morvs"), testDataPath(QStringLiteral("consequence/snps.vcf"))));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow.getQMainWindow()));
    }
    int section(const QString& id) const { return navigator.getWidget()->getModel()->sectionOf(id); }
};

// Shown by default over a genome with genes, Gene chosen beside it; a
// click on the header sorts the most severe first, a second the least
// severe first.
TEST_F(NavigatorConsequencesTest, ConsequenceColumnShowsTheMostSevereTermAndSortsBySeverity) {
    EXPECT_EQ(QStringLiteral("PublicID Position Ref Observed Chromosome Type QUAL FILTER Consequence"),
              tableText().first());
    navigator.getWidget()->columnMenuForView()->findChild<QAction*>(QStringLiteral("gene"))->trigger();
    settle();
    // Asked for after the Gene column has come in, because a new column can shift the numbers of
    // the others.
    const int consequence = section(QStringLiteral("consequence"));
    const QModelIndex missense = table()->model()->index(3, consequence);
    EXPECT_EQ(QStringLiteral("missense_variant (GENEP)"), missense.data().toString());
    // The tool tip says more than the cell. Coding base 7 is the first of the third codon, which
    // spans bases 7 to 9, and so the protein change names amino acid 3.
    EXPECT_TRUE(missense.data(Qt::ToolTipRole).toString().contains(QStringLiteral("c.7C>T p.Arg3Cys")))
        << missense.data(Qt::ToolTipRole).toString().toStdString();
    // This SNP concerns two genes. Both are named in the one cell, with a comma between.
    EXPECT_EQ(QStringLiteral("GENEP,GENEQ"),
              table()->model()->index(7, section(QStringLiteral("gene"))).data().toString());

    clickHeader(consequence);
    EXPECT_EQ((QStringList{"rsStop", "rsBoth", "rsStart", "rsDonor", "rsMiss", "rsSyn", "rsIntron", "rsUp", "rsFar",
                           "rsSym"}),
              column(0));
    EXPECT_EQ(QStringLiteral("stop_gained (GENEP)"), column(consequence).first());
    EXPECT_EQ(QStringLiteral("consequence"), navigator.getCurrentOrder().sortColumn);
    clickHeader(consequence);
    // The exact reverse of the list above for the first nine. rsSym does not take part and is last
    // in both directions.
    EXPECT_EQ((QStringList{"rsFar", "rsUp", "rsIntron", "rsSyn", "rsMiss", "rsDonor", "rsStart", "rsBoth", "rsStop",
                           "rsSym"}),
              column(0));
    EXPECT_EQ(Qt::DescendingOrder, table()->horizontalHeader()->sortIndicatorOrder());
}

// The dialog shows the filter's impacts checked; what is left checked is
// what the table then shows.
TEST_F(NavigatorConsequencesTest, ConsequenceDialogKeepsWhatIsChecked) {
    QStringList checkedAtFirst;
    const DialogOutcome outcome =
        runParametersDialog(kConsequence, [&checkedAtFirst](VariationFilterDialogController* dialog) {
            auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("termTree"));
            // A failure here leaves only this callback. The dialog is still answered afterwards,
            // so the test does not hang.
            ASSERT_NE(nullptr, tree);
            for (int index = 0; index < tree->topLevelItemCount(); index++) {
                QTreeWidgetItem* group = tree->topLevelItem(index);
                if (group->checkState(0) == Qt::Checked) {
                    checkedAtFirst.append(group->data(0, Qt::UserRole).toString());
                }
                // HIGH alone, and the intron's term.
                if (index > 0) {
                    group->setCheckState(0, Qt::Unchecked);
                }
            }
            // Comes after the loop, so that unchecking the group the term belongs to cannot undo
            // it. The terms lie beneath their groups, which a search without MatchRecursive would
            // not reach.
            tree->findItems(QStringLiteral("intron_variant"), Qt::MatchExactly | Qt::MatchRecursive)
                .first()
                ->setCheckState(0, Qt::Checked);
        });
    ASSERT_TRUE(outcome.shown);
    EXPECT_FALSE(outcome.stayedOpen);
    EXPECT_EQ((QStringList{"HIGH", "MODERATE"}), checkedAtFirst);
    EXPECT_EQ((QStringList{"rsStart", "rsStop", "rsDonor", "rsIntron", "rsBoth"}), column(0));
    EXPECT_EQ(QStringLiteral("Consequence filter: HIGH, intron_variant"), child<QLabel>("filterParametersLabel")->text());
    // The four SNPs with a HIGH consequence, rsStart, rsStop, rsDonor and rsBoth, and rsIntron for
    // the single term make 5.
    EXPECT_EQ(QStringLiteral("5 of 10 SNPs with a HIGH consequence or intron_variant"), countText());
    const QVariantMap parameters = filterRegistry.getFilter(QStringLiteral("consequence"))->getParameters();
    // A group checked as a whole is stored by its impact, and a term checked on its own is stored
    // as a term. The terms that HIGH covers are therefore not listed here.
    EXPECT_EQ(QStringLiteral("intron_variant"), parameters.value(QLatin1String(ConsequenceFilter::kTermsParameter)));
    EXPECT_EQ(QStringLiteral("HIGH"), parameters.value(QLatin1String(ConsequenceFilter::kImpactsParameter)));
}

} // namespace
} // namespace Gix
