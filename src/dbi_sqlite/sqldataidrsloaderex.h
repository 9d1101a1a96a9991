#pragma once

#include <QByteArray>

#include "GixCore/dbi/gixdataid.h"
#include "dbi_sqlite/sqlrsloader.h"

namespace Gix {

// Loads the row id in column 0 with the type code in column 1 and fixed
// extra bytes.
class SqlDataIdRSLoaderEx : public SqlRSLoader<GixDataId> {
public:
    explicit SqlDataIdRSLoaderEx(const QByteArray& extra = QByteArray());

    GixDataId load(SQLiteQuery& query) override;

private:
    QByteArray extra;
};

} // namespace Gix
