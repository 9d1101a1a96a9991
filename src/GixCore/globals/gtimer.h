#pragma once

#include <QtGlobal>

namespace Gix {

class GTimer {
public:
    // Wall-clock microseconds since 1970-01-01 00:00 UTC.
    static qint64 currentTimeMicros();
    // A monotonic high-resolution tick count, for measuring short intervals.
    static qint64 currentTicks();
};

} // namespace Gix
