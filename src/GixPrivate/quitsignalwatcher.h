#pragma once

#include <QObject>

class QSocketNotifier;

namespace Gix {

// Turns SIGINT and SIGTERM into si_quitRequested on the GUI thread, so that a
// script that stops the program gets the normal teardown and exit code 0.
// The handler only writes to a socket pair, and ends the waits for input
// streams (IOInterruption); everything else happens in the event loop. One
// instance at a time.
class QuitSignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit QuitSignalWatcher(QObject* parent = nullptr);
    ~QuitSignalWatcher() override;

Q_SIGNALS:
    void si_quitRequested(int signalNumber);

private:
    void sl_signalReceived();

    QSocketNotifier* notifier = nullptr;
};

} // namespace Gix
