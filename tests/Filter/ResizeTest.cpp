/*
 * Checks resizing at two levels: ImgResize, which picks a kernel from a method code, and the
 * one-axis functions its results are compared with. Hand-computed rows and columns pin the kernels
 * down: code 0 takes the nearest sample, 1 is linear, 2 and 3 use the cubic bases and 4 the
 * spline. The two-axis tests rebuild an ImgResize result from one-axis calls and ask for exact
 * equality, so the order of the axes and the truncation after each integer pass are part of what
 * is tested.
 */
#include "Filter/Resize.h"
#include "Filter/ResizeCubic.h"

#include "FilterTestUtil.h"

#include <gtest/gtest.h>

#include <vector>

using namespace QOR;
using QOR::test::RandomImage;

namespace {

// One row resized from src.size() to n samples.
template <class T1, class T2>
std::vector<T2> ResizeRow(const std::vector<T1>& src, int n, int method)
{
    const int m = int(src.size());
    // Filling with 99, a value in none of the expected lists, makes a sample the resize left
    // unwritten show up in the comparison.
    std::vector<T2> dst(static_cast<std::size_t>(n), T2(99));
    ImgResize(src.data(), m, 1, CRect<int>(0, 0, m, 1), dst.data(), n, 1, CRect<int>(0, 0, n, 1), method);
    return dst;
}

template <class T>
std::vector<T> ResizeColumn(const std::vector<T>& src, int n, int method)
{
    const int m = int(src.size());
    std::vector<T> dst(static_cast<std::size_t>(n), T(99));
    ImgResize(src.data(), 1, m, CRect<int>(0, 0, 1, m), dst.data(), 1, n, CRect<int>(0, 0, 1, n), method);
    return dst;
}

}  // namespace

// Regions of equal size are copied whatever the method code, so the unknown code 7 still gives the
// source; with unequal sizes an unknown code writes nothing and the -1 fill survives.
TEST(Resize, DispatcherCopiesEqualSizesAndIgnoresUnknownCodes)
{
    const auto src = RandomImage<float>(6, 5, 61, 0, 100);
    std::vector<float> dst(6 * 5, -1);
    ImgResize(src.data(), 6, 5, CRect<int>(0, 0, 6, 5), dst.data(), 6, 5, CRect<int>(0, 0, 6, 5), 7);
    EXPECT_EQ(dst, src);
    for (int code : {5, -1}) {
        std::vector<float> untouched(4 * 4, -1);
        ImgResize(src.data(), 6, 5, CRect<int>(0, 0, 6, 5), untouched.data(), 4, 4, CRect<int>(0, 0, 4, 4), code);
        EXPECT_EQ(untouched, std::vector<float>(16, -1));
    }
    // The source region is clipped first: (0, 0, 9, 5) is the 6 x 5 image, an equal-size copy.
    std::vector<float> clipped(6 * 5, -1);
    // Unclipped, 9 columns to 6 would be a shrinking axis and give means; the exact copy under
    // code 4 shows that sizes are compared after the clip.
    ImgResize(src.data(), 6, 5, CRect<int>(0, 0, 9, 5), clipped.data(), 6, 5, CRect<int>(0, 0, 6, 5), 4);
    EXPECT_EQ(clipped, src);
    // An empty destination region receives nothing.
    std::vector<float> none(6 * 5, -1);
    ImgResize(src.data(), 6, 5, CRect<int>(0, 0, 6, 5), none.data(), 6, 5, CRect<int>(2, 2, 2, 5), 1);
    EXPECT_EQ(none, std::vector<float>(30, -1));
}

TEST(Resize, NearestIndices)
{
    struct Case {
        std::vector<unsigned char> src, expected;
    };
    // Destination sample i takes source sample floor(i * m / n). For 5 to 3 samples, i * 5 / 3 is
    // 0, 1.67 and 3.33, hence indices 0, 1 and 3, the values 10, 11 and 13.
    const Case cases[] = {
        {{10, 11, 12, 13}, {10, 12}},
        {{10, 11}, {10, 10, 11, 11}},
        {{10, 11, 12}, {10, 10, 11, 11, 12}},
        {{10, 11, 12, 13, 14}, {10, 11, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src.size());
        EXPECT_EQ((ResizeRow<unsigned char, unsigned char>(c.src, int(c.expected.size()), 0)), c.expected);
        EXPECT_EQ(ResizeColumn(c.src, int(c.expected.size()), 0), c.expected);
    }
}

TEST(Resize, LinearAndAreaAverageValues)
{
    // Enlarging maps the end samples onto each other, so the step is (m - 1) / (n - 1): 2 to 4
    // samples step by 1/3 and give 0, 10, 20, 30.
    EXPECT_EQ((ResizeRow<float, float>({0, 30}, 4, 1)), (std::vector<float>{0, 10, 20, 30}));
    EXPECT_EQ((ResizeRow<unsigned char, unsigned char>({0, 100, 200}, 7, 1)),
              (std::vector<unsigned char>{0, 33, 66, 100, 133, 166, 200}));
    EXPECT_EQ((ResizeRow<float, float>({0, 100, 200}, 7, 1)),
              (std::vector<float>{0, 33.333332f, 66.666664f, 100, 133.33333f, 166.66667f, 200}));
    EXPECT_EQ((ResizeRow<float, float>({10, 20, 30, 40}, 2, 1)), (std::vector<float>{15, 35}));
    // Shrinking weights each source sample by how much of it is covered. A result spans 1.5
    // samples here: (0 + 0.5 * 30) / 1.5 = 10 and (0.5 * 30 + 60) / 1.5 = 50.
    EXPECT_EQ((ResizeRow<float, float>({0, 30, 60}, 2, 1)), (std::vector<float>{10, 50}));
    EXPECT_EQ((ResizeRow<float, float>({1, 2, 4, 9, 4}, 1, 1)), (std::vector<float>{4}));
    EXPECT_EQ((ResizeRow<float, float>({7}, 5, 1)), (std::vector<float>(5, 7)));
    EXPECT_EQ(ResizeColumn<unsigned short>({0, 100, 200}, 7, 1),
              (std::vector<unsigned short>{0, 33, 66, 100, 133, 166, 200}));
    EXPECT_EQ((ResizeRow<int, float>({0, 30}, 4, 1)), (std::vector<float>{0, 10, 20, 30}));
    EXPECT_EQ((ResizeRow<char, char>({-30, 0}, 4, 1)), (std::vector<char>{-30, -20, -10, 0}));
}

TEST(Resize, BlockMeansWhenBothAxesShrink)
{
    const unsigned char src[16] = {1, 2, 10, 11, 3, 5, 20, 21, 7, 7, 0, 1, 7, 8, 1, 1};
    unsigned char dst[4] = {};
    ImgResize(src, 4, 4, CRect<int>(0, 0, 4, 4), dst, 2, 2, CRect<int>(0, 0, 2, 2), 1);
    EXPECT_EQ(std::vector<int>(dst, dst + 4), (std::vector<int>{2, 15, 7, 0}));  // 2.75, 15.5, 7.25, 0.75
}

TEST(Resize, MixedAxesShrinkFirstFromTheSource)
{
    const int w = 3, h = 6;
    const auto src = RandomImage<float>(w, h, 62, 0, 100, false);
    // Width grows, height shrinks: y is averaged from the source, then x interpolated in place.
    std::vector<float> dst(5 * 4, -1), expected(5 * 4, -1);
    ImgResizeLinear(src.data(), w, h, CRect<int>(0, 0, w, h), dst.data(), 5, 4, CRect<int>(0, 0, 5, 4));
    ResampleY(src.data(), w, h, CRect<int>(0, 0, w, h), expected.data(), 5, 4, CRect<int>(0, 0, 3, 4));
    ResampleXInPlace(expected.data(), 5, 4, CRect<int>(0, 0, 3, 4), 5);
    EXPECT_EQ(dst, expected);
    // Width shrinks, height grows: x first, then y.
    std::vector<float> tall(2 * 9, -1), tallExpected(2 * 9, -1);
    ImgResizeLinear(src.data(), w, h, CRect<int>(0, 0, w, h), tall.data(), 2, 9, CRect<int>(0, 0, 2, 9));
    // Taking y first would need 3 columns in between, and the destination has 2; shrinking x first
    // keeps the 2 x 6 intermediate inside the 2 x 9 image, where y can then grow in place.
    ResampleX(src.data(), w, h, CRect<int>(0, 0, w, h), tallExpected.data(), 2, 9, CRect<int>(0, 0, 2, 6));
    ResampleYInPlace(tallExpected.data(), 2, 9, CRect<int>(0, 0, 2, 6), 9);
    EXPECT_EQ(tall, tallExpected);
}

TEST(Resize, InPlaceEntryPoints)
{
    // Bytes and 16-bit samples, as the volume and iso-surface code call them, inside a region.
    std::vector<unsigned char> row = {5, 0, 100, 200, 7, 7, 7, 7, 7, 7};
    // Columns 1 to 3 grow into columns 1 to 7. Results land on columns that still hold source
    // samples, so those must be read before they are overwritten.
    ResampleXInPlace(row.data(), 10, 1, CRect<int>(1, 0, 4, 1), 7);
    EXPECT_EQ(row, (std::vector<unsigned char>{5, 0, 33, 66, 100, 133, 166, 200, 7, 7}));
    ResampleXInPlace(row.data(), 10, 1, CRect<int>(1, 0, 4, 1), 10);  // 1 + 10 > 10: nothing
    EXPECT_EQ(row, (std::vector<unsigned char>{5, 0, 33, 66, 100, 133, 166, 200, 7, 7}));
    // When shrinking, just the first 2 columns of the region are rewritten: 49.5 and 116.5 are
    // truncated, and columns 4 and 5 keep their old 100 and 133.
    ResampleXInPlace(row.data(), 10, 1, CRect<int>(2, 0, 6, 1), 2);  // 33 66 100 133 -> 49 116
    EXPECT_EQ(row, (std::vector<unsigned char>{5, 0, 49, 116, 100, 133, 166, 200, 7, 7}));

    std::vector<unsigned short> column = {0, 1000, 3000, 9, 9, 9};
    ResampleYInPlace(column.data(), 1, 6, CRect<int>(0, 0, 1, 3), 5);
    EXPECT_EQ(column, (std::vector<unsigned short>{0, 500, 1000, 2000, 3000, 9}));
    ResampleYInPlace(column.data(), 1, 6, CRect<int>(0, 0, 1, 4), 2);  // 0 500 1000 2000 -> 250 1500
    EXPECT_EQ(column, (std::vector<unsigned short>{250, 1500, 1000, 2000, 3000, 9}));

    // The cubic and spline kernels in place within a wider image.
    std::vector<float> line = {1, 0, 0, 255, 255, 0, 0, 0, 0};
    ResampleXCubicInPlace(line.data(), 9, 1, CRect<int>(1, 0, 5, 1), 7, kCatmullRomBasis);
    EXPECT_EQ(line, (std::vector<float>{1, 0, -15.9375f, 0, 127.5f, 255, 270.9375f, 255, 0}));
    std::vector<unsigned char> col = {0, 255, 0, 0, 0};
    ResampleYSplineInPlace(col.data(), 1, 5, CRect<int>(0, 0, 1, 3), 5);
    EXPECT_EQ(col, (std::vector<unsigned char>{0, 175, 255, 175, 0}));
    std::vector<unsigned char> small = {1, 2, 3};
    // The in-place spline leaves a line of 2 samples alone, while ImgResize with code 4 falls back
    // to linear for it.
    ResampleXSplineInPlace(small.data(), 3, 1, CRect<int>(0, 0, 2, 1), 3);  // fewer than 3 samples
    EXPECT_EQ(small, (std::vector<unsigned char>{1, 2, 3}));
}

TEST(ResizeCubic, KernelValues)
{
    // Midway between samples the Catmull-Rom weights are (-1, 9, 9, -1) / 16, with the end sample
    // repeated beyond the border. The second value is therefore -255 / 16 = -15.9375, and the
    // sixth is 17 * 255 / 16 = 270.9375.
    EXPECT_EQ((ResizeRow<float, float>({0, 0, 255, 255}, 7, 3)),
              (std::vector<float>{0, -15.9375f, 0, 127.5f, 255, 270.9375f, 255}));
    // Overshoot is not clamped for bytes: -15.9375 truncates to -15 and wraps to 241, and 270
    // wraps to 14.
    EXPECT_EQ((ResizeRow<unsigned char, unsigned char>({0, 0, 255, 255}, 7, 3)),
              (std::vector<unsigned char>{0, 241, 0, 127, 255, 14, 255}));
    EXPECT_EQ((ResizeRow<float, float>({10, 20, 30, 40}, 7, 3)),
              (std::vector<float>{10, 14.375f, 20, 25, 30, 35.625f, 40}));
    // The B-spline smooths and need not pass through its samples: at a sample the weights are (1,
    // 4, 1) / 6, so the last value is (0 + 240 + 60) / 6 = 50, not 60.
    EXPECT_EQ((ResizeRow<float, float>({0, 0, 0, 60}, 7, 2)), (std::vector<float>{0, 0, 0, 1.25f, 10, 30, 50}));
    EXPECT_EQ(ResizeColumn<float>({0, 0, 255, 255}, 7, 3),
              (std::vector<float>{0, -15.9375f, 0, 127.5f, 255, 270.9375f, 255}));
}

TEST(ResizeCubic, AxesThatDoNotQualifyGoLinear)
{
    const auto src = RandomImage<unsigned char>(8, 8, 63, 0, 256);
    // Three samples per axis are too few for the cubic kernels, which accept the 4 of
    // KernelValues. The region's size decides, not that of the 8 x 8 image around it.
    const CRect<int> s3(0, 0, 3, 3);
    for (int code : {2, 3}) {
        SCOPED_TRACE(code);
        std::vector<unsigned char> cubic(9 * 9, 0), linear(9 * 9, 0);
        ImgResize(src.data(), 8, 8, s3, cubic.data(), 9, 9, CRect<int>(0, 0, 9, 9), code);
        ImgResize(src.data(), 8, 8, s3, linear.data(), 9, 9, CRect<int>(0, 0, 9, 9), 1);
        EXPECT_EQ(cubic, linear);
    }
    // 8 x 8 to 4 x 16: x averaged from the source, then y enlarged by convolution.
    std::vector<unsigned char> dst(4 * 16, 0), expected(4 * 16, 0);
    ImgResize(src.data(), 8, 8, CRect<int>(0, 0, 8, 8), dst.data(), 4, 16, CRect<int>(0, 0, 4, 16), 2);
    ResampleX(src.data(), 8, 8, CRect<int>(0, 0, 8, 8), expected.data(), 4, 16, CRect<int>(0, 0, 4, 8));
    ResampleYCubicInPlace(expected.data(), 4, 16, CRect<int>(0, 0, 4, 8), 16, kCubicBSplineBasis);
    EXPECT_EQ(dst, expected);
    // Both axes: copy to the corner, x, then y.
    std::vector<float> both(10 * 9, 0), manual(10 * 9, 0);
    const auto fsrc = RandomImage<float>(5, 4, 64, 0, 50, false);
    ImgResize(fsrc.data(), 5, 4, CRect<int>(0, 0, 5, 4), both.data(), 10, 9, CRect<int>(0, 0, 10, 9), 3);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            manual[y * 10 + x] = fsrc[y * 5 + x];
    ResampleXCubicInPlace(manual.data(), 10, 9, CRect<int>(0, 0, 5, 4), 10, kCatmullRomBasis);
    ResampleYCubicInPlace(manual.data(), 10, 9, CRect<int>(0, 0, 10, 4), 9, kCatmullRomBasis);
    EXPECT_EQ(both, manual);
}

TEST(ResizeSpline, KernelValues)
{
    // These are the values of a natural cubic spline, with second derivative 0 at the ends. The
    // inner ones solve to 510 and -510, and the first midpoint is 0 - 510 / 16 = -31.875, twice
    // the Catmull-Rom undershoot.
    EXPECT_EQ((ResizeRow<float, float>({0, 0, 255, 255}, 7, 4)),
              (std::vector<float>{0, -31.875f, 0, 127.5f, 255, 286.875f, 255}));
    EXPECT_EQ((ResizeRow<unsigned char, unsigned char>({0, 0, 255, 255}, 7, 4)),
              (std::vector<unsigned char>{0, 225, 0, 127, 255, 30, 255}));
    EXPECT_EQ((ResizeRow<float, float>({0, 255, 0}, 5, 4)), (std::vector<float>{0, 175.3125f, 255, 175.3125f, 0}));
    EXPECT_EQ((ResizeRow<unsigned char, unsigned char>({0, 255, 0}, 5, 4)),
              (std::vector<unsigned char>{0, 175, 255, 175, 0}));
    EXPECT_EQ((ResizeRow<float, float>({10, 20, 30, 40}, 7, 4)), (std::vector<float>{10, 15, 20, 25, 30, 35, 40}));
    EXPECT_EQ((ResizeRow<float, float>({3, 9}, 5, 4)), (ResizeRow<float, float>({3, 9}, 5, 1)));
    EXPECT_EQ(ResizeColumn<char>({0, 100, 0}, 5, 4), (std::vector<char>{0, 68, 100, 68, 0}));
}

// The spline runs y before x, the reverse of the cubic codes. Byte intermediates are truncated and
// can wrap, so swapping the passes could change the result.
TEST(ResizeSpline, BothAxesRunYFirst)
{
    const auto src = RandomImage<unsigned char>(8, 3, 65, 0, 256);
    std::vector<unsigned char> dst(16 * 6, 0), manual(16 * 6, 0);
    ImgResize(src.data(), 8, 3, CRect<int>(0, 0, 8, 3), dst.data(), 16, 6, CRect<int>(0, 0, 16, 6), 4);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x)
            manual[y * 16 + x] = src[y * 8 + x];
    ResampleYSplineInPlace(manual.data(), 16, 6, CRect<int>(0, 0, 8, 3), 6);
    ResampleXSplineInPlace(manual.data(), 16, 6, CRect<int>(0, 0, 8, 6), 16);
    EXPECT_EQ(dst, manual);
    // A shrinking axis is averaged from the source first.
    std::vector<float> wide(12 * 2, 0), wideManual(12 * 2, 0);
    const auto fsrc = RandomImage<float>(5, 4, 66, 0, 9, false);
    ImgResize(fsrc.data(), 5, 4, CRect<int>(0, 0, 5, 4), wide.data(), 12, 2, CRect<int>(0, 0, 12, 2), 4);
    ResampleY(fsrc.data(), 5, 4, CRect<int>(0, 0, 5, 4), wideManual.data(), 12, 2, CRect<int>(0, 0, 5, 2));
    ResampleXSplineInPlace(wideManual.data(), 12, 2, CRect<int>(0, 0, 5, 2), 12);
    EXPECT_EQ(wide, wideManual);
}

TEST(ResizeSpline, LinesAreSolvedIndependently)
{
    // Many rows (columns) at once give what each row (column) gives alone.
    const int w = 30, h = 21;
    const auto src = RandomImage<float>(w, h, 68, -100, 100, false);
    auto together = src, alone = src;
    ResampleXSplineInPlace(together.data(), w, h, CRect<int>(2, 1, 13, 20), 27);
    for (int y = 1; y < 20; ++y)
        ResampleXSplineInPlace(alone.data(), w, h, CRect<int>(2, y, 13, y + 1), 27);
    EXPECT_EQ(together, alone);
    together = src;
    alone = src;
    ResampleYSplineInPlace(together.data(), w, h, CRect<int>(1, 0, 29, 9), 21);
    for (int x = 1; x < 29; ++x)
        ResampleYSplineInPlace(alone.data(), w, h, CRect<int>(x, 0, x + 1, 9), 21);
    EXPECT_EQ(together, alone);
}

TEST(Resize, RefusesOverlapAndStaysInsideSmallDestinations)
{
    auto img = RandomImage<float>(8, 8, 67, 0, 9);
    const auto before = img;
    testing::internal::CaptureStderr();
    // Both regions lie in one buffer and share the pixels (2, 2) to (3, 3), so writing would
    // destroy source samples; the call reports this and changes nothing.
    ImgResize(img.data(), 8, 8, CRect<int>(0, 0, 4, 4), img.data(), 8, 8, CRect<int>(2, 2, 8, 8), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ImgResize] Source and destination overlap.\n");
    EXPECT_EQ(img, before);

    // Direct callers passing a destination shorter (ResampleX) or narrower (ResampleY) than the
    // source: the rows and columns beyond the destination image are dropped.
    std::vector<float> shortDst(3 * 2, -1);
    ResampleX(before.data(), 8, 8, CRect<int>(0, 0, 8, 8), shortDst.data(), 3, 2, CRect<int>(0, 0, 3, 2));
    std::vector<float> narrowDst(2 * 3, -1);
    ResampleY(before.data(), 8, 8, CRect<int>(0, 0, 8, 8), narrowDst.data(), 2, 3, CRect<int>(0, 0, 2, 3));
    // The first result row spans 8 / 3 source rows: rows 0 and 1 in full and 2/3 of row 2, read
    // from column 0 at indices 0, 8 and 16.
    EXPECT_FLOAT_EQ(narrowDst[0], float((before[0] + before[8] + before[16] * (8.0 / 3 - 2)) / (8.0 / 3)));
    const double p = 2 * (8.0 / 3);  // destination column 2 covers [16/3, 8) of row 1
    EXPECT_FLOAT_EQ(shortDst[5], float((before[13] * (6 - p) + before[14] + before[15] * (p + 8.0 / 3 - 7)) / (8.0 / 3)));
}
