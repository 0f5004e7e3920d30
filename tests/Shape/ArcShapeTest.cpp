/*
 * Checks arcs, fans, circles and ellipses through their whole life: outline points, bounding
 * boxes, hit tests and snapping, creation and dragging with the mouse, rescaling, export and
 * drawing. Shapes are built from degrees by two small helpers, while the shapes themselves hold
 * radians, and positive angles run counter-clockwise on a page whose y axis points down. The
 * export writers take a file stream, so their text is captured and then compared whole or split
 * into DXF pairs, SVG elements or numbers. Interaction tests follow a fixed order of press, move
 * and release, because each event works on the state the one before it left. The drawing tests are
 * skipped where no OpenGL context or display can be had.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "GLContext.h"
#include "OutputCapture.h"
#include "Shape/ArcDisp.h"
#include "ShapeTestSupport.h"

using namespace QOR;
using namespace shape_test;

namespace {

// Degrees to radians: 90 * kD is pi / 2. Expected angles are multiplied by it too, so the tables
// can stay in degrees.
constexpr double kD = kPi / 180;

// With y pointing down, an angle of 90 degrees lies above the centre: for centre (0, 0) and radius
// 10 the end point is (0, -10).
CArcDisp Arc(double cx, double cy, double r, double startDeg, double endDeg)
{
    return CArcDisp(CArc<double>(cx, cy, r, startDeg * kD, endDeg * kD), SColor(), true);
}

CFanDisp Fan(double cx, double cy, double r, double startDeg, double endDeg)
{
    return CFanDisp(CFan<double>(cx, cy, r, startDeg * kD, endDeg * kD), SColor(), true);
}

}  // namespace

TEST(ArcShape, OutlinePointCounts)
{
    // The outline advances in steps of 5 degrees and includes both ends: a quarter gives 90 / 5 +
    // 1 = 19 points. From 350 to 10 the sweep is 20 degrees across zero, hence 4 steps and 5
    // points. An empty sweep still yields its start and end, so callers get at least two points
    // here.
    struct Case { const char* name; double radius, start, end; size_t points; };
    const Case cases[] = {
        {"quarter of radius 100", 100, 0, 90, 19},
        {"empty sweep", 100, 30, 30, 2},
        {"a full turn above the start sweeps nothing", 100, 30, 390, 2},
        {"through zero", 50, 350, 10, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArcDisp arc = Arc(0, 0, c.radius, c.start, c.end);
        std::vector<CPt2D<double>> pts;
        arc.ToPolygon(&pts);
        ASSERT_EQ(pts.size(), c.points);
        EXPECT_EQ(pts.front(), arc.GetArc().StartPoint());
        EXPECT_EQ(pts.back(), arc.GetArc().EndPoint());
        for (const CPt2D<double>& p : pts)
            EXPECT_NEAR(Distance(p, CPt2D<double>(0, 0)), c.radius, 1e-9);
    }
    std::vector<CPt2D<double>> pts;
    // A large radius needs finer steps than 5 degrees. The circumference is about 12566, so 126
    // points leave chords of just under 100 units, where 72 points would leave chords of about
    // 175.
    CCircleDisp big(CCircle<double>(0, 0, 2000), SColor(), false);
    big.ToPolygon(&pts);
    EXPECT_EQ(pts.size(), 126u);
    CCircleDisp small(CCircle<double>(5, 5, 10), SColor(), false);
    // The vector still holds the 126 points of the big circle. Getting 72 back shows that
    // ToPolygon replaces the contents instead of appending. A closed outline does not repeat its
    // first point, so 360 / 5 gives 72 and not 73.
    small.ToPolygon(&pts);
    ASSERT_EQ(pts.size(), 72u);
    // Clockwise on the screen from the rightmost point: the second point lies below the first.
    EXPECT_EQ(pts[0], CPt2D<double>(15, 5));
    EXPECT_GT(pts[1].y, 5.0);
    CEllipseDisp ellipse(CEllipse<double>(0, 0, 40, 20, 0), SColor(), false);
    ellipse.ToPolygon(&pts);
    ASSERT_EQ(pts.size(), 72u);
    // Counter-clockwise on the screen from the end of the width axis: the second point lies above.
    EXPECT_EQ(pts[0], CPt2D<double>(20, 0));
    EXPECT_LT(pts[1].y, 0.0);
    // A fan closes its arc through the centre.
    CFanDisp fan = Fan(1, 2, 100, 0, 90);
    // 19 points for the quarter arc plus the centre as the last one make 20.
    fan.ToPolygon(&pts);
    ASSERT_EQ(pts.size(), 20u);
    EXPECT_EQ(pts.back(), CPt2D<double>(1, 2));
}

TEST(ArcShape, BoundingRects)
{
    EXPECT_EQ(Arc(0, 0, 10, 0, 90).BoundingRect(), CRect<double>(0, -10, 10, 0));
    // The arc from 30 to 60 degrees stays within x 5 to 8.66 and y -8.66 to -5, so the corner (0,
    // 0) can come from nothing but the centre, which must be part of the box.
    EXPECT_EQ(Fan(0, 0, 10, 30, 60).BoundingRect().LeftBottom(), CPt2D<double>(0, 0));
    EXPECT_EQ(CCircleDisp(CCircle<double>(1, 2, 3), SColor(), false).BoundingRect(), CRect<double>(-2, -1, 4, 5));
    EXPECT_EQ(CEllipseDisp(CEllipse<double>(0, 0, 40, 20, 0), SColor(), false).BoundingRect(),
              CRect<double>(-20, -10, 20, 10));
}

TEST(ArcShape, ArcAndFanHitTests)
{
    CArcDisp arc = Arc(0, 0, 100, 350, 10);
    EXPECT_EQ(arc.HitTest(CPt2D<double>(100, 0), 2), CShape::MsMove);    // on the curve at 0 degrees
    EXPECT_EQ(arc.HitTest(CPt2D<double>(-100, 0), 2), CShape::MsIdle);   // on the circle, outside the sweep
    EXPECT_EQ(arc.HitTest(CPt2D<double>(95, 0), 2), CShape::MsIdle);     // off the curve
    // Modes 4 and 5 stand for the start and end handles. They are tested on points that also lie
    // on the curve, so the handles must take precedence over MsMove.
    EXPECT_EQ(arc.HitTest(arc.GetArc().StartPoint(), 2), 4);
    EXPECT_EQ(arc.HitTest(arc.GetArc().EndPoint(), 2), 5);
    // Both ends within reach: the end handle wins; snapping at equal distance takes the start.
    CArcDisp tiny = Arc(0, 0, 100, 0, 1);
    // One degree on radius 100 is a chord of about 1.75, which puts the midpoint about 0.87 from
    // either end and well inside the tolerance of 5.
    const CPt2D<double> mid = MidPoint(tiny.GetArc().StartPoint(), tiny.GetArc().EndPoint());
    EXPECT_EQ(tiny.HitTest(mid, 5), 5);
    CPt2D<double> snapped;
    EXPECT_NEAR(tiny.SnapPoint(mid, &snapped), Distance(mid, tiny.GetArc().StartPoint()), 1e-12);
    EXPECT_EQ(snapped, tiny.GetArc().StartPoint());
    // A zero sweep is never hit on its curve.
    CArcDisp empty = Arc(0, 0, 100, 90, 90);
    EXPECT_EQ(empty.HitTest(CPt2D<double>(100, 0), 2), CShape::MsIdle);

    CFanDisp fan = Fan(0, 0, 100, 0, 90);
    EXPECT_EQ(fan.HitTest(CPt2D<double>(30, -30), 2), CShape::MsIdle);  // inside, no fill
    // One unit off the start radius, which runs along y = 0, and so inside the tolerance of 2 even
    // without a fill.
    EXPECT_EQ(fan.HitTest(CPt2D<double>(50, 1), 2), CShape::MsMove);    // along the start radius
    EXPECT_EQ(fan.HitTest(CPt2D<double>(70.71, -70.71), 2), CShape::MsMove);
    fan.SetSolidBK(true);
    EXPECT_EQ(fan.HitTest(CPt2D<double>(30, -30), 2), CShape::MsMove);
    // The fill covers the sector and not the full disc: this point is within the radius but in the
    // opposite quadrant.
    EXPECT_EQ(fan.HitTest(CPt2D<double>(-30, 30), 2), CShape::MsIdle);
    // The start radius passes 3 units away at (3, 0), the centre is about 4.24 away. The result is
    // still the centre, so snapping a fan goes to its distinct points before its edges.
    fan.SnapPoint(CPt2D<double>(3, 3), &snapped);
    EXPECT_EQ(snapped, CPt2D<double>(0, 0));
}

TEST(ArcShape, CircleAndEllipseHitTests)
{
    CCircleDisp circle(CCircle<double>(0, 0, 10), SColor(), true);
    // Mode 10 drags the radius, 2 moves the circle and 0 is idle. With radius 10 and tolerance 2,
    // x = 11.5 is 1.5 off the curve and takes the radius, while x = 5 is 5 away from both curve
    // and centre and needs the fill to be hit.
    struct Case { double x; bool solid; CShape::EMSMode mode; };
    const Case cases[] = {
        {11.5, false, 10}, {12, false, 0},  // the radius band is open: exactly tol away misses
        {1, false, 2},     {5, false, 0},   // without fill only the centre moves it
        {5, true, 2},      {13, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        circle.SetSolidBK(c.solid);
        EXPECT_EQ(circle.HitTest(CPt2D<double>(c.x, 0), 2), c.mode);
    }
    CPt2D<double> snapped;
    EXPECT_DOUBLE_EQ(circle.SnapPoint(CPt2D<double>(0, 9), &snapped), 1.0);
    EXPECT_EQ(snapped, CPt2D<double>(0, 10));

    // Turned by 90 degrees the width axis points up the screen.
    CEllipseDisp ellipse(CEllipse<double>(0, 0, 40, 20, kPi / 2), SColor(), true);
    // Modes 6 and 7 are the two ends of the width axis, 8 and 9 those of the height axis. The
    // ellipse stores full lengths, so width 40 puts the first pair 20 from the centre and height
    // 20 puts the second pair 10 from it.
    EXPECT_EQ(ellipse.HitTest(CPt2D<double>(0, -20), 2), 6);
    EXPECT_EQ(ellipse.HitTest(CPt2D<double>(0, 20), 2), 7);
    EXPECT_EQ(ellipse.HitTest(CPt2D<double>(10, 0), 2), 8);
    EXPECT_EQ(ellipse.HitTest(CPt2D<double>(-10, 0), 2), 9);
    // Unlike a circle, an unfilled ellipse cannot be grabbed at its centre.
    EXPECT_EQ(ellipse.HitTest(CPt2D<double>(0, 0), 2), CShape::MsIdle);
    EXPECT_EQ(ellipse.HitTest(CPt2D<double>(5, 5), 1), CShape::MsIdle);
    // A point computed on the turned curve, about (-4.79, -17.55). It is more than 5 units from
    // the nearest axis end, so with tolerance 1 no handle can claim it and the curve itself
    // answers.
    EXPECT_EQ(ellipse.HitTest(CPt2D<double>(-10 * std::sin(0.5), -20 * std::cos(0.5)), 1), CShape::MsMove);
    ellipse.SetSolidBK(true);
    EXPECT_EQ(ellipse.HitTest(CPt2D<double>(0, 0), 2), CShape::MsMove);
    ellipse.SnapPoint(CPt2D<double>(1, -19), &snapped);
    EXPECT_NEAR(snapped.x, 0, 1e-12);
    EXPECT_NEAR(snapped.y, -20, 1e-12);
}

TEST(ArcShape, EllipseHandleDragClosesInAndSwitchesEnds)
{
    CEllipseDisp e(CEllipse<double>(0, 0, 10, 4, 0), SColor(), true);
    CRect<double> dirty;
    CShape::EMSMode mode = 6;
    // The new width is the old half width plus the pointer's distance from the centre along the
    // axis: 5 + 7 = 12. Repeating the drag at the same place gives 6 + 7 = 13, so the handle
    // approaches the pointer step by step and the centre stays put.
    e.OnMouseDrag(CPt2D<double>(7, 0), CPt2D<double>(5, 0), &mode, &dirty);
    EXPECT_DOUBLE_EQ(e.GetEllipse().width, 12);
    e.OnMouseDrag(CPt2D<double>(7, 0), CPt2D<double>(7, 0), &mode, &dirty);
    EXPECT_DOUBLE_EQ(e.GetEllipse().width, 13);
    EXPECT_EQ(mode, 6);
    EXPECT_EQ(dirty, CRect<double>(-6.5, -2, 6.5, 2));

    CEllipseDisp f(CEllipse<double>(0, 0, 10, 4, 0), SColor(), true);
    mode = 6;
    // The pointer has crossed the centre: 5 - 8 = -3. The width takes the absolute value 3 and the
    // mode changes from 6 to 7, so the drag goes on with the opposite handle.
    f.OnMouseDrag(CPt2D<double>(-8, 0), CPt2D<double>(5, 0), &mode, &dirty);
    EXPECT_DOUBLE_EQ(f.GetEllipse().width, 3);
    EXPECT_EQ(mode, 7);
    // A mode the ellipse does not handle leaves everything alone.
    mode = 10;
    CRect<double> untouched;
    f.OnMouseDrag(CPt2D<double>(1, 1), CPt2D<double>(0, 0), &mode, &untouched);
    EXPECT_TRUE(untouched.IsEmpty());
}

TEST(ArcShape, RescaleMirrorsAngles)
{
    struct Case { double sx, sy, start, end, radius; };
    // Mirroring in x turns an angle a into 180 - a, and mirroring in y turns it into -a. Either
    // one reverses the direction, so start and end also swap to keep the sweep counter-clockwise:
    // 0 to 90 becomes 90 to 180 or -90 to 0. Doing both adds 180 degrees without a swap.
    const Case cases[] = {
        {-1, 1, 90, 180, 10}, {1, -1, -90, 0, 10}, {-1, -1, 180, 270, 10}, {2, 4, 0, 90, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sx * 10 + c.sy);
        CArcDisp arc = Arc(5, 5, 10, 0, 90);
        // The fixed point is the arc's own centre, so only angles and radius can change. For
        // factors 2 and 4 the radius grows by their mean, 3, because an arc has a single radius.
        arc.Rescale(c.sx, c.sy, CPt2D<double>(5, 5));
        EXPECT_NEAR(arc.GetArc().startAngle, c.start * kD, 1e-12);
        EXPECT_NEAR(arc.GetArc().endAngle, c.end * kD, 1e-12);
        EXPECT_DOUBLE_EQ(arc.GetArc().radius, c.radius);
    }
    CEllipseDisp e(CEllipse<double>(0, 0, 10, 4, 0.5), SColor(), true);
    // Both axes grow by the mean factor 3, yet the centre follows each factor by itself: (0 - 1) *
    // 2 + 1 = -1 and (0 - 1) * 4 + 1 = -3.
    e.Rescale(2, 4, CPt2D<double>(1, 1));
    EXPECT_DOUBLE_EQ(e.GetEllipse().width, 30);
    EXPECT_DOUBLE_EQ(e.GetEllipse().height, 12);
    EXPECT_EQ(e.GetEllipse().centre, CPt2D<double>(-1, -3));
    e.Rescale(1, -1, CPt2D<double>(0, 0));
    EXPECT_DOUBLE_EQ(e.GetEllipse().angle, -0.5);
}

TEST(ArcShape, FanAndCircleCreationWithTheMouse)
{
    CFanDisp fan(nullptr, 0, SColor(255, 0, 0));
    EXPECT_EQ(fan.GetMSMode(), CShape::MsCreate);
    EXPECT_EQ(fan.GetLineStyle(), 3);
    CRect<double> dirty;
    fan.OnMouseMove(CPt2D<double>(5, 5), false, &dirty);  // nothing before the centre
    EXPECT_TRUE(dirty.IsEmpty());
    EXPECT_TRUE(fan.BoundingRect().IsEmpty());
    // Three releases build a fan: the first places the centre, the second the start of the arc and
    // the third its end. The moves between them preview the next value, here a radius of 30 - 10 =
    // 20.
    fan.OnLBUp(CPt2D<double>(10, 10));
    fan.OnMouseMove(CPt2D<double>(30, 10), false, &dirty);
    EXPECT_DOUBLE_EQ(fan.GetFan().radius, 20);
    // Only the centre placed: the box of the centre-start segment.
    CFanDisp copy(fan);
    EXPECT_EQ(copy.BoundingRect(), CRect<double>(10, 10, 30, 10));
    // The start is now fixed and the end coincides with it, so the sweep is zero until the next
    // move. (10, -10) lies straight above the centre (10, 10), which makes it a quarter turn.
    fan.OnLBUp(CPt2D<double>(30, 10));
    EXPECT_DOUBLE_EQ(fan.GetFan().ArcAngle(), 0);
    fan.OnMouseMove(CPt2D<double>(10, -10), false, &dirty);
    EXPECT_NEAR(fan.GetFan().ArcAngle(), kPi / 2, 1e-12);
    EXPECT_EQ(fan.GetMSMode(), CShape::MsCreate);
    fan.OnLBUp(CPt2D<double>(10, -10));
    EXPECT_EQ(fan.GetMSMode(), CShape::MsIdle);
    EXPECT_FALSE(dirty.IsEmpty());

    CCircleDisp circle(nullptr, 0, SColor());
    circle.OnLBUp(CPt2D<double>(50, 50));
    // Offsets of 3 and 4 from the centre give radius 5. A circle is complete after its second
    // release.
    circle.OnMouseMove(CPt2D<double>(53, 54), false, &dirty);
    EXPECT_DOUBLE_EQ(circle.GetCircle().radius, 5);
    circle.OnLBUp(CPt2D<double>(53, 54));
    EXPECT_EQ(circle.GetMSMode(), CShape::MsIdle);
    EXPECT_DOUBLE_EQ(circle.GetCircle().radius, 5);
}

TEST(ArcShape, DraggingHandlesMovesAndRotates)
{
    CArcDisp arc = Arc(0, 0, 10, 0, 90);
    const CPt2D<double> start = arc.GetArc().StartPoint();
    // The caller passes the hit test's mode to the shape before the press. OnMouseMove then acts
    // on that mode, and OnLBUp sets it back to idle.
    arc.SetMSMode(arc.HitTest(start, 1));
    ASSERT_EQ(arc.GetMSMode(), 4);
    arc.OnLBDown(start, 1);
    CRect<double> dirty;
    // Dragging the start changes radius and start angle together: (0, 20) is 20 units below the
    // centre, hence radius 20 and -90 degrees.
    arc.OnMouseMove(CPt2D<double>(0, 20), false, &dirty);
    EXPECT_DOUBLE_EQ(arc.GetArc().radius, 20);
    EXPECT_NEAR(arc.GetArc().startAngle, -kPi / 2, 1e-12);
    EXPECT_FALSE(dirty.IsEmpty());
    arc.OnLBUp(CPt2D<double>(0, 20));
    EXPECT_EQ(arc.GetMSMode(), CShape::MsIdle);

    // A move with Shift turns a fan about its centre when rotation is enabled.
    CFanDisp fan = Fan(0, 0, 10, 0, 45);
    fan.SetMSMode(CShape::MsMove);
    fan.OnLBDown(CPt2D<double>(5, 0), 1);
    // Seen from the centre the pointer goes from (5, 0) to (0, -5), a quarter turn
    // counter-clockwise, and the start angle follows from 0 to 90 degrees.
    fan.OnMouseMove(CPt2D<double>(0, -5), true, &dirty);
    EXPECT_NEAR(fan.GetFan().startAngle, kPi / 2, 1e-12);
    EXPECT_EQ(fan.GetFan().centre, CPt2D<double>(0, 0));
    EXPECT_EQ(fan.GetMSMode(), CShape::MsMove);
    fan.EnableRotate(false);
    // With rotation off, Shift has no effect and the fan moves. The step is measured from the
    // previous pointer position (0, -5), not from the press, so the centre shifts by (1, 0).
    fan.OnMouseMove(CPt2D<double>(1, -5), true, &dirty);
    EXPECT_EQ(fan.GetFan().centre, CPt2D<double>(1, 0));

    CCircleDisp circle(CCircle<double>(0, 0, 10), SColor(), true);
    CShape::EMSMode mode = 3;  // circles are not rotated
    CRect<double> none;
    circle.OnMouseDrag(CPt2D<double>(1, 1), CPt2D<double>(0, 0), &mode, &none);
    EXPECT_TRUE(none.IsEmpty());
    mode = 10;
    // The radius becomes the pointer's distance from the centre, 4. The dirty rectangle still
    // spans the old radius 10, since the larger old outline has to be erased.
    circle.OnMouseDrag(CPt2D<double>(0, 4), CPt2D<double>(0, 0), &mode, &none);
    EXPECT_DOUBLE_EQ(circle.GetCircle().radius, 4);
    EXPECT_EQ(none, CRect<double>(-10, -10, 10, 10));
}

TEST(ArcShape, DxfEntities)
{
    const std::vector<SLayer> layers = {SLayer(1, "CUT"), SLayer(2, "MARK")};
    CArcDisp arc = Arc(10, 20, 5, 0, 90);
    arc.SetLayer(1);
    // The second argument is the page height, used to turn y upwards: 100 - 20 = 80. Angles need
    // no change, as they already run counter-clockwise. The layer is an index into the table, so 1
    // means MARK, and colour 0 writes no group 62.
    auto pairs = DxfPairs(Capture([&](std::ofstream& out) { arc.WriteDXF(out, 100, 0, layers); }));
    const std::vector<std::pair<int, std::string>> expected = {
        {0, "ARC"}, {8, "MARK"}, {10, "10"}, {20, "80"}, {40, "5"}, {50, "0"}, {51, "90"}};
    EXPECT_EQ(pairs, expected);
    arc.SetLayer(7);  // not in the table
    pairs = DxfPairs(Capture([&](std::ofstream& out) { arc.WriteDXF(out, 100, 3, layers); }));
    EXPECT_EQ(DxfValues(pairs, 8), std::vector<std::string>{"0"});
    EXPECT_EQ(DxfValues(pairs, 62), std::vector<std::string>{"3"});

    CFanDisp fan = Fan(0, 0, 10, 0, 90);
    // A fan becomes a closed polyline of centre, start and end. The one curved edge carries a
    // bulge in group 42, the tangent of a quarter of the sweep: tan(22.5 degrees), about 0.414.
    // Straight edges carry none.
    pairs = DxfPairs(Capture([&](std::ofstream& out) { fan.WriteDXF(out, 50, 0, layers); }));
    EXPECT_EQ(DxfValues(pairs, 0), (std::vector<std::string>{"POLYLINE", "VERTEX", "VERTEX", "VERTEX", "SEQEND"}));
    EXPECT_EQ(DxfValues(pairs, 70), std::vector<std::string>{"1"});
    ASSERT_EQ(DxfValues(pairs, 42).size(), 1u);
    EXPECT_NEAR(std::stod(DxfValues(pairs, 42)[0]), std::tan(kPi / 8), 1e-6);
    // Centre, start, end; y flipped.
    const auto ys = DxfValues(pairs, 20);
    EXPECT_EQ(ys, (std::vector<std::string>{"0", "50", "50", "60"}));

    CCircleDisp circle(CCircle<double>(3, 4, 5), SColor(), false);
    pairs = DxfPairs(Capture([&](std::ofstream& out) { circle.WriteDXF(out, 10, 0, layers); }));
    EXPECT_EQ(pairs, (std::vector<std::pair<int, std::string>>{{0, "CIRCLE"}, {8, "CUT"}, {10, "3"}, {20, "6"},
                                                               {40, "5"}}));

    CEllipseDisp ellipse(CEllipse<double>(0, 0, 40, 20, 0), SColor(), false);
    pairs = DxfPairs(Capture([&](std::ofstream& out) { ellipse.WriteDXF(out, 0, 0, layers); }));
    EXPECT_EQ(DxfValues(pairs, 0).size(), 1u + 72u + 1u);
    EXPECT_EQ(DxfValues(pairs, 0).back(), "SEQEND");
    // Index 0 is again the header's value, so index 1 is the first vertex, at half the width of
    // 40.
    EXPECT_EQ(DxfValues(pairs, 10)[1], "20");
}

TEST(ArcShape, EpsPasses)
{
    struct Case { const char* name; bool solid; SColor bk; const char* text; };
    // A fill in a different colour is written first and the outline follows in the foreground
    // colour, so the outline stays on top. With equal colours the outline pass is dropped. Angles
    // are negated because PostScript's y axis points up.
    const Case cases[] = {
        {"outline only", false, SColor(0, 0, 255), "0 0 mt 0 0 10 -0 -90 arcn cp st\n"},
        {"fill then outline", true, SColor(0, 0, 255),
         "0 0 1 sc\n0 0 mt 0 0 10 -0 -90 arcn cp fi\n1 0 0 sc\n0 0 mt 0 0 10 -0 -90 arcn cp st\n"},
        {"one colour: fill only", true, SColor(255, 0, 0), "0 0 mt 0 0 10 -0 -90 arcn cp fi\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFanDisp fan(CFan<double>(0, 0, 10, 0, kPi / 2), SColor(255, 0, 0), false);
        fan.SetSolidBK(c.solid);
        fan.SetBKColor(c.bk);
        EXPECT_EQ(Capture([&](std::ofstream& out) { EXPECT_FALSE(fan.WriteEPS(out)); }), c.text);
    }
    CCircleDisp circle(CCircle<double>(1, 2, 3), SColor(), false);
    circle.SetSolidBK(true);
    // Equal components are written as one grey value, 128 / 255 = 0.501961, with sg in place of
    // the three values of sc.
    circle.SetBKColor(SColor(128, 128, 128));
    EXPECT_EQ(Capture([&](std::ofstream& out) { circle.WriteEPS(out); }),
              "0.501961 sg\n4 2 mt 1 2 3 0 360 arc fi\n0 sg\n4 2 mt 1 2 3 0 360 arc st\n");
    CArcDisp arc = Arc(0, 0, 10, 0, 90);
    EXPECT_EQ(Capture([&](std::ofstream& out) { arc.WriteEPS(out); }), "10 0 mt 0 0 10 -0 -90 arcn st\n");
    CEllipseDisp ellipse(CEllipse<double>(0, 0, 40, 20, 0), SColor(), false);
    const std::string eps = Capture([&](std::ofstream& out) { ellipse.WriteEPS(out); });
    // Searching backwards from position 0 can match at the very start alone, so this tests a
    // prefix without depending on the vertices after it.
    EXPECT_EQ(eps.rfind("20 0 mt\n", 0), 0u);
    EXPECT_EQ(eps.substr(eps.size() - 7), " cp st\n");
}

TEST(ArcShape, SvgElements)
{
    std::vector<SSvgElement> elements;
    CArcDisp arc = Arc(0, 0, 10, 0, 270);
    arc.SetLineWidth(2);
    const std::string arcText = Capture([&](std::ofstream& out) { arc.WriteSVG(out); });
    EXPECT_EQ(arcText.substr(arcText.size() - 2), "\n\n");  // an empty line follows every element
    ASSERT_TRUE(ParseSvg(arcText, &elements));
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].name, "path");
    const std::string d = elements[0].Attr("d");
    EXPECT_EQ(PathCommands(d), "MA");
    // The nine numbers are the start point (0, 1), both radii and the rotation (2 to 4), the two
    // flags (5, 6) and the end point (7, 8). At 270 degrees the end lies below the centre, at (0,
    // 10).
    const std::vector<double> arcNumbers = Numbers(d);
    ASSERT_EQ(arcNumbers.size(), 9u);
    EXPECT_EQ(arcNumbers[5], 1);  // large arc
    EXPECT_EQ(arcNumbers[6], 0);  // counter-clockwise on the y-down page
    EXPECT_NEAR(arcNumbers[7], 0, 1e-9);
    EXPECT_NEAR(arcNumbers[8], 10, 1e-9);
    EXPECT_EQ(elements[0].Attr("stroke-width"), "2");
    EXPECT_EQ(elements[0].Attr("fill"), "none");

    CFanDisp fan = Fan(5, 6, 10, 0, 90);
    ASSERT_TRUE(ParseSvg(Capture([&](std::ofstream& out) { fan.WriteSVG(out); }), &elements));
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(PathCommands(elements[0].Attr("d")), "MALZ");
    const std::vector<double> fanNumbers = Numbers(elements[0].Attr("d"));
    EXPECT_EQ(fanNumbers[5], 0);  // a quarter is no large arc
    EXPECT_EQ(fanNumbers[9], 5);
    EXPECT_EQ(fanNumbers[10], 6);

    CCircleDisp circle(CCircle<double>(3, 4, 5), SColor(0, 128, 0), false);
    circle.SetSolidBK(true);
    ASSERT_TRUE(ParseSvg(Capture([&](std::ofstream& out) { circle.WriteSVG(out); }), &elements));
    EXPECT_EQ(elements[0].name, "circle");
    EXPECT_EQ(elements[0].Attr("cx"), "3");
    EXPECT_EQ(elements[0].Attr("cy"), "4");
    EXPECT_EQ(elements[0].Attr("r"), "5");
    // No background colour was set, so the fill takes the colour given to the constructor.
    EXPECT_EQ(elements[0].Attr("fill"), "rgb(0,128,0)");

    struct Case { double angle; bool transform; };
    // The transform is left out for an unturned ellipse. Otherwise the angle is negated, since a
    // positive SVG rotation turns clockwise on a y-down page.
    for (const Case& c : {Case{0, false}, Case{30 * kD, true}}) {
        CEllipseDisp e(CEllipse<double>(1, 2, 40, 20, c.angle), SColor(), false);
        ASSERT_TRUE(ParseSvg(Capture([&](std::ofstream& out) { e.WriteSVG(out); }), &elements));
        EXPECT_EQ(elements[0].name, "ellipse");
        EXPECT_EQ(elements[0].Attr("rx"), "20");
        EXPECT_EQ(elements[0].Attr("ry"), "10");
        bool has = false;
        const std::string transform = elements[0].Attr("transform", &has);
        EXPECT_EQ(has, c.transform);
        if (c.transform) {
            EXPECT_EQ(transform, "rotate(-30 1,2)");
        }
    }
}

TEST(ArcShape, ShapeFileRecords)
{
    CArcDisp arc = Arc(1.5, 2, 3, 0, 90);
    EXPECT_EQ(Capture([&](std::ofstream& out) { EXPECT_FALSE(arc.WriteSHP(out)); }), "ARC 1.5 2 3 0 90\n");
    CFanDisp fan = Fan(1, 2, 3, -45, 45);
    EXPECT_EQ(Capture([&](std::ofstream& out) { fan.WriteSHP(out); }), "FAN 1 2 3 -45 45\n");
    // Numbers keep six significant digits, so 12345.678 is stored as 12345.7. Angles are written
    // in degrees.
    CCircleDisp circle(CCircle<double>(12345.678, 2, 3), SColor(), false);
    EXPECT_EQ(Capture([&](std::ofstream& out) { circle.WriteSHP(out); }), "CIR 12345.7 2 3\n");
    CEllipseDisp ellipse(CEllipse<double>(1, 2, 30, 10, kPi / 6), SColor(), false);
    EXPECT_EQ(Capture([&](std::ofstream& out) { ellipse.WriteSHP(out); }), "ELP 1 2 30 10 30\n");
    // Copies keep the creation state and the geometry.
    CShape* clone = fan.Clone();
    ASSERT_NE(dynamic_cast<CFanDisp*>(clone), nullptr);
    EXPECT_EQ(Capture([&](std::ofstream& out) { clone->WriteSHP(out); }), "FAN 1 2 3 -45 45\n");
    delete clone;
}

namespace {

// CaptureFeedback takes a plain function and an untyped pointer, so the circle arrives through the
// pointer. Whether anything is filled depends on the circle's current settings.
void DrawFilledCircle(void* user)
{
    static_cast<CCircleDisp*>(user)->glDraw(CPt2D<int>(0, 0), 1, 1);
}

}  // namespace

TEST(ArcShape, OpenGLPassesOfACircle)
{
    if (!MakeGLCurrent(256, 256))
        GTEST_SKIP() << "no OpenGL context";
    CCircleDisp circle(CCircle<double>(100, 100, 50), SColor(255, 0, 0), false);
    int lines = 0;
    auto polygons = CaptureFeedback(&DrawFilledCircle, &circle, &lines);
    EXPECT_TRUE(polygons.empty());
    EXPECT_GT(lines, 0);
    circle.SetSolidBK(true);
    circle.SetBKColor(SColor(255, 0, 0));
    polygons = CaptureFeedback(&DrawFilledCircle, &circle, &lines);
    EXPECT_EQ(lines, 0);  // one colour: the fill alone
    double area = 0;
    for (const SFbPolygon& p : polygons)
        area += p.Area();
    // A 72-sided outline of radius 50 covers about 7844 of the disc's 7854, well inside the
    // tolerance of 1 percent.
    EXPECT_NEAR(area, kPi * 50 * 50, 0.01 * kPi * 50 * 50);
    circle.SetBKColor(SColor(0, 0, 255));
    polygons = CaptureFeedback(&DrawFilledCircle, &circle, &lines);
    EXPECT_FALSE(polygons.empty());
    EXPECT_EQ(lines, 72);  // fill, then the outline in the foreground colour
}

TEST(ArcShape, DeviceContextDrawingFillsOnlyWithTheBrush)
{
    if (!EnsureToolkit())
        GTEST_SKIP() << "no display";
    // Counts dark pixels after drawing with the given brush. The shape's own fill flag stays off,
    // so any filled area comes from the brush in the device context.
    auto countDark = [](bool solidBrush, CShape& shape) {
        wxBitmap bitmap(120, 120, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(solidBrush ? *wxBLACK_BRUSH : *wxTRANSPARENT_BRUSH);
        EXPECT_FALSE(shape.Draw(&dc, CPt2D<int>(10, 10), 2, 2));
        // The bitmap must be released from the memory device context before its pixels are read.
        dc.SelectObject(wxNullBitmap);
        const wxImage image = bitmap.ConvertToImage();
        int dark = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                dark += image.GetRed(x, y) < 128 ? 1 : 0;
        return dark;
    };
    CCircleDisp circle(CCircle<double>(25, 25, 20), SColor(), false);
    const int outline = countDark(false, circle);
    const int filled = countDark(true, circle);
    // The bounds are wide around 251 because the pixel count of a rasterised circle varies with
    // the platform's line drawing.
    EXPECT_GT(outline, 150);                    // about 2 pi 40 pixels
    EXPECT_LT(outline, 400);
    EXPECT_NEAR(filled, kPi * 40 * 40, 300);  // radius 20 at scale 2
    CFanDisp fan(CFan<double>(25, 25, 20, 0, kPi / 2), SColor(), false);
    EXPECT_NEAR(countDark(true, fan), kPi * 40 * 40 / 4, 150);
}
