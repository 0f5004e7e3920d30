// The pixel rules of the threshold and transform commands without a window: band and level
// thresholds, the automatic levels by their formulas, the halftone line answer, the spectrum of
// a cosine, the round trip through the inverse, the Hilbert transform of a cosine row and the
// pass and block masks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Display/FFTRecon.h"
#include "Image/Halftone.h"
#include "Image/ImgHistogram.h"
#include "VY/VYTool.h"
#include "VY/VYToolThre.h"

namespace {

const double kThrePi = 3.141592653589793;

TEST(VYToolThre, BetweenAndAboveKeepTheirEdges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> src = {-1, 0, 10, 254.5f, 255, 256, nan};
    std::vector<float> out(src.size());
    VYThreBetween(src.data(), src.size(), 0, 255, out.data());
    EXPECT_EQ(out, (std::vector<float>{0, 255, 255, 255, 255, 0, 0}));
    VYThreAbove(src.data(), src.size(), 10, out.data());
    EXPECT_EQ(out, (std::vector<float>{0, 0, 0, 255, 255, 255, 0}));
}

TEST(VYToolThre, AutomaticLevelsSplitTwoPopulations)
{
    // Two populations at 20 and 200 with a little spread: both levels fall between them, and the
    // binarised image holds exactly the bright population.
    const int W = 40, H = 10;
    std::vector<float> img(W * H);
    for (int i = 0; i < W * H; ++i)
        img[i] = (i % W < 25 ? 20.0f : 200.0f) + float(i % 3);
    const QOR::CRect<int> whole(0, 0, W, H);
    for (const float level : {QOR::ImgThre_TwoPeak<float>(img.data(), W, H, whole),
                              QOR::ImgThre_IterSel<float>(img.data(), W, H, whole)}) {
        EXPECT_GT(level, 22.0f);
        EXPECT_LT(level, 200.0f);
        std::vector<float> out(img.size());
        VYThreAbove(img.data(), img.size(), level, out.data());
        for (int i = 0; i < W * H; ++i)
            ASSERT_EQ(out[i], i % W < 25 ? 0.0f : 255.0f) << i;
    }
    // Iterative selection converges to the midpoint of the two class means (within a bin).
    const float iter = QOR::ImgThre_IterSel<float>(img.data(), W, H, whole);
    EXPECT_NEAR(iter, (21.0f + 201.0f) / 2, 202.0 / 256 + 1e-3);
}

TEST(VYToolThre, HalftoneLineAnswerRefusesNarrowLinesAndGaps)
{
    struct Case {
        const char* answer;
        bool ok;
        bool black;
        int width, gap;
        double degrees;
    };
    const Case cases[] = {
        {"0 5 7 0", true, true, 5, 7, 0},      {"1 5 2 30", true, false, 5, 2, 30},
        {"2,3;4 -45", true, false, 3, 4, -45}, {"0 0 7 0", false, true, 0, 7, 0},
        {"0 5 0 0", false, true, 5, 0, 0},     {"0 -3 7 0", false, true, -3, 7, 0},
        {"0 five 7", false, true, 0, 7, 0},
    };
    for (const Case& c : cases) {
        SVYHalftoneLine line;
        line.width = 99;
        ASSERT_EQ(VYHalftoneLineAnswer(VYAnswerTokens(c.answer), &line), c.ok) << c.answer;
        if (!c.ok) {
            EXPECT_EQ(line.width, 99) << "a refused answer leaves the record alone";
            continue;
        }
        EXPECT_EQ(line.blackBase, c.black) << c.answer;
        EXPECT_EQ(line.width, c.width);
        EXPECT_EQ(line.gap, c.gap);
        EXPECT_DOUBLE_EQ(line.angle, c.degrees * kThrePi / 180);
    }
}

TEST(VYToolThre, HalftoneDotKeepsTwoLevelsAndMean)
{
    // A horizontal ramp: the dot screen uses only the two extremes and keeps the mean grey of
    // every wide column band.
    const int W = 64, H = 64;
    std::vector<float> src(W * H), dst(W * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            src[y * W + x] = float(x) * 4;
    const QOR::CRect<int> whole(0, 0, W, H);
    QOR::ImgHalftoneDot<float>(src.data(), W, H, whole, dst.data(), W, H, whole);
    double sumSrc = 0, sumDst = 0;
    for (int i = 0; i < W * H; ++i) {
        ASSERT_TRUE(dst[i] == 0.0f || dst[i] == 252.0f) << dst[i];
        sumSrc += src[i];
        sumDst += dst[i];
    }
    EXPECT_NEAR(sumDst / (W * H), sumSrc / (W * H), 4.0);
}

TEST(VYToolThre, SpectrumOfCosineAndRoundTrip)
{
    // cos(2 pi 4 x / W) over an W x H image: the power shows two peaks at the centred positions
    // (W/2 +- 4, H/2); the inverse of the spectrum gives the image back and zero imaginary part.
    const int W = 32, H = 16;
    const size_t n = size_t(W) * H;
    std::vector<float> img(n), re(n), im(n), power(n), outRe(n), outIm(n), phase(n);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            img[y * W + x] = float(std::cos(2 * kThrePi * 4 * x / W));
    QOR::FFT2D(img.data(), W, H, re.data(), im.data());
    VYSpectrumPower(re.data(), im.data(), n, power.data());
    const float peak = float(std::log(0.5 * std::sqrt(double(W) * H) + 1));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool isPeak = y == H / 2 && (x == W / 2 - 4 || x == W / 2 + 4);
            ASSERT_NEAR(power[y * W + x], isPeak ? peak : 0.0f, 1e-4) << x << "," << y;
        }
    QOR::IFFT2D(re.data(), im.data(), W, H, outRe.data(), outIm.data());
    VYSpectrumPhase(outRe.data(), outIm.data(), n, phase.data());
    for (size_t i = 0; i < n; ++i) {
        ASSERT_NEAR(outRe[i], img[i], 1e-5);
        ASSERT_NEAR(outIm[i], 0.0f, 1e-5);
        ASSERT_LE(std::fabs(phase[i]), float(kThrePi));
    }
}

TEST(VYToolThre, HilbertOfCosineRowIsSine)
{
    const int W = 64, H = 3;
    std::vector<float> img(W * H), re(W * H), im(W * H), mag(W * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            img[y * W + x] = 5.0f + float(std::cos(2 * kThrePi * 3 * x / W));
    QOR::HilbertX(img.data(), W, H, re.data(), im.data(), mag.data());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int i = y * W + x;
            ASSERT_NEAR(re[i], std::cos(2 * kThrePi * 3 * x / W), 1e-4);
            ASSERT_NEAR(im[i], std::sin(2 * kThrePi * 3 * x / W), 1e-4);
            ASSERT_NEAR(mag[i], 1.0f, 1e-4);
        }
}

TEST(VYToolThre, PassAndBlockWindowsMaskTheRectangle)
{
    const int W = 6, H = 5;
    struct Case {
        QOR::CRect<int> rect;
        bool pass;
    };
    const Case cases[] = {
        {QOR::CRect<int>(1, 2, 4, 4), true},   {QOR::CRect<int>(1, 2, 4, 4), false},
        {QOR::CRect<int>(0, 0, W, H), true},   {QOR::CRect<int>(0, 0, W, H), false},
        {QOR::CRect<int>(-3, 3, 99, 9), true}, {QOR::CRect<int>(-3, 3, 99, 9), false},
    };
    for (const Case& c : cases) {
        std::vector<float> img(W * H);
        for (int i = 0; i < W * H; ++i)
            img[i] = float(i + 1);
        // Applied three times, as to the real, imaginary and power windows: the result is the same.
        for (int pass = 0; pass < 3; ++pass) {
            VYSpectrumWindow(img.data(), W, H, c.rect, c.pass);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const bool inside = x >= c.rect.left && x < c.rect.right && y >= c.rect.top && y < c.rect.bottom;
                    const float want = inside == c.pass ? float(y * W + x + 1) : 0.0f;
                    ASSERT_EQ(img[y * W + x], want) << x << "," << y << " pass " << c.pass;
                }
        }
    }
}

}  // namespace
