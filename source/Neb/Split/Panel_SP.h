#pragma once
// The side panel of a NEB window that cuts the window's model into printable parts joined by
// plugs or dowels, previewing the cuts on the model. Its settings, preview geometry and export
// names are the headless functions of SplitModel.h; the panel maps its controls to them.
#include <vector>

#include <wx/scrolwin.h>
#include <wx/string.h>

#include "Mesh/TriMesh.h"
#include "Neb/Split/SplitModel.h"

class CSPControlKit;
class CXAApp;
class CNEBApp;
class CNEBFrame;
class wxBoxSizer;
class wxCheckBox;
class wxChoice;
class wxCommandEvent;
class wxFlexGridSizer;
class wxRadioButton;
class wxScrollEvent;
class wxSizer;
class wxSlider;
class wxSpinCtrl;
class wxSpinEvent;
class wxSplitterWindow;
class wxStaticText;
class wxTextCtrl;

namespace QOR {
class CAxis;
class CNebFile;
}  // namespace QOR

class Panel_SP : public wxScrolledWindow {
public:
    // Takes the mesh over (the caller's is empty afterwards), shows it as the window's only
    // figure and asks for the model unit before returning.
    Panel_SP(wxSplitterWindow* splitter, CNEBFrame* frame, const wxString& title, QOR::CMesh<float>* mesh);
    ~Panel_SP() override;

    bool ReadSetting();
    void SaveSetting() const;
    double ToMM(double x) const { return SplitToMM(m_s.m_unit, x); }
    wxString ValToStr(double x) const;
    void UpdateScale();

    // Removes the preview figure and gives the axes automatic limits again.
    void RestoreDisplay();
    void Draw();
    void UpdateGUI();
    // A language switch: the controls are made anew in the new language, keeping their values.
    void Retranslate();

    void OnMethod(wxCommandEvent& event);
    void OnUnit(wxCommandEvent& event);
    void OnTextEnter(wxCommandEvent& event);
    void OnScroll(wxScrollEvent& event);
    void OnRegion(wxCommandEvent& event);
    void OnSecX(wxSpinEvent& event);
    void OnSecY(wxSpinEvent& event);
    void OnSecZ(wxSpinEvent& event);
    void OnStagger(wxCommandEvent& event);
    void OnAdjDir(wxCommandEvent& event);
    void OnAdjPlane(wxSpinEvent& event);
    void OnRadDir(wxCommandEvent& event);
    void OnRadN(wxSpinEvent& event);
    void OnOCCut(wxCommandEvent& event);
    void OnPlugDowel(wxCommandEvent& event);
    void OnTCP(wxCommandEvent& event);
    void OnPlugShape(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    // For the window tests: the state the controls map to.
    const SSplitSettings& Settings() const { return m_s; }
    double Scale() const { return m_scale; }
    const std::vector<float>& Offsets(int axis) const { return m_secOfs[axis]; }
    const QOR::CMesh<float>& Mesh() const { return m_mesh; }

private:
    // Makes the rows and buttons on the body from the settings, one group after another (the
    // steps below), in the order of keyboard traversal.
    void BuildControls();
    void BuildInputRows(const CSPControlKit& kit);
    void BuildPlaneRows(const CSPControlKit& kit);
    void BuildAdjustRows(const CSPControlKit& kit);
    void BuildRadialRows(const CSPControlKit& kit);
    void BuildConnectorRows(const CSPControlKit& kit);
    void BuildButtons();
    void ApplyEnabling();
    void SetSection(int axis, int value);
    void ShowModel();
    // The canvas's GL context, made current before the scene's objects are rebuilt.
    void MakeSceneCurrent();
    void ShowSizes();
    void SetXYZ(int axis, float size);
    void ShowAdjOffset();
    // Reads a box as a number within lo..hi (an open bound when the flag is off): false with
    // its message and the box showing current again when refused.
    // A box of a field of the table (SplitFields): true, the member set, when its rule takes the
    // number; else the rule's sentence (when it has one) and the value in force in the box.
    bool TakeField(wxTextCtrl* box, const char* key);
    bool TakeBox(wxTextCtrl* box, double lo, double hi, bool loOpen, const char* message, double current,
                 double* value);
    void Inform(const wxString& text);
    wxString Caption() const;

    CXAApp* m_app = nullptr;
    CNEBApp* m_nebApp = nullptr;
    CNEBFrame* m_frame = nullptr;
    wxSplitterWindow* m_splitter = nullptr;
    QOR::CNebFile* m_nebFile = nullptr;
    QOR::CAxis* m_axis = nullptr;
    wxString m_title;

    SSplitSettings m_s;
    QOR::CMesh<float> m_mesh;
    double m_scale = 1.0;
    bool m_resetLimits = true;
    QOR::CPt3D<float> m_regCenter;
    std::vector<float> m_secOfs[3];
    std::vector<QOR::CPt3D<float>> m_regionPts;
    float m_sizes[3] = {0, 0, 0};  // the mesh extents
    bool m_drawQueued = false;     // a preview for merged thumb-track steps is queued

    wxChoice* m_choiceMethod = nullptr;
    wxChoice* m_choiceUnit = nullptr;
    wxTextCtrl* m_textSize[3] = {};
    wxStaticText* m_labelCut = nullptr;
    wxTextCtrl* m_textCoef[4] = {};    // A, B, C, D
    wxSlider* m_sliderCoef[4] = {};
    wxCheckBox* m_checkRegion = nullptr;
    wxTextCtrl* m_textReg[4] = {};     // R, X, Y, Z
    wxSlider* m_sliderReg[4] = {};
    wxSpinCtrl* m_spinSec[3] = {};
    wxCheckBox* m_checkStagger = nullptr;
    wxChoice* m_choiceAdjDir = nullptr;
    wxSpinCtrl* m_spinAdjPlane = nullptr;
    wxTextCtrl* m_textAdjPos = nullptr;
    wxSlider* m_sliderAdjPos = nullptr;
    wxRadioButton* m_radioRad[3] = {};
    wxSpinCtrl* m_spinRadN = nullptr;
    wxTextCtrl* m_textStartAngle = nullptr;
    wxStaticText* m_labelCenter1 = nullptr;
    wxTextCtrl* m_textCenter1 = nullptr;
    wxStaticText* m_labelCenter2 = nullptr;
    wxTextCtrl* m_textCenter2 = nullptr;
    wxRadioButton* m_radioOpenCut = nullptr;
    wxRadioButton* m_radioClosedCut = nullptr;
    wxRadioButton* m_radioPlug = nullptr;
    wxRadioButton* m_radioDowel = nullptr;
    wxRadioButton* m_radioTCP[3] = {};  // Terrace, Claw, Pyramid
    wxStaticText* m_labelPlugShape = nullptr;
    wxChoice* m_choicePlugShape = nullptr;
    wxStaticText* m_labelPlugDepth = nullptr;
    wxTextCtrl* m_textPlugDepth = nullptr;
    wxTextCtrl* m_textDowel = nullptr;
    wxTextCtrl* m_textTol = nullptr;

    wxWindow* m_body = nullptr;  // the controls' window, the panel's only child
    wxBoxSizer* m_sizer = nullptr;
    wxFlexGridSizer* m_sizerPlane = nullptr;
    wxFlexGridSizer* m_sizerRegion = nullptr;
    wxBoxSizer* m_sizerSec = nullptr;
    wxBoxSizer* m_sizerAdjPlane = nullptr;
    wxBoxSizer* m_sizerAdjPos = nullptr;
    wxBoxSizer* m_sizerRadDir = nullptr;
    wxFlexGridSizer* m_sizerRadial = nullptr;
    wxBoxSizer* m_sizerDowel = nullptr;

    wxDECLARE_EVENT_TABLE();
};
