// The side panels of a NEB window scrolled while rows are hidden: the toolkit stays silent.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/scrolwin.h>

#include "Mesh/Cube.h"
#include "Neb/Fab/Panel_WO.h"
#include "Neb/Litho/Panel_LP.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/PhotoMagic/Panel_PM.h"
#include "Neb/Split/Panel_SP.h"
#include "Shell/ShellFixture.h"

namespace {

class NebSidePanels : public CShellTest {};

}  // namespace

// Each panel, in a window low enough for it to scroll, is scrolled to its end and back; the
// lithophane's shapes are changed while it is scrolled, hiding and showing rows. GTK refuses to
// move a hidden widget with a "Gtk-CRITICAL" line; none may be printed.
TEST_F(NebSidePanels, ScrollingAndShapeChangesPrintNoToolkitCriticals)
{
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        CNEBFrame* frame = Neb().CreateFrame();
        ASSERT_TRUE(frame);
        frame->SetSize(900, 400);
        std::vector<float> tri(108);
        QOR::CCube<float>(10, -5, 3, 40, 15, 8).GetTri(tri.data());
        ASSERT_TRUE(frame->m_NebFile.ReadTri(tri.data(), int(tri.size()), nullptr));
        frame->SynScene();
        frame->SetModified(false);
        Pump();
        m_ChoiceAnswers = {3};  // millimetres
        wxCommandEvent open(wxEVT_MENU);
        wxScrolledWindow* panel = nullptr;
        testing::internal::CaptureStderr();
        if (kind == 0) {
            frame->OnMeshSplit(open);
            panel = frame->m_pPanelSP;
        } else if (kind == 1) {
            frame->OnMeshWexlo(open);
            panel = frame->m_pPanelWO;
        } else if (kind == 2) {
            frame->OnFileCreateLithophane(open);
            panel = frame->m_pPanelLP;
        } else {
            frame->OnFileCreatePhotomagic(open);
            panel = frame->m_pPanelPM;
        }
        Pump();
        int scrolled = 0;
        if (panel) {
            panel->Scroll(0, 1000);
            Pump();
            scrolled = panel->GetViewStart().y;
            if (kind == 2) {
                auto* shape = wxDynamicCast(panel->FindWindow(0), wxChoice);
                for (int k = 0; shape && k < int(shape->GetCount()); ++k) {
                    shape->SetSelection(k);
                    wxCommandEvent chosen(wxEVT_CHOICE, 0);
                    chosen.SetEventObject(shape);
                    chosen.SetInt(k);
                    panel->GetEventHandler()->ProcessEvent(chosen);
                    Pump();
                }
            }
            panel->Scroll(0, 0);
            Pump();
        }
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(panel);
        EXPECT_GT(scrolled, 0) << "the panel did not scroll";
        EXPECT_EQ(said.find("Gtk-CRITICAL"), std::string::npos) << said.substr(0, 400);
        frame->SetModified(false);
        CloseAll();
    }
}
