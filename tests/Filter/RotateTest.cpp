#include "Filter/Rotate.h"

#include "FilterTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace QOR;
using QOR::test::RandomImage;

TEST(Rotate, QuarterTurns)
{
    // 3 x 2 source:  1 2 3 / 4 5 6.
    const float src[6] = {1, 2, 3, 4, 5, 6};
    struct Case {
        int angle;
        int dw, dh;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {9000, 2, 3, {3, 6, 2, 5, 1, 4}},   // the last column read top-down is the first row
        {45000, 2, 3, {3, 6, 2, 5, 1, 4}},  // 45000 is 9000
        {27000, 2, 3, {4, 1, 5, 2, 6, 3}},
        {-9000, 2, 3, {4, 1, 5, 2, 6, 3}},
        {18000, 3, 2, {6, 5, 4, 3, 2, 1}},
        {36000, 3, 2, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        std::vector<float> dst(c.expected.size(), -1);
        ImgRotate(src, 3, 2, CRect<int>(0, 0, 3, 2), dst.data(), c.dw, c.dh, CRect<int>(0, 0, c.dw, c.dh), c.angle, true);
        EXPECT_EQ(dst, c.expected);
    }
}

TEST(Rotate, ExactTurnsOfRegionsAcrossBlocks)
{
    // A 70 x 37 region at (3, 2) of a 75 x 41 image turned into regions at (2, 1): many copy blocks
    // and tiles, cut ones at the ends. Pixels outside the destination region stay untouched.
    const int w = 75, h = 41;
    const CRect<int> S(3, 2, 73, 39);
    const auto src = RandomImage<float>(w, h, 74, 0, 1000, false);
    const auto at = [&](int x, int y) { return src[size_t(y) * w + size_t(x)]; };
    struct Case {
        int angle;
        int dw, dh;  // the destination image; its region starts at (2, 1)
    };
    const Case cases[] = {{9000, 40, 73}, {18000, 73, 40}, {27000, 40, 73}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const CRect<int> D = c.angle == 18000 ? CRect<int>(2, 1, 72, 38) : CRect<int>(2, 1, 39, 71);
        std::vector<float> dst(size_t(c.dw) * size_t(c.dh), -1);
        ImgRotate(src.data(), w, h, S, dst.data(), c.dw, c.dh, D, c.angle, true);
        for (int y = 0; y < c.dh; ++y)
            for (int x = 0; x < c.dw; ++x) {
                const float got = dst[size_t(y) * size_t(c.dw) + size_t(x)];
                if (!D.PtIn(x, y)) {
                    ASSERT_EQ(got, -1) << x << "," << y;
                    continue;
                }
                const int i = y - D.top, j = x - D.left;  // destination row i, column j
                const float expected = c.angle == 9000    ? at(S.right - 1 - i, S.top + j)
                                       : c.angle == 18000 ? at(S.right - 1 - j, S.bottom - 1 - i)
                                                          : at(S.left + i, S.bottom - 1 - j);
                ASSERT_EQ(got, expected) << x << "," << y;
            }
    }
}

TEST(Rotate, SizeMismatchOfExactTurns)
{
    const auto src = RandomImage<unsigned char>(4, 3, 71, 0, 256);
    std::vector<unsigned char> dst(4 * 3, 9);
    testing::internal::CaptureStderr();
    ImgRotate(src.data(), 4, 3, CRect<int>(0, 0, 4, 3), dst.data(), 4, 3, CRect<int>(0, 0, 4, 3), 9000, false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ImgRotate] pSrc & pDst image size not match\n");
    EXPECT_EQ(dst, std::vector<unsigned char>(12, 9));
    // A general angle proceeds whatever the sizes.
    std::vector<unsigned char> big(9 * 9, 9);
    ImgRotate(src.data(), 4, 3, CRect<int>(0, 0, 4, 3), big.data(), 9, 9, CRect<int>(0, 0, 9, 9), 4500, false);
    EXPECT_NE(big, std::vector<unsigned char>(81, 9));
    // Angle 0 into a larger region copies as the image copy does: from the corner.
    std::vector<unsigned char> copy(6 * 5, 9);
    ImgRotate(src.data(), 4, 3, CRect<int>(0, 0, 4, 3), copy.data(), 6, 5, CRect<int>(1, 1, 6, 5), 0, false);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(copy[y * 6 + x], (x >= 1 && x < 5 && y >= 1 && y < 4) ? src[(y - 1) * 4 + x - 1] : 9);
}

TEST(Rotate, GeneralAngleCoverage)
{
    // A square turned by 45 degrees into its own size: the corner triangles stay untouched.
    const int n = 20;
    const std::vector<float> src(n * n, 5.0f);
    std::vector<float> nearest(n * n, -1), linear(n * n, -1);
    ImgRotate(src.data(), n, n, CRect<int>(0, 0, n, n), nearest.data(), n, n, CRect<int>(0, 0, n, n), 4500, false);
    ImgRotate(src.data(), n, n, CRect<int>(0, 0, n, n), linear.data(), n, n, CRect<int>(0, 0, n, n), 4500, true);
    EXPECT_EQ(nearest[0], -1);
    EXPECT_EQ(nearest[n - 1], -1);
    EXPECT_EQ(nearest[(n - 1) * n], -1);
    EXPECT_EQ(nearest[n * n - 1], -1);
    EXPECT_EQ(nearest[(n / 2) * n + n / 2], 5.0f);
    int coveredNearest = 0, coveredLinear = 0;
    for (int i = 0; i < n * n; ++i) {
        EXPECT_TRUE(nearest[i] == -1 || nearest[i] == 5.0f);
        EXPECT_TRUE(linear[i] == -1 || linear[i] == 5.0f);
        coveredNearest += nearest[i] == 5.0f;
        coveredLinear += linear[i] == 5.0f;
        if (linear[i] == 5.0f) {
            EXPECT_EQ(nearest[i], 5.0f);  // the bilinear cover lies within the nearest one
        }
    }
    EXPECT_EQ(coveredNearest, 340);
    EXPECT_EQ(coveredLinear, 316);
}

TEST(Rotate, BilinearSampleTruncates)
{
    // The centre of a 3 x 3 destination samples the centre (0.5, 0.5) of a 2 x 2 source.
    const unsigned char src[4] = {10, 11, 11, 11};
    unsigned char dst[9] = {};
    ImgRotate(src, 2, 2, CRect<int>(0, 0, 2, 2), dst, 3, 3, CRect<int>(0, 0, 3, 3), 1000, true);
    EXPECT_EQ(dst[4], 10);  // 10.75
    const char signedSrc[4] = {-10, -11, -11, -11};
    char signedDst[9] = {};
    ImgRotate(signedSrc, 2, 2, CRect<int>(0, 0, 2, 2), signedDst, 3, 3, CRect<int>(0, 0, 3, 3), 1000, true);
    EXPECT_EQ(signedDst[4], -10);  // -10.75 toward zero
}

TEST(Rotate, ManyAnglesStayInsideTheSource)
{
    // Odd sizes and angles that make the stepped positions drift: every read stays in the source
    // region (checked by the address sanitizer) and every written value is a source value mix.
    const auto src = RandomImage<float>(37, 23, 72, 10, 20, false);
    const CRect<int> roi(3, 2, 34, 21);
    for (int angle = 1; angle < 36000; angle += 737) {
        for (bool linear : {false, true}) {
            std::vector<float> dst(29 * 41, -1);
            ImgRotate(src.data(), 37, 23, roi, dst.data(), 29, 41, CRect<int>(1, 2, 28, 40), angle, linear);
            for (float v : dst)
                ASSERT_TRUE(v == -1 || (v >= 10 && v <= 20)) << angle;
        }
    }
}

TEST(Rotate, OverlapRefused)
{
    auto img = RandomImage<float>(10, 10, 73, 0, 9);
    const auto before = img;
    testing::internal::CaptureStderr();
    ImgRotate(img.data(), 10, 10, CRect<int>(0, 0, 10, 10), img.data(), 10, 10, CRect<int>(0, 0, 10, 10), 18000,
              false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ImgRotate] Source and destination overlap.\n");
    EXPECT_EQ(img, before);
}

TEST(Flip, RowsAndColumnsOfTheRegion)
{
    std::vector<unsigned short> img(8 * 3);
    for (int i = 0; i < 24; ++i)
        img[i] = (unsigned short)i;
    auto flipped = img;
    ImgFlip(flipped.data(), 8, 3, CRect<int>(5, 0, 6, 3), true);  // one pixel wide
    EXPECT_EQ(flipped, img);
    ImgFlip(flipped.data(), 8, 3, CRect<int>(5, 0, 8, 3), false);  // three rows, from column 5
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(flipped[y * 8 + x], x < 5 ? img[y * 8 + x] : img[(2 - y) * 8 + x]);

    std::vector<float> row = {1, 2, 3, 4, 5};
    ImgFlip(row.data(), 5, 1, CRect<int>(0, 0, 5, 1), true);
    EXPECT_EQ(row, (std::vector<float>{5, 4, 3, 2, 1}));
    std::vector<unsigned char> bytes = {1, 2, 3, 4};
    ImgFlip(bytes.data(), 2, 2, CRect<int>(0, 0, 2, 2), false);
    EXPECT_EQ(bytes, (std::vector<unsigned char>{3, 4, 1, 2}));
}
