/*
 * Renders a triangle list to a depth image by casting a ray through pixel centres. The view code
 * picks which coordinates become image axes and which becomes depth, and the bounding box fixes
 * the pixel size. Each triangle visits the pixels under its projected bounds and raises their
 * values where its plane lies deeper. The final shift needs the smallest covered depth, so it must
 * follow all triangles.
 */
#include "Segment/MeshDepth.h"

#include "Foundation/Report.h"
#include "Geom2D/Polygon.h"
#include "Image/Region.h"
#include "Mesh/Geom3D.h"
#include "Mesh/Ring3D.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

namespace QOR {

namespace {

// The cast of the float array to points in ImgMeshToDepth depends on this layout.
static_assert(sizeof(CPt3D<float>) == 3 * sizeof(float), "a point is three packed coordinates");

// The image axes of a view: u and v as coordinates of a point.
struct SViewAxes {
    int u, v, depth;  // coordinate indices 0 = x, 1 = y, 2 = z
    bool fromHigh;    // depth measured down from the box's high face
};

inline float Coord(const CPt3D<float>& p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// A column or row index from a distance along an axis, truncated and kept within 0 .. limit.
inline int CellIndex(float offset, float cell, int limit)
{
    const double q = double(offset) / double(cell);
    // Negated so that a NaN quotient also gives 0. The limit test comes before the cast, which
    // would be undefined for a value too large for int.
    if (!(q > 0))
        return 0;
    return q >= double(limit) ? limit : static_cast<int>(q);
}

}  // namespace

template <class T>
void ImgMeshToDepth(T* dst, int w, int h, const CRect<int>& region, const float* triangles, int n, int view)
{
    const CRect<int> r = ClipToImage(w, h, region);
    if (r.IsEmpty())
        return;
    const int W = r.Width(), H = r.Height();
    for (int y = r.top; y < r.bottom; ++y)
        std::fill(dst + size_t(y) * size_t(w) + size_t(r.left), dst + size_t(y) * size_t(w) + size_t(r.right), T(0));
    if (view < 0 || view > 5) {
        ReportError("ImgMeshToDepth", "Unknown view code " + std::to_string(view) + ".");
        return;
    }
    if (n < 3 || !triangles)
        return;
    const CPt3D<float>* pts = reinterpret_cast<const CPt3D<float>*>(triangles);
    const CCube<float> box = BoundingCube(pts, n / 3);
    const float lo[3] = {box.x0, box.y0, box.z0}, hi[3] = {box.x1, box.y1, box.z1};
    // Codes 2k and 2k + 1 share their image axes and differ in the face that depth is measured
    // from. u is 0 or 1 and v is 1 or 2, which the two assignments to start rely on.
    static const SViewAxes kViews[6] = {{1, 2, 0, false}, {1, 2, 0, true}, {0, 2, 1, false},
                                        {0, 2, 1, true},  {0, 1, 2, false}, {0, 1, 2, true}};
    const SViewAxes axes = kViews[view];
    const float umin = lo[axes.u], vmin = lo[axes.v];
    // Mesh units per pixel: a box 10 wide on 5 columns gives su = 2, with column centres at umin +
    // 1, 3, 5, 7 and 9.
    const float su = (hi[axes.u] - umin) / float(W);
    const float sv = (hi[axes.v] - vmin) / float(H);
    // Without extent along an image axis there is no pixel grid to draw on.
    if (n >= 9 && su > 0 && sv > 0) {
        CPt3D<float> dir(0, 0, 0);
        (axes.depth == 0 ? dir.x : axes.depth == 1 ? dir.y : dir.z) = 1.0f;
        for (int t = 0; t + 1 <= n / 9; ++t) {
            const CPt3D<float>* p = pts + size_t(t) * 3;
            const CPt3D<float> normal = NormalVector(p[0], p[1], p[2]);
            const CPt2D<float> flat[3] = {CPt2D<float>(Coord(p[0], axes.u), Coord(p[0], axes.v)),
                                          CPt2D<float>(Coord(p[1], axes.u), Coord(p[1], axes.v)),
                                          CPt2D<float>(Coord(p[2], axes.u), Coord(p[2], axes.v))};
            const CRect<float> bounds = BoundingRect(flat, 3);
            const int i0 = CellIndex(bounds.left - umin, su, W);
            // CellIndex can return W itself for a bound on the box's far face, so the last column
            // is cut to W - 1; a triangle that starts there gets i0 = W and an empty loop.
            const int i1 = std::min(CellIndex(bounds.right - umin, su, W), W - 1);
            const int j0 = CellIndex(bounds.top - vmin, sv, H);
            const int j1 = std::min(CellIndex(bounds.bottom - vmin, sv, H), H - 1);
            float v = vmin + static_cast<float>((j0 + 0.5) * sv);
            for (int j = j0; j <= j1; ++j, v += sv) {
                // v grows upward while rows grow downward: with H = 4, j = 0 goes to row 3 of the
                // region and j = 3 to row 0.
                T* row = dst + size_t(r.top + H - 1 - j) * size_t(w) + size_t(r.left);
                float u = umin + static_cast<float>((i0 + 0.5) * su);
                for (int i = i0; i <= i1; ++i, u += su) {
                    if (PointInPolygon(CPt2D<float>(u, v), flat, 3) == 0)
                        continue;
                    CPt3D<float> start(0, 0, 0);
                    (axes.u == 0 ? start.x : start.y) = u;
                    (axes.v == 1 ? start.y : start.z) = v;
                    CPt3D<float> hit;
                    if (IntsecLnPl(dir, start, normal, p[0], &hit) != 1)
                        continue;
                    const float along = Coord(hit, axes.depth);
                    const float depth = axes.fromHigh ? hi[axes.depth] - along : along - lo[axes.depth];
                    // The larger depth stays, so the order of the triangles does not matter.
                    if (depth > row[i])
                        row[i] = static_cast<T>(depth);
                }
            }
        }
    }

    // Heights above the lowest visible point.
    float mn = (box.x1 - box.x0) + (box.y1 - box.y0) + (box.z1 - box.z0), mx = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const float d = dst[size_t(y) * size_t(w) + size_t(x)];
            if (d > 0) {
                mn = std::min(mn, d);
                mx = std::max(mx, d);
            }
        }
    // Taken when nothing was covered (mx is 0) or when all covered depths are equal; the values
    // then stay unshifted.
    if (!(mx > mn))
        return;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            T& d = dst[size_t(y) * size_t(w) + size_t(x)];
            // Depths 0, 3 and 5 become 0, 0 and 2.
            d = d > mn ? static_cast<T>(d - mn) : T(0);
        }
}

template void ImgMeshToDepth<float>(float*, int, int, const CRect<int>&, const float*, int, int);

}  // namespace QOR
