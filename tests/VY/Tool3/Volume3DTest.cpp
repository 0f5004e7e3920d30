// The volume work of the 3D filter and geometry commands without a window: the threshold and
// label bytes, the filters against direct sums, labeling, filling, boundary, distance map and
// watershed on small fixtures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "Foundation/SmallFunctions.h"
#include "VY/VY3DFilter.h"

using QOR::CImg3D;

namespace {

CImg3D<unsigned char> Random3DVolume(int w, int h, int d, unsigned seed)
{
    CImg3D<unsigned char> v(w, h, d);
    std::mt19937 gen(seed);
    for (int i = 0; i < v.Volume(); ++i)
        v[i] = static_cast<unsigned char>(gen() & 0xff);
    return v;
}

int Index3D(const CImg3D<unsigned char>& v, int x, int y, int z)
{
    return x + v.Width() * (y + v.Height() * z);
}

// Voxels of value inside the ball of radius r around (cx, cy, cz).
void AddBall3D(CImg3D<unsigned char>* v, double cx, double cy, double cz, double r, unsigned char value)
{
    for (int z = 0; z < v->Depth(); ++z)
        for (int y = 0; y < v->Height(); ++y)
            for (int x = 0; x < v->Width(); ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) + (z - cz) * (z - cz) <= r * r)
                    (*v)[Index3D(*v, x, y, z)] = value;
}

TEST(VY3DFilter, ThresholdAndLabelBytes)
{
    const int thresholds[][2] = {{300, 44}, {-12, 244}, {127, 127}, {0, 0}, {256, 0}, {-1, 255}};
    for (const auto& t : thresholds)
        EXPECT_EQ(VY3DThresholdByte(t[0]), t[1]) << t[0];
    const unsigned labels[][2] = {{0, 0}, {1, 1}, {255, 255}, {256, 1}, {300, 45}, {510, 255}, {511, 1}};
    for (const auto& l : labels)
        EXPECT_EQ(VY3DLabelByte(l[0]), l[1]) << l[0];
    for (unsigned l = 1; l <= 65535; ++l)
        ASSERT_NE(VY3DLabelByte(l), 0) << "object " << l << " drawn as background";
    EXPECT_DOUBLE_EQ(VY3DDistanceRatio(0.5, 2.0), 4.0);
    EXPECT_DOUBLE_EQ(VY3DDistanceRatio(0.0, 2.0), 2.0);
    EXPECT_DOUBLE_EQ(VY3DDistanceRatio(-1.0, 3.0), 3.0);
}

TEST(VY3DFilter, MeanAndVarianceAgainstDirectSums)
{
    const int w = 9, h = 7, d = 6;
    const CImg3D<unsigned char> src = Random3DVolume(w, h, d, 11);
    for (const int n : {2, 3, 4}) {
        CImg3D<unsigned char> mean(w, h, d), var(w, h, d);
        ASSERT_EQ(VY3DMean(src, n, &mean), EVY3DResult::Done);
        ASSERT_EQ(VY3DVariance(src, n, &var), EVY3DResult::Done);
        // The direct variances first, for the map's top.
        std::vector<long> direct(size_t(src.Volume()));
        for (int z = 0; z < d; ++z)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    double sum = 0, sq = 0;
                    int count = 0;
                    for (int c = std::max(0, z - (n - 1) / 2); c <= std::min(d - 1, z + n / 2); ++c)
                        for (int b = std::max(0, y - (n - 1) / 2); b <= std::min(h - 1, y + n / 2); ++b)
                            for (int a = std::max(0, x - (n - 1) / 2); a <= std::min(w - 1, x + n / 2); ++a) {
                                const double v = src[Index3D(src, a, b, c)];
                                sum += v;
                                sq += v * v;
                                ++count;
                            }
                    const int i = Index3D(src, x, y, z);
                    ASSERT_EQ(mean[i], static_cast<unsigned char>(long(sum / count))) << n << " " << x << y << z;
                    direct[size_t(i)] = count > 1 ? long((sq - sum * sum / count) / (count - 1)) : 0;
                }
        const long half = std::max(*std::max_element(direct.begin(), direct.end()) / 2, 1L);
        for (size_t i = 0; i < direct.size(); ++i) {
            const long want = direct[i] >= half ? 255 : direct[i] * 255 / half;
            ASSERT_NEAR(var[int(i)], want, 1) << n << " voxel " << i;
        }
    }
    // A constant volume has no variance.
    const CImg3D<unsigned char> flat(6, 5, 4, 77);
    CImg3D<unsigned char> var(6, 5, 4, 9);
    ASSERT_EQ(VY3DVariance(flat, 3, &var), EVY3DResult::Done);
    for (int i = 0; i < var.Volume(); ++i)
        ASSERT_EQ(var[i], 0);
}

TEST(VY3DFilter, GaussInsideTheVolumeAgainstDirectSums)
{
    const int w = 20, h = 18, d = 16, n = 5, r = (n - 1) / 2;
    const CImg3D<unsigned char> src = Random3DVolume(w, h, d, 5);
    CImg3D<unsigned char> out(w, h, d);
    VY3DGauss(src, n, &out);
    const std::vector<float> k = VY3DGaussKernel(n);
    float sum = 0;
    for (int i = 0; i < n; ++i) {
        EXPECT_FLOAT_EQ(k[size_t(i)] * 1, k[size_t(n - 1 - i)]);
        sum += k[size_t(i)];
    }
    EXPECT_NEAR(sum, 1.0f, 1e-6);
    EXPECT_NEAR(k[0] / k[size_t(r)], QOR::Gauss(2, n * n / 18.4), 1e-6);
    // The three passes in turn, each truncated to bytes, at the voxels every pass reaches.
    std::vector<double> a(size_t(src.Volume())), b(a.size());
    for (int i = 0; i < src.Volume(); ++i)
        a[size_t(i)] = src[i];
    const int step[3] = {1, w, w * h};
    const int size[3] = {w, h, d};
    for (int axis = 0; axis < 3; ++axis) {
        b = a;
        for (int z = 0; z < d; ++z)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int pos[3] = {x, y, z};
                    if (pos[axis] < r || pos[axis] >= size[axis] - n / 2)
                        continue;
                    const int i = x + w * (y + h * z);
                    double s = 0;
                    for (int t = 0; t < n; ++t)
                        s += k[size_t(t)] * a[size_t(i + (t - r) * step[axis])];
                    b[size_t(i)] = std::trunc(s);
                }
        a = b;
    }
    for (int z = 2 * r; z < d - 2 * r; ++z)
        for (int y = 2 * r; y < h - 2 * r; ++y)
            for (int x = 2 * r; x < w - 2 * r; ++x)
                ASSERT_NEAR(out[Index3D(out, x, y, z)], a[size_t(Index3D(out, x, y, z))], 1) << x << "," << y << "," << z;
    // A kernel longer than the depth allows leaves z alone: the volume is filtered in x and y only.
    const CImg3D<unsigned char> thin = Random3DVolume(40, 40, 6, 8);
    CImg3D<unsigned char> thinOut(40, 40, 6);
    VY3DGauss(thin, 5, &thinOut);
    CImg3D<unsigned char> slice(40, 40, 1), sliceOut(40, 40, 1);
    std::copy(thin.Ptr() + 3 * 1600, thin.Ptr() + 4 * 1600, slice.Ptr());
    VY3DGauss(slice, 5, &sliceOut);
    EXPECT_TRUE(std::equal(sliceOut.Ptr(), sliceOut.Ptr() + 1600, thinOut.Ptr() + 3 * 1600));
}

TEST(VY3DFilter, LabelingConnectivitySizesAndManyObjects)
{
    // Two voxels touching by an edge only, one by a face, a separate block of 8.
    CImg3D<unsigned char> v(10, 10, 10, 0);
    v[Index3D(v, 1, 1, 1)] = 200;
    v[Index3D(v, 2, 2, 1)] = 200;
    v[Index3D(v, 2, 2, 2)] = 200;
    for (int z = 6; z < 8; ++z)
        for (int y = 6; y < 8; ++y)
            for (int x = 6; x < 8; ++x)
                v[Index3D(v, x, y, z)] = 45;
    struct Case {
        int t, c, smin, smax, count;
    };
    const Case cases[] = {
        {127, 0, 0, 0, 2},  // faces: the diagonal voxel stands alone, the 45s are background
        {127, 1, 0, 0, 1},  // 26 neighbours join it
        {300, 0, 0, 0, 3},  // 300 acts as 44: the block of 45 becomes an object
        {300, 1, 4, 0, 1},  // objects below 4 voxels dropped, no upper limit
        {300, 1, 3, 0, 2},  // the 3-voxel object is kept at a minimum of 3
        {300, 1, 0, 5, 1},  // above 5 voxels dropped
        {-12, 1, 0, 0, 0},  // -12 acts as 244: nothing is above it
    };
    for (const Case& c : cases) {
        CImg3D<unsigned char> out(10, 10, 10, 9);
        bool memory = false;
        ASSERT_EQ(VY3DLabel(v, c.t, c.c, c.smin, c.smax, &out, &memory), c.count) << c.t << " " << c.c;
        EXPECT_TRUE(memory);
        std::set<int> seen;
        for (int i = 0; i < out.Volume(); ++i)
            seen.insert(out[i]);
        EXPECT_EQ(int(seen.size()) - 1, c.count) << "labels shown, background included";
    }
    // 300 separate voxels: every one visible, none shown as background.
    CImg3D<unsigned char> many(40, 40, 1, 0);
    for (int i = 0; i < 300; ++i)
        many[(i / 20) * 2 * 40 + (i % 20) * 2] = 255;
    CImg3D<unsigned char> out(40, 40, 1);
    bool memory = false;
    ASSERT_EQ(VY3DLabel(many, 127, 1, 0, 0, &out, &memory), 300);
    int visible = 0;
    for (int i = 0; i < out.Volume(); ++i)
        visible += out[i] != 0;
    EXPECT_EQ(visible, 300);
    EXPECT_EQ(out[(299 / 20) * 2 * 40 + (299 % 20) * 2], 300 - 255);
}

TEST(VY3DFilter, FillingStopsAtItsWalls)
{
    // A hollow box with walls of 200 and an inside of 50; the seed inside.
    CImg3D<unsigned char> v(8, 8, 8, 50);
    for (int z = 1; z < 7; ++z)
        for (int y = 1; y < 7; ++y)
            for (int x = 1; x < 7; ++x)
                if (x == 1 || x == 6 || y == 1 || y == 6 || z == 1 || z == 6)
                    v[Index3D(v, x, y, z)] = 200;
    struct Case {
        int f;
        double boundary;
        bool insideOnly;
    };
    const Case cases[] = {
        {127, 0.5, true},    // walls >= 127: the box holds
        {127, -0.5, false},  // walls <= 127: the 50s are walls, the seed itself is one: nothing filled
        {200, 0, true},      // walls == 200
        {-56, 1, true},      // -56 acts as 200
    };
    for (const Case& c : cases) {
        CImg3D<unsigned char> work = v;
        VY3DFill(&work, c.f, c.boundary, 0, 3, 3, 3);
        const unsigned char f = VY3DThresholdByte(c.f);
        for (int z = 0; z < 8; ++z)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    const int i = Index3D(v, x, y, z);
                    const bool inside = x > 1 && x < 6 && y > 1 && y < 6 && z > 1 && z < 6;
                    const unsigned char want = c.insideOnly && inside ? f : v[i];
                    ASSERT_EQ(work[i], want) << c.f << " " << c.boundary << " at " << x << y << z;
                }
    }
}

TEST(VY3DFilter, BoundaryDistanceAndWatershed)
{
    // A solid 4-cube: its boundary is everything but the 2-cube inside.
    CImg3D<unsigned char> cube(8, 8, 8, 0);
    for (int z = 2; z < 6; ++z)
        for (int y = 2; y < 6; ++y)
            for (int x = 2; x < 6; ++x)
                cube[Index3D(cube, x, y, z)] = 255;
    CImg3D<unsigned char> edge(8, 8, 8, 7);
    VY3DBoundary(cube, 127, &edge);
    int on = 0;
    for (int i = 0; i < edge.Volume(); ++i) {
        ASSERT_TRUE(edge[i] == 0 || edge[i] == 255);
        on += edge[i] == 255;
    }
    EXPECT_EQ(on, 64 - 8);
    EXPECT_EQ(edge[Index3D(edge, 3, 3, 3)], 0);

    // Distance map of a ball: 255 at the centre, 0 at the farthest corner, rising inward.
    CImg3D<unsigned char> ball(21, 21, 21, 0);
    AddBall3D(&ball, 10, 10, 10, 7, 200);
    CImg3D<unsigned char> dist(21, 21, 21);
    ASSERT_EQ(VY3DDistance(ball, 127, 1.0, &dist), EVY3DResult::Done);
    EXPECT_EQ(dist[Index3D(dist, 10, 10, 10)], 255);
    EXPECT_EQ(dist[0], 0);
    for (int x = 11; x <= 20; ++x)
        EXPECT_LE(dist[Index3D(dist, x, 10, 10)], dist[Index3D(dist, x - 1, 10, 10)]) << x;
    // Without any object voxel every distance is the same: the map is flat, without a failure.
    CImg3D<unsigned char> empty(6, 6, 6, 0), emptyOut(6, 6, 6, 9);
    ASSERT_EQ(VY3DDistance(empty, 127, 1.0, &emptyOut), EVY3DResult::Done);
    EXPECT_EQ(*std::max_element(emptyOut.Ptr(), emptyOut.Ptr() + 216),
              *std::min_element(emptyOut.Ptr(), emptyOut.Ptr() + 216));

    // Two touching balls split into two basins; one ball stays one.
    CImg3D<unsigned char> pair(40, 24, 24, 0);
    AddBall3D(&pair, 12, 12, 12, 8, 255);
    AddBall3D(&pair, 26, 12, 12, 8, 255);
    CImg3D<unsigned char> basins(40, 24, 24);
    bool memory = false;
    ASSERT_EQ(VY3DWatershed(pair, 127, 1.0, 50, &basins, &memory), 2);
    EXPECT_TRUE(memory);
    EXPECT_NE(basins[Index3D(basins, 8, 12, 12)], basins[Index3D(basins, 30, 12, 12)]);
    EXPECT_NE(basins[Index3D(basins, 8, 12, 12)], 0);
    EXPECT_EQ(basins[0], 0);
    ASSERT_EQ(VY3DWatershed(ball, 127, 1.0, 50, &dist, &memory), 1);
}

}  // namespace
