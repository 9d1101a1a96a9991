/*
 * Checks at which positions a gene filter lets a variant pass, for each location it can be set to.
 * Most of the work is in tables of positions with the locations expected there: passingLocations
 * sets up a filter for each location in turn, scopes it to a chromosome of a genome database, and
 * collects the words that pass. The chosen positions lie on both sides of exon, coding region and
 * gene borders, where an error of one base would show. The remaining tests cover the default
 * location, an unknown one, a filter without a feature store, and an operation that has already
 * failed.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixdbifactoryids.h"
#include "GixCore/dbi/gixdbiref.h"
#include "GixCore/dbi/gixsequence.h"
#include "GixCore/dbi/gixsequencedbi.h"
#include "GixCore/dbi/gixvariant.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/gurl.h"
#include "MorvCore/database.h"
#include "MorvCore/filters/genefilter.h"
#include "MorvCore/filters/genelocation.h"
#include "MorvCore/tasks/importfeaturestask.h"
#include "filterstest.h"
#include "support/logrecorder.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

// The locations a variant passes, in the order of the location list.
struct PlaceCase {
    const char* chromosome;
    qint64 position;
    // Compared as a list, so the words must stand in the order of GeneLocations::all(), not just
    // be the right ones.
    QStringList passes;
};

const QString kAny = QStringLiteral("any");
const QString kGene = QStringLiteral("gene");
const QString kExon = QStringLiteral("exon");
const QString kCds = QStringLiteral("cds");
const QString kUtr = QStringLiteral("utr");
const QString kIntron = QStringLiteral("intron");
const QString kIntergenic = QStringLiteral("intergenic");

// `genome` is an open connection here and hides the private path string of the same name in
// FiltersTest.
class GeneFilterTest : public FiltersTest {
protected:
    // genomePath() creates the database on this first call. Each test has a fixture object of its
    // own and so a genome of its own. Opening it here and not in a constructor allows a fatal
    // assertion.
    void SetUp() override {
        GixOpStatusImpl os;
        genome = GixDbiConnection(GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), genomePath()), false, os);
        ASSERT_FALSE(os.hasError()) << os.getError().toStdString();
    }

    // The locations under which the variant at `position` passes.
    QStringList passingLocations(const QString& chromosome, qint64 position) {
        return passingLocations(genome.dbi, chromosome, position);
    }

    // Takes the database as a parameter so that a test can ask about a genome other than the
    // fixture's. Each location gets a new filter, so nothing carries over from the one before. For
    // chr1 at 150 the result is any, gene, exon and cds.
    static QStringList passingLocations(GixDbi* genomeDbi, const QString& chromosome, qint64 position) {
        QStringList passing;
        for (const GeneLocation each : GeneLocations::all()) {
            const QString location = GeneLocations::word(each);
            GeneFilter filter;
            filter.setParameters({{QStringLiteral("LOCATION_PARAMETER"), location}});
            filter.setGenomeScope(genomeDbi->getFeatureDbi(), sequenceId(genomeDbi, chromosome));
            GixVariant variant;
            variant.startPos = position;
            GixOpStatusImpl os;
            if (filter.checkVariant(variant, os)) {
                passing.append(location);
            }
            // A storage error also makes checkVariant return false, which would otherwise read as
            // a location that does not apply.
            EXPECT_FALSE(os.hasError()) << os.getError().toStdString();
        }
        return passing;
    }

    GixDbiConnection genome;
};

TEST_F(GeneFilterTest, LocationsListInTheirOrderAndStartAtAny) {
    QStringList words;
    for (const GeneLocation each : GeneLocations::all()) {
        words.append(GeneLocations::word(each));
    }
    EXPECT_EQ((QStringList{kAny, kGene, kExon, kCds, kUtr, kIntron, kIntergenic}), words);
    // A filter that was given no parameters lets variants pass anywhere.
    GeneFilter filter;
    EXPECT_EQ(kAny, filter.getLocation());
    EXPECT_EQ(QStringLiteral("GENE_FILTER"), filter.getFilterName());
}

// Stored regions are half-open: GENEA's first exon 100..199 is (100, 100),
// so 199 is its last base and 200 lies in the intron, inside the coding
// region 150..350. GENEB (reverse strand, exons 300..340 and 500..600,
// coding region 320..560) overlaps GENEA from 300 to 400; GENEC (700..800)
// has a coding region and no exon. A gene format record always has a coding
// region.
TEST_F(GeneFilterTest, EachLocationPassesTheVariantsThatLieThere) {
    // Where genes overlap, a position gets the locations of both. 340 is the last base of GENEB's
    // exon 300..340 and past its coding start at 320, hence exon and cds, while GENEA adds intron.
    // 400 ends GENEA's last exon behind its coding end at 350, hence utr, and GENEB adds intron.
    // At 401 only GENEB's intron is left. 750 counts as intron because it lies in GENEC, which has
    // no exon to hold it.
    const std::vector<PlaceCase> cases = {
        {"chr1", 99, {kAny, kIntergenic}},
        {"chr1", 100, {kAny, kGene, kExon, kUtr}},
        {"chr1", 149, {kAny, kGene, kExon, kUtr}},
        {"chr1", 150, {kAny, kGene, kExon, kCds}},
        {"chr1", 199, {kAny, kGene, kExon, kCds}},
        {"chr1", 200, {kAny, kGene, kIntron}},
        {"chr1", 220, {kAny, kGene, kIntron}},
        {"chr1", 300, {kAny, kGene, kExon, kUtr, kIntron}},
        {"chr1", 320, {kAny, kGene, kExon, kCds, kIntron}},
        {"chr1", 340, {kAny, kGene, kExon, kCds, kIntron}},
        {"chr1", 341, {kAny, kGene, kIntron}},
        {"chr1", 400, {kAny, kGene, kExon, kUtr, kIntron}},
        {"chr1", 401, {kAny, kGene, kIntron}},
        {"chr1", 560, {kAny, kGene, kExon, kCds}},
        {"chr1", 561, {kAny, kGene, kExon, kUtr}},
        {"chr1", 600, {kAny, kGene, kExon, kUtr}},
        {"chr1", 601, {kAny, kIntergenic}},
        {"chr1", 750, {kAny, kGene, kIntron}},
        {"chr1", 800, {kAny, kGene, kIntron}},
        {"chr1", 801, {kAny, kIntergenic}},
        // Each chromosome sees its own genes only.
        {"chr1", 1050, {kAny, kIntergenic}},
        {"chr2", 150, {kAny, kIntergenic}},
        {"chr2", 1000, {kAny, kGene, kExon, kCds}},
        {"chr2", 1101, {kAny, kIntergenic}},
    };
    for (const PlaceCase& c : cases) {
        EXPECT_EQ(c.passes, passingLocations(QLatin1String(c.chromosome), c.position))
            << c.chromosome << ":" << c.position;
    }
}

// tests/data/filters/chr4.bed, in 1-based positions: CODP (direct strand,
// exons 101..200, 301..400 and 501..600, coding region 151..550), NONCOV
// (reverse strand, non-coding, exons 321..380 and 481..520, inside CODP),
// CODM (reverse strand, exons 1001..1100 and 1201..1300, coding region
// 1051..1250) and NONC (direct strand, non-coding, exons 1501..1550 and
// 1601..1650). A coding region splits only its own transcript's exons.
TEST_F(GeneFilterTest, CodingAndUntranslatedExonsFollowEachTranscriptsOwnCodingRegion) {
    const QString path = GUrl(dir.filePath(QStringLiteral("chr4.morvdb"))).getURLString();
    {
        // The block ends the creating connection before the import opens the same file.
        GixOpStatusImpl os;
        GixDbiConnection created = Database::createDatabase(GUrl(path), os);
        GixSequence sequence;
        sequence.name = QStringLiteral("chr4");
        created.dbi->getSequenceDbi()->createSequenceObject(sequence, QString(), os);
        // 2,000 bases reach past the last position asked about, 1651.
        created.dbi->getSequenceDbi()->updateSequenceData(sequence.id, GixRegion(0, 0), QByteArray(2000, 'A'), os);
        ASSERT_FALSE(os.hasError()) << os.getError().toStdString();
    }
    ImportFeaturesTask import(GUrl(path), QString(), GUrl(testDataPath(QStringLiteral("filters/chr4.bed"))), false);
    import.run();
    ASSERT_EQ(QString(), import.getError());
    GixOpStatusImpl os;
    GixDbiConnection chr4(GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), path), false, os);
    ASSERT_FALSE(os.hasError()) << os.getError().toStdString();

    // 381 lies in CODP's coding exon 301..400 and just behind NONCOV's exon 321..380, hence cds
    // and intron but no utr. At 501 CODP gives cds, while NONCOV's exon 481..520 gives utr
    // although CODP's coding region covers it. NONCOV ends at 520, so 521 has cds alone, and from
    // 551 on CODP's own exon is untranslated.
    const std::vector<PlaceCase> cases = {
        {"chr4", 100, {kAny, kIntergenic}},
        // CODP's 5' untranslated part, then its coding exons and intron.
        {"chr4", 101, {kAny, kGene, kExon, kUtr}},
        {"chr4", 150, {kAny, kGene, kExon, kUtr}},
        {"chr4", 151, {kAny, kGene, kExon, kCds}},
        {"chr4", 200, {kAny, kGene, kExon, kCds}},
        {"chr4", 201, {kAny, kGene, kIntron}},
        {"chr4", 301, {kAny, kGene, kExon, kCds}},
        // NONCOV's exon inside CODP's coding exon: both.
        {"chr4", 321, {kAny, kGene, kExon, kCds, kUtr}},
        {"chr4", 380, {kAny, kGene, kExon, kCds, kUtr}},
        {"chr4", 381, {kAny, kGene, kExon, kCds, kIntron}},
        {"chr4", 401, {kAny, kGene, kIntron}},
        // NONCOV's exon in CODP's intron is untranslated.
        {"chr4", 481, {kAny, kGene, kExon, kUtr, kIntron}},
        {"chr4", 501, {kAny, kGene, kExon, kCds, kUtr}},
        {"chr4", 521, {kAny, kGene, kExon, kCds}},
        {"chr4", 550, {kAny, kGene, kExon, kCds}},
        {"chr4", 551, {kAny, kGene, kExon, kUtr}},
        {"chr4", 600, {kAny, kGene, kExon, kUtr}},
        {"chr4", 601, {kAny, kIntergenic}},
        // CODM on the reverse strand.
        {"chr4", 1001, {kAny, kGene, kExon, kUtr}},
        {"chr4", 1050, {kAny, kGene, kExon, kUtr}},
        {"chr4", 1051, {kAny, kGene, kExon, kCds}},
        {"chr4", 1101, {kAny, kGene, kIntron}},
        {"chr4", 1250, {kAny, kGene, kExon, kCds}},
        {"chr4", 1251, {kAny, kGene, kExon, kUtr}},
        {"chr4", 1301, {kAny, kIntergenic}},
        // NONC: every exon untranslated.
        {"chr4", 1501, {kAny, kGene, kExon, kUtr}},
        {"chr4", 1551, {kAny, kGene, kIntron}},
        {"chr4", 1650, {kAny, kGene, kExon, kUtr}},
        {"chr4", 1651, {kAny, kIntergenic}},
    };
    for (const PlaceCase& c : cases) {
        EXPECT_EQ(c.passes, passingLocations(chr4.dbi, QLatin1String(c.chromosome), c.position))
            << c.chromosome << ":" << c.position;
    }
}

TEST_F(GeneFilterTest, AnyNeverTouchesStorageAndTheOthersNeedAFeatureStore) {
    GixVariant variant;
    variant.startPos = 100;
    GeneFilter filter;
    // Has to exist before the first check, so that anything logged by it would be caught.
    LogRecorder log;
    GixOpStatusImpl os;
    EXPECT_TRUE(filter.checkVariant(variant, os));
    EXPECT_EQ(QStringList(), log.texts());

    // Even intergenic does not pass without a feature store: having nowhere to look is not taken
    // for having found no gene. It shows up as a failed recovery check in the log, while `os`
    // stays without an error.
    filter.setParameters({{QStringLiteral("LOCATION_PARAMETER"), kIntergenic}});
    EXPECT_FALSE(filter.checkVariant(variant, os));
    ASSERT_EQ(1, log.recoveryChecks().size());
    EXPECT_TRUE(log.recoveryChecks().first().contains(QStringLiteral("Feature dbi is NULL")));
    EXPECT_FALSE(os.hasError());
}

// Words are matched by case, so "EXON" is not "exon", yet it is kept and returned as given. The
// positions 99, 100 and 220 are intergenic, exon and intron, so a fallback to "any" or to one of
// these locations would let at least one variant pass.
TEST_F(GeneFilterTest, UnknownLocationPassesNothingAndAbsentKeyKeepsTheLocation) {
    GeneFilter filter;
    filter.setParameters({{QStringLiteral("LOCATION_PARAMETER"), QStringLiteral("EXON")}});
    filter.setParameters({});
    EXPECT_EQ(QStringLiteral("EXON"), filter.getLocation());
    EXPECT_EQ(QStringLiteral("EXON"), filter.getParameters().value(QStringLiteral("LOCATION_PARAMETER")));
    filter.setGenomeScope(genome.dbi->getFeatureDbi(), sequenceId(genome.dbi, QStringLiteral("chr1")));
    for (qint64 position : {99, 100, 220}) {
        GixVariant variant;
        variant.startPos = position;
        GixOpStatusImpl os;
        EXPECT_FALSE(filter.checkVariant(variant, os)) << position;
    }
}

TEST_F(GeneFilterTest, StorageErrorLetsNoVariantPass) {
    GixVariant variant;
    // Lies just before GENEA and is intergenic, so intergenic is the location that would pass if
    // the error went unnoticed; finding no gene must not count as an answer here.
    variant.startPos = 99;
    GixOpStatusImpl failed;
    failed.setError(QStringLiteral("earlier failure"));
    // "any" is not in the list, as it passes variants without asking the storage.
    for (const QString& location : {kGene, kExon, kCds, kUtr, kIntron, kIntergenic}) {
        GeneFilter filter;
        filter.setParameters({{QStringLiteral("LOCATION_PARAMETER"), location}});
        filter.setGenomeScope(genome.dbi->getFeatureDbi(), sequenceId(genome.dbi, QStringLiteral("chr1")));
        EXPECT_FALSE(filter.checkVariant(variant, failed)) << location.toStdString();
    }
    // The checks must leave the first error in place and not put one of their own over it.
    EXPECT_EQ(QStringLiteral("earlier failure"), failed.getError());
}

} // namespace
} // namespace Gix
