/*
 * Exercises the view arithmetic on bare rectangles and documents, without opening a window. The
 * functions change the rectangle, step or document passed by pointer, and those that can refuse a
 * change return false and leave their input alone. Most tests keep working on the same object, so
 * an expected value often builds on the calls before it and reordering them changes the results.
 * Angles are in radians, and the viewport is measured in fractions of the client area.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "Figure/NebFile.h"
#include "Neb/NebViewState.h"

using QOR::CCube;
using QOR::CNebFile;
using QOR::CPt2D;
using QOR::CPt3D;
using QOR::CRect;
using QOR::CSize2D;

namespace {

// These sizes make pixel fractions simple: 60 of 600 and 50 of 500 are both 0.1. The viewport
// limit is far larger than any size reached with it here, so it never causes a refusal.
const CSize2D<int> kClient(600, 500);
const CSize2D<int> kMaxViewport(16384, 16384);
constexpr double kViewPi = 3.14159265358979323846;

CNebFile HeightMapDoc()
{
    CNebFile doc;
    const float heights[4] = {0, 1, 2, 3};
    EXPECT_TRUE(doc.ReadHMap(heights, 2, 2));
    return doc;
}

}  // namespace

TEST(ViewState, ZoomStepsReturnExactlyToNormalScale)
{
    CRect<float> r(0, 0, 1, 1);
    // Each step multiplies the extent by 1.1, so seven steps reach about 1.95. Going back must
    // count as normal scale despite float rounding along the way.
    for (int k = 0; k < 7; ++k)
        ASSERT_TRUE(ChangeScale(&r, 1, kClient, kMaxViewport));
    EXPECT_FALSE(IsNormalScale(r));
    for (int k = 0; k < 7; ++k)
        ASSERT_TRUE(ChangeScale(&r, -1, kClient, kMaxViewport));
    EXPECT_TRUE(IsNormalScale(r));

    // Out from 1 : 1 until the mean extent is at most 0.6.
    const float extents[] = {0.9091f, 0.8264f, 0.7513f, 0.6830f, 0.6209f, 0.5645f};
    for (float e : extents) {
        ASSERT_TRUE(ChangeScale(&r, -1, kClient, kMaxViewport));
        EXPECT_NEAR(r.right - r.left, e, 1e-4f);
    }
    EXPECT_TRUE(IsMinScale(r));
    const CRect<float> before = r;
    EXPECT_FALSE(ChangeScale(&r, -1, kClient, kMaxViewport));
    EXPECT_EQ(r, before);
    // A direction of 0 returns to normal scale from any zoom reached here, the minimum included.
    ASSERT_TRUE(ChangeScale(&r, 0, kClient, kMaxViewport));
    EXPECT_TRUE(IsNormalScale(r));

    // In is refused once 1.05 times the extent would pass the GL limit.
    CRect<float> big(0, 0, 1, 1);
    // 1000 pixels times 1.05 is 1050, which passes a limit of 1040 but fits within 1060.
    EXPECT_TRUE(IsMaxScale(big, CSize2D<int>(1000, 500), CSize2D<int>(1040, 4096)));
    EXPECT_FALSE(ChangeScale(&big, 1, CSize2D<int>(1000, 500), CSize2D<int>(1040, 4096)));
    EXPECT_TRUE(ChangeScale(&big, 1, CSize2D<int>(1000, 500), CSize2D<int>(1060, 4096)));
}

TEST(ViewState, ViewportEdgesMoveByOneHundredth)
{
    struct Case {
        int code;
        CRect<float> after;
    };
    // Odd and even codes pair up per edge: 1 and 2 move the left edge out and in, 3 and 4 the
    // right, 5 and 6 the bottom, 7 and 8 the top. Code 9 succeeds and gives the whole rectangle.
    const Case cases[] = {
        {1, {-0.01f, 0, 1, 1}}, {2, {0.01f, 0, 1, 1}}, {3, {0, 0, 1.01f, 1}}, {4, {0, 0, 0.99f, 1}},
        {5, {0, 0, 1, 1.01f}},  {6, {0, 0, 1, 0.99f}}, {7, {0, -0.01f, 1, 1}}, {8, {0, 0.01f, 1, 1}},
        {9, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CRect<float> r(0, 0, 1, 1);
        EXPECT_TRUE(ChangeROI(&r, c.code, kClient, kMaxViewport));
        EXPECT_FLOAT_EQ(r.left, c.after.left);
        EXPECT_FLOAT_EQ(r.top, c.after.top);
        EXPECT_FLOAT_EQ(r.right, c.after.right);
        EXPECT_FLOAT_EQ(r.bottom, c.after.bottom);
    }
    // The width of 0.005 is less than one step of 0.01, so moving either edge inward would make
    // them cross. Both moves are refused and the rectangle stays as it was.
    CRect<float> thin(0.5f, 0, 0.505f, 1);
    EXPECT_FALSE(ChangeROI(&thin, 2, kClient, kMaxViewport));
    EXPECT_FALSE(ChangeROI(&thin, 4, kClient, kMaxViewport));
    EXPECT_EQ(thin, CRect<float>(0.5f, 0, 0.505f, 1));
    CRect<float> full(0, 0, 1, 1);
    // Growing 1000 pixels by a hundredth gives 1010, over the limit of 1005. The two calls test
    // width and height separately.
    EXPECT_FALSE(ChangeROI(&full, 1, CSize2D<int>(1000, 500), CSize2D<int>(1005, 4096)));
    EXPECT_FALSE(ChangeROI(&full, 5, CSize2D<int>(500, 1000), CSize2D<int>(4096, 1005)));
}

TEST(ViewState, DragsTurnAndMoveTheView)
{
    CNebFile doc = HeightMapDoc();
    // This points into the document, so later reads show the angles after each drag.
    const float* angle = doc.GetSharedInfo().viewAngle;
    doc.SetXAngle(0);
    doc.SetYAngle(0);
    doc.SetZAngle(0);
    // 180 pixels make one radian. Vertical movement turns about X (-36 gives -0.2) and horizontal
    // movement about Y (18 gives 0.1).
    RotateView(&doc, 18, -36, true, false);
    EXPECT_FLOAT_EQ(angle[0], -0.2f);
    EXPECT_FLOAT_EQ(angle[1], 0.1f);
    RotateView(&doc, 90, 500, false, true);  // right button: Z only
    EXPECT_FLOAT_EQ(angle[0], -0.2f);
    EXPECT_FLOAT_EQ(angle[2], 0.5f);
    RotateView(&doc, 0, 1000, true, false);  // clamped at the pole
    EXPECT_FLOAT_EQ(angle[0], static_cast<float>(kViewPi / 2));

    // Both edges of an axis move together, so the extent stays 1. A downward drag lowers top and
    // bottom, and top may go negative.
    PanView(&doc, 60, 50, kClient);
    const CRect<float>& r = doc.GetSharedInfo().viewport;
    EXPECT_FLOAT_EQ(r.left, 0.1f);
    EXPECT_FLOAT_EQ(r.right, 1.1f);
    EXPECT_FLOAT_EQ(r.top, -0.1f);
    EXPECT_FLOAT_EQ(r.bottom, 0.9f);

    const float* light = doc.GetSharedInfo().lightAngle;
    const float lx = light[0], ly = light[1];
    // The light turns 0.4 degrees per pixel about one axis at a time, chosen by the larger
    // movement: 3 pixels give 1.2 degrees, -10 give -4.
    MoveLight(&doc, 3, 3);  // a tie turns about Y
    EXPECT_FLOAT_EQ(light[0], lx);
    EXPECT_NEAR(light[1], ly + 1.2 * kViewPi / 180, 1e-6);
    MoveLight(&doc, 1, -10);
    EXPECT_NEAR(light[0], lx - 4 * kViewPi / 180, 1e-6);
}

TEST(ViewState, FloatSpinPeriodsAndPoleBounce)
{
    struct Case {
        CPt2D<int> step;
        int period;
        CPt2D<int> after;
    };
    // The periods fit 400 divided by the sum of both step sizes: 6 gives 66, 9 gives 44, and 50
    // would give 8 but is raised to 40. A slow release with a sum of 5 gives 0. Very long steps
    // are shortened in proportion, 200 and -100 to a third.
    const Case cases[] = {
        {{3, 2}, 0, {3, 2}},      {{6, 0}, 66, {10, 0}},  {{-5, 4}, 44, {-5, 4}},
        {{30, 20}, 40, {30, 20}}, {{200, -100}, 40, {66, -33}},
    };
    for (const Case& c : cases) {
        CPt2D<int> step = c.step;
        EXPECT_EQ(FloatSpinPeriod(&step), c.period);
        EXPECT_EQ(step, c.after);
    }

    CNebFile doc = HeightMapDoc();
    // The start is 0.01 below the pole, less than one vertical step, so the first tick lands
    // exactly on it without reversing. Y keeps turning by 0.01 per tick throughout.
    doc.SetXAngle(static_cast<float>(kViewPi / 2) - 0.01f);
    doc.SetYAngle(0);
    CPt2D<int> step(7, 14);
    FloatTick(&doc, &step);
    EXPECT_FLOAT_EQ(doc.GetSharedInfo().viewAngle[0], static_cast<float>(kViewPi / 2));
    EXPECT_EQ(step.y, 14);
    FloatTick(&doc, &step);  // held at the pole: the vertical step reverses
    EXPECT_EQ(step.y, -14);
    EXPECT_FLOAT_EQ(doc.GetSharedInfo().viewAngle[1], 0.02f);
    FloatTick(&doc, &step);
    EXPECT_LT(doc.GetSharedInfo().viewAngle[0], static_cast<float>(kViewPi / 2));
}

TEST(ViewState, ClipFacesAndPlaneMoves)
{
    // A unit cube seen from +x, +y, +z, projected by dropping z and skewing: the three visible
    // faces tile the picture around the nearest corner.
    const CCube<float> bounds(0, 0, 0, 1, 1, 1);
    const CCube<float> clip(0, 0, 0, 1, 1, 1);
    CPt3D<float> p[7];
    ClipCorners(bounds, clip, CPt3D<float>(1, 1, 1), p);
    EXPECT_EQ(p[0], CPt3D<float>(1, 1, 1));
    EXPECT_EQ(p[4], CPt3D<float>(0, 0, 1));
    // Seen from negative x, the nearest corner takes the clip's 0.25 and not the bounds' 0, and
    // the next corner lies along X at 0.75.
    ClipCorners(bounds, CCube<float>(0.25f, 0, 0, 0.75f, 1, 1), CPt3D<float>(-1, 1, 1), p);
    EXPECT_EQ(p[0], CPt3D<float>(0.25f, 1, 1));
    EXPECT_EQ(p[1], CPt3D<float>(0.75f, 1, 1));

    // An isometric-like projection of the corners of the view from (1, 1, 1).
    ClipCorners(bounds, clip, CPt3D<float>(1, 1, 1), p);
    CPt2D<int> w[7];
    // The nearest corner lands at (200, 200), where the three visible faces meet. Picture y grows
    // with z, so larger values are higher up.
    for (int k = 0; k < 7; ++k)
        w[k] = CPt2D<int>(static_cast<int>(100 * (p[k].x - p[k].y)) + 200,
                          static_cast<int>(100 * (p[k].z - 0.5f * (p[k].x + p[k].y))) + 200);
    EXPECT_EQ(ClipFaceAt(w, CPt2D<int>(250, 170)), 0);  // right lower: the x = 1 face
    EXPECT_EQ(ClipFaceAt(w, CPt2D<int>(150, 170)), 1);  // left lower: the y = 1 face
    EXPECT_EQ(ClipFaceAt(w, CPt2D<int>(200, 230)), 2);  // top: the z = 1 face
    EXPECT_EQ(ClipFaceAt(w, CPt2D<int>(10, 10)), -1);

    // Dragging along an edge that runs up the screen toward the visible bound.
    EXPECT_FLOAT_EQ(ClipDragAmount(CPt2D<int>(0, 100), CPt2D<int>(0, 0), 3, -50), 0.1f);
    EXPECT_FLOAT_EQ(ClipDragAmount(CPt2D<int>(0, 0), CPt2D<int>(0, 100), 3, -50), -0.1f);
    EXPECT_FLOAT_EQ(ClipDragAmount(CPt2D<int>(0, 0), CPt2D<int>(200, 10), 50, 0), -0.1f);

    CNebFile doc = HeightMapDoc();
    doc.SetSel(0);
    doc.SetClipDir(2);
    // A positive amount moves the visible plane toward the viewer, and 0.2 would take Zmin below
    // 0, so it is held there. A negative amount moves it inward.
    MoveOnePlane(&doc, 0.2f, CPt3D<float>(0, 0, -1));  // the visible plane is Zmin: it moves out
    EXPECT_FLOAT_EQ(doc.GetClipZmin(), 0);
    MoveOnePlane(&doc, -0.3f, CPt3D<float>(0, 0, -1));
    EXPECT_FLOAT_EQ(doc.GetClipZmin(), 0.3f);
    MoveOnePlane(&doc, -0.5f, CPt3D<float>(0, 0, 1));
    EXPECT_FLOAT_EQ(doc.GetClipZmax(), 0.5f);
    // Both planes shift by 0.1 toward the viewer, so the slab keeps its thickness of 0.2.
    MoveTwoPlane(&doc, 0.1f, CPt3D<float>(0, 0, -1));
    EXPECT_FLOAT_EQ(doc.GetClipZmin(), 0.2f);
    EXPECT_FLOAT_EQ(doc.GetClipZmax(), 0.4f);
    doc.SetClipDir(0);
    // Xmax is already at its bound and stays at 1 while Xmin still moves, so the slab gets thinner
    // here.
    MoveTwoPlane(&doc, 0.5f, CPt3D<float>(1, 0, 0));
    EXPECT_FLOAT_EQ(doc.GetClipXmin(), 0.5f);
    EXPECT_FLOAT_EQ(doc.GetClipXmax(), 1);
    // With no clip direction chosen, a move leaves the planes where they were.
    doc.SetClipDir(-1);
    MoveOnePlane(&doc, 0.5f, CPt3D<float>(1, 1, 1));
    EXPECT_FLOAT_EQ(doc.GetClipXmin(), 0.5f);
    EXPECT_FLOAT_EQ(doc.GetClipZmin(), 0.2f);
}
