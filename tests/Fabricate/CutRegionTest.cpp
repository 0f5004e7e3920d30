#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include "CutFixtures.h"
#include "Fabricate/CutRegion.h"
#include "Fabricate/PlaneSplit.h"

using namespace QOR;
using namespace CutFixtures;

namespace {

const CPt3D<float> kUp(0, 0, 1), kAt2(0, 0, 2);

// A square in the cut plane z = 2 around (cx, 0.5).
std::vector<CPt3D<float>> RegionAround(float cx)
{
    return {{cx - 0.8f, -0.5f, 2}, {cx + 0.8f, -0.5f, 2}, {cx + 0.8f, 1.5f, 2}, {cx - 0.8f, 1.5f, 2}};
}

double Vol(const CMesh<float>& m) { return m.Volume(); }

}  // namespace

TEST(CutRegion, RegionLimitsTheCutToItsRings)
{
    const CMesh<float> u = MeshOf(UShape());
    ASSERT_TRUE(Closed(u));
    std::vector<CMesh<float>> pieces;
    // Every ring: the tops of both arms come off.
    EXPECT_EQ(Split(u, kUp, kAt2, false, true, true, false, nullptr, 0, &pieces, nullptr), 3);

    // Only the left arm: its top is the one first-side piece; the right arm stays whole.
    const std::vector<CPt3D<float>> left = RegionAround(0.5f);
    ASSERT_EQ(Split(u, kUp, kAt2, false, true, true, false, left.data(), int(left.size()), &pieces, nullptr), 2);
    EXPECT_TRUE(Closed(pieces[0]) && Closed(pieces[1]));
    EXPECT_NEAR(Vol(pieces[0]), 1.0, 1e-5);
    EXPECT_NEAR(Vol(pieces[1]), 6.0, 1e-5);
    EXPECT_LT(pieces[0].box.x1, 1.5f);

    const std::vector<CPt3D<float>> right = RegionAround(2.5f);
    ASSERT_EQ(Split(u, kUp, kAt2, false, true, true, false, right.data(), int(right.size()), &pieces, nullptr), 2);
    EXPECT_GT(pieces[0].box.x0, 1.5f);

    // A region that holds no ring fails the cut.
    const std::vector<CPt3D<float>> away = RegionAround(9.0f);
    EXPECT_EQ(Split(u, kUp, kAt2, false, true, true, false, away.data(), int(away.size()), &pieces, nullptr), -1);
    EXPECT_TRUE(pieces.empty());
}

TEST(CutRegion, ResidualCutsAreDropped)
{
    std::vector<CMesh<float>> pieces;
    // The right arm ends 0.2 above the plane: its top is a residual bit and stays on.
    const CMesh<float> shortArm = MeshOf(UShape(2.2f));
    ASSERT_EQ(Split(shortArm, kUp, kAt2, false, false, true, false, nullptr, 0, &pieces, nullptr), 2);
    EXPECT_NEAR(Vol(pieces[0]), 1.0, 1e-5);
    EXPECT_NEAR(Vol(pieces[1]), 5.2, 1e-5);
    // An arm top as large as the main one is cut as well.
    const CMesh<float> equal = MeshOf(UShape());
    EXPECT_EQ(Split(equal, kUp, kAt2, false, false, true, false, nullptr, 0, &pieces, nullptr), 3);
}

TEST(CutRegion, RegionTestAndSideFlip)
{
    const std::vector<CPt3D<float>> region = RegionAround(0.5f);
    const std::vector<CPt3D<float>> inside{{0.2f, 0.2f, 2}, {0.8f, 0.2f, 2}, {0.8f, 0.8f, 2}};
    const std::vector<CPt3D<float>> crossing{{0.2f, 0.2f, 2}, {3, 0.2f, 2}, {0.8f, 0.8f, 2}};
    const std::vector<CPt3D<float>> outside{{5, 5, 2}, {6, 5, 2}, {6, 6, 2}};
    EXPECT_EQ(RegionContains(inside.data(), 3, true, region.data(), 4), 1);
    EXPECT_EQ(RegionContains(crossing.data(), 3, true, region.data(), 4), 2);
    EXPECT_EQ(RegionContains(outside.data(), 3, true, region.data(), 4), 0);

    // A piece's vertices flip side in the mesh, whatever order the mesh holds them in; one on the
    // plane keeps 0, cut points are ignored.
    const CMesh<float> sorted = MeshOf(MeshFixtures::Box(0, 0, 0, 1, 1, 1));
    std::vector<float> partSoup = MeshFixtures::Box(0, 0, 0.5f, 1, 1, 1);
    const CMesh<float> part = MeshOf(Joined(partSoup, MeshFixtures::Box(0, 0, 0, 1, 1, 0.25f)));
    for (const CMesh<float>& box : {sorted, ReversedVertexOrder(sorted)}) {
        std::vector<char> sides(box.vertices.size());
        for (size_t i = 0; i < sides.size(); ++i) sides[i] = box.vertices[i].pos.z > 0 ? 1 : 0;
        ReverseVertexSign(VerticesByPosition(box), part, &sides);
        for (size_t i = 0; i < sides.size(); ++i) EXPECT_EQ(sides[i], box.vertices[i].pos.z > 0 ? -1 : 0);
    }
    const CMesh<float>& box = sorted;
    std::vector<char> sides(box.vertices.size());
    for (size_t i = 0; i < sides.size(); ++i) sides[i] = box.vertices[i].pos.z > 0 ? -1 : 0;

    // Rings without two pieces never index a piece: nothing moves.
    std::vector<int> removed{7};
    std::vector<char> untouched(sides);
    RemoveResidual(box, 1, {box}, {}, {{-1, -1}, {0, -1}}, &removed, &untouched);
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(untouched, sides);
}

// The contours a piece touches: each list at most once, in list order, an empty list never,
// whatever order the points come in and however often a corner recurs.
TEST(CutRegion, TouchedIdsAreTheListsAtAPiecesCorners)
{
    const CMesh<float> box = MeshOf(MeshFixtures::Box(0, 0, 0, 1, 1, 1));
    const std::vector<CPt3D<float>> far{{5, 5, 5}, {6, 5, 5}}, twice{{1, 1, 1}, {0.5f, 0, 0}, {1, 1, 1}, {0, 0, 0}},
        corner{{0, 1, 1}}, empty;
    const std::vector<std::span<const CPt3D<float>>> lists{far, twice, empty, corner, far};
    const std::vector<std::pair<CPt3D<float>, uint32_t>> byPosition = PointsByPosition(lists);
    ASSERT_EQ(byPosition.size(), 9u);
    EXPECT_TRUE(std::is_sorted(byPosition.begin(), byPosition.end()));
    std::vector<uint32_t> ids{7};
    TouchedIds(byPosition, box, &ids);
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 3}));
    TouchedIds(byPosition, CMesh<float>(), &ids);
    EXPECT_TRUE(ids.empty());
}

// A mesh moved or scaled after its build may hold its vertices out of the build's order: the
// residual cut still moves the pieces it means, and gives the pieces of the same mesh in order.
TEST(CutRegion, ResidualCutsOfAMeshInAnyVertexOrder)
{
    for (const float rightTop : {2.2f, 3.0f}) {
        SCOPED_TRACE(rightTop);
        const CMesh<float> u = MeshOf(UShape(rightTop));
        const CMesh<float> reordered = ReversedVertexOrder(u);
        std::vector<CMesh<float>> expected, pieces;
        const int count = Split(u, kUp, kAt2, false, false, true, false, nullptr, 0, &expected, nullptr);
        ASSERT_EQ(Split(reordered, kUp, kAt2, false, false, true, false, nullptr, 0, &pieces, nullptr), count);
        for (size_t i = 0; i < pieces.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(ExactlyClosed(pieces[i]));
            EXPECT_NEAR(Vol(pieces[i]), Vol(expected[i]), 1e-5);
            EXPECT_EQ(pieces[i].box.x0, expected[i].box.x0);
            EXPECT_EQ(pieces[i].box.z1, expected[i].box.z1);
        }
    }
}

TEST(CutRegion, DoubleMeshRegionsAndResidualCuts)
{
    // The U in double coordinates: a region keeps the cut of the ring inside it, a region without
    // a ring fails, and a residual arm top stays on when not every ring is cut.
    const CMesh<double> u = MeshOf<double>(UShape());
    const CPt3D<double> up(0, 0, 1), at2(0, 0, 2);
    std::vector<CMesh<double>> pieces;
    EXPECT_EQ(Split(u, up, at2, false, true, true, false, nullptr, 0, &pieces, nullptr), 3);
    struct Case { float cx; int count; bool leftTop; };
    const Case cases[] = {{0.5f, 2, true}, {2.5f, 2, false}, {9.0f, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cx);
        const std::vector<CPt3D<float>> f = RegionAround(c.cx);
        std::vector<CPt3D<double>> region;
        for (const auto& p : f) region.emplace_back(p.x, p.y, p.z);
        ASSERT_EQ(Split(u, up, at2, false, true, true, false, region.data(), int(region.size()), &pieces, nullptr),
                  c.count);
        if (c.count < 0) {
            EXPECT_TRUE(pieces.empty());
            continue;
        }
        EXPECT_TRUE(Closed(pieces[0]) && Closed(pieces[1]));
        EXPECT_NEAR(pieces[0].Volume(), 1.0, 1e-9);
        EXPECT_NEAR(pieces[1].Volume(), 6.0, 1e-9);
        EXPECT_EQ(pieces[0].box.x1 < 1.5, c.leftTop);
    }
    ASSERT_EQ(Split(MeshOf<double>(UShape(2.2f)), up, at2, false, false, true, false, nullptr, 0, &pieces, nullptr), 2);
    EXPECT_NEAR(pieces[0].Volume(), 1.0, 1e-9);
    EXPECT_NEAR(pieces[1].Volume(), 5.2, 1e-6);
}
