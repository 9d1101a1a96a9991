/*
 * Holds the application-wide services as plain pointers, which are set one by one and read through
 * the AppContext getters. The context owns none of them: a setter overwrites the pointer without
 * deleting the old object, and the destructor deletes nothing. A getter returns null until its
 * setter has run, so a service has to be set before code that relies on it. No lock guards the
 * pointers, so set them while no other thread reads them.
 */
#pragma once

#include "GixCore/globals/appcontext.h"

namespace Gix {

// The single application context: a static object, so its slots exist (all
// null) before main() runs.
class AppContextImpl : public AppContext {
    Q_OBJECT
public:
    static AppContextImpl* getApplicationContext();

    Settings* getSettings() const override { return settings; }
    Settings* getGlobalSettings() const override { return globalSettings; }
    MainWindow* getMainWindow() const override { return mainWindow; }
    CMDLineRegistry* getCMDLineRegistry() const override { return cmdLineRegistry; }
    TaskScheduler* getTaskScheduler() const override { return taskScheduler; }
    AppSettings* getAppSettings() const override { return appSettings; }
    Session* getSession() const override { return session; }
    GixDbiRegistry* getDbiRegistry() const override { return dbiRegistry; }
    IOAdapterRegistry* getIOAdapterRegistry() const override { return ioAdapterRegistry; }
    VariationNavigator* getVariationNavigator() const override { return variationNavigator; }
    VariationReaderRegistry* getVariationReaderRegistry() const override { return variationReaderRegistry; }
    VariationFilterRegistry* getVariationFilterRegistry() const override { return variationFilterRegistry; }

    // The caller keeps a service alive for as long as it is set here, and sets null before
    // deleting it, or the getter hands out a dangling pointer.
    void setSettings(Settings* value) { settings = value; }
    void setGlobalSettings(Settings* value) { globalSettings = value; }
    void setMainWindow(MainWindow* value) { mainWindow = value; }
    void setCMDLineRegistry(CMDLineRegistry* value) { cmdLineRegistry = value; }
    void setTaskScheduler(TaskScheduler* value) { taskScheduler = value; }
    void setAppSettings(AppSettings* value) { appSettings = value; }
    void setSession(Session* value) {
        // Setting the same session again emits nothing, while replacing a session by null does
        // emit, so listeners must expect a null session.
        if (session != value) {
            // Stored before the signal, so that a directly connected listener gets the new session
            // from getSession().
            session = value;
            Q_EMIT si_sessionChanged();
        }
    }
    void setDbiRegistry(GixDbiRegistry* value) { dbiRegistry = value; }
    void setIOAdapterRegistry(IOAdapterRegistry* value) { ioAdapterRegistry = value; }
    void setVariationNavigator(VariationNavigator* value) { variationNavigator = value; }
    void setVariationReaderRegistry(VariationReaderRegistry* value) { variationReaderRegistry = value; }
    void setVariationFilterRegistry(VariationFilterRegistry* value) { variationFilterRegistry = value; }

private:
    // Private, because a second object would take over AppContext::instance.
    AppContextImpl();
    ~AppContextImpl() override;

    Settings* settings = nullptr;
    Settings* globalSettings = nullptr;
    MainWindow* mainWindow = nullptr;
    CMDLineRegistry* cmdLineRegistry = nullptr;
    TaskScheduler* taskScheduler = nullptr;
    AppSettings* appSettings = nullptr;
    Session* session = nullptr;
    GixDbiRegistry* dbiRegistry = nullptr;
    IOAdapterRegistry* ioAdapterRegistry = nullptr;
    VariationNavigator* variationNavigator = nullptr;
    VariationReaderRegistry* variationReaderRegistry = nullptr;
    VariationFilterRegistry* variationFilterRegistry = nullptr;
};

} // namespace Gix
