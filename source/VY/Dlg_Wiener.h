#pragma once
#include <vector>

#include <wx/dialog.h>

#include "Display/FltImg.h"

class CVYFrame;
class wxScrollEvent;
class wxSlider;
class wxStaticText;

// The modal dialog of Tool > Filter > Wiener: deconvolves the window's image with a Gaussian
// point-spread function while the alpha (width) and NSR sliders move. The image's spectrum is
// taken once at opening; an NSR step costs one inverse transform, an alpha step one forward
// transform more. OK keeps the result; Cancel, the close box and Escape put back the image as it
// was at opening.
class Dlg_Wiener : public wxDialog {
public:
    explicit Dlg_Wiener(CVYFrame* window);

    // The noise-to-signal ratio of the NSR slider's position.
    float GetNSRFromSlider() const;

    wxSlider* m_pAlphaSlider = nullptr;
    wxSlider* m_pNSRSlider = nullptr;
    wxStaticText* m_pAlphaText = nullptr;
    wxStaticText* m_pSNRText = nullptr;

    void OnScorllChanged(wxScrollEvent& event);

private:
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    CVYFrame* m_pWindow;
    QOR::CFltImg* m_pImage;
    QOR::CFltImg m_Saved;
    std::vector<float> m_ImgRe, m_ImgIm;
    std::vector<float> m_ResRe, m_ResIm;
    std::vector<float> m_PSF;
    std::vector<float> m_PSFRe, m_PSFIm;
    int m_nLastAlpha = -1;
    int m_nLastNSR = -1;
    int m_nPSFAlpha = -1;  // the alpha position the PSF spectrum was made for

    wxDECLARE_EVENT_TABLE();
};
