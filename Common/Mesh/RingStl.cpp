#include "Mesh/RingStl.h"

#include "Foundation/MatrixStat.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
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

template <class T>
struct SRegionFaces {
    std::vector<CPt2D<T>> outline;
    std::vector<int> tris;
    std::vector<int> wallRims;  // rims with walls: 0 the outer rim, k + 1 hole k
    EdgeUse<T> faceEdges;

    // A wall stands on a rim edge only where it bounds the faces (one triangle uses it): a
    // repeated vertex, a spike of zero width or a hole that ear clipping or the joining passed
    // over would otherwise get walls without faces, and the solid would be open.
    bool HasWall(const CPt2D<T>& p, const CPt2D<T>& q) const
    {
        if (p == q)
            return false;
        const auto it = faceEdges.find(EdgeKey(p, q));
        return it != faceEdges.end() && it->second == 1;
    }
};

void PutFloat(std::vector<char>* buf, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    for (int k = 0; k < 4; ++k)
        buf->push_back(static_cast<char>((bits >> (8 * k)) & 0xFF));
}

class CFacetWriter {
public:
    explicit CFacetWriter(bool turn) : m_turn(turn)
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

    void Facet(const CPt3D<float>& a, const CPt3D<float>& b, const CPt3D<float>& c)
    {
        const float corners[9] = {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z};
        float normal[3];
        StlFacetNormal(corners, normal);
        Put(CPt3D<float>(normal[0], normal[1], normal[2]));
        Put(a);
        Put(b);
        Put(c);
        m_buf.push_back(0);
        m_buf.push_back(0);
    }

    std::vector<char>& Buffer() { return m_buf; }

private:
    void Put(const CPt3D<float>& p)
    {
        PutFloat(&m_buf, p.x);
        PutFloat(&m_buf, p.y);
        PutFloat(&m_buf, p.z);
    }

    bool m_turn;
    float m_rot[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::vector<char> m_buf;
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

template <class T>
unsigned long long WallEdges(const SRegionFaces<T>& f, const std::vector<CPt2D<T>>& rim)
{
    unsigned long long count = 0;
    for (size_t i = 0; i < rim.size(); ++i)
        count += f.HasWall(rim[i], rim[i + 1 < rim.size() ? i + 1 : 0]);
    return count;
}

}  // namespace

template <class T>
bool SaveRingSTL(const wchar_t* path, const CRing2D<T>* rings, int n, T thickness, bool turn)
{
    const T t = thickness < 0 ? T(-thickness) : thickness;
    std::vector<SRegionFaces<T>> faces(static_cast<size_t>(n > 0 ? n : 0));
    // The regions as written: a copy straightened where the given rims do not triangulate.
    std::vector<CRing2D<T>> straightened(static_cast<size_t>(n > 0 ? n : 0));
    std::vector<const CRing2D<T>*> used(static_cast<size_t>(n > 0 ? n : 0));
    unsigned long long total = 0;
    for (int k = 0; k < n; ++k) {
        used[k] = &rings[k];
        SRegionFaces<T>& f = faces[k];
        std::vector<CPt2D<int>> index;
        auto triangulate = [&f, &index](const CRing2D<T>& r) {
            index.clear();
            if (!r.CombineRim_Algo1(&f.outline, &index))
                r.CombineRim_Algo2(&f.outline, &index);
            return TriangulatePolygon(f.outline.data(), static_cast<int>(f.outline.size()), &f.tris);
        };
        int tk = triangulate(rings[k]);
        if (tk == 0 || !CoversOutline(f.outline, f.tris)) {
            straightened[k] = StraightenedRing(rings[k]);
            const int again = straightened[k].ORim().empty() ? 0 : triangulate(straightened[k]);
            if (again > 0 && CoversOutline(f.outline, f.tris)) {
                tk = again;
                used[k] = &straightened[k];
            } else {
                tk = triangulate(rings[k]);
            }
        }
        const CRing2D<T>& ring = *used[k];
        if (tk == 0)
            continue;
        if (!CoversOutline(f.outline, f.tris)) {
            ReportError("SaveSTL", "Region " + std::to_string(k + 1) + " of " + std::to_string(n) +
                                       " does not triangulate completely (its rims touch or cross)" +
                                       " and is left out of " + PathText(path));
            f.tris.clear();
            continue;
        }
        if (t == 0) {
            total += static_cast<unsigned long long>(tk);
            continue;
        }
        // Walls only around rims that are part of the joined outline: a hole the joining left
        // out gets no walls, which would leave the solid open.
        std::vector<char> joined(static_cast<size_t>(ring.CountIRim()) + 1, 0);
        for (const CPt2D<int>& id : index)
            if (id.x >= 0 && id.x <= ring.CountIRim())
                joined[id.x] = 1;
        for (size_t i = 0; i < f.tris.size(); i += 3)
            for (int c = 0; c < 3; ++c)
                ++f.faceEdges[EdgeKey(f.outline[f.tris[i + c]], f.outline[f.tris[i + (c + 1) % 3]])];
        unsigned long long walls = WallEdges(f, ring.ORim());
        f.wallRims.push_back(0);
        for (int h = 0; h < ring.CountIRim(); ++h)
            if (joined[h + 1] && ring.IRim(h).size() >= 3) {
                walls += WallEdges(f, ring.IRim(h));
                f.wallRims.push_back(h + 1);
            }
        total += 2 * (static_cast<unsigned long long>(tk) + walls);
    }
    if (total == 0)
        return false;
    if (total > std::numeric_limits<uint32_t>::max()) {
        ReportError("SaveSTL", "Too many facets for one file: " + PathText(path));
        return false;
    }
    std::ofstream out;
    if (!OpenFileStream(out, path, std::ios::out | std::ios::binary | std::ios::trunc)) {
        ReportError("SaveSTL", "Failed to save: " + PathText(path));
        return false;
    }
    CFacetWriter writer(turn);
    std::vector<char>& buf = writer.Buffer();
    buf.assign(80, 0);
    const uint32_t count = static_cast<uint32_t>(total);
    for (int k = 0; k < 4; ++k)
        buf.push_back(static_cast<char>((count >> (8 * k)) & 0xFF));
    for (int k = 0; k < n; ++k) {
        SRegionFaces<T>& f = faces[k];
        if (f.tris.empty())
            continue;
        const CRing2D<T>& ring = *used[k];
        const std::vector<CPt2D<T>>& orim = ring.ORim();
        if (orim.size() >= 3 && Area2(orim.data(), static_cast<int>(orim.size())) > 0)
            std::reverse(f.tris.begin(), f.tris.end());
        auto corner = [&](int id, T z) {
            return writer.Place(double(f.outline[id].x), double(f.outline[id].y), double(z));
        };
        for (size_t i = 0; i < f.tris.size(); i += 3)
            writer.Facet(corner(f.tris[i], t), corner(f.tris[i + 1], t), corner(f.tris[i + 2], t));
        if (t == 0)
            continue;
        std::reverse(f.tris.begin(), f.tris.end());
        for (size_t i = 0; i < f.tris.size(); i += 3)
            writer.Facet(corner(f.tris[i], 0), corner(f.tris[i + 1], 0), corner(f.tris[i + 2], 0));
        for (int rimId : f.wallRims) {
            std::vector<CPt2D<T>> rim = rimId == 0 ? orim : ring.IRim(rimId - 1);
            const int m = static_cast<int>(rim.size());
            const double a2 = Area2(rim.data(), m);
            if ((rimId == 0 && a2 < 0) || (rimId > 0 && a2 > 0))
                std::reverse(rim.begin(), rim.end());
            for (int i = 0; i < m; ++i) {
                const CPt2D<T>& p = rim[i];
                const CPt2D<T>& q = rim[i + 1 < m ? i + 1 : 0];
                if (!f.HasWall(p, q))
                    continue;
                const CPt3D<float> p0 = writer.Place(double(p.x), double(p.y), 0);
                const CPt3D<float> pt = writer.Place(double(p.x), double(p.y), double(t));
                const CPt3D<float> qt = writer.Place(double(q.x), double(q.y), double(t));
                const CPt3D<float> q0 = writer.Place(double(q.x), double(q.y), 0);
                writer.Facet(p0, pt, qt);
                writer.Facet(p0, qt, q0);
            }
        }
    }
    out.write(buf.data(), static_cast<std::streamsize>(buf.size()));
    out.close();
    if (out.fail()) {
        ReportError("SaveSTL", "Failed to write: " + PathText(path));
        std::remove(WideToUtf8(path).c_str());
        return false;
    }
    return true;
}

template bool SaveRingSTL<float>(const wchar_t*, const CRing2D<float>*, int, float, bool);
template bool SaveRingSTL<double>(const wchar_t*, const CRing2D<double>*, int, double, bool);

}  // namespace QOR
