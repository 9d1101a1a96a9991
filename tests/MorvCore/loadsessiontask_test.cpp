/*
 * Runs the tasks that load, save and close a session against real files and checks the state each
 * leaves behind. A test writes session and genome files in the temporary directory, runs a task to
 * its end and compares the error text it returns, empty on success. It then looks at the session
 * held by the application context, at the files the connection pool still holds, and at the
 * navigator's calls in order. The last two show what an error text cannot: a leaked connection, or
 * a session closed too late.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/globals/appcontext.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "MorvCore/database.h"
#include "MorvCore/session.h"
#include "GixPrivate/taskschedulerimpl.h"
#include "MorvCore/tasks/closesessiontask.h"
#include "MorvCore/tasks/loadsessiontask.h"
#include "MorvCore/tasks/savesessiontask.h"
#include "morvcoretest.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

class LoadSessionTaskTest : public MorvCoreTest {
protected:
    // A genome is built anew for each test, since the temporary directory lives only as long as
    // the fixture object.
    void SetUp() override { genome = createGenome(); }

    // Asked afresh at each use, because a load or close replaces what the context holds and an
    // earlier pointer must not be kept across it.
    static Session* currentSession() { return AppContext::instance->getSession(); }

    // Path of the default genome database in the form filePath() gives, so it can be compared
    // directly with getDbiId().
    QString genome;
};

TEST_F(LoadSessionTaskTest, LoadMakesTheSessionCurrentAndTellsTheNavigator) {
    const QString path = createSession(QStringLiteral("session.morvs"), genome);
    ASSERT_EQ(QString(), loadSession(path));
    ASSERT_NE(nullptr, currentSession());
    EXPECT_EQ(path, currentSession()->dbi()->getDbiId());
    EXPECT_EQ(genome, currentSession()->database()->dbi()->getDbiId());
    EXPECT_EQ((QStringList{QStringLiteral("loading session.morvs"), QStringLiteral("loaded ") + path}), navigator.calls);
}

// Whatever fails, the context holds no session and the pool holds neither
// the file nor any genome database it named.
TEST_F(LoadSessionTaskTest, FailedLoadLeavesNoSessionAndNoOpenDatabase) {
    const QString session = createSession(QStringLiteral("session.morvs"), genome);
    const QString doomedGenome = createGenome(QStringLiteral("doomed.morvdb"));
    const QString orphan = createSession(QStringLiteral("orphan.morvs"), doomedGenome);
    // Removed only after the session was written, so orphan.morvs names a genome path at which
    // nothing exists.
    ASSERT_TRUE(QFile::remove(doomedGenome));
    // Rebuilt under its path from other chromosomes.
    const QString otherGenome = createGenome(QStringLiteral("other.morvdb"));
    const QString mismatched = createSession(QStringLiteral("mismatched.morvs"), otherGenome);
    ASSERT_TRUE(QFile::remove(otherGenome));
    // mismatched.morvs was made over chr1 and chr2, while the same path now opens as a valid
    // database holding chrX alone. The load therefore has to compare chromosomes, as the file
    // being present and readable proves nothing.
    ASSERT_EQ(QString(), createDatabase(otherGenome, {ChromosomeInput{QStringLiteral("chrX"),
                                                                      GUrl(testDataPath(QStringLiteral("genome/chr1.fa"))),
                                                                      {}}}));
    const QString sessionAsGenome = filePath(QStringLiteral("session_as_genome.morvs"));
    const QString unnamed = filePath(QStringLiteral("unnamed.morvs"));
    {
        GixOpStatusImpl os;
        // The first argument is the file to create, the second the genome it names: here another
        // session file, and below an empty string. Both files are valid sessions, so the load gets
        // past them and fails only on the genome.
        Session::createSession(GUrl(sessionAsGenome), session, os);
        Session::createSession(GUrl(unnamed), QString(), os);
        ASSERT_FALSE(os.hasError()) << os.getError().toStdString();
    }
    const QString missing = filePath(QStringLiteral("missing.morvs"));
    struct Case {
        QString path;
        QString error;
    };
    // The storage errors are fetched through openError() rather than spelled out, so the
    // expectation follows the storage layer's own wording. The two-argument arg() fills both
    // markers in one pass, so a percent sign in a path is not taken for a marker.
    const std::vector<Case> cases = {
        {genome, QStringLiteral("Not a valid Morv-session file: %1").arg(genome)},
        {sessionAsGenome, QStringLiteral("Not a valid Morv-database file: %1").arg(session)},
        {orphan, QStringLiteral("%1: %2").arg(doomedGenome, openError(doomedGenome))},
        {unnamed, QStringLiteral("Database URL is empty!")},
        {mismatched, QStringLiteral("The session %1 does not match the genome database %2: it has no chromosome chr2")
                         .arg(mismatched, otherGenome)},
        {missing, QStringLiteral("%1: %2").arg(missing, openError(missing))},
    };
    for (const Case& c : cases) {
        // Calls pile up over the whole test, so without this the second case would also see the
        // first one's entries.
        navigator.calls.clear();
        EXPECT_EQ(c.error, loadSession(c.path)) << c.path.toStdString();
        EXPECT_EQ(nullptr, currentSession()) << c.path.toStdString();
        EXPECT_EQ((QStringList{QStringLiteral("loading ") + QFileInfo(c.path).fileName(), QStringLiteral("load failed")}),
                  navigator.calls);
        // Covers the file asked for and the databases the cases name, as a load can fail after its
        // session file is already open. A path that does not open counts as not held.
        for (const QString& file : {c.path, genome, session, otherGenome}) {
            EXPECT_FALSE(isOpenInPool(file)) << c.path.toStdString() << " left " << file.toStdString();
        }
    }
}

// A session another process is writing holds its lock for as long as it is
// open: the load waits a moment, then fails naming the file, and nothing is
// left open.
TEST_F(LoadSessionTaskTest, SessionAnotherProcessWritesIsRefusedNamingTheFile) {
    const QString path = createSession(QStringLiteral("session.morvs"), genome);
    sqlite3* writer = nullptr;
    // Opened with plain SQLite, outside the application's pool, so that it competes for the file
    // as another process would.
    ASSERT_EQ(SQLITE_OK, sqlite3_open(QFile::encodeName(path).constData(), &writer));
    // The exclusive lock is taken at once, without any write, and lasts until the connection is
    // closed.
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr));
    const QString error = loadSession(path);
    EXPECT_TRUE(error.startsWith(path + QLatin1Char(':'))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("open in another Morv window"))) << error.toStdString();
    EXPECT_EQ(nullptr, currentSession());
    // Closing rolls the transaction back and frees the lock. It has to come before the pool check,
    // because isOpenInPool() answers false for a file it cannot open and would then pass without
    // proving anything.
    sqlite3_close(writer);
    EXPECT_FALSE(isOpenInPool(path));
    // The same file now loads, which shows that the lock alone caused the refusal and that the
    // failed load left nothing in the way.
    EXPECT_EQ(QString(), loadSession(path));
}

TEST_F(LoadSessionTaskTest, LoadWhileASessionIsOpenClosesTheOldOneFirst) {
    const QString first = createSession(QStringLiteral("first.morvs"), genome);
    const QString second = createSession(QStringLiteral("second.morvs"), genome);
    ASSERT_EQ(QString(), loadSession(first));
    ASSERT_EQ(QString(), loadSession(second));
    EXPECT_EQ(second, currentSession()->dbi()->getDbiId());
    EXPECT_FALSE(isOpenInPool(first));

    // Closed before the new file is read, so an invalid file leaves none.
    EXPECT_EQ(QStringLiteral("Not a valid Morv-session file: %1").arg(genome), loadSession(genome));
    EXPECT_EQ(nullptr, currentSession());
    EXPECT_FALSE(isOpenInPool(second));
    EXPECT_FALSE(isOpenInPool(genome));
    // Each close is recorded with its own file name, so the navigator is told while the context
    // still holds the old session. The close falls between the start of the new load and its end,
    // also when that load then fails.
    EXPECT_EQ((QStringList{QStringLiteral("loading first.morvs"), QStringLiteral("loaded ") + first,
                           QStringLiteral("loading second.morvs"), QStringLiteral("closed ") + first,
                           QStringLiteral("loaded ") + second, QStringLiteral("loading genome.morvdb"),
                           QStringLiteral("closed ") + second, QStringLiteral("load failed")}),
              navigator.calls);
}

// Neither load sees the other's session when it is prepared; the one that
// reports last closes the session of the first instead of losing it.
TEST_F(LoadSessionTaskTest, ConcurrentLoadsLeaveOneSessionAndReleaseTheOther) {
    const QString first = createSession(QStringLiteral("first.morvs"), genome);
    const QString second = createSession(QStringLiteral("second.morvs"), genome);
    // Registered without being waited for, so this load is still pending when the next line starts
    // the second one.
    tasks.scheduler().registerTopLevelTask(new LoadSessionTask(first));
    ASSERT_EQ(QString(), loadSession(second));
    ASSERT_NE(nullptr, currentSession());
    // Which load reports last is not fixed, so the expectation is derived from the outcome. If
    // second.morvs is kept, the endings must read: loaded first, closed first, loaded second.
    const QString kept = currentSession()->dbi()->getDbiId();
    const QString dropped = kept == first ? second : first;
    // Each tells of its start, in whatever order the two were prepared.
    const QStringList starts = navigator.calls.filter(QStringLiteral("loading "));
    EXPECT_EQ(2, starts.size());
    QStringList ends = navigator.calls;
    // Only the endings have a fixed order, so the starts, counted above, are taken out before
    // comparing.
    ends.removeIf([](const QString& call) { return call.startsWith(QLatin1String("loading ")); });
    EXPECT_EQ((QStringList{QStringLiteral("loaded ") + dropped, QStringLiteral("closed ") + dropped,
                           QStringLiteral("loaded ") + kept}),
              ends);
    EXPECT_FALSE(isOpenInPool(dropped));
}

// A folder moved with a session and its genome database in it; the genome
// found where the session's relative path leads, and both paths named once
// it is gone from there too.
TEST_F(LoadSessionTaskTest, SessionMovedWithItsGenomeDatabaseStillLoads) {
    struct Case {
        const char* sessionFile;
        const char* genomeFile;
    };
    // In the first layout both files share a folder. In the second they lie in sibling folders, so
    // the way from session to genome has to climb out of sessions before going down into genomes.
    const std::vector<Case> cases = {
        {"session.morvs", "genome.morvdb"},
        {"sessions/session.morvs", "genomes/genome.morvdb"},
    };
    int round = 0;
    for (const Case& c : cases) {
        const QString before = QStringLiteral("trip%1").arg(round);
        // Both names use the same number, which goes up only afterwards: trip0 becomes moved0,
        // then trip1 becomes moved1.
        const QString after = QStringLiteral("moved%1").arg(round++);
        const auto in = [](const QString& folder, const char* file) {
            return folder + QLatin1Char('/') + QLatin1String(file);
        };
        for (const char* file : {c.sessionFile, c.genomeFile}) {
            ASSERT_TRUE(QDir(dir.path()).mkpath(QFileInfo(in(before, file)).path()));
        }
        const QString oldGenome = createGenome(in(before, c.genomeFile));
        createSession(in(before, c.sessionFile), oldGenome);
        // After this the genome's original path is dead and only the position relative to the
        // session still leads to it.
        ASSERT_TRUE(QDir(dir.path()).rename(before, after));
        const QString session = filePath(in(after, c.sessionFile));
        const QString genomeThere = filePath(in(after, c.genomeFile));

        ASSERT_EQ(QString(), loadSession(session)) << c.sessionFile;
        EXPECT_EQ(genomeThere, currentSession()->database()->dbi()->getDbiId());
        // Releases the genome file before it is deleted, and lets the next load start with no
        // session open.
        CloseSessionTask::closeCurrentSession();
        ASSERT_TRUE(QFile::remove(genomeThere));
        // The original path comes first in the message, then the place where the relative path
        // leads now.
        EXPECT_EQ(QStringLiteral("Genome database not found at %1 or %2").arg(oldGenome, genomeThere),
                  loadSession(session));
        EXPECT_EQ(nullptr, currentSession());
        EXPECT_FALSE(isOpenInPool(session));
    }
}

// A copy saved into another folder names the genome relative to its own
// folder, so that it too survives the move of a folder holding both.
TEST_F(LoadSessionTaskTest, SessionCopySavedElsewhereStillLoadsOnceMoved) {
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("trip/copies")));
    const QString tripGenome = createGenome(QStringLiteral("trip/genome.morvdb"));
    // The session lies outside trip and sees its genome as trip/genome.morvdb, while a copy in
    // trip/copies has to name it as ../genome.morvdb. Had the path been copied unchanged, the
    // moved copy would look under moved/copies/trip and find nothing.
    ASSERT_EQ(QString(), loadSession(createSession(QStringLiteral("session.morvs"), tripGenome)));
    EXPECT_EQ(QString(), tasks.run(new SaveSessionTask(filePath(QStringLiteral("trip/copies/copy.morvs")))));
    CloseSessionTask::closeCurrentSession();
    ASSERT_TRUE(QDir(dir.path()).rename(QStringLiteral("trip"), QStringLiteral("moved")));

    ASSERT_EQ(QString(), loadSession(filePath(QStringLiteral("moved/copies/copy.morvs"))));
    EXPECT_EQ(filePath(QStringLiteral("moved/genome.morvdb")), currentSession()->database()->dbi()->getDbiId());
}

TEST_F(LoadSessionTaskTest, CloseReleasesTheSessionAndWithoutOneOnlyTellsTheNavigator) {
    const QString path = createSession(QStringLiteral("session.morvs"), genome);
    ASSERT_EQ(QString(), loadSession(path));
    EXPECT_EQ(QString(), tasks.run(new CloseSessionTask()));
    EXPECT_EQ(nullptr, currentSession());
    EXPECT_FALSE(isOpenInPool(path));
    EXPECT_FALSE(isOpenInPool(genome));

    // With nothing to close the task still succeeds and still tells the navigator, which records a
    // dash in place of a file.
    EXPECT_EQ(QString(), tasks.run(new CloseSessionTask()));
    EXPECT_EQ((QStringList{QStringLiteral("loading session.morvs"), QStringLiteral("loaded ") + path,
                           QStringLiteral("closed ") + path, QStringLiteral("closed -")}),
              navigator.calls);
}

} // namespace
} // namespace Gix
