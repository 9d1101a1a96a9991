/*
 * Checks how transactions on one SQLite connection nest: the outermost issues BEGIN and, when it
 * ends, COMMIT or ROLLBACK, while those inside it issue nothing. The end comes with the
 * destructor, so the tests keep their transactions in an inner block and check rows, statements
 * and status after it. The status given to the outermost transaction decides the outcome. The
 * connection's transactionStack is the state they share, and it has to be empty once the outermost
 * has ended.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "GixCore/dbi/gixdbitransaction.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "dbi_sqlite/sqliteconnection.h"
#include "dbi_sqlite/sqlitequery.h"
#include "dbi_sqlite/sqlitetransaction.h"
#include "support/qtprinters.h"
#include "temporarysqlitedbi.h"

namespace Gix {
namespace {

class SQLiteTransactionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(db.openStatus().hasError()) << db.openStatus().getError().toStdString();
        GixOpStatusImpl status;
        // Created outside the tested transactions, so that a rollback removes rows but not the
        // table.
        SQLiteQuery(QStringLiteral("CREATE TABLE T (value INTEGER)"), db.connection(), status).update();
        ASSERT_FALSE(status.hasError());
    }

    // Works on the caller's status, so that a failed insert would also decide how the surrounding
    // transaction ends.
    void insertValue(int value, GixOpStatus& status) {
        SQLiteQuery insert(QStringLiteral("INSERT INTO T(value) VALUES (?1)"), db.connection(), status);
        insert.bindInt32(1, value);
        insert.update();
    }

    // Uses its own status, because tests count rows after theirs has failed or was canceled.
    qint64 rowCount() {
        GixOpStatusImpl status;
        return SQLiteQuery(QStringLiteral("SELECT COUNT(*) FROM T"), db.connection(), status).selectInt64();
    }

    TemporarySQLiteDbi db;
};

TEST_F(SQLiteTransactionTest, NestedTransactionsIssueOneBeginAndOneCommit) {
    StatementTrace trace(db.connection(), QStringLiteral("TRANSACTION"));
    GixOpStatusImpl status;
    {
        SQLiteTransaction outer(db.connection(), status);
        insertValue(1, status);
        {
            SQLiteTransaction inner(db.connection(), status);
            insertValue(2, status);
        }
        // The inner transaction has ended by now without a COMMIT of its own.
        EXPECT_EQ(QStringList{QStringLiteral("BEGIN TRANSACTION;")}, trace.statements);
    }
    EXPECT_EQ((QStringList{QStringLiteral("BEGIN TRANSACTION;"), QStringLiteral("COMMIT TRANSACTION;")}),
              trace.statements);
    EXPECT_FALSE(status.hasError());
    EXPECT_EQ(2, rowCount());
    EXPECT_TRUE(db.connection()->transactionStack.isEmpty());
}

TEST_F(SQLiteTransactionTest, ErrorOnTheOuterStatusRollsEverythingBack) {
    StatementTrace trace(db.connection(), QStringLiteral("TRANSACTION"));
    GixOpStatusImpl status;
    {
        SQLiteTransaction outer(db.connection(), status);
        insertValue(1, status);
        {
            SQLiteTransaction inner(db.connection(), status);
            insertValue(2, status);
        }
        // Set after both inserts worked and the inner transaction ended, so the row 2 is still
        // undone by the outer one.
        status.setError(QStringLiteral("import failed"));
    }
    EXPECT_EQ((QStringList{QStringLiteral("BEGIN TRANSACTION;"), QStringLiteral("ROLLBACK TRANSACTION;")}),
              trace.statements);
    // The rollback must not replace the error that caused it.
    EXPECT_EQ(QStringLiteral("import failed"), status.getError());
    EXPECT_EQ(0, rowCount());
}

TEST_F(SQLiteTransactionTest, OnlyTheOutermostStatusDecides) {
    GixOpStatusImpl outerStatus;
    GixOpStatusImpl innerStatus;
    {
        SQLiteTransaction outer(db.connection(), outerStatus);
        insertValue(1, outerStatus);
        // Declared last in the block, so it is destroyed first, while the outer transaction is
        // still open.
        SQLiteTransaction inner(db.connection(), innerStatus);
        innerStatus.setError(QStringLiteral("inner failure"));
    }
    EXPECT_FALSE(outerStatus.hasError());
    // The inner error causes no rollback: the row inserted under the outer status is committed.
    EXPECT_EQ(1, rowCount());
}

TEST_F(SQLiteTransactionTest, CancelIsNoErrorAndCommits) {
    GixOpStatusImpl status;
    {
        SQLiteTransaction transaction(db.connection(), status);
        insertValue(1, status);
        // hasError() stays false for a canceled status, and the commit follows the error alone.
        status.setCanceled(true);
    }
    EXPECT_EQ(1, rowCount());
}

// What an import of a whole file uses, through the database's startTransaction.
TEST_F(SQLiteTransactionTest, DatabaseTransactionRollsBackOnCancelToo) {
    GixOpStatusImpl status;
    {
        // Held by pointer and destroyed at the end of the block, after the cancel below. Unlike
        // SQLiteTransaction, it takes a cancel as a reason to roll back.
        const std::unique_ptr<GixDbiTransaction> transaction = db.dbi().startTransaction(status);
        ASSERT_NE(nullptr, transaction);
        insertValue(1, status);
        {
            SQLiteTransaction inner(db.connection(), status);
            insertValue(2, status);
        }
        status.setCanceled(true);
    }
    EXPECT_EQ(0, rowCount());
    // The cancel undoes both rows but is not turned into an error.
    EXPECT_FALSE(status.hasError());
    EXPECT_TRUE(db.connection()->transactionStack.isEmpty());
}

TEST_F(SQLiteTransactionTest, TransactionOnAFailedStatusIsNotEntered) {
    StatementTrace trace(db.connection(), QStringLiteral("TRANSACTION"));
    GixOpStatusImpl status;
    status.setError(QStringLiteral("earlier"));
    {
        SQLiteTransaction transaction(db.connection(), status);
        EXPECT_TRUE(db.connection()->transactionStack.isEmpty());
    }
    // Neither BEGIN nor an end: what was not entered must not be ended by the destructor.
    EXPECT_TRUE(trace.statements.isEmpty());
    EXPECT_EQ(QStringLiteral("earlier"), status.getError());
}

TEST_F(SQLiteTransactionTest, FailedBeginReportsTheErrorAndEndsNothing) {
    // A transaction that SQLite already has open makes our BEGIN fail.
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db.connection()->handle, "BEGIN", nullptr, nullptr, nullptr));
    StatementTrace trace(db.connection(), QStringLiteral("TRANSACTION"));
    GixOpStatusImpl status;
    {
        SQLiteTransaction transaction(db.connection(), status);
        EXPECT_TRUE(db.connection()->transactionStack.isEmpty());
    }
    EXPECT_EQ(QStringLiteral("Error querying database: cannot start a transaction within a transaction"),
              status.getError());
    // No ROLLBACK follows the failed BEGIN, since it would end the transaction opened above.
    EXPECT_EQ(QStringList{QStringLiteral("BEGIN TRANSACTION;")}, trace.statements);
    // SQLite refuses ROLLBACK when no transaction is open, so success shows that the first one
    // survived.
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db.connection()->handle, "ROLLBACK", nullptr, nullptr, nullptr));
}

} // namespace
} // namespace Gix
