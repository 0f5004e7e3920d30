/*
 * Checks CRingDisp, an outer rim with holes in it, from its construction out of one flat point
 * list through hit testing, dragging and writing to drawing. The vertices of the rims are numbered
 * in one run, outer rim first, and the handle modes follow that numbering. Writer output is
 * captured as text and then compared or parsed. The drawing test reads OpenGL feedback and bitmap
 * pixels to see that the hole stays unfilled.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "GLContext.h"
#include "OutputCapture.h"
#include "Shape/PolyDisp.h"
#include "Shape/RingDisp.h"
#include "ShapeTestSupport.h"

using namespace QOR;
using namespace shape_test;

namespace {

using Pts = std::vector<CPt2D<double>>;

// A 100 x 100 square at (10, 10) with a 40 x 40 hole in its middle.
CRingDisp SquareWithHole(bool solid)
{
    // The points of both rims stand in one list and the sizes cut it up: the first four are the
    // outer rim, the next four the hole.
    const Pts pts = {{10, 10}, {110, 10}, {110, 110}, {10, 110}, {40, 40}, {80, 40}, {80, 80}, {40, 80}};
    const int sizes[] = {4, 4};
    CRingDisp ring(pts, sizes, 2, SColor(255, 0, 0), true);
    ring.SetSolidBK(solid);
    ring.SetBKColor(SColor(0, 0, 255));
    return ring;
}

// Outer rim of 4 vertices, holes of 3 and 5.
CRingDisp ThreeRims()
{
    const Pts pts = {{0, 0},   {100, 0}, {100, 100}, {0, 100}, {10, 10}, {20, 10}, {10, 20},
                     {50, 50}, {60, 50}, {70, 60},   {60, 70}, {50, 70}};
    const int sizes[] = {4, 3, 5};
    return CRingDisp(pts, sizes, 3, SColor(), true);
}

}  // namespace

TEST(RingShape, HandlesAreNumberedOverAllRims)
{
    CRingDisp ring = ThreeRims();
    // Vertex modes start at 11. The rims hold 4, 3 and 5 points, so (50, 50), the first point of
    // the second hole, has index 7 and mode 11 + 7 = 18.
    EXPECT_EQ(ring.HitTest(CPt2D<double>(50, 50), 1), 18);
    CShape::EMSMode mode = 18;
    CRect<double> dirty;
    ring.OnMouseDrag(CPt2D<double>(52, 48), CPt2D<double>(50, 50), &mode, &dirty);
    EXPECT_EQ(ring.GetRing().IRim(1)[0], CPt2D<double>(52, 48));
    EXPECT_EQ(ring.GetRing().IRim(1)[1], CPt2D<double>(60, 50));
    EXPECT_EQ(ring.GetRing().IRim(0)[0], CPt2D<double>(10, 10));
    EXPECT_EQ(ring.GetRing().ORim()[0], CPt2D<double>(0, 0));
    // Modes past the last vertex do nothing.
    mode = 11 + 12;
    // Twelve vertices use modes 11 to 22, so 23 is the first one past the end. The rectangle must
    // stay empty, as nothing moved.
    CRect<double> none;
    ring.OnMouseDrag(CPt2D<double>(1, 1), CPt2D<double>(0, 0), &mode, &none);
    EXPECT_TRUE(none.IsEmpty());
}

TEST(RingShape, HitTestsAndSnapping)
{
    struct Case { const char* name; bool solid; CPt2D<double> p; CShape::EMSMode mode; };
    // Mode 2 is a hit on the shape itself, 0 a miss. With a tolerance of 2, (60, 41) is 1 from the
    // hole's top edge and counts even when unfilled. (41, 41) is about 1.4 from vertex 4 and also
    // near two edges, yet the vertex wins.
    const Case cases[] = {
        {"in the material, filled", true, {20, 20}, 2},
        {"in the hole, filled", true, {60, 60}, 0},
        {"in the material, not filled", false, {20, 20}, 0},
        {"near the hole's edge", false, {60, 41}, 2},
        {"near the outer closing edge", false, {11, 60}, 2},
        {"vertex first", true, {41, 41}, 11 + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SquareWithHole(c.solid).HitTest(c.p, 2), c.mode);
    }
    // Never an edge midpoint, unlike the polygon.
    CRingDisp ring = SquareWithHole(false);
    CPt2D<double> out;
    // The midpoint (60, 10) would be only 2 away, but the result is a vertex about 34.4 away. (80,
    // 40) is just as far, so the earlier vertex is kept on a tie.
    EXPECT_DOUBLE_EQ(ring.SnapPoint(CPt2D<double>(60, 12), &out), Distance(CPt2D<double>(60, 12), CPt2D<double>(40, 40)));
    EXPECT_EQ(out, CPt2D<double>(40, 40));
    CRingDisp empty(CRing2D<double>(), SColor(), true);
    out = CPt2D<double>(3, 3);
    // With no vertex to snap to, the distance is the largest double and the output point keeps its
    // old value.
    EXPECT_EQ(empty.SnapPoint(CPt2D<double>(0, 0), &out), std::numeric_limits<double>::max());
    EXPECT_EQ(out, CPt2D<double>(3, 3));
    EXPECT_EQ(ring.BoundingRect(), CRect<double>(10, 10, 110, 110));
    EXPECT_EQ(ring.Center(), CPt2D<double>(60, 60));
}

TEST(RingShape, SizesBeyondThePointsAreCutShort)
{
    const Pts pts = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {2, 2}};
    // Five points for sizes 4, 3 and -2: the outer rim takes four, the first hole gets the one
    // left, and the negative size gives an empty hole that still counts.
    const int sizes[] = {4, 3, -2};
    CRingDisp ring(pts, sizes, 3, SColor(), true);
    EXPECT_EQ(ring.GetRing().ORim().size(), 4u);
    ASSERT_EQ(ring.GetRing().CountIRim(), 2);
    EXPECT_EQ(ring.GetRing().IRim(0).size(), 1u);
    EXPECT_TRUE(ring.GetRing().IRim(1).empty());
    CRingDisp none(pts, sizes, 0, SColor(), true);
    EXPECT_EQ(none.GetRing().CountVtx(), 0);
}

TEST(RingShape, BulgesOnOneHoleOnly)
{
    // Outer square, a plain triangle hole, then a hole with one bulged edge.
    const Pts pts = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {10, 10}, {20, 10}, {10, 20},
                     {50, 50}, {70, 50}, {70, 70}};
    // There is one bulge per point, in the same flat order. Index 8 is the second vertex of the
    // last hole, so the edge from (70, 50) to (70, 70) is the curved one.
    const std::vector<double> bulges = {0, 0, 0, 0, 0, 0, 0, 0, 0.5, 0};
    const int sizes[] = {4, 3, 3};
    CRingDisp ring(pts, bulges, sizes, 3, SColor(), true);
    ASSERT_EQ(ring.GetBulges().size(), 3u);
    EXPECT_TRUE(ring.GetBulges()[0].empty());
    EXPECT_TRUE(ring.GetBulges()[1].empty());
    // Bulges are indexed over all rims with the outer one as 0, while IRim counts holes only: rim
    // 2 here is IRim(1) below, which holds the arc as extra vertices.
    EXPECT_TRUE(ring.RimHasBulges(2));
    EXPECT_GT(ring.GetRing().IRim(1).size(), 3u);

    const std::vector<SLayer> layers;
    const auto pairs = DxfPairs(Capture([&](std::ofstream& out) { ring.WriteDXF(out, 100, 0, layers); }));
    // Holes first, then the outer rim; the bulged hole from its three base vertices.
    EXPECT_EQ(DxfValues(pairs, 0),
              (std::vector<std::string>{"POLYLINE", "VERTEX", "VERTEX", "VERTEX", "SEQEND", "POLYLINE", "VERTEX",
                                        "VERTEX", "VERTEX", "SEQEND", "POLYLINE", "VERTEX", "VERTEX", "VERTEX",
                                        "VERTEX", "SEQEND"}));
    // Group 42 is the DXF bulge, written only for the vertex where it is not zero. Group 70 with
    // value 1 marks each polyline as closed.
    EXPECT_EQ(DxfValues(pairs, 42), std::vector<std::string>{"0.5"});
    EXPECT_EQ(DxfValues(pairs, 70), (std::vector<std::string>{"1", "1", "1"}));
    // The record counts base vertices for the bulged hole.
    const std::string shp = Capture([&](std::ofstream& out) { EXPECT_FALSE(ring.WriteSHP(out)); });
    EXPECT_EQ(shp.substr(0, shp.find('\n')), "RING 4 3 3");
    EXPECT_NE(shp.find("\n70 50 0.5\n"), std::string::npos);
    EXPECT_NE(shp.find("\n10 20\n"), std::string::npos);

    // A mirror turns the arcs the other way; dragging a vertex of the bulged hole drops its bulges.
    CRingDisp mirrored(ring);
    mirrored.Rescale(-1, 1, CPt2D<double>(0, 0));
    EXPECT_EQ(mirrored.GetBulges()[2][1], -0.5);
    EXPECT_EQ(mirrored.GetBaseVertices()[2][1], CPt2D<double>(-70, 50));
    CShape::EMSMode mode = 11 + 4 + 3 + 1;
    CRect<double> dirty;
    mirrored.OnMouseDrag(CPt2D<double>(-75, 50), CPt2D<double>(-70, 50), &mode, &dirty);
    EXPECT_FALSE(mirrored.RimHasBulges(2));

    // A bulge list that is too short keeps every rim plain.
    CRingDisp plain(pts, std::vector<double>{1, 1}, sizes, 3, SColor(), true);
    // Two bulges cannot match ten points, so the whole list is ignored rather than used for the
    // first two edges.
    EXPECT_FALSE(plain.RimHasBulges(0));
    EXPECT_EQ(plain.GetRing().CountVtx(), 10);
}

TEST(RingShape, EpsAndSvg)
{
    CRingDisp ring = SquareWithHole(true);
    // Both rims go into one path, so the even-odd fill leaves the hole open. The path is written
    // twice, first filled in the background colour, then stroked in the line colour.
    const std::string eps = Capture([&](std::ofstream& out) { EXPECT_FALSE(ring.WriteEPS(out)); });
    EXPECT_EQ(eps,
              "0 0 1 sc\n10 10 mt\n110 10 lt\n110 110 lt\n10 110 lt cp\n40 40 mt\n80 40 lt\n80 80 lt\n40 80 lt cp"
              " eofill\n1 0 0 sc\n10 10 mt\n110 10 lt\n110 110 lt\n10 110 lt cp\n40 40 mt\n80 40 lt\n80 80 lt\n40 80 "
              "lt cp st\n");

    const Pts tri = {{0, 0}, {10, 0}, {0, 10}};
    const int sizes[] = {3};
    CRingDisp triangle(tri, sizes, 1, SColor(), false);
    std::vector<SSvgElement> elements;
    const std::string svg = Capture([&](std::ofstream& out) { triangle.WriteSVG(out); });
    EXPECT_NE(svg.find("d=\"M 0 0 L 0 0 L 10 0 L 0 10Z \""), std::string::npos);
    ASSERT_TRUE(ParseSvg(svg, &elements));
    EXPECT_EQ(elements[0].name, "path");
    EXPECT_EQ(elements[0].Attr("fill-rule"), "evenodd");
    EXPECT_EQ(elements[0].Attr("fill"), "none");
    ASSERT_TRUE(ParseSvg(Capture([&](std::ofstream& out) { ring.WriteSVG(out); }), &elements));
    // The hole comes first.
    EXPECT_EQ(PathCommands(elements[0].Attr("d")), "MLLLLZMLLLLZ");
    EXPECT_EQ(Numbers(elements[0].Attr("d"))[0], 40);
}

TEST(RingShape, BreakEdgeLeadIO)
{
    CRingDisp ring = SquareWithHole(true);
    ring.SetLineWidth(3);
    ring.SetLayer(2);
    std::vector<CPolyDisp*> out;
    EXPECT_EQ(ring.BreakEdge_LeadIO(0, 0, 3, 4, &out), 2);
    // The caller owns the paths that were handed out as raw pointers, so they go into unique_ptr
    // at once and are freed even if an ASSERT below leaves the test.
    std::vector<std::unique_ptr<CPolyDisp>> owned(out.begin(), out.end());
    // The hole first, opened at a corner of its box; then the outer rim.
    const Pts& hole = owned[0]->GetPolygon().VtxVec();
    // Seven points: the end of the lead-in, the four corners, the first corner again to close the
    // cut, and the end of the lead-out.
    ASSERT_EQ(hole.size(), 7u);
    EXPECT_FALSE(owned[0]->IsClosed());
    EXPECT_EQ(hole[1], CPt2D<double>(40, 40));
    EXPECT_EQ(hole[5], CPt2D<double>(40, 40));
    EXPECT_NEAR(Distance(hole[0], hole[1]), 3, 1e-9);
    EXPECT_NEAR(Distance(hole[6], hole[1]), 4, 1e-9);
    EXPECT_EQ(owned[1]->GetPolygon().Vertex(1), CPt2D<double>(10, 10));
    for (const auto& p : owned) {
        EXPECT_EQ(p->GetColor(), SColor(255, 0, 0));
        EXPECT_EQ(p->GetBKColor(), SColor(0, 0, 255));
        EXPECT_TRUE(p->IsSolidBK());
        EXPECT_EQ(p->GetLineWidth(), 3);
        EXPECT_EQ(p->GetLayer(), 2);
        EXPECT_TRUE(p->IsResizeEnabled());
    }
    // The region itself is unchanged.
    EXPECT_EQ(ring.GetRing().CountVtx(), 8);

    // With bridges a long rim becomes several open paths.
    out.clear();
    // The old pointers belong to owned, so the vector was cleared first; wrapping them a second
    // time in paths would delete them twice.
    const int n = ring.BreakEdge_LeadIO(5, 30, 0, 0, &out);
    std::vector<std::unique_ptr<CPolyDisp>> paths(out.begin(), out.end());
    EXPECT_EQ(n, static_cast<int>(paths.size()));
    EXPECT_GT(n, 2);
    for (const auto& p : paths)
        EXPECT_FALSE(p->IsClosed());
}

namespace {

void DrawRing(void* user)
{
    static_cast<CRingDisp*>(user)->glDraw(CPt2D<int>(0, 0), 1, 1);
}

}  // namespace

TEST(RingShape, FillLeavesTheHoleEmpty)
{
    // Without an OpenGL context only this block is left out; the bitmap check below still runs.
    if (MakeGLCurrent(256, 256)) {
        CRingDisp ring = SquareWithHole(true);
        int lines = 0;
        const auto polygons = CaptureFeedback(&DrawRing, &ring, &lines);
        // Feedback reports polygons, not pixels, so areas add up even where a handle overlaps the
        // frame: 10000 - 1600 + 8 * 16 = 8528.
        double area = 0;
        for (const SFbPolygon& p : polygons)
            area += p.Area();
        // The frame, and a filled square handle of side 4 at each of the eight vertices.
        EXPECT_NEAR(area, 100.0 * 100.0 - 40.0 * 40.0 + 8 * 16, 1e-2);
        EXPECT_EQ(lines, 8);
    }
    if (!EnsureToolkit())
        GTEST_SKIP() << "no display";
    wxBitmap bitmap(130, 130, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxBLACK_BRUSH);
    CRingDisp ring = SquareWithHole(true);
    ring.EnableResize(false);
    EXPECT_FALSE(ring.Draw(&dc, CPt2D<int>(0, 0), 1, 1));
    // The bitmap must be released from the memory context before it is read.
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    int dark = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            dark += image.GetRed(x, y) < 128 ? 1 : 0;
    // About 8400 dark pixels are expected; the tolerance leaves room for how the edges are
    // rasterised.
    EXPECT_NEAR(dark, 100 * 100 - 40 * 40, 450);
    EXPECT_GT(image.GetRed(60, 60), 128);  // the hole
    EXPECT_LT(image.GetRed(20, 20), 128);
}
