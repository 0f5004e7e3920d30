#include "Filter/PathTrace.h"

#include <gtest/gtest.h>

#include <vector>

using namespace QOR;

namespace {

using Path = std::vector<CPt2D<int>>;

Path Row(int x0, int y, int n)
{
    Path p;
    for (int i = 0; i < n; ++i)
        p.emplace_back(x0 + i, y);
    return p;
}

}  // namespace

TEST(PathTrace, RemoveNearbyShortPathSortsAndDropsCoveredPaths)
{
    // 10, 3 and 10 points far apart: the second 10-point path moves forward by exchange.
    std::vector<Path> paths = {Row(0, 0, 10), Row(0, 20, 3), Row(0, 40, 10)};
    RemoveNearbyShortPath(&paths);
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0], Row(0, 0, 10));
    EXPECT_EQ(paths[1], Row(0, 40, 10));
    EXPECT_EQ(paths[2], Row(0, 20, 3));

    // A short path running 2 pixels beside a longer one goes; 3 pixels away it stays; an empty
    // path goes; the longest stays even when empty paths follow.
    paths = {Row(0, 2, 5), Row(0, 0, 20), Path(), Row(3, 3, 4), Row(40, 0, 6)};
    RemoveNearbyShortPath(&paths);
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0], Row(0, 0, 20));
    EXPECT_EQ(paths[1], Row(40, 0, 6));
    EXPECT_EQ(paths[2], Row(3, 3, 4));

    std::vector<Path> one = {Path()};
    RemoveNearbyShortPath(&one);
    EXPECT_EQ(one.size(), 1u);
}

TEST(PathTrace, SmoothTracedPathsFlagsAndReduces)
{
    // An open straight run keeps only its ends; a closed square outline keeps its 4 corners
    // without smoothing; a single point yields nothing.
    Path square;
    for (int i = 0; i < 5; ++i)
        square.emplace_back(i, 0);
    for (int i = 1; i < 5; ++i)
        square.emplace_back(4, i);
    for (int i = 3; i >= 0; --i)
        square.emplace_back(i, 4);
    for (int i = 3; i >= 1; --i)
        square.emplace_back(0, i);
    const std::vector<Path> paths = {Row(0, 0, 10), Path{CPt2D<int>(3, 3)}, square};
    std::vector<std::vector<CPt2D<double>>> out(2);
    std::vector<bool> closed(5, true);
    SmoothTracedPaths(paths, 0, &out, &closed);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(closed, std::vector<bool>({false, true}));
    EXPECT_EQ(out[0], (std::vector<CPt2D<double>>{{0, 0}, {9, 0}}));
    EXPECT_EQ(out[1], (std::vector<CPt2D<double>>{{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
    // Smoothing pulls the square's corners inwards and keeps it closed.
    std::vector<std::vector<CPt2D<float>>> smooth;
    SmoothTracedPaths(paths, 2, &smooth, &closed);
    ASSERT_EQ(smooth.size(), 2u);
    EXPECT_EQ(closed[1], true);
    for (const auto& p : smooth[1]) {
        const bool corner = (p.x == 0.0f || p.x == 4.0f) && (p.y == 0.0f || p.y == 4.0f);
        EXPECT_FALSE(corner) << p.x << "," << p.y;
    }
}
