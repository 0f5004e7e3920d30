#include "Segment/Homography.h"

#include "CameraTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace QOR;

namespace {

CPt2D<double> Apply(const double* H, const CPt2D<double>& p)
{
    const double w = H[6] * p.x + H[7] * p.y + H[8];
    return {(H[0] * p.x + H[1] * p.y + H[2]) / w, (H[3] * p.x + H[4] * p.y + H[5]) / w};
}

using Test::Project;

// P = K [R | -R C] with K of focal f at (cx, cy), R a turn by yaw about y (the opposite sense
// of SynthCamera's yaw), C the centre.
std::vector<double> Camera(double f, double cx, double cy, double yaw, const CPt3D<double>& C)
{
    Test::SynthCamera cam;
    cam.f = f;
    cam.cx = cx;
    cam.cy = cy;
    cam.yaw = -yaw;
    cam.C = C;
    return cam.Matrix();
}

const std::vector<CPt3D<double>> kScene = {{0, 0, 10}, {1, -1, 12},  {-2, 1, 9},  {0.5, 2, 11}, {-1, -2, 14},
                                           {2, 1, 10}, {-0.5, 0, 13}, {1.5, -0.5, 8}, {0, 1.5, 15}, {-1.5, 0.5, 11}};

}  // namespace

TEST(Homography, RecoversKnownWarpsAndTheirInverses)
{
    const double warps[][9] = {
        {1, 0, 5, 0, 1, -3, 0, 0, 1},                       // translation
        {0.8, -0.6, 10, 0.6, 0.8, 4, 0, 0, 1},              // rotation and shift
        {1.2, 0.1, -20, -0.05, 0.9, 15, 1e-3, -5e-4, 1},    // projective
    };
    const std::vector<CPt2D<double>> grid = {{0, 0}, {100, 0}, {200, 10}, {0, 100}, {110, 90}, {210, 220}, {30, 170}};
    for (const auto& H0 : warps) {
        std::vector<CPt2D<double>> image;
        for (const auto& p : grid) image.push_back(Apply(H0, p));
        double H[9], Hinv[9];
        ASSERT_TRUE(CalcHomography(image.data(), grid.data(), int(grid.size()), H));
        for (int i = 0; i < 9; ++i) EXPECT_NEAR(H[i] / H[8], H0[i] / H0[8], 1e-8) << i;
        // Swapped arrays: the inverse, so the product is a multiple of the identity.
        ASSERT_TRUE(CalcHomography(grid.data(), image.data(), int(grid.size()), Hinv));
        for (const auto& p : grid) {
            const CPt2D<double> back = Apply(Hinv, Apply(H, p));
            EXPECT_NEAR(back.x, p.x, 1e-7);
            EXPECT_NEAR(back.y, p.y, 1e-7);
        }
        // Four exact pairs suffice.
        ASSERT_TRUE(CalcHomography(image.data(), grid.data(), 4, H));
        const CPt2D<double> q = Apply(H, grid[5]);
        EXPECT_NEAR(q.x, image[5].x, 1e-6);
        EXPECT_NEAR(q.y, image[5].y, 1e-6);
    }
}

TEST(Homography, IntegerPointsAndRefusals)
{
    // An exact integer map x1 = 2 x2 + 3, y1 = y2 - 7; the mean of the points is not integral.
    const std::vector<CPt2D<int>> p2 = {{0, 0}, {10, 0}, {0, 9}, {11, 10}, {5, 3}};
    std::vector<CPt2D<int>> p1;
    for (const auto& p : p2) p1.push_back({2 * p.x + 3, p.y - 7});
    double H[9];
    ASSERT_TRUE(CalcHomography(p1.data(), p2.data(), int(p2.size()), H));
    for (const auto& p : p2) {
        const CPt2D<double> q = Apply(H, CPt2D<double>(p.x, p.y));
        EXPECT_NEAR(q.x, 2 * p.x + 3, 1e-9);
        EXPECT_NEAR(q.y, p.y - 7, 1e-9);
    }
    double untouched[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_FALSE(CalcHomography(p1.data(), p2.data(), 3, untouched));
    const std::vector<CPt2D<double>> same(5, CPt2D<double>(4, 4));
    EXPECT_FALSE(CalcHomography(same.data(), same.data(), 5, untouched));
    for (double v : untouched) EXPECT_EQ(v, 7);
}

TEST(Homography, FundamentalMatricesSatisfyTheEpipolarConstraint)
{
    const auto P1 = Camera(800, 320, 240, 0.0, {0, 0, 0});
    const auto P2 = Camera(750, 300, 250, 0.2, {2, 0.3, -0.5});
    std::vector<CPt2D<double>> x1, x2;
    for (const auto& X : kScene) {
        x1.push_back(Project(P1.data(), X));
        x2.push_back(Project(P2.data(), X));
    }
    auto residual = [](const double* F, const CPt2D<double>& a, const CPt2D<double>& b) {
        // a^T F b with both points homogeneous, over the norms to make it scale-free.
        double Fb[3];
        for (int i = 0; i < 3; ++i) Fb[i] = F[3 * i] * b.x + F[3 * i + 1] * b.y + F[3 * i + 2];
        double norm = 0;
        for (int i = 0; i < 9; ++i) norm += F[i] * F[i];
        return (a.x * Fb[0] + a.y * Fb[1] + Fb[2]) / std::sqrt(norm) / (std::hypot(a.x, a.y, 1) * std::hypot(b.x, b.y, 1));
    };

    double F[9];
    ASSERT_TRUE(CalcFundamentalMat(P1.data(), P2.data(), F));
    for (size_t i = 0; i < kScene.size(); ++i) EXPECT_NEAR(residual(F, x2[i], x1[i]), 0, 1e-12);

    // From point pairs: the opposite order, (x1 1) F (x2 1)^T = 0, and rank 2.
    ASSERT_TRUE(CalcFundamentalMat(x1.data(), x2.data(), 8, F));
    for (size_t i = 0; i < kScene.size(); ++i) EXPECT_NEAR(residual(F, x1[i], x2[i]), 0, 1e-9);
    const double det = F[0] * (F[4] * F[8] - F[5] * F[7]) - F[1] * (F[3] * F[8] - F[5] * F[6]) +
                       F[2] * (F[3] * F[7] - F[4] * F[6]);
    double norm = 0;
    for (double v : F) norm += v * v;
    EXPECT_NEAR(det / std::pow(norm, 1.5), 0, 1e-12);

    EXPECT_FALSE(CalcFundamentalMat(x1.data(), x2.data(), 7, F));
    // A camera matrix of rank 2 has no pseudo-inverse: no fundamental matrix from it.
    std::vector<double> flat = P1;
    for (int j = 0; j < 4; ++j) flat[8 + j] = flat[j];
    EXPECT_FALSE(CalcFundamentalMat(flat.data(), P2.data(), F));
}

TEST(Homography, BackProjectionOntoAPlane)
{
    const auto P = Camera(800, 320, 240, 0.3, {1, -2, -10});
    const CPt3D<double> X(2.5, -1.25, 3);
    const CPt2D<double> uv = Project(P.data(), X);
    double x = 0, y = 0;
    ASSERT_TRUE(CalcXY3D(P.data(), uv, 3.0, &x, &y));
    EXPECT_NEAR(x, 2.5, 1e-9);
    EXPECT_NEAR(y, -1.25, 1e-9);

    float Pf[12];
    for (int i = 0; i < 12; ++i) Pf[i] = float(P[i]);
    float xf = 0, yf = 0;
    ASSERT_TRUE(CalcXY3D(Pf, CPt2D<float>(float(uv.x), float(uv.y)), 3.0f, &xf, &yf));
    EXPECT_NEAR(xf, 2.5, 1e-3);
    EXPECT_NEAR(yf, -1.25, 1e-3);

    // u = X / (Y + 1), v = Z / (Y + 1): the ray of v = 0 stays in Z = 0, parallel to Z = 1.
    const double Q[12] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1};
    x = y = 42;
    EXPECT_FALSE(CalcXY3D(Q, CPt2D<double>(0.5, 0), 1.0, &x, &y));
    EXPECT_EQ(x, 42);
    EXPECT_EQ(y, 42);
}

TEST(Homography, TriangulatesKnownPointsAndRefusesDegenerateViews)
{
    const auto P1 = Camera(800, 320, 240, 0.0, {0, 0, 0});
    const auto P2 = Camera(750, 300, 250, 0.2, {2, 0.3, -0.5});
    const auto P3 = Camera(820, 330, 230, -0.15, {-1.5, -0.4, 0.2});
    std::vector<double> all(P1);
    all.insert(all.end(), P2.begin(), P2.end());
    all.insert(all.end(), P3.begin(), P3.end());
    for (const auto& X : kScene) {
        const CPt2D<double> pts[3] = {Project(P1.data(), X), Project(P2.data(), X), Project(P3.data(), X)};
        CPt3D<double> out;
        double err = -1;
        ASSERT_TRUE(Calc3DFrom2D(P1.data(), P2.data(), pts[0], pts[1], &out, &err));
        EXPECT_NEAR(out.x, X.x, 1e-7);
        EXPECT_NEAR(out.y, X.y, 1e-7);
        EXPECT_NEAR(out.z, X.z, 1e-7);
        EXPECT_NEAR(err, 0, 1e-12);
        ASSERT_TRUE(Calc3DFrom2D(all.data(), pts, 3, &out, &err));
        EXPECT_NEAR(out.z, X.z, 1e-7);
        EXPECT_NEAR(err, 0, 1e-12);
    }
    // A pixel offset in one view shows in the error: a quarter of 1 squared over two views.
    {
        const CPt2D<double> a = Project(P1.data(), kScene[0]);
        CPt2D<double> b = Project(P2.data(), kScene[0]);
        b.y += 1;
        CPt3D<double> out;
        double err = 0;
        ASSERT_TRUE(Calc3DFrom2D(P1.data(), P2.data(), a, b, &out, &err));
        EXPECT_GT(err, 0.1);
        EXPECT_LT(err, 0.5);
    }

    const CPt3D<double> sentinel(-7, -7, -7);
    struct Case { const char* name; std::vector<double> Pa, Pb; CPt2D<double> a, b; };
    const auto shifted = Camera(800, 320, 240, 0.0, {3, 0, 0});
    const Case cases[] = {
        // The same pixel in two parallel cameras side by side: a direction, not a point.
        {"at infinity", P1, shifted, {400, 260}, {400, 260}},
        // Both views from one centre fix a ray, not a point.
        {"one centre", P1, Camera(700, 320, 240, 0.1, {0, 0, 0}), {400, 260}, {390, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPt3D<double> out = sentinel;
        double err = -1;
        EXPECT_FALSE(Calc3DFrom2D(c.Pa.data(), c.Pb.data(), c.a, c.b, &out, &err));
        EXPECT_EQ(out, sentinel);
        EXPECT_EQ(err, -1);
    }
    CPt3D<double> out = sentinel;
    const CPt2D<double> one = Project(P1.data(), kScene[0]);
    EXPECT_FALSE(Calc3DFrom2D(P1.data(), &one, 1, &out));
    EXPECT_EQ(out, sentinel);
}

TEST(Homography, CameraCentreAndRotationAxis)
{
    const auto P = Camera(800, 320, 240, 0.4, {1.5, -2, 3});
    double C[4];
    ASSERT_TRUE(CalcCameraCenter(P.data(), C));
    EXPECT_NEAR(C[0] / C[3], 1.5, 1e-9);
    EXPECT_NEAR(C[1] / C[3], -2, 1e-9);
    EXPECT_NEAR(C[2] / C[3], 3, 1e-9);

    // Points turned by 0.7 rad about the vertical line through (3, 0, -2).
    const std::vector<CPt3D<double>> before = {{0, 0, 0}, {1, 2, 3}, {-2, 5, 1}, {4, -1, 2}, {2, 3, -4}};
    const double angle = 0.7;
    std::vector<CPt3D<double>> after = before;
    for (auto& p : after) p.Rotate(angle, CPt3D<double>(0, 1, 0), CPt3D<double>(3, 0, -2));
    CPt3D<double> dir, pt;
    ASSERT_TRUE(CalcRevoAxis(before.data(), after.data(), int(before.size()), angle, &dir, &pt));
    EXPECT_NEAR(std::fabs(dir.y), 1, 1e-9);
    EXPECT_NEAR(dir.x, 0, 1e-9);
    EXPECT_NEAR(dir.z, 0, 1e-9);
    EXPECT_NEAR(pt.x, 3, 1e-9);
    EXPECT_EQ(pt.y, 0);
    EXPECT_NEAR(pt.z, -2, 1e-9);

    // One point makes no pair: the system is empty and singular.
    EXPECT_FALSE(CalcRevoAxis(before.data(), after.data(), 1, angle, &dir, &pt));
}
