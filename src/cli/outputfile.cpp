/*
 * Carries an output from the check of its path to its final name. A caller runs either prepare,
 * and writes the work file itself, or openListing, and writes through the device; commit comes
 * last, and only when the work succeeded. The direct flag, set by openListing, tells commit
 * whether there is a part file to rename.
 */
#include "cli/outputfile.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>

#include <sys/stat.h>

#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/util/filereplacement.h"

namespace Gix {

namespace {

// stat follows symbolic links, so a link and its target count as one file. Inode numbers are
// unique only within a device, hence both are compared. If either path cannot be examined the
// answer is false, as for an output that does not exist yet.
bool sameFile(const QString& first, const QString& second) {
    struct stat firstInfo {};
    struct stat secondInfo {};
    return ::stat(QFile::encodeName(first).constData(), &firstInfo) == 0 &&
           ::stat(QFile::encodeName(second).constData(), &secondInfo) == 0 && firstInfo.st_dev == secondInfo.st_dev &&
           firstInfo.st_ino == secondInfo.st_ino;
}

} // namespace

OutputFile::OutputFile(const QString& path)
    : path(path), replacement(path) {
}

CliStatus OutputFile::checkNotAnInput(const QString& output, const QStringList& inputs) {
    for (const QString& input : inputs) {
        if (sameFile(output, input)) {
            return CliStatus::usageError(QObject::tr("the output %1 is the input %2").arg(output, input));
        }
    }
    return CliStatus::success();
}

CliStatus OutputFile::prepare(bool force) {
    const FileReplacement::TargetKind kind = FileReplacement::targetKind(path);
    const QString notAFile = DatabaseFileReplacement::notARegularFile(path, kind);
    if (!notAFile.isEmpty()) {
        return CliStatus::failure(notAFile);
    }
    if (kind != FileReplacement::TargetKind::Missing && !force) {
        return CliStatus::failure(QObject::tr("%1 exists; give --force to replace it").arg(path));
    }
    if (kind == FileReplacement::TargetKind::Directory) {
        return CliStatus::failure(QObject::tr("Cannot replace %1").arg(path));
    }
    GixOpStatusImpl os;
    replacement.prepare(os);
    return os.hasError() ? CliStatus::failure(os.getError()) : CliStatus::success();
}

CliStatus OutputFile::openListing(bool force) {
    QString reason;
    const FileReplacement::TargetKind kind = FileReplacement::targetKind(path);
    direct = kind == FileReplacement::TargetKind::Fifo || kind == FileReplacement::TargetKind::Device ||
             kind == FileReplacement::TargetKind::Socket;
    if (direct) {
        listingDevice = CheckedWriteDevice::openPath(path, false, reason);
    } else {
        // Comes before workPath() is used, since prepare is what chooses the part file.
        const CliStatus prepared = prepare(force);
        if (prepared.exitCode != CliStatus::kSuccess) {
            return prepared;
        }
        listingDevice = CheckedWriteDevice::openPath(workPath(), true, reason);
    }
    if (listingDevice == nullptr) {
        return CliStatus::failure(QObject::tr("Cannot write %1: %2").arg(path, reason));
    }
    return CliStatus::success();
}

CliStatus OutputFile::commit() {
    // There is no device when only prepare was called. A failed finish returns before the
    // replacement is committed, so a listing cut short does not take the output's name.
    if (listingDevice != nullptr && !listingDevice->finish()) {
        return CliStatus::failure(QObject::tr("Cannot write %1: %2").arg(path, listingDevice->failureReason()));
    }
    // The bytes have gone straight to their destination, and openListing did not prepare a
    // replacement in this case.
    if (direct) {
        return CliStatus::success();
    }
    GixOpStatusImpl os;
    replacement.commit(os);
    return os.hasError() ? CliStatus::failure(os.getError()) : CliStatus::success();
}

} // namespace Gix
