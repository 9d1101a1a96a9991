/*
 * Checks the columns that describe a variant row: their ids and order, cell texts, tooltips and
 * sort numbers, and the text written from them. Rows are built in memory, either bare or with a
 * record that recordRow encodes against kHeader and reads back. The same header goes into vcfFile,
 * whose file id 1 matches the rows' file id, so that a column made from the file's fields finds
 * the row's values. Columns are asked for in three ways: the full list, a selection by id, and
 * bcftools-style query names, which follow different naming and text rules.
 */
#include <gtest/gtest.h>

#include <QTextStream>

#include <vector>

#include "MorvCore/view/variantcolumns.h"
#include "MorvCore/view/variantfields.h"
#include "MorvCore/view/variantrowwriter.h"
#include "MorvCore/view/variantview.h"
#include "MorvFormat/vcf/variantkinds.h"
#include "MorvFormat/vcf/vcfheader.h"
#include "MorvFormat/vcf/vcfrecord.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

// Leaves the file id, kinds and record at their defaults, so the row stands for a variant without
// a VCF record; recordRow fills those three in afterwards.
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

// The chromosome list given to the header is fixed to chr1 with 1000 bases. The format test hands
// the same list to the writer it compares with, so the two must be changed together.
QByteArray written(VariantListWriter::Format format, const QList<VariantRow>& rows) {
    QByteArray bytes;
    QTextStream out(&bytes);
    VariantRowWriter writer(format, out);
    writer.writeHeader({{QStringLiteral("chr1"), 1000}});
    for (const VariantRow& row : rows) {
        writer.write(row);
    }
    // QTextStream buffers its output, so the byte array may lack text until the stream is flushed.
    out.flush();
    return bytes;
}

QStringList ids(const QList<const VariantColumn*>& columns) {
    QStringList result;
    for (const VariantColumn* column : columns) {
        result.append(column->id);
    }
    return result;
}

// DP is declared both as INFO and as FORMAT, so a mix-up of the two shows: the test records hold
// 14 in INFO and 3 for sample NA1. AF has one value per alternate allele (Number=A), hence the two
// values for two alternates.
const QByteArray kHeader = "##fileformat=VCFv4.2\n"
                           "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Total depth\">\n"
                           "##INFO=<ID=AF,Number=A,Type=Float,Description=\"Allele frequency\">\n"
                           "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
                           "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"Read depth\">\n"
                           "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tNA1\tNA2\n";

// The sample names repeat those at the end of the header's #CHROM line. The file calls its
// chromosome 1 while the rows say chr1, which lets a test tell the file's own name from the
// database's.
GixVariantFile vcfFile(qint64 id, const QString& path) {
    GixVariantFile file;
    file.id = id;
    file.path = path;
    file.format = QStringLiteral("VCF4");
    file.header = kHeader;
    file.samples = QStringList{QStringLiteral("NA1"), QStringLiteral("NA2")};
    file.chromosomes = QStringList{QStringLiteral("1")};
    return file;
}

// A row of file 1 whose record holds `columns` (the line from QUAL on).
VariantRow recordRow(const QByteArray& ref, const QByteArray& alts, const QByteArray& columns) {
    VcfHeader header;
    // The header ends with a newline, so the split gives an empty last piece, which is skipped.
    for (const QByteArray& line : kHeader.split('\n')) {
        if (!line.isEmpty()) {
            header.addLine(line);
        }
    }
    GixVariantRecord record;
    record.id = 7;
    record.file = 1;
    record.kinds = VariantKinds::classify(ref, alts);
    VcfRecordEncoder::Problems problems;
    QString error;
    // The number of alternates is the commas plus one: "G,AT" has one comma and gives 2. This is
    // an EXPECT because an ASSERT can't be used in a function that returns a value; after a
    // failure the test goes on with the row.
    EXPECT_TRUE(VcfRecordEncoder(&header).encode(columns, int(alts.count(',')) + 1, 0, record, problems, error))
        << error.toStdString();
    VariantRow row = makeRow(QStringLiteral("chr1"), 100, QStringLiteral("rs7"), ref, alts);
    row.fileId = record.file;
    row.kinds = record.kinds;
    EXPECT_TRUE(row.record.read(record));
    return row;
}

TEST(VariantColumnsTest, ColumnsWithoutRecordsAreTheFiveAndTheSitesWithTheirStoreKeys) {
    struct Expected {
        const char* id;
        const char* title;
        std::optional<GixVariantSortKey> storeKey;
    };
    // The order here is the order of the columns. The first five have a key the store can sort by;
    // the seven after them have none.
    const std::vector<Expected> expected = {
        {"public_id", "PublicID", GixVariantSortKey::PublicId}, {"position", "Position", GixVariantSortKey::StartPos},
        {"ref", "Ref", GixVariantSortKey::RefData},             {"observed", "Observed", GixVariantSortKey::ObsData},
        {"chromosome", "Chromosome", GixVariantSortKey::TrackRank}, {"type", "Type", std::nullopt},
        {"qual", "QUAL", std::nullopt}, {"filter", "FILTER", std::nullopt}, {"source", "Source", std::nullopt},
        {"consequence", "Consequence", std::nullopt}, {"gene", "Gene", std::nullopt}, {"impact", "Impact", std::nullopt},
    };
    const VariantColumns& columns = VariantColumns::withoutRecords();
    // The loop runs over the columns and indexes the expected list, so differing sizes have to end
    // the test here.
    ASSERT_EQ(qsizetype(expected.size()), columns.all().size());
    for (qsizetype index = 0; index < columns.all().size(); index++) {
        SCOPED_TRACE(index);
        const VariantColumn& column = columns.all().at(index);
        EXPECT_EQ(QLatin1String(expected.at(index).id), column.id);
        EXPECT_EQ(QLatin1String(expected.at(index).title), column.title);
        EXPECT_EQ(expected.at(index).storeKey, column.storeKey);
        // Compares addresses: find must return the element of the list itself, not an equal copy.
        EXPECT_EQ(&column, columns.find(column.id));
    }
    // "PublicID" is a title, and lookup goes by id.
    EXPECT_EQ(nullptr, columns.find(QStringLiteral("PublicID")));
    EXPECT_EQ(QStringLiteral("chromosome"), columns.findByStoreKey(GixVariantSortKey::TrackRank)->id);
    EXPECT_EQ((QStringList{"public_id", "position", "ref", "observed", "chromosome"}), columns.defaultIds());
    // A genome with genes adds what its SNPs do to them.
    EXPECT_EQ((QStringList{"public_id", "position", "ref", "observed", "chromosome", "consequence"}),
              VariantColumns(nullptr, true).defaultIds());
    // The listing puts the chromosome first, unlike the default order, where it comes fifth.
    EXPECT_EQ((QStringList{"chromosome", "public_id", "position", "ref", "observed"}),
              ids(columns.listingColumns()));
    // Unknown ids are left out, the others keep the order asked.
    EXPECT_EQ((QStringList{"qual", "ref"}), ids(columns.select({"qual", "info:DP", "ref"})));
}

// Each case lists twelve texts in column order. The allele with a zero byte is built with an
// explicit length of 4, since a plain literal would be cut at the zero; it reads as AC, which
// against A is a deletion. Position 9000000000 doesn't fit in 32 bits, so a narrowing conversion
// on the way to the text would fail here.
TEST(VariantColumnsTest, CellTextsShowTheVariant) {
    struct Case {
        VariantRow row;
        QStringList texts;
    };
    // Alleles end at their first zero byte; without a record a row's type
    // comes from its alleles, QUAL and FILTER are unknown; read without its
    // consequences it shows none.
    const std::vector<Case> cases = {
        {makeRow("chr1", 26300, "rs5", "A", "G"), {"rs5", "26300", "A", "G", "chr1", "SNV", "", "", "", "", "", ""}},
        {makeRow("chrX", 1, QString(), QByteArray("AC\0T", 4), "A"),
         {"", "1", "AC", "A", "chrX", "deletion", "", "", "", "", "", ""}},
        {makeRow(QString(), 9000000000, "id with space", "", ""),
         {"id with space", "9000000000", "", "", "", "", "", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        QStringList texts;
        for (const VariantColumn& column : VariantColumns::withoutRecords().all()) {
            texts.append(column.text(c.row));
        }
        EXPECT_EQ(c.texts, texts);
    }
}

// The TSV bytes morv variants and the export have always written.
TEST(VariantColumnsTest, TsvListsTheColumnsAsBeforeAndOtherFormatsAreTheListWriters) {
    // The second row covers the empty cells: a null id gives two tabs in a row, an empty observed
    // allele leaves a tab before the newline, and T, zero, C is written as T.
    const QList<VariantRow> rows = {makeRow("chr1", 5, "rs5", "A", "G"),
                                    makeRow("chr2", 17, QString(), QByteArray("T\0C", 3), "")};
    EXPECT_EQ(QByteArray("chromosome\tpublic_id\tposition\tref\tobserved\n"
                         "chr1\trs5\t5\tA\tG\n"
                         "chr2\t\t17\tT\t\n"),
              written(VariantListWriter::Format::Tsv, rows));
    // The expected bytes come from VariantListWriter itself, so this checks that both writers
    // agree for VCF and BED, not that either format is right.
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

// Each INFO field and each sample is one more column; Source is shown by
// default only where it tells files apart.
TEST(VariantColumnsTest, FieldsGiveAColumnPerInfoFieldAndSampleWithTheRecordsValues) {
    const VariantColumns one(VariantFields::fromFiles({vcfFile(1, QStringLiteral("/data/calls.vcf"))}));
    QStringList all;
    for (const VariantColumn& column : one.all()) {
        all.append(column.id);
    }
    // The twelve fixed columns come first, then the INFO fields and the samples in header order.
    // The FORMAT field DP gets no column here; samples show their genotype.
    EXPECT_EQ((QStringList{"public_id", "position", "ref", "observed", "chromosome", "type", "qual", "filter", "source",
                           "consequence", "gene", "impact", "info:DP", "info:AF", "gt:NA1", "gt:NA2"}),
              all);
    EXPECT_EQ(QStringLiteral("Total depth"), one.find(QStringLiteral("info:DP"))->description);
    EXPECT_EQ((QStringList{"public_id", "position", "ref", "observed", "chromosome", "type", "qual", "filter"}),
              one.defaultIds());
    const VariantColumns two(VariantFields::fromFiles(
        {vcfFile(1, QStringLiteral("/data/calls.vcf")), vcfFile(2, QStringLiteral("/data/more.vcf"))}));
    EXPECT_EQ(QStringLiteral("source"), two.defaultIds().last());

    // Two alternates, G and AT, so the type cell has two words. Genotype 0|1 is spelled with
    // alleles, 0 being A and 1 being G, as A|G, while its tooltip keeps the numbers. The second
    // sample's missing genotype stays as it is.
    const VariantRow row = recordRow("A", "G,AT", "50\tq10;s50\tDP=14;AF=0.25,.\tGT:DP\t0|1:3\t./.:.");
    struct Case {
        const char* id;
        const char* text;
        const char* toolTip;
    };
    const std::vector<Case> cases = {
        {"type", "SNV,insertion", ""}, {"qual", "50", ""},         {"filter", "q10;s50", ""},
        {"source", "calls.vcf", "/data/calls.vcf"}, {"info:DP", "14", ""}, {"info:AF", "0.25,.", ""},
        {"gt:NA1", "A|G", "0|1"},      {"gt:NA2", "./.", "./."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const VariantColumn* column = one.find(QLatin1String(c.id));
        ASSERT_NE(nullptr, column);
        EXPECT_EQ(QLatin1String(c.text), column->text(row));
        // A column may have no tooltip function; that counts as an empty tooltip.
        EXPECT_EQ(QLatin1String(c.toolTip), column->toolTip ? column->toolTip(row) : QString());
    }
    // Sorting by value needs numbers rather than cell texts, as text would put 14 before 5.
    EXPECT_EQ(std::optional<double>(14), one.find(QStringLiteral("info:DP"))->number(row));
    EXPECT_EQ(std::optional<double>(50), one.find(QStringLiteral("qual"))->number(row));
    // A missing QUAL and an absent field sort as missing.
    const VariantRow bare = recordRow("A", "G", ".\t.\t.\tGT\t0/0\t1/1");
    EXPECT_EQ(std::nullopt, one.find(QStringLiteral("qual"))->number(bare));
    EXPECT_EQ(std::nullopt, one.find(QStringLiteral("info:DP"))->number(bare));
    // A record whose FILTER is missing shows the dot, whereas a row without a record has an empty
    // cell.
    EXPECT_EQ(QStringLiteral("."), one.find(QStringLiteral("filter"))->text(bare));
}

TEST(VariantColumnsTest, QueryColumnsTakeBcftoolsNamesAndNameTheFieldsThereAreForAnUnknownOne) {
    const VariantColumns columns(VariantFields::fromFiles({vcfFile(1, QStringLiteral("/data/calls.vcf"))}));
    QList<VariantColumn> chosen;
    QString error;
    // A FMT name stands for one column per sample, so six names give eight columns, grouped by
    // field and then by sample.
    ASSERT_TRUE(columns.queryColumns({"CHROM", "POS", "TYPE", "INFO/AF", "FMT/GT", "FMT/DP"}, chosen, error));
    QStringList names;
    for (const VariantColumn& column : chosen) {
        names.append(column.id);
    }
    EXPECT_EQ((QStringList{"CHROM", "POS", "TYPE", "INFO/AF", "NA1:GT", "NA2:GT", "NA1:DP", "NA2:DP"}), names);
    // Unlike the gt: columns, FMT/GT keeps the genotype as the file has it, 0|1 and not A|G. The
    // second sample's missing depth is written as a dot.
    const VariantRow row = recordRow("A", "G,AT", "50\tPASS\tDP=14;AF=0.25,.\tGT:DP\t0|1:3\t./.:.");
    QStringList cells;
    for (const VariantColumn& column : chosen) {
        cells.append(column.text(row));
    }
    // The file's own chromosome name, and the words of the kinds.
    EXPECT_EQ((QStringList{"1", "100", "snv,insertion", "0.25,.", "0|1", "./.", "3", "."}), cells);

    // One unknown name fails the whole request, although CHROM is known. The message lists the
    // fixed names, then the INFO and FORMAT fields of the header.
    EXPECT_FALSE(columns.queryColumns({"CHROM", "INFO/XX"}, chosen, error));
    EXPECT_EQ(QStringLiteral("unknown field INFO/XX; the fields there are: CHROM,POS,ID,REF,ALT,QUAL,FILTER,TYPE,"
                             "SOURCE,CSQ,IMPACT,GENE,ANN,INFO/DP,INFO/AF,FMT/GT,FMT/DP"),
              error);
}

} // namespace
} // namespace Gix
