/*
 * Checks how VariantFields merges the headers of several GixVariantFile values into one list of
 * fields and samples while still answering by file id. vcfFile() builds those values in memory,
 * with a header text, sample names and extra INFO keys, and the tests hand them to
 * VariantFields::fromFiles(). They then compare the merged lists with the numbers each file gives
 * its own keys, or ask whether the sample lists agree.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MorvCore/view/variantfields.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

GixVariantFile vcfFile(qint64 id, const QByteArray& fieldLines, const QStringList& samples,
                       const QStringList& extraInfo = {}) {
    GixVariantFile file;
    file.id = id;
    file.path = QStringLiteral("/data/%1.vcf").arg(id);
    file.format = QStringLiteral("VCF4");
    // The #CHROM line has to start a line of its own, so fieldLines must be empty or end in a
    // newline.
    file.header = "##fileformat=VCFv4.2\n" + fieldLines + "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO";
    if (!samples.isEmpty()) {
        file.header += "\tFORMAT\t" + samples.join(QLatin1Char('\t')).toUtf8();
    }
    file.header += '\n';
    file.samples = samples;
    file.extraInfoKeys = extraInfo;
    return file;
}

// Two files of a session: the first declaration of a key holds, a key one
// file only uses takes the other's declaration, samples are met in order,
// and each file keeps its own numbers.
TEST(VariantFieldsTest, FilesMergeByKeyAndSampleName) {
    const QList<GixVariantFile> files = {
        vcfFile(1,
                "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
                "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n",
                {QStringLiteral("A"), QStringLiteral("B")}, {QStringLiteral("AF")}),
        vcfFile(2,
                "##INFO=<ID=AF,Number=A,Type=Float,Description=\"Frequency\">\n"
                "##INFO=<ID=DP,Number=1,Type=Float,Description=\"Depth, other\">\n"
                "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
                "##FORMAT=<ID=GQ,Number=1,Type=Integer,Description=\"Quality\">\n",
                {QStringLiteral("C"), QStringLiteral("A")}),
    };
    const std::shared_ptr<const VariantFields> fields = VariantFields::fromFiles(files);
    // DP stays an Integer although file 2 declares it as Float. AF comes second because file 1
    // brings it as an extra key, yet it counts as declared through file 2.
    ASSERT_EQ(2, fields->infoFields().size());
    EXPECT_EQ(QByteArray("DP"), fields->infoFields()[0].id);
    EXPECT_EQ(VcfFieldDef::Type::Integer, fields->infoFields()[0].type);
    EXPECT_EQ(QStringLiteral("Depth"), fields->infoFields()[0].description);
    EXPECT_EQ(QByteArray("AF"), fields->infoFields()[1].id);
    EXPECT_TRUE(fields->infoFields()[1].declared);
    EXPECT_EQ(VcfFieldDef::Type::Float, fields->infoFields()[1].type);
    ASSERT_EQ(2, fields->formatFields().size());
    EXPECT_EQ(QByteArray("GQ"), fields->formatFields()[1].id);
    EXPECT_EQ((QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}), fields->samples());
    EXPECT_FALSE(fields->sameSamplesEverywhere());

    // File 1 numbers its declared DP 0 and its extra AF 1, while file 2 declares AF first and
    // gives it 0. The index in the merged list, 1 for AF, therefore does not serve for file 2.
    EXPECT_EQ(1, fields->infoKey(1, "AF"));
    EXPECT_EQ(0, fields->infoKey(2, "AF"));
    EXPECT_EQ(-1, fields->formatKey(1, "GQ"));
    EXPECT_EQ(1, fields->formatKey(2, "GQ"));
    // File 2 lists C before A, so A is 1 there but 0 in the merged list.
    EXPECT_EQ(1, fields->sampleIndex(2, QStringLiteral("A")));
    EXPECT_EQ(-1, fields->sampleIndex(2, QStringLiteral("B")));
    EXPECT_EQ(-1, fields->infoKey(3, "DP"));
    EXPECT_EQ(nullptr, fields->file(3));
    ASSERT_NE(nullptr, fields->file(2));
    EXPECT_EQ(QStringLiteral("/data/2.vcf"), fields->file(2)->path);
    EXPECT_EQ(files[1].header, fields->header(2)->text());
}

TEST(VariantFieldsTest, SameSamplesEverywhereNeedsTheSameOrder) {
    const QStringList ab = {QStringLiteral("A"), QStringLiteral("B")};
    const QStringList ba = {QStringLiteral("B"), QStringLiteral("A")};
    GixVariantFile simple;
    simple.id = 4;
    simple.format = QStringLiteral("Simple SNP format");
    struct Case {
        QList<GixVariantFile> files;
        bool same;
    };
    // An empty list and a single file agree with themselves. A file without samples beside one
    // that has them counts as different, just as another order does.
    const std::vector<Case> cases = {
        {{}, true},
        {{vcfFile(1, {}, ab)}, true},
        {{vcfFile(1, {}, ab), vcfFile(2, {}, ab)}, true},
        {{vcfFile(1, {}, ab), vcfFile(2, {}, ba)}, false},
        {{vcfFile(1, {}, ab), simple}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.same, VariantFields::fromFiles(c.files)->sameSamplesEverywhere()) << c.files.size();
    }
}

} // namespace
} // namespace Gix
