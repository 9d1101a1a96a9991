#pragma once

#include <QList>
#include <QObject>

namespace Gix {

class IOAdapterFactory;

// The adapter factories by id. Filled at start-up before any task runs and
// only read afterwards, hence no lock.
class IOAdapterRegistry : public QObject {
    Q_OBJECT
public:
    // Registers the local-file factory, then the gzip one.
    IOAdapterRegistry();

    // Takes ownership; refuses (and leaves alone) a factory whose id is taken.
    bool registerFactory(IOAdapterFactory* factory);
    bool unregisterFactory(IOAdapterFactory* factory);
    const QList<IOAdapterFactory*>& factories() const { return registered; }
    IOAdapterFactory* factoryById(const QString& adapterId) const;

private:
    QList<IOAdapterFactory*> registered;
};

} // namespace Gix
