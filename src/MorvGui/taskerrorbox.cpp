/*
 * Turns a failed task tree into text and puts that text in a message box. One walk down the failed
 * subtasks feeds both strings: its last task gives the cause, the whole path gives the details.
 * Both are read while the task's state signal is being handled, and the box opens later from the
 * event loop with its own copies, so it needs nothing from the task by then.
 */
#include "MorvGui/taskerrorbox.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "GixCore/globals/task.h"

namespace Gix {

namespace {

// The failed tasks from `task` down its first failed subtasks.
QList<const Task*> failurePath(const Task* task) {
    QList<const Task*> path;
    for (const Task* failed = task; failed != nullptr; failed = failed->getSubtaskWithErrors()) {
        path.append(failed);
    }
    return path;
}

} // namespace

QString innermostTaskError(const Task* task) {
    // The path starts with the given task, so last() has an element as long as that task is not
    // null.
    return failurePath(task).last()->getError();
}

QString taskErrorChain(const Task* task) {
    // One task alone has no chain to tell of.
    if (task->getSubtaskWithErrors() == nullptr) {
        return QString();
    }
    QStringList lines;
    // For a task A with a failed subtask B this gives A's line first and B's below it, so the
    // cause stands last.
    for (const Task* failed : failurePath(task)) {
        lines.append(QStringLiteral("%1: %2").arg(failed->getTaskName(), failed->getError()));
    }
    return lines.join(QLatin1Char('\n'));
}

void showErrorWhenTaskFails(Task* task, QWidget* boxParent) {
    const QPointer<QWidget> parent(boxParent);
    QObject* context = boxParent != nullptr ? static_cast<QObject*>(boxParent) : QCoreApplication::instance();
    QObject::connect(task, &Task::si_stateChanged, context, [task, parent] {
        if (!task->isFinished() || !task->hasError()) {
            return;
        }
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
