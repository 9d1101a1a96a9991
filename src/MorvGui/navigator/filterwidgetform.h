#pragma once

#include <QString>

class QGridLayout;
class QLabel;
class QWidget;

namespace Gix {

// Gives `form` the frame the filter parameter editors share: its object name,
// size and title, and a vertical layout holding one titled group box. Returns
// the group box's grid, to be filled from row 0; the group box is the grid's
// parentWidget().
QGridLayout* setUpFilterForm(QWidget* form, const char* objectName, const QString& windowTitle,
                             const QString& groupTitle);
// Pushes the grid's rows to the top. Call once the grid is filled: the spacer
// takes the row below the last and spans the columns used so far.
void addClosingSpacer(QGridLayout* grid);
QLabel* makeLabel(QWidget* parent, const char* objectName, const QString& text);

} // namespace Gix
