#pragma once

#include "GixCore/globals/taskerrorpath.h"

class QWidget;

namespace Gix {

class Task;

// Shows a critical message box once the task has finished with an error:
// its cause (innermostTaskError) as the text, the chain of tasks behind it
// as the details. The box goes over `boxParent` when that widget still
// exists then, else it has no parent. Call before registering the task.
void showErrorWhenTaskFails(Task* task, QWidget* boxParent);

} // namespace Gix
