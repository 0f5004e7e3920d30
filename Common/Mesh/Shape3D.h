/*
 * Keeps solid primitives and corner lists of 3D figures as plain value records that are changed in
 * place. The cylinder, sphere and torus hand their positions to the point and line types and
 * adjust only radii and normal themselves, sharing one mean factor for radii. Rescale and Rotate
 * take the fixed point c, so records given the same arguments move together. The fields are public
 * and the setters check no radius, so callers keep the values meaningful.
 */
#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

#include "Mesh/Line3D.h"

namespace QOR {

namespace detail {
// Factor for radii: the mean of the absolute scale factors.
inline double MeanAbsScale(double sx, double sy, double sz) { return (std::fabs(sx) + std::fabs(sy) + std::fabs(sz)) / 3; }
}  // namespace detail

// Solid primitive records of the 3D figures; moved, scaled and rotated like points.
template <class T>
class CCylinder {
public:
    CLine3D<T> line;   // from the centre of one end face to the centre of the other
    T radius = 0;

    CCylinder() {}
    CCylinder(const CLine3D<T>& l, T r) : line(l), radius(r) {}
    CLine3D<T> CenterLine() const { return line; }
    T Radius() const { return radius; }
    void SetCenterLine(const CLine3D<T>& l) { line = l; }
    void SetRadius(T r) { radius = r; }
    void SetCylinder(const CLine3D<T>& l, T r) { line = l; radius = r; }
    void Offset(T dx, T dy, T dz) { line.Offset(dx, dy, dz); }
    void Offset(const CPt3D<T>& d) { line.Offset(d); }
    void Rescale(double sx, double sy, double sz, const CPt3D<T>& c)
    {
        line.Rescale(sx, sy, sz, c);
        // One radius cannot follow uneven factors, so it takes their mean size: radius 3 under
        // factors 1, 2 and 3 becomes 3 * 2 = 6. The absolute values keep a mirroring factor such
        // as -1 from turning the radius negative.
        radius = T(radius * detail::MeanAbsScale(sx, sy, sz));
    }
    void Rotate(const double* m, const CPt3D<T>& c) { line.Rotate(m, c); }
};

template <class T>
class CSphere {
public:
    CPt3D<T> center;
    T radius = 0;

    CSphere() {}
    CSphere(const CPt3D<T>& c, T r) : center(c), radius(r) {}
    CPt3D<T> Center() const { return center; }
    T Radius() const { return radius; }
    void SetCenter(const CPt3D<T>& c) { center = c; }
    void SetRadius(T r) { radius = r; }
    void SetSphere(const CPt3D<T>& c, T r) { center = c; radius = r; }
    // Touching spheres overlap.
    bool IsOverlapped(const CSphere& b) const
    {
        const T r = T(radius + b.radius);
        // The differences are taken in T and only then widened, while their squares are summed in
        // double. Comparing squares needs no root: radii 1 and 2 with centres 3 apart give 9 >= 9,
        // an overlap.
        const double dx = double(T(center.x - b.center.x)), dy = double(T(center.y - b.center.y)),
                     dz = double(T(center.z - b.center.z));
        return double(T(r * r)) >= dx * dx + dy * dy + dz * dz;
    }
    void Offset(T dx, T dy, T dz) { center += CPt3D<T>(dx, dy, dz); }
    void Offset(const CPt3D<T>& d) { center += d; }
    void Rescale(double sx, double sy, double sz, const CPt3D<T>& c)
    {
        center = ScaleAbout(center, sx, sy, sz, c);
        radius = T(radius * detail::MeanAbsScale(sx, sy, sz));
    }
    void Rotate(const double* m, const CPt3D<T>& c) { center.Rotate(m, c); }
};

// The constructor, SetTorus and Rotate keep the normal at unit length (a zero normal stays
// zero); SetNormal and Rescale store what they get.
template <class T>
class CTorus {
public:
    CPt3D<T> center;
    CPt3D<T> normal;
    T majorR = 0;
    T minorR = 0;

    CTorus() {}
    CTorus(const CPt3D<T>& c, const CPt3D<T>& n, T major, T minor) { SetTorus(c, n, major, minor); }
    CPt3D<T> Center() const { return center; }
    CPt3D<T> Normal() const { return normal; }
    T MajorR() const { return majorR; }
    T MinorR() const { return minorR; }
    void SetCenter(const CPt3D<T>& c) { center = c; }
    void SetNormal(const CPt3D<T>& n) { normal = n; }
    void SetMajorR(T r) { majorR = r; }
    void SetMinorR(T r) { minorR = r; }
    void SetTorus(const CPt3D<T>& c, const CPt3D<T>& n, T major, T minor)
    {
        center = c;
        normal = n;
        normal.Normalize();
        majorR = major;
        minorR = minor;
    }
    void Offset(T dx, T dy, T dz) { center += CPt3D<T>(dx, dy, dz); }
    void Offset(const CPt3D<T>& d) { center += d; }
    void Rescale(double sx, double sy, double sz, const CPt3D<T>& c)
    {
        center = ScaleAbout(center, sx, sy, sz, c);
        // Only the sign of a factor reaches the normal, so a mirror flips it and uneven factors do
        // not tilt it: (0, 0, 1) under sz = -2 becomes (0, 0, -1). A factor of 0 clears its
        // component.
        normal.x = T(normal.x * Sign(sx));
        normal.y = T(normal.y * Sign(sy));
        normal.z = T(normal.z * Sign(sz));
        const double f = detail::MeanAbsScale(sx, sy, sz);
        majorR = T(majorR * f);
        minorR = T(minorR * f);
    }
    void Rotate(const double* m, const CPt3D<T>& c)
    {
        center.Rotate(m, c);
        // The normal is a direction, so it turns about a default point instead of c, which would
        // mix a position into it.
        normal.Rotate(m, CPt3D<T>());
        // Without this, rounding over repeated rotations would let the length drift from 1.
        normal.Normalize();
    }

private:
    static T Sign(double s) { return T(s > 0 ? 1 : (s < 0 ? -1 : 0)); }
};

// Triangle of three corners; the winding 0 -> 1 -> 2 carries the orientation.
template <class T>
class CTri3D {
public:
    CPt3D<T> v[3];

    // The index is not checked here, unlike in SetVertex, which ignores one outside 0 to 2.
    CPt3D<T> operator[](int i) const { return v[i]; }
    CPt3D<T>& operator[](int i) { return v[i]; }
    const CPt3D<T>& Vertex(int i) const { return v[i]; }
    void SetVertex(int i, const CPt3D<T>& p)
    {
        if (i >= 0 && i < 3) v[i] = p;
    }
    void GetCoord(T* out) const
    {
        // The caller provides room for nine values; corner i starts at index 3 * i.
        for (int i = 0; i < 3; ++i) v[i].GetCoord(out + 3 * i);
    }
    CPt3D<T> Center() const
    {
        return CPt3D<T>(T((double(v[0].x) + v[1].x + v[2].x) / 3), T((double(v[0].y) + v[1].y + v[2].y) / 3),
                        T((double(v[0].z) + v[1].z + v[2].z) / 3));
    }
    void Offset(T dx, T dy, T dz) { Offset(CPt3D<T>(dx, dy, dz)); }
    void Offset(const CPt3D<T>& d)
    {
        for (CPt3D<T>& p : v) p += d;
    }
    void Reverse() { std::swap(v[0], v[2]); }
    // The same three corners in any order and either winding (exact comparisons).
    bool operator==(const CTri3D& b) const
    {
        // k tries each corner of b as the start; the first test walks b forwards and the second
        // backwards, which covers all six orders. For (A, B, C) against (B, A, C) the second test
        // matches at k = 2. A triangle therefore equals its own Reverse.
        for (int k = 0; k < 3; ++k) {
            if (v[0] == b.v[k] && v[1] == b.v[(k + 1) % 3] && v[2] == b.v[(k + 2) % 3]) return true;
            if (v[2] == b.v[k] && v[1] == b.v[(k + 1) % 3] && v[0] == b.v[(k + 2) % 3]) return true;
        }
        return false;
    }
    bool operator!=(const CTri3D& b) const { return !(*this == b); }
};

// Polyline or polygon as a vector of corners.
template <class T>
class CPoly3D {
public:
    std::vector<CPt3D<T>> vertices;

    CPoly3D() {}
    explicit CPoly3D(const std::vector<CPt3D<T>>& v) : vertices(v) {}
    // n must not be negative: the cast would turn it into a huge size and the vector would throw.
    CPoly3D(int n, const CPt3D<T>& p) : vertices(size_t(n), p) {}
    int Count() const { return int(vertices.size()); }
    const CPt3D<T>& Vertex(int i) const { return vertices[size_t(i)]; }
    void AddVertex(const CPt3D<T>& p) { vertices.push_back(p); }
    void SetVertex(int i, const CPt3D<T>& p)
    {
        if (i >= 0 && i < Count()) vertices[size_t(i)] = p;
    }
    // Inserts before corner i; never appends (AddVertex does).
    void InsertVertex(int i, const CPt3D<T>& p)
    {
        if (i >= 0 && i < Count()) vertices.insert(vertices.begin() + i, p);
    }
    void Swap(std::vector<CPt3D<T>>& v) { vertices.swap(v); }
    void Clear() { vertices.clear(); }
    void Reverse() { std::reverse(vertices.begin(), vertices.end()); }
};

}  // namespace QOR
