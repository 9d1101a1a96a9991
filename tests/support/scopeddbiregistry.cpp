/*
 * Publishes a registry that already holds its SQLite factory.
 */
#include "support/scopeddbiregistry.h"

#include "GixPrivate/appcontextimpl.h"

namespace Gix {

ScopedDbiRegistry::ScopedDbiRegistry() {
    dbiRegistry.registerDbiFactory(&factory);
    AppContextImpl::getApplicationContext()->setDbiRegistry(&dbiRegistry);
}

ScopedDbiRegistry::~ScopedDbiRegistry() {
    // Runs before the members are destroyed, so the context keeps no dangling pointer.
    AppContextImpl::getApplicationContext()->setDbiRegistry(nullptr);
}

} // namespace Gix
