#pragma once

#include <QByteArray>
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

// The bytes of the file at `path`; empty when it cannot be read.
QByteArray fileBytes(const QString& path);

// Writes `content` to `path` through the adapter its name selects, so a
// name ending in ".gz" gets a gzip file; needs a published registry. Returns
// `path`, or an empty text when the file could not be written.
QString writeThroughAdapter(const QString& path, const QByteArray& content);

} // namespace Gix
