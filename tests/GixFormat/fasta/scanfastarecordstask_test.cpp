/*
 * Runs ScanFastaRecordsTask over plain and gzip files and checks the record names it finds, its
 * errors, progress and cancellation. Most tests go through scan(), which registers the task with
 * the scheduler, keeps the event loop going until the task is unregistered, and copies its results
 * into a ScanOutcome while it still exists. The progress test calls run() itself on a task it
 * owns, without a scheduler. A failed scan must name its file, and a canceled one has no error.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "GixFormat/fasta/scanfastarecordstask.h"
#include "GixPrivate/taskschedulerimpl.h"
#include "support/qtprinters.h"
#include "support/scopedioadapterregistry.h"
#include "support/scopedtaskscheduler.h"
#include "support/scopedusersettings.h"

namespace Gix {
namespace {

// What a finished scan left, read before the scheduler deletes it.
struct ScanOutcome {
    // Set together with the results in one assignment, so once the wait sees it as true the other
    // fields are filled.
    bool finished = false;
    QStringList names;
    QString error;
    bool canceled = false;
};

class ScanFastaRecordsTaskTest : public ::testing::Test {
protected:
    QString writeFile(const QString& name, const QByteArray& content) {
        const QString path = writeThroughAdapter(dir.filePath(name), content);
        EXPECT_FALSE(path.isEmpty()) << name.toStdString();
        return path;
    }

    // Runs a scan on a worker thread; `onRunning` is called on the GUI
    // thread once its run stage has started.
    template <typename OnRunning>
    ScanOutcome scan(const QString& path, OnRunning onRunning) {
        // The scheduler deletes the task after it has finished, so the pointer must not be used
        // once the wait below is over.
        auto* task = new ScanFastaRecordsTask(GUrl(path));
        ScanOutcome outcome;
        // Connected before the task is registered, as it might otherwise reach its run stage
        // before anyone listens.
        QObject::connect(task, &Task::si_stateChanged, [task, onRunning] {
            if (task->getState() == TaskState::Running) {
                onRunning(task);
            }
        });
        const QMetaObject::Connection done = QObject::connect(
            &tasks.scheduler(), &TaskScheduler::si_topLevelTaskUnregistered, [&outcome, task](Task* finished) {
                // The signal is sent for top-level tasks in general, so others are told apart by
                // their address.
                if (finished != task) {
                    return;
                }
                outcome = ScanOutcome{true, task->getRecordNames(), task->getError(), task->isCanceled()};
            });
        tasks.scheduler().registerTopLevelTask(task);
        // qWaitFor processes events while it waits, which lets the scheduler's signals arrive.
        // After 60,000 ms it gives up, and the outcome returned then has `finished` false.
        EXPECT_TRUE(QTest::qWaitFor([&outcome] { return outcome.finished; }, 60000));
        // The scheduler outlives this call, but the lambda holds a reference to the local
        // `outcome`; left connected, it would write to a dead variable when a later scan ends.
        QObject::disconnect(done);
        return outcome;
    }
    ScanOutcome scan(const QString& path) {
        return scan(path, [](Task*) {});
    }

    QTemporaryDir dir;
    ScopedUserSettings settings;
    ScopedIOAdapterRegistry ioRegistry;
    ScopedTaskScheduler tasks;
};

TEST_F(ScanFastaRecordsTaskTest, NamesAreTheFirstWordsOfTheHeaderLines) {
    // The second header straddles the first block's end; a '>' inside a
    // line starts a record as it does for the parser.
    const QByteArray firstSequence(static_cast<int>(ScanFastaRecordsTask::kBlockSize) - 12, 'A');
    // In the two_blocks cases ">first\n" takes 7 bytes, the sequence kBlockSize - 12 and its line
    // break 1, so the second header starts 4 bytes before the block's end: ">sec" lies in one
    // block and "ond record" in the next. A header without a name still gives an entry, an empty
    // one, and a last header needs neither a line break nor bases to be listed.
    const struct {
        const char* name;
        QByteArray content;
        QStringList names;
    } cases[] = {
        {"descriptions.fa", "\n\n  >chr1 Homo sapiens chromosome 1\nACGT\nAC\n>chrM\tmitochondrion\r\nGG\n>2\nTT",
         {QStringLiteral("chr1"), QStringLiteral("chrM"), QStringLiteral("2")}},
        {"gzipped.fa.gz", ">chr1 first\nACGT\n>chr2\nCCCC\n>chr3\nGG\n",
         {QStringLiteral("chr1"), QStringLiteral("chr2"), QStringLiteral("chr3")}},
        {"one.fa", ">NC_000001.11 Homo sapiens\nACGT\n", {QStringLiteral("NC_000001.11")}},
        {"unnamed.fa", ">\nACGT\n>chr2\nCC\n", {QString(), QStringLiteral("chr2")}},
        {"inline.fa", ">a\nAC>b\nGT\n", {QStringLiteral("a"), QStringLiteral("b")}},
        {"header_at_end.fa", ">a\nAC\n>last", {QStringLiteral("a"), QStringLiteral("last")}},
        {"two_blocks.fa", ">first\n" + firstSequence + "\n>second record\nACGT\n",
         {QStringLiteral("first"), QStringLiteral("second")}},
        {"two_blocks.fa.gz", ">first\n" + firstSequence + "\n>second record\nACGT\n",
         {QStringLiteral("first"), QStringLiteral("second")}},
        {"byte_order_mark.fa", "\xef\xbb\xbf>chr1 first\nACGT\n", {QStringLiteral("chr1")}},
        {"byte_order_mark.fa.gz", "\xef\xbb\xbf>chr1 first\nACGT\n", {QStringLiteral("chr1")}},
        {"utf8.fa", ">chr\xc3\xbc erstes\nACGT\n", {QStringLiteral("chr\u00fc")}},
        {"long_name.fa", ">" + QByteArray(5000, 'n') + " description\nACGT\n", {QString(5000, QLatin1Char('n'))}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const ScanOutcome outcome = scan(writeFile(QLatin1String(each.name), each.content));
        EXPECT_EQ(QString(), outcome.error);
        EXPECT_EQ(each.names, outcome.names);
    }
}

TEST_F(ScanFastaRecordsTaskTest, FileThatIsNoFastaFailsNamingIt) {
    const QString missing = dir.filePath(QStringLiteral("missing.fa"));
    const QString directory = dir.filePath(QStringLiteral("folder.fa"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.fa")));
    const QString empty = writeFile(QStringLiteral("empty.fa"), " \n\n");
    // A table whose first line is no header but which has a valid record further down: the scan
    // must judge by the beginning and not search for the first '>'.
    const QString annotations =
        writeFile(QStringLiteral("genes.fa"), "chr1\tsrc\texon\t1\t10\t.\t+\t.\tgene_id \"g1\";\n>chr1\nACGT\n");
    const QString gzipped = dir.filePath(QStringLiteral("packed.fa"));
    // Written under a .gz name to have it compressed, then renamed, which leaves gzip data behind
    // a plain name.
    ASSERT_TRUE(QFile::rename(writeFile(QStringLiteral("packed.gz"), ">chr1\nACGT\n"), gzipped));
    // A case with an empty errorStart accepts any beginning, so for it the loop checks just that
    // the path is in the message; the exact text for the annotations follows after the loop.
    const struct {
        QString path;
        QString errorStart;
    } cases[] = {
        {missing, QStringLiteral("No such file: ")},
        {directory, directory + QStringLiteral(" is a directory")},
        {empty, QStringLiteral("FASTA file contains no sequence: ")},
        {annotations, QString()},
        {testDataPath(QStringLiteral("bad/truncated.fa.gz")), QString()},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.path.toStdString());
        const ScanOutcome outcome = scan(each.path);
        EXPECT_TRUE(outcome.error.contains(GUrl(each.path).getURLString())) << outcome.error.toStdString();
        EXPECT_TRUE(outcome.error.startsWith(each.errorStart)) << outcome.error.toStdString();
    }
    EXPECT_EQ(QStringLiteral("%1 is not a FASTA file: it does not begin with a '>' header line").arg(annotations),
              scan(annotations).error);
    // Compressed data is told by its content, whatever the name says.
    const ScanOutcome unpacked = scan(gzipped);
    EXPECT_EQ(QString(), unpacked.error);
    EXPECT_EQ(QStringList{QStringLiteral("chr1")}, unpacked.names);
}

TEST_F(ScanFastaRecordsTaskTest, ProgressEndsAtOneHundred) {
    // Three blocks of bases, so the scan has to read several times before it reaches the second
    // header.
    const QByteArray sequence(3 * static_cast<int>(ScanFastaRecordsTask::kBlockSize), 'C');
    for (const char* name : {"long.fa", "long.fa.gz"}) {
        SCOPED_TRACE(name);
        ScanFastaRecordsTask task(GUrl(writeFile(QLatin1String(name), ">chr1\n" + sequence + "\n>chr2\nA\n")));
        // Before the run there is no progress to report, which -1 stands for.
        EXPECT_EQ(-1, task.getProgress());
        // Called directly, so the scan runs on this thread and is over when the call returns; the
        // results can be read from the task itself.
        task.run();
        EXPECT_EQ(QString(), task.getError());
        EXPECT_EQ(100, task.getProgress());
        EXPECT_EQ((QStringList{QStringLiteral("chr1"), QStringLiteral("chr2")}), task.getRecordNames());
    }
}

TEST_F(ScanFastaRecordsTaskTest, CanceledScanStopsBeforeTheEndOfTheFile) {
    // Gigabytes of sequence from a small file: gzip members of a mebibyte
    // of bases each, one after another.
    const QByteArray bases = fileBytes(writeFile(QStringLiteral("bases.gz"), QByteArray(1048576, 'A')));
    // Empty data would make the big file a tiny one, and the scan could end before it is canceled.
    ASSERT_FALSE(bases.isEmpty());
    const QString path = dir.filePath(QStringLiteral("huge.fa.gz"));
    {
        // The block around the file closes it, and so writes out its buffer, before the scan opens
        // it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(fileBytes(writeFile(QStringLiteral("first.gz"), ">first\n")));
        // 2,048 members of 1,048,576 bases unpack to 2 GiB, while the disk holds as many copies of
        // one small compressed member.
        constexpr int kMembers = 2048;
        for (int member = 0; member < kMembers; ++member) {
            file.write(bases);
        }
        // The leading line break ends the long sequence line. This header lies at the very end, so
        // its name can be found just by a scan that has read everything.
        file.write(fileBytes(writeFile(QStringLiteral("last.gz"), "\n>last\nACGT\n")));
    }
    // Canceled from the state change to Running, so the request comes after the run stage has
    // started and not while the task is still waiting.
    const ScanOutcome outcome = scan(path, [this](Task* task) { tasks.scheduler().cancelTask(task); });
    EXPECT_TRUE(outcome.canceled);
    EXPECT_EQ(QString(), outcome.error);
    // Without this check a scan that read the whole file and was merely marked as canceled would
    // pass.
    EXPECT_FALSE(outcome.names.contains(QStringLiteral("last"))) << outcome.names.join(QLatin1Char(',')).toStdString();
}

} // namespace
} // namespace Gix
