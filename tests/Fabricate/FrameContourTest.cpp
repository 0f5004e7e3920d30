#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Fabricate/FrameContour.h"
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
