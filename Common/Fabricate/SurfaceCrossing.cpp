#include "Fabricate/SurfaceCrossing.h"

#include <algorithm>
#include <cmath>
#include <functional>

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

template bool TrianglesCross<float>(const CPt3D<float>*, const CPt3D<float>*);
template bool TrianglesCross<double>(const CPt3D<double>*, const CPt3D<double>*);
template class CFaceGrid<float>;
template class CFaceGrid<double>;

}  // namespace QOR
