/*
 * Checks the bounding union of regions, the region that spans everything, and the names under
 * which the region types are registered. A region is a start and a length, so its end has to be
 * derived, which is where very large lengths could overflow.
 */
#include <gtest/gtest.h>

#include <QMetaType>

#include <limits>

#include "GixCore/dbi/gixregion.h"

namespace Gix {
namespace {

TEST(GixRegionTest, UnionIsTheBoundingRegion) {
    struct Case {
        GixRegion first;
        GixRegion second;
        GixRegion expected;
    };
    // In the first case 10..15 and 30..40 give start 10 and length 30, with the gap included.
    // Swapping the operands changes nothing, and a contained region adds nothing.
    const std::vector<Case> cases = {
        {GixRegion(10, 5), GixRegion(30, 10), GixRegion(10, 30)},
        {GixRegion(30, 10), GixRegion(10, 5), GixRegion(10, 30)},
        {GixRegion(10, 50), GixRegion(20, 5), GixRegion(10, 50)},
        {GixRegion(100, 0), GixRegion(100, 0), GixRegion(100, 0)},
    };
    for (const Case& c : cases) {
        const GixRegion united = GixRegion::united(c.first, c.second);
        EXPECT_EQ(c.expected.start, united.start) << c.first.start << "," << c.second.start;
        EXPECT_EQ(c.expected.length, united.length) << c.first.start << "," << c.second.start;
    }
}

TEST(GixRegionTest, WholeRegionSpansEverythingWithoutOverflow) {
    const GixRegion whole = GixRegion::whole();
    EXPECT_EQ(0, whole.start);
    EXPECT_EQ(std::numeric_limits<qint64>::max(), whole.length);
    EXPECT_TRUE(whole.isWhole());
    EXPECT_FALSE(GixRegion(1, whole.length).isWhole());
    // 5 plus the largest qint64 does not fit, so the end stops at the largest value.
    EXPECT_EQ(std::numeric_limits<qint64>::max(), GixRegion(5, whole.length).endPos());
    EXPECT_EQ(whole, GixRegion::united(GixRegion(10, 5), whole));
}

TEST(GixRegionTest, RegistersItsMetaTypeNames) {
    // Registration has to come before the lookups by name; the list type must be found with and
    // without spaces inside the brackets.
    registerGixRegionMetaTypes();
    const QMetaType regionType = QMetaType::fromType<GixRegion>();
    const QMetaType listType = QMetaType::fromType<QList<GixRegion>>();
    EXPECT_EQ(regionType, QMetaType::fromName("Gix::GixRegion"));
    EXPECT_EQ(regionType, QMetaType::fromName("GixRegion"));
    EXPECT_EQ(listType, QMetaType::fromName("QVector< Gix::GixRegion >"));
    EXPECT_EQ(listType, QMetaType::fromName("QVector<Gix::GixRegion>"));
}

} // namespace
} // namespace Gix
