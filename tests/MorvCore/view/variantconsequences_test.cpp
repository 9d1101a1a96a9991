/*
 * Checks how the consequences of SNPs on genes are shown, sorted and exported. The fixture sets up
 * the coding genome and then loads ten SNPs; each test opens a view on them and reads its rows
 * through a callback. What a read fetches is decided by the columns or the writer that will use
 * the rows, so the two have to be paired. Sorting gives a new view and leaves the one it started
 * from usable.
 */
#include <QHash>
#include <QTextStream>

#include <vector>

#include "GixCore/globals/gixopstatusimpl.h"
#include "MorvCore/view/variantcolumns.h"
#include "MorvCore/view/variantrowwriter.h"
#include "support/qtprinters.h"
#include "viewtest.h"

namespace Gix {
namespace {

// The SNPs of tests/data/consequence over their coding genome: one of each
// kind of consequence for GENEP (direct strand, two exons), most of them
// downstream of GENEQ (reverse strand) too.
class VariantConsequencesTest : public ViewTest {
protected:
    void SetUp() override {
        useCodingGenome();
        load({codingSnps()});
    }

    // Each row's id and the texts of `columns`, blank-joined.
    static QStringList cells(const VariantView& view, const QList<const VariantColumn*>& columns) {
        // An empty column list leaves the id alone on each line, which the sorting test uses to
        // compare the order of rows.
        QStringList lines;
        GixOpStatusImpl os;
        // The columns say which parts of a row they need; a row read without its consequences
        // would show empty cells here.
        view.readRows(0, view.rowCount(), VariantColumns::reads(columns), [&](qint64, const VariantRow& row) {
            QStringList texts{row.variant.publicId};
            for (const VariantColumn* column : columns) {
                texts.append(column->text(row));
            }
            lines.append(texts.join(QLatin1Char('|')));
            return true;
        }, os);
        EXPECT_EQ(QString(), os.getError());
        return lines;
    }
};

// The most severe term with its gene; the genes the SNP lies in, not those
// it is only near; the impact of that term.
TEST_F(VariantConsequencesTest, ColumnsShowTheMostSevereConsequenceTheGenesHitAndTheImpact) {
    // Expected lines hold id, consequence, gene and impact. rsUp names GENEP in its consequence
    // but has no gene, as it lies outside; rsBoth has one term, for GENEP, yet lists both genes it
    // lies in.
    const std::unique_ptr<VariantView> view = open();
    ASSERT_NE(nullptr, view);
    const VariantColumns& columns = view->columns();
    // The genome has genes, so the consequence is shown by default; the gene has to be asked for.
    EXPECT_TRUE(columns.defaultIds().contains(QStringLiteral("consequence")));
    EXPECT_FALSE(columns.defaultIds().contains(QStringLiteral("gene")));
    // A symbolic allele has no consequence.
    EXPECT_EQ((QStringList{
                  "rsUp|upstream_gene_variant (GENEP)||MODIFIER",
                  "rsStart|start_lost (GENEP)|GENEP|HIGH",
                  "rsStop|stop_gained (GENEP)|GENEP|HIGH",
                  "rsMiss|missense_variant (GENEP)|GENEP|MODERATE",
                  "rsSyn|synonymous_variant (GENEP)|GENEP|LOW",
                  "rsDonor|splice_donor_variant (GENEP)|GENEP|HIGH",
                  "rsIntron|intron_variant (GENEP)|GENEP|MODIFIER",
                  "rsBoth|stop_lost (GENEP)|GENEP,GENEQ|HIGH",
                  "rsSym|||",
                  "rsFar|intergenic_variant||MODIFIER",
              }),
              cells(*view, columns.select({"consequence", "gene", "impact"})));

    // The tooltip names every transcript's consequence.
    const VariantColumn* consequence = columns.find(QStringLiteral("consequence"));
    GixOpStatusImpl os;
    QString missense;
    // Row 3, counted from 0, is rsMiss. Its change at coding base 7 is the first base of codon 3
    // (bases 7 to 9), hence Arg3.
    view->readRows(3, 1, consequence->reads, [&](qint64, const VariantRow& row) {
        missense = consequence->toolTip(row);
        return true;
    }, os);
    EXPECT_TRUE(missense.contains(QStringLiteral("missense_variant (MODERATE) c.7C>T p.Arg3Cys")))
        << missense.toStdString();
    // The cell shows GENEP alone, so the less severe effect on GENEQ is visible just in the
    // tooltip.
    EXPECT_TRUE(missense.contains(QStringLiteral("GENEQ GENEQ.1: downstream_gene_variant (MODIFIER)")))
        << missense.toStdString();
}

// Most severe first ascending; the same consequence keeps the table's order
// either way, and a variant without any comes last.
TEST_F(VariantConsequencesTest, SortingByConsequenceOrdersBySeverity) {
    const std::unique_ptr<VariantView> unsorted = open();
    ASSERT_NE(nullptr, unsorted);
    GixOpStatusImpl os;
    const std::unique_ptr<VariantView> ascending = unsorted->sortedBy(QStringLiteral("consequence"), false, os);
    ASSERT_NE(nullptr, ascending) << os.getError().toStdString();
    const QList<const VariantColumn*> none;
    EXPECT_EQ((QStringList{"rsStop", "rsBoth", "rsStart", "rsDonor", "rsMiss", "rsSyn", "rsIntron", "rsUp", "rsFar",
                           "rsSym"}),
              cells(*ascending, none));
    // Starts again from the unsorted view. The other nine rows are reversed, but rsSym stays last,
    // since having no consequence doesn't take part in the direction.
    const std::unique_ptr<VariantView> descending = unsorted->sortedBy(QStringLiteral("consequence"), true, os);
    ASSERT_NE(nullptr, descending) << os.getError().toStdString();
    EXPECT_EQ((QStringList{"rsFar", "rsUp", "rsIntron", "rsSyn", "rsMiss", "rsDonor", "rsStart", "rsBoth", "rsStop",
                           "rsSym"}),
              cells(*descending, none));
    // Impact is coarser than consequence: the four HIGH rows tie and keep table order, rsStart
    // before rsStop, where the sort by consequence puts rsStop first.
    const std::unique_ptr<VariantView> byImpact = unsorted->sortedBy(QStringLiteral("impact"), false, os);
    ASSERT_NE(nullptr, byImpact);
    EXPECT_EQ((QStringList{"rsStart", "rsStop", "rsDonor", "rsBoth", "rsMiss", "rsSyn", "rsUp", "rsIntron", "rsFar",
                           "rsSym"}),
              cells(*byImpact, none));
}

// CSQ, IMPACT and GENE in bcftools' words, "." for nothing; a TSV export
// of the navigator's columns writes their cells.
TEST_F(VariantConsequencesTest, QueryFieldsAndTsvExportWriteTheConsequences) {
    const std::unique_ptr<VariantView> view = open();
    ASSERT_NE(nullptr, view);
    QList<VariantColumn> chosen;
    QString error;
    ASSERT_TRUE(view->columns().queryColumns({"ID", "CSQ", "IMPACT", "GENE"}, chosen, error)) << error.toStdString();
    QByteArray bytes;
    QTextStream out(&bytes);
    VariantRowWriter writer(VariantListWriter::Format::Tsv, out, chosen);
    writer.writeHeader({});
    GixOpStatusImpl os;
    // The writer reports what its columns need, so the rows are read with their consequences.
    view->readRows(0, view->rowCount(), writer.reads(), [&](qint64, const VariantRow& row) {
        writer.write(row);
        return true;
    }, os);
    // finish comes before the flush, so that whatever it may still write reaches the byte array
    // too.
    writer.finish();
    out.flush();
    EXPECT_EQ(QString(), os.getError());
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(11, lines.size());
    EXPECT_EQ(QStringLiteral("ID\tCSQ\tIMPACT\tGENE"), lines.at(0));
    EXPECT_EQ(QStringLiteral("rsUp\tupstream_gene_variant\tMODIFIER\t."), lines.at(1));
    EXPECT_EQ(QStringLiteral("rsMiss\tmissense_variant\tMODERATE\tGENEP"), lines.at(4));
    // CSQ keeps both terms, joined by an ampersand, where the consequence column shows the first
    // one with its gene.
    EXPECT_EQ(QStringLiteral("rsDonor\tsplice_donor_variant&intron_variant\tHIGH\tGENEP"), lines.at(6));
    EXPECT_EQ(QStringLiteral("rsBoth\tstop_lost\tHIGH\tGENEP,GENEQ"), lines.at(8));
    EXPECT_EQ(QStringLiteral("rsSym\t.\t.\t."), lines.at(9));

    // select returns pointers but the writer takes columns by value, so they are copied.
    QList<VariantColumn> shown;
    for (const VariantColumn* column : view->columns().select({"public_id", "consequence", "gene"})) {
        shown.append(*column);
    }
    QByteArray tsv;
    QTextStream tsvOut(&tsv);
    VariantRowWriter tsvWriter(VariantListWriter::Format::Tsv, tsvOut, shown);
    tsvWriter.writeHeader({});
    // Row 2 is rsStop. With the view's own columns the header holds their ids, and the cell keeps
    // the gene in brackets, which CSQ leaves out.
    view->readRows(2, 1, tsvWriter.reads(), [&](qint64, const VariantRow& row) {
        tsvWriter.write(row);
        return true;
    }, os);
    tsvWriter.finish();
    tsvOut.flush();
    EXPECT_EQ(QByteArray("public_id\tconsequence\tgene\nrsStop\tstop_gained (GENEP)\tGENEP\n"), tsv);
}

} // namespace
} // namespace Gix
