/*
 * Checks the geometric helpers on points, segments, triangles, polygons, boxes and closed triangle
 * soups. Most cases are small tables with hand-made coordinates, chosen to hit the borders between
 * results: a foot at a segment's end, a crossing at a vertex, a point on a diagonal. Several
 * helpers return codes, and the tables pin down what those codes mean. Degenerate input has a
 * fixed answer as well, and some tests check what happens to the output arguments then.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Mesh/Geom3D.h"
#include "Mesh/TriMesh.h"
#include "MeshFixtures.h"

using namespace QOR;
using Pt = CPt3D<float>;

// The foot of the perpendicular is held to the segment, so a point beyond an end is measured to
// that end.
TEST(Geom3D, DistanceToSegment)
{
    const CLine3D<float> seg(0, 0, 0, 10, 0, 0);
    Pt nearest;
    EXPECT_DOUBLE_EQ(DistPtSeg(Pt(5, 3, 4), seg, &nearest), 5.0);
    EXPECT_EQ(nearest, Pt(5, 0, 0));
    // The foot would be at x = -3, so the start is nearest: offsets 3 and 4 give 5.
    EXPECT_DOUBLE_EQ(DistPtSeg(Pt(-3, 4, 0), seg, &nearest), 5.0);
    EXPECT_EQ(nearest, Pt(0, 0, 0));
    EXPECT_DOUBLE_EQ(DistPtSeg(Pt(13, 4, 0), seg, &nearest), 5.0);
    EXPECT_EQ(nearest, Pt(10, 0, 0));
    EXPECT_DOUBLE_EQ(DistPtSeg(Pt(10, 2, 0), seg, &nearest), 2.0);   // foot exactly at the end
    // A segment of no length acts as its one point: offsets 0, 2, 2 give the root of 8, with no
    // division by the zero length.
    EXPECT_DOUBLE_EQ(DistPtSeg(Pt(1, 2, 2), CLine3D<float>(1, 0, 0, 1, 0, 0), &nearest), std::sqrt(8.0));
    EXPECT_EQ(nearest, Pt(1, 0, 0));
    CPt3D<double> nd;
    // The foot at z = 3 lies past the end at z = 2, so the distance is the root of 25 + 1.
    EXPECT_DOUBLE_EQ(DistPtSeg(CPt3D<double>(0, 5, 3), CPt3D<double>(0, 0, 0), CPt3D<double>(0, 0, 2), &nd),
                     std::sqrt(26.0));
    EXPECT_EQ(nd, CPt3D<double>(0, 0, 2));
}

TEST(Geom3D, PlanesNormalsAndIntegerMeasures)
{
    // The 7 is a marker: two equal points have no bisecting plane, and the refusal must leave d as
    // it was.
    double a, b, c, d = 7;
    EXPECT_FALSE(BisectingPlane(CPt3D<double>(1, 2, 3), CPt3D<double>(1, 2, 3), &a, &b, &c, &d));
    EXPECT_EQ(d, 7);
    ASSERT_TRUE(BisectingPlane(CPt3D<double>(2, 0, 0), CPt3D<double>(0, 0, 0), &a, &b, &c, &d));
    EXPECT_EQ(a, 2);
    EXPECT_EQ(d, 2);   // the plane x = 1

    EXPECT_TRUE(Collinear(CPt3D<int>(0, 0, 0), CPt3D<int>(1, 2, 3), CPt3D<int>(-2, -4, -6)));
    EXPECT_FALSE(Collinear(CPt3D<int>(0, 0, 0), CPt3D<int>(1, 2, 3), CPt3D<int>(1, 2, 4)));
    // Float points exactly: one last bit off the line counts, a repeated point is on it, and a
    // difference double cannot hold gives false.
    const Pt o(0, 0, 0), q(0.1f, 0.3f, 0.7f);
    EXPECT_TRUE(Collinear(o, q, Pt(2 * q.x, 2 * q.y, 2 * q.z)));
    // The next float after 2 q.y is the smallest possible departure from the line, so a test with
    // a tolerance would wrongly pass it.
    EXPECT_FALSE(Collinear(o, q, Pt(2 * q.x, std::nextafter(2 * q.y, 1.0f), 2 * q.z)));
    EXPECT_TRUE(Collinear(q, q, Pt(5, -1, 2)));
    // All three lie on the x axis, yet 1e30 - 1e-30 needs more digits than double has, and the
    // answer is then false.
    EXPECT_FALSE(Collinear(Pt(1e30f, 0, 0), Pt(1e-30f, 0, 0), Pt(0, 0, 0)));
    // The normal is the plain cross product, not scaled to length 1: 2 * 3 = 6, twice the
    // triangle's area.
    EXPECT_EQ(NormalVector(CPt3D<int>(0, 0, 0), CPt3D<int>(2, 0, 0), CPt3D<int>(0, 3, 0)), CPt3D<int>(0, 0, 6));
    EXPECT_EQ(NormalVector(Pt(0, 0, 0), Pt(2, 0, 0), Pt(0, 3, 0)), Pt(0, 0, 6));
    const Pt square[] = {{0, 0, 5}, {0, 1, 5}, {1, 1, 5}, {1, 0, 5}};
    // Seen from above, these corners run clockwise, so the normal points down.
    EXPECT_EQ(NormalVector(square, 4), Pt(0, 0, -1));
    EXPECT_EQ(NormalVector(square, 0), Pt(0, 0, 0));
    EXPECT_EQ(Centroid(square, 4), Pt(0.5f, 0.5f, 5));
    const Pt single(1, 2, 3);
    EXPECT_EQ(Centroid(&single, 1), single);
}

TEST(Geom3D, BoundingSphere)
{
    CPt3D<double> c;
    double r = -1;
    const float one[] = {1, 2, 3};
    // The count is of floats, not of points: 3 is one point and 6 is two.
    BoundingSphere(one, 3, &c, &r);
    EXPECT_EQ(c, CPt3D<double>(1, 2, 3));
    EXPECT_EQ(r, 0);
    const float two[] = {0, 0, 0, 4, 0, 0};
    BoundingSphere(two, 6, &c, &r);
    EXPECT_EQ(c, CPt3D<double>(2, 0, 0));
    EXPECT_EQ(r, 2);
    const std::vector<float> torus = MeshFixtures::Torus(16, 8);
    BoundingSphere(torus.data(), int(torus.size()), &c, &r);
    for (size_t i = 0; i + 2 < torus.size(); i += 3)
        EXPECT_LE(Distance(CPt3D<double>(torus[i], torus[i + 1], torus[i + 2]), c), r + 1e-9);
    // A huge sphere would also contain all the points, so an upper bound keeps the result tight.
    EXPECT_LT(r, 4.5);
}

// The box holds voxels 0 to 9, so a segment leaving on the high side is cut at 9, not at 10. One
// that only touches the corner (0, 0) shrinks to a point and still counts as a hit.
TEST(Geom3D, SegmentClippedToVoxelBox)
{
    const CCube<int> box(0, 0, 0, 10, 10, 10);
    struct Case { CLine3D<float> in; bool ok; CLine3D<float> out; };
    const Case cases[] = {
        {{1, 1, 1, 9, 9, 9}, true, {1, 1, 1, 9, 9, 9}},
        {{-5, 5, 5, 15, 5, 5}, true, {0, 5, 5, 9, 5, 5}},
        {{15, 5, 5, -5, 5, 5}, true, {9, 5, 5, 0, 5, 5}},
        {{-1, 1, 5, 1, -1, 5}, true, {0, 0, 5, 0, 0, 5}},
        {{-5, -5, 5, 15, -5, 5}, false, {-5, -5, 5, 15, -5, 5}},
        {{5, 5, 5, 5, 5, 20}, true, {5, 5, 5, 5, 5, 9}},
    };
    for (const Case& c : cases) {
        CLine3D<float> s = c.in;
        EXPECT_EQ(IntsecLnCube(box, &s), c.ok);
        // Also checked for the miss, where the segment must come back unchanged.
        EXPECT_EQ(s, c.out) << s.start.x << " " << s.start.y << " " << s.start.z << " / " << s.end.x << " " << s.end.y
                            << " " << s.end.z;
    }
}

TEST(Geom3D, TriangleAndPolygonAgainstPlanes)
{
    // The edge from (2, 0, 1) to (0, 2, -1) meets z = 0 halfway, at (1, 1, 0).
    const CPt3D<double> tri[3] = {{0, 0, 0}, {2, 0, 1}, {0, 2, -1}};
    CLine3D<float> s;
    // The plane z = 0 through corner 0 and across the opposite edge.
    ASSERT_TRUE(IntsecTriPl(tri, CPt3D<double>(0, 0, 1), CPt3D<double>(0, 0, 0), &s));
    EXPECT_EQ(s, CLine3D<float>(0, 0, 0, 1, 1, 0));
    const CPt3D<double> flat[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // A triangle lying in the plane shares an area with it, not one segment, and is reported as no
    // cut.
    EXPECT_FALSE(IntsecTriPl(flat, CPt3D<double>(0, 0, 1), CPt3D<double>(0, 0, 0), &s));
    EXPECT_FALSE(IntsecTriPl(tri, CPt3D<double>(0, 0, 1), CPt3D<double>(0, 0, 5), &s));

    const Pt square[] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    struct Case { Pt a, b; int code; };
    // Positive codes combine two facts. Hits inside the polygon start at 1, on an edge at 4 and on
    // a vertex at 7; add 1 if the segment's start lies on the plane, or 2 if its end does. So a
    // start on an edge gives 4 + 1 = 5. Zero is a miss, -1 a segment within the plane and -2 a
    // segment of no length.
    const Case cases[] = {
        {{1, 1, -1}, {1, 1, 1}, 1}, {{1, 0, -1}, {1, 0, 1}, 4}, {{0, 0, -1}, {0, 0, 1}, 7},
        {{1, 1, 0}, {1, 1, 1}, 2}, {{2, 1, 0}, {2, 1, 1}, 5}, {{2, 2, 0}, {5, 5, 5}, 8},
        {{1, 1, 1}, {1, 1, 0}, 3}, {{1, 1, 1}, {3, 3, 3}, 0}, {{5, 5, -1}, {5, 5, 1}, 0},
        {{0, 0, 0}, {1, 0, 0}, -1}, {{1, 1, 1}, {1, 1, 1}, -2},
    };
    for (const Case& c : cases) {
        Pt x;
        EXPECT_EQ(IntsecSegPy3D(c.a, c.b, square, 4, &x), c.code) << c.a.x << " " << c.a.y << " " << c.a.z;
    }
}

// The results are 0 outside, 1 inside, 2 on a face, 3 on a triangle's edge and 4 on a vertex.
TEST(Geom3D, PointInClosedSoup)
{
    const std::vector<float> cube = MeshFixtures::Box(0, 0, 0, 10, 10, 10);
    const CCube<float> box(0, 0, 0, 10, 10, 10);
    struct Case { CPt3D<int> p; int result; };
    // The point (3, 7, 0) gives 3 because it lies on the diagonal x + y = 10 that splits the
    // square, while (4, 4, 0) is off it. The point (5, 5, 10) is on the surface but gives 0, as
    // the box excludes its high faces.
    const Case cases[] = {
        {{5, 5, 5}, 1}, {{4, 4, 0}, 2}, {{3, 7, 0}, 3}, {{0, 0, 0}, 4}, {{5, 5, 10}, 0}, {{11, 5, 5}, 0},
        {{5, 5, 1}, 1}, {{9, 9, 9}, 1}, {{0, 3, 4}, 2}, {{0, 5, 5}, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointInMesh(cube.data(), int(cube.size()), box, c.p), c.result) << c.p.x << c.p.y << c.p.z;
    // Eight floats are less than one triangle, which needs nine.
    EXPECT_EQ(PointInMesh(cube.data(), 8, box, CPt3D<int>(5, 5, 5)), 0);
    // The number selects a direction, and the end must lie beyond the box so that the ray leaves
    // it: here z = 11 is past 10, and below x = -1 is under 0.
    EXPECT_EQ(RayEnd(5, box, Pt(1, 2, 3)), CLine3D<float>(Pt(1, 2, 3), Pt(1, 3, 11)));
    EXPECT_EQ(RayEnd(18, box, Pt(1, 2, 3)), CLine3D<float>(Pt(1, 2, 3), Pt(-1, 1, 3)));
}

TEST(Geom3D, ArcInA3DPlane)
{
    // A quarter circle in the plane x = 2, about (2, 0, 0) from (2, 1, 0) to (2, 0, 1).
    const double h = std::sqrt(0.5);
    std::vector<CPt3D<double>> arc;
    // Two arcs join the end points on this circle; the third argument, a point at 45 degrees,
    // picks the short one.
    const int n = GenArcVertex(CPt3D<double>(2, 0, 0), CPt3D<double>(2, 1, 0), CPt3D<double>(2, h, h),
                               CPt3D<double>(2, 0, 1), &arc);
    ASSERT_GT(n, 1);
    ASSERT_EQ(int(arc.size()), n);
    for (const auto& p : arc) {
        EXPECT_NEAR(p.x, 2, 1e-9);
        EXPECT_NEAR(std::hypot(p.y, p.z), 1, 1e-9);
        // Together with the radius, this confines the points to the quarter and excludes the long
        // way round.
        EXPECT_GE(p.y, -1e-9);
        EXPECT_GE(p.z, -1e-9);
    }
    EXPECT_NEAR(arc.back().y, 0, 1e-9);
    EXPECT_NEAR(arc.back().z, 1, 1e-9);
}

// The polygon is turned so that its normal points along +z; m receives the rotation and z the
// common height afterwards.
TEST(Geom3D, RotateIntoThePlane)
{
    const CPt3D<double> sq[] = {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}};
    std::vector<CPt2D<double>> flat;
    double m[9], z = 0;
    RotateToXY(sq, 4, &flat, m, &z);
    // The first square already faces +z, so no rounding may creep in and the comparison is exact.
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], identity[i]);
    EXPECT_EQ(z, 5);
    EXPECT_EQ(flat[2], CPt2D<double>(1, 1));
    const CPt3D<double> rev[] = {{0, 1, 5}, {1, 1, 5}, {1, 0, 5}, {0, 0, 5}};
    // The same square in reverse order faces -z and takes a half turn about x: y = 1 becomes -1
    // and the height 5 becomes -5.
    RotateToXY(rev, 4, &flat, m, &z);
    EXPECT_NEAR(m[4], -1, 1e-12);
    EXPECT_NEAR(m[8], -1, 1e-12);
    EXPECT_NEAR(z, -5, 1e-12);
    EXPECT_NEAR(flat[0].y, -1, 1e-12);
}

TEST(Geom3D, BoxCutByPlane)
{
    const CCube<float> unit(0, 0, 0, 1, 1, 1);
    // The list starts with three points, so the size of 4 shows that old content is replaced, not
    // added to.
    std::vector<Pt> poly(3);
    ASSERT_TRUE(IntsecCubePl(unit, Pt(0, 0, 1), Pt(0, 0, 0.5f), &poly));
    ASSERT_EQ(poly.size(), 4u);
    for (const Pt& p : poly) {
        EXPECT_EQ(p.z, 0.5f);
        // The cut crosses the four upright edges, which puts its corners at 0 or 1 in x and y.
        EXPECT_TRUE((p.x == 0 || p.x == 1) && (p.y == 0 || p.y == 1));
    }
    // A diagonal plane through two opposite edges gives a rectangle.
    ASSERT_TRUE(IntsecCubePl(unit, Pt(1, -1, 0), Pt(0, 0, 0), &poly));
    // This plane runs through corners of the box where several edges meet, so each corner may be
    // listed just once.
    EXPECT_EQ(poly.size(), 4u);
    EXPECT_FALSE(IntsecCubePl(unit, Pt(0, 0, 1), Pt(0, 0, 3), &poly));
    EXPECT_TRUE(poly.empty());
}
