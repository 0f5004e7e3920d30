#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Fabricate/FrameContour.h"
#include "Geom2D/Intersection.h"
#include "Geom2D/Line2D.h"
#include "Geom2D/Polygon.h"
#include "Mesh/MeshFixtures.h"

using namespace QOR;

namespace {

CMeshFrmCtr<float> Frames(const std::vector<float>& tri) { return CMeshFrmCtr<float>(tri.data(), int(tri.size())); }

}  // namespace

TEST(FrameContour, RefusesBadInput)
{
    const CMeshFrmCtr<float> g = Frames(MeshFixtures::Box(0, 0, 0, 10, 10, 10));
    const CMeshFrmCtr<float> empty;
    struct Case { const CMeshFrmCtr<float>* gen; double scale, pitch, clearance; };
    const Case cases[] = {{&g, 0, 1, 0}, {&g, 1, 0, 0}, {&g, 1, 1, -0.1}, {&empty, 1, 1, 0}, {&g, 1, 1e-12, 0}};
    for (const Case& c : cases) {
        std::vector<CRing2D<float>> parts(1);
        std::vector<float> heights(1);
        EXPECT_FALSE(c.gen->Gen(2, c.scale, c.pitch, 2, c.clearance, 0, 0, &parts, &heights));
        EXPECT_TRUE(parts.empty() && heights.empty());
    }
}

// Polygon outlines: side count by shape (clamped), inscribed radius = silhouette radius plus the
// clearance, and the start angle that puts an edge (or, for the circle, the lowest vertex) on -y.
TEST(FrameContour, OutlineShapes)
{
    const CMeshFrmCtr<float> g = Frames(MeshFixtures::Box(-1, -1, 0, 1, 1, 2));   // silhouette radius sqrt(2)
    struct Case { int shape; int sides; double a0; };
    const Case cases[] = {{-1, 3, M_PI / 2}, {0, 3, M_PI / 2}, {2, 4, M_PI / 4}, {3, 5, M_PI / 2},
                          {4, 6, 0}, {5, 8, M_PI / 8}, {6, 72, 0}, {9, 72, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        std::vector<CRing2D<float>> parts;
        std::vector<float> heights;
        ASSERT_TRUE(g.Gen(2, 10, 5, c.shape, 3, 0, 0, &parts, &heights));
        const std::vector<CPt2D<float>>& o = parts[0].ORim();
        ASSERT_EQ(int(o.size()), c.sides);
        const double rc = (10 * std::sqrt(2.0) + 3) / std::cos(M_PI / c.sides);
        EXPECT_NEAR(o[0].x, rc * std::cos(c.a0), 1e-3);
        EXPECT_NEAR(o[0].y, rc * std::sin(c.a0), 1e-3);
        // Every frame has the same outer rim.
        for (const CRing2D<float>& p : parts) EXPECT_EQ(p.ORim(), o);
    }
}

TEST(FrameContour, RectangleTouchesSilhouetteAtClearanceZero)
{
    const CMeshFrmCtr<float> g = Frames(MeshFixtures::Box(1, 2, 0, 4, 6, 2));
    std::vector<CRing2D<float>> parts;
    std::vector<float> heights;
    ASSERT_TRUE(g.Gen(2, 2, 1, 1, 0, 0, 0, &parts, &heights));
    const std::vector<CPt2D<float>> want{{2, 4}, {8, 4}, {8, 12}, {2, 12}};
    EXPECT_EQ(parts[0].ORim(), want);
}

// N + 1 planes centred in the extent; planes inside the model carry its section as holes.
TEST(FrameContour, PlanesCentredInTheExtent)
{
    const CMeshFrmCtr<float> g = Frames(MeshFixtures::Box(0, 0, 0, 10, 10, 10));
    struct Case { double pitch; std::vector<float> heights; };
    const Case cases[] = {{5, {0, 5, 10}}, {4, {1, 5, 9}}, {30, {5}}};
    for (int axis : {-1, 1, 5})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.pitch);
            std::vector<CRing2D<float>> parts;
            std::vector<float> heights;
            ASSERT_TRUE(g.Gen(axis, 1, c.pitch, 1, 2, 0, 0, &parts, &heights));
            EXPECT_EQ(heights, c.heights);
            ASSERT_EQ(parts.size(), heights.size());
            for (size_t i = 0; i < parts.size(); ++i) {
                if (heights[i] == 0 || heights[i] == 10) continue;
                ASSERT_GE(parts[i].CountIRim(), 1);
                const CRect<float> r = BoundingRect(parts[i].IRim(0).data(), int(parts[i].IRim(0).size()));
                EXPECT_EQ(r, CRect<float>(0, 0, 10, 10));
            }
        }
}

// The tab: two base points a tenth of h below the frame's -y edge, dropped by h, so the tab
// reaches 1.1 h below the frame; a tab wider than the frame widens the outline.
TEST(FrameContour, SocketTab)
{
    const CMeshFrmCtr<float> g = Frames(MeshFixtures::Box(-1, -1, 0, 1, 1, 2));   // square of half-side 10 sqrt 2
    const double half = 10 * std::sqrt(2.0);
    for (double w : {10.0, 60.0}) {
        SCOPED_TRACE(w);
        std::vector<CRing2D<float>> parts;
        std::vector<float> heights;
        ASSERT_TRUE(g.Gen(2, 10, 5, 2, 0, w, 20, &parts, &heights));
        const std::vector<CPt2D<float>>& o = parts[0].ORim();
        EXPECT_EQ(o.size(), w < 2 * half ? 8u : 6u);
        const CRect<float> r = BoundingRect(o.data(), int(o.size()));
        EXPECT_NEAR(r.top, -half - 22, 1e-3);
        EXPECT_NEAR(r.right - r.left, std::max(2 * half, w), 1e-3);
        int low = 0;
        for (const CPt2D<float>& p : o) low += std::fabs(p.y - r.top) < 1e-3f;
        EXPECT_EQ(low, 2);
    }
}

// Sections a laser can cut: a box's section stays as it is; a sheet of no thickness (both of its
// faces), a sheet folded back onto itself a hair apart and the crossing walls of a bow tie give
// no hole that runs back along itself or crosses itself, and the sections of no width are
// counted as left out.
TEST(FrameContour, HolesAreSimpleLoopsWithRoom)
{
    std::vector<float> t = MeshFixtures::Box(0, 0, 0, 20, 20, 20);
    auto quad = [&t](float x0, float y0, float x1, float y1) {
        const float q[4][3] = {{x0, y0, 0}, {x1, y1, 0}, {x1, y1, 20}, {x0, y0, 20}};
        for (int k : {0, 1, 2, 0, 2, 3})
            t.insert(t.end(), q[k], q[k] + 3);
    };
    auto reversed = [&t](float x0, float y0, float x1, float y1) {
        const float q[4][3] = {{x0, y0, 0}, {x1, y1, 0}, {x1, y1, 20}, {x0, y0, 20}};
        for (int k : {0, 2, 1, 0, 3, 2})
            t.insert(t.end(), q[k], q[k] + 3);
    };
    quad(30, 0, 30, 20);       // a panel of no thickness, both faces
    reversed(30, 0, 30, 20);
    quad(40, 0, 40, 20);       // a sheet folded back a hundredth apart
    quad(40, 20, 40.01f, 20);
    quad(40.01f, 20, 40.01f, 0);
    const float bow[4][2] = {{50, 0}, {70, 20}, {70, 0}, {50, 20}};   // walls that cross
    for (int i = 0; i < 4; ++i) quad(bow[i][0], bow[i][1], bow[(i + 1) % 4][0], bow[(i + 1) % 4][1]);
    const CMeshFrmCtr<float> g = Frames(t);
    std::vector<CRing2D<float>> parts;
    std::vector<float> heights;
    int leftOut = -1;
    ASSERT_TRUE(g.Gen(2, 1, 5, 1, 2, 0, 0, &parts, &heights, &leftOut));
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(leftOut, 2 * 5);   // the panel and the fold on every plane
    for (size_t i = 1; i + 1 < parts.size(); ++i) {
        SCOPED_TRACE(i);
        const CRing2D<float>& part = parts[i];
        // The box's square, and the bow tie's two triangles between its crossing walls.
        ASSERT_EQ(part.CountIRim(), 3);
        const CRect<float> box = BoundingRect(part.IRim(0).data(), int(part.IRim(0).size()));
        EXPECT_EQ(box, CRect<float>(0, 0, 20, 20));
        for (int h = 0; h < part.CountIRim(); ++h) {
            const std::vector<CPt2D<float>>& hole = part.IRim(h);
            EXPECT_GT(std::fabs(Area2(hole.data(), int(hole.size()))), 2 * 50.0);
            for (size_t a = 0; a < hole.size(); ++a)
                for (size_t b = a + 2; b < hole.size(); ++b) {
                    if (a == 0 && b + 1 == hole.size()) continue;
                    const CLine2D<float> s(hole[a], hole[a + 1]), u(hole[b], hole[(b + 1) % hole.size()]);
                    EXPECT_EQ(ClassifySegSeg(s, u), 0) << h << ": sides " << a << " and " << b;
                }
        }
    }
}

// Shells that overlap, as models put together from parts are: two boxes pushed into each other,
// a box inside the first and a box apart. Where their sections cross or nest, a laser cutting
// each loop would cut one through the other's material: every frame's holes are the union of
// the section loops, one hole for the three that meet (their union's area, rims apart) and the
// box apart's own.
TEST(FrameContour, HolesOfOverlappingShellsAreTheirUnion)
{
    std::vector<float> t = MeshFixtures::Box(0, 0, 0, 20, 10, 10);
    for (const std::vector<float>& more : {MeshFixtures::Box(10, 5, 0, 30, 15, 10), MeshFixtures::Box(3, 3, 0, 7, 7, 10),
                                           MeshFixtures::Box(40, 0, 0, 50, 10, 10)})
        t.insert(t.end(), more.begin(), more.end());
    const CMeshFrmCtr<float> g = Frames(t);
    std::vector<CRing2D<float>> parts;
    std::vector<float> heights;
    int leftOut = -1;
    ASSERT_TRUE(g.Gen(2, 1, 3, 1, 2, 0, 0, &parts, &heights, &leftOut));
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(leftOut, 0);
    for (size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(i);
        const CRing2D<float>& part = parts[i];
        ASSERT_EQ(part.CountIRim(), 2);
        std::vector<double> areas;
        for (int h = 0; h < part.CountIRim(); ++h)
            areas.push_back(std::fabs(Area2(part.IRim(h).data(), int(part.IRim(h).size()))) / 2);
        std::sort(areas.begin(), areas.end());
        EXPECT_NEAR(areas[0], 100, 1e-3);
        EXPECT_NEAR(areas[1], 200 + 200 - 50, 1e-3);
        // No side of one hole meets a side of the other or of the frame's outline.
        std::vector<const std::vector<CPt2D<float>>*> rims = {&part.ORim(), &part.IRim(0), &part.IRim(1)};
        for (size_t a = 0; a < rims.size(); ++a)
            for (size_t b = a + 1; b < rims.size(); ++b)
                for (size_t k = 0; k < rims[a]->size(); ++k)
                    for (size_t m = 0; m < rims[b]->size(); ++m) {
                        const CLine2D<float> s((*rims[a])[k], (*rims[a])[(k + 1) % rims[a]->size()]);
                        const CLine2D<float> u((*rims[b])[m], (*rims[b])[(m + 1) % rims[b]->size()]);
                        EXPECT_EQ(ClassifySegSeg(s, u), 0) << a << " " << b;
                    }
    }
}
