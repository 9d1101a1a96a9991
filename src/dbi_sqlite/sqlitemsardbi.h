#pragma once

#include "GixCore/dbi/gixsimplemsadbi.h"
#include "dbi_sqlite/sqlitechilddbicommon.h"

namespace Gix {

// Alignment storage: only its tables, which every database file carries.
// The database creates it but does not hand it out.
class SQLiteMsaRDbi : public GixSimpleMsaDbi, public SQLiteChildDBICommon {
public:
    explicit SQLiteMsaRDbi(SQLiteDbi* dbi);
    ~SQLiteMsaRDbi() override;

    void initSqlSchema(GixOpStatus& status) override;
};

} // namespace Gix
