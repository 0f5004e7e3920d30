#include "Mesh/RingStl.h"

#include "Foundation/FileReplace.h"
#include "Foundation/MatrixStat.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Geom2D/Polygon.h"
#include "Geom2D/SimpleOutlines.h"
#include "Geom2D/Triangulate.h"
#include "Mesh/Geom3D.h"
#include "Mesh/StlFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <string>

namespace QOR {

namespace {

// The edges of the top faces, without direction, with the number of triangles that use each.
template <class T>
using EdgeUse = std::map<std::array<T, 4>, int>;

template <class T>
std::array<T, 4> EdgeKey(const CPt2D<T>& p, const CPt2D<T>& q)
{
    const bool pFirst = p.x < q.x || (p.x == q.x && p.y < q.y);
    return pFirst ? std::array<T, 4>{p.x, p.y, q.x, q.y} : std::array<T, 4>{q.x, q.y, p.x, p.y};
}

// A wall stands on a rim edge only where it bounds the faces (one triangle uses it): a repeated
// vertex, a spike of zero width or a hole that ear clipping or the joining passed over would
// otherwise get walls without faces, and the solid would be open.
template <class T>
bool HasWall(const EdgeUse<T>& faceEdges, const CPt2D<T>& p, const CPt2D<T>& q)
{
    if (p == q)
        return false;
    const auto it = faceEdges.find(EdgeKey(p, q));
    return it != faceEdges.end() && it->second == 1;
}

struct SFacetRec {
    CPt3D<float> a, b, c;
};

void PutFloat(std::vector<char>* buf, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    for (int k = 0; k < 4; ++k)
        buf->push_back(static_cast<char>((bits >> (8 * k)) & 0xFF));
}

void PutPoint(std::vector<char>* buf, const CPt3D<float>& p)
{
    PutFloat(buf, p.x);
    PutFloat(buf, p.y);
    PutFloat(buf, p.z);
}

class CFacetPlacer {
public:
    explicit CFacetPlacer(bool turn) : m_turn(turn)
    {
        if (turn)
            RotationMat<float>(-kHalfPi, 0, 0, m_rot);
    }

    CPt3D<float> Place(double x, double y, double z) const
    {
        CPt3D<float> p(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        if (m_turn) {
            const float v[3] = {p.x, p.y, p.z};
            float r[3];
            MatProduct<float>(m_rot, 3, 3, v, 1, r);
            p = CPt3D<float>(r[0], r[1], r[2]);
        }
        return p;
    }

private:
    bool m_turn;
    float m_rot[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

// True when the triangles cover the joined outline: their areas add up to its area. Ear clipping
// stops early on an outline that touches itself (a hole touching the outer rim or another hole,
// rims that cross); the faces of such a region would leave its solid open.
template <class T>
bool CoversOutline(const std::vector<CPt2D<T>>& outline, const std::vector<int>& tris)
{
    // Twice the signed area of a, b, c about the first outline vertex, in double.
    const CPt2D<T>& o = outline[0];
    auto cross = [&o](const CPt2D<T>& a, const CPt2D<T>& b) {
        return (double(a.x) - double(o.x)) * (double(b.y) - double(o.y)) -
               (double(a.y) - double(o.y)) * (double(b.x) - double(o.x));
    };
    double whole = 0;
    for (size_t i = 0; i < outline.size(); ++i)
        whole += cross(outline[i], outline[i + 1 < outline.size() ? i + 1 : 0]);
    double sum = 0, total = 0;
    for (size_t i = 0; i < tris.size(); i += 3) {
        const CPt2D<T>& a = outline[tris[i]];
        const CPt2D<T>& b = outline[tris[i + 1]];
        const CPt2D<T>& c = outline[tris[i + 2]];
        const double t = cross(a, b) + cross(b, c) + cross(c, a);
        sum += t;
        total += std::fabs(t);
    }
    return std::fabs(sum - whole) <= 1e-9 * total;
}

// The rim without its vertices that lie within tol of the line through their neighbours:
// near-duplicate points and the zigzag a rounding leaves along a straight side (slot ends met
// on a part's centre line), over which ear clipping stops. Fewer than 3 vertices left: empty.
template <class T>
std::vector<CPt2D<T>> StraightenedRim(const std::vector<CPt2D<T>>& rim, double tol)
{
    std::vector<CPt2D<T>> out(rim);
    bool dropped = true;
    while (dropped && out.size() >= 3) {
        dropped = false;
        for (size_t i = 0; i < out.size() && out.size() >= 3;) {
            const CPt2D<T>& p = out[(i + out.size() - 1) % out.size()];
            const CPt2D<T>& v = out[i];
            const CPt2D<T>& q = out[(i + 1) % out.size()];
            const double dx = double(q.x) - double(p.x), dy = double(q.y) - double(p.y);
            const double vx = double(v.x) - double(p.x), vy = double(v.y) - double(p.y);
            const double len2 = dx * dx + dy * dy;
            // The distance to the segment p q (to p itself when p and q coincide).
            const double t = len2 > 0 ? std::clamp((vx * dx + vy * dy) / len2, 0.0, 1.0) : 0.0;
            const double ex = vx - t * dx, ey = vy - t * dy;
            if (ex * ex + ey * ey <= tol * tol) {
                out.erase(out.begin() + std::ptrdiff_t(i));
                dropped = true;
            } else {
                ++i;
            }
        }
    }
    if (out.size() < 3)
        out.clear();
    return out;
}

// The region with every rim straightened within a millionth of its extent, holes that vanish
// dropped.
template <class T>
CRing2D<T> StraightenedRing(const CRing2D<T>& ring)
{
    const CRect<T> box = ring.BoundingRect();
    const double tol = 1e-6 * std::max(double(box.right) - double(box.left), double(box.bottom) - double(box.top));
    CRing2D<T> out(StraightenedRim(ring.ORim(), tol));
    for (int h = 0; h < ring.CountIRim(); ++h) {
        std::vector<CPt2D<T>> hole = StraightenedRim(ring.IRim(h), tol);
        if (!hole.empty())
            out.AddIRim(&hole);
    }
    return out;
}

// The region parted where its rims meet (a hole touching the outline or another hole, a vertex
// on another rim's edge, rims that cross or touch themselves): the rims made simple and apart in
// float, the coordinates the file keeps, then the outline's loops (turning as the outer rim) each
// a region with the hole loops that lie in it.
template <class T>
std::vector<CRing2D<T>> PartedRegions(const CRing2D<T>& ring)
{
    std::vector<std::vector<CPt2D<float>>> loops;
    auto add = [&loops](const std::vector<CPt2D<T>>& rim, int sign) {
        std::vector<CPt2D<float>> f;
        for (const CPt2D<T>& p : rim) {
            const CPt2D<float> q(static_cast<float>(p.x), static_cast<float>(p.y));
            if (f.empty() || !(f.back() == q))
                f.push_back(q);
        }
        while (f.size() > 1 && f.front() == f.back())
            f.pop_back();
        if (f.size() < 3)
            return;
        if (Area2(f.data(), int(f.size())) * sign < 0)
            std::reverse(f.begin(), f.end());
        loops.push_back(std::move(f));
    };
    add(ring.ORim(), 1);
    for (int h = 0; h < ring.CountIRim(); ++h)
        add(ring.IRim(h), -1);
    SimplifyOutlines(&loops);
    PartTouchingOutlines(&loops);
    auto toT = [](const std::vector<CPt2D<float>>& f) {
        std::vector<CPt2D<T>> r;
        r.reserve(f.size());
        for (const CPt2D<float>& p : f)
            r.emplace_back(T(p.x), T(p.y));
        return r;
    };
    std::vector<CRing2D<T>> regions;
    std::vector<size_t> outerOf;
    std::vector<double> outerArea;
    for (size_t l = 0; l < loops.size(); ++l) {
        const double a = Area2(loops[l].data(), int(loops[l].size()));
        if (a > 0) {
            regions.emplace_back(toT(loops[l]));
            outerOf.push_back(l);
            outerArea.push_back(a);
        }
    }
    // A hole goes to the smallest outline loop that holds it; one that lies in none has no
    // material around it.
    for (const std::vector<CPt2D<float>>& hole : loops) {
        if (!(Area2(hole.data(), int(hole.size())) < 0))
            continue;
        size_t best = regions.size();
        for (size_t r = 0; r < regions.size(); ++r) {
            const std::vector<CPt2D<float>>& outer = loops[outerOf[r]];
            if (PointInPolygon(hole[0], outer.data(), int(outer.size())) == 1 &&
                (best == regions.size() || outerArea[r] < outerArea[best]))
                best = r;
        }
        if (best < regions.size())
            regions[best].AddIRim(toT(hole));
    }
    return regions;
}

// True when the facets form closed surfaces free of degenerate faces, as a slicer joins them:
// every directed edge between corners of the same float coordinates used once and met by its
// reverse once, no face with two corners on one point or its corners on one line.
bool ClosedAndClean(const std::vector<SFacetRec>& facets)
{
    auto key = [](float v) {
        if (v == 0)
            v = 0;   // -0 is 0
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return bits;
    };
    using Corner = std::array<uint32_t, 3>;
    auto corner = [&key](const CPt3D<float>& p) { return Corner{key(p.x), key(p.y), key(p.z)}; };
    std::vector<std::pair<Corner, Corner>> edges;
    edges.reserve(3 * facets.size());
    for (const SFacetRec& f : facets) {
        if (Collinear(f.a, f.b, f.c))
            return false;
        const Corner a = corner(f.a), b = corner(f.b), c = corner(f.c);
        edges.emplace_back(a, b);
        edges.emplace_back(b, c);
        edges.emplace_back(c, a);
    }
    std::sort(edges.begin(), edges.end());
    for (size_t i = 0; i < edges.size(); ++i) {
        if (i + 1 < edges.size() && edges[i + 1] == edges[i])
            return false;
        if (!std::binary_search(edges.begin(), edges.end(), std::make_pair(edges[i].second, edges[i].first)))
            return false;
    }
    return !facets.empty();
}

// The facets of one region as a slab from z = 0 to t (the top faces alone for t = 0): top and
// bottom from the ear-clipped outline with the holes joined, walls around the outer rim and every
// joined hole where they bound the faces, all facing out. False, no facets, when the triangles
// do not cover the region.
template <class T>
bool RegionFacets(const CRing2D<T>& ring, T t, const CFacetPlacer& placer, std::vector<SFacetRec>* out)
{
    out->clear();
    std::vector<CPt2D<T>> outline;
    std::vector<CPt2D<int>> index;
    std::vector<int> tris;
    if (!ring.CombineRim_Algo1(&outline, &index))
        ring.CombineRim_Algo2(&outline, &index);
    if (TriangulatePolygon(outline.data(), static_cast<int>(outline.size()), &tris) == 0 || !CoversOutline(outline, tris))
        return false;
    const std::vector<CPt2D<T>>& orim = ring.ORim();
    if (orim.size() >= 3 && Area2(orim.data(), static_cast<int>(orim.size())) > 0)
        std::reverse(tris.begin(), tris.end());
    auto corner = [&](int id, T z) { return placer.Place(double(outline[id].x), double(outline[id].y), double(z)); };
    for (size_t i = 0; i < tris.size(); i += 3)
        out->push_back({corner(tris[i], t), corner(tris[i + 1], t), corner(tris[i + 2], t)});
    if (t == 0)
        return true;
    std::reverse(tris.begin(), tris.end());
    for (size_t i = 0; i < tris.size(); i += 3)
        out->push_back({corner(tris[i], 0), corner(tris[i + 1], 0), corner(tris[i + 2], 0)});
    // Walls only around rims that are part of the joined outline: a hole the joining left out
    // gets no walls, which would leave the solid open.
    std::vector<char> joined(static_cast<size_t>(ring.CountIRim()) + 1, 0);
    for (const CPt2D<int>& id : index)
        if (id.x >= 0 && id.x <= ring.CountIRim())
            joined[id.x] = 1;
    EdgeUse<T> faceEdges;
    for (size_t i = 0; i < tris.size(); i += 3)
        for (int c = 0; c < 3; ++c)
            ++faceEdges[EdgeKey(outline[tris[i + c]], outline[tris[i + (c + 1) % 3]])];
    for (int rimId = 0; rimId <= ring.CountIRim(); ++rimId) {
        if (rimId > 0 && (!joined[rimId] || ring.IRim(rimId - 1).size() < 3))
            continue;
        std::vector<CPt2D<T>> rim = rimId == 0 ? orim : ring.IRim(rimId - 1);
        const int m = static_cast<int>(rim.size());
        const double a2 = Area2(rim.data(), m);
        if ((rimId == 0 && a2 < 0) || (rimId > 0 && a2 > 0))
            std::reverse(rim.begin(), rim.end());
        for (int i = 0; i < m; ++i) {
            const CPt2D<T>& p = rim[i];
            const CPt2D<T>& q = rim[i + 1 < m ? i + 1 : 0];
            if (!HasWall(faceEdges, p, q))
                continue;
            const CPt3D<float> p0 = placer.Place(double(p.x), double(p.y), 0);
            const CPt3D<float> pt = placer.Place(double(p.x), double(p.y), double(t));
            const CPt3D<float> qt = placer.Place(double(q.x), double(q.y), double(t));
            const CPt3D<float> q0 = placer.Place(double(q.x), double(q.y), 0);
            out->push_back({p0, pt, qt});
            out->push_back({p0, qt, q0});
        }
    }
    return true;
}

// The facets of a region as written: as given, else straightened, else parted where its rims
// meet (of the region as given, then straightened), the first that is closed and clean (for
// t = 0 the first whose faces cover it). False, no facets, when none is.
template <class T>
bool WrittenFacets(const CRing2D<T>& ring, T t, const CFacetPlacer& placer, std::vector<SFacetRec>* out, int* slabs)
{
    *slabs = 1;
    std::vector<SFacetRec> piece;
    auto sound = [&](const CRing2D<T>& r) {
        return !r.ORim().empty() && RegionFacets(r, t, placer, &piece) && (t == 0 || ClosedAndClean(piece));
    };
    if (sound(ring)) {
        out->swap(piece);
        return true;
    }
    const CRing2D<T> straight = StraightenedRing(ring);
    if (sound(straight)) {
        out->swap(piece);
        return true;
    }
    for (const CRing2D<T>* from : {&ring, &straight}) {
        out->clear();
        bool all = true;
        std::vector<CRing2D<T>> parts = PartedRegions(*from);
        for (size_t k = 0; k < parts.size() && all; ++k) {
            all = sound(parts[k]);
            if (!all) {
                const CRing2D<T> again = StraightenedRing(parts[k]);
                all = sound(again);
            }
            out->insert(out->end(), piece.begin(), piece.end());
        }
        if (all && !out->empty()) {
            *slabs = int(parts.size());
            return true;
        }
    }
    out->clear();
    *slabs = 0;
    return false;
}

}  // namespace

template <class T>
bool SaveRingSTL(const wchar_t* path, const CRing2D<T>* rings, int n, T thickness, bool turn, int* slabs)
{
    if (slabs)
        *slabs = 0;
    const T t = thickness < 0 ? T(-thickness) : thickness;
    const CFacetPlacer placer(turn);
    std::vector<std::vector<SFacetRec>> facets(static_cast<size_t>(n > 0 ? n : 0));
    unsigned long long total = 0;
    int written = 0;
    for (int k = 0; k < n; ++k) {
        int pieces = 0;
        if (!WrittenFacets(rings[k], t, placer, &facets[k], &pieces)) {
            // A region that gives no triangles at all (no area) is left out without a word.
            std::vector<CPt2D<T>> outline;
            std::vector<CPt2D<int>> index;
            std::vector<int> tris;
            if (!rings[k].CombineRim_Algo1(&outline, &index))
                rings[k].CombineRim_Algo2(&outline, &index);
            if (TriangulatePolygon(outline.data(), static_cast<int>(outline.size()), &tris) > 0)
                ReportError("SaveSTL", "Region " + std::to_string(k + 1) + " of " + std::to_string(n) +
                                           " does not triangulate completely (its rims touch or cross)" +
                                           " and is left out of " + PathText(path));
            continue;
        }
        total += facets[k].size();
        written += pieces;
    }
    if (total == 0)
        return false;
    if (total > std::numeric_limits<uint32_t>::max()) {
        ReportError("SaveSTL", "Too many facets for one file: " + PathText(path));
        return false;
    }
    CFileReplace file;
    if (!file.Begin(path, "SaveSTL"))
        return false;
    std::vector<char> buf(80, 0);
    buf.reserve(84 + 50 * total);
    const uint32_t count = static_cast<uint32_t>(total);
    for (int k = 0; k < 4; ++k)
        buf.push_back(static_cast<char>((count >> (8 * k)) & 0xFF));
    for (const std::vector<SFacetRec>& region : facets)
        for (const SFacetRec& f : region) {
            const float corners[9] = {f.a.x, f.a.y, f.a.z, f.b.x, f.b.y, f.b.z, f.c.x, f.c.y, f.c.z};
            float normal[3];
            StlFacetNormal(corners, normal);
            PutPoint(&buf, CPt3D<float>(normal[0], normal[1], normal[2]));
            PutPoint(&buf, f.a);
            PutPoint(&buf, f.b);
            PutPoint(&buf, f.c);
            buf.push_back(0);
            buf.push_back(0);
        }
    file.Write(buf.data(), buf.size());
    if (!file.Commit())
        return false;
    if (slabs)
        *slabs = written;
    return true;
}

template bool SaveRingSTL<float>(const wchar_t*, const CRing2D<float>*, int, float, bool, int*);
template bool SaveRingSTL<double>(const wchar_t*, const CRing2D<double>*, int, double, bool, int*);

}  // namespace QOR
