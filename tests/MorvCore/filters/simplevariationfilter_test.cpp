/*
 * Checks which variants SimpleVariationFilter passes by position and by chromosome. The plain
 * tests hand checkVariant made-up variants and need no database. The fixture's tests open a
 * session with SNPs on two chromosomes and first call setGenomeScope, because the filter learns
 * from the scope, not from the arguments of checkVariant, which sequence is being read. Parameters
 * and scope are separate state of one filter object, so several tests change one while the other
 * stays and expect the next answer to follow.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <QVariantMap>

#include <limits>
#include <memory>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiiterator.h"
#include "GixCore/dbi/gixvariant.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/dbi/gixvarianttrack.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "MorvCore/database.h"
#include "MorvCore/filters/filtertableutils.h"
#include "MorvCore/filters/simplevariationfilter.h"
#include "MorvCore/session.h"
#include "filterstest.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

// One filter region, one variant and the expected answer. A variantEnd of 0 means that the variant
// has no end to test.
struct RegionCase {
    qint64 filterStart;
    qint64 filterEnd;
    qint64 variantStart;
    qint64 variantEnd;
    bool passes;
};

// Sets the positions alone. That is enough even for the chromosome tests, where the sequence comes
// from the filter's scope.
GixVariant variantAt(qint64 start, qint64 end) {
    GixVariant variant;
    variant.startPos = start;
    variant.endPos = end;
    return variant;
}

TEST(SimpleVariationFilterTest, BothBoundsAreInclusiveAndAZeroEndLooksAtTheStartOnly) {
    // With the region 100-200, a variant 100-201 fails by its end, while one at 200 with end 0
    // passes by its start. With the region 5-0 nothing can pass: a start of 5 meets the lower
    // bound but lies above 0.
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
    // Without parameters the region runs from 0 to the largest qint64. Both limits pass because
    // the bounds are inclusive, and -1 is the first start below them.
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
    // The bound is given here as text and further down as an int; both must be read as numbers,
    // the minus sign included.
    filter.setParameters({{QStringLiteral("START_POS_PARAMETER"), QStringLiteral("-10")}});
    EXPECT_EQ(-10, filter.getStartPos());
    EXPECT_EQ(largest, filter.getEndPos());
    GixOpStatusImpl os;
    // The length of this region, from -10 to the largest qint64, does not fit in a qint64, so a
    // check that worked with a length instead of the two bounds would go wrong here.
    EXPECT_TRUE(filter.checkVariant(variantAt(-10, largest), os));
    filter.setParameters({{QStringLiteral("END_POS_PARAMETER"), 20}});
    EXPECT_EQ(-10, filter.getStartPos());
    EXPECT_EQ(20, filter.getEndPos());
    // The two calls add up to the region -10 to 20, so 20 is the last start that passes.
    EXPECT_TRUE(filter.checkVariant(variantAt(20, 0), os));
    EXPECT_FALSE(filter.checkVariant(variantAt(21, 0), os));
}

struct ChromosomeCase {
    const char* chromosome;
    qint64 start;
    qint64 end;
    // In sorted order, because passingIds sorts what it returns and the lists are compared element
    // by element.
    QStringList passes;
};

// A session whose chr1 and chr2 tracks hold SNPs at the same positions.
class RegionOnChromosomeTest : public FiltersTest {
protected:
    // The letter of an id tells the chromosome and the number the position: b200 lies on chr2 at
    // 200. Equal positions on both chromosomes mean that only the chromosome can tell a200 from
    // b200. If the session does not load, the ASSERT keeps the test body from running on a null
    // pointer.
    void SetUp() override {
        const QList<SnpLine> snps = {{QStringLiteral("chr1"), 100, QStringLiteral("a100")},
                                     {QStringLiteral("chr1"), 200, QStringLiteral("a200")},
                                     {QStringLiteral("chr1"), 300, QStringLiteral("a300")},
                                     {QStringLiteral("chr2"), 100, QStringLiteral("b100")},
                                     {QStringLiteral("chr2"), 200, QStringLiteral("b200")},
                                     {QStringLiteral("chr2"), 300, QStringLiteral("b300")}};
        session = loadSession(createSession(QStringLiteral("two.morvs"), {vcf(snps)}));
        ASSERT_NE(nullptr, session);
    }

    // The ids of the SNPs that `filter` passes, track after track, scoped
    // as the filter controller scopes them; one filter object for all.
    QStringList passingIds(SimpleVariationFilter& filter) {
        GixVariantDbi* variantDbi = session->dbi()->getVariantDbi();
        GixOpStatusImpl os;
        // The variants are read from the session's own database, whereas the scope below takes its
        // features from the genome database behind session->database().
        const QList<GixVariantTrack> tracks =
            FilterTableUtils::getInitialTracks(session->dbi()->getFilterTableDbi(), variantDbi, os);
        EXPECT_EQ(2, tracks.size());
        QStringList passing;
        for (const GixVariantTrack& track : tracks) {
            // The scope must be set before the first variant of the track is checked, as the
            // chromosome is judged by the track's sequence.
            filter.setGenomeScope(session->database()->dbi()->getFeatureDbi(), track.sequence);
            std::unique_ptr<GixDbiIterator<GixVariant>> variants =
                variantDbi->getVariants(track.id, GixRegion::whole(), os);
            // A null iterator ends the track without being followed; the status shared by all the
            // reads is checked once after the loop.
            while (variants != nullptr && variants->hasNext()) {
                const GixVariant variant = variants->next();
                if (filter.checkVariant(variant, os)) {
                    passing.append(variant.publicId);
                }
            }
            // Clears the scope after each track, so that the next one starts without the sequence
            // of the one before.
            filter.setGenomeScope(nullptr, GixDataId());
        }
        EXPECT_EQ(QString(), os.getError());
        // Makes the result independent of the order in which tracks and rows are read.
        passing.sort();
        return passing;
    }

    std::unique_ptr<Session> session;
};

TEST_F(RegionOnChromosomeTest, AChromosomeKeepsOnlyItsOwnSnpsAndNoneMeansAll) {
    const QStringList all = {QStringLiteral("a100"), QStringLiteral("a200"), QStringLiteral("a300"),
                             QStringLiteral("b100"), QStringLiteral("b200"), QStringLiteral("b300")};
    // The region 101-299 on chr1 leaves a200 alone, since 100 and 300 fall just outside. The rows
    // with 0-1000 cover every SNP, so an empty result there can come only from the name.
    const std::vector<ChromosomeCase> cases = {
        {"", 100, 300, all},
        {"", 200, 200, {QStringLiteral("a200"), QStringLiteral("b200")}},
        {"chr1", 100, 300, {QStringLiteral("a100"), QStringLiteral("a200"), QStringLiteral("a300")}},
        {"chr2", 200, 300, {QStringLiteral("b200"), QStringLiteral("b300")}},
        {"chr1", 101, 299, {QStringLiteral("a200")}},
        {"chr2", 301, 400, {}},
        // Names match as an import matches a file's: "1" is chr1; case and
        // spaces count.
        {"2", 200, 300, {QStringLiteral("b200"), QStringLiteral("b300")}},
        {"1", 100, 100, {QStringLiteral("a100")}},
        {"chr3", 0, 1000, {}},
        {"3", 0, 1000, {}},
        {"Chr1", 0, 1000, {}},
        {"chr1 ", 0, 1000, {}},
    };
    for (const ChromosomeCase& c : cases) {
        SimpleVariationFilter filter;
        filter.setParameters({{QStringLiteral("CHROMOSOME_PARAMETER"), QLatin1String(c.chromosome)},
                              {QStringLiteral("START_POS_PARAMETER"), c.start},
                              {QStringLiteral("END_POS_PARAMETER"), c.end}});
        EXPECT_EQ(c.passes, passingIds(filter)) << "'" << c.chromosome << "' " << c.start << "-" << c.end;
    }
}

// The answer kept for a scope must not outlive a change of chromosome.
TEST_F(RegionOnChromosomeTest, ANewChromosomeIsJudgedAnewWithinTheSameScope) {
    SimpleVariationFilter filter;
    filter.setParameters({{QStringLiteral("CHROMOSOME_PARAMETER"), QStringLiteral("chr2")}});
    GixDbi* genome = session->database()->dbi();
    // The scope is set once, to chr1, and stays for the whole test; from here on only the
    // parameters change.
    filter.setGenomeScope(genome->getFeatureDbi(), sequenceId(genome, QStringLiteral("chr1")));
    GixOpStatusImpl os;
    EXPECT_FALSE(filter.checkVariant(variantAt(100, 0), os));
    filter.setParameters({{QStringLiteral("CHROMOSOME_PARAMETER"), QStringLiteral("chr1")}});
    // The same variant in the same scope was refused two lines earlier, so an answer kept from
    // chr2 would show here.
    EXPECT_TRUE(filter.checkVariant(variantAt(100, 0), os));
    // Leaves out the chromosome key: chr1 must stay in force, and 100 still lies above the new
    // start of 50.
    filter.setParameters({{QStringLiteral("START_POS_PARAMETER"), 50}});
    EXPECT_EQ(QStringLiteral("chr1"), filter.getChromosome());
    EXPECT_TRUE(filter.checkVariant(variantAt(100, 0), os));
    // Once no chromosome is named, the scope's sequence no longer decides anything.
    filter.setParameters({{QStringLiteral("CHROMOSOME_PARAMETER"), QString()}});
    EXPECT_TRUE(filter.checkVariant(variantAt(100, 0), os));
    EXPECT_EQ(QString(), os.getError());
}

TEST_F(RegionOnChromosomeTest, WithAChromosomeAScopeWithoutStoreOrSequencePassesNothing) {
    GixDbi* genome = session->database()->dbi();
    struct ScopeCase {
        GixFeatureDbi* featureDbi;
        GixDataId sequence;
    };
    // The store is missing, then the sequence, then both.
    const std::vector<ScopeCase> scopes = {{nullptr, sequenceId(genome, QStringLiteral("chr1"))},
                                           {genome->getFeatureDbi(), GixDataId()},
                                           {nullptr, GixDataId()}};
    for (const ScopeCase& scope : scopes) {
        SimpleVariationFilter filter;
        filter.setGenomeScope(scope.featureDbi, scope.sequence);
        GixOpStatusImpl os;
        // The variant passes as long as no chromosome is set, which shows that the refusal below
        // comes from the chromosome and not from the position.
        EXPECT_TRUE(filter.checkVariant(variantAt(100, 0), os));
        filter.setParameters({{QStringLiteral("CHROMOSOME_PARAMETER"), QStringLiteral("chr1")}});
        EXPECT_FALSE(filter.checkVariant(variantAt(100, 0), os));
        // A chromosome that cannot be determined is a plain "no", not an error of the check.
        EXPECT_EQ(QString(), os.getError());
    }
}

// Every parameter the answers depend on, so that the stored results of a
// chromosome are never taken for another's.
TEST(SimpleVariationFilterTest, ParametersNameTheChromosomeEvenWhenEmpty) {
    SimpleVariationFilter filter;
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((QVariantMap{{QStringLiteral("START_POS_PARAMETER"), qint64(0)},
                           {QStringLiteral("END_POS_PARAMETER"), std::numeric_limits<qint64>::max()},
                           {QStringLiteral("CHROMOSOME_PARAMETER"), QString()}}),
              filter.getParameters());
    filter.setParameters({{QStringLiteral("CHROMOSOME_PARAMETER"), QStringLiteral("chrX")}});
    EXPECT_EQ(QStringLiteral("chrX"), filter.getParameters().value(QStringLiteral("CHROMOSOME_PARAMETER")).toString());
    // What getParameters gives must be enough to rebuild an equal filter through setParameters.
    SimpleVariationFilter copy;
    copy.setParameters(filter.getParameters());
    EXPECT_EQ(filter.getParameters(), copy.getParameters());
}

} // namespace
} // namespace Gix
