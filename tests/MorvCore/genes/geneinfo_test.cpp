/*
 * Checks the gene lookup on an SQLite genome: which genes a region reaches, how their exons and
 * extent are put together, and how a position is described within a gene. The fixture opens the
 * database and resolves chr1 before each test, and most tests then query through genesAt, which
 * expects the lookup to succeed. Regions are a start and a length, so GixRegion(100, 301) covers
 * 100 to 400.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include <utility>
#include <vector>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixdbifactoryids.h"
#include "GixCore/dbi/gixdbiref.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "MorvCore/genes/geneinfo.h"
#include "filterstest.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

// Keeps the order of the lookup result, so tests that expect several genes sort the names before
// comparing.
QStringList geneNames(const QList<GeneInfo>& genes) {
    QStringList names;
    for (const GeneInfo& gene : genes) {
        names.append(gene.name);
    }
    return names;
}

class FindGenesTest : public FiltersTest {
protected:
    void SetUp() override {
        GixOpStatusImpl os;
        genome = GixDbiConnection(GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), genomePath()), false, os);
        // A fatal failure here leaves SetUp before genome.dbi is used and keeps the test body from
        // running.
        ASSERT_FALSE(os.hasError()) << os.getError().toStdString();
        chr1 = sequenceId(genome.dbi, QStringLiteral("chr1"));
    }

    // Uses a fresh status for each query, so one failure cannot affect the next. The check is
    // EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
    QList<GeneInfo> genesAt(const GixRegion& region, const GixDataId& sequence) {
        GixOpStatusImpl os;
        const QList<GeneInfo> genes = findGenes(region, sequence, genome.dbi->getFeatureDbi(), os);
        EXPECT_FALSE(os.hasError()) << os.getError().toStdString();
        return genes;
    }

    // Held as a member so that the connection stays open for the whole test.
    GixDbiConnection genome;
    GixDataId chr1;
};

// Position 150 lies in the gene feature, its coding region and its first
// exon: three features of one gene.
TEST_F(FindGenesTest, GeneReachedThroughSeveralOfItsFeaturesComesOnceWithItsExonsOnly) {
    const QList<GeneInfo> genes = genesAt(GixRegion(150, 1), chr1);
    ASSERT_EQ(1, genes.size());
    const GeneInfo& gene = genes.first();
    EXPECT_EQ(QStringLiteral("GENEA"), gene.name);
    EXPECT_EQ(QStringLiteral("ACCA"), gene.accession);
    EXPECT_EQ(QStringLiteral("forward gene A"), gene.note);
    // The coding region must not show up among the exons. The last exon, 380 plus 21, ends before
    // 401, which is also where the gene's region ends.
    EXPECT_EQ((QVector<GixRegion>{GixRegion(100, 100), GixRegion(250, 50), GixRegion(380, 21)}), gene.exons);
    EXPECT_EQ(GixRegion(100, 301), gene.region);
}

TEST_F(FindGenesTest, GeneWithoutExonsKeepsItsOwnRegion) {
    const QList<GeneInfo> genes = genesAt(GixRegion(750, 1), chr1);
    ASSERT_EQ(1, genes.size());
    EXPECT_EQ(QStringLiteral("GENEC"), genes.first().name);
    EXPECT_EQ(QVector<GixRegion>(), genes.first().exons);
    // With no exons to span, the extent is still 700 to 800.
    EXPECT_EQ(GixRegion(700, 101), genes.first().region);
    EXPECT_FALSE(genes.first().hasExonAt(750));
}

TEST_F(FindGenesTest, OverlapsAreHalfOpenAndEachGeneComesOnce) {
    // Position 300 is the first base of GENEB and lies just past GENEA's second exon, yet GENEA is
    // found because its whole extent counts, introns included.
    QStringList overlapping = geneNames(genesAt(GixRegion(300, 1), chr1));
    overlapping.sort();
    EXPECT_EQ((QStringList{QStringLiteral("GENEA"), QStringLiteral("GENEB")}), overlapping);
    // GENEA ends at 400, so 401 reaches GENEB alone, and 99 falls one base short of GENEA.
    EXPECT_EQ(QStringList{QStringLiteral("GENEB")}, geneNames(genesAt(GixRegion(401, 1), chr1)));
    EXPECT_EQ(QStringList(), geneNames(genesAt(GixRegion(99, 1), chr1)));
    QStringList all = geneNames(genesAt(GixRegion(0, 2000), chr1));
    all.sort();
    EXPECT_EQ((QStringList{QStringLiteral("GENEA"), QStringLiteral("GENEB"), QStringLiteral("GENEC")}), all);
    // An empty region overlaps nothing, even inside a gene.
    EXPECT_EQ(QStringList(), geneNames(genesAt(GixRegion(150, 0), chr1)));
}

TEST_F(FindGenesTest, SequenceNarrowsTheLookupAndNoSequenceMeansAny) {
    EXPECT_EQ(QStringList(), geneNames(genesAt(GixRegion(1050, 1), chr1)));
    EXPECT_EQ(QStringList{QStringLiteral("GENED")},
              geneNames(genesAt(GixRegion(1050, 1), sequenceId(genome.dbi, QStringLiteral("chr2")))));
    // A default-constructed id lifts the sequence restriction, so the gene on chr2 is found
    // without naming chr2.
    EXPECT_EQ(QStringList{QStringLiteral("GENED")}, geneNames(genesAt(GixRegion(1050, 1), GixDataId())));
}

// GENEB: minus strand, exons 300..340 and 500..600, coding region 320..560.
TEST_F(FindGenesTest, PlaceCountsExonsAndIntronsFromTheFivePrimeEndAndNamesTheUtrByStrand) {
    const QList<GeneInfo> genes = genesAt(GixRegion(550, 1), chr1);
    ASSERT_EQ(1, genes.size());
    const GeneInfo& gene = genes.first();
    EXPECT_EQ(GixStrand::Complementary, gene.strand);
    EXPECT_EQ(GixRegion(320, 241), gene.codingRegion);
    // On the minus strand the rightmost exon is exon 1. The coding region ends at 560, so 580 lies
    // upstream of it in the 5' UTR, while 310 comes before its start at 320 and is 3' UTR.
    // Position 400 falls between the exons, and 299 is one base before the gene.
    const std::vector<std::pair<qint64, QString>> places = {
        {550, QStringLiteral("exon 1 of 2, coding region")}, {580, QStringLiteral("exon 1 of 2, 5' UTR")},
        {310, QStringLiteral("exon 2 of 2, 3' UTR")},        {400, QStringLiteral("intron 1 of 1")},
        {299, QStringLiteral("outside the exons")},
    };
    for (const auto& [position, text] : places) {
        EXPECT_EQ(text, describePlace(gene.placeAt(position))) << position;
    }
    EXPECT_EQ(QStringLiteral("no exons annotated"), describePlace(genesAt(GixRegion(750, 1), chr1).first().placeAt(750)));
}

TEST_F(FindGenesTest, FailedStatusOrMissingStoreFindsNothing) {
    GixOpStatusImpl failed;
    failed.setError(QStringLiteral("earlier failure"));
    // Calls findGenes directly, since genesAt would supply its own clean status. The earlier error
    // must survive the call unchanged.
    EXPECT_TRUE(findGenes(GixRegion(150, 1), chr1, genome.dbi->getFeatureDbi(), failed).isEmpty());
    EXPECT_EQ(QStringLiteral("earlier failure"), failed.getError());
    GixOpStatusImpl os;
    // A null feature store counts as having no genes and does not set an error.
    EXPECT_TRUE(findGenes(GixRegion(150, 1), chr1, nullptr, os).isEmpty());
    EXPECT_FALSE(os.hasError());
}

} // namespace
} // namespace Gix
