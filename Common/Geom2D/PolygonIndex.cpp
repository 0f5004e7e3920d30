/*
 * Answers point, segment and rectangle queries on one polygon by looking only at edges near the
 * query. The constructor sorts edges and vertices into horizontal rows, read by PtIn, and edges
 * into grid cells, read by Crosses; edges that span too much go to lists that every such query
 * scans. LineIn combines both queries, and RectIn runs LineIn on four sides. The index keeps the
 * caller's pointer, so the points must outlive it unchanged. The const queries still write the
 * marks and the work counter, so one index must not be queried from two threads at once.
 */
#include "Geom2D/PolygonIndex.h"

#include "Geom2D/Crossing.h"
#include "Geom2D/Intersection.h"
#include "Geom2D/Polygon.h"
#include "Geom2D/SegGrid.h"

#include <algorithm>
#include <cmath>

namespace QOR {

namespace {

// An edge is registered in at most this many rows or cells; longer ones are looked at by every
// query, as the plain tests look at all.
constexpr int kIndexMaxSpan = 16;

template <class T>
bool FinitePoint(const CPt2D<T>& p)
{
    return std::isfinite(double(p.x)) && std::isfinite(double(p.y));
}

// Lists of integers per slot, built from (slot, value) pairs in two passes.
struct SSlotLists {
    // The values of slot s are values[first[s]] up to, not including, values[first[s + 1]]; first
    // therefore has one entry more than there are slots.
    std::vector<int>* first;
    std::vector<int>* values;
};

// Calls each twice, first to count and then to store, so it must produce the same pairs both
// times. For 3 slots and the pairs (0, 5), (2, 6), (2, 7), first becomes 0, 1, 1, 3 and values 5,
// 6, 7, with slot 1 empty.
template <class Each>
void BuildSlotLists(int slots, Each each, SSlotLists out)
{
    std::vector<int>& first = *out.first;
    first.assign(static_cast<size_t>(slots) + 1, 0);
    each([&](int slot, int) { ++first[static_cast<size_t>(slot) + 1]; });
    for (size_t i = 1; i < first.size(); ++i)
        first[i] += first[i - 1];
    out.values->resize(static_cast<size_t>(first.back()));
    // The write positions advance in a copy, because first must keep the slot starts for the
    // queries.
    std::vector<int> fill(first.begin(), first.end() - 1);
    each([&](int slot, int value) { (*out.values)[static_cast<size_t>(fill[static_cast<size_t>(slot)]++)] = value; });
}

}  // namespace

template <class T>
CPolygonIndex<T>::CPolygonIndex(const CPt2D<T>* pts, int n) : m_pts(pts), m_n(std::max(n, 0))
{
    m_box = BoundingRect(pts, m_n);
    // The grids take their extent from finite points only, as one infinite coordinate would spoil
    // the scale. Without any finite point w and h are minus infinity, so wide and high are false
    // and a single row remains.
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (int i = 0; i < m_n; ++i)
        if (FinitePoint(pts[i])) {
            x0 = std::min(x0, double(pts[i].x));
            x1 = std::max(x1, double(pts[i].x));
            y0 = std::min(y0, double(pts[i].y));
            y1 = std::max(y1, double(pts[i].y));
        }
    const double w = x1 - x0, h = y1 - y0;
    const bool wide = w > 0 && std::isfinite(w), high = h > 0 && std::isfinite(h);

    // Rows: about one per two edges.
    m_rows = high ? std::clamp(m_n / 2, 1, 1 << 20) : 1;
    m_y0 = high ? y0 : 0;
    // PtIn has to repeat this mapping exactly, or it would look in a different row from the one
    // the edges were entered in. With one row the scale is 0.
    m_sy = m_rows > 1 ? m_rows / h : 0;
    const auto row = [this](double y) { return GridSlot((y - m_y0) * m_sy, m_rows); };
    const auto rowEdge = [&](auto visit) {
        for (int k = 0; k < m_n; ++k) {
            // For the rows, edge k ends at vertex k, as in the plain containment test; for the
            // cells below, edge k starts at vertex k. The two numberings must not be mixed.
            const CPt2D<T>& a = pts[k == 0 ? m_n - 1 : k - 1];
            const CPt2D<T>& b = pts[k];
            // A level edge only ever meets the row at a vertex, and an edge with a coordinate
            // that is not a number never counts: neither is looked at.
            if (a.y == b.y || std::isnan(double(a.x)) || std::isnan(double(a.y)) || std::isnan(double(b.x)) ||
                std::isnan(double(b.y)))
                continue;
            const double lo = std::min(double(a.y), double(b.y)), hi = std::max(double(a.y), double(b.y));
            const int r0 = row(lo), r1 = row(hi);
            const bool finite = FinitePoint(a) && FinitePoint(b);
            // An edge over rows 3 to 18 covers 16 and is listed in each; one over rows 3 to 19, or
            // with an infinite coordinate, goes to m_rowAlways.
            visit(k, finite && r1 - r0 < kIndexMaxSpan, r0, r1);
        }
    };
    BuildSlotLists(
        m_rows,
        [&](auto add) {
            rowEdge([&](int k, bool listed, int r0, int r1) {
                if (listed)
                    for (int r = r0; r <= r1; ++r)
                        add(r, k);
            });
        },
        {&m_rowFirst, &m_rowEdges});
    rowEdge([&](int k, bool listed, int, int) {
        if (!listed)
            m_rowAlways.push_back(k);
    });
    // Vertices get their own row lists because level edges are left out above: a vertex between
    // two level edges would otherwise never be recognised as a hit.
    BuildSlotLists(
        m_rows,
        [&](auto add) {
            for (int i = 0; i < m_n; ++i)
                if (std::isfinite(double(pts[i].y)))
                    add(row(double(pts[i].y)), i);
        },
        {&m_rowVertexFirst, &m_rowVertices});

    // Cells: about one per edge, about square.
    GridShape(w, h, m_n, &m_nx, &m_ny);
    m_x0 = wide ? x0 : 0;
    m_cy0 = high ? y0 : 0;
    m_cx = m_nx > 1 ? m_nx / w : 0;
    m_cyScale = m_ny > 1 ? m_ny / h : 0;
    const auto cellEdge = [&](auto visit) {
        // A single vertex has no edge to cross, so it enters nothing.
        for (int k = 0; k < m_n && m_n > 1; ++k) {
            const CPt2D<T>& a = pts[k];
            const CPt2D<T>& b = pts[k + 1 < m_n ? k + 1 : 0];
            if (!FinitePoint(a) || !FinitePoint(b)) {
                visit(k, false, 0, 0, 0, 0);
                continue;
            }
            const int c0 = GridSlot((std::min(double(a.x), double(b.x)) - m_x0) * m_cx, m_nx);
            const int c1 = GridSlot((std::max(double(a.x), double(b.x)) - m_x0) * m_cx, m_nx);
            const int r0 = GridSlot((std::min(double(a.y), double(b.y)) - m_cy0) * m_cyScale, m_ny);
            const int r1 = GridSlot((std::max(double(a.y), double(b.y)) - m_cy0) * m_cyScale, m_ny);
            // The edge is listed in every cell of its bounding box, not just those it passes
            // through. A box of 4 by 4 cells is still listed, one of 5 by 4 is not. The product is
            // taken in 64 bits so that it cannot overflow.
            visit(k, int64_t(c1 - c0 + 1) * (r1 - r0 + 1) <= kIndexMaxSpan, c0, c1, r0, r1);
        }
    };
    BuildSlotLists(
        m_nx * m_ny,
        [&](auto add) {
            cellEdge([&](int k, bool listed, int c0, int c1, int r0, int r1) {
                if (listed)
                    for (int r = r0; r <= r1; ++r)
                        for (int c = c0; c <= c1; ++c)
                            add(r * m_nx + c, k);
            });
        },
        {&m_cellFirst, &m_cellEdges});
    cellEdge([&](int k, bool listed, int, int, int, int) {
        if (!listed)
            m_cellAlways.push_back(k);
    });
    m_seen.assign(static_cast<size_t>(m_n), 0);
    // The building cost is booked as work too, so the first TakeWork includes it.
    m_work = 4.0 * m_n + double(m_rowEdges.size() + m_cellEdges.size());
}

// Gives the codes of PointInPolygon. Edges in the row that do not reach the height of p add
// nothing to the counts, so coarse rows cost time but do not change the result.
template <class T>
int CPolygonIndex<T>::PtIn(const CPt2D<T>& p) const
{
    if (!FinitePoint(p)) {
        m_work += m_n;
        return PointInPolygon(p, m_pts, m_n);
    }
    const int r = GridSlot((double(p.y) - m_y0) * m_sy, m_rows);
    // Vertices come first, since code 3 must win over whatever the edge counts would say.
    for (int i = m_rowVertexFirst[r]; i < m_rowVertexFirst[r + 1]; ++i) {
        ++m_work;
        const CPt2D<T>& v = m_pts[m_rowVertices[static_cast<size_t>(i)]];
        if (v.x == p.x && v.y == p.y)
            return 3;
    }
    int right = 0, left = 0;
    const auto count = [&](int k) {
        ++m_work;
        return CountEdgeCrossing(p, m_pts[k == 0 ? m_n - 1 : k - 1], m_pts[k], &right, &left);
    };
    for (int i = m_rowFirst[r]; i < m_rowFirst[r + 1]; ++i)
        if (count(m_rowEdges[static_cast<size_t>(i)]))
            return 3;
    for (const int k : m_rowAlways)
        if (count(k))
            return 3;
    return ParityCode(right, left);
}

template <class T>
bool CPolygonIndex<T>::Crosses(const CLine2D<T>& s) const
{
    if (!FinitePoint(s.start) || !FinitePoint(s.end)) {
        m_work += m_n;
        CPt2D<T> q;
        return IntsecLnPy(s, m_pts, m_n, true, 1, &q, static_cast<int*>(nullptr));
    }
    // An edge can be listed in several cells; its mark holds the number of the last query that
    // tested it, so it is tested once per query without clearing m_seen. When the counter wraps to
    // 0, old marks could match again, so they are cleared and counting restarts at 1.
    if (++m_query == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_query = 1;
    }
    const auto test = [&](int k) {
        if (m_seen[static_cast<size_t>(k)] == m_query)
            return false;
        m_seen[static_cast<size_t>(k)] = m_query;
        ++m_work;
        const CLine2D<T> edge(m_pts[k], m_pts[k + 1 < m_n ? k + 1 : 0]);
        CPt2D<T> q;
        const int code = SegContact(s, edge, &q);
        // Contact code 1 counts as a crossing at once; code 9 counts only if VertexCrossesSeg
        // confirms it from the outline around edge k.
        return code == 1 || (code == 9 && VertexCrossesSeg(m_pts, m_n, true, k, s.start, s.end));
    };
    for (const int k : m_cellAlways)
        if (test(k))
            return true;
    // With nothing listed, the edges have all been tested above and the walk over the cells can be
    // skipped.
    if (m_cellEdges.empty())
        return false;
    const int c0 = GridSlot((std::min(double(s.start.x), double(s.end.x)) - m_x0) * m_cx, m_nx);
    const int c1 = GridSlot((std::max(double(s.start.x), double(s.end.x)) - m_x0) * m_cx, m_nx);
    const int r0 = GridSlot((std::min(double(s.start.y), double(s.end.y)) - m_cy0) * m_cyScale, m_ny);
    const int r1 = GridSlot((std::max(double(s.start.y), double(s.end.y)) - m_cy0) * m_cyScale, m_ny);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const int cell = r * m_nx + c;
            ++m_work;
            for (int i = m_cellFirst[cell]; i < m_cellFirst[cell + 1]; ++i)
                if (test(m_cellEdges[static_cast<size_t>(i)]))
                    return true;
        }
    return false;
}

// Returns 0 outside, 1 inside, 2 crossing, and 3 when both ends lie on the outline without a
// crossing, where the end codes cannot tell the side. One end strictly inside and the other
// outside settles 2 without looking at the cells.
template <class T>
int CPolygonIndex<T>::LineIn(const CLine2D<T>& s) const
{
    const int cs = PtIn(s.start);
    const int ce = PtIn(s.end);
    if ((cs == 0 && ce == 1) || (cs == 1 && ce == 0))
        return 2;
    if (Crosses(s))
        return 2;
    // With no crossing, an end off the outline decides for the whole segment: codes 2 and 1 give
    // 1.
    if (cs <= 1)
        return cs;
    return ce <= 1 ? ce : 3;
}

// Returns 0 apart, 1 rectangle inside the polygon, 2 crossing or undecided, 3 polygon inside the
// rectangle. A side with code 3 clears both flags, so it leads to 2.
template <class T>
int CPolygonIndex<T>::RectIn(const CRect<T>& r) const
{
    CLine2D<T> sides[4];
    RectEdges(r, sides);
    bool all0 = true, all1 = true;
    for (const CLine2D<T>& side : sides) {
        const int code = LineIn(side);
        if (code == 2)
            return 2;
        all0 = all0 && code == 0;
        all1 = all1 && code == 1;
    }
    if (all1)
        return 1;
    if (!all0)
        return 2;
    // The bounds of an empty polygon are (0, 0, 0, 0), which a rectangle around the origin would
    // seem to enclose.
    if (m_n < 1)
        return 0;
    // Sides wholly outside mean either apart or surrounding, and the bounds decide. For bounds (2,
    // 2, 5, 5), the rectangle (0, 0, 9, 9) gives 3 and (10, 10, 12, 12) gives 0.
    return r.left <= m_box.left && r.top <= m_box.top && m_box.right <= r.right && m_box.bottom <= r.bottom ? 3 : 0;
}

template <class T>
double CPolygonIndex<T>::TakeWork() const
{
    // Reading resets the counter, so each call reports the work done since the previous one.
    const double w = m_work;
    m_work = 0;
    return w;
}

template class CPolygonIndex<float>;
template class CPolygonIndex<double>;

}  // namespace QOR
