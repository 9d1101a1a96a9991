/*
 * Checks the classifier that turns a REF and a comma-separated ALT list into a bit mask of kinds,
 * and the two functions that spell such a mask out as text. The masks are built with the same
 * constants in both tests, so a kind that is added needs a row in the table and a place in the
 * expected texts.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MorvFormat/vcf/variantkinds.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

// Each ALT allele of a record is one kind; VCF's padded indels and the
// simple format's "-" read alike.
TEST(VariantKindsTest, EachAlleleIsClassifiedAgainstRef) {
    using namespace VariantKinds;
    struct Case {
        QByteArray ref;
        QByteArray alts;
        int kinds;
    };
    // Alleles of equal length above one are Mnv even if a single base differs, as in ATG to ATC.
    // With unequal lengths, AT to A is a plain Deletion because the ALT begins the REF, while CAT
    // to CGGT shares just the C and is an Indel. An ALT of "." is a Reference site, but an empty
    // one gives no kind at all.
    const std::vector<Case> cases = {
        {"A", "G", Snv},
        {"a", "A", Reference},
        {"A", ".", Reference},
        {"AT", "GC", Mnv},
        {"ATG", "ATC", Mnv},
        {"A", "AT", Insertion},
        {"AT", "A", Deletion},
        {"-", "T", Insertion},
        {"T", "-", Deletion},
        {"CAT", "CGGT", Indel},
        {"ATG", "TC", Indel},
        {"GTC", "G,GTCT", Deletion | Insertion},
        {"T", "A,C", Snv},
        {"C", "A,*", Snv | Overlapping},
        {"N", "<DEL>", Symbolic},
        {"N", "<INS:ME:ALU>", Symbolic},
        {"G", "G]17:198982]", Symbolic},
        {"T", "]13:123456]T", Symbolic},
        {"A", ".A", Symbolic},
        {"A", "A.", Symbolic},
        {"A", "G,<NON_REF>", Snv | Symbolic},
        {"A", "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.kinds, classify(c.ref, c.alts)) << c.ref.constData() << " " << c.alts.constData();
    }
}

TEST(VariantKindsTest, MasksAreNamedInTheOrderOfTheKinds) {
    using namespace VariantKinds;
    // The text follows a fixed order of kinds, whichever way the mask was put together.
    EXPECT_EQ(QStringLiteral("SNV,insertion"), names(Insertion | Snv));
    EXPECT_EQ(QStringLiteral("snv,insertion"), words(Insertion | Snv));
    EXPECT_EQ(QStringLiteral("MNV,deletion,indel,symbolic,overlapping deletion,reference site"),
              names(Mnv | Deletion | Indel | Symbolic | Overlapping | Reference));
    EXPECT_EQ(QStringLiteral("mnv,deletion,indel,symbolic,overlap,ref"),
              words(Mnv | Deletion | Indel | Symbolic | Overlapping | Reference));
    EXPECT_EQ(QString(), names(0));
}

} // namespace
} // namespace Gix
