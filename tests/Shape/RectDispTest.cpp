/*
 * Checks the upright rectangle, the rotated one and the image shape, from construction, geometry
 * and mouse drags to their DXF, EPS, SVG and shape-file output. Rect and RectRot build the shapes,
 * and the writers' text is captured and compared whole or parsed first. The image shape reaches
 * its picture files through a toolkit set by SetDispToolkit and takes folder, base name and
 * numbering from ResetShpFileName, so both have to be called before a picture is written or read.
 * That state is shared by the whole program and outlives a shape.
 */
#include "Geom2D/Raster.h"
#include "Shape/ImgDisp.h"
#include "Shape/RectDisp.h"
#include "OutputCapture.h"
#include "ShapeTestSupport.h"

#include "Foundation/ColorTable.h"
#include "Foundation/TempFiles.h"

#include <gtest/gtest.h>
#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>

#include <cmath>
#include <filesystem>

using namespace QOR;
using shape_test::Capture;
using shape_test::DxfPairs;
using shape_test::DxfValues;

namespace {

const SColor kRectRed(255, 0, 0);

CRectDisp Rect(double l, double t, double r, double b, double radius = 0)
{
    // The flag enables dragging and has nothing to do with filling: a rectangle made here is
    // hollow until SetSolidBK(true).
    return CRectDisp(CRect<double>(l, t, r, b), kRectRed, true, radius);
}

CRectRotDisp RectRot(double cx, double cy, double w, double h, double angle, double radius = 0)
{
    // The rectangle is given by centre, width, height and an angle in radians, not by its edges.
    return CRectRotDisp(CRectRot<double>(cx, cy, w, h, angle), kRectRed, true, radius);
}

// Pictures as "w h" and the RGB bytes: enough of a toolkit to save and open the image shape's files.
class CFileToolkit : public CDispToolkit {
public:
    int saves = 0;
    bool LoadPicture(const wchar_t* path, SDispPicture* picture, bool) override
    {
        std::ifstream in(WideToUtf8(path), std::ios::binary);
        int w = 0, h = 0;
        // Sizes outside 1 to 64 are refused before the buffer is allocated, so a damaged header
        // cannot ask for a huge picture.
        if (!(in >> w >> h) || w <= 0 || h <= 0 || w > 64 || h > 64)
            return false;
        // Takes the one newline after the header. The extraction of h stops in front of it, and
        // left in place it would count as the first colour byte and shift all the others.
        in.get();
        // Read into a local picture first, so the caller's picture stays as it was when the data
        // ends too early.
        SDispPicture p(w, h);
        in.read(reinterpret_cast<char*>(p.rgb.data()), std::streamsize(p.rgb.size()));
        if (!in)
            return false;
        *picture = p;
        return true;
    }
    bool SavePicture(const wchar_t* path, const SDispPicture& picture) override
    {
        ++saves;
        // Binary mode keeps bytes of value 10 from being expanded to two on Windows, which would
        // break the byte count that LoadPicture relies on.
        std::ofstream out(WideToUtf8(path), std::ios::binary);
        out << picture.width << ' ' << picture.height << '\n';
        out.write(reinterpret_cast<const char*>(picture.rgb.data()), std::streamsize(picture.rgb.size()));
        return bool(out);
    }
    bool GetClipboardPicture(SDispPicture*) override { return false; }
    bool SetClipboardPicture(const SDispPicture&) override { return false; }
    // No bitmap is made, so the tests using this toolkit exercise files and not drawing.
    std::shared_ptr<CDispBitmap> MakeBitmap(const SDispPicture&) override { return nullptr; }
    void DrawBitmap(wxDC*, const CDispBitmap&, int, int, bool) override {}
};

// The display picture of an image needs the colour tables.
void EnsureColorTables()
{
    // The tables are shared by the program, so the first test that needs them fills them and later
    // ones find them ready.
    if (!SColorTable::ppCT[0])
        SColorTable::Initialize();
}

}  // namespace

TEST(RectDisp, ConstructionAndRounding)
{
    CRectDisp drawn(nullptr, 4, SColor(0, 0, 255));
    EXPECT_EQ(drawn.GetMSMode(), CShape::MsCreate);
    EXPECT_EQ(drawn.GetLineStyle(), 3);
    // A rectangle drawn with the mouse has no first corner yet; one built from coordinates counts
    // as placed at once.
    EXPECT_FALSE(drawn.m_bPlaced);
    EXPECT_FALSE(drawn.IsSolidBK());

    CRectDisp built(CRect<int>(5, 1, 2, 3), kRectRed, false);   // not reordered
    EXPECT_EQ(built.m_Rect, CRect<double>(5, 1, 2, 3));
    EXPECT_TRUE(built.m_bPlaced);
    EXPECT_FALSE(built.IsSolidBK());
    EXPECT_FALSE(built.IsDragEnabled());

    CRectDisp r = Rect(-2.5, 2.5, 3.49, 7.5);
    CRect<int> rounded;
    // Halves go away from zero: -2.5 to -3, 2.5 to 3 and 7.5 to 8, while 3.49 goes down to 3.
    r.GetRect(&rounded);
    EXPECT_EQ(rounded, CRect<int>(-3, 3, 3, 8));

    // A zero-width rectangle keeps an empty bounding rectangle.
    EXPECT_TRUE(Rect(4, 0, 4, 10).BoundingRect().IsEmpty());
}

TEST(RectDisp, OutlinesWithRoundedCorners)
{
    std::vector<CPt2D<double>> pts;
    CRectDisp square = Rect(0, 0, 40, 20);
    square.ToPolygon(&pts);
    // Square corners run from the left-top one clockwise on screen.
    EXPECT_EQ(pts, (std::vector<CPt2D<double>>{{0, 0}, {40, 0}, {40, 20}, {0, 20}}));

    CRectDisp rounded = Rect(0, 0, 40, 20, 50);   // limited to 10
    // The limit is half the shorter side, min(40, 20) / 2 = 10; beyond it the corner arcs would
    // overlap.
    EXPECT_DOUBLE_EQ(rounded.LimitedRadius(), 10);
    rounded.ToPolygon(&pts);
    // A quarter arc of n segments has n + 1 points, both ends included, so the four make 4 * (n +
    // 1). The first starts on the right edge at (40, 10), around the centre (30, 10).
    const int n = ArcSegmentCount(kHalfPi, 10);
    ASSERT_EQ(pts.size(), size_t(4 * (n + 1)));
    EXPECT_NEAR(pts[0].x, 40, 1e-12);
    EXPECT_NEAR(pts[0].y, 10, 1e-12);
    EXPECT_NEAR(pts[n].x, 30, 1e-12);   // the bottom-right quarter ends on the bottom edge
    EXPECT_NEAR(pts[n].y, 20, 1e-12);
    // The arcs may touch the edges but not bulge past them; the small tolerance covers rounding in
    // sine and cosine.
    for (const CPt2D<double>& p : pts) {
        EXPECT_GE(p.x, -1e-12);
        EXPECT_LE(p.x, 40 + 1e-12);
        EXPECT_GE(p.y, -1e-12);
        EXPECT_LE(p.y, 20 + 1e-12);
    }
    // A negative radius gives square corners everywhere.
    Rect(0, 0, 40, 20, -3).ToPolygon(&pts);
    EXPECT_EQ(pts.size(), 4u);
}

TEST(RectDisp, TransformsKeepTheRectangleUpright)
{
    CRectDisp r = Rect(0, 0, 4, 2, 1);
    // Only the centre turns: (2, 1) goes to (1, -2), and the 4 by 2 size is laid around it again,
    // giving -1..3 by -3..-1. Turning the corners would give a 2 by 4 rectangle.
    r.Rotate(kHalfPi, CPt2D<double>(0, 0));
    EXPECT_EQ(r.m_Rect, CRect<double>(-1, -3, 3, -1));
    // A negative factor swaps left and right: -1 * -2 = 2 and 3 * -2 = -6, so the edges are put in
    // order again. The corner radius does not scale.
    r.Rescale(-2, 1, CPt2D<double>(0, 0));
    EXPECT_EQ(r.m_Rect, CRect<double>(-6, -3, 2, -1));
    EXPECT_DOUBLE_EQ(r.m_dRadius, 1);
    r.Offset(CPt2D<double>(1, 1));
    EXPECT_EQ(r.Center(), CPt2D<double>(-1, -1));
}

TEST(RectDisp, HitTestCornersAndOutline)
{
    struct Case { bool solid; double x, y; int mode; };
    // Modes 6 to 9 are the left-top, right-top, left-bottom and right-bottom corners. They go
    // before the outline: (0.5, 0.5) is near both and yields 6. The distance has to be strictly
    // below the tolerance of 1, whereas the point marker accepts equality.
    const Case cases[] = {
        {false, 0.5, 0.5, 6}, {false, 10.5, 0, 7}, {false, 0, 10.5, 8}, {false, 10, 10.9, 9},
        {false, 10, 11, CShape::MsIdle},   // exactly tol from a corner and the edges ends: no hit
        {false, 5, 0.5, CShape::MsMove},    // near the outline
        {false, 5, 5, CShape::MsIdle},      // hollow inside
        {true, 5, 5, CShape::MsMove},       // solid inside
        {true, 5, -1.5, CShape::MsIdle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " solid " << c.solid);
        CRectDisp r = Rect(0, 0, 10, 10);
        r.SetSolidBK(c.solid);
        EXPECT_EQ(r.HitTest(CPt2D<double>(c.x, c.y), 1), c.mode);
    }
    CRectDisp r = Rect(0, 0, 10, 10);
    CPt2D<double> snapped;
    // The centre takes part in snapping: from (5, 4) it is 1 away, the nearest edge 4. The return
    // value is the distance to the point chosen.
    EXPECT_DOUBLE_EQ(r.SnapPoint(CPt2D<double>(5, 4), &snapped), 1);
    EXPECT_EQ(snapped, CPt2D<double>(5, 5));
    r.SnapPoint(CPt2D<double>(5, -1), &snapped);
    EXPECT_EQ(snapped, CPt2D<double>(5, 0));
    r.SnapPoint(CPt2D<double>(-1, -1), &snapped);
    EXPECT_EQ(snapped, CPt2D<double>(0, 0));
}

TEST(RectDisp, CreationAndCornerDrags)
{
    CRectDisp r(nullptr, 0, kRectRed);
    CRect<double> dirty;
    // The first button release places the fixed corner at (10, 10). The move then spans the
    // rectangle to the mouse, and since 4 lies left of 10, the edges are ordered.
    r.OnLBUp(CPt2D<double>(10, 10));
    r.OnMouseMove(CPt2D<double>(4, 20), false, &dirty);
    EXPECT_EQ(r.m_Rect, CRect<double>(4, 10, 10, 20));
    // Grown by half the line width, 0.5, so that the pen's outer half is repainted too.
    EXPECT_EQ(dirty, CRect<double>(3.5, 9.5, 10.5, 20.5));
    // The second release ends creation. Its own position is not used; the rectangle stays as the
    // last move left it.
    r.OnLBUp(CPt2D<double>(0, 0));
    EXPECT_EQ(r.GetMSMode(), CShape::MsIdle);
    EXPECT_EQ(r.m_Rect, CRect<double>(4, 10, 10, 20));

    // The right-bottom corner dragged left of the left edge goes on as the left-bottom one.
    CRectDisp d = Rect(0, 0, 10, 10);
    // The mode is passed by pointer because a drag can change it. The left-top corner (0, 0) stays
    // fixed while x goes from 10 to -5, so the mouse now holds the left-bottom corner, mode 8.
    // Without the change the next step would move the wrong corner.
    int mode = 9;
    d.OnMouseDrag(CPt2D<double>(-5, 12), CPt2D<double>(10, 10), &mode, &dirty);
    EXPECT_EQ(d.m_Rect, CRect<double>(-5, 0, 0, 12));
    EXPECT_EQ(mode, 8);
    // A rotation step is ignored: the picture shape does not move while Shift is held.
    mode = CShape::MsRotate;
    CRect<double> none;
    d.OnMouseDrag(CPt2D<double>(50, 50), CPt2D<double>(0, 0), &mode, &none);
    EXPECT_EQ(d.m_Rect, CRect<double>(-5, 0, 0, 12));
    EXPECT_TRUE(none.IsEmpty());
    mode = CShape::MsMove;
    // A move shifts by the difference of the two positions, (1, 2), unlike the point marker, which
    // jumps to the mouse.
    d.OnMouseDrag(CPt2D<double>(1, 2), CPt2D<double>(0, 0), &mode, &none);
    EXPECT_EQ(d.m_Rect, CRect<double>(-4, 2, 1, 14));
    mode = 6;
    // The dragged corner goes to the mouse position itself: the left-top one lands on (-6, 1)
    // although the previous position was not on it, and (1, 14) stays fixed.
    d.OnMouseDrag(CPt2D<double>(-6, 1), CPt2D<double>(0, 0), &mode, &none);
    EXPECT_EQ(d.m_Rect, CRect<double>(-6, 1, 1, 14));
    EXPECT_EQ(mode, 6);
}

TEST(RectDisp, DxfVerticesAndBulges)
{
    const std::vector<SLayer> layers;
    auto pairs = DxfPairs(Capture([&](std::ofstream& out) { Rect(0, 0, 40, 20).WriteDXF(out, 100, 1, layers); }));
    // The first 0 is from the POLYLINE head. The corners follow from left-top on, with y flipped
    // to 100 - y: 0 gives 100, 20 gives 80.
    EXPECT_EQ(DxfValues(pairs, 10), (std::vector<std::string>{"0", "0", "40", "40", "0"}));
    EXPECT_EQ(DxfValues(pairs, 20), (std::vector<std::string>{"0", "100", "100", "80", "80"}));
    // Flag 1 closes the polyline, so the first corner is not repeated at the end.
    EXPECT_EQ(DxfValues(pairs, 70), std::vector<std::string>{"1"});
    EXPECT_EQ(DxfValues(pairs, 62), std::vector<std::string>{"1"});
    EXPECT_TRUE(DxfValues(pairs, 42).empty());

    pairs = DxfPairs(Capture([&](std::ofstream& out) { Rect(0, 0, 40, 20, 50).WriteDXF(out, 100, 0, layers); }));
    // One head, eight vertices, two for each rounded corner, and the end entity.
    EXPECT_EQ(DxfValues(pairs, 0).size(), 10u);
    // A bulge is the tangent of a quarter of the arc's angle: tan(90° / 4) = 0.414. It is positive
    // for counter-clockwise arcs, so the corners run the other way round than those of the square
    // outline.
    EXPECT_EQ(DxfValues(pairs, 42), (std::vector<std::string>{"0.414", "0.414", "0.414", "0.414"}));
    EXPECT_EQ(DxfValues(pairs, 10), (std::vector<std::string>{"0", "30", "10", "0", "0", "10", "30", "40", "40"}));
    // Bulges sit on V1, V3, V5 and V7.
    int vertex = -1;
    std::vector<int> bulged;
    for (const auto& [code, value] : pairs) {
        if (code == 0 && value == "VERTEX")
            ++vertex;
        if (code == 42)
            bulged.push_back(vertex);
    }
    EXPECT_EQ(bulged, (std::vector<int>{1, 3, 5, 7}));
}

TEST(RectDisp, EpsSvgAndShapeFile)
{
    CRectDisp r = Rect(1, 2, 11, 7);
    // The numbers are left, top, width and height, not the right and bottom edges: 11 - 1 = 10 and
    // 7 - 2 = 5.
    EXPECT_EQ(Capture([&](std::ofstream& out) { EXPECT_FALSE(r.WriteEPS(out)); }), "1 2 10 5 rs\n");
    r.SetSolidBK(true);
    r.SetBKColor(SColor(255, 255, 255));
    // The fill comes before the outline, as the other order would cover the pen's inner half. The
    // shape's own colour is set again in between.
    EXPECT_EQ(Capture([&](std::ofstream& out) { r.WriteEPS(out); }), "1 sg\n1 2 10 5 rf\n1 0 0 sc\n1 2 10 5 rs\n");
    r.SetBKColor(kRectRed);
    EXPECT_EQ(Capture([&](std::ofstream& out) { r.WriteEPS(out); }), "1 2 10 5 rf\n");
    r.SetSolidBK(false);
    r.m_dRadius = 2;
    // The path starts on the right edge at (11, 4). Each arc operator draws a straight line from
    // the current point to its own start, so the sides need no commands of their own.
    EXPECT_EQ(Capture([&](std::ofstream& out) { r.WriteEPS(out); }),
              "11 4 mt\n9 5 2 0 90 arc\n3 5 2 90 180 arc\n3 4 2 180 270 arc\n9 4 2 270 360 arc cp st\n");

    // The limit would be min(10, 5) / 2 = 2.5. The shape-file record below also keeps 9, so the
    // stored radius survives being saved.
    r.m_dRadius = 9;   // SVG keeps the stored radius
    std::vector<shape_test::SSvgElement> elements;
    const std::string svg = Capture([&](std::ofstream& out) { r.WriteSVG(out); });
    ASSERT_TRUE(shape_test::ParseSvg(svg, &elements));
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].name, "rect");
    EXPECT_EQ(elements[0].Attr("width"), "10");
    EXPECT_EQ(elements[0].Attr("rx"), "9");
    EXPECT_EQ(elements[0].Attr("fill"), "none");
    EXPECT_EQ(svg.substr(svg.size() - 2), "\n\n");

    EXPECT_EQ(Capture([&](std::ofstream& out) { EXPECT_FALSE(r.WriteSHP(out)); }), "RC 1 2 11 7 9\n");
}

TEST(RectDisp, DrawnRectanglesByPixels)
{
    auto pixels = [](bool solid, double radius) {
        return shape_test::DrawnPixels(40, 40, [&](wxDC* dc) {
            dc->SetPen(*wxBLACK_PEN);
            dc->SetBrush(solid ? *wxBLACK_BRUSH : *wxTRANSPARENT_BRUSH);
            CRectDisp r = Rect(5, 5, 25, 25, radius);
            EXPECT_FALSE(r.Draw(dc, CPt2D<int>(0, 0), 1, 1));
        });
    };
    const int filled = pixels(true, 0);
    if (filled < 0)
        GTEST_SKIP() << "no display";
    // Both border pixels count: 5 to 25 makes 21 a side. The hollow outline has 4 * 20, since each
    // corner pixel belongs to two sides.
    EXPECT_EQ(filled, 21 * 21);
    EXPECT_EQ(pixels(false, 0), 4 * 20);
    const int round = pixels(true, 6);
    EXPECT_LT(round, filled);
    // Rounding can take pixels only from the four 6 by 6 corner squares, 36 each, and not all of
    // them.
    EXPECT_GT(round, filled - 4 * 36);
}

TEST(RectRotDisp, GeometryAndDrags)
{
    CRectRotDisp r = RectRot(10, 10, 8, 4, 0);
    EXPECT_EQ(r.BoundingRect(), CRect<double>(6, 8, 14, 12));
    r.Rescale(-1, 1, CPt2D<double>(0, 0));
    EXPECT_EQ(r.Center(), CPt2D<double>(-10, 10));
    // Mirroring in x turns angle a into pi - a, so 0 becomes pi; the size stays positive.
    EXPECT_DOUBLE_EQ(r.m_RectRot.angle, kPi);
    EXPECT_DOUBLE_EQ(r.m_RectRot.width, 8);
    CRectRotDisp both = RectRot(0, 0, 2, 2, 0.5);
    both.Rescale(-1, -3, CPt2D<double>(0, 0));
    // Mirroring in both directions equals a half turn, so pi is added. The width grows by the mean
    // of the absolute factors, (1 + 3) / 2 = 2, because unequal scaling would skew a turned
    // rectangle.
    EXPECT_DOUBLE_EQ(both.m_RectRot.angle, 0.5 + kPi);
    EXPECT_DOUBLE_EQ(both.m_RectRot.width, 4);
    both.Rescale(1, -1, CPt2D<double>(0, 0));
    // A mirror in y alone negates the angle. It is not brought back into a fixed range.
    EXPECT_DOUBLE_EQ(both.m_RectRot.angle, -0.5 - kPi);

    // Corners K0 right-top ... K3 right-bottom; strictly within tol.
    CRectRotDisp k = RectRot(10, 10, 8, 4, 0);
    // The numbering differs from the upright rectangle: mode 6 is the right-top corner here and 7
    // the left-top one, going round counter-clockwise on screen.
    EXPECT_EQ(k.HitTest(CPt2D<double>(14, 8), 1), 6);
    EXPECT_EQ(k.HitTest(CPt2D<double>(6, 8.5), 1), 7);
    EXPECT_EQ(k.HitTest(CPt2D<double>(6, 12), 1), 8);
    EXPECT_EQ(k.HitTest(CPt2D<double>(14, 12), 1), 9);
    EXPECT_EQ(k.HitTest(CPt2D<double>(10, 8.5), 1), CShape::MsMove);
    EXPECT_EQ(k.HitTest(CPt2D<double>(10, 10), 1), CShape::MsIdle);

    // Dragging K3 keeps K1 and follows the corner under the mouse.
    int mode = 9;
    CRect<double> dirty;
    // K1 at (6, 8) stays. With the mouse at (20, 14) the centre is the midpoint (13, 11), the
    // width 20 - 6 = 14 and the height 14 - 8 = 6.
    k.OnMouseDrag(CPt2D<double>(20, 14), CPt2D<double>(14, 12), &mode, &dirty);
    EXPECT_EQ(k.Center(), CPt2D<double>(13, 11));
    EXPECT_NEAR(k.m_RectRot.width, 14, 1e-12);
    EXPECT_NEAR(k.m_RectRot.height, 6, 1e-12);
    EXPECT_EQ(mode, 9);
    EXPECT_NEAR(dirty.left, 6, 1e-9);
    EXPECT_NEAR(dirty.top, 8, 1e-9);
    EXPECT_NEAR(dirty.right, 20, 1e-9);
    EXPECT_NEAR(dirty.bottom, 14, 1e-9);
    // Across the fixed corner the handle becomes the mirrored one.
    mode = 9;
    // x = 2 lies left of the fixed corner at 6, so the mouse now holds the left-bottom corner, K2,
    // which is mode 8.
    k.OnMouseDrag(CPt2D<double>(2, 14), CPt2D<double>(20, 14), &mode, &dirty);
    EXPECT_EQ(mode, 8);

    CRectRotDisp turn = RectRot(0, 0, 4, 2, 0);
    mode = CShape::MsRotate;
    // The angle grows by the turn seen from the centre: from the right (5, 0) to the top (0, -5)
    // is a quarter counter-clockwise, as y points down.
    turn.OnMouseDrag(CPt2D<double>(0, -5), CPt2D<double>(5, 0), &mode, &dirty);
    EXPECT_NEAR(turn.m_RectRot.angle, kHalfPi, 1e-12);
    EXPECT_EQ(turn.Center(), CPt2D<double>(0, 0));
}

TEST(RectRotDisp, Output)
{
    CRectRotDisp r = RectRot(10, 20, 8, 4, kHalfPi, 0);
    auto pairs = DxfPairs(Capture([&](std::ofstream& out) { r.WriteDXF(out, 100, 0, {}); }));
    EXPECT_EQ(DxfValues(pairs, 0).size(), 6u);
    // Turned a quarter counter-clockwise: K0 (the right-top corner) lies at the left-top.
    EXPECT_EQ(DxfValues(pairs, 10), (std::vector<std::string>{"0", "8", "8", "12", "12"}));
    EXPECT_EQ(DxfValues(pairs, 20), (std::vector<std::string>{"0", "84", "76", "76", "84"}));
    r.m_dRadius = 1;
    pairs = DxfPairs(Capture([&](std::ofstream& out) { r.WriteDXF(out, 100, 0, {}); }));
    EXPECT_EQ(DxfValues(pairs, 0).size(), 10u);
    EXPECT_EQ(DxfValues(pairs, 42).size(), 4u);
    // The first side K0 -> K1 shortened by 2r about its middle.
    EXPECT_EQ(DxfValues(pairs, 10)[1], "8");
    EXPECT_EQ(DxfValues(pairs, 20)[1], "83");
    EXPECT_EQ(DxfValues(pairs, 20)[2], "77");

    r.m_dRadius = 0;
    EXPECT_EQ(Capture([&](std::ofstream& out) { EXPECT_FALSE(r.WriteEPS(out)); }),
              "8 16 mt 8 24 lt 12 24 lt 12 16 lt cp st\n");
    CRectRotDisp upright = RectRot(10, 20, 8, 4, 0, 1);
    EXPECT_EQ(Capture([&](std::ofstream& out) { upright.WriteEPS(out); }),
              "14 20 mt\n13 21 1 0 90 arc\n7 21 1 90 180 arc\n7 19 1 180 270 arc\n13 19 1 270 360 arc cp st\n");

    std::vector<shape_test::SSvgElement> elements;
    ASSERT_TRUE(shape_test::ParseSvg(Capture([&](std::ofstream& out) { r.WriteSVG(out); }), &elements));
    ASSERT_EQ(elements.size(), 1u);
    // SVG gets the unturned rectangle, x = 10 - 8 / 2 = 6, and a transform about the centre. The
    // sign is reversed because positive angles turn clockwise in SVG.
    EXPECT_EQ(elements[0].Attr("x"), "6");
    EXPECT_EQ(elements[0].Attr("transform"), "rotate(-90 10,20)");
    ASSERT_TRUE(shape_test::ParseSvg(Capture([&](std::ofstream& out) { upright.WriteSVG(out); }), &elements));
    // Set to true beforehand, so Attr has to clear it for the check to pass. Angle 0 writes no
    // transform.
    bool has = true;
    elements[0].Attr("transform", &has);
    EXPECT_FALSE(has);
    EXPECT_EQ(elements[0].Attr("rx"), "1");

    // The record holds the angle in degrees, although the shape keeps radians.
    EXPECT_EQ(Capture([&](std::ofstream& out) { r.WriteSHP(out); }), "RCR 10 20 8 4 90 0\n");
}

TEST(ImgDisp, PicturesBesideTheShapeFile)
{
    EnsureColorTables();
    QOR::Test::TempFolder folder("imgdisp");
    // Checked before the toolkit is installed: a failure here leaves the test at once, and no
    // pointer to a local object remains behind.
    ASSERT_TRUE(folder.Ok());
    CFileToolkit toolkit;
    SetDispToolkit(&toolkit);
    CFltImg image(4, 3, 2.f);
    image.Data()[5] = 9.f;
    // The float was written straight through Data(), so the image has to be told of the change.
    image.FloatDataChanged();
    CImgDisp shape(image, CRect<double>(0, 0, 8, 6), kRectRed);
    EXPECT_TRUE(shape.IsRotateEnabled());
    EXPECT_FALSE(shape.HasFrame());

    CImgDisp::ResetShpFileName(wxString::FromUTF8(folder.Path("plate.shp").string()));
    // Writing the record also saves the picture beside the shape file. The number in its name goes
    // up with each write, so the second record does not overwrite plate_1.png. The 0 or 1 before
    // the name is the frame flag.
    EXPECT_EQ(Capture([&](std::ofstream& out) { EXPECT_FALSE(shape.WriteSHP(out)); }), "IMG 0 0 8 6 0 0 plate_1.png\n");
    shape.SetFrame(true);
    EXPECT_EQ(Capture([&](std::ofstream& out) { shape.WriteSHP(out); }), "IMG 0 0 8 6 0 1 plate_2.png\n");
    EXPECT_TRUE(std::filesystem::exists(folder.Path("plate_1.png")));
    EXPECT_TRUE(std::filesystem::exists(folder.Path("plate_2.png")));
    CImgDisp::ResetShpFileName(wxString::FromUTF8(folder.Path("other.shp").string()));
    // A new shape file starts the numbering again at 1.
    EXPECT_EQ(CImgDisp::NextPictureName(CImgDisp::s_nIdx + 1), "other_1.png");

    // Read back from the shape file's folder; a folder in the record's name is not followed.
    CImgDisp::ResetShpFileName(wxString::FromUTF8(folder.Path("plate.shp").string()));
    const CRectDisp frame = Rect(1, 1, 9, 7);
    CImgDisp reread(frame, true, "plate_1.png");
    EXPECT_EQ(reread.Image().Width(), 4);
    EXPECT_EQ(reread.Image().Height(), 3);
    EXPECT_EQ(reread.m_Rect, frame.m_Rect);
    EXPECT_TRUE(reread.HasFrame());
    std::filesystem::create_directory(folder.Path("sub"));
    CImgDisp::ResetShpFileName(wxString::FromUTF8(folder.Path("sub/plate.shp").string()));
    // plate_1.png does exist one level above sub, so the empty image comes from the name being
    // refused and not from a missing file.
    CImgDisp escaped(frame, false, "../plate_1.png");
    EXPECT_TRUE(escaped.Image().IsEmpty());
    CImgDisp missing(frame, false, "");
    EXPECT_TRUE(missing.Image().IsEmpty());
    // The toolkit is a local object known to the program by pointer alone, so it is taken out
    // before it is destroyed.
    SetDispToolkit(nullptr);

    // A press anywhere on the picture moves it; the flag is off again afterwards.
    EXPECT_EQ(shape.HitTest(CPt2D<double>(4, 3), 1), CShape::MsMove);
    EXPECT_FALSE(shape.IsSolidBK());
    EXPECT_EQ(Capture([&](std::ofstream& out) { shape.WriteSVG(out); }), "");
    // Clone returns a new object that the caller owns; the unique_ptr deletes it.
    std::unique_ptr<CShape> copy(shape.Clone());
    EXPECT_EQ(static_cast<CImgDisp*>(copy.get())->Image().Width(), 4);
}

TEST(ImgDisp, EpsPlacesThePictureUpsideDown)
{
    EnsureColorTables();
    CFltImg image(2, 2, 1.f);
    CImgDisp shape(image, CRect<double>(10, 20, 30, 60), kRectRed);
    const std::string eps = Capture([&](std::ofstream& out) { EXPECT_FALSE(shape.WriteEPS(out)); });
    // The origin moves to the left-bottom corner (10, 60), and the unit square is scaled by the
    // width 20 and by -40, so the picture runs upwards from there and fills 20 to 60.
    EXPECT_NE(eps.find("10 60 tr\n20 -40 sl\n"), std::string::npos);
    EXPECT_EQ(eps.find(" rs\n"), std::string::npos);
    shape.SetFrame(true);
    const std::string framed = Capture([&](std::ofstream& out) { shape.WriteEPS(out); });
    // The frame's 15 characters come last, so it is drawn over the picture and not hidden by it.
    EXPECT_EQ(framed.substr(framed.size() - 15), "10 20 20 40 rs\n");
}
