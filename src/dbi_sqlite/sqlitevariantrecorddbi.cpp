/*
 * Keeps the files that variants were read from, and a record for each variant that has one, in
 * three SQLite tables that the first addFile() creates. The other calls ask hasRecords() first:
 * without the tables, reads yield empty or default results and writes fail with an error. That
 * answer is cached under a lock, with a generation counter guarding it against changes made while
 * the question is being asked. Variant rows are written by the variant dbi. Reads here tie a row
 * to its record through its link row, or through the row's own id where it has no link.
 */
#include "dbi_sqlite/sqlitevariantrecorddbi.h"

#include <QMutexLocker>

#include <sqlite3.h>

#include "GixCore/globals/gixopstatus.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/recoverycheck.h"
#include "dbi_sqlite/sqliteconnection.h"
#include "dbi_sqlite/sqlitedbi.h"
#include "dbi_sqlite/sqlitel10n.h"
#include "dbi_sqlite/sqlitequery.h"
#include "dbi_sqlite/sqlitetransaction.h"
#include "dbi_sqlite/sqlitevariantdbi.h"

namespace Gix {

namespace {

// A record's samples come last: a read without them stops before their
// overflow pages. A link row's key is the copied row's id, so a read of
// rows finds their links by key.
const char* const kSchemaStatements[] = {
    "CREATE TABLE IF NOT EXISTS VariantFile(id INTEGER PRIMARY KEY, path TEXT NOT NULL, format TEXT NOT NULL, "
    "header BLOB NOT NULL, samples TEXT NOT NULL, extraInfoKeys TEXT NOT NULL, extraFormatKeys TEXT NOT NULL, "
    "chromosomes TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS VariantRecord(id INTEGER PRIMARY KEY, file INTEGER NOT NULL, kinds INTEGER NOT NULL, "
    "site BLOB NOT NULL, samples BLOB)",
    "CREATE TABLE IF NOT EXISTS VariantRecordLink(row INTEGER PRIMARY KEY, record INTEGER NOT NULL)",
};
// A database holding one or two of the tables gives a count below three and so reads as having
// none; the IF NOT EXISTS in the schema statements then lets addFile() add just those that are
// absent.
const char* const kCountTables = "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                                 "('VariantFile', 'VariantRecord', 'VariantRecordLink')";
// Must equal the number of names in kCountTables, or hasRecords() would never answer true.
constexpr qint64 kTableCount = 3;

const char* const kInsertFile = "INSERT INTO VariantFile(path, format, header, samples, extraInfoKeys, "
                                "extraFormatKeys, chromosomes) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)";
// Path, format, header and samples stay as they were inserted; later changes to them in a
// GixVariantFile are not stored.
const char* const kUpdateFile =
    "UPDATE VariantFile SET extraInfoKeys = ?1, extraFormatKeys = ?2, chromosomes = ?3 WHERE id = ?4";
const char* const kSelectFiles = "SELECT id, path, format, header, samples, extraInfoKeys, extraFormatKeys, "
                                 "chromosomes FROM VariantFile ORDER BY id";
// getRecords() reads the columns by position, so the four record selects must keep the same order,
// with samples last as column 4.
const char* const kSelectRecord = "SELECT id, file, kinds, site FROM VariantRecord WHERE id = ?1";
const char* const kSelectRecordWithSamples = "SELECT id, file, kinds, site, samples FROM VariantRecord WHERE id = ?1";
// The same for a run of ids, in id order: a page of a view asks for runs of
// consecutive ids, which one range scan reads many times faster than a
// lookup per id.
const char* const kSelectRecordRun = "SELECT id, file, kinds, site FROM VariantRecord WHERE id >= ?1 AND id <= ?2";
const char* const kSelectRecordRunWithSamples =
    "SELECT id, file, kinds, site, samples FROM VariantRecord WHERE id >= ?1 AND id <= ?2";
// The track's row with the smallest id answers for the whole track. If that row is 500 and links
// to record 42, the file is that of record 42; without a link it is that of record 500. No row
// comes back for an empty track, where MIN is NULL, or when that first row has no record.
const char* const kSelectTrackFile =
    "SELECT r.file FROM Variant v LEFT JOIN VariantRecordLink l ON l.row = v.rowid JOIN VariantRecord r ON r.id = "
    "COALESCE(l.record, v.rowid) WHERE v.rowid = (SELECT MIN(rowid) FROM Variant WHERE track = ?1)";
// Counted here, not by GROUP BY, which would sort every row for the few
// masks there are. The records of a run of rows without links are those
// with the run's ids, read without the rows; a row without a record yields
// no kinds, counted as 0.
const char* const kSelectRecordRunKinds = "SELECT kinds FROM VariantRecord WHERE id >= ?1 AND id < ?2";
// The left joins keep rows that have no record, so each row of the run yields one result, which
// the plain read of record ids above cannot promise.
const char* const kSelectLinkedRunKinds =
    "SELECT r.kinds FROM Variant v LEFT JOIN VariantRecordLink l ON l.row = v.rowid LEFT JOIN VariantRecord r ON "
    "r.id = COALESCE(l.record, v.rowid) WHERE v.rowid >= ?1 AND v.rowid < ?2";
// For tracks whose rows are scattered: a range of row ids would take in rows of other tracks.
const char* const kSelectTrackKinds =
    "SELECT r.kinds FROM Variant v LEFT JOIN VariantRecordLink l ON l.row = v.rowid LEFT JOIN VariantRecord r ON "
    "r.id = COALESCE(l.record, v.rowid) WHERE v.track = ?1";

// Sample names, INFO and FORMAT keys and CHROM names hold no tab in a VCF.
const QChar kListSeparator = QLatin1Char('\t');

QString sql(const char* text) {
    return QString::fromLatin1(text);
}

QString joinList(const QStringList& list) {
    return list.join(kListSeparator);
}

// Splitting an empty text would give a list of one empty string, so a list stored empty needs its
// own case to come back empty.
QStringList splitList(const QString& text) {
    return text.isEmpty() ? QStringList() : text.split(kListSeparator);
}

QString noTablesError() {
    return SQLiteL10N::tr("The database keeps no variant records");
}

} // namespace

SQLiteVariantRecordDbi::SQLiteVariantRecordDbi(SQLiteDbi* dbi)
    : VariantRecordDbi(dbi), SQLiteChildDBICommon(dbi) {
}

SQLiteVariantRecordDbi::~SQLiteVariantRecordDbi() = default;

// Nothing is created here: the tables appear with the first addFile(), and hasRecords() tells the
// two states apart.
void SQLiteVariantRecordDbi::initSqlSchema(GixOpStatus&) {
}

// The database may be opened again, on another file.
void SQLiteVariantRecordDbi::shutdown(GixOpStatus&) {
    QMutexLocker locker(&tablesLock);
    // Makes a hasRecords() call already under way on another thread discard its answer, which
    // belongs to the file being closed.
    tablesGeneration++;
    tables = Tables::Unknown;
}

// An answer is kept only when no transaction was open before the question
// nor after it, and no addFile() came in between: a transaction may make the
// tables and then roll them back.
bool SQLiteVariantRecordDbi::hasRecords(GixOpStatus& status) {
    // False means either no tables or a failure, so callers must look at the status before
    // treating it as "no tables".
    if (status.hasError()) {
        return false;
    }
    quint64 generation = 0;
    {
        QMutexLocker locker(&tablesLock);
        if (tables != Tables::Unknown) {
            return tables == Tables::Present;
        }
        // The lock is released before the query runs; the generation noted here shows afterwards
        // whether the answer may have gone stale meanwhile.
        generation = tablesGeneration;
    }
    if (connection->handle == nullptr) {
        status.setError(SQLiteL10N::tr("Database is not opened!"));
        return false;
    }
    // Autocommit is off while a transaction is open, so non-zero means the connection is idle.
    const bool idleBefore = sqlite3_get_autocommit(connection->handle) != 0;
    const bool present = SQLiteQuery(sql(kCountTables), connection, status).selectInt64() == kTableCount;
    if (status.hasError()) {
        return false;
    }
    if (idleBefore && sqlite3_get_autocommit(connection->handle) != 0) {
        QMutexLocker locker(&tablesLock);
        if (generation == tablesGeneration) {
            tables = present ? Tables::Present : Tables::Absent;
        }
    }
    return present;
}

bool SQLiteVariantRecordDbi::recordTablesExist() {
    {
        QMutexLocker locker(&tablesLock);
        if (tables != Tables::Unknown) {
            return tables == Tables::Present;
        }
    }
    // This form has no status to report to: a failed check reads as false, and since hasRecords()
    // stores nothing on error, the next call asks again.
    GixOpStatusImpl probe;
    return hasRecords(probe);
}

void SQLiteVariantRecordDbi::addFile(GixVariantFile& file, GixOpStatus& status) {
    if (status.hasError()) {
        return;
    }
    // Opened before the check so that creating the tables and inserting the file's row belong to
    // one transaction.
    SQLiteTransaction transaction(connection, status);
    if (!hasRecords(status) && !status.hasError()) {
        for (const char* statement : kSchemaStatements) {
            SQLiteQuery(sql(statement), connection, status).update();
        }
        QMutexLocker locker(&tablesLock);
        tablesGeneration++;
        // Not Present, because the transaction can still be rolled back and take the tables with
        // it. The raised generation also stops a concurrent hasRecords() from storing an Absent
        // found before the tables were made.
        tables = Tables::Unknown;
    }
    SQLiteQuery insert(sql(kInsertFile), connection, status);
    insert.bindString(1, file.path);
    insert.bindString(2, file.format);
    insert.bindBlob(3, file.header);
    insert.bindString(4, joinList(file.samples));
    insert.bindString(5, joinList(file.extraInfoKeys));
    insert.bindString(6, joinList(file.extraFormatKeys));
    insert.bindString(7, joinList(file.chromosomes));
    const qint64 id = insert.insert();
    // On failure the caller's file keeps the id it had.
    if (!status.hasError()) {
        file.id = id;
    }
}

void SQLiteVariantRecordDbi::updateFile(const GixVariantFile& file, GixOpStatus& status) {
    if (status.hasError()) {
        return;
    }
    if (!hasRecords(status)) {
        if (!status.hasError()) {
            status.setError(noTablesError());
        }
        return;
    }
    SQLiteQuery update(sql(kUpdateFile), connection, status);
    update.bindString(1, joinList(file.extraInfoKeys));
    update.bindString(2, joinList(file.extraFormatKeys));
    update.bindString(3, joinList(file.chromosomes));
    update.bindInt64(4, file.id);
    update.update();
}

QList<GixVariantFile> SQLiteVariantRecordDbi::getFiles(GixOpStatus& status) {
    if (status.hasError() || !hasRecords(status)) {
        return {};
    }
    SQLiteQuery query(sql(kSelectFiles), connection, status);
    QList<GixVariantFile> files;
    while (query.step()) {
        GixVariantFile file;
        file.id = query.getInt64(0);
        file.path = query.getString(1);
        file.format = query.getString(2);
        file.header = query.getBlob(3);
        file.samples = splitList(query.getString(4));
        file.extraInfoKeys = splitList(query.getString(5));
        file.extraFormatKeys = splitList(query.getString(6));
        file.chromosomes = splitList(query.getString(7));
        files.append(file);
    }
    // The loop may have ended on an error instead of the last row, so a partial list is dropped.
    return status.hasError() ? QList<GixVariantFile>() : files;
}

QHash<GixDataId, qint64> SQLiteVariantRecordDbi::getTrackFiles(const QList<GixDataId>& tracks, GixOpStatus& status) {
    if (status.hasError() || !hasRecords(status)) {
        return {};
    }
    QHash<GixDataId, qint64> files;
    SQLiteQuery query(sql(kSelectTrackFile), connection, status);
    for (const GixDataId& track : tracks) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        query.reset();
        query.bindDataId(1, track);
        // A track without an answer is left out of the result, so callers must expect absent keys.
        if (query.step()) {
            files.insert(track, query.getInt64(0));
        }
        if (status.hasError()) {
            return {};
        }
    }
    return files;
}

void SQLiteVariantRecordDbi::addVariantsWithRecords(const GixVariantTrack& track, const QList<GixVariant>& variants,
                                                    QList<GixVariantRecord>& records, GixOpStatus& status) {
    if (status.hasError()) {
        return;
    }
    // Records are matched to variants by position, so the lists must be equally long before
    // anything is written.
    if (variants.size() != records.size()) {
        status.setError(SQLiteL10N::tr("%1 variants given with %2 records").arg(variants.size()).arg(records.size()));
        return;
    }
    if (!hasRecords(status)) {
        if (!status.hasError()) {
            status.setError(noTablesError());
        }
        return;
    }
    dbi->getSQLiteVariantDbi()->addVariantsWithRecords(track, variants, records, status);
}

QList<GixVariantRecord> SQLiteVariantRecordDbi::getRecords(const QList<qint64>& ids, bool withSamples,
                                                           GixOpStatus& status) {
    if (status.hasError()) {
        return {};
    }
    if (!hasRecords(status)) {
        // The result runs parallel to `ids`: without tables each id still gets a default record,
        // while an error gives an empty list.
        return status.hasError() ? QList<GixVariantRecord>() : QList<GixVariantRecord>(ids.size());
    }
    SQLiteQuery query(sql(withSamples ? kSelectRecordWithSamples : kSelectRecord), connection, status);
    SQLiteQuery runQuery(sql(withSamples ? kSelectRecordRunWithSamples : kSelectRecordRun), connection, status);
    const auto readRecord = [withSamples](SQLiteQuery& from) {
        GixVariantRecord record;
        record.id = from.getInt64(0);
        record.file = from.getInt64(1);
        record.kinds = from.getInt32(2);
        record.site = from.getBlob(3);
        if (withSamples) {
            record.samples = from.getBlob(4);
        }
        return record;
    };
    QList<GixVariantRecord> records(ids.size());
    for (qsizetype first = 0; first < ids.size();) {
        qsizetype end = first + 1;
        // Only ids rising by one form a run: 7, 8, 9, 20, 5 becomes one range read of 7 to 9 and
        // two single lookups. A repeated id starts a new run, so each of its positions is filled.
        while (end < ids.size() && ids.at(end) == ids.at(end - 1) + 1) {
            end++;
        }
        if (end - first == 1) {
            query.reset();
            query.bindInt64(1, ids.at(first));
            if (query.step()) {
                records[first] = readRecord(query);
            }
        } else {
            runQuery.reset();
            runQuery.bindInt64(1, ids.at(first));
            runQuery.bindInt64(2, ids.at(end - 1));
            while (runQuery.step()) {
                const qint64 id = runQuery.getInt64(0);
                // The slot comes from the id, not from the number of rows read. With `first` at 2
                // and a run of 7 to 9 where 8 has no record, 9 still lands in slot 4 and slot 3
                // keeps its default.
                records[first + (id - ids.at(first))] = readRecord(runQuery);
            }
        }
        if (status.hasError()) {
            return {};
        }
        first = end;
    }
    return records;
}

QHash<int, qint64> SQLiteVariantRecordDbi::countKinds(const QList<GixDataId>& tracks, GixOpStatus& status) {
    if (status.hasError()) {
        return {};
    }
    SQLiteVariantDbi* variantDbi = dbi->getSQLiteVariantDbi();
    const bool present = hasRecords(status);
    QHash<int, qint64> counts;
    QList<GixDataId> counted;
    for (const GixDataId& track : tracks) {
        // A track listed twice is counted once.
        if (counted.contains(track)) {
            continue;
        }
        counted.append(track);
        const SQLiteVariantDbi::RowRun run = variantDbi->rowRun(track, status);
        if (status.hasError()) {
            return {};
        }
        if (run.count == 0) {
            continue;
        }
        if (!present) {
            // Without record tables, all the track's rows count under mask 0.
            counts[0] += run.count;
            continue;
        }
        // Row ids equal record ids only in an unbroken run without links; otherwise the joins must
        // resolve each row's record.
        const bool ownRecords = run.contiguous && !run.linked;
        SQLiteQuery query(
            sql(ownRecords ? kSelectRecordRunKinds : (run.contiguous ? kSelectLinkedRunKinds : kSelectTrackKinds)),
            connection, status);
        if (run.contiguous) {
            query.bindInt64(1, run.firstRowId);
            // The upper bound is exclusive: a run of 50 rows from 101 binds 101 and 151 and reads
            // 101 to 150.
            query.bindInt64(2, run.firstRowId + run.count);
        } else {
            query.bindDataId(1, track);
        }
        // Few masks, met in runs: the last one's count is at hand.
        int lastKinds = -1;
        // Points into `counts`, where an insertion may move the values. Within the loop only the
        // lookup of a new mask inserts, and that refreshes the pointer; declaring it per track
        // keeps it from outliving the insertions made between tracks.
        qint64* lastCount = nullptr;
        qint64 found = 0;
        while (query.step()) {
            const int kinds = query.getInt32(0);
            if (kinds != lastKinds || lastCount == nullptr) {
                lastKinds = kinds;
                lastCount = &counts[kinds];
            }
            ++*lastCount;
            found++;
        }
        if (status.hasError()) {
            return {};
        }
        // Reading records alone skips rows that have none: with 50 rows and 47 records found, 3
        // are added under mask 0. The joined selects already returned such rows, so adding them
        // there would count them twice.
        if (ownRecords && found < run.count) {
            counts[0] += run.count - found;
        }
    }
    return counts;
}

} // namespace Gix
