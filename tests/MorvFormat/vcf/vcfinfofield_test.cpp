/*
 * Checks the editing of one INFO field in a raw record line, and the reading of the ID that an
 * INFO declaration holds. The edit works on the line's text, so the tables compare whole lines:
 * what lies outside the field has to come back byte for byte.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MorvFormat/vcf/vcfinfofield.h"

namespace Gix {
namespace {

// A line, the value to set for ANN, where an empty one asks for removal, and the line that should
// result.
struct SetCase {
    const char* line;
    const char* value;
    const char* expected;
};

TEST(VcfInfoFieldTest, SetReplacesAddsOrRemovesTheFieldAndLeavesTheRest) {
    // Of repeated ANN fields the first place is kept and the others go. A line that ends at ALT
    // gains "." for QUAL and FILTER when a value is set, and an INFO column emptied by removal
    // becomes "." so that the columns after it stay in place.
    const std::vector<SetCase> cases{
        {"1\t5\t.\tA\tG\t.\t.\t.", "x", "1\t5\t.\tA\tG\t.\t.\tANN=x"},
        {"1\t5\t.\tA\tG\t9\tPASS\tDP=3\tGT\t0/1", "x", "1\t5\t.\tA\tG\t9\tPASS\tDP=3;ANN=x\tGT\t0/1"},
        {"1\t5\t.\tA\tG\t.\t.\tDP=3;ANN=a|b;AF=1", "x", "1\t5\t.\tA\tG\t.\t.\tDP=3;ANN=x;AF=1"},
        {"1\t5\t.\tA\tG\t.\t.\tANN=a;DB;ANN=b", "x", "1\t5\t.\tA\tG\t.\t.\tANN=x;DB"},
        {"1\t5\t.\tA\tG\t.\t.\tANN;DB", "x", "1\t5\t.\tA\tG\t.\t.\tANN=x;DB"},
        // A key that merely starts like it is another field.
        {"1\t5\t.\tA\tG\t.\t.\tANNX=1", "x", "1\t5\t.\tA\tG\t.\t.\tANNX=1;ANN=x"},
        {"1\t5\t.\tA\tG", "x", "1\t5\t.\tA\tG\t.\t.\tANN=x"},
        {"1\t5\t.\tA\tG\t.\t.\tDP=3;ANN=a", "", "1\t5\t.\tA\tG\t.\t.\tDP=3"},
        {"1\t5\t.\tA\tG\t.\t.\tANN=a\tGT\t1/1", "", "1\t5\t.\tA\tG\t.\t.\t.\tGT\t1/1"},
        // Without the field nothing is removed, nor anything else touched.
        {"1\t5\t.\tA\tG\t.\t.\tANNX=1;;DP=2", "", "1\t5\t.\tA\tG\t.\t.\tANNX=1;;DP=2"},
        {"1\t5\t.\tA\tG", "", "1\t5\t.\tA\tG"},
    };
    for (const SetCase& each : cases) {
        // A copy of its own for each case, because set changes the line in place.
        QByteArray line(each.line);
        VcfInfoField::set(line, "ANN", QByteArrayView(each.value));
        EXPECT_EQ(QByteArray(each.expected), line) << each.line;
    }
}

TEST(VcfInfoFieldTest, DeclaredIdIsThatOfInfoLinesOnly) {
    EXPECT_EQ(QByteArrayView("ANN"), VcfInfoField::declaredId("##INFO=<ID=ANN,Number=.,Type=String>"));
    EXPECT_EQ(QByteArrayView("DP"), VcfInfoField::declaredId("##INFO=<Number=1,ID=DP>"));
    EXPECT_TRUE(VcfInfoField::declaredId("##FORMAT=<ID=ANN,Number=1>").isEmpty());
    // The ID= inside the quoted description is text and not a key, so this line declares no ID.
    EXPECT_TRUE(VcfInfoField::declaredId("##INFO=<Number=1,Description=\"no ID=X\">").isEmpty());
}

} // namespace
} // namespace Gix
