#pragma once

#include "GixCore/globals/task.h"

namespace Gix {

class MainWindowImpl;

// Quitting as a task tree: ask about running tasks, close the document
// windows, wait for the other tasks to end, then destroy the main window and
// leave the event loop. A refusal on the way keeps the application running.
class ShutdownTask : public Task {
    Q_OBJECT
public:
    explicit ShutdownTask(MainWindowImpl* mainWindow);

    void prepare() override;
    QList<Task*> onSubTaskFinished(Task* subtask) override;
    ReportResult report() override;

private:
    void recordSessionlessExit();

    MainWindowImpl* mainWindow;
};

} // namespace Gix
