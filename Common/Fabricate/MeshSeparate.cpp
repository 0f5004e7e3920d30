#include "Fabricate/MeshSeparate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "Fabricate/BoxGrid.h"
#include "Fabricate/CutCap.h"
#include "Fabricate/SurfaceCrossing.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Mesh/Geom3D.h"
#include "Mesh/Hull3D.h"

namespace QOR {

template <class T>
void TakeConnector(const CMesh<T>& src, CMesh<T>* dst)
{
    dst->SetConnector(src.connType, src.connShape, src.connSize, src.connParam, src.connLength, src.connGap,
                      src.connCount);
}

template <class T>
int PointInSoup(const T* values, int n, const CCube<T>& box, const CPt3D<T>& p)
{
    if (!(box.x0 <= p.x && p.x < box.x1 && box.y0 <= p.y && p.y < box.y1 && box.z0 <= p.z && p.z < box.z1)) return 0;
    if (!values || n < 9) return 0;
    const int triangles = n / 9;
    for (int k = 0; k < 24; ++k) {
        const CLine3D<T> ray = RayEnd(k, box, p);
        const CCube<T> rb = ray.BoundingCube();
        int crossings = 0;
        bool ambiguous = false;
        for (int t = 0; t < triangles && !ambiguous; ++t) {
            const T* c = values + 9 * size_t(t);
            auto allBeyond = [&](int axis, T lo, T hi) {
                return (c[axis] < lo && c[3 + axis] < lo && c[6 + axis] < lo) ||
                       (c[axis] > hi && c[3 + axis] > hi && c[6 + axis] > hi);
            };
            if (allBeyond(0, rb.x0, rb.x1) || allBeyond(1, rb.y0, rb.y1) || allBeyond(2, rb.z0, rb.z1)) continue;
            const CPt3D<T> tri[3] = {{c[0], c[1], c[2]}, {c[3], c[4], c[5]}, {c[6], c[7], c[8]}};
            CPt3D<T> x;
            const int code = IntsecSegPy3D(ray.start, ray.end, tri, 3, &x);
            if (code == 1) ++crossings;
            else if (code == 2) return 2;
            else if (code == 5) return 3;
            else if (code == 8) return 4;
            else if (code > 0) ambiguous = true;
        }
        if (!ambiguous) return crossings % 2;
    }
    return -1;
}

// Component number of every face (numbered by first face) and the count.
template <class T>
static int LabelComponents(const CMesh<T>& mesh, std::vector<int>* faceComp)
{
    const size_t nf = mesh.faces.size();
    std::vector<int>& label = *faceComp;
    label.assign(nf, -1);
    std::vector<int> table;
    for (size_t f = 0; f < nf; ++f) {
        if (label[f] < 0) {
            label[f] = int(table.size());
            table.push_back(label[f]);
        }
        for (uint32_t ei : mesh.faces[f].edge) {
            if (ei == CMesh<T>::kNoEdge) continue;
            const typename CMesh<T>::SEdge& e = mesh.edges[ei];
            for (uint32_t g : {e.Face(), e.adjFace}) {
                if (g == CMesh<T>::kNoFace) continue;
                const size_t gi = g;
                if (gi == f) continue;
                if (label[gi] < 0) label[gi] = label[f];
                else if (label[gi] != label[f]) UpdateTable(table, label[gi], label[f]);
            }
        }
    }
    // Resolve the table in label order: roots take the next number, others their root's.
    std::vector<int> number(table.size(), -1);
    int count = 0;
    for (size_t l = 0; l < table.size(); ++l) {
        int root = int(l);
        while (table[size_t(root)] != root) root = table[size_t(root)];
        if (root == int(l)) number[l] = count++;
        else number[l] = number[size_t(root)];
    }
    for (int& l : label) l = number[size_t(l)];
    return count;
}

template <class T>
int Separate(const CMesh<T>& mesh, std::vector<std::vector<T>>* soups,
             std::vector<std::vector<SColor>>* colors)
{
    soups->clear();
    if (colors) colors->clear();
    if (mesh.vertices.empty()) return 0;
    try {
        std::vector<int> comp;
        const int count = LabelComponents(mesh, &comp);
        if (count <= 1) return count < 1 ? 1 : 1;
        soups->resize(size_t(count));
        const bool withColor = colors && mesh.hasColor;
        if (withColor) colors->resize(size_t(count));
        for (size_t f = 0; f < mesh.faces.size(); ++f) {
            std::vector<T>& s = (*soups)[size_t(comp[f])];
            for (uint32_t vi : mesh.faces[f].vtx) {
                const typename CMesh<T>::SVertex& v = mesh.vertices[vi];
                s.insert(s.end(), {v.pos.x, v.pos.y, v.pos.z});
                if (withColor) (*colors)[size_t(comp[f])].push_back(v.color);
            }
        }
        return count;
    } catch (const std::bad_alloc&) {
        soups->clear();
        if (colors) colors->clear();
        ReportError("CMesh::Separate", "Insufficient memory.");
        return 0;
    }
}

template <class T>
static CCube<T> SoupBox(const std::vector<T>& s)
{
    CCube<T> b(s[0], s[1], s[2], s[0], s[1], s[2]);
    for (size_t i = 3; i + 2 < s.size(); i += 3) {
        b.x0 = std::min(b.x0, s[i]); b.x1 = std::max(b.x1, s[i]);
        b.y0 = std::min(b.y0, s[i + 1]); b.y1 = std::max(b.y1, s[i + 1]);
        b.z0 = std::min(b.z0, s[i + 2]); b.z1 = std::max(b.z1, s[i + 2]);
    }
    return b;
}

// Per component, the components whose soup holds its first corner inside (PointInSoup gives 1),
// in index order. Only the components whose boxes reach the corner across x and y are asked, for
// a cut through thousands of shells leaves thousands of components. The grid sees no heights: cut
// posts as tall as the model would make its cells as coarse as the model.
template <class T>
static std::vector<std::vector<int>> Nesting(const std::vector<std::vector<T>>& soups, const std::vector<CCube<T>>& boxes)
{
    const size_t n = soups.size();
    std::vector<std::vector<int>> nest(n);
    if (n < 2) return nest;
    std::vector<SBox3D> reach(n);
    for (size_t j = 0; j < n; ++j) {
        reach[j].Add(boxes[j].x0, boxes[j].y0, 0);
        reach[j].Add(boxes[j].x1, boxes[j].y1, 0);
    }
    CBoxGrid grid;
    grid.Build(reach);
    std::vector<int> near;
    for (size_t i = 0; i < n; ++i) {
        const CPt3D<T> p(soups[i][0], soups[i][1], soups[i][2]);
        SBox3D corner;
        corner.Add(p.x, p.y, 0);
        grid.Query(corner, &near);
        for (int j : near)
            if (size_t(j) != i && PointInSoup(soups[size_t(j)].data(), int(soups[size_t(j)].size()), boxes[size_t(j)], p) == 1)
                nest[i].push_back(j);
    }
    return nest;
}

template <class T>
int Separate(const CMesh<T>& mesh, std::vector<CMesh<T>>* pieces, bool everyShell)
{
    pieces->clear();
    std::vector<std::vector<T>> soups;
    std::vector<std::vector<SColor>> colors;
    const int count = Separate(mesh, &soups, &colors);
    if (count <= 1) return count;
    const bool withColor = mesh.hasColor && colors.size() == soups.size();
    std::vector<char> keep(soups.size(), 1);
    if (!everyShell) {
        std::vector<CCube<T>> boxes(soups.size());
        for (size_t i = 0; i < soups.size(); ++i) boxes[i] = SoupBox(soups[i]);
        std::vector<std::vector<int>> nest = Nesting(soups, boxes);
        for (size_t f = 0; f < soups.size(); ++f) {
            if (nest[f].size() % 2 == 0) continue;
            for (size_t i = 0; i < soups.size(); ++i) {
                if (nest[i].size() + 1 != nest[f].size()) continue;
                if (std::find(nest[f].begin(), nest[f].end(), int(i)) == nest[f].end()) continue;
                soups[i].insert(soups[i].end(), soups[f].begin(), soups[f].end());
                if (withColor) colors[i].insert(colors[i].end(), colors[f].begin(), colors[f].end());
                keep[f] = 0;
                break;
            }
            // A cavity wall without a container stays a piece of its own: nothing is lost.
        }
    }
    for (size_t i = 0; i < soups.size(); ++i) {
        if (!keep[i]) continue;
        CMesh<T> piece;
        if (!piece.SetMesh(soups[i].data(), int(soups[i].size()), withColor ? colors[i].data() : nullptr)) continue;
        TakeConnector(mesh, &piece);
        pieces->push_back(std::move(piece));
    }
    return int(pieces->size());
}

namespace {

// Side a -> b of a face as one key.
uint64_t RepairSideKey(uint32_t a, uint32_t b) { return uint64_t(a) << 32 | b; }

// The sides that a patch must close, a -> b as the faces run them: where a pair of vertices is
// run once more one way than the other (an open side, also beside faces on an edge of three). A
// pair run twice more one way (a face turned the wrong way) is no hole and stays. unbalanced
// (may be null) counts every pair run more one way than the other.
template <class T>
std::vector<std::pair<uint32_t, uint32_t>> RepairHoleSides(const CMesh<T>& mesh, size_t* unbalanced)
{
    std::unordered_map<uint64_t, int> runs;
    runs.reserve(mesh.faces.size() * 3);
    for (const typename CMesh<T>::SFace& f : mesh.faces)
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = f.vtx[k], b = f.vtx[(k + 1) % 3];
            runs[a < b ? RepairSideKey(a, b) : RepairSideKey(b, a)] += a < b ? 1 : -1;
        }
    std::vector<std::pair<uint32_t, uint32_t>> holes;
    size_t off = 0;
    for (const auto& [key, run] : runs) {
        if (run == 0) continue;
        ++off;
        const uint32_t lo = uint32_t(key >> 32), hi = uint32_t(key & 0xffffffffu);
        if (run == 1) holes.emplace_back(lo, hi);
        else if (run == -1) holes.emplace_back(hi, lo);
    }
    std::sort(holes.begin(), holes.end());
    if (unbalanced) *unbalanced = off;
    return holes;
}

}  // namespace

template <class T>
int Repair(CMesh<T>* mesh)
{
    const std::vector<typename CMesh<T>::SVertex>& vertices = mesh->vertices;
    size_t unbalanced = 0;
    const std::vector<std::pair<uint32_t, uint32_t>> sides = RepairHoleSides(*mesh, &unbalanced);
    if (unbalanced == 0) return 0;
    // The hole sides form loops: walked as the faces run them, a walk that comes back to a
    // vertex it passed closes the loop from there (two holes that meet at a vertex, a hole
    // beside an edge of several faces), the rest of the walk goes on.
    std::vector<char> used(sides.size(), 0);
    auto nextFrom = [&](uint32_t v) -> size_t {
        auto at = std::lower_bound(sides.begin(), sides.end(), std::make_pair(v, uint32_t(0)));
        for (; at != sides.end() && at->first == v; ++at)
            if (!used[size_t(at - sides.begin())]) return size_t(at - sides.begin());
        return sides.size();
    };
    bool allFilled = true;
    std::vector<std::vector<uint32_t>> loops;
    for (size_t s0 = 0; s0 < sides.size(); ++s0) {
        if (used[s0]) continue;
        std::vector<uint32_t> walk = {sides[s0].first};
        used[s0] = 1;
        uint32_t at = sides[s0].second;
        while (true) {
            const auto seen = std::find(walk.begin(), walk.end(), at);
            if (seen != walk.end()) {
                loops.emplace_back(seen, walk.end());
                walk.erase(seen, walk.end());
                if (walk.empty()) break;
            }
            walk.push_back(at);
            const size_t next = nextFrom(at);
            if (next == sides.size()) {
                // The walk ends without coming back: a side of it stays open.
                allFilled = false;
                break;
            }
            used[next] = 1;
            at = sides[next].second;
        }
    }
    std::vector<CPt3D<T>> patch;
    std::vector<SColor> patchColor;
    // A patch that passes through the surface of its own shell (a hole whose rim winds round
    // material, as the open rim of a height field does) would close the mesh only in name: the
    // loop stays open. Other shells may pass through it, as they pass through the shell itself
    // where parts of a model were pushed into each other.
    std::unique_ptr<CFaceGrid<T>> surface;
    std::vector<int> shellOf;
    auto crosses = [&](const std::vector<uint32_t>& loop, const std::vector<CPt3D<T>>& tris) {
        if (!surface) {
            surface = std::make_unique<CFaceGrid<T>>(*mesh);
            LabelComponents(*mesh, &shellOf);
        }
        std::vector<int> shells;
        for (uint32_t v : loop)
            for (uint32_t f : mesh->FacesOf(v)) shells.push_back(shellOf[f]);
        std::sort(shells.begin(), shells.end());
        shells.erase(std::unique(shells.begin(), shells.end()), shells.end());
        const auto own = [&](uint32_t f) { return std::binary_search(shells.begin(), shells.end(), shellOf[f]); };
        for (size_t t = 0; t + 2 < tris.size(); t += 3)
            if (surface->Crosses(&tris[t], own)) return true;
        return false;
    };
    for (const std::vector<uint32_t>& loop : loops) {
        std::vector<CPt3D<T>> poly;
        for (auto it = loop.rbegin(); it != loop.rend(); ++it) poly.push_back(vertices[*it].pos);
        std::vector<CPt3D<T>> tris;
        if (poly.size() < 3 || TriangulatePolygon(poly.data(), int(poly.size()), &tris) <= 0 || crosses(loop, tris)) {
            allFilled = false;
            continue;
        }
        // Corners are the loop's own positions: each takes the colour of its vertex.
        for (const CPt3D<T>& p : tris) {
            patch.push_back(p);
            for (uint32_t v : loop)
                if (vertices[v].pos == p) {
                    patchColor.push_back(vertices[v].color);
                    break;
                }
        }
    }
    if (patch.empty()) return 2;
    // A patch triangle that would lie against a face of the mesh the other way round closes a
    // loose face (a fin on an edge of three faces): the face goes instead of getting a twin.
    std::set<std::array<CPt3D<T>, 3>> faceKeys;
    for (const auto& f : mesh->faces)
        faceKeys.insert(TurnedTri(vertices[f.vtx[0]].pos, vertices[f.vtx[1]].pos, vertices[f.vtx[2]].pos));
    std::set<std::array<CPt3D<T>, 3>> loose;
    std::vector<CPt3D<T>> kept;
    std::vector<SColor> keptColor;
    const bool patchColoured = patchColor.size() == patch.size();
    for (size_t t = 0; t + 2 < patch.size(); t += 3) {
        const auto reverse = TurnedTri(patch[t], patch[t + 2], patch[t + 1]);
        if (faceKeys.count(reverse) && loose.insert(reverse).second) continue;
        kept.insert(kept.end(), patch.begin() + std::ptrdiff_t(t), patch.begin() + std::ptrdiff_t(t + 3));
        if (patchColoured)
            keptColor.insert(keptColor.end(), patchColor.begin() + std::ptrdiff_t(t), patchColor.begin() + std::ptrdiff_t(t + 3));
    }
    std::vector<CPt3D<T>> corners;
    std::vector<SColor> cornerColor;
    const bool withColor = mesh->hasColor && patchColoured;
    for (const auto& f : mesh->faces) {
        const CPt3D<T> c[3] = {vertices[f.vtx[0]].pos, vertices[f.vtx[1]].pos, vertices[f.vtx[2]].pos};
        if (!loose.empty() && loose.erase(TurnedTri(c[0], c[1], c[2]))) continue;
        corners.insert(corners.end(), c, c + 3);
        if (withColor)
            for (uint32_t v : f.vtx) cornerColor.push_back(vertices[v].color);
    }
    corners.insert(corners.end(), kept.begin(), kept.end());
    if (withColor) cornerColor.insert(cornerColor.end(), keptColor.begin(), keptColor.end());
    CMesh<T> rebuilt;
    if (!rebuilt.SetMesh(corners.data(), int(corners.size()), withColor ? cornerColor.data() : nullptr)) {
        ReportError("CMesh::Repair", "The mesh could not be rebuilt with its patches.");
        return -1;
    }
    TakeConnector(*mesh, &rebuilt);
    mesh->Swap(rebuilt);
    // Every hole is filled only when the mesh is closed now: an edge of more than two faces that
    // no patch could pair keeps it open.
    return allFilled && SurfaceClosed(*mesh) ? 1 : 2;
}

namespace {

// The corners' cross product (b - a) x (c - a), differences and products in double: exact for
// float corners.
template <class T>
std::array<double, 3> FoldCross(const CPt3D<T>& a, const CPt3D<T>& b, const CPt3D<T>& c)
{
    const double u[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    const double v[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
    return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

// The corner of the face that lies between the other two on their line, or within tol of it
// between them; -1 for none.
template <class T>
int FoldMiddle(const CPt3D<T>* p, double tol)
{
    const std::array<double, 3> n = FoldCross(p[0], p[1], p[2]);
    const bool flat = n[0] == 0 && n[1] == 0 && n[2] == 0;
    for (int k = 0; k < 3; ++k) {
        const CPt3D<T>& m = p[k];
        const CPt3D<T>& a = p[(k + 2) % 3];
        const CPt3D<T>& b = p[(k + 1) % 3];
        const double ab[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
        const double am[3] = {double(m.x) - a.x, double(m.y) - a.y, double(m.z) - a.z};
        const double bm[3] = {double(m.x) - b.x, double(m.y) - b.y, double(m.z) - b.z};
        const double along = am[0] * ab[0] + am[1] * ab[1] + am[2] * ab[2];
        const double back = -(bm[0] * ab[0] + bm[1] * ab[1] + bm[2] * ab[2]);
        if (!(along > 0 && back > 0)) continue;
        if (flat) return k;
        const double len2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
        // Twice the area over the long side: the middle corner's height.
        const double area2 = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (tol > 0 && area2 <= tol * std::sqrt(len2)) return k;
    }
    return -1;
}

// The mesh made of the source's vertices and these faces (those alive says so, when given), with
// its colours, orientation flag and connector settings. False, out untouched, when no face is
// left.
template <class T>
bool BuildWithFaces(const CMesh<T>& source, const std::vector<std::array<uint32_t, 3>>& faces,
                    const std::vector<char>* alive, CMesh<T>* out)
{
    std::vector<CPt3D<T>> corners;
    std::vector<SColor> colours;
    corners.reserve(3 * faces.size());
    for (size_t f = 0; f < faces.size(); ++f) {
        if (alive && !(*alive)[f]) continue;
        for (uint32_t v : faces[f]) {
            corners.push_back(source.vertices[v].pos);
            if (source.hasColor) colours.push_back(source.vertices[v].color);
        }
    }
    CMesh<T> built;
    if (!built.SetMesh(corners.data(), int(corners.size()), source.hasColor ? colours.data() : nullptr)) return false;
    built.SetNormalOutward(source.normalOutward);
    TakeConnector(source, &built);
    out->Swap(built);
    return true;
}

// Rebuilds the mesh from its vertices and these faces (BuildWithFaces). False, mesh unchanged,
// when no face is left.
template <class T>
bool RebuildWithFaces(CMesh<T>* mesh, const std::vector<std::array<uint32_t, 3>>& faces, const std::vector<char>* alive)
{
    return BuildWithFaces(*mesh, faces, alive, mesh);
}

}  // namespace

template <class T>
int FoldFlatFaces(CMesh<T>* mesh, bool slivers, const std::vector<uint32_t>* among)
{
    using SFace = typename CMesh<T>::SFace;
    const CCube<T>& box = mesh->box;
    const double reach = std::max({std::fabs(double(box.x0)), std::fabs(double(box.x1)), std::fabs(double(box.y0)),
                                   std::fabs(double(box.y1)), std::fabs(double(box.z0)), std::fabs(double(box.z1))});
    const double tol = slivers ? std::ldexp(reach, 2 - std::numeric_limits<T>::digits) : 0.0;
    auto pos = [&](uint32_t v) -> const CPt3D<T>& { return mesh->vertices[v].pos; };
    auto middleOf = [&](const SFace& f) {
        const CPt3D<T> p[3] = {pos(f.vtx[0]), pos(f.vtx[1]), pos(f.vtx[2])};
        return FoldMiddle(p, tol);
    };
    std::vector<uint32_t> flat;
    if (among) {
        for (uint32_t f : *among)
            if (f < mesh->faces.size() && middleOf(mesh->faces[f]) >= 0) flat.push_back(f);
    } else {
        for (size_t f = 0; f < mesh->faces.size(); ++f)
            if (middleOf(mesh->faces[f]) >= 0) flat.push_back(uint32_t(f));
    }
    if (flat.empty()) return 0;
    std::vector<std::array<uint32_t, 3>> faces(mesh->faces.size());
    for (size_t f = 0; f < faces.size(); ++f)
        for (int k = 0; k < 3; ++k) faces[f][size_t(k)] = mesh->faces[f].vtx[k];
    // Every directed side with its face; a side run by two faces takes part in no fold.
    constexpr uint32_t kTwice = UINT32_MAX;
    std::unordered_map<uint64_t, uint32_t> sideFace;
    sideFace.reserve(faces.size() * 3);
    auto key = [](uint32_t a, uint32_t b) { return uint64_t(a) << 32 | b; };
    auto addFace = [&](uint32_t f) {
        for (int k = 0; k < 3; ++k) {
            auto [at, fresh] = sideFace.emplace(key(faces[f][size_t(k)], faces[f][size_t((k + 1) % 3)]), f);
            if (!fresh) at->second = kTwice;
        }
    };
    auto dropFace = [&](uint32_t f) {
        for (int k = 0; k < 3; ++k) sideFace.erase(key(faces[f][size_t(k)], faces[f][size_t((k + 1) % 3)]));
    };
    for (uint32_t f = 0; f < uint32_t(faces.size()); ++f) addFace(f);
    auto joined = [&](uint32_t a, uint32_t b) { return sideFace.count(key(a, b)) || sideFace.count(key(b, a)); };
    auto dot = [](const std::array<double, 3>& u, const std::array<double, 3>& v) {
        return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    };
    int folded = 0;
    for (int pass = 0; pass < 8 && !flat.empty(); ++pass) {
        const int foldedBefore = folded;
        std::vector<uint32_t> left;
        for (uint32_t f : flat) {
            const CPt3D<T> p[3] = {pos(faces[f][0]), pos(faces[f][1]), pos(faces[f][2])};
            const int m = FoldMiddle(p, tol);
            if (m < 0) continue;
            const uint32_t M = faces[f][size_t(m)], A = faces[f][size_t((m + 2) % 3)], B = faces[f][size_t((m + 1) % 3)];
            const auto across = sideFace.find(key(A, B));
            if (across == sideFace.end() || across->second == kTwice || across->second == f) {
                left.push_back(f);
                continue;
            }
            const uint32_t g = across->second;
            uint32_t C = 0;
            for (int k = 0; k < 3; ++k)
                if (faces[g][size_t(k)] != A && faces[g][size_t(k)] != B) C = faces[g][size_t(k)];
            const std::array<double, 3> ng = FoldCross(pos(A), pos(B), pos(C));
            const std::array<double, 3> n1 = FoldCross(pos(A), pos(M), pos(C));
            const std::array<double, 3> n2 = FoldCross(pos(M), pos(B), pos(C));
            const CPt3D<T> q1[3] = {pos(A), pos(M), pos(C)}, q2[3] = {pos(M), pos(B), pos(C)};
            if (C == M || joined(M, C) || !(dot(n1, ng) > 0) || !(dot(n2, ng) > 0) || FoldMiddle(q1, 0) >= 0 ||
                FoldMiddle(q2, 0) >= 0) {
                left.push_back(f);
                continue;
            }
            dropFace(f);
            dropFace(g);
            faces[f] = {A, M, C};
            faces[g] = {M, B, C};
            addFace(f);
            addFace(g);
            ++folded;
            // A sliver folded can leave a sliver (its middle corner near the line of the other
            // face's): that one is looked at again.
            if (tol > 0) {
                if (FoldMiddle(q1, tol) >= 0) left.push_back(f);
                if (FoldMiddle(q2, tol) >= 0) left.push_back(g);
            }
        }
        if (folded == foldedBefore) break;
        flat.swap(left);
    }
    if (folded == 0) return 0;
    return RebuildWithFaces(mesh, faces, nullptr) ? folded : 0;
}

template <class T>
int FoldTinyFaces(CMesh<T>* mesh)
{
    const CCube<T>& box = mesh->box;
    const double extent = std::max({double(box.x1) - box.x0, double(box.y1) - box.y0, double(box.z1) - box.z0});
    if (!(extent > 0) || !std::isfinite(extent) || mesh->faces.empty()) return 0;
    // Twice the audit's bound, so that a face this leaves is clear of it whatever the rounding.
    const double tiny = 2e-12 * extent * extent;
    const double reach = 1e-5 * extent;
    auto pos = [&](uint32_t v) -> const CPt3D<T>& { return mesh->vertices[v].pos; };
    auto norm = [](const std::array<double, 3>& n) { return std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]); };
    // Also a face whose doubled area is below 1e-9 of its longest side squared (twice that
    // here): its middle corner lies within a billionth of that side, a needle a slicer reads as
    // a face of no area however large the part.
    auto tinyFace = [&](const std::array<uint32_t, 3>& t) {
        const double n = norm(FoldCross(pos(t[0]), pos(t[1]), pos(t[2])));
        if (!(n >= tiny)) return true;
        double longest = 0;
        for (int k = 0; k < 3; ++k) {
            const CPt3D<T>& p = pos(t[size_t(k)]);
            const CPt3D<T>& q = pos(t[size_t((k + 1) % 3)]);
            const double d[3] = {double(q.x) - p.x, double(q.y) - p.y, double(q.z) - p.z};
            longest = std::max(longest, d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        }
        return n < 2e-9 * longest;
    };
    auto dot = [](const std::array<double, 3>& u, const std::array<double, 3>& v) {
        return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    };
    using STri = std::array<uint32_t, 3>;
    std::vector<STri> faces(mesh->faces.size());
    std::vector<uint32_t> candidates;
    for (size_t f = 0; f < faces.size(); ++f) {
        for (int k = 0; k < 3; ++k) faces[f][size_t(k)] = mesh->faces[f].vtx[k];
        if (tinyFace(faces[f])) candidates.push_back(uint32_t(f));
    }
    if (candidates.empty()) return 0;
    // The faces of every vertex: the mesh's lists, and those a merge hands over since.
    const bool listed = mesh->vertexFaceStart.size() == mesh->vertices.size() + 1;
    std::vector<std::vector<uint32_t>> own;
    if (!listed) {
        own.resize(mesh->vertices.size());
        for (uint32_t f = 0; f < uint32_t(faces.size()); ++f)
            for (uint32_t v : faces[f]) own[v].push_back(f);
    }
    std::unordered_map<uint32_t, std::vector<uint32_t>> handed;
    std::vector<char> alive(faces.size(), 1);
    auto has = [&](uint32_t f, uint32_t v) { return faces[f][0] == v || faces[f][1] == v || faces[f][2] == v; };
    auto facesOf = [&](uint32_t v) {
        std::vector<uint32_t> list;
        auto take = [&](uint32_t f) {
            if (alive[f] && has(f, v) && std::find(list.begin(), list.end(), f) == list.end()) list.push_back(f);
        };
        if (listed)
            for (uint32_t k = mesh->vertexFaceStart[v]; k < mesh->vertexFaceStart[size_t(v) + 1]; ++k) take(mesh->vertexFaces[k]);
        else
            for (uint32_t f : own[v]) take(f);
        const auto more = handed.find(v);
        if (more != handed.end())
            for (uint32_t f : more->second) take(f);
        return list;
    };
    auto cross = [&](const STri& t) { return FoldCross(pos(t[0]), pos(t[1]), pos(t[2])); };
    // The face that runs a -> b among a's faces, and how many do.
    auto running = [&](const std::vector<uint32_t>& around, uint32_t a, uint32_t b, uint32_t* face) {
        int n = 0;
        for (uint32_t f : around)
            for (int k = 0; k < 3; ++k)
                if (faces[f][size_t(k)] == a && faces[f][size_t((k + 1) % 3)] == b) {
                    *face = f;
                    ++n;
                }
        return n;
    };
    auto third = [&](uint32_t f, uint32_t a, uint32_t b) {
        for (uint32_t v : faces[f])
            if (v != a && v != b) return v;
        return a;
    };
    // Merges gone into kept along a side run once each way.
    auto merge = [&](uint32_t kept, uint32_t gone) {
        const std::vector<uint32_t> aroundGone = facesOf(gone), aroundKept = facesOf(kept);
        uint32_t f1 = 0, f2 = 0;
        if (running(aroundGone, kept, gone, &f1) != 1 || running(aroundGone, gone, kept, &f2) != 1) return false;
        const uint32_t c = third(f1, kept, gone), d = third(f2, kept, gone);
        if (c == d) return false;
        // The ends' other neighbours may not meet: the surface would pinch there.
        std::vector<uint32_t> near;
        for (uint32_t f : aroundKept)
            for (uint32_t v : faces[f])
                if (v != kept) near.push_back(v);
        std::sort(near.begin(), near.end());
        for (uint32_t f : aroundGone)
            for (uint32_t v : faces[f])
                if (v != gone && v != kept && v != c && v != d && std::binary_search(near.begin(), near.end(), v))
                    return false;
        std::vector<std::pair<uint32_t, STri>> moved;
        for (uint32_t f : aroundGone) {
            if (f == f1 || f == f2) continue;
            STri t = faces[f];
            for (uint32_t& v : t)
                if (v == gone) v = kept;
            const std::array<double, 3> before = cross(faces[f]), after = cross(t);
            if (tinyFace(t) || !(dot(before, after) > 0)) return false;
            moved.emplace_back(f, t);
        }
        alive[f1] = alive[f2] = 0;
        std::vector<uint32_t>& list = handed[kept];
        for (const auto& [f, t] : moved) {
            faces[f] = t;
            list.push_back(f);
        }
        return true;
    };
    // Folds face f, of middle corner m, with the face across its longest side.
    auto fold = [&](uint32_t f, int m) {
        const uint32_t M = faces[f][size_t(m)], A = faces[f][size_t((m + 2) % 3)], B = faces[f][size_t((m + 1) % 3)];
        const std::vector<uint32_t> aroundA = facesOf(A);
        uint32_t g = 0, back = 0;
        if (running(aroundA, A, B, &g) != 1 || running(aroundA, B, A, &back) != 1 || back != f) return false;
        const uint32_t C = third(g, A, B);
        if (C == M) return false;
        for (uint32_t h : facesOf(M))
            if (has(h, C)) return false;   // M and C joined already
        const STri t1 = {A, M, C}, t2 = {M, B, C};
        const std::array<double, 3> ng = cross(faces[g]), n1 = cross(t1), n2 = cross(t2);
        if (tinyFace(t1) || tinyFace(t2) || !(dot(n1, ng) > 0) || !(dot(n2, ng) > 0)) return false;
        faces[f] = t1;
        faces[g] = t2;
        handed[M].push_back(g);
        handed[C].push_back(f);
        return true;
    };
    int made = 0;
    for (int pass = 0; pass < 8 && !candidates.empty(); ++pass) {
        std::vector<uint32_t> left;
        for (uint32_t f : candidates) {
            if (!alive[f]) continue;
            const STri t = faces[f];
            if (!tinyFace(t)) continue;
            double length[3];
            for (int k = 0; k < 3; ++k) {
                const CPt3D<T>& p = pos(t[size_t(k)]);
                const CPt3D<T>& q = pos(t[size_t((k + 1) % 3)]);
                const double d[3] = {double(q.x) - p.x, double(q.y) - p.y, double(q.z) - p.z};
                length[k] = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            }
            // The sides from the shortest, each merged either way, then the fold.
            int order[3] = {0, 1, 2};
            std::sort(order, order + 3, [&](int x, int y) { return length[x] < length[y]; });
            bool done = false;
            for (int k = 0; k < 3 && !done && length[order[k]] <= reach; ++k) {
                const uint32_t a = t[size_t(order[k])], b = t[size_t((order[k] + 1) % 3)];
                done = merge(a, b) || merge(b, a);
            }
            done = done || fold(f, (order[2] + 2) % 3);
            if (done) ++made;
            else left.push_back(f);
        }
        if (left.size() == candidates.size()) break;
        candidates.swap(left);
    }
    if (made == 0) return 0;
    return RebuildWithFaces(mesh, faces, &alive) ? made : 0;
}

template <class T>
bool SurfaceClosed(const CMesh<T>& mesh)
{
    std::unordered_set<uint64_t> sides;
    sides.reserve(mesh.faces.size() * 3);
    for (const typename CMesh<T>::SFace& f : mesh.faces)
        for (int k = 0; k < 3; ++k)
            if (!sides.insert(uint64_t(f.vtx[k]) << 32 | f.vtx[(k + 1) % 3]).second)
                return false;
    for (const uint64_t side : sides)
        if (!sides.count((side & 0xffffffffu) << 32 | side >> 32))
            return false;
    return !sides.empty();
}

namespace {

enum : char { kShellKept, kShellFlat, kShellInsideOut };

// The fate of every face's shell before a cut (ShellsForCut): kept, left out as flat, or turned
// round as inside out; the counts of the shells so found.
template <class T>
SCutShells ShellFates(const CMesh<T>& mesh, std::vector<char>* faceFate)
{
    SCutShells result;
    const size_t nf = mesh.faces.size();
    faceFate->assign(nf, kShellKept);
    if (nf == 0) return result;
    // Shells: faces joined across every side they share, however many faces meet there (a
    // sheet doubled back to back runs each side by four). A shell is closed when each of its
    // sides is run as often one way as the other.
    std::vector<uint32_t> parent(nf);
    for (size_t f = 0; f < nf; ++f) parent[f] = uint32_t(f);
    auto root = [&](uint32_t f) {
        while (parent[f] != f) f = parent[f] = parent[parent[f]];
        return f;
    };
    struct SRun {
        uint32_t face;
        int balance;
    };
    std::unordered_map<uint64_t, SRun> sides;
    sides.reserve(nf * 2);
    for (size_t f = 0; f < nf; ++f)
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = mesh.faces[f].vtx[k], b = mesh.faces[f].vtx[(k + 1) % 3];
            const uint64_t key = a < b ? uint64_t(a) << 32 | b : uint64_t(b) << 32 | a;
            auto [at, fresh] = sides.emplace(key, SRun{uint32_t(f), 0});
            at->second.balance += a < b ? 1 : -1;
            if (!fresh) {
                const uint32_t ra = root(at->second.face), rb = root(uint32_t(f));
                if (ra != rb) parent[std::max(ra, rb)] = std::min(ra, rb);
            }
        }
    std::vector<char> open(nf, 0);
    for (const auto& [key, run] : sides)
        if (run.balance != 0) open[root(run.face)] = 1;
    // Volume, area and box of every shell (named by its first face), about its first corner.
    std::vector<double> volume(nf, 0.0), area(nf, 0.0);
    std::vector<CCube<T>> box(nf);
    for (size_t f = 0; f < nf; ++f) {
        const uint32_t s = root(uint32_t(f));
        const CPt3D<T>& o = mesh.Corner(mesh.faces[s], 0);
        if (s == f) box[s] = CCube<T>(o.x, o.y, o.z, o.x, o.y, o.z);
        double p[3][3];
        for (int k = 0; k < 3; ++k) {
            const CPt3D<T>& c = mesh.Corner(mesh.faces[f], k);
            box[s].x0 = std::min(box[s].x0, c.x), box[s].x1 = std::max(box[s].x1, c.x);
            box[s].y0 = std::min(box[s].y0, c.y), box[s].y1 = std::max(box[s].y1, c.y);
            box[s].z0 = std::min(box[s].z0, c.z), box[s].z1 = std::max(box[s].z1, c.z);
            p[k][0] = double(c.x) - o.x;
            p[k][1] = double(c.y) - o.y;
            p[k][2] = double(c.z) - o.z;
        }
        volume[s] += (p[0][0] * (p[1][1] * p[2][2] - p[1][2] * p[2][1]) -
                      p[0][1] * (p[1][0] * p[2][2] - p[1][2] * p[2][0]) +
                      p[0][2] * (p[1][0] * p[2][1] - p[1][1] * p[2][0])) / 6;
        const std::array<double, 3> n = FoldCross(mesh.Corner(mesh.faces[f], 0), mesh.Corner(mesh.faces[f], 1),
                                                  mesh.Corner(mesh.faces[f], 2));
        area[s] += std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / 2;
    }
    // No volume: walls nearer each other than a millionth of the model's extent enclose less
    // than half that times the shell's area.
    const CCube<T>& mbox = mesh.box;
    const double extent = std::max({double(mbox.x1) - mbox.x0, double(mbox.y1) - mbox.y0, double(mbox.z1) - mbox.z0});
    std::vector<char> fate(nf, kShellKept);
    std::vector<uint32_t> bodies, insideOut;
    for (uint32_t s = 0; s < uint32_t(nf); ++s) {
        if (parent[s] != s || open[s]) continue;
        if (!(std::fabs(volume[s]) > 0.5e-6 * extent * area[s])) {
            fate[s] = kShellFlat;
            ++result.flat;
        } else if (volume[s] > 0) {
            bodies.push_back(s);
        } else {
            insideOut.push_back(s);
        }
    }
    // A closed shell wound inward is the wall of a cavity when it lies inside a body, and turned
    // inside out otherwise.
    if (!insideOut.empty()) {
        std::vector<std::vector<uint32_t>> facesOf(nf);
        for (size_t f = 0; f < nf; ++f) facesOf[root(uint32_t(f))].push_back(uint32_t(f));
        std::vector<std::vector<T>> soups(nf);
        auto soupOf = [&](uint32_t s) -> const std::vector<T>& {
            std::vector<T>& soup = soups[s];
            if (soup.empty())
                for (uint32_t f : facesOf[s])
                    for (int k = 0; k < 3; ++k) {
                        const CPt3D<T>& c = mesh.Corner(mesh.faces[f], k);
                        soup.insert(soup.end(), {c.x, c.y, c.z});
                    }
            return soup;
        };
        for (uint32_t s : insideOut) {
            const CPt3D<T>& p = mesh.Corner(mesh.faces[s], 0);
            bool cavity = false;
            for (size_t b = 0; b < bodies.size() && !cavity; ++b) {
                const CCube<T>& bb = box[bodies[b]];
                if (!(bb.x0 <= p.x && p.x < bb.x1 && bb.y0 <= p.y && p.y < bb.y1 && bb.z0 <= p.z && p.z < bb.z1))
                    continue;
                const std::vector<T>& soup = soupOf(bodies[b]);
                cavity = PointInSoup(soup.data(), int(soup.size()), bb, p) == 1;
            }
            if (!cavity) {
                fate[s] = kShellInsideOut;
                ++result.turned;
            }
        }
    }
    for (size_t f = 0; f < nf; ++f) (*faceFate)[f] = fate[root(uint32_t(f))];
    return result;
}

// The mesh's vertices and faces with the shells of the fates: turned round where turn says so, left
// out where drop says so; false when no face is left.
template <class T>
bool BuildWithFates(const CMesh<T>& mesh, const std::vector<char>& fate, bool drop, CMesh<T>* out)
{
    std::vector<std::array<uint32_t, 3>> faces(mesh.faces.size());
    std::vector<char> alive(mesh.faces.size());
    for (size_t f = 0; f < faces.size(); ++f) {
        const uint32_t* v = mesh.faces[f].vtx;
        faces[f] = fate[f] == kShellInsideOut ? std::array<uint32_t, 3>{v[0], v[2], v[1]}
                                              : std::array<uint32_t, 3>{v[0], v[1], v[2]};
        alive[f] = !(drop && fate[f] == kShellFlat);
    }
    const bool turned = std::find(fate.begin(), fate.end(), char(kShellInsideOut)) != fate.end();
    if (!BuildWithFaces(mesh, faces, &alive, out)) return false;
    // A model wound inward as a whole is wound outward now: the flag the caps turn by follows.
    if (turned) out->SetNormalOutward(out->IsNormalOutward());
    return true;
}

}  // namespace

template <class T>
SCutShells ShellsForCut(const CMesh<T>& mesh, CMesh<T>* out)
{
    if (out) out->Clear();
    // Planar ends folded over themselves (a prism over a self-crossing outline, fanned across the
    // crossing) are laid out by their rim's winding first: a cut through them meets no rim that
    // runs back along itself.
    CMesh<T> refanned;
    const bool laid = out && RefanFoldedPlanes(mesh, &refanned) > 0;
    const CMesh<T>& model = laid ? refanned : mesh;
    std::vector<char> fate;
    SCutShells result = ShellFates(model, &fate);
    const bool built = (result.flat > 0 || result.turned > 0) && out && BuildWithFates(model, fate, true, out);
    if (laid && !built && result.flat == 0) out->Swap(refanned);
    result.changed = built || result.flat > 0 || laid;
    return result;
}

template <class T>
int FlatShellFaces(const CMesh<T>& mesh, std::vector<uint32_t>* faces)
{
    faces->clear();
    std::vector<char> fate;
    const SCutShells result = ShellFates(mesh, &fate);
    if (result.flat > 0)
        for (size_t f = 0; f < fate.size(); ++f)
            if (fate[f] == kShellFlat) faces->push_back(uint32_t(f));
    return result.flat;
}

template <class T>
int TurnInsideOutShells(CMesh<T>* mesh)
{
    std::vector<char> fate;
    const SCutShells result = ShellFates(*mesh, &fate);
    if (result.turned == 0) return 0;
    return BuildWithFates(*mesh, fate, false, mesh) ? result.turned : 0;
}

#define QOR_MESH_SEPARATE(T)                                                                            \
    template void TakeConnector<T>(const CMesh<T>&, CMesh<T>*);                                           \
    template int PointInSoup<T>(const T*, int, const CCube<T>&, const CPt3D<T>&);                          \
    template int Separate<T>(const CMesh<T>&, std::vector<std::vector<T>>*, std::vector<std::vector<SColor>>*); \
    template int Separate<T>(const CMesh<T>&, std::vector<CMesh<T>>*, bool);                              \
    template bool SurfaceClosed<T>(const CMesh<T>&);                                                      \
    template int FoldFlatFaces<T>(CMesh<T>*, bool, const std::vector<uint32_t>*);                      \
    template int FoldTinyFaces<T>(CMesh<T>*);                                                          \
    template int Repair<T>(CMesh<T>*);                                                                 \
    template SCutShells ShellsForCut<T>(const CMesh<T>&, CMesh<T>*);                                   \
    template int FlatShellFaces<T>(const CMesh<T>&, std::vector<uint32_t>*);                             \
    template int TurnInsideOutShells<T>(CMesh<T>*);
QOR_MESH_SEPARATE(float)
QOR_MESH_SEPARATE(double)
#undef QOR_MESH_SEPARATE

}  // namespace QOR
