#pragma once

#include <QHash>
#include <QList>
#include <QMutex>

#include <utility>

#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/dbi/variantrecorddbi.h"
#include "dbi_sqlite/sqlitechilddbicommon.h"

namespace Gix {

class SQLiteQuery;

// Variant tracks in the VariantTrack table, each with its Object row, and
// their variants in the Variant table. Variants are written from an iterator
// through one prepared statement inside one transaction, so that a whole
// chromosome is stored in one pass with flat memory, and read back by
// position range or by page, always in the order they were written. A page
// anywhere in a track costs the same as the first: a track's variants are
// normally written in one run of row ids, and a page of such a track is read
// by row id rather than by skipping the rows before it.
class SQLiteVariantDbi : public GixVariantDbi, public SQLiteChildDBICommon {
public:
    explicit SQLiteVariantDbi(SQLiteDbi* dbi);
    ~SQLiteVariantDbi() override;

    void initSqlSchema(GixOpStatus& status) override;

    std::unique_ptr<GixDbiIterator<GixVariantTrack>> getVariantTracks(GixOpStatus& status) override;
    GixVariantTrack getVariantTrack(const GixDataId& id, GixOpStatus& status) override;

    // On error nothing is stored and `track` is left as it was.
    void createVariantTrack(GixVariantTrack& track, GixDbiIterator<GixVariant>& variants, const QString& folder,
                            GixOpStatus& status) override;
    // Refuses a track whose id is not a variant track id: its variants would
    // belong to no track.
    void addVariantsToTrack(const GixVariantTrack& track, GixDbiIterator<GixVariant>& variants,
                            GixOpStatus& status) override;
    void updateVariantTrack(const GixVariantTrack& track, GixOpStatus& status) override;

    std::unique_ptr<GixDbiIterator<GixVariant>> getVariants(const GixDataId& trackId, const GixRegion& region,
                                                            GixOpStatus& status) override;
    // By row id when the track's rows are one run of row ids, else by
    // skipping `offset` rows of the track's index.
    std::unique_ptr<GixDbiIterator<GixVariant>> getVariants(const GixDataId& trackId, qint64 offset, qint64 count,
                                                            GixOpStatus& status) override;
    qint64 countVariants(const GixDataId& trackId, GixOpStatus& status) override;
    // Both deletions or neither.
    void removeTrack(const GixDataId& trackId, GixOpStatus& status) override;
    // Drops what is known of the track's rows; whoever deletes them other
    // than through this interface (the removal of the track object) calls it,
    // or counts and reads of that id would return the rows of a later track
    // that takes their row ids.
    void forgetRowRun(const GixDataId& trackId);

    // Partial indexes of the Variant table, one by public id and one by
    // start, each over the track's rows alone.
    bool hasSearchIndexes(const GixDataId& trackId, GixOpStatus& status) override;
    void createSearchIndexes(const GixDataId& trackId, GixOpStatus& status) override;
    // Whoever removes a track's rows other than through removeTrack() (the
    // removal of the track object) calls it first.
    void dropSearchIndexes(const GixDataId& trackId, GixOpStatus& status);
    QList<GixVariantHit> findVariantsById(const GixDataId& trackId, const QString& publicId, int limit,
                                          GixOpStatus& status) override;
    QList<GixVariantHit> findVariantsInRange(const GixDataId& trackId, qint64 first, qint64 last, int limit,
                                             GixOpStatus& status) override;
    int createSortedView(const QList<GixVariantViewTrack>& tracks, GixVariantSortKey key, bool descending,
                         GixOpStatus& status) override;
    // The order's numbers are checked first; a cancel makes no view, and no
    // error.
    int createOrderedView(const QList<GixVariantViewTrack>& tracks, const QList<qint64>& order,
                          GixOpStatus& status) override;
    QList<GixTrackVariant> getSortedViewRows(int view, qint64 offset, qint64 count, GixOpStatus& status) override;
    qint64 getSortedViewRow(int view, const GixDataId& trackId, qint64 offset, GixOpStatus& status) override;
    void dropSortedView(int view, GixOpStatus& status) override;
    void releaseSortedView(int view) override;
    void dropReleasedSortedViews(GixOpStatus& status) override;

    // VariantRecordDbi::addVariantsWithRecords, once the records are known
    // to fit: `records` as long as `variants`, and the record tables there.
    void addVariantsWithRecords(const GixVariantTrack& track, const QList<GixVariant>& variants,
                                QList<GixVariantRecord>& records, GixOpStatus& status);
    // Removes the link rows and the records of the track's rows, as the
    // removal of those rows must: a later row that takes a removed row's id
    // would take its record or its link too. Whoever removes a track's rows
    // other than through removeTrack() (the removal of the track object)
    // calls it first.
    void removeRecordsOf(const GixDataId& trackId, GixOpStatus& status);

    // Where a track's rows lie in the Variant table.
    struct RowRun {
        qint64 firstRowId = 0;
        qint64 count = 0;
        // The rows are exactly the row ids firstRowId ... firstRowId + count - 1.
        bool contiguous = false;
        // Link rows may lie among the rows.
        bool linked = false;
    };
    // What a select yields as the record id: nothing (no record tables),
    // the row's own id, or its link's record where it has one.
    enum class RecordForm { None, OwnRow, Linked };
    // Read once per track and kept until the track is written to again.
    RowRun rowRun(const GixDataId& trackId, GixOpStatus& status);

private:
    // The steps of createVariantTrack inside its transaction.
    void storeTrack(GixVariantTrack& track, GixDbiIterator<GixVariant>& variants, const QString& folder,
                    GixOpStatus& status);
    // Inserts what `variants` yields into the track, stopping at an error or
    // a cancel, with the link rows of the variants' records; or, given
    // `records`, with records[i] as the record of the i-th variant, its id
    // set. The caller holds the transaction.
    void insertVariants(const GixDataId& trackId, GixDbiIterator<GixVariant>& variants,
                        QList<GixVariantRecord>* records, GixOpStatus& status);
    bool recordTablesExist();
    RecordForm recordForm(bool linked);

    QList<GixVariantHit> readHits(SQLiteQuery& query, const GixDataId& trackId, GixOpStatus& status);
    // The FROM clause of a search of the track: through its index `kind`
    // when it has it, else the whole table.
    QString searchSource(const GixDataId& trackId, const char* kind);
    bool checkView(int view, GixOpStatus& status);
    void dropPendingViews();
    qint64 orderedViewRow(int view, qint64 rowId, GixOpStatus& status);

    QMutex rowRunsLock;
    QHash<GixDataId, RowRun> rowRuns;
    QMutex viewsLock;
    int lastView = 0;
    // What a live view orders by, and each of its tracks' place in its list
    // and rank.
    struct SortedView {
        GixVariantSortKey key = GixVariantSortKey::StartPos;
        bool descending = false;
        QHash<GixDataId, std::pair<int, int>> tracks;
        qint64 rowCount = 0;
        // In an order that was given, not by a key.
        bool ordered = false;
        // Some of its rows have link rows; they are no other than when the
        // view was made.
        bool linked = false;
    };
    int createViewTables(const QList<GixVariantViewTrack>& tracks, GixOpStatus& status);
    int registerView(int view, const QList<GixVariantViewTrack>& tracks, SortedView& info, GixOpStatus& status);
    struct ViewPlace;
    static ViewPlace placeOf(const SortedView& info, SQLiteQuery& query);
    QHash<int, SortedView> views;
    QList<int> pendingDrops;
    // What is known of each track's search indexes.
    QHash<GixDataId, bool> searchIndexed;
};

} // namespace Gix
