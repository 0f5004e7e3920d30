#include "Fabricate/SurfaceCrossing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <unordered_map>

#include "Fabricate/MeshSeparate.h"
#include "Geom2D/Ring2D.h"
#include "Geom2D/Triangulate.h"
#include "Mesh/Planar.h"

namespace QOR {

namespace {

// The side of d against the plane through a, b, c: the sign of ((b - a) x (c - a)) . (d - a),
// 0 where the rounding of the double differences and products could have given the sign (the
// bound covers it with room to spare), so only a sign the corners decide counts.
int Orient(const double* a, const double* b, const double* c, const double* d)
{
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
    const double x0 = u[1] * v[2], x1 = u[2] * v[1];
    const double y0 = u[2] * v[0], y1 = u[0] * v[2];
    const double z0 = u[0] * v[1], z1 = u[1] * v[0];
    const double det = w[0] * (x0 - x1) + w[1] * (y0 - y1) + w[2] * (z0 - z1);
    const double permanent = std::fabs(w[0]) * (std::fabs(x0) + std::fabs(x1)) +
                             std::fabs(w[1]) * (std::fabs(y0) + std::fabs(y1)) +
                             std::fabs(w[2]) * (std::fabs(z0) + std::fabs(z1));
    if (!(std::fabs(det) > 1e-14 * permanent)) return 0;
    return det > 0 ? 1 : -1;
}

// The segment p q passes through the inside of the triangle t from one side to the other. An end
// in the triangle's plane counts as lying on the side its normal points to: where a surface
// passes through a triangle at one of its own vertices (its faces on either side meeting there),
// the sides that run from that vertex to the other side cross the triangle.
bool Pierces(const double* p, const double* q, const double (*t)[3])
{
    const int sp = Orient(t[0], t[1], t[2], p), sq = Orient(t[0], t[1], t[2], q);
    if ((sp >= 0) == (sq >= 0)) return false;
    const int s0 = Orient(p, q, t[0], t[1]);
    if (s0 == 0) return false;
    return Orient(p, q, t[1], t[2]) == s0 && Orient(p, q, t[2], t[0]) == s0;
}

template <class T>
void Corners(const CPt3D<T>* tri, double (*out)[3])
{
    for (int k = 0; k < 3; ++k) {
        out[k][0] = double(tri[k].x);
        out[k][1] = double(tri[k].y);
        out[k][2] = double(tri[k].z);
    }
}

bool CornersCross(const double (*a)[3], const double (*b)[3])
{
    for (int k = 0; k < 3; ++k)
        if (Pierces(a[k], a[(k + 1) % 3], b) || Pierces(b[k], b[(k + 1) % 3], a)) return true;
    return false;
}

void BoxOf(const double (*t)[3], double* lo, double* hi)
{
    for (int i = 0; i < 3; ++i) {
        lo[i] = std::min({t[0][i], t[1][i], t[2][i]});
        hi[i] = std::max({t[0][i], t[1][i], t[2][i]});
    }
}

}  // namespace

template <class T>
bool TrianglesCross(const CPt3D<T>* a, const CPt3D<T>* b)
{
    double ca[3][3], cb[3][3];
    Corners(a, ca);
    Corners(b, cb);
    return CornersCross(ca, cb);
}

template <class T>
int CFaceGrid<T>::CellOf(int axis, double v) const
{
    const double t = (v - m_lo[axis]) / m_cell[axis];
    if (!(t >= 0)) return 0;
    if (t >= double(m_n[axis])) return m_n[axis] - 1;
    return int(t);
}

namespace {

// Calls visit with every cell (i, j, k) that the triangle's plane passes through within the
// triangle's box, on a grid from lo, cell wide (cellOf: the cell of a coordinate, clamped to the grid): in each column across the
// plane's steepest axis only the cells between the plane's heights at the column's corners.
template <class CellOf>
void ForCellsOfTriangle(const double (*t)[3], const double* lo, const double* cell, const CellOf& cellOf,
                        const std::function<void(int, int, int)>& visit)
{
    double blo[3], bhi[3];
    BoxOf(t, blo, bhi);
    int c0[3], c1[3];
    for (int i = 0; i < 3; ++i) {
        c0[i] = cellOf(i, blo[i]);
        c1[i] = cellOf(i, bhi[i]);
    }
    const double u[3] = {t[1][0] - t[0][0], t[1][1] - t[0][1], t[1][2] - t[0][2]};
    const double v[3] = {t[2][0] - t[0][0], t[2][1] - t[0][1], t[2][2] - t[0][2]};
    const double nn[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    int d = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(nn[i]) > std::fabs(nn[d])) d = i;
    const int a = (d + 1) % 3, b = (d + 2) % 3;
    if (!(std::fabs(nn[d]) > 0) || !std::isfinite(nn[a] / nn[d]) || !std::isfinite(nn[b] / nn[d])) {
        for (int i = c0[0]; i <= c1[0]; ++i)
            for (int j = c0[1]; j <= c1[1]; ++j)
                for (int k = c0[2]; k <= c1[2]; ++k) visit(i, j, k);
        return;
    }
    const double ga = nn[a] / nn[d], gb = nn[b] / nn[d];
    auto height = [&](double xa, double xb) { return t[0][d] - ga * (xa - t[0][a]) - gb * (xb - t[0][b]); };
    int idx[3];
    for (int i = c0[a]; i <= c1[a]; ++i) {
        const double a0 = std::max(blo[a], lo[a] + i * cell[a]), a1 = std::min(bhi[a], lo[a] + (i + 1) * cell[a]);
        for (int j = c0[b]; j <= c1[b]; ++j) {
            const double b0 = std::max(blo[b], lo[b] + j * cell[b]), b1 = std::min(bhi[b], lo[b] + (j + 1) * cell[b]);
            const double h[4] = {height(a0, b0), height(a0, b1), height(a1, b0), height(a1, b1)};
            double h0 = std::min({h[0], h[1], h[2], h[3]}), h1 = std::max({h[0], h[1], h[2], h[3]});
            // A hair of room for the rounding of the heights.
            const double room = 1e-9 * (std::fabs(h0) + std::fabs(h1) + cell[d]);
            h0 = std::max(h0 - room, blo[d]);
            h1 = std::min(h1 + room, bhi[d]);
            if (h0 > h1) continue;
            idx[a] = i;
            idx[b] = j;
            for (int k = cellOf(d, h0); k <= cellOf(d, h1); ++k) {
                idx[d] = k;
                visit(idx[0], idx[1], idx[2]);
            }
        }
    }
}

}  // namespace

template <class T>
CFaceGrid<T>::CFaceGrid(const CMesh<T>& mesh) : m_mesh(mesh)
{
    const size_t nf = mesh.faces.size();
    m_seen.assign(nf, 0);
    const CCube<T>& box = mesh.box;
    const double lo[3] = {double(box.x0), double(box.y0), double(box.z0)};
    const double hi[3] = {double(box.x1), double(box.y1), double(box.z1)};
    double extent[3], largest = 0;
    for (int i = 0; i < 3; ++i) {
        m_lo[i] = lo[i];
        extent[i] = hi[i] - lo[i];
        if (!std::isfinite(extent[i]) || extent[i] < 0) extent[i] = 0;
        largest = std::max(largest, extent[i]);
    }
    // About two cells a face, the cells as near cubes as the box allows (a flat box is one
    // cell thick, not cut into slivers).
    if (largest > 0 && nf > 0) {
        double volume = 1;
        for (int i = 0; i < 3; ++i) volume *= std::max(extent[i], 1e-3 * largest);
        const double target = std::min(2.0 * double(nf), double(1 << 22));
        const double side = std::cbrt(volume / target);
        for (int i = 0; i < 3; ++i) {
            m_n[i] = int(std::clamp(std::ceil(extent[i] / side), 1.0, 4096.0));
            m_cell[i] = extent[i] > 0 ? extent[i] / m_n[i] : 1.0;
        }
    }
    auto cellOf = [this](int axis, double v) { return CellOf(axis, v); };
    auto cellIndex = [this](int i, int j, int k) { return (size_t(k) * size_t(m_n[1]) + size_t(j)) * size_t(m_n[0]) + size_t(i); };
    const size_t cells = size_t(m_n[0]) * size_t(m_n[1]) * size_t(m_n[2]);
    std::vector<uint32_t> count(cells + 1, 0);
    auto forCells = [&](size_t f, const std::function<void(int, int, int)>& visit) {
        const CPt3D<T> c[3] = {mesh.Corner(mesh.faces[f], 0), mesh.Corner(mesh.faces[f], 1),
                               mesh.Corner(mesh.faces[f], 2)};
        double t[3][3];
        Corners(c, t);
        ForCellsOfTriangle(t, m_lo, m_cell, cellOf, visit);
    };
    for (size_t f = 0; f < nf; ++f) forCells(f, [&](int i, int j, int k) { ++count[cellIndex(i, j, k)]; });
    m_start.assign(cells + 1, 0);
    for (size_t c = 0; c < cells; ++c) m_start[c + 1] = m_start[c] + count[c];
    m_faces.resize(m_start[cells]);
    std::vector<uint32_t> at(m_start.begin(), m_start.end() - 1);
    for (size_t f = 0; f < nf; ++f)
        forCells(f, [&](int i, int j, int k) { m_faces[at[cellIndex(i, j, k)]++] = uint32_t(f); });
}

template <class T>
bool CFaceGrid<T>::Crosses(const CPt3D<T>* tri, const std::function<bool(uint32_t face)>& counts) const
{
    if (m_mesh.faces.empty()) return false;
    if (++m_question == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_question = 1;
    }
    double t[3][3], tlo[3], thi[3];
    Corners(tri, t);
    BoxOf(t, tlo, thi);
    auto cellOf = [this](int axis, double v) { return CellOf(axis, v); };
    bool crossed = false;
    ForCellsOfTriangle(t, m_lo, m_cell, cellOf, [&](int i, int j, int k) {
        if (crossed) return;
        const size_t c = (size_t(k) * size_t(m_n[1]) + size_t(j)) * size_t(m_n[0]) + size_t(i);
        for (uint32_t at = m_start[c]; at < m_start[c + 1] && !crossed; ++at) {
            const uint32_t f = m_faces[at];
            if (m_seen[f] == m_question) continue;
            m_seen[f] = m_question;
            if (counts && !counts(f)) continue;
            const CPt3D<T> corners[3] = {m_mesh.Corner(m_mesh.faces[f], 0), m_mesh.Corner(m_mesh.faces[f], 1),
                                         m_mesh.Corner(m_mesh.faces[f], 2)};
            double ft[3][3], flo[3], fhi[3];
            Corners(corners, ft);
            BoxOf(ft, flo, fhi);
            bool apart = false;
            for (int a = 0; a < 3 && !apart; ++a) apart = flo[a] > thi[a] || fhi[a] < tlo[a];
            if (!apart) crossed = CornersCross(ft, t);
        }
    });
    return crossed;
}

namespace {

using SVec3 = std::array<double, 3>;

SVec3 Sub3(const SVec3& a, const SVec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double Dot3(const SVec3& a, const SVec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
SVec3 Cross3(const SVec3& a, const SVec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Twice the signed area of a, b, c in the patch's frame (counter-clockwise positive).
double Turn2(const CPt2D<double>& a, const CPt2D<double>& b, const CPt2D<double>& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// One patch's rim laid out again by its winding: the triangles of each region it winds about once
// (vertex ids, wound as the rim winds: +1 counter-clockwise in the frame), the points its crossings
// add, and per rim side the points now on it in its direction. False when the patch is to be left
// as it is. rim: the directed sides (vertex ids), flat: every id's point in the frame, at: its
// position.
struct SRefan {
    std::vector<std::array<uint32_t, 3>> tris;
    std::vector<SVec3> added;                       // ids from the first free id on
    std::vector<uint32_t> addedFrom;                // the start of the side each lies on
    std::vector<std::vector<uint32_t>> onSide;      // per rim side, from its start
    std::vector<std::array<size_t, 2>> sidesOf;     // per added point, the two rim sides it is on
    // Per vertex of the rim inside a side of its own: that side, the side from the vertex, the vertex.
    std::vector<std::pair<std::array<size_t, 2>, uint32_t>> through;
};

// A piece of the rim between its vertices and crossings: its ends (vertex ids) and their places in
// the frame.
struct SRimPiece {
    uint32_t from, to;
    CPt2D<double> p, q;
};

// The pieces that bound one winding's regions, each directed with its region on the left.
struct SWoundPieces {
    std::vector<std::array<uint32_t, 2>> ends;
    std::vector<std::array<CPt2D<double>, 2>> flat;
};

// One winding's pieces chained into closed loops (vertex ids, their places, twice their signed
// areas).
struct SRimLoops {
    std::vector<std::vector<uint32_t>> ids;
    std::vector<std::vector<CPt2D<double>>> flat;
    std::vector<double> area;
};

// Every two rim sides that cross cut each other at a point added there; a vertex inside another
// side cuts that side at the vertex. cuts: per side, where along it (0..1) and the id at the cut.
// False where sides touch or run along each other in a way that cannot be laid out. a, b: the
// sides' ends in the frame; zero: the smallest turn that counts.
bool CutRimSides(const std::vector<std::array<uint32_t, 2>>& rim, const std::function<SVec3(uint32_t)>& at,
                 const std::vector<CPt2D<double>>& a, const std::vector<CPt2D<double>>& b, double zero,
                 uint32_t firstFree, std::vector<std::vector<std::pair<double, uint32_t>>>* cutsOut, SRefan* out)
{
    const size_t n = rim.size();
    std::vector<std::vector<std::pair<double, uint32_t>>>& cuts = *cutsOut;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            const double d1 = Turn2(a[i], b[i], a[j]), d2 = Turn2(a[i], b[i], b[j]);
            const double d3 = Turn2(a[j], b[j], a[i]), d4 = Turn2(a[j], b[j], b[i]);
            const bool shared = rim[i][0] == rim[j][0] || rim[i][0] == rim[j][1] || rim[i][1] == rim[j][0] ||
                                rim[i][1] == rim[j][1];
            if (shared) {
                // Sides from one vertex on one line, overlapping: the rim runs back along itself.
                const uint32_t s = rim[i][0] == rim[j][0] || rim[i][0] == rim[j][1] ? rim[i][0] : rim[i][1];
                const CPt2D<double> pi = rim[i][0] == s ? b[i] : a[i], pj = rim[j][0] == s ? b[j] : a[j];
                const CPt2D<double> ps = rim[i][0] == s ? a[i] : b[i];
                if (std::fabs(Turn2(ps, pi, pj)) <= zero &&
                    (pi.x - ps.x) * (pj.x - ps.x) + (pi.y - ps.y) * (pj.y - ps.y) > 0)
                    return false;
                continue;
            }
            const bool apart1 = (d1 > zero && d2 > zero) || (d1 < -zero && d2 < -zero);
            const bool apart2 = (d3 > zero && d4 > zero) || (d3 < -zero && d4 < -zero);
            if (apart1 || apart2) continue;
            // On one line (a wall's section cut at several places) but apart along it.
            if (std::fabs(d1) <= zero && std::fabs(d2) <= zero && std::fabs(d3) <= zero && std::fabs(d4) <= zero) {
                const double ux = b[i].x - a[i].x, uy = b[i].y - a[i].y;
                const double len = ux * ux + uy * uy;
                const double s0 = (a[j].x - a[i].x) * ux + (a[j].y - a[i].y) * uy;
                const double s1 = (b[j].x - a[i].x) * ux + (b[j].y - a[i].y) * uy;
                const double margin = 1e-9 * len;
                if (std::max(s0, s1) < -margin || std::min(s0, s1) > len + margin) continue;
            }
            // A vertex of one side inside the other (the rim passes through itself there, as a
            // cut through the point where a wall's side meets the line the walls cross on gives
            // it): that side is cut at the vertex, by the side from it (not the one to it).
            auto apart = [&](double x, double y) { return (x > zero && y < -zero) || (x < -zero && y > zero); };
            if (std::fabs(d1) <= zero && std::fabs(d2) > zero && apart(d3, d4)) {
                cuts[i].push_back({d3 / (d3 - d4), rim[j][0]});
                out->through.push_back({{i, j}, rim[j][0]});
                continue;
            }
            if (std::fabs(d3) <= zero && std::fabs(d4) > zero && apart(d1, d2)) {
                cuts[j].push_back({d1 / (d1 - d2), rim[i][0]});
                out->through.push_back({{j, i}, rim[i][0]});
                continue;
            }
            if ((std::fabs(d2) <= zero && std::fabs(d1) > zero && apart(d3, d4)) ||
                (std::fabs(d4) <= zero && std::fabs(d3) > zero && apart(d1, d2)))
                continue;
            // Touching between vertices, or running along each other: not laid out.
            if (std::fabs(d1) <= zero || std::fabs(d2) <= zero || std::fabs(d3) <= zero || std::fabs(d4) <= zero)
                return false;
            const double ti = d3 / (d3 - d4), tj = d1 / (d1 - d2);
            const uint32_t id = firstFree + uint32_t(out->added.size());
            const SVec3 p = at(rim[i][0]), q = at(rim[i][1]);
            out->added.push_back({p[0] + ti * (q[0] - p[0]), p[1] + ti * (q[1] - p[1]), p[2] + ti * (q[2] - p[2])});
            out->addedFrom.push_back(rim[i][0]);
            cuts[i].push_back({ti, id});
            cuts[j].push_back({tj, id});
            out->sidesOf.push_back({i, j});
        }
    return true;
}

// The rim's pieces between its vertices and crossings, side by side, each side's cuts sorted along
// it; the points now on each side are kept for the face beyond it.
std::vector<SRimPiece> RimPieces(const std::vector<std::array<uint32_t, 2>>& rim,
                                 const std::function<SVec3(uint32_t)>& at,
                                 const std::function<CPt2D<double>(const SVec3&)>& flatOf,
                                 const std::vector<CPt2D<double>>& b, uint32_t firstFree,
                                 std::vector<std::vector<std::pair<double, uint32_t>>>* cuts, SRefan* out)
{
    const size_t n = rim.size();
    std::vector<SRimPiece> pieces;
    out->onSide.assign(n, {});
    auto flatId = [&](uint32_t id) {
        return id < firstFree ? flatOf(at(id)) : flatOf(out->added[id - firstFree]);
    };
    for (size_t i = 0; i < n; ++i) {
        std::sort((*cuts)[i].begin(), (*cuts)[i].end());
        uint32_t from = rim[i][0];
        for (const auto& cut : (*cuts)[i]) {
            out->onSide[i].push_back(cut.second);
            pieces.push_back({from, cut.second, flatId(from), flatId(cut.second)});
            from = cut.second;
        }
        pieces.push_back({from, rim[i][1], flatId(from), b[i]});
    }
    return pieces;
}

// The winding left of every piece (the sum of the angles the others subtend at its middle,
// and half a turn for its own), the winding right of it one less. A piece kept bounds a
// region wound once: +1 on its left (sets[0]), or -1 on its right (sets[1], taken reversed, the
// region on its left). False where a winding is not a whole number, or is wound more than once.
bool SortPiecesByWinding(const std::vector<SRimPiece>& pieces, std::array<SWoundPieces, 2>* sets)
{
    for (size_t k = 0; k < pieces.size(); ++k) {
        const CPt2D<double> m((pieces[k].p.x + pieces[k].q.x) / 2, (pieces[k].p.y + pieces[k].q.y) / 2);
        double sum = 0;
        for (size_t j = 0; j < pieces.size(); ++j) {
            if (j == k) continue;
            const double ux = pieces[j].p.x - m.x, uy = pieces[j].p.y - m.y;
            const double vx = pieces[j].q.x - m.x, vy = pieces[j].q.y - m.y;
            sum += std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        }
        const double turns = (sum + M_PI) / (2 * M_PI);
        const double left = std::round(turns);
        if (!(std::fabs(turns - left) < 0.01)) return false;
        if (left == 1) {
            (*sets)[0].ends.push_back({pieces[k].from, pieces[k].to});
            (*sets)[0].flat.push_back({pieces[k].p, pieces[k].q});
        } else if (left == 0) {
            (*sets)[1].ends.push_back({pieces[k].to, pieces[k].from});
            (*sets)[1].flat.push_back({pieces[k].q, pieces[k].p});
        } else {
            return false;
        }
    }
    return true;
}

// One winding's pieces chained end to start into loops. False where a vertex starts two pieces, a
// chain does not close, or a loop has no area.
bool ChainWoundPieces(const SWoundPieces& set, double zero, SRimLoops* loops)
{
    std::unordered_map<uint32_t, size_t> next;
    for (size_t k = 0; k < set.ends.size(); ++k)
        if (!next.emplace(set.ends[k][0], k).second) return false;
    std::vector<char> taken(set.ends.size(), 0);
    for (size_t k = 0; k < set.ends.size(); ++k) {
        if (taken[k]) continue;
        std::vector<uint32_t> ids;
        std::vector<CPt2D<double>> pts;
        size_t at2 = k;
        while (!taken[at2]) {
            taken[at2] = 1;
            ids.push_back(set.ends[at2][0]);
            pts.push_back(set.flat[at2][0]);
            const auto found = next.find(set.ends[at2][1]);
            if (found == next.end()) return false;
            at2 = found->second;
        }
        if (at2 != k || ids.size() < 3) return false;
        double twice = 0;
        for (size_t v = 0; v < pts.size(); ++v) {
            const CPt2D<double>& p = pts[v];
            const CPt2D<double>& q = pts[(v + 1) % pts.size()];
            twice += p.x * q.y - p.y * q.x;
        }
        if (!(std::fabs(twice) > zero)) return false;
        loops->ids.push_back(std::move(ids));
        loops->flat.push_back(std::move(pts));
        loops->area.push_back(twice);
    }
    return true;
}

// The outer loops (counter-clockwise) with the holes inside them (each in the smallest outer loop
// holding it) triangulated into out->tris, wound as the rim (reversed: the set of -1 windings).
bool TriangulateRimLoops(const SRimLoops& loops, bool reversed, double zero, SRefan* out)
{
    const size_t count = loops.ids.size();
    std::vector<int> holder(count, -1);
    for (size_t h = 0; h < count; ++h) {
        if (loops.area[h] > 0) continue;
        for (size_t o = 0; o < count; ++o)
            if (loops.area[o] > 0 &&
                PointInPolygon(loops.flat[h][0], loops.flat[o].data(), int(loops.flat[o].size())) == 1 &&
                (holder[h] < 0 || loops.area[o] < loops.area[size_t(holder[h])]))
                holder[h] = int(o);
        if (holder[h] < 0) return false;
    }
    for (size_t o = 0; o < count; ++o) {
        if (!(loops.area[o] > 0)) continue;
        CRing2D<double> ring;
        std::vector<CPt2D<double>> outer = loops.flat[o];
        ring.SetRing(&outer);
        std::vector<size_t> rims = {o};
        for (size_t h = 0; h < count; ++h)
            if (holder[h] == int(o)) {
                ring.AddIRim(loops.flat[h]);
                rims.push_back(h);
            }
        std::vector<CPt2D<double>> outline;
        std::vector<CPt2D<int>> where;
        ring.CombineRim(&outline, &where);
        std::vector<int> tris;
        if (TriangulatePolygon(outline.data(), int(outline.size()), &tris) == 0) return false;
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            std::array<uint32_t, 3> tri;
            CPt2D<double> corner[3];
            for (int c = 0; c < 3; ++c) {
                const CPt2D<int>& w = where[size_t(tris[t + size_t(c)])];
                if (w.x < 0 || size_t(w.x) >= rims.size()) return false;
                const size_t loop = rims[size_t(w.x)];
                if (w.y < 0 || size_t(w.y) >= loops.ids[loop].size()) return false;
                tri[size_t(c)] = loops.ids[loop][size_t(w.y)];
                corner[c] = loops.flat[loop][size_t(w.y)];
            }
            const double turn = Turn2(corner[0], corner[1], corner[2]);
            if (!(std::fabs(turn) > zero)) return false;
            if (turn < 0) std::swap(tri[1], tri[2]);
            if (reversed) std::swap(tri[1], tri[2]);
            out->tris.push_back(tri);
        }
    }
    return true;
}

bool RefanRim(const std::vector<std::array<uint32_t, 2>>& rim, const std::function<SVec3(uint32_t)>& at,
              const std::function<CPt2D<double>(const SVec3&)>& flatOf, uint32_t firstFree, SRefan* out)
{
    const size_t n = rim.size();
    std::vector<CPt2D<double>> a(n), b(n);
    double reach = 0;
    for (size_t i = 0; i < n; ++i) {
        a[i] = flatOf(at(rim[i][0]));
        b[i] = flatOf(at(rim[i][1]));
        reach = std::max({reach, std::fabs(a[i].x), std::fabs(a[i].y), std::fabs(b[i].x), std::fabs(b[i].y)});
    }
    if (!(reach > 0)) return false;
    // A turn within the rounding of the frame's coordinates counts as none.
    const double zero = 1e-12 * reach * reach;
    std::vector<std::vector<std::pair<double, uint32_t>>> cuts(n);
    if (!CutRimSides(rim, at, a, b, zero, firstFree, &cuts, out)) return false;
    const std::vector<SRimPiece> pieces = RimPieces(rim, at, flatOf, b, firstFree, &cuts, out);
    std::array<SWoundPieces, 2> sets;
    if (!SortPiecesByWinding(pieces, &sets)) return false;
    // Each set's pieces chained into loops, outer rims (counter-clockwise) holding the holes
    // inside them, and triangulated.
    for (int set = 0; set < 2; ++set) {
        SRimLoops loops;
        if (!ChainWoundPieces(sets[size_t(set)], zero, &loops)) return false;
        if (!TriangulateRimLoops(loops, set == 1, zero, out)) return false;
    }
    return true;
}

// The plane a cut's cap lies in: unit normal, a point on it, and how far from it a corner may lie.
struct SCapPlane {
    SVec3 normal, point;
    double tolerance = 0;
};

// TurnDoubledSides; bothWalls: the other wall's side along the line turned as well (where the
// first wall's could be); midpoint: where neither wall's can be, one lobe's faces given a vertex
// of their own halfway along it.
// lines (may be null): sides (their ends' places) along the line where two walls cross, each of
// one wall, also turned away where they can be.
template <class T>
int TurnSides(CMesh<T>* mesh, bool bothWalls, bool midpoint,
              const std::vector<std::array<SVec3, 2>>* lines = nullptr);

// The mesh of the faces given (vertex ids; ids from the mesh's vertex count on are the points
// added, each coloured as the vertex it was added from), in built. False where it cannot be made.
template <class T>
bool MeshOfFaceList(const CMesh<T>& mesh, const std::vector<std::array<uint32_t, 3>>& faces,
                    const std::vector<SVec3>& added, const std::vector<uint32_t>& addedFrom, CMesh<T>* built)
{
    std::vector<CPt3D<T>> corners;
    std::vector<SColor> colours;
    corners.reserve(3 * faces.size());
    const size_t nv = mesh.vertices.size();
    for (const auto& f : faces)
        for (uint32_t v : f) {
            if (v < nv) {
                corners.push_back(mesh.vertices[v].pos);
                if (mesh.hasColor) colours.push_back(mesh.vertices[v].color);
            } else {
                const SVec3& p = added[v - nv];
                corners.emplace_back(T(p[0]), T(p[1]), T(p[2]));
                if (mesh.hasColor) colours.push_back(mesh.vertices[addedFrom[v - nv]].color);
            }
        }
    return built->SetMesh(corners.data(), int(corners.size()), mesh.hasColor ? colours.data() : nullptr);
}

// The faces of a mesh as the refan of its folded patches reads them: corner places and normals,
// the face that runs each directed side, and which faces lie in one plane (or on the cap's).
template <class T>
struct SFoldedFaces {
    static constexpr uint32_t kMany = UINT32_MAX;  // the face of a side run more than once
    // Per face beyond a patch, the side (its first vertex) and the points now on it.
    using SSplits = std::unordered_map<uint32_t, std::pair<int, std::vector<uint32_t>>>;

    const CMesh<T>& mesh;
    const SCapPlane* plane;  // null: the patches of any plane
    double extent = 0, offPlane = 0;
    std::unordered_map<uint64_t, uint32_t> sideFace;  // every directed side with its face

    SFoldedFaces(const CMesh<T>& m, const SCapPlane* p) : mesh(m), plane(p) {}

    static uint64_t Key(uint32_t a, uint32_t b) { return uint64_t(a) << 32 | b; }

    SVec3 Pos(uint32_t v) const
    {
        const CPt3D<T>& p = mesh.vertices[v].pos;
        return SVec3{double(p.x), double(p.y), double(p.z)};
    }

    SVec3 NormalOf(size_t f) const
    {
        const uint32_t* v = mesh.faces[f].vtx;
        return Cross3(Sub3(Pos(v[1]), Pos(v[0])), Sub3(Pos(v[2]), Pos(v[0])));
    }

    // A face of the cap: its corners within the cap's tolerance of its plane (the cut's points are
    // rounded to the mesh's coordinates, which a slanted plane does not hold exactly).
    bool OnCap(size_t g) const
    {
        for (int k = 0; k < 3; ++k)
            if (!(std::fabs(Dot3(Sub3(Pos(mesh.faces[g].vtx[k]), plane->point), plane->normal)) <= plane->tolerance))
                return false;
        return true;
    }

    // Faces in the plane of face f (unit normal n): parallel, their corners on it.
    bool InPlane(size_t f, const SVec3& n, size_t g) const
    {
        if (plane) return OnCap(f) && OnCap(g);
        const SVec3 ng = NormalOf(g);
        const SVec3 c = Cross3(n, ng);
        const double len = std::sqrt(Dot3(ng, ng));
        if (!(len > 0) || Dot3(c, c) > 1e-12 * len * len) return false;
        const SVec3 o = Pos(mesh.faces[f].vtx[0]);
        for (int k = 0; k < 3; ++k)
            if (std::fabs(Dot3(Sub3(Pos(mesh.faces[g].vtx[k]), o), n)) > offPlane) return false;
        return true;
    }

    // Most meshes fold nowhere: the faces across each side, from the mesh's own records, are
    // looked at before any side is listed.
    bool AnyFold() const
    {
        const size_t nf = mesh.faces.size();
        bool anyFold = false;
        for (size_t e = 0; e < mesh.edges.size() && !anyFold; ++e) {
            const size_t f = mesh.edges[e].Face(), g = mesh.edges[e].adjFace;
            if (g == CMesh<T>::kNoFace || g <= f || g >= nf) continue;
            SVec3 n = NormalOf(f);
            const double len = std::sqrt(Dot3(n, n));
            if (!(len > 0)) continue;
            for (double& c : n) c /= len;
            anyFold = Dot3(NormalOf(g), n) < 0 && InPlane(f, n, g);
        }
        return anyFold;
    }

    void ListSides()
    {
        const size_t nf = mesh.faces.size();
        sideFace.reserve(3 * nf);
        for (size_t f = 0; f < nf; ++f)
            for (int k = 0; k < 3; ++k) {
                const uint32_t* v = mesh.faces[f].vtx;
                auto [it, fresh] = sideFace.emplace(Key(v[k], v[(k + 1) % 3]), uint32_t(f));
                if (!fresh) it->second = kMany;
            }
    }

    // The face that runs b -> a (kMany: none, or more than one).
    uint32_t Across(uint32_t a, uint32_t b) const
    {
        const auto it = sideFace.find(Key(b, a));
        return it == sideFace.end() ? kMany : it->second;
    }

    // The unit normal a patch grown from seed is laid out with: the seed's, or for a cap the cap's
    // on the side the seed faces. False where the seed cannot start a patch.
    bool SeedNormal(size_t seed, SVec3* nOut) const
    {
        SVec3& n = *nOut;
        n = NormalOf(seed);
        const double len = std::sqrt(Dot3(n, n));
        if (!(len > 0)) return false;
        for (double& c : n) c /= len;
        if (plane) {
            if (!OnCap(seed)) return false;
            const double side = Dot3(n, plane->normal) < 0 ? -1.0 : 1.0;
            for (int k = 0; k < 3; ++k) n[size_t(k)] = side * plane->normal[size_t(k)];
        }
        return true;
    }

    // A fold: a neighbour of seed in the plane wound the other way.
    bool Folded(size_t seed, const SVec3& n) const
    {
        bool folded = false;
        for (int k = 0; k < 3 && !folded; ++k) {
            const uint32_t* v = mesh.faces[seed].vtx;
            const uint32_t g = Across(v[k], v[(k + 1) % 3]);
            folded = g != kMany && g != seed && Dot3(NormalOf(g), n) < 0 && InPlane(seed, n, g);
        }
        return folded;
    }

    // The faces joined to seed across sides, in its plane and in no patch yet, marked with the
    // patch's id (the seed's index) in patchOf, in the order they are reached.
    std::vector<uint32_t> GrowPatch(size_t seed, const SVec3& n, std::vector<int>* patchOf) const
    {
        const int id = int(seed);
        std::vector<uint32_t> patch = {uint32_t(seed)};
        (*patchOf)[seed] = id;
        for (size_t at = 0; at < patch.size(); ++at) {
            const uint32_t* v = mesh.faces[patch[at]].vtx;
            for (int k = 0; k < 3; ++k) {
                const uint32_t g = Across(v[k], v[(k + 1) % 3]);
                if (g == kMany || (*patchOf)[g] >= 0 || !InPlane(seed, n, g)) continue;
                (*patchOf)[g] = id;
                patch.push_back(g);
            }
        }
        return patch;
    }

    // The rim: the sides whose face across lies beyond the patch, each with that face. False
    // where a side of the patch is not run once each way.
    bool RimOfPatch(const std::vector<uint32_t>& patch, int id, const std::vector<int>& patchOf,
                    std::vector<std::array<uint32_t, 2>>* rim, std::vector<uint32_t>* beyond)
    {
        bool manifold = true;
        for (uint32_t f : patch) {
            const uint32_t* v = mesh.faces[f].vtx;
            for (int k = 0; k < 3; ++k) {
                const uint32_t a = v[k], b = v[(k + 1) % 3];
                const uint32_t g = Across(a, b);
                if (g == kMany || sideFace[Key(a, b)] == kMany) manifold = false;
                else if (patchOf[g] != id) {
                    rim->push_back({a, b});
                    beyond->push_back(g);
                }
            }
        }
        return manifold;
    }

    // Per rim side with points on it, the face beyond given them (it runs the side the other way:
    // the points from its end to its start). False where a face beyond is taken already.
    bool SplitFacesBeyond(const std::vector<std::array<uint32_t, 2>>& rim, const std::vector<uint32_t>& beyond,
                          const SRefan& refan, const std::vector<char>& replaced, const std::vector<int>& patchOf,
                          SSplits* split) const
    {
        bool clash = false;
        for (size_t i = 0; i < rim.size() && !clash; ++i) {
            if (refan.onSide[i].empty()) continue;
            const uint32_t g = beyond[i];
            clash = replaced[g] || patchOf[g] >= 0 || split->count(g) > 0;
            if (clash) break;
            const uint32_t* v = mesh.faces[g].vtx;
            int k = 0;
            while (k < 3 && !(v[k] == rim[i][1] && v[(k + 1) % 3] == rim[i][0])) ++k;
            if (k == 3) clash = true;
            else (*split)[g] = {k, std::vector<uint32_t>(refan.onSide[i].rbegin(), refan.onSide[i].rend())};
        }
        return !clash;
    }

    // The corner of face off the side, and whether it lies in the plane of face wall.
    bool FarCornerInWall(const std::array<uint32_t, 2>& side, uint32_t face, uint32_t wall, uint32_t* cornerOut) const
    {
        const uint32_t* v = mesh.faces[face].vtx;
        uint32_t corner = v[0];
        for (int k = 0; k < 3; ++k)
            if (v[k] != side[0] && v[k] != side[1]) corner = v[k];
        *cornerOut = corner;
        const SVec3 nj = NormalOf(wall);
        const double lj = std::sqrt(Dot3(nj, nj));
        const SVec3 oj = Pos(mesh.faces[wall].vtx[0]);
        return lj > 0 && std::fabs(Dot3(Sub3(Pos(corner), oj), nj)) <= 1e-6 * extent * lj;
    }

    // A crossing whose face beyond on one wall has its far corner in the other wall's plane
    // (a crossing laid out earlier, on the line where the walls cross): the side the split
    // gives that face from the crossing to the corner runs along the line. Likewise the side a
    // vertex on a side gives the face beyond that side.
    void SidesAlongLine(const std::vector<std::array<uint32_t, 2>>& rim, const std::vector<uint32_t>& beyond,
                        const SRefan& refan, std::vector<std::array<SVec3, 2>>* alongLine) const
    {
        for (size_t q = 0; q < refan.added.size() && q < refan.sidesOf.size(); ++q)
            for (int w = 0; w < 2; ++w) {
                const size_t i = refan.sidesOf[q][size_t(w)], j = refan.sidesOf[q][size_t(1 - w)];
                uint32_t corner = 0;
                if (FarCornerInWall(rim[i], beyond[i], beyond[j], &corner))
                    alongLine->push_back({refan.added[q], Pos(corner)});
            }
        for (const auto& [sides, vertex] : refan.through) {
            uint32_t corner = 0;
            if (FarCornerInWall(rim[sides[0]], beyond[sides[0]], beyond[sides[1]], &corner))
                alongLine->push_back({Pos(vertex), Pos(corner)});
        }
    }

    // The faces beyond the patches that keep their place, those beside a crossed side fanned from
    // their corner across it.
    void KeptFaces(const std::vector<char>& replaced, const SSplits& split,
                   std::vector<std::array<uint32_t, 3>>* faces) const
    {
        for (size_t f = 0; f < mesh.faces.size(); ++f) {
            if (replaced[f]) continue;
            const uint32_t* v = mesh.faces[f].vtx;
            const auto it = split.find(uint32_t(f));
            if (it == split.end()) {
                faces->push_back({v[0], v[1], v[2]});
                continue;
            }
            const int k = it->second.first;
            std::vector<uint32_t> run = {v[k]};
            run.insert(run.end(), it->second.second.begin(), it->second.second.end());
            run.push_back(v[(k + 1) % 3]);
            for (size_t r = 0; r + 1 < run.size(); ++r) faces->push_back({run[r], run[r + 1], v[(k + 2) % 3]});
        }
    }
};

// RefanFoldedPlanes, or with plane the one patch of faces in that plane (RefanCapPlane).
template <class T>
int RefanPatches(const CMesh<T>& mesh, const SCapPlane* plane, CMesh<T>* out)
{
    const size_t nf = mesh.faces.size(), nv = mesh.vertices.size();
    if (nf == 0 || nv >= size_t(UINT32_MAX) / 2) return 0;
    SFoldedFaces<T> folded(mesh, plane);
    auto pos = [&folded](uint32_t v) { return folded.Pos(v); };
    const CCube<T>& box = mesh.box;
    folded.extent = std::max({double(box.x1) - box.x0, double(box.y1) - box.y0, double(box.z1) - box.z0});
    if (!(folded.extent > 0)) return 0;
    folded.offPlane = 1e-9 * folded.extent;
    if (!folded.AnyFold()) return 0;
    folded.ListSides();
    std::vector<int> patchOf(nf, -1);
    std::vector<std::array<uint32_t, 3>> faces;
    std::vector<char> replaced(nf, 0);
    std::vector<std::array<SVec3, 2>> alongLine;
    typename SFoldedFaces<T>::SSplits split;
    std::vector<SVec3> added;
    std::vector<uint32_t> addedFrom;
    int laid = 0;
    for (size_t seed = 0; seed < nf; ++seed) {
        if (patchOf[seed] >= 0) continue;
        SVec3 n;
        if (!folded.SeedNormal(seed, &n) || !folded.Folded(seed, n)) continue;
        const int id = int(seed);
        const std::vector<uint32_t> patch = folded.GrowPatch(seed, n, &patchOf);
        std::vector<std::array<uint32_t, 2>> rim;
        std::vector<uint32_t> beyond;
        if (!folded.RimOfPatch(patch, id, patchOf, &rim, &beyond) || rim.size() < 3 || rim.size() > 512) continue;
        // The patch's frame: u along the rim's first side, w = n x u.
        const SVec3 o = pos(rim[0][0]);
        SVec3 u = Sub3(pos(rim[0][1]), o);
        const double ul = std::sqrt(Dot3(u, u));
        if (!(ul > 0)) continue;
        for (double& c : u) c /= ul;
        const SVec3 w = Cross3(n, u);
        auto flatOf = [&](const SVec3& p) {
            const SVec3 d = Sub3(p, o);
            return CPt2D<double>(Dot3(d, u), Dot3(d, w));
        };
        SRefan refan;
        const uint32_t firstFree = uint32_t(nv + added.size());
        if (!RefanRim(rim, pos, flatOf, firstFree, &refan)) continue;
        if (!folded.SplitFacesBeyond(rim, beyond, refan, replaced, patchOf, &split)) return 0;
        folded.SidesAlongLine(rim, beyond, refan, &alongLine);
        for (uint32_t f : patch) replaced[f] = 1;
        added.insert(added.end(), refan.added.begin(), refan.added.end());
        addedFrom.insert(addedFrom.end(), refan.addedFrom.begin(), refan.addedFrom.end());
        faces.insert(faces.end(), refan.tris.begin(), refan.tris.end());
        ++laid;
    }
    if (laid == 0) return 0;
    folded.KeptFaces(replaced, split, &faces);
    CMesh<T> built;
    if (!MeshOfFaceList(mesh, faces, added, addedFrom, &built)) return 0;
    // A crossing laid out on a wall's side whose face has its corner at one laid out earlier gives
    // the wall a side along the line where the walls cross (both walls, where both faces do): it is
    // turned away, so that a later plane across the line meets the walls inside their faces.
    if (!alongLine.empty() || (SurfaceClosed(mesh) && !SurfaceClosed(built)))
        TurnSides(&built, true, false, &alongLine);
    if (SurfaceClosed(mesh) && !SurfaceClosed(built)) return 0;
    built.SetNormalOutward(mesh.normalOutward);
    TakeConnector(mesh, &built);
    out->Swap(built);
    return laid;
}

}  // namespace

template <class T>
int RefanFoldedPlanes(const CMesh<T>& mesh, CMesh<T>* out)
{
    return RefanPatches(mesh, nullptr, out);
}

template <class T>
int RefanCapPlane(const CMesh<T>& mesh, const CPt3D<T>& normal, const CPt3D<T>& point, double tolerance, CMesh<T>* out)
{
    SCapPlane plane;
    plane.normal = {double(normal.x), double(normal.y), double(normal.z)};
    const double len = std::sqrt(Dot3(plane.normal, plane.normal));
    if (!(len > 0) || !(tolerance >= 0)) return 0;
    for (double& c : plane.normal) c /= len;
    plane.point = {double(point.x), double(point.y), double(point.z)};
    plane.tolerance = tolerance;
    return RefanPatches(mesh, &plane, out);
}

namespace {

// The faces of a mesh while TurnSides turns them: each face's corners, the faces that run each
// directed side, which faces were turned already, and the vertices added halfway along sides.
template <class T>
struct SSideTurner {
    using SSideFaces = std::unordered_map<uint64_t, std::vector<uint32_t>>;

    CMesh<T>* mesh;
    std::vector<std::array<uint32_t, 3>> faces;
    SSideFaces sideFaces;  // as the faces were at the start, with the sides the first pass adds
    SSideFaces at;         // as the faces are now, for the later passes
    std::vector<char> touched;
    // Vertices added halfway along a side (ids from the mesh's vertex count on), each with the
    // vertex whose colour it takes.
    std::vector<SVec3> extra;
    std::vector<uint32_t> extraFrom;

    explicit SSideTurner(CMesh<T>* m) : mesh(m)
    {
        const size_t nf = mesh->faces.size();
        faces.resize(nf);
        sideFaces.reserve(3 * nf);
        for (size_t f = 0; f < nf; ++f) {
            for (int k = 0; k < 3; ++k) faces[f][size_t(k)] = mesh->faces[f].vtx[k];
            for (int k = 0; k < 3; ++k)
                sideFaces[Key(faces[f][size_t(k)], faces[f][size_t((k + 1) % 3)])].push_back(uint32_t(f));
        }
        touched.assign(nf, 0);
    }

    static uint64_t Key(uint32_t a, uint32_t b) { return uint64_t(a) << 32 | b; }

    SVec3 Pos(uint32_t v) const
    {
        const CPt3D<T>& p = mesh->vertices[v].pos;
        return SVec3{double(p.x), double(p.y), double(p.z)};
    }

    // The corner of face f after the side u -> v.
    uint32_t Third(uint32_t f, uint32_t u) const
    {
        const std::array<uint32_t, 3>& c = faces[f];
        const int k = c[0] == u ? 0 : (c[1] == u ? 1 : 2);
        return c[size_t((k + 2) % 3)];
    }

    SVec3 NormalOf(uint32_t f) const
    {
        const std::array<uint32_t, 3>& c = faces[f];
        return Cross3(Sub3(Pos(c[1]), Pos(c[0])), Sub3(Pos(c[2]), Pos(c[0])));
    }

    // Face f's sides listed in at (add) or taken out of it.
    void Relink(uint32_t f, bool add)
    {
        for (int k = 0; k < 3; ++k) {
            std::vector<uint32_t>& list = at[Key(faces[f][size_t(k)], faces[f][size_t((k + 1) % 3)])];
            if (add) list.push_back(f);
            else list.erase(std::find(list.begin(), list.end(), f));
        }
    }

    bool Has(uint32_t f, uint32_t x, uint32_t y) const
    {
        const std::array<uint32_t, 3>& c = faces[f];
        for (int k = 0; k < 3; ++k)
            if (c[size_t(k)] == x && c[size_t((k + 1) % 3)] == y) return true;
        return false;
    }

    // The sides run by two faces each way, in order: a wall folded back onto itself or two walls
    // along one line.
    std::vector<std::pair<uint32_t, uint32_t>> DoubledSides() const
    {
        std::vector<std::pair<uint32_t, uint32_t>> doubled;
        for (const auto& [side, list] : sideFaces) {
            const uint32_t u = uint32_t(side >> 32), v = uint32_t(side & 0xffffffffu);
            if (list.size() != 2 || u > v) continue;
            const auto back = sideFaces.find(Key(v, u));
            if (back != sideFaces.end() && back->second.size() == 2) doubled.push_back({u, v});
        }
        std::sort(doubled.begin(), doubled.end());
        return doubled;
    }

    // A face of each way of side u v, in one plane and wound alike, turned onto the other diagonal
    // of their quadrilateral where it is convex and no face has that side. False where none could be.
    bool TurnDoubled(uint32_t u, uint32_t v)
    {
        const std::vector<uint32_t>& forth = sideFaces[Key(u, v)];
        const std::vector<uint32_t>& back = sideFaces[Key(v, u)];
        bool done = false;
        for (uint32_t f : forth)
            for (uint32_t g : back) {
                if (done || touched[f] || touched[g]) continue;
                // f runs u -> v -> a, g runs v -> u -> b: the quadrilateral u b v a.
                const uint32_t a = Third(f, u), b = Third(g, v);
                if (a == b || sideFaces.count(Key(a, b)) || sideFaces.count(Key(b, a))) continue;
                const SVec3 pu = Pos(u), pv = Pos(v), pa = Pos(a), pb = Pos(b);
                const SVec3 nf1 = Cross3(Sub3(pv, pu), Sub3(pa, pu)), ng = Cross3(Sub3(pu, pv), Sub3(pb, pv));
                const double lf = std::sqrt(Dot3(nf1, nf1)), lg = std::sqrt(Dot3(ng, ng));
                if (!(lf > 0) || !(lg > 0)) continue;
                const SVec3 c = Cross3(nf1, ng);
                if (Dot3(nf1, ng) <= 0 || Dot3(c, c) > 1e-12 * lf * lf * lg * lg) continue;
                // Convex: u and v on either side of a b, the new faces wound as the old.
                const SVec3 n1 = Cross3(Sub3(pu, pa), Sub3(pb, pa)), n2 = Cross3(Sub3(pv, pb), Sub3(pa, pb));
                if (!(Dot3(n1, nf1) > 1e-9 * lf * lf) || !(Dot3(n2, nf1) > 1e-9 * lf * lf)) continue;
                faces[f] = {a, u, b};
                faces[g] = {b, v, a};
                touched[f] = touched[g] = 1;
                sideFaces[Key(a, b)].push_back(g);
                sideFaces[Key(b, a)].push_back(f);
                done = true;
            }
        return done;
    }

    // The sides of the faces as they are now, in at.
    void ListFaceSides()
    {
        for (size_t f = 0; f < faces.size(); ++f)
            for (int k = 0; k < 3; ++k)
                at[Key(faces[f][size_t(k)], faces[f][size_t((k + 1) % 3)])].push_back(uint32_t(f));
    }

    // Faces f (x -> y) and g (y -> x) in one plane, wound alike, turned onto the other diagonal
    // when the quadrilateral is convex and no face has that side yet.
    bool Flip(uint32_t f, uint32_t g, uint32_t x, uint32_t y)
    {
        const uint32_t p = Third(f, x), q = Third(g, y);
        if (p == q || (at.count(Key(p, q)) && !at[Key(p, q)].empty()) ||
            (at.count(Key(q, p)) && !at[Key(q, p)].empty()))
            return false;
        const SVec3 nf1 = NormalOf(f), ng = NormalOf(g);
        const double lf = Dot3(nf1, nf1), lg = Dot3(ng, ng);
        const SVec3 c = Cross3(nf1, ng);
        if (!(lf > 0) || !(lg > 0) || Dot3(nf1, ng) <= 0 || Dot3(c, c) > 1e-12 * lf * lg) return false;
        const SVec3 px = Pos(x), py = Pos(y), pp = Pos(p), pq = Pos(q);
        const SVec3 n1 = Cross3(Sub3(pq, px), Sub3(pp, px)), n2 = Cross3(Sub3(py, pq), Sub3(pp, pq));
        if (!(Dot3(n1, nf1) > 1e-9 * lf) || !(Dot3(n2, nf1) > 1e-9 * lf)) return false;
        Relink(f, false);
        Relink(g, false);
        faces[f] = {x, q, p};
        faces[g] = {q, y, p};
        Relink(f, true);
        Relink(g, true);
        return true;
    }

    // f (u -> v) and g (v -> u) of one wall no longer run the side: g's other sides (then f's)
    // turned with the face beyond, in that face's plane, and then the side itself.
    bool Unline(uint32_t f, uint32_t g, uint32_t u, uint32_t v)
    {
        bool done = false;
        for (int side = 0; side < 4 && !done; ++side) {
            const uint32_t e = side < 2 ? g : f;
            const uint32_t from = side < 2 ? v : u;
            const std::array<uint32_t, 3>& c = faces[e];
            const int k = c[0] == from ? 0 : (c[1] == from ? 1 : 2);
            const uint32_t x = c[size_t((k + 1 + side % 2) % 3)], y = c[size_t((k + 2 + side % 2) % 3)];
            const std::vector<uint32_t>& across = at[Key(y, x)];
            if (across.size() != 1 || at[Key(x, y)].size() != 1) continue;
            const uint32_t h = across[0];
            if (h == f || h == g || touched[h]) continue;
            const std::array<uint32_t, 3> keepE = faces[e], keepH = faces[h];
            if (!Flip(e, h, x, y)) continue;
            // The face of the pair that now runs the side with e's winding.
            const uint32_t other = side < 2 ? f : g;
            const uint32_t now = side < 2 ? (Has(e, v, u) ? e : h) : (Has(e, u, v) ? e : h);
            const bool runs = side < 2 ? Has(now, v, u) : Has(now, u, v);
            if (runs && (side < 2 ? Flip(other, now, u, v) : Flip(now, other, u, v))) {
                touched[f] = touched[g] = touched[h] = 1;
                done = true;
            } else {
                Relink(e, false);
                Relink(h, false);
                faces[e] = keepE;
                faces[h] = keepH;
                Relink(e, true);
                Relink(h, true);
            }
        }
        return done;
    }

    // A stuck side u v run off one wall by turning a side of its faces first (and, with bothWalls,
    // the other wall's too). False where no face pair of it could be.
    bool UnlineStuck(uint32_t u, uint32_t v, bool bothWalls)
    {
        bool done = false;
        const std::vector<uint32_t> forth = at[Key(u, v)], back = at[Key(v, u)];
        for (uint32_t f : forth)
            for (uint32_t g : back)
                if (!done && !touched[f] && !touched[g] && Has(f, u, v) && Has(g, v, u)) done = Unline(f, g, u, v);
        if (!done) return false;
        // The other wall's side along the line too: a later plane across the line then meets
        // both walls inside their faces, where its section plainly crosses itself.
        const std::vector<uint32_t> f2 = at[Key(u, v)], g2 = at[Key(v, u)];
        if (bothWalls && f2.size() == 1 && g2.size() == 1 && !touched[f2[0]] && !touched[g2[0]] &&
            !Flip(f2[0], g2[0], u, v))
            Unline(f2[0], g2[0], u, v);
        return true;
    }

    // Faces of two walls on each side of the line (a plane through the line where the walls
    // cross meets both lobes there): of the four faces around it, taken in turn about it,
    // two neighbours that run it opposite ways bound one lobe's wedge. They are given a
    // vertex of their own halfway along it, and each lobe runs the side once each way.
    bool SplitLobeAtMidpoint(uint32_t u, uint32_t v)
    {
        const std::vector<uint32_t>& fw = at[Key(u, v)];
        const std::vector<uint32_t>& bw = at[Key(v, u)];
        if (fw.size() != 2 || bw.size() != 2) return false;
        const SVec3 pu = Pos(u), d = Sub3(Pos(v), pu);
        const double dl = Dot3(d, d);
        if (!(dl > 0)) return false;
        // A frame about the line: e1 square to it, e2 = d x e1.
        const SVec3 guess = std::fabs(d[0]) <= std::fabs(d[1]) && std::fabs(d[0]) <= std::fabs(d[2])
                                ? SVec3{1, 0, 0}
                                : (std::fabs(d[1]) <= std::fabs(d[2]) ? SVec3{0, 1, 0} : SVec3{0, 0, 1});
        const SVec3 e1 = Cross3(d, guess), e2 = Cross3(d, e1);
        std::array<std::pair<double, uint32_t>, 4> round;
        std::array<char, 4> forwardOf{};
        for (int k = 0; k < 4; ++k) {
            const uint32_t f = k < 2 ? fw[size_t(k)] : bw[size_t(k - 2)];
            const SVec3 w = Sub3(Pos(k < 2 ? Third(f, u) : Third(f, v)), pu);
            round[size_t(k)] = {std::atan2(Dot3(w, e2), Dot3(w, e1) * std::sqrt(dl)), f};
            forwardOf[size_t(k)] = k < 2;
        }
        std::array<int, 4> order = {0, 1, 2, 3};
        std::sort(order.begin(), order.end(),
                  [&](int a, int b) { return round[size_t(a)].first < round[size_t(b)].first; });
        int pick = -1;
        for (int k = 0; k < 4 && pick < 0; ++k)
            if (forwardOf[size_t(order[size_t(k)])] != forwardOf[size_t(order[size_t((k + 1) % 4)])]) pick = k;
        if (pick < 0) return false;
        uint32_t f = round[size_t(order[size_t(pick)])].second;
        uint32_t g = round[size_t(order[size_t((pick + 1) % 4)])].second;
        if (!forwardOf[size_t(order[size_t(pick)])]) std::swap(f, g);
        if (touched[f] || touched[g]) return false;
        const uint32_t mid = uint32_t(mesh->vertices.size() + extra.size());
        extra.push_back({pu[0] + d[0] / 2, pu[1] + d[1] / 2, pu[2] + d[2] / 2});
        extraFrom.push_back(u);
        // f runs u -> v -> a, g runs v -> u -> b.
        const uint32_t a = Third(f, u), b = Third(g, v);
        Relink(f, false);
        Relink(g, false);
        faces[f] = {u, mid, a};
        faces[g] = {v, mid, b};
        faces.push_back({mid, v, a});
        faces.push_back({mid, u, b});
        touched.push_back(1);
        touched.push_back(1);
        touched[f] = touched[g] = 1;
        Relink(f, true);
        Relink(g, true);
        Relink(uint32_t(faces.size() - 2), true);
        Relink(uint32_t(faces.size() - 1), true);
        return true;
    }

    // The side between the vertices at a line's ends (found by their exact places) turned away, as
    // a doubled side is or by turning a side of its faces first. False where it could not be.
    bool TurnLine(const std::array<SVec3, 2>& line)
    {
        uint32_t ends[2] = {UINT32_MAX, UINT32_MAX};
        for (int e = 0; e < 2; ++e) {
            const SVec3& p = line[size_t(e)];
            const CPt3D<T> at3{T(p[0]), T(p[1]), T(p[2])};
            for (size_t w = 0; w < mesh->vertices.size() && ends[e] == UINT32_MAX; ++w) {
                const CPt3D<T>& q = mesh->vertices[w].pos;
                if (q.x == at3.x && q.y == at3.y && q.z == at3.z) ends[e] = uint32_t(w);
            }
        }
        if (ends[0] == UINT32_MAX || ends[1] == UINT32_MAX) return false;
        const uint32_t u = ends[0], v = ends[1];
        const std::vector<uint32_t> f = at[Key(u, v)], g = at[Key(v, u)];
        if (f.size() != 1 || g.size() != 1 || touched[f[0]] || touched[g[0]]) return false;
        if (!Flip(f[0], g[0], u, v) && !Unline(f[0], g[0], u, v)) return false;
        touched[f[0]] = touched[g[0]] = 1;
        return true;
    }
};

template <class T>
int TurnSides(CMesh<T>* mesh, bool bothWalls, bool midpoint, const std::vector<std::array<SVec3, 2>>* lines)
{
    const size_t nf = mesh->faces.size();
    if (nf == 0) return 0;
    SSideTurner<T> turner(mesh);
    int turned = 0;
    std::vector<std::pair<uint32_t, uint32_t>> stuck;
    for (const auto& [u, v] : turner.DoubledSides()) {
        if (turner.TurnDoubled(u, v)) ++turned;
        else stuck.push_back({u, v});
    }
    // A side whose two faces of one wall form a triangle with a corner on its far side (a cut's
    // crossing point on the wall's side, the other end a crossing point laid out earlier) has no
    // other diagonal: a side of one of the faces is turned with the face beyond it first, after
    // which the side itself can be.
    if (!stuck.empty() || (lines && !lines->empty())) {
        turner.ListFaceSides();
        for (const auto& [u, v] : stuck) {
            if (turner.UnlineStuck(u, v, bothWalls)) {
                ++turned;
                continue;
            }
            if (midpoint && turner.SplitLobeAtMidpoint(u, v)) ++turned;
        }
        for (size_t l = 0; lines && l < lines->size(); ++l)
            if (turner.TurnLine((*lines)[l])) ++turned;
    }
    if (turned == 0) return 0;
    CMesh<T> built;
    if (!MeshOfFaceList(*mesh, turner.faces, turner.extra, turner.extraFrom, &built)) return 0;
    built.SetNormalOutward(mesh->normalOutward);
    TakeConnector(*mesh, &built);
    mesh->Swap(built);
    return turned;
}

}  // namespace

template <class T>
int TurnDoubledSides(CMesh<T>* mesh)
{
    return TurnSides(mesh, false, true);
}

namespace {

// A closed contour seen along an axis (0 x, 1 y, 2 z) dropped: point k (taken round the contour)
// in the plane of the other two, the contour's box there and the longer of its two extents.
template <class T>
struct SContourView {
    const std::vector<CPt3D<T>>& c;
    int axis;
    double lo[2] = {0, 0}, hi[2] = {0, 0};
    size_t along = 0;

    SContourView(const std::vector<CPt3D<T>>& contour, int dropped) : c(contour), axis(dropped)
    {
        lo[0] = hi[0] = (*this)(0)[0];
        lo[1] = hi[1] = (*this)(0)[1];
        for (size_t k = 1; k < c.size(); ++k)
            for (int a = 0; a < 2; ++a) {
                lo[a] = std::min(lo[a], (*this)(k)[size_t(a)]);
                hi[a] = std::max(hi[a], (*this)(k)[size_t(a)]);
            }
        along = hi[1] - lo[1] > hi[0] - lo[0] ? 1 : 0;
    }
    std::array<double, 2> operator()(size_t k) const
    {
        const CPt3D<T>& p = c[k % c.size()];
        return axis == 0 ? std::array<double, 2>{double(p.y), double(p.z)}
                         : (axis == 1 ? std::array<double, 2>{double(p.x), double(p.z)}
                                      : std::array<double, 2>{double(p.x), double(p.y)});
    }
};

}  // namespace

template <class T>
bool ContourCrossing(const std::vector<CPt3D<T>>& c, int axis, size_t* i, size_t* j, double* t)
{
    const size_t n = c.size();
    if (n < 4) return false;
    const SContourView<T> flat(c, axis);
    // Swept along the contour's longer extent, so that its long straight runs do not all meet.
    const size_t along = flat.along;
    std::vector<std::pair<double, size_t>> order(n);
    for (size_t k = 0; k < n; ++k) order[k] = {std::min(flat(k)[along], flat(k + 1)[along]), k};
    std::sort(order.begin(), order.end());
    auto turn = [](const std::array<double, 2>& a, const std::array<double, 2>& b, const std::array<double, 2>& p) {
        return (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]);
    };
    for (size_t x = 0; x < n; ++x) {
        const size_t a = order[x].second;
        const std::array<double, 2> a0 = flat(a), a1 = flat(a + 1);
        const double end = std::max(a0[along], a1[along]);
        for (size_t y = x + 1; y < n && order[y].first <= end; ++y) {
            const size_t b = order[y].second;
            if (b == (a + 1) % n || a == (b + 1) % n) continue;
            const std::array<double, 2> b0 = flat(b), b1 = flat(b + 1);
            const double d1 = turn(a0, a1, b0), d2 = turn(a0, a1, b1), d3 = turn(b0, b1, a0), d4 = turn(b0, b1, a1);
            if (!(((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))) continue;
            *i = std::min(a, b);
            *j = std::max(a, b);
            const double e1 = *i == a ? d3 : d1, e2 = *i == a ? d4 : d2;
            *t = e1 / (e1 - e2);
            return true;
        }
    }
    return false;
}

template <class T>
bool ContourPassesThroughItself(const std::vector<CPt3D<T>>& c, int axis)
{
    const size_t n = c.size();
    if (n < 4) return false;
    const SContourView<T> flat(c, axis);
    const size_t along = flat.along;
    const double* lo = flat.lo;
    const double* hi = flat.hi;
    // Within a millionth of the contour's extent of a step (the cut's points are rounded).
    const double near = 1e-6 * std::max(hi[0] - lo[0], hi[1] - lo[1]);
    if (!(near > 0)) return false;
    // The points in the order of their coordinate along the longer extent; each step asks those
    // within its own span.
    std::vector<std::pair<double, size_t>> order(n);
    for (size_t k = 0; k < n; ++k) order[k] = {flat(k)[along], k};
    std::sort(order.begin(), order.end());
    // Point p inside step a0 -> a1, away from its ends.
    using SFlat = std::array<double, 2>;
    auto inside = [&](const SFlat& a0, const SFlat& a1, const SFlat& p) {
        const double ux = a1[0] - a0[0], uy = a1[1] - a0[1];
        const double len = std::sqrt(ux * ux + uy * uy);
        if (!(len > 2 * near)) return false;
        const double across = ((p[1] - a0[1]) * ux - (p[0] - a0[0]) * uy) / len;
        const double at = ((p[0] - a0[0]) * ux + (p[1] - a0[1]) * uy) / len;
        return std::fabs(across) <= near && at > near && at < len - near;
    };
    // The distance of p from the line of step a0 -> a1, positive to its left.
    auto side = [](const SFlat& a0, const SFlat& a1, const SFlat& p) {
        const double ux = a1[0] - a0[0], uy = a1[1] - a0[1];
        return (ux * (p[1] - a0[1]) - uy * (p[0] - a0[0])) / std::sqrt(ux * ux + uy * uy);
    };
    for (size_t a = 0; a < n; ++a) {
        const std::array<double, 2> a0 = flat(a), a1 = flat(a + 1);
        const double from = std::min(a0[along], a1[along]) - near, end = std::max(a0[along], a1[along]) + near;
        auto y = std::lower_bound(order.begin(), order.end(), std::pair<double, size_t>(from, 0));
        for (; y != order.end() && y->first <= end; ++y) {
            const size_t m = y->second;
            if (m == a || m == (a + 1) % n || !inside(a0, a1, flat(m))) continue;
            // Its neighbours on either side of the step: the contour passes through it there.
            const double before = side(a0, a1, flat(m + n - 1)), after = side(a0, a1, flat(m + 1));
            if ((before > near && after < -near) || (before < -near && after > near)) return true;
        }
    }
    return false;
}

template <class T>
bool CrossingCapFan(const std::vector<CPt3D<T>>& c, int axis, std::vector<CPt3D<T>>* out)
{
    const size_t n = c.size();
    if (n < 4) return false;
    std::vector<std::array<double, 2>> p(n);
    double reach = 0;
    for (size_t k = 0; k < n; ++k) {
        p[k] = axis == 0 ? std::array<double, 2>{double(c[k].y), double(c[k].z)}
                         : (axis == 1 ? std::array<double, 2>{double(c[k].x), double(c[k].z)}
                                      : std::array<double, 2>{double(c[k].x), double(c[k].y)});
        reach = std::max({reach, std::fabs(p[k][0]), std::fabs(p[k][1])});
    }
    const double zero = 1e-10 * reach * reach;
    auto turn = [&](size_t a, size_t b, size_t d) {
        return (p[b][0] - p[a][0]) * (p[d][1] - p[a][1]) - (p[b][1] - p[a][1]) * (p[d][0] - p[a][0]);
    };
    // Between: q on the segment a b, short of its ends.
    auto between = [&](size_t a, size_t b, size_t q) {
        const double dot = (p[q][0] - p[a][0]) * (p[b][0] - p[a][0]) + (p[q][1] - p[a][1]) * (p[b][1] - p[a][1]);
        const double len = (p[b][0] - p[a][0]) * (p[b][0] - p[a][0]) + (p[b][1] - p[a][1]) * (p[b][1] - p[a][1]);
        return dot > 0 && dot < len;
    };
    const size_t tries = std::min<size_t>(n, 64);
    std::vector<CPt3D<T>> best;
    double bestLeast = 0;
    for (size_t tr = 0; tr < tries; ++tr) {
        const size_t o = tr * n / tries;
        auto at = [&](size_t k) { return (o + k) % n; };
        // The run of points on the line from the fan's point through its next one, and the run
        // on the line through its previous one, walked from the far end.
        size_t lead = 1;
        while (lead + 1 < n && std::fabs(turn(o, at(1), at(lead + 1))) <= zero && between(o, at(lead + 1), at(lead))) ++lead;
        size_t tail = n - 1;
        while (tail > lead + 1 && std::fabs(turn(o, at(n - 1), at(tail - 1))) <= zero && between(at(tail - 1), o, at(tail))) --tail;
        if (tail <= lead + 1) continue;
        std::vector<CPt3D<T>> tris;
        bool ok = true;
        for (size_t k = lead; k < tail && ok; ++k) {
            ok = std::fabs(turn(o, at(k), at(k + 1))) > zero;
            if (!ok) break;
            if (k == lead && lead > 1) {
                // The first triangle with the lead run on its side from the fan's point.
                for (size_t m = 0; m < lead; ++m) tris.insert(tris.end(), {c[at(m)], c[at(m + 1)], c[at(k + 1)]});
                if (k + 1 == tail && tail < n - 1) ok = false;
                continue;
            }
            if (k + 1 == tail && tail < n - 1) {
                // The last triangle with the tail run on its side back to the fan's point.
                for (size_t m = tail; m < n; ++m) tris.insert(tris.end(), {c[at(k)], c[at(m)], c[at(m + 1)]});
                continue;
            }
            tris.insert(tris.end(), {c[o], c[at(k)], c[at(k + 1)]});
        }
        if (!ok) continue;
        // The fattest fan: the least of its triangles' doubled areas over their longest side squared.
        double least = std::numeric_limits<double>::infinity();
        for (size_t q = 0; q + 2 < tris.size(); q += 3) {
            double side = 0;
            for (int e = 0; e < 3; ++e) side = std::max(side, double((tris[q + size_t(e)] - tris[q + size_t((e + 1) % 3)]).Norm()));
            least = std::min(least, double(CrossProduct(tris[q + 1] - tris[q], tris[q + 2] - tris[q]).Norm()) / (side * side));
        }
        if (best.empty() || least > bestLeast) {
            best.swap(tris);
            bestLeast = least;
        }
    }
    if (best.empty()) return false;
    out->insert(out->end(), best.begin(), best.end());
    return true;
}

template bool TrianglesCross<float>(const CPt3D<float>*, const CPt3D<float>*);
template bool TrianglesCross<double>(const CPt3D<double>*, const CPt3D<double>*);
template class CFaceGrid<float>;
template class CFaceGrid<double>;
template int RefanFoldedPlanes<float>(const CMesh<float>&, CMesh<float>*);
template int RefanFoldedPlanes<double>(const CMesh<double>&, CMesh<double>*);
template int RefanCapPlane<float>(const CMesh<float>&, const CPt3D<float>&, const CPt3D<float>&, double, CMesh<float>*);
template int RefanCapPlane<double>(const CMesh<double>&, const CPt3D<double>&, const CPt3D<double>&, double,
                                   CMesh<double>*);
template int TurnDoubledSides<float>(CMesh<float>*);
template int TurnDoubledSides<double>(CMesh<double>*);
template bool ContourCrossing<float>(const std::vector<CPt3D<float>>&, int, size_t*, size_t*, double*);
template bool ContourCrossing<double>(const std::vector<CPt3D<double>>&, int, size_t*, size_t*, double*);
template bool ContourPassesThroughItself<float>(const std::vector<CPt3D<float>>&, int);
template bool ContourPassesThroughItself<double>(const std::vector<CPt3D<double>>&, int);
template bool CrossingCapFan<float>(const std::vector<CPt3D<float>>&, int, std::vector<CPt3D<float>>*);
template bool CrossingCapFan<double>(const std::vector<CPt3D<double>>&, int, std::vector<CPt3D<double>>*);

}  // namespace QOR
