#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Geom2D/Polygon.h"
#include "Geom2D/SimpleOutlines.h"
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

// A thin feature of a traced photo after smoothing: its way out and its way back cross twice, so
// the stretch between turns against the rest. No cap can be clipped from it whole; untwisted, the
// loops turning as the rim stay and the twisted stretch goes.
TEST(PMGeometry, TwistedRimIsCutIntoLoopsThatCanBeCapped)
{
    const PMRim sliver = {{115.377f, 47.214f}, {117.747f, 43.214f}, {124.838f, 29.222f}, {125.402f, 28.267f},
                          {126.048f, 27.411f}, {126.797f, 26.728f}, {127.644f, 26.263f}, {128.533f, 25.992f},
                          {129.365f, 25.819f}, {130.031f, 25.621f}, {130.467f, 25.292f}, {130.690f, 24.786f},
                          {130.756f, 24.123f}, {130.723f, 23.374f}, {130.607f, 22.601f}, {130.447f, 21.819f},
                          {130.315f, 21.004f}, {130.319f, 20.127f}, {130.505f, 19.197f}, {130.838f, 18.267f},
                          {131.484f, 16.864f}, {130.694f, 18.271f}, {130.077f, 19.222f}, {127.858f, 22.214f},
                          {127.254f, 23.214f}, {126.797f, 24.214f}, {125.727f, 27.214f}, {119.291f, 40.214f},
                          {115.834f, 46.214f}};
    PMRim poly;
    std::vector<int> tris;
    EXPECT_FALSE(PMTriangulateRegion(CRing2D<float>(sliver), &poly, &tris));
    const double turn = Area2(sliver.data(), int(sliver.size()));
    std::vector<PMRim> loops;
    UntwistRim(sliver, &loops);
    // The stretch between the two crossings is the twist; the base and the tip stay.
    ASSERT_EQ(loops.size(), 2u);
    for (const PMRim& loop : loops) {
        EXPECT_GT(Area2(loop.data(), int(loop.size())) * turn, 0);
        EXPECT_TRUE(PMTriangulateRegion(CRing2D<float>(loop), &poly, &tris));
        for (size_t i = 0; i < loop.size(); ++i)
            for (size_t j = i + 2; j < loop.size(); ++j)
                if ((j + 1) % loop.size() != i) {
                    EXPECT_FALSE(SegsCross(loop[i], loop[i + 1], loop[j], loop[(j + 1) % loop.size()])) << i << " " << j;
                }
    }

    // A figure eight: the lobe turning as the whole stays; a simple rim stays as it is.
    const PMRim eight = {{0, 0}, {10, 10}, {10, 0}, {-2, 12}, {-2, -2}};
    loops.clear();
    UntwistRim(eight, &loops);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0].size(), 4u);
    EXPECT_GT(Area2(loops[0].data(), 4) * Area2(eight.data(), 5), 0);
    loops.clear();
    UntwistRim(kNotchedRim, &loops);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0], kNotchedRim);
}

