#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "GixCore/dbi/gixdbitransaction.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "dbi_sqlite/sqlitedbi.h"
#include "dbi_sqlite/sqlitedbifactory.h"
#include "dbi_sqlite/sqlitefilehold.h"
#include "dbi_sqlite/sqliteutils.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

TEST(SQLiteDbiFactoryTest, ScoresLocalFilesWithAnSQLiteHeader) {
    struct Case {
        QString url;
        QByteArray rawData;
        int score;
    };
    const QByteArray header("SQLite format 3\0\x10\x00", 18);
    const std::vector<Case> cases = {
        {QStringLiteral("/data/genome.morvdb"), header, 10},
        {QStringLiteral("/data/genome.morvdb"), QByteArray("SQLite format 3"), 10},
        {QStringLiteral("/data/genome.morvdb"), QByteArray("SQLite format 2"), -10},
        {QStringLiteral("/data/genome.morvdb"), QByteArray("sqlite format 3"), -10},
        {QStringLiteral("/data/genome.morvdb"), QByteArray(), -10},
        {QStringLiteral("http://example.org/genome.morvdb"), header, -10},
        {QStringLiteral("ftp://example.org/genome.morvdb"), header, -10},
    };
    SQLiteDbiFactory factory;
    for (const Case& c : cases) {
        GixOpStatusImpl status;
        const GixDbiCheckResult result = factory.checkDbi({{QStringLiteral("url"), c.url}}, c.rawData, status);
        EXPECT_EQ(c.score, result.score) << c.url.toStdString() << " " << c.rawData.toStdString();
        EXPECT_TRUE(result.properties.isEmpty());
        EXPECT_FALSE(status.hasError());
    }
}

TEST(SQLiteDbiFactoryTest, MakesClosedDatabasesOfLocalFiles) {
    SQLiteDbiFactory factory;
    EXPECT_EQ(QStringLiteral("SQLiteDbi"), factory.getId());
    const std::unique_ptr<GixDbi> dbi = factory.createDbi();
    ASSERT_NE(nullptr, dynamic_cast<SQLiteDbi*>(dbi.get()));
    EXPECT_EQ(GixDbiState::Closed, dbi->getState());
    EXPECT_EQ(QStringLiteral("SQLiteDbi"), dbi->getFactoryId());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.morvdb"));
    EXPECT_EQ(GUrl(path, GUrlType::File), factory.makeUrl(path));
    EXPECT_TRUE(factory.makeUrl(path).isLocalFile());
    EXPECT_FALSE(factory.isDbiExists(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(factory.isDbiExists(path));
}

// Replacing a file that a connection holds would pull it from under its
// user; only a held SQLite file of ours counts.
TEST(SQLiteDbiFactoryTest, ToldWhetherADatabaseIsHeldOpen) {
    QTemporaryDir dir;
    SQLiteDbiFactory factory;
    const QString missing = dir.filePath(QStringLiteral("missing.morvdb"));
    const QString text = dir.filePath(QStringLiteral("text.morvdb"));
    QFile textFile(text);
    ASSERT_TRUE(textFile.open(QIODevice::WriteOnly));
    textFile.write("not a database\n");
    textFile.close();
    const QString path = dir.filePath(QStringLiteral("a.morvdb"));
    EXPECT_FALSE(factory.isDbiInUse(missing));
    EXPECT_FALSE(factory.isDbiInUse(text));
    {
        SQLiteDbi dbi;
        GixOpStatusImpl status;
        dbi.init({{QStringLiteral("url"), path}, {QStringLiteral("create"), QStringLiteral("1")}}, QVariantMap(),
                 status);
        ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
        EXPECT_TRUE(factory.isDbiInUse(path));
        dbi.shutdown(status);
    }
    EXPECT_FALSE(factory.isDbiInUse(path));
    // The probe itself leaves nothing beside the file.
    EXPECT_EQ(QStringList({QStringLiteral("a.morvdb"), QStringLiteral("text.morvdb")}),
              QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name));
}

// Whether another process could write-lock `length` bytes of the file from
// `start`: a child asks the kernel whether that would clash with a lock of
// this process. The child must not use SQLite: what it inherits of SQLite's
// own lock records would answer instead.
bool lockableFromAnotherProcess(const QString& path, qint64 start, qint64 length) {
    const QByteArray name = QFile::encodeName(path);
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(name.constData(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = start;
        lock.l_len = length;
        const bool free = fd >= 0 && fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type == F_UNLCK;
        _exit(free ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// SQLite's shared-lock bytes: a transaction of this process keeps another
// from writing them.
bool sqliteLockFree(const QString& path) {
    return lockableFromAnotherProcess(path, 0x40000002, 510);
}

bool holdFree(const QString& path) {
    return lockableFromAnotherProcess(path, SQLiteFileHold::kHoldByte, 1);
}

// An open file is held, and locked by SQLite only in a transaction. Asking
// about a file this process holds, reading its header, or closing a second
// connection to it must cost neither lock: closing any descriptor of a file
// drops all of the process's locks on it.
TEST(SQLiteDbiFactoryTest, AskingAboutAHeldFileKeepsItsLocks) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.morvdb"));
    const QHash<QString, QString> properties{{QStringLiteral("url"), path},
                                             {QStringLiteral("create"), QStringLiteral("1")}};
    SQLiteDbi dbi;
    GixOpStatusImpl status;
    dbi.init(properties, QVariantMap(), status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    EXPECT_FALSE(holdFree(path));
    EXPECT_TRUE(sqliteLockFree(path));
    {
        const std::unique_ptr<GixDbiTransaction> transaction = dbi.startTransaction(status);
        dbi.setProperty(QStringLiteral("name"), QStringLiteral("value"), status);
        ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
        ASSERT_FALSE(sqliteLockFree(path));
        SQLiteDbiFactory factory;
        EXPECT_TRUE(factory.isDbiInUse(path));
        EXPECT_EQ(SQLiteFileKind::RollbackJournal, sqliteFileKind(path));
        SQLiteDbi second;
        second.init(properties, QVariantMap(), status);
        second.shutdown(status);
        ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
        EXPECT_FALSE(sqliteLockFree(path));
        EXPECT_FALSE(holdFree(path));
    }
    EXPECT_TRUE(sqliteLockFree(path));
    EXPECT_FALSE(holdFree(path));
    dbi.shutdown(status);
    EXPECT_TRUE(holdFree(path));
}

} // namespace
} // namespace Gix
