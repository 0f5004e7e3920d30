/*
 * Checks least-squares fits of lines, circles, conics, polynomials and Gauss curves, and the Hough
 * searches for lines and circles. The fits return false when the points do not determine the
 * curve, and the Hough functions return a vote count. What happens to the outputs on failure
 * differs between functions, so several tests fill them with marker values first.
 */
#include "Geom2D/Fit.h"

#include <gtest/gtest.h>

using namespace QOR;

using PtsD = std::vector<CPt2D<double>>;
using PtsI = std::vector<CPt2D<int>>;

TEST(Fit, Lines)
{
    const PtsD pts{{0, 1}, {1, 3}, {2, 5}};
    double a = 7, b = 7, c = 7;
    // The form with two results is y = a x + b, here y = 2x + 1. It has no answer for a vertical
    // line or a single point, and then a and b stay as they were.
    ASSERT_TRUE(FitLine(pts.data(), 3, &a, &b));
    EXPECT_NEAR(a, 2, 1e-12);
    EXPECT_NEAR(b, 1, 1e-12);
    a = b = 7;
    const PtsD vertical{{3, 0}, {3, 1}, {3, 5}};
    EXPECT_FALSE(FitLine(vertical.data(), 3, &a, &b));
    EXPECT_FALSE(FitLine(pts.data(), 1, &a, &b));
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 7);

    const PtsD diag{{0, 0}, {1, 1}, {2, 2}};
    // The form with three results is a x + b y = c with (a, b) of length 1, so vertical lines fit
    // too. The sign of the normal is open, which is why the checks use absolute values and the
    // quotient c / a.
    ASSERT_TRUE(FitLine(diag.data(), 3, &a, &b, &c));
    EXPECT_NEAR(std::abs(a), std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(a + b, 0, 1e-12);
    EXPECT_NEAR(c, 0, 1e-12);
    const PtsD corners{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // For the corners of a square each direction through (0.5, 0.5) fits equally well; the
    // expected answer to this tie is y = 0.5.
    ASSERT_TRUE(FitLine(corners.data(), 4, &a, &b, &c));
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 0.5);
    ASSERT_TRUE(FitLine(vertical.data(), 3, &a, &b, &c));
    EXPECT_NEAR(std::abs(a), 1, 1e-12);
    EXPECT_NEAR(c / a, 3, 1e-12);
}

TEST(Fit, Circles)
{
    const PtsI unit{{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    CPt2D<double> centre(9, 9);
    double r = 0;
    ASSERT_TRUE(FitCircle(unit.data(), 4, &centre, &r));
    EXPECT_NEAR(centre.x, 0, 1e-12);
    EXPECT_NEAR(centre.y, 0, 1e-12);
    EXPECT_NEAR(r, 1, 1e-12);
    centre = CPt2D<double>(9, 9);
    const PtsI line{{0, 0}, {1, 1}, {2, 2}};
    // Points on one line have no finite circle, and the centre keeps its old value.
    EXPECT_FALSE(FitCircle(line.data(), 3, &centre, &r));
    EXPECT_EQ(centre, CPt2D<double>(9, 9));
    // Stitched-image coordinates beyond 46340: the squares must not overflow.
    const PtsI far{{60000, 50000}, {50000, 60000}, {40000, 50000}, {50000, 40000}};
    // 60000^2 is 3.6e9, above the largest 32-bit int.
    ASSERT_TRUE(FitCircle(far.data(), 4, &centre, &r));
    EXPECT_NEAR(centre.x, 50000, 1e-6);
    EXPECT_NEAR(centre.y, 50000, 1e-6);
    EXPECT_NEAR(r, 10000, 1e-6);
    const PtsD d{{3, 4}, {-3, 4}, {0, -5}, {5, 0}};
    ASSERT_TRUE(FitCircle(d.data(), 4, &centre, &r));
    EXPECT_NEAR(r, 5, 1e-12);
}

TEST(Fit, Ellipses)
{
    PtsI circle;
    for (int k = 0; k < 36; ++k)
        circle.push_back({int(std::lround(100 * std::cos(k * kPi / 18))), int(std::lround(100 * std::sin(k * kPi / 18)))});
    double k[5] = {};
    ASSERT_TRUE(FitEllipse(circle.data(), 36, k));
    EXPECT_NEAR(k[0], k[2], 1e-6);
    EXPECT_NEAR(k[1], 0, 1e-9);
    EXPECT_NEAR(k[3], 0, 1e-9);
    EXPECT_NEAR(k[4], 0, 1e-9);
    // A circle of radius 100 is x^2 / 10000 + y^2 / 10000 = 1, hence 1e-4 for both squares.
    // Rounding the points to whole numbers accounts for the tolerance.
    EXPECT_NEAR(k[0], 1e-4, 1e-6);
    // Points of x^2/4 - y^2 = 1 (scaled): a hyperbola writes its coefficients and gives false.
    PtsI hyper;
    for (int t = -3; t <= 3; ++t) {
        const double ch = std::cosh(0.3 * t), sh = std::sinh(0.3 * t);
        // Points from both branches of x^2 / 200^2 - y^2 / 100^2 = 1.
        hyper.push_back({int(std::lround(200 * ch)), int(std::lround(100 * sh))});
        hyper.push_back({int(std::lround(-200 * ch)), int(std::lround(100 * sh))});
    }
    k[0] = 99;
    EXPECT_FALSE(FitEllipse(hyper.data(), int(hyper.size()), k));
    // A false result does not mean untouched output here: the coefficients of the hyperbola have
    // replaced the marker 99.
    EXPECT_NE(k[0], 99);
    // Four points cannot determine five coefficients.
    EXPECT_FALSE(FitEllipse(circle.data(), 4, k));
}

TEST(Fit, PolynomialsAndGauss)
{
    const PtsI pts{{0, 1}, {1, 2}, {2, 5}};
    std::vector<double> c;
    // The coefficients come in rising powers, so 1 + x^2 gives 1, 0, 1.
    ASSERT_TRUE(FitPolynomialCurve(pts.data(), 3, 2, &c));
    ASSERT_EQ(c.size(), 3u);
    EXPECT_NEAR(c[0], 1, 1e-9);
    EXPECT_NEAR(c[1], 0, 1e-9);
    EXPECT_NEAR(c[2], 1, 1e-9);
    // A negative degree is treated as 0, and the constant that fits best is the mean (1 + 2 + 5) /
    // 3.
    ASSERT_TRUE(FitPolynomialCurve(pts.data(), 3, -4, &c));
    EXPECT_EQ(c.size(), 1u);
    EXPECT_NEAR(c[0], 8.0 / 3, 1e-12);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(FitPolynomialCurve(pts.data(), 0, 1, &c));
    testing::internal::GetCapturedStderr();
    // Even without points the vector is resized to degree + 1.
    EXPECT_EQ(c.size(), 2u);

    PtsI g;
    // The samples follow height 1000, mean 1 and variance 4. The outermost ones are still about
    // 44, so rounding brings none down to 0, which the fit refuses.
    for (int x = -4; x <= 6; ++x)
        g.push_back({x, int(std::lround(1000 * std::exp(-(x - 1) * (x - 1) / (2 * 4.0))))});
    double amp = 0, mu = 0, var = 0;
    ASSERT_TRUE(FitGauss(g.data(), int(g.size()), &amp, &mu, &var));
    EXPECT_NEAR(amp, 1000, 5);
    EXPECT_NEAR(mu, 1, 0.01);
    EXPECT_NEAR(var, 4, 0.05);
    const PtsI zero{{0, 1}, {1, 0}, {2, 1}};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(FitGauss(zero.data(), 3, &amp, &mu, &var));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[FitCauss] y coord must be > 0.\n");
    // The logarithms of these values bend upwards, which would need a negative variance.
    const PtsI valley{{-1, 8}, {0, 1}, {1, 8}, {2, 60}};
    EXPECT_FALSE(FitGauss(valley.data(), 4, &amp, &mu, &var));
}

TEST(Fit, HoughLine)
{
    PtsD pts;
    for (int x = 0; x < 7; ++x)
        pts.push_back({double(x), 5});
    double angle = -1, dist = -1;
    // One angle bin over [0, pi] has its centre at pi/2, and ten distance bins from 0.5 to 10.5
    // have whole numbers as centres. With x cos + y sin = dist, all seven points fall into the bin
    // for 5.
    EXPECT_EQ(HoughLine(pts.data(), 7, 0, kPi, 1, 0.5, 10.5, 10, &angle, &dist), 7);
    EXPECT_EQ(angle, kHalfPi);
    EXPECT_EQ(dist, 5);
    angle = dist = -1;
    // One point gives 0 votes but still writes the angle. Compare the next call, where no point
    // falls into the distance range and nothing is written.
    EXPECT_EQ(HoughLine(pts.data(), 1, 0, kPi, 1, 0.5, 10.5, 10, &angle, &dist), 0);
    EXPECT_EQ(angle, kHalfPi);
    angle = -1;
    EXPECT_EQ(HoughLine(pts.data(), 7, 0, kPi, 1, 20, 30, 10, &angle, &dist), 0);
    EXPECT_EQ(angle, -1);
    // A diagonal among noise over 36 angles.
    PtsD diag{{20, 3}, {0, 17}, {11, 29}};
    for (int t = 0; t < 10; ++t)
        diag.push_back({double(t), double(t)});
    EXPECT_EQ(HoughLine(diag.data(), int(diag.size()), 0, kPi, 36, -50, 50, 100, &angle, &dist), 10);
    // 3 pi/4 is the border between two of the 36 bins, so the nearest bin centre is half a bin
    // away.
    EXPECT_NEAR(angle, 3 * kPi / 4, kPi / 36);
    EXPECT_NEAR(dist, 0, 1);
}

TEST(Fit, HoughCircle)
{
    PtsI pts;
    for (int k = 0; k < 24; ++k)
        pts.push_back({int(std::lround(30 + 10 * std::cos(k * kPi / 12))), int(std::lround(40 + 10 * std::sin(k * kPi / 12)))});
    CPt2D<double> c(-1, -1);
    double r = -1;
    // Cell centres on whole pixels; one radius bin, so every vote counts fully.
    EXPECT_EQ(HoughCircle(pts.data(), 24, -0.5, 59.5, 60, -0.5, 79.5, 80, 9.5, 10.5, 1, &c, &r), 24);
    EXPECT_EQ(c, CPt2D<double>(30, 40));
    EXPECT_EQ(r, 10);
    // Ten radius bins: the circle's bin 4 is weighted by 6 / 10.
    EXPECT_EQ(HoughCircle(pts.data(), 24, -0.5, 59.5, 60, -0.5, 79.5, 80, 5.5, 15.5, 10, &c, &r), 14);
    EXPECT_EQ(c, CPt2D<double>(30, 40));
    EXPECT_EQ(r, 10);
    c = CPt2D<double>(-1, -1);
    // An empty radius range, or one ending at 0, gives no votes and leaves the centre as it was.
    EXPECT_EQ(HoughCircle(pts.data(), 24, 0, 60, 60, 0, 80, 80, 5, 5, 10, &c, &r), 0);
    EXPECT_EQ(HoughCircle(pts.data(), 24, 0, 60, 60, 0, 80, 80, -5, 0, 10, &c, &r), 0);
    EXPECT_EQ(c, CPt2D<double>(-1, -1));
    // Two points are too few to settle a circle, so the result is 0.
    EXPECT_EQ(HoughCircle(pts.data(), 2, 0, 60, 60, 0, 80, 80, 5, 15, 10, &c, &r), 0);
}
