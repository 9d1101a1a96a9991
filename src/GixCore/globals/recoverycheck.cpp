/*
 * Formats a failed check and logs it; the first arg() call fills %1 and %2 together, leaving %3
 * for the line number.
 */
#include "GixCore/globals/recoverycheck.h"

#include "GixCore/globals/logcategories.h"

namespace Gix {

void logRecoveryCheckFailure(const QString& message, const char* file, int line) {
    coreLog.error(QStringLiteral("Trying to recover from error: %1 at %2:%3")
                      .arg(message, QString::fromLocal8Bit(file))
                      .arg(line));
}

} // namespace Gix
