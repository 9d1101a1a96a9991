/*
 * Registers each logger with the LogServer and publishes its messages there. Calling instance()
 * inside the constructor completes the server first, so it outlives static loggers.
 */
#include "GixCore/globals/logger.h"

#include "GixCore/globals/logserver.h"

namespace Gix {

Logger::Logger(const QString& category)
    : categories{category} {
    LogServer::instance()->addLogger(this);
}

void Logger::message(LogLevel level, const QString& text) const {
    LogServer::instance()->publish(LogMessage(categories, static_cast<int>(level), text));
}

} // namespace Gix
