#include <gtest/gtest.h>

#include <QStringList>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixdbifactoryids.h"
#include "GixCore/dbi/gixdbiref.h"
#include "GixCore/dbi/gixvariant.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "MorvCore/filters/genefilter.h"
#include "filterstest.h"
#include "support/logrecorder.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

// The locations a variant passes, in the order of the location list.
struct PlaceCase {
    const char* chromosome;
    qint64 position;
    QStringList passes;
};

const QString kAny = QStringLiteral("Any");
const QString kGene = QStringLiteral("Gene");
const QString kExon = QStringLiteral("Exon");
const QString kIntron = QStringLiteral("Intron");
const QString kOutside = QStringLiteral("Untranslated region (UTR)");

class GeneFilterTest : public FiltersTest {
protected:
    void SetUp() override {
        GixOpStatusImpl os;
        genome = GixDbiConnection(GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), genomePath()), false, os);
        ASSERT_FALSE(os.hasError()) << os.getError().toStdString();
    }

    // The locations under which the variant at `position` passes.
    QStringList passingLocations(const QString& chromosome, qint64 position) {
        QStringList passing;
        for (const QString& location : GeneFilter::locationNames()) {
            GeneFilter filter;
            filter.setParameters({{QStringLiteral("LOCATION_PARAMETER"), location}});
            filter.setGenomeScope(genome.dbi->getFeatureDbi(), sequenceId(genome.dbi, chromosome));
            GixVariant variant;
            variant.startPos = position;
            GixOpStatusImpl os;
            if (filter.checkVariant(variant, os)) {
                passing.append(location);
            }
            EXPECT_FALSE(os.hasError()) << os.getError().toStdString();
        }
        return passing;
    }

    GixDbiConnection genome;
};

TEST_F(GeneFilterTest, LocationsListInTheirOrderAndStartAtAny) {
    EXPECT_EQ((QStringList{kAny, kGene, kExon, kIntron, kOutside}), GeneFilter::locationNames());
    GeneFilter filter;
    EXPECT_EQ(kAny, filter.getLocation());
    EXPECT_EQ(QStringLiteral("GENE_FILTER"), filter.getFilterName());
}

// Stored regions are half-open: GENEA's first exon 100..199 is (100, 100),
// so 199 is its last base and 200 lies in the intron, inside the coding
// region 150..350. GENEB (reverse strand, exons 300..340 and 500..600)
// overlaps GENEA from 300 to 400; GENEC (700..800) has a coding region and
// no exon.
TEST_F(GeneFilterTest, EachLocationPassesTheVariantsThatLieThere) {
    const std::vector<PlaceCase> cases = {
        {"chr1", 99, {kAny, kOutside}},
        {"chr1", 100, {kAny, kGene, kExon}},
        {"chr1", 199, {kAny, kGene, kExon}},
        {"chr1", 200, {kAny, kGene, kIntron}},
        {"chr1", 220, {kAny, kGene, kIntron}},
        {"chr1", 300, {kAny, kGene, kExon, kIntron}},
        {"chr1", 340, {kAny, kGene, kExon, kIntron}},
        {"chr1", 341, {kAny, kGene, kIntron}},
        {"chr1", 400, {kAny, kGene, kExon, kIntron}},
        {"chr1", 401, {kAny, kGene, kIntron}},
        {"chr1", 600, {kAny, kGene, kExon}},
        {"chr1", 601, {kAny, kOutside}},
        {"chr1", 750, {kAny, kGene, kIntron}},
        {"chr1", 800, {kAny, kGene, kIntron}},
        {"chr1", 801, {kAny, kOutside}},
        // Each chromosome sees its own genes only.
        {"chr1", 1050, {kAny, kOutside}},
        {"chr2", 150, {kAny, kOutside}},
        {"chr2", 1000, {kAny, kGene, kExon}},
        {"chr2", 1101, {kAny, kOutside}},
    };
    for (const PlaceCase& c : cases) {
        EXPECT_EQ(c.passes, passingLocations(QLatin1String(c.chromosome), c.position))
            << c.chromosome << ":" << c.position;
    }
}

TEST_F(GeneFilterTest, AnyNeverTouchesStorageAndTheOthersNeedAFeatureStore) {
    GixVariant variant;
    variant.startPos = 100;
    GeneFilter filter;
    LogRecorder log;
    GixOpStatusImpl os;
    EXPECT_TRUE(filter.checkVariant(variant, os));
    EXPECT_EQ(QStringList(), log.texts());

    filter.setParameters({{QStringLiteral("LOCATION_PARAMETER"), kOutside}});
    EXPECT_FALSE(filter.checkVariant(variant, os));
    ASSERT_EQ(1, log.recoveryChecks().size());
    EXPECT_TRUE(log.recoveryChecks().first().contains(QStringLiteral("Feature dbi is NULL")));
    EXPECT_FALSE(os.hasError());
}

TEST_F(GeneFilterTest, UnknownLocationPassesNothingAndAbsentKeyKeepsTheLocation) {
    GeneFilter filter;
    filter.setParameters({{QStringLiteral("LOCATION_PARAMETER"), QStringLiteral("exon")}});
    filter.setParameters({});
    EXPECT_EQ(QStringLiteral("exon"), filter.getLocation());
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
    variant.startPos = 99;
    GixOpStatusImpl failed;
    failed.setError(QStringLiteral("earlier failure"));
    for (const QString& location : {kGene, kExon, kIntron, kOutside}) {
        GeneFilter filter;
        filter.setParameters({{QStringLiteral("LOCATION_PARAMETER"), location}});
        filter.setGenomeScope(genome.dbi->getFeatureDbi(), sequenceId(genome.dbi, QStringLiteral("chr1")));
        EXPECT_FALSE(filter.checkVariant(variant, failed)) << location.toStdString();
    }
    EXPECT_EQ(QStringLiteral("earlier failure"), failed.getError());
}

} // namespace
} // namespace Gix
