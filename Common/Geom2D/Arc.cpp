#include "Geom2D/Arc.h"

#include "Geom2D/Polygon.h"

namespace QOR {

namespace {

// The end points and the axis extremes strictly inside the sweep; at most six points.
template <class T>
int CollectArcPoints(const CArc<T>& arc, CPt2D<T>* pts)
{
    const double s = ReduceAngle(arc.startAngle);
    const double e = ReduceAngle(arc.endAngle);
    const double f = e - s;
    const CPt2D<T>& c = arc.centre;
    const T r = arc.radius;
    int n = 0;
    pts[n++] = arc.StartPoint();
    pts[n++] = arc.EndPoint();
    // The sign test selects the axis angles strictly inside the sweep, also when it wraps
    // through angle 0 (the rightmost point is tested as 2pi).
    const double axes[4] = {kHalfPi, kPi, kThreeHalfPi, kTwoPi};
    const CPt2D<T> extremes[4] = {CPt2D<T>(c.x, c.y - r), CPt2D<T>(c.x - r, c.y), CPt2D<T>(c.x, c.y + r),
                                  CPt2D<T>(c.x + r, c.y)};
    for (int k = 0; k < 4; ++k)
        if ((axes[k] - e) * ((axes[k] - s) * f) < 0)
            pts[n++] = extremes[k];
    return n;
}

}  // namespace

template <class T>
CRect<T> CArc<T>::BoundingRect() const
{
    CPt2D<T> pts[7];
    return QOR::BoundingRect(pts, CollectArcPoints(*this, pts));
}

template <class T>
CRect<T> CFan<T>::BoundingRect() const
{
    CPt2D<T> pts[7];
    const int n = CollectArcPoints<T>(*this, pts);
    pts[n] = this->centre;
    return QOR::BoundingRect(pts, n + 1);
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
