#include "Geom2D/Triangulate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

using namespace QOR;

namespace {

// The triangles tile the simple polygon: the same turning direction as the polygon, areas
// adding up to its area, every polygon edge used once and every diagonal once each way.
template <class T>
void ExpectTiling(const std::vector<CPt2D<T>>& pts, const std::vector<int>& tris)
{
    const int n = static_cast<int>(pts.size());
    const double a2 = Area2(pts.data(), n);
    ASSERT_EQ(tris.size(), 3u * (n - 2));
    double sum = 0;
    std::map<std::pair<int, int>, int> used;
    for (size_t t = 0; t < tris.size(); t += 3) {
        // Triangle order (previous, ear, next) turns like the polygon: Area2 of a triangle in
        // the point form has the polygon's sign.
        const CPt2D<T>& a = pts[tris[t]];
        const CPt2D<T>& b = pts[tris[t + 1]];
        const CPt2D<T>& c = pts[tris[t + 2]];
        const CPt2D<T> tri[3] = {a, b, c};
        const double ta = Area2(tri, 3);
        ASSERT_GT(ta * a2, 0);
        sum += ta;
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(++used[std::make_pair(tris[t + k], tris[t + (k + 1) % 3])], 1);
    }
    EXPECT_NEAR(sum, a2, 1e-6 * std::fabs(a2));
    for (const auto& [e, count] : used) {
        const bool boundary = (e.first + 1) % n == e.second;
        EXPECT_EQ(boundary || used.count({e.second, e.first}) == 1, true);
    }
}

}  // namespace

TEST(Triangulate, SquareCutsTheFirstQueuedEar)
{
    const std::vector<CPt2D<double>> sq = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    std::vector<int> tris;
    EXPECT_EQ(TriangulatePolygon(sq.data(), 4, &tris), 2);
    EXPECT_EQ(tris, (std::vector<int>{3, 0, 1, 1, 2, 3}));
    const std::vector<CPt2D<float>> rev = {{0, 10}, {10, 10}, {10, 0}, {0, 0}};
    std::vector<CPt2D<float>> pts;
    EXPECT_EQ(TriangulatePolygon(rev.data(), 4, &pts), 2);
    ASSERT_EQ(pts.size(), 6u);
    EXPECT_GT(Area2(pts.data(), 3) * Area2(rev.data(), 4), 0);
}

TEST(Triangulate, DegenerateVertices)
{
    struct Case { std::vector<CPt2D<double>> pts; int count; std::vector<int> used; };
    const Case cases[] = {
        {{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}, 2, {}},
        {{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, 3, {0, 1, 2, 3, 4}},
        {{{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 20}, {5, 10}, {0, 10}}, 3, {0, 1, 2, 5, 6}},
        {{{0, 0}, {1, 1}, {2, 2}}, 0, {}},
        {{{0, 0}, {1, 1}}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pts.size());
        std::vector<int> tris{9};
        EXPECT_EQ(TriangulatePolygon(c.pts.data(), static_cast<int>(c.pts.size()), &tris), c.count);
        if (!c.used.empty()) {
            std::vector<int> seen = tris;
            std::sort(seen.begin(), seen.end());
            seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
            EXPECT_EQ(seen, c.used);
        }
    }
}

TEST(Triangulate, OutlineJoinedToAHoleByABridge)
{
    const std::vector<CPt2D<double>> joined = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0},
                                               {3, 3}, {3, 7}, {7, 7}, {7, 3}, {3, 3}};
    std::vector<int> tris;
    EXPECT_EQ(TriangulatePolygon(joined.data(), 10, &tris), 8);
    double sum = 0;
    for (size_t t = 0; t < tris.size(); t += 3)
        sum += std::fabs(Area2(joined[tris[t]], joined[tris[t + 1]], joined[tris[t + 2]]));
    EXPECT_DOUBLE_EQ(sum / 2, 100 - 16);
}

TEST(Triangulate, LargeTracedOutlinesTileExactly)
{
    // Star-shaped outlines with jagged radii, both directions, above and below the size at which
    // the edge scan is indexed.
    for (int n : {20, 300, 2000}) {
        for (bool reverse : {false, true}) {
            SCOPED_TRACE(n * (reverse ? -1 : 1));
            std::mt19937 rng(n);
            std::uniform_real_distribution<double> r(30, 100);
            std::vector<CPt2D<float>> pts;
            for (int k = 0; k < n; ++k) {
                const double a = kTwoPi * k / n, rad = r(rng);
                pts.push_back(CPt2D<float>(float(rad * std::cos(a)), float(rad * std::sin(a))));
            }
            if (reverse)
                std::reverse(pts.begin(), pts.end());
            std::vector<int> tris;
            TriangulatePolygon(pts.data(), static_cast<int>(pts.size()), &tris);
            ExpectTiling(pts, tris);
        }
    }
    // A comb: long teeth make many reflex vertices.
    std::vector<CPt2D<double>> comb;
    for (int k = 0; k < 40; ++k) {
        comb.push_back(CPt2D<double>(4 * k, 0));
        comb.push_back(CPt2D<double>(4 * k + 2, 50));
    }
    comb.push_back(CPt2D<double>(160, 0));
    comb.push_back(CPt2D<double>(160, -10));
    comb.push_back(CPt2D<double>(0, -10));
    std::vector<int> tris;
    TriangulatePolygon(comb.data(), static_cast<int>(comb.size()), &tris);
    ExpectTiling(comb, tris);
}

TEST(Triangulate, NeighbourWalksAndQueueRemoval)
{
    const char live[] = {1, 0, 0, 1, 2, 0};
    int p = -1, q = -1;
    EXPECT_TRUE(FindPreNeighbour(live, 6, 0, &p));
    EXPECT_EQ(p, 4);
    EXPECT_TRUE(FindNeighbour(live, 6, 3, &p, &q));
    EXPECT_EQ(p, 0);
    EXPECT_EQ(q, 4);
    const char one[] = {0, 1, 0};
    EXPECT_FALSE(FindPreNeighbour(one, 3, 1, &p));
    EXPECT_FALSE(FindNeighbour(one, 3, 1, &p, &q));
    std::multimap<double, int> queue = {{1.0, 4}, {2.0, 7}, {2.0, 4}};
    RemovePos(&queue, 4);
    EXPECT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue.begin()->second, 7);
    RemovePos(&queue, 9);
    EXPECT_EQ(queue.size(), 2u);
}

TEST(Triangulate, BandBetweenTwoSquares)
{
    const std::vector<CPt2D<double>> A = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
    const std::vector<CPt2D<double>> B = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    std::vector<int> tris;
    EXPECT_EQ(TriangulateBand(A.data(), 4, B.data(), 4, true, &tris), 8);
    EXPECT_EQ(std::vector<int>(tris.begin(), tris.begin() + 6), (std::vector<int>{4, 0, 1, 4, 1, 5}));
    EXPECT_EQ(TriangulateBand(A.data(), 4, B.data(), 4, false, &tris), 6);
}

TEST(Triangulate, GenerateRingByNestingDepth)
{
    auto square = [](float a, float b) {
        return std::vector<CPt2D<float>>{{a, a}, {b, a}, {b, b}, {a, b}};
    };
    std::vector<std::vector<CPt2D<float>>> loops = {square(0, 30), square(5, 25), square(10, 20)};
    std::vector<CRing2D<float>> regions;
    std::vector<std::vector<int>> lists;
    GenerateRing(&loops, {true, true, true}, &regions, &lists);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].CountIRim(), 1);
    EXPECT_EQ(regions[1].CountIRim(), 0);
    EXPECT_EQ(lists, (std::vector<std::vector<int>>{{0, 1}, {2}}));
    EXPECT_TRUE(loops[0].empty() && loops[1].empty() && loops[2].empty());

    loops = {square(0, 30), square(5, 25), square(10, 20)};
    GenerateRing(&loops, {false, true, true}, &regions, &lists);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].CountIRim(), 0);
    EXPECT_EQ(regions[1].CountIRim(), 1);
    EXPECT_EQ(lists, (std::vector<std::vector<int>>{{0}, {1, 2}}));

    loops = {square(0, 30), square(5, 25), square(10, 20)};
    GenerateRing(&loops, {true, true}, &regions, &lists);
    EXPECT_TRUE(regions.empty());
    EXPECT_TRUE(lists.empty());
    EXPECT_EQ(loops[2].size(), 4u);
}

// The triangles of the tiling whose height over their longest side is below the sliver rule of
// the clipper (2^-14 of the largest coordinate).
int CountSlivers(const std::vector<CPt2D<float>>& pts)
{
    std::vector<int> tris;
    EXPECT_EQ(TriangulatePolygon(pts.data(), int(pts.size()), &tris), int(pts.size()) - 2);
    ExpectTiling(pts, tris);
    double reach = 0;
    for (const CPt2D<float>& p : pts)
        reach = std::max({reach, std::fabs(double(p.x)), std::fabs(double(p.y))});
    const double minHeight = reach * std::ldexp(1.0, -14);
    int slivers = 0;
    for (size_t t = 0; t < tris.size(); t += 3) {
        const CPt2D<float> tri[3] = {pts[size_t(tris[t])], pts[size_t(tris[t + 1])], pts[size_t(tris[t + 2])]};
        double longest = 0;
        for (int k = 0; k < 3; ++k)
            longest = std::max(longest, std::sqrt(Dist2(tri[k], tri[(k + 1) % 3])));
        slivers += std::fabs(Area2(tri, 3)) / longest > minHeight ? 0 : 1;
    }
    return slivers;
}

// A piece's outline along a straight cut: a run of points exactly on one line, the point before
// the run a fraction of a thousandth off it. Ears fanned from that point onto the run are
// slivers that fall flat once the corners are stored as floats with fewer bits; they wait until
// clipping their neighbours has made them fat. On a fine circle every first ear is a sliver (and
// every tiling of a convex polygon keeps two ears): the fattest go first, the ears beside them
// span more of the circle, and a handful of 718 stay thin where shortest-first leaves one in eight.
TEST(Triangulate, SliverEarsWaitForFatterOnes)
{
    for (const double off : {0.0002, 0.00002}) {
        SCOPED_TRACE(off);
        const float x = 158.682266f;
        std::vector<CPt2D<float>> pts = {{100, 100}, {150, 95}, {float(x - off), 119.609f}};
        for (int y = 120; y <= 140; ++y)
            pts.emplace_back(x, float(y));
        pts.emplace_back(100.0f, 150.0f);
        EXPECT_EQ(CountSlivers(pts), 0);
    }
    std::vector<CPt2D<float>> circle;
    for (int k = 0; k < 720; ++k)
        circle.emplace_back(float(34.8 + 30.2 * std::cos(k * M_PI / 360)), float(35 + 30.2 * std::sin(k * M_PI / 360)));
    EXPECT_LE(CountSlivers(circle), 8);
}
