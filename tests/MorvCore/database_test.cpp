/*
 * Checks that Database::createDatabase refuses an occupied path without changing the file there,
 * and that Database::load accepts only files marked as genome databases. Both report through the
 * status object, and the tests also look at the pool to see whether a file is held open. The
 * object load returns keeps its file open until it is destroyed.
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

class DatabaseTest : public MorvCoreTest {};

TEST_F(DatabaseTest, CreateRefusesAnExistingFileAndLeavesItUnchanged) {
    const QByteArray content("someone's file");
    const QString path = writeFile(QStringLiteral("taken.morvdb"), content);
    GixOpStatusImpl os;
    // A refusal shows twice: the returned connection is not open, and the status carries the
    // reason.
    EXPECT_FALSE(Database::createDatabase(GUrl(path), os).isOpen());
    EXPECT_EQ(QStringLiteral("File already exists: %1").arg(path), os.getError());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(content, file.readAll());
}

TEST_F(DatabaseTest, LoadOpensOnlyFilesMarkedAsGenomeDatabases) {
    const QString genome = filePath(QStringLiteral("genome.morvdb"));
    const QString session = filePath(QStringLiteral("session.morvs"));
    const QString plain = filePath(QStringLiteral("plain.sqlite"));
    {
        // The connection from createDatabase and the plain GixDbiConnection are unnamed
        // temporaries that end with their statements, so they do not disturb the pool checks
        // below.
        GixOpStatusImpl os;
        Database::createDatabase(GUrl(genome), os);
        Session::createSession(GUrl(session), genome, os);
        // A database of the system without any marker.
        GixDbiConnection(ref(plain), true, os);
        ASSERT_FALSE(os.hasError()) << os.getError().toStdString();
    }
    struct Case {
        QString path;
        QString error;
    };
    const std::vector<Case> cases = {
        {genome, QString()},
        {session, QStringLiteral("Not a valid Morv-database file: %1").arg(session)},
        {plain, QStringLiteral("Not a valid Morv-database file: %1").arg(plain)},
    };
    for (const Case& c : cases) {
        GixOpStatusImpl os;
        std::unique_ptr<Database> database = Database::load(GUrl(c.path), os);
        EXPECT_EQ(c.error, os.getError());
        EXPECT_EQ(c.error.isEmpty(), database != nullptr) << c.path.toStdString();
        // A refused file must not stay open either, so the pool is checked for failures as well as
        // for success.
        EXPECT_EQ(c.error.isEmpty(), isOpenInPool(c.path)) << c.path.toStdString();
        if (database != nullptr) {
            EXPECT_EQ(c.path, database->dbi()->getDbiId());
            database.reset();
            EXPECT_FALSE(isOpenInPool(c.path));
        }
    }
}

} // namespace
} // namespace Gix
