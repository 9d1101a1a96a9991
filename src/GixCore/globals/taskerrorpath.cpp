#include "GixCore/globals/taskerrorpath.h"

#include <QList>
#include <QStringList>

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
    return failurePath(task).last()->getError();
}

QString taskErrorChain(const Task* task) {
    // One task alone has no chain to tell of.
    if (task->getSubtaskWithErrors() == nullptr) {
        return QString();
    }
    QStringList lines;
    for (const Task* failed : failurePath(task)) {
        lines.append(QStringLiteral("%1: %2").arg(failed->getTaskName(), failed->getError()));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace Gix
