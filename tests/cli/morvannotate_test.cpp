#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixdbifactoryids.h"
#include "GixCore/dbi/gixdbiref.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "MorvCore/consequence/annformat.h"
#include "MorvCore/consequence/consequenceannotator.h"
#include "MorvFormat/chromosomenameresolver.h"
#include "MorvFormat/vcf/vcfinfofield.h"
#include "morvrun.h"
#include "support/qtprinters.h"
#include "support/scopeddbiregistry.h"
#include "support/scopedioadapterregistry.h"

// `morv annotate`: a VCF's records, or a session's, with the ANN field of
// their consequences, everything else as it came.
namespace {

using namespace Gix;

class MorvAnnotateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const MorvRun created = runMorv({QStringLiteral("create-db"), genome, QStringLiteral("--fasta"),
                                         testDataPath(QStringLiteral("oracle/genome.fa")), QStringLiteral("--genes"),
                                         testDataPath(QStringLiteral("oracle/annotation.gtf"))},
                                        dir.path());
        ASSERT_EQ(0, created.exitCode) << created.err.toStdString();
    }

    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    QString write(const char* name, const QByteArray& content) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }

    MorvRun annotate(const QStringList& arguments) const {
        return runMorv(QStringList{QStringLiteral("annotate")} + arguments, dir.path());
    }

    // bcftools' standard output; the test fails unless it ends well.
    static QByteArray bcftools(const QStringList& arguments) {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("bcftools"));
        EXPECT_FALSE(program.isEmpty()) << "tools/ensure-packages.sh installs bcftools";
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(0, process.exitCode()) << arguments.join(QLatin1Char(' ')).toStdString() << ": "
                                         << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    }

    static QByteArray queryAnn(const QString& vcf) {
        return bcftools({QStringLiteral("query"), QStringLiteral("-f"), QStringLiteral("%CHROM %POS %ANN\\n"), vcf});
    }

    // What `morv annotate` should write as `bcftools query -f '%CHROM %POS
    // %ANN\n'` prints it, for the records of `vcf` on chromosomes the genome
    // has: the consequence annotator's entries, asked here directly.
    QByteArray expectedAnn(const QString& vcf) const {
        const QByteArray records = bcftools(
            {QStringLiteral("query"), QStringLiteral("-f"), QStringLiteral("%CHROM\\t%POS\\t%REF\\t%ALT\\n"), vcf});
        ScopedDbiRegistry registry;
        GixOpStatusImpl os;
        const GixDbiConnection connection(GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), genome), false, os);
        const ChromosomeNameResolver resolver(connection.dbi, os);
        ConsequenceAnnotator annotator(connection.dbi);
        QByteArray expected;
        for (const QByteArray& record : records.split('\n')) {
            const QList<QByteArray> fields = record.split('\t');
            if (fields.size() != 4) {
                continue;
            }
            const GixDataId sequence = resolver.find(QString::fromUtf8(fields.at(0))).id;
            QList<QByteArray> alts = fields.at(3).split(',');
            alts.removeAll(QByteArray("."));
            const QByteArray ann =
                sequence.isEmpty() ? QByteArray()
                                   : AnnFormat::value(annotator.annotate(sequence, fields.at(1).toLongLong(),
                                                                         fields.at(2), alts, os));
            expected += fields.at(0) + ' ' + fields.at(1) + ' ' + (ann.isEmpty() ? QByteArray(".") : ann) + '\n';
        }
        EXPECT_EQ(QString(), os.getError());
        return expected;
    }

    // The lines of a VCF with ANN taken out of each record.
    static QList<QByteArray> withoutAnn(const QByteArray& vcf) {
        QList<QByteArray> lines = vcf.split('\n');
        for (QByteArray& line : lines) {
            if (!line.isEmpty() && !line.startsWith('#')) {
                VcfInfoField::set(line, "ANN", QByteArrayView());
            }
        }
        return lines;
    }

    QTemporaryDir dir;
    const QString genome = dir.filePath(QStringLiteral("genome.morvdb"));
};

// Every record of the oracle's calls (both strands, a gene on chrM), read
// plain and from BGZF, gets the annotator's entries, which bcftools reads
// back; without them the output is the input, its header with the ANN line
// added before the column line.
TEST_F(MorvAnnotateTest, EachRecordGetsTheAnnotatorsEntriesAsBcftoolsReadsThem) {
    const QString input = testDataPath(QStringLiteral("oracle/snps.vcf"));
    const MorvRun plain = annotate({QStringLiteral("--db"), genome, input, QStringLiteral("-o"), path("out.vcf")});
    ASSERT_EQ(0, plain.exitCode) << plain.err.toStdString();
    EXPECT_EQ(QString(), plain.err);
    const QByteArray output = fileBytes(path("out.vcf"));

    // bcftools writes the same VCF, its own header lines added, plain and
    // block-compressed.
    const QStringList rewrite{QStringLiteral("view"), QStringLiteral("--no-version"), QStringLiteral("-o")};
    bcftools(rewrite + QStringList{path("rewritten.vcf"), QStringLiteral("-Ov"), input});
    bcftools(rewrite + QStringList{path("rewritten.vcf.gz"), QStringLiteral("-Oz"), input});
    const MorvRun rewritten = annotate({QStringLiteral("--db"), genome, path("rewritten.vcf")});
    ASSERT_EQ(0, rewritten.exitCode) << rewritten.err.toStdString();
    const MorvRun fromGzip = annotate({QStringLiteral("--db"), genome, path("rewritten.vcf.gz")});
    ASSERT_EQ(0, fromGzip.exitCode) << fromGzip.err.toStdString();
    EXPECT_EQ(rewritten.out, fromGzip.out);

    bcftools({QStringLiteral("view"), QStringLiteral("-Ou"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
              path("out.vcf")});
    const QByteArray ann = queryAnn(path("out.vcf"));
    EXPECT_EQ(2150, ann.count('\n'));
    EXPECT_EQ(0, ann.count(" .\n"));
    EXPECT_EQ(expectedAnn(input), ann);

    QList<QByteArray> expected = fileBytes(input).split('\n');
    const qsizetype columnLine = expected.indexOf(QByteArray("#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO"));
    ASSERT_LT(0, columnLine);
    expected.insert(columnLine, AnnFormat::headerLine());
    EXPECT_EQ(expected, withoutAnn(output));
}

// An ANN the input had, in its header and its records, gives way to Morv's;
// a record on a chromosome the genome lacks is written as it came but for
// its old ANN, and one warning counts all such; a record whose alleles are
// no sequences keeps no ANN. Chromosomes are found as a session finds them.
TEST_F(MorvAnnotateTest, AnOldAnnIsReplacedAndUnknownChromosomesGoWithoutOne) {
    const QString input = write(
        "calls.vcf",
        "##fileformat=VCFv4.2\n"
        "##INFO=<ID=ANN,Number=.,Type=String,Description=\"Older annotations\">\n"
        "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
        "##INFO=<ID=SVTYPE,Number=1,Type=String,Description=\"Type\">\n"
        "##INFO=<ID=AF,Number=A,Type=Float,Description=\"Frequency\">\n"
        "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
        "##contig=<ID=1>\n##contig=<ID=chr2>\n##contig=<ID=chrUn>\n"
        "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\n"
        "1\t174\trs1\tG\tT,C\t50\tPASS\tDP=3;ANN=T|old||||||||||||||;AF=0.5,0.1\tGT\t0/1\n"
        "1\t237\t.\tGA\tG\t.\t.\t.\tGT\t1/1\n"
        "chrUn\t5\t.\tA\tG\t.\t.\tANN=G|old||||||||||||||\tGT\t1/1\n"
        "chrUn\t6\t.\tA\tG\t.\t.\tDP=1\tGT\t1/1\n"
        "chr2\t1\t.\tG\t<DEL>\t.\t.\tANN=X|old||||||||||||||;SVTYPE=DEL\tGT\t0/1\n");
    const MorvRun run = annotate({QStringLiteral("--db"), genome, input, QStringLiteral("-o"), path("out.vcf")});
    ASSERT_EQ(0, run.exitCode) << run.err.toStdString();
    EXPECT_EQ(QStringLiteral("morv: warning: 2 records of %1 name chromosomes the genome lacks and have no ANN: "
                             "chrUn\n")
                  .arg(input),
              run.err);

    const QByteArray output = fileBytes(path("out.vcf"));
    const QList<QByteArray> lines = output.split('\n');
    EXPECT_EQ(0, output.count("Older annotations"));
    EXPECT_EQ(0, output.count("|old|"));
    EXPECT_EQ(1, lines.count(AnnFormat::headerLine()));
    ASSERT_EQ(16, lines.size());
    EXPECT_EQ(AnnFormat::headerLine(), lines.at(8));
    EXPECT_TRUE(lines.at(10).startsWith("1\t174\trs1\tG\tT,C\t50\tPASS\tDP=3;ANN=T|"));
    EXPECT_TRUE(lines.at(10).endsWith(";AF=0.5,0.1\tGT\t0/1"));
    EXPECT_EQ(QByteArray("chrUn\t5\t.\tA\tG\t.\t.\t.\tGT\t1/1"), lines.at(12));
    EXPECT_EQ(QByteArray("chrUn\t6\t.\tA\tG\t.\t.\tDP=1\tGT\t1/1"), lines.at(13));
    EXPECT_EQ(QByteArray("chr2\t1\t.\tG\t<DEL>\t.\t.\tSVTYPE=DEL\tGT\t0/1"), lines.at(14));
    EXPECT_EQ(expectedAnn(input), queryAnn(path("out.vcf")));
}

// A malformed record fails the run naming the file and line, and leaves no
// output; a run without its inputs is a usage error.
TEST_F(MorvAnnotateTest, AMalformedRecordFailsNamingItsLine) {
    const QString input = write("bad.vcf", "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n"
                                           "chr1\t57\t.\tT\tA\t.\t.\t.\nchr1\tx\t.\tT\tA\t.\t.\t.\n");
    const MorvRun bad = annotate({QStringLiteral("--db"), genome, input, QStringLiteral("-o"), path("out.vcf")});
    EXPECT_EQ(1, bad.exitCode);
    EXPECT_EQ(QStringLiteral("morv: error: %1, line 4: POS is no number: x\n").arg(input), bad.err);
    EXPECT_FALSE(QFile::exists(path("out.vcf")));

    const MorvRun nothing = annotate({QStringLiteral("--db"), genome});
    EXPECT_EQ(2, nothing.exitCode);
    EXPECT_TRUE(nothing.err.startsWith(
        QStringLiteral("morv: annotate needs a VCF file and --db GENOME.morvdb, or a session file\n")));
    const MorvRun noGenome = annotate({input});
    EXPECT_EQ(2, noGenome.exitCode);
    EXPECT_TRUE(noGenome.err.startsWith(QStringLiteral("morv: annotate needs --db GENOME.morvdb for a VCF file\n")));
}

// A session's records go out as they came, as the VCF export writes them,
// each with the ANN the file's record gets.
TEST_F(MorvAnnotateTest, ASessionsRecordsGetTheAnnTheirFileGets) {
    const QString input = testDataPath(QStringLiteral("oracle/snps.vcf"));
    const MorvRun created = runMorv(
        {QStringLiteral("create-session"), path("s.morvs"), QStringLiteral("--db"), genome, input}, dir.path());
    ASSERT_EQ(0, created.exitCode) << created.err.toStdString();
    const MorvRun session = annotate({path("s.morvs"), QStringLiteral("-o"), path("session.vcf")});
    ASSERT_EQ(0, session.exitCode) << session.err.toStdString();
    const MorvRun file = annotate({QStringLiteral("--db"), genome, input, QStringLiteral("-o"), path("file.vcf")});
    ASSERT_EQ(0, file.exitCode) << file.err.toStdString();
    const QStringList records{QStringLiteral("view"), QStringLiteral("-H")};
    EXPECT_EQ(bcftools(records + QStringList{path("file.vcf")}), bcftools(records + QStringList{path("session.vcf")}));
    EXPECT_EQ(1, fileBytes(path("session.vcf")).count("##INFO=<ID=ANN,"));
}

} // namespace
