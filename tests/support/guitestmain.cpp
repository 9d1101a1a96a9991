#include <QApplication>

#include <gtest/gtest.h>

#include "GixPrivate/appcontextimpl.h"

// Widget tests run with a full application object on the offscreen platform.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Gix::AppContextImpl::getApplicationContext();
    return RUN_ALL_TESTS();
}
