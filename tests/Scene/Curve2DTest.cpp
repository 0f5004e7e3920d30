/*
 * Checks line curves and 2D vector maps from reading the data through GL drawing, feedback records
 * and EPS text. Read sizes the display shapes and works out limits and colour indices; Draw then
 * gives the shapes window positions that depend on the current GL view and the canvas size. So the
 * tests set a view before Draw and ask for the EPS page after it. Settings changed in the document
 * reach the object through Update or a new Read. A curve has two line forms, a GL strip and a
 * polyline shape, and the shape leaves no feedback records.
 */
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "Figure/NebFile.h"
#include "FigureDoc.h"
#include "Foundation/ColorTable.h"
#include "Foundation/TempFiles.h"
#include "Scene/Curve2D.h"
#include "Scene/PixelCount.h"
#include "Scene/VertexFB.h"
#include "Shape/GLContext.h"

using namespace QOR;
using scene_test::FloatFigure;

namespace {

// Exposes the inherited state. m_vPtDisp and m_vErrDisp already have their full size after Read,
// but their window positions are meaningful only after Draw.
class CTestCurve : public CCurve2D {
public:
    using CCurve2D::m_fLim;
    using CCurve2D::m_vColorIdx;
    using CCurve2D::m_vErrDisp;
    using CCurve2D::m_vPtDisp;
    using CCurve2D::m_vX;
};

// m_vArrow holds arrow vectors in data units, while m_vArrowDisp holds the matching shapes in
// window pixels once Draw has run.
class CTestVectorMap : public CVectorMap2D {
public:
    using CVectorMap2D::m_fLim;
    using CVectorMap2D::m_vArrow;
    using CVectorMap2D::m_vArrowDisp;
    using CVectorMap2D::m_vColorIdx;
};

// The recorded line segments as pairs of window x.
std::vector<std::pair<float, float>> LineXs(const std::vector<float>& buf)
{
    std::vector<std::pair<float, float>> out;
    for (size_t k = 0; k < buf.size();) {
        // EXPECT_EQ reports a foreign token but does not stop the loop; the break does, because
        // the 15-float step is right for line records only.
        EXPECT_EQ(buf[k], CVertexFB::kLineTok);
        if (buf[k] != CVertexFB::kLineTok)
            break;
        // The first vertex starts right after the token and the second seven floats later, so
        // their x values are at k + 1 and k + 8.
        out.emplace_back(buf[k + 1], buf[k + 8]);
        k += 15;
    }
    return out;
}

const float kCurveIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float kCurveViewport[4] = {0, 0, 200, 100};
const float kCurveAmbient[4] = {0, 0, 0, 1};
const float kCurveLight[4] = {0, 0, 1, 0};

}  // namespace

TEST(Curve2D, ReadsValuesLimitsAndErrorBars)
{
    struct Case {
        const char* name;
        std::vector<float> x, y, z;
        bool ok;
        float lim[4];
    };
    // A z array of matching count gives the full length of each error bar, half of it on either
    // side: 3 - 1 = 2 and 5 + 1 = 6. A single point has no x extent, so its made x of 0 is widened
    // to -0.5 to 0.5. A wrong x count is refused, whereas a wrong z count only drops the error
    // bars.
    const Case cases[] = {
        {"x made", {}, {3, 5, 4}, {}, true, {0, 2, 3, 5}},
        {"x given", {-1, 7, 2}, {3, 5, 4}, {}, true, {-1, 7, 3, 5}},
        {"error bars widen y", {}, {3, 5, 4}, {2, 2, 2}, true, {0, 2, 2, 6}},
        {"other z count: no bars", {}, {3, 5, 4}, {2, 2}, true, {0, 2, 3, 5}},
        {"one bar of length 2 at 5", {}, {5}, {2}, true, {-0.5f, 0.5f, 4, 6}},
        {"x of another count", {1, 2}, {3, 5, 4}, {}, false, {}},
        {"no values", {1, 2}, {}, {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNebFile doc = FloatFigure(NebCurve, c.x, c.y, c.z);
        CTestCurve curve;
        ASSERT_EQ(curve.Read(0, doc), c.ok);
        if (!c.ok)
            continue;
        // Exact comparison works here because these limits are all representable as floats.
        for (int a = 0; a < 4; ++a)
            EXPECT_EQ(curve.m_fLim[a], c.lim[a]) << a;
        EXPECT_EQ(curve.m_vX.size(), c.y.size());
        EXPECT_EQ(curve.m_vPtDisp.size(), c.y.size());
        // Each error bar needs three lines, the bar itself and two caps.
        EXPECT_EQ(curve.m_vErrDisp.size(), c.z.size() == c.y.size() ? 3 * c.y.size() : 0);
    }
    CNebFile doc = FloatFigure(NebCurve, {}, {3, 5, 4}, {});
    CTestCurve curve;
    ASSERT_TRUE(curve.Read(0, doc));
    EXPECT_EQ(curve.m_vColorIdx, (std::vector<unsigned char>{0, 255, 128}));
    EXPECT_FALSE(curve.Read(1, doc));
    CNebFile bars = FloatFigure(NebBar2D, {}, {3, 5, 4}, {});
    EXPECT_FALSE(curve.Read(0, bars));
}

TEST(Curve2D, FeedbackRecordsThePlainLineOnly)
{
    SColorTable::Initialize();
    std::vector<float> x, y;
    // With identity matrices and a viewport 200 wide, window x is (x + 1) * 100, so the points 0
    // to 0.9 land at 100 to 190.
    for (int k = 0; k < 10; ++k) {
        x.push_back(k / 10.0f);
        y.push_back(float(k % 3) / 10);
    }
    CNebFile doc = FloatFigure(NebCurve, x, y, {});
    SNebInfo& info = doc.GetInfo(0);
    info.bShowEdge = true;
    info.nEdgeColorTable = 11;
    struct Case {
        int sample;
        std::vector<std::pair<float, float>> segments;
    };
    // The line joins points 0, n, 2n and so on. Step 3 uses points 0, 3, 6 and 9, hence three
    // segments; step 9 uses 0 and 9; step 10 leaves point 0 alone and so no segment.
    const Case cases[] = {
        {1, {{100, 110}, {110, 120}, {120, 130}, {130, 140}, {140, 150}, {150, 160}, {160, 170}, {170, 180}, {180, 190}}},
        {3, {{100, 130}, {130, 160}, {160, 190}}},
        {9, {{100, 190}}},
        {10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        info.nSample = c.sample;
        CTestCurve curve;
        ASSERT_TRUE(curve.Read(0, doc));
        std::vector<float> buf;
        CVertexFB::SetEnv(false, kCurveIdentity, kCurveIdentity, kCurveViewport, kCurveAmbient, kCurveLight, 1, 1, 1, &buf);
        curve.DrawFB(CSize2D<int>(200, 100));
        const auto got = LineXs(buf);
        ASSERT_EQ(got.size(), c.segments.size());
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_NEAR(got[k].first, c.segments[k].first, 1e-3);
            EXPECT_NEAR(got[k].second, c.segments[k].second, 1e-3);
        }
        // Each segment takes the table colour of its first point.
        if (!got.empty()) {
            // In a line record, red follows the token and x, y, z, which puts it at buf[4].
            const SColor first = SColorTable::ppCT[11][curve.m_vColorIdx[0]];
            EXPECT_NEAR(buf[4], first.r / 255.0f, 1e-6);
        }
    }

    // A line drawn as a 2-pixel polyline shape records nothing; nor does a single point.
    info.nSample = 1;
    info.nEdgeColorTable = -1;
    info.nLineWidth = 2;
    info.nLineStyle = 0;
    CTestCurve shaped;
    ASSERT_TRUE(shaped.Read(0, doc));
    EXPECT_TRUE(shaped.UsingLineDisp());
    std::vector<float> buf;
    CVertexFB::SetEnv(false, kCurveIdentity, kCurveIdentity, kCurveViewport, kCurveAmbient, kCurveLight, 1, 1, 1, &buf);
    shaped.DrawFB(CSize2D<int>(200, 100));
    EXPECT_TRUE(buf.empty());
    // Back at width 0 the curve returns to the GL line, so the flag must drop again on Update and
    // not only on Read.
    info.nLineWidth = 0;
    info.nLineStyle = 0;
    ASSERT_TRUE(shaped.Update(0, doc));
    EXPECT_FALSE(shaped.UsingLineDisp());
    // The environment still points at the empty buf, so anything recorded for the single point
    // would show up there.
    CNebFile lone = FloatFigure(NebCurve, {}, {5}, {});
    CTestCurve one;
    ASSERT_TRUE(one.Read(0, lone));
    one.DrawFB(CSize2D<int>(200, 100));
    EXPECT_TRUE(buf.empty());
    // Detaches the static environment from buf before the vector goes out of scope.
    CVertexFB::SetEnv(false, kCurveIdentity, kCurveIdentity, kCurveViewport, kCurveAmbient, kCurveLight, 1, 1, 1, nullptr);
}

namespace {

// A view of x0..x1 and y0..y1 over a 200 x 200 canvas.
void View(double x0, double x1, double y0, double y1)
{
    // glOrtho multiplies into the current matrix, so the identity is loaded first; otherwise views
    // would pile up from one call to the next.
    scene_test::StartFrame(200, 200);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(x0, x1, y0, y1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
}

// 50 pixels per data unit: x 0..4 and y 2..6.
void View50()
{
    View(0, 4, 2, 6);
}

// Writes the page once to a file and once to a string and requires both to match. Call it after
// Draw, since the shapes hold the window positions of the last Draw.
std::string EPSText(CGLObject* obj, const CSize2D<int>& canvas)
{
    QOR::Test::TempFolder folder("wexlo-scene");
    {
        // The inner block closes the stream, so the text is flushed to disk before the file is
        // read back.
        std::ofstream os(folder.Path("page.eps"));
        obj->WriteEPS(os, canvas);
    }
    std::string file = QOR::Test::ReadBytes(folder.WPath("page.eps"));
    std::ostringstream text;
    obj->WriteEPS(text, canvas);
    EXPECT_EQ(text.str(), file);   // any output stream takes the same page
    return file;
}

}  // namespace

TEST(Curve2D, DrawsMarkersErrorBarsAndLineInWindowPixels)
{
    if (!shape_test::MakeGLCurrent(200, 200))
        GTEST_SKIP() << "no OpenGL context";
    CNebFile doc = FloatFigure(NebCurve, {1, 3}, {5, 3}, {2, 2});
    SNebInfo& info = doc.GetInfo(0);
    info.bShowEdge = true;
    info.bShowPoint = true;
    info.nEdgeColorTable = -1;
    info.edgeRGB[0] = 1;
    info.edgeRGB[1] = info.edgeRGB[2] = 0;
    info.nLineWidth = 2;
    info.nLineStyle = 0;
    info.nPointColorTable = -1;
    info.pointRGB[0] = info.pointRGB[2] = 0;
    info.pointRGB[1] = 1;
    info.nPointStyle = 3;
    info.fPointSize = 6;
    CTestCurve curve;
    ASSERT_TRUE(curve.Read(0, doc));
    View50();
    curve.Draw(CSize2D<int>(200, 200));
    EXPECT_GT(scene_test::LitPixels(0, 0, 200, 200), 150);

    // The point (1, 5) is at window (50, 50) from the top-left corner; its bar runs 100 pixels
    // down to y = 4, the caps are 10 pixels wide.
    EXPECT_EQ(curve.m_vPtDisp[0].GetPoint(), CPt2D<double>(50, 50));
    // The three lines of point 0 are stored together: entry 0 is the bar, entry 1 a cap and entry
    // 2 the cap at the lower end, y = 100. Window y runs downwards, so the data value 6 at the top
    // of the view is y = 0.
    const CLine2D<double>& bar = curve.m_vErrDisp[0].m_Line;
    EXPECT_NEAR(bar.start.x, 50, 1e-3);
    EXPECT_NEAR(bar.start.y, 0, 1e-3);
    EXPECT_NEAR(bar.end.y, 100, 1e-3);
    EXPECT_NEAR(curve.m_vErrDisp[1].m_Line.end.x - curve.m_vErrDisp[1].m_Line.start.x, 10, 1e-9);
    EXPECT_NEAR(curve.m_vErrDisp[2].m_Line.start.y, 100, 1e-3);
    // Markers take pointRGB while error bars share edgeRGB with the line.
    EXPECT_EQ(curve.m_vPtDisp[1].GetColor(), SColor(0, 255, 0));
    EXPECT_EQ(curve.m_vErrDisp[0].GetColor(), SColor(255, 0, 0));

    const std::string eps = EPSText(&curve, CSize2D<int>(200, 200));
    // The page has to begin with this text, which rfind at position 0 tests. It moves the origin
    // up by the canvas height and flips y, because window y runs down and PostScript y runs up:
    // window y 50 becomes page y 150.
    EXPECT_EQ(eps.rfind("\ngsave\n0 200 tr\n1 -1 sl\n", 0), 0u) << eps;
    EXPECT_EQ(eps.substr(eps.size() - 9), "grestore\n");

    // The GL line strip alone still draws.
    info.bShowPoint = false;
    info.nEdgeColorTable = 11;
    // Width 0 together with a colour table selects the GL strip in place of the polyline shape.
    info.nLineWidth = 0;
    info.nClipDir = -1;
    ASSERT_TRUE(curve.Update(0, doc));
    View50();
    curve.Draw(CSize2D<int>(200, 200));
    EXPECT_GT(scene_test::LitPixels(0, 0, 200, 200), 50);
    // Neither edges nor points: nothing drawn, nothing written.
    info.bShowEdge = false;
    ASSERT_TRUE(curve.Update(0, doc));
    // A new frame is started so that the earlier strip cannot leave lit pixels behind.
    View50();
    curve.Draw(CSize2D<int>(200, 200));
    EXPECT_EQ(scene_test::LitPixels(0, 0, 200, 200), 0);
    EXPECT_EQ(EPSText(&curve, CSize2D<int>(200, 200)), "");
}

TEST(VectorMap2D, ReadsTheGridAndItsLengths)
{
    // Vectors are stored row by row, four to a row, so each row holds (0, 1) to (3, 1) with
    // lengths from 1 to the square root of 10.
    std::vector<float> u(12), v(12);
    for (int k = 0; k < 12; ++k) {
        u[size_t(k)] = float(k % 4);
        v[size_t(k)] = 1;
    }
    CNebFile doc = FloatFigure(NebVectorMap2D, u, v, {4, 3});
    CTestVectorMap map;
    ASSERT_TRUE(map.Read(0, doc));
    // The grid spans 0 to 4 and 0 to 3, and both directions are padded by one arrow length, 0.07 *
    // 3 = 0.21.
    const float lim[4] = {-0.21f, 4.21f, -0.21f, 3.21f};
    for (int a = 0; a < 4; ++a)
        EXPECT_NEAR(map.m_fLim[a], lim[a], 1e-6) << a;
    float lo = 0, hi = 0;
    map.GetMinMax(&lo, &hi);
    EXPECT_FLOAT_EQ(lo, 1);
    EXPECT_FLOAT_EQ(hi, std::sqrt(10.0f));
    EXPECT_EQ(map.m_vColorIdx[0], 0);
    EXPECT_EQ(map.m_vColorIdx[3], 255);
    // Arrows are 0.07 H long along the vector.
    EXPECT_NEAR(map.m_vArrow[0].x, 0, 1e-7);
    EXPECT_NEAR(map.m_vArrow[0].y, 0.21f, 1e-6);
    // A vector three times as wide still gets an arrow of 0.21: the length of a vector shows in
    // its colour index and not in its arrow.
    EXPECT_NEAR(std::hypot(map.m_vArrow[3].x, map.m_vArrow[3].y), 0.21, 1e-6);
    EXPECT_TRUE(map.m_vArrowDisp[5].m_bEndArrow);
    EXPECT_EQ(map.m_vArrowDisp[5].GetLineWidth(), 2);

    // All of one length: the range becomes one wide and every index 0; zero vectors get no arrow.
    CNebFile flat = FloatFigure(NebVectorMap2D, {0, 3, 0, 0}, {0, 4, 5, 0}, {2, 2});
    ASSERT_TRUE(map.Read(0, flat));
    // The lengths are 0, 5, 5 and 0, so zero vectors do count towards the minimum.
    map.GetMinMax(&lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 5);
    // Both vectors have length 5. Widening 5 to 5 into 5 to 6 leaves a nonzero range to divide by.
    CNebFile same = FloatFigure(NebVectorMap2D, {3, 0}, {4, 5}, {2, 1});
    ASSERT_TRUE(map.Read(0, same));
    map.GetMinMax(&lo, &hi);
    EXPECT_EQ(lo, 5);
    EXPECT_EQ(hi, 6);
    EXPECT_EQ(map.m_vColorIdx, (std::vector<unsigned char>{0, 0}));

    struct Refused { const char* name; size_t n; std::vector<float> z; };
    // In all but the first case the product of the sizes equals the vector count, for example 1.5
    // * 4 = 6 and -2 * -3 = 6, so comparing the product alone would accept them. The number of
    // sizes, and each size being a positive whole number, have to be checked too.
    const Refused refused[] = {
        {"11 vectors for 4 x 3", 11, {4, 3}},
        {"three sizes", 12, {4, 3, 1}},
        {"fractional grid", 6, {1.5f, 4}},
        {"negative grid", 6, {-2, -3}},
        {"no vectors", 0, {0, 0}},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        CNebFile bad = FloatFigure(NebVectorMap2D, std::vector<float>(r.n, 1), std::vector<float>(r.n, 1), r.z);
        EXPECT_FALSE(map.Read(0, bad));
    }
}

TEST(VectorMap2D, DrawsTheSampledArrows)
{
    if (!shape_test::MakeGLCurrent(200, 200))
        GTEST_SKIP() << "no OpenGL context";
    std::vector<float> u(12, 1), v(12, 0);
    u[7] = 0;   // a zero vector at (3, 1)
    CNebFile doc = FloatFigure(NebVectorMap2D, u, v, {4, 3});
    SNebInfo& info = doc.GetInfo(0);
    info.bShowEdge = true;
    info.nEdgeColorTable = -1;
    info.edgeRGB[0] = info.edgeRGB[1] = 0;
    info.edgeRGB[2] = 1;
    info.nSample = 2;
    CTestVectorMap map;
    ASSERT_TRUE(map.Read(0, doc));
    View50();
    // The canvas passed here differs from the 200 x 200 viewport on purpose: positions come from
    // the GL view, and the canvas enters only through the y flip and the arrowhead size.
    map.Draw(CSize2D<int>(800, 600));
    // Sample 2 visits (1, 1) and (3, 1), values 5 and 7; 7 is zero and draws nothing.
    for (int k = 0; k < 12; ++k) {
        const CLine2D<double>& line = map.m_vArrowDisp[size_t(k)].m_Line;
        if (k == 5) {
            EXPECT_NEAR(line.start.x, 50, 1e-3);
            EXPECT_NEAR(line.start.y, 600 + 50, 1e-3);   // canvas height 600, window y -50
            // The unit vector along x becomes an arrow of 0.21 data units, 10.5 pixels at 50
            // pixels per unit.
            EXPECT_NEAR(line.end.x - line.start.x, 0.21 * 50, 1e-3);
            EXPECT_NEAR(map.m_vArrowDisp[5].m_dArrowSize, std::sqrt(800.0 * 600) / 40, 1e-9);
            EXPECT_EQ(map.m_vArrowDisp[5].GetColor(), SColor(0, 0, 255));
        } else {
            // A zero-length line marks a grid point without an arrow, whether it was not sampled
            // or its vector is zero.
            EXPECT_EQ(line.start, line.end) << k;
        }
    }
    map.Draw(CSize2D<int>(100, 100));
    // The square root of 100 * 100 over 40 is 2.5, which is raised to the minimum head size of 3.
    EXPECT_EQ(map.m_vArrowDisp[5].m_dArrowSize, 3);

    info.nSample = 1;
    ASSERT_TRUE(map.Update(0, doc));
    // View50 starts at y = 2 and would cut off the lower rows, so a wider view is used to get the
    // whole grid into the pixel count.
    View(-1, 5, -1, 5);
    map.Draw(CSize2D<int>(200, 200));
    EXPECT_GT(scene_test::LitPixels(0, 0, 200, 200), 100);
    const std::string eps = EPSText(&map, CSize2D<int>(200, 200));
    EXPECT_EQ(eps.rfind("\ngsave\n0 200 tr\n1 -1 sl\n", 0), 0u);

    // With edges off a vector map has nothing to show, so both the picture and the page must be
    // empty, even though the previous Draw filled in arrows.
    info.bShowEdge = false;
    ASSERT_TRUE(map.Update(0, doc));
    View50();
    map.Draw(CSize2D<int>(200, 200));
    EXPECT_EQ(scene_test::LitPixels(0, 0, 200, 200), 0);
    EXPECT_EQ(EPSText(&map, CSize2D<int>(200, 200)), "");
}
