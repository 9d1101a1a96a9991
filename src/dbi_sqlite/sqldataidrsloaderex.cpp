/*
 * Builds an id from each row's number and type code, adding the same extra bytes each time.
 */
#include "dbi_sqlite/sqldataidrsloaderex.h"

#include "dbi_sqlite/sqlitequery.h"

namespace Gix {

SqlDataIdRSLoaderEx::SqlDataIdRSLoaderEx(const QByteArray& extra)
    : extra(extra) {
}

GixDataId SqlDataIdRSLoaderEx::load(SQLiteQuery& query) {
    return query.getDataId(0, query.getDataType(1), extra);
}

} // namespace Gix
