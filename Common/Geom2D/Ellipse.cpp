#include "Geom2D/Ellipse.h"

#include <algorithm>
#include <cmath>

namespace QOR {

template <class T>
CRect<T> CEllipse<T>::BoundingRect() const
{
    const T a = width / 2;
    const T b = height / 2;
    double sn, cs;
    RotationSinCos(angle, &sn, &cs);
    CPt2D<T> p0(centre.x + a, centre.y + b);
    CPt2D<T> p1(centre.x - a, centre.y + b);
    p0.RotateSinCos(sn, cs, centre);
    p1.RotateSinCos(sn, cs, centre);
    const CPt2D<T> p2(2 * centre.x - p0.x, 2 * centre.y - p0.y);
    const CPt2D<T> p3(2 * centre.x - p1.x, 2 * centre.y - p1.y);
    return CRect<T>(std::min({p0.x, p1.x, p2.x, p3.x}), std::min({p0.y, p1.y, p2.y, p3.y}),
                    std::max({p0.x, p1.x, p2.x, p3.x}), std::max({p0.y, p1.y, p2.y, p3.y}));
}

template <class T>
bool CEllipse<T>::SetEqu(const double* k)
{
    double A = k[0], B = k[1], C = k[2], D = k[3], E = k[4];
    if (4 * A * C - B * B <= 0)
        return false;
    double d = -1;
    if (!(A > 0)) {
        A = -A; B = -B; C = -C; D = -D; E = -E;
        d = 1;
    }
    const double q = A * C - B * B / 4;
    const double cx = (B * E / 4 - C * D / 2) / q;
    const double cy = (B * D / 4 - A * E / 2) / q;
    const double a = 0.5 * std::atan2(B, C - A);
    const double c = std::cos(a);
    const double s = std::sin(a);
    const double o = A * cx * cx + B * cx * cy + C * cy * cy - d;
    const double w2 = o / (A * c * c - B * c * s + C * s * s);
    const double h2 = o / (A * s * s + B * c * s + C * c * c);
    // A conic with no real points gives negative squares; keep the ellipse then.
    if (!(w2 >= 0) || !(h2 >= 0) || !std::isfinite(w2) || !std::isfinite(h2) ||
        !std::isfinite(cx) || !std::isfinite(cy))
        return false;
    centre.SetPoint(cx, cy);
    width = 2 * std::sqrt(w2);
    height = 2 * std::sqrt(h2);
    angle = a;
    return true;
}

template class CEllipse<double>;

bool EllipseFromConjugate(const CPt2D<double>& u, const CPt2D<double>& v, CPt2D<double>* axis, double* ratio,
                          double* shift, int* dir)
{
    // Worked with y upwards, where counter-clockwise on the screen is the usual sense.
    const double ux = u.x, uy = -u.y, vx = v.x, vy = -v.y;
    if (!std::isfinite(ux) || !std::isfinite(uy) || !std::isfinite(vx) || !std::isfinite(vy))
        return false;
    // |u cos t + v sin t| is largest at t0; the semi-axes are the points at t0 and t0 + pi/2.
    const double t0 = 0.5 * std::atan2(2 * (ux * vx + uy * vy), (ux * ux + uy * uy) - (vx * vx + vy * vy));
    const double c = std::cos(t0), s = std::sin(t0);
    const double ax = ux * c + vx * s, ay = uy * c + vy * s;
    const double bx = vx * c - ux * s, by = vy * c - uy * s;
    const double major = std::hypot(ax, ay);
    if (!(major > 0) || !std::isfinite(major))
        return false;
    *axis = CPt2D<double>(ax, -ay);
    *ratio = std::min(1.0, std::hypot(bx, by) / major);
    // The curve is c + a cos(t - t0) + b sin(t - t0); b a quarter turn clockwise of a runs the
    // parameter backwards.
    const bool clockwise = ax * by - ay * bx < 0;
    *dir = clockwise ? -1 : 1;
    *shift = clockwise ? t0 : -t0;
    return true;
}

}  // namespace QOR
