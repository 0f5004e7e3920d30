/*
 * Previews the opacity of the owning window while a slider moves. Each scroll event applies the
 * slider's value at once, so OK has nothing left to apply, while Cancel sets full opacity again.
 */
#include "VY/Dlg_Transpa.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/slider.h>

#include "VY/VYCommandIds.h"
#include "VY/VYDlgRow.h"
#include "VY/VYFrame.h"

wxBEGIN_EVENT_TABLE(Dlg_Transpa, wxDialog)
    EVT_SCROLL(Dlg_Transpa::OnScorllChanged)
    EVT_BUTTON(wxID_OK, Dlg_Transpa::OnOk)
    EVT_BUTTON(wxID_CANCEL, Dlg_Transpa::OnCancel)
wxEND_EVENT_TABLE()

Dlg_Transpa::Dlg_Transpa(CVYFrame* window)
    : wxDialog(window, wxID_ANY, window->Caption(EVYCmd::ViewTransparency)), m_pWindow(window)
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    // The range 0 to 255 is that of wxByte, so the cast in OnScorllChanged loses nothing.
    m_pSlider = new wxSlider(this, wxID_ANY, m_nStart, 0, 255, wxDefaultPosition, wxDefaultSize,
                             wxSL_HORIZONTAL | wxSL_LABELS);
    top->Add(m_pSlider, 0, wxEXPAND | wxALL, 5);
    top->Add(VYOkCancelRow(this), 0, wxEXPAND);
    SetSizerAndFit(top);
}

void Dlg_Transpa::OnScorllChanged(wxScrollEvent&)
{
    m_pWindow->SetTransparent(static_cast<wxByte>(m_pSlider->GetValue()));
}

void Dlg_Transpa::OnOk(wxCommandEvent&)
{
    // EndModal is valid only while a modal loop runs; a dialog shown modelessly is hidden instead.
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
}

void Dlg_Transpa::OnCancel(wxCommandEvent&)
{
    m_pSlider->SetValue(m_nStart);
    m_pWindow->SetTransparent(255);
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}
