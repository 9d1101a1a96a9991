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
    QString text = QStringLiteral("%1 %2 %3")
                       .arg(location.strand == GixStrand::Complementary ? QStringLiteral("-") : QStringLiteral("+"))
                       .arg(location.region.start)
                       .arg(location.region.length);
    for (const GixFeatureKey& key : entry.keys) {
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
    QString writeFile(const QByteArray& content) {
        const QString path = dir.filePath(QStringLiteral("f%1.gene").arg(fileCount++));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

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
        MorvGeneFormatReader::readGeneHeader(adapter.get(), os);
        const QList<FeatureWithKeys> features = MorvGeneFormatReader::readNextGene(adapter.get(), os);
        return os.hasError() ? os.getError() : describeAll(features).join(QStringLiteral(" | "));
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
        const GeneHeader header = MorvGeneFormatReader::readGeneHeader(adapter.get(), os);
        ASSERT_FALSE(os.hasError()) << os.getError().toStdString();
        EXPECT_EQ(QStringLiteral("chr17"), header.sequenceName) << file;
        EXPECT_EQ(83257441, header.length) << file;

        EXPECT_EQ((QStringList{QStringLiteral("- 50 251 name=BRCA1 note=some text accession=NM_007294"),
                               QStringLiteral("- 100 101 name=CDS"), QStringLiteral("+ 50 31"), QStringLiteral("+ 150 151")}),
                  describeAll(MorvGeneFormatReader::readNextGene(adapter.get(), os)))
            << file;
        EXPECT_EQ((QStringList{QStringLiteral("+ 900 301 name=TP53 note=tumour protein p53"),
                               QStringLiteral("+ 1000 101 name=CDS"), QStringLiteral("+ 900 301")}),
                  describeAll(MorvGeneFormatReader::readNextGene(adapter.get(), os)))
            << file;
        ASSERT_FALSE(os.hasError()) << os.getError().toStdString();
        EXPECT_TRUE(adapter->atEnd());

        EXPECT_TRUE(MorvGeneFormatReader::readNextGene(adapter.get(), os).isEmpty());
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
        for (bool fromUrl : {true, false}) {
            GixOpStatusImpl os;
            GeneHeader header;
            if (fromUrl) {
                header = MorvGeneFormatReader::readGeneHeader(GUrl(path), os);
            } else {
                auto adapter = openFile(path);
                header = MorvGeneFormatReader::readGeneHeader(adapter.get(), os);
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
    EXPECT_EQ(QStringLiteral("Failed to read file: %1").arg(missing), os.getError());
}

TEST_F(MorvGeneFormatReaderTest, ReportsEachMalformedPart) {
    struct Case {
        QByteArray record;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"GN A ~ LO x + 1..3 300..100 ~ > end", QStringLiteral("Negative region length: 300..100")},
        {"GN A ~ LO x + 200..100 1..300 ~ > end", QStringLiteral("Negative region length: 200..100")},
        {"GN A ~ LO x + 1..3 100.200 ~ > end", QStringLiteral("Invalid region: 100.200")},
        {"GN A ~ LO x + 1..3 ..200 ~ > end", QStringLiteral("Invalid region: ..200")},
        {"GN A ~ LO x + 1..3 a..200 ~ > end", QStringLiteral("Failed to parse region start pos : a..200")},
        {"GN A ~ LO x + 1..3 1..b ~ > end", QStringLiteral("Failed to parse region end pos : 1..b")},
        {"GN A ~ LO x + 1..3 ~ > end", QStringLiteral("Failed to parse line, token: LO, data: x + 1..3")},
        {"GN A ~ EB 1,5 ~ EE 2,6,9 ~ > end", QStringLiteral("Number of exon starts and ends does not match: 2 != 3")},
        {"GN A ~ EE 5 ~ > end", QStringLiteral("Number of exon starts and ends does not match: 0 != 1")},
        {"GN A ~ EB x ~ EE 5 ~ > end", QStringLiteral("Failed to parse exon start pos : x")},
        {"GN A ~ EB 1 ~ EE y ~ > end", QStringLiteral("Failed to parse exon end pos : y")},
        {"GN A ~ EB 9 ~ EE 5 ~ > end", QStringLiteral("Negative exon length! Start 9, end: 5")},
        {"GN A ~ XY ~ > end", QStringLiteral("Failed to parse token:  XY ~")},
        {"GN A ~ > end ~ more", QStringLiteral("Failed to parse token:  > end ~")},
        // Lengths of 19-digit positions that do not fit in 64 bits.
        {"GN A ~ LO x + 1..3 -9000000000000000000..9000000000000000000 ~ > end",
         QStringLiteral("Region outside the supported coordinates: -9000000000000000000..9000000000000000000")},
        {"GN A ~ LO x + 0..9223372036854775807 1..3 ~ > end",
         QStringLiteral("Region outside the supported coordinates: 0..9223372036854775807")},
        {"GN A ~ EB -9000000000000000000 ~ EE 9000000000000000000 ~ > end",
         QStringLiteral("Exon outside the supported coordinates: -9000000000000000000..9000000000000000000")},
        {"GN A ~ EB 150 ~ EE 9223372036854775807 ~ > end",
         QStringLiteral("Gene A in %1 has a region outside the supported coordinates: 150..9223372036854775807")},
        {"GN A ~ LO x + 1..3 1..3000000000 ~ > end",
         QStringLiteral("Gene A in %1 has a region outside the supported coordinates: 1..3000000000")},
        // Exon lists of empty entries give no exons; other keys are ignored.
        {"GN A ~ EB , ~ EE ,, ~ SC x ~ > end", QStringLiteral("+ 0 0 name=A")},
        {"GN A ~ EB ~ > end", QStringLiteral("Failed to parse token:  EB ~")},
        // A last record without a '>' field ends with the input.
        {"GN A ~ DE d", QStringLiteral("+ 0 0 name=A note=d")},
    };
    for (const Case& c : cases) {
        const QString result = readSingleRecord(c.record);
        const QString expected = c.expected.contains(QLatin1String("%1"))
                                     ? c.expected.arg(GUrl(dir.filePath(QStringLiteral("f%1.gene").arg(fileCount - 1))).getURLString())
                                     : c.expected;
        EXPECT_EQ(expected, result) << c.record.toStdString();
    }
}

TEST_F(MorvGeneFormatReaderTest, DamagedGzipFileIsAnErrorNotAnEnd) {
    QByteArray content("#chr1 100000 bp\n");
    for (int i = 0; i < 2000; i++) {
        content += "GN G" + QByteArray::number(i * 7919 % 10007) + " ~ LO x + 10..20 5..30 ~ > end\n";
    }
    for (GzipDamage damage : {GzipDamage::Truncated, GzipDamage::Corrupt}) {
        const QString path = dir.filePath(QStringLiteral("genes%1.gene.gz").arg(static_cast<int>(damage)));
        {
            GixOpStatusImpl os;
            std::unique_ptr<IOAdapter> writer(IOAdapterUtils::openAdapter(GUrl(path), os, IOMode::Write));
            ASSERT_NE(nullptr, writer);
            writer->writeBlock(content.constData(), content.size());
        }
        ASSERT_TRUE(damageGzipFile(path, damage));

        auto adapter = openFile(path);
        GixOpStatusImpl os;
        MorvGeneFormatReader::readGeneHeader(adapter.get(), os);
        int genes = 0;
        while (!os.hasError() && !MorvGeneFormatReader::readNextGene(adapter.get(), os).isEmpty()) {
            genes++;
        }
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
