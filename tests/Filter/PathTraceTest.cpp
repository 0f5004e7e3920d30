#include "Filter/PathTrace.h"

#include <gtest/gtest.h>

#include <limits>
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

namespace {

struct SStrokes {
    int w, h;
    std::vector<unsigned short> px;
    SStrokes(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * size_t(h_), 0) {}
    void Set(int x, int y, unsigned short v = 255) { px[size_t(y) * size_t(w) + size_t(x)] = v; }
    void HLine(int x0, int x1, int y) { for (int x = x0; x <= x1; ++x) Set(x, y); }
    void VLine(int x, int y0, int y1) { for (int y = y0; y <= y1; ++y) Set(x, y); }
};

}  // namespace

TEST(PathTrace, StrokesBecomePolylines)
{
    std::vector<std::vector<CPt2D<double>>> out(1);
    std::vector<bool> closed(4, true);
    {
        SCOPED_TRACE("horizontal stroke");
        SStrokes img(100, 100);
        img.HLine(20, 29, 40);
        ASSERT_EQ(ImgTracePath(img.px.data(), 100, 100, CRect<int>(0, 0, 100, 100), (unsigned short)255, 0, &out, &closed), 1);
        EXPECT_EQ(closed, std::vector<bool>{false});
        EXPECT_EQ(out[0], (std::vector<CPt2D<double>>{{20, 40}, {29, 40}}));
    }
    {
        SCOPED_TRACE("short strokes, lone pixels, other values");
        SStrokes img(250, 260);
        img.HLine(10, 12, 10);  // 3 pixels: below 4
        img.HLine(10, 13, 30);  // 4 pixels: below the 5 of a 250-pixel region
        img.Set(50, 50);
        img.HLine(60, 90, 70);
        for (int x = 60; x <= 90; ++x)
            img.Set(x, 70, 254);  // close to the value is not the value
        EXPECT_EQ(ImgTracePath(img.px.data(), 250, 260, CRect<int>(0, 0, 250, 260), (unsigned short)255, 0, &out, &closed), 0);
        EXPECT_TRUE(out.empty());
        EXPECT_TRUE(closed.empty());
        EXPECT_EQ(ImgTracePath(img.px.data(), 250, 260, CRect<int>(300, 0, 400, 10), (unsigned short)255, 0, &out, &closed), 0);
    }
}

TEST(PathTrace, ClosedSquareAndTee)
{
    SStrokes img(60, 50);
    // A closed one-pixel square outline, 10 x 10 pixels.
    img.HLine(5, 14, 5);
    img.HLine(5, 14, 14);
    img.VLine(5, 5, 14);
    img.VLine(14, 5, 14);
    // A T: a bar of 21 pixels and a stem of 10 below its middle.
    img.HLine(30, 50, 20);
    img.VLine(40, 21, 30);
    std::vector<std::vector<CPt2D<int>>> paths;
    ASSERT_EQ(CollectPaths(img.px.data(), 60, 50, CRect<int>(0, 0, 60, 50), (unsigned short)255, &paths), 3);
    EXPECT_EQ(paths[0].size(), 36u);  // the square: starts at its corner, closes below it
    EXPECT_EQ(paths[0].front(), CPt2D<int>(5, 5));
    EXPECT_EQ(paths[0][1], CPt2D<int>(6, 5));
    EXPECT_EQ(paths[0].back(), CPt2D<int>(5, 6));
    EXPECT_EQ(paths[1].size(), 21u);  // the bar, end to end
    EXPECT_EQ(paths[1].front(), CPt2D<int>(30, 20));
    EXPECT_EQ(paths[1].back(), CPt2D<int>(50, 20));
    EXPECT_EQ(paths[2].front(), CPt2D<int>(40, 20));  // the stem, from the bar's middle to its foot
    EXPECT_EQ(paths[2].back(), CPt2D<int>(40, 30));
    EXPECT_EQ(paths[2].size(), 11u);

    std::vector<std::vector<CPt2D<double>>> out;
    std::vector<bool> closed;
    ASSERT_EQ(ImgTracePath(img.px.data(), 60, 50, CRect<int>(0, 0, 60, 50), (unsigned short)255, 0, &out, &closed), 3);
    EXPECT_EQ(closed, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(out[0].size(), 4u);

    // A region away from the origin: image coordinates, and only the strokes inside.
    std::vector<float> fimg(img.px.begin(), img.px.end());
    ASSERT_EQ(ImgTracePath(fimg.data(), 60, 50, CRect<int>(25, 15, 60, 50), 255.0f, 0, &out, &closed), 2);
    EXPECT_EQ(out[0].front(), CPt2D<double>(30, 20));
    EXPECT_EQ(ImgTracePath(fimg.data(), 60, 50, CRect<int>(0, 0, 60, 50), std::numeric_limits<float>::quiet_NaN(), 0, &out,
                           &closed),
              0);
}
