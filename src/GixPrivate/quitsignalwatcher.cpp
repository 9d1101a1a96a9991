#include "GixPrivate/quitsignalwatcher.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "GixCore/globals/recoverycheck.h"
#include "GixCore/io/iointerruption.h"

namespace Gix {

namespace {

int signalSockets[2] = {-1, -1};
const int kWatchedSignals[] = {SIGINT, SIGTERM};
constexpr int kKilledExitBase = 128;
volatile sig_atomic_t repeatKills = 0;
volatile sig_atomic_t signalsSeen = 0;

void onSignal(int signalNumber) {
    // Whatever the first one waits for, the second is not kept waiting. It
    // ends the program as a kill would, with what a shell reports for one.
    if (repeatKills != 0 && signalsSeen++ > 0) {
        ::_exit(kKilledExitBase + signalNumber);
    }
    // A read that waits for a stream's writer cannot see the event loop.
    IOInterruption::interrupt(signalNumber);
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Only async-signal-safe calls here; a full socket drops the byte, and a
    // quit request is already pending then anyway.
    const ssize_t written = ::write(signalSockets[0], &byte, 1);
    (void)written;
}

} // namespace

QuitSignalWatcher::QuitSignalWatcher(RepeatedSignal repeated, QObject* parent)
    : QObject(parent) {
    repeatKills = repeated == RepeatedSignal::Kills ? 1 : 0;
    signalsSeen = 0;
    RECOVERY_CHECK(signalSockets[0] < 0, QStringLiteral("Only one signal watcher may exist"), );
    RECOVERY_CHECK(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSockets) == 0,
                   QStringLiteral("Failed to create the signal socket pair"), );
    notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &QuitSignalWatcher::sl_signalReceived);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kWatchedSignals) {
        sigaction(signalNumber, &action, nullptr);
    }
}

QuitSignalWatcher::~QuitSignalWatcher() {
    // Without a notifier the constructor stopped early, and the sockets and handlers may belong to
    // another watcher.
    if (notifier == nullptr) {
        return;
    }
    // The handlers go before the sockets, so that a late signal does not write to a closed
    // descriptor.
    for (int signalNumber : kWatchedSignals) {
        std::signal(signalNumber, SIG_DFL);
    }
    delete notifier;
    ::close(signalSockets[0]);
    ::close(signalSockets[1]);
    signalSockets[0] = signalSockets[1] = -1;
}

void QuitSignalWatcher::sl_signalReceived() {
    unsigned char byte = 0;
    // One wake-up may cover several bytes, so the non-blocking socket is read until it is empty.
    while (::read(signalSockets[1], &byte, 1) == 1) {
        Q_EMIT si_quitRequested(byte);
    }
}

} // namespace Gix
