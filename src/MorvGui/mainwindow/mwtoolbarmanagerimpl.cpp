/*
 * Creates the main window's toolbars, finds them by object name and adjusts their visibility from
 * an event filter. Filling or emptying a toolbar is enough to trigger this, so callers need not
 * show or hide it themselves. The constructor adds the main toolbar first and the active-window
 * toolbar after it.
 */
#include "MorvGui/mainwindow/mwtoolbarmanagerimpl.h"

#include <QEvent>
#include <QMainWindow>
#include <QToolBar>

#include "MorvGui/mainwindow/mainwindow.h"

namespace Gix {

MWToolBarManagerImpl::MWToolBarManagerImpl(QMainWindow* mainWindow)
    : QObject(mainWindow), mainWindow(mainWindow) {
    QToolBar* mainToolbar = createToolBar(QLatin1String(MainWindow::kMainToolbar));
    mainToolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    createToolBar(QLatin1String(MainWindow::kActiveMdiToolbar));
}

QToolBar* MWToolBarManagerImpl::createToolBar(const QString& sysName) {
    auto* toolbar = new QToolBar(mainWindow);
    toolbar->setIconSize(QSize(kIconSize, kIconSize));
    toolbar->setObjectName(sysName);
    toolbar->setAllowedAreas(Qt::TopToolBarArea);
    // The filter has to be in place before anyone adds actions, as visibility is worked out only
    // when an action event arrives.
    toolbar->installEventFilter(this);
    toolbars.append(toolbar);
    mainWindow->addToolBar(toolbar);
    return toolbar;
}

QToolBar* MWToolBarManagerImpl::getToolbar(const QString& sysName) const {
    for (QToolBar* toolbar : toolbars) {
        if (toolbar->objectName() == sysName) {
            return toolbar;
        }
    }
    return nullptr;
}

bool MWToolBarManagerImpl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved) {
        auto* changed = qobject_cast<QToolBar*>(watched);
        if (changed != nullptr) {
            // Hidden ahead of the count, so the loop below shows it again only if its count is
            // above zero.
            changed->hide();
        }
        // Goes over all the toolbars, not just the changed one, so one whose visibility no longer
        // fits its actions is put right at the next action event.
        for (QToolBar* toolbar : std::as_const(toolbars)) {
            // A removed action is still listed while its event is delivered.
            qsizetype actionCount = toolbar->actions().size();
            if (toolbar == changed && event->type() == QEvent::ActionRemoved) {
                actionCount--;
            }
            // Hidden-ness, not visibility: the window itself may not be shown yet.
            if (actionCount == 0 && !toolbar->isHidden()) {
                toolbar->hide();
            } else if (actionCount > 0 && toolbar->isHidden()) {
                toolbar->show();
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Gix
