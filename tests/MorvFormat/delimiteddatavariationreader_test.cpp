#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

#include "GixCore/dbi/filteredvarianttrack.h"
#include "GixCore/dbi/filtertabledbi.h"
#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixdbifactoryids.h"
#include "GixCore/dbi/gixdbiref.h"
#include "GixCore/dbi/gixsequencedbi.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/util/ioadapterutils.h"
#include "MorvFormat/delimiteddatavariationreader.h"
#include "MorvFormat/variationreaderregistry.h"
#include "support/scopeddbiregistry.h"
#include "support/damagedgzip.h"
#include "support/logrecorder.h"
#include "support/qtprinters.h"
#include "support/scopedioadapterregistry.h"

namespace Gix {
namespace {

// One stored track: its chromosome and its variants as
// "start end ref obs id".
struct TrackContent {
    QString chromosome;
    QStringList variants;
};

class DelimitedDataVariationReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        GixOpStatusImpl os;
        genome = GixDbiConnection(GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), dir.filePath(QStringLiteral("g.morvdb"))),
                                  true, os);
        session = GixDbiConnection(GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), dir.filePath(QStringLiteral("s.morvs"))),
                                   true, os);
        for (const char* name : {"chr1", "chr2"}) {
            addChromosome(QLatin1String(name));
        }
    }

    void addChromosome(const QString& name) {
        GixOpStatusImpl os;
        GixSequence sequence;
        sequence.name = name;
        genome.dbi->getSequenceDbi()->createSequenceObject(sequence, QString(), os);
        sequenceNames.insert(sequence.id, sequence.name);
        ASSERT_FALSE(os.hasError()) << os.getError().toStdString();
    }

    QString read(const QMap<int, VariationColumnRole>& columns, const QString& path, QStringList* warnings = nullptr) {
        DelimitedDataVariationReader reader(columns, QByteArray());
        GixOpStatusImpl os;
        std::unique_ptr<IOAdapter> adapter(IOAdapterUtils::openAdapter(GUrl(path), os));
        EXPECT_NE(nullptr, adapter) << os.getError().toStdString();
        if (adapter != nullptr) {
            reader.readVariants(adapter.get(), session.dbi, genome.dbi, os);
        }
        if (warnings != nullptr) {
            *warnings = os.getWarnings();
        }
        return os.getError();
    }

    QString writeFile(const QString& name, const QByteArray& content) {
        const QString path = writeThroughAdapter(dir.filePath(name), content);
        EXPECT_FALSE(path.isEmpty()) << name.toStdString();
        return path;
    }

    // Tracks in the order of the filtered-track table, each an initial track.
    QList<TrackContent> storedTracks() {
        QList<TrackContent> result;
        GixOpStatusImpl os;
        std::unique_ptr<GixDbiIterator<FilteredVariantTrack>> rows = session.dbi->getFilterTableDbi()->getFilteredTracks(os);
        while (rows->hasNext()) {
            const FilteredVariantTrack row = rows->next();
            EXPECT_EQ(FilteredVariantTrack::initialTrackFilter(), row.filter);
            const GixVariantTrack track = session.dbi->getVariantDbi()->getVariantTrack(row.track, os);
            TrackContent content;
            content.chromosome = sequenceNames.value(track.sequence);
            std::unique_ptr<GixDbiIterator<GixVariant>> variants =
                session.dbi->getVariantDbi()->getVariants(row.track, GixRegion::whole(), os);
            while (variants->hasNext()) {
                const GixVariant v = variants->next();
                content.variants.append(QStringLiteral("%1 %2 %3 %4 %5")
                                            .arg(v.startPos)
                                            .arg(v.endPos)
                                            .arg(QString::fromLatin1(v.refData), QString::fromLatin1(v.obsData), v.publicId));
            }
            result.append(content);
        }
        EXPECT_FALSE(os.hasError()) << os.getError().toStdString();
        return result;
    }

    QTemporaryDir dir;
    ScopedIOAdapterRegistry ioRegistry;
    ScopedDbiRegistry dbiRegistry;
    GixDbiConnection genome;
    GixDbiConnection session;
    QHash<GixDataId, QString> sequenceNames;
};

TEST_F(DelimitedDataVariationReaderTest, SimpleFormatLinesBecomeVariantsOfTheirChromosome) {
    LogRecorder recorder;
    const QString path = testDataPath(QStringLiteral("snp/simple.snp"));
    EXPECT_EQ(QString(), read(DelimitedDataVariationReader::simpleSnpColumns(), path));
    const QList<TrackContent> tracks = storedTracks();
    ASSERT_EQ(2, tracks.size());
    EXPECT_EQ(QStringLiteral("chr1"), tracks.at(0).chromosome);
    EXPECT_EQ((QStringList{QStringLiteral("100 100 A G chrchr1v1"), QStringLiteral("200 200 C T chrchr1v2"),
                           // A doubled separator shifts the later columns by one.
                           QStringLiteral("300 300  G chrchr1v3"),
                           // Four columns: the line break makes an empty fifth.
                           QStringLiteral("500 500 G  chrchr1v4")}),
              tracks.at(0).variants);
    EXPECT_EQ(QStringLiteral("chr2"), tracks.at(1).chromosome);
    EXPECT_EQ(QStringList{QStringLiteral("700 700 T C chrchr2v1")}, tracks.at(1).variants);
    EXPECT_EQ(1, recorder.texts()
                     .filter(QStringLiteral("Warning! SNP from %1 doesn't have any chrID and skipped").arg(GUrl(path).getURLString()))
                     .size());
}

TEST_F(DelimitedDataVariationReaderTest, VcfTracksFollowTheFileOrderAndKeepIds) {
    EXPECT_EQ(QString(), read(DelimitedDataVariationReader::vcf4Columns(), testDataPath(QStringLiteral("snp/two_chromosomes.vcf"))));
    const QList<TrackContent> tracks = storedTracks();
    ASSERT_EQ(2, tracks.size());
    EXPECT_EQ(QStringLiteral("chr2"), tracks.at(0).chromosome);
    EXPECT_EQ((QStringList{QStringLiteral("150 0 A G rs1"), QStringLiteral("250 0 G A .")}), tracks.at(0).variants);
    EXPECT_EQ(QStringLiteral("chr1"), tracks.at(1).chromosome);
    // The last line has no line break and still counts.
    EXPECT_EQ((QStringList{QStringLiteral("100 0 C T ."), QStringLiteral("120 0 T C rs9")}), tracks.at(1).variants);
}

// Variants are stored in batches as they are read; runs of chromosomes that
// alternate, each longer than a batch, still make one track per chromosome
// in file order, numbered per chromosome.
TEST_F(DelimitedDataVariationReaderTest, LargeFileWithAlternatingChromosomesKeepsEachOrder) {
    QByteArray content;
    QStringList expected[2];
    for (int line = 0; line < 26000; line++) {
        const int chromosome = (line / 12000) % 2;
        const QByteArray position = QByteArray::number(line);
        content += "chr" + QByteArray::number(chromosome + 1) + "\t" + position + "\t" + position + "\tA\tG\n";
        expected[chromosome].append(QStringLiteral("%1 %1 A G chrchr%2v%3")
                                        .arg(line)
                                        .arg(chromosome + 1)
                                        .arg(expected[chromosome].size() + 1));
    }
    EXPECT_EQ(QString(), read(DelimitedDataVariationReader::simpleSnpColumns(), writeFile(QStringLiteral("runs.snp"), content)));
    const QList<TrackContent> tracks = storedTracks();
    ASSERT_EQ(2, tracks.size());
    EXPECT_EQ(QStringLiteral("chr1"), tracks.at(0).chromosome);
    EXPECT_TRUE(expected[0] == tracks.at(0).variants);
    EXPECT_EQ(QStringLiteral("chr2"), tracks.at(1).chromosome);
    EXPECT_TRUE(expected[1] == tracks.at(1).variants);
}

TEST_F(DelimitedDataVariationReaderTest, WideSampleColumnsDoNotMakeALineTooLong) {
    QByteArray content("#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT");
    for (int sample = 0; sample < 2500; sample++) {
        content += "\tS" + QByteArray::number(sample);
    }
    content += '\n';
    for (int line = 0; line < 30; line++) {
        QByteArray record = "chr1\t" + QByteArray::number(1000 + line) + "\t.\tA\tG\t50\tPASS\t.\tGT";
        while (record.size() < 20000) {
            record += "\t0|1";
        }
        content += record + '\n';
    }
    EXPECT_EQ(QString(), read(DelimitedDataVariationReader::vcf4Columns(), writeFile(QStringLiteral("wide.vcf.gz"), content)));
    const QList<TrackContent> tracks = storedTracks();
    ASSERT_EQ(1, tracks.size());
    ASSERT_EQ(30, tracks.first().variants.size());
    EXPECT_EQ(QStringLiteral("1029 0 A G ."), tracks.first().variants.last());
}

TEST_F(DelimitedDataVariationReaderTest, BadFilesStoreNothing) {
    const QByteArray longAllele(5000, 'A');
    QByteArray vcfContent;
    for (int line = 0; line < 20000; line++) {
        vcfContent += "chr1\t" + QByteArray::number(line * 7919 % 100003) + "\t.\tA\tG\t50\tPASS\t.\n";
    }
    struct Case {
        QString path;
        QString errorStart;
    };
    std::vector<Case> cases = {
        {writeFile(QStringLiteral("long.vcf"), "chr1\t100\t.\tA\tG\nchr1\t200\t.\t" + longAllele + "\tG\t50\n"),
         QStringLiteral("%1, line 2: Line is too long").arg(dir.filePath(QStringLiteral("long.vcf")))},
    };
    for (GzipDamage damage : {GzipDamage::Truncated, GzipDamage::Corrupt}) {
        const QString path = writeFile(QStringLiteral("damaged%1.vcf.gz").arg(static_cast<int>(damage)), vcfContent);
        EXPECT_TRUE(damageGzipFile(path, damage));
        cases.push_back({path, gzipDamageErrorStart(damage) + path});
    }
    for (const Case& c : cases) {
        const QString error = read(DelimitedDataVariationReader::vcf4Columns(), c.path);
        EXPECT_TRUE(error.startsWith(c.errorStart)) << error.toStdString();
        EXPECT_TRUE(storedTracks().isEmpty()) << c.path.toStdString();
    }
}

// Files and genomes disagree on the "chr" prefix and on the name of the
// mitochondrion; a name the genome has as it stands wins.
TEST_F(DelimitedDataVariationReaderTest, ChromosomeNamesMatchWithOrWithoutChr) {
    for (const char* name : {"chrX", "chrM", "7", "chr2_alt", "2_alt"}) {
        addChromosome(QLatin1String(name));
    }
    const QByteArray content("##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\n"
                             "1\t10\t.\tA\tG\nX\t20\t.\tA\tG\nMT\t30\t.\tA\tG\nchr7\t40\t.\tA\tG\n"
                             "2\t50\t.\tA\tG\nchr2\t60\t.\tA\tG\nchr2_alt\t70\t.\tA\tG\n2_alt\t80\t.\tA\tG\n");
    QStringList warnings;
    EXPECT_EQ(QString(), read(DelimitedDataVariationReader::vcf4Columns(), writeFile(QStringLiteral("ensembl.vcf"), content),
                              &warnings));
    EXPECT_EQ(QStringList(), warnings);
    QStringList stored;
    for (const TrackContent& track : storedTracks()) {
        stored.append(track.chromosome + QLatin1Char(':') + track.variants.join(QLatin1Char(',')));
    }
    EXPECT_EQ((QStringList{QStringLiteral("chr1:10 0 A G ."), QStringLiteral("chrX:20 0 A G ."),
                           QStringLiteral("chrM:30 0 A G ."), QStringLiteral("7:40 0 A G ."),
                           QStringLiteral("chr2:50 0 A G .,60 0 A G ."), QStringLiteral("chr2_alt:70 0 A G ."),
                           QStringLiteral("2_alt:80 0 A G .")}),
              stored);
}

// Records of unknown chromosomes are skipped and counted.
TEST_F(DelimitedDataVariationReaderTest, UnmatchedChromosomesAreSkippedAndCounted) {
    const QString partly = writeFile(QStringLiteral("partly.vcf"),
                                     "chr1\t10\t.\tA\tG\nchrUn_1\t20\t.\tA\tG\nchrUn_1\t30\t.\tA\tG\n"
                                     "GL000192.1\t40\t.\tA\tG\n");
    QStringList warnings;
    EXPECT_EQ(QString(), read(DelimitedDataVariationReader::vcf4Columns(), partly, &warnings));
    EXPECT_EQ(QStringList{QStringLiteral("3 SNPs of %1 name chromosomes the genome lacks and were skipped: "
                                         "chrUn_1, GL000192.1")
                              .arg(partly)},
              warnings);
    ASSERT_EQ(1, storedTracks().size());
}

// A session without its SNPs is no success: the file is of another genome,
// or names its chromosomes otherwise, and the user must hear which.
TEST_F(DelimitedDataVariationReaderTest, AFileMatchingNoChromosomeFails) {
    QByteArray foreign;
    for (int i = 1; i <= 8; i++) {
        foreign += "scaffold" + QByteArray::number(i) + "\t10\t.\tA\tG\n";
    }
    const QString none = writeFile(QStringLiteral("none.vcf"), foreign);
    EXPECT_EQ(QStringLiteral("No record of %1 names a chromosome of the genome: the file names scaffold1, scaffold2, "
                             "scaffold3, scaffold4, scaffold5, ...; the genome has chr1, chr2")
                  .arg(none),
              read(DelimitedDataVariationReader::vcf4Columns(), none));
    EXPECT_TRUE(storedTracks().isEmpty());
}

TEST(VariationReaderRegistryTest, RegistersBothFormatsSortedAndKeepsTheFirstOfAName) {
    VariationReaderRegistry registry;
    auto* first = new DelimitedDataVariationReader(DelimitedDataVariationReader::simpleSnpColumns(), QByteArray());
    registry.registerReader(QStringLiteral("VCF4"), first);
    registry.registerReader(QStringLiteral("VCF4"),
                            new DelimitedDataVariationReader(DelimitedDataVariationReader::vcf4Columns(), QByteArray()));
    registry.registerReader(QStringLiteral("Simple SNP format"),
                            new DelimitedDataVariationReader(DelimitedDataVariationReader::simpleSnpColumns(), QByteArray()));
    EXPECT_EQ((QStringList{QStringLiteral("Simple SNP format"), QStringLiteral("VCF4")}), registry.readerNames());
    EXPECT_EQ(first, registry.getReader(QStringLiteral("VCF4")));
    EXPECT_EQ(nullptr, registry.getReader(QStringLiteral("BED")));

    LogRecorder recorder;
    VariationReaderRegistry::registerBuiltInReaders();
    EXPECT_EQ(1, recorder.recoveryChecks().filter(QStringLiteral("VariationReader registry is NULL")).size());
}

} // namespace
} // namespace Gix
