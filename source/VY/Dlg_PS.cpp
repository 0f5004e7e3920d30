/*
 * Shows the phase-shifting settings in controls and runs the phase computation with them. The
 * constructor fills the controls from the member defaults, OnRadioButton and OnUpdateUI keep them
 * consistent, and OnOk copies them back into the members. Compute reads the members and not the
 * controls, so changes in the dialog count only once OnOk has run, and without it the defaults
 * apply.
 */
#include "VY/Dlg_PS.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "MenuTable.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYDlgRow.h"
#include "VY/VYFrame.h"

namespace {

// The ids start above wxID_HIGHEST so that they cannot collide with stock ids such as wxID_OK,
// which the same event table handles.
enum { kPSKnownId = wxID_HIGHEST + 1, kPSUnknownId, kPSAngleId };

// The VY text of the phase-shifting label, "&Phase shifting".
constexpr int kPSTextLabel = 187;

// A null parent or one of another class fails the cast and gets the translated literal instead of
// the application's text.
wxString PSTitle(wxWindow* parent)
{
    if (CVYFrame* frame = dynamic_cast<CVYFrame*>(parent); frame && frame->m_pVYApp)
        return MenuTextPlain(frame->m_pVYApp->m_Text[kPSTextLabel]);
    return MenuTextPlain(wxGetTranslation("&Phase shifting"));
}

}  // namespace

wxBEGIN_EVENT_TABLE(Dlg_PS, wxDialog)
    EVT_UPDATE_UI(kPSAngleId, Dlg_PS::OnUpdateUI)
    EVT_RADIOBUTTON(kPSKnownId, Dlg_PS::OnRadioButton)
    EVT_RADIOBUTTON(kPSUnknownId, Dlg_PS::OnRadioButton)
    EVT_BUTTON(wxID_OK, Dlg_PS::OnOk)
wxEND_EVENT_TABLE()

Dlg_PS::Dlg_PS(wxWindow* parent, QOR::CImgBatch* batch, bool background, bool modulation)
    : wxDialog(parent, wxID_ANY, PSTitle(parent)), m_pBatch(batch)
{
    // A null batch counts as zero entries, which leaves the step range at 3 to 3.
    const int entries = batch ? batch->GetCount() : 0;
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);

    wxBoxSizer* stepsRow = new wxBoxSizer(wxHORIZONTAL);
    stepsRow->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation("Phase-shifting steps")), 0,
                  wxALIGN_CENTER | wxALL, 10);
    stepsRow->AddStretchSpacer();
    // The toolkit's own width: GTK cannot draw a spin control's buttons in 50 pixels.
    m_pSteps = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                              wxSP_ARROW_KEYS, 3, entries < 3 ? 3 : entries, 3);
    // The default of 4 steps is shown only if the batch can supply them: with 10 entries the
    // control shows 4, with 3 entries it stays at its initial 3.
    if (m_nSteps >= 3 && m_nSteps <= entries)
        m_pSteps->SetValue(m_nSteps);
    stepsRow->Add(m_pSteps, 0, wxALIGN_CENTER | wxALL, 10);
    top->Add(stepsRow, 0, wxEXPAND | wxALL, 5);

    wxStaticBoxSizer* angle = new wxStaticBoxSizer(wxHORIZONTAL, this, wxGetTranslation("Phase-shift angle (degree)"));
    m_pKnown = new wxRadioButton(angle->GetStaticBox(), kPSKnownId, wxGetTranslation("Known"), wxDefaultPosition,
                                 wxDefaultSize, wxRB_GROUP);
    m_pUnknown = new wxRadioButton(angle->GetStaticBox(), kPSUnknownId, wxGetTranslation("Unknown"));
    m_pAngle = new wxTextCtrl(angle->GetStaticBox(), kPSAngleId, VYPhaseAngleText(m_fPhaseStep), wxDefaultPosition,
                              wxSize(50, -1));
    angle->Add(m_pKnown, 0, wxALIGN_CENTER | wxALL, 5);
    angle->Add(m_pUnknown, 0, wxALIGN_CENTER | wxALL, 5);
    angle->AddStretchSpacer();
    angle->Add(m_pAngle, 0, wxALIGN_CENTER | wxALL, 5);
    top->Add(angle, 0, wxEXPAND | wxALL, 5);
    // Setting a radio button from code sends no event, so OnRadioButton does not run here and the
    // range given to the spin control above stays in force.
    if (m_bKnownShift)
        m_pKnown->SetValue(true);
    else
        m_pUnknown->SetValue(true);

    wxStaticBoxSizer* output = new wxStaticBoxSizer(wxHORIZONTAL, this, wxGetTranslation("Optional output"));
    m_pBackgroundBox = new wxCheckBox(output->GetStaticBox(), wxID_ANY, wxGetTranslation("Background"));
    m_pModulationBox = new wxCheckBox(output->GetStaticBox(), wxID_ANY, wxGetTranslation("Modulation"));
    m_pBackgroundBox->SetValue(m_bBackground);
    m_pModulationBox->SetValue(m_bModulation);
    // A box that is disabled here stays unticked, because both flags start false and the user
    // cannot change it, so OnOk reads it as false.
    m_pBackgroundBox->Enable(background);
    m_pModulationBox->Enable(modulation);
    VYAddSpaced(output, {m_pBackgroundBox, m_pModulationBox});
    top->Add(output, 0, wxEXPAND | wxALL, 5);

    top->Add(VYOkCancelRow(this), 0, wxEXPAND);
    SetSizerAndFit(top);
}

void Dlg_PS::OnUpdateUI(wxUpdateUIEvent& event)
{
    // Runs on each UI update, so the angle field follows the radio buttons without a call from
    // OnRadioButton.
    event.Enable(m_pKnown->GetValue());
}

void Dlg_PS::OnRadioButton(wxCommandEvent&)
{
    // The allowed number of steps depends on whether the angle is known, so the range is worked
    // out again at each switch. A null batch again counts as zero entries.
    int low = 3, high = 3;
    VYPhaseStepsRange(m_pKnown->GetValue(), m_pBatch ? m_pBatch->GetCount() : 0, &low, &high);
    m_pSteps->SetRange(low, high);
}

void Dlg_PS::OnOk(wxCommandEvent&)
{
    // The angle text is converted here into the phase step that Compute uses; the default
    // 1.5707964 is 90 degrees in radians.
    const SVYPhaseParams p =
        VYPhaseParamsFromDialog(m_pAngle->GetValue(), m_pSteps->GetValue(), m_pKnown->GetValue(),
                                m_pBackgroundBox->GetValue(), m_pModulationBox->GetValue());
    m_nSteps = p.nSteps;
    m_bKnownShift = p.bKnownShift;
    m_fPhaseStep = p.fPhaseStep;
    m_bBackground = p.bBackground;
    m_bModulation = p.bModulation;
    // EndModal is valid only for a dialog run by ShowModal; otherwise just the return code is
    // recorded and the window stays as it is.
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}

bool Dlg_PS::Compute(int first, QOR::CImg2D<float>* out)
{
    // Without a batch the call fails silently, unlike the failures below, which are reported.
    if (!m_pBatch)
        return false;
    // The computation works on a copy of the settings and may change it. The phase step is taken
    // back only on Ok, so a failed run leaves m_fPhaseStep as it was, while a successful one sets
    // the value the next call starts from.
    SVYPhaseParams p;
    p.nSteps = m_nSteps;
    p.bKnownShift = m_bKnownShift;
    p.fPhaseStep = m_fPhaseStep;
    p.bBackground = m_bBackground;
    p.bModulation = m_bModulation;
    switch (VYComputePhase(m_pBatch, first, &p, out, &m_nElapsedTime)) {
    case EVYPhaseResult::Ok:
        m_fPhaseStep = p.fPhaseStep;
        return true;
    case EVYPhaseResult::NotEnoughImages:
        ShellMessageBox(wxGetTranslation("Not enough identical-sized images."), GetTitle(), wxOK | wxICON_ERROR, this);
        return false;
    case EVYPhaseResult::WrongParameters:
        ShellMessageBox(wxGetTranslation("Wrong parameters"), GetTitle(), wxOK | wxICON_ERROR, this);
        return false;
    case EVYPhaseResult::NoMemory:
        wxLogError("%s", wxGetTranslation("Insufficient memory."));
        return false;
    }
    // Reached only for a result that none of the cases names.
    return false;
}
