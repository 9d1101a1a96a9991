#include "MorvCore/databasefilereplacement.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <memory>

#include "GixCore/dbi/gixdbifactory.h"
#include "GixCore/dbi/gixdbifactoryids.h"
#include "GixCore/dbi/gixdbiregistry.h"
#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/gixopstatus.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/gurl.h"
#include "GixCore/globals/task.h"
#include "GixCore/util/filereplacement.h"
#include "MorvCore/database.h"

namespace Gix {

namespace {

// A live creation writes its schema right after it made the file: an empty
// part file this old belongs to a run that died before.
constexpr qint64 kEmptyPartFileGraceSeconds = 60;

GixDbiFactory* sqliteFactory() {
    GixDbiRegistry* registry = AppContext::instance->getDbiRegistry();
    return registry == nullptr ? nullptr : registry->getDbiFactoryById(QLatin1String(GixDbiFactoryIds::SQLite));
}

} // namespace

DatabaseFileReplacement::DatabaseFileReplacement(const QString& targetPath, QObject* parent)
    : QObject(parent), target(targetPath) {
}

DatabaseFileReplacement::~DatabaseFileReplacement() {
    if (!committed) {
        removePartFile();
    }
}

void DatabaseFileReplacement::prepare(GixOpStatus& os) {
    resolved = FileReplacement::resolvedTarget(target);
    const QString notAFile = notARegularFile(target, FileReplacement::targetKind(resolved));
    if (!notAFile.isEmpty()) {
        os.setError(notAFile);
        return;
    }
    Database::checkNotInUse(target, os);
    if (os.hasError()) {
        return;
    }
    for (const QString& leftover : FileReplacement::partFilesOf(resolved)) {
        if (isStalePartFile(leftover)) {
            FileReplacement::removePartFile(leftover);
        }
    }
    // The name is freed again as `reserved` goes: the tasks create their
    // files and refuse existing ones, and a file they create is new, which
    // they write fast.
    QString reason;
    const std::unique_ptr<QTemporaryFile> reserved = FileReplacement::createPartFile(resolved, reason);
    if (reserved == nullptr) {
        os.setError(tr("Cannot create a file in %1: %2")
                        .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath()), reason));
        return;
    }
    part = GUrl(reserved->fileName()).getURLString();
}

void DatabaseFileReplacement::commit(GixOpStatus& os) {
    if (os.hasError()) {
        return;
    }
    QString reason;
    if (part.isEmpty() || !FileReplacement::replaceTarget(part, resolved, reason)) {
        os.setError(tr("Cannot replace %1: %2").arg(target, reason));
        return;
    }
    committed = true;
}

QString DatabaseFileReplacement::namingTarget(const QString& message) const {
    return part.isEmpty() ? message : QString(message).replace(part, target);
}

void DatabaseFileReplacement::followTask(Task* task) {
    setParent(task);
    connect(task, &Task::si_stateChanged, this, [this, task] {
        if (!task->isFinished() || committed || part.isEmpty()) {
            return;
        }
        if (task->hasError() || task->isCanceled()) {
            removePartFile();
            return;
        }
        GixOpStatusImpl os;
        commit(os);
        failedCommit = os.getError();
    });
}

bool DatabaseFileReplacement::isStalePartFile(const QString& path) {
    const QFileInfo info(path);
    if (info.size() == 0) {
        return info.lastModified().secsTo(QDateTime::currentDateTime()) > kEmptyPartFileGraceSeconds;
    }
    // Not opened here: closing any descriptor of a file drops every lock
    // this process holds on it, a live creation's among them. The probe
    // never opens a file this process holds, and answers false for one
    // that no creation holds, SQLite or not.
    GixDbiFactory* factory = sqliteFactory();
    return factory != nullptr && info.isReadable() && !factory->isDbiInUse(path);
}

void DatabaseFileReplacement::removePartFile() {
    if (!part.isEmpty()) {
        FileReplacement::removePartFile(part);
    }
}

QString DatabaseFileReplacement::notARegularFile(const QString& path, FileReplacement::TargetKind kind) {
    switch (kind) {
    case FileReplacement::TargetKind::Fifo:
        return tr("%1 is a FIFO, not a regular file").arg(path);
    case FileReplacement::TargetKind::Device:
        return tr("%1 is a device, not a regular file").arg(path);
    case FileReplacement::TargetKind::Socket:
        return tr("%1 is a socket, not a regular file").arg(path);
    case FileReplacement::TargetKind::Missing:
    case FileReplacement::TargetKind::RegularFile:
    case FileReplacement::TargetKind::Directory:
        break;
    }
    return QString();
}

} // namespace Gix
