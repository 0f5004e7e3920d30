#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Geom2D/Polygon.h"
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

// v on the segment a-b, ends included (exact for the small coordinates of the fixtures).
bool OnSeg(const CPt2D<float>& v, const CPt2D<float>& a, const CPt2D<float>& b)
{
    const double ex = b.x - a.x, ey = b.y - a.y, vx = v.x - a.x, vy = v.y - a.y;
    return ex * vy - ey * vx == 0 && ex * vx + ey * vy >= 0 && ex * vx + ey * vy <= ex * ex + ey * ey;
}

PMRim Circle(double cx, double cy, double r, int n)
{
    PMRim c;
    for (int k = 0; k < n; ++k)
        c.emplace_back(float(cx + r * std::cos(k * 2 * M_PI / n)), float(cy + r * std::sin(k * 2 * M_PI / n)));
    return c;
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
    PMUntwistRim(sliver, &loops);
    // The stretch between the two crossings is the twist; the base and the tip stay.
    ASSERT_EQ(loops.size(), 2u);
    for (const PMRim& loop : loops) {
        EXPECT_GT(Area2(loop.data(), int(loop.size())) * turn, 0);
        EXPECT_TRUE(PMTriangulateRegion(CRing2D<float>(loop), &poly, &tris));
        for (size_t i = 0; i < loop.size(); ++i)
            for (size_t j = i + 2; j < loop.size(); ++j)
                if ((j + 1) % loop.size() != i) {
                    EXPECT_FALSE(PMSegsCross(loop[i], loop[i + 1], loop[j], loop[(j + 1) % loop.size()])) << i << " " << j;
                }
    }

    // A figure eight: the lobe turning as the whole stays; a simple rim stays as it is.
    const PMRim eight = {{0, 0}, {10, 10}, {10, 0}, {-2, 12}, {-2, -2}};
    loops.clear();
    PMUntwistRim(eight, &loops);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0].size(), 4u);
    EXPECT_GT(Area2(loops[0].data(), 4) * Area2(eight.data(), 5), 0);
    loops.clear();
    PMUntwistRim(kNotchedRim, &loops);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0], kNotchedRim);
}

// A trace through pixel centres runs out and back along a part one pixel wide: a lobe on a neck
// (the neck's ends visited twice), a pinch where a vertex lies on another edge, a neck whose two
// runs overlap without sharing a vertex. Each is cut into simple loops that touch nowhere, turn
// as the rim does and hold its whole area; what had no width goes.
TEST(PMGeometry, RimTouchingItselfIsCutIntoSimpleLoops)
{
    struct Case {
        const char* what;
        PMRim rim;
        size_t loops;
    };
    const Case cases[] = {
        {"lobe on a neck", {{0, 0}, {10, 0}, {10, 5}, {14, 5}, {14, 3}, {18, 3}, {18, 7}, {14, 7}, {14, 5}, {10, 5},
                            {10, 10}, {0, 10}}, 2},
        {"pinch on an edge", {{0, 0}, {6, 0}, {6, 4}, {1, 4}, {0, 5}, {1, 6}, {6, 6}, {6, 10}, {0, 10}}, 2},
        {"overlapping neck", {{0, 0}, {10, 0}, {10, 3}, {12, 4}, {20, 4}, {21, 3}, {24, 3}, {24, 6}, {21, 6}, {18, 4},
                              {11, 4}, {10, 5}, {10, 10}, {0, 10}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double turn = Area2(c.rim.data(), int(c.rim.size()));
        std::vector<PMRim> loops;
        PMUntwistRim(c.rim, &loops);
        EXPECT_EQ(loops.size(), c.loops);
        double sum = 0;
        for (const PMRim& loop : loops) {
            const size_t n = loop.size();
            const double area = Area2(loop.data(), int(n));
            EXPECT_GT(area * turn, 0);
            sum += area;
            for (size_t j = 0; j < n; ++j)
                for (size_t i = 0; i < n; ++i) {
                    if (i == j || i == (j + 1) % n)
                        continue;
                    EXPECT_FALSE(OnSeg(loop[i], loop[j], loop[(j + 1) % n])) << "vertex " << i << " on edge " << j;
                    EXPECT_FALSE(PMSegsCross(loop[j], loop[(j + 1) % n], loop[i], loop[(i + 1) % n]));
                }
        }
        EXPECT_DOUBLE_EQ(sum, turn);
    }
}

// A speck the tracer's smoothing leaves (three points within 0.01 of each other, thinner than a
// float's last bits at that distance from the origin) goes; a small outline of some width stays.
TEST(PMGeometry, SpecksGo)
{
    const PMRim speck = {{154.195374f, 210.77478f}, {154.199493f, 210.7789f}, {154.203598f, 210.77478f}};
    const PMRim small = {{99.5761f, 46.7613f}, {99.6091f, 46.7613f}, {99.6296f, 46.8148f}, {99.6091f, 46.8477f},
                         {99.5761f, 46.8148f}};
    const PMRim frame = {{0, 0}, {220, 0}, {220, 220}, {0, 220}};
    std::vector<PMRim> outlines = {frame, speck, small};
    PMDropSpecks(&outlines);
    EXPECT_EQ(outlines, (std::vector<PMRim>{frame, small}));
}

// Outlines that meet: at a point of both (two lobes of a hole cut where it touched itself, a hole
// touching its outer rim's corner, a lobe in the notch of an outline whose corner there is
// reflex, two spikes tip to tip), at a vertex on an edge, or crossing by a hair. Afterwards no
// vertex lies on another outline and no edges cross; the outline that gave way (the convex
// corner, then the smaller, then the later) lost a sliver, the others are as they were.
TEST(PMGeometry, OutlinesThatMeetArePartedThere)
{
    const PMRim lobeA = {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, lobeB = {{4, 4}, {8, 4}, {8, 8}, {4, 8}};
    const PMRim outer = {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, hole = {{0, 0}, {1, 3}, {3, 3}, {3, 1}};
    const PMRim notched = {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}}, inNotch = {{5, 5}, {8, 6}, {9, 9}, {6, 8}};
    const PMRim left = {{0, 0}, {40, 0}, {50, 30}, {40, 60}, {0, 60}};
    const size_t none = 2;
    struct Case {
        const char* what;
        std::vector<PMRim> outlines;
        size_t gives;
    };
    const Case cases[] = {
        {"two lobes", {lobeA, lobeB}, 1},
        {"hole at the outer corner", {outer, hole}, 1},
        {"reflex corner", {notched, inNotch}, 1},
        {"tip to tip", {left, {{100, 0}, {100, 60}, {60, 60}, {50, 30}, {60, 0}}}, 1},
        {"a tip on an edge", {left, {{50, 0}, {100, 0}, {100, 60}, {50, 60}}}, 0},
        {"a hole's tip on its rim", {{{0, 0}, {100, 0}, {100, 60}, {0, 60}}, {{20, 20}, {100, 30}, {20, 40}}}, 1},
        {"rims crossing by a hair", {Circle(40, 40, 30, 90), Circle(99.98, 40, 29.99, 90)}, 1},
        {"apart already", {left, {{60, 0}, {100, 0}, {100, 60}, {60, 60}}}, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PMRim> o = c.outlines;
        PMPartTouchingOutlines(&o);
        ASSERT_EQ(o.size(), c.outlines.size());
        for (size_t a = 0; a < o.size(); ++a) {
            if (a != c.gives) {
                EXPECT_EQ(o[a], c.outlines[a]) << "outline " << a;
                continue;
            }
            EXPECT_NE(o[a], c.outlines[a]);
            const double before = Area2(c.outlines[a].data(), int(c.outlines[a].size()));
            EXPECT_NEAR(Area2(o[a].data(), int(o[a].size())), before, 2e-3 * std::abs(before));
        }
        for (size_t a = 0; a < o.size(); ++a)
            for (size_t b = 0; b < o.size(); ++b)
                for (size_t i = 0; i < o[a].size() && a != b; ++i)
                    for (size_t j = 0; j < o[b].size(); ++j) {
                        const CPt2D<float>& q0 = o[b][j];
                        const CPt2D<float>& q1 = o[b][(j + 1) % o[b].size()];
                        EXPECT_FALSE(OnSeg(o[a][i], q0, q1)) << "outline " << a << " vertex " << i;
                        EXPECT_FALSE(PMSegsCross(o[a][i], o[a][(i + 1) % o[a].size()], q0, q1));
                    }
    }
}
