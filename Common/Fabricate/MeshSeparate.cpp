#include "Fabricate/MeshSeparate.h"

#include <algorithm>
#include <new>
#include <unordered_set>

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
        std::vector<std::vector<int>> nest(soups.size());
        for (size_t i = 0; i < soups.size(); ++i)
            for (size_t j = i + 1; j < soups.size(); ++j) {
                const CPt3D<T> pi(soups[i][0], soups[i][1], soups[i][2]);
                const CPt3D<T> pj(soups[j][0], soups[j][1], soups[j][2]);
                if (PointInSoup(soups[j].data(), int(soups[j].size()), boxes[j], pi) == 1) nest[i].push_back(int(j));
                if (PointInSoup(soups[i].data(), int(soups[i].size()), boxes[i], pj) == 1) nest[j].push_back(int(i));
            }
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

template <class T>
int Repair(CMesh<T>* mesh)
{
    const std::vector<typename CMesh<T>::SVertex>& vertices = mesh->vertices;
    std::vector<const typename CMesh<T>::SEdge*> open;
    for (const auto& e : mesh->edges)
        if (e.IsOpen()) open.push_back(&e);
    if (open.empty()) return 0;
    int result = 0;
    std::vector<char> used(open.size(), 0);
    std::vector<CPt3D<T>> patch;
    std::vector<SColor> patchColor;
    std::vector<uint32_t> chain;   // vertex indices
    size_t firstFree = 0;
    auto closeChain = [&]() {
        if (chain.size() >= 2 && chain.front() == chain.back()) {
            chain.pop_back();
            std::vector<CPt3D<T>> poly;
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) poly.push_back(vertices[*it].pos);
            std::vector<CPt3D<T>> tris;
            if (poly.size() >= 3 && TriangulatePolygon(poly.data(), int(poly.size()), &tris) > 0) {
                // Corners are the loop's own positions: each takes the colour of its vertex.
                for (const CPt3D<T>& p : tris) {
                    patch.push_back(p);
                    for (uint32_t v : chain)
                        if (vertices[v].pos == p) { patchColor.push_back(vertices[v].color); break; }
                }
            } else {
                result = 2;
            }
            chain.clear();
            return true;
        }
        return false;
    };
    while (true) {
        while (firstFree < open.size() && used[firstFree]) ++firstFree;
        if (firstFree == open.size()) break;
        bool attached = false;
        for (size_t i = firstFree; i < open.size(); ++i) {
            if (used[i]) continue;
            const uint32_t a = open[i]->From(mesh->faces);
            const uint32_t b = open[i]->To(mesh->faces);
            bool ok = true;
            if (chain.empty()) chain = {a, b};
            else if (a == chain.back()) chain.push_back(b);
            else if (b == chain.back()) chain.push_back(a);
            else if (a == chain.front()) chain.insert(chain.begin(), b);
            else if (b == chain.front()) chain.insert(chain.begin(), a);
            else ok = false;
            if (!ok) continue;
            used[i] = 1;
            attached = true;
            closeChain();
            break;
        }
        if (!attached) {
            // The chain cannot grow and did not close: it is given up.
            if (!chain.empty()) result = 2;
            chain.clear();
        }
    }
    if (!chain.empty()) result = 2;
    if (patch.empty()) return result;
    if (result != 2) result = 1;
    std::vector<CPt3D<T>> corners;
    mesh->GetTriVtx(&corners);
    std::vector<SColor> cornerColor;
    const bool withColor = mesh->hasColor && patchColor.size() == patch.size();
    if (withColor) {
        for (const auto& f : mesh->faces)
            for (uint32_t v : f.vtx) cornerColor.push_back(vertices[v].color);
        cornerColor.insert(cornerColor.end(), patchColor.begin(), patchColor.end());
    }
    corners.insert(corners.end(), patch.begin(), patch.end());
    CMesh<T> rebuilt;
    if (!rebuilt.SetMesh(corners.data(), int(corners.size()), withColor ? cornerColor.data() : nullptr)) {
        ReportError("CMesh::Repair", "The mesh could not be rebuilt with its patches.");
        return -1;
    }
    TakeConnector(*mesh, &rebuilt);
    mesh->Swap(rebuilt);
    return result;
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

#define QOR_MESH_SEPARATE(T)                                                                            \
    template void TakeConnector<T>(const CMesh<T>&, CMesh<T>*);                                           \
    template int PointInSoup<T>(const T*, int, const CCube<T>&, const CPt3D<T>&);                          \
    template int Separate<T>(const CMesh<T>&, std::vector<std::vector<T>>*, std::vector<std::vector<SColor>>*); \
    template int Separate<T>(const CMesh<T>&, std::vector<CMesh<T>>*, bool);                              \
    template bool SurfaceClosed<T>(const CMesh<T>&);                                                      \
    template int Repair<T>(CMesh<T>*);
QOR_MESH_SEPARATE(float)
QOR_MESH_SEPARATE(double)
#undef QOR_MESH_SEPARATE

}  // namespace QOR
