#pragma once
// A uniform grid of segment ids over a box, the spatial index of the edge scans of ear
// clipping, loop removal and outline crossings. It only narrows a scan: every candidate it
// returns is still tested exactly by the caller, so results equal those of a full scan.
#include <algorithm>
#include <cmath>
#include <vector>

namespace QOR {

class CSegGrid {
public:
    // A grid of about `items` cells over the box; a box that is empty or not finite gives a
    // single cell.
    void Init(double x0, double y0, double x1, double y1, int items)
    {
        m_x0 = x0;
        m_y0 = y0;
        const double w = x1 - x0, h = y1 - y0;
        m_nx = m_ny = 1;
        if (std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0 && items > 1) {
            const double cell = std::sqrt(w * h / std::min(items, 1 << 22));
            m_nx = std::clamp(static_cast<int>(w / cell) + 1, 1, 4096);
            m_ny = std::clamp(static_cast<int>(h / cell) + 1, 1, 4096);
        }
        m_cw = m_nx > 1 ? w / m_nx : 1;
        m_ch = m_ny > 1 ? h / m_ny : 1;
        m_cells.assign(static_cast<size_t>(m_nx) * m_ny, {});
        m_large.clear();
        m_stamp.clear();
        m_round = 0;
    }

    // Registers id under every cell its box touches; an id may be registered again with a new
    // box (stale registrations only cost a test).
    void Insert(int id, double xa, double ya, double xb, double yb)
    {
        int c0, c1, r0, r1;
        if (!Range(xa, ya, xb, yb, &c0, &c1, &r0, &r1) ||
            static_cast<long long>(c1 - c0 + 1) * (r1 - r0 + 1) > std::max(64LL, static_cast<long long>(m_nx) * m_ny / 8)) {
            m_large.push_back(id);
            return;
        }
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                m_cells[static_cast<size_t>(r) * m_nx + c].push_back(id);
    }

    // Appends every id registered in a cell that the box touches, each once.
    void Query(double xa, double ya, double xb, double yb, std::vector<int>* ids)
    {
        ++m_round;
        auto take = [&](int id) {
            if (id >= static_cast<int>(m_stamp.size()))
                m_stamp.resize(static_cast<size_t>(id) + 1, 0);
            if (m_stamp[id] != m_round) {
                m_stamp[id] = m_round;
                ids->push_back(id);
            }
        };
        for (int id : m_large)
            take(id);
        int c0, c1, r0, r1;
        if (!Range(xa, ya, xb, yb, &c0, &c1, &r0, &r1)) {
            for (const std::vector<int>& cell : m_cells)
                for (int id : cell)
                    take(id);
            return;
        }
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                for (int id : m_cells[static_cast<size_t>(r) * m_nx + c])
                    take(id);
    }

private:
    // Cell range of a box, widened by one cell so that rounding at cell borders loses nothing.
    bool Range(double xa, double ya, double xb, double yb, int* c0, int* c1, int* r0, int* r1) const
    {
        const double lx = std::min(xa, xb), hx = std::max(xa, xb), ly = std::min(ya, yb), hy = std::max(ya, yb);
        if (!std::isfinite(lx) || !std::isfinite(hx) || !std::isfinite(ly) || !std::isfinite(hy))
            return false;
        *c0 = Clamp((lx - m_x0) / m_cw - 1, m_nx);
        *c1 = Clamp((hx - m_x0) / m_cw + 1, m_nx);
        *r0 = Clamp((ly - m_y0) / m_ch - 1, m_ny);
        *r1 = Clamp((hy - m_y0) / m_ch + 1, m_ny);
        return true;
    }
    static int Clamp(double v, int n)
    {
        if (!(v > 0))
            return 0;
        if (v >= n - 1)
            return n - 1;
        return static_cast<int>(v);
    }

    double m_x0 = 0, m_y0 = 0, m_cw = 1, m_ch = 1;
    int m_nx = 1, m_ny = 1;
    std::vector<std::vector<int>> m_cells;
    std::vector<int> m_large;
    std::vector<unsigned> m_stamp;
    unsigned m_round = 0;
};

}  // namespace QOR
