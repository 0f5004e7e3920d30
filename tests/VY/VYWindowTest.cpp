/*
 * Drives VY windows through their public state and simulated input, then checks what the user
 * would see: images, titles, status texts, shapes and message boxes. The fixture prepares the
 * application, and the tests create windows with VY().CreateFrame and read members directly
 * instead of looking at the screen. Answers to dialogs are queued in m_Answers or m_ChoiceAnswers
 * beforehand, and the boxes shown are read back from m_Boxes. Shape input takes two calls of the
 * same Create method: the first starts the input and returns false, the second delivers the shape.
 * Steps that rely on posted events need Pump() before their result is checked.
 */
#include <filesystem>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "Foundation/TempFiles.h"
#include "Shape/GroupDisp.h"
#include "Shape/MeasureTool.h"
#include "SettingFile.h"
#include "ShellFixture.h"
#include "VY/VYCommandIds.h"
#include "VY/VYCommands.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYView.h"
#include "VYTestSupport.h"

using QOR::CPt2D;
using QOR::CRect;

class VYWindow : public CShellTest {
protected:
    void SetUp() override
    {
        // The base set-up runs before PrepareVYTest, so the VY preparation can build on the shell
        // fixture.
        CShellTest::SetUp();
        PrepareVYTest();
    }
};

TEST_F(VYWindow, ConstructionSizesAndGrid)
{
    // The arguments after the title are width, height and depth. Zero sizes give a window without
    // an image, and depth 0 gives one without a volume, as the cases below show.
    CVYFrame* empty = VY().CreateFrame("e", 0, 0, 0);
    EXPECT_TRUE(empty->IsEmpty());
    // Even empty, the window fits its toolbar (a narrower one makes GTK warn when menus open).
    const int toolsWidth = empty->GetToolBar()->GetBestSize().x;
    EXPECT_GE(empty->GetMinSize().x, toolsWidth);
    EXPECT_GE(empty->GetSize().x, toolsWidth);
    EXPECT_TRUE(empty->m_pView->m_View.rcImage.IsEmpty());
    // The oldest window gets a grid size of 10 here, before the next one is created, so that the
    // inherited value can be told from a default.
    empty->m_DispMgr.SetGridSize(10);

    CVYFrame* image = VY().CreateFrame("i", 512, 512, 0);
    EXPECT_EQ(image->GetImageSize(), QOR::CSize2D<int>(512, 512));
    EXPECT_EQ(image->GetCanvasWidth(), 512);
    EXPECT_EQ(image->m_FltImg.GetDisplayMode(), QOR::CFltImg::Linear);
    EXPECT_TRUE(image->m_Img3D.IsEmpty());
    EXPECT_EQ(image->m_DispMgr.GetGridSize(), 10);  // from the oldest window

    CVYFrame* volume = VY().CreateFrame("v", 512, 512, 10);
    EXPECT_EQ(volume->m_Img3D.Depth(), 10);
    // A window created with a volume shows fixed limits 0 to 255, while the plain image above uses
    // the linear mode. The limits therefore do not depend on the values in the slice shown.
    EXPECT_EQ(volume->m_FltImg.GetDisplayMode(), QOR::CFltImg::FixedLimits);
    float low = 0, high = 0;
    EXPECT_TRUE(volume->m_FltImg.GetDisplayLimit(&low, &high));
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 255);

    // One zero side is enough to make the window empty, even with a height of 100.
    CVYFrame* half = VY().CreateFrame("h", 0, 100, 0);
    EXPECT_TRUE(half->IsEmpty());
    // A window holding only a volume is still empty for the emptiness test.
    half->m_Img3D.Alloc(4, 4, 2, 0);
    EXPECT_TRUE(half->IsEmpty());

    // No camera thread runs: the stop returns at once and resets the single-frame series.
    half->m_nSingleCount = 3;
    // Count and name are both filled first, so the checks after the stop prove that it clears them
    // and does not just find them unset.
    half->m_strSingleName = "shot";
    half->StopCamThread();
    EXPECT_EQ(half->m_nSingleCount, 0);
    EXPECT_TRUE(half->m_strSingleName.empty());
    EXPECT_FALSE(half->IsCamThreadAlive());
    // With no camera running the method returns true and also shows a box, whose text is the last
    // entry in m_Boxes.
    EXPECT_TRUE(half->WarnStartCamera());
    EXPECT_EQ(m_Boxes.back().message, "Camera must be started on this frame.");
}

TEST_F(VYWindow, DisplayUpdateModes)
{
    QOR::Test::TempFolder folder;
    const wxString good = WritePicture(folder, "good.png", 20, 10);
    const wxString bad1 = wxString(folder.Path("bad1.png").string());
    const wxString bad2 = wxString(folder.Path("bad2.flt").string());
    CVYFrame* frame = VY().CreateFrame("w", 0, 0, 0);
    // Neither bad file is ever written, so loading fails for both. The good picture comes last,
    // and the update has to get past two failures to reach it.
    frame->m_ImgBatch.Add(bad1);
    frame->m_ImgBatch.Add(bad2);
    frame->m_ImgBatch.Add(good);
    frame->m_ImgBatch.SetSel(0);
    // Starting from selection 0, the update drops the entries that cannot be loaded, logs an error
    // for both and shows the first one that opens. Three entries become one, and the window takes
    // its title and its 20 x 10 canvas from good.png.
    frame->UpdateDisp(true, 2);
    EXPECT_EQ(frame->m_ImgBatch.GetCount(), 1);
    EXPECT_EQ(frame->GetTitle(), "good.png");
    EXPECT_EQ(frame->GetImageSize(), QOR::CSize2D<int>(20, 10));
    EXPECT_EQ(frame->GetCanvasWidth(), 20);
    EXPECT_TRUE(m_pLog->Has(wxLOG_Error, "bad1.png"));
    EXPECT_TRUE(m_pLog->Has(wxLOG_Error, "bad2.flt"));

    // Volume slices: clamped, and the title numbered by the update only.
    CVYFrame* scan = VY().CreateFrame("my scan", 0, 0, 0);
    // The volume is 6 x 5 with 10 slices filled with 7, so valid slices run from 0 to 9: index 25
    // ends at 9 and -3 at 0.
    scan->m_Img3D.Alloc(6, 5, 10, 7);
    scan->GotoThisImage(25);
    EXPECT_EQ(scan->m_nSlice, 9);
    EXPECT_EQ(scan->GetTitle(), "my scan 9");
    scan->GotoThisImage(-3);
    EXPECT_EQ(scan->m_nSlice, 0);
    // The number replaces the earlier one instead of being appended to it, so the title does not
    // grow to "my scan 9 0".
    EXPECT_EQ(scan->GetTitle(), "my scan 0");
    EXPECT_EQ(scan->m_FltImg.Data()[0], 7.0f);

    // A batch entry wins over a slice when the index is one.
    for (int i = 0; i < 4; ++i)
        scan->m_ImgBatch.Add(WritePicture(folder, "p" + std::to_string(i) + ".png", 6, 5));
    // Four batch entries cover the indices 0 to 3. Index 3 therefore selects a picture, while 7
    // lies past the batch and falls through to slice 7 of the volume.
    scan->GotoThisImage(3);
    EXPECT_EQ(scan->m_ImgBatch.GetSel(), 3);
    scan->GotoThisImage(7);
    EXPECT_EQ(scan->m_nSlice, 7);

    // An empty window with an 800 x 600 canvas keeps its title and clears the readout.
    CVYFrame* canvas = VY().CreateFrame("canvas", 0, 0, 0);
    canvas->m_DispMgr.SetCanvSize(800, 600);
    // Field 1 gets a stale pointer position first, so that an empty text afterwards proves the
    // update cleared it.
    canvas->SetStatusText("1, 2", 1);
    canvas->UpdateDisp(false, 0);
    EXPECT_EQ(canvas->GetTitle(), "canvas");
    EXPECT_EQ(canvas->GetStatusBar()->GetStatusText(1), "");

    // Mode 1 refreshes the first line statistics tool, mode 0 does not.
    CVYFrame* stats = VY().CreateFrame("s", 40, 30, 0);
    stats->m_FltImg.Alloc(40, 30, 2.0f);
    // The tool is given the address of the window's own image, so it measures whatever pixels are
    // there when it is refreshed.
    stats->m_DispMgr.Add(new QOR::CLineStat(&stats->m_FltImg, QOR::CLine2D<double>(0, 5, 30, 5), QOR::SColor(0, 200, 255)));
    stats->UpdateDisp(false, 1);
    const wxString before = stats->m_DispMgr.GetInfo(0);
    // The pixels are changed in place from 2 to 5, behind the window's back. The text from GetInfo
    // stays as it was until an update with mode 1 measures again.
    std::fill(stats->m_FltImg.Data(), stats->m_FltImg.Data() + 40 * 30, 5.0f);
    stats->UpdateDisp(false, 0);
    EXPECT_EQ(stats->m_DispMgr.GetInfo(0), before);
    stats->UpdateDisp(false, 1);
    EXPECT_NE(stats->m_DispMgr.GetInfo(0), before);
}

TEST_F(VYWindow, DroppedFilesGoToWindows)
{
    QOR::Test::TempFolder folder;
    const wxString picture = WritePicture(folder, "a.png", 8, 6);
    const wxString picture2 = WritePicture(folder, "b.png", 8, 6);
    QOR::CImg3D<unsigned char> volume;
    volume.Alloc(4, 3, 5, 9);
    // The extension is in capitals on purpose: the drop below still has to recognise the file as a
    // volume.
    ASSERT_TRUE(volume.Save(folder.WPath("vol.IM3").c_str()));

    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    wxArrayString names;
    names.Add(picture);
    names.Add(wxString(folder.Path("vol.IM3").string()));
    // The two kinds of file are split up. The volume goes into the empty window that received the
    // drop, although it is second in the list, and the picture opens in a new window with index 1.
    EXPECT_TRUE(frame->OnDropFiles(names));
    ASSERT_EQ(VY().GetFrameCount(), 2);
    EXPECT_EQ(frame->m_Img3D.Depth(), 5);
    // The title is the file name without its extension, followed by the slice number.
    EXPECT_EQ(frame->GetTitle(), "vol 0");
    CVYFrame* other = VY().GetFramePtr(1);
    EXPECT_EQ(other->m_ImgBatch.GetCount(), 1);
    EXPECT_EQ(other->GetTitle(), "a.png");

    // Onto a window that shows an image: one new window with both pictures.
    wxArrayString two;
    two.Add(picture);
    two.Add(picture2);
    EXPECT_TRUE(other->OnDropFiles(two));
    ASSERT_EQ(VY().GetFrameCount(), 3);
    EXPECT_EQ(VY().GetFramePtr(2)->m_ImgBatch.GetCount(), 2);

    // A volume-only window is not emptied by a drop: the pictures go to a new window.
    CVYFrame* volumeOnly = VY().CreateFrame("", 0, 0, 0);
    volumeOnly->m_Img3D.Alloc(2, 2, 2, 1);
    EXPECT_TRUE(volumeOnly->OnDropFiles(two));
    EXPECT_EQ(volumeOnly->m_Img3D.Depth(), 2);
    EXPECT_EQ(volumeOnly->m_ImgBatch.GetCount(), 0);
    // Three windows existed, volumeOnly is the fourth, and the one opened for the two pictures is
    // the fifth.
    EXPECT_EQ(VY().GetFrameCount(), 5);
}

TEST_F(VYWindow, ExportFolderQuestions)
{
    CVYFrame* frame = VY().CreateFrame("f", 10, 10, 0);
    wxString folder;
    SVYPromptHandlers prompts;
    prompts.folder = [](const wxString&) { return wxString("/tmp/out"); };
    // The handlers are replaced for the whole program, so the old set is kept and put back at the
    // end. Only EXPECT checks stand in between: a failing ASSERT would leave the test early and
    // skip the restore.
    const SVYPromptHandlers old = SetVYPromptHandlers(prompts);
    // Answers are used up in the order of the questions. Yes to the first one leads to the folder
    // prompt, and its path is returned.
    m_Answers = {wxYES};
    EXPECT_TRUE(frame->SelectExportFolder("Export", &folder));
    EXPECT_EQ(folder, "/tmp/out");
    // No to both questions, a folder and the source folders, means cancel: the method returns
    // false.
    m_Answers = {wxNO, wxNO};
    EXPECT_FALSE(frame->SelectExportFolder("Export", &folder));
    // Back to the sources: every point statistics tool goes.
    QOR::CImg3D<unsigned char> vol;
    vol.Alloc(10, 10, 2, 0);
    frame->m_DispMgr.Add(new QOR::CPtLnStat(&vol, CPt2D<int>(1, 1), QOR::SColor(0, 0, 0)));
    frame->m_DispMgr.Add(new QOR::CPtLnStat(&vol, CPt2D<int>(2, 2), QOR::SColor(0, 0, 0)));
    // No to a folder but yes to the sources succeeds with an empty path, so callers must take an
    // empty folder as "beside the sources" and not as a failure.
    m_Answers = {wxNO, wxYES};
    EXPECT_TRUE(frame->SelectExportFolder("Export", &folder));
    EXPECT_TRUE(folder.empty());
    EXPECT_EQ(frame->m_DispMgr.GetCount(), 0);
    SetVYPromptHandlers(old);
}

TEST_F(VYWindow, TwoPassShapeInput)
{
    CVYFrame* frame = VY().CreateFrame("f", 640, 480, 0);
    const int cmd = EVYCmd::ToolDataPixel;
    CPt2D<int> point;
    // First pass: nothing has been drawn yet, so the call puts up the prompt, adds a shape to the
    // list and returns false. The point must not be used until a call returns true.
    EXPECT_FALSE(frame->CreatePoint(cmd, "Input point", &point, true));
    EXPECT_EQ(frame->m_pView->m_strMessage, "Input point");
    const int index = frame->m_Input.Index();
    ASSERT_GE(index, 0);
    // The drawn point lies at (639.4, 479.4): rounded to (639, 479).
    SetPoint(frame->m_DispMgr, index, CPt2D<double>(639.4, 479.4));
    EXPECT_TRUE(frame->CreatePoint(cmd, "Input point", &point, true));
    EXPECT_EQ(point, CPt2D<int>(639, 479));
    // Ends the input after its result has been taken. The shape was created with true as the last
    // argument, so it is temporary and leaves the list along with the prompt.
    frame->EndCreateShape();
    EXPECT_EQ(frame->m_DispMgr.GetCount(), 0);
    EXPECT_TRUE(frame->m_pView->m_strMessage.empty());

    // Out of the image: refused, the input ends.
    EXPECT_FALSE(frame->CreatePoint(cmd, "Input point", &point, true));
    // 639.6 rounds to 640, one past the last column of a 640 wide image, whereas 639.4 above still
    // rounds to 639. The test is made on the rounded point.
    SetPoint(frame->m_DispMgr, frame->m_Input.Index(), CPt2D<double>(639.6, 10));
    EXPECT_FALSE(frame->CreatePoint(cmd, "Input point", &point, true));
    EXPECT_EQ(m_Boxes.back().message, "Point out of image region.");
    EXPECT_FALSE(frame->m_Input.IsPending());

    // A rectangle is clipped to the canvas; one wholly outside is refused.
    CRect<int> rect;
    EXPECT_FALSE(frame->CreateRect(EVYCmd::ToolDataManualSetRectangle, "Input rectangle", &rect, true));
    // The negative corner is moved to 0 and the other one stays, so (-20, -20, 30, 40) becomes (0,
    // 0, 30, 40).
    SetRect(frame->m_DispMgr, frame->m_Input.Index(), CRect<double>(-20, -20, 30, 40));
    EXPECT_TRUE(frame->CreateRect(EVYCmd::ToolDataManualSetRectangle, "Input rectangle", &rect, true));
    EXPECT_EQ(rect, CRect<int>(0, 0, 30, 40));
    frame->EndCreateShape();
    EXPECT_FALSE(frame->CreateRect(EVYCmd::ToolDataManualSetRectangle, "Input rectangle", &rect, true));
    // The right edge at -50 lies left of the canvas, so clipping leaves nothing.
    SetRect(frame->m_DispMgr, frame->m_Input.Index(), CRect<double>(-100, 10, -50, 40));
    EXPECT_FALSE(frame->CreateRect(EVYCmd::ToolDataManualSetRectangle, "Input rectangle", &rect, true));
    EXPECT_EQ(m_Boxes.back().message, "Rect region is empty.");

    // A kept input stays in the list; a new input replaces a pending one without leftovers and
    // another command never receives it.
    CPt2D<double> kept;
    EXPECT_FALSE(frame->CreatePoint(EVYCmd::DrawCreatePoint, "p", &kept, false));
    // The same command asking again counts as the second pass, even though the shape was not
    // moved. With false as the last argument, EndCreateShape then leaves it in the list.
    EXPECT_TRUE(frame->CreatePoint(EVYCmd::DrawCreatePoint, "p", &kept, false));
    frame->EndCreateShape();
    EXPECT_EQ(frame->m_DispMgr.GetCount(), 1);
    QOR::CLine2D<double> line;
    // This line input is left pending on purpose. The point input after it must remove the
    // unfinished line, or the count would be 3.
    EXPECT_FALSE(frame->CreateLine(EVYCmd::DrawCreateLine, "l", &line, true));
    EXPECT_FALSE(frame->CreatePoint(EVYCmd::DrawCreatePoint, "p", &kept, true));
    EXPECT_EQ(frame->m_DispMgr.GetCount(), 2);  // the kept point and the new input only
    // A pending point exists, but it belongs to DrawCreatePoint. ToolDataPixel gets false and a
    // fresh input in its place, so the count stays at 2.
    EXPECT_FALSE(frame->CreatePoint(EVYCmd::ToolDataPixel, "p", &kept, true));
    EXPECT_EQ(frame->m_DispMgr.GetCount(), 2);

    // Without a canvas no input starts.
    CVYFrame* none = VY().CreateFrame("n", 0, 0, 0);
    // The same call that started an input on the 640 x 480 window is refused here, and no input is
    // left pending.
    EXPECT_FALSE(none->CreatePoint(cmd, "Input point", &point, true));
    EXPECT_FALSE(none->m_Input.IsPending());
}

// Menu texts reused as prompts, captions and titles show without "&" and accelerator.
TEST_F(VYWindow, MenuTextsOutsideMenusHaveNoMnemonics)
{
    CVYFrame* frame = VY().CreateFrame("f", 100, 80, 0);
    // Label returns the menu text as stored, with its mnemonic mark, and Caption the cleaned form.
    // Text for anything but a menu has to come from Caption.
    EXPECT_EQ(frame->Label(EVYCmd::DrawCreateRectangle), "&Rectangle");
    EXPECT_EQ(frame->Caption(EVYCmd::DrawCreateRectangle), "Rectangle");
    MenuCommand(frame, EVYCmd::DrawCreateRectangle);
    EXPECT_EQ(frame->m_pView->m_strMessage, "Input rectangle [Rectangle]");
    MenuCommand(frame, EVYCmd::DrawGroup);
    // The expected text is built from the text table with wxStripMenuCodes and not written out, so
    // it follows changes to the menu wording.
    const wxString group = wxStripMenuCodes(VY().m_Text[VYMenuText(EVYCmd::DrawGroup)]);
    EXPECT_EQ(frame->m_pView->m_strMessage, "Input rectangle [" + group + "]");
    EXPECT_EQ(frame->m_pView->m_strMessage.Find('&'), wxNOT_FOUND);
    // A box captioned by a menu text: the camera reminder of the image acquisition menu.
    EXPECT_TRUE(frame->WarnStartCamera());
    EXPECT_EQ(m_Boxes.back().caption, "Image acquisition");
}

TEST_F(VYWindow, DrawnShapePostsTheCommandBack)
{
    CVYFrame* frame = VY().CreateFrame("f", 200, 100, 0);
    frame->UpdateDisp(true, 0);
    Pump();
    int posted = 0;
    // The handler does not call Skip(), so the event stops here and the window's own command does
    // not run. The test makes the second pass itself further down.
    frame->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++posted; }, EVYCmd::ToolMorphologyOpen);
    QOR::CLine2D<double> line;
    EXPECT_FALSE(frame->CreateLine(EVYCmd::ToolMorphologyOpen, "Input line", &line, true));
    const CRect<int> rc = frame->m_pView->m_View.rcImage;
    const float scale = frame->m_pView->m_View.fScale;
    // Converts image coordinates to canvas pixels with the offset and scale of the picture. int()
    // cuts off the fraction, which is why the line ends are compared with a tolerance of 1.5.
    auto at = [&](double x, double y) { return wxPoint(rc.left + int(x * scale), rc.top + int(y * scale)); };
    Click(frame->m_pView, at(10, 10));
    MouseMove(frame->m_pView, at(150, 80));
    Click(frame->m_pView, at(150, 80));
    // The command comes back as a posted event, so it is only counted once the queue has been
    // processed. Exactly one is expected for the two clicks.
    Pump();
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(frame->CreateLine(EVYCmd::ToolMorphologyOpen, "Input line", &line, true));
    EXPECT_NEAR(line.start.x, 10, 1.5);
    EXPECT_NEAR(line.end.x, 150, 1.5);
    EXPECT_NEAR(line.end.y, 80, 1.5);
}

TEST_F(VYWindow, CanvasKeysWheelReadoutAndAccelerators)
{
    CVYFrame* frame = VY().CreateFrame("f", 100, 80, 0);
    // Row 34, column 12 of the 100 wide image, which is the pixel pointed at further down.
    frame->m_FltImg.Data()[34 * 100 + 12] = 0.123456f;
    frame->UpdateDisp(true, 1);
    Pump();
    CVYView* view = frame->m_pView;

    // Ctrl + Right steps the colour table.
    PressKey(view, WXK_RIGHT, wxMOD_CONTROL);
    EXPECT_EQ(frame->m_FltImg.GetColorTable(), 1);
    PressKey(view, WXK_LEFT, wxMOD_CONTROL);
    PressKey(view, WXK_LEFT, wxMOD_CONTROL);
    // One step right and two left from table 0 pass through 1 and 0 and wrap round to 13, the last
    // table.
    EXPECT_EQ(frame->m_FltImg.GetColorTable(), 13);

    // The wheel zooms one step whatever the rotation.
    const float before = view->m_View.fScale;
    Wheel(view, wxPoint(10, 10), 1);
    EXPECT_NEAR(view->m_View.fScale, before * 1.26f, 1e-4);
    // A rotation of -120 undoes the step made by a rotation of 1, so only the sign counts. Scaling
    // by the amount would give a very different zoom.
    Wheel(view, wxPoint(10, 10), -120);
    EXPECT_NEAR(view->m_View.fScale, before, 1e-4);

    // Readout of pixel (12, 34).
    const CRect<int> rc = view->m_View.rcImage;
    const float s = view->m_View.fScale;
    // Aims at the centre of the pixel, 12.5 and 34.5, so that cutting to whole canvas pixels does
    // not slip into a neighbour. The offset and scale were read again after the wheel had changed
    // them.
    MouseMove(view, wxPoint(rc.left + int(12.5f * s), rc.top + int(34.5f * s)));
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), " 12, 34");
    // The stored 0.123456 is shown with four significant digits.
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(3), " 0.1235");
    EXPECT_TRUE(frame->GetStatusBar()->GetStatusText(2).StartsWith(" RGB ("));

    // A single-key accelerator reaches the window while the canvas has the focus: U opens a
    // NEB window.
    const int nebWindows = Neb().GetFrameCount();
    EXPECT_FALSE(frame->m_vKeyAccel.empty());
    PressKey(view, 'U', wxMOD_NONE);
    Pump();
    // Compared with the count taken before the key press, so NEB windows that are already open do
    // not matter.
    EXPECT_EQ(Neb().GetFrameCount(), nebWindows + 1);
}

TEST_F(VYWindow, ForcedCloseCancelsAPendingSelection)
{
    CVYFrame* requester = VY().CreateFrame("r", 10, 10, 0);
    const wxString prompt = "Source image";
    std::vector<CVYFrame*> picks;
    // Asking for one window returns false and leaves the selection waiting for the user.
    EXPECT_FALSE(requester->SelectFrame(&prompt, 1, EVYCmd::DrawSelCopyto, &picks));
    EXPECT_TRUE(VY().IsSelecting());
    // An ordinary close is refused while the selection waits. A forced one cannot be refused, so
    // it has to cancel the selection, or the application would go on waiting for a window that is
    // gone.
    EXPECT_FALSE(requester->Close(false));
    EXPECT_EQ(VY().GetFrameCount(), 1);
    requester->Close(true);
    // wxWidgets deletes a closed top-level window later from the event loop, so the count is
    // checked only after pumping.
    Pump();
    EXPECT_EQ(VY().GetFrameCount(), 0);
    EXPECT_FALSE(VY().IsSelecting());
}

TEST_F(VYWindow, ColourBarFollowsTheImage)
{
    CVYFrame* frame = VY().CreateFrame("c", 300, 300, 0);
    // One pixel is raised to 5 to give the upper end of the bar a known value.
    frame->m_FltImg.Data()[0] = 5.0f;
    frame->UpdateDisp(false, 1);
    frame->EnableColorbar(true);
    int index = -1;
    QOR::CColorbar* bar = frame->GetColorbarPtr(&index);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(index, 0);
    EXPECT_NEAR(bar->Center().x, 270, 1);
    EXPECT_NEAR(bar->Center().y, 150, 1);
    EXPECT_EQ(bar->GetSize(), QOR::CSize2D<int>(10, 150));
    EXPECT_FLOAT_EQ(bar->GetMax(), 5.0f);
    // A second enable adds nothing; an emptied image removes the bar.
    frame->EnableColorbar(true);
    EXPECT_EQ(frame->m_DispMgr.GetCount(), 1);
    frame->m_FltImg.Free();
    // Freeing the image does not touch the bar by itself. This call notices that the image is
    // empty and takes the bar out of the list.
    frame->UpdateColorbar();
    EXPECT_EQ(frame->GetColorbarPtr(nullptr), nullptr);
}

TEST_F(VYWindow, LanguageSwitchRebuildsTheMenus)
{
    CVYFrame* frame = VY().CreateFrame("l", 10, 10, 0);
    // The menu bar pointer is kept to show that the menus are replaced inside the same bar, with
    // the same number of menus.
    wxMenuBar* bar = frame->GetMenuBar();
    const size_t menus = bar->GetMenuCount();
    m_ChoiceAnswers = {QOR::LangGerman};
    wxCommandEvent language(wxEVT_MENU, EVYCmd::HelpLanguage);
    // ProcessEvent runs the handler at once, so no pumping is needed before the checks.
    frame->GetEventHandler()->ProcessEvent(language);
    EXPECT_EQ(App().m_Language, QOR::LangGerman);
    EXPECT_EQ(frame->GetMenuBar(), bar);
    EXPECT_EQ(bar->GetMenuCount(), menus);
    EXPECT_EQ(bar->GetLabel(EVYCmd::DrawSelProp), VY().m_Text[538]);
    // Choosing the current language changes nothing.
    m_ChoiceAnswers = {QOR::LangGerman};
    frame->GetEventHandler()->ProcessEvent(language);
    EXPECT_EQ(App().m_Language, QOR::LangGerman);
    // Puts English back, since other tests compare English texts.
    App().SetLanguage(QOR::LangEnglish);
    // The switch saved the language beside the test program.
    std::error_code ignored;
    // The error_code overload does not throw, so a file that cannot be removed does not fail the
    // test.
    std::filesystem::remove(SettingFilePath(), ignored);
}

TEST_F(VYWindow, MagnifierFollowsThePointer)
{
    CVYFrame* frame = VY().CreateFrame("m", 500, 500, 0);
    frame->UpdateDisp(true, 1);
    Pump();
    CVYView* view = frame->m_pView;
    view->EnableMagnifier(true);
    const CRect<int> rc = view->m_View.rcImage;
    // At scale 1 an image pixel is a canvas pixel, which the offsets below rely on. Any other
    // scale would make them meaningless, so the test stops here.
    ASSERT_EQ(view->m_View.fScale, 1.0f);
    MouseMove(view, wxPoint(rc.left + 400, rc.top + 400));
    // With the pointer at (400, 400) the magnifier covers 100 to 400 both ways: a square of 300
    // whose lower right corner is at the pointer.
    EXPECT_EQ(view->m_rcMagnifier, CRect<int>(rc.left + 100, rc.top + 100, rc.left + 400, rc.top + 400));
    ASSERT_NE(view->m_pSnapshot, nullptr);
    // Off the picture the magnifier goes.
    MouseMove(view, wxPoint(rc.left - 1, rc.top - 1));
    EXPECT_TRUE(view->m_rcMagnifier.IsEmpty());
    view->EnableMagnifier(false);
    EXPECT_FALSE(view->m_bMagnifier);
}
