/*
 * Checks the conversion of lines, circles, arcs and bulged edges into pixels or points, along with
 * two small helpers for line crossings and flag searches. Pixel walks return their count and
 * replace the output vector, and the clipped forms treat the rectangle as half open. Arc functions
 * share one subdivision, five degrees a step at small radii, which is where the expected counts
 * and middle indices come from. With y pointing down, positive angles run counter-clockwise on the
 * screen, toward negative y from the positive x axis.
 */
#include "Geom2D/Raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace QOR;

using Pix = std::vector<CPt2D<int>>;
using PtsD = std::vector<CPt2D<double>>;

TEST(Raster, BresenhamWalk)
{
    Pix pts;
    // Both ends are included, so the count is the larger of the two extents plus one. At x = 1 the
    // line is exactly halfway between two rows and the walk stays on the starting row.
    EXPECT_EQ(LinePoints(CPt2D<int>(0, 0), CPt2D<int>(4, 2), &pts), 5);
    EXPECT_EQ(pts, (Pix{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}));
    EXPECT_EQ(LinePoints(CPt2D<int>(3, 3), CPt2D<int>(3, 3), &pts), 1);
    EXPECT_EQ(LinePoints(CPt2D<int>(0, 0), CPt2D<int>(0, 5), &pts), 6);
    EXPECT_EQ(pts.back(), CPt2D<int>(0, 5));
    EXPECT_EQ(LinePoints(CPt2D<int>(0, 0), CPt2D<int>(3, 3), &pts), 4);
    EXPECT_EQ(pts, (Pix{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
    EXPECT_EQ(LinePoints(CPt2D<int>(0, 0), CPt2D<int>(-2, -5), &pts), 6);
    EXPECT_EQ(pts, (Pix{{0, 0}, {0, -1}, {-1, -2}, {-1, -3}, {-2, -4}, {-2, -5}}));
}

TEST(Raster, RealWalkRoundsHalfAway)
{
    const CRect<int> big(-100, -100, 100, 100);
    Pix pts;
    // The same segment as in the integer walk, but halves round away from zero here: y = 0.5 at x
    // = 1 gives row 1. The two overloads therefore differ in pixels on ties.
    EXPECT_EQ(LinePoints(CPt2D<double>(0, 0), CPt2D<double>(4, 2), big, &pts), 5);
    EXPECT_EQ(pts, (Pix{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}));
    EXPECT_EQ(LinePoints(CPt2D<double>(0.4, 0.6), CPt2D<double>(2.6, 0.6), big, &pts), 4);
    EXPECT_EQ(pts, (Pix{{0, 1}, {1, 1}, {2, 1}, {3, 1}}));
    EXPECT_EQ(LinePoints(CPt2D<float>(0, 0), CPt2D<float>(4, 2), big, &pts), 5);
    EXPECT_EQ(pts, (Pix{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}));
    // x = -0.5 rounds to -1, away from zero, not up to 0.
    EXPECT_EQ(LinePoints(CPt2D<double>(-0.5, 0), CPt2D<double>(-0.5, -3), big, &pts), 4);
    EXPECT_EQ(pts, (Pix{{-1, 0}, {-1, -1}, {-1, -2}, {-1, -3}}));
}

TEST(Raster, ClippedForms)
{
    const CRect<int> r(0, 0, 10, 10);
    // The leftover point shows that a line outside the rectangle also clears the output.
    Pix pts{{1, 1}};
    EXPECT_EQ(LinePoints(CPt2D<int>(20, 20), CPt2D<int>(30, 25), r, &pts), 0);
    EXPECT_TRUE(pts.empty());
    pts = {{1, 1}};
    // This line runs along x + y = -5 and passes the corner of the rectangle without entering it.
    EXPECT_EQ(LinePoints(CPt2D<double>(-5, 0), CPt2D<double>(0, -5), r, &pts), 0);
    EXPECT_TRUE(pts.empty());
    EXPECT_EQ(LinePoints(CPt2D<int>(-4, -4), CPt2D<int>(0, -1), r, &pts), 0);
    // Column 10 is outside the half-open rectangle, so the pixels run from 5 to 9.
    EXPECT_EQ(LinePoints(CPt2D<int>(5, 5), CPt2D<int>(20, 5), r, &pts), 5);
    EXPECT_EQ(pts.back(), CPt2D<int>(9, 5));
    EXPECT_EQ(LinePoints(CPt2D<float>(5, 5), CPt2D<float>(5, 20), r, &pts), 5);
    EXPECT_EQ(pts.back(), CPt2D<int>(5, 9));
    EXPECT_EQ(LinePoints(CPt2D<double>(-5, 5), CPt2D<double>(20, 5), r, &pts), 10);
    EXPECT_EQ(pts.front(), CPt2D<int>(0, 5));
    EXPECT_EQ(pts.back(), CPt2D<int>(9, 5));
    // The segment form writes the clipped ends back to its argument: y = 50 becomes 9, the last
    // row inside.
    CLine2D<double> s(5, 5, 5, 50);
    EXPECT_EQ(LinePoints(s, r, &pts), 5);
    EXPECT_EQ(s, CLine2D<double>(5, 5, 5, 9));
    // A rectangle of zero width holds no pixels.
    EXPECT_EQ(LinePoints(CPt2D<int>(1, 1), CPt2D<int>(2, 2), CRect<int>(5, 5, 5, 9), &pts), 0);
    // An end that is not a number clips to nothing instead of an absurd walk.
    const double nan = std::nan("");
    for (const CPt2D<double>& bad : {CPt2D<double>(nan, nan), CPt2D<double>(-INFINITY, 5), CPt2D<double>(5, INFINITY)}) {
        SCOPED_TRACE(testing::Message() << bad.x << "," << bad.y);
        pts = {{1, 1}};
        EXPECT_EQ(LinePoints(bad, CPt2D<double>(5, 5), r, &pts), 0);
        EXPECT_TRUE(pts.empty());
        EXPECT_EQ(LinePoints(CPt2D<float>(float(bad.x), float(bad.y)), CPt2D<float>(5, 5), r, &pts), 0);
        CLine2D<double> s2(CPt2D<double>(5, 5), bad);
        EXPECT_EQ(LinePoints(s2, r, &pts), 0);
    }
}

TEST(Raster, CirclePixels)
{
    Pix pts{{7, 7}};
    // Radii of zero and below give no pixels, not even the centre, and still clear the output.
    EXPECT_EQ(CirclePoints(CPt2D<int>(0, 0), 0, &pts), 0);
    EXPECT_TRUE(pts.empty());
    EXPECT_EQ(CirclePoints(CPt2D<int>(0, 0), -3, &pts), 0);
    EXPECT_EQ(CirclePoints(CPt2D<int>(5, 6), 1, &pts), 4);
    // The walk starts at the rightmost pixel and goes toward larger y first.
    EXPECT_EQ(pts, (Pix{{6, 6}, {5, 7}, {4, 6}, {5, 5}}));
    const int counts[] = {12, 16, 24, 28, 32};
    for (int r = 2; r <= 6; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(CirclePoints(CPt2D<int>(10, 20), r, &pts), counts[r - 2]);
        EXPECT_EQ(pts.front(), CPt2D<int>(10 + r, 20));
        EXPECT_EQ(pts[1], CPt2D<int>(10 + r, 21));
        // Collecting the pixels in a set shows that none is emitted twice where mirrored parts of
        // the circle meet.
        const std::set<std::pair<int, int>> unique = [&] {
            std::set<std::pair<int, int>> s;
            for (const auto& p : pts) s.insert({p.x, p.y});
            return s;
        }();
        EXPECT_EQ(unique.size(), pts.size());
        for (size_t i = 0; i < pts.size(); ++i) {
            // The index wraps, so the step from the last pixel to the first is checked too: the
            // ring is closed, with no gap wider than one pixel in x or y.
            const CPt2D<int> d = pts[(i + 1) % pts.size()] - pts[i];
            EXPECT_LE(std::abs(d.x), 1);
            EXPECT_LE(std::abs(d.y), 1);
            const double dist = Distance(pts[i], CPt2D<int>(10, 20));
            EXPECT_LT(std::abs(dist - r), 0.75);
        }
    }
}

TEST(Raster, ArcSegmentsAndEllipseArcs)
{
    // 180 degrees in steps of five make 36; the sign of the sweep does not matter.
    EXPECT_EQ(ArcSegmentCount(kPi, 10), 36);
    EXPECT_EQ(ArcSegmentCount(-kPi, 10), 36);
    // Five-degree steps would give 72 pieces, but a large radius needs more. The circumference is
    // about 31416, so 315 pieces are just under 100 long, where 314 would be just over.
    EXPECT_EQ(ArcSegmentCount(kTwoPi, 5000), 315);
    EXPECT_EQ(ArcSegmentCount(kHalfPi, 1), 18);
    EXPECT_EQ(ArcSegmentCount(0, 10), 0);
    // The cap keeps a huge radius from asking for an unbounded number of points, and a sweep that
    // is not a number gives none.
    EXPECT_EQ(ArcSegmentCount(kPi, 1e300), kMaxArcSegments);
    EXPECT_EQ(ArcSegmentCount(std::nan(""), 1), 0);

    PtsD pts{{9, 9}};
    // An empty sweep returns before touching the output, unlike the pixel walks, which clear it.
    EllipseArc(CPt2D<double>(0, 0), CPt2D<double>(10, 0), 0.5, 0, 0, &pts);
    EXPECT_EQ(pts, (PtsD{{9, 9}}));
    EllipseArc(CPt2D<double>(1, 2), CPt2D<double>(10, 0), 0.5, 0, kHalfPi, &pts);
    // 18 steps make 19 points, as both ends are included. The minor axis is the major one turned
    // toward negative y and halved, so the arc ends at (1, 2 - 5).
    ASSERT_EQ(pts.size(), 19u);
    EXPECT_EQ(pts.front(), CPt2D<double>(11, 2));
    EXPECT_NEAR(pts.back().x, 1, 1e-12);
    EXPECT_NEAR(pts.back().y, -3, 1e-12);
    // With the major axis pointing to negative y, the same turn puts the minor axis on the
    // negative x side.
    EllipseArc(CPt2D<double>(0, 0), CPt2D<double>(0, -10), 0.5, 0, kHalfPi, &pts);
    EXPECT_NEAR(pts.front().y, -10, 1e-12);
    EXPECT_NEAR(pts.back().x, -5, 1e-12);
}

TEST(Raster, BulgeArcs)
{
    PtsD pts;
    // A bulge is the tangent of a quarter of the arc's angle, so 1 means a half circle: 36 steps
    // with 35 inner points, the chord's ends left out. Index 17 is the middle one.
    ASSERT_EQ(GenBulgeVertex(CPt2D<double>(0, 0), CPt2D<double>(2, 0), 1.0, &pts), 35);
    EXPECT_NEAR(pts[17].x, 1, 1e-12);
    EXPECT_NEAR(pts[17].y, 1, 1e-12);
    ASSERT_EQ(GenBulgeVertex(CPt2D<double>(0, 0), CPt2D<double>(2, 0), -1.0, &pts), 35);
    EXPECT_NEAR(pts[17].x, 1, 1e-12);
    EXPECT_NEAR(pts[17].y, -1, 1e-12);
    const int n = GenBulgeVertex(CPt2D<double>(0, 0), CPt2D<double>(2, 0), 0.5, &pts);
    ASSERT_GT(n, 0);
    // Half the chord is 1 and the height 0.5, so the radius is (1 + 0.25) / (2 * 0.5) = 1.25 and
    // the centre lies at y = 0.5 - 1.25 = -0.75.
    for (const auto& p : pts)
        EXPECT_NEAR(Distance(p, CPt2D<double>(1, -0.75)), 1.25, 1e-12);
    // The arc bulges to the +y side of the chord, its middle at (1, 0.5).
    ASSERT_EQ(n, 21);
    EXPECT_NEAR(pts[10].x, 1, 1e-12);
    EXPECT_NEAR(pts[10].y, 0.5, 1e-12);
    // Neither a straight edge nor coinciding ends has inner points to add.
    EXPECT_EQ(GenBulgeVertex(CPt2D<double>(0, 0), CPt2D<double>(2, 0), 0.0, &pts), 0);
    EXPECT_EQ(GenBulgeVertex(CPt2D<double>(1, 1), CPt2D<double>(1, 1), 1.0, &pts), 0);

    const PtsD tri{{0, 0}, {2, 0}, {1, -3}};
    PtsD out;
    EXPECT_EQ(GenBulgeVertex(tri, std::vector<double>{0, 0, 0}, &out), 3);
    EXPECT_EQ(out, tri);
    // A bulge belongs to the edge that leaves its vertex, so the last one bends the closing edge
    // from (1, -3) to (0, 0), and its points follow the three vertices.
    EXPECT_EQ(GenBulgeVertex(tri, std::vector<double>{0, 0, 1}, &out), 3 + 35);
    EXPECT_NEAR(Distance(out[3 + 17], CPt2D<double>(0.5, -1.5)), std::sqrt(10.0) / 2, 1e-12);
    // One bulge per vertex is required; a length mismatch gives nothing and clears the output.
    EXPECT_EQ(GenBulgeVertex(tri, std::vector<double>{0, 0}, &out), 0);
    EXPECT_TRUE(out.empty());
    // A bulge that is not a number counts as a straight edge.
    EXPECT_EQ(GenBulgeVertex(tri, std::vector<double>{0, std::nan(""), 0}, &out), 3);
}

TEST(Raster, ArcThroughThreePoints)
{
    const CPt2D<double> c(0, 0), right(10, 0), up(0, -10), left(-10, 0), down(0, 10);
    PtsD pts;
    // Short way through the upper point: counter-clockwise on the screen, a quarter turn.
    ASSERT_EQ(GenArcVertex(c, right, CPt2D<double>(7.071, -7.071), up, &pts), 18);
    EXPECT_EQ(pts.back(), up);
    EXPECT_LT(pts[8].y, 0);
    // Long way: via the lower half, three quarters ending at up.
    ASSERT_EQ(GenArcVertex(c, right, down, up, &pts), 54);
    EXPECT_GT(pts[17].y, 9.99);
    // The point before the last is one step, five degrees, short of the end, which shows that the
    // steps stay even right up to it.
    EXPECT_NEAR(pts[52].x, -10 * std::sin(kPi / 36), 1e-9);
    EXPECT_NEAR(pts[52].y, -10 * std::cos(kPi / 36), 1e-9);
    // The mirrored long way ends at `to` as well.
    ASSERT_EQ(GenArcVertex(c, right, up, down, &pts), 54);
    EXPECT_LT(pts[17].y, -9.99);
    EXPECT_NEAR(pts[35].x, -10, 1e-9);
    EXPECT_EQ(pts.back(), down);
    // Via the far side of a half turn.
    ASSERT_EQ(GenArcVertex(c, up, left, down, &pts), 36);
    EXPECT_NEAR(pts[17].x, -10, 1e-9);
}

TEST(Raster, RoundedLineIntersectionAndNeighbours)
{
    CPt2D<int> p(9, 9);
    // Each line is given as a, b, c with a * x + b * y = c, so these are x = 2 and y = 3. A result
    // of 1 means one crossing, -1 the same line, 0 no usable crossing and -2 a line whose a and b
    // are both zero.
    EXPECT_EQ(Intersect(1, 0, 2, 0, 1, 3, &p), 1);
    EXPECT_EQ(p, CPt2D<int>(2, 3));
    // The crossing is rounded with halves away from zero: 2.5 to 3 and -2.5 to -3.
    EXPECT_EQ(Intersect(1, 0, 2.5, 0, 1, -2.5, &p), 1);
    EXPECT_EQ(p, CPt2D<int>(3, -3));
    EXPECT_EQ(Intersect(1, 1, 2, 2, 2, 4, &p), -1);
    EXPECT_EQ(Intersect(1, 1, 2, 2, 2, 5, &p), 0);
    // Two distinct vertical lines are parallel, not the same line.
    EXPECT_EQ(Intersect(1, 0, 1, 1, 0, 2, &p), 0);
    EXPECT_EQ(Intersect(0, 0, 1, 1, 0, 2, &p), -2);
    // These lines do cross, but at y = 1e300, which no int can hold, so the result is 0.
    EXPECT_EQ(Intersect(1, 1e-300, 0, 1, 0, 1e300, &p), 0);

    const char flags[] = {0, 1, 0, 1};
    int next = -1;
    EXPECT_TRUE(FindNextNeighbour(flags, 4, 1, &next));
    EXPECT_EQ(next, 3);
    // The search wraps past the end of the array. The starting index does not count as its own
    // neighbour, so a lone flag gives false below.
    EXPECT_TRUE(FindNextNeighbour(flags, 4, 3, &next));
    EXPECT_EQ(next, 1);
    const char one[] = {0, 1, 0, 0};
    EXPECT_FALSE(FindNextNeighbour(one, 4, 1, &next));
    EXPECT_EQ(next, 1);
    const char none[] = {0, 0};
    EXPECT_FALSE(FindNextNeighbour(none, 2, 7, &next));
}
