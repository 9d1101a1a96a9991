/*
 * Turns a close event into the owner's closing task while an MDI manager exists, ignoring the
 * event so the window stays open meanwhile.
 */
#include "MorvGui/mwstub.h"

#include <QCloseEvent>

#include "MorvGui/mainwindowimpl.h"

namespace Gix {

MWStub::MWStub(MainWindowImpl* owner)
    : owner(owner) {
    setAttribute(Qt::WA_NativeWindow);
    setAcceptDrops(true);
}

QMenu* MWStub::createPopupMenu() {
    return nullptr;
}

void MWStub::closeEvent(QCloseEvent* event) {
    if (owner->getMDIManager() != nullptr) {
        owner->runClosingTask();
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace Gix
