#pragma once

#include <QString>

namespace Gix {

class Task;

// Runs one top-level task through the program's scheduler until the
// scheduler is done with it, drawing a progress bar on standard error when
// that is a terminal. The warnings of the task tree are printed on standard
// error as "morv: warning: ..." once it has ended.
class TaskRunner {
public:
    // The cause of the task's failure (the error of the innermost failed
    // subtask, which names the file and line), or "The task was canceled",
    // or empty on success. With verbose errors on, the cause is followed by
    // the chain of tasks that passed it on, one line each.
    static QString run(Task* task);

    // For --verbose.
    static void setVerboseErrors(bool verbose);
};

} // namespace Gix
