/*
 * Checks how consequences are written as text: one TranscriptConsequence as an ANN entry, a list
 * of them as the ANN value, and the VCF header line that declares the fields. Three builder
 * functions give a coding consequence, one outside its transcript and one with separators in its
 * gene name. The first test compares entries byte for byte with literals, and the second then
 * relies on entry() to say what value() must give.
 */
#include <gtest/gtest.h>

#include "MorvCore/consequence/annformat.h"

namespace Gix {
namespace {

// Sets the fields an entry prints except distance and messages, whose places stay empty. The codon
// and amino acid changes are set too, though the expected entry has no place for them.
TranscriptConsequence missense() {
    TranscriptConsequence consequence;
    consequence.allele = "T";
    consequence.terms = {ConsequenceTerm::Missense, ConsequenceTerm::SpliceRegion};
    consequence.impact = Impact::Moderate;
    consequence.geneName = QStringLiteral("BRCA2");
    consequence.geneId = QStringLiteral("ENSG01");
    consequence.featureType = QStringLiteral("transcript");
    consequence.featureId = QStringLiteral("ENST01.3");
    consequence.biotype = QStringLiteral("protein_coding");
    consequence.rank = 2;
    consequence.rankCount = 5;
    consequence.hgvsC = QStringLiteral("c.52C>T");
    consequence.hgvsP = QStringLiteral("p.Arg18Cys");
    consequence.cdnaPosition = 112;
    consequence.cdnaLength = 1300;
    consequence.cdsPosition = 52;
    consequence.cdsLength = 300;
    consequence.proteinPosition = 18;
    consequence.proteinLength = 99;
    consequence.codonChange = QStringLiteral("Cgc/Tgc");
    consequence.aminoAcidChange = QStringLiteral("R/C");
    return consequence;
}

// Leaves impact, biotype, rank and the positions at their defaults: the entry must then read
// MODIFIER and keep the other places empty.
TranscriptConsequence upstream() {
    TranscriptConsequence consequence;
    consequence.allele = "G";
    consequence.terms = {ConsequenceTerm::Upstream};
    consequence.geneName = QStringLiteral("TP53");
    consequence.geneId = QStringLiteral("TP53");
    consequence.featureType = QStringLiteral("transcript");
    consequence.featureId = QStringLiteral("NM_000546");
    consequence.hgvsC = QStringLiteral("c.-901A>G");
    consequence.distance = 851;
    consequence.messages = {QStringLiteral("WARNING_TRANSCRIPT_INCOMPLETE"),
                            QStringLiteral("WARNING_TRANSCRIPT_NO_START_CODON")};
    return consequence;
}

TranscriptConsequence oddlyNamed() {
    TranscriptConsequence consequence = upstream();
    // The blank must come out as an underscore, and the comma, equals sign, semicolon and bar as
    // percent codes; the percent sign and the accented letter pass unchanged.
    consequence.geneName = QStringLiteral("My Gene,x=1;y|z%\u00e9");
    // Zero is a real distance and is written as 0, whereas missense() sets none and its entry has
    // an empty place.
    consequence.distance = 0;
    consequence.messages.clear();
    return consequence;
}

struct EntryCase {
    const char* name;
    TranscriptConsequence consequence;
    const char* entry;
};

TEST(AnnFormatTest, EntriesHaveSixteenFieldsWrittenAsTheAnnotatorsWriteThem) {
    const std::vector<EntryCase> cases{
        {"every field", missense(),
         "T|missense_variant&splice_region_variant|MODERATE|BRCA2|ENSG01|transcript|ENST01.3|protein_coding|2/5|"
         "c.52C>T|p.Arg18Cys|112/1300|52/300|18/99||"},
        {"positions that do not apply are empty, messages joined", upstream(),
         "G|upstream_gene_variant|MODIFIER|TP53|TP53|transcript|NM_000546|||c.-901A>G|||||851|"
         "WARNING_TRANSCRIPT_INCOMPLETE&WARNING_TRANSCRIPT_NO_START_CODON"},
        {"separators inside a field", oddlyNamed(),
         "G|upstream_gene_variant|MODIFIER|My_Gene%2Cx%3D1%3By%7Cz%\xc3\xa9|TP53|transcript|NM_000546|||"
         "c.-901A>G|||||0|"},
    };
    for (const EntryCase& each : cases) {
        const QByteArray entry = AnnFormat::entry(each.consequence);
        EXPECT_EQ(entry, QByteArray(each.entry)) << each.name;
        // Sixteen fields need fifteen bars, so an unescaped bar inside a name would raise the
        // count.
        EXPECT_EQ(entry.count('|'), 15) << each.name;
    }
}

TEST(AnnFormatTest, ValueJoinsEntriesInOrderAndHeaderNamesTheFields) {
    EXPECT_EQ(AnnFormat::value({}), QByteArray());
    const QByteArray value = AnnFormat::value({missense(), upstream()});
    EXPECT_EQ(value, AnnFormat::entry(missense()) + ',' + AnnFormat::entry(upstream()));

    const QByteArray header = AnnFormat::headerLine();
    EXPECT_TRUE(header.startsWith("##INFO=<ID=ANN,Number=.,Type=String,Description=\"Functional annotations: '"));
    EXPECT_TRUE(header.endsWith("'\">"));
    const qsizetype open = header.indexOf('\'');
    const QList<QByteArray> names = header.mid(open + 1, header.lastIndexOf('\'') - open - 1).split('|');
    // Asserted, since at(9) below needs at least ten names.
    ASSERT_EQ(names.size(), 16);
    EXPECT_EQ(names.first().trimmed(), "Allele");
    EXPECT_EQ(names.at(9).trimmed(), "HGVS.c");
    EXPECT_EQ(names.last().trimmed(), "ERRORS / WARNINGS / INFO");
}

} // namespace
} // namespace Gix
