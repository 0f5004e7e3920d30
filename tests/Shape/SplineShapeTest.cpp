/*
 * Checks the spline shape from its sampled curve and arrow heads to mouse editing, file output and
 * OpenGL drawing. Most geometry tests call GetDrawingData, which fills the curve points and the
 * three corners of each head in window coordinates and also refreshes the box that BoundingRect
 * returns, so sampling has to come before a box is checked. Writer tests capture the output and
 * take DXF and SVG apart with the shared helpers. Expected values come from knots simple enough to
 * work out by hand. Only the parts that draw need a display or an OpenGL context.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "GLContext.h"
#include "OutputCapture.h"
#include "Shape/NCSplDisp.h"
#include "ShapeTestSupport.h"

using namespace QOR;
using namespace shape_test;

namespace {

using Pts = std::vector<CPt2D<double>>;

// Three knots on the x axis keep the curve on y = 0, so the corners of a head of size 30 follow
// from plain trigonometry: its base lies 30 * cos(20°), about 28.19, behind the tip.
CNCSplDisp Straight(bool startArrow, bool endArrow)
{
    return CNCSplDisp(Pts{{0, 0}, {50, 0}, {100, 0}}, SColor(), true, startArrow, endArrow, 30);
}

}  // namespace

TEST(SplineShape, SamplingStepFollowsTheScale)
{
    CNCSplDisp spl(Pts{{0, 0}, {40, 30}, {80, 0}}, SColor(), false, false, false, 30);
    CPt2D<double> start[3], end[3];
    Pts pts;
    ASSERT_TRUE(spl.GetDrawingData(CPt2D<int>(0, 0), 2, 2, start, end, &pts));
    // Steps of five window pixels of chord at scale 2 (2.5 canvas units); the curve is longer
    // than its chords, so a step along it is a little longer.
    for (size_t i = 1; i < pts.size(); ++i)
        EXPECT_LE(Distance(pts[i - 1], pts[i]), 6.5);
    // Each chord is 50 canvas units long (a 40 by 30 step), so two chords at 2.5 units per step
    // need at least 100 / 2.5 = 40 points.
    EXPECT_GE(pts.size(), 2 * 50u / 2.5);
    EXPECT_EQ(pts.front(), CPt2D<double>(0, 0));
    // Samples are in window coordinates: the last knot's x of 80 becomes 160 at scale 2.
    EXPECT_NEAR(pts.back().x, 160, 1e-6);
    const size_t atScale2 = pts.size();
    ASSERT_TRUE(spl.GetDrawingData(CPt2D<int>(10, 20), 1, 1, start, end, &pts));
    // The offset is added to the samples: the knot at the origin lands on (10, 20).
    EXPECT_EQ(pts.front(), CPt2D<double>(10, 20));
    EXPECT_LT(pts.size(), atScale2);
    // The drawing box covers the curve, which bulges above the knots.
    const CRect<double> box = spl.BoundingRect();
    // The box stays in canvas units: the right side is 80, with neither the scale nor the offset
    // (10, 20) of the last sampling in it.
    EXPECT_EQ(box.left, 0);
    EXPECT_NEAR(box.right, 80, 1e-6);
    EXPECT_EQ(box.top, 0);
    EXPECT_GE(box.bottom, 30);

    CNCSplDisp one(Pts{{1, 1}}, SColor(), false, true, true, 30);
    // A single knot gives no curve. The call must also empty pts, which still holds the samples of
    // the other spline.
    EXPECT_FALSE(one.GetDrawingData(CPt2D<int>(0, 0), 1, 1, start, end, &pts));
    EXPECT_TRUE(pts.empty());
}

TEST(SplineShape, EndHeadTrimsTheCurve)
{
    CNCSplDisp spl = Straight(false, true);
    CPt2D<double> start[3], end[3];
    Pts pts;
    ASSERT_TRUE(spl.GetDrawingData(CPt2D<int>(0, 0), 1, 1, start, end, &pts));
    EXPECT_NEAR(end[0].x, 100, 1e-6);  // the last sample, at t = 0.99 or more
    EXPECT_EQ(end[0].y, 0);
    for (int k = 1; k < 3; ++k) {
        // Both back corners lie 30 from the tip and 20 degrees off the axis, at about (71.81,
        // 10.26) and (71.81, -10.26).
        EXPECT_NEAR(Distance(end[0], end[k]), 30, 1e-9);
        EXPECT_NEAR(std::fabs(std::atan2(end[k].y, end[0].x - end[k].x)), 20 * kPi / 180, 1e-9);
    }
    EXPECT_GT(end[1].y, 0);  // the back direction turned counter-clockwise on the screen: down
    // The curve ends where it enters the head: on the base of the triangle.
    EXPECT_NEAR(pts.back().x, end[0].x - 30 * std::cos(20 * kPi / 180), 1e-6);
    EXPECT_NEAR(pts.back().y, 0, 1e-9);
    const CRect<double> box = spl.BoundingRect();
    // The curve itself never leaves y = 0, so a top of about -10.26 shows that the box takes in
    // the corners of the head.
    EXPECT_NEAR(box.top, -30 * std::sin(20 * kPi / 180), 1e-9);

    CNCSplDisp both = Straight(true, true);
    ASSERT_TRUE(both.GetDrawingData(CPt2D<int>(0, 0), 1, 1, start, end, &pts));
    EXPECT_EQ(start[0], CPt2D<double>(0, 0));
    // The start is trimmed in the same way as the end: the curve begins at about x = 28.19, while
    // the tip stays on the first knot.
    EXPECT_NEAR(pts.front().x, 30 * std::cos(20 * kPi / 180), 1e-6);
}

TEST(SplineShape, ArrowSizeAndDegenerateHeads)
{
    CNCSplDisp spl = Straight(true, true);
    spl.SetArrowSize(-1);
    // A negative size is ignored and the old one kept, whereas zero is accepted.
    EXPECT_EQ(spl.GetArrowSize(), 30);
    spl.SetArrowSize(0);
    EXPECT_EQ(spl.GetArrowSize(), 0);
    // Size zero leaves the arrow flags set; it is the size that suppresses the heads in the output
    // below.
    EXPECT_TRUE(spl.HasStartArrow());
    const std::vector<SLayer> layers;
    auto pairs = DxfPairs(Capture([&](std::ofstream& out) { spl.WriteDXF(out, 0, 0, layers); }));
    EXPECT_EQ(DxfValues(pairs, 0).front(), "POLYLINE");
    // Group 70 is written for closed polylines, so an empty list means that no head was written.
    EXPECT_TRUE(DxfValues(pairs, 70).empty());  // the open curve alone, no head

    // All knots at one point: the heads have no direction and are left out.
    CNCSplDisp point(Pts{{5, 5}, {5, 5}}, SColor(), false, true, true, 30);
    CPt2D<double> start[3], end[3];
    Pts pts;
    // Sampling still succeeds with coinciding knots; just the heads drop out.
    EXPECT_TRUE(point.GetDrawingData(CPt2D<int>(0, 0), 1, 1, start, end, &pts));
    pairs = DxfPairs(Capture([&](std::ofstream& out) { point.WriteDXF(out, 0, 0, layers); }));
    EXPECT_TRUE(DxfValues(pairs, 70).empty());
}

TEST(SplineShape, BoundingRectIsTheLastDrawingBox)
{
    CNCSplDisp spl(Pts{{10, 10}, {30, 20}}, SColor(), true, false, false, 30);
    EXPECT_TRUE(spl.BoundingRect().IsEmpty());
    EXPECT_EQ(spl.BoundingRect(), CRect<double>());
    CPt2D<double> start[3], end[3];
    Pts pts;
    // Sampling is what fills the box. Before this call it is empty although the knots are known.
    spl.GetDrawingData(CPt2D<int>(0, 0), 1, 1, start, end, &pts);
    EXPECT_EQ(spl.BoundingRect(), CRect<double>(10, 10, 30, 20));
    // Moving the knots leaves the box until the next sampling.
    spl.Offset(CPt2D<double>(100, 0));
    EXPECT_EQ(spl.BoundingRect(), CRect<double>(10, 10, 30, 20));
    // The checks above run without a display; drawing to a bitmap needs the toolkit.
    if (EnsureToolkit()) {
        wxBitmap bitmap(200, 60, 24);
        wxMemoryDC dc(bitmap);
        dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT));
        spl.SetLineStyle(1);
        EXPECT_TRUE(spl.Draw(&dc, CPt2D<int>(0, 0), 1, 1));  // handles with a solid pen
        dc.SelectObject(wxNullBitmap);
        // With handles: every knot grown by 4.
        EXPECT_EQ(spl.BoundingRect(), CRect<double>(106, 6, 134, 24));
    }
}

TEST(SplineShape, HitTests)
{
    CNCSplDisp spl(Pts{{0, 0}, {50, 40}, {100, 0}}, SColor(), true, false, false, 30);
    // The point is about 1.41 from the middle knot, within the tolerance of 3. Mode 12 stands for
    // knot 1, as the drag test below also shows.
    EXPECT_EQ(spl.HitTest(CPt2D<double>(51, 41), 3), 12);
    // This point is only about 2.34 from the straight chord between the first two knots. Idle is
    // right because the distance is taken to the curve, which bulges away from the chord.
    EXPECT_EQ(spl.HitTest(CPt2D<double>(25, 23), 3), CShape::MsIdle);
    CPt2D<double> onCurve;
    // The cast is needed because GetSpline returns a const reference and GetPointAt is not
    // callable on one. The arguments pick the middle of the first segment.
    ASSERT_TRUE(const_cast<CNCSpl<double>&>(spl.GetSpline()).GetPointAt(0, 0.5, &onCurve));
    EXPECT_EQ(spl.HitTest(onCurve, 2), CShape::MsMove);
    // Only segments whose knots enclose p in x or y are searched.
    CNCSplDisp wave(Pts{{0, 0}, {10, 10}, {20, 0}}, SColor(), true, false, false, 30);
    // The last knot (20, 0) is about 3.16 away, outside the tolerance of 2, so neither it nor the
    // curve is hit.
    EXPECT_EQ(wave.HitTest(CPt2D<double>(23, 1), 2), CShape::MsIdle);
    // The curve passes close by too, but the knot, about 0.54 away, wins over moving the whole
    // shape.
    EXPECT_EQ(wave.HitTest(CPt2D<double>(9.5, 9.8), 1), 12);

    CPt2D<double> out(-1, -1);
    EXPECT_DOUBLE_EQ(spl.SnapPoint(CPt2D<double>(25, 20), &out), Distance(CPt2D<double>(25, 20), CPt2D<double>(0, 0)));
    EXPECT_EQ(out, CPt2D<double>(0, 0));  // equal distance to two knots: the earlier
    CNCSplDisp none;
    // Without knots the distance is the largest double, so a caller looking for the smallest
    // distance will not pick this shape.
    EXPECT_EQ(none.SnapPoint(CPt2D<double>(0, 0), &out), std::numeric_limits<double>::max());
    EXPECT_EQ(none.HitTest(CPt2D<double>(0, 0), 5), CShape::MsIdle);
}

TEST(SplineShape, KnotByKnotCreation)
{
    const CPt2D<double> A(0, 0), B(10, 0), C(20, 10);
    // A spline built without knots starts in creation mode. Each button release then fixes a knot,
    // mouse moves carry the pending one along, and the double click ends the creation.
    CNCSplDisp spl(nullptr, 0, SColor());
    EXPECT_EQ(spl.GetMSMode(), CShape::MsCreate);
    CRect<double> dirty;
    spl.OnLBUp(A);
    spl.OnMouseMove(B, false, &dirty);
    spl.OnLBUp(B);
    spl.OnMouseMove(C, false, &dirty);
    EXPECT_FALSE(dirty.IsEmpty());
    spl.OnLBUp(C);
    spl.OnLBDClick(C);
    EXPECT_EQ(spl.GetMSMode(), CShape::MsIdle);
    // Three releases leave three knots: the double click on C adds none of its own.
    ASSERT_EQ(spl.GetSpline().Count(), 3);
    EXPECT_EQ(spl.GetSpline().Knot(2), C);

    CNCSplDisp quick(nullptr, 0, SColor());
    quick.OnLBUp(A);
    quick.OnLBUp(A);
    quick.OnLBDClick(A);
    // Releases at the same place are not merged, so two clicks on A make a spline of two
    // coinciding knots.
    EXPECT_EQ(quick.GetSpline().Count(), 2);
    EXPECT_EQ(quick.GetMSMode(), CShape::MsIdle);
}

TEST(SplineShape, DragsKnotsAndRepaintsWhereTheyGo)
{
    CNCSplDisp spl(Pts{{0, 0}, {50, 0}, {100, 0}}, SColor(), true, false, false, 30);
    CShape::EMSMode mode = 12;
    CRect<double> dirty;
    // The first point is the new position and the second the previous one; the knot moves by their
    // difference.
    spl.OnMouseDrag(CPt2D<double>(50, 40), CPt2D<double>(50, 0), &mode, &dirty);
    EXPECT_EQ(spl.GetSpline().Knot(1), CPt2D<double>(50, 40));
    // The repaint area has to cover the knot's old place at y = 0 and its new one at y = 40, each
    // with a margin of at least 2. Otherwise the old handle would stay on the screen.
    EXPECT_LE(dirty.top, -2);
    EXPECT_GE(dirty.bottom, 42);
    // Mode 2 stands for knot 0, just as 12 stands for knot 1.
    mode = 2;
    spl.OnMouseDrag(CPt2D<double>(1, 1), CPt2D<double>(0, 0), &mode, &dirty);
    EXPECT_EQ(spl.GetSpline().Knot(0), CPt2D<double>(1, 1));
    // Mode 10 belongs to none of the three knots. A fresh rectangle is used because dirty still
    // holds the area of the earlier drags.
    mode = 10;
    CRect<double> none;
    spl.OnMouseDrag(CPt2D<double>(1, 1), CPt2D<double>(0, 0), &mode, &none);
    EXPECT_TRUE(none.IsEmpty());
}

TEST(SplineShape, ShapeFileRecord)
{
    CNCSpl<double> curve;
    curve.AddKnot(CPt2D<double>(1, 2));
    curve.AddKnot(CPt2D<double>(3.5, 4));
    curve.AddKnot(CPt2D<double>(5, 6));
    CNCSplDisp spl(curve, SColor(), true, false, false, 30);
    EXPECT_TRUE(spl.IsSolidBK());
    // The header line holds the knot count, the start and end arrow flags and the arrow size; one
    // line per knot follows.
    EXPECT_EQ(Capture([&](std::ofstream& out) { EXPECT_FALSE(spl.WriteSHP(out)); }),
              "NCSPL 3 0 0 30\n1 2\n3.5 4\n5 6\n");
    CNCSplDisp one(Pts{{7, 8}}, SColor(), false, true, false, 12.5);
    EXPECT_EQ(Capture([&](std::ofstream& out) { one.WriteSHP(out); }), "NCSPL 1 1 0 12.5\n7 8\n");
    // Fewer than two knots: nothing else is written.
    const std::vector<SLayer> layers;
    EXPECT_EQ(Capture([&](std::ofstream& out) { one.WriteDXF(out, 0, 0, layers); }), "");
    EXPECT_EQ(Capture([&](std::ofstream& out) { one.WriteEPS(out); }), "");
    EXPECT_EQ(Capture([&](std::ofstream& out) { one.WriteSVG(out); }), "");
}

TEST(SplineShape, DxfEpsAndSvgOfHeadsAndCurve)
{
    CNCSplDisp spl = Straight(true, true);
    spl.SetSolidBK(true);
    spl.SetBKColor(SColor(0, 0, 255));
    const std::vector<SLayer> layers = {SLayer(1, "ARROWS")};
    const auto pairs = DxfPairs(Capture([&](std::ofstream& out) { spl.WriteDXF(out, 10, 0, layers); }));
    const auto entities = DxfValues(pairs, 0);
    // Two closed heads of three vertices, then the open curve.
    ASSERT_GT(entities.size(), 13u);
    EXPECT_EQ(entities[0], "POLYLINE");
    EXPECT_EQ(entities[4], "SEQEND");
    EXPECT_EQ(entities[5], "POLYLINE");
    EXPECT_EQ(entities[9], "SEQEND");
    EXPECT_EQ(entities[10], "POLYLINE");
    EXPECT_EQ(entities.back(), "SEQEND");
    EXPECT_EQ(DxfValues(pairs, 70), (std::vector<std::string>{"1", "1"}));
    EXPECT_EQ(DxfValues(pairs, 8).front(), "ARROWS");
    // The start head's tip, then the end head's tip, y flipped.
    const auto xs = DxfValues(pairs, 10);
    // Each POLYLINE entity carries a group 10 of its own before its vertices. A head thus adds
    // four values, and the tips sit at 1 and 5, not at 0 and 3.
    EXPECT_EQ(xs[1], "0");
    EXPECT_EQ(xs[5], "100");

    const std::string eps = Capture([&](std::ofstream& out) { EXPECT_FALSE(spl.WriteEPS(out)); });
    // rfind with position 0 tests for a prefix. The background colour (0, 0, 255) is written as 0
    // 0 1, and the head is filled with it before its outline is drawn in black.
    EXPECT_EQ(eps.rfind("0 0 1 sc\n0 0 mt ", 0), 0u);
    EXPECT_NE(eps.find(" lt cp fi\n0 sg\n0 0 mt "), std::string::npos);
    EXPECT_EQ(eps.substr(eps.size() - 4), " st\n");

    std::vector<SSvgElement> elements;
    ASSERT_TRUE(ParseSvg(Capture([&](std::ofstream& out) { spl.WriteSVG(out); }), &elements));
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0].name, "polygon");
    EXPECT_EQ(elements[0].Attr("fill"), "rgb(0,0,255)");
    // Three corners with two coordinates each.
    EXPECT_EQ(Numbers(elements[0].Attr("points")).size(), 6u);
    EXPECT_EQ(elements[2].name, "polyline");
    EXPECT_EQ(elements[2].Attr("fill"), "none");
    EXPECT_TRUE(spl.IsSolidBK());
}

TEST(SplineShape, HugeCoordinatesKeepTheSamplingBounded)
{
    CNCSplDisp spl(Pts{{0, 0}, {1e12, 0}, {2e12, 1e12}}, SColor(), false, false, true, 30);
    CPt2D<double> start[3], end[3];
    Pts pts;
    ASSERT_TRUE(spl.GetDrawingData(CPt2D<int>(0, 0), 1, 1, start, end, &pts));
    // Steps of five pixels along chords of 1e12 would need some 2e11 samples. The limit is 1000
    // per segment, plus the end point, so memory and time stay bounded.
    EXPECT_LE(pts.size(), 2u * 1000u + 1u);
    EXPECT_EQ(spl.HitTest(CPt2D<double>(5e11, 1), 1), CShape::MsIdle);
}

namespace {

// Matches the callback form of CaptureFeedback, which hands the shape back as a void pointer.
void DrawSpline(void* user)
{
    static_cast<CNCSplDisp*>(user)->glDraw(CPt2D<int>(0, 0), 1, 1);
}

}  // namespace

TEST(SplineShape, OpenGLHeadPasses)
{
    if (!MakeGLCurrent(256, 256))
        GTEST_SKIP() << "no OpenGL context";
    // headLines counts the outline edges of the head alone: three for a triangle, none when it is
    // only filled.
    struct Case { bool solid; SColor bk; bool filled; int headLines; };
    const Case cases[] = {
        {true, SColor(), true, 0},            // one colour: filled only
        {false, SColor(), false, 3},          // outline only
        {true, SColor(0, 0, 255), true, 3},   // fill, then outline
    };
    for (const Case& c : cases) {
        // Gives each case its own number in failure messages: 10, 3 and 13.
        SCOPED_TRACE(c.headLines + 10 * c.solid);
        MakeGLCurrent(256, 256);
        CNCSplDisp spl(Pts{{10, 50}, {110, 50}}, SColor(), false, false, true, 30);
        spl.SetSolidBK(c.solid);
        spl.SetBKColor(c.bk);
        int lines = 0;
        const auto polygons = CaptureFeedback(&DrawSpline, &spl, &lines);
        EXPECT_EQ(!polygons.empty(), c.filled);
        Pts pts;
        CPt2D<double> start[3], end[3];
        // Samples with the same offset and scale as DrawSpline, so the point count matches what
        // was drawn: n points make n - 1 lines, to which the edges of the head are added.
        spl.GetDrawingData(CPt2D<int>(0, 0), 1, 1, start, end, &pts);
        EXPECT_EQ(lines, c.headLines + static_cast<int>(pts.size()) - 1);
    }
}

