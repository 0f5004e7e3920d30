/*
 * Checks the least-squares fits of planes, polynomial surfaces and Gaussian peaks, and the search
 * for spheres by voting in a grid. Most tests sample a known shape, sometimes add noise, and ask
 * for the parameters back within a tolerance that suits the noise or the cell size. Inputs that
 * cannot determine a shape have to be refused through the return value. The random generators have
 * fixed seeds, and their draws are consumed in order, so moving a sampling loop changes the data
 * after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Mesh/Fit3D.h"

using namespace QOR;
using Pt = CPt3D<float>;

// Covers both forms of FitPlane: the one that gives z = a x + b y + c, and the one that gives a
// centre and a unit normal and so can also describe steep planes.
TEST(Fit3D, PlanesOfNoisySamples)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-10, 10);
    std::normal_distribution<float> noise(0, 0.01f);
    std::vector<Pt> pts;
    for (int i = 0; i < 400; ++i) {
        const float x = coord(rng), y = coord(rng);
        // Only z is disturbed; x and y stay exact, as a fit of height over x and y assumes.
        pts.emplace_back(x, y, 2 * x - y + 3 + noise(rng));
    }
    double a = 0, b = 0, c = 0;
    ASSERT_TRUE(FitPlane(pts.data(), int(pts.size()), &a, &b, &c));
    EXPECT_NEAR(a, 2, 1e-3);
    EXPECT_NEAR(b, -1, 1e-3);
    EXPECT_NEAR(c, 3, 2e-3);
    // Exact samples give the exact plane.
    const Pt exact[] = {{0, 0, 3}, {1, 0, 5}, {0, 1, 2}, {1, 1, 4}};
    ASSERT_TRUE(FitPlane(exact, 4, &a, &b, &c));
    EXPECT_NEAR(a, 2, 1e-12);
    EXPECT_NEAR(b, -1, 1e-12);
    EXPECT_NEAR(c, 3, 1e-12);
    // These points are not on one line in space, but their x, y positions are, so the slope across
    // that line is undetermined.
    const Pt line[] = {{0, 0, 1}, {1, 1, 2}, {2, 2, 7}};
    EXPECT_FALSE(FitPlane(line, 3, &a, &b, &c));
    EXPECT_FALSE(FitPlane(exact, 2, &a, &b, &c));

    // Total least squares of a tilted noisy plane through (1, 2, 3), normal (1, 2, 2) / 3.
    const CPt3D<double> n(1.0 / 3, 2.0 / 3, 2.0 / 3), u(2.0 / 3, -2.0 / 3, 1.0 / 3), w(2.0 / 3, 1.0 / 3, -2.0 / 3);
    std::vector<CPt3D<double>> tilted;
    for (int i = 0; i < 400; ++i) {
        const double s = coord(rng), t = coord(rng), h = noise(rng);
        // The vectors n, u and w are orthonormal: s and t move the point within the plane and h
        // lifts it along the normal, so the noise is perpendicular to the plane.
        tilted.emplace_back(1 + s * u.x + t * w.x + h * n.x, 2 + s * u.y + t * w.y + h * n.y, 3 + s * u.z + t * w.z + h * n.z);
    }
    CPt3D<double> centre, normal;
    ASSERT_TRUE(FitPlane(tilted.data(), int(tilted.size()), &centre, &normal));
    // The sign of a plane's normal is arbitrary, hence the absolute value.
    EXPECT_NEAR(std::fabs(DotProduct(normal, n)), 1.0, 1e-5);
    EXPECT_NEAR(normal.Norm(), 1.0, 1e-12);
    // The centre is the mean, also of a horizontal plane.
    const Pt flat[] = {{0, 0, 5}, {4, 0, 5}, {0, 2, 5}, {4, 2, 5}};
    Pt fc, fn;
    ASSERT_TRUE(FitPlane(flat, 4, &fc, &fn));
    EXPECT_EQ(fc, Pt(2, 1, 5));
    EXPECT_EQ(std::fabs(fn.z), 1.0f);
    EXPECT_EQ(fn.x, 0.0f);
    EXPECT_FALSE(FitPlane(flat, 2, &fc, &fn));
}

TEST(Fit3D, PolynomialSurfaces)
{
    std::vector<double> c;
    std::vector<int> ex, ey;
    const Pt mean[] = {{0, 0, 1}, {1, 0, 2}, {0, 1, 3}, {5, 5, 6}};
    // With the order -2 the fit has a single constant term, the mean height (1 + 2 + 3 + 6) / 4 =
    // 3.
    ASSERT_TRUE(FitPolynomialSurf(mean, 4, -2, &c, &ex, &ey));
    ASSERT_EQ(c.size(), 1u);
    EXPECT_DOUBLE_EQ(c[0], 3);
    EXPECT_EQ(ex, std::vector<int>{0});
    EXPECT_EQ(ey, std::vector<int>{0});
    // z = 1 + 2x - y + 0.5 x^2 - xy + 3 y^2 sampled on a grid.
    std::vector<Pt> pts;
    // The 49 heights are multiples of 0.5 and are held exactly by float, which allows the tight
    // tolerance below.
    for (int i = -3; i <= 3; ++i)
        for (int j = -3; j <= 3; ++j) {
            const double x = i, y = j;
            pts.emplace_back(float(x), float(y), float(1 + 2 * x - y + 0.5 * x * x - x * y + 3 * y * y));
        }
    ASSERT_TRUE(FitPolynomialSurf(pts.data(), int(pts.size()), 2, &c, &ex, &ey));
    // Read ex and ey in pairs: 1, x, y, x^2, xy, y^2, by rising total degree with the power of x
    // falling. The coefficients follow the same order.
    EXPECT_EQ(ex, (std::vector<int>{0, 1, 0, 2, 1, 0}));
    EXPECT_EQ(ey, (std::vector<int>{0, 0, 1, 0, 1, 2}));
    const double expected[] = {1, 2, -1, 0.5, -1, 3};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(c[size_t(k)], expected[k], 1e-9);
    // Too few points for the terms: singular, not a garbage solution.
    EXPECT_FALSE(FitPolynomialSurf(mean, 3, 2, &c, &ex, &ey));
}

// The samples are centred on the peak, and the five results come back in the order height, x0, sx,
// y0, sy.
TEST(Fit3D, GaussianPeak)
{
    // A = 200, x0 = 1, sx = 4, y0 = -2, sy = 9.
    std::vector<CPt3D<int>> pts;
    std::vector<double> exact;
    for (int x = -3; x <= 5; ++x)
        for (int y = -8; y <= 4; y += 2) {
            // The divisors are 2 sx = 8 and 2 sy = 18, so sx and sy are variances, not standard
            // deviations.
            const double z = 200 * std::exp(-(x - 1.0) * (x - 1.0) / 8 - (y + 2.0) * (y + 2.0) / 18);
            // Heights must stay positive for the fit. The lowest, at the grid's corners, is 200
            // exp(-4), about 3.66, and rounds to 4, so the floor of 1 is not reached on this grid.
            pts.emplace_back(x, y, int(std::lround(z)) < 1 ? 1 : int(std::lround(z)));
        }
    // Integer heights are rounded samples: only the points high enough carry the shape.
    std::vector<CPt3D<int>> high;
    // Rounding 3.66 to 4 is an error of 9 percent, while at 20 and above it is at most about 2.5
    // percent.
    for (const auto& p : pts)
        if (p.z >= 20) high.push_back(p);
    double r[5];
    ASSERT_TRUE(FitGauss(high.data(), int(high.size()), r));
    EXPECT_NEAR(r[0], 200, 3);
    EXPECT_NEAR(r[1], 1, 0.05);
    EXPECT_NEAR(r[2], 4, 0.2);
    EXPECT_NEAR(r[3], -2, 0.05);
    EXPECT_NEAR(r[4], 9, 0.5);

    // Four points are too few for five unknowns.
    EXPECT_FALSE(FitGauss(high.data(), 4, r));
    std::vector<CPt3D<int>> zero = high;
    zero[2].z = 0;
    // The message text is part of the check, letter for letter, so the capture has to start before
    // the call.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(FitGauss(zero.data(), int(zero.size()), r));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[FitCauss] z coord must be > 0.\n");
    // All heights are at least 1, so the refusal comes from the shape: it rises away from the
    // middle and has no peak.
    std::vector<CPt3D<int>> bowl;
    for (int x = -2; x <= 2; ++x)
        for (int y = -2; y <= 2; ++y) bowl.emplace_back(x, y, 1 + x * x + y * y);
    EXPECT_FALSE(FitGauss(bowl.data(), int(bowl.size()), r));
}

namespace {

// Points on a sphere, evenly spread (a spiral), with a little noise.
void AddSphere(std::vector<Pt>* pts, double cx, double cy, double cz, double r, int count, std::mt19937* rng)
{
    std::normal_distribution<double> noise(0, 0.02);
    for (int i = 0; i < count; ++i) {
        // Equal steps in z cut the sphere into bands of equal area, so the points are evenly
        // spread. The half step keeps z off the poles: for 300 points it starts at 1 - 1 / 300,
        // and the root stays real.
        const double z = 1 - 2 * (i + 0.5) / count, s = std::sqrt(1 - z * z), a = i * 2.399963;
        // The noise changes the distance from the centre, not the direction.
        const double rr = r + noise(*rng);
        pts->emplace_back(float(cx + rr * s * std::cos(a)), float(cy + rr * s * std::sin(a)), float(cz + rr * z));
    }
}

}  // namespace

// HoughSphere takes low end, high end and cell count for each axis, then a radius or a range of
// radii, and returns how many spheres it found.
TEST(Fit3D, HoughFindsSpheres)
{
    std::mt19937 rng(3);
    std::vector<Pt> one;
    AddSphere(&one, 4.3, 5.6, 3.1, 2, 300, &rng);
    CPt3D<double> centres[3];
    double radii[3];
    // Cells of 0.5 over 0 .. 10.
    ASSERT_EQ(HoughSphere(one.data(), int(one.size()), 0, 10, 20, 0, 10, 20, 0, 10, 20, 2.0, centres, radii, 1), 1);
    // A tolerance of 0.25 is half a cell.
    EXPECT_NEAR(centres[0].x, 4.3, 0.25);
    EXPECT_NEAR(centres[0].y, 5.6, 0.25);
    EXPECT_NEAR(centres[0].z, 3.1, 0.25);
    EXPECT_EQ(radii[0], 2.0);
    // Radii from 1 to 3 in 8 steps are 0.25 apart, so the radius may be off by half a step, 0.125.
    ASSERT_EQ(HoughSphere(one.data(), int(one.size()), 0, 10, 20, 0, 10, 20, 0, 10, 20, 1.0, 3.0, 8, centres, radii, 1), 1);
    EXPECT_NEAR(centres[0].x, 4.3, 0.25);
    EXPECT_NEAR(centres[0].y, 5.6, 0.25);
    EXPECT_NEAR(centres[0].z, 3.1, 0.25);
    EXPECT_NEAR(radii[0], 2.0, 0.125);
    // A radius of zero and an empty range of radii find nothing, even with good points.
    EXPECT_EQ(HoughSphere(one.data(), int(one.size()), 0, 10, 20, 0, 10, 20, 0, 10, 20, 0.0, centres, radii, 1), 0);
    EXPECT_EQ(HoughSphere(one.data(), int(one.size()), 0, 10, 20, 0, 10, 20, 0, 10, 20, 3.0, 3.0, 8, centres, radii, 1), 0);
    // Three points never make a sphere.
    EXPECT_EQ(HoughSphere(one.data(), 3, 0, 10, 20, 0, 10, 20, 0, 10, 20, 2.0, centres, radii, 3), 0);

    // Four well separated spheres of 400, 300, 200 and 100 points: the three strongest.
    std::vector<Pt> four;
    // The input order is 400, 100, 300, 200, so the expected order by strength cannot come from
    // the order of the points.
    AddSphere(&four, 3.1, 3.1, 3.1, 1.5, 400, &rng);
    AddSphere(&four, 13.1, 3.1, 3.1, 1.5, 100, &rng);
    AddSphere(&four, 3.1, 13.1, 13.1, 1.5, 300, &rng);
    AddSphere(&four, 13.1, 13.1, 3.1, 1.5, 200, &rng);
    ASSERT_EQ(HoughSphere(four.data(), int(four.size()), 0, 16, 32, 0, 16, 32, 0, 16, 32, 1.5, centres, radii, 3), 3);
    // Strongest first; the sphere of 100 points at (13.1, 3.1, 3.1) is the one left out.
    const double expected[3][3] = {{3.1, 3.1, 3.1}, {3.1, 13.1, 13.1}, {13.1, 13.1, 3.1}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(centres[i].x, expected[i][0], 0.25);
        EXPECT_NEAR(centres[i].y, expected[i][1], 0.25);
        EXPECT_NEAR(centres[i].z, expected[i][2], 0.25);
    }
}
