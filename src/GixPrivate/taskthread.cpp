/*
 * Runs a task's run stage on a thread of its own, at a priority taken from the age of its task
 * tree. run() applies the priority at the start; adjustPriority() has to be called again for a
 * running thread to drop once the tree passes the limit.
 */
#include "GixPrivate/taskthread.h"

#include <pthread.h>

#include "GixCore/globals/gtimer.h"
#include "GixCore/globals/task.h"
#include "GixPrivate/taskinfo.h"

namespace Gix {

namespace {

constexpr qint64 kLowPriorityMicros = 60LL * 1000 * 1000;
// Linux thread names hold 15 bytes plus the terminator.
constexpr int kMaxThreadNameBytes = 15;

// Adds only characters that fit whole: after 14 bytes a 2-byte character is dropped, as 16 exceeds
// the 15 that pthread_setname_np accepts.
QByteArray threadNameFor(const QString& taskName) {
    QByteArray name;
    for (const QChar c : taskName) {
        const QByteArray encoded = QString(c).toUtf8();
        if (name.size() + encoded.size() > kMaxThreadNameBytes) {
            break;
        }
        name += encoded;
    }
    return name;
}

} // namespace

TaskThread::TaskThread(TaskInfo* record)
    : record(record) {
}

QThread::Priority TaskThread::priorityFor(const TaskInfo* record) {
    const qint64 started = record->task->getTopParentTask()->getStartTime();
    return GTimer::currentTimeMicros() - started <= kLowPriorityMicros ? LowPriority : LowestPriority;
}

void TaskThread::adjustPriority() {
    const Priority wanted = priorityFor(record);
    // QThread can change the priority only of a running thread.
    if (isRunning() && priority() != wanted) {
        setPriority(wanted);
    }
}

void TaskThread::run() {
    // For debuggers only.
    pthread_setname_np(pthread_self(), threadNameFor(record->task->getTaskName()).constData());
    adjustPriority();
    record->task->run();
    record->runDone = true;
}

} // namespace Gix
