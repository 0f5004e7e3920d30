// View > Multiple-image preview in a window: the cell-size prompt, the page of thumbnails made in
// idle time, an unreadable entry leaving the batch, keys, click and Enter, the batch shrinking
// behind the preview's back, and the preview of a volume.
#include <filesystem>

#include <gtest/gtest.h>

#include "Shape/RectDisp.h"
#include "Shape/ShapeFileHeader.h"
#include "ShellFixture.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPreview.h"
#include "VY/VYPrompts.h"
#include "VYTestSupport.h"

using QOR::Test::TempFolder;

class VYPreviewWindow : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        PrepareVYTest();
        SVYPromptHandlers prompts;
        prompts.text = [this](const wxString&, const wxString&, const wxString& value) {
            m_Defaults.push_back(value);
            if (m_Cells.empty())
                return wxString();
            const wxString a = m_Cells.front();
            m_Cells.pop_front();
            return a;
        };
        m_Old = SetVYPromptHandlers(prompts);
    }
    void TearDown() override
    {
        SetVYPromptHandlers(m_Old);
        CShellTest::TearDown();
    }
    static CPreviewFrame* PreviewOf(CVYFrame* frame)
    {
        for (wxWindow* child : frame->GetChildren())
            if (auto* preview = dynamic_cast<CPreviewFrame*>(child); preview && !preview->IsBeingDeleted())
                return preview;
        return nullptr;
    }
    // Opens the preview with cells of 300 x 225 and a client area of 650 x 500.
    CPreviewView* Open(CVYFrame* frame)
    {
        m_Cells.push_back("300 225");
        MenuCommand(frame, EVYCmd::ViewMultiImg);
        CPreviewFrame* preview = PreviewOf(frame);
        if (!preview)
            return nullptr;
        preview->SetClientSize(650, 500);
        Pump();
        return preview->GetView();
    }
    static int Made(const CPreviewView* view)
    {
        int n = 0;
        for (int i = 0; i < view->GetEntryCount(); ++i)
            n += view->GetThumbnail(i) != nullptr || view->GetOverlay(i)->GetCount() > 0;
        return n;
    }
    static void Key(CPreviewView* view, int key, int modifiers = 0) { PressKey(view, key, modifiers); }

    std::deque<wxString> m_Cells;
    std::vector<wxString> m_Defaults;
    SVYPromptHandlers m_Old;
};

TEST_F(VYPreviewWindow, BatchPagesKeysAndEntriesThatGoAway)
{
    TempFolder dir("wexlo-preview");
    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    EXPECT_FALSE(frame->IsCommandEnabled(EVYCmd::ViewMultiImg));  // neither batch nor volume
    WritePicture(dir, "a.png", 60, 40);
    QOR::CFltImg flt(30, 60, 1.0f);
    ASSERT_TRUE(flt.Save(dir.WPath("b.flt").c_str()));
    QOR::Test::WriteBytes(dir.WPath("c.png"), "\x89PNG\r\n\x1a\n not a picture");
    QOR::CDispMgr canvasShapes;
    canvasShapes.SetCanvSize(40, 20);
    canvasShapes.Add(new QOR::CRectDisp(QOR::CRect<double>(2, 2, 30, 15), QOR::SColor(200, 9, 9), false));
    ASSERT_TRUE(QOR::SaveSHP(dir.WPath("d.shp").c_str(), &canvasShapes));
    for (const char* name : {"e.png", "f.png", "g.png"})
        WritePicture(dir, name, 20, 20);
    for (const char* name : {"a.png", "b.flt", "c.png", "d.shp", "e.png", "f.png", "g.png"})
        frame->m_ImgBatch.Add(wxString(dir.Path(name).wstring()));
    frame->m_ImgBatch.SetSel(0);
    frame->UpdateDisp(true, 2);
    EXPECT_TRUE(frame->IsCommandEnabled(EVYCmd::ViewMultiImg));

    // Cell sizes outside 50 .. 400 are refused; 400 50 is taken.
    m_Cells.push_back("401 300");
    MenuCommand(frame, EVYCmd::ViewMultiImg);
    EXPECT_EQ(PreviewOf(frame), nullptr);
    ASSERT_FALSE(m_Boxes.empty());
    EXPECT_EQ(m_Boxes.back().message, "Wrong parameters");
    EXPECT_EQ(m_Defaults.back(), "300 225");

    CPreviewView* view = Open(frame);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetClientSize(), wxSize(650, 500));
    const SVYPreviewGrid& grid = view->GetGrid();
    EXPECT_EQ(grid.columns, 2);
    EXPECT_EQ(grid.rows, 2);
    EXPECT_EQ(grid.left, 25);
    EXPECT_EQ(grid.top, 25);
    EXPECT_EQ(PreviewOf(frame)->GetTitle(), "a.png");
    while (view->LoadNext()) {
    }
    // The unreadable picture is logged and leaves the batch (its file stays); the later entries
    // move up and the page fills with entries 0 .. 3 only.
    EXPECT_TRUE(m_pLog == nullptr || m_pLog->Has(wxLOG_Error, "Failed to open: c.png"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path("c.png")));
    ASSERT_EQ(frame->m_ImgBatch.GetCount(), 6);
    EXPECT_EQ(view->GetEntryCount(), 6);
    EXPECT_TRUE(frame->m_ImgBatch.GetAt(2).EndsWith("d.shp"));
    EXPECT_EQ(frame->m_ImgBatch.GetSel(), 0);
    ASSERT_NE(view->GetThumbnail(0), nullptr);
    EXPECT_EQ(view->GetThumbnail(0)->GetSize(), wxSize(300, 200));
    ASSERT_NE(view->GetThumbnail(1), nullptr);  // the float image, 30 x 60
    EXPECT_EQ(view->GetThumbnail(1)->GetSize(), wxSize(113, 225));
    EXPECT_EQ(view->GetThumbnail(2), nullptr);  // the shape file draws its shapes on the canvas colour
    EXPECT_EQ(view->GetOverlay(2)->GetCount(), 1);
    EXPECT_NE(view->GetThumbnail(3), nullptr);
    EXPECT_EQ(view->GetThumbnail(4), nullptr);  // the next page waits
    EXPECT_TRUE(view->IsAllLoaded());

    // End goes to the last page, a whole row on: one idle event makes one thumbnail there.
    Key(view, WXK_END);
    EXPECT_EQ(view->GetCurrent(), 5);
    EXPECT_EQ(view->GetFirstVisible(), 2);
    EXPECT_EQ(PreviewOf(frame)->GetTitle(), "g.png");
    wxIdleEvent idle;
    view->GetEventHandler()->ProcessEvent(idle);
    EXPECT_EQ(Made(view), 5);
    EXPECT_TRUE(idle.MoreRequested());
    while (view->LoadNext()) {
    }
    EXPECT_EQ(Made(view), 6);

    // Shift+Left moves the entry (and its thumbnail) in the batch; the cursor stays on it.
    const wxBitmap* moved = view->GetThumbnail(5);
    Key(view, WXK_LEFT, wxMOD_SHIFT);
    EXPECT_EQ(view->GetCurrent(), 4);
    EXPECT_TRUE(frame->m_ImgBatch.GetAt(4).EndsWith("g.png"));
    EXPECT_EQ(view->GetThumbnail(4), moved);
    Key(view, WXK_END, wxMOD_SHIFT);  // back to the end
    EXPECT_TRUE(frame->m_ImgBatch.GetAt(5).EndsWith("g.png"));
    Key(view, WXK_RIGHT, wxMOD_SHIFT);  // the last entry: nothing moves
    EXPECT_EQ(view->GetCurrent(), 5);
    EXPECT_TRUE(frame->m_ImgBatch.GetAt(5).EndsWith("g.png"));

    // Enter shows the chosen entry in the window; a click chooses and shows.
    Key(view, WXK_HOME);
    EXPECT_EQ(view->GetFirstVisible(), 0);
    Key(view, WXK_RIGHT);
    Key(view, WXK_RETURN);
    EXPECT_EQ(frame->m_ImgBatch.GetSel(), 1);
    EXPECT_EQ(frame->m_FltImg.Width(), 30);
    Click(view, wxPoint(30, 260));  // row 1, column 0: entry 2
    EXPECT_EQ(view->GetCurrent(), 2);
    EXPECT_EQ(frame->m_ImgBatch.GetSel(), 2);
    Click(view, wxPoint(5, 5));  // the margin
    EXPECT_EQ(view->GetCurrent(), 2);
    Wheel(view, wxPoint(30, 30), 120);
    EXPECT_EQ(view->GetCurrent(), 0);

    // Alt+Enter twice gives the frame its size back.
    const wxSize before = PreviewOf(frame)->GetSize();
    Key(view, WXK_RETURN, wxMOD_ALT);
    Pump();
    Key(view, WXK_RETURN, wxMOD_ALT);
    Pump();
    EXPECT_FALSE(PreviewOf(frame)->IsMaximized());
    EXPECT_EQ(PreviewOf(frame)->GetSize(), before);

    // The batch shrinks behind the preview's back: the count follows, keys stay inside.
    frame->m_ImgBatch.Clear(5);
    frame->m_ImgBatch.Clear(4);
    Key(view, WXK_END);
    EXPECT_EQ(view->GetEntryCount(), 4);
    EXPECT_EQ(view->GetCurrent(), 3);
    // An entry replaced behind its back gets a new thumbnail.
    frame->m_ImgBatch.Replace(0, wxString(dir.Path("e.png").wstring()));
    while (view->LoadNext()) {
    }
    ASSERT_NE(view->GetThumbnail(0), nullptr);
    EXPECT_EQ(view->GetThumbnail(0)->GetSize(), wxSize(225, 225));

    // An emptied batch closes the preview at the next idle event.
    frame->m_ImgBatch.Clear(-1);
    Pump();
    EXPECT_EQ(PreviewOf(frame), nullptr);
}

// The current entry found unreadable leaves the batch and the title: the title names the entry
// that takes its place.
TEST_F(VYPreviewWindow, TheTitleDropsTheEntryFoundUnreadable)
{
    TempFolder dir("wexlo-preview-title");
    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    QOR::Test::WriteBytes(dir.WPath("a.png"), "\x89PNG\r\n\x1a\n cut short");
    WritePicture(dir, "b.png", 20, 20);
    for (const char* name : {"a.png", "b.png"})
        frame->m_ImgBatch.Add(wxString(dir.Path(name).wstring()));
    frame->m_ImgBatch.SetSel(0);
    m_Cells.push_back("300 225");
    MenuCommand(frame, EVYCmd::ViewMultiImg);
    ASSERT_NE(PreviewOf(frame), nullptr);
    CPreviewView* view = PreviewOf(frame)->GetView();
    // The window takes its size (the title names the current entry); the thumbnails are made
    // in idle time after that.
    view->UpdateDisp(view->GetCurrent());
    ASSERT_EQ(frame->m_ImgBatch.GetCount(), 2);
    EXPECT_EQ(PreviewOf(frame)->GetTitle(), "a.png");
    while (view->LoadNext()) {
    }
    ASSERT_EQ(frame->m_ImgBatch.GetCount(), 1);
    EXPECT_EQ(view->GetCurrent(), 0);
    EXPECT_EQ(PreviewOf(frame)->GetTitle(), "b.png");
}

TEST_F(VYPreviewWindow, VolumeSlicesAndTheirTitle)
{
    CVYFrame* frame = VY().CreateFrame("", 0, 0, 0);
    frame->m_Img3D.Alloc(40, 30, 5);
    ASSERT_FALSE(frame->m_Img3D.IsEmpty());
    for (int z = 0; z < 5; ++z)
        for (int i = 0; i < 40 * 30; ++i)
            frame->m_Img3D.Ptr()[z * 40 * 30 + i] = static_cast<unsigned char>(z * 50);
    frame->SetNormalizedDisplay(0, 255);
    frame->UpdateDisp(true, 3);
    EXPECT_TRUE(frame->IsCommandEnabled(EVYCmd::ViewMultiImg));
    CPreviewView* view = Open(frame);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetEntryCount(), 5);
    while (view->LoadNext()) {
    }
    EXPECT_EQ(Made(view), 4);
    ASSERT_NE(view->GetThumbnail(3), nullptr);
    EXPECT_EQ(view->GetThumbnail(3)->GetSize(), wxSize(300, 225));
    // Shift moves nothing in a volume, only the cursor; the title names the current slice.
    const wxBitmap* third = view->GetThumbnail(3);
    Key(view, WXK_LEFT, wxMOD_SHIFT);
    EXPECT_EQ(view->GetCurrent(), 0);  // from 0: nothing
    Key(view, WXK_DOWN, wxMOD_SHIFT);
    EXPECT_EQ(view->GetCurrent(), 2);
    EXPECT_EQ(view->GetThumbnail(3), third);
    EXPECT_EQ(PreviewOf(frame)->GetTitle(), " 2");
    Key(view, WXK_RETURN);
    EXPECT_EQ(frame->m_nSlice, 2);
    frame->m_Img3D.Free();
    Pump();
    EXPECT_EQ(PreviewOf(frame), nullptr);

    // A preview still loading goes with its window; the cell size 400 50 is taken.
    frame->m_Img3D.Alloc(40, 30, 50);
    m_Cells.push_back("400 50");
    MenuCommand(frame, EVYCmd::ViewMultiImg);
    ASSERT_NE(PreviewOf(frame), nullptr);
    Pump();
    frame->MarkSaved();
    frame->Close(true);
    Pump();
    EXPECT_EQ(VY().GetFrameCount(), 0);
}
