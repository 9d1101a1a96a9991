/*
 * Keeps a list of factories in registration order and finds one by comparing ids in turn; the
 * constructor fills it with the two local ones.
 */
#include "GixCore/io/ioadapterregistry.h"

#include "GixCore/io/gzippedlocalfileadapterfactory.h"
#include "GixCore/io/localfileadapterfactory.h"

namespace Gix {

IOAdapterRegistry::IOAdapterRegistry() {
    registerFactory(new LocalFileAdapterFactory(this));
    registerFactory(new GzippedLocalFileAdapterFactory(this));
}

bool IOAdapterRegistry::registerFactory(IOAdapterFactory* factory) {
    if (factoryById(factory->adapterId()) != nullptr) {
        return false;
    }
    factory->setParent(this);
    registered.append(factory);
    return true;
}

bool IOAdapterRegistry::unregisterFactory(IOAdapterFactory* factory) {
    // Only the list entry goes: the registry stays the QObject parent and still deletes the
    // factory with itself.
    return registered.removeAll(factory) > 0;
}

IOAdapterFactory* IOAdapterRegistry::factoryById(const QString& adapterId) const {
    for (IOAdapterFactory* factory : registered) {
        if (factory->adapterId() == adapterId) {
            return factory;
        }
    }
    return nullptr;
}

} // namespace Gix
