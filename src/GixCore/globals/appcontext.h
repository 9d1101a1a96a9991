#pragma once

#include <QObject>

namespace Gix {

class AppSettings;
class CMDLineRegistry;
class GixDbiRegistry;
class IOAdapterRegistry;
class MainWindow;
class Session;
class Settings;
class TaskScheduler;
class VariationFilterRegistry;
class VariationNavigator;
class VariationReaderRegistry;

// The process-wide table of services. It holds pointers and nothing else:
// start-up creates and publishes each service, teardown destroys it and
// empties its slot, so a slot read during teardown may already be null.
class AppContext : public QObject {
    Q_OBJECT
public:
    // Valid from before main() until the process ends.
    static AppContext* instance;

    virtual Settings* getSettings() const = 0;
    virtual Settings* getGlobalSettings() const = 0;
    virtual MainWindow* getMainWindow() const = 0;
    virtual CMDLineRegistry* getCMDLineRegistry() const = 0;
    virtual TaskScheduler* getTaskScheduler() const = 0;
    virtual AppSettings* getAppSettings() const = 0;
    virtual Session* getSession() const = 0;
    virtual GixDbiRegistry* getDbiRegistry() const = 0;
    virtual IOAdapterRegistry* getIOAdapterRegistry() const = 0;
    virtual VariationNavigator* getVariationNavigator() const = 0;
    virtual VariationReaderRegistry* getVariationReaderRegistry() const = 0;
    virtual VariationFilterRegistry* getVariationFilterRegistry() const = 0;

Q_SIGNALS:
    // The session slot now holds another session, or none; on the GUI thread.
    void si_sessionChanged();

protected:
    AppContext() = default;
};

} // namespace Gix
