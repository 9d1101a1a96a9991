#include "GixCore/util/filereplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Gix {

std::unique_ptr<QTemporaryFile> FileReplacement::createPartFile(const QString& targetPath, QString& reason) {
    const QFileInfo target(targetPath);
    auto partFile = std::make_unique<QTemporaryFile>(
        target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!partFile->open()) {
        reason = partFile->errorString();
        return nullptr;
    }
    partFile->close();
    return partFile;
}

bool FileReplacement::replaceTarget(const QString& partPath, const QString& targetPath, QString& reason) {
    // QFile::rename refuses an existing target; rename() replaces it atomically.
    const QByteArray target = QFile::encodeName(QFileInfo(targetPath).absoluteFilePath());
    if (std::rename(QFile::encodeName(partPath).constData(), target.constData()) != 0) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace Gix
