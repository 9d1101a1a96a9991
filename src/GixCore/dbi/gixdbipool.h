#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>

#include <map>
#include <memory>

namespace Gix {

class GixDbi;
class GixDbiRef;
class GixDbiRegistry;
class GixOpStatus;

// Opens each database url once, counts its users and closes it when the last
// one lets go. Every operation holds the pool mutex throughout, including the
// init and shutdown calls it makes, so a slow open blocks other threads' pool
// calls. Most code holds databases through GixDbiConnection instead of
// calling the pool.
class GixDbiPool : public QObject {
    Q_OBJECT
public:
    // Factories are looked up in `registry`, which is also the Qt parent.
    explicit GixDbiPool(GixDbiRegistry* registry);
    // Shuts down and deletes every database still open.
    ~GixDbiPool() override;

    // The open database for ref.dbiId, one more user counted; opened with
    // the factory of ref.factoryId when the url is not open yet. Databases are
    // shared by url alone: an open url is returned whatever factory id or
    // `create` flag is asked for. Null on error.
    GixDbi* openDbi(const GixDbiRef& ref, bool create, GixOpStatus& status);

    // Count one more / one less user of a database that this pool opened.
    // Both run even on a failed status: the count must stay right. The last
    // release shuts the database down and deletes it.
    void addRef(GixDbi* dbi, GixOpStatus& status);
    void releaseDbi(GixDbi* dbi, GixOpStatus& status);

private:
    // The url under which this pool holds `dbi`, or an error on `status`.
    QString findUrl(GixDbi* dbi, GixOpStatus& status) const;

    GixDbiRegistry* registry;
    std::map<QString, std::unique_ptr<GixDbi>> dbiByUrl;
    QHash<QString, int> refCount;
    QMutex mutex;
};

} // namespace Gix
