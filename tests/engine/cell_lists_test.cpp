// Cells of the ground plane with their items: every item comes back from its cell, last in
// first, however many more entries arrive than the table was sized for, and the cell of a
// coordinate is floor(v / size) held to a safe range.
#include "engine/cell_lists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace th::test {
namespace {

TEST(CellListsTest, EveryItemComesBackFromItsCellPastTheSizeItWasGiven) {
    CellLists cells;
    std::map<std::pair<int, int>, std::vector<std::uint32_t>> expected;
    for (int round = 0; round < 2; ++round) {  // a second fill after reset forgets the first
        cells.reset(4);  // far fewer than go in: the table grows
        expected.clear();
        std::uint32_t seed = 99u + std::uint32_t(round);
        for (std::uint32_t item = 0; item < 3000; ++item) {
            seed = seed * 1664525u + 1013904223u;
            const int x = int(seed >> 20) % 61 - 30, z = int((seed >> 8) & 0xfff) % 37 - 18;
            cells.insert(x, z, item);
            expected[{x, z}].insert(expected[{x, z}].begin(), item);
        }
        for (int x = -31; x <= 31; ++x)
            for (int z = -19; z <= 19; ++z) {
                std::vector<std::uint32_t> seen;
                cells.forEach(x, z, [&](std::uint32_t item) { seen.push_back(item); });
                const auto it = expected.find({x, z});
                EXPECT_EQ(seen, it == expected.end() ? std::vector<std::uint32_t>{} : it->second) << x << "," << z;
            }
    }
    CellLists empty;  // never reset: no cells, no crash
    int calls = 0;
    empty.forEach(0, 0, [&](std::uint32_t) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST(CellListsTest, CellOfIsTheFloorHeldToASafeRange) {
    const float inverse = 1.0f / 16.0f;
    for (float v : {0.0f, -0.0f, 15.99f, 16.0f, -0.01f, -16.0f, -16.01f, 1000.5f, -1000.5f})
        EXPECT_EQ(CellLists::cellOf(v, inverse), int(std::floor(v / 16.0f))) << v;
    EXPECT_EQ(CellLists::cellOf(1e30f, inverse), 1000000000);
    EXPECT_EQ(CellLists::cellOf(-1e30f, inverse), -1000000000);
    EXPECT_EQ(CellLists::cellOf(std::numeric_limits<float>::infinity(), inverse), 1000000000);
    const int nan = CellLists::cellOf(std::numeric_limits<float>::quiet_NaN(), inverse);
    EXPECT_TRUE(nan == -1000000000 || nan == 1000000000);
}

}  // namespace
}  // namespace th::test
