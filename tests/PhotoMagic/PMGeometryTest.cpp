#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "PhotoMagic/PMGeometry.h"

using namespace QOR;

namespace {

using PMRim = std::vector<CPt2D<float>>;

// A square band around a square hole whose outer rim has a notch running down across the hole:
// the tail an offset leaves in a narrow gap of the outline it grew from.
const PMRim kNotchedRim = {{0, 0}, {10, 0}, {10, 10}, {5.5f, 10}, {5.2f, 3}, {4.8f, 3}, {4.5f, 10}, {0, 10}};
const PMRim kBandHole = {{3, 5}, {3, 8}, {7, 8}, {7, 5}};

CRing2D<float> Band(const PMRim& outer, const PMRim& hole)
{
    CRing2D<float> r(outer);
    r.AddIRim(hole);
    return r;
}

double TriangleArea(const PMRim& pts, const std::vector<int>& tris)
{
    double sum = 0;
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const CPt2D<float>& a = pts[size_t(tris[t])];
        const CPt2D<float>& b = pts[size_t(tris[t + 1])];
        const CPt2D<float>& c = pts[size_t(tris[t + 2])];
        sum += std::abs((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x)) / 2;
    }
    return sum;
}

}  // namespace

// A cap is whole or a failure: ear clipping that stops early on a rim crossing another (or
// itself) gives some triangles, and the part left over would leave the solid open.
TEST(PMGeometry, TriangulationCoversTheRegionOrFails)
{
    struct Case {
        const char* what;
        CRing2D<float> region;
        bool whole;
    };
    const Case cases[] = {
        {"band", Band({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, kBandHole), true},
        {"L shape", CRing2D<float>(PMRim{{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}}), true},
        {"notch across the hole", Band(kNotchedRim, kBandHole), false},
        {"rim crossing itself", CRing2D<float>(PMRim{{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, -3}, {4, -3}, {4, 10}, {0, 10}}),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PMRim poly;
        std::vector<int> tris;
        EXPECT_EQ(PMTriangulateRegion(c.region, &poly, &tris), c.whole);
        if (c.whole) {
            EXPECT_NEAR(TriangleArea(poly, tris), c.region.Area(), 1e-9);
        }
    }
}

TEST(PMGeometry, GrownRimLosesItsTailAcrossTheInnerRim)
{
    PMRim outer = kNotchedRim;
    EXPECT_TRUE(PMClearGrownRim(&outer, kBandHole));
    EXPECT_EQ(outer, (PMRim{{0, 0}, {10, 0}, {10, 10}, {5.5f, 10}, {4.5f, 10}, {0, 10}}));
    PMRim poly;
    std::vector<int> tris;
    EXPECT_TRUE(PMTriangulateRegion(Band(outer, kBandHole), &poly, &tris));

    // A rim clear of the inner one stays as it is.
    const PMRim square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    outer = square;
    EXPECT_TRUE(PMClearGrownRim(&outer, kBandHole));
    EXPECT_EQ(outer, square);

    // An inner rim reaching out through both sides is no tail: nothing to cut, and said.
    outer = square;
    EXPECT_FALSE(PMClearGrownRim(&outer, {{2, -5}, {2, 15}, {8, 15}, {8, -5}}));
}
