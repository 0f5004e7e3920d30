#pragma once
// The lithophane panel of a NEB window: up to twelve photos or a balloon template become a
// printable shell on one of twelve shapes, previewed as figures of the window's document and
// saved as STL files with a settings report. The record, the kernels and the panel's decisions
// are headless (Common/Litho, LithoPanelModel.h); the panel maps its controls to them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/scrolwin.h>
#include <wx/string.h>

#include "Display/FltImg.h"
#include "Geom2D/Rect.h"
#include "Litho/Litho.h"
#include "Neb/Litho/LithoPanelModel.h"

class CLPControlKit;
class CXAApp;
class CNEBApp;
class CNEBFrame;
class CNebJob;
class wxBitmapButton;
class wxBoxSizer;
class wxButton;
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
class wxStaticBoxSizer;
class wxStaticText;
class wxTextCtrl;
class wxWindow;

class Panel_LP : public wxScrolledWindow {
public:
    Panel_LP(wxSplitterWindow* splitter, CNEBFrame* frame);
    // Frees the working data; the settings are not written.
    ~Panel_LP() override;

    bool ReadSetting();
    void SaveSetting() const;
    wxString ValToStr(double x) const;
    void UpdateGUI();
    // A language switch: the controls are made anew in the new language from the panel's values.
    void Retranslate();
    // Rebuilds the preview, under the progress dialog of long jobs once it takes a while: the
    // kernel runs on a thread of its own while the window keeps the last preview and repaints;
    // Cancel keeps that preview (no longer current). With job, under that job's dialog. False
    // when cancelled.
    void Draw();
    bool DrawModel(CNebJob* job);
    void ApplyIntensity();
    // Rebuilds the balloon profile from the template, its rectangle and the photos.
    void CalcBln();

    void OnShape(wxCommandEvent& event);
    void OnTemplate(wxCommandEvent& event);
    void OnPhoto(wxCommandEvent& event);
    void OnPosNeg(wxCommandEvent& event);
    void OnUrtInv(wxCommandEvent& event);
    void OnExtInt(wxCommandEvent& event);
    void OnFixStr(wxCommandEvent& event);
    void OnAlignment(wxCommandEvent& event);
    void OnTOffset(wxCommandEvent& event);
    void OnBOffset(wxCommandEvent& event);
    void OnTextEnter(wxCommandEvent& event);
    void OnSlant(wxSpinEvent& event);
    void OnOneBodyAsm(wxCommandEvent& event);
    void OnPillar(wxCommandEvent& event);
    void OnKnot(wxSpinEvent& event);
    void OnSliderKT(wxScrollEvent& event);
    void OnBrightDark(wxCommandEvent& event);
    void OnSolidBase(wxCommandEvent& event);
    void OnSocketType(wxCommandEvent& event);
    void OnHanger(wxCommandEvent& event);
    void OnSupport(wxCommandEvent& event);
    void OnBacklight(wxCommandEvent& event);
    void OnBacklightI(wxScrollEvent& event);
    void OnBacklightC(wxCommandEvent& event);
    void OnFilamentC(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void SavePara(const wxString& folder);
    void OnCancel(wxCommandEvent& event);

    // For the window tests: the state the controls map to.
    const QOR::SLithoParams& Params() const { return m_p; }
    const std::vector<QOR::CFltImg>& Photos() const { return m_in.photos; }
    const wxString& PhotoName() const { return m_photoName; }
    const QOR::CRect<int>& TemplateRect() const { return m_templateRect; }
    const QOR::SLithoBalloon& Balloon() const { return m_in.balloon; }
    const std::vector<std::vector<QOR::SColor>>& ColorBackup() const { return m_colorBackup; }
    // Whether row r is shown in the panel (its sizer).
    bool RowShown(int row) const;
    // The last export folder written by "Save model" (empty before).
    const wxString& LastExportFolder() const { return m_lastFolder; }
    // The preview shows the values in force, as the last draw left it.
    bool PreviewCurrent() const;

private:
    // Makes the rows, boxes and buttons on the body from the panel's values, one group after
    // another (the steps below), in the order of keyboard traversal.
    void BuildControls();
    void BuildShapeRows(const CLPControlKit& kit);
    void BuildAlignmentBox();
    void BuildSizeRows(const CLPControlKit& kit);
    void BuildBorderAndBaseRows(const CLPControlKit& kit);
    void BuildBacklightRows(const CLPControlKit& kit);
    void BuildButtons();
    void Inform(const wxString& text);
    wxString Caption() const;
    // Remembers that the preview shows the values in force (after a draw, a recolouring, the
    // export's turn upright), so that "Save model" need not draw it again.
    void KeepPreviewState();
    // Marks a job of the panel while the returned guard lives.
    std::shared_ptr<void> MarkJob();
    // Opens a photo into image: a file refused, or read without pixels, is logged with what the
    // reader said, and so is a file read in part.
    bool OpenPhoto(const wxString& path, QOR::CFltImg* image);
    // Shows a kernel's message once per run of draws that give it.
    void KernelMessage(const std::string& text);
    QOR::SLithoReport Report();
    void ShowField(int id);
    // Runs the validation of the boxes for the event of control id: a refusal is said, the boxes
    // it names show the record's values again and the knot sliders follow.
    SLithoEntry TakeBoxes(int id);
    void PaintSwatch(wxButton* button, const QOR::SColor& colour);
    bool ChooseColour(QOR::SColor* colour, wxButton* button);
    // The size of the first photo (0 x 0 without one).
    void PhotoSize(int* w, int* h) const;

    CXAApp* m_app = nullptr;
    CNEBApp* m_nebApp = nullptr;
    CNEBFrame* m_frame = nullptr;
    wxSplitterWindow* m_splitter = nullptr;

    QOR::SLithoParams m_p;
    SLithoInput m_in;
    wxString m_photoName;
    QOR::CFltImg m_template;
    QOR::CRect<int> m_templateRect;
    std::vector<std::vector<QOR::SColor>> m_colorBackup;
    wxString m_lastFolder;
    // The kernel messages of the current draw, and those shown since the last draw without one.
    std::vector<std::string> m_drawMessages;
    std::vector<std::string> m_shownMessages;
    bool m_drawQueued = false;
    bool m_tilted = false;   // the preview stands turned by the slant (until "Save model" turns it upright)
    // What the preview shows: set after a complete draw; a cancelled draw leaves it stale.
    bool m_previewCurrent = false;
    QOR::SLithoParams m_drawnParams;
    // Jobs of the panel under way (a preview, a photo choice, a save); a draw asked for while one
    // runs (a step queued before its dialog came up) follows once the last has ended.
    int m_jobDepth = 0;
    bool m_drawAfterJob = false;
    uint64_t m_drawnPrint = 0;   // the window's document and drawing then
    wxString m_drawProblem;      // why the last draw made no model, in the user's language

    wxWindow* m_body = nullptr;  // the controls' window, the panel's only child
    wxBoxSizer* m_sizer = nullptr;
    wxSizer* m_rows[LPRowCount] = {};
    wxWindow* m_rowWindow[LPRowCount] = {};   // a control of each row, shown with it
    wxStaticBoxSizer* m_alignBox = nullptr;
    wxStaticBoxSizer* m_filamentBox = nullptr;
    wxFlexGridSizer* m_knotGrid = nullptr;

    wxChoice* m_choiceShape = nullptr;
    wxButton* m_buttonPhoto = nullptr;
    wxRadioButton* m_radio[69] = {};      // by control id (3 .. 68; the others stay null)
    wxChoice* m_choiceTOffset = nullptr;
    wxChoice* m_choiceBOffset = nullptr;
    wxTextCtrl* m_text[63] = {};          // by control id
    wxStaticText* m_labelOpening = nullptr;
    wxStaticText* m_labelArcLength = nullptr;
    wxStaticText* m_labelFileSize = nullptr;
    wxSpinCtrl* m_spinSlant = nullptr;
    wxSpinCtrl* m_spinKnot = nullptr;
    wxSlider* m_sliderKnot[7] = {};
    wxChoice* m_choiceSocket = nullptr;
    wxStaticText* m_labelIntensity = nullptr;
    wxSlider* m_sliderIntensity = nullptr;
    wxButton* m_buttonBacklight = nullptr;
    wxButton* m_buttonFilament[12] = {};

    wxDECLARE_EVENT_TABLE();
};
