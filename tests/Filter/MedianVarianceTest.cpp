/*
 * Checks the median and the sample variance over windows cut at the region's edge, against short
 * rows worked by hand and against a slow reference for whole images. The median reference collects
 * the samples of a window and selects one by rank; the variance reference is worked out inside its
 * test from the sum and the sum of squares. ImgFltMedian shrinks an oversized window to the region
 * first, while ImgFltMedianBorder only cuts it, so the two are compared with references of
 * different sizes. Medians of numbers are compared for equality, as a median here is one of the
 * samples and not an average.
 */
#include "Filter/MedianFilter.h"
#include "Filter/VarianceFilter.h"

#include "FilterTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace QOR;
using QOR::test::ClippedWindow;
using QOR::test::InInterior;
using QOR::test::RandomImage;
using QOR::test::WindowSamples;

namespace {

// The sample of rank n/2 of the clipped window, by a partial selection.
template <class T>
T SelectedMedian(const T* img, int w, int x, int y, int v, int hh, const CRect<int>& roi)
{
    auto samples = WindowSamples(img, w, ClippedWindow(x, y, v, hh, roi));
    // For an even count this is the upper middle: {10, 20} has size 2, so index 1 gives 20. Only
    // the element at that index is sure to be in its sorted place afterwards.
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

}  // namespace

TEST(MedianFilter, OneRowCases)
{
    struct Case {
        int nx;
        std::vector<float> src, expected;
    };
    // The windows at the ends hold fewer samples: with width 3, x = 0 sees 10 and 20 and takes 20,
    // and x = 2 sees 20 and 30 and takes 30.
    const Case cases[] = {
        {3, {10, 20, 30}, {20, 20, 30}},
        {2, {10, 20, 30}, {20, 30, 30}},
        {2, {0, 100, 0, 100}, {100, 100, 100, 100}},  // even sizes take the upper middle sample
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nx);
        const int n = int(c.src.size());
        std::vector<float> dst(c.src.size(), -1);
        ImgFltMedian(c.src.data(), n, 1, CRect<int>(0, 0, n, 1), dst.data(), n, 1, CRect<int>(0, 0, n, 1), c.nx, 1);
        EXPECT_EQ(dst, c.expected);
        // The values of the table fit a byte without loss, so the same expectations serve both
        // sample types.
        std::vector<unsigned char> bytes(c.src.begin(), c.src.end()), out(c.src.size(), 0);
        ImgFltMedian(bytes.data(), n, 1, CRect<int>(0, 0, n, 1), out.data(), n, 1, CRect<int>(0, 0, n, 1), c.nx, 1);
        EXPECT_EQ(std::vector<float>(out.begin(), out.end()), c.expected);
    }
}

TEST(MedianFilter, RemovesSingleBrightPixel)
{
    std::vector<unsigned char> img(9 * 9, 40);
    img[4 * 9 + 4] = 255;
    std::vector<unsigned char> dst(img.size(), 0);
    // Each window that holds the 255 is a full one with eight samples of 40 beside it. The bright
    // value ranks last, so rank 4 of the nine is 40.
    ImgFltMedian(img.data(), 9, 9, CRect<int>(0, 0, 9, 9), dst.data(), 9, 9, CRect<int>(0, 0, 9, 9), 3, 3);
    EXPECT_EQ(dst, std::vector<unsigned char>(img.size(), 40));
}

// Every pixel against a selection over its clipped window, for bytes and for floats with ties,
// over sizes that exercise odd, even, one-sided and region-sized windows.
TEST(MedianFilter, MatchesSelectionOverClippedWindows)
{
    struct Case {
        int nx, ny;
    };
    // The region is 37 x 28, so 31 x 31 acts as 31 x 28, 50 x 2 as 37 x 2 and 4 x 100 as 4 x 28.
    const Case sizes[] = {{3, 3}, {1, 1}, {2, 2}, {5, 1}, {1, 4}, {7, 6}, {31, 31}, {50, 2}, {4, 100}};
    const int w = 41, h = 33;
    const CRect<int> roi(2, 3, 39, 31);
    const auto bytes = RandomImage<unsigned char>(w, h, 21, 0, 256);
    const auto ties = RandomImage<unsigned char>(w, h, 22, 0, 4);  // many equal samples
    auto floats = RandomImage<float>(w, h, 23, -1000, 1000, false);
    for (int i = 0; i < w * h; i += 7)
        floats[i] = float(i % 5);  // ties among floats too
    // Negative zero compares equal to the zeros that the loop above writes, so they tie in rank,
    // and the equality check accepts either sign.
    floats[4 * w + 5] = -0.0f;
    for (const Case& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.nx << "x" << s.ny);
        // SelectedMedian only cuts windows, so the shrinking is repeated here; a width of 50
        // passed on as it is would add columns to the windows and could change their median.
        const int v = std::min(s.nx, roi.Width()), hh = std::min(s.ny, roi.Height());
        std::vector<unsigned char> d8(bytes.size(), 0), dt(ties.size(), 0);
        std::vector<float> df(floats.size(), 0);
        ImgFltMedian(bytes.data(), w, h, roi, d8.data(), w, h, roi, s.nx, s.ny);
        ImgFltMedian(ties.data(), w, h, roi, dt.data(), w, h, roi, s.nx, s.ny);
        ImgFltMedian(floats.data(), w, h, roi, df.data(), w, h, roi, s.nx, s.ny);
        for (int y = roi.top; y < roi.bottom; ++y) {
            for (int x = roi.left; x < roi.right; ++x) {
                const std::size_t i = std::size_t(y) * w + x;
                ASSERT_EQ(d8[i], SelectedMedian(bytes.data(), w, x, y, v, hh, roi)) << x << "," << y;
                ASSERT_EQ(dt[i], SelectedMedian(ties.data(), w, x, y, v, hh, roi)) << x << "," << y;
                ASSERT_EQ(df[i], SelectedMedian(floats.data(), w, x, y, v, hh, roi)) << x << "," << y;
            }
        }
    }
}

TEST(MedianFilter, LargeFloatImageSpansSeveralTiles)
{
    // Wider and taller than one tile of ranked samples.
    const int w = 300, h = 140;
    const CRect<int> roi(0, 0, w, h);
    const auto src = RandomImage<float>(w, h, 24, 0, 50, false);
    std::vector<float> dst(src.size(), 0);
    ImgFltMedian(src.data(), w, h, roi, dst.data(), w, h, roi, 5, 3);
    // Every third row is compared over the whole width. The 5 x 3 size fits the region, so the
    // reference takes it unshrunk.
    for (int y = 0; y < h; y += 3)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(dst[std::size_t(y) * w + x], SelectedMedian(src.data(), w, x, y, 5, 3, roi)) << x << "," << y;
}

TEST(MedianFilter, WindowsBeyondSixteenBitCounts)
{
    // Windows of more than 65535 samples: spot checks against a selection.
    const int w = 270, h = 262;
    const CRect<int> roi(0, 0, w, h);
    const auto src = RandomImage<unsigned char>(w, h, 28, 0, 256);
    std::vector<unsigned char> dst(src.size(), 0);
    ImgFltMedian(src.data(), w, h, roi, dst.data(), w, h, roi, 260, 255);
    // The size 260 x 255 makes 66300 samples, but only a window clear of the edges is that large.
    // Pixel (135, 131) covers columns 6-265 and rows 4-258 in full, while (0, 0) is cut to 131 x
    // 128.
    for (const auto& [x, y] : {std::pair{0, 0}, {135, 131}, {269, 261}, {200, 3}, {4, 250}})
        EXPECT_EQ(dst[std::size_t(y) * w + x], SelectedMedian(src.data(), w, x, y, 260, 255, roi)) << x << "," << y;
}

TEST(MedianFilter, NaNRanksAboveNumbers)
{
    // The expected ranks are written by hand because SelectedMedian orders with the less-than
    // operator, which is no valid sorting order once NaN is among the samples.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float src[5] = {nan, 1, nan, 3, nan};
    float dst[5] = {};
    ImgFltMedian(src, 5, 1, CRect<int>(0, 0, 5, 1), dst, 5, 1, CRect<int>(0, 0, 5, 1), 3, 1);
    EXPECT_TRUE(std::isnan(dst[0]));  // {NaN, 1}: the upper sample
    EXPECT_TRUE(std::isnan(dst[1]));  // {NaN, 1, NaN}: rank 1 of 1, NaN, NaN
    EXPECT_EQ(dst[2], 3);             // {1, NaN, 3}: rank 1 of 1, 3, NaN
}

TEST(MedianFilter, BandAndDestinationHandling)
{
    const auto src = RandomImage<unsigned char>(12, 10, 25, 0, 256);
    const CRect<int> roi(1, 1, 11, 9);
    // A band outside the region writes nothing.
    std::vector<unsigned char> dst(120, 7);
    ImgFltMedianBorder(src.data(), 12, 10, CRect<int>(0, 1, 3, 2), dst.data(), 12, 10, CRect<int>(0, 1, 3, 2), 3, 3,
                       roi);
    EXPECT_EQ(dst, std::vector<unsigned char>(120, 7));
    // The top band of a 3 x 5 window, written from the destination band's corner.
    ImgFltMedianBorder(src.data(), 12, 10, CRect<int>(1, 1, 11, 3), dst.data(), 12, 10, CRect<int>(0, 5, 10, 7), 3, 5,
                       roi);
    // A height of 5 reaches two rows up, so rows 1 and 2 are the ones cut at the top. The band's
    // corner (1, 1) lands on (0, 5), which gives the shift of one column left and four rows down.
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 11; ++x)
            EXPECT_EQ(dst[(y + 4) * 12 + x - 1], SelectedMedian(src.data(), 12, x, y, 3, 5, roi));

    auto img = src;
    testing::internal::CaptureStderr();
    // The destination starts one sample further on, so the pointers differ and the refusal has to
    // come from the shared memory, not from equal addresses.
    ImgFltMedian(img.data(), 12, 10, roi, img.data() + 1, 12, 10, roi, 3, 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ImgFltMedian] Source and destination overlap.\n");
    EXPECT_EQ(img, src);
}

TEST(MedianFilter, BorderRoutineTakesAnyWindowSize)
{
    // Direct callers may pass windows far larger than the region: each window is cut to it.
    const int w = 20, h = 9;
    const CRect<int> roi(1, 1, 19, 8);
    const auto bytes = RandomImage<unsigned char>(w, h, 29, 0, 256);
    const auto floats = RandomImage<float>(w, h, 30, -5, 5, false);
    // Half of the largest int is 1073741823, so x + v / 2 in the helper still fits; adding the
    // whole size to x would overflow. A width of big makes each window span all 18 columns of the
    // region.
    const int big = std::numeric_limits<int>::max();
    for (const auto& [v, hh] : {std::pair{big, 3}, {4, big}, {big, big}}) {
        SCOPED_TRACE(testing::Message() << v << "x" << hh);
        std::vector<unsigned char> d8(bytes.size(), 0);
        std::vector<float> df(floats.size(), 0);
        ImgFltMedianBorder(bytes.data(), w, h, roi, d8.data(), w, h, roi, v, hh, roi);
        ImgFltMedianBorder(floats.data(), w, h, roi, df.data(), w, h, roi, v, hh, roi);
        for (int y = roi.top; y < roi.bottom; ++y) {
            for (int x = roi.left; x < roi.right; ++x) {
                ASSERT_EQ(d8[y * w + x], SelectedMedian(bytes.data(), w, x, y, v, hh, roi)) << x << "," << y;
                ASSERT_EQ(df[y * w + x], SelectedMedian(floats.data(), w, x, y, v, hh, roi)) << x << "," << y;
            }
        }
    }
}

TEST(VarianceFilter, RowCases)
{
    struct Case {
        int nx;
        std::vector<float> src, expected;
    };
    // The divisor is n - 1: 10 and 20 lie 5 from their mean, so (25 + 25) / 1 = 50, and 1, 2, 3
    // give 2 / 2 = 1. A window cut to one sample gives 0, as at the end of the first row.
    const Case cases[] = {
        {2, {10, 20, 30}, {50, 50, 0}},
        {3, {1, 2, 3, 4}, {0.5f, 1, 1, 0.5f}},
        {1, {1, 2, 3, 4}, {0, 0, 0, 0}},
        {3, {5, 5, 5, 5}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nx);
        const int n = int(c.src.size());
        std::vector<float> dst(c.src.size(), -1);
        ImgFltVariance(c.src.data(), n, 1, CRect<int>(0, 0, n, 1), dst.data(), n, 1, CRect<int>(0, 0, n, 1), c.nx, 1);
        EXPECT_EQ(dst, c.expected);
    }
    // Any window on a one-pixel region gives 0; a 1 x 1 window fills the region with 0.
    const float one = 3;
    float out = -1;
    ImgFltVariance(&one, 1, 1, CRect<int>(0, 0, 1, 1), &out, 1, 1, CRect<int>(0, 0, 1, 1), 5, 5);
    EXPECT_EQ(out, 0);
}

TEST(VarianceFilter, ConstantRegionIsExactlyZero)
{
    const std::vector<float> src(20 * 15, 7.0f);
    std::vector<float> dst(src.size(), -1);
    // A full window has 20 samples: the squares sum to 980, and 140 * 140 / 20 is 980 too, so the
    // difference is exactly 0. Cut windows leave no rounding residue either, because all their
    // terms are whole numbers.
    ImgFltVariance(src.data(), 20, 15, CRect<int>(0, 0, 20, 15), dst.data(), 20, 15, CRect<int>(0, 0, 20, 15), 5, 4);
    EXPECT_EQ(dst, std::vector<float>(src.size(), 0.0f));
}

TEST(VarianceFilter, MatchesClippedWindowVariance)
{
    const int w = 34, h = 27;
    const CRect<int> roi(1, 0, 33, 26);
    // Whole values below 4096 have squares below 2^24, so both sums are exact in double whatever
    // the order, and equality can be asked at each pixel. The fractional image is held to equality
    // only at the border.
    const auto whole = RandomImage<float>(w, h, 26, 0, 4096);
    const auto fractions = RandomImage<float>(w, h, 27, -3, 3, false);
    for (const auto* img : {&whole, &fractions}) {
        for (int n : {2, 3, 6, 11}) {
            SCOPED_TRACE(n);
            std::vector<float> dst(img->size(), -1);
            ImgFltVariance(img->data(), w, h, roi, dst.data(), w, h, roi, n, n - 1);
            const int v = n, hh = n - 1;
            for (int y = roi.top; y < roi.bottom; ++y) {
                for (int x = roi.left; x < roi.right; ++x) {
                    const auto samples = WindowSamples(img->data(), w, ClippedWindow(x, y, v, hh, roi));
                    double sum = 0, sq = 0;
                    for (float s : samples) {
                        sum += s;
                        sq += double(s) * double(s);
                    }
                    const double cnt = double(samples.size());
                    // Rounding can push the difference of two nearly equal terms slightly below
                    // zero, and the max holds it at 0. The test on cnt avoids dividing by zero:
                    // for n = 2 the window is 2 x 1 and keeps a single sample in the last column.
                    const float ref = cnt < 2 ? 0.0f : float(std::max(0.0, (sq - sum * sum / cnt) / (cnt - 1)));
                    if (img == &whole || !InInterior(x, y, v, hh, roi))
                        ASSERT_EQ(dst[std::size_t(y) * w + x], ref) << x << "," << y;
                    else
                        ASSERT_NEAR(dst[std::size_t(y) * w + x], ref, 1e-4) << x << "," << y;
                }
            }
        }
    }
}
