/*
 * Tests the navigator dock and the main window around it with real sessions: dock width, column
 * fit, menus, shortcuts, report windows and files opened from outside. The fixture builds a main
 * window and a navigator, puts both into the application context, and can tear them down and build
 * them again within one test. A test usually creates a session from a generated VCF, loads it,
 * waits until the scheduler is idle and the events are processed, and then inspects the widgets.
 * Saved settings and the session path outlive a restart, so a second start finds what the first
 * one left. Modal dialogs block their caller, so whatever answers them is set up before the step
 * that opens them.
 */
#include <QAbstractButton>
#include <QAction>
#include <QDockWidget>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QRect>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/cmdlineregistry.h"
#include "GixCore/globals/gurl.h"
#include "GixCore/globals/version.h"
#include "GixPrivate/appcontextimpl.h"
#include "MorvCore/createsessionsettings.h"
#include "MorvCore/filters/variationfilterregistry.h"
#include "MorvCore/tasks/closesessiontask.h"
#include "MorvCore/tasks/createsessiontask.h"
#include "MorvCore/tasks/loadsessiontask.h"
#include "MorvGui/mainwindow/aboutdialogcontroller.h"
#include "MorvGui/mainwindow/mainwindowimpl.h"
#include "MorvGui/wizards/newdatabasewizard.h"
#include "MorvGui/wizards/newdatabasewizardsequencespage.h"
#include "MorvGui/wizards/startupwizard.h"
#include "MorvGui/mainwindow/mwmdimanager.h"
#include "MorvGui/navigator/variationnavigatorimpl.h"
#include "MorvGui/navigator/variationnavigatorwidget.h"
#include "dbi_sqlite/sqliteutils.h"
#include "support/qtprinters.h"
#include "wizardtest.h"

namespace Gix {
namespace {

// Read to see what a drag stored, and written to plant a width before the dock exists.
const QString kDockWidthKey = QStringLiteral("navigator/dock_width");
// Longer than any identifier the column makes room for unasked.
const QByteArray kLongId("rs12345678901234567890123456789012345678901234567890");

// The navigator's dock in a main window of 1100 x 720 that can be shut down
// and built again over the same user settings, as at the next start.
class NavigatorDockTest : public WizardTest {
protected:
    // The order matters: the registry, the window geometry and the locale all have to be in place
    // before start() builds the window and the navigator from them.
    NavigatorDockTest() {
        // registerBuiltInFilters() is given no registry, so this one goes into the context first.
        context()->setVariationFilterRegistry(&filterRegistry);
        VariationFilterRegistry::registerBuiltInFilters();
        // Room for a dock of nine columns, one of them a 50-character id.
        settings.settings().setValue(QStringLiteral("main_window/geometry"), QRect(0, 0, 1600, 720));
        // Numbers formatted through the default locale, and so the text widths, would otherwise
        // depend on the machine that runs the test.
        QLocale::setDefault(QLocale::c());
        start();
    }
    // The context holds the address of a member of this fixture, so it is cleared before that
    // member is destroyed. stop() comes first, while the registry is still in the context for
    // whatever closing the session needs.
    ~NavigatorDockTest() override {
        stop();
        QLocale::setDefault(systemLocale);
        context()->setVariationFilterRegistry(nullptr);
    }

    static AppContextImpl* context() { return AppContextImpl::getApplicationContext(); }
    // The window is in the context and prepared before the navigator is made. Tests call this
    // again after stop() to imitate the next start of the program.
    void start() {
        mainWindow = std::make_unique<MainWindowImpl>();
        context()->setMainWindow(mainWindow.get());
        mainWindow->prepare();
        navigator = std::make_unique<VariationNavigatorImpl>();
        context()->setVariationNavigator(navigator.get());
    }
    // Closes the session while window and navigator are still there to react, then clears the
    // context before the objects it points to are destroyed. Needs a start() before it, because it
    // calls through mainWindow and leaves it null; the destructor calls it too, so a test that
    // stops has to start again.
    void stop() {
        CloseSessionTask::closeCurrentSession();
        context()->setVariationNavigator(nullptr);
        context()->setMainWindow(nullptr);
        mainWindow->shutdown();
        navigator.reset();
        mainWindow.reset();
    }

    // More rows than the dock shows, so that the vertical scroll bar is
    // there; the first has the long identifier.
    QString createSession() {
        // One file serves the whole test: later calls return the same path, also after a restart.
        if (!session.isEmpty()) {
            return session;
        }
        const QByteArray chr1("ACGTACGTACGGCCAAT");
        QByteArray vcf("##fileformat=VCFv4.0\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n");
        for (int i = 1; i <= 200; i++) {
            // Positions run from 1 to 17, the length of chr1, and start over: row 17 gives 17, row
            // 18 gives 1 and row 200 gives 1 + 199 % 17 = 13. REF is the letter of chr1 at that
            // place, for row 200 the C at index 12.
            const int position = 1 + (i - 1) % chr1.size();
            vcf += "chr1\t" + QByteArray::number(position) + '\t' + (i == 1 ? kLongId : "rs" + QByteArray::number(i)) +
                   '\t' + chr1.at(position - 1) + "\tG\t50\tPASS\t.\n";
        }
        session = filePath(QStringLiteral("dock.morvs"));
        CreateSessionSettings create{GUrl(createGenome(QStringLiteral("genome.morvdb"))), GUrl(session),
                                     {GUrl(writeFile(QStringLiteral("dock.vcf"), vcf))},
                                     QLatin1String(VariationReaderRegistry::kVcf4Format)};
        // An empty string from run() stands for success. This is an EXPECT because a fatal
        // assertion cannot be used in a function that returns a value.
        EXPECT_EQ(QString(), tasks.run(new CreateSessionTask(create)));
        return session;
    }
    // Loads the session and lets the main window lay the dock out.
    void loadSession() {
        // A fatal assertion leaves just this function, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_EQ(QString(), tasks.run(new LoadSessionTask(createSession())));
        ASSERT_TRUE(waitFor([this] { return schedulerIdle(); }));
        // The columns are fitted, and the dock sized, once the rows came.
        QCoreApplication::processEvents();
        // Sizes and scroll bars are settled once the window is on screen; the events processed
        // next include those the exposure itself has queued.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow->getQMainWindow()));
        QCoreApplication::processEvents();
        ASSERT_NE(nullptr, dock());
    }

    // Found by type and looked up anew at each call, so the result is right after a restart. It is
    // null as long as the window has no dock.
    QDockWidget* dock() const { return mainWindow->getQMainWindow()->findChild<QDockWidget*>(); }
    QTableView* table() const { return navigator->getWidget()->getSnpTableView(); }
    QMenu* windowMenu() const { return mainWindow->getTopLevelMenu(QLatin1String(MainWindow::kWindowMenu)); }
    // The Window menu as it is about to open.
    QList<QAction*> windowMenuActions() const {
        Q_EMIT windowMenu()->aboutToShow();
        return windowMenu()->actions();
    }
    // Gives the first match, or -1 if no action has the text.
    static int indexOf(const QList<QAction*>& actions, const QString& text) {
        for (int i = 0; i < actions.size(); i++) {
            if (actions[i]->text() == text) {
                return i;
            }
        }
        return -1;
    }
    // Drags the separator right of the dock by `dx`, through the window
    // system's path, so that the application sees the button held.
    void dragDockEdge(int dx) {
        QMainWindow* window = mainWindow->getQMainWindow();
        const int extent = window->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, window);
        // right() is the last pixel inside the dock, so the separator begins one further on, and
        // half its extent leads to its middle. A dock from x = 0 with width 400 has right() 399;
        // with an extent of 6 the press lands on 403.
        const QPoint start(dock()->geometry().right() + 1 + extent / 2, dock()->geometry().center().y());
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, start);
        // Both offsets count from the start point, not from the previous move: a dx of 120 goes to
        // 60, then to 120.
        QTest::mouseMove(window->windowHandle(), start + QPoint(dx / 2, 0));
        QTest::mouseMove(window->windowHandle(), start + QPoint(dx, 0));
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, start + QPoint(dx, 0));
    }

    VariationFilterRegistry filterRegistry;
    // Set while the members are initialised, hence before start() runs in the constructor body; a
    // modal wizard there would hold up the test.
    ScopedEnvironmentVariable noStartupWizard{"MORV_NO_STARTUP_WIZARD", QStringLiteral("1")};
    std::unique_ptr<MainWindowImpl> mainWindow;
    std::unique_ptr<VariationNavigatorImpl> navigator;
    QString session;
    // A default-constructed QLocale copies the current default, here before the constructor body
    // replaces it, so the destructor can put it back.
    QLocale systemLocale;
};

// Each column as wide as its header, the rows shown and, for the positions,
// the widest a genome has; all of them beside the vertical scroll bar.
TEST_F(NavigatorDockTest, DockOpensWideEnoughForEveryColumn) {
    ASSERT_NO_FATAL_FAILURE(loadSession());
    const QTableView* view = table();
    const QHeaderView* header = view->horizontalHeader();
    const QAbstractItemModel* model = view->model();
    // The five, Type, QUAL, FILTER and Consequence.
    ASSERT_EQ(9, header->count());
    EXPECT_EQ(QString::fromLatin1(kLongId), model->index(0, 0).data().toString());
    EXPECT_TRUE(view->verticalScrollBar()->isVisible());
    // A maximum of 0 means that there is nothing to scroll to sideways. The next check says the
    // same in pixels: the sections together fit into the viewport, which the vertical scroll bar
    // has already made narrower.
    EXPECT_EQ(0, view->horizontalScrollBar()->maximum());
    EXPECT_LE(header->length(), view->viewport()->width());
    // rowAt() gives -1 where no row lies, so the assertion below rules out an empty view as well
    // as one with a single row. Rows further down are not measured, since the fit covers the rows
    // shown.
    const int lastShownRow = view->rowAt(view->viewport()->height() - 1);
    ASSERT_GT(lastShownRow, 0);
    for (int column = 0; column < header->count(); column++) {
        SCOPED_TRACE(model->headerData(column, Qt::Horizontal).toString().toStdString());
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column));
        for (int row = 0; row <= lastShownRow; row++) {
            EXPECT_GE(header->sectionSize(column), view->sizeHintForIndex(model->index(row, column)).width());
        }
    }
    // The largest position in the file is 17, so the header and the rows alone would not explain a
    // column this wide; the room is kept for nine-digit positions.
    EXPECT_GT(header->sectionSize(1), view->fontMetrics().horizontalAdvance(QStringLiteral("999,999,999")));
    // A width the user did not choose is not remembered.
    EXPECT_FALSE(settings.settings().contains(kDockWidthKey));
}

// A computation takes the columns away and gives them back; the view would
// make them anew at its default width.
TEST_F(NavigatorDockTest, ColumnsKeepTheirFitAcrossARecompute) {
    ASSERT_NO_FATAL_FAILURE(loadSession());
    // Asks for the table at each call, so that both measurements describe the columns as they are
    // at that moment.
    const auto widths = [this] {
        QList<int> sizes;
        for (int column = 0; column < table()->horizontalHeader()->count(); column++) {
            sizes.append(table()->columnWidth(column));
        }
        return sizes;
    };
    const QList<int> fitted = widths();
    // Without this, two empty lists would compare equal at the end and the test would prove
    // nothing.
    ASSERT_EQ(9, fitted.size());
    navigator->getWidget()->getController()->recomputeFilter(
        filterRegistry.getFilter(QLatin1String(VariationFilterRegistry::kRegionFilterId)));
    ASSERT_TRUE(waitFor([this] { return schedulerIdle(); }));
    // An idle scheduler means that the computation is over; the view may still have queued events
    // to handle before its columns are back.
    QCoreApplication::processEvents();
    EXPECT_EQ(fitted, widths());
}

TEST_F(NavigatorDockTest, DraggedWidthIsRememberedAndOpensTheNextDock) {
    ASSERT_NO_FATAL_FAILURE(loadSession());
    const int opened = dock()->width();
    // Dragging to the right widens the dock by exactly the distance dragged, and this is what puts
    // the key into the settings.
    dragDockEdge(120);
    const int dragged = dock()->width();
    EXPECT_EQ(opened + 120, dragged);
    EXPECT_EQ(dragged, settings.settings().getValue(kDockWidthKey).toInt());

    // The new window and navigator share nothing with the old ones except the settings and the
    // session file, so an equal width can come from the stored value alone.
    stop();
    start();
    ASSERT_NO_FATAL_FAILURE(loadSession());
    EXPECT_EQ(dragged, dock()->width());
}

TEST_F(NavigatorDockTest, RememberedWidthTooNarrowStillShowsTheFirstTwoColumns) {
    // Planted before the load, because the dock is made and sized with the first session.
    settings.settings().setValue(kDockWidthKey, 20);
    ASSERT_NO_FATAL_FAILURE(loadSession());
    const QHeaderView* header = table()->horizontalHeader();
    // Position plus size is the right edge of the second column: with a first column of 300 and a
    // second of 90, the viewport has to be at least 390 wide.
    EXPECT_LE(header->sectionPosition(1) + header->sectionSize(1), table()->viewport()->width());
    // Squeezing the column would also satisfy the check above, so it must keep the width its
    // header asks for.
    EXPECT_GE(header->sectionSize(1), header->sectionSizeHint(1));
}

// After Next/Previous and a separator, before the window list; none before
// the first session made the dock.
TEST_F(NavigatorDockTest, WindowMenuNavigatorEntryFollowsAndTogglesTheDock) {
    EXPECT_EQ(-1, indexOf(windowMenuActions(), QStringLiteral("Navigator")));
    ASSERT_NO_FATAL_FAILURE(loadSession());
    QList<QAction*> actions = windowMenuActions();
    const int entry = indexOf(actions, QStringLiteral("Navigator"));
    // With Previous at index n, the separator is at n + 1 and the entry at n + 2. As n is at least
    // -1, a match also proves that the entry exists and that the index entry - 1 below is not
    // negative.
    ASSERT_EQ(indexOf(actions, QStringLiteral("Previous")) + 2, entry);
    EXPECT_TRUE(actions[entry - 1]->isSeparator());
    EXPECT_TRUE(actions[entry]->isCheckable());
    EXPECT_TRUE(actions[entry]->isChecked());

    // The name Qt gives the close button in a dock's own title bar.
    auto* closeButton = dock()->findChild<QAbstractButton*>(QStringLiteral("qt_dockwidget_closebutton"));
    ASSERT_NE(nullptr, closeButton);
    closeButton->click();
    EXPECT_FALSE(dock()->isVisible());
    // Fetched anew, since the menu is brought up to date when it is about to open. The closed dock
    // is hidden and not destroyed, so its entry must keep its place and lose just the check mark.
    actions = windowMenuActions();
    ASSERT_EQ(entry, indexOf(actions, QStringLiteral("Navigator")));
    EXPECT_FALSE(actions[entry]->isChecked());

    actions[entry]->trigger();
    EXPECT_TRUE(dock()->isVisible());
    EXPECT_TRUE(windowMenuActions()[entry]->isChecked());
}

// The main window with a session: its title, its File menu, its reports.
using MainWindowSessionTest = NavigatorDockTest;

// Turns a menu into a list that can be compared in one step, order and separators included.
QStringList texts(const QList<QAction*>& actions) {
    QStringList texts;
    for (const QAction* action : actions) {
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return texts;
}

TEST_F(MainWindowSessionTest, FileMenuOffersTheSessionCommandsAndListsRecentSessionsNewestFirst) {
    QMenu* file = mainWindow->getTopLevelMenu(QLatin1String(MainWindow::kFileMenu));
    EXPECT_EQ((QStringList{QStringLiteral("New genome database..."), QStringLiteral("New session..."),
                           QStringLiteral("Open session..."), QStringLiteral("Recent sessions"), QStringLiteral("-"),
                           QStringLiteral("Save session copy..."), QStringLiteral("Export variants..."),
                           QStringLiteral("-"), QStringLiteral("Exit")}),
              texts(file->actions()));
    // Indexes into the list just checked: 2 is "Open session...", 3 the "Recent sessions" submenu
    // and 5 "Save session copy...", which needs an open session. The same actions are used to the
    // end of the test, through loading and closing.
    const QList<QAction*> actions = file->actions();
    EXPECT_FALSE(actions[5]->isEnabled());
    EXPECT_EQ(QKeySequence(QKeySequence::Open), actions[2]->shortcut());
    QMenu* recent = actions[3]->menu();
    ASSERT_NE(nullptr, recent);
    // The submenu is filled when it is about to open, so the signal has to be sent before each
    // look at its actions.
    Q_EMIT recent->aboutToShow();
    EXPECT_EQ(QStringList{QStringLiteral("No recent sessions")}, texts(recent->actions()));

    // Older entries as the settings hold them, one missing, and an empty one
    // of a run that ended without a session.
    const QString older = createGenome(QStringLiteral("older.morvs"));
    const QString missing = filePath(QStringLiteral("gone.morvs"));
    settings.settings().setValue(QStringLiteral("session/recent/"),
                                 QStringList{QString(), missing, createSession(), older});
    ASSERT_NO_FATAL_FAILURE(loadSession());
    EXPECT_EQ(QStringLiteral("dock.morvs - Morv"), mainWindow->getQMainWindow()->windowTitle());
    EXPECT_TRUE(actions[5]->isEnabled());
    Q_EMIT recent->aboutToShow();
    // The planted order was empty, gone, dock, older. Loading moves dock to the front without
    // listing it twice, the empty entry is dropped, and gone falls behind older because its file
    // is missing; it stays listed but disabled.
    EXPECT_EQ((QStringList{QStringLiteral("&1 dock.morvs"), QStringLiteral("&2 older.morvs"),
                           QStringLiteral("&3 gone.morvs")}),
              texts(recent->actions()));
    EXPECT_TRUE(recent->actions()[0]->isEnabled());
    EXPECT_FALSE(recent->actions()[2]->isEnabled());

    CloseSessionTask::closeCurrentSession();
    EXPECT_EQ(QStringLiteral("Morv"), mainWindow->getQMainWindow()->windowTitle());
    EXPECT_FALSE(actions[5]->isEnabled());
    // The entry opens the session again.
    Q_EMIT recent->aboutToShow();
    recent->actions()[0]->trigger();
    // Both conditions are needed: the scheduler could be idle before the load has begun, and a
    // session could be set while tasks are still running.
    ASSERT_TRUE(waitFor([&] { return AppContext::instance->getSession() != nullptr && schedulerIdle(); }));
    EXPECT_EQ(QStringLiteral("dock.morvs - Morv"), mainWindow->getQMainWindow()->windowTitle());
}

// Qt takes neither of two actions that claim one key in one window.
TEST_F(MainWindowSessionTest, NoKeyIsClaimedTwiceInTheMainWindow) {
    ASSERT_NO_FATAL_FAILURE(loadSession());
    // Return on a row opens its report, so the shortcuts of a report window take part in the
    // comparison.
    table()->setCurrentIndex(table()->model()->index(0, 0));
    QTest::keyClick(table(), Qt::Key_Return);
    ASSERT_EQ(1, mainWindow->getMDIManager()->getWindows().size());
    Q_EMIT windowMenu()->aboutToShow();
    QHash<QKeySequence, QString> claims;
    // The window's own actions, and those of the managers that live beside it.
    QSet<QAction*> actions;
    // findChildren() follows the parent chain down from one object, so the main window object and
    // its QMainWindow are searched separately. The set keeps an action found from both from
    // clashing with itself.
    for (const QObject* owner : {static_cast<QObject*>(mainWindow.get()),
                                 static_cast<QObject*>(mainWindow->getQMainWindow())}) {
        for (QAction* action : owner->findChildren<QAction*>()) {
            actions.insert(action);
        }
    }
    for (const QAction* action : actions) {
        // Such a shortcut works just while its own widget has the focus, so it does not compete
        // for the key across the window.
        if (action->shortcutContext() == Qt::WidgetShortcut) {
            continue;
        }
        // Covers the alternative keys of an action too, not just its primary one.
        for (const QKeySequence& key : action->shortcuts()) {
            const QString claimed = claims.value(key);
            EXPECT_TRUE(claimed.isEmpty()) << key.toString().toStdString() << ": " << claimed.toStdString()
                                           << " and " << action->text().toStdString();
            claims.insert(key, action->text());
        }
    }
    // These must have an owner, which also shows that the search above did find actions.
    for (const QKeySequence& key : {QKeySequence(QKeySequence::New), QKeySequence(QKeySequence::Open),
                                    QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        EXPECT_FALSE(claims.value(key).isEmpty()) << key.toString().toStdString();
    }
}

TEST_F(MainWindowSessionTest, ClosingOrChangingTheSessionClosesItsReports) {
    ASSERT_NO_FATAL_FAILURE(loadSession());
    MWMDIManager* mdi = mainWindow->getMDIManager();
    // Opens a report for each of the first two rows and returns the number of open windows. Two
    // different rows are used so that two windows are expected.
    const auto openReports = [&] {
        for (int row : {0, 1}) {
            table()->setCurrentIndex(table()->model()->index(row, 0));
            QTest::keyClick(table(), Qt::Key_Return);
        }
        return mdi->getWindows().size();
    };
    ASSERT_EQ(2, openReports());
    CloseSessionTask::closeCurrentSession();
    EXPECT_TRUE(mdi->getWindows().isEmpty());

    ASSERT_NO_FATAL_FAILURE(loadSession());
    ASSERT_EQ(2, openReports());
    const QString other = filePath(QStringLiteral("other.morvs"));
    // The same contents under another name make a second session. It is loaded without closing the
    // first, so here the change itself has to close the reports.
    ASSERT_TRUE(QFile::copy(createSession(), other));
    ASSERT_EQ(QString(), tasks.run(new LoadSessionTask(other)));
    ASSERT_TRUE(waitFor([this] { return schedulerIdle(); }));
    EXPECT_TRUE(mdi->getWindows().isEmpty());
    EXPECT_EQ(QStringLiteral("other.morvs - Morv"), mainWindow->getQMainWindow()->windowTitle());
}

TEST_F(MainWindowSessionTest, AboutNamesTheProductAndWhatItRunsOn) {
    const QString text = AboutDialogController::aboutText();
    // The version numbers come from the running program and libraries, so an upgrade needs no
    // change here. For the licence and the home page just the label is checked.
    for (const QString& part : {QStringLiteral("Morv ") + Version::appVersionText(), QStringLiteral("Qt ") + QLatin1String(qVersion()),
                                QStringLiteral("SQLite ") + sqliteLibraryVersion(), QStringLiteral("Licence: "),
                                QStringLiteral("Project home: ")}) {
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << " in " << text.toStdString();
    }
    AboutDialogController dialog(nullptr);
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("about_text"));
    ASSERT_NE(nullptr, label);
    EXPECT_EQ(text, label->text());
}

// Files handed over from outside, dropped or named on the command line, open
// by what they are.
class OpenedFilesTest : public MainWindowSessionTest {
protected:
    // What the next modal dialog of class T showed, through `inspect`, before
    // it was rejected; false until one showed.
    template <typename T>
    std::shared_ptr<bool> inspectNextModal(std::function<void(T*)> inspect) {
        // Shared between the caller and the timer's lambda, so it stays valid whichever of them
        // goes first.
        auto seen = std::make_shared<bool>(false);
        // Owned by boxAnswerers, so a timer that never met its dialog can be removed along with
        // that object's other children.
        auto* timer = new QTimer(&boxAnswerers);
        QObject::connect(timer, &QTimer::timeout, [timer, seen, inspect] {
            // Null both when no modal widget is active and when it is of another class; the timer
            // then keeps polling, so an inspector for one dialog leaves others alone.
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            // Stopped before inspect() runs, because inspect() may wait in an event loop of its
            // own, where the timer would fire again for the same dialog.
            timer->stop();
            inspect(dialog);
            *seen = true;
            // Ends the dialog's modal loop, so the code that opened it can go on.
            dialog->reject();
        });
        timer->start(10);
        return seen;
    }
    void drop(const QStringList& paths) {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& path : paths) {
            urls.append(QUrl::fromLocalFile(path));
        }
        data->setUrls(urls);
        QMainWindow* window = mainWindow->getQMainWindow();
        const QPoint centre = window->rect().center();
        // Sent straight to the window, with no pointer involved. A drop follows only an accepted
        // enter event. Both events point to the data without owning it, so it has to live until
        // the end of this function.
        QDragEnterEvent enter(centre, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropped(centre, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &dropped);
    }
    // Writes the same file again at each call, so a later call also serves as its path in a
    // comparison.
    QString vcf() {
        return writeFile(QStringLiteral("calls.vcf"),
                         "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                         "chr1\t3\trs1\tG\tA\t50\tPASS\t.\n");
    }
};

TEST_F(OpenedFilesTest, DroppedFilesOpenByWhatTheyAre) {
    const QString fasta = writeFile(QStringLiteral("chr1.fa"), ">chr1\nACGTACGTACGGCCAAT\n");
    const QString gtf = writeFile(QStringLiteral("genes.gtf"),
                                  "chr1\ttest\texon\t2\t9\t.\t+\t.\tgene_id \"G1\"; transcript_id \"T1\";\n");
    QStringList listed;
    // Set up before the drop, since the wizard may block whatever opened it.
    std::shared_ptr<bool> seen = inspectNextModal<NewDatabaseWizard>([&listed](NewDatabaseWizard* wizard) {
        auto* page = static_cast<NewDatabaseWizardSequencesPage*>(wizard->page(NewDatabaseWizard::SequencesPageId));
        // The page reads each file's chromosome names in the background.
        EXPECT_TRUE(waitFor([page] { return page->isComplete(); }));
        for (int i = 0; i < page->list()->count(); i++) {
            listed.append(page->list()->item(i)->text());
        }
    });
    ASSERT_NO_FATAL_FAILURE(drop({fasta, gtf}));
    ASSERT_TRUE(waitFor([&] { return *seen; }));
    // Both files were dropped together, but the sequences page lists the FASTA alone, under the
    // alias chr1.
    EXPECT_EQ(QStringList{QStringLiteral("chr1 : ") + fasta}, listed);

    QStringList snpFiles;
    // Not the id of a page, so the comparison below fails if the inspector never ran.
    int page = -1;
    seen = inspectNextModal<StartupWizard>([&](StartupWizard* wizard) {
        page = wizard->currentId();
        for (const GUrl& url : wizard->settings().snpFileUrls) {
            snpFiles.append(url.getURLString());
        }
    });
    ASSERT_NO_FATAL_FAILURE(drop({vcf()}));
    ASSERT_TRUE(waitFor([&] { return *seen; }));
    EXPECT_EQ(StartupWizard::NewSessionPageId, page);
    EXPECT_EQ(QStringList{vcf()}, snpFiles);

    // The length is given because the data ends in two zero bytes, and without it the array would
    // stop before the first of them.
    const QString unknown = writeFile(QStringLiteral("photo.png"), QByteArray("\x89PNG\r\n\x1a\n\0\0", 10));
    std::shared_ptr<AnsweredBox> box = answerNextMessageBox(QStringLiteral("OK"));
    const QString missing = filePath(QStringLiteral("gone.vcf"));
    // One drop with three outcomes: both files that cannot be opened are named in a single message
    // box, and the session among them still opens.
    ASSERT_NO_FATAL_FAILURE(drop({unknown, missing, createSession()}));
    ASSERT_TRUE(waitFor([&] { return box->answered && AppContext::instance->getSession() != nullptr && schedulerIdle(); }));
    EXPECT_TRUE(box->text.contains(QStringLiteral("No such file:\n") + missing)) << box->text.toStdString();
    EXPECT_TRUE(box->text.contains(QStringLiteral("cannot open:\n") + unknown)) << box->text.toStdString();
    EXPECT_EQ(QStringLiteral("dock.morvs - Morv"), mainWindow->getQMainWindow()->windowTitle());
}

TEST_F(OpenedFilesTest, ASessionOnTheCommandLineOpensInsteadOfTheStartupWizard) {
    // The fixture has already started without arguments, so that run is ended and a new one begun
    // with the arguments in the context.
    stop();
    const QString session = createSession();
    CMDLineRegistry arguments({QStringLiteral("morvui"), session});
    context()->setCMDLineRegistry(&arguments);
    // Were the startup wizard shown, this would answer it and say so.
    qunsetenv("MORV_NO_STARTUP_WIZARD");
    std::shared_ptr<bool> wizardShown = inspectNextModal<StartupWizard>([](StartupWizard*) {});
    start();
    qputenv("MORV_NO_STARTUP_WIZARD", "1");
    ASSERT_TRUE(waitFor([&] { return AppContext::instance->getSession() != nullptr && schedulerIdle(); }));
    EXPECT_FALSE(*wizardShown);
    EXPECT_EQ(QStringLiteral("dock.morvs - Morv"), mainWindow->getQMainWindow()->windowTitle());
    // The registry is a local variable, so the context must not keep its address beyond this test.
    context()->setCMDLineRegistry(nullptr);
    // The inspector from the first half is still waiting for a startup wizard. Left alive, it
    // could reject the one expected below before its page is read.
    qDeleteAll(boxAnswerers.children());

    // A VCF opens the new-session page with it.
    stop();
    CMDLineRegistry withVcf({QStringLiteral("morvui"), vcf()});
    context()->setCMDLineRegistry(&withVcf);
    int page = -1;
    wizardShown = inspectNextModal<StartupWizard>([&page](StartupWizard* wizard) { page = wizard->currentId(); });
    start();
    context()->setCMDLineRegistry(nullptr);
    // No wait is needed: the wizard runs modally inside start(), so it has been inspected and
    // rejected by the time start() returns. It appears even though the variable is set again,
    // because the VCF calls for it.
    EXPECT_TRUE(*wizardShown);
    EXPECT_EQ(StartupWizard::NewSessionPageId, page);
}

} // namespace
} // namespace Gix
