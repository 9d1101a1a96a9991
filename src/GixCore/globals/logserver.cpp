#include "GixCore/globals/logserver.h"

#include <QMutexLocker>

namespace Gix {

LogServer::LogServer() {
    registerLogMessageMetaType();
}

LogServer* LogServer::instance() {
    // Built by the first logger during static initialisation and destroyed at
    // exit after every logger constructed later.
    static LogServer server;
    return &server;
}

void LogServer::addLogger(Logger* logger) {
    QMutexLocker locker(&loggersMutex);
    loggers.append(logger);
}

void LogServer::publish(const LogMessage& message) {
    Q_EMIT si_message(message);
}

} // namespace Gix
