/*
 * Drives a real main window through building, menus, stored settings and shutdown, with the
 * fixture standing in for the application start. Setup creates a resource pool, then a scheduler
 * on top of it, and publishes the scheduler in the shared application context; a test then builds
 * the window itself, often after seeding settings, because they are read while it is built.
 * Shutdown runs as a scheduled task, so tests request an exit and then spin the event loop until
 * the window or the task list reaches the expected state. Teardown withdraws each pointer from the
 * context around the object's lifetime.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <memory>

#include "GixCore/globals/appresourcepool.h"
#include "GixPrivate/appcontextimpl.h"
#include "GixPrivate/taskschedulerimpl.h"
#include "MorvGui/mainwindow/mainwindowimpl.h"
#include "MorvGui/mainwindow/mwmdimanager.h"
#include "MorvGui/mainwindow/mwmdiwindow.h"
#include "support/logrecorder.h"
#include "support/qtprinters.h"
#include "support/scopedusersettings.h"

namespace Gix {
namespace {

// Upper limit in milliseconds. qWaitFor() returns as soon as its condition holds, so only a
// failing wait takes the full time.
constexpr int kWaitMs = 30000;

// The main window with the services it reaches through the context.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Nobody answers the startup wizard here.
        qputenv("MORV_NO_STARTUP_WIZARD", "1");
        // The scheduler keeps working on the pool it is given here, so the pool has to be created
        // first and destroyed last.
        pool = std::make_unique<AppResourcePool>();
        scheduler = std::make_unique<TaskSchedulerImpl>(pool.get());
        context()->setTaskScheduler(scheduler.get());
    }
    void TearDown() override {
        // The context holds plain pointers, so the window is withdrawn before it is destroyed and
        // nothing can reach it through the context meanwhile.
        context()->setMainWindow(nullptr);
        mainWindow.reset();
        context()->setTaskScheduler(nullptr);
        // A finished shutdown called QCoreApplication::exit(), which makes every
        // later modal loop return at once until the application loop ran again.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        // Blocks until the queued lambda calls exit(), so the timer has to be set up before this
        // line.
        QCoreApplication::exec();
    }

    static AppContextImpl* context() { return AppContextImpl::getApplicationContext(); }

    // Kept apart from SetUp() so that a test can store settings first. The window is published in
    // the context before prepare() runs, and a second call replaces the earlier window.
    void createMainWindow() {
        mainWindow = std::make_unique<MainWindowImpl>();
        context()->setMainWindow(mainWindow.get());
        mainWindow->prepare();
    }

    // Clicks the button with `text` of the next modal message box.
    void answerNextMessageBox(const QString& text) {
        // Must be armed before the action that opens the box: a modal box runs its own event loop
        // and blocks the caller, so only a timer firing inside that loop can press the button. As
        // a child of the main window, the timer is freed with it.
        auto* timer = new QTimer(mainWindow.get());
        QObject::connect(timer, &QTimer::timeout, [timer, text] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // No box is open yet, or another kind of modal widget is; the next tick, 10 ms later,
            // looks again.
            if (box == nullptr) {
                return;
            }
            for (QAbstractButton* button : box->buttons()) {
                // Button texts may carry a mnemonic marker, so "&OK" is compared as "OK".
                if (button->text().remove(QLatin1Char('&')) == text) {
                    // Stopped before the click, so that this timer cannot answer a later box as
                    // well.
                    timer->stop();
                    button->click();
                    return;
                }
            }
        });
        timer->start(10);
    }

    // Members are destroyed from the bottom up: the window goes before the scheduler, the
    // scheduler before its pool, and the settings last.
    ScopedUserSettings settings;
    std::unique_ptr<AppResourcePool> pool;
    std::unique_ptr<TaskSchedulerImpl> scheduler;
    std::unique_ptr<MainWindowImpl> mainWindow;
};

TEST_F(MainWindowTest, BuildsTheNamedShell) {
    createMainWindow();
    QMainWindow* window = mainWindow->getQMainWindow();
    EXPECT_EQ(QStringLiteral("main_window"), window->objectName());
    EXPECT_EQ(QStringLiteral("Morv"), window->windowTitle());
    EXPECT_EQ(QStringLiteral("MDI_Area"), window->centralWidget()->objectName());
    EXPECT_NE(nullptr, window->findChild<QAction*>(QStringLiteral("action__exit")));
    EXPECT_EQ(QKeySequence(Qt::Key_F1), window->findChild<QAction*>(QStringLiteral("action__about"))->shortcut());

    QToolBar* mainToolbar = mainWindow->getToolbar(QStringLiteral("mwtoolbar_main"));
    QStringList texts;
    for (QAction* action : mainToolbar->actions()) {
        texts.append(action->text());
        EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
    }
    // Comparing the whole list pins the order and the number of the actions, not just their
    // presence.
    EXPECT_EQ((QStringList{QStringLiteral("Start new session"), QStringLiteral("Create database"),
                           QStringLiteral("Load existing session"), QStringLiteral("Save session")}),
              texts);
    // QMainWindow uses this menu to let the user switch toolbars on and off; a null menu means
    // that no such context menu appears.
    EXPECT_EQ(nullptr, window->createPopupMenu());
    mainWindow->setWindowTitle(QStringLiteral("session.morvs"));
    EXPECT_EQ(QStringLiteral("session.morvs - Morv"), window->windowTitle());
}

TEST_F(MainWindowTest, MenusAreGreyedAndToolbarsHiddenWhileEmpty) {
    createMainWindow();
    QMenu* file = mainWindow->getTopLevelMenu(QStringLiteral("mwmenu_file"));
    QMenu* window = mainWindow->getTopLevelMenu(QStringLiteral("mwmenu_window"));
    EXPECT_TRUE(file->isEnabled());
    EXPECT_TRUE(window->isEnabled());

    // Owned by the menu but not yet listed in it, so the clear() below does not delete it and it
    // can be added afterwards.
    auto* extra = new QAction(QStringLiteral("extra"), file);
    file->clear();
    EXPECT_FALSE(file->isEnabled());
    file->addAction(extra);
    EXPECT_TRUE(file->isEnabled());

    QToolBar* active = mainWindow->getToolbar(QStringLiteral("mwtoolbar_activemdi"));
    QToolBar* mainToolbar = mainWindow->getToolbar(QStringLiteral("mwtoolbar_main"));
    // isHidden() reflects the toolbar's own state, while isVisible() would also depend on the main
    // window being on screen.
    EXPECT_TRUE(active->isHidden());
    EXPECT_FALSE(mainToolbar->isHidden());
    auto* action = new QAction(QStringLiteral("a"), active);
    active->addAction(action);
    EXPECT_FALSE(active->isHidden());
    active->removeAction(action);
    EXPECT_TRUE(active->isHidden());
}

TEST_F(MainWindowTest, StoredMaximizedStateWinsOverGeometry) {
    // Has to be stored before the window is created, since the geometry is applied while it is
    // being built.
    settings.settings().setValue(QStringLiteral("main_window/geometry"), QRect(10, 20, 640, 480));
    createMainWindow();
    EXPECT_EQ(QSize(640, 480), mainWindow->getQMainWindow()->size());
    mainWindow.reset();

    // Written once the first window is gone, so nothing that window does on destruction can
    // overwrite the flag. The geometry entry is not removed, which lets the flag compete with it.
    settings.settings().setValue(QStringLiteral("main_window/maximized"), true);
    createMainWindow();
    EXPECT_TRUE(mainWindow->getQMainWindow()->isMaximized());
}

TEST_F(MainWindowTest, ExitWithoutTasksDestroysTheWindowAndRecordsASessionlessEnd) {
    settings.settings().setValue(QStringLiteral("session/recent/"), QStringList{QStringLiteral("/a.morvs")});
    createMainWindow();
    // The title-bar close button is the same request as Exit.
    mainWindow->getQMainWindow()->close();
    // MainWindowImpl outlives the QMainWindow it manages: after a completed shutdown the object
    // still answers, but with null for the window and the MDI manager.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindow->getQMainWindow() == nullptr; }, kWaitMs));
    EXPECT_EQ(nullptr, mainWindow->getMDIManager());
    // The end of the run puts an entry ahead of the seeded path, which moves to second place
    // instead of being replaced.
    EXPECT_EQ((QStringList{QString(), QStringLiteral("/a.morvs")}),
              settings.settings().getValue(QStringLiteral("session/recent/")).toStringList());
    EXPECT_TRUE(QTest::qWaitFor([&] { return scheduler->getTopLevelTasks().isEmpty(); }, kWaitMs));
}

// Vetoes closing until allowClose is set, so one and the same window can first stop a shutdown and
// later let it pass.
class RefusingWindow : public MWMDIWindow {
public:
    RefusingWindow()
        : MWMDIWindow(QStringLiteral("stubborn")) {
    }
    bool canClose() override { return allowClose; }
    bool allowClose = false;
};

TEST_F(MainWindowTest, RefusingWindowStopsTheShutdownAndTheNextExitStartsAnew) {
    createMainWindow();
    auto* window = new RefusingWindow();
    mainWindow->getMDIManager()->addMDIWindow(window);
    LogRecorder recorder;
    mainWindow->sl_exitAction();
    // An empty task list means that the shutdown task has ended, whichever way it went; the checks
    // below tell that it was canceled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduler->getTopLevelTasks().isEmpty(); }, kWaitMs));
    EXPECT_NE(nullptr, mainWindow->getQMainWindow());
    EXPECT_FALSE(mainWindow->isShutdownInProgress());
    EXPECT_TRUE(recorder.texts().contains(QStringLiteral("Task {Shutdown} canceled")));

    // The pointer is still valid because the refused shutdown left the window open.
    window->allowClose = true;
    mainWindow->sl_exitAction();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindow->getQMainWindow() == nullptr; }, kWaitMs));
}

// Holds its run stage until released, and stops early when canceled.
class BusyTask : public Task {
public:
    BusyTask()
        : Task(QStringLiteral("Import chr1"), TaskFlag::None) {
    }
    // Waits up to 5 ms at a time for a permit, so a cancel request is noticed after about 5 ms at
    // the latest instead of blocking until a release.
    void run() override {
        while (!stateInfo.isCanceled() && !release.tryAcquire(1, 5)) {
        }
    }
    QSemaphore release;
};

TEST_F(MainWindowTest, ExitWithARunningTaskAsksFirst) {
    createMainWindow();
    auto* busy = new BusyTask();
    // The scheduler disposes of the finished task, so a guarded pointer is needed to observe that;
    // the raw one would dangle.
    QPointer<Task> busyWatch(busy);
    scheduler->registerTopLevelTask(busy);
    // The exit must meet a task that is really running, not one still waiting to start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return busy->getState() == TaskState::Running; }, kWaitMs));

    answerNextMessageBox(QStringLiteral("Cancel"));
    mainWindow->sl_exitAction();
    // One task left means that the shutdown task is gone while the busy one stays registered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduler->getTopLevelTasks().size() == 1; }, kWaitMs));
    EXPECT_FALSE(busy->isCanceled());
    EXPECT_NE(nullptr, mainWindow->getQMainWindow());
    EXPECT_FALSE(mainWindow->isShutdownInProgress());

    answerNextMessageBox(QStringLiteral("OK"));
    mainWindow->sl_exitAction();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindow->getQMainWindow() == nullptr; }, kWaitMs));
    // Nothing here releases the semaphore, so the task can only have ended by being canceled as
    // part of the confirmed exit.
    EXPECT_TRUE(busyWatch.isNull());
}

} // namespace
} // namespace Gix
