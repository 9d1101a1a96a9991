#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "heldfile.h"
#include "morvrun.h"
#include "support/qtprinters.h"

// The commands that only read, on files that another process, a window
// among them, has open or is writing.
namespace {

constexpr int kProcessTimeoutMs = 60000;

class MorvReadersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(0, runMorv({QStringLiteral("create-db"), genome, QStringLiteral("--fasta"), sample("chr1.fa"),
                              QStringLiteral("--genes"), sample("chr1.gene")},
                             dir.path())
                         .exitCode);
        ASSERT_EQ(0, runMorv({QStringLiteral("create-session"), session, QStringLiteral("--db"), genome,
                              sample("demo.vcf")},
                             dir.path())
                         .exitCode);
    }

    struct Read {
        QString held;
        QStringList arguments;
    };
    // Each reading command, with the file it reads that is held.
    std::vector<Read> reads() const {
        return {
            {session, {QStringLiteral("variants"), session}},
            {session, {QStringLiteral("variants"), session, QStringLiteral("--filter"), QStringLiteral("gene:exon")}},
            {session, {QStringLiteral("info"), session}},
            {genome, {QStringLiteral("info"), genome}},
            {genome, {QStringLiteral("genes"), genome, QStringLiteral("chr1"), QStringLiteral("1200")}},
        };
    }

    QTemporaryDir dir;
    const QString genome = dir.filePath(QStringLiteral("genome.morvdb"));
    const QString session = dir.filePath(QStringLiteral("demo.morvs"));
};

// Open, or in the middle of a write that has not begun to commit: the
// reader reads at once what was committed.
TEST_F(MorvReadersTest, ReadsAFileAWindowHasOpenOrWrites) {
    for (const Read& read : reads()) {
        SCOPED_TRACE(read.arguments.join(QLatin1Char(' ')).toStdString());
        const MorvRun alone = runMorv(read.arguments, dir.path());
        ASSERT_EQ(0, alone.exitCode) << alone.err.toStdString();
        for (const HeldFile::Hold hold : {HeldFile::Hold::Open, HeldFile::Hold::Writing}) {
            HeldFile holder(read.held, hold);
            ASSERT_TRUE(holder.isHeld());
            const MorvRun run = runMorv(read.arguments, dir.path());
            EXPECT_EQ(0, run.exitCode);
            EXPECT_EQ(QString(), run.err);
            EXPECT_EQ(alone.out, run.out);
            EXPECT_TRUE(holder.release());
        }
    }
}

// The reader is let go only once it said that it waits, which it says after
// its first 3 s: the test waits for words, not for time.
TEST_F(MorvReadersTest, WaitsForAWriteInProgressSayingSoAndReadsWhatItCommitted) {
    for (const Read& read : reads()) {
        SCOPED_TRACE(read.arguments.join(QLatin1Char(' ')).toStdString());
        const MorvRun alone = runMorv(read.arguments, dir.path());
        ASSERT_EQ(0, alone.exitCode) << alone.err.toStdString();
        HeldFile writer(read.held, HeldFile::Hold::Committing);
        ASSERT_TRUE(writer.isHeld());

        QProcess reader;
        reader.setWorkingDirectory(dir.path());
        reader.setReadChannel(QProcess::StandardError);
        reader.start(QStringLiteral(MORV_PATH), read.arguments);
        const QString notice =
            QStringLiteral("morv: waiting for %1, which another program is writing\n").arg(read.held);
        QString err;
        QElapsedTimer waited;
        waited.start();
        while (!err.contains(notice) && reader.state() != QProcess::NotRunning &&
               waited.elapsed() < kProcessTimeoutMs) {
            reader.waitForReadyRead(1000);
            err += QString::fromLocal8Bit(reader.readAllStandardError());
        }
        EXPECT_EQ(notice, err);
        EXPECT_EQ(QProcess::Running, reader.state());
        EXPECT_EQ(QByteArray(), reader.readAllStandardOutput());

        EXPECT_TRUE(writer.release());
        ASSERT_TRUE(reader.waitForFinished(kProcessTimeoutMs));
        EXPECT_EQ(QProcess::NormalExit, reader.exitStatus());
        EXPECT_EQ(0, reader.exitCode());
        EXPECT_EQ(QString(), QString::fromLocal8Bit(reader.readAllStandardError()));
        EXPECT_EQ(alone.out, QString::fromLocal8Bit(reader.readAllStandardOutput()));
    }
}

// A second writer, as a window's, waits a moment for the first,
// then gives up; once the first has committed, it writes.
TEST_F(MorvReadersTest, WritersExcludeEachOther) {
    for (const QString& file : {session, genome}) {
        SCOPED_TRACE(file.toStdString());
        {
            HeldFile first(file, HeldFile::Hold::Writing);
            ASSERT_TRUE(first.isHeld());
            HeldFile second(file, HeldFile::Hold::Writing);
            EXPECT_FALSE(second.isHeld());
            EXPECT_FALSE(second.release());
            EXPECT_TRUE(first.release());
        }
        HeldFile next(file, HeldFile::Hold::Writing);
        EXPECT_TRUE(next.isHeld());
        EXPECT_TRUE(next.release());
    }
}

} // namespace
