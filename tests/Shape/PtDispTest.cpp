/*
 * Checks the point marker from its defaults and setters through geometry and mouse handling to its
 * DXF, EPS, SVG and shape-file text, and last its pixels on a device context. Marker builds a
 * shape with both colours set, and Capture hands back as a string what a writer put into its
 * stream, so the text is compared whole or first parsed into DXF pairs or SVG elements. Expected
 * numbers follow from centre, size and style. Style 42 has no figure of its own and is expected to
 * come out as the square of style 0.
 */
#include "Shape/PtDisp.h"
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

CPtDisp Marker(double x, double y, int style, float size, SColor fg = SColor(255, 0, 0), SColor bk = SColor(255, 255, 255))
{
    CPtDisp p(CPt2D<double>(x, y), style, size, fg, true);
    // The background colour decides, together with the solid flag, whether a fill is written, so
    // it is set here and not left to the constructor's default.
    p.SetBKColor(bk);
    return p;
}

}  // namespace

TEST(PtDisp, DefaultsAndSetters)
{
    CPtDisp p;
    EXPECT_EQ(p.GetStyle(), 1);
    EXPECT_FLOAT_EQ(p.GetSize(), 4.f);
    EXPECT_EQ(p.GetPoint(), CPt2D<double>(0, 0));
    EXPECT_TRUE(p.IsSolidBK());
    // A marker built for drawing with the mouse starts in MsCreate, yet shares style 1 and the
    // solid background with the default one.
    CPtDisp drawn(nullptr, 1, SColor(0, 255, 0));
    EXPECT_TRUE(drawn.IsSolidBK());
    EXPECT_EQ(drawn.GetMSMode(), CShape::MsCreate);
    EXPECT_EQ(drawn.GetLineStyle(), 3);
    EXPECT_EQ(drawn.GetStyle(), 1);

    // Zero, negative and NaN sizes are ignored, so the size stays at 4. NaN needs its own case
    // because a plain test for size <= 0 is false for it.
    for (float bad : {0.f, -3.f, NAN})
        p.SetSize(bad);
    EXPECT_FLOAT_EQ(p.GetSize(), 4.f);
    p.SetSize(0.5f);
    EXPECT_FLOAT_EQ(p.GetSize(), 0.5f);
    // Unlike the size, the style is stored without a range check; 42 is kept and the drawing code
    // has to cope with it.
    p.SetStyle(42);
    EXPECT_EQ(p.GetStyle(), 42);

    struct Case { double x, y; int rx, ry; };
    // Halves round away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where floor(v +
    // 0.5) would give -2.
    const Case cases[] = {{2.5, -2.5, 3, -3}, {2.49, -2.51, 2, -3}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        p.SetPoint(CPt2D<double>(c.x, c.y));
        CPt2D<int> r;
        p.GetPoint(&r);
        EXPECT_EQ(r, CPt2D<int>(c.rx, c.ry));
    }
}

TEST(PtDisp, GeometryAndInteraction)
{
    CPtDisp p = Marker(10, 20, 0, 3);
    // The size acts as a half extent here: 10 - 3 = 7 to 10 + 3 = 13 across, and 17 to 23 down.
    EXPECT_EQ(p.BoundingRect(), CRect<double>(7, 17, 13, 23));
    // The centre scales about the base point: x = 0 + 10 * 2 = 20, y = 10 + (20 - 10) * -4 = -30.
    // A marker has one size, so it grows by the mean of the absolute factors, (2 + 4) / 2 = 3,
    // from 3 to 9.
    p.Rescale(2, -4, CPt2D<double>(0, 10));
    EXPECT_EQ(p.GetPoint(), CPt2D<double>(20, -30));
    EXPECT_FLOAT_EQ(p.GetSize(), 9.f);
    // With y pointing down, a positive angle turns counter-clockwise on screen: (x, y) becomes (y,
    // -x), so (20, -30) goes to (-30, -20).
    p.Rotate(kHalfPi, CPt2D<double>(0, 0));
    EXPECT_EQ(p.GetPoint(), CPt2D<double>(-30, -20));
    // Three points are put in beforehand to show that ToPolygon replaces the contents; the result
    // is the centre alone, not the marker's figure.
    std::vector<CPt2D<double>> poly(3);
    p.ToPolygon(&poly);
    EXPECT_EQ(poly, std::vector<CPt2D<double>>{CPt2D<double>(-30, -20)});

    EXPECT_EQ(p.HitTest(CPt2D<double>(-27, -16), 5), CShape::MsMove);   // exactly 5 away
    EXPECT_EQ(p.HitTest(CPt2D<double>(-27, -16), 4.99), CShape::MsIdle);
    CPt2D<double> snapped;
    EXPECT_DOUBLE_EQ(p.SnapPoint(CPt2D<double>(-27, -16), &snapped), 5);
    EXPECT_EQ(snapped, CPt2D<double>(-30, -20));

    // Creation follows the mouse; a move jumps onto it; other modes do nothing.
    CPtDisp drawn(nullptr, 0, SColor());
    // The marker starts at the origin with size 4. Old bounds -4..4 joined with the new ones,
    // 2..10 by -2..6, give (-4, -4, 10, 6), and half a line width of 1 adds 0.5 on each side. The
    // old place has to be included, or its image would stay on screen.
    CRect<double> dirty;
    drawn.OnMouseMove(CPt2D<double>(6, 2), false, &dirty);
    EXPECT_EQ(drawn.GetPoint(), CPt2D<double>(6, 2));
    EXPECT_EQ(dirty, CRect<double>(-4.5, -4.5, 10.5, 6.5));   // grown by the size, then half the width
    // A rotation step leaves both the point and the dirty rectangle untouched, so the caller has
    // nothing to repaint.
    int mode = CShape::MsRotate;
    CRect<double> none;
    drawn.OnMouseDrag(CPt2D<double>(50, 50), CPt2D<double>(6, 2), &mode, &none);
    EXPECT_EQ(drawn.GetPoint(), CPt2D<double>(6, 2));
    EXPECT_TRUE(none.IsEmpty());
    mode = CShape::MsMove;
    // The previous mouse position is (49, 49), so moving by the difference would give (7, 3). The
    // result (50, 50) shows that the marker takes the mouse position itself.
    drawn.OnMouseDrag(CPt2D<double>(50, 50), CPt2D<double>(49, 49), &mode, &none);
    EXPECT_EQ(drawn.GetPoint(), CPt2D<double>(50, 50));
    // Old bounds 2..10 by -2..6 joined with 46..54 both ways; here no half line width is added,
    // unlike during creation.
    EXPECT_EQ(none, CRect<double>(2, -2, 54, 54));
}

TEST(PtDisp, PassesByStyleAndColours)
{
    struct Case { int style; bool solid; bool sameColours; bool fill, outline; };
    // A closed figure gets a fill when it is solid, and an outline unless that would only repeat
    // the fill's colour. Styles 1 and 2 consist of lines, so they have no fill and keep the
    // outline even with equal colours; otherwise nothing would be drawn.
    const Case cases[] = {
        {8, true, false, true, true}, {8, true, true, true, false}, {8, false, false, false, true},
        {1, true, false, false, true}, {2, true, true, false, true}, {42, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        CPtDisp p = Marker(0, 0, c.style, 2);
        p.SetSolidBK(c.solid);
        if (c.sameColours)
            p.SetBKColor(p.GetColor());
        // Left uninitialised on purpose of the call's contract: Passes has to write both results,
        // also when one is false.
        bool fill, outline;
        p.Passes(&fill, &outline);
        EXPECT_EQ(fill, c.fill);
        EXPECT_EQ(outline, c.outline);
    }
}

TEST(PtDisp, DxfEntitiesByStyle)
{
    const std::vector<SLayer> layers = {SLayer(1, "a"), SLayer(1, "b"), SLayer(1, "c")};
    // The marker is taken by value, so temporaries can be passed. The 100 is the height from which
    // y is subtracted, as DXF has y pointing up: 20 becomes 80.
    auto dxf = [&](CPtDisp p, int colour) {
        return DxfPairs(Capture([&](std::ofstream& out) { p.WriteDXF(out, 100, colour, layers); }));
    };
    CPtDisp tri = Marker(10, 20, 6, 2);
    auto pairs = dxf(tri, 0);
    // Style 6 is a triangle with its tip up: the tip at y = 18 becomes 82, the base at y = 21
    // becomes 79, and x = 10 ± 2 * 0.866 gives 11.732 and 8.268. The leading 0 in the coordinate
    // lists belongs to the POLYLINE head.
    EXPECT_EQ(DxfValues(pairs, 0), (std::vector<std::string>{"POLYLINE", "VERTEX", "VERTEX", "VERTEX", "SEQEND"}));
    EXPECT_EQ(DxfValues(pairs, 10), (std::vector<std::string>{"0", "10", "11.732", "8.268"}));
    EXPECT_EQ(DxfValues(pairs, 20), (std::vector<std::string>{"0", "82", "79", "79"}));
    // Colour 0 writes no colour group at all.
    EXPECT_TRUE(DxfValues(pairs, 62).empty());

    tri.SetLayer(5);   // not in the table of three
    pairs = dxf(tri, 3);
    // A layer index beyond the table falls back to layer "0", in the head as well as in the
    // vertices.
    for (const std::string& layer : DxfValues(pairs, 8))
        EXPECT_EQ(layer, "0");
    EXPECT_EQ(DxfValues(pairs, 62), std::vector<std::string>{"3"});   // only in the head

    pairs = dxf(Marker(10, 20, 1, 2), 3);
    EXPECT_EQ(DxfValues(pairs, 0), (std::vector<std::string>{"LINE", "LINE"}));
    // Two separate LINE entities have no common head, so the colour is repeated in both.
    EXPECT_EQ(DxfValues(pairs, 62), (std::vector<std::string>{"3", "3"}));
    EXPECT_EQ(DxfValues(pairs, 20), (std::vector<std::string>{"82", "78"}));   // (x - s, Y + s) first
    EXPECT_EQ(DxfValues(pairs, 11), (std::vector<std::string>{"12", "12"}));
    EXPECT_EQ(DxfValues(pairs, 21), (std::vector<std::string>{"78", "82"}));

    pairs = dxf(Marker(10, 20, 2, 2), 0);
    // The vertical stroke comes first, from (10, 82), then the horizontal one from (8, 80).
    EXPECT_EQ(DxfValues(pairs, 10), (std::vector<std::string>{"10", "8"}));
    EXPECT_EQ(DxfValues(pairs, 20), (std::vector<std::string>{"82", "80"}));

    pairs = dxf(Marker(10, 20, 3, 2.5f), 7);
    EXPECT_EQ(DxfValues(pairs, 0), std::vector<std::string>{"CIRCLE"});
    EXPECT_EQ(DxfValues(pairs, 40), std::vector<std::string>{"2.5"});
    EXPECT_EQ(DxfValues(pairs, 62), std::vector<std::string>{"7"});

    pairs = dxf(Marker(0, 0, 8, 1), 0);
    EXPECT_EQ(DxfValues(pairs, 0).size(), 12u);   // head, ten vertices, end
    pairs = dxf(Marker(0, 0, 42, 2), 0);
    // For the square the size is the full side, so size 2 puts the corners at ±1, while the circle
    // and the triangles use it as a radius.
    EXPECT_EQ(DxfValues(pairs, 10), (std::vector<std::string>{"0", "-1", "1", "1", "-1"}));
}

TEST(PtDisp, EpsTextByStyle)
{
    struct Case { int style; bool solid; const char* text; };
    // EPS keeps y as it is, so centre (10, 20) appears unflipped. The diamonds of styles 4 and 5
    // have a short half axis of 0.7 times the size, 1.4 here, and differ in which axis is short.
    // Style 1 is solid but still writes strokes alone.
    const Case cases[] = {
        {1, true, "8 18 mt 12 22 lt st 8 22 mt 12 18 lt st\n"},
        {2, false, "10 18 mt 10 22 lt st 8 20 mt 12 20 lt st\n"},
        {3, false, "12 20 mt 10 20 2 0 360 arc st\n"},
        {4, false, "10 18 mt 11.4 20 lt 10 22 lt 8.6 20 lt cp st\n"},
        {5, false, "8 20 mt 10 18.6 lt 12 20 lt 10 21.4 lt cp st\n"},
        {6, false, "10 18 mt 11.732 21 lt 8.268 21 lt cp st\n"},
        {7, false, "10 22 mt 11.732 19 lt 8.268 19 lt cp st\n"},
        {0, false, "9 19 2 2 rs\n"},
        {42, false, "9 19 2 2 rs\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        CPtDisp p = Marker(10, 20, c.style, 2);
        p.SetSolidBK(c.solid);
        EXPECT_EQ(Capture([&](std::ofstream& out) { EXPECT_FALSE(p.WriteEPS(out)); }), c.text);
    }
    // A solid red star on white: the white fill, then the red outline.
    CPtDisp star = Marker(0, 0, 8, 1);
    // Ten corners alternate between radius 1 and 0.382, 36 degrees apart, starting at the top.
    const std::string outline =
        "0 -1 mt 0.225 -0.309 lt 0.951 -0.309 lt 0.363 0.118 lt 0.588 0.809 lt\n"
        "0 0.382 lt -0.588 0.809 lt -0.363 0.118 lt -0.951 -0.309 lt -0.225 -0.309 lt cp";
    EXPECT_EQ(Capture([&](std::ofstream& out) { star.WriteEPS(out); }),
              "1 sg\n" + outline + " fi\n1 0 0 sc\n" + outline + " st\n");
    CPtDisp square = Marker(0, 0, 0, 2, SColor(0, 0, 0), SColor(0, 0, 0));
    // Equal colours leave a single fill, and no colour operator is written before it.
    EXPECT_EQ(Capture([&](std::ofstream& out) { square.WriteEPS(out); }), "-1 -1 2 2 rf\n");
}

TEST(PtDisp, SvgElementsByStyle)
{
    struct Case { int style; std::vector<std::string> names; const char* key; const char* value; };
    // The key names one attribute of the first element, enough to tell the figures apart: x2 = 10
    // means that the vertical line of style 2 comes first.
    const std::vector<Case> cases = {
        {1, {"line", "line"}, "y2", "22"},
        {2, {"line", "line"}, "x2", "10"},
        {3, {"circle"}, "r", "2"},
        {5, {"polygon"}, "points", "8,20 10,21.4 12,20 10,18.6"},
        {6, {"polygon"}, "points", "10,18 11.732,21 8.268,21"},
        {0, {"rect"}, "width", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        CPtDisp p = Marker(10, 20, c.style, 2);
        const std::string svg = Capture([&](std::ofstream& out) { p.WriteSVG(out); });
        EXPECT_EQ(svg.substr(svg.size() - 2), "\n\n");
        std::vector<shape_test::SSvgElement> elements;
        ASSERT_TRUE(shape_test::ParseSvg(svg, &elements));
        ASSERT_EQ(elements.size(), c.names.size());
        for (size_t i = 0; i < elements.size(); ++i) {
            EXPECT_EQ(elements[i].name, c.names[i]);
            // Lines must carry no fill attribute, while closed figures must have one, even if
            // hollow.
            bool hasFill = false;
            elements[i].Attr("fill", &hasFill);
            EXPECT_EQ(hasFill, c.names[i] != "line");
        }
        EXPECT_EQ(elements[0].Attr(c.key), c.value);
    }
}

TEST(PtDisp, ShapeFileRecord)
{
    CPtDisp p = Marker(3.5, 7, 1, 4);
    // The record holds x, y, style and size, in that order.
    EXPECT_EQ(Capture([&](std::ofstream& out) { EXPECT_FALSE(p.WriteSHP(out)); }), "PT 3.5 7 1 4\n");
}

TEST(PtDisp, DeviceContextMarkerSizes)
{
    // The marker's pixel count grows with its size; a size below one pixel still draws.
    auto pixels = [](int style, float size, int penWidth) {
        return shape_test::DrawnPixels(40, 40, [&](wxDC* dc) {
            dc->SetPen(wxPen(*wxBLACK, penWidth));
            dc->SetBrush(*wxBLACK_BRUSH);
            CPtDisp p(CPt2D<double>(20, 20), style, size, SColor(), false);
            EXPECT_FALSE(p.Draw(dc, CPt2D<int>(0, 0), 1, 1));
        });
    };
    // A negative count means that nothing could be drawn here; the test is then skipped instead of
    // failing.
    if (pixels(0, 4, 1) < 0)
        GTEST_SKIP() << "no display";
    EXPECT_EQ(pixels(0, 4, 1), 16);     // the square of side g = 4
    EXPECT_GT(pixels(0, 0.2f, 1), 0);   // g held to 1
    EXPECT_GT(pixels(8, 10, 1), pixels(8, 5, 1));
    EXPECT_GT(pixels(3, 6, 1), pixels(4, 6, 1));   // the circle covers more than the diamond
    EXPECT_EQ(pixels(42, 4, 1), pixels(0, 4, 1));
    for (int style = 0; style <= 8; ++style)
        EXPECT_GT(pixels(style, 6, 1), 4) << style;
}
