#include "cli/outputfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "GixCore/globals/gurl.h"

namespace Gix {

OutputFile::OutputFile(const QString& path)
    : path(path) {
}

OutputFile::~OutputFile() {
    if (!committed && !work.isEmpty()) {
        QFile::remove(work);
    }
}

CliStatus OutputFile::prepare(bool force) {
    const QFileInfo target(path);
    if (target.exists() && !force) {
        return CliStatus::failure(QObject::tr("%1 exists; give --force to replace it").arg(path));
    }
    if (target.isDir()) {
        return CliStatus::failure(QObject::tr("Cannot replace %1").arg(path));
    }
    // A unique name in the output's folder, so that the rename in commit()
    // stays on one file system. The name is freed again: the tasks create
    // their files and refuse existing ones.
    QTemporaryFile reserved(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!reserved.open()) {
        return CliStatus::failure(QObject::tr("Cannot create a file in %1: %2")
                                      .arg(QDir::toNativeSeparators(target.absolutePath()), reserved.errorString()));
    }
    // In the form the tasks will report it in.
    work = GUrl(reserved.fileName()).getURLString();
    return CliStatus::success();
}

CliStatus OutputFile::commit() {
    const QByteArray target = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    if (std::rename(QFile::encodeName(work).constData(), target.constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        return CliStatus::failure(QObject::tr("Cannot replace %1: %2").arg(path, reason));
    }
    committed = true;
    return CliStatus::success();
}

QString OutputFile::namingOutput(const QString& message) const {
    return work.isEmpty() ? message : QString(message).replace(work, path);
}

} // namespace Gix
