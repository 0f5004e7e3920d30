#include "Fabricate/CutCap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <unordered_map>
#include <utility>

#include "Fabricate/BoxGrid.h"
#include "Fabricate/SurfaceCrossing.h"
#include "Foundation/Binder.h"
#include "Foundation/MatrixStat.h"
#include "Foundation/Report.h"
#include "Geom2D/Crossing.h"
#include "Geom2D/Polygon.h"
#include "Geom2D/Triangulate.h"
#include "Mesh/Geom3D.h"
#include "Mesh/Planar.h"
#include "Mesh/PolyFace.h"
#include "Segment/DistTrans.h"
#include "Segment/Mask.h"

namespace QOR {

namespace {


template <class T>
CPt3D<T> Scaled(const CPt3D<T>& a, double s) { return CPt3D<T>(T(a.x * s), T(a.y * s), T(a.z * s)); }

template <class T>
CPt3D<T> Apply(const T* m, const CPt3D<T>& p)
{
    return CPt3D<T>(m[0] * p.x + m[1] * p.y + m[2] * p.z, m[3] * p.x + m[4] * p.y + m[5] * p.z,
              m[6] * p.x + m[7] * p.y + m[8] * p.z);
}

template <class T>
void PutTri(std::vector<T>* soup, const CPt3D<T>& a, const CPt3D<T>& b, const CPt3D<T>& c)
{
    soup->insert(soup->end(), {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z});
}

// Outline vertex count, angular divisions and radius factor of a connector shape.
void ShapeOf(int shape, int* n, int* divisions, double* factor)
{
    static const int counts[7] = {3, 4, 5, 6, 8, 36, 24};
    static const int divs[7] = {3, 4, 5, 6, 8, 36, 36};
    if (shape >= 0 && shape < 7) {
        *n = counts[shape];
        *divisions = divs[shape];
    } else {
        *n = 4;
        *divisions = 4;
    }
    if (*n < 5) *factor = 0.707;
    else if (*n < 12) *factor = 0.8105 - 0.0259 * *n;
    else *factor = 0.5;
}

bool IsPlug(int t) { return t == 1 || t == 4 || t == 7; }
bool IsDowel(int t) { return t == 2 || t == 5 || t == 8; }
bool IsHole(int t) { return t == 3 || t == 6; }

// Closes the gaps that rim points no triangle uses leave in a region's triangles (from out's
// index first on). Ear clipping passes over a point whose neighbours lie on one line with it in
// the plane's frame, the tip of a spike of no width: two points within rounding of the plane
// that straddle it, where the planes of a fan meet, give one. The triangles then join the
// neighbours p and r of the skipped run q1 .. qm directly, and the part's rim p, q1 .. qm, r
// finds no cap beside it. The fan p, q1 .. qm, r closes that gap, wound against the side r p
// that the triangles hold; a run whose neighbours the triangles do not join stays as it is.
template <class T>
void CloseSkippedRimPoints(const CContourSet<T>& contours, const std::vector<int>& rims,
                           const std::vector<std::vector<char>>& used, size_t first, std::vector<CPt3D<T>>* out)
{
    const size_t end = out->size();
    // +1 when the region's triangles run a -> b, -1 when they run b -> a, 0 when neither.
    auto heldWay = [&](const CPt3D<T>& a, const CPt3D<T>& b) {
        for (size_t t = first; t + 2 < end; t += 3)
            for (int k = 0; k < 3; ++k) {
                const CPt3D<T>& u = (*out)[t + size_t(k)];
                const CPt3D<T>& v = (*out)[t + size_t((k + 1) % 3)];
                if (u == a && v == b) return 1;
                if (u == b && v == a) return -1;
            }
        return 0;
    };
    for (size_t i = 0; i < rims.size() && i < used.size(); ++i) {
        if (rims[i] < 0 || size_t(rims[i]) >= contours.size()) continue;
        const std::vector<CPt3D<T>>& c = contours[size_t(rims[i])];
        const std::vector<char>& u = used[i];
        const size_t n = c.size();
        if (n < 3 || u.size() != n || std::find(u.begin(), u.end(), 0) == u.end() ||
            std::find(u.begin(), u.end(), 1) == u.end())
            continue;
        for (size_t p = 0; p < n; ++p) {
            if (!u[p] || u[(p + 1) % n]) continue;
            size_t r = (p + 1) % n;
            while (!u[r]) r = (r + 1) % n;
            const int way = heldWay(c[p], c[r]);
            if (way == 0) continue;
            // The run's polygon p, q1 .. qm, r as a fan from p, turned when the triangles run r -> p.
            for (size_t q = (p + 1) % n; q != r; q = (q + 1) % n) {
                const size_t next = (q + 1) % n;
                const CPt3D<T>* tri[3] = {&c[p], &c[q], &c[next]};
                if (way < 0) std::swap(tri[1], tri[2]);
                for (const CPt3D<T>* corner : tri) out->push_back(*corner);
            }
        }
    }
}

// The triangles of the regions (each with the contour index of every rim, the outer rim first),
// made of the contours' own points. A region without holes that is no wider than tol (area at
// most tol times its perimeter), such as the sliver left where a plane grazes a row of
// vertices, is closed by a fan when ear clipping finds no ear. False when a region cannot be
// triangulated or a contour of 3 points or more belongs to no region.
template <class T>
bool TriangulateRegions(const CContourSet<T>& contours, const std::vector<CRing2D<T>>& rings,
                        const std::vector<std::vector<int>>& ringContours, double tol, std::vector<CPt3D<T>>* out)
{
    out->clear();
    std::vector<char> covered(contours.size(), 0);
    std::vector<CPt2D<T>> outline;
    std::vector<CPt2D<int>> where;
    std::vector<int> tris;
    for (size_t r = 0; r < rings.size() && r < ringContours.size(); ++r) {
        for (int c : ringContours[r])
            if (c >= 0 && size_t(c) < contours.size()) covered[size_t(c)] = 1;
        outline.clear();
        where.clear();
        tris.clear();
        rings[r].CombineRim(&outline, &where);
        if (TriangulatePolygon(outline.data(), int(outline.size()), &tris) == 0) {
            const CRing2D<T>& ring = rings[r];
            if (ring.CountIRim() > 0 || ringContours[r].empty() || !(ring.Area() <= tol * ring.Perimeter())) return false;
            const std::vector<CPt3D<T>>& rim = contours[size_t(ringContours[r][0])];
            for (size_t k = 1; k + 1 < rim.size(); ++k) {
                out->push_back(rim[0]);
                out->push_back(rim[k]);
                out->push_back(rim[k + 1]);
            }
            continue;
        }
        const size_t first = out->size();
        const std::vector<int>& rims = ringContours[r];
        std::vector<std::vector<char>> used(rims.size());
        for (size_t i = 0; i < rims.size(); ++i)
            if (rims[i] >= 0 && size_t(rims[i]) < contours.size()) used[i].assign(contours[size_t(rims[i])].size(), 0);
        for (int t : tris) {
            const CPt2D<int>& rimPoint = where[size_t(t)];
            if (rimPoint.x < 0 || size_t(rimPoint.x) >= rims.size()) return false;
            const std::vector<CPt3D<T>>& contour = contours[size_t(rims[size_t(rimPoint.x)])];
            if (rimPoint.y < 0 || size_t(rimPoint.y) >= contour.size()) return false;
            out->push_back(contour[size_t(rimPoint.y)]);
            used[size_t(rimPoint.x)][size_t(rimPoint.y)] = 1;
        }
        CloseSkippedRimPoints(contours, rims, used, first, out);
    }
    for (size_t c = 0; c < contours.size(); ++c)
        if (contours[c].size() >= 3 && !covered[c]) return false;
    return !out->empty();
}

// Triangles of every region that the closed contours bound by their nesting (even depths outer
// rims, odd depths holes), made of the contours' own points.
template <class T>
bool TriangulateCap(const CContourSet<T>& contours, double tol, std::vector<CPt3D<T>>* out)
{
    std::vector<CRing2D<T>> rings;
    std::vector<std::vector<int>> ringContours;
    ContoursToRings(contours, std::vector<bool>(contours.size(), true), &rings, &ringContours);
    return TriangulateRegions(contours, rings, ringContours, tol, out);
}

// The contours of a cap projected as ContoursToRings projects them: dropping the dominant axis
// of the Newell normal of the contour with the most points. False when that normal is zero.
template <class T>
bool ProjectCap(const CContourSet<T>& contours, std::vector<std::vector<CPt2D<T>>>* flat)
{
    if (contours.empty()) return false;
    size_t longest = 0;
    for (size_t i = 1; i < contours.size(); ++i)
        if (contours[i].size() > contours[longest].size()) longest = i;
    const std::vector<CPt3D<T>>& ref = contours[longest];
    const CPt3D<T> n = ref.size() >= 3 ? NormalVector(ref.data(), int(ref.size())) : CPt3D<T>();
    if (n == CPt3D<T>()) return false;
    const int axis = DominantAxis(n);
    flat->assign(contours.size(), {});
    for (size_t i = 0; i < contours.size(); ++i)
        for (const CPt3D<T>& p : contours[i])
            (*flat)[i].push_back(axis == 0 ? CPt2D<T>(p.y, p.z) : (axis == 1 ? CPt2D<T>(p.x, p.z) : CPt2D<T>(p.x, p.y)));
    return true;
}

// The regions of a cap whose cut contours (turned[c] set) each run as the cap must run along
// them: a region's triangles turn as its outer rim, its holes against it. A contour is a hole of
// the innermost contour around it when that one is an outer rim turning the other way (a
// cavity's wall in a solid); otherwise it is an outer rim of its own, also inside another (a
// solid inside a solid, as overlapping shells are cut: the caps overlap as the shells do). The
// other contours (connector outlines) are holes of the outer rim around them. Contours that
// cross are not inside each other.
template <class T>
bool TriangulateTurnedCap(const CContourSet<T>& contours, const std::vector<char>& turned, double tol,
                          std::vector<CPt3D<T>>* out)
{
    out->clear();
    std::vector<std::vector<CPt2D<T>>> flat;
    if (!ProjectCap(contours, &flat)) return false;
    const size_t n = flat.size();
    std::vector<CRect<T>> box(n);
    std::vector<double> area(n, 0.0);
    for (size_t i = 0; i < n; ++i)
        if (!flat[i].empty()) {
            box[i] = BoundingRect(flat[i].data(), int(flat[i].size()));
            area[i] = Area2(flat[i].data(), int(flat[i].size()));
        }
    auto within = [](const CRect<T>& a, const CRect<T>& b) {
        return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
    };
    // The contours around each, and the innermost of them: the one of least area.
    std::vector<std::vector<int>> around(n);
    std::vector<int> parent(n, -1);
    for (size_t i = 0; i < n; ++i) {
        if (flat[i].size() < 3) continue;
        for (size_t j = 0; j < n; ++j) {
            if (j == i || flat[j].size() < 3 || !within(box[i], box[j]) || !(std::fabs(area[j]) > std::fabs(area[i])))
                continue;
            if (PolyInPolygon(flat[i].data(), int(flat[i].size()), true, flat[j].data(), int(flat[j].size())) != 1)
                continue;
            around[i].push_back(int(j));
            if (parent[i] < 0 || std::fabs(area[j]) < std::fabs(area[size_t(parent[i])])) parent[i] = int(j);
        }
    }
    // Outer rims first, by area (a contour before those inside it), then the holes.
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return std::fabs(area[a]) > std::fabs(area[b]); });
    std::vector<int> regionOf(n, -1);
    std::vector<CRing2D<T>> rings;
    std::vector<std::vector<int>> ringContours;
    auto addHole = [&](int r, size_t i) {
        std::vector<CPt2D<T>> rim = flat[i];
        rings[size_t(r)].AddIRim(&rim);
        ringContours[size_t(r)].push_back(int(i));
    };
    for (size_t i : order) {
        if (flat[i].size() < 3) continue;
        if (!turned[i]) {
            // A connector outline: a hole of the least outer rim around it whose holes leave it in.
            int best = -1;
            for (int j : around[i]) {
                const int r = regionOf[size_t(j)];
                if (r < 0 || (best >= 0 && !(std::fabs(area[size_t(j)]) < std::fabs(area[size_t(best)])))) continue;
                bool inHole = false;
                for (size_t k = 1; k < ringContours[size_t(r)].size() && !inHole; ++k)
                    inHole = std::find(around[i].begin(), around[i].end(), ringContours[size_t(r)][k]) != around[i].end();
                if (!inHole) best = j;
            }
            if (best >= 0) addHole(regionOf[size_t(best)], i);
            continue;
        }
        const int p = parent[i];
        if (p >= 0 && regionOf[size_t(p)] >= 0 && turned[size_t(p)] && (area[i] > 0) != (area[size_t(p)] > 0)) {
            addHole(regionOf[size_t(p)], i);
            continue;
        }
        regionOf[i] = int(rings.size());
        rings.emplace_back();
        std::vector<CPt2D<T>> rim = flat[i];
        rings.back().SetRing(&rim);
        ringContours.push_back({int(i)});
    }
    return TriangulateRegions(contours, rings, ringContours, tol, out);
}

// Appends the cap triangles (three corners each, reversed: the list backwards, which turns every
// triangle) to the soup. A cap triangle whose exact reverse the soup already holds cancels it:
// where a contour runs along a mesh edge that the plane meets within rounding, a piece of a split
// face and a cap triangle are the same sliver of no area, once each way; kept, they would press
// the part's faces together. True when a soup triangle was cancelled.
template <class T>
bool AppendCap(const std::vector<CPt3D<T>>& tris, bool reversed, std::vector<T>* soup)
{
    const size_t count = tris.size() / 3;
    auto corner = [&](size_t t, int k) -> const CPt3D<T>& {
        return reversed ? tris[tris.size() - 1 - (3 * t + size_t(k))] : tris[3 * t + size_t(k)];
    };
    // Every cap triangle in the winding of the soup triangle it would cancel.
    std::vector<std::pair<std::array<CPt3D<T>, 3>, size_t>> wanted(count);
    for (size_t t = 0; t < count; ++t) wanted[t] = {TurnedTri(corner(t, 0), corner(t, 2), corner(t, 1)), t};
    std::sort(wanted.begin(), wanted.end());
    // A soup triangle that a cap triangle cancels has its corners among the cap's.
    T lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (size_t c = 0; c < tris.size(); ++c) {
        const T p[3] = {tris[c].x, tris[c].y, tris[c].z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = c == 0 ? p[k] : std::min(lo[k], p[k]);
            hi[k] = c == 0 ? p[k] : std::max(hi[k], p[k]);
        }
    }
    std::vector<char> cancelled(count, 0);
    size_t kept = 0;
    for (size_t i = 0; i + 8 < soup->size(); i += 9) {
        const T* v = soup->data() + i;
        bool inBox = count > 0;
        for (int k = 0; k < 9 && inBox; ++k) inBox = lo[k % 3] <= v[k] && v[k] <= hi[k % 3];
        const std::array<CPt3D<T>, 3> key = inBox ? TurnedTri(CPt3D<T>(v[0], v[1], v[2]), CPt3D<T>(v[3], v[4], v[5]),
                                                              CPt3D<T>(v[6], v[7], v[8]))
                                                  : std::array<CPt3D<T>, 3>();
        auto at = inBox ? std::lower_bound(wanted.begin(), wanted.end(), key,
                                           [](const auto& w, const std::array<CPt3D<T>, 3>& k) { return w.first < k; })
                        : wanted.end();
        while (at != wanted.end() && at->first == key && cancelled[at->second]) ++at;
        if (at != wanted.end() && at->first == key) {
            cancelled[at->second] = 1;
            continue;
        }
        if (kept != i) std::copy(soup->begin() + std::ptrdiff_t(i), soup->begin() + std::ptrdiff_t(i + 9),
                                 soup->begin() + std::ptrdiff_t(kept));
        kept += 9;
    }
    const bool any = kept != soup->size();
    soup->resize(kept);
    for (size_t t = 0; t < count; ++t)
        if (!cancelled[t])
            for (int k = 0; k < 3; ++k) soup->insert(soup->end(), {corner(t, k).x, corner(t, k).y, corner(t, k).z});
    return any;
}

// True when the triangle (nine values) lies wholly on one side of the box lo..hi along an axis.
template <class T>
inline bool TriOffBox(const T* c, const T* lo, const T* hi)
{
    for (int k = 0; k < 3; ++k)
        if ((c[k] < lo[k] && c[3 + k] < lo[k] && c[6 + k] < lo[k]) ||
            (c[k] > hi[k] && c[3 + k] > hi[k] && c[6 + k] > hi[k]))
            return true;
    return false;
}

// The triangles of a soup that grows as connectors are added to it (and may be cut back to an
// earlier length), binned by their boxes on a grid of cubes, for the crossing tests of the
// connectors: a cut through thousands of shells places thousands of connectors, and each would
// otherwise test its walls against every face the others made. The triangles added since the
// last question are binned at the next one; a triangle spread over many cells, and one with a
// coordinate that is no number, is asked by every question.
template <class T>
class CSoupIndex final : public CHeldTriangles<T> {
public:
    CSoupIndex(const std::vector<T>* soup, double cell) : m_soup(soup), m_cell(cell > 0 ? cell : 1) {}

    bool Visit(const T* lo, const T* hi, const std::function<bool(const T*)>& visit) override
    {
        Catch();
        const size_t count = m_soup->size() / 9;
        const T* values = m_soup->data();
        auto ask = [&](uint32_t t) { return t < count && visit(values + 9 * size_t(t)); };
        for (uint32_t t : m_wide)
            if (ask(t)) return true;
        int64_t a[3], b[3];
        if (!Cells(lo, hi, a, b) || (b[0] - a[0] + 1) * (b[1] - a[1] + 1) * (b[2] - a[2] + 1) > kManyCells) {
            for (uint32_t t = 0; t < count; ++t)
                if (ask(t)) return true;
            return false;
        }
        for (int64_t i = a[0]; i <= b[0]; ++i)
            for (int64_t j = a[1]; j <= b[1]; ++j)
                for (int64_t k = a[2]; k <= b[2]; ++k) {
                    const auto at = m_cells.find(Key(i, j, k));
                    if (at == m_cells.end()) continue;
                    for (uint32_t t : at->second)
                        if (ask(t)) return true;
                }
        return false;
    }

private:
    static constexpr int64_t kManyCells = 64;

    static uint64_t Key(int64_t i, int64_t j, int64_t k)
    {
        return (uint64_t(i) & 0x1fffff) << 42 | (uint64_t(j) & 0x1fffff) << 21 | (uint64_t(k) & 0x1fffff);
    }

    // The cells the box lo..hi spans; false when a side is no number or beyond the grid.
    bool Cells(const T* lo, const T* hi, int64_t* a, int64_t* b) const
    {
        for (int d = 0; d < 3; ++d) {
            const double l = std::floor(double(lo[d]) / m_cell), h = std::floor(double(hi[d]) / m_cell);
            if (!(l >= -1e6 && h <= 1e6 && l <= h)) return false;
            a[d] = int64_t(l);
            b[d] = int64_t(h);
        }
        return true;
    }

    // Bins the triangles added since the last question.
    void Catch()
    {
        const size_t count = m_soup->size() / 9;
        if (count < m_binned) m_binned = count;   // cut back: the entries beyond are asked no more
        const T* values = m_soup->data();
        for (; m_binned < count; ++m_binned) {
            const T* c = values + 9 * m_binned;
            const T lo[3] = {std::min({c[0], c[3], c[6]}), std::min({c[1], c[4], c[7]}), std::min({c[2], c[5], c[8]})};
            const T hi[3] = {std::max({c[0], c[3], c[6]}), std::max({c[1], c[4], c[7]}), std::max({c[2], c[5], c[8]})};
            int64_t a[3], b[3];
            if (!Cells(lo, hi, a, b) || (b[0] - a[0] + 1) * (b[1] - a[1] + 1) * (b[2] - a[2] + 1) > kManyCells) {
                m_wide.push_back(uint32_t(m_binned));
                continue;
            }
            for (int64_t i = a[0]; i <= b[0]; ++i)
                for (int64_t j = a[1]; j <= b[1]; ++j)
                    for (int64_t k = a[2]; k <= b[2]; ++k) m_cells[Key(i, j, k)].push_back(uint32_t(m_binned));
        }
    }

    const std::vector<T>* m_soup;
    double m_cell;
    size_t m_binned = 0;
    std::unordered_map<uint64_t, std::vector<uint32_t>> m_cells;
    std::vector<uint32_t> m_wide;
};

// True when the three corners lie on one line (float corners: decided exactly, their differences
// and products being exact in double).
template <class T>
bool FlatTri(const T* a, const T* b, const T* c)
{
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    return u[1] * v[2] == u[2] * v[1] && u[2] * v[0] == u[0] * v[2] && u[0] * v[1] == u[1] * v[0];
}

// Removes the triangles of no area near the cut plane (a corner within tol of it) whose three
// distinct corners lie on one line: such a triangle (A, M, B), M between A and B, and the
// triangle (A, B, C) across its long side become (A, M, C) and (M, B, C), which keep the edges
// and the winding. They arise where a contour point or a crossing falls exactly on a straight
// side, such as a connector outline cut by a later plane, or rounds onto a side next to it.
// True when the soup holds such a triangle, whether or not it could be flipped.
template <class T>
bool FlipFlatTriangles(const CPt3D<T>& normal, const CPt3D<T>& onPlane, double tol, std::vector<T>* soup)
{
    const double nl = normal.Norm();
    if (!(nl > 0)) return false;
    auto nearPlane = [&](const T* p) {
        const double d = (double(p[0]) - onPlane.x) * normal.x + (double(p[1]) - onPlane.y) * normal.y +
                         (double(p[2]) - onPlane.z) * normal.z;
        return std::fabs(d) <= tol * nl;
    };
    auto same = [](const T* p, const T* q) { return p[0] == q[0] && p[1] == q[1] && p[2] == q[2]; };
    T* v = soup->data();
    const size_t n = soup->size() / 9;
    bool found = false;
    for (size_t t = 0; t < n; ++t) {
        T* f = v + 9 * t;
        if (!nearPlane(f) && !nearPlane(f + 3) && !nearPlane(f + 6)) continue;
        if (same(f, f + 3) || same(f + 3, f + 6) || same(f + 6, f) || !FlatTri(f, f + 3, f + 6)) continue;
        found = true;
        // The middle corner: the one from which the other two lie in opposite directions.
        int m = -1;
        for (int k = 0; k < 3 && m < 0; ++k) {
            const T* p = f + 3 * k;
            const T* a = f + 3 * ((k + 2) % 3);
            const T* b = f + 3 * ((k + 1) % 3);
            double dot = 0;
            for (int i = 0; i < 3; ++i) dot += (double(a[i]) - p[i]) * (double(b[i]) - p[i]);
            if (dot < 0) m = k;
        }
        if (m < 0) continue;
        T A[3], M[3], B[3];
        std::copy(f + 3 * ((m + 2) % 3), f + 3 * ((m + 2) % 3) + 3, A);
        std::copy(f + 3 * m, f + 3 * m + 3, M);
        std::copy(f + 3 * ((m + 1) % 3), f + 3 * ((m + 1) % 3) + 3, B);
        // The triangle across the long side holds the side A -> B.
        for (size_t u = 0; u < n; ++u) {
            T* g = v + 9 * u;
            int k = 0;
            while (k < 3 && !(same(g + 3 * k, A) && same(g + 3 * ((k + 1) % 3), B))) ++k;
            if (u == t || k == 3) continue;
            T C[3];
            std::copy(g + 3 * ((k + 2) % 3), g + 3 * ((k + 2) % 3) + 3, C);
            if (FlatTri(A, B, C)) break;
            std::copy(A, A + 3, f);
            std::copy(M, M + 3, f + 3);
            std::copy(C, C + 3, f + 6);
            std::copy(M, M + 3, g);
            std::copy(B, B + 3, g + 3);
            std::copy(C, C + 3, g + 6);
            break;
        }
    }
    return found;
}

}  // namespace

template <class T>
std::array<CPt3D<T>, 3> TurnedTri(const CPt3D<T>& a, const CPt3D<T>& b, const CPt3D<T>& c)
{
    if (b < a && b < c) return {b, c, a};
    if (c < a && c < b) return {c, a, b};
    return {a, b, c};
}

template <class T>
bool IntsecSegTriList(const CPt3D<T>* segment, const T* values, int n)
{
    if (!values || n < 9) return false;
    const CPt3D<T>& a = segment[0];
    const CPt3D<T>& b = segment[1];
    const T lo[3] = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    const T hi[3] = {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    for (int t = 0; t + 9 <= n; t += 9) {
        const T* c = values + t;
        if (TriOffBox(c, lo, hi)) continue;
        const CPt3D<T> tri[3] = {{c[0], c[1], c[2]}, {c[3], c[4], c[5]}, {c[6], c[7], c[8]}};
        CPt3D<T> x;
        if (IntsecSegPy3D(a, b, tri, 3, &x) > 0) return true;
    }
    return false;
}

template <class T>
bool GenConnFace(const CMesh<T>& mesh, bool solid, T depth, const CPt3D<T>& unitNormal,
                 const CPt3D<T>& centre, std::vector<CPt3D<T>>& outline, std::vector<T>* soup,
                 std::type_identity_t<CHeldTriangles<T>*> held, std::type_identity_t<CHeldTriangles<T>*> soupIndex)
{
    const size_t n = outline.size();
    if (n < 3) return false;
    const double b = solid ? 0.9 * depth : double(depth);
    const double g = DotProduct(CrossProduct(outline[1] - outline[0], outline[2] - outline[0]), unitNormal);
    const double e = (mesh.normalOutward ? 1.0 : -1.0) * (solid ? 1.0 : -1.0) * depth;
    if (g * e > 0) std::reverse(outline.begin(), outline.end());
    const int kind = mesh.connType;
    double w = (kind >= 1 && kind <= 6) ? double(mesh.connGap) : 0.0;
    if (kind == 7 || kind == 8) w = -0.8 * (outline[0] - centre).Norm();
    if (solid) w *= 0.9;
    std::vector<CPt3D<T>> far(n);
    for (size_t i = 0; i < n; ++i) {
        const CPt3D<T> d = outline[i] - centre;
        const double l = d.Norm();
        const CPt3D<T> o = l > 0 ? Scaled(d, w / l) : d;
        far[i] = outline[i] + Scaled(unitNormal, b) + o;
    }
    if (!solid) {
        const T* values = soup->data();
        const int count = int(std::min<size_t>(soup->size(), size_t(INT32_MAX)));
        auto crosses = [&](const CPt3D<T>* seg) {
            const T lo[3] = {std::min(seg[0].x, seg[1].x), std::min(seg[0].y, seg[1].y), std::min(seg[0].z, seg[1].z)};
            const T hi[3] = {std::max(seg[0].x, seg[1].x), std::max(seg[0].y, seg[1].y), std::max(seg[0].z, seg[1].z)};
            const auto meets = [&](const T* c) { return IntsecSegTriList(seg, c, 9); };
            if (soupIndex ? soupIndex->Visit(lo, hi, meets) : IntsecSegTriList(seg, values, count)) return true;
            return held && held->Visit(lo, hi, meets);
        };
        for (size_t i = 0; i < n; ++i) {
            const CPt3D<T> seg[2] = {outline[i], far[i]};
            if (crosses(seg)) return false;
        }
        for (size_t i = 0; i < n; ++i) {
            const CPt3D<T> seg[2] = {far[i], far[(i + 1) % n]};
            if (crosses(seg)) return false;
        }
        // Nor may a side of the soup pass through the new walls or far end: a socket or plug
        // placed before, on an earlier cut next to this one, that the new socket would run into
        // between its edges.
        std::vector<T> faces;
        for (size_t i = 0; i < n; ++i) {
            const size_t j = (i + 1) % n;
            PutTri(&faces, outline[i], far[j], outline[j]);
            PutTri(&faces, outline[i], far[i], far[j]);
        }
        for (size_t k = 1; k + 1 < n; ++k) PutTri(&faces, far[0], far[k + 1], far[k]);
        T lo[3] = {faces[0], faces[1], faces[2]}, hi[3] = {faces[0], faces[1], faces[2]};
        for (size_t i = 3; i < faces.size(); ++i) {
            lo[i % 3] = std::min(lo[i % 3], faces[i]);
            hi[i % 3] = std::max(hi[i % 3], faces[i]);
        }
        auto sideCrosses = [&](const T* c) {
            if (TriOffBox(c, lo, hi)) return false;
            for (int k = 0; k < 3; ++k) {
                const int m = (k + 1) % 3;
                const CPt3D<T> seg[2] = {{c[3 * k], c[3 * k + 1], c[3 * k + 2]},
                                         {c[3 * m], c[3 * m + 1], c[3 * m + 2]}};
                if (IntsecSegTriList(seg, faces.data(), int(faces.size()))) return true;
            }
            return false;
        };
        if (soupIndex) {
            if (soupIndex->Visit(lo, hi, sideCrosses)) return false;
        } else {
            for (int t = 0; t + 9 <= count; t += 9)
                if (sideCrosses(values + t)) return false;
        }
        if (held && held->Visit(lo, hi, sideCrosses)) return false;
    }
    if (solid && (kind == 4 || kind == 5)) {
        const CPt3D<T> lift = Scaled(unitNormal, 0.1 * b);
        const CPt3D<T> c1 = centre + lift;
        for (size_t i = 0; i < n; ++i) {
            const size_t h = (i + n - 1) % n, j = (i + 1) % n;
            const CPt3D<T> m1 = Scaled(outline[i] + outline[h], 0.5) + lift;
            const CPt3D<T> m2 = Scaled(outline[i] + outline[j], 0.5) + lift;
            PutTri(soup, outline[i], m1, far[i]);
            PutTri(soup, m1, c1, far[i]);
            PutTri(soup, outline[i], far[i], m2);
            PutTri(soup, m2, far[i], c1);
            PutTri(soup, outline[i], m2, outline[j]);
        }
        return true;
    }
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        PutTri(soup, outline[i], far[j], outline[j]);
        PutTri(soup, outline[i], far[i], far[j]);
    }
    for (size_t k = 1; k + 1 < n; ++k) PutTri(soup, far[0], far[k + 1], far[k]);
    return true;
}

template <class T>
T GetSurfZ(const CPt2D<T>& point, const CRing2D<T>& ring, const std::vector<std::vector<T>>& heights)
{
    double sum = 0, weight = 0;
    for (int r = -1; r < ring.CountIRim(); ++r) {
        const std::vector<CPt2D<T>>& rim = r < 0 ? ring.ORim() : ring.IRim(r);
        if (size_t(r + 1) >= heights.size()) break;
        const std::vector<T>& hz = heights[size_t(r + 1)];
        for (size_t k = 0; k < rim.size() && k < hz.size(); ++k) {
            const double dx = double(rim[k].x) - point.x, dy = double(rim[k].y) - point.y;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d == 0) return hz[k];
            sum += hz[k] / (d * d);
            weight += 1 / (d * d);
        }
    }
    return weight > 0 ? T(sum / weight) : T(0);
}

template <class T>
void GenSurfPos(char* mask, int w, int h, T, const CRect<T>&, std::vector<CPt2D<int>>* positions)
{
    positions->clear();
    if (w < 5 || h < 5) return;
    auto at = [&](int i, int j) { return mask[size_t(j) * size_t(w) + size_t(i)]; };
    for (int j = 2; j <= h - 3; ++j)
        for (int i = 2; i <= w - 3; ++i) {
            if (at(i, j) == 1 && at(i - 1, j) == 1 && at(i + 1, j) == 1 && at(i, j - 1) == 1 && at(i, j + 1) == 1 &&
                at(i - 1, j - 1) > 0 && at(i + 1, j - 1) > 0 && at(i - 1, j + 1) > 0 && at(i + 1, j + 1) > 0) {
                positions->emplace_back(i, j);
                mask[size_t(j) * size_t(w) + size_t(i)] = 0;
            }
        }
}

template <class T>
void GenConnPos(const CMesh<T>& mesh, const char* mask, int w, int h, T size, const CRect<T>& rect,
                const std::vector<CPt3D<T>>& placed, std::vector<CPt2D<int>>* positions)
{
    positions->clear();
    if (w < 5 || h < 5) return;
    std::vector<int64_t> dist(size_t(w) * size_t(h));
    const CRect<int> region(0, 0, w, h);
    ImgDistTrans(mask, w, h, region, dist.data(), w, h, region, binder2nd<std::greater<char>>(std::greater<char>(), 0));
    auto at = [&](int i, int j) { return mask[size_t(j) * size_t(w) + size_t(i)]; };
    const int spacing = mesh.connCount;
    struct SCand { int i, j, value; int64_t near; };
    std::vector<SCand> cands;
    for (int j = 2; j <= h - 3; ++j)
        for (int i = 2; i <= w - 3; ++i) {
            if (!(at(i, j) == 1 && at(i - 1, j) == 1 && at(i + 1, j) == 1 && at(i, j - 1) == 1 && at(i, j + 1) == 1 &&
                  at(i - 1, j - 1) > 0 && at(i + 1, j - 1) > 0 && at(i - 1, j + 1) > 0 && at(i + 1, j + 1) > 0))
                continue;
            if (!placed.empty()) {
                const double k = spacing == 1 ? double(placed.size() + 3) : double(spacing);
                const double px = (double(i) + rect.left) * size, py = (double(j) + rect.top) * size;
                bool tooClose = false;
                for (const CPt3D<T>& q : placed) {
                    const double dx = px - q.x, dy = py - q.y;
                    if (dx * dx + dy * dy < k * k * double(q.z) * q.z) { tooClose = true; break; }
                }
                if (tooClose) continue;
            }
            cands.push_back({i, j, int(uint32_t(uint64_t(dist[size_t(j) * size_t(w) + size_t(i)]))), INT64_MAX});
        }
    if (cands.empty()) return;
    size_t best = 0;
    for (size_t c = 1; c < cands.size(); ++c)
        if (cands[c].value > cands[best].value) best = c;
    while (true) {
        const SCand chosen = cands[best];
        positions->emplace_back(chosen.i, chosen.j);
        cands.erase(cands.begin() + std::ptrdiff_t(best));
        if (cands.empty()) return;
        for (SCand& c : cands) {
            const int64_t di = c.i - chosen.i, dj = c.j - chosen.j;
            c.near = std::min(c.near, di * di + dj * dj);
        }
        const int64_t k = spacing == 1 ? int64_t(placed.size() + positions->size() + 2) : int64_t(spacing);
        best = 0;
        for (size_t c = 1; c < cands.size(); ++c)
            if (cands[c].near > cands[best].near) best = c;
        if (cands[best].near <= k * k) return;
    }
}

namespace {

// True when the outline (closed) meets the material of one of the rings: a point of it inside a
// ring's outer rim and outside its holes, or an edge of it crossing a rim.
template <class T>
bool MeetsRings(const std::vector<CPt2D<T>>& outline, const std::vector<CRing2D<T>>& rings)
{
    const int n = int(outline.size());
    for (const CRing2D<T>& r : rings) {
        const auto& o = r.ORim();
        if (o.size() < 3) continue;
        if (PolyInPolygon(outline.data(), n, true, o.data(), int(o.size())) == 2) return true;
        if (PointInPolygon(o[0], outline.data(), n) != 0) return true;
        bool inside = false;
        for (const CPt2D<T>& p : outline) inside = inside || PointInPolygon(p, o.data(), int(o.size())) != 0;
        if (!inside) continue;
        bool inHole = false;
        for (int h = 0; h < r.CountIRim() && !inHole; ++h) {
            const auto& hole = r.IRim(h);
            if (hole.size() < 3) continue;
            const int in = PolyInPolygon(outline.data(), n, true, hole.data(), int(hole.size()));
            if (in == 2) return true;
            inHole = in == 1;
        }
        if (!inHole) return true;
    }
    return false;
}

// Turns the triangles of a soup outward when they enclose a negative volume: a dowel is a solid
// of its own, whatever way the cap it was made for runs.
template <class T>
void DowelOutward(std::vector<T>* soup)
{
    double volume = 0;
    for (size_t i = 0; i + 8 < soup->size(); i += 9) {
        const T* t = soup->data() + i;
        volume += Volume(CPt3D<T>(), CPt3D<T>(t[0], t[1], t[2]), CPt3D<T>(t[3], t[4], t[5]), CPt3D<T>(t[6], t[7], t[8]));
    }
    if (!(volume < 0)) return;
    for (size_t i = 0; i + 8 < soup->size(); i += 9)
        std::swap_ranges(soup->begin() + std::ptrdiff_t(i + 3), soup->begin() + std::ptrdiff_t(i + 6),
                         soup->begin() + std::ptrdiff_t(i + 6));
}

}  // namespace

template <class T>
void GenConnOneRing(const CMesh<T>& mesh, const CPt3D<T>& unitNormal, const T* inverse, T z0,
                    CRing2D<T>* ring, std::vector<std::vector<T>>* heights, CContourSet<T>* firstCap,
                    CContourSet<T>* secondCap, std::vector<T>* first, std::vector<T>* second,
                    std::type_identity_t<std::vector<T>*> dowel,
                    std::type_identity_t<CHeldTriangles<T>* const*> held, const std::vector<CRing2D<T>>* others,
                    std::type_identity_t<CHeldTriangles<T>* const*> soupIndex)
{
    auto heldOf = [&](const std::vector<T>* soup) -> CHeldTriangles<T>* {
        return !held ? nullptr : (soup == first ? held[0] : held[1]);
    };
    auto indexOf = [&](const std::vector<T>* soup) -> CHeldTriangles<T>* {
        return !soupIndex ? nullptr : (soup == first ? soupIndex[0] : soupIndex[1]);
    };
    const double area = ring->Area();
    if (area == 0) return;
    const int kind = mesh.connType;
    double minSize, S;
    if (IsPlug(kind)) {
        minSize = 0.05 * mesh.connSize;
        S = std::min(double(mesh.connSize), std::sqrt(area) / 5);
    } else {
        minSize = S = mesh.connSize;
    }
    int n, divisions;
    double factor;
    ShapeOf(mesh.connShape, &n, &divisions, &factor);
    double F = 0;
    std::vector<CPt3D<T>> placed;
    auto maskOf = [&](double cell, std::vector<char>* mask, int* w, int* h, CRect<T>* rect) {
        CRing2D<T> copy = *ring;
        copy.Rescale(1 / cell, 1 / cell, CPt2D<T>(0, 0));
        *rect = copy.BoundingRect();
        copy.Offset(-rect->left, -rect->top);
        const double ew = double(rect->right) - rect->left + 2, eh = double(rect->bottom) - rect->top + 2;
        // A ring more than a thousand connector sizes across gets no connectors on this pass: its
        // grid would cost more than any placement is worth.
        if (!(ew < 1024 && eh < 1024)) return false;
        *w = int(ew);
        *h = int(eh);
        mask->assign(size_t(*w) * size_t(*h), 0);
        ImgMaskRing(mask->data(), *w, *h, CRect<int>(0, 0, *w, *h), copy);
        return true;
    };
    std::vector<char> mask;
    std::vector<CPt2D<int>> positions;
    while (S >= minSize && S >= 0 && S > 0) {
        int w = 0, h = 0;
        CRect<T> rect;
        if (maskOf(S, &mask, &w, &h, &rect)) {
            GenConnPos(mesh, mask.data(), w, h, T(S), rect, placed, &positions);
            const double r = factor * S, t = mesh.connLength;
            const double D = mesh.connParam * S;
            for (const CPt2D<int>& pos : positions) {
                const T X = T((pos.x + double(rect.left)) * S), Y = T((pos.y + double(rect.top)) * S);
                const T z = heights ? GetSurfZ(CPt2D<T>(X, Y), *ring, *heights) : z0;
                const CPt3D<T> C = Apply(inverse, CPt3D<T>(X, Y, z));
                std::vector<CPt3D<T>> out1(static_cast<size_t>(n)), out2(static_cast<size_t>(n));
                std::vector<CPt2D<T>> keep(static_cast<size_t>(n));
                for (int k = 0; k < n; ++k) {
                    const double a = k * 2 * M_PI / divisions;
                    const double ca = std::cos(a), sa = std::sin(a);
                    const double r1 = r - t, r2 = r + t, r3 = r + std::fabs(t);
                    out1[size_t(k)] = Apply(inverse, CPt3D<T>(T(X + r1 * ca), T(Y + r1 * sa), z));
                    out2[size_t(k)] = Apply(inverse, CPt3D<T>(T(X + r2 * ca), T(Y + r2 * sa), z));
                    keep[size_t(k)] = CPt2D<T>(T(X + r3 * ca), T(Y + r3 * sa));
                }
                // Where the caps of shells that overlap cover each other, a socket sunk from one
                // would be filled by the other shell: no connector there.
                if (others && MeetsRings(keep, *others)) continue;
                // Sockets and holes take the outline grown by the tolerance, plugs and dowels the
                // one shrunk by it, whichever part carries them: a positive tolerance is play.
                std::vector<CPt3D<T>>& socketLine = out2;
                std::vector<CPt3D<T>>& solidLine = out1;
                if (IsPlug(kind)) {
                    std::vector<T>* socketSoup = D > 0 ? first : second;
                    std::vector<T>* plugSoup = D > 0 ? second : first;
                    int halve = 1;
                    if (!GenConnFace(mesh, false, T(D), unitNormal, C, socketLine, socketSoup, heldOf(socketSoup),
                                     indexOf(socketSoup))) {
                        halve = 2;
                        if (!GenConnFace(mesh, false, T(D / 2), unitNormal, C, socketLine, socketSoup,
                                         heldOf(socketSoup), indexOf(socketSoup)))
                            continue;
                    }
                    GenConnFace(mesh, true, T(D / halve), unitNormal, C, solidLine, plugSoup);
                    firstCap->push_back(D > 0 ? socketLine : solidLine);
                    secondCap->push_back(D > 0 ? solidLine : socketLine);
                } else if (IsDowel(kind)) {
                    const size_t before = first->size();
                    if (!GenConnFace(mesh, false, T(std::fabs(D)), unitNormal, C, socketLine, first, heldOf(first),
                                     indexOf(first)))
                        continue;
                    if (!GenConnFace(mesh, false, T(-std::fabs(D)), unitNormal, C, socketLine, second,
                                     heldOf(second), indexOf(second))) {
                        first->resize(before);
                        continue;
                    }
                    if (dowel && dowel->empty()) {
                        GenConnFace(mesh, true, T(std::fabs(D)), unitNormal, C, solidLine, dowel);
                        GenConnFace(mesh, true, T(-std::fabs(D)), unitNormal, C, solidLine, dowel);
                        DowelOutward(dowel);
                    }
                    firstCap->push_back(socketLine);
                    secondCap->push_back(socketLine);
                } else if (IsHole(kind)) {
                    if (!GenConnFace(mesh, false, T(std::fabs(D)), unitNormal, C, socketLine, first, heldOf(first),
                                     indexOf(first)))
                        continue;
                    firstCap->push_back(socketLine);
                } else {
                    return;
                }
                ring->AddIRim(keep);
                if (heights) heights->push_back(std::vector<T>(size_t(n), z));
                placed.emplace_back(X, Y, T(S));
                if (F == 0) F = S;
            }
        }
        S = 0.9 * S;
        if (!IsPlug(kind) || S < 0.5 * F) break;
    }
    if (!heights) return;
    // Curved caps: small triangles on the interpolated surface, left open in the cap
    // triangulation and filled by themselves, so the caps follow the rim heights.
    const double extent = std::max({double(mesh.box.x1) - mesh.box.x0, double(mesh.box.y1) - mesh.box.y0,
                                    double(mesh.box.z1) - mesh.box.z0});
    const double step = extent / 100;
    if (!(step > 0)) return;
    int w = 0, h = 0;
    CRect<T> rect;
    if (!maskOf(step, &mask, &w, &h, &rect)) return;
    GenSurfPos(mask.data(), w, h, T(step), rect, &positions);
    const double sign = mesh.normalOutward ? 1.0 : -1.0;
    for (const CPt2D<int>& pos : positions) {
        const double X = (pos.x + double(rect.left)) * step, Y = (pos.y + double(rect.top)) * step;
        CPt3D<T> tri[3];
        for (int k = 0; k < 3; ++k) {
            const double a = k * 2.0943951023931953;
            const T px = T(X + 0.707 * step * std::cos(a)), py = T(Y + 0.707 * step * std::sin(a));
            tri[k] = Apply(inverse, CPt3D<T>(px, py, GetSurfZ(CPt2D<T>(px, py), *ring, *heights)));
        }
        firstCap->push_back({tri[0], tri[1], tri[2]});
        secondCap->push_back({tri[0], tri[1], tri[2]});
        if (DotProduct(CrossProduct(tri[1] - tri[0], tri[2] - tri[0]), unitNormal) * sign > 0) std::swap(tri[0], tri[2]);
        PutTri(first, tri[0], tri[1], tri[2]);
        PutTri(second, tri[2], tri[1], tri[0]);
    }
}

template <class T>
void GenConnector(const CMesh<T>& mesh, const CPt3D<T>& normal, const CContourSet<T>& contours,
                  CContourSet<T>* firstCap, CContourSet<T>* secondCap, std::vector<T>* first,
                  std::vector<T>* second, std::type_identity_t<std::vector<T>*> dowel,
                  std::type_identity_t<CHeldTriangles<T>* const*> held)
{
    firstCap->clear();
    secondCap->clear();
    if (!HasConnectors(mesh) || contours.empty()) return;
    // The cap frame: the rotation about N x z that turns N onto +z.
    const CPt3D<T>& N = normal;
    double ux = N.y, uy = -N.x, uz = 0;
    if (std::fabs(N.z) > 1e6 * std::fabs(N.x) && std::fabs(N.z) > 1e6 * std::fabs(N.y)) {
        ux = 1;
        uy = 0;
    } else {
        const double l = std::sqrt(ux * ux + uy * uy);
        if (l > 0) { ux /= l; uy /= l; }
    }
    const double theta = std::atan2(std::sqrt(double(N.x) * N.x + double(N.y) * N.y), double(N.z));
    // A value that only the rounding of theta keeps from 0 (a cut at 90 degrees) is 0: the
    // connector outlines then lie in the cut plane itself, not 6e-17 of the way out of it.
    auto exact = [](double v) { return std::fabs(v) < 0x1p-40 ? 0.0 : v; };
    const double c = exact(std::cos(theta)), s = exact(std::sin(theta)), t = 1 - c;
    const T R[9] = {T(ux * ux * t + c),      T(ux * uy * t - uz * s), T(ux * uz * t + uy * s),
                        T(ux * uy * t + uz * s), T(uy * uy * t + c),      T(uy * uz * t - ux * s),
                        T(ux * uz * t - uy * s), T(uy * uz * t + ux * s), T(uz * uz * t + c)};
    std::vector<std::vector<CPt2D<T>>> flat;
    std::vector<std::vector<T>> heightOf;
    std::vector<char> curved;
    for (const std::vector<CPt3D<T>>& contour : contours) {
        if (contour.empty()) continue;
        flat.emplace_back();
        heightOf.emplace_back();
        double sz = 0, sz2 = 0;
        for (const CPt3D<T>& p : contour) {
            const CPt3D<T> q = Apply(R, p);
            flat.back().emplace_back(q.x, q.y);
            heightOf.back().push_back(q.z);
            sz += q.z;
            sz2 += double(q.z) * q.z;
        }
        const double m = double(contour.size());
        const double variance = (sz2 - sz * sz / m) / m;
        double a2 = 0;
        if (contour.size() >= 3) {
            const CPt3D<T> un = NormalVector(contour.data(), int(contour.size()));
            double ax = 0, ay = 0, az = 0;
            for (size_t k = 0; k < contour.size(); ++k) {
                const CPt3D<T>& p = contour[k];
                const CPt3D<T>& q = contour[(k + contour.size() - 1) % contour.size()];
                ax += double(q.y) * p.z - double(q.z) * p.y;
                ay += double(q.z) * p.x - double(q.x) * p.z;
                az += double(q.x) * p.y - double(q.y) * p.x;
            }
            a2 = std::fabs(un.x * ax + un.y * ay + un.z * az);
        }
        curved.push_back(1e6 * variance > a2 ? 1 : 0);
    }
    const double nl = N.Norm();
    const CPt3D<T> unit = nl > 0 ? Scaled(N, 1 / nl) : N;
    T inverse[9];
    if (!MatInverse(R, inverse, 3)) return;
    std::vector<CRing2D<T>> rings;
    std::vector<std::vector<int>> loops;
    std::vector<std::vector<CPt2D<T>>> taken = flat;
    GenerateRing(&taken, std::vector<bool>(flat.size(), true), &rings, &loops);
    // Rings that overlap (the sections of shells that cross or lie in each other) keep their
    // connectors out of each other. The rings whose boxes meet are found on a box grid: a cut
    // through thousands of shells has thousands of rings.
    const std::vector<CRing2D<T>> whole = rings;
    // The soups' triangles binned on cubes of a 256th of the model's extent.
    const double extent = std::max({double(mesh.box.x1) - mesh.box.x0, double(mesh.box.y1) - mesh.box.y0,
                                    double(mesh.box.z1) - mesh.box.z0});
    CSoupIndex<T> firstIndex(first, extent / 256), secondIndex(second, extent / 256);
    CHeldTriangles<T>* const soupIndex[2] = {&firstIndex, &secondIndex};
    // A box with a side that is no number meets every box, as the grid finds.
    std::vector<SBox3D> reach(whole.size());
    for (size_t r = 0; r < whole.size(); ++r) {
        const CRect<T> b = whole[r].BoundingRect();
        reach[r].Add(b.left, b.top, 0);
        reach[r].Add(b.right, b.bottom, 0);
    }
    CBoxGrid grid;
    grid.Build(reach);
    std::vector<int> overlapping;
    for (size_t r = 0; r < rings.size() && r < loops.size(); ++r) {
        if (loops[r].empty()) continue;
        std::vector<std::vector<T>> heights;
        for (int li : loops[r]) heights.push_back(heightOf[size_t(li)]);
        const T z0 = heights[0].empty() ? T(0) : heights[0][0];
        const bool isCurved = curved[size_t(loops[r][0])] != 0;
        grid.Query(reach[r], &overlapping);
        std::vector<CRing2D<T>> others;
        for (int o : overlapping)
            if (size_t(o) != r) others.push_back(whole[size_t(o)]);
        GenConnOneRing(mesh, unit, inverse, z0, &rings[r], isCurved ? &heights : nullptr, firstCap, secondCap, first,
                       second, dowel, held, others.empty() ? nullptr : &others, soupIndex);
    }
}

template <class T>
bool HasConnectors(const CMesh<T>& mesh)
{
    return mesh.connType != CONNECTOR_NONE && mesh.connParam != 0 && mesh.connSize > 0;
}

template <class T>
double CapTolerance(const CMesh<T>& mesh)
{
    return 1e-6 * std::max({double(mesh.box.x1) - mesh.box.x0, double(mesh.box.y1) - mesh.box.y0,
                            double(mesh.box.z1) - mesh.box.z0});
}

template <class T>
void CapContours(const CMesh<T>& mesh, const CContourSet<T>& input, CContourSet<T>* contours, CWeldList<T>* welded,
                 std::vector<int>* kept)
{
    contours->clear();
    welded->clear();
    if (kept) kept->clear();
    const double tol = CapTolerance(mesh);
    // The welds as sets of points, each held by one of them (the root): a weld joins the set of
    // the point welded to the set of the point it goes to. A contour that comes back to a point
    // (the first point again before the end, where a plane meets a cap's rim) could otherwise
    // weld a point it keeps, or weld two points each to the other, and the caps and the parts
    // would take different points there.
    std::map<CPt3D<T>, CPt3D<T>> parent;
    auto root = [&](CPt3D<T> p) {
        for (auto at = parent.find(p); at != parent.end() && at->second != p; at = parent.find(p)) p = at->second;
        return p;
    };
    auto weld = [&](const CPt3D<T>& from, const CPt3D<T>& to) {
        const CPt3D<T> a = root(from), b = root(to);
        if (a != b) parent[a] = b;
    };
    CContourSet<T> chosen;
    std::vector<int> chosenInput;
    for (size_t ci = 0; ci < input.size(); ++ci) {
        const std::vector<CPt3D<T>>& c = input[ci];
        if (c.empty()) continue;
        std::vector<CPt3D<T>> points;
        const size_t n = c.size() > 1 && c.front() == c.back() ? c.size() - 1 : c.size();
        for (size_t k = 0; k < n; ++k) {
            if (!points.empty() && (c[k] - points.back()).Norm() <= tol && c[k] != points.back()) {
                weld(c[k], points.back());
                continue;
            }
            if (!points.empty() && c[k] == points.back()) continue;
            points.push_back(c[k]);
        }
        while (points.size() > 1 && (points.back() - points.front()).Norm() <= tol) {
            if (points.back() != points.front()) weld(points.back(), points.front());
            points.pop_back();
        }
        if (points.size() < 3) continue;
        chosen.push_back(std::move(points));
        chosenInput.push_back(int(ci));
    }
    // Every welded point goes to its set's root, in the contours as in the parts.
    for (const auto& [p, up] : parent)
        if (up != p) welded->emplace_back(p, root(p));
    for (size_t i = 0; i < chosen.size(); ++i) {
        std::vector<CPt3D<T>> points;
        for (const CPt3D<T>& p : chosen[i]) {
            const CPt3D<T> q = root(p);
            if (points.empty() || q != points.back()) points.push_back(q);
        }
        while (points.size() > 1 && points.back() == points.front()) points.pop_back();
        if (points.size() < 3) continue;
        contours->push_back(std::move(points));
        if (kept) kept->push_back(chosenInput[i]);
    }
    std::sort(welded->begin(), welded->end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

template <class T>
std::vector<signed char> ContourTurns(const CMesh<T>& mesh, const CPt3D<T>& normal, const CContourSet<T>& contours,
                                      const std::vector<std::vector<int>>& faces)
{
    std::vector<signed char> turns(contours.size(), 0);
    const double N[3] = {double(normal.x), double(normal.y), double(normal.z)};
    for (size_t c = 0; c < contours.size() && c < faces.size(); ++c) {
        const std::vector<CPt3D<T>>& points = contours[c];
        double sum = 0, size = 0;
        for (size_t k = 0; k + 1 < points.size() && k < faces[c].size(); ++k) {
            const int f = faces[c][k];
            if (f < 0 || size_t(f) >= mesh.faces.size()) continue;
            const typename CMesh<T>::SFace& face = mesh.faces[size_t(f)];
            const CPt3D<T> a = mesh.Corner(face, 0), b = mesh.Corner(face, 1), e = mesh.Corner(face, 2);
            const double u[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
            const double v[3] = {double(e.x) - a.x, double(e.y) - a.y, double(e.z) - a.z};
            const double nf[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
            const double d[3] = {double(points[k + 1].x) - points[k].x, double(points[k + 1].y) - points[k].y,
                                 double(points[k + 1].z) - points[k].z};
            // Left of the step seen from the normal's side: normal x step.
            const double left[3] = {N[1] * d[2] - N[2] * d[1], N[2] * d[0] - N[0] * d[2], N[0] * d[1] - N[1] * d[0]};
            const double term = left[0] * nf[0] + left[1] * nf[1] + left[2] * nf[2];
            sum -= term;
            size += std::fabs(term);
        }
        // Only faces that agree tell: steps along faces of other windings (an edge of several
        // shells, faces in the plane) leave the contour untold.
        if (std::fabs(sum) >= 0.99 * size) turns[c] = sum > 0 ? 1 : (sum < 0 ? -1 : 0);
    }
    return turns;
}

template <class T>
bool WeldedPoint(const CWeldList<T>& welded, const CPt3D<T>& p, CPt3D<T>* to)
{
    auto find = [&welded](const CPt3D<T>& q) {
        const auto at = std::lower_bound(welded.begin(), welded.end(), q,
                                         [](const auto& w, const CPt3D<T>& r) { return w.first < r; });
        return at != welded.end() && at->first == q ? at : welded.end();
    };
    auto at = find(p);
    if (at == welded.end()) return false;
    // Follow chains of welds to their kept point.
    *to = at->second;
    for (int hop = 0; hop < 8; ++hop) {
        const auto next = find(*to);
        if (next == welded.end()) break;
        *to = next->second;
    }
    return true;
}

template <class T>
void WeldSoup(const CWeldList<T>& welded, std::vector<T>* soup)
{
    if (welded.empty()) return;
    for (size_t i = 0; i + 2 < soup->size(); i += 3) {
        CPt3D<T> to;
        if (!WeldedPoint(welded, CPt3D<T>((*soup)[i], (*soup)[i + 1], (*soup)[i + 2]), &to)) continue;
        (*soup)[i] = to.x;
        (*soup)[i + 1] = to.y;
        (*soup)[i + 2] = to.z;
    }
}

namespace {

// Whether the first part's cap runs against the contours: the Newell normal of the longest one
// against the cut normal, as the mesh is wound.
template <class T>
bool CapReversed(const CMesh<T>& mesh, const CPt3D<T>& normal, const CContourSet<T>& contours)
{
    size_t longest = 0;
    for (size_t i = 1; i < contours.size(); ++i)
        if (contours[i].size() > contours[longest].size()) longest = i;
    const std::vector<CPt3D<T>>& ref = contours[longest];
    double nx = 0, ny = 0, nz = 0;
    for (size_t k = 0; k < ref.size(); ++k) {
        const CPt3D<T>& p = ref[(k + ref.size() - 1) % ref.size()];
        const CPt3D<T>& q = ref[k];
        nx += (double(p.z) + q.z) * (double(p.y) - q.y);
        ny += (double(p.x) + q.x) * (double(p.z) - q.z);
        nz += (double(p.y) + q.y) * (double(p.x) - q.x);
    }
    const double nl = std::sqrt(nx * nx + ny * ny + nz * nz);
    const double dot = nl > 0 ? (nx * normal.x + ny * normal.y + nz * normal.z) / nl : 0.0;
    const double s = (mesh.normalOutward ? 1.0 : -1.0) * dot;
    return !(s < 0);
}

}  // namespace

template <class T>
bool CapCut(const CMesh<T>& mesh, bool connectors, const CPt3D<T>& normal, const CContourSet<T>& contours,
            std::vector<T>* first, std::vector<T>* second, std::type_identity_t<std::vector<T>*> dowel,
            std::type_identity_t<CHeldTriangles<T>* const*> held, bool* mended, const std::vector<signed char>* turns,
            bool* fanned)
{
    // A contour that crosses itself, between its points or at one, is capped by a fan of its own
    // points (CrossingCapFan), without connectors; the others as below. A cut whose parts are held
    // elsewhere is made again with the soups holding the whole parts, which the fan may cancel
    // triangles of.
    {
        const int axis = DominantAxis(normal);
        size_t i = 0, j = 0;
        double t = 0;
        std::vector<char> crossing(contours.size(), 0);
        for (size_t c = 0; c < contours.size(); ++c)
            crossing[c] =
                ContourCrossing(contours[c], axis, &i, &j, &t) || ContourPassesThroughItself(contours[c], axis);
        if (std::find(crossing.begin(), crossing.end(), 1) != crossing.end()) {
            if (held) {
                if (mended) *mended = true;
                return true;
            }
            CContourSet<T> rest;
            std::vector<signed char> restTurns;
            std::vector<CPt3D<T>> fans;
            const bool told = turns && turns->size() == contours.size();
            const bool reversedAll = CapReversed(mesh, normal, contours);
            bool allFanned = true;
            for (size_t c = 0; c < contours.size() && allFanned; ++c) {
                if (!crossing[c]) {
                    rest.push_back(contours[c]);
                    if (told) restTurns.push_back((*turns)[c]);
                    continue;
                }
                // The first part's cap runs the contour as the faces along it ask.
                const signed char turn = told ? (*turns)[c] : 0;
                std::vector<CPt3D<T>> rim = contours[c];
                if (turn == 0 ? reversedAll : turn > 0) std::reverse(rim.begin(), rim.end());
                allFanned = CrossingCapFan(rim, axis, &fans);
            }
            if (allFanned) {
                if (fanned) *fanned = true;
                bool cancelled = AppendCap(fans, false, first);
                cancelled = AppendCap(fans, true, second) || cancelled;
                bool restMended = false;
                if (!rest.empty() && !CapCut(mesh, connectors, normal, rest, first, second, dowel, held, &restMended,
                                             told ? &restTurns : nullptr))
                    return false;
                if (rest.empty())
                    for (std::vector<T>* soup : {first, second})
                        restMended = FlipFlatTriangles(normal, contours[0][0], CapTolerance(mesh), soup) || restMended;
                if (mended) *mended = cancelled || restMended;
                return true;
            }
        }
    }
    if (mended) *mended = false;
    if (contours.empty()) return true;
    const double tol = CapTolerance(mesh);
    CContourSet<T> firstCap, secondCap;
    if (connectors) {
        // A region whose faces wind its rim against the cap's turn (a lobe wound inward in a shell
        // of a self-crossing section) takes no connector: its plug would stand in the wrong part.
        CContourSet<T> placed;
        const bool told = turns && turns->size() == contours.size();
        const bool turnedAll = told && CapReversed(mesh, normal, contours);
        bool against = false;
        for (size_t c = 0; told && c < contours.size() && !against; ++c)
            against = (*turns)[c] != 0 && ((*turns)[c] > 0) != turnedAll;
        if (against) {
            std::vector<CRing2D<T>> rims;
            std::vector<std::vector<int>> rimContours;
            ContoursToRings(contours, std::vector<bool>(contours.size(), true), &rims, &rimContours);
            for (const std::vector<int>& ring : rimContours) {
                if (ring.empty() || ring[0] < 0 || size_t(ring[0]) >= contours.size()) continue;
                const signed char t = (*turns)[size_t(ring[0])];
                if (t != 0 && (t > 0) != turnedAll) continue;
                for (int c : ring)
                    if (c >= 0 && size_t(c) < contours.size()) placed.push_back(contours[size_t(c)]);
            }
        }
        if (!against || !placed.empty())
            GenConnector(mesh, normal, against ? placed : contours, &firstCap, &secondCap, first, second, dowel, held);
    }
    size_t longest = 0;
    for (size_t i = 1; i < contours.size(); ++i)
        if (contours[i].size() > contours[longest].size()) longest = i;
    const std::vector<CPt3D<T>>& ref = contours[longest];
    // Every contour turned alike, as the longest one asks (reversed: reversed on the first cap).
    const bool reversed = CapReversed(mesh, normal, contours);
    const size_t connectorRims[2] = {firstCap.size(), secondCap.size()};
    auto appendContours = [&](CContourSet<T>* cap, bool reverse) {
        for (const std::vector<CPt3D<T>>& c : contours) {
            cap->push_back(c);
            if (reverse) std::reverse(cap->back().begin(), cap->back().end());
        }
    };
    appendContours(&firstCap, reversed);
    // Where the faces' winding of a contour disagrees with the nesting, every contour is turned
    // as its faces ask and the regions follow the turns.
    std::vector<char> ownTurn;
    std::vector<CRing2D<T>> rings;
    std::vector<std::vector<int>> ringContours;
    bool ringsMade = false;
    if (turns && turns->size() == contours.size()) {
        ContoursToRings(firstCap, std::vector<bool>(firstCap.size(), true), &rings, &ringContours);
        ringsMade = true;
        std::vector<signed char> depthOdd(firstCap.size(), -1);
        for (const std::vector<int>& rims : ringContours)
            for (size_t k = 0; k < rims.size(); ++k)
                if (rims[k] >= 0 && size_t(rims[k]) < depthOdd.size()) depthOdd[size_t(rims[k])] = k > 0 ? 1 : 0;
        // A contour in no ring (a hole of a rim that crosses another) disagrees too.
        bool agrees = true;
        for (size_t c = 0; c < firstCap.size() && agrees; ++c)
            agrees = depthOdd[c] >= 0 || firstCap[c].size() < 3;
        for (size_t c = 0; c < contours.size() && agrees; ++c) {
            const signed char t = (*turns)[c];
            const signed char odd = depthOdd[connectorRims[0] + c];
            if (t != 0 && odd >= 0) agrees = ((t > 0) == reversed) == (odd == 0);
        }
        if (!agrees) {
            ownTurn.assign(firstCap.size(), 0);
            for (size_t c = 0; c < contours.size(); ++c) {
                const signed char t = (*turns)[c];
                const bool own = t == 0 ? reversed : t > 0;
                std::vector<CPt3D<T>>& rim = firstCap[connectorRims[0] + c];
                rim = contours[c];
                if (own) std::reverse(rim.begin(), rim.end());
                ownTurn[connectorRims[0] + c] = 1;
            }
        }
    }
    auto triangulate = [&](const CContourSet<T>& cap, std::vector<CPt3D<T>>* tris) {
        return ownTurn.empty() ? TriangulateCap(cap, tol, tris) : TriangulateTurnedCap(cap, ownTurn, tol, tris);
    };
    std::vector<CPt3D<T>> tris;
    const bool capped = ownTurn.empty() && ringsMade ? TriangulateRegions(firstCap, rings, ringContours, tol, &tris)
                                                     : triangulate(firstCap, &tris);
    if (!capped) {
        ReportError("CMesh::CloseCutPlane", "The cut face cannot be triangulated.");
        return false;
    }
    bool cancelled = AppendCap(tris, false, first);
    if (mesh.connLength != 0) {
        for (size_t c = 0; c < contours.size(); ++c) {
            secondCap.push_back(contours[c]);
            const bool own = ownTurn.empty() || (*turns)[c] == 0 ? reversed : (*turns)[c] > 0;
            if (!own) std::reverse(secondCap.back().begin(), secondCap.back().end());
        }
        if (!ownTurn.empty()) {
            ownTurn.assign(secondCap.size(), 0);
            for (size_t c = 0; c < contours.size(); ++c) ownTurn[connectorRims[1] + c] = 1;
        }
        if (!triangulate(secondCap, &tris)) {
            ReportError("CMesh::CloseCutPlane", "The cut face of the second part cannot be triangulated.");
            return false;
        }
        cancelled = AppendCap(tris, false, second) || cancelled;
    } else {
        cancelled = AppendCap(tris, true, second) || cancelled;
    }
    bool flat = false;
    for (std::vector<T>* soup : {first, second}) flat = FlipFlatTriangles(normal, ref[0], tol, soup) || flat;
    if (mended) *mended = cancelled || flat;
    return true;
}

template <class T>
bool CloseCutPlane(const CMesh<T>& mesh, bool connectors, const CPt3D<T>& normal,
                   const CContourSet<T>& input, std::vector<T>* first, std::vector<T>* second,
                   std::type_identity_t<std::vector<T>*> dowel, const std::vector<signed char>* turns, bool* fanned)
{
    if (input.empty()) return true;
    // The caps are made of each contour's distinct points. Points closer than the tolerance to
    // the previous one kept (where a plane grazes vertices) are welded to it, in the parts too,
    // so that ear clipping meets no near-duplicate corners.
    CContourSet<T> contours;
    CWeldList<T> welded;
    std::vector<int> kept;
    CapContours(mesh, input, &contours, &welded, &kept);
    for (std::vector<T>* soup : {first, second}) WeldSoup(welded, soup);
    std::vector<signed char> capTurns;
    if (turns && turns->size() == input.size())
        for (int i : kept) capTurns.push_back((*turns)[size_t(i)]);
    return CapCut(mesh, connectors, normal, contours, first, second, dowel, nullptr, nullptr,
                  capTurns.empty() ? nullptr : &capTurns, fanned);
}

#define QOR_CUT_CAP(T)                                                                                  \
    template bool HasConnectors<T>(const CMesh<T>&);                                                      \
    template double CapTolerance<T>(const CMesh<T>&);                                                     \
    template bool WeldedPoint<T>(const CWeldList<T>&, const CPt3D<T>&, CPt3D<T>*);                        \
    template void WeldSoup<T>(const CWeldList<T>&, std::vector<T>*);                                      \
    template void CapContours<T>(const CMesh<T>&, const CContourSet<T>&, CContourSet<T>*, CWeldList<T>*,   \
                                 std::vector<int>*);                                                       \
    template std::vector<signed char> ContourTurns<T>(const CMesh<T>&, const CPt3D<T>&, const CContourSet<T>&, \
                                                      const std::vector<std::vector<int>>&);               \
    template bool CapCut<T>(const CMesh<T>&, bool, const CPt3D<T>&, const CContourSet<T>&, std::vector<T>*, \
                            std::vector<T>*, std::vector<T>*, CHeldTriangles<T>* const*, bool*,          \
                            const std::vector<signed char>*, bool*);                                       \
    template bool CloseCutPlane<T>(const CMesh<T>&, bool, const CPt3D<T>&, const CContourSet<T>&,         \
                                   std::vector<T>*, std::vector<T>*, std::vector<T>*,                      \
                                   const std::vector<signed char>*, bool*);                                \
    template void GenConnector<T>(const CMesh<T>&, const CPt3D<T>&, const CContourSet<T>&, CContourSet<T>*, \
                                  CContourSet<T>*, std::vector<T>*, std::vector<T>*, std::vector<T>*,       \
                                  CHeldTriangles<T>* const*);                                              \
    template void GenConnOneRing<T>(const CMesh<T>&, const CPt3D<T>&, const T*, T, CRing2D<T>*,           \
                                    std::vector<std::vector<T>>*, CContourSet<T>*, CContourSet<T>*,        \
                                    std::vector<T>*, std::vector<T>*, std::vector<T>*,                     \
                                    CHeldTriangles<T>* const*, const std::vector<CRing2D<T>>*,             \
                                    CHeldTriangles<T>* const*);                                            \
    template void GenConnPos<T>(const CMesh<T>&, const char*, int, int, T, const CRect<T>&,               \
                                const std::vector<CPt3D<T>>&, std::vector<CPt2D<int>>*);                   \
    template void GenSurfPos<T>(char*, int, int, T, const CRect<T>&, std::vector<CPt2D<int>>*);           \
    template T GetSurfZ<T>(const CPt2D<T>&, const CRing2D<T>&, const std::vector<std::vector<T>>&);       \
    template bool GenConnFace<T>(const CMesh<T>&, bool, T, const CPt3D<T>&, const CPt3D<T>&,              \
                                 std::vector<CPt3D<T>>&, std::vector<T>*, CHeldTriangles<T>*,              \
                                 CHeldTriangles<T>*);                                                      \
    template std::array<CPt3D<T>, 3> TurnedTri<T>(const CPt3D<T>&, const CPt3D<T>&, const CPt3D<T>&);          \
    template bool IntsecSegTriList<T>(const CPt3D<T>*, const T*, int);
QOR_CUT_CAP(float)
QOR_CUT_CAP(double)
#undef QOR_CUT_CAP

}  // namespace QOR
