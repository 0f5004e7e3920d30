/*
 * Runs synthetic cameras and turned point sets through triangulation, calibration and
 * rotation-axis fitting, then compares the results with the geometry that produced them. The
 * stereo tests give CStereo an image size and one record per camera before asking for points. One
 * of them takes those records from CCaliMV instead of from the true cameras, so errors of the
 * calibration reach the triangulated points. The axis tests turn points about a known line and
 * recover that line from the positions before and after.
 */
#include "Segment/CaliMV.h"
#include "Segment/Homography.h"
#include "Segment/Stereo.h"

#include "CameraTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace QOR;
using namespace QOR::Test;

namespace {

constexpr int kStereoW = 640, kStereoH = 480;

SynthCamera Cam(double f, double cx, double cy, double pitch, double yaw, double roll)
{
    SynthCamera cam;
    cam.f = f;
    cam.cx = cx;
    cam.cy = cy;
    cam.pitch = pitch;
    cam.yaw = yaw;
    cam.roll = roll;
    cam.LookAtOrigin(600);
    return cam;
}

// The distortion centre is passed apart from the camera, so it can differ from cx and cy, as (325,
// 245) does from (320, 240) in the first test.
SCameraInfo Record(const SynthCamera& cam, double k, const CPt2D<double>& c)
{
    SCameraInfo info;
    const auto P = cam.Matrix();
    std::copy(P.begin(), P.end(), info.dCamMat);
    info.dRadDist = k;
    info.ptRadCenter = c;
    return info;
}

// A 4 x 3 set of points off the plane Z = 0, in front of both cameras.
std::vector<CPt3D<double>> Scene()
{
    std::vector<CPt3D<double>> pts;
    // The points run row by row, four to a row, to match the 4 x 3 map size given to CalcPt3DMap.
    // Depth goes from (0 - 3) * 25 = -75 to (2 - 0) * 25 = 50.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) pts.emplace_back(-90 + 60 * j, -50 + 50 * i, (i - j) * 25.0);
    return pts;
}

}  // namespace

TEST(Stereo, ReconstructsAKnownPointSetThroughDistortion)
{
    const SynthCamera left = Cam(800, 320, 240, 0.05, 0.25, 0), right = Cam(850, 330, 235, -0.05, -0.25, 0.05);
    const auto scene = Scene();
    struct Case { double k0, k1; };
    // The first case has no distortion, so a failure in the second case alone points to the
    // handling of the radial terms.
    const Case cases[] = {{0, 0}, {-0.06, 0.04}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.k0) + " " + std::to_string(c.k1));
        const CPt2D<double> c0(325, 245), c1(310, 235);
        const auto img0 = ImageOf(left, scene, c.k0, c0, NormR2(kStereoW, kStereoH));
        const auto img1 = ImageOf(right, scene, c.k1, c1, NormR2(kStereoW, kStereoH));
        CStereo stereo;
        stereo.SetCameraInfo(0, Record(left, c.k0, c0));
        stereo.SetCameraInfo(1, Record(right, c.k1, c1));
        std::vector<CPt3D<double>> out(scene.size());
        EXPECT_FALSE(stereo.CalcPt3DMap(img0.data(), img1.data(), out.data(), 4, 3));  // no size yet
        stereo.SetImageSize(kStereoW, kStereoH);
        stereo.SetImageSize(0, 480);  // ignored
        // Only indices 0 and 1 name a camera. Had either call replaced a stored record with an
        // empty one, the reconstruction below would fail.
        stereo.SetCameraInfo(2, SCameraInfo());
        stereo.SetCameraInfo(-1, SCameraInfo());
        // Reconstructing with the copy shows that copying carries over the image size and both
        // camera records.
        CStereo copy(stereo);
        ASSERT_TRUE(copy.CalcPt3DMap(img0.data(), img1.data(), out.data(), 4, 3));
        for (size_t i = 0; i < scene.size(); ++i) {
            EXPECT_NEAR(out[i].x, scene[i].x, 1e-6);
            EXPECT_NEAR(out[i].y, scene[i].y, 1e-6);
            EXPECT_NEAR(out[i].z, scene[i].z, 1e-6);
        }
        // An empty map counts as success, because no pair in it failed.
        EXPECT_TRUE(copy.CalcPt3DMap(img0.data(), img1.data(), out.data(), 0, 3));
    }
}

TEST(Stereo, PairsThatCannotBeTriangulatedAreReportedAndLeftAlone)
{
    // Two parallel cameras side by side see a direction at the same pixel in both images.
    SynthCamera a, b;
    b.C = CPt3D<double>(100, 0, 0);
    CStereo stereo;
    stereo.SetImageSize(kStereoW, kStereoH);
    stereo.SetCameraInfo(0, Record(a, 0, {}));
    stereo.SetCameraInfo(1, Record(b, 0, {}));
    const CPt3D<double> X(20, -10, 500);
    const CPt2D<double> pts0[2] = {Project(a.Matrix().data(), X), {400, 260}};
    const CPt2D<double> pts1[2] = {Project(b.Matrix().data(), X), {400, 260}};
    const CPt3D<double> sentinel(-7, -7, -7);
    CPt3D<double> out[2] = {sentinel, sentinel};
    // One bad pair makes the whole call return false, yet the good pair is still written. A caller
    // must therefore not read false as "nothing was computed"; a point that failed shows only by
    // keeping its earlier value.
    EXPECT_FALSE(stereo.CalcPt3DMap(pts0, pts1, out, 2, 1));
    EXPECT_NEAR(out[0].z, 500, 1e-6);
    EXPECT_EQ(out[1], sentinel);
}

TEST(Stereo, TwoCalibratedCamerasMeasureTheScene)
{
    // Each camera is calibrated on the same 8 x 6 target; its first view fixes the shared world
    // frame. The calibrated records, distortion included, then triangulate points off the target.
    const auto grid = TargetGrid(8, 6, 40);
    std::vector<CPt2D<double>> world;
    for (const auto& p : grid) world.emplace_back(p.x, p.y);
    const double r2 = NormR2(kStereoW, kStereoH);
    const double poses[2][3][3] = {{{0.05, 0.25, 0}, {0.3, -0.1, 0.1}, {-0.25, 0.35, -0.1}},
                                   {{-0.05, -0.25, 0.05}, {0.25, 0.2, -0.15}, {-0.3, -0.3, 0.1}}};
    const double focal[2] = {800, 850}, k[2] = {-0.06, 0.04};
    const CPt2D<double> centre[2] = {{325, 245}, {310, 235}};
    SCameraInfo info[2];
    std::vector<CPt2D<double>> seen[2];
    const auto scene = Scene();
    for (int c = 0; c < 2; ++c) {
        CCaliMV cal;
        ASSERT_TRUE(cal.SetWorldPoints(world.data(), 8, 6));
        for (const auto& pose : poses[c]) {
            const auto img = ImageOf(Cam(focal[c], 320 + 10 * c, 240, pose[0], pose[1], pose[2]), grid, k[c], centre[c], r2);
            ASSERT_TRUE(cal.AddImagePoints(img.data(), 8, 6));
        }
        testing::internal::CaptureStdout();
        ASSERT_TRUE(cal.Calibrate(kStereoW, kStereoH));
        testing::internal::GetCapturedStdout();
        // Record 0 belongs to the first pose, the one from which the scene is imaged just below.
        // The record of another view would describe a different camera position and the rays would
        // not meet at the scene points.
        ASSERT_TRUE(cal.GetCameraInfo(0, &info[c]));
        seen[c] = ImageOf(Cam(focal[c], 320 + 10 * c, 240, poses[c][0][0], poses[c][0][1], poses[c][0][2]), scene, k[c],
                          centre[c], r2);
    }
    CStereo stereo;
    stereo.SetImageSize(kStereoW, kStereoH);
    stereo.SetCameraInfo(0, info[0]);
    stereo.SetCameraInfo(1, info[1]);
    std::vector<CPt3D<double>> out(scene.size());
    ASSERT_TRUE(stereo.CalcPt3DMap(seen[0].data(), seen[1].data(), out.data(), 4, 3));
    for (size_t i = 0; i < scene.size(); ++i) {
        // The limits are wider than the 1e-6 used with exact records, because these cameras are
        // estimated from the target views.
        EXPECT_NEAR(out[i].x, scene[i].x, 0.1);
        EXPECT_NEAR(out[i].y, scene[i].y, 0.1);
        EXPECT_NEAR(out[i].z, scene[i].z, 0.3);
    }
}

TEST(Stereo, RotationAxisOfKnownTurns)
{
    struct Case { CPt3D<double> dir, pt; double angle; };
    const Case cases[] = {
        {{0, 1, 0}, {3, 0, -2}, 0.5},
        {{0.1, 1, -0.05}, {1, 0, 2}, -0.8},
    };
    const std::vector<CPt3D<double>> before = {{0, 0, 0}, {10, 20, 30}, {-20, 50, 10}, {40, -10, 20}, {20, 30, -40},
                                               {-30, 80, -10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        CPt3D<double> u = c.dir;
        u.Normalize();
        std::vector<CPt3D<double>> after = before;
        for (auto& p : after) p.Rotate(c.angle, u, c.pt);
        CRotAxis axis;
        axis.SetPoints(before, after, c.angle);
        axis.SetPoints(before, std::vector<CPt3D<double>>(2), 1.0);  // unequal: ignored
        CRotAxis fit(axis);
        CPt3D<double> dir, pt;
        ASSERT_TRUE(fit.Calculate(&dir, &pt));
        // An axis has no preferred sense, so u and -u are both right and the absolute value
        // accepts either.
        EXPECT_NEAR(std::fabs(DotProduct(dir, u)), 1, 1e-9);
        EXPECT_NEAR(pt.x, c.pt.x, 1e-4);
        // The returned point is the one where the axis crosses the plane y = 0. Both cases give
        // their own point with y = 0, so x and z can be compared directly.
        EXPECT_EQ(pt.y, 0);
        EXPECT_NEAR(pt.z, c.pt.z, 1e-4);
        // The linear solution of the same problem agrees for the vertical axis.
        if (c.dir.x == 0) {
            CPt3D<double> d2, p2;
            ASSERT_TRUE(CalcRevoAxis(before.data(), after.data(), int(before.size()), c.angle, &d2, &p2));
            EXPECT_NEAR(p2.x, pt.x, 1e-4);
            EXPECT_NEAR(p2.z, pt.z, 1e-4);
        }
    }

    CPt3D<double> dir(9, 9, 9), pt(9, 9, 9);
    CRotAxis empty;
    EXPECT_FALSE(empty.Calculate(&dir, &pt));
    // Only one point moves: no two planes to cross.
    CRotAxis still;
    const std::vector<CPt3D<double>> pts = {{3, 5, -2}, {3, 9, -2}, {10, 0, 0}};
    std::vector<CPt3D<double>> turned = pts;
    // The first two points lie on the axis x = 3, z = -2, where turning changes nothing, so only
    // (10, 0, 0) has to be rotated.
    turned[2].Rotate(0.5, CPt3D<double>(0, 1, 0), CPt3D<double>(3, 0, -2));
    still.SetPoints(pts, turned, 0.5);
    EXPECT_FALSE(still.Calculate(&dir, &pt));
    EXPECT_EQ(dir, CPt3D<double>(9, 9, 9));
}

TEST(Stereo, RotationModelSlopesAreDividedByTheirStep)
{
    const std::vector<CPt3D<double>> before = {{0, 0, 0}, {10, 20, 30}, {-20, 50, 10}};
    std::vector<CPt3D<double>> after = before;
    for (auto& p : after) p.Rotate(0.5, CPt3D<double>(0, 1, 0), CPt3D<double>(3, 0, -2));
    CRotAxis axis;
    axis.SetPoints(before, after, 0.5);
    CPt3D<double> dir, pt;
    ASSERT_TRUE(axis.Calculate(&dir, &pt));  // leaves the model reading this fit's points

    // Off the axis, each slope is the change of the value over the step 0.01.
    const double start[4] = {1, 2, 5, -4};
    NRVec<double> a(4), dyda(0.0, 4), unused(0.0, 4);
    for (int k = 0; k < 4; ++k) a[k] = start[k];
    double y = 0;
    // The function is called without an object and reads the points left by the Calculate call
    // above, so that call has to come first.
    CRotAxis::CalcRotAxis_LMfun(1, a, y, dyda);
    EXPECT_GT(y, 1);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // Starting again from a moves one parameter at a time. If the value went from 10 to 10.02,
        // the slope would have to be 2, not the bare difference 0.02.
        NRVec<double> b(a);
        b[k] += 0.01;
        double yk = 0;
        CRotAxis::CalcRotAxis_LMfun(1, b, yk, unused);
        EXPECT_NEAR(dyda[k], (yk - y) / 0.01, 1e-9 * std::fabs(yk - y) / 0.01 + 1e-9);
    }
}
