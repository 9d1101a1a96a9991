/*
 * Tells a missing path and a directory apart by file metadata alone, so a FIFO loses none of its
 * data to the check.
 */
#include "GixCore/util/inputfilecheck.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "GixCore/globals/gixopstatus.h"

namespace Gix {

bool InputFileCheck::isReadable(const QString& path, GixOpStatus& os) {
    const QFileInfo info(path);
    if (!info.exists()) {
        os.setError(QCoreApplication::translate("L10N", "No such file: %1").arg(path));
        return false;
    }
    if (info.isDir()) {
        os.setError(QCoreApplication::translate("L10N", "%1 is a directory").arg(path));
        return false;
    }
    // Permissions are not tested: a file the user may not read passes too, and opening it has to
    // report that.
    return true;
}

} // namespace Gix
