#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

namespace Gix {

class GixDbiFactory;
class GixDbiPool;

// The database factories by id, and the pool of open databases. Filled once
// at start-up and read afterwards. Destroying the registry closes every
// database still in its pool.
class GixDbiRegistry : public QObject {
    Q_OBJECT
public:
    explicit GixDbiRegistry(QObject* parent = nullptr);
    ~GixDbiRegistry() override;

    // False, changing nothing, when a factory with the same id is already
    // registered. The factory is not owned and must outlive the registry.
    virtual bool registerDbiFactory(GixDbiFactory* factory);
    virtual QStringList getRegisteredDbiFactories() const;
    // Null when no such factory is registered.
    virtual GixDbiFactory* getDbiFactoryById(const QString& id) const;

    GixDbiPool* getDbiPool() const { return pool; }

private:
    QHash<QString, GixDbiFactory*> factories;
    // A Qt child: destroyed with the registry.
    GixDbiPool* pool;
};

} // namespace Gix
