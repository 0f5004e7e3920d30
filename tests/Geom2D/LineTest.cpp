/*
 * Checks rotated rectangles, point-in-polygon codes and the measurements of a line segment, in
 * both int and floating-point form. RectRot and PointInPolygon share one set of containment codes:
 * 0 outside, 1 inside, 2 on an edge and 3 on a corner. The polygon code is also compared with
 * ReferencePointInPolygon, a slower edge-by-edge count, over random outlines. Angles here follow
 * the screen, with y growing downwards, so a positive rotation lifts the x axis towards smaller y.
 */
#include "Geom2D/Line2D.h"
#include "Geom2D/RectRot.h"

#include <gtest/gtest.h>

#include <random>

using namespace QOR;

TEST(RectRot, CornersInCornerOrder)
{
    CPt2D<int> c[4];
    // Corners start at +x, -y and go through -x, -y. After a quarter turn each offset (dx, dy)
    // becomes (dy, -dx): the first, (2, -1), turns into (-1, -2), which puts it at (9, 8).
    CRectRot<int>(10, 10, 4, 2, 0).Corner(c);
    EXPECT_EQ(c[0], CPt2D<int>(12, 9));
    EXPECT_EQ(c[1], CPt2D<int>(8, 9));
    EXPECT_EQ(c[2], CPt2D<int>(8, 11));
    EXPECT_EQ(c[3], CPt2D<int>(12, 11));
    const CRectRot<int> turned(10, 10, 4, 2, kHalfPi);
    turned.Corner(c);
    EXPECT_EQ(c[0], CPt2D<int>(9, 8));
    EXPECT_EQ(c[1], CPt2D<int>(9, 12));
    EXPECT_EQ(c[2], CPt2D<int>(11, 12));
    EXPECT_EQ(c[3], CPt2D<int>(11, 8));
    EXPECT_EQ(turned.BoundingRect(), CRect<int>(9, 8, 11, 12));
    // An odd int width loses its half: 5 gives corners 2 either side of the centre, 4 apart.
    // Building from a rectangle shortens the centre likewise, (2.5, 1.5) to (2, 1), while Width
    // and Height still return 5 and 3.
    CRectRot<int>(0, 0, 5, 2, 0).Corner(c);
    EXPECT_EQ(c[0].x - c[1].x, 4);
    const CRectRot<int> fromRect(CRect<int>(0, 0, 5, 3), 0);
    EXPECT_EQ(fromRect.Center(), CPt2D<int>(2, 1));
    EXPECT_EQ(fromRect.Width(), 5);
    EXPECT_EQ(fromRect.Height(), 3);
}

TEST(RectRot, ContainmentCodes)
{
    const CRectRot<double> r(5, 5, 4, 2, 0.3);
    CPt2D<double> c[4];
    r.Corner(c);
    EXPECT_EQ(r.PtIn(5, 5), 1);
    // The corner is taken from Corner itself, so the code 3 has to survive the rounding of a 0.3
    // turn.
    EXPECT_EQ(r.PtIn(c[2]), 3);
    EXPECT_EQ(r.PtIn(50, 5), 0);
    const CRectRot<double> upright(5, 5, 4, 2, 0);
    EXPECT_EQ(upright.PtIn(5, 4), 2);
    EXPECT_EQ(upright.PtIn(7, 5), 2);
    CRectRot<double> m = upright;
    // Rotate moves the centre about the given point and adds to the angle as well; (5, 5) goes to
    // (5, -5), upwards on the screen.
    m.Rotate(kHalfPi, CPt2D<double>(0, 0));
    EXPECT_EQ(m.Center(), CPt2D<double>(5, -5));
    EXPECT_EQ(m.Angle(), kHalfPi);
}

TEST(Polygon, PointInPolygonCodes)
{
    const CPt2D<int> square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // A vertex listed twice makes an edge of zero length, which must not change any of the codes.
    const CPt2D<int> repeated[] = {{0, 0}, {0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Case { int x, y, code; };
    const Case cases[] = {{5, 5, 1}, {10, 5, 2}, {5, 0, 2}, {0, 0, 3}, {11, 5, 0}, {5, 10, 2},
                          {0, 10, 3}, {-1, 0, 0}, {11, 10, 0}, {0, 5, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(PointInPolygon(CPt2D<int>(c.x, c.y), square, 4), c.code);
        EXPECT_EQ(PointInPolygon(CPt2D<int>(c.x, c.y), repeated, 5), c.code);
        // Covers double points and int points against a double outline; both must agree with the
        // pure int case.
        const CPt2D<double> sd[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        EXPECT_EQ(PointInPolygon(CPt2D<double>(c.x, c.y), sd, 4), c.code);
        EXPECT_EQ(PointInPolygon(CPt2D<int>(c.x, c.y), sd, 4), c.code);
    }
    EXPECT_EQ(PointInPolygon(CPt2D<int>(0, 0), square, 0), 0);
    // A slanted edge: the computed abscissa equals px exactly.
    const CPt2D<double> tri[] = {{0, 0}, {4, 4}, {0, 4}};
    EXPECT_EQ(PointInPolygon(CPt2D<double>(2, 2), tri, 3), 2);
    EXPECT_EQ(PointInPolygon(CPt2D<double>(1, 2), tri, 3), 1);
    EXPECT_EQ(PointInPolygon(CPt2D<double>(3, 2), tri, 3), 0);
}

namespace {

// The crossing-parity rule written out edge by edge, as the reference for the fast loop.
int ReferencePointInPolygon(const CPt2D<int>& p, const std::vector<CPt2D<int>>& v)
{
    const int n = static_cast<int>(v.size());
    int right = 0, left = 0;
    for (int i = 0; i < n; ++i) {
        const CPt2D<int>& a = v[i];
        const CPt2D<int>& q = v[(i + 1) % n];
        // Vertices are settled first, since the parity counts below can't tell a corner from an
        // edge. A repeated vertex is skipped after that, as it forms no edge.
        if (a == p)
            return 3;
        if (q == a)
            continue;
        // Two half-open rules are kept so that an edge ending exactly at p.y is counted by one and
        // not by the other. For (5, 0) on the bottom edge of the 10 x 10 square, the edge at x =
        // 10 counts to the right through s1, while neither upright passes s2, so right is 1 and
        // left is 0.
        const bool s1 = (a.y > p.y) != (q.y > p.y);
        const bool s2 = (a.y < p.y) != (q.y < p.y);
        if (!s1 && !s2)
            continue;
        // One of the two tests held, so the ends differ in y and the division can't be by zero.
        const double X = a.x + double(q.x - a.x) * double(p.y - a.y) / double(q.y - a.y);
        if (s1 && X > p.x)
            ++right;
        if (s2 && X < p.x)
            ++left;
    }
    // Away from the boundary both sides have the same parity. When they differ the point is on an
    // edge, which gives 2 in the example above.
    if ((right & 1) != (left & 1))
        return 2;
    return right & 1;
}

}  // namespace

TEST(Polygon, PointInPolygonMatchesTheEdgeRuleOnRandomOutlines)
{
    std::mt19937 rng(17);
    // The small range is deliberate in its effect: repeated vertices, horizontal edges and probes
    // that hit a vertex come up often. Outlines may cross themselves or have just one or two
    // vertices, and the probes reach one unit beyond the range on each side.
    std::uniform_int_distribution<int> coord(0, 12);
    std::uniform_int_distribution<int> count(1, 9);
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<CPt2D<int>> poly(static_cast<size_t>(count(rng)));
        for (auto& v : poly)
            v = CPt2D<int>(coord(rng), coord(rng));
        for (int y = -1; y <= 13; ++y)
            for (int x = -1; x <= 13; ++x) {
                const CPt2D<int> p(x, y);
                const int expected = ReferencePointInPolygon(p, poly);
                ASSERT_EQ(PointInPolygon(p, poly.data(), int(poly.size())), expected) << trial << " " << x << "," << y;
            }
    }
}

TEST(Line2D, SetLengthModes)
{
    struct Case { int x0, y0, x1, y1; double len; int mode; CLine2D<int> expect; };
    // Mode 0 keeps the start, 1 the centre and 2 the end; modes below 0 act like 0 and those above
    // 2 like 2. A negative length counts as 0. A segment without direction is laid along the x
    // axis, and in mode 1 its start lands on the right, at (7, 5).
    const Case cases[] = {
        {0, 0, 10, 0, 4, 1, {3, 0, 7, 0}}, {0, 0, 10, 0, 4, 0, {0, 0, 4, 0}},
        {0, 0, 10, 0, 4, 2, {6, 0, 10, 0}}, {0, 0, 10, 0, -3, 0, {0, 0, 0, 0}},
        {0, 0, 10, 0, 4, 7, {6, 0, 10, 0}}, {0, 0, 10, 0, 4, -1, {0, 0, 4, 0}},
        {5, 5, 5, 5, 4, 1, {7, 5, 3, 5}}, {5, 5, 5, 5, 4, 0, {5, 5, 9, 5}},
        {5, 5, 5, 5, 4, 2, {1, 5, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.x1 << " len " << c.len << " mode " << c.mode);
        CLine2D<int> l(c.x0, c.y0, c.x1, c.y1);
        l.SetLength(c.len, c.mode);
        EXPECT_EQ(l, c.expect);
    }
    CLine2D<double> d(0, 0, 3, 4);
    d.SetLength(10, 1);
    EXPECT_DOUBLE_EQ(d.Length(), 10);
    EXPECT_EQ(d.Center(), CPt2D<double>(1.5, 2));
}

TEST(Line2D, AnglesAndEquations)
{
    EXPECT_DOUBLE_EQ(CLine2D<double>(0, 0, 0, -1).Angle(), kHalfPi);
    // A line pointing left gives -pi, not +pi, for each coordinate type, so code that compares
    // angles sees a single value for this direction.
    EXPECT_EQ(CLine2D<double>(0, 0, -1, 0).Angle(), -kPi);
    EXPECT_EQ(CLine2D<int>(0, 0, -1, 0).Angle(), -kPi);
    EXPECT_EQ(CLine2D<float>(0, 0, -1, 0).Angle(), -kPi);
    EXPECT_DOUBLE_EQ(CLine2D<double>(0, 0, 0, 1).Angle(), -kHalfPi);
    // The middle point is the vertex. Here a turn from +x towards +y counts as positive, whereas
    // Angle() of a segment pointing to +y is negative, so the two results can't be mixed without a
    // sign change.
    EXPECT_DOUBLE_EQ(Angle(CPt2D<double>(1, 0), CPt2D<double>(0, 0), CPt2D<double>(0, 1)), kHalfPi);
    EXPECT_DOUBLE_EQ(Angle(CPt2D<double>(0, 1), CPt2D<double>(0, 0), CPt2D<double>(1, 0)), -kHalfPi);

    double a = 0, b = 0, c = 0;
    ASSERT_TRUE(CLine2D<int>(0, 0, 2, 2).LineEqu(&a, &b, &c));
    EXPECT_EQ(a, -2);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 0);
    // Both ends satisfy a * x + b * y = c: with 1, -2, -1, the point (1, 1) gives 1 - 2 and (3, 2)
    // gives 3 - 4, each -1.
    ASSERT_TRUE(CLine2D<double>(1, 1, 3, 2).LineEqu(&a, &b, &c));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, -2);
    EXPECT_EQ(c, -1);
    // Beyond the 32-bit square range the product is still exact.
    ASSERT_TRUE(CLine2D<int>(100000, 1, 1, 100000).LineEqu(&a, &b, &c));
    EXPECT_EQ(c, 100000.0 * 100000.0 - 1);
    // Two equal ends define no line; the call returns false without touching the coefficients.
    a = 7;
    EXPECT_FALSE(CLine2D<int>(3, 3, 3, 3).LineEqu(&a, &b, &c));
    EXPECT_EQ(a, 7);
}

TEST(Line2D, PointsOnTheLine)
{
    // A vertical line has no single y for an x, so the call fails and y keeps its old value. On
    // (0,0)-(4,2) the true y at x = 3 is 1.5, delivered as 1.
    int y = 42;
    EXPECT_FALSE(CLine2D<int>(1, 0, 1, 5).GetY(1, &y));
    EXPECT_EQ(y, 42);
    EXPECT_TRUE(CLine2D<int>(0, 0, 4, 2).GetY(3, &y));
    EXPECT_EQ(y, 1);
    CPt2D<int> p(9, 9);
    EXPECT_TRUE(CLine2D<int>(0, 0, 10, 0).GetPointAt(-1, &p));
    EXPECT_EQ(p, CPt2D<int>(-1, 0));
    EXPECT_FALSE(CLine2D<int>(2, 2, 2, 2).GetPointAt(1, &p));
    EXPECT_EQ(p, CPt2D<int>(-1, 0));
    const CLine2D<int> s(0, 0, 10, 0);
    EXPECT_EQ(s.PerpendicularFoot(CPt2D<int>(5, 7)), CPt2D<int>(5, 0));
    // The foot is taken on the extended line, so it may lie past the end, as (15, 0) does here. A
    // segment without length returns its own point.
    EXPECT_EQ(s.PerpendicularFoot(CPt2D<int>(15, 3)), CPt2D<int>(15, 0));
    EXPECT_EQ(CLine2D<int>(3, 4, 3, 4).PerpendicularFoot(CPt2D<int>(9, 9)), CPt2D<int>(3, 4));
    EXPECT_EQ(CLine2D<int>(2, 3, 0, 1).BoundingRect(), CRect<int>(0, 1, 2, 3));
}
