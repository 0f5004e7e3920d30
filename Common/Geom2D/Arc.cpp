#include "Geom2D/Arc.h"

#include <algorithm>

namespace QOR {

template <class T>
CRect<T> CArc<T>::BoundingRect() const
{
    const double s = ReduceAngle(startAngle);
    const double e = ReduceAngle(endAngle);
    const double f = e - s;
    const CPt2D<T> a = PointAt(startAngle);
    const CPt2D<T> b = PointAt(endAngle);
    CRect<T> r(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    // The sign test selects the axis angles strictly inside the sweep, also when it wraps
    // through angle 0 (the rightmost point is tested as 2pi).
    const double axes[4] = {kHalfPi, kPi, kThreeHalfPi, kTwoPi};
    const CPt2D<T> extremes[4] = {
        CPt2D<T>(centre.x, centre.y - radius), CPt2D<T>(centre.x - radius, centre.y),
        CPt2D<T>(centre.x, centre.y + radius), CPt2D<T>(centre.x + radius, centre.y)};
    for (int k = 0; k < 4; ++k) {
        const double t = axes[k];
        if ((t - e) * ((t - s) * f) < 0) {
            const CPt2D<T>& p = extremes[k];
            r.left = std::min(r.left, p.x);
            r.top = std::min(r.top, p.y);
            r.right = std::max(r.right, p.x);
            r.bottom = std::max(r.bottom, p.y);
        }
    }
    return r;
}

template <class T>
CRect<T> CFan<T>::BoundingRect() const
{
    CRect<T> r = CArc<T>::BoundingRect();
    const CPt2D<T>& c = this->centre;
    r.left = std::min(r.left, c.x);
    r.top = std::min(r.top, c.y);
    r.right = std::max(r.right, c.x);
    r.bottom = std::max(r.bottom, c.y);
    return r;
}

template <class T>
int CFan<T>::PtIn(const CPt2D<T>& p) const
{
    const CPt2D<T>& c = this->centre;
    if (p == c)
        return 7;
    const double d = Distance(c, p);
    if (d > this->radius)
        return 0;
    double a = this->AngleOf(p);
    if (a < 0)
        a += kTwoPi;
    const double s = ReduceAngle(this->startAngle);
    const double e = ReduceAngle(this->endAngle);
    const bool on = d == this->radius;
    if (a == s)
        return on ? 5 : 3;
    if (a == e)
        return on ? 6 : 4;
    if ((a - e) * ((a - s) * (e - s)) < 0)
        return on ? 2 : 1;
    return 0;
}

template class CArc<double>;
template class CFan<double>;

}  // namespace QOR
