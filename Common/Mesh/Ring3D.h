#pragma once
#include <vector>

#include "Foundation/KDTree.h"
#include "Geom2D/Ring2D.h"
#include "Mesh/Cube.h"

namespace QOR {

// A planar region anywhere in space: an outer rim and inner rims (holes), each a closed
// polygon of 3D corners. Planarity and rim orientation are the caller's business.
// Instances: float and double.
template <class T>
class CRing3D {
public:
    std::vector<CPt3D<T>> oRim;
    std::vector<std::vector<CPt3D<T>>> iRims;

    CRing3D() {}
    explicit CRing3D(const std::vector<CPt3D<T>>& rim) : oRim(rim) {}
    CRing3D(const CPt3D<T>* pts, int n) : oRim(pts, pts + n) {}

    int CountIRim() const { return int(iRims.size()); }
    std::vector<CPt3D<T>>& ORim() { return oRim; }
    const std::vector<CPt3D<T>>& ORim() const { return oRim; }
    std::vector<CPt3D<T>>& IRim(int i) { return iRims[size_t(i)]; }
    const std::vector<CPt3D<T>>& IRim(int i) const { return iRims[size_t(i)]; }
    // The outer rim's corners followed by those of each inner rim.
    void GetVertices(std::vector<CPt3D<T>>* out) const;
    // Swaps the vector in as the outer rim (the caller gets the old one) and drops all holes.
    void SetRing(std::vector<CPt3D<T>>* rim)
    {
        oRim.swap(*rim);
        iRims.clear();
    }
    void SetORim(const std::vector<CPt3D<T>>& rim)
    {
        if (&rim != &oRim) oRim = rim;
    }
    void SetORim(std::vector<CPt3D<T>>* rim) { oRim.swap(*rim); }
    void AddIRim(const std::vector<CPt3D<T>>& rim) { iRims.push_back(rim); }
    void AddIRim(const CPt3D<T>* pts, int n) { iRims.emplace_back(pts, pts + n); }
    // Moves the vector in as a new hole; the caller's vector is left empty.
    void AddIRim(std::vector<CPt3D<T>>* rim)
    {
        iRims.emplace_back();
        iRims.back().swap(*rim);
        rim->clear();
    }
    void Clear()
    {
        oRim.clear();
        iRims.clear();
    }
    void Swap(CRing3D& b)
    {
        oRim.swap(b.oRim);
        iRims.swap(b.iRims);
    }
    // Box of all corners; the outer rim first, holes widen it (a box still all zero is
    // replaced); the all-zero box for an empty region.
    CCube<T> BoundingCube() const;
    // Sum of the closed lengths of every rim.
    double Perimeter() const;
    // Pieces no larger than size in the region's plane; out stays empty when the region fits.
    // Corners that coincide with corners of the region keep their exact coordinates.
    void Partition(const CSize2D<T>& size, std::vector<CRing3D>* out) const;
};

// The region turned into the plane z = const: out (cleared) receives the rotated x and y of
// every rim, mat (row-major, may be null) the rotation that turns the outer rim's Newell
// normal onto +z, z (may be null) the mean rotated height of the outer rim. An empty outer rim
// clears out and writes neither mat nor z.
template <class T>
void RotateToXY(const CRing3D<T>& ring, CRing2D<T>* out, T* mat, T* z);

// Per-axis minimum and maximum of n >= 1 points.
template <class T>
CCube<T> BoundingCube(const CPt3D<T>* pts, int n);

// Sum of the distances between consecutive points, closed back to the first when asked.
template <class T>
double Length(const CPt3D<T>* pts, int n, bool closed);

// A 3D k-d tree over the points (ids are the array indices); the caller deletes the root.
// Null for n = 0.
template <class T>
CKDNode<T, 3>* ConstructKDTree(const CPt3D<T>* pts, int n);

}  // namespace QOR
