// The side panel that a NEB window hosts left of its canvas: the steps every panel kind shares.
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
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
