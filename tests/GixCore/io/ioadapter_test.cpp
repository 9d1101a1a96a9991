/*
 * Checks reading by line, up to a terminator and by block, together with skipping, position and
 * end of data. The fixture writes the given bytes to a temporary file through a writing adapter
 * and opens the same path again for reading; the test parameter picks the file name, and its
 * suffix picks the adapter. The last test stands apart from the fixture and reads a stored plain
 * file, whose known length lets it check the bytes left and the progress.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/util/ioadapterutils.h"
#include "support/qtprinters.h"
#include "support/scopedioadapterregistry.h"

namespace Gix {
namespace {

// The byte-stream rules hold for both adapters: each test runs over a plain
// and over a gzip file with the same content.
class IOAdapterTest : public ::testing::TestWithParam<bool> {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // temporary folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    std::unique_ptr<IOAdapter> adapterOver(const QByteArray& content) {
        const bool gzipped = GetParam();
        const QString path = dir.filePath(gzipped ? QStringLiteral("data.txt.gz") : QStringLiteral("data.txt"));
        GixOpStatusImpl os;
        {
            // The writer lives only in this block. It is destroyed before the path is opened for
            // reading, so the reader does not meet a file that is still being written.
            std::unique_ptr<IOAdapter> writer(IOAdapterUtils::openAdapter(GUrl(path), os, IOMode::Write));
            EXPECT_NE(nullptr, writer) << os.getError().toStdString();
            // The ASSERT macros return without a value and so cannot be used in a function that
            // returns a pointer. The failure is recorded by EXPECT and the function leaves by
            // hand; callers check for null.
            if (writer == nullptr) {
                return nullptr;
            }
            // For empty content, opening the file for writing is enough to create it, so no write
            // call is made.
            if (!content.isEmpty()) {
                EXPECT_EQ(content.size(), writer->writeBlock(content.constData(), content.size()));
            }
        }
        std::unique_ptr<IOAdapter> reader(IOAdapterUtils::openAdapter(GUrl(path), os));
        EXPECT_NE(nullptr, reader) << os.getError().toStdString();
        return reader;
    }

    QTemporaryDir dir;
    ScopedIOAdapterRegistry registry;
};

// Returns the line cut to the length that the adapter reports. maxSize is also the size of the
// array, so it has to fit an int.
QByteArray readLine(IOAdapter& adapter, qint64 maxSize = 100) {
    QByteArray line(static_cast<int>(maxSize), '\0');
    const qint64 length = adapter.readLine(line.data(), maxSize);
    return line.left(static_cast<int>(length));
}

TEST_P(IOAdapterTest, ReadLineEndsAtCrLfOrCrLf) {
    // Holds the three kinds of line break. If "\r\n" counted as two breaks, an empty line would
    // come between "a" and "b".
    auto adapter = adapterOver(QByteArray("a\r\nb\rc\n"));
    ASSERT_NE(nullptr, adapter);
    EXPECT_EQ(QByteArray("a"), readLine(*adapter));
    EXPECT_EQ(QByteArray("b"), readLine(*adapter));
    EXPECT_EQ(QByteArray("c"), readLine(*adapter));
    // Starts as the opposite of the expected result, so a call that leaves the flag untouched
    // fails the test.
    bool found = true;
    char buffer[10];
    EXPECT_EQ(0, adapter->readLine(buffer, sizeof(buffer), &found));
    EXPECT_FALSE(found);
    EXPECT_TRUE(adapter->atEnd());
    EXPECT_FALSE(adapter->hasReadError());
}

TEST_P(IOAdapterTest, ReadUntilInItsThreeModes) {
    struct Case {
        TerminatorMode mode;
        qint64 count;
        char nextByte;
    };
    // The data is x, three line breaks and y. Include counts x and the whole run, 4 bytes; Discard
    // passes the run but counts only x; Exclude leaves the run unread, so the next byte is its
    // first line break.
    const std::vector<Case> cases = {
        {TerminatorMode::Include, 4, 'y'},
        {TerminatorMode::Discard, 1, 'y'},
        {TerminatorMode::Exclude, 1, '\n'},
    };
    for (const Case& c : cases) {
        // Reading moves the position, so each mode gets a new adapter at the start of the data.
        auto adapter = adapterOver(QByteArray("x\n\n\ny"));
        ASSERT_NE(nullptr, adapter);
        char buffer[16] = {};
        bool found = false;
        EXPECT_EQ(c.count, adapter->readUntil(buffer, sizeof(buffer), TerminatorSets::lineBreaks(), c.mode, &found))
            << static_cast<int>(c.mode);
        EXPECT_TRUE(found);
        EXPECT_EQ('x', buffer[0]);
        char next = 0;
        ASSERT_TRUE(adapter->readChar(&next));
        EXPECT_EQ(c.nextByte, next) << static_cast<int>(c.mode);
    }
}

TEST_P(IOAdapterTest, ReadUntilStopsAtTheMaximumWithoutTerminator) {
    auto adapter = adapterOver(QByteArray(20, 'q'));
    ASSERT_NE(nullptr, adapter);
    char buffer[10];
    bool found = true;
    EXPECT_EQ(10, adapter->readUntil(buffer, sizeof(buffer), TerminatorSets::lineBreaks(), TerminatorMode::Exclude, &found));
    EXPECT_FALSE(found);
    // Ten of the 20 bytes fit the buffer, and the position shows that nothing beyond them is
    // consumed.
    EXPECT_EQ(10, adapter->position());
}

TEST_P(IOAdapterTest, ReadUntilPushesBackAcrossManySteps) {
    // A record longer than one 1024-byte step, then a terminator mid-step.
    QByteArray content(3000, 'a');
    // The tab at 2500 falls in the third step, which starts at 2048. Bytes read beyond the tab
    // have to be given back, or the position would be past 2500 and the next read would miss the
    // tab.
    content[2500] = '\t';
    content[2501] = 'b';
    auto adapter = adapterOver(content);
    ASSERT_NE(nullptr, adapter);
    QByteArray buffer(4000, '\0');
    bool found = false;
    EXPECT_EQ(2500, adapter->readUntil(buffer.data(), buffer.size(), TerminatorSets::whitespace(), TerminatorMode::Exclude, &found));
    EXPECT_TRUE(found);
    EXPECT_EQ(2500, adapter->position());
    // The terminator run is consumed but not counted, up to the next record.
    EXPECT_EQ(0, adapter->readUntil(buffer.data(), buffer.size(), TerminatorSets::whitespace(), TerminatorMode::Discard, &found));
    char next = 0;
    ASSERT_TRUE(adapter->readChar(&next));
    EXPECT_EQ('b', next);
}

TEST_P(IOAdapterTest, AtEndOfAnEmptyFileConsumesNothing) {
    auto adapter = adapterOver(QByteArray());
    ASSERT_NE(nullptr, adapter);
    EXPECT_TRUE(adapter->atEnd());
    // Finding out that the data has ended must not move the position.
    EXPECT_EQ(0, adapter->position());
    EXPECT_FALSE(adapter->hasReadError());

    // The parameter is the same, so this writes the same path again while the first adapter is
    // still open. The first one must not be read after this point.
    auto nonEmpty = adapterOver(QByteArray("z"));
    ASSERT_NE(nullptr, nonEmpty);
    EXPECT_FALSE(nonEmpty->atEnd());
    char c = 0;
    // The first byte has to be there still after atEnd looked for more data.
    EXPECT_TRUE(nonEmpty->readChar(&c));
    EXPECT_EQ('z', c);
}

TEST_P(IOAdapterTest, SkipBeforeTheStartFailsAndKeepsThePosition) {
    auto adapter = adapterOver(QByteArray("0123456789abcdefghij"));
    ASSERT_NE(nullptr, adapter);
    char buffer[5];
    ASSERT_EQ(5, adapter->readBlock(buffer, sizeof(buffer)));
    // From position 5, going back 10 would end at -5. The whole move is refused, not cut to the
    // start, so the next byte is still '5'.
    EXPECT_FALSE(adapter->skip(-10));
    EXPECT_EQ(5, adapter->position());
    char next = 0;
    ASSERT_TRUE(adapter->readChar(&next));
    EXPECT_EQ('5', next);
}

INSTANTIATE_TEST_SUITE_P(PlainAndGzip, IOAdapterTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Gzip" : "Plain"; });

TEST(LocalFileAdapterTest, ReadsFixtureBytesAndReportsProgress) {
    ScopedIOAdapterRegistry registry;
    GixOpStatusImpl os;
    std::unique_ptr<IOAdapter> adapter(IOAdapterUtils::openAdapter(GUrl(testDataPath(QStringLiteral("io/lines_cr_lf.txt"))), os));
    ASSERT_NE(nullptr, adapter);
    EXPECT_EQ(QStringLiteral("Local file"), adapter->adapterName());
    // The file holds "a\r\nb\rc\n", 7 bytes. Reading "a" with its two-byte break leads to position
    // 3, and 3 * 100 / 7 rounds down to 42 percent.
    EXPECT_EQ(7, adapter->bytesLeft());
    EXPECT_EQ(QByteArray("a"), readLine(*adapter));
    EXPECT_EQ(3, adapter->position());
    EXPECT_EQ(42, adapter->progressPercent());
    EXPECT_TRUE(adapter->skip(-3));
    EXPECT_EQ(0, adapter->position());
    // From the start, 5 bytes pass "a\r\n" and "b\r", so the next line is "c" and its break ends
    // the file.
    EXPECT_TRUE(adapter->skip(5));
    EXPECT_EQ(QByteArray("c"), readLine(*adapter));
    EXPECT_EQ(0, adapter->bytesLeft());
}

} // namespace
} // namespace Gix
