#pragma once

#include "GixCore/dbi/gixassemblydbi.h"
#include "dbi_sqlite/sqlitechilddbicommon.h"

namespace Gix {

// Assembly storage: only its table, which every database file carries. It
// caches no table adapters, so closing has nothing to release.
class SQLiteAssemblyDbi : public GixAssemblyDbi, public SQLiteChildDBICommon {
public:
    explicit SQLiteAssemblyDbi(SQLiteDbi* dbi);
    ~SQLiteAssemblyDbi() override;

    void initSqlSchema(GixOpStatus& status) override;
};

} // namespace Gix
