#include "cli/outputfile.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>

namespace Gix {

CliStatus OutputFile::prepare(const QString& path, bool force) {
    const QFileInfo file(path);
    if (!file.exists()) {
        return CliStatus::success();
    }
    if (!force) {
        return CliStatus::failure(QObject::tr("%1 exists; give --force to replace it").arg(path));
    }
    if (file.isDir() || !QFile::remove(path)) {
        return CliStatus::failure(QObject::tr("Cannot replace %1").arg(path));
    }
    return CliStatus::success();
}

} // namespace Gix
