/*
 * Pairs a document window with its sub-window and derives the object names from the window's:
 * "Log" gives "Log_MDIItem" and "Log_SubWindow".
 */
#include "MorvGui/mainwindow/mdiitem.h"

#include <QMdiSubWindow>

#include "MorvGui/mainwindow/mwmdiwindow.h"

namespace Gix {

MDIItem::MDIItem(MWMDIWindow* window, QMdiSubWindow* subWindow)
    : window(window), subWindow(subWindow) {
    setObjectName(window->objectName() + QStringLiteral("_MDIItem"));
    subWindow->setObjectName(window->objectName() + QStringLiteral("_SubWindow"));
}

} // namespace Gix
