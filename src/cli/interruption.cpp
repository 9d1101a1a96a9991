/*
 * Latches a quit request in a flag that nothing here clears, and answers polls from it or from
 * IOInterruption's state.
 */
#include "cli/interruption.h"

#include <QCoreApplication>

#include "GixCore/io/iointerruption.h"

namespace Gix {

namespace {

bool interruptionRequested = false;

} // namespace

void Interruption::request() {
    interruptionRequested = true;
}

bool Interruption::requested() {
    QCoreApplication::processEvents();
    return interruptionRequested || IOInterruption::isInterrupted();
}

} // namespace Gix
