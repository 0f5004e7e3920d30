/*
 * Compares the minimum, maximum, mean, variance and standard deviation functions with plain loops
 * over the same voxels. The first test draws random boxes, clips them itself for the reference
 * sums, but hands the unclipped box to the functions, so their clipping is tested as well. The
 * other two pin what random data rarely reach: truncation, a single voxel, and boxes that hold no
 * voxel. Results are preset to values that differ from the expected ones in those small cases, so
 * an output left unwritten fails.
 */
#include "Volume/VolumeStatistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using namespace QOR;

TEST(VolumeStatistics, AgreesWithDirectSumsOverRandomRegions)
{
    const int w = 13, h = 9, d = 7;
    std::mt19937 rng(17);
    std::vector<unsigned char> vol(size_t(w) * h * d);
    std::vector<long> big(vol.size());
    std::vector<unsigned short> v16(vol.size());
    for (size_t i = 0; i < vol.size(); ++i) {
        vol[i] = (unsigned char)(rng() & 255);
        // Values from -1000000 to 1000000, so sums can have either sign; with 819 voxels they stay
        // exact in a double.
        big[i] = long(rng() % 2000001) - 1000000;
        v16[i] = (unsigned short)(rng() & 0xffff);
    }
    for (int trial = 0; trial < 40; ++trial) {
        // A box may start up to three voxels before the volume but not beyond its last voxel. With
        // x0 = -3 and length 1 it ends at -2 and misses the volume.
        const int x0 = int(rng() % 16) - 3, y0 = int(rng() % 12) - 3, z0 = int(rng() % 10) - 3;
        const CCube<int> region(x0, y0, z0, x0 + 1 + int(rng() % 12), y0 + 1 + int(rng() % 9), z0 + 1 + int(rng() % 8));
        const CCube<int> r = CCube<int>(0, 0, 0, w, h, d) & region;
        SCOPED_TRACE(testing::Message() << region.x0 << "," << region.y0 << "," << region.z0 << " - " << region.x1
                                        << "," << region.y1 << "," << region.z1);
        double sum = 0, sumSq = 0, sumBig = 0;
        // Start values outside the byte range, so the first voxel replaces both.
        int lo = 256, hi = -1;
        long loBig = LONG_MAX, hiBig = LONG_MIN;
        unsigned short hi16 = 0;
        int64_t n = 0;
        for (int z = r.z0; z < r.z1; ++z)
            for (int y = r.y0; y < r.y1; ++y)
                for (int x = r.x0; x < r.x1; ++x) {
                    const size_t i = size_t(x) + size_t(w) * (size_t(y) + size_t(h) * size_t(z));
                    sum += vol[i];
                    sumSq += double(vol[i]) * vol[i];
                    lo = std::min(lo, int(vol[i]));
                    hi = std::max(hi, int(vol[i]));
                    sumBig += double(big[i]);
                    loBig = std::min(loBig, big[i]);
                    hiBig = std::max(hiBig, big[i]);
                    hi16 = std::max(hi16, v16[i]);
                    ++n;
                }
        // Guards the divisions by n below; empty boxes have their own test.
        if (n == 0)
            continue;
        // Sample variance, divided by n - 1: for 0 and 2 it is (4 - 2 * 2 / 2) / 1 = 2. One voxel
        // would divide by zero and counts as 0.
        const double variance = n > 1 ? (sumSq - sum * sum / double(n)) / double(n - 1) : 0.0;
        unsigned char mn = 0, mx = 0, mean = 0;
        double sd = -1;
        ImgStatistics3D(vol.data(), w, h, d, region, &mn, &mx, &mean, &sd);
        EXPECT_EQ(mn, lo);
        EXPECT_EQ(mx, hi);
        EXPECT_EQ(mean, (unsigned char)int64_t(sum / double(n)));
        // Rounding can push the variance of nearly equal values just below 0, where the square
        // root would be NaN.
        EXPECT_NEAR(sd, std::sqrt(std::max(variance, 0.0)), 1e-9 * (1 + sd));
        EXPECT_NEAR(ImgVariance3D(vol.data(), w, h, d, region), variance, 1e-9 * (1 + variance));
        EXPECT_EQ(ImgMean3D(vol.data(), w, h, d, region), mean);
        unsigned char mn2 = 0, mx2 = 0;
        ImgMinMax3D(vol.data(), w, h, d, region, &mn2, &mx2);
        EXPECT_EQ(mn2, lo);
        EXPECT_EQ(mx2, hi);

        long bl = 0, bh = 0;
        ImgMinMax3D(big.data(), w, h, d, region, &bl, &bh);
        EXPECT_EQ(bl, loBig);
        EXPECT_EQ(bh, hiBig);
        EXPECT_EQ(ImgMax3D(big.data(), w, h, d, region), hiBig);
        // The conversion to long cuts toward zero, also for negative means.
        EXPECT_EQ(ImgMean3D(big.data(), w, h, d, region), long(sumBig / double(n)));
        EXPECT_EQ(ImgMax3D(v16.data(), w, h, d, region), hi16);
    }
}

TEST(VolumeStatistics, SmallCases)
{
    const unsigned char oneTwo[2] = {1, 2};
    const long negatives[2] = {-1, -2};
    const unsigned char zeroTwo[2] = {0, 2};
    const CCube<int> pair(0, 0, 0, 2, 1, 1);
    EXPECT_EQ(ImgMean3D(oneTwo, 2, 1, 1, pair), 1);
    // -1.5 becomes -1, not -2, which tells truncation from rounding down.
    EXPECT_EQ(ImgMean3D(negatives, 2, 1, 1, pair), -1);
    EXPECT_EQ(ImgVariance3D(oneTwo, 2, 1, 1, CCube<int>(0, 0, 0, 1, 1, 1)), 0.0);
    EXPECT_EQ(ImgVariance3D(zeroTwo, 2, 1, 1, pair), 2.0);
    unsigned char mn = 9, mx = 9, mean = 9;
    double sd = -1;
    ImgStatistics3D(zeroTwo, 2, 1, 1, pair, &mn, &mx, &mean, &sd);
    EXPECT_EQ(mn, 0);
    EXPECT_EQ(mx, 2);
    EXPECT_EQ(mean, 1);
    EXPECT_DOUBLE_EQ(sd, std::sqrt(2.0));
    // 255 voxels of 255 and one 0: 65025 / 256 = 254.003..., truncated.
    std::vector<unsigned char> many(256, 255);
    many[0] = 0;
    EXPECT_EQ(ImgMean3D(many.data(), 256, 1, 1, CCube<int>(0, 0, 0, 256, 1, 1)), 254);
}

TEST(VolumeStatistics, EmptyRegionsReadNothing)
{
    // The volume pointer is null: any read of a voxel would crash.
    const unsigned char* none = nullptr;
    const long* noneLong = nullptr;
    // A box of zero width, one whose x bounds are reversed, and one wholly beyond the 4 x 4 x 4
    // volume.
    const CCube<int> empties[] = {{0, 0, 0, 0, 4, 4}, {3, 0, 0, 1, 4, 4}, {10, 10, 10, 20, 20, 20}};
    for (const CCube<int>& e : empties) {
        unsigned char mn = 9, mx = 9, mean = 9;
        double sd = -1;
        ImgStatistics3D(none, 4, 4, 4, e, &mn, &mx, &mean, &sd);
        EXPECT_EQ(mn, 0);
        EXPECT_EQ(mx, 0);
        EXPECT_EQ(mean, 0);
        EXPECT_EQ(sd, 0.0);
        EXPECT_EQ(ImgVariance3D(none, 4, 4, 4, e), 0.0);
        EXPECT_EQ(ImgMean3D(none, 4, 4, 4, e), 0);
        EXPECT_EQ(ImgMean3D(noneLong, 4, 4, 4, e), 0);
        EXPECT_EQ(ImgMax3D(noneLong, 4, 4, 4, e), 0);
        long lo = 5, hi = 5;
        ImgMinMax3D(noneLong, 4, 4, 4, e, &lo, &hi);
        EXPECT_EQ(lo, 0);
        EXPECT_EQ(hi, 0);
    }
}
