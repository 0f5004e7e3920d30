#include "Volume/VolumeWatershed.h"
#include "Volume/VolumeDistance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace QOR;

namespace {

size_t ShedAt(int x, int y, int z, int w, int h) { return size_t(x) + size_t(w) * (size_t(y) + size_t(h) * z); }

// The distance map of two balls of radii r1 and r2 whose centres lie on the x axis.
std::vector<long> TwoBalls(int w, int h, int d, double c1, double r1, double c2, double r2)
{
    std::vector<unsigned char> v(size_t(w) * h * d, 0);
    for (int z = 0; z < d; ++z)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double dy = y - h / 2, dz = z - d / 2;
                const double a = (x - c1) * (x - c1) + dy * dy + dz * dz;
                const double b = (x - c2) * (x - c2) + dy * dy + dz * dz;
                if (a <= r1 * r1 || b <= r2 * r2)
                    v[ShedAt(x, y, z, w, h)] = 255;
            }
    std::vector<long> dist(v.size());
    const CCube<int> all(0, 0, 0, w, h, d);
    ImgDistTrans3D(v.data(), w, h, d, all, dist.data(), w, h, d, all, bind2nd(std::greater<unsigned char>(), 127),
                   1.0);
    return dist;
}

int Watershed(const std::vector<long>& src, int w, int h, int d, int conn, int minVolume,
              std::vector<unsigned short>* labels)
{
    labels->assign(src.size(), 999);
    const CCube<int> all(0, 0, 0, w, h, d);
    return ImgWatershed3D(src.data(), w, h, d, all, labels->data(), w, h, d, all, conn, minVolume);
}

}  // namespace

TEST(VolumeWatershed, TwoBallsSplitAtTheNeck)
{
    const int w = 30, h = 15, d = 15;
    const std::vector<long> dist = TwoBalls(w, h, d, 8, 6, 18, 5.5);
    std::vector<unsigned short> labels;
    // Survivors are numbered in increasing seed id, the reverse of the raster order of the groups.
    ASSERT_EQ(Watershed(dist, w, h, d, 3, 1, &labels), 2);
    EXPECT_EQ(labels[ShedAt(8, 7, 7, w, h)], 2);
    EXPECT_EQ(labels[ShedAt(18, 7, 7, w, h)], 1);
    EXPECT_EQ(labels[ShedAt(2, 7, 7, w, h)], 2);
    EXPECT_EQ(labels[ShedAt(23, 7, 7, w, h)], 1);
    EXPECT_EQ(labels[ShedAt(12, 7, 7, w, h)], 2);  // on the larger ball's side of the neck
    EXPECT_EQ(labels[ShedAt(14, 7, 7, w, h)], 1);
    const long smaller = std::count(labels.begin(), labels.end(), 1);
    const long larger = std::count(labels.begin(), labels.end(), 2);
    EXPECT_LT(smaller, larger);
    for (size_t i = 0; i < dist.size(); ++i)
        ASSERT_EQ(labels[i] == 0, dist[i] < 0) << i;  // every object voxel labelled, background 0

    // A minimum volume above the smaller ball's basin keeps only the larger seed; above both
    // basins it still keeps the larger one.
    for (int minVolume : {int(smaller + larger) / 2, 100000}) {
        ASSERT_EQ(Watershed(dist, w, h, d, 3, minVolume, &labels), 1) << minVolume;
        EXPECT_EQ(labels[ShedAt(18, 7, 7, w, h)], 1);
    }
}

TEST(VolumeWatershed, GroupingOfMaximaAndPlateaus)
{
    // One bar of object voxels along x with two plateaus of maxima three voxels apart.
    const int w = 10, h = 5, d = 5;
    std::vector<long> src(size_t(w) * h * d, -100);
    const long profile[8] = {1, 2, 5, 3, 3, 5, 2, 1};
    for (int z = 1; z <= 3; ++z)
        for (int y = 1; y <= 3; ++y)
            for (int x = 1; x <= 8; ++x)
                src[ShedAt(x, y, z, w, h)] = profile[x - 1];
    std::vector<unsigned short> labels;
    EXPECT_EQ(Watershed(src, w, h, d, 3, 1, &labels), 1);
    EXPECT_EQ(Watershed(src, w, h, d, 1, 1, &labels), 2);
    EXPECT_EQ(labels[ShedAt(3, 2, 2, w, h)], 2);
    EXPECT_EQ(labels[ShedAt(6, 2, 2, w, h)], 1);
    EXPECT_EQ(labels[ShedAt(0, 0, 0, w, h)], 0);
    // A single plateau is one seed and floods the whole object.
    std::vector<long> flat(size_t(w) * h * d, 7);
    EXPECT_EQ(Watershed(flat, w, h, d, 0, 1, &labels), 1);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), 1), long(flat.size()));
    // No object: 0 and the region cleared.
    std::vector<long> none(size_t(w) * h * d, -1);
    EXPECT_EQ(Watershed(none, w, h, d, 0, 1, &labels), 0);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), 0), long(none.size()));
}

TEST(VolumeWatershed, ShiftedDestinationRegion)
{
    const int w = 8, h = 6, d = 6;
    std::vector<long> src(size_t(w) * h * d, -5);
    for (int x = 2; x <= 5; ++x)
        src[ShedAt(x, 3, 3, w, h)] = 10 - std::abs(x - 3);
    std::vector<unsigned short> dst(size_t(10) * 10 * 10, 77);
    const int n = ImgWatershed3D(src.data(), w, h, d, CCube<int>(0, 0, 0, w, h, d), dst.data(), 10, 10, 10,
                                 CCube<int>(1, 2, 3, 10, 10, 10), 1, 1);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(dst[ShedAt(2 + 1, 3 + 2, 3 + 3, 10, 10)], 1);
    EXPECT_EQ(dst[ShedAt(5 + 1, 3 + 2, 3 + 3, 10, 10)], 1);
    EXPECT_EQ(dst[ShedAt(1 + 1, 3 + 2, 3 + 3, 10, 10)], 0);
    EXPECT_EQ(dst[ShedAt(0, 0, 0, 10, 10)], 77);
    EXPECT_EQ(std::count(dst.begin(), dst.end(), 77), 1000 - w * h * d);
}

TEST(VolumeWatershed, SeedLimitFailsBeforeWriting)
{
    // One object whose voxels with all coordinates even are isolated maxima: 15 x 17 x 257 =
    // 65535 seeds, one more than fit.
    const int w = 30, h = 34, d = 514;
    std::vector<long> src(size_t(w) * h * d, 0);
    for (int z = 0; z < d; z += 2)
        for (int y = 0; y < h; y += 2)
            for (int x = 0; x < w; x += 2)
                src[ShedAt(x, y, z, w, h)] = 1;
    std::vector<unsigned short> labels(src.size(), 4);
    testing::internal::CaptureStderr();
    const CCube<int> all(0, 0, 0, w, h, d);
    EXPECT_EQ(ImgWatershed3D(src.data(), w, h, d, all, labels.data(), w, h, d, all, 1, 1), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[ImgWatershed3D] The number of seeds has exceeded the capacity of T2\n");
    EXPECT_TRUE(std::all_of(labels.begin(), labels.end(), [](unsigned short v) { return v == 4; }));
}
