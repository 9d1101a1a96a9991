/*
 * Pins the byte layout of object ids and the helpers that take them apart. An id is an 8-byte row
 * id and a 2-byte type, both little-endian, followed by optional extra bytes. The tests build ids
 * with makeDataId and read them back in parts, as text and as hash keys.
 */
#include <gtest/gtest.h>

#include <QHash>

#include "GixCore/dbi/gixdataid.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

TEST(GixDataIdTest, LaysOutRowIdThenTypeLittleEndianThenExtra) {
    // Row id 5 gives 05 and seven zero bytes; type 1300 is 0x0514, stored as 14 05.
    EXPECT_EQ(QByteArray::fromHex("05000000000000001405"), makeDataId(5, GixDataTypes::Feature));
    EXPECT_EQ(QByteArray::fromHex("feffffffffffffff0100") + "ab", makeDataId(-2, GixDataTypes::Sequence, "ab"));
}

// A zero row id yields no bytes at all, so the type and the extra part are dropped with it.
TEST(GixDataIdTest, RowIdZeroIsTheEmptyId) {
    EXPECT_TRUE(makeDataId(0, GixDataTypes::Sequence).isEmpty());
    EXPECT_TRUE(makeDataId(0, GixDataTypes::Feature, "extra").isEmpty());
}

TEST(GixDataIdTest, DecodesItsParts) {
    struct Case {
        GixDataId id;
        qint64 dbId;
        GixDataType type;
        QByteArray extra;
    };
    // The explicit length 3 keeps the zero byte inside the extra part, which a plain C string
    // would end at. The short hex id has 9 bytes, one too few for a header.
    const std::vector<Case> cases = {
        {makeDataId(0x0102030405060708, GixDataTypes::StringAttribute, QByteArray("x\0y", 3)), 0x0102030405060708,
         GixDataTypes::StringAttribute, QByteArray("x\0y", 3)},
        {makeDataId(-7, GixDataTypes::CrossDatabaseReference), -7, GixDataTypes::CrossDatabaseReference,
         QByteArray()},
        // Shorter than the 10-byte header: nothing is decoded.
        {QByteArray::fromHex("050000000000000014"), 0, GixDataTypes::Unknown, QByteArray()},
        {GixDataId(), 0, GixDataTypes::Unknown, QByteArray()},
    };
    for (const Case& c : cases) {
        const std::string label = c.id.toHex().toStdString();
        EXPECT_EQ(c.dbId, dbIdOf(c.id)) << label;
        EXPECT_EQ(c.type, typeOf(c.id)) << label;
        EXPECT_EQ(c.extra, extraOf(c.id)) << label;
    }
}

TEST(GixDataIdTest, TextShowsUnsignedRowIdTypeAndExtraUpToZeroByte) {
    EXPECT_EQ(QStringLiteral("[Id: 7, Type: 1, Extra: ]"), dataIdText(makeDataId(7, GixDataTypes::Sequence)));
    // Row id -1 prints as 2^64 - 1, and the five extra bytes print only as "ab".
    EXPECT_EQ(QStringLiteral("[Id: 18446744073709551615, Type: 1300, Extra: ab]"),
              dataIdText(makeDataId(-1, GixDataTypes::Feature, QByteArray("ab\0cd", 5))));
    EXPECT_EQ(QStringLiteral("[Id: 0, Type: 0, Extra: ]"), dataIdText(GixDataId()));
}

TEST(GixDataIdTest, IdsAreEqualAndHashedByTheirBytes) {
    const GixDataId a = makeDataId(3, GixDataTypes::VariantTrack);
    const GixDataId b = makeDataId(3, GixDataTypes::VariantTrack);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, makeDataId(3, GixDataTypes::Sequence));
    EXPECT_NE(a, makeDataId(3, GixDataTypes::VariantTrack, "x"));
    QHash<GixDataId, int> byId;
    byId.insert(a, 1);
    EXPECT_EQ(1, byId.value(b));
}

} // namespace
} // namespace Gix
