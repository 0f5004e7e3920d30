/*
 * Cuts an axis-aligned box with a plane and returns the section as an ordered polygon. The twelve
 * box edges are each intersected with the plane, the hits are projected to 2D, and the convex hull
 * of the projections gives the order in which the 3D hits are written out.
 */
#include <cmath>

#include "Geom2D/Hull.h"
#include "Mesh/Geom3D.h"
#include "Mesh/TriMesh.h"

namespace QOR {

bool IntsecCubePl(const CCube<float>& b, const CPt3D<float>& normal, const CPt3D<float>& point,
                  std::vector<CPt3D<float>>* polygon)
{
    polygon->clear();
    using P = CPt3D<float>;
    // Along x at (y0, z0), (y1, z0); along y at x0, x1 (z0); the same four at z1; along z.
    const CLine3D<float> edges[12] = {
        {P(b.x0, b.y0, b.z0), P(b.x1, b.y0, b.z0)}, {P(b.x0, b.y1, b.z0), P(b.x1, b.y1, b.z0)},
        {P(b.x0, b.y0, b.z0), P(b.x0, b.y1, b.z0)}, {P(b.x1, b.y0, b.z0), P(b.x1, b.y1, b.z0)},
        {P(b.x0, b.y0, b.z1), P(b.x1, b.y0, b.z1)}, {P(b.x0, b.y1, b.z1), P(b.x1, b.y1, b.z1)},
        {P(b.x0, b.y0, b.z1), P(b.x0, b.y1, b.z1)}, {P(b.x1, b.y0, b.z1), P(b.x1, b.y1, b.z1)},
        {P(b.x0, b.y0, b.z0), P(b.x0, b.y0, b.z1)}, {P(b.x1, b.y0, b.z0), P(b.x1, b.y0, b.z1)},
        {P(b.x0, b.y1, b.z0), P(b.x0, b.y1, b.z1)}, {P(b.x1, b.y1, b.z0), P(b.x1, b.y1, b.z1)},
    };
    std::vector<P> hits;
    for (const CLine3D<float>& e : edges) {
        const P seg[2] = {e.start, e.end};
        P x;
        const int r = IntsecSegPl(seg, normal, point, &x);
        if (r == 1 || r == 3 || r == 5) hits.push_back(x);
    }
    if (hits.empty()) return false;
    // Hits arrive in edge order, not around the section. Dropping the axis of the largest normal
    // component keeps the projection from collapsing to a line: normal (0, 0, 1) keeps x and y.
    const float ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
    std::vector<CPt2D<float>> flat(hits.size());
    for (size_t i = 0; i < hits.size(); ++i) {
        const P& h = hits[i];
        if (az >= ax && az >= ay) flat[i] = CPt2D<float>(h.x, h.y);
        else if (ax > ay) flat[i] = CPt2D<float>(h.y, h.z);
        else flat[i] = CPt2D<float>(h.x, h.z);
    }
    // The hull yields indices into hits, so the output holds the 3D points themselves.
    std::vector<int> hull;
    ConvexHull(flat.data(), int(flat.size()), &hull);
    for (int i : hull) polygon->push_back(hits[size_t(i)]);
    return !polygon->empty();
}

}  // namespace QOR
