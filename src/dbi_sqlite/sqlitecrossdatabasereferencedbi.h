/*
 * Declares the SQLite storage of cross-database references: a child interface of SQLiteDbi that
 * adds its own table when a new file gets its schema, then creates, reads and updates one
 * reference per call and reports failures through status.
 */
#pragma once

#include "GixCore/dbi/gixcrossdatabasereferencedbi.h"
#include "dbi_sqlite/sqlitechilddbicommon.h"

namespace Gix {

// The CrossDatabaseReference table, one row per reference object.
class SQLiteCrossDatabaseReferenceDbi : public GixCrossDatabaseReferenceDbi, public SQLiteChildDBICommon {
public:
    explicit SQLiteCrossDatabaseReferenceDbi(SQLiteDbi* dbi);
    ~SQLiteCrossDatabaseReferenceDbi() override;

    void initSqlSchema(GixOpStatus& status) override;

    void createCrossReference(GixCrossDatabaseReference& reference, GixOpStatus& status) override;
    GixCrossDatabaseReference getCrossReference(const GixDataId& id, GixOpStatus& status) override;
    void updateCrossReference(const GixCrossDatabaseReference& reference, GixOpStatus& status) override;
};

} // namespace Gix
