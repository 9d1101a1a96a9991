#include <QApplication>

#include <memory>

#include "GixCore/dbi/gixdbiregistry.h"
#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/cmdlineregistry.h"
#include "GixCore/globals/logcategories.h"
#include "GixCore/io/ioadapterregistry.h"
#include "GixPrivate/appcontextimpl.h"
#include "GixPrivate/appsettingsimpl.h"
#include "GixPrivate/logcacheext.h"
#include "GixPrivate/quitsignalwatcher.h"
#include "GixPrivate/settingsimpl.h"
#include "GixPrivate/taskschedulerimpl.h"
#include "MorvFormat/variationreaderregistry.h"
#include "MorvGui/mainwindowimpl.h"
#include "dbi_sqlite/sqlitedbifactory.h"

using namespace Gix;

int main(int argc, char** argv) {
    auto app = std::make_unique<QApplication>(argc, argv);
    AppContextImpl* appContext = AppContextImpl::getApplicationContext();

    // Watch for SIGINT and SIGTERM from the start: a signal that arrives during
    // start-up waits in the watcher and ends the event loop as soon as it runs.
    auto quitSignalWatcher = std::make_unique<QuitSignalWatcher>();
    // exit(), not quit(): quit() would close the main window, which asks for
    // the interactive shutdown, and a script stopping the program wants no questions.
    QObject::connect(quitSignalWatcher.get(), &QuitSignalWatcher::si_quitRequested, app.get(),
                     [] { QCoreApplication::exit(0); });

    // The user settings read "ini-file" from the command line: registry first.
    auto cmdLineRegistry = std::make_unique<CMDLineRegistry>(QApplication::arguments());
    appContext->setCMDLineRegistry(cmdLineRegistry.get());

    auto globalSettings = std::make_unique<SettingsImpl>(QSettings::SystemScope);
    appContext->setGlobalSettings(globalSettings.get());

    auto settings = std::make_unique<SettingsImpl>(QSettings::UserScope);
    appContext->setSettings(settings.get());

    auto appSettings = std::make_unique<AppSettingsImpl>();
    appContext->setAppSettings(appSettings.get());

    // Messages logged before this point reach no listener.
    auto logCache = std::make_unique<LogCacheExt>();
    logCache->setupFromEnvironment();

    coreLog.trace(QStringLiteral("Starting [Morv] application"));

    auto taskScheduler = std::make_unique<TaskSchedulerImpl>(appSettings->getAppResourcePool());
    appContext->setTaskScheduler(taskScheduler.get());

    auto ioAdapterRegistry = std::make_unique<IOAdapterRegistry>();
    appContext->setIOAdapterRegistry(ioAdapterRegistry.get());

    auto variationReaderRegistry = std::make_unique<VariationReaderRegistry>();
    appContext->setVariationReaderRegistry(variationReaderRegistry.get());
    VariationReaderRegistry::registerBuiltInReaders();

    // The registry does not own its factories: the factory outlives it.
    auto sqliteDbiFactory = std::make_unique<SQLiteDbiFactory>();
    auto dbiRegistry = std::make_unique<GixDbiRegistry>();
    dbiRegistry->registerDbiFactory(sqliteDbiFactory.get());
    appContext->setDbiRegistry(dbiRegistry.get());

    auto mainWindow = std::make_unique<MainWindowImpl>();
    appContext->setMainWindow(mainWindow.get());
    mainWindow->prepare();

    QApplication::exec();

    quitSignalWatcher.reset();

    // Teardown in a fixed order, not the reverse of creation: each service is
    // destroyed and its slot emptied before the next. The database registry
    // closes every database still in the pool.
    appContext->setMainWindow(nullptr);
    mainWindow.reset();
    appContext->setDbiRegistry(nullptr);
    dbiRegistry.reset();
    sqliteDbiFactory.reset();
    appContext->setIOAdapterRegistry(nullptr);
    ioAdapterRegistry.reset();
    appContext->setVariationReaderRegistry(nullptr);
    variationReaderRegistry.reset();
    appContext->setTaskScheduler(nullptr);
    taskScheduler.reset();
    appContext->setAppSettings(nullptr);
    appSettings.reset();
    appContext->setSettings(nullptr);
    settings.reset();
    appContext->setGlobalSettings(nullptr);
    globalSettings.reset();
    appContext->setCMDLineRegistry(nullptr);
    cmdLineRegistry.reset();
    logCache.reset();
    app.reset();

    // The event loop's own result is of no interest: every orderly end is a success.
    return 0;
}
