/*
 * Checks the iterator over an in-memory list: values come out in list order, peeking does not
 * advance, and an exhausted iterator keeps answering with the default given at construction.
 */
#include <gtest/gtest.h>

#include "GixCore/dbi/buffereddbiiterator.h"
#include "support/qtprinters.h"

namespace Gix {
namespace {

TEST(BufferedDbiIteratorTest, HandsOutItsCopyInOrderThenTheDefault) {
    QList<QString> values = {QStringLiteral("a"), QStringLiteral("b")};
    BufferedDbiIterator<QString> iterator(values, QStringLiteral("end"));
    // Emptying the source list must not reach the iterator, which still hands out "a" and "b"
    // below.
    values.clear();

    ASSERT_TRUE(iterator.hasNext());
    EXPECT_EQ(QStringLiteral("a"), iterator.peek());
    EXPECT_EQ(QStringLiteral("a"), iterator.next());
    EXPECT_EQ(QStringLiteral("b"), iterator.peek());
    EXPECT_EQ(QStringLiteral("b"), iterator.next());
    EXPECT_FALSE(iterator.hasNext());
    EXPECT_EQ(QStringLiteral("end"), iterator.next());
    EXPECT_EQ(QStringLiteral("end"), iterator.peek());
}

TEST(BufferedDbiIteratorTest, EmptyListHasNoNextAndGivesTheDefault) {
    BufferedDbiIterator<int> iterator(QList<int>(), 42);
    EXPECT_FALSE(iterator.hasNext());
    EXPECT_EQ(42, iterator.next());
    EXPECT_EQ(42, iterator.peek());
}

} // namespace
} // namespace Gix
