#include "Segment/CaliPtoP.h"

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
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 7; ++j) {
            faceA->emplace_back(10 + 30 * j - 60, 30 * i - 60, -60);
            faceB->emplace_back(-60, 30 * i - 60, 10 + 30 * j - 60);
        }
}

SynthCamera BlockCamera()
{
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
    EXPECT_EQ(sd, 0);
    ErrorStatistics(3, 5, 2, &mean, &sd);  // errors 1 and 2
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
        testing::internal::CaptureStdout();
        ASSERT_TRUE(cal.Calibrate(kW, kH));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Extrinsic camera matrix:\n"), std::string::npos);
        EXPECT_NE(out.find("Camera internal matrix:\n"), std::string::npos);
        EXPECT_NE(out.find(" (standard deviation) pixels\n"), std::string::npos);

        SCameraInfo info;
        cal.GetCameraInfo(&info);
        if (c.k != 0) {
            EXPECT_NEAR(info.dRadDist, c.k, 1e-3);
            EXPECT_NEAR(info.ptRadCenter.x, c.c.x, 2);
            EXPECT_NEAR(info.ptRadCenter.y, c.c.y, 2);
        }
        const std::vector<double> P = Unit(info.dCamMat);
        for (int i = 0; i < 12; ++i) EXPECT_NEAR(P[i], truth[i], 2e-4 * std::fabs(truth[i]) + 1e-7) << i;
        double K[9];
        ASSERT_TRUE(CCaliPtoP::DecomposeCamMat(info.dCamMat, K));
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
    EXPECT_FALSE(cal.AddWorldPoints(faceA.data(), 5, 7));
    // Unequal counts: nothing printed.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(cal.Calibrate(kW, kH));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // A single 2 x 2 grid: 4 pairs, below the 6 of the linear stage.
    CCaliPtoP small;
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
