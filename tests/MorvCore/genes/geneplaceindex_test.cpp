#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <random>
#include <vector>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixdbifactoryids.h"
#include "GixCore/dbi/gixdbiref.h"
#include "GixCore/dbi/gixregion.h"
#include "GixCore/dbi/gixvariant.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "MorvCore/genes/geneinfo.h"
#include "MorvCore/filters/genefilter.h"
#include "MorvCore/genes/geneplaceindex.h"
#include "filterstest.h"

namespace Gix {
namespace {

// One line of a BED file: 0-based, end exclusive.
struct BedInterval {
    const char* name;
    qint64 start;
    qint64 end;

    // A VCF position is 1-based: its base is position - 1 in BED terms.
    bool holds(qint64 vcfPosition) const { return start <= vcfPosition - 1 && vcfPosition - 1 < end; }
};

// tests/data/filters/chr3.gene as a peer tool would have it: the genes,
// their exons and their coding regions, each part named after its gene.
// Coding regions are no exons: they only split their own gene's exons.
const std::vector<BedInterval> kGenesBed = {
    {"GENE1", 100, 400}, {"GENE2", 330, 600}, {"GENE5", 469, 480}, {"GENE3", 650, 700}, {"GENE4", 750, 800},
    {"GENE6", 800, 850}, {"GENE7", 900, 950}, {"GENE8", 960, 980}, {"GENE9", 960, 980},
};
const std::vector<BedInterval> kExonsBed = {
    {"GENE1", 100, 150}, {"GENE1", 200, 250}, {"GENE1", 300, 400}, {"GENE2", 330, 345}, {"GENE2", 379, 420},
    {"GENE2", 550, 600}, {"GENE5", 469, 480}, {"GENE3", 650, 700}, {"GENE6", 800, 810}, {"GENE7", 900, 901},
    {"GENE7", 949, 950}, {"GENE8", 960, 970}, {"GENE9", 970, 980},
};
const std::vector<BedInterval> kCodingBed = {
    {"GENE1", 119, 350}, {"GENE2", 339, 560}, {"GENE5", 471, 478}, {"GENE3", 659, 690}, {"GENE4", 759, 790},
    {"GENE6", 800, 805}, {"GENE7", 900, 950}, {"GENE8", 960, 980}, {"GENE9", 960, 980},
};
// Past the last base of chr3 (1000) and before its first.
constexpr qint64 kFirstPosition = 0;
constexpr qint64 kLastPosition = 1001;

const QString kGene = QStringLiteral("gene");
const QString kExon = QStringLiteral("exon");
const QString kCds = QStringLiteral("cds");
const QString kUtr = QStringLiteral("utr");
const QString kIntron = QStringLiteral("intron");
const QString kIntergenic = QStringLiteral("intergenic");

// Whether a part of `gene` in `parts` holds the position.
bool partHolds(const std::vector<BedInterval>& parts, const BedInterval& gene, qint64 position) {
    return std::any_of(parts.cbegin(), parts.cend(), [&](const BedInterval& part) {
        return qstrcmp(part.name, gene.name) == 0 && part.holds(position);
    });
}

// By brute force over the BED lines: intron when some gene holds the
// position and none of that gene's exons does, whatever another gene has
// there; cds and utr when an exon of some gene holds it, inside or outside
// that gene's coding region; intergenic when no gene holds it.
bool bedPasses(const QString& location, qint64 position) {
    bool inGene = false;
    bool inExon = false;
    bool inCds = false;
    bool inUtr = false;
    bool inIntron = false;
    for (const BedInterval& gene : kGenesBed) {
        if (!gene.holds(position)) {
            continue;
        }
        inGene = true;
        const bool exonHere = partHolds(kExonsBed, gene, position);
        const bool codingHere = partHolds(kCodingBed, gene, position);
        inExon = inExon || exonHere;
        inCds = inCds || (exonHere && codingHere);
        inUtr = inUtr || (exonHere && !codingHere);
        inIntron = inIntron || !exonHere;
    }
    if (location == kGene) {
        return inGene;
    }
    if (location == kExon) {
        return inExon;
    }
    if (location == kCds) {
        return inCds;
    }
    if (location == kUtr) {
        return inUtr;
    }
    if (location == kIntron) {
        return inIntron;
    }
    return !inGene;
}

class GenePlaceIndexTest : public FiltersTest {
protected:
    GixDbiConnection open(const QString& path) {
        GixOpStatusImpl os;
        GixDbiConnection connection(GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), path), false, os);
        EXPECT_FALSE(os.hasError()) << os.getError().toStdString();
        return connection;
    }
};

// Every position of chr3 and one past each end, visited in order, in reverse
// and shuffled: a track need not be sorted.
TEST_F(GenePlaceIndexTest, GeneFilterPassesWhatTheBedIntervalsSay) {
    GixDbiConnection genome = open(createGenome(QStringLiteral("oracle.morvdb"), {QStringLiteral("chr3")}));
    ASSERT_TRUE(genome.isOpen());
    std::vector<qint64> ascending;
    for (qint64 position = kFirstPosition; position <= kLastPosition; position++) {
        ascending.push_back(position);
    }
    std::vector<qint64> shuffled = ascending;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(20240611));
    const std::vector<std::vector<qint64>> orders = {ascending, {ascending.rbegin(), ascending.rend()}, shuffled};

    for (const QString& location : {kGene, kExon, kCds, kUtr, kIntron, kIntergenic}) {
        GeneFilter filter;
        filter.setParameters({{QLatin1String(GeneFilter::kLocationParameter), location}});
        filter.setGenomeScope(genome.dbi->getFeatureDbi(), sequenceId(genome.dbi, QStringLiteral("chr3")));
        int passed = 0;
        for (size_t order = 0; order < orders.size(); order++) {
            for (qint64 position : orders[order]) {
                GixVariant variant;
                variant.startPos = position;
                GixOpStatusImpl os;
                const bool passes = filter.checkVariant(variant, os);
                ASSERT_FALSE(os.hasError()) << os.getError().toStdString();
                EXPECT_EQ(bedPasses(location, position), passes)
                    << location.toStdString() << " at " << position << ", order " << order;
                passed += passes ? 1 : 0;
            }
        }
        // The oracle itself must tell the locations apart.
        EXPECT_GT(passed, 0) << location.toStdString();
        EXPECT_LT(passed, int(orders.size() * ascending.size())) << location.toStdString();
    }
}

// The report's lookup reads genes and exons position by position; the index
// must tell the same at every position, on each fixture chromosome.
TEST_F(GenePlaceIndexTest, PlacesAgreeWithTheGenesThatFindGenesReads) {
    const struct {
        QString genomeFile;
        QString chromosome;
    } chromosomes[] = {
        {QStringLiteral("oracle.morvdb"), QStringLiteral("chr3")},
        {QStringLiteral("genome.morvdb"), QStringLiteral("chr1")},
        {QStringLiteral("genome.morvdb"), QStringLiteral("chr2")},
    };
    for (const auto& each : chromosomes) {
        SCOPED_TRACE(each.chromosome.toStdString());
        const QString path = each.genomeFile == QLatin1String("genome.morvdb")
                                 ? genomePath()
                                 : createGenome(each.genomeFile, {each.chromosome});
        GixDbiConnection genome = open(path);
        ASSERT_TRUE(genome.isOpen());
        const GixDataId sequence = sequenceId(genome.dbi, each.chromosome);
        GixOpStatusImpl os;
        GenePlaceIndex index;
        index.load(genome.dbi->getFeatureDbi(), sequence, os);
        ASSERT_FALSE(os.hasError()) << os.getError().toStdString();
        for (qint64 position = 0; position <= 2001; position++) {
            const QList<GeneInfo> genes = findGenes(GixRegion(position, 1), sequence, genome.dbi->getFeatureDbi(), os);
            ASSERT_FALSE(os.hasError()) << os.getError().toStdString();
            const bool inExon = std::any_of(genes.cbegin(), genes.cend(),
                                            [position](const GeneInfo& gene) { return gene.hasExonAt(position); });
            const bool inIntron = std::any_of(genes.cbegin(), genes.cend(),
                                              [position](const GeneInfo& gene) { return !gene.hasExonAt(position); });
            const GenePlaceIndex::Places places = index.placesAt(position);
            EXPECT_EQ(!genes.isEmpty(), places.inGene) << position;
            EXPECT_EQ(inExon, places.inExon) << position;
            EXPECT_EQ(inIntron, places.inIntron) << position;
        }
    }
}

} // namespace
} // namespace Gix
