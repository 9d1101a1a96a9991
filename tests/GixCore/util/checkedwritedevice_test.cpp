#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <sys/stat.h>

#include "GixCore/util/checkedwritedevice.h"
#include "support/qtprinters.h"
#include "support/scopedfilesizecap.h"
#include "support/scopedioadapterregistry.h"

namespace Gix {
namespace {

// A write that the file system cuts short fails with the system's reason,
// and so does every write after it and the finish: what follows a gap
// would pass for a whole file.
TEST(CheckedWriteDeviceTest, AWriteCutShortFailsWithTheSystemsReasonAndSoDoesAllAfterIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    QString reason;
    std::unique_ptr<CheckedWriteDevice> device = CheckedWriteDevice::openPath(path, true, reason);
    ASSERT_NE(nullptr, device) << reason.toStdString();
    {
        ScopedFileSizeCap cap(40);
        ASSERT_TRUE(cap.isApplied());
        EXPECT_EQ(30, device->write(QByteArray(30, 'a')));
        EXPECT_EQ(-1, device->write(QByteArray(30, 'b')));
    }
    EXPECT_EQ(QStringLiteral("File too large"), device->failureReason());
    EXPECT_EQ(-1, device->write("c"));
    EXPECT_FALSE(device->finish());
    EXPECT_EQ(QByteArray(30, 'a') + QByteArray(10, 'b'), fileBytes(path));
}

TEST(CheckedWriteDeviceTest, ANewFileHasTheUmaskModeAndAnExistingOneIsNotTakenForNew) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    const mode_t savedMask = ::umask(027);
    QString reason;
    std::unique_ptr<CheckedWriteDevice> device = CheckedWriteDevice::openPath(path, true, reason);
    ::umask(savedMask);
    ASSERT_NE(nullptr, device) << reason.toStdString();
    EXPECT_EQ(5, device->write("whole"));
    EXPECT_TRUE(device->finish()) << device->failureReason().toStdString();
    struct stat info {};
    ASSERT_EQ(0, ::stat(QFile::encodeName(path).constData(), &info));
    EXPECT_EQ(mode_t(0640), info.st_mode & 0777);

    EXPECT_EQ(nullptr, CheckedWriteDevice::openPath(path, true, reason));
    EXPECT_EQ(QStringLiteral("File exists"), reason);
    // Opened as it is, without being emptied: a device or FIFO is written into.
    std::unique_ptr<CheckedWriteDevice> existing = CheckedWriteDevice::openPath(path, false, reason);
    ASSERT_NE(nullptr, existing) << reason.toStdString();
    EXPECT_EQ(1, existing->write("W"));
    EXPECT_TRUE(existing->finish());
    EXPECT_EQ(QByteArray("Whole"), fileBytes(path));
}

} // namespace
} // namespace Gix
