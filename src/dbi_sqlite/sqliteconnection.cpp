#include "dbi_sqlite/sqliteconnection.h"

#include <sqlite3.h>

#include "dbi_sqlite/sqlitel10n.h"

namespace Gix {

QString SQLiteConnection::errorMessage() const {
    if (handle == nullptr) {
        return SQLiteL10N::tr("database is not open");
    }
    return QString::fromUtf8(sqlite3_errmsg(handle));
}

} // namespace Gix
