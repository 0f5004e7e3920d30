/*
 * Finds the rectangle, hull, boxes, circle and outline polygon around the pixels that a predicate
 * accepts inside a clipped region. The rectangle scans the pixels directly; the hull, box and
 * circle functions reduce the object to its outer corner points and pass these to the plane
 * geometry routines, while the polygon thins an ordered boundary trace. No state is kept between
 * calls. The templates are defined here and not in the header, so the explicit instantiations at
 * the end decide which pixel types and predicates other sources can link.
 */
#include "Segment/BoundingShape.h"

#include "Geom2D/Hull.h"
#include "Image/Region.h"
#include "Segment/Boundary.h"

#include <cstddef>
#include <functional>

namespace QOR {

// Narrows the rows from both ends, then the columns. Object pixels at (3, 2) and (5, 4) give top
// 2, bottom 5, left 3 and right 6, hence (3, 2, 6, 5).
template <class T, class P>
CRect<int> ImgBoundingRect(const T* pixels, int w, int h, const CRect<int>& region, P pred)
{
    const CRect<int> r = ClipToImage(w, h, region);
    auto rowHas = [&](int y) {
        // Rows lie w pixels apart without padding; the product is formed in size_t so that a large
        // image does not overflow int.
        const T* row = pixels + size_t(y) * size_t(w);
        for (int x = r.left; x < r.right; ++x)
            if (pred(row[x]))
                return true;
        return false;
    };
    auto colHas = [&](int x, int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            if (pred(pixels[size_t(y) * size_t(w) + size_t(x)]))
                return true;
        return false;
    };
    int top = r.top;
    while (top < r.bottom && !rowHas(top))
        ++top;
    // An empty clipped region ends here too, since none of its rows can hold an object pixel.
    if (top >= r.bottom)
        return CRect<int>(0, 0, 0, 0);
    int bottom = r.bottom;
    // Neither this loop nor the column loops test a bound: row top holds an object pixel, so each
    // must stop at one. That relies on pred giving the same answer each time for the same pixel.
    while (!rowHas(bottom - 1))
        --bottom;
    // Only the rows found hold object pixels, so the column scans can stop there.
    int left = r.left;
    while (!colHas(left, top, bottom))
        ++left;
    int right = r.right;
    while (!colHas(right - 1, top, bottom))
        --right;
    return CRect<int>(left, top, right, bottom);
}

template <class T, class P>
int ImgConvexHull(const T* pixels, int w, int h, const CRect<int>& region, P pred, std::vector<CPt2D<int>>* hull)
{
    std::vector<CPt2D<int>> corners;
    const int n = ImgOuterCorners(pixels, w, h, region, pred, &corners);
    if (n == 0)
        return 0;
    return ConvexHull(corners.data(), n, hull);
}

template <class T, class P>
bool ImgBoundingBox(const T* pixels, int w, int h, const CRect<int>& region, P pred, double angle,
                    CPt2D<double>* centre, CSize2D<double>* size)
{
    std::vector<CPt2D<int>> corners;
    const int n = ImgOuterCorners(pixels, w, h, region, pred, &corners);
    // The && skips the box computation for an empty corner list, which leaves centre and size
    // unchanged.
    return n > 0 && BoundingBox(corners.data(), n, angle, centre, size);
}

template <class T, class P>
bool ImgMinBoundingBox(const T* pixels, int w, int h, const CRect<int>& region, P pred, CPt2D<double>* centre,
                       CSize2D<double>* size, double* angle)
{
    std::vector<CPt2D<int>> corners;
    const int n = ImgOuterCorners(pixels, w, h, region, pred, &corners);
    return n > 0 && MinBoundingBox(corners.data(), n, centre, size, angle);
}

template <class T, class P>
bool ImgMinBoundingCircle(const T* pixels, int w, int h, const CRect<int>& region, P pred, CPt2D<double>* centre,
                          double* radius)
{
    std::vector<CPt2D<int>> corners;
    const int n = ImgOuterCorners(pixels, w, h, region, pred, &corners);
    return n > 0 && MinBoundingCircle(corners.data(), n, centre, radius);
}

template <class T, class P>
int ImgMinBoundingPolygon(const T* pixels, int w, int h, const CRect<int>& region, P pred,
                          std::vector<CPt2D<int>>* polygon)
{
    const int n = ImgBoundaryOrdered(pixels, w, h, region, pred, polygon);
    if (n <= 2)
        return n;
    const std::vector<CPt2D<int>>& trace = *polygon;
    // A point is a vertex where the outline turns (cross product not 0) or turns back (the two
    // neighbours on the same side).
    auto isVertex = [](const CPt2D<int>& prev, const CPt2D<int>& p, const CPt2D<int>& next) {
        // On a run (0,0), (1,0), (2,0), the middle point has a = (-1,0) and b = (1,0): equal
        // products and dot -1, so it is dropped. At the tip (2,0) of a one-pixel line, a = (-2,0)
        // and b = (-1,0) give dot 2, so it is kept.
        const CPt2D<int> a = prev - p, b = next - p;
        const int cross1 = a.x * b.y, cross2 = b.x * a.y;
        return cross1 != cross2 || a.x * b.x + a.y * b.y > 0;
    };
    // The kept points need a vector of their own because trace refers to *polygon, which is still
    // being read.
    std::vector<CPt2D<int>> vertices;
    // The outline is closed, so the last point precedes the first. After that prev moves only to
    // kept points; a dropped point lies on the straight run from prev, so the direction is the
    // same.
    CPt2D<int> prev = trace[size_t(n - 1)];
    for (int i = 0; i + 1 < n; ++i) {
        if (isVertex(prev, trace[size_t(i)], trace[size_t(i + 1)])) {
            vertices.push_back(trace[size_t(i)]);
            prev = trace[size_t(i)];
        }
    }
    // The last point's successor is the first kept vertex, as trace[0] may itself have been
    // dropped.
    const CPt2D<int> next = vertices.empty() ? trace[0] : vertices.front();
    if (isVertex(prev, trace[size_t(n - 1)], next))
        vertices.push_back(trace[size_t(n - 1)]);
    polygon->swap(vertices);
    return static_cast<int>(polygon->size());
}

// Other sources see only declarations, so a further pixel type or comparison must be added to this
// list or the program will not link.
#define QOR_BOUNDING_RECT(T, CMP) \
    template CRect<int> ImgBoundingRect<T, binder2nd<CMP<T>>>(const T*, int, int, const CRect<int>&, binder2nd<CMP<T>>);
QOR_BOUNDING_RECT(float, std::greater)
QOR_BOUNDING_RECT(float, std::less)
QOR_BOUNDING_RECT(char, std::greater)
QOR_BOUNDING_RECT(char, std::less)
QOR_BOUNDING_RECT(signed char, std::greater)
QOR_BOUNDING_RECT(signed char, std::less)

using IntIs = binder2nd<std::equal_to<int>>;
// The remaining shapes are instantiated for int images alone, with a pixel counted as object when
// it equals the bound value.
template int ImgConvexHull<int, IntIs>(const int*, int, int, const CRect<int>&, IntIs, std::vector<CPt2D<int>>*);
template bool ImgBoundingBox<int, IntIs>(const int*, int, int, const CRect<int>&, IntIs, double, CPt2D<double>*,
                                         CSize2D<double>*);
template bool ImgMinBoundingBox<int, IntIs>(const int*, int, int, const CRect<int>&, IntIs, CPt2D<double>*,
                                            CSize2D<double>*, double*);
template bool ImgMinBoundingCircle<int, IntIs>(const int*, int, int, const CRect<int>&, IntIs, CPt2D<double>*,
                                               double*);
template int ImgMinBoundingPolygon<int, IntIs>(const int*, int, int, const CRect<int>&, IntIs,
                                               std::vector<CPt2D<int>>*);

}  // namespace QOR
