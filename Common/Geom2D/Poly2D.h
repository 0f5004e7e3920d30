#pragma once
#include "Geom2D/Polygon.h"

#include <vector>

namespace QOR {

// A polygon: vertices in drawing order, closed implicitly (the edge from the last vertex back
// to the first is not stored). Also serves as an open polyline where the caller says so.
// No invariant: duplicates, collinear runs and self-intersections are allowed. Edits with an
// index out of range do nothing; Vertex(i) does no check.
template <class T>
class CPoly2D {
public:
    CPoly2D() = default;
    explicit CPoly2D(const std::vector<CPt2D<T>>& v) : vtx(v) {}
    CPoly2D(int n, const CPt2D<T>& p) : vtx(static_cast<size_t>(n), p) {}
    CPoly2D(const CPt2D<T>* pts, int n) : vtx(pts, pts + n) {}

    int Count() const { return static_cast<int>(vtx.size()); }
    CPt2D<T>& Vertex(int i) { return vtx[i]; }
    const CPt2D<T>& Vertex(int i) const { return vtx[i]; }
    std::vector<CPt2D<T>>& VtxVec() { return vtx; }
    const std::vector<CPt2D<T>>& VtxVec() const { return vtx; }
    void SetPolygon(const std::vector<CPt2D<T>>& v)
    {
        if (&v != &vtx)
            vtx = v;
    }
    // Takes the caller's vertices without copying; the caller receives the old ones.
    void SetPolygon(std::vector<CPt2D<T>>* v) { vtx.swap(*v); }
    void Clear() { vtx.clear(); }

    void AddVertex(const CPt2D<T>& p) { vtx.push_back(p); }
    void SetVertex(int i, const CPt2D<T>& p)
    {
        if (i >= 0 && i < Count())
            vtx[i] = p;
    }
    void InsertVertex(int i, const CPt2D<T>& p)
    {
        if (i >= 0 && i <= Count())
            vtx.insert(vtx.begin() + i, p);
    }
    // Inserts pts[from] ... pts[to], both included, before vertex i: backwards when to < from.
    void InsertVertex(int i, const CPt2D<T>* pts, int from, int to);
    void RemoveVertex(int i)
    {
        if (i >= 0 && i < Count())
            vtx.erase(vtx.begin() + i);
    }
    // Drops the last vertices lying closer than d to vertex 0, then every vertex (vertex 0
    // excepted) lying closer than d to the next kept vertex; exactly d away stays.
    void RemoveVertexNearby(double d);

    // Plain mean of the vertices (not the area centroid); (0, 0) when empty.
    CPt2D<T> Center() const { return Centroid(vtx.data(), Count()); }
    // Inclusive bounds: right and bottom are the largest coordinates, also for int.
    CRect<T> BoundingRect() const { return QOR::BoundingRect(vtx.data(), Count()); }
    void Offset(T dx, T dy) { Offset(CPt2D<T>(dx, dy)); }
    void Offset(const CPt2D<T>& d)
    {
        for (CPt2D<T>& p : vtx)
            p += d;
    }
    int PtIn(T x, T y) const { return PtIn(CPt2D<T>(x, y)); }
    int PtIn(const CPt2D<T>& p) const { return PointInPolygon(p, vtx.data(), Count()); }
    void Rotate(double angle, const CPt2D<T>& c);
    // x' = cx + (x - cx) sx: the scaled offset is truncated (int) or rounded (float) before
    // the centre is added.
    void Rescale(double sx, double sy, const CPt2D<T>& c);

private:
    std::vector<CPt2D<T>> vtx;
};

// Rotation and scaling of a vertex run, shared by polygons, splines and regions.
template <class T>
void RotateVertices(CPt2D<T>* pts, size_t n, double angle, const CPt2D<T>& c);
template <class T>
void RescaleVertices(CPt2D<T>* pts, size_t n, double sx, double sy, const CPt2D<T>& c);

}  // namespace QOR
