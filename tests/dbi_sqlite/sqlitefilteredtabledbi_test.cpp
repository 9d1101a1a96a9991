/*
 * Tests the table that pairs variant tracks with filter names: adding, listing and removing pairs,
 * refusing incomplete ones, and reporting storage failures. The fixture opens a temporary database
 * and turns the table into a list of short texts, which the tests compare after each change.
 * Failing calls get a status of their own, so the shared one stays free of errors for the listing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GixCore/dbi/filtertabledbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "dbi_sqlite/sqlitequery.h"
#include "support/logrecorder.h"
#include "support/qtprinters.h"
#include "temporarysqlitedbi.h"

namespace Gix {
namespace {

// Tracks are referred to by id alone; the fixture stores no track objects for them.
const GixDataId kTrack1 = makeDataId(11, GixDataTypes::VariantTrack);
const GixDataId kTrack2 = makeDataId(12, GixDataTypes::VariantTrack);
const QByteArray kGeneFilter = QByteArrayLiteral("GENE_FILTER");

class SQLiteFilteredTableDbiTest : public ::testing::Test {
protected:
    // A fatal failure here stops the test before its body runs, so tableDbi is not null in the
    // tests.
    void SetUp() override {
        ASSERT_FALSE(db.openStatus().hasError()) << db.openStatus().getError().toStdString();
        tableDbi = db.dbi().getFilterTableDbi();
        ASSERT_NE(nullptr, tableDbi);
    }

    // Every row as "<track row id>:<filter>", in the order read.
    QStringList rows() {
        QStringList result;
        std::unique_ptr<GixDbiIterator<FilteredVariantTrack>> iterator = tableDbi->getFilteredTracks(status);
        EXPECT_NE(nullptr, iterator);
        // A failed listing returns null, and EXPECT_NE doesn't leave the function, so the loop has
        // to check again.
        while (iterator != nullptr && iterator->hasNext()) {
            const FilteredVariantTrack row = iterator->next();
            EXPECT_EQ(GixDataTypes::VariantTrack, typeOf(row.track));
            result.append(QStringLiteral("%1:%2").arg(dbIdOf(row.track)).arg(QString::fromLatin1(row.filter)));
        }
        EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
        return result;
    }

    TemporarySQLiteDbi db;
    FilterTableDbi* tableDbi = nullptr;
    GixOpStatusImpl status;
};

TEST_F(SQLiteFilteredTableDbiTest, RowsComeBackInOrderOfAdditionAndPairsAreRemovedTogether) {
    EXPECT_TRUE(rows().isEmpty());

    // The filter is left at its default, which shows up as "initial_track" in the first row below.
    FilteredVariantTrack imported;
    imported.track = kTrack2;
    tableDbi->addFilteredTrack(imported, status);
    tableDbi->addFilteredTrack(FilteredVariantTrack(kTrack1, kGeneFilter), status);
    tableDbi->addFilteredTrack(FilteredVariantTrack(kTrack2, kGeneFilter), status);
    // The same pair as two lines above. It is stored a second time, so the table doesn't enforce
    // unique pairs.
    tableDbi->addFilteredTrack(FilteredVariantTrack(kTrack1, kGeneFilter), status);
    tableDbi->addFilteredTrack(FilteredVariantTrack(kTrack1, QByteArrayLiteral("SIMPLE_FILTER")), status);
    EXPECT_EQ((QStringList{"12:initial_track", "11:GENE_FILTER", "12:GENE_FILTER", "11:GENE_FILTER",
                           "11:SIMPLE_FILTER"}),
              rows());

    // One call removes both copies of the pair. Rows that share just the track or just the filter
    // stay, and the remaining ones keep their order.
    tableDbi->removeFilteredTrack(FilteredVariantTrack(kTrack1, kGeneFilter), status);
    EXPECT_EQ((QStringList{"12:initial_track", "12:GENE_FILTER", "11:SIMPLE_FILTER"}), rows());
}

TEST_F(SQLiteFilteredTableDbiTest, RowWithoutTrackOrFilterIsRefused) {
    struct Case {
        FilteredVariantTrack row;
        QString error;
    };
    // Each case leaves out one half of the pair, and the message says which half is missing.
    const std::vector<Case> cases = {
        {FilteredVariantTrack(GixDataId(), kGeneFilter), QStringLiteral("Track object is not set!")},
        {FilteredVariantTrack(kTrack1, QByteArray()), QStringLiteral("Filter name is not set!")},
    };
    for (const Case& testCase : cases) {
        GixOpStatusImpl addStatus;
        tableDbi->addFilteredTrack(testCase.row, addStatus);
        EXPECT_EQ(testCase.error, addStatus.getError());
    }
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(SQLiteFilteredTableDbiTest, StorageFailureIsReportedAndLogged) {
    GixOpStatusImpl dropStatus;
    // Dropping the table makes the SQL itself fail although the arguments are valid, unlike the
    // refusals in the test above.
    SQLiteQuery(QStringLiteral("DROP TABLE FilteredVariantTrack"), db.connection(), dropStatus).update();
    ASSERT_FALSE(dropStatus.hasError()) << dropStatus.getError().toStdString();

    LogRecorder recorder;
    GixOpStatusImpl addStatus;
    tableDbi->addFilteredTrack(FilteredVariantTrack(kTrack1, kGeneFilter), addStatus);
    EXPECT_TRUE(addStatus.getError().startsWith(QStringLiteral("Error querying database: ")))
        << addStatus.getError().toStdString();
    GixOpStatusImpl removeStatus;
    tableDbi->removeFilteredTrack(FilteredVariantTrack(kTrack1, kGeneFilter), removeStatus);
    EXPECT_TRUE(removeStatus.hasError());
    // One entry for the failed add and one for the failed remove. The listing below comes after
    // this count and is not part of it.
    EXPECT_EQ(2, recorder.recoveryChecks().size()) << recorder.texts().join('\n').toStdString();

    GixOpStatusImpl listStatus;
    // A failed listing is told from an empty table by the null iterator and the error; an empty
    // table gives an iterator without rows.
    EXPECT_EQ(nullptr, tableDbi->getFilteredTracks(listStatus));
    EXPECT_TRUE(listStatus.hasError());
}

} // namespace
} // namespace Gix
