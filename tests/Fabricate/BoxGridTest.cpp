#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "Fabricate/BoxGrid.h"

using namespace QOR;

namespace {

SBox3D Box(double x0, double y0, double z0, double x1, double y1, double z1)
{
    SBox3D b;
    b.lo[0] = x0, b.lo[1] = y0, b.lo[2] = z0;
    b.hi[0] = x1, b.hi[1] = y1, b.hi[2] = z1;
    return b;
}

bool Finite(const SBox3D& b)
{
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(b.lo[k]) || !std::isfinite(b.hi[k])) return false;
    return true;
}

}  // namespace

// A query finds exactly the listed boxes it meets (a box that is no number meets every box), in
// ascending order, also when it reaches over more cells than a 64-bit count holds or a box grows
// that far.
TEST(BoxGrid, FindsTheBoxesAQueryMeets)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    std::mt19937 random(7);
    std::uniform_real_distribution<double> at(0, 100), size(0, 3);
    std::vector<SBox3D> boxes;
    for (int i = 0; i < 300; ++i) {
        const double x = at(random), y = at(random), z = at(random);
        boxes.push_back(Box(x, y, z, x + size(random), y + size(random), z + size(random)));
    }
    boxes[10] = Box(nan, 0, 0, 1, 1, 1);
    boxes[20] = Box(-inf, 0, 0, 1, 1, 1);
    boxes[30] = SBox3D();
    CBoxGrid grid;
    grid.Build(boxes);
    std::vector<SBox3D> asked = {Box(-1e300, -1e300, -1e300, 1e300, 1e300, 1e300), Box(nan, nan, nan, nan, nan, nan),
                                 Box(50, 50, 50, 50, 50, 50), Box(-5, -5, -5, -4, -4, -4)};
    for (int i = 0; i < 40; ++i) asked.push_back(boxes[size_t(i) * 7].Grown(size(random)));
    auto expected = [&](const SBox3D& q) {
        std::vector<int> meets;
        if (q.IsEmpty()) return meets;
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (!boxes[i].IsEmpty() && (!Finite(boxes[i]) || !Finite(q) || boxes[i].Meets(q))) meets.push_back(int(i));
        }
        return meets;
    };
    std::vector<int> found;
    for (int round = 0; round < 2; ++round) {
        for (size_t q = 0; q < asked.size(); ++q) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", query " << q);
            grid.Query(asked[q], &found);
            EXPECT_EQ(found, expected(asked[q]));
        }
        // A box grown over the whole reach is found by every query that meets it.
        boxes[40] = Box(-1e200, -1e200, -1e200, 1e200, 1e200, 1e200);
        grid.Update(40, boxes[40]);
    }
}
