#include <gtest/gtest.h>

#include <QVariantMap>

#include <limits>

#include "GixCore/dbi/gixvariant.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "MorvCore/filters/simplevariationfilter.h"

namespace Gix {
namespace {

struct RegionCase {
    qint64 filterStart;
    qint64 filterEnd;
    qint64 variantStart;
    qint64 variantEnd;
    bool passes;
};

GixVariant variantAt(qint64 start, qint64 end) {
    GixVariant variant;
    variant.startPos = start;
    variant.endPos = end;
    return variant;
}

TEST(SimpleVariationFilterTest, BothBoundsAreInclusiveAndAZeroEndLooksAtTheStartOnly) {
    const std::vector<RegionCase> cases = {
        {100, 200, 100, 200, true},
        {100, 200, 99, 200, false},
        {100, 200, 100, 201, false},
        {100, 200, 200, 0, true},
        {100, 200, 201, 0, false},
        {100, 200, 99, 0, false},
        // An end of 0 is a bound like any other.
        {5, 0, 7, 9, false},
        {5, 0, 7, 0, false},
        {5, 0, 5, 0, false},
        {0, 0, 0, 0, true},
    };
    for (const RegionCase& c : cases) {
        SimpleVariationFilter filter;
        filter.setParameters({{QStringLiteral("START_POS_PARAMETER"), c.filterStart},
                              {QStringLiteral("END_POS_PARAMETER"), c.filterEnd}});
        GixOpStatusImpl os;
        EXPECT_EQ(c.passes, filter.checkVariant(variantAt(c.variantStart, c.variantEnd), os))
            << "filter " << c.filterStart << "-" << c.filterEnd << ", variant " << c.variantStart << "-"
            << c.variantEnd;
        EXPECT_FALSE(os.hasError());
    }
}

TEST(SimpleVariationFilterTest, InitialRegionPassesEveryNonNegativeStart) {
    const qint64 largest = std::numeric_limits<qint64>::max();
    SimpleVariationFilter filter;
    EXPECT_EQ(QStringLiteral("SIMPLE_FILTER"), filter.getFilterName());
    EXPECT_EQ(0, filter.getStartPos());
    EXPECT_EQ(largest, filter.getEndPos());
    GixOpStatusImpl os;
    EXPECT_TRUE(filter.checkVariant(variantAt(0, 0), os));
    EXPECT_TRUE(filter.checkVariant(variantAt(largest, largest), os));
    EXPECT_FALSE(filter.checkVariant(variantAt(-1, 0), os));
}

// Bounds at the ends of the 64-bit range hold as given: a start below 0
// with the largest end does not overflow into a negative range.
TEST(SimpleVariationFilterTest, ParametersAreSignedNumbersAndAnAbsentKeyKeepsItsBound) {
    const qint64 largest = std::numeric_limits<qint64>::max();
    SimpleVariationFilter filter;
    filter.setParameters({{QStringLiteral("START_POS_PARAMETER"), QStringLiteral("-10")}});
    EXPECT_EQ(-10, filter.getStartPos());
    EXPECT_EQ(largest, filter.getEndPos());
    GixOpStatusImpl os;
    EXPECT_TRUE(filter.checkVariant(variantAt(-10, largest), os));
    filter.setParameters({{QStringLiteral("END_POS_PARAMETER"), 20}});
    EXPECT_EQ(-10, filter.getStartPos());
    EXPECT_EQ(20, filter.getEndPos());
    EXPECT_TRUE(filter.checkVariant(variantAt(20, 0), os));
    EXPECT_FALSE(filter.checkVariant(variantAt(21, 0), os));
}

} // namespace
} // namespace Gix
