#include "MorvGui/mainwindow/mwstub.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "MorvGui/mainwindow/mainwindowimpl.h"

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

namespace {

// The local files a drag carries; none when it carries anything else.
QStringList localFiles(const QMimeData* data) {
    QStringList files;
    if (data == nullptr || !data->hasUrls()) {
        return files;
    }
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) {
            return {};
        }
        files.append(url.toLocalFile());
    }
    return files;
}

} // namespace

void MWStub::dragEnterEvent(QDragEnterEvent* event) {
    if (!localFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void MWStub::dropEvent(QDropEvent* event) {
    const QStringList files = localFiles(event->mimeData());
    if (files.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    // The wizards are modal: opened from within the drop, they would keep the
    // program the files came from waiting for the drop to end.
    QTimer::singleShot(0, owner, [owner = owner, files] { owner->openFiles(files); });
}

} // namespace Gix
