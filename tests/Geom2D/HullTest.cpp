/*
 * Checks the hull, bounding box, bounding circle, Delaunay and k-d partition calls on small
 * hand-worked sets, then on random points and regular grids. Triangles, and hulls asked for as
 * ints, come back as indices into the input array, so the checks look the coordinates up again
 * through pts. ExpectValidTriangulation ties two of the routines together: it runs ConvexHull on
 * the same points and demands that the triangles cover that hull, so a failure there can come from
 * either one. EmptyCircumcircles adds the Delaunay property itself, which a valid tiling need not
 * have. The tests share no mutable state and can run in any order.
 */
#include "Geom2D/Hull.h"
#include "Geom2D/Nearest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <utility>

using namespace QOR;

// The pivot is (0, 0), and the list begins with point 4, its predecessor on the hull, before going
// on to 0, 1 and 2. Point 3 at (5, 10) lies on the edge from 2 to 4, so it is dropped and the
// count is 4, not 5. The id order is pinned exactly: a change that starts the walk elsewhere fails
// even if the shape is the same.
TEST(Hull, GrahamScanStartsBeforeThePivotAndSkipsCollinearPoints)
{
    const std::vector<CPt2D<int>> pts = {{0, 0}, {10, 0}, {10, 10}, {5, 10}, {0, 10}};
    std::vector<int> ids;
    EXPECT_EQ(ConvexHull(pts.data(), 5, &ids), 4);
    EXPECT_EQ(ids, (std::vector<int>{4, 0, 1, 2}));

    std::vector<CPt2D<float>> fpts = {{0, 0}, {10, 0}, {10, 10}, {5, 10}, {0, 10}};
    std::vector<CPt2D<float>> hull;
    ConvexHull(fpts.data(), 5, &hull);
    ASSERT_EQ(hull.size(), 4u);
    // For this vertex order the textbook sum of x0 * y1 - x1 * y0 is +200, so the check also fixes
    // the sign convention of Area2, not just the direction of the hull.
    EXPECT_LT(Area2(hull.data(), 4), 0);  // negative Area2: clockwise on the screen
}

TEST(Hull, DegenerateSets)
{
    // The hull member holds the expected indices into pts. Four collinear points keep just their
    // two extremes, the far end (9, 9) first and the pivot (0, 0) second; coinciding points shrink
    // to a single entry.
    struct Case { std::vector<CPt2D<double>> pts; std::vector<int> hull; };
    const Case cases[] = {
        {{{3, 4}}, {0}},
        {{{0, 0}, {5, 5}, {2, 2}, {9, 9}}, {3, 0}},
        {{{1, 1}, {1, 1}}, {1}},
        {{{1, 1}, {1, 1}, {1, 1}}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pts.size());
        std::vector<int> ids;
        ConvexHull(c.pts.data(), static_cast<int>(c.pts.size()), &ids);
        ASSERT_EQ(ids.size(), c.hull.size());
        // Coordinates are compared rather than ids, so with repeated points any of the equal
        // copies is accepted as the hull's representative.
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(c.pts[ids[i]], c.pts[c.hull[i]]);
    }
    // The stale 7 shows that an empty input clears the output vector instead of leaving it alone.
    // The cast is needed because a bare nullptr gives the template no coordinate type to deduce.
    std::vector<int> ids{7};
    EXPECT_EQ(ConvexHull(static_cast<const CPt2D<int>*>(nullptr), 0, &ids), 0);
    EXPECT_TRUE(ids.empty());
}

TEST(Hull, HullRingKeepsHoles)
{
    // The hole goes in before the hull is computed, so the test can see that just the outer rim is
    // replaced. The 4 x 4 hull has area 16 and the triangular hole 0.5, hence 15.5 for the whole
    // ring; the input point (2, 1) is interior and adds no vertex.
    CRing2D<double> ring;
    ring.AddIRim(std::vector<CPt2D<double>>{{1, 1}, {2, 1}, {2, 2}});
    const std::vector<CPt2D<double>> pts = {{0, 0}, {4, 0}, {2, 1}, {4, 4}, {0, 4}};
    EXPECT_EQ(ConvexHullRing(pts.data(), 5, &ring), 4);
    EXPECT_EQ(ring.CountIRim(), 1);
    EXPECT_DOUBLE_EQ(ring.Area(), 16 - 0.5);
}

TEST(Hull, MinBoundingBoxOfTurnedRectangles)
{
    // The turns cover both an angle that is reported unchanged and one that must be folded: 2.5
    // lies above 3 * pi / 4 (about 2.356) and so comes back as 2.5 - pi, about -0.642.
    for (double turn : {0.3, 2.5, 1.0, -0.5}) {
        SCOPED_TRACE(turn);
        std::vector<CPt2D<double>> r = {{-10, -5}, {10, -5}, {10, 5}, {-10, 5}};
        // Turning about the origin before shifting keeps the centre at (100, 50) for each turn, so
        // the expected centre needs no trigonometry.
        for (CPt2D<double>& p : r) {
            p.Rotate(turn, CPt2D<double>(0, 0));
            p += CPt2D<double>(100, 50);
        }
        CPt2D<double> c;
        CSize2D<double> s;
        double a = 0;
        ASSERT_TRUE(MinBoundingBox(r.data(), 4, &c, &s, &a));
        EXPECT_NEAR(c.x, 100, 1e-9);
        EXPECT_NEAR(c.y, 50, 1e-9);
        EXPECT_NEAR(s.width, 20, 1e-9);
        EXPECT_NEAR(s.height, 10, 1e-9);
        // A rectangle looks the same after half a turn, so its angle is known only modulo pi. The
        // two loops bring the expected value into [-pi/4, 3 * pi/4), the range the result is
        // compared in. Width stays paired with the 20-long side, which is why a quarter turn can't
        // be folded away as well.
        double expect = turn;
        while (expect >= 3 * kPi / 4) expect -= kPi;
        while (expect < -kPi / 4) expect += kPi;
        EXPECT_NEAR(a, expect, 1e-9);
    }
}

TEST(Hull, MinBoundingBoxSmallCases)
{
    CPt2D<double> c;
    CSize2D<double> s;
    // Starts at a nonzero value so that the later comparisons with 0 prove the angle was really
    // written.
    double a = 9;
    const std::vector<CPt2D<int>> sq = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    ASSERT_TRUE(MinBoundingBox(sq.data(), 4, &c, &s, &a));
    EXPECT_EQ(c, CPt2D<double>(5, 5));
    EXPECT_EQ(s, CSize2D<double>(10, 10));
    EXPECT_EQ(a, 0);
    // A lone point gets a 1 x 1 box, while two points on a horizontal line keep a true height of
    // 0. Code that divides by the size must therefore still expect zero.
    const std::vector<CPt2D<float>> one = {{3, 4}};
    ASSERT_TRUE(MinBoundingBox(one.data(), 1, &c, &s, &a));
    EXPECT_EQ(c, CPt2D<double>(3, 4));
    EXPECT_EQ(s, CSize2D<double>(1, 1));
    EXPECT_EQ(a, 0);
    const std::vector<CPt2D<float>> two = {{0, 0}, {10, 0}};
    ASSERT_TRUE(MinBoundingBox(two.data(), 2, &c, &s, &a));
    EXPECT_EQ(c, CPt2D<double>(5, 0));
    EXPECT_EQ(s, CSize2D<double>(10, 0));
    EXPECT_EQ(a, 0);
    // On empty input the call returns false and must leave the centre as the caller set it.
    c = CPt2D<double>(7, 7);
    EXPECT_FALSE(MinBoundingBox(static_cast<const CPt2D<float>*>(nullptr), 0, &c, &s, &a));
    EXPECT_EQ(c, CPt2D<double>(7, 7));
}

TEST(Hull, BoundingBoxAtAngleZero)
{
    // At angle 0 the box is the plain extent: x runs from 1 to 7 and y from 2 to 12, giving centre
    // (4, 7) and size 6 x 10.
    const std::vector<CPt2D<int>> pts = {{1, 2}, {7, 3}, {4, 12}};
    CPt2D<double> c;
    CSize2D<double> s;
    EXPECT_TRUE(BoundingBox(pts.data(), 3, 0, &c, &s));
    EXPECT_EQ(c, CPt2D<double>(4, 7));
    EXPECT_EQ(s, CSize2D<double>(6, 10));
}

TEST(Hull, MinBoundingCircle)
{
    CPt2D<double> c;
    double r = 0;
    // One point yields radius 1 rather than 0, matching the 1 x 1 box of MinBoundingBox. For two
    // points the circle has the segment as its diameter: (0, 0) to (6, 8) is 10 long, so the
    // radius is 5.
    const std::vector<CPt2D<int>> one = {{5, 5}};
    ASSERT_TRUE(MinBoundingCircle(one.data(), 1, &c, &r));
    EXPECT_EQ(r, 1);
    const std::vector<CPt2D<int>> two = {{0, 0}, {6, 8}};
    ASSERT_TRUE(MinBoundingCircle(two.data(), 2, &c, &r));
    EXPECT_EQ(c, CPt2D<double>(3, 4));
    EXPECT_EQ(r, 5);
    // Acute triangle: the circumcircle.
    const std::vector<CPt2D<double>> acute = {{0, 0}, {10, 0}, {5, 8}};
    ASSERT_TRUE(MinBoundingCircle(acute.data(), 3, &c, &r));
    EXPECT_NEAR(Distance(c, CPt2D<double>(0, 0)), r, 1e-9);
    EXPECT_NEAR(Distance(c, CPt2D<double>(5, 8)), r, 1e-9);
    EXPECT_NEAR(c.x, 5, 1e-9);
    // Obtuse triangle: the circle on the longest side.
    const std::vector<CPt2D<float>> obtuse = {{0, 0}, {10, 0}, {5, 1}};
    ASSERT_TRUE(MinBoundingCircle(obtuse.data(), 3, &c, &r));
    EXPECT_NEAR(c.x, 5, 1e-6);
    EXPECT_NEAR(c.y, 0, 1e-6);
    EXPECT_NEAR(r, 5, 1e-6);
    // Random sets: every point inside, and at least two on the circle.
    std::mt19937 rng(5);
    // Integer coordinates keep the inputs exact, so the 1e-9 slack below has to absorb just the
    // rounding in the centre, radius and distances.
    std::uniform_int_distribution<int> u(-100, 100);
    for (int trial = 0; trial < 20; ++trial) {
        std::vector<CPt2D<int>> pts(30);
        for (auto& p : pts) p = CPt2D<int>(u(rng), u(rng));
        ASSERT_TRUE(MinBoundingCircle(pts.data(), 30, &c, &r));
        // A smallest enclosing circle is held by at least two points; if fewer touched it, it
        // could still shrink. Counting them catches a circle that contains everything but is too
        // large, which the inside check alone would pass.
        int onCircle = 0;
        for (auto& p : pts) {
            const double d = Distance(CPt2D<double>(p.x, p.y), c);
            EXPECT_LE(d, r + 1e-9);
            onCircle += std::fabs(d - r) < 1e-9;
        }
        EXPECT_GE(onCircle, 2);
    }
}

namespace {

// Checks that the triangles tile the convex hull of the points: every triangle turns the same
// way ((b - a) x (c - a) < 0), each directed edge is used once, every inner edge twice (once
// each way) and the areas add up to the hull's area.
template <class T>
void ExpectValidTriangulation(const std::vector<CPt2D<T>>& pts, const std::vector<int>& tris)
{
    // Whole triples are required first, because the loop below reads tris[t + 2] without a bound
    // check. A failed ASSERT leaves this helper only; the calling test carries on after it.
    ASSERT_EQ(tris.size() % 3, 0u);
    std::map<std::pair<int, int>, int> used;
    double area = 0;
    for (size_t t = 0; t < tris.size(); t += 3) {
        const CPt2D<T>& a = pts[tris[t]];
        const CPt2D<T>& b = pts[tris[t + 1]];
        const CPt2D<T>& c = pts[tris[t + 2]];
        // Converting to double before subtracting keeps int coordinates from overflowing in the
        // differences and products.
        const double cr = (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
        ASSERT_LT(cr, 0);
        // cr is negative here, so subtracting half of it adds the triangle's positive area.
        area -= cr / 2;
        // The third step wraps round to close the triangle, from c back to a. The map creates a
        // missing count as 0, so the first use of a directed edge gives 1; a second triangle on
        // the same side of that edge gives 2 and fails.
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(++used[std::make_pair(tris[t + k], tris[t + (k + 1) % 3])], 1);
    }
    std::vector<int> hull;
    ConvexHull(pts.data(), static_cast<int>(pts.size()), &hull);
    std::vector<CPt2D<T>> hp;
    for (int id : hull) hp.push_back(pts[id]);
    // Area2 is twice the signed area, hence the absolute value and the halving. Overlaps or gaps
    // change the triangle sum; the tolerance grows with the area so that large outlines aren't
    // failed for rounding.
    EXPECT_NEAR(area, std::fabs(Area2(hp.data(), static_cast<int>(hp.size()))) / 2, 1e-6 * (1 + area));
    // Edges without a twin lie on the hull boundary.
    for (const auto& [edge, count] : used) {
        // An edge that is also used in the opposite direction is shared by two triangles and needs
        // no further test.
        if (used.count({edge.second, edge.first}))
            continue;
        const CPt2D<T>& a = pts[edge.first];
        const CPt2D<T>& b = pts[edge.second];
        int code = 0;
        // Looks for one hull edge p-q whose line carries both ends of the open edge. Testing a and
        // b against the same hull edge matters: two points on different sides of the hull would
        // otherwise pass although the edge between them cuts through the interior.
        for (size_t k = 0; k < hp.size() && code == 0; ++k) {
            const CPt2D<T>& p = hp[k];
            const CPt2D<T>& q = hp[(k + 1) % hp.size()];
            const double ca = (double(q.x) - p.x) * (double(a.y) - p.y) - (double(q.y) - p.y) * (double(a.x) - p.x);
            const double cb = (double(q.x) - p.x) * (double(b.y) - p.y) - (double(q.y) - p.y) * (double(b.x) - p.x);
            code = ca == 0 && cb == 0;
        }
        EXPECT_EQ(code, 1) << "open edge inside the hull";
    }
}

}  // namespace

TEST(Delaunay, SmallCases)
{
    // The leftover entry shows that a call yielding no triangles empties the vector.
    std::vector<int> tris{1};
    const std::vector<CPt2D<int>> two = {{0, 0}, {1, 1}};
    EXPECT_EQ(DelaunayTriangulation(two.data(), 2, &tris), 0);
    EXPECT_TRUE(tris.empty());
    // Exactly three points give the triangle 0, 1, 2 even when they are collinear, whereas four
    // collinear points give none. Callers can't take a returned triangle to have nonzero area.
    const std::vector<CPt2D<int>> line = {{0, 0}, {1, 1}, {2, 2}};
    EXPECT_EQ(DelaunayTriangulation(line.data(), 3, &tris), 1);
    EXPECT_EQ(tris, (std::vector<int>{0, 1, 2}));
    const std::vector<CPt2D<int>> line4 = {{0, 0}, {1, 1}, {2, 2}, {5, 5}};
    EXPECT_EQ(DelaunayTriangulation(line4.data(), 4, &tris), 0);
    // Four cocircular corners: two triangles, the first three points forming one of them.
    const std::vector<CPt2D<float>> sq = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    ASSERT_EQ(DelaunayTriangulation(sq.data(), 4, &tris), 2);
    ExpectValidTriangulation(sq, tris);
    bool has012 = false;
    for (int t = 0; t < 2; ++t) {
        // Each corner id sets its own bit, so corners 0, 1 and 2 in any order give 1 + 2 + 4 = 7.
        int mask = 0;
        for (int k = 0; k < 3; ++k) mask |= 1 << tris[3 * t + k];
        has012 = has012 || mask == 7;
    }
    EXPECT_TRUE(has012);
    // The same square with its list starting at another corner, so the result can't depend on
    // which point comes first.
    const std::vector<CPt2D<float>> sq2 = {{0, 10}, {0, 0}, {10, 0}, {10, 10}};
    ASSERT_EQ(DelaunayTriangulation(sq2.data(), 4, &tris), 2);
    ExpectValidTriangulation(sq2, tris);
}

namespace {

// No point lies strictly inside the circle through any triangle (exact for small int points).
bool EmptyCircumcircles(const std::vector<CPt2D<int>>& pts, const std::vector<int>& tris)
{
    for (size_t t = 0; t < tris.size(); t += 3) {
        const CPt2D<int>& a = pts[tris[t]];
        const CPt2D<int>& b = pts[tris[t + 1]];
        const CPt2D<int>& c = pts[tris[t + 2]];
        for (const CPt2D<int>& d : pts) {
            // Moving d to the origin turns the in-circle test into a 3 x 3 determinant. When d is
            // a corner of the triangle the determinant is exactly 0, so the strict comparison lets
            // the triangle's own corners and cocircular points through.
            const long long ax = a.x - d.x, ay = a.y - d.y, bx = b.x - d.x, by = b.y - d.y, cx = c.x - d.x,
                            cy = c.y - d.y;
            // Triangles turn clockwise on the screen, so a point inside gives a negative value.
            if ((ax * ax + ay * ay) * (bx * cy - cx * by) - (bx * bx + by * by) * (ax * cy - cx * ay) +
                    (cx * cx + cy * cy) * (ax * by - bx * ay) < 0)
                return false;
        }
    }
    return true;
}

}  // namespace

// Four points off one circle have one Delaunay diagonal, even when it does not give the
// triangle of the first three points (that choice is only for four points on one circle).
TEST(Delaunay, FourPointsOffOneCircleKeepTheirDelaunayDiagonal)
{
    // In each case the fourth point is inside the circle through the first three, so triangle 0,
    // 1, 2 is ruled out. For the first case that circle is x² + y² - 11x + 3y = 0, and (3, 3)
    // gives 18 - 33 + 9 = -6, which is inside; the diagonal must join points 1 and 3.
    const std::vector<CPt2D<int>> cases[] = {
        {{0, 0}, {1, 2}, {2, 3}, {3, 3}},
        {{3, 3}, {1, 0}, {0, 1}, {0, 2}},
        {{0, 3}, {0, 0}, {3, 0}, {3, 2}},
    };
    for (const std::vector<CPt2D<int>>& pts : cases) {
        SCOPED_TRACE(pts[1].x * 10 + pts[1].y);
        std::vector<int> tris;
        ASSERT_EQ(DelaunayTriangulation(pts.data(), 4, &tris), 2);
        ExpectValidTriangulation(pts, tris);
        EXPECT_TRUE(EmptyCircumcircles(pts, tris));
    }
}

TEST(Delaunay, RandomPointsHaveEmptyCircumcircles)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> u(0, 1000);
    std::vector<CPt2D<int>> pts(300);
    for (auto& p : pts) p = CPt2D<int>(u(rng), u(rng));
    pts.push_back(pts[5]);  // a repeated point is used once
    std::vector<int> tris;
    const int nt = DelaunayTriangulation(pts.data(), static_cast<int>(pts.size()), &tris);
    ASSERT_GT(nt, 0);
    ExpectValidTriangulation(pts, tris);
    for (int t = 0; t < nt; ++t) {
        const CPt2D<int>& a = pts[tris[3 * t]];
        const CPt2D<int>& b = pts[tris[3 * t + 1]];
        const CPt2D<int>& c = pts[tris[3 * t + 2]];
        for (const CPt2D<int>& d : pts) {
            // Coordinates stay within 0 to 1000, so the determinant is below about 1.2e13 and is
            // exact in floating point. That is what allows a comparison with 0 without a
            // tolerance.
            const long double ax = a.x - d.x, ay = a.y - d.y, bx = b.x - d.x, by = b.y - d.y, cx = c.x - d.x,
                              cy = c.y - d.y;
            const long double det = (ax * ax + ay * ay) * (bx * cy - cx * by) -
                                    (bx * bx + by * by) * (ax * cy - cx * ay) +
                                    (cx * cx + cy * cy) * (ax * by - bx * ay);
            ASSERT_GE(det, 0) << "a point inside a circumcircle";
        }
    }
}

TEST(Delaunay, GridsOfCocircularPointsTileWithoutOverlap)
{
    // The four corners of each grid cell share a circle, so either diagonal is valid and the test
    // checks the count and the tiling, not particular triangles. There are (nx - 1)² cells with
    // two triangles each: 8 for nx = 3 and 242 for nx = 12.
    for (int nx : {3, 5, 12}) {
        SCOPED_TRACE(nx);
        std::vector<CPt2D<int>> pts;
        for (int y = 0; y < nx; ++y)
            for (int x = 0; x < nx; ++x)
                pts.push_back(CPt2D<int>(x * 3, y * 3));
        std::vector<int> tris;
        const int nt = DelaunayTriangulation(pts.data(), static_cast<int>(pts.size()), &tris);
        EXPECT_EQ(nt, 2 * (nx - 1) * (nx - 1));
        ExpectValidTriangulation(pts, tris);
        // A regular polygon: all points on one circle, plus the centre.
        std::vector<CPt2D<float>> ring;
        // Pushes 4 * nx rim points, 12 for nx = 3. Rounding to float moves them slightly off the
        // true circle, which makes the in-circle decisions nearly tied.
        for (int k = 0; k < 4 * nx; ++k)
            ring.push_back(CPt2D<float>(float(100 * std::cos(k * kTwoPi / (4 * nx))),
                                        float(100 * std::sin(k * kTwoPi / (4 * nx)))));
        std::vector<int> rt;
        DelaunayTriangulation(ring.data(), static_cast<int>(ring.size()), &rt);
        ExpectValidTriangulation(ring, rt);
    }
}

TEST(Hull, KDTreePartitionLinesInPreorder)
{
    const std::vector<CPt2D<int>> pts = {{2, 3}, {8, 1}, {5, 7}};
    // ConstructKDTree hands back a raw pointer, and the test takes ownership of the root.
    std::unique_ptr<CKDNode<int, 2>> root(ConstructKDTree(pts.data(), 3));
    ASSERT_TRUE(root);
    std::vector<CLine2D<int>> lines;
    // Each node cuts just the cell its parent left it. The root at x = 5 spans the full height;
    // (2, 3) then cuts at y = 3 from x = 0 to 5, and (8, 1) at y = 1 from 5 to 10. Leaves
    // contribute a line too, hence three lines for three points.
    KDTreePartition(root.get(), CRect<int>(0, 0, 10, 10), &lines);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], CLine2D<int>(5, 0, 5, 10));   // the median x splits first
    EXPECT_EQ(lines[1], CLine2D<int>(0, 3, 5, 3));    // left child splits along y
    EXPECT_EQ(lines[2], CLine2D<int>(5, 1, 10, 1));
}
