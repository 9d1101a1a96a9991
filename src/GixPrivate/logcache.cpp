#include "GixPrivate/logcache.h"

#include "GixCore/globals/logserver.h"

namespace Gix {

LogCache::LogCache() {
    // Automatic connection: a worker thread's messages arrive queued, through
    // the event loop of the thread this cache lives on.
    connect(LogServer::instance(), &LogServer::si_message, this, &LogCache::sl_onMessage);
}

void LogCache::sl_onMessage(const LogMessage& message) {
    messages.append(message);
    while (messages.size() > kMaxMessages) {
        messages.removeFirst();
    }
}

} // namespace Gix
