/*
 * Tests the reader of Morv gene files, which takes a header line and then one gene record for each
 * call of readNextGene. The fixture writes text to a temporary folder, opens it as an IOAdapter
 * and hands that to a MorvGeneFormatReader. Calls keep one order here: readHeader, readNextGene
 * until the end or an error, then warnings. Errors arrive in the GixOpStatusImpl passed to each
 * call, while warnings gather in the reader. Features are turned into short strings for
 * comparison.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/util/ioadapterutils.h"
#include "MorvFormat/morvgeneformatreader.h"
#include "support/damagedgzip.h"
#include "support/qtprinters.h"
#include "support/scopedioadapterregistry.h"

namespace Gix {
namespace {

// "strand start length key=value ..." for one feature.
QString describe(const FeatureWithKeys& entry) {
    const GixFeatureLocation& location = entry.feature.location;
    // Prints a length where the files give an end: 50..300 becomes "50 251", as both ends count.
    QString text = QStringLiteral("%1 %2 %3")
                       .arg(location.strand == GixStrand::Complementary ? QStringLiteral("-") : QStringLiteral("+"))
                       .arg(location.region.start)
                       .arg(location.region.length);
    for (const GixFeatureKey& key : entry.keys) {
        // Both values go into one arg call, which fills them in a single pass, so a note
        // containing %2 would stay as it is. Keys keep the reader's order, which the tests
        // therefore check too.
        text += QStringLiteral(" %1=%2").arg(key.name, key.value);
    }
    return text;
}

QStringList describeAll(const QList<FeatureWithKeys>& features) {
    QStringList result;
    for (const FeatureWithKeys& entry : features) {
        result.append(describe(entry));
    }
    return result;
}

class MorvGeneFormatReaderTest : public ::testing::Test {
protected:
    QString writeFile(const QByteArray& content, const QString& name = QString()) {
        // Without a name the files are called f0.gene, f1.gene and so on; the counter moves only
        // in that case. ReportsEachMalformedPart works out the name of the last file from it.
        const QString path = dir.filePath(name.isEmpty() ? QStringLiteral("f%1.gene").arg(fileCount++) : name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // The caller owns the adapter and has to keep it longer than the reader, which gets only the
    // raw pointer. A failed open is recorded here but does not stop the test, so the result can be
    // null.
    std::unique_ptr<IOAdapter> openFile(const QString& path) {
        GixOpStatusImpl os;
        std::unique_ptr<IOAdapter> adapter(IOAdapterUtils::openAdapter(GUrl(path), os));
        EXPECT_NE(nullptr, adapter) << os.getError().toStdString();
        return adapter;
    }

    // The features of the single record in `record`, or the error it gave.
    QString readSingleRecord(const QByteArray& record) {
        auto adapter = openFile(writeFile("#chr1 1000 bp\n" + record));
        GixOpStatusImpl os;
        MorvGeneFormatReader reader(adapter.get());
        reader.readHeader(os);
        const QList<FeatureWithKeys> features = reader.readNextGene(os);
        // An error takes the place of the features, so a case that should read well shows the
        // message when it fails.
        return os.hasError() ? os.getError() : describeAll(features).join(QStringLiteral(" | "));
    }

    struct FileRead {
        // Each record as describeAll joins it.
        QStringList records;
        QString error;
        QStringList warnings;
    };

    // The records of `content` up to the end or the first error.
    FileRead readFile(const QByteArray& content, const QString& name = QString()) {
        auto adapter = openFile(writeFile(content, name));
        GixOpStatusImpl os;
        MorvGeneFormatReader reader(adapter.get());
        reader.readHeader(os);
        FileRead read;
        // The end must be asked for before each call, because reading a record there is itself an
        // error. With it checked first, an empty error means the whole content was read.
        while (!os.hasError() && !adapter->atEnd()) {
            const QList<FeatureWithKeys> features = reader.readNextGene(os);
            // The record that failed is left out, so the list holds just those read whole before
            // the error.
            if (!os.hasError()) {
                read.records.append(describeAll(features).join(QStringLiteral(" | ")));
            }
        }
        read.error = os.getError();
        // Taken after the loop, as the counts in the warnings cover all records read.
        read.warnings = reader.warnings();
        return read;
    }

    QString urlOf(const QString& name) const { return GUrl(dir.filePath(name)).getURLString(); }

    QTemporaryDir dir;
    int fileCount = 0;
    ScopedIOAdapterRegistry registry;
};

TEST_F(MorvGeneFormatReaderTest, ReadsRecordsAsGeneCodingRegionAndExons) {
    for (const char* file : {"genes/chr17_two_genes.gene", "genes/chr17_two_genes_crlf.gene"}) {
        auto adapter = openFile(testDataPath(QLatin1String(file)));
        ASSERT_NE(nullptr, adapter);
        GixOpStatusImpl os;
        MorvGeneFormatReader reader(adapter.get());
        const GeneHeader header = reader.readHeader(os);
        ASSERT_FALSE(os.hasError()) << os.getError().toStdString();
        EXPECT_EQ(QStringLiteral("chr17"), header.sequenceName) << file;
        EXPECT_EQ(83257441, header.length) << file;

        EXPECT_EQ((QStringList{QStringLiteral("- 50 251 name=BRCA1 note=some text accession=NM_007294"),
                               QStringLiteral("- 100 101 name=CDS"), QStringLiteral("+ 50 31"), QStringLiteral("+ 150 151")}),
                  describeAll(reader.readNextGene(os)))
            << file;
        EXPECT_EQ((QStringList{QStringLiteral("+ 900 301 name=TP53 note=tumour protein p53"),
                               QStringLiteral("+ 1000 101 name=CDS"), QStringLiteral("+ 900 301")}),
                  describeAll(reader.readNextGene(os)))
            << file;
        ASSERT_FALSE(os.hasError()) << os.getError().toStdString();
        EXPECT_TRUE(adapter->atEnd());

        // Past the end the reader gives an empty list and also sets an error, so a caller that
        // loops without asking for the end still stops.
        EXPECT_TRUE(reader.readNextGene(os).isEmpty());
        EXPECT_EQ(QStringLiteral("Empty record found! %1").arg(adapter->urlText()), os.getError());
    }
}

// The record of the format's description, as written there: the first LO
// token names no chromosome, and exons keep the direct strand until the
// import gives them the gene's.
TEST_F(MorvGeneFormatReaderTest, ReadsTheExampleRecordAsWritten) {
    // In LO the coding region comes first and the gene's region second, yet the gene is the first
    // feature returned. EB and EE pair up by position in their lists: 50 with 80 gives 31 bases,
    // 150 with 300 gives 151.
    const FileRead read = readFile("#chrX 1000 bp\nGN BRCA1 ~ DE some text ~ LO x - 100..200 50..300 ~ EB 50,150 ~ "
                                   "EE 80,300 ~ > sequence section\n");
    EXPECT_EQ(QStringList{QStringLiteral("- 50 251 name=BRCA1 note=some text | - 100 101 name=CDS | + 50 31 | + 150 151")},
              read.records);
    EXPECT_EQ(QString(), read.error);
    EXPECT_EQ(QStringList(), read.warnings);
}

TEST_F(MorvGeneFormatReaderTest, ParsesAndRefusesHeaders) {
    struct Case {
        QByteArray content;
        QString name;
        qint64 length;
        const char* errorFormat;
    };
    // Commas in the length are dropped, and the line may end in LF, CR LF or the end of the file.
    // Without the '#' nothing is taken from the line. With a doubled space or no bp the name is
    // still returned but the length stays 0, so a caller has to look at the error and not at the
    // name.
    const std::vector<Case> cases = {
        {"#chrX 1,000 bp\n", QStringLiteral("chrX"), 1000, nullptr},
        {"#chrX 1000 bp\r\nGN A ~ > x", QStringLiteral("chrX"), 1000, nullptr},
        {"#chrX 1000 bp", QStringLiteral("chrX"), 1000, nullptr},
        {"chrX 1000 bp\n", QString(), 0, "Not a valid Morv gene file: %1"},
        {"#chrX  1000 bp\n", QStringLiteral("chrX"), 0, "Failed to parse Morv file header: %1"},
        {"#chrX 1000\n", QStringLiteral("chrX"), 0, "Failed to parse Morv file header: %1"},
    };
    for (const Case& c : cases) {
        const QString path = writeFile(c.content);
        // The static readGeneHeader opens the file itself, readHeader uses an adapter opened
        // beforehand; both must give the same header and the same message.
        for (bool fromUrl : {true, false}) {
            GixOpStatusImpl os;
            GeneHeader header;
            if (fromUrl) {
                header = MorvGeneFormatReader::readGeneHeader(GUrl(path), os);
            } else {
                auto adapter = openFile(path);
                header = MorvGeneFormatReader(adapter.get()).readHeader(os);
            }
            const std::string label = c.content.toStdString();
            EXPECT_EQ(c.name, header.sequenceName) << label;
            EXPECT_EQ(c.length, header.length) << label;
            EXPECT_EQ(c.errorFormat == nullptr ? QString() : QLatin1String(c.errorFormat).arg(GUrl(path).getURLString()),
                      os.getError())
                << label;
        }
    }
}

TEST_F(MorvGeneFormatReaderTest, HeaderOfAnUnreadableFileIsAnError) {
    GixOpStatusImpl os;
    const QString missing = dir.filePath(QStringLiteral("missing.gene"));
    MorvGeneFormatReader::readGeneHeader(GUrl(missing), os);
    // This message carries the plain path, unlike the header errors above, which carry the URL
    // string.
    EXPECT_EQ(QStringLiteral("Failed to read file: %1").arg(missing), os.getError());
}

// Each error names the file, the line of the field and the gene.
TEST_F(MorvGeneFormatReaderTest, ReportsEachMalformedPart) {
    struct Case {
        QByteArray record;
        // After "<file>, line 2: ".
        QString expected;
    };
    // GN comes first in each record, so every message can name gene A. A missing EB counts as no
    // starts, hence 0 != 1. The length of 0..9223372036854775807 is one more than a signed 64-bit
    // integer holds; that of 150..9223372036854775807 still fits, so this exon gets the other
    // message, about what the index can store. For 0..2147483647 the stored end would be
    // 2147483648, beyond a signed 32-bit integer.
    const std::vector<Case> cases = {
        {"GN A ~ LO x + 1..3 300..100 ~ > end", QStringLiteral("gene A: Negative region length: 300..100")},
        {"GN A ~ LO x + 200..100 1..300 ~ > end", QStringLiteral("gene A: Negative region length: 200..100")},
        {"GN A ~ LO x + 1..3 100.200 ~ > end", QStringLiteral("gene A: Invalid region: 100.200")},
        {"GN A ~ LO x + 1..3 ..200 ~ > end", QStringLiteral("gene A: Invalid region: ..200")},
        {"GN A ~ LO x + 1..3 a..200 ~ > end", QStringLiteral("gene A: Failed to parse region start pos : a..200")},
        {"GN A ~ LO x + 1..3 1..b ~ > end", QStringLiteral("gene A: Failed to parse region end pos : 1..b")},
        {"GN A ~ LO x + 1..3 ~ > end", QStringLiteral("gene A: Failed to parse line, token: LO, data: x + 1..3")},
        {"GN A ~ LO x + 1..3 1..9 ~ EB 1,5 ~ EE 2,6,9 ~ > end",
         QStringLiteral("gene A: Number of exon starts and ends does not match: 2 != 3")},
        {"GN A ~ LO x + 1..3 1..9 ~ EE 5 ~ > end",
         QStringLiteral("gene A: Number of exon starts and ends does not match: 0 != 1")},
        {"GN A ~ LO x + 1..3 1..9 ~ EB x ~ EE 5 ~ > end", QStringLiteral("gene A: Failed to parse exon start pos : x")},
        {"GN A ~ LO x + 1..3 1..9 ~ EB 1 ~ EE y ~ > end", QStringLiteral("gene A: Failed to parse exon end pos : y")},
        {"GN A ~ LO x + 1..3 1..9 ~ EB 9 ~ EE 5 ~ > end", QStringLiteral("gene A: Negative exon length! Start 9, end: 5")},
        {"GN A ~ XY ~ > end", QStringLiteral("gene A: Failed to parse token:  XY ~")},
        {"GN A ~ > end ~ more", QStringLiteral("gene A: Failed to parse token:  > end ~")},
        {"GN A ~ EB ~ > end", QStringLiteral("gene A: Failed to parse token:  EB ~")},
        // A last field ended by the input is a field all the same.
        {"GN A ~ LO x + 3..8 2..10 ~ EE", QStringLiteral("gene A: Failed to parse token:  EE")},
        {"GN A ~ LO x + 3..8 2..10 ~ EB 2,6 ~ EE 4,1", QStringLiteral("gene A: Negative exon length! Start 6, end: 1")},
        // Lengths of 19-digit positions that do not fit in 64 bits.
        {"GN A ~ LO x + 1..3 -9000000000000000000..9000000000000000000 ~ > end",
         QStringLiteral("gene A: Region outside the supported coordinates: -9000000000000000000..9000000000000000000")},
        {"GN A ~ LO x + 0..9223372036854775807 1..3 ~ > end",
         QStringLiteral("gene A: Region outside the supported coordinates: 0..9223372036854775807")},
        {"GN A ~ LO x + 1..3 1..9 ~ EB -9000000000000000000 ~ EE 9000000000000000000 ~ > end",
         QStringLiteral("gene A: Exon outside the supported coordinates: -9000000000000000000..9000000000000000000")},
        // What the feature index cannot hold, and a record without a region.
        {"GN A ~ LO x + 1..3 1..9 ~ EB 150 ~ EE 9223372036854775807 ~ > end",
         QStringLiteral("gene A: a region outside the supported coordinates: 150..9223372036854775807")},
        {"GN A ~ LO x + 1..3 1..3000000000 ~ > end",
         QStringLiteral("gene A: a region outside the supported coordinates: 1..3000000000")},
        {"GN A ~ LO x + 1..3 -4..10 ~ > end", QStringLiteral("gene A: a region outside the supported coordinates: -4..10")},
        // The index stores the end one past the last position.
        {"GN A ~ LO x + 1..3 0..2147483647 ~ > end",
         QStringLiteral("gene A: a region outside the supported coordinates: 0..2147483647")},
        {"GN A ~ DE d ~ > end", QStringLiteral("gene A: the record has no location (LO field), so no region to store")},
        {"GN A ~ DE d", QStringLiteral("gene A: the record has no location (LO field), so no region to store")},
    };
    for (const Case& c : cases) {
        const QString result = readSingleRecord(c.record);
        // Must come after the read: writeFile has by then raised the counter, so the file just
        // used is one below it.
        const QString file = urlOf(QStringLiteral("f%1.gene").arg(fileCount - 1));
        EXPECT_EQ(QStringLiteral("%1, line 2: ").arg(file) + c.expected, result) << c.record.toStdString();
    }
}

// A field given twice does again what it does once; the input ends a last
// field and its record as a '~' and a '>' field would.
TEST_F(MorvGeneFormatReaderTest, ReadsEveryFieldAsItComes) {
    struct Case {
        QByteArray record;
        QString expected;
    };
    // An EE field pairs with the latest EB field and leaves its starts in place. So EB 1,5 then EB
    // 10 with EE 12 gives one exon, 10..12, while EE 2,6 and then EE 3,7 use the starts 1 and 5
    // twice and give four. A second LO replaces the strand and region of the gene but adds another
    // coding region, each with the strand of its own field. Names and notes add up.
    const std::vector<Case> cases = {
        {"GN A ~ GN B ~ LO x + 3..8 2..10 ~ > end", QStringLiteral("+ 2 9 name=A name=B | + 3 6 name=CDS")},
        {"GN A ~ DE one ~ DE two ~ AC P1 ~ LO x + 3..8 2..10 ~ > end",
         QStringLiteral("+ 2 9 name=A note=one note=two accession=P1 | + 3 6 name=CDS")},
        {"GN A ~ LO x + 3..8 2..10 ~ LO y - 20..30 15..40 ~ > end",
         QStringLiteral("- 15 26 name=A | + 3 6 name=CDS | - 20 11 name=CDS")},
        {"GN A ~ LO x + 1..3 1..20 ~ EB 1,5 ~ EB 10 ~ EE 12 ~ > end", QStringLiteral("+ 1 20 name=A | + 1 3 name=CDS | + 10 3")},
        {"GN A ~ LO x + 1..3 1..20 ~ EB 1,5 ~ EE 2,6 ~ EE 3,7 ~ > end",
         QStringLiteral("+ 1 20 name=A | + 1 3 name=CDS | + 1 2 | + 5 2 | + 1 3 | + 5 3")},
        {"GN A ~ LO x + 1..3 1..20 ~ EB 1 ~ EE 2 ~ EB 10 ~ EE 12 ~ > end",
         QStringLiteral("+ 1 20 name=A | + 1 3 name=CDS | + 1 2 | + 10 3")},
        // The first LO token is not read, the strand is '-' or direct, and
        // a region's end follows its last '.'.
        {"GN A ~ LO chr9:1-3 minus 3...8 2....10 ~ > end", QStringLiteral("+ 2 9 name=A | + 3 6 name=CDS")},
        {"GN A ~ LO - - 3..8 2..10 ~ > end", QStringLiteral("- 2 9 name=A | - 3 6 name=CDS")},
        // Empty exon entries give no exons; other keys are ignored.
        {"GN A ~ LO x + 1..3 1..9 ~ EB , ~ EE ,, ~ SC x ~ GO y ~ > end", QStringLiteral("+ 1 9 name=A | + 1 3 name=CDS")},
        {"GN A ~ LO x + 3..8 2..10 ~ EB 2,6 ~ EE 4,10", QStringLiteral("+ 2 9 name=A | + 3 6 name=CDS | + 2 3 | + 6 5")},
        {"GN A ~ LO x + 3..8 2..10", QStringLiteral("+ 2 9 name=A | + 3 6 name=CDS")},
        {"GN A ~ LO x + 3..8 2..10 ~\n", QStringLiteral("+ 2 9 name=A | + 3 6 name=CDS")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, readSingleRecord(c.record)) << c.record.toStdString();
    }
}

// Records that read well but look wrong are stored, each kind counted in one
// warning with its first place; the line is the field's, with LF or CR LF.
TEST_F(MorvGeneFormatReaderTest, CountsWhatLooksInconsistentOncePerKind) {
    const QByteArray header("#chr1 1000 bp\n");
    struct Case {
        QByteArray records;
        // Records as the reader cuts them, by '>' or the end of input: the last case has three GN
        // fields but two records, because its first two have no '>' between them.
        int recordCount;
        // %1 is the file.
        QStringList warnings;
    };
    const std::vector<Case> cases = {
        {"GN A ~ LO x + 1..9 2..10 ~ > end\n", 1,
         {QStringLiteral("1 coding region of %1 lies outside its gene (line 2, gene A: 1..9 not within 2..10)")}},
        {"GN A ~ LO x + 3..8 2..10 ~\nEB 1,4 ~\nEE 2,11 ~ > end\nGN B ~ LO x - 3..8 2..10 ~ EB 2 ~ EE 4 ~ > end\n"
         "GN C ~ LO x + 20..30 20..40 ~ EB 20 ~ EE 41 ~ > end\n",
         3, {QStringLiteral("3 exons of %1 lie outside their gene (first: line 4, gene A: 1..2 not within 2..10)")}},
        {"GN A ~ LO x + 3..8 2..10 ~ > end\nGN B ~\nLO x + 990..995 990..1001 ~ > end\n", 2,
         {QStringLiteral("1 gene of %1 runs past the end of its chromosome (line 4, gene B: 990..1001 ends past base "
                         "1000)")}},
        {"GN A ~ LO x + 3..8 2..10 ~ EB 2 ~ EE 4 ~ GN B ~ LO x + 13..18 12..20 ~ EB 12 ~ EE 14 ~ > end\n", 1,
         {QStringLiteral("1 coding region of %1 lies outside its gene (line 2, gene A: 3..8 not within 12..20)"),
          QStringLiteral("1 exon of %1 lies outside its gene (line 2, gene A: 2..4 not within 12..20)"),
          QStringLiteral("1 record of %1 repeats a GN, LO, EB or EE field (line 2, gene A: GN): is the '>' line "
                         "ending a record missing?")}},
        {"GN A ~ LO x + 3..8 2..10 ~ EB 2,6 ~ > end\nGN B ~ LO x + 3..8 2..10 ~ EB 6 ~ > end\n", 2,
         {QStringLiteral("2 records of %1 have exon starts (EB) without exon ends (EE) and no exons (first: line 2, "
                         "gene A)")}},
        {"GN A ~ LO x + 3..8 2..10 ~ > end\nGN B ~ LO x + 3..8 2..10 ~ > end\nGN A ~ LO x + 3..8 2..10 ~ > end\n", 3,
         {QStringLiteral("1 gene of %1 has the name of an earlier one (line 4, gene A): were files run together?")}},
        // Two files run together, the first with its '>' line and without.
        {"GN A ~ LO x + 3..8 2..10 ~ > end\n#chr2 500 bp\nGN B ~ LO x + 3..8 2..10 ~ > end\n", 2,
         {QStringLiteral("%1 has a header line after its first (line 3: #chr2 500 bp): were files run together? Its "
                         "records are all stored on one chromosome")}},
        {"GN A ~ LO x + 3..8 2..10 ~\n#chr2 500 bp\nGN A ~ LO x + 3..8 2..10 ~ > end\n#chr3 9 bp\nGN C ~ LO x + 1..3 1..5 ~\n",
         2,
         {QStringLiteral("1 record of %1 repeats a GN, LO, EB or EE field (line 4, gene A: LO): is the '>' line "
                         "ending a record missing?"),
          QStringLiteral("%1 has 2 header lines after its first (first: line 3: #chr2 500 bp): were files run "
                         "together? Its records are all stored on one chromosome")}},
    };
    for (const Case& c : cases) {
        // Changing each LF to CR LF leaves the number of lines as it was, so the same warnings
        // with the same line numbers must come out.
        for (bool crlf : {false, true}) {
            QByteArray content = header + c.records;
            if (crlf) {
                content.replace("\n", "\r\n");
            }
            const QString name = crlf ? QStringLiteral("crlf.gene") : QStringLiteral("lf.gene");
            const FileRead read = readFile(content, name);
            const std::string label = c.records.toStdString() + (crlf ? " CR LF" : " LF");
            EXPECT_EQ(QString(), read.error) << label;
            EXPECT_EQ(c.recordCount, read.records.size()) << label;
            QStringList expected;
            for (const QString& warning : c.warnings) {
                expected.append(warning.arg(urlOf(name)));
            }
            EXPECT_EQ(expected, read.warnings) << label;
        }
    }
}

// The line is the one the field starts on, however the records are laid
// out, with LF or CR LF.
TEST_F(MorvGeneFormatReaderTest, ErrorsNameTheLineOfTheField) {
    const QByteArray good("GN G1 ~ DE first ~\n  LO x + 3..8 2..10 ~\n  EB 2,6 ~ EE 4,10 ~\n> a section\nof two lines\n");
    struct Case {
        QByteArray bad;
        qint64 line;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"GN G2 ~\nLO x + 3..8 2..10 ~\nEB 2 ~\n\nEE 1 ~\n> end\n", 11, "gene G2: Negative exon length! Start 2, end: 1"},
        {"GN G2 ~\nLO x + 3..8 ~\n> end\n", 8, "gene G2: Failed to parse line, token: LO, data: x + 3..8"},
        {"GN G2 ~\n\nDE no location ~\n> end\n", 7, "gene G2: the record has no location (LO field), so no region to store"},
    };
    for (const Case& c : cases) {
        for (bool crlf : {false, true}) {
            QByteArray content = "#chr1 1000 bp\n" + good + c.bad;
            if (crlf) {
                content.replace("\n", "\r\n");
            }
            const QString name = crlf ? QStringLiteral("crlf.gene") : QStringLiteral("lf.gene");
            const FileRead read = readFile(content, name);
            // The good record is kept although the next one fails.
            EXPECT_EQ(QStringList{QStringLiteral("+ 2 9 name=G1 note=first | + 3 6 name=CDS | + 2 3 | + 6 5")}, read.records)
                << c.bad.toStdString();
            EXPECT_EQ(QStringLiteral("%1, line %2: %3").arg(urlOf(name)).arg(c.line).arg(QLatin1String(c.message)),
                      read.error)
                << c.bad.toStdString() << (crlf ? " CR LF" : " LF");
        }
    }
}

TEST_F(MorvGeneFormatReaderTest, DamagedGzipFileIsAnErrorNotAnEnd) {
    QByteArray content("#chr1 100000 bp\n");
    // Since 10007 is prime, the 2000 names are all different, and they jump about instead of
    // counting up: G0, G7919, G5831.
    for (int i = 0; i < 2000; i++) {
        content += "GN G" + QByteArray::number(i * 7919 % 10007) + " ~ LO x + 10..20 5..30 ~ > end\n";
    }
    for (GzipDamage damage : {GzipDamage::Truncated, GzipDamage::Corrupt}) {
        const QString path = dir.filePath(QStringLiteral("genes%1.gene.gz").arg(static_cast<int>(damage)));
        {
            // The inner block ends the writer's life before the file is damaged, so the damage
            // falls on a finished file.
            GixOpStatusImpl os;
            std::unique_ptr<IOAdapter> writer(IOAdapterUtils::openAdapter(GUrl(path), os, IOMode::Write));
            ASSERT_NE(nullptr, writer);
            writer->writeBlock(content.constData(), content.size());
        }
        ASSERT_TRUE(damageGzipFile(path, damage));

        auto adapter = openFile(path);
        GixOpStatusImpl os;
        MorvGeneFormatReader reader(adapter.get());
        reader.readHeader(os);
        int genes = 0;
        // Unlike readFile this does not ask for the end of input: a cut stream could look like
        // one, and the next call has to report the error.
        while (!os.hasError() && !reader.readNextGene(os).isEmpty()) {
            genes++;
        }
        // The damage must show before the last record; a full count would mean it went unnoticed.
        EXPECT_LT(genes, 2000);
        // Corrupt data may inflate to garbled records before the damage is
        // detected; either way the read ends in an error.
        if (damage == GzipDamage::Truncated) {
            EXPECT_TRUE(os.getError().startsWith(gzipDamageErrorStart(damage))) << os.getError().toStdString();
        } else {
            EXPECT_TRUE(os.hasError());
        }
    }
}

} // namespace
} // namespace Gix
