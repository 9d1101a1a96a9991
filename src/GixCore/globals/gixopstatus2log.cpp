/*
 * Logs an error still set at destruction, at the level chosen on construction; without one it logs
 * nothing.
 */
#include "GixCore/globals/gixopstatus2log.h"

#include "GixCore/globals/logcategories.h"

namespace Gix {

GixOpStatus2Log::GixOpStatus2Log(LogLevel level)
    : level(level) {
}

GixOpStatus2Log::~GixOpStatus2Log() {
    if (hasError()) {
        coreLog.message(level, getError());
    }
}

} // namespace Gix
