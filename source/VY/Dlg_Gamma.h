#pragma once
#include <wx/dialog.h>

#include "Display/FltImg.h"
#include "Shape/DispMgr.h"
#include "Shape/ImgBatch.h"

class CVYFrame;
class wxBoxSizer;
class wxButton;
class wxScrollEvent;
class wxSlider;
class wxStaticText;
namespace QOR {
class CShape;
}

// The modal dialog of Tool > Data > Gamma transform. Intensity mode bends the whole image (a
// grey colour table previews it on an image without true colour); RGB mode, offered only for
// true colour, bends each channel. The curve is drawn as a shape group in the top-left corner
// while the dialog is open. OK applies the gamma to the image, or to every file of a batch of
// more than one entry when the user asks; Cancel puts the image and its colour table back.
class Dlg_Gamma : public wxDialog {
public:
    explicit Dlg_Gamma(CVYFrame* window);
    ~Dlg_Gamma() override;

    // Rebuilds the curve group from the gammas in force.
    void DrawGroupDisp();
    // Slider position to gamma (see VYMapGamma).
    double MapGamma(int v) const;

    wxSlider* m_pSlider[4] = {};  // intensity, red, green, blue
    wxStaticText* m_pValue[4] = {};
    wxButton* m_pMode = nullptr;
    double m_dGamma[4] = {1.0, 1.0, 1.0, 1.0};
    bool m_bRGBMode = false;

    void OnScorllChanged(wxScrollEvent& event);
    void OnModeChanged(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

private:
    // The curve group's index in the window's shapes, found by identity; -1 when it is gone.
    int CurveIndex() const;
    void RemoveCurve();
    void Finish(int code);

    CVYFrame* m_pWindow;
    QOR::CFltImg* m_pImage;
    QOR::CFltImg m_Backup;
    QOR::CDispMgr* m_pDispMgr;
    QOR::CImgBatch* m_pBatch;
    wxBoxSizer* m_pIntensityGroup = nullptr;
    wxBoxSizer* m_pRGBGroup = nullptr;
    wxBoxSizer* m_pTop = nullptr;
    int m_nSavedTable;
    QOR::CShape* m_pCurve = nullptr;  // owned by the window's shapes

    wxDECLARE_EVENT_TABLE();
};
