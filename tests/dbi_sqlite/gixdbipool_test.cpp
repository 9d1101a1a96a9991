// The pool, its registry and GixDbiConnection, tested with the SQLite
// factory on real files.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixdbipool.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixPrivate/appcontextimpl.h"
#include "support/scopeddbiregistry.h"
#include "support/logrecorder.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

// The id GixDbiRegistryTest finds SQLiteDbiFactory registered under; the pool also writes it into
// its opening log line.
const QString kFactoryId = QStringLiteral("SQLiteDbi");

// Gives each test an empty directory and a fresh registry with its own pool, so neither files nor
// reference counts carry over from one test to the next.
class GixDbiPoolTest : public ::testing::Test {
protected:
    // Only builds the reference: no file exists until a test opens it with the create flag set.
    // The full path becomes the dbiId, which is the url the pool shares by and the log lines
    // print.
    GixDbiRef ref(const QString& name) const { return GixDbiRef(kFactoryId, dir.filePath(name)); }

    // The tests look for this line as a whole list entry, so it must match the pool's log text
    // character for character.
    static QString releasedLine(const GixDbiRef& ref) {
        return QStringLiteral("DBIPool: resource is released. Url: %1").arg(ref.dbiId);
    }

    // Unlike the pool's own line, this one ends in a newline; without it the whole-entry
    // comparison would find nothing.
    static QString shutdownLine(const GixDbiRef& ref) {
        return QStringLiteral("SQLite: shutting down: %1\n").arg(ref.dbiId);
    }

    // Declared before the registry, so it is destroyed after it: the registry goes while the
    // database files still exist.
    QTemporaryDir dir;
    ScopedDbiRegistry scopedRegistry;
};

TEST_F(GixDbiPoolTest, SharesAUrlAndReleasesOnTheLastClose) {
    GixDbiPool* pool = scopedRegistry.pool();
    const GixDbiRef genome = ref(QStringLiteral("genome.morvdb"));
    // Has to exist before the first open, or the opening message checked below would be missed.
    LogRecorder recorder;
    GixOpStatusImpl status;

    GixDbi* first = pool->openDbi(genome, true, status);
    ASSERT_NE(nullptr, first) << status.getError().toStdString();
    // Shared by url alone: neither the factory id nor the create flag matter.
    GixDbi* second = pool->openDbi(GixDbiRef(QStringLiteral("unknown"), genome.dbiId), false, status);
    EXPECT_EQ(first, second);

    // Two opens made the count 2, so this release brings it to 1 and the database stays usable
    // through either pointer.
    pool->releaseDbi(first, status);
    EXPECT_EQ(GixDbiState::Ready, first->getState());
    EXPECT_FALSE(recorder.texts().contains(releasedLine(genome)));

    // Takes the count from 1 to 0, which closes the database. Neither first nor second may be used
    // from here on.
    pool->releaseDbi(first, status);
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
    const QStringList texts = recorder.texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("DbiPool: Opening DBI. Url: %1, factory: SQLiteDbi").arg(genome.dbiId)));
    EXPECT_TRUE(texts.contains(QStringLiteral("DbiPool: decreasing reference count. Url: %1, ref-count: 1").arg(genome.dbiId)));
    EXPECT_TRUE(texts.contains(QStringLiteral("DbiPool: decreasing reference count. Url: %1, ref-count: 0").arg(genome.dbiId)));
    ASSERT_EQ(1, texts.count(shutdownLine(genome)));
    // indexOf gives the first match, so finding it at the last position shows both that the line
    // occurs once and that nothing was logged after it.
    EXPECT_EQ(texts.size() - 1, texts.indexOf(releasedLine(genome)));
    // The database has to be shut down before the pool reports it released.
    EXPECT_LT(texts.indexOf(shutdownLine(genome)), texts.indexOf(releasedLine(genome)));

    // Closed for good: opening again makes a new database object.
    GixDbi* reopened = pool->openDbi(genome, false, status);
    ASSERT_NE(nullptr, reopened) << status.getError().toStdString();
    pool->releaseDbi(reopened, status);
}

TEST_F(GixDbiPoolTest, AddRefKeepsTheDatabaseOpenOneReleaseLonger) {
    GixDbiPool* pool = scopedRegistry.pool();
    const GixDbiRef genome = ref(QStringLiteral("genome.morvdb"));
    LogRecorder recorder;
    GixOpStatusImpl status;
    GixDbi* dbi = pool->openDbi(genome, true, status);
    ASSERT_NE(nullptr, dbi) << status.getError().toStdString();
    // The open counted 1 and this makes it 2, so two releases are needed although openDbi was
    // called once.
    pool->addRef(dbi, status);
    EXPECT_TRUE(recorder.texts().contains(
        QStringLiteral("DbiPool: Increasing reference count. Url: %1, ref-count: 2").arg(genome.dbiId)));
    pool->releaseDbi(dbi, status);
    EXPECT_EQ(GixDbiState::Ready, dbi->getState());
    pool->releaseDbi(dbi, status);
    EXPECT_TRUE(recorder.texts().contains(releasedLine(genome)));
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

TEST_F(GixDbiPoolTest, OpenFailuresLeaveNothingInThePool) {
    GixDbiPool* pool = scopedRegistry.pool();
    // One open that must fail: what is asked for, and the exact error text it has to leave in the
    // status.
    struct Case {
        GixDbiRef ref;
        bool create;
        QString error;
    };
    // Each case fails for a different reason: no url, an unknown factory, a file that is not
    // there. The unknown factory is tried with create set, so a missing file cannot be what stops
    // it.
    const std::vector<Case> cases = {
        {GixDbiRef(kFactoryId, QString()), true, QStringLiteral("No URL provided!")},
        {GixDbiRef(QStringLiteral("OtherDbi"), dir.filePath(QStringLiteral("a.db"))), true,
         QStringLiteral("Invalid database type: OtherDbi")},
        {ref(QStringLiteral("missing.db")), false,
         QStringLiteral("Error opening SQLite database: unable to open database file!")},
    };
    for (const Case& c : cases) {
        // A fresh status for each case, so an error left by one cannot pass for the error of the
        // next.
        GixOpStatusImpl status;
        EXPECT_EQ(nullptr, pool->openDbi(c.ref, c.create, status)) << c.error.toStdString();
        EXPECT_EQ(c.error, status.getError());
    }
    // The failed url is not remembered: opening it with create now works.
    GixOpStatusImpl status;
    // Same url as the last failed case. An entry left behind by that failure would get in the way
    // of this open.
    GixDbi* dbi = pool->openDbi(ref(QStringLiteral("missing.db")), true, status);
    ASSERT_NE(nullptr, dbi) << status.getError().toStdString();
    EXPECT_EQ(GixDbiState::Ready, dbi->getState());
    pool->releaseDbi(dbi, status);
}

TEST_F(GixDbiPoolTest, DatabasesThePoolDidNotOpenAreNotFound) {
    GixDbiPool* pool = scopedRegistry.pool();
    const GixDbiRef genome = ref(QStringLiteral("genome.morvdb"));
    GixOpStatusImpl status;
    // Creates the file and closes it again at once, so that the two opens below find an existing
    // database and need not create one.
    pool->releaseDbi(pool->openDbi(genome, true, status), status);

    // Both only read the file, so both may hold it.
    GixDbi* pooled = pool->openDbi(genome, false, status);
    ASSERT_NE(nullptr, pooled) << status.getError().toStdString();
    // Declared before the outsider, so the factory is still there when the object it made is
    // destroyed.
    SQLiteDbiFactory factory;
    const std::unique_ptr<GixDbi> outsider = factory.createDbi();
    // Set up directly through the factory, so the pool has no record of this object even though it
    // knows the url.
    outsider->init({{QStringLiteral("url"), genome.dbiId}}, QVariantMap(), status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();

    // Same url, another object: its release must not close the pooled one.
    const QString notFound = QStringLiteral("DbiPool: DBI not found! URL: %1").arg(genome.dbiId);
    // The expected failures get statuses of their own; the shared one must stay free of errors for
    // the check at the end.
    GixOpStatusImpl releaseStatus;
    pool->releaseDbi(outsider.get(), releaseStatus);
    EXPECT_EQ(notFound, releaseStatus.getError());
    GixOpStatusImpl addRefStatus;
    pool->addRef(outsider.get(), addRefStatus);
    EXPECT_EQ(notFound, addRefStatus.getError());
    EXPECT_EQ(GixDbiState::Ready, pooled->getState());

    pool->releaseDbi(pooled, status);
    // The pool does not manage this object, so the test has to shut it down itself.
    outsider->shutdown(status);
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

TEST_F(GixDbiPoolTest, CopiedConnectionKeepsTheFileOpen) {
    const GixDbiRef genome = ref(QStringLiteral("genome.morvdb"));
    LogRecorder recorder;
    GixOpStatusImpl status;
    // Held by pointer so that the test can destroy the original while the copy lives on.
    auto original = std::make_unique<GixDbiConnection>(genome, true, status);
    ASSERT_TRUE(original->isOpen()) << status.getError().toStdString();
    GixDbi* dbi = original->dbi;

    // The copy shares the database object but holds a reference of its own, so the count is now 2.
    GixDbiConnection copy(*original);
    EXPECT_EQ(dbi, copy.dbi);
    original->close();
    EXPECT_FALSE(original->isOpen());
    // The connection was already closed, so its destructor must not release again. A second
    // release would take the count from 1 to 0 and close the file under the copy.
    original.reset();
    EXPECT_EQ(GixDbiState::Ready, copy.dbi->getState());
    EXPECT_FALSE(recorder.texts().contains(releasedLine(genome)));

    GixDbiConnection assigned;
    // Assignment takes a reference too, which is why closing the copy on the next line leaves the
    // database ready.
    assigned = copy;
    copy.close();
    EXPECT_EQ(GixDbiState::Ready, assigned.dbi->getState());
    // Assigning an empty connection drops the reference held until now. It is the last one, so the
    // release line appears here, exactly once.
    assigned = GixDbiConnection();
    EXPECT_EQ(1, recorder.texts().count(releasedLine(genome)));
    EXPECT_TRUE(recorder.recoveryChecks().isEmpty());
}

TEST_F(GixDbiPoolTest, ConnectionWithoutCreateFailsOnAMissingFile) {
    GixOpStatusImpl status;
    // Without the create argument the constructor does not create the file, so a missing one is an
    // error.
    GixDbiConnection connection(ref(QStringLiteral("missing.db")), status);
    EXPECT_FALSE(connection.isOpen());
    EXPECT_EQ(QStringLiteral("Error opening SQLite database: unable to open database file!"), status.getError());
}

TEST_F(GixDbiPoolTest, DestroyingTheRegistryClosesEveryPooledDatabase) {
    LogRecorder recorder;
    const GixDbiRef genome = ref(QStringLiteral("genome.morvdb"));
    const GixDbiRef session = ref(QStringLiteral("session.morvs"));
    {
        // The registry is given only the address of the factory, so the factory is declared first
        // and outlives it.
        SQLiteDbiFactory factory;
        GixDbiRegistry registry;
        registry.registerDbiFactory(&factory);
        GixOpStatusImpl status;
        // The references taken here are never released: closing both databases is left to the
        // registry's destructor at the end of the block.
        ASSERT_NE(nullptr, registry.getDbiPool()->openDbi(genome, true, status));
        ASSERT_NE(nullptr, registry.getDbiPool()->openDbi(session, true, status));
    }
    // Read after the block, since the lines looked for are written while the registry is being
    // destroyed.
    const QStringList texts = recorder.texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Deallocating GixDbiRegistry")));
    EXPECT_TRUE(texts.contains(shutdownLine(genome)));
    EXPECT_TRUE(texts.contains(shutdownLine(session)));
    EXPECT_TRUE(texts.contains(releasedLine(genome)));
}

// A second factory with an id already taken is refused with false, and lookups go on returning the
// first one.
TEST(GixDbiRegistryTest, KeepsTheFirstFactoryOfAnId) {
    SQLiteDbiFactory first;
    SQLiteDbiFactory second;
    GixDbiRegistry registry;
    EXPECT_TRUE(registry.registerDbiFactory(&first));
    EXPECT_FALSE(registry.registerDbiFactory(&second));
    EXPECT_EQ(QStringList{kFactoryId}, registry.getRegisteredDbiFactories());
    EXPECT_EQ(&first, registry.getDbiFactoryById(kFactoryId));
    EXPECT_EQ(nullptr, registry.getDbiFactoryById(QStringLiteral("OtherDbi")));
    EXPECT_NE(nullptr, registry.getDbiPool());
}

TEST(GixDbiConnectionTest, OutlivingTheRegistryIsReportedNotFatal) {
    QTemporaryDir dir;
    LogRecorder recorder;
    // Declared outside the block so that it is still open when the registry goes away.
    std::unique_ptr<GixDbiConnection> connection;
    {
        ScopedDbiRegistry scopedRegistry;
        GixOpStatusImpl status;
        connection = std::make_unique<GixDbiConnection>(
            GixDbiRef(kFactoryId, dir.filePath(QStringLiteral("a.morvdb"))), true, status);
        ASSERT_TRUE(connection->isOpen()) << status.getError().toStdString();
    }
    // The connection still believes it is open, but there is no pool left to release to. Its
    // destructor records one recovery check instead of crashing.
    connection.reset();
    EXPECT_EQ(1, recorder.recoveryChecks().size());

    GixOpStatusImpl status;
    // Opening without a registry fails through the status, like other open errors, and leaves the
    // connection closed.
    GixDbiConnection late(GixDbiRef(kFactoryId, dir.filePath(QStringLiteral("a.morvdb"))), status);
    EXPECT_FALSE(late.isOpen());
    EXPECT_EQ(QStringLiteral("The database registry is not available"), status.getError());
}

} // namespace
} // namespace Gix
