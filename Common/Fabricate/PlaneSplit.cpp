#include "Fabricate/PlaneSplit.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <unordered_map>

#include "Fabricate/CutRegion.h"
#include "Fabricate/MeshSeparate.h"
#include "Fabricate/NaturalSeam.h"
#include "Foundation/KDTree.h"
#include "Foundation/Report.h"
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

template <class T>
double Tolerance(const CMesh<T>& mesh)
{
    const T extent = std::max({mesh.box.x1 - mesh.box.x0, mesh.box.y1 - mesh.box.y0, mesh.box.z1 - mesh.box.z0});
    return 1e-6 * double(extent);
}

template <class T>
void PutFace(const CMesh<T>& mesh, const typename CMesh<T>::SFace& f, std::vector<T>* soup)
{
    for (uint32_t v : f.vtx) {
        const CPt3D<T>& p = mesh.vertices[v].pos;
        soup->insert(soup->end(), {p.x, p.y, p.z});
    }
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
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const double s = SideValue(mesh.vertices[i].pos, normal, point);
        (*sides)[i] = char(s > 0 ? 1 : (s < 0 ? -1 : 0));
    }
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
    std::vector<CPt3D<int>> records;
    for (size_t c = 0; c < faces.size(); ++c)
        for (size_t k = 0; k < faces[c].size(); ++k) records.emplace_back(int(k), int(c), faces[c][k]);
    std::sort(records.begin(), records.end());
    for (size_t fi = mesh.faces.size(); fi-- > 0;) {
        const typename CMesh<T>::SFace& f = mesh.faces[fi];
        const int face = int(fi);
        const char s[3] = {sides[f.vtx[0]], sides[f.vtx[1]], sides[f.vtx[2]]};
        while (!records.empty() && records.back().z > face) records.pop_back();
        const bool straddles = s[0] * s[1] < 0 || s[0] * s[2] < 0 || s[1] * s[2] < 0;
        bool placed = false;
        if (!records.empty() && records.back().z == face) {
            const size_t before = first->size() + second->size();
            mesh.SplitTri(contours, records.back(), s, first, second);
            // One split per face: further steps through the same face are spent with it.
            while (!records.empty() && records.back().z == face) records.pop_back();
            placed = first->size() + second->size() > before;
        }
        if (placed) continue;
        if (straddles) {
            if (!degenerate) return false;
            degenerate->push_back(face);
            continue;
        }
        PutFace(mesh, f, s[0] + s[1] + s[2] > 0 ? first : second);
    }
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
           std::vector<T>* second, CContourSet<T>* contours, bool* failed)
{
    if (failed) *failed = false;
    first->clear();
    second->clear();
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
    std::vector<T> a, b;
    CContourSet<T> contours;
    if (!Split(mesh, normal, point, natural, allRings, region, regionCount, &a, &b, &contours, failed)) return false;
    auto fail = [&]() {
        if (failed) *failed = true;
        first->Clear();
        second->Clear();
        return false;
    };
    const size_t dowelsBefore = connectorOut ? connectorOut->size() : 0;
    if (closed && !CloseCutPlane(mesh, connector, normal, contours, &a, &b, connectorOut)) return fail();
    if (!first->SetMesh(a.data(), int(a.size()), nullptr) || !second->SetMesh(b.data(), int(b.size()), nullptr))
        return fail();
    // A natural seam through a fan of faces about one vertex (the pole of a sphere) can leave a
    // part open at its cap; the cut is then made along the plane, as where no seam can be laid.
    if (natural && closed && SurfaceClosed(mesh) && !(SurfaceClosed(*first) && SurfaceClosed(*second))) {
        if (connectorOut) connectorOut->resize(dowelsBefore);
        return Split(mesh, normal, point, false, allRings, closed, connector, region, regionCount, first, second,
                     connectorOut, failed);
    }
    for (CMesh<T>* m : {first, second}) {
        m->SetNormalOutward(mesh.normalOutward);
        TakeConnector(mesh, m);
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
                           std::vector<T>*, std::vector<T>*, CContourSet<T>*, bool*);                       \
    template bool Split<T>(const CMesh<T>&, const CPt3D<T>&, const CPt3D<T>&, bool, bool, bool, bool,     \
                           const CPt3D<T>*, int, CMesh<T>*, CMesh<T>*, std::vector<T>*, bool*);            \
    template int Split<T>(const CMesh<T>&, const CPt3D<T>&, const CPt3D<T>&, bool, bool, bool, bool,      \
                          const CPt3D<T>*, int, std::vector<CMesh<T>>*, std::vector<T>*);
QOR_PLANE_SPLIT(float)
QOR_PLANE_SPLIT(double)
#undef QOR_PLANE_SPLIT

}  // namespace QOR
