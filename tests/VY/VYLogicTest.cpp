#include <algorithm>

#include <limits>

#include <gtest/gtest.h>

#include "Display/FltImg.h"
#include "Foundation/ColorTable.h"
#include "Shape/DispMgr.h"
#include "Shape/ShapeBase.h"
#include "VY/VYCommandIds.h"
#include "VY/VYLogic.h"

using QOR::CPt2D;
using QOR::CRect;

TEST(VYLogic, SliceTitleReplacesOnlyItsOwnNumber)
{
    bool numbered = false;
    wxString title = VYSliceTitle("my scan", 0, &numbered);
    EXPECT_EQ(title, "my scan 0");
    EXPECT_TRUE(numbered);
    title = VYSliceTitle(title, 7, &numbered);
    EXPECT_EQ(title, "my scan 7");
    // A title the rule did not number keeps its last word, digits included.
    bool fresh = false;
    EXPECT_EQ(VYSliceTitle("scan 2019", 3, &fresh), "scan 2019 3");
    bool empty = false;
    EXPECT_EQ(VYSliceTitle("", 4, &empty), "4");
    EXPECT_EQ(VYSliceTitle("4", 5, &empty), "5");
}

TEST(VYLogic, ColorTableSteps)
{
    struct Case { int table; bool trueColor; int step; int expected; };
    const Case cases[] = {
        {0, false, 1, 1}, {12, false, 1, 13}, {13, false, 1, 0}, {13, true, 1, -1}, {-1, true, 1, 0},
        {0, false, -1, 13}, {0, true, -1, -1}, {-1, true, -1, 13}, {5, false, -1, 4},
        {-2, false, 1, -2}, {-2, true, 1, -1}, {-2, true, -1, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.table << " " << c.trueColor << " " << c.step);
        EXPECT_EQ(VYStepColorTable(c.table, c.trueColor, c.step), c.expected);
    }
}

TEST(VYLogic, PicturePointAndPan)
{
    // Truncation toward zero: half a pixel left of the picture reads column 0.
    EXPECT_EQ(VYPicturePoint(CPt2D<int>(9, 20), CRect<int>(10, 10, 110, 110), 2.0f), CPt2D<int>(0, 5));
    EXPECT_EQ(VYPicturePoint(CPt2D<int>(34, 78), CRect<int>(10, 10, 210, 210), 2.0f), CPt2D<int>(12, 34));
    // Dragging 30 canvas pixels right at scale 2 moves the centre 15 picture pixels left.
    EXPECT_EQ(VYPanTarget(CPt2D<int>(500, 400), CPt2D<int>(100, 100), CPt2D<int>(130, 95), 2.0f),
              CPt2D<int>(485, 402));
}

TEST(VYLogic, PixelValueReadsWholeNumbersAsIntegers)
{
    struct Case { float value; const char* text; };
    const Case cases[] = {
        {32819.0f, " 32819"},   {65535.0f, " 65535"},    {-32768.0f, " -32768"},  {0.0f, " 0"},
        {-0.0f, " 0"},          {16777216.0f, " 16777216"}, {0.123456f, " 0.1235"}, {32819.5f, " 3.282e+04"},
        {1e9f, " 1e+09"},       {-2.5f, " -2.5"},
        {std::numeric_limits<float>::infinity(), " inf"}, {std::numeric_limits<float>::quiet_NaN(), " nan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(VYPixelValueText(c.value), c.text);
    }
}

TEST(VYLogic, MagnifierGeometry)
{
    CRect<int> source, square;
    // Pointer at (400, 400), scale 1, picture at the origin: square (100, 100, 400, 400), source
    // its middle third.
    ASSERT_TRUE(VYMagnifierRects(CPt2D<int>(400, 400), CRect<int>(0, 0, 500, 500), 1.0f, 500, 500, 800, 600,
                                 &source, &square));
    EXPECT_EQ(source, CRect<int>(200, 200, 300, 300));
    EXPECT_EQ(square, CRect<int>(100, 100, 400, 400));
    // Scale 2 magnifies the same way, three times the display scale.
    ASSERT_TRUE(VYMagnifierRects(CPt2D<int>(400, 400), CRect<int>(0, 0, 1000, 1000), 2.0f, 500, 500, 800, 600,
                                 &source, &square));
    EXPECT_EQ(source, CRect<int>(100, 100, 150, 150));
    EXPECT_EQ(square, CRect<int>(100, 100, 400, 400));
    // Off the picture: nothing to magnify.
    EXPECT_FALSE(VYMagnifierRects(CPt2D<int>(700, 590), CRect<int>(0, 0, 100, 100), 1.0f, 100, 100, 800, 600,
                                  &source, &square));
    EXPECT_TRUE(square.IsEmpty());
}

TEST(VYLogic, InsertedImagePlacementEndsForAnyCanvas)
{
    EXPECT_EQ(VYPlaceInsertedImage(300, 300, 1000, 500), CRect<int>(42, 96, 258, 204));
    EXPECT_EQ(VYPlaceInsertedImage(601, 401, 100, 100), CRect<int>(250, 150, 350, 250));
    for (int canvas = 1; canvas <= 6; ++canvas) {
        SCOPED_TRACE(canvas);
        const CRect<int> r = VYPlaceInsertedImage(canvas, canvas, 10, 10);
        EXPECT_LE(r.Width(), canvas);
        EXPECT_LE(r.Height(), canvas);
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_GT(r.Width(), 0);
    }
}

TEST(VYLogic, ShapeInputStateMachine)
{
    QOR::CDispMgr mgr;
    mgr.SetCanvSize(640, 480);
    CVYShapeInput input;
    EXPECT_FALSE(input.IsPending());
    const int point = input.Start(&mgr, nullptr, CVYShapeInput::Point, EVYCmd::DrawCreatePoint, true);
    EXPECT_EQ(point, 0);
    EXPECT_TRUE(input.Matches(mgr, CVYShapeInput::Point, EVYCmd::DrawCreatePoint));
    // Another command or kind does not receive the pending shape.
    EXPECT_FALSE(input.Matches(mgr, CVYShapeInput::Point, EVYCmd::ToolDataPixel));
    EXPECT_FALSE(input.Matches(mgr, CVYShapeInput::Line, EVYCmd::DrawCreatePoint));

    // A new input replaces the pending one: no leftover input shape.
    input.Start(&mgr, nullptr, CVYShapeInput::Line, EVYCmd::DrawCreateLine, true);
    EXPECT_EQ(mgr.GetCount(), 1);
    EXPECT_TRUE(input.Matches(mgr, CVYShapeInput::Line, EVYCmd::DrawCreateLine));

    // A kept input shape stays when the input ends.
    input.Start(&mgr, nullptr, CVYShapeInput::Rect, EVYCmd::DrawCreateRectangle, false);
    EXPECT_EQ(mgr.GetCount(), 1);
    EXPECT_FALSE(input.End(&mgr));
    EXPECT_EQ(mgr.GetCount(), 1);
    EXPECT_FALSE(input.IsPending());

    // Deleting a shape before the input shape keeps the index on it; deleting it forgets it.
    mgr.AddPoint(CPt2D<double>(1, 1), 1, 4.0f, QOR::SColor(255, 0, 0), true);
    const int circle = input.Start(&mgr, nullptr, CVYShapeInput::Circle, EVYCmd::DrawCreateCircle, true);
    EXPECT_EQ(circle, 2);
    input.OnShapeRemoved(0);
    mgr.Clear(0);
    EXPECT_EQ(input.Index(), 1);
    EXPECT_TRUE(input.Matches(mgr, CVYShapeInput::Circle, EVYCmd::DrawCreateCircle));
    input.OnShapeRemoved(1);
    EXPECT_FALSE(input.IsPending());
}

TEST(VYLogic, ShapeInputCancel)
{
    QOR::CDispMgr mgr;
    mgr.SetCanvSize(640, 480);
    mgr.AddPoint(CPt2D<double>(1, 1), 1, 4.0f, QOR::SColor(255, 0, 0), true);
    CVYShapeInput input;
    EXPECT_FALSE(input.Cancel(&mgr));

    // Being drawn: the shape goes, also one the command would have kept.
    for (bool remove : {true, false}) {
        input.Start(&mgr, nullptr, CVYShapeInput::Rect, EVYCmd::DrawCreateRectangle, remove);
        ASSERT_EQ(mgr.GetCount(), 2);
        EXPECT_TRUE(input.Cancel(&mgr));
        EXPECT_FALSE(input.IsPending());
        EXPECT_EQ(mgr.GetCount(), 1);
    }

    // Finished and not read yet: its command is queued, the input stays.
    input.Start(&mgr, nullptr, CVYShapeInput::Rect, EVYCmd::DrawCreateRectangle, false);
    mgr.GetPtr(1)->SetMSMode(QOR::CShape::MsIdle);
    EXPECT_FALSE(input.Cancel(&mgr));
    EXPECT_TRUE(input.IsPending());
    // Read by its command, which then waits for something else: the input and its shape go.
    EXPECT_TRUE(input.Collect(mgr, CVYShapeInput::Rect, EVYCmd::DrawCreateRectangle));
    EXPECT_TRUE(input.Cancel(&mgr));
    EXPECT_FALSE(input.IsPending());
    EXPECT_EQ(mgr.GetCount(), 1);

    // The input shape deleted by someone else: the input ends without touching the list.
    input.Start(&mgr, nullptr, CVYShapeInput::Point, EVYCmd::DrawCreatePoint, true);
    mgr.Clear(1);
    EXPECT_TRUE(input.Cancel(&mgr));
    EXPECT_EQ(mgr.GetCount(), 1);
}

TEST(VYLogic, UpdateRules)
{
    SVYUpdateState none;
    EXPECT_FALSE(VYUpdateRule(EVYCmd::FileSave, none).enable);
    EXPECT_FALSE(VYUpdateRule(EVYCmd::DrawCreatePoint, none).enable);  // no canvas
    EXPECT_TRUE(VYUpdateRule(EVYCmd::DrawCanvasColor, none).enable);   // canvas colour without an image
    EXPECT_FALSE(VYUpdateRule(EVYCmd::DrawSelDuplicate, none).enable);

    SVYUpdateState image;
    image.bImage = true;
    image.dCanvasWidth = image.dCanvasHeight = 100;
    image.nColorTable = 3;
    image.nDisplayMode = 2;
    EXPECT_TRUE(VYUpdateRule(EVYCmd::FileSave, image).enable);
    EXPECT_FALSE(VYUpdateRule(EVYCmd::DrawCanvasColor, image).enable);
    EXPECT_TRUE(VYUpdateRule(EVYCmd::DrawCreatePoint, image).enable);
    EXPECT_EQ(VYUpdateRule(EVYCmd::ViewColorBlue, image).check, 1);
    EXPECT_EQ(VYUpdateRule(EVYCmd::ViewColorGreen, image).check, 0);
    EXPECT_FALSE(VYUpdateRule(EVYCmd::ViewColorTrueColor, image).enable);
    EXPECT_EQ(VYUpdateRule(EVYCmd::ViewDispModeNormalization, image).check, 1);
    EXPECT_TRUE(VYUpdateRule(EVYCmd::FileExportBMP, image).enable);   // BMP needs an image
    EXPECT_FALSE(VYUpdateRule(EVYCmd::FileExportDXF, image).enable);  // DXF needs shapes
    EXPECT_TRUE(VYUpdateRule(EVYCmd::FileExportEPS, image).enable);   // EPS: image or shapes
    EXPECT_FALSE(VYUpdateRule(EVYCmd::FileExport3DImage, image).enable);  // 3D image needs a volume
    image.bInput = true;
    EXPECT_FALSE(VYUpdateRule(EVYCmd::DrawCreatePoint, image).enable);
    EXPECT_FALSE(VYUpdateRule(EVYCmd::DrawGroup, image).enable);

    SVYUpdateState batch;
    batch.nBatch = 5;
    batch.nBatchSel = 0;
    EXPECT_FALSE(VYUpdateRule(EVYCmd::ViewGotoFirst, batch).enable);
    EXPECT_TRUE(VYUpdateRule(EVYCmd::ViewGotoNextDownOrRight, batch).enable);
    batch.nBatchSel = 4;
    EXPECT_TRUE(VYUpdateRule(EVYCmd::ViewGotoPreviousUpOrLeft, batch).enable);
    EXPECT_FALSE(VYUpdateRule(EVYCmd::ViewGotoLast, batch).enable);
    batch.bPicked = true;
    EXPECT_FALSE(VYUpdateRule(EVYCmd::ViewGotoPreviousUpOrLeft, batch).enable);
    // A volume steers the go-to items instead of the batch.
    SVYUpdateState volume;
    volume.nDepth = 10;
    volume.nSlice = 9;
    EXPECT_TRUE(VYUpdateRule(EVYCmd::ViewGotoFirst, volume).enable);
    EXPECT_FALSE(VYUpdateRule(EVYCmd::ViewGotoNextDownOrRight, volume).enable);
    EXPECT_TRUE(VYUpdateRule(EVYCmd::ViewMultiImg, volume).enable);
}

// A picture's colour stays in its display picture until a command first reads the colour planes,
// which are then split out of it: that split, and views such as another colour table, leave the
// fingerprint alone; a changed colour or float does not. Sizes: one plane under a word, and one
// plane over the gathering chunk with a tail.
TEST(VYLogic, ImageFingerprintFollowsTheColourWhereverItIsHeld)
{
    QOR::SColorTable::Initialize();  // for the redrawn display picture
    struct Size { int w, h; };
    for (const Size size : {Size{5, 3}, Size{70, 61}}) {
        SCOPED_TRACE(testing::Message() << size.w << " x " << size.h);
        QOR::SDispPicture picture(size.w, size.h);
        for (size_t i = 0; i < picture.rgb.size(); ++i)
            picture.rgb[i] = static_cast<unsigned char>(i * 37 % 251);
        QOR::CFltImg image;
        image.SetwxImage(picture, false);
        ASSERT_TRUE(image.HasTrueColor());
        ASSERT_TRUE(image.Red().IsEmpty());
        const uint64_t opened = VYImageFingerprint(image);

        // The same picture with one colour byte changed and the floats of the first: only the
        // colour, not yet split, tells them apart.
        QOR::SDispPicture recoloured = picture;
        recoloured.rgb[4] ^= 1;
        QOR::CFltImg other;
        other.SetwxImage(recoloured, false);
        std::copy(image.Data(), image.Data() + size.w * size.h, other.Data());
        EXPECT_NE(VYImageFingerprint(other), opened);

        ASSERT_TRUE(image.PII_to_RGB());
        ASSERT_EQ(image.Red().Width(), size.w);
        EXPECT_EQ(VYImageFingerprint(image), opened);
        image.SetColorTable(3);
        ASSERT_TRUE(image.GetwxImage());
        EXPECT_EQ(VYImageFingerprint(image), opened);
        ASSERT_TRUE(other.PII_to_RGB());
        EXPECT_NE(VYImageFingerprint(other), opened);

        ASSERT_TRUE(image.SetTrueColor(recoloured.rgb.data(), recoloured.rgb.size()));
        EXPECT_NE(VYImageFingerprint(image), opened);
        ASSERT_TRUE(image.SetTrueColor(picture.rgb.data(), picture.rgb.size()));
        EXPECT_EQ(VYImageFingerprint(image), opened);
        image.Data()[7] += 1.0f;
        EXPECT_NE(VYImageFingerprint(image), opened);
        image.Data()[7] -= 1.0f;
        image.RemoveTrueColor();
        EXPECT_NE(VYImageFingerprint(image), opened);
    }
}
