/*
 * Builds the main window in prepare(), takes it down in shutdown(), and in between turns menu and
 * toolbar actions into wizards, dialogs and tasks. Dialog slots such as sl_saveSession() only ask
 * for a path and hand it to a function that does the work, so the same work can be started without
 * the dialog. A change of session arrives by signal at sl_sessionChanged(), which closes the
 * windows and refreshes actions and title. The order of steps in prepare() and shutdown() matters,
 * because the managers work on widgets that the Qt window also owns.
 */
#include "MorvGui/mainwindow/mainwindowimpl.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRect>
#include <QToolBar>
#include <QUrl>

#include <unistd.h>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/cmdlineregistry.h"
#include "GixCore/globals/gurl.h"
#include "GixCore/globals/lastuseddirhelper.h"
#include "GixCore/globals/recoverycheck.h"
#include "GixCore/globals/settings.h"
#include "GixCore/globals/taskscheduler.h"
#include "MorvCore/filters/allvariantsfilter.h"
#include "MorvCore/tasks/savesessiontask.h"
#include "MorvCore/session.h"
#include "MorvCore/variationnavigator.h"
#include "MorvFormat/inputfilekind.h"
#include "MorvGui/mainwindow/aboutdialogcontroller.h"
#include "MorvGui/navigator/exportvariantsdialog.h"
#include "MorvGui/mainwindow/fixedmdiarea.h"
#include "MorvGui/mainwindow/mwmdimanagerimpl.h"
#include "MorvGui/mainwindow/mwmdiwindow.h"
#include "MorvGui/mainwindow/mwmenumanagerimpl.h"
#include "MorvGui/mainwindow/mwstub.h"
#include "MorvGui/mainwindow/mwtoolbarmanagerimpl.h"
#include "MorvGui/wizards/newdatabasewizard.h"
#include "MorvGui/mainwindow/recentsessionsmenu.h"
#include "MorvGui/mainwindow/shutdowntask.h"
#include "MorvGui/wizards/startupwizard.h"
#include "MorvGui/wizards/startupwizardfirstpage.h"
#include "MorvGui/mainwindow/taskerrorbox.h"

namespace Gix {

namespace {

// Written by shutdown() and read back by restoreGeometry(), so a renamed key loses the stored
// value.
const QLatin1String kMaximizedKey("main_window/maximized");
const QLatin1String kGeometryKey("main_window/geometry");
const QLatin1String kProductName("Morv");
// Set by tests and scripts that build the window without anyone to answer.
const char kNoStartupWizardVariable[] = "MORV_NO_STARTUP_WIZARD";

} // namespace

MainWindowImpl::MainWindowImpl() = default;

// A window that still exists means shutdown() has not run; after it, or without prepare(), there
// is nothing to take down.
MainWindowImpl::~MainWindowImpl() {
    if (stub != nullptr) {
        shutdown();
    }
}

void MainWindowImpl::prepare() {
    // Comes first because the File and Help menus below are filled with these actions.
    createActions();

    stub = std::make_unique<MWStub>(this);
    stub->setObjectName(QLatin1String(kMainWindowName));
    setWindowTitle(QString());

    // The area has two owners, the Qt parent and this pointer, so shutdown() must reset it before
    // the window.
    mdiArea = std::make_unique<FixedMdiArea>(stub.get());
    mdiArea->setObjectName(QLatin1String(kMdiAreaName));
    stub->setCentralWidget(mdiArea.get());

    // Both managers must exist before the menus and toolbar are filled, since getTopLevelMenu()
    // and getToolbar() return null without them.
    toolbarManager = std::make_unique<MWToolBarManagerImpl>(stub.get());
    menuManager = std::make_unique<MWMenuManagerImpl>(this, stub->menuBar());

    buildFileMenu();
    aboutAction->setObjectName(QStringLiteral("action__about"));
    // Moves the action from this object to the window, which deletes it; the pointer must not be
    // used after shutdown().
    aboutAction->setParent(stub.get());
    getTopLevelMenu(QLatin1String(kHelpMenu))->addAction(aboutAction);

    mdiManager = std::make_unique<MWMDIManagerImpl>(this, mdiArea.get());

    newSessionAction = addToolbarAction(tr("Start new session"), ":morv/images/page_blank_add_32.png",
                                        &MainWindowImpl::sl_startNewSessonWizard);
    createDatabaseAction = addToolbarAction(tr("Create database"), ":morv/images/database_add_32.png",
                                            &MainWindowImpl::sl_startNewDatabaseWizard);
    loadSessionAction =
        addToolbarAction(tr("Load existing session"), ":morv/images/folder_32.png", &MainWindowImpl::sl_loadSession);
    saveSessionAction = addToolbarAction(tr("Save session"), ":morv/images/save_32.png", &MainWindowImpl::sl_saveSession);

    // Saving needs an open session; reports belong to the session they were opened in.
    connect(AppContext::instance, &AppContext::si_sessionChanged, this, &MainWindowImpl::sl_sessionChanged);
    // The signal reports only later changes, so the starting state is set by hand.
    updateSessionActions();

    restoreGeometry();

    // Files named on the command line take the startup wizard's place.
    const QStringList files = commandLineFiles();
    if (!files.isEmpty()) {
        openFiles(files);
    } else if (!qEnvironmentVariableIsSet(kNoStartupWizardVariable)) {
        // Runs the wizard modally, so prepare() returns only once the user has closed it.
        sl_startNewSessonWizard();
    }
}

// Sorts the paths by kind first and acts afterwards, so the order of the arguments matters only
// within a kind. Given two sessions and a FASTA file, it loads the first session and returns,
// leaving the other two unopened.
void MainWindowImpl::openFiles(const QStringList& paths) {
    QStringList sessions;
    QStringList fastaFiles;
    QStringList annotationFiles;
    QStringList snpFiles;
    QStringList unknown;
    QStringList missing;
    for (const QString& path : paths) {
        // Tested before the kind is guessed, so a mistyped path is reported as missing and not as
        // an unsupported file.
        if (!QFileInfo::exists(path)) {
            missing.append(QDir::toNativeSeparators(path));
            continue;
        }
        switch (guessInputFileKind(path)) {
        case InputFileKind::Session:
            sessions.append(path);
            break;
        case InputFileKind::Fasta:
            fastaFiles.append(path);
            break;
        case InputFileKind::Annotation:
            annotationFiles.append(path);
            break;
        case InputFileKind::Vcf:
        case InputFileKind::SimpleSnp:
            snpFiles.append(path);
            break;
        // A genome database is recognised but has no way to be opened here, so it is reported with
        // the unknown files.
        case InputFileKind::GenomeDatabase:
        case InputFileKind::Unknown:
            unknown.append(QDir::toNativeSeparators(path));
            break;
        }
    }
    QStringList problems;
    if (!missing.isEmpty()) {
        problems.append(tr("No such file:\n%1").arg(missing.join(QLatin1Char('\n'))));
    }
    if (!unknown.isEmpty()) {
        problems.append(tr("Morv opens sessions, FASTA, annotation and SNP files; it cannot open:\n%1")
                            .arg(unknown.join(QLatin1Char('\n'))));
    }
    // One box covers both lists, with a blank line between them. It is only a warning: the usable
    // files are still opened once it is closed.
    if (!problems.isEmpty()) {
        QMessageBox::warning(stub.get(), tr("Morv"), problems.join(QStringLiteral("\n\n")));
    }
    if (!sessions.isEmpty()) {
        loadSessionFile(sessions.constFirst());
        return;
    }
    // The two wizards run one after the other, the database first. Its result is not looked at, so
    // SNP files still bring up the session wizard after a cancelled database wizard.
    if (!fastaFiles.isEmpty() || !annotationFiles.isEmpty()) {
        NewDatabaseWizard wizard(stub.get());
        wizard.addInputFiles(fastaFiles, annotationFiles);
        wizard.exec();
    }
    if (!snpFiles.isEmpty()) {
        StartupWizard wizard(stub.get());
        wizard.startNewSessionWith(snpFiles);
        wizard.exec();
    }
}

// The positional arguments after the program's own path.
QStringList MainWindowImpl::commandLineFiles() {
    const CMDLineRegistry* registry = AppContext::instance->getCMDLineRegistry();
    QStringList files;
    if (registry == nullptr) {
        return files;
    }
    const QList<CMDLineRegistry::Parameter>& parameters = registry->getParameters();
    for (qsizetype i = 1; i < parameters.size(); ++i) {
        // A parameter with a name is an option and not a file. The loop starts at 1 because entry
        // 0 is the program itself.
        if (parameters[i].name.isEmpty() && !parameters[i].value.isEmpty()) {
            files.append(parameters[i].value);
        }
    }
    return files;
}

void MainWindowImpl::createActions() {
    // The window does not exist yet, so these actions start as children of this object and move to
    // the window when they are put into a menu.
    exitAction = new QAction(tr("Exit"), this);
    // Not QKeySequence::Quit: some platforms bind it to no key.
    exitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    exitAction->setShortcutContext(Qt::WindowShortcut);
    connect(exitAction, &QAction::triggered, this, &MainWindowImpl::sl_exitAction);

    exportVariantsAction = new QAction(tr("Export variants..."), this);
    connect(exportVariantsAction, &QAction::triggered, this, &MainWindowImpl::sl_exportVariants);

    aboutAction = new QAction(tr("About"), this);
    aboutAction->setShortcut(QKeySequence(Qt::Key_F1));
    // Works from any window of the application, whereas the exit shortcut needs the main window to
    // be active.
    aboutAction->setShortcutContext(Qt::ApplicationShortcut);
    connect(aboutAction, &QAction::triggered, this, &MainWindowImpl::sl_aboutAction);
}

// The toolbar's actions keep their own texts; the menu's follow the desktop's
// wording, with the standard keys.
void MainWindowImpl::buildFileMenu() {
    // Needs the window and the menu manager, so it runs after both are made. The order of the
    // calls below is the order of the menu entries.
    QMenu* file = getTopLevelMenu(QLatin1String(kFileMenu));
    const auto addMenuAction = [this, file](const char* objectName, const QString& text, const QKeySequence& key,
                                            void (MainWindowImpl::*slot)()) {
        // Owned by the window and destroyed with it. Of the returned pointers only the save
        // action's is kept, because it is enabled and disabled later.
        auto* action = new QAction(text, stub.get());
        action->setObjectName(QLatin1String(objectName));
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
        file->addAction(action);
        return action;
    };
    addMenuAction("action__new_database", tr("New genome database..."), QKeySequence(),
                  &MainWindowImpl::sl_startNewDatabaseWizard);
    addMenuAction("action__new_session", tr("New session..."), QKeySequence::New,
                  &MainWindowImpl::sl_startNewSessonWizard);
    addMenuAction("action__open_session", tr("Open session..."), QKeySequence::Open, &MainWindowImpl::sl_loadSession);
    // A chosen entry goes through loadSessionFile(), the same path as the open dialog.
    recentSessionsMenu = new RecentSessionsMenu(stub.get(), [this](const QString& path) { loadSessionFile(path); });
    file->addMenu(recentSessionsMenu);
    file->addSeparator();
    saveSessionCopyAction = addMenuAction("action__save_session_copy", tr("Save session copy..."), QKeySequence(),
                                          &MainWindowImpl::sl_saveSession);
    exportVariantsAction->setObjectName(QStringLiteral("action__export_variants"));
    exportVariantsAction->setParent(stub.get());
    file->addAction(exportVariantsAction);
    file->addSeparator();
    exitAction->setObjectName(QStringLiteral("action__exit"));
    exitAction->setParent(stub.get());
    file->addAction(exitAction);
}

// The action belongs to the window, and the toolbar only shows it; calls add buttons from left to
// right.
QAction* MainWindowImpl::addToolbarAction(const QString& text, const char* iconPath, void (MainWindowImpl::*slot)()) {
    auto* action = new QAction(QIcon(QLatin1String(iconPath)), text, stub.get());
    connect(action, &QAction::triggered, this, slot);
    getToolbar(QLatin1String(kMainToolbar))->addAction(action);
    return action;
}

void MainWindowImpl::restoreGeometry() {
    Settings* settings = AppContext::instance->getSettings();
    // Without settings, or without a stored value, the window starts unmaximized and at the size
    // Qt gives it.
    const bool maximized = settings != nullptr && settings->getValue(kMaximizedKey, false).toBool();
    const QRect geometry = settings == nullptr ? QRect() : settings->getValue(kGeometryKey, QRect()).toRect();
    if (maximized) {
        stub->showMaximized();
        return;
    }
    // A default QRect has width 0 and height 0, which here stands for nothing stored.
    if (geometry.width() != 0 || geometry.height() != 0) {
        stub->setGeometry(geometry);
    }
    stub->show();
}

// The title names the open session's file, as desktop programs name their
// document.
void MainWindowImpl::updateSessionActions() {
    const Session* session = AppContext::instance->getSession();
    // These depend on the session alone, while the title also needs its database: a session
    // without one enables the actions but leaves the plain product name.
    saveSessionAction->setEnabled(session != nullptr);
    saveSessionCopyAction->setEnabled(session != nullptr);
    exportVariantsAction->setEnabled(session != nullptr);
    const GixDbi* dbi = session == nullptr ? nullptr : session->dbi();
    // The database id is treated as a file path, so "/data/a.db" gives the title "a.db - Morv".
    setWindowTitle(dbi == nullptr ? QString() : QFileInfo(dbi->getDbiId()).fileName());
}

void MainWindowImpl::sl_sessionChanged() {
    // A report shows a SNP of the session it was opened from, which the
    // navigator no longer holds.
    if (mdiManager != nullptr) {
        for (MWMDIWindow* window : mdiManager->getWindows()) {
            mdiManager->closeMDIWindow(window);
        }
    }
    const Session* session = AppContext::instance->getSession();
    // Noted here and not where files are loaded, so a session from the wizard, the menu or the
    // command line is recorded alike.
    if (session != nullptr && session->dbi() != nullptr) {
        RecentSessionsMenu::noteOpened(session->dbi()->getDbiId());
    }
    updateSessionActions();
}

// May run again after it has finished: the resets do nothing on null pointers, and the missing
// window skips the settings.
void MainWindowImpl::shutdown() {
    Settings* settings = AppContext::instance->getSettings();
    if (settings != nullptr && stub != nullptr) {
        // Has to be read while the window still exists, before the resets below.
        settings->setValue(kMaximizedKey, stub->isMaximized());
        settings->setValue(kGeometryKey, stub->geometry());
    }
    // From here on the slot must not run, because it uses actions that are deleted with the
    // window.
    disconnect(AppContext::instance, &AppContext::si_sessionChanged, this, &MainWindowImpl::sl_sessionChanged);
    // The MDI manager first: it empties the active-window toolbar it filled.
    mdiManager.reset();
    menuManager.reset();
    toolbarManager.reset();
    // Reset before the window, which would otherwise delete its child first and leave this pointer
    // to delete it again.
    mdiArea.reset();
    if (stub != nullptr) {
        stub->close();
        stub.reset();
    }
}

void MainWindowImpl::runClosingTask() {
    // The first request registers the shutdown task and sets the flag; later ones get the question
    // below until setShutdownInProgress(false) clears it. Without a scheduler the flag stays
    // false, so a later request tries again.
    if (!shutdownInProgress) {
        TaskScheduler* scheduler = AppContext::instance->getTaskScheduler();
        if (scheduler == nullptr) {
            return;
        }
        scheduler->registerTopLevelTask(new ShutdownTask(this));
        shutdownInProgress = true;
        return;
    }
    QMessageBox question(QMessageBox::NoIcon, tr("Morv"), tr("Shutdown already in process. Close Morv immediately?"),
                         QMessageBox::NoButton, stub.get());
    QPushButton* closeButton = question.addButton(tr("Close"), QMessageBox::ActionRole);
    question.addButton(tr("Wait"), QMessageBox::ActionRole);
    question.exec();
    // Any other answer leaves the running shutdown to go on by itself.
    if (stub != nullptr && question.clickedButton() == closeButton) {
        // At the user's word: no task finishes, nothing is written, no teardown runs.
        ::_exit(0);
    }
}

// Null before prepare() has made the manager and after shutdown() has destroyed it.
QMenu* MainWindowImpl::getTopLevelMenu(const QString& sysName) const {
    return menuManager == nullptr ? nullptr : menuManager->getTopLevelMenu(sysName);
}

QToolBar* MainWindowImpl::getToolbar(const QString& sysName) const {
    return toolbarManager == nullptr ? nullptr : toolbarManager->getToolbar(sysName);
}

QMainWindow* MainWindowImpl::getQMainWindow() const {
    return stub.get();
}

// Callers must check for null, as CloseWindowsTask does, since the manager is the first part
// shutdown() destroys.
MWMDIManager* MainWindowImpl::getMDIManager() const {
    return mdiManager.get();
}

void MainWindowImpl::setWindowTitle(const QString& text) {
    if (stub != nullptr) {
        // "a.db" becomes "a.db - Morv"; an empty text leaves "Morv" alone.
        stub->setWindowTitle(text.isEmpty() ? QString(kProductName) : text + QStringLiteral(" - ") + kProductName);
    }
}

void MainWindowImpl::sl_exitAction() {
    runClosingTask();
}

void MainWindowImpl::sl_aboutAction() {
    // A local is enough because exec() blocks until the dialog closes. It is declared before the
    // dialog and therefore outlives it.
    QAction webPage(tr("Web Page"));
    // Must be set before the dialog is built, which copies the state to its button only once.
    webPage.setEnabled(!AboutDialogController::homePage().isEmpty());
    connect(&webPage, &QAction::triggered, this,
            [] { QDesktopServices::openUrl(QUrl(AboutDialogController::homePage())); });
    AboutDialogController dialog(&webPage, stub.get());
    dialog.exec();
}

void MainWindowImpl::sl_startNewSessonWizard() {
    StartupWizard wizard(stub.get());
    wizard.exec();
}

void MainWindowImpl::sl_loadSession() {
    // The same dialog as the startup wizard's "Load session from file".
    LastUsedDirHelper dirHelper;
    const QString path = QFileDialog::getOpenFileName(stub.get(), StartupWizardFirstPage::tr("Select session file"),
                                                      dirHelper.dir, StartupWizardFirstPage::sessionFileFilter());
    // Cancelling returns an empty path; the helper's url is then left unset.
    if (path.isEmpty()) {
        return;
    }
    dirHelper.url = path;
    loadSessionFile(path);
}

// The common way in for the open dialog, the recent sessions menu and the command line.
void MainWindowImpl::loadSessionFile(const QString& path) {
    StartupWizard::loadSession(GUrl(path).getURLString(), stub.get());
}

void MainWindowImpl::sl_saveSession() {
    // The action is disabled without a session, but the slot is public and can be called directly.
    if (AppContext::instance->getSession() == nullptr) {
        return;
    }
    LastUsedDirHelper dirHelper;
    // An instance rather than the static call: the default suffix is then part
    // of the name the overwrite confirmation asks about.
    QFileDialog dialog(stub.get(), tr("Save session copy"), dirHelper.dir, StartupWizardFirstPage::sessionFileFilter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QLatin1String(StartupWizardFirstPage::kSessionExtension));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const QString path = dialog.selectedFiles().constFirst();
    dirHelper.url = path;
    saveSessionFile(path);
}

void MainWindowImpl::saveSessionFile(const QString& path) {
    TaskScheduler* scheduler = AppContext::instance->getTaskScheduler();
    RECOVERY_CHECK(scheduler != nullptr, QStringLiteral("No task scheduler"));
    auto* task = new SaveSessionTask(GUrl(path).getURLString());
    // Attached before the task is registered, so that a failure cannot come before anyone listens
    // for it.
    showErrorWhenTaskFails(task, stub.get());
    scheduler->registerTopLevelTask(task);
}

void MainWindowImpl::sl_exportVariants() {
    if (AppContext::instance->getSession() == nullptr) {
        return;
    }
    QString path;
    // The format handed to the dialog; ask() can replace it, along with the path, before the
    // export starts.
    VariantListWriter::Format format = VariantListWriter::Format::Vcf;
    if (ExportVariantsDialog::ask(stub.get(), path, format)) {
        exportVariantsFile(path, format);
    }
}

void MainWindowImpl::exportVariantsFile(const QString& path, VariantListWriter::Format format) {
    // The navigator's current view; every SNP without one.
    const VariationNavigator* navigator = AppContext::instance->getVariationNavigator();
    // Filter name and row order come from the same navigator, so the file matches what it shows.
    // Without one, the all-variants filter goes with an empty selection.
    const QString filterName =
        navigator == nullptr ? QLatin1String(AllVariantsFilter::kFilterName) : navigator->getCurrentFilterName();
    ExportVariantsDialog::start(path, format, filterName,
                                navigator == nullptr ? VariantRowSelection() : navigator->getCurrentOrder(),
                                stub.get());
}

void MainWindowImpl::sl_startNewDatabaseWizard() {
    // Starts with no files, unlike the wizard that openFiles() fills before running it.
    NewDatabaseWizard wizard(stub.get());
    wizard.exec();
}

} // namespace Gix
