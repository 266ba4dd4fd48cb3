// The start-up noise texture: it must tile (the ground repeats it every few metres, so a seam
// would draw a grid of lines) and each layer must have enough contrast to show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "desktop/detail_texture.h"

namespace th::desktop {
namespace {

TEST(DetailTexture, TilesAcrossItsEdgesAndEachLayerHasContrast) {
    constexpr int kSize = 128;
    const std::vector<std::uint8_t> t = detailTexels(kSize);
    ASSERT_EQ(t.size(), std::size_t(kSize * kSize * 4));
    auto at = [&](int x, int y, int c) { return int(t[(std::size_t(y) * kSize + std::size_t(x)) * 4 + std::size_t(c)]); };
    for (int c = 0; c < 4; ++c) {
        // Across the wrap (last column to the first, last row to the first) the texels change
        // no more than between any two neighbours inside.
        long inside = 0, wrap = 0;
        for (int i = 0; i < kSize; ++i) {
            inside += std::abs(at(kSize / 2, i, c) - at(kSize / 2 - 1, i, c)) + std::abs(at(i, kSize / 2, c) - at(i, kSize / 2 - 1, c));
            wrap += std::abs(at(0, i, c) - at(kSize - 1, i, c)) + std::abs(at(i, 0, c) - at(i, kSize - 1, c));
        }
        EXPECT_LE(wrap, inside * 2 + kSize) << "channel " << c;
        int low = 255, high = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                low = std::min(low, at(x, y, c));
                high = std::max(high, at(x, y, c));
            }
        EXPECT_GT(high - low, 100) << "channel " << c;
    }
    EXPECT_EQ(detailTexels(kSize), t);  // the same every start
}

}  // namespace
}  // namespace th::desktop
