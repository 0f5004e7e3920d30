#pragma once
#include <wx/dialog.h>

class CVYFrame;
class wxScrollEvent;
class wxSlider;

// The modal dialog of View > Window transparency: the slider sets the whole window's opacity
// (255 opaque, 0 fully transparent) as it moves; OK keeps it, Cancel makes the window opaque.
class Dlg_Transpa : public wxDialog {
public:
    explicit Dlg_Transpa(CVYFrame* window);

    wxSlider* m_pSlider = nullptr;

    void OnScorllChanged(wxScrollEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

private:
    CVYFrame* m_pWindow;
    int m_nStart = 255;

    wxDECLARE_EVENT_TABLE();
};
