#include "Image/Halftone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

using namespace QOR;

TEST(ImgHalftoneDot, ErrorGoesRightOnOneRow)
{
    const std::vector<float> src = {0, 1, 0.5f, 0.5f};
    std::vector<float> dst(4, 9);
    ImgHalftoneDot(src.data(), 4, 1, CRect<int>(0, 0, 4, 1), dst.data(), 4, 1, CRect<int>(0, 0, 4, 1));
    // The third pixel equals the threshold and gives M; its pushed error makes the fourth m.
    EXPECT_EQ(dst, (std::vector<float>{0, 1, 1, 0}));

    const std::vector<short> s = {0, 100, 50, 50};
    std::vector<short> d(4, 9);
    ImgHalftoneDot(s.data(), 4, 1, CRect<int>(0, 0, 4, 1), d.data(), 4, 1, CRect<int>(0, 0, 4, 1));
    EXPECT_EQ(d, (std::vector<short>{0, 100, 100, 0}));
}

TEST(ImgHalftoneDot, DiffusesBelowAndKeepsTheMean)
{
    const std::vector<float> src = {0, 1, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    std::vector<float> dst(6 * 4, 7);
    // Into the 4 x 2 block at (2, 1) of a 6 x 4 destination; the rest stays.
    ImgHalftoneDot(src.data(), 4, 2, CRect<int>(0, 0, 4, 2), dst.data(), 6, 4, CRect<int>(2, 1, 6, 3));
    const std::vector<float> block = {0, 1, 1, 0, 1, 0, 0, 1};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool in = x >= 2 && y >= 1 && y < 3;
            EXPECT_EQ(dst[size_t(y * 6 + x)], in ? block[size_t((y - 1) * 4 + x - 2)] : 7.0f) << x << "," << y;
        }
}

TEST(ImgHalftoneDot, ConstantSourceGivesItsValue)
{
    const std::vector<float> src(12, 0.25f);
    std::vector<float> dst(12, 9);
    ImgHalftoneDot(src.data(), 4, 3, CRect<int>(0, 0, 4, 3), dst.data(), 4, 3, CRect<int>(0, 0, 4, 3));
    EXPECT_EQ(dst, std::vector<float>(12, 0.25f));
}

TEST(ImgHalftoneDot, SmallDestinationIsNotOverrun)
{
    std::vector<float> src(10 * 10);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = float(i % 13) / 12.0f;
    std::vector<float> dst(4 * 3, 9);  // ASan watches the end
    ImgHalftoneDot(src.data(), 10, 10, CRect<int>(0, 0, 10, 10), dst.data(), 4, 3, CRect<int>(1, 1, 4, 3));
    EXPECT_EQ(dst[0], 9.0f);
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 4; ++x)
            EXPECT_TRUE(dst[size_t(y * 4 + x)] == 0.0f || dst[size_t(y * 4 + x)] == 1.0f);
}

TEST(ImgHalftoneLine, StripesAndCellsFollowTheColumnPattern)
{
    // b 3, c 7: cell 0-2, stripe 3-5, cell 6-12, stripe 13-15, cell 16-22.
    std::vector<float> src(23, 1.0f);
    src[4] = 0.0f;  // the minimum lies in a stripe, so every cell is at the maximum
    std::vector<float> dst(23, 9);
    ImgHalftoneLine(src.data(), 23, 1, CRect<int>(0, 0, 23, 1), dst.data(), 23, 1, CRect<int>(0, 0, 23, 1), true, 3, 7);
    for (int x = 0; x < 23; ++x) {
        const bool stripe = (x >= 3 && x <= 5) || (x >= 13 && x <= 15);
        EXPECT_EQ(dst[size_t(x)], stripe ? 0.0f : 1.0f) << x;  // base m on stripes, cells all ink M
    }
    ImgHalftoneLine(src.data(), 23, 1, CRect<int>(0, 0, 23, 1), dst.data(), 23, 1, CRect<int>(0, 0, 23, 1), false, 3, 7);
    EXPECT_EQ(dst, std::vector<float>(23, 1.0f));  // base M everywhere, no ink
}

TEST(ImgHalftoneLine, RunIsPlacedWhereItFitsBest)
{
    std::vector<float> src = {0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0};
    std::vector<float> dst(13, 9);
    // b 3, c 7: cell 0-2, stripe 3-5, cell 6-12 with three bright pixels at 9-11.
    ImgHalftoneLine(src.data(), 13, 1, CRect<int>(0, 0, 13, 1), dst.data(), 13, 1, CRect<int>(0, 0, 13, 1), true, 3, 7);
    EXPECT_EQ(dst, (std::vector<float>{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0}));
}

TEST(ImgHalftoneLine, DegenerateArguments)
{
    const std::vector<float> src = {1, 2, 3, 4};
    for (auto [b, c] : {std::pair{0, 3}, std::pair{3, 0}, std::pair{-1, -1}}) {
        std::vector<float> dst(4, 9);
        ImgHalftoneLine(src.data(), 4, 1, CRect<int>(0, 0, 4, 1), dst.data(), 4, 1, CRect<int>(0, 0, 4, 1), true, b, c);
        EXPECT_EQ(dst, std::vector<float>(4, 9));
    }
    const std::vector<float> flat(4, 5);
    std::vector<float> dst(4, 9);
    ImgHalftoneLine(flat.data(), 4, 1, CRect<int>(0, 0, 4, 1), dst.data(), 4, 1, CRect<int>(0, 0, 4, 1), true, 1, 2);
    EXPECT_EQ(dst, std::vector<float>(4, 0));
    // Widths far beyond the row stay arithmetic-safe: one cell covers the row.
    std::vector<float> wide(4, 9);
    ImgHalftoneLine(src.data(), 4, 1, CRect<int>(0, 0, 4, 1), wide.data(), 4, 1, CRect<int>(0, 0, 4, 1), true,
                    2147483647, 2147483647);
    for (float v : wide)
        EXPECT_TRUE(v == 1.0f || v == 4.0f);
}

TEST(ImgHalftoneLine, NotANumberInACellStaysWithinTheTwoLevels)
{
    // b 1, c 4: cell 0-1, stripe 2, cell 3-6, stripe 7, cell 8-9. The NaN makes its cell's sum NaN.
    const std::vector<float> src = {0, std::nanf(""), 1, 0.5f, 0.2f, 0.9f, 0.3f, 0.4f, 0.1f, 1};
    for (bool flag : {true, false}) {
        SCOPED_TRACE(flag);
        std::vector<float> dst(10, 9);
        ImgHalftoneLine(src.data(), 10, 1, CRect<int>(0, 0, 10, 1), dst.data(), 10, 1, CRect<int>(0, 0, 10, 1), flag, 1,
                        4);
        for (float v : dst)
            EXPECT_TRUE(v == 0.0f || v == 1.0f) << v;
    }
}

TEST(ImgHalftone, DestinationRegionBesideTheImageWritesNothing)
{
    // The clipped destination region has rows but no columns (left beyond the right edge).
    const std::vector<float> src = {0, 1, 0.5f, 0.25f};
    std::vector<float> dst(6, 9);
    ImgHalftoneDot(src.data(), 2, 2, CRect<int>(0, 0, 2, 2), dst.data(), 3, 2, CRect<int>(5, 0, 8, 2));
    EXPECT_EQ(dst, std::vector<float>(6, 9));
    ImgHalftoneLine(src.data(), 2, 2, CRect<int>(0, 0, 2, 2), dst.data(), 3, 2, CRect<int>(5, 0, 8, 2), true, 1, 1);
    EXPECT_EQ(dst, std::vector<float>(6, 9));
}
