/*
 * Checks the bounding shape functions on small images drawn from '#' patterns: upright rectangle,
 * box at a given angle, minimum box, circle, convex hull and polygon. A test places a pattern at a
 * known offset, selects the object by a predicate on pixel values and compares the result with
 * coordinates worked out by hand. Rectangles cover whole pixels and exclude their right and bottom
 * edges, while the other shapes are measured between pixel centres, with a lone pixel as a special
 * case.
 */
#include "Segment/BoundingShape.h"

#include "SegmentTestUtil.h"

#include <gtest/gtest.h>

#include <functional>

using namespace QOR;
using QOR::Test::Is;
using QOR::Test::IntImage;
using QOR::Test::Points;

TEST(BoundingShape, SinglePixel)
{
    const int w = 12, h = 12;
    const CRect<int> all(0, 0, w, h);
    const std::vector<int> dot = IntImage({"#"}, w, h, 5, 7);
    const std::vector<float> fdot(dot.begin(), dot.end());
    EXPECT_EQ(ImgBoundingRect(fdot.data(), w, h, all, bind2nd(std::greater<float>(), 0.5f)), CRect<int>(5, 7, 6, 8));
    CPt2D<double> c;
    double radius = 0, angle = 9;
    CSize2D<double> size;
    ASSERT_TRUE(ImgMinBoundingCircle(dot.data(), w, h, all, Is(1), &c, &radius));
    EXPECT_EQ(c, CPt2D<double>(5, 7));
    // Between centres a lone pixel has no extent, yet the radius is 1 and the box below is 1 x 1,
    // not 0. The angle starts at 9, so the final check shows that it was written.
    EXPECT_EQ(radius, 1.0);
    ASSERT_TRUE(ImgMinBoundingBox(dot.data(), w, h, all, Is(1), &c, &size, &angle));
    EXPECT_EQ(c, CPt2D<double>(5, 7));
    EXPECT_EQ(size, CSize2D<double>(1, 1));
    EXPECT_EQ(angle, 0.0);
}

TEST(BoundingShape, SquareLineAndLShape)
{
    const int w = 16, h = 16;
    const CRect<int> all(0, 0, w, h);
    const std::vector<int> square = IntImage({"###", "###", "###"}, w, h, 10, 10);
    const std::vector<char> bytes(square.begin(), square.end());
    // Pixels 10 to 12 give an exclusive edge at 13; the box further down measures 12 - 10 = 2.
    EXPECT_EQ(ImgBoundingRect(bytes.data(), w, h, all, bind2nd(std::greater<char>(), char(0))),
              CRect<int>(10, 10, 13, 13));
    CPt2D<double> c;
    CSize2D<double> size;
    ASSERT_TRUE(ImgBoundingBox(square.data(), w, h, all, Is(1), 0.0, &c, &size));
    EXPECT_NEAR(c.x, 11.0, 1e-12);
    EXPECT_NEAR(c.y, 11.0, 1e-12);
    EXPECT_NEAR(size.width, 2.0, 1e-12);
    EXPECT_NEAR(size.height, 2.0, 1e-12);
    std::vector<CPt2D<int>> pts;
    EXPECT_EQ(ImgConvexHull(square.data(), w, h, all, Is(1), &pts), 4);
    EXPECT_EQ(ImgMinBoundingPolygon(square.data(), w, h, all, Is(1), &pts), 4);
    // The order matters here: from the top left, clockwise on screen because y grows downwards.
    EXPECT_EQ(pts, Points({{10, 10}, {12, 10}, {12, 12}, {10, 12}}));

    const std::vector<int> line = IntImage({"###"}, w, h, 2, 2);
    EXPECT_EQ(ImgMinBoundingPolygon(line.data(), w, h, all, Is(1), &pts), 2);
    EXPECT_EQ(pts, Points({{2, 2}, {4, 2}}));

    const std::vector<int> ell = IntImage({"#####", "#....", "#....", "#...."}, w, h, 5, 5);
    EXPECT_EQ(ImgMinBoundingPolygon(ell.data(), w, h, all, Is(1), &pts), 5);
    // The outline runs along the one-pixel arm to (9, 5) and back to (6, 5), cuts diagonally to
    // (5, 6) and goes down to (5, 8), so this list is not convex.
    EXPECT_EQ(pts, Points({{5, 5}, {9, 5}, {6, 5}, {5, 6}, {5, 8}}));

    // Two pixels: the trace itself.
    const std::vector<int> pair = IntImage({"##"}, w, h, 0, 0);
    EXPECT_EQ(ImgMinBoundingPolygon(pair.data(), w, h, all, Is(1), &pts), 2);
}

TEST(BoundingShape, NoObjectLeavesOutputsAlone)
{
    const std::vector<int> img(25, 0);
    const CRect<int> all(0, 0, 5, 5);
    const std::vector<signed char> bytes(25, -3);
    // No pixel is below -3, which gives an empty rectangle; in the next call all pixels match and
    // the result is the region itself.
    EXPECT_EQ(ImgBoundingRect(bytes.data(), 5, 5, all, bind2nd(std::less<signed char>(), static_cast<signed char>(-3))),
              CRect<int>(0, 0, 0, 0));
    EXPECT_EQ(ImgBoundingRect(bytes.data(), 5, 5, CRect<int>(1, 2, 4, 4),
                              bind2nd(std::less<signed char>(), static_cast<signed char>(0))),
              CRect<int>(1, 2, 4, 4));
    std::vector<CPt2D<int>> hull = Points({{1, 1}});
    EXPECT_EQ(ImgConvexHull(img.data(), 5, 5, all, Is(1), &hull), 0);
    // The hull call keeps the caller's point, whereas the polygon call at the end empties the same
    // vector.
    EXPECT_EQ(hull.size(), 1u);
    CPt2D<double> c(3, 3);
    CSize2D<double> size(4, 4);
    double angle = 5, radius = 6;
    EXPECT_FALSE(ImgBoundingBox(img.data(), 5, 5, all, Is(1), 0.5, &c, &size));
    EXPECT_FALSE(ImgMinBoundingBox(img.data(), 5, 5, all, Is(1), &c, &size, &angle));
    EXPECT_FALSE(ImgMinBoundingCircle(img.data(), 5, 5, all, Is(1), &c, &radius));
    EXPECT_EQ(c, CPt2D<double>(3, 3));
    EXPECT_EQ(size, CSize2D<double>(4, 4));
    EXPECT_EQ(angle, 5.0);
    EXPECT_EQ(radius, 6.0);
    EXPECT_EQ(ImgMinBoundingPolygon(img.data(), 5, 5, all, Is(1), &hull), 0);
    EXPECT_TRUE(hull.empty());
}

TEST(BoundingShape, RotatedBarGivesItsMinimumBox)
{
    // A bar of 9 x 3 pixels: minimum box between pixel centres 8 x 2 at angle 0.
    const int w = 20, h = 10;
    const std::vector<int> bar = IntImage({"#########", "#########", "#########"}, w, h, 4, 3);
    CPt2D<double> c;
    CSize2D<double> size;
    double angle = 1;
    ASSERT_TRUE(ImgMinBoundingBox(bar.data(), w, h, CRect<int>(0, 0, w, h), Is(1), &c, &size, &angle));
    EXPECT_NEAR(c.x, 8.0, 1e-9);
    EXPECT_NEAR(c.y, 4.0, 1e-9);
    EXPECT_NEAR(size.width, 8.0, 1e-9);
    EXPECT_NEAR(size.height, 2.0, 1e-9);
    EXPECT_NEAR(angle, 0.0, 1e-9);
    double radius = 0;
    ASSERT_TRUE(ImgMinBoundingCircle(bar.data(), w, h, CRect<int>(0, 0, w, h), Is(1), &c, &radius));
    // Half the diagonal of the 8 x 2 box: sqrt(4^2 + 1^2), about 4.123.
    EXPECT_NEAR(radius, std::sqrt(16.0 + 1.0), 1e-9);
}
