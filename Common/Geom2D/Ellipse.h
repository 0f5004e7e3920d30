#pragma once
#include "Geom2D/Rect.h"

#include <type_traits>

namespace QOR {

// An ellipse of full axis lengths: width along its own x direction (cos angle, -sin angle),
// height across it; either may be the larger. Double instance only.
template <class T>
class CEllipse {
    static_assert(std::is_same_v<T, double>, "ellipses exist over double only");

public:
    CPt2D<T> centre;
    T width = 0;
    T height = 0;
    double angle = 0;

    constexpr CEllipse() = default;
    constexpr CEllipse(T cx, T cy, T w, T h, double a) : centre(cx, cy), width(w), height(h), angle(a) {}
    constexpr CEllipse(const CPt2D<T>& c, T w, T h, double a) : centre(c), width(w), height(h), angle(a) {}
    constexpr CEllipse(const CPt2D<T>& c, CSize2D<T> size, double a)
        : centre(c), width(size.width), height(size.height), angle(a) {}
    // The drawing-file form: axis runs from the centre to one end of the width axis and
    // the height is the width times ratio.
    CEllipse(const CPt2D<T>& c, const CPt2D<T>& axis, double ratio)
        : centre(c), width(2 * axis.Norm()), height(2 * axis.Norm() * ratio), angle(std::atan2(-axis.y, axis.x)) {}

    const CPt2D<T>& Center() const { return centre; }
    T Width() const { return width; }
    T Height() const { return height; }
    double Angle() const { return angle; }
    void SetCenter(T cx, T cy) { centre.SetPoint(cx, cy); }
    void SetCenter(const CPt2D<T>& c) { centre = c; }
    void SetWidth(T w) { width = w; }
    void SetHeight(T h) { height = h; }
    void SetAngle(double a) { angle = a; }

    // Sum of the distances from p to the two foci, which lie on the longer axis.
    double DistToFoci(const CPt2D<T>& p) const
    {
        CPt2D<T> focus = width > height
            ? CPt2D<T>(centre.x + std::sqrt(width * width - height * height) / 2, centre.y)
            : CPt2D<T>(centre.x, centre.y + std::sqrt(height * height - width * width) / 2);
        focus.Rotate(angle, centre);
        const CPt2D<T> other(2 * centre.x - focus.x, 2 * centre.y - focus.y);
        return (p - focus).Norm() + (p - other).Norm();
    }

    // 0 outside, 1 inside, 2 on the curve: the focal sum against the longer axis, exactly.
    int PtIn(T x, T y) const { return PtIn(CPt2D<T>(x, y)); }
    int PtIn(const CPt2D<T>& p) const
    {
        const double s = DistToFoci(p);
        const double m = width > height ? width : height;
        if (s > m)
            return 0;
        if (s < m)
            return 1;
        return 2;
    }

    // Bounds of the circumscribed rotated rectangle, tight only at quarter turns; inclusive.
    // Pixel walkers truncate left and top and add 1 to right and bottom.
    CRect<T> BoundingRect() const;

    void Offset(T dx, T dy) { centre.x += dx; centre.y += dy; }
    void Offset(const CPt2D<T>& d) { centre += d; }
    // Turns the centre about c and adds a, unreduced, to the angle.
    void Rotate(double a, const CPt2D<T>& c) { centre.Rotate(a, c); angle += a; }

    // Sets the ellipse from the conic A x^2 + B xy + C y^2 + D x + E y = 1, k = {A, B, C, D, E}.
    // False, with the ellipse unchanged, when the conic is no ellipse or has no real points.
    bool SetEqu(const double* k);
};

// The ellipse traced by c + u cos t + v sin t, u and v conjugate semi-diameters (the image of a
// circle or an ellipse under an affine map), in the drawing-file form of EllipseArc: axis is the
// major semi-axis, ratio = minor / major (0 for a flat ellipse), and the point at t is
// EllipseArc's point at the parameter dir * t + shift, dir being -1 when the curve runs clockwise
// on the screen. Perpendicular u and v with |u| >= |v| give u itself, shift 0. False, outputs
// untouched, when u and v are both zero or not finite.
bool EllipseFromConjugate(const CPt2D<double>& u, const CPt2D<double>& v, CPt2D<double>* axis, double* ratio,
                          double* shift, int* dir);

}  // namespace QOR
