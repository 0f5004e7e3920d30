#include "Pack/PackCb.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace QOR;

namespace {

// Every placed cuboid inside its W x H x D bin, no two of one bin overlapping, sizes kept.
void ExpectValid(const CPackCb& p, const std::vector<CSize3D<int>>& sizes, int W, int H, int D)
{
    std::vector<CPt2D<int>> binOf;
    std::vector<CCube<int>> cubes;
    p.GetPackedInfo(&binOf, &cubes);
    const CCube<int> bin(0, 0, 0, W, H, D);
    for (size_t i = 0; i < cubes.size(); ++i) {
        if (binOf[i].y < 0)
            continue;
        EXPECT_EQ(cubes[i] & bin, cubes[i]);
        const CSize3D<int>& s = sizes[size_t(binOf[i].x)];
        EXPECT_EQ(cubes[i].Depth(), s.depth);
        EXPECT_EQ(cubes[i].Width() * cubes[i].Height(), s.width * s.height);
        for (size_t j = 0; j < i; ++j)
            if (binOf[j].y == binOf[i].y) {
                EXPECT_TRUE((cubes[i] & cubes[j]).IsEmpty()) << i << " and " << j;
            }
    }
}

}  // namespace

TEST(PackCb, CuboidsFillABox)
{
    // A 40 x 30 x 40 box cut into a 20-deep block under two layers of two slabs each, the
    // slabs given in mixed orientations about z.
    const std::vector<CSize3D<int>> sizes = {{40, 20, 10}, {40, 10, 10}, {10, 40, 10}, {20, 40, 10}, {40, 30, 20}};
    for (EPackSequence seq : {ePackVolume, ePackArea, ePackDepth, ePackInput}) {
        SCOPED_TRACE(int(seq));
        CPackCb p;
        p.Pack(seq, 40, 30, 40, sizes.data(), int(sizes.size()));
        ExpectValid(p, sizes, 40, 30, 40);
        std::vector<std::vector<CCube<int>>> perBin;
        p.GetPackedCb(&perBin);
        EXPECT_EQ(int(perBin.size()), p.GetNumBin());
        size_t listed = 0;
        for (const auto& b : perBin)
            listed += b.size();
        EXPECT_EQ(listed, sizes.size());
        EXPECT_EQ(p.GetNumBin(), 1);
        EXPECT_DOUBLE_EQ(p.GetUsage(), 1.0);
    }
}

TEST(PackCb, TurnsAboutZAndSkipsMisfits)
{
    const std::vector<CSize3D<int>> sizes = {{70, 10, 10}, {10, 10, 120}, {5, 5, 5}};
    CPackCb p;
    p.Pack(ePackInput, 60, 100, 100, sizes.data(), int(sizes.size()));
    std::vector<CPt2D<int>> binOf;
    std::vector<CCube<int>> cubes;
    p.GetPackedInfo(&binOf, &cubes);
    EXPECT_EQ(binOf[0].y, 0);
    EXPECT_EQ(cubes[0].Width(), 10);
    EXPECT_EQ(cubes[0].Height(), 70);
    EXPECT_EQ(cubes[0].LTF(), CPt3D<int>(0, 0, 0));  // the first item opens bin 0 at the origin
    EXPECT_EQ(binOf[1].y, -1);
    EXPECT_EQ(binOf[2].y, 0);
    EXPECT_EQ(cubes[2].z0, 0);
    EXPECT_DOUBLE_EQ(p.GetUsage(), (7000.0 + 125.0) / (60.0 * 100 * 100));
    p.Pack(ePackInput, 60, 100, 100, nullptr, 3);  // keeps the previous job
    EXPECT_EQ(p.GetNumBin(), 1);
}

TEST(PackCb, RandomCuboidsDoNotOverlap)
{
    std::mt19937 rng(3);
    std::vector<CSize3D<int>> sizes;
    for (int i = 0; i < 150; ++i)
        sizes.emplace_back(5 + int(rng() % 60), 5 + int(rng() % 60), 5 + int(rng() % 60));
    CPackCb p;
    p.Pack(ePackVolume, 300, 200, 100, sizes.data(), int(sizes.size()));
    ExpectValid(p, sizes, 300, 200, 100);
    EXPECT_GT(p.GetUsage(), 0.4);
}
