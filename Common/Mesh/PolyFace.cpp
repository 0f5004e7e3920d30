#include "Mesh/PolyFace.h"

#include <cmath>

#include "Geom2D/Triangulate.h"
#include "Mesh/Geom3D.h"
#include "Mesh/Planar.h"
#include "Mesh/Ring3D.h"
#include "Mesh/TriMesh.h"

namespace QOR {

namespace {

// Dot product in float.
float DotF(const CPt3D<float>& a, const CPt3D<float>& b)
{
    return float(float(a.x * b.x) + float(a.y * b.y)) + float(a.z * b.z);
}

// Twice the vector area of a closed loop, Σ p x q over its sides (the first from the last point
// to the first), in float.
CPt3D<float> LoopCross(const std::vector<CPt3D<float>>& loop)
{
    CPt3D<float> sum;
    for (size_t i = 0; i < loop.size(); ++i) sum += CrossProduct(loop[i == 0 ? loop.size() - 1 : i - 1], loop[i]);
    return sum;
}

// The 2D point of p with one axis dropped: 2 = z, 1 = y, 0 = x; the others keep their order.
CPt2D<float> DropAxis(const CPt3D<float>& p, int axis)
{
    if (axis == 2) return CPt2D<float>(p.x, p.y);
    if (axis == 1) return CPt2D<float>(p.x, p.z);
    return CPt2D<float>(p.y, p.z);
}

}  // namespace

template <class T>
int CMesh<T>::ExportPolyFace(std::vector<CRing3D<T>>* out, int maxCount) const
{
    out->clear();
    const size_t nf = faces.size();
    std::vector<CPt3D<T>> normal(nf);
    std::vector<char> visited(nf, 0);
    for (size_t i = 0; i < nf; ++i)
        normal[i] = NormalVector(faces[i].vtx[0]->pos, faces[i].vtx[1]->pos, faces[i].vtx[2]->pos).Normalize();
    const SFace* first = faces.data();
    auto index = [first](const SFace* f) { return size_t(f - first); };
    const double tol = 0.0017453292519943296;   // 0.1 degree
    std::vector<const SEdge*> boundary;
    for (size_t s = 0; s < nf; ++s) {
        if (visited[s]) continue;
        visited[s] = 1;
        const CPt3D<T> ns = normal[s];
        boundary.assign(faces[s].edge, faces[s].edge + 3);
        // Grow the region across boundary sides into unvisited faces of the seed's plane.
        size_t f = 0;
        while (f < boundary.size()) {
            const SEdge* e = boundary[f];
            const SFace* A = e->adjFace;
            if (!A || visited[index(A)] || !(DotF(normal[index(A)], ns) >= 0.999f)) {
                ++f;
                continue;
            }
            int k = 0;
            while (k < 2 && *A->edge[k] != *e) ++k;
            const SEdge* sides[2] = {A->edge[(k + 1) % 3], A->edge[(k + 2) % 3]};
            bool shared[2] = {false, false};
            for (int m = 0; m < 2; ++m)
                for (size_t j = 0; j < boundary.size(); ++j) {
                    if (j == f || *boundary[j] != *sides[m]) continue;
                    boundary.erase(boundary.begin() + std::ptrdiff_t(j));
                    if (j < f) --f;
                    shared[m] = true;
                    break;
                }
            boundary.erase(boundary.begin() + std::ptrdiff_t(f));
            size_t at = f;
            for (int m = 0; m < 2; ++m)
                if (!shared[m]) boundary.insert(boundary.begin() + std::ptrdiff_t(at++), sides[m]);
            visited[index(A)] = 1;
        }
        if (boundary.empty()) continue;

        // Chain the boundary sides into loops.
        std::vector<std::vector<CPt3D<T>>> loops(1);
        std::vector<const SEdge*> lastSide(1, nullptr);
        size_t current = 0;
        loops[0].push_back(boundary[0]->from->pos);
        for (size_t j = 1; j < boundary.size(); ++j) {
            const SEdge* side = boundary[j];
            if (side->from == boundary[j - 1]->to) {
                loops[current].push_back(side->from->pos);
                continue;
            }
            lastSide[current] = boundary[j - 1];
            size_t q = 0;
            while (q < loops.size() && !(lastSide[q] && lastSide[q]->to == side->from)) ++q;
            if (q == loops.size()) {
                loops.emplace_back();
                lastSide.push_back(nullptr);
            }
            current = q;
            loops[current].push_back(side->from->pos);
        }
        if (loops.size() > 1) {
            size_t heaviest = 0;
            double best = -1;
            for (size_t q = 0; q < loops.size(); ++q) {
                const double weight = loops[q].size() < 3 ? 0 : std::fabs(DotProduct(ns, LoopCross(loops[q])));
                if (weight > best) {
                    best = weight;
                    heaviest = q;
                }
            }
            loops[0].swap(loops[heaviest]);
        }
        SimplifyPolyline(&loops[0], true, tol);
        if (loops[0].size() < 3) continue;
        out->emplace_back();
        out->back().SetORim(&loops[0]);
        for (size_t q = 1; q < loops.size(); ++q) {
            SimplifyPolyline(&loops[q], true, tol);
            if (loops[q].size() > 2) out->back().AddIRim(&loops[q]);
        }
        if (maxCount != 0 && int(out->size()) >= maxCount) break;
    }
    return int(out->size());
}

template <class T>
void ContoursToRings(const std::vector<std::vector<CPt3D<T>>>& contours, const std::vector<bool>& closed,
                     std::vector<CRing2D<T>>* rings, std::vector<std::vector<int>>* ringContours)
{
    if (contours.empty()) return;
    size_t reference = 0;
    for (size_t i = 1; i < contours.size(); ++i)
        if (contours[i].size() > contours[reference].size()) reference = i;
    const std::vector<CPt3D<T>>& ref = contours[reference];
    const CPt3D<T> n = ref.size() >= 3 ? NormalVector(ref.data(), int(ref.size())) : CPt3D<T>();
    if (n == CPt3D<T>()) return;
    const T ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    const int axis = (az >= ax && az >= ay) ? 2 : ((ay >= ax && ay >= az) ? 1 : 0);
    std::vector<std::vector<CPt2D<T>>> flat(contours.size());
    for (size_t i = 0; i < contours.size(); ++i) {
        flat[i].reserve(contours[i].size());
        for (const CPt3D<T>& p : contours[i]) flat[i].push_back(DropAxis(p, axis));
    }
    GenerateRing(&flat, closed, rings, ringContours);
}

template <class T>
int TriangulateRings(const std::vector<std::vector<CPt3D<T>>>& contours, std::vector<CPt3D<T>>* out)
{
    out->clear();
    const std::vector<bool> closed(contours.size(), true);
    std::vector<CRing2D<T>> rings;
    std::vector<std::vector<int>> ringContours;
    ContoursToRings(contours, closed, &rings, &ringContours);
    std::vector<CPt2D<T>> outline;
    std::vector<CPt2D<int>> where;
    std::vector<int> tris;
    for (size_t r = 0; r < rings.size() && r < ringContours.size(); ++r) {
        outline.clear();
        where.clear();
        tris.clear();
        rings[r].CombineRim(&outline, &where);
        if (TriangulatePolygon(outline.data(), int(outline.size()), &tris) == 0) continue;
        for (int t : tris) {
            const CPt2D<int>& rimPoint = where[size_t(t)];
            const std::vector<int>& rims = ringContours[r];
            if (rimPoint.x < 0 || size_t(rimPoint.x) >= rims.size()) continue;
            const std::vector<CPt3D<T>>& contour = contours[size_t(rims[size_t(rimPoint.x)])];
            out->push_back(contour[size_t(rimPoint.y)]);
        }
    }
    return int(out->size() / 3);
}

template int CMesh<float>::ExportPolyFace(std::vector<CRing3D<float>>*, int) const;
template void ContoursToRings<float>(const std::vector<std::vector<CPt3D<float>>>&, const std::vector<bool>&,
                                     std::vector<CRing2D<float>>*, std::vector<std::vector<int>>*);
template int TriangulateRings<float>(const std::vector<std::vector<CPt3D<float>>>&, std::vector<CPt3D<float>>*);

}  // namespace QOR
