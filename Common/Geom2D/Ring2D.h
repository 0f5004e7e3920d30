#pragma once
#include "Geom2D/Polygon.h"

#include <vector>

namespace QOR {

template <class T>
struct SIntsec;

// A planar region: one outer rim and any number of inner rims (holes), each a closed polygon
// (edge k runs from vertex k to k + 1, the last edge back to vertex 0; no repeated vertex).
// No invariant: rims may be empty or tiny, holes need not lie inside, and rims may run either
// way (code that needs a direction tests the sign of Area2). Float and double instances.
//
// Two rim numberings exist: crossing records and rim-and-edge pairs of line tests name the
// outer rim -1 and hole k as k; the nearest-edge search and rim combination name them 0 and k + 1.
template <class T>
class CRing2D {
public:
    using Rim = std::vector<CPt2D<T>>;

    CRing2D() = default;
    explicit CRing2D(const Rim& v) : orim(v) {}
    CRing2D(const CPt2D<T>* pts, int n) : orim(pts, pts + n) {}

    Rim& ORim() { return orim; }
    const Rim& ORim() const { return orim; }
    // No index check.
    Rim& IRim(int i) { return irims[i]; }
    const Rim& IRim(int i) const { return irims[i]; }
    int CountIRim() const { return static_cast<int>(irims.size()); }
    // Vertices of the outer rim and of every hole.
    int CountVtx() const;

    // Exchanges v and the outer rim (the caller receives the old one) and drops every hole.
    void SetRing(Rim* v) { orim.swap(*v); irims.clear(); }
    void SetORim(const Rim& v)
    {
        if (&v != &orim)
            orim = v;
    }
    void SetORim(Rim* v) { orim.swap(*v); }
    void SetORim(const CPt2D<T>* pts, int n) { orim.assign(pts, pts + n); }
    void AddIRim(const Rim& v) { irims.push_back(v); }
    // Moves the caller's vertices into a new last hole; v is left empty.
    void AddIRim(Rim* v)
    {
        irims.emplace_back();
        irims.back().swap(*v);
        v->clear();
    }
    void AddIRim(const CPt2D<T>* pts, int n) { irims.emplace_back(pts, pts + n); }
    // i < 0 removes every hole; an index past the end does nothing.
    void RemoveIRim(int i);
    // Removes empty holes and holes whose area is less than ratio times the outer area.
    void RemoveSmallIRim(double ratio);
    void Clear() { orim.clear(); irims.clear(); }
    void Swap(CRing2D& other) { orim.swap(other.orim); irims.swap(other.irims); }

    // Outer area less the hole areas (absolute values; rims of fewer than 3 vertices count 0).
    double Area() const;
    // Mean of the outer-rim vertices; (0, 0) when the outer rim is empty.
    CPt2D<T> Center() const { return Centroid(orim.data(), static_cast<int>(orim.size())); }
    // Inclusive bounds of all rims. Only the all-zero rectangle counts as unset, so a one-vertex
    // outer rim at the origin is replaced by the first non-empty hole's bounds.
    CRect<T> BoundingRect() const;
    // Total length of every rim, each closed.
    double Perimeter() const;
    // Even-odd containment over all rims: 1 inside, 0 outside; 2 or 3 from the first rim (outer,
    // then holes in order) on whose edge or vertex the point lies.
    int PtIn(T x, T y) const { return PtIn(CPt2D<T>(x, y)); }
    int PtIn(const CPt2D<T>& p) const;

    void Offset(T dx, T dy) { Offset(CPt2D<T>(dx, dy)); }
    void Offset(const CPt2D<T>& d);
    void Rotate(double angle, const CPt2D<T>& centre);
    // Vertex order is kept, so a mirror by one negative factor reverses every rim's direction.
    void Rescale(double sx, double sy, const CPt2D<T>& centre);

    // Offsetting (RingOffset.cpp). GenORim replaces the outer rim by one outline around the holes
    // grown by d; GenIRim replaces the holes by the outer rim offset inward by d (a wall), or for
    // an open outer rim builds the band along it (endPoint, when given, closes it for the
    // orientation test only).
    bool GenORim(T d);
    bool GenIRim(T d, bool closed, CPt2D<T>* endPoint);

    // Cutting by the line a x + b y = c (RingSplit.cpp): 1 split completely (region left empty),
    // 0 nothing cut (unchanged), -1 pieces cut off and the rest left here. Cut takes one piece
    // off for Split. Partition halves across the minimum box until pieces fit the size.
    int Split(double a, double b, double c, std::vector<CRing2D>* pieces);
    void Cut(std::vector<SIntsec<T>>* crossings, std::vector<int>* outerList, int first, int second,
             std::vector<CRing2D>* pieces);
    void Partition(const CSize2D<T>& size, std::vector<CRing2D>* pieces);

    // One outline with every hole joined by a bridge, for ear clipping (RimCombine.cpp). index
    // gives, per outline vertex, (rim, vertex) with rim 0 for the outer rim and k + 1 for hole k.
    void CombineRim(std::vector<CPt2D<T>>* outline, std::vector<CPt2D<int>>* index) const;
    bool CombineRim_Algo1(std::vector<CPt2D<T>>* outline, std::vector<CPt2D<int>>* index) const;
    void CombineRim_Algo2(std::vector<CPt2D<T>>* outline, std::vector<CPt2D<int>>* index) const;

    // Ring file: int32 rim count R, R int32 vertex counts (outer rim first), then x and y of
    // every vertex, outer rim first, as 4-byte (float) or 8-byte (double) values; little-endian.
    // The coordinate width is not stored: a file reads only into the instance that wrote it,
    // which the exact size check enforces. On failure the region is unchanged.
    bool Open(const wchar_t* path);
    // False, with a message, when the file cannot be opened or written.
    bool Save(const wchar_t* path) const;

private:
    Rim orim;
    std::vector<Rim> irims;
};

// A crossing of a line with a rim of a region in a list of regions. Rims are numbered -1 for
// the outer rim and k for hole k; the edge runs from vertex edge to edge + 1 of that rim.
template <class T>
struct SIntsec {
    int ring = 0;
    int rim = -1;
    int edge = 0;
    CPt2D<T> point;

    SIntsec() = default;
    SIntsec(int ring_, int rim_, int edge_, const CPt2D<T>& p) : ring(ring_), rim(rim_), edge(edge_), point(p) {}
    SIntsec(int rim_, int edge_, const CPt2D<T>& p) : rim(rim_), edge(edge_), point(p) {}
    void Set(int ring_, int rim_, int edge_, const CPt2D<T>& p) { ring = ring_; rim = rim_; edge = edge_; point = p; }
    // The ring index stays.
    void Set(int rim_, int edge_, const CPt2D<T>& p) { rim = rim_; edge = edge_; point = p; }

    // Orders along x or y, strictly; equal coordinates are equivalent.
    struct CmpX {
        bool operator()(const SIntsec& a, const SIntsec& b) const { return a.point.x < b.point.x; }
    };
    struct CmpY {
        bool operator()(const SIntsec& a, const SIntsec& b) const { return a.point.y < b.point.y; }
    };
};

}  // namespace QOR
