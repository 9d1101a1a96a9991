#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <vector>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "MorvCore/database.h"
#include "MorvCore/session.h"
#include "morvcoretest.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

class SessionTest : public MorvCoreTest {};

TEST_F(SessionTest, CreateMarksTheFileAndNamesTheGenomeDatabase) {
    const QString path = filePath(QStringLiteral("session.morvs"));
    GixOpStatusImpl os;
    // No database is made at this path first; creation must still succeed and store the text
    // unchanged.
    GixDbiConnection connection = Session::createSession(GUrl(path), QStringLiteral("/data/genome.morvdb"), os);
    ASSERT_TRUE(connection.isOpen()) << os.getError().toStdString();
    EXPECT_EQ(QStringLiteral("1"), connection.dbi->getProperty(QStringLiteral("morv-session"), QString(), os));
    EXPECT_EQ(QStringLiteral("/data/genome.morvdb"),
              connection.dbi->getProperty(QStringLiteral("morv-session-database"), QString(), os));
    EXPECT_EQ(QString(), os.getError());
}

TEST_F(SessionTest, CreateRefusesAnExistingFileAndLeavesItUnchanged) {
    const QByteArray content("someone's file");
    const QString path = writeFile(QStringLiteral("taken.morvs"), content);
    GixOpStatusImpl os;
    EXPECT_FALSE(Session::createSession(GUrl(path), filePath(QStringLiteral("genome.morvdb")), os).isOpen());
    EXPECT_EQ(QStringLiteral("File already exists: %1").arg(path), os.getError());
    // Reading the bytes back shows that the refusal left the file alone, which the error text by
    // itself would not.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(content, file.readAll());
}

TEST_F(SessionTest, LoadedSessionHoldsBothDatabasesUntilDestroyed) {
    const QString genome = createGenome();
    const QString path = createSession(QStringLiteral("session.morvs"), genome);
    GixOpStatusImpl os;
    std::unique_ptr<Session> session = Session::load(GUrl(path), os);
    ASSERT_NE(nullptr, session) << os.getError().toStdString();
    EXPECT_EQ(path, session->dbi()->getDbiId());
    EXPECT_EQ(genome, session->database()->dbi()->getDbiId());
    EXPECT_TRUE(isOpenInPool(path));
    EXPECT_TRUE(isOpenInPool(genome));
    // Both queries gave true just before, so the false below comes from the session's destruction.
    session.reset();
    EXPECT_FALSE(isOpenInPool(path));
    EXPECT_FALSE(isOpenInPool(genome));
}

// A genome database rebuilt under its path from the same FASTA files in
// another order gives each chromosome the other's sequence id: the session
// follows the names, and every SNP stays on its own chromosome.
TEST_F(SessionTest, DatabaseRebuiltWithTheChromosomesInAnotherOrderIsBoundByName) {
    const QString genome = createGenome();
    const QString path = createSession(QStringLiteral("session.morvs"), genome);
    const QStringList tracks = storedTracks(path, genome);
    ASSERT_EQ((QStringList{QStringLiteral("chr2 initial_track rs1,."), QStringLiteral("chr1 initial_track .,rs9")}),
              tracks);
    QList<ChromosomeInput> reversed = twoChromosomes();
    std::reverse(reversed.begin(), reversed.end());
    ASSERT_TRUE(QFile::remove(genome));
    ASSERT_EQ(QString(), createDatabase(genome, reversed));
    // The ids the tracks name now belong to the other chromosome.
    ASSERT_NE(tracks, storedTracks(path, genome));

    for (int open = 0; open < 2; open++) {
        GixOpStatusImpl os;
        std::unique_ptr<Session> session = Session::load(GUrl(path), os);
        ASSERT_NE(nullptr, session) << os.getError().toStdString();
        session.reset();
        EXPECT_EQ(tracks, storedTracks(path, genome));
    }
}

// Another genome database under the session's path: one without a
// chromosome of the session, or with one of another length, is refused,
// naming the session, the database and the first chromosome that differs
// (chr2: the file names it first).
TEST_F(SessionTest, DatabaseWithoutTheSessionsChromosomesIsRefused) {
    const QString genome = createGenome();
    const QString path = createSession(QStringLiteral("session.morvs"), genome);
    const GUrl chr1Fasta(testDataPath(QStringLiteral("genome/chr1.fa")));
    const GUrl chr2Fasta(testDataPath(QStringLiteral("genome/chr2.fa")));
    struct Case {
        QList<ChromosomeInput> inputs;
        QString difference;
    };
    const std::vector<Case> cases = {
        {{{QStringLiteral("chrA"), chr1Fasta, {}}, {QStringLiteral("chrB"), chr2Fasta, {}}},
         QStringLiteral("it has no chromosome chr2")},
        {{{QStringLiteral("chr2"), chr2Fasta, {}}}, QStringLiteral("it has no chromosome chr1")},
        {{{QStringLiteral("chr1"), chr2Fasta, {}}, {QStringLiteral("chr2"), chr1Fasta, {}}},
         QStringLiteral("chromosome chr2 has 17 bases there, 10 in the session")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difference.toStdString());
        ASSERT_TRUE(QFile::remove(genome));
        ASSERT_EQ(QString(), createDatabase(genome, c.inputs));
        GixOpStatusImpl os;
        EXPECT_EQ(nullptr, Session::load(GUrl(path), os));
        EXPECT_EQ(QStringLiteral("The session %1 does not match the genome database %2: %3")
                      .arg(path, genome, c.difference),
                  os.getError());
        EXPECT_FALSE(isOpenInPool(path));
        EXPECT_FALSE(isOpenInPool(genome));
    }
}

// A session of an earlier version lists no chromosomes: its tracks' ids are
// taken as its genome database gives them, and listed at its first open,
// unless SNPs then lie past their chromosome's end, as they do once the
// database was rebuilt in another order.
TEST_F(SessionTest, EarlierSessionIsBoundAtItsFirstOpenUnlessItsSnpsLiePastTheirChromosome) {
    const QString genome = createGenome();
    const QString path = createSession(QStringLiteral("session.morvs"), genome);
    const auto forgetChromosomes = [&path] {
        GixOpStatusImpl os;
        GixDbiConnection connection(ref(path), os);
        connection.dbi->setProperty(QLatin1String(Session::kChromosomesProperty), QString(), os);
        EXPECT_EQ(QString(), os.getError());
    };
    const auto listedChromosomes = [&path] {
        GixOpStatusImpl os;
        GixDbiConnection connection(ref(path), os);
        return connection.dbi->getProperty(QLatin1String(Session::kChromosomesProperty), QString(), os);
    };
    const QString listed = listedChromosomes();
    EXPECT_TRUE(listed.contains(QStringLiteral("\"name\":\"chr2\""))) << listed.toStdString();
    forgetChromosomes();
    {
        GixOpStatusImpl os;
        EXPECT_NE(nullptr, Session::load(GUrl(path), os)) << os.getError().toStdString();
    }
    EXPECT_EQ(listed, listedChromosomes());

    forgetChromosomes();
    QList<ChromosomeInput> reversed = twoChromosomes();
    std::reverse(reversed.begin(), reversed.end());
    ASSERT_TRUE(QFile::remove(genome));
    ASSERT_EQ(QString(), createDatabase(genome, reversed));
    GixOpStatusImpl os;
    EXPECT_EQ(nullptr, Session::load(GUrl(path), os));
    EXPECT_EQ(QStringLiteral("The session %1 does not match the genome database %2: SNPs of the session lie past "
                             "the end of chromosome chr2 (10 bases)")
                  .arg(path, genome),
              os.getError());
    EXPECT_EQ(QString(), listedChromosomes());
}

} // namespace
} // namespace Gix
