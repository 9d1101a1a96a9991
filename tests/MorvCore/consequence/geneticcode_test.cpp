/*
 * Checks that the genetic code is chosen by the chromosome's name and that codons, start codons
 * and three-letter names are read from it.
 */
#include <gtest/gtest.h>

#include "MorvCore/consequence/geneticcode.h"

namespace Gix {
namespace {

TEST(GeneticCodeTest, TranslatesByTheChromosomesTable) {
    struct Case {
        const char* sequence;
        const char* codon;
        char aminoAcid;
    };
    // TGA, AGA and ATA each appear under both codes, where their meanings differ. Lower case is
    // read like upper case, and a codon with N gives X.
    const std::vector<Case> cases = {
        {"chr1", "ATG", 'M'}, {"chr1", "tgg", 'W'}, {"chr1", "TGA", '*'}, {"chr1", "AGA", 'R'},
        {"chr1", "ATA", 'I'}, {"chr1", "GCN", 'X'}, {"chrM", "TGA", 'W'}, {"MT", "AGA", '*'},
        {"mt", "AGG", '*'},   {"chrM", "ATA", 'M'}, {"M", "TAA", '*'},   {"chrMT", "GGG", 'G'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GeneticCode::forSequence(QString::fromLatin1(c.sequence)).translate(QByteArray(c.codon)),
                  c.aminoAcid)
            << c.sequence << " " << c.codon;
    }
    // Two bases are no codon, which gives X as well.
    EXPECT_EQ(GeneticCode::standard().translate(QByteArray("AT")), 'X');
    EXPECT_TRUE(GeneticCode::standard().isStart("ATG"));
    // ATA starts translation in the mitochondrial code alone.
    EXPECT_FALSE(GeneticCode::standard().isStart("ATA"));
    EXPECT_TRUE(GeneticCode::vertebrateMitochondrial().isStart("ATA"));
    EXPECT_EQ(GeneticCode::threeLetter('R'), QStringLiteral("Arg"));
    EXPECT_EQ(GeneticCode::threeLetter('*'), QStringLiteral("Ter"));
}

} // namespace
} // namespace Gix
