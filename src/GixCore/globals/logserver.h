#pragma once

#include <QList>
#include <QMutex>
#include <QObject>

#include "GixCore/globals/logmessage.h"

namespace Gix {

class Logger;

// The process-wide fan-out of log messages: loggers hand their messages to it
// and listeners connect to si_message. The signal is emitted on the logging
// thread, so a listener on another thread receives messages queued.
class LogServer : public QObject {
    Q_OBJECT
public:
    static LogServer* instance();

    void addLogger(Logger* logger);
    void publish(const LogMessage& message);

Q_SIGNALS:
    void si_message(const Gix::LogMessage& message);

private:
    LogServer();

    QMutex loggersMutex;
    QList<Logger*> loggers;
};

} // namespace Gix
