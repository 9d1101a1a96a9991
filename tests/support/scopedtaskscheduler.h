#pragma once

#include <QString>

#include <memory>

namespace Gix {

class AppResourcePool;
class Task;
class TaskSchedulerImpl;

// A real task scheduler with its resource pool, published in the application
// context for the lifetime of this object. Needs user settings in place.
class ScopedTaskScheduler {
public:
    ScopedTaskScheduler();
    ~ScopedTaskScheduler();

    TaskSchedulerImpl& scheduler() { return *taskScheduler; }

    // Registers the task and runs the event loop until the scheduler is done
    // with it. Returns its error text, empty on success; "<canceled>" or
    // "<timeout>" tell those ends.
    QString run(Task* task, int timeoutMs = 60000);

private:
    std::unique_ptr<AppResourcePool> pool;
    std::unique_ptr<TaskSchedulerImpl> taskScheduler;
};

} // namespace Gix
