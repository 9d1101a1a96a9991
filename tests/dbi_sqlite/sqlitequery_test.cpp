/*
 * Pins down how the query wrapper behaves around SQLite: error messages and their log lines,
 * binding and reading of values, paging, result lists and row counts. Each test works on a small
 * table made in SetUp, runs statements against it and then inspects the status object shared by
 * statement and caller. The first error stays in that status, and a statement built on a failed
 * one does not touch the database. Destroying a query finalizes its statement, which can itself
 * log a failure, so some tests put the query in an inner block to end it before checking.
 */
#include <gtest/gtest.h>

#include <functional>

#include "GixCore/globals/gixopstatusimpl.h"
#include "dbi_sqlite/sqliteconnection.h"
#include "dbi_sqlite/sqlitequery.h"
#include "dbi_sqlite/sqlitetransaction.h"
#include "dbi_sqlite/sqliteutils.h"
#include "support/logrecorder.h"
#include "support/qtprinters.h"
#include "temporarysqlitedbi.h"

namespace Gix {
namespace {

// The id column is SQLite's row id, so rows of a new table are numbered 1, 2, 3. The two NOT NULL
// columns let tests provoke constraint errors and tell an empty blob from NULL, while number may
// be left out of an insert.
const QString kCreateTable =
    QStringLiteral("CREATE TABLE T (id INTEGER PRIMARY KEY, name TEXT NOT NULL, number INTEGER, data BLOB NOT NULL)");

class SQLiteQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(db.openStatus().hasError()) << db.openStatus().getError().toStdString();
        GixOpStatusImpl status;
        // The temporary query is destroyed at the end of this statement, so the check below also
        // covers errors from finalizing it.
        SQLiteQuery(kCreateTable, db.connection(), status).update();
        ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    }

    // In the new table, the row with id n gets the name n in decimal digits, so tests can tell
    // from ids or names which rows they got.
    void insertRows(int count) {
        GixOpStatusImpl status;
        // One transaction spans all the inserts, which spares SQLite a commit per row. It is
        // declared before the statement and so is destroyed after it, when the statement is
        // already finalized.
        SQLiteTransaction transaction(db.connection(), status);
        SQLiteQuery insert(QStringLiteral("INSERT INTO T(name, data) VALUES (?1, ?2)"), db.connection(), status);
        for (int i = 1; i <= count; i++) {
            // SQLite refuses new bindings on a statement that has been stepped and not reset, so
            // the reset has to come before the binds on every round.
            insert.reset();
            insert.bindString(1, QString::number(i));
            insert.bindBlob(2, QByteArray("x"));
            insert.insert();
        }
        ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    }

    // Uses a status of its own, so it can count rows even after the test's status has failed.
    qint64 rowCount() {
        GixOpStatusImpl status;
        return SQLiteQuery(QStringLiteral("SELECT COUNT(*) FROM T"), db.connection(), status).selectInt64();
    }

    TemporarySQLiteDbi db;
};

TEST_F(SQLiteQueryTest, FailuresCarryTheirMessagesAndAreLoggedWithTheStatement) {
    struct Case {
        QString sql;
        std::function<void(SQLiteQuery&)> run;
        QString expected;
    };
    // The binding cases share one trick: the statement has a single parameter, so index 2 is out
    // of range for every value type. In the SELECT 2 case, update(1) reads the 2 from the result
    // row as the row count and finds it differs from the expected 1.
    const std::vector<Case> cases = {
        {QStringLiteral("SELECT * FROM Missing"), [](SQLiteQuery& q) { q.step(); },
         QStringLiteral("Error querying database: no such table: Missing")},
        {QStringLiteral("INSERT INTO T(name, data) VALUES (NULL, x'00')"), [](SQLiteQuery& q) { q.update(); },
         QStringLiteral("Unexpected query result code: 19 (NOT NULL constraint failed: T.name)")},
        {QStringLiteral("SELECT id FROM T WHERE id = 99"), [](SQLiteQuery& q) { q.selectInt64(); },
         QStringLiteral("Query produced no results: SELECT id FROM T WHERE id = 99")},
        {QStringLiteral("SELECT 1 UNION ALL SELECT 2"),
         [](SQLiteQuery& q) {
             // The first step takes row 1, so ensureDone runs into the second row and reports it.
             q.step();
             q.ensureDone();
         },
         QStringLiteral("Found more results than expected!")},
        {QStringLiteral("SELECT 2"), [](SQLiteQuery& q) { q.update(1); },
         QStringLiteral("Unexpected row count! Query: 'SELECT 2', rows: 2")},
        {QStringLiteral("SELECT ?1"), [](SQLiteQuery& q) { q.bindString(2, QStringLiteral("v")); },
         QStringLiteral("Error binding text value! Query: 'SELECT ?1', idx: 2, value: 'v'")},
        {QStringLiteral("SELECT ?1"), [](SQLiteQuery& q) { q.bindInt32(2, -3); },
         QStringLiteral("Error binding int32 value! Query: 'SELECT ?1', idx: 2, value: -3")},
        {QStringLiteral("SELECT ?1"), [](SQLiteQuery& q) { q.bindInt64(2, 7); },
         QStringLiteral("Error binding int64 value! Query: 'SELECT ?1', idx: 2, value: 7")},
        {QStringLiteral("SELECT ?1"), [](SQLiteQuery& q) { q.bindDouble(2, 0.5); },
         QStringLiteral("Error binding double value! Query: 'SELECT ?1', idx: 2, value: 0.5")},
        {QStringLiteral("SELECT ?1"), [](SQLiteQuery& q) { q.bindBool(2, true); },
         QStringLiteral("Error binding boolean value! Query: 'SELECT ?1', idx: 2, value: 1")},
        {QStringLiteral("SELECT ?1"), [](SQLiteQuery& q) { q.bindBlob(2, QByteArray("abc")); },
         QStringLiteral("Error binding blob value! Query: 'SELECT ?1', idx: 2, size: 3")},
        // Placeholders inside the statement text stay as they are.
        {QStringLiteral("SELECT '%1 %2', ?1"), [](SQLiteQuery& q) { q.bindInt64(2, 7); },
         QStringLiteral("Error binding int64 value! Query: 'SELECT '%1 %2', ?1', idx: 2, value: 7")},
    };
    for (const Case& c : cases) {
        // A new recorder and status for each case, so neither an earlier message nor an earlier
        // error can satisfy the checks.
        LogRecorder recorder;
        GixOpStatusImpl status;
        {
            // The inner block destroys the query before the checks, so whatever finalizing reports
            // has already arrived, and must not have replaced the expected error.
            SQLiteQuery query(c.sql, db.connection(), status);
            c.run(query);
        }
        EXPECT_EQ(c.expected, status.getError()) << c.sql.toStdString();
        // Looks for the line among all those recorded, since finalizing after a failed step may
        // log a second one.
        EXPECT_TRUE(recorder.texts().contains(QStringLiteral("SQL: error: ") + c.expected + QStringLiteral(" in query: ")
                                              + c.sql))
            << c.sql.toStdString();
    }
}

TEST_F(SQLiteQueryTest, QueryOnAFailedStatusLeavesSQLiteAlone) {
    LogRecorder recorder;
    GixOpStatusImpl status;
    status.setError(QStringLiteral("earlier"));
    {
        // The statement is valid and would insert a row if it ran, so the row count of 0 at the
        // end proves it was not executed.
        SQLiteQuery query(QStringLiteral("INSERT INTO T(name, data) VALUES ('x', x'00')"), db.connection(), status);
        // The statement has no parameters, so this bind would fail if it reached SQLite. On a
        // failed status it is skipped without a log line.
        query.bindString(1, QStringLiteral("unused"));
        EXPECT_EQ(-1, query.update());
        EXPECT_EQ(-1, query.insert());
        EXPECT_FALSE(query.step());
        // Without a row the getters return fixed fallbacks: -1 for numbers, the Unknown type, a
        // null string, an empty blob and an empty id. Callers may read on without checking after
        // each call.
        EXPECT_EQ(-1, query.getInt32(0));
        EXPECT_EQ(-1, query.getInt64(0));
        EXPECT_EQ(-1.0, query.getDouble(0));
        EXPECT_EQ(GixDataTypes::Unknown, query.getDataType(0));
        EXPECT_TRUE(query.getString(0).isNull());
        EXPECT_TRUE(query.getBlob(0).isEmpty());
        EXPECT_TRUE(query.getDataId(0, GixDataTypes::Sequence).isEmpty());
        EXPECT_TRUE(query.insert(GixDataTypes::Sequence).isEmpty());
    }
    // The table does not exist, so preparing this statement would log an error. The empty log
    // below shows it was not even prepared.
    SQLiteQuery(QStringLiteral("SELECT * FROM Missing"), db.connection(), status).step();

    EXPECT_EQ(QStringLiteral("earlier"), status.getError());
    EXPECT_EQ(0, rowCount());
    EXPECT_TRUE(recorder.texts().isEmpty());
}

TEST_F(SQLiteQueryTest, FirstErrorStaysWhileLaterFailuresAreStillLogged) {
    LogRecorder recorder;
    GixOpStatusImpl status;
    const QString sql = QStringLiteral("INSERT INTO T(name, data) VALUES (NULL, x'00')");
    {
        // The step fails first and sets the status. SQLite returns the same error again when the
        // statement is finalized at the end of the block; that one goes to the log but must not
        // replace the first.
        SQLiteQuery query(sql, db.connection(), status);
        query.update();
        // Finalizing repeats the failure of the step.
    }
    EXPECT_EQ(QStringLiteral("Unexpected query result code: 19 (NOT NULL constraint failed: T.name)"), status.getError());
    EXPECT_TRUE(recorder.texts().contains(QStringLiteral("SQL: error: SQLite: Error finalizing statement: Error querying "
                                                         "database: NOT NULL constraint failed: T.name in query: ")
                                          + sql))
        << recorder.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(SQLiteQueryTest, UpdateCountsOnlyStatementsThatYieldARow) {
    GixOpStatusImpl status;
    // An INSERT yields no result row, so there is no count to read: the call returns -1 and the
    // expected 5 is not compared. That is no error.
    EXPECT_EQ(-1, SQLiteQuery(QStringLiteral("INSERT INTO T(name, data) VALUES ('a', x'00')"), db.connection(), status)
                      .update(5));
    // The value in the first result row is taken as the count, here 3, and it matches the expected
    // 3.
    EXPECT_EQ(3, SQLiteQuery(QStringLiteral("SELECT 3"), db.connection(), status).update(3));
    EXPECT_EQ(2, SQLiteQuery(QStringLiteral("SELECT 2"), db.connection(), status).update());
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

TEST_F(SQLiteQueryTest, BoundValuesReadBackUnchanged) {
    GixOpStatusImpl status;
    const QString name = QStringLiteral("Gr\u00fc\u00dfe");
    // The length is given because the data holds a zero byte in the middle; without it the array
    // would stop after the first letter.
    const QByteArray data("a\0b", 3);
    SQLiteQuery insert(QStringLiteral("INSERT INTO T(name, number, data) VALUES (?1, ?2, ?3)"), db.connection(),
                       status);
    insert.bindString(1, name);
    // This is 2 to the power of 53 plus 1, the first whole number a double cannot hold. It would
    // come back changed if the value passed through floating point anywhere.
    insert.bindInt64(2, Q_INT64_C(9007199254740993));
    insert.bindBlob(3, data, false);
    EXPECT_EQ(makeDataId(1, GixDataTypes::Sequence), insert.insert(GixDataTypes::Sequence));

    // The name is selected twice so that the text getter and the raw bytes getter each read a
    // column of their own.
    SQLiteQuery select(QStringLiteral("SELECT name, number, data, name FROM T"), db.connection(), status);
    ASSERT_TRUE(select.step());
    EXPECT_EQ(name, select.getString(0));
    EXPECT_EQ(Q_INT64_C(9007199254740993), select.getInt64(1));
    EXPECT_EQ(data, select.getBlob(2));
    EXPECT_EQ(name.toUtf8(), select.getCString(3));

    // Parameters count from 1 but result columns from 0. As ?4 is used twice, it fills columns 3
    // (its storage type) and 4 (its value), which moves ?5 to column 5.
    SQLiteQuery values(QStringLiteral("SELECT ?1, ?2, ?3, typeof(?4), ?4, ?5"), db.connection(), status);
    values.bindDouble(1, 2.25);
    values.bindInt32(2, -17);
    values.bindBool(3, true);
    values.bindDataId(4, GixDataId());
    values.bindType(5, GixDataTypes::Feature);
    ASSERT_TRUE(values.step());
    EXPECT_EQ(2.25, values.getDouble(0));
    EXPECT_EQ(-17, values.getInt32(1));
    EXPECT_EQ(1, values.getInt32(2));
    // The empty id is stored as 0, never as NULL.
    EXPECT_EQ(QStringLiteral("integer"), values.getString(3));
    EXPECT_EQ(0, values.getInt64(4));
    EXPECT_EQ(GixDataTypes::Feature, values.getDataType(5));
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

TEST_F(SQLiteQueryTest, EmptyBlobIsAZeroLengthBlobThatSatisfiesNotNull) {
    GixOpStatusImpl status;
    SQLiteQuery insert(QStringLiteral("INSERT INTO T(name, data) VALUES ('a', ?1)"), db.connection(), status);
    // SQLite binds a null data pointer as NULL, which the NOT NULL column would reject. An empty
    // array must therefore arrive as a blob of length 0, which the type and length read back below
    // confirm.
    insert.bindBlob(1, QByteArray());
    insert.update();
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();

    SQLiteQuery select(QStringLiteral("SELECT typeof(data), length(data), data FROM T"), db.connection(), status);
    ASSERT_TRUE(select.step());
    EXPECT_EQ(QStringLiteral("blob"), select.getString(0));
    EXPECT_EQ(0, select.getInt64(1));
    EXPECT_TRUE(select.getBlob(2).isEmpty());
}

TEST_F(SQLiteQueryTest, LimitFormSkipsTheOffsetAndReturnsAtMostTheCount) {
    insertRows(400);
    struct Case {
        qint64 offset;
        qint64 count;
        int rows;
        qint64 first;
    };
    // Row ids run from 1 to 400. Offset 200 with count 100 gives 201 to 300; offset 350 with count
    // 100 finds just 50 rows, 351 to 400. A count of -1 means no paging at all: the last case
    // returns all 400 rows from id 1 on, so its offset of 200 is ignored.
    const std::vector<Case> cases = {
        {200, 100, 100, 201},
        {350, 100, 50, 351},
        {0, -1, 400, 1},
        {200, -1, 400, 1},
    };
    for (const Case& c : cases) {
        GixOpStatusImpl status;
        SQLiteQuery query(QStringLiteral("SELECT id FROM T ORDER BY id"), c.offset, c.count, db.connection(), status);
        const QList<GixDataId> ids = query.selectDataIds(GixDataTypes::Sequence);
        // Has to be fatal, because taking the first element of an empty list is not allowed.
        ASSERT_EQ(c.rows, ids.size()) << c.offset << "," << c.count;
        EXPECT_EQ(c.first, dbIdOf(ids.first())) << c.offset << "," << c.count;
        EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
    }
}

TEST_F(SQLiteQueryTest, WholeResultSetsAndSingleValues) {
    insertRows(3);
    GixOpStatusImpl status;
    // Each row is built from id, type and extra bytes. Row 1 gets type 1300 and the byte x'65',
    // the letter e. Row 2 has type 0 and so becomes an empty id despite its number 2. Row 3 gets
    // type 1 with no extra bytes.
    EXPECT_EQ((QList<GixDataId>{makeDataId(1, GixDataTypes::Feature, "e"), GixDataId(),
                                makeDataId(3, GixDataTypes::Sequence)}),
              SQLiteQuery(QStringLiteral("SELECT id, CASE id WHEN 1 THEN 1300 WHEN 2 THEN 0 ELSE 1 END, "
                                         "CASE id WHEN 1 THEN x'65' ELSE x'' END FROM T ORDER BY id"),
                          db.connection(), status)
                  .selectDataIdsExt());
    // Without a third column the extra bytes stay empty.
    EXPECT_EQ((QList<GixDataId>{makeDataId(2, GixDataTypes::VariantTrack)}),
              SQLiteQuery(QStringLiteral("SELECT id, 5 FROM T WHERE id = 2"), db.connection(), status)
                  .selectDataIdsExt());
    EXPECT_EQ((QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}),
              SQLiteQuery(QStringLiteral("SELECT name FROM T ORDER BY id"), db.connection(), status).selectStrings());
    // With a default given, an empty result returns it and sets no error, unlike the call without
    // one, which reports that the query produced no results.
    EXPECT_EQ(-5, SQLiteQuery(QStringLiteral("SELECT id FROM T WHERE id = 99"), db.connection(), status).selectInt64(-5));
    // A row is found here, so its value 3 wins over the default.
    EXPECT_EQ(3, SQLiteQuery(QStringLiteral("SELECT MAX(id) FROM T"), db.connection(), status).selectInt64(-5));
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

TEST_F(SQLiteQueryTest, BatchInsertResetsOneStatementPerRow) {
    GixOpStatusImpl status;
    SQLiteQuery insert(QStringLiteral("INSERT INTO T(name, data) VALUES (?1, ?2)"), db.connection(), status);
    for (const char* name : {"a", "b"}) {
        // The reset also succeeds before the first run, so the loop needs no special case for its
        // first row.
        ASSERT_TRUE(insert.reset());
        insert.bindString(1, QString::fromLatin1(name));
        insert.bindBlob(2, QByteArray(name));
        insert.insert();
    }
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
    EXPECT_EQ(2, rowCount());
}

TEST_F(SQLiteQueryTest, RemoveRowsDeletesByRowIdAndTablesAreFoundByName) {
    insertRows(3);
    GixOpStatusImpl status;
    EXPECT_TRUE(isTableExists(QStringLiteral("T"), db.connection(), status));
    EXPECT_FALSE(isTableExists(QStringLiteral("Missing"), db.connection(), status));
    // The -1 is no failure: a DELETE yields no result row to read a count from, just like the
    // insert in the update test. The names left afterwards, 1 and 3, show that row 2 was deleted.
    EXPECT_EQ(-1, removeRows(QStringLiteral("T"), QStringLiteral("id"), makeDataId(2, GixDataTypes::Sequence), 1,
                             db.connection(), status));
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
    EXPECT_EQ((QStringList{QStringLiteral("1"), QStringLiteral("3")}),
              SQLiteQuery(QStringLiteral("SELECT name FROM T ORDER BY id"), db.connection(), status).selectStrings());
}

// Needs no table and no open database, so it stands outside the fixture. The connection is never
// opened; the query must report that through the status, and stepping it returns false.
TEST(SQLiteQueryClosedTest, QueryOnAClosedDatabaseFailsCleanly) {
    SQLiteConnection closed;
    GixOpStatusImpl status;
    SQLiteQuery query(QStringLiteral("SELECT 1"), &closed, status);
    EXPECT_FALSE(query.step());
    EXPECT_EQ(QStringLiteral("Error querying database: database is not open"), status.getError());
}

} // namespace
} // namespace Gix
