#include "Geom2D/Triangulate.h"

#include "Geom2D/Crossing.h"
#include "Geom2D/Polygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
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

// Nesting by testing every pair of loops, the plain form of GenerateRing's grouping: the loop
// lists of its regions.
template <class T>
std::vector<std::vector<int>> NestingByEveryPair(const std::vector<std::vector<CPt2D<T>>>& loops,
                                                 const std::vector<bool>& flags)
{
    const int n = static_cast<int>(loops.size());
    std::vector<std::vector<int>> holders(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
        for (int b = 0; b < n; ++b) {
            if (b == j || !flags[b] || loops[j].empty() || loops[b].empty())
                continue;
            const CRect<T> bj = BoundingRect(loops[j].data(), int(loops[j].size()));
            const CRect<T> bb = BoundingRect(loops[b].data(), int(loops[b].size()));
            if (!(bj.left >= bb.left && bj.top >= bb.top && bj.right <= bb.right && bj.bottom <= bb.bottom))
                continue;
            const int code = RectInPolygon(bj, loops[b].data(), int(loops[b].size()));
            if (code == 1 || (code == 2 && PolyInPolygon(loops[j].data(), int(loops[j].size()), true,
                                                         loops[b].data(), int(loops[b].size())) == 1))
                holders[j].push_back(b);
        }
    std::vector<std::vector<int>> lists;
    std::vector<int> listOf(static_cast<size_t>(n), -1);
    for (int i = 0; i < n; ++i)
        if (!loops[i].empty() && holders[i].size() % 2 == 0) {
            listOf[i] = static_cast<int>(lists.size());
            lists.push_back({i});
        }
    for (int i = 0; i < n; ++i) {
        if (loops[i].empty() || holders[i].size() % 2 == 0)
            continue;
        for (int r = 0; r < n; ++r)
            if (listOf[r] >= 0 && holders[r].size() + 1 == holders[i].size() &&
                std::find(holders[i].begin(), holders[i].end(), r) != holders[i].end()) {
                lists[listOf[r]].push_back(i);
                break;
            }
    }
    return lists;
}

template <class T>
void ExpectNestingOfEveryPair(unsigned seed)
{
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<std::vector<CPt2D<T>>> loops;
    std::vector<bool> flags;
    // Rings of 3 to 40 corners, some lopsided, crowded into a small field so that many nest,
    // touch or cross; exact copies, concentric sets, a loop with no points and loops that are
    // not finite among them.
    for (int i = 0; i < 120; ++i) {
        const int kind = static_cast<int>(u(rng) * 10);
        if (kind == 0 && !loops.empty()) {
            loops.push_back(loops[static_cast<size_t>(u(rng) * loops.size())]);
        } else {
            const double cx = std::floor(u(rng) * 8) * 10, cy = std::floor(u(rng) * 8) * 10;
            const double r = kind == 1 ? 5 : 2 + std::floor(u(rng) * 40);
            const int m = kind == 2 ? 4 : 3 + static_cast<int>(u(rng) * 38);
            const double squash = kind == 3 ? 0.3 : 1;
            std::vector<CPt2D<T>> L;
            for (int k = 0; k < m; ++k) {
                const double t = 2 * M_PI * k / m + (kind == 4 ? 0.4 * u(rng) : 0);
                L.emplace_back(T(cx + r * std::cos(t)), T(cy + squash * r * std::sin(t)));
            }
            loops.push_back(L);
        }
        flags.push_back(u(rng) < 0.85);
    }
    loops[7].clear();
    loops[11][0].x = std::numeric_limits<T>::infinity();
    loops[13][1].y = std::numeric_limits<T>::quiet_NaN();
    const std::vector<std::vector<int>> expected = NestingByEveryPair(loops, flags);
    std::vector<CRing2D<T>> regions;
    std::vector<std::vector<int>> lists;
    EXPECT_TRUE(GenerateRing(&loops, flags, &regions, &lists));
    EXPECT_EQ(lists, expected);
    ASSERT_EQ(regions.size(), lists.size());
    for (size_t r = 0; r < lists.size(); ++r)
        EXPECT_EQ(regions[r].CountIRim() + 1, static_cast<int>(lists[r].size()));
}

TEST(Triangulate, GenerateRingMatchesTestingEveryPair)
{
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        ExpectNestingOfEveryPair<double>(seed);
        ExpectNestingOfEveryPair<float>(seed);
    }
}

TEST(Triangulate, GenerateRingStopsWhenItsBudgetRunsOut)
{
    // 60 rings round one centre, each a thousandth wider than the one before, in a square: every
    // pair's boxes nest and the rings must be compared vertex by vertex and edge by edge.
    std::vector<std::vector<CPt2D<double>>> loops;
    for (int r = 0; r < 60; ++r) {
        std::vector<CPt2D<double>> ring;
        for (int k = 0; k < 64; ++k)
            ring.emplace_back((1 + 0.001 * r) * std::cos(2 * M_PI * k / 64), (1 + 0.001 * r) * std::sin(2 * M_PI * k / 64));
        loops.push_back(ring);
    }
    loops.push_back({{-2, -2}, {2, -2}, {2, 2}, {-2, 2}});
    const std::vector<bool> flags(loops.size(), true);
    std::vector<CRing2D<double>> regions;
    std::vector<std::vector<int>> lists;
    double budget = 1e4;
    auto kept = loops;
    EXPECT_FALSE(GenerateRing(&kept, flags, &regions, &lists, &budget));
    EXPECT_LT(budget, 0);
    EXPECT_TRUE(regions.empty());
    EXPECT_TRUE(lists.empty());
    EXPECT_TRUE(kept == loops);

    // Enough of it: the same regions as without one (the square holding the widest ring, and
    // every other ring holding the next smaller one).
    auto plain = loops;
    std::vector<CRing2D<double>> plainRegions;
    std::vector<std::vector<int>> plainLists;
    ASSERT_TRUE(GenerateRing(&plain, flags, &plainRegions, &plainLists));
    ASSERT_EQ(plainLists.size(), 31u);
    budget = 1e9;
    EXPECT_TRUE(GenerateRing(&kept, flags, &regions, &lists, &budget));
    EXPECT_GT(budget, 0);
    EXPECT_LT(budget, 1e9);
    EXPECT_EQ(lists, plainLists);
}

TEST(Triangulate, GenerateRingTestsStackedCopiesOnce)
{
    // Copies of a ring, copies of a smaller ring inside it and a square around all, as a drawing
    // of stacked outlines holds them: the copies nest alike and are compared once, so 1999 of
    // each cost a few ring comparisons, not one for every pair of them. Copies do not hold each
    // other: each ring is a hole of the square, and each small ring, inside the square and an
    // odd number of rings, a region of its own. The same as testing every pair, as a few copies
    // show.
    std::vector<CPt2D<double>> ring, small;
    for (int k = 0; k < 64; ++k) {
        ring.emplace_back(std::cos(2 * M_PI * k / 64), std::sin(2 * M_PI * k / 64));
        small.emplace_back(0.5 * std::cos(2 * M_PI * k / 64), 0.5 * std::sin(2 * M_PI * k / 64));
    }
    const std::vector<CPt2D<double>> square = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
    const auto stack = [&](int copies) {
        std::vector<std::vector<CPt2D<double>>> loops(size_t(copies), ring);
        loops.insert(loops.end(), size_t(copies), small);
        loops.push_back(square);
        return loops;
    };
    std::vector<std::vector<CPt2D<double>>> few = stack(3);
    const std::vector<bool> fewFlags(few.size(), true);
    std::vector<CRing2D<double>> regions;
    std::vector<std::vector<int>> lists;
    const auto expected = NestingByEveryPair(few, fewFlags);
    ASSERT_TRUE(GenerateRing(&few, fewFlags, &regions, &lists));
    EXPECT_EQ(lists, expected);
    EXPECT_EQ(lists, (std::vector<std::vector<int>>{{3}, {4}, {5}, {6, 0, 1, 2}}));

    std::vector<std::vector<CPt2D<double>>> many = stack(1999);
    double budget = 1e5;
    ASSERT_TRUE(GenerateRing(&many, std::vector<bool>(many.size(), true), &regions, &lists, &budget));
    ASSERT_EQ(lists.size(), 2000u);
    EXPECT_EQ(lists[0], std::vector<int>{1999});
    ASSERT_EQ(lists.back().size(), 2000u);
    EXPECT_EQ(lists.back()[0], 3998);
    EXPECT_EQ(lists.back()[1999], 1998);
    EXPECT_GT(budget, 0);
}

TEST(Triangulate, GenerateRingOfAStripOfLoopsCostsLittle)
{
    // Disjoint squares in one row, and in ten rows, each strip in a frame: every square is a
    // hole of the frame, and looking for the holders of a square costs about the same whatever
    // the strip's shape.
    for (const int rows : {1, 10}) {
        SCOPED_TRACE(rows);
        const int columns = 20000 / rows;
        std::vector<std::vector<CPt2D<double>>> loops;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                loops.push_back({{2.0 * c, 2.0 * r}, {2.0 * c + 1, 2.0 * r}, {2.0 * c + 1, 2.0 * r + 1}, {2.0 * c, 2.0 * r + 1}});
        loops.push_back({{-1, -1}, {2.0 * columns, -1}, {2.0 * columns, 2.0 * rows}, {-1, 2.0 * rows}});
        const std::vector<bool> flags(loops.size(), true);
        std::vector<CRing2D<double>> regions;
        std::vector<std::vector<int>> lists;
        double budget = 100.0 * double(loops.size());
        ASSERT_TRUE(GenerateRing(&loops, flags, &regions, &lists, &budget));
        ASSERT_EQ(lists.size(), 1u);
        EXPECT_EQ(lists[0].size(), loops.size());
        EXPECT_EQ(lists[0][0], int(loops.size()) - 1);
    }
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

// An outline joined to its hole, with vertices a millionth of a millimetre off the line of their
// neighbours on both rims: the clipper is left with the ear of one such vertex, a sliver whose
// float cross product cancels. Its diagonal is turned to the corner across it: the tiling stays,
// and no triangle stands lower than a hundred-thousandth over its longest side (it stood 3e-7).
TEST(Triangulate, SliverDiagonalsAreTurned)
{
    const std::vector<CPt2D<float>> pts = {
        {4.09251451f, 0.0f}, {7.13050365f, 4.1167984f}, {3.03915143f, 3.07489824f},
        {1.55744171f, 2.69756818f}, {0.479200542f, 1.87942052f}, {0.999040306f, 1.4107734f},
        {2.36609077f, 1.39285803f}, {1.81610262f, 0.200000003f}, {2.33410859f, -0.974393129f},
        {1.69255161f, -1.38065827f}, {1.34108949f, -1.60321987f}, {0.300000012f, -1.26852894f},
        {0.247455895f, -1.26050651f}, {0.24549216f, -1.26020706f}, {0.245074451f, -1.26014268f},
        {0.244465813f, -1.26004958f}, {0.242693692f, -1.25977874f}, {0.22476083f, -1.25704241f},
        {-0.0200241935f, -1.21967518f}, {-0.479181439f, -1.14958179f}, {-1.72859216f, -0.971208274f},
        {-1.87857437f, 0.200000003f}, {-1.82968116f, 0.414361328f}, {-1.78596675f, 0.606013119f},
        {-1.74899888f, 0.768095613f}, {-1.62506866f, 1.31143892f}, {-0.231598228f, 1.12075508f},
        {0.300000012f, 2.04097247f}, {0.479200542f, 1.87942052f}, {1.55744171f, 2.69756818f},
        {5.43738242e-16f, 8.87991905f}, {-3.809443f, 6.59814882f}, {-4.61898661f, 5.276196f},
        {-5.79955673f, 3.3483758f}, {-7.26664305f, 8.89907108e-16f}, {-8.5032959f, -4.90938044f},
        {-7.68637705f, -5.29515791f}, {-5.82340717f, -6.17491388f}, {-4.04889822f, -7.01289701f},
        {-3.49993038f, -7.40385246f}, {-2.98531699f, -7.77034092f}, {-2.540802f, -8.08690834f},
        {-1.81793493e-15f, -9.89637661f}, {4.02131128f, -6.96511555f}, {5.4548502f, -5.27796078f},
        {6.66823435f, -3.84990692f}, {5.36778879f, -1.90614104f}, {4.36944151f, -0.413920462f},
        {4.21516609f, -0.183326513f}, {4.18109512f, -0.132399514f},
    };
    std::vector<int> tris;
    ASSERT_EQ(TriangulatePolygon(pts.data(), int(pts.size()), &tris), int(pts.size()) - 2);
    ExpectTiling(pts, tris);
    double lowest = INFINITY;
    for (size_t t = 0; t < tris.size(); t += 3) {
        const CPt2D<float> tri[3] = {pts[size_t(tris[t])], pts[size_t(tris[t + 1])], pts[size_t(tris[t + 2])]};
        double longest = 0;
        for (int k = 0; k < 3; ++k)
            longest = std::max(longest, std::sqrt(Dist2(tri[k], tri[(k + 1) % 3])));
        lowest = std::min(lowest, std::fabs(Area2(tri, 3)) / longest);
    }
    EXPECT_GT(lowest, 1e-5);
}

// Cap outlines of a grid cut (the plane's frame): a run of rim points exactly on the line where
// an earlier cut plane meets this one, and a corner a ten-thousandth beside the line, at the
// run's far end or where the model's skin leaves it. Ears clipped from that corner fan it onto
// the run's closely spaced points: needles whose doubled area is below a billionth of their
// longest side squared, read as faces of no area. The fan gives way to one from a corner well
// off the line.
TEST(Triangulate, NoFanOfNeedlesFromACornerBesideAStraightRun)
{
    using P = CPt2D<float>;
    struct Case {
        const char* what;
        std::vector<P> pts;
    };
    const std::vector<Case> cases = {
        {"corner beside the run's end",
         {{15.9601212f, 16.9488354f}, {15.960001f, 16.9489784f}, {15.960001f, 26.3773594f},
          {15.960001f, 26.378027f}, {15.960001f, 26.3782501f}, {16.3590012f, 16.4721241f}}},
        {"skin leaving the run at a slant",
         {{13.1670008f, 54.8307762f}, {13.1670008f, 54.8306503f}, {13.1670008f, 48.9095497f},
          {13.1669884f, 48.9093361f}, {13.1669531f, 48.909256f}, {13.1669044f, 48.9091492f},
          {13.1668806f, 48.9090958f}, {13.1668091f, 48.9089355f}, {12.7680006f, 47.9134369f}}},
        {"wedge between the run and the skin",
         {{11.1720009f, 32.5431252f}, {11.1720009f, 32.5431633f}, {11.1720009f, 32.5432053f},
          {11.1721449f, 35.1478767f}, {11.5710001f, 23.3915253f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> tris;
        ASSERT_EQ(TriangulatePolygon(c.pts.data(), int(c.pts.size()), &tris), int(c.pts.size()) - 2);
        ExpectTiling(c.pts, tris);
        for (size_t t = 0; t < tris.size(); t += 3) {
            const P tri[3] = {c.pts[size_t(tris[t])], c.pts[size_t(tris[t + 1])], c.pts[size_t(tris[t + 2])]};
            double longest = 0;
            for (int k = 0; k < 3; ++k)
                longest = std::max(longest, Dist2(tri[k], tri[(k + 1) % 3]));
            EXPECT_GE(std::fabs(Area2(tri[0], tri[1], tri[2])), 1e-9 * longest) << tris[t] << " " << tris[t + 1] << " " << tris[t + 2];
        }
    }
}
