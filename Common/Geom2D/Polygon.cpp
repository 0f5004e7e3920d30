/*
 * Measures vertex arrays and tests whether a point lies inside one. PointInPolygon converts the
 * point to the polygon's type and feeds each edge to CountEdgeCrossing, whose two counters
 * ParityCode turns into the result. The other functions are independent loops that sum in double,
 * or compare in T for the bounds, and handle too few points before reading any.
 */
#include "Geom2D/Polygon.h"

namespace QOR {

namespace {

// Same-type crossing-parity test; the hot loop of polygon masks and region tests.
template <class T>
int PointInPolygonSame(const CPt2D<T>& p, const CPt2D<T>* v, int n)
{
    if (n <= 0)
        return 0;
    int right = 0;
    int left = 0;
    // Starting at the last vertex makes the closing edge the first one tested. Each vertex is the
    // end b of exactly one edge, so a hit on any vertex is found.
    const CPt2D<T>* a = &v[n - 1];
    for (int i = 0; i < n; a = &v[i], ++i)
        if (CountEdgeCrossing(p, *a, v[i], &right, &left))
            return 3;
    return ParityCode(right, left);
}

}  // namespace

template <class T, class P>
int PointInPolygon(const CPt2D<P>& p, const CPt2D<T>* vertices, int n)
{
    // A large int can change in the conversion: 16777217 becomes 16777216 as a float.
    return PointInPolygonSame(CPt2D<T>(static_cast<T>(p.x), static_cast<T>(p.y)), vertices, n);
}

template <class T>
CRect<T> BoundingRect(const CPt2D<T>* points, int n)
{
    if (n < 1)
        return CRect<T>();
    // Seeded with the first point, since starting from zeros would pull the origin into the box.
    CRect<T> r(points[0].x, points[0].y, points[0].x, points[0].y);
    for (int i = 1; i < n; ++i) {
        const CPt2D<T>& p = points[i];
        if (p.x < r.left) r.left = p.x;
        if (p.x > r.right) r.right = p.x;
        if (p.y < r.top) r.top = p.y;
        if (p.y > r.bottom) r.bottom = p.y;
    }
    return r;
}

template <class T>
double Area2(const CPt2D<T>& a, const CPt2D<T>& b, const CPt2D<T>& c)
{
    // For a = (0, 0), b = (0, 1), c = (1, 0) this is 1 * 1 - 0 * 0 = 1. The products are taken in
    // double, but the differences are formed in T and must fit there.
    return double(c.x - a.x) * double(b.y - a.y) - double(c.y - a.y) * double(b.x - a.x);
}

template <class T>
double Area2(const CPt2D<T>* pts, int n)
{
    if (n < 3)
        return 0;
    double sum = 0;
    // The square (0, 0), (0, 1), (1, 1), (1, 0) sums to 0 + 0 + 1 + 1 = 2, twice its area.
    for (int i = 0; i < n; ++i) {
        const CPt2D<T>& prev = pts[i == 0 ? n - 1 : i - 1];
        const CPt2D<T>& next = pts[i + 1 == n ? 0 : i + 1];
        sum += double(pts[i].x) * double(prev.y - next.y);
    }
    return sum;
}

template <class T>
double Length(const CPt2D<T>* pts, int n, bool closed)
{
    if (n < 2)
        return 0;
    double sum = 0;
    for (int i = 0; i + 1 < n; ++i)
        sum += Distance(pts[i], pts[i + 1]);
    // Two points with closed set count their one edge there and back.
    if (closed)
        sum += Distance(pts[n - 1], pts[0]);
    return sum;
}

template <class T>
CPt2D<T> Centroid(const CPt2D<T>* pts, int n)
{
    if (n <= 0)
        return CPt2D<T>();
    double sx = 0, sy = 0;
    for (int i = 0; i < n; ++i) {
        sx += double(pts[i].x);
        sy += double(pts[i].y);
    }
    // For int the cast cuts towards zero, so a mean of -1.5 becomes -1.
    return CPt2D<T>(static_cast<T>(sx / n), static_cast<T>(sy / n));
}

template int PointInPolygon<int, int>(const CPt2D<int>&, const CPt2D<int>*, int);
template int PointInPolygon<float, float>(const CPt2D<float>&, const CPt2D<float>*, int);
template int PointInPolygon<double, double>(const CPt2D<double>&, const CPt2D<double>*, int);
template int PointInPolygon<float, int>(const CPt2D<int>&, const CPt2D<float>*, int);
template int PointInPolygon<double, int>(const CPt2D<int>&, const CPt2D<double>*, int);

#define QOR_POLYGON_MEASURES(T)                                                   \
    template CRect<T> BoundingRect<T>(const CPt2D<T>*, int);                      \
    template double Area2<T>(const CPt2D<T>&, const CPt2D<T>&, const CPt2D<T>&);  \
    template double Area2<T>(const CPt2D<T>*, int);                               \
    template double Length<T>(const CPt2D<T>*, int, bool);                        \
    template CPt2D<T> Centroid<T>(const CPt2D<T>*, int);
QOR_POLYGON_MEASURES(int)
QOR_POLYGON_MEASURES(float)
QOR_POLYGON_MEASURES(double)
#undef QOR_POLYGON_MEASURES

}  // namespace QOR
