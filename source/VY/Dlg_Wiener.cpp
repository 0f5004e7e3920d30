/*
 * Filters the window's image in the frequency domain while two sliders move. The constructor keeps
 * a copy of the image and its spectrum, and each slider step filters that stored spectrum and
 * transforms the result back into the live image, so steps do not build on one another. The
 * spectrum of the point-spread function is kept between events and remade when the alpha position
 * differs. OK leaves the live image as it is, and Cancel assigns the copy back.
 */
#include "VY/Dlg_Wiener.h"

#include <new>

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include "Display/FFTRecon.h"
#include "MenuTable.h"
#include "VY/VYAdjust.h"
#include "VY/VYApp.h"
#include "VY/VYDlgRow.h"
#include "VY/VYFrame.h"

namespace {
constexpr int kWienerTextFilter = 341;  // "F&ilter"
constexpr int kWienerTextWiener = 350;  // "Wiener"
}  // namespace

wxBEGIN_EVENT_TABLE(Dlg_Wiener, wxDialog)
    EVT_SCROLL(Dlg_Wiener::OnScorllChanged)
    EVT_BUTTON(wxID_OK, Dlg_Wiener::OnOk)
    EVT_BUTTON(wxID_CANCEL, Dlg_Wiener::OnCancel)
wxEND_EVENT_TABLE()

Dlg_Wiener::Dlg_Wiener(CVYFrame* window)
    : wxDialog(window, wxID_ANY,
               MenuTextPlain(window->m_pVYApp->m_Text[kWienerTextFilter]) + " " +
                   MenuTextPlain(window->m_pVYApp->m_Text[kWienerTextWiener]),
               wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_pWindow(window), m_pImage(&window->m_FltImg)
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    m_pAlphaText = new wxStaticText(this, wxID_ANY, "Alpha 0.00");
    m_pSNRText = new wxStaticText(this, wxID_ANY, wxGetTranslation("SNR 1000"));
    // The ids 0 and 1 tell OnScorllChanged which label to renew. Alpha starts at 0, the position
    // at which the image is shown unfiltered.
    m_pAlphaSlider = new wxSlider(this, 0, 0, 0, 50);
    m_pNSRSlider = new wxSlider(this, 1, 49, -9, 49);
    top->Add(VYScaleRow(this, "0", m_pAlphaText, "0.5"), 0, wxEXPAND | wxALL, 5);
    top->Add(m_pAlphaSlider, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    top->Add(VYScaleRow(this, "2", m_pSNRText, "1000"), 0, wxEXPAND | wxALL, 5);
    top->Add(m_pNSRSlider, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    top->Add(VYOkCancelRow(this), 0, wxEXPAND);
    SetSizerAndFit(top);

    // The copy is taken before the early returns below, so Cancel has an image to restore even
    // when no spectrum is made.
    m_Saved = *m_pImage;
    const int W = m_pImage->Width(), H = m_pImage->Height();
    if (W < 1 || H < 1)
        return;
    const size_t n = size_t(W) * size_t(H);
    try {
        for (std::vector<float>* plane : {&m_ImgRe, &m_ImgIm, &m_ResRe, &m_ResIm, &m_PSF, &m_PSFRe, &m_PSFIm})
            plane->assign(n, 0.0f);
    } catch (const std::bad_alloc&) {
        // Without room for the spectra the sliders do nothing.
        for (std::vector<float>* plane : {&m_ImgRe, &m_ImgIm, &m_ResRe, &m_ResIm, &m_PSF, &m_PSFRe, &m_PSFIm})
            std::vector<float>().swap(*plane);
        return;
    }
    QOR::FFT2D(m_pImage->Data(), W, H, m_ImgRe.data(), m_ImgIm.data());
}

float Dlg_Wiener::GetNSRFromSlider() const
{
    return VYWienerNSR(m_pNSRSlider->GetValue());
}

void Dlg_Wiener::OnScorllChanged(wxScrollEvent& event)
{
    const int alphaPos = m_pAlphaSlider->GetValue(), nsrPos = m_pNSRSlider->GetValue();
    // One movement can raise several scroll events at the same position; the transforms run just
    // once for it.
    if (alphaPos == m_nLastAlpha && nsrPos == m_nLastNSR)
        return;
    m_nLastAlpha = alphaPos;
    m_nLastNSR = nsrPos;
    const int W = m_pImage->Width(), H = m_pImage->Height();
    const size_t n = size_t(W) * size_t(H);
    // The image changed size under the dialog, or the spectra could not be held.
    if (W < 1 || H < 1 || m_ImgRe.size() != n)
        return;
    const float nsr = VYWienerNSR(nsrPos);
    if (event.GetId() == 1) {
        m_pSNRText->SetLabel(wxString::Format(wxGetTranslation("SNR %.4g"), 1.0 / nsr));
    } else if (event.GetId() == 0) {
        m_pAlphaText->SetLabel(wxString::Format("Alpha %.3f", VYWienerAlpha(alphaPos)));
    }
    // The PSF spectrum follows the alpha slider, whichever control reported the change.
    if (alphaPos > 0 && alphaPos != m_nPSFAlpha) {
        // The order matters: the function is built in space, transformed, then normalised. An NSR
        // step leaves m_nPSFAlpha equal to the position and skips all three.
        VYWienerPSF(VYWienerAlpha(alphaPos), W, H, m_PSF.data());
        QOR::FFT2D(m_PSF.data(), W, H, m_PSFRe.data(), m_PSFIm.data());
        VYWienerNormalise(m_PSFRe.data(), m_PSFIm.data(), W, H);
        m_nPSFAlpha = alphaPos;
    }
    if (alphaPos < 1) {
        // At alpha 0 the saved floats are copied back, which gives the exact opening values rather
        // than those of a transform and its inverse.
        std::copy(m_Saved.Data(), m_Saved.Data() + n, m_pImage->Data());
    } else {
        VYWienerFilter(m_PSFRe.data(), m_PSFIm.data(), m_ImgRe.data(), m_ImgIm.data(), nsr, n, m_ResRe.data(),
                       m_ResIm.data());
        QOR::IFFT2DReal(m_ResRe.data(), m_ResIm.data(), W, H, m_pImage->Data());
        m_pImage->SetDisplayMode(QOR::CFltImg::Linear);
    }
    // The floats were written directly through Data(), so the image has to be told before the
    // window redraws it.
    m_pImage->FloatDataChanged();
    m_pWindow->UpdateDisp(false, 0);
    Layout();
}

void Dlg_Wiener::OnOk(wxCommandEvent&)
{
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
}

// Unlike alpha position 0, which copies floats alone, this assigns the whole saved image.
void Dlg_Wiener::OnCancel(wxCommandEvent&)
{
    *m_pImage = m_Saved;
    m_pWindow->Refresh(true);
    m_pWindow->UpdateDisp(false, 0);
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}
