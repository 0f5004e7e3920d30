// The side panels of a NEB window (and the collage panel of a VY window): scrolled while rows are
// hidden the toolkit stays silent, and in a 1280 x 800 window every control can be reached.
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include "Neb/NEBFrame.h"
#include "Neb/NEBView.h"
#include "Shell/ShellFixture.h"
#include "VY/Panel_CL.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"

namespace {

class NebSidePanels : public CShellTest {
protected:
    // Lets the toolkit place the windows after a size change.
    void Settle()
    {
        for (int k = 0; k < 5; ++k) {
            Pump();
            wxMilliSleep(1);
        }
    }

    // Every control of the panel is visible at some scroll position: it lies within the panel's
    // width, within its height scrolled to the top or to the end, and the panel itself lies in
    // the window above the status bar; a panel taller than its window shows its scroll bar,
    // which takes room (an overlay indicator would not, and shows only while scrolling).
    void ExpectEveryControlReachable(wxScrolledWindow* panel, const std::string& what)
    {
        SCOPED_TRACE(what);
        auto* frame = dynamic_cast<wxFrame*>(wxGetTopLevelParent(panel));
        ASSERT_TRUE(frame);
        const wxRect window = frame->GetScreenRect();
        const wxRect area = panel->GetScreenRect();
        EXPECT_GE(area.GetLeft(), window.GetLeft());
        EXPECT_LE(area.GetRight(), window.GetRight());
        const wxStatusBar* status = frame->GetStatusBar();
        EXPECT_LE(area.GetBottom(), status ? status->GetScreenRect().GetTop() - 1 : window.GetBottom());

        int clientWidth = 0, clientHeight = 0, virtualWidth = 0, virtualHeight = 0;
        panel->GetClientSize(&clientWidth, &clientHeight);
        panel->GetVirtualSize(&virtualWidth, &virtualHeight);
        if (virtualHeight > clientHeight) {
            EXPECT_LT(clientWidth, area.GetWidth()) << "no scroll bar beside " << virtualHeight << " > " << clientHeight;
        }

        std::vector<wxWindow*> controls;
        std::vector<wxWindow*> open = {panel};
        while (!open.empty()) {
            wxWindow* w = open.back();
            open.pop_back();
            for (wxWindow* child : w->GetChildren())
                if (child->IsShown()) {
                    controls.push_back(child);
                    open.push_back(child);
                }
        }
        ASSERT_FALSE(controls.empty());
        auto extent = [&](bool bottom) {
            int edge = bottom ? INT_MIN : INT_MAX;
            for (wxWindow* c : controls) {
                const wxRect r = c->GetScreenRect();
                edge = bottom ? std::max(edge, r.GetBottom()) : std::min(edge, r.GetTop());
            }
            return edge - panel->ClientToScreen(wxPoint(0, 0)).y;
        };
        panel->Scroll(0, 0);
        Settle();
        EXPECT_GE(extent(false), 0);
        panel->Scroll(0, INT_MAX / 100);
        Settle();
        EXPECT_LT(extent(true), clientHeight) << "the last control lies beyond the panel's end";
        const int clientLeft = panel->ClientToScreen(wxPoint(0, 0)).x;
        for (wxWindow* c : controls) {
            const wxRect r = c->GetScreenRect();
            EXPECT_LT(r.GetRight() - clientLeft, clientWidth) << c->GetClassInfo()->GetClassName() << " '" << c->GetLabel()
                                                              << "' is cut at the right";
        }
        panel->Scroll(0, 0);
        Settle();
    }
};

}  // namespace

// Each panel, in a window low enough for it to scroll, is scrolled to its end and back; the
// lithophane's shapes are changed while it is scrolled, hiding and showing rows. GTK refuses to
// move a hidden widget with a "Gtk-CRITICAL" line; none may be printed.
TEST_F(NebSidePanels, ScrollingAndShapeChangesPrintNoToolkitCriticals)
{
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        testing::internal::CaptureStderr();
        wxScrolledWindow* panel = OpenSidePanel(kind, wxSize(900, 400));
        int scrolled = 0;
        if (panel) {
            panel->Scroll(0, 1000);
            Pump();
            scrolled = panel->GetViewStart().y;
            // Every lithophane shape, each showing and hiding rows, while the panel is scrolled.
            int shape = 0;
            while (kind == 2 && ChooseSidePanelMethod(panel, shape))
                ++shape;
            panel->Scroll(0, 0);
            Pump();
        }
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(panel);
        EXPECT_GT(scrolled, 0) << "the panel did not scroll";
        EXPECT_EQ(said.find("Gtk-CRITICAL"), std::string::npos) << said.substr(0, 400);
        CloseAll();
    }
}

// The wheel over a slider, spin control or choice that has not the focus scrolls the panel, as
// over its labels, and never reaches the control: turning it while scrolling through a panel
// changed a backlight intensity unnoticed. Every such control of every NEB panel.
TEST_F(NebSidePanels, TheWheelScrollsPastUnfocusedValueControls)
{
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        // Low, so that it scrolls whatever method or shape the settings bring.
        wxScrolledWindow* panel = OpenSidePanel(kind, wxSize(900, 260));
        ASSERT_TRUE(panel);
        std::vector<wxWindow*> controls;
        std::vector<wxWindow*> open = {panel};
        while (!open.empty()) {
            wxWindow* w = open.back();
            open.pop_back();
            for (wxWindow* child : w->GetChildren()) {
                open.push_back(child);
                if (dynamic_cast<wxSlider*>(child) || dynamic_cast<wxSpinCtrl*>(child) ||
                    dynamic_cast<wxChoice*>(child))
                    controls.push_back(child);
            }
        }
        ASSERT_FALSE(controls.empty());
        // The focus on the canvas: no control of the panel has it.
        auto* frame = dynamic_cast<CNEBFrame*>(wxGetTopLevelParent(panel));
        ASSERT_TRUE(frame && frame->m_pView);
        frame->m_pView->SetFocus();
        Pump();   // the panel's first preview and layout are done
        for (wxWindow* control : controls) {
            SCOPED_TRACE(control->GetClassInfo()->GetClassName());
            ASSERT_FALSE(control->HasFocus());
            panel->Scroll(0, 1000);
            const int bottom = panel->GetViewStart().y;
            ASSERT_GT(bottom, 0) << "the panel did not scroll";
            wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
            wheel.SetEventObject(control);
            wheel.m_wheelRotation = 120;   // one notch up
            wheel.m_wheelDelta = 120;
            wheel.m_linesPerAction = 3;
            // Taken here: the toolkit does not pass it on to the control's own handling.
            EXPECT_TRUE(control->GetEventHandler()->ProcessEvent(wheel));
            EXPECT_EQ(panel->GetViewStart().y, std::max(0, bottom - 3));
        }
        CloseAll();
    }
}

// A maximised 1280 x 800 window: each NEB panel with each of its shapes or methods, and the VY
// collage panel, keep every control on screen or within reach of the panel's scroll bar.
TEST_F(NebSidePanels, EveryControlIsReachableIn1280x800)
{
    const char* const names[4] = {"split", "fabrication", "lithophane", "photo-magic"};
    for (int kind = 0; kind < 4; ++kind) {
        wxScrolledWindow* panel = OpenSidePanel(kind, wxSize(1280, 800));
        ASSERT_TRUE(panel) << names[kind];
        wxGetTopLevelParent(panel)->SetSize(0, 0, 1280, 800);
        Settle();
        for (int method = 0; ChooseSidePanelMethod(panel, method); ++method) {
            Settle();
            ExpectEveryControlReachable(panel, std::string(names[kind]) + " " + std::to_string(method));
        }
        CloseAll();
    }

    CVYFrame* window = VY().CreateFrame("collage", 0, 0, 0);
    Pump();
    wxCommandEvent open(wxEVT_MENU, EVYCmd::FileCreateCollage);
    window->ProcessWindowEvent(open);
    ASSERT_TRUE(window->m_pPanelCL);
    window->SetSize(0, 0, 1280, 800);
    Settle();
    ExpectEveryControlReachable(window->m_pPanelCL, "collage");
    // Low enough to scroll, the collage panel shows its scroll bar too.
    window->SetSize(0, 0, 1280, 400);
    Settle();
    ExpectEveryControlReachable(window->m_pPanelCL, "collage, 400 high");
    CloseAll();
}
