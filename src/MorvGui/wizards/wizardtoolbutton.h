#pragma once

class QKeySequence;
class QToolButton;
class QWidget;

namespace Gix {

// The small "..." buttons of the wizard pages: named, with a shortcut and an icon.
class WizardToolButton {
public:
    static QToolButton* create(QWidget* parent, const char* objectName, const QKeySequence& shortcut,
                               const char* iconPath);
};

} // namespace Gix
