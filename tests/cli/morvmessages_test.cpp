/*
 * Runs the morv program as a separate process and holds its exit code, standard output and
 * standard error to exact text. The fixture gives a test a fresh temporary directory with a genome
 * database and a session built from sample files, in that order because the session is made
 * against the database. Tests add their own input files there, run further commands on them and
 * compare what comes back. Where fixed text would not serve, the answers are held against another
 * run of morv or against bcftools.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "morvrun.h"
#include "support/qtprinters.h"
#include "support/scopedioadapterregistry.h"

namespace {

// Follows the message in the cases that exit with 2; those that exit with 1 expect the message
// alone. It is compared to the byte, so a command added to morv's usage line has to be added here
// too.
const QString kUsageLine =
    QStringLiteral("usage: morv {create-db|create-session|info|samples|variants|genes|annotate} ARGUMENTS... (morv --help tells more)\n");

// What the user reads when a command fails, and what it does when a name
// given on the command line is one the genome spells otherwise.
class MorvMessagesTest : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so tests may take demo.morvdb and
    // demo.morvs as present. chr1 goes in as plain text and chr2 gzipped, which puts both ways of
    // reading into the setup.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const MorvRun db = runMorv({QStringLiteral("create-db"), path("demo.morvdb"), QStringLiteral("--fasta"),
                                    sample("chr1.fa"), QStringLiteral("--fasta"), sample("chr2.fa.gz"),
                                    QStringLiteral("--genes"), sample("chr1.gene"), QStringLiteral("--genes"),
                                    sample("chr2.gene")},
                                   dir.path());
        ASSERT_EQ(0, db.exitCode) << db.err.toStdString();
        const MorvRun session = runMorv({QStringLiteral("create-session"), path("demo.morvs"), QStringLiteral("--db"),
                                         path("demo.morvdb"), sample("demo.vcf")},
                                        dir.path());
        ASSERT_EQ(0, session.exitCode) << session.err.toStdString();
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    // Takes plain literals, read as Latin-1; a name with other characters has to go through the
    // QString overload. Neither overload touches the disk, so the path may name a file that is
    // still to be made or is meant to be missing.
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    // Hands back the full path for use as an argument. The QFile closes as it goes out of scope,
    // which flushes the content before a morv process opens the file. An earlier file of the same
    // name is truncated. EXPECT is used because googletest's ASSERT macros work only in functions
    // returning void.
    QString write(const char* name, const QByteArray& content) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }

    QTemporaryDir dir;
};

TEST_F(MorvMessagesTest, EachFailureSaysItsCauseAndExitsAsItShould) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const QString folder = path("folder");
    const QString missing = path("missing.morvs");
    // The exon covers 100..200. The first CDS line, 150..190, lies inside it, the second,
    // 250..290, does not, and together they give the coding region 150..290 of the expected
    // message. The line to blame is the fourth, counted from 1.
    const QString cds = write("cds.gtf", "chr1\tt\ttranscript\t100\t300\t.\t+\t.\tgene_id \"g\"; transcript_id \"t1\";\n"
                                         "chr1\tt\texon\t100\t200\t.\t+\t.\tgene_id \"g\"; transcript_id \"t1\";\n"
                                         "chr1\tt\tCDS\t150\t190\t.\t+\t0\tgene_id \"g\"; transcript_id \"t1\";\n"
                                         "chr1\tt\tCDS\t250\t290\t.\t+\t0\tgene_id \"g\"; transcript_id \"t1\";\n");
    const QString db = path("demo.morvdb");
    const QString session = path("demo.morvs");
    struct Case {
        QStringList arguments;
        int exitCode;
        QString err;
    };
    // Exit code 1 goes with input that could not be used, 2 with an argument refused together with
    // the usage line. An unknown chromosome can give either: 2 in a filter, 1 as an argument of
    // genes. Asked for position 0 on "1", genes answers about chr1, so the message carries the
    // genome's spelling and not the user's.
    const std::vector<Case> cases = {
        {{QStringLiteral("variants"), missing}, 1, QStringLiteral("morv: error: No such file: %1\n").arg(missing)},
        {{QStringLiteral("genes"), missing, QStringLiteral("chr1"), QStringLiteral("1")},
         1,
         QStringLiteral("morv: error: No such file: %1\n").arg(missing)},
        {{QStringLiteral("info"), missing}, 1, QStringLiteral("morv: error: No such file: %1\n").arg(missing)},
        {{QStringLiteral("create-session"), path("new.morvs"), QStringLiteral("--db"), missing, sample("demo.vcf")},
         1,
         QStringLiteral("morv: error: No such file: %1\n").arg(missing)},
        {{QStringLiteral("create-session"), path("new.morvs"), QStringLiteral("--db"), db, path("missing.vcf")},
         1,
         QStringLiteral("morv: error: No such file: %1\n").arg(path("missing.vcf"))},
        {{QStringLiteral("info"), folder}, 1, QStringLiteral("morv: error: %1 is a directory\n").arg(folder)},
        {{QStringLiteral("variants"), folder}, 1, QStringLiteral("morv: error: %1 is a directory\n").arg(folder)},
        {{QStringLiteral("create-db"), path("new.morvdb"), QStringLiteral("--fasta"), sample("chr1.fa"),
          QStringLiteral("--genes"), folder},
         1,
         QStringLiteral("morv: error: %1 is a directory\n").arg(folder)},
        {{QStringLiteral("create-db"), path("new.morvdb"), QStringLiteral("--fasta"), folder},
         1,
         QStringLiteral("morv: error: %1 is a directory\n").arg(folder)},
        {{QStringLiteral("create-session"), path("new.morvs"), QStringLiteral("--db"), db, QStringLiteral("/dev/null")},
         1,
         QStringLiteral("morv: error: SNP file contains no variants: /dev/null\n")},
        {{QStringLiteral("create-session"), path("new.morvs"), QStringLiteral("--db"), db, QStringLiteral("--format"),
          QStringLiteral("simple"), QStringLiteral("/dev/null")},
         1,
         QStringLiteral("morv: error: SNP file contains no variants: /dev/null\n")},
        // The CDS line outside the exons, not the transcript's first line.
        {{QStringLiteral("create-db"), path("new.morvdb"), QStringLiteral("--fasta"), sample("chr1.fa"),
          QStringLiteral("--genes"), cds},
         1,
         QStringLiteral("morv: error: %1, line 4: the coding region 150..290 of t1 lies outside its exons (100..200)\n")
             .arg(cds)},
        {{QStringLiteral("variants"), session, QStringLiteral("--filter"), QStringLiteral("region:chr1:20-1")},
         2,
         QStringLiteral("morv: --filter region:chr1:20-1: the start 20 lies after the end 1\n") + kUsageLine},
        {{QStringLiteral("variants"), session, QStringLiteral("--filter"), QStringLiteral("region:chrX:1-100")},
         2,
         QStringLiteral("morv: --filter region:chrX:1-100: the genome has no chromosome chrX\n") + kUsageLine},
        // The chromosome is what lies before the last ':'.
        {{QStringLiteral("variants"), session, QStringLiteral("--filter"), QStringLiteral("region:chr1:x:1000-3000")},
         2,
         QStringLiteral("morv: --filter region:chr1:x:1000-3000: the genome has no chromosome chr1:x\n") + kUsageLine},
        {{QStringLiteral("genes"), db, QStringLiteral("chr1"), QStringLiteral("5000000")},
         1,
         QStringLiteral("morv: error: Position 5000000 lies outside chromosome chr1 (1..60437)\n")},
        {{QStringLiteral("genes"), db, QStringLiteral("1"), QStringLiteral("0")},
         1,
         QStringLiteral("morv: error: Position 0 lies outside chromosome chr1 (1..60437)\n")},
        {{QStringLiteral("genes"), db, QStringLiteral("chr9"), QStringLiteral("1")},
         1,
         QStringLiteral("morv: error: No chromosome chr9 in %1\n").arg(db)},
        // The steps a cause passed through only when asked for.
        {{QStringLiteral("--verbose"), QStringLiteral("create-session"), path("new.morvs"), QStringLiteral("--db"), db,
          path("missing.vcf")},
         1,
         QStringLiteral("morv: error: No such file: %1\n"
                        "the tasks that failed with it:\n"
                        "  Create session: Subtask {Import SNPs from missing.vcf} is failed: No such file: %1\n"
                        "  Import SNPs from missing.vcf: No such file: %1\n")
             .arg(path("missing.vcf"))},
    };
    for (const Case& c : cases) {
        const MorvRun run = runMorv(c.arguments, dir.path());
        EXPECT_EQ(c.exitCode, run.exitCode) << c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(c.err, run.err) << c.arguments.join(QLatin1Char(' ')).toStdString();
        // A failed command must leave no output behind. The cases share these two names, so a file
        // left by one would also fail the check of those after it.
        EXPECT_FALSE(QFile::exists(path("new.morvs")) || QFile::exists(path("new.morvdb")));
    }
}

// A gzip FASTA file without ".gz" is read by its content; an output name near
// the longest a file system takes is written through a part file that fits.
TEST_F(MorvMessagesTest, GzipUnderAnotherNameAndLongOutputNamesWork) {
    ASSERT_TRUE(QFile::copy(sample("chr2.fa.gz"), path("chr2.fa")));
    const MorvRun plainName =
        runMorv({QStringLiteral("create-db"), path("gz.morvdb"), QStringLiteral("--fasta"), path("chr2.fa")}, dir.path());
    ASSERT_EQ(0, plainName.exitCode) << plainName.err.toStdString();
    EXPECT_EQ(QStringLiteral("genome database\nsequence\tchr2\t40118\t0\n"),
              runMorv({QStringLiteral("info"), path("gz.morvdb")}, dir.path()).out);

    // Lengths of the whole name, suffix included: 245 is 241 letters and ".tsv". 255 bytes is the
    // usual limit of Linux file systems. A part name in the style of .out.morvdb.LiveRn.part adds
    // 13 characters to the output's name, so 245 would become 258 and already be too long although
    // the output itself fits.
    for (const int length : {245, 255}) {
        const QString tsv = path(QString(length - 4, QLatin1Char('t')) + QStringLiteral(".tsv"));
        const MorvRun listed = runMorv({QStringLiteral("variants"), path("demo.morvs"), QStringLiteral("-o"), tsv},
                                       dir.path());
        EXPECT_EQ(0, listed.exitCode) << listed.err.toStdString();
        EXPECT_TRUE(QFile::exists(tsv)) << length;
    }
    const QString session = path(QString(244, QLatin1Char('s')) + QStringLiteral(".morvs"));
    const MorvRun created = runMorv(
        {QStringLiteral("create-session"), session, QStringLiteral("--db"), path("demo.morvdb"), sample("demo.vcf")},
        dir.path());
    ASSERT_EQ(0, created.exitCode) << created.err.toStdString();
    EXPECT_TRUE(runMorv({QStringLiteral("info"), session}, dir.path()).out.startsWith(QStringLiteral("session\n")));
}

// "1" is chr1 as an import has it, in the region filter and in morv genes.
TEST_F(MorvMessagesTest, ChromosomeNamesMatchAsImportsMatchThem) {
    const auto variants = [this](const char* filter) {
        return runMorv({QStringLiteral("variants"), path("demo.morvs"), QStringLiteral("--filter"), QLatin1String(filter)},
                       dir.path());
    };
    const MorvRun prefixed = variants("region:chr1:1000-3000");
    const MorvRun bare = variants("region:1:1000-3000");
    ASSERT_EQ(0, bare.exitCode) << bare.err.toStdString();
    EXPECT_EQ(4, prefixed.out.count(QLatin1Char('\n'))) << prefixed.out.toStdString();
    EXPECT_EQ(prefixed.out, bare.out);

    const MorvRun genes = runMorv({QStringLiteral("genes"), path("demo.morvdb"), QStringLiteral("1"), QStringLiteral("26300")},
                                  dir.path());
    ASSERT_EQ(0, genes.exitCode) << genes.err.toStdString();
    EXPECT_EQ(runMorv({QStringLiteral("genes"), path("demo.morvdb"), QStringLiteral("chr1"), QStringLiteral("26300")},
                      dir.path())
                  .out,
              genes.out);
    // The first line is the header, so two answer lines are expected; without the count, two bare
    // headers would compare equal.
    EXPECT_EQ(3, genes.out.count(QLatin1Char('\n')));
}

// A path in morv info's tab-separated lines keeps its line.
TEST_F(MorvMessagesTest, InfoEscapesWhatWouldBreakItsLines) {
    // Holds the three characters that need escaping: a newline would split a line, a tab a column,
    // and a bare backslash would make the escapes ambiguous.
    const QString odd = QStringLiteral("new\nline\tand\\slash");
    ASSERT_TRUE(QDir(dir.path()).mkdir(odd));
    const QString db = dir.filePath(odd + QStringLiteral("/g.morvdb"));
    ASSERT_TRUE(QFile::copy(path("demo.morvdb"), db));
    const QString session = dir.filePath(odd + QStringLiteral("/s.morvs"));
    ASSERT_EQ(0, runMorv({QStringLiteral("create-session"), session, QStringLiteral("--db"), db, sample("demo.vcf")},
                         dir.path())
                     .exitCode);
    const MorvRun info = runMorv({QStringLiteral("info"), session}, dir.path());
    ASSERT_EQ(0, info.exitCode) << info.err.toStdString();
    const QStringList lines = info.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(4, lines.size()) << info.out.toStdString();
    // Each doubled backslash in the source is one in the output, so the name's newline shows as a
    // backslash and n, its tab as a backslash and t, its backslash as two. The temporary
    // directory's own path goes in unescaped, which holds as long as it has none of these
    // characters.
    EXPECT_EQ(QStringLiteral("genome\t%1/new\\nline\\tand\\\\slash/g.morvdb").arg(dir.path()), lines.at(1));
}

// bcftools, the oracle, reads every VCF export: a chromosome named "*a"
// (no valid contig ID) keeps its SNPs without a ##contig line; one named
// "a,b", which no VCF reader takes as CHROM, fails the export naming it.
TEST_F(MorvMessagesTest, VcfExportNamesOnlyValidContigsAndRefusesUnreadableChromosomes) {
    // Base 3 of ACGTACGTAC is G, which agrees with REF G at position 3 in the two SNP files below.
    write("x.fa", ">x\nACGTACGTAC\n");
    ASSERT_EQ(0, runMorv({QStringLiteral("create-db"), path("odd.morvdb"), QStringLiteral("--fasta"),
                          QStringLiteral("a,b=") + path("x.fa"), QStringLiteral("--fasta"),
                          QStringLiteral("*a=") + path("x.fa"), QStringLiteral("--fasta"), sample("chr1.fa")},
                         dir.path())
                     .exitCode);
    const QString readable = write("readable.vcf", "*a\t3\trs1\tG\tA\nchr1\t1200\trs2\tC\tT\n");
    const QString unreadable = write("unreadable.vcf", "a,b\t3\trs3\tG\tA\nchr1\t1200\trs2\tC\tT\n");
    // Both imports must succeed: the genome knows the chromosome "a,b", and only writing it as VCF
    // is refused. The sessions are named after their input, as readable.vcf.morvs.
    for (const QString& snps : {readable, unreadable}) {
        ASSERT_EQ(0, runMorv({QStringLiteral("create-session"), snps + QStringLiteral(".morvs"), QStringLiteral("--db"),
                              path("odd.morvdb"), snps},
                             dir.path())
                         .exitCode);
    }
    const MorvRun exported = runMorv({QStringLiteral("variants"), readable + QStringLiteral(".morvs"),
                                      QStringLiteral("--output-format"), QStringLiteral("vcf"), QStringLiteral("-o"),
                                      path("out.vcf")},
                                     dir.path());
    ASSERT_EQ(0, exported.exitCode) << exported.err.toStdString();
    EXPECT_TRUE(exported.err.contains(QStringLiteral("morv: warning: Chromosome \"*a\" is no valid VCF contig name")))
        << exported.err.toStdString();
    const QString vcf = QString::fromUtf8(Gix::fileBytes(path("out.vcf")));
    EXPECT_TRUE(vcf.contains(QStringLiteral("##contig=<ID=chr1,length=60437>\n")));
    EXPECT_FALSE(vcf.contains(QStringLiteral("ID=*a"))) << vcf.toStdString();
    EXPECT_FALSE(vcf.contains(QStringLiteral("ID=a,b"))) << vcf.toStdString();
    QProcess bcftools;
    // The format ends in a backslash and an n, which bcftools itself turns into a line end. The
    // program has to be on the PATH.
    bcftools.start(QStringLiteral("bcftools"),
                   {QStringLiteral("query"), QStringLiteral("-f"), QStringLiteral("%CHROM %POS %ID\\n"), path("out.vcf")});
    ASSERT_TRUE(bcftools.waitForFinished(60000));
    EXPECT_EQ(0, bcftools.exitCode()) << bcftools.readAllStandardError().toStdString();
    EXPECT_EQ(QByteArray("*a 3 rs1\nchr1 1200 rs2\n"), bcftools.readAllStandardOutput());

    const MorvRun refused = runMorv({QStringLiteral("variants"), unreadable + QStringLiteral(".morvs"),
                                     QStringLiteral("--output-format"), QStringLiteral("vcf"), QStringLiteral("-o"),
                                     path("refused.vcf")},
                                    dir.path());
    EXPECT_EQ(1, refused.exitCode);
    EXPECT_TRUE(refused.err.startsWith(QStringLiteral("morv: error: Chromosome \"a,b\" cannot be written as VCF: ")))
        << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("refused.vcf")));
}

// 100,000 positions in one run, as BED, as VCF and from standard input, each
// answered as a single call answers it: checked on a sample of them.
TEST_F(MorvMessagesTest, GenesAtManyPositionsAnswerAsSingleCallsDo) {
    const MorvRun built = runMorv({QStringLiteral("create-db"), path("full.morvdb"), QStringLiteral("--fasta"),
                                   sample("genome.fa"), QStringLiteral("--genes"), sample("genes.gtf")},
                                  dir.path());
    ASSERT_EQ(0, built.exitCode) << built.err.toStdString();
    struct Chromosome {
        QString name;
        qint64 length;
    };
    // As the files write them: "1" is chr1 there too.
    const Chromosome chromosomes[] = {{QStringLiteral("chr1"), 60437}, {QStringLiteral("2"), 40118},
                                      {QStringLiteral("chr3"), 25003}};
    // A fixed seed gives the same positions on each run, so a failure can be repeated.
    QRandomGenerator random(26);
    QByteArray bed;
    QByteArray vcf("##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n");
    QList<QPair<QString, qint64>> positions;
    // Distinct, so that each position's answer lines are its own.
    QSet<QString> taken;
    // The three chromosomes have 60437 + 40118 + 25003 = 125558 positions, enough for 100000
    // distinct ones. The loop below ends only because of that: a count larger than the sum would
    // keep drawing duplicates for ever.
    constexpr int kPositions = 100000;
    while (positions.size() < kPositions) {
        const Chromosome& chromosome = chromosomes[random.bounded(3)];
        const qint64 position = 1 + qint64(random.bounded(quint32(chromosome.length)));
        // Has the form of the first two output columns, so the same string later finds the answer
        // in the output.
        const QString key = chromosome.name + QLatin1Char('\t') + QString::number(position);
        if (taken.contains(key)) {
            continue;
        }
        taken.insert(key);
        positions.append({chromosome.name, position});
        // BED counts from 0 and leaves the end out, so position 5 becomes the pair 4 and 5.
        bed += chromosome.name.toUtf8() + '\t' + QByteArray::number(position - 1) + '\t' + QByteArray::number(position) +
               '\n';
        vcf += chromosome.name.toUtf8() + '\t' + QByteArray::number(position) + "\t.\tN\tA\t.\t.\t.\n";
    }
    const QString bedFile = write("positions.bed", bed);
    const QString vcfFile = write("positions.vcf", vcf);

    const MorvRun fromBed =
        runMorv({QStringLiteral("genes"), path("full.morvdb"), QStringLiteral("--positions"), bedFile}, dir.path());
    ASSERT_EQ(0, fromBed.exitCode) << fromBed.err.toStdString();
    const MorvRun fromVcf =
        runMorv({QStringLiteral("genes"), path("full.morvdb"), QStringLiteral("--positions"), vcfFile}, dir.path());
    EXPECT_EQ(fromBed.out, fromVcf.out);
    // A file on standard input has no name to judge by, so the VCF form has to be told from the
    // content.
    QProcess piped;
    piped.setWorkingDirectory(dir.path());
    piped.setStandardInputFile(vcfFile);
    piped.start(QStringLiteral(MORV_PATH),
                {QStringLiteral("genes"), path("full.morvdb"), QStringLiteral("--positions"), QStringLiteral("-")});
    ASSERT_TRUE(piped.waitForFinished(120000));
    EXPECT_EQ(0, piped.exitCode());
    EXPECT_EQ(fromBed.out, QString::fromUtf8(piped.readAllStandardOutput()));

    // The answer lines of each position, in the order given.
    QStringList lines = fromBed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // takeFirst below must not meet an empty list. It also drops the header, so that what is left
    // are answer lines only.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(QStringLiteral("chromosome\tposition\tname\taccession\tnote\tstart\tlength\texons\tat_position\tlocation"),
              lines.takeFirst());
    QHash<QString, QStringList> answers;
    QStringList order;
    int inGenes = 0;
    for (const QString& line : std::as_const(lines)) {
        // The chromosome comes back as the input spelled it, "2" and not chr2; otherwise the order
        // check further down would fail.
        const QString key = line.section(QLatin1Char('\t'), 0, 1);
        const QString genes = line.section(QLatin1Char('\t'), 2);
        // Has to come before answers[key], which inserts the key: a position in two genes has two
        // lines but enters the order once.
        if (!answers.contains(key)) {
            order.append(key);
        }
        QStringList& answer = answers[key];
        // Seven tabs separate the eight empty columns after chromosome and position. Such a line
        // stands for a position in no gene, where a single call prints no answer line at all, so
        // it is kept as an empty list.
        if (genes != QStringLiteral("\t\t\t\t\t\t\t")) {
            answer.append(genes);
        }
    }
    QStringList expectedOrder;
    for (const auto& [name, position] : std::as_const(positions)) {
        const QString key = name + QLatin1Char('\t') + QString::number(position);
        expectedOrder.append(key);
    }
    // Equality shows that each position was answered, that its first answer came in input order
    // and that nothing was answered that was not asked.
    EXPECT_EQ(expectedOrder, order);

    // A sample: the first 40 positions, and 40 that lie in some gene.
    QStringList sampled = order.mid(0, 40);
    for (const QString& key : std::as_const(order)) {
        if (inGenes < 40 && !answers.value(key).isEmpty() && !sampled.contains(key)) {
            sampled.append(key);
            inGenes++;
        }
    }
    ASSERT_EQ(40, inGenes);
    for (const QString& key : std::as_const(sampled)) {
        const MorvRun single = runMorv({QStringLiteral("genes"), path("full.morvdb"), key.section(QLatin1Char('\t'), 0, 0),
                                        key.section(QLatin1Char('\t'), 1, 1)},
                                       dir.path());
        ASSERT_EQ(0, single.exitCode) << single.err.toStdString();
        QStringList expected = single.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Without its header a single call has just the columns from name to location, the same as
        // what section(2) kept above. For a position in no gene, both sides are empty lists.
        expected.removeFirst();
        EXPECT_EQ(expected, answers.value(key)) << key.toStdString();
    }

    const QString bad = write("bad.txt", "chr1 10\nchr1 x\n");
    const MorvRun refused =
        runMorv({QStringLiteral("genes"), path("full.morvdb"), QStringLiteral("--positions"), bad}, dir.path());
    EXPECT_EQ(1, refused.exitCode);
    EXPECT_EQ(QStringLiteral("morv: error: %1, line 2: expected a chromosome and a position\n").arg(bad), refused.err);
}

} // namespace
