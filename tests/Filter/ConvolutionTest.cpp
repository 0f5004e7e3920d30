/*
 * Runs the smoothing, convolution, mosaic and noise filters on small images and compares the
 * pixels with values worked out by hand or by a direct sum. Apart from ImgConv, which writes to a
 * separate destination, the filters overwrite the image they are given, so tests keep a copy of
 * the source wherever they need the old pixels. A mask that does not fit its region is recognised
 * by the message on stderr together with an unchanged image. Many expected values also fix which
 * border pixels a filter leaves alone.
 */
#include "Filter/Convolution.h"
#include "Filter/Isef.h"
#include "Filter/Mosaic.h"
#include "Filter/Noise.h"

#include "FilterTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace QOR;
using QOR::test::RandomImage;

namespace {

// The taps of an n-tap Gaussian: an impulse filtered along the row gives them in reverse.
std::vector<float> GaussTaps(int n)
{
    // Leaves room on both sides of the impulse, so that the n pixels read back lie inside the part
    // of the row that gets filtered.
    const int w = 3 * n + 2;
    std::vector<float> row(w, 0.0f);
    row[w / 2] = 1.0f;
    // With a column size of 1 the second pass leaves the values as they are, so the row holds the
    // row taps alone.
    ImgFltGauss(row.data(), w, 1, CRect<int>(0, 0, w, 1), n, 1);
    std::vector<float> taps;
    // Output x sums tap t times input x - (n - 1) / 2 + t, so tap t meets the impulse at w / 2 +
    // (n - 1) / 2 - t. For n = 3 the row has 11 pixels, the impulse is at 5 and the taps are read
    // from 6, 5 and 4.
    for (int t = 0; t < n; ++t)
        taps.push_back(row[w / 2 + (n - 1) / 2 - t]);
    return taps;
}

}  // namespace

TEST(Gauss, KernelTaps)
{
    struct Case {
        int n;
        std::vector<double> taps;
    };
    // The peak is at tap (n - 1) / 2, so even sizes are lopsided: four taps peak at index 1 and
    // reach one pixel back and two ahead. The taps of a kernel add up to 1 within rounding.
    const Case cases[] = {
        {3, {0.209233, 0.581534, 0.209233}},
        {5, {0.080708, 0.243432, 0.351721, 0.243432, 0.080708}},
        {4, {0.252825, 0.449303, 0.252825, 0.045047}},
        {2, {0.908877, 0.091123}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const auto taps = GaussTaps(c.n);
        for (int t = 0; t < c.n; ++t)
            EXPECT_NEAR(taps[t], c.taps[t], 5e-7) << t;
    }
}

TEST(Gauss, UnsignedCharPassesTruncate)
{
    const int w = 12, h = 11;
    // With three taps the weighted sum of equal bytes comes back as exactly 100, so truncation
    // costs nothing.
    std::vector<unsigned char> img(w * h, 100);
    ImgFltGauss(img.data(), w, h, CRect<int>(0, 0, w, h), 3, 3);
    EXPECT_EQ(img, std::vector<unsigned char>(w * h, 100));

    std::vector<unsigned char> five(w * h, 100);
    ImgFltGauss(five.data(), w, h, CRect<int>(0, 0, w, h), 5, 5);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // With five taps the float sum falls just short of the true value, and truncation
            // takes 1 off in each pass that reaches the pixel: 98 in the middle, 99 where one pass
            // applies, 100 in the corners. The margin of 2 is half the mask.
            const bool rowPass = x >= 2 && x < w - 2, colPass = y >= 2 && y < h - 2;
            const int expected = 100 - int(rowPass) - int(colPass);
            EXPECT_EQ(five[y * w + x], expected) << x << "," << y;
        }
    }
}

TEST(Gauss, TooNarrowRegionSkipsRowsOnly)
{
    const int w = 40, h = 50;
    auto img = RandomImage<float>(w, h, 31, 0, 100);
    auto colsOnly = img;
    testing::internal::CaptureStderr();
    // Although 31 is less than 40, the row pass refuses this mask; the column pass with 5 taps
    // still runs.
    ImgFltGauss(img.data(), w, h, CRect<int>(0, 0, w, h), 31, 5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ImgConvX] Mask array size error.\n");
    // A row size of 1 changes nothing, which makes this the column pass alone and the reference
    // for the image above.
    ImgFltGauss(colsOnly.data(), w, h, CRect<int>(0, 0, w, h), 1, 5);
    EXPECT_EQ(img, colsOnly);

    // A size far beyond the region is refused without building its kernel.
    testing::internal::CaptureStderr();
    ImgFltGauss(img.data(), w, h, CRect<int>(0, 0, w, h), 1000000000, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ImgConvX] Mask array size error.\n");
    EXPECT_EQ(img, colsOnly);
}

TEST(Convolution, RegionOutsideImageFailsSizeTestForAnyMask)
{
    // The region's clipped extent is negative; with the largest tap counts the size test must
    // still fail rather than wrap around.
    const int w = 8, h = 6;
    const auto src = RandomImage<float>(w, h, 36, 0, 100);
    const float taps[3] = {1, 1, 1};
    // Clipped to the 8 x 6 image, this region is 8 - 12 = -4 wide and 6 - 9 = -3 high.
    const CRect<int> outside(12, 9, 20, 15);
    for (int a : {3, 1 << 30, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(a);
        auto img = src;
        testing::internal::CaptureStderr();
        // Only three taps exist whatever a says, so the refusal has to come before any tap is
        // read.
        ImgConvX(img.data(), w, h, outside, taps, a);
        ImgConvY(img.data(), w, h, outside, taps, a);
        // Both passes report their own failure, which is why the pair of messages is expected
        // twice.
        ImgFltGauss(img.data(), w, h, outside, a, a);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "[ImgConvX] Mask array size error.\n[ImgConvY] Mask array size error.\n"
                  "[ImgConvX] Mask array size error.\n[ImgConvY] Mask array size error.\n");
        EXPECT_EQ(img, src);
    }
}

TEST(Convolution, RowCases)
{
    // The middle tap belongs to the pixel itself, so a 1 in the last place fetches the right
    // neighbour. The end pixels lack a neighbour on one side and keep their values.
    const float shift[3] = {0, 0, 1};
    std::vector<float> row = {1, 2, 3, 4, 5};
    ImgConvX(row.data(), 5, 1, CRect<int>(0, 0, 5, 1), shift, 3);
    EXPECT_EQ(row, (std::vector<float>{1, 3, 4, 5, 5}));

    // Two taps: each pixel with its right neighbour, the last column kept, rows independent.
    const float half[2] = {0.5f, 0.5f};
    // The first row gives (0 + 2) / 2 = 1, (2 + 4) / 2 = 3 and (4 + 8) / 2 = 6, then keeps 8. The
    // last pixel must not be averaged with the 10 that follows it in memory.
    std::vector<float> img = {0, 2, 4, 8, 10, 20, 30, 40};
    ImgConvX(img.data(), 4, 2, CRect<int>(0, 0, 4, 2), half, 2);
    EXPECT_EQ(img, (std::vector<float>{1, 3, 6, 8, 15, 25, 35, 40}));

    const float three[3] = {1, 1, 1};
    // Three taps need more than three columns here: a width of 3 is refused and a width of 4 is
    // accepted.
    std::vector<float> narrow = {1, 2, 3};
    testing::internal::CaptureStderr();
    ImgConvX(narrow.data(), 3, 1, CRect<int>(0, 0, 3, 1), three, 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ImgConvX] Mask array size error.\n");
    EXPECT_EQ(narrow, (std::vector<float>{1, 2, 3}));
    std::vector<float> four = {1, 2, 3, 4};
    // The sums must use the old pixels even though the row is overwritten: 1 + 2 + 3 = 6, then 2 +
    // 3 + 4 = 9. Reading back the new 6 would give 13.
    ImgConvX(four.data(), 4, 1, CRect<int>(0, 0, 4, 1), three, 3);
    EXPECT_EQ(four, (std::vector<float>{1, 6, 9, 4}));
}

// Both passes against the correlation of the unfiltered image, margins untouched.
TEST(Convolution, PassesMatchCorrelationOfUnfilteredImage)
{
    const int w = 23, h = 19;
    // Lies inside the image on all four sides, so a write outside the region would show up.
    const CRect<int> roi(2, 1, 21, 18);
    const auto src = RandomImage<float>(w, h, 32, -10, 10, false);
    for (int a : {1, 2, 3, 4, 5, 7}) {
        SCOPED_TRACE(a);
        // The taps rise from one end to the other, so a mask applied in reverse would give
        // different sums.
        std::vector<float> mask(a);
        for (int t = 0; t < a; ++t)
            mask[t] = float(t + 1) / 7.0f;
        // The mask reaches d pixels back and a / 2 ahead. For a = 4 that is 1 and 2, so the two
        // margins of the region differ for even sizes.
        const int d = (a - 1) / 2;
        auto rows = src, cols = src;
        ImgConvX(rows.data(), w, h, roi, mask.data(), a);
        ImgConvY(cols.data(), w, h, roi, mask.data(), a);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const bool inRoi = roi.PtIn(x, y);
                float rx = src[y * w + x], ry = src[y * w + x];
                if (inRoi && x >= roi.left + d && x < roi.right - a / 2) {
                    // Summing in double and rounding to float once is what allows the exact
                    // comparison below.
                    double s = 0;
                    for (int t = 0; t < a; ++t)
                        s += double(mask[t]) * double(src[y * w + x - d + t]);
                    rx = float(s);
                }
                if (inRoi && y >= roi.top + d && y < roi.bottom - a / 2) {
                    double s = 0;
                    for (int t = 0; t < a; ++t)
                        s += double(mask[t]) * double(src[(y - d + t) * w + x]);
                    ry = float(s);
                }
                ASSERT_EQ(rows[y * w + x], rx) << x << "," << y;
                ASSERT_EQ(cols[y * w + x], ry) << x << "," << y;
            }
        }
    }
}

TEST(Convolution, ColumnPassOfBytesTruncatesAndWraps)
{
    const float mask[3] = {1, 1, 1};
    std::vector<unsigned char> img = {100, 100, 100, 100, 100, 100, 100, 100};  // 1 x 8
    // The sums use the old bytes. If the new 44 above a pixel were read, the next one would become
    // 44 + 100 + 100 = 244.
    ImgConvY(img.data(), 1, 8, CRect<int>(0, 0, 1, 8), mask, 3);
    EXPECT_EQ(img, (std::vector<unsigned char>{100, 44, 44, 44, 44, 44, 44, 100}));  // 300 & 255
    testing::internal::CaptureStderr();
    // A mask without taps is refused like one that is too long.
    ImgConvY(img.data(), 1, 8, CRect<int>(0, 0, 1, 8), mask, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ImgConvY] Mask array size error.\n");
}

TEST(Convolution2D, WrittenPixels)
{
    const auto src = RandomImage<float>(4, 4, 33, 0, 10);
    const std::vector<float> ones(9, 1.0f);
    // The source holds values from 0 to 10, so -1 marks destination pixels that were never
    // written.
    std::vector<float> dst(16, -1);
    // A 3 x 3 mask fits a 3 x 3 region at one position, the centre, which is index 4. Unlike
    // ImgConvX, this function accepts a mask as wide as the region.
    ImgConv(src.data(), 3, 3, CRect<int>(0, 0, 3, 3), dst.data(), 3, 3, CRect<int>(0, 0, 3, 3), ones.data(), 3, 3);
    for (int i = 0; i < 9; ++i) {
        if (i == 4) {
            double s = 0;
            for (int k = 0; k < 9; ++k)
                s += src[k];
            EXPECT_EQ(dst[i], float(s));
        } else {
            EXPECT_EQ(dst[i], -1) << i;
        }
    }
    // A 2 x 2 mask on a 4 x 4 region writes (0, 0) to (2, 2).
    const float quad[4] = {1, 2, 3, 4};
    std::fill(dst.begin(), dst.end(), -1.0f);
    ImgConv(src.data(), 4, 4, CRect<int>(0, 0, 4, 4), dst.data(), 4, 4, CRect<int>(0, 0, 4, 4), quad, 2, 2);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            if (x < 3 && y < 3) {
                // The mask is stored row by row, and for size 2 its first tap lies on the pixel
                // itself: weights 1 and 2 go to this row, 3 and 4 to the row below.
                const double s = double(src[y * 4 + x]) + 2.0 * src[y * 4 + x + 1] + 3.0 * src[(y + 1) * 4 + x] +
                                 4.0 * src[(y + 1) * 4 + x + 1];
                EXPECT_EQ(dst[y * 4 + x], float(s));
            } else {
                EXPECT_EQ(dst[y * 4 + x], -1);
            }
        }
    }
    // A single 1 at mask[0] shifts: the destination takes the source ax left and ay up.
    std::vector<float> corner(9, 0.0f);
    corner[0] = 1;
    std::vector<float> shifted(16, -1);
    ImgConv(src.data(), 4, 4, CRect<int>(0, 0, 4, 4), shifted.data(), 4, 4, CRect<int>(0, 0, 4, 4), corner.data(), 3, 3);
    EXPECT_EQ(shifted[1 * 4 + 1], src[0]);
    EXPECT_EQ(shifted[2 * 4 + 2], src[1 * 4 + 1]);

    testing::internal::CaptureStderr();
    // The region is 2 wide and the mask 3, so the call is refused although the height would do.
    ImgConv(src.data(), 4, 4, CRect<int>(0, 0, 2, 4), shifted.data(), 4, 4, CRect<int>(0, 0, 2, 4), ones.data(), 3, 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ImgConv] Mask array size error.\n");
}

TEST(Isef, StrengthLimitsAndImpulse)
{
    const auto src = RandomImage<float>(7, 5, 34, 0, 100);
    // Strengths of zero or less leave the image unchanged.
    for (double b : {0.0, -0.5}) {
        auto img = src;
        ImgFltISEF(img.data(), 7, 5, CRect<int>(0, 0, 7, 5), b);
        EXPECT_EQ(img, src);
    }
    auto ones = src;
    // A strength above 1 clears the region to 0, in line with the factor (1 - g) / (1 + g), which
    // vanishes at g = 1. Pixels outside the region keep their values.
    ImgFltISEF(ones.data(), 7, 5, CRect<int>(1, 1, 6, 4), 1.5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(ones[y * 7 + x], (x >= 1 && x < 6 && y >= 1 && y < 4) ? 0.0f : src[y * 7 + x]);

    // Row pass only (one row): 1/3 at the impulse, 1/6 beside it, 1/12 two away.
    std::vector<float> line(21, 0.0f);
    line[10] = 1;
    ImgFltISEF(line.data(), 21, 1, CRect<int>(0, 0, 21, 1), 0.5);
    // The column pass of a one-row region scales by (1 - g) / (1 + g) = 1/3.
    EXPECT_FLOAT_EQ(line[10], 1.0f / 9);
    EXPECT_FLOAT_EQ(line[9], 1.0f / 18);
    EXPECT_FLOAT_EQ(line[11], 1.0f / 18);
    EXPECT_FLOAT_EQ(line[12], 1.0f / 36);

    // Bytes truncate after each pass.
    std::vector<unsigned char> bytes(5, 90);
    // Pixels beyond the ends count as nothing and the weights are not rescaled, so the ends come
    // out darker. The middle gets 10 * (0.25 + 0.5 + 1 + 0.5 + 0.25) = 25.
    ImgFltISEF(bytes.data(), 1, 5, CRect<int>(0, 0, 1, 5), 0.5);
    // Row pass 90/3 = 30; the column's ends 30 (1 - 1/32) / 1.5 = 19.375, next 23.75.
    EXPECT_EQ(bytes, (std::vector<unsigned char>{19, 23, 25, 23, 19}));
}

TEST(Mosaic, CellsReachBeyondRegionEdge)
{
    std::vector<float> img(12 * 2);
    for (int i = 0; i < 24; ++i)
        img[i] = float(i % 12);
    // Cells start at 0, 3, 6 and 9. The last one starts inside the 10-wide region but covers
    // columns 9 to 11, so all three become their mean, 10.
    ImgMosaic(img.data(), 12, 2, CRect<int>(0, 0, 10, 1), 3, 1);
    const float expected[12] = {1, 1, 1, 4, 4, 4, 7, 7, 7, 10, 10, 10};
    for (int x = 0; x < 12; ++x) {
        EXPECT_EQ(img[x], expected[x]) << x;
        EXPECT_EQ(img[12 + x], float(x));  // the second row is outside every cell
    }
    auto same = img;
    // Cells of one pixel, and sizes of zero or less, leave the image as it is.
    ImgMosaic(same.data(), 12, 2, CRect<int>(0, 0, 12, 2), 1, 1);
    ImgMosaic(same.data(), 12, 2, CRect<int>(0, 0, 12, 2), 0, -3);
    EXPECT_EQ(same, img);

    // The first cell of four averages to (0 + 4 + 8 + 12) / 4 = 6 and must not mix with the ones
    // below it.
    std::vector<float> column = {0, 4, 8, 12, 1, 1, 1, 1};
    ImgMosaic(column.data(), 1, 8, CRect<int>(0, 0, 1, 8), 1, 4);
    EXPECT_EQ(column, (std::vector<float>{6, 6, 6, 6, 1, 1, 1, 1}));
}

TEST(Noise, AmplitudeFollowsRatioForAnySignal)
{
    for (float level : {0.3f, 10.0f}) {
        SCOPED_TRACE(level);
        const int w = 200, h = 100;
        std::vector<float> img(w * h, level);
        int seed = -7;
        // A ratio of 20 dB is a factor of 10 in amplitude, so a level of 10 gets noise with a root
        // mean square of 1 and a level of 0.3 gets 0.03.
        ASSERT_TRUE(ImgNoise(img.data(), w, h, CRect<int>(0, 0, w, h), 20.0, seed));
        // Uniform noise of amplitude A = sqrt(3) * level / 10: its root mean square is level / 10.
        const double A = std::sqrt(3.0) * level / 10;
        double power = 0;
        for (float p : img) {
            // The small allowance covers rounding of the sum to float.
            ASSERT_LT(std::fabs(p - level), A * (1 + 1e-6));
            power += (double(p) - level) * (double(p) - level);
        }
        // The result is a sample of 20000 random values, hence the 2 percent tolerance.
        EXPECT_NEAR(std::sqrt(power / (w * h)), level / 10.0, level / 10.0 * 0.02);
    }
}

TEST(Noise, SeedRepeatsAndDegenerateRegions)
{
    const auto src = RandomImage<float>(9, 9, 35, 1, 50);
    auto a = src, b = src;
    // Two variables with the same start value, so that the state the calls leave in them can be
    // compared as well.
    int sa = -3, sb = -3;
    ImgNoise(a.data(), 9, 9, CRect<int>(0, 0, 9, 9), 10.0, sa);
    ImgNoise(b.data(), 9, 9, CRect<int>(0, 0, 9, 9), 10.0, sb);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, src);
    EXPECT_EQ(sa, sb);

    std::vector<float> zeros(16, 0.0f);
    int seed = -1;
    // An all-zero image has no signal power to scale the noise by; the call returns false and adds
    // nothing.
    EXPECT_FALSE(ImgNoise(zeros.data(), 4, 4, CRect<int>(0, 0, 4, 4), 20.0, seed));
    EXPECT_EQ(zeros, std::vector<float>(16, 0.0f));
    // Left and right are both 2, so the region is empty.
    EXPECT_FALSE(ImgNoise(zeros.data(), 4, 4, CRect<int>(2, 2, 2, 4), 20.0, seed));
}
