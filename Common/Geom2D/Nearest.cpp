/*
 * Finds nearest points, nearest pairs and nearest edge positions, and walks a given distance
 * around a polygon. Single queries scan the input; the pair searches build a temporary k-d tree
 * and query it once per point. Edge searches measure each edge with DistPtSeg and keep the first
 * minimum. Results are indices into the caller's arrays.
 */
#include "Geom2D/Nearest.h"

#include "Geom2D/Intersection.h"

#include <cfloat>
#include <memory>

namespace QOR {

template <class T>
CKDNode<T, 2>* ConstructKDTree(const CPt2D<T>* points, int n)
{
    if (n <= 0)
        return nullptr;
    std::vector<SIdPt<T, 2>> items(static_cast<size_t>(n));
    // Each item carries its input index, so a node found later can be traced back to the caller's
    // array after the tree has reordered the points.
    for (int i = 0; i < n; ++i)
        items[i] = SIdPt<T, 2>{i, {points[i].x, points[i].y}};
    return CKDNode<T, 2>::ConstructKDTree(nullptr, items, 0, n - 1, 0);
}

template <class T>
int ClosestPoint(const CPt2D<T>* pts, int n, const CPt2D<T>& q, double* d2)
{
    // Without points the result is index 0 with DBL_MAX as the distance.
    int best = 0;
    double bestD2 = DBL_MAX;
    using W = WideProduct<T>;
    for (int i = 0; i < n; ++i) {
        const W dx = W(pts[i].x) - W(q.x);
        const W dy = W(pts[i].y) - W(q.y);
        const double d = double(dx * dx + dy * dy);
        // <= lets the last of several equally near points win: for (0,0) and (2,0) with q = (1,0)
        // both distances are 1 and the index is 1.
        if (d <= bestD2) {
            bestD2 = d;
            best = i;
        }
    }
    if (d2)
        *d2 = bestD2;
    return best;
}

template <class T>
void ClosestPointPair(const CPt2D<T>* pts, int n, int* i, int* j)
{
    *i = 0;
    *j = 0;
    if (n < 2)
        return;
    // The tree lives for this call and is released on return.
    std::unique_ptr<CKDNode<T, 2>> tree(ConstructKDTree(pts, n));
    double best = DBL_MAX;
    std::vector<int> ids;
    std::vector<double> d2;
    for (int k = 0; k < n; ++k) {
        ids.clear();
        d2.clear();
        const T p[2] = {pts[k].x, pts[k].y};
        // Two neighbours are requested because the query point is in the tree itself, at distance
        // 0.
        if (tree->ClosestPoints(p, 2, &ids, &d2) < 2)
            continue;
        // The query point itself is one of the two; with coincident points either may come first.
        const int other = ids[0] == k ? 1 : 0;
        // Strictly smaller, so among equal distances the pair met first stays.
        if (d2[other] < best) {
            best = d2[other];
            *i = k;
            *j = ids[other];
        }
    }
}

template <class T>
void ClosestPointPair(const CPt2D<T>* a, int na, const CPt2D<T>* b, int nb, int* ia, int* ib)
{
    // The tree takes the larger set and the loop the smaller; equal sizes put the tree over b. The
    // roles are swapped back when the indices are stored.
    const bool treeOverA = na > nb;
    const CPt2D<T>* treePts = treeOverA ? a : b;
    const CPt2D<T>* visited = treeOverA ? b : a;
    const int nTree = treeOverA ? na : nb;
    const int nVisited = treeOverA ? nb : na;
    // Leaves ia and ib untouched if either set is empty. Past this point the larger set has points
    // too, so the tree is not null.
    if (nVisited <= 0)
        return;
    std::unique_ptr<CKDNode<T, 2>> tree(ConstructKDTree(treePts, nTree));
    double best = DBL_MAX;
    for (int k = 0; k < nVisited; ++k) {
        const T p[2] = {visited[k].x, visited[k].y};
        const CKDNode<T, 2>* node = tree->ClosestNode(p);
        const double dx = double(node->pt[0]) - double(p[0]);
        const double dy = double(node->pt[1]) - double(p[1]);
        const double d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            *ia = treeOverA ? node->id : k;
            *ib = treeOverA ? k : node->id;
        }
    }
}

template <class T>
int ClosestEdgePoint(const CPt2D<T>* pts, int n, bool closed, const CPt2D<T>& q, CPt2D<T>* foot, double* dist)
{
    if (n < 1)
        return -1;
    int result = 0;
    // Starting from the first vertex gives a single point an answer, although it has no edges.
    double best = Distance(q, pts[0]);
    CPt2D<T> bestFoot = pts[0];
    // A closed outline has one more edge, from the last point back to the first.
    const int edges = closed && n > 1 ? n : n - 1;
    for (int k = 0; k < edges; ++k) {
        CPt2D<T> f;
        const double d = DistPtSeg(q, CLine2D<T>(pts[k], pts[k + 1 < n ? k + 1 : 0]), &f);
        // A vertex shared by two edges is at the same distance from both; the strict test reports
        // the edge visited first.
        if (d < best) {
            best = d;
            bestFoot = f;
            result = k;
        }
    }
    *foot = bestFoot;
    *dist = best;
    return result;
}

template <class T>
CPt2D<int> ClosestEdgePoint(const CRing2D<T>& region, const CPt2D<T>& q, CPt2D<T>* foot, double* dist)
{
    *dist = -1;
    CPt2D<int> result(-1, -1);
    // The result pairs a rim code, 0 for the outer rim and i + 1 for hole i, with the index of the
    // edge's first vertex. A distance of -1 marks that nothing has been measured yet; for a region
    // without points it is returned with (-1, -1), and foot stays unset.
    auto scan = [&](const std::vector<CPt2D<T>>& rim, int rimCode) {
        const int n = static_cast<int>(rim.size());
        for (int k = 0; k < n; ++k) {
            CPt2D<T> f;
            const double d = DistPtSeg(q, CLine2D<T>(rim[k], rim[k + 1 < n ? k + 1 : 0]), &f);
            if (*dist == -1 || d < *dist) {
                *dist = d;
                *foot = f;
                result = CPt2D<int>(rimCode, k);
            }
        }
    };
    // The outer rim goes first, so it wins a tie with a hole.
    scan(region.ORim(), 0);
    for (int i = 0; i < region.CountIRim(); ++i)
        scan(region.IRim(i), i + 1);
    return result;
}

template <class T>
int GetEdgePoint(const CPt2D<T>* pts, int n, double s, CPt2D<T>* p)
{
    if (n < 1)
        return -1;
    if (s == 0) {
        *p = pts[0];
        return 0;
    }
    // The sign of s chooses the direction around the closed polygon, its size the distance to walk
    // from pts[0].
    const double target = std::abs(s);
    const bool forward = s > 0;
    double walked = 0;
    int from = 0;
    // n steps make one full circuit; a distance beyond the perimeter ends in -1 with p untouched.
    for (int step = 0; step < n; ++step) {
        const int to = forward ? (from + 1) % n : (from + n - 1) % n;
        const double len = Distance(pts[from], pts[to]);
        if (walked + len >= target) {
            // An edge is named by its first vertex in forward order whichever way it is walked. On
            // the square (0,0), (10,0), (10,10), (0,10), s = -15 uses up the edge to vertex 3,
            // then goes halfway to vertex 2: the point is (5, 10) and the result 2.
            const int edge = forward ? from : to;
            if (walked + len == target) {
                *p = pts[to];
                return to;
            }
            // walked is below target here, so len is above zero and the division is defined.
            const double r = (target - walked) / len;
            *p = CPt2D<T>(pts[from].x * (1 - r) + pts[to].x * r, pts[from].y * (1 - r) + pts[to].y * r);
            return edge;
        }
        walked += len;
        from = to;
    }
    return -1;
}

// Each function is instantiated for the listed types alone; a new type needs a line here to link.
template CKDNode<int, 2>* ConstructKDTree<int>(const CPt2D<int>*, int);
template CKDNode<float, 2>* ConstructKDTree<float>(const CPt2D<float>*, int);
template CKDNode<double, 2>* ConstructKDTree<double>(const CPt2D<double>*, int);
template int ClosestPoint<int>(const CPt2D<int>*, int, const CPt2D<int>&, double*);
template int ClosestPoint<float>(const CPt2D<float>*, int, const CPt2D<float>&, double*);
template int ClosestPoint<double>(const CPt2D<double>*, int, const CPt2D<double>&, double*);
template void ClosestPointPair<float>(const CPt2D<float>*, int, int*, int*);
template void ClosestPointPair<float>(const CPt2D<float>*, int, const CPt2D<float>*, int, int*, int*);
template void ClosestPointPair<double>(const CPt2D<double>*, int, const CPt2D<double>*, int, int*, int*);
template int ClosestEdgePoint<float>(const CPt2D<float>*, int, bool, const CPt2D<float>&, CPt2D<float>*, double*);
template int ClosestEdgePoint<double>(const CPt2D<double>*, int, bool, const CPt2D<double>&, CPt2D<double>*,
                                      double*);
template CPt2D<int> ClosestEdgePoint<float>(const CRing2D<float>&, const CPt2D<float>&, CPt2D<float>*, double*);
template int GetEdgePoint<double>(const CPt2D<double>*, int, double, CPt2D<double>*);

}  // namespace QOR
