#pragma once
#include <wx/dialog.h>
#include <wx/string.h>

#include "Foundation/Records.h"

namespace QOR {
class CNebFile;
}  // namespace QOR

class CNEBFrame;
class wxCheckBox;
class wxFont;
class wxRadioButton;
class wxTextCtrl;

// What the axis dialog shows for one axis (0 X, 1 Y, 2 Z), as the controls hold it.
struct SAxisFields {
    bool bGrid = false;
    wxString title;
    bool bAutoTick = true;
    wxString ticks;   // labels separated by ";"
    bool bAutoLimit = true;
    wxString min, max;  // "%.4g"
};

// The fields of axis n as the document stores them.
SAxisFields LoadAxisFields(const QOR::CNebFile& doc, int n);
// Writes the fields into axis n: the three switches and the title always, the tick labels
// unless ticks are automatic, and the limits (first token of each text, a text that is no
// number reading as 0) unless limits are automatic. False, limits not stored, when the limits
// are manual and max <= min.
bool ApplyAxisFields(QOR::CNebFile* doc, int n, const SAxisFields& fields);
// The axis title font as the toolkit's font and back; the face name is cut to 31 characters.
wxFont AxisFontToToolkit(const QOR::SFontInfo& info);
QOR::SFontInfo AxisFontFromToolkit(const wxFont& font);

// The modal dialog of Edit > Axis > Properties: one axis at a time, written on OK.
class Dlg_Axis : public wxDialog {
public:
    explicit Dlg_Axis(CNEBFrame* frame);

    CNEBFrame* m_pFrame = nullptr;
    QOR::CNebFile* m_pNebFile = nullptr;
    int m_nAxis = 0;
    wxRadioButton* m_pRadioX = nullptr;
    wxRadioButton* m_pRadioY = nullptr;
    wxRadioButton* m_pRadioZ = nullptr;
    wxCheckBox* m_pCheckGrid = nullptr;
    wxTextCtrl* m_pTextTitle = nullptr;
    wxCheckBox* m_pCheckAutoTick = nullptr;
    wxTextCtrl* m_pTextTicks = nullptr;
    wxCheckBox* m_pCheckAutoLimit = nullptr;
    wxTextCtrl* m_pTextMin = nullptr;
    wxTextCtrl* m_pTextMax = nullptr;

    void OnAxis(wxCommandEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);
    void OnSelectFont(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);

    // The controls' content, and the controls reloaded from the document for axis m_nAxis.
    SAxisFields GetFields() const;
    void LoadControls();
    // Stores a chosen title font for the current axis at once and redraws the window.
    void ApplyTitleFont(const wxFont& font);

private:
    wxDECLARE_EVENT_TABLE();
};
