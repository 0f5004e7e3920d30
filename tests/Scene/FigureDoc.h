#pragma once
// The one-figure documents of the figure-object tests.
#include <vector>

#include <gtest/gtest.h>

#include "Figure/NebFile.h"

namespace scene_test {

// A document holding one figure of the type with the float blocks x, y and z (an empty block
// is given as none).
inline QOR::CNebFile FloatFigure(QOR::ENebType type, const std::vector<float>& x, const std::vector<float>& y,
                                 const std::vector<float>& z)
{
    auto block = [](const std::vector<float>& v) { return v.empty() ? nullptr : v.data(); };
    QOR::CNebFile doc;
    EXPECT_TRUE((doc.ReadBuffer<float, float, float>(type, block(x), int(x.size()), block(y), int(y.size()), block(z),
                                                     int(z.size()), nullptr, 0)));
    return doc;
}

}  // namespace scene_test
