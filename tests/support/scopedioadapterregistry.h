#pragma once

#include <QString>

#include "GixCore/io/ioadapterregistry.h"

namespace Gix {

// The adapter registry of the program, published in the application context
// for the lifetime of this object.
class ScopedIOAdapterRegistry {
public:
    ScopedIOAdapterRegistry();
    ~ScopedIOAdapterRegistry();

    IOAdapterRegistry& registry() { return ioAdapterRegistry; }

private:
    IOAdapterRegistry ioAdapterRegistry;
};

// The path of a file under tests/data.
QString testDataPath(const QString& relativePath);

} // namespace Gix
