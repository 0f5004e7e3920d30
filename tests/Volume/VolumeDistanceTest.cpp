/*
 * Checks ImgDistTrans3D and ImgDilation3D on volumes small enough to work out by formula, brute
 * force or hand. The map holds a hundred times the distance in voxels with the fraction cut off:
 * zero on the object's outer layer, positive deeper inside, negative in the background.
 * VoxelDistance runs the transform over a whole volume, and SingleSeedField computes the map
 * expected for one seed. Later tests turn to thin regions, long axes and shifted destination
 * blocks.
 */
#include "Volume/VolumeDistance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

using namespace QOR;

namespace {

// x runs fastest, then y, then z: (2, 2, 2) in a 5 x 5 x 5 volume is 2 + 5 * (2 + 5 * 2) = 62.
size_t DistAt(int x, int y, int z, int w, int h) { return size_t(x) + size_t(w) * (size_t(y) + size_t(h) * z); }

std::vector<long> VoxelDistance(const std::vector<unsigned char>& v, int w, int h, int d, double zWeight,
                           unsigned char threshold = 0)
{
    // The filler 12345 is no expected distance in these tests, so a voxel the transform skips
    // shows up as a mismatch.
    std::vector<long> out(v.size(), 12345);
    const CCube<int> all(0, 0, 0, w, h, d);
    EXPECT_TRUE(ImgDistTrans3D(v.data(), w, h, d, all, out.data(), w, h, d, all,
                               bind2nd(std::greater<unsigned char>(), threshold), zWeight));
    return out;
}

// -trunc(100 |p - seed|) over the whole volume, z weighted, for a single seed voxel.
std::vector<long> SingleSeedField(int w, int h, int d, int sx, int sy, int sz, double zWeight)
{
    std::vector<long> out(size_t(w) * h * d);
    const double q = zWeight * zWeight;
    for (int z = 0; z < d; ++z)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int64_t dx = x - sx, dy = y - sy, dz = z - sz;
                // Only the weighted z term is cut to a whole number, before the root is taken.
                // With zWeight 1.5 a step of 1 gives 2.25, cut to 2, and a step of 2 gives exactly
                // 9.
                const int64_t len = dx * dx + dy * dy + int64_t(double(dz * dz) * q);
                // The cast cuts toward zero, so sqrt(2) * 100 = 141.4 becomes -141.
                out[DistAt(x, y, z, w, h)] = -static_cast<long>(std::sqrt(double(len)) * 100.0);
            }
    return out;
}

}  // namespace

TEST(VolumeDistance, SingleCentreVoxelIsExact)
{
    std::vector<unsigned char> v(125, 0);
    v[DistAt(2, 2, 2, 5, 5)] = 200;
    const std::vector<long> map = VoxelDistance(v, 5, 5, 5, 1.0);
    EXPECT_EQ(map[DistAt(2, 2, 2, 5, 5)], 0);
    EXPECT_EQ(map[DistAt(3, 2, 2, 5, 5)], -100);
    EXPECT_EQ(map[DistAt(2, 2, 1, 5, 5)], -100);
    EXPECT_EQ(map[DistAt(3, 3, 2, 5, 5)], -141);
    EXPECT_EQ(map[DistAt(1, 1, 1, 5, 5)], -173);
    EXPECT_EQ(map[DistAt(4, 2, 2, 5, 5)], -200);
    EXPECT_EQ(map, SingleSeedField(5, 5, 5, 2, 2, 2, 1.0));

    const std::vector<long> weighted = VoxelDistance(v, 5, 5, 5, 1.5);
    EXPECT_EQ(weighted[DistAt(2, 2, 1, 5, 5)], -141);  // trunc(1 * 2.25) = 2
    EXPECT_EQ(weighted[DistAt(2, 2, 3, 5, 5)], -141);
    EXPECT_EQ(weighted, SingleSeedField(5, 5, 5, 2, 2, 2, 1.5));
}

TEST(VolumeDistance, ScatteredSeedsAgainstBruteForce)
{
    // Isolated object voxels are all seeds; off the region's faces every background voxel holds
    // the exact distance to the nearest one.
    const int n = 16;
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed);
        std::vector<unsigned char> v(size_t(n) * n * n, 0);
        std::vector<CPt3D<int>> seeds;
        for (int k = 0; k < 12; ++k) {
            const CPt3D<int> p(int(rng() % n), int(rng() % n), int(rng() % n));
            v[DistAt(p.x, p.y, p.z, n, n)] = 255;
            seeds.push_back(p);
        }
        const std::vector<long> map = VoxelDistance(v, n, n, n, 1.0);
        for (int z = 1; z < n - 1; ++z)
            for (int y = 1; y < n - 1; ++y)
                for (int x = 1; x < n - 1; ++x) {
                    if (v[DistAt(x, y, z, n, n)])
                        continue;
                    int64_t best = INT64_MAX;
                    for (const CPt3D<int>& s : seeds)
                        best = std::min<int64_t>(best, int64_t(s.x - x) * (s.x - x) + int64_t(s.y - y) * (s.y - y) +
                                                           int64_t(s.z - z) * (s.z - z));
                    ASSERT_EQ(map[DistAt(x, y, z, n, n)], -static_cast<long>(std::sqrt(double(best)) * 100.0))
                        << seed << ": " << x << " " << y << " " << z;
                }
    }
}

TEST(VolumeDistance, SolidBlockAndEmptyVolume)
{
    std::vector<unsigned char> v(27, 255);
    std::vector<long> map = VoxelDistance(v, 3, 3, 3, 1.0);
    // Of the 27 voxels only the centre, index 1 + 3 * (1 + 3 * 1) = 13, is off the outer layer; it
    // lies one step inside, hence +100.
    EXPECT_EQ(std::count(map.begin(), map.end(), 0L), 26);
    EXPECT_EQ(map[13], 100);

    // No object: every voxel keeps the far vector (1023, 1023, 1023).
    std::fill(v.begin(), v.end(), 0);
    for (double zw : {1.0, 2.0}) {
        map = VoxelDistance(v, 3, 3, 3, zw);
        // zw = 1 gives 3 * 1023 * 1023 = 3139587 and a map of -177188; zw = 2 weights the z square
        // by 4 and gives -250582.
        const int64_t len = 2 * 1023 * 1023 + int64_t(1023.0 * 1023.0 * zw * zw);
        EXPECT_EQ(map, std::vector<long>(27, -static_cast<long>(std::sqrt(double(len)) * 100.0)));
    }
}

TEST(VolumeDistance, PredicateInstancesAndThreshold)
{
    std::vector<unsigned char> v(125, 0);
    v[DistAt(2, 2, 2, 5, 5)] = 127;
    // 127 is background for "> 127": no object at all.
    EXPECT_EQ(VoxelDistance(v, 5, 5, 5, 1.0, 127), VoxelDistance(std::vector<unsigned char>(125, 0), 5, 5, 5, 1.0));
    std::vector<long> out(125);
    const CCube<int> all(0, 0, 0, 5, 5, 5);
    v[DistAt(0, 0, 0, 5, 5)] = 1;
    ImgDistTrans3D(v.data(), 5, 5, 5, all, out.data(), 5, 5, 5, all,
                   bind2nd(std::greater_equal<unsigned char>(), 1), 1.0);
    EXPECT_EQ(out[DistAt(2, 2, 2, 5, 5)], 0);
    EXPECT_EQ(out[DistAt(0, 0, 0, 5, 5)], 0);
    EXPECT_EQ(out[DistAt(1, 0, 0, 5, 5)], -100);  // first row of the first slice gets its in-row passes
}

TEST(VolumeDistance, ThinRegionsAreMeasuredToo)
{
    // One slice, one row, two slices: the seed's whole field, exactly.
    struct Case { int w, h, d, sx, sy, sz; };
    // Each row gives the extents, then the seed. The last one is a column along z with its seed at
    // z = 4, so its map reads -400, -300, -200, -100, 0, -100.
    const Case cases[] = {{7, 5, 1, 3, 2, 0}, {9, 1, 1, 2, 0, 0}, {5, 6, 2, 1, 4, 1}, {1, 1, 6, 0, 0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "x" << c.d);
        std::vector<unsigned char> v(size_t(c.w) * c.h * c.d, 0);
        v[DistAt(c.sx, c.sy, c.sz, c.w, c.h)] = 9;
        EXPECT_EQ(VoxelDistance(v, c.w, c.h, c.d, 1.0), SingleSeedField(c.w, c.h, c.d, c.sx, c.sy, c.sz, 1.0));
    }
}

TEST(VolumeDistance, StaysRightBeyond1024VoxelsPerAxis)
{
    // One row: object x < 5 (all of it on the outermost layer), background up to x = 1099.
    const int w = 1100;
    std::vector<unsigned char> v(w, 0);
    std::fill(v.begin(), v.begin() + 5, 1);
    const std::vector<long> row = VoxelDistance(v, w, 1, 1, 1.0);
    for (int x = 0; x < w; ++x) {
        // The nearest object voxel is x = 4, so x = 5 expects -100 and x = 1099 expects -109500.
        const long expected = x < 5 ? 0L : -100L * (x - 4);
        ASSERT_EQ(row[size_t(x)], expected) << x;
    }
    // The full sweeps with wide vectors: a 1100 x 3 x 3 bar, object x < 5, and a 5 x 1100 x 3
    // plate, object y < 5 (its columns off the x faces).
    std::vector<unsigned char> bar(size_t(w) * 9, 0);
    for (size_t i = 0; i < bar.size(); ++i)
        bar[i] = i % w < 5 ? 1 : 0;
    const std::vector<long> barMap = VoxelDistance(bar, w, 3, 3, 1.0);
    // i % w is the x of the voxel. Background must match the distance to x = 4, and the object's
    // end layers x = 0 and x = 4 must be 0; x = 1 to 3 is compared with itself and so left
    // unchecked.
    for (size_t i = 0; i < bar.size(); ++i)
        ASSERT_EQ(barMap[i], i % w >= 5 ? -100L * long(i % w - 4) : i % w == 0 || i % w == 4 ? 0L : barMap[i]) << i;
    std::vector<unsigned char> plate(size_t(5) * w * 3, 0);
    for (size_t i = 0; i < plate.size(); ++i)
        plate[i] = (i / 5) % w < 5 ? 1 : 0;
    const std::vector<long> plateMap = VoxelDistance(plate, 5, w, 3, 1.0);
    for (size_t i = 0; i < plate.size(); ++i)
        if ((i / 5) % w >= 5 && i % 5 != 0 && i % 5 != 4) {  // x faces get in-row updates only
            ASSERT_EQ(plateMap[i], -100L * long((i / 5) % w - 4)) << i;
        }
}

TEST(VolumeDistance, DestinationBlockAtItsOwnCorner)
{
    std::vector<unsigned char> v(125, 0);
    v[DistAt(2, 2, 2, 5, 5)] = 9;
    std::vector<long> out(size_t(7) * 7 * 7, 55);
    // The 3 x 3 x 3 source block at (1, 1, 1) lands at (4, 4, 4), a shift of 3 on each axis, so
    // the seed (2, 2, 2) arrives at (5, 5, 5).
    ImgDistTrans3D(v.data(), 5, 5, 5, CCube<int>(1, 1, 1, 4, 4, 4), out.data(), 7, 7, 7,
                   CCube<int>(4, 4, 4, 7, 7, 7), bind2nd(std::greater<unsigned char>(), 0), 1.0);
    EXPECT_EQ(out[DistAt(5, 5, 5, 7, 7)], 0);
    EXPECT_EQ(out[DistAt(4, 4, 4, 7, 7)], -173);
    EXPECT_EQ(out[DistAt(3, 3, 3, 7, 7)], 55);
    // The 27 voxels of the block receive 0 or negative values, none of them 55, so this count
    // shows that nothing else was written.
    EXPECT_EQ(std::count(out.begin(), out.end(), 55L), 343 - 27);
}

TEST(VolumeDilation, BallsOfRadius)
{
    struct Case { double radius; int voxels; };
    // The radius is inclusive: 1.0 takes the centre and its 6 face neighbours, 1.5 adds the 12
    // voxels at distance 1.41, 1.8 the 8 at 1.73, and 2.0 the 6 at exactly 2. Both 0.5 and -1.0
    // leave just the centre voxel.
    const Case cases[] = {{1.0, 7}, {1.5, 19}, {1.8, 27}, {0.5, 1}, {-1.0, 1}, {2.0, 33}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        std::vector<char> src(343, 0), dst(343, 9);
        src[DistAt(3, 3, 3, 7, 7)] = 2;
        const CCube<int> all(0, 0, 0, 7, 7, 7);
        ImgDilation3D(src.data(), 7, 7, 7, all, dst.data(), 7, 7, 7, all, 2, c.radius);
        EXPECT_EQ(std::count(dst.begin(), dst.end(), char(2)), c.voxels);
        EXPECT_EQ(std::count(dst.begin(), dst.end(), char(0)), 343 - c.voxels);
    }
    // Set voxels do not spread; nothing outside the destination region is written.
    std::vector<char> src(27, 0), dst(size_t(5) * 5 * 5, 7);
    src[0] = 2;  // corner of a 3 x 3 x 3 source
    ImgDilation3D(src.data(), 3, 3, 3, CCube<int>(0, 0, 0, 3, 3, 3), dst.data(), 5, 5, 5, CCube<int>(1, 1, 1, 4, 4, 4),
                  2, 1.0);
    // The voxel itself plus one neighbour toward higher x, y and z; the other three fall outside.
    EXPECT_EQ(std::count(dst.begin(), dst.end(), char(2)), 4);  // the cross clipped to the region
    EXPECT_EQ(std::count(dst.begin(), dst.end(), char(7)), 125 - 27);
}
