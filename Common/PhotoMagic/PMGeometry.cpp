#include "PhotoMagic/PMGeometry.h"

#include "Geom2D/Polygon.h"
#include "Geom2D/SimpleOutlines.h"
#include "Geom2D/Raster.h"
#include "Geom2D/SegGrid.h"
#include "Geom2D/Triangulate.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace QOR {

void PMOrient(std::vector<CPt2D<float>>* rim, int sign)
{
    // The first point stays first: the rim's start is a meaningful place (the top of a circle).
    if (Area2(rim->data(), int(rim->size())) * sign < 0)
        std::reverse(rim->begin() + 1, rim->end());
}

void PMOrientRegion(CRing2D<float>* region)
{
    PMOrient(&region->ORim(), kPMRimSign);
    for (int k = 0; k < region->CountIRim(); ++k)
        PMOrient(&region->IRim(k), kPMRimSign);
}

bool PMTriangulateRegion(const CRing2D<float>& region, std::vector<CPt2D<float>>* outline, std::vector<int>* tris)
{
    std::vector<CPt2D<int>> index;
    region.CombineRim(outline, &index);
    tris->clear();
    const std::vector<CPt2D<float>>& o = *outline;
    if (TriangulatePolygon(o.data(), int(o.size()), tris) <= 0)
        return false;
    // Ear clipping that stops early leaves a part without triangles, and the edges around it
    // bound none. Edges are compared by their points: a bridge's ends appear twice.
    using Edge = std::array<float, 4>;
    std::vector<Edge> used;
    used.reserve(tris->size());
    for (size_t t = 0; t + 2 < tris->size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            const CPt2D<float>& a = o[size_t((*tris)[t + size_t(k)])];
            const CPt2D<float>& b = o[size_t((*tris)[t + size_t((k + 1) % 3)])];
            used.push_back({a.x, a.y, b.x, b.y});
        }
    std::sort(used.begin(), used.end());
    for (size_t i = 0; i < o.size(); ++i) {
        const CPt2D<float>& a = o[i];
        const CPt2D<float>& b = o[(i + 1) % o.size()];
        if (!(a == b) && !std::binary_search(used.begin(), used.end(), Edge{a.x, a.y, b.x, b.y}))
            return false;
    }
    return true;
}

bool PMClearGrownRim(std::vector<CPt2D<float>>* outer, const std::vector<CPt2D<float>>& inner)
{
    std::vector<CPt2D<float>>& o = *outer;
    const int m = int(inner.size());
    if (m < 2 || o.size() < 4)
        return true;
    CRect<float> box = BoundingRect(inner.data(), m);
    box |= BoundingRect(o.data(), int(o.size()));
    CSegGrid grid;
    grid.Init(box.left, box.top, box.right, box.bottom, m, EdgeCellSize(inner.data(), m));
    for (int j = 0; j < m; ++j) {
        const CPt2D<float>& a = inner[size_t(j)];
        const CPt2D<float>& b = inner[size_t((j + 1) % m)];
        grid.Insert(j, a.x, a.y, b.x, b.y);
    }
    std::vector<int> ids;
    auto crossesInner = [&](const CPt2D<float>& a, const CPt2D<float>& b) {
        ids.clear();
        grid.Query(a.x, a.y, b.x, b.y, &ids);
        return std::any_of(ids.begin(), ids.end(), [&](int j) {
            return SegsCross(a, b, inner[size_t(j)], inner[size_t((j + 1) % m)]);
        });
    };
    // A tail is a few offset steps long; a longer crossing is no tail and stays.
    const int maxCut = 16;
    for (;;) {
        const int n = int(o.size());
        int bad = -1;
        for (int i = 0; i < n && bad < 0; ++i)
            if (crossesInner(o[size_t(i)], o[size_t((i + 1) % n)]))
                bad = i;
        if (bad < 0)
            return true;
        // The chord from a to b = a + cut + 1 replaces the cut vertices between them, the bad
        // edge among the edges it replaces. A tail folds into the rim, so the loop cut off turns
        // against the rim and the rim grows by it (cutting off a bulge would drop what it
        // holds); the chord crosses neither inner nor the edges kept.
        const double turn = Area2(o.data(), n);
        std::vector<CPt2D<float>> loop;
        int from = -1, cut = 1;
        for (; cut <= std::min(maxCut, n - 3) && from < 0; ++cut)
            for (int a = bad - cut; a <= bad && from < 0; ++a) {
                const int ia = (a + n) % n;
                const CPt2D<float>& A = o[size_t(ia)];
                const CPt2D<float>& B = o[size_t((ia + cut + 1) % n)];
                loop.clear();
                for (int k = 0; k <= cut + 1; ++k)
                    loop.push_back(o[size_t((ia + k) % n)]);
                if (!(Area2(loop.data(), int(loop.size())) * turn < 0) || crossesInner(A, B))
                    continue;
                bool blocked = false;
                for (int k = cut + 1; k < n && !blocked; ++k) {
                    const int j = (ia + k) % n;
                    blocked = SegsCross(A, B, o[size_t(j)], o[size_t((j + 1) % n)]);
                }
                if (!blocked)
                    from = ia;
            }
        if (from < 0)
            return false;
        --cut;
        std::vector<CPt2D<float>> kept;
        kept.reserve(size_t(n - cut));
        for (int t = 0; t < n; ++t)
            if ((t - from - 1 + n) % n >= cut)
                kept.push_back(o[size_t(t)]);
        o.swap(kept);
    }
}

std::vector<CPt2D<float>> PMRoundedRect(const CRect<double>& r, double radius)
{
    radius = std::min({radius, (r.right - r.left) / 2, (r.bottom - r.top) / 2});
    std::vector<CPt2D<float>> out;
    if (!(radius > 0)) {
        out = {CPt2D<float>(float(r.left), float(r.top)), CPt2D<float>(float(r.right), float(r.top)),
               CPt2D<float>(float(r.right), float(r.bottom)), CPt2D<float>(float(r.left), float(r.bottom))};
        return out;
    }
    const double quarter = M_PI / 2;
    const int n = ArcSegmentCount(quarter, radius);
    const CPt2D<double> centres[4] = {{r.right - radius, r.bottom - radius}, {r.left + radius, r.bottom - radius},
                                      {r.left + radius, r.top + radius}, {r.right - radius, r.top + radius}};
    out.reserve(4 * size_t(n + 1));
    for (int q = 0; q < 4; ++q)
        for (int k = 0; k <= n; ++k) {
            const double t = q * quarter + k * quarter / n;
            out.emplace_back(float(centres[q].x + radius * std::cos(t)), float(centres[q].y + radius * std::sin(t)));
        }
    return out;
}

std::vector<CPt2D<float>> PMCircle36(double cx, double cy, double r)
{
    std::vector<CPt2D<float>> c;
    c.reserve(36);
    for (int j = 0; j < 36; ++j) {
        const double a = j * 2 * M_PI / 36;
        c.emplace_back(float(cx + std::cos(a) * r), float(cy + std::sin(a) * r));
    }
    return c;
}

}  // namespace QOR
