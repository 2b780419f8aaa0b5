/*
 * Tests the `WuiPosition` helpers over maps keyed by 16-bit id. `firstPosition` gives null for an
 * empty table. `takeNext` returns the entry at or after the position's id, moves the position past
 * it, and sets it to null after the last entry. Because a position carries only an id, a walk goes
 * on after entries are erased or inserted between calls: it sees entries at or above the next id
 * and none below it. `nextIdAt` reads the id back, and positions that hold no id from 0 to 65535
 * find nothing.
 */
#include "lum2wui/document/enumeration_position.h"

#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace lum2wui {
namespace {

using Table = std::map<std::uint16_t, int>;

// Stops at a null position or a null entry, whichever comes first.
std::vector<int> walk(const Table& table) {
    std::vector<int> seen;
    WuiPosition position = firstPosition(table);
    while (position != nullptr) {
        const int* entry = takeNext(table, position);
        if (entry == nullptr) {
            break;
        }
        seen.push_back(*entry);
    }
    return seen;
}

TEST(EnumerationPosition, WalksAscendingAndEndsRightAfterTheLast) {
    EXPECT_EQ(firstPosition(Table{}), nullptr);
    // Inserted out of order; the map walks them ascending, 0 through 65535.
    const Table table{{65535, 4}, {0, 1}, {7, 2}, {300, 3}};
    EXPECT_EQ(walk(table), (std::vector<int>{1, 2, 3, 4}));

    // The position outlives the temporary table it came from and works on another table, since it
    // carries only an id.
    WuiPosition position = firstPosition(Table{{9, 1}});
    const Table one{{9, 1}};
    ASSERT_NE(takeNext(one, position), nullptr);
    EXPECT_EQ(position, nullptr);
}

TEST(EnumerationPosition, SurvivesChangesBetweenCalls) {
    Table table{{1, 10}, {2, 20}, {3, 30}, {5, 50}};
    WuiPosition position = firstPosition(table);
    // The position now holds id 2.
    EXPECT_EQ(*takeNext(table, position), 10);
    table.erase(2); // the next entry goes
    table.erase(1); // and the one just returned
    table.emplace(4, 40);
    // With 1 and 2 erased, the first entry at or after 2 is 3. The 4 inserted meanwhile comes
    // next.
    EXPECT_EQ(*takeNext(table, position), 30);
    table.emplace(0, 0); // before the position: not seen any more
    table.emplace(6, 60);
    EXPECT_EQ(*takeNext(table, position), 40);
    EXPECT_EQ(*takeNext(table, position), 50);
    EXPECT_EQ(*takeNext(table, position), 60);
    EXPECT_EQ(position, nullptr);
}

TEST(EnumerationPosition, EndsWhenTheRestWasRemoved) {
    Table table{{1, 10}, {2, 20}};
    WuiPosition position = firstPosition(table);
    EXPECT_EQ(*takeNext(table, position), 10);
    table.erase(2);
    // Nothing is left at or after 2, so the result is null and the position is nulled.
    EXPECT_EQ(takeNext(table, position), nullptr);
    EXPECT_EQ(position, nullptr);
}

TEST(EnumerationPosition, ForeignPositionsFindNothing) {
    const Table table{{1, 10}};
    int somewhere = 0;
    for (WuiPosition position :
         {WuiPosition{}, reinterpret_cast<WuiPosition>(&somewhere), positionAt(65536)}) {
        EXPECT_EQ(nextIdAt(position), std::nullopt);
        EXPECT_EQ(takeNext(table, position), nullptr);
        EXPECT_EQ(position, nullptr);
    }
    EXPECT_EQ(nextIdAt(positionAt(0)), 0u);
    EXPECT_EQ(nextIdAt(positionAt(65535)), 65535u);
}

} // namespace
} // namespace lum2wui
