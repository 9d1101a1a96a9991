/*
 * Listens for the task's state changes and, once it has finished with an error, copies the error
 * texts and queues a modal box on the event loop.
 */
#include "MorvGui/mainwindow/taskerrorbox.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "GixCore/globals/task.h"
#include "GixCore/globals/taskerrorpath.h"

namespace Gix {

void showErrorWhenTaskFails(Task* task, QWidget* boxParent) {
    // A QPointer turns null when the widget is destroyed, so the queued lambda never passes on a
    // dangling parent.
    const QPointer<QWidget> parent(boxParent);
    QObject* context = boxParent != nullptr ? static_cast<QObject*>(boxParent) : QCoreApplication::instance();
    QObject::connect(task, &Task::si_stateChanged, context, [task, parent] {
        if (!task->isFinished() || !task->hasError()) {
            return;
        }
        // Both texts are copied here so that the queued lambda need not touch the task.
        const QString cause = innermostTaskError(task);
        const QString chain = taskErrorChain(task);
        // Not from inside the scheduler's signal: the box runs its own loop.
        QTimer::singleShot(0, QCoreApplication::instance(), [parent, cause, chain] {
            QMessageBox box(QMessageBox::Critical, QCoreApplication::translate("L10N", "Error!"), cause,
                            QMessageBox::Ok, parent);
            box.setDetailedText(chain);
            box.exec();
        });
    });
}

} // namespace Gix
