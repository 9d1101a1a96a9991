#pragma once

#include <QObject>

class QMainWindow;
class QMenu;
class QToolBar;

namespace Gix {

class MWMDIManager;

// The application's top-level window, reached through the application
// context. Menus and toolbars are found by their fixed system names, not by
// their visible titles.
class MainWindow : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kMainWindowName = "main_window";
    static constexpr const char* kMdiAreaName = "MDI_Area";
    static constexpr const char* kMenuBarName = "mw_menu_bar";
    static constexpr const char* kFileMenu = "mwmenu_file";
    static constexpr const char* kWindowMenu = "mwmenu_window";
    static constexpr const char* kHelpMenu = "mwmenu_help";
    static constexpr const char* kMainToolbar = "mwtoolbar_main";
    static constexpr const char* kActiveMdiToolbar = "mwtoolbar_activemdi";

    virtual QMenu* getTopLevelMenu(const QString& sysName) const = 0;
    virtual QToolBar* getToolbar(const QString& sysName) const = 0;
    virtual QMainWindow* getQMainWindow() const = 0;
    // Null once the shutdown has destroyed it.
    virtual MWMDIManager* getMDIManager() const = 0;
    // "SNP", or the text, a space and "SNP".
    virtual void setWindowTitle(const QString& text) = 0;

protected:
    explicit MainWindow(QObject* parent = nullptr);
};

} // namespace Gix
