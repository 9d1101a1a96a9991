/*
 * Checks how SqlRSIterator turns the rows of a SQLite query into values by way of a loader and an
 * optional filter. The fixture opens a new database, fills a small Names table and hands out
 * queries that report to one shared status. The tests walk an iterator with hasNext, next and
 * peek, and compare the values it yields, the default it gives after the end, and the status a
 * failed query leaves.
 */
#include <gtest/gtest.h>

#include <memory>

#include "GixCore/globals/gixopstatusimpl.h"
#include "dbi_sqlite/sqldataidrsloaderex.h"
#include "dbi_sqlite/sqlitequery.h"
#include "dbi_sqlite/sqlrsiterator.h"
#include "support/qtprinters.h"
#include "temporarysqlitedbi.h"

namespace Gix {
namespace {

class NameLoader : public SqlRSLoader<QString> {
public:
    // Reads column 0, so a query used with this loader must select the name first.
    QString load(SQLiteQuery& query) override { return query.getString(0); }
};

class NameFilter : public SqlRSFilter<QString> {
public:
    explicit NameFilter(const QString& rejected)
        : rejected(rejected) {
    }
    // True keeps the row.
    bool filter(const QString& value) override { return value != rejected; }

private:
    QString rejected;
};

class SqlRSIteratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(db.openStatus().hasError()) << db.openStatus().getError().toStdString();
        SQLiteQuery(QStringLiteral("CREATE TABLE Names (id INTEGER PRIMARY KEY, name TEXT, type INTEGER)"),
                    db.connection(), status)
            .update();
        // The ids are assigned as 1, 2 and 3. The second 'a' gives the filter a row to reject on
        // either side of 'b'.
        SQLiteQuery(QStringLiteral("INSERT INTO Names(name, type) VALUES ('a', 1), ('b', 5), ('a', 1300)"),
                    db.connection(), status)
            .update();
        // One check covers both statements: had the table not been created, the INSERT would fail
        // as well.
        ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    }

    std::unique_ptr<SQLiteQuery> query(const QString& sql) {
        return std::make_unique<SQLiteQuery>(sql, db.connection(), status);
    }

    // Takes the iterator by reference, so the caller can go on asking it for values once it is at
    // its end.
    QStringList drain(GixDbiIterator<QString>& iterator) {
        QStringList values;
        while (iterator.hasNext()) {
            values.append(iterator.next());
        }
        return values;
    }

    TemporarySQLiteDbi db;
    GixOpStatusImpl status;
};

TEST_F(SqlRSIteratorTest, StreamsTheRowsThatTheFilterAccepts) {
    SqlRSIterator<QString> all(query(QStringLiteral("SELECT name FROM Names ORDER BY id")),
                               std::make_unique<NameLoader>(), nullptr, QStringLiteral("end"));
    // peek must not consume the row: the drain that follows still starts with this "a".
    EXPECT_EQ(QStringLiteral("a"), all.peek());
    EXPECT_EQ((QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")}), drain(all));

    SqlRSIterator<QString> filtered(query(QStringLiteral("SELECT name FROM Names ORDER BY id")),
                                    std::make_unique<NameLoader>(), std::make_unique<NameFilter>(QStringLiteral("a")),
                                    QStringLiteral("end"));
    // Of a, b, a the iterator must skip the first row to find "b", then pass over the last one to
    // learn that nothing is left.
    EXPECT_EQ(QStringList{QStringLiteral("b")}, drain(filtered));
    EXPECT_EQ(QStringLiteral("end"), filtered.next());
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

TEST_F(SqlRSIteratorTest, FilterRejectingEveryRowLeavesOnlyTheDefault) {
    // The constant yields 'a' once for each row of Names, so hasNext has three rows to reject
    // before it can answer false.
    SqlRSIterator<QString> iterator(query(QStringLiteral("SELECT 'a' FROM Names")), std::make_unique<NameLoader>(),
                                    std::make_unique<NameFilter>(QStringLiteral("a")), QStringLiteral("end"));
    EXPECT_FALSE(iterator.hasNext());
    EXPECT_EQ(QStringLiteral("end"), iterator.next());
    EXPECT_EQ(QStringLiteral("end"), iterator.peek());
}

TEST_F(SqlRSIteratorTest, FailedQueryEndsAtOnceWithTheErrorOnTheStatus) {
    SqlRSIterator<QString> iterator(query(QStringLiteral("SELECT name FROM Missing")), std::make_unique<NameLoader>(),
                                    nullptr, QStringLiteral("end"));
    EXPECT_FALSE(iterator.hasNext());
    // The part after the colon is SQLite's own message.
    EXPECT_EQ(QStringLiteral("Error querying database: no such table: Missing"), status.getError());
}

TEST_F(SqlRSIteratorTest, DataIdLoaderTakesTheTypeFromTheSecondColumn) {
    SqlRSIterator<GixDataId> iterator(query(QStringLiteral("SELECT id, type FROM Names ORDER BY id")),
                                      std::make_unique<SqlDataIdRSLoaderEx>(QByteArray("x")), nullptr, GixDataId());
    QList<GixDataId> ids;
    while (iterator.hasNext()) {
        ids.append(iterator.next());
    }
    // The stored numbers 1, 5 and 1300 must come back as Sequence, VariantTrack and Feature, and
    // the loader's "x" must be in each id: row (2, 5) becomes makeDataId(2, VariantTrack, "x").
    EXPECT_EQ((QList<GixDataId>{makeDataId(1, GixDataTypes::Sequence, "x"), makeDataId(2, GixDataTypes::VariantTrack, "x"),
                                makeDataId(3, GixDataTypes::Feature, "x")}),
              ids);
}

} // namespace
} // namespace Gix
