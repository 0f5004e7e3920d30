#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Fabricate/MeshStack.h"
#include "Geom2D/Polygon.h"
#include "Geom2D/SimpleOutlines.h"
#include "Mesh/MeshFixtures.h"

using namespace QOR;

namespace {

struct SStackOut {
    std::vector<CRing2D<float>> parts;
    std::vector<CPt3D<int>> index;
    std::vector<float> heights;
};

bool RunGen(CMeshStack<float>& g, int axis, bool hollow, double scale, double wall, double cell,
            const CSize3D<double>& sheet, SStackOut* o)
{
    return g.Gen(axis, hollow, scale, wall, cell, sheet, &o->parts, &o->index, &o->heights);
}

// A closed slab [0, length] x [0, width] x [0, height] whose four long faces are split every
// `step` along x, so that its sections carry a vertex at every multiple of step on both sides.
std::vector<float> Slab(float length, float width, float height, float step)
{
    std::vector<float> t;
    auto quad = [&](const CPt3D<float>& a, const CPt3D<float>& b, const CPt3D<float>& c, const CPt3D<float>& d) {
        for (const CPt3D<float>& p : {a, b, c, a, c, d}) t.insert(t.end(), {p.x, p.y, p.z});
    };
    const int n = int(length / step);
    for (int k = 0; k < n; ++k) {
        const float x0 = k * step, x1 = (k + 1) * step;
        quad({x0, 0, 0}, {x1, 0, 0}, {x1, 0, height}, {x0, 0, height});
        quad({x1, width, 0}, {x0, width, 0}, {x0, width, height}, {x1, width, height});
        quad({x0, 0, height}, {x1, 0, height}, {x1, width, height}, {x0, width, height});
        quad({x1, 0, 0}, {x0, 0, 0}, {x0, width, 0}, {x1, width, 0});
    }
    quad({0, width, 0}, {0, 0, 0}, {0, 0, height}, {0, width, height});
    quad({length, 0, 0}, {length, width, 0}, {length, width, height}, {length, 0, height});
    return t;
}

// The rectangle (x0, y0) - (x1, y1) standing from z = 0 to h, as two triangles facing one way
// and, with twoSided, two facing the other: a panel of no thickness, closed or open.
std::vector<float> UprightPanel(float x0, float y0, float x1, float y1, float h, bool twoSided)
{
    const float a[3] = {x0, y0, 0}, b[3] = {x1, y1, 0}, c[3] = {x1, y1, h}, d[3] = {x0, y0, h};
    std::vector<const float*> corners = {a, b, c, a, c, d};
    if (twoSided)
        corners.insert(corners.end(), {a, c, b, a, d, c});
    std::vector<float> t;
    for (const float* p : corners)
        t.insert(t.end(), p, p + 3);
    return t;
}

}  // namespace

TEST(MeshStack, SortContoursDropsEmptyAndOrdersByCentroid)
{
    using C = std::vector<CPt3D<float>>;
    const C a{{0, 0, 5}, {1, 0, 5}, {1, 1, 5}};
    const C b{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}};
    const C c{{9, 0, 1}, {9, 1, 1}, {9, 2, 1}};   // same z as b, larger x
    std::vector<C> list{C{}, a, C{}, c, b};
    SortContours(&list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], b);
    EXPECT_EQ(list[1], c);
    EXPECT_EQ(list[2], a);
}

TEST(MeshStack, RefusesBadInputWithOutputsCleared)
{
    const std::vector<float> cube = MeshFixtures::Box(0, 0, 0, 10, 10, 10);
    CMeshStack<float> g(cube.data(), int(cube.size()));
    CMeshStack<float> empty;
    const CSize3D<double> sheet(100, 100, 1);
    struct Case { CMeshStack<float>* gen; double scale, wall, cell; CSize3D<double> sheet; };
    const Case cases[] = {
        {&g, 0, 5, 5, sheet}, {&g, 1, 0, 5, sheet}, {&g, 1, 5, 0, sheet}, {&g, 1, 5, 5, {100, 0, 1}},
        {&g, 1, 5, 5, {100, 100, 0}}, {&empty, 1, 5, 5, sheet},
        {&g, 1, 5, 5, {100, 100, 8}},   // thinner than 1.5 sheets: no slice
        {&g, 1e308, 5, 5, sheet},        // the model overflows the coordinates
    };
    for (const Case& c : cases) {
        SStackOut o;
        o.parts.resize(2);
        o.index.resize(3);
        o.heights.resize(1);
        EXPECT_FALSE(RunGen(*c.gen, 2, false, c.scale, c.wall, c.cell, c.sheet, &o));
        EXPECT_TRUE(o.parts.empty() && o.index.empty() && o.heights.empty());
    }
}

// The slices of a sphere follow each other at the sheet thickness, span its height, and each one
// is the circle of that height.
TEST(MeshStack, SphereSlicesStackToItsHeight)
{
    const std::vector<float> sphere = MeshFixtures::Sphere(48, 24, 1.0);
    CMeshStack<float> g(sphere.data(), int(sphere.size()));
    const double scale = 50, T = 4;   // 100 high: planes at -48 .. 96 sheet units above the bottom
    for (int axis : {-1, 1, 7}) {
        SCOPED_TRACE(axis);
        SStackOut o;
        ASSERT_TRUE(RunGen(g, axis, false, scale, 5, 5, {200, 200, T}, &o));
        ASSERT_EQ(o.index.size(), o.parts.size());
        ASSERT_EQ(o.heights.size(), o.parts.size());
        const int n = int(o.parts.size());
        const double height = 2 * scale;
        EXPECT_EQ(n, int((height - 0.5 * T) / T));   // first one pitch up, last >= half a pitch down
        EXPECT_GE(n * T, height - 1.5 * T);
        const int ax = axis <= 0 ? 0 : 2;
        const CCube<float> box = g.BoundingCube();
        const double lo = (ax == 0 ? box.x0 : box.z0) * scale;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(o.index[i], CPt3D<int>(i, 0, -1));
            EXPECT_NEAR(o.heights[i], lo + (i + 1) * T, 1e-3);
            const double z = o.heights[i] / scale;
            const double circle = M_PI * (1 - z * z) * scale * scale;
            const std::vector<CPt2D<float>>& rim = o.parts[i].ORim();
            EXPECT_NEAR(std::fabs(Area2(rim.data(), int(rim.size()))) / 2, circle, 0.02 * circle + 30);
            for (int h = 0; h < o.parts[i].CountIRim(); ++h) EXPECT_EQ(o.parts[i].IRim(h).size(), 4u);   // dowels
        }
    }
}

TEST(MeshStack, HollowWallsSolidSectionsAndKeepsRealHoles)
{
    const std::vector<float> solid = MeshFixtures::Box(0, 0, 0, 10, 10, 10);
    CMeshStack<float> g(solid.data(), int(solid.size()));
    SStackOut o;
    ASSERT_TRUE(RunGen(g, 2, true, 10, 15, 5, {500, 500, 30}, &o));   // two slices: no dowel
    ASSERT_EQ(o.parts.size(), 2u);
    for (const CRing2D<float>& p : o.parts) {
        ASSERT_EQ(p.CountIRim(), 1);
        // The wall is the outer rim's inward offset: every inner point lies inside, clear of it.
        for (const CPt2D<float>& q : p.IRim(0)) {
            EXPECT_EQ(PointInPolygon(q, p.ORim().data(), int(p.ORim().size())), 1);
            EXPECT_GT(std::min({q.x, q.y, 100 - q.x, 100 - q.y}), 5.0f);
        }
    }
    // A ring (torus about z) keeps its own hole, which is far above 1% of its area.
    const std::vector<float> torus = MeshFixtures::Torus(32, 16);
    CMeshStack<float> t(torus.data(), int(torus.size()));
    ASSERT_TRUE(RunGen(t, 2, true, 10, 3, 5, {500, 500, 5}, &o));
    ASSERT_EQ(o.parts.size(), 3u);
    for (size_t i = 0; i < o.parts.size(); ++i) {
        ASSERT_EQ(o.parts[i].CountIRim(), 1);
        const double z = o.heights[i] / 10;
        const CRect<float> r = BoundingRect(o.parts[i].IRim(0).data(), int(o.parts[i].IRim(0).size()));
        EXPECT_NEAR(r.right, (3 - std::sqrt(1 - z * z)) * 10, 0.5);
    }
}

// A section larger than the sheet is cut at the grid line nearest its centre: on a multiple of
// m / 2 in even slices and on the grid shifted by m / 4 in odd ones; one that fits turned is kept.
TEST(MeshStack, BreaksOversizeSectionsOnStaggeredGrid)
{
    const std::vector<float> slab = MeshFixtures::Box(0, 0, 0, 70, 30, 4);
    CMeshStack<float> g(slab.data(), int(slab.size()));
    SStackOut o;
    ASSERT_TRUE(RunGen(g, 2, false, 10, 5, 5, {600, 500, 10}, &o));   // m = 500; centre x = 350
    ASSERT_EQ(o.parts.size(), 6u);   // 3 slices of two pieces
    for (size_t i = 0; i < o.parts.size(); ++i) {
        const int slice = o.index[i].x;
        EXPECT_EQ(o.index[i].y, 0);
        EXPECT_EQ(o.index[i].z, int(i % 2));
        const CRect<float> r = o.parts[i].BoundingRect();
        const float cut = slice % 2 == 0 ? 250.0f : 375.0f;
        EXPECT_TRUE(r.left == cut || r.right == cut) << slice << " " << r.left << " " << r.right;
        EXPECT_EQ(o.heights[i], o.heights[i - i % 2]);
    }
    // 600 x 450 rotated onto 500 x 600: fits, not cut.
    const std::vector<float> turned = MeshFixtures::Box(0, 0, 0, 45, 60, 4);
    CMeshStack<float> h(turned.data(), int(turned.size()));
    ASSERT_TRUE(RunGen(h, 2, false, 10, 5, 5, {600, 500, 10}, &o));
    ASSERT_EQ(o.parts.size(), 3u);
    for (const CPt3D<int>& idx : o.index) EXPECT_EQ(idx.z, -1);
}

// Seven slices deep enough give one dowel through the five inner ones; six give none.
TEST(MeshStack, DowelsRunThroughInnerLayersOfSevenSliceRuns)
{
    for (int layers : {6, 7}) {
        SCOPED_TRACE(layers);
        const std::vector<float> post = MeshFixtures::Box(0, 0, 0, 4, 4, float(layers + 1.4));
        CMeshStack<float> g(post.data(), int(post.size()));
        SStackOut o;
        ASSERT_TRUE(RunGen(g, 2, false, 10, 5, 5, {200, 200, 10}, &o));
        ASSERT_EQ(int(o.parts.size()), layers);
        for (int i = 0; i < layers; ++i) {
            const bool inner = layers == 7 && i > 0 && i < layers - 1;
            ASSERT_EQ(o.parts[i].CountIRim(), inner ? 1 : 0) << i;
            if (!inner) continue;
            const std::vector<CPt2D<float>>& hole = o.parts[i].IRim(0);
            ASSERT_EQ(hole.size(), 4u);
            EXPECT_NEAR(std::fabs(Area2(hole.data(), 4)) / 2, 25, 1e-3);   // one cell of 5 x 5
            for (const CPt2D<float>& p : hole)
                EXPECT_EQ(PointInPolygon(p, o.parts[i].ORim().data(), int(o.parts[i].ORim().size())), 1);
        }
    }
}

// A thin wall on a large hollow model would ask for a survey grid of billions of cells; the cell
// is enlarged instead.
TEST(MeshStack, SurveyGridStaysBounded)
{
    const std::vector<float> slab = MeshFixtures::Box(0, 0, 0, 1000, 1000, 3);
    CMeshStack<float> g(slab.data(), int(slab.size()));
    SStackOut o;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(RunGen(g, 2, true, 100, 0.01, 0.0001, {1e9, 1e9, 100}, &o));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[CMeshStack::Gen]"), std::string::npos);
    EXPECT_LE(int64_t(g.columns) * g.rows, CMeshStack<float>::kMaxSurveyCells);
    EXPECT_GT(g.cellSize, 0.0001);
    EXPECT_TRUE(g.mask.empty() && g.depth.empty() && g.runs.empty() && g.output == nullptr);
}

// A section curve that stays open (a slit tube) is not closed across the gap, however small the
// gap is next to the model: it becomes a band along the curve, while a closed one is walled.
TEST(MeshStack, OpenSectionStaysOpen)
{
    const std::vector<float> box = MeshFixtures::Box(-10, -10, 0, 10, 10, 10);
    CMeshStack<float> g(box.data(), int(box.size()));
    g.scale = 1;
    g.axis = 2;
    g.hollow = true;
    std::vector<CPt3D<float>> arc;
    const int n = 50;
    for (int i = 0; i <= n; ++i) {
        const double a = i * (5 * M_PI / 3) / n;   // 300 degrees: the ends are 10 apart
        arc.emplace_back(float(10 * std::cos(a)), float(10 * std::sin(a)), 5.0f);
    }
    std::vector<CRing2D<float>> regions;
    g.GenIRim({arc}, 2, &regions);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].CountIRim(), 0);
    EXPECT_LT(regions[0].Area(), 2 * 10 * 5 * M_PI / 3 * 1.1);   // about arc length x wall
    std::vector<CPt3D<float>> ring;
    for (int i = 0; i < n; ++i) {
        const double a = i * 2 * M_PI / n;
        ring.emplace_back(float(10 * std::cos(a)), float(10 * std::sin(a)), 5.0f);
    }
    ring.push_back(ring.front());
    g.GenIRim({ring}, 2, &regions);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].CountIRim(), 1);
}

// A region broken into four pieces: the pieces follow the outline, starting with the piece whose
// middle outline point lies furthest in -x.
TEST(MeshStack, PiecesFollowTheOutline)
{
    const std::vector<float> slab = Slab(1500, 30, 15, 100);
    CMeshStack<float> g(slab.data(), int(slab.size()));
    SStackOut o;
    ASSERT_TRUE(RunGen(g, 2, false, 1, 5, 5, {600, 500, 10}, &o));   // one slice, cut at 750, then 500 and 1250
    ASSERT_EQ(o.parts.size(), 4u);
    std::vector<float> left;
    for (size_t j = 0; j < 4; ++j) {
        EXPECT_EQ(o.index[j], CPt3D<int>(0, 0, int(j)));
        left.push_back(o.parts[j].BoundingRect().left);
    }
    EXPECT_EQ(left[0], 0.0f);
    const std::vector<float> forward{0, 500, 750, 1250}, backward{0, 1250, 750, 500};
    EXPECT_TRUE(left == forward || left == backward) << left[0] << " " << left[1] << " " << left[2] << " " << left[3];
}

// A copy owns its own mesh links and holds no pointer into the caller's lists.
TEST(MeshStack, CopyGeneratesLikeTheOriginal)
{
    const std::vector<float> sphere = MeshFixtures::Sphere(16, 8, 1.0);
    CMeshStack<float> g(sphere.data(), int(sphere.size()));
    SStackOut a, b;
    ASSERT_TRUE(RunGen(g, 2, false, 20, 5, 5, {200, 200, 4}, &a));
    CMeshStack<float> copy = g;
    g = CMeshStack<float>();   // the original's buffers go away
    EXPECT_EQ(copy.output, nullptr);
    ASSERT_TRUE(RunGen(copy, 2, false, 20, 5, 5, {200, 200, 4}, &b));
    ASSERT_EQ(a.parts.size(), b.parts.size());
    for (size_t i = 0; i < a.parts.size(); ++i) EXPECT_EQ(a.parts[i].ORim(), b.parts[i].ORim());
    EXPECT_EQ(a.heights, b.heights);
}

// Frames around contours: each contour becomes the hole of a frame around it; frames that
// overlap merge into one region holding both holes, the other region left empty.
TEST(MeshStack, FramesAroundContours)
{
    CMeshStack<float> g;
    g.scale = 1;
    auto square = [](float x, float y, float s) {
        return std::vector<CPt3D<float>>{{x, y, 0}, {x + s, y, 0}, {x + s, y + s, 0}, {x, y + s, 0}};
    };
    auto box = [](const std::vector<CPt2D<float>>& rim) { return BoundingRect(rim.data(), int(rim.size())); };
    std::vector<CRing2D<float>> regions;
    g.GenORim({square(0, 0, 10), square(100, 0, 10)}, 2, &regions);
    ASSERT_EQ(regions.size(), 2u);
    for (const CRing2D<float>& r : regions) {
        ASSERT_EQ(r.CountIRim(), 1);
        EXPECT_EQ(r.IRim(0).size(), 4u);
        for (const CPt2D<float>& p : r.IRim(0))   // the contour lies inside its frame
            EXPECT_EQ(PointInPolygon(p, r.ORim().data(), int(r.ORim().size())), 1);
    }
    EXPECT_LT(box(regions[0].ORim()).right, 50);
    EXPECT_GT(box(regions[1].ORim()).left, 50);
    g.GenORim({square(0, 0, 10), square(11, 3, 10)}, 2, &regions);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].CountIRim(), 2);
    const CRect<float> o = box(regions[0].ORim());
    EXPECT_LT(o.left, 0);
    EXPECT_GT(o.right, 21);
    EXPECT_GT(o.bottom, 13);
    EXPECT_TRUE(regions[1].ORim().empty());
    EXPECT_EQ(regions[1].CountIRim(), 0);
}

// A sheet so thin against the scale that the pitch underflows to 0 in float slices every mesh unit.
TEST(MeshStack, VanishingPitchSlicesEveryMeshUnit)
{
    const std::vector<float> post = MeshFixtures::Box(0, 0, 0, 4, 4, 10);
    CMeshStack<float> g(post.data(), int(post.size()));
    SStackOut o;
    ASSERT_TRUE(RunGen(g, 2, false, 1, 5, 5, {200, 200, 1e-50}, &o));
    ASSERT_EQ(o.heights.size(), 9u);   // 1 .. 9
    for (size_t i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(o.heights[i], float(i + 1));
}

// Dowel selection: the deepest run is placed first; a neighbour within the keep-out distance is
// cut back to start above the first dowel's box, and one with fewer than seven slices left goes.
TEST(MeshStack, DowelKeepOutCutsOverlappingRuns)
{
    CMeshStack<float> g;
    g.cellSize = 1;
    g.scale = 1;
    g.sheet = CSize3D<double>(10, 10, 1);   // keep-out of 2 cells
    g.columns = g.rows = 20;
    g.runs.assign(400, {});
    std::vector<CRing2D<float>> parts(30);
    g.output = &parts;
    auto run = [&](int x, int y, int first, int last, int64_t key) {
        CMeshStack<float>::SRun r;
        r.slices = CPt2D<int>(first, last);
        r.depthSum = key * (last - first + 1);
        for (int k = first; k <= last; ++k) r.parts.push_back(k);
        g.runs[size_t(x + y * 20)].push_back(r);
    };
    run(5, 5, 0, 20, 1000);
    run(6, 5, 10, 29, 500);   // overlaps the first one's box from slice 10 on
    run(7, 5, 0, 7, 100);     // only slices 0 .. 2 would stay below it
    run(15, 15, 0, 6, 900);   // far away but seven slices: placed
    g.GenDowel();
    for (int k = 0; k < 30; ++k) {
        std::vector<float> corners;   // x of the first corner of every hole
        for (int h = 0; h < parts[k].CountIRim(); ++h) corners.push_back(parts[k].IRim(h)[0].x);
        std::sort(corners.begin(), corners.end());
        std::vector<float> want;
        if (k >= 1 && k <= 19) want.push_back(5);
        if (k >= 19 && k <= 28) want.push_back(6);
        if (k >= 1 && k <= 5) want.push_back(15);
        std::sort(want.begin(), want.end());
        EXPECT_EQ(corners, want) << "slice " << k;
    }
}

// A section through a pinch of the mesh, as the section walk leaves it: a hole touching the
// outline at one point walked into the outline, the walk stopping at the point it started beside;
// and two lobes meeting at a corner in one closed rim. Cut at the point, the loops nest into a
// region with its hole, or two regions.
TEST(MeshStack, SectionsThroughAPinchNestIntoRegions)
{
    const std::vector<float> box = MeshFixtures::Box(0, 0, 0, 60, 40, 10);
    CMeshStack<float> g(box.data(), int(box.size()));
    g.scale = 1;
    g.axis = 2;
    g.hollow = false;
    auto at = [](const std::vector<CPt2D<float>>& pts, bool close) {
        std::vector<CPt3D<float>> c;
        for (const CPt2D<float>& p : pts)
            c.emplace_back(p.x, p.y, 5.0f);
        if (close)
            c.push_back(c.front());
        return c;
    };
    std::vector<CRing2D<float>> regions;
    g.GenIRim({at({{10, 18}, {10, 30}, {30, 30}, {30, 10}, {10, 10}, {0, 10}, {0, 40}, {60, 40}, {60, 0}, {10, 0}, {10, 10}},
                  false)},
              2, &regions);
    ASSERT_EQ(regions.size(), 1u);
    ASSERT_EQ(regions[0].CountIRim(), 1);
    EXPECT_DOUBLE_EQ(std::fabs(Area2(regions[0].ORim().data(), int(regions[0].ORim().size()))), 2 * 2300.0);
    EXPECT_DOUBLE_EQ(std::fabs(Area2(regions[0].IRim(0).data(), int(regions[0].IRim(0).size()))), 2 * 400.0);
    g.GenIRim({at({{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}, {0, 10}}, true)}, 2, &regions);
    ASSERT_EQ(regions.size(), 2u);
    for (const CRing2D<float>& r : regions) {
        EXPECT_EQ(r.CountIRim(), 0);
        EXPECT_DOUBLE_EQ(r.Area(), 100.0);
    }
}

// Beside a box stands a panel of no thickness, as game models are built: its sections walk out
// and back a hair apart and make no part, solid or hollowed. A one-sided panel's open section
// gets a wall around it when the sections are hollowed, as any open section does.
TEST(MeshStack, SectionsOfNoWidthMakeNoPart)
{
    std::vector<float> closed = MeshFixtures::Box(0, 0, 0, 60, 30, 20);
    std::vector<float> open = closed;
    const std::vector<float> twoSided = UprightPanel(70, 0, 90, 10, 20, true);
    const std::vector<float> oneSided = UprightPanel(70, 0, 90, 10, 20, false);
    closed.insert(closed.end(), twoSided.begin(), twoSided.end());
    open.insert(open.end(), oneSided.begin(), oneSided.end());
    struct Case { const char* what; const std::vector<float>* mesh; bool hollow; size_t perSlice; };
    const Case cases[] = {
        {"two-sided panel", &closed, false, 1},
        {"two-sided panel, hollowed", &closed, true, 1},
        {"one-sided panel", &open, false, 1},
        {"one-sided panel, hollowed", &open, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMeshStack<float> g(c.mesh->data(), int(c.mesh->size()));
        SStackOut o;
        ASSERT_TRUE(RunGen(g, 2, c.hollow, 1, 3, 5, {1000, 1000, 3.2}, &o));
        const size_t slices = 5;   // planes at 3.2, 6.4, ... up to 18.4
        ASSERT_EQ(o.parts.size(), slices * c.perSlice);
        for (size_t i = 0; i < o.parts.size(); ++i) {
            EXPECT_EQ(o.index[i].y, int(i % c.perSlice)) << "part " << i;
            EXPECT_FALSE(IsSpeck(o.parts[i].ORim())) << "part " << i;
            EXPECT_GT(std::fabs(Area2(o.parts[i].ORim().data(), int(o.parts[i].ORim().size()))), 2 * 20.0) << "part " << i;
        }
    }
}

// Shells that overlap, as models put together from parts are: two boxes pushed into each other
// and a box apart. Each slice holds one part for the two that cross (the union of their
// sections) and one for the box apart; a box with a sealed cavity keeps its hole.
TEST(MeshStack, SlicesOfOverlappingShellsAreTheirUnion)
{
    std::vector<float> t = MeshFixtures::Box(0, 0, 0, 20, 10, 10);
    for (const std::vector<float>& more : {MeshFixtures::Box(10, 5, 0, 30, 15, 10), MeshFixtures::Box(40, 0, 0, 50, 10, 10)})
        t.insert(t.end(), more.begin(), more.end());
    const std::vector<float> outer = MeshFixtures::Box(60, 0, 0, 80, 20, 10);
    std::vector<float> cavity = MeshFixtures::Box(65, 5, 1, 75, 15, 9);
    for (size_t k = 0; k < cavity.size(); k += 9)
        std::swap_ranges(cavity.begin() + std::ptrdiff_t(k + 3), cavity.begin() + std::ptrdiff_t(k + 6),
                         cavity.begin() + std::ptrdiff_t(k + 6));   // wound inward: a cavity's wall
    t.insert(t.end(), outer.begin(), outer.end());
    t.insert(t.end(), cavity.begin(), cavity.end());
    CMeshStack<float> g(t.data(), int(t.size()));
    SStackOut o;
    ASSERT_TRUE(RunGen(g, 2, false, 1, 5, 5, {500, 500, 3}, &o));
    ASSERT_EQ(o.parts.size() % 3, 0u);
    ASSERT_GE(o.parts.size(), 6u);
    for (size_t i = 0; i < o.parts.size(); ++i) {
        SCOPED_TRACE(i);
        const CRing2D<float>& part = o.parts[i];
        const double area = std::fabs(Area2(part.ORim().data(), int(part.ORim().size()))) / 2;
        const CRect<float> box = part.BoundingRect();
        if (box.left < 35) {
            EXPECT_EQ(part.CountIRim(), 0);
            EXPECT_NEAR(area, 200 + 200 - 50, 1e-3);
            EXPECT_EQ(box, CRect<float>(0, 0, 30, 15));
        } else if (box.left < 55) {
            EXPECT_EQ(part.CountIRim(), 0);
            EXPECT_NEAR(area, 100, 1e-3);
        } else {
            ASSERT_EQ(part.CountIRim(), 1);
            EXPECT_NEAR(area, 400, 1e-3);
            EXPECT_NEAR(std::fabs(Area2(part.IRim(0).data(), int(part.IRim(0).size()))) / 2, 100, 1e-3);
        }
    }
}

// Shells are filled by their winding: a shell wound outward inside another (a part modelled
// into another, one lying along two of its faces' planes as game models' plates do, one whose
// faces come twice) adds to it, and only a shell wound inward, a cavity, cuts a hole. Alike
// along every axis (the map along y shows the plane from behind).
TEST(MeshStack, ShellsInsideShellsFillByTheirWinding)
{
    const std::vector<float> outer = MeshFixtures::Box(0, 0, 0, 30, 30, 30);
    struct Case {
        const char* name;
        std::vector<float> outer, inner;
        bool cavity;
    };
    const Case cases[] = {
        {"outward inside", outer, MeshFixtures::Box(8, 8, 8, 22, 22, 22), false},
        {"outward along two faces", outer, MeshFixtures::Box(8, 0, 8, 22, 30, 22), false},
        {"faces twice, along two faces", MeshFixtures::Twice(outer),
         MeshFixtures::Twice(MeshFixtures::Box(8, 0, 8, 22, 30, 22)), false},
        {"cavity", outer, MeshFixtures::Reversed(MeshFixtures::Box(8, 8, 8, 22, 22, 22)), true},
    };
    for (const Case& c : cases)
        for (int axis = 0; axis < 3; ++axis) {
            SCOPED_TRACE(std::string(c.name) + ", axis " + std::to_string(axis));
            std::vector<float> t = c.outer;
            t.insert(t.end(), c.inner.begin(), c.inner.end());
            CMeshStack<float> g(t.data(), int(t.size()));
            SStackOut o;
            // Slices at 5, 10, ..., 25: too few for a dowel's run.
            ASSERT_TRUE(RunGen(g, axis, false, 1, 5, 5, {500, 500, 5}, &o));
            ASSERT_EQ(o.parts.size(), 5u);
            for (size_t i = 0; i < o.parts.size(); ++i) {
                SCOPED_TRACE(o.heights[i]);
                const CRing2D<float>& part = o.parts[i];
                EXPECT_NEAR(std::fabs(Area2(part.ORim().data(), int(part.ORim().size()))) / 2, 900, 1e-3);
                const bool through = o.heights[i] > 8 && o.heights[i] < 22;
                ASSERT_EQ(part.CountIRim(), c.cavity && through ? 1 : 0);
                if (part.CountIRim() == 1) {
                    EXPECT_NEAR(std::fabs(Area2(part.IRim(0).data(), int(part.IRim(0).size()))) / 2, 196, 1e-3);
                }
            }
        }
}

// A walk over faces that come twice can stop where the copies part, leaving an open section
// that runs round inside the closed one: it adds nothing to the material and cuts no hole, so
// the hollowed part is that of the closed section alone.
TEST(MeshStack, OpenSectionInsideTheMaterialAddsNothing)
{
    const std::vector<float> box = MeshFixtures::Box(-10, -10, 0, 50, 50, 10);
    CMeshStack<float> g(box.data(), int(box.size()));
    g.scale = 1;
    g.axis = 2;
    g.hollow = true;
    auto at = [](const std::vector<CPt2D<float>>& pts) {
        std::vector<CPt3D<float>> c;
        for (const CPt2D<float>& p : pts)
            c.emplace_back(p.x, p.y, 5.0f);
        return c;
    };
    // Counter-clockwise about +z round the material, as the slicer turns a section by its faces.
    std::vector<CPt3D<float>> outline = at({{0, 0}, {40, 0}, {40, 10}, {0, 10}});
    outline.push_back(outline.front());
    const std::vector<CPt3D<float>> open = at({{5, 10}, {35, 10}, {35, 0}, {5, 0}});
    std::vector<CRing2D<float>> regions, alone;
    g.GenIRim({outline, open}, 2, &regions, true);
    g.GenIRim({outline}, 2, &alone, true);
    ASSERT_EQ(alone.size(), 1u);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].ORim(), alone[0].ORim());
    ASSERT_EQ(regions[0].CountIRim(), alone[0].CountIRim());
    for (int h = 0; h < alone[0].CountIRim(); ++h)
        EXPECT_EQ(regions[0].IRim(h), alone[0].IRim(h));
}
