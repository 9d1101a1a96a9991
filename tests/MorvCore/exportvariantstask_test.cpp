#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <vector>

#include "GixCore/globals/appcontext.h"
#include "MorvCore/tasks/closesessiontask.h"
#include "MorvCore/tasks/createsessiontask.h"
#include "MorvCore/tasks/exportvariantstask.h"
#include "morvcoretest.h"
#include "support/qtprinters.h"
#include "support/scopedfilesizecap.h"

namespace Gix {
namespace {

class ExportVariantsTaskTest : public MorvCoreTest {};

// The rows go out in the navigator's order, one chromosome's track after the
// other in the order the file named them, and replace an older file only
// once complete.
TEST_F(ExportVariantsTaskTest, ExportReplacesTheTargetWithTheFiltersRowsInTheNavigatorsOrder) {
    ASSERT_EQ(QString(), loadSession(createSession(QStringLiteral("session.morvs"), createGenome())));
    const QString target = writeFile(QStringLiteral("out.vcf"), "an older file\n");
    EXPECT_EQ(QString(), tasks.run(new ExportVariantsTask(target, VariantListWriter::Format::Vcf,
                                                          QStringLiteral("Default"))));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    EXPECT_EQ(QByteArray("##fileformat=VCFv4.2"), lines.value(0));
    EXPECT_EQ((QList<QByteArray>{"#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO", "chr2\t7\trs1\tA\tG\t.\t.\t.",
                                 "chr2\t9\t.\tC\tA\t.\t.\t.", "chr1\t1\t.\tA\tT\t.\t.\t.",
                                 "chr1\t17\trs9\tT\tC\t.\t.\t.", ""}),
              lines.mid(lines.size() - 6));
    EXPECT_EQ(QStringList({QStringLiteral("genome.morvdb"), QStringLiteral("out.vcf"), QStringLiteral("session.morvs")}),
              QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name));
}

// A selection of rows goes out as the table shows them: sorted when it is,
// spans in their order, spans past the end cut there.
TEST_F(ExportVariantsTaskTest, ExportOfSelectedRowsFollowsTheTablesOrder) {
    ASSERT_EQ(QString(), loadSession(createSession(QStringLiteral("session.morvs"), createGenome())));
    struct Case {
        VariantRowSelection selection;
        QList<QByteArray> lines;
    };
    // The table order: chr2 7 rs1, chr2 9 ., chr1 1 ., chr1 17 rs9.
    const std::vector<Case> cases = {
        {{QString(), false, {{0, 0}, {2, 3}}, {}}, {"chr2\t6\t7\trs1", "chr1\t0\t1\t.", "chr1\t16\t17\trs9"}},
        // Positions on each chromosome in the genome's order: chr1, chr2.
        {{QStringLiteral("position"), false, {}, {}},
         {"chr1\t0\t1\t.", "chr1\t16\t17\trs9", "chr2\t6\t7\trs1", "chr2\t8\t9\t."}},
        // chr2 after chr1, reversed: 9, 7, 17, 1.
        {{QStringLiteral("chromosome"), true, {{1, 2}, {3, 10}}, {}},
         {"chr2\t6\t7\trs1", "chr1\t16\t17\trs9", "chr1\t0\t1\t."}},
    };
    const QString target = filePath(QStringLiteral("out.bed"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.first().toStdString());
        EXPECT_EQ(QString(), tasks.run(new ExportVariantsTask(target, VariantListWriter::Format::Bed,
                                                              QStringLiteral("Default"), c.selection)));
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = file.readAll().split('\n');
        lines.removeAll(QByteArray());
        EXPECT_EQ(c.lines, lines);
    }
}

// A TSV export writes the columns the navigator shows, in their order, and
// in the order of a column the store cannot sort by.
TEST_F(ExportVariantsTaskTest, TsvExportWritesTheColumnsShownInTheOrderShown) {
    ASSERT_EQ(QString(), loadSession(createSession(QStringLiteral("session.morvs"), createGenome())));
    const QString target = filePath(QStringLiteral("out.tsv"));
    const QStringList columns = {QStringLiteral("qual"), QStringLiteral("public_id"), QStringLiteral("filter")};
    EXPECT_EQ(QString(), tasks.run(new ExportVariantsTask(target, VariantListWriter::Format::Tsv,
                                                          QStringLiteral("Default"),
                                                          VariantRowSelection{QString(), false, {}, columns})));
    EXPECT_EQ(QByteArray("qual\tpublic_id\tfilter\n50\trs1\tPASS\n40\t.\tq10\n50\t.\tPASS\n60\trs9\tPASS\n"),
              fileBytes(target));
    // Equal values keep the table order.
    EXPECT_EQ(QString(), tasks.run(new ExportVariantsTask(target, VariantListWriter::Format::Tsv,
                                                          QStringLiteral("Default"),
                                                          VariantRowSelection{QStringLiteral("qual"), true, {}, columns})));
    EXPECT_EQ(QByteArray("qual\tpublic_id\tfilter\n60\trs9\tPASS\n50\trs1\tPASS\n50\t.\tPASS\n40\t.\tq10\n"),
              fileBytes(target));
}

TEST_F(ExportVariantsTaskTest, ExportWithoutASessionFailsAndWritesNothing) {
    const QString target = filePath(QStringLiteral("out.bed"));
    EXPECT_EQ(QStringLiteral("No session is open"),
              tasks.run(new ExportVariantsTask(target, VariantListWriter::Format::Bed, QStringLiteral("Default"))));
    EXPECT_FALSE(QFile::exists(target));
}

// A write the disk cuts short fails with the system's reason, and the target
// stays as it was, with no part file beside it. The target is reached through
// a link, which stays a link.
TEST_F(ExportVariantsTaskTest, ExportThatCannotWriteSaysWhyAndLeavesTheTarget) {
    ASSERT_EQ(QString(), loadSession(createSession(QStringLiteral("session.morvs"), createGenome())));
    const QString target = writeFile(QStringLiteral("out.vcf"), "an older file\n");
    const QString link = filePath(QStringLiteral("link.vcf"));
    ASSERT_TRUE(QFile::link(QStringLiteral("out.vcf"), link));
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    QString error;
    {
        // Less than the VCF header: the first write is cut short.
        ScopedFileSizeCap cap(40);
        ASSERT_TRUE(cap.isApplied());
        error = tasks.run(new ExportVariantsTask(link, VariantListWriter::Format::Vcf, QStringLiteral("Default")));
    }
    EXPECT_EQ(QStringLiteral("Cannot write %1: File too large").arg(link), error);
    EXPECT_EQ(QByteArray("an older file\n"), fileBytes(target));
    EXPECT_EQ(before, QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name));

    EXPECT_EQ(QString(), tasks.run(new ExportVariantsTask(link, VariantListWriter::Format::Vcf,
                                                          QStringLiteral("Default"))));
    EXPECT_EQ(target, QFileInfo(link).symLinkTarget());
    EXPECT_TRUE(fileBytes(target).startsWith("##fileformat=VCFv4.2\n"));
}

// The window's export holds to what `morv variants` does: SNPs on a
// chromosome no VCF reader takes as CHROM fail the VCF export naming it, and
// a chromosome the header cannot name is warned about while its SNPs are
// written. Another format writes either.
TEST_F(ExportVariantsTaskTest, VcfExportRefusesChromosomesNoVcfReaderTakes) {
    const QString genome = filePath(QStringLiteral("names.morvdb"));
    const QList<ChromosomeInput> chromosomes = {
        {QStringLiteral("a,b"), GUrl(testDataPath(QStringLiteral("genome/chr1.fa"))), {}},
        {QStringLiteral("*c"), GUrl(testDataPath(QStringLiteral("genome/chr2.fa"))), {}},
    };
    ASSERT_EQ(QString(), createDatabase(genome, chromosomes));
    const QString calls = writeFile(QStringLiteral("calls.vcf"), "a,b\t1\trs1\tA\tG\n*c\t1\trs2\tA\tG\n");
    const QString session = filePath(QStringLiteral("names.morvs"));
    ASSERT_EQ(QString(), tasks.run(new CreateSessionTask(sessionSettings(session, genome, {calls}))));
    ASSERT_EQ(QString(), loadSession(session));

    const QString vcf = filePath(QStringLiteral("out.vcf"));
    EXPECT_TRUE(tasks.run(new ExportVariantsTask(vcf, VariantListWriter::Format::Vcf, QStringLiteral("Default")))
                    .startsWith(QStringLiteral("Chromosome \"a,b\" cannot be written as VCF: ")));
    EXPECT_FALSE(QFile::exists(vcf));
    const QString bed = filePath(QStringLiteral("out.bed"));
    EXPECT_EQ(QString(),
              tasks.run(new ExportVariantsTask(bed, VariantListWriter::Format::Bed, QStringLiteral("Default"))));
    EXPECT_TRUE(fileBytes(bed).contains("a,b\t0\t1\trs1\n"));
}

} // namespace
} // namespace Gix
