#pragma once
#include "Geom2D/Polygon.h"

namespace QOR {

// A width x height rectangle turned by angle (counter-clockwise on the screen) about its
// centre. Width and height may be zero or negative. Corner order: right-top, left-top,
// left-bottom, right-bottom of the unturned rectangle, each turned about the centre.
template <class T>
class CRectRot {
public:
    CPt2D<T> centre;
    T width = 0;
    T height = 0;
    double angle = 0;

    constexpr CRectRot() = default;
    constexpr CRectRot(T cx, T cy, T w, T h, double a) : centre(cx, cy), width(w), height(h), angle(a) {}
    constexpr CRectRot(const CPt2D<T>& c, T w, T h, double a) : centre(c), width(w), height(h), angle(a) {}
    constexpr CRectRot(const CPt2D<T>& c, CSize2D<T> size, double a)
        : centre(c), width(size.width), height(size.height), angle(a) {}
    // Centre of r (int: halved toward zero), its width and height.
    CRectRot(const CRect<T>& r, double a) : centre(r.Center()), width(r.Width()), height(r.Height()), angle(a) {}

    void SetRectRot(T cx, T cy, T w, T h, double a) { *this = CRectRot(cx, cy, w, h, a); }
    const CPt2D<T>& Center() const { return centre; }
    T Width() const { return width; }
    T Height() const { return height; }
    double Angle() const { return angle; }
    void SetCenter(T cx, T cy) { centre.SetPoint(cx, cy); }
    void SetCenter(const CPt2D<T>& c) { centre = c; }
    void SetWidth(T w) { width = w; }
    void SetHeight(T h) { height = h; }
    void SetAngle(double a) { angle = a; }

    // The four corners in corner order. int halves width and height toward zero, so an odd
    // width spans one unit less.
    void Corner(CPt2D<T>* corners) const
    {
        T hw, hh;
        if constexpr (std::is_integral_v<T>) {
            hw = width / 2;
            hh = height / 2;
        } else {
            hw = width * T(0.5);
            hh = height * T(0.5);
        }
        double sn, cs;
        RotationSinCos(angle, &sn, &cs);
        corners[0] = CPt2D<T>(centre.x + hw, centre.y - hh);
        corners[1] = CPt2D<T>(centre.x - hw, centre.y - hh);
        corners[0].RotateSinCos(sn, cs, centre);
        corners[1].RotateSinCos(sn, cs, centre);
        corners[2] = CPt2D<T>(2 * centre.x - corners[0].x, 2 * centre.y - corners[0].y);
        corners[3] = CPt2D<T>(2 * centre.x - corners[1].x, 2 * centre.y - corners[1].y);
    }

    // Inclusive bounds of the corners: right and bottom are the largest coordinates.
    CRect<T> BoundingRect() const
    {
        CPt2D<T> c[4];
        Corner(c);
        return QOR::BoundingRect(c, 4);
    }

    // Each side moves by half the value: it is added to the full width and height
    // (unlike CRect::Inflate).
    void Inflate(T dw, T dh) { width += dw; height += dh; }
    void Deflate(T dw, T dh) { width -= dw; height -= dh; }
    void Offset(T dx, T dy) { centre.x += dx; centre.y += dy; }
    void Offset(const CPt2D<T>& d) { centre += d; }

    // Containment code of the point against the corner polygon: 0, 1, 2 (side) or 3 (corner).
    int PtIn(T x, T y) const { return PtIn(CPt2D<T>(x, y)); }
    int PtIn(const CPt2D<T>& p) const
    {
        CPt2D<T> c[4];
        Corner(c);
        return PointInPolygon(p, c, 4);
    }

    // Turns the centre about c and adds a, unreduced, to the angle.
    void Rotate(double a, const CPt2D<T>& c) { centre.Rotate(a, c); angle += a; }
};

}  // namespace QOR
