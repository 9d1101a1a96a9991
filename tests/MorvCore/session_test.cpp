/*
 * Checks the life of a session file: creation marks it and records where its genome database lies,
 * creation over an existing file is refused, and a loaded session keeps both files open in the
 * pool until it is destroyed. The cases run on the MorvCoreTest fixture, whose registries and
 * temporary directory the storage calls rely on.
 */
#include <gtest/gtest.h>

#include <QFile>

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

} // namespace
} // namespace Gix
