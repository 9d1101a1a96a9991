#include "GixCore/globals/gcountertimer.h"

#include <QLatin1String>

#include "GixCore/globals/gcounter.h"
#include "GixCore/globals/gtimer.h"

namespace Gix {

namespace {

constexpr int kCorrectionSamples = 4;

qint64 measureCorrection() {
    GCounter counter(QStringLiteral("timer correction"), QStringLiteral("ticks"), 1.0);
    for (int i = 0; i < kCorrectionSamples; i++) {
        GCounterTimer timer(counter);
    }
    return counter.getTotal() / kCorrectionSamples;
}

// Zero until measured, so timers in earlier static initialisers go uncorrected.
const qint64 timerCorrection = measureCorrection();

} // namespace

GCounterTimer::GCounterTimer(GCounter& counter)
    : counter(counter), startTicks(GTimer::currentTicks()) {
}

GCounterTimer::~GCounterTimer() {
    const qint64 elapsed = GTimer::currentTicks() - startTicks - timerCorrection;
    // A block faster than the measured overhead counts as nothing, not as negative time.
    counter.add(qMax<qint64>(0, elapsed));
}

qint64 GCounterTimer::correction() {
    return timerCorrection;
}

} // namespace Gix
