#pragma once
#include <vector>

namespace QOR {

// A point with the caller's identifier (array index, vertex number), the input of a k-d tree.
template <class T, int D>
struct SIdPt {
    int id;
    T pt[D];
};

// One node of a k-d tree over 2D or 3D points; a node owns its two subtrees, so deleting the
// root frees the whole tree. Instances: <int, 2>, <float, 2>, <double, 2>, <float, 3>, <double, 3>.
//
// Squared distances are doubles. int: differences and squares in 64 bits (exact for any two
// int coordinates), each square then converted to double; float: each difference and its square
// in float, added into a double; double: double throughout. Ties go to the node examined first.
template <class T, int D>
class CKDNode {
public:
    // Orders points by their coordinate at one split axis.
    class CompareCoord {
    public:
        explicit CompareCoord(int axis) : m_axis(axis) {}
        bool operator()(const SIdPt<T, D>& a, const SIdPt<T, D>& b) const { return a.pt[m_axis] < b.pt[m_axis]; }

    private:
        int m_axis;
    };

    CKDNode(int splitAxis, int pointId, const T* coords, CKDNode* parentNode);
    ~CKDNode();
    CKDNode(const CKDNode&) = delete;
    CKDNode& operator=(const CKDNode&) = delete;

    // The subtree over points[lo..hi] (both included), or null when hi < lo. The split axis is
    // depth mod D and the node is the median of the range, the lower of the two middle ones for
    // an even count. Reorders that range of the vector. The tree over n points:
    // ConstructKDTree(nullptr, points, 0, n - 1, 0).
    static CKDNode* ConstructKDTree(CKDNode* parentNode, std::vector<SIdPt<T, D>>& points, int lo, int hi,
                                    int depth);

    // The node nearest to p.
    const CKDNode* ClosestNode(const T* p) const;
    CKDNode* ClosestNode(const T* p) { return const_cast<CKDNode*>(static_cast<const CKDNode*>(this)->ClosestNode(p)); }

    // Searches this subtree and replaces *best and *bestSqDist by a strictly nearer node.
    void FindClosestNode(const T* p, const CKDNode** best, double* bestSqDist) const;
    void FindClosestNode(const T* p, CKDNode** best, double* bestSqDist)
    {
        const CKDNode* found = *best;
        static_cast<const CKDNode*>(this)->FindClosestNode(p, &found, bestSqDist);
        *best = const_cast<CKDNode*>(found);
    }

    // The k nearest points, nearest first, merged into the two parallel lists (the caller
    // normally passes them empty); of equal distances the point examined first comes first.
    // Returns the number of entries (at most k).
    int ClosestPoints(const T* p, int k, std::vector<int>* ids, std::vector<double>* sqDists) const;

    // The node at which the descent for p ends: the one a point at p would hang under.
    const CKDNode* FindParentNode(const T* p) const;
    CKDNode* FindParentNode(const T* p)
    {
        return const_cast<CKDNode*>(static_cast<const CKDNode*>(this)->FindParentNode(p));
    }

    // Appends the id of every point whose squared distance to p is at most sqBound, in the
    // order of the search (not sorted). Returns the size of the list.
    int NearbyPoints(const T* p, double sqBound, std::vector<int>* ids) const;

    int axis;   // split axis, 0 to D - 1
    int id;
    T pt[D];
    CKDNode* parent;
    CKDNode* left;    // coordinate at the split axis not greater than this node's
    CKDNode* right;   // coordinate at the split axis not smaller than this node's

private:
    void SearchClosestPoints(const T* p, int k, std::vector<int>& ids, std::vector<double>& sqDists) const;
    void SearchNearbyPoints(const T* p, double sqBound, std::vector<int>& ids) const;
};

}  // namespace QOR
