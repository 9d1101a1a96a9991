/*
 * Exercises the chunked storage of sequence bytes in SQLite: edits go in through
 * updateSequenceData and are checked both as bytes read back and as the SequenceData rows they
 * leave. The fixture's helpers each use a status of their own, so a failure shows at the step that
 * caused it. Expected bytes come from making the same edit on a QByteArray in memory, and expected
 * rows are spelled out as spans. A sequence object has to be created first, since reads and writes
 * take its id. Its version starts at 1 and rises by one with a successful update, which several
 * tests count.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <ostream>
#include <string>
#include <vector>

#include "GixCore/dbi/gixsequencedbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "dbi_sqlite/sqliteconnection.h"
#include "dbi_sqlite/sqliteobjectdbi.h"
#include "dbi_sqlite/sqlitequery.h"
#include "dbi_sqlite/sqlitesequencedbi.h"
#include "support/qtprinters.h"
#include "temporarysqlitedbi.h"

namespace Gix {
namespace {

// Taken from the code under test, so that the boundaries below move with it. The test with eight
// blocks of 300000 bytes still limits its value: 2400010 bytes must fill two chunks and begin a
// third, which holds from 800004 to 1200004.
constexpr qint64 kMiB = SQLiteSequenceDbi::ChunkSize;

// Bytes that differ from their neighbours, so that a shifted or misplaced
// byte shows. `seed` tells two patterns apart.
QByteArray pattern(qint64 size, int seed = 0) {
    // The bytes are undefined until the loop has written each of them.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; i++) {
        // Values run from '!' (33) to 'z' (122), so no byte is zero. Neighbours lie 7 apart modulo
        // 90 and the pattern repeats after 90 bytes, so a shift by fewer than 90 positions changes
        // every byte.
        bytes[i] = static_cast<char>('!' + (i * 7 + seed) % 90);
    }
    return bytes;
}

// One stored row, with `start` included and `end` excluded. `size` is the length of the blob
// itself, read separately from the span, so that a row whose span and bytes disagree can be
// noticed.
struct Chunk {
    qint64 start;
    qint64 end;
    qint64 size;

    // EXPECT_EQ on vectors of chunks compares their elements with this.
    bool operator==(const Chunk& other) const {
        return start == other.start && end == other.end && size == other.size;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Chunk.
// Without it a mismatch would print raw bytes instead of, say, "[0, 10) 10 bytes".
void PrintTo(const Chunk& chunk, std::ostream* out) {
    *out << '[' << chunk.start << ", " << chunk.end << ") " << chunk.size << " bytes";
}

class SQLiteSequenceDbiTest : public ::testing::Test {
protected:
    // A fatal failure here keeps GoogleTest from running the test body, so tests can rely on an
    // open database.
    void SetUp() override {
        ASSERT_FALSE(db.openStatus().hasError()) << db.openStatus().getError().toStdString();
    }

    GixSequenceDbi& sequences() { return *db.dbi().getSequenceDbi(); }

    // Gives back the id that createSequenceObject writes into the local object. Data goes in by a
    // separate update, so the version is 2 with data and 1 without.
    GixDataId createSequence(const QByteArray& data = QByteArray()) {
        GixOpStatusImpl status;
        GixSequence sequence;
        sequence.name = QStringLiteral("chr1");
        sequence.alphabet = GixAlphabetId(QStringLiteral("dna"));
        sequences().createSequenceObject(sequence, QString(), status);
        // An empty update is left out, so that a sequence made without data stays at version 1.
        if (!data.isEmpty()) {
            sequences().updateSequenceData(sequence.id, GixRegion(0, 0), data, status);
        }
        // EXPECT, not ASSERT: ASSERT returns without a value, which a function with a result
        // cannot do.
        EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
        return sequence.id;
    }

    // Inserts at the end by replacing a region of length 0 that starts at the current length.
    void append(const GixDataId& id, const QByteArray& block) {
        GixOpStatusImpl status;
        // The length is read anew for each call, so callers can append repeatedly without keeping
        // count.
        const GixSequence sequence = sequences().getSequenceObject(id, status);
        sequences().updateSequenceData(id, GixRegion(sequence.length, 0), block, status);
        ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    }

    QByteArray read(const GixDataId& id, const GixRegion& region = GixRegion::whole()) {
        GixOpStatusImpl status;
        const QByteArray data = sequences().getSequenceData(id, region, status);
        EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
        return data;
    }

    GixSequence object(const GixDataId& id) {
        GixOpStatusImpl status;
        const GixSequence sequence = sequences().getSequenceObject(id, status);
        EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
        return sequence;
    }

    // Reads the table directly, past the interface under test, to show how the bytes were cut and
    // not just what they are.
    std::vector<Chunk> chunks(const GixDataId& id) {
        GixOpStatusImpl status;
        // SQL promises no row order without ORDER BY, and the callers compare positions in
        // sequence.
        SQLiteQuery query(QStringLiteral("SELECT sstart, send, length(data) FROM SequenceData WHERE sequence = ?1 "
                                         "ORDER BY sstart"),
                          db.connection(), status);
        // Parameters count from 1, the result columns below from 0.
        query.bindDataId(1, id);
        std::vector<Chunk> result;
        while (query.step()) {
            result.push_back({query.getInt64(0), query.getInt64(1), query.getInt64(2)});
        }
        // Checked after the loop, so that an error while stepping is not taken for the end of the
        // rows.
        EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
        return result;
    }

    // Chunks that cover 0 to `length` without gap or overlap, each full but
    // the last, and hold exactly their span.
    void expectFullContiguousChunks(const GixDataId& id, qint64 length) {
        const std::vector<Chunk> stored = chunks(id);
        qint64 position = 0;
        for (size_t i = 0; i < stored.size(); i++) {
            // `position` is the end of the chunk before, so a gap makes the start too large and an
            // overlap makes it too small.
            EXPECT_EQ(position, stored[i].start) << "chunk " << i;
            EXPECT_EQ(stored[i].end - stored[i].start, stored[i].size) << "chunk " << i;
            // This is an upper bound, since an edit may leave a shorter chunk before the last one:
            // replacing 5 bytes by 2 in the first chunk leaves it with kMiB - 3.
            EXPECT_LE(stored[i].size, kMiB) << "chunk " << i;
            position = stored[i].end;
        }
        // Also holds for an empty sequence: without rows `position` stays 0.
        EXPECT_EQ(length, position);
    }

    // Inserts chunk rows as they are, to shape what a read meets.
    void insertChunk(const GixDataId& id, qint64 start, const QByteArray& data) {
        GixOpStatusImpl status;
        SQLiteQuery insert(QStringLiteral("INSERT INTO SequenceData(sequence, sstart, send, data) VALUES(?1, ?2, ?3, "
                                          "?4)"),
                           db.connection(), status);
        insert.bindDataId(1, id);
        insert.bindInt64(2, start);
        // The end follows from the data, so the span matches the blob: 4 bytes at 8 give the span
        // 8 to 12.
        insert.bindInt64(3, start + data.size());
        insert.bindBlob(4, data);
        insert.update();
        ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    }

    // GoogleTest builds a new fixture for each test, so no test sees the sequences of another.
    TemporarySQLiteDbi db;
};

TEST_F(SQLiteSequenceDbiTest, AppendingThreeMegabytesAndTenGivesFourChunks) {
    // Three full chunks and a rest of 10 bytes, handed over in a single call.
    const QByteArray data = pattern(3 * kMiB + 10);
    const GixDataId id = createSequence();
    append(id, data);

    EXPECT_EQ((std::vector<Chunk>{{0, kMiB, kMiB},
                                  {kMiB, 2 * kMiB, kMiB},
                                  {2 * kMiB, 3 * kMiB, kMiB},
                                  {3 * kMiB, 3 * kMiB + 10, 10}}),
              chunks(id));
    EXPECT_EQ(3 * kMiB + 10, object(id).length);
    EXPECT_EQ(data, read(id));
}

TEST_F(SQLiteSequenceDbiTest, SmallAppendsKeepOneMegabyteChunksAndRaiseTheVersion) {
    const GixDataId id = createSequence();
    append(id, "ACGTA");
    append(id, "CCGGT");
    // The second append is merged into the row of the first, 5 + 5 = 10 bytes, and does not add a
    // row.
    EXPECT_EQ((std::vector<Chunk>{{0, 10, 10}}), chunks(id));
    EXPECT_EQ(QByteArray("ACGTACCGGT"), read(id));
    // Version 1 from the creation and one more for each of the two appends.
    EXPECT_EQ(3, object(id).version);

    // Blocks that do not line up with the chunk size, so that appends run over boundaries. Seed 1
    // sets them apart from the default pattern.
    const QByteArray block = pattern(300000, 1);
    QByteArray expected("ACGTACCGGT");
    for (int i = 0; i < 8; i++) {
        append(id, block);
        expected += block;
    }
    const qint64 length = expected.size();
    EXPECT_EQ((std::vector<Chunk>{{0, kMiB, kMiB}, {kMiB, 2 * kMiB, kMiB}, {2 * kMiB, length, length - 2 * kMiB}}),
              chunks(id));
    EXPECT_EQ(expected, read(id));
    // Version 3 from before the loop plus its 8 appends.
    EXPECT_EQ(11, object(id).version);
}

// The SequenceData rows SQLite inserts and deletes while it is alive.
class ChunkWriteRecorder {
public:
    // A connection has one update hook, and setting another replaces it, so two recorders must not
    // be alive on the same connection at once.
    explicit ChunkWriteRecorder(SQLiteConnection* connection) : handle(connection->handle) {
        sqlite3_update_hook(handle, &ChunkWriteRecorder::onUpdate, this);
    }
    // SQLite would otherwise keep calling with a pointer to a destroyed recorder. The connection
    // has to outlive the recorder for this call.
    ~ChunkWriteRecorder() { sqlite3_update_hook(handle, nullptr, nullptr); }

    int inserted = 0;
    int deleted = 0;

private:
    // A C callback has no `this`; the recorder comes back as the first argument, as registered in
    // the constructor.
    static void onUpdate(void* self, int operation, const char*, const char* table, sqlite3_int64) {
        ChunkWriteRecorder* recorder = static_cast<ChunkWriteRecorder*>(self);
        // The hook reports the connection's other tables too, and those rows must not count here.
        if (qstrcmp(table, "SequenceData") != 0) {
            return;
        }
        // Each comparison adds 0 or 1. A row changed in place is neither an insert nor a delete
        // and leaves both counts as they are.
        recorder->inserted += operation == SQLITE_INSERT;
        recorder->deleted += operation == SQLITE_DELETE;
    }

    sqlite3* handle;
};

// Rewriting a full chunk that ends where an append starts would cut it again
// exactly as it is: it stays, so an import writes each byte once.
TEST_F(SQLiteSequenceDbiTest, AppendsLeaveTheFullChunksBeforeThemAlone) {
    const GixDataId id = createSequence();
    // Ends exactly on a boundary, so no short chunk is left for the next append to fill.
    append(id, pattern(2 * kMiB));
    {
        // Created after the first append, so that only the second one is counted.
        ChunkWriteRecorder recorder(db.connection());
        append(id, "ACGTACGTAC");
        EXPECT_EQ(1, recorder.inserted);
        EXPECT_EQ(0, recorder.deleted);
    }
    {
        // The short last chunk is the head of the next append.
        ChunkWriteRecorder recorder(db.connection());
        // The row of 10 bytes is deleted and one of 10 + 5 = 15 bytes inserted; the two full
        // chunks are not touched.
        append(id, "GGCCA");
        EXPECT_EQ(1, recorder.inserted);
        EXPECT_EQ(1, recorder.deleted);
    }
    EXPECT_EQ((std::vector<Chunk>{{0, kMiB, kMiB}, {kMiB, 2 * kMiB, kMiB}, {2 * kMiB, 2 * kMiB + 15, 15}}), chunks(id));
    EXPECT_EQ(pattern(2 * kMiB) + "ACGTACGTACGGCCA", read(id));
    EXPECT_EQ(2 * kMiB + 15, object(id).length);
}

TEST_F(SQLiteSequenceDbiTest, ReadsCopyExactlyTheRegion) {
    const QByteArray data = pattern(2 * kMiB + 10);
    const GixDataId id = createSequence(data);

    struct Case {
        const char* name;
        GixRegion region;
        QByteArray expected;
    };
    // GixRegion takes a start and a length. The region from -4 with length 10 ends at 6, so the
    // first 6 bytes are expected; the one from 2 * kMiB + 5 finds 5 of its 100 bytes. A region
    // without any stored byte gives an empty result and no error.
    const std::vector<Case> cases = {
        {"12 bytes across the first boundary", GixRegion(kMiB - 6, 12), data.mid(kMiB - 6, 12)},
        {"inside one chunk", GixRegion(100, 50), data.mid(100, 50)},
        {"ending on a boundary", GixRegion(kMiB - 4, 4), data.mid(kMiB - 4, 4)},
        {"starting on a boundary", GixRegion(kMiB, 4), data.mid(kMiB, 4)},
        {"over three chunks", GixRegion(10, 2 * kMiB), data.mid(10, 2 * kMiB)},
        {"past the end", GixRegion(2 * kMiB + 5, 100), data.mid(2 * kMiB + 5)},
        {"before the start", GixRegion(-4, 10), data.left(6)},
        {"empty", GixRegion(50, 0), QByteArray()},
        {"behind the sequence", GixRegion(3 * kMiB, 10), QByteArray()},
        {"whole", GixRegion::whole(), data},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, read(id, c.region)) << c.name;
    }
}

TEST_F(SQLiteSequenceDbiTest, ReadsNeverCopyFromOutsideAChunk) {
    // The rows are inserted directly to leave positions 4 to 7 uncovered, a gap the other tests
    // show updates do not leave.
    const GixDataId id = createSequence();
    insertChunk(id, 0, "ABCD");
    insertChunk(id, 8, "IJKL");
    // Positions 2 to 9: "CD" from the first row, nothing for the gap, "IJ" from the second. The
    // result has 4 bytes, not 8.
    EXPECT_EQ(QByteArray("CDIJ"), read(id, GixRegion(2, 8)));
    // Starts inside the gap, so the first row adds nothing.
    EXPECT_EQ(QByteArray("IJ"), read(id, GixRegion(5, 5)));
}

TEST_F(SQLiteSequenceDbiTest, AShorterReplacementShiftsTheLaterChunks) {
    const QByteArray data = pattern(3 * kMiB + 10);
    const GixDataId id = createSequence(data);

    GixOpStatusImpl status;
    sequences().updateSequenceData(id, GixRegion(10, 5), "xy", status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();

    // 5 bytes out and 2 in: 3 * kMiB + 10 - 3.
    const qint64 length = 3 * kMiB + 7;
    // The first chunk shrinks by 3 and is not refilled from the next. The later chunks keep their
    // sizes and just move 3 positions down.
    EXPECT_EQ((std::vector<Chunk>{{0, kMiB - 3, kMiB - 3},
                                  {kMiB - 3, 2 * kMiB - 3, kMiB},
                                  {2 * kMiB - 3, 3 * kMiB - 3, kMiB},
                                  {3 * kMiB - 3, length, 10}}),
              chunks(id));
    // replace() edits in place, hence the copy.
    EXPECT_EQ(QByteArray(data).replace(10, 5, "xy"), read(id));
    EXPECT_EQ(length, object(id).length);
}

// Every replacement must leave exactly the bytes that replacing in memory
// gives, in full contiguous chunks. The cases whose region starts or ends on
// a chunk boundary meet two chunks there; both must keep their bytes. Each
// case also runs after the first chunk was rewritten, so that SQLite meets
// the chunks in another order than their positions.
TEST_F(SQLiteSequenceDbiTest, ReplacementsMatchReplacingInMemory) {
    struct Case {
        const char* name;
        GixRegion region;
        qint64 dataSize;
    };
    // `dataSize` is the number of new bytes, 0 for a pure deletion. In "past the end" 5 bytes
    // remain behind the start, so 5 are replaced by 3 and the length falls from 2 * kMiB + 10 to 2
    // * kMiB + 8; QByteArray::replace cuts the region in the same way.
    const std::vector<Case> cases = {
        {"shorter, inside a chunk", GixRegion(10, 5), 2},
        {"same length, ending on a boundary", GixRegion(kMiB - 4, 4), 4},
        {"shorter, ending on a boundary", GixRegion(kMiB - 4, 4), 1},
        {"insert on a boundary", GixRegion(kMiB, 0), 3},
        {"same length, starting on a boundary", GixRegion(kMiB, 4), 4},
        {"longer, across a boundary", GixRegion(kMiB - 2, 4), 2 * kMiB},
        {"deleting a whole chunk", GixRegion(kMiB, kMiB), 0},
        {"insert at the start", GixRegion(0, 0), 7},
        {"past the end", GixRegion(2 * kMiB + 5, 100), 3},
        {"append", GixRegion(2 * kMiB + 10, 0), 5},
    };
    const QByteArray original = pattern(2 * kMiB + 10);
    for (const bool firstChunkRewritten : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (firstChunkRewritten ? ", first chunk rewritten" : ""));
            // A new sequence for each case, so that no case builds on the result of another. The
            // earlier ones stay in the database beside it.
            const GixDataId id = createSequence(original);
            GixOpStatusImpl status;
            if (firstChunkRewritten) {
                // Writes the first byte back unchanged: the content stays as it was, but the
                // update counts as a write and raises the version.
                sequences().updateSequenceData(id, GixRegion(0, 1), original.left(1), status);
            }
            // Read after the optional rewrite, so that the check below counts the tested update
            // alone.
            const qint64 version = object(id).version;
            const QByteArray replacement = pattern(c.dataSize, 3);

            sequences().updateSequenceData(id, c.region, replacement, status);
            ASSERT_FALSE(status.hasError()) << status.getError().toStdString();

            const QByteArray expected = QByteArray(original).replace(c.region.start, c.region.length, replacement);
            EXPECT_EQ(expected, read(id));
            EXPECT_EQ(expected.size(), object(id).length);
            EXPECT_EQ(version + 1, object(id).version);
            expectFullContiguousChunks(id, expected.size());
        }
    }
}

TEST_F(SQLiteSequenceDbiTest, RefusedUpdatesChangeNothing) {
    const QByteArray data = pattern(20);
    const GixDataId id = createSequence(data);
    struct Case {
        GixDataId id;
        GixRegion region;
        QString error;
    };
    // The first id names no stored object. The sequence has 20 bytes, so start 20 would be an
    // append and 21 is the first start refused. Negative starts and lengths are refused as well,
    // although a read accepts a negative start.
    const std::vector<Case> cases = {
        {makeDataId(99, GixDataTypes::Sequence), GixRegion(0, 0),
         QStringLiteral("Sequence object not found.")},
        {id, GixRegion(21, 0), QStringLiteral("Invalid sequence region: start 21, length 0, sequence length 20")},
        {id, GixRegion(-1, 2), QStringLiteral("Invalid sequence region: start -1, length 2, sequence length 20")},
        {id, GixRegion(5, -2), QStringLiteral("Invalid sequence region: start 5, length -2, sequence length 20")},
    };
    for (const Case& c : cases) {
        // A fresh status for each case, since an error left from the case before would hide the
        // new one.
        GixOpStatusImpl status;
        sequences().updateSequenceData(c.id, c.region, "xyz", status);
        EXPECT_EQ(c.error, status.getError());
    }
    EXPECT_EQ(data, read(id));
    // 1 from the creation and 1 from the data; the refused updates added nothing.
    EXPECT_EQ(2, object(id).version);
    EXPECT_EQ(1u, chunks(id).size());
}

TEST_F(SQLiteSequenceDbiTest, SequenceObjectsStoreTheirFieldsButNotALength) {
    GixOpStatusImpl status;
    GixSequence sequence;
    sequence.name = QStringLiteral("chrX");
    sequence.alphabet = GixAlphabetId(QStringLiteral("dna"));
    sequence.circular = true;
    // A false length, to show that creation sets it to 0 in the caller's object and in the stored
    // one. The length comes from the data.
    sequence.length = 99;
    sequences().createSequenceObject(sequence, QString(), status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    EXPECT_EQ(GixDataTypes::Sequence, typeOf(sequence.id));
    EXPECT_EQ(db.path(), sequence.dbiId);
    EXPECT_EQ(1, sequence.version);
    EXPECT_EQ(0, sequence.length);

    GixSequence stored = object(sequence.id);
    EXPECT_EQ(sequence.id, stored.id);
    EXPECT_EQ(db.path(), stored.dbiId);
    EXPECT_EQ(QStringLiteral("chrX"), stored.name);
    EXPECT_EQ(QStringLiteral("dna"), stored.alphabet.id);
    EXPECT_TRUE(stored.circular);
    EXPECT_EQ(0, stored.length);
    EXPECT_EQ(1, stored.version);

    stored.name = QStringLiteral("chrY");
    stored.alphabet = GixAlphabetId(QStringLiteral("rna"));
    stored.circular = false;
    sequences().updateSequenceObject(stored, status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    // The update writes the new version back into the caller's object, which matches what is read
    // again below.
    EXPECT_EQ(2, stored.version);
    const GixSequence updated = object(sequence.id);
    EXPECT_EQ(QStringLiteral("chrY"), updated.name);
    EXPECT_EQ(QStringLiteral("rna"), updated.alphabet.id);
    EXPECT_FALSE(updated.circular);
    EXPECT_EQ(2, updated.version);
}

TEST_F(SQLiteSequenceDbiTest, ReadingWhatIsNoSequenceReportsIt) {
    // Stored through the object interface alone, so there is an object but no sequence data record
    // for it. This is the case that tells the two "not found" messages apart.
    GixSequence bare;
    GixOpStatusImpl createStatus;
    const GixDataId bareId = db.dbi().getSQLiteObjectDbi()->createObject(bare, QString(), 1, createStatus);
    ASSERT_FALSE(createStatus.hasError()) << createStatus.getError().toStdString();

    struct Case {
        GixDataId id;
        QString error;
    };
    // No object has the number 5, yet the feature id is refused for its type, so the type is
    // checked before the lookup.
    const std::vector<Case> cases = {
        {makeDataId(5, GixDataTypes::Feature), QStringLiteral("Illegal data type: 1300, expected 1")},
        {makeDataId(5, GixDataTypes::Sequence), QStringLiteral("Object not found.")},
        {GixDataId(), QStringLiteral("Object not found.")},
        {bareId, QStringLiteral("Sequence object not found.")},
    };
    for (const Case& c : cases) {
        GixOpStatusImpl status;
        sequences().getSequenceObject(c.id, status);
        EXPECT_EQ(c.error, status.getError());
    }
}

TEST_F(SQLiteSequenceDbiTest, CreatingInAMissingFolderLeavesNoObject) {
    GixOpStatusImpl status;
    GixSequence sequence;
    sequence.name = QStringLiteral("chr1");
    sequences().createSequenceObject(sequence, QStringLiteral("missing"), status);
    EXPECT_EQ(QStringLiteral("Folder not found :missing"), status.getError());
    // The caller's object must not carry an id that leads nowhere.
    EXPECT_TRUE(sequence.id.isEmpty());
    // `status` already holds the expected error, so counting needs one of its own.
    GixOpStatusImpl countStatus;
    EXPECT_EQ(0, db.dbi().getObjectDbi()->countObjects(countStatus));
}

} // namespace
} // namespace Gix
