#include "MeshImage/Imprint.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <set>
#include <unordered_map>

#include "Foundation/Binder.h"
#include "Foundation/KDTree.h"
#include "Foundation/MatrixStat.h"
#include "Foundation/Report.h"
#include "Filter/Rotate.h"
#include "Mesh/Geom3D.h"
#include "Mesh/Planar.h"
#include "Mesh/PolyFace.h"
#include "Mesh/Ring3D.h"
#include "Segment/DistTrans.h"
#include "Segment/Mask.h"

namespace QOR {

namespace {

// The largest grid the placement search builds: a mask byte and a 64-bit distance per cell.
constexpr int64_t kMaxGridCells = int64_t(1) << 24;

// The rows of R applied to p in the mesh's precision, the third one less h0.
template <class T>
CPt3D<T> Turn(const T* R, const CPt3D<T>& p, T h0)
{
    return CPt3D<T>(T(T(R[0] * p.x + R[1] * p.y) + R[2] * p.z),
                    T(T(R[3] * p.x + R[4] * p.y) + R[5] * p.z),
                    T(T(T(R[6] * p.x + R[7] * p.y) + R[8] * p.z) - h0));
}

// The pit squares of the picture on the grid: the first corner (X + 0.1, Y + 0.1) of each
// set pixel's cell, four times, or none when the picture fits on no grid.
template <class T>
struct SPlacement {
    std::vector<CPt3D<T>> corners;
    double sx = 1, sy = 1;
};

// The grid search. ring is the face turned into the xy plane, bounds its bounding rectangle.
template <class T>
void PlacePicture(const CRing2D<T>& ring, const CRect<T>& bounds, const char* raster, int w, int h,
                  SPlacement<T>* place)
{
    const T rw = bounds.right - bounds.left, rh = bounds.bottom - bounds.top;
    if (!(rw > 0) || !(rh > 0)) return;
    const bool transpose = (rw >= rh) != (w >= h);
    std::vector<char> mask;
    std::vector<int64_t> dist;
    for (int K = 3; K <= 99; ++K) {
        int64_t gw, gh;
        if (transpose) {
            gw = int64_t(K) * w;
            const double q = double(T(T(gw) * rh) / rw) + 0.5;
            if (!(q < double(kMaxGridCells))) break;
            gh = int64_t(q);
            if (gh < h) continue;
        } else {
            gh = int64_t(K) * h;
            const double q = double(T(T(gh) * rw) / rh) + 0.5;
            if (!(q < double(kMaxGridCells))) break;
            gw = int64_t(q);
            if (gw < w) continue;
        }
        // Larger K only makes the grid larger.
        if (gw * gh > kMaxGridCells) break;
        const double sx = (double(gw) - 1.1) / rw, sy = (double(gh) - 1.1) / rh;
        CRing2D<T> mapped = ring;
        auto map = [&](std::vector<CPt2D<T>>& rim) {
            for (CPt2D<T>& p : rim)
                p = CPt2D<T>(T((p.x - bounds.left) * sx + 0.05), T((p.y - bounds.top) * sy + 0.05));
        };
        map(mapped.ORim());
        for (int k = 0; k < mapped.CountIRim(); ++k) map(mapped.IRim(k));
        const int W = int(gw), H = int(gh);
        const CRect<int> all(0, 0, W, H);
        mask.assign(size_t(gw * gh), 0);
        dist.assign(size_t(gw * gh), 0);
        ImgMaskRing(mask.data(), W, H, all, mapped);
        ImgDistTrans(mask.data(), W, H, all, dist.data(), W, H, all, binder2nd(std::equal_to<char>(), char(1)));
        size_t deepest = 0;
        for (size_t i = 1; i < dist.size(); ++i)
            if (dist[i] > dist[deepest]) deepest = i;
        const int64_t D = dist[deepest];
        if (D < 50 * int64_t(w) + 200 || D < 50 * int64_t(h) + 200) continue;
        const int c = int(deepest % size_t(W)), r = int(deepest / size_t(W));
        for (int i = 0; i < h; ++i)
            for (int j = 0; j < w; ++j) {
                if (raster[size_t(i) * size_t(w) + size_t(j)] <= 0) continue;
                const int X = transpose ? c - h / 2 + i : c + w / 2 - j;
                const int Y = transpose ? r - w / 2 + j : r - h / 2 + i;
                const CPt3D<T> first(T(X) + T(0.1), T(Y) + T(0.1), 0);
                place->corners.insert(place->corners.end(), 4, first);
            }
        place->sx = sx;
        place->sy = sy;
        return;
    }
}

// The boundary of the removed faces: their sides with a kept face (or none) across, in their
// faces' direction, chained into loops. False when a vertex starts two such sides (loops that
// touch, which chaining cannot tell apart) or a chain does not close.
template <class T>
bool RemovedFaceLoops(const CMesh<T>& mesh, const std::vector<char>& removed,
                      std::vector<std::vector<CPt3D<T>>>* loops)
{
    loops->clear();
    std::vector<std::pair<uint32_t, uint32_t>> sides;
    std::unordered_map<uint32_t, uint32_t> next;
    for (size_t f = 0; f < removed.size(); ++f) {
        if (!removed[f]) continue;
        const typename CMesh<T>::SFace& face = mesh.faces[f];
        for (int k = 0; k < 3; ++k) {
            const uint32_t e = face.edge[k];
            const uint32_t across = e == CMesh<T>::kNoEdge ? CMesh<T>::kNoFace : mesh.edges[e].Across(uint32_t(f));
            if (across != CMesh<T>::kNoFace && removed[across]) continue;
            const uint32_t from = face.vtx[k], to = face.vtx[(k + 1) % 3];
            if (!next.emplace(from, to).second) return false;
            sides.emplace_back(from, to);
        }
    }
    // Loops start at their first side in face order, so the result does not hang on the hash.
    for (const auto& [first, unused] : sides) {
        if (next.find(first) == next.end()) continue;   // already on a loop
        std::vector<CPt3D<T>> loop;
        uint32_t v = first;
        do {
            const auto step = next.find(v);
            if (step == next.end()) return false;
            loop.push_back(mesh.vertices[v].pos);
            v = step->second;
            next.erase(step);
        } while (v != first);
        if (loop.size() < 3) return false;
        loops->push_back(std::move(loop));
    }
    return !loops->empty();
}

// True when every loop passes at least one point of the region's rims.
template <class T>
bool LoopsFollowRims(const std::vector<std::vector<CPt3D<T>>>& loops, const CRing3D<T>& region)
{
    std::set<CPt3D<T>> rimPoints(region.oRim.begin(), region.oRim.end());
    for (const std::vector<CPt3D<T>>& rim : region.iRims) rimPoints.insert(rim.begin(), rim.end());
    for (const std::vector<CPt3D<T>>& loop : loops)
        if (std::none_of(loop.begin(), loop.end(), [&](const CPt3D<T>& p) { return rimPoints.count(p) > 0; }))
            return false;
    return true;
}

// The region's rims, with every mesh vertex that lies within tol on a rim's side taken back
// into it, in order along the side.
template <class T>
void RimsWithTheirSkippedPoints(const CMesh<T>& mesh, const CRing3D<T>& face, const T* R, T h0, T tol,
                                std::vector<std::vector<CPt3D<T>>>* contours)
{
    contours->clear();
    contours->push_back(face.oRim);
    contours->insert(contours->end(), face.iRims.begin(), face.iRims.end());
    std::vector<std::pair<CPt2D<T>, CPt3D<T>>> onPlane;
    for (const typename CMesh<T>::SVertex& v : mesh.vertices) {
        const CPt3D<T> t = Turn(R, v.pos, h0);
        if (std::fabs(t.z) <= tol) onPlane.emplace_back(CPt2D<T>(t.x, t.y), v.pos);
    }
    for (std::vector<CPt3D<T>>& rim : *contours) {
        std::vector<CPt3D<T>> full;
        std::vector<std::pair<double, CPt3D<T>>> between;
        for (size_t i = 0; i < rim.size(); ++i) {
            const CPt3D<T>& a = rim[i];
            const CPt3D<T>& b = rim[(i + 1) % rim.size()];
            full.push_back(a);
            const CPt3D<T> a3 = Turn(R, a, h0), b3 = Turn(R, b, h0);
            const double ux = double(b3.x) - a3.x, uy = double(b3.y) - a3.y, len2 = ux * ux + uy * uy;
            if (!(len2 > 0)) continue;
            between.clear();
            for (const auto& [q, p] : onPlane) {
                if (p == a || p == b) continue;
                const double wx = double(q.x) - a3.x, wy = double(q.y) - a3.y;
                const double along = (ux * wx + uy * wy) / len2;
                if (!(along > 0 && along < 1)) continue;
                const double across = ux * wy - uy * wx;   // the distance times the side's length
                if (across * across <= double(tol) * double(tol) * len2) between.emplace_back(along, p);
            }
            std::sort(between.begin(), between.end(),
                      [](const auto& l, const auto& r) { return l.first < r.first; });
            for (const auto& [along, p] : between)
                if (!(full.back() == p)) full.push_back(p);
        }
        rim.swap(full);
    }
}

template <class T>
bool ImprintGeometry(const CMesh<T>& mesh, const char* raster, int w, int h, std::vector<CPt3D<T>>* soup)
{
    const CCube<T>& box = mesh.box;
    const T tol = T(1e-6 * std::max({double(box.x1 - box.x0), double(box.y1 - box.y0), double(box.z1 - box.z0)}));

    std::vector<CRing3D<T>> regions;
    if (mesh.ExportPolyFace(&regions, 0) == 0) return false;
    size_t chosen = 0;
    double bestArea = -1;
    CRing2D<T> flat;
    for (size_t i = 0; i < regions.size(); ++i) {
        RotateToXY(regions[i], &flat, static_cast<T*>(nullptr), static_cast<T*>(nullptr));
        const double area = flat.Area();
        if (area > bestArea) {
            bestArea = area;
            chosen = i;
        }
    }
    const CRing3D<T>& face = regions[chosen];
    T R[9], h0 = 0;
    RotateToXY(face, &flat, R, &h0);
    const CPt3D<T> n = NormalVector(face.oRim.data(), int(face.oRim.size()));

    // Keep every face that is not part of the chosen one.
    soup->clear();
    // The coplanarity bound is the single-precision 0.999 in both precisions.
    const T third = 3, coplanar = T(0.999f);
    std::vector<char> removed(mesh.faces.size(), 0);
    for (size_t i = 0; i < mesh.faces.size(); ++i) {
        const typename CMesh<T>::SFace& f = mesh.faces[i];
        const CPt3D<T>& a = mesh.Corner(f, 0);
        const CPt3D<T>& b = mesh.Corner(f, 1);
        const CPt3D<T>& c = mesh.Corner(f, 2);
        const CPt3D<T> nf = NormalVector(a, b, c).Normalize();
        if (T(T(nf.x * n.x) + T(nf.y * n.y)) + T(nf.z * n.z) >= coplanar) {
            const CPt3D<T> sum = a + b + c;
            const CPt3D<T> centroid(sum.x / third, sum.y / third, sum.z / third);
            const CPt3D<T> t = Turn(R, centroid, h0);
            if (std::fabs(t.z) <= tol && flat.PtIn(CPt2D<T>(t.x, t.y)) != 0) {
                removed[i] = 1;
                continue;
            }
        }
        soup->insert(soup->end(), {a, b, c});
    }

    // The picture, turned by a half turn for faces whose normal leans to -x - y.
    std::vector<char> turned;
    if (n.x + n.y < 0) {
        turned.assign(size_t(w) * size_t(h), 0);
        const CRect<int> all(0, 0, w, h);
        ImgRotate(raster, w, h, all, turned.data(), w, h, all, 18000, false);
        raster = turned.data();
    }
    const CRect<T> bounds = flat.BoundingRect();
    SPlacement<T> place;
    PlacePicture(flat, bounds, raster, w, h, &place);

    // Pit squares of 0.8 cells in their cells, back into space.
    T Rinv[9];
    if (!MatInverse(R, Rinv, 3)) return false;
    // The face around the pits is bounded by exactly the sides the kept faces leave open, so
    // the new triangles meet them edge for edge. The region's rims are that boundary only up to
    // the points of nearly straight runs that they skip (and a sliver on the rim that they count
    // in while its centroid lies outside them); they stand in where the boundary does not come
    // apart into loops, or where a loop is not the region's (a removed face apart from it).
    std::vector<std::vector<CPt3D<T>>> contours;
    if (!RemovedFaceLoops(mesh, removed, &contours) || !LoopsFollowRims(contours, face))
        RimsWithTheirSkippedPoints(mesh, face, R, h0, tol, &contours);
    const size_t firstPit = contours.size();
    for (size_t i = 0; i + 3 < place.corners.size(); i += 4) {
        std::vector<CPt3D<T>> square(4);
        const T side = T(0.8);
        const T dx[4] = {0, side, side, 0}, dy[4] = {0, 0, side, side};
        for (int k = 0; k < 4; ++k) {
            const T gx = place.corners[i + size_t(k)].x + dx[k], gy = place.corners[i + size_t(k)].y + dy[k];
            const T X = T(bounds.left + (gx - 0.05) / place.sx), Y = T(bounds.top + (gy - 0.05) / place.sy);
            square[size_t(k)] = CPt3D<T>(T(T(Rinv[0] * X + Rinv[1] * Y) + Rinv[2] * h0),
                                         T(T(Rinv[3] * X + Rinv[4] * Y) + Rinv[5] * h0),
                                         T(T(Rinv[6] * X + Rinv[7] * Y) + Rinv[8] * h0));
        }
        contours.push_back(std::move(square));
    }
    for (size_t i = firstPit; i < contours.size(); ++i) {
        const std::vector<CPt3D<T>>& p = contours[i];
        const CPt3D<T> m = (p[0] + p[1] + p[2] + p[3]) * T(0.25);
        const T s = T(Distance(p[0], p[1]) / 2);
        const CPt3D<T> apex = m - s * n;
        for (int k = 0; k < 4; ++k) soup->insert(soup->end(), {p[size_t(k)], p[size_t((k + 1) % 4)], apex});
    }
    std::vector<CPt3D<T>> faceTriangles;
    TriangulateRings(contours, &faceTriangles);
    soup->insert(soup->end(), faceTriangles.begin(), faceTriangles.end());
    return true;
}

// The colour of the nearest vertex of the mesh for every point; false when memory runs out.
template <class T>
bool NearestColors(const CMesh<T>& mesh, const std::vector<CPt3D<T>>& pts, std::vector<SColor>* colors)
{
    try {
        std::vector<CPt3D<T>> vtx;
        if (mesh.GetVtx(&vtx) < 1) return true;
        std::unique_ptr<CKDNode<T, 3>> tree(ConstructKDTree(vtx.data(), int(vtx.size())));
        colors->resize(pts.size());
        for (size_t i = 0; i < pts.size(); ++i) {
            T p[3];
            pts[i].GetCoord(p);
            (*colors)[i] = mesh.vertices[size_t(tree->ClosestNode(p)->id)].color;
        }
    } catch (const std::bad_alloc&) {
        colors->clear();
        ReportError("CMesh::Imprint", "Insufficient memory.");
        return false;
    }
    return true;
}

}  // namespace

template <class T>
bool Imprint(CMesh<T>* mesh, const char* raster, int w, int h)
{
    if (!raster || w < 1 || h < 1) return false;
    bool anySet = false;
    for (size_t i = 0, count = size_t(w) * size_t(h); i < count && !anySet; ++i) anySet = raster[i] > 0;
    if (!anySet) return false;

    std::vector<CPt3D<T>> soup;
    try {
        if (!ImprintGeometry(*mesh, raster, w, h, &soup)) return false;
    } catch (const std::bad_alloc&) {
        ReportError("CMesh::Imprint", "Insufficient memory");
        return false;
    }
    if (soup.empty() || soup.size() > size_t(INT32_MAX)) return false;
    std::vector<SColor> colors;
    if (mesh->hasColor) NearestColors(*mesh, soup, &colors);
    // Built apart and swapped in, so that a failed build leaves the mesh as it was.
    CMesh<T> rebuilt;
    if (!rebuilt.SetMesh(soup.data(), int(soup.size()), colors.empty() ? nullptr : colors.data())) return false;
    mesh->Swap(rebuilt);
    return true;
}

template bool Imprint<float>(CMesh<float>*, const char*, int, int);
template bool Imprint<double>(CMesh<double>*, const char*, int, int);

}  // namespace QOR
