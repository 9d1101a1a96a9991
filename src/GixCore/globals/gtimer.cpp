/*
 * Reads two clocks: the system clock, which can jump when the time is adjusted, and the steady
 * clock, whose nanosecond values mean something only as differences.
 */
#include "GixCore/globals/gtimer.h"

#include <chrono>

namespace Gix {

qint64 GTimer::currentTimeMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

qint64 GTimer::currentTicks() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace Gix
