/*
 * Finds and measures object outlines by asking, for a pixel and its neighbours, whether they
 * belong to the object within the clipped region. The contour follower is the core: the perimeter
 * sums the steps of its closed point list, and the search for all boundaries runs it once on the
 * image and then once per labelled group of the boundary pixels left over. Those leftovers come
 * from the unordered scan, which looks at each pixel's four axis neighbours. Corner detection
 * instead packs all eight neighbours into a bit mask and looks that up in a table.
 */
#include "Segment/Boundary.h"

#include "Foundation/Report.h"
#include "Image/Region.h"
#include "Segment/Labeling.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>

namespace QOR {

namespace {

// Offsets of the tracing directions 0 north .. 7 north-west, clockwise on the screen.
constexpr int kDirX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
// The vertical offsets pair with kDirX entry by entry; direction 3 is (1, 1), one right and one
// down. Bit d of the corner mask uses the same numbering.
constexpr int kDirY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// Where the search resumes after a move in direction d: d - 1 after an axis move, d - 2 after a
// diagonal one.
constexpr int kNextSearch[8] = {7, 7, 1, 1, 3, 3, 5, 5};

// Membership test shared by the outline functions. PtIn runs before the pixel is read, so callers
// may ask about neighbours beyond the region or the image without indexing outside the buffer. The
// pixels are borrowed, not copied.
template <class T, class P>
struct SObjectTest {
    const T* pixels;
    int w;
    CRect<int> r;
    P pred;
    bool operator()(int x, int y) const
    {
        return r.PtIn(x, y) && pred(pixels[size_t(y) * size_t(w) + size_t(x)]);
    }
};

// For each set of object 8-neighbours (bit d for direction d): true when the pixel lies in
// their convex hull, that is when they hold an opposite pair or a triple d, d + 2, d + 5.
std::array<bool, 256> HullTable()
{
    std::array<bool, 256> table{};
    for (int m = 0; m < 256; ++m) {
        auto has = [m](int d) { return (m >> (d & 7)) & 1; };
        bool in = false;
        // Indices wrap through d & 7, so every rotation is covered. North, east and south-west (0,
        // 2, 5) leave gaps of 90, 135 and 135 degrees; with no gap of 180 or more, the pixel is
        // enclosed.
        for (int d = 0; d < 8; ++d)
            in = in || (has(d) && has(d + 4)) || (has(d) && has(d + 2) && has(d + 5));
        table[size_t(m)] = in;
    }
    return table;
}

}  // namespace

template <class T, class P>
bool ImgCentroid(const T* pixels, int w, int h, const CRect<int>& region, P pred, double* x, double* y)
{
    const CRect<int> r = ClipToImage(w, h, region);
    double sx = 0, sy = 0;
    int64_t n = 0;
    for (int j = r.top; j < r.bottom; ++j) {
        const T* row = pixels + size_t(j) * size_t(w);
        for (int i = r.left; i < r.right; ++i) {
            if (pred(row[i])) {
                sx += i;
                sy += j;
                ++n;
            }
        }
    }
    // Leaving here keeps the division from meeting a zero count and the outputs untouched.
    if (n == 0)
        return false;
    *x = sx / double(n);
    *y = sy / double(n);
    return true;
}

template <class T, class P>
int ImgBoundaryOrdered(const T* pixels, int w, int h, const CRect<int>& region, P pred,
                       std::vector<CPt2D<int>>* points)
{
    points->clear();
    const SObjectTest<T, P> obj{pixels, w, ClipToImage(w, h, region), pred};
    const CRect<int>& r = obj.r;
    CPt2D<int> start;
    bool found = false;
    for (int y = r.top; y < r.bottom && !found; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            if (obj(x, y)) {
                start.SetPoint(x, y);
                found = true;
                break;
            }
        }
    }
    if (!found)
        return 0;

    // Every (pixel, arrival) state occurs at most once per round, so a round is shorter than
    // this; the bound only guards against looping on a shape the stop rule might miss.
    const int64_t maxSteps = 8 * int64_t(r.Width()) * int64_t(r.Height()) + 16;
    CPt2D<int> p = start;
    // Nothing in the region precedes the start in scan order, so its west, north-west, north and
    // north-east neighbours are no object pixels and the search can begin at east.
    int d = 2;
    bool closing = false;
    for (int64_t step = 0; step < maxSteps; ++step) {
        if (!closing)
            points->push_back(p);
        int k = 0;
        for (; k < 8; ++k) {
            if (obj(p.x + kDirX[d], p.y + kDirY[d]))
                break;
            d = (d + 1) & 7;
        }
        // Only the first step can end here: after any move, the pixel just left is itself a
        // neighbour to return to.
        if (k == 8)
            break;  // an isolated pixel
        p.SetPoint(p.x + kDirX[d], p.y + kDirY[d]);
        d = kNextSearch[d];
        // Coming back to the start does not end the trace, since the start may join two branches.
        // The next move decides: the same second point closes the round, another one makes this a
        // revisit, so the start is recorded again and tracing goes on. Object pixels (1, 0), (2,
        // 1) and (0, 1) give (1, 0), (2, 1), (1, 0), (0, 1).
        if (!closing) {
            closing = p == start;
        } else {
            if (p == (*points)[1])
                break;
            points->push_back(start);
            closing = false;
        }
    }
    return static_cast<int>(points->size());
}

template <class T, class P>
double ImgPerimeter(const T* pixels, int w, int h, const CRect<int>& region, P pred)
{
    std::vector<CPt2D<int>> pts;
    const int n = ImgBoundaryOrdered(pixels, w, h, region, pred, &pts);
    if (n < 2)
        return 1.0;
    double length = 0;
    for (int i = 0; i < n; ++i) {
        const CPt2D<int>& a = pts[size_t(i)];
        // The modulo adds the step from the last point back to the first. Two side by side pixels
        // thus measure 2: one step there and one back.
        const CPt2D<int>& b = pts[size_t((i + 1) % n)];
        length += a.x != b.x && a.y != b.y ? 1.4142135623730951 : 1.0;
    }
    return length;
}

template <class T, class P>
int ImgBoundaryUnordered(const T* pixels, int w, int h, const CRect<int>& region, P pred,
                         std::vector<CPt2D<int>>* points)
{
    points->clear();
    const SObjectTest<T, P> obj{pixels, w, ClipToImage(w, h, region), pred};
    const CRect<int>& r = obj.r;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            if (obj(x, y) && !(obj(x - 1, y) && obj(x + 1, y) && obj(x, y - 1) && obj(x, y + 1)))
                points->emplace_back(x, y);
        }
    }
    return static_cast<int>(points->size());
}

template <class T, class P>
int ImgAllBoundaryOrdered(const T* pixels, int w, int h, const CRect<int>& region, P pred,
                          std::vector<std::vector<CPt2D<int>>>* boundaries)
{
    std::vector<CPt2D<int>> outer, all;
    ImgBoundaryOrdered(pixels, w, h, region, pred, &outer);
    ImgBoundaryUnordered(pixels, w, h, region, pred, &all);
    boundaries->assign(1, std::vector<CPt2D<int>>());
    (*boundaries)[0].swap(outer);
    if ((*boundaries)[0].size() >= all.size())
        return 1;

    // The boundary pixels off the outer trace outline the holes and any further objects.
    const CRect<int> r = ClipToImage(w, h, region);
    const int W = r.Width(), H = r.Height();
    std::vector<char> mask;
    std::vector<int> labels;
    try {
        mask.assign(size_t(W) * size_t(H), 0);
        labels.resize(size_t(W) * size_t(H));
    } catch (const std::bad_alloc&) {
        // The outer boundary is already stored, so it remains as the only result.
        ReportError("ImgAllBoundaryOrdered", "Insufficient memory.");
        return 1;
    }
    // Set every boundary pixel first, then clear the outer trace; the reverse order would bring
    // the outer pixels back. A 5 x 5 block with its centre pixel missing has 20 boundary pixels,
    // 16 of them on the outer trace, which leaves the 4 around the hole.
    for (const CPt2D<int>& p : all)
        mask[size_t(p.y - r.top) * size_t(W) + size_t(p.x - r.left)] = 1;
    for (const CPt2D<int>& p : (*boundaries)[0])
        mask[size_t(p.y - r.top) * size_t(W) + size_t(p.x - r.left)] = 0;
    std::vector<CRect<int>> rects;
    const CRect<int> block(0, 0, W, H);
    const int n = ImgLabeling(mask.data(), W, H, block, labels.data(), W, H, block,
                              bind2nd(std::equal_to<char>(), char(1)), 1, 0, 0, &rects, nullptr);
    for (int i = 1; i <= n; ++i) {
        std::vector<CPt2D<int>> chain;
        // The label's rectangle limits the scan, and comparing with i rejects other groups that
        // reach into it. The label image starts at the region's corner, so the points are shifted
        // back to image positions afterwards.
        ImgBoundaryOrdered(labels.data(), W, H, rects[size_t(i - 1)], bind2nd(std::equal_to<int>(), i), &chain);
        for (CPt2D<int>& p : chain)
            p += r.LeftTop();
        boundaries->push_back(std::move(chain));
    }
    return static_cast<int>(boundaries->size());
}

template <class T, class P>
int ImgOuterCorners(const T* pixels, int w, int h, const CRect<int>& region, P pred,
                    std::vector<CPt2D<int>>* points)
{
    // Built on the first call and shared by later ones of the same instance.
    static const std::array<bool, 256> inHull = HullTable();
    points->clear();
    const SObjectTest<T, P> obj{pixels, w, ClipToImage(w, h, region), pred};
    const CRect<int>& r = obj.r;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            if (!obj(x, y))
                continue;
            // The top-left pixel of a solid block has east, south-east and south set, m = 4 + 8 +
            // 16 = 28, and is kept. A pixel along the top edge also has west, opposite east, and
            // is dropped.
            int m = 0;
            for (int d = 0; d < 8; ++d)
                m |= obj(x + kDirX[d], y + kDirY[d]) << d;
            if (!inHull[size_t(m)])
                points->emplace_back(x, y);
        }
    }
    return static_cast<int>(points->size());
}

// The templates are defined in this source file, so other files can link only to the instances
// listed below; a new pixel type or comparison needs its own line.
#define QOR_BOUNDARY_POINTS(FN, T, CMP)                                                                  \
    template int FN<T, binder2nd<CMP<T>>>(const T*, int, int, const CRect<int>&, binder2nd<CMP<T>>, \
                                          std::vector<CPt2D<int>>*);
#define QOR_ALL_BOUNDARIES(T)                                                                                  \
    template int ImgAllBoundaryOrdered<T, binder2nd<std::equal_to<T>>>(                                        \
        const T*, int, int, const CRect<int>&, binder2nd<std::equal_to<T>>, std::vector<std::vector<CPt2D<int>>>*);

template bool ImgCentroid<int, binder2nd<std::equal_to<int>>>(const int*, int, int, const CRect<int>&,
                                                               binder2nd<std::equal_to<int>>, double*, double*);
template double ImgPerimeter<int, binder2nd<std::equal_to<int>>>(const int*, int, int, const CRect<int>&,
                                                                  binder2nd<std::equal_to<int>>);
QOR_BOUNDARY_POINTS(ImgBoundaryOrdered, int, std::equal_to)
QOR_BOUNDARY_POINTS(ImgBoundaryOrdered, char, std::equal_to)
QOR_BOUNDARY_POINTS(ImgBoundaryOrdered, signed char, std::equal_to)
QOR_ALL_BOUNDARIES(int)
QOR_ALL_BOUNDARIES(char)
QOR_ALL_BOUNDARIES(signed char)
QOR_BOUNDARY_POINTS(ImgBoundaryUnordered, int, std::equal_to)
QOR_BOUNDARY_POINTS(ImgBoundaryUnordered, char, std::equal_to)
QOR_BOUNDARY_POINTS(ImgBoundaryUnordered, signed char, std::equal_to)
QOR_BOUNDARY_POINTS(ImgBoundaryUnordered, long, std::greater_equal)
QOR_BOUNDARY_POINTS(ImgOuterCorners, int, std::equal_to)

}  // namespace QOR
