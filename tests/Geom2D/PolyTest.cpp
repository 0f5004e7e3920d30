/*
 * Exercises the polygon container, the free functions for area, length and bounds, and the natural
 * cubic spline. Integer instances appear beside floating ones because results are truncated toward
 * zero when stored in an integer point, which changes the expected values. Many cases cover input
 * at the edge of validity, such as empty polygons, indices out of range and splines with too few
 * knots, where the call must leave its data as it was or report failure. The spline case keeps one
 * object through several edits, so its later values depend on the earlier calls.
 */
#include "Geom2D/NCSpl.h"
#include "Geom2D/Poly2D.h"

#include <gtest/gtest.h>

using namespace QOR;

using Pts = std::vector<CPt2D<int>>;

TEST(Poly2D, EmptyAndSingleVertex)
{
    CPoly2D<int> e;
    EXPECT_EQ(e.Center(), CPt2D<int>());
    EXPECT_EQ(e.BoundingRect(), CRect<int>());
    EXPECT_EQ(e.PtIn(0, 0), 0);
    e.Rotate(1, CPt2D<int>(3, 3));
    e.Rescale(2, 2, CPt2D<int>(1, 1));
    e.Offset(1, 1);
    EXPECT_EQ(e.Count(), 0);
    CPoly2D<int> one(1, CPt2D<int>(4, 7));
    // Bounds reach the extreme vertices without adding one, so a single vertex gives a rectangle
    // of zero width and height.
    EXPECT_EQ(one.BoundingRect(), CRect<int>(4, 7, 4, 7));
    one.RemoveVertexNearby(5);
    EXPECT_EQ(one.Count(), 1);
}

TEST(Poly2D, RemoveVertexNearby)
{
    // The earlier vertex of a close pair goes: (10, 0) is 3 from (13, 0). The last vertex is
    // compared with the first, so (2, 1), about 2.2 from (0, 0), goes too.
    CPoly2D<int> p(Pts{{0, 0}, {10, 0}, {13, 0}, {20, 0}, {2, 1}});
    p.RemoveVertexNearby(5);
    EXPECT_EQ(p.VtxVec(), (Pts{{0, 0}, {13, 0}, {20, 0}}));
    // Three vertices are the minimum: the pair 1 apart stays because removing one would leave no
    // triangle.
    CPoly2D<int> q(Pts{{0, 0}, {1, 0}, {20, 0}});
    q.RemoveVertexNearby(5);
    EXPECT_EQ(q.Count(), 3);
    // The distance test is strict, so vertices exactly 5 apart both stay.
    CPoly2D<double> exact(std::vector<CPt2D<double>>{{0, 0}, {5, 0}, {10, 0}, {10, 5}});
    exact.RemoveVertexNearby(5);
    EXPECT_EQ(exact.Count(), 4);
}

TEST(Poly2D, EditsIgnoreBadIndices)
{
    const CPt2D<int> pts[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    CPoly2D<int> p(Pts{{9, 9}});
    // A first index above the last inserts the source range backwards: 3, 2, 1.
    p.InsertVertex(0, pts, 3, 1);
    EXPECT_EQ(p.VtxVec(), (Pts{{3, 3}, {2, 2}, {1, 1}, {9, 9}}));
    // The vertex count is a valid insert position and means append; one past it, like -1, is
    // ignored below.
    p.InsertVertex(p.Count(), pts, 2, 2);
    EXPECT_EQ(p.VtxVec().back(), CPt2D<int>(2, 2));
    const Pts before = p.VtxVec();
    p.InsertVertex(-1, pts, 0, 1);
    p.InsertVertex(p.Count() + 1, pts, 0, 1);
    p.InsertVertex(-1, CPt2D<int>(5, 5));
    p.SetVertex(p.Count(), CPt2D<int>(5, 5));
    p.RemoveVertex(-1);
    EXPECT_EQ(p.VtxVec(), before);
    std::vector<CPt2D<int>> mine{{7, 7}};
    // The vectors are exchanged, not copied: the caller receives the old vertices and the polygon
    // takes the single new one.
    p.SetPolygon(&mine);
    EXPECT_EQ(mine, before);
    EXPECT_EQ(p.Count(), 1);
}

TEST(Poly2D, TransformsPerInstance)
{
    CPoly2D<int> p(Pts{{10, 0}});
    p.Rotate(kHalfPi, CPt2D<int>());
    EXPECT_EQ(p.Vertex(0), CPt2D<int>(0, -10));
    // The first turn back restores (10, 0), the second goes on to (0, 10). An inexact sine or
    // cosine would lose a unit to truncation.
    p.Rotate(-kHalfPi, CPt2D<int>());
    p.Rotate(-kHalfPi, CPt2D<int>());
    EXPECT_EQ(p.Vertex(0), CPt2D<int>(0, 10));
    CPoly2D<int> full(Pts{{13, -7}, {2, 5}});
    // A full turn has to be exact: a coordinate that came out a hair below 13 would be stored as
    // 12.
    full.Rotate(kTwoPi, CPt2D<int>(1, 1));
    EXPECT_EQ(full.VtxVec(), (Pts{{13, -7}, {2, 5}}));
    CPoly2D<double> d(std::vector<CPt2D<double>>{{0.3, 0.7}});
    d.Rotate(kTwoPi, CPt2D<double>(0, 0));
    EXPECT_EQ(d.Vertex(0), CPt2D<double>(0.3, 0.7));
    CPoly2D<int> s(Pts{{-3, 5}});
    // -1.5 becomes -1 and 2.5 becomes 2, since integers truncate toward zero.
    s.Rescale(0.5, 0.5, CPt2D<int>());
    EXPECT_EQ(s.Vertex(0), CPt2D<int>(-1, 2));
    EXPECT_EQ(CPoly2D<int>(Pts{{0, 0}, {1, 0}, {1, 1}}).Center(), CPt2D<int>(0, 0));
    const CPt2D<double> c = CPoly2D<double>(std::vector<CPt2D<double>>{{0, 0}, {1, 0}, {1, 1}}).Center();
    EXPECT_DOUBLE_EQ(c.x, 2.0 / 3);
    EXPECT_DOUBLE_EQ(c.y, 1.0 / 3);
}

TEST(Polygon, SignedAreaAndLength)
{
    // The area is doubled, which keeps integer input exact: a 10 by 10 square gives 200. The sign
    // is positive for this order, down the left side first with y pointing down, and negative for
    // the reverse.
    const Pts sq{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    EXPECT_EQ(Area2(sq.data(), 4), 200);
    const Pts rev(sq.rbegin(), sq.rend());
    EXPECT_EQ(Area2(rev.data(), 4), -200);
    EXPECT_EQ(Area2(sq.data(), 2), 0);
    EXPECT_EQ(Area2(CPt2D<int>(0, 0), CPt2D<int>(0, 10), CPt2D<int>(10, 10)), 100);
    EXPECT_EQ(Area2(sq.data(), 3), 100);
    const Pts seg{{0, 0}, {3, 4}};
    EXPECT_EQ(Length(seg.data(), 2, false), 5);
    // Closing the segment counts the way back as well, so 5 becomes 10.
    EXPECT_EQ(Length(seg.data(), 2, true), 10);
    EXPECT_EQ(Length(seg.data(), 1, true), 0);
    EXPECT_EQ(BoundingRect(sq.data(), 4), CRect<int>(0, 0, 10, 10));
}

TEST(NCSpl, ValuesOfTheNaturalSpline)
{
    CNCSpl<double> s;
    s.AddKnot({0, 0});
    s.AddKnot({1, 1});
    s.AddKnot({2, 0});
    CPt2D<double> p;
    ASSERT_TRUE(s.GetPointAt(0, 0.5, &p));
    EXPECT_DOUBLE_EQ(p.x, 0.5);
    // The second derivative of y is zero at both ends and -3 at the middle knot, so halfway y is
    // 0.5 + (0.125 - 0.5) * -3 / 6 = 0.6875.
    EXPECT_DOUBLE_EQ(p.y, 0.6875);
    // The index of the last knot is accepted and yields that knot, whatever the parameter; there
    // is no segment after it.
    ASSERT_TRUE(s.GetPointAt(2, 0.3, &p));
    EXPECT_EQ(p, CPt2D<double>(2, 0));
    p = CPt2D<double>(9, 9);
    EXPECT_FALSE(s.GetPointAt(-1, 0, &p));
    EXPECT_FALSE(s.GetPointAt(3, 0, &p));
    // The failed calls left the output point untouched.
    EXPECT_EQ(p, CPt2D<double>(9, 9));

    // Coefficients were already computed by the queries above, so moving and scaling must carry
    // over to the curve, not just to the knots: 0.6875 + 5, then mirrored about y = 5 to 4.3125.
    s.Offset(5, 5);
    ASSERT_TRUE(s.GetPointAt(0, 0.5, &p));
    EXPECT_DOUBLE_EQ(p.x, 5.5);
    EXPECT_DOUBLE_EQ(p.y, 5.6875);
    s.Rescale(1, -1, CPt2D<double>(0, 5));
    ASSERT_TRUE(s.GetPointAt(0, 0.5, &p));
    EXPECT_DOUBLE_EQ(p.y, 4.3125);

    CNCSpl<double> line;
    for (int i = 0; i < 5; ++i)
        line.AddKnot({2.0 * i, 1.0 * i});
    ASSERT_TRUE(line.GetPointAt(1, 0.25, &p));
    EXPECT_DOUBLE_EQ(p.x, 2.5);
    EXPECT_DOUBLE_EQ(p.y, 1.25);

    // Two knots give a straight line, while a single knot has no segment and cannot be evaluated.
    CNCSpl<double> two;
    two.AddKnot({0, 0});
    two.AddKnot({4, 2});
    ASSERT_TRUE(two.GetPointAt(0, 0.25, &p));
    EXPECT_EQ(p, CPt2D<double>(1, 0.5));
    CNCSpl<double> one;
    one.AddKnot({1, 1});
    EXPECT_FALSE(one.GetPointAt(0, 0, &p));
    EXPECT_FALSE(one.CalcNCSpl());
}

TEST(NCSpl, IntTruncates)
{
    // Segment 0 at t = 0.9 lies at (2.7, -0.9): both coordinates truncate toward zero.
    CNCSpl<int> s;
    s.AddKnot({0, 0});
    s.AddKnot({3, -1});
    CPt2D<int> p;
    ASSERT_TRUE(s.GetPointAt(0, 0.9, &p));
    // Rounding to nearest would give (3, -1) instead.
    EXPECT_EQ(p, CPt2D<int>(2, 0));
}
