/*
 * Inserts, thins, rotates and scales polygon vertices in place. The members Rotate and Rescale
 * hand the vertex array to the free RotateVertices and RescaleVertices, which work on any run of
 * points. The instantiations at the end provide int, float and double; another type needs its own
 * line there.
 */
#include "Geom2D/Poly2D.h"

#include <cstdlib>

namespace QOR {

template <class T>
void RotateVertices(CPt2D<T>* pts, size_t n, double angle, const CPt2D<T>& c)
{
    if (n == 0)
        return;
    double sn, cs;
    RotationSinCos(angle, &sn, &cs);
    for (size_t i = 0; i < n; ++i)
        pts[i].RotateSinCos(sn, cs, c);
}

template <class T>
void RescaleVertices(CPt2D<T>* pts, size_t n, double sx, double sy, const CPt2D<T>& c)
{
    for (size_t i = 0; i < n; ++i) {
        CPt2D<T>& p = pts[i];
        p.x = c.x + static_cast<T>(double(p.x - c.x) * sx);
        p.y = c.y + static_cast<T>(double(p.y - c.y) * sy);
    }
}

template <class T>
void CPoly2D<T>::InsertVertex(int i, const CPt2D<T>* pts, int from, int to)
{
    if (i < 0 || i > Count())
        return;
    // The run is gathered in a vector of its own first, so pts may point into this polygon
    // although the insert can move its storage. From 4 to 2 gathers pts[4], pts[3], pts[2].
    std::vector<CPt2D<T>> run;
    const int step = from <= to ? 1 : -1;
    run.reserve(static_cast<size_t>(std::abs(to - from)) + 1);
    for (int k = from;; k += step) {
        run.push_back(pts[k]);
        if (k == to)
            break;
    }
    vtx.insert(vtx.begin() + i, run.begin(), run.end());
}

template <class T>
void CPoly2D<T>::RemoveVertexNearby(double d)
{
    const double d2 = d * d;
    auto near = [d2](const CPt2D<T>& a, const CPt2D<T>& b) { return d2 > Dist2(a, b); };
    while (vtx.size() >= 2 && near(vtx.back(), vtx.front()))
        vtx.pop_back();
    const int n = Count();
    if (n < 3)
        return;
    std::vector<char> keep(static_cast<size_t>(n), 1);
    // Going backwards, each vertex is compared with the last one kept, not with a dropped one.
    // With d = 1.5, x = 0, 1, 2, 10 keeps 10 and 2, drops 1 and ends as 0, 2, 10.
    int partner = n - 1;
    for (int i = n - 2; i >= 1; --i) {
        if (near(vtx[i], vtx[partner]))
            keep[i] = 0;
        else
            partner = i;
    }
    size_t out = 0;
    for (int i = 0; i < n; ++i)
        if (keep[i])
            vtx[out++] = vtx[i];
    vtx.resize(out);
}

template <class T>
void CPoly2D<T>::Rotate(double angle, const CPt2D<T>& c)
{
    RotateVertices(vtx.data(), vtx.size(), angle, c);
}

template <class T>
void CPoly2D<T>::Rescale(double sx, double sy, const CPt2D<T>& c)
{
    RescaleVertices(vtx.data(), vtx.size(), sx, sy, c);
}

#define QOR_POLY2D(T)                                                                   \
    template class CPoly2D<T>;                                                          \
    template void RotateVertices<T>(CPt2D<T>*, size_t, double, const CPt2D<T>&);        \
    template void RescaleVertices<T>(CPt2D<T>*, size_t, double, double, const CPt2D<T>&);
QOR_POLY2D(int)
QOR_POLY2D(float)
QOR_POLY2D(double)
#undef QOR_POLY2D

}  // namespace QOR
