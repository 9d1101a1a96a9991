#include "GixCore/util/filereplacement.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace Gix {

namespace {

// QTemporaryFile puts six random letters in place of the Xs. The suffix
// keeps a hidden file of the user's (".genome.morvdb.backup") from passing
// for a part file.
const QLatin1String kRandomPart("XXXXXX");
const QLatin1String kPartSuffix(".part");
constexpr int kRandomPartLength = 6;
// As the kernel does: a longer chain of links is a loop.
constexpr int kMaxLinksFollowed = 40;
const char* const kDatabaseCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

// The umask, read where reading it changes nothing: umask() sets it for every
// thread of the process while it is asked.
mode_t currentUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        while (!status.atEnd()) {
            const QByteArray line = status.readLine();
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) {
                    return static_cast<mode_t>(mask);
                }
            }
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// The longest file name most file systems take, in bytes, less what SQLite
// adds for the part file's journal ("-journal"): a part file is often a
// database under construction.
constexpr int kLongestPartName = 255 - 8;
// "." and "." around the stem, the random part and the suffix.
constexpr int kLongestStem = kLongestPartName - 2 - kRandomPartLength - 5;
// A stem cut short ends in "~" and this many hex digits of a hash of the
// whole name, so that two long names sharing a beginning keep apart.
constexpr int kHashDigits = 8;

// The target's file name, or for a name too long to fit in a part file's
// name, its beginning and a hash of it; the same for the same name each time.
QString partStem(const QString& targetName) {
    if (QFile::encodeName(targetName).size() <= kLongestStem) {
        return targetName;
    }
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(targetName), QCryptographicHash::Sha1).toHex().left(kHashDigits));
    QString beginning = targetName;
    // Cut by whole characters, never inside a surrogate pair.
    while (QFile::encodeName(beginning).size() + 1 + kHashDigits > kLongestStem) {
        beginning.chop(beginning.size() >= 2 && beginning.at(beginning.size() - 1).isLowSurrogate() ? 2 : 1);
    }
    return beginning + QLatin1Char('~') + hash;
}

} // namespace

FileReplacement::TargetKind FileReplacement::targetKind(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return TargetKind::Missing;
    }
    if (S_ISREG(info.st_mode)) {
        return TargetKind::RegularFile;
    }
    if (S_ISDIR(info.st_mode)) {
        return TargetKind::Directory;
    }
    if (S_ISFIFO(info.st_mode)) {
        return TargetKind::Fifo;
    }
    return S_ISSOCK(info.st_mode) ? TargetKind::Socket : TargetKind::Device;
}

QString FileReplacement::resolvedTarget(const QString& path) {
    QFileInfo target(path);
    for (int followed = 0; followed < kMaxLinksFollowed && target.isSymLink(); followed++) {
        target = QFileInfo(target.symLinkTarget());
    }
    return target.absoluteFilePath();
}

void FileReplacement::removePartFile(const QString& partPath) {
    QFile::remove(partPath);
    for (const char* suffix : kDatabaseCompanionSuffixes) {
        QFile::remove(partPath + QLatin1String(suffix));
    }
}

std::unique_ptr<QTemporaryFile> FileReplacement::createPartFile(const QString& targetPath, QString& reason) {
    const QFileInfo target(targetPath);
    auto partFile = std::make_unique<QTemporaryFile>(target.absoluteDir().filePath(
        QStringLiteral(".%1.%2%3").arg(partStem(target.fileName()), kRandomPart, kPartSuffix)));
    if (!partFile->open()) {
        reason = partFile->errorString();
        return nullptr;
    }
    // QTemporaryFile makes its files 0600, for the user's eyes only.
    ::fchmod(partFile->handle(), 0666 & ~currentUmask());
    partFile->close();
    return partFile;
}

QStringList FileReplacement::partFilesOf(const QString& targetPath) {
    const QFileInfo target(targetPath);
    const QRegularExpression partName(QStringLiteral("^\\.%1\\.[A-Za-z0-9]{%2}%3$")
                                          .arg(QRegularExpression::escape(partStem(target.fileName())))
                                          .arg(kRandomPartLength)
                                          .arg(QRegularExpression::escape(kPartSuffix)));
    const QDir folder = target.absoluteDir();
    QStringList parts;
    const QStringList hidden = folder.entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : hidden) {
        if (partName.match(name).hasMatch()) {
            parts.append(folder.absoluteFilePath(name));
        }
    }
    return parts;
}

bool FileReplacement::replaceTarget(const QString& partPath, const QString& targetPath, QString& reason) {
    // QFile::rename refuses an existing target; rename() replaces it atomically.
    const QByteArray target = QFile::encodeName(QFileInfo(targetPath).absoluteFilePath());
    // Where the target is a symbolic link, POSIX rename() replaces the link itself; the file it
    // points to stays as it was.
    if (std::rename(QFile::encodeName(partPath).constData(), target.constData()) != 0) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace Gix
