/*
 * Publishes a scheduler and drives single tasks to their end by running the event loop.
 */
#include "support/scopedtaskscheduler.h"

#include <QTest>

#include "GixCore/globals/appresourcepool.h"
#include "GixPrivate/appcontextimpl.h"
#include "GixPrivate/taskschedulerimpl.h"

namespace Gix {

// The scheduler uses the pool's pointer, so the pool is created first and destroyed last.
ScopedTaskScheduler::ScopedTaskScheduler()
    : pool(std::make_unique<AppResourcePool>()), taskScheduler(std::make_unique<TaskSchedulerImpl>(pool.get())) {
    AppContextImpl::getApplicationContext()->setTaskScheduler(taskScheduler.get());
}

ScopedTaskScheduler::~ScopedTaskScheduler() {
    AppContextImpl::getApplicationContext()->setTaskScheduler(nullptr);
}

QString ScopedTaskScheduler::run(Task* task, int timeoutMs) {
    bool done = false;
    QString outcome;
    // Read before the scheduler deletes the finished task.
    const QMetaObject::Connection connection =
        QObject::connect(taskScheduler.get(), &TaskScheduler::si_topLevelTaskUnregistered, [&](Task* finished) {
            // Other top-level tasks may finish during the wait and must not end it.
            if (finished != task) {
                return;
            }
            done = true;
            outcome = finished->hasError() ? finished->getError()
                                           : (finished->isCanceled() ? QStringLiteral("<canceled>") : QString());
        });
    // Registered only after connecting, so that the end of the task cannot be missed.
    taskScheduler->registerTopLevelTask(task);
    const bool finished = QTest::qWaitFor([&] { return done; }, timeoutMs);
    // The lambda refers to locals of this call, so after a timeout a late finish must not reach
    // it.
    QObject::disconnect(connection);
    return finished ? outcome : QStringLiteral("<timeout>");
}

} // namespace Gix
