#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

namespace Gix {

enum class LogLevel : int {
    TRACE = 0,
    DETAILS = 1,
    INFO = 2,
    ERROR = 3,
};

// One log entry. Copied freely, and carried across threads by queued signals.
class LogMessage {
public:
    LogMessage() = default;
    LogMessage(const QStringList& categories, int level, const QString& text);

    QStringList categories;
    int level = 0;
    QString text;
    // Microseconds since 1970-01-01 00:00 UTC.
    qint64 time = 0;
};

// Registers LogMessage under "Gix::LogMessage" and "LogMessage" for queued
// connections; safe to call more than once.
void registerLogMessageMetaType();

} // namespace Gix

Q_DECLARE_METATYPE(Gix::LogMessage)
