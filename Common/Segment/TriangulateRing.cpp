#include "Segment/TriangulateRing.h"

#include "Foundation/Report.h"
#include "Geom2D/Triangulate.h"
#include "Image/Region.h"
#include "Segment/Boundary.h"
#include "Segment/Mask.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <new>

namespace QOR {

namespace {

// x + 0.5 truncated toward zero, clamped into [lo, hi].
int NearestPixel(double x, int lo, int hi)
{
    const double t = std::trunc(x + 0.5);
    if (!(t >= lo))
        return lo;
    return t > hi ? hi : static_cast<int>(t);
}

}  // namespace

template <class H, class V>
int ImgTriangulateRing(const H* heights, int w, int h, const CRect<int>& region, const CRing2D<V>& ring,
                       CRing3D<V>* rims, std::vector<CPt3D<V>>* triangles)
{
    triangles->clear();
    const CRect<int> r = ClipToImage(w, h, region);
    if (r.IsEmpty())
        return 0;
    const int W = r.Width(), Hh = r.Height();
    const CRect<int> block(0, 0, W, Hh);
    // Everything is worked out in block coordinates and moved by the region's corner on output.
    auto height = [&](int bx, int by) { return V(heights[size_t(r.top + by) * size_t(w) + size_t(r.left + bx)]); };
    auto lifted = [&](V bx, V by, int px, int py) {
        return CPt3D<V>(V(bx + V(r.left)), V(by + V(r.top)), height(px, py));
    };

    std::vector<char> mask;
    try {
        mask.assign(size_t(W) * size_t(Hh), 0);
    } catch (const std::bad_alloc&) {
        ReportError("ImgTriangulateRing", "Insufficient memory.");
        return 0;
    }
    CRing2D<V> moved(ring);
    moved.Offset(V(-r.left), V(-r.top));
    ImgMaskRing(mask.data(), W, Hh, block, moved);
    auto inside = [&](int x, int y) { return mask[size_t(y) * size_t(W) + size_t(x)] == 1; };

    // Strips: the traced boundaries of the inside pixels nest with the rims into thin regions.
    std::vector<std::vector<CPt2D<int>>> chains;
    ImgAllBoundaryOrdered(mask.data(), W, Hh, block, bind2nd(std::equal_to<char>(), char(1)), &chains);
    std::vector<std::vector<CPt2D<V>>> contours;
    for (const std::vector<CPt2D<int>>& chain : chains) {
        if (chain.empty())
            continue;
        contours.emplace_back();
        for (const CPt2D<int>& p : chain)
            contours.back().emplace_back(V(p.x), V(p.y));
    }
    contours.push_back(moved.ORim());
    for (int i = 0; i < moved.CountIRim(); ++i)
        contours.push_back(moved.IRim(i));
    std::vector<CRing2D<V>> strips;
    GenerateRing(&contours, std::vector<bool>(contours.size(), true), &strips, nullptr);

    std::vector<CPt2D<V>> outline;
    std::vector<CPt2D<int>> index;
    std::vector<int> tris;
    for (const CRing2D<V>& strip : strips) {
        strip.CombineRim(&outline, &index);
        if (TriangulatePolygon(outline.data(), static_cast<int>(outline.size()), &tris) == 0)
            return 0;
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            CPt2D<V> p[3] = {outline[size_t(tris[t])], outline[size_t(tris[t + 1])], outline[size_t(tris[t + 2])]};
            // Strips turn the way their outline runs; they are made to turn like the grid.
            const double cross = (double(p[1].x) - p[0].x) * (double(p[2].y) - p[0].y) -
                                 (double(p[1].y) - p[0].y) * (double(p[2].x) - p[0].x);
            if (cross < 0)
                std::swap(p[1], p[2]);
            for (const CPt2D<V>& q : p)
                triangles->push_back(lifted(q.x, q.y, NearestPixel(q.x, 0, W - 1), NearestPixel(q.y, 0, Hh - 1)));
        }
    }

    // Grid over the pixel centres: a = (x, y), b = (x + 1, y), c = (x, y + 1), d = (x + 1, y + 1).
    try {
        for (int y = 0; y + 1 < Hh; ++y) {
            for (int x = 0; x + 1 < W; ++x) {
                const bool a = inside(x, y), b = inside(x + 1, y), c = inside(x, y + 1), d = inside(x + 1, y + 1);
                const CPt3D<V> A = lifted(V(x), V(y), x, y), B = lifted(V(x + 1), V(y), x + 1, y);
                const CPt3D<V> C = lifted(V(x), V(y + 1), x, y + 1), D = lifted(V(x + 1), V(y + 1), x + 1, y + 1);
                if (a && b && c && d)
                    triangles->insert(triangles->end(), {A, B, D, D, C, A});
                else if (a && b && d)
                    triangles->insert(triangles->end(), {A, B, D});
                else if (a && b && c)
                    triangles->insert(triangles->end(), {C, A, B});
                else if (a && c && d)
                    triangles->insert(triangles->end(), {D, C, A});
                else if (b && c && d)
                    triangles->insert(triangles->end(), {B, D, C});
            }
        }
    } catch (const std::bad_alloc&) {
        triangles->clear();
        ReportError("ImgTriangulateRing", "Insufficient memory.");
        return 0;
    }

    // The rims lifted at their nearest pixels (image coordinates, clamped into the region).
    auto lift = [&](const std::vector<CPt2D<V>>& rim) {
        std::vector<CPt3D<V>> out;
        out.reserve(rim.size());
        for (const CPt2D<V>& p : rim)
            out.emplace_back(p.x, p.y,
                             height(NearestPixel(p.x, r.left, r.right - 1) - r.left,
                                    NearestPixel(p.y, r.top, r.bottom - 1) - r.top));
        return out;
    };
    rims->Clear();
    std::vector<CPt3D<V>> outer = lift(ring.ORim());
    rims->SetORim(&outer);
    for (int i = 0; i < ring.CountIRim(); ++i) {
        std::vector<CPt3D<V>> hole = lift(ring.IRim(i));
        rims->AddIRim(&hole);
    }
    return static_cast<int>(triangles->size() / 3);
}

template int ImgTriangulateRing<float, float>(const float*, int, int, const CRect<int>&, const CRing2D<float>&,
                                              CRing3D<float>*, std::vector<CPt3D<float>>*);

}  // namespace QOR
