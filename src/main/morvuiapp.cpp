#include "main/morvuiapp.h"

#include <QApplication>

#include <memory>

#include "GixPrivate/appcontextimpl.h"
#include "GixPrivate/quitsignalwatcher.h"
#include "MorvCore/applicationservices.h"
#include "MorvGui/mainwindow/mainwindowimpl.h"
#include "MorvGui/navigator/variationfilterwidgets.h"
#include "MorvGui/navigator/variationnavigatorimpl.h"

namespace Gix {

int runMorvui() {
    // Watch for SIGINT and SIGTERM from the start: a signal that arrives during
    // start-up waits in the watcher and ends the event loop as soon as it runs.
    auto quitSignalWatcher = std::make_unique<QuitSignalWatcher>();
    // exit(), not quit(): quit() would close the main window, which asks for
    // the interactive shutdown, and a script stopping the program wants no questions.
    bool quitRequested = false;
    QObject::connect(quitSignalWatcher.get(), &QuitSignalWatcher::si_quitRequested, qApp, [&quitRequested] {
        quitRequested = true;
        QCoreApplication::exit(0);
    });

    registerVariationFilterWidgets();
    ApplicationServices services;
    services.start(QApplication::arguments(), [] { return std::make_unique<VariationNavigatorImpl>(); });

    AppContextImpl* appContext = AppContextImpl::getApplicationContext();
    auto mainWindow = std::make_unique<MainWindowImpl>();
    appContext->setMainWindow(mainWindow.get());
    mainWindow->prepare();

    // A signal during the modal startup wizard ended only the wizard's loop.
    if (!quitRequested) {
        QApplication::exec();
    }

    quitSignalWatcher.reset();
    // The main window goes first, then the services in their teardown order.
    appContext->setMainWindow(nullptr);
    mainWindow.reset();
    services.stop();

    // The event loop's own result is of no interest: every orderly end is a success.
    return 0;
}

} // namespace Gix
