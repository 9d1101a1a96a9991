/*
 * Ties a use count in the application's pool to the lifetime of a C++ object. Opening and copying
 * each take one use, and closing or destruction gives it back. A non-null `dbi` therefore stands
 * for exactly one use that is still to be released.
 */
#include "GixCore/dbi/gixdbiconnection.h"

#include <QCoreApplication>

#include <utility>

#include "GixCore/dbi/gixdbipool.h"
#include "GixCore/dbi/gixdbiref.h"
#include "GixCore/dbi/gixdbiregistry.h"
#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/gixopstatus2log.h"
#include "GixCore/globals/recoverycheck.h"

namespace Gix {

namespace {

// Null, with a recovery-check log line, once the registry has been torn
// down: the pool then has already closed every database.
GixDbiPool* applicationPool() {
    GixDbiRegistry* registry = AppContext::instance->getDbiRegistry();
    RECOVERY_CHECK(registry != nullptr, QStringLiteral("The database registry is not available"), nullptr);
    return registry->getDbiPool();
}

} // namespace

GixDbiConnection::GixDbiConnection(const GixDbiRef& ref, bool create, GixOpStatus& status) {
    GixDbiPool* pool = applicationPool();
    if (pool == nullptr) {
        if (!status.hasError()) {
            status.setError(QCoreApplication::translate("GixDbiConnection", "The database registry is not available"));
        }
        return;
    }
    dbi = pool->openDbi(ref, create, status);
}

GixDbiConnection::GixDbiConnection(const GixDbiRef& ref, GixOpStatus& status)
    : GixDbiConnection(ref, false, status) {
}

GixDbiConnection::GixDbiConnection(const GixDbiConnection& other) {
    if (other.dbi == nullptr) {
        return;
    }
    GixDbiPool* pool = applicationPool();
    if (pool == nullptr) {
        return;
    }
    // The pointer is taken over only once the pool has counted it. Otherwise the destructor would
    // release a use that was never added; on failure the copy is simply closed.
    GixOpStatus2Log status;
    pool->addRef(other.dbi, status);
    if (!status.hasError()) {
        dbi = other.dbi;
    }
}

GixDbiConnection& GixDbiConnection::operator=(const GixDbiConnection& other) {
    if (this != &other) {
        // The copy takes its use of the new database before the old one is given up. After the
        // swap it holds the old pointer and releases it on leaving the block.
        GixDbiConnection copy(other);
        std::swap(dbi, copy.dbi);
    }
    return *this;
}

GixDbiConnection::~GixDbiConnection() {
    close();
}

void GixDbiConnection::close() {
    if (dbi == nullptr) {
        return;
    }
    // Clearing the member first makes a second close, or the destructor after a close, do nothing.
    GixDbi* released = std::exchange(dbi, nullptr);
    GixDbiPool* pool = applicationPool();
    if (pool == nullptr) {
        return;
    }
    GixOpStatus2Log status;
    pool->releaseDbi(released, status);
}

} // namespace Gix
