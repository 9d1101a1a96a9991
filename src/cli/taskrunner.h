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
    // The task's error text, or "The task was canceled", or empty on success.
    static QString run(Task* task);
};

} // namespace Gix
