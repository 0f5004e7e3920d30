#include "Filter/HalftoneAngled.h"
#include "Image/Halftone.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace QOR;

TEST(ImgHalftoneLine, QuarterTurnsRunAlongColumnsOrRows)
{
    const double pi = 3.141592653589793;
    std::vector<float> src(5 * 23);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = 0.2f + float(i % 7) * 0.1f;
    src[4 * 5 + 2] = 0.0f;
    src[9 * 5 + 1] = 1.0f;
    const CRect<int> roi(0, 0, 5, 23);
    std::vector<float> direct(src.size(), 9), turned(src.size(), 9);
    ImgHalftoneLine(src.data(), 5, 23, roi, direct.data(), 5, 23, roi, true, 1, 2);
    for (double angle : {pi / 2, -3 * pi / 2, 5 * pi / 2}) {
        ImgHalftoneLine(src.data(), 5, 23, roi, turned.data(), 5, 23, roi, true, 1, 2, angle);
        EXPECT_EQ(turned, direct) << angle;
    }

    // At 0 the lines are horizontal: with b 3 and c 7 the base stripes are rows 3-5 and 13-15.
    std::vector<float> rows(5 * 23, 1.0f);
    rows[4 * 5 + 2] = 0.0f;  // the minimum lies in a stripe, so every cell is at the maximum
    std::vector<float> out(rows.size(), 9);
    ImgHalftoneLine(rows.data(), 5, 23, roi, out.data(), 5, 23, roi, true, 3, 7, 0.0);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool stripe = (y >= 3 && y <= 5) || (y >= 13 && y <= 15);
            EXPECT_EQ(out[size_t(y * 5 + x)], stripe ? 0.0f : 1.0f) << x << "," << y;
        }
}

TEST(ImgHalftoneLine, GeneralAngleWritesOnlyTheTwoLevels)
{
    const int n = 40;
    std::vector<float> src(size_t(n * n));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            src[size_t(y * n + x)] = float(x + y) / float(2 * n - 2);
    std::vector<float> dst(src.size(), -1.0f);
    ImgHalftoneLine(src.data(), n, n, CRect<int>(0, 0, n, n), dst.data(), n, n, CRect<int>(0, 0, n, n), true, 2, 4,
                    30.0 * 3.141592653589793 / 180.0);
    // Two levels (those of the turned work area, within the source's range) where the turned
    // screen covers the destination, the old value elsewhere.
    std::set<float> levels;
    int covered = 0;
    for (float v : dst) {
        if (v == -1.0f)
            continue;
        ++covered;
        levels.insert(v);
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
    EXPECT_EQ(levels.size(), 2u);
    EXPECT_GT(covered, n * n * 3 / 4);
    std::vector<float> untouched(src.size(), -1.0f);
    ImgHalftoneLine(src.data(), n, n, CRect<int>(0, 0, n, n), untouched.data(), n, n, CRect<int>(0, 0, n, n), true, 0,
                    4, 0.5);
    EXPECT_EQ(untouched, std::vector<float>(src.size(), -1.0f));
}
