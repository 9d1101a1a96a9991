#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <vector>

#include "morvrun.h"
#include "support/fifowriter.h"
#include "support/qtprinters.h"
#include "support/scopedioadapterregistry.h"

namespace {

using Gix::fileBytes;
using Gix::FifoWriter;

// The argument that stands for the stream in a case's command line.
const QString kStream = QStringLiteral("STREAM");
constexpr int kRunTimeoutMs = 300000;

// How a stream reaches morv: a FIFO a writer feeds while morv reads it (as
// <(...) gives), or morv's own standard input as /dev/stdin (as a pipe gives).
enum class Feed { Fifo, StandardInput };

const char* feedName(Feed feed) {
    return feed == Feed::Fifo ? "FIFO" : "/dev/stdin";
}

// Two gzip members, as bgzip writes a file: every member must be read.
QByteArray gzipInTwoMembers(const QByteArray& content, const QString& workDir) {
    const qsizetype half = content.indexOf('\n', content.size() / 2) + 1;
    Gix::ScopedIOAdapterRegistry registry;
    QByteArray gzip;
    for (const QByteArray& part : {content.left(half), content.mid(half)}) {
        const QString path = Gix::writeThroughAdapter(QDir(workDir).filePath(QStringLiteral("part.gz")), part);
        gzip += fileBytes(path);
    }
    return gzip;
}

class MorvStreamsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    // Runs morv with kStream in `arguments` replaced by a stream of `content`.
    MorvRun runOnStream(QStringList arguments, const QByteArray& content, Feed feed) {
        FifoWriter fifo(dir.filePath(QStringLiteral("stream%1").arg(fifoCount++)));
        if (feed == Feed::Fifo) {
            EXPECT_TRUE(fifo.isValid());
            fifo.feed(content);
        }
        arguments.replaceInStrings(kStream, feed == Feed::Fifo ? fifo.path() : QStringLiteral("/dev/stdin"));
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.start(QStringLiteral(MORV_PATH), arguments);
        MorvRun run;
        if (!process.waitForStarted()) {
            return run;
        }
        if (feed == Feed::StandardInput) {
            process.write(content);
        }
        process.closeWriteChannel();
        if (!process.waitForFinished(kRunTimeoutMs)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        run.err = QString::fromLocal8Bit(process.readAllStandardError());
        return run;
    }

    MorvRun morv(const QStringList& arguments) { return runMorv(arguments, dir.path()); }

    // What a genome database holds, as the commands show it: its sequences
    // and their gene counts, and the genes at a few positions.
    QString describeDatabase(const QString& database) {
        QString text = morv({QStringLiteral("info"), database}).out;
        for (const char* position : {"2100", "3200", "9500"}) {
            text += morv({QStringLiteral("genes"), database, QStringLiteral("chr1"), QLatin1String(position)}).out;
        }
        return text;
    }

    QTemporaryDir dir;
    int fifoCount = 0;
};

// A VCF of 60,000 records over the sample chr1, each REF from the genome:
// megabytes of text, more than an input buffer holds.
QByteArray manyRecordsVcf() {
    QByteArray bases;
    for (const QByteArray& line : fileBytes(sample("chr1.fa")).split('\n')) {
        if (!line.startsWith('>')) {
            bases += line.trimmed();
        }
    }
    QByteArray vcf("##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n");
    for (int i = 1; i <= 60000; i++) {
        const char ref = bases.at(i - 1);
        vcf += "chr1\t" + QByteArray::number(i) + "\trs" + QByteArray::number(i) + '\t' + ref + '\t' +
               (ref == 'A' ? 'C' : 'A') + "\t50\tPASS\tDP=" + QByteArray::number(i % 97) + '\n';
    }
    return vcf;
}

TEST_F(MorvStreamsTest, ASnpFileGivenAsAStreamImportsEveryRecord) {
    ASSERT_EQ(0, morv({QStringLiteral("create-db"), path("g.morvdb"), QStringLiteral("--fasta"), sample("genome.fa")})
                     .exitCode);
    const QByteArray vcf = manyRecordsVcf();
    QFile file(path("snps.vcf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(vcf);
    file.close();
    ASSERT_EQ(0, morv({QStringLiteral("create-session"), path("file.morvs"), QStringLiteral("--db"), path("g.morvdb"),
                       path("snps.vcf")})
                     .exitCode);
    const MorvRun expected = morv({QStringLiteral("variants"), path("file.morvs")});
    ASSERT_EQ(0, expected.exitCode) << expected.err.toStdString();
    ASSERT_EQ(60001, expected.out.count(QLatin1Char('\n')));

    struct Case {
        const char* name;
        QByteArray content;
    };
    const std::vector<Case> cases = {{"plain", vcf}, {"gzip", gzipInTwoMembers(vcf, dir.path())}};
    for (const Case& c : cases) {
        for (const Feed feed : {Feed::Fifo, Feed::StandardInput}) {
            const MorvRun run =
                runOnStream({QStringLiteral("create-session"), path("stream.morvs"), QStringLiteral("--db"),
                             path("g.morvdb"), kStream, QStringLiteral("--force")},
                            c.content, feed);
            ASSERT_EQ(0, run.exitCode) << c.name << " " << feedName(feed) << ": " << run.err.toStdString();
            const MorvRun listed = morv({QStringLiteral("variants"), path("stream.morvs")});
            EXPECT_EQ(expected.out, listed.out) << c.name << " " << feedName(feed);
        }
    }
}

TEST_F(MorvStreamsTest, FastaAndAnnotationsGivenAsStreamsMakeTheSameDatabase) {
    ASSERT_EQ(0, morv({QStringLiteral("create-db"), path("file.morvdb"), QStringLiteral("--fasta"), sample("genome.fa"),
                       QStringLiteral("--genes"), sample("genes.gtf")})
                     .exitCode);
    const QString expected = describeDatabase(path("file.morvdb"));
    ASSERT_TRUE(expected.contains(QStringLiteral("MRV1A"))) << expected.toStdString();

    const QByteArray fasta = fileBytes(sample("genome.fa"));
    const QByteArray gtf = fileBytes(sample("genes.gtf"));
    struct Case {
        const char* name;
        QStringList arguments;
        QByteArray content;
    };
    // The other input of each case is a regular file.
    const std::vector<Case> cases = {
        {"FASTA", {QStringLiteral("--fasta"), kStream, QStringLiteral("--genes"), sample("genes.gtf")}, fasta},
        {"gzip FASTA",
         {QStringLiteral("--fasta"), kStream, QStringLiteral("--genes"), sample("genes.gtf")},
         gzipInTwoMembers(fasta, dir.path())},
        {"GTF", {QStringLiteral("--fasta"), sample("genome.fa"), QStringLiteral("--genes"), kStream}, gtf},
    };
    for (const Case& c : cases) {
        for (const Feed feed : {Feed::Fifo, Feed::StandardInput}) {
            QFile::remove(path("stream.morvdb"));
            const MorvRun run =
                runOnStream(QStringList{QStringLiteral("create-db"), path("stream.morvdb")} + c.arguments, c.content, feed);
            ASSERT_EQ(0, run.exitCode) << c.name << " " << feedName(feed) << ": " << run.err.toStdString();
            EXPECT_EQ(expected, describeDatabase(path("stream.morvdb"))) << c.name << " " << feedName(feed);
        }
    }
}

// The gene format is looked at three times before its import: for its
// format, for the chromosome its header names, and by the import.
TEST_F(MorvStreamsTest, AGeneFormatStreamIsReadFromItsFirstByteByItsImport) {
    ASSERT_EQ(0, morv({QStringLiteral("create-db"), path("file.morvdb"), QStringLiteral("--fasta"), sample("chr1.fa"),
                       QStringLiteral("--genes"), sample("chr1.gene")})
                     .exitCode);
    const MorvRun run = runOnStream({QStringLiteral("create-db"), path("stream.morvdb"), QStringLiteral("--fasta"),
                                     sample("chr1.fa"), QStringLiteral("--genes"), kStream},
                                    fileBytes(sample("chr1.gene")), Feed::Fifo);
    ASSERT_EQ(0, run.exitCode) << run.err.toStdString();
    EXPECT_EQ(describeDatabase(path("file.morvdb")), describeDatabase(path("stream.morvdb")));
}

// A one-record FASTA stream has no file name to name its chromosome.
TEST_F(MorvStreamsTest, AOneRecordFastaStreamNeedsAnAlias) {
    const QByteArray chr1 = fileBytes(sample("chr1.fa"));
    const MorvRun unnamed = runOnStream(
        {QStringLiteral("create-db"), path("unnamed.morvdb"), QStringLiteral("--fasta"), kStream}, chr1, Feed::StandardInput);
    EXPECT_EQ(1, unnamed.exitCode);
    EXPECT_TRUE(unnamed.err.contains(QStringLiteral("/dev/stdin: the chromosome of a file of one record needs an alias")))
        << unnamed.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("unnamed.morvdb")));

    const MorvRun named =
        runOnStream({QStringLiteral("create-db"), path("named.morvdb"), QStringLiteral("--fasta"),
                     QStringLiteral("chr1=") + kStream},
                    chr1, Feed::StandardInput);
    ASSERT_EQ(0, named.exitCode) << named.err.toStdString();
    EXPECT_EQ(QStringLiteral("genome database\nsequence\tchr1\t60437\t0\n"),
              morv({QStringLiteral("info"), path("named.morvdb")}).out);
}

// True once the process holds `file` open: it waits on it then.
bool waitUntilOpened(qint64 pid, const QString& file) {
    const QString descriptors = QStringLiteral("/proc/%1/fd").arg(pid);
    constexpr int kPollMs = 10;
    for (int waited = 0; waited < kRunTimeoutMs; waited += kPollMs) {
        for (const QFileInfo& descriptor : QDir(descriptors).entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
            if (descriptor.symLinkTarget() == file) {
                return true;
            }
        }
        QThread::msleep(kPollMs);
    }
    return false;
}

TEST_F(MorvStreamsTest, ASignalEndsARunBlockedOnAFifoWithoutAWriterAndLeavesNoFile) {
    ASSERT_EQ(0, morv({QStringLiteral("create-db"), path("g.morvdb"), QStringLiteral("--fasta"), sample("genome.fa")})
                     .exitCode);
    struct Case {
        const char* name;
        int signalNumber;
        QStringList arguments;
    };
    // The FASTA import waits on a worker thread, the look at an annotation
    // file's format on the main thread, before any output exists.
    const std::vector<Case> cases = {
        {"FASTA", SIGTERM, {QStringLiteral("create-db"), path("out.morvdb"), QStringLiteral("--fasta"), kStream}},
        {"annotations",
         SIGINT,
         {QStringLiteral("create-db"), path("out.morvdb"), QStringLiteral("--fasta"), sample("genome.fa"),
          QStringLiteral("--genes"), kStream}},
        {"VCF",
         SIGTERM,
         {QStringLiteral("create-session"), path("out.morvs"), QStringLiteral("--db"), path("g.morvdb"), kStream}},
    };
    for (const Case& c : cases) {
        const QString fifoPath = path("blocked");
        FifoWriter fifo(fifoPath);
        ASSERT_TRUE(fifo.isValid());
        QStringList arguments = c.arguments;
        arguments.replaceInStrings(kStream, fifoPath);
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.start(QStringLiteral(MORV_PATH), arguments);
        ASSERT_TRUE(process.waitForStarted());
        ASSERT_TRUE(waitUntilOpened(process.processId(), fifoPath)) << c.name;
        ASSERT_EQ(0, ::kill(pid_t(process.processId()), c.signalNumber));
        ASSERT_TRUE(process.waitForFinished(kRunTimeoutMs)) << c.name;
        EXPECT_EQ(QProcess::NormalExit, process.exitStatus()) << c.name;
        EXPECT_EQ(128 + c.signalNumber, process.exitCode()) << c.name;
        EXPECT_EQ(QStringLiteral("morv: interrupted\n"), QString::fromLocal8Bit(process.readAllStandardError()))
            << c.name;
        const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                           QDir::NoDotAndDotDot);
        EXPECT_EQ(QStringList({QStringLiteral("blocked"), QStringLiteral("g.morvdb")}), left) << c.name;
        QFile::remove(fifoPath);
    }
}

// A write into a pipe nobody reads waits where no request reaches it: the
// first signal cannot end it, the second ends the program at once, with the
// same exit status.
TEST_F(MorvStreamsTest, ASecondSignalEndsARunBlockedInAWrite) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer holds back a signal that arrives in a blocked write until the write returns";
#endif
    ASSERT_EQ(0, morv({QStringLiteral("create-db"), path("g.morvdb"), QStringLiteral("--fasta"), sample("genome.fa")})
                     .exitCode);
    QFile vcf(path("snps.vcf"));
    ASSERT_TRUE(vcf.open(QIODevice::WriteOnly));
    vcf.write(manyRecordsVcf());
    vcf.close();
    ASSERT_EQ(0, morv({QStringLiteral("create-session"), path("s.morvs"), QStringLiteral("--db"), path("g.morvdb"),
                       path("snps.vcf")})
                     .exitCode);

    const QString output = path("unread");
    ASSERT_EQ(0, ::mkfifo(QFile::encodeName(output).constData(), 0600));
    // Held open and never read: the pipe fills and the writer waits.
    const int reader = ::open(QFile::encodeName(output).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.setStandardOutputFile(output);
    process.start(QStringLiteral(MORV_PATH), {QStringLiteral("variants"), path("s.morvs")});
    ASSERT_TRUE(process.waitForStarted());
    // The kernel names the wait: the write into a full pipe.
    const QString waitChannel = QStringLiteral("/proc/%1/wchan").arg(process.processId());
    while (process.state() == QProcess::Running && !fileBytes(waitChannel).contains("pipe_write")) {
        QThread::msleep(10);
    }
    ASSERT_EQ(QProcess::Running, process.state());
    // Two signals sent at once may arrive as one: each waits a moment for
    // the one before to be taken.
    constexpr int kSignalGapMs = 100;
    constexpr int kMostSignals = 100;
    for (int sent = 0; sent < kMostSignals && !process.waitForFinished(sent == 0 ? 0 : kSignalGapMs); sent++) {
        ASSERT_EQ(0, ::kill(pid_t(process.processId()), SIGTERM));
    }
    ASSERT_EQ(QProcess::NotRunning, process.state());
    EXPECT_EQ(QProcess::NormalExit, process.exitStatus());
    EXPECT_EQ(128 + SIGTERM, process.exitCode());
    ::close(reader);
}

} // namespace
