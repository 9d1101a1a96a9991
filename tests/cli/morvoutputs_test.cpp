/*
 * Checks what morv does to the file system around its output: hidden part files beside the target,
 * replacement only when allowed, and listings written straight into FIFOs and devices. The tests
 * run the program in a temporary directory, usually make a small genome database and a session
 * first, then put a file in some awkward state (held open, linked, moved, special, also an input)
 * and look at the messages, the bytes and the part files left. Some steps need a set order, such
 * as starting a FIFO's reader before its writer. The code relies on Linux: /proc, device numbers
 * and /dev/full.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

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

    // Uses chr1 alone, so a session made on it has a track for chr1 only. `more` goes at the end
    // of the command line, mostly for --force. The result is not checked here; the callers do
    // that, as some of them expect a failure.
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
    // Every file of the test directory with its bytes.
    std::map<QString, QByteArray> directoryFiles() const {
        // QDir::Hidden brings in part files, whose names start with a dot, so a snapshot compared
        // before and after also shows a leftover. Links to files are read through and listed under
        // their own names; subdirectories are left out.
        std::map<QString, QByteArray> files;
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
            files[name] = fileBytes(path(name));
        }
        return files;
    }
    // The hidden part files beside `target`.
    QStringList partFiles(const QString& target) const {
        // For out.morvdb the pattern is .out.morvdb.*, which finds .out.morvdb.LiveRn.part.
        // Without QDir::Hidden, names with a leading dot would be left out and the list would be
        // empty. It holds bare names, so callers put the directory back themselves.
        const QFileInfo info(target);
        return info.dir().entryList({QLatin1Char('.') + info.fileName() + QStringLiteral(".*")},
                                    QDir::Files | QDir::Hidden);
    }

    QTemporaryDir dir;
};

// Whether a thread of process `pid` waits in a read of an empty pipe: then it
// writes nothing, and what it wrote before stands whole in the file.
bool readsAnEmptyPipe(qint64 pid) {
    // Linux lists a process's threads here. Once the process is gone the directory is too, the
    // loop has nothing to visit and the answer is false.
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile wchan(tasks.filePath(task + QStringLiteral("/wchan")));
        // wchan names the kernel function a sleeping thread waits in. A file that cannot be read
        // counts as not waiting, so the caller just polls again.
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
        // Lives until the end of the loop body, so each file is held for its own run only and is
        // free again for the second loop.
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
    // Polls for three things at once: exactly one part file, with something in it, and a thread
    // blocked on the pipe. If they do not come together within the limit, the loop ends anyway and
    // the process is killed where it stands.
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
    // On Unix this is SIGKILL, which a process cannot catch, so no cleanup runs. It has to come
    // before the pipe is closed: with its last writer gone, the reader would meet the end of the
    // input and finish in the ordinary way.
    killed.kill();
    killed.waitForFinished();
    ::close(pipeEnds);
    ASSERT_EQ(1, leftovers.size());
    const QString leftover = path(leftovers.first());
    EXPECT_TRUE(leftovers.first().endsWith(QLatin1String(".part"))) << leftovers.first().toStdString();

    // The part file has content but lacks what marks a finished database, so neither info nor
    // create-session may take it for one.
    const MorvRun info = runMorv({QStringLiteral("info"), leftover}, dir.path());
    EXPECT_EQ(1, info.exitCode);
    EXPECT_EQ(QStringLiteral("morv: error: Not a Morv genome database or session: %1\n").arg(leftover), info.err);
    const MorvRun asGenome = createSession(path(QStringLiteral("s.morvs")), leftover);
    EXPECT_EQ(1, asGenome.exitCode);
    EXPECT_EQ(QStringLiteral("morv: error: Not a valid Morv-database file: %1\n").arg(leftover), asGenome.err);

    // A part file that a live run holds is not a leftover.
    const QString live = path(QStringLiteral(".out.morvdb.LiveRn.part"));
    // Named like a part file of the same target, so the next run finds it when it looks for
    // leftovers and must tell by the hold, not by the name, that it has to stay.
    ASSERT_TRUE(QFile::copy(leftover, live));
    {
        HeldFile holder(live);
        ASSERT_TRUE(holder.isHeld());
        // Needs no --force, as the killed run left nothing at the target itself. It removes the
        // first leftover and spares the held copy.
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
    // The genome line gives the place where the database is found now, not the one it had when the
    // session was made. The sample file did not move, so its path is unchanged.
    EXPECT_EQ(QStringLiteral("session\ngenome\t%1\ntrack\tchr1\t19\tinitial_track\t%2\t2\tSNV=19\n")
                  .arg(genome, sample("demo.vcf")),
              info.out);
    const MorvRun variants = runMorv({QStringLiteral("variants"), session}, dir.path());
    EXPECT_EQ(0, variants.exitCode) << variants.err.toStdString();
    EXPECT_EQ(variantsBefore.out, variants.out);

    // Gone from both places, the genome is not made up: both are named.
    ASSERT_TRUE(QFile::remove(genome));
    // The two-argument arg() fills both places in one pass, so a percent sign in the first path
    // cannot be taken for a marker. The old place comes first, then the one beside the session.
    const QString bothGone =
        QStringLiteral("morv: error: Genome database not found at %1 or %2\n").arg(oldGenome, genome);
    for (const char* command : {"info", "variants"}) {
        const MorvRun run = runMorv({QLatin1String(command), session}, dir.path());
        EXPECT_EQ(1, run.exitCode) << command;
        EXPECT_EQ(bothGone, run.err) << command;
        EXPECT_EQ(QString(), run.out) << command;
    }
}

// Here the session has not moved, so the old place and the one beside it are the same path, and
// the message names it once, as a missing file.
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

// The same device node as /dev/null or /dev/full, made inside the test
// directory, so that a fault that replaces it costs nothing outside it. False
// where making device nodes is not permitted.
bool makeDeviceNode(const QString& path, unsigned int minor) {
    // On Linux /dev/null and /dev/full both have the major number 1 and differ in the minor. Any
    // failure gives false, on which the callers skip the rest of their test.
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, minor)) == 0;
}

// Compares the device number as well as the type, so neither a regular file put in the node's
// place nor some other device passes.
bool isCharacterDevice(const QString& path, unsigned int minor) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode) &&
           info.st_rdev == makedev(1, minor);
}

bool isFifo(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

constexpr unsigned int kNullMinor = 3;
constexpr unsigned int kFullMinor = 7;

TEST_F(MorvOutputsTest, AFailedWriteIsAnErrorNamingTheOutputAndTheReason) {
    const QString genome = path(QStringLiteral("genome.morvdb"));
    const QString session = path(QStringLiteral("demo.morvs"));
    ASSERT_EQ(0, createDatabase(genome).exitCode);
    ASSERT_EQ(0, createSession(session, genome).exitCode);
    const QString variants = QStringLiteral("variants");
    const QString format = QStringLiteral("--output-format");
    // Even a short text such as the version belongs here: buffered output can fail as late as the
    // final flush, after the writes before it seemed to work.
    const std::vector<QStringList> writers = {
        {variants, session},
        {variants, session, format, QStringLiteral("vcf")},
        {variants, session, format, QStringLiteral("bed")},
        {QStringLiteral("info"), genome},
        {QStringLiteral("info"), session},
        {QStringLiteral("genes"), genome, QStringLiteral("chr1"), QStringLiteral("3200")},
        {QStringLiteral("--help")},
        {QStringLiteral("--version")},
    };
    // /dev/full takes no data: each write to it fails with ENOSPC, whose usual message is the
    // reason expected here.
    for (const QStringList& arguments : writers) {
        const MorvRun run = runMorvWithOutputTo(QStringLiteral("/dev/full"), arguments, dir.path());
        EXPECT_EQ(1, run.exitCode) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(QStringLiteral("morv: error: Cannot write standard output: No space left on device\n"), run.err)
            << arguments.join(QLatin1Char(' ')).toStdString();
    }

    const QString full = path(QStringLiteral("full"));
    if (!makeDeviceNode(full, kFullMinor)) {
        GTEST_SKIP() << "making device nodes is not permitted here";
    }
    for (const QString& listing : {QStringLiteral("tsv"), QStringLiteral("vcf"), QStringLiteral("bed")}) {
        const MorvRun run = runMorv({variants, session, format, listing, QStringLiteral("-o"), full}, dir.path());
        EXPECT_EQ(1, run.exitCode) << listing.toStdString();
        EXPECT_EQ(QStringLiteral("morv: error: Cannot write %1: No space left on device\n").arg(full), run.err);
        // A run that wrote a part file and renamed it over the output would have put a regular
        // file here.
        EXPECT_TRUE(isCharacterDevice(full, kFullMinor));
        EXPECT_EQ(QStringList(), partFiles(full));
    }
}

// A FIFO and a device take the listing as standard output would, --force or
// not, and stay what they are; a link leads to the file that is replaced, and
// stays a link. A database or session needs a file of its own.
TEST_F(MorvOutputsTest, OutputsWriteIntoFifosAndDevicesAndFollowLinks) {
    const QString genome = path(QStringLiteral("genome.morvdb"));
    const QString session = path(QStringLiteral("demo.morvs"));
    ASSERT_EQ(0, createDatabase(genome).exitCode);
    ASSERT_EQ(0, createSession(session, genome).exitCode);
    const MorvRun listed = runMorv({QStringLiteral("variants"), session}, dir.path());
    ASSERT_EQ(0, listed.exitCode) << listed.err.toStdString();
    const QByteArray listing = listed.out.toUtf8();
    const auto listTo = [&](const QString& output, const QStringList& more = {}) {
        return runMorv(QStringList{QStringLiteral("variants"), session, QStringLiteral("-o"), output} + more,
                       dir.path());
    };

    const QString fifo = path(QStringLiteral("listing.fifo"));
    ASSERT_EQ(0, ::mkfifo(QFile::encodeName(fifo).constData(), 0600));
    QProcess reader;
    // Has to be running before morv: opening a FIFO for writing waits until someone opens it for
    // reading.
    reader.start(QStringLiteral("cat"), {fifo});
    ASSERT_TRUE(reader.waitForStarted());
    const MorvRun intoFifo = listTo(fifo);
    // If morv did not open the FIFO, cat would wait for a writer without end, so it is killed
    // after the limit and the comparison below reports the failure.
    if (!reader.waitForFinished(kProcessTimeoutMs)) {
        reader.kill();
        reader.waitForFinished();
    }
    EXPECT_EQ(0, intoFifo.exitCode) << intoFifo.err.toStdString();
    EXPECT_EQ(listing, reader.readAllStandardOutput());
    EXPECT_TRUE(isFifo(fifo));
    EXPECT_EQ(QStringList(), partFiles(fifo));
    // No reader is left at this point, so a run that opened the FIFO for writing would block; morv
    // has to look at the file type first.
    const MorvRun sessionIntoFifo = createSession(fifo, genome, {QStringLiteral("--force")});
    EXPECT_EQ(1, sessionIntoFifo.exitCode);
    EXPECT_EQ(QStringLiteral("morv: error: %1 is a FIFO, not a regular file\n").arg(fifo), sessionIntoFifo.err);
    EXPECT_TRUE(isFifo(fifo));

    const QString existing = path(QStringLiteral("existing.tsv"));
    const QString toExisting = path(QStringLiteral("to-existing.tsv"));
    // The link holds a bare name, which is resolved from the link's own directory, so it leads to
    // existing.tsv in the test directory whatever the working directory is.
    ASSERT_TRUE(QFile::link(QStringLiteral("existing.tsv"), toExisting));
    QFile older(existing);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("an older file\n");
    older.close();
    const MorvRun unforced = listTo(toExisting);
    EXPECT_EQ(1, unforced.exitCode);
    EXPECT_EQ(QStringLiteral("morv: error: %1 exists; give --force to replace it\n").arg(toExisting), unforced.err);
    EXPECT_EQ(QByteArray("an older file\n"), fileBytes(existing));
    const MorvRun forced = listTo(toExisting, {QStringLiteral("--force")});
    EXPECT_EQ(0, forced.exitCode) << forced.err.toStdString();
    EXPECT_EQ(listing, fileBytes(existing));
    // The target would be empty if a regular file had taken the link's place, so this shows that
    // the link still stands and still leads to the same file.
    EXPECT_EQ(existing, QFileInfo(toExisting).symLinkTarget());
    // A link to nothing yet makes the file it names.
    const QString toNew = path(QStringLiteral("to-new.tsv"));
    const QString toNewDatabase = path(QStringLiteral("to-new.morvdb"));
    // Both links dangle at first. Nothing exists to be replaced, so the runs below go without
    // --force.
    ASSERT_TRUE(QFile::link(QStringLiteral("new.tsv"), toNew));
    ASSERT_TRUE(QFile::link(QStringLiteral("new.morvdb"), toNewDatabase));
    const MorvRun intoNew = listTo(toNew);
    EXPECT_EQ(0, intoNew.exitCode) << intoNew.err.toStdString();
    EXPECT_EQ(listing, fileBytes(path(QStringLiteral("new.tsv"))));
    EXPECT_TRUE(QFileInfo(toNew).isSymLink());
    const MorvRun databaseIntoNew = createDatabase(toNewDatabase);
    EXPECT_EQ(0, databaseIntoNew.exitCode) << databaseIntoNew.err.toStdString();
    EXPECT_TRUE(QFileInfo(toNewDatabase).isSymLink());
    EXPECT_EQ(0, runMorv({QStringLiteral("info"), path(QStringLiteral("new.morvdb"))}, dir.path()).exitCode);

    const QString null = path(QStringLiteral("null"));
    if (!makeDeviceNode(null, kNullMinor)) {
        GTEST_SKIP() << "making device nodes is not permitted here";
    }
    // --force must not turn the device into a file to be replaced: the listing goes into the node
    // in both cases.
    for (const QStringList& more : {QStringList(), QStringList{QStringLiteral("--force")}}) {
        const MorvRun intoNull = listTo(null, more);
        EXPECT_EQ(0, intoNull.exitCode) << intoNull.err.toStdString();
        EXPECT_TRUE(isCharacterDevice(null, kNullMinor));
        EXPECT_EQ(QStringList(), partFiles(null));
    }
    const MorvRun databaseIntoNull = createDatabase(null, {QStringLiteral("--force")});
    EXPECT_EQ(1, databaseIntoNull.exitCode);
    EXPECT_EQ(QStringLiteral("morv: error: %1 is a device, not a regular file\n").arg(null), databaseIntoNull.err);
    EXPECT_TRUE(isCharacterDevice(null, kNullMinor));
    EXPECT_EQ(QStringList(), partFiles(null));
}

// The same file by another path, a hard link or a symbolic one, is the same
// file: refused before anything is read or written, naming both.
TEST_F(MorvOutputsTest, AnOutputThatIsOneOfTheInputsIsRefused) {
    const QString genome = path(QStringLiteral("genome.morvdb"));
    const QString session = path(QStringLiteral("demo.morvs"));
    ASSERT_EQ(0, createDatabase(genome).exitCode);
    ASSERT_EQ(0, createSession(session, genome).exitCode);
    ASSERT_TRUE(QFile::copy(sample("chr1.fa"), path(QStringLiteral("in.fa"))));
    ASSERT_TRUE(QFile::copy(sample("chr1.gene"), path(QStringLiteral("in.gene"))));
    ASSERT_TRUE(QFile::copy(sample("demo.vcf"), path(QStringLiteral("snps.vcf"))));
    // A hard link is another name for the same inode, so comparing paths, even with symbolic links
    // resolved, would miss it.
    ASSERT_EQ(0, ::link(QFile::encodeName(path(QStringLiteral("in.fa"))).constData(),
                        QFile::encodeName(path(QStringLiteral("hard.fa"))).constData()));
    ASSERT_EQ(0, ::link(QFile::encodeName(genome).constData(),
                        QFile::encodeName(path(QStringLiteral("hard.morvdb"))).constData()));
    ASSERT_TRUE(QFile::link(QStringLiteral("in.gene"), path(QStringLiteral("genes.morvdb"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("genome.morvdb"), path(QStringLiteral("genome.tsv"))));

    const QString force = QStringLiteral("--force");
    const QString fasta = QStringLiteral("--fasta");
    // `output` and `input` are spelled as the message should give them, so a FASTA argument
    // appears without the chr1= before it.
    struct Case {
        QStringList arguments;
        QString output;
        QString input;
    };
    // Each run passes --force, so the refusal cannot come from the output existing. In the last
    // case the genome is not on the command line at all: it is the database the session was made
    // on, reached through the session, and genome.tsv is a link to it.
    const std::vector<Case> cases = {
        {{QStringLiteral("create-db"), QStringLiteral("in.fa"), fasta, QStringLiteral("in.fa"), force},
         QStringLiteral("in.fa"), QStringLiteral("in.fa")},
        {{QStringLiteral("create-db"), QStringLiteral("hard.fa"), fasta, QStringLiteral("chr1=in.fa"), force},
         QStringLiteral("hard.fa"), QStringLiteral("in.fa")},
        {{QStringLiteral("create-db"), QStringLiteral("genes.morvdb"), fasta, QStringLiteral("in.fa"),
          QStringLiteral("--genes"), QStringLiteral("in.gene"), force},
         QStringLiteral("genes.morvdb"), QStringLiteral("in.gene")},
        {{QStringLiteral("create-session"), QStringLiteral("snps.vcf"), QStringLiteral("--db"), genome,
          QStringLiteral("snps.vcf"), force},
         QStringLiteral("snps.vcf"), QStringLiteral("snps.vcf")},
        {{QStringLiteral("create-session"), QStringLiteral("hard.morvdb"), QStringLiteral("--db"), genome,
          QStringLiteral("snps.vcf"), force},
         QStringLiteral("hard.morvdb"), genome},
        {{QStringLiteral("variants"), session, QStringLiteral("-o"), session, force}, session, session},
        {{QStringLiteral("variants"), session, QStringLiteral("-o"), QStringLiteral("genome.tsv"), force},
         QStringLiteral("genome.tsv"), genome},
    };
    const std::map<QString, QByteArray> before = directoryFiles();
    for (const Case& c : cases) {
        const MorvRun run = runMorv(c.arguments, dir.path());
        EXPECT_EQ(2, run.exitCode) << c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(QStringLiteral("morv: the output %1 is the input %2").arg(c.output, c.input),
                  run.err.section(QLatin1Char('\n'), 0, 0));
        EXPECT_EQ(QString(), run.out);
        EXPECT_TRUE(before == directoryFiles()) << c.arguments.join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace
