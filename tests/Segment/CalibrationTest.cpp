/*
 * Checks two camera calibrations against synthetic cameras with known parameters: CCaliPtoP from
 * matched 3D and image points on two faces of a block, and CCaliMV from several views of one flat
 * target. Helpers project the points through a known camera, optionally with radial distortion,
 * and feed them in as grids; Calibrate then has to recover the matrices, the distortion and small
 * errors. Camera matrices are compared through Unit, since they are defined only up to scale.
 * Calibrate prints a report, so the tests capture stdout around it and also check which parts were
 * printed.
 */
#include "Segment/CaliPtoP.h"
#include "Segment/CaliMV.h"

#include "CameraTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace QOR;
using namespace QOR::Test;

namespace {

constexpr int kW = 640, kH = 480;

// P scaled to unit norm with P[11] > 0, so that two estimates of one camera compare.
std::vector<double> Unit(const double* P)
{
    // The sign goes into the divisor: with P[11] = -2 the divisor is negative and all entries
    // change sign. P must not be all zeros.
    double n = 0;
    for (int i = 0; i < 12; ++i) n += P[i] * P[i];
    n = std::sqrt(n) * (P[11] < 0 ? -1 : 1);
    std::vector<double> u(P, P + 12);
    for (double& v : u) v /= n;
    return u;
}

// Two faces of a calibration block, 7 x 5 points each: the plane Z = 0 and the plane X = 0.
void BlockFaces(std::vector<CPt3D<double>>* faceA, std::vector<CPt3D<double>>* faceB)
{
    // The offset of -60 puts the faces at Z = -60 and X = -60, with the 7 positions running from
    // -50 to 130, so the faces share no point. Two planes are needed because coplanar points alone
    // do not determine a 3 x 4 camera matrix. Points go in row by row, seven per row, to match the
    // 7 x 5 grids added later.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 7; ++j) {
            faceA->emplace_back(10 + 30 * j - 60, 30 * i - 60, -60);
            faceB->emplace_back(-60, 30 * i - 60, 10 + 30 * j - 60);
        }
}

SynthCamera BlockCamera()
{
    // The principal point (330, 250) differs from the image centre (320, 240), so a calibration
    // that simply assumed the centre would fail.
    SynthCamera cam;
    cam.f = 900;
    cam.cx = 330;
    cam.cy = 250;
    cam.pitch = 0.35;
    cam.yaw = -0.7;
    cam.roll = 0.1;
    cam.LookAtOrigin(700);
    return cam;
}

// Fills a point-to-point calibration with both faces seen by cam, distorted with k about c.
void AddBlock(CCaliPtoP* cal, const SynthCamera& cam, double k, const CPt2D<double>& c)
{
    // Image and world grids are added in pairs of equal shape, since corresponding points are
    // matched by position. A failing ASSERT_TRUE returns from this helper only, and the calling
    // test carries on.
    std::vector<CPt3D<double>> faceA, faceB;
    BlockFaces(&faceA, &faceB);
    for (const auto* face : {&faceA, &faceB}) {
        const auto img = ImageOf(cam, *face, k, c, NormR2(kW, kH));
        ASSERT_TRUE(cal->AddImagePoints(img.data(), 7, 5));
        ASSERT_TRUE(cal->AddWorldPoints(face->data(), 7, 5));
    }
}

}  // namespace

TEST(Calibration, StandardDeviationOfEqualErrorsIsZero)
{
    // Five equal errors of 0.7 leave a negative rounding residue in S2 - S1^2 / n.
    double s1 = 0, s2 = 0;
    for (int i = 0; i < 5; ++i) {
        s1 += 0.7;
        s2 += 0.7 * 0.7;
    }
    double mean = -1, sd = -1;
    ErrorStatistics(s1, s2, 5, &mean, &sd);
    EXPECT_NEAR(mean, 0.7, 1e-15);
    EXPECT_EQ(sd, 0);
    ErrorStatistics(2, 4, 1, &mean, &sd);
    // One error has no spread, and a division by n - 1 would be a division by zero; the result
    // must be 0.
    EXPECT_EQ(sd, 0);
    ErrorStatistics(3, 5, 2, &mean, &sd);  // errors 1 and 2
    // S2 - S1^2 / n = 5 - 9 / 2 = 0.5, divided by n - 1 = 1.
    EXPECT_NEAR(sd, std::sqrt(0.5), 1e-15);
}

TEST(Calibration, PointToPointRecoversAKnownCamera)
{
    const SynthCamera cam = BlockCamera();
    const std::vector<double> truth = Unit(cam.Matrix().data());
    struct Case { double k; CPt2D<double> c; };
    const Case cases[] = {{0, {320, 240}}, {-0.06, {325, 245}}, {0.04, {310, 250}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        CCaliPtoP cal;
        AddBlock(&cal, cam, c.k, c.c);
        // Only one stdout capture can be active at a time, so the text is fetched before the next
        // case starts its own.
        testing::internal::CaptureStdout();
        ASSERT_TRUE(cal.Calibrate(kW, kH));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Extrinsic camera matrix:\n"), std::string::npos);
        EXPECT_NE(out.find("Camera internal matrix:\n"), std::string::npos);
        EXPECT_NE(out.find(" (standard deviation) pixels\n"), std::string::npos);

        SCameraInfo info;
        cal.GetCameraInfo(&info);
        // Without distortion its centre has no effect on the image, so it cannot be recovered and
        // is not checked.
        if (c.k != 0) {
            EXPECT_NEAR(info.dRadDist, c.k, 1e-3);
            EXPECT_NEAR(info.ptRadCenter.x, c.c.x, 2);
            EXPECT_NEAR(info.ptRadCenter.y, c.c.y, 2);
        }
        const std::vector<double> P = Unit(info.dCamMat);
        // The relative part scales with the entry, and the absolute part covers entries near zero:
        // for 0.5 the tolerance is about 1e-4.
        for (int i = 0; i < 12; ++i) EXPECT_NEAR(P[i], truth[i], 2e-4 * std::fabs(truth[i]) + 1e-7) << i;
        double K[9];
        ASSERT_TRUE(CCaliPtoP::DecomposeCamMat(info.dCamMat, K));
        // The sign of the focal lengths is left open here; only their size is compared.
        EXPECT_NEAR(std::fabs(K[0]), 900, 1);
        EXPECT_NEAR(std::fabs(K[4]), 900, 1);
        EXPECT_NEAR(K[2], 330, 1);
        EXPECT_NEAR(K[5], 250, 1);
        EXPECT_EQ(K[8], 1);
        // Errors of the corrected points against the matrix.
        EXPECT_LT(cal.GetErrMean(), 0.02);
        EXPECT_GE(cal.GetErrStd(), 0);
    }
}

TEST(Calibration, PointToPointRefusals)
{
    const SynthCamera cam = BlockCamera();
    std::vector<CPt3D<double>> faceA, faceB;
    BlockFaces(&faceA, &faceB);
    const auto img = ImageOf(cam, faceA, 0, {320, 240}, NormR2(kW, kH));

    CCaliPtoP cal;
    EXPECT_FALSE(cal.AddWorldPoints(faceA.data(), 3, 1));
    ASSERT_TRUE(cal.AddImagePoints(img.data(), 7, 5));
    // 5 x 7 has the same 35 points as 7 x 5, but the shape has to match as well.
    EXPECT_FALSE(cal.AddWorldPoints(faceA.data(), 5, 7));
    // Unequal counts: nothing printed.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(cal.Calibrate(kW, kH));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // A single 2 x 2 grid: 4 pairs, below the 6 of the linear stage.
    CCaliPtoP small;
    // A row holds seven points, so indices 7 and 8 lie directly below 0 and 1 and the four form
    // one grid cell.
    const CPt2D<double> ip[4] = {img[0], img[1], img[7], img[8]};
    const CPt3D<double> wp[4] = {faceA[0], faceA[1], faceA[7], faceA[8]};
    ASSERT_TRUE(small.AddImagePoints(ip, 2, 2));
    ASSERT_TRUE(small.AddWorldPoints(wp, 2, 2));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(small.Calibrate(kW, kH));
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("Extrinsic"), std::string::npos);

    // A calibration that was cleared starts again from an empty state.
    CCaliPtoP again;
    AddBlock(&again, cam, 0, {320, 240});
    again.Clear();
    EXPECT_FALSE(again.Calibrate(kW, kH));
    ASSERT_TRUE(again.AddImagePoints(ip, 2, 2));
}

namespace {

SynthCamera PlaneCamera(const double* pose)
{
    // The factor 1.02 reappears in the expected focal lengths: 816 = 800 * 1.02.
    return TargetCamera(pose, 1.02);
}

// The views differ in orientation, as repeated ones add no information about the camera. FillPlane
// indexes this table directly, so views must not exceed 4.
const double kPoses[][3] = {{0.3, 0.1, 0.05}, {-0.1, -0.35, -0.1}, {0.2, 0.3, 0.2}, {-0.3, 0.15, -0.2}};

// A plane-target calibration of the 8 x 6 target seen by the first `views` poses.
void FillPlane(CCaliMV* cal, int views, double k, const CPt2D<double>& c, bool yUp = false)
{
    std::vector<CPt3D<double>> grid = TargetGrid(8, 6, 40);
    std::vector<CPt2D<double>> world;
    // Only the world coordinates passed to the calibration are flipped; the images still come from
    // the unflipped grid.
    for (const auto& p : grid) world.emplace_back(p.x, yUp ? -p.y : p.y);
    ASSERT_TRUE(cal->SetWorldPoints(world.data(), 8, 6));
    for (int v = 0; v < views; ++v) {
        const auto img = ImageOf(PlaneCamera(kPoses[v]), grid, k, c, NormR2(kW, kH));
        ASSERT_TRUE(cal->AddImagePoints(img.data(), 8, 6));
    }
}

int CountOf(const std::string& text, const std::string& what)
{
    int n = 0;
    // The search resumes one character after each hit, so overlapping matches count too.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(Calibration, PlaneTargetRecoversAKnownCamera)
{
    struct Case { double k; CPt2D<double> c; };
    const Case cases[] = {{0, {320, 240}}, {-0.07, {335, 245}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        CCaliMV cal;
        FillPlane(&cal, 4, c.k, c.c);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(cal.Calibrate(kW, kH));
        const std::string out = testing::internal::GetCapturedStdout();
        // The report names one homography per view, numbered from 1, so the fourth view appears as
        // "H 4".
        EXPECT_EQ(CountOf(out, "H "), 4);
        EXPECT_NE(out.find("H 4 error: "), std::string::npos);
        EXPECT_NE(out.find("Intrinsic camera matrix: \n"), std::string::npos);

        const double* K = cal.GetIntMat();
        EXPECT_NEAR(K[0], 800, 0.5);
        EXPECT_NEAR(K[4], 816, 0.5);
        // The skew is estimated and only close to zero, while the entries below the diagonal and
        // K[8] are fixed and compared exactly.
        EXPECT_NEAR(K[1], 0, 0.2);
        EXPECT_NEAR(K[2], 330, 0.5);
        EXPECT_NEAR(K[5], 250, 0.5);
        EXPECT_EQ(K[3], 0);
        EXPECT_EQ(K[6], 0);
        EXPECT_EQ(K[7], 0);
        EXPECT_EQ(K[8], 1);
        for (double e : cal.GetErrMean()) EXPECT_LT(e, 0.02);

        SCameraInfo info;
        for (int v = 0; v < 4; ++v) {
            ASSERT_TRUE(cal.GetCameraInfo(v, &info));
            const std::vector<double> truth = Unit(PlaneCamera(kPoses[v]).Matrix().data());
            const std::vector<double> P = Unit(info.dCamMat);
            for (int i = 0; i < 12; ++i) EXPECT_NEAR(P[i], truth[i], 1e-3 * std::fabs(truth[i]) + 1e-6) << v << " " << i;
        }
        // info still holds the data of the last view, number 3.
        if (c.k != 0) {
            EXPECT_NEAR(info.dRadDist, c.k, 1e-3);
            EXPECT_NEAR(info.ptRadCenter.x, c.c.x, 2);
            EXPECT_NEAR(info.ptRadCenter.y, c.c.y, 2);
        }
        EXPECT_FALSE(cal.GetCameraMat(4, info.dCamMat));
        EXPECT_FALSE(cal.GetCameraMat(-1, info.dCamMat));
    }
}

TEST(Calibration, PlaneTargetPutsTheTargetInFrontOfTheCamera)
{
    // World y pointing up the image: the target's normal faces the camera and the homography's
    // determinant is negative. The same camera, seen in these coordinates, is P diag(1, -1, -1, 1).
    CCaliMV cal;
    FillPlane(&cal, 3, 0, {320, 240}, true);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(cal.Calibrate(kW, kH));
    testing::internal::GetCapturedStdout();
    for (int v = 0; v < 3; ++v) {
        std::vector<double> truth = PlaneCamera(kPoses[v]).Matrix();
        // Negating the Y and Z columns is a half turn about X, not a mirroring, so the result is
        // still a proper camera.
        for (int r = 0; r < 3; ++r) {
            truth[4 * r + 1] = -truth[4 * r + 1];
            truth[4 * r + 2] = -truth[4 * r + 2];
        }
        truth = Unit(truth.data());
        double first[12], second[12];
        ASSERT_TRUE(cal.GetCameraMat(v, first));
        ASSERT_TRUE(cal.GetCameraMat(v, second));
        // Reading a matrix twice must give identical numbers, so a sign correction may not change
        // the stored state.
        for (int i = 0; i < 12; ++i) EXPECT_EQ(first[i], second[i]);
        const std::vector<double> P = Unit(first);
        for (int i = 0; i < 12; ++i) EXPECT_NEAR(P[i], truth[i], 1e-3 * std::fabs(truth[i]) + 1e-6) << v << " " << i;
    }
}

TEST(Calibration, PlaneTargetNeedsThreeDistinctViews)
{
    CCaliMV two;
    FillPlane(&two, 2, 0, {320, 240});
    testing::internal::CaptureStdout();
    // Each view gives two constraints on the five unknowns of K, so two views give only 4. The
    // homographies are still computed and reported.
    EXPECT_FALSE(two.Calibrate(kW, kH));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(CountOf(out, "H "), 2);
    EXPECT_EQ(out.find("Intrinsic"), std::string::npos);
    double P[12];
    EXPECT_FALSE(two.GetCameraMat(0, P));  // no K yet

    // Three copies of one view: a degenerate set, K untouched.
    CCaliMV same;
    std::vector<CPt3D<double>> grid = TargetGrid(8, 6, 40);
    std::vector<CPt2D<double>> world;
    for (const auto& p : grid) world.emplace_back(p.x, p.y);
    ASSERT_TRUE(same.SetWorldPoints(world.data(), 8, 6));
    const auto img = ImageOf(PlaneCamera(kPoses[0]), grid, 0, {320, 240}, NormR2(kW, kH));
    for (int v = 0; v < 3; ++v) ASSERT_TRUE(same.AddImagePoints(img.data(), 8, 6));
    // Each homography is well defined on its own; the copies fail only in the next step, where
    // they repeat the same two constraints.
    ASSERT_TRUE(same.CalcHomographies());
    EXPECT_FALSE(same.CalcInternalMat());
    for (int i = 0; i < 9; ++i) EXPECT_EQ(same.GetIntMat()[i], 0);

    // A 2 x 2 world grid is accepted; its homography runs on exactly four points.
    CCaliMV small;
    const CPt2D<double> w4[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const CPt2D<double> i4[4] = {{10, 10}, {50, 12}, {8, 47}, {52, 51}};
    ASSERT_TRUE(small.SetWorldPoints(w4, 2, 2));
    ASSERT_TRUE(small.AddImagePoints(i4, 2, 2));
    // Four points again, but 4 x 1 does not match the 2 x 2 world grid.
    EXPECT_FALSE(small.AddImagePoints(i4, 4, 1));
    ASSERT_TRUE(small.CalcHomographies());
    ASSERT_EQ(small.GetHomographies().size(), 9u);
    // A homography has 8 degrees of freedom and four points give 8 equations, so the fit is exact
    // up to rounding.
    EXPECT_NEAR(small.GetErrMean()[0], 0, 1e-6);
    EXPECT_FALSE(CCaliMV().Calibrate(kW, kH));
}
