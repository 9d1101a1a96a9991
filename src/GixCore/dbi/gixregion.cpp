/*
 * Does the arithmetic of half-open ranges and enters the region types in Qt's meta-type system.
 * The end is derived from start and length on demand, and united() works on those ends.
 */
#include "GixCore/dbi/gixregion.h"

#include <algorithm>
#include <limits>

namespace Gix {

namespace {

constexpr qint64 kWholeRegionLength = std::numeric_limits<qint64>::max();

} // namespace

GixRegion::GixRegion(qint64 start, qint64 length)
    : start(start), length(length) {
}

GixRegion GixRegion::whole() {
    return GixRegion(0, kWholeRegionLength);
}

bool GixRegion::isWhole() const {
    return *this == whole();
}

qint64 GixRegion::endPos() const {
    qint64 end = 0;
    // Overflow needs start and length of the same sign, so the sign of the length picks the limit:
    // start 10 with the whole length ends at the largest value.
    if (__builtin_add_overflow(start, length, &end)) {
        return length > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    return end;
}

GixRegion GixRegion::united(const GixRegion& first, const GixRegion& second) {
    const qint64 unitedStart = std::min(first.start, second.start);
    const qint64 unitedEnd = std::max(first.endPos(), second.endPos());
    // Gaps are covered and an empty region still counts: (0, 0) with (10, 5) gives (0, 15).
    return GixRegion(unitedStart, unitedEnd - unitedStart);
}

bool GixRegion::operator==(const GixRegion& other) const {
    return start == other.start && length == other.length;
}

bool GixRegion::operator!=(const GixRegion& other) const {
    return !(*this == other);
}

void registerGixRegionMetaTypes() {
    // The initialiser of a local static runs once, so later calls skip the registration.
    static const int typeId = [] {
        // id() enters a type under its own name; the aliases follow.
        const QMetaType regionType = QMetaType::fromType<GixRegion>();
        const QMetaType listType = QMetaType::fromType<QList<GixRegion>>();
        regionType.id();
        listType.id();
        QMetaType::registerNormalizedTypedef("GixRegion", regionType);
        QMetaType::registerNormalizedTypedef("QVector< Gix::GixRegion >", listType);
        QMetaType::registerNormalizedTypedef("QVector<Gix::GixRegion>", listType);
        return regionType.id();
    }();
    Q_UNUSED(typeId);
}

} // namespace Gix
