#pragma once

#include <memory>

#include "MorvGui/mainwindow/mainwindow.h"

class QAction;

#include "MorvFormat/variantlistwriter.h"

namespace Gix {

class FixedMdiArea;
class MWMDIManagerImpl;
class MWMenuManagerImpl;
class MWStub;
class MWToolBarManagerImpl;
class RecentSessionsMenu;

// Builds and owns the single top-level window: the Qt main window with the
// MDI area in its centre, the menus, the toolbars and the MDI manager.
class MainWindowImpl : public MainWindow {
    Q_OBJECT
public:
    MainWindowImpl();
    // Runs shutdown() when the shutdown task did not.
    ~MainWindowImpl() override;

    // Builds and shows the window; called once at start-up.
    void prepare();
    // Stores the geometry and destroys the managers and the window.
    void shutdown();
    // Starts the shutdown task, or, while one runs, offers to end the process at once.
    void runClosingTask();

    QMenu* getTopLevelMenu(const QString& sysName) const override;
    QToolBar* getToolbar(const QString& sysName) const override;
    QMainWindow* getQMainWindow() const override;
    MWMDIManager* getMDIManager() const override;
    void setWindowTitle(const QString& text) override;

    bool isShutdownInProgress() const { return shutdownInProgress; }
    void setShutdownInProgress(bool inProgress) { shutdownInProgress = inProgress; }
    // Makes the session file current, as the load action does with the file
    // its dialog returned; a failed load is shown in a message box.
    void loadSessionFile(const QString& path);
    // Saves a copy of the open session as the save action does with the
    // file its dialog returned; a failure is shown in a message box.
    void saveSessionFile(const QString& path);
    // Writes the navigator's current filter's rows, in its order, to `path`
    // as `format`, as the export action does; a failure is shown in a
    // message box.
    void exportVariantsFile(const QString& path, VariantListWriter::Format format);
    // Opens what the user named on the command line or dropped on the
    // window, by what each file is: a session is loaded (the first, when
    // several are named); FASTA and annotation files fill one new-database
    // wizard; SNP files, the new-session page. Files of no known kind are
    // named in a message box.
    void openFiles(const QStringList& paths);

public Q_SLOTS:
    void sl_exitAction();
    void sl_aboutAction();
    void sl_startNewSessonWizard();
    void sl_loadSession();
    void sl_saveSession();
    void sl_exportVariants();
    void sl_startNewDatabaseWizard();

private Q_SLOTS:
    void sl_sessionChanged();

private:
    void createActions();
    void buildFileMenu();
    static QStringList commandLineFiles();
    QAction* addToolbarAction(const QString& text, const char* iconPath, void (MainWindowImpl::*slot)());
    void restoreGeometry();
    void updateSessionActions();

    // Destroyed by shutdown(), each before its Qt parent could delete it.
    std::unique_ptr<MWStub> stub;
    std::unique_ptr<FixedMdiArea> mdiArea;
    std::unique_ptr<MWToolBarManagerImpl> toolbarManager;
    std::unique_ptr<MWMenuManagerImpl> menuManager;
    std::unique_ptr<MWMDIManagerImpl> mdiManager;
    QAction* exitAction = nullptr;
    QAction* aboutAction = nullptr;
    QAction* newSessionAction = nullptr;
    QAction* loadSessionAction = nullptr;
    QAction* saveSessionAction = nullptr;
    QAction* exportVariantsAction = nullptr;
    QAction* createDatabaseAction = nullptr;
    QAction* saveSessionCopyAction = nullptr;
    RecentSessionsMenu* recentSessionsMenu = nullptr;
    bool shutdownInProgress = false;
};

} // namespace Gix
