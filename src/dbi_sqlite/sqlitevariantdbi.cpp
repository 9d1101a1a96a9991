#include "dbi_sqlite/sqlitevariantdbi.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "GixCore/dbi/buffereddbiiterator.h"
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
#include "dbi_sqlite/sqlitevariantrecorddbi.h"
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
// Each select has three forms (variantSelect): without the record tables
// it yields no record id; with them, the row's own id for rows that have no
// link rows (an imported track's) and otherwise the link's record, through a
// join on the link table's key, which is left out where it would find
// nothing, as it costs a lookup per row.
const char* const kSelectVariants = "SELECT v.startPos, v.endPos, v.refData, v.obsData, v.publicId%1 FROM Variant "
                                    "v%2 WHERE v.track = ?1 ORDER BY v.rowid";
const char* const kSelectVariantsInRegion =
    "SELECT v.startPos, v.endPos, v.refData, v.obsData, v.publicId%1 FROM Variant v%2 "
    "WHERE v.track = ?1 AND v.startPos >= ?2 AND v.startPos < ?3 ORDER BY v.rowid";
const char* const kSelectVariantPage = "SELECT v.startPos, v.endPos, v.refData, v.obsData, v.publicId%1 FROM "
                                       "Variant v%2 WHERE v.track = ?1 ORDER BY v.rowid LIMIT ?2 OFFSET ?3";
const char* const kSelectVariantRun = "SELECT v.startPos, v.endPos, v.refData, v.obsData, v.publicId%1 FROM Variant "
                                      "v%2 WHERE v.rowid >= ?1 AND v.rowid < ?2 ORDER BY v.rowid";
const char* const kOwnRecordColumn = ", v.rowid";
const char* const kLinkedRecordColumn = ", COALESCE(l.record, v.rowid)";
const char* const kRecordJoin = " LEFT JOIN VariantRecordLink l ON l.row = v.rowid";
const char* const kSelectAnyLink = "SELECT EXISTS(SELECT 1 FROM VariantRecordLink WHERE row >= ?1 AND row <= ?2)";
const char* const kInsertLink = "INSERT INTO VariantRecordLink(row, record) VALUES(?1, ?2)";
const char* const kInsertRecord =
    "INSERT INTO VariantRecord(id, file, kinds, site, samples) VALUES(?1, ?2, ?3, ?4, ?5)";
const char* const kDeleteLinkRun = "DELETE FROM VariantRecordLink WHERE row >= ?1 AND row < ?2";
const char* const kDeleteRecordRun = "DELETE FROM VariantRecord WHERE id >= ?1 AND id < ?2";
const char* const kDeleteTrackLinks =
    "DELETE FROM VariantRecordLink WHERE row IN (SELECT rowid FROM Variant WHERE track = ?1)";
const char* const kDeleteTrackRecords =
    "DELETE FROM VariantRecord WHERE id IN (SELECT rowid FROM Variant WHERE track = ?1)";
const char* const kSelectTrackRowIds = "SELECT rowid FROM Variant WHERE track = ?1 ORDER BY rowid";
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

// The columns of a Variant row, of a link and of a record, and the rows of
// one grouped insert.
constexpr int kVariantColumns = 6;
constexpr int kLinkColumns = 2;
constexpr int kRecordColumns = 5;
constexpr int kRowsPerInsert = 64;
// The rows of one insert into a view's order table, one number each.
constexpr int kOrderRowsPerInsert = 500;

// `columns` and `rowCount` groups of `width` parameters; our own constants.
QString multiRowInsert(const QString& columns, int width, int rowCount) {
    QString group = QStringLiteral("(?");
    for (int column = 1; column < width; column++) {
        group += QStringLiteral(",?");
    }
    group += QLatin1Char(')');
    QString text = QStringLiteral("INSERT INTO %1 VALUES ").arg(columns);
    for (int row = 0; row < rowCount; row++) {
        text += row == 0 ? group : QLatin1Char(',') + group;
    }
    return text;
}

QString multiRowVariantInsert() {
    return multiRowInsert(QStringLiteral("Variant(track, startPos, endPos, refData, obsData, publicId)"),
                          kVariantColumns, kRowsPerInsert);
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

using RecordForm = SQLiteVariantDbi::RecordForm;

// The column list's end and the join of a select of `form`.
std::pair<QLatin1String, QLatin1String> recordSelectParts(RecordForm form) {
    switch (form) {
    case RecordForm::OwnRow:
        return {QLatin1String(kOwnRecordColumn), QLatin1String()};
    case RecordForm::Linked:
        return {QLatin1String(kLinkedRecordColumn), QLatin1String(kRecordJoin)};
    case RecordForm::None:
        break;
    }
    return {QLatin1String(), QLatin1String()};
}

QString variantSelect(const char* text, RecordForm form) {
    const auto [column, join] = recordSelectParts(form);
    return QString::fromLatin1(text).arg(column, join);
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

// The five columns of a variant from column 0 on, and its record id from
// `recordColumn` unless that is negative.
class SimpleVariantLoader : public SqlRSLoader<GixVariant> {
public:
    explicit SimpleVariantLoader(int recordColumn)
        : recordColumn(recordColumn) {
    }

    GixVariant load(SQLiteQuery& query) override {
        GixVariant variant;
        variant.startPos = query.getInt64(0);
        variant.endPos = query.getInt64(1);
        variant.refData = query.getBlob(2);
        variant.obsData = query.getBlob(3);
        variant.publicId = query.getString(4);
        if (recordColumn >= 0) {
            variant.recordId = query.getInt64(recordColumn);
        }
        return variant;
    }

private:
    int recordColumn;
};

constexpr int kNoRecordColumn = -1;
// Where variantSelect() puts the record id.
constexpr int kSelectRecordColumn = 5;

std::unique_ptr<GixDbiIterator<GixVariant>> variantIterator(std::unique_ptr<SQLiteQuery> query, RecordForm form,
                                                            GixOpStatus& status) {
    if (status.hasError()) {
        return nullptr;
    }
    return std::make_unique<SqlRSIterator<GixVariant>>(
        std::move(query),
        std::make_unique<SimpleVariantLoader>(form == RecordForm::None ? kNoRecordColumn : kSelectRecordColumn),
        nullptr, GixVariant());
}

// The rows with ids `first` ... `end` - 1, straight from the table.
std::unique_ptr<GixDbiIterator<GixVariant>> rowIdRangeIterator(qint64 first, qint64 end, RecordForm form,
                                                               SQLiteConnection* connection, GixOpStatus& status) {
    auto query = std::make_unique<SQLiteQuery>(variantSelect(kSelectVariantRun, form), connection, status);
    query->bindInt64(1, first);
    query->bindInt64(2, end);
    return variantIterator(std::move(query), form, status);
}

// Link rows and records wait here until a grouped insert is full; the rest
// go one by one when flushed. The records' bytes are the caller's and stay
// unchanged while they wait, so they are bound in place.
class PendingRows {
public:
    PendingRows(const char* columns, const char* singleInsert, int width, SQLiteConnection* connection)
        : columns(columns), singleInsert(singleInsert), width(width), connection(connection) {
    }

    // Binds one row's parameters from `first` on.
    using Binder = std::function<void(SQLiteQuery& query, int first)>;

    void add(Binder binder, GixOpStatus& status) {
        pending.push_back(std::move(binder));
        if (static_cast<int>(pending.size()) < kRowsPerInsert) {
            return;
        }
        if (groupInsert == nullptr) {
            groupInsert = std::make_unique<SQLiteQuery>(
                multiRowInsert(QLatin1String(columns), width, kRowsPerInsert), connection, status);
        }
        groupInsert->reset(false);
        for (int row = 0; row < kRowsPerInsert; row++) {
            pending.at(row)(*groupInsert, row * width + 1);
        }
        groupInsert->update();
        pending.clear();
    }

    void flush(GixOpStatus& status) {
        if (pending.empty() || status.hasError()) {
            pending.clear();
            return;
        }
        SQLiteQuery insert(sql(singleInsert), connection, status);
        for (const Binder& binder : pending) {
            insert.reset(false);
            binder(insert, 1);
            insert.update();
        }
        pending.clear();
    }

private:
    const char* columns;
    const char* singleInsert;
    int width;
    SQLiteConnection* connection;
    std::vector<Binder> pending;
    std::unique_ptr<SQLiteQuery> groupInsert;
};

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

    insertVariants(track.id, variants, nullptr, status);
}

namespace {

// A stored track of variants, on a sequence: what an append needs. False,
// with the error set, otherwise.
bool canAppendTo(const GixVariantTrack& track, GixOpStatus& status) {
    if (status.hasError()) {
        return false;
    }
    if (track.sequence.isEmpty()) {
        status.setError(SQLiteL10N::tr("Sequence object is not set!"));
        return false;
    }
    if (typeOf(track.id) != GixDataTypes::VariantTrack) {
        status.setError(SQLiteL10N::tr("Illegal data type: %1, expected %2")
                            .arg(QString::number(typeOf(track.id)), QString::number(GixDataTypes::VariantTrack)));
        return false;
    }
    return true;
}

} // namespace

void SQLiteVariantDbi::addVariantsToTrack(const GixVariantTrack& track, GixDbiIterator<GixVariant>& variants,
                                          GixOpStatus& status) {
    if (!canAppendTo(track, status)) {
        return;
    }
    SQLiteTransaction transaction(connection, status);
    insertVariants(track.id, variants, nullptr, status);
}

void SQLiteVariantDbi::addVariantsWithRecords(const GixVariantTrack& track, const QList<GixVariant>& variants,
                                              QList<GixVariantRecord>& records, GixOpStatus& status) {
    if (!canAppendTo(track, status)) {
        return;
    }
    SQLiteTransaction transaction(connection, status);
    BufferedDbiIterator<GixVariant> iterator(variants);
    insertVariants(track.id, iterator, &records, status);
}

// A grouped insert gives its rows consecutive row ids, the last one
// last_insert_rowid(): SQLite gives a new row the largest row id plus one
// (the largest possible row id aside, which no session reaches), and the
// transaction's lock keeps other threads from inserting in between.
void SQLiteVariantDbi::insertVariants(const GixDataId& trackId, GixDbiIterator<GixVariant>& variants,
                                      QList<GixVariantRecord>* records, GixOpStatus& status) {
    forgetRowRun(trackId);
    // Rows go in groups through one statement of many rows, which costs
    // SQLite far less per row than a statement per row; the rest one by one.
    // The track stays bound, and the variants outlive their step, so their
    // bytes need no copy.
    SQLiteQuery groupInsert(multiRowVariantInsert(), connection, status);
    for (int row = 0; row < kRowsPerInsert; row++) {
        groupInsert.bindDataId(row * kVariantColumns + 1, trackId);
    }
    SQLiteQuery insert(sql(kInsertVariant), connection, status);
    insert.bindDataId(1, trackId);
    // A copied row refers to the record of the row it was copied from; in a
    // database without records there is nothing to refer to.
    const bool linking = records == nullptr && recordTablesExist();
    PendingRows links("VariantRecordLink(row, record)", kInsertLink, kLinkColumns, connection);
    PendingRows recordRows("VariantRecord(id, file, kinds, site, samples)", kInsertRecord, kRecordColumns,
                           connection);
    qint64 stored = 0;
    QList<GixVariant> group;
    group.reserve(kRowsPerInsert);
    QList<qint64> rowIds;
    rowIds.reserve(kRowsPerInsert);
    while (!status.isCanceledOrFailed()) {
        group.clear();
        rowIds.clear();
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
            const qint64 lastRowId = groupInsert.insert();
            for (int row = 0; row < kRowsPerInsert; row++) {
                rowIds.append(lastRowId - kRowsPerInsert + 1 + row);
            }
        } else {
            for (const GixVariant& variant : std::as_const(group)) {
                insert.reset(false);
                bindVariant(insert, 2, variant);
                rowIds.append(insert.insert());
                if (status.hasError()) {
                    break;
                }
            }
        }
        if (status.hasError()) {
            break;
        }
        for (int row = 0; row < group.size(); row++) {
            const qint64 rowId = rowIds.at(row);
            if (records != nullptr) {
                GixVariantRecord& record = (*records)[stored + row];
                record.id = rowId;
                recordRows.add(
                    [&record](SQLiteQuery& query, int first) {
                        query.bindInt64(first, record.id);
                        query.bindInt64(first + 1, record.file);
                        query.bindInt64(first + 2, record.kinds);
                        query.bindBlob(first + 3, record.site, false);
                        query.bindBlob(first + 4, record.samples, false);
                    },
                    status);
            } else if (linking && group.at(row).recordId != 0) {
                const qint64 recordId = group.at(row).recordId;
                links.add(
                    [rowId, recordId](SQLiteQuery& query, int first) {
                        query.bindInt64(first, rowId);
                        query.bindInt64(first + 1, recordId);
                    },
                    status);
            }
        }
        stored += group.size();
    }
    links.flush(status);
    recordRows.flush(status);
    // A page read meanwhile may have seen part of the rows.
    forgetRowRun(trackId);
    RECOVERY_CHECK(!status.hasError(), status.getError());
}

bool SQLiteVariantDbi::recordTablesExist() {
    return dbi->getSQLiteVariantRecordDbi()->recordTablesExist();
}

SQLiteVariantDbi::RecordForm SQLiteVariantDbi::recordForm(bool linked) {
    if (!recordTablesExist()) {
        return RecordForm::None;
    }
    return linked ? RecordForm::Linked : RecordForm::OwnRow;
}

void SQLiteVariantDbi::removeRecordsOf(const GixDataId& trackId, GixOpStatus& status) {
    if (status.hasError() || !recordTablesExist()) {
        return;
    }
    const RowRun run = rowRun(trackId, status);
    if (status.hasError() || run.count == 0) {
        return;
    }
    if (run.contiguous) {
        for (const char* text : {kDeleteLinkRun, kDeleteRecordRun}) {
            SQLiteQuery remove(sql(text), connection, status);
            remove.bindInt64(1, run.firstRowId);
            remove.bindInt64(2, run.firstRowId + run.count);
            remove.update();
        }
        return;
    }
    for (const char* text : {kDeleteTrackLinks, kDeleteTrackRecords}) {
        SQLiteQuery remove(sql(text), connection, status);
        remove.bindDataId(1, trackId);
        remove.update();
    }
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
    const RowRun run = rowRun(trackId, status);
    if (status.hasError()) {
        return nullptr;
    }
    const RecordForm form = recordForm(run.linked);
    if (region.isWhole()) {
        // A run of row ids is read straight from the table, not through the
        // track index and a lookup per row.
        if (run.contiguous) {
            return rowIdRangeIterator(run.firstRowId, run.firstRowId + run.count, form, connection, status);
        }
        auto query = std::make_unique<SQLiteQuery>(variantSelect(kSelectVariants, form), connection, status);
        query->bindDataId(1, trackId);
        return variantIterator(std::move(query), form, status);
    }
    auto query = std::make_unique<SQLiteQuery>(variantSelect(kSelectVariantsInRegion, form), connection, status);
    query->bindDataId(1, trackId);
    query->bindInt64(2, region.start);
    query->bindInt64(3, region.endPos());
    return variantIterator(std::move(query), form, status);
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
    const RecordForm form = recordForm(run.linked);
    if (run.contiguous) {
        // The range stops at the track's last row, as LIMIT and OFFSET over
        // the track would: a negative count, like LIMIT's, sets no limit.
        const qint64 end = run.firstRowId + run.count;
        const qint64 first = std::min(end, run.firstRowId + std::max<qint64>(offset, 0));
        return rowIdRangeIterator(first, count < 0 || count > end - first ? end : first + count, form, connection,
                                  status);
    }
    auto query = std::make_unique<SQLiteQuery>(variantSelect(kSelectVariantPage, form), connection, status);
    query->bindDataId(1, trackId);
    query->bindInt64(2, count);
    query->bindInt64(3, offset);
    return variantIterator(std::move(query), form, status);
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
    qint64 lastRowId = 0;
    if (query.step()) {
        run.count = query.getInt64(2);
        run.firstRowId = query.getInt64(0);
        lastRowId = query.getInt64(1);
        run.contiguous = run.count > 0 && lastRowId - run.firstRowId + 1 == run.count;
        query.ensureDone();
    }
    // Links come only with the rows they are of, which are written after
    // the tables: what is found here holds until the track is written to.
    // Other tracks' rows between a scattered track's first and last may
    // have links of theirs, which only cost the join.
    if (run.count > 0 && !status.hasError() && recordTablesExist()) {
        SQLiteQuery links(sql(kSelectAnyLink), connection, status);
        links.bindInt64(1, run.firstRowId);
        links.bindInt64(2, lastRowId);
        run.linked = links.selectInt64() != 0;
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
    removeRecordsOf(trackId, status);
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
    const int view = createViewTables(tracks, status);
    const QString orderTable = viewTable(view);
    const QString tracksTable = viewTracksTable(view);
    const QString direction = descending ? QStringLiteral(" DESC") : QString();
    const QString rankFirst = key == GixVariantSortKey::StartPos ? QStringLiteral("t.rank%1, ").arg(direction) : QString();
    SQLiteQuery(QStringLiteral("INSERT INTO %1(vrow) SELECT v.rowid FROM Variant v JOIN %2 t ON v.track = t.track "
                               "ORDER BY %5%3%4, t.listIndex%4, v.rowid%4")
                    .arg(orderTable, tracksTable, sortColumn(key), direction, rankFirst),
                connection, status)
        .update();
    SortedView info;
    info.key = key;
    info.descending = descending;
    // Rows 1 ... N: the largest row id is the count.
    info.rowCount = SQLiteQuery(QStringLiteral("SELECT MAX(row) FROM %1").arg(orderTable), connection, status)
                        .selectInt64(0);
    return registerView(view, tracks, info, status);
}

// The view's tables, empty but for its tracks, under a new view id; a view
// is registered (registerView) only once filled.
int SQLiteVariantDbi::createViewTables(const QList<GixVariantViewTrack>& tracks, GixOpStatus& status) {
    int view = 0;
    {
        QMutexLocker locker(&viewsLock);
        view = ++lastView;
    }
    dropPendingViews();
    const QString tracksTable = viewTracksTable(view);
    SQLiteQuery(QStringLiteral("CREATE TABLE %1(track INTEGER PRIMARY KEY, listIndex INTEGER NOT NULL, rank INTEGER "
                               "NOT NULL)")
                    .arg(tracksTable),
                connection, status)
        .update();
    SQLiteQuery(QStringLiteral("CREATE TABLE %1(row INTEGER PRIMARY KEY, vrow INTEGER NOT NULL)").arg(viewTable(view)),
                connection, status)
        .update();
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
    return view;
}

// Drops the view's tables instead on a failed status; returns the view, or 0
// then.
int SQLiteVariantDbi::registerView(int view, const QList<GixVariantViewTrack>& tracks, SortedView& info,
                                   GixOpStatus& status) {
    for (int index = 0; index < tracks.size(); index++) {
        if (!info.tracks.contains(tracks.at(index).track)) {
            info.tracks.insert(tracks.at(index).track, {index, tracks.at(index).rank});
            info.linked = info.linked || rowRun(tracks.at(index).track, status).linked;
        }
    }
    if (status.hasError()) {
        {
            QMutexLocker locker(&viewsLock);
            pendingDrops.append(view);
        }
        dropPendingViews();
        return 0;
    }
    QMutexLocker locker(&viewsLock);
    views.insert(view, info);
    return view;
}

// Each number of `order` is checked before anything is made: a wrong order
// would give a view that shows some rows twice and others never.
int SQLiteVariantDbi::createOrderedView(const QList<GixVariantViewTrack>& tracks, const QList<qint64>& order,
                                        GixOpStatus& status) {
    if (status.hasError()) {
        return 0;
    }
    // The tracks once each, as a sorted view takes them, and where each
    // one's rows begin among the numbers of `order`.
    QList<GixDataId> viewTracks;
    QList<RowRun> runs;
    QList<qint64> firstNumbers;
    qint64 rowCount = 0;
    for (const GixVariantViewTrack& track : tracks) {
        if (viewTracks.contains(track.track)) {
            continue;
        }
        const RowRun run = rowRun(track.track, status);
        if (status.hasError()) {
            return 0;
        }
        viewTracks.append(track.track);
        runs.append(run);
        firstNumbers.append(rowCount);
        rowCount += run.count;
    }
    if (order.size() != rowCount) {
        status.setError(SQLiteL10N::tr("The order lists %1 rows, the view has %2").arg(order.size()).arg(rowCount));
        return 0;
    }
    std::vector<bool> seen(static_cast<size_t>(rowCount), false);
    for (qint64 number : order) {
        if (number < 0 || number >= rowCount || seen[static_cast<size_t>(number)]) {
            status.setError(SQLiteL10N::tr("The order lists row %1 wrongly").arg(number));
            return 0;
        }
        seen[static_cast<size_t>(number)] = true;
    }
    // The row ids of the tracks whose rows are no run of row ids.
    std::vector<std::vector<qint64>> scatteredRowIds(static_cast<size_t>(viewTracks.size()));
    for (int index = 0; index < viewTracks.size(); index++) {
        if (runs.at(index).contiguous || runs.at(index).count == 0) {
            continue;
        }
        std::vector<qint64>& rowIds = scatteredRowIds[static_cast<size_t>(index)];
        rowIds.reserve(static_cast<size_t>(runs.at(index).count));
        SQLiteQuery query(sql(kSelectTrackRowIds), connection, status);
        query.bindDataId(1, viewTracks.at(index));
        while (query.step()) {
            rowIds.push_back(query.getInt64(0));
        }
        if (status.hasError()) {
            return 0;
        }
        if (static_cast<qint64>(rowIds.size()) != runs.at(index).count) {
            status.setError(SQLiteL10N::tr("The rows of a track changed while its view was made"));
            return 0;
        }
    }
    const int view = createViewTables(tracks, status);
    {
        // One transaction, or every insert would be one.
        SQLiteTransaction transaction(connection, status);
        SQLiteQuery groupInsert(multiRowInsert(viewTable(view) + QStringLiteral("(vrow)"), 1, kOrderRowsPerInsert),
                                connection, status);
        SQLiteQuery insert(QStringLiteral("INSERT INTO %1(vrow) VALUES(?1)").arg(viewTable(view)), connection, status);
        const auto rowIdOf = [&](qint64 number) {
            const int index =
                static_cast<int>(std::upper_bound(firstNumbers.cbegin(), firstNumbers.cend(), number) -
                                 firstNumbers.cbegin()) -
                1;
            const qint64 offset = number - firstNumbers.at(index);
            const RowRun& run = runs.at(index);
            return run.contiguous ? run.firstRowId + offset
                                  : scatteredRowIds[static_cast<size_t>(index)][static_cast<size_t>(offset)];
        };
        qint64 next = 0;
        for (; next + kOrderRowsPerInsert <= rowCount && !status.isCanceledOrFailed(); next += kOrderRowsPerInsert) {
            for (int row = 0; row < kOrderRowsPerInsert; row++) {
                groupInsert.bindInt64(row + 1, rowIdOf(order.at(next + row)));
            }
            groupInsert.update();
            groupInsert.reset(false);
        }
        for (; next < rowCount && !status.isCanceledOrFailed(); next++) {
            insert.bindInt64(1, rowIdOf(order.at(next)));
            insert.update();
            insert.reset(false);
        }
    }
    // A canceled view is of no use half made.
    if (status.isCanceled() && !status.hasError()) {
        {
            QMutexLocker locker(&viewsLock);
            pendingDrops.append(view);
        }
        dropPendingViews();
        return 0;
    }
    SortedView info;
    info.ordered = true;
    info.rowCount = rowCount;
    return registerView(view, tracks, info, status);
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
    bool linked = false;
    {
        QMutexLocker locker(&viewsLock);
        linked = views.value(view).linked;
    }
    const RecordForm form = recordForm(linked);
    const auto [recordColumn, recordJoin] = recordSelectParts(form);
    SQLiteQuery query(QStringLiteral("SELECT v.startPos, v.endPos, v.refData, v.obsData, v.publicId, v.track%2 FROM %1 "
                                     "o JOIN Variant v ON v.rowid = o.vrow%3 WHERE o.row > ?1 AND o.row <= ?2 ORDER "
                                     "BY o.row")
                          .arg(viewTable(view), recordColumn, recordJoin),
                      connection, status);
    const qint64 first = std::max<qint64>(offset, 0);
    query.bindInt64(1, first);
    query.bindInt64(2, count < 0 ? std::numeric_limits<qint64>::max() : first + count);
    // After the track's column.
    SimpleVariantLoader loader(form == RecordForm::None ? kNoRecordColumn : kSelectRecordColumn + 1);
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
    if (info.ordered) {
        return orderedViewRow(view, rowId, status);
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

// An ordered view's rows follow no key a search could find them by: the
// index from variant to row is built at the first such question. Only then:
// a write waits for another thread's transaction, and the GUI thread asks
// too.
qint64 SQLiteVariantDbi::orderedViewRow(int view, qint64 rowId, GixOpStatus& status) {
    bool indexed = false;
    {
        QMutexLocker locker(&viewsLock);
        indexed = views.value(view).rowsIndexed;
    }
    if (!indexed) {
        SQLiteQuery(
            QStringLiteral("CREATE INDEX IF NOT EXISTS temp.VariantOrderRows%1 ON VariantOrder%1(vrow)").arg(view),
            connection, status)
            .update();
        QMutexLocker locker(&viewsLock);
        const auto known = views.find(view);
        if (!status.hasError() && known != views.end()) {
            known->rowsIndexed = true;
        }
    }
    SQLiteQuery query(QStringLiteral("SELECT row FROM %1 WHERE vrow = ?1").arg(viewTable(view)), connection, status);
    query.bindInt64(1, rowId);
    const qint64 row = query.selectInt64(0);
    return status.hasError() || row <= 0 ? -1 : row - 1;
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
