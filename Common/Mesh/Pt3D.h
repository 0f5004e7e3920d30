#pragma once
#include <cmath>

namespace QOR {

// 3D point or vector. Results that need a fraction are computed in double and converted
// back to T at the end: truncation toward zero for int, rounding for float.
// Nothing but the three coordinates, so a vector of points is an array of triples.
template <class T>
class CPt3D {
public:
    T x, y, z;

    CPt3D() : x(0), y(0), z(0) {}
    CPt3D(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

    CPt3D& operator+=(const CPt3D& b) { x += b.x; y += b.y; z += b.z; return *this; }
    CPt3D& operator-=(const CPt3D& b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
    CPt3D operator+(const CPt3D& b) const { return CPt3D(T(x + b.x), T(y + b.y), T(z + b.z)); }
    CPt3D operator-(const CPt3D& b) const { return CPt3D(T(x - b.x), T(y - b.y), T(z - b.z)); }
    // Exact: a NaN coordinate makes two points unequal.
    bool operator==(const CPt3D& b) const { return x == b.x && y == b.y && z == b.z; }
    bool operator!=(const CPt3D& b) const { return !(*this == b); }
    // z first, then y, then x; an unordered (NaN) deciding pair gives false.
    bool operator<(const CPt3D& b) const
    {
        if (z < b.z) return true;
        if (!(z == b.z)) return false;
        if (y < b.y) return true;
        if (!(y == b.y)) return false;
        return x < b.x;
    }

    void GetCoord(T* out) const { out[0] = x; out[1] = y; out[2] = z; }
    void SetPoint(T x_, T y_, T z_) { x = x_; y = y_; z = z_; }

    // p = centre + M (p - centre), M row-major; the difference in T, the rest in double.
    void Rotate(const double* m, const CPt3D& centre)
    {
        const T dx = T(x - centre.x), dy = T(y - centre.y), dz = T(z - centre.z);
        double r[3];
        for (int i = 0; i < 3; ++i) {
            double s = 0;
            s += m[3 * i] * double(dx);
            s += m[3 * i + 1] * double(dy);
            s += m[3 * i + 2] * double(dz);
            r[i] = s;
        }
        x = T(double(centre.x) + r[0]);
        y = T(double(centre.y) + r[1]);
        z = T(double(centre.z) + r[2]);
    }

    // Rotation by angle (radians, right-hand rule) about the line through pt with the unit
    // direction dir (not normalised here).
    void Rotate(double angle, const CPt3D& dir, const CPt3D& pt)
    {
        const double u = dir.x, v = dir.y, w = dir.z;
        const double a = pt.x, b = pt.y, c = pt.z;
        const double px = x, py = y, pz = z;
        const double C = std::cos(angle), S = std::sin(angle);
        const double nx = (a * (v * v + w * w) - u * (b * v + c * w - u * px - v * py - w * pz)) * (1 - C) +
                          px * C + (-c * v + b * w - w * py + v * pz) * S;
        const double ny = (b * (u * u + w * w) - v * (a * u + c * w - u * px - v * py - w * pz)) * (1 - C) +
                          py * C + (c * u - a * w + w * px - u * pz) * S;
        const double nz = (c * (u * u + v * v) - w * (a * u + b * v - u * px - v * py - w * pz)) * (1 - C) +
                          pz * C + (-b * u + a * v - v * px + u * py) * S;
        x = T(nx);
        y = T(ny);
        z = T(nz);
    }

    // Divides by the length when it is positive. The int instance truncates each quotient.
    CPt3D& Normalize()
    {
        const double len = Norm();
        if (len > 0) {
            x = T(double(x) / len);
            y = T(double(y) / len);
            z = T(double(z) / len);
        }
        return *this;
    }
    double NormSq() const { return double(x) * double(x) + double(y) * double(y) + double(z) * double(z); }
    double Norm() const { return std::sqrt(NormSq()); }
};

// p moved to c + (p - c) s per axis: the difference in T, the product in double converted
// back to T, then c added.
template <class T>
inline CPt3D<T> ScaleAbout(const CPt3D<T>& p, double sx, double sy, double sz, const CPt3D<T>& c)
{
    return CPt3D<T>(T(c.x + T(double(T(p.x - c.x)) * sx)), T(c.y + T(double(T(p.y - c.y)) * sy)),
                    T(c.z + T(double(T(p.z - c.z)) * sz)));
}

// The coordinates multiplied by s, in T.
template <class T>
inline CPt3D<T> operator*(const CPt3D<T>& p, T s)
{
    return CPt3D<T>(T(p.x * s), T(p.y * s), T(p.z * s));
}

// The same with the factor first.
template <class T>
inline CPt3D<T> operator*(T s, const CPt3D<T>& p)
{
    return CPt3D<T>(T(p.x * s), T(p.y * s), T(p.z * s));
}

// Products and sum in double.
template <class T>
inline double DotProduct(const CPt3D<T>& a, const CPt3D<T>& b)
{
    return double(a.x) * double(b.x) + double(a.y) * double(b.y) + double(a.z) * double(b.z);
}

// 3D extent along x, y and z; nothing forbids negative extents.
template <class T>
class CSize3D {
public:
    T width, height, depth;

    CSize3D() : width(0), height(0), depth(0) {}
    CSize3D(T w, T h, T d) : width(w), height(h), depth(d) {}

    CSize3D& operator+=(const CSize3D& b) { width += b.width; height += b.height; depth += b.depth; return *this; }
    CSize3D& operator-=(const CSize3D& b) { width -= b.width; height -= b.height; depth -= b.depth; return *this; }
    CSize3D operator+(const CSize3D& b) const { return CSize3D(T(width + b.width), T(height + b.height), T(depth + b.depth)); }
    CSize3D operator-(const CSize3D& b) const { return CSize3D(T(width - b.width), T(height - b.height), T(depth - b.depth)); }
    bool operator==(const CSize3D& b) const { return width == b.width && height == b.height && depth == b.depth; }
    bool operator!=(const CSize3D& b) const { return !(*this == b); }

    T MinDim() const
    {
        T m = width;
        if (height < m) m = height;
        if (depth < m) m = depth;
        return m;
    }
    T MaxDim() const
    {
        T m = width;
        if (height > m) m = height;
        if (depth > m) m = depth;
        return m;
    }
    T Volume() const { return T(width * height * depth); }
    void SetSize(T w, T h, T d) { width = w; height = h; depth = d; }
};

}  // namespace QOR
