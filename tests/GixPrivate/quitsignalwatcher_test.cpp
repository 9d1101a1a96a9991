#include <gtest/gtest.h>

#include <QSignalSpy>

#include <csignal>

#include "GixCore/io/iointerruption.h"
#include "GixPrivate/quitsignalwatcher.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

TEST(QuitSignalWatcherTest, TerminationSignalsBecomeQuitRequestsInTheEventLoop) {
    QuitSignalWatcher watcher;
    QSignalSpy spy(&watcher, &QuitSignalWatcher::si_quitRequested);

    for (int signalNumber : {SIGTERM, SIGINT}) {
        spy.clear();
        ASSERT_EQ(0, std::raise(signalNumber));
        // Nothing happens inside the handler; the request waits for the event loop.
        EXPECT_EQ(0, spy.size());
        ASSERT_TRUE(spy.wait(10000));
        ASSERT_EQ(1, spy.size());
        EXPECT_EQ(signalNumber, spy.first().first().toInt());
    }
    // The handler itself ends the waits for input streams, which no event
    // loop would reach; the first signal is the one kept.
    EXPECT_EQ(SIGTERM, IOInterruption::signalNumber());
    IOInterruption::reset();
}

} // namespace
} // namespace Gix
