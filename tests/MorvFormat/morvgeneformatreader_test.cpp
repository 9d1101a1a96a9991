/*
 * Feeds gene files to MorvGeneFormatReader and compares the features or the error text it gives. A
 * test writes or picks a file, openFile turns its path into an adapter, and the reader takes the
 * header first and then one record per readNextGene call. The header comes first because records
 * are checked against its chromosome name and length. Failures arrive through the GixOpStatusImpl
 * passed to each call, and describe turns features into short strings that can be compared.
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
    // The start is printed as the file gives it and the end appears as a length, counting both
    // ends: a gene at 2..10 on the direct strand becomes "+ 2 9".
    const GixFeatureLocation& location = entry.feature.location;
    QString text = QStringLiteral("%1 %2 %3")
                       .arg(location.strand == GixStrand::Complementary ? QStringLiteral("-") : QStringLiteral("+"))
                       .arg(location.region.start)
                       .arg(location.region.length);
    for (const GixFeatureKey& key : entry.keys) {
        // Passing both values in one arg call fills the two places at once, so a "%2" inside a
        // key's name is not taken for a placeholder.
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
    // Files without a name are numbered f0.gene, f1.gene and so on, so the latest one is always
    // number fileCount - 1. A test that needs the path in advance passes a name.
    QString writeFile(const QByteArray& content, const QString& name = QString()) {
        const QString path = dir.filePath(name.isEmpty() ? QStringLiteral("f%1.gene").arg(fileCount++) : name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // The caller owns the adapter and must keep it alive while a reader uses it, as readers get
    // just the raw pointer. GoogleTest's ASSERT macros need a function returning void, so a failed
    // open is recorded with EXPECT and a null pointer may be returned.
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
        return os.hasError() ? os.getError() : describeAll(features).join(QStringLiteral(" | "));
    }

    // The records of `content` up to the end or the first error, each as
    // describeAll joins it, then the error.
    QStringList readAll(const QByteArray& content, const QString& name) {
        auto adapter = openFile(writeFile(content, name));
        GixOpStatusImpl os;
        MorvGeneFormatReader reader(adapter.get());
        reader.readHeader(os);
        QStringList result;
        // atEnd is asked before each read because reading past the last record is itself an error.
        // The inner check keeps the result of a failed read out of the list. The error is appended
        // in any case, so the last entry is an empty string when all went well.
        while (!os.hasError() && !adapter->atEnd()) {
            const QList<FeatureWithKeys> features = reader.readNextGene(os);
            if (!os.hasError()) {
                result.append(describeAll(features).join(QStringLiteral(" | ")));
            }
        }
        result.append(os.getError());
        return result;
    }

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
        EXPECT_EQ(2000, header.length) << file;

        // Start 50 and length 251 stand for 50..300, the coding region 100 and 101 for 100..200,
        // and the exons for 50..80 and 150..300. Exons carry no keys and print "+" even when the
        // gene is on the complementary strand.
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

        // Reading on after the last record gives an empty list together with an error, not a quiet
        // end.
        EXPECT_TRUE(reader.readNextGene(os).isEmpty());
        EXPECT_EQ(QStringLiteral("Empty record found! %1").arg(adapter->urlText()), os.getError());
    }
}

TEST_F(MorvGeneFormatReaderTest, ParsesAndRefusesHeaders) {
    struct Case {
        QByteArray content;
        QString name;
        qint64 length;
        const char* errorFormat;
    };
    // The comma in "1,000" is accepted, and the line may end with LF, CR LF or the end of the
    // file. Without '#' nothing is filled in; if the length cannot be parsed, the name already
    // read stays and the length is 0. A second space after the name or an absent "bp" is enough to
    // refuse the line.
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
        // The static readGeneHeader takes a URL, readHeader an adapter that is already open; both
        // must give the same header and the same error text.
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
    // The returned header is ignored: the failure has to show in the status.
    MorvGeneFormatReader::readGeneHeader(GUrl(missing), os);
    EXPECT_EQ(QStringLiteral("Failed to read file: %1").arg(missing), os.getError());
}

// Each error names the file, the line of the field and the gene.
TEST_F(MorvGeneFormatReaderTest, ReportsEachMalformedPart) {
    // In an LO field the coding region comes before the gene's region, so "1..9 2..10" is a coding
    // region 1..9 in a gene 2..10. EB lists exon starts and EE their ends, paired by position: "EB
    // 2,8" with "EE 4,11" means the exons 2..4 and 8..11.
    struct Case {
        QByteArray record;
        // After "<file>, line 2: "; %1 is the file.
        QString expected;
    };
    // Limits apply in two steps. The length must fit in 64 bits: 0..9223372036854775807 counts
    // both ends and is one base too long. A range that passes, such as 1..3000000000, may still
    // lie outside the supported coordinates and gets another message. In the cut-off record ending
    // in "EE 4,1", the absent '~' is reported before the numbers are used, so a shortened number
    // is not judged as an exon end.
    const std::vector<Case> cases = {
        {"GN A ~ LO chr1 + 1..3 300..100 ~ > end", QStringLiteral("gene A: Negative region length: 300..100")},
        {"GN A ~ LO chr1 + 200..100 1..300 ~ > end", QStringLiteral("gene A: Negative region length: 200..100")},
        {"GN A ~ LO chr1 + 1..3 100.200 ~ > end", QStringLiteral("gene A: Invalid region: 100.200")},
        {"GN A ~ LO chr1 + 1..3 ..200 ~ > end", QStringLiteral("gene A: Invalid region: ..200")},
        {"GN A ~ LO chr1 + 1..3 a..200 ~ > end", QStringLiteral("gene A: Failed to parse region start pos : a..200")},
        {"GN A ~ LO chr1 + 1..3 1..b ~ > end", QStringLiteral("gene A: Failed to parse region end pos : 1..b")},
        {"GN A ~ LO chr1 + 1..3 ~ > end", QStringLiteral("gene A: Failed to parse line, token: LO, data: chr1 + 1..3")},
        {"GN A ~ LO chr1 + 1..3 1..9 ~ EB 1,5 ~ EE 2,6,9 ~ > end",
         QStringLiteral("gene A: Number of exon starts and ends does not match: 2 != 3")},
        {"GN A ~ LO chr1 + 1..3 1..9 ~ EE 5 ~ > end",
         QStringLiteral("gene A: Number of exon starts and ends does not match: 0 != 1")},
        {"GN A ~ LO chr1 + 1..3 1..9 ~ EB x ~ EE 5 ~ > end", QStringLiteral("gene A: Failed to parse exon start pos : x")},
        {"GN A ~ LO chr1 + 1..3 1..9 ~ EB 1 ~ EE y ~ > end", QStringLiteral("gene A: Failed to parse exon end pos : y")},
        {"GN A ~ LO chr1 + 1..3 1..9 ~ EB 9 ~ EE 5 ~ > end",
         QStringLiteral("gene A: Negative exon length! Start 9, end: 5")},
        {"GN A ~ XY ~ > end", QStringLiteral("gene A: Failed to parse token:  XY ~")},
        {"GN A ~ > end ~ more", QStringLiteral("gene A: Failed to parse token:  > end ~")},
        {"GN A ~ EB ~ > end", QStringLiteral("gene A: Failed to parse token:  EB ~")},
        // Lengths of 19-digit positions that do not fit in 64 bits.
        {"GN A ~ LO chr1 + 1..3 -9000000000000000000..9000000000000000000 ~ > end",
         QStringLiteral("gene A: Region outside the supported coordinates: -9000000000000000000..9000000000000000000")},
        {"GN A ~ LO chr1 + 0..9223372036854775807 1..3 ~ > end",
         QStringLiteral("gene A: Region outside the supported coordinates: 0..9223372036854775807")},
        {"GN A ~ LO chr1 + 1..3 1..9 ~ EB -9000000000000000000 ~ EE 9000000000000000000 ~ > end",
         QStringLiteral("gene A: Exon outside the supported coordinates: -9000000000000000000..9000000000000000000")},
        {"GN A ~ LO chr1 + 1..3 1..9 ~ EB 150 ~ EE 9223372036854775807 ~ > end",
         QStringLiteral("gene A: a region outside the supported coordinates: 150..9223372036854775807")},
        {"GN A ~ LO chr1 + 1..3 1..3000000000 ~ > end",
         QStringLiteral("gene A: a region outside the supported coordinates: 1..3000000000")},
        // What the record says must fit the gene and the header's chromosome.
        {"GN A ~ LO chr1 + 1..9 2..10 ~ > end", QStringLiteral("gene A: the coding region 1..9 is not within the gene 2..10")},
        {"GN A ~ LO chr1 - 3..8 2..10 ~ EB 2,8 ~ EE 4,11 ~ > end",
         QStringLiteral("gene A: the exon 8..11 is not within the gene 2..10")},
        {"GN A ~ LO chr1 + 3..8 2..1001 ~ > end",
         QStringLiteral("gene A: the gene 2..1001 runs past the end of chromosome chr1 (1000 bases)")},
        {"GN A ~ LO chr2 + 3..8 2..10 ~ > end",
         QStringLiteral("gene A: the location is on chromosome chr2, but the file's header names chr1")},
        // A record cut off, or two records without the '>' line between them.
        {"GN A ~ DE d", QStringLiteral("gene A: the record is cut off: its last field has no closing '~': DE d")},
        {"GN A ~ LO chr1 + 3..8 2..10 ~ EB 2,6 ~ EE 4,1", QStringLiteral("gene A: the record is cut off: its last field "
                                                                         "has no closing '~': EE 4,1")},
        {"GN A ~ LO chr1 + 3..8 2..10 ~ EB 2,6 ~\n", QStringLiteral("gene A: exon starts (EB) without exon ends (EE): "
                                                                     "is the record cut off?")},
        {"GN A ~ DE d ~ > end", QStringLiteral("gene A: the record has no location (LO field): is it cut off?")},
        {"GN A ~ LO chr1 + 3..8 2..10 ~ GN B ~ LO chr1 + 3..8 2..10 ~ > end",
         QStringLiteral("gene A: a second GN field in one record: is the '>' line ending the record missing?")},
    };
    for (const Case& c : cases) {
        const QString result = readSingleRecord(c.record);
        // Worked out after readSingleRecord has run, since that call writes the file and raises
        // fileCount.
        const QString file = GUrl(dir.filePath(QStringLiteral("f%1.gene").arg(fileCount - 1))).getURLString();
        EXPECT_EQ(QStringLiteral("%1, line 2: ").arg(file) + c.expected, result) << c.record.toStdString();
    }
}

// The line is the one the field starts on, however the records are laid
// out, with LF or CR LF.
TEST_F(MorvGeneFormatReaderTest, ErrorsNameTheLineOfTheField) {
    const QByteArray good("GN G1 ~ DE first ~\n  LO chr1 + 3..8 2..10 ~\n  EB 2,6 ~ EE 4,10 ~\n> a section\nof two lines\n");
    struct Case {
        QByteArray bad;
        qint64 line;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"GN G2 ~\nLO chr1 + 3..8 2..10 ~\nEB 2 ~\n\nEE 11 ~\n> end\n", 11, "gene G2: the exon 2..11 is not within the gene 2..10"},
        {"GN G2 ~\nLO chrX + 3..8 2..10 ~\n> end\n", 8, "gene G2: the location is on chromosome chrX, but the file's header names chr1"},
        {"GN G2 ~\nLO chr1 + 3..8 2..10 ~\nEB 2", 9, "gene G2: the record is cut off: its last field has no closing '~': EB 2"},
    };
    for (const Case& c : cases) {
        for (bool crlf : {false, true}) {
            // The line ends are replaced after joining, so the header and both records get CR LF,
            // and the expected line numbers stay the same.
            QByteArray content = "#chr1 1000 bp\n" + good + c.bad;
            if (crlf) {
                content.replace("\n", "\r\n");
            }
            const QString name = crlf ? QStringLiteral("crlf.gene") : QStringLiteral("lf.gene");
            const QString file = GUrl(dir.filePath(name)).getURLString();
            // The good record must come through whole before the error: gene 2..10, coding region
            // 3..8, and exons 2..4 and 6..10, which print as "2 3" and "6 5".
            EXPECT_EQ((QStringList{QStringLiteral("+ 2 9 name=G1 note=first | + 3 6 name=CDS | + 2 3 | + 6 5"),
                                   QStringLiteral("%1, line %2: %3").arg(file).arg(c.line).arg(QLatin1String(c.message))}),
                      readAll(content, name))
                << c.bad.toStdString() << (crlf ? " CR LF" : " LF");
        }
    }
}

// The prefix of a chromosome's name is how files differ, not another
// chromosome; and a last record may end with the input.
TEST_F(MorvGeneFormatReaderTest, RecordsThatAgreeWithTheHeaderAreRead) {
    // "MT" also matches "chrM", though they differ by more than the prefix. Gene A has no EB and
    // EE fields and so yields no exon feature. Gene B has no '>' line, but its last field is
    // closed by '~', so it is complete. The empty string that ends the expected list means no
    // error.
    const QByteArray content("#chrM 16569 bp\nGN A ~ LO MT + 3..8 2..10 ~ > end\nGN B ~ LO chrM - 20..30 20..40 ~ EB 20 ~ EE 40 ~\n");
    EXPECT_EQ((QStringList{QStringLiteral("+ 2 9 name=A | + 3 6 name=CDS"),
                           QStringLiteral("- 20 21 name=B | - 20 11 name=CDS | + 20 21"), QString()}),
              readAll(content, QStringLiteral("chrM.gene")));
}

TEST_F(MorvGeneFormatReaderTest, DamagedGzipFileIsAnErrorNotAnEnd) {
    QByteArray content("#chr1 100000 bp\n");
    for (int i = 0; i < 2000; i++) {
        // The numbers are all different within 2000 records, because 7919 and 10007 share no
        // factor.
        content += "GN G" + QByteArray::number(i * 7919 % 10007) + " ~ LO chr1 + 10..20 5..30 ~ > end\n";
    }
    for (GzipDamage damage : {GzipDamage::Truncated, GzipDamage::Corrupt}) {
        // The damage kind is part of the name, so each pass works on its own file.
        const QString path = dir.filePath(QStringLiteral("genes%1.gene.gz").arg(static_cast<int>(damage)));
        {
            // The inner block destroys the writer before the file is damaged, so that the
            // compressed stream is complete by then.
            GixOpStatusImpl os;
            std::unique_ptr<IOAdapter> writer(IOAdapterUtils::openAdapter(GUrl(path), os, IOMode::Write));
            ASSERT_NE(nullptr, writer);
            writer->writeBlock(content.constData(), content.size());
        }
        ASSERT_TRUE(damageGzipFile(path, damage));

        auto adapter = openFile(path);
        GixOpStatusImpl os;
        MorvGeneFormatReader reader(adapter.get());
        // Damage may already break the header; the loop below then ends before it reads a record.
        reader.readHeader(os);
        int genes = 0;
        // Stops at an error or at an empty list, so the loop ends even if the reader gives no
        // features without reporting why.
        while (!os.hasError() && !reader.readNextGene(os).isEmpty()) {
            genes++;
        }
        // Reaching all 2000 records would mean that the damage had cost nothing.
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
