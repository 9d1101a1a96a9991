/*
 * Builds the top-level menus and finds them again by system name. An event filter on the menus,
 * except "Window", enables or greys a menu as actions come and go, so code that fills a menu need
 * not do it.
 */
#include "MorvGui/mainwindow/mwmenumanagerimpl.h"

#include <QActionEvent>
#include <QMenu>
#include <QMenuBar>

#include "MorvGui/mainwindow/mainwindow.h"

namespace Gix {

MWMenuManagerImpl::MWMenuManagerImpl(QObject* parent, QMenuBar* menuBar)
    : QObject(parent), menuBar(menuBar) {
    menuBar->setObjectName(QLatin1String(MainWindow::kMenuBarName));
    // "File" comes first because it is the fallback position for later menus; with the list still
    // empty it is simply appended.
    createTopLevelMenu(QLatin1String(MainWindow::kFileMenu), tr("File"), QString());
    createTopLevelMenu(QLatin1String(MainWindow::kWindowMenu), tr("Window"), QLatin1String(MainWindow::kFileMenu));
    createTopLevelMenu(QLatin1String(MainWindow::kHelpMenu), tr("Help"), QLatin1String(MainWindow::kWindowMenu));
}

QMenu* MWMenuManagerImpl::createTopLevelMenu(const QString& sysName, const QString& title, const QString& afterSysName) {
    QMenu* existing = getTopLevelMenu(sysName);
    if (existing != nullptr) {
        return existing;
    }
    QMenu* after = getTopLevelMenu(afterSysName);
    if (after == nullptr) {
        after = getTopLevelMenu(QLatin1String(MainWindow::kFileMenu));
    }
    auto* menu = new QMenu(title, menuBar);
    menu->setObjectName(sysName);
    // getTopLevelMenu() compares the name of the menu's action, not of the menu, so this one is
    // needed for lookups.
    menu->menuAction()->setObjectName(sysName);
    // With File, Window and Help listed, a menu placed after Window (index 1) is inserted at index
    // 2.
    const int afterIndex = menus.indexOf(after);
    menus.insert(afterIndex < 0 ? menus.size() : afterIndex + 1, menu);
    menuBar->addMenu(menu);
    // The MDI manager empties and refills the Window menu whenever it is about to open, so it is
    // kept out of the filter and stays enabled throughout.
    if (sysName != QLatin1String(MainWindow::kWindowMenu)) {
        menu->installEventFilter(this);
        menu->setEnabled(false);
    }
    return menu;
}

QMenu* MWMenuManagerImpl::getTopLevelMenu(const QString& sysName) const {
    for (QMenu* menu : menus) {
        if (menu->menuAction()->objectName() == sysName) {
            return menu;
        }
    }
    return nullptr;
}

bool MWMenuManagerImpl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved) {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (menu != nullptr) {
            // A removed action is still listed while its event is delivered.
            const qsizetype remaining = menu->actions().size() - (event->type() == QEvent::ActionRemoved ? 1 : 0);
            menu->setEnabled(remaining > 0);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Gix
