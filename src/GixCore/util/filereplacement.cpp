/*
 * Makes a uniquely named file in the target's folder, finds such files again by their name, and
 * moves a finished one over its target. The methods share no state, only the naming scheme. The
 * template in createPartFile and the pattern in partFilesOf must change together, or files left
 * behind are no longer found.
 */
#include "GixCore/util/filereplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Gix {

namespace {

// QTemporaryFile puts six random letters in place of the Xs. The suffix
// keeps a hidden file of the user's (".genome.morvdb.backup") from passing
// for a part file.
const QLatin1String kRandomPart("XXXXXX");
const QLatin1String kPartSuffix(".part");
constexpr int kRandomPartLength = 6;

} // namespace

std::unique_ptr<QTemporaryFile> FileReplacement::createPartFile(const QString& targetPath, QString& reason) {
    const QFileInfo target(targetPath);
    auto partFile = std::make_unique<QTemporaryFile>(target.absoluteDir().filePath(
        QStringLiteral(".%1.%2%3").arg(target.fileName(), kRandomPart, kPartSuffix)));
    if (!partFile->open()) {
        reason = partFile->errorString();
        return nullptr;
    }
    partFile->close();
    return partFile;
}

QStringList FileReplacement::partFilesOf(const QString& targetPath) {
    const QFileInfo target(targetPath);
    // For the target "genome.morvdb" this matches ".genome.morvdb.aB3xYz.part" but not
    // ".genome.morvdb.backup". Without escape() the dot inside the name would stand for any
    // character, and ".genomeXmorvdb.aB3xYz.part" would match too.
    const QRegularExpression partName(QStringLiteral("^\\.%1\\.[A-Za-z0-9]{%2}%3$")
                                          .arg(QRegularExpression::escape(target.fileName()))
                                          .arg(kRandomPartLength)
                                          .arg(QRegularExpression::escape(kPartSuffix)));
    const QDir folder = target.absoluteDir();
    QStringList parts;
    // Part file names start with a dot, so on Unix they are listed only with QDir::Hidden.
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
