/*
 * Keeps one item per document window, in the order of adding, and drives the Window menu, the
 * active-window toolbar and the stored maximized flag from that list. A window enters through
 * addMDIWindow() and leaves when the event filter lets its sub-window's Close event pass, wherever
 * the request came from. Activation arrives from QMdiArea in sl_onSubWindowActivated(), which
 * moves `currentItem` and refills the toolbar. `currentItem` points to an item owned by `items`,
 * so it has to be cleared before that item is erased.
 */
#include "MorvGui/mainwindow/mwmdimanagerimpl.h"

#include <QAction>
#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSet>
#include <QToolBar>

#include <algorithm>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/logcategories.h"
#include "GixCore/globals/settings.h"
#include "MorvGui/mainwindow/mainwindow.h"
#include "MorvGui/mainwindow/mdiitem.h"
#include "MorvGui/mainwindow/mwmdiwindow.h"

namespace Gix {

namespace {

const QLatin1String kMaximizedKey("main_window/mdi/maximized");
const char* const kDefaultWindowIcon = ":/trelk/images/trelk_16.png";
// The least a document window, with its frame, is shrunk to by tile and
// cascade, which size windows by their size hints: a scroll area's is a
// title bar's worth.
const QSize kLeastWindowSize(480, 320);

Settings* userSettings() {
    return AppContext::instance->getSettings();
}

// Each dock of the main window by its own show/hide action, which the dock
// keeps checked while it is shown and keeps across the menu's rebuilds; no
// entry before a dock exists (the navigator's comes with the first session).
void addDockEntries(QMenu* menu, const QMainWindow* window) {
    // A null window counts as having no docks, and only direct children are searched.
    const QList<QDockWidget*> docks =
        window == nullptr ? QList<QDockWidget*>() : window->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly);
    if (docks.isEmpty()) {
        return;
    }
    menu->addSeparator();
    for (QDockWidget* dock : docks) {
        menu->addAction(dock->toggleViewAction());
    }
}

} // namespace

// The order matters: updateState() needs all the actions to exist, and it writes
// `mdiContentIsMaximized` back to the settings. The stored flag therefore has to be read first, or
// the default would overwrite the user's choice.
MWMDIManagerImpl::MWMDIManagerImpl(MainWindow* mainWindow, QMdiArea* mdiArea)
    : MWMDIManager(mainWindow), mainWindow(mainWindow), mdiArea(mdiArea) {
    connect(mdiArea, &QMdiArea::subWindowActivated, this, &MWMDIManagerImpl::sl_onSubWindowActivated);

    closeAction = createAction("Close", "Closes the active window", QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(closeAction, &QAction::triggered, mdiArea, &QMdiArea::closeActiveSubWindow);
    closeAllAction = createAction("Close all", "Closes every window", QKeySequence());
    connect(closeAllAction, &QAction::triggered, mdiArea, &QMdiArea::closeAllSubWindows);
    tileAction = createAction("Tile", "Arranges the windows side by side", QKeySequence());
    tileAction->setIcon(QIcon(QStringLiteral(":trelk/images/window_tile.png")));
    connect(tileAction, &QAction::triggered, mdiArea, &QMdiArea::tileSubWindows);
    cascadeAction = createAction("Cascade", "Arranges the windows one over the other", QKeySequence());
    cascadeAction->setIcon(QIcon(QStringLiteral(":trelk/images/window_cascade.png")));
    connect(cascadeAction, &QAction::triggered, mdiArea, &QMdiArea::cascadeSubWindows);
    nextAction = createAction("Next", "Activates the next window", QKeySequence(Qt::CTRL | Qt::Key_Tab));
    nextAction->setIcon(QIcon(QStringLiteral(":trelk/images/window_next.png")));
    connect(nextAction, &QAction::triggered, mdiArea, &QMdiArea::activateNextSubWindow);
    previousAction = createAction("Previous", "Activates the previous window",
                                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab));
    previousAction->setIcon(QIcon(QStringLiteral(":trelk/images/window_prev.png")));
    connect(previousAction, &QAction::triggered, mdiArea, &QMdiArea::activatePreviousSubWindow);
    separatorAction = new QAction(this);
    separatorAction->setSeparator(true);

    Settings* settings = userSettings();
    if (settings != nullptr) {
        mdiContentIsMaximized = settings->getValue(kMaximizedKey, true).toBool();
    }
    QMenu* windowMenu = mainWindow->getTopLevelMenu(QLatin1String(MainWindow::kWindowMenu));
    if (windowMenu != nullptr) {
        connect(windowMenu, &QMenu::aboutToShow, this, &MWMDIManagerImpl::sl_updateWindowMenu);
    }
    // Fills the Window menu already now: Qt fires an action's shortcut only once the action
    // belongs to a widget, and the user may press a key before ever opening the menu.
    updateState();
    clearActiveWindowToolbar();
}

// The drop-down menus of the active window's toolbar have no parent.
MWMDIManagerImpl::~MWMDIManagerImpl() {
    clearActiveWindowToolbar();
}

// The manager owns the action, so QMenu::clear(), which deletes only actions the menu owns, leaves
// it for the next rebuild. An empty key sets no shortcut.
QAction* MWMDIManagerImpl::createAction(const char* text, const char* statusTip, const QKeySequence& key) {
    auto* action = new QAction(tr(text), this);
    action->setStatusTip(tr(statusTip));
    if (!key.isEmpty()) {
        action->setShortcut(key);
    }
    return action;
}

// A window whose id is already listed is ignored, without a signal.
void MWMDIManagerImpl::addMDIWindow(MWMDIWindow* window) {
    if (getWindowById(window->getId()) != nullptr) {
        return;
    }
    window->setParent(mdiArea);
    QMdiSubWindow* subWindow = mdiArea->addSubWindow(window);
    subWindow->setWindowTitle(window->windowTitle());
    // The window's own menu closes it with the platform's keys, Ctrl+W among
    // them here: both it and the Window menu's "Close" would claim the key,
    // and Qt then takes neither.
    if (subWindow->systemMenu() != nullptr) {
        // Only the clashing key is taken away: an action with Ctrl+W and Ctrl+F4 keeps Ctrl+F4.
        for (QAction* action : subWindow->systemMenu()->actions()) {
            QList<QKeySequence> keys = action->shortcuts();
            if (keys.removeAll(closeAction->shortcut()) > 0) {
                action->setShortcuts(keys);
            }
        }
    }
    const QIcon icon = window->windowIcon().isNull() ? QIcon(QLatin1String(kDefaultWindowIcon)) : window->windowIcon();
    subWindow->setWindowIcon(icon);
    // Each dimension takes the larger value: a hint of 200x600 gives a minimum of 480x600.
    subWindow->setMinimumSize(subWindow->minimumSizeHint().expandedTo(kLeastWindowSize));
    // The item is listed before the window is shown, since showing can activate the sub-window and
    // sl_onSubWindowActivated() then has to find it. The filter is installed before that too, so
    // that it sees changes of the window state.
    items.push_back(std::make_unique<MDIItem>(window, subWindow));
    subWindow->installEventFilter(this);
    uiLog.trace(QStringLiteral("Adding window: '%1'").arg(window->windowTitle()));

    updateState();
    Q_EMIT si_windowAdded(window);

    // The size is 1 only when the list was empty before. For later windows show() is enough, as
    // QMdiArea by default maximizes a window that is activated while a maximized one is active.
    if (items.size() == 1 && mdiContentIsMaximized) {
        subWindow->showMaximized();
    } else {
        subWindow->show();
    }
    subWindow->raise();
}

// close() sends a Close event that the event filter sees first; a refusal there makes close()
// return false. A window that is not managed gives false as well.
bool MWMDIManagerImpl::closeMDIWindow(MWMDIWindow* window) {
    MDIItem* item = itemForWindow(window);
    return item != nullptr && item->subWindow->close();
}

QList<MWMDIWindow*> MWMDIManagerImpl::getWindows() const {
    QList<MWMDIWindow*> windows;
    for (const auto& item : items) {
        windows.append(item->window);
    }
    return windows;
}

MWMDIWindow* MWMDIManagerImpl::getWindowById(int id) const {
    for (const auto& item : items) {
        if (item->window->getId() == id) {
            return item->window;
        }
    }
    return nullptr;
}

void MWMDIManagerImpl::activateWindow(MWMDIWindow* window) {
    MDIItem* item = itemForWindow(window);
    if (item == nullptr) {
        return;
    }
    // The toolbar switch is not done here but in sl_onSubWindowActivated(), through the signal
    // QMdiArea emits. updateState() then rebuilds the menu with its check mark on the current
    // window.
    mdiArea->setActiveSubWindow(item->subWindow);
    updateState();
}

MWMDIWindow* MWMDIManagerImpl::getActiveWindow() const {
    // Unlike activeSubWindow(), currentSubWindow() still names a window while another application
    // has the focus.
    MDIItem* item = itemForSubWindow(mdiArea->currentSubWindow());
    return item == nullptr ? nullptr : item->window;
}

void MWMDIManagerImpl::sl_setActiveSubWindow(QWidget* subWindow) {
    // Null is ignored because QMdiArea would take it as a request to deactivate the current
    // window.
    if (subWindow != nullptr) {
        mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(subWindow));
    }
}

void MWMDIManagerImpl::sl_updateWindowMenu() {
    QMenu* menu = mainWindow->getTopLevelMenu(QLatin1String(MainWindow::kWindowMenu));
    if (menu == nullptr) {
        return;
    }
    // Deletes the separators and window entries the menu owns; the manager's actions and the
    // docks' own are only taken out.
    menu->clear();
    menu->addAction(closeAction);
    menu->addAction(closeAllAction);
    menu->addSeparator();
    menu->addAction(tileAction);
    menu->addAction(cascadeAction);
    menu->addSeparator();
    menu->addAction(nextAction);
    menu->addAction(previousAction);
    addDockEntries(menu, mainWindow->getQMainWindow());
    menu->addAction(separatorAction);
    separatorAction->setVisible(!items.empty());

    QMdiSubWindow* current = mdiArea->currentSubWindow();
    for (size_t i = 0; i < items.size(); i++) {
        const MDIItem* item = items[i].get();
        const int position = static_cast<int>(i) + 1;
        // The first nine entries get their digit as mnemonic: with the title "Log", position 3
        // reads "&3 Log" and position 10 reads "10 Log". The number is filled in first, so a "%1"
        // in a title is not taken for a placeholder.
        const QString text = position <= kMaxAcceleratedEntries
                                 ? QStringLiteral("&%1 %2").arg(position).arg(item->window->windowTitle())
                                 : QStringLiteral("%1 %2").arg(position).arg(item->window->windowTitle());
        // Entries are rebuilt on every opening, so they die with the next clear().
        QAction* entry = menu->addAction(text);
        entry->setCheckable(true);
        entry->setChecked(item->subWindow == current);
        // The entry keeps a bare pointer. It does not go stale in the menu, because closing a
        // window runs updateState(), which rebuilds the entries.
        QMdiSubWindow* subWindow = item->subWindow;
        connect(entry, &QAction::triggered, this, [this, subWindow] { sl_setActiveSubWindow(subWindow); });
    }
}

// Null while a current sub-window remains means that the area only lost activation, so
// `currentItem` and the toolbar stay. When the same window comes back, the second branch repeats
// the signal without refilling the toolbar. A different sub-window switches the toolbar, and null
// with no current one empties it.
void MWMDIManagerImpl::sl_onSubWindowActivated(QMdiSubWindow* subWindow) {
    QMdiSubWindow* current = mdiArea->currentSubWindow();
    if (subWindow == nullptr && current != nullptr) {
        uiLog.trace(QStringLiteral("Window deactivation, no MDI context switch, window: '%1'").arg(windowName(currentItem)));
        Q_EMIT si_windowActivated(nullptr);
        return;
    }
    if (currentItem != nullptr && subWindow == currentItem->subWindow) {
        uiLog.trace(QStringLiteral("Window activation, no MDI context switch, window: '%1'").arg(windowName(currentItem)));
        Q_EMIT si_windowActivated(currentItem->window);
        return;
    }
    if (subWindow != nullptr) {
        MDIItem* next = itemForSubWindow(subWindow);
        // Logged before the switch, because clearActiveWindowToolbar() resets `currentItem` and
        // the old name would be lost.
        uiLog.trace(QStringLiteral("Switching active MDI window from '%1' to '%2'")
                        .arg(windowName(currentItem), windowName(next)));
        clearActiveWindowToolbar();
        currentItem = next;
        if (next != nullptr) {
            next->window->fillActiveWindowToolbar(mainWindow->getToolbar(QLatin1String(MainWindow::kActiveMdiToolbar)));
        }
        Q_EMIT si_windowActivated(next == nullptr ? nullptr : next->window);
        return;
    }
    uiLog.trace(QStringLiteral("Closing active window"));
    clearActiveWindowToolbar();
    Q_EMIT si_windowActivated(nullptr);
}

void MWMDIManagerImpl::sl_updateWindowLayout() {
}

bool MWMDIManagerImpl::eventFilter(QObject* watched, QEvent* event) {
    auto* subWindow = qobject_cast<QMdiSubWindow*>(watched);
    MDIItem* item = subWindow == nullptr ? nullptr : itemForSubWindow(subWindow);
    if (item != nullptr && event->type() == QEvent::Close) {
        uiLog.trace(QStringLiteral("Processing close window request for '%1'").arg(windowName(item)));
        if (!item->window->canClose()) {
            uiLog.trace(QStringLiteral("Ignoring close window request for '%1'").arg(windowName(item)));
            // A close event starts out accepted, so it has to be ignored for close() to return
            // false; returning true keeps it from the sub-window.
            event->ignore();
            return true;
        }
        // Sent while the item is still listed, so receivers can look the window up. The erase
        // below deletes the item, after which `item` must not be used; the window and sub-window
        // are not deleted with it. The event then goes on to the sub-window, which closes.
        Q_EMIT si_windowClosing(item->window);
        if (item == currentItem) {
            clearActiveWindowToolbar();
        }
        items.erase(std::find_if(items.begin(), items.end(), [item](const auto& entry) { return entry.get() == item; }));
        updateState();
    } else if (item != nullptr && event->type() == QEvent::WindowStateChange) {
        // Changes only the flag in memory; the next updateState() stores it.
        mdiContentIsMaximized = subWindow->isMaximized();
    }
    return QObject::eventFilter(watched, event);
}

// Has to run after each change to `items`, or the menu would keep entries for closed windows and
// the actions a wrong enabled state.
void MWMDIManagerImpl::updateState() {
    const bool anyWindow = !items.empty();
    for (QAction* action : {closeAction, closeAllAction, tileAction, cascadeAction, nextAction, previousAction}) {
        action->setEnabled(anyWindow);
    }
    sl_updateWindowMenu();
    Settings* settings = userSettings();
    if (settings != nullptr) {
        settings->setValue(kMaximizedKey, mdiContentIsMaximized);
    }
}

void MWMDIManagerImpl::clearActiveWindowToolbar() {
    // Reset even when there is no toolbar, since callers rely on it before erasing or replacing
    // the item.
    currentItem = nullptr;
    QToolBar* toolbar = mainWindow->getToolbar(QLatin1String(MainWindow::kActiveMdiToolbar));
    if (toolbar == nullptr) {
        return;
    }
    // The menus are gathered before clear(), which takes away the actions that lead to them, and
    // deleted after it. The set keeps a menu shared by two actions from being deleted twice. A
    // window must therefore not put a menu on this toolbar that it deletes itself or wants to use
    // again.
    QSet<QMenu*> menus;
    for (QAction* action : toolbar->actions()) {
        if (action->menu() != nullptr) {
            menus.insert(action->menu());
        }
    }
    toolbar->clear();
    qDeleteAll(menus);
}

MDIItem* MWMDIManagerImpl::itemForSubWindow(const QMdiSubWindow* subWindow) const {
    for (const auto& item : items) {
        if (item->subWindow == subWindow) {
            return item.get();
        }
    }
    return nullptr;
}

MDIItem* MWMDIManagerImpl::itemForWindow(const MWMDIWindow* window) const {
    for (const auto& item : items) {
        if (item->window == window) {
            return item.get();
        }
    }
    return nullptr;
}

QString MWMDIManagerImpl::windowName(const MDIItem* item) {
    return item == nullptr ? QStringLiteral("<no window>") : item->window->windowTitle();
}

} // namespace Gix
