#pragma once

#include <QWidget>

class QMenu;
class QToolBar;

namespace Gix {

// A document window of the main window's MDI area; added only through the
// MDI manager.
class MWMDIWindow : public QWidget {
    Q_OBJECT
public:
    // Sets both the window title and the object name to `title`.
    explicit MWMDIWindow(const QString& title);

    int getId() const { return id; }

    // Adds this window's actions to the active-window toolbar.
    virtual void fillActiveWindowToolbar(QToolBar* toolbar);
    virtual void fillViewMenu(QMenu* menu);
    // Whether the window may close now; a window that refuses stops a close
    // request, close-all and the shutdown.
    virtual bool canClose();

private:
    int id;
};

} // namespace Gix
