// The panels and dialogs a NEB window hosts, through the real window: the window's update pass
// leaves every button as the panel or dialog set it, and their Save, Ok, Cancel and Close buttons
// do what they say.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/splitter.h>

#include "Figure/NebFile.h"
#include "Neb/Dlg_Axis.h"
#include "Neb/Dlg_Fmt2D.h"
#include "Neb/Dlg_Nest3D.h"
#include "Neb/Dlg_Volume.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NEBView.h"
#include "Neb/NebCommandIds.h"
#include "Shape/DlgShape.h"
#include "Shape/RectDisp.h"
#include "Shell/ShellFixture.h"
#include "ShellDialogs.h"

namespace {

struct SButtonState {
    wxButton* button;
    wxString label;
    bool enabled;
};

// Every shown button under a window, with the state its owner gave it.
void CollectButtons(wxWindow* root, std::vector<SButtonState>* out)
{
    for (wxWindow* child : root->GetChildren()) {
        if (!child->IsShown())
            continue;
        if (auto* button = dynamic_cast<wxButton*>(child))
            out->push_back({button, button->GetLabel(), button->IsEnabled()});
        CollectButtons(child, out);
    }
}

wxButton* FindButton(const std::vector<SButtonState>& buttons, int id)
{
    for (const SButtonState& state : buttons)
        if (state.button->GetId() == id)
            return state.button;
    return nullptr;
}

void Click(wxButton* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

class NebHostedWindows : public CShellTest {
protected:
    // The window's update pass over everything it holds, as the toolkit runs it when idle, then
    // each button against the state recorded before.
    static void ExpectButtonsKept(CNEBFrame* frame, wxWindow* hosted, const std::vector<SButtonState>& before)
    {
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        hosted->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        for (const SButtonState& state : before)
            EXPECT_EQ(state.button->IsEnabled(), state.enabled) << "button \"" << state.label << "\"";
    }
};

}  // namespace

// The four side panels: no button is switched by the window's own update rules (the window's
// commands and the panels share no id), Save asks where to write, Close closes the panel.
TEST_F(NebHostedWindows, SidePanelButtonsKeepTheirStateAndSaveAndCloseWork)
{
    struct Case {
        int kind;
        const char* panel;
        const char* savePrompt;
    };
    const Case cases[] = {
        {0, "split", "Export parts to ..."},
        {1, "fabrication", "Export parts to ..."},
        {2, "lithophane", "Save model to ..."},
        {3, "photo magic", "Save model to ..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        wxScrolledWindow* panel = OpenSidePanel(c.kind, wxSize(1280, 800));
        ASSERT_NE(panel, nullptr);
        CNEBFrame* frame = Neb().GetFramePtr(Neb().GetFrameCount() - 1);
        std::vector<SButtonState> buttons;
        CollectButtons(panel, &buttons);
        ASSERT_GE(buttons.size(), 2u);
        ExpectButtonsKept(frame, panel, buttons);
        Pump();  // and the toolkit's own pass when idle
        ExpectButtonsKept(frame, panel, buttons);

        wxButton* save = FindButton(buttons, wxID_OK);
        wxButton* close = FindButton(buttons, wxID_CANCEL);
        ASSERT_TRUE(save && close);
        EXPECT_TRUE(close->IsEnabled());
        if (save->IsEnabled()) {
            m_Prompts.clear();
            Click(save);  // the folder chooser is cancelled: nothing is written
            Pump();
            ASSERT_FALSE(m_Prompts.empty());
            EXPECT_EQ(m_Prompts.front(), c.savePrompt);
        }
        Click(close);
        Pump();
        EXPECT_EQ(frame->GetSidePanel(), nullptr);
        EXPECT_FALSE(frame->m_pSplitter->IsSplit());
        EXPECT_EQ(frame->m_pSplitter->GetWindow1(), frame->m_pView);
        CloseAll();
    }
}

// The dialogs a NEB window opens: their buttons stay as they made them through the window's update
// pass, Ok and Cancel end a modal dialog with their own answers, and the modeless ones go or hide.
TEST_F(NebHostedWindows, DialogButtonsKeepTheirStateAndOkAndCancelEndThem)
{
    CNEBFrame* frame = Neb().CreateFrame();
    const unsigned char voxels[8] = {0, 50, 100, 150, 200, 250, 30, 60};
    ASSERT_TRUE(frame->m_NebFile.ReadVolume(voxels, 2, 2, 2, 1, 1, 1));
    frame->SynScene();
    frame->SetModified(false);
    Pump();

    // Modal: Axis, data format and 3D nesting, each ended once by Cancel and once by Ok (nesting
    // with an empty batch keeps its dialog and asks for files, so only Cancel ends it).
    struct Modal {
        const char* dialog;
        std::function<wxDialog*()> make;
        bool okEnds;
    };
    const Modal modal[] = {
        {"axis", [&] { return new Dlg_Axis(frame); }, true},
        {"data format", [&] { return new Dlg_Fmt2D(frame); }, true},
        {"3D nesting", [&] { return new Dlg_Nest3D(frame, {}); }, false},
    };
    for (const Modal& m : modal) {
        for (int answer : {wxID_CANCEL, wxID_OK}) {
            if (answer == wxID_OK && !m.okEnds)
                continue;
            SCOPED_TRACE(std::string(m.dialog) + (answer == wxID_OK ? " Ok" : " Cancel"));
            wxDialog* dialog = m.make();
            bool checked = false;
            dialog->CallAfter([&, dialog, answer] {
                std::vector<SButtonState> buttons;
                CollectButtons(dialog, &buttons);
                ExpectButtonsKept(frame, dialog, buttons);
                wxButton* button = FindButton(buttons, answer);
                checked = button && button->IsEnabled();
                if (checked)
                    Click(button);
                if (dialog->IsModal())
                    dialog->EndModal(-1);  // the test's own way out
            });
            EXPECT_EQ(dialog->ShowModal(), answer);
            EXPECT_TRUE(checked);
            dialog->Destroy();
            Pump();
        }
    }

    // Modeless: the volume colour map goes with Ok and with Cancel; the shape properties hide.
    frame->m_DispMgr.Add(new QOR::CRectDisp(QOR::CRect<double>(10, 10, 50, 40), QOR::SColor(255, 0, 0), true));
    frame->m_DispMgr.SetSel(0);
    struct Modeless {
        const char* dialog;
        std::function<wxDialog*()> open;  // the command that opens it, then the dialog
        std::function<bool()> ended;
    };
    const Modeless modeless[] = {
        {"volume colour map",
         [&]() -> wxDialog* {
             wxCommandEvent open(wxEVT_MENU, ENebCmd::EditVolumeColorMap);
             frame->OnEditVolume(open);
             return frame->m_pDlgVolume;
         },
         [&] { return frame->m_pDlgVolume == nullptr; }},
        {"shape properties",
         [&]() -> wxDialog* {
             wxCommandEvent open(wxEVT_MENU, ENebCmd::DrawSelProp);
             frame->OnDrawSelProp(open);
             return frame->m_pDlgShape && frame->m_pDlgShape->IsShown() ? frame->m_pDlgShape : nullptr;
         },
         [&] { return !frame->m_pDlgShape->IsShown(); }},
    };
    for (const Modeless& m : modeless) {
        for (int answer : {wxID_OK, wxID_CANCEL}) {
            SCOPED_TRACE(std::string(m.dialog) + (answer == wxID_OK ? " Ok" : " Cancel"));
            wxDialog* dialog = m.open();
            Pump();
            ASSERT_NE(dialog, nullptr);
            std::vector<SButtonState> buttons;
            CollectButtons(dialog, &buttons);
            ExpectButtonsKept(frame, dialog, buttons);
            wxButton* button = FindButton(buttons, answer);
            ASSERT_NE(button, nullptr);
            Click(button);
            Pump();
            EXPECT_TRUE(m.ended());
        }
    }
}
