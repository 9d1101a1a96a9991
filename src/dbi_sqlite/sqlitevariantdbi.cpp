#include "dbi_sqlite/sqlitevariantdbi.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "GixCore/globals/gixopstatus.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/recoverycheck.h"
#include "dbi_sqlite/sqliteconnection.h"
#include "dbi_sqlite/sqlitedbi.h"
#include "dbi_sqlite/sqlitel10n.h"
#include "dbi_sqlite/sqliteobjectdbi.h"
#include "dbi_sqlite/sqlitequery.h"
#include "dbi_sqlite/sqlitetransaction.h"
#include "dbi_sqlite/sqliteutils.h"
#include "dbi_sqlite/sqlrsiterator.h"

namespace Gix {

namespace {

// SQLite keeps each statement's text in sqlite_master, so every file carries
// exactly these texts, irregular blanks included.
const char* const kSchemaStatements[] = {
    " CREATE TABLE VariantTrack (object INTEGER, sequence INTEGER NOT NULL,  FOREIGN KEY(object) REFERENCES "
    "Object(id), FOREIGN KEY(sequence) REFERENCES Object(id)  )",
    "CREATE TABLE Variant(track INTEGER, startPos INTEGER, endPos INTEGER,  refData BLOB NOT NULL, obsData BLOB NOT "
    "NULL, publicId TEXT NOT NULL,  FOREIGN KEY(track) REFERENCES VariantTrack(object) )",
    // Every read selects by track.
    "CREATE INDEX Variant_track ON Variant(track)",
};

const char* const kSelectTracks = "SELECT object,sequence FROM VariantTrack ORDER BY rowid";
const char* const kSelectTrackSequence = "SELECT sequence FROM VariantTrack WHERE object = ?1";
const char* const kInsertTrack = "INSERT INTO VariantTrack(object, sequence) VALUES(?1, ?2)";
const char* const kUpdateTrack = "UPDATE VariantTrack SET sequence = ?1 WHERE object = ?2";
const char* const kInsertVariant =
    "INSERT INTO Variant(track, startPos, endPos, refData, obsData, publicId) VALUES(?1, ?2, ?3, ?4, ?5, ?6)";
// Variant rows have no key of their own; their row ids keep the order of
// insertion, which paging relies on to show the same rows on every call.
const char* const kSelectVariants =
    "SELECT startPos, endPos, refData, obsData, publicId FROM Variant WHERE track = ?1 ORDER BY rowid";
const char* const kSelectVariantsInRegion = "SELECT startPos, endPos, refData, obsData, publicId FROM Variant "
                                            "WHERE track = ?1 AND startPos >= ?2 AND startPos < ?3 ORDER BY rowid";
const char* const kSelectVariantPage = "SELECT startPos, endPos, refData, obsData, publicId FROM Variant "
                                       "WHERE track = ?1 ORDER BY rowid LIMIT ?2 OFFSET ?3";
const char* const kSelectVariantRun = "SELECT startPos, endPos, refData, obsData, publicId FROM Variant "
                                      "WHERE rowid >= ?1 AND rowid < ?2 ORDER BY rowid";
// Three subqueries: one aggregate of all three would read every row id of the
// track, while MIN and MAX alone are two index seeks and COUNT only counts.
const char* const kSelectRowRun = "SELECT (SELECT MIN(rowid) FROM Variant WHERE track = ?1), (SELECT MAX(rowid) FROM "
                                  "Variant WHERE track = ?1), (SELECT COUNT(*) FROM Variant WHERE track = ?1)";
const char* const kDeleteVariants = "DELETE FROM Variant WHERE track = ?1";

// The search indexes of a track, partial indexes named after it: a
// number of this database's, never outside input. The searches name them
// (INDEXED BY): without statistics the planner would take the track index.
const char* const kPublicIdIndex = "publicId";
const char* const kPositionIndex = "position";
const char* const kCountTrackIndexes =
    "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name IN (?1, ?2)";
const char* const kFindById = "SELECT rowid, startPos FROM %1 WHERE publicId = ?1 AND track = %2 "
                              "ORDER BY rowid LIMIT ?2";
const char* const kFindInRange = "SELECT rowid, startPos FROM %1 WHERE track = %2 AND startPos >= ?1 AND "
                                 "startPos <= ?2 ORDER BY startPos, rowid LIMIT ?3";
const char* const kCountRowsBefore = "SELECT COUNT(*) FROM Variant WHERE track = ?1 AND rowid < ?2";
const char* const kSelectRowIdAt = "SELECT rowid FROM Variant WHERE track = ?1 ORDER BY rowid LIMIT 1 OFFSET ?2";
const char* const kDeleteTrack = "DELETE FROM VariantTrack WHERE object = ?1";

constexpr qint64 kNoCount = -1;

// The columns of a Variant row, and the rows of one grouped insert.
constexpr int kVariantColumns = 6;
constexpr int kRowsPerInsert = 64;

QString multiRowInsert() {
    QString text = QStringLiteral("INSERT INTO Variant(track, startPos, endPos, refData, obsData, publicId) VALUES ");
    for (int row = 0; row < kRowsPerInsert; row++) {
        text += row == 0 ? QStringLiteral("(?,?,?,?,?,?)") : QStringLiteral(",(?,?,?,?,?,?)");
    }
    return text;
}

// The five value columns from `first` on; the track is bound apart.
void bindVariant(SQLiteQuery& query, int first, const GixVariant& variant) {
    query.bindInt64(first, variant.startPos);
    query.bindInt64(first + 1, variant.endPos);
    query.bindBlob(first + 2, variant.refData, false);
    query.bindBlob(first + 3, variant.obsData, false);
    query.bindString(first + 4, variant.publicId);
}

QString sql(const char* text) {
    return QString::fromLatin1(text);
}

// Only the id and the sequence: the object's name and version stay unread.
class SimpleVariantTrackLoader : public SqlRSLoader<GixVariantTrack> {
public:
    GixVariantTrack load(SQLiteQuery& query) override {
        GixVariantTrack track;
        track.id = query.getDataId(0, GixDataTypes::VariantTrack);
        track.sequence = query.getDataId(1, GixDataTypes::Sequence);
        return track;
    }
};

class SimpleVariantLoader : public SqlRSLoader<GixVariant> {
public:
    GixVariant load(SQLiteQuery& query) override {
        GixVariant variant;
        variant.startPos = query.getInt64(0);
        variant.endPos = query.getInt64(1);
        variant.refData = query.getBlob(2);
        variant.obsData = query.getBlob(3);
        variant.publicId = query.getString(4);
        return variant;
    }
};

std::unique_ptr<GixDbiIterator<GixVariant>> variantIterator(std::unique_ptr<SQLiteQuery> query,
                                                            GixOpStatus& status) {
    if (status.hasError()) {
        return nullptr;
    }
    return std::make_unique<SqlRSIterator<GixVariant>>(std::move(query), std::make_unique<SimpleVariantLoader>(),
                                                       nullptr, GixVariant());
}

// The rows with ids `first` ... `end` - 1, straight from the table.
std::unique_ptr<GixDbiIterator<GixVariant>> rowIdRangeIterator(qint64 first, qint64 end, SQLiteConnection* connection,
                                                               GixOpStatus& status) {
    auto query = std::make_unique<SQLiteQuery>(sql(kSelectVariantRun), connection, status);
    query->bindInt64(1, first);
    query->bindInt64(2, end);
    return variantIterator(std::move(query), status);
}

QString searchIndexName(const char* kind, const GixDataId& trackId) {
    return QStringLiteral("Variant_%1_%2").arg(QLatin1String(kind)).arg(dbIdOf(trackId));
}

// A sorted view's tables in the temporary database, named after the view's
// id: a number this class hands out, never outside input.
QString viewTable(int view) {
    return QStringLiteral("temp.VariantOrder%1").arg(view);
}

QString viewTracksTable(int view) {
    return QStringLiteral("temp.VariantOrderTracks%1").arg(view);
}

QString sortColumn(GixVariantSortKey key) {
    switch (key) {
    case GixVariantSortKey::PublicId:
        return QStringLiteral("v.publicId");
    case GixVariantSortKey::StartPos:
        return QStringLiteral("v.startPos");
    case GixVariantSortKey::TrackRank:
        return QStringLiteral("t.rank");
    case GixVariantSortKey::RefData:
        return QStringLiteral("v.refData");
    case GixVariantSortKey::ObsData:
        return QStringLiteral("v.obsData");
    }
    return QStringLiteral("v.rowid");
}

} // namespace

SQLiteVariantDbi::SQLiteVariantDbi(SQLiteDbi* dbi)
    : GixVariantDbi(dbi), SQLiteChildDBICommon(dbi) {
}

SQLiteVariantDbi::~SQLiteVariantDbi() = default;

void SQLiteVariantDbi::initSqlSchema(GixOpStatus& status) {
    for (const char* statement : kSchemaStatements) {
        SQLiteQuery(sql(statement), connection, status).update();
    }
}

std::unique_ptr<GixDbiIterator<GixVariantTrack>> SQLiteVariantDbi::getVariantTracks(GixOpStatus& status) {
    if (status.hasError()) {
        return nullptr;
    }
    auto query = std::make_unique<SQLiteQuery>(sql(kSelectTracks), connection, status);
    if (status.hasError()) {
        return nullptr;
    }
    return std::make_unique<SqlRSIterator<GixVariantTrack>>(
        std::move(query), std::make_unique<SimpleVariantTrackLoader>(), nullptr, GixVariantTrack());
}

GixVariantTrack SQLiteVariantDbi::getVariantTrack(const GixDataId& id, GixOpStatus& status) {
    if (status.hasError() || !checkDataIdType(id, GixDataTypes::VariantTrack, status)) {
        return GixVariantTrack();
    }
    GixVariantTrack track;
    dbi->getSQLiteObjectDbi()->readObject(track, id, status);
    if (status.isCanceledOrFailed()) {
        return status.hasError() ? GixVariantTrack() : track;
    }
    SQLiteQuery query(sql(kSelectTrackSequence), connection, status);
    query.bindDataId(1, id);
    if (query.step()) {
        track.sequence = query.getDataId(0, GixDataTypes::Sequence);
        query.ensureDone();
    }
    return status.hasError() ? GixVariantTrack() : track;
}

void SQLiteVariantDbi::createVariantTrack(GixVariantTrack& track, GixDbiIterator<GixVariant>& variants,
                                          const QString& folder, GixOpStatus& status) {
    if (status.hasError()) {
        return;
    }
    if (track.sequence.isEmpty()) {
        status.setError(SQLiteL10N::tr("Sequence object is not set!"));
        return;
    }
    const GixVariantTrack unstored = track;
    storeTrack(track, variants, folder, status);
    // Also after a failed commit, which comes only once storeTrack returned.
    if (status.hasError()) {
        track = unstored;
    }
}

void SQLiteVariantDbi::storeTrack(GixVariantTrack& track, GixDbiIterator<GixVariant>& variants,
                                  const QString& folder, GixOpStatus& status) {
    SQLiteTransaction transaction(connection, status);
    dbi->getSQLiteObjectDbi()->createObject(track, folder, SQLiteObjectDbi::TopLevelRank, status);
    RECOVERY_CHECK(!status.hasError(), status.getError());

    SQLiteQuery insert(sql(kInsertTrack), connection, status);
    insert.bindDataId(1, track.id);
    insert.bindDataId(2, track.sequence);
    insert.update();
    RECOVERY_CHECK(!status.hasError(), status.getError());

    insertVariants(track.id, variants, status);
}

void SQLiteVariantDbi::addVariantsToTrack(const GixVariantTrack& track, GixDbiIterator<GixVariant>& variants,
                                          GixOpStatus& status) {
    if (status.hasError()) {
        return;
    }
    if (track.sequence.isEmpty()) {
        status.setError(SQLiteL10N::tr("Sequence object is not set!"));
        return;
    }
    if (typeOf(track.id) != GixDataTypes::VariantTrack) {
        status.setError(SQLiteL10N::tr("Illegal data type: %1, expected %2")
                            .arg(QString::number(typeOf(track.id)), QString::number(GixDataTypes::VariantTrack)));
        return;
    }
    SQLiteTransaction transaction(connection, status);
    insertVariants(track.id, variants, status);
}

void SQLiteVariantDbi::insertVariants(const GixDataId& trackId, GixDbiIterator<GixVariant>& variants,
                                      GixOpStatus& status) {
    forgetRowRun(trackId);
    // Rows go in groups through one statement of many rows, which costs
    // SQLite far less per row than a statement per row; the rest one by one.
    // The track stays bound, and the variants outlive their step, so their
    // bytes need no copy.
    SQLiteQuery groupInsert(multiRowInsert(), connection, status);
    for (int row = 0; row < kRowsPerInsert; row++) {
        groupInsert.bindDataId(row * kVariantColumns + 1, trackId);
    }
    SQLiteQuery insert(sql(kInsertVariant), connection, status);
    insert.bindDataId(1, trackId);
    QList<GixVariant> group;
    group.reserve(kRowsPerInsert);
    while (!status.isCanceledOrFailed()) {
        group.clear();
        // A cancel stops the reading; what was read before it is stored.
        while (group.size() < kRowsPerInsert && variants.hasNext() && !status.isCanceled()) {
            group.append(variants.next());
        }
        if (group.isEmpty()) {
            break;
        }
        if (group.size() == kRowsPerInsert) {
            groupInsert.reset(false);
            for (int row = 0; row < kRowsPerInsert; row++) {
                bindVariant(groupInsert, row * kVariantColumns + 2, group.at(row));
            }
            groupInsert.update();
            continue;
        }
        for (const GixVariant& variant : std::as_const(group)) {
            insert.reset(false);
            bindVariant(insert, 2, variant);
            insert.update();
            if (status.hasError()) {
                break;
            }
        }
    }
    // A page read meanwhile may have seen part of the rows.
    forgetRowRun(trackId);
    RECOVERY_CHECK(!status.hasError(), status.getError());
}

void SQLiteVariantDbi::updateVariantTrack(const GixVariantTrack& track, GixOpStatus& status) {
    if (status.hasError()) {
        return;
    }
    SQLiteQuery query(sql(kUpdateTrack), connection, status);
    query.bindDataId(1, track.sequence);
    query.bindDataId(2, track.id);
    query.update();
}

std::unique_ptr<GixDbiIterator<GixVariant>> SQLiteVariantDbi::getVariants(const GixDataId& trackId,
                                                                          const GixRegion& region,
                                                                          GixOpStatus& status) {
    if (status.hasError()) {
        return nullptr;
    }
    if (region.isWhole()) {
        // A run of row ids is read straight from the table, not through the
        // track index and a lookup per row.
        const RowRun run = rowRun(trackId, status);
        if (status.hasError()) {
            return nullptr;
        }
        if (run.contiguous) {
            return rowIdRangeIterator(run.firstRowId, run.firstRowId + run.count, connection, status);
        }
        auto query = std::make_unique<SQLiteQuery>(sql(kSelectVariants), connection, status);
        query->bindDataId(1, trackId);
        return variantIterator(std::move(query), status);
    }
    auto query = std::make_unique<SQLiteQuery>(sql(kSelectVariantsInRegion), connection, status);
    query->bindDataId(1, trackId);
    query->bindInt64(2, region.start);
    query->bindInt64(3, region.endPos());
    return variantIterator(std::move(query), status);
}

std::unique_ptr<GixDbiIterator<GixVariant>> SQLiteVariantDbi::getVariants(const GixDataId& trackId, qint64 offset,
                                                                          qint64 count, GixOpStatus& status) {
    if (status.hasError()) {
        return nullptr;
    }
    const RowRun run = rowRun(trackId, status);
    if (status.hasError()) {
        return nullptr;
    }
    if (run.contiguous) {
        // The range stops at the track's last row, as LIMIT and OFFSET over
        // the track would: a negative count, like LIMIT's, sets no limit.
        const qint64 end = run.firstRowId + run.count;
        const qint64 first = std::min(end, run.firstRowId + std::max<qint64>(offset, 0));
        return rowIdRangeIterator(first, count < 0 || count > end - first ? end : first + count, connection, status);
    }
    auto query = std::make_unique<SQLiteQuery>(sql(kSelectVariantPage), connection, status);
    query->bindDataId(1, trackId);
    query->bindInt64(2, count);
    query->bindInt64(3, offset);
    return variantIterator(std::move(query), status);
}

SQLiteVariantDbi::RowRun SQLiteVariantDbi::rowRun(const GixDataId& trackId, GixOpStatus& status) {
    {
        QMutexLocker locker(&rowRunsLock);
        const auto known = rowRuns.constFind(trackId);
        if (known != rowRuns.constEnd()) {
            return *known;
        }
    }
    SQLiteQuery query(sql(kSelectRowRun), connection, status);
    query.bindDataId(1, trackId);
    RowRun run;
    if (query.step()) {
        run.count = query.getInt64(2);
        run.firstRowId = query.getInt64(0);
        run.contiguous = run.count > 0 && query.getInt64(1) - run.firstRowId + 1 == run.count;
        query.ensureDone();
    }
    // Inside a transaction the rows read may yet be rolled back, and a
    // track created afterwards may get the same id.
    if (!status.hasError() && sqlite3_get_autocommit(connection->handle) != 0) {
        QMutexLocker locker(&rowRunsLock);
        rowRuns.insert(trackId, run);
    }
    return run;
}

void SQLiteVariantDbi::forgetRowRun(const GixDataId& trackId) {
    QMutexLocker locker(&rowRunsLock);
    rowRuns.remove(trackId);
}

qint64 SQLiteVariantDbi::countVariants(const GixDataId& trackId, GixOpStatus& status) {
    if (status.hasError()) {
        return kNoCount;
    }
    // The count comes with the row run, which paging reads anyway.
    const RowRun run = rowRun(trackId, status);
    return status.hasError() ? kNoCount : run.count;
}

void SQLiteVariantDbi::removeTrack(const GixDataId& trackId, GixOpStatus& status) {
    if (status.hasError()) {
        return;
    }
    forgetRowRun(trackId);
    SQLiteTransaction transaction(connection, status);
    // First, or the deletion would keep them up to date row by row.
    dropSearchIndexes(trackId, status);
    RECOVERY_CHECK(!status.hasError(), status.getError());
    SQLiteQuery variantsDelete(sql(kDeleteVariants), connection, status);
    variantsDelete.bindDataId(1, trackId);
    variantsDelete.update();
    RECOVERY_CHECK(!status.hasError(), status.getError());

    SQLiteQuery trackDelete(sql(kDeleteTrack), connection, status);
    trackDelete.bindDataId(1, trackId);
    trackDelete.update();
    RECOVERY_CHECK(!status.hasError(), status.getError());
}

bool SQLiteVariantDbi::hasSearchIndexes(const GixDataId& trackId, GixOpStatus& status) {
    if (status.hasError()) {
        return false;
    }
    {
        QMutexLocker locker(&viewsLock);
        const auto known = searchIndexed.constFind(trackId);
        if (known != searchIndexed.constEnd()) {
            return *known;
        }
    }
    SQLiteQuery query(sql(kCountTrackIndexes), connection, status);
    query.bindString(1, searchIndexName(kPublicIdIndex, trackId));
    query.bindString(2, searchIndexName(kPositionIndex, trackId));
    const bool indexed = query.selectInt64(0) == 2;
    if (status.hasError()) {
        return false;
    }
    QMutexLocker locker(&viewsLock);
    searchIndexed.insert(trackId, indexed);
    return indexed;
}

void SQLiteVariantDbi::createSearchIndexes(const GixDataId& trackId, GixOpStatus& status) {
    if (status.hasError() || hasSearchIndexes(trackId, status) || status.hasError()) {
        return;
    }
    // One commit each: a transaction over both would hold the pages of the
    // first in memory while the second is sorted. A track with one of them
    // gets the other at the next call.
    const qint64 track = dbIdOf(trackId);
    SQLiteQuery(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON Variant(publicId) WHERE track = %2")
                    .arg(searchIndexName(kPublicIdIndex, trackId))
                    .arg(track),
                connection, status)
        .update();
    SQLiteQuery(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON Variant(startPos) WHERE track = %2")
                    .arg(searchIndexName(kPositionIndex, trackId))
                    .arg(track),
                connection, status)
        .update();
    // Known only once committed: a rollback takes the indexes back.
    QMutexLocker locker(&viewsLock);
    searchIndexed.remove(trackId);
}

void SQLiteVariantDbi::dropSearchIndexes(const GixDataId& trackId, GixOpStatus& status) {
    for (const char* kind : {kPublicIdIndex, kPositionIndex}) {
        SQLiteQuery(QStringLiteral("DROP INDEX IF EXISTS %1").arg(searchIndexName(kind, trackId)), connection, status)
            .update();
    }
    QMutexLocker locker(&viewsLock);
    searchIndexed.remove(trackId);
}

QString SQLiteVariantDbi::searchSource(const GixDataId& trackId, const char* kind) {
    GixOpStatusImpl probe;
    if (!hasSearchIndexes(trackId, probe)) {
        return QStringLiteral("Variant");
    }
    return QStringLiteral("Variant INDEXED BY %1").arg(searchIndexName(kind, trackId));
}

QList<GixVariantHit> SQLiteVariantDbi::findVariantsById(const GixDataId& trackId, const QString& publicId, int limit,
                                                        GixOpStatus& status) {
    if (status.hasError()) {
        return {};
    }
    SQLiteQuery query(
        QString::fromLatin1(kFindById).arg(searchSource(trackId, kPublicIdIndex)).arg(dbIdOf(trackId)),
        connection, status);
    query.bindString(1, publicId);
    query.bindInt64(2, limit);
    return readHits(query, trackId, status);
}

QList<GixVariantHit> SQLiteVariantDbi::findVariantsInRange(const GixDataId& trackId, qint64 first, qint64 last,
                                                           int limit, GixOpStatus& status) {
    if (status.hasError()) {
        return {};
    }
    SQLiteQuery query(
        QString::fromLatin1(kFindInRange).arg(searchSource(trackId, kPositionIndex)).arg(dbIdOf(trackId)),
        connection, status);
    query.bindInt64(1, first);
    query.bindInt64(2, last);
    query.bindInt64(3, limit);
    return readHits(query, trackId, status);
}

// The query yields row id and start position.
QList<GixVariantHit> SQLiteVariantDbi::readHits(SQLiteQuery& query, const GixDataId& trackId, GixOpStatus& status) {
    QList<std::pair<qint64, qint64>> rows;
    while (query.step()) {
        rows.append({query.getInt64(0), query.getInt64(1)});
    }
    if (status.hasError()) {
        return {};
    }
    const RowRun run = rowRun(trackId, status);
    QList<GixVariantHit> hits;
    for (const auto& [rowId, startPos] : std::as_const(rows)) {
        if (status.hasError()) {
            return {};
        }
        qint64 offset = rowId - run.firstRowId;
        if (!run.contiguous) {
            SQLiteQuery count(sql(kCountRowsBefore), connection, status);
            count.bindDataId(1, trackId);
            count.bindInt64(2, rowId);
            offset = count.selectInt64(0);
        }
        hits.append(GixVariantHit{offset, startPos});
    }
    return status.hasError() ? QList<GixVariantHit>() : hits;
}

// The view's rows are the row ids of its table, from 1 on, in view order:
// one INSERT ... SELECT sorts and numbers them.
int SQLiteVariantDbi::createSortedView(const QList<GixVariantViewTrack>& tracks, GixVariantSortKey key,
                                       bool descending, GixOpStatus& status) {
    if (status.hasError()) {
        return 0;
    }
    int view = 0;
    {
        QMutexLocker locker(&viewsLock);
        view = ++lastView;
    }
    dropPendingViews();
    const QString orderTable = viewTable(view);
    const QString tracksTable = viewTracksTable(view);
    SQLiteQuery(QStringLiteral("CREATE TABLE %1(track INTEGER PRIMARY KEY, listIndex INTEGER NOT NULL, rank INTEGER "
                               "NOT NULL)")
                    .arg(tracksTable),
                connection, status)
        .update();
    SQLiteQuery(QStringLiteral("CREATE TABLE %1(row INTEGER PRIMARY KEY, vrow INTEGER NOT NULL)").arg(orderTable),
                connection, status)
        .update();
    {
        SQLiteQuery insert(QStringLiteral("INSERT OR IGNORE INTO %1(track, listIndex, rank) VALUES(?1, ?2, ?3)")
                               .arg(tracksTable),
                           connection, status);
        for (int index = 0; index < tracks.size() && !status.hasError(); index++) {
            insert.reset();
            insert.bindDataId(1, tracks.at(index).track);
            insert.bindInt64(2, index);
            insert.bindInt64(3, tracks.at(index).rank);
            insert.update();
        }
    }
    const QString direction = descending ? QStringLiteral(" DESC") : QString();
    const QString rankFirst = key == GixVariantSortKey::StartPos ? QStringLiteral("t.rank%1, ").arg(direction) : QString();
    SQLiteQuery(QStringLiteral("INSERT INTO %1(vrow) SELECT v.rowid FROM Variant v JOIN %2 t ON v.track = t.track "
                               "ORDER BY %5%3%4, t.listIndex%4, v.rowid%4")
                    .arg(orderTable, tracksTable, sortColumn(key), direction, rankFirst),
                connection, status)
        .update();
    SortedView info{key, descending, {}, 0};
    // Rows 1 ... N: the largest row id is the count.
    info.rowCount = SQLiteQuery(QStringLiteral("SELECT MAX(row) FROM %1").arg(orderTable), connection, status)
                        .selectInt64(0);
    if (status.hasError()) {
        GixOpStatusImpl dropStatus;
        dropSortedView(view, dropStatus);
        return 0;
    }
    for (int index = 0; index < tracks.size(); index++) {
        if (!info.tracks.contains(tracks.at(index).track)) {
            info.tracks.insert(tracks.at(index).track, {index, tracks.at(index).rank});
        }
    }
    QMutexLocker locker(&viewsLock);
    views.insert(view, info);
    return view;
}

// Where a variant stands in a sorted view's order: its key, then its
// track's place in the view's list, then its row id. Text and bytes compare
// as SQLite's BINARY collation does, byte by byte.
struct SQLiteVariantDbi::ViewPlace {
    // The track's rank, where it comes before the key.
    int rank = 0;
    qint64 number = 0;
    QByteArray bytes;
    int listIndex = 0;
    qint64 rowId = 0;

    int compare(const ViewPlace& other) const {
        if (rank != other.rank) {
            return rank < other.rank ? -1 : 1;
        }
        const int byKey = number != other.number ? (number < other.number ? -1 : 1) : bytes.compare(other.bytes);
        if (byKey != 0) {
            return byKey;
        }
        if (listIndex != other.listIndex) {
            return listIndex < other.listIndex ? -1 : 1;
        }
        return rowId == other.rowId ? 0 : (rowId < other.rowId ? -1 : 1);
    }
};

// The query yields the key column, the track and the row id.
SQLiteVariantDbi::ViewPlace SQLiteVariantDbi::placeOf(const SortedView& info, SQLiteQuery& query) {
    ViewPlace place;
    const auto track = info.tracks.value(query.getDataId(1, GixDataTypes::VariantTrack));
    place.listIndex = track.first;
    place.rowId = query.getInt64(2);
    switch (info.key) {
    case GixVariantSortKey::StartPos:
        place.rank = track.second;
        place.number = query.getInt64(0);
        break;
    case GixVariantSortKey::TrackRank:
        place.number = track.second;
        break;
    default:
        place.bytes = query.getBlob(0);
        break;
    }
    return place;
}

QList<GixTrackVariant> SQLiteVariantDbi::getSortedViewRows(int view, qint64 offset, qint64 count,
                                                           GixOpStatus& status) {
    if (status.hasError() || !checkView(view, status)) {
        return {};
    }
    SQLiteQuery query(QStringLiteral("SELECT v.startPos, v.endPos, v.refData, v.obsData, v.publicId, v.track FROM %1 "
                                     "o JOIN Variant v ON v.rowid = o.vrow WHERE o.row > ?1 AND o.row <= ?2 ORDER "
                                     "BY o.row")
                          .arg(viewTable(view)),
                      connection, status);
    const qint64 first = std::max<qint64>(offset, 0);
    query.bindInt64(1, first);
    query.bindInt64(2, count < 0 ? std::numeric_limits<qint64>::max() : first + count);
    SimpleVariantLoader loader;
    QList<GixTrackVariant> rows;
    while (query.step()) {
        rows.append(GixTrackVariant{query.getDataId(5, GixDataTypes::VariantTrack), loader.load(query)});
    }
    return status.hasError() ? QList<GixTrackVariant>() : rows;
}

// The index from variant to row is built at the first such question: a
// view that is only scrolled never pays for it.
qint64 SQLiteVariantDbi::getSortedViewRow(int view, const GixDataId& trackId, qint64 offset, GixOpStatus& status) {
    if (status.hasError() || !checkView(view, status) || offset < 0) {
        return -1;
    }
    const RowRun run = rowRun(trackId, status);
    if (status.hasError() || offset >= run.count) {
        return -1;
    }
    qint64 rowId = run.firstRowId + offset;
    if (!run.contiguous) {
        SQLiteQuery query(sql(kSelectRowIdAt), connection, status);
        query.bindDataId(1, trackId);
        query.bindInt64(2, offset);
        rowId = query.selectInt64(-1);
    }
    SortedView info;
    {
        QMutexLocker locker(&viewsLock);
        info = views.value(view);
    }
    // The column the view sorts by; the track's rank is the view's own.
    const QString keyColumn = info.key == GixVariantSortKey::TrackRank ? QStringLiteral("v.rowid") : sortColumn(info.key);
    SQLiteQuery target(QStringLiteral("SELECT %1, v.track, v.rowid FROM Variant v WHERE v.rowid = ?1").arg(keyColumn),
                       connection, status);
    target.bindInt64(1, rowId);
    if (!target.step()) {
        return -1;
    }
    const ViewPlace wanted = placeOf(info, target);
    target.ensureDone();
    // The rows are in the order of their places: a binary search over them
    // finds the variant's row in a few reads, with no index to build.
    SQLiteQuery probe(QStringLiteral("SELECT %1, v.track, v.rowid FROM %2 o JOIN Variant v ON v.rowid = o.vrow WHERE "
                                     "o.row = ?1")
                          .arg(keyColumn, viewTable(view)),
                      connection, status);
    qint64 low = 0;
    qint64 high = info.rowCount;
    while (low < high && !status.hasError()) {
        const qint64 middle = low + (high - low) / 2;
        probe.reset();
        probe.bindInt64(1, middle + 1);
        if (!probe.step()) {
            return -1;
        }
        const int order = placeOf(info, probe).compare(wanted) * (info.descending ? -1 : 1);
        if (order == 0) {
            return middle;
        }
        if (order < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return -1;
}

void SQLiteVariantDbi::dropSortedView(int view, GixOpStatus& status) {
    releaseSortedView(view);
    dropPendingViews();
    Q_UNUSED(status);
}

void SQLiteVariantDbi::releaseSortedView(int view) {
    QMutexLocker locker(&viewsLock);
    if (views.remove(view)) {
        pendingDrops.append(view);
    }
}

void SQLiteVariantDbi::dropReleasedSortedViews(GixOpStatus& status) {
    dropPendingViews();
    Q_UNUSED(status);
}

// A table cannot be dropped while a statement of the connection reads, which
// another thread's may: what fails is dropped at a later turn. Nor does a
// drop wait for another thread's transaction, which holds the connection's
// lock for as long as it runs (a filter's or an import's): a view that goes
// on the GUI thread would freeze it meanwhile, so the drops stay pending
// until a later call finds the connection free.
void SQLiteVariantDbi::dropPendingViews() {
    if (!connection->lock.tryLock()) {
        return;
    }
    QList<int> drops;
    {
        QMutexLocker locker(&viewsLock);
        drops.swap(pendingDrops);
    }
    QList<int> failed;
    for (int view : std::as_const(drops)) {
        GixOpStatusImpl dropStatus;
        SQLiteQuery(QStringLiteral("DROP TABLE IF EXISTS %1").arg(viewTable(view)), connection, dropStatus).update();
        SQLiteQuery(QStringLiteral("DROP TABLE IF EXISTS %1").arg(viewTracksTable(view)), connection, dropStatus)
            .update();
        if (dropStatus.hasError()) {
            failed.append(view);
        }
    }
    connection->lock.unlock();
    QMutexLocker locker(&viewsLock);
    pendingDrops.append(failed);
}

bool SQLiteVariantDbi::checkView(int view, GixOpStatus& status) {
    QMutexLocker locker(&viewsLock);
    if (!views.contains(view)) {
        status.setError(SQLiteL10N::tr("No sorted view %1").arg(view));
        return false;
    }
    return true;
}

} // namespace Gix
