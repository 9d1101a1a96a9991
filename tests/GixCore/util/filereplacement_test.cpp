/*
 * Puts FileReplacement through its steps on real files: createPartFile makes a closed, empty part
 * file in the target's folder, the test writes to it by name, and replaceTarget puts it in the
 * target's place. A temporary folder per test keeps the files apart, and two small helpers open
 * and close a file by path at each step. Failure comes back as a null pointer or false together
 * with a reason, and a failed replacement must leave both sides as they were.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <memory>

#include "GixCore/util/filereplacement.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

// An unopenable file gives the same empty array as an empty one, so a comparison with non-empty
// text also proves that the file exists.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly truncates, so earlier content is gone. The QFile closes on return, before the path is
// read or moved by the next step.
bool write(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

TEST(FileReplacementTest, PartFileIsHiddenBesideTheTargetAndGoesWithItsObject) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("session.morv"));
    QString reason;
    std::unique_ptr<QTemporaryFile> partFile = FileReplacement::createPartFile(target, reason);
    ASSERT_NE(nullptr, partFile);
    EXPECT_TRUE(reason.isEmpty());
    const QFileInfo part(partFile->fileName());
    EXPECT_EQ(QFileInfo(dir.path()).absoluteFilePath(), part.absolutePath());
    EXPECT_TRUE(part.fileName().startsWith(QLatin1String(".session.morv."))) << part.fileName().toStdString();
    EXPECT_TRUE(QFileInfo::exists(part.filePath()));
    EXPECT_EQ(0, part.size());
    EXPECT_FALSE(partFile->isOpen());
    EXPECT_FALSE(QFileInfo::exists(target));
    // QTemporaryFile removes its file when destroyed, as auto-remove is on unless switched off.
    // The static exists() below asks the disk again, where `part` could answer from its cache.
    partFile.reset();
    EXPECT_FALSE(QFileInfo::exists(part.filePath()));
}

// A target whose name is up to the longest a file system takes still gets a
// part file, and a journal beside it fits too; two long names sharing their
// beginning keep their part files apart.
TEST(FileReplacementTest, ALongTargetNameGetsAPartFileOfItsOwn) {
    QTemporaryDir dir;
    // 250 letters and 4 for the extension make 254 bytes. The two names differ in their last
    // characters alone, so a part name made by just cutting the target's name would be the same
    // for both.
    const QString first = dir.filePath(QString(250, QLatin1Char('a')) + QStringLiteral(".tsv"));
    const QString second = dir.filePath(QString(250, QLatin1Char('a')) + QStringLiteral(".vcf"));
    // 120 characters of two bytes each in UTF-8, plus 6 for the extension, make 246 bytes from 126
    // characters: the limit has to be counted in bytes.
    const QString wide = dir.filePath(QString(120, QChar(0x00FC)) + QStringLiteral(".morvs"));
    for (const QString& target : {first, second, wide}) {
        QString reason;
        std::unique_ptr<QTemporaryFile> partFile = FileReplacement::createPartFile(target, reason);
        ASSERT_NE(nullptr, partFile) << reason.toStdString();
        // After the replacement the file belongs to the target, so the object must not remove it
        // by its old name.
        partFile->setAutoRemove(false);
        const QString partName = QFileInfo(partFile->fileName()).fileName();
        // The suffix takes 8 bytes, which leaves at most 247 for the part file's own name.
        EXPECT_LE(QFile::encodeName(partName + QStringLiteral("-journal")).size(), 255) << partName.toStdString();
        EXPECT_TRUE(write(partFile->fileName() + QStringLiteral("-journal"), "j"));
        // The journal written above begins with the part file's name but must not be listed as a
        // part file.
        EXPECT_EQ(QStringList{partFile->fileName()}, FileReplacement::partFilesOf(target));
        ASSERT_TRUE(FileReplacement::replaceTarget(partFile->fileName(), target, reason)) << reason.toStdString();
        EXPECT_TRUE(QFileInfo::exists(target));
    }
}

TEST(FileReplacementTest, NoPartFileInAMissingFolder) {
    QTemporaryDir dir;
    QString reason;
    EXPECT_EQ(nullptr, FileReplacement::createPartFile(dir.filePath(QStringLiteral("missing/out.txt")), reason));
    EXPECT_FALSE(reason.isEmpty());
}

TEST(FileReplacementTest, ReplacesTheTargetWithThePartFile) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.txt"));
    ASSERT_TRUE(write(target, "old"));
    QString reason;
    std::unique_ptr<QTemporaryFile> partFile = FileReplacement::createPartFile(target, reason);
    ASSERT_NE(nullptr, partFile);
    ASSERT_TRUE(write(partFile->fileName(), "new"));
    ASSERT_TRUE(FileReplacement::replaceTarget(partFile->fileName(), target, reason)) << reason.toStdString();
    // Switched off after the replacement has succeeded: if the ASSERT above ends the test, the
    // object still cleans up its part file.
    partFile->setAutoRemove(false);
    EXPECT_EQ(QByteArray("new"), contentOf(target));
    // Hidden files are listed too, as a part file left behind has a name starting with a dot.
    EXPECT_EQ(QStringList{QStringLiteral("out.txt")},
              QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST(FileReplacementTest, AFailedReplacementLeavesBothFiles) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out"));
    // A folder with a file in it cannot be replaced by a file, which makes the replacement fail
    // without changing permissions.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
    ASSERT_TRUE(write(dir.filePath(QStringLiteral("out/kept.txt")), "kept"));
    QString reason;
    std::unique_ptr<QTemporaryFile> partFile = FileReplacement::createPartFile(target, reason);
    ASSERT_NE(nullptr, partFile);
    ASSERT_TRUE(write(partFile->fileName(), "new"));
    EXPECT_FALSE(FileReplacement::replaceTarget(partFile->fileName(), target, reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(QByteArray("new"), contentOf(partFile->fileName()));
    EXPECT_EQ(QByteArray("kept"), contentOf(dir.filePath(QStringLiteral("out/kept.txt"))));
}

} // namespace
} // namespace Gix
