#pragma once
// Neighbourhood reach of the connectivity codes shared by labeling and filling (not part of the
// umbrella header). Code c <= 0 joins 4-neighbours, 1 8-neighbours, c >= 2 pixels within c.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace QOR {

// max(c, 0), capped at cols + rows: beyond that every two pixels of a cols x rows block are
// within reach already, so the cap changes no result but keeps window sizes and loops bounded.
inline int EffectiveReach(int connectivity, int cols, int rows)
{
    if (connectivity <= 0)
        return 0;
    return static_cast<int>(std::min<int64_t>(connectivity, int64_t(cols) + int64_t(rows)));
}

// Horizontal reach for rows dy = 1..n apart (index dy; entry 0 unused): c itself for c <= 1,
// else the largest gap with gap^2 + dy^2 <= c^2.
inline std::vector<int> RowReach(int c, int n)
{
    std::vector<int> reach(size_t(n) + 1, c);
    if (c >= 2) {
        const double c2 = double(c) * double(c);
        for (int dy = 0; dy <= n; ++dy)
            reach[size_t(dy)] = dy > c ? -1 : static_cast<int>(std::sqrt(c2 - double(dy) * double(dy)));
    }
    return reach;
}

}  // namespace QOR
