#pragma once

#include <QThread>

namespace Gix {

class TaskInfo;

// Runs one task's run stage.
class TaskThread : public QThread {
    Q_OBJECT
public:
    explicit TaskThread(TaskInfo* record);

    // Low priority during the first minute of the task tree, lowest after it,
    // so that long work yields to short work.
    static Priority priorityFor(const TaskInfo* record);
    void adjustPriority();

protected:
    void run() override;

private:
    TaskInfo* record;
};

} // namespace Gix
