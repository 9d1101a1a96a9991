/*
 * Builds sessions from variant files and compares what the morv commands print about them with
 * text written out in full. Each test gets a fresh temporary directory in which the fixture first
 * creates a genome database, since every session here is created against it. A test then creates
 * its sessions, runs a reading command on them and checks exit code and output. The last test
 * passes the written VCF through bcftools, so that an independent reader judges it.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <vector>

#include "morvrun.h"
#include "support/qtprinters.h"
#include "support/scopedioadapterregistry.h"

// What a session keeps of the files it was made from, as the commands show
// it: their samples, each track's file and kinds, and VCF as it came.
namespace {

using Gix::testDataPath;

class MorvRecordsTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so a test can rely on the database
    // being there.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(0, runMorv({QStringLiteral("create-db"), genome, QStringLiteral("--fasta"), data("chr1.fa"),
                              QStringLiteral("--fasta"), data("chr2.fa")},
                             dir.path())
                         .exitCode);
    }

    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    // tests/data/snp/cohort: chr1 and chr2 and a VCF of three samples on them.
    static QString data(const char* name) { return testDataPath(QStringLiteral("snp/cohort/") + QLatin1String(name)); }

    // Returning destroys the QFile, which flushes and closes it, so the content is on disk before
    // a command reads it. The check is EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    QString write(const char* name, const QByteArray& content) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }

    // The input files go last on the command line, in the order given. One format holds for all of
    // them, so files of different formats need sessions of their own.
    MorvRun createSession(const QString& session, const QStringList& files, const char* format = "vcf") const {
        return runMorv(QStringList{QStringLiteral("create-session"), session, QStringLiteral("--db"), genome,
                                   QStringLiteral("--format"), QLatin1String(format)} +
                           files,
                       dir.path());
    }

    QTemporaryDir dir;
    // Initialized from `dir`, so it must stay declared after it: members are initialized in order
    // of declaration.
    const QString genome = dir.filePath(QStringLiteral("genome.morvdb"));
};

TEST_F(MorvRecordsTest, SamplesListsEachFileWithItsSamplesInTheOrderImported) {
    const QString cohort = data("cohort.vcf");
    const QString other = write("other.vcf", "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tZ9\n"
                                             "chr1\t5\t.\tC\tA\t7\tPASS\t.\tGT\t1/1\n");
    const QString simple = write("calls.snp", "chr1\t5\t5\tC\tA\n");
    ASSERT_EQ(0, createSession(path("vcf.morvs"), {cohort, other}).exitCode);
    ASSERT_EQ(0, createSession(path("simple.morvs"), {simple}, "simple").exitCode);
    struct Case {
        QString session;
        QString out;
    };
    // The last number of a file line counts the sample lines that follow it: 3 for the cohort, 1
    // for the other VCF, and 0 for the simple format, which has none. Both paths go into one arg()
    // call, so a % in the first is not taken for a placeholder.
    const std::vector<Case> cases = {
        {path("vcf.morvs"), QStringLiteral("file\t%1\tVCF4\t3\nsample\tNA001\nsample\tNA002\nsample\tNA003\n"
                                           "file\t%2\tVCF4\t1\nsample\tZ9\n")
                                .arg(cohort, other)},
        {path("simple.morvs"), QStringLiteral("file\t%1\tSimple SNP format\t0\n").arg(simple)},
    };
    for (const Case& c : cases) {
        const MorvRun run = runMorv({QStringLiteral("samples"), c.session}, dir.path());
        EXPECT_EQ(0, run.exitCode) << run.err.toStdString();
        EXPECT_EQ(c.out, run.out);
    }
    // A genome database is refused by name, with exit code 1.
    const MorvRun notSession = runMorv({QStringLiteral("samples"), genome}, dir.path());
    EXPECT_EQ(1, notSession.exitCode);
    EXPECT_EQ(QStringLiteral("morv: error: Not a Morv session: %1\n").arg(genome), notSession.err);
}

// Each track names the file it came from, that file's samples and its
// records by their kinds.
TEST_F(MorvRecordsTest, InfoAddsEachTracksFileSamplesAndRecordsByKind) {
    const QString cohort = data("cohort.vcf");
    ASSERT_EQ(0, createSession(path("s.morvs"), {cohort}).exitCode);
    const MorvRun info = runMorv({QStringLiteral("info"), path("s.morvs")}, dir.path());
    ASSERT_EQ(0, info.exitCode) << info.err.toStdString();
    // Only the end of the output is compared, where the tracks stand. The kinds add up to the
    // record count before them, 7 on chr1 and 5 on chr2; a record of two kinds counts once, under
    // both names joined, as in "SNV,symbolic=1".
    EXPECT_TRUE(info.out.endsWith(
        QStringLiteral("track\tchr1\t7\tinitial_track\t%1\t3\tSNV=1; insertion=1; deletion=1; symbolic=1; "
                       "SNV,symbolic=1; overlapping deletion=1; reference site=1\n"
                       "track\tchr2\t5\tinitial_track\t%1\t3\tSNV=1; MNV=1; insertion=1; indel=1; symbolic=1\n")
            .arg(cohort)))
        << info.out.toStdString();
}

// `morv variants` writes the VCF the export writes, but for ANN: bcftools
// reads from it the records it reads from the input.
TEST_F(MorvRecordsTest, VariantsAsVcfAreTheRecordsAsTheyCame) {
    const QString bcftools = QStandardPaths::findExecutable(QStringLiteral("bcftools"));
    ASSERT_FALSE(bcftools.isEmpty()) << "tools/ensure-packages.sh installs bcftools";
    // With -H bcftools leaves out the header, so the comparison covers records alone.
    const auto records = [&bcftools](const QString& vcf) {
        QProcess process;
        process.start(bcftools, {QStringLiteral("view"), QStringLiteral("-H"), vcf});
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(0, process.exitCode()) << vcf.toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    ASSERT_EQ(0, createSession(path("s.morvs"), {data("cohort.vcf")}).exitCode);
    const MorvRun run = runMorv({QStringLiteral("variants"), path("s.morvs"), QStringLiteral("--output-format"),
                                 QStringLiteral("vcf"), QStringLiteral("-o"), path("out.vcf")},
                                dir.path());
    ASSERT_EQ(0, run.exitCode) << run.err.toStdString();
    EXPECT_EQ(QString(), run.err);
    const QString expected = records(data("cohort.vcf"));
    // The 7 records of chr1 and the 5 of chr2, one a line. Without this count, two empty outputs
    // would compare as equal.
    EXPECT_EQ(12, expected.count(QLatin1Char('\n')));
    EXPECT_EQ(expected, records(path("out.vcf")));
}

} // namespace
