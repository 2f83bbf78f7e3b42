// The game's icon: the size it is asked for, transparent corners and an opaque middle, the board's
// colours, smooth edges, the same picture at every size, and nothing for sizes out of range.
#include "icon/icon.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct Pixel {
    int r, g, b, a;
};

Pixel At(const std::vector<std::uint8_t>& img, int size, int x, int y) {
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4;
    return {img[i], img[i + 1], img[i + 2], img[i + 3]};
}

TEST(IconTest, EverySizeHasTransparentCornersAndAnOpaqueMiddle) {
    for (int size : {16, 22, 48, 64, 128}) {
        SCOPED_TRACE(size);
        const auto img = icon::DrawIcon(size);
        ASSERT_EQ(img.size(), static_cast<std::size_t>(size * size * 4));
        for (auto [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
            EXPECT_EQ(At(img, size, x, y).a, 0);
        EXPECT_EQ(At(img, size, size / 2, size / 2).a, 255);
        EXPECT_EQ(At(img, size, size / 2, size / 8).a, 255);  // the sky above the board
    }
}

TEST(IconTest, SizesOutOfRangeGiveNothing) {
    EXPECT_EQ(icon::DrawIcon(icon::kMinSize).size(),
              static_cast<std::size_t>(icon::kMinSize * icon::kMinSize * 4));
    for (int size : {-1, 0, 1, icon::kMinSize - 1, icon::kMaxSize + 1})
        EXPECT_TRUE(icon::DrawIcon(size).empty());
}

TEST(IconTest, ShowsBothSidesGroundTheFloorAndSmoothEdges) {
    const int size = 128;
    const auto img = icon::DrawIcon(size);
    int blue = 0, red = 0, white = 0, partial = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Pixel p = At(img, size, x, y);
            if (p.a > 0 && p.a < 255) ++partial;
            if (p.a < 255) continue;
            if (p.b > 200 && p.r < 90 && p.g < 150) ++blue;
            if (p.r > 200 && p.g < 90 && p.b < 90) ++red;
            if (p.r > 235 && p.g > 235 && p.b > 240) ++white;
        }
    // Each colour covers at least one tile's worth of pixels (a tile is about 10 x 6 pixels here).
    EXPECT_GT(blue, 60);
    EXPECT_GT(red, 60);
    EXPECT_GT(white, 60);
    // The rounded corners blend into the transparent background over a band of partly covered pixels.
    EXPECT_GT(partial, 4 * size / 4);
}

TEST(IconTest, TheSmallIconIsTheLargeOneScaledDown) {
    const int large = 256, small = 32, block = large / small;
    const auto big = icon::DrawIcon(large);
    const auto little = icon::DrawIcon(small);
    EXPECT_EQ(little, icon::DrawIcon(small));  // the same bytes every time
    long total = 0;
    for (int y = 0; y < small; ++y)
        for (int x = 0; x < small; ++x) {
            // Mean of the block in premultiplied colour, compared with the small icon's pixel likewise.
            long sum[4] = {0, 0, 0, 0};
            for (int by = 0; by < block; ++by)
                for (int bx = 0; bx < block; ++bx) {
                    const Pixel p = At(big, large, x * block + bx, y * block + by);
                    sum[0] += p.r * p.a / 255;
                    sum[1] += p.g * p.a / 255;
                    sum[2] += p.b * p.a / 255;
                    sum[3] += p.a;
                }
            const Pixel q = At(little, small, x, y);
            const int mine[4] = {q.r * q.a / 255, q.g * q.a / 255, q.b * q.a / 255, q.a};
            for (int c = 0; c < 4; ++c) total += std::labs(sum[c] / (block * block) - mine[c]);
        }
    // On average within 3 levels of 255 a channel.
    EXPECT_LT(static_cast<double>(total) / (small * small * 4), 3.0);
}

}  // namespace
