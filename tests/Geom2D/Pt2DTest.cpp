/*
 * Covers rotation, normalizing, midpoints, arithmetic and ordering of points and sizes. Integer
 * points compute in real numbers and truncate on storing, so their expected values differ from
 * those of the floating types.
 */
#include "Geom2D/Pt2D.h"

#include <gtest/gtest.h>

using namespace QOR;

TEST(Pt2D, RotatesExactlyAtQuarterTurns)
{
    struct Case { double angle; double x, y; };
    // Compared exactly, so quarter turns may not leave a residue such as 6e-17; 5 * kPi / 2 checks
    // angles beyond one full turn.
    const Case cases[] = {
        {kHalfPi, 0, -1}, {-kHalfPi, 0, 1}, {5 * kPi / 2, 0, -1}, {kPi, -1, 0}, {0, 1, 0}, {-kPi, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        CPt2D<double> p(1, 0);
        p.Rotate(c.angle, CPt2D<double>(0, 0));
        EXPECT_EQ(p, CPt2D<double>(c.x, c.y));
        CPt2D<float> pf(1, 0);
        pf.Rotate(c.angle, CPt2D<float>(0, 0));
        EXPECT_EQ(pf, CPt2D<float>(float(c.x), float(c.y)));
    }
    CPt2D<int> q(13, 7);
    q.Rotate(kHalfPi, CPt2D<int>(3, 2));
    // The offset from the centre, (10, 5), turns into (5, -10); adding (3, 2) back gives (8, -8).
    EXPECT_EQ(q, CPt2D<int>(8, -8));
}

TEST(Pt2D, IntRotationTruncates)
{
    CPt2D<int> p(10, 0);
    p.Rotate(kPi / 4, CPt2D<int>(0, 0));
    EXPECT_EQ(p, CPt2D<int>(7, -7));
}

TEST(Pt2D, NormalizeAndMidPoint)
{
    CPt2D<int> a(3, 4), b(5, 0), z(0, 0);
    // (0.6, 0.8) truncates to zero, so an integer vector survives only along an axis. The zero
    // vector stays zero without a division.
    EXPECT_EQ(a.Normalize(), CPt2D<int>(0, 0));
    EXPECT_EQ(b.Normalize(), CPt2D<int>(1, 0));
    EXPECT_EQ(z.Normalize(), CPt2D<int>(0, 0));
    CPt2D<double> d(3, 4);
    d.Normalize();
    EXPECT_DOUBLE_EQ(d.x, 0.6);
    EXPECT_DOUBLE_EQ(d.y, 0.8);
    EXPECT_EQ(MidPoint(CPt2D<int>(1, 1), CPt2D<int>(2, 2)), CPt2D<int>(1, 1));
    EXPECT_EQ(MidPoint(CPt2D<int>(-3, 0), CPt2D<int>(0, 1)), CPt2D<int>(-1, 0));
    EXPECT_EQ(MidPoint(CPt2D<float>(1, 1), CPt2D<float>(2, 2)), CPt2D<float>(1.5f, 1.5f));
    EXPECT_EQ(2.0 * CPt2D<double>(1, -2), CPt2D<double>(2, -4));
    EXPECT_EQ(CPt2D<float>(1, -2) * 0.5, CPt2D<float>(0.5f, -1));
}

TEST(Pt2D, OrdersRowMajor)
{
    // y decides first and x breaks ties.
    EXPECT_TRUE(CPt2D<int>(5, 1) < CPt2D<int>(0, 2));
    EXPECT_TRUE(CPt2D<int>(0, 2) < CPt2D<int>(5, 2));
    EXPECT_FALSE(CPt2D<int>(5, 2) < CPt2D<int>(5, 2));
    EXPECT_EQ(CPt2D<int>(5, 2) - CPt2D<int>(1, 3), CPt2D<int>(4, -1));
    EXPECT_EQ(CSize2D<int>(3, 4) + CSize2D<int>(1, 1), CSize2D<int>(4, 5));
    EXPECT_NE(CSize2D<int>(3, 4), CSize2D<int>(3, 5));
}
