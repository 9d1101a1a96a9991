/*
 * Checks what is particular to gzip input: members read as one stream, damage told apart from a
 * normal end, moves back limited to a history of recent output, and append mode refused. The
 * fixture opens a path through the same entry point as other callers, where the .gz suffix picks
 * the adapter. Stored files serve the member and damage tests, while the history test first writes
 * a file of its own and then reads it back.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/io/ioadapter.h"
#include "GixCore/util/ioadapterutils.h"
#include "support/qtprinters.h"
#include "support/scopedioadapterregistry.h"

namespace Gix {
namespace {

class ZlibAdapterTest : public ::testing::Test {
protected:
    // The status lives only for this call, so damage met while reading later has to be asked of
    // the adapter itself. A failed opening is recorded and null is returned, which callers check.
    std::unique_ptr<IOAdapter> open(const QString& path) {
        GixOpStatusImpl os;
        std::unique_ptr<IOAdapter> adapter(IOAdapterUtils::openAdapter(GUrl(path), os));
        EXPECT_NE(nullptr, adapter) << os.getError().toStdString();
        return adapter;
    }

    // Reads with readBlock until it returns 0 or -1; the last result tells which.
    QByteArray readAll(IOAdapter& adapter, qint64* lastResult) {
        QByteArray all;
        char buffer[1000];
        qint64 read = 0;
        while ((read = adapter.readBlock(buffer, sizeof(buffer))) > 0) {
            all.append(buffer, static_cast<int>(read));
        }
        *lastResult = read;
        return all;
    }

    ScopedIOAdapterRegistry registry;
};

TEST_F(ZlibAdapterTest, ReadsEveryMemberAndLinesCrossingTheirBoundary) {
    auto adapter = open(testDataPath(QStringLiteral("io/two_members.txt.gz")));
    ASSERT_NE(nullptr, adapter);
    EXPECT_EQ(QStringLiteral("GZIP file"), adapter->adapterName());
    char line[64];
    qint64 length = adapter->readLine(line, sizeof(line));
    EXPECT_EQ(QByteArray("first line"), QByteArray(line, static_cast<int>(length)));
    length = adapter->readLine(line, sizeof(line));
    EXPECT_EQ(QByteArray("second line"), QByteArray(line, static_cast<int>(length)));

    // The history spans the member boundary.
    ASSERT_TRUE(adapter->skip(-5));
    // The two lines take 11 and 12 bytes with their breaks, so the position was 23. Five bytes
    // back is 18, where "line" and its break begin.
    length = adapter->readLine(line, sizeof(line));
    EXPECT_EQ(QByteArray("line"), QByteArray(line, static_cast<int>(length)));
    length = adapter->readLine(line, sizeof(line));
    EXPECT_EQ(QByteArray("third line"), QByteArray(line, static_cast<int>(length)));
    EXPECT_TRUE(adapter->atEnd());
    EXPECT_FALSE(adapter->hasReadError());
    // 11 + 12 + 11 bytes for the three lines. The 5 bytes read twice count once, since skipping
    // back lowers the position.
    EXPECT_EQ(34, adapter->position());
}

TEST_F(ZlibAdapterTest, DamagedFilesAreReadErrorsNotEnds) {
    struct Case {
        const char* file;
        const char* errorStart;
    };
    const std::vector<Case> cases = {
        {"io/truncated.txt.gz", "Unexpected end of compressed data in "},
        {"io/corrupt.txt.gz", "Corrupt compressed data in "},
    };
    for (const Case& c : cases) {
        auto adapter = open(testDataPath(QLatin1String(c.file)));
        ASSERT_NE(nullptr, adapter);
        qint64 lastResult = 0;
        const QByteArray content = readAll(*adapter, &lastResult);
        // The reading loop stops at damage just as it does at the end of the data, so the
        // adapter's error state has to tell the two apart.
        EXPECT_TRUE(adapter->hasReadError()) << c.file;
        // Only the start and the file name are compared, because the full path depends on where
        // the test data lies.
        EXPECT_TRUE(adapter->getReadError().startsWith(QLatin1String(c.errorStart))) << adapter->getReadError().toStdString();
        EXPECT_TRUE(adapter->getReadError().contains(QLatin1String(c.file))) << adapter->getReadError().toStdString();
        EXPECT_LT(content.size(), 3000 * 9) << c.file;
    }
}

TEST_F(ZlibAdapterTest, MovesBackOnlyWithinTheHistory) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.txt.gz"));
    QByteArray content;
    for (int i = 0; content.size() < 60000; i++) {
        // 7919 and 10007 share no factor, so no number comes back within 10,007 steps. The text
        // starts "0 7919 5831 ", and reading from a wrong position gives other bytes.
        content += QByteArray::number(i * 7919 % 10007) + ' ';
    }
    {
        // The block ends the writer's life before the file is opened for reading.
        GixOpStatusImpl os;
        std::unique_ptr<IOAdapter> writer(IOAdapterUtils::openAdapter(GUrl(path), os, IOMode::Write));
        ASSERT_NE(nullptr, writer);
        ASSERT_EQ(content.size(), writer->writeBlock(content.constData(), content.size()));
    }
    auto adapter = open(path);
    ASSERT_NE(nullptr, adapter);
    QByteArray head(50000, '\0');
    ASSERT_EQ(50000, adapter->readBlock(head.data(), head.size()));
    EXPECT_EQ(content.left(50000), head);

    // The history does not reach back 40,000 bytes, so the move fails and the position stays. A
    // move of 100 bytes from the same place still works after the failure.
    EXPECT_FALSE(adapter->skip(-40000));
    EXPECT_EQ(50000, adapter->position());
    ASSERT_TRUE(adapter->skip(-100));
    EXPECT_EQ(49900, adapter->position());
    QByteArray again(100, '\0');
    ASSERT_EQ(100, adapter->readBlock(again.data(), again.size()));
    EXPECT_EQ(content.mid(49900, 100), again);

    // Skipping forward inflates and drops.
    ASSERT_TRUE(adapter->skip(5000));
    char c = 0;
    ASSERT_TRUE(adapter->readChar(&c));
    // Reading the 100 bytes again led back to 50,000, and the skip of 5,000 gives 55,000.
    EXPECT_EQ(content.at(55000), c);
    // Only about 5,000 bytes are left here. Running out of data makes the skip fail, but it is no
    // read error, as the file is whole.
    EXPECT_FALSE(adapter->skip(100000));
    EXPECT_FALSE(adapter->hasReadError());
}

TEST_F(ZlibAdapterTest, AppendModeIsRefused) {
    QTemporaryDir dir;
    GixOpStatusImpl os;
    std::unique_ptr<IOAdapter> adapter(
        IOAdapterUtils::openAdapter(GUrl(dir.filePath(QStringLiteral("x.gz"))), os, IOMode::Append));
    // The refusal comes at opening, as null and an error in the status, before anything could be
    // written.
    EXPECT_EQ(nullptr, adapter);
    EXPECT_TRUE(os.hasError());
}

} // namespace
} // namespace Gix
