#include "Foundation/KDTree.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <memory>

namespace QOR {

namespace {

// Squared difference of two coordinates in the arithmetic of the coordinate type.
inline double AxisSqDist(int a, int b)
{
    // In 64 bits: any two ints differ by less than 2^32, so the square fits in an unsigned 64-bit.
    const int64_t diff = static_cast<int64_t>(a) - static_cast<int64_t>(b);
    const uint64_t mag = static_cast<uint64_t>(diff < 0 ? -diff : diff);
    return static_cast<double>(mag * mag);
}

inline double AxisSqDist(float a, float b)
{
    const float diff = a - b;
    const float sq = diff * diff;
    return static_cast<double>(sq);
}

inline double AxisSqDist(double a, double b)
{
    const double diff = a - b;
    return diff * diff;
}

template <class T, int D>
inline double SqDist(const T* p, const T* q)
{
    double sum = 0.0;
    for (int i = 0; i < D; ++i)
        sum += AxisSqDist(p[i], q[i]);
    return sum;
}

}  // namespace

template <class T, int D>
CKDNode<T, D>::CKDNode(int splitAxis, int pointId, const T* coords, CKDNode* parentNode)
    : axis(splitAxis), id(pointId), parent(parentNode), left(nullptr), right(nullptr)
{
    for (int i = 0; i < D; ++i)
        pt[i] = coords[i];
}

template <class T, int D>
CKDNode<T, D>::~CKDNode()
{
    delete left;
    delete right;
}

template <class T, int D>
CKDNode<T, D>* CKDNode<T, D>::ConstructKDTree(CKDNode* parentNode, std::vector<SIdPt<T, D>>& points, int lo,
                                              int hi, int depth)
{
    if (hi < lo)
        return nullptr;
    const int splitAxis = depth % D;
    const int mid = lo + (hi - lo) / 2;   // (lo + hi) / 2 without overflow
    std::nth_element(points.begin() + lo, points.begin() + mid, points.begin() + hi + 1, CompareCoord(splitAxis));
    const SIdPt<T, D>& median = points[mid];
    // Owned until both children exist, so a failed allocation frees what was built.
    std::unique_ptr<CKDNode> node(new CKDNode(splitAxis, median.id, median.pt, parentNode));
    node->left = ConstructKDTree(node.get(), points, lo, mid - 1, depth + 1);
    node->right = ConstructKDTree(node.get(), points, mid + 1, hi, depth + 1);
    return node.release();
}

// Every query searches a subtree in the same order: the side of p first, then the node itself,
// then the far side when the pruning test lets it.

template <class T, int D>
void CKDNode<T, D>::FindClosestNode(const T* p, const CKDNode** best, double* bestSqDist) const
{
    const bool goLeft = p[axis] < pt[axis];
    const CKDNode* nearChild = goLeft ? left : right;
    const CKDNode* farChild = goLeft ? right : left;
    if (nearChild)
        nearChild->FindClosestNode(p, best, bestSqDist);
    const double d = SqDist<T, D>(p, pt);
    if (d < *bestSqDist) {
        *bestSqDist = d;
        *best = this;
    }
    if (farChild && AxisSqDist(p[axis], pt[axis]) < *bestSqDist)
        farChild->FindClosestNode(p, best, bestSqDist);
}

template <class T, int D>
const CKDNode<T, D>* CKDNode<T, D>::ClosestNode(const T* p) const
{
    const CKDNode* best = this;
    double bestSqDist = DBL_MAX;
    FindClosestNode(p, &best, &bestSqDist);
    return best;
}

template <class T, int D>
void CKDNode<T, D>::SearchClosestPoints(const T* p, int k, std::vector<int>& ids, std::vector<double>& sqDists) const
{
    const bool goLeft = p[axis] < pt[axis];
    const CKDNode* nearChild = goLeft ? left : right;
    const CKDNode* farChild = goLeft ? right : left;
    if (nearChild)
        nearChild->SearchClosestPoints(p, k, ids, sqDists);
    const double d = SqDist<T, D>(p, pt);
    const size_t full = static_cast<size_t>(k);
    if (sqDists.size() < full || d < sqDists.back()) {
        // After every entry of equal distance.
        const size_t at = static_cast<size_t>(std::upper_bound(sqDists.begin(), sqDists.end(), d) - sqDists.begin());
        if (sqDists.size() >= full) {
            sqDists.pop_back();
            ids.pop_back();
        }
        sqDists.insert(sqDists.begin() + static_cast<std::ptrdiff_t>(at), d);
        ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(at), id);
    }
    if (farChild && (sqDists.size() < full || sqDists.back() >= AxisSqDist(p[axis], pt[axis])))
        farChild->SearchClosestPoints(p, k, ids, sqDists);
}

template <class T, int D>
int CKDNode<T, D>::ClosestPoints(const T* p, int k, std::vector<int>* ids, std::vector<double>* sqDists) const
{
    // The two lists must run in parallel; with k below 1 there is nothing to find.
    if (k >= 1 && ids->size() == sqDists->size())
        SearchClosestPoints(p, k, *ids, *sqDists);
    return static_cast<int>(ids->size());
}

template <class T, int D>
const CKDNode<T, D>* CKDNode<T, D>::FindParentNode(const T* p) const
{
    const CKDNode* node = this;
    for (;;) {
        const CKDNode* next = p[node->axis] < node->pt[node->axis] ? node->left : node->right;
        if (!next)
            return node;
        node = next;
    }
}

template <class T, int D>
void CKDNode<T, D>::SearchNearbyPoints(const T* p, double sqBound, std::vector<int>& ids) const
{
    const bool goLeft = p[axis] < pt[axis];
    const CKDNode* nearChild = goLeft ? left : right;
    const CKDNode* farChild = goLeft ? right : left;
    if (nearChild)
        nearChild->SearchNearbyPoints(p, sqBound, ids);
    if (SqDist<T, D>(p, pt) <= sqBound)
        ids.push_back(id);
    if (farChild && AxisSqDist(p[axis], pt[axis]) <= sqBound)
        farChild->SearchNearbyPoints(p, sqBound, ids);
}

template <class T, int D>
int CKDNode<T, D>::NearbyPoints(const T* p, double sqBound, std::vector<int>* ids) const
{
    SearchNearbyPoints(p, sqBound, *ids);
    return static_cast<int>(ids->size());
}

// The point trees the geometry, image, mesh and point-cloud code build.
template class CKDNode<int, 2>;
template class CKDNode<float, 2>;
template class CKDNode<double, 2>;
template class CKDNode<float, 3>;
template class CKDNode<double, 3>;

}  // namespace QOR
