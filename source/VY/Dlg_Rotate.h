#pragma once
#include <wx/dialog.h>

#include "Display/FltImg.h"
#include "Shape/DispMgr.h"

class CVYFrame;
class wxRadioButton;
class wxScrollEvent;
class wxSlider;

// The size choices of the rotation dialog.
enum class EVYRotateSize { Full = 0, Compact = 1, Same = 2 };

// The size of the image a turn by degrees of a w x h source gives: unchanged for 0 and +-180,
// exchanged for +-90, else the bounding box (Full) or the largest rectangle centred in it with its
// corners on the box's diagonals that fits inside the turned source (Compact and Same, the
// bounding box when the diagonals do not cross the source twice).
void VYRotateTargetSize(int degrees, int w, int h, EVYRotateSize choice, int* W, int* H);

// The modal rotation dialog of Tool > Body > Rotate: turns the window's image by whole degrees,
// previewing every slider step from a copy of the image as it was when the dialog opened. OK keeps
// the preview; Cancel, the close box and Escape put the copy back.
class Dlg_Rotate : public wxDialog {
public:
    explicit Dlg_Rotate(CVYFrame* frame);

    // Computes the preview of the current angle and choices into the window's image.
    void RotateImage();

    wxSlider* m_pSlider = nullptr;
    wxRadioButton* m_pSize[3] = {};
    wxRadioButton* m_pLinear = nullptr;
    wxRadioButton* m_pNearest = nullptr;

private:
    void OnScorllChanged(wxScrollEvent& event);
    void OnRadioButton(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    CVYFrame* m_pFrame;
    QOR::CFltImg* m_pImage;
    QOR::CDispMgr* m_pDispMgr;
    QOR::CFltImg m_Source;
    int m_nLastAngle = 300;
    int m_nTimeText = -1;

    wxDECLARE_EVENT_TABLE();
};
