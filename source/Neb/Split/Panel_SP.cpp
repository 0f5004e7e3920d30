/*
 * Runs the mesh split side panel: it takes over a mesh, shows it in the window's document and lays
 * a preview of the cut over it. Handlers write what the controls say into the settings m_s and,
 * for the grid, the plane offsets m_secOfs; most then call UpdateGUI to choose the visible rows
 * and Draw to save the settings and renew the preview. The mesh keeps its own size throughout, and
 * m_scale alone turns it into the size shown, previewed and exported. Draw also leaves behind the
 * cut centre and region points that OnOk hands to the cutter, so a preview must have been computed
 * before a cut. OnOk cuts on a worker thread, writes the parts into a new folder and opens them in
 * a new window.
 */
#include "Neb/Split/Panel_SP.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <string>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ControlValues.h"
#include "ControlWidth.h"
#include "Fabricate/MeshSeparate.h"
#include "Figure/NebFile.h"
#include "MenuTable.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NEBView.h"
#include "Neb/NebJob.h"
#include "Scene/Axis.h"
#include "SettingFile.h"
#include "ShellDialogs.h"

using namespace QOR;

namespace {

constexpr int kSplitTextSplit = 232;       // "Sp&lit"
constexpr int kSplitTextProcessing = 19;   // "Processing... please wait..."
// These numbers appear again as literals in the event table below, so a changed id has to be
// changed in both places. Handlers also do arithmetic on them: id minus the first of a run gives
// the axis or coefficient index, which is why each run must stay consecutive.
constexpr int kSplitSizeIds = 2;           // model size X, Y, Z: 2 to 4
// Each coefficient slider has the id of its box plus 4, so C is box 7 and slider 11. The region's
// boxes and sliders keep the same distance, and OnScroll depends on it.
constexpr int kSplitCoefIds = 5;           // A to D: 5 to 8, sliders 9 to 12
constexpr int kSplitRegionCheck = 13;
constexpr int kSplitRegIds = 14;           // R, X, Y, Z: 14 to 17, sliders 18 to 21
constexpr int kSplitSecIds = 22;           // 22 to 24
constexpr int kSplitStaggerId = 25;
constexpr int kSplitAdjDirId = 26;
constexpr int kSplitAdjPlaneId = 27;
constexpr int kSplitAdjPosId = 28;
constexpr int kSplitAdjSliderId = 29;
constexpr int kSplitRadIds = 30;           // 30 to 32
constexpr int kSplitRadNId = 33;
constexpr int kSplitStartAngleId = 34;
constexpr int kSplitCenterIds = 35;        // 35, 36
constexpr int kSplitOpenCutId = 37;
constexpr int kSplitClosedCutId = 38;
constexpr int kSplitPlugId = 39;
constexpr int kSplitDowelId = 40;
constexpr int kSplitTCPIds = 41;           // 41 to 43
constexpr int kSplitPlugShapeId = 44;
constexpr int kSplitPlugDepthId = 45;
constexpr int kSplitDowelSizeId = 46;
constexpr int kSplitTolId = 47;
constexpr int kSplitOkId = wxID_OK;
// GTK draws a spin control's two buttons beside its text: narrower than its best width it fails.
const wxSize kSplitSpinSize = wxDefaultSize;
constexpr int kSplitCancelId = wxID_CANCEL;

// Reads the number with a dot as decimal mark whatever language the program runs in. An empty box,
// or text after the number such as "12 mm", makes it return false.
bool SplitBoxNumber(const wxTextCtrl* box, double* value)
{
    return box->GetValue().ToCDouble(value);
}

}  // namespace

// The sliders have no entries of their own: EVT_SCROLL takes the scroll events of them all, and
// OnScroll tells them apart by id. Boxes report only the Enter key, so typed text has no effect
// until Enter or the Split button.
wxBEGIN_EVENT_TABLE(Panel_SP, wxScrolledWindow)
    EVT_CHOICE(0, Panel_SP::OnMethod)
    EVT_CHOICE(1, Panel_SP::OnUnit)
    EVT_TEXT_ENTER(2, Panel_SP::OnTextEnter)
    EVT_TEXT_ENTER(3, Panel_SP::OnTextEnter)
    EVT_TEXT_ENTER(4, Panel_SP::OnTextEnter)
    EVT_TEXT_ENTER(5, Panel_SP::OnTextEnter)
    EVT_TEXT_ENTER(6, Panel_SP::OnTextEnter)
    EVT_TEXT_ENTER(7, Panel_SP::OnTextEnter)
    EVT_TEXT_ENTER(8, Panel_SP::OnTextEnter)
    EVT_SCROLL(Panel_SP::OnScroll)
    EVT_CHECKBOX(13, Panel_SP::OnRegion)
    EVT_TEXT_ENTER(14, Panel_SP::OnTextEnter)
    EVT_TEXT_ENTER(15, Panel_SP::OnTextEnter)
    EVT_TEXT_ENTER(16, Panel_SP::OnTextEnter)
    EVT_TEXT_ENTER(17, Panel_SP::OnTextEnter)
    EVT_SPINCTRL(22, Panel_SP::OnSecX)
    EVT_SPINCTRL(23, Panel_SP::OnSecY)
    EVT_SPINCTRL(24, Panel_SP::OnSecZ)
    EVT_CHECKBOX(25, Panel_SP::OnStagger)
    EVT_CHOICE(26, Panel_SP::OnAdjDir)
    EVT_SPINCTRL(27, Panel_SP::OnAdjPlane)
    EVT_TEXT_ENTER(28, Panel_SP::OnTextEnter)
    EVT_RADIOBUTTON(30, Panel_SP::OnRadDir)
    EVT_RADIOBUTTON(31, Panel_SP::OnRadDir)
    EVT_RADIOBUTTON(32, Panel_SP::OnRadDir)
    EVT_SPINCTRL(33, Panel_SP::OnRadN)
    EVT_TEXT_ENTER(34, Panel_SP::OnTextEnter)
    EVT_TEXT_ENTER(35, Panel_SP::OnTextEnter)
    EVT_TEXT_ENTER(36, Panel_SP::OnTextEnter)
    EVT_RADIOBUTTON(37, Panel_SP::OnOCCut)
    EVT_RADIOBUTTON(38, Panel_SP::OnOCCut)
    EVT_RADIOBUTTON(39, Panel_SP::OnPlugDowel)
    EVT_RADIOBUTTON(40, Panel_SP::OnPlugDowel)
    EVT_RADIOBUTTON(41, Panel_SP::OnTCP)
    EVT_RADIOBUTTON(42, Panel_SP::OnTCP)
    EVT_RADIOBUTTON(43, Panel_SP::OnTCP)
    EVT_CHOICE(44, Panel_SP::OnPlugShape)
    EVT_TEXT_ENTER(45, Panel_SP::OnTextEnter)
    EVT_TEXT_ENTER(46, Panel_SP::OnTextEnter)
    EVT_TEXT_ENTER(47, Panel_SP::OnTextEnter)
    EVT_BUTTON(wxID_OK, Panel_SP::OnOk)
    EVT_BUTTON(wxID_CANCEL, Panel_SP::OnCancel)
wxEND_EVENT_TABLE()

Panel_SP::Panel_SP(wxSplitterWindow* splitter, CNEBFrame* frame, const wxString& title, CMesh<float>* mesh)
    : wxScrolledWindow(splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL)
{
    m_frame = frame;
    m_app = frame->m_pApp;
    m_nebApp = frame->m_pNebApp;
    m_splitter = splitter;
    m_nebFile = &frame->m_NebFile;
    m_axis = &frame->m_Axis;
    m_title = title;

    // The mesh is taken over by swapping, not copied, so the caller must not count on its mesh
    // keeping its contents.
    m_mesh.Swap(*mesh);
    // The box is measured before the shift, since both the shift and the sizes come from it. A
    // mesh from x = 5 to x = 25 is moved to 0 to 20 and has m_sizes[0] = 20. These sizes stay
    // unscaled from here on.
    const CCube<float> box = m_mesh.BoundingCube();
    m_mesh.Offset(CPt3D<float>(-box.x0, -box.y0, -box.z0));
    m_sizes[0] = box.x1 - box.x0;
    m_sizes[1] = box.y1 - box.y0;
    m_sizes[2] = box.z1 - box.z0;
    UpdateScale();

    // The settings must be read before the offset lists are sized. A count of n sections has n - 1
    // inner planes, so 4 sections give three offsets, all zero at first, and 1 section gives an
    // empty list. The counts must be at least 1 here, because the subtraction is unsigned.
    ReadSetting();
    for (int a = 0; a < 3; ++a)
        m_secOfs[a].assign(size_t(a == 0 ? m_s.m_secX : a == 1 ? m_s.m_secY : m_s.m_secZ) - 1, 0.0f);

    wxArrayString units;
    for (const char* word : {wxTRANSLATE("Meter"), wxTRANSLATE("Decimeter"), wxTRANSLATE("Centimeter"),
                             wxTRANSLATE("Millimeter"), wxTRANSLATE("Inch")})
        units.Add(wxGetTranslation(word));
    // A negative choice means the dialog was cancelled, and the stored unit stays. Unlike in
    // OnUnit, the factor that ChangeSplitUnit returns is not applied to m_scale: here the unit
    // says how the mesh's numbers are to be read, and the model keeps its figures.
    const int choice = ShellChoice(_("Press Cancel to apply the last used unit."), _("Select unit"), units,
                                   m_s.m_unit, this);
    if (choice >= 0)
        ChangeSplitUnit(&m_s, choice);

    // ---- controls ----
    m_body = CNEBFrame::SidePanelBody(this);
    BuildControls();
    GetSizer()->SetSizeHints(this);
    SetScrollRate(0, 10);

    // The first UpdateGUI and Draw are queued as a method event, so they run from the event loop
    // after the constructor has returned. wxQueueEvent takes ownership of what it is given, hence
    // the clone of the local event.
    wxCommandEvent first(wxEVT_CHOICE, 0);
    first.SetInt(m_s.m_method);
    wxQueueEvent(this, first.Clone());
}

// The makers of the panel's controls and rows on its body: a heading, a number field (its text
// as the panel writes numbers), a slider, a row and a "label, stretch, control" row.
class CSPControlKit {
public:
    // The kit owns nothing. It is a local of BuildControls and borrows the body, the sizer and the
    // panel; the controls it makes belong to the body as their parent window.
    CSPControlKit(wxWindow* body, wxBoxSizer* sizer, const Panel_SP& panel)
        : m_body(body), m_sizer(sizer), m_panel(panel)
    {
    }

    void Heading(const wxString& text) const
    {
        auto* label = new wxStaticText(m_body, wxID_ANY, text);
        wxFont font = label->GetFont();
        font.SetPointSize(font.GetPointSize() + 2);
        font.MakeBold();
        label->SetFont(font);
        m_sizer->Add(label, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP | wxBOTTOM, 5);
    }
    // Without wxTE_PROCESS_ENTER the box would send no Enter event and OnTextEnter would not hear
    // of it.
    wxTextCtrl* Text(int id, double value, int width) const
    {
        return new wxTextCtrl(m_body, id, m_panel.ValToStr(value), wxDefaultPosition, wxSize(width, -1),
                              wxTE_PROCESS_ENTER);
    }
    wxSlider* Slider(int id, int pos, int lo, int hi) const
    {
        auto* made = new wxSlider(m_body, id, pos, lo, hi);
        // One slider step is a hundredth of the value, so a page step of 10 moves it by 0.1.
        made->SetPageSize(10);
        return made;
    }
    void Row(wxSizer* sizer) const { m_sizer->Add(sizer, 0, wxEXPAND | wxLEFT | wxRIGHT, 10); }
    // The label is handed out through keep when its text has to change later, and the returned
    // sizer lets a caller hide the whole row.
    wxBoxSizer* Labelled(const wxString& label, wxWindow* control, wxStaticText** keep = nullptr) const
    {
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        auto* text = new wxStaticText(m_body, wxID_ANY, label);
        if (keep)
            *keep = text;
        sizer->Add(text, 0, wxALIGN_CENTER_VERTICAL);
        sizer->AddStretchSpacer();
        sizer->Add(control, 0, wxALIGN_CENTER_VERTICAL);
        Row(sizer);
        return sizer;
    }

private:
    wxWindow* m_body;
    wxBoxSizer* m_sizer;
    const Panel_SP& m_panel;  // its number texts
};

// The groups are made in the order of the panel, which is the order of keyboard traversal.
void Panel_SP::BuildControls()
{
    // The sizer must exist before the kit, which copies the pointer. ApplyEnabling has to wait for
    // all the groups, since it touches controls from the plane rows and from the connector rows.
    m_sizer = new wxBoxSizer(wxVERTICAL);
    const CSPControlKit kit(m_body, m_sizer, *this);
    BuildInputRows(kit);
    BuildPlaneRows(kit);
    BuildAdjustRows(kit);
    BuildRadialRows(kit);
    BuildConnectorRows(kit);
    BuildButtons();
    ApplyEnabling();

    m_body->SetSizer(m_sizer);
    CNEBFrame::KeepWheelForFocus(this);
}

void Panel_SP::BuildInputRows(const CSPControlKit& kit)
{
    const SSplitSettings& s = m_s;
    kit.Heading(_("Input"));
    auto* input = new wxFlexGridSizer(2, 4, 5);
    input->AddGrowableCol(0);
    // The order of the entries is the meaning of m_method: 0 planar, 1 natural, 2 grid, 3 radial.
    // Tests such as method < 2 throughout the panel rest on it, so a new method cannot be put in
    // between without revising them.
    m_choiceMethod = new wxChoice(m_body, 0, wxDefaultPosition, wxSize(100, -1));
    for (const char* item :
         {wxTRANSLATE("Planar cut"), wxTRANSLATE("Natural cut"), wxTRANSLATE("Grid cut"), wxTRANSLATE("Radial cut")})
        m_choiceMethod->Append(wxGetTranslation(item));
    m_choiceMethod->SetSelection(s.m_method);
    WideEnough(m_choiceMethod, 100);
    m_choiceUnit = new wxChoice(m_body, 1, wxDefaultPosition, wxSize(60, -1));
    for (const char* item : {wxTRANSLATE("meter"), "dm", "cm", "mm", wxTRANSLATE("inch")})
        m_choiceUnit->Append(wxGetTranslation(item));
    // A stored unit outside 0 to 4 is shown as inch, the last entry.
    m_choiceUnit->SetSelection(s.m_unit >= 0 && s.m_unit <= 4 ? s.m_unit : 4);
    WideEnough(m_choiceUnit, 60);
    input->Add(new wxStaticText(m_body, wxID_ANY, _("Method")), 0, wxALIGN_CENTER_VERTICAL);
    input->Add(m_choiceMethod, 0, wxALIGN_RIGHT);
    input->Add(new wxStaticText(m_body, wxID_ANY, _("Unit")), 0, wxALIGN_CENTER_VERTICAL);
    input->Add(m_choiceUnit, 0, wxALIGN_RIGHT);
    const char* sizeLabels[3] = {wxTRANSLATE("Model size X"), wxTRANSLATE("Model size Y"), wxTRANSLATE("Model size Z")};
    for (int a = 0; a < 3; ++a) {
        m_textSize[a] = kit.Text(kSplitSizeIds + a, m_sizes[a], 60);
        input->Add(new wxStaticText(m_body, wxID_ANY, wxGetTranslation(sizeLabels[a])), 0, wxALIGN_CENTER_VERTICAL);
        input->Add(m_textSize[a], 0, wxALIGN_RIGHT);
    }
    m_sizer->Add(input, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    m_sizer->Add(new wxStaticLine(m_body), 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
}

// The plane's coefficients, the cutting region, the grid's sections and the stagger.
void Panel_SP::BuildPlaneRows(const CSPControlKit& kit)
{
    const SSplitSettings& s = m_s;
    kit.Heading(_("Cutting Plane"));
    // The text stays empty here, because UpdateGUI sets it according to the method.
    m_labelCut = new wxStaticText(m_body, wxID_ANY, wxEmptyString);
    m_sizer->Add(m_labelCut, 0, wxALIGN_CENTER_HORIZONTAL);
    m_sizerPlane = new wxFlexGridSizer(3, 2, 5);
    m_sizerPlane->AddGrowableCol(2);
    const float coef[4] = {s.m_a, s.m_b, s.m_c, s.m_d};
    const char* coefNames[4] = {"A", "B", "C", "D"};
    for (int k = 0; k < 4; ++k) {
        m_textCoef[k] = kit.Text(kSplitCoefIds + k, coef[k], 50);
        // The positions 0 to 200 stand for -1 to 1 in hundredths, with 100 as zero: a coefficient
        // of 0.25 belongs at 125, which OnScroll turns back with (125 - 100) / 100.
        m_sliderCoef[k] = kit.Slider(kSplitCoefIds + 4 + k, SplitNearest(coef[k]) + 100, 0, 200);
        m_sizerPlane->Add(new wxStaticText(m_body, wxID_ANY, coefNames[k]), 0, wxALIGN_CENTER_VERTICAL);
        m_sizerPlane->Add(m_textCoef[k], 0);
        m_sizerPlane->Add(m_sliderCoef[k], 1, wxEXPAND);
    }
    kit.Row(m_sizerPlane);
    m_checkRegion = new wxCheckBox(m_body, kSplitRegionCheck, _("Cutting region"));
    m_checkRegion->SetValue(s.m_region);
    m_sizer->Add(m_checkRegion, 0, wxALIGN_CENTER_HORIZONTAL);
    m_sizerRegion = new wxFlexGridSizer(3, 2, 5);
    m_sizerRegion->AddGrowableCol(2);
    const float reg[4] = {s.m_rr, s.m_rx, s.m_ry, s.m_rz};
    const char* regNames[4] = {"R", "X", "Y", "Z"};
    for (int k = 0; k < 4; ++k) {
        m_textReg[k] = kit.Text(kSplitRegIds + k, reg[k], 50);
        // The positions are plain hundredths, from 0 to 1. The radius starts at 1 instead of 0, so
        // its slider cannot go below 0.01.
        m_sliderReg[k] = kit.Slider(kSplitRegIds + 4 + k, SplitNearest(reg[k]), k == 0 ? 1 : 0, 100);
        m_sizerRegion->Add(new wxStaticText(m_body, wxID_ANY, regNames[k]), 0, wxALIGN_CENTER_VERTICAL);
        m_sizerRegion->Add(m_textReg[k], 0);
        m_sizerRegion->Add(m_sliderReg[k], 1, wxEXPAND);
    }
    kit.Row(m_sizerRegion);
    m_sizerSec = new wxBoxSizer(wxHORIZONTAL);
    const int secs[3] = {s.m_secX, s.m_secY, s.m_secZ};
    for (int a = 0; a < 3; ++a) {
        // The range 1 to 100 is the one SetSection clamps to.
        m_spinSec[a] = new wxSpinCtrl(m_body, kSplitSecIds + a, wxEmptyString, wxDefaultPosition, kSplitSpinSize,
                                      wxSP_ARROW_KEYS, 1, 100, secs[a]);
        if (a > 0)
            m_sizerSec->AddStretchSpacer();
        m_sizerSec->Add(m_spinSec[a]);
    }
    kit.Row(m_sizerSec);
    m_checkStagger = new wxCheckBox(m_body, kSplitStaggerId, _("Staggered cut pattern"));
    m_checkStagger->SetValue(s.m_stagger);
    m_sizer->Add(m_checkStagger, 0, wxALIGN_CENTER_HORIZONTAL);
}

// The plane to adjust and its position.
void Panel_SP::BuildAdjustRows(const CSPControlKit& kit)
{
    const SSplitSettings& s = m_s;
    m_sizerAdjPlane = new wxBoxSizer(wxHORIZONTAL);
    m_choiceAdjDir = new wxChoice(m_body, kSplitAdjDirId, wxDefaultPosition, wxSize(50, -1));
    for (const char* item : {"X", "Y", "Z"})
        m_choiceAdjDir->Append(item);
    m_choiceAdjDir->SetSelection(s.m_adjDir);
    WideEnough(m_choiceAdjDir, 50);
    // The control counts planes from 1 while m_adjPlane counts from 0. The upper limit of 10 is
    // provisional: UpdateGUI sets it from the number of sections.
    m_spinAdjPlane = new wxSpinCtrl(m_body, kSplitAdjPlaneId, wxEmptyString, wxDefaultPosition, kSplitSpinSize,
                                    wxSP_ARROW_KEYS, 1, 10, s.m_adjPlane + 1);
    m_sizerAdjPlane->Add(new wxStaticText(m_body, wxID_ANY, _("Adjust plane")), 0, wxALIGN_CENTER_VERTICAL);
    m_sizerAdjPlane->AddStretchSpacer();
    m_sizerAdjPlane->Add(m_choiceAdjDir);
    m_sizerAdjPlane->AddStretchSpacer();
    m_sizerAdjPlane->Add(m_spinAdjPlane);
    kit.Row(m_sizerAdjPlane);
    m_sizerAdjPos = new wxBoxSizer(wxHORIZONTAL);
    m_textAdjPos = new wxTextCtrl(m_body, kSplitAdjPosId, "0", wxDefaultPosition, wxSize(50, -1), wxTE_PROCESS_ENTER);
    // Position 50 is a zero offset, and the ends stand for -0.5 and 0.5. ShowAdjOffset replaces
    // this start value and the "0" in the box with the plane's real offset.
    m_sliderAdjPos = kit.Slider(kSplitAdjSliderId, 50, 0, 100);
    m_sizerAdjPos->Add(m_textAdjPos);
    m_sizerAdjPos->AddSpacer(5);
    m_sizerAdjPos->Add(m_sliderAdjPos, 1, wxEXPAND);
    kit.Row(m_sizerAdjPos);
}

// The radial cut's direction, count, start angle and center, then open or closed cut.
void Panel_SP::BuildRadialRows(const CSPControlKit& kit)
{
    const SSplitSettings& s = m_s;
    m_sizerRadDir = new wxBoxSizer(wxHORIZONTAL);
    m_sizerRadDir->Add(new wxStaticText(m_body, wxID_ANY, _("Direction")), 0, wxALIGN_CENTER_VERTICAL);
    const char* axes[3] = {"X", "Y", "Z"};
    for (int a = 0; a < 3; ++a) {
        // wxRB_GROUP on the first button starts a new group that runs until the next button with
        // that style. Each set of radio buttons in the panel needs it, or choosing in one set
        // would clear another.
        m_radioRad[a] = new wxRadioButton(m_body, kSplitRadIds + a, axes[a], wxDefaultPosition, wxDefaultSize,
                                          a == 0 ? wxRB_GROUP : 0);
        m_sizerRadDir->AddStretchSpacer();
        m_sizerRadDir->Add(m_radioRad[a]);
    }
    // The stored direction indexes the array directly, so it has to be 0, 1 or 2 by now.
    m_radioRad[s.m_radDir]->SetValue(true);
    kit.Row(m_sizerRadDir);
    m_sizerRadial = new wxFlexGridSizer(2, 2, 5);
    m_sizerRadial->AddGrowableCol(0);
    m_spinRadN = new wxSpinCtrl(m_body, kSplitRadNId, wxEmptyString, wxDefaultPosition, kSplitSpinSize,
                                wxSP_ARROW_KEYS, 1, 30, s.m_radN);
    m_textStartAngle = kit.Text(kSplitStartAngleId, s.m_startAngle, 50);
    // The centre lies on the two axes across the cut direction: Y and Z for X, X and Z for Y, X
    // and Y for Z. So m_rcx and m_rcy hold the first and second of these, not necessarily X and Y.
    // OnRadDir repeats this choice of labels.
    m_labelCenter1 =
        new wxStaticText(m_body, wxID_ANY, s.m_radDir == 0 ? _("Center Y [-1, 1]") : _("Center X [-1, 1]"));
    m_textCenter1 = kit.Text(kSplitCenterIds, s.m_rcx, 50);
    m_labelCenter2 =
        new wxStaticText(m_body, wxID_ANY, s.m_radDir == 2 ? _("Center Y [-1, 1]") : _("Center Z [-1, 1]"));
    m_textCenter2 = kit.Text(kSplitCenterIds + 1, s.m_rcy, 50);
    m_sizerRadial->Add(new wxStaticText(m_body, wxID_ANY, _("Number of cuts")), 0, wxALIGN_CENTER_VERTICAL);
    m_sizerRadial->Add(m_spinRadN);
    m_sizerRadial->Add(new wxStaticText(m_body, wxID_ANY, _("Start angle (deg)")), 0, wxALIGN_CENTER_VERTICAL);
    m_sizerRadial->Add(m_textStartAngle);
    m_sizerRadial->Add(m_labelCenter1, 0, wxALIGN_CENTER_VERTICAL);
    m_sizerRadial->Add(m_textCenter1);
    m_sizerRadial->Add(m_labelCenter2, 0, wxALIGN_CENTER_VERTICAL);
    m_sizerRadial->Add(m_textCenter2);
    kit.Row(m_sizerRadial);
    auto* cutType = new wxBoxSizer(wxHORIZONTAL);
    m_radioOpenCut = new wxRadioButton(m_body, kSplitOpenCutId, _("Open cut"), wxDefaultPosition, wxDefaultSize,
                                       wxRB_GROUP);
    m_radioClosedCut = new wxRadioButton(m_body, kSplitClosedCutId, _("Closed cut"));
    (s.m_closedCut ? m_radioClosedCut : m_radioOpenCut)->SetValue(true);
    cutType->AddStretchSpacer();
    cutType->Add(m_radioOpenCut);
    cutType->AddStretchSpacer();
    cutType->Add(m_radioClosedCut);
    cutType->AddStretchSpacer();
    kit.Row(cutType);
    m_sizer->Add(new wxStaticLine(m_body), 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
}

void Panel_SP::BuildConnectorRows(const CSPControlKit& kit)
{
    const SSplitSettings& s = m_s;
    kit.Heading(_("Connector"));
    auto* plugDowel = new wxBoxSizer(wxHORIZONTAL);
    m_radioPlug = new wxRadioButton(m_body, kSplitPlugId, _("Plug"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_radioDowel = new wxRadioButton(m_body, kSplitDowelId, _("Dowel"));
    (s.m_plug ? m_radioPlug : m_radioDowel)->SetValue(true);
    plugDowel->Add(m_radioPlug);
    plugDowel->AddStretchSpacer();
    plugDowel->Add(m_radioDowel);
    kit.Row(plugDowel);
    auto* connType = new wxBoxSizer(wxHORIZONTAL);
    const char* forms[3] = {wxTRANSLATE("Terrace"), wxTRANSLATE("Claw"), wxTRANSLATE("Pyramid")};
    for (int k = 0; k < 3; ++k) {
        m_radioTCP[k] = new wxRadioButton(m_body, kSplitTCPIds + k, wxGetTranslation(forms[k]), wxDefaultPosition,
                                          wxDefaultSize, k == 0 ? wxRB_GROUP : 0);
        if (k > 0)
            connType->AddStretchSpacer();
        connType->Add(m_radioTCP[k]);
    }
    m_radioTCP[s.m_connType]->SetValue(true);
    kit.Row(connType);
    m_choicePlugShape = new wxChoice(m_body, kSplitPlugShapeId, wxDefaultPosition, wxSize(100, -1));
    for (const char* item :
         {wxTRANSLATE("Triangle"), wxTRANSLATE("Square"), wxTRANSLATE("Pentagon"), wxTRANSLATE("Hexagon"),
          wxTRANSLATE("Octagon"), wxTRANSLATE("Circle"), wxTRANSLATE("D-shape")})
        m_choicePlugShape->Append(wxGetTranslation(item));
    m_choicePlugShape->SetSelection(s.m_plugShape);
    WideEnough(m_choicePlugShape, 100);
    // The labels of shape and depth are kept because UpdateGUI rewrites them for a plug or a
    // dowel. For the dowel size the row itself is kept, as it is hidden with a plug.
    kit.Labelled(_("Plug shape"), m_choicePlugShape, &m_labelPlugShape);
    m_textPlugDepth = kit.Text(kSplitPlugDepthId, s.m_plugDepth, 60);
    kit.Labelled(_("Plug depth/w"), m_textPlugDepth, &m_labelPlugDepth);
    m_textDowel = kit.Text(kSplitDowelSizeId, s.m_dowelSize, 60);
    m_sizerDowel = kit.Labelled(_("Dowel size"), m_textDowel);
    m_textTol = kit.Text(kSplitTolId, s.m_tolerance, 60);
    kit.Labelled(_("Tolerance"), m_textTol);
    m_sizer->Add(new wxStaticLine(m_body), 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
}

void Panel_SP::BuildButtons()
{
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* split = new wxButton(m_body, kSplitOkId, _("Split"));
    split->SetDefault();
    buttons->AddStretchSpacer();
    buttons->Add(split);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(m_body, kSplitCancelId, _("&Close")));
    buttons->AddStretchSpacer();
    m_sizer->Add(buttons, 0, wxEXPAND | wxALL, 10);
}

// The controls' enabled states as the settings leave them.
void Panel_SP::ApplyEnabling()
{
    // D is closed to input while a cutting region is in use, and the connector controls are open
    // only for a closed cut. OnRegion and OnOCCut apply the same rules when the user changes them,
    // so a new connector control has to join the lists in both places.
    const SSplitSettings& s = m_s;
    m_textCoef[3]->Enable(!s.m_region);
    m_sliderCoef[3]->Enable(!s.m_region);
    for (wxWindow* w : std::initializer_list<wxWindow*>{m_radioPlug, m_radioDowel, m_radioTCP[0], m_radioTCP[1],
                                                         m_radioTCP[2], m_choicePlugShape, m_textPlugDepth,
                                                         m_textDowel, m_textTol})
        w->Enable(s.m_closedCut);
}

void Panel_SP::Retranslate()
{
    // The new controls come up with all rows visible and a provisional range on the plane control,
    // so UpdateGUI must follow the rebuild. Freezing hides the steps in between. All control
    // pointers are replaced here, so none may be held across this call.
    Freeze();
    RemakeControls(m_body, [this] { BuildControls(); });
    UpdateGUI();
    Thaw();
}

// Destruction leaves the document as it stands. Taking the preview out is the work of
// RestoreDisplay, which needs a living panel.
Panel_SP::~Panel_SP() = default;

bool Panel_SP::ReadSetting()
{
    return ReadSplitSettings(SettingFilePath(), &m_s);
}

void Panel_SP::SaveSetting() const
{
    SaveSplitSettings(SettingFilePath(), m_s);
}

wxString Panel_SP::ValToStr(double x) const
{
    return wxString::FromUTF8(SplitValToStr(x));
}

// Puts the mesh into the document at the present scale, as object 0. The selection is set first
// because the display setters after it name no object.
void Panel_SP::ShowModel()
{
    m_nebFile->ReadMesh(m_mesh, float(m_scale), false, false);
    m_nebFile->SetSel(0);
    m_nebFile->EnableEdge(false);
    m_nebFile->EnableSurf(true);
    m_nebFile->SetSurfColorTable(m_mesh.HasColor() ? -2 : 11);
    m_frame->SynScene();
    // The extent may have changed, so the next Draw has to let the axes fit themselves again
    // instead of holding the old limits.
    m_resetLimits = true;
}

void Panel_SP::UpdateScale()
{
    // Showing the model at another size must not by itself mark the document as changed, so the
    // flag is put back as it was.
    const bool modified = m_frame->IsModified();
    ShowModel();
    m_frame->SetModified(modified);
}

void Panel_SP::Inform(const wxString& text)
{
    ShellMessageBox(text, Caption(), wxOK | wxICON_INFORMATION, this);
}

wxString Panel_SP::Caption() const
{
    return MenuTextPlain(m_nebApp ? m_nebApp->m_Text[kSplitTextSplit] : wxString("Sp&lit"));
}

// Checks a box against a range and leaves *value untouched on refusal, after a message and with
// the current value back in the box. With loOpen the lower bound itself is refused: a size of 0
// fails, while an adjustment of exactly -0.5 passes. ChangeValue is used because it sends no text
// event.
bool Panel_SP::TakeBox(wxTextCtrl* box, double lo, double hi, bool loOpen, const char* message, double current,
                       double* value)
{
    double v = 0;
    const bool ok = SplitBoxNumber(box, &v) && (loOpen ? v > lo : v >= lo) && v <= hi;
    if (!ok) {
        Inform(wxGetTranslation(message));
        box->ChangeValue(ValToStr(current));
        return false;
    }
    *value = v;
    return true;
}

// Takes a box into the setting named by the key, under that field's own rule. The looked-up field
// is used without a test, so the key must be one that SplitFieldOf knows. On refusal the box shows
// the setting's value again; a message comes only if the field has a rule text, otherwise the
// refusal is silent.
bool Panel_SP::TakeField(wxTextCtrl* box, const char* key)
{
    const SSplitField& f = *SplitFieldOf(key);
    double v = 0;
    if (SplitBoxNumber(box, &v) && FieldAccepts(f.rule, v)) {
        f.set(&m_s, v);
        return true;
    }
    if (f.rule.rule)
        Inform(wxGetTranslation(f.rule.rule));
    box->ChangeValue(ValToStr(f.get(m_s)));
    return false;
}

void Panel_SP::ShowSizes()
{
    for (int a = 0; a < 3; ++a)
        m_textSize[a]->ChangeValue(ValToStr(m_sizes[a] * float(m_scale)));
}

void Panel_SP::SetXYZ(int axis, float size)
{
    // One scale serves all three axes, so a size typed for one changes the others in proportion.
    // With m_sizes of 20 and 10 in X and Y, typing 50 for X gives a scale of 2.5 and Y then reads
    // 25. A model with no extent on this axis gets scale 1 in place of a division by zero.
    const float e = m_sizes[axis];
    m_scale = e != 0 ? double(size / e) : 1.0;
    UpdateScale();
}

void Panel_SP::ShowAdjOffset()
{
    const std::vector<float>& list = m_secOfs[m_s.m_adjDir];
    // A plane number beyond the list, as when the axis has a single section, leaves box and slider
    // as they are.
    if (m_s.m_adjPlane < 0 || m_s.m_adjPlane >= int(list.size()))
        return;
    const float v = list[size_t(m_s.m_adjPlane)];
    m_textAdjPos->ChangeValue(ValToStr(v));
    m_sliderAdjPos->SetValue(SplitNearest(v) + 50);
}

void Panel_SP::SetSection(int axis, int value)
{
    // Clamps the count and refits the offsets before UpdateGUI reads them. Offsets of the planes
    // that remain are kept and new planes start at 0: going from 4 to 3 sections drops the third
    // offset, going back adds a zero.
    int* sec = axis == 0 ? &m_s.m_secX : axis == 1 ? &m_s.m_secY : &m_s.m_secZ;
    *sec = std::max(1, std::min(100, value));
    m_secOfs[axis].resize(size_t(*sec - 1), 0.0f);
    UpdateGUI();
    Draw();
}

void Panel_SP::OnMethod(wxCommandEvent&)
{
    // GetSelection gives -1 when nothing is selected, which becomes the planar cut.
    m_s.m_method = std::max(0, m_choiceMethod->GetSelection());
    UpdateGUI();
    Draw();
}

void Panel_SP::OnUnit(wxCommandEvent&)
{
    // The returned factor converts lengths from the old unit to the new: with a factor of 10, a
    // model that read 20 wide reads 200. The dowel size and tolerance are lengths in the settings,
    // so their boxes are written again; the plug depth is a ratio to the width and needs no
    // refresh.
    const double q = ChangeSplitUnit(&m_s, m_choiceUnit->GetSelection());
    m_scale *= q;
    ShowSizes();
    m_textDowel->ChangeValue(ValToStr(m_s.m_dowelSize));
    m_textTol->ChangeValue(ValToStr(m_s.m_tolerance));
    UpdateScale();
    Draw();
}

void Panel_SP::OnTextEnter(wxCommandEvent& event)
{
    const int id = event.GetId();
    double v = 0;
    // The three size boxes are tied together by one scale, so the id must tell which of them
    // decides. They therefore count only on their own Enter; when OnOk calls this with the
    // button's event, no size box is read.
    if (id >= kSplitSizeIds && id < kSplitSizeIds + 3) {
        const int a = id - kSplitSizeIds;
        const char* messages[3] = {wxTRANSLATE("Model size X must be > 0."), wxTRANSLATE("Model size Y must be > 0."),
                                   wxTRANSLATE("Model size Z must be > 0.")};
        if (!TakeBox(m_textSize[a], 0, HUGE_VAL, true, messages[a], m_sizes[a] * float(m_scale), &v))
            return;
        SetXYZ(a, float(v));
        ShowSizes();
    }
    // All boxes of the current method are read, not just the one where Enter was pressed, so
    // numbers typed elsewhere are taken along.
    if (m_s.m_method < 2) {
        static const char* const coefKeys[4] = {"SP_A", "SP_B", "SP_C", "SP_D"};
        const float* coef[4] = {&m_s.m_a, &m_s.m_b, &m_s.m_c, &m_s.m_d};
        for (int k = 0; k < 4; ++k) {
            // The first refused box ends the whole pass: boxes already accepted stay in the
            // settings, later ones are not read and no preview is drawn.
            if (!TakeField(m_textCoef[k], coefKeys[k]))
                return;
            m_sliderCoef[k]->SetValue(SplitNearest(*coef[k]) + 100);
        }
        // The region's boxes are hidden while the region is off, so they are read only when it is
        // on.
        if (m_s.m_region) {
            static const char* const regKeys[4] = {"SP_RR", "SP_RX", "SP_RY", "SP_RZ"};
            const float* reg[4] = {&m_s.m_rr, &m_s.m_rx, &m_s.m_ry, &m_s.m_rz};
            for (int k = 0; k < 4; ++k) {
                if (!TakeField(m_textReg[k], regKeys[k]))
                    return;
                m_sliderReg[k]->SetValue(SplitNearest(*reg[k]));
            }
        }
    }
    else if (m_s.m_method == 2) {
        std::vector<float>& list = m_secOfs[m_s.m_adjDir];
        // The same bounds test as in ShowAdjOffset: with one section there is no plane to adjust,
        // and the box is passed over.
        if (m_s.m_adjPlane >= 0 && m_s.m_adjPlane < int(list.size())) {
            float& offset = list[size_t(m_s.m_adjPlane)];
            if (!TakeBox(m_textAdjPos, -0.5, 0.5, false, wxTRANSLATE("Adjustment must be between -0.5 and 0.5."),
                         offset, &v))
                return;
            offset = float(v);
            m_sliderAdjPos->SetValue(SplitNearest(offset) + 50);
        }
    }
    else {
        // Boxes that refuse nothing but text: a number is taken, any other text shows the value
        // in force again.
        TakeField(m_textStartAngle, "SP_STAA");
        TakeField(m_textCenter1, "SP_RCX");
        TakeField(m_textCenter2, "SP_RCY");
    }
    TakeField(m_textPlugDepth, "WO_PLUG_D");
    // The dowel size is read only while its row is shown. Its refusal stops the pass, whereas a
    // refused plug depth or tolerance still leads on to the preview.
    if (!m_s.m_plug && !TakeField(m_textDowel, "WO_DOWEL"))
        return;
    TakeField(m_textTol, "WO_PLUG_T");
    Draw();
}

void Panel_SP::OnScroll(wxScrollEvent& event)
{
    const int id = event.GetId();
    const int p = event.GetPosition();
    // The slider's id gives the coefficient: id 10 is k = 1, which is B. Writing the box with
    // ChangeValue raises no event that could lead back here.
    if (id >= kSplitCoefIds + 4 && id < kSplitCoefIds + 8) {
        const int k = id - kSplitCoefIds - 4;
        float* coef[4] = {&m_s.m_a, &m_s.m_b, &m_s.m_c, &m_s.m_d};
        *coef[k] = float(p - 100) / 100.0f;
        m_textCoef[k]->ChangeValue(ValToStr(*coef[k]));
    }
    else if (id >= kSplitRegIds + 4 && id < kSplitRegIds + 8) {
        const int k = id - kSplitRegIds - 4;
        float* reg[4] = {&m_s.m_rr, &m_s.m_rx, &m_s.m_ry, &m_s.m_rz};
        *reg[k] = float(p) / 100.0f;
        m_textReg[k]->ChangeValue(ValToStr(*reg[k]));
    }
    else if (id == kSplitAdjSliderId) {
        std::vector<float>& list = m_secOfs[m_s.m_adjDir];
        if (m_s.m_adjPlane < 0 || m_s.m_adjPlane >= int(list.size()))
            return;
        // The inverse of ShowAdjOffset: position 70 stores 0.2 and position 50 stores 0.
        list[size_t(m_s.m_adjPlane)] = float(p - 50) / 100.0f;
        m_textAdjPos->ChangeValue(ValToStr(list[size_t(m_s.m_adjPlane)]));
    }
    else {
        return;
    }
    // Thumb-track steps that queue up while a preview draws are merged: the members follow
    // every step, the preview is drawn once for the last of them.
    if (event.GetEventType() == wxEVT_SCROLL_THUMBTRACK) {
        // The flag is cleared before drawing, so a step that arrives later queues a preview of its
        // own. The queued call belongs to the panel's event handler and is dropped if the panel is
        // destroyed first.
        if (!m_drawQueued) {
            m_drawQueued = true;
            CallAfter([this]() {
                m_drawQueued = false;
                Draw();
            });
        }
        return;
    }
    // Every other scroll event, such as a page step or letting go of the thumb, draws at once.
    Draw();
}

void Panel_SP::OnRegion(wxCommandEvent&)
{
    // The region's rows appear or vanish with this flag, which is why UpdateGUI runs before the
    // preview.
    m_s.m_region = m_checkRegion->GetValue();
    m_textCoef[3]->Enable(!m_s.m_region);
    m_sliderCoef[3]->Enable(!m_s.m_region);
    UpdateGUI();
    Draw();
}

void Panel_SP::OnSecX(wxSpinEvent&) { SetSection(0, m_spinSec[0]->GetValue()); }
void Panel_SP::OnSecY(wxSpinEvent&) { SetSection(1, m_spinSec[1]->GetValue()); }
void Panel_SP::OnSecZ(wxSpinEvent&) { SetSection(2, m_spinSec[2]->GetValue()); }

void Panel_SP::OnStagger(wxCommandEvent&)
{
    // Staggering only hides the rows for adjusting planes. The offsets in m_secOfs are not cleared
    // and show again when it is turned off.
    m_s.m_stagger = m_checkStagger->GetValue();
    UpdateGUI();
    Draw();
}

void Panel_SP::OnAdjDir(wxCommandEvent&)
{
    const int selection = m_choiceAdjDir->GetSelection();
    if (selection == m_s.m_adjDir || selection < 0)
        return;
    // The plane number may still be one that the newly chosen axis lacks; ShowAdjOffset then does
    // nothing. UpdateGUI afterwards fits the range to this axis, reads the plane number back and
    // shows its offset.
    m_s.m_adjDir = selection;
    ShowAdjOffset();
    UpdateGUI();
    Draw();
}

void Panel_SP::OnAdjPlane(wxSpinEvent&)
{
    const int n = m_spinAdjPlane->GetValue();
    m_s.m_adjPlane = n - 1;
    if (n > 0)
        ShowAdjOffset();
    Draw();
}

void Panel_SP::OnRadDir(wxCommandEvent&)
{
    // The three buttons share this handler, so the direction is read from their states. The two
    // centre values are kept as they are and now apply to the axes that the new labels name.
    m_s.m_radDir = m_radioRad[0]->GetValue() ? 0 : m_radioRad[1]->GetValue() ? 1 : 2;
    m_labelCenter1->SetLabel(m_s.m_radDir == 0 ? _("Center Y [-1, 1]") : _("Center X [-1, 1]"));
    m_labelCenter2->SetLabel(m_s.m_radDir == 2 ? _("Center Y [-1, 1]") : _("Center Z [-1, 1]"));
    Draw();
}

void Panel_SP::OnRadN(wxSpinEvent&)
{
    m_s.m_radN = m_spinRadN->GetValue();
    Draw();
}

void Panel_SP::OnOCCut(wxCommandEvent&)
{
    const bool closed = !m_radioOpenCut->GetValue();
    // A click that changes nothing is dropped here. Otherwise only the enabled states follow: the
    // new value reaches the settings file with the next save.
    if (m_s.m_closedCut == closed)
        return;
    m_s.m_closedCut = closed;
    for (wxWindow* w : std::initializer_list<wxWindow*>{m_radioPlug, m_radioDowel, m_radioTCP[0], m_radioTCP[1],
                                                         m_radioTCP[2], m_choicePlugShape, m_textPlugDepth,
                                                         m_textDowel, m_textTol})
        w->Enable(closed);
}

void Panel_SP::OnPlugDowel(wxCommandEvent&)
{
    if (m_s.m_plug == m_radioPlug->GetValue())
        return;
    m_s.m_plug = m_radioPlug->GetValue();
    // Settings are normally saved by Draw. The connector handlers draw no preview, so they have to
    // save for themselves.
    SaveSetting();
    UpdateGUI();
}

void Panel_SP::OnTCP(wxCommandEvent&)
{
    for (int k = 0; k < 3; ++k)
        if (m_radioTCP[k]->GetValue()) {
            m_s.m_connType = k;
            break;
        }
    SaveSetting();
}

void Panel_SP::OnPlugShape(wxCommandEvent&)
{
    const int selection = m_choicePlugShape->GetSelection();
    if (selection < 0 || selection == m_s.m_plugShape)
        return;
    m_s.m_plugShape = selection;
    SaveSetting();
}

void Panel_SP::OnCancel(wxCommandEvent&)
{
    // The window restores its display and destroys the panel once this button's event is over.
    CNEBFrame* frame = m_frame;
    // The call is queued on the frame and holds the frame's pointer, not the panel's, so nothing
    // in it refers to the panel that it destroys.
    frame->CallAfter([frame]() { frame->ClosePanel_SP(); });
}

void Panel_SP::UpdateGUI()
{
    // Decides which rows are visible from the settings alone, so it may be called after any
    // change. The radial cut has no line of text above its rows; the dowel row depends on the
    // connector and not on the method.
    const int method = m_s.m_method;
    m_sizer->Show(m_labelCut, method < 3, true);
    m_sizer->Show(m_sizerPlane, method < 2, true);
    m_sizer->Show(m_checkRegion, method < 2, true);
    m_sizer->Show(m_sizerRegion, method <= 1 && m_s.m_region, true);
    m_sizer->Show(m_sizerSec, method == 2, true);
    m_sizer->Show(m_checkStagger, method == 2, true);
    m_sizer->Show(m_sizerAdjPlane, method == 2 && !m_s.m_stagger, true);
    m_sizer->Show(m_sizerAdjPos, method == 2 && !m_s.m_stagger, true);
    m_sizer->Show(m_sizerRadDir, method == 3, true);
    m_sizer->Show(m_sizerRadial, method == 3, true);
    m_sizer->Show(m_sizerDowel, !m_s.m_plug, true);
    if (method < 2)
        m_labelCut->SetLabel(_("Plane: Ax + By + Cz = D"));
    else if (method == 2)
        m_labelCut->SetLabel(_("Number of sections in X, Y, Z"));

    const int sections = m_s.m_adjDir == 0 ? m_s.m_secX : m_s.m_adjDir == 1 ? m_s.m_secY : m_s.m_secZ;
    // Four sections have planes 1 to 3. A single section has none, yet the range stays 1 to 1 and
    // the controls are disabled instead.
    m_spinAdjPlane->SetRange(1, std::max(1, sections - 1));
    const bool inner = sections > 1;
    m_spinAdjPlane->Enable(inner);
    m_textAdjPos->Enable(inner);
    m_sliderAdjPos->Enable(inner);
    // The number is read back after the range is set, because a narrower range pulls the control's
    // value in. This keeps m_adjPlane within the offset list that ShowAdjOffset uses next.
    m_s.m_adjPlane = inner ? m_spinAdjPlane->GetValue() - 1 : 0;
    if (inner)
        ShowAdjOffset();

    m_labelPlugDepth->SetLabel(m_s.m_plug ? _("Plug depth/w") : _("Dowel depth/w"));
    m_labelPlugShape->SetLabel(m_s.m_plug ? _("Plug shape") : _("Dowel shape"));

    // This comes last because the panel's fit depends on the visible rows and the label texts set
    // above.
    CNEBFrame::FitSidePanel(this, m_sizer, m_splitter);
}

void Panel_SP::Draw()
{
    SaveSetting();
    // The axes fit themselves on the first drawing after ShowModel. After that the limits they
    // found are written to the document and held, so that a moving cut plane does not rescale the
    // view at every step.
    if (!m_resetLimits) {
        m_axis->ExportAutoLimitsTicks(m_nebFile);
        for (int a = 0; a < 3; ++a)
            m_nebFile->EnableAutoLimit(a, false);
    }
    else {
        for (int a = 0; a < 3; ++a)
            m_nebFile->EnableAutoLimit(a, true);
    }
    m_resetLimits = false;

    const bool modified = m_frame->IsModified();
    const CCube<float> box = SplitDisplayBox(m_mesh.BoundingCube(), float(m_scale));
    SSplitPreview preview;
    // Apart from the picture, these calls fill m_regCenter and m_regionPts, which OnOk passes to
    // the cutter. The grid needs neither and works from the offsets in m_secOfs.
    if (m_s.m_method == 2)
        SplitGridPreview(box, m_s, m_secOfs, &preview);
    else if (m_s.m_method == 3)
        SplitRadialPreview(box, m_s, &m_regCenter, &preview);
    else if (m_s.m_region)
        SplitRegionPreview(box, m_s, &m_regCenter, &m_regionPts, &preview);
    else
        SplitPlanePreview(box, m_s, &m_regCenter, &preview);

    const int count = m_nebFile->NebCount();
    // The preview is known only by its place and type: the last object, a plate, with at least the
    // model before it. Anything appended after it would hide it from this test.
    const bool hasPreview = count >= 2 && m_nebFile->GetNebType(count - 1) == NebPlate;
    if (preview.x.empty()) {
        if (hasPreview) {
            m_nebFile->RemoveNeb(count - 1);
            MakeSceneCurrent();
            // The document has already lost the preview, while count is the number before. If the
            // scene still has count children the two were in step, and removing the last child is
            // enough; otherwise the scene is rebuilt.
            if (m_axis->GetChildCount() == count)
                m_axis->RemoveChild(count - 1);
            else
                m_frame->SynScene();
        }
        m_frame->SetModified(modified);
        m_frame->UpdateDisp(0);
        return;
    }
    SNebHeader header;
    header.nNebType = NebPlate;
    header.nXCount = int32_t(preview.x.size());
    header.nYCount = int32_t(preview.y.size());
    header.nZCount = 0;
    header.nXType = header.nYType = header.nZType = 7;
    header.nColorCount = int32_t(preview.colours.size());
    // The byte count is computed from the counts and types, so they must all be set before this
    // line.
    header.nDataBytes = int32_t(header.CalcDataBytes());
    const int index = hasPreview ? m_nebFile->ReplaceNeb(count - 1, header) : m_nebFile->AddNeb(header);
    if (index < 0)
        return;
    // The number of bytes copied comes from the document, which knows only the header. The
    // preview's vectors must hold exactly what the header's counts and types call for, or the copy
    // would read past their end.
    std::memcpy(m_nebFile->XPtr(index), preview.x.data(), size_t(m_nebFile->XByteSize(index)));
    std::memcpy(m_nebFile->YPtr(index), preview.y.data(), size_t(m_nebFile->YByteSize(index)));
    if (!preview.colours.empty())
        std::memcpy(m_nebFile->CPtr(index), preview.colours.data(), size_t(m_nebFile->CByteSize(index)));
    // The setters that follow act on the selected object, so the preview is selected for a moment.
    // The earlier selection returns only after the scene has taken the object over.
    const int selected = m_nebFile->GetSel();
    m_nebFile->SetSel(index);
    m_nebFile->EnableEdge(false);
    m_nebFile->EnableSurf(true);
    if (m_s.m_method == 2) {
        m_nebFile->SetSurfColorTable(-2);
    }
    else {
        const float cyan[3] = {0.0f, 1.0f, 1.0f};
        m_nebFile->SetSurfColorTable(-1);
        m_nebFile->SetSurfColor(cyan);
    }
    // Only the preview's object is rebuilt: a slider step never rebuilds the model's.
    MakeSceneCurrent();
    // With the model as child 0, the first preview has index 1 and the scene one child, so it is
    // added. From then on there are two children and child 1 is replaced. Any other count means
    // that scene and document are out of step.
    if (index < m_axis->GetChildCount())
        m_axis->ReplaceNeb(index, m_nebFile);
    else if (index == m_axis->GetChildCount())
        m_axis->AddNeb(m_nebFile);
    else
        m_frame->SynScene();
    m_nebFile->SetSel(selected);
    m_frame->SetModified(modified);
    m_frame->UpdateDisp(0);
}

// Called before children of the axis are added, replaced or removed here, so that the view's
// drawing context is the current one. Without a view it does nothing.
void Panel_SP::MakeSceneCurrent()
{
    if (m_frame->m_pView)
        m_frame->m_pView->MakeCurrent();
}

void Panel_SP::RestoreDisplay()
{
    // Takes the preview out by the same test and steps as Draw and leaves the model in the
    // document. The automatic limits that Draw had held are opened again even if there was no
    // preview.
    const int count = m_nebFile->NebCount();
    if (count >= 2 && m_nebFile->GetNebType(count - 1) == NebPlate) {
        const bool modified = m_frame->IsModified();
        m_nebFile->RemoveNeb(count - 1);
        MakeSceneCurrent();
        if (m_axis->GetChildCount() == count)
            m_axis->RemoveChild(count - 1);
        else
            m_frame->SynScene();
        m_frame->SetModified(modified);
        m_frame->UpdateDisp(0);
    }
    for (int a = 0; a < 3; ++a)
        m_nebFile->EnableAutoLimit(a, true);
}

void Panel_SP::OnOk(wxCommandEvent& event)
{
    // Takes in numbers typed without Enter and, if no box stops the pass, draws once more, so that
    // the centre and region points match the settings about to be cut.
    OnTextEnter(event);
    const wxString parent = ShellDirSelector(_("Export parts to ..."), this);
    if (parent.empty())
        return;
    SSplitCut cut;
    SSplitWritten written;
    std::wstring folder;
    wxString wanted;  // the folder the parts were to go into, named when it cannot be made
    bool cutMade = false;
    bool cancelled = false;
    {
        // The cut runs on a thread of its own while the window repaints; Cancel takes effect once
        // it is made, before anything is written. The parts' files then move the bar.
        CNebJob job(m_nebApp ? m_nebApp->m_Text[kSplitTextProcessing] : wxString("Processing... please wait..."), this,
                    0);
        // The worker uses the panel's mesh, settings and offsets directly, so nothing may alter
        // them until RunAside returns. The cut has the first half of the progress bar, and the
        // files written below have the second.
        job.RunAside(
            [&] { cutMade = CutSplitMesh(&m_mesh, m_s, m_scale, m_regCenter, m_regionPts, m_secOfs, &cut); }, nullptr,
            nullptr, 0, 0.5, wxGetTranslation("Progress"));
        cancelled = job.Cancelled();
        if (cutMade && !cancelled) {
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            const std::wstring name = SplitFolderName(m_title.ToStdWstring(), local.tm_hour, local.tm_min, local.tm_sec);
            // The full path is noted before the attempt, since a failed MakeSplitFolder returns an
            // empty name that could not be shown in the message.
            wanted = parent + "/" + wxString(name);
            folder = MakeSplitFolder(parent.ToStdWstring(), name);
            if (!folder.empty()) {
                long long bytes = 0;
                // This is the size of a binary STL file: 84 bytes ahead of the triangles and 50
                // for each, so 1000 faces make 50084 bytes. The sum is done in long long because
                // an int would overflow at about 43 million faces.
                for (const CMesh<float>& part : cut.parts)
                    bytes += 84 + 50 * static_cast<long long>(part.FaceCount());
                CNebJobWrites writes(&job, bytes, 0.5, 1);
                WriteSplitParts(&cut, m_s.m_method == 2, m_mesh.HasColor(), float(m_scale), folder, &written,
                                [&](const std::wstring& name) {
                                    // The answer goes back to WriteSplitParts before the next
                                    // file, and a stop comes out as written.stopped.
                                    return writes.Next(wxGetTranslation("Working on: ") + wxString(name));
                                });
                cancelled = written.stopped;
            }
        }
    }
    // Cancelling is tested first. A cancel during the cut also leaves the folder name empty, and
    // the later test would report that as a folder that could not be made.
    if (cancelled) {
        // Without a folder nothing was written (written.failed is empty too).
        SNebSaved saved;
        saved.cancelled = true;
        saved.folder = folder;
        saved.failed = written.failed;
        Inform(NebFinishSave(&saved));
        return;
    }
    if (!cutMade) {
        Inform(_("Failed to split the mesh object.") +
               (cut.flatShells > 0 ? "\n" + wxGetTranslation(QOR::kFlatShellsLeftOut) : wxString()));
        return;
    }
    if (folder.empty()) {
        Inform(_("Failed to create the export folder.") + "\n" + wanted);
        return;
    }
    SNebSaved saved;
    saved.folder = folder;
    saved.failed = written.failed;
    // A new window is opened only if at least one part was written. Without one the assembly is
    // skipped, and the closing message still names the files that failed.
    CNEBFrame* target = written.paths.empty() ? nullptr : m_nebApp->CreateFrame();
    if (target) {
        ReadSplitAssembly(&cut, written, &target->m_NebFile);
        for (const std::wstring& path : written.paths)
            target->AddToBatch(path);
        const wxString assembly = wxString(folder) + "/AllInOne.nbs";
        // The assembly goes to the front of the batch, ahead of the parts already added, but only
        // once it has been saved. If saving fails, its path joins the failed files in the closing
        // message.
        if (target->SaveFile(assembly))
            target->InsertToBatch(0, assembly);
        else
            saved.failed.push_back(assembly.ToStdWstring());
        if (!written.dowelPath.empty())
            target->AddToBatch(written.dowelPath);
        target->UpdateDisp(1);
    }
    // Remarks that do not make the export a failure are gathered here, each on a line of its own:
    // parts left open, flat shells left out and a missing dowel. They follow the save report in
    // one message box.
    wxString open;
    for (const std::wstring& name : written.open)
        open += "\n" + wxString::Format(_("%s is not closed: the model is open there."), wxString(name));
    if (cut.flatShells > 0)
        open += "\n" + wxGetTranslation(QOR::kFlatShellsLeftOut);
    if (cut.noDowel)
        open += "\n" + wxGetTranslation(kSplitNoDowel);
    Inform(NebFinishSave(&saved) + (open.empty() ? wxString() : "\n" + open));
}
