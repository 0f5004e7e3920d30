#include "Segment/TriangulateRing.h"

#include "Foundation/Report.h"
#include "Geom2D/Triangulate.h"
#include "Image/Region.h"
#include "Segment/Boundary.h"
#include "Segment/Mask.h"

#include <algorithm>
#include <cmath>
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

// (b - a) x (c - a) in double: positive when a, b, c turn clockwise on the y-down screen.
template <class V>
double Cross(const CPt2D<V>& a, const CPt2D<V>& b, const CPt2D<V>& c)
{
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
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

    // Strips and grid from the current inside pixels. False when a strip gives no triangle.
    auto cover = [&]() {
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
                return false;
            for (size_t t = 0; t + 2 < tris.size(); t += 3) {
                CPt2D<V> p[3] = {outline[size_t(tris[t])], outline[size_t(tris[t + 1])], outline[size_t(tris[t + 2])]};
                // Strips turn the way their outline runs; they are made to turn like the grid.
                if (Cross(p[0], p[1], p[2]) < 0)
                    std::swap(p[1], p[2]);
                for (const CPt2D<V>& q : p)
                    triangles->push_back(lifted(q.x, q.y, NearestPixel(q.x, 0, W - 1), NearestPixel(q.y, 0, Hh - 1)));
            }
        }

        // Grid over the pixel centres: a = (x, y), b = (x + 1, y), c = (x, y + 1), d = (x + 1, y + 1).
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
        return true;
    };

    // Where the region narrows to about a pixel, a traced boundary can cross a rim between two
    // diagonal pixel centres; the strips then miss or overlap parts of the region. Such a cover
    // does not add up to the region's area: the inside pixels next to any other pixel are given
    // to the strips and the cover is built again, until it adds up or no inside pixel is left.
    // A fold is half a pixel cell or more even in a large region; moving the rims to the block
    // rounds the area by far less.
    const double area = ring.Area();
    try {
        for (;;) {
            triangles->clear();
            const bool built = cover();
            double covered = 0;
            for (size_t i = 0; built && i + 2 < triangles->size(); i += 3) {
                const CPt3D<V>&a = (*triangles)[i], &b = (*triangles)[i + 1], &c = (*triangles)[i + 2];
                covered += Cross(CPt2D<V>(a.x, a.y), CPt2D<V>(b.x, b.y), CPt2D<V>(c.x, c.y)) / 2;
            }
            if (built && std::fabs(covered - area) <= 1e-7 * area + 1e-3)
                break;
            std::vector<char> shrunk = mask;
            bool any = false;
            for (int y = 0; y < Hh; ++y) {
                for (int x = 0; x < W; ++x) {
                    if (!inside(x, y))
                        continue;
                    any = true;
                    for (int j = y - 1; j <= y + 1; ++j)
                        for (int i = x - 1; i <= x + 1; ++i)
                            if (!block.PtIn(i, j) || !inside(i, j))
                                shrunk[size_t(y) * size_t(W) + size_t(x)] = 2;
                }
            }
            if (!any) {
                if (!built)
                    return 0;
                break;
            }
            mask.swap(shrunk);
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
