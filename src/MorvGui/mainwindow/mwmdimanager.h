#pragma once

#include <QList>
#include <QObject>

namespace Gix {

class MWMDIWindow;

// The document windows of the main window.
class MWMDIManager : public QObject {
    Q_OBJECT
public:
    virtual void addMDIWindow(MWMDIWindow* window) = 0;
    // Asks the window's sub-window to close; false when the window refused.
    virtual bool closeMDIWindow(MWMDIWindow* window) = 0;
    virtual QList<MWMDIWindow*> getWindows() const = 0;
    virtual MWMDIWindow* getWindowById(int id) const = 0;
    virtual void activateWindow(MWMDIWindow* window) = 0;
    virtual MWMDIWindow* getActiveWindow() const = 0;

Q_SIGNALS:
    void si_windowAdded(Gix::MWMDIWindow* window);
    void si_windowClosing(Gix::MWMDIWindow* window);
    // Null when no window is active.
    void si_windowActivated(Gix::MWMDIWindow* window);

protected:
    explicit MWMDIManager(QObject* parent = nullptr);
};

} // namespace Gix
