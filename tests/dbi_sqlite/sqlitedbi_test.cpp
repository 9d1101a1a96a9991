/*
 * Runs the SQLite database interface on real files in temporary directories: the schema and
 * version stamp of a new file, the properties in the Meta table, opening and closing, files that
 * must be refused, and copying to another path. Calls follow the order init, work, shutdown,
 * because init on an open database and shutdown on a closed one are errors. Failures come back
 * through the status object passed to a call, so a fresh one is used where an earlier error would
 * hide the next result. States the interface cannot produce are prepared with SQLite directly or
 * as raw bytes, and log messages are recorded where they are the outcome.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/stat.h>

#include "GixCore/dbi/filtertabledbi.h"
#include "GixCore/dbi/gixassemblydbi.h"
#include "GixCore/dbi/gixattributedbi.h"
#include "GixCore/dbi/gixcrossdatabasereferencedbi.h"
#include "GixCore/dbi/gixfeaturedbi.h"
#include "GixCore/dbi/gixobjectdbi.h"
#include "GixCore/dbi/gixsequencedbi.h"
#include "GixCore/dbi/gixvariantdbi.h"
#include "GixCore/dbi/variantrecorddbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/version.h"
#include "dbi_sqlite/sqliteconnection.h"
#include "dbi_sqlite/sqlitedbi.h"
#include "dbi_sqlite/sqlitequery.h"
#include "support/logrecorder.h"
#include "support/qtprinters.h"
#include "support/scopedfilesizecap.h"
#include "temporarysqlitedbi.h"

namespace Gix {
namespace {

// The Meta row that marks a file as one of the program's own. Opening refuses a file without it
// and compares its value with the program's version.
const QString kVersionProperty = QStringLiteral("morv-version");

// Writes a file with SQLite directly, as another program would.
void writeWithSQLite(const QString& path, const char* statements) {
    sqlite3* handle = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.toUtf8().constData(), &handle));
    char* error = nullptr;
    const int code = sqlite3_exec(handle, statements, nullptr, nullptr, &error);
    // The message is copied out before sqlite3_free releases it, and the handle is closed before
    // the assertion, so a failing statement leaks neither. The assertion returns from this helper
    // alone; the calling test goes on.
    const std::string message = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(handle);
    ASSERT_EQ(SQLITE_OK, code) << message;
}

// The file is flushed and closed when the QFile goes out of scope, so the bytes are on disk once
// the helper returns. An empty array leaves an empty file.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList columnNames(SQLiteConnection* connection, const QString& table) {
    GixOpStatusImpl status;
    SQLiteQuery query(QStringLiteral("SELECT name FROM pragma_table_info(?1) ORDER BY cid"), connection, status);
    query.bindString(1, table);
    return query.selectStrings();
}

// The tables and indexes of the database in the order of their creation,
// without those SQLite keeps for itself (sqlite_sequence for AUTOINCREMENT,
// the automatic indexes of UNIQUE columns).
QStringList schemaNames(SQLiteConnection* connection) {
    GixOpStatusImpl status;
    // The prefix is compared with substr because an underscore in a LIKE pattern would match any
    // character. Triggers and views are outside the type filter and do not show up in the list.
    SQLiteQuery query(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'index') AND "
                                     "substr(name, 1, 7) != 'sqlite_' ORDER BY rowid"),
                      connection, status);
    return query.selectStrings();
}

// Counts rows instead of reading the value, which would look the same if an old row had stayed
// beside the new one.
qint64 metaRowCount(SQLiteConnection* connection, const QString& name) {
    GixOpStatusImpl status;
    SQLiteQuery query(QStringLiteral("SELECT COUNT(*) FROM Meta WHERE name = ?1"), connection, status);
    query.bindString(1, name);
    return query.selectInt64();
}

// Pins the on-disk layout. A table, index or column that is added, renamed or moved makes this
// test fail, so a change to the schema has to be made here as well.
TEST(SQLiteDbiTest, NewFileCarriesTheSchemaAndTheApplicationVersion) {
    TemporarySQLiteDbi db;
    ASSERT_FALSE(db.openStatus().hasError()) << db.openStatus().getError().toStdString();
    EXPECT_EQ(GixDbiState::Ready, db.dbi().getState());
    EXPECT_EQ(db.path(), db.dbi().getDbiId());

    // The comparison covers the order as well as the names: an index stands where its CREATE
    // statement ran, not next to its table.
    EXPECT_EQ((QStringList{QStringLiteral("Meta"),
                           QStringLiteral("Object"),
                           QStringLiteral("Parent"),
                           QStringLiteral("Folder"),
                           QStringLiteral("FolderContent"),
                           QStringLiteral("Sequence"),
                           QStringLiteral("SequenceData"),
                           QStringLiteral("Msa"),
                           QStringLiteral("MsaRow"),
                           QStringLiteral("MsaRowGap"),
                           QStringLiteral("Assembly"),
                           QStringLiteral("CrossDatabaseReference"),
                           QStringLiteral("Attribute"),
                           QStringLiteral("Attribute_name"),
                           QStringLiteral("IntegerAttribute"),
                           QStringLiteral("RealAttribute"),
                           QStringLiteral("StringAttribute"),
                           QStringLiteral("ByteArrayAttribute"),
                           QStringLiteral("VariantTrack"),
                           QStringLiteral("Variant"),
                           QStringLiteral("Variant_track"),
                           QStringLiteral("Feature"),
                           QStringLiteral("FeatureKey"),
                           QStringLiteral("FeatureLocationRTreeIndex"),
                           // The R*Tree keeps its nodes in tables of its own.
                           QStringLiteral("FeatureLocationRTreeIndex_rowid"),
                           QStringLiteral("FeatureLocationRTreeIndex_node"),
                           QStringLiteral("FeatureLocationRTreeIndex_parent"),
                           QStringLiteral("FeatureKey_feature"),
                           QStringLiteral("Feature_parent"),
                           QStringLiteral("Feature_sequence"),
                           QStringLiteral("FilteredVariantTrack")}),
              schemaNames(db.connection()));
    struct Table {
        QString name;
        QStringList columns;
    };
    // Columns are listed in declaration order. Indexes and the R*Tree's own node tables are left
    // out, as the list of names above covers them.
    const std::vector<Table> tables = {
        {QStringLiteral("Meta"), {QStringLiteral("name"), QStringLiteral("value")}},
        {QStringLiteral("Object"),
         {QStringLiteral("id"), QStringLiteral("type"), QStringLiteral("version"), QStringLiteral("rank"),
          QStringLiteral("name")}},
        {QStringLiteral("Parent"), {QStringLiteral("parent"), QStringLiteral("child")}},
        {QStringLiteral("Folder"),
         {QStringLiteral("id"), QStringLiteral("path"), QStringLiteral("vlocal"), QStringLiteral("vglobal")}},
        {QStringLiteral("FolderContent"), {QStringLiteral("folder"), QStringLiteral("object")}},
        {QStringLiteral("Sequence"),
         {QStringLiteral("object"), QStringLiteral("length"), QStringLiteral("alphabet"), QStringLiteral("circular")}},
        {QStringLiteral("SequenceData"),
         {QStringLiteral("sequence"), QStringLiteral("sstart"), QStringLiteral("send"), QStringLiteral("data")}},
        {QStringLiteral("Msa"),
         {QStringLiteral("object"), QStringLiteral("length"), QStringLiteral("alphabet"), QStringLiteral("sequenceCount")}},
        {QStringLiteral("MsaRow"),
         {QStringLiteral("msa"), QStringLiteral("sequence"), QStringLiteral("pos"), QStringLiteral("gstart"),
          QStringLiteral("gend")}},
        {QStringLiteral("MsaRowGap"),
         {QStringLiteral("msa"), QStringLiteral("sequence"), QStringLiteral("gstart"), QStringLiteral("gend"),
          QStringLiteral("sstart"), QStringLiteral("send")}},
        {QStringLiteral("Assembly"),
         {QStringLiteral("object"), QStringLiteral("reference"), QStringLiteral("imethod"), QStringLiteral("cmethod"),
          QStringLiteral("idata"), QStringLiteral("cdata")}},
        {QStringLiteral("CrossDatabaseReference"),
         {QStringLiteral("object"), QStringLiteral("factory"), QStringLiteral("dbi"), QStringLiteral("rid"),
          QStringLiteral("version")}},
        {QStringLiteral("Attribute"),
         {QStringLiteral("id"), QStringLiteral("type"), QStringLiteral("object"), QStringLiteral("child"),
          QStringLiteral("otype"), QStringLiteral("ctype"), QStringLiteral("oextra"), QStringLiteral("cextra"),
          QStringLiteral("version"), QStringLiteral("name")}},
        {QStringLiteral("IntegerAttribute"), {QStringLiteral("attribute"), QStringLiteral("value")}},
        {QStringLiteral("RealAttribute"), {QStringLiteral("attribute"), QStringLiteral("value")}},
        {QStringLiteral("StringAttribute"), {QStringLiteral("attribute"), QStringLiteral("value")}},
        {QStringLiteral("ByteArrayAttribute"), {QStringLiteral("attribute"), QStringLiteral("value")}},
        {QStringLiteral("VariantTrack"), {QStringLiteral("object"), QStringLiteral("sequence")}},
        {QStringLiteral("Variant"),
         {QStringLiteral("track"), QStringLiteral("startPos"), QStringLiteral("endPos"), QStringLiteral("refData"),
          QStringLiteral("obsData"), QStringLiteral("publicId")}},
        {QStringLiteral("Feature"),
         {QStringLiteral("id"), QStringLiteral("parent"), QStringLiteral("sequence"), QStringLiteral("rversion"),
          QStringLiteral("lversion"), QStringLiteral("strand"), QStringLiteral("start"), QStringLiteral("len")}},
        {QStringLiteral("FeatureKey"),
         {QStringLiteral("id"), QStringLiteral("feature"), QStringLiteral("name"), QStringLiteral("value")}},
        {QStringLiteral("FeatureLocationRTreeIndex"),
         {QStringLiteral("id"), QStringLiteral("start"), QStringLiteral("end")}},
        {QStringLiteral("FilteredVariantTrack"), {QStringLiteral("track"), QStringLiteral("filter")}},
    };
    // Names and order are compared here; column types, defaults and constraints are not, so a
    // change to those passes unnoticed.
    for (const Table& table : tables) {
        EXPECT_EQ(table.columns, columnNames(db.connection(), table.name)) << table.name.toStdString();
    }

    GixOpStatusImpl status;
    EXPECT_EQ(Version::appVersionText(), db.dbi().getProperty(kVersionProperty, QString(), status));
    EXPECT_FALSE(status.hasError());
}

TEST(SQLiteDbiTest, OpenDatabaseOffersItsFeaturesAndEveryChildButTheAlignments) {
    TemporarySQLiteDbi db;
    ASSERT_FALSE(db.openStatus().hasError()) << db.openStatus().getError().toStdString();
    const QSet<GixDbiFeature> features = db.dbi().getSupportedFeatures();
    // The features are compared as a set, so their order does not matter, but one feature too many
    // or too few fails the test.
    EXPECT_EQ((QSet<GixDbiFeature>{1, 2, 3, 101, 103, 300, 301, 200, 201, 6, 106, 5, 105, 8, 108, 7, 107, 4, 104,
                                   GixDbiFeatures::CopyDatabase}),
              features);
    const std::vector<const GixChildDbi*> children = {
        db.dbi().getObjectDbi(),    db.dbi().getSequenceDbi(),
        db.dbi().getAssemblyDbi(),  db.dbi().getAttributeDbi(),
        db.dbi().getCrossDatabaseReferenceDbi(),
        db.dbi().getVariantDbi(),   db.dbi().getFeatureDbi(),
        db.dbi().getFilterTableDbi(), db.dbi().getVariantRecordDbi(),
    };
    // Each child must lead back to this very database object, compared by address and not by
    // content.
    for (const GixChildDbi* child : children) {
        ASSERT_NE(nullptr, child);
        EXPECT_EQ(&db.dbi(), child->getRootDbi());
    }
    // The schema has tables for alignments, yet there is no interface to them. Callers have to
    // expect a null pointer here.
    EXPECT_EQ(nullptr, db.dbi().getMsaDbi());

    GixOpStatusImpl status;
    EXPECT_EQ((QHash<QString, QString>{{QStringLiteral("url"), db.path()}}), db.dbi().getDbiMetaInfo(status));
    EXPECT_EQ(GixDbiRef(QStringLiteral("SQLiteDbi"), db.path()), db.dbi().getDbiRef());
    // Nothing in this test stores an object 4, so the type has to come out of the id itself and
    // not from a row.
    EXPECT_EQ(GixDataTypes::Feature, db.dbi().getEntityTypeById(makeDataId(4, GixDataTypes::Feature)));
}

// Writing a name twice must replace its row. The version row is counted as well, since opening the
// file writes to the same table.
TEST(SQLiteDbiTest, SetPropertyKeepsOneRowPerName) {
    TemporarySQLiteDbi db;
    GixOpStatusImpl status;
    db.dbi().setProperty(QStringLiteral("marker"), QStringLiteral("first"), status);
    db.dbi().setProperty(QStringLiteral("marker"), QStringLiteral("second"), status);
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
    EXPECT_EQ(QStringLiteral("second"), db.dbi().getProperty(QStringLiteral("marker"), QString(), status));
    EXPECT_EQ(1, metaRowCount(db.connection(), QStringLiteral("marker")));
    EXPECT_EQ(1, metaRowCount(db.connection(), kVersionProperty));
    // A name without a row gives the default passed in, and the tests above and below rely on this
    // when they pass an empty one.
    EXPECT_EQ(QStringLiteral("fallback"),
              db.dbi().getProperty(QStringLiteral("missing"), QStringLiteral("fallback"), status));
}

// Replacing a property must not lose the old value when the new one cannot be written. If the old
// row were removed and not restored after the failed insert, the last read would give an empty
// string.
TEST(SQLiteDbiTest, FailedSetPropertyKeepsTheOldValue) {
    TemporarySQLiteDbi db;
    GixOpStatusImpl status;
    db.dbi().setProperty(QStringLiteral("marker"), QStringLiteral("kept"), status);
    // Any failing insert into Meta will do.
    SQLiteQuery(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Meta BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                db.connection(), status)
        .update();
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();

    db.dbi().setProperty(QStringLiteral("marker"), QStringLiteral("lost?"), status);
    // Code 19 is SQLITE_CONSTRAINT, which RAISE(ABORT) produces; the text in brackets is the
    // trigger's own message.
    EXPECT_EQ(QStringLiteral("Unexpected query result code: 19 (refused)"), status.getError());
    // The first status already holds the expected error, so the read gets one of its own.
    GixOpStatusImpl readStatus;
    EXPECT_EQ(QStringLiteral("kept"), db.dbi().getProperty(QStringLiteral("marker"), QString(), readStatus));
}

// Of the extra properties given to init, sqlite-note ends up in Meta and other does not. Both
// still come back from getInitProperties, which returns the whole set as it was passed.
TEST(SQLiteDbiTest, InitPropertiesNamedSqliteAreStored) {
    TemporarySQLiteDbi db;
    const QString path = db.path();
    GixOpStatusImpl status;
    // The database must be closed before it can be given new properties, as init on an open one is
    // an error.
    db.dbi().shutdown(status);

    QHash<QString, QString> properties = openProperties(path, false);
    properties.insert(QStringLiteral("sqlite-note"), QStringLiteral("kept"));
    properties.insert(QStringLiteral("other"), QStringLiteral("dropped"));
    db.dbi().init(properties, QVariantMap(), status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    EXPECT_EQ(QStringLiteral("kept"), db.dbi().getProperty(QStringLiteral("sqlite-note"), QString(), status));
    EXPECT_EQ(QString(), db.dbi().getProperty(QStringLiteral("other"), QString(), status));
    EXPECT_EQ(properties, db.dbi().getInitProperties());
}

// Walks one object through open, closed and open again. A call made in the wrong state reports an
// error and leaves the state as it was.
TEST(SQLiteDbiTest, OpensAndClosesOnlyFromTheRightState) {
    TemporarySQLiteDbi db;
    const QString path = db.path();

    GixOpStatusImpl secondOpen;
    // The create flag makes no difference here: a second init is refused even for the path that is
    // already open, and the open database stays ready.
    db.dbi().init(openProperties(path, true), QVariantMap(), secondOpen);
    EXPECT_EQ(QStringLiteral("Database is already opened!"), secondOpen.getError());
    EXPECT_EQ(GixDbiState::Ready, db.dbi().getState());

    LogRecorder recorder;
    GixOpStatusImpl close;
    EXPECT_TRUE(db.dbi().shutdown(close).isEmpty());
    EXPECT_FALSE(close.hasError()) << close.getError().toStdString();
    EXPECT_EQ(GixDbiState::Closed, db.dbi().getState());
    // Closing also clears the id and the features, so code that needs them afterwards has to keep
    // its own copy.
    EXPECT_TRUE(db.dbi().getDbiId().isEmpty());
    EXPECT_TRUE(db.dbi().getSupportedFeatures().isEmpty());
    EXPECT_TRUE(recorder.texts().contains(QStringLiteral("SQLite: shutting down: %1\n").arg(path)));
    // The statements that opening ran are kept for reuse; closing releases them first.
    EXPECT_TRUE(recorder.texts().filter(QStringLiteral("Failed to close database")).isEmpty())
        << recorder.texts().join(QLatin1Char('\n')).toStdString();

    GixOpStatusImpl secondClose;
    db.dbi().shutdown(secondClose);
    EXPECT_EQ(QStringLiteral("Database is already closed!"), secondClose.getError());

    GixOpStatusImpl reopen;
    db.dbi().init(openProperties(path, false), QVariantMap(), reopen);
    EXPECT_FALSE(reopen.hasError()) << reopen.getError().toStdString();
    EXPECT_EQ(GixDbiState::Ready, db.dbi().getState());
    // The recorder was started after the first opening, so this message can come only from the
    // second one.
    EXPECT_TRUE(recorder.texts().contains(QStringLiteral("SQLite: initialized: %1\n").arg(path)));
}

// Stamped with a version one patch, minor or major above the program's, or
// with the program's own or an older one.
TEST(SQLiteDbiTest, NewerDatabaseVersionIsWarnedAboutOnceAndStillOpens) {
    // QString::arg fills the lowest numbered place still open. The program's version takes %1 here
    // and leaves %2, which the arg call in the loop fills with the stored version.
    const QString warning = QStringLiteral("Warning! Database of version %1 was created with a newer Morv version: %2. "
                                           "Not all database features are supported!")
                                .arg(Version::appVersionText());
    const Version app = Version::appVersion();
    const auto text = [](int major, int minor, int patch) {
        return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
    };
    struct Case {
        QString stored;
        bool newer;
    };
    // Lower parts fall back to zero when a higher one grows. For a program at 1.4.2 the newer
    // cases are 1.4.3, 1.5.0, 2.0.0 and 1.4.3-dev, so 1.5.0 must count as newer although its patch
    // number is smaller.
    const std::vector<Case> cases = {
        {text(app.major, app.minor, app.patch + 1), true},
        {text(app.major, app.minor + 1, 0), true},
        {text(app.major + 1, 0, 0), true},
        {text(app.major, app.minor, app.patch + 1) + QStringLiteral("-dev"), true},
        {Version::appVersionText(), false},
        {text(0, 0, 0), false},
    };
    for (const Case& c : cases) {
        TemporarySQLiteDbi db;
        const QString path = db.path();
        GixOpStatusImpl status;
        // Overwrites the stamp the new file got when it was made. The version is looked at again
        // on the next init, so the file is closed and reopened.
        db.dbi().setProperty(kVersionProperty, c.stored, status);
        db.dbi().shutdown(status);
        ASSERT_FALSE(status.hasError()) << status.getError().toStdString();

        // Started after the shutdown, so the counts below cover the reopening alone.
        LogRecorder recorder;
        db.dbi().init(openProperties(path, false), QVariantMap(), status);
        EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
        EXPECT_EQ(GixDbiState::Ready, db.dbi().getState());
        // The first count looks for the exact message, the second for any text with the word in
        // it. Together they rule out a repeated warning as well as one in other words.
        EXPECT_EQ(c.newer ? 1 : 0, recorder.texts().count(warning.arg(c.stored))) << c.stored.toStdString();
        EXPECT_EQ(c.newer ? 1 : 0, recorder.texts().filter(QStringLiteral("Warning!")).size()) << c.stored.toStdString();
    }
}

QString pragmaText(SQLiteConnection* connection, const char* pragma) {
    GixOpStatusImpl status;
    return SQLiteQuery(QLatin1String(pragma), connection, status).selectStrings().value(0);
}

// A file this connection makes is built beside its target and renamed in,
// so it may be written fast; a file that was there holds the user's data and
// is written through a journal on disk that a crash cannot tear.
TEST(SQLiteDbiTest, ExistingFileIsWrittenThroughAJournalOnDiskANewOneFast) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file.db"));
    // Both passes use the same path and both allow creation. The first finds no file and makes it;
    // the second finds the one left by the first. What decides is whether the file was there, not
    // the create flag.
    for (const bool existing : {false, true}) {
        SQLiteDbi dbi;
        GixOpStatusImpl status;
        dbi.init(openProperties(path, true), QVariantMap(), status);
        ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
        EXPECT_EQ(existing ? QStringLiteral("delete") : QStringLiteral("memory"),
                  pragmaText(dbi.getConnection(), "PRAGMA journal_mode"));
        // SQLite reports this setting as a number: 2 is FULL, which waits for the disk at the
        // critical moments, and 0 is OFF, which does not wait.
        EXPECT_EQ(existing ? QStringLiteral("2") : QStringLiteral("0"),
                  pragmaText(dbi.getConnection(), "PRAGMA synchronous"));
        // Closing here completes the file, so that the second pass opens it as an existing one.
        dbi.shutdown(status);
    }
}

// Another connection's lock waits a moment and then fails in words a user
// can act on.
TEST(SQLiteDbiTest, LockHeldElsewhereIsSaidPlainly) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file.db"));
    {
        // Makes a proper database and closes it again, so that the later failure is due to the
        // lock and not to the content of the file.
        SQLiteDbi dbi;
        GixOpStatusImpl status;
        dbi.init(openProperties(path, true), QVariantMap(), status);
        dbi.shutdown(status);
    }
    sqlite3* holder = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.toUtf8().constData(), &holder));
    // With a journal on disk, an exclusive transaction keeps other connections from reading too,
    // so opening already fails when it first reads the file.
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr));
    SQLiteDbi dbi;
    GixOpStatusImpl status;
    dbi.init(openProperties(path, false), QVariantMap(), status);
    EXPECT_TRUE(status.getError().contains(QStringLiteral("the file is open in another Morv window or process")))
        << status.getError().toStdString();
    EXPECT_EQ(GixDbiState::Closed, dbi.getState());
    // Closing the handle rolls back the open transaction and so releases the lock.
    sqlite3_close(holder);
}

// Gives each test an empty directory and one path in it. The tests put a file there or leave it
// missing, and expectRefused then checks that a refused opening changed nothing on disk.
class SQLiteDbiOpenFailureTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("file.db")); }

    // Opens `path()` and expects `error`, a closed database, and the file
    // exactly as it was.
    void expectRefused(bool create, const QString& error) {
        // Taken before the opening, since a wrongly created or changed file could not be told from
        // the original afterwards.
        const bool existed = QFileInfo::exists(path());
        const QByteArray before = fileBytes(path());
        SQLiteDbi dbi;
        GixOpStatusImpl status;
        dbi.init(openProperties(path(), create), QVariantMap(), status);
        EXPECT_EQ(error, status.getError());
        EXPECT_EQ(GixDbiState::Closed, dbi.getState());
        // The connection object outlives the failed opening, but its SQLite handle must be null so
        // that no file stays open.
        EXPECT_EQ(nullptr, dbi.getConnection()->handle);
        EXPECT_EQ(existed, QFileInfo::exists(path()));
        EXPECT_EQ(before, fileBytes(path()));
        // Nor a journal or log file left beside it.
        EXPECT_EQ(existed ? QStringList{QStringLiteral("file.db")} : QStringList(),
                  QDir(dir.path()).entryList(QDir::Files | QDir::Hidden));
    }

    QTemporaryDir dir;
};

TEST_F(SQLiteDbiOpenFailureTest, MissingFileWithoutCreate) {
    expectRefused(false, QStringLiteral("Error opening SQLite database: unable to open database file!"));
}

// No path is involved, so the file checks of expectRefused do not apply. The create flag is set to
// show that it does not get round the missing URL.
TEST_F(SQLiteDbiOpenFailureTest, EmptyUrl) {
    SQLiteDbi dbi;
    GixOpStatusImpl status;
    dbi.init(openProperties(QString(), true), QVariantMap(), status);
    EXPECT_EQ(QStringLiteral("URL is not specified"), status.getError());
    EXPECT_EQ(GixDbiState::Closed, dbi.getState());
}

// The Meta table has the right columns here, and only the row with the version is missing.
// Creation is allowed, but that must not turn a foreign file into one of the program's own.
TEST_F(SQLiteDbiOpenFailureTest, SQLiteFileWithoutTheVersionProperty) {
    writeWithSQLite(path(), "CREATE TABLE Meta(name TEXT NOT NULL, value TEXT NOT NULL);"
                            "INSERT INTO Meta VALUES ('other', 'x');");
    expectRefused(true, QStringLiteral("Not a Morv SQLite database: %1").arg(path()));
}

// There is no Meta table at all, so looking up the version cannot work. The user must still get
// the plain message and not SQLite's complaint about a missing table.
TEST_F(SQLiteDbiOpenFailureTest, AnotherProgramsSQLiteFile) {
    writeWithSQLite(path(), "CREATE TABLE places(id INTEGER PRIMARY KEY, url TEXT);"
                            "INSERT INTO places(url) VALUES ('https://example.org');");
    expectRefused(true, QStringLiteral("Not a Morv SQLite database: %1").arg(path()));
}

// A table called Meta exists but has no column called name. This too must end in the plain
// message, not in an SQL error.
TEST_F(SQLiteDbiOpenFailureTest, AnotherProgramsMetaTable) {
    writeWithSQLite(path(), "CREATE TABLE Meta(key TEXT, value TEXT);"
                            "INSERT INTO Meta VALUES ('version', '12');");
    expectRefused(true, QStringLiteral("Not a Morv SQLite database: %1").arg(path()));
}

// The version row is present, yet the file must be refused. Write-ahead logging is recorded in the
// file itself, and reading such a file normally creates a -wal and a -shm file beside it, which
// the directory check in expectRefused would find.
TEST_F(SQLiteDbiOpenFailureTest, AnotherProgramsWriteAheadLogFile) {
    writeWithSQLite(path(), "PRAGMA journal_mode = WAL;"
                            "CREATE TABLE Meta(name TEXT NOT NULL, value TEXT NOT NULL);"
                            "INSERT INTO Meta VALUES ('morv-version', '0.1.0');");
    expectRefused(true, QStringLiteral("Not a Morv SQLite database: %1").arg(path()));
}

TEST_F(SQLiteDbiOpenFailureTest, FileThatIsNoDatabase) {
    // The 19 bytes are repeated to 1900, well beyond SQLite's 100-byte header, so the content is
    // what gives the file away and not its length.
    writeBytes(path(), QByteArray(">chr1\nACGTACGTACGT\n").repeated(100));
    expectRefused(true, QStringLiteral("Error opening SQLite database: file is not a database!"));
}

// SQLite takes a file of zero bytes for an empty database and opens it without an error. The
// refusal therefore comes from the missing version and carries that message, unlike the test
// above.
TEST_F(SQLiteDbiOpenFailureTest, EmptyFileWithoutCreateIsNoMorvDatabase) {
    writeBytes(path(), QByteArray());
    expectRefused(false, QStringLiteral("Not a Morv SQLite database: %1").arg(path()));
}

// A failed init must leave the object closed, so that the same object can be opened again without
// a shutdown in between. The second try differs only in the create flag.
TEST_F(SQLiteDbiOpenFailureTest, FailedOpenCanBeRetried) {
    SQLiteDbi dbi;
    GixOpStatusImpl failed;
    dbi.init(openProperties(path(), false), QVariantMap(), failed);
    ASSERT_TRUE(failed.hasError());

    GixOpStatusImpl status;
    dbi.init(openProperties(path(), true), QVariantMap(), status);
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
    EXPECT_EQ(GixDbiState::Ready, dbi.getState());
    dbi.shutdown(status);
}

// Copies onto a path that already holds another file. A canceled copy must leave those bytes
// alone, and a complete one must replace them with a database that opens.
TEST(SQLiteDbiCopyTest, CopyReplacesTheTargetOnlyWhenComplete) {
    TemporarySQLiteDbi db;
    ASSERT_FALSE(db.openStatus().hasError()) << db.openStatus().getError().toStdString();
    GixOpStatusImpl status;
    db.dbi().setProperty(QStringLiteral("kept"), QStringLiteral("value"), status);
    const QDir dir = QFileInfo(db.path()).absoluteDir();
    const QString target = dir.filePath(QStringLiteral("copy.db"));
    {
        QFile older(target);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("older file");
    }

    GixOpStatusImpl canceled;
    // Cancelling is not an error: the copy returns without one, so a caller has to ask the status
    // whether the copy was canceled.
    canceled.setCanceled(true);
    db.dbi().copyTo(target, canceled);
    EXPECT_FALSE(canceled.hasError());
    EXPECT_EQ(QByteArray("older file"), fileBytes(target));

    GixOpStatusImpl missingDir;
    // A missing directory is reported and not created.
    db.dbi().copyTo(dir.filePath(QStringLiteral("missing/copy.db")), missingDir);
    EXPECT_TRUE(missingDir.getError().startsWith(QStringLiteral("Cannot create a file in "))) << missingDir.getError().toStdString();

    GixOpStatusImpl copied;
    db.dbi().copyTo(target, copied);
    ASSERT_FALSE(copied.hasError()) << copied.getError().toStdString();
    EXPECT_EQ(100, copied.getProgress());
    // No part file is left beside the copy.
    EXPECT_EQ(QStringList({QStringLiteral("copy.db"), QFileInfo(db.path()).fileName()}),
              dir.entryList(QDir::Files | QDir::Hidden, QDir::Name));

    SQLiteDbi copy;
    GixOpStatusImpl openStatus;
    // Opened without the create flag, so the data read below must come from the copied file, which
    // also has to pass the version check.
    copy.init(openProperties(target, false), QVariantMap(), openStatus);
    ASSERT_FALSE(openStatus.hasError()) << openStatus.getError().toStdString();
    EXPECT_EQ(QStringLiteral("value"), copy.getProperty(QStringLiteral("kept"), QString(), openStatus));
    copy.shutdown(openStatus);
}

// Sets the umask until it goes.
class ScopedUmask {
public:
    // umask returns the mask it replaces, which is what the destructor puts back. The mask belongs
    // to the whole process, so files made by other threads meanwhile are affected too.
    explicit ScopedUmask(mode_t mask) : saved(::umask(mask)) {}
    ~ScopedUmask() { ::umask(saved); }

private:
    mode_t saved;
};

// First makes copies fail halfway and checks that the directory is as before, then checks the
// permissions of copies that succeed.
TEST(SQLiteDbiCopyTest, AFailedCopyLeavesNoPartFilesAndACopyHasTheUmaskMode) {
    TemporarySQLiteDbi db;
    ASSERT_FALSE(db.openStatus().hasError()) << db.openStatus().getError().toStdString();
    GixOpStatusImpl status;
    // Larger than the cap below and than one step of the copy: a step after
    // the first fails, and its journal is left.
    db.dbi().setProperty(QStringLiteral("bulk"), QString(4 * 1024 * 1024, QLatin1Char('x')), status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    const QDir dir = QFileInfo(db.path()).absoluteDir();
    const QString target = dir.filePath(QStringLiteral("copy.db"));
    // The target does not exist yet, so a failed copy must not leave one behind either.
    const QStringList before = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);

    // A failed save does not leave what a later one would not remove.
    for (int attempt = 0; attempt < 2; attempt++) {
        GixOpStatusImpl failed;
        {
            // The inner block ends the cap before the directory is checked and before the copies
            // further down, which have to write the full size.
            ScopedFileSizeCap cap(2 * 1024 * 1024);
            // Without a working cap the copy would succeed and the test would show nothing about
            // failures.
            ASSERT_TRUE(cap.isApplied());
            db.dbi().copyTo(target, failed);
        }
        // Only the start of the message is compared; the cause after the colon is left open.
        EXPECT_TRUE(failed.getError().startsWith(QStringLiteral("Error copying the database to %1: ").arg(target)))
            << failed.getError().toStdString();
        EXPECT_EQ(before, dir.entryList(QDir::Files | QDir::Hidden, QDir::Name));
    }

    struct Case {
        mode_t umask;
        mode_t mode;
    };
    // The expected mode is 0666 without the bits of the umask: 027 takes write from the group and
    // everything from others, which leaves 0640.
    for (const Case& c : {Case{022, 0644}, Case{027, 0640}, Case{0, 0666}}) {
        const ScopedUmask mask(c.umask);
        GixOpStatusImpl copied;
        // From the second pass on, the target exists with the mode of the pass before. Going from
        // 0640 to 0666 shows that the mode follows the umask and not the file being replaced.
        db.dbi().copyTo(target, copied);
        ASSERT_FALSE(copied.hasError()) << copied.getError().toStdString();
        struct stat info {};
        ASSERT_EQ(0, ::stat(QFile::encodeName(target).constData(), &info));
        // The mask 0777 drops the file type bits that st_mode also carries.
        EXPECT_EQ(c.mode, info.st_mode & 0777) << "umask " << std::oct << c.umask;
    }
}

// The copy replaces the file a link leads to; the link stays.
TEST(SQLiteDbiCopyTest, CopyOntoALinkReplacesItsTarget) {
    TemporarySQLiteDbi db;
    ASSERT_FALSE(db.openStatus().hasError()) << db.openStatus().getError().toStdString();
    const QDir dir = QFileInfo(db.path()).absoluteDir();
    const QString target = dir.filePath(QStringLiteral("copy.db"));
    const QString link = dir.filePath(QStringLiteral("link.db"));
    writeBytes(target, "older file");
    // The link holds a bare file name, which is resolved against the link's own directory and not
    // the working directory of the test.
    ASSERT_TRUE(QFile::link(QStringLiteral("copy.db"), link));
    GixOpStatusImpl copied;
    db.dbi().copyTo(link, copied);
    ASSERT_FALSE(copied.hasError()) << copied.getError().toStdString();
    // symLinkTarget gives an absolute path, so it can be compared with target although the link is
    // relative. It would be empty if the copy had taken the place of the link.
    EXPECT_EQ(target, QFileInfo(link).symLinkTarget());
    // A SQLite database starts with this text, so the old bytes were replaced behind the link.
    EXPECT_TRUE(fileBytes(target).startsWith("SQLite format 3"));
}

} // namespace
} // namespace Gix
