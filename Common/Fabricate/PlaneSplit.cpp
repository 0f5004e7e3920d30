#include "Fabricate/PlaneSplit.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <thread>
#include <unordered_map>

#include "Fabricate/CutRegion.h"
#include "Fabricate/MeshSeparate.h"
#include "Fabricate/NaturalSeam.h"
#include "Foundation/KDTree.h"
#include "Foundation/Parallel.h"
#include "Foundation/Report.h"
#include "Mesh/LargeBuffer.h"
#include "Mesh/PolyFace.h"
#include "Mesh/Ring3D.h"

namespace QOR {

namespace {


// The side of a position: the differences in T widened to double and weighed by the normal.
template <class T>
double SideValue(const CPt3D<T>& v, const CPt3D<T>& normal, const CPt3D<T>& point)
{
    const T dx = v.x - point.x, dy = v.y - point.y, dz = v.z - point.z;
    return (double(dx) * double(normal.x) + double(dy) * double(normal.y)) + double(dz) * double(normal.z);
}

// The side of a vertex as the contour walk (IntsecSegPl) sees it: +1, -1, 0 on the plane. The
// walk measures n . (point - v) in T, rounding every product and sum; a vertex classified in any
// other precision can fall on the other side of a contour that passes through it, or beside one
// that meets the plane there, and leave a face crossed without a step.
template <class T>
char WalkSide(const CPt3D<T>& v, const CPt3D<T>& normal, const CPt3D<T>& point)
{
    const CPt3D<T> pv = point - v;
    const T d = T(T(T(normal.x * pv.x) + T(normal.y * pv.y)) + T(normal.z * pv.z));
    return char(d < 0 ? 1 : (d > 0 ? -1 : 0));
}

template <class T>
double Tolerance(const CMesh<T>& mesh)
{
    const T extent = std::max({mesh.box.x1 - mesh.box.x0, mesh.box.y1 - mesh.box.y0, mesh.box.z1 - mesh.box.z0});
    return 1e-6 * double(extent);
}

template <class T>
void EraseContour(size_t c, CContourSet<T>* contours, CIndexLists* edges, CIndexLists* faces)
{
    contours->erase(contours->begin() + std::ptrdiff_t(c));
    if (c < edges->size()) edges->erase(edges->begin() + std::ptrdiff_t(c));
    if (c < faces->size()) faces->erase(faces->begin() + std::ptrdiff_t(c));
}

// The contour points by the edge they lie on, keyed by the edge's two vertices (lower first).
template <class T>
using CEdgePoints = std::unordered_map<uint64_t, CPt3D<T>>;

uint64_t EdgeKey(uint32_t a, uint32_t b)
{
    return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}

// A face that straddles the plane without a contour step because the plane meets it in one
// point: the crossings of its straddling sides (the contour's point on such a side, else the
// crossing the contour walk computes in this face) and its corners on the plane are all the same
// point. This happens to slivers whose two crossed sides meet the plane within rounding of each
// other: the walk skips the repeated point. The piece on the lone corner's side has no area; the
// other side's piece is made of that point, as the pieces of the neighbours are, so the soups stay
// closed. False, nothing written, when the face meets the plane in more than one point.
template <class T>
bool SplitAtPoint(const CMesh<T>& mesh, const CPt3D<T>& normal, const CPt3D<T>& point, const CEdgePoints<T>& onEdge,
                  uint32_t fi, const char* s, std::vector<T>* first, std::vector<T>* second)
{
    const typename CMesh<T>::SFace& f = mesh.faces[fi];
    bool found = false;
    CPt3D<T> x;
    auto agree = [&](const CPt3D<T>& q) {
        if (found) return q == x;
        x = q;
        found = true;
        return true;
    };
    for (int k = 0; k < 3; ++k) {
        const int j = k == 2 ? 0 : k + 1;
        if (s[k] == 0 && !agree(mesh.Corner(f, k))) return false;
        if (s[k] * s[j] >= 0) continue;
        const auto at = onEdge.find(EdgeKey(f.vtx[k], f.vtx[j]));
        if (at != onEdge.end()) {
            if (!agree(at->second)) return false;
            continue;
        }
        CPt3D<T> q;
        if (f.edge[k] == CMesh<T>::kNoEdge || mesh.edges[f.edge[k]].IntsecPl(mesh, normal, point, &q) <= 0 || !agree(q))
            return false;
    }
    if (!found) return false;
    std::vector<T> pieces[2];
    mesh.SplitTri(CContourSet<T>{{x, x}}, CPt3D<int>(0, 0, int(fi)), s, &pieces[0], &pieces[1]);
    for (int side = 0; side < 2; ++side) {
        const std::vector<T>& from = pieces[side];
        std::vector<T>* to = side == 0 ? first : second;
        for (size_t i = 0; i + 8 < from.size(); i += 9) {
            const CPt3D<T> a(from[i], from[i + 1], from[i + 2]), b(from[i + 3], from[i + 4], from[i + 5]),
                c(from[i + 6], from[i + 7], from[i + 8]);
            if (!(a == b) && !(b == c) && !(c == a)) to->insert(to->end(), from.begin() + std::ptrdiff_t(i), from.begin() + std::ptrdiff_t(i + 9));
        }
    }
    return true;
}

// Splits the listed faces that meet the plane in one point (SplitAtPoint) and keeps the others
// in the list.
template <class T>
void SplitAtPoints(const CMesh<T>& mesh, const CPt3D<T>& normal, const CPt3D<T>& point, const std::vector<char>& sides,
                   const CContourSet<T>& contours, const CIndexLists& edges, std::vector<int>* degenerate,
                   std::vector<T>* first, std::vector<T>* second)
{
    CEdgePoints<T> onEdge;
    for (size_t c = 0; c < contours.size() && c < edges.size(); ++c)
        for (size_t k = 0; k < contours[c].size() && k < edges[c].size(); ++k) {
            const int e = edges[c][k];
            if (e < 0 || size_t(e) >= mesh.edges.size()) continue;
            const typename CMesh<T>::SEdge& rec = mesh.edges[size_t(e)];
            onEdge.emplace(EdgeKey(rec.From(mesh.faces), rec.To(mesh.faces)), contours[c][k]);
        }
    size_t kept = 0;
    for (int fi : *degenerate) {
        const typename CMesh<T>::SFace& f = mesh.faces[size_t(fi)];
        const char s[3] = {sides[f.vtx[0]], sides[f.vtx[1]], sides[f.vtx[2]]};
        if (!SplitAtPoint(mesh, normal, point, onEdge, uint32_t(fi), s, first, second)) (*degenerate)[kept++] = fi;
    }
    degenerate->resize(kept);
}

// Vertices and faces are taken in bands of this many on several threads. The faces' bands are
// counted from the last face, and each band's triangles are kept apart until all bands are done,
// so that the soups come out in one order whatever the number of threads.
constexpr size_t kBand = size_t(1) << 16;

bool SameBits(const void* a, const void* b, size_t bytes) { return std::memcmp(a, b, bytes) == 0; }

// The number of the first point of every contour when the contours' points follow the mesh's
// vertices one contour after the other; false when the numbers would not fit 32 bits.
template <class T>
bool ContourBases(const CMesh<T>& mesh, const CContourSet<T>& contours, std::vector<uint32_t>* bases)
{
    bases->resize(contours.size());
    uint64_t next = mesh.vertices.size();
    for (size_t c = 0; c < contours.size(); ++c) {
        (*bases)[c] = uint32_t(next);
        next += contours[c].size();
    }
    return next < UINT32_MAX;
}

// The soups of SplitFace as corner references, three a triangle, band after band (soup order):
// below the vertex count a vertex of the mesh, else a contour point numbered as ContourBases
// does. Side 0 is the first soup.
struct SRefBand {
    std::vector<uint32_t> refs[2];
    std::vector<int> degenerate;
    bool failed = false;
};
using CRefSoups = std::vector<SRefBand>;

size_t RefCount(const CRefSoups& bands, int side)
{
    size_t n = 0;
    for (const SRefBand& band : bands) n += band.refs[side].size();
    return n;
}

// SplitFace into corner references; the degenerate faces go to degenerate when it is given,
// else such a face makes the call false. A split face's pieces are SplitTri's, each point told
// back as the corner or cut point with its bits; a point that is neither makes the call false.
template <class T>
bool DistributeFaces(const CMesh<T>& mesh, const std::vector<char>& sides, const CContourSet<T>& contours,
                     const CIndexLists& faces, CRefSoups* bands, std::vector<int>* degenerate)
{
    bands->clear();
    if (degenerate) degenerate->clear();
    std::vector<uint32_t> bases;
    if (!ContourBases(mesh, contours, &bases)) return false;
    // A face is split by the last of its cut records in (face, contour, position) order; the
    // further steps through the same face are spent with it.
    std::vector<CPt3D<int>> records;
    for (size_t c = 0; c < faces.size(); ++c)
        for (size_t k = 0; k < faces[c].size(); ++k) records.emplace_back(int(k), int(c), faces[c][k]);
    std::sort(records.begin(), records.end());
    std::vector<CPt3D<int>> chosen;
    for (size_t i = 0; i < records.size(); ++i)
        if (i + 1 == records.size() || records[i + 1].z != records[i].z) chosen.push_back(records[i]);
    const size_t n = mesh.faces.size();
    bands->resize((n + kBand - 1) / kBand);
    ForEachRowBand(int(bands->size()), 1, [&](int b0, int b1) {
        for (int b = b0; b < b1; ++b) {
            SRefBand& band = (*bands)[size_t(b)];
            std::vector<T> pieces[2];
            const size_t hi = n - size_t(b) * kBand, lo = hi > kBand ? hi - kBand : 0;
            // Room for every face whole on either side: pages never written are never touched.
            band.refs[0].reserve(3 * (hi - lo) + 64);
            band.refs[1].reserve(3 * (hi - lo) + 64);
            size_t r = size_t(std::lower_bound(chosen.begin(), chosen.end(), int(hi),
                                               [](const CPt3D<int>& a, int face) { return a.z < face; }) -
                              chosen.begin());
            for (size_t fi = hi; fi-- > lo;) {
                const typename CMesh<T>::SFace& f = mesh.faces[fi];
                const char s[3] = {sides[f.vtx[0]], sides[f.vtx[1]], sides[f.vtx[2]]};
                bool placed = false;
                if (r > 0 && chosen[r - 1].z == int(fi)) {
                    const CPt3D<int>& idx = chosen[--r];
                    if (idx.y >= 0 && size_t(idx.y) < contours.size() && idx.x >= 0 &&
                        size_t(idx.x) + 1 < contours[size_t(idx.y)].size()) {
                        // The soup path's own split, its pieces' points told back as references.
                        const std::vector<CPt3D<T>>& contour = contours[size_t(idx.y)];
                        for (std::vector<T>& piece : pieces) piece.clear();
                        mesh.SplitTri(contours, idx, s, &pieces[0], &pieces[1]);
                        const uint32_t x = bases[size_t(idx.y)] + uint32_t(idx.x);
                        const CPt3D<T> at[5] = {mesh.Corner(f, 0), mesh.Corner(f, 1), mesh.Corner(f, 2),
                                                contour[size_t(idx.x)], contour[size_t(idx.x) + 1]};
                        const uint32_t ref[5] = {f.vtx[0], f.vtx[1], f.vtx[2], x, x + 1};
                        for (int side = 0; side < 2 && !band.failed; ++side)
                            for (size_t i = 0; i + 2 < pieces[side].size(); i += 3) {
                                const T* q = pieces[side].data() + i;
                                int k = 0;
                                while (k < 5 && !(SameBits(&at[k].x, q, sizeof(T)) && SameBits(&at[k].y, q + 1, sizeof(T)) &&
                                                  SameBits(&at[k].z, q + 2, sizeof(T))))
                                    ++k;
                                if (k == 5) {
                                    // Not a point of the face or of its cut: no reference stands for it.
                                    band.failed = true;
                                    break;
                                }
                                band.refs[side].push_back(ref[k]);
                            }
                        if (band.failed) break;
                        placed = !pieces[0].empty() || !pieces[1].empty();
                    }
                }
                if (placed) continue;
                if (s[0] * s[1] < 0 || s[0] * s[2] < 0 || s[1] * s[2] < 0) {
                    if (!degenerate) {
                        band.failed = true;
                        break;
                    }
                    band.degenerate.push_back(int(fi));
                    continue;
                }
                std::vector<uint32_t>& to = band.refs[s[0] + s[1] + s[2] > 0 ? 0 : 1];
                to.insert(to.end(), {f.vtx[0], f.vtx[1], f.vtx[2]});
            }
        }
    });
    for (const SRefBand& band : *bands) {
        if (band.failed) return false;
        if (degenerate) degenerate->insert(degenerate->end(), band.degenerate.begin(), band.degenerate.end());
    }
    return true;
}

// The contours' points in the numbering of ContourBases (less the vertex count).
template <class T>
std::vector<CPt3D<T>> ContourPoints(const CContourSet<T>& contours)
{
    std::vector<CPt3D<T>> points;
    for (const std::vector<CPt3D<T>>& c : contours) points.insert(points.end(), c.begin(), c.end());
    return points;
}

// The soup that one side's corner references stand for, appended to soup.
template <class T>
void GatherSoup(const CMesh<T>& mesh, const std::vector<CPt3D<T>>& points, const CRefSoups& bands, int side,
                std::vector<T>* soup)
{
    const size_t nv = mesh.vertices.size();
    std::vector<size_t> at(bands.size() + 1, soup->size());
    for (size_t b = 0; b < bands.size(); ++b) at[b + 1] = at[b] + 3 * bands[b].refs[side].size();
    soup->resize(at.back());
    ForEachRowBand(int(bands.size()), 1, [&](int b0, int b1) {
        for (size_t b = size_t(b0); b < size_t(b1); ++b) {
            T* out = soup->data() + at[b];
            for (uint32_t r : bands[b].refs[side]) {
                const CPt3D<T>& p = r < nv ? mesh.vertices[r].pos : points[r - nv];
                *out++ = p.x;
                *out++ = p.y;
                *out++ = p.z;
            }
        }
    });
}

// The mesh's vertices as the weld of a soup would number them: their distinct positions in
// increasing order (z, then y, then x), each a group of the vertices there. A mesh just built is
// in that order already (one vertex a group, the groups' numbers the vertices' own); moving or
// scaling it can make neighbours swap or meet, which a few steps of insertion put right.
template <class T>
struct SVertexGroups {
    bool own = true;                  // group g is vertex g
    std::vector<uint32_t> groupOf;    // else the group of every vertex
    std::vector<uint32_t> first;      // and a vertex of every group
    size_t count = 0;

    uint32_t Of(uint32_t v) const { return own ? v : groupOf[v]; }
    const CPt3D<T>& Pos(const CMesh<T>& mesh, size_t g) const { return mesh.vertices[own ? g : first[g]].pos; }
};

// False when a position has a NaN coordinate or is held by vertices with different bits (-0 and
// +0): there only a weld of the soup numbers the vertices as it does.
template <class T>
bool GroupVertices(const CMesh<T>& mesh, SVertexGroups<T>* groups)
{
    const std::vector<typename CMesh<T>::SVertex>& v = mesh.vertices;
    const size_t nv = v.size();
    groups->own = true;
    groups->count = nv;
    for (const auto& vertex : v)
        if (std::isnan(double(vertex.pos.x)) || std::isnan(double(vertex.pos.y)) || std::isnan(double(vertex.pos.z)))
            return false;
    size_t i = 1;
    while (i < nv && v[i - 1].pos < v[i].pos) ++i;
    if (i >= nv) return true;
    std::vector<uint32_t> order(nv);
    for (size_t k = 0; k < nv; ++k) order[k] = uint32_t(k);
    auto less = [&v](uint32_t a, uint32_t b) { return v[a].pos < v[b].pos; };
    // Insertion from the first step out of order, given up for a sort when it moves far.
    size_t moves = 0;
    for (size_t k = i; k < nv && moves <= 8 * nv; ++k) {
        const uint32_t key = order[k];
        size_t j = k;
        for (; j > 0 && less(key, order[j - 1]); --j) order[j] = order[j - 1];
        order[j] = key;
        moves += k - j;
    }
    if (moves > 8 * nv) std::sort(order.begin(), order.end(), less);
    groups->own = false;
    groups->groupOf.resize(nv);
    groups->first.clear();
    for (size_t k = 0; k < nv; ++k) {
        const uint32_t vertex = order[k];
        if (k == 0 || less(order[k - 1], vertex)) {
            groups->first.push_back(vertex);
        } else if (std::memcmp(&v[vertex].pos, &v[groups->first.back()].pos, sizeof(CPt3D<T>)) != 0) {
            return false;
        }
        groups->groupOf[vertex] = uint32_t(groups->first.size() - 1);
    }
    groups->count = groups->first.size();
    return true;
}

constexpr uint32_t kNoGroup = UINT32_MAX;

// The group at position p, kNoGroup for none.
template <class T>
uint32_t FindGroup(const CMesh<T>& mesh, const SVertexGroups<T>& groups, const CPt3D<T>& p)
{
    size_t lo = 0, hi = groups.count;
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (groups.Pos(mesh, mid) < p) lo = mid + 1;
        else hi = mid;
    }
    return lo < groups.count && groups.Pos(mesh, lo) == p ? uint32_t(lo) : kNoGroup;
}

// The points that corner references stand for once the caps' welds are made: below the vertex
// count a vertex of the mesh, taken by its group, else a contour point (the welds move some).
template <class T>
struct SRefPoints {
    const CMesh<T>* mesh = nullptr;
    const SVertexGroups<T>* groups = nullptr;
    std::vector<CPt3D<T>> contour;

    CPt3D<T> Pos(uint32_t r) const
    {
        const size_t nv = mesh->vertices.size();
        return r < nv ? groups->Pos(*mesh, groups->Of(r)) : contour[r - nv];
    }
    // Makes the welds of the caps; false when one would move a vertex of the mesh (a plane
    // through a vertex next to a crossing within the tolerance), which the soup path handles.
    bool Weld(const CWeldList<T>& welded)
    {
        for (const auto& pair : welded)
            if (FindGroup(*mesh, *groups, pair.first) != kNoGroup) return false;
        for (CPt3D<T>& p : contour) WeldedPoint(welded, p, &p);
        return true;
    }
};

// Builds one half as SetMesh would from its soup, here given as one side's corner references
// followed by the values of the triangles added after them (count values), without welding the
// half again: the vertex groups of the mesh that the half uses keep their order, and the few new
// points (cut points, caps, connectors) are sorted and merged in. 1 when built, 0 when no
// triangle survives, -1 when the new points hold a NaN or an exact copy of a position with
// other bits (-0 for +0), where only a weld of the soup gives the same vertices.
template <class T>
int BuildHalf(const SRefPoints<T>& refPoints, const CRefSoups& bands, int side, const T* added, size_t count,
              CMesh<T>* out)
{
    using SVertex = typename CMesh<T>::SVertex;
    using SFace = typename CMesh<T>::SFace;
    constexpr uint32_t kNone = UINT32_MAX;
    const CMesh<T>& mesh = *refPoints.mesh;
    const SVertexGroups<T>& groupsOfMesh = *refPoints.groups;
    // The mesh's vertices count by their groups; the points are the contour points, then the
    // added values' points (one a corner).
    const size_t nv = mesh.vertices.size(), ng = groupsOfMesh.count, nc = refPoints.contour.size(), na = count / 3;
    std::vector<uint32_t> vertexMap;
    ResizeLarge(&vertexMap, ng, kNone);
    std::vector<uint32_t> pointMap(nc + na, kNone);
    auto slotOf = [&](uint32_t r) -> uint32_t& { return r < nv ? vertexMap[groupsOfMesh.Of(r)] : pointMap[r - nv]; };
    // Marks first (0 for used), numbers later. Bands mark the same group alike.
    ForEachRowBand(int(bands.size()), 1, [&](int b0, int b1) {
        for (size_t b = size_t(b0); b < size_t(b1); ++b)
            for (uint32_t r : bands[b].refs[side])
                std::atomic_ref<uint32_t>(slotOf(r)).store(0, std::memory_order_relaxed);
    });
    for (size_t j = 0; j < na; ++j) pointMap[nc + j] = 0;
    struct SPoint {
        CPt3D<T> pos;
        uint32_t slot;
    };
    std::vector<SPoint> points;
    for (size_t i = 0; i < nc + na; ++i) {
        if (pointMap[i] == kNone) continue;
        const CPt3D<T> p = i < nc ? refPoints.contour[i]
                                  : CPt3D<T>(added[3 * (i - nc)], added[3 * (i - nc) + 1], added[3 * (i - nc) + 2]);
        if (std::isnan(double(p.x)) || std::isnan(double(p.y)) || std::isnan(double(p.z))) return -1;
        points.push_back({p, uint32_t(i)});
    }
    std::sort(points.begin(), points.end(), [](const SPoint& a, const SPoint& b) { return a.pos < b.pos; });
    // Groups of equal new points: each joins the vertex of the mesh at its position, or is new.
    struct SGroup {
        size_t begin, end;
        uint32_t vertex;
    };
    std::vector<SGroup> groups;
    for (size_t i = 0; i < points.size();) {
        size_t j = i + 1;
        while (j < points.size() && points[j].pos == points[i].pos) {
            if (!SameBits(&points[j].pos, &points[i].pos, sizeof(CPt3D<T>))) return -1;
            ++j;
        }
        const uint32_t vertex = FindGroup(mesh, groupsOfMesh, points[i].pos);
        if (vertex != kNoGroup) {
            if (!SameBits(&groupsOfMesh.Pos(mesh, vertex), &points[i].pos, sizeof(CPt3D<T>))) return -1;
            vertexMap[vertex] = 0;
        }
        groups.push_back({i, j, vertex});
        i = j;
    }
    // The vertices in order: the used ones of the mesh merged with the new points.
    size_t used = 0, fresh = 0;
    for (uint32_t m : vertexMap) used += m == 0;
    for (const SGroup& g : groups) fresh += g.vertex == kNoGroup;
    std::vector<SVertex> vertices;
    ResizeLarge(&vertices, used + fresh);
    size_t next = 0, g = 0;
    auto takeGroups = [&](const CPt3D<T>* before) {
        for (; g < groups.size(); ++g) {
            if (groups[g].vertex != kNoGroup) continue;
            const CPt3D<T>& p = points[groups[g].begin].pos;
            if (before && !(p < *before)) break;
            vertices[next].pos = p;
            for (size_t k = groups[g].begin; k < groups[g].end; ++k) pointMap[points[k].slot] = uint32_t(next);
            ++next;
        }
    };
    for (size_t v = 0; v < ng; ++v) {
        if (vertexMap[v] == kNone) continue;
        const CPt3D<T>& p = groupsOfMesh.Pos(mesh, v);
        takeGroups(&p);
        vertices[next].pos = p;
        vertexMap[v] = uint32_t(next++);
    }
    takeGroups(nullptr);
    for (const SGroup& group : groups)
        if (group.vertex != kNoGroup)
            for (size_t k = group.begin; k < group.end; ++k) pointMap[points[k].slot] = vertexMap[group.vertex];
    // The faces in soup order; a triangle whose corners meet in one vertex is left out, as the
    // build leaves it out.
    auto corner = [&](uint32_t r) { return slotOf(r); };
    auto usable = [](uint32_t a, uint32_t b, uint32_t c) { return a != b && b != c && c != a; };
    std::vector<size_t> at(bands.size() + 2, 0);
    ForEachRowBand(int(bands.size()), 1, [&](int b0, int b1) {
        for (size_t b = size_t(b0); b < size_t(b1); ++b) {
            const std::vector<uint32_t>& refs = bands[b].refs[side];
            size_t kept = 0;
            for (size_t i = 0; i + 2 < refs.size(); i += 3)
                kept += usable(corner(refs[i]), corner(refs[i + 1]), corner(refs[i + 2]));
            at[b + 1] = kept;
        }
    });
    for (size_t j = 0; j + 2 < na; j += 3)
        at[bands.size() + 1] += usable(pointMap[nc + j], pointMap[nc + j + 1], pointMap[nc + j + 2]);
    for (size_t b = 0; b + 1 < at.size(); ++b) at[b + 1] += at[b];
    std::vector<SFace> faces;
    ResizeLarge(&faces, at.back());
    ForEachRowBand(int(bands.size()), 1, [&](int b0, int b1) {
        for (size_t b = size_t(b0); b < size_t(b1); ++b) {
            const std::vector<uint32_t>& refs = bands[b].refs[side];
            SFace* f = faces.data() + at[b];
            for (size_t i = 0; i + 2 < refs.size(); i += 3) {
                const uint32_t a = corner(refs[i]), c1 = corner(refs[i + 1]), c2 = corner(refs[i + 2]);
                if (usable(a, c1, c2)) (f++)->SetVtx(a, c1, c2);
            }
        }
    });
    SFace* f = faces.data() + at[bands.size()];
    for (size_t j = 0; j + 2 < na; j += 3) {
        const uint32_t a = pointMap[nc + j], c1 = pointMap[nc + j + 1], c2 = pointMap[nc + j + 2];
        if (usable(a, c1, c2)) (f++)->SetVtx(a, c1, c2);
    }
    std::vector<uint32_t>().swap(vertexMap);
    return out->SetWelded(&vertices, &faces) ? 1 : 0;
}

// One side's triangles held as references, for the crossing tests of the connectors
// (CHeldTriangles): binned by their boxes on a grid over the mesh's box, so that a question names
// only the triangles whose boxes share a cell with its box; the others lie off that box, where
// the tests pass over them anyway. A triangle or a box with a coordinate that is not finite
// meets every question. The grid is made at the first question.
template <class T>
class CHeldRefTriangles final : public CHeldTriangles<T> {
public:
    CHeldRefTriangles(const SRefPoints<T>& points, const CRefSoups& bands, int side)
        : m_points(points), m_bands(bands), m_side(side)
    {
    }

    bool Visit(const T* lo, const T* hi, const std::function<bool(const T*)>& visit) override
    {
        if (!m_built) Build();
        T values[9];
        bool finite = true;
        for (int k = 0; k < 3; ++k) finite = finite && std::isfinite(double(lo[k])) && std::isfinite(double(hi[k]));
        if (!finite) {
            for (uint32_t t = 0; t < m_count; ++t) {
                Values(t, values);
                if (visit(values)) return true;
            }
            return false;
        }
        for (uint32_t t : m_always) {
            Values(t, values);
            if (visit(values)) return true;
        }
        int c0[3], c1[3];
        for (int k = 0; k < 3; ++k) {
            c0[k] = Cell(k, double(lo[k]));
            c1[k] = Cell(k, double(hi[k]));
        }
        for (int z = c0[2]; z <= c1[2]; ++z)
            for (int y = c0[1]; y <= c1[1]; ++y)
                for (int x = c0[0]; x <= c1[0]; ++x) {
                    const size_t c = (size_t(z) * size_t(m_dim) + size_t(y)) * size_t(m_dim) + size_t(x);
                    for (uint32_t i = m_cells[c]; i < m_cells[c + 1]; ++i) {
                        Values(m_list[i], values);
                        if (visit(values)) return true;
                    }
                }
        return false;
    }

private:
    // The nine values of triangle t, as the soup of this side would hold them.
    void Values(uint32_t t, T* v) const
    {
        const size_t b = size_t(std::upper_bound(m_first.begin(), m_first.end(), t) - m_first.begin()) - 1;
        const uint32_t* r = m_bands[b].refs[m_side].data() + 3 * size_t(t - m_first[b]);
        for (int k = 0; k < 3; ++k) {
            const CPt3D<T> p = m_points.Pos(r[k]);
            v[3 * k] = p.x;
            v[3 * k + 1] = p.y;
            v[3 * k + 2] = p.z;
        }
    }

    // Monotone in v, so boxes that overlap share a cell.
    int Cell(int axis, double v) const
    {
        const double c = (v - m_origin[axis]) * m_scale[axis];
        if (!(c >= 0)) return 0;
        if (c >= double(m_dim - 1)) return m_dim - 1;
        return int(c);
    }

    void Build()
    {
        m_built = true;
        uint32_t n = 0;
        for (const SRefBand& band : m_bands) {
            m_first.push_back(n);
            n += uint32_t(band.refs[m_side].size() / 3);
        }
        m_count = n;
        // Any box serves the grid: a box outside it falls to the border cells, which keeps every
        // pair of boxes that overlap in a common cell. The mesh's box is at hand.
        const CCube<T>& box = m_points.mesh->box;
        const double lo[3] = {double(box.x0), double(box.y0), double(box.z0)};
        const double hi[3] = {double(box.x1), double(box.y1), double(box.z1)};
        m_dim = std::clamp(int(std::cbrt(double(n) / 2)), 1, 256);
        for (int k = 0; k < 3; ++k) {
            m_origin[k] = lo[k];
            m_scale[k] = hi[k] > lo[k] && std::isfinite(hi[k] - lo[k]) ? double(m_dim) / (hi[k] - lo[k]) : 0.0;
        }
        // The first and last cell of every triangle's box per axis, band by band on several
        // threads; a triangle with a coordinate that is not finite goes to m_always instead.
        std::vector<uint8_t> range(6 * size_t(n));
        std::vector<char> notFinite(n, 0);
        ForEachRowBand(int(m_bands.size()), 1, [&](int b0, int b1) {
            for (size_t b = size_t(b0); b < size_t(b1); ++b) {
                const std::vector<uint32_t>& refs = m_bands[b].refs[m_side];
                for (size_t i = 0; i + 2 < refs.size(); i += 3) {
                    const size_t t = m_first[b] + i / 3;
                    const CPt3D<T> p[3] = {m_points.Pos(refs[i]), m_points.Pos(refs[i + 1]), m_points.Pos(refs[i + 2])};
                    uint8_t* r = &range[6 * t];
                    bool finite = true;
                    for (int k = 0; k < 3; ++k) {
                        const double v[3] = {Coord(p[0], k), Coord(p[1], k), Coord(p[2], k)};
                        finite = finite && std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
                        r[k] = uint8_t(Cell(k, std::min({v[0], v[1], v[2]})));
                        r[3 + k] = uint8_t(Cell(k, std::max({v[0], v[1], v[2]})));
                    }
                    notFinite[t] = finite ? 0 : 1;
                }
            }
        });
        const size_t side = size_t(m_dim), cellCount = side * side * side;
        auto each = [&](uint32_t t, auto&& put) {
            const uint8_t* r = &range[6 * size_t(t)];
            for (size_t z = r[2]; z <= r[5]; ++z)
                for (size_t y = r[1]; y <= r[4]; ++y)
                    for (size_t x = r[0]; x <= r[3]; ++x) put((z * side + y) * side + x);
        };
        m_cells.assign(cellCount + 1, 0);
        for (uint32_t t = 0; t < n; ++t) {
            if (notFinite[t]) {
                m_always.push_back(t);
                continue;
            }
            each(t, [&](size_t c) { ++m_cells[c + 1]; });
        }
        for (size_t c = 0; c < cellCount; ++c) m_cells[c + 1] += m_cells[c];
        m_list.resize(m_cells[cellCount]);
        std::vector<uint32_t> next(m_cells.begin(), m_cells.end() - 1);
        for (uint32_t t = 0; t < n; ++t)
            if (!notFinite[t]) each(t, [&](size_t c) { m_list[next[c]++] = t; });
    }

    static double Coord(const CPt3D<T>& q, int k) { return double(k == 0 ? q.x : (k == 1 ? q.y : q.z)); }

    const SRefPoints<T>& m_points;
    const CRefSoups& m_bands;
    int m_side;
    bool m_built = false;
    uint32_t m_count = 0;
    std::vector<uint32_t> m_first;    // the number of each band's first triangle
    std::vector<uint32_t> m_always;   // triangles named to every question
    std::vector<uint32_t> m_cells;    // per cell the start of its triangles in m_list
    std::vector<uint32_t> m_list;
    double m_origin[3] = {0, 0, 0}, m_scale[3] = {0, 0, 0};
    int m_dim = 1;
};

// True when a point that the caps' connectors added to a soup (from index from on), other than a
// cap point (capPoints, sorted), is the position of a vertex of the mesh: a cap triangle could
// then be the reverse of a part triangle that the soup does not hold, which only the soup path
// cancels.
template <class T>
bool ConnectorMeetsVertex(const SRefPoints<T>& points, const std::vector<CPt3D<T>>& capPoints,
                          const std::vector<T>* soups, const size_t* from)
{
    for (int h = 0; h < 2; ++h)
        for (size_t i = from[h]; i + 2 < soups[h].size(); i += 3) {
            const CPt3D<T> p(soups[h][i], soups[h][i + 1], soups[h][i + 2]);
            if (std::binary_search(capPoints.begin(), capPoints.end(), p)) continue;
            if (FindGroup(*points.mesh, *points.groups, p) != kNoGroup) return true;
        }
    return false;
}

// True when a piece of a split face that the halves hold as references could take part in the
// caps' mending (FaceNearCaps looks at whole faces only): its three distinct corners lie on one
// line, or it is the reverse of a triangle that the caps added to its soup (from index from on),
// which the soup path would cancel. Such pieces arise where the plane runs along earlier cut
// edges, as the planes of a fan do at its axis. capPoints (sorted) narrows the second test to
// pieces made of cap points only (every cut point counts as one).
template <class T>
bool PieceNearCaps(const SRefPoints<T>& points, const CRefSoups& bands, const std::vector<CPt3D<T>>& capPoints,
                   const std::vector<T>* soups, const size_t* from)
{
    const size_t nv = points.mesh->vertices.size();
    std::atomic<bool> flatFound(false);
    std::vector<std::vector<std::array<CPt3D<T>, 3>>> capOnly[2];
    for (auto& list : capOnly) list.resize(bands.size());
    ForEachRowBand(int(bands.size()), 1, [&](int b0, int b1) {
        for (size_t b = size_t(b0); b < size_t(b1) && !flatFound.load(std::memory_order_relaxed); ++b)
            for (int side = 0; side < 2; ++side) {
                const std::vector<uint32_t>& refs = bands[b].refs[side];
                for (size_t i = 0; i + 2 < refs.size(); i += 3) {
                    const uint32_t r[3] = {refs[i], refs[i + 1], refs[i + 2]};
                    if (r[0] < nv && r[1] < nv && r[2] < nv) continue;
                    const CPt3D<T> p[3] = {points.Pos(r[0]), points.Pos(r[1]), points.Pos(r[2])};
                    const double u[3] = {double(p[1].x) - p[0].x, double(p[1].y) - p[0].y, double(p[1].z) - p[0].z};
                    const double v[3] = {double(p[2].x) - p[0].x, double(p[2].y) - p[0].y, double(p[2].z) - p[0].z};
                    if (!(p[0] == p[1]) && !(p[1] == p[2]) && !(p[2] == p[0]) && u[1] * v[2] == u[2] * v[1] &&
                        u[2] * v[0] == u[0] * v[2] && u[0] * v[1] == u[1] * v[0]) {
                        flatFound = true;
                        return;
                    }
                    bool onCaps = true;
                    for (int k = 0; k < 3 && onCaps; ++k)
                        onCaps = r[k] >= nv || std::binary_search(capPoints.begin(), capPoints.end(), p[k]);
                    if (onCaps) capOnly[side][b].push_back(TurnedTri(p[0], p[1], p[2]));
                }
            }
    });
    if (flatFound) return true;
    for (int side = 0; side < 2; ++side) {
        std::vector<std::array<CPt3D<T>, 3>> reversed;
        for (const auto& list : capOnly[side]) {
            if (list.empty()) continue;
            if (reversed.empty()) {
                const std::vector<T>& soup = soups[side];
                for (size_t i = from[side]; i + 8 < soup.size(); i += 9) {
                    const T* q = soup.data() + i;
                    reversed.push_back(TurnedTri(CPt3D<T>(q[0], q[1], q[2]), CPt3D<T>(q[6], q[7], q[8]),
                                                     CPt3D<T>(q[3], q[4], q[5])));
                }
                std::sort(reversed.begin(), reversed.end());
            }
            for (const auto& piece : list)
                if (std::binary_search(reversed.begin(), reversed.end(), piece)) return true;
        }
    }
    return false;
}

// The outcome of SplitWelded.
enum class EWeldedSplit { Done, NotCut, Failed, Soups };

// True when a face of the mesh may take part in the caps' mending of the part soups. Only faces
// with a corner near the plane can: within the cap tolerance of it (FlipFlatTriangles looks at
// those, and changes only one whose corners lie on a line) or no farther from it than a cap point
// (AppendCap cancels only triangles whose three corners are cap points). The distances are taken
// as FlipFlatTriangles takes them, from the cap's first point.
template <class T>
bool FaceNearCaps(const CMesh<T>& mesh, const CPt3D<T>& normal, const CContourSet<T>& caps)
{
    if (caps.empty()) return false;
    size_t longest = 0;
    for (size_t i = 1; i < caps.size(); ++i)
        if (caps[i].size() > caps[longest].size()) longest = i;
    const CPt3D<T>& onPlane = caps[longest][0];
    auto distance = [&](const CPt3D<T>& p) {
        return std::fabs((double(p.x) - onPlane.x) * normal.x + (double(p.y) - onPlane.y) * normal.y +
                         (double(p.z) - onPlane.z) * normal.z);
    };
    double bound = CapTolerance(mesh) * normal.Norm();
    for (const std::vector<CPt3D<T>>& c : caps)
        for (const CPt3D<T>& p : c) bound = std::max(bound, distance(p));
    if (!(bound < std::numeric_limits<double>::infinity())) return true;
    auto near = [&](uint32_t v) { return !(distance(mesh.vertices[v].pos) > bound); };
    // Corners on one line, decided as FlipFlatTriangles decides it (repeated corners count too).
    auto flat = [](const CPt3D<T>& a, const CPt3D<T>& b, const CPt3D<T>& c) {
        const double u[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
        const double v[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
        return u[1] * v[2] == u[2] * v[1] && u[2] * v[0] == u[0] * v[2] && u[0] * v[1] == u[1] * v[0];
    };
    const bool listed = mesh.vertexFaceStart.size() == mesh.vertices.size() + 1;
    for (uint32_t v = 0; v < uint32_t(mesh.vertices.size()); ++v) {
        if (!near(v)) continue;
        if (!listed) return true;
        for (uint32_t k = mesh.vertexFaceStart[v]; k < mesh.vertexFaceStart[size_t(v) + 1]; ++k) {
            const uint32_t* c = mesh.faces[mesh.vertexFaces[k]].vtx;
            if ((near(c[0]) && near(c[1]) && near(c[2])) ||
                flat(mesh.vertices[c[0]].pos, mesh.vertices[c[1]].pos, mesh.vertices[c[2]].pos))
                return true;
        }
    }
    return false;
}

// The two-mesh split without soups: the faces are distributed as corner references and each half
// is built from them (BuildHalf). Soups says that this input needs the soup path: a natural seam,
// vertices only a weld numbers (GroupVertices), a face to be snapped, a cap weld that moves a
// vertex, or new points only a weld sorts out. The caps' mending of the soups (a cap triangle
// cancelling a part triangle, a flat triangle near the plane flipped) sees every triangle of a
// part, but here only the soups' few: so a face near the caps (FaceNearCaps), a connector point
// on a vertex of the mesh and any mending of the soups send the cut to the soup path too. The
// sockets' crossing tests ask the triangles held here beside the soups (CHeldRefTriangles). The
// meshes are left to the caller.
template <class T>
EWeldedSplit SplitWelded(const CMesh<T>& mesh, const CPt3D<T>& normal, const CPt3D<T>& point, bool allRings, bool closed,
                         bool connector, const CPt3D<T>* region, int regionCount, CMesh<T>* first, CMesh<T>* second,
                         std::vector<T>* connectorOut)
{
    SVertexGroups<T> groups;
    if (!GroupVertices(mesh, &groups)) return EWeldedSplit::Soups;
    std::vector<char> sides;
    CContourSet<T> contours;
    CIndexLists edges, faces;
    if (!SplitVtx_PL(mesh, normal, point, allRings, region, regionCount, &sides, &contours, &edges, &faces))
        return mesh.vertices.empty() ? EWeldedSplit::NotCut : EWeldedSplit::Failed;
    CRefSoups bands;
    std::vector<int> degenerate;
    if (!DistributeFaces(mesh, sides, contours, faces, &bands, &degenerate)) return EWeldedSplit::Soups;
    // The triangles that follow the references in each soup.
    std::vector<T> soups[2];
    const bool both = RefCount(bands, 0) > 0 && RefCount(bands, 1) > 0;
    if (!degenerate.empty() && both) {
        SplitAtPoints(mesh, normal, point, sides, contours, edges, &degenerate, &soups[0], &soups[1]);
        if (!degenerate.empty()) return EWeldedSplit::Soups;
    }
    if (!both) return EWeldedSplit::NotCut;
    SRefPoints<T> points;
    points.mesh = &mesh;
    points.groups = &groups;
    points.contour = ContourPoints(contours);
    const size_t dowelSize = connectorOut ? connectorOut->size() : 0;
    if (closed) {
        CContourSet<T> caps;
        CWeldList<T> welded;
        std::vector<int> kept;
        CapContours(mesh, contours, &caps, &welded, &kept);
        const std::vector<signed char> contourTurns = ContourTurns(mesh, normal, contours, faces);
        std::vector<signed char> turns;
        for (int i : kept) turns.push_back(contourTurns[size_t(i)]);
        if (!points.Weld(welded) || FaceNearCaps(mesh, normal, caps)) return EWeldedSplit::Soups;
        for (std::vector<T>& soup : soups) WeldSoup(welded, &soup);
        // Sockets and holes keep clear of the whole parts: of the soups' triangles and of those
        // held here.
        CHeldRefTriangles<T> held0(points, bands, 0), held1(points, bands, 1);
        CHeldTriangles<T>* const held[2] = {&held0, &held1};
        const size_t before[2] = {soups[0].size(), soups[1].size()};
        bool mended = false;
        if (!CapCut(mesh, connector, normal, caps, &soups[0], &soups[1], connectorOut, held, &mended, &turns))
            return EWeldedSplit::Failed;
        if (!mended) {
            std::vector<CPt3D<T>> capPoints = ContourPoints(caps);
            std::sort(capPoints.begin(), capPoints.end());
            mended = PieceNearCaps(points, bands, capPoints, soups, before) ||
                     (connector && HasConnectors(mesh) && ConnectorMeetsVertex(points, capPoints, soups, before));
        }
        if (mended) {
            if (connectorOut) connectorOut->resize(dowelSize);
            return EWeldedSplit::Soups;
        }
    }
    // With threads to spare and a large mesh the second half is built on a thread of its own
    // while this one builds the first: each build still spreads its bands over the pool, and the
    // two builds' page faults, taken one thread at a time while a new list is first filled,
    // overlap. A small cut is not worth a thread's start.
    CMesh<T>* halves[2] = {first, second};
    int builtOf[2] = {0, 0};
    auto build = [&](int h) { builtOf[h] = BuildHalf(points, bands, h, soups[h].data(), soups[h].size(), halves[h]); };
    // Without a thread to be had the second half is built after the first.
    std::thread other;
    std::exception_ptr failure;
    if (MaxThreads() > 1 && mesh.faces.size() >= 2 * kBand) {
        TryStartThread(&other, [&] {
            try {
                build(1);
            } catch (...) {
                failure = std::current_exception();
            }
        });
    }
    try {
        build(0);
    } catch (...) {
        if (other.joinable()) other.join();
        throw;
    }
    if (other.joinable()) {
        other.join();
        if (failure) std::rethrow_exception(failure);
    } else {
        build(1);
    }
    for (int h = 0; h < 2; ++h) {
        const int built = builtOf[h];
        if (built < 0) {
            if (connectorOut) connectorOut->resize(dowelSize);
            first->Clear();
            second->Clear();
            return EWeldedSplit::Soups;
        }
        if (built == 0) {
            ReportError("CMesh::Split", "A part of the cut keeps no face.");
            return EWeldedSplit::Failed;
        }
    }
    return EWeldedSplit::Done;
}

}  // namespace

template <class T>
bool SplitVtx_PL(const CMesh<T>& mesh, const CPt3D<T>& normal, const CPt3D<T>& point, bool allRings,
                 std::type_identity_t<const CPt3D<T>*> region, int regionCount, std::vector<char>* sides,
                 CContourSet<T>* contours,
                 CIndexLists* edges, CIndexLists* faces)
{
    contours->clear();
    edges->clear();
    faces->clear();
    if (mesh.vertices.empty()) return false;
    try {
        sides->resize(mesh.vertices.size());
    } catch (const std::bad_alloc&) {
        ReportError("CMesh::SplitVtx_PL", "Insufficient memory.");
        return false;
    }
    const size_t bands = (mesh.vertices.size() + kBand - 1) / kBand;
    ForEachRowBand(int(bands), 1, [&](int b0, int b1) {
        const size_t end = std::min(mesh.vertices.size(), size_t(b1) * kBand);
        for (size_t i = size_t(b0) * kBand; i < end; ++i) {
            (*sides)[i] = WalkSide(mesh.vertices[i].pos, normal, point);
        }
    });
    mesh.IntsecPlane(normal, point, contours, edges, faces);
    for (size_t c = 0; c < contours->size();) {
        if (c >= faces->size() || (*faces)[c].size() < 3) EraseContour(c, contours, edges, faces);
        else ++c;
    }
    const bool hasRegion = region && regionCount > 0;
    if (contours->empty() || (!hasRegion && allRings)) return true;

    // Ring pairing: which pieces of a trial split touch each ring.
    std::vector<CRing2D<T>> rings;
    std::vector<std::vector<int>> groups;
    ContoursToRings(*contours, std::vector<bool>(contours->size(), true), &rings, &groups);
    // With fewer than two rings, or pieces that cannot tell rings apart, every ring is cut; a
    // region must still hold one of them.
    auto anyInside = [&]() {
        for (const std::vector<int>& g : groups) {
            if (g.empty()) continue;
            const std::vector<CPt3D<T>>& c = (*contours)[size_t(g[0])];
            if (RegionContains(c.data(), int(c.size()), true, region, regionCount) == 1) return true;
        }
        ReportError("CMesh::SplitVtx_PL", "No cut ring lies inside the region.");
        return false;
    };
    if (groups.size() < 2) return !hasRegion || anyInside();
    std::vector<CMesh<T>> pieces;
    const int count = Split(mesh, normal, point, false, true, true, false, nullptr, 0, &pieces, nullptr);
    if (count < 3) return !hasRegion || anyInside();
    int positiveCount = 0;
    for (const CMesh<T>& piece : pieces) {
        if (piece.vertices.empty()) continue;
        double sx = 0, sy = 0, sz = 0;
        for (const auto& v : piece.vertices) {
            sx += v.pos.x;
            sy += v.pos.y;
            sz += v.pos.z;
        }
        const double n = double(piece.vertices.size());
        const CPt3D<T> c(T(sx / n), T(sy / n), T(sz / n));
        if (SideValue(c, normal, point) > 0) ++positiveCount;
    }
    std::vector<std::pair<int, int>> pairs(groups.size(), {-1, -1});
    std::vector<std::vector<CPt3D<T>>> outer(groups.size());
    for (size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].empty()) continue;
        outer[g] = (*contours)[size_t(groups[g][0])];
        std::sort(outer[g].begin(), outer[g].end());
    }
    for (size_t p = 0; p < pieces.size(); ++p)
        for (size_t g = 0; g < groups.size(); ++g) {
            if (pairs[g].second != -1 || outer[g].empty()) continue;
            bool touches = false;
            for (const auto& v : pieces[p].vertices)
                if (std::binary_search(outer[g].begin(), outer[g].end(), v.pos)) {
                    touches = true;
                    break;
                }
            if (!touches) continue;
            if (pairs[g].first == -1) pairs[g].first = int(p);
            else pairs[g].second = int(p);
        }
    std::vector<int> removed;
    if (hasRegion) {
        if (!RemoveOuter(mesh, region, regionCount, positiveCount, pieces, *contours, groups, pairs, &removed, sides)) {
            ReportError("CMesh::SplitVtx_PL", "No cut ring lies inside the region.");
            return false;
        }
    } else {
        RemoveResidual(mesh, positiveCount, pieces, rings, pairs, &removed, sides);
    }
    // Rings held by the same two pieces as a dropped ring are dropped with it.
    for (size_t g = 0; g < groups.size(); ++g) {
        if (std::find(removed.begin(), removed.end(), int(g)) != removed.end()) continue;
        if (pairs[g].first < 0 || pairs[g].second < 0) continue;
        for (size_t k = 0; k < removed.size(); ++k)
            if (pairs[size_t(removed[k])] == pairs[g]) {
                removed.push_back(int(g));
                break;
            }
    }
    for (int g : removed) {
        std::vector<int> members = groups[size_t(g)];
        for (int c : members) {
            if (c < 0 || size_t(c) >= contours->size()) continue;
            EraseContour(size_t(c), contours, edges, faces);
            for (std::vector<int>& other : groups)
                for (int& idx : other)
                    if (idx > c) --idx;
                    else if (idx == c) idx = -1;
            for (int& idx : members)
                if (idx > c) --idx;
        }
    }
    return true;
}

template <class T>
bool SplitFace(const CMesh<T>& mesh, const std::vector<char>& sides, const CContourSet<T>& contours,
               const CIndexLists& faces, std::vector<T>* first, std::vector<T>* second,
               std::vector<int>* degenerate)
{
    first->clear();
    second->clear();
    if (degenerate) degenerate->clear();
    if (sides.size() < mesh.vertices.size()) return false;
    CRefSoups bands;
    if (!DistributeFaces(mesh, sides, contours, faces, &bands, degenerate)) return false;
    const std::vector<CPt3D<T>> points = ContourPoints(contours);
    GatherSoup(mesh, points, bands, 0, first);
    GatherSoup(mesh, points, bands, 1, second);
    return true;
}

template <class T>
bool DegenerateFace(const CMesh<T>& mesh, const std::vector<char>& sides, const std::vector<int>& degenerate,
                    std::vector<T>* first, std::vector<T>* second)
{
    if (degenerate.empty()) return true;
    const std::vector<T> firstSnap = *first, secondSnap = *second;
    const double tol = Tolerance(mesh);
    bool ok = true;
    for (int fi : degenerate) {
        if (fi < 0 || size_t(fi) >= mesh.faces.size()) continue;
        const typename CMesh<T>::SFace& f = mesh.faces[size_t(fi)];
        const char s[3] = {sides[f.vtx[0]], sides[f.vtx[1]], sides[f.vtx[2]]};
        int odd = -1;
        for (int k = 0; k < 3 && odd < 0; ++k)
            if (s[k] != 0 && s[k] != s[(k + 1) % 3] && s[k] != s[(k + 2) % 3]) odd = k;
        if (odd < 0) continue;
        const std::vector<T>& snap = s[odd] < 0 ? firstSnap : secondSnap;
        const CPt3D<T>& q = mesh.Corner(f, odd);
        double best = -1;
        size_t bestAt = 0;
        for (size_t i = 0; i + 2 < snap.size(); i += 3) {
            const T dx = snap[i] - q.x, dy = snap[i + 1] - q.y, dz = snap[i + 2] - q.z;
            const double d = double(dx * dx + dy * dy + dz * dz);
            if (best < 0 || d <= best) {
                best = d;
                bestAt = i;
            }
        }
        if (best < 0 || std::sqrt(best) > tol) {
            // Leaving the face out would open both parts, however small the face.
            ok = false;
            continue;
        }
        std::vector<T>* soup = s[odd] < 0 ? first : second;
        for (int k = 0; k < 3; ++k) {
            const CPt3D<T>& p = mesh.Corner(f, k);
            if (k == odd) soup->insert(soup->end(), {snap[bestAt], snap[bestAt + 1], snap[bestAt + 2]});
            else soup->insert(soup->end(), {p.x, p.y, p.z});
        }
    }
    return ok;
}

template <class T>
bool Split(const CMesh<T>& mesh, const CPt3D<T>& normal, const CPt3D<T>& point, bool natural,
           bool allRings, std::type_identity_t<const CPt3D<T>*> region, int regionCount, std::vector<T>* first,
           std::vector<T>* second, CContourSet<T>* contours, bool* failed, CIndexLists* contourFaces)
{
    if (failed) *failed = false;
    first->clear();
    second->clear();
    if (contourFaces) contourFaces->clear();
    std::vector<char> sides;
    CIndexLists edges, faces;
    if (!SplitVtx_PL(mesh, normal, point, allRings, region, regionCount, &sides, contours, &edges, &faces)) {
        // A region without a ring inside (or memory running out) is a failure; an empty mesh is
        // merely not cut.
        if (failed) *failed = !mesh.vertices.empty();
        return false;
    }
    std::vector<double> quality;
    if (natural && !contours->empty() && mesh.CalcVertexQuality(&quality)) {
        CContourSet<T> seams(contours->size());
        CIndexLists seamFaces(contours->size());
        std::vector<CRing2D<T>> rings;
        std::vector<std::vector<int>> groups;
        ContoursToRings(*contours, std::vector<bool>(contours->size(), true), &rings, &groups);
        bool usable = true;
        for (const std::vector<int>& g : groups) {
            if (g.size() > 1) {
                usable = false;
                break;
            }
            if (g.empty()) continue;
            const size_t c = size_t(g[0]);
            if (!GetMinPath(mesh, normal, quality, (*contours)[c], edges[c], &seams[c], &seamFaces[c])) {
                seams[c] = (*contours)[c];
                seamFaces[c] = faces[c];
            }
        }
        std::vector<char> seamSides;
        if (usable && SplitVtx_QG(mesh, normal, point, seams, seamFaces, &seamSides) &&
            SplitFace(mesh, seamSides, seams, seamFaces, first, second, nullptr)) {
            contours->swap(seams);
            if (contourFaces) contourFaces->swap(seamFaces);
            return !first->empty() && !second->empty();
        }
    }
    std::vector<int> degenerate;
    SplitFace(mesh, sides, *contours, faces, first, second, &degenerate);
    if (!degenerate.empty() && !first->empty() && !second->empty()) {
        SplitAtPoints(mesh, normal, point, sides, *contours, edges, &degenerate, first, second);
        if (!DegenerateFace(mesh, sides, degenerate, first, second)) {
            ReportError("CMesh::Split", "A face crossing the plane can be neither split nor joined to one side.");
            if (failed) *failed = true;
            first->clear();
            second->clear();
            return false;
        }
    }
    if (contourFaces) contourFaces->swap(faces);
    return !first->empty() && !second->empty();
}

template <class T>
bool Split(const CMesh<T>& mesh, const CPt3D<T>& normal, const CPt3D<T>& point, bool natural,
           bool allRings, bool closed, bool connector, std::type_identity_t<const CPt3D<T>*> region, int regionCount,
           CMesh<T>* first, CMesh<T>* second, std::type_identity_t<std::vector<T>*> connectorOut, bool* failed)
{
    first->Clear();
    second->Clear();
    if (failed) *failed = false;
    auto fail = [&]() {
        if (failed) *failed = true;
        first->Clear();
        second->Clear();
        return false;
    };
    EWeldedSplit welded = EWeldedSplit::Soups;
    if (!natural) {
        try {
            welded = SplitWelded(mesh, normal, point, allRings, closed, connector, region, regionCount, first, second,
                                 connectorOut);
        } catch (const std::bad_alloc&) {
            ReportError("CMesh::Split", "Insufficient memory.");
            return fail();
        }
    }
    if (welded == EWeldedSplit::NotCut) return false;
    if (welded == EWeldedSplit::Failed) return fail();
    if (welded == EWeldedSplit::Soups) {
        std::vector<T> a, b;
        CContourSet<T> contours;
        CIndexLists contourFaces;
        if (!Split(mesh, normal, point, natural, allRings, region, regionCount, &a, &b, &contours, failed,
                   &contourFaces))
            return false;
        const size_t dowelsBefore = connectorOut ? connectorOut->size() : 0;
        const std::vector<signed char> turns = ContourTurns(mesh, normal, contours, contourFaces);
        if (closed && !CloseCutPlane(mesh, connector, normal, contours, &a, &b, connectorOut, &turns)) return fail();
        if (!first->SetMesh(a.data(), int(a.size()), nullptr) || !second->SetMesh(b.data(), int(b.size()), nullptr)) {
            ReportError("CMesh::Split", "A part of the cut keeps no face.");
            return fail();
        }
        // A natural seam through a fan of faces about one vertex (the pole of a sphere) can leave a
        // part open at its cap; the cut is then made along the plane, as where no seam can be laid.
        if (natural && closed && SurfaceClosed(mesh) && !(SurfaceClosed(*first) && SurfaceClosed(*second))) {
            if (connectorOut) connectorOut->resize(dowelsBefore);
            return Split(mesh, normal, point, false, allRings, closed, connector, region, regionCount, first, second,
                         connectorOut, failed);
        }
    }
    for (CMesh<T>* m : {first, second}) {
        m->SetNormalOutward(mesh.normalOutward);
        TakeConnector(mesh, m);
        // Faces of no area that the cut left (a split face or a cap along a row of points on one
        // line) are folded into their neighbours.
        FoldFlatFaces(m);
    }
    if (mesh.hasColor) {
        std::vector<CPt3D<T>> positions;
        if (mesh.GetVtx(&positions) > 0) {
            std::unique_ptr<CKDNode<T, 3>> tree(ConstructKDTree(positions.data(), int(positions.size())));
            if (tree) {
                for (CMesh<T>* m : {first, second}) {
                    std::vector<SColor> colors(m->vertices.size());
                    for (size_t i = 0; i < colors.size(); ++i) {
                        const CPt3D<T>& p = m->vertices[i].pos;
                        const T q[3] = {p.x, p.y, p.z};
                        const CKDNode<T, 3>* node = tree->ClosestNode(q);
                        if (node) colors[i] = mesh.vertices[size_t(node->id)].color;
                    }
                    m->SetVtxColor(colors.data(), int(colors.size()));
                }
            }
        }
    }
    return true;
}

template <class T>
int Split(const CMesh<T>& mesh, const CPt3D<T>& normal, const CPt3D<T>& point, bool natural,
          bool allRings, bool closed, bool connector, std::type_identity_t<const CPt3D<T>*> region, int regionCount,
          std::vector<CMesh<T>>* pieces, std::type_identity_t<std::vector<T>*> connectorOut)
{
    pieces->clear();
    CMesh<T> halves[2];
    bool failed = false;
    Split(mesh, normal, point, natural, allRings, closed, connector, region, regionCount, &halves[0], &halves[1],
          connectorOut, &failed);
    if (failed) return -1;
    for (CMesh<T>& half : halves) {
        std::vector<CMesh<T>> parts;
        if (Separate(half, &parts, false) > 1) {
            for (CMesh<T>& part : parts) pieces->push_back(std::move(part));
        } else if (!half.vertices.empty()) {
            pieces->push_back(std::move(half));
        }
    }
    return pieces->empty() ? 1 : int(pieces->size());
}

#define QOR_PLANE_SPLIT(T)                                                                              \
    template bool SplitVtx_PL<T>(const CMesh<T>&, const CPt3D<T>&, const CPt3D<T>&, bool, const CPt3D<T>*, int, \
                                 std::vector<char>*, CContourSet<T>*, CIndexLists*, CIndexLists*);        \
    template bool SplitFace<T>(const CMesh<T>&, const std::vector<char>&, const CContourSet<T>&, const CIndexLists&, \
                               std::vector<T>*, std::vector<T>*, std::vector<int>*);                       \
    template bool DegenerateFace<T>(const CMesh<T>&, const std::vector<char>&, const std::vector<int>&,   \
                                    std::vector<T>*, std::vector<T>*);                                     \
    template bool Split<T>(const CMesh<T>&, const CPt3D<T>&, const CPt3D<T>&, bool, bool, const CPt3D<T>*, int, \
                           std::vector<T>*, std::vector<T>*, CContourSet<T>*, bool*, CIndexLists*);         \
    template bool Split<T>(const CMesh<T>&, const CPt3D<T>&, const CPt3D<T>&, bool, bool, bool, bool,     \
                           const CPt3D<T>*, int, CMesh<T>*, CMesh<T>*, std::vector<T>*, bool*);            \
    template int Split<T>(const CMesh<T>&, const CPt3D<T>&, const CPt3D<T>&, bool, bool, bool, bool,      \
                          const CPt3D<T>*, int, std::vector<CMesh<T>>*, std::vector<T>*);
QOR_PLANE_SPLIT(float)
QOR_PLANE_SPLIT(double)
#undef QOR_PLANE_SPLIT

}  // namespace QOR
