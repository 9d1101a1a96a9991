/*
 * Checks what the user allows to be replaced, and leaves the work file and the final rename to
 * DatabaseFileReplacement, turning its errors into a CliStatus.
 */
#include "cli/outputfile.h"

#include <QFileInfo>
#include <QObject>

#include "GixCore/globals/gixopstatusimpl.h"

namespace Gix {

OutputFile::OutputFile(const QString& path)
    : path(path), replacement(path) {
}

CliStatus OutputFile::prepare(bool force) {
    const QFileInfo target(path);
    if (target.exists() && !force) {
        return CliStatus::failure(QObject::tr("%1 exists; give --force to replace it").arg(path));
    }
    // Reached for an existing path only with --force, which permits replacing a file but not a
    // directory.
    if (target.isDir()) {
        return CliStatus::failure(QObject::tr("Cannot replace %1").arg(path));
    }
    GixOpStatusImpl os;
    replacement.prepare(os);
    return os.hasError() ? CliStatus::failure(os.getError()) : CliStatus::success();
}

CliStatus OutputFile::commit() {
    GixOpStatusImpl os;
    replacement.commit(os);
    return os.hasError() ? CliStatus::failure(os.getError()) : CliStatus::success();
}

} // namespace Gix
