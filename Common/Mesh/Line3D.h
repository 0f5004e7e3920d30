#pragma once
#include <cmath>
#include "Mesh/Cube.h"

namespace QOR {

// 3D segment from start to end; degenerate (IsValid false) when both ends are equal.
// Length, SetLength and GetPointAt sum the squared differences in T and take only the root in
// double; for int the caller keeps that sum within 32 bits.
template <class T>
class CLine3D {
public:
    CPt3D<T> start, end;

    CLine3D() {}
    CLine3D(T ax0, T ay0, T az0, T ax1, T ay1, T az1) : start(ax0, ay0, az0), end(ax1, ay1, az1) {}
    CLine3D(const CPt3D<T>& s, const CPt3D<T>& e) : start(s), end(e) {}

    bool operator==(const CLine3D& b) const { return start == b.start && end == b.end; }
    bool operator!=(const CLine3D& b) const { return !(*this == b); }
    bool IsValid() const { return start != end; }
    CPt3D<T> Start() const { return start; }
    CPt3D<T> End() const { return end; }
    // (a + b) 0.5 per coordinate: in float for float, truncated for int.
    CPt3D<T> Center() const
    {
        return CPt3D<T>(T(double(T(start.x + end.x)) * 0.5), T(double(T(start.y + end.y)) * 0.5),
                        T(double(T(start.z + end.z)) * 0.5));
    }
    double Length() const
    {
        const T dx = T(end.x - start.x), dy = T(end.y - start.y), dz = T(end.z - start.z);
        const T sum = T(T(T(dx * dx) + T(dy * dy)) + T(dz * dz));
        return std::sqrt(double(sum));
    }

    void SetLine(T ax0, T ay0, T az0, T ax1, T ay1, T az1) { start.SetPoint(ax0, ay0, az0); end.SetPoint(ax1, ay1, az1); }
    void SetLine(const CPt3D<T>& s, const CPt3D<T>& e) { start = s; end = e; }
    void SetStart(T x, T y, T z) { start.SetPoint(x, y, z); }
    void SetStart(const CPt3D<T>& p) { start = p; }
    void SetEnd(T x, T y, T z) { end.SetPoint(x, y, z); }
    void SetEnd(const CPt3D<T>& p) { end = p; }
    void SetCenter(const CPt3D<T>& c) { Offset(c - Center()); }
    void Offset(T dx, T dy, T dz) { Offset(CPt3D<T>(dx, dy, dz)); }
    void Offset(const CPt3D<T>& d) { start += d; end += d; }

    // New length along the present direction keeping the start (mode 0), the midpoint (1)
    // or the end (2). A degenerate segment is laid along x.
    void SetLength(double length, int mode)
    {
        if (length < 0) length = 0;
        if (mode < 1) mode = 0;
        if (mode > 2) mode = 2;
        if (!IsValid()) {
            const T len = T(length), half = T(length / 2);
            if (mode == 0) end.x = T(start.x + len);
            else if (mode == 1) { start.x = T(start.x + half); end.x = T(end.x - half); }
            else start.x = T(start.x - len);
            return;
        }
        CPt3D<T> p;
        PointAt(length / Length(), &p);
        if (mode == 0) {
            end = p;
        } else if (mode == 1) {
            const CPt3D<T> h(Half(T(end.x - p.x)), Half(T(end.y - p.y)), Half(T(end.z - p.z)));
            start += h;
            end -= h;
        } else {
            start += end - p;
        }
    }
    // The point at distance dist from the start (extrapolating beyond both ends).
    bool GetPointAt(double dist, CPt3D<T>* out) const
    {
        if (!IsValid()) return false;
        PointAt(dist / Length(), out);
        return true;
    }
    void Rescale(double sx, double sy, double sz, const CPt3D<T>& c)
    {
        start = ScaleAbout(start, sx, sy, sz, c);
        end = ScaleAbout(end, sx, sy, sz, c);
    }
    void Rotate(const double* m, const CPt3D<T>& centre) { start.Rotate(m, centre); end.Rotate(m, centre); }

    // Foot of the perpendicular from p on the infinite line; the start for a degenerate segment.
    CPt3D<T> PerpendicularFoot(const CPt3D<T>& p) const
    {
        if (!IsValid()) return start;
        const double dx = double(T(end.x - start.x)), dy = double(T(end.y - start.y)), dz = double(T(end.z - start.z));
        const double px = double(T(p.x - start.x)), py = double(T(p.y - start.y)), pz = double(T(p.z - start.z));
        const double t = (px * dx + py * dy + pz * dz) / (dx * dx + dy * dy + dz * dz);
        return CPt3D<T>(Advance(start.x, dx * t), Advance(start.y, dy * t), Advance(start.z, dz * t));
    }

    // Box from the smaller to the larger coordinate of the two ends on each axis.
    CCube<T> BoundingCube() const
    {
        CCube<T> b(start, end);
        b.Regularize();
        return b;
    }

private:
    void PointAt(double t, CPt3D<T>* out) const
    {
        out->x = T(double(start.x) * (1 - t) + double(end.x) * t);
        out->y = T(double(start.y) * (1 - t) + double(end.y) * t);
        out->z = T(double(start.z) * (1 - t) + double(end.z) * t);
    }
    static int Half(int v) { return v / 2; }
    static float Half(float v) { return v * 0.5f; }
    static double Half(double v) { return v * 0.5; }
    // int: start + trunc(d t); float: the sum in double, rounded once.
    static int Advance(int s, double dt) { return s + int(dt); }
    template <class U>
    static U Advance(U s, double dt) { return U(double(s) + dt); }
};

}  // namespace QOR
