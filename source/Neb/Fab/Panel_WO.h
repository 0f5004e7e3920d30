#pragma once
// The fabrication panel of a NEB window: turns the window's model into sheet parts, printed
// modules, reliefs, spins, springs, waves or wireframes by one of eleven methods. The settings,
// calculations, previews and writers are the FabMethods library's; which rows show, the checks
// of typed values and the export sequence are the headless functions of WOPanelLogic.h. The
// panel maps its controls to these.
#include <wx/scrolwin.h>
#include <wx/string.h>

#include "FabMethods/WOModel.h"
#include "FabMethods/WOSettings.h"
#include "Mesh/TriMesh.h"
#include "Neb/Fab/WOPanelLogic.h"

class CWOControlKit;
class CXAApp;
class CNEBApp;
class CNEBFrame;
class wxBoxSizer;
class wxButton;
class wxCommandEvent;
class wxFlexGridSizer;
class wxScrollEvent;
class wxSizer;
class wxSpinEvent;
class wxSplitterWindow;
class wxStaticText;

class Panel_WO : public wxScrolledWindow {
public:
    // Takes the mesh over (the caller's is empty afterwards) with its box's minimum corner moved
    // to the origin, reads the settings, asks for the model unit and builds the controls; the
    // first preview follows through a queued method event.
    Panel_WO(wxSplitterWindow* splitter, CNEBFrame* frame, const wxString& title, QOR::CMesh<float>* mesh);
    ~Panel_WO() override;

    bool ReadSetting();
    void SaveSetting() const;
    double ToMM(double x) const { return QOR::ToMM(m_s.WO_UNIT, x); }
    wxString ValToStr(double x) const;
    wxString ValToStr(float x) const;

    void UpdateGUI();
    // A language switch: the controls are made anew in the new language, keeping their values.
    void Retranslate();
    void UpdateWSAct();
    void Draw();
    // The model back in the window at scale 1, as it was handed to the panel.
    void RestoreDisplay();
    void DrawMesh(const QOR::CMesh<float>& mesh);
    void SetX(float size, float* a, float* b);
    void SetY(float size, float* a, float* b);
    void SetZ(float size, float* a, float* b);

    void OnMethod(wxCommandEvent& event);
    void OnUnit(wxCommandEvent& event);
    void OnTextEnter(wxCommandEvent& event);
    void OnBedShape(wxCommandEvent& event);
    void OnStackDir(wxCommandEvent& event);
    void OnFrmShape(wxCommandEvent& event);
    void OnOrtRad(wxCommandEvent& event);
    void OnLayerX(wxSpinEvent& event);
    void OnLayerY(wxSpinEvent& event);
    void OnLayerZ(wxSpinEvent& event);
    void OnTilt(wxSpinEvent& event);
    void OnTextSize(wxSpinEvent& event);
    void OnMold(wxCommandEvent& event);
    void OnReliefDir(wxCommandEvent& event);
    void OnSglDbl(wxCommandEvent& event);
    void OnPosNeg(wxCommandEvent& event);
    void OnBury(wxCommandEvent& event);
    void OnBaseShape(wxCommandEvent& event);
    void OnPlaneQG(wxCommandEvent& event);
    void OnPlugDowel(wxCommandEvent& event);
    void OnTCP(wxCommandEvent& event);
    void OnPlugShape(wxCommandEvent& event);
    void OnPartNo(wxCommandEvent& event);
    void OnSpinShape(wxCommandEvent& event);
    void OnSpRepeat(wxSpinEvent& event);
    void OnSpOrient(wxCommandEvent& event);
    void OnSpKnot(wxSpinEvent& event);
    void OnSpEachKT(wxScrollEvent& event);
    void OnSpinCap(wxSpinEvent& event);
    void OnSpinBase(wxSpinEvent& event);
    void OnWaveODir(wxCommandEvent& event);
    void OnWaveSrc(wxSpinEvent& event);
    void OnWSActive(wxSpinEvent& event);
    void OnWaveSrcX(wxScrollEvent& event);
    void OnWaveSrcY(wxScrollEvent& event);
    void OnWaveSrcZ(wxScrollEvent& event);
    void OnAmplitude(wxScrollEvent& event);
    void OnAtten(wxScrollEvent& event);
    void OnWavelen(wxScrollEvent& event);
    void OnPhase(wxScrollEvent& event);
    void OnWF2D3D(wxCommandEvent& event);
    void OnBase(wxCommandEvent& event);
    void OnWireT(wxSpinEvent& event);
    void OnNest(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    // For the window tests: the state the controls map to.
    const QOR::SWOSettings& Settings() const { return m_s; }
    const QOR::SWOModel& Model() const { return m_model; }
    double ModelSize() const { return m_modelSize; }
    int DrawCount() const { return m_drawCount; }
    wxWindow* Control(int id) const { return id >= 0 && id < kControlCount ? m_ctrl[id] : nullptr; }
    // What the Measure box shows: 0 parts, 1 machine, 2 assembly and 3 total time.
    wxString MeasureText(int k) const;

private:
    static constexpr int kControlCount = 115;

    // Makes the rows, boxes and buttons on the body from the settings, one group after another
    // (the steps below), in the order of keyboard traversal.
    void BuildControls();
    void BuildInputRows(const CWOControlKit& kit);
    void BuildOutputRows(const CWOControlKit& kit);
    void BuildReliefRows(const CWOControlKit& kit);
    void BuildModuleRows(const CWOControlKit& kit);
    void BuildSpinRows(const CWOControlKit& kit);
    void BuildWaveRows(const CWOControlKit& kit);
    void BuildSocketAndNestingRows(const CWOControlKit& kit);
    void BuildMeasureRows(const CWOControlKit& kit);
    void BuildButtons();
    void ApplyEnabling();
    QOR::SWOReport Report();
    void Inform(const wxString& text);
    SWOPanelNumbers Numbers() const;
    void ShowSizes();
    // The Measure box from the model's figures, the ones the readme of an export writes.
    void ShowMeasure();
    void SetAxisSize(int axis, float size, float* a, float* b);
    // The base, border and clearance controls of the Relief method by the sign and base.
    void ApplyReliefBaseRule();
    // A slider's value stored: the preview follows at once, or once for a run of thumb steps.
    void SliderDraw(const wxScrollEvent& event);
    void SetText(int id, const wxString& text);
    wxString Text(int id) const;
    bool Radio(int id) const;
    int SpinValue(int id) const;
    int Selection(int id) const;
    void SetSlider(int id, int value);
    void SetLabel(int id, const wxString& text);
    void Enable(int id, bool enable);
    // The window's own SetLabel and Enable stay callable beside the by-id forms above.
    using wxScrolledWindow::SetLabel;
    using wxScrolledWindow::Enable;

    CXAApp* m_app = nullptr;
    CNEBApp* m_nebApp = nullptr;
    CNEBFrame* m_frame = nullptr;
    wxSplitterWindow* m_splitter = nullptr;
    wxString m_title;

    QOR::SWOSettings m_s;
    QOR::SWOModel m_model;
    double m_modelSize = 0;
    float m_extent[3] = {0, 0, 0};

    wxWindow* m_ctrl[kControlCount] = {};
    wxWindow* m_ok = nullptr;
    wxStaticText* m_labelPlugShape = nullptr;
    wxStaticText* m_labelPlugDepth = nullptr;
    wxStaticText* m_info[4] = {};          // parts, machine, assembly and total time
    wxStaticText* m_reliefSize[3] = {};
    wxStaticText* m_waveReadout[7] = {};   // X, Y, Z, amplitude, attenuation, wavelength, phase
    wxWindow* m_body = nullptr;  // the controls' window, the panel's only child
    wxBoxSizer* m_sizer = nullptr;
    wxSizer* m_row[WORowCount] = {};
    wxSizer* m_printerBox = nullptr;
    wxSizer* m_bedDiameterRow = nullptr;
    wxSizer* m_printXRow = nullptr;
    wxSizer* m_printYRow = nullptr;
    wxFlexGridSizer* m_knotGrid = nullptr;

    int m_drawCount = 0;
    bool m_drawQueued = false;   // a preview for merged thumb steps is queued
    bool m_previewStale = false; // a slider value is newer than the preview

    wxDECLARE_EVENT_TABLE();
};
