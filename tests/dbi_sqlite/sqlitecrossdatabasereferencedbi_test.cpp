/*
 * Checks that a link from one database to an object in another survives being stored, read back
 * and updated. The fixture opens a temporary SQLite database for each test, and the tests reach
 * the reference interface through it. Creating a reference fills in its id, and the later update
 * and read calls find the stored row by that id. Reading an id that was not stored is part of the
 * contract too: it gives an empty reference, not an error.
 */
#include <gtest/gtest.h>

#include "GixCore/dbi/gixcrossdatabasereferencedbi.h"
#include "GixCore/dbi/gixobjectdbi.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "support/qtprinters.h"
#include "temporarysqlitedbi.h"

namespace Gix {
namespace {

class SQLiteCrossDatabaseReferenceDbiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // database that failed to open.
        ASSERT_FALSE(db.openStatus().hasError()) << db.openStatus().getError().toStdString();
    }

    GixCrossDatabaseReferenceDbi& references() { return *db.dbi().getCrossDatabaseReferenceDbi(); }

    TemporarySQLiteDbi db;
};

TEST_F(SQLiteCrossDatabaseReferenceDbiTest, AReferenceReadsBackUnchanged) {
    GixCrossDatabaseReference reference;
    reference.name = QStringLiteral("link");
    // Extra bytes with a zero byte: the id must come back byte for byte.
    reference.dataRef = GixEntityRef(GixDbiRef(QStringLiteral("SQLiteDbi"), QStringLiteral("/data/genome ä.morvdb")),
                                     makeDataId(77, GixDataTypes::Sequence, QByteArray("x\0y", 3)));
    reference.version = 12;
    GixOpStatusImpl status;
    references().createCrossReference(reference, status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    EXPECT_EQ(makeDataId(1, GixDataTypes::CrossDatabaseReference), reference.id);
    // Two fields share the name version: the reference's own, set to 12 above, hides the one in
    // GixObject, which creation sets to 1. The base field needs the qualified name.
    EXPECT_EQ(1, reference.GixObject::version);

    const GixCrossDatabaseReference stored = references().getCrossReference(reference.id, status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    EXPECT_EQ(reference.id, stored.id);
    EXPECT_EQ(db.path(), stored.dbiId);
    EXPECT_EQ(reference.dataRef.dbiRef, stored.dataRef.dbiRef);
    EXPECT_EQ(reference.dataRef.entityId, stored.dataRef.entityId);
    EXPECT_EQ(12, stored.version);
    EXPECT_EQ(QStringLiteral("link"), stored.name);
    EXPECT_EQ(1, stored.GixObject::version);
    EXPECT_EQ(1, db.dbi().getObjectDbi()->countObjectsOfType(GixDataTypes::CrossDatabaseReference, status));
}

TEST_F(SQLiteCrossDatabaseReferenceDbiTest, UpdateReplacesTheTarget) {
    GixCrossDatabaseReference reference;
    // The first target has an entity id but no database, so the update has to fill in the database
    // as well as change the id.
    reference.dataRef.entityId = makeDataId(1, GixDataTypes::Sequence);
    GixOpStatusImpl status;
    references().createCrossReference(reference, status);
    reference.dataRef = GixEntityRef(GixDbiRef(QStringLiteral("SQLiteDbi"), QStringLiteral("other.morvdb")),
                                     makeDataId(2, GixDataTypes::VariantTrack));
    reference.version = 3;
    references().updateCrossReference(reference, status);
    const GixCrossDatabaseReference stored = references().getCrossReference(reference.id, status);
    ASSERT_FALSE(status.hasError()) << status.getError().toStdString();
    EXPECT_EQ(QStringLiteral("other.morvdb"), stored.dataRef.dbiRef.dbiId);
    EXPECT_EQ(makeDataId(2, GixDataTypes::VariantTrack), stored.dataRef.entityId);
    EXPECT_EQ(3, stored.version);
}

TEST_F(SQLiteCrossDatabaseReferenceDbiTest, AnUnknownIdGivesAnEmptyReferenceWithoutError) {
    GixOpStatusImpl status;
    const GixDataId id = makeDataId(5, GixDataTypes::CrossDatabaseReference);
    const GixCrossDatabaseReference stored = references().getCrossReference(id, status);
    EXPECT_FALSE(status.hasError()) << status.getError().toStdString();
    // The id asked for and the database id are filled in even without a row, so callers must look
    // at dataRef to tell that nothing was found.
    EXPECT_EQ(id, stored.id);
    EXPECT_EQ(db.path(), stored.dbiId);
    EXPECT_TRUE(stored.dataRef.dbiRef.factoryId.isEmpty());
    EXPECT_TRUE(stored.dataRef.entityId.isEmpty());
    EXPECT_TRUE(stored.name.isEmpty());
}

} // namespace
} // namespace Gix
