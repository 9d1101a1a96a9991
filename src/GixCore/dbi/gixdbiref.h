#pragma once

#include <QString>

namespace Gix {

// Names one database: the factory that opens it and the database's own id
// (for SQLite, the file path).
class GixDbiRef {
public:
    GixDbiRef() = default;
    GixDbiRef(const QString& factoryId, const QString& dbiId);

    bool operator==(const GixDbiRef& other) const;
    bool operator!=(const GixDbiRef& other) const;

    QString factoryId;
    QString dbiId;
};

} // namespace Gix
