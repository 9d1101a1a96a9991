/*
 * Checks that adapters opened through IOAdapterUtils can read a FIFO, which cannot be rewound like
 * a regular file. The fixture creates the FIFO in a temporary directory, feed() hands the content
 * to its writer, and open() returns an adapter on its path. The tests cover reading to the end,
 * opening again after a short look, concatenated gzip data and an interrupted program. Each
 * expects a failure as a text, either on the status of the open or as the adapter's read error.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <csignal>
#include <memory>

#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/io/iointerruption.h"
#include "GixCore/util/ioadapterutils.h"
#include "support/fifowriter.h"
#include "support/qtprinters.h"
#include "support/scopedioadapterregistry.h"

namespace Gix {
namespace {

// Lines of every length from 0 to 2,999 bytes, more than two buffers' worth:
// refills fall inside lines, and readUntil pushes back across them.
QByteArray manyLines() {
    QByteArray content;
    // The size ends the loop, not the modulus: lines of 0 to 2,507 bytes with their line ends make
    // 2508 * 2509 / 2 = 3,146,286 bytes, the first total to reach 3,145,728.
    for (int i = 0; content.size() < 3 * 1048576; i++) {
        content += QByteArray(i % 3000, static_cast<char>('a' + i % 26)) + '\n';
    }
    return content;
}

class StreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion in SetUp() keeps the test body from running, so the tests may use the
        // FIFO without checking it.
        ASSERT_TRUE(dir.isValid());
        fifo = std::make_unique<FifoWriter>(dir.filePath(QStringLiteral("input")));
        ASSERT_TRUE(fifo->isValid());
    }

    void feed(const QByteArray& content) { fifo->feed(content); }

    std::unique_ptr<IOAdapter> open(GixOpStatus& os) {
        return std::unique_ptr<IOAdapter>(IOAdapterUtils::openAdapter(GUrl(fifo->path()), os));
    }

    // Members are destroyed in reverse order: the writer goes first, and the directory that holds
    // its FIFO goes last.
    QTemporaryDir dir;
    ScopedIOAdapterRegistry registry;
    std::unique_ptr<FifoWriter> fifo;
};

QByteArray readAllLines(IOAdapter& adapter) {
    QByteArray lines;
    // Must be longer than the longest line of manyLines(), or a line would arrive in pieces and
    // gain extra line ends below.
    QByteArray line(4096, '\0');
    bool found = true;
    for (;;) {
        const qint64 length = adapter.readLine(line.data(), line.size(), &found);
        // A length of 0 alone is just an empty line; only together with no line end found does it
        // mean the end of the data.
        if (length == 0 && !found) {
            return lines;
        }
        lines += line.left(static_cast<int>(length)) + '\n';
    }
}

TEST_F(StreamTest, AFifoIsReadToItsLastByteLineByLine) {
    const QByteArray content = manyLines();
    feed(content);
    GixOpStatusImpl os;
    auto adapter = open(os);
    ASSERT_NE(nullptr, adapter) << os.getError().toStdString();
    EXPECT_EQ(content, readAllLines(*adapter));
    EXPECT_FALSE(adapter->hasReadError()) << adapter->getReadError().toStdString();
    EXPECT_EQ(content.size(), adapter->position());
    // The total size of a stream is not known, so the bytes left are reported as -1 even at the
    // end.
    EXPECT_EQ(-1, adapter->bytesLeft());
}

TEST_F(StreamTest, ASecondOpenStartsAgainAtTheFirstByteWhileTheFirstReaderKeptThem) {
    const QByteArray content = manyLines();
    feed(content);
    GixOpStatusImpl os;
    {
        // This adapter takes only 100 bytes and is destroyed with the block, before the next open,
        // which must deliver those bytes again.
        auto look = open(os);
        ASSERT_NE(nullptr, look) << os.getError().toStdString();
        QByteArray head(100, '\0');
        ASSERT_EQ(100, look->readBlock(head.data(), head.size()));
        EXPECT_EQ(content.left(100), head);
    }
    auto import = open(os);
    ASSERT_NE(nullptr, import) << os.getError().toStdString();
    // One byte more than the content, so that surplus data would show in the returned count.
    QByteArray all(content.size() + 1, '\0');
    EXPECT_EQ(content.size(), import->readBlock(all.data(), all.size()));
    EXPECT_EQ(content, all.left(content.size()));
    import.reset();

    // More than a buffer was read and let go: nobody can read it again.
    EXPECT_EQ(nullptr, open(os));
    EXPECT_EQ(QStringLiteral("Cannot read file %1: it is a stream (a pipe or FIFO) that was read already, and a "
                             "stream can be read only once")
                  .arg(fifo->path()),
              os.getError());
}

TEST_F(StreamTest, GzipIsToldByItsFirstBytesMemberAfterMember) {
    const QString first = writeThroughAdapter(dir.filePath(QStringLiteral("first.gz")), "chr1\t1\n");
    const QString second = writeThroughAdapter(dir.filePath(QStringLiteral("second.gz")), "chr1\t2\n");
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    // The FIFO is called "input", so its name gives no hint of compression; two complete gzip
    // files in a row must read as one text.
    feed(fileBytes(first) + fileBytes(second));
    GixOpStatusImpl os;
    auto adapter = open(os);
    ASSERT_NE(nullptr, adapter) << os.getError().toStdString();
    EXPECT_EQ(QByteArray("chr1\t1\nchr1\t2\n"), readAllLines(*adapter));
    EXPECT_FALSE(adapter->hasReadError()) << adapter->getReadError().toStdString();
}

// The wait for data ends as soon as the program is interrupted, and every
// later one at once. (Waking a wait under way is the CLI tests' part: they
// signal a morv blocked on a FIFO.)
TEST_F(StreamTest, AnInterruptedProgramReadsNoStream) {
    IOInterruption::interrupt(SIGTERM);
    EXPECT_EQ(SIGTERM, IOInterruption::signalNumber());
    GixOpStatusImpl os;
    auto adapter = open(os);
    char byte = 0;
    // -2 marks a failed open, as distinct from the 0 expected of an interrupted read.
    const qint64 read = adapter == nullptr ? -2 : adapter->readBlock(&byte, 1);
    // The interruption is global state, so it is reset before the assertions: a failing ASSERT
    // leaves the test at once and would pass it on to later tests.
    IOInterruption::reset();
    ASSERT_NE(nullptr, adapter) << os.getError().toStdString();
    EXPECT_EQ(0, read);
    EXPECT_EQ(QStringLiteral("Reading %1 was interrupted").arg(fifo->path()), adapter->getReadError());
}

} // namespace
} // namespace Gix
