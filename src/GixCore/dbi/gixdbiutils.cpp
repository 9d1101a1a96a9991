/*
 * Turns a request for a missing capability into one message for both the log and the caller.
 */
#include "GixCore/dbi/gixdbiutils.h"

#include <QCoreApplication>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/globals/gixopstatus.h"
#include "GixCore/globals/logcategories.h"

namespace Gix {

void GixDbiUtils::reportNotSupported(GixDbiFeature feature, const GixDbi* dbi, GixOpStatus& status) {
    const QString dbiText = dbi != nullptr ? dbi->getDbiId() : QStringLiteral("<unknown>");
    const QString message = QCoreApplication::translate("GixDbiUtils", "Feature is not supported: %1, dbi: %2")
                                .arg(feature)
                                .arg(dbiText);
    // Logged before the status is tested, so the refusal is still recorded when an earlier error
    // keeps its place there.
    coreLog.error(message);
    if (!status.hasError()) {
        status.setError(message);
    }
}

} // namespace Gix
