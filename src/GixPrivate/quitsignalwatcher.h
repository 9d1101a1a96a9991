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
    // What a second signal does once one arrived: queued like the first,
    // or ending the program at once with exit status 128 plus its number,
    // without any teardown, for a program whose work may be blocked where no
    // request reaches it (a write into a full pipe).
    enum class RepeatedSignal { Queued, Kills };

    explicit QuitSignalWatcher(RepeatedSignal repeated = RepeatedSignal::Queued, QObject* parent = nullptr);
    ~QuitSignalWatcher() override;

Q_SIGNALS:
    void si_quitRequested(int signalNumber);

private:
    void sl_signalReceived();

    QSocketNotifier* notifier = nullptr;
};

} // namespace Gix
