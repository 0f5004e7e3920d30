#include "Volume/VolumeRegistration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace QOR;

namespace {

size_t RegAt(int x, int y, int z, int w, int h) { return size_t(x) + size_t(w) * (size_t(y) + size_t(h) * z); }

std::vector<unsigned char> Noise(int w, int h, int d, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<unsigned char> v(size_t(w) * h * d);
    for (auto& x : v)
        x = static_cast<unsigned char>(rng() & 255);
    return v;
}

// A smooth blob pattern, so that coarse sampling still points to the right place.
std::vector<unsigned char> Blobs(int w, int h, int d)
{
    std::vector<unsigned char> v(size_t(w) * h * d);
    for (int z = 0; z < d; ++z)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                v[RegAt(x, y, z, w, h)] = static_cast<unsigned char>(
                    127 + 60 * std::sin(x * 0.31) * std::cos(y * 0.23) + 60 * std::sin(z * 0.41 + x * 0.07));
    return v;
}

// Copies the block of the source at p with extents s into a fresh volume of those extents.
std::vector<unsigned char> Cut(const std::vector<unsigned char>& v, int w, int h, CPt3D<int> p, CPt3D<int> s)
{
    std::vector<unsigned char> out;
    for (int z = 0; z < s.z; ++z)
        for (int y = 0; y < s.y; ++y)
            for (int x = 0; x < s.x; ++x)
                out.push_back(v[RegAt(p.x + x, p.y + y, p.z + z, w, h)]);
    return out;
}

}  // namespace

TEST(VolumeMatch, FindsTheTemplateExactlyAndCoarseToFine)
{
    const int n = 20;
    const CCube<int> all(0, 0, 0, n, n, n);
    const std::vector<unsigned char> noise = Noise(n, n, n, 3);
    const std::vector<unsigned char> part = Cut(noise, n, n, CPt3D<int>(7, 3, 11), CPt3D<int>(5, 6, 4));
    CPt3D<int> pos(-1, -1, -1);
    float score = 0;
    ImgMatch3D(noise.data(), n, n, n, all, part.data(), 5, 6, 4, CCube<int>(0, 0, 0, 5, 6, 4), 1, 1, 1, &pos,
               &score);
    EXPECT_TRUE(pos == CPt3D<int>(7, 3, 11));
    EXPECT_FLOAT_EQ(score, 1.0f);

    const int m = 40;
    const std::vector<unsigned char> blobs = Blobs(m, m, m);
    // The true corner lies on the first pass's grid; the finer passes must keep it.
    const std::vector<unsigned char> piece = Cut(blobs, m, m, CPt3D<int>(16, 9, 20), CPt3D<int>(12, 12, 12));
    ImgMatch3D(blobs.data(), m, m, m, CCube<int>(0, 0, 0, m, m, m), piece.data(), 12, 12, 12,
               CCube<int>(0, 0, 0, 12, 12, 12), 4, 3, 5, &pos, &score);
    EXPECT_TRUE(pos == CPt3D<int>(16, 9, 20)) << pos.x << " " << pos.y << " " << pos.z;
    EXPECT_FLOAT_EQ(score, 1.0f);
}

TEST(VolumeMatch, SingleCandidateConstantDataAndRefusals)
{
    const int n = 8;
    const std::vector<unsigned char> noise = Noise(n, n, n, 5);
    const std::vector<unsigned char> part = Cut(noise, n, n, CPt3D<int>(2, 2, 2), CPt3D<int>(3, 3, 3));
    CPt3D<int> pos(-1, -1, -1);
    float score = 5;
    // A template as large as the search region: the one candidate is the region's corner.
    ImgMatch3D(noise.data(), n, n, n, CCube<int>(1, 2, 3, 4, 5, 6), part.data(), 3, 3, 3,
               CCube<int>(0, 0, 0, 3, 3, 3), 1, 1, 1, &pos, &score);
    EXPECT_TRUE(pos == CPt3D<int>(1, 2, 3));
    // A constant template scores 0 everywhere: the first candidate wins.
    const std::vector<unsigned char> flat(27, 9);
    ImgMatch3D(noise.data(), n, n, n, CCube<int>(2, 1, 1, 8, 8, 8), flat.data(), 3, 3, 3,
               CCube<int>(0, 0, 0, 3, 3, 3), 2, 2, 2, &pos, &score);
    EXPECT_TRUE(pos == CPt3D<int>(2, 1, 1));
    EXPECT_EQ(score, 0.0f);
    // Search smaller than the template, or an empty region: nothing written.
    pos = CPt3D<int>(7, 7, 7);
    score = 0.5f;
    ImgMatch3D(noise.data(), n, n, n, CCube<int>(0, 0, 0, 2, 8, 8), part.data(), 3, 3, 3,
               CCube<int>(0, 0, 0, 3, 3, 3), 1, 1, 1, &pos, &score);
    ImgMatch3D(noise.data(), n, n, n, CCube<int>(0, 0, 0, 8, 8, 8), part.data(), 3, 3, 3,
               CCube<int>(2, 0, 0, 1, 3, 3), 1, 1, 1, &pos, &score);
    EXPECT_TRUE(pos == CPt3D<int>(7, 7, 7));
    EXPECT_EQ(score, 0.5f);
}

TEST(VolumeMatch, PassWithoutAnyWinnerEndsTheSearch)
{
    // Sampled every second voxel the template rises (0, 1) and every candidate window falls, so
    // each coarse candidate scores exactly -1 and the pass writes no position. A finer pass
    // centred on the caller's position (inside the range) would find windows above -1.
    const unsigned char templ[4] = {0, 5, 1, 9};
    const unsigned char search[9] = {90, 3, 80, 50, 70, 7, 60, 20, 1};
    CPt3D<int> pos(5, 0, 0);
    float score = 3;
    ImgMatch3D(search, 9, 1, 1, CCube<int>(0, 0, 0, 9, 1, 1), templ, 4, 1, 1, CCube<int>(0, 0, 0, 4, 1, 1), 2, 1, 1,
               &pos, &score);
    EXPECT_TRUE(pos == CPt3D<int>(5, 0, 0));
    EXPECT_EQ(score, -1.0f);
    // With steps 1 the same data does have a best window.
    ImgMatch3D(search, 9, 1, 1, CCube<int>(0, 0, 0, 9, 1, 1), templ, 4, 1, 1, CCube<int>(0, 0, 0, 4, 1, 1), 1, 1, 1,
               &pos, &score);
    EXPECT_GT(score, -1.0f);
}

TEST(VolumeMotion, RefusesBadGridsWithoutTouchingOutputs)
{
    const std::vector<unsigned char> v(size_t(8) * 8 * 4, 1);
    const CCube<int> all(0, 0, 0, 8, 8, 4);
    for (CPt3D<int> grid : {CPt3D<int>(0, 2, 2), CPt3D<int>(2, 9, 2), CPt3D<int>(2, 2, 5)}) {
        std::vector<CPt3D<int>> centres(2), motions(3);
        std::vector<float> scores(4, 2.0f);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(ImgMotion3D(v.data(), 8, 8, 4, all, v.data(), 8, 8, 4, all, 3, 3, 3, 1, 1, 1, 1, 1, 1, 3, 3,
                                 3, 1, 1, 1, 1, 1, 1, grid.x, grid.y, grid.z, &centres, &motions, &scores));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "[ImgMotion3D] Error: nWinX<1 || nWinX>nCw || nWinY<1 || nWinY>nCh || nWinZ<1 || nWinZ>nCd\n");
        EXPECT_EQ(centres.size(), 2u);
        EXPECT_EQ(motions.size(), 3u);
        EXPECT_EQ(scores, std::vector<float>(4, 2.0f));
    }
}

TEST(VolumeMotion, RecoversAShiftAndCentresOneNode)
{
    const int n = 24;
    const CCube<int> all(0, 0, 0, n, n, n);
    const std::vector<unsigned char> second = Noise(n, n, n, 11);
    // The first volume holds the second shifted by (2, -1, 1).
    std::vector<unsigned char> first(second.size(), 0);
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const int sx = x - 2, sy = y + 1, sz = z - 1;
                if (sx >= 0 && sy < n && sz >= 0)
                    first[RegAt(x, y, z, n, n)] = second[RegAt(sx, sy, sz, n, n)];
            }
    for (int shifted : {0, 1}) {
        SCOPED_TRACE(shifted);
        const std::vector<unsigned char>& one = shifted ? first : second;
        std::vector<CPt3D<int>> centres, motions;
        std::vector<float> scores;
        ASSERT_TRUE(ImgMotion3D(one.data(), n, n, n, all, second.data(), n, n, n, all, 9, 9, 9, 3, 3, 3, 1, 1, 1,
                                7, 7, 7, 2, 2, 2, 1, 1, 1, 3, 3, 3, &centres, &motions, &scores));
        ASSERT_EQ(motions.size(), 27u);
        const CPt3D<int> expected = shifted ? CPt3D<int>(2, -1, 1) : CPt3D<int>(0, 0, 0);
        for (size_t i = 0; i < 27; ++i) {
            // Shifted, blocks at the high x and z and the low y have no counterpart in the first volume.
            if (shifted && (i % 3 == 2 || (i / 3) % 3 == 0 || i / 9 == 2))
                continue;
            EXPECT_TRUE(motions[i] == expected) << i << ": " << motions[i].x << " " << motions[i].y << " "
                                                << motions[i].z;
            EXPECT_FLOAT_EQ(scores[i], 1.0f) << i;
        }
        EXPECT_TRUE(centres[13] == CPt3D<int>(12, 12, 12));
    }

    std::vector<CPt3D<int>> centres, motions;
    std::vector<float> scores;
    const CCube<int> part(2, 3, 4, 13, 20, 10);
    ASSERT_TRUE(ImgMotion3D(second.data(), n, n, n, part, second.data(), n, n, n, part, 5,
                            5, 5, 2, 2, 2, 1, 1, 1, 5, 5, 5, 1, 1, 1, 1, 1, 1, 1, 1, 1, &centres, &motions, &scores));
    ASSERT_EQ(centres.size(), 1u);
    EXPECT_TRUE(centres[0] == CPt3D<int>(2 + 5, 3 + 8, 4 + 2));
    EXPECT_TRUE(motions[0] == CPt3D<int>(0, 0, 0));
}
