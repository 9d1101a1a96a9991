/*
 * Exercises the manager of the document windows through a complete main window: the Window menu,
 * closing, the toolbar of the active window and the sizes of the sub-windows. Windows are handed
 * to the manager, which wraps each in a sub-window and destroys it after a successful close. Tests
 * act mostly by triggering menu entries and then read the manager's list, the toolbar or the
 * stored settings. Deletion may be deferred, so a turn of the event loop is needed before a
 * guarded pointer is expected to be null.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

#include "MorvGui/mainwindow/mainwindowimpl.h"
#include "MorvGui/mainwindow/mwmdimanagerimpl.h"
#include "MorvGui/mainwindow/mwmdiwindow.h"
#include "support/qtprinters.h"
#include "support/scopedusersettings.h"

namespace Gix {
namespace {

// A document window that may refuse to close and brings its own toolbar
// action with a drop-down menu.
class ProbeWindow : public MWMDIWindow {
public:
    explicit ProbeWindow(const QString& title)
        : MWMDIWindow(title) {
    }

    // The title in the action's text tells which window filled the toolbar. The action belongs to
    // the toolbar, but the menu has no parent and QAction::setMenu() does not take ownership, so
    // whoever clears the toolbar has to delete the menu too; dropDown becomes null when that
    // happens.
    void fillActiveWindowToolbar(QToolBar* toolbar) override {
        auto* action = new QAction(windowTitle() + QStringLiteral(" action"), toolbar);
        dropDown = new QMenu();
        action->setMenu(dropDown);
        toolbar->addAction(action);
    }
    bool canClose() override { return closable; }

    bool closable = true;
    QPointer<QMenu> dropDown;
};

class MWMDIManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Nobody answers the startup wizard here.
        qputenv("MORV_NO_STARTUP_WIZARD", "1");
        mainWindow = std::make_unique<MainWindowImpl>();
        mainWindow->prepare();
    }

    // The cast is unchecked and holds only while MainWindowImpl creates an MWMDIManagerImpl.
    MWMDIManagerImpl* manager() { return static_cast<MWMDIManagerImpl*>(mainWindow->getMDIManager()); }
    QMenu* windowMenu() { return mainWindow->getTopLevelMenu(QLatin1String(MainWindow::kWindowMenu)); }
    // Matches the raw text, mnemonic marker included, so "&1 SNP 1" has to be asked for with its
    // ampersand. Returns null when no entry matches. Callers look an entry up again after the menu
    // was refreshed instead of keeping the pointer.
    QAction* menuAction(const QString& text) {
        for (QAction* action : windowMenu()->actions()) {
            if (action->text() == text) {
                return action;
            }
        }
        return nullptr;
    }
    // The returned pointer dangles once the manager has closed the window; tests that expect a
    // close wrap it in a QPointer.
    ProbeWindow* addWindow(const QString& title) {
        auto* window = new ProbeWindow(title);
        manager()->addMDIWindow(window);
        return window;
    }

    // Declared before the window so that it outlives it.
    ScopedUserSettings settings;
    std::unique_ptr<MainWindowImpl> mainWindow;
};

TEST_F(MWMDIManagerTest, WindowMenuListsWindowsWithAcceleratorsForTheFirstNine) {
    // With no window open there is nothing to close, so the entry starts out disabled.
    EXPECT_FALSE(menuAction(QStringLiteral("Close"))->isEnabled());
    for (int i = 1; i <= 10; i++) {
        addWindow(QStringLiteral("SNP %1").arg(i));
    }
    // Emitted by hand because the menu is never opened here; the window entries are brought up to
    // date on this signal.
    Q_EMIT windowMenu()->aboutToShow();
    EXPECT_NE(nullptr, menuAction(QStringLiteral("&1 SNP 1")));
    EXPECT_NE(nullptr, menuAction(QStringLiteral("&9 SNP 9")));
    // A mnemonic is a single key, so numbering with an ampersand stops at "&9 SNP 9" and the tenth
    // entry is plain "10 SNP 10".
    EXPECT_NE(nullptr, menuAction(QStringLiteral("10 SNP 10")));
    EXPECT_TRUE(menuAction(QStringLiteral("Close"))->isEnabled());
    EXPECT_EQ(QKeySequence(Qt::CTRL | Qt::Key_W), menuAction(QStringLiteral("Close"))->shortcut());

    menuAction(QStringLiteral("&3 SNP 3"))->trigger();
    EXPECT_EQ(QStringLiteral("SNP 3"), manager()->getActiveWindow()->windowTitle());
    // The check marks follow the active window only after the menu has been refreshed again.
    Q_EMIT windowMenu()->aboutToShow();
    EXPECT_TRUE(menuAction(QStringLiteral("&3 SNP 3"))->isChecked());
    EXPECT_FALSE(menuAction(QStringLiteral("&1 SNP 1"))->isChecked());
}

TEST_F(MWMDIManagerTest, WindowMenuNamesItsEntriesAndCtrlWClosesWithoutAmbiguity) {
    Q_EMIT windowMenu()->aboutToShow();
    QStringList texts;
    for (const QAction* action : windowMenu()->actions()) {
        if (!action->isSeparator()) {
            texts.append(action->text());
        }
        // Some styles draw a separator's text as a section heading, so separators must have none.
        EXPECT_FALSE(action->isSeparator() && !action->text().isEmpty()) << action->text().toStdString();
    }
    EXPECT_EQ((QStringList{QStringLiteral("Close"), QStringLiteral("Close all"), QStringLiteral("Tile"),
                           QStringLiteral("Cascade"), QStringLiteral("Next"), QStringLiteral("Previous")}),
              texts);
    EXPECT_EQ(QKeySequence(Qt::CTRL | Qt::Key_Tab), menuAction(QStringLiteral("Next"))->shortcut());
    EXPECT_EQ(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), menuAction(QStringLiteral("Previous"))->shortcut());

    // A message handler is a plain function pointer, so the lambda cannot capture and needs a
    // static list. Clearing it keeps repeated runs in one process apart.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings.append(text); });
    // Shortcuts are only matched in a window that is shown and active, unlike trigger(), which
    // works on hidden widgets.
    mainWindow->getQMainWindow()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow->getQMainWindow()));
    QPointer<ProbeWindow> first(addWindow(QStringLiteral("first")));
    QPointer<ProbeWindow> second(addWindow(QStringLiteral("second")));
    manager()->activateWindow(second);
    QTest::keyClick(second, Qt::Key_W, Qt::ControlModifier);
    // Lets a deferred deletion take place before the guarded pointers are examined.
    QTest::qWait(0);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(second.isNull());
    EXPECT_FALSE(first.isNull());
    const QString output = warnings.join(QLatin1Char('\n'));
    // When two enabled actions claim the same keys, Qt logs an ambiguity warning and triggers
    // neither, so Ctrl+W must belong to one action only.
    EXPECT_FALSE(output.contains(QLatin1String("Ambiguous"))) << output.toStdString();
}

TEST_F(MWMDIManagerTest, AddingAManagedWindowAgainChangesNothing) {
    ProbeWindow* window = addWindow(QStringLiteral("one"));
    // Created after the first add, so it counts just the repeated one.
    QSignalSpy added(manager(), &MWMDIManager::si_windowAdded);
    manager()->addMDIWindow(window);
    EXPECT_EQ(0, added.size());
    EXPECT_EQ(QList<MWMDIWindow*>{window}, manager()->getWindows());
    EXPECT_EQ(window, manager()->getWindowById(window->getId()));
    // The parent is the wrapping sub-window, named after the title: "one" gives "one_SubWindow".
    EXPECT_EQ(QStringLiteral("one_SubWindow"), window->parentWidget()->objectName());
}

TEST_F(MWMDIManagerTest, RefusingWindowSurvivesCloseAndCloseAll) {
    ProbeWindow* stubborn = addWindow(QStringLiteral("stubborn"));
    stubborn->closable = false;
    QPointer<ProbeWindow> other(addWindow(QStringLiteral("other")));
    // Close acts on the active window, so the refusing one has to be activated first; otherwise
    // the other window would be closed.
    manager()->activateWindow(stubborn);

    menuAction(QStringLiteral("Close"))->trigger();
    EXPECT_EQ(2, manager()->getWindows().size());
    EXPECT_FALSE(manager()->closeMDIWindow(stubborn));

    menuAction(QStringLiteral("Close all"))->trigger();
    QTest::qWait(0);
    // One refusal does not end the round: the willing window is closed and the refusing one
    // remains.
    EXPECT_TRUE(other.isNull());
    EXPECT_EQ(QList<MWMDIWindow*>{stubborn}, manager()->getWindows());

    stubborn->closable = true;
    // Set up after the refused attempts, so the count of 1 belongs to the successful close alone.
    QSignalSpy closing(manager(), &MWMDIManager::si_windowClosing);
    EXPECT_TRUE(manager()->closeMDIWindow(stubborn));
    EXPECT_EQ(1, closing.size());
    EXPECT_TRUE(manager()->getWindows().isEmpty());
}

TEST_F(MWMDIManagerTest, SwitchingWindowsReplacesTheActiveWindowToolbar) {
    ProbeWindow* first = addWindow(QStringLiteral("first"));
    ProbeWindow* second = addWindow(QStringLiteral("second"));
    QToolBar* toolbar = mainWindow->getToolbar(QLatin1String(MainWindow::kActiveMdiToolbar));
    manager()->activateWindow(first);
    // Exactly one action shows that the toolbar's content is replaced, not appended to, although
    // both windows have been added.
    ASSERT_EQ(1, toolbar->actions().size());
    EXPECT_EQ(QStringLiteral("first action"), toolbar->actions().first()->text());
    // Copied now, because dropDown would point to a newer menu if the first window filled the
    // toolbar again.
    QPointer<QMenu> firstDropDown = first->dropDown;

    manager()->activateWindow(second);
    ASSERT_EQ(1, toolbar->actions().size());
    EXPECT_EQ(QStringLiteral("second action"), toolbar->actions().first()->text());
    EXPECT_TRUE(firstDropDown.isNull());
}

TEST_F(MWMDIManagerTest, FirstWindowOpensAsTheLastOneWasLeft) {
    ProbeWindow* window = addWindow(QStringLiteral("first"));
    // With no stored state, the first window opens maximized.
    EXPECT_TRUE(window->parentWidget()->isMaximized());
    window->parentWidget()->showNormal();
    EXPECT_FALSE(manager()->isMdiContentMaximized());
    manager()->closeMDIWindow(window);
    // The state left by the last window is kept in the settings, which both main windows of this
    // test share.
    EXPECT_FALSE(settings.settings().getValue(QStringLiteral("main_window/mdi/maximized")).toBool());

    // A new run reads the remembered state.
    mainWindow = std::make_unique<MainWindowImpl>();
    mainWindow->prepare();
    ProbeWindow* next = addWindow(QStringLiteral("next"));
    EXPECT_FALSE(next->parentWidget()->isMaximized());
}

// Cascade and tile size windows by their size hints; a scrolling document's
// is tiny.
TEST_F(MWMDIManagerTest, CascadeAndTileKeepWindowsAtAUsableSize) {
    // SetUp() has already built a main window with the default state, so a second one is built
    // after storing the flag to make it take effect.
    settings.settings().setValue(QStringLiteral("main_window/mdi/maximized"), false);
    mainWindow = std::make_unique<MainWindowImpl>();
    mainWindow->prepare();
    // Too small on purpose: twelve windows of 480 x 320 cover 1,843,200 pixels, while the whole
    // window has 630,000. Dividing the space evenly would push them below the minimum.
    mainWindow->getQMainWindow()->resize(900, 700);
    const auto addScrollingWindow = [this](const QString& title) {
        auto* window = new ProbeWindow(title);
        auto* layout = new QVBoxLayout(window);
        layout->addWidget(new QScrollArea(window));
        // Starts above the minimum in both directions, so a smaller size afterwards comes from the
        // arranging.
        window->resize(710, 344);
        manager()->addMDIWindow(window);
        return window;
    };
    QList<ProbeWindow*> windows;
    for (int i = 0; i < 12; i++) {
        windows.append(addScrollingWindow(QStringLiteral("report %1").arg(i)));
    }
    for (QAction* arrange : {menuAction(QStringLiteral("Cascade")), menuAction(QStringLiteral("Tile"))}) {
        ASSERT_NE(nullptr, arrange);
        arrange->trigger();
        for (ProbeWindow* window : windows) {
            // Measures the sub-window, frame included, since that is what cascade and tile resize.
            const QSize size = window->parentWidget()->size();
            EXPECT_GE(size.width(), 480) << arrange->text().toStdString();
            EXPECT_GE(size.height(), 320) << arrange->text().toStdString();
        }
    }
    // A window added after the arranging must get a usable size as well.
    ProbeWindow* later = addScrollingWindow(QStringLiteral("later"));
    EXPECT_GE(later->parentWidget()->width(), 480);
    EXPECT_GE(later->parentWidget()->height(), 320);
}

} // namespace
} // namespace Gix
