// Camera calibration and stereo shape on synthetic views of known cameras: the square grid found
// on every target corner, the two-view and multi-view calibrations recovering the intrinsics,
// records written only on success, the two-camera stereo check, the stereo regions and a
// textured plane reconstructed by two calibrated cameras.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Segment/CaliPtoP.h"
#include "Shape/DispMgr.h"
#include "VY/VYMetro3DCalib.h"
#include "VYMetroRender.h"

using VYMetroTest::SRenderCamera;

namespace {

constexpr int kCalibW = 400, kCalibH = 300;
constexpr int kCalibSquaresX = 6, kCalibSquaresY = 4;  // 12 x 8 corners
constexpr double kCalibS = 3;

// A camera looking at the middle of the target on Z = 0 from dist, turned by pitch and yaw.
SRenderCamera CalibCamera(double dist, double pitch, double yaw, double shiftX = 0)
{
    const double target[3] = {kCalibS * (2 * kCalibSquaresX - 1) / 2 + shiftX, kCalibS * (2 * kCalibSquaresY - 1) / 2,
                              0};
    SRenderCamera cam = SRenderCamera::Looking(target, dist, pitch, yaw, 520, 205, 148);
    return cam;
}

std::vector<float> CalibTarget(const SRenderCamera& cam, double z)
{
    return VYMetroTest::RenderSquareTarget(cam, kCalibW, kCalibH, kCalibSquaresX, kCalibSquaresY, kCalibS, z);
}

// The intrinsics of a camera matrix: fx, fy, u0, v0.
std::vector<double> CalibIntrinsics(const double* P)
{
    double K[9] = {};
    EXPECT_TRUE(QOR::CCaliPtoP::DecomposeCamMat(P, K));
    return {std::fabs(K[0]), std::fabs(K[4]), K[2], K[5]};
}

void ExpectIntrinsics(const double* P, const SRenderCamera& cam)
{
    const std::vector<double> k = CalibIntrinsics(P);
    ASSERT_EQ(k.size(), 4u);
    EXPECT_NEAR(k[0], cam.f, 0.01 * cam.f);
    EXPECT_NEAR(k[1], cam.f, 0.01 * cam.f);
    EXPECT_NEAR(k[2], cam.cx, 0.01 * cam.cx);
    EXPECT_NEAR(k[3], cam.cy, 0.01 * cam.cy);
}

QOR::CPt2D<double> CalibProject(const double* P, double X, double Y, double Z)
{
    const double d = P[8] * X + P[9] * Y + P[10] * Z + P[11];
    return {(P[0] * X + P[1] * Y + P[2] * Z + P[3]) / d, (P[4] * X + P[5] * Y + P[6] * Z + P[7]) / d};
}

QOR::SCameraInfo CalibMarked(double value)
{
    QOR::SCameraInfo info;
    for (double& v : info.dCamMat)
        v = value;
    return info;
}

}  // namespace

TEST(VYMetroCalib, WorldGridAnswersAndChosenView)
{
    const std::vector<QOR::CPt3D<double>> grid = VYCalibWorldGrid(3, 2, 0.1f, 19.7f);
    ASSERT_EQ(grid.size(), 6u);
    // Products in single precision, stored as double.
    EXPECT_EQ(grid[2].x, double(2.0f * 0.1f));
    EXPECT_EQ(grid[5].y, double(1.0f * 0.1f));
    EXPECT_EQ(grid[4].z, double(19.7f));
    EXPECT_TRUE(VYCalibWorldGrid(0, 3, 1.0f).empty());

    const SVYCalibTwoViewAnswer two = VYCalibParseTwoView(L"50 3 0 19.7");
    EXPECT_EQ(two.contrast, 50.0f);
    EXPECT_EQ(two.size, 3.0f);
    EXPECT_EQ(two.z1, 0.0f);
    EXPECT_EQ(two.z2, 19.7f);
    const SVYCalibMultiAnswer multi = VYCalibParseMulti(L"50,10;x");
    EXPECT_EQ(multi.size, 10.0f);
    EXPECT_EQ(multi.view, 0);  // unreadable

    struct SCase {
        int v, count, k;
    };
    const SCase cases[] = {{1, 5, 0}, {0, 5, 0}, {-3, 5, 0}, {3, 5, 2}, {9, 5, 4}, {2, 1, 0}};
    for (const SCase& c : cases)
        EXPECT_EQ(VYCalibChosenView(c.v, c.count), c.k) << c.v << " of " << c.count;
    EXPECT_EQ(VYCalibMarkSize(300), 4.0f);
    EXPECT_EQ(VYCalibMarkSize(900), 6.0f);
}

TEST(VYMetroCalib, TwoViewCalibrationRecoversTheCameras)
{
    const SRenderCamera cam1 = CalibCamera(75, 0.12, -0.1);
    const SRenderCamera cam2 = CalibCamera(72, 0.14, 0.1, 2);
    double P1[12], P2[12];
    cam1.Matrix(P1);
    cam2.Matrix(P2);
    const std::vector<float> img[4] = {CalibTarget(cam1, 0), CalibTarget(cam1, 19.7), CalibTarget(cam2, 0),
                                       CalibTarget(cam2, 19.7)};
    SVYCalibView views[4];
    for (int i = 0; i < 4; ++i) {
        views[i] = {img[i].data(), kCalibW, kCalibH};
        SVYCalibGrid grid;
        EXPECT_TRUE(VYCalibFindGrid(img[i].data(), kCalibW, kCalibH, 50, &grid)) << "view " << i;
    }
    const SVYCalibTwoViewAnswer answer = VYCalibParseTwoView(L"50 3 0 19.7");

    // One camera: every corner found where the camera sees it, the intrinsics within 1 %.
    std::vector<SVYCalibGrid> grids;
    QOR::SCameraInfo rec1 = CalibMarked(0), rec2 = CalibMarked(7);
    ASSERT_EQ(VYCalibTwoView(views, 2, answer, &grids, &rec1, &rec2), EVYCalibResult::Ok);
    ASSERT_EQ(grids.size(), 2u);
    for (int v = 0; v < 2; ++v) {
        ASSERT_EQ(grids[v].cols, 2 * kCalibSquaresX);
        ASSERT_EQ(grids[v].rows, 2 * kCalibSquaresY);
        double worst = 0;
        for (int r = 0; r < grids[v].rows; ++r)
            for (int c = 0; c < grids[v].cols; ++c) {
                const QOR::CPt2D<double> want = CalibProject(P1, c * kCalibS, r * kCalibS, v == 0 ? 0 : 19.7);
                const QOR::CPt2D<double>& got = grids[v].points[size_t(r * grids[v].cols + c)];
                worst = std::max(worst, std::hypot(got.x - want.x, got.y - want.y));
            }
        EXPECT_LT(worst, 0.5) << "view " << v;
    }
    EXPECT_TRUE(VYCameraCalibrated(rec1.dCamMat));
    ExpectIntrinsics(rec1.dCamMat, cam1);
    EXPECT_EQ(rec2.dCamMat[0], 7.0);  // record 2 untouched by the one-camera form

    // Two cameras: both records.
    QOR::SCameraInfo both1, both2;
    ASSERT_EQ(VYCalibTwoView(views, 4, answer, &grids, &both1, &both2), EVYCalibResult::Ok);
    EXPECT_EQ(grids.size(), 4u);
    EXPECT_TRUE(VYCameraCalibrated(both2.dCamMat));
    ExpectIntrinsics(both2.dCamMat, cam2);

    // A view without a grid ends the command; the grids found before it stay for their marks.
    const std::vector<float> blank(size_t(kCalibW) * kCalibH, 200.0f);
    SVYCalibView broken[4] = {views[0], views[1], {blank.data(), kCalibW, kCalibH}, views[3]};
    QOR::SCameraInfo keep1 = CalibMarked(3), keep2 = CalibMarked(4);
    EXPECT_EQ(VYCalibTwoView(broken, 4, answer, &grids, &keep1, &keep2), EVYCalibResult::NoGrid);
    EXPECT_EQ(grids.size(), 2u);
    EXPECT_EQ(keep1.dCamMat[11], 3.0);
    EXPECT_EQ(keep2.dCamMat[11], 4.0);

    // Both views on one plane fix no camera: the routine gives a matrix whose last element is 0,
    // which counts as a failure, so no record changes.
    const SVYCalibTwoViewAnswer flat = VYCalibParseTwoView(L"50 3 0 0");
    const SVYCalibView same[2] = {views[0], views[0]};
    EXPECT_EQ(VYCalibTwoView(same, 2, flat, &grids, &keep1, &keep2), EVYCalibResult::Failed);
    EXPECT_EQ(keep1.dCamMat[11], 3.0);
}

TEST(VYMetroCalib, MultiViewCalibrationOfOneCamera)
{
    const double poses[5][2] = {{0.25, 0}, {-0.25, 0.05}, {0, 0.28}, {0.05, -0.28}, {0.2, 0.2}};
    CVYCalibMultiView cali{static_cast<float>(kCalibS)};
    SRenderCamera cams[5];
    SVYCalibGrid grid;
    for (int v = 0; v < 5; ++v) {
        cams[v] = CalibCamera(78, poses[v][0], poses[v][1]);
        const std::vector<float> img = CalibTarget(cams[v], 0);
        ASSERT_TRUE(cali.AddView({img.data(), kCalibW, kCalibH}, kCalibW, kCalibH, 50, &grid)) << v;
        EXPECT_EQ(grid.points.size(), size_t(4 * kCalibSquaresX * kCalibSquaresY));
    }
    // A view of another size and a view without a grid are refused (the command logs them).
    const std::vector<float> blank(size_t(kCalibW) * kCalibH, 200.0f);
    EXPECT_FALSE(cali.AddView({blank.data(), kCalibW, kCalibH}, kCalibW, kCalibH, 50, &grid));
    EXPECT_FALSE(cali.AddView({blank.data(), kCalibW, kCalibH - 1}, kCalibW, kCalibH, 50, &grid));

    ASSERT_TRUE(cali.Calibrate(kCalibW, kCalibH));
    QOR::SCameraInfo rec = CalibMarked(0);
    ASSERT_TRUE(cali.CameraInfo(2, &rec));
    EXPECT_TRUE(VYCameraCalibrated(rec.dCamMat));
    ExpectIntrinsics(rec.dCamMat, cams[2]);
    // The record of view 2 maps the target as camera 2 sees it.
    double P[12];
    cams[2].Matrix(P);
    const QOR::CPt2D<double> want = CalibProject(P, 6 * kCalibS, 3 * kCalibS, 0);
    const QOR::CPt2D<double> got = CalibProject(rec.dCamMat, 6 * kCalibS, 3 * kCalibS, 0);
    EXPECT_NEAR(got.x, want.x, 0.5);
    EXPECT_NEAR(got.y, want.y, 0.5);
    // A view the calibration does not have leaves the record as it was.
    QOR::SCameraInfo keep = CalibMarked(5);
    EXPECT_FALSE(cali.CameraInfo(5, &keep));
    EXPECT_EQ(keep.dCamMat[11], 5.0);
}

TEST(VYMetroCalib, MultiViewTwoCamerasAndTheStereoCheck)
{
    const double poses[4][2] = {{0.25, 0}, {-0.2, 0.05}, {0, 0.25}, {0.1, -0.25}};
    // Camera 2 sits 12 units to the right of camera 1 in every view, turned towards the target.
    CVYCalibStereoCamera cam[2];
    for (int v = 0; v < 4; ++v)
        for (int c = 0; c < 2; ++c) {
            const SRenderCamera rc = CalibCamera(78, poses[v][0], poses[v][1] + (c == 0 ? 0.08 : -0.08), c * 3);
            const std::vector<float> img = CalibTarget(rc, 0);
            SVYCalibGrid grid;
            ASSERT_TRUE(VYCalibFindGrid(img.data(), kCalibW, kCalibH, 50, &grid));
            const SVYCalibGrid* first = c == 1 && !cam[0].Grids().empty() ? &cam[0].Grids()[0] : nullptr;
            ASSERT_TRUE(cam[c].AddView(grid, first ? first->cols : 0, first ? first->rows : 0)) << v << "," << c;
        }
    // A grid of another size than camera 1's is refused for camera 2.
    SVYCalibGrid small;
    small.cols = 4;
    small.rows = 2;
    small.points = cam[1].Grids()[0].points;
    small.points.resize(8);
    EXPECT_FALSE(cam[1].AddView(small, cam[0].Grids()[0].cols, cam[0].Grids()[0].rows));
    EXPECT_FALSE(cam[1].AddView(small, 0, 0));
    EXPECT_EQ(cam[1].Grids().size(), 4u);

    std::vector<QOR::SCameraInfo> rec[2];
    for (int c = 0; c < 2; ++c) {
        ASSERT_TRUE(cam[c].Calibrate(float(kCalibS), kCalibW, kCalibH, &rec[c]));
        ASSERT_EQ(rec[c].size(), 4u);
        for (const QOR::SCameraInfo& r : rec[c])
            EXPECT_TRUE(VYCameraCalibrated(r.dCamMat));
    }
    std::ostringstream out;
    VYCalibStereoCheck(rec[0], rec[1], cam[0].Grids(), cam[1].Grids(), kCalibW, kCalibH, out);
    std::istringstream lines(out.str());
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        SCOPED_TRACE(line);
        const std::string head = "Frame " + std::to_string(count) + " error: mean ";
        ASSERT_EQ(line.compare(0, head.size(), head), 0);
        const size_t comma = line.find(", stddev ");
        ASSERT_NE(comma, std::string::npos);
        EXPECT_NE(line.find(" square size"), std::string::npos);
        // The triangulated grid lies on its plane z = 0 within a small part of a square.
        EXPECT_LT(std::fabs(std::stod(line.substr(head.size(), comma - head.size()))), 0.1 * kCalibS);
        EXPECT_LT(std::stod(line.substr(comma + 9)), 0.1 * kCalibS);
        ++count;
    }
    EXPECT_EQ(count, 4);

    // Nothing to calibrate without views.
    CVYCalibStereoCamera none;
    std::vector<QOR::SCameraInfo> kept(1, CalibMarked(2));
    EXPECT_FALSE(none.Calibrate(float(kCalibS), kCalibW, kCalibH, &kept));
    EXPECT_EQ(kept[0].dCamMat[11], 2.0);
}

TEST(VYMetroStereo, RegionsAreChosenEqualisedAndChecked)
{
    struct SCase {
        QOR::CRect<int> r1, r2, want1, want2;
        bool ok;
    };
    const SCase cases[] = {
        // 104 x 80 against 100 x 80: region 1 loses two pixels on each side.
        {{10, 10, 114, 90}, {0, 0, 100, 80}, {12, 10, 112, 90}, {0, 0, 100, 80}, true},
        // Odd differences take the extra pixel from the right and the bottom.
        {{0, 0, 50, 40}, {5, 5, 60, 48}, {0, 0, 50, 40}, {7, 6, 57, 46}, true},
        // Exactly 20 passes; 19 does not.
        {{0, 0, 20, 20}, {0, 0, 20, 20}, {0, 0, 20, 20}, {0, 0, 20, 20}, true},
        {{0, 0, 19, 30}, {0, 0, 40, 30}, {0, 0, 19, 30}, {10, 0, 29, 30}, false},
    };
    for (const SCase& c : cases) {
        QOR::CRect<int> r1 = c.r1, r2 = c.r2;
        EXPECT_EQ(VYStereoEqualise(&r1, &r2), c.ok);
        EXPECT_EQ(r1, c.want1);
        EXPECT_EQ(r2, c.want2);
    }
    QOR::CRect<int> empty, other(0, 0, 50, 50);
    EXPECT_FALSE(VYStereoEqualise(&empty, &other));

    // The region of an image: the first rectangle shape that keeps pixels once clipped.
    QOR::CDispMgr shapes;
    EXPECT_TRUE(VYStereoRegion(shapes, 100, 80).IsEmpty());
    shapes.AddPoint(QOR::CPt2D<double>(10, 10), 0, 4, QOR::SColor(255, 0, 0), false);
    shapes.AddRect(QOR::CRect<double>(120, 10, 150, 40), QOR::SColor(0, 255, 0), false);  // wholly outside
    EXPECT_TRUE(VYStereoRegion(shapes, 100, 80).IsEmpty());
    shapes.AddRect(QOR::CRect<double>(70.4, -5, 130, 50.6), QOR::SColor(0, 255, 0), false);
    shapes.AddRect(QOR::CRect<double>(0, 0, 30, 30), QOR::SColor(0, 255, 0), false);
    EXPECT_EQ(VYStereoRegion(shapes, 100, 80), QOR::CRect<int>(70, 0, 100, 51));
}

TEST(VYMetroStereo, TexturedPlaneReconstructsToAPlane)
{
    // A tilted plane z = 0.2 x - 0.1 y + 5 seen by two cameras 15 units apart, 100 away.
    const int w = 320, h = 240;
    const double target[3] = {0, 0, 5};
    const SRenderCamera cams[2] = {SRenderCamera::Looking(target, 100, 0.05, 0.08, 450, 160, 120),
                                   SRenderCamera::Looking(target, 100, -0.03, -0.07, 470, 158, 123)};
    const double n[3] = {-0.2, 0.1, 1}, d = 5;
    std::vector<float> img[2];
    for (int c = 0; c < 2; ++c)
        img[c] = VYMetroTest::RenderPlane(cams[c], w, h, 2, n, d,
                                          [](const double* X) { return VYMetroTest::Texture(X, 1.0); }, 0.0f);
    QOR::CRect<int> r1(60, 50, 264, 190), r2(70, 50, 270, 190);
    ASSERT_TRUE(VYStereoEqualise(&r1, &r2));
    SVYMetroFigure fig;
    ASSERT_TRUE(VYStereoSurface(img[0].data(), img[1].data(), w, h, r1, r2, cams[0].Info(), cams[1].Info(), &fig));
    ASSERT_EQ(fig.starts.size(), 1u);
    EXPECT_EQ(fig.codes, std::vector<float>{8.0f});
    const int cols = r1.Width() / 10, rows = r1.Height() / 10;
    ASSERT_EQ(fig.vertices.size() % 12, 0u);
    const size_t quads = fig.vertices.size() / 12;
    EXPECT_GT(quads, size_t((cols - 1) * (rows - 1) * 3 / 4));
    EXPECT_LE(quads, size_t((cols - 1) * (rows - 1)));
    // The distance of every vertex from the plane, relative to its distance from camera 1.
    double worst = 0, sum2 = 0;
    for (size_t i = 0; i < fig.vertices.size(); i += 3) {
        const double X[3] = {fig.vertices[i], fig.vertices[i + 1], fig.vertices[i + 2]};
        const double off = std::fabs(n[0] * X[0] + n[1] * X[1] + n[2] * X[2] - d) /
                           std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        const double depth =
            std::sqrt((X[0] - cams[0].C[0]) * (X[0] - cams[0].C[0]) + (X[1] - cams[0].C[1]) * (X[1] - cams[0].C[1]) +
                      (X[2] - cams[0].C[2]) * (X[2] - cams[0].C[2]));
        worst = std::max(worst, off / depth);
        sum2 += (off / depth) * (off / depth);
    }
    // The residual (root mean square) is within 1 % of the depth, and no vertex is far off.
    EXPECT_LT(std::sqrt(sum2 / double(fig.vertices.size() / 3)), 0.01);
    EXPECT_LT(worst, 0.03);

    // Regions too small for the correlation end without a surface.
    QOR::CRect<int> s1(10, 10, 40, 40), s2(10, 10, 40, 40);
    ASSERT_TRUE(VYStereoEqualise(&s1, &s2));
    SVYMetroFigure untouched;
    untouched.codes = {9.0f};
    EXPECT_FALSE(VYStereoSurface(img[0].data(), img[1].data(), w, h, s1, s2, cams[0].Info(), cams[1].Info(),
                                 &untouched));
    EXPECT_EQ(untouched.codes, std::vector<float>{9.0f});
}
