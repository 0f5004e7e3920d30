#include "Image/PixelArith.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace QOR;

TEST(ImgGetSubpixel, BilinearWithinTheRegion)
{
    std::vector<float> img(16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            img[size_t(y * 4 + x)] = float(x + 10 * y);  // a plane: bilinear samples are exact
    const CRect<int> roi(0, 0, 4, 4);
    struct Case { double x, y; bool ok; float value; };
    const Case cases[] = {
        {1.5, 2.25, true, 24.0f},   // four pixels
        {3.7, 1.5, true, 18.0f},    // last column: vertical only
        {1.25, 3.6, true, 31.25f},  // last row: horizontal only
        {3.9, 3.9, true, 33.0f},    // last pixel as it is
        {-0.5, 1.0, true, 9.5f},    // column 0, extrapolated with the fraction -0.5
        {4.0, 1.0, false, -7.0f},
        {1.0, 4.0, false, -7.0f},
        {-1.5, 1.0, false, -7.0f},  // column -1 would read outside the image
        {std::nan(""), 1.0, false, -7.0f},
        {1e300, 1.0, false, -7.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        float v = -7.0f;
        EXPECT_EQ(ImgGetSubpixel(img.data(), 4, 4, roi, c.x, c.y, &v), c.ok);
        EXPECT_FLOAT_EQ(v, c.value);
    }
    // A sub-region's last column is not interpolated past it.
    float v = 0;
    ASSERT_TRUE(ImgGetSubpixel(img.data(), 4, 4, CRect<int>(0, 0, 2, 4), 1.5, 0.0, &v));
    EXPECT_EQ(v, 1.0f);
}

TEST(ImgGetSubpixel, UnsignedShortTruncates)
{
    const unsigned short img[2] = {10, 11};
    unsigned short v = 0;
    ASSERT_TRUE(ImgGetSubpixel(img, 2, 1, CRect<int>(0, 0, 2, 1), 0.9, 0.0, &v));
    EXPECT_EQ(v, 10);

    // A flat neighbourhood gives its value wherever it is sampled, not one less from rounding.
    const unsigned short flat[4] = {1000, 1000, 1000, 1000};
    for (int i = 1; i < 100; ++i) {
        const double x = i * 0.0099, y = 0.99 - i * 0.0097;
        ASSERT_TRUE(ImgGetSubpixel(flat, 2, 2, CRect<int>(0, 0, 2, 2), x, y, &v));
        ASSERT_EQ(v, 1000) << x << "," << y;
    }
}

TEST(ImgBlend, BytesRoundHalfUpAndSaturate)
{
    struct Case { unsigned char src, dst; double a, b; unsigned char out; };
    const Case cases[] = {
        {100, 101, 0.5, 0.5, 101}, {200, 7, 2, 0, 255}, {200, 7, -1, 0, 0}, {10, 20, 1, 1, 30}, {3, 4, 0.1, 0.1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.src) + " " + std::to_string(c.dst));
        unsigned char d = c.dst;
        ImgBlend(&c.src, 1, 1, CRect<int>(0, 0, 1, 1), &d, 1, 1, CRect<int>(0, 0, 1, 1), c.a, c.b);
        EXPECT_EQ(d, c.out);
    }
    std::vector<float> src = {1, 2, 3, 4}, dst = {10, 20, 30, 40};
    ImgBlend(src.data(), 2, 2, CRect<int>(0, 0, 2, 2), dst.data(), 2, 2, CRect<int>(0, 0, 2, 2), 2.0, 0.5);
    EXPECT_EQ(dst, (std::vector<float>{7, 14, 21, 28}));
}

TEST(ImgGradient, DifferencesOverTheSpan)
{
    struct Case { int n; std::vector<float> out; };
    const Case cases[] = {
        {1, {0, 3, 5, 7}}, {2, {0, 8, 12, 0}}, {3, {0, 0, 15, 0}}, {0, {0, 3, 5, 7}}, {4, {0, 0, 0, 0}}, {9, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        std::vector<float> row = {1, 4, 9, 16};
        ImgGradientX(row.data(), 4, 1, CRect<int>(0, 0, 4, 1), c.n);
        EXPECT_EQ(row, c.out);
        std::vector<float> column = {1, 4, 9, 16};
        ImgGradientY(column.data(), 1, 4, CRect<int>(0, 0, 1, 4), c.n);
        EXPECT_EQ(column, c.out);
        const std::vector<long> wide = {1, 4, 9, 16};
        std::vector<float> out(4, -1);
        ImgGradientX(wide.data(), 4, 1, CRect<int>(0, 0, 4, 1), out.data(), 4, 1, CRect<int>(0, 0, 4, 1), c.n);
        EXPECT_EQ(out, c.out);
    }
}

TEST(ImgGradient, InPlaceUsesTheOriginalValuesAndKeepsOutsidePixels)
{
    // 3 x 3 region at (1, 1) of a 5 x 5 image whose pixel is x * y.
    std::vector<float> img(25);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            img[size_t(y * 5 + x)] = float(x * y);
    std::vector<float> expected = img;
    for (int y = 1; y < 4; ++y) {
        expected[size_t(y * 5 + 1)] = 0;
        for (int x = 2; x < 4; ++x)
            expected[size_t(y * 5 + x)] = float(y);  // x*y - (x-1)*y
    }
    ImgGradientX(img.data(), 5, 5, CRect<int>(1, 1, 4, 4), 1);
    EXPECT_EQ(img, expected);

    std::vector<long> big = {std::numeric_limits<long>::min(), std::numeric_limits<long>::max()};
    std::vector<float> out(2, -1);
    ImgGradientY(big.data(), 1, 2, CRect<int>(0, 0, 1, 2), out.data(), 1, 2, CRect<int>(0, 0, 1, 2), 1);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], -1.0f);  // the 64-bit difference wraps instead of overflowing
}

TEST(ImgClamp, OrdersTheLimitsAndKeepsNaN)
{
    std::vector<float> img = {-5, 0, 100, 300, std::numeric_limits<float>::quiet_NaN()};
    ImgClamp(img.data(), 5, 1, CRect<int>(0, 0, 5, 1), 255.0f, 0.0f);
    EXPECT_EQ(img[0], 0);
    EXPECT_EQ(img[1], 0);
    EXPECT_EQ(img[2], 100);
    EXPECT_EQ(img[3], 255);
    EXPECT_TRUE(std::isnan(img[4]));
}

TEST(ImgLinear, MapsClampsAndTruncates)
{
    const std::vector<float> src = {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f};
    std::vector<unsigned char> out(5, 9);
    ImgLinear(src.data(), 5, 1, CRect<int>(0, 0, 5, 1), out.data(), 5, 1, CRect<int>(0, 0, 5, 1), 0.0f, 1.0f,
              (unsigned char)0, (unsigned char)255);
    EXPECT_EQ(out, (std::vector<unsigned char>{0, 0, 127, 255, 255}));

    // Equal input ends become 5 and 6.
    const std::vector<float> flat = {4.0f, 5.5f, 6.0f};
    std::vector<unsigned char> flatOut(3, 9);
    ImgLinear(flat.data(), 3, 1, CRect<int>(0, 0, 3, 1), flatOut.data(), 3, 1, CRect<int>(0, 0, 3, 1), 5.0f, 5.0f,
              (unsigned char)0, (unsigned char)255);
    EXPECT_EQ(flatOut, (std::vector<unsigned char>{0, 127, 255}));

    // A reversed output range is put in order: the map stays increasing.
    std::vector<float> f(5, 9);
    ImgLinear(src.data(), 5, 1, CRect<int>(0, 0, 5, 1), f.data(), 5, 1, CRect<int>(0, 0, 5, 1), 0.0f, 1.0f, 1.0f,
              0.0f);
    EXPECT_EQ(f, (std::vector<float>{0, 0, 0.5f, 1, 1}));

    // At the top of the 16-bit range lo + 1 wraps to 0: everything maps to the low end.
    const std::vector<unsigned short> top = {0, 65535};
    std::vector<unsigned char> topOut(2, 9);
    ImgLinear(top.data(), 2, 1, CRect<int>(0, 0, 2, 1), topOut.data(), 2, 1, CRect<int>(0, 0, 2, 1),
              (unsigned short)65535, (unsigned short)65535, (unsigned char)10, (unsigned char)20);
    EXPECT_EQ(topOut, (std::vector<unsigned char>{10, 10}));
}

TEST(ImgGamma, CurveBetweenTheRegionsOwnRange)
{
    std::vector<unsigned char> img = {0, 128, 255, 64};
    ImgGamma(img.data(), 4, 1, CRect<int>(0, 0, 4, 1), img.data(), 4, 1, CRect<int>(0, 0, 4, 1), 2.0);
    EXPECT_EQ(img, (std::vector<unsigned char>{0, 64, 255, 16}));

    for (double gamma : {1.0, 0.5}) {
        std::vector<unsigned char> flat = {7, 7, 7};
        std::vector<unsigned char> out = {1, 2, 3};
        ImgGamma(flat.data(), 3, 1, CRect<int>(0, 0, 3, 1), out.data(), 3, 1, CRect<int>(0, 0, 3, 1), gamma);
        EXPECT_EQ(out, (std::vector<unsigned char>{1, 2, 3}));
    }
    std::vector<float> f = {1, 2, 3};
    std::vector<float> fout(3, 0);
    ImgGamma(f.data(), 3, 1, CRect<int>(0, 0, 3, 1), fout.data(), 3, 1, CRect<int>(0, 0, 3, 1), 1.0);
    EXPECT_EQ(fout, (std::vector<float>{0, 0, 0}));  // gamma 1 writes nothing
    ImgGamma(f.data(), 3, 1, CRect<int>(0, 0, 3, 1), fout.data(), 3, 1, CRect<int>(0, 0, 3, 1), 0.5);
    EXPECT_EQ(fout[0], 1.0f);
    EXPECT_FLOAT_EQ(fout[1], 1.0f + float(std::sqrt(0.5) * 2.0));
    EXPECT_EQ(fout[2], 3.0f);
}

TEST(ImgGamma, LargeRegionsFollowThePixelRule)
{
    // Many rows (several bands) and a region inside the image: every pixel by the formula.
    const int w = 90, h = 200;
    const CRect<int> roi(5, 3, 85, 197);
    std::vector<unsigned char> bytes(w * h);
    std::vector<float> floats(w * h);
    for (int i = 0; i < w * h; ++i) {
        bytes[i] = static_cast<unsigned char>(20 + (i * 37) % 200);
        floats[i] = float(-3.5 + (i * 13) % 1000 * 0.0173);
    }
    std::vector<unsigned char> b = bytes;
    std::vector<float> f = floats;
    ImgGamma(b.data(), w, h, roi, b.data(), w, h, roi, 2.2);
    ImgGamma(f.data(), w, h, roi, f.data(), w, h, roi, 0.45);
    unsigned char blo = 255, bhi = 0;
    float flo = 1e9f, fhi = -1e9f;
    for (int y = roi.top; y < roi.bottom; ++y)
        for (int x = roi.left; x < roi.right; ++x) {
            blo = std::min(blo, bytes[y * w + x]), bhi = std::max(bhi, bytes[y * w + x]);
            flo = std::min(flo, floats[y * w + x]), fhi = std::max(fhi, floats[y * w + x]);
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = y * w + x;
            if (!roi.PtIn(x, y)) {
                ASSERT_EQ(b[i], bytes[i]);
                ASSERT_EQ(f[i], floats[i]);
                continue;
            }
            const int range = bhi - blo;
            ASSERT_EQ(b[i], static_cast<unsigned char>(blo + int(std::pow(double(bytes[i] - blo) / range, 2.2) * range)));
            const float frange = fhi - flo, rel = floats[i] - flo;
            ASSERT_EQ(f[i], static_cast<float>(std::pow(double(rel) / double(frange), 0.45) * double(frange)) + flo);
        }
}

TEST(ImgGradient, ColumnsAcrossManyStripsMatchTheRule)
{
    const int w = 150, h = 9;
    std::vector<float> img(size_t(w * h));
    for (int i = 0; i < w * h; ++i)
        img[size_t(i)] = float((i * 7919) % 1000) * 0.25f;
    const CRect<int> roi(3, 1, 143, 8);  // 140 columns, 7 rows
    for (int n : {1, 2, 5}) {
        SCOPED_TRACE(n);
        const int a = (n + 1) / 2, b = n / 2;
        std::vector<float> expected = img;
        for (int x = 3; x < 143; ++x)
            for (int k = 0; k < 7; ++k) {
                const int y = 1 + k;
                expected[size_t(y * w + x)] = (k < a || k >= 7 - b)
                                                  ? 0.0f
                                                  : img[size_t((y + b) * w + x)] - img[size_t((y - a) * w + x)];
            }
        std::vector<float> inPlace = img;
        ImgGradientY(inPlace.data(), w, h, roi, n);
        EXPECT_EQ(inPlace, expected);
        std::vector<float> out = img;
        ImgGradientY(img.data(), w, h, roi, out.data(), w, h, roi, n);
        EXPECT_EQ(out, expected);
    }
}
