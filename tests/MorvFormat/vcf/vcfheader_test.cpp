/*
 * Checks how header lines become numbered INFO and FORMAT keys, sample names, contigs and filter
 * descriptions. Lines are added one by one, and the records' own keys are then numbered after the
 * declared ones. Since those numbers are what a key is looked up by, the central test stores a
 * header as a file's fields, reads it back and compares the numbers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "GixCore/dbi/variantrecorddbi.h"
#include "MorvFormat/vcf/vcfheader.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

// Field lines are read whatever the order of their keys, with quoted
// descriptions that hold commas and escaped quotes.
TEST(VcfHeaderTest, FieldLinesDeclareTheirKeys) {
    using Number = VcfFieldDef::Number;
    using Type = VcfFieldDef::Type;
    // What one line should declare; count is compared for Number::Fixed alone, so the 1 in the
    // other rows is a filler.
    struct Case {
        QByteArray line;
        Number number;
        int count;
        Type type;
        QString description;
    };
    // Among the rows are a comma inside quotes, which must not end the description, escaped
    // quotes, which lose their backslashes, a line that still has its CR LF, and one with ID as
    // its last key.
    const std::vector<Case> cases = {
        {"##INFO=<ID=K,Number=1,Type=Integer,Description=\"Total Depth\">", Number::Fixed, 1, Type::Integer,
         QStringLiteral("Total Depth")},
        {"##INFO=<ID=K,Number=A,Type=Float,Description=\"Allele Frequency, per ALT\">", Number::PerAltAllele, 1,
         Type::Float, QStringLiteral("Allele Frequency, per ALT")},
        {"##INFO=<ID=K,Number=R,Type=Integer,Description=\"\">", Number::PerAllele, 1, Type::Integer, QString()},
        {"##INFO=<ID=K,Number=G,Type=Float,Description=\"x\",Source=\"y\",Version=\"3\">", Number::PerGenotype, 1,
         Type::Float, QStringLiteral("x")},
        {"##INFO=<ID=K,Number=.,Type=String,Description=\"Format: A|B\">", Number::Any, 1, Type::String,
         QStringLiteral("Format: A|B")},
        {"##INFO=<ID=K,Number=0,Type=Flag,Description=\"dbSNP\">\r\n", Number::Fixed, 0, Type::Flag,
         QStringLiteral("dbSNP")},
        {"##INFO=<Description=\"Strand, \\\"+\\\" or \\\"-\\\"\",Type=Character,Number=2,ID=K>", Number::Fixed, 2,
         Type::Character, QStringLiteral("Strand, \"+\" or \"-\"")},
    };
    for (const Case& c : cases) {
        VcfHeader header;
        // addLine returns what was wrong with the line; an empty string means that it was read.
        EXPECT_EQ(QString(), header.addLine(c.line));
        // An assertion that ends the test, because first() below needs a list that is not empty.
        ASSERT_EQ(1, header.infoFields().size()) << c.line.constData();
        const VcfFieldDef& def = header.infoFields().first();
        EXPECT_EQ(QByteArray("K"), def.id);
        EXPECT_EQ(c.number, def.number) << c.line.constData();
        if (c.number == Number::Fixed) {
            EXPECT_EQ(c.count, def.count);
        }
        EXPECT_EQ(c.type, def.type);
        EXPECT_EQ(c.description, def.description);
        EXPECT_TRUE(def.declared);
        // INFO and FORMAT keys are numbered apart, each from 0, and a key that is not known to a
        // list has the index -1.
        EXPECT_EQ(0, header.infoIndex("K"));
        EXPECT_EQ(-1, header.formatIndex("K"));
    }
}

// A field line that cannot be read is kept but declares nothing, and says
// why.
TEST(VcfHeaderTest, UnreadableFieldLinesDeclareNothing) {
    // In turn: a type that does not exist, a negative count, no ID, and no closing bracket.
    const std::vector<QByteArray> lines = {
        "##INFO=<ID=K,Number=1,Type=Int,Description=\"x\">",
        "##INFO=<ID=K,Number=-1,Type=Integer,Description=\"x\">",
        "##FORMAT=<Number=1,Type=Integer,Description=\"x\">",
        "##FORMAT=<ID=K,Number=1,Type=Integer,Description=\"x\"",
    };
    for (const QByteArray& line : lines) {
        VcfHeader header;
        EXPECT_NE(QString(), header.addLine(line)) << line.constData();
        EXPECT_TRUE(header.infoFields().isEmpty());
        EXPECT_TRUE(header.formatFields().isEmpty());
        // The text keeps even a line that was refused, with the line feed that the input lacked.
        EXPECT_EQ(line + '\n', header.text());
    }
}

// Keys are numbered as the header declares them, then as records use
// others; a header read back from its stored file numbers them alike.
TEST(VcfHeaderTest, KeysKeepTheirNumbersThroughTheStoredFile) {
    VcfHeader header;
    // DP is declared twice, with different numbers and types, to show that the first declaration
    // stands and that the second takes no number.
    const QList<QByteArray> lines = {
        "##fileformat=VCFv4.2",
        "##FILTER=<ID=q10,Description=\"Quality below 10\">",
        "##contig=<ID=chr1,length=248956422>",
        "##contig=<ID=chrX,length=156040895>",
        "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">",
        "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">",
        "##INFO=<ID=AF,Number=A,Type=Float,Description=\"Frequency\">",
        "##INFO=<ID=DP,Number=2,Type=Float,Description=\"Again\">",
        "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tNA00001\tNA 2",
    };
    for (const QByteArray& line : lines) {
        header.addLine(line);
    }
    // DP and AF hold 0 and 1, so the unknown XX becomes 2 and, after it, YY becomes 3. Asking for
    // DP again returns its old number, and GT at 0 puts ZZ at 1 in the list of FORMAT keys.
    EXPECT_EQ(2, header.useInfoKey("XX"));
    EXPECT_EQ(0, header.useInfoKey("DP"));
    EXPECT_EQ(1, header.useFormatKey("ZZ"));
    EXPECT_EQ(3, header.useInfoKey("YY"));
    EXPECT_EQ(VcfFieldDef::Type::Integer, header.infoFields()[0].type);
    // A key that only records use counts as undeclared and gets the widest reading, a String with
    // any number of values.
    EXPECT_FALSE(header.infoFields()[2].declared);
    EXPECT_EQ(VcfFieldDef::Type::String, header.infoFields()[2].type);
    EXPECT_EQ(VcfFieldDef::Number::Any, header.infoFields()[2].number);
    // The columns line is split at tabs alone, so a sample name may hold a space.
    EXPECT_EQ((QStringList{QStringLiteral("NA00001"), QStringLiteral("NA 2")}), header.samples());
    EXPECT_TRUE(header.hasFormatColumn());
    EXPECT_EQ(QStringLiteral("Quality below 10"), header.filterDescriptions().value("q10"));
    EXPECT_EQ((QStringList{QStringLiteral("chr1"), QStringLiteral("chrX")}), header.contigs());

    GixVariantFile file;
    file.header = header.text();
    file.samples = header.samples();
    // The extra keys travel in lists of their own, in order of first use. Their order has to be
    // kept, since fromFile numbers them on from the declared keys: XX before YY gives 2 and 3
    // again.
    file.extraInfoKeys = header.extraInfoKeys();
    file.extraFormatKeys = header.extraFormatKeys();
    EXPECT_EQ((QStringList{QStringLiteral("XX"), QStringLiteral("YY")}), file.extraInfoKeys);
    const VcfHeader back = VcfHeader::fromFile(file);
    EXPECT_EQ(header.text(), back.text());
    for (const char* key : {"DP", "AF", "XX", "YY"}) {
        EXPECT_EQ(header.infoIndex(key), back.infoIndex(key)) << key;
    }
    EXPECT_EQ(1, back.formatIndex("ZZ"));
    EXPECT_EQ(header.samples(), back.samples());
}

TEST(VcfHeaderTest, ColumnsLineWithoutFormatNamesNoSamples) {
    VcfHeader header;
    EXPECT_FALSE(header.hasColumnsLine());
    // The line feed at the end must not hide that INFO is the last column.
    header.addLine("#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n");
    EXPECT_TRUE(header.hasColumnsLine());
    EXPECT_FALSE(header.hasFormatColumn());
    EXPECT_TRUE(header.samples().isEmpty());
}

} // namespace
} // namespace Gix
