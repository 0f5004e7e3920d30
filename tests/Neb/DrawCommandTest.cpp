// The Draw menu through the window: shapes drawn with the mouse in two passes, text, pictures,
// the grid of every window, groups and the commands on the selected shape.
#include <deque>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "Display/FltImg.h"
#include "Foundation/ColorTable.h"
#include "Foundation/TempFiles.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NEBView.h"
#include "Neb/NebCommandIds.h"
#include "Neb/NebDraw.h"
#include "Shape/DlgShape.h"
#include "Shape/GroupDisp.h"
#include "Shape/ImgDisp.h"
#include "Shape/PtDisp.h"
#include "Shape/RectDisp.h"
#include "Shape/TextDisp.h"
#include "Shell/ShellFixture.h"
#include "ShellDialogs.h"

using namespace QOR;

namespace {

void DrawTestClick(CNEBView* view, int x, int y)
{
    for (wxEventType type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent e(type);
        e.m_x = x;
        e.m_y = y;
        e.m_leftDown = type == wxEVT_LEFT_DOWN;
        e.SetEventObject(view);
        view->ProcessWindowEvent(e);
    }
}

bool DrawTestEnabled(CNEBFrame* frame, void (CNEBFrame::*update)(wxUpdateUIEvent&), int id)
{
    wxUpdateUIEvent event(id);
    (frame->*update)(event);
    return event.GetEnabled();
}

}  // namespace

class NebDrawCommands : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        m_KeptColour = SetShellColourChooser([this](wxWindow*, const wxColour& start, const wxString& caption) {
            m_ColourStarts.push_back(start);
            m_ColourCaptions.push_back(caption);
            if (m_ColourAnswers.empty())
                return wxColour();
            const wxColour answer = m_ColourAnswers.front();
            m_ColourAnswers.pop_front();
            return answer;
        });
        m_KeptFont = SetShellFontChooser([this](wxWindow*, const wxFont& start, const wxString&) {
            m_FontStarts.push_back(start);
            if (m_FontAnswers.empty())
                return wxFont();
            const wxFont answer = m_FontAnswers.front();
            m_FontAnswers.pop_front();
            return answer;
        });
    }
    void TearDown() override
    {
        SetShellColourChooser(m_KeptColour);
        SetShellFontChooser(m_KeptFont);
        CShellTest::TearDown();
    }

    void Command(CNEBFrame* frame, void (CNEBFrame::*handler)(wxCommandEvent&), int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        (frame->*handler)(event);
    }

    FShellColourChooser m_KeptColour;
    FShellFontChooser m_KeptFont;
    std::deque<wxColour> m_ColourAnswers;
    std::vector<wxColour> m_ColourStarts;
    std::vector<wxString> m_ColourCaptions;
    std::deque<wxFont> m_FontAnswers;
    std::vector<wxFont> m_FontStarts;
};

TEST_F(NebDrawCommands, ShapesByMouseTextAndTheSelection)
{
    CNEBFrame* frame = Neb().CreateFrame();
    Pump();
    CDispMgr& shapes = frame->m_DispMgr;
    CNEBView* view = frame->m_pView;
    ASSERT_GT(shapes.GetCanvWidth(), 300);
    ASSERT_GT(shapes.GetCanvHeight(), 200);
    EXPECT_FALSE(DrawTestEnabled(frame, &CNEBFrame::OnUpdateDrawGroup, ENebCmd::DrawGroup));
    EXPECT_FALSE(DrawTestEnabled(frame, &CNEBFrame::OnUpdateDrawDelAll, ENebCmd::DrawDelAll));
    EXPECT_FALSE(DrawTestEnabled(frame, &CNEBFrame::OnUpdateDrawSel, ENebCmd::DrawSelRescale));

    // Point: the canvas asks for it, the creating items wait, a click places it after the colour.
    Command(frame, &CNEBFrame::OnDrawCreate, ENebCmd::DrawCreatePoint);
    EXPECT_EQ(view->m_Message->GetText(), "Input point [Point]");
    EXPECT_FALSE(DrawTestEnabled(frame, &CNEBFrame::OnUpdateDrawCreate, ENebCmd::DrawCreateRectangle));
    EXPECT_FALSE(DrawTestEnabled(frame, &CNEBFrame::OnUpdateDrawCreate, ENebCmd::DrawImage));
    m_ColourAnswers = {wxColour(10, 20, 30)};
    DrawTestClick(view, 50, 60);
    Pump();
    ASSERT_EQ(shapes.GetCount(), 1);
    EXPECT_TRUE(view->m_Message->GetText().empty());
    EXPECT_TRUE(DrawTestEnabled(frame, &CNEBFrame::OnUpdateDrawCreate, ENebCmd::DrawCreateRectangle));
    ASSERT_EQ(m_ColourStarts.size(), 1u);
    EXPECT_EQ(m_ColourStarts[0], wxColour(250, 50, 50));
    EXPECT_EQ(m_ColourCaptions[0], "Select color");
    const auto* point = dynamic_cast<const CPtDisp*>(shapes.GetPtr(0));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetPoint(), CPt2D<double>(50, 60));
    EXPECT_EQ(point->GetColor(), SColor(10, 20, 30));
    EXPECT_TRUE(point->IsDragEnabled());

    // Rectangle by two clicks; a cancelled colour leaves no shape at all.
    Command(frame, &CNEBFrame::OnDrawCreate, ENebCmd::DrawCreateRectangle);
    EXPECT_EQ(view->m_Message->GetText(), "Input rectangle [Rectangle]");
    DrawTestClick(view, 100, 100);
    DrawTestClick(view, 200, 150);
    Pump();
    EXPECT_EQ(shapes.GetCount(), 1);
    EXPECT_EQ(m_ColourStarts.size(), 2u);
    Command(frame, &CNEBFrame::OnDrawCreate, ENebCmd::DrawCreateRectangle);
    m_ColourAnswers = {wxColour(0, 0, 255)};
    DrawTestClick(view, 100, 100);
    DrawTestClick(view, 200, 150);
    Pump();
    ASSERT_EQ(shapes.GetCount(), 2);
    CShape* rect = shapes.GetPtr(1);
    ASSERT_NE(dynamic_cast<CRectDisp*>(rect), nullptr);
    const CRect<double> box = rect->BoundingRect();
    EXPECT_EQ(box.left, 100);
    EXPECT_EQ(box.top, 100);
    EXPECT_EQ(box.right, 200);
    EXPECT_EQ(box.bottom, 150);

    // Text: colour, text and font, centred on the canvas's middle in whole pixels.
    m_ColourAnswers = {wxColour(1, 2, 3)};
    m_TextAnswers = {"Hello"};
    m_FontAnswers = {wxFont(18, wxFONTFAMILY_ROMAN, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_BOLD, true, "Liberation Serif")};
    Command(frame, &CNEBFrame::OnDrawCreate, ENebCmd::DrawCreateText);
    ASSERT_EQ(shapes.GetCount(), 3);
    ASSERT_EQ(m_FontStarts.size(), 1u);
    EXPECT_EQ(m_FontStarts[0].GetPointSize(), 24);
    const auto* text = dynamic_cast<const CTextDisp*>(shapes.GetPtr(2));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "Hello");
    EXPECT_EQ(text->GetRefPos(), CPt2D<double>(static_cast<int>(shapes.GetCanvWidth() + 0.5) / 2,
                                               static_cast<int>(shapes.GetCanvHeight() + 0.5) / 2));
    EXPECT_EQ(text->GetHorAlign(), HorAlignCenter);
    EXPECT_EQ(text->GetVerAlign(), VerAlignMiddle);
    EXPECT_EQ(text->GetFontInfo().nPointSize, 18);
    EXPECT_TRUE(text->GetFontInfo().bUnderline);
    EXPECT_STREQ(text->GetFontInfo().szFace, "Liberation Serif");
    EXPECT_EQ(text->GetColor(), SColor(1, 2, 3));
    // An empty text ends the command.
    m_ColourAnswers = {wxColour(1, 2, 3)};
    m_TextAnswers.clear();
    Command(frame, &CNEBFrame::OnDrawCreate, ENebCmd::DrawCreateText);
    EXPECT_EQ(shapes.GetCount(), 3);

    // Rescale about the box centre; "2" alone is refused.
    shapes.SetSel(1);
    EXPECT_TRUE(DrawTestEnabled(frame, &CNEBFrame::OnUpdateDrawSel, ENebCmd::DrawSelRescale));
    EXPECT_FALSE(DrawTestEnabled(frame, &CNEBFrame::OnUpdateDrawUngroup, ENebCmd::DrawUngroup));
    m_TextAnswers = {"2"};
    Command(frame, &CNEBFrame::OnDrawSelRescale, ENebCmd::DrawSelRescale);
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0].message, "Wrong parameters");
    EXPECT_EQ(m_Boxes[0].caption, "Rescale");
    m_TextAnswers = {"2 2"};
    Command(frame, &CNEBFrame::OnDrawSelRescale, ENebCmd::DrawSelRescale);
    const CRect<double> grown = rect->BoundingRect();
    EXPECT_DOUBLE_EQ(grown.left, 50);
    EXPECT_DOUBLE_EQ(grown.top, 75);
    EXPECT_DOUBLE_EQ(grown.right, 250);
    EXPECT_DOUBLE_EQ(grown.bottom, 175);
    // "-1 1" mirrors a line left to right about its box centre.
    const int lineAt = shapes.AddLine(CLine2D<double>(CPt2D<double>(10, 10), CPt2D<double>(30, 50)), SColor(0, 0, 0), true);
    shapes.SetSel(lineAt);
    m_TextAnswers = {"-1 1"};
    Command(frame, &CNEBFrame::OnDrawSelRescale, ENebCmd::DrawSelRescale);
    CLine2D<double> mirrored;
    ASSERT_TRUE(shapes.GetLine(lineAt, &mirrored));
    EXPECT_EQ(mirrored.start, CPt2D<double>(30, 10));
    EXPECT_EQ(mirrored.end, CPt2D<double>(10, 50));
    shapes.Clear(lineAt);

    // Front and back: the first of three becomes the last, the last the first.
    const CShape* first = shapes.GetPtr(0);
    const CShape* last = shapes.GetPtr(2);
    shapes.SetSel(0);
    Command(frame, &CNEBFrame::OnDrawSel, ENebCmd::DrawSelMoveToFront);
    EXPECT_EQ(shapes.GetPtr(2), first);
    shapes.SetSel(2);
    Command(frame, &CNEBFrame::OnDrawSel, ENebCmd::DrawSelMoveToBack);
    EXPECT_EQ(shapes.GetPtr(0), first);
    EXPECT_EQ(shapes.GetPtr(1), rect);
    EXPECT_EQ(shapes.GetPtr(2), last);

    // Deleting the pending creation shape ends the creation without asking a colour.
    Command(frame, &CNEBFrame::OnDrawCreate, ENebCmd::DrawCreateCircle);
    ASSERT_EQ(shapes.GetCount(), 4);
    ASSERT_EQ(frame->m_nInputShape, 3);
    shapes.SetSel(3);
    const size_t colours = m_ColourStarts.size();
    Command(frame, &CNEBFrame::OnDrawSel, ENebCmd::DrawSelDelete);
    EXPECT_EQ(shapes.GetCount(), 3);
    EXPECT_EQ(frame->m_nInputShape, -1);
    EXPECT_TRUE(view->m_Message->GetText().empty());
    EXPECT_EQ(m_ColourStarts.size(), colours);
    // Deleting another shape while one is pending keeps the pending index on its shape.
    Command(frame, &CNEBFrame::OnDrawCreate, ENebCmd::DrawCreateCircle);
    shapes.SetSel(0);
    Command(frame, &CNEBFrame::OnDrawSel, ENebCmd::DrawSelDelete);
    EXPECT_EQ(frame->m_nInputShape, 2);
    EXPECT_EQ(shapes.GetPtr(0), rect);
    frame->EndCreateShape();
    ASSERT_EQ(shapes.GetCount(), 2);

    // Group: a rectangle around one shape makes no group, around both a group that ungroups.
    Command(frame, &CNEBFrame::OnDrawGroup, ENebCmd::DrawGroup);
    EXPECT_EQ(view->m_Message->GetText(), "Input rectangle [Group]");
    DrawTestClick(view, 40, 70);
    DrawTestClick(view, 260, 180);
    Pump();
    EXPECT_EQ(shapes.GetCount(), 2);
    Command(frame, &CNEBFrame::OnDrawGroup, ENebCmd::DrawGroup);
    DrawTestClick(view, 2, 2);
    DrawTestClick(view, static_cast<int>(shapes.GetCanvWidth()) - 2, static_cast<int>(shapes.GetCanvHeight()) - 2);
    Pump();
    ASSERT_EQ(shapes.GetCount(), 1);
    shapes.SetSel(0);
    EXPECT_TRUE(DrawTestEnabled(frame, &CNEBFrame::OnUpdateDrawUngroup, ENebCmd::DrawUngroup));
    Command(frame, &CNEBFrame::OnDrawUngroup, ENebCmd::DrawUngroup);
    EXPECT_EQ(shapes.GetCount(), 2);

    // Rotate, duplicate and the property dialog.
    shapes.SetSel(0);
    m_TextAnswers = {"90"};
    Command(frame, &CNEBFrame::OnDrawSelRotate, ENebCmd::DrawSelRotate);
    Command(frame, &CNEBFrame::OnDrawSel, ENebCmd::DrawSelDuplicate);
    EXPECT_EQ(shapes.GetCount(), 3);
    Command(frame, &CNEBFrame::OnDrawSelProp, ENebCmd::DrawSelProp);
    ASSERT_NE(frame->m_pDlgShape, nullptr);
    EXPECT_EQ(frame->m_pDlgShape->GetTitle(), "Properties");
    EXPECT_TRUE(frame->m_pDlgShape->IsShown());
    EXPECT_EQ(shapes.GetDlg(), frame->m_pDlgShape);
    // A language switch retitles this window's dialog at once; back to English after.
    frame->m_pDlgShape->SetTitle("stale");
    m_ChoiceAnswers = {6, 5};
    Command(frame, &CNEBFrame::OnHelpLanguage, ENebCmd::HelpLanguage);
    EXPECT_EQ(frame->m_pDlgShape->GetTitle(), Neb().m_Text[281]);
    Command(frame, &CNEBFrame::OnHelpLanguage, ENebCmd::HelpLanguage);
    EXPECT_EQ(frame->m_pDlgShape->GetTitle(), "Properties");

    // Delete all.
    EXPECT_TRUE(DrawTestEnabled(frame, &CNEBFrame::OnUpdateDrawDelAll, ENebCmd::DrawDelAll));
    Command(frame, &CNEBFrame::OnDrawDelAll, ENebCmd::DrawDelAll);
    EXPECT_EQ(shapes.GetCount(), 0);
    EXPECT_FALSE(DrawTestEnabled(frame, &CNEBFrame::OnUpdateDrawSel, ENebCmd::DrawSelProp));
}

// Escape while a shape is being drawn for a command: the shape and the prompt go, no colour is
// asked, the creating items wait no more.
TEST_F(NebDrawCommands, EscapeEndsAShapeInputWithoutItsCommand)
{
    CNEBFrame* frame = Neb().CreateFrame();
    Pump();
    CNEBView* view = frame->m_pView;
    frame->m_DispMgr.AddRect(CRect<double>(5, 5, 20, 20), SColor(0, 0, 0), true);
    struct Case {
        void (CNEBFrame::*handler)(wxCommandEvent&);
        int id;
        int clicks;
    };
    const Case cases[] = {
        {&CNEBFrame::OnDrawCreate, ENebCmd::DrawCreatePolygon, 2},   // polygon, two vertices
        {&CNEBFrame::OnDrawCreate, ENebCmd::DrawCreateRectangle, 1},   // rectangle, first corner
        {&CNEBFrame::OnDrawCreate, ENebCmd::DrawCreateLine, 0},   // line, nothing drawn
        {&CNEBFrame::OnDrawGroup, ENebCmd::DrawGroup, 0},    // group by a rectangle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Command(frame, c.handler, c.id);
        EXPECT_FALSE(view->m_Message->GetText().empty());
        EXPECT_FALSE(DrawTestEnabled(frame, &CNEBFrame::OnUpdateDrawCreate, ENebCmd::DrawCreateRectangle));
        for (int k = 0; k < c.clicks; ++k)
            DrawTestClick(view, 100 + 40 * k, 100 + 30 * (k % 2));
        wxKeyEvent escape(wxEVT_KEY_DOWN);
        escape.m_keyCode = WXK_ESCAPE;
        escape.SetEventObject(view);
        view->ProcessWindowEvent(escape);
        Pump();
        EXPECT_TRUE(view->m_Message->GetText().empty());
        EXPECT_EQ(frame->m_DispMgr.GetCount(), 1);
        EXPECT_TRUE(DrawTestEnabled(frame, &CNEBFrame::OnUpdateDrawCreate, ENebCmd::DrawCreateRectangle));
        EXPECT_TRUE(m_ColourStarts.empty());
    }
}

TEST_F(NebDrawCommands, PicturesGridOfEveryWindowAndCopyTo)
{
    QOR::Test::TempFolder folder("wexlo-neb-draw");
    ASSERT_TRUE(folder.Ok());
    if (!SColorTable::ppCT[0])
        SColorTable::Initialize();  // the picture shape colours float pictures through table 0
    CFltImg picture;
    picture.Alloc(200, 100, 0.5f);
    ASSERT_TRUE(picture.Save(folder.WPath("small.flt").c_str()));

    CNEBFrame* frame = Neb().CreateFrame();
    CNEBFrame* other = Neb().CreateFrame();
    Pump();
    CDispMgr& shapes = frame->m_DispMgr;

    // Pictures: one placed by the rule, a missing one logged with its path.
    m_FileAnswers.push_back(wxArrayString());
    m_FileAnswers.back().Add(wxString(folder.WPath("missing.png")));
    m_FileAnswers.back().Add(wxString(folder.WPath("small.flt")));
    Command(frame, &CNEBFrame::OnDrawImage, ENebCmd::DrawImage);
    ASSERT_EQ(shapes.GetCount(), 1);
    const auto* image = dynamic_cast<const CImgDisp*>(shapes.GetPtr(0));
    ASSERT_NE(image, nullptr);
    const CRect<double> want = PlaceDrawPicture(shapes.GetCanvWidth(), shapes.GetCanvHeight(), 200, 100);
    const CRect<double> got = image->BoundingRect();
    EXPECT_NEAR(got.left, want.left, 1e-9);
    EXPECT_NEAR(got.bottom, want.bottom, 1e-9);
    EXPECT_EQ(image->GetColor(), SColor(250, 150, 0));
    EXPECT_TRUE(m_pLog->Has(wxLOG_Error, "Failed to open: " + wxString(folder.WPath("missing.png"))));

    // Grid spacing reaches every NEB window; a cancelled prompt changes nothing; 0 switches off.
    m_NumberAnswers = {7};
    Command(frame, &CNEBFrame::OnDrawGrid, ENebCmd::DrawGrid);
    ASSERT_EQ(m_NumberCaptions.size(), 1u);
    EXPECT_EQ(m_NumberCaptions[0], "Grid spacing");
    EXPECT_EQ(shapes.GetGridSize(), 7);
    EXPECT_EQ(other->m_DispMgr.GetGridSize(), 7);
    Command(other, &CNEBFrame::OnDrawGrid, ENebCmd::DrawGrid);
    EXPECT_EQ(shapes.GetGridSize(), 7);
    m_NumberAnswers = {0};
    Command(other, &CNEBFrame::OnDrawGrid, ENebCmd::DrawGrid);
    EXPECT_EQ(shapes.GetGridSize(), 0);
    EXPECT_EQ(other->m_DispMgr.GetGridSize(), 0);

    // Copy to: the copy's centre lies on the middle of the picked window's client area (the
    // selection takes windows that hold something).
    other->m_DispMgr.AddPoint(CPt2D<double>(5, 5), 1, 4.0f, SColor(0, 0, 0), true);
    other->SetClientSize(401, 301);
    // The window system applies a new size when it gets to it (later when many windows came
    // and went before): wait until the size holds still, so the copy meets the size compared.
    wxSize client = other->GetClientSize();
    for (int settled = 0, round = 0; settled < 3 && round < 200; ++round) {
        Pump();
        wxMilliSleep(5);
        const wxSize now = other->GetClientSize();
        settled = now == client ? settled + 1 : 0;
        client = now;
    }
    shapes.SetSel(0);
    Command(frame, &CNEBFrame::OnDrawSelCopyto, ENebCmd::DrawSelCopyto);
    EXPECT_EQ(other->m_DispMgr.GetCount(), 1);
    Neb().SelectFrame(other);
    Pump();
    ASSERT_EQ(other->m_DispMgr.GetCount(), 2);
    const CPt2D<double> centre = other->m_DispMgr.GetPtr(1)->Center();
    EXPECT_NEAR(centre.x, client.x / 2, 1e-9);
    EXPECT_NEAR(centre.y, client.y / 2, 1e-9);
    EXPECT_EQ(shapes.GetCount(), 1);
}
