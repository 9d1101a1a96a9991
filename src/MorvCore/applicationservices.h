#pragma once

#include <QStringList>

#include <functional>
#include <memory>

namespace Gix {

class AppSettingsImpl;
class CMDLineRegistry;
class GixDbiRegistry;
class IOAdapterRegistry;
class LogCacheExt;
class SettingsImpl;
class SQLiteDbiFactory;
class TaskSchedulerImpl;
class VariationFilterRegistry;
class VariationNavigator;
class VariationReaderRegistry;

// The program's long-lived services. start() creates and publishes them in
// the application context in the start-up order; stop() destroys them, and
// empties their slots, in the teardown order. Both executables use it; the
// GUI creates the main window after start() and destroys it before stop().
class ApplicationServices {
public:
    using NavigatorFactory = std::function<std::unique_ptr<VariationNavigator>()>;

    ApplicationServices();
    // Runs stop() if it has not run.
    ~ApplicationServices();

    ApplicationServices(const ApplicationServices&) = delete;
    ApplicationServices& operator=(const ApplicationServices&) = delete;

    // `arguments` are the process arguments, the program path included. The
    // navigator, when there is one, is created at its place in the order.
    void start(const QStringList& arguments, const NavigatorFactory& createNavigator = NavigatorFactory());
    void stop();

    LogCacheExt* logCache() const { return logCacheExt.get(); }

private:
    std::unique_ptr<CMDLineRegistry> cmdLineRegistry;
    std::unique_ptr<SettingsImpl> globalSettings;
    std::unique_ptr<SettingsImpl> settings;
    std::unique_ptr<AppSettingsImpl> appSettings;
    std::unique_ptr<LogCacheExt> logCacheExt;
    std::unique_ptr<TaskSchedulerImpl> taskScheduler;
    std::unique_ptr<IOAdapterRegistry> ioAdapterRegistry;
    std::unique_ptr<VariationNavigator> variationNavigator;
    std::unique_ptr<VariationReaderRegistry> variationReaderRegistry;
    std::unique_ptr<VariationFilterRegistry> variationFilterRegistry;
    // The registry does not own its factory: the factory outlives it.
    std::unique_ptr<SQLiteDbiFactory> sqliteDbiFactory;
    std::unique_ptr<GixDbiRegistry> dbiRegistry;
    bool running = false;
};

} // namespace Gix
