/*
 * Checks how an SQLite database stores variant tracks and gives them back by page, region, search
 * and view. The base fixture opens a temporary database, takes the variant interface from it and
 * offers helpers that fill tracks through iterators and drain the iterators that reads return.
 * Tables are also counted with plain SQL on the same connection, to show what a call left behind,
 * which the interface alone would not tell. The fixture's status is shared by successive calls, so
 * a step expected to fail uses a status of its own when later calls still need the shared one. The
 * search and view tests run on a derived fixture, once without and once with search indexes, and
 * expect the same results both times.
 */
#include <gtest/gtest.h>

#include <QSet>

#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "GixCore/dbi/buffereddbiiterator.h"
#include "GixCore/dbi/gixobjectdbi.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "dbi_sqlite/sqlitequery.h"
#include "dbi_sqlite/sqlitetransaction.h"
#include "support/qtprinters.h"
#include "temporarysqlitedbi.h"

namespace Gix {
namespace {

// These ids are only made, not stored: after one track is created on such a sequence the Object
// table holds one row, the track's own. A track can therefore name a sequence that has no object
// here.
const GixDataId kChromosome1 = makeDataId(3, GixDataTypes::Sequence);
const GixDataId kChromosome2 = makeDataId(4, GixDataTypes::Sequence);

// An empty public id is replaced by one built from the start, so makeVariant(300) is "rs300" and
// an empty id cannot be made this way. The reference is "A" in each variant made here, which makes
// a sort by reference data tie throughout unless a test changes it.
GixVariant makeVariant(qint64 startPos, qint64 endPos = 0, const QString& publicId = QString()) {
    GixVariant variant;
    variant.startPos = startPos;
    variant.endPos = endPos;
    variant.refData = QByteArrayLiteral("A");
    variant.obsData = QByteArrayLiteral("G");
    variant.publicId = publicId.isEmpty() ? QStringLiteral("rs%1").arg(startPos) : publicId;
    return variant;
}

// Hands out the variants and cancels the status once it has handed out
// `cancelAfter` of them.
class CancelingIterator : public GixDbiIterator<GixVariant> {
public:
    // Keeps a reference to the status, which must outlive the iterator. It has to be the same
    // status that the consuming call checks, or the cancel goes unnoticed.
    CancelingIterator(const QList<GixVariant>& variants, int cancelAfter, GixOpStatus& status)
        : variants(variants), cancelAfter(cancelAfter), status(status) {
    }
    bool hasNext() override { return variants.hasNext(); }
    GixVariant next() override {
        // The count rises before the comparison, so with cancelAfter 2 the second call cancels and
        // still returns the second variant. The consumer receives that variant with the status
        // already canceled. A cancelAfter of 0 never matches, as the count starts at 1 here.
        if (++handedOut == cancelAfter) {
            status.setCanceled(true);
        }
        return variants.next();
    }
    GixVariant peek() override { return variants.peek(); }

private:
    BufferedDbiIterator<GixVariant> variants;
    int cancelAfter;
    int handedOut = 0;
    GixOpStatus& status;
};

class SQLiteVariantDbiTest : public ::testing::Test {
protected:
    // A fatal assertion in SetUp makes GoogleTest skip the test body, so the tests can use
    // variantDbi without checking it for null.
    void SetUp() override {
        ASSERT_FALSE(db.openStatus().hasError()) << db.openStatus().getError().toStdString();
        variantDbi = db.dbi().getVariantDbi();
        ASSERT_NE(nullptr, variantDbi);
    }

    // The create call fills in the track's id, database id and version, so the returned copy can
    // be passed to later calls. Failures are recorded with EXPECT because ASSERT needs a function
    // that returns void.
    GixVariantTrack createTrack(const QList<GixVariant>& variants, const GixDataId& sequence = kChromosome1,
                                const QString& name = QString()) {
        GixVariantTrack track;
        track.sequence = sequence;
        track.name = name;
        BufferedDbiIterator<GixVariant> iterator(variants);
        variantDbi->createVariantTrack(track, iterator, QString(), status);
        EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
        return track;
    }

    // The track needs both its id and its sequence set, as an append without a sequence is
    // refused. Rows are added after those the track already has, whatever other tracks wrote in
    // between.
    void append(const GixVariantTrack& track, const QList<GixVariant>& variants) {
        BufferedDbiIterator<GixVariant> iterator(variants);
        variantDbi->addVariantsToTrack(track, iterator, status);
        EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
    }

    // Takes over the iterator and reads it to its end. Tests compare start positions only, so they
    // choose starts that tell the rows apart or check the offsets as well.
    static QList<qint64> startsOf(std::unique_ptr<GixDbiIterator<GixVariant>> variants) {
        QList<qint64> starts;
        EXPECT_NE(nullptr, variants);
        // A null iterator is recorded as a failure above and then read as an empty list, so the
        // test goes on to its other checks instead of crashing.
        while (variants != nullptr && variants->hasNext()) {
            starts.append(variants->next().startPos);
        }
        return starts;
    }

    // The text is pasted unquoted after FROM, so a caller may add a condition, as in
    // "sqlite_master WHERE type = 'index'". The separate status lets rows be counted after the
    // shared one has taken an error.
    qint64 rowCount(const QString& table) {
        GixOpStatusImpl countStatus;
        return SQLiteQuery(QStringLiteral("SELECT COUNT(*) FROM ") + table, db.connection(), countStatus)
            .selectInt64();
    }

    TemporarySQLiteDbi db;
    // Borrowed from the database object in db and not deleted here; it is usable only while db
    // lives.
    GixVariantDbi* variantDbi = nullptr;
    GixOpStatusImpl status;
};

TEST_F(SQLiteVariantDbiTest, CreatedTrackKeepsEveryVariantInInsertionOrder) {
    QList<GixVariant> variants;
    // Positions fall while rows are added: the order read back is the order
    // of insertion, not of position.
    for (int i = 0; i < 1000; ++i) {
        // The starts run from 5000 down to 4001, each with an end one higher, so a read sorted by
        // position would return the rows backwards.
        variants.append(makeVariant(5000 - i, 5001 - i));
    }
    // Values that text handling could spoil: a public id beyond ASCII, a zero byte inside the
    // reference, empty observed data and an end below the start. The explicit length 3 keeps the
    // bytes after the zero in the array.
    GixVariant unusual = makeVariant(7, 0, QStringLiteral("ß-Variante"));
    unusual.refData = QByteArray("A\0C", 3);
    unusual.obsData = QByteArray();
    variants.append(unusual);

    const GixVariantTrack track = createTrack(variants, kChromosome1, QStringLiteral("chr1 SNPs"));
    // The create call must have written these three fields into the caller's track. A new track
    // starts at version 1, although 1001 variants were stored with it.
    EXPECT_EQ(GixDataTypes::VariantTrack, typeOf(track.id));
    EXPECT_EQ(db.path(), track.dbiId);
    EXPECT_EQ(1, track.version);

    std::unique_ptr<GixDbiIterator<GixVariant>> read = variantDbi->getVariants(track.id, GixRegion::whole(), status);
    ASSERT_NE(nullptr, read);
    for (const GixVariant& expected : variants) {
        ASSERT_TRUE(read->hasNext());
        const GixVariant actual = read->next();
        EXPECT_EQ(expected.startPos, actual.startPos);
        EXPECT_EQ(expected.endPos, actual.endPos);
        EXPECT_EQ(expected.refData, actual.refData);
        EXPECT_EQ(expected.obsData, actual.obsData);
        EXPECT_EQ(expected.publicId, actual.publicId);
        // A variant read back carries no id. It is identified by its track and its offset there,
        // which is how the searches and views refer to it.
        EXPECT_TRUE(actual.id.isEmpty());
    }
    EXPECT_FALSE(read->hasNext());
    // The 1000 falling rows and the unusual one.
    EXPECT_EQ(1001, variantDbi->countVariants(track.id, status));

    // Reads the track afresh by id, to show that name, version and sequence are in the database
    // and not just in the object that createTrack returned.
    const GixVariantTrack stored = variantDbi->getVariantTrack(track.id, status);
    EXPECT_EQ(track.id, stored.id);
    EXPECT_EQ(QStringLiteral("chr1 SNPs"), stored.name);
    EXPECT_EQ(1, stored.version);
    EXPECT_EQ(kChromosome1, stored.sequence);
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

TEST_F(SQLiteVariantDbiTest, PagesFollowInsertionOrderOfTheirOwnTrack) {
    // Both tracks start empty, so that all their rows come from the alternating appends below.
    GixVariantTrack first = createTrack({});
    GixVariantTrack second = createTrack({}, kChromosome2);
    // Rows of the two tracks interleave in the table.
    for (int chunk = 0; chunk < 9; ++chunk) {
        QList<GixVariant> firstChunk;
        QList<GixVariant> secondChunk;
        for (int i = 0; i < 50; ++i) {
            // Nine chunks of 50 number each track's rows 0 to 449. In chunk 4 with i = 0 the index
            // is 200, which gives start 99800 in the first track and 200 in the second.
            const int index = chunk * 50 + i;
            firstChunk.append(makeVariant(100000 - index));
            secondChunk.append(makeVariant(index));
        }
        append(first, firstChunk);
        append(second, secondChunk);
    }

    // Offsets 200 to 299 are chunks 4 and 5 of the first track, with 50 rows of the second track
    // between them. The expected starts fall from 99800 to 99701, so neither row ids nor positions
    // can stand in for the offset.
    QList<qint64> expected;
    for (int index = 200; index < 300; ++index) {
        expected.append(100000 - index);
    }
    EXPECT_EQ(expected, startsOf(variantDbi->getVariants(first.id, 200, 100, status)));
    // Only offsets 400 to 449 are left, so a page of 100 comes back with 50 rows. Offset 450
    // equals the row count and gives an empty page, not an error.
    EXPECT_EQ(50, startsOf(variantDbi->getVariants(first.id, 400, 100, status)).size());
    EXPECT_TRUE(startsOf(variantDbi->getVariants(first.id, 450, 100, status)).isEmpty());
    EXPECT_EQ((QList<qint64>{0, 1, 2}), startsOf(variantDbi->getVariants(second.id, 0, 3, status)));
    EXPECT_EQ(450, variantDbi->countVariants(first.id, status));
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

// Pages of a track written in one run are read by row id: the pages must
// still follow every later write to the track.
TEST_F(SQLiteVariantDbiTest, PagesSeeRowsAddedAfterAnEarlierPage) {
    // Gives rising starts without gaps, so that in this test a row's start equals its offset in
    // the track: positions(300, 10) holds 300 to 309.
    auto positions = [](int first, int count) {
        QList<GixVariant> variants;
        for (int i = 0; i < count; ++i) {
            variants.append(makeVariant(first + i));
        }
        return variants;
    };
    const GixVariantTrack track = createTrack(positions(0, 300));
    EXPECT_EQ((QList<qint64>{250, 251}), startsOf(variantDbi->getVariants(track.id, 250, 2, status)));
    // Asking just past the end before the append matters: an end remembered from this page would
    // hide the rows added next.
    EXPECT_TRUE(startsOf(variantDbi->getVariants(track.id, 300, 2, status)).isEmpty());

    // These rows directly follow the track's earlier ones, so the track is still one run, only
    // longer.
    append(track, positions(300, 10));
    EXPECT_EQ((QList<qint64>{305, 306}), startsOf(variantDbi->getVariants(track.id, 305, 2, status)));

    // Another track's rows now lie between the track's old and new rows.
    createTrack(positions(9000, 5), kChromosome2);
    append(track, positions(310, 10));
    // The page crosses the gap: 308 and 309 lie before the other track's five rows, 310 and 311
    // after them. Counting on by row id from 308 would run into the starts from 9000.
    EXPECT_EQ((QList<qint64>{308, 309, 310, 311}), startsOf(variantDbi->getVariants(track.id, 308, 4, status)));
    // 300 rows at creation and two appends of 10.
    EXPECT_EQ(320, variantDbi->countVariants(track.id, status));
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

// A track read by row id ends at its own last row, not at the next track's.
TEST_F(SQLiteVariantDbiTest, PagesEndWithTheirTrack) {
    QList<GixVariant> own;
    for (int i = 0; i < 300; ++i) {
        own.append(makeVariant(i));
    }
    const GixVariantTrack track = createTrack(own);
    // Written straight after the first track, so its rows come next in the table and would show up
    // in a page that ran too far.
    createTrack({makeVariant(9000), makeVariant(9001)}, kChromosome2);
    // Offset 298 with a count of 10 reaches beyond the last row and yields the two that remain.
    // Offset 300 is the first one outside the track and yields none.
    const struct {
        qint64 offset;
        qint64 count;
        QList<qint64> starts;
    } cases[] = {
        {298, 10, {298, 299}},
        {300, 2, {}},
        // A negative count, as SQL's LIMIT takes it: no limit.
        {297, -1, {297, 298, 299}},
    };
    for (const auto& page : cases) {
        EXPECT_EQ(page.starts, startsOf(variantDbi->getVariants(track.id, page.offset, page.count, status)))
            << page.offset << " " << page.count;
    }
    EXPECT_EQ(300, startsOf(variantDbi->getVariants(track.id, GixRegion::whole(), status)).size());
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

TEST_F(SQLiteVariantDbiTest, RegionSelectsByStartPositionWhateverTheEnd) {
    // The region below covers starts 100 to 109. Start 99 is out although its end is 100, and 110
    // is just past the region; 109, 100 and 105 are in although their ends are 0, 5000 and 50.
    // They come back in the order of insertion.
    const GixVariantTrack track = createTrack({makeVariant(99, 100), makeVariant(109, 0), makeVariant(100, 5000),
                                               makeVariant(110, 110), makeVariant(105, 50)});
    // This start lies inside the region too, but belongs to another track and must not appear.
    createTrack({makeVariant(104)}, kChromosome2);
    EXPECT_EQ((QList<qint64>{109, 100, 105}), startsOf(variantDbi->getVariants(track.id, GixRegion(100, 10), status)));
    EXPECT_EQ(5, startsOf(variantDbi->getVariants(track.id, GixRegion::whole(), status)).size());
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

TEST_F(SQLiteVariantDbiTest, TrackWithoutSequenceIsRefusedBeforeAnythingIsWritten) {
    GixVariantTrack stored = createTrack({makeVariant(1)});

    GixVariantTrack track;
    // Both refused calls get this iterator. The count of one Variant row at the end shows that
    // neither stored its variant.
    BufferedDbiIterator<GixVariant> variants({makeVariant(2)});
    GixOpStatusImpl createStatus;
    variantDbi->createVariantTrack(track, variants, QString(), createStatus);
    EXPECT_EQ(QStringLiteral("Sequence object is not set!"), createStatus.getError());
    EXPECT_TRUE(track.id.isEmpty());

    GixOpStatusImpl appendStatus;
    // Clears the sequence in the local copy only. The id is still that of a stored track, so the
    // refusal can come only from the missing sequence.
    stored.sequence.clear();
    variantDbi->addVariantsToTrack(stored, variants, appendStatus);
    EXPECT_EQ(QStringLiteral("Sequence object is not set!"), appendStatus.getError());

    // One row in each table, all from the track created at the start: the refused create left no
    // object without variants.
    EXPECT_EQ(1, rowCount(QStringLiteral("Object")));
    EXPECT_EQ(1, rowCount(QStringLiteral("VariantTrack")));
    EXPECT_EQ(1, rowCount(QStringLiteral("Variant")));
}

TEST_F(SQLiteVariantDbiTest, FailedVariantInsertStoresNothingOfTheTrack) {
    GixOpStatusImpl dropStatus;
    // With this table gone the variant cannot be stored, while Object and VariantTrack remain to
    // show whether a part of the track was left in them.
    SQLiteQuery(QStringLiteral("DROP TABLE Variant"), db.connection(), dropStatus).update();
    ASSERT_FALSE(dropStatus.hasError()) << dropStatus.getError().toStdString();

    GixVariantTrack track;
    track.sequence = kChromosome1;
    BufferedDbiIterator<GixVariant> variants({makeVariant(1)});
    variantDbi->createVariantTrack(track, variants, QString(), status);
    EXPECT_TRUE(status.getError().startsWith(QStringLiteral("Error querying database: ")))
        << status.getError().toStdString();
    // The caller's track must be as it was before the call, without id, database id or version, so
    // that it cannot pass for a stored one.
    EXPECT_TRUE(track.id.isEmpty());
    EXPECT_TRUE(track.dbiId.isEmpty());
    EXPECT_EQ(0, track.version);
    EXPECT_EQ(0, rowCount(QStringLiteral("Object")));
    EXPECT_EQ(0, rowCount(QStringLiteral("VariantTrack")));
}

TEST_F(SQLiteVariantDbiTest, CancelBetweenVariantsCommitsThoseStoredSoFar) {
    // The second variant is handed out together with the cancel and is still stored; 3 and 4 are
    // not. The iterator and the create call must share this status for that.
    CancelingIterator variants({makeVariant(1), makeVariant(2), makeVariant(3), makeVariant(4)}, 2, status);
    GixVariantTrack track;
    track.sequence = kChromosome1;
    variantDbi->createVariantTrack(track, variants, QString(), status);
    // A cancel is not an error. The track gets its id and stays in the database with the variants
    // it has.
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
    ASSERT_FALSE(track.id.isEmpty());

    // The shared status is canceled by now, so the check reads with a fresh one.
    GixOpStatusImpl readStatus;
    EXPECT_EQ((QList<qint64>{1, 2}), startsOf(variantDbi->getVariants(track.id, GixRegion::whole(), readStatus)));
}

TEST_F(SQLiteVariantDbiTest, TracksAreListedWithTheirSequences) {
    // With no tracks stored the list is an empty iterator; null is what a call with an already
    // failed status returns.
    std::unique_ptr<GixDbiIterator<GixVariantTrack>> none = variantDbi->getVariantTracks(status);
    ASSERT_NE(nullptr, none);
    EXPECT_FALSE(none->hasNext());

    const GixVariantTrack first = createTrack({makeVariant(1)});
    // A track without variants must be listed like the others, here after the one created before
    // it.
    const GixVariantTrack empty = createTrack({}, kChromosome2);
    EXPECT_EQ(0, variantDbi->countVariants(empty.id, status));

    std::unique_ptr<GixDbiIterator<GixVariantTrack>> tracks = variantDbi->getVariantTracks(status);
    ASSERT_NE(nullptr, tracks);
    const GixVariantTrack listedFirst = tracks->next();
    const GixVariantTrack listedSecond = tracks->next();
    EXPECT_FALSE(tracks->hasNext());
    EXPECT_EQ(first.id, listedFirst.id);
    EXPECT_EQ(kChromosome1, listedFirst.sequence);
    EXPECT_EQ(empty.id, listedSecond.id);
    EXPECT_EQ(kChromosome2, listedSecond.sequence);

    // The update finds the stored track by its id and takes the new sequence from the copy. The
    // track is read again, since the copy would show the new value in any case.
    GixVariantTrack moved = first;
    moved.sequence = kChromosome2;
    variantDbi->updateVariantTrack(moved, status);
    EXPECT_EQ(kChromosome2, variantDbi->getVariantTrack(first.id, status).sequence);
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

TEST_F(SQLiteVariantDbiTest, RemovedTrackKeepsItsObjectButLosesItsRows) {
    const GixVariantTrack removed = createTrack({makeVariant(1), makeVariant(2)}, kChromosome1, QStringLiteral("gone"));
    const GixVariantTrack kept = createTrack({makeVariant(3)});
    variantDbi->removeTrack(removed.id, status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();

    // The object still answers with its name and version, but without a sequence. Its variants are
    // gone, and removing the track did not raise the version.
    const GixVariantTrack object = variantDbi->getVariantTrack(removed.id, status);
    EXPECT_EQ(QStringLiteral("gone"), object.name);
    EXPECT_EQ(1, object.version);
    EXPECT_TRUE(object.sequence.isEmpty());
    EXPECT_EQ(0, variantDbi->countVariants(removed.id, status));
    // The other track on the same sequence keeps its row, so the deletion goes by track and not by
    // sequence.
    EXPECT_EQ(QList<qint64>{3}, startsOf(variantDbi->getVariants(kept.id, GixRegion::whole(), status)));

    // Object removal takes the rest.
    db.dbi().getObjectDbi()->removeObject(removed.id, status);
    // The lookup must fail now, so it has a status of its own and leaves the shared one fit for
    // the last check.
    GixOpStatusImpl missingStatus;
    variantDbi->getVariantTrack(removed.id, missingStatus);
    EXPECT_EQ(QStringLiteral("Object not found."), missingStatus.getError());
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

// The removal of the track object deletes its rows too: what was known of
// them must go with them, or the next track to take their row ids would
// answer for the removed one.
TEST_F(SQLiteVariantDbiTest, RemovedTrackObjectLeavesNoRowsToItsId) {
    // The later track has as many rows as this one, so it can take over exactly the same row ids
    // once they are free.
    const GixVariantTrack removed = createTrack({makeVariant(1), makeVariant(2), makeVariant(3)});
    // Counting first gives the database a reason to remember where the rows are; the removal must
    // undo that.
    ASSERT_EQ(3, variantDbi->countVariants(removed.id, status));
    db.dbi().getObjectDbi()->removeObject(removed.id, status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    const GixVariantTrack later = createTrack({makeVariant(7), makeVariant(8), makeVariant(9)});
    // If the new track reused the id, the reads below would rightly find its rows and the test
    // would prove nothing.
    ASSERT_NE(removed.id, later.id);

    EXPECT_EQ(0, variantDbi->countVariants(removed.id, status));
    EXPECT_EQ(QList<qint64>(), startsOf(variantDbi->getVariants(removed.id, GixRegion::whole(), status)));
    EXPECT_EQ((QList<qint64>{7, 8, 9}), startsOf(variantDbi->getVariants(later.id, GixRegion::whole(), status)));
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

TEST_F(SQLiteVariantDbiTest, IdsOfAnotherTypeAreRefused) {
    const GixVariantTrack track = createTrack({makeVariant(1)});
    GixOpStatusImpl readStatus;
    // The id is of the sequence type, numbered 1 in the message, where a variant track, type 5, is
    // wanted. The returned track is empty, so it cannot be mistaken for a found one.
    const GixVariantTrack read = variantDbi->getVariantTrack(kChromosome1, readStatus);
    EXPECT_EQ(QStringLiteral("Illegal data type: 1, expected 5"), readStatus.getError());
    EXPECT_TRUE(read.id.isEmpty());

    struct Case {
        const char* label;
        GixDataId trackId;
        QString error;
    };
    // The first id has the database number of the real track and differs only in type, so a check
    // of the number alone would let the append through. An empty id counts as type 0.
    const std::vector<Case> cases = {
        {"sequence id", makeDataId(dbIdOf(track.id), GixDataTypes::Sequence), "Illegal data type: 1, expected 5"},
        {"empty id", GixDataId(), "Illegal data type: 0, expected 5"},
    };
    for (const Case& testCase : cases) {
        GixVariantTrack target;
        target.id = testCase.trackId;
        target.sequence = kChromosome1;
        BufferedDbiIterator<GixVariant> variants({makeVariant(2)});
        GixOpStatusImpl appendStatus;
        variantDbi->addVariantsToTrack(target, variants, appendStatus);
        EXPECT_EQ(testCase.error, appendStatus.getError()) << testCase.label;
    }
    // Only the variant stored with the valid track is there.
    EXPECT_EQ(1, rowCount(QStringLiteral("Variant")));
}

TEST_F(SQLiteVariantDbiTest, FailedStatusLeavesEverythingAlone) {
    const GixVariantTrack track = createTrack({makeVariant(1)});
    GixOpStatusImpl failed;
    // Any call given a status that already holds an error must do nothing and leave that first
    // error in place.
    failed.setError(QStringLiteral("earlier"));

    GixVariantTrack refused;
    BufferedDbiIterator<GixVariant> variants({makeVariant(2)});
    variantDbi->createVariantTrack(refused, variants, QString(), failed);
    variantDbi->addVariantsToTrack(track, variants, failed);
    variantDbi->removeTrack(track.id, failed);
    // Reads answer null and the count -1. A count of 0 would look like an empty track.
    EXPECT_EQ(nullptr, variantDbi->getVariants(track.id, GixRegion::whole(), failed));
    EXPECT_EQ(nullptr, variantDbi->getVariantTracks(failed));
    EXPECT_EQ(-1, variantDbi->countVariants(track.id, failed));

    EXPECT_EQ(QStringLiteral("earlier"), failed.getError());
    // Asked with a good status, the track still has its single variant: the create, the append and
    // the removal above all did nothing.
    EXPECT_EQ(1, variantDbi->countVariants(track.id, status));
    EXPECT_EQ(1, rowCount(QStringLiteral("VariantTrack")));
}

// Two tracks written in turns, so that the first's rows are no run of row
// ids: offsets must count the track's own rows, not row ids.
class SQLiteVariantSearchTest : public SQLiteVariantDbiTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        SQLiteVariantDbiTest::SetUp();
        // With the append below, first's offsets 0 to 4 start at 300, 100, 200, 100 and 250. The
        // row of second lies between offsets 1 and 2, so from offset 2 on a row's place in the
        // table is one more than its offset.
        first = createTrack({makeVariant(300), makeVariant(100, 0, QStringLiteral("dup"))});
        second = createTrack({makeVariant(100, 0, QStringLiteral("dup"))}, kChromosome2);
        // Indexed before the append, which the indexes must follow.
        if (GetParam()) {
            variantDbi->createSearchIndexes(first.id, status);
            variantDbi->createSearchIndexes(second.id, status);
        }
        append(first, {makeVariant(200), makeVariant(100, 0, QStringLiteral("dup")), makeVariant(250)});
        ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    }

    // Reduces hits to offset and start. The offset is needed because two rows of first share both
    // the start 100 and the id "dup".
    static QList<std::pair<qint64, qint64>> pairs(const QList<GixVariantHit>& hits) {
        QList<std::pair<qint64, qint64>> result;
        for (const GixVariantHit& hit : hits) {
            result.append({hit.offset, hit.startPos});
        }
        return result;
    }

    GixVariantTrack first;
    GixVariantTrack second;
};

TEST_P(SQLiteVariantSearchTest, FindsByIdAndByRangeWithOffsetsOfTheTrack) {
    // Without the explicit call there are no indexes, and the append made after they were created
    // has not removed them.
    EXPECT_EQ(GetParam(), variantDbi->hasSearchIndexes(first.id, status));
    using Hits = QList<std::pair<qint64, qint64>>;
    // The id "dup" is at offsets 1 and 3 of first. With a limit of 1 the lower offset wins, and
    // the match in second has offset 0 although it is the third row written.
    EXPECT_EQ((Hits{{1, 100}, {3, 100}}), pairs(variantDbi->findVariantsById(first.id, QStringLiteral("dup"), 10, status)));
    EXPECT_EQ((Hits{{1, 100}}), pairs(variantDbi->findVariantsById(first.id, QStringLiteral("dup"), 1, status)));
    EXPECT_EQ((Hits{{0, 100}}), pairs(variantDbi->findVariantsById(second.id, QStringLiteral("dup"), 10, status)));
    // Public ids are compared with regard to case.
    EXPECT_EQ(Hits{}, pairs(variantDbi->findVariantsById(first.id, QStringLiteral("DUP"), 10, status)));
    // By start, then insertion order; both bounds included.
    EXPECT_EQ((Hits{{1, 100}, {3, 100}, {2, 200}, {4, 250}}),
              pairs(variantDbi->findVariantsInRange(first.id, 100, 250, 10, status)));
    // The range holds 200, 250 and 300, and the limit keeps the lowest start, not the first
    // inserted. Starting at 301, just above the highest start, nothing is found.
    EXPECT_EQ((Hits{{2, 200}}), pairs(variantDbi->findVariantsInRange(first.id, 101, 1000, 1, status)));
    EXPECT_EQ(Hits{}, pairs(variantDbi->findVariantsInRange(first.id, 301, 1000, 10, status)));
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

TEST_P(SQLiteVariantSearchTest, SortedViewOrdersByKeyThenTrackOrderThenInsertion) {
    // Ties are settled by the order in which tracks are listed, then by insertion. All references
    // are "A", so RefData shows just that: second's 100, then first's rows as written. For
    // PublicId the three "dup" rows precede "rs200", "rs250" and "rs300". A descending view
    // reverses the ties as well, so TrackRank descending ends with first's rows from 250 back to
    // 300.
    struct Case {
        GixVariantSortKey key;
        bool descending;
        QList<qint64> starts;
        QList<int> tracks;
    };
    // first: 300, 100 dup, 200, 100 dup, 250; second: 100 dup. The second
    // track is listed first, with the higher rank.
    const std::vector<Case> cases = {
        // Positions by the tracks' ranks first: each rank is a chromosome.
        {GixVariantSortKey::StartPos, false, {100, 100, 200, 250, 300, 100}, {1, 1, 1, 1, 1, 2}},
        {GixVariantSortKey::StartPos, true, {100, 300, 250, 200, 100, 100}, {2, 1, 1, 1, 1, 1}},
        {GixVariantSortKey::PublicId, false, {100, 100, 100, 200, 250, 300}, {2, 1, 1, 1, 1, 1}},
        {GixVariantSortKey::TrackRank, false, {300, 100, 200, 100, 250, 100}, {1, 1, 1, 1, 1, 2}},
        {GixVariantSortKey::TrackRank, true, {100, 250, 100, 200, 100, 300}, {2, 1, 1, 1, 1, 1}},
        {GixVariantSortKey::RefData, false, {100, 300, 100, 200, 100, 250}, {2, 1, 1, 1, 1, 1}},
    };
    // List order and rank disagree on purpose: second is listed first but has the higher rank.
    // StartPos ascending thus puts first's five rows ahead of second's 100, while PublicId, which
    // ignores the rank, puts second's row first.
    const QList<GixVariantViewTrack> tracks{{second.id, 2}, {first.id, 1}};
    for (const Case& test : cases) {
        SCOPED_TRACE(int(test.key) * 2 + int(test.descending));
        const int view = variantDbi->createSortedView(tracks, test.key, test.descending, status);
        // A view number is positive. The assertion stops the test here, as the calls below would
        // have no view to read.
        ASSERT_GT(view, 0) << status.getError().toStdString();
        QList<qint64> starts;
        QList<int> trackNumbers;
        // In pages of two, as the navigator's cache reads them, if smaller.
        for (qint64 offset = 0; offset < 8; offset += 2) {
            // Offsets 0, 2 and 4 deliver the six rows. The page at offset 6 must be empty, or the
            // lists would grow longer than expected.
            for (const GixTrackVariant& row : variantDbi->getSortedViewRows(view, offset, 2, status)) {
                starts.append(row.variant.startPos);
                trackNumbers.append(row.track == first.id ? 1 : 2);
            }
        }
        EXPECT_EQ(test.starts, starts);
        EXPECT_EQ(test.tracks, trackNumbers);
        // Each variant's row holds that variant, and no two share a row.
        QSet<qint64> rows;
        const std::vector<std::pair<GixVariantTrack, QList<qint64>>> offsets = {{first, {300, 100, 200, 100, 250}},
                                                                              {second, {100}}};
        for (const auto& [track, trackStarts] : offsets) {
            for (int offset = 0; offset < trackStarts.size(); offset++) {
                // Goes from a variant to its row in the view and back again, so the two lookups
                // must agree with each other.
                const qint64 row = variantDbi->getSortedViewRow(view, track.id, offset, status);
                rows.insert(row);
                const QList<GixTrackVariant> held = variantDbi->getSortedViewRows(view, row, 1, status);
                ASSERT_EQ(1, held.size()) << row;
                EXPECT_EQ(track.id, held.first().track);
                EXPECT_EQ(trackStarts.at(offset), held.first().variant.startPos);
            }
        }
        // The starts cannot tell first's offsets 1 and 3 apart, as both are 100. Six different
        // rows for six variants show that each has its own.
        EXPECT_EQ(6, rows.size());
        variantDbi->dropSortedView(view, status);
    }
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

TEST_P(SQLiteVariantSearchTest, SortedViewFindsTheRowOfEveryVariantAndLeavesTheFileAlone) {
    // SQLite lists the tables of the file in sqlite_master and temporary ones in
    // sqlite_temp_master. An unchanged count means the view added nothing to the file.
    const qint64 tablesBefore = rowCount(QStringLiteral("sqlite_master"));
    // With equal ranks the positions of both tracks mix. Descending gives first's 300, 250 and 200
    // as rows 0 to 2, then the three starts of 100 as rows 3 to 5.
    const int view =
        variantDbi->createSortedView({{first.id, 0}, {second.id, 0}}, GixVariantSortKey::StartPos, true, status);
    ASSERT_GT(view, 0) << status.getError().toStdString();
    EXPECT_EQ(tablesBefore, rowCount(QStringLiteral("sqlite_master")));
    // A negative count sets no limit, as with the pages of a track.
    const QList<GixTrackVariant> rows = variantDbi->getSortedViewRows(view, 0, -1, status);
    ASSERT_EQ(6, rows.size());
    // first's offsets 0 ... 4 start at 300, 100, 200, 100, 250; the ties at
    // 100 reversed too: second's, then first's by falling insertion.
    EXPECT_EQ(0, variantDbi->getSortedViewRow(view, first.id, 0, status));
    EXPECT_EQ(5, variantDbi->getSortedViewRow(view, first.id, 1, status));
    EXPECT_EQ(2, variantDbi->getSortedViewRow(view, first.id, 2, status));
    EXPECT_EQ(4, variantDbi->getSortedViewRow(view, first.id, 3, status));
    EXPECT_EQ(1, variantDbi->getSortedViewRow(view, first.id, 4, status));
    EXPECT_EQ(3, variantDbi->getSortedViewRow(view, second.id, 0, status));
    // Offset 5 is past first's last variant. The answer is -1 and the status stays free of errors.
    EXPECT_EQ(-1, variantDbi->getSortedViewRow(view, first.id, 5, status));
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();

    variantDbi->dropSortedView(view, status);
    variantDbi->getSortedViewRows(view, 0, 2, status);
    // Reading a dropped view is an error that names its number. This uses up the shared status, so
    // it has to come last.
    EXPECT_EQ(QStringLiteral("No sorted view %1").arg(view), status.getError());
}

// An order computed elsewhere: the rows in that order, and each variant's
// row found although no key orders them.
TEST_P(SQLiteVariantSearchTest, OrderedViewShowsTheRowsInTheOrderGiven) {
    // Numbered as listed: second's row is 0, first's rows (300, 100, 200,
    // 100, 250) are 1 ... 5.
    const QList<GixVariantViewTrack> tracks{{second.id, 0}, {first.id, 0}};
    // Each entry is the listed number of the row to show at that place. Entry 0 is 3, first's
    // offset 2 with start 200; entry 1 is 0, second's row; entry 2 is 5, first's offset 4 with
    // start 250.
    const int view = variantDbi->createOrderedView(tracks, {3, 0, 5, 1, 4, 2}, status);
    ASSERT_GT(view, 0) << status.getError().toStdString();
    QList<qint64> starts;
    QList<int> trackNumbers;
    for (const GixTrackVariant& row : variantDbi->getSortedViewRows(view, 0, -1, status)) {
        starts.append(row.variant.startPos);
        trackNumbers.append(row.track == first.id ? 1 : 2);
    }
    EXPECT_EQ((QList<qint64>{200, 100, 250, 300, 100, 100}), starts);
    EXPECT_EQ((QList<int>{1, 2, 1, 1, 1, 1}), trackNumbers);
    // A page may begin anywhere in the view: row 3 shows listed number 1, which is first's offset
    // 0.
    EXPECT_EQ(300, variantDbi->getSortedViewRows(view, 3, 1, status).first().variant.startPos);
    // The way back from variant to row. First's offset 2 has listed number 3, which stands at the
    // head of the order, so its row is 0. An offset past the end of its track gives -1.
    const struct {
        GixDataId track;
        qint64 offset;
        qint64 row;
    } places[] = {{first.id, 2, 0}, {second.id, 0, 1}, {first.id, 4, 2}, {first.id, 0, 3},
                  {first.id, 3, 4}, {first.id, 1, 5}, {first.id, 5, -1}, {second.id, 1, -1}};
    for (const auto& place : places) {
        EXPECT_EQ(place.row, variantDbi->getSortedViewRow(view, place.track, place.offset, status)) << place.offset;
    }
    variantDbi->dropSortedView(view, status);
    // Dropping the view also removes the temporary table that held its order.
    EXPECT_EQ(0, rowCount(QStringLiteral("sqlite_temp_master WHERE name LIKE 'VariantOrder%'")));
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

TEST_P(SQLiteVariantSearchTest, OrderedViewRefusesAnOrderThatIsNoPermutationOfTheRows) {
    // The six rows are numbered 0 to 5, and an order must hold each number once. A wrong length is
    // reported with both sizes; otherwise the message names the number that is out of range or
    // repeated, such as the second 1 in the last case.
    const struct {
        const char* label;
        QList<qint64> order;
        QString error;
    } cases[] = {
        {"too short", {0, 1, 2, 3, 4}, QStringLiteral("The order lists 5 rows, the view has 6")},
        {"too long", {0, 1, 2, 3, 4, 5, 6}, QStringLiteral("The order lists 7 rows, the view has 6")},
        {"beyond the rows", {0, 1, 2, 3, 4, 6}, QStringLiteral("The order lists row 6 wrongly")},
        {"negative", {0, 1, -2, 3, 4, 5}, QStringLiteral("The order lists row -2 wrongly")},
        {"a row twice", {0, 1, 2, 3, 1, 5}, QStringLiteral("The order lists row 1 wrongly")},
    };
    for (const auto& test : cases) {
        // Each case expects an error, which would otherwise still be there for the next one.
        GixOpStatusImpl orderStatus;
        // A track listed twice counts once.
        EXPECT_EQ(0, variantDbi->createOrderedView({{first.id, 0}, {second.id, 0}, {first.id, 0}}, test.order,
                                                   orderStatus))
            << test.label;
        EXPECT_EQ(test.error, orderStatus.getError()) << test.label;
    }
    // A refused order must not leave a partly filled temporary table behind.
    EXPECT_EQ(0, rowCount(QStringLiteral("sqlite_temp_master WHERE name LIKE 'VariantOrder%'")));
}

// Bool() supplies false and true, so each test of the search fixture runs once without indexes and
// once with them.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutSearchIndexes, SQLiteVariantSearchTest, ::testing::Bool());

// A view dropped on the GUI thread while a worker's transaction holds the
// connection must not wait for it; its tables go at a later call.
TEST_F(SQLiteVariantDbiTest, DropDuringAnotherThreadsTransactionReturnsAndDropsLater) {
    const GixVariantTrack track = createTrack({makeVariant(5), makeVariant(6)});
    const int view = variantDbi->createSortedView({{track.id, 0}}, GixVariantSortKey::StartPos, false, status);
    ASSERT_GT(view, 0) << status.getError().toStdString();
    const QString orderTable = QStringLiteral("sqlite_temp_master WHERE name = 'VariantOrder%1'").arg(view);
    ASSERT_EQ(1, rowCount(orderTable));

    // The two promises fix the order of events: begun tells that the worker's transaction is open,
    // release keeps it open until this thread has made its checks.
    std::promise<void> begun;
    std::promise<void> release;
    std::thread worker([&] {
        GixOpStatusImpl workerStatus;
        // The transaction lasts until the worker's function ends, which is after release has been
        // set.
        SQLiteTransaction transaction(db.connection(), workerStatus);
        begun.set_value();
        release.get_future().wait();
    });
    begun.get_future().wait();
    // Must return while the worker still holds its transaction. If it waited, release would never
    // be set and both threads would wait for each other.
    variantDbi->dropSortedView(view, status);
    // Gone for its readers at once, its tables still there.
    GixOpStatusImpl readStatus;
    variantDbi->getSortedViewRows(view, 0, 1, readStatus);
    EXPECT_TRUE(readStatus.hasError());
    EXPECT_EQ(1, rowCount(orderTable));
    release.set_value();
    // Once the worker has ended, its transaction is over too, so the next call is free to drop the
    // tables.
    worker.join();

    // No view has this number. The call is only an occasion to drop the tables left waiting, and
    // an unknown view is no error.
    variantDbi->dropSortedView(view + 1000, status);
    EXPECT_EQ(0, rowCount(orderTable));
    // The wider pattern also finds temporary tables of the view other than its order table.
    EXPECT_EQ(0, rowCount(QStringLiteral("sqlite_temp_master WHERE name LIKE 'Variant%'")));
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

// A view released (as the GUI thread lets go of one) is gone for its
// readers at once; its tables wait for the next drop of released views.
TEST_F(SQLiteVariantDbiTest, ReleasedViewIsDroppedByTheNextDropOfReleasedViews) {
    const GixVariantTrack track = createTrack({makeVariant(5), makeVariant(6)});
    const int view = variantDbi->createSortedView({{track.id, 0}}, GixVariantSortKey::StartPos, false, status);
    ASSERT_GT(view, 0) << status.getError().toStdString();
    const QString orderTable = QStringLiteral("sqlite_temp_master WHERE name = 'VariantOrder%1'").arg(view);
    // Takes no status and so reports nothing: it only marks the view as gone, and the table
    // checked below is still there.
    variantDbi->releaseSortedView(view);
    GixOpStatusImpl readStatus;
    variantDbi->getSortedViewRows(view, 0, 1, readStatus);
    EXPECT_TRUE(readStatus.hasError());
    EXPECT_EQ(1, rowCount(orderTable));
    // Drops what was released earlier without being told a view number.
    variantDbi->dropReleasedSortedViews(status);
    EXPECT_EQ(0, rowCount(QStringLiteral("sqlite_temp_master WHERE name LIKE 'Variant%'")));
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

// The indexes are partial, one track's rows each, and go with the track,
// however it is removed.
TEST_F(SQLiteVariantDbiTest, SearchIndexesAreTheTracksOwnAndGoWithIt) {
    const GixVariantTrack removed = createTrack({makeVariant(5)});
    const GixVariantTrack object = createTrack({makeVariant(6)});
    // Stays without indexes, to show that those of other tracks do not count for it.
    const GixVariantTrack unindexed = createTrack({makeVariant(7)});
    for (const GixVariantTrack& track : {removed, object}) {
        variantDbi->createSearchIndexes(track.id, status);
        // A second call for the same track must neither fail nor add indexes.
        variantDbi->createSearchIndexes(track.id, status);
        EXPECT_TRUE(variantDbi->hasSearchIndexes(track.id, status));
    }
    EXPECT_FALSE(variantDbi->hasSearchIndexes(unindexed.id, status));
    // Two tracks with two indexes each make four, in spite of the repeated calls. An underscore
    // stands for any character in LIKE, so it is escaped to match only names with real underscores
    // after "Variant".
    EXPECT_EQ(4, rowCount(QStringLiteral("sqlite_master WHERE type = 'index' AND name LIKE 'Variant\\_%\\_%' "
                                         "ESCAPE '\\'")));
    // One track is removed through the variant interface, which keeps its object, the other
    // through the object interface. Both ways must take the indexes along.
    variantDbi->removeTrack(removed.id, status);
    db.dbi().getObjectDbi()->removeObject(object.id, status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    EXPECT_FALSE(variantDbi->hasSearchIndexes(removed.id, status));
    EXPECT_FALSE(variantDbi->hasSearchIndexes(object.id, status));
    EXPECT_EQ(0, rowCount(QStringLiteral("sqlite_master WHERE type = 'index' AND name LIKE 'Variant\\_%\\_%' "
                                         "ESCAPE '\\'")));
}

} // namespace
} // namespace Gix
