/*
 * Checks how typed attributes are stored, found, read back and removed through GixAttributeDbi on
 * a temporary SQLite database. The fixture first creates two sequences, whose ids then own the
 * attributes or form the two ends of a pair. Creating an attribute fills in its id, which also
 * carries its type, and the tests pass that id on to the read and remove calls. Where it matters
 * what really reached the tables, rows are counted by direct SQL instead of through the interface
 * under test.
 */
#include <gtest/gtest.h>

#include "GixCore/dbi/gixattributedbi.h"
#include "GixCore/dbi/gixsequence.h"
#include "GixCore/dbi/gixsequencedbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "dbi_sqlite/sqlitequery.h"
#include "support/qtprinters.h"
#include "temporarysqlitedbi.h"

namespace Gix {
namespace {

class SQLiteAttributeDbiTest : public ::testing::Test {
protected:
    // The open is checked first because creating the sequences needs a working database. Two are
    // made so that a test can tell one owner's attributes from the other's.
    void SetUp() override {
        ASSERT_FALSE(db.openStatus().hasError()) << db.openStatus().getError().toStdString();
        sequenceId = createSequence(QStringLiteral("chr1"));
        otherId = createSequence(QStringLiteral("chr2"));
    }

    GixAttributeDbi& attributes() { return *db.dbi().getAttributeDbi(); }

    // The id is written back into the sequence by createSequenceObject. Failures use EXPECT
    // because gtest's ASSERT macros cannot be used in a function that returns a value.
    GixDataId createSequence(const QString& name) {
        GixOpStatusImpl status;
        GixSequence sequence;
        sequence.name = name;
        db.dbi().getSequenceDbi()->createSequenceObject(sequence, QString(), status);
        EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
        return sequence.id;
    }

    // Stores one string attribute and returns the id the call filled in. It uses a status of its
    // own, so a test's status is left untouched.
    GixDataId createString(const GixDataId& objectId, const QString& name, const QString& value) {
        GixOpStatusImpl status;
        GixStringAttribute attribute(objectId, name, value);
        attributes().createStringAttribute(attribute, status);
        EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
        return attribute.id;
    }

    // Reads the table over the connection directly, so leftover rows show even if the attribute
    // interface would no longer return them. The table name is joined into the text because SQL
    // cannot bind one as a parameter. The local status lets it work after a test's own status has
    // failed.
    qint64 rowCount(const QString& table) {
        GixOpStatusImpl status;
        const qint64 count =
            SQLiteQuery(QStringLiteral("SELECT COUNT(*) FROM ") + table, db.connection(), status).selectInt64();
        EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
        return count;
    }

    TemporarySQLiteDbi db;
    GixDataId sequenceId;
    GixDataId otherId;
};

TEST_F(SQLiteAttributeDbiTest, StringAttributeIsFoundByNameAndReadBackUnchanged) {
    GixOpStatusImpl status;
    // The value holds a non-ASCII letter, so a wrong text encoding on the way in or out would
    // show.
    GixStringAttribute header(sequenceId, QStringLiteral("fasta-header"),
                              QStringLiteral("chr1 Homo sapiens, ß-Globin"));
    header.version = 4;
    attributes().createStringAttribute(header, status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    EXPECT_EQ(GixDataTypes::StringAttribute, typeOf(header.id));
    // A second attribute on the same object, which the search by name must leave out.
    createString(sequenceId, QStringLiteral("note"), QStringLiteral("other"));

    const QList<GixDataId> found = attributes().getObjectAttributes(sequenceId, QStringLiteral("fasta-header"), status);
    ASSERT_EQ(QList<GixDataId>{header.id}, found);
    const GixStringAttribute stored = attributes().getStringAttribute(found.first(), status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    EXPECT_EQ(header.id, stored.id);
    EXPECT_EQ(sequenceId, stored.objectId);
    // No child was set, so the attribute belongs to a single object and not to a pair.
    EXPECT_TRUE(stored.childId.isEmpty());
    EXPECT_EQ(4, stored.version);
    EXPECT_EQ(QStringLiteral("fasta-header"), stored.name);
    EXPECT_EQ(header.value, stored.value);
}

TEST_F(SQLiteAttributeDbiTest, EveryTypeKeepsItsValue) {
    GixOpStatusImpl status;
    GixIntegerAttribute integer(sequenceId, QStringLiteral("count"));
    // Below the 32-bit minimum of -2147483648, so a value cut to 32 bits anywhere would come back
    // changed.
    integer.value = -9000000000LL;
    attributes().createIntegerAttribute(integer, status);
    GixRealAttribute real(sequenceId, QStringLiteral("score"));
    // One eighth is exact in binary, so the comparison below can ask for equality.
    real.value = 0.125;
    attributes().createRealAttribute(real, status);
    GixByteArrayAttribute bytes(sequenceId, QStringLiteral("raw"));
    // The length is given because the data starts with a zero byte: taken as a C string it would
    // be empty.
    bytes.value = QByteArray("\x00\xff\x01", 3);
    attributes().createByteArrayAttribute(bytes, status);
    // The value is left unset, to show that an empty array can be stored and read without an
    // error.
    GixByteArrayAttribute emptyBytes(sequenceId, QStringLiteral("none"));
    attributes().createByteArrayAttribute(emptyBytes, status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();

    EXPECT_EQ(GixDataTypes::IntegerAttribute, typeOf(integer.id));
    EXPECT_EQ(GixDataTypes::RealAttribute, typeOf(real.id));
    EXPECT_EQ(GixDataTypes::ByteArrayAttribute, typeOf(bytes.id));
    EXPECT_EQ(integer.value, attributes().getIntegerAttribute(integer.id, status).value);
    EXPECT_EQ(real.value, attributes().getRealAttribute(real.id, status).value);
    EXPECT_EQ(bytes.value, attributes().getByteArrayAttribute(bytes.id, status).value);
    EXPECT_TRUE(attributes().getByteArrayAttribute(emptyBytes.id, status).value.isEmpty());
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
    // An empty name means no filter, so all four types come back in one list, in the order they
    // were created.
    EXPECT_EQ((QList<GixDataId>{integer.id, real.id, bytes.id, emptyBytes.id}),
              attributes().getObjectAttributes(sequenceId, QString(), status));
}

TEST_F(SQLiteAttributeDbiTest, ReadingFromAnotherTypesTableFindsNothing) {
    // The id is real but names a string attribute, so there is no integer value to go with it.
    const GixDataId id = createString(sequenceId, QStringLiteral("note"), QStringLiteral("text"));
    GixOpStatusImpl status;
    const GixIntegerAttribute read = attributes().getIntegerAttribute(id, status);
    EXPECT_EQ(QStringLiteral("Attribute not found!"), status.getError());
    // A failed read must hand back a blank attribute, not one half filled from the columns that
    // were found.
    EXPECT_TRUE(read.id.isEmpty());
    EXPECT_TRUE(read.objectId.isEmpty());
    EXPECT_TRUE(read.name.isEmpty());
    EXPECT_EQ(-1, read.value);
}

TEST_F(SQLiteAttributeDbiTest, PairAttributesAreFoundByBothObjects) {
    GixOpStatusImpl status;
    GixIntegerAttribute distance(sequenceId, QStringLiteral("distance"));
    // Setting the child turns this into an attribute of a pair, with the sequence as first object
    // and the other one as second.
    distance.childId = otherId;
    distance.value = 12;
    attributes().createIntegerAttribute(distance, status);
    // Same object and same name but no child, so the pair searches have to skip it while the
    // search by object returns both.
    const GixDataId single = createString(sequenceId, QStringLiteral("distance"), QStringLiteral("alone"));
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();

    EXPECT_EQ(QList<GixDataId>{distance.id},
              attributes().getObjectPairAttributes(sequenceId, otherId, QStringLiteral("distance"), status));
    EXPECT_EQ(QList<GixDataId>{distance.id},
              attributes().getObjectPairAttributes(sequenceId, otherId, QString(), status));
    // The order of the pair counts: with the two objects swapped nothing is found.
    EXPECT_TRUE(attributes().getObjectPairAttributes(otherId, sequenceId, QString(), status).isEmpty());
    EXPECT_EQ((QList<GixDataId>{distance.id, single}),
              attributes().getObjectAttributes(sequenceId, QStringLiteral("distance"), status));
    EXPECT_EQ(otherId, attributes().getIntegerAttribute(distance.id, status).childId);
    // Two attributes carry this name, yet it is listed once.
    EXPECT_EQ(QStringList{QStringLiteral("distance")}, attributes().getAvailableAttributeNames(status));
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
}

TEST_F(SQLiteAttributeDbiTest, RemovingAttributesTakesTheirValues) {
    const GixDataId note = createString(sequenceId, QStringLiteral("note"), QStringLiteral("a"));
    createString(sequenceId, QStringLiteral("note"), QStringLiteral("b"));
    const GixDataId kept = createString(otherId, QStringLiteral("note"), QStringLiteral("c"));
    GixOpStatusImpl status;
    GixRealAttribute score(sequenceId, QStringLiteral("score"));
    attributes().createRealAttribute(score, status);

    // Three string attributes exist, two on the first sequence and one on the other. Removing this
    // one leaves 2 rows in the string table.
    attributes().removeAttributes({note}, status);
    EXPECT_EQ(2, rowCount(QStringLiteral("StringAttribute")));
    // Takes the remaining note and the score, which are of different types. What is left is the
    // other sequence's note: 1 row in Attribute, 1 in StringAttribute, 0 in RealAttribute.
    attributes().removeObjectAttributes(sequenceId, status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    EXPECT_EQ(1, rowCount(QStringLiteral("Attribute")));
    EXPECT_EQ(1, rowCount(QStringLiteral("StringAttribute")));
    EXPECT_EQ(0, rowCount(QStringLiteral("RealAttribute")));
    EXPECT_EQ(QStringLiteral("c"), attributes().getStringAttribute(kept, status).value);

    // Nothing is left to remove now, which is not an error and does not touch the other object's
    // attribute.
    attributes().removeObjectAttributes(sequenceId, status);
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
    EXPECT_EQ(1, rowCount(QStringLiteral("Attribute")));
}

TEST_F(SQLiteAttributeDbiTest, AnUnsupportedIdRollsTheWholeRemovalBack) {
    const GixDataId note = createString(sequenceId, QStringLiteral("note"), QStringLiteral("a"));
    GixOpStatusImpl status;
    // One removable id together with one whose type is not an attribute type. The call must fail
    // as a whole, so the valid note has to survive in both the common table and the string table.
    attributes().removeAttributes({note, makeDataId(dbIdOf(note) + 1, GixDataTypes::Sequence)}, status);
    EXPECT_EQ(QStringLiteral("Unsupported attribute type: 1"), status.getError());
    EXPECT_EQ(1, rowCount(QStringLiteral("Attribute")));
    EXPECT_EQ(1, rowCount(QStringLiteral("StringAttribute")));
}

TEST_F(SQLiteAttributeDbiTest, TheFilteringQueryIsNotImplemented) {
    GixOpStatusImpl status;
    // The caller gets an error along with the empty list, so the result cannot be mistaken for a
    // search without matches.
    EXPECT_TRUE(
        attributes().filterAttributes(QStringLiteral("note"), sequenceId, GixDataId(), 0, 10, status).isEmpty());
    EXPECT_EQ(QStringLiteral("not implemented"), status.getError());
}

TEST_F(SQLiteAttributeDbiTest, AFailedStatusStoresNothing) {
    GixOpStatusImpl status;
    // The status has failed before the call, so the create must do nothing: no id is assigned, no
    // row is written, and the earlier message is not replaced.
    status.setError(QStringLiteral("earlier"));
    GixStringAttribute attribute(sequenceId, QStringLiteral("note"), QStringLiteral("x"));
    attributes().createStringAttribute(attribute, status);
    EXPECT_TRUE(attribute.id.isEmpty());
    EXPECT_EQ(QStringLiteral("earlier"), status.getError());
    EXPECT_EQ(0, rowCount(QStringLiteral("Attribute")));
}

} // namespace
} // namespace Gix
