/*
 * These tests nest triangle meshes into voxel bins with CPackMesh and check the result from the
 * caller's side. Settings come first, then the meshes, then Pack calls that each take a number of
 * parts. In the reported info, x is the mesh's index in adding order, y its bin (negative when
 * unplaced) and z its number of quarter turns. Placed rebuilds each pose from these values, and
 * the first test voxelises the result to find shared cells.
 */
#include "Pack/PackMesh.h"

#include "Volume/Voxelise.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace QOR;

namespace {

std::vector<float> BoxMesh(float w, float h, float d)
{
    // Twelve triangles of three vertices with three coordinates each make 108 floats.
    std::vector<float> v(108);
    CCube<float>(0, 0, 0, w, h, d).GetTri(v.data());
    return v;
}

std::vector<float> Tetra(float s)
{
    const float p[4][3] = {{0, 0, 0}, {s, 0, 0}, {0, s, 0}, {0, 0, s}};
    // Each face is wound so that its normal points out of the solid.
    const int f[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    std::vector<float> v;
    for (const auto& t : f)
        for (int k : t)
            v.insert(v.end(), p[k], p[k] + 3);
    return v;
}

// The caller's view: turned orientation times by (x, y) -> (-y, x), bounding box moved to pos.
std::vector<float> Placed(std::vector<float> v, int orientation, CPt3D<int> pos)
{
    for (int t = 0; t < orientation; ++t)
        for (size_t k = 0; k < v.size(); k += 3) {
            // The old x is kept because v[k] is overwritten before the new y is formed from it.
            const float x = v[k];
            v[k] = -v[k + 1];
            v[k + 1] = x;
        }
    // The minimum is taken after the turns, since they move the mesh off its old corner: one turn
    // takes an x by y box of 5 x 3 from 0..5 by 0..3 to -3..0 by 0..5.
    float lo[3] = {v[0], v[1], v[2]};
    for (size_t i = 0; i < v.size(); ++i)
        lo[i % 3] = std::min(lo[i % 3], v[i]);
    const int p[3] = {pos.x, pos.y, pos.z};
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = v[i] - lo[i % 3] + float(p[i % 3]);
    return v;
}

}  // namespace

// ---- Mesh nesting -------------------------------------------------------------------------

TEST(PackMesh, MeshesNestedIntoABoxDoNotIntersect)
{
    std::mt19937 rng(4);
    std::vector<std::vector<float>> meshes;
    for (int i = 0; i < 14; ++i) {
        if (i % 3 == 2)
            meshes.push_back(Tetra(float(6 + rng() % 8)));
        else
            meshes.push_back(BoxMesh(float(4 + rng() % 12), float(3 + rng() % 8), float(2 + rng() % 9)));
    }
    struct Case { bool turn, floor; double d, e; };
    const Case cases[] = {{true, true, 1, 0}, {true, false, 0, 2}, {false, true, 2, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        const int X = 40, Y = 30, Z = 20;
        CPackMesh<float> p;
        p.SetPackingInfo(ePackVolume, X, Y, Z, c.turn, c.floor, c.d, c.e);
        for (const std::vector<float>& m : meshes)
            p.AddMesh(m.data(), int(m.size()));
        ASSERT_EQ(p.Count(), int(meshes.size()));
        // A request for zero parts must not open a bin.
        p.Pack(0);
        EXPECT_EQ(p.GetNumBin(), 0);
        // Placing one part per call checks that the job carries on correctly from one call to the
        // next.
        for (int k = 0; k < p.Count(); ++k)
            p.Pack(1);
        std::vector<CPt3D<int>> info, pos;
        p.GetPackedInfo(&info, &pos);
        // One grid per bin records which part holds each cell, with -1 for a free one.
        std::vector<std::vector<int>> owner(size_t(p.GetNumBin()), std::vector<int>(size_t(X) * Y * Z, -1));
        std::vector<char> grid(size_t(X) * Y * Z);
        const CCube<int> all(0, 0, 0, X, Y, Z);
        for (size_t k = 0; k < info.size(); ++k) {
            ASSERT_GE(info[k].y, 0) << "part " << info[k].x << " was not placed";
            if (!c.turn) {
                EXPECT_EQ(info[k].z, 0);
            }
            if (c.floor) {
                EXPECT_EQ(pos[k].z, 0);
            }
            // The wall distance is rounded to whole cells and applies to x and y only; in z a part
            // may use the full height.
            const int m = int(c.d + 0.5);
            EXPECT_GE(pos[k].x, m);
            EXPECT_GE(pos[k].y, m);
            const std::vector<float> v = Placed(meshes[size_t(info[k].x)], info[k].z, pos[k]);
            for (size_t i = 0; i < v.size(); ++i)
                EXPECT_LE(v[i], float(i % 3 == 0 ? X - m : i % 3 == 1 ? Y - m : Z));
            ImgMaskMesh<char>(grid.data(), X, Y, Z, all, v.data(), int(v.size()), true);
            std::vector<int>& own = owner[size_t(info[k].y)];
            int shared = 0;
            for (size_t i = 0; i < grid.size(); ++i) {
                if (grid[i] <= 0)
                    continue;
                // The earlier owner is tested before the cell is claimed, otherwise each part
                // would count its own cells as shared.
                shared += own[i] >= 0;
                own[i] = int(k);
            }
            EXPECT_EQ(shared, 0) << "part " << info[k].x << " intersects another";
        }
        EXPECT_GT(p.GetUsage(), 0.0);
        EXPECT_LE(p.GetUsage(), 1.0);
        p.Pack(1);  // nothing left
    }
}

TEST(PackMesh, KeepsCallerVerticesAndSkipsMisfits)
{
    CPackMesh<float> p;
    p.SetPackingInfo(ePackVolume, 20, 20, 20, true, true, 0, 0);
    p.SetPackingInfo(ePackVolume, 4, 20, 20, true, true, 2, 0);  // 2 * 2 + 1 > 4: ignored
    const std::vector<float> big = BoxMesh(500, 500, 500);
    std::vector<float> small = BoxMesh(5, 3, 2);
    // Moving the box off the origin makes any shift done in place on the caller's vertices visible
    // in the comparison with copy.
    for (float& f : small)
        f += 7.5f;
    const std::vector<float> copy = small;
    p.AddMesh(big.data(), int(big.size()));  // far larger than the bin: no grid sized for it
    p.AddMesh(small.data(), int(small.size()));
    // An empty mesh still takes an index, so the reported indices keep matching the order of the
    // AddMesh calls.
    p.AddMesh(nullptr, 0);
    EXPECT_EQ(small, copy);
    EXPECT_EQ(p.Count(), 3);
    p.Pack(3);
    std::vector<CPt3D<int>> info, pos;
    p.GetPackedInfo(&info, &pos);
    int placed = 0;
    for (const CPt3D<int>& i : info) {
        // Only mesh 1, the small box, may have a bin; the oversized and the empty mesh are
        // reported as unplaced.
        EXPECT_EQ(i.y >= 0, i.x == 1);
        placed += i.y >= 0;
    }
    EXPECT_EQ(placed, 1);
    EXPECT_EQ(p.GetNumBin(), 1);
    // Only the placed part counts: its voxel box (6 x 4 x 3) over the 20^3 bin.
    EXPECT_NEAR(p.GetUsage(), 72.0 / 8000.0, 1e-12);
}
