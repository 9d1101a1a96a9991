/*
 * Keeps two tables under the same url keys: the owned databases and their use counts. Opening adds
 * an entry to both or raises the count, and the last release removes both. Since the mutex is held
 * across init and shutdown, a database must not call back into the pool from them: the mutex is
 * not recursive, so the thread would block itself.
 */
#include "GixCore/dbi/gixdbipool.h"

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbifactory.h"
#include "GixCore/dbi/gixdbiregistry.h"
#include "GixCore/globals/gixopstatus.h"
#include "GixCore/globals/gixopstatus2log.h"
#include "GixCore/globals/logcategories.h"

namespace Gix {

namespace {

const QString kUrlProperty = QStringLiteral("url");
const QString kCreateProperty = QStringLiteral("create");
const QString kCreateEnabled = QStringLiteral("1");

void logReleased(const QString& url) {
    ioLog.trace(QStringLiteral("DBIPool: resource is released. Url: %1").arg(url));
}

} // namespace

GixDbiPool::GixDbiPool(GixDbiRegistry* registry)
    : QObject(registry), registry(registry) {
}

// Closes databases whatever their counts. It does not touch the registry, whose own members are
// already destroyed when Qt deletes the pool as its child. Each database gets a fresh status, so
// one failed shutdown does not affect the next.
GixDbiPool::~GixDbiPool() {
    for (auto& [url, dbi] : dbiByUrl) {
        GixOpStatus2Log status;
        dbi->shutdown(status);
        dbi.reset();
        logReleased(url);
    }
}

GixDbi* GixDbiPool::openDbi(const GixDbiRef& ref, bool create, GixOpStatus& status) {
    QMutexLocker locker(&mutex);
    if (status.hasError()) {
        return nullptr;
    }
    const QString url = ref.dbiId;
    ioLog.trace(QStringLiteral("DbiPool: Opening DBI. Url: %1, factory: %2").arg(url, ref.factoryId));
    // Refusing an empty url here also lets findUrl use an empty result to mean "not found".
    if (url.isEmpty()) {
        status.setError(tr("No URL provided!"));
        return nullptr;
    }
    const auto open = dbiByUrl.find(url);
    if (open != dbiByUrl.end()) {
        refCount[url]++;
        return open->second.get();
    }

    GixDbiFactory* factory = registry->getDbiFactoryById(ref.factoryId);
    if (factory == nullptr) {
        status.setError(tr("Invalid database type: %1").arg(ref.factoryId));
        return nullptr;
    }
    std::unique_ptr<GixDbi> dbi = factory->createDbi();
    QHash<QString, QString> properties{{kUrlProperty, url}};
    if (create) {
        properties.insert(kCreateProperty, kCreateEnabled);
    }
    dbi->init(properties, QVariantMap(), status);
    // After a failed init the local pointer deletes the database, and neither table has been
    // changed, so a later call can try the url again.
    if (status.hasError()) {
        return nullptr;
    }
    GixDbi* result = dbi.get();
    dbiByUrl[url] = std::move(dbi);
    refCount.insert(url, 1);
    return result;
}

// The caller must hold the mutex. The lookup needs the database to report the same "url" property
// that openDbi gave to init.
QString GixDbiPool::findUrl(GixDbi* dbi, GixOpStatus& status) const {
    const QString url = dbi != nullptr ? dbi->getInitProperties().value(kUrlProperty) : QString();
    // The url alone is not proof: another database object may have been
    // opened outside the pool on the same file.
    const auto open = dbiByUrl.find(url);
    if (dbi == nullptr || open == dbiByUrl.end() || open->second.get() != dbi) {
        if (!status.hasError()) {
            status.setError(tr("DbiPool: DBI not found! URL: %1").arg(url));
        }
        return QString();
    }
    return url;
}

void GixDbiPool::addRef(GixDbi* dbi, GixOpStatus& status) {
    QMutexLocker locker(&mutex);
    const QString url = findUrl(dbi, status);
    if (url.isEmpty()) {
        return;
    }
    const int count = ++refCount[url];
    ioLog.trace(QStringLiteral("DbiPool: Increasing reference count. Url: %1, ref-count: %2").arg(url).arg(count));
}

void GixDbiPool::releaseDbi(GixDbi* dbi, GixOpStatus& status) {
    QMutexLocker locker(&mutex);
    const QString url = findUrl(dbi, status);
    if (url.isEmpty()) {
        return;
    }
    // Two opens and one addRef make the count 3; the first two releases bring it to 1 and return
    // below, and the third reaches 0 and closes.
    const int count = --refCount[url];
    ioLog.trace(QStringLiteral("DbiPool: decreasing reference count. Url: %1, ref-count: %2").arg(url).arg(count));
    if (count > 0) {
        return;
    }
    dbi->shutdown(status);
    // Shutdown has to come before this line, which deletes the object; `dbi` must not be used
    // afterwards.
    dbiByUrl.erase(url);
    refCount.remove(url);
    logReleased(url);
}

} // namespace Gix
