#include "Foundation/KDTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <type_traits>
#include <vector>

using namespace QOR;

namespace {

template <class T, int D>
using Tree = std::unique_ptr<CKDNode<T, D>>;

template <class T, int D>
Tree<T, D> Build(std::vector<SIdPt<T, D>> points)
{
    return Tree<T, D>(CKDNode<T, D>::ConstructKDTree(nullptr, points, 0, static_cast<int>(points.size()) - 1, 0));
}

template <class T, int D>
std::vector<SIdPt<T, D>> RandomPoints(int n, double range, std::mt19937& rng)
{
    std::uniform_real_distribution<double> coord(-range, range);
    std::vector<SIdPt<T, D>> points(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        points[static_cast<size_t>(i)].id = i;
        for (int a = 0; a < D; ++a)
            points[static_cast<size_t>(i)].pt[a] = static_cast<T>(coord(rng));
    }
    return points;
}

// Reference distance in extended precision: exact for the squares of int differences.
template <class T, int D>
long double RefSqDist(const T* p, const T* q)
{
    long double sum = 0;
    for (int a = 0; a < D; ++a) {
        const long double diff = static_cast<long double>(p[a]) - static_cast<long double>(q[a]);
        sum += diff * diff;
    }
    return sum;
}

bool NearlyEqual(long double a, long double b) { return std::fabs(a - b) <= 1e-5L * std::max(a, b); }

// Walks the tree: parent links, split axes, the ordering on both sides, and the node count.
template <class T, int D>
int CheckSubtree(const CKDNode<T, D>* node, const CKDNode<T, D>* parent, int depth)
{
    if (!node)
        return 0;
    EXPECT_EQ(node->parent, parent);
    EXPECT_EQ(node->axis, depth % D);
    auto checkSide = [&](const CKDNode<T, D>* child, bool isLeft) {
        std::vector<const CKDNode<T, D>*> stack;
        if (child)
            stack.push_back(child);
        while (!stack.empty()) {
            const CKDNode<T, D>* n = stack.back();
            stack.pop_back();
            if (isLeft)
                EXPECT_LE(n->pt[node->axis], node->pt[node->axis]);
            else
                EXPECT_GE(n->pt[node->axis], node->pt[node->axis]);
            if (n->left)
                stack.push_back(n->left);
            if (n->right)
                stack.push_back(n->right);
        }
    };
    checkSide(node->left, true);
    checkSide(node->right, false);
    return 1 + CheckSubtree(node->left, node, depth + 1) + CheckSubtree(node->right, node, depth + 1);
}

template <class T, int D>
void CheckAgainstBruteForce(int n, double range, unsigned seed)
{
    std::mt19937 rng(seed);
    const std::vector<SIdPt<T, D>> points = RandomPoints<T, D>(n, range, rng);
    Tree<T, D> tree = Build<T, D>(points);
    ASSERT_TRUE(tree);
    EXPECT_EQ((CheckSubtree<T, D>(tree.get(), nullptr, 0)), n);

    const int k = 5;
    const std::vector<SIdPt<T, D>> queries = RandomPoints<T, D>(300, range * 1.05, rng);
    std::vector<std::pair<long double, int>> ranked(points.size());
    std::vector<int> ids, nearby;
    std::vector<double> sqDists;
    int checked = 0;
    for (const SIdPt<T, D>& q : queries) {
        for (size_t i = 0; i < points.size(); ++i)
            ranked[i] = {RefSqDist<T, D>(q.pt, points[i].pt), points[i].id};
        std::partial_sort(ranked.begin(), ranked.begin() + k + 1, ranked.end());
        // Tie-free data only: the order of the first k + 1 must be clear-cut.
        bool clear = true;
        for (int i = 0; i < k; ++i)
            clear = clear && !NearlyEqual(ranked[i].first, ranked[i + 1].first);
        if (!clear)
            continue;
        ++checked;
        SCOPED_TRACE(testing::Message() << "query " << q.id);

        EXPECT_EQ(tree->ClosestNode(q.pt)->id, ranked[0].second);

        ids.clear();
        sqDists.clear();
        ASSERT_EQ(tree->ClosestPoints(q.pt, k, &ids, &sqDists), k);
        ASSERT_EQ(sqDists.size(), static_cast<size_t>(k));
        for (int i = 0; i < k; ++i) {
            EXPECT_EQ(ids[i], ranked[i].second);
            EXPECT_TRUE(NearlyEqual(sqDists[i], ranked[i].first)) << sqDists[i] << " vs " << ranked[i].first;
        }

        // The bound between the 4th and 5th nearest: exactly the four nearest, in search order.
        const double bound = static_cast<double>((ranked[3].first + ranked[4].first) / 2);
        nearby.assign(1, -7);
        EXPECT_EQ(tree->NearbyPoints(q.pt, bound, &nearby), 5);
        EXPECT_EQ(nearby[0], -7);
        std::vector<int> found(nearby.begin() + 1, nearby.end()), expected;
        for (int i = 0; i < 4; ++i)
            expected.push_back(ranked[i].second);
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);

        // The descent ends at a node whose chosen child is missing.
        const CKDNode<T, D>* bottom = tree->FindParentNode(q.pt);
        const CKDNode<T, D>* next = q.pt[bottom->axis] < bottom->pt[bottom->axis] ? bottom->left : bottom->right;
        EXPECT_EQ(next, nullptr);
        for (const CKDNode<T, D>* n = bottom; n->parent; n = n->parent) {
            const CKDNode<T, D>* up = n->parent;
            EXPECT_EQ(q.pt[up->axis] < up->pt[up->axis] ? up->left : up->right, n);
        }
    }
    EXPECT_GT(checked, 250);
}

}  // namespace

TEST(KDTree, QueriesMatchBruteForceForEveryInstance)
{
    {
        SCOPED_TRACE("int, 2");
        CheckAgainstBruteForce<int, 2>(1500, 1e6, 1);
    }
    {
        SCOPED_TRACE("float, 2");
        CheckAgainstBruteForce<float, 2>(1500, 100.0, 2);
    }
    {
        SCOPED_TRACE("double, 2");
        CheckAgainstBruteForce<double, 2>(1500, 100.0, 3);
    }
    {
        SCOPED_TRACE("float, 3");
        CheckAgainstBruteForce<float, 3>(1500, 100.0, 4);
    }
    {
        SCOPED_TRACE("double, 3");
        CheckAgainstBruteForce<double, 3>(1500, 100.0, 5);
    }
}

TEST(KDTree, IntegerTreeHandlesDifferencesBeyond46340)
{
    // Squares of such differences overflow 32 bits (stitched images are that large).
    CheckAgainstBruteForce<int, 2>(1000, 2.0e9, 6);

    std::vector<SIdPt<int, 2>> points = {{0, {0, 0}}, {1, {100000, 0}}};
    Tree<int, 2> tree = Build<int, 2>(points);
    const int q[2] = {60000, 0};
    EXPECT_EQ(tree->ClosestNode(q)->id, 1);
    std::vector<int> ids;
    std::vector<double> sqDists;
    ASSERT_EQ(tree->ClosestPoints(q, 2, &ids, &sqDists), 2);
    EXPECT_EQ(ids, (std::vector<int>{1, 0}));
    EXPECT_EQ(sqDists, (std::vector<double>{1.6e9, 3.6e9}));

    const int corner[2] = {-2147483647 - 1, -2147483647 - 1};
    const int far[2] = {2147483647, 2147483647};
    points = {{0, {corner[0], corner[1]}}, {1, {far[0], far[1]}}};
    tree = Build<int, 2>(points);
    ids.clear();
    sqDists.clear();
    ASSERT_EQ(tree->ClosestPoints(corner, 2, &ids, &sqDists), 2);
    EXPECT_EQ(ids, (std::vector<int>{0, 1}));
    EXPECT_EQ(sqDists[1], 2.0 * 4294967295.0 * 4294967295.0);
}

TEST(KDTree, EmptyAndSinglePoint)
{
    std::vector<SIdPt<double, 3>> none;
    EXPECT_EQ((CKDNode<double, 3>::ConstructKDTree(nullptr, none, 0, -1, 0)), nullptr);

    Tree<double, 3> one = Build<double, 3>({{42, {1, 2, 3}}});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->left, nullptr);
    EXPECT_EQ(one->right, nullptr);
    EXPECT_EQ(one->parent, nullptr);
    const double queries[][3] = {{1, 2, 3}, {-100, 5, 1e9}, {0, 0, 0}};
    for (const auto& q : queries) {
        EXPECT_EQ(one->ClosestNode(q), one.get());
        EXPECT_EQ(one->FindParentNode(q), one.get());
    }
}

TEST(KDTree, TieRulesOnTwoPoints)
{
    // Root (0,0), right child (2,0); the query (1,0) is at distance 1 from both.
    for (int order = 0; order < 2; ++order) {
        std::vector<SIdPt<float, 2>> points = {{0, {0, 0}}, {1, {2, 0}}};
        if (order == 1)
            std::swap(points[0], points[1]);
        Tree<float, 2> tree = Build<float, 2>(points);
        ASSERT_EQ(tree->id, 0);
        ASSERT_NE(tree->right, nullptr);
        EXPECT_EQ(tree->right->id, 1);
        EXPECT_EQ(tree->left, nullptr);

        const float q[2] = {1, 0};
        // The right child is examined first; the root at the same distance does not replace it.
        EXPECT_EQ(tree->ClosestNode(q)->id, 1);

        struct Case { int k; std::vector<int> ids; std::vector<double> sqDists; };
        const Case cases[] = {{1, {1}, {1}}, {2, {1, 0}, {1, 1}}, {5, {1, 0}, {1, 1}}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.k);
            std::vector<int> ids;
            std::vector<double> sqDists;
            EXPECT_EQ(tree->ClosestPoints(q, c.k, &ids, &sqDists), static_cast<int>(c.ids.size()));
            EXPECT_EQ(ids, c.ids);
            EXPECT_EQ(sqDists, c.sqDists);
        }

        std::vector<int> nearby;
        EXPECT_EQ(tree->NearbyPoints(q, 1.0, &nearby), 2);
        EXPECT_EQ(nearby, (std::vector<int>{1, 0}));
        nearby.clear();
        EXPECT_EQ(tree->NearbyPoints(q, 0.99, &nearby), 0);

        // A coordinate equal to the split descends to the right.
        const float onSplit[2] = {0, 5};
        EXPECT_EQ(tree->FindParentNode(onSplit)->id, 1);
        const float leftOfSplit[2] = {-0.5f, 0};
        EXPECT_EQ(tree->FindParentNode(leftOfSplit), tree.get());
    }
}

TEST(KDTree, QueryOnASplitSearchesTheRightSideFirst)
{
    // Root (0,0) with left (-1,0) and right (1,0); the query lies on the root's split line,
    // equally far from both children.
    Tree<double, 2> tree = Build<double, 2>({{0, {-1, 0}}, {1, {0, 0}}, {2, {1, 0}}});
    ASSERT_EQ(tree->id, 1);
    const double q[2] = {0, 5};
    std::vector<int> ids, nearby;
    std::vector<double> sqDists;
    ASSERT_EQ(tree->ClosestPoints(q, 3, &ids, &sqDists), 3);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(sqDists, (std::vector<double>{25, 26, 26}));
    EXPECT_EQ(tree->NearbyPoints(q, 26.0, &nearby), 3);
    EXPECT_EQ(nearby, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(tree->FindParentNode(q)->id, 2);
}

TEST(KDTree, ClosestPointsWithKBeyondTheTreeReturnsAllSorted)
{
    std::mt19937 rng(11);
    const std::vector<SIdPt<double, 2>> points = RandomPoints<double, 2>(37, 10.0, rng);
    Tree<double, 2> tree = Build<double, 2>(points);
    const double q[2] = {0.25, -0.5};
    std::vector<int> ids;
    std::vector<double> sqDists;
    ASSERT_EQ(tree->ClosestPoints(q, 100, &ids, &sqDists), 37);
    EXPECT_TRUE(std::is_sorted(sqDists.begin(), sqDists.end()));
    std::vector<int> sortedIds = ids;
    std::sort(sortedIds.begin(), sortedIds.end());
    for (int i = 0; i < 37; ++i)
        EXPECT_EQ(sortedIds[static_cast<size_t>(i)], i);

    // k below 1 finds nothing and leaves the lists alone.
    ids.clear();
    sqDists.clear();
    EXPECT_EQ(tree->ClosestPoints(q, 0, &ids, &sqDists), 0);
    EXPECT_TRUE(ids.empty());
}

TEST(KDTree, EqualDistancesKeepTheFirstExaminedFirst)
{
    // Four points at distance 1 from the origin, one at 4; the query is the origin.
    std::vector<SIdPt<int, 2>> points = {{0, {1, 0}}, {1, {0, 1}}, {2, {-1, 0}}, {3, {0, -1}}, {4, {2, 0}}};
    Tree<int, 2> tree = Build<int, 2>(points);
    const int q[2] = {0, 0};
    std::vector<int> all, nearby;
    std::vector<double> sqDists;
    ASSERT_EQ(tree->ClosestPoints(q, 3, &all, &sqDists), 3);
    EXPECT_EQ(sqDists, (std::vector<double>{1, 1, 1}));
    // The search order is the order of NearbyPoints; equal distances keep it.
    ASSERT_EQ(tree->NearbyPoints(q, 1.0, &nearby), 4);
    EXPECT_EQ(all, std::vector<int>(nearby.begin(), nearby.begin() + 3));
    EXPECT_EQ(tree->ClosestNode(q)->id, nearby[0]);
}

TEST(KDTree, SameTreeWhateverTheInputOrder)
{
    std::mt19937 rng(21);
    std::vector<SIdPt<float, 3>> points = RandomPoints<float, 3>(200, 50.0, rng);
    Tree<float, 3> first = Build<float, 3>(points);
    std::shuffle(points.begin(), points.end(), rng);
    Tree<float, 3> second = Build<float, 3>(points);

    std::vector<std::pair<const CKDNode<float, 3>*, const CKDNode<float, 3>*>> stack = {{first.get(), second.get()}};
    int nodes = 0;
    while (!stack.empty()) {
        auto [a, b] = stack.back();
        stack.pop_back();
        ASSERT_EQ(a == nullptr, b == nullptr);
        if (!a)
            continue;
        ++nodes;
        EXPECT_EQ(a->id, b->id);
        stack.push_back({a->left, b->left});
        stack.push_back({a->right, b->right});
    }
    EXPECT_EQ(nodes, 200);
}

TEST(KDTree, FindClosestNodeOnlyImprovesTheGivenBest)
{
    std::vector<SIdPt<double, 3>> points = {{0, {0, 0, 0}}, {1, {10, 0, 0}}, {2, {0, 10, 0}}};
    Tree<double, 3> tree = Build<double, 3>(points);
    const double q[3] = {9, 1, 0};

    CKDNode<double, 3> outside(0, 99, q, nullptr);   // a best already at distance 0.5
    CKDNode<double, 3>* best = &outside;
    double bestSqDist = 0.5;
    tree->FindClosestNode(q, &best, &bestSqDist);
    EXPECT_EQ(best, &outside);
    EXPECT_EQ(bestSqDist, 0.5);

    bestSqDist = 100.0;
    tree->FindClosestNode(q, &best, &bestSqDist);
    EXPECT_EQ(best->id, 1);
    EXPECT_EQ(bestSqDist, 2.0);
}
