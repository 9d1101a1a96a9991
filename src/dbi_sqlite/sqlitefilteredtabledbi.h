#pragma once

#include "GixCore/dbi/filtertabledbi.h"
#include "dbi_sqlite/sqlitechilddbicommon.h"

namespace Gix {

// The FilteredVariantTrack table: rows of (variant track, filter name), with
// no key and no index, read in the order they were added.
class SQLiteFilteredTableDbi : public FilterTableDbi, public SQLiteChildDBICommon {
public:
    explicit SQLiteFilteredTableDbi(SQLiteDbi* dbi);
    ~SQLiteFilteredTableDbi() override;

    void initSqlSchema(GixOpStatus& status) override;

    void addFilteredTrack(const FilteredVariantTrack& row, GixOpStatus& status) override;
    void removeFilteredTrack(const FilteredVariantTrack& row, GixOpStatus& status) override;
    std::unique_ptr<GixDbiIterator<FilteredVariantTrack>> getFilteredTracks(GixOpStatus& status) override;
};

} // namespace Gix
