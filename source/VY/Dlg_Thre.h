#pragma once
#include <wx/dialog.h>

class CVYFrame;
class wxCheckBox;
class wxScrollEvent;
class wxSlider;
namespace QOR {
class CFltImg;
}

// The modeless threshold dialog of a VY window (at most one per window, kept by the window's
// m_pDlgThre and closed through CVYFrame::CloseDlg_Thre). A slider picks a display level; a
// custom colour table previews the two sides. OK writes the thresholded picture into the float
// plane; Cancel restores the colour table. It works on whatever image the window shows; the
// window closes it when it replaces its image.
class Dlg_Thre : public wxDialog {
public:
    explicit Dlg_Thre(CVYFrame* window);

    // Opens the window's threshold dialog, building it when the window has none, and gives it the
    // focus; the dialog.
    static Dlg_Thre* Open(CVYFrame* window);
    // The title in the current language, made of the two menu labels shown plain: "Threshold (Manual)".
    static wxString Title(CVYFrame* window);

    // Installs the preview table of the slider's threshold, unless it is the last one shown.
    void UpdateThresholdedColorTable();
    // A language switch: the title, the boxes and Cancel take the new language; the threshold,
    // the boxes' ticks, the place and the table Cancel restores stay.
    void Retranslate();

    wxSlider* m_pSlider = nullptr;
    wxCheckBox* m_pPreserveLow = nullptr;
    wxCheckBox* m_pPreserveHigh = nullptr;

    void OnScorllChanged(wxScrollEvent& event);
    void OnCheckBox(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

private:
    // The texts of the current language; the dialog fits them.
    void SetTexts();
    void OnClose(wxCloseEvent& event);

    CVYFrame* m_pWindow;
    QOR::CFltImg* m_pImage;
    int m_nSavedTable;
    int m_nLastThreshold = -1;

    wxDECLARE_EVENT_TABLE();
};
