// The vectorised and threaded volume kernels against their plain forms, bit for bit, on random
// volumes, regions and levels, in every dispatch and thread mode.
#include "Volume/IsoSurface.h"
#include "Volume/Morphing.h"
#include "Volume/VolumeLabeling.h"
#include "Volume/VolumeReference.h"
#include "Volume/VolumeResize.h"

#include "Foundation/FastPathModes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

using namespace QOR;

namespace {

// Smooth blobs plus noise over the type's range, with a few of the type's extremes (the largest
// marks a missing sample) sprinkled in.
template <class T>
std::vector<T> FastPathVolume(int w, int h, int d, std::mt19937& rng, T lo, T hi, bool extremes)
{
    std::vector<T> v(size_t(w) * size_t(h) * size_t(d));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double cx = unit(rng) * w, cy = unit(rng) * h, cz = unit(rng) * d, r = 2 + unit(rng) * std::max(w, h);
    const double span = double(hi) - double(lo);
    for (int z = 0; z < d; ++z)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double q = ((x - cx) * (x - cx) + (y - cy) * (y - cy) + (z - cz) * (z - cz)) / (r * r);
                const double s = std::clamp(1.0 - 0.5 * q + 0.3 * (unit(rng) - 0.5), 0.0, 1.0);
                v[size_t(x) + size_t(w) * (size_t(y) + size_t(h) * size_t(z))] = T(double(lo) + s * span);
            }
    if (extremes)
        for (int k = 0; k < 6; ++k)
            v[rng() % v.size()] = Testing::SpecialSample<T>(rng);
    return v;
}

template <class T>
void IsoSurfaceAgainstReference(unsigned seed, T lo, T hi)
{
    std::mt19937 rng(seed);
    auto uniform = [&](int a, int b) { return a + int(rng() % unsigned(b - a + 1)); };
    for (int trial = 0; trial < 6; ++trial) {
        SCOPED_TRACE(trial);
        const int w = uniform(1, 23), h = uniform(1, 19), d = uniform(1, 41);
        const auto vol = FastPathVolume<T>(w, h, d, rng, lo, hi, trial % 2 == 1);
        const CCube<int> region(uniform(-2, 3), uniform(-2, 3), uniform(-2, 3), w - uniform(-2, 3), h - uniform(-2, 3),
                                d - uniform(-2, 3));
        const T level = T(double(lo) + (0.2 + 0.6 * (rng() % 100) / 100.0) * (double(hi) - double(lo)));
        std::vector<float> want, got;
        const int64_t n = ImgIsoSurfaceReference(vol.data(), w, h, d, region, level, &want);
        for (const Testing::FastPathMode& m : Testing::kFastPathModes) {
            SCOPED_TRACE(testing::Message() << "baseline " << m.baseline << ", threads " << m.threads << ", "
                                            << sizeof(T) << "-byte voxels");
            Testing::FastPathModeGuard guard(m);
            got.assign(3, 1.0f);
            ASSERT_EQ(ImgIsoSurface(vol.data(), w, h, d, region, level, &got), n);
            ASSERT_EQ(got.size(), want.size());
            EXPECT_EQ(Testing::FirstDifference(got, want), got.size());
        }
    }
}

}  // namespace

TEST(VolumeFastPath, IsoSurfaceOfEveryVoxelType)
{
    IsoSurfaceAgainstReference<unsigned char>(1, 0, 255);
    IsoSurfaceAgainstReference<char>(2, -128, 127);
    IsoSurfaceAgainstReference<unsigned short>(3, 0, 65535);
    IsoSurfaceAgainstReference<long>(4, -100000, 100000);
}

// With a memory limit that the triangles just fit, the fast form forms the crossing cells again
// for writing them instead of keeping them from the counting: the same triangles either way.
TEST(VolumeFastPath, IsoSurfaceNearTheMemoryLimit)
{
    std::mt19937 rng(5);
    for (int trial = 0; trial < 4; ++trial) {
        SCOPED_TRACE(trial);
        const int w = 18 + trial, h = 15, d = 21;
        const auto vol = FastPathVolume<unsigned char>(w, h, d, rng, 0, 255, trial % 2 == 1);
        const CCube<int> region(0, 0, 0, w, h, d);
        std::vector<float> want, got;
        const int64_t n = ImgIsoSurfaceReference(vol.data(), w, h, d, region, (unsigned char)120, &want);
        ASSERT_GT(n, 0);
        for (const Testing::FastPathMode& m : Testing::kFastPathModes) {
            SCOPED_TRACE(testing::Message() << "baseline " << m.baseline << ", threads " << m.threads);
            Testing::FastPathModeGuard guard(m);
            SetIsoSurfaceMemoryLimit(uint64_t(n) * sizeof(float));
            const int64_t made = ImgIsoSurface(vol.data(), w, h, d, region, (unsigned char)120, &got);
            SetIsoSurfaceMemoryLimit(0);
            ASSERT_EQ(made, n);
            EXPECT_EQ(Testing::FirstDifference(got, want), got.size());
        }
    }
}

namespace {

// One labelling of vol against the voxel scan in every dispatch and thread mode: random source
// and destination regions, the given connectivity and size limits, labels, counts and boxes.
void LabelingModesAgainstVoxelScan(const std::vector<unsigned char>& vol, int w, int h, int d, std::mt19937& rng,
                                   unsigned char threshold, int c, int minSize, int maxSize)
{
    auto uniform = [&](int a, int b) { return a + int(rng() % unsigned(b - a + 1)); };
    const CCube<int> region(uniform(-2, 5), uniform(-2, 2), uniform(-2, 2), w - uniform(-2, 5), h - uniform(-2, 2),
                            d - uniform(-2, 2));
    const int dw = std::max(1, w + uniform(-3, 4)), dh = h + uniform(0, 3), dd = d + uniform(0, 3);
    const CCube<int> dregion(uniform(0, 3), uniform(0, 2), uniform(0, 2), dw, dh, dd);
    const auto pred = bind2nd(std::greater<unsigned char>(), threshold);
    std::vector<unsigned short> want(size_t(dw) * size_t(dh) * size_t(dd), 9999), got;
    std::vector<CCube<int>> wantCubes, gotCubes;
    std::vector<int> wantCounts, gotCounts;
    const int n = ImgLabeling3DReference(vol.data(), w, h, d, region, want.data(), dw, dh, dd, dregion, pred, c,
                                         minSize, maxSize, &wantCubes, &wantCounts);
    for (const Testing::FastPathMode& m : Testing::kFastPathModes) {
        SCOPED_TRACE(testing::Message() << "baseline " << m.baseline << ", threads " << m.threads);
        Testing::FastPathModeGuard guard(m);
        got.assign(want.size(), 9999);
        ASSERT_EQ(ImgLabeling3D(vol.data(), w, h, d, region, got.data(), dw, dh, dd, dregion, pred, c, minSize,
                                maxSize, &gotCubes, &gotCounts),
                  n);
        EXPECT_EQ(got, want);
        EXPECT_EQ(gotCounts, wantCounts);
        ASSERT_EQ(gotCubes.size(), wantCubes.size());
        for (size_t k = 0; k < gotCubes.size(); ++k)
            EXPECT_TRUE(gotCubes[k] == wantCubes[k]) << k;
    }
}

}  // namespace

// Random masks of several densities (noise, blobs), widths across the 64-voxel words, random
// source and destination regions, every connectivity, size limits.
TEST(VolumeFastPath, LabelingAgainstTheVoxelScan)
{
    std::mt19937 rng(77);
    auto uniform = [&](int a, int b) { return a + int(rng() % unsigned(b - a + 1)); };
    for (int trial = 0; trial < 24; ++trial) {
        SCOPED_TRACE(trial);
        const int w = uniform(1, 140), h = uniform(1, 12), d = uniform(1, 14);
        const auto vol = FastPathVolume<unsigned char>(w, h, d, rng, 0, 255, trial % 3 == 0);
        const unsigned char threshold = (unsigned char)uniform(60, 200);
        LabelingModesAgainstVoxelScan(vol, w, h, d, rng, threshold, uniform(-1, 3), trial % 4 == 1 ? 3 : 0,
                                      trial % 4 == 2 ? 40 : 0);
    }
}

// Voxel noise: runs of a voxel or two with gaps of one between, so that runs of neighbouring
// rows often meet only at a corner or across a one-voxel gap, in slabs thin enough for every
// thread count to cut them. Per case the share of passing voxels (percent) and the connectivity.
TEST(VolumeFastPath, LabelingOfNoiseAgainstTheVoxelScan)
{
    struct Case { int percent; int c; };
    const Case cases[] = {{20, 0}, {50, 0}, {75, 0}, {30, 1}, {50, 1}, {75, 1}, {50, -1}, {50, 2}};
    std::mt19937 rng(78);
    auto uniform = [&](int a, int b) { return a + int(rng() % unsigned(b - a + 1)); };
    for (const Case& k : cases)
        for (int trial = 0; trial < 6; ++trial) {
            SCOPED_TRACE(testing::Message() << k.percent << "% passing, connectivity " << k.c << ", trial " << trial);
            const int w = uniform(1, 200), h = uniform(1, 9), d = uniform(1, 17);
            std::vector<unsigned char> vol(size_t(w) * size_t(h) * size_t(d));
            for (unsigned char& v : vol)
                v = int(rng() % 100) < k.percent ? 200 : 10;
            LabelingModesAgainstVoxelScan(vol, w, h, d, rng, 100, k.c, trial % 3 == 1 ? 2 : 0, trial % 3 == 2 ? 6 : 0);
        }
}

// The area average read row by row against ResampleXYZ over the volume itself: random values,
// some rows all zeros (which the row form skips), random extents and shrink factors.
TEST(VolumeFastPath, ResampleByRowsAgainstTheVolume)
{
    std::mt19937 rng(79);
    auto uniform = [&](int a, int b) { return a + int(rng() % unsigned(b - a + 1)); };
    for (int trial = 0; trial < 18; ++trial) {
        SCOPED_TRACE(trial);
        const int w = uniform(2, 90), h = uniform(2, 30), d = uniform(2, 30);
        const int nx = uniform((w + 2) / 3, w - 1), ny = uniform((h + 2) / 3, h - 1), nz = uniform((d + 2) / 3, d - 1);
        std::vector<unsigned char> vol(size_t(w) * size_t(h) * size_t(d));
        std::vector<bool> zeroRow(size_t(h) * size_t(d));
        for (size_t r = 0; r < zeroRow.size(); ++r) {
            zeroRow[r] = rng() % 3 == 0;
            // Random values; 127 or 0 at random; or whole rows of 127, whose blocks sum to 127
            // times the block's area up to the last bit, where the truncation is most sensitive.
            for (int x = 0; x < w; ++x) {
                const unsigned value = trial % 3 == 0 ? rng() % 256 : trial % 3 == 1 ? 127 * (rng() % 2) : 127;
                vol[r * size_t(w) + size_t(x)] = zeroRow[r] ? 0 : (unsigned char)value;
            }
        }
        std::vector<unsigned char> want(size_t(nx) * size_t(ny) * size_t(nz)), got;
        ResampleXYZ(vol.data(), w, h, d, CCube<int>(0, 0, 0, w, h, d), want.data(), nx, ny, nz,
                    CCube<int>(0, 0, 0, nx, ny, nz));
        const std::function<const unsigned char*(int, int)> row = [&](int y, int z) -> const unsigned char* {
            const size_t r = size_t(z) * size_t(h) + size_t(y);
            return zeroRow[r] ? nullptr : vol.data() + r * size_t(w);
        };
        for (const Testing::FastPathMode& m : Testing::kFastPathModes) {
            SCOPED_TRACE(testing::Message() << "baseline " << m.baseline << ", threads " << m.threads);
            Testing::FastPathModeGuard guard(m);
            got.assign(want.size(), 1);
            ResampleXYZRows(row, w, h, d, got.data(), nx, ny, nz);
            EXPECT_EQ(got, want);
        }
    }
}

// The morph's surface against the one of the carved and padded block: float photos and signed
// 8-bit letters, blobs of random sizes and sides, every sampling gap from 1 (no resampling) up
// and windows 1 to 3.
TEST(VolumeFastPath, MorphingAgainstTheCarvedBlock)
{
    std::mt19937 rng(80);
    auto uniform = [&](int a, int b) { return a + int(rng() % unsigned(b - a + 1)); };
    auto blobs = [&](int w, int h, auto value) {
        std::vector<decltype(value)> img(size_t(w) * size_t(h), decltype(value)(0));
        for (int k = uniform(1, 3); k > 0; --k) {
            const double cx = uniform(w / 4, 3 * w / 4), cy = uniform(h / 4, 3 * h / 4);
            const double rx = uniform(w / 5 + 1, w / 2), ry = uniform(h / 5 + 1, h / 2);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if ((x - cx) * (x - cx) / (rx * rx) + (y - cy) * (y - cy) / (ry * ry) < 1)
                        img[size_t(y) * size_t(w) + size_t(x)] = value;
        }
        return img;
    };
    int surfaces = 0;
    for (int trial = 0; trial < 16; ++trial) {
        SCOPED_TRACE(trial);
        const int w1 = uniform(12, 70), h1 = uniform(12, 60), w2 = uniform(12, 70), h2 = uniform(12, 60);
        const int gap = uniform(1, 5), window = uniform(1, 3);
        const bool differ = trial % 4 != 3;
        std::vector<float> want, got;
        bool made = false;
        if (trial % 2 == 0) {
            const auto a = blobs(w1, h1, 200.0f), b = blobs(w2, h2, 90.5f);
            made = ImgMorphingReference<float>(a.data(), w1, h1, CRect<int>(0, 0, w1, h1), b.data(), w2, h2,
                                               CRect<int>(1, 0, w2, h2 - 1), differ, gap, window, &want);
            for (const Testing::FastPathMode& m : Testing::kFastPathModes) {
                SCOPED_TRACE(testing::Message() << "baseline " << m.baseline << ", threads " << m.threads);
                Testing::FastPathModeGuard guard(m);
                EXPECT_EQ(ImgMorphing<float>(a.data(), w1, h1, CRect<int>(0, 0, w1, h1), b.data(), w2, h2,
                                             CRect<int>(1, 0, w2, h2 - 1), differ, gap, window, &got),
                          made);
                ASSERT_EQ(got.size(), want.size());
                EXPECT_EQ(Testing::FirstDifference(got, want), got.size());
            }
        } else {
            const auto a = blobs(w1, h1, char(-100)), b = blobs(w2, h2, char(100));
            made = ImgMorphingReference<char>(a.data(), w1, h1, CRect<int>(0, 0, w1, h1), b.data(), w2, h2,
                                              CRect<int>(0, 0, w2, h2), differ, gap, window, &want);
            for (const Testing::FastPathMode& m : Testing::kFastPathModes) {
                SCOPED_TRACE(testing::Message() << "baseline " << m.baseline << ", threads " << m.threads);
                Testing::FastPathModeGuard guard(m);
                EXPECT_EQ(ImgMorphing<char>(a.data(), w1, h1, CRect<int>(0, 0, w1, h1), b.data(), w2, h2,
                                            CRect<int>(0, 0, w2, h2), differ, gap, window, &got),
                          made);
                ASSERT_EQ(got.size(), want.size());
                EXPECT_EQ(Testing::FirstDifference(got, want), got.size());
            }
        }
        surfaces += made ? 1 : 0;
    }
    EXPECT_GE(surfaces, 14);   // the blobs nearly always leave a solid
}
