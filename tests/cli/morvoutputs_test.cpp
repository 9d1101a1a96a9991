#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "heldfile.h"
#include "morvrun.h"
#include "support/qtprinters.h"
#include "support/scopedioadapterregistry.h"

// What morv leaves where it writes: part files beside the output, refusals
// of files other processes hold open, sessions that move with their genome.
namespace {

using Gix::fileBytes;

constexpr int kProcessTimeoutMs = 60000;

class MorvOutputsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString& name) const { return dir.filePath(name); }

    MorvRun createDatabase(const QString& output, const QStringList& more = {}) {
        return runMorv(QStringList{QStringLiteral("create-db"), output, QStringLiteral("--fasta"), sample("chr1.fa"),
                                   QStringLiteral("--genes"), sample("chr1.gene")} + more,
                       dir.path());
    }
    MorvRun createSession(const QString& output, const QString& genome, const QStringList& more = {}) {
        return runMorv(QStringList{QStringLiteral("create-session"), output, QStringLiteral("--db"), genome,
                                   sample("demo.vcf")} + more,
                       dir.path());
    }
    // The hidden part files beside `target`.
    QStringList partFiles(const QString& target) const {
        const QFileInfo info(target);
        return info.dir().entryList({QLatin1Char('.') + info.fileName() + QStringLiteral(".*")},
                                    QDir::Files | QDir::Hidden);
    }

    QTemporaryDir dir;
};

// Whether a thread of process `pid` waits in a read of an empty pipe: then it
// writes nothing, and what it wrote before stands whole in the file.
bool readsAnEmptyPipe(qint64 pid) {
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile wchan(tasks.filePath(task + QStringLiteral("/wchan")));
        if (wchan.open(QIODevice::ReadOnly) && wchan.readAll() == "pipe_read") {
            return true;
        }
    }
    return false;
}

TEST_F(MorvOutputsTest, ForcedReplacementOfAFileOpenElsewhereFailsAndLeavesIt) {
    const QString genome = path(QStringLiteral("genome.morvdb"));
    const QString session = path(QStringLiteral("demo.morvs"));
    ASSERT_EQ(0, createDatabase(genome).exitCode);
    ASSERT_EQ(0, createSession(session, genome).exitCode);
    const QString force = QStringLiteral("--force");
    struct Case {
        QString held;
        QStringList arguments;
    };
    const std::vector<Case> cases = {
        {genome, {QStringLiteral("create-db"), genome, QStringLiteral("--fasta"), sample("chr3.fa"), force}},
        {session,
         {QStringLiteral("create-session"), session, QStringLiteral("--db"), genome, sample("demo.vcf"), force}},
    };
    for (const Case& c : cases) {
        const QByteArray before = fileBytes(c.held);
        HeldFile holder(c.held);
        ASSERT_TRUE(holder.isHeld()) << c.held.toStdString();
        const MorvRun run = runMorv(c.arguments, dir.path());
        EXPECT_EQ(1, run.exitCode) << c.held.toStdString();
        EXPECT_EQ(QStringLiteral("morv: error: %1 is open in another Morv window\n").arg(c.held), run.err);
        EXPECT_EQ(before, fileBytes(c.held));
        EXPECT_EQ(QStringList(), partFiles(c.held));
    }
    // Let go, the same runs replace the files.
    for (const Case& c : cases) {
        const MorvRun run = runMorv(c.arguments, dir.path());
        EXPECT_EQ(0, run.exitCode) << run.err.toStdString();
    }
}

// The run is killed while it reads its FASTA input from a pipe nobody
// writes to: after its part file was made, before its end.
TEST_F(MorvOutputsTest, AKilledRunLeavesAnUnmarkedPartFileThatTheNextRunRemoves) {
    const QString target = path(QStringLiteral("out.morvdb"));
    const QString pipe = path(QStringLiteral("input.fa"));
    ASSERT_EQ(0, ::mkfifo(QFile::encodeName(pipe).constData(), 0600));
    // Read and write: the open does not wait for the reader, and the reader
    // waits for data rather than meeting the end of the input.
    const int pipeEnds = ::open(QFile::encodeName(pipe).constData(), O_RDWR);
    ASSERT_GE(pipeEnds, 0);
    QProcess killed;
    killed.setWorkingDirectory(dir.path());
    killed.start(QStringLiteral(MORV_PATH),
                 {QStringLiteral("create-db"), target, QStringLiteral("--fasta"), QStringLiteral("chr1=") + pipe});
    QElapsedTimer waited;
    waited.start();
    QStringList leftovers;
    while (waited.elapsed() < kProcessTimeoutMs) {
        leftovers = partFiles(target);
        // A part file seen mid-write would be a torn file, not the one a kill
        // at rest leaves.
        if (leftovers.size() == 1 && QFileInfo(dir.filePath(leftovers.first())).size() > 0 &&
            readsAnEmptyPipe(killed.processId())) {
            break;
        }
        QThread::msleep(5);
    }
    killed.kill();
    killed.waitForFinished();
    ::close(pipeEnds);
    ASSERT_EQ(1, leftovers.size());
    const QString leftover = path(leftovers.first());
    EXPECT_TRUE(leftovers.first().endsWith(QLatin1String(".part"))) << leftovers.first().toStdString();

    const MorvRun info = runMorv({QStringLiteral("info"), leftover}, dir.path());
    EXPECT_EQ(1, info.exitCode);
    EXPECT_EQ(QStringLiteral("morv: error: Not a Morv genome database or session: %1\n").arg(leftover), info.err);
    const MorvRun asGenome = createSession(path(QStringLiteral("s.morvs")), leftover);
    EXPECT_EQ(1, asGenome.exitCode);
    EXPECT_EQ(QStringLiteral("morv: error: Not a valid Morv-database file: %1\n").arg(leftover), asGenome.err);

    // A part file that a live run holds is not a leftover.
    const QString live = path(QStringLiteral(".out.morvdb.LiveRn.part"));
    ASSERT_TRUE(QFile::copy(leftover, live));
    {
        HeldFile holder(live);
        ASSERT_TRUE(holder.isHeld());
        const MorvRun next = createDatabase(target);
        EXPECT_EQ(0, next.exitCode) << next.err.toStdString();
        EXPECT_EQ(QStringList{QStringLiteral(".out.morvdb.LiveRn.part")}, partFiles(target));
    }
    EXPECT_EQ(0, runMorv({QStringLiteral("info"), target}, dir.path()).exitCode);
    EXPECT_EQ(0, createDatabase(target, {QStringLiteral("--force")}).exitCode);
    EXPECT_EQ(QStringList(), partFiles(target));
}

TEST_F(MorvOutputsTest, SessionMovedWithItsGenomeDatabaseStillWorks) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("before")));
    const QString oldGenome = path(QStringLiteral("before/genome.morvdb"));
    ASSERT_EQ(0, createDatabase(oldGenome).exitCode);
    ASSERT_EQ(0, createSession(path(QStringLiteral("before/demo.morvs")), oldGenome).exitCode);
    const MorvRun variantsBefore =
        runMorv({QStringLiteral("variants"), path(QStringLiteral("before/demo.morvs"))}, dir.path());
    ASSERT_EQ(0, variantsBefore.exitCode) << variantsBefore.err.toStdString();

    ASSERT_TRUE(QDir(dir.path()).rename(QStringLiteral("before"), QStringLiteral("after")));
    const QString session = path(QStringLiteral("after/demo.morvs"));
    const QString genome = path(QStringLiteral("after/genome.morvdb"));
    const MorvRun info = runMorv({QStringLiteral("info"), session}, dir.path());
    EXPECT_EQ(0, info.exitCode) << info.err.toStdString();
    EXPECT_EQ(QStringLiteral("session\ngenome\t%1\ntrack\tchr1\t19\tinitial_track\n").arg(genome), info.out);
    const MorvRun variants = runMorv({QStringLiteral("variants"), session}, dir.path());
    EXPECT_EQ(0, variants.exitCode) << variants.err.toStdString();
    EXPECT_EQ(variantsBefore.out, variants.out);

    // Gone from both places, the genome is not made up: both are named.
    ASSERT_TRUE(QFile::remove(genome));
    const QString bothGone =
        QStringLiteral("morv: error: Genome database not found at %1 or %2\n").arg(oldGenome, genome);
    for (const char* command : {"info", "variants"}) {
        const MorvRun run = runMorv({QLatin1String(command), session}, dir.path());
        EXPECT_EQ(1, run.exitCode) << command;
        EXPECT_EQ(bothGone, run.err) << command;
        EXPECT_EQ(QString(), run.out) << command;
    }
}

TEST_F(MorvOutputsTest, InfoOnASessionWhoseGenomeDatabaseIsGoneFails) {
    const QString genome = path(QStringLiteral("genome.morvdb"));
    const QString session = path(QStringLiteral("demo.morvs"));
    ASSERT_EQ(0, createDatabase(genome).exitCode);
    ASSERT_EQ(0, createSession(session, genome).exitCode);
    ASSERT_TRUE(QFile::remove(genome));
    const MorvRun info = runMorv({QStringLiteral("info"), session}, dir.path());
    EXPECT_EQ(1, info.exitCode);
    EXPECT_EQ(QStringLiteral("morv: error: No such file: %1\n").arg(genome), info.err);
    EXPECT_EQ(QString(), info.out);
}

} // namespace
