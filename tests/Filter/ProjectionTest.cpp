#include "Filter/Projection.h"
#include "Filter/VisualHull.h"

#include "FilterTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace QOR;
using QOR::test::RandomImage;

TEST(Projection, RowAndColumnMeans)
{
    const float img[6] = {1, 2, 3, 4, 5, 6};
    std::vector<float> profile = {9, 9, 9, 9, 9};
    ImgProjX(img, 3, 2, CRect<int>(0, 0, 3, 2), &profile);
    EXPECT_EQ(profile, (std::vector<float>{2, 5}));
    ImgProjY(img, 3, 2, CRect<int>(0, 0, 3, 2), &profile);
    EXPECT_EQ(profile, (std::vector<float>{2.5f, 3.5f, 4.5f}));
    ImgProjY(img, 3, 2, CRect<int>(1, 0, 1, 2), &profile);
    EXPECT_TRUE(profile.empty());
}

TEST(Projection, LineSums)
{
    std::vector<float> img(10 * 10);
    for (int i = 0; i < 100; ++i)
        img[i] = float(i);
    const CRect<int> all(0, 0, 10, 10);
    double sum = -1;
    EXPECT_EQ(ImgLineSum(img.data(), 10, 10, all, CPt2D<int>(3, 4), CPt2D<int>(3, 4), &sum), 1);
    EXPECT_EQ(sum, 43);
    EXPECT_EQ(ImgLineSum(img.data(), 10, 10, all, CPt2D<int>(2, 5), CPt2D<int>(6, 5), &sum), 5);
    EXPECT_EQ(sum, 52 + 53 + 54 + 55 + 56);
    // Clipped to the region; a segment that misses it gives 0.
    EXPECT_EQ(ImgLineSum(img.data(), 10, 10, CRect<int>(0, 0, 5, 10), CPt2D<int>(2, 1), CPt2D<int>(9, 1), &sum), 3);
    EXPECT_EQ(sum, 12 + 13 + 14);
    EXPECT_EQ(ImgLineSum(img.data(), 10, 10, CRect<int>(0, 0, 5, 10), CPt2D<int>(7, 1), CPt2D<int>(9, 1), &sum), 0);
    EXPECT_EQ(sum, 0);
    // A vertical segment along the last column reads nothing beyond it.
    EXPECT_EQ(ImgLineSum(img.data(), 10, 10, all, CPt2D<int>(9, 0), CPt2D<int>(9, 9), &sum), 10);
    EXPECT_DOUBLE_EQ(sum, 9 * 10 + 450);

    // Swept segments: the columns 0, 4 and 8.
    float out[3] = {-1, -1, -1};
    ImgProjAny(img.data(), 10, 10, all, CLine2D<int>(0, 0, 0, 9), CLine2D<int>(8, 0, 8, 9), out, 3);
    EXPECT_FLOAT_EQ(out[0], 45);
    EXPECT_FLOAT_EQ(out[1], 49);
    EXPECT_FLOAT_EQ(out[2], 53);
}

TEST(Radon, RowsAtAngleZero)
{
    const int W = 5, H = 4;
    const auto src = RandomImage<float>(W, H, 51, 1, 100);
    std::vector<float> dst(W * 2, -1);
    ImgRadon(src.data(), W, H, CRect<int>(0, 0, W, H), dst.data(), H, 2, CRect<int>(0, 0, H, 1), 0.0, 0.1);
    for (int k = 1; k < H - 1; ++k) {  // inner rows: chord from the first to the last pixel centre
        double sum = 0;
        for (int x = 0; x < W; ++x)
            sum += src[k * W + x];
        EXPECT_FLOAT_EQ(dst[k], float(sum / W * (W - 1) * 2.0 / (W + H))) << k;
    }
    EXPECT_EQ(dst[H], -1);  // the second destination row is outside the region
}

TEST(Radon, UnreachedAndZeroBinsAreZero)
{
    const int W = 4, H = 4;
    std::vector<unsigned char> src(W * H, 0);
    src[1 * W + 1] = 200;
    std::vector<unsigned char> dst(12 * 3, 77);
    ImgRadon(src.data(), W, H, CRect<int>(0, 0, W, H), dst.data(), 12, 3, CRect<int>(0, 0, 12, 3), 0.3, 0.7);
    for (int u = 0; u < 3; ++u) {
        EXPECT_EQ(dst[u * 12 + 0], 0);
        EXPECT_EQ(dst[u * 12 + 11], 0);
    }
    const std::vector<unsigned char> zeros(W * H, 0);
    ImgRadon(zeros.data(), W, H, CRect<int>(0, 0, W, H), dst.data(), 12, 3, CRect<int>(0, 0, 12, 3), 0.3, 0.7);
    EXPECT_EQ(dst, std::vector<unsigned char>(36, 0));
}

TEST(RadonVH, SplitsObjectPixels)
{
    // Pixel x = 1 of a 2 x 1 region at sin t = 0.5 lies at bin coordinate 2.25 of 5 bins.
    const unsigned char src[2] = {0, 9};
    unsigned char dst[5] = {1, 1, 1, 1, 1};
    const auto object = binder2nd(std::greater<unsigned char>(), (unsigned char)5);
    ImgRadonVH(src, 2, 1, CRect<int>(0, 0, 2, 1), dst, 5, 1, CRect<int>(0, 0, 5, 1), object, std::asin(0.5), 0.0,
               (unsigned char)200);
    EXPECT_EQ(std::vector<int>(dst, dst + 5), (std::vector<int>{0, 0, 150, 50, 0}));
    // At t = 0 every pixel of a one-row region lies on the centre bin 2 exactly: the whole value.
    const float fsrc[3] = {0, 3, 0};
    float fdst[5] = {};
    ImgRadonVH(fsrc, 3, 1, CRect<int>(0, 0, 3, 1), fdst, 5, 1, CRect<int>(0, 0, 5, 1),
               binder2nd(std::greater<float>(), 1.0f), 0.0, 0.0, 4.0f);
    EXPECT_EQ(std::vector<float>(fdst, fdst + 5), (std::vector<float>{0, 0, 4, 0, 0}));
    // No object pixel: zeros everywhere.
    ImgRadonVH(fsrc, 3, 1, CRect<int>(0, 0, 3, 1), fdst, 5, 1, CRect<int>(0, 0, 5, 1),
               binder2nd(std::less<float>(), -1.0f), 0.0, 0.0, 4.0f);
    EXPECT_EQ(std::vector<float>(fdst, fdst + 5), std::vector<float>(5, 0.0f));
}

TEST(BackprojVH, FullSinogramKeepsDisc)
{
    const int n = 6, side = 10;
    const std::vector<float> sino(n, 1.0f);
    std::vector<float> slice(side * side, -5);
    const double angle = 0.4;
    ImgBackprojVH(sino.data(), n, 1, CRect<int>(0, 0, n, 1), slice.data(), side, side, CRect<int>(0, 0, side, side),
                  binder2nd(std::greater<float>(), 0.5f), &angle, 7.0f);
    const double c = (side - 1) / 2.0, r = n / 2.0;
    for (int y = 0; y < side; ++y) {
        const double dy = y - c;
        if (std::fabs(dy) > r) {
            for (int x = 0; x < side; ++x)
                EXPECT_EQ(slice[y * side + x], 7.0f) << x << "," << y;  // above and below the disc
            continue;
        }
        for (int x = 0; x < side; ++x) {
            const float v = slice[y * side + x];
            EXPECT_TRUE(v == 7.0f || v == 0.0f) << x << "," << y;
        }
    }
    // A pixel near the centre qualifies and keeps the value; one far left is cleared.
    EXPECT_EQ(slice[5 * side + 5], 7.0f);
    EXPECT_EQ(slice[5 * side + 0], 0.0f);
}

TEST(BackprojVH, CarvingRules)
{
    // One projection at t = 0: the bin coordinate of row y is y - cy + (n - 1) / 2.
    const unsigned char sino[4] = {200, 0, 200, 200};  // bins 0 and 2, 3 are object
    std::vector<unsigned char> slice(4 * 4, 0);
    const double angle = 0.0;
    ImgBackprojVH(sino, 4, 1, CRect<int>(0, 0, 4, 1), slice.data(), 4, 4, CRect<int>(0, 0, 4, 4),
                  binder2nd(std::greater<unsigned char>(), (unsigned char)100), &angle, (unsigned char)100);
    // The disc of radius 2 spans columns 1..2 on rows 0 and 3, all columns on rows 1 and 2.
    // Rows 0..2 have s = 0, 1, 2: row 0 only the lower bin (f = 0: the full value), row 1 only
    // the upper bin (f = 0: 0), row 2 both bins. Row 3 (s = 3) does not qualify: it keeps the fill.
    const int expected[16] = {0, 100, 100, 0, 0, 0, 0, 0, 100, 100, 100, 100, 100, 100, 100, 100};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(slice[i], expected[i]) << i;
    // A tiny non-zero sine (t = pi) puts pixels just beside bin boundaries; the carving ends and
    // no pixel grows.
    const double pi = std::acos(-1.0);
    std::vector<unsigned char> turned(4 * 4, 0);
    ImgBackprojVH(sino, 4, 1, CRect<int>(0, 0, 4, 1), turned.data(), 4, 4, CRect<int>(0, 0, 4, 4),
                  binder2nd(std::greater<unsigned char>(), (unsigned char)100), &pi, (unsigned char)100);
    for (unsigned char v : turned)
        EXPECT_LE(v, 100);
}

TEST(BackprojVH3D, CarvesWithCamera)
{
    // Camera looking down z: column = X, row = Y, divisor 1; the image has object pixels at x < 2.
    const double camera[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    std::vector<float> img(4 * 4, 0.0f);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            img[y * 4 + x] = 1;
    std::vector<unsigned char> vol(4 * 2 * 3, 1);  // vw 4, vh 2, vd 3
    const CCube<double> box(0, 0, 0, 4, 3, 2);
    ImgBackprojVH3D(img.data(), 4, 4, vol.data(), 4, 2, 3, box, camera, binder2nd(std::greater<float>(), 0.5f),
                    CPt2D<double>(0, 0), 0.0, (unsigned char)0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(vol[(i * 2 + j) * 4 + k], k < 2 ? 1 : 0) << k << "," << j << "," << i;

    const double blind[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    std::vector<unsigned char> kept(24, 1);
    ImgBackprojVH3D(img.data(), 4, 4, kept.data(), 4, 2, 3, box, blind, binder2nd(std::greater<float>(), 0.5f),
                    CPt2D<double>(0, 0), 0.0, (unsigned char)0);
    EXPECT_EQ(kept, std::vector<unsigned char>(24, 1));
}
