#pragma once

#include <QtGlobal>

namespace Gix {

class GCounter;

// Times the block it lives in: on destruction adds the high-resolution ticks
// elapsed since construction, less the cost of an empty timed block, to the
// counter.
class GCounterTimer {
public:
    explicit GCounterTimer(GCounter& counter);
    ~GCounterTimer();

    GCounterTimer(const GCounterTimer&) = delete;
    GCounterTimer& operator=(const GCounterTimer&) = delete;

    // Ticks an empty timed block costs, measured once at start-up.
    static qint64 correction();

private:
    GCounter& counter;
    qint64 startTicks;
};

} // namespace Gix
