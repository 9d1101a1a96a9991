/*
 * Stores pairs of a variant track and a filter name as plain rows and hands them back through an
 * iterator. The add and remove paths return at once when status already holds an error. Adding
 * refuses a pair with an empty half, while removing has no such test and simply matches by value.
 * Reading turns result rows into FilteredVariantTrack values through the loader class, which
 * depends on the column order of the select text.
 */
#include "dbi_sqlite/sqlitefilteredtabledbi.h"

#include "GixCore/globals/gixopstatus.h"
#include "GixCore/globals/recoverycheck.h"
#include "dbi_sqlite/sqlitedbi.h"
#include "dbi_sqlite/sqlitel10n.h"
#include "dbi_sqlite/sqlitequery.h"
#include "dbi_sqlite/sqlitetransaction.h"
#include "dbi_sqlite/sqlrsiterator.h"

namespace Gix {

namespace {

// Kept in sqlite_master as written, the two blanks included.
const char* const kCreateTable = "CREATE TABLE FilteredVariantTrack(track INTEGER NOT NULL,  filter BLOB NOT NULL, "
                                 "FOREIGN KEY(track) REFERENCES VariantTrack(object) )";
const char* const kInsertRow = "INSERT INTO FilteredVariantTrack(track, filter) VALUES(?1, ?2)";
// The table has no unique constraint, so a pair added twice is two rows, and one delete takes
// both.
const char* const kDeleteRows = "DELETE FROM FilteredVariantTrack WHERE track = ?1 AND filter = ?2";
const char* const kSelectRows = "SELECT track,filter FROM FilteredVariantTrack ORDER BY rowid";

QString sql(const char* text) {
    return QString::fromLatin1(text);
}

class SimpleFilteredVariantTrackLoader : public SqlRSLoader<FilteredVariantTrack> {
public:
    // The table keeps no type for the track, so VariantTrack is supplied here; columns 0 and 1
    // follow the order in kSelectRows.
    FilteredVariantTrack load(SQLiteQuery& query) override {
        return FilteredVariantTrack(query.getDataId(0, GixDataTypes::VariantTrack), query.getBlob(1));
    }
};

} // namespace

SQLiteFilteredTableDbi::SQLiteFilteredTableDbi(SQLiteDbi* dbi)
    : FilterTableDbi(dbi), SQLiteChildDBICommon(dbi) {
}

SQLiteFilteredTableDbi::~SQLiteFilteredTableDbi() = default;

void SQLiteFilteredTableDbi::initSqlSchema(GixOpStatus& status) {
    SQLiteQuery(sql(kCreateTable), connection, status).update();
}

void SQLiteFilteredTableDbi::addFilteredTrack(const FilteredVariantTrack& row, GixOpStatus& status) {
    if (status.hasError()) {
        return;
    }
    if (row.track.isEmpty()) {
        status.setError(SQLiteL10N::tr("Track object is not set!"));
        return;
    }
    if (row.filter.isEmpty()) {
        status.setError(SQLiteL10N::tr("Filter name is not set!"));
        return;
    }
    {
        // The inner block ends the transaction before status is tested below, so an error reported
        // while it closes is not missed.
        SQLiteTransaction transaction(connection, status);
        SQLiteQuery insert(sql(kInsertRow), connection, status);
        insert.bindDataId(1, row.track);
        insert.bindBlob(2, row.filter);
        insert.update();
    }
    RECOVERY_CHECK(!status.hasError(), status.getError());
}

void SQLiteFilteredTableDbi::removeFilteredTrack(const FilteredVariantTrack& row, GixOpStatus& status) {
    if (status.hasError()) {
        return;
    }
    SQLiteQuery remove(sql(kDeleteRows), connection, status);
    remove.bindDataId(1, row.track);
    remove.bindBlob(2, row.filter);
    remove.update();
    RECOVERY_CHECK(!status.hasError(), status.getError());
}

std::unique_ptr<GixDbiIterator<FilteredVariantTrack>> SQLiteFilteredTableDbi::getFilteredTracks(GixOpStatus& status) {
    if (status.hasError()) {
        return nullptr;
    }
    auto query = std::make_unique<SQLiteQuery>(sql(kSelectRows), connection, status);
    if (status.hasError()) {
        return nullptr;
    }
    // The iterator takes over the query and the loader. The last argument is a row with an empty
    // track and filter, which addFilteredTrack would refuse to store.
    return std::make_unique<SqlRSIterator<FilteredVariantTrack>>(
        std::move(query), std::make_unique<SimpleFilteredVariantTrackLoader>(), nullptr,
        FilteredVariantTrack(GixDataId(), QByteArray()));
}

} // namespace Gix
