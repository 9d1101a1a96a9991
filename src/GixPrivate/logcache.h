#pragma once

#include <QList>
#include <QObject>

#include "GixCore/globals/logmessage.h"

namespace Gix {

// Keeps the most recent log messages in memory, at most kMaxMessages, so a
// long run keeps its memory flat.
class LogCache : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxMessages = 5000;

    LogCache();

    const QList<LogMessage>& getMessages() const { return messages; }

public Q_SLOTS:
    virtual void sl_onMessage(const Gix::LogMessage& message);

private:
    QList<LogMessage> messages;
};

} // namespace Gix
