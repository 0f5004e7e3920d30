#pragma once
#include <vector>
#include "Mesh/Pt3D.h"

namespace QOR {

template <class T> class CRect;

// Axis-aligned box, half-open like the image rectangle: x0 <= x < x1 (and so on). Extents
// are x1 - x0 with no +1. Nothing keeps a box ordered: a crossed box simply counts as empty.
// Corner names: L/R = x0/x1, T/B = y0/y1 (top is the low y), F/B = z0/z1 (front is the low z).
// The int and float instances have every operation; CCube<double> is a record of six doubles.
template <class T>
class CCube {
public:
    T x0, y0, z0, x1, y1, z1;

    CCube() : x0(0), y0(0), z0(0), x1(0), y1(0), z1(0) {}
    CCube(T ax0, T ay0, T az0, T ax1, T ay1, T az1) : x0(ax0), y0(ay0), z0(az0), x1(ax1), y1(ay1), z1(az1) {}
    CCube(const CPt3D<T>& a, const CPt3D<T>& b) : x0(a.x), y0(a.y), z0(a.z), x1(b.x), y1(b.y), z1(b.z) {}
    // Left and top give the low corner, right and bottom the high one.
    CCube(const CRect<T>& r, T az0, T az1) : x0(r.left), y0(r.top), z0(az0), x1(r.right), y1(r.bottom), z1(az1) {}

    CCube& operator&=(const CCube& b)
    {
        if (b.x0 > x0) x0 = b.x0;
        if (b.y0 > y0) y0 = b.y0;
        if (b.z0 > z0) z0 = b.z0;
        if (b.x1 < x1) x1 = b.x1;
        if (b.y1 < y1) y1 = b.y1;
        if (b.z1 < z1) z1 = b.z1;
        return *this;
    }
    CCube operator&(const CCube& b) const { CCube r(*this); r &= b; return r; }
    // An empty b changes nothing; an empty box takes b; otherwise the enclosing box.
    CCube& operator|=(const CCube& b)
    {
        if (b.IsEmpty()) return *this;
        if (IsEmpty()) { *this = b; return *this; }
        if (b.x0 < x0) x0 = b.x0;
        if (b.y0 < y0) y0 = b.y0;
        if (b.z0 < z0) z0 = b.z0;
        if (b.x1 > x1) x1 = b.x1;
        if (b.y1 > y1) y1 = b.y1;
        if (b.z1 > z1) z1 = b.z1;
        return *this;
    }
    CCube operator|(const CCube& b) const { CCube r(*this); r |= b; return r; }
    bool operator==(const CCube& b) const
    {
        return x0 == b.x0 && y0 == b.y0 && z0 == b.z0 && x1 == b.x1 && y1 == b.y1 && z1 == b.z1;
    }
    bool operator!=(const CCube& b) const { return !(*this == b); }

    bool IsEmpty() const { return !(x0 < x1) || !(y0 < y1) || !(z0 < z1); }
    T Width() const { return T(x1 - x0); }
    T Height() const { return T(y1 - y0); }
    T Depth() const { return T(z1 - z0); }
    T Volume() const { return T(Width() * Height() * Depth()); }
    T MinDim() const { return Size().MinDim(); }
    T MaxDim() const { return Size().MaxDim(); }
    CSize3D<T> Size() const { return CSize3D<T>(Width(), Height(), Depth()); }
    // Float: the mean in float; int: integer division truncating toward zero.
    CPt3D<T> Center() const { return CPt3D<T>(Mid(x0, x1), Mid(y0, y1), Mid(z0, z1)); }

    CPt3D<T> LTF() const { return CPt3D<T>(x0, y0, z0); }
    CPt3D<T> LTB() const { return CPt3D<T>(x0, y0, z1); }
    CPt3D<T> LBF() const { return CPt3D<T>(x0, y1, z0); }
    CPt3D<T> LBB() const { return CPt3D<T>(x0, y1, z1); }
    CPt3D<T> RTF() const { return CPt3D<T>(x1, y0, z0); }
    CPt3D<T> RTB() const { return CPt3D<T>(x1, y0, z1); }
    CPt3D<T> RBF() const { return CPt3D<T>(x1, y1, z0); }
    CPt3D<T> RBB() const { return CPt3D<T>(x1, y1, z1); }

    void GetCoord(T* out) const { out[0] = x0; out[1] = y0; out[2] = z0; out[3] = x1; out[4] = y1; out[5] = z1; }
    void SetCube(T ax0, T ay0, T az0, T ax1, T ay1, T az1) { x0 = ax0; y0 = ay0; z0 = az0; x1 = ax1; y1 = ay1; z1 = az1; }
    void Inflate(T dx0, T dy0, T dz0, T dx1, T dy1, T dz1)
    {
        x0 -= dx0; y0 -= dy0; z0 -= dz0; x1 += dx1; y1 += dy1; z1 += dz1;
    }
    void Deflate(T dx0, T dy0, T dz0, T dx1, T dy1, T dz1)
    {
        x0 += dx0; y0 += dy0; z0 += dz0; x1 -= dx1; y1 -= dy1; z1 -= dz1;
    }
    void Inflate(T dx, T dy, T dz) { Inflate(dx, dy, dz, dx, dy, dz); }
    void Deflate(T dx, T dy, T dz) { Deflate(dx, dy, dz, dx, dy, dz); }
    void Offset(T dx, T dy, T dz) { x0 += dx; y0 += dy; z0 += dz; x1 += dx; y1 += dy; z1 += dz; }
    void Offset(const CPt3D<T>& d) { Offset(d.x, d.y, d.z); }

    // Each value v becomes c + (v - c) s of its axis, then the box is put in order.
    void Rescale(double sx, double sy, double sz, const CPt3D<T>& c)
    {
        x0 = Scale(x0, c.x, sx); x1 = Scale(x1, c.x, sx);
        y0 = Scale(y0, c.y, sy); y1 = Scale(y1, c.y, sy);
        z0 = Scale(z0, c.z, sz); z1 = Scale(z1, c.z, sz);
        Regularize();
    }
    // Moves the box with its rotated centre; the box stays axis-aligned and keeps its extents.
    void Rotate(const double* m, const CPt3D<T>& c)
    {
        const CPt3D<T> old = Center();
        CPt3D<T> moved = old;
        moved.Rotate(m, c);
        Offset(moved - old);
    }

    bool PtIn(T x, T y, T z) const { return x0 <= x && x < x1 && y0 <= y && y < y1 && z0 <= z && z < z1; }
    bool PtIn(const CPt3D<T>& p) const { return PtIn(p.x, p.y, p.z); }

    void Regularize()
    {
        if (x0 > x1) { T t = x0; x0 = x1; x1 = t; }
        if (y0 > y1) { T t = y0; y0 = y1; y1 = t; }
        if (z0 > z1) { T t = z0; z0 = z1; z1 = t; }
    }

    // This box minus b as maximal, overlapping boxes: -1 when they do not overlap, 0 when b
    // holds this box, else the number of pieces appended to the emptied out.
    int Partition(const CCube& b, std::vector<CCube>* out) const;

    // The surface as 12 triangles (108 values), wound counter-clockwise seen from outside,
    // faces in the order x0, x1, y0, y1, z0, z1.
    void GetTri(T* out) const;

private:
    static T Mid(T a, T b) { return MidOf(a, b, static_cast<T*>(nullptr)); }
    static int MidOf(int a, int b, int*) { return (a + b) / 2; }
    template <class U>
    static U MidOf(U a, U b, U*) { return U((a + b) * U(0.5)); }
    static T Scale(T v, T c, double s) { return T(c + T(double(T(v - c)) * s)); }
};

// All six values multiplied by s; no reordering.
template <class T>
inline CCube<T> operator*(T s, const CCube<T>& b)
{
    return CCube<T>(T(b.x0 * s), T(b.y0 * s), T(b.z0 * s), T(b.x1 * s), T(b.y1 * s), T(b.z1 * s));
}
template <class T>
inline CCube<T> operator*(const CCube<T>& b, T s)
{
    return s * b;
}

}  // namespace QOR
