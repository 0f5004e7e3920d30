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
#include <span>
#include <thread>
#include <unordered_map>

#include "Fabricate/CutRegion.h"
#include "Fabricate/MeshSeparate.h"
#include "Fabricate/NaturalSeam.h"
#include "Fabricate/SurfaceCrossing.h"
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

// 2 to the power e (|e| below 1000), as a constant.
constexpr double PowerOfTwo(int e)
{
    double v = 1;
    for (; e > 0; --e) v *= 2;
    for (; e < 0; ++e) v /= 2;
    return v;
}

// The plane distance of a vertex as the contour walk (IntsecSegPl) measures it, n . (p - v)
// rounded in T at every product and sum, taken as 0 where it lies within the plane's rounding:
// that of the coordinates and of the sum (four units in the last place of the sum of every
// term's factors) and that of the normal's components (half a unit of the largest, over the
// vertex's distance from the plane point). The crossings an earlier cut left beside this plane
// (points along a fan's axis, a connector outline in a plane at 90 degrees) are then on it
// instead of a unit or two beside it, where they would give faces of no area.
template <class T>
T SnappedDistance(const CPt3D<T>& v, const CPt3D<T>& normal, const CPt3D<T>& point)
{
    const CPt3D<T> pv = point - v;
    const T d = T(T(T(normal.x * pv.x) + T(normal.y * pv.y)) + T(normal.z * pv.z));
    const double n[3] = {std::fabs(double(normal.x)), std::fabs(double(normal.y)), std::fabs(double(normal.z))};
    const double reach = n[0] * (std::fabs(double(v.x)) + std::fabs(double(point.x))) +
                         n[1] * (std::fabs(double(v.y)) + std::fabs(double(point.y))) +
                         n[2] * (std::fabs(double(v.z)) + std::fabs(double(point.z)));
    const double away = std::fabs(double(pv.x)) + std::fabs(double(pv.y)) + std::fabs(double(pv.z));
    // Scaling by a power of two rounds as ldexp does: these are ldexp(x, 2 - digits) and
    // ldexp(x, -digits), bit for bit, without the calls.
    constexpr double unit = PowerOfTwo(-std::numeric_limits<T>::digits);
    const double largest = std::max(std::max(n[0], n[1]), n[2]);
    const double band = reach * (4 * unit) + largest * away * unit;
    return std::fabs(double(d)) <= band ? T(0) : d;
}

// The side of a vertex from its distance: +1, -1, 0 on the plane (the walk's convention: the
// distance is measured from the vertex to the plane point).
template <class T>
char SideOf(T d)
{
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
    std::vector<uint32_t> faceOf[2];   // the mesh face of every triangle (CutFaces, when asked)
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

// The sides and plane distances (dist may be null) of every vertex (SnappedDistance), in bands
// on several threads.
template <class T>
void PlaneSides(const CMesh<T>& mesh, const CPt3D<T>& normal, const CPt3D<T>& point, std::vector<T>* dist,
                std::vector<char>* sides)
{
    if (dist) dist->resize(mesh.vertices.size());
    sides->resize(mesh.vertices.size());
    const size_t bands = (mesh.vertices.size() + kBand - 1) / kBand;
    ForEachRowBand(int(bands), 1, [&](int b0, int b1) {
        const size_t end = std::min(mesh.vertices.size(), size_t(b1) * kBand);
        for (size_t i = size_t(b0) * kBand; i < end; ++i) {
            const T d = SnappedDistance(mesh.vertices[i].pos, normal, point);
            if (dist) (*dist)[i] = d;
            (*sides)[i] = SideOf(d);
        }
    });
}

// +1 when the faces of the mesh are wound outward (the volume they enclose is not negative),
// else -1.
template <class T>
int Winding(const CMesh<T>& mesh)
{
    const double c[3] = {(double(mesh.box.x0) + mesh.box.x1) / 2, (double(mesh.box.y0) + mesh.box.y1) / 2,
                         (double(mesh.box.z0) + mesh.box.z1) / 2};
    double volume = 0;
    for (const typename CMesh<T>::SFace& f : mesh.faces) {
        double q[3][3];
        for (int k = 0; k < 3; ++k) {
            const CPt3D<T>& p = mesh.Corner(f, k);
            q[k][0] = p.x - c[0];
            q[k][1] = p.y - c[1];
            q[k][2] = p.z - c[2];
        }
        volume += q[0][0] * (q[1][1] * q[2][2] - q[1][2] * q[2][1]) - q[0][1] * (q[1][0] * q[2][2] - q[1][2] * q[2][0]) +
                  q[0][2] * (q[1][0] * q[2][1] - q[1][1] * q[2][0]);
    }
    return volume < 0 ? -1 : 1;
}

// The faces of the mesh cut by the plane from the sides of their corners alone. A face with
// corners on both sides is split at the crossings of its sides; a crossing is computed once for
// its two vertices (the lower index first), so the faces on either side of it share it. A face
// whose corners all lie on the plane goes to the side its material lies on (the side its normal
// points away from). Corner references as DistributeFaces gives them, below the vertex count a
// vertex, else crossing point r - vertex count.
template <class T>
struct SFaceCut {
    CRefSoups bands;
    std::vector<uint64_t> keys;      // the crossed sides, (lower << 32) | higher vertex, ascending
    std::vector<CPt3D<T>> points;    // their crossings
    bool onPlane = false;            // a vertex lies on the plane
    int winding = 0;                 // Winding of the mesh where a vertex lies on the plane, else 1;
                                     // 0 until asked for (CutWinding)
};

// The winding the cut goes by (SFaceCut::winding), computed at the first question: a face lying
// in the plane and rims that meet at a point ask it, most cuts never.
template <class T>
int CutWinding(const CMesh<T>& mesh, const SFaceCut<T>& cut)
{
    return cut.winding != 0 ? cut.winding : (cut.onPlane ? Winding(mesh) : 1);
}

inline uint64_t SideKey(uint32_t a, uint32_t b)
{
    return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}

// The shell (edge-connected set of faces) of every vertex, numbered by its least vertex.
template <class T>
std::vector<uint32_t> VertexShells(const CMesh<T>& mesh)
{
    std::vector<uint32_t> up(mesh.vertices.size());
    for (size_t i = 0; i < up.size(); ++i) up[i] = uint32_t(i);
    auto root = [&](uint32_t v) {
        while (up[v] != v) v = up[v] = up[up[v]];
        return v;
    };
    for (const typename CMesh<T>::SFace& f : mesh.faces)
        for (int k = 1; k < 3; ++k) {
            const uint32_t a = root(f.vtx[0]), b = root(f.vtx[k]);
            if (a != b) up[std::max(a, b)] = std::min(a, b);
        }
    for (size_t i = 0; i < up.size(); ++i) up[i] = root(uint32_t(i));
    return up;
}

// Crossings of sides of different shells that come out at one point, or at a vertex of another
// shell on the plane, are moved apart by units in the last place of the normal's largest
// component (off the plane by a rounding): each shell but the first there gets a point of its
// own. Shells that overlap or touch would otherwise run their rims through the same points, and
// a later plane through those gives edges of four faces. Within one shell a shared point stays
// (a section that crosses itself is told by its cap).
template <class T>
void SeparateCrossings(const CMesh<T>& mesh, const CPt3D<T>& normal, const std::vector<char>& sides,
                       const std::vector<uint64_t>& keys, std::vector<CPt3D<T>>* points)
{
    if (points->empty()) return;
    // The points on the plane: crossings (below their count) and vertices on it (after them).
    const size_t nc = points->size();
    std::vector<uint32_t> onPlane;
    for (size_t i = 0; i < sides.size(); ++i)
        if (sides[i] == 0) onPlane.push_back(uint32_t(i));
    auto at = [&](size_t r) -> const CPt3D<T>& { return r < nc ? (*points)[r] : mesh.vertices[onPlane[r - nc]].pos; };
    std::vector<uint32_t> order(nc + onPlane.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = uint32_t(i);
    // Vertices first at a point: a vertex keeps its position.
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        if (at(a) < at(b)) return true;
        if (at(b) < at(a)) return false;
        return (a >= nc) != (b >= nc) ? a >= nc : a < b;
    });
    bool shared = false;
    for (size_t i = 1; i < order.size() && !shared; ++i) shared = at(order[i - 1]) == at(order[i]);
    if (!shared) return;
    const std::vector<uint32_t> shell = VertexShells(mesh);
    auto shellOf = [&](size_t r) { return shell[r < nc ? uint32_t(keys[r] >> 32) : onPlane[r - nc]]; };
    std::vector<CPt3D<T>> all(order.size());
    for (size_t i = 0; i < order.size(); ++i) all[i] = at(order[i]);
    std::vector<CPt3D<T>> added;
    const int axis = std::fabs(double(normal.x)) >= std::fabs(double(normal.y))
                         ? (std::fabs(double(normal.x)) >= std::fabs(double(normal.z)) ? 0 : 2)
                         : (std::fabs(double(normal.y)) >= std::fabs(double(normal.z)) ? 1 : 2);
    std::vector<std::pair<uint32_t, CPt3D<T>>> given;   // a shell's point in the group
    for (size_t i = 0; i < order.size();) {
        size_t j = i + 1;
        while (j < order.size() && all[j] == all[i]) ++j;
        if (j - i > 1) {
            given.assign(1, {shellOf(order[i]), all[i]});
            for (size_t k = i + 1; k < j; ++k) {
                const uint32_t r = order[k], s = shellOf(r);
                auto g = std::find_if(given.begin(), given.end(), [s](const auto& e) { return e.first == s; });
                if (g == given.end()) {
                    CPt3D<T> q = all[i];
                    T& c = axis == 0 ? q.x : (axis == 1 ? q.y : q.z);
                    for (int step = 0; step < 64; ++step) {
                        c = std::nextafter(c, std::numeric_limits<T>::infinity());
                        if (!std::binary_search(all.begin(), all.end(), q) &&
                            std::find(added.begin(), added.end(), q) == added.end())
                            break;
                    }
                    added.push_back(q);
                    given.emplace_back(s, q);
                    g = given.end() - 1;
                }
                // A vertex keeps its position (only crossings move).
                if (r < nc) (*points)[r] = g->second;
            }
        }
        i = j;
    }
}

// False when the references would not fit 32 bits.
template <class T>
bool CutFaces(const CMesh<T>& mesh, const CPt3D<T>& normal, const CPt3D<T>& point, const std::vector<char>& sides,
              bool stepFaces, SFaceCut<T>* cut)
{
    const size_t n = mesh.faces.size(), nv = mesh.vertices.size();
    const size_t bandCount = (n + kBand - 1) / kBand;
    // The crossed sides, band by band, and whether a band holds a face lying in the plane.
    std::vector<std::vector<uint64_t>> found(bandCount);
    std::vector<char> inPlane(bandCount, 0);
    ForEachRowBand(int(bandCount), 1, [&](int b0, int b1) {
        for (int b = b0; b < b1; ++b) {
            const size_t end = std::min(n, size_t(b + 1) * kBand);
            for (size_t fi = size_t(b) * kBand; fi < end; ++fi) {
                const uint32_t* v = mesh.faces[fi].vtx;
                for (int k = 0; k < 3; ++k) {
                    const uint32_t a = v[k], c = v[k == 2 ? 0 : k + 1];
                    if (sides[a] * sides[c] < 0) found[size_t(b)].push_back(SideKey(a, c));
                }
                if (sides[v[0]] == 0 && sides[v[1]] == 0 && sides[v[2]] == 0) inPlane[size_t(b)] = 1;
            }
        }
    });
    cut->keys.clear();
    for (const std::vector<uint64_t>& band : found) cut->keys.insert(cut->keys.end(), band.begin(), band.end());
    std::vector<std::vector<uint64_t>>().swap(found);
    std::sort(cut->keys.begin(), cut->keys.end());
    cut->keys.erase(std::unique(cut->keys.begin(), cut->keys.end()), cut->keys.end());
    if (uint64_t(nv) + cut->keys.size() >= UINT32_MAX) return false;
    cut->points.resize(cut->keys.size());
    const size_t pointBands = (cut->keys.size() + kBand - 1) / kBand;
    ForEachRowBand(int(pointBands), 1, [&](int b0, int b1) {
        const size_t end = std::min(cut->keys.size(), size_t(b1) * kBand);
        for (size_t i = size_t(b0) * kBand; i < end; ++i) {
            const CPt3D<T>& a = mesh.vertices[uint32_t(cut->keys[i] >> 32)].pos;
            const CPt3D<T>& b = mesh.vertices[uint32_t(cut->keys[i])].pos;
            CPt3D<T> x = a;
            if (IntsecLnPl(b - a, a, normal, point, &x) != 1) x = a;
            cut->points[i] = x;
        }
    });
    SeparateCrossings(mesh, normal, sides, cut->keys, &cut->points);
    cut->onPlane = std::find(sides.begin(), sides.end(), char(0)) != sides.end();
    // The faces in the plane below ask the winding from several threads: it is known first.
    cut->winding = std::find(inPlane.begin(), inPlane.end(), char(1)) != inPlane.end() ? Winding(mesh) : 0;
    const double N[3] = {double(normal.x), double(normal.y), double(normal.z)};
    cut->bands.assign(bandCount, SRefBand());
    ForEachRowBand(int(bandCount), 1, [&](int b0, int b1) {
        for (int b = b0; b < b1; ++b) {
            SRefBand& band = cut->bands[size_t(b)];
            const size_t hi = n - size_t(b) * kBand, lo = hi > kBand ? hi - kBand : 0;
            for (int h = 0; h < 2; ++h) band.refs[h].reserve(3 * (hi - lo) + 64);
            auto put = [&](int side, uint32_t face, uint32_t a, uint32_t c, uint32_t d) {
                const int h = side > 0 ? 0 : 1;
                band.refs[h].insert(band.refs[h].end(), {a, c, d});
                if (stepFaces) band.faceOf[h].push_back(face);
            };
            auto crossing = [&](uint32_t a, uint32_t c) {
                const uint64_t key = SideKey(a, c);
                return uint32_t(nv + size_t(std::lower_bound(cut->keys.begin(), cut->keys.end(), key) - cut->keys.begin()));
            };
            auto pos = [&](uint32_t r) -> const CPt3D<T>& { return r < nv ? mesh.vertices[r].pos : cut->points[r - nv]; };
            auto length2 = [&](uint32_t a, uint32_t c) {
                const CPt3D<T>& p = pos(a);
                const CPt3D<T>& q = pos(c);
                const double d[3] = {double(q.x) - p.x, double(q.y) - p.y, double(q.z) - p.z};
                return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            };
            for (size_t fi = hi; fi-- > lo;) {
                const typename CMesh<T>::SFace& f = mesh.faces[fi];
                const uint32_t* v = f.vtx;
                const int s[3] = {sides[v[0]], sides[v[1]], sides[v[2]]};
                const uint32_t face = uint32_t(fi);
                if (!(s[0] * s[1] < 0 || s[1] * s[2] < 0 || s[2] * s[0] < 0)) {
                    int side = s[0] + s[1] + s[2];
                    if (side == 0) {
                        // In the plane: with the part its material lies in.
                        const CPt3D<T>& a = mesh.vertices[v[0]].pos;
                        const CPt3D<T>& c = mesh.vertices[v[1]].pos;
                        const CPt3D<T>& d = mesh.vertices[v[2]].pos;
                        const double u[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
                        const double w[3] = {double(d.x) - a.x, double(d.y) - a.y, double(d.z) - a.z};
                        const double along = (u[1] * w[2] - u[2] * w[1]) * N[0] + (u[2] * w[0] - u[0] * w[2]) * N[1] +
                                             (u[0] * w[1] - u[1] * w[0]) * N[2];
                        side = along * cut->winding < 0 ? 1 : -1;
                    }
                    put(side, face, v[0], v[1], v[2]);
                    continue;
                }
                int zero = -1, lone = -1;
                for (int k = 0; k < 3; ++k) {
                    if (s[k] == 0) zero = k;
                    else if (s[k] != s[(k + 1) % 3] && s[k] != s[(k + 2) % 3]) lone = k;
                }
                if (zero >= 0) {
                    // Through the corner on the plane and the crossing of the side across it.
                    const uint32_t p0 = v[zero], p1 = v[(zero + 1) % 3], p2 = v[(zero + 2) % 3];
                    const uint32_t x = crossing(p1, p2);
                    put(s[(zero + 1) % 3], face, p0, p1, x);
                    put(s[(zero + 2) % 3], face, p0, x, p2);
                    continue;
                }
                // The lone corner's triangle and the quadrilateral beyond, split along its shorter
                // diagonal.
                const uint32_t p0 = v[lone], p1 = v[(lone + 1) % 3], p2 = v[(lone + 2) % 3];
                const uint32_t x1 = crossing(p0, p1), x2 = crossing(p0, p2);
                const int other = s[(lone + 1) % 3];
                put(s[lone], face, p0, x1, x2);
                if (length2(x1, p2) <= length2(p1, x2)) {
                    put(other, face, x1, p1, p2);
                    put(other, face, x1, p2, x2);
                } else {
                    put(other, face, x1, p1, x2);
                    put(other, face, p1, p2, x2);
                }
            }
        }
    });
    return true;
}

// The open rims of the first part on the plane as loops of references: the sides between
// points on the plane that the first part's triangles run more often one way than the other
// and the second part's the other way as often, chained as the first part's faces run them
// (its material lies left of them, seen from the side the normal points to, for a mesh wound
// outward). Where several rims meet at a point, each goes on along the next side round from the
// one it came by, the way that keeps its material: rims that touch stay apart. Sides that
// chain into no loop (the rims of an open mesh) are left out. contourFaces (may be null)
// receives the mesh face of the first part's triangle along every step.
template <class T>
void RimLoops(const CMesh<T>& mesh, const CPt3D<T>& normal, const std::vector<char>& sides, const SFaceCut<T>& cut,
              std::vector<std::vector<uint32_t>>* loops, CIndexLists* loopFaces)
{
    loops->clear();
    if (loopFaces) loopFaces->clear();
    const size_t nv = mesh.vertices.size();
    auto onPlane = [&](uint32_t r) { return r >= nv || sides[r] == 0; };
    auto pos = [&](uint32_t r) -> const CPt3D<T>& { return r < nv ? mesh.vertices[r].pos : cut.points[r - nv]; };
    struct SRun {
        int net[2] = {0, 0};              // runs lower -> higher less the other way, per part
        uint32_t face[2] = {UINT32_MAX, UINT32_MAX};   // a first part's face along it, per way
    };
    std::unordered_map<uint64_t, SRun> runs;
    for (const SRefBand& band : cut.bands)
        for (int h = 0; h < 2; ++h) {
            const std::vector<uint32_t>& refs = band.refs[h];
            for (size_t i = 0; i + 2 < refs.size(); i += 3) {
                const uint32_t r[3] = {refs[i], refs[i + 1], refs[i + 2]};
                const int on = int(onPlane(r[0])) + int(onPlane(r[1])) + int(onPlane(r[2]));
                if (on < 2) continue;
                for (int k = 0; k < 3; ++k) {
                    const uint32_t a = r[k], c = r[(k + 1) % 3];
                    if (a == c || !onPlane(a) || !onPlane(c)) continue;
                    SRun& run = runs[SideKey(a, c)];
                    run.net[h] += a < c ? 1 : -1;
                    if (h == 0 && i / 3 < band.faceOf[0].size()) run.face[a < c ? 0 : 1] = band.faceOf[0][i / 3];
                }
            }
        }
    struct SStep {
        uint32_t from, to, face;
    };
    std::vector<SStep> steps;
    for (const auto& [key, run] : runs) {
        if (!(run.net[0] * run.net[1] < 0)) continue;
        const uint32_t lo = uint32_t(key >> 32), hi = uint32_t(key);
        const bool up = run.net[0] > 0;
        const int count = std::min(std::abs(run.net[0]), std::abs(run.net[1]));
        for (int k = 0; k < count; ++k)
            steps.push_back(up ? SStep{lo, hi, run.face[0]} : SStep{hi, lo, run.face[1]});
    }
    if (steps.empty()) return;
    // One order whatever the hash map's.
    std::sort(steps.begin(), steps.end(),
              [](const SStep& a, const SStep& b) { return a.from != b.from ? a.from < b.from : a.to < b.to; });
    std::vector<char> used(steps.size(), 0);
    auto firstFrom = [&](uint32_t v) {
        return size_t(std::lower_bound(steps.begin(), steps.end(), v,
                                       [](const SStep& s, uint32_t r) { return s.from < r; }) -
                      steps.begin());
    };
    const double nl = normal.Norm();
    const double N[3] = {normal.x / nl, normal.y / nl, normal.z / nl};
    int keep = 0;
    auto keepWay = [&] { return keep != 0 ? keep : (keep = CutWinding(mesh, cut)); };
    // The turn from the way back along the last step to a next step, counter-clockwise seen from
    // the normal's side, in (0, 2 pi].
    auto turn = [&](const SStep& in, const SStep& out) {
        const CPt3D<T>& v = pos(in.to);
        const CPt3D<T>& a = pos(in.from);
        const CPt3D<T>& b = pos(out.to);
        const double r[3] = {double(a.x) - v.x, double(a.y) - v.y, double(a.z) - v.z};
        const double d[3] = {double(b.x) - v.x, double(b.y) - v.y, double(b.z) - v.z};
        const double cross = N[0] * (r[1] * d[2] - r[2] * d[1]) + N[1] * (r[2] * d[0] - r[0] * d[2]) +
                             N[2] * (r[0] * d[1] - r[1] * d[0]);
        double angle = std::atan2(cross, r[0] * d[0] + r[1] * d[1] + r[2] * d[2]);
        if (!(angle > 0)) angle += 2 * M_PI;
        return angle;
    };
    for (size_t start = 0; start < steps.size(); ++start) {
        if (used[start]) continue;
        used[start] = 1;
        std::vector<uint32_t> loop = {steps[start].from};
        std::vector<int> faces = {int(steps[start].face)};
        size_t cur = start;
        bool closed = false;
        for (size_t guard = 0; guard <= steps.size(); ++guard) {
            const uint32_t v = steps[cur].to;
            // The candidates: the unused steps from v, and the first step when v is the start.
            size_t best = SIZE_MAX;
            double bestTurn = 0;
            auto consider = [&](size_t k) {
                const double t = turn(steps[cur], steps[k]);
                if (best == SIZE_MAX || (keepWay() > 0 ? t > bestTurn : t < bestTurn)) {
                    best = k;
                    bestTurn = t;
                }
            };
            for (size_t k = firstFrom(v); k < steps.size() && steps[k].from == v; ++k)
                if (!used[k]) consider(k);
            if (v == steps[start].from) consider(start);
            if (best == SIZE_MAX) break;
            if (best == start) {
                closed = true;
                break;
            }
            used[best] = 1;
            loop.push_back(v);
            faces.push_back(int(steps[best].face));
            cur = best;
        }
        if (!closed || loop.size() < 3) continue;
        loops->push_back(std::move(loop));
        if (loopFaces) loopFaces->push_back(std::move(faces));
    }
}

// The loops as cut contours (the first point repeated at the end), every one turned the way of
// the one with the most points (as the contour walk turns them), with turns: +1 for a loop run
// as the first part's faces run it, -1 for one turned round (ContourTurns's values).
template <class T>
void LoopContours(const CMesh<T>& mesh, const SFaceCut<T>& cut, const std::vector<std::vector<uint32_t>>& loops,
                  CIndexLists* loopFaces, CContourSet<T>* contours, std::vector<signed char>* turns)
{
    contours->clear();
    turns->clear();
    const size_t nv = mesh.vertices.size();
    for (const std::vector<uint32_t>& loop : loops) {
        contours->emplace_back();
        for (uint32_t r : loop) contours->back().push_back(r < nv ? mesh.vertices[r].pos : cut.points[r - nv]);
        contours->back().push_back(contours->back().front());
    }
    size_t longest = 0;
    for (size_t i = 1; i < contours->size(); ++i)
        if ((*contours)[i].size() > (*contours)[longest].size()) longest = i;
    turns->assign(contours->size(), 1);
    if (contours->empty()) return;
    const CPt3D<double> reference = NewellNormal((*contours)[longest].data(), int((*contours)[longest].size()));
    for (size_t i = 0; i < contours->size(); ++i) {
        const CPt3D<double> u = NewellNormal((*contours)[i].data(), int((*contours)[i].size()));
        if (!(DotProduct(u, reference) < 0)) continue;
        std::reverse((*contours)[i].begin(), (*contours)[i].end());
        if (loopFaces && i < loopFaces->size()) {
            // Step k of the turned loop is step n - 1 - k of the loop.
            std::reverse((*loopFaces)[i].begin(), (*loopFaces)[i].end());
        }
        (*turns)[i] = -1;
    }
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
              CMesh<T>* out, std::vector<uint32_t>* cutFaces)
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
    // Three vertices of the mesh, each its own group, are three vertices of the half: a face of
    // the mesh kept whole. Only a triangle with a cut point can lose a corner to another.
    auto whole = [&](const uint32_t* r) { return groupsOfMesh.own && r[0] < nv && r[1] < nv && r[2] < nv; };
    std::vector<size_t> at(bands.size() + 2, 0);
    ForEachRowBand(int(bands.size()), 1, [&](int b0, int b1) {
        for (size_t b = size_t(b0); b < size_t(b1); ++b) {
            const std::vector<uint32_t>& refs = bands[b].refs[side];
            size_t kept = 0;
            for (size_t i = 0; i + 2 < refs.size(); i += 3)
                kept += whole(&refs[i]) || usable(corner(refs[i]), corner(refs[i + 1]), corner(refs[i + 2]));
            at[b + 1] = kept;
        }
    });
    for (size_t j = 0; j + 2 < na; j += 3)
        at[bands.size() + 1] += usable(pointMap[nc + j], pointMap[nc + j + 1], pointMap[nc + j + 2]);
    for (size_t b = 0; b + 1 < at.size(); ++b) at[b + 1] += at[b];
    std::vector<SFace> faces;
    ResizeLarge(&faces, at.back());
    // The faces the cut made: those with a cut point, band by band, then the added ones.
    std::vector<std::vector<uint32_t>> made(cutFaces ? bands.size() : 0);
    ForEachRowBand(int(bands.size()), 1, [&](int b0, int b1) {
        for (size_t b = size_t(b0); b < size_t(b1); ++b) {
            const std::vector<uint32_t>& refs = bands[b].refs[side];
            SFace* f = faces.data() + at[b];
            for (size_t i = 0; i + 2 < refs.size(); i += 3) {
                const uint32_t a = corner(refs[i]), c1 = corner(refs[i + 1]), c2 = corner(refs[i + 2]);
                if (!usable(a, c1, c2)) continue;
                if (cutFaces && (refs[i] >= nv || refs[i + 1] >= nv || refs[i + 2] >= nv))
                    made[b].push_back(uint32_t(f - faces.data()));
                (f++)->SetVtx(a, c1, c2);
            }
        }
    });
    SFace* f = faces.data() + at[bands.size()];
    for (size_t j = 0; j + 2 < na; j += 3) {
        const uint32_t a = pointMap[nc + j], c1 = pointMap[nc + j + 1], c2 = pointMap[nc + j + 2];
        if (usable(a, c1, c2)) (f++)->SetVtx(a, c1, c2);
    }
    if (cutFaces) {
        cutFaces->clear();
        for (const std::vector<uint32_t>& band : made) cutFaces->insert(cutFaces->end(), band.begin(), band.end());
        for (size_t k = at[bands.size()]; k < at.back(); ++k) cutFaces->push_back(uint32_t(k));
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

// The sides of the vertices and the faces cut by the plane (CutFaces): the sides of SplitVtx_PL
// when rings are to be left uncut (a region, or allRings false), else PlaneSides. stepFaces: the
// mesh face of every triangle is kept (SRefBand::faceOf), for the rims' steps. False, with a
// message unless the mesh is empty, when SplitVtx_PL fails or the cut is too large to number.
template <class T>
bool CutByPlane(const CMesh<T>& mesh, const CPt3D<T>& normal, const CPt3D<T>& point, bool allRings,
                const CPt3D<T>* region, int regionCount, bool stepFaces, std::vector<char>* sides, SFaceCut<T>* cut)
{
    if (mesh.vertices.empty()) return false;
    if (!allRings || (region && regionCount > 0)) {
        CContourSet<T> contours;
        CIndexLists edges, faces;
        if (!SplitVtx_PL(mesh, normal, point, allRings, region, regionCount, sides, &contours, &edges, &faces))
            return false;
    } else {
        PlaneSides(mesh, normal, point, static_cast<std::vector<T>*>(nullptr), sides);
    }
    if (!CutFaces(mesh, normal, point, *sides, stepFaces, cut)) {
        ReportError("CMesh::Split", "The cut makes too many points to number.");
        return false;
    }
    return true;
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
                         std::vector<T>* connectorOut, std::vector<uint32_t> (&cutFaces)[2])
{
    SVertexGroups<T> groups;
    if (!GroupVertices(mesh, &groups)) return EWeldedSplit::Soups;
    std::vector<char> sides;
    SFaceCut<T> cut;
    if (!CutByPlane(mesh, normal, point, allRings, region, regionCount, false, &sides, &cut))
        return mesh.vertices.empty() ? EWeldedSplit::NotCut : EWeldedSplit::Failed;
    const CRefSoups& bands = cut.bands;
    // The triangles that follow the references in each soup.
    std::vector<T> soups[2];
    if (!(RefCount(bands, 0) > 0 && RefCount(bands, 1) > 0)) return EWeldedSplit::NotCut;
    SRefPoints<T> points;
    points.mesh = &mesh;
    points.groups = &groups;
    points.contour = cut.points;
    const size_t dowelSize = connectorOut ? connectorOut->size() : 0;
    if (closed) {
        std::vector<std::vector<uint32_t>> loops;
        RimLoops(mesh, normal, sides, cut, &loops, nullptr);
        CContourSet<T> contours, caps;
        std::vector<signed char> contourTurns;
        LoopContours(mesh, cut, loops, nullptr, &contours, &contourTurns);
        CWeldList<T> welded;
        std::vector<int> kept;
        CapContours(mesh, contours, &caps, &welded, &kept);
        std::vector<signed char> turns;
        for (int i : kept) turns.push_back(contourTurns[size_t(i)]);
        if (!points.Weld(welded) || FaceNearCaps(mesh, normal, caps)) return EWeldedSplit::Soups;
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
    auto build = [&](int h) {
        builtOf[h] = BuildHalf(points, bands, h, soups[h].data(), soups[h].size(), halves[h], &cutFaces[h]);
    };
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
    std::vector<T> dist;
    try {
        PlaneSides(mesh, normal, point, &dist, sides);
    } catch (const std::bad_alloc&) {
        ReportError("CMesh::SplitVtx_PL", "Insufficient memory.");
        return false;
    }
    mesh.IntsecPlane(normal, point, dist, contours, edges, faces);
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
    // The two pieces of every ring: the first two (in piece order) with a vertex on its outer
    // contour. Every outer contour point with its ring, sorted, tells each piece the rings it
    // touches (a cut through thousands of shells has thousands of rings and pieces).
    std::vector<std::pair<int, int>> pairs(groups.size(), {-1, -1});
    std::vector<std::span<const CPt3D<T>>> outerLists(groups.size());
    for (size_t g = 0; g < groups.size(); ++g)
        if (!groups[g].empty()) outerLists[g] = (*contours)[size_t(groups[g][0])];
    const std::vector<std::pair<CPt3D<T>, uint32_t>> outer = PointsByPosition(outerLists);
    std::vector<uint32_t> touched;
    for (size_t p = 0; p < pieces.size(); ++p) {
        TouchedIds(outer, pieces[p], &touched);
        for (uint32_t g : touched) {
            if (pairs[g].second != -1) continue;
            if (pairs[g].first == -1) pairs[g].first = int(p);
            else pairs[g].second = int(p);
        }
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

namespace {

// The engine's soups and cut contours, with turns (ContourTurns's values, one per contour).
template <class T>
bool SplitSoups(const CMesh<T>& mesh, const CPt3D<T>& normal, const CPt3D<T>& point, bool natural, bool allRings,
                const CPt3D<T>* region, int regionCount, std::vector<T>* first, std::vector<T>* second,
                CContourSet<T>* contours, std::vector<signed char>* turns, bool* failed, CIndexLists* contourFaces)
{
    if (failed) *failed = false;
    first->clear();
    second->clear();
    contours->clear();
    turns->clear();
    if (contourFaces) contourFaces->clear();
    std::vector<char> sides;
    std::vector<double> quality;
    if (natural) {
        CIndexLists edges, faces;
        if (!SplitVtx_PL(mesh, normal, point, allRings, region, regionCount, &sides, contours, &edges, &faces)) {
            // A region without a ring inside (or memory running out) is a failure; an empty mesh
            // is merely not cut.
            if (failed) *failed = !mesh.vertices.empty();
            return false;
        }
        // A face lying in the plane (the side of a box on it) is no place for a seam: the walk
        // takes its rim for a cut and the cap over it gives a sheet of no volume beside the face.
        // Such cuts are made along the plane.
        bool faceInPlane = false;
        if (sides.size() == mesh.vertices.size())
            for (size_t f = 0; f < mesh.faces.size() && !faceInPlane; ++f) {
                const uint32_t* v = mesh.faces[f].vtx;
                faceInPlane = sides[v[0]] == 0 && sides[v[1]] == 0 && sides[v[2]] == 0;
            }
        if (!contours->empty() && !faceInPlane && mesh.CalcVertexQuality(&quality)) {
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
            // A seam that leaves every face on one side (one laid through the poles of a ball,
            // where the fans about them meet) divides nothing: the cut is made along the plane.
            std::vector<char> seamSides;
            if (usable && SplitVtx_QG(mesh, normal, point, seams, seamFaces, &seamSides) &&
                SplitFace(mesh, seamSides, seams, seamFaces, first, second, nullptr) && !first->empty() &&
                !second->empty()) {
                contours->swap(seams);
                *turns = ContourTurns(mesh, normal, *contours, seamFaces);
                if (contourFaces) contourFaces->swap(seamFaces);
                return true;
            }
            first->clear();
            second->clear();
        }
        contours->clear();
    }
    // The plane: the faces cut by the sides of their corners, the contours the first part's rims.
    SFaceCut<T> cut;
    if (!CutByPlane(mesh, normal, point, allRings, region, regionCount, true, &sides, &cut)) {
        if (failed) *failed = !mesh.vertices.empty();
        return false;
    }
    const std::vector<CPt3D<T>>& points = cut.points;
    GatherSoup(mesh, points, cut.bands, 0, first);
    GatherSoup(mesh, points, cut.bands, 1, second);
    if (first->empty() || second->empty()) return false;
    std::vector<std::vector<uint32_t>> loops;
    CIndexLists loopFaces;
    RimLoops(mesh, normal, sides, cut, &loops, &loopFaces);
    LoopContours(mesh, cut, loops, &loopFaces, contours, turns);
    if (contourFaces) contourFaces->swap(loopFaces);
    return true;
}

}  // namespace

template <class T>
bool Split(const CMesh<T>& mesh, const CPt3D<T>& normal, const CPt3D<T>& point, bool natural,
           bool allRings, std::type_identity_t<const CPt3D<T>*> region, int regionCount, std::vector<T>* first,
           std::vector<T>* second, CContourSet<T>* contours, bool* failed, CIndexLists* contourFaces)
{
    std::vector<signed char> turns;
    return SplitSoups(mesh, normal, point, natural, allRings, region, regionCount, first, second, contours, &turns,
                      failed, contourFaces);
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
    // The faces of each half that the cut made, when built without soups (ascending).
    std::vector<uint32_t> cutFaces[2];
    if (!natural) {
        try {
            welded = SplitWelded(mesh, normal, point, allRings, closed, connector, region, regionCount, first, second,
                                 connectorOut, cutFaces);
        } catch (const std::bad_alloc&) {
            ReportError("CMesh::Split", "Insufficient memory.");
            return fail();
        }
    }
    if (welded == EWeldedSplit::NotCut) return false;
    if (welded == EWeldedSplit::Failed) return fail();
    // A section that crossed itself was capped by an overlapping fan (its cut is made from soups).
    bool fanned = false;
    if (welded == EWeldedSplit::Soups) {
        std::vector<T> a, b;
        CContourSet<T> contours;
        std::vector<signed char> turns;
        if (!SplitSoups(mesh, normal, point, natural, allRings, region, regionCount, &a, &b, &contours, &turns, failed,
                        nullptr))
            return false;
        const size_t dowelsBefore = connectorOut ? connectorOut->size() : 0;
        if (closed && !CloseCutPlane(mesh, connector, normal, contours, &a, &b, connectorOut, &turns, &fanned))
            return fail();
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
    for (int h = 0; h < 2; ++h) {
        CMesh<T>* m = h == 0 ? first : second;
        m->SetNormalOutward(mesh.normalOutward);
        TakeConnector(mesh, m);
        // Faces of no area that the cut left (a split face or a cap along a row of points on one
        // line) are folded into their neighbours. Without soups the halves tell which faces the
        // cut made: the others are the mesh's own.
        FoldFlatFaces(m, false, welded == EWeldedSplit::Done ? &cutFaces[h] : nullptr);
    }
    // A closed model cut and capped gives outward parts. Where its surface crosses itself (a prism
    // over an outline whose sides cross: lobes wound opposite ways), a lobe's piece comes out
    // wound inward, in no other body: it is turned round.
    if (closed && mesh.normalOutward && SurfaceClosed(mesh))
        for (CMesh<T>* m : {first, second}) {
            // There the cut can also give both walls a side along the line where they cross.
            if (!SurfaceClosed(*m)) TurnDoubledSides(m);
            // The overlapping fan of a section that crossed itself is laid out as its lobes, as the
            // model's folded ends were: a later plane through the cap then meets no section that
            // runs over itself.
            CMesh<T> laid;
            if (fanned && RefanCapPlane(*m, normal, point, CapTolerance(mesh), &laid) > 0) m->Swap(laid);
            TurnInsideOutShells(m);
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
