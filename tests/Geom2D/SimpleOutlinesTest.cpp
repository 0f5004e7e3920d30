#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Geom2D/Polygon.h"
#include "Geom2D/SimpleOutlines.h"

using namespace QOR;

namespace {

using OutlineRim = std::vector<CPt2D<float>>;

// v on the segment a-b, ends included (exact for the small coordinates of the fixtures).
bool OutlineOnSeg(const CPt2D<float>& v, const CPt2D<float>& a, const CPt2D<float>& b)
{
    const double ex = b.x - a.x, ey = b.y - a.y, vx = v.x - a.x, vy = v.y - a.y;
    return ex * vy - ey * vx == 0 && ex * vx + ey * vy >= 0 && ex * vx + ey * vy <= ex * ex + ey * ey;
}

OutlineRim OutlineCircle(double cx, double cy, double r, int n)
{
    OutlineRim c;
    for (int k = 0; k < n; ++k)
        c.emplace_back(float(cx + r * std::cos(k * 2 * M_PI / n)), float(cy + r * std::sin(k * 2 * M_PI / n)));
    return c;
}

}  // namespace

// A trace through pixel centres runs out and back along a part one pixel wide: a lobe on a neck
// (the neck's ends visited twice), a pinch where a vertex lies on another edge, a neck whose two
// runs overlap without sharing a vertex. Each is cut into simple loops that touch nowhere, turn
// as the rim does and hold its whole area; what had no width goes.
TEST(SimpleOutlines, RimTouchingItselfIsCutIntoSimpleLoops)
{
    struct Case {
        const char* what;
        OutlineRim rim;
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
        std::vector<OutlineRim> loops;
        UntwistRim(c.rim, &loops);
        EXPECT_EQ(loops.size(), c.loops);
        double sum = 0;
        for (const OutlineRim& loop : loops) {
            const size_t n = loop.size();
            const double area = Area2(loop.data(), int(n));
            EXPECT_GT(area * turn, 0);
            sum += area;
            for (size_t j = 0; j < n; ++j)
                for (size_t i = 0; i < n; ++i) {
                    if (i == j || i == (j + 1) % n)
                        continue;
                    EXPECT_FALSE(OutlineOnSeg(loop[i], loop[j], loop[(j + 1) % n])) << "vertex " << i << " on edge " << j;
                    EXPECT_FALSE(SegsCross(loop[j], loop[(j + 1) % n], loop[i], loop[(i + 1) % n]));
                }
        }
        EXPECT_DOUBLE_EQ(sum, turn);
    }
}

// A speck the tracer's smoothing leaves (three points within 0.01 of each other, thinner than a
// float's last bits at that distance from the origin) goes; a small outline of some width stays.
TEST(SimpleOutlines, SpecksGo)
{
    const OutlineRim speck = {{154.195374f, 210.77478f}, {154.199493f, 210.7789f}, {154.203598f, 210.77478f}};
    const OutlineRim small = {{99.5761f, 46.7613f}, {99.6091f, 46.7613f}, {99.6296f, 46.8148f}, {99.6091f, 46.8477f},
                         {99.5761f, 46.8148f}};
    const OutlineRim frame = {{0, 0}, {220, 0}, {220, 220}, {0, 220}};
    std::vector<OutlineRim> outlines = {frame, speck, small};
    DropSpecks(&outlines);
    EXPECT_EQ(outlines, (std::vector<OutlineRim>{frame, small}));
}

// Outlines that meet: at a point of both (two lobes of a hole cut where it touched itself, a hole
// touching its outer rim's corner, a lobe in the notch of an outline whose corner there is
// reflex, two spikes tip to tip), at a vertex on an edge, or crossing by a hair. Afterwards no
// vertex lies on another outline and no edges cross; the outline that gave way (the convex
// corner, then the smaller, then the later) lost a sliver, the others are as they were.
TEST(SimpleOutlines, OutlinesThatMeetArePartedThere)
{
    const OutlineRim lobeA = {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, lobeB = {{4, 4}, {8, 4}, {8, 8}, {4, 8}};
    const OutlineRim outer = {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, hole = {{0, 0}, {1, 3}, {3, 3}, {3, 1}};
    const OutlineRim notched = {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}}, inNotch = {{5, 5}, {8, 6}, {9, 9}, {6, 8}};
    const OutlineRim left = {{0, 0}, {40, 0}, {50, 30}, {40, 60}, {0, 60}};
    const size_t none = 2;
    struct Case {
        const char* what;
        std::vector<OutlineRim> outlines;
        size_t gives;
    };
    const Case cases[] = {
        {"two lobes", {lobeA, lobeB}, 1},
        {"hole at the outer corner", {outer, hole}, 1},
        {"reflex corner", {notched, inNotch}, 1},
        {"tip to tip", {left, {{100, 0}, {100, 60}, {60, 60}, {50, 30}, {60, 0}}}, 1},
        {"a tip on an edge", {left, {{50, 0}, {100, 0}, {100, 60}, {50, 60}}}, 0},
        {"a hole's tip on its rim", {{{0, 0}, {100, 0}, {100, 60}, {0, 60}}, {{20, 20}, {100, 30}, {20, 40}}}, 1},
        {"rims crossing by a hair", {OutlineCircle(40, 40, 30, 90), OutlineCircle(99.98, 40, 29.99, 90)}, 1},
        {"apart already", {left, {{60, 0}, {100, 0}, {100, 60}, {60, 60}}}, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<OutlineRim> o = c.outlines;
        PartTouchingOutlines(&o);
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
                        EXPECT_FALSE(OutlineOnSeg(o[a][i], q0, q1)) << "outline " << a << " vertex " << i;
                        EXPECT_FALSE(SegsCross(o[a][i], o[a][(i + 1) % o[a].size()], q0, q1));
                    }
    }
}

// A hole or slot reaching out of its outline, one cut right across it, holes crossing at four
// points, and a crossing hole running into another: the rims become those of the material left
// (the outline less the holes), apart and simple, the rims crossing nothing kept as they were.
// Rims that only touch, or nest, are no crossing: nothing changes.
TEST(SimpleOutlines, CrossingRimsBecomeTheMaterialTheyLeave)
{
    // Outlines turn counter-clockwise on the y-down screen (positive Area2), holes the other way.
    auto outline = [](float x0, float y0, float x1, float y1) { return OutlineRim{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}; };
    auto hole = [](float x0, float y0, float x1, float y1) { return OutlineRim{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; };
    const OutlineRim square = outline(0, 0, 10, 10);
    struct Case {
        const char* what;
        std::vector<OutlineRim> rims;
        bool cut;
        size_t outlines, holes;
        double material;
    };
    const Case cases[] = {
        {"hole crossing the outline", {square, hole(8, 4, 14, 6)}, true, 1, 0, 96},
        {"slot across the outline", {square, hole(-2, 4, 12, 6)}, true, 2, 0, 80},
        {"holes crossing at four points", {outline(0, 0, 20, 20), hole(2, 8, 18, 12), hole(8, 2, 12, 18)}, true, 1, 1,
         400 - 112},
        {"crossing hole running into another", {square, hole(8, 4, 14, 6), hole(6, 3, 9, 7)}, true, 1, 0, 100 - 14},
        {"hole touching the outline", {square, hole(0, 4, 3, 6)}, false, 1, 1, 94},
        {"hole inside", {square, hole(2, 2, 4, 4)}, false, 1, 1, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<OutlineRim> o = c.rims;
        EXPECT_EQ(CutCrossingRims(&o), c.cut);
        if (!c.cut) {
            EXPECT_EQ(o, c.rims);
            continue;
        }
        size_t outlines = 0, holes = 0;
        double material = 0;
        for (const OutlineRim& r : o) {
            const double a = Area2(r.data(), int(r.size())) / 2;
            (a > 0 ? outlines : holes)++;
            material += a;
        }
        EXPECT_EQ(outlines, c.outlines);
        EXPECT_EQ(holes, c.holes);
        EXPECT_NEAR(material, c.material, 1e-4);
        for (size_t a = 0; a < o.size(); ++a)
            for (size_t b = a; b < o.size(); ++b)
                for (size_t i = 0; i < o[a].size(); ++i)
                    for (size_t j = 0; j < o[b].size(); ++j) {
                        if (a == b && (i == j || j == (i + 1) % o[a].size() || i == (j + 1) % o[b].size()))
                            continue;
                        const CPt2D<float>& q0 = o[b][j];
                        const CPt2D<float>& q1 = o[b][(j + 1) % o[b].size()];
                        EXPECT_FALSE(OutlineOnSeg(o[a][i], q0, q1)) << "rim " << a << " vertex " << i << " on rim " << b;
                        EXPECT_FALSE(SegsCross(o[a][i], o[a][(i + 1) % o[a].size()], q0, q1)) << a << " " << b;
                    }
    }
}

// Sections through a pinch of a mesh: a rim through one point twice is cut there into its
// loops, whichever way each turns; a walk that came back to the pinch it started beside is closed
// between its ends first; other open polylines, and rims that pass no point twice, stay.
TEST(SimpleOutlines, RimsThroughAPointTwiceAreCutIntoTheirLoops)
{
    using Rim = std::vector<CPt2D<double>>;
    struct Case {
        const char* what;
        std::vector<Rim> rims;
        std::vector<bool> closed;
        std::vector<double> areas;   // |Area2| / 2 of every rim after, in order
        std::vector<bool> closedAfter;
    };
    const Rim eight = {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}, {0, 10}};
    const Rim walkedBack = {{10, 18}, {10, 30}, {30, 30}, {30, 10}, {10, 10}, {0, 10},
                            {0, 40}, {60, 40}, {60, 0}, {10, 0}, {10, 10}};
    const Rim arc = {{0, 0}, {10, 0}, {10, 10}, {5, 12}};
    const Rim spiked = {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {15, 15}, {10, 10}, {0, 10}};
    const Case cases[] = {
        {"two lobes", {eight}, {true}, {100, 100}, {true, true}},
        {"a hole walked into the outline", {walkedBack}, {false}, {400, 2300}, {true, true}},
        {"an open arc", {arc}, {false}, {85}, {false}},
        {"a spike and a repeated point", {spiked}, {true}, {100}, {true}},
        {"a simple rim after an open one", {arc, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}}, {false, true}, {85, 4}, {false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Rim> rims = c.rims;
        std::vector<bool> closed = c.closed;
        CutAtRepeatedPoints(&rims, &closed);
        ASSERT_EQ(rims.size(), c.areas.size());
        EXPECT_EQ(closed, c.closedAfter);
        for (size_t i = 0; i < rims.size(); ++i) {
            EXPECT_DOUBLE_EQ(std::abs(Area2(rims[i].data(), int(rims[i].size()))) / 2, c.areas[i]) << i;
            if (!closed[i])
                continue;
            Rim sorted = rims[i];
            std::sort(sorted.begin(), sorted.end(), [](const CPt2D<double>& a, const CPt2D<double>& b) {
                return a.x != b.x ? a.x < b.x : a.y < b.y;
            });
            EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "rim " << i << " repeats a point";
        }
    }
}

// A section through faces lying in its plane, or through a sheet of no thickness, walks out and
// back a hair apart, here a millionth of the coordinates: closed loops of no width go, with their
// flags, the others keep their order. An open polyline of no width stays when the caller walls
// it in, and goes otherwise.
TEST(SimpleOutlines, SectionLoopsOfNoWidthGo)
{
    using Rim = std::vector<CPt2D<double>>;
    const Rim square = {{100, 100}, {110, 100}, {110, 110}, {100, 110}};
    const Rim hairLoop = {{100, 120}, {110, 120}, {110, 120.0001}, {100, 120.0001}};
    const Rim thinStrip = {{100, 130}, {110, 130}, {110, 130.1}, {100, 130.1}};   // 0.1 wide: kept
    const Rim hairLine = {{100, 140}, {105, 140}, {110, 140}, {105, 140.0001}};
    const Rim hole = {{102, 102}, {102, 104}, {104, 104}, {104, 102}};
    struct Case {
        const char* what;
        bool keepOpen;
        std::vector<Rim> kept;
        std::vector<bool> closed;
    };
    const Case cases[] = {
        {"open lines walled in", true, {square, thinStrip, hairLine, hole}, {true, true, false, true}},
        {"open lines as they are", false, {square, thinStrip, hole}, {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Rim> loops = {square, hairLoop, thinStrip, hairLine, hole};
        std::vector<bool> closed = {true, true, true, false, true};
        DropSpeckLoops(&loops, &closed, c.keepOpen);
        EXPECT_EQ(loops, c.kept);
        EXPECT_EQ(closed, c.closed);
    }
    EXPECT_TRUE(IsSpeck(hairLoop));
    EXPECT_FALSE(IsSpeck(thinStrip));
    EXPECT_FALSE(IsSpeck(square));
}

// Rims that lie along each other, as the sections of shells with faces in one plane do: a rim
// inside an outline along two of its sides (turning as it does) goes, copies of one rim make one,
// and rims side by side (outlines, or holes of one outline) sharing a stretch of edge the
// opposite way are joined round their union, the stretch gone.
TEST(UniteRims, RimsAlongEachOtherBoundTheirUnion)
{
    // A rectangle turning as an outline (positive Area2), or as a hole.
    auto rect = [](float x0, float y0, float x1, float y1, bool outline) {
        std::vector<CPt2D<float>> r = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        if ((Area2(r.data(), 4) > 0) != outline)
            std::reverse(r.begin(), r.end());
        return r;
    };
    struct Case {
        const char* name;
        std::vector<std::vector<CPt2D<float>>> rims;
        std::vector<double> areas;   // Area2 / 2 of the rims left, in order of size
    };
    const Case cases[] = {
        {"inside along two sides", {rect(0, 0, 30, 2, true), rect(3, 0, 27, 2, true)}, {60}},
        {"copies", {rect(0, 0, 30, 2, true), rect(0, 0, 30, 2, true)}, {60}},
        {"copies with a copied rim inside", {rect(0, 0, 30, 2, true), rect(3, 0, 27, 2, true), rect(0, 0, 30, 2, true),
                                             rect(3, 0, 27, 2, true)}, {60}},
        {"side by side", {rect(0, 0, 10, 10, true), rect(10, 2, 20, 8, true)}, {160}},
        {"holes side by side", {rect(0, 0, 40, 20, true), rect(5, 5, 15, 15, false), rect(15, 7, 25, 13, false)},
         {-160, 800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<CPt2D<float>>> rims = c.rims;
        EXPECT_TRUE(UniteRims(&rims));
        std::vector<double> areas;
        for (const std::vector<CPt2D<float>>& rim : rims)
            areas.push_back(Area2(rim.data(), int(rim.size())) / 2);
        std::sort(areas.begin(), areas.end());
        ASSERT_EQ(areas.size(), c.areas.size());
        for (size_t i = 0; i < areas.size(); ++i)
            EXPECT_NEAR(areas[i], c.areas[i], 1e-3);
        // No edge of what is left runs along another edge: every cut bounds material.
        for (size_t a = 0; a < rims.size(); ++a)
            for (size_t k = 0; k < rims[a].size(); ++k) {
                const CPt2D<float>& p = rims[a][k];
                const CPt2D<float>& q = rims[a][(k + 1) % rims[a].size()];
                const CPt2D<float> m((p.x + q.x) / 2, (p.y + q.y) / 2);
                for (size_t b = 0; b < rims.size(); ++b) {
                    if (b != a) {
                        EXPECT_LT(PointInPolygon(m, rims[b].data(), int(rims[b].size())), 2) << a << " " << k;
                    }
                }
            }
    }
}

// A spike narrower than the width at its foot goes whether it turns back sharply or within a
// few tens of degrees, as a section's tip of a few microns does; a tooth wider than that at its
// foot stays, however sharp.
TEST(DropFoldsBack, SpikesNarrowerThanTheWidthGo)
{
    struct Case {
        const char* name;
        std::vector<CPt2D<float>> rim;
        size_t points;   // left
    };
    const Case cases[] = {
        {"tip of a section, 15 degrees, 4 microns",
         {{241, 55.2196f}, {241.162f, 53.9173f}, {241.223f, 53.4946f}, {241.001f, 52.0039f}, {241, 52}}, 4},
        {"hair of 25 degrees", {{0, 0}, {10, 0}, {10, 5}, {10.009f, 5}, {10, 5.0042f}, {10, 10}, {0, 10}}, 6},
        {"tooth of 15 degrees, a millimetre long", {{0, 0}, {10, 0}, {10, 5}, {11, 5.25f}, {10, 5.3f}, {10, 10}, {0, 10}}, 7},
        {"spike of 56 degrees", {{0, 0}, {10, 0}, {10.005f, 0.006f}, {0, 1}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CPt2D<float>> rim = c.rim;
        DropFoldsBack(&rim, 0.01);
        EXPECT_EQ(rim.size(), c.points);
    }
}
