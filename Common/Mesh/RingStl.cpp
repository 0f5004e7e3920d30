#include "Mesh/RingStl.h"

#include "Foundation/FileReplace.h"
#include "Foundation/MatrixStat.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Geom2D/PolyEdit.h"
#include "Geom2D/Polygon.h"
#include "Geom2D/RingOffset.h"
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

// True when the triangles cover the region's material: the outline less every hole within it.
// The joining leaves out a hole it cannot bridge, and ear clipping passes over a hole whose rim
// crosses another's; the slab would then hold material that the sheet cuts away. A hole crossing
// the outline is not covered so either; one lying beyond it takes nothing away.
template <class T>
bool CoversMaterial(const CRing2D<T>& ring, const std::vector<CPt2D<T>>& outline, const std::vector<int>& tris)
{
    const std::vector<CPt2D<T>>& orim = ring.ORim();
    const int n = static_cast<int>(orim.size());
    // Twice the areas in double about one origin, as the triangles' corners are compared.
    const CPt2D<T>& o = orim[0];
    auto cross = [&o](const CPt2D<T>& a, const CPt2D<T>& b) {
        return (double(a.x) - double(o.x)) * (double(b.y) - double(o.y)) -
               (double(a.y) - double(o.y)) * (double(b.x) - double(o.x));
    };
    auto rimArea = [&cross](const std::vector<CPt2D<T>>& rim) {
        double sum = 0;
        for (size_t i = 0; i < rim.size(); ++i)
            sum += cross(rim[i], rim[i + 1 < rim.size() ? i + 1 : 0]);
        return std::fabs(sum);
    };
    const double whole = rimArea(orim);
    double material = whole;
    for (int h = 0; h < ring.CountIRim(); ++h) {
        const std::vector<CPt2D<T>>& hole = ring.IRim(h);
        const double area = hole.size() < 3 ? 0 : rimArea(hole);
        if (area == 0)
            continue;
        bool in = false, out = false;
        for (const CPt2D<T>& p : hole) {
            const int code = PointInPolygon(p, orim.data(), n);
            in = in || code == 1;
            out = out || code == 0;
        }
        if (in && out)
            return false;
        if (!out)
            material -= area;
    }
    double covered = 0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const CPt2D<T>& a = outline[size_t(tris[i])];
        const CPt2D<T>& b = outline[size_t(tris[i + 1])];
        const CPt2D<T>& c = outline[size_t(tris[i + 2])];
        covered += std::fabs(cross(a, b) + cross(b, c) + cross(c, a));
    }
    return std::fabs(covered - material) <= 1e-9 * whole;
}

// The region with every rim straightened within a millionth of its extent, holes that vanish
// dropped.
template <class T>
CRing2D<T> StraightenedRing(const CRing2D<T>& ring)
{
    const CRect<T> box = ring.BoundingRect();
    const double tol = 1e-6 * std::max(double(box.right) - double(box.left), double(box.bottom) - double(box.top));
    // Near-duplicate points and the zigzag a rounding leaves along a straight side (slot ends met
    // on a part's centre line), over which ear clipping stops.
    std::vector<CPt2D<T>> outline(ring.ORim());
    StraightenVertex(&outline, true, tol);
    CRing2D<T> out(outline);
    for (int h = 0; h < ring.CountIRim(); ++h) {
        std::vector<CPt2D<T>> hole(ring.IRim(h));
        StraightenVertex(&hole, true, tol);
        if (!hole.empty())
            out.AddIRim(&hole);
    }
    return out;
}

// The region with every vertex that lies within tol of a side of a rim it is not an end of (a
// slot's corner a rounding away from the outline, an outline that runs back along itself a
// hair apart) put into that side as well: the rims then meet at the point, as PartedRegions parts
// them, where they came within a hair, a sliver no face of floats can span. A vertex near the
// side's ends (within endsApart, by default a thousand times tol) is left alone. *changed tells whether a vertex went in.
template <class T>
CRing2D<T> TouchingRing(const CRing2D<T>& ring, double tol, bool* changed, double endsApart = -1)
{
    std::vector<std::vector<CPt2D<T>>> rims;
    rims.push_back(ring.ORim());
    for (int h = 0; h < ring.CountIRim(); ++h)
        rims.push_back(ring.IRim(h));
    const double apart = endsApart >= 0 ? endsApart : 1e3 * tol;
    // The parameter along p q of the vertex's foot, when the vertex lies within tol of the side
    // away from its ends; -1 otherwise.
    auto foot = [&](const CPt2D<T>& v, const CPt2D<T>& p, const CPt2D<T>& q) {
        const double dx = double(q.x) - double(p.x), dy = double(q.y) - double(p.y);
        const double vx = double(v.x) - double(p.x), vy = double(v.y) - double(p.y);
        const double len2 = dx * dx + dy * dy;
        if (!(len2 > 0))
            return -1.0;
        const double t = (vx * dx + vy * dy) / len2;
        const double ex = vx - t * dx, ey = vy - t * dy;
        const bool near = t > 0 && t < 1 && ex * ex + ey * ey <= tol * tol && Dist2(v, p) > apart * apart &&
                          Dist2(v, q) > apart * apart;
        return near ? t : -1.0;
    };
    *changed = false;
    std::vector<std::vector<CPt2D<T>>> out(rims.size());
    for (size_t a = 0; a < rims.size(); ++a) {
        const std::vector<CPt2D<T>>& A = rims[a];
        for (size_t i = 0; i < A.size(); ++i) {
            out[a].push_back(A[i]);
            const CPt2D<T>& p = A[i];
            const CPt2D<T>& q = A[(i + 1) % A.size()];
            // The vertices near the side, in order along it.
            std::vector<std::pair<double, CPt2D<T>>> on;
            for (size_t b = 0; b < rims.size(); ++b)
                for (size_t j = 0; j < rims[b].size(); ++j) {
                    if (b == a && (j == i || j == (i + 1) % A.size()))
                        continue;
                    const double t = foot(rims[b][j], p, q);
                    if (t > 0)
                        on.emplace_back(t, rims[b][j]);
                }
            std::sort(on.begin(), on.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
            for (const auto& [t, v] : on)
                if (!(out[a].back() == v)) {
                    out[a].push_back(v);
                    *changed = true;
                }
        }
    }
    CRing2D<T> result(out[0]);
    for (size_t r = 1; r < out.size(); ++r)
        result.AddIRim(&out[r]);
    return result;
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
    // Holes that overlap or nest take away their union, as a laser cutting every rim leaves it.
    std::vector<CRect<float>> box(loops.size());
    for (size_t l = 0; l < loops.size(); ++l)
        box[l] = BoundingRect(loops[l].data(), int(loops[l].size()));
    auto isHole = [&loops](size_t l) { return !loops[l].empty() && Area2(loops[l].data(), int(loops[l].size())) < 0; };
    for (size_t a = 0; a < loops.size(); ++a) {
        if (!isHole(a))
            continue;
        for (size_t b = a + 1; b < loops.size(); ++b) {
            const CRect<float>& A = box[a];
            const CRect<float>& B = box[b];
            if (!isHole(b) || A.right < B.left || B.right < A.left || A.bottom < B.top || B.bottom < A.top)
                continue;
            std::vector<CPt2D<float>> merged = loops[a], other = loops[b];
            if (!MergePolygon(&merged, &other) || merged.size() < 3 ||
                !(Area2(merged.data(), int(merged.size())) < 0))
                continue;
            loops[a].swap(merged);
            loops[b].clear();
            box[a] = BoundingRect(loops[a].data(), int(loops[a].size()));
            b = a;   // the union may reach holes passed over
        }
    }
    loops.erase(std::remove_if(loops.begin(), loops.end(), [](const std::vector<CPt2D<float>>& l) { return l.empty(); }),
                loops.end());
    // A hole reaching out of the outline (a slot cut across a plate's edge) takes away what it
    // covers: the rims are made into those of the material left before the ones that touch are
    // parted (which would drop the crossing hole's edges); a loop of them passing a point twice
    // (a hole left touching the outline) is cut there into outline and hole.
    if (CutCrossingRims(&loops)) {
        std::vector<bool> closed(loops.size(), true);
        CutAtRepeatedPoints(&loops, &closed);
    }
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
    // material around it. The loops are apart now, so one vertex tells which loop holds another.
    auto holds = [](const std::vector<CPt2D<float>>& outer, const std::vector<CPt2D<float>>& inner) {
        return PointInPolygon(inner[0], outer.data(), int(outer.size())) == 1;
    };
    std::vector<size_t> holeLoop, holeRegion;
    for (size_t l = 0; l < loops.size(); ++l) {
        const std::vector<CPt2D<float>>& hole = loops[l];
        if (!(Area2(hole.data(), int(hole.size())) < 0))
            continue;
        size_t best = regions.size();
        for (size_t r = 0; r < regions.size(); ++r)
            if (holds(loops[outerOf[r]], hole) && (best == regions.size() || outerArea[r] < outerArea[best]))
                best = r;
        if (best < regions.size()) {
            holeLoop.push_back(l);
            holeRegion.push_back(best);
        }
    }
    // A hole inside another hole of its region takes nothing more away (crossing sections of a
    // model whose shells cross, as a laser cutting every rim leaves it); kept, it would make the
    // joined outline overlap itself.
    for (size_t h = 0; h < holeLoop.size(); ++h) {
        bool inHole = false;
        for (size_t o = 0; o < holeLoop.size() && !inHole; ++o)
            inHole = o != h && holeRegion[o] == holeRegion[h] && holds(loops[holeLoop[o]], loops[holeLoop[h]]);
        if (!inHole)
            regions[holeRegion[h]].AddIRim(toT(loops[holeLoop[h]]));
    }
    return regions;
}

// True when the facets form closed surfaces free of degenerate faces, as a slicer joins them:
// every directed edge between corners of the same float coordinates used once and met by its
// reverse once, no face with two corners on one point, its corners on one line or so nearly on
// one that twice its area is below least, exactly or as a reader's float cross product gives it
// (a sliver that reads as a face of no area once the corners are floats).
bool ClosedAndClean(const std::vector<SFacetRec>& facets, double least)
{
    if (facets.empty())
        return false;
    auto key = [](float v) {
        if (v == 0)
            v = 0;   // -0 is 0
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return bits;
    };
    using Corner = std::array<uint32_t, 3>;
    auto corner = [&key](const CPt3D<float>& p) { return Corner{key(p.x), key(p.y), key(p.z)}; };
    struct SEdge {
        Corner from, to;
        size_t facet;
        bool operator<(const SEdge& o) const { return from != o.from ? from < o.from : to < o.to; }
    };
    std::vector<SEdge> edges;
    edges.reserve(3 * facets.size());
    for (size_t i = 0; i < facets.size(); ++i) {
        const SFacetRec& f = facets[i];
        if (Collinear(f.a, f.b, f.c) || FacetAreaBelow(f.a, f.b, f.c, least))
            return false;
        const Corner a = corner(f.a), b = corner(f.b), c = corner(f.c);
        edges.push_back({a, b, i});
        edges.push_back({b, c, i});
        edges.push_back({c, a, i});
    }
    std::sort(edges.begin(), edges.end());
    // The shells: facets joined across their paired edges.
    std::vector<size_t> root(facets.size());
    for (size_t i = 0; i < root.size(); ++i)
        root[i] = i;
    auto find = [&root](size_t i) {
        while (root[i] != i)
            i = root[i] = root[root[i]];
        return i;
    };
    for (size_t i = 0; i < edges.size(); ++i) {
        if (i + 1 < edges.size() && !(edges[i] < edges[i + 1]))
            return false;
        const SEdge reverse{edges[i].to, edges[i].from, 0};
        const auto it = std::lower_bound(edges.begin(), edges.end(), reverse);
        if (it == edges.end() || reverse < *it)
            return false;
        root[find(edges[i].facet)] = find(it->facet);
    }
    // Every shell encloses material: a rim the region's turning does not account for (a hole
    // lying outside its outline) would close a shell of its own turned inward.
    std::vector<double> volume(facets.size(), 0);
    for (size_t i = 0; i < facets.size(); ++i) {
        const SFacetRec& f = facets[i];
        const double ax = f.a.x, ay = f.a.y, az = f.a.z, bx = f.b.x, by = f.b.y, bz = f.b.z;
        const double cx = f.c.x, cy = f.c.y, cz = f.c.z;
        volume[find(i)] += ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
    }
    for (size_t i = 0; i < facets.size(); ++i)
        if (root[i] == i && !(volume[i] > 0))
            return false;
    return true;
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
    if (TriangulatePolygon(outline.data(), static_cast<int>(outline.size()), &tris) == 0 || !CoversOutline(outline, tris) ||
        !CoversMaterial(ring, outline, tris))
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

// The facets of a region as written: straightened, else as given, else parted where its rims
// meet (of the region straightened with its rims made to meet where they come within a hair of
// each other, TouchingRing, then straightened, then as given), the first that is closed and clean (for
// t = 0 the first whose faces cover it). Straightened first: a vertex within the rounding of
// float coordinates of the line through its neighbours would give a cap face of no area.
// False, no facets, when none is.
template <class T>
bool WrittenFacets(const CRing2D<T>& ring, T t, const CFacetPlacer& placer, double least, std::vector<SFacetRec>* out,
                   int* slabs)
{
    *slabs = 1;
    std::vector<SFacetRec> piece;
    auto sound = [&](const CRing2D<T>& r) {
        return !r.ORim().empty() && RegionFacets(r, t, placer, &piece) && (t == 0 || ClosedAndClean(piece, least));
    };
    const CRing2D<T> straight = StraightenedRing(ring);
    for (const CRing2D<T>* from : {&straight, &ring})
        if (sound(*from)) {
            out->swap(piece);
            return true;
        }
    // The region with its rims made to meet where they come within a hair of each other.
    const CRect<T> box = ring.BoundingRect();
    bool touches = false;
    const CRing2D<T> touching =
        TouchingRing(straight, 1e-6 * std::max(double(box.right) - double(box.left), double(box.bottom) - double(box.top)),
                     &touches);
    std::vector<const CRing2D<T>*> tried = {&straight, &ring};
    if (touches)
        tried.insert(tried.begin(), &touching);
    for (const CRing2D<T>* from : tried) {
        out->clear();
        bool all = true;
        std::vector<CRing2D<T>> parts = PartedRegions(*from);
        for (size_t k = 0; k < parts.size() && all; ++k) {
            const CRing2D<T> again = StraightenedRing(parts[k]);
            all = sound(again) || sound(parts[k]);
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
std::vector<CRing2D<T>> RingCutRegions(const CRing2D<T>& ring, double tol)
{
    bool touches = false;
    const CRing2D<T> touching = tol > 0 ? TouchingRing(ring, tol, &touches, 2 * tol) : ring;
    return PartedRegions(touches ? touching : ring);
}

template <class T>
bool SaveRingSTL(const wchar_t* path, const CRing2D<T>* rings, int n, T thickness, bool turn, int* slabs)
{
    if (slabs)
        *slabs = 0;
    const T t = thickness < 0 ? T(-thickness) : thickness;
    const CFacetPlacer placer(turn);
    // The least doubled area of a face: 1e-12 of the square of the file's largest extent.
    double extent = double(t);
    {
        CRect<T> box;
        bool any = false;
        auto take = [&](const std::vector<CPt2D<T>>& rim) {
            if (rim.empty())
                return;
            const CRect<T> r = BoundingRect(rim.data(), static_cast<int>(rim.size()));
            box = any ? (box | r) : r;
            any = true;
        };
        for (int k = 0; k < n; ++k) {
            take(rings[k].ORim());
            for (int h = 0; h < rings[k].CountIRim(); ++h)
                take(rings[k].IRim(h));
        }
        if (any)
            extent = std::max({extent, double(box.right) - double(box.left), double(box.bottom) - double(box.top)});
    }
    const double least = 1e-12 * extent * extent;
    std::vector<std::vector<SFacetRec>> facets(static_cast<size_t>(n > 0 ? n : 0));
    unsigned long long total = 0;
    int written = 0;
    for (int k = 0; k < n; ++k) {
        int pieces = 0;
        if (!WrittenFacets(rings[k], t, placer, least, &facets[k], &pieces)) {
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

template std::vector<CRing2D<float>> RingCutRegions<float>(const CRing2D<float>&, double);
template std::vector<CRing2D<double>> RingCutRegions<double>(const CRing2D<double>&, double);
template bool SaveRingSTL<float>(const wchar_t*, const CRing2D<float>*, int, float, bool, int*);
template bool SaveRingSTL<double>(const wchar_t*, const CRing2D<double>*, int, double, bool, int*);

}  // namespace QOR
