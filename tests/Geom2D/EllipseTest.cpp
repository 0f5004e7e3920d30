/*
 * Checks circles and ellipses: the point codes (0 outside, 1 inside, 2 on the outline), bounding
 * boxes, and the ways to build an ellipse from an axis vector, from two conjugate semi-diameters
 * or from a conic equation. Angles turn counter-clockwise on a screen whose y axis points down.
 * The conjugate form is proved by drawing: EllipseArc has to hit the points of the original
 * parametric curve.
 */
#include "Geom2D/Circle.h"
#include "Geom2D/Ellipse.h"
#include "Geom2D/Raster.h"

#include <gtest/gtest.h>

using namespace QOR;

TEST(Circle, ContainmentAndBounds)
{
    const CCircle<int> c(0, 0, 5);
    // The squared distance is compared with 25: (3, 4) gives exactly 25, (3, 3) gives 18 and (4,
    // 4) gives 32.
    EXPECT_EQ(c.PtIn(3, 4), 2);
    EXPECT_EQ(c.PtIn(3, 3), 1);
    EXPECT_EQ(c.PtIn(4, 4), 0);
    EXPECT_EQ(CCircle<int>(10, 10, 3).BoundingRect(), CRect<int>(7, 7, 13, 13));
    // With radius 0 the centre itself is the outline. With a negative radius even the centre is
    // outside.
    EXPECT_EQ(CCircle<double>(1, 1, 0).PtIn(1, 1), 2);
    EXPECT_EQ(CCircle<double>(1, 1, 0).PtIn(1, 1.5), 0);
    EXPECT_EQ(CCircle<double>(1, 1, -1).PtIn(1, 1), 0);
    CCircle<int> r(3, 0, 1);
    r.Rotate(kHalfPi, CPt2D<int>(0, 0));
    EXPECT_EQ(r.Center(), CPt2D<int>(0, -3));
}

TEST(Ellipse, FromAxisVector)
{
    // The vector is the semi-axis, so its length of 10 gives a width of 20, and the ratio 0.5 a
    // height of 10.
    const CEllipse<double> e(CPt2D<double>(0, 0), CPt2D<double>(10, 0), 0.5);
    EXPECT_EQ(e.Width(), 20);
    EXPECT_EQ(e.Height(), 10);
    EXPECT_EQ(e.Angle(), 0);
    EXPECT_DOUBLE_EQ(CEllipse<double>(CPt2D<double>(0, 0), CPt2D<double>(0, -10), 1).Angle(), kHalfPi);
}

TEST(Ellipse, FromConjugateSemiDiameters)
{
    // c + u cos t + v sin t, for u and v of either sense and any angle between them, is the
    // point EllipseArc gives at dir * t + shift.
    struct Case { CPt2D<double> u, v; double major, ratio; int dir; };
    const Case cases[] = {
        {{4, 0}, {0, -2}, 4, 0.5, 1},      // the axes themselves, counter-clockwise on the screen
        {{4, 0}, {0, 2}, 4, 0.5, -1},      // mirrored
        {{1, 0}, {0, -3}, 3, 1.0 / 3, 1},  // the longer one second
        {{2, -1}, {1, -2}, 0, 0, 0},       // sheared
        {{3, 1}, {-3, -1}, std::sqrt(20), 0, 0},   // flat: a doubled segment, either sense
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.u.x << "," << c.u.y << " " << c.v.x << "," << c.v.y);
        CPt2D<double> axis;
        double ratio = -1, shift = 0;
        int dir = 0;
        ASSERT_TRUE(EllipseFromConjugate(c.u, c.v, &axis, &ratio, &shift, &dir));
        if (c.major > 0) {
            EXPECT_NEAR(axis.Norm(), c.major, 1e-12);
            EXPECT_NEAR(ratio, c.ratio, 1e-12);
        }
        if (c.dir != 0) {
            EXPECT_EQ(dir, c.dir);
        }
        EXPECT_LE(ratio, 1);
        // The range of 10 is more than a full turn and starts below 0, so parameters outside [0, 2
        // pi) are tried too.
        for (double t = -3; t < 7; t += 0.37) {
            const CPt2D<double> expected(c.u.x * std::cos(t) + c.v.x * std::sin(t), c.u.y * std::cos(t) + c.v.y * std::sin(t));
            std::vector<CPt2D<double>> pts;
            // In the mirrored case t = pi/2 gives (0, 2), while the ellipse's own parameter
            // reaches negative y there; dir = -1 corrects this. The extra 0.5 merely gives the arc
            // some length, as the first point alone is compared.
            const double p = dir * t + shift;
            EllipseArc(CPt2D<double>(0, 0), axis, ratio, p, p + 0.5, &pts);
            ASSERT_FALSE(pts.empty());
            EXPECT_NEAR(pts[0].x, expected.x, 1e-9);
            EXPECT_NEAR(pts[0].y, expected.y, 1e-9);
        }
    }
    // Perpendicular axes come back as they are.
    CPt2D<double> axis;
    double ratio = 0, shift = 1;
    int dir = 0;
    ASSERT_TRUE(EllipseFromConjugate(CPt2D<double>(0, 5), CPt2D<double>(-3, 0), &axis, &ratio, &shift, &dir));
    // The longer vector is returned unchanged with shift 0, so callers with true axes lose no
    // digits; the ratio is 3 / 5.
    EXPECT_EQ(axis, CPt2D<double>(0, 5));
    EXPECT_EQ(ratio, 0.6);
    EXPECT_EQ(shift, 0);
    EXPECT_FALSE(EllipseFromConjugate(CPt2D<double>(0, 0), CPt2D<double>(0, 0), &axis, &ratio, &shift, &dir));
    EXPECT_FALSE(EllipseFromConjugate(CPt2D<double>(NAN, 0), CPt2D<double>(0, 1), &axis, &ratio, &shift, &dir));
}

TEST(Ellipse, ContainmentByFocalSum)
{
    // The semi-axes 5 and 3 put the foci at distance sqrt(25 - 9) = 4 from the centre. A point is
    // on the outline when its distances to them add up to the width 10: (0, 3) gives 5 + 5 and the
    // centre 4 + 4.
    const CEllipse<double> e(0, 0, 10, 6, 0);
    struct Case { double x, y; int code; };
    const Case flat[] = {{5, 0, 2}, {0, 3, 2}, {-5, 0, 2}, {0, 0, 1}, {6, 0, 0}};
    for (const Case& c : flat) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(e.PtIn(c.x, c.y), c.code);
    }
    EXPECT_EQ(e.DistToFoci(CPt2D<double>(0, 0)), 8);
    EXPECT_EQ(e.DistToFoci(CPt2D<double>(6, 0)), 12);
    // The quarter turn moves the foci to (0, 4) and (0, -4), so (3, 0) now has the sum 10 and (5,
    // 0) about 12.8.
    const CEllipse<double> upright(0, 0, 10, 6, kHalfPi);
    const Case turned[] = {{0, -5, 2}, {3, 0, 2}, {5, 0, 0}, {0, 4, 1}};
    for (const Case& c : turned) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(upright.PtIn(c.x, c.y), c.code);
    }
}

TEST(Ellipse, BoundsOfCircumscribedRectangle)
{
    const double r2 = std::sqrt(2.0);
    // The box belongs to the turned rectangle around the ellipse, not to the curve. This circle of
    // radius 1 reaches 1 from its centre, but the corners of its turned square reach sqrt(2).
    const CRect<double> b = CEllipse<double>(0, 0, 2, 2, kPi / 4).BoundingRect();
    EXPECT_NEAR(b.left, -r2, 1e-15);
    EXPECT_NEAR(b.top, -r2, 1e-15);
    EXPECT_NEAR(b.right, r2, 1e-15);
    EXPECT_NEAR(b.bottom, r2, 1e-15);
    EXPECT_EQ(CEllipse<double>(0, 0, 2, 2, 0).BoundingRect(), CRect<double>(-1, -1, 1, 1));
    EXPECT_EQ(CEllipse<double>(0, 0, 10, 6, kHalfPi).BoundingRect(), CRect<double>(-3, -5, 3, 5));
}

TEST(Ellipse, FromConic)
{
    CEllipse<double> e;
    // The five numbers are the factors of x^2, xy, y^2, x and y in an equation whose right side is
    // 1.
    const double axes[] = {1.0 / 25, 0, 1.0 / 9, 0, 0};
    ASSERT_TRUE(e.SetEqu(axes));
    EXPECT_DOUBLE_EQ(e.Width(), 10);
    EXPECT_DOUBLE_EQ(e.Height(), 6);
    EXPECT_EQ(e.Angle(), 0);
    EXPECT_EQ(e.Center(), CPt2D<double>(0, 0));

    // -x^2 - y^2 + 4x = 1 is the same as (x - 2)^2 + y^2 = 3.
    const double circle[] = {-1, 0, -1, 4, 0};
    ASSERT_TRUE(e.SetEqu(circle));
    EXPECT_DOUBLE_EQ(e.Center().x, 2);
    EXPECT_DOUBLE_EQ(e.Center().y, 0);
    EXPECT_DOUBLE_EQ(e.Width(), 2 * std::sqrt(3.0));
    EXPECT_DOUBLE_EQ(e.Height(), 2 * std::sqrt(3.0));

    // A rotated ellipse: centre (3, -2), semi-axes 5 and 2, angle 0.3 (width axis (cos, -sin)).
    const double a = 0.3, ca = std::cos(a), sa = std::sin(a), cx = 3, cy = -2;
    // u = (x - cx) ca - (y - cy) sa, v = (x - cx) sa + (y - cy) ca; u^2/25 + v^2/4 = 1.
    const double p = ca * ca / 25 + sa * sa / 4, q = sa * sa / 25 + ca * ca / 4;
    const double r = 2 * (-ca * sa / 25 + sa * ca / 4);
    const double d = -2 * p * cx - r * cy, f = -2 * q * cy - r * cx;
    const double g = p * cx * cx + q * cy * cy + r * cx * cy - 1;
    // Dividing by -g turns "... + g = 0" into "... = 1". This needs g other than 0, which holds
    // because the outline does not pass through the origin.
    const double turned[] = {-p / g, -r / g, -q / g, -d / g, -f / g};
    ASSERT_TRUE(e.SetEqu(turned));
    EXPECT_NEAR(e.Center().x, 3, 1e-12);
    EXPECT_NEAR(e.Center().y, -2, 1e-12);
    EXPECT_NEAR(e.Width(), 10, 1e-12);
    EXPECT_NEAR(e.Height(), 4, 1e-12);
    EXPECT_NEAR(e.Angle(), 0.3, 1e-12);
}

TEST(Ellipse, RejectsConicsWithoutEllipse)
{
    const CEllipse<double> before(1, 2, 3, 4, 0.5);
    // k[1]^2 - 4 k[0] k[2] is 0, 4 and -4 here. The third has the sign of an ellipse and is
    // refused because it has no real point.
    const double cases[][5] = {
        {1, 2, 1, 0, 0},     // parabola
        {1, 0, -1, 0, 0},    // hyperbola
        {-1, 0, -1, 0, 0},   // x^2 + y^2 = -1: no real point
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k[0]);
        CEllipse<double> e = before;
        EXPECT_FALSE(e.SetEqu(k));
        // A refused conic leaves the old centre, size and angle in place.
        EXPECT_EQ(e.Center(), before.Center());
        EXPECT_EQ(e.Width(), 3);
        EXPECT_EQ(e.Height(), 4);
        EXPECT_EQ(e.Angle(), 0.5);
    }
}
