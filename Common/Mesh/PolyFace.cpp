#include "Mesh/PolyFace.h"

#include <cmath>
#include <cstdint>
#include <list>
#include <unordered_map>

#include "Geom2D/Triangulate.h"
#include "Mesh/Geom3D.h"
#include "Mesh/Planar.h"
#include "Mesh/Ring3D.h"
#include "Mesh/TriMesh.h"

namespace QOR {

namespace {

// Dot product in T.
template <class T>
T DotT(const CPt3D<T>& a, const CPt3D<T>& b)
{
    return T(T(T(a.x * b.x) + T(a.y * b.y)) + T(a.z * b.z));
}

// Twice the vector area of a closed loop, Σ p x q over its sides (the first from the last point
// to the first), in T.
template <class T>
CPt3D<T> LoopCross(const std::vector<CPt3D<T>>& loop)
{
    CPt3D<T> sum;
    for (size_t i = 0; i < loop.size(); ++i) sum += CrossProduct(loop[i == 0 ? loop.size() - 1 : i - 1], loop[i]);
    return sum;
}

// The 2D point of p with one axis dropped: 2 = z, 1 = y, 0 = x; the others keep their order.
template <class T>
CPt2D<T> DropAxis(const CPt3D<T>& p, int axis)
{
    if (axis == 2) return CPt2D<T>(p.x, p.y);
    if (axis == 1) return CPt2D<T>(p.x, p.z);
    return CPt2D<T>(p.y, p.z);
}

// The boundary of a growing region: face sides in list order, found by their two vertices
// through a hash, so that growing over a large planar face stays linear.
template <class Edge, class Face>
class CBoundary {
public:
    using List = std::list<const Edge*>;
    using It = typename List::iterator;

    CBoundary(const Edge* edges, const std::vector<Face>& faces) : m_edges(edges), m_faces(faces) {}

    List& Sides() { return m_sides; }
    // The sides given by their edge indices.
    void Reset(const uint32_t* sides, int n)
    {
        m_sides.clear();
        m_where.clear();
        for (int i = 0; i < n; ++i) Insert(m_sides.end(), m_edges + sides[i]);
    }
    It Insert(It before, const Edge* e)
    {
        const It it = m_sides.insert(before, e);
        m_where.emplace(Key(e), it);
        return it;
    }
    It Erase(It it)
    {
        auto range = m_where.equal_range(Key(*it));
        for (auto k = range.first; k != range.second; ++k)
            if (k->second == it) {
                m_where.erase(k);
                break;
            }
        return m_sides.erase(it);
    }
    // The first side in list order with the two vertices of e (either direction), other than
    // skip; end() when there is none.
    It Find(const Edge* e, It skip)
    {
        auto range = m_where.equal_range(Key(e));
        It found = m_sides.end();
        int count = 0;
        for (auto k = range.first; k != range.second; ++k)
            if (k->second != skip) {
                found = k->second;
                ++count;
            }
        if (count > 1)   // the same side more than once (a non-manifold seam): the first in order
            for (It it = m_sides.begin(); it != m_sides.end(); ++it)
                if (it != skip && (*it)->SameEnds(m_faces, *e)) return it;
        return found;
    }

private:
    uint64_t Key(const Edge* e) const
    {
        const uint64_t a = e->From(m_faces), b = e->To(m_faces);
        return a < b ? (a << 32) | b : (b << 32) | a;
    }

    const Edge* m_edges;
    const std::vector<Face>& m_faces;
    List m_sides;
    std::unordered_multimap<uint64_t, It> m_where;
};

}  // namespace

template <class T>
int CMesh<T>::ExportPolyFace(std::vector<CRing3D<T>>* out, int maxCount) const
{
    out->clear();
    const size_t nf = faces.size();
    std::vector<CPt3D<T>> normal(nf);
    std::vector<char> visited(nf, 0);
    for (size_t i = 0; i < nf; ++i)
        normal[i] = NormalVector(Corner(faces[i], 0), Corner(faces[i], 1), Corner(faces[i], 2)).Normalize();
    const double tol = 0.0017453292519943296;   // 0.1 degree
    CBoundary<SEdge, SFace> grown(edges.data(), faces);
    std::vector<const SEdge*> boundary;
    for (size_t s = 0; s < nf; ++s) {
        if (visited[s]) continue;
        visited[s] = 1;
        const CPt3D<T> ns = normal[s];
        grown.Reset(faces[s].edge, 3);
        // Grow the region across boundary sides into unvisited faces of the seed's plane. A side
        // that the joining face shares with the region leaves the boundary; the others take the
        // crossed side's place, and the scan goes on from there.
        auto f = grown.Sides().begin();
        while (f != grown.Sides().end()) {
            const SEdge* e = *f;
            const uint32_t a = e->adjFace;
            // The coplanarity bound is the single-precision 0.999 in both instances (the double
            // one compares with 0.9990000128746033).
            if (a == kNoFace || visited[a] || !(DotT(normal[a], ns) >= T(0.999f))) {
                ++f;
                continue;
            }
            const SFace& A = faces[a];
            int k = 0;
            while (k < 2 && !edges[A.edge[k]].SameEnds(faces, *e)) ++k;
            const SEdge* sides[2] = {&edges[A.edge[(k + 1) % 3]], &edges[A.edge[(k + 2) % 3]]};
            bool shared[2] = {false, false};
            for (int m = 0; m < 2; ++m) {
                const auto same = grown.Find(sides[m], f);
                if (same == grown.Sides().end()) continue;
                grown.Erase(same);
                shared[m] = true;
            }
            auto next = grown.Erase(f);
            f = next;
            for (int m = 1; m >= 0; --m)
                if (!shared[m]) f = grown.Insert(f, sides[m]);
            visited[a] = 1;
        }
        if (grown.Sides().empty()) continue;
        boundary.assign(grown.Sides().begin(), grown.Sides().end());

        // Chain the boundary sides into loops.
        std::vector<std::vector<CPt3D<T>>> loops(1);
        std::vector<const SEdge*> lastSide(1, nullptr);
        size_t current = 0;
        loops[0].push_back(vertices[boundary[0]->From(faces)].pos);
        for (size_t j = 1; j < boundary.size(); ++j) {
            const SEdge* side = boundary[j];
            if (side->From(faces) == boundary[j - 1]->To(faces)) {
                loops[current].push_back(vertices[side->From(faces)].pos);
                continue;
            }
            lastSide[current] = boundary[j - 1];
            size_t q = 0;
            while (q < loops.size() && !(lastSide[q] && lastSide[q]->To(faces) == side->From(faces))) ++q;
            if (q == loops.size()) {
                loops.emplace_back();
                lastSide.push_back(nullptr);
            }
            current = q;
            loops[current].push_back(vertices[side->From(faces)].pos);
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
int DominantAxis(const CPt3D<T>& n)
{
    const T ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    return (az >= ax && az >= ay) ? 2 : ((ay >= ax && ay >= az) ? 1 : 0);
}

namespace {

// The contours projected by dropping the axis, grouped by nesting.
template <class T>
void ProjectedRings(const std::vector<std::vector<CPt3D<T>>>& contours, const std::vector<bool>& closed, int axis,
                    std::vector<CRing2D<T>>* rings, std::vector<std::vector<int>>* ringContours)
{
    std::vector<std::vector<CPt2D<T>>> flat(contours.size());
    for (size_t i = 0; i < contours.size(); ++i) {
        flat[i].reserve(contours[i].size());
        for (const CPt3D<T>& p : contours[i]) flat[i].push_back(DropAxis(p, axis));
    }
    GenerateRing(&flat, closed, rings, ringContours);
}

// The dominant axis of the Newell normal of the contour with the most points; -1 when there is
// no contour or that normal is zero.
template <class T>
int ReferenceAxis(const std::vector<std::vector<CPt3D<T>>>& contours)
{
    if (contours.empty()) return -1;
    size_t reference = 0;
    for (size_t i = 1; i < contours.size(); ++i)
        if (contours[i].size() > contours[reference].size()) reference = i;
    const std::vector<CPt3D<T>>& ref = contours[reference];
    const CPt3D<T> n = ref.size() >= 3 ? NormalVector(ref.data(), int(ref.size())) : CPt3D<T>();
    return n == CPt3D<T>() ? -1 : DominantAxis(n);
}

}  // namespace

template <class T>
void ContoursToRings(const std::vector<std::vector<CPt3D<T>>>& contours, const std::vector<bool>& closed,
                     std::vector<CRing2D<T>>* rings, std::vector<std::vector<int>>* ringContours)
{
    const int axis = ReferenceAxis(contours);
    if (axis >= 0) ProjectedRings(contours, closed, axis, rings, ringContours);
}

template <class T>
int TriangulateRings(const std::vector<std::vector<CPt3D<T>>>& contours, int axis, std::vector<CPt3D<T>>* out)
{
    out->clear();
    if (contours.empty() || axis < 0 || axis > 2) return 0;
    std::vector<CRing2D<T>> rings;
    std::vector<std::vector<int>> ringContours;
    ProjectedRings(contours, std::vector<bool>(contours.size(), true), axis, &rings, &ringContours);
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

template <class T>
int TriangulateRings(const std::vector<std::vector<CPt3D<T>>>& contours, std::vector<CPt3D<T>>* out)
{
    return TriangulateRings(contours, ReferenceAxis(contours), out);
}

template int CMesh<float>::ExportPolyFace(std::vector<CRing3D<float>>*, int) const;
template void ContoursToRings<float>(const std::vector<std::vector<CPt3D<float>>>&, const std::vector<bool>&,
                                     std::vector<CRing2D<float>>*, std::vector<std::vector<int>>*);
template int TriangulateRings<float>(const std::vector<std::vector<CPt3D<float>>>&, std::vector<CPt3D<float>>*);
template int TriangulateRings<float>(const std::vector<std::vector<CPt3D<float>>>&, int, std::vector<CPt3D<float>>*);
template int DominantAxis<float>(const CPt3D<float>&);
template int CMesh<double>::ExportPolyFace(std::vector<CRing3D<double>>*, int) const;
template void ContoursToRings<double>(const std::vector<std::vector<CPt3D<double>>>&, const std::vector<bool>&,
                                      std::vector<CRing2D<double>>*, std::vector<std::vector<int>>*);
template int TriangulateRings<double>(const std::vector<std::vector<CPt3D<double>>>&, std::vector<CPt3D<double>>*);
template int TriangulateRings<double>(const std::vector<std::vector<CPt3D<double>>>&, int, std::vector<CPt3D<double>>*);
template int DominantAxis<double>(const CPt3D<double>&);

}  // namespace QOR
