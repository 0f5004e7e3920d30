#pragma once
#include <wx/dialog.h>

#include "Image/Img2D.h"
#include "Shape/ImgBatch.h"
#include "VY/VYMetroLogic.h"

class wxCheckBox;
class wxRadioButton;
class wxSpinCtrl;
class wxTextCtrl;
class wxUpdateUIEvent;

// The modal phase-shifting dialog: the number of steps, a known or unknown phase step and the
// optional background and modulation maps. Compute stacks that many equally sized images of the
// batch from a start entry and turns them into the wrapped phase. Every use starts from the
// defaults (4 steps, a known step of 90 degrees).
class Dlg_PS : public wxDialog {
public:
    // The flags enable the "Background" and "Modulation" boxes.
    Dlg_PS(wxWindow* parent, QOR::CImgBatch* batch, bool background, bool modulation);

    // out: three images, the wrapped phase, the background and the modulation (the last two
    // only when asked). False, with a message box, when fewer than the steps of identical-sized
    // images follow the start entry or the known step cannot give a phase.
    bool Compute(int first, QOR::CImg2D<float>* out);

    QOR::CImgBatch* m_pBatch;
    int m_nSteps = 4;
    bool m_bKnownShift = true;
    float m_fPhaseStep = 1.5707964f;
    bool m_bBackground = false;
    bool m_bModulation = false;
    int m_nElapsedTime = 0;

    void OnUpdateUI(wxUpdateUIEvent& event);
    void OnRadioButton(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);

    wxSpinCtrl* m_pSteps = nullptr;
    wxRadioButton* m_pKnown = nullptr;
    wxRadioButton* m_pUnknown = nullptr;
    wxTextCtrl* m_pAngle = nullptr;
    wxCheckBox* m_pBackgroundBox = nullptr;
    wxCheckBox* m_pModulationBox = nullptr;

private:
    wxDECLARE_EVENT_TABLE();
};
