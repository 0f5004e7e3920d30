#include "Image/ImgIntegral.h"

#include <gtest/gtest.h>

#include <vector>

using namespace QOR;

TEST(ImgIntegral, OnesCountTheRectangleAndSquaresMatch)
{
    const int w = 7, h = 6;
    const std::vector<float> ones(size_t(w * h), 1.0f);
    const CRect<int> r(2, 1, 6, 5);
    // Destinations of the region's size, written from their own corner (1, 1).
    std::vector<float> table(36, -1.0f), squares(36, -1.0f);
    ImgIntegral(ones.data(), w, h, r, table.data(), 6, 6, CRect<int>(1, 1, 6, 6), squares.data(), 6, 6,
                CRect<int>(1, 1, 6, 6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inside = x >= 1 && y >= 1 && x < 5 && y < 5;
            EXPECT_EQ(table[size_t(y * 6 + x)], inside ? float(x * y) : -1.0f) << x << "," << y;
        }
    EXPECT_EQ(squares, table);
}

TEST(ImgIntegral, SumsAndSquaresOfValues)
{
    const std::vector<float> src = {1, 2, 3, -1, 0, 4};  // 3 x 2
    std::vector<float> table(6), squares(6);
    const CRect<int> all(0, 0, 3, 2);
    ImgIntegral(src.data(), 3, 2, all, table.data(), 3, 2, all, squares.data(), 3, 2, all);
    EXPECT_EQ(table, (std::vector<float>{1, 3, 6, 0, 2, 9}));
    EXPECT_EQ(squares, (std::vector<float>{1, 5, 14, 2, 6, 31}));
    std::vector<float> plain(6, 0.0f);
    ImgIntegral(src.data(), 3, 2, all, plain.data(), 3, 2, all);
    EXPECT_EQ(plain, table);
    // An empty region writes nothing.
    std::vector<float> untouched(6, 5.0f);
    ImgIntegral(src.data(), 3, 2, CRect<int>(2, 0, 2, 2), untouched.data(), 3, 2, all);
    EXPECT_EQ(untouched, std::vector<float>(6, 5.0f));
}
