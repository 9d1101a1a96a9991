/*
 * Writes the same three variants through a fresh writer for each format and compares the whole
 * output, so any difference between the two expected texts comes from the format alone. The header
 * goes first, then the rows, and the stream is flushed before its string is compared. A second
 * test checks the words that select a format.
 */
#include <gtest/gtest.h>

#include <QTextStream>

#include <vector>

#include "GixCore/dbi/gixvariant.h"
#include "MorvFormat/variantlistwriter.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

// Positions are given as VCF counts them, from 1; an end of 0 is how the rows below say that the
// variant has no end of its own.
GixVariant variant(qint64 start, qint64 end, const QByteArray& ref, const QByteArray& observed, const QString& id) {
    GixVariant result;
    result.startPos = start;
    result.endPos = end;
    result.refData = ref;
    result.obsData = observed;
    result.publicId = id;
    return result;
}

// What Morv holds no value of is "." in VCF and BED; BED spans the REF, or
// the record's own end (the simple format), and counts from 0.
TEST(VariantListWriterTest, EachFormatWritesTheRowsAsItsReadersExpect) {
    struct Case {
        VariantListWriter::Format format;
        QString expected;
    };
    const std::vector<Case> cases = {
        {VariantListWriter::Format::Vcf,
         QStringLiteral("##fileformat=VCFv4.2\n##contig=<ID=chr1,length=1000>\n##contig=<ID=chr2,length=50>\n"
                        "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\nchr1\t100\trs1\tAC\tA\t.\t.\t.\n"
                        "chr2\t7\t.\t.\t.\t.\t.\t.\nchr2\t20\tx\tG\tT\t.\t.\t.\n")},
        {VariantListWriter::Format::Bed, QStringLiteral("chr1\t99\t101\trs1\nchr2\t6\t7\t.\nchr2\t19\t25\tx\n")},
    };
    for (const Case& c : cases) {
        QString text;
        QTextStream out(&text);
        VariantListWriter writer(c.format, out);
        writer.writeHeader({{QStringLiteral("chr1"), 1000}, {QStringLiteral("chr2"), 50}});
        // Without an own end, BED's end comes from the REF: start 100 becomes 99, and two bases of
        // AC make it 101.
        writer.write(QStringLiteral("chr1"), variant(100, 0, "AC", "A", QStringLiteral("rs1")));
        // An empty REF still covers one base in BED, from 6 to 7.
        writer.write(QStringLiteral("chr2"), variant(7, 0, QByteArray(), QByteArray(), QString()));
        // The explicit length 3 keeps the two NUL bytes, at which a plain literal would end. VCF
        // must print just G, and BED must take the own end 25 rather than 19 plus the REF's
        // length.
        writer.write(QStringLiteral("chr2"), variant(20, 25, QByteArray("G\0\0", 3), "T", QStringLiteral("x")));
        out.flush();
        EXPECT_EQ(c.expected, text);
    }
}

TEST(VariantListWriterTest, FormatsAreNamedByTheirUsualWords) {
    VariantListWriter::Format format = VariantListWriter::Format::Tsv;
    EXPECT_TRUE(VariantListWriter::parseFormat(QStringLiteral("vcf"), format));
    EXPECT_EQ(VariantListWriter::Format::Vcf, format);
    EXPECT_TRUE(VariantListWriter::parseFormat(QStringLiteral("bed"), format));
    EXPECT_EQ(VariantListWriter::Format::Bed, format);
    // Matching is case-sensitive, and a word that fails leaves the caller's format as it was, here
    // Bed from the call before.
    EXPECT_FALSE(VariantListWriter::parseFormat(QStringLiteral("VCF"), format));
    EXPECT_EQ(VariantListWriter::Format::Bed, format);
}

} // namespace
} // namespace Gix
