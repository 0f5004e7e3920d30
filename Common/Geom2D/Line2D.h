#pragma once
#include "Geom2D/Rect.h"

#include <algorithm>

namespace QOR {

// A directed segment from start to end. Valid when the two points differ (exactly);
// operations that need a direction report false, or act as documented, on a degenerate one.
template <class T>
class CLine2D {
public:
    CPt2D<T> start;
    CPt2D<T> end;

    constexpr CLine2D() = default;
    constexpr CLine2D(const CPt2D<T>& s, const CPt2D<T>& e) : start(s), end(e) {}
    constexpr CLine2D(T x0, T y0, T x1, T y1) : start(x0, y0), end(x1, y1) {}

    void SetLine(const CPt2D<T>& s, const CPt2D<T>& e) { start = s; end = e; }
    void SetLine(T x0, T y0, T x1, T y1) { start.SetPoint(x0, y0); end.SetPoint(x1, y1); }
    bool operator==(const CLine2D& l) const { return start == l.start && end == l.end; }
    bool operator!=(const CLine2D& l) const { return !(*this == l); }
    bool IsValid() const { return start != end; }

    const CPt2D<T>& Start() const { return start; }
    const CPt2D<T>& End() const { return end; }
    void SetStart(T x, T y) { start.SetPoint(x, y); }
    void SetStart(const CPt2D<T>& p) { start = p; }
    void SetEnd(T x, T y) { end.SetPoint(x, y); }
    void SetEnd(const CPt2D<T>& p) { end = p; }

    // Midpoint; int truncates toward zero.
    CPt2D<T> Center() const { return MidPoint(start, end); }
    // Inclusive, ordered bounds of the two points.
    CRect<T> BoundingRect() const
    {
        return CRect<T>(std::min(start.x, end.x), std::min(start.y, end.y),
                        std::max(start.x, end.x), std::max(start.y, end.y));
    }
    // Direction atan2(-(y1 - y0), x1 - x0) in [-pi, pi]: up the screen is +pi/2 and a segment
    // along -x gives -pi for every instance (the negation is taken in double).
    double Angle() const { return std::atan2(-double(end.y - start.y), double(end.x - start.x)); }
    double Length() const { return (end - start).Norm(); }

    void Offset(T dx, T dy) { start.x += dx; start.y += dy; end.x += dx; end.y += dy; }
    void Offset(const CPt2D<T>& d) { start += d; end += d; }
    void SetCenter(const CPt2D<T>& c) { Offset(c - Center()); }
    void Rotate(double a, const CPt2D<T>& c)
    {
        double sn, cs;
        RotationSinCos(a, &sn, &cs);
        start.RotateSinCos(sn, cs, c);
        end.RotateSinCos(sn, cs, c);
    }
    // Turns the segment about c until its direction is a.
    void SetAngle(double a, const CPt2D<T>& c) { Rotate(a - Angle(), c); }

    // Changes the length along the direction, keeping the start (mode <= 0), the centre (1) or
    // the end (mode >= 2). A negative length counts as 0; a degenerate segment is laid along x.
    void SetLength(double length, int mode);

    // The point at distance d from start towards end, extrapolated beyond either end;
    // false (p untouched) for a degenerate segment.
    bool GetPointAt(double d, CPt2D<T>* p) const
    {
        const double len = Length();
        if (!IsValid())
            return false;
        *p = Interpolate(d / len);
        return true;
    }
    // y on the line at x; false (y untouched) for a vertical segment.
    bool GetY(T x, T* y) const
    {
        if (start.x == end.x)
            return false;
        *y = static_cast<T>(double(start.y) + (double(x) - double(start.x)) * (double(end.y) - double(start.y)) /
                                                  (double(end.x) - double(start.x)));
        return true;
    }
    // The line through the segment as a x + b y = c; false for a degenerate segment. A line
    // through the origin takes (a, b) from the end point (the start when the end is the origin),
    // so its normal may differ in sign and length from the general form.
    bool LineEqu(double* a, double* b, double* c) const;
    // Foot of the perpendicular from p on the infinite line; the start for a degenerate segment.
    CPt2D<T> PerpendicularFoot(const CPt2D<T>& p) const;

    // start (1 - r) + end r per coordinate in double (int truncated, float rounded).
    CPt2D<T> Interpolate(double r) const
    {
        return CPt2D<T>(static_cast<T>(double(start.x) * (1 - r) + double(end.x) * r),
                        static_cast<T>(double(start.y) * (1 - r) + double(end.y) * r));
    }
};

}  // namespace QOR
