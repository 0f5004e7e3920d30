/*
 * Checks the boundary, perimeter, corner and centroid functions on small integer images drawn as
 * strings and placed at a given offset. Is(1) selects the object pixels and a rectangle limits the
 * region. Most expected lists are exact, so they also fix where a trace starts and in which
 * direction it runs. Output vectors are reused between calls, so each call has to replace the old
 * contents.
 */
#include "Segment/Boundary.h"

#include "SegmentTestUtil.h"

#include "Geom2D/Hull.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace QOR;
using QOR::Test::Is;
using QOR::Test::IntImage;
using QOR::Test::Points;

TEST(Boundary, SinglePixelSquareAndLine)
{
    const int w = 20, h = 20;
    const CRect<int> all(0, 0, w, h);
    std::vector<CPt2D<int>> pts;
    double cx = -1, cy = -1;

    const std::vector<int> dot = IntImage({"#"}, w, h, 5, 7);
    EXPECT_EQ(ImgBoundaryOrdered(dot.data(), w, h, all, Is(1), &pts), 1);
    EXPECT_EQ(pts, Points({{5, 7}}));
    // A lone pixel has no step to a neighbour, yet its perimeter counts as 1.
    EXPECT_EQ(ImgPerimeter(dot.data(), w, h, all, Is(1)), 1.0);
    EXPECT_EQ(ImgOuterCorners(dot.data(), w, h, all, Is(1), &pts), 1);
    EXPECT_TRUE(ImgCentroid(dot.data(), w, h, all, Is(1), &cx, &cy));
    EXPECT_EQ(cx, 5.0);
    EXPECT_EQ(cy, 7.0);

    // Eight of the nine pixels are boundary, since (11, 11) has object pixels all around it. The
    // ordered trace walks round the square, while the unordered list goes row by row.
    const std::vector<int> square = IntImage({"###", "###", "###"}, w, h, 10, 10);
    EXPECT_EQ(ImgBoundaryOrdered(square.data(), w, h, all, Is(1), &pts), 8);
    EXPECT_EQ(pts, Points({{10, 10}, {11, 10}, {12, 10}, {12, 11}, {12, 12}, {11, 12}, {10, 12}, {10, 11}}));
    EXPECT_EQ(ImgPerimeter(square.data(), w, h, all, Is(1)), 8.0);
    EXPECT_EQ(ImgBoundaryUnordered(square.data(), w, h, all, Is(1), &pts), 8);
    EXPECT_EQ(pts, Points({{10, 10}, {11, 10}, {12, 10}, {10, 11}, {12, 11}, {10, 12}, {11, 12}, {12, 12}}));
    EXPECT_EQ(ImgOuterCorners(square.data(), w, h, all, Is(1), &pts), 4);
    EXPECT_EQ(pts, Points({{10, 10}, {12, 10}, {10, 12}, {12, 12}}));
    EXPECT_TRUE(ImgCentroid(square.data(), w, h, all, Is(1), &cx, &cy));
    EXPECT_EQ(cx, 11.0);
    EXPECT_EQ(cy, 11.0);

    // The trace is a closed walk, so a thin line is passed out and back. The middle pixel appears
    // twice, and the steps 2-3-4-3-2 in x give a perimeter of 4.
    const std::vector<int> line = IntImage({"###"}, w, h, 2, 3);
    EXPECT_EQ(ImgBoundaryOrdered(line.data(), w, h, all, Is(1), &pts), 4);
    EXPECT_EQ(pts, Points({{2, 3}, {3, 3}, {4, 3}, {3, 3}}));
    EXPECT_EQ(ImgPerimeter(line.data(), w, h, all, Is(1)), 4.0);

    // A diagonal step counts sqrt(2).
    const std::vector<int> diag = IntImage({"#.", ".#"}, w, h);
    EXPECT_DOUBLE_EQ(ImgPerimeter(diag.data(), w, h, all, Is(1)), 2 * 1.4142135623730951);
}

TEST(Boundary, NoObjectAndEmptyRegion)
{
    const std::vector<int> img(16, 0);
    // The outputs start out filled so that the checks show stale points and chains being removed.
    std::vector<CPt2D<int>> pts = Points({{1, 1}});
    std::vector<std::vector<CPt2D<int>>> chains(3);
    double cx = 4, cy = 4;
    // The first region holds no object pixel; the second lies wholly outside the 4 x 4 image. Both
    // must behave alike.
    for (const CRect<int>& r : {CRect<int>(0, 0, 4, 4), CRect<int>(5, 5, 9, 9)}) {
        EXPECT_EQ(ImgBoundaryOrdered(img.data(), 4, 4, r, Is(1), &pts), 0);
        EXPECT_TRUE(pts.empty());
        EXPECT_EQ(ImgBoundaryUnordered(img.data(), 4, 4, r, Is(1), &pts), 0);
        EXPECT_EQ(ImgOuterCorners(img.data(), 4, 4, r, Is(1), &pts), 0);
        // The result is 1 here as well, as for one pixel, so the perimeter alone cannot tell an
        // empty region from a dot.
        EXPECT_EQ(ImgPerimeter(img.data(), 4, 4, r, Is(1)), 1.0);
        EXPECT_FALSE(ImgCentroid(img.data(), 4, 4, r, Is(1), &cx, &cy));
        EXPECT_EQ(cx, 4.0);
        // The first chain is reserved for the outer trace and is present even when empty, so the
        // count is 1 and not 0.
        EXPECT_EQ(ImgAllBoundaryOrdered(img.data(), 4, 4, r, Is(1), &chains), 1);
        ASSERT_EQ(chains.size(), 1u);
        EXPECT_TRUE(chains[0].empty());
    }
}

TEST(Boundary, HolesAndFurtherObjects)
{
    const int w = 16, h = 12;
    const CRect<int> all(0, 0, w, h);
    std::vector<std::vector<CPt2D<int>>> chains;

    // 7 x 7 with a 3 x 3 hole: the hole outline runs clockwise from its first pixel in scan order.
    const std::vector<int> frame = IntImage({"#######", "#######", "##...##", "##...##", "##...##", "#######",
                                             "#######"}, w, h, 3, 2);
    // The outer outline has 4 * 6 = 24 pixels. The hole covers x 5..7 and y 4..6, and its outline
    // consists of the object pixels around it, cutting the corners diagonally as from (7, 3) to
    // (8, 4).
    ASSERT_EQ(ImgAllBoundaryOrdered(frame.data(), w, h, all, Is(1), &chains), 2);
    EXPECT_EQ(chains[0].size(), 24u);
    EXPECT_EQ(chains[0][0], CPt2D<int>(3, 2));
    EXPECT_EQ(chains[1], Points({{5, 3}, {6, 3}, {7, 3}, {8, 4}, {8, 5}, {8, 6}, {7, 7}, {6, 7}, {5, 7}, {4, 6},
                                 {4, 5}, {4, 4}}));

    // A ring one pixel wide: the outer trace holds every boundary pixel.
    const std::vector<int> ring = IntImage({"#####", "#...#", "#...#", "#...#", "#####"}, w, h, 1, 1);
    // The hole adds no second chain, because its outline pixels are already in the outer trace.
    EXPECT_EQ(ImgAllBoundaryOrdered(ring.data(), w, h, all, Is(1), &chains), 1);
    EXPECT_EQ(chains[0].size(), 16u);

    // Two objects: the ordered trace takes the first; all boundaries add the second's outline.
    const std::vector<int> two = IntImage({"##....", "##..##", "....##"}, w, h, 0, 0);
    std::vector<CPt2D<int>> pts;
    EXPECT_EQ(ImgBoundaryOrdered(two.data(), w, h, all, Is(1), &pts), 4);
    ASSERT_EQ(ImgAllBoundaryOrdered(two.data(), w, h, all, Is(1), &chains), 2);
    EXPECT_EQ(chains[1], Points({{4, 1}, {5, 1}, {5, 2}, {4, 2}}));

    // Cut by the region's edge: the trace runs along the edge.
    const std::vector<int> big = IntImage({"#####", "#####", "#####"}, w, h, 0, 0);
    // Only x 2..4 and y 1..2 of the object lie inside the region. Pixels beyond its edge count as
    // background, so all six remaining pixels are boundary.
    EXPECT_EQ(ImgBoundaryOrdered(big.data(), w, h, CRect<int>(2, 1, 9, 9), Is(1), &pts), 6);
    EXPECT_EQ(pts, Points({{2, 1}, {3, 1}, {4, 1}, {4, 2}, {3, 2}, {2, 2}}));
}

TEST(Boundary, OuterCornersHoldTheHullVertices)
{
    const int w = 12, h = 10;
    const std::vector<int> blob = IntImage({"..###...", ".#####..", "########", ".######.", "...##..."}, w, h,
                                           2, 2);
    std::vector<CPt2D<int>> pts, all, hull;
    // The corners may include more than the hull's vertices but must not miss one; the loop over
    // hull checks this.
    ImgOuterCorners(blob.data(), w, h, CRect<int>(0, 0, w, h), Is(1), &pts);
    for (int i = 0; i < w * h; ++i)
        if (blob[size_t(i)])
            all.emplace_back(i % w, i / w);
    // More than two vertices are required so that the loop below has a real polygon to compare.
    ASSERT_GT(ConvexHull(all.data(), int(all.size()), &hull), 2);
    for (const CPt2D<int>& v : hull)
        EXPECT_NE(std::find(pts.begin(), pts.end(), v), pts.end()) << v.x << "," << v.y;
    // Interior pixels and pixels between two opposite or three spread neighbours are skipped.
    for (const CPt2D<int>& v : Points({{5, 4}, {5, 2}, {7, 5}, {3, 3}, {7, 3}}))
        EXPECT_EQ(std::find(pts.begin(), pts.end(), v), pts.end()) << v.x << "," << v.y;
    EXPECT_TRUE(std::is_sorted(pts.begin(), pts.end()));
}
