#include "MorvCore/applicationservices.h"

#include "GixCore/dbi/gixdbiregistry.h"
#include "GixCore/globals/cmdlineregistry.h"
#include "GixCore/globals/logcategories.h"
#include "GixCore/io/ioadapterregistry.h"
#include "GixPrivate/appcontextimpl.h"
#include "GixPrivate/appsettingsimpl.h"
#include "GixPrivate/logcacheext.h"
#include "GixPrivate/settingsimpl.h"
#include "GixPrivate/taskschedulerimpl.h"
#include "MorvCore/filters/variationfilterregistry.h"
#include "MorvCore/tasks/closesessiontask.h"
#include "MorvCore/variationnavigator.h"
#include "MorvFormat/variationreaderregistry.h"
#include "dbi_sqlite/sqlitedbifactory.h"

namespace Gix {

ApplicationServices::ApplicationServices() = default;

ApplicationServices::~ApplicationServices() {
    stop();
}

void ApplicationServices::start(const QStringList& arguments, const NavigatorFactory& createNavigator) {
    AppContextImpl* context = AppContextImpl::getApplicationContext();
    running = true;

    // The user settings read "ini-file" from the command line: registry first.
    cmdLineRegistry = std::make_unique<CMDLineRegistry>(arguments);
    context->setCMDLineRegistry(cmdLineRegistry.get());
    globalSettings = std::make_unique<SettingsImpl>(QSettings::SystemScope);
    context->setGlobalSettings(globalSettings.get());
    settings = std::make_unique<SettingsImpl>(QSettings::UserScope);
    context->setSettings(settings.get());
    appSettings = std::make_unique<AppSettingsImpl>();
    context->setAppSettings(appSettings.get());

    // Messages logged before this point reach no listener.
    logCacheExt = std::make_unique<LogCacheExt>();
    logCacheExt->setupFromEnvironment();
    coreLog.trace(QStringLiteral("Starting [Morv] application"));

    taskScheduler = std::make_unique<TaskSchedulerImpl>(appSettings->getAppResourcePool());
    context->setTaskScheduler(taskScheduler.get());
    ioAdapterRegistry = std::make_unique<IOAdapterRegistry>();
    context->setIOAdapterRegistry(ioAdapterRegistry.get());
    if (createNavigator) {
        variationNavigator = createNavigator();
        context->setVariationNavigator(variationNavigator.get());
    }
    variationReaderRegistry = std::make_unique<VariationReaderRegistry>();
    context->setVariationReaderRegistry(variationReaderRegistry.get());
    VariationReaderRegistry::registerBuiltInReaders();
    variationFilterRegistry = std::make_unique<VariationFilterRegistry>();
    context->setVariationFilterRegistry(variationFilterRegistry.get());
    VariationFilterRegistry::registerBuiltInFilters();
    sqliteDbiFactory = std::make_unique<SQLiteDbiFactory>();
    dbiRegistry = std::make_unique<GixDbiRegistry>();
    dbiRegistry->registerDbiFactory(sqliteDbiFactory.get());
    context->setDbiRegistry(dbiRegistry.get());
}

// Not the reverse of start(): the database registry goes first, closing every
// database still in the pool while the services it may log through exist.
void ApplicationServices::stop() {
    if (!running) {
        return;
    }
    running = false;
    AppContextImpl* context = AppContextImpl::getApplicationContext();
    // A session still open (the event loop ended by a signal) goes before the
    // pool that holds its databases.
    if (context->getSession() != nullptr) {
        CloseSessionTask::closeCurrentSession();
    }
    context->setDbiRegistry(nullptr);
    dbiRegistry.reset();
    sqliteDbiFactory.reset();
    context->setIOAdapterRegistry(nullptr);
    ioAdapterRegistry.reset();
    context->setVariationNavigator(nullptr);
    variationNavigator.reset();
    context->setVariationReaderRegistry(nullptr);
    variationReaderRegistry.reset();
    // Outlives every user: the navigator and the main window are gone by now.
    context->setVariationFilterRegistry(nullptr);
    variationFilterRegistry.reset();
    context->setTaskScheduler(nullptr);
    taskScheduler.reset();
    context->setAppSettings(nullptr);
    appSettings.reset();
    context->setSettings(nullptr);
    settings.reset();
    context->setGlobalSettings(nullptr);
    globalSettings.reset();
    context->setCMDLineRegistry(nullptr);
    cmdLineRegistry.reset();
    logCacheExt.reset();
}

} // namespace Gix
