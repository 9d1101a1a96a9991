/*
 * Passes the parent to QObject, which deletes this object with it.
 */
#include "MorvGui/mainwindow/mainwindow.h"

namespace Gix {

MainWindow::MainWindow(QObject* parent)
    : QObject(parent) {
}

} // namespace Gix
