/*
 * Builds the linked plate mesh and answers geometric questions about it. SetMesh collects the
 * distinct corners, constructs the faces against that sorted list, makes one side per corner,
 * sorts the sides so that shared ones meet, and then pairs them. The angle and neighbour queries
 * read the links it leaves behind. Faces, sides and corners refer to each other by raw pointers
 * into the mesh's own vectors, so those vectors must not reallocate or be reordered once linked,
 * and copying has to rebuild the links. CalcNeiFidx works on a mesh already built, and GetNeiFidx
 * returns what it stored.
 */
#include "Fabricate/PolyMesh.h"

#include <algorithm>
#include <cmath>

namespace QOR {

namespace {


template <class T>
CPt3D<double> PolyToD(const CPt3D<T>& p)
{
    return CPt3D<double>(double(p.x), double(p.y), double(p.z));
}

CPt3D<double> PolyCross(const CPt3D<double>& a, const CPt3D<double>& b)
{
    return CPt3D<double>(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// A zero vector comes back unchanged instead of being divided by zero, so a side without length
// yields a zero direction.
CPt3D<double> PolyUnit(CPt3D<double> v)
{
    const double len = v.Norm();
    if (len > 0) v = CPt3D<double>(v.x / len, v.y / len, v.z / len);
    return v;
}

}  // namespace

template <class T>
CPolyMesh<T>::SFace::SFace(const std::vector<CPt3D<T>>& pts, SFace* parentFace, const std::vector<CPt3D<T>>& vertices)
    : parent(parentFace), points(pts)
{
    const size_t n = points.size();
    // Newell normal: float products summed in double.
    double nx = 0, ny = 0, nz = 0;
    // Summing over all sides keeps a reflex or collinear corner from flipping or zeroing the
    // normal. The sum has twice the polygon's area as its length: a counter-clockwise unit square
    // in the xy plane gives (0, 0, 2), hence normal (0, 0, 1).
    for (size_t i = 0; i < n; ++i) {
        const CPt3D<T>& prev = points[(i + n - 1) % n];
        const CPt3D<T>& cur = points[i];
        nx += double(T(T(prev.y - cur.y) * T(prev.z + cur.z)));
        ny += double(T(T(prev.z - cur.z) * T(prev.x + cur.x)));
        nz += double(T(T(prev.x - cur.x) * T(prev.y + cur.y)));
    }
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (len > 0) normal = CPt3D<T>(T(nx / len), T(ny / len), T(nz / len));

    vertexIndex.assign(n, 0);
    // The binary search needs vertices ascending under the same point order, and finds a corner
    // only by exact equality. An index stays 0 for a corner that is not in the list.
    for (size_t i = 0; i < n; ++i) {
        const auto it = std::lower_bound(vertices.begin(), vertices.end(), points[i]);
        if (it != vertices.end() && *it == points[i]) vertexIndex[i] = int(it - vertices.begin());
    }
    edges.assign(n, nullptr);

    angle.assign(n, 0.0);
    const CPt3D<double> nd = PolyToD(normal);
    for (size_t i = 0; i < n; ++i) {
        const CPt3D<T>& prev = points[(i + n - 1) % n];
        const CPt3D<T>& cur = points[i];
        const CPt3D<T>& next = points[(i + 1) % n];
        const CPt3D<double> u = PolyToD(next - cur), v = PolyToD(prev - cur);
        // atan2 of cross length and dot product gives the unsigned angle in [0, pi] and stays
        // accurate near both ends, where acos would not.
        double a = std::atan2(PolyCross(u, v).Norm(), DotProduct(u, v));
        // A turn against the face's own normal marks a reflex corner: in an L-shaped face the
        // inner corner measures pi / 2 and becomes 3 pi / 2. With a zero normal the test never
        // holds.
        if (DotProduct(nd, PolyCross(PolyToD(cur - prev), PolyToD(next - prev))) < 0) a = 2 * kPi - a;
        // A hole's polygon encloses the opening, so the material takes the rest of the turn: a
        // square hole's corner is stored as 3 pi / 2.
        angle[i] = parent ? 2 * kPi - a : a;
    }
}

template <class T>
typename CPolyMesh<T>::SEdge* CPolyMesh<T>::SEdge::PreEdgeOnFace0() const
{
    const std::vector<SEdge*>& list = face->edges;
    if (list.empty()) return nullptr;
    // The search is by address, so a copied SEdge is not found. Then k equals the list size and
    // the last side is returned; with four sides, k = 0 gives 3 and k = 4 also gives 3.
    const size_t k = size_t(std::find(list.begin(), list.end(), this) - list.begin());
    return list[(k + list.size() - 1) % list.size()];
}

template <class T>
typename CPolyMesh<T>::SEdge* CPolyMesh<T>::SEdge::NextEdgeOnFace0() const
{
    const std::vector<SEdge*>& list = face->edges;
    if (list.empty()) return nullptr;
    const size_t k = size_t(std::find(list.begin(), list.end(), this) - list.begin());
    return list[k + 1 >= list.size() ? 0 : k + 1];   // not found counts as the last one's successor
}

template <class T>
CPolyMesh<T>::CPolyMesh(const CPolyMesh& b)
{
    CopyFrom(b);
}

template <class T>
CPolyMesh<T>& CPolyMesh<T>::operator=(const CPolyMesh& b)
{
    if (this != &b) {
        // The copy is completed before anything here changes, so an exception while copying leaves
        // this mesh as it was.
        CPolyMesh copy(b);
        *this = std::move(copy);
    }
    return *this;
}

template <class T>
void CPolyMesh<T>::CopyFrom(const CPolyMesh& b)
{
    fingerWidth = b.fingerWidth;
    tolerance = b.tolerance;
    sheet = b.sheet;
    vertices = b.vertices;
    edges = b.edges;
    faces = b.faces;
    vtxFace = b.vtxFace;
    vtxCorner = b.vtxCorner;
    vtxFinger = b.vtxFinger;
    edgeQueue = b.edgeQueue;
    neighbours = b.neighbours;

    // Every link of the copy still points into b: move it to the same element here.
    auto face = [&](SFace* f) -> SFace* { return f ? &faces[size_t(f - b.faces.data())] : nullptr; };
    auto edge = [&](SEdge* e) -> SEdge* { return e ? &edges[size_t(e - b.edges.data())] : nullptr; };
    for (SFace& f : faces) {
        f.parent = face(f.parent);
        for (SEdge*& e : f.edges) e = edge(e);
        for (SFace*& h : f.holes) h = face(h);
    }
    for (size_t i = 0; i < edges.size(); ++i) {
        SEdge& e = edges[i];
        const SEdge& src = b.edges[i];
        e.face = face(src.face);
        e.otherFace = face(src.otherFace);
        e.partner = edge(src.partner);
        // Corner pointers are carried over as offsets into the owning face's points. Each end
        // needs its own offset, because the last side of a face ends at corner 0, not at start +
        // 1.
        if (src.face) {
            const CPt3D<T>* base = src.face->points.data();
            CPt3D<T>* mine = e.face->points.data();
            if (src.start) e.start = mine + (src.start - base);
            if (src.end) e.end = mine + (src.end - base);
        }
    }
    for (SFace*& f : vtxFace) f = face(f);
    for (SEdge*& e : edgeQueue) e = edge(e);
}

template <class T>
void CPolyMesh<T>::Clear()
{
    // The containers are emptied together because they hold pointers into one another.
    vertices.clear();
    edges.clear();
    faces.clear();
    vtxFace.clear();
    vtxCorner.clear();
    vtxFinger.clear();
    edgeQueue.clear();
    neighbours.clear();
}

template <class T>
bool CPolyMesh<T>::SetMesh(const std::vector<CRing3D<T>>& rings)
{
    Clear();
    size_t faceCount = 0;
    for (const CRing3D<T>& r : rings) {
        // The construction loop below must skip exactly the same rims, or the reserved face count
        // would be too small and growth would break the parent and hole links. Skipping an outer
        // rim drops its holes as well.
        if (r.oRim.size() <= 2) continue;
        vertices.insert(vertices.end(), r.oRim.begin(), r.oRim.end());
        ++faceCount;
        for (const auto& hole : r.iRims) {
            if (hole.size() <= 2) continue;
            vertices.insert(vertices.end(), hole.begin(), hole.end());
            ++faceCount;
        }
    }
    const bool finite = std::all_of(vertices.begin(), vertices.end(), [](const CPt3D<T>& p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    });
    if (faceCount == 0 || !finite) {   // a NaN corner has no place in the point order
        Clear();
        return false;
    }
    std::sort(vertices.begin(), vertices.end());
    vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
    const size_t nv = vertices.size();
    vtxFace.assign(nv, nullptr);
    vtxCorner.assign(nv, -1);
    vtxFinger.assign(nv, CPt3D<T>());
    std::vector<double> bestAngle(nv, 0.0);

    // Reserved to the exact count: faces are linked by address while they are added.
    faces.reserve(faceCount);
    for (const CRing3D<T>& r : rings) {
        if (r.oRim.size() <= 2) continue;
        faces.emplace_back(r.oRim, nullptr, vertices);
        const size_t outer = faces.size() - 1;
        for (const auto& hole : r.iRims) {
            if (hole.size() <= 2) continue;
            faces.emplace_back(hole, &faces[outer], vertices);
            faces[outer].holes.push_back(&faces.back());
        }
    }

    for (SFace& f : faces)
        for (size_t i = 0; i < f.points.size(); ++i) {
            const size_t v = size_t(f.vertexIndex[i]);
            // The strict comparison gives a tie to the earlier face. A vertex whose corner angles
            // are all 0 keeps a null face and corner -1.
            if (f.angle[i] > bestAngle[v]) {
                bestAngle[v] = f.angle[i];
                vtxFace[v] = &f;
                vtxCorner[v] = int(i);
            }
        }

    size_t edgeCount = 0;
    for (const SFace& f : faces) edgeCount += f.points.size();
    edges.reserve(edgeCount);
    for (SFace& f : faces) {
        const size_t n = f.points.size();
        for (size_t k = 0; k < n; ++k)
            edges.emplace_back(f.angle[k], f.angle[(k + 1) % n], &f.points[k], &f.points[(k + 1) % n], &f);
    }
    auto mid = [](const SEdge& e) {
        return CPt3D<T>(T(T(e.start->x + e.end->x) * T(0.5)), T(T(e.start->y + e.end->y) * T(0.5)),
                        T(T(e.start->z + e.end->z) * T(0.5)));
    };
    // Both copies of a shared side have the same midpoint whichever way they run, since the sum of
    // the ends does not depend on their order, so sorting by midpoint brings them together.
    std::sort(edges.begin(), edges.end(), [&](const SEdge& a, const SEdge& b) { return mid(a) < mid(b); });

    // Links to sides are made only after the sort, which moves the elements and would leave
    // earlier addresses naming other sides. Each side is compared with its successor alone, and
    // one already paired is passed over, so of three equal sides in a row the first two pair up.
    for (size_t i = 0; i < edges.size(); ++i) {
        SEdge& e = edges[i];
        // The edge knows its corner: its start points at that corner of its face.
        e.face->edges[size_t(e.start - e.face->points.data())] = &e;
        if (!e.otherFace && i + 1 < edges.size()) {
            SEdge& nx = edges[i + 1];
            if (e == nx) {
                e.otherFace = nx.face;
                nx.otherFace = e.face;
                e.partner = &nx;
                nx.partner = &e;
            }
        }
    }

    for (size_t v = 0; v < nv; ++v) {
        SFace* f = vtxFace[v];
        if (!f) continue;
        const size_t m = f->edges.size(), k = size_t(vtxCorner[v]);
        // Queues the side leaving the vertex's widest corner, then the one arriving there. A side
        // can be queued twice, once from each end.
        edgeQueue.push_back(f->edges[k]);
        edgeQueue.push_back(f->edges[(k + m - 1) % m]);
    }
    return true;
}

template <class T>
double CPolyMesh<T>::CalcFaceAngle(const SEdge* e, const SEdge* p) const
{
    const SFace* f1 = e->face;
    const SFace* f2 = p->face;
    const CPt3D<double> n1 = PolyToD(f1->normal), n2 = PolyToD(f2->normal);
    // Angle between the normals, in [0, pi]: 0 for coplanar faces, pi / 2 for adjacent faces of a
    // box.
    const double alpha = std::atan2(PolyCross(n1, n2).Norm(), DotProduct(n1, n2));
    // Between outer faces the result is pi - alpha or pi + alpha; with a hole face involved it is
    // 2 pi - alpha or alpha.
    const double base = (f1->parent || f2->parent) ? 2 * kPi : kPi;
    const CPt3D<double> w1 = PolyUnit(PolyCross(n1, PolyToD(*e->end - *e->start)));
    const CPt3D<double> w2 = PolyUnit(PolyCross(n2, PolyToD(*p->end - *p->start)));
    const CPt3D<double> m(double(T(T(e->start->x + e->end->x) * T(0.5))), double(T(T(e->start->y + e->end->y) * T(0.5))),
                          double(T(T(e->start->z + e->end->z) * T(0.5))));
    const double t = sheet.depth;
    // The probe points below lie two units from the side's midpoint, across each face. A negative
    // thickness puts them on the opposite side, which swaps the two outcomes; at zero they
    // coincide and the first return is never taken.
    const double s = t > 0 ? 2.0 : (t < 0 ? -2.0 : 0.0);
    const CPt3D<double> a(m.x + s * w1.x, m.y + s * w1.y, m.z + s * w1.z);
    const CPt3D<double> b(m.x + s * w2.x, m.y + s * w2.y, m.z + s * w2.z);
    const CPt3D<double> an = a + n1, bn = b + n2;
    // Normals whose tips are closer than their feet lean towards each other. At a box edge with
    // outward normals and positive thickness, the squared distance grows from 8 to 18, so the
    // result is pi / 2.
    if ((an - bn).NormSq() < (a - b).NormSq()) return 2 * kPi - (base - alpha);
    return base - alpha;
}

template <class T>
int CPolyMesh<T>::CountPlates() const
{
    int n = 0;
    for (const SFace& f : faces)
        if (!f.parent) ++n;
    return n;
}

template <class T>
void CPolyMesh<T>::CalcNeiFidx()
{
    // Plates are numbered by counting outer faces in order, and holes keep -1: outer, hole, outer
    // gives 0, -1, 1.
    std::vector<int> plateOf(faces.size(), -1);
    int plates = 0;
    for (size_t i = 0; i < faces.size(); ++i)
        if (!faces[i].parent) plateOf[i] = plates++;
    auto add = [&](const SFace& side, std::vector<SNeiF>& list) {
        for (const SEdge* e : side.edges) {
            if (!e) continue;
            const SFace* other = e->face == &side ? e->otherFace : e->face;
            if (!other) continue;
            // A hole has no plate number, so the plate it belongs to is named instead.
            const SFace* plate = other->parent ? other->parent : other;
            SNeiF rec;
            rec.faceIndex = plateOf[size_t(plate - faces.data())];
            // The end points are copied by value, so corners moved later do not alter the record.
            // Two plates sharing several sides get one record per side.
            rec.start = *e->start;
            rec.end = *e->end;
            list.push_back(rec);
        }
    };
    for (const SFace& f : faces) {
        if (f.parent) continue;
        // Lists are appended, so neighbours must be empty on entry, as SetMesh leaves it.
        neighbours.emplace_back();
        add(f, neighbours.back());
        for (const SFace* h : f.holes) add(*h, neighbours.back());
    }
}

template <class T>
void CPolyMesh<T>::GetNeiFidx(std::vector<std::vector<int>>* indices,
                              std::vector<std::vector<CLine3D<T>>>* segments) const
{
    // Either output may be null. Previous contents are overwritten, and entry [i][k] of both
    // outputs describes the same shared side.
    if (indices) indices->resize(neighbours.size());
    if (segments) segments->resize(neighbours.size());
    for (size_t i = 0; i < neighbours.size(); ++i) {
        const std::vector<SNeiF>& list = neighbours[i];
        if (indices) {
            (*indices)[i].resize(list.size());
            for (size_t k = 0; k < list.size(); ++k) (*indices)[i][k] = list[k].faceIndex;
        }
        if (segments) {
            (*segments)[i].resize(list.size());
            for (size_t k = 0; k < list.size(); ++k) (*segments)[i][k] = CLine3D<T>(list[k].start, list[k].end);
        }
    }
}

// The member bodies live in this source, so other sources can link only against the instance made
// here. It covers the members defined up to this point.
template class CPolyMesh<float>;

}  // namespace QOR
