#pragma once
// Points and sizes, and the conventions every 2D geometry template follows:
// - x grows to the right, y grows downwards (screen and image rows).
// - Angles are radians, positive counter-clockwise on the screen: direction a is (cos a, -sin a).
// - int instances compute non-integral intermediates in double and truncate toward zero;
//   float instances round; double works in double. No comparison uses a tolerance.
// - Containment codes of every PtIn test: 0 outside, 1 inside, 2 on an edge, 3 on a vertex.
#include <cmath>
#include <type_traits>

namespace QOR {

inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kHalfPi = 1.5707963267948966;
inline constexpr double kPi = 3.141592653589793;
inline constexpr double kThreeHalfPi = 4.7123889803846897;

// An angle reduced to [0, 2pi): fmod, plus 2pi when negative.
inline double ReduceAngle(double angle)
{
    double a = std::fmod(angle, kTwoPi);
    if (a < 0)
        a += kTwoPi;
    return a;
}

// Sine and cosine of a rotation angle, exact at the quarter turns so that integer points
// rotated by multiples of 90 degrees lose nothing.
inline void RotationSinCos(double angle, double* sn, double* cs)
{
    const double a = ReduceAngle(angle);
    if (a == 0) { *sn = 0; *cs = 1; }
    else if (a == kHalfPi) { *sn = 1; *cs = 0; }
    else if (a == kPi) { *sn = 0; *cs = -1; }
    else if (a == kThreeHalfPi) { *sn = -1; *cs = 0; }
    else { *sn = std::sin(a); *cs = std::cos(a); }
}

template <class T>
class CPt2D {
public:
    T x = 0;
    T y = 0;

    constexpr CPt2D() = default;
    constexpr CPt2D(T x_, T y_) : x(x_), y(y_) {}

    CPt2D& operator+=(const CPt2D& p) { x += p.x; y += p.y; return *this; }
    CPt2D& operator-=(const CPt2D& p) { x -= p.x; y -= p.y; return *this; }
    CPt2D operator+(const CPt2D& p) const { return CPt2D(x + p.x, y + p.y); }
    // The vector from p to this point.
    CPt2D operator-(const CPt2D& p) const { return CPt2D(x - p.x, y - p.y); }
    bool operator==(const CPt2D& p) const { return x == p.x && y == p.y; }
    bool operator!=(const CPt2D& p) const { return !(*this == p); }
    // Row-major order: by y first, then by x.
    bool operator<(const CPt2D& p) const { return y < p.y || (y == p.y && x < p.x); }

    void GetCoord(T* out) const { out[0] = x; out[1] = y; }
    void SetPoint(T x_, T y_) { x = x_; y = y_; }

    // Turns the point counter-clockwise on the screen about centre; differences to the
    // centre are taken in T, the rotation in double.
    void Rotate(double angle, const CPt2D& centre)
    {
        double sn, cs;
        RotationSinCos(angle, &sn, &cs);
        RotateSinCos(sn, cs, centre);
    }
    // The same rotation with the sine and cosine already taken from RotationSinCos.
    void RotateSinCos(double sn, double cs, const CPt2D& centre)
    {
        const T dx = x - centre.x;
        const T dy = y - centre.y;
        const double nx = double(centre.x) + cs * double(dx) + sn * double(dy);
        const double ny = double(centre.y) - sn * double(dx) + cs * double(dy);
        x = static_cast<T>(nx);
        y = static_cast<T>(ny);
    }

    // Divides by the length when it is above 0; int keeps only axis-parallel unit vectors.
    CPt2D& Normalize()
    {
        const double len = Norm();
        if (len > 0) {
            x = static_cast<T>(double(x) / len);
            y = static_cast<T>(double(y) / len);
        }
        return *this;
    }
    double Norm() const { return std::sqrt(NormSq()); }
    double NormSq() const { return double(x) * double(x) + double(y) * double(y); }
};

// Halfway point; int halves the integer sum toward zero.
template <class T>
CPt2D<T> MidPoint(const CPt2D<T>& a, const CPt2D<T>& b)
{
    if constexpr (std::is_integral_v<T>)
        return CPt2D<T>((a.x + b.x) / 2, (a.y + b.y) / 2);
    else
        return CPt2D<T>((a.x + b.x) * T(0.5), (a.y + b.y) * T(0.5));
}

template <class T>
    requires std::is_floating_point_v<T>
CPt2D<T> operator*(const CPt2D<T>& p, std::type_identity_t<T> s)
{
    return CPt2D<T>(p.x * s, p.y * s);
}

template <class T>
    requires std::is_floating_point_v<T>
CPt2D<T> operator*(std::type_identity_t<T> s, const CPt2D<T>& p)
{
    return CPt2D<T>(p.x * s, p.y * s);
}

// Euclidean distance: differences in T, squares and root in double.
template <class T>
double Distance(const CPt2D<T>& a, const CPt2D<T>& b)
{
    return (a - b).Norm();
}

// Squared distance: differences in T, squares and sum in double.
template <class T>
double Dist2(const CPt2D<T>& a, const CPt2D<T>& b)
{
    return (a - b).NormSq();
}

// Signed angle at b from the ray b->a to the ray b->c, in [-pi, pi]. Positive when that turn
// is clockwise on the y-down screen: the opposite sense to rotation angles.
template <class T>
double Angle(const CPt2D<T>& a, const CPt2D<T>& b, const CPt2D<T>& c)
{
    const CPt2D<T> u = a - b;
    const CPt2D<T> v = c - b;
    return std::atan2(double(u.x) * double(v.y) - double(u.y) * double(v.x),
                      double(u.x) * double(v.x) + double(u.y) * double(v.y));
}

// Products of integer coordinates are formed in 64 bits, so coordinates beyond the
// 46340 of a 32-bit square stay exact; float and double keep their own type.
template <class T>
using WideProduct = std::conditional_t<std::is_integral_v<T>, long long, T>;

template <class T>
class CSize2D {
public:
    T width = 0;
    T height = 0;

    constexpr CSize2D() = default;
    constexpr CSize2D(T w, T h) : width(w), height(h) {}

    CSize2D& operator+=(const CSize2D& s) { width += s.width; height += s.height; return *this; }
    CSize2D& operator-=(const CSize2D& s) { width -= s.width; height -= s.height; return *this; }
    CSize2D operator+(const CSize2D& s) const { return CSize2D(width + s.width, height + s.height); }
    CSize2D operator-(const CSize2D& s) const { return CSize2D(width - s.width, height - s.height); }
    bool operator==(const CSize2D& s) const { return width == s.width && height == s.height; }
    bool operator!=(const CSize2D& s) const { return !(*this == s); }
    void SetSize(T w, T h) { width = w; height = h; }
};

}  // namespace QOR
