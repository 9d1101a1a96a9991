/*
 * Checks how a SQLite session stores the source records of imported variants: the files they came
 * from, the record of each row, and the links from copied rows back to those records. Tests write
 * through the variant record interface or the plain variant interface, then read rows back and
 * compare their record ids. The record tables come into being with the first added file, so a test
 * has to call addFile before it imports rows with records. From then on a row without a link reads
 * back with its own row id as record id, and before that with 0. Later tests cover rollback,
 * removal, a copied database, a concurrent reader and a session without the tables.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "GixCore/dbi/buffereddbiiterator.h"
#include "GixCore/dbi/gixobjectdbi.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/dbi/variantrecorddbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "dbi_sqlite/sqlitequery.h"
#include "dbi_sqlite/sqlitetransaction.h"
#include "support/qtprinters.h"
#include "support/scopedioadapterregistry.h"
#include "temporarysqlitedbi.h"

namespace Gix {
namespace {

// Tracks refer to this sequence by id alone; the tests here add no sequence object for it.
const GixDataId kChromosome = makeDataId(3, GixDataTypes::Sequence);
// More than one grouped insert holds, so that both the grouped and the
// single inserts are written.
constexpr int kImportedRows = 70;

// The start position alone decides the content, so a row can be recognised after a round trip:
// start 5 gives the region 5 to 6 and the public id rs5.
GixVariant makeVariant(qint64 startPos) {
    GixVariant variant;
    variant.startPos = startPos;
    variant.endPos = startPos + 1;
    variant.refData = QByteArrayLiteral("A");
    variant.obsData = QByteArrayLiteral("G");
    variant.publicId = QStringLiteral("rs%1").arg(startPos);
    return variant;
}

// Builds the same record whenever it is given the same arguments, so tests recompute the expected
// record instead of keeping it. The id stays unset, because addVariantsWithRecords fills it in on
// the list it is handed.
GixVariantRecord makeRecord(qint64 file, int kinds, qint64 number) {
    GixVariantRecord record;
    record.file = file;
    record.kinds = kinds;
    record.site = QByteArray("site-") + QByteArray::number(number);
    // Every third record without samples.
    if (number % 3 != 0) {
        // Both length and letter depend on the number, so samples swapped between neighbouring
        // rows show up: number 1 gives 2001 times 'b', number 2 gives 2002 times 'c'.
        record.samples = QByteArray(2000 + number, static_cast<char>('a' + number % 26));
    }
    return record;
}

// The id and the two lists of extra keys stay unset: addFile assigns the id, and the keys are set
// later through updateFile.
GixVariantFile makeFile(const QString& path) {
    GixVariantFile file;
    file.path = path;
    file.format = QStringLiteral("VCF4");
    file.header = QByteArrayLiteral("##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tNA1 "
                                    "x\tNA2\n");
    // A sample name may hold a blank.
    file.samples = QStringList{QStringLiteral("NA1 x"), QStringLiteral("NA2")};
    file.chromosomes = QStringList{QStringLiteral("chr1")};
    return file;
}

// Gives each test a fresh database and both interfaces to it. The interfaces work on the same
// tables, so rows written through one can be checked through the other.
class SQLiteVariantRecordDbiTest : public ::testing::Test {
protected:
    // The fatal assertions stop a test before it uses an interface of a database that did not
    // open, or a null record interface.
    void SetUp() override {
        ASSERT_FALSE(db.openStatus().hasError()) << db.openStatus().getError().toStdString();
        variantDbi = db.dbi().getVariantDbi();
        recordDbi = db.dbi().getVariantRecordDbi();
        ASSERT_NE(nullptr, recordDbi);
        EXPECT_EQ(&db.dbi(), recordDbi->getRootDbi());
    }

    // Creates the track and its rows in one call and returns it with the id that the database
    // assigned. An empty list gives an empty track, which importTrack fills afterwards. The check
    // is not fatal because gtest allows ASSERT macros only in functions returning void.
    GixVariantTrack createTrack(const QList<GixVariant>& variants) {
        GixVariantTrack track;
        track.sequence = kChromosome;
        BufferedDbiIterator<GixVariant> iterator(variants);
        variantDbi->createVariantTrack(track, iterator, QString(), status);
        EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
        return track;
    }

    // A track of `count` rows from `firstStart` on, with a record each of
    // the file and of the kinds masks in turn.
    GixVariantTrack importTrack(qint64 file, int count, const QList<int>& kinds, qint64 firstStart = 0) {
        const GixVariantTrack track = createTrack({});
        QList<GixVariant> variants;
        QList<GixVariantRecord> records;
        // The masks repeat over the rows, so the list must not be empty: with {1, 1, 2, 6} row 3
        // gets 6 and row 4 gets 1 again. The start position doubles as the record number, which
        // ties the content of a record to its row.
        for (int i = 0; i < count; i++) {
            variants.append(makeVariant(firstStart + i));
            records.append(makeRecord(file, kinds.at(i % kinds.size()), firstStart + i));
        }
        // This call writes the assigned ids into the local list, which is dropped here. Tests get
        // the ids by reading the track's rows.
        recordDbi->addVariantsWithRecords(track, variants, records, status);
        EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
        return track;
    }

    // A null iterator gives an empty list. Errors land in the fixture's status, so a test has to
    // check that status after reading.
    QList<GixVariant> read(const GixDataId& track) {
        QList<GixVariant> variants;
        std::unique_ptr<GixDbiIterator<GixVariant>> iterator = variantDbi->getVariants(track, GixRegion::whole(), status);
        while (iterator != nullptr && iterator->hasNext()) {
            variants.append(iterator->next());
        }
        return variants;
    }

    static QList<qint64> recordIds(const QList<GixVariant>& variants) {
        QList<qint64> ids;
        for (const GixVariant& variant : variants) {
            ids.append(variant.recordId);
        }
        return ids;
    }

    // Counts over the whole database and not per track, by asking the connection directly, so
    // leftover rows are found even when no track leads to them. The table name goes into the
    // statement as it is.
    qint64 rowCount(const QString& table) {
        GixOpStatusImpl countStatus;
        return SQLiteQuery(QStringLiteral("SELECT COUNT(*) FROM ") + table, db.connection(), countStatus)
            .selectInt64();
    }

    TemporarySQLiteDbi db;
    // Both pointers come from db in SetUp and are not owned here.
    GixVariantDbi* variantDbi = nullptr;
    VariantRecordDbi* recordDbi = nullptr;
    // Shared by the helpers and most calls, and expected to stay free of errors. Tests that
    // provoke an error use a status of their own, so that this one can still be checked at the
    // end.
    GixOpStatusImpl status;
};

// Compares field by field with checks that are not fatal, so one run reports each field that
// differs.
void expectSameFile(const GixVariantFile& expected, const GixVariantFile& actual) {
    EXPECT_EQ(expected.id, actual.id);
    EXPECT_EQ(expected.path, actual.path);
    EXPECT_EQ(expected.format, actual.format);
    EXPECT_EQ(expected.header, actual.header);
    EXPECT_EQ(expected.samples, actual.samples);
    EXPECT_EQ(expected.extraInfoKeys, actual.extraInfoKeys);
    EXPECT_EQ(expected.extraFormatKeys, actual.extraFormatKeys);
    EXPECT_EQ(expected.chromosomes, actual.chromosomes);
}

TEST_F(SQLiteVariantRecordDbiTest, TablesComeWithTheFirstFileWhichReadsBackAsAdded) {
    EXPECT_FALSE(recordDbi->hasRecords(status));
    EXPECT_TRUE(recordDbi->getFiles(status).isEmpty());
    // Taken after hasRecords and getFiles, so the later comparison covers what addFile creates.
    const QStringList before = tableNames(db.connection());

    GixVariantFile vcf = makeFile(QStringLiteral("/data/cohort.vcf.gz"));
    recordDbi->addFile(vcf, status);
    EXPECT_TRUE(recordDbi->hasRecords(status));
    // A file with neither header, samples nor chromosomes has to read back with these still empty.
    GixVariantFile simple;
    simple.path = QStringLiteral("/data/list.txt");
    simple.format = QStringLiteral("Simple SNP format");
    recordDbi->addFile(simple, status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    const QStringList added{QStringLiteral("VariantFile"), QStringLiteral("VariantRecord"),
                            QStringLiteral("VariantRecordLink")};
    // The lists are compared in order and in full: the three tables follow the earlier ones, and
    // adding the second file creates no further table.
    EXPECT_EQ(before + added, tableNames(db.connection()));
    EXPECT_GT(vcf.id, 0);
    EXPECT_GT(simple.id, vcf.id);

    // Only the keys and chromosomes change.
    GixVariantFile changed = vcf;
    // Path and samples are altered so that an update which wrote them would be noticed: vcf takes
    // over just the three other lists below and must then equal the stored file.
    changed.path = QStringLiteral("/elsewhere.vcf");
    changed.samples.clear();
    changed.extraInfoKeys = QStringList{QStringLiteral("XA"), QStringLiteral("XB")};
    changed.extraFormatKeys = QStringList{QStringLiteral("XF")};
    changed.chromosomes.append(QStringLiteral("chrUn_gl000220"));
    recordDbi->updateFile(changed, status);
    vcf.extraInfoKeys = changed.extraInfoKeys;
    vcf.extraFormatKeys = changed.extraFormatKeys;
    vcf.chromosomes = changed.chromosomes;

    const QList<GixVariantFile> files = recordDbi->getFiles(status);
    ASSERT_EQ(2, files.size());
    expectSameFile(vcf, files.at(0));
    expectSameFile(simple, files.at(1));
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();

    // Another connection to the file finds them.
    SQLiteDbi other;
    GixOpStatusImpl otherStatus;
    other.init(openProperties(db.path(), false), QVariantMap(), otherStatus);
    EXPECT_TRUE(other.getVariantRecordDbi()->hasRecords(otherStatus));
    EXPECT_EQ(2, other.getVariantRecordDbi()->getFiles(otherStatus).size());
    other.shutdown(otherStatus);
    EXPECT_FALSE(otherStatus.hasError()) << otherStatus.getError().toStdString();
}

// The tables may be made inside a transaction that is then rolled back:
// nothing may go on believing they are there.
TEST_F(SQLiteVariantRecordDbiTest, TablesOfARolledBackFileAreKnownGone) {
    const GixVariantTrack track = createTrack({makeVariant(1)});
    {
        // Declared before the transaction because locals are destroyed in reverse order: the
        // transaction still needs this status when it ends at the closing brace, where the error
        // set below makes it roll back.
        GixOpStatusImpl failing;
        SQLiteTransaction transaction(db.connection(), failing);
        GixVariantFile file = makeFile(QStringLiteral("a.vcf"));
        recordDbi->addFile(file, failing);
        EXPECT_TRUE(recordDbi->hasRecords(failing));
        // The row has no record, yet reads as 1, its own row id, as soon as the tables exist.
        // After the rollback the same row must read as 0 again, which fails if the knowledge that
        // the tables exist outlives them.
        EXPECT_EQ(QList<qint64>{1}, recordIds(read(track.id)));
        failing.setError(QStringLiteral("import failed"));
    }
    EXPECT_FALSE(recordDbi->hasRecords(status));
    EXPECT_EQ(QList<qint64>{0}, recordIds(read(track.id)));
    EXPECT_TRUE(recordDbi->getFiles(status).isEmpty());
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

TEST_F(SQLiteVariantRecordDbiTest, RecordsReadBackUnderTheIdsOfTheirRows) {
    GixVariantFile file = makeFile(QStringLiteral("a.vcf"));
    recordDbi->addFile(file, status);
    const GixVariantTrack track = importTrack(file.id, kImportedRows, {1, 2});
    // Another track's rows come between the track's first and later rows.
    createTrack({makeVariant(500), makeVariant(501)});
    QList<GixVariant> later{makeVariant(kImportedRows)};
    QList<GixVariantRecord> laterRecords{makeRecord(file.id, 4, kImportedRows)};
    // The ids of this track are now no unbroken run, as two foreign rows lie between its 70th and
    // 71st row. Code that derived ids from the position in the track would fail on the last one.
    recordDbi->addVariantsWithRecords(track, later, laterRecords, status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();

    const QList<GixVariant> rows = read(track.id);
    ASSERT_EQ(kImportedRows + 1, rows.size());
    const QList<qint64> ids = recordIds(rows);
    EXPECT_EQ(laterRecords.first().id, ids.last());
    // Without samples the same records must come back with that one field empty, and everything
    // else unchanged.
    for (bool withSamples : {true, false}) {
        const QList<GixVariantRecord> records = recordDbi->getRecords(ids, withSamples, status);
        ASSERT_EQ(rows.size(), records.size());
        for (int i = 0; i < rows.size(); i++) {
            // Repeats the pattern of the import: even rows have kinds 1, odd rows 2, and row 70,
            // added later, has 4.
            const GixVariantRecord expected = makeRecord(file.id, i == kImportedRows ? 4 : 1 + i % 2, i);
            EXPECT_EQ(ids.at(i), records.at(i).id) << i;
            EXPECT_EQ(file.id, records.at(i).file);
            EXPECT_EQ(expected.kinds, records.at(i).kinds) << i;
            EXPECT_EQ(expected.site, records.at(i).site) << i;
            EXPECT_EQ(withSamples ? expected.samples : QByteArray(), records.at(i).samples) << i;
        }
    }
    // Ids without a record, in the order asked.
    const QList<GixVariantRecord> unknown = recordDbi->getRecords({ids.at(5), 999999, 0, ids.at(4)}, false, status);
    ASSERT_EQ(4, unknown.size());
    // An unknown id keeps its place in the result as a record with id 0, so answers can be matched
    // to requests by index.
    EXPECT_EQ((QList<qint64>{ids.at(5), 0, 0, ids.at(4)}),
              (QList<qint64>{unknown.at(0).id, unknown.at(1).id, unknown.at(2).id, unknown.at(3).id}));
    // Pages and regions carry them too.
    std::unique_ptr<GixDbiIterator<GixVariant>> page = variantDbi->getVariants(track.id, 69, 2, status);
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(ids.at(69), page->next().recordId);
    EXPECT_EQ(ids.at(70), page->next().recordId);
    std::unique_ptr<GixDbiIterator<GixVariant>> region = variantDbi->getVariants(track.id, GixRegion(3, 1), status);
    ASSERT_NE(nullptr, region);
    EXPECT_EQ(ids.at(3), region->next().recordId);
    EXPECT_EQ((QHash<GixDataId, qint64>{{track.id, file.id}}), recordDbi->getTrackFiles({track.id}, status));
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

TEST_F(SQLiteVariantRecordDbiTest, RecordsAreRefusedUnlessEveryVariantHasOneAndTheTablesAreThere) {
    const GixVariantTrack track = createTrack({});
    QList<GixVariantRecord> one{makeRecord(1, 1, 1)};
    // Each refused call gets its own status, since an error is wanted here.
    GixOpStatusImpl noTables;
    recordDbi->addVariantsWithRecords(track, {makeVariant(1)}, one, noTables);
    EXPECT_EQ(QStringLiteral("The database keeps no variant records"), noTables.getError());

    GixVariantFile file = makeFile(QStringLiteral("a.vcf"));
    recordDbi->addFile(file, status);
    GixOpStatusImpl otherLength;
    recordDbi->addVariantsWithRecords(track, {makeVariant(1), makeVariant(2)}, one, otherLength);
    EXPECT_EQ(QStringLiteral("2 variants given with 1 records"), otherLength.getError());
    // Both refusals have to come before anything is written: no variant is left without its
    // record, and the caller's record has no id either.
    EXPECT_EQ(0, rowCount(QStringLiteral("Variant")));
    EXPECT_EQ(0, rowCount(QStringLiteral("VariantRecord")));
    EXPECT_EQ(0, one.first().id);
}

// The filter runner copies the rows it read: the copies refer to the
// records of the imported rows, and the link rows go with the copies.
TEST_F(SQLiteVariantRecordDbiTest, CopiedRowsReferToTheImportedRecordsUntilRemoved) {
    GixVariantFile file = makeFile(QStringLiteral("a.vcf"));
    recordDbi->addFile(file, status);
    const GixVariantTrack imported = importTrack(file.id, kImportedRows, {1});
    const QList<GixVariant> importedRows = read(imported.id);
    QList<GixVariant> passing = importedRows;
    // Leaves out row 3, so positions in the copy and in the import differ from there on: 69 rows
    // remain, 66 for the new track and 3 for the call that extends it.
    passing.removeAt(3);
    // Grouped and single inserts of the copies, into a new and an existing
    // track.
    const GixVariantTrack result = createTrack(passing.mid(0, 66));
    BufferedDbiIterator<GixVariant> rest(passing.mid(66));
    variantDbi->addVariantsToTrack(result, rest, status);
    const QList<GixVariant> copies = read(result.id);
    EXPECT_EQ(recordIds(passing), recordIds(copies));
    // One link per copy, 69 in all. The imported rows need none, because their record id equals
    // their row id.
    EXPECT_EQ(passing.size(), rowCount(QStringLiteral("VariantRecordLink")));
    EXPECT_EQ((QHash<GixDataId, qint64>{{imported.id, file.id}, {result.id, file.id}}),
              recordDbi->getTrackFiles({imported.id, result.id}, status));

    // The order is descending, so the first view row is the copy with the highest start position,
    // 69. It must carry the linked record id and not its own row id.
    const int view = variantDbi->createSortedView({{result.id, 0}}, GixVariantSortKey::StartPos, true, status);
    const QList<GixTrackVariant> viewRows = variantDbi->getSortedViewRows(view, 0, 1, status);
    ASSERT_EQ(1, viewRows.size());
    EXPECT_EQ(passing.last().recordId, viewRows.first().variant.recordId);
    variantDbi->dropSortedView(view, status);

    // Removing the copies takes their links away but leaves the 70 records, which belong to the
    // imported rows. Those go when the imported track itself is removed, here through the general
    // object interface.
    variantDbi->removeTrack(result.id, status);
    EXPECT_EQ(0, rowCount(QStringLiteral("VariantRecordLink")));
    EXPECT_EQ(kImportedRows, rowCount(QStringLiteral("VariantRecord")));
    db.dbi().getObjectDbi()->removeObject(imported.id, status);
    EXPECT_EQ(0, rowCount(QStringLiteral("VariantRecord")));
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();

    // New rows take the removed rows' ids; they must not take their records.
    const GixVariantTrack later = createTrack({makeVariant(1), makeVariant(2)});
    const QList<qint64> laterIds = recordIds(read(later.id));
    // Makes sure that the row id really is reused. Otherwise the checks below would pass without
    // testing anything.
    EXPECT_EQ(importedRows.first().recordId, laterIds.first());
    for (const GixVariantRecord& record : recordDbi->getRecords(laterIds, true, status)) {
        EXPECT_EQ(0, record.id);
    }
    EXPECT_TRUE(recordDbi->getTrackFiles({later.id}, status).isEmpty());
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

TEST_F(SQLiteVariantRecordDbiTest, KindsAreCountedOverTracksWithRowsWithoutRecordsUnderZero) {
    GixVariantFile file = makeFile(QStringLiteral("a.vcf"));
    recordDbi->addFile(file, status);
    const GixVariantTrack imported = importTrack(file.id, 30, {1, 1, 2, 6});
    // Rows of another format, kept without records.
    const GixVariantTrack plain = createTrack({makeVariant(1), makeVariant(2), makeVariant(3)});
    // Interleaved with the import's rows, so that it is no run of row ids.
    const GixVariantTrack scattered = importTrack(file.id, 4, {8});
    // This row falls between the fourth and fifth row of the scattered track and shares kind 8
    // with it. Counting by a range of row ids would give five of kind 8 instead of four.
    importTrack(file.id, 1, {8});
    {
        QList<GixVariant> more{makeVariant(90)};
        QList<GixVariantRecord> moreRecords{makeRecord(file.id, 16, 90)};
        recordDbi->addVariantsWithRecords(scattered, more, moreRecords, status);
    }
    QList<GixVariant> passing;
    // Copies the rows with starts 0 to 9. Their kinds have to be found through the links, as the
    // copies have no records under their own row ids.
    for (const GixVariant& variant : read(imported.id)) {
        if (variant.startPos < 10) {
            passing.append(variant);
        }
    }
    const GixVariantTrack result = createTrack(passing);

    // The 30 imported rows repeat four masks: 1 falls on rows 0, 1, 4, 5 and so on, 16 times,
    // while 2 and 6 get 7 rows each. Among the first ten rows that makes 6, 2 and 2. A track
    // listed twice counts once, so the plain rows give 3 and not 6.
    const struct {
        const char* label;
        QList<GixDataId> tracks;
        QHash<int, qint64> counts;
    } cases[] = {
        {"imported", {imported.id}, {{1, 16}, {2, 7}, {6, 7}}},
        {"result", {result.id}, {{1, 6}, {2, 2}, {6, 2}}},
        {"scattered", {scattered.id}, {{8, 4}, {16, 1}}},
        {"with plain rows, one listed twice", {plain.id, imported.id, plain.id}, {{0, 3}, {1, 16}, {2, 7}, {6, 7}}},
        {"none", {}, {}},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(test.counts, recordDbi->countKinds(test.tracks, status)) << test.label;
    }
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

TEST_F(SQLiteVariantRecordDbiTest, CopyOfTheDatabaseCarriesFilesRecordsAndLinks) {
    GixVariantFile file = makeFile(QStringLiteral("a.vcf"));
    recordDbi->addFile(file, status);
    const GixVariantTrack imported = importTrack(file.id, 3, {1});
    const QList<GixVariant> rows = read(imported.id);
    // Starts with the second imported row, so the record id of a copy differs from its own row id.
    // If the links were lost in the copied database, the check on the first row would fail.
    const GixVariantTrack result = createTrack(rows.mid(1));
    const QString target = QFileInfo(db.path()).absoluteDir().filePath(QStringLiteral("copy.morvdb"));
    db.dbi().copyTo(target, status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();

    SQLiteDbi copy;
    copy.init(openProperties(target, false), QVariantMap(), status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    VariantRecordDbi* copiedRecords = copy.getVariantRecordDbi();
    ASSERT_EQ(1, copiedRecords->getFiles(status).size());
    expectSameFile(file, copiedRecords->getFiles(status).first());
    std::unique_ptr<GixDbiIterator<GixVariant>> copiedRows =
        copy.getVariantDbi()->getVariants(result.id, GixRegion::whole(), status);
    ASSERT_NE(nullptr, copiedRows);
    const GixVariant first = copiedRows->next();
    EXPECT_EQ(rows.at(1).recordId, first.recordId);
    const QList<GixVariantRecord> records = copiedRecords->getRecords({first.recordId}, true, status);
    // Record 1 is one that has samples, 2001 bytes of them, so the comparison is not between two
    // empty arrays.
    EXPECT_EQ(makeRecord(file.id, 1, 1).samples, records.first().samples);
    // The iterator reads from the copied database, so it is released before that is shut down.
    copiedRows.reset();
    copy.shutdown(status);
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

// The GUI thread reads rows while a worker adds the first file.
TEST_F(SQLiteVariantRecordDbiTest, ReadersOnOtherThreadsFollowTheFirstFile) {
    const GixVariantTrack track = createTrack({makeVariant(1)});
    std::atomic<bool> added{false};
    std::atomic<bool> seenAfterAdding{false};
    std::thread reader([&] {
        GixOpStatusImpl readStatus;
        while (!seenAfterAdding && !readStatus.hasError()) {
            // Read before the query starts. If it were read afterwards, the file could be added in
            // between, and a correct 0 from the earlier state would count as a failure.
            const bool wasAdded = added;
            std::unique_ptr<GixDbiIterator<GixVariant>> rows =
                variantDbi->getVariants(track.id, GixRegion::whole(), readStatus);
            // A read that yields no row gives -1, which keeps it apart from 0, the value of a row
            // read while there are no record tables.
            const qint64 recordId = rows != nullptr && rows->hasNext() ? rows->next().recordId : -1;
            if (wasAdded) {
                EXPECT_NE(0, recordId);
                // Ends the loop after one read that surely began after the file was added,
                // whatever that read found, so the join below does not wait forever on a failed
                // check.
                seenAfterAdding = true;
            }
        }
        EXPECT_FALSE(readStatus.hasError()) << readStatus.getError().toStdString();
    });
    GixVariantFile file = makeFile(QStringLiteral("a.vcf"));
    recordDbi->addFile(file, status);
    added = true;
    reader.join();
    EXPECT_TRUE(recordDbi->hasRecords(status));
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

// A session made before records were kept: it reads as it did, with no
// record ids, and reading leaves every byte of it as it was.
TEST(SQLiteVariantRecordOldSessionTest, SessionWithoutTheTablesReadsWithoutRecordsAndStaysUnchanged) {
    QString path;
    GixDataId trackId;
    TemporarySQLiteDbi made;
    ASSERT_FALSE(made.openStatus().hasError()) << made.openStatus().getError().toStdString();
    path = made.path();
    GixOpStatusImpl status;
    {
        GixVariantTrack track;
        track.sequence = kChromosome;
        BufferedDbiIterator<GixVariant> variants({makeVariant(5), makeVariant(6)});
        made.dbi().getVariantDbi()->createVariantTrack(track, variants, QString(), status);
        trackId = track.id;
    }
    // The database is shut down before its bytes are taken, so that they show its state at rest.
    made.dbi().shutdown(status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    const QByteArray bytes = fileBytes(path);

    SQLiteDbi session;
    session.init(openProperties(path, false), QVariantMap(), status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    GixVariantDbi* variantDbi = session.getVariantDbi();
    VariantRecordDbi* recordDbi = session.getVariantRecordDbi();
    EXPECT_FALSE(recordDbi->hasRecords(status));
    std::unique_ptr<GixDbiIterator<GixVariant>> rows = variantDbi->getVariants(trackId, GixRegion::whole(), status);
    ASSERT_NE(nullptr, rows);
    EXPECT_EQ(0, rows->next().recordId);
    EXPECT_EQ(0, rows->next().recordId);
    rows.reset();
    const int view = variantDbi->createSortedView({{trackId, 0}}, GixVariantSortKey::StartPos, true, status);
    EXPECT_EQ(0, variantDbi->getSortedViewRows(view, 0, 1, status).first().variant.recordId);
    variantDbi->dropSortedView(view, status);
    // The second list gives the order of the rows by index: {1, 0} puts the row with start 6
    // before the one with start 5.
    const int ordered = variantDbi->createOrderedView({{trackId, 0}}, {1, 0}, status);
    EXPECT_EQ(6, variantDbi->getSortedViewRows(ordered, 0, 1, status).first().variant.startPos);
    variantDbi->dropSortedView(ordered, status);
    // Without the tables both rows still count, under kind 0.
    EXPECT_EQ((QHash<int, qint64>{{0, 2}}), recordDbi->countKinds({trackId}, status));
    EXPECT_TRUE(recordDbi->getFiles(status).isEmpty());
    EXPECT_TRUE(recordDbi->getTrackFiles({trackId}, status).isEmpty());
    // A row with id 1 may exist, but it has no record, so the answer is again an entry with id 0
    // and not an empty list.
    EXPECT_EQ(0, recordDbi->getRecords({1}, true, status).first().id);
    session.shutdown(status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    // Covers everything since the session was opened, including the two views, which must leave no
    // trace in the file.
    EXPECT_EQ(bytes, fileBytes(path));

    // Copies of rows that name records get no links there: there is nothing
    // to refer to, and no tables are made for them.
    session.init(openProperties(path, false), QVariantMap(), status);
    GixVariant named = makeVariant(7);
    // Claims a record that this database does not hold. Storing the row must succeed all the same,
    // and hasRecords must stay false afterwards.
    named.recordId = 1;
    GixVariantTrack copy;
    copy.sequence = kChromosome;
    BufferedDbiIterator<GixVariant> copied({named});
    session.getVariantDbi()->createVariantTrack(copy, copied, QString(), status);
    EXPECT_FALSE(session.getVariantRecordDbi()->hasRecords(status));
    session.shutdown(status);
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

} // namespace
} // namespace Gix
