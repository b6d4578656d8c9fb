/*
 * Checks that the map keeps keys in the order of their first insertion and that lookups stay right
 * after a removal has shifted the later entries.
 */
#include "packages/core/insertion_ordered_map.h"

#include <QString>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

TEST(InsertionOrderedMapTest, RemovingAKeyKeepsTheOrderAndTheLookupsOfTheOthers)
{
    InsertionOrderedMap<QString, int> map;
    map.insert(QStringLiteral("c"), 1);
    map.insert(QStringLiteral("a"), 2);
    map.insert(QStringLiteral("b"), 3);
    // Inserting an existing key replaces its value but keeps its place.
    map.insert(QStringLiteral("c"), 4);
    EXPECT_EQ(map.keys(), (QList<QString>{"c", "a", "b"}));

    EXPECT_TRUE(map.remove(QStringLiteral("c")));
    EXPECT_FALSE(map.remove(QStringLiteral("c")));
    EXPECT_EQ(map.keys(), (QList<QString>{"a", "b"}));
    EXPECT_EQ(map.value(QStringLiteral("b")), 3);
    EXPECT_EQ(map.find(QStringLiteral("c")), nullptr);

    // A removed key counts as new and goes to the end.
    map.insert(QStringLiteral("c"), 5);
    map[QStringLiteral("a")] = 6;
    EXPECT_EQ(map.keys(), (QList<QString>{"a", "b", "c"}));
    EXPECT_EQ(map.values(), (QList<int>{6, 3, 5}));
}

}  // namespace
}  // namespace sorvantik
