#include "Segment/Profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace QOR;

namespace {

// Every step of a path moves at most one column and stays in [left, right).
void ExpectConnected(const std::vector<int>& path, int left, int right)
{
    for (size_t i = 0; i < path.size(); ++i) {
        EXPECT_GE(path[i], left);
        EXPECT_LT(path[i], right);
        if (i > 0) {
            EXPECT_LE(std::abs(path[i] - path[i - 1]), 1) << i;
        }
    }
}

}  // namespace

TEST(Profile, LineDataSamplesTheClippedRasterLine)
{
    const int w = 10, h = 8;
    std::vector<float> img(size_t(w * h));
    for (int i = 0; i < w * h; ++i)
        img[size_t(i)] = float(i);
    const CRect<int> all(0, 0, w, h);
    std::vector<float> v;
    std::vector<CPt2D<int>> pts;
    EXPECT_EQ(ImgLineData(img.data(), w, h, all, CPt2D<int>(1, 2), CPt2D<int>(5, 2), &v, &pts), 5);
    EXPECT_EQ(v, (std::vector<float>{21, 22, 23, 24, 25}));
    EXPECT_EQ(pts.back(), CPt2D<int>(5, 2));
    EXPECT_EQ(ImgLineData(img.data(), w, h, all, CPt2D<int>(3, 3), CPt2D<int>(3, 3), &v, &pts), 1);
    EXPECT_EQ(v, std::vector<float>{33});
    // Clipped to the region: only columns 2..4 of row 6 remain.
    EXPECT_EQ(ImgLineData(img.data(), w, h, CRect<int>(2, 0, 5, h), CPt2D<int>(-4, 6), CPt2D<int>(20, 6), &v, nullptr),
              3);
    EXPECT_EQ(v, (std::vector<float>{62, 63, 64}));
    EXPECT_EQ(ImgLineData(img.data(), w, h, all, CPt2D<int>(20, 20), CPt2D<int>(30, 25), &v, &pts), 0);
    EXPECT_TRUE(v.empty());
    EXPECT_TRUE(pts.empty());

    const std::vector<unsigned char> bytes = {10, 20, 30, 40};
    std::vector<unsigned char> bv;
    EXPECT_EQ(ImgLineData(bytes.data(), 2, 2, CRect<int>(0, 0, 2, 2), CPt2D<int>(0, 0), CPt2D<int>(1, 1), &bv, nullptr),
              2);
    EXPECT_EQ(bv, (std::vector<unsigned char>{10, 40}));
}

TEST(Profile, MinPathFollowsTheCheapValleyAndAccumulates)
{
    const int w = 7, h = 6;
    std::vector<double> cost(size_t(w * h), 5.0);
    const int valley[h] = {1, 2, 3, 3, 4, 5};
    for (int y = 0; y < h; ++y)
        cost[size_t(y * w + valley[y])] = 1.0;
    std::vector<int> path;
    ImgMinPathY(cost.data(), w, h, CRect<int>(0, 0, w, h), false, &path);
    EXPECT_EQ(path, std::vector<int>(valley, valley + h));
    EXPECT_EQ(cost[size_t((h - 1) * w + 5)], 6.0);  // accumulated along the valley

    // Equal costs: straight down the leftmost column of the region.
    std::vector<float> flat(size_t(w * h), 2.0f);
    std::vector<int> straight;
    ImgMinPathY(flat.data(), w, h, CRect<int>(2, 1, 6, h), false, &straight);
    EXPECT_EQ(straight, std::vector<int>(size_t(h - 1), 2));
    EXPECT_EQ(flat[size_t((h - 1) * w + 2)], 10.0f);
}

TEST(Profile, MinPathDegenerateRegions)
{
    const int w = 5, h = 4;
    std::vector<float> cost = {3, 1, 2, 1, 4, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    const std::vector<float> before = cost;
    std::vector<int> path;
    ImgMinPathY(cost.data(), w, h, CRect<int>(3, 0, 4, h), false, &path);  // one column
    EXPECT_EQ(path, std::vector<int>(size_t(h), 3));
    EXPECT_EQ(cost, before);
    ImgMinPathY(cost.data(), w, h, CRect<int>(0, 0, w, 1), false, &path);  // one row
    EXPECT_EQ(path, std::vector<int>{1});
    ImgMinPathY(cost.data(), w, h, CRect<int>(9, 9, 12, 12), false, &path);  // no pixels
    EXPECT_TRUE(path.empty());
}

TEST(Profile, ClosedPathsEndWhereTheyStart)
{
    const int w = 20, h = 8;
    // The cheapest valley runs from top column 10 to bottom column 17; a slightly dearer one,
    // parallel to it, from top column 3 to bottom column 10. Retracing from the bottom of
    // column 10 follows the second valley and ends at the top of column 3: still open.
    auto build = [&]() {
        std::vector<float> c(size_t(w * h), 10.0f);
        for (int y = 0; y < h; ++y) {
            c[size_t(y * w + 10 + y)] = 0.0f;
            c[size_t(y * w + 3 + y)] = 0.1f;
        }
        return c;
    };
    std::vector<float> cost = build();
    std::vector<int> open;
    ImgMinPathY(cost.data(), w, h, CRect<int>(0, 0, w, h), false, &open);
    EXPECT_EQ(open.front(), 10);
    EXPECT_EQ(open.back(), 17);

    cost = build();
    std::vector<int> closed;
    ImgMinPathY(cost.data(), w, h, CRect<int>(0, 0, w, h), true, &closed);
    ExpectConnected(closed, 0, w);
    EXPECT_EQ(closed.back(), 10);
    EXPECT_EQ(closed.front(), 10);
    EXPECT_EQ(closed[size_t(h - 2)], 9);  // the lower part keeps the retraced valley

    // Ends one column apart stay as they are.
    std::vector<float> near(size_t(w * h), 10.0f);
    for (int y = 0; y < h; ++y)
        near[size_t(y * w + (y < 4 ? 4 : 5))] = 0.0f;
    ImgMinPathY(near.data(), w, h, CRect<int>(0, 0, w, h), true, &closed);
    EXPECT_EQ(closed.front(), 4);
    EXPECT_EQ(closed.back(), 5);

    // Random costs: whatever the traces do, a closed path is connected and closes up.
    std::srand(7);
    for (int trial = 0; trial < 50; ++trial) {
        std::vector<double> c(size_t(w * h));
        for (double& v : c)
            v = std::rand() % 100;
        ImgMinPathY(c.data(), w, h, CRect<int>(0, 0, w, h), true, &closed);
        ExpectConnected(closed, 0, w);
        EXPECT_LE(std::abs(closed.front() - closed.back()), 1);
    }
}

TEST(Profile, MandelbrotWindow)
{
    const int w = 60, h = 40;
    std::vector<float> img(size_t(w * h), -1.0f);
    EXPECT_EQ(ImgMandelbrot(img.data(), w, h, CRect<int>(0, 0, w, h), -2, -1.5, 1, 1.5, 100), 0);
    EXPECT_EQ(img[0], 0.0f);                         // c = -2 - 1.5i lies outside radius 2
    EXPECT_EQ(img[size_t(20 * w + 30)], 100.0f);     // c = -0.5 lies inside the set
    EXPECT_EQ(img[size_t(20 * w + 20)], 100.0f);     // c = -1
    // A degenerate window is widened to one unit: (-1.5, -0.5) .. (-0.5, 0.5).
    std::vector<float> small(16, -1.0f);
    const int smallest = ImgMandelbrot(small.data(), 4, 4, CRect<int>(0, 0, 4, 4), -1.5, -0.5, -1.5, -0.5, 50);
    EXPECT_EQ(small[0], 2.0f);                   // c = -1.5 - 0.5i escapes after two iterations
    EXPECT_EQ(small[size_t(2 * 4 + 2)], 50.0f);  // c = -1
    EXPECT_EQ(float(smallest), *std::min_element(small.begin(), small.end()));
    // No iterations: all zero.
    EXPECT_EQ(ImgMandelbrot(small.data(), 4, 4, CRect<int>(0, 0, 4, 4), -1, -1, 1, 1, 0), 0);
    for (float v : small)
        EXPECT_EQ(v, 0.0f);
}
