#include <QCoreApplication>

#include <gtest/gtest.h>

#include "support/qtprinters.h"

#include "GixPrivate/appcontextimpl.h"

// Every test runs with an application object, so that event loops, timers and
// queued signals behave as in the program, and with the context in place.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    Gix::AppContextImpl::getApplicationContext();
    return RUN_ALL_TESTS();
}
