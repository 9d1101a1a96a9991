#include "dbi_sqlite/sqlitesequencedbi.h"

#include <QMutex>
#include <QMutexLocker>

#include <sqlite3.h>

#include <algorithm>

#include "GixCore/globals/gcountertimer.h"
#include "GixCore/globals/gixopstatus.h"
#include "GixCore/globals/greportablecounter.h"
#include "GixCore/globals/gtimer.h"
#include "GixCore/globals/recoverycheck.h"
#include "dbi_sqlite/sqliteconnection.h"
#include "dbi_sqlite/sqlitedbi.h"
#include "dbi_sqlite/sqlitel10n.h"
#include "dbi_sqlite/sqliteobjectdbi.h"
#include "dbi_sqlite/sqlitequery.h"
#include "dbi_sqlite/sqlitetransaction.h"
#include "dbi_sqlite/sqliteutils.h"

namespace Gix {

namespace {

// SQLite keeps each statement's text in sqlite_master, so every file carries
// exactly these texts.
const char* const kSchemaStatements[] = {
    "CREATE TABLE Sequence (object INTEGER UNIQUE, length INTEGER NOT NULL DEFAULT 0, alphabet TEXT NOT NULL, "
    "circular INTEGER NOT NULL DEFAULT 0, FOREIGN KEY(object) REFERENCES Object(id) )",
    "CREATE TABLE SequenceData (sequence INTEGER, sstart INTEGER NOT NULL, send INTEGER NOT NULL, data BLOB NOT "
    "NULL, FOREIGN KEY(sequence) REFERENCES Sequence(object) )",
};

const char* const kInsertSequence = "INSERT INTO Sequence(object, alphabet, circular) VALUES(?1, ?2, ?3)";
const char* const kSelectSequence = "SELECT Sequence.length, Sequence.alphabet, Sequence.circular FROM Sequence "
                                    "WHERE Sequence.object = ?1";
const char* const kUpdateSequence = "UPDATE Sequence SET alphabet = ?1, circular = ?2 WHERE object = ?3";
const char* const kSelectLength = "SELECT length FROM Sequence WHERE object = ?1";

// The chunks that overlap [?2, ?3], in order; their bytes are read apart,
// only as far as they are wanted.
const char* const kSelectChunks = "SELECT sstart, send, rowid, length(data) FROM SequenceData WHERE sequence = ?1 AND  "
                                  "((sstart >= ?2 AND sstart <= ?3) OR (?2 >= sstart AND send > ?2)) ORDER BY sstart";
const char* const kChunkTable = "SequenceData";
const char* const kChunkColumn = "data";
// Where a position lies on the boundary of two chunks both match; the write
// deletes both, so the head must start at the earlier chunk and the tail end
// with the later one, or the bytes of the other are lost.
const char* const kSelectHeadStart = "SELECT sstart, send FROM SequenceData WHERE sequence = ?1 AND sstart <= ?2 AND "
                                     "send >= ?2 ORDER BY sstart LIMIT 1";
const char* const kSelectTailEnd = "SELECT send FROM SequenceData WHERE sequence = ?1 AND sstart <= ?2 AND send >= "
                                   "?2 ORDER BY send DESC LIMIT 1";
const char* const kDeleteChunks = "DELETE FROM SequenceData WHERE sequence = ?1  AND ((sstart >= ?2 AND sstart <= "
                                  "?3) OR (?2 >= sstart  AND send >= ?2))";
// The chunks from the region's start on, when a full chunk ending there stays.
const char* const kDeleteChunksFrom = "DELETE FROM SequenceData WHERE sequence = ?1 AND sstart >= ?2 AND sstart <= ?3";
const char* const kShiftChunks =
    "UPDATE SequenceData SET sstart = sstart + ?1, send = send + ?1 WHERE sequence = ?2 AND sstart >= ?3";
const char* const kInsertChunk = "INSERT INTO SequenceData(sequence, sstart, send, data) VALUES(?1, ?2, ?3, ?4)";
const char* const kSelectMaxEnd = "SELECT MAX(send) FROM SequenceData WHERE sequence = ?1";
const char* const kUpdateLength = "UPDATE Sequence SET length = ?1 WHERE object = ?2";

constexpr qint64 kNoChunk = -1;

// What the page cache may hold of scanned chunks before it is emptied.
constexpr int kScanCacheBytes = 16 * 1024 * 1024;

QString sql(const char* text) {
    return QString::fromLatin1(text);
}

// The counters of getSequenceData. GCounter is not synchronised and reads run
// on several threads at once, hence the mutex around every addition.
class ReadCounters {
public:
    void record(qint64 elapsedTicks) {
        QMutexLocker locker(&mutex);
        timing.add(std::max<qint64>(0, elapsedTicks - GCounterTimer::correction()));
        calls.add(1);
    }

private:
    QMutex mutex;
    GReportableCounter timing{QStringLiteral("SQLiteSequenceDbi::getSequenceData"), QStringLiteral("ticks")};
    GReportableCounter calls{QStringLiteral("SQLiteSequenceDbi::getSequenceData -> calls"), QStringLiteral("calls")};
};

ReadCounters& readCounters() {
    static ReadCounters counters;
    return counters;
}

// Inserts `parts`, taken as one byte string, as chunks of ChunkSize bytes (the
// last one shorter) from `firstStart` on, without joining them in memory.
class ChunkWriter {
public:
    ChunkWriter(const GixDataId& id, qint64 firstStart, SQLiteConnection* connection, GixOpStatus& status)
        : id(id), chunkStart(firstStart), insert(sql(kInsertChunk), connection, status) {
    }

    void append(const QByteArray& part) {
        qsizetype position = 0;
        while (position < part.size() && !insert.getStatus().hasError()) {
            const qsizetype room = SQLiteSequenceDbi::ChunkSize - chunk.size();
            const qsizetype taken = std::min(room, part.size() - position);
            chunk.append(part.constData() + position, taken);
            position += taken;
            if (chunk.size() == SQLiteSequenceDbi::ChunkSize) {
                flush();
            }
        }
    }

    // Writes the last, shorter chunk.
    void finish() {
        if (!chunk.isEmpty()) {
            flush();
        }
    }

private:
    void flush() {
        const qint64 chunkEnd = chunkStart + chunk.size();
        insert.reset();
        insert.bindDataId(1, id);
        insert.bindInt64(2, chunkStart);
        insert.bindInt64(3, chunkEnd);
        insert.bindBlob(4, chunk);
        insert.update();
        chunkStart = chunkEnd;
        chunk.truncate(0);
    }

    const GixDataId& id;
    qint64 chunkStart;
    SQLiteQuery insert;
    QByteArray chunk;
};

} // namespace

SQLiteSequenceDbi::SQLiteSequenceDbi(SQLiteDbi* dbi)
    : GixSequenceDbi(dbi), SQLiteChildDBICommon(dbi) {
}

SQLiteSequenceDbi::~SQLiteSequenceDbi() = default;

void SQLiteSequenceDbi::initSqlSchema(GixOpStatus& status) {
    if (status.isCanceledOrFailed()) {
        return;
    }
    for (const char* statement : kSchemaStatements) {
        SQLiteQuery(sql(statement), connection, status).update();
    }
}

GixSequence SQLiteSequenceDbi::getSequenceObject(const GixDataId& id, GixOpStatus& status) {
    GixSequence sequence;
    if (status.hasError()) {
        return sequence;
    }
    if (!checkDataIdType(id, GixDataTypes::Sequence, status)) {
        return sequence;
    }
    dbi->getSQLiteObjectDbi()->readObject(sequence, id, status);
    SQLiteQuery query(sql(kSelectSequence), connection, status);
    query.bindDataId(1, id);
    if (!query.step()) {
        if (!status.hasError()) {
            status.setError(SQLiteL10N::tr("Sequence object not found."));
        }
        return sequence;
    }
    sequence.length = query.getInt64(0);
    sequence.alphabet = GixAlphabetId(query.getString(1));
    sequence.circular = query.getInt32(2) != 0;
    query.ensureDone();
    return sequence;
}

QByteArray SQLiteSequenceDbi::getSequenceData(const GixDataId& id, const GixRegion& region, GixOpStatus& status) {
    const qint64 startTicks = GTimer::currentTicks();
    QByteArray data = readChunks(id, region, status);
    if (data.size() >= ChunkSize) {
        limitScanCache();
    }
    readCounters().record(GTimer::currentTicks() - startTicks);
    return data;
}

// Reads of whole chunks scan a chromosome (the SNP import's REF check) and
// do not come back: kept, their pages would fill the page cache to its bound
// (about 200 MB), as the appends' would. Released after every chunk, the
// pages are freed and allocated again each time, which costs more than the
// read itself; released once the cache passes kScanCacheBytes, they cost
// little and the cache stays small. Pages of an enclosing transaction stay.
void SQLiteSequenceDbi::limitScanCache() {
    if (sqlite3_get_autocommit(connection->handle) == 0) {
        return;
    }
    int used = 0;
    int highwater = 0;
    sqlite3_db_status(connection->handle, SQLITE_DBSTATUS_CACHE_USED, &used, &highwater, 0);
    if (used > kScanCacheBytes) {
        sqlite3_db_release_memory(connection->handle);
    }
}

// Copies from each chunk only what lies both in the region and in the chunk's
// own bytes, so a region that starts before 0 or spans a gap never reads
// outside a chunk. The bytes go straight from SQLite's pages into the
// result, and only the pages up to the region's end are read: a few bases
// of a chunk (a SNP's REF) cost a fraction of the chunk.
QByteArray SQLiteSequenceDbi::readChunks(const GixDataId& id, const GixRegion& region, GixOpStatus& status) {
    const qint64 regionEnd = region.endPos();
    QMutexLocker locker(&connection->lock);
    SQLiteQuery query(sql(kSelectChunks), connection, status);
    query.bindDataId(1, id);
    query.bindInt64(2, region.start);
    query.bindInt64(3, regionEnd);
    QByteArray result;
    qint64 position = region.start;
    while (query.step()) {
        const qint64 chunkStart = query.getInt64(0);
        const qint64 chunkEnd = std::min(query.getInt64(1), chunkStart + query.getInt64(3));
        const qint64 from = std::max(position, chunkStart);
        const qint64 to = std::min(chunkEnd, regionEnd);
        if (to <= from) {
            continue;
        }
        const qsizetype offset = result.size();
        result.resize(offset + qsizetype(to - from));
        if (!readChunkBytes(query.getInt64(2), from - chunkStart, result.data() + offset, to - from, status)) {
            return QByteArray();
        }
        position = to;
    }
    return status.hasError() ? QByteArray() : result;
}

bool SQLiteSequenceDbi::readChunkBytes(qint64 rowId, qint64 offset, char* target, qint64 count,
                                       GixOpStatus& status) {
    sqlite3_blob* blob = nullptr;
    int code = sqlite3_blob_open(connection->handle, "main", kChunkTable, kChunkColumn, rowId, 0, &blob);
    if (code == SQLITE_OK) {
        code = sqlite3_blob_read(blob, target, int(count), int(offset));
    }
    if (code != SQLITE_OK && !status.hasError()) {
        status.setError(SQLiteL10N::tr("Error querying database: %1").arg(connection->errorMessage()));
    }
    sqlite3_blob_close(blob);
    return code == SQLITE_OK;
}

// One transaction around a new Object row and its Sequence row: a failure
// leaves neither behind, and a cancel does not split them.
void SQLiteSequenceDbi::createSequenceObject(GixSequence& sequence, const QString& folder, GixOpStatus& status) {
    if (status.hasError()) {
        return;
    }
    const GixSequence original = sequence;
    {
        SQLiteTransaction transaction(connection, status);
        const GixDataId id =
            dbi->getSQLiteObjectDbi()->createObject(sequence, folder, SQLiteObjectDbi::TopLevelRank, status);
        SQLiteQuery insert(sql(kInsertSequence), connection, status);
        insert.bindDataId(1, id);
        insert.bindString(2, sequence.alphabet.id);
        insert.bindBool(3, sequence.circular);
        insert.update();
    }
    if (status.hasError()) {
        sequence = original;
        return;
    }
    sequence.length = 0;
}

void SQLiteSequenceDbi::updateSequenceObject(GixSequence& sequence, GixOpStatus& status) {
    if (status.hasError()) {
        return;
    }
    SQLiteTransaction transaction(connection, status);
    SQLiteQuery update(sql(kUpdateSequence), connection, status);
    update.bindString(1, sequence.alphabet.id);
    update.bindBool(2, sequence.circular);
    update.bindDataId(3, sequence.id);
    update.update();
    RECOVERY_CHECK(!status.hasError(), status.getError());
    dbi->getSQLiteObjectDbi()->updateObject(sequence, status);
}

// The chunks that the region touches, including those that merely end or
// start at its bounds, are deleted and written again as head + data + tail,
// cut from the start of the first of them; the chunks behind move by the
// change in length.
void SQLiteSequenceDbi::updateSequenceData(const GixDataId& id, const GixRegion& region, const QByteArray& data,
                                           GixOpStatus& status) {
    if (status.hasError()) {
        return;
    }
    replaceRegion(id, region, data, status);
    // The chunks just written are not read again while a chromosome is
    // imported; kept, they would fill the page cache to its bound (about
    // 200 MB) whatever the chromosome's length. Dirty pages of an enclosing
    // transaction stay.
    if (sqlite3_get_autocommit(connection->handle) != 0) {
        sqlite3_db_release_memory(connection->handle);
    }
}

void SQLiteSequenceDbi::replaceRegion(const GixDataId& id, const GixRegion& region, const QByteArray& data,
                                      GixOpStatus& status) {
    SQLiteTransaction transaction(connection, status);
    SQLiteQuery lengthQuery(sql(kSelectLength), connection, status);
    lengthQuery.bindDataId(1, id);
    if (!lengthQuery.step()) {
        if (!status.hasError()) {
            status.setError(SQLiteL10N::tr("Sequence object not found."));
        }
        return;
    }
    // A region starting behind the stored bytes would put the new chunks
    // over the old ones.
    const qint64 length = lengthQuery.getInt64(0);
    if (region.start < 0 || region.length < 0 || region.start > length) {
        status.setError(SQLiteL10N::tr("Invalid sequence region: start %1, length %2, sequence length %3")
                            .arg(region.start)
                            .arg(region.length)
                            .arg(length));
        return;
    }
    const qint64 regionEnd = region.endPos();

    SQLiteQuery headQuery(sql(kSelectHeadStart), connection, status);
    headQuery.bindDataId(1, id);
    headQuery.bindInt64(2, region.start);
    qint64 firstStart = kNoChunk;
    qint64 firstEnd = kNoChunk;
    if (headQuery.step()) {
        firstStart = headQuery.getInt64(0);
        firstEnd = headQuery.getInt64(1);
        headQuery.ensureDone();
    }
    if (status.hasError()) {
        return;
    }
    const bool keepsFullChunk = firstEnd == region.start && firstEnd - firstStart == ChunkSize;
    QByteArray head;
    if (firstStart < 0) {
        firstStart = 0;
    } else if (keepsFullChunk) {
        firstStart = region.start;
    } else {
        head = getSequenceData(id, GixRegion(firstStart, region.start - firstStart), status);
    }

    SQLiteQuery tailQuery(sql(kSelectTailEnd), connection, status);
    tailQuery.bindDataId(1, id);
    tailQuery.bindInt64(2, regionEnd);
    const qint64 lastEnd = tailQuery.selectInt64(kNoChunk);
    QByteArray tail;
    if (lastEnd > 0) {
        tail = getSequenceData(id, GixRegion(regionEnd, lastEnd - regionEnd), status);
    }

    SQLiteQuery deleteQuery(sql(keepsFullChunk ? kDeleteChunksFrom : kDeleteChunks), connection, status);
    deleteQuery.bindDataId(1, id);
    deleteQuery.bindInt64(2, region.start);
    deleteQuery.bindInt64(3, regionEnd);
    deleteQuery.update();
    if (status.hasError()) {
        return;
    }

    if (data.size() != region.length) {
        SQLiteQuery shift(sql(kShiftChunks), connection, status);
        shift.bindInt64(1, data.size() - region.length);
        shift.bindDataId(2, id);
        shift.bindInt64(3, regionEnd);
        shift.update();
        if (status.hasError()) {
            return;
        }
    }

    ChunkWriter writer(id, firstStart, connection, status);
    writer.append(head);
    writer.append(data);
    writer.append(tail);
    writer.finish();
    if (status.hasError()) {
        return;
    }

    SQLiteQuery maxEndQuery(sql(kSelectMaxEnd), connection, status);
    maxEndQuery.bindDataId(1, id);
    const qint64 newLength = maxEndQuery.selectInt64();
    SQLiteQuery updateLength(sql(kUpdateLength), connection, status);
    updateLength.bindInt64(1, newLength);
    updateLength.bindDataId(2, id);
    updateLength.update();
    SQLiteObjectDbi::incrementVersion(id, connection, status);
}

} // namespace Gix
