#pragma once
#include "Geom2D/Rect.h"

namespace QOR {

// A circle; the point at angle a is centre + radius * (cos a, -sin a).
template <class T>
class CCircle {
public:
    CPt2D<T> centre;
    T radius = 0;

    constexpr CCircle() = default;
    constexpr CCircle(const CPt2D<T>& c, T r) : centre(c), radius(r) {}
    constexpr CCircle(T cx, T cy, T r) : centre(cx, cy), radius(r) {}

    const CPt2D<T>& Center() const { return centre; }
    T Radius() const { return radius; }
    void SetCenter(T cx, T cy) { centre.SetPoint(cx, cy); }
    void SetCenter(const CPt2D<T>& c) { centre = c; }
    void SetRadius(T r) { radius = r; }

    // Inclusive bounds: right and bottom are cx + r and cy + r, not one past them.
    CRect<T> BoundingRect() const
    {
        return CRect<T>(centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius);
    }
    void Offset(T dx, T dy) { centre.x += dx; centre.y += dy; }
    void Offset(const CPt2D<T>& d) { centre += d; }

    // 0 outside, 1 inside, 2 exactly on the circle (distance in double, no tolerance).
    int PtIn(T x, T y) const
    {
        const T dx = x - centre.x;
        const T dy = y - centre.y;
        const double d = std::sqrt(double(dx) * double(dx) + double(dy) * double(dy));
        if (double(radius) < d)
            return 0;
        if (double(radius) > d)
            return 1;
        return 2;
    }
    int PtIn(const CPt2D<T>& p) const { return PtIn(p.x, p.y); }

    void Rotate(double angle, const CPt2D<T>& c) { centre.Rotate(angle, c); }
};

}  // namespace QOR
