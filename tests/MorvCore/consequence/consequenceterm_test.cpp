/*
 * Checks the vocabulary of consequences: terms and impacts turn into words and back, terms rank by
 * severity, and a parent word stands for its children. The last test builds on that ranking to
 * pick the most severe of several consequences.
 */
#include <gtest/gtest.h>

#include "MorvCore/consequence/consequenceterm.h"
#include "MorvCore/consequence/transcriptconsequence.h"

namespace Gix {
namespace {

TEST(ConsequenceTermTest, EveryTermReadsBackFromItsWordAndRanksBySeverity) {
    const QList<ConsequenceTerm> terms = ConsequenceTerms::all();
    ASSERT_FALSE(terms.isEmpty());
    for (qsizetype i = 0; i < terms.size(); i++) {
        EXPECT_EQ(ConsequenceTerms::fromWord(ConsequenceTerms::word(terms[i])), terms[i]);
        // The order of all() is the ranking itself: the first term has rank 0 and is the most
        // severe, so moving a term in that list changes its rank.
        EXPECT_EQ(ConsequenceTerms::severityRank(terms[i]), int(i));
    }
    // Words are matched with their case, so a capital letter gives no term.
    EXPECT_FALSE(ConsequenceTerms::fromWord(QStringLiteral("Missense_variant")));
    EXPECT_EQ(ConsequenceTerms::impact(ConsequenceTerm::StopGained), Impact::High);
    EXPECT_EQ(ConsequenceTerms::impact(ConsequenceTerm::Missense), Impact::Moderate);
    EXPECT_EQ(ConsequenceTerms::impact(ConsequenceTerm::SpliceRegion), Impact::Low);
    EXPECT_EQ(ConsequenceTerms::impact(ConsequenceTerm::Intron), Impact::Modifier);
}

TEST(ConsequenceTermTest, ParentWordsMatchTheirChildrenAndImpactsReadBack) {
    // Conservative and disruptive in-frame deletions both fall under this word.
    EXPECT_EQ(ConsequenceTerms::matchingWord(QStringLiteral("inframe_deletion")).size(), 2);
    EXPECT_EQ(ConsequenceTerms::matchingWord(QStringLiteral("stop_gained")),
              QList<ConsequenceTerm>{ConsequenceTerm::StopGained});
    // An unknown word matches nothing rather than everything.
    EXPECT_TRUE(ConsequenceTerms::matchingWord(QStringLiteral("nonsense")).isEmpty());
    for (const Impact impact : Impacts::all()) {
        EXPECT_EQ(Impacts::fromWord(Impacts::word(impact)), impact);
    }
    EXPECT_FALSE(Impacts::fromWord(QStringLiteral("high")));
    EXPECT_EQ(ConsequenceTerms::joined({ConsequenceTerm::Missense, ConsequenceTerm::SpliceRegion}),
              QStringLiteral("missense_variant&splice_region_variant"));
}

TEST(ConsequenceTermTest, MostSevereTakesTheGravestFirstTerm) {
    TranscriptConsequence intron;
    intron.terms = {ConsequenceTerm::Intron};
    intron.geneName = QStringLiteral("A");
    TranscriptConsequence missense;
    missense.terms = {ConsequenceTerm::Missense, ConsequenceTerm::SpliceRegion};
    missense.geneName = QStringLiteral("B");
    // The gravest stands in the middle, so taking the first or the last would fail.
    const VariantConsequences consequences{intron, missense, intron};
    ASSERT_NE(mostSevere(consequences), nullptr);
    EXPECT_EQ(mostSevere(consequences)->geneName, QStringLiteral("B"));
    // Without consequences there is nothing to point to, hence null.
    EXPECT_EQ(mostSevere(VariantConsequences()), nullptr);
}

} // namespace
} // namespace Gix
