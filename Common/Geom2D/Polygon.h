#pragma once
// Free measures and the containment test on plain vertex arrays.
// A vertex array is a pointer and a count; as a polygon it is closed implicitly: edge k runs
// from vertex k to vertex k + 1 and the closing edge from the last vertex back to vertex 0;
// the first vertex is never repeated at the end.
#include "Geom2D/Rect.h"

namespace QOR {

// Containment of p in the closed polygon by crossing parity: 0 outside, 1 inside, 2 on an
// edge, 3 on a vertex; 0 for n <= 0. No tolerance: a point is on an edge exactly when the
// crossing counts to its left and right differ in parity. Allocation-free, one division per
// crossing edge. The polygon may be of another type than the point (an int pixel against a
// float or double outline); the point is then converted to the polygon's type.
template <class T, class P = T>
int PointInPolygon(const CPt2D<P>& p, const CPt2D<T>* vertices, int n);

// One edge a -> b of that test: counts where the edge meets the row through p, to the right of p
// in *right and to the left in *left; true when p is the vertex b. An edge wholly above or below
// the row is passed with two comparisons, which also passes a repeated vertex.
template <class T>
inline bool CountEdgeCrossing(const CPt2D<T>& p, const CPt2D<T>& a, const CPt2D<T>& b, int* right, int* left)
{
    if ((a.y > p.y && b.y > p.y) || (a.y < p.y && b.y < p.y))
        return false;
    if (b.x == p.x && b.y == p.y)
        return true;
    const bool s1 = (a.y > p.y) != (b.y > p.y);
    const bool s2 = (a.y < p.y) != (b.y < p.y);
    if (s1 || s2) {
        // The abscissa where the edge meets the row through p.
        const double X = double(a.x) + double(b.x - a.x) * double(p.y - a.y) / double(b.y - a.y);
        if (s1 && X > double(p.x))
            ++*right;
        if (s2 && X < double(p.x))
            ++*left;
    }
    return false;
}

// The containment code from the counts of all edges: 2 when their parities differ (p lies on an
// edge), else 1 for odd and 0 for even.
inline int ParityCode(int right, int left)
{
    if ((right & 1) != (left & 1))
        return 2;
    return (right & 1) ? 1 : 0;
}

// (min x, min y, max x, max y) of the points: inclusive, right and bottom are the maxima
// themselves. (0, 0, 0, 0) for n < 1.
template <class T>
CRect<T> BoundingRect(const CPt2D<T>* points, int n);

// Twice the signed area of the triangle a, b, c: positive when a -> b -> c turns
// counter-clockwise on the y-down screen, 0 when collinear.
template <class T>
double Area2(const CPt2D<T>& a, const CPt2D<T>& b, const CPt2D<T>& c);

// Twice the signed area of the closed polygon, sum of x_i (y_(i-1) - y_(i+1)): positive for an
// outline running counter-clockwise on the y-down screen, so code needing a direction tests
// this sign. 0 for n < 3.
template <class T>
double Area2(const CPt2D<T>* pts, int n);

// Length of the polyline, plus the closing edge when closed; 0 for n < 2.
template <class T>
double Length(const CPt2D<T>* pts, int n, bool closed);

// Mean of the points (sums in double; int truncates, float rounds); (0, 0) for n <= 0.
template <class T>
CPt2D<T> Centroid(const CPt2D<T>* pts, int n);

}  // namespace QOR
