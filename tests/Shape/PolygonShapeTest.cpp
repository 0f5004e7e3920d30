/*
 * Checks the polygon shape from the mouse events that create and edit it to the files and pixels
 * it produces. Most tests build a small outline, apply one operation and compare the resulting
 * vertices exactly. An outline with bulges has two sets of points: the base vertices with their
 * bulges, and the polygon with the arcs broken into short edges. Many of the checks establish
 * which set an operation changes or a writer uses. Output is captured as text for the file
 * formats, as feedback primitives for OpenGL and as bitmap pixels for the device context.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "GLContext.h"
#include "OutputCapture.h"
#include "Shape/PolyDisp.h"
#include "ShapeTestSupport.h"

using namespace QOR;
using namespace shape_test;

namespace {

using Pts = std::vector<CPt2D<double>>;

// Sides of 10, listed in order round the square. As a closed outline it gains a fourth edge, from
// (0, 10) back to (0, 0), and several tests turn on that edge.
const Pts kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

}  // namespace

TEST(PolygonShape, HitTests)
{
    struct Case { const char* name; bool closed; bool solid; CPt2D<double> p; CShape::EMSMode mode; };
    // Mode 2 stands for a hit on the body, 0 for a miss, and 11 + i for a hit on vertex i, so 13
    // means vertex 2 at (10, 10).
    const Case cases[] = {
        {"vertex before edge and fill", true, true, {10, 13}, 13},
        {"inside, filled", true, true, {5, 5}, 2},
        {"inside, not filled", true, false, {5, 5}, 0},
        {"on an edge", true, false, {5, 1}, 2},
        {"closing edge of a polygon", true, false, {0.5, 5}, 2},
        {"no closing edge on a polyline", false, false, {0.5, 5}, 0},
        {"a polyline is never filled", false, true, {5, 5}, 0},
        {"outside", true, true, {15, 5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPolyDisp poly(kSquare, c.closed, SColor(), true);
        poly.SetSolidBK(c.solid);
        // The expression gives 5 for the row expecting 13 and 3.5 for the other rows. The point
        // (10, 13) lies 3 from its vertex, whereas (5, 5) and (15, 5) are exactly 5 from the
        // nearest edge and must not count as edge hits.
        EXPECT_EQ(poly.HitTest(c.p, 5 - 1.5 * (c.mode != 13)), c.mode);
    }
    CPolyDisp single(Pts{{1, 1}}, false, SColor(), true);
    // One vertex has no edge to hit, and the point lies 2 away from it.
    EXPECT_EQ(single.HitTest(CPt2D<double>(3, 1), 1), CShape::MsIdle);
}

TEST(PolygonShape, SnapsToVerticesThenMidpoints)
{
    CPolyDisp poly(kSquare, true, SColor(), true);
    CPt2D<double> out(-1, -1);
    // (5, 2.5) lies 2.5 from the midpoint (5, 0) and 5.59 from the nearest vertex.
    EXPECT_DOUBLE_EQ(poly.SnapPoint(CPt2D<double>(5, 2.5), &out), 2.5);
    EXPECT_EQ(out, CPt2D<double>(5, 0));
    // Equal distance to vertex (10, 0) and midpoint (10, 5): the vertex.
    EXPECT_DOUBLE_EQ(poly.SnapPoint(CPt2D<double>(10, 2.5), &out), 2.5);
    EXPECT_EQ(out, CPt2D<double>(10, 0));
    // The closing edge's midpoint is offered on a polygon, not on a polyline.
    poly.SnapPoint(CPt2D<double>(1, 5), &out);
    // The midpoint (0, 5) is 1 away from the asked point, nearer than any vertex.
    EXPECT_EQ(out, CPt2D<double>(0, 5));
    CPolyDisp line(kSquare, false, SColor(), true);
    line.SnapPoint(CPt2D<double>(1, 5), &out);
    // Without the closing edge the nearest candidate is a corner, (0, 0) or (0, 10), 5.1 away.
    EXPECT_NE(out, CPt2D<double>(0, 5));
    CPolyDisp empty(Pts{}, true, SColor(), true);
    out = CPt2D<double>(7, 7);
    // With nothing to snap to, the largest double is returned and the output point is left as it
    // was. A caller looking for the nearest shape therefore does not pick an empty outline.
    EXPECT_EQ(empty.SnapPoint(CPt2D<double>(0, 0), &out), std::numeric_limits<double>::max());
    EXPECT_EQ(out, CPt2D<double>(7, 7));
}

TEST(PolygonShape, VertexByVertexCreation)
{
    const CPt2D<double> A(0, 0), B(10, 0), C(10, 10);
    // A null array with a count of 0 starts an empty outline that is waiting for clicks.
    CPolyDisp poly(nullptr, 0, SColor(), true, CPolyDisp::eByVertex);
    CRect<double> dirty;
    poly.OnLBDown(A, 1);
    poly.OnLBUp(A);
    poly.OnMouseMove(B, false, &dirty);
    // The edge from A to B is horizontal and has no height of its own, so the area to repaint must
    // extend at least 0.5 to either side of it.
    EXPECT_TRUE(dirty.RectIn(CRect<double>(0, -0.5, 10, 0.5)));
    poly.OnLBDown(B, 1);
    poly.OnLBUp(B);
    poly.OnMouseMove(C, false, &dirty);
    poly.OnLBDown(C, 1);
    poly.OnLBUp(C);
    // The double click arrives after C has been placed by its own press and release. It ends the
    // creation and must leave C in the outline once.
    poly.OnLBDClick(C);
    EXPECT_EQ(poly.GetMSMode(), CShape::MsIdle);
    EXPECT_EQ(poly.GetPolygon().VtxVec(), (Pts{A, B, C}));
    // A double click after a finished creation changes nothing.
    poly.OnLBDClick(C);
    EXPECT_EQ(poly.GetPolygon().Count(), 3);

    CPolyDisp quick(nullptr, 0, SColor(), false, CPolyDisp::eByVertex);
    // The release alone places a vertex. Two releases at the same point give two equal vertices,
    // which are not merged when the double click ends the outline.
    quick.OnLBUp(A);
    quick.OnLBUp(A);
    quick.OnLBDClick(A);
    EXPECT_EQ(quick.GetPolygon().VtxVec(), (Pts{A, A}));
}

TEST(PolygonShape, FreeHandCreationDropsNearVertices)
{
    CPolyDisp poly(nullptr, 0, SColor(), true, CPolyDisp::eFreeHand);
    CRect<double> dirty;
    poly.OnMouseMove(CPt2D<double>(50, 50), false, &dirty);  // nothing before the press
    EXPECT_EQ(poly.GetPolygon().Count(), 0);
    poly.OnLBDown(CPt2D<double>(0, 0), 1);
    const Pts track = {{2, 0}, {10, 0}, {12, 1}, {20, 0}, {20, 20}, {1, 2}};
    for (const CPt2D<double>& p : track)
        poly.OnMouseMove(p, false, &dirty);
    // Nothing is filtered while the mouse moves: the pressed point and the six tracked ones are
    // still there. Thinning waits for the release.
    EXPECT_EQ(poly.GetPolygon().Count(), 7);
    poly.OnLBDClick(CPt2D<double>(1, 2));  // no effect in this mode
    EXPECT_EQ(poly.GetMSMode(), CShape::MsCreate);
    poly.OnLBUp(CPt2D<double>(1, 2));
    EXPECT_EQ(poly.GetMSMode(), CShape::MsIdle);
    // Walking back from the end: (1, 2) trails back to the start, (10, 0) lies near (12, 1).
    EXPECT_EQ(poly.GetPolygon().VtxVec(), (Pts{{0, 0}, {2, 0}, {12, 1}, {20, 0}, {20, 20}}));
}

TEST(PolygonShape, BulgesFollowMirrorsAndFallBack)
{
    const Pts base = {{0, 0}, {10, 0}, {10, 10}};
    const std::vector<double> bulges = {0, 1, 0};  // a half circle from (10, 0) to (10, 10)
    CPolyDisp poly(base, bulges, true, SColor(), true);
    EXPECT_EQ(poly.GetBaseVertices(), base);
    // The polygon holds the half circle as several short edges, so it has more points than the
    // base list.
    EXPECT_GT(poly.GetPolygon().Count(), 3);
    struct Case { double sx, sy, bulge; };
    // A mirror on one axis reverses the direction of an arc and so the sign of its bulge; two
    // mirrors cancel. The sign follows sx * sy, and the size stays 1 even for the uneven scale 2
    // by 3.
    for (const Case& c : {Case{-1, 1, -1}, Case{1, -1, -1}, Case{-1, -1, 1}, Case{2, 3, 1}}) {
        CPolyDisp copy(poly);
        copy.Rescale(c.sx, c.sy, CPt2D<double>(0, 0));
        EXPECT_EQ(copy.GetBulges()[1], c.bulge);
        EXPECT_EQ(copy.GetBaseVertices()[1], CPt2D<double>(10 * c.sx, 0));
    }
    CPolyDisp moved(poly);
    moved.Offset(CPt2D<double>(1, 2));
    moved.Rotate(kPi, CPt2D<double>(0, 0));
    // The offset takes (10, 0) to (11, 2), and half a turn about the origin negates both
    // coordinates.
    EXPECT_EQ(moved.GetBaseVertices()[1], CPt2D<double>(-11, -2));
    // Index 1 means the same point in both lists because the edge before it is straight. Beyond
    // the arc the indices no longer agree.
    EXPECT_EQ(moved.GetPolygon().Vertex(1), CPt2D<double>(-11, -2));

    // Lists of different lengths: a plain polygon.
    CPolyDisp plain(base, std::vector<double>{1, 1}, true, SColor(), true);
    // Two bulges cannot be matched to three points, so both the bulges and the base list are
    // dropped and the points remain as straight edges.
    EXPECT_TRUE(plain.GetBulges().empty());
    EXPECT_TRUE(plain.GetBaseVertices().empty());
    EXPECT_EQ(plain.GetPolygon().VtxVec(), base);

    // Dragging a vertex of a bulged outline keeps what the user sees as a plain polygon.
    CPolyDisp dragged(poly);
    // Mode 14 takes vertex 3 of the drawn polygon. The base list ends at index 2, so this is a
    // point on the arc that has no base vertex of its own.
    CShape::EMSMode mode = 11 + 3;
    CRect<double> dirty;
    const Pts before = dragged.GetPolygon().VtxVec();
    dragged.OnMouseDrag(CPt2D<double>(30, 5), before[3], &mode, &dirty);
    EXPECT_TRUE(dragged.GetBulges().empty());
    EXPECT_EQ(dragged.GetPolygon().Count(), static_cast<int>(before.size()));
    EXPECT_EQ(dragged.GetPolygon().Vertex(3), CPt2D<double>(30, 5));
    const std::string shp = Capture([&](std::ofstream& out) { dragged.WriteSHP(out); });
    // The record now gives the number of drawn points, followed by 1 for closed, since there are
    // no bulges left to describe the arc.
    EXPECT_EQ(shp.rfind("PLG " + std::to_string(before.size()) + " 1\n", 0), 0u);
}

TEST(PolygonShape, GenLeadIOStartsAtABoxCorner)
{
    const Pts outline = {{50, 0}, {100, 40}, {100, 100}, {0, 100}, {0, 40}};
    CPolyDisp rotated(outline, true, SColor(), false);
    // With both lengths at 0 no lead is added. The list is turned so that it starts at (100, 100),
    // a vertex that is also a corner of the bounding box, and the outline stays closed.
    rotated.GenLeadIO(true, 0, 0);
    EXPECT_TRUE(rotated.IsClosed());
    EXPECT_EQ(rotated.GetPolygon().VtxVec(), (Pts{{100, 100}, {0, 100}, {0, 40}, {50, 0}, {100, 40}}));

    CPolyDisp path(outline, true, SColor(), false);
    path.GenLeadIO(true, 3, 4);
    EXPECT_FALSE(path.IsClosed());
    const Pts& v = path.GetPolygon().VtxVec();
    // Eight points: the lead-in, the five vertices, the first vertex again to complete the cut,
    // and the lead-out.
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(Pts(v.begin() + 1, v.end() - 1),
              (Pts{{100, 100}, {0, 100}, {0, 40}, {50, 0}, {100, 40}, {100, 100}}));
    // Both leads are measured from the starting corner, which is v[1] and again the last but one
    // point. The first length belongs to the lead-in, the second to the lead-out.
    EXPECT_NEAR(Distance(v.front(), v[1]), 3, 1e-9);
    EXPECT_NEAR(Distance(v.back(), v[1]), 4, 1e-9);
    // On the scrap side: outside the part.
    CPoly2D<double> part(outline);
    // PtIn answers 0 for a point outside the polygon.
    EXPECT_EQ(part.PtIn(v.front()), 0);
    EXPECT_EQ(part.PtIn(v.back()), 0);
    // An open outline is left alone.
    CPolyDisp open(outline, false, SColor(), false);
    open.GenLeadIO(true, 3, 4);
    EXPECT_EQ(open.GetPolygon().VtxVec(), outline);

    // With bulges the base vertices and bulges turn and grow together.
    CPolyDisp bulged(Pts{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, std::vector<double>{0, 0.5, 0, 0}, true, SColor(),
                     false);
    bulged.GenLeadIO(false, 2, 2);
    EXPECT_FALSE(bulged.IsClosed());
    ASSERT_EQ(bulged.GetBaseVertices().size(), 7u);
    EXPECT_EQ(bulged.GetBaseVertices().size(), bulged.GetBulges().size());
    // The bulge of the edge that leaves (10, 0) moves from index 1 to 2 because the lead-in is put
    // in front. The leads and the repeated start have a bulge of 0, which keeps both lists at the
    // same length.
    EXPECT_EQ(bulged.GetBulges(), (std::vector<double>{0, 0, 0.5, 0, 0, 0, 0}));
    EXPECT_EQ(bulged.GetBaseVertices()[1], bulged.GetBaseVertices()[5]);
    EXPECT_EQ(bulged.GetPolygon().Vertex(1), bulged.GetBaseVertices()[1]);
    // The ends are compared too, so the drawn polygon must have been rebuilt from the extended
    // base list.
    EXPECT_EQ(bulged.GetPolygon().VtxVec().back(), bulged.GetBaseVertices().back());
}

TEST(PolygonShape, MovesRotatesAndDragsVertices)
{
    CPolyDisp poly(kSquare, true, SColor(), true);
    CRect<double> dirty;
    CShape::EMSMode mode = 2;
    poly.OnMouseDrag(CPt2D<double>(3, 4), CPt2D<double>(1, 1), &mode, &dirty);
    // The move is the difference of the two mouse points, (3, 4) - (1, 1) = (2, 3).
    EXPECT_EQ(poly.GetPolygon().Vertex(0), CPt2D<double>(2, 3));
    // The old square and the moved one together span 0 to 12 by 0 to 13, before the margin is
    // added.
    EXPECT_EQ(dirty, CRect<double>(-2, -2, 14, 15));  // before and after, grown by 2 for handles
    mode = 3;
    // Mode 3 rotates about the centre of the outline. The mouse goes from the offset (5, 0) to (0,
    // -5), and the same turn takes vertex 0 from the offset (-5, -5) to (-5, 5), which is (2, 13).
    poly.OnMouseDrag(CPt2D<double>(7, 3), CPt2D<double>(12, 8), &mode, &dirty);  // a quarter turn about (7, 8)
    EXPECT_NEAR(poly.GetPolygon().Vertex(0).x, 2, 1e-9);
    EXPECT_NEAR(poly.GetPolygon().Vertex(0).y, 13, 1e-9);
    // Mode 15 would be vertex 4, but the square ends at vertex 3. Such a drag is ignored, so the
    // rectangle passed in stays empty.
    mode = 11 + 4;  // no such vertex
    CRect<double> none;
    poly.OnMouseDrag(CPt2D<double>(0, 0), CPt2D<double>(1, 1), &mode, &none);
    EXPECT_TRUE(none.IsEmpty());
}

TEST(PolygonShape, DxfOfPlainAndBulgedOutlines)
{
    const std::vector<SLayer> layers = {SLayer(1, "CUT")};
    CPolyDisp poly(Pts{{0, 0}, {10, 0}, {10, 5}}, false, SColor(), false);
    auto pairs = DxfPairs(Capture([&](std::ofstream& out) { poly.WriteDXF(out, 20, 0, layers); }));
    // Group code 0 carries the entity names: a header, one VERTEX per point and the closing
    // SEQEND.
    EXPECT_EQ(DxfValues(pairs, 0), (std::vector<std::string>{"POLYLINE", "VERTEX", "VERTEX", "VERTEX", "SEQEND"}));
    EXPECT_TRUE(DxfValues(pairs, 70).empty());  // open
    // The vertical axis is flipped against the height passed in, 20 - y, so 0 becomes 20 and 5
    // becomes 15. The leading 0 belongs to the header, not to a vertex.
    EXPECT_EQ(DxfValues(pairs, 20), (std::vector<std::string>{"0", "20", "20", "15"}));

    CPolyDisp bulged(Pts{{0, 0}, {10, 0}, {10, 10}}, std::vector<double>{0, 1, 0}, true, SColor(), false);
    pairs = DxfPairs(Capture([&](std::ofstream& out) { bulged.WriteDXF(out, 0, 5, layers); }));
    EXPECT_EQ(DxfValues(pairs, 0).size(), 5u);  // the base vertices, not the arc vertices
    // Group 42 holds the bulge. It appears once for three vertices, so zero bulges are not
    // written.
    EXPECT_EQ(DxfValues(pairs, 42), std::vector<std::string>{"1"});
    // In group 70 the value 1 marks a closed polyline; for the open one above the group is missing
    // altogether.
    EXPECT_EQ(DxfValues(pairs, 70), std::vector<std::string>{"1"});
    EXPECT_EQ(DxfValues(pairs, 62), std::vector<std::string>{"5"});
    // EPS and SVG write what is drawn: the arc vertices.
    const std::string eps = Capture([&](std::ofstream& out) { bulged.WriteEPS(out); });
    // The writer puts one vertex on a line, so counting line breaks counts the points.
    EXPECT_EQ(static_cast<int>(std::count(eps.begin(), eps.end(), '\n')), bulged.GetPolygon().Count());
    std::vector<SSvgElement> elements;
    ASSERT_TRUE(ParseSvg(Capture([&](std::ofstream& out) { bulged.WriteSVG(out); }), &elements));
    EXPECT_EQ(Numbers(elements[0].Attr("points")).size(), 2u * bulged.GetPolygon().Count());

    // Fewer than two vertices: no entity.
    CPolyDisp lone(Pts{{1, 1}}, true, SColor(), false);
    EXPECT_EQ(Capture([&](std::ofstream& out) { lone.WriteDXF(out, 0, 0, layers); }), "");
    EXPECT_EQ(Capture([&](std::ofstream& out) { lone.WriteEPS(out); }), "");
}

TEST(PolygonShape, EpsAndSvgPasses)
{
    CPolyDisp tri(Pts{{0, 0}, {10, 0}, {0, 10}}, true, SColor(255, 0, 0), false);
    EXPECT_EQ(Capture([&](std::ofstream& out) { tri.WriteEPS(out); }), "0 0 mt\n10 0 lt\n0 10 lt cp st\n");
    tri.SetSolidBK(true);
    tri.SetBKColor(SColor(0, 0, 255));
    // The fill comes first so that the outline is drawn on top. PostScript clears the path when it
    // fills, so the path is written a second time for the stroke. Colours are scaled from 0..255
    // to 0..1.
    EXPECT_EQ(Capture([&](std::ofstream& out) { tri.WriteEPS(out); }),
              "0 0 1 sc\n0 0 mt\n10 0 lt\n0 10 lt cp fi\n1 0 0 sc\n0 0 mt\n10 0 lt\n0 10 lt cp st\n");
    CPolyDisp line(Pts{{0, 0}, {10, 0}}, false, SColor(), false);
    line.SetSolidBK(true);
    // An open outline is not filled even when its solid flag is set: just the stroke is written,
    // without cp.
    EXPECT_EQ(Capture([&](std::ofstream& out) { line.WriteEPS(out); }), "0 0 mt\n10 0 lt st\n");

    std::vector<SSvgElement> elements;
    ASSERT_TRUE(ParseSvg(Capture([&](std::ofstream& out) { tri.WriteSVG(out); }), &elements));
    EXPECT_EQ(elements[0].name, "polygon");
    EXPECT_EQ(elements[0].Attr("points"), "0,0 10,0 0,10");
    EXPECT_EQ(elements[0].Attr("fill-rule"), "evenodd");
    EXPECT_EQ(elements[0].Attr("fill"), "rgb(0,0,255)");
    ASSERT_TRUE(ParseSvg(Capture([&](std::ofstream& out) { line.WriteSVG(out); }), &elements));
    EXPECT_EQ(elements[0].name, "polyline");
    EXPECT_EQ(elements[0].Attr("fill"), "none");
    // The writers skip the fill on their own and leave the flag alone, so the setting is still
    // there after writing.
    EXPECT_TRUE(line.IsSolidBK());
}

TEST(PolygonShape, ShapeFileRecord)
{
    CPolyDisp poly(Pts{{1, 2}, {3.5, 4}}, false, SColor(), false);
    // The header holds the number of points and the closed flag, here 2 and 0, followed by a line
    // per point. The record is complete although the call returns false.
    EXPECT_EQ(Capture([&](std::ofstream& out) { EXPECT_FALSE(poly.WriteSHP(out)); }), "PLG 2 0\n1 2\n3.5 4\n");
    CPolyDisp bulged(Pts{{0, 0}, {10, 0}, {10, 10}}, std::vector<double>{0, 0.25, 0}, true, SColor(), false);
    // With bulges the base points are written and a third column holds the bulge, so the arc can
    // be restored exactly.
    EXPECT_EQ(Capture([&](std::ofstream& out) { bulged.WriteSHP(out); }), "PLG 3 1\n0 0 0\n10 0 0.25\n10 10 0\n");
    CPolyDisp fromInt(CPoly2D<int>(std::vector<CPt2D<int>>{{1, 2}, {3, 4}}), true, SColor(), true);
    EXPECT_EQ(fromInt.GetPolygon().Vertex(1), CPt2D<double>(3, 4));
}

namespace {

// The capture helper takes a plain function and an untyped pointer, so the shape travels through
// void*. The pointer handed in has to be that of a CPolyDisp, because the cast back is not
// checked.
void DrawPoly(void* user)
{
    static_cast<CPolyDisp*>(user)->glDraw(CPt2D<int>(0, 0), 1, 1);
}

}  // namespace

TEST(PolygonShape, OpenGLFillsClosedSolidOutlinesOnly)
{
    if (!MakeGLCurrent(256, 256))
        GTEST_SKIP() << "no OpenGL context";
    struct Case { bool closed; bool solid; bool resize; double fill; int handles; };
    // The triangle has legs of 50, so a fill covers 1250. The last row has no fill but is
    // resizable, so it shows three handles.
    const Case cases[] = {
        {true, true, false, 50.0 * 50.0 / 2, 0},
        {true, false, false, 0, 0},
        {false, true, false, 0, 0},
        {true, false, true, 0, 3},
    };
    for (const Case& c : cases) {
        // Packs the flags into one number for the failure message: 101 means closed, not solid,
        // resizable.
        SCOPED_TRACE(c.closed * 100 + c.solid * 10 + c.resize);
        MakeGLCurrent(256, 256);
        CPolyDisp tri(Pts{{10, 10}, {60, 10}, {10, 60}}, c.closed, SColor(255, 0, 0), c.resize);
        tri.SetSolidBK(c.solid);
        tri.SetBKColor(SColor(0, 255, 0));
        int lines = 0;
        const auto polygons = CaptureFeedback(&DrawPoly, &tri, &lines);
        // Fill and handles both arrive as polygons, so their areas are summed and compared with
        // one total. For the resizable row that is 0 + 3 * 16 = 48.
        double area = 0;
        for (const SFbPolygon& p : polygons)
            area += p.Area();
        // Each handle is a square of side 4 (two triangles of 8).
        EXPECT_NEAR(area, c.fill + 16.0 * c.handles, 1e-3);
        // The closing edge is the third line, and an open outline goes without it.
        EXPECT_EQ(lines, c.closed ? 3 : 2);
    }
}

TEST(PolygonShape, DeviceContextHandlesNeedASolidPen)
{
    if (!EnsureToolkit())
        GTEST_SKIP() << "no display";
    wxBitmap bitmap(60, 60, 24);
    wxMemoryDC dc(bitmap);
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SHORT_DASH));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    CPolyDisp poly(Pts{{10, 10}, {50, 10}, {30, 40}}, true, SColor(), false);
    poly.SetLineStyle(3);
    EXPECT_FALSE(poly.Draw(&dc, CPt2D<int>(0, 0), 1, 1));
    poly.EnableResize(true);
    // The handles are drawn with a solid pen, so the dashed one is replaced. The result true goes
    // with that change, so a caller that relies on its own pen has to set it again.
    EXPECT_TRUE(poly.Draw(&dc, CPt2D<int>(0, 0), 1, 1));
    EXPECT_EQ(dc.GetPen().GetStyle(), wxPENSTYLE_SOLID);
    poly.SetLineStyle(0);
    // With line style 0 the pen does not have to be changed for the handles, so the answer is
    // false even though they are enabled.
    EXPECT_FALSE(poly.Draw(&dc, CPt2D<int>(0, 0), 1, 1));
    dc.SelectObject(wxNullBitmap);
}

TEST(PolygonShape, DeviceContextFillsOnlyClosedOutlines)
{
    if (!EnsureToolkit())
        GTEST_SKIP() << "no display";
    auto darkPixels = [](bool closed) {
        wxBitmap bitmap(80, 80, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        // Without a pen no outline is drawn, so a dark pixel can come from the fill alone.
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(*wxBLACK_BRUSH);
        CPolyDisp tri(Pts{{5, 5}, {35, 5}, {5, 35}}, closed, SColor(), false);
        tri.SetSolidBK(true);
        EXPECT_FALSE(tri.Draw(&dc, CPt2D<int>(0, 0), 2, 2));
        // The bitmap must leave the context before its pixels are read.
        dc.SelectObject(wxNullBitmap);
        const wxImage image = bitmap.ConvertToImage();
        int dark = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                dark += image.GetRed(x, y) < 128 ? 1 : 0;
        return dark;
    };
    // At scale 2 the legs of 30 become 60 pixels, which gives an area of 1800. The tolerance
    // allows for pixels along the borders that may fall on either side.
    EXPECT_NEAR(darkPixels(true), 60 * 60 / 2, 120);
    EXPECT_EQ(darkPixels(false), 0);
}
