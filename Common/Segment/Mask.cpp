/*
 * Writes masks in two ways: by setting a value wherever a second image passes a test, and by
 * rasterising polygons or regions with holes. Both polygon forms reduce their input to a list of
 * borrowed vertex arrays plus an inside test and hand these to MaskRims, which clears the region,
 * draws the rims and then floods from pixels beside them. The drawing must be complete before the
 * first flood, because the drawn pixels are what stops it.
 */
#include "Segment/Mask.h"

#include "Geom2D/Raster.h"
#include "Image/Region.h"
#include "Segment/Filling.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <type_traits>
#include <vector>

namespace QOR {

namespace {

// Borrowed view of one closed rim; the vertex array must outlive the call that uses it.
template <class V>
struct SRim {
    const CPt2D<V>* pts;
    int n;
};

// Truncation toward zero, kept far inside the int range so that wild coordinates cannot
// overflow the conversion.
int TruncateCoordinate(double v)
{
    // 2^30 is exact in a double and fits an int, so an infinite coordinate becomes +-2^30.
    const double limit = 1 << 30;
    return static_cast<int>(std::clamp(v, -limit, limit));
}

// The working box: bounding rectangle of every vertex with 2 added to its maxima, truncated,
// then clipped to the region. NaN coordinates take no part.
template <class V>
CRect<int> WorkingBox(const std::vector<SRim<V>>& rims, const CRect<int>& clipped)
{
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    for (const SRim<V>& rim : rims) {
        for (int i = 0; i < rim.n; ++i) {
            const double x = double(rim.pts[i].x), y = double(rim.pts[i].y);
            if (x < minX) minX = x;
            if (x > maxX) maxX = x;
            if (y < minY) minY = y;
            if (y > maxY) maxY = y;
        }
    }
    // With no usable x or no usable y the limits are still +inf and -inf, and the negated test
    // returns an empty box.
    if (!(minX <= maxX) || !(minY <= maxY))
        return CRect<int>(0, 0, 0, 0);
    // Right and bottom are exclusive, so the added 2 leaves one spare pixel: x from 3 to 7 gives
    // left 3 and right 9, that is columns 3 to 8.
    const CRect<int> box(TruncateCoordinate(minX), TruncateCoordinate(minY), TruncateCoordinate(maxX + 2),
                         TruncateCoordinate(maxY + 2));
    return box & clipped;
}

template <class T, class V, class Inside>
void MaskRims(T* mask, int w, int h, const CRect<int>& region, const std::vector<SRim<V>>& rims, Inside inside)
{
    const CRect<int> clipped = ClipToImage(w, h, region);
    if (clipped.IsEmpty())
        return;
    // Clearing comes before the box test, so a shape that misses the region still leaves it
    // zeroed.
    for (int y = clipped.top; y < clipped.bottom; ++y)
        std::fill(mask + size_t(y) * size_t(w) + size_t(clipped.left),
                  mask + size_t(y) * size_t(w) + size_t(clipped.right), T(0));
    const CRect<int> box = WorkingBox(rims, clipped);
    if (box.IsEmpty())
        return;
    auto at = [&](int x, int y) -> T& { return mask[size_t(y) * size_t(w) + size_t(x)]; };

    std::vector<CPt2D<int>> outline, line;
    for (const SRim<V>& rim : rims) {
        for (int i = 0; i < rim.n; ++i) {
            // The modulo joins the last vertex to the first. The writes below have no bounds
            // check, so they rely on the points lying inside box.
            LinePoints(rim.pts[i], rim.pts[(i + 1) % rim.n], box, &line);
            for (const CPt2D<int>& p : line)
                at(p.x, p.y) = T(2);
            outline.insert(outline.end(), line.begin(), line.end());
        }
    }

    // Pixels whose inside test failed; the test is pure, so each is asked once. A seed that is
    // marked already would fill nothing and needs no test.
    std::vector<bool> outside(size_t(box.Width()) * size_t(box.Height()), false);
    auto marked = [&](int x, int y) { return box.PtIn(x, y) && at(x, y) != T(0); };
    auto seed = [&](int x, int y) {
        if (!box.PtIn(x, y) || at(x, y) != T(0))
            return;
        const size_t i = size_t(y - box.top) * size_t(box.Width()) + size_t(x - box.left);
        if (outside[i])
            return;
        // The outline's 2 and earlier fills of 1 both satisfy >= 1, so neither is flooded again.
        if (inside(x, y))
            ImgFilling(mask, w, h, clipped, T(1), std::greater_equal<T>(), CPt2D<int>(x, y), 0);
        else
            outside[i] = true;
    };
    for (const CPt2D<int>& p : outline) {
        // Opposite neighbours are seeded when both are unmarked. On a vertical edge at x = 5 the
        // first pixel tries 4 and 6; once 6 is filled, the next pixel down finds it marked and
        // skips the pair.
        if (!marked(p.x - 1, p.y) && !marked(p.x + 1, p.y)) {
            seed(p.x - 1, p.y);
            seed(p.x + 1, p.y);
        }
        if (!marked(p.x, p.y - 1) && !marked(p.x, p.y + 1)) {
            seed(p.x, p.y - 1);
            seed(p.x, p.y + 1);
        }
    }
}

}  // namespace

template <class M, class D, class P>
void ImgMask(const M* mask, int w, int h, const CRect<int>& region, D* dst, int dw, int dh,
             const CRect<int>& dregion, P test, D value)
{
    SRegionPair pair;
    if (!PairRegions(w, h, region, dw, dh, dregion, &pair))
        return;
    for (int y = 0; y < pair.rows; ++y) {
        // Each image has its own row stride; widening to size_t before the product keeps large
        // images from overflowing int.
        const M* m = mask + size_t(pair.sy + y) * size_t(w) + size_t(pair.sx);
        D* d = dst + size_t(pair.dy + y) * size_t(dw) + size_t(pair.dx);
        for (int x = 0; x < pair.cols; ++x)
            if (test(m[x]))
                d[x] = value;
    }
}

template <class T, class V>
void ImgMaskPolygon(T* mask, int w, int h, const CRect<int>& region, const CPt2D<V>* vertices, int n)
{
    std::vector<SRim<V>> rims;
    // Without vertices the list stays empty, so MaskRims just clears the region and the inside
    // test is never called.
    if (vertices && n > 0)
        rims.push_back({vertices, n});
    MaskRims(mask, w, h, region, rims,
             [&](int x, int y) { return PointInPolygon<V, int>(CPt2D<int>(x, y), vertices, n) != 0; });
}

template <class T, class V>
void ImgMaskRing(T* mask, int w, int h, const CRect<int>& region, const CRing2D<V>& ring)
{
    std::vector<SRim<V>> rims;
    // The outer rim and the holes go into one list, so hole outlines are drawn before any area is
    // filled and bound the floods too.
    if (!ring.ORim().empty())
        rims.push_back({ring.ORim().data(), static_cast<int>(ring.ORim().size())});
    for (int i = 0; i < ring.CountIRim(); ++i)
        if (!ring.IRim(i).empty())
            rims.push_back({ring.IRim(i).data(), static_cast<int>(ring.IRim(i).size())});
    MaskRims(mask, w, h, region, rims, [&](int x, int y) { return ring.PtIn(CPt2D<V>(V(x), V(y))) == 1; });
}

// The templates are defined here, so other units can link just the combinations listed below; a
// new type pair needs its own line.
#define QOR_MASK(M, D, CMP)                                                                                      \
    template void ImgMask<M, D, binder2nd<CMP<M>>>(const M*, int, int, const CRect<int>&, D*, int, int,        \
                                                   const CRect<int>&, binder2nd<CMP<M>>, D);
QOR_MASK(char, char, std::greater)
QOR_MASK(char, unsigned char, std::greater)
QOR_MASK(char, float, std::greater)
QOR_MASK(signed char, signed char, std::greater)
QOR_MASK(signed char, unsigned char, std::greater)
QOR_MASK(signed char, float, std::greater)
QOR_MASK(float, float, std::less_equal)

#define QOR_MASK_POLYGON(T, V) \
    template void ImgMaskPolygon<T, V>(T*, int, int, const CRect<int>&, const CPt2D<V>*, int);
QOR_MASK_POLYGON(char, int)
QOR_MASK_POLYGON(char, float)
QOR_MASK_POLYGON(char, double)
QOR_MASK_POLYGON(signed char, int)
QOR_MASK_POLYGON(signed char, float)
QOR_MASK_POLYGON(signed char, double)
QOR_MASK_POLYGON(float, int)

#define QOR_MASK_RING(T, V) template void ImgMaskRing<T, V>(T*, int, int, const CRect<int>&, const CRing2D<V>&);
QOR_MASK_RING(char, float)
QOR_MASK_RING(char, double)
QOR_MASK_RING(signed char, float)
QOR_MASK_RING(signed char, double)

}  // namespace QOR
