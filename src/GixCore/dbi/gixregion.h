#pragma once

#include <QList>
#include <QMetaType>

namespace Gix {

// A half-open range [start, start + length).
class GixRegion {
public:
    GixRegion() = default;
    GixRegion(qint64 start, qint64 length);

    // The region that means "no range restriction": start 0 and the largest
    // signed 64-bit length.
    static GixRegion whole();
    bool isWhole() const;

    // start + length, held at the largest signed 64-bit value instead of
    // overflowing.
    qint64 endPos() const;

    // The bounding region of both: from the smaller start to the larger end.
    static GixRegion united(const GixRegion& first, const GixRegion& second);

    bool operator==(const GixRegion& other) const;
    bool operator!=(const GixRegion& other) const;

    qint64 start = 0;
    qint64 length = 0;
};

// Registers GixRegion under "Gix::GixRegion" and "GixRegion" and a list of
// regions under "QVector< Gix::GixRegion >" and "QVector<Gix::GixRegion>", for
// queued connections; safe to call more than once.
void registerGixRegionMetaTypes();

} // namespace Gix

Q_DECLARE_METATYPE(Gix::GixRegion)
