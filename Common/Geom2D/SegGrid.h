#pragma once
// A grid of segment ids, the spatial index of the edge scans of ear clipping, loop removal and
// outline crossings. It only narrows a scan: every candidate it returns is still tested
// exactly by the caller, so results equal those of a full scan.
//
// A segment is registered in the cells of points sampled along it at most half a cell apart (per
// axis), so every point of it lies within a quarter cell of a sample. Where two segments touch,
// their nearest samples are within half a cell of each other, in the same or adjacent cells: a
// query that visits the cells around its own samples meets every segment that touches it.
// Registrations are (cell, id) pairs sorted by cell, with a short unsorted tail for late ones:
// fine cells along a long outline cost nothing where there is no edge.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace QOR {

// The slot of v, a coordinate counted in slots from a grid's start: 0 .. count - 1, a value
// before the first, beyond the last or not a number going to the nearest end. Monotonic in v,
// so a value between two others falls between their slots.
inline int GridSlot(double v, int count)
{
    if (!(v > 0))
        return 0;
    return v >= count - 1 ? count - 1 : static_cast<int>(v);
}

// The columns and rows of about one cell per item over a w x h box, the cells about square: a
// long strip of items still gives each a cell or two. A side that is empty or not finite gets
// one.
inline void GridShape(double w, double h, int items, int* columns, int* rows)
{
    const bool wide = w > 0 && std::isfinite(w), high = h > 0 && std::isfinite(h);
    const double cells = std::max(1, items);
    double nx = wide ? std::sqrt(cells) : 1, ny = high ? std::sqrt(cells) : 1;
    if (wide && high) {
        nx = std::clamp(std::sqrt(cells * (w / h)), 1.0, cells);
        ny = std::clamp(cells / nx, 1.0, cells);
    } else if (wide || high) {
        (wide ? nx : ny) = cells;
    }
    *columns = static_cast<int>(nx);
    *rows = static_cast<int>(ny);
}

// The cells of a segment grid: square cells over a box, the sampling of a segment at most half
// a cell apart and the cell of a point. The grids of segment ids below build on it.
class CSegGridCells {
protected:
    // Square cells of the given size, or (cellSize <= 0) about `items` cells over the box. A box
    // that is empty or not finite gives a single cell.
    void InitCells(double x0, double y0, double x1, double y1, int items, double cellSize = 0)
    {
        m_x0 = x0;
        m_y0 = y0;
        const double w = x1 - x0, h = y1 - y0;
        m_nx = m_ny = 1;
        m_cell = 1;
        if (std::isfinite(w) && std::isfinite(h) && w >= 0 && h >= 0 && items > 1) {
            double cell = cellSize > 0 ? cellSize : std::sqrt(std::max(w * h, 1e-300) / std::min(items, 1 << 22));
            // At most 2^20 cells along a side.
            cell = std::max({cell, w / double(1 << 20), h / double(1 << 20)});
            if (cell > 0 && std::isfinite(cell)) {
                m_nx = static_cast<int>(std::min(w / cell, double(1 << 20))) + 1;
                m_ny = static_cast<int>(std::min(h / cell, double(1 << 20))) + 1;
                m_cell = cell;
            }
        }
    }

    // Number of sampling steps along the segment (steps of at most half a cell); -1 when a
    // coordinate is not finite or the segment is too long to sample.
    int Samples(double xa, double ya, double xb, double yb) const
    {
        if (!std::isfinite(xa) || !std::isfinite(ya) || !std::isfinite(xb) || !std::isfinite(yb))
            return -1;
        const double steps = std::ceil(2 * std::max(std::fabs(xb - xa), std::fabs(yb - ya)) / m_cell);
        return steps > double(1 << 30) ? -1 : static_cast<int>(steps);
    }
    int Col(double x) const { return GridSlot((x - m_x0) / m_cell, m_nx); }
    int Row(double y) const { return GridSlot((y - m_y0) / m_cell, m_ny); }
    uint64_t Key(int c, int r) const { return static_cast<uint64_t>(r) * static_cast<uint64_t>(m_nx) + static_cast<uint64_t>(c); }

    double m_x0 = 0, m_y0 = 0, m_cell = 1;
    int m_nx = 1, m_ny = 1;
};

class CSegGrid : private CSegGridCells {
public:
    // A grid over the box with square cells of the given size, or (cellSize <= 0) of about
    // `items` cells over the box. A box that is empty or not finite gives a single cell.
    void Init(double x0, double y0, double x1, double y1, int items, double cellSize = 0)
    {
        InitCells(x0, y0, x1, y1, items, cellSize);
        m_sorted.clear();
        m_sorted.reserve(static_cast<size_t>(std::max(items, 1)) * 2);
        m_tail.clear();
        m_large.clear();
        m_stamp.clear();
        m_round = 0;
        m_limit = std::max(64, items / 8);
    }

    // Registers id along the segment; an id may be registered again for a new segment (stale
    // registrations only cost a test). Segments over too many cells are kept in a list that
    // every query returns.
    void Insert(int id, double xa, double ya, double xb, double yb)
    {
        const int samples = Samples(xa, ya, xb, yb);
        if (samples < 0 || samples > m_limit) {
            m_large.push_back(id);
            return;
        }
        uint64_t last = UINT64_MAX;
        for (int k = 0; k <= samples; ++k) {
            const double t = samples == 0 ? 0 : double(k) / samples;
            const uint64_t key = Key(Col(xa + (xb - xa) * t), Row(ya + (yb - ya) * t));
            if (key != last)
                m_tail.push_back({key, id});
            last = key;
        }
    }

    // Appends every id registered within one cell of the segment, each once.
    void Query(double xa, double ya, double xb, double yb, std::vector<int>* ids)
    {
        if (++m_round == 0) {
            std::fill(m_stamp.begin(), m_stamp.end(), 0u);
            m_round = 1;
        }
        for (int id : m_large)
            Take(id, ids);
        // Late registrations are merged once they outgrow a scan: about the square root of all.
        if (m_tail.size() > 64 && double(m_tail.size()) * m_tail.size() > double(m_sorted.size()))
            Merge();
        const int samples = Samples(xa, ya, xb, yb);
        if (samples < 0 || samples > static_cast<int>(m_sorted.size() / 4 + 16)) {
            for (const auto& entry : m_sorted)
                Take(entry.second, ids);
            for (const auto& entry : m_tail)
                Take(entry.second, ids);
            return;
        }
        // Late registrations: one pass over the tail against the query's cell box.
        if (!m_tail.empty()) {
            const int c0 = std::max(std::min(Col(xa), Col(xb)) - 1, 0), c1 = std::min(std::max(Col(xa), Col(xb)) + 1, m_nx - 1);
            const int r0 = std::max(std::min(Row(ya), Row(yb)) - 1, 0), r1 = std::min(std::max(Row(ya), Row(yb)) + 1, m_ny - 1);
            for (const auto& entry : m_tail) {
                const int c = static_cast<int>(entry.first % static_cast<uint64_t>(m_nx));
                const int r = static_cast<int>(entry.first / static_cast<uint64_t>(m_nx));
                if (c >= c0 && c <= c1 && r >= r0 && r <= r1)
                    Take(entry.second, ids);
            }
        }
        int lastC = INT_MIN, lastR = INT_MIN;
        for (int k = 0; k <= samples; ++k) {
            const double t = samples == 0 ? 0 : double(k) / samples;
            const int c = Col(xa + (xb - xa) * t), r = Row(ya + (yb - ya) * t);
            if (c == lastC && r == lastR)
                continue;
            lastC = c;
            lastR = r;
            const int c0 = std::max(c - 1, 0), c1 = std::min(c + 1, m_nx - 1);
            for (int rr = std::max(r - 1, 0); rr <= std::min(r + 1, m_ny - 1); ++rr) {
                const uint64_t lo = Key(c0, rr), hi = Key(c1, rr);
                auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), std::pair<uint64_t, int>(lo, INT_MIN));
                for (; it != m_sorted.end() && it->first <= hi; ++it)
                    Take(it->second, ids);
            }
        }
    }

private:
    void Take(int id, std::vector<int>* ids)
    {
        if (id >= static_cast<int>(m_stamp.size()))
            m_stamp.resize(static_cast<size_t>(id) + 1, 0);
        if (m_stamp[id] != m_round) {
            m_stamp[id] = m_round;
            ids->push_back(id);
        }
    }

    void Merge()
    {
        std::sort(m_tail.begin(), m_tail.end());
        const size_t mid = m_sorted.size();
        m_sorted.insert(m_sorted.end(), m_tail.begin(), m_tail.end());
        std::inplace_merge(m_sorted.begin(), m_sorted.begin() + static_cast<std::ptrdiff_t>(mid), m_sorted.end());
        m_tail.clear();
    }

    int m_limit = 64;
    std::vector<std::pair<uint64_t, int>> m_sorted, m_tail;
    std::vector<int> m_large;
    std::vector<unsigned> m_stamp;
    unsigned m_round = 0;
};

// Twice the mean edge length of a closed vertex run: a cell size at which a cell holds a few
// edges of a long outline. 0 for fewer than two vertices.
template <class T>
double EdgeCellSize(const T* pts, int n)
{
    if (n < 2)
        return 0;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const T& a = pts[i];
        const T& b = pts[i + 1 < n ? i + 1 : 0];
        const double dx = double(b.x) - double(a.x), dy = double(b.y) - double(a.y);
        sum += std::sqrt(dx * dx + dy * dy);
    }
    const double mean = sum / n;
    return std::isfinite(mean) ? 2 * mean : 0;
}

}  // namespace QOR
