#include <gtest/gtest.h>

#include <QTextStream>

#include <vector>

#include "MorvCore/view/variantcolumns.h"
#include "MorvCore/view/variantrowwriter.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

VariantRow makeRow(const QString& chromosome, qint64 startPos, const QString& publicId, const QByteArray& ref,
                   const QByteArray& observed) {
    VariantRow row;
    row.chromosome = chromosome;
    row.variant.startPos = startPos;
    row.variant.publicId = publicId;
    row.variant.refData = ref;
    row.variant.obsData = observed;
    return row;
}

QByteArray written(VariantListWriter::Format format, const QList<VariantRow>& rows) {
    QByteArray bytes;
    QTextStream out(&bytes);
    VariantRowWriter writer(format, out);
    writer.writeHeader({{QStringLiteral("chr1"), 1000}});
    for (const VariantRow& row : rows) {
        writer.write(row);
    }
    out.flush();
    return bytes;
}

TEST(VariantColumnsTest, ColumnsAreTheTablesWithTheirIdsAndSortKeys) {
    struct Expected {
        const char* id;
        const char* title;
        GixVariantSortKey sortKey;
    };
    const std::vector<Expected> expected = {
        {"public_id", "PublicID", GixVariantSortKey::PublicId},
        {"position", "Position", GixVariantSortKey::StartPos},
        {"ref", "Ref", GixVariantSortKey::RefData},
        {"observed", "Observed", GixVariantSortKey::ObsData},
        {"chromosome", "Chromosome", GixVariantSortKey::TrackRank},
    };
    const QList<VariantColumn>& all = VariantColumns::all();
    ASSERT_EQ(qsizetype(expected.size()), all.size());
    for (qsizetype index = 0; index < all.size(); index++) {
        SCOPED_TRACE(index);
        EXPECT_STREQ(expected.at(index).id, all.at(index).id);
        EXPECT_STREQ(expected.at(index).title, all.at(index).title);
        EXPECT_EQ(expected.at(index).sortKey, all.at(index).sortKey);
        EXPECT_EQ(&all.at(index), VariantColumns::find(expected.at(index).id));
    }
    EXPECT_EQ(nullptr, VariantColumns::find("PublicID"));
    EXPECT_EQ(nullptr, VariantColumns::find(nullptr));
    QStringList tsv;
    for (const VariantColumn* column : VariantColumns::tsvColumns()) {
        tsv.append(QLatin1String(column->id));
    }
    EXPECT_EQ((QStringList{"chromosome", "public_id", "position", "ref", "observed"}), tsv);
}

TEST(VariantColumnsTest, CellTextsShowTheVariant) {
    struct Case {
        VariantRow row;
        QStringList texts;
    };
    // Alleles end at their first zero byte.
    const std::vector<Case> cases = {
        {makeRow("chr1", 26300, "rs5", "A", "G"), {"rs5", "26300", "A", "G", "chr1"}},
        {makeRow("chrX", 1, QString(), QByteArray("AC\0T", 4), "-"), {"", "1", "AC", "-", "chrX"}},
        {makeRow(QString(), 9000000000, "id with space", "", ""), {"id with space", "9000000000", "", "", ""}},
    };
    for (const Case& c : cases) {
        QStringList texts;
        for (const VariantColumn& column : VariantColumns::all()) {
            texts.append(column.text(c.row));
        }
        EXPECT_EQ(c.texts, texts);
    }
}

// The TSV bytes morv variants and the export have always written.
TEST(VariantColumnsTest, TsvListsTheColumnsAsBeforeAndOtherFormatsAreTheListWriters) {
    const QList<VariantRow> rows = {makeRow("chr1", 5, "rs5", "A", "G"),
                                    makeRow("chr2", 17, QString(), QByteArray("T\0C", 3), "")};
    EXPECT_EQ(QByteArray("chromosome\tpublic_id\tposition\tref\tobserved\n"
                         "chr1\trs5\t5\tA\tG\n"
                         "chr2\t\t17\tT\t\n"),
              written(VariantListWriter::Format::Tsv, rows));
    for (const VariantListWriter::Format format : {VariantListWriter::Format::Vcf, VariantListWriter::Format::Bed}) {
        QByteArray bytes;
        QTextStream out(&bytes);
        VariantListWriter writer(format, out);
        writer.writeHeader({{QStringLiteral("chr1"), 1000}});
        for (const VariantRow& row : rows) {
            writer.write(row.chromosome, row.variant);
        }
        out.flush();
        EXPECT_EQ(bytes, written(format, rows)) << int(format);
    }
}

} // namespace
} // namespace Gix
