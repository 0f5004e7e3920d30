#pragma once
// Small outlines the region tests build on.
#include "Geom2D/Pt2D.h"

#include <vector>

namespace QOR::Test {

// The axis-parallel rectangle (x0, y0)-(x1, y1) as four vertices in that order.
template <class T>
std::vector<CPt2D<T>> Square(T x0, T y0, T x1, T y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

}  // namespace QOR::Test
