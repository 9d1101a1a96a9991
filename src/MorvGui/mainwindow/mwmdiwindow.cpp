/*
 * Gives each document window an id from a shared counter and supplies defaults that add no actions
 * and permit closing.
 */
#include "MorvGui/mainwindow/mwmdiwindow.h"

#include <atomic>

namespace Gix {

namespace {

// Incremented before use, so the first window gets id 1.
std::atomic<int> lastWindowId{0};

} // namespace

MWMDIWindow::MWMDIWindow(const QString& title)
    : id(++lastWindowId) {
    setWindowTitle(title);
    setObjectName(title);
}

void MWMDIWindow::fillActiveWindowToolbar(QToolBar* toolbar) {
    Q_UNUSED(toolbar);
}

void MWMDIWindow::fillViewMenu(QMenu* menu) {
    Q_UNUSED(menu);
}

bool MWMDIWindow::canClose() {
    return true;
}

} // namespace Gix
