#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <QTemporaryDir>

#include <memory>

#include "GixCore/dbi/filteredvarianttrack.h"
#include "GixCore/dbi/filtertabledbi.h"
#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixdbifactoryids.h"
#include "GixCore/dbi/gixdbiref.h"
#include "GixCore/dbi/gixsequence.h"
#include "GixCore/dbi/gixsequencedbi.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/util/ioadapterutils.h"
#include "MorvFormat/delimiteddatavariationreader.h"
#include "MorvFormat/variantgenomecheck.h"
#include "MorvFormat/variantlistwriter.h"
#include "MorvFormat/variationreaderregistry.h"
#include "support/scopeddbiregistry.h"
#include "support/damagedgzip.h"
#include "support/logrecorder.h"
#include "support/qtprinters.h"
#include "support/scopedioadapterregistry.h"

namespace Gix {
namespace {

enum class Format { Simple, Vcf };

// One stored track: its chromosome and its variants as
// "start end ref obs id".
struct TrackContent {
    // Looked up in sequenceNames, so it is empty for a track whose sequence was not added through
    // addChromosome.
    QString chromosome;
    // An empty ref or obs leaves two spaces side by side, as in "3 3  G chrchr1v3", so the
    // position of the later fields holds.
    QStringList variants;
};

// The bases of a FASTA file of one record.
QByteArray fastaBases(const QString& path) {
    QByteArray bases;
    for (const QByteArray& line : fileBytes(path).split('\n')) {
        // Only header lines are dropped, so the bases of a second record would run on from the
        // first. Trimming also takes off the CR of a CR LF file.
        if (!line.startsWith('>')) {
            bases += line.trimmed();
        }
    }
    return bases;
}

// The genome holds chr1 (ACGTACGTACGGCCAAT) and chr2 (TTTTAAAACC), the
// bases of tests/data/genome.
class DelimitedDataVariationReaderTest : public ::testing::Test {
protected:
    // Both databases are created anew for each test. The genome then serves every read of the
    // test, while newSession() can put a fresh session in place of this one.
    void SetUp() override {
        GixOpStatusImpl os;
        genome = GixDbiConnection(GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), dir.filePath(QStringLiteral("g.morvdb"))),
                                  true, os);
        session = GixDbiConnection(GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), dir.filePath(QStringLiteral("s.morvs"))),
                                   true, os);
        for (const char* name : {"chr1", "chr2"}) {
            addChromosome(QLatin1String(name),
                          fastaBases(testDataPath(QStringLiteral("genome/%1.fa").arg(QLatin1String(name)))));
        }
    }

    void addChromosome(const QString& name, const QByteArray& bases) {
        GixOpStatusImpl os;
        GixSequence sequence;
        sequence.name = name;
        GixSequenceDbi* sequences = genome.dbi->getSequenceDbi();
        // The sequence is created empty, and that call supplies the id under which the bases go
        // in. The region 0, 0 replaces nothing at the start, so the bases are inserted whole.
        sequences->createSequenceObject(sequence, QString(), os);
        sequences->updateSequenceData(sequence.id, GixRegion(0, 0), bases, os);
        sequenceNames.insert(sequence.id, sequence.name);
        // A failed ASSERT leaves only this function, not the test that called it.
        ASSERT_FALSE(os.hasError()) << os.getError().toStdString();
    }

    // Reads with the reader registered for `format`.
    QString read(Format format, const QString& path, QStringList* warnings = nullptr,
                 ReferenceCheck referenceCheck = ReferenceCheck::Error) {
        const std::unique_ptr<DelimitedDataVariationReader> reader =
            format == Format::Vcf ? DelimitedDataVariationReader::createVcf4Reader()
                                  : DelimitedDataVariationReader::createSimpleSnpReader();
        GixOpStatusImpl os;
        std::unique_ptr<IOAdapter> adapter(IOAdapterUtils::openAdapter(GUrl(path), os));
        EXPECT_NE(nullptr, adapter) << os.getError().toStdString();
        if (adapter != nullptr) {
            lastRefusedForReferences = reader->readVariants(adapter.get(), session.dbi, genome.dbi, referenceCheck, os);
        }
        if (warnings != nullptr) {
            *warnings = os.getWarnings();
        }
        return os.getError();
    }

    // Starts the next read on a session of its own.
    void newSession(const QString& name) {
        GixOpStatusImpl os;
        // The assignment lets go of the previous session's connection. Callers pass a name not
        // used before in the test, so that tracks of an earlier read cannot mix with the new ones.
        session = GixDbiConnection(GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), dir.filePath(name)), true, os);
        ASSERT_FALSE(os.hasError()) << os.getError().toStdString();
    }

    // Every stored variant as "chromosome:start ref", track after track.
    QStringList storedPlaces() {
        QStringList places;
        for (const TrackContent& track : storedTracks()) {
            for (const QString& variant : track.variants) {
                // split() keeps empty parts, so field 2 is the ref even when it is empty: "5 0 A G
                // ." on chr1 gives "chr1:5 A".
                const QStringList fields = variant.split(QLatin1Char(' '));
                places.append(track.chromosome + QLatin1Char(':') + fields.at(0) + QLatin1Char(' ') + fields.at(2));
            }
        }
        return places;
    }

    QString writeFile(const QString& name, const QByteArray& content) {
        // Written through an adapter, so that a name ending in ".gz" yields a gzip file that
        // damageGzipFile can then harm.
        const QString path = writeThroughAdapter(dir.filePath(name), content);
        EXPECT_FALSE(path.isEmpty()) << name.toStdString();
        return path;
    }

    // Tracks in the order of the filtered-track table, each an initial track.
    QList<TrackContent> storedTracks() {
        QList<TrackContent> result;
        GixOpStatusImpl os;
        // The rows of this table give the order of the tracks. Each row names a track by id; the
        // track leads to its chromosome and, through a second query, to its variants.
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
                // The three texts go in with one arg() call, which fills its markers in a single
                // pass: a percent sign in the data is not taken for a marker.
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
    bool lastRefusedForReferences = false;
};

TEST_F(DelimitedDataVariationReaderTest, SimpleFormatLinesBecomeVariantsOfTheirChromosome) {
    LogRecorder recorder;
    const QString path = testDataPath(QStringLiteral("snp/simple.snp"));
    EXPECT_EQ(QString(), read(Format::Simple, path));
    const QList<TrackContent> tracks = storedTracks();
    ASSERT_EQ(2, tracks.size());
    EXPECT_EQ(QStringLiteral("chr1"), tracks.at(0).chromosome);
    EXPECT_EQ((QStringList{QStringLiteral("1 1 A G chrchr1v1"), QStringLiteral("2 2 C T chrchr1v2"),
                           // A doubled separator shifts the later columns by one.
                           QStringLiteral("3 3  G chrchr1v3"),
                           // Four columns: the line break makes an empty fifth.
                           QStringLiteral("7 7 G  chrchr1v4")}),
              tracks.at(0).variants);
    EXPECT_EQ(QStringLiteral("chr2"), tracks.at(1).chromosome);
    EXPECT_EQ(QStringList{QStringLiteral("1 1 T C chrchr2v1")}, tracks.at(1).variants);
    EXPECT_EQ(1, recorder.texts()
                     .filter(QStringLiteral("Warning! SNP from %1 doesn't have any chrID and skipped").arg(GUrl(path).getURLString()))
                     .size());
}

TEST_F(DelimitedDataVariationReaderTest, VcfTracksFollowTheFileOrderAndKeepIds) {
    EXPECT_EQ(QString(), read(Format::Vcf, testDataPath(QStringLiteral("snp/two_chromosomes.vcf"))));
    const QList<TrackContent> tracks = storedTracks();
    ASSERT_EQ(2, tracks.size());
    EXPECT_EQ(QStringLiteral("chr2"), tracks.at(0).chromosome);
    EXPECT_EQ((QStringList{QStringLiteral("7 0 A G rs1"), QStringLiteral("9 0 C A .")}), tracks.at(0).variants);
    EXPECT_EQ(QStringLiteral("chr1"), tracks.at(1).chromosome);
    // The last line has no line break and still counts.
    EXPECT_EQ((QStringList{QStringLiteral("1 0 A T ."), QStringLiteral("17 0 T C rs9")}), tracks.at(1).variants);
}

// Variants are stored in batches as they are read; runs of chromosomes that
// alternate, each longer than a batch, still make one track per chromosome
// in file order, numbered per chromosome.
TEST_F(DelimitedDataVariationReaderTest, LargeFileWithAlternatingChromosomesKeepsEachOrder) {
    constexpr int kLines = 26000;
    for (const char* name : {"chr3", "chr4"}) {
        addChromosome(QLatin1String(name), QByteArray(kLines, 'A'));
    }
    QByteArray content;
    QStringList expected[2];
    for (int line = 1; line <= kLines; line++) {
        const int chromosome = (line / 12000) % 2;
        const QByteArray position = QByteArray::number(line);
        content += "chr" + QByteArray::number(chromosome + 3) + "\t" + position + "\t" + position + "\tA\tG\n";
        expected[chromosome].append(QStringLiteral("%1 %1 A G chrchr%2v%3")
                                        .arg(line)
                                        .arg(chromosome + 3)
                                        .arg(expected[chromosome].size() + 1));
    }
    EXPECT_EQ(QString(), read(Format::Simple, writeFile(QStringLiteral("runs.snp"), content)));
    const QList<TrackContent> tracks = storedTracks();
    ASSERT_EQ(2, tracks.size());
    EXPECT_EQ(QStringLiteral("chr3"), tracks.at(0).chromosome);
    EXPECT_TRUE(expected[0] == tracks.at(0).variants);
    EXPECT_EQ(QStringLiteral("chr4"), tracks.at(1).chromosome);
    EXPECT_TRUE(expected[1] == tracks.at(1).variants);
}

// Lines of a cohort are some ten kilobytes, each held whole.
TEST_F(DelimitedDataVariationReaderTest, WideSampleColumnsDoNotMakeALineTooLong) {
    constexpr int kSamples = 2500;
    QByteArray content("#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT");
    for (int sample = 0; sample < kSamples; sample++) {
        content += "\tS" + QByteArray::number(sample);
    }
    content += '\n';
    addChromosome(QStringLiteral("chr3"), QByteArray(2000, 'A'));
    for (int line = 0; line < 30; line++) {
        QByteArray record = "chr3\t" + QByteArray::number(1000 + line) + "\t.\tA\tG\t50\tPASS\t.\tGT";
        for (int sample = 0; sample < kSamples; sample++) {
            record += "\t0|1";
        }
        content += record + '\n';
    }
    EXPECT_EQ(QString(), read(Format::Vcf, writeFile(QStringLiteral("wide.vcf.gz"), content)));
    const QList<TrackContent> tracks = storedTracks();
    ASSERT_EQ(1, tracks.size());
    ASSERT_EQ(30, tracks.first().variants.size());
    EXPECT_EQ(QStringLiteral("1029 0 A G ."), tracks.first().variants.last());
}

// A record the file cannot mean as written is an error naming the file and
// line, wherever it stands, and the file stores nothing.
TEST_F(DelimitedDataVariationReaderTest, BadFilesStoreNothing) {
    QByteArray vcfContent;
    for (int line = 0; line < 20000; line++) {
        vcfContent += "chr1\t" + QByteArray::number(line * 7919 % 100003) + "\t.\tA\tG\t50\tPASS\t.\n";
    }
    struct Case {
        Format format;
        QString path;
        QString errorStart;
    };
    const auto written = [this](const char* name, const QByteArray& content) {
        return writeFile(QLatin1String(name), content);
    };
    const auto lineError = [this](const char* name, int line, const QString& message) {
        return QStringLiteral("%1, line %2: %3").arg(dir.filePath(QLatin1String(name))).arg(line).arg(message);
    };
    std::vector<Case> cases = {
        // Without its ALT in the middle and at the end of the file, where
        // the line break is missing too.
        {Format::Vcf, written("no_alt.vcf", "chr1\t2\t.\tC\tT\nchr1\t3\t.\tG\nchr1\t4\t.\tT\tA\n"),
         lineError("no_alt.vcf", 2, QStringLiteral("4 tab-separated columns where 5 are needed"))},
        {Format::Vcf, written("last_no_alt.vcf", "#CHROM\tPOS\tID\tREF\tALT\nchr1\t2\t.\tC\tT\nchr1\t3\t.\tG"),
         lineError("last_no_alt.vcf", 3, QStringLiteral("4 tab-separated columns where 5 are needed"))},
        // Columns separated by spaces are one column.
        {Format::Vcf, written("spaces.vcf", "chr1 2 . C T\n"),
         lineError("spaces.vcf", 1, QStringLiteral("1 tab-separated columns where 5 are needed"))},
        {Format::Simple, written("backwards.snp", "chr1\t2\t2\tC\tT\nchr1\t6\t5\tT\tC\n"),
         lineError("backwards.snp", 2, QStringLiteral("End position 5 lies before start position 6"))},
        // A record of another number of samples than the header names.
        {Format::Vcf,
         written("samples.vcf", "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ta\tb\n"
                                "chr1\t2\t.\tC\tT\t50\tPASS\t.\tGT\t0/1\t1/1\n"
                                "chr1\t3\t.\tG\tA\t50\tPASS\t.\tGT\t0/1\n"),
         lineError("samples.vcf", 3, QString())},
    };
    for (GzipDamage damage : {GzipDamage::Truncated, GzipDamage::Corrupt}) {
        const QString path = writeFile(QStringLiteral("damaged%1.vcf.gz").arg(static_cast<int>(damage)), vcfContent);
        EXPECT_TRUE(damageGzipFile(path, damage));
        cases.push_back({Format::Vcf, path, gzipDamageErrorStart(damage) + path});
    }
    for (const Case& c : cases) {
        const QString error = read(c.format, c.path);
        EXPECT_TRUE(error.startsWith(c.errorStart)) << error.toStdString();
        EXPECT_TRUE(storedTracks().isEmpty()) << c.path.toStdString();
    }
}

// What the header does not declare, or declares otherwise, is kept and told
// once per kind of trouble: how many records, and the first line.
TEST_F(DelimitedDataVariationReaderTest, ValuesKeptAsTextAreCountedInOneWarningEach) {
    const QString path = writeFile(QStringLiteral("odd.vcf"),
                                   "##fileformat=VCFv4.2\n"
                                   "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
                                   "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
                                   "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ta\n"
                                   "chr1\t1\t.\tA\tG\t50\tPASS\tDP=3\tGT\t0/1\n"
                                   "chr1\t2\t.\tC\tT\t50\tPASS\tDP=3;XY=a\tGT\t0/1\n"
                                   "chr1\t3\t.\tG\tA\t50\tPASS\tDP=deep\tGT\t0/1\n"
                                   "chr1\t4\t.\tT\tC\t50\tPASS\tXY=b\tGT\t0/3\n");
    QStringList warnings;
    EXPECT_EQ(QString(), read(Format::Vcf, path, &warnings));
    EXPECT_EQ((QStringList{QStringLiteral("2 records of %1 have INFO keys the header does not declare (first: line 6): "
                                          "XY; they were kept as text")
                               .arg(path),
                           QStringLiteral("1 record of %1 has values that are not of their declared type (line 7); "
                                          "they were kept as text")
                               .arg(path),
                           QStringLiteral("1 record of %1 has GT alleles beyond its ALT alleles (line 8); they were "
                                          "kept as text")
                               .arg(path)}),
              warnings);
    EXPECT_EQ(4, storedPlaces().size());
}

// A 6 kb insertion and an ID of 5,000 bytes are records like any other; so
// is a simple-format line of that length.
TEST_F(DelimitedDataVariationReaderTest, RecordsOfAnyLengthAreRead) {
    const QByteArray insertion = 'T' + QByteArray(6000, 'G');
    const QByteArray longId = "rs" + QByteArray(5000, '7');
    const QString vcf = writeFile(QStringLiteral("long.vcf"), "chr1\t2\t.\tC\t" + insertion + "\t50\tPASS\t.\n" +
                                                                  "chr1\t4\t" + longId + "\tT\tA\t50\tPASS\t.\n");
    EXPECT_EQ(QString(), read(Format::Vcf, vcf));
    ASSERT_EQ(1, storedTracks().size());
    EXPECT_EQ((QStringList{QStringLiteral("2 0 C %1 .").arg(QString::fromLatin1(insertion)),
                           QStringLiteral("4 0 T A %1").arg(QString::fromLatin1(longId))}),
              storedTracks().first().variants);

    newSession(QStringLiteral("long_simple.morvs"));
    const QString simple = writeFile(QStringLiteral("long.snp"), "chr1\t2\t2\tC\t" + insertion + "\n");
    EXPECT_EQ(QString(), read(Format::Simple, simple));
    ASSERT_EQ(1, storedTracks().size());
    EXPECT_EQ(QStringList{QStringLiteral("2 2 C %1 chrchr1v1").arg(QString::fromLatin1(insertion))},
              storedTracks().first().variants);
}

// VCF columns are separated by tabs only: an ID may hold a space. The file
// is UTF-8, and its byte order mark is no part of the first chromosome.
TEST_F(DelimitedDataVariationReaderTest, VcfIsTabSeparatedUtf8WithAnOptionalByteOrderMark) {
    addChromosome(QStringLiteral("chrü"), "ACGTACGT");
    const QString path = testDataPath(QStringLiteral("snp/utf8_bom.vcf"));
    QStringList warnings;
    EXPECT_EQ(QString(), read(Format::Vcf, path, &warnings));
    EXPECT_EQ(QStringList(), warnings);
    QStringList stored;
    for (const TrackContent& track : storedTracks()) {
        stored.append(track.chromosome + QLatin1Char(':') + track.variants.join(QLatin1Char(',')));
    }
    const QStringList expected{QStringLiteral("chr1:1 0 A G rs 1"), QStringLiteral("chrü:3 0 G A rsé,5 0 A C .")};
    EXPECT_EQ(expected, stored);

    // Exported and read again, the names stay as they were.
    QFile exported(dir.filePath(QStringLiteral("exported.vcf")));
    ASSERT_TRUE(exported.open(QIODevice::WriteOnly));
    {
        QTextStream out(&exported);
        VariantListWriter writer(VariantListWriter::Format::Vcf, out);
        GixOpStatusImpl os;
        writer.writeHeader(VariantListWriter::genomeContigs(genome.dbi, os));
        for (const TrackContent& track : storedTracks()) {
            for (const QString& variant : track.variants) {
                const QStringList fields = variant.split(QLatin1Char(' '));
                GixVariant v;
                v.startPos = fields.at(0).toLongLong();
                v.refData = fields.at(2).toLatin1();
                v.obsData = fields.at(3).toLatin1();
                v.publicId = fields.mid(4).join(QLatin1Char(' '));
                writer.write(track.chromosome, v);
            }
        }
    }
    exported.close();
    newSession(QStringLiteral("again.morvs"));
    EXPECT_EQ(QString(), read(Format::Vcf, exported.fileName()));
    stored.clear();
    for (const TrackContent& track : storedTracks()) {
        stored.append(track.chromosome + QLatin1Char(':') + track.variants.join(QLatin1Char(',')));
    }
    EXPECT_EQ(expected, stored);
}

// Bytes that are no UTF-8 (a file written as Latin-1) are stored as U+FFFD,
// with a word about it.
TEST_F(DelimitedDataVariationReaderTest, IdsThatAreNotUtf8AreStoredWithAWarning) {
    const QString path = writeFile(QStringLiteral("latin1.vcf"), "chr1\t1\trs\xE9\tA\tG\nchr1\t2\trs2\tC\tG\n");
    QStringList warnings;
    EXPECT_EQ(QString(), read(Format::Vcf, path, &warnings));
    EXPECT_EQ(QStringList{QStringLiteral("1 SNP of %1 has an ID that is not valid UTF-8 (line 1); its invalid bytes "
                                         "were stored as U+FFFD")
                              .arg(path)},
              warnings);
    ASSERT_EQ(1, storedTracks().size());
    EXPECT_EQ((QStringList{QStringLiteral("1 0 A G rs\uFFFD"), QStringLiteral("2 0 C G rs2")}),
              storedTracks().first().variants);
}

// A last line without its line break reads as it would with one.
TEST_F(DelimitedDataVariationReaderTest, SimpleFormatLastLineWithoutALineBreakIsRead) {
    EXPECT_EQ(QString(), read(Format::Simple, testDataPath(QStringLiteral("snp/unterminated.snp"))));
    ASSERT_EQ(1, storedTracks().size());
    // Four columns: the missing line break still makes an empty fifth.
    EXPECT_EQ((QStringList{QStringLiteral("1 1 A G chrchr1v1"), QStringLiteral("7 7 G  chrchr1v2")}),
              storedTracks().first().variants);
}

// An end that is no number is read as 0, no end, as the format has always
// read it; the record keeps its place by its start, and the file says so.
TEST_F(DelimitedDataVariationReaderTest, SimpleFormatEndsThatAreNoNumbersAreNoEndsWithAWarning) {
    const QString path = writeFile(QStringLiteral("ends.snp"), "chr1 1 0 A G\nchr1 2 . C T\nchr1 3 x G A\nchr1 4 4 T C\n");
    QStringList warnings;
    EXPECT_EQ(QString(), read(Format::Simple, path, &warnings));
    EXPECT_EQ(QStringList{QStringLiteral("2 SNPs of %1 have end positions that are not numbers (first: line 2); they "
                                         "were read as no end")
                              .arg(path)},
              warnings);
    ASSERT_EQ(1, storedTracks().size());
    EXPECT_EQ((QStringList{QStringLiteral("1 0 A G chrchr1v1"), QStringLiteral("2 0 C T chrchr1v2"),
                           QStringLiteral("3 0 G A chrchr1v3"), QStringLiteral("4 4 T C chrchr1v4")}),
              storedTracks().first().variants);
}

// Files and genomes disagree on the "chr" prefix and on the name of the
// mitochondrion; a name the genome has as it stands wins.
TEST_F(DelimitedDataVariationReaderTest, ChromosomeNamesMatchWithOrWithoutChr) {
    for (const char* name : {"chrX", "chrM", "7", "chr2_alt", "2_alt"}) {
        addChromosome(QLatin1String(name), QByteArray(100, 'A'));
    }
    const QByteArray content("##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\n"
                             "1\t5\t.\tA\tG\nX\t20\t.\tA\tG\nMT\t30\t.\tA\tG\nchr7\t40\t.\tA\tG\n"
                             "2\t5\t.\tA\tG\nchr2\t6\t.\tA\tG\nchr2_alt\t70\t.\tA\tG\n2_alt\t80\t.\tA\tG\n");
    QStringList warnings;
    EXPECT_EQ(QString(), read(Format::Vcf, writeFile(QStringLiteral("ensembl.vcf"), content),
                              &warnings));
    EXPECT_EQ(QStringList(), warnings);
    QStringList stored;
    for (const TrackContent& track : storedTracks()) {
        stored.append(track.chromosome + QLatin1Char(':') + track.variants.join(QLatin1Char(',')));
    }
    EXPECT_EQ((QStringList{QStringLiteral("chr1:5 0 A G ."), QStringLiteral("chrX:20 0 A G ."),
                           QStringLiteral("chrM:30 0 A G ."), QStringLiteral("7:40 0 A G ."),
                           QStringLiteral("chr2:5 0 A G .,6 0 A G ."), QStringLiteral("chr2_alt:70 0 A G ."),
                           QStringLiteral("2_alt:80 0 A G .")}),
              stored);
}

// Records of unknown chromosomes are skipped and counted.
TEST_F(DelimitedDataVariationReaderTest, UnmatchedChromosomesAreSkippedAndCounted) {
    const QString partly = writeFile(QStringLiteral("partly.vcf"),
                                     "chr1\t5\t.\tA\tG\nchrUn_1\t20\t.\tA\tG\nchrUn_1\t30\t.\tA\tG\n"
                                     "GL000192.1\t40\t.\tA\tG\n");
    QStringList warnings;
    EXPECT_EQ(QString(), read(Format::Vcf, partly, &warnings));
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
              read(Format::Vcf, none));
    EXPECT_TRUE(storedTracks().isEmpty());
}

// Records are held against the genome: one outside its chromosome is
// skipped, a REF is compared with the bases it names. chr3 is soft-masked
// and ends in N.
TEST_F(DelimitedDataVariationReaderTest, RecordsOutsideTheirChromosomeAreSkippedAndRefsComparedWithTheGenome) {
    addChromosome(QStringLiteral("chr3"), "acgtacgtNNNN");
    const Format vcf = Format::Vcf;
    const Format simple = Format::Simple;
    struct Case {
        const char* name;
        Format format;
        // Data lines, or a file under tests/data when it starts with "@".
        QByteArray content;
        QStringList stored;
        // %1 is the file.
        QStringList warnings;
        QString error = QString();
    };
    const std::vector<Case> cases = {
        {"ends", vcf, "chr1\t0\t.\tA\tG\nchr1\t-3\t.\tA\tG\nchr1\t18\t.\tA\tG\nchr1\t17\t.\tT\tG\nchr2\t10\t.\tC\tG\n",
         {QStringLiteral("chr1:17 T"), QStringLiteral("chr2:10 C")},
         {QStringLiteral("3 SNPs of %1 lie outside their chromosome and were skipped (first: chr1:0 at line 1)")}},
        {"multi-base REF", vcf, "chr1\t15\t.\tAAT\tG\nchr1\t16\t.\tATG\tG\n", {QStringLiteral("chr1:15 AAT")},
         {QStringLiteral("1 SNP of %1 lies outside its chromosome and was skipped (chr1:16 at line 2)")}},
        // An end of 0 is no end: the start alone is judged.
        {"simple format end", simple,
         "chr1\t5\t5\tA\tG\nchr1\t5\t18\tA\tG\nchr1\t6\t0\tC\tG\nchr1\t18\t0\tA\tG\n",
         {QStringLiteral("chr1:5 A"), QStringLiteral("chr1:6 C")},
         {QStringLiteral("2 SNPs of %1 lie outside their chromosome and were skipped (first: chr1:5 at line 2)")}},
        {"negative VCF position", vcf, "@bad/negative_position.vcf", {QStringLiteral("chr1:3 G"), QStringLiteral("chr2:4 T")},
         {QStringLiteral("1 SNP of %1 lies outside its chromosome and was skipped (chr1:-5 at line 5)")}},
        {"VCF position past 2^31", vcf, "@bad/huge_position.vcf", {QStringLiteral("chr1:3 G"), QStringLiteral("chr2:4 T")},
         {QStringLiteral("1 SNP of %1 lies outside its chromosome and was skipped (chr1:2147483648 at line 5)")}},
        {"negative simple position", simple, "@bad/negative_position.snp",
         {QStringLiteral("chr1:3 G"), QStringLiteral("chr2:4 T")},
         {QStringLiteral("1 SNP of %1 lies outside its chromosome and was skipped (chr1:-5 at line 3)")}},
        {"simple end past 2^32", simple, "@bad/huge_position.snp", {QStringLiteral("chr1:3 G"), QStringLiteral("chr2:4 T")},
         {QStringLiteral("1 SNP of %1 lies outside its chromosome and was skipped (chr1:7 at line 3)")}},
        {"nothing inside", vcf, "chr1\t18\t.\tA\tG\nchr2\t0\t.\tT\tG\n", {}, {},
         QStringLiteral("No SNP of %1 lies inside its chromosome (first: chr1:18 at line 1); the file may be from "
                        "another genome assembly")},
        {"lowercase genome", vcf, "chr3\t1\t.\tA\tG\nchr3\t2\t.\tc\tG\nchr3\t5\t.\tAC\tG\n",
         {QStringLiteral("chr3:1 A"), QStringLiteral("chr3:2 c"), QStringLiteral("chr3:5 AC")}, {}},
        // Only the last record is compared.
        {"N and dot", vcf,
         "chr3\t8\t.\tTA\tG\nchr3\t10\t.\tA\tG\nchr1\t1\t.\tN\tG\nchr1\t2\t.\t.\tG\nchr1\t3\t.\tGN\tG\n"
         "chr1\t4\t.\tG\tA\n",
         {QStringLiteral("chr3:8 TA"), QStringLiteral("chr3:10 A"), QStringLiteral("chr1:1 N"), QStringLiteral("chr1:2 ."),
          QStringLiteral("chr1:3 GN"), QStringLiteral("chr1:4 G")},
         {QStringLiteral("1 of 1 SNP of %1 has a REF that disagrees with the genome (chr1:4 REF G, genome T)")}},
        // Half of fewer than ten is no other assembly.
        {"disagreements", simple, "chr1\t1\t1\tA\tG\nchr1\t2\t2\tG\tA\nchr2\t1\t1\tT\tG\nchr2\t2\t2\ta\tG\n",
         {QStringLiteral("chr1:1 A"), QStringLiteral("chr1:2 G"), QStringLiteral("chr2:1 T"), QStringLiteral("chr2:2 a")},
         {QStringLiteral("2 of 4 SNPs of %1 have a REF that disagrees with the genome (first: chr1:2 REF G, genome C)")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newSession(QStringLiteral("%1.morvs").arg(QLatin1String(c.name)));
        const QString path = c.content.startsWith('@')
                                 ? testDataPath(QString::fromLatin1(c.content.mid(1)))
                                 : writeFile(QStringLiteral("%1.snps").arg(QLatin1String(c.name)), c.content);
        QStringList warnings;
        EXPECT_EQ(QString(c.error).replace(QLatin1String("%1"), path), read(c.format, path, &warnings));
        EXPECT_EQ(c.stored, storedPlaces());
        QStringList expectedWarnings;
        for (const QString& warning : c.warnings) {
            expectedWarnings.append(QString(warning).replace(QLatin1String("%1"), path));
        }
        EXPECT_EQ(expectedWarnings, warnings);
    }
}

// More than half of the compared REFs disagreeing, once ten are compared,
// is a file of another assembly: it fails, and stores nothing, also of the
// batches written before its end.
TEST_F(DelimitedDataVariationReaderTest, MostRefsDisagreeingFailAsAnotherAssemblyAndStoreNothing) {
    addChromosome(QStringLiteral("chrA"), QByteArray(30000, 'A'));
    struct Case {
        int compared;
        int disagreeing;
        bool fails;
    };
    const std::vector<Case> cases = {{9, 9, false}, {10, 5, false}, {10, 6, true}, {25000, 12501, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.disagreeing << " of " << c.compared);
        newSession(QStringLiteral("s%1-%2.morvs").arg(c.compared).arg(c.disagreeing));
        QByteArray content("##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\n");
        for (int position = 1; position <= c.compared; position++) {
            content += "chrA\t" + QByteArray::number(position) + (position <= c.disagreeing ? "\t.\tC\tG\n" : "\t.\tA\tG\n");
        }
        const QString path = writeFile(QStringLiteral("a%1-%2.vcf").arg(c.compared).arg(c.disagreeing), content);
        QStringList warnings;
        const QString error = read(Format::Vcf, path, &warnings);
        EXPECT_EQ(c.fails, lastRefusedForReferences);
        if (c.fails) {
            EXPECT_EQ(QStringLiteral("%1: the REF of %2 of %3 SNPs disagrees with the genome; the file may be from "
                                     "another genome assembly")
                          .arg(path)
                          .arg(c.disagreeing)
                          .arg(c.compared),
                      error);
            EXPECT_EQ(QStringList(), warnings);
            GixOpStatusImpl os;
            EXPECT_FALSE(session.dbi->getVariantDbi()->getVariantTracks(os)->hasNext());
            EXPECT_TRUE(storedTracks().isEmpty());
        } else {
            EXPECT_EQ(QString(), error);
            EXPECT_EQ(QStringList{QStringLiteral("%1 of %2 SNPs of %3 have a REF that disagrees with the genome (first: "
                                                 "chrA:1 REF C, genome A)")
                                      .arg(c.disagreeing)
                                      .arg(c.compared)
                                      .arg(path)},
                      warnings);
            ASSERT_EQ(1, storedTracks().size());
            EXPECT_EQ(c.compared, storedTracks().first().variants.size());
        }
    }
}

// A user who knows better (a hand-made file, a masked genome) has such a
// file stored, with a warning that says what was found.
TEST_F(DelimitedDataVariationReaderTest, MostRefsDisagreeingAreStoredWithAWarningWhenAsked) {
    QByteArray content;
    for (int position = 1; position <= 12; position++) {
        content += "chr1\t" + QByteArray::number(position) + "\t.\tT\tG\n";
    }
    const QString path = writeFile(QStringLiteral("hand_made.vcf"), content);
    QStringList warnings;
    EXPECT_EQ(QString(), read(Format::Vcf, path, &warnings, ReferenceCheck::Warn));
    EXPECT_FALSE(lastRefusedForReferences);
    EXPECT_EQ(QStringList{QStringLiteral("%1: the REF of 10 of 12 SNPs disagrees with the genome (first: chr1:1 REF T, "
                                         "genome A); the file may be from another genome assembly, and was imported "
                                         "as asked")
                              .arg(path)},
              warnings);
    ASSERT_EQ(1, storedTracks().size());
    EXPECT_EQ(12, storedTracks().first().variants.size());
}

// The genome is read in blocks and the last few kept: REFs that straddle a
// block's edge, and records that jump between the blocks held, still meet
// the bases they name. The records first keep to blocks 0 to 3, then to 2
// to 5, so that no block is needed again once it left.
TEST_F(DelimitedDataVariationReaderTest, RefsMeetTheirBasesAcrossBlockEdgesAndJumps) {
    constexpr qint64 kBlock = VariantGenomeCheck::kBlockSize;
    static_assert(VariantGenomeCheck::kCachedBlocks == 4, "the phases keep to four blocks");
    QByteArray bases(5 * kBlock + 7, 'A');
    quint32 state = 12345;
    const auto next = [&state] { return state = state * 1103515245 + 12345; };
    for (char& base : bases) {
        base = "ACGT"[next() >> 30];
    }
    addChromosome(QStringLiteral("chrBig"), bases);
    // 1-based starts and REF lengths.
    QList<QPair<qint64, int>> records = {{1, 1}, {kBlock - 1, 4}, {kBlock + 1, 1}, {2, 3}, {2 * kBlock - 2, 5},
                                         {kBlock, 1}, {3 * kBlock + 1, 1}};
    for (int i = 0; i < 100; i++) {
        records.append({1 + next() % (4 * kBlock - 3), 1 + i % 3});
    }
    // Blocks 0 and 1 used longest ago: they leave first.
    records += {{10, 1}, {kBlock + 10, 1}, {2 * kBlock + 10, 1}, {3 * kBlock + 10, 1}};
    records += {{4 * kBlock, 2}, {4 * kBlock + 3, 2}, {5 * kBlock + 7, 1}};
    for (int i = 0; i < 100; i++) {
        records.append({2 * kBlock + 1 + next() % (3 * kBlock + 5), 1 + i % 3});
    }
    QByteArray content;
    for (const auto& [start, length] : records) {
        content += "chrBig\t" + QByteArray::number(start) + "\t.\t" + bases.mid(start - 1, length) + "\tN\n";
    }
    // The last base of a REF across the edge of blocks 2 and 3 is wrong.
    const QByteArray genome = bases.mid(3 * kBlock - 2, 3);
    QByteArray wrong = genome;
    wrong[2] = wrong.at(2) == 'A' ? 'C' : 'A';
    content += "chrBig\t" + QByteArray::number(3 * kBlock - 1) + "\t.\t" + wrong + "\tN\n";
    const QString path = writeFile(QStringLiteral("blocks.vcf"), content);
    QStringList warnings;
    EXPECT_EQ(QString(), read(Format::Vcf, path, &warnings));
    EXPECT_EQ(QStringList{QStringLiteral("1 of %1 SNPs of %2 has a REF that disagrees with the genome (chrBig:%3 REF "
                                         "%4, genome %5)")
                              .arg(records.size() + 1)
                              .arg(path)
                              .arg(3 * kBlock - 1)
                              .arg(QString::fromLatin1(wrong), QString::fromLatin1(genome))},
              warnings);
}

// Records out of order would cost a block read each: those that need a
// block again after it left are compared only now and then, and that sample
// still tells a file of another assembly. Each record here lies on the next
// of many chromosomes, round and round, so that few are on those held.
TEST_F(DelimitedDataVariationReaderTest, RecordsOutOfOrderAreComparedInPartAndAnotherAssemblyStillFails) {
    constexpr int kChromosomes = 8 * VariantGenomeCheck::kCachedBlocks;
    constexpr int kRecords = 12000;
    for (int i = 0; i < kChromosomes; i++) {
        addChromosome(QStringLiteral("round%1").arg(i), QByteArray(1000, 'A'));
    }
    for (const char reference : {'A', 'C'}) {
        SCOPED_TRACE(reference);
        newSession(QStringLiteral("%1.morvs").arg(QLatin1Char(reference)));
        QByteArray content;
        for (int i = 0; i < kRecords; i++) {
            content += "round" + QByteArray::number(i % kChromosomes) + '\t' + QByteArray::number(1 + i / kChromosomes) +
                       "\t.\t" + reference + "\tG\n";
        }
        const QString path = writeFile(QStringLiteral("round%1.vcf").arg(QLatin1Char(reference)), content);
        QStringList warnings;
        const QString error = read(Format::Vcf, path, &warnings);
        EXPECT_EQ(QStringList(), warnings);
        if (reference == 'A') {
            EXPECT_EQ(QString(), error);
            EXPECT_EQ(kRecords, storedPlaces().size());
            continue;
        }
        const QRegularExpressionMatch counts =
            QRegularExpression(QStringLiteral("^%1: the REF of (\\d+) of (\\d+) SNPs disagrees with the genome; the "
                                              "file may be from another genome assembly$")
                                   .arg(QRegularExpression::escape(path)))
                .match(error);
        ASSERT_TRUE(counts.hasMatch()) << error.toStdString();
        EXPECT_EQ(counts.captured(1), counts.captured(2));
        EXPECT_LT(counts.captured(2).toInt(), kRecords / 4);
        EXPECT_TRUE(storedTracks().isEmpty());
    }
}

TEST(VariationReaderRegistryTest, RegistersBothFormatsSortedAndKeepsTheFirstOfAName) {
    VariationReaderRegistry registry;
    auto* first = new DelimitedDataVariationReader(DelimitedDataVariationReader::simpleSnpColumns(), QByteArray());
    registry.registerReader(QStringLiteral("VCF4"), first);
    // A second reader under a taken name must not replace the first: the pointer checked below is
    // still the one registered before it.
    registry.registerReader(QStringLiteral("VCF4"),
                            new DelimitedDataVariationReader(DelimitedDataVariationReader::vcf4Columns(), QByteArray()));
    registry.registerReader(QStringLiteral("Simple SNP format"),
                            new DelimitedDataVariationReader(DelimitedDataVariationReader::simpleSnpColumns(), QByteArray()));
    EXPECT_EQ((QStringList{QStringLiteral("Simple SNP format"), QStringLiteral("VCF4")}), registry.readerNames());
    EXPECT_EQ(first, registry.getReader(QStringLiteral("VCF4")));
    EXPECT_EQ(nullptr, registry.getReader(QStringLiteral("BED")));

    // The registry above is a local object that the application context does not know, so the
    // static call finds none there. It must report that through one recovery check and return, not
    // crash.
    LogRecorder recorder;
    VariationReaderRegistry::registerBuiltInReaders();
    EXPECT_EQ(1, recorder.recoveryChecks().filter(QStringLiteral("VariationReader registry is NULL")).size());
}

} // namespace
} // namespace Gix
