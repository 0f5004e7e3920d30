/*
 * Checks the box mean and its weighted form against rows worked by hand and against a reference
 * that sums each window sample by sample. A size is first shrunk to the region, then the window of
 * each pixel is cut at the region's edge and the sum divided by what is left. The reference only
 * does the cutting, so a test that passes a size beyond the region must shrink it before asking
 * for the reference. Equality is demanded where sums are exact or taken in the same order, and a
 * tolerance is allowed elsewhere.
 */
#include "Filter/MeanFilter.h"

#include "FilterTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace QOR;
using QOR::test::ClippedWindow;
using QOR::test::InInterior;
using QOR::test::RandomImage;
using QOR::test::WindowSamples;

namespace {

// Mean of the clipped window summed sample by sample, row by row, in double.
template <class T>
double DirectMean(const T* img, int w, int x, int y, int v, int hh, const CRect<int>& roi)
{
    // The samples are added top to bottom and left to right, because fractional values can differ
    // in the last bit when added in another order, and the border is compared for equality. A
    // pixel inside roi keeps at least itself in its window, so the divisor is not zero.
    double sum = 0;
    const auto samples = WindowSamples(img, w, ClippedWindow(x, y, v, hh, roi));
    for (T s : samples)
        sum += double(s);
    return sum / double(samples.size());
}

}  // namespace

TEST(MeanFilter, OneRowCases)
{
    struct Case {
        int nx, ny;
        std::vector<float> expected;
    };
    // An even width reaches one sample further right than left: with width 2, x = 0 averages 10
    // and 20 to 15, x = 1 averages 20 and 30 to 25, and x = 2 has only 30 left.
    const Case cases[] = {
        {3, 1, {15, 20, 25}},
        {2, 1, {15, 25, 30}},
        {3, 3, {15, 20, 25}},  // one row high: acts as 3 x 1
        {31, 1, {15, 20, 25}}, // shrinks to the region: acts as 3 x 1
        {1, 1, {10, 20, 30}},
    };
    const float src[3] = {10, 20, 30};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nx << "x" << c.ny);
        float dst[3] = {-1, -1, -1};
        ImgFltMean(src, 3, 1, CRect<int>(0, 0, 3, 1), dst, 3, 1, CRect<int>(0, 0, 3, 1), c.nx, c.ny);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(dst[i], c.expected[i]) << i;
    }
}

TEST(MeanFilter, WindowLargerThanRegionActsAsRegionSize)
{
    const auto src = RandomImage<float>(14, 6, 1, 0, 100);
    const CRect<int> roi(2, 1, 12, 5);  // 10 x 4
    std::vector<float> a(src.size(), -1), b(src.size(), -1);
    // Width 31 becomes 10 before the windows are cut, which is not the same as only cutting them.
    // The first column then averages offsets 0 to 5, whereas a window still 31 wide would take in
    // all ten columns.
    ImgFltMean(src.data(), 14, 6, roi, a.data(), 14, 6, roi, 31, 3);
    ImgFltMean(src.data(), 14, 6, roi, b.data(), 14, 6, roi, 10, 3);
    EXPECT_EQ(a, b);
}

TEST(MeanFilter, CornerAveragesOnlyRegionSamples)
{
    // The image continues beyond the region; the corner window holds the 4 samples inside.
    std::vector<float> src(6 * 6, 1000.0f);
    const CRect<int> roi(1, 1, 5, 5);
    for (int y = 1; y < 5; ++y)
        for (int x = 1; x < 5; ++x)
            src[y * 6 + x] = float(y * 10 + x);
    std::vector<float> dst(36, -1);
    ImgFltMean(src.data(), 6, 6, roi, dst.data(), 6, 6, roi, 3, 3);
    // The mean is 66 / 4 = 16.5; a single 1000 from outside the region, or a divisor of 9, would
    // move it far off.
    EXPECT_FLOAT_EQ(dst[1 * 6 + 1], (11 + 12 + 21 + 22) / 4.0f);
    EXPECT_FLOAT_EQ(dst[0], -1);  // outside the destination region
}

TEST(MeanFilter, UnsignedCharTruncates)
{
    const unsigned char pair[2] = {1, 2};
    unsigned char out[2] = {0, 0};
    ImgFltMean(pair, 2, 1, CRect<int>(0, 0, 2, 1), out, 2, 1, CRect<int>(0, 0, 2, 1), 2, 1);
    // The mean of 1.5 becomes 1, where rounding to nearest would give 2.
    EXPECT_EQ(out[0], 1);

    // Ten samples whose exact mean is 99.9.
    unsigned char row[10] = {100, 100, 100, 100, 100, 100, 100, 100, 100, 99};
    unsigned char res[10] = {};
    ImgFltMean(row, 10, 1, CRect<int>(0, 0, 10, 1), res, 10, 1, CRect<int>(0, 0, 10, 1), 10, 1);
    // The row sums to 999, so 99.9 must be cut to 99 and not rounded up to 100.
    EXPECT_EQ(res[4], 99);  // the window of pixel 4 is the whole row
}

TEST(MeanFilter, UnitWindowReproducesBytes)
{
    // The values run from 0 to 255, as the upper bound 256 is not drawn and fractions are dropped.
    const auto src = RandomImage<unsigned char>(9, 7, 2, 0, 256);
    std::vector<unsigned char> dst(src.size(), 0);
    const CRect<int> all(0, 0, 9, 7);
    ImgFltMean(src.data(), 9, 7, all, dst.data(), 9, 7, all, 1, 1);
    EXPECT_EQ(dst, src);
}

TEST(MeanFilter, NothingWrittenForEmptyRegionOrBadSize)
{
    const auto src = RandomImage<float>(5, 5, 3, 0, 10);
    const std::vector<float> untouched(25, -7.0f);
    struct Case {
        CRect<int> roi;
        int nx, ny;
    };
    // The first two regions have no width or no height, the next two cases have a size that is not
    // positive, and the last region lies wholly outside the 5 x 5 image.
    const Case cases[] = {
        {CRect<int>(2, 0, 2, 5), 3, 3}, {CRect<int>(0, 3, 5, 3), 3, 3}, {CRect<int>(0, 0, 5, 5), 0, 3},
        {CRect<int>(0, 0, 5, 5), 3, -1}, {CRect<int>(7, 7, 9, 9), 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.roi.left << "," << c.roi.right << " " << c.nx << "x" << c.ny);
        std::vector<float> dst = untouched;
        ImgFltMean(src.data(), 5, 5, c.roi, dst.data(), 5, 5, c.roi, c.nx, c.ny);
        EXPECT_EQ(dst, untouched);
    }
}

// Every pixel against the clipped-window mean: integer data is exact everywhere; fractional
// float data is exact in the border bands, where windows are summed sample by sample.
TEST(MeanFilter, MatchesClippedWindowMeans)
{
    struct Case {
        int nx, ny;
    };
    // The region is 32 x 25, so the 40 of the last size shrinks to 32. The others mix odd and even
    // sizes with windows of a single row or column.
    const Case sizes[] = {{3, 3}, {4, 2}, {5, 1}, {1, 6}, {7, 9}, {2, 2}, {40, 3}};
    const int w = 37, h = 29;
    const CRect<int> roi(3, 2, 35, 27);
    const auto bytes = RandomImage<unsigned char>(w, h, 4, 0, 256);
    auto fractions = RandomImage<float>(w, h, 5, 0, 1, false);
    fractions[5 * w + 6] = 1e-30f;  // a value that makes sums inexact near it
    for (const Case& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.nx << "x" << s.ny);
        std::vector<unsigned char> d8(bytes.size(), 0);
        std::vector<float> df(fractions.size(), 0);
        ImgFltMean(bytes.data(), w, h, roi, d8.data(), w, h, roi, s.nx, s.ny);
        ImgFltMean(fractions.data(), w, h, roi, df.data(), w, h, roi, s.nx, s.ny);
        // The reference must start from the shrunk size, as the filter does. With 40 left as it
        // is, the window of the first column would hold 21 columns instead of 17.
        const int v = std::min(s.nx, roi.Width()), hh = std::min(s.ny, roi.Height());
        for (int y = roi.top; y < roi.bottom; ++y) {
            for (int x = roi.left; x < roi.right; ++x) {
                const std::size_t i = std::size_t(y) * w + x;
                // Byte sums are whole numbers that a double holds exactly, so the order of adding
                // cannot matter and equality holds inside and at the border alike. The cast drops
                // the fraction, as the filter must.
                ASSERT_EQ(d8[i], (unsigned char)DirectMean(bytes.data(), w, x, y, v, hh, roi)) << x << "," << y;
                const float ref = float(DirectMean(fractions.data(), w, x, y, v, hh, roi));
                if (InInterior(x, y, v, hh, roi))
                    ASSERT_NEAR(df[i], ref, 1e-5) << x << "," << y;
                else
                    ASSERT_EQ(df[i], ref) << x << "," << y;
            }
        }
    }
}

TEST(MeanFilter, DoubleAndIntInstances)
{
    // Path smoothing: a 3 x 3 window on a one-row double image.
    const double path[5] = {0, 3, 6, 9, 12};
    double smooth[5] = {};
    // The height of 3 shrinks to the single row. The ends then average two samples, (0 + 3) / 2 =
    // 1.5 and (9 + 12) / 2 = 10.5, and the pixels between them average three.
    ImgFltMean(path, 5, 1, CRect<int>(0, 0, 5, 1), smooth, 5, 1, CRect<int>(0, 0, 5, 1), 3, 3);
    const double expected[5] = {1.5, 3, 6, 9, 10.5};
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(smooth[i], expected[i]);

    const int ints[4] = {1, 2, 4, 7};
    double means[4] = {};
    // With an int source and a double destination the fraction is kept: (4 + 7) / 2 = 5.5, and the
    // last window holds only the 7.
    ImgFltMean(ints, 4, 1, CRect<int>(0, 0, 4, 1), means, 4, 1, CRect<int>(0, 0, 4, 1), 2, 1);
    EXPECT_DOUBLE_EQ(means[0], 1.5);
    EXPECT_DOUBLE_EQ(means[2], 5.5);
    EXPECT_DOUBLE_EQ(means[3], 7);
}

TEST(MeanFilter, DestinationCornerAndSmallDestination)
{
    const auto src = RandomImage<unsigned char>(8, 6, 6, 0, 256);
    const CRect<int> roi(0, 0, 8, 6);
    std::vector<unsigned char> full(8 * 6, 0);
    ImgFltMean(src.data(), 8, 6, roi, full.data(), 8, 6, roi, 3, 3);

    // A destination image too small for the region: the part that fits is written, no more.
    std::vector<unsigned char> small(5 * 4, 0);
    // Only 3 x 3 pixels fit from the corner (2, 1), but the windows still use the full source
    // region. Destination (4, 3) takes source (2, 2), whose window reaches column 3 and row 3
    // although these have no place in the destination.
    ImgFltMean(src.data(), 8, 6, roi, small.data(), 5, 4, CRect<int>(2, 1, 5, 4), 3, 3);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            const bool written = x >= 2 && y >= 1;
            EXPECT_EQ(small[y * 5 + x], written ? full[(y - 1) * 8 + x - 2] : 0) << x << "," << y;
        }
    }
}

TEST(MeanFilter, OverlappingBuffersAreRefused)
{
    auto img = RandomImage<float>(6, 6, 7, 0, 50);
    const auto before = img;
    testing::internal::CaptureStderr();
    ImgFltMean(img.data(), 6, 6, CRect<int>(0, 0, 6, 6), img.data(), 6, 6, CRect<int>(0, 0, 6, 6), 3, 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ImgFltMean] Source and destination overlap.\n");
    EXPECT_EQ(img, before);

    // Disjoint regions of one image are fine.
    ImgFltMean(img.data(), 6, 6, CRect<int>(0, 0, 3, 6), img.data(), 6, 6, CRect<int>(3, 0, 6, 6), 1, 1);
    // A 1 x 1 mean is a plain copy, so columns 3-5 must now equal columns 0-2. The two regions
    // alternate in memory row by row, so an overlap check on whole address ranges would wrongly
    // refuse this call.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(img[y * 6 + x + 3], img[y * 6 + x]);
}

TEST(MeanFilter, BorderRoutineRefusesBandOutsideRegion)
{
    const auto src = RandomImage<float>(10, 10, 8, 0, 10);
    std::vector<float> dst(100, -1);
    const CRect<int> roi(2, 2, 8, 8);
    // The band begins at column 1 and the region at column 2; that one column is enough to refuse
    // the whole band.
    ImgFltMeanBorder(src.data(), 10, 10, CRect<int>(1, 2, 4, 3), dst.data(), 10, 10, CRect<int>(1, 2, 4, 3), 3, 3,
                     roi);
    EXPECT_EQ(dst, std::vector<float>(100, -1));

    // The band selects the pixels and roi cuts their windows, so row 2 still averages samples of
    // row 3, which lies outside the band. The result goes to the corner of the destination, hence
    // the index x - 2 below.
    ImgFltMeanBorder(src.data(), 10, 10, CRect<int>(2, 2, 8, 3), dst.data(), 10, 10, CRect<int>(0, 0, 6, 1), 3, 3,
                     roi);
    for (int x = 2; x < 8; ++x)
        EXPECT_EQ(dst[x - 2], float(DirectMean(src.data(), 10, x, 2, 3, 3, roi)));
}

TEST(WeightedMeanFilter, OneRowCases)
{
    const float src[3] = {10, 20, 30};
    const float wgt[3] = {1, 0, 3};
    float dst[3] = {};
    const CRect<int> r(0, 0, 3, 1);
    ImgFltMean(src, 3, 1, r, wgt, 3, 1, r, dst, 3, 1, r, 3, 1);
    // The middle is (10 * 1 + 20 * 0 + 30 * 3) / 4 = 25. At the ends the zero weight drops the
    // sample 20, which leaves 10 and 30.
    EXPECT_FLOAT_EQ(dst[0], 10);
    EXPECT_FLOAT_EQ(dst[1], 25);
    EXPECT_FLOAT_EQ(dst[2], 30);

    // Zero weights copy the source pixel; one non-zero weight gives its sample.
    const float zeros[3] = {0, 0, 0};
    ImgFltMean(src, 3, 1, r, zeros, 3, 1, r, dst, 3, 1, r, 3, 1);
    EXPECT_FLOAT_EQ(dst[0], 10);
    EXPECT_FLOAT_EQ(dst[1], 20);
    EXPECT_FLOAT_EQ(dst[2], 30);

    const unsigned char bytes[2] = {1, 2};
    const float ones[2] = {1, 1};
    unsigned char out[2] = {};
    ImgFltMean(bytes, 2, 1, CRect<int>(0, 0, 2, 1), ones, 2, 1, CRect<int>(0, 0, 2, 1), out, 2, 1,
               CRect<int>(0, 0, 2, 1), 2, 1);
    EXPECT_EQ(out[0], 1);
}

TEST(WeightedMeanFilter, UnitWeightsGiveBoxMean)
{
    const int w = 23, h = 19;
    const auto bytes = RandomImage<unsigned char>(w, h, 9, 0, 256);
    // Whole values keep the sums exact in double, and weights of 1 add up to the sample count, so
    // both forms must give the same quotient to the last bit.
    const auto values = RandomImage<float>(w, h, 10, 0, 4096);
    const std::vector<float> ones(std::size_t(w) * h, 1.0f);
    const CRect<int> roi(1, 2, 22, 18);
    for (int n : {2, 3, 5, 8}) {
        SCOPED_TRACE(n);
        std::vector<unsigned char> box8(bytes.size(), 0), wgt8(bytes.size(), 0);
        ImgFltMean(bytes.data(), w, h, roi, box8.data(), w, h, roi, n, n + 1);
        ImgFltMean(bytes.data(), w, h, roi, ones.data(), w, h, roi, wgt8.data(), w, h, roi, n, n + 1);
        EXPECT_EQ(box8, wgt8);
        std::vector<float> boxf(values.size(), 0), wgtf(values.size(), 0);
        ImgFltMean(values.data(), w, h, roi, boxf.data(), w, h, roi, n, n + 1);
        ImgFltMean(values.data(), w, h, roi, ones.data(), w, h, roi, wgtf.data(), w, h, roi, n, n + 1);
        EXPECT_EQ(boxf, wgtf);
    }
}

TEST(WeightedMeanFilter, MatchesClippedWindowQuotients)
{
    const int w = 31, h = 24;
    const CRect<int> roi(0, 1, 30, 24);
    auto src = RandomImage<float>(w, h, 11, -50, 50, false);
    auto wgt = RandomImage<float>(w, h, 12, 0, 2, false);
    wgt[3 * w + 3] = 1e-35f;
    for (int x = 10; x < 20; ++x)  // a run of zero weights somewhere
        wgt[20 * w + x] = 0;
    std::vector<float> dst(src.size(), 0);
    const int v = 6, hh = 5;
    ImgFltMean(src.data(), w, h, roi, wgt.data(), w, h, roi, dst.data(), w, h, roi, v, hh);
    for (int y = roi.top; y < roi.bottom; ++y) {
        for (int x = roi.left; x < roi.right; ++x) {
            // The size needs no shrinking, since 6 x 5 fits the 30 x 23 region. The zero weights
            // lie in one row and each clipped window spans at least three rows, so sum never rests
            // on that run alone.
            const auto win = ClippedWindow(x, y, v, hh, roi);
            double prod = 0, sum = 0;
            for (int r = win.r0; r <= win.r1; ++r) {
                for (int c = win.c0; c <= win.c1; ++c) {
                    prod += double(src[r * w + c]) * double(wgt[r * w + c]);
                    sum += double(wgt[r * w + c]);
                }
            }
            const float ref = float(prod / sum);
            if (InInterior(x, y, v, hh, roi))
                ASSERT_NEAR(dst[y * w + x], ref, 1e-3) << x << "," << y;
            else
                ASSERT_EQ(dst[y * w + x], ref) << x << "," << y;
        }
    }
}

TEST(WeightedMeanFilter, SmallWeightImageStaysInside)
{
    // Weights cover only the left 4 x 3 of a 6 x 5 source region: only that part is filtered.
    const auto src = RandomImage<float>(6, 5, 13, 0, 10);
    const std::vector<float> wgt(4 * 3, 1.0f);
    std::vector<float> dst(30, -1), box(30, -1);
    ImgFltMean(src.data(), 6, 5, CRect<int>(0, 0, 6, 5), wgt.data(), 4, 3, CRect<int>(0, 0, 4, 3), dst.data(), 6, 5,
               CRect<int>(0, 0, 6, 5), 3, 3);
    // The weight region limits the windows as well as the pixels: column 3 averages columns 2 and
    // 3 only. The matching box mean therefore runs on the 4 x 3 region and not on the full source,
    // and both outputs keep -1 elsewhere.
    ImgFltMean(src.data(), 6, 5, CRect<int>(0, 0, 4, 3), box.data(), 6, 5, CRect<int>(0, 0, 4, 3), 3, 3);
    EXPECT_EQ(dst, box);
}
