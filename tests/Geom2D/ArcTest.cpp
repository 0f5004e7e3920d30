/*
 * Checks arcs and fans built from centre, radius, start angle and end angle. The y axis points
 * down, so a quarter turn from angle 0 leads to negative y. The sweep runs from start to end with
 * rising angle, which decides the box and the sector.
 */
#include "Geom2D/Arc.h"

#include <gtest/gtest.h>

using namespace QOR;

TEST(Arc, SweepIsReducedAndNeverFull)
{
    // The sweep is the end minus the start, brought into [0, 2 pi): 0 - 3 pi/2 + 2 pi gives pi/2.
    // A full turn therefore comes out as 0.
    EXPECT_DOUBLE_EQ(CArc<double>(0, 0, 1, 0, kThreeHalfPi).ArcAngle(), kThreeHalfPi);
    EXPECT_DOUBLE_EQ(CArc<double>(0, 0, 1, kThreeHalfPi, 0).ArcAngle(), kHalfPi);
    EXPECT_EQ(CArc<double>(0, 0, 1, 2, 2).ArcAngle(), 0);
    EXPECT_EQ(CArc<double>(0, 0, 1, 2, 2).ArcLength(), 0);
    EXPECT_EQ(CArc<double>(0, 0, 1, 0, kTwoPi).ArcAngle(), 0);
}

TEST(Arc, EndPointsAndBounds)
{
    EXPECT_EQ(CArc<double>(0, 0, 10, kHalfPi, 0).StartPoint(), CPt2D<double>(0, -10));
    struct Case { double s, e; CRect<double> box; };
    const Case cases[] = {
        {0, kHalfPi, {0, -10, 10, 0}},
        {0, kPi, {-10, -10, 10, 0}},
        {kThreeHalfPi, kHalfPi, {0, -10, 10, 10}},
        {-kHalfPi, kHalfPi, {0, -10, 10, 10}},
        {kHalfPi, kHalfPi, {0, -10, 0, -10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.s << " to " << c.e);
        EXPECT_EQ(CArc<double>(0, 0, 10, c.s, c.e).BoundingRect(), c.box);
    }
    // The arc alone would start at x = 5 and end at y = -5; the fan's box also takes in the
    // centre.
    EXPECT_EQ(CFan<double>(0, 0, 10, kPi / 6, kPi / 3).BoundingRect().left, 0);
    EXPECT_EQ(CFan<double>(0, 0, 10, kPi / 6, kPi / 3).BoundingRect().bottom, 0);
}

TEST(Arc, SetPointsChangeRadius)
{
    CArc<double> a(0, 0, 1, 0, 1);
    a.SetEndPoint(CPt2D<double>(0, -3));
    EXPECT_EQ(a.Radius(), 3);
    EXPECT_DOUBLE_EQ(a.EndAngle(), kHalfPi);
    // The centre lies at angle pi from the pivot and moves to 3 pi/2, which is (1, 1).
    a.Rotate(kHalfPi, CPt2D<double>(1, 0));
    EXPECT_EQ(a.Center(), CPt2D<double>(1, 1));
    EXPECT_DOUBLE_EQ(a.StartAngle(), kHalfPi);
}

TEST(Fan, ContainmentCodes)
{
    const CFan<double> f(0, 0, 10, 0, kHalfPi);
    struct Case { double x, y; int code; };
    const Case cases[] = {{0, 0, 7}, {5, -5, 1}, {5, 0, 3}, {10, 0, 5}, {0, -5, 4},
                          {0, -10, 6}, {6, -8, 2}, {-5, 5, 0}, {6, 8, 0}, {20, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(f.PtIn(c.x, c.y), c.code);
    }
}
