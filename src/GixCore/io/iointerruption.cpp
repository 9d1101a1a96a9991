#include "GixCore/io/iointerruption.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace Gix {

namespace {

std::atomic<int> interruptingSignal{0};
// The pipe's write end, -1 until a wait made it. A signal handler must not
// make it, so it only writes when there is one.
std::atomic<int> wakeWriteEnd{-1};

// Becomes readable at the interruption and stays so: it is never drained
// (but by reset), so that every wait, now or later, sees it.
int wakeReadEnd() {
    static const int readEnd = [] {
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
            return -1;
        }
        wakeWriteEnd = ends[1];
        return ends[0];
    }();
    return readEnd;
}

} // namespace

void IOInterruption::interrupt(int signalNumber) {
    int none = 0;
    interruptingSignal.compare_exchange_strong(none, signalNumber);
    const int writeEnd = wakeWriteEnd;
    if (writeEnd >= 0) {
        const char byte = 1;
        // A full pipe is awake already.
        const ssize_t written = ::write(writeEnd, &byte, 1);
        (void)written;
    }
}

int IOInterruption::signalNumber() {
    return interruptingSignal;
}

bool IOInterruption::isInterrupted() {
    return interruptingSignal != 0;
}

bool IOInterruption::waitReadable(int descriptor) {
    const int wake = wakeReadEnd();
    // Looked at only now: an interruption before the pipe existed wrote nothing.
    while (!isInterrupted()) {
        pollfd watched[2] = {{descriptor, POLLIN, 0}, {wake, POLLIN, 0}};
        const int ready = ::poll(watched, wake >= 0 ? 2 : 1, -1);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (watched[1].revents != 0) {
            break;
        }
        if (watched[0].revents != 0) {
            return true;
        }
    }
    errno = EINTR;
    return false;
}

void IOInterruption::reset() {
    const int wake = wakeReadEnd();
    char drained[64];
    while (wake >= 0 && ::read(wake, drained, sizeof drained) > 0) {
    }
    interruptingSignal = 0;
}

} // namespace Gix
