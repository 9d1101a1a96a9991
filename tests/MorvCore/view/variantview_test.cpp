/*
 * Checks that a VariantView numbers the variants of a session's tracks as one list of rows, in
 * table order or sorted, and reads a window of them alike from anywhere. The tests import VCF
 * data, open a view or derive one with sorted() or sortedBy(), read it through rows() or
 * readRows(), and map variants back to rows with rowOf(). Others follow the temporary tables
 * behind sorted views in the session's connection, the failure after a filter is computed anew,
 * and how much of a record a read brings along.
 */
#include <gtest/gtest.h>

#include <QSet>

#include <optional>
#include <thread>
#include <vector>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "MorvCore/database.h"
#include "MorvCore/filters/filterrunner.h"
#include "MorvCore/filters/variationfilter.h"
#include "MorvCore/view/variantview.h"
#include "MorvCore/view/variantfields.h"
#include "MorvFormat/vcf/variantkinds.h"
#include "dbi_sqlite/sqliteconnection.h"
#include "dbi_sqlite/sqlitedbi.h"
#include "dbi_sqlite/sqlitequery.h"
#include "support/qtprinters.h"
#include "support/scopedioadapterregistry.h"
#include "viewtest.h"

namespace Gix {
namespace {

const QString kChr1 = QStringLiteral("chr1");
const QString kChr2 = QStringLiteral("chr2");

class VariantViewTest : public ViewTest {
protected:
    // Four tracks: the first file's chr1 and chr2, the second's chr2 and chr1.
    void loadFourTracks() {
        // In table order the rows are rs601, dup, rs5, rs20, dup and rs300, numbered 0 to 5. The
        // variants are out of position order and "dup" comes twice, so each sort has something to
        // move and ties to settle.
        load({vcf({{kChr1, 601, QStringLiteral("rs601")},
                   {kChr2, 20, QStringLiteral("rs20")},
                   {kChr1, 150, QStringLiteral("dup")},
                   {kChr1, 5, QStringLiteral("rs5")}}),
              vcf({{kChr2, 150, QStringLiteral("dup")}, {kChr1, 300, QStringLiteral("rs300")}})});
    }

    // Each track's variants lead to the rows that show them, and no two
    // share a row.
    static void expectRowOfEveryVariant(const VariantView& view, const QStringList& shown) {
        // rowOf() takes the index of a track and an offset in the order the store lists that
        // track, whatever the order of the view. Comparing the texts catches a wrong row, but two
        // variants with equal texts could swap or share one unseen; the set catches the sharing,
        // as it would then be smaller than rowCount().
        QSet<qint64> found;
        for (int index = 0; index < view.tracks().size(); index++) {
            const VariantView::Track& track = view.tracks().at(index);
            GixOpStatusImpl os;
            std::unique_ptr<GixDbiIterator<GixVariant>> variants =
                view.sessionDbi()->getVariantDbi()->getVariants(track.track.id, 0, track.rowCount, os);
            for (qint64 offset = 0; variants->hasNext(); offset++) {
                const GixVariant variant = variants->next();
                const qint64 row = view.rowOf(index, offset, os);
                found.insert(row);
                EXPECT_EQ(QStringLiteral("%1:%2 %3").arg(track.chromosome).arg(variant.startPos).arg(variant.publicId),
                          shown.value(row));
            }
            // The offset just past the last variant is no variant, and must give -1 without an
            // error.
            EXPECT_EQ(-1, view.rowOf(index, track.rowCount, os));
            EXPECT_EQ(QString(), os.getError());
        }
        EXPECT_EQ(view.rowCount(), found.size());
    }
};

TEST_F(VariantViewTest, TracksFollowTheTableWithTheirChromosomesAndFirstRows) {
    loadFourTracks();
    const std::unique_ptr<VariantView> view = open();
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(QStringLiteral("Default"), view->filterName());
    EXPECT_EQ(6, view->rowCount());
    QStringList tracks;
    for (const VariantView::Track& track : view->tracks()) {
        tracks.append(QStringLiteral("%1 %2+%3").arg(track.chromosome).arg(track.firstRow).arg(track.rowCount));
    }
    // Each entry is the chromosome, the first row and the row count. A first row is the sum of the
    // counts before it: 0, 3, 3+1 and 4+1.
    EXPECT_EQ((QStringList{"chr1 0+3", "chr2 3+1", "chr2 4+1", "chr1 5+1"}), tracks);
}

TEST_F(VariantViewTest, RowsComeInTableOrderOrInEachSortOrder) {
    loadFourTracks();
    struct Case {
        std::optional<GixVariantSortKey> key;
        bool descending;
        QStringList rows;
    };
    // Ids sort as text, so rs300 comes before rs5. Descending is the exact reverse with these
    // keys, ties included: chr1's dup comes before chr2's when ascending and after it when
    // descending. TrackRank brings the tracks of one chromosome together but keeps the table order
    // inside each, so rs601 stays ahead of rs5.
    const std::vector<Case> cases = {
        {std::nullopt,
         false,
         {"chr1:601 rs601", "chr1:150 dup", "chr1:5 rs5", "chr2:20 rs20", "chr2:150 dup", "chr1:300 rs300"}},
        // A position is one on its chromosome, in the genome's order.
        {GixVariantSortKey::StartPos,
         false,
         {"chr1:5 rs5", "chr1:150 dup", "chr1:300 rs300", "chr1:601 rs601", "chr2:20 rs20", "chr2:150 dup"}},
        {GixVariantSortKey::StartPos,
         true,
         {"chr2:150 dup", "chr2:20 rs20", "chr1:601 rs601", "chr1:300 rs300", "chr1:150 dup", "chr1:5 rs5"}},
        // Ties in the tracks' table order.
        {GixVariantSortKey::PublicId,
         false,
         {"chr1:150 dup", "chr2:150 dup", "chr2:20 rs20", "chr1:300 rs300", "chr1:5 rs5", "chr1:601 rs601"}},
        {GixVariantSortKey::PublicId,
         true,
         {"chr1:601 rs601", "chr1:5 rs5", "chr1:300 rs300", "chr2:20 rs20", "chr2:150 dup", "chr1:150 dup"}},
        {GixVariantSortKey::TrackRank,
         false,
         {"chr1:601 rs601", "chr1:150 dup", "chr1:5 rs5", "chr1:300 rs300", "chr2:20 rs20", "chr2:150 dup"}},
        {GixVariantSortKey::TrackRank,
         true,
         {"chr2:150 dup", "chr2:20 rs20", "chr1:300 rs300", "chr1:5 rs5", "chr1:150 dup", "chr1:601 rs601"}},
    };
    const std::unique_ptr<VariantView> unsorted = open();
    ASSERT_NE(nullptr, unsorted);
    for (const Case& c : cases) {
        // Gives each case its own number: -2 for table order, and for the others twice the key,
        // plus one when descending.
        SCOPED_TRACE((c.key.has_value() ? int(*c.key) : -1) * 2 + int(c.descending));
        GixOpStatusImpl os;
        const std::unique_ptr<VariantView> view = unsorted->sorted(c.key, c.descending, os);
        ASSERT_NE(nullptr, view) << os.getError().toStdString();
        EXPECT_EQ(c.key, view->sortKey());
        EXPECT_EQ(c.descending, view->isDescending());
        EXPECT_EQ(c.rows, rows(*view));
        // Across tracks, and past the end.
        EXPECT_EQ(c.rows.mid(2, 3), rows(*view, 2, 3));
        // Ten rows are asked for from row 4 of 6, so the read ends after two, and rows() checks
        // that this is no error.
        EXPECT_EQ(c.rows.mid(4), rows(*view, 4, 10));
        expectRowOfEveryVariant(*view, c.rows);
        // Opened sorted, as sorted after.
        EXPECT_EQ(c.rows, rows(*open(c.key, c.descending)));
    }
}

TEST_F(VariantViewTest, SinkThatSaysNoStopsTheReading) {
    loadFourTracks();
    for (const std::optional<GixVariantSortKey> key : {std::optional<GixVariantSortKey>(), std::optional(GixVariantSortKey::StartPos)}) {
        const std::unique_ptr<VariantView> view = open(key);
        QList<qint64> read;
        GixOpStatusImpl os;
        // The sink takes row 1 and says yes, then takes row 2 and says no. Row 2 has been
        // delivered by then, and stopping early leaves the status without an error.
        view->readRows(1, 5, [&](qint64 row, const VariantRow&) {
            read.append(row);
            return read.size() < 2;
        }, os);
        EXPECT_EQ((QList<qint64>{1, 2}), read);
        EXPECT_EQ(QString(), os.getError());
    }
}

// 10,003 SNPs on chr1 and 3 on chr2: a read of them all takes two pages of
// the first track, and rows around the page's end read alike from any start.
TEST_F(VariantViewTest, RowsReadAlikeAcrossPagesAndTracks) {
    QList<SnpLine> chr1;
    for (int i = 0; i < VariantView::kPageSize + 3; i++) {
        // The position is always one more than the number in the id, so a row that is off by one
        // shows in both.
        chr1.append({kChr1, i + 1, QStringLiteral("v%1").arg(i)});
    }
    load({vcf(chr1), vcf({{kChr2, 7, QStringLiteral("w0")}, {kChr2, 8, QStringLiteral("w1")}, {kChr2, 9, QStringLiteral("w2")}})});
    struct Case {
        bool descending;
        qint64 first;
        QStringList rows;
    };
    // Table order puts row 9998 at chr1:9999, and chr2 begins at row 10003, so the window crosses
    // the end of the page and then the end of the track. Descending puts the three chr2 rows
    // first; from row 3 on, row r shows position 10006 - r, which makes row 9998 chr1:8.
    const std::vector<Case> cases = {
        {false,
         VariantView::kPageSize - 2,
         {"chr1:9999 v9998", "chr1:10000 v9999", "chr1:10001 v10000", "chr1:10002 v10001", "chr1:10003 v10002",
          "chr2:7 w0", "chr2:8 w1"}},
        {true,
         VariantView::kPageSize - 2,
         {"chr1:8 v7", "chr1:7 v6", "chr1:6 v5", "chr1:5 v4", "chr1:4 v3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descending);
        const std::unique_ptr<VariantView> view =
            open(c.descending ? std::optional(GixVariantSortKey::StartPos) : std::nullopt, c.descending);
        ASSERT_EQ(VariantView::kPageSize + 6, view->rowCount());
        const QStringList all = rows(*view);
        ASSERT_EQ(view->rowCount(), all.size());
        // The same window is cut from a read of the whole view and then read directly, where it
        // starts two rows before the page's end.
        EXPECT_EQ(c.rows, all.mid(c.first, c.rows.size()));
        EXPECT_EQ(c.rows, rows(*view, c.first, c.rows.size()));
        GixOpStatusImpl os;
        // Offset 10000 of the first track is position 10001. Descending, 3 rows of chr2 and 2
        // higher positions of chr1 come before it, which gives row 5; in table order it keeps its
        // offset. The last variant of the second track is row 0 or row 10005.
        EXPECT_EQ(c.descending ? 3 + 10002 - VariantView::kPageSize : VariantView::kPageSize, view->rowOf(0, VariantView::kPageSize, os));
        EXPECT_EQ(c.descending ? 0 : VariantView::kPageSize + 5, view->rowOf(1, 2, os));
        EXPECT_EQ(QString(), os.getError());
    }
}

// A view's sorted rows live in the session connection's temporary storage
// as long as the view does.
TEST_F(VariantViewTest, SortedRowsGoWithTheirView) {
    loadFourTracks();
    // Temporary tables belong to one connection, so the count has to go through the session's own.
    // It takes in whatever has a name of that form, which may be more than one entry for a view;
    // the checks therefore compare multiples of the count for one view.
    const auto sortedTables = [this] {
        GixOpStatusImpl os;
        return SQLiteQuery(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE name LIKE 'VariantOrder%'"),
                           static_cast<SQLiteDbi*>(session->dbi())->getConnection(), os)
            .selectInt64();
    };
    GixOpStatusImpl os;
    std::unique_ptr<VariantView> view = open(GixVariantSortKey::StartPos);
    ASSERT_NE(nullptr, view);
    const qint64 tablesOfOne = sortedTables();
    EXPECT_LT(0, tablesOfOne);
    // A different key needs rows of its own, unlike the other direction of the same key.
    const std::unique_ptr<VariantView> other = view->sorted(GixVariantSortKey::PublicId, false, os);
    EXPECT_EQ(2 * tablesOfOne, sortedTables());
    // Let go of here, the GUI thread: its tables wait for a task's next
    // drop of released views, on a worker thread.
    view.reset();
    EXPECT_EQ(2 * tablesOfOne, sortedTables());
    std::thread worker([this] {
        GixOpStatusImpl dropStatus;
        session->dbi()->getVariantDbi()->dropReleasedSortedViews(dropStatus);
    });
    // The worker uses the session's connection, so it has to be done before this thread queries it
    // again.
    worker.join();
    EXPECT_EQ(tablesOfOne, sortedTables());
    // Dropping the released view must leave the tables of the other one alone, even though that
    // one was derived from it.
    EXPECT_EQ((QStringList{"chr1:150 dup", "chr2:150 dup", "chr2:20 rs20", "chr1:300 rs300", "chr1:5 rs5",
                           "chr1:601 rs601"}),
              rows(*other));
    // A view in table order keeps none.
    const std::unique_ptr<VariantView> tableOrder = open();
    EXPECT_EQ(tablesOfOne, sortedTables());
}

// The other direction of an order reads the same sorted table from its
// end, pages and ties alike, and sorts nothing again.
TEST_F(VariantViewTest, ReversedOrderReadsTheSortedTableBackwards) {
    // Two neighbours share each position and seven ids repeat through the whole track, 1429 times
    // each, so ties reach across the page's end when sorted by id. The second file adds one more
    // tie on chr1, at position 8 with id v1, from another track.
    QList<SnpLine> chr1;
    for (int i = 0; i < VariantView::kPageSize + 3; i++) {
        chr1.append({kChr1, 1 + i / 2, QStringLiteral("v%1").arg(i % 7)});
    }
    load({vcf(chr1), vcf({{kChr2, 7, QStringLiteral("w0")}, {kChr1, 8, QStringLiteral("v1")}, {kChr2, 9, QStringLiteral("w2")}})});
    const auto sortedTables = [this] {
        GixOpStatusImpl os;
        // GLOB with a digit right after the prefix leaves out other temporary names that begin the
        // same way.
        return SQLiteQuery(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE name GLOB 'VariantOrder[0-9]*'"),
                           static_cast<SQLiteDbi*>(session->dbi())->getConnection(), os)
            .selectInt64();
    };
    for (const GixVariantSortKey key : {GixVariantSortKey::StartPos, GixVariantSortKey::PublicId, GixVariantSortKey::TrackRank}) {
        SCOPED_TRACE(int(key));
        GixOpStatusImpl os;
        const std::unique_ptr<VariantView> ascending = open(key, false);
        // Counted after the first view is open, and compared only with itself. Tables of views
        // from an earlier turn of the loop may still be there, so a fixed number would not hold.
        const qint64 tables = sortedTables();
        const std::unique_ptr<VariantView> reversed = ascending->sorted(key, true, os);
        // Reversing twice must lead back to the first order, again from the same table.
        const std::unique_ptr<VariantView> again = reversed->sorted(key, false, os);
        EXPECT_EQ(tables, sortedTables());
        // Opened on its own, and only after the tables were compared, since it may sort into new
        // ones. It gives the order that the reversed view has to match.
        const std::unique_ptr<VariantView> descending = open(key, true);
        const QStringList expected = rows(*descending);
        EXPECT_EQ(expected, rows(*reversed));
        EXPECT_EQ(expected.mid(VariantView::kPageSize - 2, 5), rows(*reversed, VariantView::kPageSize - 2, 5));
        EXPECT_EQ(rows(*ascending), rows(*again));
        for (int index = 0; index < reversed->tracks().size(); index++) {
            // The second file has two variants on chr2 and one on chr1, so some of these offsets
            // lie past the end of a track. Both views must answer those alike too.
            for (const qint64 offset : {qint64(0), qint64(1), qint64(2)}) {
                EXPECT_EQ(descending->rowOf(index, offset, os), reversed->rowOf(index, offset, os));
            }
        }
        EXPECT_EQ(QString(), os.getError());
    }
}

// A filter computed anew takes its earlier tracks away: a view of them
// read afterwards fails rather than list part of its rows as if whole.
TEST_F(VariantViewTest, RowsComputedAnewSinceTheViewWasMadeFailTheRead) {
    loadFourTracks();
    VariationFilter* region = filterRegistry.getFilter(QStringLiteral("region"));
    GixDbi* genome = session->database()->dbi();
    for (const std::optional<GixVariantSortKey> key :
         {std::optional<GixVariantSortKey>(), std::optional(GixVariantSortKey::StartPos)}) {
        SCOPED_TRACE(key.has_value() ? "sorted" : "table order");
        // Set again in each turn, because the turn before left it at 200. From 0 the filter keeps
        // all six variants.
        region->setParameters({{QStringLiteral("START_POS_PARAMETER"), 0}});
        GixOpStatusImpl os;
        FilterRunner::computeResults(*region, session->dbi(), genome, os);
        const std::unique_ptr<VariantView> view =
            VariantView::open(session->getConnection(), session->database()->getConnection(),
                              region->getFilterName(), key, false, os);
        ASSERT_EQ(QString(), os.getError());
        ASSERT_EQ(6, view->rowCount());
        region->setParameters({{QStringLiteral("START_POS_PARAMETER"), 200}});
        // Computes the results of the same filter again while the view is still open, which
        // replaces the tracks the view was made from.
        FilterRunner::computeResults(*region, session->dbi(), genome, os);
        ASSERT_EQ(QString(), os.getError());
        qint64 read = 0;
        view->readRows(
            0, view->rowCount(),
            [&read](qint64, const VariantRow&) {
                read++;
                return true;
            },
            os);
        // The failure has to come before the first row reaches the sink, so that a caller never
        // holds part of a list.
        EXPECT_EQ(0, read);
        EXPECT_TRUE(os.getError().contains(QStringLiteral("changed while they were read"))) << os.getError().toStdString();
    }
}

// tests/data/snp/records.vcf: QUAL, FILTER lists, typed INFO fields and
// three samples' genotypes, records of every kind.
class RecordViewTest : public VariantViewTest {
protected:
    void SetUp() override { load({fileBytes(testDataPath(QStringLiteral("snp/records.vcf")))}); }

    std::unique_ptr<VariantView> openSortedBy(const QString& column, bool descending) {
        GixOpStatusImpl os;
        std::unique_ptr<VariantView> view = VariantView::open(
            session->getConnection(), session->database()->getConnection(), QStringLiteral("Default"), column,
            descending, os);
        EXPECT_EQ(QString(), os.getError());
        return view;
    }
};

// Columns the store cannot sort are ordered by their values: numbers as
// numbers (100 after 14, 9.5 before 12), a missing value last both ways,
// equal values in table order. The rows' places are found as in any other
// sorted view.
TEST_F(RecordViewTest, ColumnsOfTheRecordSortByTheirValuesWithMissingOnesLast) {
    struct Case {
        const char* column;
        bool descending;
        QStringList rows;
    };
    // Table order: chr1:1, chr1:3, chr1:5, chr1:9, chr2:5, chr2:9.
    const std::vector<Case> cases = {
        {"qual", false, {"chr2:9 .", "chr1:3 rs3", "chr2:5 rs25", "chr1:9 rs9", "chr1:1 rs1", "chr1:5 ."}},
        {"qual", true, {"chr1:1 rs1", "chr1:9 rs9", "chr2:5 rs25", "chr1:3 rs3", "chr2:9 .", "chr1:5 ."}},
        {"info:DP", false, {"chr2:9 .", "chr1:5 .", "chr1:1 rs1", "chr1:3 rs3", "chr1:9 rs9", "chr2:5 rs25"}},
        {"info:DP", true, {"chr1:3 rs3", "chr1:1 rs1", "chr1:5 .", "chr2:9 .", "chr1:9 rs9", "chr2:5 rs25"}},
        // Per allele: by the first.
        {"info:AF", false, {"chr1:9 rs9", "chr1:3 rs3", "chr1:1 rs1", "chr1:5 .", "chr2:5 rs25", "chr2:9 ."}},
        {"filter", false, {"chr1:1 rs1", "chr1:5 .", "chr2:5 rs25", "chr2:9 .", "chr1:3 rs3", "chr1:9 rs9"}},
        {"filter", true, {"chr1:3 rs3", "chr1:1 rs1", "chr1:5 .", "chr2:5 rs25", "chr2:9 .", "chr1:9 rs9"}},
        // Genotypes by their numbers, unphased before phased.
        {"gt:S2", false, {"chr1:5 .", "chr1:9 rs9", "chr2:9 .", "chr1:3 rs3", "chr2:5 rs25", "chr1:1 rs1"}},
    };
    const std::unique_ptr<VariantView> unsorted = open();
    ASSERT_NE(nullptr, unsorted);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + (c.descending ? " descending" : ""));
        GixOpStatusImpl os;
        const std::unique_ptr<VariantView> view = unsorted->sortedBy(QLatin1String(c.column), c.descending, os);
        ASSERT_NE(nullptr, view) << os.getError().toStdString();
        EXPECT_EQ(QLatin1String(c.column), view->sortColumn());
        EXPECT_EQ(c.descending, view->isDescending());
        EXPECT_EQ(c.rows, rows(*view));
        EXPECT_EQ(c.rows.mid(2, 3), rows(*view, 2, 3));
        expectRowOfEveryVariant(*view, c.rows);
        // A view opened by column name must equal one derived from an open view.
        EXPECT_EQ(c.rows, rows(*openSortedBy(QLatin1String(c.column), c.descending)));
    }
    // A column of the store's is sorted by it; an unknown one leaves the
    // table order.
    GixOpStatusImpl os;
    const std::unique_ptr<VariantView> byPosition = unsorted->sortedBy(QStringLiteral("position"), true, os);
    EXPECT_EQ(GixVariantSortKey::StartPos, byPosition->sortKey());
    EXPECT_EQ(rows(*unsorted->sorted(GixVariantSortKey::StartPos, true, os)), rows(*byPosition));
    // An unknown column is no error. The empty sortColumn() tells the caller that no sorting took
    // place.
    const std::unique_ptr<VariantView> unknown = unsorted->sortedBy(QStringLiteral("info:NOPE"), true, os);
    EXPECT_EQ(QString(), unknown->sortColumn());
    EXPECT_EQ(rows(*unsorted), rows(*unknown));
    EXPECT_EQ(QString(), os.getError());
}

TEST_F(RecordViewTest, RowsCarryTheirRecordsAsAskedAndTheViewCountsItsKinds) {
    const std::unique_ptr<VariantView> view = open();
    ASSERT_NE(nullptr, view);
    using namespace VariantKinds;
    // The kinds are flags that can be combined, so a record that has both an SNV and an insertion
    // counts once under the joint key. The counts add up to the six rows.
    const QHash<int, qint64> kinds = {{Snv, 2}, {Snv | Insertion, 1}, {Deletion, 1}, {Symbolic, 1}, {Reference, 1}};
    EXPECT_TRUE(view->kindCounts().isEmpty());
    GixOpStatusImpl os;
    view->countKinds(os);
    EXPECT_EQ(kinds, view->kindCounts());
    // The view sorted after the count already has the numbers, without a countKinds() of its own.
    EXPECT_EQ(kinds, view->sortedBy(QStringLiteral("qual"), false, os)->kindCounts());
    const VariantColumns& columns = view->columns();
    ASSERT_NE(nullptr, view->fields());
    EXPECT_EQ((QStringList{"S1", "S2", "S3"}), view->fields()->samples());
    // The part says how much of each record the read brings along, while the columns asked for
    // stay the same. A cell whose data is not there gives an empty text, so the joined line keeps
    // its spaces.
    const auto cells = [&](VariantRecordPart part, const QStringList& ids) {
        QStringList lines;
        GixOpStatusImpl os;
        view->readRows(0, view->rowCount(), part, [&](qint64, const VariantRow& row) {
            QStringList line;
            for (const VariantColumn* column : columns.select(ids)) {
                line.append(column->text(row));
            }
            lines.append(line.join(QLatin1Char(' ')));
            return true;
        }, os);
        EXPECT_EQ(QString(), os.getError());
        return lines;
    };
    // A record without QUAL or FILTER shows a dot, but one without DP shows nothing, hence the two
    // spaces in the fourth and fifth lines. A bar marks a phased genotype and a slash an unphased
    // one.
    EXPECT_EQ((QStringList{"50 PASS 14 A|G", "9.5 q10;s50 100 GA/T", ". PASS 7 ACG/A", "30 .  A/<DEL>", "12 PASS  A|A",
                           "3 PASS 2 C/C"}),
              cells(VariantRecordPart::Samples, {"qual", "filter", "info:DP", "gt:S1"}));
    // Without their samples the genotypes are unknown; without the record,
    // everything past the Variant row.
    EXPECT_EQ((QStringList{"50 ", "9.5 ", ". ", "30 ", "12 ", "3 "}), cells(VariantRecordPart::Site, {"qual", "gt:S1"}));
    // Even the dot of a missing QUAL is gone here: a value that was not read is empty, not
    // missing.
    EXPECT_EQ((QStringList{" ", " ", " ", " ", " ", " "}), cells(VariantRecordPart::None, {"qual", "gt:S1"}));
}

} // namespace
} // namespace Gix
