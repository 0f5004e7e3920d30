/*
 * Runs the strength map and the corner search on synthetic images whose answer is known
 * beforehand. The strength map of a bright square is made first and then handed to the search,
 * which runs once with a threshold that the corners pass and once with one that nothing reaches.
 */
#include "Filter/HarrisCorner.h"

#include <gtest/gtest.h>

#include <vector>

using namespace QOR;

TEST(HarrisCorner, StrengthOfFlatsEdgesAndCorners)
{
    const int w = 60, h = 50;
    const CRect<int> all(0, 0, w, h);
    std::vector<float> strength(size_t(w) * h, -1.0f);
    const std::vector<float> flat(size_t(w) * h, 7.0f);
    ImgHarrisCornerStrength(flat.data(), w, h, all, strength.data(), w, h, all, 9);
    EXPECT_EQ(strength, std::vector<float>(strength.size(), 0.0f));

    // A bright square: negative along its straight edges, positive peaks at its corners.
    std::vector<float> img(size_t(w) * h, 0.0f);
    for (int y = 15; y < 35; ++y)
        for (int x = 20; x < 45; ++x)
            img[size_t(y) * w + size_t(x)] = 200;
    ImgHarrisCornerStrength(img.data(), w, h, all, strength.data(), w, h, all, 4);  // 4 acts as 3
    EXPECT_LT(strength[size_t(25) * w + 20], 0.0f);  // middle of the left edge
    EXPECT_LT(strength[size_t(15) * w + 32], 0.0f);  // middle of the top edge
    std::vector<CPt2D<int>> corners(3);
    ASSERT_EQ(ImgHarrisCorner(strength.data(), w, h, all, 5, 1e6f, &corners), 4);
    // The square fills columns 20-44 and rows 15-34, so these are its outermost bright pixels.
    // Comparing by index also fixes the order of the list, row by row from the top.
    const CPt2D<int> expected[4] = {{20, 15}, {44, 15}, {20, 34}, {44, 34}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_LE(std::abs(corners[size_t(i)].x - expected[i].x), 1) << i;
        EXPECT_LE(std::abs(corners[size_t(i)].y - expected[i].y), 1) << i;
    }
    EXPECT_EQ(ImgHarrisCorner(strength.data(), w, h, all, 5, 1e30f, &corners), 0);
    EXPECT_TRUE(corners.empty());
}
