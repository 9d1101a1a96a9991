#pragma once

#include "GixCore/dbi/gixdbiregistry.h"
#include "dbi_sqlite/sqlitedbifactory.h"

namespace Gix {

class GixDbiPool;

// The program's database registry, with the SQLite factory, published in the
// application context for the lifetime of this object.
class ScopedDbiRegistry {
public:
    ScopedDbiRegistry();
    ~ScopedDbiRegistry();

    GixDbiRegistry& registry() { return dbiRegistry; }
    GixDbiPool* pool() { return dbiRegistry.getDbiPool(); }

private:
    // Declared first: the registry does not own it and must go first.
    SQLiteDbiFactory factory;
    GixDbiRegistry dbiRegistry;
};

} // namespace Gix
