#pragma once
// Small fixtures shared by the segmentation tests.
#include "Geom2D/Pt2D.h"
#include "Foundation/Binder.h"

#include <functional>

#include <string>
#include <vector>

namespace QOR::Test {

// An int image from rows of text: '#' is 1, anything else 0, the rows placed at (x0, y0) in a
// w x h image of zeros.
inline std::vector<int> IntImage(const std::vector<std::string>& rows, int w, int h, int x0 = 0, int y0 = 0)
{
    std::vector<int> img(size_t(w) * size_t(h), 0);
    for (size_t j = 0; j < rows.size(); ++j)
        for (size_t i = 0; i < rows[j].size(); ++i)
            if (rows[j][i] == '#')
                img[(size_t(y0) + j) * size_t(w) + size_t(x0) + i] = 1;
    return img;
}

// The test "label equals v" of the int instances.
inline binder2nd<std::equal_to<int>> Is(int v) { return bind2nd(std::equal_to<int>(), v); }

inline std::vector<CPt2D<int>> Points(std::initializer_list<std::pair<int, int>> xy)
{
    std::vector<CPt2D<int>> pts;
    for (auto [x, y] : xy)
        pts.emplace_back(x, y);
    return pts;
}

}  // namespace QOR::Test
