#include "Segment/DistTrans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace QOR;

namespace {

std::vector<int64_t> Transform(const std::vector<float>& img, int w, int h)
{
    std::vector<int64_t> out(img.size(), 12345);
    const CRect<int> r(0, 0, w, h);
    ImgDistTrans(img.data(), w, h, r, out.data(), w, h, r, bind2nd(std::greater<float>(), 0.5f));
    return out;
}

// Brute force: 100 x the distance to the nearest seed, truncated, signed.
std::vector<int64_t> Exact(const std::vector<float>& img, int w, int h)
{
    auto obj = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && img[size_t(y * w + x)] > 0.5f; };
    std::vector<std::pair<int, int>> seeds;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (obj(x, y) && !(obj(x - 1, y) && obj(x + 1, y) && obj(x, y - 1) && obj(x, y + 1)))
                seeds.emplace_back(x, y);
    std::vector<int64_t> out(img.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int64_t best = INT64_MAX;
            for (auto [sx, sy] : seeds)
                best = std::min<int64_t>(best, int64_t(x - sx) * (x - sx) + int64_t(y - sy) * (y - sy));
            const int64_t d = static_cast<int64_t>(std::sqrt(double(best)) * 100.0);
            out[size_t(y * w + x)] = obj(x, y) ? d : -d;
        }
    return out;
}

}  // namespace

TEST(DistTrans, ValuesBesideAndInsideAnObject)
{
    const int w = 9, h = 9;
    std::vector<float> img(size_t(w * h), 0.0f);
    for (int y = 2; y < 7; ++y)
        for (int x = 2; x < 7; ++x)
            img[size_t(y * w + x)] = 1.0f;
    const std::vector<int64_t> d = Transform(img, w, h);
    EXPECT_EQ(d[size_t(4 * w + 1)], -100);  // left of the object
    EXPECT_EQ(d[size_t(1 * w + 1)], -141);  // diagonally beside its corner
    EXPECT_EQ(d[size_t(0 * w + 0)], -282);
    EXPECT_EQ(d[size_t(2 * w + 2)], 0);     // a boundary pixel
    EXPECT_EQ(d[size_t(3 * w + 4)], 100);   // one step inside
    EXPECT_EQ(d[size_t(4 * w + 4)], 200);
    EXPECT_EQ(d, Exact(img, w, h));
}

TEST(DistTrans, WholeRegionEmptyRegionAndOneRowOrColumn)
{
    // Full of object pixels: distances to the region's edge.
    std::vector<float> full(7 * 5, 1.0f);
    const std::vector<int64_t> d = Transform(full, 7, 5);
    EXPECT_EQ(d[size_t(2 * 7 + 3)], 200);
    EXPECT_EQ(d[0], 0);

    // No object pixel: the far vector everywhere.
    EXPECT_EQ(Transform(std::vector<float>(12, 0.0f), 4, 3), std::vector<int64_t>(12, -2316906));

    // One row and one column: every object pixel is a seed, the others measure along the line.
    const std::vector<float> line = {0, 0, 1, 1, 0, 0, 0, 1};
    const std::vector<int64_t> expected = {-200, -100, 0, 0, -100, -200, -100, 0};
    EXPECT_EQ(Transform(line, 8, 1), expected);
    EXPECT_EQ(Transform(line, 1, 8), expected);
}

TEST(DistTrans, NarrowRegionsPropagateAlongTheirEdgeColumns)
{
    for (int w : {2, 3, 4}) {
        SCOPED_TRACE(w);
        const int h = 9;
        std::vector<float> img(size_t(w * h), 0.0f);
        img[0] = 1.0f;  // a single seed in the corner
        img[size_t(w * h - 1)] = 1.0f;
        EXPECT_EQ(Transform(img, w, h), Exact(img, w, h));
    }
}

TEST(DistTrans, RegionsBeyondSixteenThousandPixels)
{
    const int w = 20000;
    std::vector<float> row(size_t(w), 0.0f);
    row[0] = 1.0f;
    const std::vector<int64_t> d = Transform(row, w, 1);
    EXPECT_EQ(d[size_t(w - 1)], -1999900);
    EXPECT_EQ(d[17000], -1700000);

    // Two rows: the vertical step and long horizontal offsets combine.
    std::vector<float> two(size_t(2 * w), 0.0f);
    two[size_t(w - 1)] = 1.0f;
    const std::vector<int64_t> d2 = Transform(two, w, 2);
    EXPECT_EQ(d2[size_t(w)], -static_cast<int64_t>(std::sqrt(double(w - 1) * (w - 1) + 1.0) * 100.0));
    // Without seeds such a region is farther than any of its real distances.
    EXPECT_LT(Transform(std::vector<float>(size_t(w), 0.0f), w, 1)[0], -2000000 * 1.41);
}

TEST(DistTrans, RandomShapesStayCloseToTheExactMap)
{
    std::mt19937 rng(99);
    int mismatches = 0;
    for (int trial = 0; trial < 6; ++trial) {
        const int w = 41, h = 29;
        std::vector<float> img(size_t(w * h), 0.0f);
        for (int k = 0; k < 6; ++k) {
            const int cx = int(rng() % w), cy = int(rng() % h), r = 2 + int(rng() % 8);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                        img[size_t(y * w + x)] = 1.0f;
        }
        const std::vector<int64_t> d = Transform(img, w, h), e = Exact(img, w, h);
        for (size_t i = 0; i < d.size(); ++i) {
            // Every result is the length of a real offset: never shorter than the exact one.
            ASSERT_GE(std::abs(d[i]), std::abs(e[i]));
            ASSERT_LE(std::abs(d[i]) - std::abs(e[i]), 30) << i;
            ASSERT_EQ(d[i] >= 0, e[i] >= 0);
            mismatches += d[i] != e[i];
        }
    }
    EXPECT_LT(mismatches, 20);
}

TEST(DistTrans, WritesOnlyTheBlockFromTheDestinationCorner)
{
    // Source region (1, 1, 4, 3) of a 5 x 4 char image into a 6 x 4 map at (2, 1).
    std::vector<char> src(5 * 4, 0);
    src[size_t(1 * 5 + 2)] = 1;
    std::vector<int64_t> out(6 * 4, 7);
    ImgDistTrans(src.data(), 5, 4, CRect<int>(1, 1, 4, 3), out.data(), 6, 4, CRect<int>(2, 1, 9, 9),
                 bind2nd(std::equal_to<char>(), char(1)));
    const std::vector<int64_t> expected = {7, 7, 7,    7, 7,    7,  //
                                           7, 7, -100, 0, -100, 7,  //
                                           7, 7, -141, -100, -141, 7,  //
                                           7, 7, 7,    7, 7,    7};
    EXPECT_EQ(out, expected);
    // Signed bytes above 0x7F are negative and fail "greater than 0".
    const char bytes[] = {char(0x90), 5};
    int64_t two[2];
    ImgDistTrans(bytes, 2, 1, CRect<int>(0, 0, 2, 1), two, 2, 1, CRect<int>(0, 0, 2, 1),
                 bind2nd(std::greater<char>(), char(0)));
    EXPECT_EQ(two[0], -100);
    EXPECT_EQ(two[1], 0);
}
