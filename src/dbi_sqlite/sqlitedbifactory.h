#pragma once

#include "GixCore/dbi/gixdbifactory.h"

namespace Gix {

// Makes SQLiteDbi databases, identified by local file paths.
class SQLiteDbiFactory : public GixDbiFactory {
public:
    SQLiteDbiFactory();
    ~SQLiteDbiFactory() override;

    std::unique_ptr<GixDbi> createDbi() override;
    // "SQLiteDbi".
    QString getId() const override;
    // 10 for a local file whose first bytes are an SQLite 3 header, -10
    // otherwise; the property map stays empty.
    GixDbiCheckResult checkDbi(const QHash<QString, QString>& properties, const QByteArray& rawData,
                               GixOpStatus& status) const override;
    GUrl makeUrl(const QString& id) const override;
    bool isDbiExists(const QString& id) const override;
    // Every connection keeps its file lock until it closes, so a lock that
    // cannot be had at once means the file is open somewhere. Only SQLite
    // files in rollback-journal mode are asked; anything else is not ours
    // and reported as not in use.
    bool isDbiInUse(const QString& id) const override;
};

} // namespace Gix
