#include "PhotoMagic/PMGeometry.h"

#include "Geom2D/Polygon.h"
#include "Geom2D/Raster.h"
#include "Geom2D/Triangulate.h"

#include <algorithm>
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
    return TriangulatePolygon(outline->data(), int(outline->size()), tris) > 0;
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
