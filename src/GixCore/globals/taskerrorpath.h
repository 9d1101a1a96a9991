#pragma once

#include <QString>

namespace Gix {

class Task;

// The error of the task reached by following the first failed subtask down
// from `task`: the one that names the file, line and reason, which each task
// above only wraps in its own name. `task`'s own error when no subtask failed.
QString innermostTaskError(const Task* task);
// One line per task along that path, from `task` down: its name and its
// error; empty when no subtask failed, as the cause then says it all. Read
// while the tree is still whole, before the scheduler deletes it.
QString taskErrorChain(const Task* task);

} // namespace Gix
