#pragma once
#include <wx/dialog.h>

#include "VY/VYRawImport.h"

class CVYFrame;
class wxRadioButton;
class wxTextCtrl;

// The raw-data import dialog of a VY window: the user describes headerless data (bytes per
// pixel, integer or float, sign, 2D or 3D, byte order, width, height, offset), OK asks for the
// files and imports them into the window (or a new one when the window holds something).
class Dlg_Raw : public wxDialog {
public:
    explicit Dlg_Raw(CVYFrame* frame);

    void OnRadioButton(wxCommandEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);
    void OnOk(wxCommandEvent& event);

    // The controls, for the window tests: width, height, offset, and the radios by id 0 to 11.
    wxTextCtrl* m_pWidth = nullptr;
    wxTextCtrl* m_pHeight = nullptr;
    wxTextCtrl* m_pOffset = nullptr;
    wxRadioButton* m_pRadio[12] = {};

private:
    CVYFrame* m_pFrame;
    void Select(int id);
    bool Selected(int id) const;
};
