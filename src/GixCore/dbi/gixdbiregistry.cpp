/*
 * Maps factory ids to factories and creates the pool, which looks a factory up when a url is not
 * open yet. Registration takes no lock, so it has to be finished before other threads open
 * databases.
 */
#include "GixCore/dbi/gixdbiregistry.h"

#include "GixCore/dbi/gixdbifactory.h"
#include "GixCore/dbi/gixdbipool.h"
#include "GixCore/dbi/gixregion.h"
#include "GixCore/globals/logcategories.h"
#include "GixCore/globals/recoverycheck.h"

namespace Gix {

GixDbiRegistry::GixDbiRegistry(QObject* parent)
    : QObject(parent), pool(new GixDbiPool(this)) {
    // Regions travel in queued signals once databases are in use.
    registerGixRegionMetaTypes();
}

// The pool still exists here; the QObject base destructor deletes it afterwards.
GixDbiRegistry::~GixDbiRegistry() {
    coreLog.trace(QStringLiteral("Deallocating GixDbiRegistry"));
}

bool GixDbiRegistry::registerDbiFactory(GixDbiFactory* factory) {
    RECOVERY_CHECK(factory != nullptr, QStringLiteral("No database factory to register"), false);
    const QString id = factory->getId();
    // The first factory keeps its id, because insert would silently replace it.
    if (factories.contains(id)) {
        return false;
    }
    factories.insert(id, factory);
    return true;
}

QStringList GixDbiRegistry::getRegisteredDbiFactories() const {
    return factories.keys();
}

GixDbiFactory* GixDbiRegistry::getDbiFactoryById(const QString& id) const {
    return factories.value(id, nullptr);
}

} // namespace Gix
