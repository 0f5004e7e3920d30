// OpenGL drawing of the base class, the point, the line and the rectangles, read back through
// the feedback buffer (window coordinates, y up from the bottom of the viewport).
#include "Shape/LineDisp.h"
#include "Shape/PtDisp.h"
#include "Shape/RectDisp.h"
#include "GLContext.h"

#include <gtest/gtest.h>
#include <GL/gl.h>

#include <cmath>

using namespace QOR;
using shape_test::CaptureFeedback;
using shape_test::MakeGLCurrent;
using shape_test::SFbPolygon;

namespace {

// Bundles the arguments of one glDraw call so they fit through the single untyped pointer that
// CaptureFeedback hands to its callback. The shape is borrowed, not owned.
struct SDrawCall {
    CShape* shape;
    CPt2D<int> origin;
    double sx, sy;
};

void DrawShape(void* user)
{
    auto* call = static_cast<SDrawCall*>(user);
    call->shape->glDraw(call->origin, call->sx, call->sy);
}

// Draws the shape with its origin at (0, 0) and returns the polygons that came back. The call
// record lives on this stack frame, which is enough because the drawing happens inside
// CaptureFeedback.
std::vector<SFbPolygon> Feedback(CShape& shape, double sx, double sy, int* lines)
{
    SDrawCall call{&shape, CPt2D<int>(0, 0), sx, sy};
    return CaptureFeedback(&DrawShape, &call, lines);
}

// OpenGL may hand a polygon back as several triangles.
double TotalArea(const std::vector<SFbPolygon>& polygons)
{
    double sum = 0;
    for (const SFbPolygon& p : polygons)
        sum += p.Area();
    return sum;
}

// Takes the expected corners as a flat x, y, x, y list. The size check comes first because the
// loop indexes p.xy by the length of xy; a failed ASSERT leaves only this helper, not the calling
// test.
void ExpectVertices(const SFbPolygon& p, const std::vector<double>& xy)
{
    ASSERT_EQ(p.xy.size(), xy.size());
    for (size_t i = 0; i < xy.size(); ++i)
        EXPECT_NEAR(p.xy[i], xy[i], 1e-3) << i;
}

void DrawCanvasTriangle(void*)
{
    glBegin(GL_TRIANGLES);
    glVertex2d(10, 20);
    glVertex2d(30, 20);
    glVertex2d(10, 40);
    // This triangle lies wholly outside the 200 by 100 view. OpenGL drops polygons outside the
    // clip volume, so it comes back only if that volume reaches well beyond the window.
    glVertex2d(-500, -300);
    glVertex2d(-490, -300);
    glVertex2d(-500, -290);
    glEnd();
}

}  // namespace

TEST(ShapeGL, BaseSetsWidthAndStipple)
{
    if (!MakeGLCurrent(256, 256))
        GTEST_SKIP() << "no OpenGL";
    CPtDisp p;
    p.SetLineWidth(2);
    p.SetLineStyle(3);
    // The qualified call skips the point's own drawing and runs just the base class step. Width 2
    // at scales 2 and 3 must give 4, so the factor is 2, neither 3 nor the mean.
    p.CShape::glDraw(CPt2D<int>(0, 0), 2, 3);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_FLOAT_EQ(width, 4.f);
    EXPECT_TRUE(glIsEnabled(GL_LINE_STIPPLE));
    GLint pattern = 0;
    glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &pattern);
    EXPECT_EQ(pattern, 0x0F0F);
    // Drawn in the same context, so the stipple left on by the first call has to be switched off
    // again. Width 0 still gives a line one pixel wide.
    p.SetLineWidth(0);
    p.SetLineStyle(0);
    p.CShape::glDraw(CPt2D<int>(0, 0), 1, 1);
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_FLOAT_EQ(width, 1.f);
    EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
}

TEST(ShapeGL, PreparedWorldMapsCanvasPixels)
{
    if (!MakeGLCurrent(200, 100))
        GTEST_SKIP() << "no OpenGL";
    // Depth testing and width 3 are marks set beforehand: the first must be off while the world is
    // prepared, and both must be back after the restore.
    glEnable(GL_DEPTH_TEST);
    glLineWidth(3);
    GLint before[4];
    glGetIntegerv(GL_VIEWPORT, before);
    CShape::PrepareGLWorld(CSize2D<int>(200, 100));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    const auto polygons = CaptureFeedback(&DrawCanvasTriangle, nullptr);
    // Changes the width in between, so that finding 3 afterwards proves a real restore and not
    // just an untouched state.
    glLineWidth(7);
    CShape::RestoreGLWorld();
    ASSERT_EQ(polygons.size(), 2u);
    // Canvas (x, y) lands on window pixel (x, y) from the top-left corner: GL y = 100 - y.
    ExpectVertices(polygons[0], {10, 80, 30, 80, 10, 60});
    // 900 pixels of room to the left and above the view.
    ExpectVertices(polygons[1], {-500, 400, -490, 400, -500, 390});
    GLint after[4];
    glGetIntegerv(GL_VIEWPORT, after);
    EXPECT_EQ(std::vector<GLint>(after, after + 4), std::vector<GLint>(before, before + 4));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_FLOAT_EQ(width, 3.f);
    glDisable(GL_DEPTH_TEST);
}

TEST(ShapeGL, PointPassesAndSizes)
{
    if (!MakeGLCurrent(256, 256))
        GTEST_SKIP() << "no OpenGL";
    struct Case { bool solid; bool sameColours; size_t triangles; int lines; };
    // With a fill in the line colour the outline pass is left out: 10 triangles and no lines.
    // Without a fill just the 11 lines remain.
    const Case cases[] = {{true, false, 10, 11}, {true, true, 10, 0}, {false, false, 0, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.solid * 2 + c.sameColours);
        CPtDisp star(CPt2D<double>(50, 50), 8, 10, SColor(255, 0, 0), false);
        star.SetSolidBK(c.solid);
        star.SetBKColor(c.sameColours ? star.GetColor() : SColor(0, 0, 255));
        int lines = 0;
        EXPECT_EQ(Feedback(star, 1, 1, &lines).size(), c.triangles);
        EXPECT_EQ(lines, c.lines);
    }
    // Crosses are never filled.
    CPtDisp cross(CPt2D<double>(50, 50), 2, 10, SColor(255, 0, 0), false);
    int lines = 0;
    EXPECT_TRUE(Feedback(cross, 1, 1, &lines).empty());
    EXPECT_EQ(lines, 2);

    // At a scale of 0.1 the marker radius is held to one pixel, the circle is not.
    CPtDisp diamond(CPt2D<double>(500, 500), 4, 4, SColor(), false);
    // Size 4 at scale 0.1 would be a radius of 0.4 and, as area goes with the square, 1.4 * 0.16 =
    // 0.224. Held to one pixel it is 1.4.
    EXPECT_NEAR(TotalArea(Feedback(diamond, 0.1, 0.1, &lines)), 1.4, 1e-4);
    CPtDisp circle(CPt2D<double>(500, 500), 3, 4, SColor(), false);
    // 3 r^2 is the area of a regular twelve-sided polygon, a little under pi r^2. With r = 4 * 0.1
    // = 0.4 that is 0.48.
    EXPECT_NEAR(TotalArea(Feedback(circle, 0.1, 0.1, &lines)), 3 * 0.4 * 0.4, 1e-4);
    // An unknown style draws the square.
    CPtDisp odd(CPt2D<double>(50, 50), 42, 4, SColor(), false);
    EXPECT_NEAR(TotalArea(Feedback(odd, 1, 1, &lines)), 16, 1e-4);
}

TEST(ShapeGL, LineArrowheadsAndRectanglePasses)
{
    if (!MakeGLCurrent(256, 256))
        GTEST_SKIP() << "no OpenGL";
    CLineDisp line(CLine2D<double>(10, 100, 110, 100), SColor(255, 0, 0), false);
    line.m_bStartArrow = line.m_bEndArrow = true;
    line.SetBKColor(SColor(0, 0, 0));
    int lines = 0;
    EXPECT_EQ(Feedback(line, 1, 1, &lines).size(), 2u);   // two filled heads
    EXPECT_EQ(lines, 2 * 3 + 1);                           // their outlines and the shaft
    line.SetSolidBK(false);
    EXPECT_EQ(Feedback(line, 1, 1, &lines).size(), 0u);
    EXPECT_EQ(lines, 7);

    CRectDisp rect(CRect<double>(10, 10, 50, 30), SColor(255, 0, 0), false);
    rect.SetSolidBK(true);
    rect.SetBKColor(SColor(0, 255, 0));
    // Just x is doubled: (50 - 10) * 2 = 80 wide and 20 high.
    EXPECT_NEAR(TotalArea(Feedback(rect, 2, 1, &lines)), 80 * 20, 1e-3);
    EXPECT_EQ(lines, 4);
    rect.SetBKColor(rect.GetColor());
    EXPECT_NEAR(TotalArea(Feedback(rect, 1, 1, &lines)), 40 * 20, 1e-3);
    EXPECT_EQ(lines, 0);
    // The background still equals the line colour here, yet the four edges return: the outline may
    // be left out only when a fill covers the same area.
    rect.SetSolidBK(false);
    EXPECT_TRUE(Feedback(rect, 1, 1, &lines).empty());
    EXPECT_EQ(lines, 4);

    CRectRotDisp turned(CRectRot<double>(100, 100, 40, 20, kPi / 6), SColor(), false);
    turned.SetSolidBK(true);
    turned.SetBKColor(SColor(9, 9, 9));
    EXPECT_NEAR(TotalArea(Feedback(turned, 1, 1, &lines)), 800, 1e-2);
    turned.m_dRadius = 5;   // rounded corners take away (4 - pi) r^2
    // The corners remove about 0.858 * 25 = 21.5, leaving about 778.5. The wide tolerance allows
    // for arcs drawn as short straight edges.
    EXPECT_NEAR(TotalArea(Feedback(turned, 1, 1, &lines)), 800 - (4 - kPi) * 25, 0.5);
}
