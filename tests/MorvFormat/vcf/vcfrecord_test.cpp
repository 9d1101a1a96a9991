/*
 * Encodes VCF record lines into stored records, decodes them and compares the result with the
 * source text and with what bcftools reads. The helpers split each line after ALT: the encoder
 * gets the rest together with the number of ALTs, and the leading columns are put back when a line
 * is rebuilt. Encoder and decoder share a VcfHeader, whose key numbers tie a record to its field
 * names, so a record must be read with the header it was encoded against. The later tests use
 * small headers of their own to reach single rules on types, sample counts, genotypes and cut
 * bytes.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <vector>

#include "MorvFormat/vcf/vcfheader.h"
#include "MorvFormat/vcf/vcfrecord.h"
#include "support/qtprinters.h"
#include "support/scopedioadapterregistry.h"

namespace Gix {
namespace {

// A VCF file's header and records, each record encoded as the import
// encodes it: the line from QUAL on, against the header read so far.
struct EncodedFile {
    VcfHeader header;
    // The three lists run in step: the same index is the same record line in each, which
    // rebuiltLine relies on.
    QList<QByteArray> lines;
    QList<GixVariantRecord> records;
    QList<VcfRecordEncoder::Problems> problems;
};

// A "." means no ALT and gives 0; otherwise each comma adds one, so "A,C" gives 2.
int altCount(const QByteArray& alt) {
    return alt == "." ? 0 : int(alt.count(',')) + 1;
}

// CHROM..ALT of a record line, and the rest.
QByteArray leadingColumns(const QByteArray& line, QByteArray* rest) {
    // Starting at -1 lets the first search begin at 0; after five rounds this is the tab that
    // follows ALT.
    qsizetype at = -1;
    for (int i = 0; i < 5; ++i) {
        at = line.indexOf('\t', at + 1);
        // With fewer than five tabs the line ends at ALT or before, so all of it is leading and
        // nothing is left to encode.
        if (at < 0) {
            *rest = QByteArray();
            return line;
        }
    }
    *rest = line.mid(at + 1);
    // The tab itself is in neither part, so whoever joins them has to add it again.
    return line.left(at);
}

EncodedFile encodeFile(const QByteArray& text) {
    EncodedFile file;
    // The encoder works on the header inside the result, which is still growing: header lines met
    // in the loop below are known to the records after them.
    VcfRecordEncoder encoder(&file.header);
    for (const QByteArray& line : text.split('\n')) {
        // Text that ends in a line feed splits into one empty piece too many, which is no record.
        if (line.isEmpty()) {
            continue;
        }
        if (line.startsWith('#')) {
            EXPECT_EQ(QString(), file.header.addLine(line)) << line.constData();
            continue;
        }
        QByteArray columns;
        const QByteArray leading = leadingColumns(line, &columns);
        GixVariantRecord record;
        VcfRecordEncoder::Problems problems;
        QString error;
        // Column 4 is ALT. The count is passed along because the encoder gets only the columns
        // after it, yet has to tell when a genotype names an allele beyond the ALTs. A failure
        // here is reported without leaving the loop, so the lists stay in step.
        EXPECT_TRUE(encoder.encode(columns, altCount(leading.split('\t').value(4)), 0, record, problems, error))
            << error.toStdString();
        file.lines.append(line);
        file.records.append(record);
        file.problems.append(problems);
    }
    return file;
}

QByteArray cohortVcf() {
    return fileBytes(testDataPath(QStringLiteral("vcf/cohort.vcf")));
}

QString bcftools() {
    // The path is empty if the program is not found, which the tests that need it assert on first.
    return QStandardPaths::findExecutable(QStringLiteral("bcftools"));
}

QByteArray runBcftools(const QStringList& arguments) {
    QProcess process;
    // The arguments go to the program as a list, without a shell, so tabs, brackets and percent
    // signs in a query format arrive unchanged.
    process.start(bcftools(), arguments);
    // Waits for at most 60000 ms, so a program that hangs fails the test instead of blocking it.
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(0, process.exitCode()) << arguments.join(QLatin1Char(' ')).toStdString() << ": "
                                     << process.readAllStandardError().constData();
    return process.readAllStandardOutput();
}

QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(QLatin1String(name));
    // The file object closes at the end of this function and so flushes its bytes before another
    // process opens the path.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// A record line rebuilt from the stored record, as an export writes it.
QByteArray rebuiltLine(const EncodedFile& file, int index, bool withSamples = true) {
    // CHROM to ALT come from the original line, since the record was encoded from the columns
    // after them; a difference between the two lines can therefore arise only from QUAL on.
    QByteArray columns;
    const QByteArray leading = leadingColumns(file.lines[index], &columns);
    VcfRecord record;
    EXPECT_TRUE(record.read(file.records[index]));
    return leading + '\t' + record.vcfColumns(file.header, withSamples);
}

// What bcftools reads of a record written back from its stored form is what
// it reads of the line as the file had it: every kind of value, missing
// genotypes and values, dropped trailing sample fields, keys the header
// lacks and values not of their declared type.
TEST(VcfRecordTest, RecordsWrittenBackReadInBcftoolsAsTheOriginalLines) {
    ASSERT_FALSE(bcftools().isEmpty()) << "tools/ensure-packages.sh installs bcftools";
    const QByteArray original = cohortVcf();
    const EncodedFile file = encodeFile(original);
    // Guards against a data file that is empty or cut short, with which the comparisons would pass
    // without testing much.
    ASSERT_GT(file.records.size(), 20);
    // The header's text is taken once all records are encoded; records that use undeclared keys
    // are written under this text too.
    QByteArray rebuilt = file.header.text();
    QByteArray sitesOnly;
    for (int i = 0; i < file.records.size(); ++i) {
        rebuilt += rebuiltLine(file, i) + '\n';
        sitesOnly += rebuiltLine(file, i, false) + '\n';
    }
    QTemporaryDir dir;
    const QString originalPath = writeFile(dir, "original.vcf", original);
    const QString rebuiltPath = writeFile(dir, "rebuilt.vcf", rebuilt);
    const QByteArray expected = runBcftools({QStringLiteral("view"), QStringLiteral("-H"), originalPath});
    // Every record that bcftools prints ends in a line feed, so the count shows that it dropped
    // none of the lines; otherwise two equally short outputs could match.
    EXPECT_EQ(expected.count('\n'), file.records.size());
    EXPECT_EQ(expected, runBcftools({QStringLiteral("view"), QStringLiteral("-H"), rebuiltPath}));

    // Without its samples a record reads as the original's sites.
    QByteArray sitesHeader = file.header.text();
    // The search for the FORMAT column starts at the columns line. Cutting there removes the
    // sample names and the line's end too, so a line feed is added back.
    const qsizetype chromLine = sitesHeader.indexOf("#CHROM");
    sitesHeader.truncate(sitesHeader.indexOf("\tFORMAT", chromLine));
    sitesHeader += '\n';
    QByteArray expectedSites;
    for (const QByteArray& line : expected.split('\n')) {
        if (!line.isEmpty()) {
            // The first eight columns, CHROM to INFO, are what a line without samples holds.
            expectedSites += line.split('\t').mid(0, 8).join('\t') + '\n';
        }
    }
    EXPECT_EQ(expectedSites, runBcftools({QStringLiteral("view"), QStringLiteral("-H"),
                                          writeFile(dir, "sites.vcf", sitesHeader + sitesOnly)}));
}

// Most lines come back byte for byte; those that do not differ only where
// bcftools reads both alike.
TEST(VcfRecordTest, RecordsWrittenBackKeepTheirTextWhereItIsCanonical) {
    const EncodedFile file = encodeFile(cohortVcf());
    // Pairs of source text and its rewritten form, applied in this order to every line. A float
    // has 24 significant bits: near 123456789 its values lie 8 apart, so the nearest is 123456792,
    // and near 60 the step is larger than 0.000001, so 60.000001 falls back to 60.
    const std::vector<std::pair<QByteArray, QByteArray>> rewritten = {
        {"1e-5\tPASS\tMQ=1e-5", "1e-05\tPASS\tMQ=1e-05"},
        {"-2.0", "-2"},
        {"-1e-5", "-1e-05"},
        // As exact as a float holds them.
        {"3.14159265", "3.1415927"},
        {"60.000001", "60"},
        {"123456789", "123456792"},
        {"AF=.5,5.;MQ=1E1", "AF=0.5,5;MQ=10"},
    };
    for (int i = 0; i < file.records.size(); ++i) {
        QByteArray expected = file.lines[i];
        for (const auto& [from, to] : rewritten) {
            // Replaces each occurrence in the line, so a new pair must not match text that should
            // come back unchanged.
            expected.replace(from, to);
        }
        EXPECT_EQ(expected, rebuiltLine(file, i));
    }
}

// The values of a record print as bcftools query prints them, the fields of
// every sample included.
TEST(VcfRecordTest, ValuesPrintAsBcftoolsQueryPrintsThem) {
    ASSERT_FALSE(bcftools().isEmpty()) << "tools/ensure-packages.sh installs bcftools";
    QByteArray text = cohortVcf();
    // bcftools prints missing for what is not of its declared type; these
    // keep the file's text, which the other tests check.
    QList<QByteArray> lines = text.split('\n');
    // The lines are dropped from the text before both readers get it, so row i is the same record
    // on both sides. 3000000000 is here because it exceeds 2147483647, the largest 32-bit integer.
    lines.removeIf([](const QByteArray& line) { return line.contains("DP=abc") || line.contains("DP=3000000000"); });
    text = lines.join('\n');
    const EncodedFile file = encodeFile(text);
    const QList<QByteArray> infoKeys = {"DP", "AF", "AC", "DB", "AA", "MQ", "CIPOS", "RAF", "CSQ", "STR"};
    const QList<QByteArray> formatKeys = {"GT", "GQ", "DP", "HQ", "AD", "PL", "GL", "FT"};
    QString format = QStringLiteral("%QUAL");
    for (const QByteArray& key : infoKeys) {
        format += QStringLiteral("\t%INFO/") + QString::fromLatin1(key);
    }
    for (const QByteArray& key : formatKeys) {
        // The brackets make bcftools repeat their content for each sample, so all samples' values
        // of one key stand together before the next key begins.
        format += QStringLiteral("[\t%") + QString::fromLatin1(key) + QLatin1Char(']');
    }
    format += QLatin1Char('\n');
    QTemporaryDir dir;
    const QList<QByteArray> expected =
        runBcftools({QStringLiteral("query"), QStringLiteral("-f"), format, writeFile(dir, "in.vcf", text)})
            .split('\n');
    // The line feed after the last row leaves an empty last piece, hence one more than the
    // records. The test stops on a mismatch because the loop indexes expected by record.
    ASSERT_EQ(file.records.size() + 1, expected.size());
    for (int i = 0; i < file.records.size(); ++i) {
        VcfRecord record;
        ASSERT_TRUE(record.read(file.records[i]));
        QString line = record.qualText();
        for (const QByteArray& key : infoKeys) {
            line += QLatin1Char('\t') + record.info(file.header.infoIndex(key)).toText();
        }
        // Keys outside and samples inside, in the same order as the bracketed parts of the format;
        // swapped loops would compare values of different samples.
        for (const QByteArray& key : formatKeys) {
            for (int sample = 0; sample < record.sampleCount(); ++sample) {
                line += QLatin1Char('\t') + record.format(file.header.formatIndex(key), sample).toText();
            }
        }
        EXPECT_EQ(QString::fromUtf8(expected[i]), line) << file.lines[i].constData();
    }
}

// What makes a record's values be kept as text is told, so that the import
// can warn with the first line.
TEST(VcfRecordTest, ProblemsNameWhatWasKeptAsText) {
    // The columns from QUAL on, and which of the three problems encoding them should report.
    struct Case {
        QByteArray columns;
        bool undeclaredKey;
        bool notOfDeclaredType;
        bool alleleBeyondAlts;
    };
    // A Flag with a value and an Integer without one both count as not of the declared type, as do
    // a number too large for 32 bits and a QUAL that is a word. With one ALT, 0|2 is a well-formed
    // genotype that names an allele too many, whereas 0|x is no genotype.
    const std::vector<Case> cases = {
        {"29\tPASS\tDP=14;AF=0.5;DB\tGT:GQ\t0|1:48\t1/1:3", false, false, false},
        {"29\tPASS\tXX=foo\tGT\t0|1\t1/1", true, false, false},
        {"29\tPASS\tDP=1\tGT:ZZ\t0|1:a\t1/1", true, false, false},
        {"29\tPASS\tDP=abc\tGT\t0|1\t1/1", false, true, false},
        {"29\tPASS\tMQ=1.2.3\tGT\t0|1\t1/1", false, true, false},
        {"29\tPASS\tDP=3000000000\tGT\t0|1\t1/1", false, true, false},
        {"29\tPASS\tDB=1\tGT\t0|1\t1/1", false, true, false},
        {"29\tPASS\tDP\tGT\t0|1\t1/1", false, true, false},
        {"high\tPASS\t.\tGT\t0|1\t1/1", false, true, false},
        {"29\tPASS\t.\tGT:GQ\t0|1:1.5\t1/1", false, true, false},
        {"29\tPASS\t.\tGT\t0|x\t1/1", false, true, false},
        {"29\tPASS\t.\tGT\t0|2\t1/1", false, false, true},
    };
    const QByteArray headerText = "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
                                  "##INFO=<ID=AF,Number=A,Type=Float,Description=\"Frequency\">\n"
                                  "##INFO=<ID=MQ,Number=1,Type=Float,Description=\"Mapping quality\">\n"
                                  "##INFO=<ID=DB,Number=0,Type=Flag,Description=\"dbSNP\">\n"
                                  "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
                                  "##FORMAT=<ID=GQ,Number=1,Type=Integer,Description=\"Quality\">\n"
                                  "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\tS2\n";
    for (const Case& c : cases) {
        // Each case gets a new header, since encoding adds keys such as XX to it and the next case
        // should not find them there.
        VcfHeader header;
        for (const QByteArray& line : headerText.split('\n')) {
            if (!line.isEmpty()) {
                header.addLine(line);
            }
        }
        VcfRecordEncoder encoder(&header);
        GixVariantRecord record;
        VcfRecordEncoder::Problems problems;
        QString error;
        ASSERT_TRUE(encoder.encode(c.columns, 1, 0, record, problems, error)) << c.columns.constData();
        EXPECT_EQ(c.undeclaredKey, problems.undeclaredKey) << c.columns.constData();
        EXPECT_EQ(c.notOfDeclaredType, problems.notOfDeclaredType) << c.columns.constData();
        EXPECT_EQ(c.alleleBeyondAlts, problems.alleleBeyondAlts) << c.columns.constData();
        VcfRecord decoded;
        ASSERT_TRUE(decoded.read(record));
        // A problem costs the type and not the text: every row must come back byte for byte,
        // DP=abc and 3000000000 included.
        EXPECT_EQ(c.columns, decoded.vcfColumns(header, true));
    }
}

// A record with another number of sample columns than the header names
// cannot be kept as it came; without a "#CHROM" line there are no samples
// to keep, a line may end at ALT, and a CR LF file's CR is no part of the
// last sample.
TEST(VcfRecordTest, SampleColumnsMustBeTheHeadersUnlessItNamesNone) {
    // An empty error means that encoding should succeed; only then is the written text compared.
    struct Case {
        QByteArray headerLine;
        QByteArray columns;
        QString error;
        QByteArray written;
    };
    // A columns line without FORMAT names zero samples, so a single sample column is already one
    // too many, while a header without any columns line accepts the samples and drops them.
    // Columns that are missing are written as ".", so an empty input gives three of them.
    const std::vector<Case> cases = {
        {"#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\tS2", "1\tPASS\t.\tGT\t0/1\t0/0\t1/1",
         QStringLiteral("Record has 3 sample columns where the header names 2"), {}},
        {"#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\tS2", "1\tPASS\t.",
         QStringLiteral("Record has 0 sample columns where the header names 2"), {}},
        {"#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO", "1\tPASS\t.\tGT\t0/1",
         QStringLiteral("Record has 1 sample columns where the header names 0"), {}},
        {"#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO", "1\tPASS\t.", {}, "1\tPASS\t."},
        {"##fileformat=VCFv4.2", "1\tPASS\t.\tGT\t0/1\t1/1", {}, "1\tPASS\t."},
        {"##fileformat=VCFv4.2", "", {}, ".\t.\t."},
        {"##fileformat=VCFv4.2", "5", {}, "5\t.\t."},
        {"#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\tS2", "1\tPASS\t.\tGT\t0/1\t1|1\r", {},
         "1\tPASS\t.\tGT\t0/1\t1|1"},
    };
    for (const Case& c : cases) {
        VcfHeader header;
        header.addLine(c.headerLine);
        VcfRecordEncoder encoder(&header);
        GixVariantRecord record;
        VcfRecordEncoder::Problems problems;
        QString error;
        // The return value and the error text have to agree: true exactly where no error is
        // expected.
        EXPECT_EQ(c.error.isEmpty(), encoder.encode(c.columns, 1, 0, record, problems, error));
        EXPECT_EQ(c.error, error);
        if (c.error.isEmpty()) {
            VcfRecord decoded;
            ASSERT_TRUE(decoded.read(record));
            EXPECT_EQ(c.written, decoded.vcfColumns(header, true));
            // Whether a record has samples follows the header's names and not the columns the line
            // came with.
            EXPECT_EQ(!header.samples().isEmpty(), decoded.hasSamples());
        }
    }
}

// Typed values come back as the file had them, whatever width holds them,
// and genotypes with their alleles, phases and missing alleles.
TEST(VcfRecordTest, ValuesAndGenotypesReadBackAsTheFileHadThem) {
    const EncodedFile file = encodeFile(cohortVcf());
    // Finds a record by its POS text and returns it with its split columns, of which the callers
    // use 3 and 4, REF and ALT, to spell genotypes as bases.
    const auto recordAt = [&](const char* position) {
        for (int i = 0; i < file.lines.size(); ++i) {
            if (file.lines[i].split('\t').value(1) == position) {
                VcfRecord record;
                EXPECT_TRUE(record.read(file.records[i]));
                return std::make_pair(record, file.lines[i].split('\t'));
            }
        }
        // ADD_FAILURE rather than an ASSERT, which GoogleTest allows only in functions that return
        // void.
        ADD_FAILURE() << position;
        return std::make_pair(VcfRecord(), QList<QByteArray>());
    };

    const auto [wide, wideColumns] = recordAt("3200000");
    const VcfValues pl = wide.format(file.header.formatIndex("PL"), 1);
    EXPECT_EQ(VcfValues::Kind::Integer, pl.kind);
    // Values at the ends of the 32-bit range must survive beside a missing one: 2147483647 is the
    // largest, and -2147483640 lies eight above the smallest. The missing value is nullopt and not
    // a number.
    EXPECT_EQ((QList<std::optional<qint32>>{std::nullopt, 2147483647, -2147483640}), pl.integers);
    EXPECT_EQ(std::optional<double>(2147483647), pl.number(1));
    EXPECT_EQ(std::nullopt, pl.number(0));
    EXPECT_EQ(std::optional<float>(0), wide.qual());
    EXPECT_EQ(QByteArray("q10"), wide.filter());

    const auto [multi, multiColumns] = recordAt("2700000");
    const VcfValues af = multi.info(file.header.infoIndex("AF"));
    EXPECT_EQ(VcfValues::Kind::Float, af.kind);
    EXPECT_EQ((QList<std::optional<float>>{0.1f, 0.2f, std::nullopt}), af.floats);
    // The header knows DB, but this record does not carry it, which reads as absent.
    EXPECT_TRUE(multi.info(file.header.infoIndex("DB")).isAbsent());
    struct GenotypeCase {
        int sample;
        QString numbers;
        QString bases;
    };
    // Allele 0 is the REF and n is the nth ALT. These rows fix AC as 0, A as 1, ACC as 2 and T as
    // 3, so 1/3 reads A/T, and the separator is kept in both spellings.
    for (const GenotypeCase& c : std::vector<GenotypeCase>{
             {0, QStringLiteral("1/3"), QStringLiteral("A/T")},
             {1, QStringLiteral("2|2"), QStringLiteral("ACC|ACC")},
             {2, QStringLiteral("0/1"), QStringLiteral("AC/A")},
         }) {
        EXPECT_EQ(c.numbers, multi.genotype(c.sample).numbers());
        EXPECT_EQ(c.bases, multi.genotype(c.sample).bases(multiColumns[3], multiColumns[4]));
    }

    const auto [missing, missingColumns] = recordAt("2000000");
    // A missing allele is -1. The phases describe the separators, so two alleles have one entry,
    // true for "|".
    EXPECT_EQ((QList<int>{-1, 1}), missing.genotype(1).alleles);
    EXPECT_EQ((QList<bool>{true}), missing.genotype(1).phased);
    EXPECT_EQ(QStringLiteral(".|A"), missing.genotype(1).bases(missingColumns[3], missingColumns[4]));
    // A genotype of a single allele has no separator and prints as the bare number.
    EXPECT_EQ(QStringLiteral("1"), missing.genotype(2).numbers());
    // A missing QUAL is nullopt, which differs from the QUAL of 0 checked above; a missing FILTER
    // reads as empty bytes.
    EXPECT_EQ(std::nullopt, missing.qual());
    EXPECT_EQ(QByteArray(), missing.filter());

    const auto [beyond, beyondColumns] = recordAt("3500000");
    EXPECT_EQ(QStringLiteral("0/3"), beyond.genotype(0).numbers());
    // Allele 3 has no ALT to take bases from, so its number stands in for them beside the A of
    // allele 0.
    EXPECT_EQ(QStringLiteral("A/3"), beyond.genotype(0).bases(beyondColumns[3], beyondColumns[4]));

    const auto [dropped, droppedColumns] = recordAt("2900000");
    // The first sample left out its trailing fields, so its DP is absent although the record has
    // the key and the second sample gives 5.
    EXPECT_TRUE(dropped.format(file.header.formatIndex("DP"), 0).isAbsent());
    EXPECT_EQ(std::optional<double>(5), dropped.format(file.header.formatIndex("DP"), 1).number(0));
    EXPECT_EQ((QList<int>{file.header.formatIndex("GT"), file.header.formatIndex("DP"), file.header.formatIndex("GQ")}),
              dropped.formatKeys());
}

// Each way a GT block is kept reads back alike: two bits per allele, a byte,
// two bytes, and the text of a header that lacks GT or an allele beyond the
// ALTs.
TEST(VcfRecordTest, GenotypesReadAlikeInEveryFormTheyAreKeptIn) {
    // The three samples are encoded together; the expected alleles and phases are those of the
    // middle one.
    struct Case {
        bool declared;
        int alts;
        QByteArray samples;
        QList<int> secondAlleles;
        QList<bool> secondPhases;
    };
    // Rows mix one, two and three alleles in one block, so a sample with fewer must not take over
    // its neighbour's. Allele 140 goes beyond the 127 that a signed byte can hold, and the row
    // with 0/2 has a single ALT.
    const std::vector<Case> cases = {
        {true, 1, "0|1\t1|1\t0|0", {1, 1}, {true}},
        {true, 1, "0/1\t./.\t1", {-1, -1}, {false}},
        {true, 1, "0|1\t.|1\t1", {-1, 1}, {true}},
        {true, 1, "0|1\t0/1\t1/1/0", {0, 1}, {false}},
        {true, 0, "0/0\t0/0\t0", {0, 0}, {false}},
        {true, 2, "1/2\t2|0\t0/0", {2, 0}, {true}},
        {true, 140, "1/140\t139|0\t.", {139, 0}, {true}},
        {true, 1, "0/1\t0/2\t1/1", {0, 2}, {false}},
        {false, 1, "0|1\t1|0\t1/1", {1, 0}, {true}},
    };
    for (const Case& c : cases) {
        VcfHeader header;
        if (c.declared) {
            header.addLine("##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">");
        }
        header.addLine("#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\tS2\tS3");
        VcfRecordEncoder encoder(&header);
        GixVariantRecord record;
        VcfRecordEncoder::Problems problems;
        QString error;
        const QByteArray columns = ".\t.\t.\tGT\t" + c.samples;
        ASSERT_TRUE(encoder.encode(columns, c.alts, 0, record, problems, error));
        VcfRecord decoded;
        ASSERT_TRUE(decoded.read(record));
        EXPECT_EQ(columns, decoded.vcfColumns(header, true));
        const QList<QByteArray> texts = c.samples.split('\t');
        for (int sample = 0; sample < 3; ++sample) {
            EXPECT_EQ(QString::fromLatin1(texts[sample]), decoded.genotype(sample).numbers()) << c.samples.constData();
            // The index exists even for the header that does not declare GT, because encoding has
            // added the key. Both ways to read a genotype must give the sample's own text.
            EXPECT_EQ(QString::fromLatin1(texts[sample]),
                      decoded.format(header.formatIndex("GT"), sample).toText());
        }
        EXPECT_EQ(c.secondAlleles, decoded.genotype(1).alleles) << c.samples.constData();
        EXPECT_EQ(c.secondPhases, decoded.genotype(1).phased) << c.samples.constData();
    }
}

// Genotypes of more alleles than a byte holds, and a cohort's worth of
// samples: the block stays exact, and packed.
TEST(VcfRecordTest, ManyAllelesAndManySamplesComeBackExact) {
    VcfHeader header;
    header.addLine("##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">");
    QByteArray chromLine = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
    QByteArray columns = ".\t.\t.\tGT";
    constexpr int kSamples = 2504;
    for (int i = 0; i < kSamples; ++i) {
        // The tests run from left to right, so sample 35, divisible by 5 and 7, gets 0|1, and
        // sample 97 gets the large allele that is checked at the end.
        chromLine += "\tS" + QByteArray::number(i);
        columns += i % 97 == 0 ? "\t130|0" : i % 5 == 0 ? "\t0|1" : i % 7 == 0 ? "\t./." : "\t0|0";
    }
    header.addLine(chromLine);
    VcfRecordEncoder encoder(&header);
    GixVariantRecord record;
    VcfRecordEncoder::Problems problems;
    QString error;
    // With 200 ALTs allele 130 is a valid one; the 3 is the chromosome index that has to come back
    // from the decoded record.
    ASSERT_TRUE(encoder.encode(columns, 200, 3, record, problems, error));
    // The bound is 1252 bytes for 2504 samples, less than half a byte each. Two alleles of two
    // bits would already fill that half byte, so the block has to be smaller than such plain
    // packing.
    EXPECT_LT(record.samples.size(), kSamples / 2);
    VcfRecord decoded;
    ASSERT_TRUE(decoded.read(record));
    EXPECT_EQ(columns, decoded.vcfColumns(header, true));
    EXPECT_EQ(3, decoded.chromosomeIndex());
    EXPECT_EQ(kSamples, decoded.sampleCount());
    EXPECT_EQ((QList<int>{130, 0}), decoded.genotype(97).alleles);
}

// Damaged bytes read as an empty record, never past their end.
TEST(VcfRecordTest, DamagedBytesReadAsNothing) {
    const EncodedFile file = encodeFile(cohortVcf());
    const GixVariantRecord& whole = file.records[1];
    // Without sample bytes the second loop would never run and the test would pass idly.
    ASSERT_FALSE(whole.samples.isEmpty());
    for (qsizetype size = 0; size < whole.site.size(); ++size) {
        // The copy shares its bytes with the whole record until truncate detaches it, so each
        // round cuts from the full length again.
        GixVariantRecord cut = whole;
        cut.site.truncate(size);
        VcfRecord record;
        // An empty site is accepted as an empty record; every other cut, down to a single missing
        // byte, must be refused.
        EXPECT_EQ(size == 0, record.read(cut)) << size;
    }
    for (qsizetype size = 1; size < whole.samples.size(); ++size) {
        GixVariantRecord cut = whole;
        cut.samples.truncate(size);
        VcfRecord record;
        EXPECT_FALSE(record.read(cut)) << size;
        EXPECT_FALSE(record.hasSamples());
        // The site bytes are whole in this loop, yet a failed read must not leave their values to
        // be seen.
        EXPECT_EQ(std::nullopt, record.qual());
    }
}

} // namespace
} // namespace Gix
