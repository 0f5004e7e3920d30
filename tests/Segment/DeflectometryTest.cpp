#include "Segment/Deflectometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace QOR;

namespace {

constexpr double kPiD = 3.141592653589793;

// An affine camera: pixel (s X + cx, s Y + cy) for any Z.
std::vector<double> AffineCamera(double s, double cx, double cy)
{
    return {s, 0, 0, cx, 0, s, 0, cy, 0, 0, 0, 1};
}

}  // namespace

TEST(Deflectometry, TwoViewMergeByQuality)
{
    const int w = 10, h = 10, ow = 9, oh = 9;
    const std::vector<double> cam = AffineCamera(1, 0, 0);
    std::vector<float> d1(size_t(w * h), 2.0f), q1(size_t(w * h), 1.0f);
    std::vector<float> d2(size_t(w * h), 4.0f), q2(size_t(w * h), 1.0f);
    const CRect<int> all(0, 0, w, h);
    std::vector<float> depth(size_t(ow * oh), -1.0f), quality(size_t(ow * oh), -1.0f);
    CRect<double> world;
    ImgMergeTwoViewSurf(d1.data(), q1.data(), w, h, all, d2.data(), q2.data(), w, h, all, depth.data(), quality.data(),
                        ow, oh, &world, cam.data(), cam.data(), 0.5f);
    EXPECT_EQ(world, CRect<double>(0, 0, 9, 9));
    EXPECT_NEAR(depth[size_t(4 * ow + 4)], 3.0f, 1e-5);  // the mean of equal qualities
    EXPECT_NEAR(quality[size_t(4 * ow + 4)], 1.0f, 1e-5);

    // Columns 0..4 of view 2 below the threshold: view 1 alone there. Columns 5..9: view 2's
    // quality 0.4 (view 1's more than twice it) replaces; rows 5..9 of those: 3 (more than twice
    // view 1's) still averages.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            q2[size_t(y * w + x)] = x < 5 ? 0.2f : (y < 5 ? 0.4f : 3.0f);
    ImgMergeTwoViewSurf(d1.data(), q1.data(), w, h, all, d2.data(), q2.data(), w, h, all, depth.data(), quality.data(),
                        ow, oh, &world, cam.data(), cam.data(), 0.3f);
    EXPECT_NEAR(depth[size_t(1 * ow + 1)], 2.0f, 1e-5);
    EXPECT_NEAR(quality[size_t(1 * ow + 1)], 1.0f, 1e-5);
    EXPECT_NEAR(depth[size_t(1 * ow + 7)], 2.0f, 1e-5);
    EXPECT_NEAR(depth[size_t(7 * ow + 7)], (4.0 * 3 + 2.0 * 1) / 4, 1e-5);
    EXPECT_NEAR(quality[size_t(7 * ow + 7)], (9.0 + 1.0) / 4, 1e-5);

    // A camera whose rays never meet the plane: a message, zero outputs, world untouched.
    const std::vector<double> blind(12, 0.0);
    world = CRect<double>(1, 2, 3, 4);
    testing::internal::CaptureStderr();
    ImgMergeTwoViewSurf(d1.data(), q1.data(), w, h, all, d2.data(), q2.data(), w, h, all, depth.data(), quality.data(),
                        ow, oh, &world, cam.data(), blind.data(), 0.3f);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[ImgMergeTwoViewSurf]"), std::string::npos);
    EXPECT_EQ(world, CRect<double>(1, 2, 3, 4));
    EXPECT_EQ(depth, std::vector<float>(size_t(ow * oh), 0.0f));
}

TEST(Deflectometry, SlopesAndCurvaturesOfAParaboloidInsideTheMask)
{
    // A bright disc of radius 11 about (16, 15) in a 32 x 30 image, fringes shifted by quarter
    // turns; x phase q (x - 16)^2, y phase q (y - 15)^2. Outside the disc the fringes are faint.
    const int w = 32, h = 30, n = 4;
    const double q = 0.04, cx = 16, cy = 15;
    const float shifts[4] = {0, float(kPiD / 2), float(kPiD), float(3 * kPiD / 2)};
    std::vector<float> frames(size_t(2 * n * w * h));
    auto inside = [&](int x, int y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= 121; };
    for (int set = 0; set < 2; ++set)
        for (int k = 0; k < n; ++k)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const double phase = set == 0 ? q * (x - cx) * (x - cx) : q * (y - cy) * (y - cy);
                    const double m = inside(x, y) ? 50 : 4;
                    frames[size_t((set * n + k) * w * h + y * w + x)] =
                        static_cast<float>(100 + m * std::cos(phase + shifts[k]));
                }
    std::vector<std::vector<float>> out(5, std::vector<float>(size_t(w * h), -7.0f));
    float* outs[5] = {out[0].data(), out[1].data(), out[2].data(), out[3].data(), out[4].data()};
    const CRect<int> all(0, 0, w, h);
    ImgDeflectometry(frames.data(), w, h, all, outs, w, h, all, true, shifts, n, 4, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t k = size_t(y * w + x);
            if (!inside(x, y)) {
                EXPECT_EQ(out[4][k], 0.0f);
                for (int o = 0; o < 4; ++o)
                    EXPECT_EQ(out[o][k], 0.0f);
                continue;
            }
            // Away from the rim, with span 4: x slope of (plane - phase) = -8 q (x - cx), y slope
            // of (phase - plane) = 8 q (y - cy); the cross slopes vanish.
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > 49)
                continue;
            const double A = -8 * q * (x - cx), B = 8 * q * (y - cy);
            EXPECT_NEAR(out[0][k], A, 0.02) << x << "," << y;
            EXPECT_NEAR(out[1][k], B, 0.02) << x << "," << y;
            EXPECT_NEAR(out[2][k], std::min(A, B), 0.02);
            EXPECT_NEAR(out[3][k], std::max(A, B), 0.02);
            EXPECT_NEAR(out[4][k], A * B, 0.05);
        }

    // Five frames without shifts only: four-frame sets are refused with six frames per set.
    std::vector<float> untouched(size_t(w * h), -7.0f);
    testing::internal::CaptureStderr();
    ImgDeflectometry(frames.data(), w, h, all, outs, w, h, all, false, nullptr, 6, 4, true);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[ImgDeflectometry]"), std::string::npos);
    const float zeros[3] = {0, 0, 0};
    std::vector<std::vector<float>> fresh(5, std::vector<float>(size_t(w * h), -7.0f));
    float* freshOuts[5] = {fresh[0].data(), fresh[1].data(), fresh[2].data(), fresh[3].data(), fresh[4].data()};
    testing::internal::CaptureStderr();
    ImgDeflectometry(frames.data(), w, h, all, freshOuts, w, h, all, true, zeros, 3, 4, true);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[ImgDeflectometry]"), std::string::npos);
    for (const std::vector<float>& o : fresh)
        EXPECT_EQ(o, untouched);
}

TEST(Deflectometry, WhiteLightPeaksAndRefinement)
{
    // Three pixels, seven frames: a parabola peaking at 3.3, a peak in the first frame, and two
    // equal peaks (frames 2 and 5).
    const int w = 3, n = 7;
    std::vector<short> frames(size_t(w * n));
    for (int k = 0; k < n; ++k) {
        frames[size_t(k * w + 0)] = static_cast<short>(std::lround(1000 - 40 * (k - 3.3) * (k - 3.3)));
        frames[size_t(k * w + 1)] = static_cast<short>(500 - 10 * k);
        frames[size_t(k * w + 2)] = static_cast<short>(k == 2 || k == 5 ? 300 : 100 + k);
    }
    const CRect<int> r(0, 0, w, 1);
    std::vector<float> height(w), contrast(w);
    ImgWhiteLightVSI(frames.data(), w, 1, r, height.data(), w, 1, r, contrast.data(), w, 1, r, n, false);
    EXPECT_EQ(height, (std::vector<float>{3, 0, 2}));
    EXPECT_EQ(contrast[1], 60.0f);
    EXPECT_EQ(contrast[2], 200.0f);
    ImgWhiteLightVSI(frames.data(), w, 1, r, height.data(), w, 1, r, contrast.data(), w, 1, r, n, true);
    EXPECT_NEAR(height[0], 3.3f, 0.02f);
    EXPECT_EQ(height[1], 0.0f);  // the first frame keeps its integer index
    // The first of the equal peaks, refined by its neighbours 101 and 103.
    EXPECT_NEAR(height[2], 2.0 + 2.0 / (2 * 396), 1e-5);
    // One frame: nothing to compare, height and contrast 0.
    const std::vector<unsigned char> single = {9, 200, 31};
    ImgWhiteLightVSI(single.data(), w, 1, r, height.data(), w, 1, r, contrast.data(), w, 1, r, 1, true);
    EXPECT_EQ(height, std::vector<float>(3, 0.0f));
    EXPECT_EQ(contrast, std::vector<float>(3, 0.0f));
    // 16-bit unsigned frames: the last frame brightest keeps its index under refinement.
    const std::vector<unsigned short> rising = {1, 2, 3, 60000};
    std::vector<float> h1(1), c1(1);
    ImgWhiteLightVSI(rising.data(), 1, 1, CRect<int>(0, 0, 1, 1), h1.data(), 1, 1, CRect<int>(0, 0, 1, 1), c1.data(),
                     1, 1, CRect<int>(0, 0, 1, 1), 4, true);
    EXPECT_EQ(h1[0], 3.0f);
    EXPECT_EQ(c1[0], 59999.0f);
}
