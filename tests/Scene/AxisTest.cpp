/*
 * Checks how a scene root follows its document: the list of figures, the limits, ticks and
 * colours, and then the drawn picture and the EPS page. Figures enter through SynNebFile, AddNeb
 * or ReplaceNeb and settings through Update, so a change made to the document shows in the scene
 * only after one of these calls. The first group of tests needs no OpenGL; the second makes a
 * context current first and skips itself if there is none. Where those tests look at matrices or
 * ticks, PrepareGLWorld comes after Update, because the viewport and the grid steps depend on the
 * canvas size.
 */
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "Figure/NebFile.h"
#include "Scene/Axis.h"
#include "Scene/GLState.h"
#include "Scene/SceneFactory.h"
#include "SceneTestObjects.h"
#include "Shape/GLContext.h"

using namespace QOR;
using namespace scene_test;

namespace {

// Figure type 2 (a 2D curve) and 3 (a 3D height map) get test boxes; type 9 a plate-like box.
void RegisterTestClasses()
{
    // Tests call this themselves, so that one run on its own finds the same classes as in a full
    // run.
    RegisterSceneClass(NebCurve, &MakeSceneObject<Box<2>>, &IsSceneObject<Box<2>>, &SceneObjectLayersOf<Box<2>>);
    RegisterSceneClass(NebHeightMap, &MakeSceneObject<Box<3>>, &IsSceneObject<Box<3>>, &SceneObjectLayersOf<Box<3>>);
    RegisterSceneClass(NebPlate, &MakeSceneObject<CTestPlate>, &IsSceneObject<CTestPlate>,
                       &SceneObjectLayersOf<CTestPlate>);
}

void AddFigure(CNebFile* doc, int type, const std::string& name)
{
    SNebHeader h;
    h.nNebType = type;
    h.nNebCount = 1;
    h.nXCount = 1;
    h.nXType = 7;
    // The macro returns from this helper only, which is possible because it returns void; the
    // calling test carries on.
    ASSERT_GE(doc->AddNeb(h), 0);
    // The new figure is the last in the document. Its name matters: the tests use "bad" for a
    // figure that cannot be read.
    doc->GetInfo(doc->NebCount() - 1).name = name;
}

template <class T>
bool IsA(const CGLObject* p)
{
    // Also true for classes derived from T; a null pointer gives false.
    return dynamic_cast<const T*>(p) != nullptr;
}

// A document whose three axes have fixed limits.
CNebFile FixedLimitsDoc(float x0, float x1, float y0, float y1, float z0, float z1)
{
    CNebFile doc;
    const float lim[6] = {x0, x1, y0, y1, z0, z1};
    for (int k = 0; k < 3; ++k) {
        doc.EnableAutoLimit(k, false);
        // The array holds low and high in pairs: axis 1 takes elements 2 and 3, y0 and y1.
        doc.SetLimits(k, lim[2 * k], lim[2 * k + 1]);
    }
    // Parallel projection, free aspect and zero angles keep each axis independent, so that window
    // positions can be worked out by hand.
    doc.GetSharedInfo().bOrthoProj = true;
    doc.GetSharedInfo().bFixedAspect = false;
    for (float& a : doc.GetSharedInfo().viewAngle)
        a = 0;
    return doc;
}

}  // namespace

TEST(SceneRoot, TreeFollowsTheDocumentAndKeepsUnreadableFigures)
{
    RegisterTestClasses();
    CNebFile doc;
    AddFigure(&doc, NebCurve, "a");
    AddFigure(&doc, NebCurve, "bad");
    AddFigure(&doc, NebHeightMap, "c");
    // No class is registered for type 77, a different failure from the "bad" figure, whose type is
    // known.
    AddFigure(&doc, 77, "unknown type");
    CAxis root;
    testing::internal::CaptureStderr();
    root.SynNebFile(&doc);
    const std::string log = testing::internal::GetCapturedStderr();
    // Nothing the user loaded disappears: each figure keeps its place, child i stays figure i.
    ASSERT_EQ(doc.NebCount(), 4);
    ASSERT_EQ(root.GetChildCount(), 4);
    EXPECT_TRUE(IsA<Box<2>>(root.GetChild(0)));
    EXPECT_TRUE(IsA<CSkippedFigure>(root.GetChild(1)));
    EXPECT_TRUE(IsA<Box<3>>(root.GetChild(2)));
    EXPECT_TRUE(IsA<CSkippedFigure>(root.GetChild(3)));
    // The box of figure 2 has its centre at x = 6 and that of figure 4, further down, at 12: three
    // units per index. A child built from the wrong figure would stand elsewhere.
    EXPECT_EQ(root.GetChild(2)->BoundingCube().Center().x, 6.0f);
    // Messages count figures from 1, so index 1 is reported as figure 2 and index 3 as figure 4.
    EXPECT_NE(log.find("[CAxis::InsertNeb] Figure 2 cannot be read"), std::string::npos) << log;
    EXPECT_NE(log.find("[CAxis::InsertNeb] Figure 4 of type 77 cannot be shown"), std::string::npos) << log;
    EXPECT_EQ(root.GetChild(0)->GetParent(), &root);
    EXPECT_TRUE(root.Has3DNeb());

    // Limits: the union of the boxes x -0.5..6.5, y and z -0.5..0.5.
    EXPECT_EQ(root.GetLimits()[0], -1.0f);
    EXPECT_EQ(root.GetLimits()[1], 7.0f);
    EXPECT_FLOAT_EQ(root.GetLimits()[2], -0.6f);
    EXPECT_FLOAT_EQ(root.GetLimits()[3], 0.6f);

    // ReplaceNeb at the child count does nothing; a figure that no longer reads is kept, not shown.
    root.ReplaceNeb(4, &doc);
    EXPECT_EQ(root.GetChildCount(), 4);
    doc.GetInfo(0).name = "bad";
    testing::internal::CaptureStderr();
    // The scene reads the figure again only on this call; renaming it in the document did not
    // touch child 0.
    root.ReplaceNeb(0, &doc);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[CAxis::ReplaceNeb]"), std::string::npos);
    EXPECT_EQ(doc.NebCount(), 4);
    EXPECT_TRUE(IsA<CSkippedFigure>(root.GetChild(0)));

    AddFigure(&doc, NebCurve, "e");
    // AddNeb takes the figure just appended, so the document has to grow first.
    root.AddNeb(&doc);
    ASSERT_EQ(root.GetChildCount(), 5);
    EXPECT_EQ(root.GetChild(4)->BoundingCube().Center().x, 12.0f);

    // Fixed limits come from the document; ExportAutoLimitsTicks writes the automatic ones back.
    doc.EnableAutoLimit(0, false);
    doc.SetLimits(0, 1, 2);
    root.Update(0, doc);
    EXPECT_EQ(root.GetLimits()[0], 1.0f);
    EXPECT_EQ(root.GetLimits()[1], 2.0f);
    root.ExportAutoLimitsTicks(&doc);
    float lo = 0, hi = 0;
    doc.GetLimits(1, &lo, &hi);
    // Axis 1 is still automatic, so its computed limits reach the document, while the fixed 1 of
    // axis 0 must survive the export.
    EXPECT_FLOAT_EQ(lo, -0.6f);
    EXPECT_FLOAT_EQ(hi, 0.6f);
    doc.GetLimits(0, &lo, &hi);
    EXPECT_EQ(lo, 1.0f);

    // A copy takes the settings, not the objects.
    const CAxis copy(root);
    EXPECT_EQ(copy.GetChildCount(), 0);
    EXPECT_EQ(copy.GetLimits()[0], 1.0f);
    EXPECT_FALSE(copy.IsAutoLimit(0));
}

TEST(SceneRoot, Has3DNebAndEmptyScenes)
{
    RegisterTestClasses();
    CAxis root;
    EXPECT_FALSE(root.Has3DNeb());
    // With nothing to measure, each axis falls back to -1..1.
    root.CalcAxisLimits();
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(root.GetLimits()[2 * k], -1.0f);
        EXPECT_EQ(root.GetLimits()[2 * k + 1], 1.0f);
    }
    root.AddChild(new Box<2>(CCube<float>(0, 0, 0, 1, 1, 1)));
    root.AddChild(new CSkippedFigure);
    // Neither a flat figure nor a placeholder makes the scene three-dimensional; the plate added
    // next does.
    EXPECT_FALSE(root.Has3DNeb());
    root.AddChild(new CTestPlate);
    EXPECT_TRUE(root.Has3DNeb());
}

TEST(SceneRoot, SettingsFromTheDocument)
{
    CNebFile doc;
    CSharedInfo& s = doc.GetSharedInfo();
    s.lightAngle[0] = 0.3f;
    s.lightAngle[1] = 0.4f;
    s.axisRGB[0] = 0.5f;
    s.axisRGB[1] = 1.0f;
    s.axisRGB[2] = 0.999f;
    s.ambient[0] = 0.25f;
    doc.SetTitle(1, "Height (mm)");
    doc.EnableAutoTick(2, false);
    doc.SetTicks(2, ";low;high;");
    CAxis root;
    root.Update(0, doc);
    // The first angle is measured from the y axis and the second turns around it. The last
    // component 0 makes it a direction and not a position in OpenGL.
    EXPECT_FLOAT_EQ(root.GetLightPos()[0], std::sin(0.3f) * std::sin(0.4f));
    EXPECT_FLOAT_EQ(root.GetLightPos()[1], std::cos(0.3f));
    EXPECT_FLOAT_EQ(root.GetLightPos()[2], std::sin(0.3f) * std::cos(0.4f));
    EXPECT_EQ(root.GetLightPos()[3], 0.0f);
    EXPECT_EQ(root.GetAmbient()[0], 0.25f);
    const SColor c = root.GetTitle(0).GetColor();
    // Fractions are cut and not rounded: 0.5 * 255 = 127.5 gives 127 and 0.999 * 255 = 254.7 gives
    // 254.
    EXPECT_EQ(int(c.r), 127);
    EXPECT_EQ(int(c.g), 255);
    EXPECT_EQ(int(c.b), 254);
    EXPECT_EQ(root.GetTitle(1).GetText().utf8_string(), "Height (mm)");
    // The semicolons at both ends produce no empty labels.
    EXPECT_EQ(root.GetTickLabels(2), (std::vector<std::string>{"low", "high"}));
    // Without automatic ticks the step divides the range by the gaps between the labels.
    EXPECT_FLOAT_EQ(root.GetGridStep(2), 2.0f);  // limits -1..1
}

TEST(SceneRoot, AutoLimits)
{
    struct Case { float a, b, lo, hi; const char* message; };
    // Each row has the data range, the expected limits and the exact message. Limits go outwards
    // to round values: -0.5..12.5 becomes -2..14. Around 1000 a range of 0.0005 is too narrow and
    // is widened to 0.1 on either side; a huge one is cut to a tenth of the largest float. A NaN
    // gives -1..1 without a message.
    const Case cases[] = {
        {0.13f, 7.9f, 0, 8, ""},
        {0.13f, 2.3f, 0, 2.4f, ""},
        {5, 5, 5, 6, ""},  // b becomes a + 1
        {-0.5f, 12.5f, -2, 14, ""},
        {1000, 1000.0005f, 999.9f, 1000.1f, "[CAxis::CalcAutoLimits] Data range too small.\n"},
        {-3e38f, 3e38f, -3.4028235e37f, 3.4028235e37f, "[CAxis::CalcAutoLimits] Data range too large.\n"},
        {NAN, 1, -1, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
        float lo = 0, hi = 0;
        testing::internal::CaptureStderr();
        CAxis::CalcAutoLimits(c.a, c.b, &lo, &hi);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        // The fixed part of the tolerance is needed where the expected limit is 0, the relative
        // part where it is near 3e37.
        EXPECT_NEAR(lo, c.lo, std::fabs(c.lo) * 1e-6f + 1e-6f);
        EXPECT_NEAR(hi, c.hi, std::fabs(c.hi) * 1e-6f + 1e-6f);
    }
}

TEST(SceneRoot, NiceGridSteps)
{
    const CAxis root;
    struct Case { float range; int n; float step; };
    // The range divided by n is rounded up to a round step: 0.9 / 8 = 0.1125 becomes 0.2 and 30 /
    // 2 = 15 becomes 20. A count of 0 does not divide by zero: 95 still gives 100. Empty, negative
    // and infinite ranges give step 0.
    const Case cases[] = {{8, 8, 1}, {0.9f, 8, 0.2f}, {7.77f, 1, 10}, {95, 0, 100}, {30, 2, 20},
                          {0, 5, 0}, {-4, 2, 0}, {INFINITY, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        EXPECT_FLOAT_EQ(root.CalcGridStep(c.range, c.n), c.step);
    }
}

TEST(SceneRoot, AxisFrameFollowsTheViewingAngles)
{
    using P = CPt3D<float>;
    struct Case { float q, t; std::vector<P> v; };
    // Limits x 0..1, y 2..3, z 4..5.
    const Case cases[] = {
        {0.5f, 0.3f, {P(0, 3, 5), P(0, 2, 5), P(0, 2, 4), P(1, 2, 4)}},
        {-0.5f, 0.3f, {P(0, 3, 5), P(0, 2, 5), P(1, 2, 5), P(1, 2, 4)}},
        {0.5f, -0.3f, {P(0, 3, 4), P(0, 2, 4), P(1, 2, 4), P(1, 2, 5)}},
        {0.5f, -2.0f, {P(1, 3, 4), P(1, 2, 4), P(1, 2, 5), P(0, 2, 5)}},
        {-0.5f, 2.0f, {P(1, 3, 5), P(1, 2, 5), P(1, 2, 4), P(0, 2, 4)}},
        {0.5f, 4.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.q) + " " + std::to_string(c.t));
        CNebFile doc = FixedLimitsDoc(0, 1, 2, 3, 4, 5);
        doc.GetSharedInfo().viewAngle[0] = c.q;
        doc.GetSharedInfo().viewAngle[1] = c.t;
        CAxis root;
        root.Update(0, doc);
        const std::vector<P> v = root.AxisVertices();
        ASSERT_EQ(v.size(), c.v.size());
        for (size_t k = 0; k < v.size(); ++k) {
            // Exact comparison works because the corners are the limits themselves, with nothing
            // computed.
            EXPECT_EQ(v[k].x, c.v[k].x);
            EXPECT_EQ(v[k].y, c.v[k].y);
            EXPECT_EQ(v[k].z, c.v[k].z);
        }
    }
}

// ---------------------------------------------------------------- with an OpenGL context

TEST(SceneRootGL, ViewportProjectionAndStoredMatrices)
{
    if (!shape_test::MakeGLCurrent(256, 256))
        GTEST_SKIP() << "no OpenGL context";
    RegisterTestClasses();
    CNebFile doc = FixedLimitsDoc(0, 8, -1, 1, -1, 1);
    CAxis root;
    root.Update(0, doc);
    float mv[16], pj[16], vp[4];
    root.PrepareGLWorld(CSize2D<int>(600, 500));
    root.GetEnv(mv, pj, vp);
    // The margins are 26 pixels on the left and 25 at the bottom; the rest of the 600 x 500 canvas
    // is the viewport, 574 x 475.
    const float expectVp[4] = {26, 25, 574, 475};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(vp[k], expectVp[k]);
    // Scale (1/8, 1/2, -1/2) after moving the limit centre (4, 0, 0) to the origin.
    const float expectMv[16] = {0.125f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, -0.5f, 0, -0.5f, 0, 0, 1};
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(mv[k], expectMv[k], 1e-6f) << k;
    // The parallel view reaches 0.85 to either side and 0.87 up and down, in units of the limit
    // box.
    EXPECT_NEAR(pj[0], 1 / 0.85f, 1e-5f);
    EXPECT_NEAR(pj[5], 1 / 0.87f, 1e-5f);
    EXPECT_NEAR(pj[10], -1, 1e-6f);
    // The far corner of the X axis: x 0.5 in the limit box.
    const CPt3D<float> w = GetWinCoord(8, -1, -1, mv, pj, vp);
    // From -1..1 to pixels: 0.5 / 0.85 = 0.588, then (0.588 + 1) / 2 * 574 + 26 is about 481.8.
    EXPECT_NEAR(w.x, (0.5f / 0.85f + 1) / 2 * 574 + 26, 1e-3f);
    EXPECT_NEAR(w.y, (-0.5f / 0.87f + 1) / 2 * 475 + 25, 1e-3f);
    const CPt2D<int> pos = GetWinPos(CPt3D<float>(0, 1, 1), mv, pj, vp);
    // Positions go to the nearest pixel: y works out at 398.99 and must become 399, where cutting
    // would give 398.
    EXPECT_EQ(pos.x, std::lround((-0.5f / 0.85f + 1) / 2 * 574 + 26));
    EXPECT_EQ(pos.y, std::lround((0.5f / 0.87f + 1) / 2 * 475 + 25));

    // Fixed aspect: the shorter side grows by half the difference at each end.
    doc.GetSharedInfo().bFixedAspect = true;
    root.Update(0, doc);
    root.PrepareGLWorld(CSize2D<int>(600, 500));
    root.GetEnv(mv, pj, vp);
    // The sides differ by 574 - 475 = 99, half of which is 49 in whole pixels, so the bottom moves
    // from 25 to -24.
    const float expectFixed[4] = {26, -24, 574, 574};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(vp[k], expectFixed[k]);
    EXPECT_NEAR(mv[0], 0.125f, 1e-6f);
    // With a fixed aspect the longest range, 8 in x, sets the scale for y as well; before, y had
    // 1/2.
    EXPECT_NEAR(mv[5], 0.125f, 1e-6f);

    // Only 2D plots: the narrower orthographic box; one 3D object switches back.
    root.AddChild(new Box<2>(CCube<float>(0, 0, 0, 1, 1, 1)));
    root.PrepareGLWorld(CSize2D<int>(600, 500));
    root.GetEnv(mv, pj, vp);
    // The flat view spans -0.6 to 0.58, a width of 1.18. It is not centred, hence the small shift
    // in element 12.
    EXPECT_NEAR(pj[0], 2 / 1.18f, 1e-5f);
    EXPECT_NEAR(pj[12], -(0.58f - 0.6f) / 1.18f, 1e-5f);
    root.AddChild(new Box<3>(CCube<float>(0, 0, 0, 1, 1, 1)));
    root.PrepareGLWorld(CSize2D<int>(600, 500));
    root.GetEnv(mv, pj, vp);
    EXPECT_NEAR(pj[0], 1 / 0.85f, 1e-5f);

    // Perspective: the frustum and the step back by 2.
    doc.GetSharedInfo().bOrthoProj = false;
    root.Update(0, doc);
    root.PrepareGLWorld(CSize2D<int>(600, 500));
    root.GetEnv(mv, pj, vp);
    EXPECT_NEAR(pj[0], 2.0f, 1e-5f);
    // Element 11 is -1 only in a perspective matrix, where it makes the divisor grow with the
    // distance.
    EXPECT_NEAR(pj[11], -1.0f, 1e-6f);
    EXPECT_NEAR(mv[14], -2.0f, 1e-6f);
}

TEST(SceneRootGL, TicksGridsAndTitleLayout)
{
    if (!shape_test::MakeGLCurrent(256, 256))
        GTEST_SKIP() << "no OpenGL context";
    // A canvas 740 wide puts the X axis about 419 pixels long on screen: eight 50-pixel pieces.
    const CSize2D<int> canvas(740, 500);
    CNebFile doc = FixedLimitsDoc(0, 8, -1, 1, -1, 1);
    CAxis root;
    root.Update(0, doc);
    root.PrepareGLWorld(canvas);
    // Eight pieces over a range of 8 give a step of 1.
    EXPECT_FLOAT_EQ(root.GetGridStep(0), 1.0f);
    root.GetTitleTickInfo(canvas);
    EXPECT_EQ(root.GetTickLabels(0), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8"}));
    // Y -1..1: the middle label is a plain 0.
    const std::vector<std::string>& yLabels = root.GetTickLabels(1);
    ASSERT_FALSE(yLabels.empty());
    // A zero reached by inexact steps could print as something like 1e-17; this check and the
    // search for an 'e' below rule that out.
    EXPECT_NE(std::find(yLabels.begin(), yLabels.end(), "0"), yLabels.end());
    for (const std::string& label : yLabels)
        EXPECT_EQ(label.find('e'), std::string::npos) << label;
    // Tick texts stand at their window positions, y counted from the top.
    float mv[16], pj[16], vp[4];
    root.GetEnv(mv, pj, vp);
    ASSERT_EQ(root.GetTickTexts(0).size(), 9u);
    for (int i = 0; i < 9; ++i) {
        const CPt3D<float> w = GetWinCoord(float(i), -1, -1, mv, pj, vp);
        EXPECT_NEAR(root.GetTickTexts(0)[i].GetRefPos().x, w.x, 1e-3);
        // OpenGL counts window y from the bottom and texts from the top, so y is taken from the
        // canvas height of 500.
        EXPECT_NEAR(root.GetTickTexts(0)[i].GetRefPos().y, 500 - w.y, 1e-3);
    }

    // Grid lines fall on the multiples of the step and on both limits.
    doc = FixedLimitsDoc(0, 0.9f, -1, 1, -1, 1);
    root.Update(0, doc);
    root.PrepareGLWorld(canvas);
    EXPECT_FLOAT_EQ(root.GetGridStep(0), 0.2f);
    const std::vector<CPt3D<float>> ends = root.GridLines(0);
    // Five multiples of 0.2 and the upper limit 0.9, which is not a multiple, make six positions
    // with four points each.
    ASSERT_EQ(ends.size(), 6u * 4);
    const float at[6] = {0, 0.2f, 0.4f, 0.6f, 0.8f, 0.9f};
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(ends[4 * i + k].x, at[i], 1e-6f);

    // Far from the origin a float sum of steps would stall (1e8 + 2 is 1e8 in float); the ticks
    // are counted, so they end.
    doc = FixedLimitsDoc(1e8f, 1e8f + 16, -1, 1, -1, 1);
    root.Update(0, doc);
    root.PrepareGLWorld(canvas);
    EXPECT_FLOAT_EQ(root.GetGridStep(0), 2.0f);
    root.GetTitleTickInfo(canvas);
    // A range of 16 in steps of 2 has eight gaps and so nine ticks.
    EXPECT_EQ(root.GetTickLabels(0).size(), 9u);
    EXPECT_EQ(root.GridLines(0).size(), 9u * 4);

    // Labels of the document: three on 0..10 stand at 0, 5 and 10.
    doc = FixedLimitsDoc(0, 10, -1, 1, -1, 1);
    doc.EnableAutoTick(0, false);
    doc.SetTicks(0, ";a;b;c;");
    root.Update(0, doc);
    root.PrepareGLWorld(canvas);
    // Three labels leave two gaps: 10 / 2 = 5.
    EXPECT_FLOAT_EQ(root.GetGridStep(0), 5.0f);
    root.GetTitleTickInfo(canvas);
    root.GetEnv(mv, pj, vp);
    ASSERT_EQ(root.GetTickTexts(0).size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(root.GetTickTexts(0)[i].GetText().utf8_string(), std::string(1, char('a' + i)));
        EXPECT_NEAR(root.GetTickTexts(0)[i].GetRefPos().x, GetWinCoord(5.0f * i, -1, -1, mv, pj, vp).x, 1e-3);
    }

    // Layout with a measure of 30 x 12 pixels for every text, viewed from the front (Y angle 0).
    SetSceneTextMeasure([](const CTextDisp&, double* w, double* h) {
        *w = 30;
        *h = 12;
        return true;
    });
    // The fixed measure must be in place before the layout. The positions are copied first,
    // because LayoutTitleTick moves the texts where they stand.
    root.GetTitleTickInfo(canvas);
    const CPt2D<double> xTitle = root.GetTitle(0).GetRefPos(), yTitle = root.GetTitle(1).GetRefPos();
    const CPt2D<double> zTick = root.GetTickTexts(2).at(0).GetRefPos();
    root.LayoutTitleTick(canvas);
    // The measure is shared by all scenes, so it is taken out again before later tests run.
    SetSceneTextMeasure(nullptr);
    // hy = 500 / 100; the Y title moves left by 740 / 100 + 5 + 30 + 15.
    EXPECT_EQ(root.GetTitle(0).GetRefPos().x, xTitle.x);
    // Down by the text height 12, by hy = 5 and by another 5, as y counts from the top.
    EXPECT_EQ(root.GetTitle(0).GetRefPos().y, xTitle.y + 12 + 5 + 5);
    // In whole pixels 740 / 100 is 7, so the shift is 7 + 5 + 30 + 15 = 57.
    EXPECT_EQ(root.GetTitle(1).GetRefPos().x, yTitle.x - 57);
    EXPECT_EQ(root.GetTickTexts(0)[0].GetHorAlign(), HorAlignCenter);
    EXPECT_EQ(root.GetTickTexts(1).at(0).GetHorAlign(), HorAlignRight);
    EXPECT_EQ(root.GetTickTexts(2)[0].GetRefPos().x, zTick.x + 5);
    EXPECT_EQ(root.GetTickTexts(2)[0].GetHorAlign(), HorAlignLeft);
}

TEST(SceneRootGL, DrawsAxesAndObjects)
{
    const int size = 200;
    if (!shape_test::MakeGLCurrent(size, size))
        GTEST_SKIP() << "no OpenGL context";
    RegisterTestClasses();
    CNebFile doc;
    doc.GetSharedInfo().bAxis = true;
    const float black[3] = {0, 0, 0};
    doc.SetAxisColor(black);
    for (float& a : doc.GetSharedInfo().viewAngle)
        a = 0;
    doc.GetSharedInfo().bOrthoProj = true;
    CAxis root;
    root.AddChild(new Box<3>(CCube<float>(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f)));
    root.Update(0, doc);

    auto render = [&](int* red, int* dark) {
        // Drawing with axes may leave another depth range behind; the check at the end of the test
        // needs it to start from 0..1.
        glDepthRange(0, 1);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        root.Draw(CSize2D<int>(size, size));
        glFinish();
        std::vector<unsigned char> px(size * size * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        *red = *dark = 0;
        for (size_t i = 0; i < px.size(); i += 4) {
            // The wide gaps between the thresholds leave blended edge pixels out of both counts.
            if (px[i] > 200 && px[i + 1] < 60 && px[i + 2] < 60)
                ++*red;
            else if (px[i] < 80 && px[i + 1] < 80 && px[i + 2] < 80)
                ++*dark;
        }
    };
    int red = 0, dark = 0;
    render(&red, &dark);
    // The face covers 1/1.2 of the limit box, which covers 1/1.7 of the 178-pixel viewport.
    const double side = 178 / 1.2 / 1.7, sideY = 178 / 1.2 / 1.74;
    EXPECT_NEAR(red, side * sideY, 0.1 * side * sideY);
    EXPECT_GT(dark, 100);  // the axis frame and the dashed grids

    doc.GetSharedInfo().bAxis = false;
    root.Update(0, doc);
    render(&red, &dark);
    EXPECT_NEAR(red, side * sideY, 0.1 * side * sideY);
    EXPECT_EQ(dark, 0);
    // The start value -1 makes sure that a query which writes nothing cannot pass for 0.
    float range[2] = {-1, -1};
    glGetFloatv(GL_DEPTH_RANGE, range);
    EXPECT_EQ(range[0], 0.0f);  // left alone without axes
}

TEST(SceneRootGL, EpsPage)
{
    if (!shape_test::MakeGLCurrent(256, 256))
        GTEST_SKIP() << "no OpenGL context";
    CNebFile doc = FixedLimitsDoc(-1, 1, -1, 1, -1, 1);
    doc.GetSharedInfo().bAxis = false;
    CAxis root;
    root.AddChild(new Box<3>(CCube<float>(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f)));
    root.Update(0, doc);
    const CSize2D<int> canvas(300, 200);
    std::ostringstream os;
    root.WriteEPS(os, canvas);
    // The buffer pointer is static and outlives the call, so it has to be cleared once the page is
    // written.
    EXPECT_EQ(CVertexFB::s_pvBuf, nullptr);
    float mv[16], pj[16], vp[4];
    // WriteEPS leaves the matrices it used for this canvas, so the expected corners can be
    // computed without another PrepareGLWorld.
    root.GetEnv(mv, pj, vp);
    std::ostringstream expect;
    expect << "0 lw\n1 0 0 sc\n";
    const float h = 0.5f;
    // The expected page has one face, the one at z = -h; z is mirrored in the view, which puts
    // this side nearest the viewer.
    const CPt3D<float> c[4] = {GetWinCoord(-h, -h, -h, mv, pj, vp), GetWinCoord(h, -h, -h, mv, pj, vp),
                               GetWinCoord(h, h, -h, mv, pj, vp), GetWinCoord(-h, h, -h, mv, pj, vp)};
    expect << c[0].x << ' ' << c[0].y << " mt\n" << c[1].x << ' ' << c[1].y << " lt\n" << c[2].x << ' ' << c[2].y
           << " lt\n" << c[3].x << ' ' << c[3].y << " lt cp fi\n";
    // Both streams use the default number format, so the texts match only if the coordinates agree
    // in all printed digits.
    EXPECT_EQ(os.str(), expect.str());

    // With axes: the frame, dashed grids and the text block in top-left coordinates.
    doc.GetSharedInfo().bAxis = true;
    const float blue[3] = {0, 0, 1};
    doc.SetAxisColor(blue);
    root.Update(0, doc);
    // The titles and tick labels go to a stream of any kind (a file being replaced, here a string),
    // without a complaint.
    std::ostringstream withAxis;
    testing::internal::CaptureStderr();
    root.WriteEPS(withAxis, canvas);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const std::string page = withAxis.str();
    EXPECT_EQ(page.rfind("0 lw\n0 0 1 sc\n", 0), 0u) << page;
    const size_t dash = page.find("[2 6] 0 setdash\n"), undash = page.find("[] 0 setdash\n");
    ASSERT_NE(dash, std::string::npos);
    ASSERT_NE(undash, std::string::npos);
    EXPECT_NE(page.substr(0, dash).find(" lt st\n"), std::string::npos);  // the axis strip
    // The dash command is itself 16 characters long, so a distance above 20 means that something
    // is drawn between the two.
    EXPECT_GT(undash, dash + 20);                                         // grid lines between
    // The origin moves up by the canvas height and y is mirrored: a text at y = 30 lands at 170 on
    // the page.
    EXPECT_NE(page.find("gsave\n0 200 tr\n1 -1 sl\n"), std::string::npos);
    EXPECT_NE(page.find("grestore\n"), std::string::npos);
    EXPECT_NE(page.find(" cp fi\n"), std::string::npos);
}
