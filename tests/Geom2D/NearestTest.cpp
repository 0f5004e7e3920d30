/*
 * Checks nearest-point searches over point arrays, outlines and k-d trees, each against a small
 * answer worked out by hand and, for pairs between two sets, against a full search. Results are
 * indices into the caller's arrays, with feet and distances written through pointers. The cases
 * fix what happens on ties, on empty input and at the wrap from the last edge to the first.
 */
#include "Geom2D/Nearest.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <random>

using namespace QOR;

namespace {
using PtsD = std::vector<CPt2D<double>>;
using PtsF = std::vector<CPt2D<float>>;
// Perimeter 40, with edge i running from vertex i to the next; edge 3 closes the outline.
const PtsD kNearSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
}  // namespace

TEST(Nearest, ClosestPoint)
{
    const std::vector<CPt2D<int>> pts{{0, 0}, {2, 0}};
    double d2 = 0;
    // Both points are at distance 1, and the later one wins. With no points the index is still 0,
    // so a caller has to look at the count or at DBL_MAX to notice that nothing was found.
    EXPECT_EQ(ClosestPoint(pts.data(), 2, CPt2D<int>(1, 0), &d2), 1);
    EXPECT_EQ(d2, 1);
    EXPECT_EQ(ClosestPoint(pts.data(), 0, CPt2D<int>(1, 0), &d2), 0);
    EXPECT_EQ(d2, DBL_MAX);
    // Differences beyond 46340 keep their exact squares.
    const std::vector<CPt2D<int>> far{{0, 0}, {100000, 0}};
    EXPECT_EQ(ClosestPoint(far.data(), 2, CPt2D<int>(70000, 0), &d2), 1);
    EXPECT_EQ(d2, 30000.0 * 30000.0);
    const PtsF f{{0, 0}, {5, 5}};
    EXPECT_EQ(ClosestPoint(f.data(), 2, CPt2D<float>(1, 1), nullptr), 0);
}

TEST(Nearest, ClosestPairs)
{
    const PtsF line{{0, 0}, {5, 0}, {6, 0}, {20, 0}};
    int i = -1, j = -1;
    ClosestPointPair(line.data(), 4, &i, &j);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(j, 2);
    ClosestPointPair(line.data(), 1, &i, &j);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(j, 0);
    const PtsF twice{{3, 3}, {9, 9}, {3, 3}};
    // Either order of the two equal points is accepted, as long as the indices differ.
    ClosestPointPair(twice.data(), 3, &i, &j);
    EXPECT_NE(i, j);
    EXPECT_EQ(twice[i], twice[j]);

    const PtsF a{{0, 0}, {10, 0}};
    const PtsF b{{9, 0}, {20, 0}, {30, 0}};
    int ia = -1, ib = -1;
    ClosestPointPair(a.data(), 2, b.data(), 3, &ia, &ib);
    EXPECT_EQ(ia, 1);
    EXPECT_EQ(ib, 0);
    ClosestPointPair(b.data(), 3, a.data(), 2, &ia, &ib);
    EXPECT_EQ(ia, 0);
    EXPECT_EQ(ib, 1);
    // An empty set must leave the outputs alone.
    ia = ib = -7;
    ClosestPointPair(a.data(), 0, b.data(), 3, &ia, &ib);
    EXPECT_EQ(ia, -7);

    // Against a brute-force search over random points.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0, 1000);
    PtsD pa(300), pb(200);
    for (auto& p : pa) p = {u(rng), u(rng)};
    for (auto& p : pb) p = {u(rng), u(rng)};
    ClosestPointPair(pa.data(), 300, pb.data(), 200, &ia, &ib);
    double best = DBL_MAX;
    for (const auto& p : pa)
        for (const auto& q : pb)
            best = std::min(best, Dist2(p, q));
    // Squared distances are compared instead of indices, so a tie between pairs can't fail the
    // test.
    EXPECT_EQ(Dist2(pa[ia], pb[ib]), best);
}

TEST(Nearest, EdgePoints)
{
    CPt2D<double> foot;
    double dist = 0;
    EXPECT_EQ(ClosestEdgePoint(kNearSquare.data(), 4, true, CPt2D<double>(5, -3), &foot, &dist), 0);
    EXPECT_EQ(foot, CPt2D<double>(5, 0));
    EXPECT_EQ(dist, 3);
    // Outside the corner, edges 0 and 3 are equally near, and the lower index is returned.
    EXPECT_EQ(ClosestEdgePoint(kNearSquare.data(), 4, true, CPt2D<double>(-1, -1), &foot, &dist), 0);
    EXPECT_EQ(foot, CPt2D<double>(0, 0));
    EXPECT_DOUBLE_EQ(dist, std::sqrt(2.0));
    EXPECT_EQ(ClosestEdgePoint(kNearSquare.data(), 4, true, CPt2D<double>(-2, 8), &foot, &dist), 3);
    // Without the closing edge the nearest place is the end of edge 2 at (0, 10); with it, edge 3
    // was the answer. A single vertex still counts as edge 0.
    EXPECT_EQ(ClosestEdgePoint(kNearSquare.data(), 4, false, CPt2D<double>(-2, 8), &foot, &dist), 2);
    EXPECT_EQ(ClosestEdgePoint(kNearSquare.data(), 1, true, CPt2D<double>(3, 4), &foot, &dist), 0);
    EXPECT_EQ(dist, 5);

    CRing2D<float> r(PtsF{{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    r.AddIRim(PtsF{{4, 4}, {6, 4}, {6, 6}, {4, 6}});
    CPt2D<float> f;
    // x is the rim, 0 for the outer one and 1 for the first hole, and y is the edge on it. An
    // empty ring gives y = -1 and distance -1, with the foot unchanged.
    EXPECT_EQ(ClosestEdgePoint(r, CPt2D<float>(5, 5), &f, &dist), CPt2D<int>(1, 0));
    EXPECT_EQ(f, CPt2D<float>(5, 4));
    EXPECT_EQ(dist, 1);
    EXPECT_EQ(ClosestEdgePoint(r, CPt2D<float>(5, 1), &f, &dist), CPt2D<int>(0, 0));
    f = CPt2D<float>(7, 7);
    EXPECT_EQ(ClosestEdgePoint(CRing2D<float>(), CPt2D<float>(5, 5), &f, &dist).y, -1);
    EXPECT_EQ(dist, -1);
    EXPECT_EQ(f, CPt2D<float>(7, 7));
}

TEST(Nearest, PointAlongTheOutline)
{
    struct Case { double s; int result; CPt2D<double> p; };
    // s is the distance walked from vertex 0, and negative values walk back from the end: 25 is
    // halfway along edge 2, -5 halfway along edge 3. A full lap of 40 or -40 lands on vertex 0,
    // while 41 is refused and leaves p alone.
    const Case cases[] = {{25, 2, {5, 10}}, {35, 3, {0, 5}}, {40, 0, {0, 0}}, {41, -1, {-1, -1}},
                          {-5, 3, {0, 5}},  {-10, 3, {0, 10}}, {0, 0, {0, 0}}, {10, 1, {10, 0}},
                          {-40, 0, {0, 0}}, {-35, 0, {5, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        CPt2D<double> p(-1, -1);
        EXPECT_EQ(GetEdgePoint(kNearSquare.data(), 4, c.s, &p), c.result);
        EXPECT_EQ(p, c.p);
    }
    CPt2D<double> p(-1, -1);
    EXPECT_EQ(GetEdgePoint(kNearSquare.data(), 1, 2, &p), -1);
}

TEST(Nearest, KDTreeOverPointArray)
{
    EXPECT_EQ(ConstructKDTree(static_cast<const CPt2D<int>*>(nullptr), 0), nullptr);
    const std::vector<CPt2D<int>> pts{{5, 5}, {1, 9}, {8, 2}, {3, 3}};
    std::unique_ptr<CKDNode<int, 2>> root(ConstructKDTree(pts.data(), 4));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->axis, 0);
    const int q[2] = {2, 4};
    // Node ids are positions in the input array. From (2, 4) the squared distances are 10, 26, 40
    // and 2, so entry 3 is the nearest.
    EXPECT_EQ(root->ClosestNode(q)->id, 3);
}
