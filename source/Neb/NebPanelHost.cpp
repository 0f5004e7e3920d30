// The side panel that a NEB window hosts left of its canvas: the steps every panel kind shares.
#include <algorithm>
#include <vector>

#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>

#include "Neb/NEBFrame.h"
#include "Neb/NEBView.h"

namespace {

constexpr int kSidePanelSash = 150;

}  // namespace

// The panel's first preview replaces the document, so unsaved figures are offered for saving;
// then the panel of another kind goes and the batch is emptied.
bool CNEBFrame::BeginSidePanel()
{
    if (!ConfirmDiscard(true))
        return false;
    CloseSidePanel();
    ClearBatch();
    return true;
}

void CNEBFrame::HostSidePanel(wxWindow* panel, std::function<void()> close, bool keepOnRead)
{
    m_pSidePanel = panel;
    m_fnCloseSidePanel = std::move(close);
    m_bSidePanelKeptOnRead = keepOnRead;
    if (m_pSplitter->IsSplit())
        m_pSplitter->Unsplit();
    m_pSplitter->SplitVertically(panel, m_pView, kSidePanelSash);
    Maximize(true);
}

void CNEBFrame::UnhostSidePanel(wxWindow* panel)
{
    if (m_pSplitter->IsSplit())
        m_pSplitter->Unsplit(panel);
    panel->Destroy();
    if (m_pSidePanel == panel) {
        m_pSidePanel = nullptr;
        m_fnCloseSidePanel = nullptr;
        m_bSidePanelKeptOnRead = false;
    }
    if (m_pView)
        m_pView->SetFocus();
}

void CNEBFrame::CloseSidePanel()
{
    if (!m_pSidePanel)
        return;
    // The routine may not be destroyed while it runs: take it out of its member first.
    std::function<void()> close = std::move(m_fnCloseSidePanel);
    m_fnCloseSidePanel = nullptr;
    if (close)
        close();
}

wxWindow* CNEBFrame::SidePanelBody(wxScrolledWindow* panel)
{
    auto* body = new wxPanel(panel, wxID_ANY);
    auto* holder = new wxBoxSizer(wxVERTICAL);
    holder->Add(body, 1, wxEXPAND);
    panel->SetSizer(holder);
    return body;
}

void CNEBFrame::FitSidePanel(wxScrolledWindow* panel, wxSizer* sizer, wxSplitterWindow* splitter)
{
    // The body takes the rows' new size, the panel scrolls over the body, the rows fill it.
    sizer->GetContainingWindow()->InvalidateBestSize();
    panel->FitInside();
    panel->Layout();
    sizer->Layout();
    // The minimums first: the splitter clamps a new sash position to the pane's minimum size
    // and to its own minimum in force, so a narrower panel would keep the old width. The width
    // holds the vertical scroll bar too, which would otherwise cover the rows' right end.
    const int width = sizer->GetMinSize().GetWidth() + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, panel);
    panel->SetMinSize(wxSize(width, panel->GetMinSize().GetHeight()));
    splitter->SetMinimumPaneSize(width);
    if (splitter->IsSplit())
        splitter->SetSashPosition(width, true);
}

void CNEBFrame::KeepWheelForFocus(wxScrolledWindow* panel)
{
    std::vector<wxWindow*> open = {panel};
    while (!open.empty()) {
        wxWindow* window = open.back();
        open.pop_back();
        for (wxWindow* child : window->GetChildren()) {
            open.push_back(child);
            if (!dynamic_cast<wxSlider*>(child) && !dynamic_cast<wxSpinCtrl*>(child) &&
                !dynamic_cast<wxSpinCtrlDouble*>(child) && !dynamic_cast<wxChoice*>(child))
                continue;
            child->Bind(wxEVT_MOUSEWHEEL, [panel, child](wxMouseEvent& event) {
                if (child->HasFocus()) {
                    event.Skip();
                    return;
                }
                // Not skipped, so the control's own handling does not see it: the panel scrolls
                // by the lines of the turn, in its scroll units.
                if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL || event.GetWheelDelta() <= 0)
                    return;
                const int lines = event.GetLinesPerAction() * event.GetWheelRotation() / event.GetWheelDelta();
                int x = 0, y = 0;
                panel->GetViewStart(&x, &y);
                panel->Scroll(x, std::max(0, y - lines));
            });
        }
    }
}
