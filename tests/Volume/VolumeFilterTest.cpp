/*
 * Holds the volume filters against plain voxel-by-voxel sums. DirectSums asks Span for the clipped
 * window on each axis and returns the sum, the sum of squares and the count; the mean tests expect
 * sum / n cut toward zero, and the variance test uses all three. A filler value in the destination
 * reveals writes outside the region. Small cases worked out by hand then cover window edges,
 * refused calls and the convolution along z, which works in place.
 */
#include "Volume/VolumeFilter.h"

#include "Foundation/Parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

using namespace QOR;

namespace {

size_t FilterAt(int w, int h, int x, int y, int z)
{
    return size_t(x) + size_t(w) * (size_t(y) + size_t(h) * size_t(z));
}

// The clipped window of one axis: [lo, hi] inclusive.
void Span(int p, int n, int r0, int r1, int* lo, int* hi)
{
    // The window is cut to the region's length before it is centred. Size 5 on a region [0, 3)
    // becomes 3, so p = 0 covers 0 to 1; without the cut it would cover 0 to 2. An even size
    // reaches one voxel further up than down: size 2 covers p and p + 1.
    n = std::min(n, r1 - r0);
    *lo = std::max(p - (n - 1) / 2, r0);
    *hi = std::min(p + n / 2, r1 - 1);
}

// Sum, sum of squares and count of the window of (x, y, z), voxel by voxel.
template <class T>
void DirectSums(const std::vector<T>& v, int w, int h, const CCube<int>& r, int x, int y, int z, int wx, int wy,
                int wz, double* sum, double* sumSq, int64_t* n)
{
    // The region must lie inside the volume, since the loops read v without a bounds check, and
    // the point must lie inside the region, which keeps n at least 1.
    int xl, xh, yl, yh, zl, zh;
    Span(x, wx, r.x0, r.x1, &xl, &xh);
    Span(y, wy, r.y0, r.y1, &yl, &yh);
    Span(z, wz, r.z0, r.z1, &zl, &zh);
    *sum = *sumSq = 0;
    *n = 0;
    for (int c = zl; c <= zh; ++c)
        for (int b = yl; b <= yh; ++b)
            for (int a = xl; a <= xh; ++a) {
                const double s = double(v[FilterAt(w, h, a, b, c)]);
                *sum += s;
                *sumSq += s * s;
                ++*n;
            }
}

// Fills a 9 x 7 x 6 volume with random values from lo to hi, both included, and runs 12 random
// regions and window sizes through ImgFltMean3D. Source and destination share the region, so
// voxels compare at the same coordinates.
template <class T>
void CheckMeanAgainstDirectSums(unsigned seed, int64_t lo, int64_t hi)
{
    std::mt19937 rng(seed);
    const int w = 9, h = 7, d = 6;
    std::vector<T> src(size_t(w) * h * d);
    for (T& c : src)
        c = T(lo + int64_t(rng() % uint64_t(hi - lo + 1)));
    for (int trial = 0; trial < 12; ++trial) {
        // Regions may start at -1 and may end past the far x and y faces, so the filter has to
        // clip them. z0 = -1 with a depth of 1 leaves no slice inside the volume; the call must
        // still return true and write nothing.
        const int x0 = int(rng() % 4) - 1, y0 = int(rng() % 3) - 1, z0 = int(rng() % 3) - 1;
        const CCube<int> region(x0, y0, z0, x0 + 2 + int(rng() % 8), y0 + 2 + int(rng() % 6), z0 + 1 + int(rng() % 5));
        const CCube<int> r = CCube<int>(0, 0, 0, w, h, d) & region;
        const int wx = 1 + int(rng() % 6), wy = 1 + int(rng() % 6), wz = 1 + int(rng() % 6);
        SCOPED_TRACE(testing::Message() << "window " << wx << "x" << wy << "x" << wz);
        std::vector<T> dst(src.size(), T(7));
        ASSERT_TRUE(ImgFltMean3D(src.data(), w, h, d, region, dst.data(), w, h, d, region, wx, wy, wz));
        for (int z = 0; z < d; ++z)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    if (!r.PtIn(x, y, z)) {
                        ASSERT_EQ(dst[FilterAt(w, h, x, y, z)], T(7));
                        continue;
                    }
                    double sum, sumSq;
                    int64_t n;
                    DirectSums(src, w, h, r, x, y, z, wx, wy, wz, &sum, &sumSq, &n);
                    ASSERT_EQ(dst[FilterAt(w, h, x, y, z)], T(int64_t(sum / double(n)))) << x << "," << y << "," << z;
                }
    }
}

}  // namespace

TEST(VolumeFilter, MeanAgreesWithDirectWindowSums)
{
    CheckMeanAgainstDirectSums<unsigned char>(1, 0, 255);
    CheckMeanAgainstDirectSums<unsigned short>(2, 0, 65535);
    CheckMeanAgainstDirectSums<long>(3, -100000, 100000);
}

// A deep volume is filtered in slice bands on several threads: every band, its first slices
// included, must give the voxels of the whole-volume sums, also into a shifted destination.
TEST(VolumeFilter, MeanInSliceBandsAgreesWithDirectWindowSums)
{
    std::mt19937 rng(11);
    const int w = 13, h = 11, d = 83;
    std::vector<unsigned short> src(size_t(w) * h * d);
    for (unsigned short& c : src)
        c = (unsigned short)(rng() % 65536);
    SetMaxThreads(4);
    const int windows[][3] = {{3, 3, 3}, {2, 4, 7}, {5, 1, 20}, {1, 1, 1}, {4, 3, 90}};
    const CCube<int> r(1, 2, 3, w, h - 1, d);
    for (const int* win : windows) {
        SCOPED_TRACE(testing::Message() << "window " << win[0] << "x" << win[1] << "x" << win[2]);
        // The destination holds the region one voxel further along each axis, so its last
        // plane of each axis is dropped.
        std::vector<unsigned short> dst(src.size(), 7);
        // The shifted region ends at x = 14 and z = 84, one past the volume, so the source planes
        // x = 12 and z = 82 have nowhere to go; y ends at 11 and still fits.
        ASSERT_TRUE(ImgFltMean3D(src.data(), w, h, d, r, dst.data(), w, h, d,
                                 CCube<int>(r.x0 + 1, r.y0 + 1, r.z0 + 1, r.x1 + 1, r.y1 + 1, r.z1 + 1), win[0],
                                 win[1], win[2]));
        for (int z = 0; z < d; ++z)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const unsigned short got = dst[FilterAt(w, h, x, y, z)];
                    // A destination voxel comes from the source voxel one lower on each axis, so
                    // coordinates up to r.x0, r.y0 and r.z0 have no source inside the region and
                    // keep the filler 7.
                    if (x <= r.x0 || y <= r.y0 || z <= r.z0 || y > r.y1) {
                        ASSERT_EQ(got, 7) << x << "," << y << "," << z;
                        continue;
                    }
                    double sum, sumSq;
                    int64_t n;
                    DirectSums(src, w, h, r, x - 1, y - 1, z - 1, win[0], win[1], win[2], &sum, &sumSq, &n);
                    ASSERT_EQ(got, (unsigned short)(int64_t(sum / double(n)))) << x << "," << y << "," << z;
                }
    }
    SetMaxThreads(0);

    // Window sums past 32 bits: large bright windows, sampled.
    const int bw = 50, bh = 40, bd = 40;
    std::vector<unsigned short> bright(size_t(bw) * bh * bd), mean(bright.size(), 0);
    for (unsigned short& c : bright)
        c = (unsigned short)(60000 + rng() % 5536);
    const CCube<int> all(0, 0, 0, bw, bh, bd);
    // The window exceeds the volume and is cut to 50 x 40 x 40. At (24, 19, 19) it covers all
    // 80000 voxels of at least 60000 each, a sum of 4.8e9 or more against the 32-bit limit of
    // about 4.29e9.
    ASSERT_TRUE(ImgFltMean3D(bright.data(), bw, bh, bd, all, mean.data(), bw, bh, bd, all, 60, 45, 41));
    for (int sample = 0; sample < 12; ++sample) {
        const int x = int(rng() % bw), y = int(rng() % bh), z = int(rng() % bd);
        double sum, sumSq;
        int64_t n;
        DirectSums(bright, bw, bh, all, x, y, z, 60, 45, 41, &sum, &sumSq, &n);
        ASSERT_EQ(mean[FilterAt(bw, bh, x, y, z)], (unsigned short)(int64_t(sum / double(n)))) << x << "," << y << "," << z;
    }
}

TEST(VolumeFilter, VarianceAgreesWithDirectWindowSums)
{
    std::mt19937 rng(5);
    const int w = 8, h = 6, d = 5;
    std::vector<unsigned char> src(size_t(w) * h * d);
    for (auto& c : src)
        c = (unsigned char)(rng() & 255);
    for (int trial = 0; trial < 10; ++trial) {
        const int wx = 1 + int(rng() % 5), wy = 1 + int(rng() % 5), wz = 1 + int(rng() % 5);
        const CCube<int> r(int(rng() % 3), int(rng() % 2), 0, w, h, d - int(rng() % 2));
        std::vector<unsigned short> dst(src.size(), 9);
        ASSERT_TRUE(ImgFltVariance3D(src.data(), w, h, d, r, dst.data(), w, h, d, r, wx, wy, wz));
        for (int z = r.z0; z < r.z1; ++z)
            for (int y = r.y0; y < r.y1; ++y)
                for (int x = r.x0; x < r.x1; ++x) {
                    double sum, sumSq;
                    int64_t n;
                    DirectSums(src, w, h, r, x, y, z, wx, wy, wz, &sum, &sumSq, &n);
                    // The divisor is n - 1; a window of a single voxel has no spread and counts as
                    // 0.
                    const double expected = n > 1 ? (sumSq - sum * sum / double(n)) / double(n - 1) : 0.0;
                    // Truncation of values within rounding of an integer may go either way.
                    const int got = dst[FilterAt(w, h, x, y, z)];
                    ASSERT_LE(std::abs(got - int(expected)), 1) << x << "," << y << "," << z;
                    // This bound uses the uncut value and catches more: for 5.9 a result of 4
                    // passes the check above, since |4 - 5| = 1, but fails here.
                    ASSERT_NEAR(got, expected, 1.0);
                }
    }
}

TEST(VolumeFilter, WindowEdgeCases)
{
    // Window larger than the region acts as the region's size.
    std::vector<unsigned char> cube(27);
    for (int i = 0; i < 27; ++i)
        cube[size_t(i)] = (unsigned char)(i * 9);
    std::vector<unsigned char> out(27, 0);
    const CCube<int> all(0, 0, 0, 3, 3, 3);
    ASSERT_TRUE(ImgFltMean3D(cube.data(), 3, 3, 3, all, out.data(), 3, 3, 3, all, 5, 5, 5));
    // Corner (0,0,0): the 2 x 2 x 2 octant {0,1,3,4,9,10,12,13} * 9, mean 52 * 9 / 8 = 58.5.
    EXPECT_EQ(out[0], 58);
    EXPECT_EQ(out[13], 117);  // the whole region: mean of 0..26 times 9
    // 1 x 1 x 1 copies, and the variance is 0 over the whole destination region.
    ASSERT_TRUE(ImgFltMean3D(cube.data(), 3, 3, 3, all, out.data(), 3, 3, 3, all, 1, 1, 1));
    EXPECT_EQ(out, cube);
    std::vector<unsigned short> var(27, 5);
    ASSERT_TRUE(ImgFltVariance3D(cube.data(), 3, 3, 3, all, var.data(), 3, 3, 3, all, 1, 1, 1));
    EXPECT_EQ(std::count(var.begin(), var.end(), 0), 27);

    // Even sizes reach toward the higher side; the last column averages itself.
    const unsigned char pair[2] = {10, 11};
    unsigned char pairOut[2] = {0, 0};
    const CCube<int> two(0, 0, 0, 2, 1, 1);
    ASSERT_TRUE(ImgFltMean3D(pair, 2, 1, 1, two, pairOut, 2, 1, 1, two, 2, 1, 1));
    EXPECT_EQ(pairOut[0], 10);
    EXPECT_EQ(pairOut[1], 11);
    const long negatives[2] = {-3, -4};
    long negOut[2] = {0, 0};
    ASSERT_TRUE(ImgFltMean3D(negatives, 2, 1, 1, two, negOut, 2, 1, 1, two, 2, 1, 1));
    // The mean -3.5 is cut toward zero; rounding down would give -4.
    EXPECT_EQ(negOut[0], -3);
    const unsigned char zeroTwo[2] = {0, 2};
    unsigned short varOut[2] = {9, 9};
    ASSERT_TRUE(ImgFltVariance3D(zeroTwo, 2, 1, 1, two, varOut, 2, 1, 1, two, 2, 1, 1));
    EXPECT_EQ(varOut[0], 2);
    EXPECT_EQ(varOut[1], 0);
    // The largest 8-bit variance fits in 16 bits.
    const unsigned char extremes[2] = {0, 255};
    ASSERT_TRUE(ImgFltVariance3D(extremes, 2, 1, 1, two, varOut, 2, 1, 1, two, 2, 1, 1));
    EXPECT_EQ(varOut[0], 32512);
}

TEST(VolumeFilter, RefusedCallsWriteNothing)
{
    std::vector<unsigned char> src(64, 100), dst(64, 1);
    const CCube<int> all(0, 0, 0, 4, 4, 4);
    EXPECT_FALSE(ImgFltMean3D(src.data(), 4, 4, 4, all, dst.data(), 4, 4, 4, all, 0, 3, 3));
    EXPECT_FALSE(ImgFltMean3D(src.data(), 4, 4, 4, all, dst.data(), 4, 4, 4, all, 3, 3, -1));
    // An inverted region, x from 2 to 1, is empty: that counts as success with nothing to do,
    // unlike a window size below 1, which is refused.
    EXPECT_TRUE(ImgFltMean3D(src.data(), 4, 4, 4, CCube<int>(2, 0, 0, 1, 4, 4), dst.data(), 4, 4, 4, all, 3, 3, 3));
    // In place would read voxels already overwritten.
    EXPECT_FALSE(ImgFltMean3D(src.data(), 4, 4, 4, all, src.data(), 4, 4, 4, all, 3, 3, 3));
    EXPECT_EQ(std::count(dst.begin(), dst.end(), 1), 64);
    EXPECT_EQ(std::count(src.begin(), src.end(), 100), 64);
    // A destination corner near the edge: only the part that fits is written.
    std::vector<unsigned char> small(8, 1);
    ASSERT_TRUE(ImgFltMean3D(src.data(), 4, 4, 4, all, small.data(), 2, 2, 2, CCube<int>(1, 1, 1, 2, 2, 2), 3, 3, 3));
    // Index 7 is (1, 1, 1), the one voxel of the destination region; it takes the mean at source
    // (0, 0, 0), which is 100 in a constant volume.
    EXPECT_EQ(small[7], 100);
    EXPECT_EQ(std::count(small.begin(), small.end(), 1), 7);
}

TEST(VolumeFilter, ConvolutionAlongZ)
{
    // A 2 x 1 x d column pair with values 10 * z + x.
    const auto column = [](int d) {
        std::vector<unsigned char> v(size_t(2) * d);
        for (int z = 0; z < d; ++z)
            for (int x = 0; x < 2; ++x)
                v[size_t(z) * 2 + x] = (unsigned char)(10 * z + x);
        return v;
    };
    const float three[3] = {0.25f, 0.5f, 0.25f};
    std::vector<unsigned char> v = column(3);
    const std::vector<unsigned char> before = v;
    EXPECT_FALSE(ImgConvZ(v.data(), 2, 1, 3, CCube<int>(0, 0, 0, 2, 1, 3), three, 3));
    EXPECT_EQ(v, before);
    EXPECT_FALSE(ImgConvZ(v.data(), 2, 1, 3, CCube<int>(0, 0, 0, 2, 1, 3), three, 0));
    v = column(4);
    ASSERT_TRUE(ImgConvZ(v.data(), 2, 1, 4, CCube<int>(0, 0, 0, 2, 1, 4), three, 3));
    // At z = 1 the kernel gives 0.25 * 0 + 0.5 * 10 + 0.25 * 20 = 10. The end slices, where the
    // kernel does not fit, keep their values.
    EXPECT_EQ(v, (std::vector<unsigned char>{0, 1, 10, 11, 20, 21, 30, 31}));  // linear data stays

    const float one[1] = {1.0f};
    v = column(5);
    ASSERT_TRUE(ImgConvZ(v.data(), 2, 1, 5, CCube<int>(0, 0, 0, 2, 1, 5), one, 1));
    EXPECT_EQ(v, column(5));
    const float shift[2] = {0.0f, 1.0f};
    ASSERT_TRUE(ImgConvZ(v.data(), 2, 1, 5, CCube<int>(0, 0, 0, 2, 1, 5), shift, 2));
    // Of two taps the first weighs the slice itself and the second the next one up, so each slice
    // takes the value of its successor; the last has none and stays 40, 41.
    EXPECT_EQ(v, (std::vector<unsigned char>{10, 11, 20, 21, 30, 31, 40, 41, 40, 41}));
    const float twice[1] = {2.0f};
    unsigned char wrap = 200;
    ASSERT_TRUE(ImgConvZ(&wrap, 1, 1, 1, CCube<int>(0, 0, 0, 1, 1, 1), twice, 1));
    // 400 wraps modulo 256 to 144 instead of stopping at 255.
    EXPECT_EQ(wrap, 144);

    // Random columns and a 5-tap kernel against a direct sum of the unfiltered values.
    std::mt19937 rng(9);
    const int w = 3, h = 2, d = 12;
    std::vector<unsigned char> vol(size_t(w) * h * d);
    for (auto& c : vol)
        c = (unsigned char)(rng() & 255);
    const float k5[5] = {0.1f, -0.2f, 0.7f, 0.3f, 0.1f};
    const CCube<int> r(0, 0, 1, 3, 2, 11);
    std::vector<unsigned char> got = vol;
    ASSERT_TRUE(ImgConvZ(got.data(), w, h, d, r, k5, 5));
    for (int z = 0; z < d; ++z)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                unsigned char expected = vol[FilterAt(w, h, x, y, z)];
                // The kernel needs two slices on either side within the region, not just within
                // the volume: z = 3 to 8 is filtered, while the slices at the region's ends and
                // outside it keep their values.
                if (z >= r.z0 + 2 && z <= r.z1 - 1 - 2) {
                    double sum = 0;
                    for (int t = 0; t < 5; ++t)
                        sum += double(k5[t]) * vol[FilterAt(w, h, x, y, z - 2 + t)];
                    // With these taps the sum can fall below 0 or exceed 255; going through int
                    // makes the conversion to unsigned char wrap, whereas a direct one from double
                    // would be undefined out of range.
                    expected = (unsigned char)int(sum);
                }
                ASSERT_EQ(got[FilterAt(w, h, x, y, z)], expected) << x << "," << y << "," << z;
            }
}
