#pragma once
#include "Geom2D/Rect.h"

#include <type_traits>

namespace QOR {

// A circular arc running counter-clockwise on the screen from startAngle to endAngle about
// centre; the point at angle a is centre + radius * (cos a, -sin a). The sweep is
// (end - start) reduced to [0, 2pi): equal angles give an empty arc, never a full circle.
// Stored angles are not reduced. Double instance only.
template <class T>
class CArc {
    static_assert(std::is_same_v<T, double>, "arcs exist over double only");

public:
    CPt2D<T> centre;
    T radius = 0;
    double startAngle = 0;
    double endAngle = 0;

    constexpr CArc() = default;
    constexpr CArc(const CPt2D<T>& c, T r, double start, double end)
        : centre(c), radius(r), startAngle(start), endAngle(end) {}
    constexpr CArc(T cx, T cy, T r, double start, double end)
        : centre(cx, cy), radius(r), startAngle(start), endAngle(end) {}

    const CPt2D<T>& Center() const { return centre; }
    T Radius() const { return radius; }
    double StartAngle() const { return startAngle; }
    double EndAngle() const { return endAngle; }
    void SetCenter(T cx, T cy) { centre.SetPoint(cx, cy); }
    void SetCenter(const CPt2D<T>& c) { centre = c; }
    void SetRadius(T r) { radius = r; }
    void SetStartAngle(double a) { startAngle = a; }
    void SetEndAngle(double a) { endAngle = a; }

    // The sweep in [0, 2pi).
    double ArcAngle() const { return ReduceAngle(endAngle - startAngle); }
    double ArcLength() const { return ArcAngle() * radius; }
    // End points, exact at quarter turns.
    CPt2D<T> StartPoint() const { return PointAt(startAngle); }
    CPt2D<T> EndPoint() const { return PointAt(endAngle); }
    // Both change the radius to the distance from the centre to p.
    void SetStartPoint(const CPt2D<T>& p) { radius = Distance(centre, p); startAngle = AngleOf(p); }
    void SetEndPoint(const CPt2D<T>& p) { radius = Distance(centre, p); endAngle = AngleOf(p); }

    // Inclusive bounds of the arc itself: its end points and the axis extremes strictly
    // inside the sweep.
    CRect<T> BoundingRect() const;

    void Offset(T dx, T dy) { centre.x += dx; centre.y += dy; }
    void Offset(const CPt2D<T>& d) { centre += d; }
    // Turns the centre about c and adds a, unreduced, to both angles.
    void Rotate(double a, const CPt2D<T>& c) { centre.Rotate(a, c); startAngle += a; endAngle += a; }

protected:
    CPt2D<T> PointAt(double a) const
    {
        CPt2D<T> p(centre.x + radius, centre.y);
        p.Rotate(a, centre);
        return p;
    }
    double AngleOf(const CPt2D<T>& p) const { return std::atan2(-(p.y - centre.y), p.x - centre.x); }
};

// A circular sector: the area between the radii at startAngle and endAngle and the arc.
// PtIn codes: 0 outside, 1 inside, 2 on the arc strictly between its ends, 3 on the start
// radius, 4 on the end radius (both strictly inside the circle), 5 the arc's start point,
// 6 its end point, 7 the centre.
template <class T>
class CFan : public CArc<T> {
public:
    using CArc<T>::CArc;
    constexpr CFan() = default;

    // The arc's bounds widened to take in the centre.
    CRect<T> BoundingRect() const;
    int PtIn(T x, T y) const { return PtIn(CPt2D<T>(x, y)); }
    int PtIn(const CPt2D<T>& p) const;
};

}  // namespace QOR
