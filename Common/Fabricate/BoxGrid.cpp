#include "Fabricate/BoxGrid.h"

#include <algorithm>
#include <cmath>

namespace QOR {

namespace {

// A box listed in more cells than this is listed apart (found by every query): one plate as
// large as the model among thousands of small ones.
constexpr double kMostCells = 64;
// A query reaching over more cells than this looks at every item instead.
constexpr double kMostQueryCells = 4096;

bool Finite(const SBox3D& b)
{
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(b.lo[k]) || !std::isfinite(b.hi[k])) return false;
    return true;
}

}  // namespace

double SBox3D::Diagonal() const
{
    if (IsEmpty()) return 0;
    return std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                     (hi[2] - lo[2]) * (hi[2] - lo[2]));
}

void CBoxGrid::Build(const std::vector<SBox3D>& boxes)
{
    const size_t n = boxes.size();
    m_cells.clear();
    m_apart.clear();
    m_isApart.assign(n, 0);
    m_listed.assign(n, SBox3D());
    m_seen.assign(n, 0);
    m_stamp = 0;

    SBox3D all;
    std::vector<double> sizes;
    sizes.reserve(n);
    for (const SBox3D& b : boxes) {
        if (b.IsEmpty() || !Finite(b)) continue;
        all.Add(b.lo[0], b.lo[1], b.lo[2]);
        all.Add(b.hi[0], b.hi[1], b.hi[2]);
        sizes.push_back(std::max({b.hi[0] - b.lo[0], b.hi[1] - b.lo[1], b.hi[2] - b.lo[2]}));
    }
    double extent = 0;
    for (int k = 0; k < 3; ++k) {
        m_origin[k] = all.IsEmpty() ? 0 : all.lo[k];
        if (!all.IsEmpty()) extent = std::max(extent, all.hi[k] - all.lo[k]);
    }
    // Cells about as large as a typical item; cell numbers stay within 2^20 of the origin.
    double cell = 0;
    if (!sizes.empty()) {
        std::nth_element(sizes.begin(), sizes.begin() + std::ptrdiff_t(sizes.size() / 2), sizes.end());
        cell = sizes[sizes.size() / 2];
    }
    m_cell = std::max({cell, std::ldexp(extent, -19), 1e-300});
    for (size_t i = 0; i < n; ++i)
        if (!boxes[i].IsEmpty()) List(int(i), boxes[i]);
}

uint64_t CBoxGrid::Key(const int* cell)
{
    return uint64_t(uint32_t(cell[0]) & 0x1FFFFFu) | uint64_t(uint32_t(cell[1]) & 0x1FFFFFu) << 21 |
           uint64_t(uint32_t(cell[2]) & 0x1FFFFFu) << 42;
}

double CBoxGrid::CellRange(const SBox3D& box, int* lo, int* hi) const
{
    // Counted in double: 2^21 cells on each axis make 2^63, past a signed 64-bit count.
    double count = 1;
    for (int k = 0; k < 3; ++k) {
        auto cellOf = [&](double v) {
            const double c = std::floor((v - m_origin[k]) / m_cell);
            return int(std::clamp(c, -1048576.0, 1048575.0));
        };
        lo[k] = cellOf(box.lo[k]);
        hi[k] = cellOf(box.hi[k]);
        count *= double(hi[k] - lo[k] + 1);
    }
    return count;
}

void CBoxGrid::List(int id, const SBox3D& box)
{
    m_listed[size_t(id)] = box;
    if (m_isApart[size_t(id)]) return;
    int lo[3], hi[3];
    if (!Finite(box) || CellRange(box, lo, hi) > kMostCells) {
        m_isApart[size_t(id)] = 1;
        m_apart.push_back(id);
        return;
    }
    int c[3];
    for (c[2] = lo[2]; c[2] <= hi[2]; ++c[2])
        for (c[1] = lo[1]; c[1] <= hi[1]; ++c[1])
            for (c[0] = lo[0]; c[0] <= hi[0]; ++c[0]) {
                std::vector<int>& cell = m_cells[Key(c)];
                if (cell.empty() || cell.back() != id) cell.push_back(id);
            }
}

void CBoxGrid::Update(int id, const SBox3D& box)
{
    if (id < 0 || size_t(id) >= m_listed.size() || box.IsEmpty()) return;
    SBox3D& listed = m_listed[size_t(id)];
    if (!listed.IsEmpty() && listed.Holds(box)) return;
    // A little more than asked for, so that a box growing by a point at a time is not listed
    // again every time.
    SBox3D grown = box;
    if (!listed.IsEmpty()) {
        grown.Add(listed.lo[0], listed.lo[1], listed.lo[2]);
        grown.Add(listed.hi[0], listed.hi[1], listed.hi[2]);
    }
    List(id, grown.Grown(0.01 * grown.Diagonal()));
}

void CBoxGrid::Query(const SBox3D& box, std::vector<int>* out)
{
    out->clear();
    if (box.IsEmpty()) return;
    if (++m_stamp == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0u);
        m_stamp = 1;
    }
    auto take = [&](int id) {
        if (m_seen[size_t(id)] == m_stamp) return;
        m_seen[size_t(id)] = m_stamp;
        const SBox3D& listed = m_listed[size_t(id)];
        if (!Finite(listed) || !Finite(box) || listed.Meets(box)) out->push_back(id);
    };
    int lo[3], hi[3];
    const bool few = Finite(box) && CellRange(box, lo, hi) <= kMostQueryCells;
    if (!few) {
        for (size_t id = 0; id < m_listed.size(); ++id)
            if (!m_listed[id].IsEmpty()) take(int(id));
    } else {
        int c[3];
        for (c[2] = lo[2]; c[2] <= hi[2]; ++c[2])
            for (c[1] = lo[1]; c[1] <= hi[1]; ++c[1])
                for (c[0] = lo[0]; c[0] <= hi[0]; ++c[0]) {
                    const auto found = m_cells.find(Key(c));
                    if (found != m_cells.end())
                        for (int id : found->second) take(id);
                }
        for (int id : m_apart) take(id);
    }
    std::sort(out->begin(), out->end());
}

}  // namespace QOR
