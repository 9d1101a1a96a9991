#pragma once

class QWidget;

namespace Gix {

class Task;

// Shows a critical message box with the task's error once it has finished
// with one. The box goes over `boxParent` when that widget still exists then,
// else it has no parent. Call before registering the task.
void showErrorWhenTaskFails(Task* task, QWidget* boxParent);

} // namespace Gix
