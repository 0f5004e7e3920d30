/*
 * Tests how a region with holes becomes one outline by adding bridges from the holes to the outer
 * rim. Along with the outline comes a list of pairs, the rim number and the vertex index in that
 * rim, where rim 0 is the outer one and hole k has number k + 1. The helpers check a result from
 * two sides: the pairs must name the right vertices, and triangulating the outline must reproduce
 * the region's area. One joining method picks the closest pair and can fail; the other sends a ray
 * from the rightmost hole, and the combined call falls back to it.
 */
#include "Geom2D/RimCombine.h"
#include "Geom2D/Triangulate.h"

#include "Geom2D/TestShapes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace QOR;
using QOR::Test::Square;

namespace {

// Every outline vertex is the region vertex its pair names.
template <class T>
void ExpectPairsMatch(const CRing2D<T>& r, const std::vector<CPt2D<T>>& out, const std::vector<CPt2D<int>>& idx)
{
    // Stops here on a length mismatch, because the loop reads both lists by the same index.
    ASSERT_EQ(out.size(), idx.size());
    for (size_t k = 0; k < out.size(); ++k) {
        const std::vector<CPt2D<T>>& rim = idx[k].x == 0 ? r.ORim() : r.IRim(idx[k].x - 1);
        ASSERT_LT(idx[k].y, static_cast<int>(rim.size()));
        EXPECT_EQ(out[k], rim[idx[k].y]) << k;
    }
}

// The joined outline triangulates into exactly the region's area.
template <class T>
void ExpectTriangulatesToArea(const CRing2D<T>& r, const std::vector<CPt2D<T>>& out)
{
    std::vector<int> tris;
    const int nt = TriangulatePolygon(out.data(), static_cast<int>(out.size()), &tris);
    // Repeated bridge vertices count as ordinary ones, so a sound outline of n vertices still
    // gives n - 2 triangles.
    EXPECT_EQ(nt, static_cast<int>(out.size()) - 2);
    // Absolute areas are added so that overlapping or flipped triangles enlarge the sum instead of
    // cancelling out. Area2 is twice the area, hence the division at the end.
    double sum = 0;
    for (size_t t = 0; t < tris.size(); t += 3)
        sum += std::fabs(Area2(out[tris[t]], out[tris[t + 1]], out[tris[t + 2]]));
    EXPECT_NEAR(sum / 2, r.Area(), 1e-6 * r.Area());
}

}  // namespace

TEST(RimCombine, NoHolesGivesTheOuterRim)
{
    CRing2D<float> r(Square<float>(0, 0, 10, 10));
    std::vector<CPt2D<float>> out;
    std::vector<CPt2D<int>> idx;
    EXPECT_TRUE(r.CombineRim_Algo1(&out, &idx));
    EXPECT_EQ(out, r.ORim());
    EXPECT_EQ(idx, (std::vector<CPt2D<int>>{{0, 0}, {0, 1}, {0, 2}, {0, 3}}));
    // A degenerate outer rim is given alone, whatever the holes.
    CRing2D<float> flat(std::vector<CPt2D<float>>{{0, 0}, {10, 0}});
    // Two points enclose nothing, so the hole is dropped rather than bridged.
    flat.AddIRim(Square<float>(2, 2, 4, 4));
    flat.CombineRim(&out, &idx);
    EXPECT_EQ(out, flat.ORim());
}

TEST(RimCombine, OneHoleJoinedByTheClosestPair)
{
    // Holes may come in either direction; joining has to turn one that runs the same way as the
    // outer rim.
    for (bool sameDirection : {false, true}) {
        SCOPED_TRACE(sameDirection);
        CRing2D<double> r(Square<double>(0, 0, 10, 10));
        std::vector<CPt2D<double>> hole = Square<double>(6, 6, 8, 8);
        if (!sameDirection)
            std::reverse(hole.begin(), hole.end());
        r.AddIRim(hole);
        std::vector<CPt2D<double>> out;
        std::vector<CPt2D<int>> idx;
        ASSERT_TRUE(r.CombineRim_Algo1(&out, &idx));
        // A bridge is walked there and back, so both its ends appear twice: 4 outer vertices, 4 of
        // the hole and 2 repeats. Here it joins (8, 8) to (10, 10), about 2.8 apart.
        ASSERT_EQ(out.size(), 4u + 4u + 2u);
        EXPECT_EQ(std::count(out.begin(), out.end(), CPt2D<double>(10, 10)), 2);
        EXPECT_EQ(std::count(out.begin(), out.end(), CPt2D<double>(8, 8)), 2);
        ExpectPairsMatch(r, out, idx);
        // The hole runs against the outer rim.
        std::vector<CPt2D<double>> holePart;
        for (size_t k = 0; k < out.size(); ++k)
            if (idx[k].x == 1)
                holePart.push_back(out[k]);
        // The last hole point repeats the one where the bridge arrived; without it the hole's four
        // vertices remain.
        holePart.pop_back();
        // The signs of the two areas differ when the rims run in opposite directions, which makes
        // the product negative.
        EXPECT_LT(Area2(holePart.data(), 4) * Area2(r.ORim().data(), 4), 0);
        ExpectTriangulatesToArea(r, out);
    }
}

TEST(RimCombine, SecondBridgeFromTheSameOutlineVertex)
{
    CRing2D<float> r(Square<float>(0, 0, 100, 100));
    // The corner (100, 100) is the nearest outer vertex for both holes, about 42.4 from (70, 70)
    // and 8.5 from (97, 92), so that vertex may already be repeated when a second bridge looks for
    // it.
    r.AddIRim(Square<float>(60, 60, 70, 70));
    r.AddIRim(Square<float>(95, 90, 97, 92));
    std::vector<CPt2D<float>> out;
    std::vector<CPt2D<int>> idx;
    ASSERT_TRUE(r.CombineRim_Algo1(&out, &idx));
    EXPECT_EQ(out.size(), 4u + 8u + 4u);
    ExpectPairsMatch(r, out, idx);
    ExpectTriangulatesToArea(r, out);
}

TEST(RimCombine, CrossingBridgeFallsBackToTheRightmostHole)
{
    CRing2D<double> r(Square<double>(0, 0, 200, 200));
    r.AddIRim(Square<double>(40, 40, 45, 45));
    // A thin bar between the square hole and the corner (0, 0). The shortest link from the square
    // to the outer rim, (40, 40) to (0, 0), would cut through the bar near (32, 32).
    r.AddIRim(std::vector<CPt2D<double>>{{3, 60}, {60, 3}, {61, 4}, {4, 61}});
    std::vector<CPt2D<double>> out;
    std::vector<CPt2D<int>> idx;
    // Failure is reported through the return value, and the combined call below then matches the
    // ray method exactly.
    EXPECT_FALSE(r.CombineRim_Algo1(&out, &idx));
    r.CombineRim(&out, &idx);
    // Two holes of four vertices, each with two repeats from its bridge.
    EXPECT_EQ(out.size(), 4u + 6u + 6u);
    ExpectPairsMatch(r, out, idx);
    ExpectTriangulatesToArea(r, out);
    std::vector<CPt2D<double>> out2;
    std::vector<CPt2D<int>> idx2;
    r.CombineRim_Algo2(&out2, &idx2);
    EXPECT_EQ(out, out2);
    // The rightmost hole (the bar, hole 1) is joined first: its pairs come first in the outline.
    const auto firstHole = std::find_if(idx.begin(), idx.end(), [](const CPt2D<int>& p) { return p.x != 0; });
    ASSERT_NE(firstHole, idx.end());
    // Rim numbers start at 1 for holes, so hole 1 shows up as 2.
    EXPECT_EQ(firstHole->x, 2);
}

TEST(RimCombine, RayThroughAnOutlineVertexBridgesToIt)
{
    // The ray from the hole's rightmost vertex (6, 5) meets the outline exactly at (10, 5).
    CRing2D<float> r(std::vector<CPt2D<float>>{{0, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}});
    r.AddIRim(std::vector<CPt2D<float>>{{4, 4}, {6, 5}, {4, 6}});
    std::vector<CPt2D<float>> out;
    std::vector<CPt2D<int>> idx;
    r.CombineRim_Algo2(&out, &idx);
    // The ray ends on an existing vertex, so no extra point is made: 5 outer, 3 of the hole and 2
    // repeats. The hole takes places 3 to 6, and place 7 returns to the corner.
    ASSERT_EQ(out.size(), 5u + 3u + 2u);
    EXPECT_EQ(out[2], CPt2D<float>(10, 5));
    EXPECT_EQ(out[3], CPt2D<float>(6, 5));
    EXPECT_EQ(out[7], CPt2D<float>(10, 5));
    ExpectPairsMatch(r, out, idx);
    ExpectTriangulatesToArea(r, out);
}

// Every hole bridges to the diamond's right corner; the last one's ray runs exactly through that
// corner, which the earlier bridges repeated, and takes the copy whose wedge holds the hole, so
// no bridge crosses another.
TEST(RimCombine, RayThroughARepeatedBridgeVertexTakesItsWedge)
{
    // The choice among repeated vertices depends on which side is the inside, so both directions
    // of the outer rim are tried.
    for (bool reverse : {false, true}) {
        SCOPED_TRACE(reverse);
        std::vector<CPt2D<double>> outer = {{0, 50}, {50, 0}, {100, 50}, {50, 100}};
        if (reverse)
            std::reverse(outer.begin(), outer.end());
        CRing2D<double> r(outer);
        // Holes are joined by their rightmost x, here 60, 58 and 40, so the third one meets a
        // corner that two bridges have already repeated.
        r.AddIRim(std::vector<CPt2D<double>>{{60, 30}, {55, 25}, {50, 32}});
        r.AddIRim(std::vector<CPt2D<double>>{{58, 70}, {52, 75}, {50, 66}});
        r.AddIRim(std::vector<CPt2D<double>>{{40, 50}, {30, 45}, {30, 55}});
        std::vector<CPt2D<double>> out;
        std::vector<CPt2D<int>> idx;
        r.CombineRim_Algo2(&out, &idx);
        // Once from the rim itself and once more for each of the three bridges.
        EXPECT_EQ(std::count(out.begin(), out.end(), CPt2D<double>(100, 50)), 4);
        ExpectPairsMatch(r, out, idx);
        ExpectTriangulatesToArea(r, out);
    }
}

TEST(RimCombine, HorizontalRayCrossings)
{
    const std::vector<CPt2D<double>> pts = {{0, 0}, {10, 0}, {10, 10}, {5, 10}, {0, 10}};
    std::vector<CPt2D<double>> out;
    std::vector<int> edges;
    // The range in x comes first, then y. At y = 5 the line crosses edge 1 at x = 10 and the
    // closing edge 4 at x = 0.
    EXPECT_EQ(IntsecHLnPy(pts.data(), 5, true, &out, &edges, -1.0, 20.0, 5.0), 2);
    EXPECT_EQ(out, (std::vector<CPt2D<double>>{{10, 5}, {0, 5}}));
    EXPECT_EQ(edges, (std::vector<int>{1, 4}));
    // Along the line: the edge (10,10) -> (5,10) counts once at its start, (5,10) -> (0,10) once at its start.
    EXPECT_EQ(IntsecHLnPy(pts.data(), 5, true, &out, &edges, -1.0, 20.0, 10.0), 3);
    // An edge owns its start but not its end, so edge 1, which ends at (10, 10), is not listed and
    // no vertex is counted twice.
    EXPECT_EQ(edges, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(IntsecHLnPy(pts.data(), 5, true, &out, &edges, 3.0, 3.0, 5.0), 0);
    // Left open, the outline loses its closing edge and one crossing with it. The list of edges is
    // optional.
    EXPECT_EQ(IntsecHLnPy(pts.data(), 5, false, &out, nullptr, -1.0, 20.0, 5.0), 1);
}
