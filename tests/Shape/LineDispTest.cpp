/*
 * Checks a line segment that can carry an arrowhead at either end, from its geometry through mouse
 * editing to its written and drawn forms. ArrowHead gives the tip and two barbs, and ShaftEnds
 * shortens the segment to the base of each head. The bounds, file formats and drawing are then
 * tested for consistency with that geometry. Text output is captured as a string and compared
 * directly or parsed into DXF pairs or SVG elements, while drawing is judged by counting pixels.
 * Coordinates are y-down, which decides the sense of turns and the flip in DXF.
 */
#include "Shape/LineDisp.h"
#include "Shape/ShapeOutput.h"
#include "OutputCapture.h"
#include "ShapeTestSupport.h"

#include <gtest/gtest.h>
#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>

#include <cmath>

using namespace QOR;
using shape_test::Capture;
using shape_test::DxfPairs;
using shape_test::DxfValues;

namespace {

// Builds a solid red line. The size goes through SetArrowSize, so the test lines obey its rule on
// invalid values.
CLineDisp Arrow(double x0, double y0, double x1, double y1, bool startArrow, bool endArrow, double size = 30)
{
    CLineDisp line(CLine2D<double>(x0, y0, x1, y1), SColor(255, 0, 0), true);
    line.m_bStartArrow = startArrow;
    line.m_bEndArrow = endArrow;
    line.SetArrowSize(size);
    return line;
}

// The tolerance absorbs rounding from the sine and cosine in arrowhead bounds.
void ExpectRect(const CRect<double>& r, double l, double t, double rr, double b)
{
    EXPECT_NEAR(r.left, l, 1e-9);
    EXPECT_NEAR(r.top, t, 1e-9);
    EXPECT_NEAR(r.right, rr, 1e-9);
    EXPECT_NEAR(r.bottom, b, 1e-9);
}

}  // namespace

TEST(LineDisp, ConstructorsAndArrowSize)
{
    CLineDisp plain;
    EXPECT_TRUE(plain.IsSolidBK());
    EXPECT_TRUE(plain.m_bStartPlaced);
    EXPECT_DOUBLE_EQ(plain.m_dArrowSize, 30);
    // The angle is stored in radians and spans the whole head, so each barb leaves the shaft at 20
    // degrees.
    EXPECT_DOUBLE_EQ(plain.m_dArrowAngle * 180 / kPi, 40);

    // This form is for a line about to be drawn with the mouse: it starts in create mode with no
    // start point, while the forms above and below are complete at once.
    CLineDisp drawn(nullptr, 3, SColor(0, 0, 255));
    EXPECT_FALSE(drawn.IsSolidBK());
    EXPECT_FALSE(drawn.m_bStartPlaced);
    EXPECT_EQ(drawn.GetMSMode(), CShape::MsCreate);
    EXPECT_EQ(drawn.GetLineStyle(), 3);

    CLineDisp built(CLine2D<int>(1, 2, 3, 4), SColor(9, 9, 9), true);
    EXPECT_TRUE(built.IsSolidBK());
    EXPECT_TRUE(built.IsRotateEnabled());
    EXPECT_EQ(built.m_Line, CLine2D<double>(1, 2, 3, 4));

    // Negative and NaN sizes are ignored and the last valid size stays. Zero is valid and turns
    // the heads off.
    built.SetArrowSize(-1);
    built.SetArrowSize(NAN);
    EXPECT_DOUBLE_EQ(built.m_dArrowSize, 30);
    built.SetArrowSize(0);
    EXPECT_DOUBLE_EQ(built.m_dArrowSize, 0);
}

TEST(LineDisp, ArrowheadGeometry)
{
    const CLineDisp line = Arrow(0, 0, 100, 0, true, true);
    CPt2D<double> tip, bp, bm;
    ASSERT_TRUE(line.ArrowHead(false, &tip, &bp, &bm));
    // Half the 40 degree opening: a barb of length 30 reaches 28.19 back along the shaft and 10.26
    // to the side.
    const double c = std::cos(20 * kPi / 180), s = std::sin(20 * kPi / 180);
    EXPECT_EQ(tip, CPt2D<double>(100, 0));
    // The barb points back along -x; turning it counter-clockwise on the y-down screen moves
    // it down (larger y).
    EXPECT_NEAR(bp.x, 100 - 30 * c, 1e-9);
    EXPECT_NEAR(bp.y, 30 * s, 1e-9);
    EXPECT_NEAR(bm.y, -30 * s, 1e-9);
    // At the start the arrow points the other way, so the same turn puts the plus barb above the
    // line. Which barb is upper thus depends on the end.
    ASSERT_TRUE(line.ArrowHead(true, &tip, &bp, &bm));
    EXPECT_NEAR(bp.x, 30 * c, 1e-9);
    EXPECT_NEAR(bp.y, -30 * s, 1e-9);

    CPt2D<double> a, b;
    // With heads at both ends the shaft runs from base to base, here from 28.19 to 71.81.
    line.ShaftEnds(&a, &b);
    EXPECT_NEAR(a.x, 30 * c, 1e-9);
    EXPECT_NEAR(b.x, 100 - 30 * c, 1e-9);

    // No arrowheads for size 0 or a zero-length segment: the shaft runs end to end.
    for (const CLineDisp& none : {Arrow(0, 0, 100, 0, true, true, 0), Arrow(5, 5, 5, 5, true, true)}) {
        EXPECT_FALSE(none.ArrowHead(true, &tip, &bp, &bm));
        none.ShaftEnds(&a, &b);
        EXPECT_EQ(a, none.m_Line.start);
        EXPECT_EQ(b, none.m_Line.end);
    }
    // An arrow longer than the segment reaches beyond the far end; shaft ends cross over.
    const CLineDisp longArrow = Arrow(0, 0, 10, 0, false, true);
    ASSERT_TRUE(longArrow.ArrowHead(false, &tip, &bp, &bm));
    EXPECT_NEAR(bp.x, 10 - 30 * c, 1e-9);
    // The base lies at 10 - 28.19 = -18.19, left of the start at 0, and the shaft end is not
    // clamped to the segment.
    longArrow.ShaftEnds(&a, &b);
    EXPECT_LT(b.x, a.x);
}

TEST(LineDisp, BoundingRectangles)
{
    // A horizontal, vertical or pointlike line has a box without area, which is grown by 0.5 on
    // all four sides. The slanted one below has area and stays exact.
    ExpectRect(Arrow(10, 5, 30, 5, false, false).BoundingRect(), 9.5, 4.5, 30.5, 5.5);
    ExpectRect(Arrow(3, 1, 3, 9, false, false).BoundingRect(), 2.5, 0.5, 3.5, 9.5);
    // Arrows on a zero-length line have no direction and add nothing to the box.
    ExpectRect(Arrow(4, 4, 4, 4, true, true).BoundingRect(), 3.5, 3.5, 4.5, 4.5);
    ExpectRect(Arrow(0, 0, 20, 10, false, false).BoundingRect(), 0, 0, 20, 10);

    const CLineDisp arrow = Arrow(0, 0, 100, 0, false, true);
    const double s = 30 * std::sin(20 * kPi / 180);
    // The grown box of the shaft, -0.5 to 100.5, is joined with the barbs, which reach 10.26 to
    // either side.
    ExpectRect(arrow.BoundingRect(), -0.5, -s, 100.5, s);
}

TEST(LineDisp, HitTestAndSnapPoints)
{
    CLineDisp line = Arrow(0, 0, 10, 0, false, false);
    struct Case { double x, y, tol; int mode; };
    // Ends are tested before the body and the start before the end, with tol itself still a hit.
    // Distance is measured to the segment, not to its endless line.
    const Case cases[] = {
        {0, 2, 2, CShape::MsHandle},        // exactly tol from the start
        {10, -2, 2, CShape::MsHandle + 1},
        {5, 2, 2, CShape::MsMove},
        {5, 2.001, 2, CShape::MsIdle},
        {13, 0, 2, CShape::MsIdle},          // beyond the end: clamped distance 3
        {5, 0, 6, CShape::MsHandle},         // both ends within tol: the start wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(line.HitTest(CPt2D<double>(c.x, c.y), c.tol), c.mode);
    }
    CPt2D<double> snapped;
    // The candidates are the two ends and the midpoint, and the distance to the winner is
    // returned. Here the midpoint is 7 away and the ends about 8.6.
    EXPECT_DOUBLE_EQ(line.SnapPoint(CPt2D<double>(5, 7), &snapped), 7);
    EXPECT_EQ(snapped, CPt2D<double>(5, 0));
    line.SnapPoint(CPt2D<double>(5, -1e6), &snapped);
    EXPECT_EQ(snapped, CPt2D<double>(5, 0));
    // Equal distance to start and end: the start.
    CLineDisp vertical = Arrow(0, 0, 0, 10, false, false);
    // The midpoint is 100 away and both ends about 100.12, so the midpoint wins over the tied
    // ends.
    vertical.SnapPoint(CPt2D<double>(100, 5), &snapped);
    EXPECT_EQ(snapped, CPt2D<double>(0, 5));
    CLineDisp pair = Arrow(0, 0, 4, 0, false, false);
    pair.SnapPoint(CPt2D<double>(3, 0), &snapped);   // end 1 away, midpoint 1 away: the end
    EXPECT_EQ(snapped, CPt2D<double>(4, 0));
    pair.SnapPoint(CPt2D<double>(2, 5), &snapped);
    EXPECT_EQ(snapped, CPt2D<double>(2, 0));
}

TEST(LineDisp, TransformsKeepTheArrow)
{
    CLineDisp line = Arrow(1, 2, 5, 2, false, true, 8);
    // Mirroring keeps the arrow size, because the factors count by their absolute values.
    line.Rescale(-1, 1, CPt2D<double>(0, 0));
    EXPECT_EQ(line.m_Line, CLine2D<double>(-1, 2, -5, 2));
    EXPECT_DOUBLE_EQ(line.m_dArrowSize, 8);
    // The size grows by the mean of both factors, 8 x (2 + 4) / 2 = 24. Since y equals the fixed
    // point's y, the factor 4 does not move the line.
    line.Rescale(2, 4, CPt2D<double>(0, 2));
    EXPECT_EQ(line.m_Line, CLine2D<double>(-2, 2, -10, 2));
    EXPECT_DOUBLE_EQ(line.m_dArrowSize, 24);
    // A positive quarter turn runs counter-clockwise on the screen: the start, 2 to the left of
    // the pivot, ends up 2 below it.
    line.Rotate(kHalfPi, CPt2D<double>(0, 2));
    EXPECT_EQ(line.m_Line, CLine2D<double>(0, 4, 0, 12));
    line.Offset(CPt2D<double>(1, 1));
    EXPECT_EQ(line.Center(), CPt2D<double>(1, 9));
    // The five points present beforehand must be replaced, not added to.
    std::vector<CPt2D<double>> poly(5);
    line.ToPolygon(&poly);
    EXPECT_EQ(poly, (std::vector<CPt2D<double>>{{1, 5}, {1, 13}}));
    // Clone hands over a new object that the caller has to delete, hence the unique_ptr.
    std::unique_ptr<CShape> copy(line.Clone());
    EXPECT_EQ(static_cast<CLineDisp*>(copy.get())->m_Line, line.m_Line);
}

TEST(LineDisp, CreatedByClickMoveClick)
{
    CLineDisp line(nullptr, 0, SColor(0, 0, 0));
    CRect<double> dirty;
    // The press alone places nothing; the first release sets both ends to its point and keeps
    // create mode, and the second release finishes the line.
    line.OnLBDown(CPt2D<double>(3, 4), 1);
    line.OnMouseMove(CPt2D<double>(8, 8), false, &dirty);   // before the start: nothing
    EXPECT_TRUE(dirty.IsEmpty());
    line.OnLBUp(CPt2D<double>(3, 4));
    EXPECT_TRUE(line.m_bStartPlaced);
    EXPECT_EQ(line.GetMSMode(), CShape::MsCreate);
    EXPECT_EQ(line.m_Line, CLine2D<double>(3, 4, 3, 4));
    line.OnMouseMove(CPt2D<double>(13, 4), false, &dirty);
    EXPECT_EQ(line.m_Line.end, CPt2D<double>(13, 4));
    ExpectRect(dirty, 2, 3, 14, 5);   // old 1x1 box, new box grown 0.5, then half the width 0.5
    line.OnLBUp(CPt2D<double>(20, 20));
    EXPECT_EQ(line.GetMSMode(), CShape::MsIdle);
    EXPECT_EQ(line.m_Line.end, CPt2D<double>(13, 4));   // the release point is not taken
}

TEST(LineDisp, DraggingByMode)
{
    struct Case { int mode; CLine2D<double> after; };
    // The drag runs from (0, 0) to (1, 1), so the moved points shift by one in x and y. Mode 6
    // stands for a handle the line does not have and must leave it unchanged.
    const Case cases[] = {
        {CShape::MsMove, CLine2D<double>(1, 1, 11, 1)},
        {CShape::MsHandle, CLine2D<double>(1, 1, 10, 0)},
        {CShape::MsHandle + 1, CLine2D<double>(0, 0, 1, 1)},
        {6, CLine2D<double>(0, 0, 10, 0)},
        {CShape::MsIdle, CLine2D<double>(0, 0, 10, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CLineDisp line = Arrow(0, 0, 10, 0, false, false);
        CRect<double> dirty;
        int mode = c.mode;
        line.OnMouseDrag(CPt2D<double>(1, 1), CPt2D<double>(0, 0), &mode, &dirty);
        EXPECT_EQ(line.m_Line, c.after);
        EXPECT_EQ(mode, c.mode);
        // An area to repaint is reported exactly for the modes that change the line, from MsMove
        // to the second handle.
        EXPECT_EQ(dirty.IsEmpty(), c.mode < CShape::MsMove || c.mode > CShape::MsHandle + 1);
    }
    // Rotation about the midpoint by the angle the mouse swept around it.
    CLineDisp line = Arrow(0, 0, 10, 0, false, false);
    int mode = CShape::MsRotate;
    CRect<double> dirty;
    // The current point comes first and the previous one second. Around the midpoint (5, 0) the
    // mouse goes from the right to the top, a quarter turn counter-clockwise, which carries the
    // start from the left to (5, 5).
    line.OnMouseDrag(CPt2D<double>(5, -3), CPt2D<double>(8, 0), &mode, &dirty);
    EXPECT_NEAR(line.m_Line.start.x, 5, 1e-9);
    EXPECT_NEAR(line.m_Line.start.y, 5, 1e-9);
    EXPECT_NEAR(line.m_Line.end.y, -5, 1e-9);
}

TEST(LineDisp, DxfArrowheadsAndShaft)
{
    CLineDisp line = Arrow(0, 10, 100, 10, true, false);
    // The layer is an index into the list passed to WriteDXF, so 1 selects "cut".
    line.SetLayer(1);
    const std::vector<SLayer> layers = {SLayer(1, "a"), SLayer(2, "cut")};
    const auto pairs = DxfPairs(Capture([&](std::ofstream& out) { line.WriteDXF(out, 100, 5, layers); }));
    EXPECT_EQ(DxfValues(pairs, 0), (std::vector<std::string>{"POLYLINE", "VERTEX", "VERTEX", "VERTEX", "SEQEND", "LINE"}));
    // Flag 1 in group 70 closes the polyline, so three vertices are enough for the triangle.
    EXPECT_EQ(DxfValues(pairs, 70), std::vector<std::string>{"1"});
    EXPECT_EQ(DxfValues(pairs, 62), (std::vector<std::string>{"5", "5"}));   // head and line
    for (const std::string& layer : DxfValues(pairs, 8))
        EXPECT_EQ(layer, "cut");
    const auto xs = DxfValues(pairs, 10);
    // Group 10 occurs once in the polyline header, three times in its vertices and once in the
    // line, so index 1 is the tip and index 4 the shaft's start.
    ASSERT_EQ(xs.size(), 5u);
    EXPECT_EQ(xs[1], "0");   // the tip first
    // DXF has y pointing up, so y is subtracted from the height passed in: 100 - 10 = 90.
    EXPECT_DOUBLE_EQ(std::stod(DxfValues(pairs, 20)[1]), 90);
    EXPECT_NEAR(std::stod(xs[4]), 30 * std::cos(20 * kPi / 180), 1e-4);   // shaft start
    EXPECT_EQ(DxfValues(pairs, 11), std::vector<std::string>{"100"});

    // Index 7 lies outside the two layers and falls back to layer "0". With colour 0 passed for
    // this black line, no group 62 is written.
    line.SetLayer(7);
    line.SetColor(SColor(0, 0, 0));
    const auto plain = DxfPairs(Capture([&](std::ofstream& out) { line.WriteDXF(out, 100, 0, layers); }));
    EXPECT_TRUE(DxfValues(plain, 62).empty());
    EXPECT_EQ(DxfValues(plain, 8)[0], "0");
}

TEST(LineDisp, EpsPassesAndColours)
{
    CLineDisp line = Arrow(0, 0, 10, 0, false, true, 4);
    line.SetBKColor(SColor(255, 255, 255));
    std::string eps = Capture([&](std::ofstream& out) { EXPECT_FALSE(line.WriteEPS(out)); });
    // The order matters, as each pass paints with the current colour: white is set and the head
    // filled, then red is set for the outline and the shaft.
    EXPECT_EQ(eps.find("1 sg\n"), 0u);
    EXPECT_NE(eps.find(" lt cp fi\n1 0 0 sc\n"), std::string::npos);
    EXPECT_NE(eps.find(" lt cp st\n"), std::string::npos);
    EXPECT_NE(eps.find(" lt st\n"), std::string::npos);

    line.SetBKColor(line.GetColor());   // one colour: the fill pass alone, no colour lines
    eps = Capture([&](std::ofstream& out) { line.WriteEPS(out); });
    EXPECT_EQ(eps.find(" sc"), std::string::npos);
    EXPECT_NE(eps.find("cp fi"), std::string::npos);
    EXPECT_EQ(eps.find("cp st"), std::string::npos);

    line.SetSolidBK(false);             // outline only
    eps = Capture([&](std::ofstream& out) { line.WriteEPS(out); });
    EXPECT_EQ(eps.find("cp fi"), std::string::npos);
    EXPECT_NE(eps.find("cp st"), std::string::npos);

    line.SetArrowSize(0);
    // Without a head only the shaft remains, with no colour or fill commands at all.
    EXPECT_EQ(Capture([&](std::ofstream& out) { line.WriteEPS(out); }), "0 0 mt 10 0 lt st\n");
}

TEST(LineDisp, SvgElementsCarryTheDashes)
{
    CLineDisp line = Arrow(0, 0, 10, 0, true, false, 4);
    line.SetLineStyle(2);
    const std::string svg = Capture([&](std::ofstream& out) { line.WriteSVG(out); });
    EXPECT_EQ(svg.substr(svg.size() - 4), "/>\n\n");
    std::vector<shape_test::SSvgElement> elements;
    ASSERT_TRUE(shape_test::ParseSvg(svg, &elements));
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].name, "polygon");
    EXPECT_EQ(elements[0].Attr("stroke-dasharray"), "8,6");
    EXPECT_EQ(elements[0].Attr("fill"), "rgb(255,0,0)");
    // The polygon begins with the tip, which is the line's start at (0, 0).
    EXPECT_EQ(elements[0].Attr("points").substr(0, 4), "0,0 ");
    EXPECT_EQ(elements[1].name, "line");
    EXPECT_EQ(elements[1].Attr("stroke-dasharray"), "8,6");
    // Starts as true so that the false checked below must have come from Attr.
    bool hasFill = true;
    elements[1].Attr("fill", &hasFill);
    EXPECT_FALSE(hasFill);
    // The end has no arrow, so the shaft is not shortened there.
    EXPECT_EQ(elements[1].Attr("x2"), "10");
}

TEST(LineDisp, ShapeFileRecord)
{
    CLineDisp line = Arrow(1.5, 2, 3, 4, false, true, 12.5);
    // The record holds the four coordinates, the start and end arrow flags as 0 or 1, and the
    // arrow size.
    EXPECT_EQ(Capture([&](std::ofstream& out) { EXPECT_FALSE(line.WriteSHP(out)); }), "LN 1.5 2 3 4 0 1 12.5\n");
}

TEST(LineDisp, DashedArrowheadsDrawWithASolidPen)
{
    // A filled arrowhead adds its triangle to the shaft's pixels; size 0 draws the bare shaft.
    auto draw = [](double size, int style) {
        return shape_test::DrawnPixels(60, 40, [&](wxDC* dc) {
            CLineDisp line = Arrow(5, 20, 55, 20, false, true, size);
            line.SetLineStyle(style);
            // The dash style is set on the device context by the caller. Draw may change the pen
            // for the head but has to put the dashed one back, as checked after the call.
            dc->SetPen(wxPen(*wxBLACK, 1, style ? wxPENSTYLE_SHORT_DASH : wxPENSTYLE_SOLID));
            dc->SetBrush(*wxBLACK_BRUSH);
            EXPECT_FALSE(line.Draw(dc, CPt2D<int>(0, 0), 1, 1));
            EXPECT_EQ(dc->GetPen().GetStyle(), style ? wxPENSTYLE_SHORT_DASH : wxPENSTYLE_SOLID);
        });
    };
    const int bare = draw(0, 0);
    if (bare < 0)
        GTEST_SKIP() << "no display";
    // The shaft spans 50 pixels; the margin allows for differences in how end points are drawn.
    EXPECT_GE(bare, 48);
    EXPECT_LE(bare, 52);
    const int arrow = draw(20, 0);
    // The head covers about 129 pixels, of which the bare shaft already had about 19, so the gain
    // exceeds 100.
    EXPECT_GT(arrow, bare + 100);   // a 20 x 14.5 triangle
    const int dashed = draw(20, 3);
    EXPECT_LT(dashed, arrow);       // the shaft is dashed
    // Only about 31 pixels of shaft show outside the head, and dashing removes just a part of
    // them. A larger loss would mean that the head's outline was dashed too.
    EXPECT_GT(dashed, arrow - 30);  // the head is not
}
