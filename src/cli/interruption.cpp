/*
 * Holds one flag that, once set, stays set for the rest of the run.
 */
#include "cli/interruption.h"

#include <QCoreApplication>

namespace Gix {

namespace {

bool interruptionRequested = false;

} // namespace

void Interruption::request() {
    interruptionRequested = true;
}

bool Interruption::requested() {
    QCoreApplication::processEvents();
    return interruptionRequested;
}

} // namespace Gix
