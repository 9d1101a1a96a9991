#include "cli/outputfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTemporaryFile>

#include <memory>

#include "GixCore/globals/gurl.h"
#include "GixCore/util/filereplacement.h"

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
    // The name is freed again as `reserved` goes: the tasks create their
    // files and refuse existing ones.
    QString reason;
    const std::unique_ptr<QTemporaryFile> reserved = FileReplacement::createPartFile(path, reason);
    if (reserved == nullptr) {
        return CliStatus::failure(QObject::tr("Cannot create a file in %1: %2")
                                      .arg(QDir::toNativeSeparators(target.absolutePath()), reason));
    }
    // In the form the tasks will report it in.
    work = GUrl(reserved->fileName()).getURLString();
    return CliStatus::success();
}

CliStatus OutputFile::commit() {
    QString reason;
    if (!FileReplacement::replaceTarget(work, path, reason)) {
        return CliStatus::failure(QObject::tr("Cannot replace %1: %2").arg(path, reason));
    }
    committed = true;
    return CliStatus::success();
}

QString OutputFile::namingOutput(const QString& message) const {
    return work.isEmpty() ? message : QString(message).replace(work, path);
}

} // namespace Gix
