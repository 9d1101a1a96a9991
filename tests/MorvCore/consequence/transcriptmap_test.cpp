#include <gtest/gtest.h>

#include <vector>

#include "MorvCore/consequence/transcriptmap.h"
#include "MorvCore/genes/geneinfo.h"

namespace Gix {
namespace {

// Exons 11..20, 31..40 and 51..60; the coding region 15..55 with the
// phases of `phases`.
GeneInfo threeExons(GixStrand strand, const QString& phases) {
    GeneInfo gene;
    gene.strand = strand;
    gene.exons = {GixRegion(31, 10), GixRegion(11, 10), GixRegion(51, 10)};
    gene.region = GixRegion(11, 50);
    gene.codingRegion = GixRegion(15, 41);
    gene.setCodingSegments(phases);
    return gene;
}

// Offsets run from the transcript's 5' end: along the sequence on the plus
// strand, against it on the minus strand; introns and the outside map to
// nothing, and every offset maps back to its position.
TEST(TranscriptMapTest, OffsetsRunFromTheFivePrimeEndOnEitherStrand) {
    struct Case {
        GixStrand strand;
        qint64 position;
        qint64 cdna;
        qint64 cds;
    };
    const std::vector<Case> cases = {
        {GixStrand::Direct, 11, 0, -1},        {GixStrand::Direct, 15, 4, 0},
        {GixStrand::Direct, 20, 9, 5},         {GixStrand::Direct, 25, -1, -1},
        {GixStrand::Direct, 31, 10, 6},        {GixStrand::Direct, 55, 24, 20},
        {GixStrand::Direct, 56, 25, -1},       {GixStrand::Direct, 61, -1, -1},
        {GixStrand::Complementary, 60, 0, -1}, {GixStrand::Complementary, 55, 5, 0},
        {GixStrand::Complementary, 51, 9, 4},  {GixStrand::Complementary, 40, 10, 5},
        {GixStrand::Complementary, 15, 25, 20}, {GixStrand::Complementary, 11, 29, -1},
    };
    for (const Case& c : cases) {
        const TranscriptMap map(threeExons(c.strand, QString()));
        SCOPED_TRACE(c.position);
        EXPECT_EQ(c.cdna, map.cdnaOffset(c.position));
        EXPECT_EQ(c.cds, map.cdsOffset(c.position));
        if (c.cdna >= 0) {
            EXPECT_EQ(c.position, map.positionOfCdna(c.cdna));
        }
        if (c.cds >= 0) {
            EXPECT_EQ(c.position, map.positionOfCds(c.cds));
        }
    }
    const TranscriptMap minus(threeExons(GixStrand::Complementary, QString()));
    EXPECT_EQ(30, minus.cdnaLength());
    EXPECT_EQ(21, minus.cdsLength());
    EXPECT_EQ(5, minus.cdsStartInCdna());
    EXPECT_EQ(60, minus.exons().front().region.endPos() - 1);
    EXPECT_EQ(0, minus.positionOfCdna(30));
    EXPECT_EQ(0, minus.leadingPhase());
    // A coding sequence whose first segment ends a codon begun elsewhere.
    EXPECT_EQ(2, TranscriptMap(threeExons(GixStrand::Direct, QStringLiteral("201"))).leadingPhase());

    GeneInfo nonCoding = threeExons(GixStrand::Direct, QString());
    nonCoding.codingRegion = GixRegion();
    nonCoding.setCodingSegments(QString());
    const TranscriptMap noCds(nonCoding);
    EXPECT_FALSE(noCds.isCoding());
    EXPECT_EQ(-1, noCds.cdsStartInCdna());
    EXPECT_EQ(-1, noCds.cdsOffset(15));
}

} // namespace
} // namespace Gix
