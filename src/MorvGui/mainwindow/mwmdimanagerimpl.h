#pragma once

#include <QList>

#include <memory>
#include <vector>

#include "MorvGui/mainwindow/mwmdimanager.h"

class QAction;
class QMdiArea;
class QMdiSubWindow;

namespace Gix {

class MainWindow;
class MDIItem;

// Keeps the document windows of the MDI area: builds the Window menu each
// time it opens (with an entry that shows or hides each of the main
// window's docks), swaps the active-window toolbar with the active window,
// remembers in "main_window/mdi/maximized" whether windows show maximized,
// and lets a window refuse to close.
class MWMDIManagerImpl : public MWMDIManager {
    Q_OBJECT
public:
    static constexpr int kMaxAcceleratedEntries = 9;

    MWMDIManagerImpl(MainWindow* mainWindow, QMdiArea* mdiArea);
    ~MWMDIManagerImpl() override;

    void addMDIWindow(MWMDIWindow* window) override;
    bool closeMDIWindow(MWMDIWindow* window) override;
    QList<MWMDIWindow*> getWindows() const override;
    MWMDIWindow* getWindowById(int id) const override;
    void activateWindow(MWMDIWindow* window) override;
    MWMDIWindow* getActiveWindow() const override;

    bool isMdiContentMaximized() const { return mdiContentIsMaximized; }

public Q_SLOTS:
    void sl_setActiveSubWindow(QWidget* subWindow);
    void sl_updateWindowMenu();
    void sl_onSubWindowActivated(QMdiSubWindow* subWindow);
    void sl_updateWindowLayout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* createAction(const char* text, const char* statusTip, const QKeySequence& key);
    void updateState();
    void clearActiveWindowToolbar();
    MDIItem* itemForSubWindow(const QMdiSubWindow* subWindow) const;
    MDIItem* itemForWindow(const MWMDIWindow* window) const;
    static QString windowName(const MDIItem* item);

    MainWindow* mainWindow;
    QMdiArea* mdiArea;
    std::vector<std::unique_ptr<MDIItem>> items;
    QAction* closeAction;
    QAction* closeAllAction;
    QAction* tileAction;
    QAction* cascadeAction;
    QAction* nextAction;
    QAction* previousAction;
    QAction* separatorAction;
    bool mdiContentIsMaximized = true;
    MDIItem* currentItem = nullptr;
};

} // namespace Gix
