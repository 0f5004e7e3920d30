/*
 * Checks the camera record and the radial distortion estimator against synthetic images whose
 * distortion is known. TargetViews projects a planar grid through three poses and distorts it; the
 * tests pass such views to AddImagePoints, call Estimate, and compare the recovered centre and
 * coefficient with the ones put in. GetError yields the line residual for a given coefficient and
 * squared radius, and it also prepares the state read by the static model function, so it must run
 * before that function. Small hand-made grids cover refused sizes and degenerate lines.
 */
#include "Segment/Camera.h"

#include "CameraTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace QOR;
using namespace QOR::Test;

namespace {

constexpr int kCamW = 640, kCamH = 480;

// Three views of an 8 x 6 target, distorted with k about c.
std::vector<std::vector<CPt2D<double>>> TargetViews(double k, const CPt2D<double>& c)
{
    // Points run row by row, x from -140 to 140 and y from -100 to 100, which is the order the 8 x
    // 6 calls to AddImagePoints rely on.
    const auto world = TargetGrid(8, 6, 40);
    const double poses[][3] = {{0.25, 0.1, 0.05}, {-0.1, -0.3, -0.1}, {0.15, 0.3, 0.2}};
    std::vector<std::vector<CPt2D<double>>> views;
    // The principal point is (330, 250), apart from c, so an estimate returning it instead of c
    // would miss the 0.5 pixel tolerance. NormR2 is (639^2 + 479^2) / 4 = 159440.5 here; residuals
    // must use the same value for k to mean the same thing.
    for (const auto& pose : poses) views.push_back(ImageOf(TargetCamera(pose), world, k, c, NormR2(kCamW, kCamH)));
    return views;
}

}  // namespace

TEST(Camera, RecordCopiesAndPrintsItsMatrix)
{
    SCameraInfo a;
    for (double v : a.dCamMat) EXPECT_EQ(v, 0);
    EXPECT_EQ(a.dRadDist, 0);
    for (int i = 0; i < 12; ++i) a.dCamMat[i] = i + 0.5;
    a.dRadDist = -0.1;
    a.ptRadCenter = CPt2D<double>(3, 4);
    SCameraInfo b(a), c;
    c = a;
    c = *&c;  // self-assignment, spelled so no compiler warns
    for (const SCameraInfo* r : {&b, &c}) {
        EXPECT_EQ(r->dCamMat[11], 11.5);
        EXPECT_EQ(r->dRadDist, -0.1);
        EXPECT_EQ(r->ptRadCenter, CPt2D<double>(3, 4));
    }

    // Row-major 3 x 4 values; 1234567 and 1e-7 force the exponent form, and each number is padded
    // to 15 characters before its tab.
    const double m[12] = {1, 2.5, -3, 1234567, 0, 1e-7, 7, 8, 9, 10, 11, 12};
    testing::internal::CaptureStdout();
    SCameraInfo::PrintCamMat(m);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "Extrinsic camera matrix:\n"
              "1              \t2.5            \t-3             \t1.23457e+06    \n"
              "0              \t1e-07          \t7              \t8              \n"
              "9              \t10             \t11             \t12             \n");
}

TEST(Camera, ViewsMustShareTheGridSize)
{
    // Nine points are enough for every shape below, since the largest accesses are 3 x 2 and 2 x
    // 3.
    const std::vector<CPt2D<double>> pts = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
    CRadDis first;
    EXPECT_FALSE(first.AddImagePoints(pts.data(), 3, 1));
    EXPECT_FALSE(first.AddImagePoints(pts.data(), 0, 5));
    EXPECT_TRUE(first.AddImagePoints(pts.data(), 2, 2));
    struct Case { int cols, rows; bool accepted; };
    // The refused 3 x 1 and 0 x 5 calls fixed no size; the first accepted view did. A later
    // mismatch must leave that size alone, so 2 x 2 comes last.
    const Case cases[] = {{3, 2, false}, {2, 3, false}, {2, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
        EXPECT_EQ(first.AddImagePoints(pts.data(), c.cols, c.rows), c.accepted);
    }
    // Points that all coincide have no scale.
    const std::vector<CPt2D<double>> same(4, CPt2D<double>(5, 5));
    EXPECT_FALSE(first.AddImagePoints(same.data(), 2, 2));

    // The eight-point centre stage needs 8 points per view.
    testing::internal::CaptureStdout();
    // Both accepted views hold only four points, so the refusal has to come without any output.
    EXPECT_FALSE(first.Estimate(kCamW, kCamH));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    CRadDis empty;
    EXPECT_FALSE(empty.Estimate(kCamW, kCamH));
    EXPECT_EQ(empty.GetError(0.1, 1000), 0);
}

TEST(Camera, RecoversTheDistortionOfSyntheticViews)
{
    struct Case { double k; CPt2D<double> c; };
    const Case cases[] = {{-0.08, {335, 245}}, {0.05, {300, 270}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        CRadDis est;
        for (const auto& view : TargetViews(c.k, c.c)) ASSERT_TRUE(est.AddImagePoints(view.data(), 8, 6));
        testing::internal::CaptureStdout();
        ASSERT_TRUE(est.Estimate(kCamW, kCamH));
        const std::string out = testing::internal::GetCapturedStdout();
        // Searching backwards from position 0 can match only there, so this is a starts-with test.
        EXPECT_EQ(out.rfind("Radial distortion: ", 0), 0u) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
        EXPECT_NEAR(est.GetRadCenter().x, c.c.x, 0.5);
        EXPECT_NEAR(est.GetRadCenter().y, c.c.y, 0.5);
        EXPECT_NEAR(est.GetRadDist(), c.k, 1e-4);
        // The fitted coefficient straightens the lines better than none.
        const double r2 = NormR2(kCamW, kCamH);
        EXPECT_LT(est.GetError(est.GetRadDist(), r2), 0.01 * est.GetError(0, r2));
        // Without a radius the preset -1 of each of the 3 x (8 + 6) lines stays.
        EXPECT_EQ(est.GetError(c.k, 0), -42);
    }

    // Undistorted views leave k near its start.
    CRadDis est;
    // With k = 0 the correction vanishes for any centre, so the centre is undetermined and only
    // the coefficient is checked.
    for (const auto& view : TargetViews(0, {320, 240})) ASSERT_TRUE(est.AddImagePoints(view.data(), 8, 6));
    testing::internal::CaptureStdout();
    ASSERT_TRUE(est.Estimate(kCamW, kCamH));
    testing::internal::GetCapturedStdout();
    EXPECT_NEAR(est.GetRadDist(), 0, 1e-6);
}

TEST(Camera, SingleColumnGridsAddNothingToTheResidual)
{
    // A grid one point wide: its rows hold one point each and cannot be fitted.
    const std::vector<CPt2D<double>> col = {{10, 0}, {10.5, 10}, {10, 20}, {10.5, 30}};
    CRadDis est;
    ASSERT_TRUE(est.AddImagePoints(col.data(), 1, 4));
    // One bent column of four points and four empty rows.
    const double bent = est.GetError(0, 1000);
    EXPECT_GT(bent, 0.5);
    CRadDis straight;
    const std::vector<CPt2D<double>> line = {{10, 0}, {10, 10}, {10, 20}, {10, 30}};
    ASSERT_TRUE(straight.AddImagePoints(line.data(), 1, 4));
    // If each one-point row kept a preset -1, the sum would be near -4 rather than 0.
    EXPECT_NEAR(straight.GetError(0, 1000), 0, 1e-12);
}

TEST(Camera, ModelDerivativeIsTheSlopeOfItsValue)
{
    const auto views = TargetViews(-0.08, {335, 245});
    CRadDis est;
    ASSERT_TRUE(est.AddImagePoints(views[0].data(), 8, 6));
    const double r2 = NormR2(kCamW, kCamH);
    for (double k : {0.0, -0.03, 0.05}) {
        SCOPED_TRACE(k);
        est.GetError(k, r2);  // sets the model's state to this estimator's lines
        NRVec<double> a(k, 1), dyda(0.0, 1), unused(0.0, 1);
        double y = 0;
        CRadDis::CorrRadDist_LMfun(0, a, y, dyda);
        const double step = 1e-5;
        NRVec<double> b(k + step, 1);
        // A negative y on entry requests the value alone, so unused must stay 0; the call above
        // enters with y = 0 and gets the slope too.
        double y1 = -1;  // value only
        CRadDis::CorrRadDist_LMfun(0, b, y1, unused);
        EXPECT_EQ(unused[0], 0);
        // A forward difference is only accurate to first order in the step, hence the 2 % margin;
        // the 1e-9 keeps the bound positive if the slope is 0.
        EXPECT_NEAR(dyda[0], (y1 - y) / step, 0.02 * std::fabs((y1 - y) / step) + 1e-9);
    }
}
