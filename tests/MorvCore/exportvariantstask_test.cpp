#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <optional>
#include <vector>

#include <sqlite3.h>

#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "MorvCore/consequence/annformat.h"
#include "MorvCore/consequence/consequenceannotator.h"
#include "MorvCore/database.h"
#include "MorvCore/session.h"
#include "MorvCore/tasks/closesessiontask.h"
#include "MorvCore/tasks/createsessiontask.h"
#include "MorvCore/tasks/exportvariantstask.h"
#include "MorvFormat/chromosomenameresolver.h"
#include "MorvFormat/vcf/vcfinfofield.h"
#include "morvcoretest.h"
#include "support/qtprinters.h"
#include "support/scopedfilesizecap.h"

namespace Gix {
namespace {

class ExportVariantsTaskTest : public MorvCoreTest {
protected:
    // tests/data/snp/cohort: chr1 of 200 bases, which the cohort's VCF names "1",
    // and chr2 of 120.
    QString createCohortGenome() {
        const QString genome = filePath(QStringLiteral("cohort.morvdb"));
        const QList<ChromosomeInput> chromosomes = {
            {QStringLiteral("chr1"), GUrl(testDataPath(QStringLiteral("snp/cohort/chr1.fa"))), {}},
            {QStringLiteral("chr2"), GUrl(testDataPath(QStringLiteral("snp/cohort/chr2.fa"))), {}},
        };
        EXPECT_EQ(QString(), createDatabase(genome, chromosomes));
        return genome;
    }

    // The task's error, and its warnings in `warnings`.
    QString run(Task* task, QStringList& warnings) {
        QObject::connect(task, &Task::si_stateChanged, [task, &warnings] {
            if (task->isFinished()) {
                warnings = task->collectWarnings();
            }
        });
        return tasks.run(task);
    }

    // What bcftools prints of a VCF's records: `view -H`, or with
    // `arguments` that command instead.
    static QStringList bcftoolsRecords(const QString& vcf,
                                       const QStringList& arguments = {QStringLiteral("view"), QStringLiteral("-H")}) {
        const QString bcftools = QStandardPaths::findExecutable(QStringLiteral("bcftools"));
        EXPECT_FALSE(bcftools.isEmpty()) << "tools/ensure-packages.sh installs bcftools";
        QProcess process;
        process.start(bcftools, arguments + QStringList{vcf});
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(0, process.exitCode()) << vcf.toStdString() << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    static QList<QByteArray> headerLines(const QString& vcf) {
        QList<QByteArray> lines = fileBytes(vcf).split('\n');
        lines.removeIf([](const QByteArray& line) { return !line.startsWith('#'); });
        return lines;
    }

    // The lines of a VCF export with each record's ANN taken out: what the
    // session's files had.
    static QList<QByteArray> linesWithoutAnn(const QString& vcf) {
        QList<QByteArray> lines = fileBytes(vcf).split('\n');
        for (QByteArray& line : lines) {
            if (!line.isEmpty() && !line.startsWith('#')) {
                VcfInfoField::set(line, "ANN", QByteArrayView());
            }
        }
        return lines;
    }

    // Records as bcftoolsRecords prints them, each without its ANN: the
    // export's and the input's own alike.
    static QStringList withoutAnn(const QStringList& records) {
        QStringList stripped;
        for (const QString& record : records) {
            QByteArray line = record.toUtf8();
            VcfInfoField::set(line, "ANN", QByteArrayView());
            stripped.append(QString::fromUtf8(line));
        }
        return stripped;
    }
};

// The rows go out in the navigator's order, one chromosome's track after the
// other in the order the file named them, each as the file had it, and
// replace an older file only once complete.
TEST_F(ExportVariantsTaskTest, ExportReplacesTheTargetWithTheFiltersRowsInTheNavigatorsOrder) {
    ASSERT_EQ(QString(), loadSession(createSession(QStringLiteral("session.morvs"), createGenome())));
    const QString target = writeFile(QStringLiteral("out.vcf"), "an older file\n");
    EXPECT_EQ(QString(), tasks.run(new ExportVariantsTask(target, VariantListWriter::Format::Vcf,
                                                          QStringLiteral("Default"))));
    const QList<QByteArray> lines = linesWithoutAnn(target);
    EXPECT_EQ((QList<QByteArray>{"##fileformat=VCFv4.0", "##source=morv-test"}), lines.mid(0, 2));
    EXPECT_EQ((QList<QByteArray>{"#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO", "chr2\t7\trs1\tA\tG\t50\tPASS\tDP=10",
                                 "chr2\t9\t.\tC\tA\t40\tq10\tDP=3", "chr1\t1\t.\tA\tT\t50\tPASS\tDP=12",
                                 "chr1\t17\trs9\tT\tC\t60\tPASS\tDP=20", ""}),
              lines.mid(lines.size() - 6));
    EXPECT_EQ(QStringList({QStringLiteral("genome.morvdb"), QStringLiteral("out.vcf"), QStringLiteral("session.morvs")}),
              QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name));
}

// A session made before records were kept has none of their tables: its
// VCF is written from the rows alone, as it always was.
TEST_F(ExportVariantsTaskTest, SessionWithoutRecordsExportsItsRowsAsBefore) {
    const QString session = createSession(QStringLiteral("session.morvs"), createGenome());
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(QFile::encodeName(session).constData(), &db));
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, "DROP TABLE VariantRecordLink; DROP TABLE VariantRecord; DROP TABLE VariantFile",
                                      nullptr, nullptr, nullptr));
    sqlite3_close(db);
    ASSERT_EQ(QString(), loadSession(session));
    const QString target = filePath(QStringLiteral("out.vcf"));
    EXPECT_EQ(QString(), tasks.run(new ExportVariantsTask(target, VariantListWriter::Format::Vcf,
                                                          QStringLiteral("Default"))));
    const QList<QByteArray> lines = linesWithoutAnn(target);
    EXPECT_EQ(QByteArray("##fileformat=VCFv4.2"), lines.value(0));
    EXPECT_EQ((QList<QByteArray>{"#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO", "chr2\t7\trs1\tA\tG\t.\t.\t.",
                                 "chr2\t9\t.\tC\tA\t.\t.\t.", "chr1\t1\t.\tA\tT\t.\t.\t.",
                                 "chr1\t17\trs9\tT\tC\t.\t.\t.", ""}),
              lines.mid(lines.size() - 6));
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
    EXPECT_TRUE(fileBytes(target).startsWith("##fileformat=VCFv4.0\n"));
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

// A session of one VCF goes out as it came in: bcftools reads the same
// records from both, every sample's values included, CHROM as the file named
// it ("1" for the genome's chr1); the header is the file's, with a ##contig
// line for the chromosome it declared none for.
TEST_F(ExportVariantsTaskTest, VcfExportWritesEachRecordAsItCame) {
    const QString genome = createCohortGenome();
    const QString input = testDataPath(QStringLiteral("snp/cohort/cohort.vcf"));
    const QString session = filePath(QStringLiteral("cohort.morvs"));
    ASSERT_EQ(QString(), tasks.run(new CreateSessionTask(sessionSettings(session, genome, {input}))));
    ASSERT_EQ(QString(), loadSession(session));
    const QString target = filePath(QStringLiteral("out.vcf"));
    QStringList warnings;
    EXPECT_EQ(QString(),
              run(new ExportVariantsTask(target, VariantListWriter::Format::Vcf, QStringLiteral("Default")), warnings));
    EXPECT_EQ(QStringList(), warnings);
    const QStringList records = bcftoolsRecords(input);
    EXPECT_EQ(12, records.size());
    EXPECT_EQ(withoutAnn(records), withoutAnn(bcftoolsRecords(target)));

    const QList<QByteArray> header = headerLines(target);
    EXPECT_EQ(QByteArray("##fileformat=VCFv4.2"), header.value(0));
    EXPECT_TRUE(header.contains("##contig=<ID=1,length=200>"));
    EXPECT_TRUE(header.contains("##contig=<ID=chr2,length=120>"));
    EXPECT_FALSE(header.contains("##contig=<ID=chr1,length=200>"));
    // The file's own ANN gives way to the export's.
    EXPECT_FALSE(header.contains("##INFO=<ID=ANN,Number=.,Type=String,Description=\"Functional annotations\">"));
    EXPECT_EQ(AnnFormat::headerLine(), header.value(header.size() - 2));
    EXPECT_EQ(QByteArray("#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tNA001\tNA002\tNA003"),
              header.value(header.size() - 1));
}

// Files of different samples have no column line in common: the export
// keeps their sites, the header the field lines of both, and says so.
TEST_F(ExportVariantsTaskTest, FilesWithDifferentSamplesExportTheirSitesWithAWarning) {
    const QString genome = createCohortGenome();
    const QString cohort = testDataPath(QStringLiteral("snp/cohort/cohort.vcf"));
    const QString other = writeFile(QStringLiteral("other.vcf"),
                                    "##fileformat=VCFv4.1\n"
                                    "##INFO=<ID=XO,Number=1,Type=Integer,Description=\"Other\">\n"
                                    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tZ9\n"
                                    "chr1\t5\t.\tC\tA\t7\tPASS\tXO=4\tGT\t1/1\n");
    const QString session = filePath(QStringLiteral("two.morvs"));
    ASSERT_EQ(QString(), tasks.run(new CreateSessionTask(sessionSettings(session, genome, {cohort, other}))));
    ASSERT_EQ(QString(), loadSession(session));
    const QString target = filePath(QStringLiteral("out.vcf"));
    QStringList warnings;
    EXPECT_EQ(QString(),
              run(new ExportVariantsTask(target, VariantListWriter::Format::Vcf, QStringLiteral("Default")), warnings));
    EXPECT_EQ(QStringList{QStringLiteral("The session's SNP files name different samples: the VCF holds the sites "
                                         "without FORMAT and samples")},
              warnings);
    // The sites as bcftools reads them (its -G refuses the keys the cohort
    // does not declare).
    const QStringList sites{QStringLiteral("query"), QStringLiteral("-f"),
                            QStringLiteral("%CHROM\t%POS\t%ID\t%REF\t%ALT\t%QUAL\t%FILTER\t%INFO\n")};
    EXPECT_EQ(withoutAnn(bcftoolsRecords(cohort, sites) + bcftoolsRecords(other, sites)),
              withoutAnn(bcftoolsRecords(target)));
    const QList<QByteArray> header = headerLines(target);
    EXPECT_TRUE(header.contains("##INFO=<ID=XO,Number=1,Type=Integer,Description=\"Other\">"));
    EXPECT_EQ(QByteArray("#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO"), header.value(header.size() - 1));
}

// Each record of a VCF export gets the ANN field of what the consequence
// annotator makes of its alleles, declared once, right before the column
// line; bcftools reads it.
TEST_F(ExportVariantsTaskTest, VcfExportAddsTheAnnotatorsAnnToEachRecord) {
    ASSERT_EQ(QString(), loadSession(createSession(QStringLiteral("session.morvs"), createGenome())));
    const QString target = filePath(QStringLiteral("out.vcf"));
    EXPECT_EQ(QString(), tasks.run(new ExportVariantsTask(target, VariantListWriter::Format::Vcf,
                                                          QStringLiteral("Default"))));
    const QList<QByteArray> header = headerLines(target);
    EXPECT_EQ(1, header.count(AnnFormat::headerLine()));
    EXPECT_EQ(AnnFormat::headerLine(), header.value(header.size() - 2));

    GixDbi* genome = AppContext::instance->getSession()->database()->dbi();
    GixOpStatusImpl os;
    const ChromosomeNameResolver resolver(genome, os);
    ConsequenceAnnotator annotator(genome);
    const QStringList records = bcftoolsRecords(
        target, {QStringLiteral("query"), QStringLiteral("-f"), QStringLiteral("%CHROM\t%POS\t%REF\t%ALT\t%ANN\n")});
    ASSERT_EQ(4, records.size());
    int annotated = 0;
    for (const QString& record : records) {
        const QStringList fields = record.split(QLatin1Char('\t'));
        ASSERT_EQ(5, fields.size());
        QList<QByteArray> alts;
        for (const QString& alt : fields.at(3).split(QLatin1Char(','))) {
            alts.append(alt.toUtf8());
        }
        const QByteArray ann = AnnFormat::value(annotator.annotate(resolver.find(fields.at(0)).id,
                                                                   fields.at(1).toLongLong(), fields.at(2).toUtf8(),
                                                                   alts, os));
        ASSERT_EQ(QString(), os.getError());
        EXPECT_EQ(ann.isEmpty() ? QStringLiteral(".") : QString::fromUtf8(ann), fields.at(4)) << record.toStdString();
        annotated += ann.isEmpty() ? 0 : 1;
    }
    EXPECT_EQ(4, annotated);
}

} // namespace
} // namespace Gix
