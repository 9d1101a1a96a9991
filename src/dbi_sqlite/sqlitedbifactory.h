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
    // Every connection holds its file until it closes (SQLiteFileHold); a
    // file nobody holds, whatever it is, is reported as not in use. Asked
    // without a wait: a transaction in progress elsewhere does not count.
    bool isDbiInUse(const QString& id) const override;
};

} // namespace Gix
