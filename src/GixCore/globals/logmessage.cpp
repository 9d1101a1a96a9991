/*
 * Stamps each message with the wall-clock time at construction, so queued delivery does not shift
 * it.
 */
#include "GixCore/globals/logmessage.h"

#include "GixCore/globals/gtimer.h"

namespace Gix {

LogMessage::LogMessage(const QStringList& categories, int level, const QString& text)
    : categories(categories), level(level), text(text), time(GTimer::currentTimeMicros()) {
}

void registerLogMessageMetaType() {
    // The static initialiser runs once, even when several threads call this together.
    static const int typeId = [] {
        const QMetaType type = QMetaType::fromType<LogMessage>();
        QMetaType::registerNormalizedTypedef("LogMessage", type);
        return type.id();
    }();
    Q_UNUSED(typeId);
}

} // namespace Gix
