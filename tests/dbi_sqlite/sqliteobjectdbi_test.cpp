/*
 * Exercises the SQLite object store end to end: objects are created, renamed, listed, linked to
 * folders, moved and removed, and the outcome is checked both through the store's own calls and by
 * counting table rows with plain SQL. Fixture helpers do the setup and report their own failures,
 * so a test body mostly holds the operation under test and its expected state. Errors travel
 * through a status object passed to each call; a call given a failed status does nothing, so most
 * steps use a fresh one. Literal ids in expectations depend on the order in which a test creates
 * its objects.
 */
#include <gtest/gtest.h>

#include <memory>

#include "GixCore/dbi/gixattributedbi.h"
#include "GixCore/dbi/gixcrossdatabasereference.h"
#include "GixCore/dbi/gixcrossdatabasereferencedbi.h"
#include "GixCore/dbi/gixsequence.h"
#include "GixCore/dbi/gixsequencedbi.h"
#include "GixCore/dbi/gixvarianttrack.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "dbi_sqlite/sqliteobjectdbi.h"
#include "dbi_sqlite/sqlitequery.h"
#include "support/logrecorder.h"
#include "support/qtprinters.h"
#include "temporarysqlitedbi.h"

namespace Gix {
namespace {

// An object of a type code that no class of the model has.
class ObjectOfType : public GixObject {
public:
    explicit ObjectOfType(GixDataType type)
        : type(type) {
    }
    GixDataType getType() const override { return type; }

private:
    GixDataType type;
};

// GoogleTest builds a new fixture for each test, so every test has its own database member and ids
// start again at 1. Tests may therefore spell out ids, as long as their creation order is kept.
class SQLiteObjectDbiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // database that did not open.
        ASSERT_FALSE(db.openStatus().hasError()) << db.openStatus().getError().toStdString();
    }

    SQLiteObjectDbi& objects() { return *db.dbi().getSQLiteObjectDbi(); }

    // Stores the object through the generic call and hands back its id. The check is EXPECT
    // because ASSERT macros return without a value and so cannot be used in a function that
    // returns one.
    GixDataId createObject(GixObject& object, const QString& folder = QString(),
                           int rank = SQLiteObjectDbi::TopLevelRank) {
        GixOpStatusImpl status;
        const GixDataId id = objects().createObject(object, folder, rank, status);
        EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
        return id;
    }

    // The type code is whatever the caller passes, because the stand-alone object class just
    // returns it. That permits codes such as 7, which the removal test needs. Tests that need
    // bytes and an attribute use createFullSequence instead.
    GixDataId createNamed(GixDataType type, const QString& name, const QString& folder = QString(),
                          int rank = SQLiteObjectDbi::TopLevelRank) {
        ObjectOfType object(type);
        object.name = name;
        return createObject(object, folder, rank);
    }

    // A sequence with bytes and an attribute: rows in every table its removal
    // must empty.
    GixDataId createFullSequence(const QString& name, const QString& folder = QString()) {
        // One status runs through all three calls. A call on a failed status does nothing and
        // keeps the first error, so the single check at the end reports the step that went wrong.
        GixOpStatusImpl status;
        GixSequence sequence;
        sequence.name = name;
        // Has to come first: it fills in sequence.id, which the byte update and the attribute
        // below both refer to.
        db.dbi().getSequenceDbi()->createSequenceObject(sequence, folder, status);
        // The region is empty and lies at position 0, as the new sequence has no bytes yet. The
        // eight bytes end up in one SequenceData row, which the removal test counts on.
        db.dbi().getSequenceDbi()->updateSequenceData(sequence.id, GixRegion(0, 0), QByteArray("ACGTACGT"), status);
        GixStringAttribute header(sequence.id, QStringLiteral("fasta-header"), name);
        db.dbi().getAttributeDbi()->createStringAttribute(header, status);
        EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
        return sequence.id;
    }

    // Creates the folders in the order given; callers list a parent before its sub-folders, as in
    // a, a/b, a/b/c.
    void createFolders(const QStringList& paths) {
        GixOpStatusImpl status;
        for (const QString& path : paths) {
            objects().createFolder(path, status);
        }
        // A fatal failure in a helper leaves just the helper. The calling test carries on, already
        // marked as failed.
        ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    }

    // The folder must exist already, since linking to an unknown path is an error. Links the
    // object has to other folders stay, which is how tests get an object into two folders.
    void addToFolder(const GixDataId& id, const QString& folder) {
        GixOpStatusImpl status;
        objects().addObjectsToFolder({id}, folder, status);
        ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    }

    // Writes the parent link straight into its table. Parameters are numbered from 1, so the
    // parent goes to ?1 and the child to ?2; swapping them would hide the wrong object in the test
    // that uses this.
    void addParent(const GixDataId& parent, const GixDataId& child) {
        GixOpStatusImpl status;
        SQLiteQuery insert(QStringLiteral("INSERT INTO Parent(parent, child) VALUES(?1, ?2)"), db.connection(), status);
        insert.bindDataId(1, parent);
        insert.bindDataId(2, child);
        insert.update();
        ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    }

    // Looks past the store's interface to see whether rows are really gone. For "Sequence" and
    // "object" it runs SELECT COUNT(*) FROM Sequence WHERE object = ?1. Table and column are
    // pasted into the text because SQL parameters can stand for values but not for names; the id
    // is bound. COUNT(*) yields a row even when nothing matches, so an absent id gives 0 and not
    // an error.
    qint64 rowsOf(const QString& table, const QString& column, const GixDataId& id) {
        GixOpStatusImpl status;
        SQLiteQuery query(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?1").arg(table, column), db.connection(),
                          status);
        query.bindDataId(1, id);
        const qint64 count = query.selectInt64();
        EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
        return count;
    }

    QStringList foldersOf(const GixDataId& id) {
        GixOpStatusImpl status;
        QStringList folders = objects().getObjectFolders(id, status);
        EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
        // Sorted here so that expectations do not depend on the order in which the store returns
        // the links.
        folders.sort();
        return folders;
    }

    // Offset 0 with count -1 asks for the whole list. Ids come in creation order, and objects of
    // child rank are left out, so comparing this list also shows whether an object is hidden.
    QList<GixDataId> topLevelObjects() {
        GixOpStatusImpl status;
        const QList<GixDataId> ids = objects().getObjects(0, -1, status);
        EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
        return ids;
    }

    QStringList folders() {
        GixOpStatusImpl status;
        const QStringList paths = objects().getFolders(status);
        EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
        return paths;
    }

    TemporarySQLiteDbi db;
};

// The first object in a new database gets number 1 combined with its type. Creation also writes
// the id, the database path and version 1 back into the object that was passed in.
TEST_F(SQLiteObjectDbiTest, NewObjectHasVersionOneAndRenamingRaisesIt) {
    GixSequence sequence;
    sequence.name = QStringLiteral("chr1");
    const GixDataId id = createObject(sequence);
    EXPECT_EQ(makeDataId(1, GixDataTypes::Sequence), id);
    EXPECT_EQ(id, sequence.id);
    EXPECT_EQ(db.path(), sequence.dbiId);
    EXPECT_EQ(1, sequence.version);

    GixOpStatusImpl status;
    sequence.name = QStringLiteral("chromosome 1");
    objects().updateObject(sequence, status);
    // The update raises the version in the caller's object too, so it can be used on without
    // reading it again.
    EXPECT_EQ(2, sequence.version);
    // Read into a fresh object, so that the values compared come from the database and not from
    // the object that was just changed.
    GixSequence stored;
    objects().readObject(stored, id, status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    EXPECT_EQ(id, stored.id);
    EXPECT_EQ(db.path(), stored.dbiId);
    EXPECT_EQ(QStringLiteral("chromosome 1"), stored.name);
    EXPECT_EQ(2, stored.version);
}

// The database is empty, so id 42 cannot exist. Besides the error, the target object must keep its
// empty id, or a caller could take it for one that was loaded.
TEST_F(SQLiteObjectDbiTest, ReadingAMissingObjectReportsIt) {
    GixOpStatusImpl status;
    GixSequence sequence;
    objects().readObject(sequence, makeDataId(42, GixDataTypes::Sequence), status);
    EXPECT_EQ(QStringLiteral("Object not found."), status.getError());
    EXPECT_TRUE(sequence.id.isEmpty());
}

TEST_F(SQLiteObjectDbiTest, CreatingInAMissingFolderStoresNothing) {
    GixSequence sequence;
    sequence.name = QStringLiteral("chr1");
    GixOpStatusImpl status;
    const GixDataId id = objects().createObject(sequence, QStringLiteral("nowhere"), 1, status);
    EXPECT_EQ(QStringLiteral("Folder not found :nowhere"), status.getError());
    // The failure has to show everywhere: in the returned id, in the caller's object, which keeps
    // its empty id and version 0, and in the listing. An object left with an id would point at a
    // row that does not exist.
    EXPECT_TRUE(id.isEmpty());
    EXPECT_TRUE(sequence.id.isEmpty());
    EXPECT_EQ(0, sequence.version);
    EXPECT_TRUE(topLevelObjects().isEmpty());
}

// The folder is made first because creation does not make missing folders. The count and the page
// are separate calls, so both are checked against the one link.
TEST_F(SQLiteObjectDbiTest, CreatingInAFolderLinksTheObject) {
    createFolders({QStringLiteral("genomes")});
    const GixDataId id = createNamed(GixDataTypes::Sequence, QStringLiteral("chr1"), QStringLiteral("genomes"));
    GixOpStatusImpl status;
    EXPECT_EQ(1, objects().countObjectsInFolder(QStringLiteral("genomes"), status));
    EXPECT_EQ(QList<GixDataId>{id}, objects().getObjectsInFolder(QStringLiteral("genomes"), 0, -1, status));
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

TEST_F(SQLiteObjectDbiTest, ListingsCountAndPageTopLevelObjectsInCreationOrder) {
    const GixDataId first = createNamed(GixDataTypes::Sequence, QStringLiteral("a"));
    const GixDataId track = createNamed(GixDataTypes::VariantTrack, QStringLiteral("b"));
    const GixDataId second = createNamed(GixDataTypes::Sequence, QStringLiteral("c"));
    const GixDataId third = createNamed(GixDataTypes::Sequence, QStringLiteral("d"));
    // The fifth object has child rank. It must show up in none of the counts or pages below, which
    // is why the total is 4 and the sequence count 3.
    createNamed(GixDataTypes::Sequence, QStringLiteral("child"), QString(), SQLiteObjectDbi::ChildRank);

    GixOpStatusImpl status;
    EXPECT_EQ(4, objects().countObjects(status));
    EXPECT_EQ(3, objects().countObjectsOfType(GixDataTypes::Sequence, status));
    EXPECT_EQ(0, objects().countObjectsOfType(GixDataTypes::Msa, status));
    EXPECT_EQ((QList<GixDataId>{first, track, second, third}), objects().getObjects(0, -1, status));
    // Offset 1 skips a, count 2 takes b and c; d is left for the next page.
    EXPECT_EQ((QList<GixDataId>{track, second}), objects().getObjects(1, 2, status));
    // The type filter applies before paging: the sequences are a, c and d, offset 1 skips a, and a
    // count of 5 simply returns the two that remain.
    EXPECT_EQ((QList<GixDataId>{second, third}), objects().getObjectsOfType(GixDataTypes::Sequence, 1, 5, status));
    EXPECT_EQ(QList<GixDataId>{track}, objects().getObjectsOfType(GixDataTypes::VariantTrack, 0, -1, status));
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

TEST_F(SQLiteObjectDbiTest, VisualNameLookupFiltersByTypeAndSkipsChildren) {
    const GixDataId sequence = createNamed(GixDataTypes::Sequence, QStringLiteral("chr1"));
    const GixDataId track = createNamed(GixDataTypes::VariantTrack, QStringLiteral("chr1"));
    // Same name and type as the first object but of child rank, so it may appear in no result. The
    // chr2 object below fails on its name instead.
    createNamed(GixDataTypes::Sequence, QStringLiteral("chr1"), QString(), SQLiteObjectDbi::ChildRank);
    createNamed(GixDataTypes::Sequence, QStringLiteral("chr2"));

    struct Case {
        GixDataType type;
        QList<GixDataId> expected;
    };
    // The Unknown type works as "no filter" and finds both the sequence and the track. A type
    // without a match gives an empty iterator and no error.
    const std::vector<Case> cases = {
        {GixDataTypes::Unknown, {sequence, track}},
        {GixDataTypes::Sequence, {sequence}},
        {GixDataTypes::VariantTrack, {track}},
        {GixDataTypes::Msa, {}},
    };
    for (const Case& c : cases) {
        // Declared before the iterator, so it is destroyed after it and stays valid for as long as
        // the iterator lives.
        GixOpStatusImpl status;
        std::unique_ptr<GixDbiIterator<GixDataId>> found =
            objects().getObjectsByVisualName(QStringLiteral("chr1"), c.type, status);
        QList<GixDataId> ids;
        while (found->hasNext()) {
            ids.append(found->next());
        }
        EXPECT_EQ(c.expected, ids) << "type " << c.type;
        // Reading past the end gives an empty id and raises no error, which the status check after
        // it confirms.
        EXPECT_TRUE(found->next().isEmpty());
        EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
    }
}

// The object starts with links to a and b. While the link to b remains, removal from a must leave
// both the object row and its sequence row in place.
TEST_F(SQLiteObjectDbiTest, RemovingFromOneOfTwoFoldersDropsOnlyThatLink) {
    createFolders({QStringLiteral("a"), QStringLiteral("b")});
    const GixDataId id = createFullSequence(QStringLiteral("chr1"), QStringLiteral("a"));
    addToFolder(id, QStringLiteral("b"));

    GixOpStatusImpl status;
    objects().removeObjectFromFolder(id, QStringLiteral("a"), status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    EXPECT_EQ(QStringList{QStringLiteral("b")}, foldersOf(id));
    EXPECT_EQ(1, rowsOf(QStringLiteral("Object"), QStringLiteral("id"), id));
    EXPECT_EQ(1, rowsOf(QStringLiteral("Sequence"), QStringLiteral("object"), id));
}

TEST_F(SQLiteObjectDbiTest, RemovingAnObjectTakesItsLinksAttributesAndTypeRows) {
    createFolders({QStringLiteral("a"), QStringLiteral("b")});
    const GixDataId id = createFullSequence(QStringLiteral("chr1"), QStringLiteral("a"));
    addToFolder(id, QStringLiteral("b"));
    GixOpStatusImpl status;
    // A second attribute of another value type. Its value row is keyed by the attribute's own id,
    // so the variable is kept to look that row up after the removal.
    GixIntegerAttribute count(id, QStringLiteral("count"));
    db.dbi().getAttributeDbi()->createIntegerAttribute(count, status);
    // The control object: it has rows in the same tables and shares folder a. Each of its counts
    // must stay 1, so a removal that cleared more than the one object's rows would be noticed.
    const GixDataId other = createFullSequence(QStringLiteral("chr2"), QStringLiteral("a"));
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();

    objects().removeObject(id, status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    const std::vector<std::pair<QString, QString>> emptied = {
        {QStringLiteral("Object"), QStringLiteral("id")},
        {QStringLiteral("FolderContent"), QStringLiteral("object")},
        {QStringLiteral("Attribute"), QStringLiteral("object")},
        {QStringLiteral("Sequence"), QStringLiteral("object")},
        {QStringLiteral("SequenceData"), QStringLiteral("sequence")},
    };
    for (const auto& [table, column] : emptied) {
        EXPECT_EQ(0, rowsOf(table, column, id)) << table.toStdString();
        EXPECT_EQ(1, rowsOf(table, column, other)) << table.toStdString();
    }
    // This table knows no object id, and the Attribute row that would lead from the object to it
    // has gone, so it is checked through the id saved at creation.
    EXPECT_EQ(0, rowsOf(QStringLiteral("IntegerAttribute"), QStringLiteral("attribute"), count.id));
    EXPECT_EQ(QList<GixDataId>{other}, topLevelObjects());
}

// A track has type rows of its own: one in VariantTrack and one per variant. Both are inserted
// with SQL here, as createObject is used just for the object row.
TEST_F(SQLiteObjectDbiTest, RemovingAVariantTrackTakesItsTypeRows) {
    const GixDataId sequence = createFullSequence(QStringLiteral("chr1"));
    GixVariantTrack track;
    track.name = QStringLiteral("chr1");
    const GixDataId id = createObject(track);
    GixOpStatusImpl status;
    SQLiteQuery insertTrack(QStringLiteral("INSERT INTO VariantTrack(object, sequence) VALUES(?1, ?2)"),
                            db.connection(), status);
    insertTrack.bindDataId(1, id);
    // The track refers to this sequence, yet the link is no ownership: the sequence has to outlive
    // the track, as the last check shows.
    insertTrack.bindDataId(2, sequence);
    insertTrack.update();
    SQLiteQuery insertVariant(QStringLiteral("INSERT INTO Variant(track, startPos, endPos, refData, obsData, "
                                             "publicId) VALUES(?1, 10, 11, x'41', x'47', 'rs1')"),
                              db.connection(), status);
    insertVariant.bindDataId(1, id);
    insertVariant.update();
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();

    objects().removeObject(id, status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    EXPECT_EQ(0, rowsOf(QStringLiteral("VariantTrack"), QStringLiteral("object"), id));
    EXPECT_EQ(0, rowsOf(QStringLiteral("Variant"), QStringLiteral("track"), id));
    EXPECT_EQ(0, rowsOf(QStringLiteral("Object"), QStringLiteral("id"), id));
    EXPECT_EQ(QList<GixDataId>{sequence}, topLevelObjects());
}

// Removing an object that still has a parent must not delete it, because the parent refers to it.
// It loses its place in the top-level list but keeps its data, and linking it to a folder later
// brings it back.
TEST_F(SQLiteObjectDbiTest, AnObjectWithParentsStaysAsAHiddenChild) {
    const GixDataId parent = createNamed(GixDataTypes::Sequence, QStringLiteral("parent"));
    const GixDataId child = createFullSequence(QStringLiteral("child"));
    addParent(parent, child);

    GixOpStatusImpl status;
    EXPECT_EQ(QList<GixDataId>{parent}, objects().getParents(child, status));
    objects().removeObject(child, status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    // The sequence and attribute rows are still there, so the child is hidden and not emptied.
    EXPECT_EQ(1, rowsOf(QStringLiteral("Sequence"), QStringLiteral("object"), child));
    EXPECT_EQ(1, rowsOf(QStringLiteral("Attribute"), QStringLiteral("object"), child));
    EXPECT_EQ(QList<GixDataId>{parent}, topLevelObjects());

    createFolders({QStringLiteral("back")});
    addToFolder(child, QStringLiteral("back"));
    // The child is listed again after being put in a folder, at its old place in creation order.
    EXPECT_EQ((QList<GixDataId>{parent, child}), topLevelObjects());
}

TEST_F(SQLiteObjectDbiTest, RemovalRefusesWhatIsNoObjectAndRollsBackAnUnknownType) {
    createFolders({QStringLiteral("a")});
    GixCrossDatabaseReference reference;
    GixOpStatusImpl createStatus;
    // Created first and so gets number 1; the object of type 7 gets number 2. The expected
    // messages contain these numbers, so the order of the two calls matters.
    db.dbi().getCrossDatabaseReferenceDbi()->createCrossReference(reference, createStatus);
    const GixDataId unknown = createNamed(7, QStringLiteral("odd"), QStringLiteral("a"));
    ASSERT_FALSE(createStatus.hasError()) << createStatus.getError().toStdString();

    struct Case {
        GixDataId id;
        QString error;
    };
    // Two ways to fail. Types 999 and 1300 are refused as not being objects, and for the second no
    // row with id 3 was ever stored. Type 7 passes that check but has no known way to be removed,
    // so it gets the other message.
    const std::vector<Case> cases = {
        {reference.id, QStringLiteral("Not an object! Id: [Id: 1, Type: 999, Extra: ], type: 999")},
        {makeDataId(3, GixDataTypes::Feature),
         QStringLiteral("Not an object! Id: [Id: 3, Type: 1300, Extra: ], type: 1300")},
        {unknown, QStringLiteral("Unknown object type! Id: [Id: 2, Type: 7, Extra: ], type: 7")},
    };
    for (const Case& c : cases) {
        // A new status for each case: with the previous error still set, the next removal would do
        // nothing and the old message would be compared.
        GixOpStatusImpl status;
        objects().removeObject(c.id, status);
        EXPECT_EQ(c.error, status.getError());
    }
    EXPECT_EQ(1, rowsOf(QStringLiteral("CrossDatabaseReference"), QStringLiteral("object"), reference.id));
    // The failed removal must leave the object as it was, folder link included. Losing the link
    // while the object row stays would be a half-done removal.
    EXPECT_EQ(QStringList{QStringLiteral("a")}, foldersOf(unknown));
    EXPECT_EQ((QList<GixDataId>{reference.id, unknown}), topLevelObjects());
}

TEST_F(SQLiteObjectDbiTest, RemovingSeveralStopsAtTheFirstFailure) {
    const GixDataId first = createFullSequence(QStringLiteral("chr1"));
    const GixDataId last = createFullSequence(QStringLiteral("chr2"));
    GixOpStatusImpl status;
    // Objects are handled in list order and not as all or nothing: the first is gone for good, the
    // second is refused because of its type, and the last is not reached and so still listed.
    objects().removeObjects({first, makeDataId(9, GixDataTypes::Feature), last}, status);
    EXPECT_EQ(QStringLiteral("Not an object! Id: [Id: 9, Type: 1300, Extra: ], type: 1300"), status.getError());
    EXPECT_EQ(QList<GixDataId>{last}, topLevelObjects());
}

TEST_F(SQLiteObjectDbiTest, AddingToAFolderTwiceLeavesOneLink) {
    createFolders({QStringLiteral("a")});
    const GixDataId id = createNamed(GixDataTypes::Sequence, QStringLiteral("chr1"));
    GixOpStatusImpl status;
    // The duplicate is tried both within one call and across two calls. Neither is an error, and
    // the count still comes to 1.
    objects().addObjectsToFolder({id, id}, QStringLiteral("a"), status);
    objects().addObjectsToFolder({id}, QStringLiteral("a"), status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    EXPECT_EQ(1, objects().countObjectsInFolder(QStringLiteral("a"), status));

    objects().addObjectsToFolder({id}, QStringLiteral("missing"), status);
    EXPECT_EQ(QStringLiteral("Folder not found :missing"), status.getError());
}

TEST_F(SQLiteObjectDbiTest, FolderRemovalTakesSubFoldersButNoLookAlikes) {
    // Each name stands for a way to match too much. "ab" starts with "a" but is no sub-folder; "A"
    // differs in case, which SQLite's LIKE ignores for ASCII letters by default; and "_" is a LIKE
    // wildcard, so a pattern made from "x_y" would also match "xzy".
    createFolders({QStringLiteral("a"), QStringLiteral("a/b"), QStringLiteral("a/b/c"), QStringLiteral("ab"),
                   QStringLiteral("A"), QStringLiteral("A/b"), QStringLiteral("x_y"), QStringLiteral("x_y/z"),
                   QStringLiteral("xzy"), QStringLiteral("xzy/z")});
    const GixDataId deep = createFullSequence(QStringLiteral("deep"), QStringLiteral("a/b/c"));
    const GixDataId shared = createFullSequence(QStringLiteral("shared"), QStringLiteral("a/b"));
    // A second link outside the removed tree. It keeps this object alive when a/b goes, while the
    // object linked just to a/b/c is deleted with its rows.
    addToFolder(shared, QStringLiteral("ab"));
    const GixDataId sibling = createFullSequence(QStringLiteral("sibling"), QStringLiteral("A/b"));

    GixOpStatusImpl status;
    objects().removeFolder(QStringLiteral("a"), status);
    objects().removeFolder(QStringLiteral("x_y"), status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    // Upper case sorts before lower case, so A and A/b come before ab.
    EXPECT_EQ((QStringList{QStringLiteral("A"), QStringLiteral("A/b"), QStringLiteral("ab"), QStringLiteral("xzy"),
                           QStringLiteral("xzy/z")}),
              folders());
    EXPECT_EQ(0, rowsOf(QStringLiteral("Object"), QStringLiteral("id"), deep));
    EXPECT_EQ(0, rowsOf(QStringLiteral("Sequence"), QStringLiteral("object"), deep));
    EXPECT_EQ(QStringList{QStringLiteral("ab")}, foldersOf(shared));
    EXPECT_EQ(QStringList{QStringLiteral("A/b")}, foldersOf(sibling));
    EXPECT_EQ((QList<GixDataId>{shared, sibling}), topLevelObjects());
}

TEST_F(SQLiteObjectDbiTest, MovingNeverDeletesAnObject) {
    createFolders({QStringLiteral("x"), QStringLiteral("y")});
    const GixDataId id = createFullSequence(QStringLiteral("chr1"));

    struct Step {
        QString from;
        QString to;
        QStringList folders;
    };
    // The steps build on each other: each starts from the folder where the one before it ended. An
    // empty source stands for an object in no folder and an empty target takes it out of its
    // folder. Moving from x to x must keep the link, so adding and then removing blindly would
    // fail here. After the last step no link is left, yet the object must stay listed with its
    // data.
    const std::vector<Step> steps = {
        {QString(), QStringLiteral("x"), {QStringLiteral("x")}},
        {QStringLiteral("x"), QStringLiteral("x"), {QStringLiteral("x")}},
        {QStringLiteral("x"), QStringLiteral("y"), {QStringLiteral("y")}},
        {QStringLiteral("y"), QString(), {}},
    };
    for (const Step& step : steps) {
        GixOpStatusImpl status;
        objects().moveObjects({id}, step.from, step.to, status);
        ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
        EXPECT_EQ(step.folders, foldersOf(id)) << step.from.toStdString() << " -> " << step.to.toStdString();
        EXPECT_EQ(QList<GixDataId>{id}, topLevelObjects());
        EXPECT_EQ(1, rowsOf(QStringLiteral("Sequence"), QStringLiteral("object"), id));
    }

    GixOpStatusImpl status;
    objects().moveObjects({id}, QStringLiteral("missing"), QStringLiteral("x"), status);
    EXPECT_EQ(QStringLiteral("Folder not found :missing"), status.getError());
    // The unknown source makes the whole move fail, so no link to x was added either.
    EXPECT_TRUE(foldersOf(id).isEmpty());
}

TEST_F(SQLiteObjectDbiTest, FoldersAreUniqueSortedAndStartAtVersionOne) {
    // Created as b, then a, so the sorted result cannot come from creation order.
    createFolders({QStringLiteral("b"), QStringLiteral("a")});
    GixOpStatusImpl status;
    EXPECT_EQ((QStringList{QStringLiteral("a"), QStringLiteral("b")}), objects().getFolders(status));
    EXPECT_EQ(1, objects().getFolderLocalVersion(QStringLiteral("a"), status));
    EXPECT_EQ(1, objects().getFolderGlobalVersion(QStringLiteral("a"), status));
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();

    objects().createFolder(QStringLiteral("a"), status);
    // 19 is SQLite's constraint error code, and the text in brackets is SQLite's own, naming the
    // table and column. Renaming either in the schema changes this message.
    EXPECT_EQ(QStringLiteral("Unexpected query result code: 19 (UNIQUE constraint failed: Folder.path)"),
              status.getError());
    // The first status already holds the constraint error and would keep it, so the lookup of a
    // missing folder needs its own. The lookup itself returns -1.
    GixOpStatusImpl missingStatus;
    EXPECT_EQ(-1, objects().getFolderLocalVersion(QStringLiteral("c"), missingStatus));
    EXPECT_EQ(QStringLiteral("Query produced no results: SELECT vlocal FROM Folder WHERE path = ?1"),
              missingStatus.getError());
}

TEST_F(SQLiteObjectDbiTest, OperationsOnAFailedStatusDoNothing) {
    createFolders({QStringLiteral("a")});
    const GixDataId id = createFullSequence(QStringLiteral("chr1"), QStringLiteral("a"));
    GixOpStatusImpl versionStatus;
    // Read from the database and not assumed to be 1, since the helper writes bytes and an
    // attribute after creating the object.
    const qint64 version = objects().getObjectVersion(id, versionStatus);

    GixOpStatusImpl status;
    // From here on the status is failed. Each call below would change the database on a good
    // status, so the unchanged folders, links, name and version show that none of them ran.
    status.setError(QStringLiteral("earlier"));
    GixSequence sequence;
    EXPECT_TRUE(objects().createObject(sequence, QString(), 1, status).isEmpty());
    objects().createFolder(QStringLiteral("b"), status);
    objects().removeObject(id, status);
    objects().removeFolder(QStringLiteral("a"), status);
    objects().moveObjects({id}, QStringLiteral("a"), QString(), status);
    GixSequence renamed;
    renamed.id = id;
    renamed.name = QStringLiteral("renamed");
    objects().updateObject(renamed, status);
    EXPECT_EQ(QStringLiteral("earlier"), status.getError());

    EXPECT_EQ(QStringList{QStringLiteral("a")}, folders());
    EXPECT_EQ(QStringList{QStringLiteral("a")}, foldersOf(id));
    // Reading needs a good status as well, so the stored state is fetched with a new one.
    GixOpStatusImpl readStatus;
    GixSequence stored;
    objects().readObject(stored, id, readStatus);
    EXPECT_EQ(QStringLiteral("chr1"), stored.name);
    EXPECT_EQ(version, stored.version);
}

} // namespace
} // namespace Gix
