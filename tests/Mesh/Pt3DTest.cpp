/*
 * Checks the arithmetic of the 3D point, size and line templates, mainly where int and
 * floating-point versions part ways. Int results are truncated toward zero, so several cases use
 * values whose exact result is a fraction. Lines without length get cases of their own because
 * they have no direction to follow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Mesh/Line3D.h"

using namespace QOR;

TEST(Pt3D, OrdersByZThenYThenX)
{
    using P = CPt3D<float>;
    // Each line lets a different coordinate decide: z outranks larger x and y, x counts only when
    // z and y are equal, and y outranks x. The last check keeps the order strict, as std::sort and
    // std::map require.
    EXPECT_TRUE(P(1, 2, 3) < P(0, 0, 4));
    EXPECT_FALSE(P(5, 1, 2) < P(4, 1, 2));
    EXPECT_TRUE(P(4, 1, 2) < P(5, 1, 2));
    EXPECT_TRUE(P(9, 0, 2) < P(0, 1, 2));
    EXPECT_FALSE(P(1, 1, 1) < P(1, 1, 1));
}

TEST(Pt3D, NaNIsUnorderedAndUnequal)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const CPt3D<float> n(0, 0, nan);
    // The last point has the same coordinates as n, yet must still compare unequal, because NaN
    // differs even from itself.
    const CPt3D<float> pts[] = {{0, 0, 0}, {1, 2, 3}, {-1, 0, -5}, {0, 0, nan}};
    for (const auto& p : pts) {
        EXPECT_FALSE(n < p);
        EXPECT_FALSE(p < n);
        EXPECT_FALSE(p == n);
        EXPECT_TRUE(p != n);
    }
    EXPECT_FALSE(n == n);
}

TEST(Pt3D, IntNormalizeTruncates)
{
    struct Case { CPt3D<int> in, out; };
    // (3, 4, 0) has length 5, so its parts 0.6 and 0.8 both truncate to 0; only vectors along an
    // axis keep a unit length in int. The zero vector must stay zero and not be divided by its
    // length.
    const Case cases[] = {{{0, 0, -7}, {0, 0, -1}}, {{3, 4, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}, {{5, 0, 0}, {1, 0, 0}}};
    for (const Case& c : cases) {
        CPt3D<int> p = c.in;
        p.Normalize();
        EXPECT_EQ(p, c.out) << c.in.x << " " << c.in.y << " " << c.in.z;
    }
    CPt3D<float> f(3, 4, 0);
    f.Normalize();
    EXPECT_FLOAT_EQ(f.x, 0.6f);
    EXPECT_FLOAT_EQ(f.y, 0.8f);
    EXPECT_DOUBLE_EQ(CPt3D<int>(3, 4, 12).Norm(), 13.0);
}

TEST(Pt3D, Rotations)
{
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The distant centre is taken off and added back, so the identity matrix must return the point
    // exactly.
    CPt3D<int> p(7, -3, 11);
    p.Rotate(identity, CPt3D<int>(100, -50, 3));
    EXPECT_EQ(p, CPt3D<int>(7, -3, 11));

    // A quarter turn about z through the origin: x' is about 6e-17 and truncates to 0.
    CPt3D<int> q(1, 0, 0);
    q.Rotate(M_PI / 2, CPt3D<int>(0, 0, 1), CPt3D<int>(0, 0, 0));
    EXPECT_EQ(q, CPt3D<int>(0, 1, 0));

    // About an axis through (1, 1, 0): (2, 1, 5) goes to (1, 2, 5).
    CPt3D<double> r(2, 1, 5);
    r.Rotate(M_PI / 2, CPt3D<double>(0, 0, 1), CPt3D<double>(1, 1, 0));
    EXPECT_NEAR(r.x, 1, 1e-12);
    EXPECT_NEAR(r.y, 2, 1e-12);
    EXPECT_NEAR(r.z, 5, 1e-12);

    // Stored row by row: x' = -y and y' = x. Relative to the centre, (2, 1, 4) is (1, 0, 4), which
    // turns into (0, 1, 4) and moves back to (1, 2, 4).
    const double quarter[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    CPt3D<float> s(2, 1, 4);
    s.Rotate(quarter, CPt3D<float>(1, 1, 0));
    EXPECT_EQ(s, CPt3D<float>(1, 2, 4));
    EXPECT_DOUBLE_EQ(DotProduct(CPt3D<float>(1, 2, 3), CPt3D<float>(4, -5, 6)), 12.0);
}

TEST(Size3D, MinMaxVolume)
{
    // The sign is kept throughout: the smallest dimension is -2 and the volume 4 * -2 * 7 = -56.
    const CSize3D<int> s(4, -2, 7);
    EXPECT_EQ(s.MinDim(), -2);
    EXPECT_EQ(s.MaxDim(), 7);
    EXPECT_EQ(s.Volume(), -56);
    EXPECT_EQ(s + CSize3D<int>(1, 1, 1), CSize3D<int>(5, -1, 8));
    EXPECT_NE(s, CSize3D<int>(4, -2, 6));
}

TEST(Line3D, SetLengthModes)
{
    struct Case { CLine3D<int> in; double len; int mode; CLine3D<int> out; };
    // A line without direction is extended along x. Mode 0 holds the start, 1 the middle and 2 the
    // end; 7 behaves like 2 and -1 like 0. A negative length shrinks the line to its start.
    const CLine3D<int> dot(2, 3, 4, 2, 3, 4);
    const Case cases[] = {
        {dot, 10, 0, {2, 3, 4, 12, 3, 4}}, {dot, 10, 1, {7, 3, 4, -3, 3, 4}}, {dot, 10, 2, {-8, 3, 4, 2, 3, 4}},
        {{0, 0, 0, 0, 0, 10}, 4, 0, {0, 0, 0, 0, 0, 4}}, {{0, 0, 0, 0, 0, 10}, 4, 1, {0, 0, 3, 0, 0, 7}},
        {{0, 0, 0, 0, 0, 10}, 4, 2, {0, 0, 6, 0, 0, 10}}, {{0, 0, 0, 0, 0, 10}, 4, 7, {0, 0, 6, 0, 0, 10}},
        {{0, 0, 0, 0, 0, 10}, 4, -1, {0, 0, 0, 0, 0, 4}}, {{1, 2, 3, 5, 2, 3}, -5, 0, {1, 2, 3, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "len " << c.len << " mode " << c.mode);
        CLine3D<int> l = c.in;
        l.SetLength(c.len, c.mode);
        EXPECT_EQ(l, c.out);
        CLine3D<float> f(float(c.in.start.x), float(c.in.start.y), float(c.in.start.z), float(c.in.end.x),
                         float(c.in.end.y), float(c.in.end.z));
        if (c.in.IsValid()) {
            f.SetLength(c.len, c.mode);
            EXPECT_EQ(f, CLine3D<float>(float(c.out.start.x), float(c.out.start.y), float(c.out.start.z),
                                        float(c.out.end.x), float(c.out.end.y), float(c.out.end.z)));
        }
    }
}

TEST(Line3D, PointsOnTheLine)
{
    const CLine3D<float> l(0, 0, 0, 10, 0, 0);
    CPt3D<float> p(-1, -1, -1);
    // The distance is measured from the start and may pass the end: 15 on a line of length 10
    // gives x = 15.
    EXPECT_TRUE(l.GetPointAt(15, &p));
    EXPECT_EQ(p, CPt3D<float>(15, 0, 0));
    CPt3D<float> keep(-1, -1, -1);
    EXPECT_FALSE(CLine3D<float>(1, 1, 1, 1, 1, 1).GetPointAt(2, &keep));
    EXPECT_EQ(keep, CPt3D<float>(-1, -1, -1));
    EXPECT_EQ(l.PerpendicularFoot(CPt3D<float>(5, 5, 0)), CPt3D<float>(5, 0, 0));
    EXPECT_EQ(CLine3D<int>(2, 2, 2, 2, 2, 2).PerpendicularFoot(CPt3D<int>(9, 9, 9)), CPt3D<int>(2, 2, 2));
    // The exact middle is (0.5, -0.5, 1.5), and truncation makes it (0, 0, 1).
    EXPECT_EQ(CLine3D<int>(0, 0, 0, 1, -1, 3).Center(), CPt3D<int>(0, 0, 1));
    EXPECT_DOUBLE_EQ(CLine3D<int>(0, 0, 0, 3, 4, 12).Length(), 13.0);

    CLine3D<int> r(1, 0, 0, 3, 1, 1);
    // The start is the fixed point. The end lies (2, 1, 1) from it, doubled to (4, 2, 2), and so
    // lands on (5, 2, 2).
    r.Rescale(2, 2, 2, CPt3D<int>(1, 0, 0));
    EXPECT_EQ(r, CLine3D<int>(1, 0, 0, 5, 2, 2));
    CLine3D<int> c(0, 0, 0, 4, 4, 4);
    c.SetCenter(CPt3D<int>(10, 10, 10));
    EXPECT_EQ(c, CLine3D<int>(8, 8, 8, 12, 12, 12));
    // The line runs from larger to smaller coordinates, and the box must still list its lower
    // corner first.
    EXPECT_EQ(CLine3D<float>(5, 0, 1, 0, 0, 0).BoundingCube(), CCube<float>(0, 0, 0, 5, 0, 1));
    EXPECT_TRUE(CLine3D<float>(0, 0, 0, 5, 0, 0).BoundingCube().IsEmpty());
}
