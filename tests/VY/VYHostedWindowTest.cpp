// What only the real VY window shows of the panels and dialogs it hosts: the window's update pass
// over their buttons, the shape dialog across a language switch, and the canvases under a
// right-to-left language read through the real pointer.
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/gdicmn.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "Foundation/TempFiles.h"
#include "SettingFile.h"
#include "StatusNumbers.h"
#include "Shape/DlgShape.h"
#include "Shape/RectDisp.h"
#include "ShellFixture.h"
#include "VY/Dlg_Thre.h"
#include "VY/Panel_CL.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPreview.h"
#include "VY/VYPrompts.h"
#include "VY/VYView.h"
#include "VYTestSupport.h"

namespace {

// Runs the update pass the toolkit runs while idle: the window's menus and tools, then every
// control of host (the queries rise to the window as they do from the real controls).
void UpdatePass(CVYFrame* frame, wxWindow* host)
{
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    host->UpdateWindowUI(wxUPDATE_UI_RECURSE);
}

// Presses the button as the user would: a disabled or hidden button takes no click. False when
// it could not be pressed.
bool Press(wxWindow* host, int id)
{
    auto* button = dynamic_cast<wxButton*>(host->FindWindow(id));
    if (!button || !button->IsEnabled() || !button->IsShownOnScreen())
        return false;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
    return true;
}

// The modal dialog shown now, if any.
wxDialog* ModalDialog()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(w); dialog && dialog->IsModal())
            return dialog;
    return nullptr;
}

}  // namespace

class VYHostedWindow : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        PrepareVYTest();
        SVYPromptHandlers prompts;
        prompts.folder = [this](const wxString&) { return m_Folder; };
        prompts.text = [this](const wxString&, const wxString&, const wxString&) { return m_Text; };
        prompts.file = [this](const wxString&, const wxString&, const wxString&, long) { return m_File; };
        m_Old = SetVYPromptHandlers(prompts);
        SaveCollageSettings(SettingFilePath(), SCollageSettings());
    }
    void TearDown() override
    {
        SetVYPromptHandlers(m_Old);
        App().SetLanguage(QOR::LangEnglish);
        std::error_code ignored;
        std::filesystem::remove(SettingFilePath(), ignored);
        CShellTest::TearDown();
    }

    // Lets the display draw and deliver the events of the real pointer.
    void Settle(int rounds = 20)
    {
        for (int i = 0; i < rounds; ++i) {
            wxMilliSleep(10);
            Pump();
        }
    }

    QOR::Test::TempFolder m_Dir;
    wxString m_Folder;
    wxString m_Text;
    wxString m_File;
    SVYPromptHandlers m_Old;
};

// Every panel and dialog a VY window hosts keeps its Ok (Save) and Cancel (Close) buttons through
// the window's update pass, whose command ids they share, and each button does what it says.
TEST_F(VYHostedWindow, HostedPanelsAndDialogsKeepTheirButtonsThroughTheUpdatePass)
{
    CVYFrame* image = VY().CreateFrame("image", 40, 30, 0);
    image->m_FltImg.Data()[0] = 7;
    image->m_DispMgr.Add(new QOR::CRectDisp(QOR::CRect<double>(2, 2, 20, 20), QOR::SColor(255, 0, 0), false));
    image->UpdateDisp(true, 1);

    // The window's own menus and tools still follow its rules: an image command is enabled with
    // an image and disabled without one, in the menu bar and on the toolbar alike.
    CVYFrame* empty = VY().CreateFrame("empty", 0, 0, 0);
    for (CVYFrame* f : {image, empty}) {
        f->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        wxMenuBar* bar = f->GetMenuBar();
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            bar->GetMenu(i)->UpdateUI(f->GetEventHandler());
        const bool hasImage = f == image;
        EXPECT_EQ(bar->FindItem(EVYCmd::ToolDataClamp)->IsEnabled(), hasImage);  // Tool > Data > Clamp
        EXPECT_EQ(f->GetToolBar()->GetToolEnabled(EVYCmd::ToolDataClamp), hasImage);
    }
    empty->Close(true);

    // The modal dialogs: both buttons work while the dialog's loop runs; Ok closes it too.
    struct SModal { const char* name; int command; int press; };
    const SModal modal[] = {
        {"gamma", EVYCmd::ToolDataGamma, wxID_CANCEL},     {"Wiener", EVYCmd::ToolFilterWiener, wxID_CANCEL},
        {"rotation", EVYCmd::ToolBodyRotate, wxID_CANCEL}, {"nesting", EVYCmd::DrawNesting, wxID_CANCEL},
        {"toolpath", EVYCmd::DrawToolpath, wxID_CANCEL},   {"raw import", EVYCmd::FileImportRAW, wxID_CANCEL},
        {"gamma Ok", EVYCmd::ToolDataGamma, wxID_OK},
    };
    for (const SModal& m : modal) {
        SCOPED_TRACE(m.name);
        bool seen = false, okEnabled = false, cancelEnabled = false, pressed = false, ended = false;
        image->CallAfter([&]() {
            wxDialog* dialog = ModalDialog();
            if (!dialog)
                return;
            seen = true;
            UpdatePass(image, dialog);
            okEnabled = dialog->FindWindow(wxID_OK) && dialog->FindWindow(wxID_OK)->IsEnabled();
            cancelEnabled = dialog->FindWindow(wxID_CANCEL) && dialog->FindWindow(wxID_CANCEL)->IsEnabled();
            pressed = Press(dialog, m.press);
            ended = !dialog->IsModal();
            if (!ended)
                dialog->EndModal(wxID_ABORT);  // the button did not end it; the test must not wait
        });
        MenuCommand(image, m.command);
        Pump();
        ASSERT_TRUE(seen);
        EXPECT_TRUE(okEnabled);
        EXPECT_TRUE(cancelEnabled);
        EXPECT_TRUE(pressed);
        EXPECT_TRUE(ended);
    }

    // The modeless shape dialog: Cancel hides it and puts the colour back.
    image->m_DispMgr.SetSel(0);
    MenuCommand(image, EVYCmd::DrawSelProp);
    Pump();
    QOR::Dlg_Shape* shape = image->m_pDlgShape;
    ASSERT_NE(shape, nullptr);
    ASSERT_TRUE(shape->IsShown());
    image->m_DispMgr.GetPtr(0)->SetColor(QOR::SColor(0, 0, 255));
    UpdatePass(image, shape);
    EXPECT_TRUE(Press(shape, wxID_CANCEL));
    EXPECT_FALSE(shape->IsShown());
    EXPECT_EQ(image->m_DispMgr.GetPtr(0)->GetColor(), QOR::SColor(255, 0, 0));
    MenuCommand(image, EVYCmd::DrawSelProp);
    Pump();
    UpdatePass(image, shape);
    EXPECT_TRUE(Press(shape, wxID_OK));
    EXPECT_FALSE(shape->IsShown());

    // The modeless threshold dialog: Ok applies the threshold, Cancel the old table; both close it.
    for (int id : {wxID_OK, wxID_CANCEL}) {
        MenuCommand(image, EVYCmd::ToolThreManual);
        Pump();
        ASSERT_NE(image->m_pDlgThre, nullptr);
        UpdatePass(image, image->m_pDlgThre);
        EXPECT_TRUE(Press(image->m_pDlgThre, id)) << id;
        Pump();
        EXPECT_EQ(image->m_pDlgThre, nullptr) << id;
    }

    // The collage panel in the splitter, empty and with a photo: Save writes, Close closes.
    CVYFrame* host = VY().CreateFrame("collage", 0, 0, 0);
    MenuCommand(host, EVYCmd::FileCreateCollage);
    Pump();
    Panel_CL* panel = host->m_pPanelCL;
    ASSERT_NE(panel, nullptr);
    UpdatePass(host, panel);
    EXPECT_TRUE(panel->FindWindow(wxID_OK)->IsEnabled());
    EXPECT_TRUE(panel->FindWindow(wxID_CANCEL)->IsEnabled());
    m_File = WritePicture(m_Dir, "photo.png", 30, 20);
    wxCommandEvent typical(wxEVT_BUTTON, 1);
    panel->GetEventHandler()->ProcessEvent(typical);
    ASSERT_EQ(panel->m_vPhotos.size(), 1u);
    UpdatePass(host, panel);
    EXPECT_TRUE(Press(panel, 10));  // Next layout
    UpdatePass(host, panel);
    m_Folder = wxString(m_Dir.path.string());
    EXPECT_TRUE(Press(panel, wxID_OK));
    bool written = false;
    for (const auto& entry : std::filesystem::directory_iterator(m_Dir.path))
        written = written || entry.path().filename().string().rfind("Collage_", 0) == 0;
    EXPECT_TRUE(written);
    UpdatePass(host, panel);
    EXPECT_TRUE(Press(panel, wxID_CANCEL));
    Pump();
    EXPECT_EQ(host->m_pPanelCL, nullptr);
}

// The shape dialog open across a language switch: what Cancel puts back is what the shape was
// when the dialog took it, and a value typed without Enter stays in its field.
TEST_F(VYHostedWindow, ShapeDialogRestoresTheShapeAfterALanguageSwitch)
{
    CVYFrame* frame = VY().CreateFrame("shapes", 60, 40, 0);
    auto* rect = new QOR::CRectDisp(QOR::CRect<double>(5, 5, 30, 20), QOR::SColor(255, 0, 0), false);
    rect->SetLineWidth(3);
    rect->EnableDrag(true);
    frame->m_DispMgr.Add(rect);
    frame->m_DispMgr.SetSel(0);
    frame->UpdateDisp(true, 1);
    MenuCommand(frame, EVYCmd::DrawSelProp);
    Pump();
    ASSERT_NE(frame->m_pDlgShape, nullptr);
    // An edit the dialog applies at once, and a Data text not entered yet.
    auto* width = dynamic_cast<wxSpinCtrl*>(frame->m_pDlgShape->FindWindow(QOR::ShapeDlgLineWidth));
    ASSERT_NE(width, nullptr);
    width->SetValue(6);
    wxSpinEvent spin(wxEVT_SPINCTRL, QOR::ShapeDlgLineWidth);
    spin.SetInt(6);
    width->ProcessWindowEvent(spin);
    ASSERT_EQ(rect->GetLineWidth(), 6);
    auto* data = dynamic_cast<wxTextCtrl*>(frame->m_pDlgShape->FindWindow(QOR::ShapeDlgData));
    ASSERT_NE(data, nullptr);
    data->ChangeValue("1 2 3 4");

    App().SetLanguage(QOR::LangGerman);
    Pump();
    QOR::Dlg_Shape* remade = frame->m_pDlgShape;
    ASSERT_NE(remade, nullptr);
    EXPECT_TRUE(remade->IsShown());
    EXPECT_EQ(remade->GetShape(), rect);
    data = dynamic_cast<wxTextCtrl*>(remade->FindWindow(QOR::ShapeDlgData));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetValue(), "1 2 3 4");
    EXPECT_TRUE(Press(remade, wxID_CANCEL));
    EXPECT_EQ(rect->GetColor(), QOR::SColor(255, 0, 0));
    EXPECT_EQ(rect->GetLineWidth(), 3);
    EXPECT_TRUE(rect->IsDragEnabled());
    // Reopened, the dialog shows the shape as it is.
    MenuCommand(frame, EVYCmd::DrawSelProp);
    Pump();
    width = dynamic_cast<wxSpinCtrl*>(frame->m_pDlgShape->FindWindow(QOR::ShapeDlgLineWidth));
    EXPECT_EQ(width->GetValue(), 3);
    EXPECT_TRUE(Press(frame->m_pDlgShape, wxID_OK));
    EXPECT_EQ(rect->GetColor(), QOR::SColor(255, 0, 0));
    EXPECT_TRUE(rect->IsDragEnabled());
}

// Under a right-to-left language the canvas and the preview keep left-to-right positions: the
// real pointer over a pixel as the canvas draws it reads that pixel, and a click on a preview cell
// picks the entry drawn there.
TEST_F(VYHostedWindow, RightToLeftCanvasesReadThePointWhereThePointerIs)
{
    App().SetLanguage(QOR::LangHebrew);
    ASSERT_EQ(wxTheApp->GetLayoutDirection(), wxLayout_RightToLeft);
    CVYFrame* frame = VY().CreateFrame("rtl", 50, 40, 0);
    // Low on the right of the screen, where the windows of the tests that share the display do
    // not open (theirs start at its top left corner).
    const wxSize screenSize = wxGetDisplaySize();
    frame->SetSize(screenSize.x - 800, screenSize.y - 330, 500, 300);
    // A white band (the largest value) over the picture's first ten columns shows where the canvas
    // drew them.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 10; ++x)
            frame->m_FltImg.Data()[y * 50 + x] = 40000;
    frame->m_FltImg.Data()[49] = 32819;  // a 16-bit value reads as the integer it is
    frame->UpdateDisp(true, 1);
    CVYView* view = frame->m_pView;
    EXPECT_EQ(view->GetLayoutDirection(), wxLayout_LeftToRight);
    const QOR::CRect<int> rc = view->m_View.rcImage;
    ASSERT_EQ(view->m_View.fScale, 1.0f);
    wxUIActionSimulator pointer;
    // The pointer at picture pixel p as the screen shows it, p.y from the band's row; the status
    // field it writes, empty when the event went to a window of another test on the shared display.
    auto readAt = [&](int field, const wxPoint& p) {
        frame->Raise();
        Settle(5);
        const int row = view->ClientToScreen(wxPoint(0, rc.top + 10)).y;
        const wxRect shown(frame->GetScreenPosition(), frame->GetSize());
        int band = -1;
        {
            wxScreenDC screen;
            for (int x = shown.GetLeft(); x < shown.GetRight() && band < 0; ++x) {
                wxColour c;
                if (screen.GetPixel(x, row, &c) && c.Red() == 255 && c.Green() == 255 && c.Blue() == 255)
                    band = x;
            }
        }
        if (band < 0)
            return wxString();  // covered for now
        // From the menu bar, off the canvas, straight to the point: the only move over the canvas.
        pointer.MouseMove(shown.GetTopLeft() + wxPoint(5, 5));
        Settle(3);
        frame->SetStatusText(wxEmptyString, field);
        pointer.MouseMove(wxPoint(band + p.x, row + p.y - 10));
        for (int round = 0; round < 30 && frame->GetStatusBar()->GetStatusText(field).empty(); ++round)
            Settle(1);
        return frame->GetStatusBar()->GetStatusText(field);
    };
    auto reading = [&](int field, const wxPoint& p) {
        wxString text;
        for (int attempt = 0; attempt < 5 && text.empty(); ++attempt)
            text = readAt(field, p);
        return text;
    };
    EXPECT_EQ(reading(1, wxPoint(3, 10)), StatusNumbers(" 3, 10"));
    EXPECT_EQ(reading(1, wxPoint(49, 0)), StatusNumbers(" 49, 0"));
    EXPECT_EQ(reading(3, wxPoint(49, 0)), StatusNumbers(" 32819"));

    // The preview of a batch of four: a click on the first cell shows the first entry.
    CVYFrame* batch = VY().CreateFrame("", 0, 0, 0);
    for (int i = 0; i < 4; ++i)
        batch->m_ImgBatch.Add(WritePicture(m_Dir, "p" + std::to_string(i) + ".png", 20, 20));
    batch->m_ImgBatch.SetSel(0);
    batch->UpdateDisp(true, 2);
    m_Text = "100 100";
    MenuCommand(batch, EVYCmd::ViewMultiImg);
    CPreviewFrame* preview = nullptr;
    for (wxWindow* child : batch->GetChildren())
        if (auto* p = dynamic_cast<CPreviewFrame*>(child))
            preview = p;
    ASSERT_NE(preview, nullptr);
    preview->SetSize(screenSize.x - 460, screenSize.y - 160, 450, 150);
    Settle(30);
    CPreviewView* cells = preview->GetView();
    EXPECT_EQ(cells->GetLayoutDirection(), wxLayout_LeftToRight);
    ASSERT_GE(cells->GetGrid().columns, 4);
    // The pointer over the second cell marks the second entry (mirrored, the third). A move from
    // off the view, so the only move over it is the one to the cell; none arrives while another
    // test's window lies over the place, and the move is made again.
    const QOR::CRect<int> second = cells->GetGrid().cells[1];
    for (int attempt = 0; attempt < 5 && cells->GetHover() != 1 && cells->GetHover() != 2; ++attempt) {
        preview->Raise();
        pointer.MouseMove(preview->GetScreenPosition() + wxPoint(-5, -5));
        Settle(5);
        // The view fills the preview's client area, whose corner is the frame's own (no window
        // manager decorates it): the place on the screen, unmirrored.
        pointer.MouseMove(preview->GetScreenPosition() + wxPoint(second.left + 10, second.top + 10));
        for (int round = 0; round < 30 && cells->GetHover() < 0; ++round)
            Settle(1);
    }
    EXPECT_EQ(cells->GetHover(), 1);
}
