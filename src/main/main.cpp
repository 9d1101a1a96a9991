#include <QApplication>

#include "main/morvuiapp.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return Gix::runMorvui();
}
