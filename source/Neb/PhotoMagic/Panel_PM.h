#pragma once
// The photo-magic side panel of a NEB window: one or two photos, or typed text, become one of
// seven printable objects previewed in the window's document. The panel maps its controls to
// the headless model of PMPanelModel.h and calls the generators through it.
#include <memory>
#include <string>

#include <wx/scrolwin.h>
#include <wx/string.h>

#include "Neb/PhotoMagic/PMPanelModel.h"

class CPMControlKit;
class CXAApp;
class CNEBApp;
class CNEBFrame;
class wxBoxSizer;
class wxButton;
class wxChoice;
class wxCommandEvent;
class wxFlexGridSizer;
class wxRadioButton;
class wxSizer;
class wxSpinCtrl;
class wxSpinEvent;
class wxSplitterWindow;
class wxStaticText;
class wxTextCtrl;

class Panel_PM : public wxScrolledWindow {
public:
    Panel_PM(wxSplitterWindow* splitter, CNEBFrame* frame);
    ~Panel_PM() override;

    bool ReadSetting();
    void SaveSetting() const;
    wxString ValToStr(double value) const;
    void UpdateGUI();
    // A language switch: the controls are made anew in the new language, keeping their values.
    void Retranslate();
    void Draw();

    void OnMethod(wxCommandEvent& event);
    void OnPhoto(wxCommandEvent& event);
    void OnTextEnter(wxCommandEvent& event);
    void OnCutFlip(wxCommandEvent& event);
    void OnCutInner(wxCommandEvent& event);
    void OnCutPhTx(wxCommandEvent& event);
    void OnCutFont(wxCommandEvent& event);
    void OnCutBaseH(wxCommandEvent& event);
    void OnExtPosNeg(wxCommandEvent& event);
    void OnExtPhTx(wxCommandEvent& event);
    void OnExtFont(wxCommandEvent& event);
    void OnExtEleA(wxSpinEvent& event);
    void OnExtBClr(wxSpinEvent& event);
    void OnExtSupt(wxCommandEvent& event);
    void OnExtBaseS(wxCommandEvent& event);
    void OnMorPosNeg(wxCommandEvent& event);
    void OnMorPhTx(wxCommandEvent& event);
    void OnMorFont(wxCommandEvent& event);
    void OnMorTextBL(wxSpinEvent& event);
    void OnPilBriDar(wxCommandEvent& event);
    void OnPilPat(wxCommandEvent& event);
    void OnPuzXSec(wxSpinEvent& event);
    void OnPuzYSec(wxSpinEvent& event);
    void OnTextSize(wxSpinEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    // For the window tests: the model the controls map to, and the option groups shown.
    const CPMPanelModel& Model() const { return m_model; }
    CPMPanelModel& Model() { return m_model; }
    unsigned GroupsShown() const;
    wxString FileSizeText() const;
    // The face read-out of the cutter (0), extrusion (1) or morphing (2) font.
    wxString FaceText(int which) const;

private:
    // Makes the rows, groups and buttons on the body from the model, one group after another
    // (the steps below); then lays them out.
    void BuildControls();
    void BuildMethodRows(const CPMControlKit& kit, wxBoxSizer** rowMethod, wxBoxSizer** rowPhoto);
    void BuildBalloonControls(const CPMControlKit& kit);
    void BuildCutterControls(const CPMControlKit& kit);
    void BuildExtrusionControls(const CPMControlKit& kit);
    void BuildMorphingControls(const CPMControlKit& kit);
    void BuildPaintingControls(const CPMControlKit& kit);
    void BuildPillarControls(const CPMControlKit& kit);
    void BuildPuzzleControls(const CPMControlKit& kit);
    // The resolution, tolerance, text size and file size rows and the two buttons.
    void BuildSharedRows(const CPMControlKit& kit, wxBoxSizer** rowFile, wxButton** close);
    void LayOutControls(wxStaticText* title, wxSizer* rowMethod, wxSizer* rowPhoto, wxSizer* rowFile,
                        wxButton* close);
    // Runs a calculation with the panel's texts, message boxes and progress dialog, then shows
    // the sizes it derived.
    void Calc(EPMCalc which);
    void ShowDerived();
    void ApplyEnabling();
    void Inform(const wxString& text);
    wxString Caption() const;
    QOR::SPMReport Report();
    // The font chooser on one of the three fonts; false when cancelled.
    bool ChooseFont(QOR::SFontInfo* font, wxStaticText* label);
    wxSizer* GroupSizer(EPMGroup group) const;

    CXAApp* m_pApp = nullptr;
    CNEBApp* m_pNebApp = nullptr;
    CNEBFrame* m_pFrame = nullptr;
    wxSplitterWindow* m_pSplitter = nullptr;

    wxChoice* m_choMethod = nullptr;
    wxFlexGridSizer* m_gridBal = nullptr;
    wxTextCtrl *m_txtBalMX = nullptr, *m_txtBalMZ = nullptr, *m_txtBalEX = nullptr;
    wxBoxSizer* m_rowCutFlip = nullptr;
    wxRadioButton* m_radCutFlipYes = nullptr;
    wxBoxSizer* m_rowCutInner = nullptr;
    wxRadioButton* m_radCutInnerYes = nullptr;
    wxFlexGridSizer* m_gridCut = nullptr;
    wxBoxSizer* m_rowCutPhTx = nullptr;
    wxRadioButton* m_radCutPhoto = nullptr;
    wxButton* m_btnCutFont = nullptr;
    wxStaticText* m_lblCutFont = nullptr;
    wxTextCtrl* m_txtCutText = nullptr;
    wxTextCtrl* m_txtCut[8] = {};   // W, D, ID, IC, BL, WT, BW, BT
    wxBoxSizer* m_rowCutBaseH = nullptr;
    wxRadioButton *m_radCutBaseHYes = nullptr, *m_radCutBaseHNo = nullptr;
    wxBoxSizer* m_rowExtPosNeg = nullptr;
    wxRadioButton* m_radExtPos = nullptr;
    wxBoxSizer* m_rowExtPhTx = nullptr;
    wxRadioButton* m_radExtPhoto = nullptr;
    wxFlexGridSizer* m_gridExt = nullptr;
    wxButton* m_btnExtFont = nullptr;
    wxStaticText* m_lblExtFont = nullptr;
    wxTextCtrl* m_txtExtText = nullptr;
    wxTextCtrl *m_txtExtMX = nullptr, *m_txtExtMY = nullptr, *m_txtExtMZ = nullptr, *m_txtExtEL = nullptr;
    wxSpinCtrl* m_spnExtEA = nullptr;
    wxTextCtrl* m_txtExtEX = nullptr;
    wxSpinCtrl* m_spnExtBC = nullptr;
    wxChoice *m_choExtSU = nullptr, *m_choExtBS = nullptr;
    wxTextCtrl *m_txtExtBT = nullptr, *m_txtExtKH = nullptr;
    wxBoxSizer* m_rowMorPosNeg = nullptr;
    wxRadioButton* m_radMorPos = nullptr;
    wxBoxSizer* m_rowMorPhTx = nullptr;
    wxRadioButton* m_radMorPhoto = nullptr;
    wxFlexGridSizer* m_gridMor = nullptr;
    wxButton* m_btnMorFont = nullptr;
    wxStaticText* m_lblMorFont = nullptr;
    wxTextCtrl *m_txtMorText1 = nullptr, *m_txtMorText2 = nullptr;
    wxTextCtrl *m_txtMorMX = nullptr, *m_txtMorMY = nullptr, *m_txtMorMZ = nullptr;
    wxSpinCtrl* m_spnMorTB = nullptr;
    wxTextCtrl* m_txtMorBT = nullptr;
    wxFlexGridSizer* m_gridPat = nullptr;
    wxTextCtrl* m_txtPat[6] = {};   // MX, MY, PS, CL, BT, BS
    wxBoxSizer* m_rowPilBriDar = nullptr;
    wxRadioButton* m_radPilBright = nullptr;
    wxBoxSizer* m_rowPilPat = nullptr;
    wxChoice* m_choPilPat = nullptr;
    wxFlexGridSizer* m_gridPil = nullptr;
    wxTextCtrl* m_txtPil[6] = {};   // W, H, T, D, CH, BH
    wxFlexGridSizer* m_gridPuz = nullptr;
    wxTextCtrl *m_txtPuzMX = nullptr, *m_txtPuzMY = nullptr, *m_txtPuzT1 = nullptr, *m_txtPuzT2 = nullptr;
    wxSpinCtrl *m_spnPuzXS = nullptr, *m_spnPuzYS = nullptr;
    wxTextCtrl* m_txtPuzCH = nullptr;
    wxBoxSizer* m_rowReso = nullptr;
    wxTextCtrl* m_txtReso = nullptr;
    wxBoxSizer* m_rowTol = nullptr;
    wxTextCtrl* m_txtTol = nullptr;
    wxBoxSizer* m_rowTxtSize = nullptr;
    wxSpinCtrl* m_spnTxtSize = nullptr;
    wxStaticText* m_lblFileSize = nullptr;
    wxButton* m_btnSave = nullptr;
    wxWindow* m_body = nullptr;  // the controls' window, the panel's only child
    wxBoxSizer* m_sizer = nullptr;

    CPMPanelModel m_model;
    std::unique_ptr<QOR::IPMTextRaster> m_raster;

    wxDECLARE_EVENT_TABLE();
};
