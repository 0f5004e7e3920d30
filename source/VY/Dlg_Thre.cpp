/*
 * Previews a threshold by replacing the colour table of the window's image and writes it into the
 * pixels only on OK. The slider and the check boxes lead to UpdateThresholdedColorTable, while
 * OnOk and OnCancel finish the work and have the window close the dialog. The dialog is not modal:
 * Open keeps a single one per window in m_pDlgThre. The colour table found at opening is
 * remembered so that it can be put back.
 */
#include "VY/Dlg_Thre.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/slider.h>

#include "MenuTable.h"
#include "VY/VYAdjust.h"
#include "VY/VYApp.h"
#include "VY/VYDlgRow.h"
#include "VY/VYFrame.h"

namespace {
constexpr int kThreTextSubmenu = 400;  // "&Threshold" of the Tool menu
constexpr int kThreTextManual = 401;   // "Manual"
}  // namespace

wxBEGIN_EVENT_TABLE(Dlg_Thre, wxDialog)
    EVT_SCROLL(Dlg_Thre::OnScorllChanged)
    EVT_CHECKBOX(0, Dlg_Thre::OnCheckBox)
    EVT_CHECKBOX(1, Dlg_Thre::OnCheckBox)
    EVT_BUTTON(wxID_OK, Dlg_Thre::OnOk)
    EVT_BUTTON(wxID_CANCEL, Dlg_Thre::OnCancel)
    EVT_CLOSE(Dlg_Thre::OnClose)
wxEND_EVENT_TABLE()

wxString Dlg_Thre::Title(CVYFrame* window)
{
    const wxString* text = window->m_pVYApp->m_Text;
    return MenuTextPlain(text[kThreTextSubmenu]) + " (" + MenuTextPlain(text[kThreTextManual]) + ")";
}

Dlg_Thre* Dlg_Thre::Open(CVYFrame* window)
{
    // A second call brings back the existing dialog with its slider and boxes as the user left
    // them.
    if (!window->m_pDlgThre)
        window->m_pDlgThre = new Dlg_Thre(window);
    window->m_pDlgThre->Show();
    window->m_pDlgThre->SetFocus();
    return window->m_pDlgThre;
}

Dlg_Thre::Dlg_Thre(CVYFrame* window)
    : wxDialog(window, wxID_ANY, Title(window)), m_pWindow(window), m_pImage(&window->m_FltImg),
      m_nSavedTable(window->m_FltImg.GetColorTable())
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* sliderRow = new wxBoxSizer(wxHORIZONTAL);
    m_pSlider = new wxSlider(this, wxID_ANY, 128, 0, 255, wxDefaultPosition, wxDefaultSize,
                             wxSL_HORIZONTAL | wxSL_LABELS);
    sliderRow->Add(m_pSlider, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
    top->Add(sliderRow, 0, wxEXPAND | wxALL, 5);
    wxBoxSizer* boxes = new wxBoxSizer(wxHORIZONTAL);
    m_pPreserveLow = new wxCheckBox(this, 0, wxEmptyString);
    m_pPreserveHigh = new wxCheckBox(this, 1, wxEmptyString);
    boxes->Add(m_pPreserveLow, 0, wxALIGN_CENTER | wxALL, 5);
    boxes->Add(m_pPreserveHigh, 0, wxALIGN_CENTER | wxALL, 5);
    top->Add(boxes, 0, wxEXPAND | wxALL, 5);
    top->Add(VYOkCancelRow(this), 0, wxEXPAND);
    // The sizer has to be attached before SetTexts, which reaches it through GetSizer. The check
    // boxes get their labels there too, so that the constructor and Retranslate share one place
    // for the texts.
    SetSizer(top);
    SetTexts();

    // The previous table was saved in the initializer list, before this call replaces it.
    m_pImage->SetColorTable(0);
    UpdateThresholdedColorTable();
}

void Dlg_Thre::SetTexts()
{
    m_pPreserveLow->SetLabel(wxGetTranslation("Preserve low"));
    m_pPreserveHigh->SetLabel(wxGetTranslation("Preserve high"));
    VYRetranslateOkCancel(this);
    // A dialog whose size does not change is not laid out again by itself: a longer label
    // would keep the width of the old one.
    GetSizer()->SetSizeHints(this);
    Layout();
}

void Dlg_Thre::Retranslate()
{
    SetTitle(Title(m_pWindow));
    SetTexts();
}

void Dlg_Thre::UpdateThresholdedColorTable()
{
    const int t = m_pSlider->GetValue();
    // Compares the slider alone; a change of the check boxes has to reset m_nLastThreshold to get
    // past this point.
    if (t == m_nLastThreshold)
        return;
    m_nLastThreshold = t;
    QOR::SColor table[256];
    VYThresholdTable(t, m_pPreserveLow->GetValue(), m_pPreserveHigh->GetValue(), false, table);
    m_pImage->SetColorTable(table);
    m_pWindow->UpdateDisp(false, 0);
}

void Dlg_Thre::OnScorllChanged(wxScrollEvent&)
{
    UpdateThresholdedColorTable();
}

void Dlg_Thre::OnCheckBox(wxCommandEvent& event)
{
    // At most one side can be preserved, so ticking one box clears the other; both may be off.
    // SetValue sends no event, so the handler is not entered again.
    if (event.GetId() == 1 && m_pPreserveHigh->GetValue())
        m_pPreserveLow->SetValue(false);
    if (event.GetId() == 0 && m_pPreserveLow->GetValue())
        m_pPreserveHigh->SetValue(false);
    // -1 is outside the slider's 0 to 255 and forces a new table although the threshold has not
    // moved.
    m_nLastThreshold = -1;
    UpdateThresholdedColorTable();
}

void Dlg_Thre::OnOk(wxCommandEvent&)
{
    const bool low = m_pPreserveLow->GetValue(), high = m_pPreserveHigh->GetValue();
    QOR::SColor table[256];
    // Built anew with the fourth argument true, where the preview passes false, so the table left
    // by the preview cannot be reused.
    VYThresholdTable(m_pSlider->GetValue(), low, high, true, table);
    m_pImage->SetColorTable(table);
    // Has to run while the threshold table is still set; the table is exchanged only afterwards.
    m_pImage->SetBitmapToFloat();
    // If one side is preserved, the image returns to the colour table it had before the dialog;
    // otherwise it gets table 0 and loses its true colour data.
    if (low || high) {
        m_pImage->SetColorTable(m_nSavedTable);
    } else {
        m_pImage->SetColorTable(0);
        m_pImage->RemoveTrueColor();
    }
    m_pImage->SetDisplayMode(QOR::CFltImg::Linear);
    m_pWindow->Refresh();
    m_pWindow->UpdateDisp(false, 0);
    // Comes last because the window may destroy the dialog here; no member may be used after it.
    m_pWindow->CloseDlg_Thre();
}

void Dlg_Thre::OnCancel(wxCommandEvent&)
{
    // The preview changed nothing but the colour table, so restoring the table is enough and no
    // copy of the pixels is kept.
    m_pImage->SetColorTable(m_nSavedTable);
    m_pWindow->Refresh();
    m_pWindow->UpdateDisp(false, 0);
    m_pWindow->CloseDlg_Thre();
}

void Dlg_Thre::OnClose(wxCloseEvent&)
{
    // Closing the window counts as Cancel. The close event is not skipped, so CloseDlg_Thre alone
    // decides what becomes of the dialog.
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    OnCancel(cancel);
}
