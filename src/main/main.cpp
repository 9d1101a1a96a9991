/*
 * Creates the application object that runMorvui needs, then returns its exit code.
 */
#include <QApplication>

#include "GixCore/util/heaplayout.h"
#include "main/morvuiapp.h"

int main(int argc, char** argv) {
    Gix::keepLargeBlocksOnTheHeap();
    QApplication app(argc, argv);
    return Gix::runMorvui();
}
