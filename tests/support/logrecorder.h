#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

#include "GixCore/globals/logmessage.h"

namespace Gix {

// Records every log message emitted on this thread while it lives.
class LogRecorder : public QObject {
    Q_OBJECT
public:
    LogRecorder();

    const QList<LogMessage>& getMessages() const { return messages; }
    QStringList texts() const;
    // Messages whose text starts with "Trying to recover from error: ".
    QStringList recoveryChecks() const;

private:
    QList<LogMessage> messages;
};

} // namespace Gix
