#include "Pack/PackMesh.h"

#include <gtest/gtest.h>

#include <vector>

using namespace QOR;

// ---- Free voxel regions -------------------------------------------------------------------

TEST(PackMeshSpace, FitsCutsAndRelabelsRuns)
{
    SMeshP part(0, 0);
    part.w = 3;
    part.h = 2;
    part.d = 2;
    const std::vector<char> full(12, 1);
    part.CalcSegm(full.data(), 3, 2, 2);
    EXPECT_EQ(part.volume, 12);

    SMeshS bin(0, 10, 6, 5);
    std::vector<SSegm3D> ranges;
    ASSERT_TRUE(bin.PackAt(part, 0, 0, &ranges));
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].start, 0);
    EXPECT_EQ(ranges[0].end, 7);
    std::vector<CPt3D<int>> pos;
    bin.GetAllPackPos(0, part, true, &pos);
    EXPECT_EQ(pos, (std::vector<CPt3D<int>>{{0, 0, 0}, {7, 0, 0}, {0, 4, 0}, {7, 4, 0}}));
    EXPECT_TRUE(bin.CanPack(part, true));

    // A part in the middle of the floor splits runs; the space stays one region reaching the floor.
    part.x = 4;
    part.y = 2;
    part.z = 0;
    std::vector<SMeshS> out;
    SMeshS cut = bin;
    cut.Update(part, true, &out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].volume, 300 - 12);
    EXPECT_EQ(out[0].segX.size(), size_t(30 + 4));

    // A part spanning the whole floor leaves the space above it, which no longer reaches the
    // floor: given up with floor placement, kept without.
    SMeshP slab(1, 0);
    slab.w = 10;
    slab.h = 6;
    slab.d = 1;
    const std::vector<char> layer(60, 1);
    slab.CalcSegm(layer.data(), 10, 6, 1);
    SMeshS a(0, 10, 6, 5), b(0, 10, 6, 5);
    a.Update(slab, true, &out);
    EXPECT_TRUE(out.empty());
    b.Update(slab, false, &out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].box, CCube<int>(0, 0, 1, 10, 6, 5));

    // A wall across y splits the bin into two regions; corner contact does not join runs.
    SMeshP wall(2, 0);
    wall.w = 10;
    wall.h = 1;
    wall.d = 5;
    const std::vector<char> sheet(50, 1);
    wall.CalcSegm(sheet.data(), 10, 1, 5);
    wall.y = 2;
    SMeshS c(0, 10, 6, 5);
    c.Update(wall, false, &out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].volume, 150);
    EXPECT_EQ(out[1].volume, 100);

    // The gap measures of a part in a corner of an empty bin: no gap on the near sides.
    std::vector<char> grid;
    SMeshS empty(0, 10, 6, 5);
    part.x = part.y = part.z = 0;
    EXPECT_DOUBLE_EQ(empty.Distance(grid, 5, 5, part), 0.0);
}
