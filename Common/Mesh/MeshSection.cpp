/*
 * Cuts a triangle mesh with planes and turns the cuts into contours and sample points. The
 * IntsecPlane overloads end in SectionContours, which gathers the crossed edges, starts
 * TrackIntsec at those not yet covered, and gives the contours a common turning direction.
 * TrackIntsec walks from face to face through shared edges. The two share a visited array with one
 * flag per edge record, which SectionContours clears again so that it can serve the next plane.
 * GetRegPtc runs this over a stack of horizontal slices and spaces points along the contours with
 * ResamplePolyline.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_set>

#include "Foundation/Parallel.h"
#include "Foundation/Report.h"
#include "Mesh/TriMesh.h"

namespace QOR {

// Solves linePt + t * dir for the plane. Returns 1 with the point in out, 0 for a parallel line,
// -1 for a line in the plane and -2 for a zero vector; out is written for 1 alone. From (0, 0, 5)
// along (0, 0, 2) to the plane z = 9 with normal (0, 0, 1), m = 2, r = 4 and t = 2, which gives z
// = 9. The lengths of dir and normal cancel out, so neither has to be a unit vector.
template <class T>
int IntsecLnPl(const CPt3D<T>& dir, const CPt3D<T>& linePt, const CPt3D<T>& normal, const CPt3D<T>& planePt,
               CPt3D<T>* out)
{
    const CPt3D<T> zero;
    if (dir == zero || normal == zero) return -2;
    const double m = DotProduct(dir, normal);
    const double r = DotProduct(planePt - linePt, normal);
    if (m == 0) return r == 0 ? -1 : 0;
    const double t = r / m;
    out->x = T(double(linePt.x) + double(dir.x) * t);
    out->y = T(double(linePt.y) + double(dir.y) * t);
    out->z = T(double(linePt.z) + double(dir.z) * t);
    return 1;
}

namespace {

// IntsecSegPl with the plane distances of the segment's ends given.
template <class T>
int SegPlaneAt(const CPt3D<T>& a, const CPt3D<T>& b, T da, T db, const CPt3D<T>& n, const CPt3D<T>& p, CPt3D<T>* x)
{
    // Result codes: -2 for a degenerate segment or normal, -1 for a segment in the plane, 0 for no
    // contact, 3 and 5 for contact at a or b, 1 for a crossing between them. Callers take r > 0 as
    // a hit.
    if (a == b || n == CPt3D<T>()) return -2;
    if (da == 0 && db == 0) return -1;
    // The product is taken in double because small float distances could underflow: 1e-30 * 1e-30
    // is 0 in float, which would let two ends on the same side through.
    if (double(da) * double(db) > 0) return 0;
    // An end on the plane is copied, not computed, so edges that meet in this vertex yield equal
    // points; TrackIntsec relies on that when it compares points with ==.
    if (da == 0) {
        *x = a;
        return 3;
    }
    if (db == 0) {
        *x = b;
        return 5;
    }
    return IntsecLnPl(b - a, a, n, p, x);
}

// The plane distance n . (p - v) as IntsecSegPl takes it.
template <class T>
T PlaneDistance(const CPt3D<T>& n, const CPt3D<T>& p, const CPt3D<T>& v)
{
    // The sign tells the side: for n = (0, 0, 1) and p at height 5, a vertex at height 3 gives 2
    // and one at height 8 gives -3. The casts round each step to T, so a stored distance matches a
    // freshly computed one in the tests for exact zero.
    const CPt3D<T> pv = p - v;
    return T(T(T(n.x * pv.x) + T(n.y * pv.y)) + T(n.z * pv.z));
}

}  // namespace

template <class T>
int IntsecSegPl(const CPt3D<T>* seg, const CPt3D<T>& n, const CPt3D<T>& p, CPt3D<T>* x)
{
    const CPt3D<T>& a = seg[0];
    const CPt3D<T>& b = seg[1];
    if (a == b || n == CPt3D<T>()) return -2;
    return SegPlaneAt(a, b, PlaneDistance(n, p, a), PlaneDistance(n, p, b), n, p, x);
}

template <class T>
int CMesh<T>::SEdge::IntsecPl(const CMesh& mesh, const CPt3D<T>& n, const CPt3D<T>& p, CPt3D<T>* x) const
{
    const CPt3D<T> seg[2] = {mesh.vertices[From(mesh.faces)].pos, mesh.vertices[To(mesh.faces)].pos};
    return IntsecSegPl(seg, n, p, x);
}

// Looks only at the records directly before and after e, so it depends on edges being ordered with
// twins side by side. e must point into edges, since its address is compared and stepped.
template <class T>
const typename CMesh<T>::SEdge* CMesh<T>::Twin(const SEdge* e) const
{
    if (e > edges.data() && (e - 1)->SameEnds(faces, *e)) return e - 1;
    if (e + 1 < edges.data() + edges.size() && (e + 1)->SameEnds(faces, *e)) return e + 1;
    return nullptr;
}

// Builds one contour from x0 on e0. The first walk leaves through e0's own face; if it does not
// close, the points are reversed so that x0 is last, and the second walk extends the line through
// the adjacent face. pts[i] lies on edgeIds[i], and faceIds[j] is the face between points j and j
// + 1, so faceIds is one shorter. A closed contour repeats its first point at the end. Returns the
// number of points; 1 means no way on was found.
template <class T>
int CMesh<T>::TrackIntsec(const CPt3D<T>& n, const CPt3D<T>& p, const CPt3D<T>& x0, const SEdge* e0,
                          std::vector<char>* visited, std::vector<CPt3D<T>>* pts, std::vector<int>* edgeIds,
                          std::vector<int>* faceIds, const std::vector<T>* dist) const
{
    auto crossing = [&](const SEdge* e, CPt3D<T>* x) {
        if (!dist) return e->IntsecPl(*this, n, p, x);
        const uint32_t a = e->From(faces), b = e->To(faces);
        return SegPlaneAt(vertices[a].pos, vertices[b].pos, (*dist)[a], (*dist)[b], n, p, x);
    };
    // e0 is not marked at the start: the walk skips visited edges, and it must be able to arrive
    // at e0 or its twin again to close the contour.
    pts->assign(1, x0);
    if (edgeIds) edgeIds->assign(1, EdgeIndex(e0));
    if (faceIds) faceIds->clear();
    auto mark = [&](const SEdge* e) {
        (*visited)[size_t(EdgeIndex(e))] = 1;
        // Both records are marked, or the walk could cross the same edge again through its twin.
        if (const SEdge* t = Twin(e)) (*visited)[size_t(EdgeIndex(t))] = 1;
    };
    // Walks from face to face until the contour closes, meets the border or stops; returns
    // true when it ended on e0's twin while standing in e0's adjacent face.
    auto walk = [&](uint32_t face) {
        const SEdge* cur = e0;
        // A round that goes on has marked at least one unvisited edge, so the walk ends on a
        // finite mesh.
        while (face != kNoFace) {
            const SEdge* exit = cur;
            CPt3D<T> x;
            for (int k = 0; k < 3; ++k) {
                const uint32_t ei = faces[face].edge[k];
                if (ei == kNoEdge) continue;
                const SEdge* e = &edges[ei];
                if (e->SameEnds(faces, *cur) || (*visited)[ei]) continue;
                const int r = crossing(e, &x);
                if (r <= 0) continue;
                mark(e);
                // Two edges that meet in a vertex on the plane give the same point. It is not
                // stored twice, but the edge is kept as a way out in case no other edge of the
                // face leads on.
                if (x == pts->back()) {
                    exit = e;
                    continue;
                }
                pts->push_back(x);
                if (edgeIds) edgeIds->push_back(int(ei));
                if (faceIds) faceIds->push_back(int(face));
                exit = e;
                if (r == 1) break;
                // The plane passes through a vertex: on a border face keep looking for a way on.
                const bool onlyFace = (e->Face() == face && e->IsOpen()) || (e->Face() == kNoFace && e->adjFace == face);
                if (!onlyFace) break;
            }
            if (exit == cur) return false;
            // Reaching e0's ends counts as a full loop only from the adjacent face, the side the
            // walk did not start from.
            if (exit->SameEnds(faces, *e0)) return face == e0->adjFace;
            if (pts->size() >= 2 && pts->front() == pts->back()) return false;
            face = exit->Across(face);
            cur = exit;
        }
        return false;
    };
    if (walk(e0->Face())) {
        // The last point may have been computed on the twin, whose ends run the other way, and can
        // differ from x0 in the last bits; copying makes the closure exact for tests of front ==
        // back.
        if (pts->size() > 1) pts->back() = pts->front();
        return int(pts->size());
    }
    if (pts->size() >= 2 && pts->front() == pts->back()) return int(pts->size());
    std::reverse(pts->begin(), pts->end());
    if (edgeIds) std::reverse(edgeIds->begin(), edgeIds->end());
    if (faceIds) std::reverse(faceIds->begin(), faceIds->end());
    walk(e0->adjFace);
    return int(pts->size());
}

namespace {

// Exact point identity for the start check: -0 and +0 are the same point, as under ==.
template <class T>
struct SPointHash {
    // Adding T(0) turns -0 into +0, so points equal under == hash alike, as unordered_set
    // requires. bits starts at zero because a float fills just four of its eight bytes.
    size_t operator()(const CPt3D<T>& p) const
    {
        size_t h = 0;
        const T c[3] = {T(p.x + T(0)), T(p.y + T(0)), T(p.z + T(0))};
        for (T v : c) {
            unsigned long long bits = 0;
            std::memcpy(&bits, &v, sizeof(T));
            h ^= std::hash<unsigned long long>()(bits) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        }
        return h;
    }
};

// Unit Newell normal of a contour, zero when it has none.
template <class T>
CPt3D<double> UnitNewell(const std::vector<CPt3D<T>>& q)
{
    const CPt3D<double> s = NewellNormal(q.data(), int(q.size()));
    const double len = s.Norm();
    if (len > 0) return CPt3D<double>(s.x / len, s.y / len, s.z / len);
    return CPt3D<double>();
}

// The plane section of IntsecPlane over the edges listed in candidates (ascending indices), or
// over every edge when candidates is null. Every edge the plane crosses must be listed: an edge
// left out is never a start. visited holds one zero per edge on entry and is left so.
template <class T>
int SectionContours(const CMesh<T>& mesh, const CPt3D<T>& n, const CPt3D<T>& p, const std::vector<int>* candidates,
                    std::vector<char>* visited, std::vector<std::vector<CPt3D<T>>>* contours,
                    std::vector<std::vector<int>>* edgeIds, std::vector<std::vector<int>>* faceIds,
                    const std::vector<T>* given = nullptr)
{
    using SEdge = typename CMesh<T>::SEdge;
    contours->clear();
    if (edgeIds) edgeIds->clear();
    if (faceIds) faceIds->clear();
    if (mesh.vertices.empty()) return 0;
    // Points of finished contours. A start that falls on one of them is skipped, which keeps an
    // unvisited edge that touches a contour's vertex from tracing the contour again.
    std::unordered_set<CPt3D<T>, SPointHash<T>> found;
    const std::vector<SEdge>& edges = mesh.edges;
    const size_t m = edges.size();
    std::vector<int> crossing;
    if (!candidates) {
        // Every edge the plane crosses or touches, found face by face (each side with its face
        // at hand), in edge order. The vertices' plane distances, as IntsecSegPl computes them,
        // pass over the sides whose ends lie strictly on one side; the others are tested in full.
        // Large meshes are scanned in bands on several threads; the sort makes the list one.
        constexpr int kBand = 1 << 16;
        std::vector<T> own;
        if (!given) {
            own.resize(mesh.vertices.size());
            // Rounded up: 150000 vertices give (150000 + 65535) / 65536 = 3 bands, and the last
            // one is cut off at the end of the array.
            const int vertexBands = int((own.size() + kBand - 1) / kBand);
            ForEachRowBand(vertexBands, 1, [&](int b0, int b1) {
                const size_t end = std::min(own.size(), size_t(b1) * kBand);
                for (size_t v = size_t(b0) * kBand; v < end; ++v) own[v] = PlaneDistance(n, p, mesh.vertices[v].pos);
            });
        }
        const std::vector<T>& dist = given ? *given : own;
        const size_t nf = mesh.faces.size();
        // One list per band lets the threads append without a lock. This found holds edge indices
        // and hides the point set of the same name until the block ends.
        std::vector<std::vector<int>> found((nf + kBand - 1) / kBand);
        ForEachRowBand(int(found.size()), 1, [&](int b0, int b1) {
            for (int b = b0; b < b1; ++b) {
                const size_t end = std::min(nf, size_t(b + 1) * kBand);
                for (size_t fi = size_t(b) * kBand; fi < end; ++fi) {
                    const typename CMesh<T>::SFace& f = mesh.faces[fi];
                    for (int k = 0; k < 3; ++k) {
                        const uint32_t a = f.vtx[k], c = f.vtx[k == 2 ? 0 : k + 1];
                        const T da = dist[a], db = dist[c];
                        if ((da == 0 && db == 0) || double(da) * double(db) > 0) continue;
                        if (f.edge[k] == CMesh<T>::kNoEdge) continue;
                        CPt3D<T> x;
                        if (SegPlaneAt(mesh.vertices[a].pos, mesh.vertices[c].pos, da, db, n, p, &x) > 0)
                            found[size_t(b)].push_back(int(f.edge[k]));
                    }
                }
            }
        });
        for (const std::vector<int>& band : found) crossing.insert(crossing.end(), band.begin(), band.end());
        // Edge order decides which contour comes first, and so which one can set the turning
        // direction below.
        std::sort(crossing.begin(), crossing.end());
        candidates = &crossing;
    }
    const size_t count = candidates->size();
    for (size_t c = 0; c < count; ++c) {
        const size_t k = size_t((*candidates)[c]);
        const SEdge& e = edges[k];
        if ((*visited)[k]) continue;
        CPt3D<T> x;
        const uint32_t from = e.From(mesh.faces), to = e.To(mesh.faces);
        const int r = given ? SegPlaneAt(mesh.vertices[from].pos, mesh.vertices[to].pos, (*given)[from], (*given)[to], n, p, &x)
                            : e.IntsecPl(mesh, n, p, &x);
        // Tested again here because a caller's list may hold edges the plane misses.
        if (r <= 0) continue;
        // Of a pair of twin records only the second starts a contour.
        if (k + 1 < m && edges[k + 1].SameEnds(mesh.faces, e)) continue;
        if (found.count(x)) continue;
        contours->emplace_back();
        if (edgeIds) edgeIds->emplace_back();
        if (faceIds) faceIds->emplace_back();
        const int points = mesh.TrackIntsec(n, p, x, &e, visited, &contours->back(),
                                            edgeIds ? &edgeIds->back() : nullptr, faceIds ? &faceIds->back() : nullptr,
                                            given);
        // A walk that did not leave its start, for example where the plane touches a single
        // vertex, is no contour. Its entries leave the lists together so the indices stay matched.
        if (points <= 1) {
            contours->pop_back();
            if (edgeIds) edgeIds->pop_back();
            if (faceIds) faceIds->pop_back();
            continue;
        }
        found.insert(contours->back().begin(), contours->back().end());
    }
    // The walk marks only edges the plane crosses and their twins, all of them listed.
    for (size_t c = 0; c < count; ++c) (*visited)[size_t((*candidates)[c])] = 0;
    // All contours turn the way the first usable one does.
    bool haveReference = false;
    CPt3D<double> reference;
    for (size_t c = 0; c < contours->size(); ++c) {
        const std::vector<CPt3D<T>>& q = (*contours)[c];
        if (q.size() < 3) continue;
        // The contours lie in one plane, so their unit normals are nearly equal or opposite and
        // the sign of the dot product is enough. A contour without a normal gives 0 and stays as
        // it is. Outer outlines and holes come out turning alike; TurnSectionByFaces tells them
        // apart.
        const CPt3D<double> u = UnitNewell(q);
        if (!haveReference) {
            if (u != CPt3D<double>()) {
                reference = u;
                haveReference = true;
            }
            continue;
        }
        if (DotProduct(u, reference) < 0) {
            // The id lists turn along with the points, or a segment would be paired with the wrong
            // face.
            std::reverse((*contours)[c].begin(), (*contours)[c].end());
            if (edgeIds) std::reverse((*edgeIds)[c].begin(), (*edgeIds)[c].end());
            if (faceIds) std::reverse((*faceIds)[c].begin(), (*faceIds)[c].end());
        }
    }
    return int(contours->size());
}

}  // namespace

template <class T>
int CMesh<T>::IntsecPlane(const CPt3D<T>& n, const CPt3D<T>& p, std::vector<std::vector<CPt3D<T>>>* contours,
                          std::vector<std::vector<int>>* edgeIds, std::vector<std::vector<int>>* faceIds) const
{
    std::vector<char> visited(edges.size(), 0);
    return SectionContours(*this, n, p, nullptr, &visited, contours, edgeIds, faceIds);
}

// For cutting one mesh many times: the caller keeps visited between calls instead of having a new
// array zeroed for each plane. AxisPlaneEdges builds suitable candidate lists for planes square to
// an axis.
template <class T>
int CMesh<T>::IntsecPlane(const CPt3D<T>& n, const CPt3D<T>& p, const std::vector<int>& candidates,
                          std::vector<char>* visited, std::vector<std::vector<CPt3D<T>>>* contours,
                          std::vector<std::vector<int>>* edgeIds, std::vector<std::vector<int>>* faceIds) const
{
    return SectionContours(*this, n, p, &candidates, visited, contours, edgeIds, faceIds);
}

// dist[v] must be the value PlaneDistance gives for vertex v. The table decides sides and contacts
// while n and p still place the crossing points, so the two have to describe one plane. A table of
// the wrong size is ignored and the distances are computed.
template <class T>
int CMesh<T>::IntsecPlane(const CPt3D<T>& n, const CPt3D<T>& p, const std::vector<T>& dist,
                          std::vector<std::vector<CPt3D<T>>>* contours, std::vector<std::vector<int>>* edgeIds,
                          std::vector<std::vector<int>>* faceIds) const
{
    if (dist.size() != vertices.size()) return IntsecPlane(n, p, contours, edgeIds, faceIds);
    std::vector<char> visited(edges.size(), 0);
    return SectionContours(*this, n, p, nullptr, &visited, contours, edgeIds, faceIds, &dist);
}

// Turns each contour by the winding of its faces. For n = (0, 0, 1) a wall facing +x has n x
// normal = (0, 1, 0), so an outer outline runs counterclockwise seen from +z; the +x wall of a
// hole faces -x, gives (0, -1, 0) and makes the hole run clockwise. The segments vote by length,
// and the sign of the sum decides. faceIds turn along with the points; edge lists are not passed
// in and keep their old order.
template <class T>
void CMesh<T>::TurnSectionByFaces(const CPt3D<T>& n, std::vector<std::vector<CPt3D<T>>>* contours,
                                  std::vector<std::vector<int>>* faceIds) const
{
    const CPt3D<double> nd(n.x, n.y, n.z);
    auto cross = [](const CPt3D<double>& a, const CPt3D<double>& b) {
        return CPt3D<double>(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    };
    for (size_t c = 0; c < contours->size() && c < faceIds->size(); ++c) {
        std::vector<CPt3D<T>>& q = (*contours)[c];
        std::vector<int>& f = (*faceIds)[c];
        // Segment j runs from point j to point j + 1 in face f[j]; material lies against the
        // face's normal, so an outward face runs along n x normal.
        double way = 0, length = 0;
        for (size_t j = 0; j + 1 < q.size() && j < f.size(); ++j) {
            if (f[j] < 0 || size_t(f[j]) >= faces.size()) continue;
            const SFace& face = faces[size_t(f[j])];
            const CPt3D<T>& a = vertices[face.vtx[0]].pos;
            const CPt3D<T>& b = vertices[face.vtx[1]].pos;
            const CPt3D<T>& d = vertices[face.vtx[2]].pos;
            const CPt3D<double> u(double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z);
            const CPt3D<double> v(double(d.x) - a.x, double(d.y) - a.y, double(d.z) - a.z);
            CPt3D<double> normal = cross(u, v);
            const double len = normal.Norm();
            if (!(len > 0)) continue;
            normal = CPt3D<double>(normal.x / len, normal.y / len, normal.z / len);
            const CPt3D<double> along = cross(nd, normal);
            const CPt3D<double> seg(double(q[j + 1].x) - q[j].x, double(q[j + 1].y) - q[j].y,
                                    double(q[j + 1].z) - q[j].z);
            // way grows with the length of n while length does not, so the 1e-9 limit below is a
            // true ratio only for a unit n.
            way += DotProduct(seg, along);
            length += seg.Norm();
        }
        // A closed walk that runs as far each way as its faces wind it (over faces doubled, the
        // copies joined where they meet) bounds no material of its own.
        if (q.size() > 1 && q.front() == q.back() && !(std::fabs(way) > 1e-9 * length)) {
            // Emptied rather than erased, so later contours keep their indices; callers must
            // expect contours without points. The limit is relative: a walk of length 40 is
            // dropped when way is within 4e-8 of zero.
            q.clear();
            f.clear();
            continue;
        }
        if (way < 0) {
            std::reverse(q.begin(), q.end());
            std::reverse(f.begin(), f.end());
        }
    }
}

template <class T>
void CMesh<T>::AxisPlaneEdges(int axis, const std::vector<T>& positions, std::vector<std::vector<int>>* lists) const
{
    lists->assign(positions.size(), {});
    auto coord = [axis](const CPt3D<T>& v) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); };
    auto finite = [](const CPt3D<T>& v) {
        return std::isfinite(double(v.x)) && std::isfinite(double(v.y)) && std::isfinite(double(v.z));
    };
    for (size_t k = 0; k < edges.size(); ++k) {
        const CPt3D<T>& a = vertices[edges[k].From(faces)].pos;
        const CPt3D<T>& b = vertices[edges[k].To(faces)].pos;
        size_t first = 0, last = positions.size();
        if (finite(a) && finite(b)) {
            const T lo = std::min(coord(a), coord(b)), hi = std::max(coord(a), coord(b));
            first = size_t(std::lower_bound(positions.begin(), positions.end(), lo) - positions.begin());
            last = size_t(std::upper_bound(positions.begin(), positions.end(), hi) - positions.begin());
        }
        for (size_t i = first; i < last; ++i)
            (*lists)[i].push_back(int(k));
    }
}

// Stores the start and then a point after each step along the line. An open line with segments 3
// and 4 long and step 2 gives points at 0, 2, 4 and 6; the remaining 1 gets no point, so the end
// of the line is stored only if a step falls on it.
template <class T>
int ResamplePolyline(const CPt3D<T>* pts, int n, bool closed, double step, std::vector<CPt3D<T>>* out)
{
    out->clear();
    // A step that is not positive would never advance along the line.
    if (n < 1 || !(step > 0)) return 0;
    const int segments = closed ? n : n - 1;
    auto segLength = [&](int i) { return Distance(pts[i], pts[(i + 1) % n]); };
    double total = 0;
    for (int i = 0; i < segments; ++i) total += segLength(i);
    // An infinite or undefined length has no points at equal spacing.
    if (!std::isfinite(total)) return 0;
    // A step at least as long as the whole line gives one point, the mean of the input points. A
    // single input point has total 0 and so comes back itself.
    if (step >= total) {
        double sx = 0, sy = 0, sz = 0;
        for (int i = 0; i < n; ++i) {
            sx += pts[i].x;
            sy += pts[i].y;
            sz += pts[i].z;
        }
        out->push_back(CPt3D<T>(T(sx / n), T(sy / n), T(sz / n)));
        return 1;
    }
    out->push_back(pts[0]);
    // carry is the length covered since the last stored point. In the example above the first
    // segment stores a point at 2 and leaves r = 4, so carry = 3 - (4 - 2) = 1 and the next
    // segment starts with r = 2 - 1 = 1.
    double carry = 0;
    for (int i = 0; i < segments; ++i) {
        const CPt3D<T>& a = pts[i];
        const CPt3D<T>& b = pts[(i + 1) % n];
        const double len = segLength(i);
        double r = step - carry;
        if (r > len) {
            carry += len;
            continue;
        }
        const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.z) - a.z;
        while (r <= len) {
            const double t = r / len;
            out->push_back(CPt3D<T>(T(a.x + dx * t), T(a.y + dy * t), T(a.z + dz * t)));
            r += step;
        }
        carry = len - (r - step);
    }
    return int(out->size());
}

// Samples the surface along horizontal slices. The margin of step / 10 keeps the slices off the
// bottom and top of the box, where flat faces would lie in the plane. A box from 0 to 10 with step
// 2 is cut at 0.2, 2.2, 4.2, 6.2 and 8.2; one lower than step / 5 gets no slice and the result is
// 0.
template <class T>
int CMesh<T>::GetRegPtc(T step, std::vector<CPt3D<T>>* pts) const
{
    pts->clear();
    // Slices every step through an infinite box would never end.
    if (!(step > 0) || !std::isfinite(double(box.z0)) || !std::isfinite(double(box.z1))) return 0;
    try {
        const T d = T(step / T(10));
        std::vector<T> heights;
        for (T z = T(box.z0 + d); z <= T(box.z1 - d); z = T(z + step)) {
            heights.push_back(z);
            if (T(z + step) == z) break;   // the step vanishes next to z
        }
        // Each slice looks only at the edges whose height range holds it (a horizontal plane
        // crosses no other edge); edges with a coordinate that is not finite go to every slice.
        std::vector<std::vector<int>> slices(heights.size());
        for (size_t k = 0; k < edges.size(); ++k) {
            const CPt3D<T>& a = vertices[edges[k].From(faces)].pos;
            const CPt3D<T>& b = vertices[edges[k].To(faces)].pos;
            size_t first = 0, last = heights.size();
            if (std::isfinite(double(a.x)) && std::isfinite(double(a.y)) && std::isfinite(double(a.z)) &&
                std::isfinite(double(b.x)) && std::isfinite(double(b.y)) && std::isfinite(double(b.z))) {
                // heights ascends as it is built, which both searches need; an edge that just
                // touches a slice height is still listed.
                first = size_t(std::lower_bound(heights.begin(), heights.end(), std::min(a.z, b.z)) - heights.begin());
                last = size_t(std::upper_bound(heights.begin(), heights.end(), std::max(a.z, b.z)) - heights.begin());
            }
            for (size_t i = first; i < last; ++i)
                slices[i].push_back(int(k));
        }
        // One flag array serves the slices in turn, since SectionContours leaves it zeroed.
        std::vector<char> visited(edges.size(), 0);
        std::vector<std::vector<CPt3D<T>>> contours;
        std::vector<CPt3D<T>> sampled;
        for (size_t i = 0; i < heights.size(); ++i) {
            SectionContours(*this, CPt3D<T>(0, 0, 1), CPt3D<T>(0, 0, heights[i]), &slices[i], &visited, &contours,
                            nullptr, nullptr);
            // Swapping with an empty vector gives the memory back now; clear would keep the
            // capacity.
            std::vector<int>().swap(slices[i]);
            for (const std::vector<CPt3D<T>>& c : contours) {
                ResamplePolyline(c.data(), int(c.size()), true, double(step), &sampled);
                pts->insert(pts->end(), sampled.begin(), sampled.end());
            }
        }
    } catch (const std::bad_alloc&) {
        // Points of finished slices are dropped, so a failure leaves no partial result.
        pts->clear();
        ReportError("CMesh::GetRegPtc", "Insufficient memory.");
        return 0;
    }
    return int(pts->size());
}

// These instantiations let other source files link to the templates above; the call to IntsecLnPl
// in MeshNormal.cpp depends on them.
template int IntsecLnPl<float>(const CPt3D<float>&, const CPt3D<float>&, const CPt3D<float>&, const CPt3D<float>&,
                               CPt3D<float>*);
template int IntsecLnPl<double>(const CPt3D<double>&, const CPt3D<double>&, const CPt3D<double>&,
                                const CPt3D<double>&, CPt3D<double>*);
template int IntsecSegPl<float>(const CPt3D<float>*, const CPt3D<float>&, const CPt3D<float>&, CPt3D<float>*);
template int IntsecSegPl<double>(const CPt3D<double>*, const CPt3D<double>&, const CPt3D<double>&, CPt3D<double>*);
template int ResamplePolyline<float>(const CPt3D<float>*, int, bool, double, std::vector<CPt3D<float>>*);
template int ResamplePolyline<double>(const CPt3D<double>*, int, bool, double, std::vector<CPt3D<double>>*);
template int CMesh<float>::SEdge::IntsecPl(const CMesh<float>&, const CPt3D<float>&,
                                           const CPt3D<float>&, CPt3D<float>*) const;
template int CMesh<double>::SEdge::IntsecPl(const CMesh<double>&, const CPt3D<double>&,
                                            const CPt3D<double>&, CPt3D<double>*) const;
template const CMesh<float>::SEdge* CMesh<float>::Twin(const SEdge*) const;
template const CMesh<double>::SEdge* CMesh<double>::Twin(const SEdge*) const;
template int CMesh<float>::TrackIntsec(const CPt3D<float>&, const CPt3D<float>&, const CPt3D<float>&, const SEdge*,
                                       std::vector<char>*, std::vector<CPt3D<float>>*, std::vector<int>*,
                                       std::vector<int>*, const std::vector<float>*) const;
template int CMesh<double>::TrackIntsec(const CPt3D<double>&, const CPt3D<double>&, const CPt3D<double>&,
                                        const SEdge*, std::vector<char>*, std::vector<CPt3D<double>>*,
                                        std::vector<int>*, std::vector<int>*, const std::vector<double>*) const;
// The third argument tells the IntsecPlane overloads apart: a vector of T is a distance table, a
// vector of int a candidate list.
template int CMesh<float>::IntsecPlane(const CPt3D<float>&, const CPt3D<float>&, const std::vector<float>&,
                                       std::vector<std::vector<CPt3D<float>>>*, std::vector<std::vector<int>>*,
                                       std::vector<std::vector<int>>*) const;
template int CMesh<double>::IntsecPlane(const CPt3D<double>&, const CPt3D<double>&, const std::vector<double>&,
                                        std::vector<std::vector<CPt3D<double>>>*, std::vector<std::vector<int>>*,
                                        std::vector<std::vector<int>>*) const;
template int CMesh<float>::IntsecPlane(const CPt3D<float>&, const CPt3D<float>&,
                                       std::vector<std::vector<CPt3D<float>>>*, std::vector<std::vector<int>>*,
                                       std::vector<std::vector<int>>*) const;
template int CMesh<double>::IntsecPlane(const CPt3D<double>&, const CPt3D<double>&,
                                        std::vector<std::vector<CPt3D<double>>>*, std::vector<std::vector<int>>*,
                                        std::vector<std::vector<int>>*) const;
template int CMesh<float>::IntsecPlane(const CPt3D<float>&, const CPt3D<float>&, const std::vector<int>&,
                                       std::vector<char>*, std::vector<std::vector<CPt3D<float>>>*,
                                       std::vector<std::vector<int>>*, std::vector<std::vector<int>>*) const;
template int CMesh<double>::IntsecPlane(const CPt3D<double>&, const CPt3D<double>&, const std::vector<int>&,
                                        std::vector<char>*, std::vector<std::vector<CPt3D<double>>>*,
                                        std::vector<std::vector<int>>*, std::vector<std::vector<int>>*) const;
template void CMesh<float>::TurnSectionByFaces(const CPt3D<float>&, std::vector<std::vector<CPt3D<float>>>*,
                                               std::vector<std::vector<int>>*) const;
template void CMesh<double>::TurnSectionByFaces(const CPt3D<double>&, std::vector<std::vector<CPt3D<double>>>*,
                                                std::vector<std::vector<int>>*) const;
template void CMesh<float>::AxisPlaneEdges(int, const std::vector<float>&, std::vector<std::vector<int>>*) const;
template void CMesh<double>::AxisPlaneEdges(int, const std::vector<double>&, std::vector<std::vector<int>>*) const;
template int CMesh<float>::GetRegPtc(float, std::vector<CPt3D<float>>*) const;
template int CMesh<double>::GetRegPtc(double, std::vector<CPt3D<double>>*) const;

}  // namespace QOR
