/*
 * Collects log server messages through a signal connection and hands out their texts, whole or
 * filtered.
 */
#include "support/logrecorder.h"

#include <QRegularExpression>

#include "GixCore/globals/logserver.h"

namespace Gix {

LogRecorder::LogRecorder() {
    // With this object as the context, the connection ends when the recorder is destroyed.
    connect(LogServer::instance(), &LogServer::si_message, this,
            [this](const LogMessage& message) { messages.append(message); });
}

QStringList LogRecorder::texts() const {
    QStringList result;
    for (const LogMessage& message : messages) {
        result.append(message.text);
    }
    return result;
}

QStringList LogRecorder::recoveryChecks() const {
    return texts().filter(QRegularExpression(QStringLiteral("^Trying to recover from error: ")));
}

} // namespace Gix
