/*
 * Shows the lithophane controls in a side panel, keeps their values in the record m_p, and turns
 * that record into a preview in the frame's document and later into exported files. A typical
 * handler reads its control, stores the value in m_p, calls UpdateGUI when rows depend on it, and
 * asks for a preview with Draw, which leads to DrawModel. Typed numbers pass through TakeBoxes, so
 * a refused value stops the handler before it draws. DrawModel builds the model aside in a
 * document of its own and then puts it into the frame. MarkJob counts the jobs under way, so that
 * a draw requested during one is postponed instead of nested. OnOk exports what the preview shows
 * and draws again first only if PreviewCurrent says the record or the document has changed since.
 */
#include "Neb/Litho/Panel_LP.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <iterator>
#include <numbers>
#include <optional>

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ControlValues.h"
#include "ControlWidth.h"
#include "Figure/NebFile.h"
#include "Foundation/Binder.h"
#include "Foundation/Report.h"
#include "Image/ImgStatistics.h"
#include "MenuTable.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NEBView.h"
#include "Neb/NebFingerprint.h"
#include "Neb/NebJob.h"
#include "ReadReport.h"
#include "Scene/Axis.h"
#include "Segment/BoundingShape.h"
#include "SettingFile.h"
#include "ShellDialogs.h"
#include "XAApp.h"

using namespace QOR;

namespace {

// Indexes into the application's text table m_Text. Caption and OpenPhoto use them, with a
// translated literal as the fallback when m_nebApp is null.
constexpr int kLPTextLithophane = 41;    // "Lithophane"
constexpr int kLPTextFailedToOpen = 21;  // "Failed to open: "

// Pairs of description and patterns, separated by "|". Both letter cases are listed because file
// name matching can depend on case. The pieces join into one literal that is only marked for
// translation here and looked up when a dialog opens, so changing one character changes the key
// the translation is found by.
const char kLPWildcard[] = wxTRANSLATE(
    "All supported format|*.bmp;*.BMP;*.cur;*.CUR;*.flt;*.FLT;*.gif;*.GIF;*.ico;*.ICO;*.jpeg;*.JPEG;*.jpg;*.JPG;"
    "*.pcx;*.PCX;*.png;*.PNG;*.tiff;*.TIFF;*.tif;*.TIF;*.xbm;*.XBM;*.xpm;*.XPM;*.u8;*.U8;*.s8;*.S8;*.u16;*.U16;"
    "*.s16;*.S16;*.u32;*.U32;*.s32;*.S32;*.dbl;*.DBL|Float image (*.flt)|*.flt;*.FLT|BMP image|*.bmp;*.BMP|"
    "JPEG image|*.jpeg;*.JPEG;*.jpg;*.JPG|PNG image|*.png;*.PNG|All files (*)|*");

// The position of a label is the shape number: BuildShapeRows appends them in this order and
// OnShape stores the selected index straight into m_shape. Reordering them would make stored
// settings select another shape.
const char* const kLPShapeLabels[12] = {wxTRANSLATE("Flat"),     wxTRANSLATE("Arc"),     wxTRANSLATE("Rectangle"),
                                        wxTRANSLATE("Hexagon"),  wxTRANSLATE("Octagon"), wxTRANSLATE("Dodecagon"),
                                        wxTRANSLATE("Cylinder"), wxTRANSLATE("Cone"),    wxTRANSLATE("Vase"),
                                        wxTRANSLATE("Sphere"),   wxTRANSLATE("Spiral"),  wxTRANSLATE("Balloon")};

}  // namespace

// The numbers are the values of ELPControl and have to follow it; a control whose id has no entry
// here does nothing. The EVT_TEXT_ENTER entries are the 27 number boxes, whose text is taken on
// Enter and not while it is being typed.
wxBEGIN_EVENT_TABLE(Panel_LP, wxScrolledWindow)
    EVT_CHOICE(0, Panel_LP::OnShape)
    EVT_BUTTON(1, Panel_LP::OnTemplate)
    EVT_BUTTON(2, Panel_LP::OnPhoto)
    EVT_RADIOBUTTON(3, Panel_LP::OnPosNeg)
    EVT_RADIOBUTTON(4, Panel_LP::OnPosNeg)
    EVT_RADIOBUTTON(5, Panel_LP::OnUrtInv)
    EVT_RADIOBUTTON(6, Panel_LP::OnUrtInv)
    EVT_RADIOBUTTON(7, Panel_LP::OnExtInt)
    EVT_RADIOBUTTON(8, Panel_LP::OnExtInt)
    EVT_RADIOBUTTON(9, Panel_LP::OnFixStr)
    EVT_RADIOBUTTON(10, Panel_LP::OnFixStr)
    EVT_RADIOBUTTON(11, Panel_LP::OnAlignment)
    EVT_RADIOBUTTON(12, Panel_LP::OnAlignment)
    EVT_RADIOBUTTON(13, Panel_LP::OnAlignment)
    EVT_CHOICE(14, Panel_LP::OnTOffset)
    EVT_CHOICE(15, Panel_LP::OnBOffset)
    EVT_TEXT_ENTER(16, Panel_LP::OnTextEnter)
    EVT_TEXT_ENTER(17, Panel_LP::OnTextEnter)
    EVT_TEXT_ENTER(18, Panel_LP::OnTextEnter)
    EVT_TEXT_ENTER(19, Panel_LP::OnTextEnter)
    EVT_TEXT_ENTER(20, Panel_LP::OnTextEnter)
    EVT_TEXT_ENTER(21, Panel_LP::OnTextEnter)
    EVT_TEXT_ENTER(22, Panel_LP::OnTextEnter)
    EVT_TEXT_ENTER(23, Panel_LP::OnTextEnter)
    EVT_TEXT_ENTER(25, Panel_LP::OnTextEnter)
    EVT_TEXT_ENTER(26, Panel_LP::OnTextEnter)
    EVT_TEXT_ENTER(27, Panel_LP::OnTextEnter)
    EVT_SPINCTRL(28, Panel_LP::OnSlant)
    EVT_TEXT_ENTER(29, Panel_LP::OnTextEnter)
    EVT_TEXT_ENTER(30, Panel_LP::OnTextEnter)
    EVT_RADIOBUTTON(32, Panel_LP::OnOneBodyAsm)
    EVT_RADIOBUTTON(33, Panel_LP::OnOneBodyAsm)
    EVT_RADIOBUTTON(34, Panel_LP::OnPillar)
    EVT_RADIOBUTTON(35, Panel_LP::OnPillar)
    EVT_TEXT_ENTER(36, Panel_LP::OnTextEnter)
    EVT_SPINCTRL(37, Panel_LP::OnKnot)
    EVT_TEXT_ENTER(38, Panel_LP::OnTextEnter)
    EVT_TEXT_ENTER(39, Panel_LP::OnTextEnter)
    EVT_TEXT_ENTER(40, Panel_LP::OnTextEnter)
    EVT_TEXT_ENTER(41, Panel_LP::OnTextEnter)
    EVT_TEXT_ENTER(42, Panel_LP::OnTextEnter)
    EVT_TEXT_ENTER(43, Panel_LP::OnTextEnter)
    EVT_TEXT_ENTER(44, Panel_LP::OnTextEnter)
    EVT_COMMAND_SCROLL(45, Panel_LP::OnSliderKT)
    EVT_COMMAND_SCROLL(46, Panel_LP::OnSliderKT)
    EVT_COMMAND_SCROLL(47, Panel_LP::OnSliderKT)
    EVT_COMMAND_SCROLL(48, Panel_LP::OnSliderKT)
    EVT_COMMAND_SCROLL(49, Panel_LP::OnSliderKT)
    EVT_COMMAND_SCROLL(50, Panel_LP::OnSliderKT)
    EVT_COMMAND_SCROLL(51, Panel_LP::OnSliderKT)
    EVT_RADIOBUTTON(52, Panel_LP::OnBrightDark)
    EVT_RADIOBUTTON(53, Panel_LP::OnBrightDark)
    EVT_TEXT_ENTER(54, Panel_LP::OnTextEnter)
    EVT_TEXT_ENTER(55, Panel_LP::OnTextEnter)
    EVT_TEXT_ENTER(58, Panel_LP::OnTextEnter)
    EVT_TEXT_ENTER(59, Panel_LP::OnTextEnter)
    EVT_RADIOBUTTON(56, Panel_LP::OnSolidBase)
    EVT_RADIOBUTTON(57, Panel_LP::OnSolidBase)
    EVT_CHOICE(60, Panel_LP::OnSocketType)
    EVT_TEXT_ENTER(61, Panel_LP::OnTextEnter)
    EVT_TEXT_ENTER(62, Panel_LP::OnTextEnter)
    EVT_RADIOBUTTON(63, Panel_LP::OnHanger)
    EVT_RADIOBUTTON(64, Panel_LP::OnHanger)
    EVT_RADIOBUTTON(65, Panel_LP::OnSupport)
    EVT_RADIOBUTTON(66, Panel_LP::OnSupport)
    EVT_RADIOBUTTON(67, Panel_LP::OnBacklight)
    EVT_RADIOBUTTON(68, Panel_LP::OnBacklight)
    EVT_COMMAND_SCROLL(69, Panel_LP::OnBacklightI)
    EVT_BUTTON(70, Panel_LP::OnBacklightC)
    EVT_BUTTON(71, Panel_LP::OnFilamentC)
    EVT_BUTTON(72, Panel_LP::OnFilamentC)
    EVT_BUTTON(73, Panel_LP::OnFilamentC)
    EVT_BUTTON(74, Panel_LP::OnFilamentC)
    EVT_BUTTON(75, Panel_LP::OnFilamentC)
    EVT_BUTTON(76, Panel_LP::OnFilamentC)
    EVT_BUTTON(77, Panel_LP::OnFilamentC)
    EVT_BUTTON(78, Panel_LP::OnFilamentC)
    EVT_BUTTON(79, Panel_LP::OnFilamentC)
    EVT_BUTTON(80, Panel_LP::OnFilamentC)
    EVT_BUTTON(81, Panel_LP::OnFilamentC)
    EVT_BUTTON(82, Panel_LP::OnFilamentC)
    EVT_BUTTON(LPIdOk, Panel_LP::OnOk)
    EVT_BUTTON(LPIdCancel, Panel_LP::OnCancel)
wxEND_EVENT_TABLE()

Panel_LP::Panel_LP(wxSplitterWindow* splitter, CNEBFrame* frame)
    : wxScrolledWindow(splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL)
{
    m_app = frame->m_pApp;
    m_nebApp = frame->m_pNebApp;
    m_frame = frame;
    m_splitter = splitter;

    // The stored values, brought into the ranges the boxes enforce before anything draws; a
    // value changed here is shown by its box and written by the first preview.
    ReadSetting();
    std::vector<std::string> held;
    HoldLithoSetting(&m_p, &held);
    for (const std::string& line : held)
        ReportError("Panel_LP::ReadSetting", line);

    m_body = CNEBFrame::SidePanelBody(this);
    BuildControls();
    GetSizer()->SetSizeHints(this);
    // A horizontal rate of 0 turns sideways scrolling off; vertically the panel moves in steps of
    // 10 pixels.
    SetScrollRate(0, 10);

    // The rows of the stored shape and the first preview come with the queued shape event.
    wxCommandEvent first(wxEVT_CHOICE, LPIdShape);
    // OnShape reads m_choiceShape and not this number; BuildControls has already given the choice
    // the same selection.
    first.SetInt(m_p.m_shape);
    // The queue takes ownership of the event, hence the heap clone of the local one. Queued, it
    // arrives after the constructor has returned, so the first preview runs on a complete panel.
    wxQueueEvent(this, first.Clone());
}

// The makers of the panel's rows on its body: a row (kept as the row of a flag when it has
// one), a "label, stretch, control" row, a number field in a row, a value label in a row and a
// radio pair in a row. What they make is kept in the panel's tables by control id and by row.
class CLPControlKit {
public:
    // The pointers lead to the panel's own arrays: what the kit makes is found there later by
    // UpdateGUI, ShowField and the handlers. The first two are indexed by ELPRow, the last two by
    // ELPControl.
    struct STables {
        wxSizer** rows;          // by row flag
        wxWindow** rowWindow;    // by row flag
        wxTextCtrl** text;       // by control id
        wxRadioButton** radio;   // by control id
    };
    CLPControlKit(wxWindow* body, wxBoxSizer* sizer, const STables& tables, const Panel_LP& panel)
        : m_body(body), m_sizer(sizer), m_tables(tables), m_panel(panel)
    {
    }

    // A flagRow of -1 means the row is not recorded in the table, so UpdateGUI has nothing to hide
    // it by and it stays visible for every shape.
    wxSizer* AddRow(wxSizer* row, int flagRow) const
    {
        m_sizer->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
        if (flagRow >= 0)
            m_tables.rows[flagRow] = row;
        return row;
    }
    // Label, stretch, control.
    wxSizer* Labelled(const wxString& label, wxWindow* control, int flagRow, int gap = 0) const
    {
        // The stretch spacer can shrink to nothing in a narrow panel; gap is the distance between
        // label and control that remains even then.
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(m_body, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 2);
        if (gap > 0)
            row->AddSpacer(gap);
        row->AddStretchSpacer();
        row->Add(control, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 2);
        // The control stands for its row: RowShown asks this window whether the row is visible.
        if (flagRow >= 0)
            m_tables.rowWindow[flagRow] = control;
        return AddRow(row, flagRow);
    }
    wxSizer* Text(int id, const wxString& label, double value, int flagRow) const
    {
        // Without wxTE_PROCESS_ENTER the box would send no Enter event and its value would be
        // taken only by "Save model". The id is both the window id and the slot in the text table,
        // which is how ShowField and TakeBoxes find the box.
        m_tables.text[id] = new wxTextCtrl(m_body, id, m_panel.ValToStr(value), wxDefaultPosition, wxSize(60, -1),
                                           wxTE_PROCESS_ENTER);
        return Labelled(label, m_tables.text[id], flagRow);
    }
    wxStaticText* ValueLabel(const wxString& label, int flagRow) const
    {
        // The "0" stays until DrawModel writes a result into the label.
        auto* made = new wxStaticText(m_body, wxID_ANY, "0", wxDefaultPosition, wxSize(60, -1));
        Labelled(label, made, flagRow);
        return made;
    }
    // A radio pair, with its label at the left or centred without one.
    wxSizer* Pair(const wxString& label, int id, const wxString& first, const wxString& second, bool value,
                  int flagRow) const
    {
        wxRadioButton** radio = m_tables.radio;
        // wxRB_GROUP starts a new group, so the two buttons exclude each other and leave the pairs
        // above them alone. The second button has to take the next id: with LPIdPositive = 3,
        // "Negative" is 4.
        radio[id] = new wxRadioButton(m_body, id, first, wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
        radio[id + 1] = new wxRadioButton(m_body, id + 1, second);
        // A false value checks the second button, for example 4 for a pair starting at 3. SetValue
        // sends no event, so building the panel triggers no preview.
        radio[value ? id : id + 1]->SetValue(true);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        if (!label.empty()) {
            row->Add(new wxStaticText(m_body, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
            row->AddStretchSpacer();
            row->Add(radio[id], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
            row->AddStretchSpacer();
            row->Add(radio[id + 1], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        } else {
            row->AddStretchSpacer();
            row->Add(radio[id], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
            row->AddStretchSpacer();
            row->Add(radio[id + 1], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
            row->AddStretchSpacer();
        }
        if (flagRow >= 0)
            m_tables.rowWindow[flagRow] = radio[id];
        return AddRow(row, flagRow);
    }

private:
    wxWindow* m_body;
    wxBoxSizer* m_sizer;
    // Held by value, since BuildControls passes a temporary; the arrays behind the pointers belong
    // to the panel, which outlives the kit.
    STables m_tables;
    const Panel_LP& m_panel;  // its number texts
};

namespace {

// The spin and slider ranges are the fields' rules.
int LPFieldLo(const char* key) { return int(LithoFieldOfKey(key)->rule.lo); }
// The key has to be one that LithoFieldOfKey finds, because its result is dereferenced directly.
// int() cuts a fractional bound toward zero.
int LPFieldHi(const char* key) { return int(LithoFieldOfKey(key)->rule.hi); }

}  // namespace

// The groups are made in the order of the panel, which is the order of keyboard traversal.
void Panel_LP::BuildControls()
{
    // Made before the kit, which copies this pointer; the rows are added to it in the order of the
    // Build calls below, so moving a call moves its group on the screen.
    m_sizer = new wxBoxSizer(wxVERTICAL);
    auto* title = new wxStaticText(m_body, wxID_ANY, _("Lithophane"));
    wxFont font = title->GetFont();
    font.SetPointSize(font.GetPointSize() + 2);
    font.MakeBold();
    title->SetFont(font);
    m_sizer->Add(title, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    const CLPControlKit kit(m_body, m_sizer, {m_rows, m_rowWindow, m_text, m_radio}, *this);
    BuildShapeRows(kit);
    BuildAlignmentBox();
    BuildSizeRows(kit);
    BuildBorderAndBaseRows(kit);
    BuildBacklightRows(kit);
    BuildButtons();

    m_body->SetSizer(m_sizer);
    CNEBFrame::KeepWheelForFocus(this);
}

// The shape, the template and photo buttons and the photo's sign, orientation, side and aspect.
void Panel_LP::BuildShapeRows(const CLPControlKit& kit)
{
    const SLithoParams& p = m_p;
    m_choiceShape = new wxChoice(m_body, LPIdShape, wxDefaultPosition, wxSize(100, -1));
    for (const char* label : kLPShapeLabels)
        m_choiceShape->Append(wxGetTranslation(label));
    m_choiceShape->SetSelection(p.m_shape);
    kit.Labelled(_("Shape"), WideEnough(m_choiceShape, 100), -1, 10);
    kit.Labelled(_("Balloon template"),
                 WideEnough(new wxButton(m_body, LPIdTemplate, _("Browse"), wxDefaultPosition, wxDefaultSize,
                                         wxBU_EXACTFIT),
                            60),
                 LPRowTemplate);
    m_buttonPhoto = WideEnough(
        new wxButton(m_body, LPIdPhoto, _("Browse"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 60);
    kit.Labelled(_("Select photo"), m_buttonPhoto, -1);
    kit.Pair(wxEmptyString, LPIdPositive, _("Positive"), _("Negative"), p.m_positive, -1);
    kit.Pair(wxEmptyString, LPIdUpright, _("Upright"), _("Inverted"), p.m_upright, LPRowUpright);
    kit.Pair(wxEmptyString, LPIdExterior, _("Exterior"), _("Interior"), p.m_exterior, LPRowExterior);
    kit.Pair(wxEmptyString, LPIdFixed, _("Fixed"), _("Stretch"), p.m_fixedAspect, LPRowFixed);
}

void Panel_LP::BuildAlignmentBox()
{
    const SLithoParams& p = m_p;
    m_alignBox = new wxStaticBoxSizer(wxVERTICAL, m_body, _("Photo alignment"));
    const char* aligns[3] = {wxTRANSLATE("Top to surface center"), wxTRANSLATE("Center to surface center"),
                             wxTRANSLATE("Bottom to surface center")};
    for (int k = 0; k < 3; ++k) {
        // The radio buttons and offset choices are children of the static box and not of m_body,
        // which is why this group is made without the kit. Only the first button has wxRB_GROUP,
        // so the three form one group.
        m_radio[LPIdAlignTop + k] = new wxRadioButton(m_alignBox->GetStaticBox(), LPIdAlignTop + k,
                                                      wxGetTranslation(aligns[k]), wxDefaultPosition, wxDefaultSize,
                                                      k == 0 ? wxRB_GROUP : 0);
        m_alignBox->Add(m_radio[LPIdAlignTop + k], 0, wxALL, 5);
    }
    // The clamp keeps the index on the three buttons: an m_align of 3 would otherwise reach slot
    // 14, the id of the top offset choice, where no radio button is kept.
    m_radio[LPIdAlignTop + std::clamp(p.m_align, 0, 2)]->SetValue(true);
    wxArrayString offsets;
    // The entries are 0 to 5 in order, so the selected index is the offset itself; OnTOffset and
    // OnBOffset store it without converting it.
    for (int k = 0; k <= 5; ++k)
        offsets.Add(wxString::Format("%d", k));
    m_choiceTOffset = new wxChoice(m_alignBox->GetStaticBox(), LPIdTopOffset, wxDefaultPosition, wxSize(60, -1),
                                   offsets);
    m_choiceTOffset->SetSelection(std::clamp(p.m_topOffset, 0, 5));
    m_choiceBOffset = new wxChoice(m_alignBox->GetStaticBox(), LPIdBottomOffset, wxDefaultPosition, wxSize(60, -1),
                                   offsets);
    m_choiceBOffset->SetSelection(std::clamp(p.m_bottomOffset, 0, 5));
    auto offsetRow = [this](const wxString& label, wxChoice* choice) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(m_alignBox->GetStaticBox(), wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        row->AddStretchSpacer();
        row->Add(choice, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 2);
        m_alignBox->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
        return row;
    };
    // Only the top offset is recorded as a row of its own, because it can be hidden while the rest
    // of the box shows. The bottom offset comes and goes with the box.
    m_rows[LPRowTopOffset] = offsetRow(_("Top offset"), m_choiceTOffset);
    m_rowWindow[LPRowTopOffset] = m_choiceTOffset;
    offsetRow(_("Bottom offset"), m_choiceBOffset);
    m_sizer->Add(m_alignBox, 0, wxEXPAND | wxALL, 5);
    m_rows[LPRowAlignBox] = m_alignBox;
    m_rowWindow[LPRowAlignBox] = m_radio[LPIdAlignTop];
}

// The sizes, thicknesses, slant and assembly rows, then the control points and their grid.
void Panel_LP::BuildSizeRows(const CLPControlKit& kit)
{
    const SLithoParams& p = m_p;
    kit.Text(LPIdArcAngle, _("Arc angle (deg)"), p.m_arcAngle, LPRowArcAngle);
    kit.Text(LPIdSphereAngle, _("Sphere angle (deg)"), p.m_sphereAngle, LPRowSphereAngle);
    kit.Text(LPIdModelDiameter, _("Model diameter"), p.m_modelDiameter, LPRowModelDiameter);
    m_labelOpening = kit.ValueLabel(_("Opening diameter"), LPRowOpeningDiameter);
    kit.Text(LPIdTopDiameter, _("Top diameter"), p.m_topDiameter, LPRowTopDiameter);
    kit.Text(LPIdBottomDiameter, _("Bottom diameter"), p.m_bottomDiameter, LPRowBottomDiameter);
    kit.Text(LPIdModelX, _("Model size X"), p.m_modelX, LPRowModelX);
    kit.Text(LPIdModelY, _("Model size Y"), p.m_modelY, LPRowModelY);
    kit.Text(LPIdModelZ, _("Model size Z"), p.m_modelZ, LPRowModelZ);
    m_labelArcLength = kit.ValueLabel(_("Arc length"), LPRowArcLength);
    // The thicknesses and the resolution, like the file size below, have no row flag because every
    // shape shows them.
    kit.Text(LPIdMinThick, _("Min thickness"), p.m_minThick, -1);
    kit.Text(LPIdMaxThick, _("Max thickness"), p.m_maxThick, -1);
    kit.Text(LPIdResolution, _("Resolution"), p.m_resolution, -1);
    // GTK draws a spin control's buttons beside its text: narrower than its best width it fails.
    m_spinSlant = new wxSpinCtrl(m_body, LPIdSlant, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                 LPFieldLo("LP_SLANT"), LPFieldHi("LP_SLANT"), p.m_slant);
    kit.Labelled(_("Slant (deg)"), m_spinSlant, LPRowSlant);
    kit.Text(LPIdExpansion, _("Expansion"), p.m_expansion, LPRowExpansion);
    kit.Text(LPIdExtraSpace, _("Extra space"), p.m_extraSpace, LPRowExtraSpace);
    m_labelFileSize = kit.ValueLabel(_("File size"), -1);
    kit.Pair(wxEmptyString, LPIdOneBody, _("One body"), _("Assembly"), p.m_oneBody, LPRowOneBody);
    kit.Pair(_("Pillar"), LPIdPillarYes, _("Yes"), _("No"), p.m_pillar, LPRowPillar);
    kit.Text(LPIdTolerance, _("Tolerance"), p.m_tolerance, LPRowTolerance);
    m_spinKnot = new wxSpinCtrl(m_body, LPIdKnotCount, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxSP_ARROW_KEYS, LPFieldLo("LP_KNOT"), LPFieldHi("LP_KNOT"), p.m_knotCount);
    kit.Labelled(_("Control points"), m_spinKnot, LPRowControlPoints);
    // Two columns, with gaps of 3 pixels between rows and 5 between columns. The slider column
    // takes the spare width. The grid is filled by hand because its rows are shown one by one, as
    // many as there are control points.
    m_knotGrid = new wxFlexGridSizer(2, 3, 5);
    m_knotGrid->AddGrowableCol(1);
    for (int k = 0; k < 7; ++k) {
        m_text[LPIdKnotText + k] = new wxTextCtrl(m_body, LPIdKnotText + k, ValToStr(p.m_knotScale[k]),
                                                  wxDefaultPosition, wxSize(40, -1), wxTE_PROCESS_ENTER);
        // The slider counts hundredths, 1 to 100. Adding 0.5 rounds: 0.29 * 100 is slightly below
        // 29 in binary floating point and would be cut to 28 without it. OnSliderKT divides by 100
        // for the way back.
        m_sliderKnot[k] = new wxSlider(m_body, LPIdKnotSlider + k, int(p.m_knotScale[k] * 100 + 0.5), 1, 100);
        m_knotGrid->Add(m_text[LPIdKnotText + k], 0, wxALIGN_CENTER_VERTICAL);
        m_knotGrid->Add(m_sliderKnot[k], 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    }
    m_sizer->Add(m_knotGrid, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
}

// The border, base, socket, hanger and support rows.
void Panel_LP::BuildBorderAndBaseRows(const CLPControlKit& kit)
{
    const SLithoParams& p = m_p;
    kit.Pair(_("Border"), LPIdBright, _("Bright"), _("Dark"), p.m_brightBorder, LPRowBorder);
    kit.Text(LPIdBorderSize, _("Border size"), p.m_borderSize, LPRowBorderSize);
    kit.Text(LPIdBorderThick, _("Border thickness"), p.m_borderThick, LPRowBorderThick);
    // A filled base, against a hollow one: not the line style "Solid" of the shape dialog.
    kit.Pair(_("Base"), LPIdSolid, wxGETTEXT_IN_CONTEXT("lithophane base", "Solid"), _("Hollow"), p.m_solidBase,
             LPRowBase);
    kit.Text(LPIdBaseLength, _("Base length"), p.m_baseLength, LPRowBaseLength);
    kit.Text(LPIdBaseThick, _("Base thickness"), p.m_baseThick, LPRowBaseThick);
    m_choiceSocket = new wxChoice(m_body, LPIdSocketType, wxDefaultPosition, wxSize(60, -1));
    // The index is what m_socketType stores: 0 for "O", 1 for "U".
    m_choiceSocket->Append(_("O"));
    m_choiceSocket->Append(_("U"));
    m_choiceSocket->SetSelection(std::clamp(p.m_socketType, 0, 1));
    kit.Labelled(_("Socket type"), WideEnough(m_choiceSocket, 60), LPRowSocketType);
    kit.Text(LPIdSocketDiameter, _("Socket diameter"), p.m_socketDiameter, LPRowSocketDiameter);
    kit.Text(LPIdSocketHeight, _("Socket height"), p.m_socketHeight, LPRowSocketHeight);
    kit.Pair(_("Hanger"), LPIdHangerYes, _("Yes"), _("No"), p.m_hanger, LPRowHanger);
    kit.Pair(_("Support"), LPIdSupportYes, _("Yes"), _("No"), p.m_support, LPRowSupport);
}

// The backlight switch, its intensity and colour, and the filament colours.
void Panel_LP::BuildBacklightRows(const CLPControlKit& kit)
{
    const SLithoParams& p = m_p;
    kit.Pair(_("Backlight"), LPIdBacklightOn, _("On"), _("Off"), p.m_backlight, -1);

    auto* intensity = new wxBoxSizer(wxHORIZONTAL);
    m_labelIntensity = new wxStaticText(m_body, wxID_ANY, wxString::Format(_("Intensity: %d"), p.m_backlightIntensity));
    m_sliderIntensity = new wxSlider(m_body, LPIdIntensity,
                                     std::clamp(p.m_backlightIntensity, LPFieldLo("LP_BLI"), LPFieldHi("LP_BLI")),
                                     LPFieldLo("LP_BLI"), LPFieldHi("LP_BLI"), wxDefaultPosition, wxSize(60, -1));
    m_buttonBacklight = new wxButton(m_body, LPIdBacklightColour, wxEmptyString, wxDefaultPosition, wxSize(40, -1));
    PaintSwatch(m_buttonBacklight, p.m_backlightColor);
    intensity->Add(m_labelIntensity, 0, wxALIGN_CENTER_VERTICAL);
    intensity->AddStretchSpacer();
    intensity->Add(m_sliderIntensity, 0, wxALIGN_CENTER_VERTICAL);
    intensity->AddStretchSpacer();
    intensity->Add(m_buttonBacklight, 0, wxALIGN_CENTER_VERTICAL);
    kit.AddRow(intensity, LPRowIntensity);
    // AddRow records only the sizer, so the window that stands for this row is set here by hand.
    m_rowWindow[LPRowIntensity] = m_sliderIntensity;

    m_filamentBox = new wxStaticBoxSizer(wxHORIZONTAL, m_body, _("Filament"));
    auto* filaments = new wxGridSizer(4, 3, 3);
    for (int k = 0; k < 12; ++k) {
        // The ids run on from LPIdFilament in step with the colours. The button labelled "5" has k
        // = 4 and id 75, and OnFilamentC subtracts LPIdFilament to get back to m_filamentColor[4].
        m_buttonFilament[k] = new wxButton(m_filamentBox->GetStaticBox(), LPIdFilament + k,
                                           wxString::Format("%d", k + 1), wxDefaultPosition, wxSize(40, -1));
        PaintSwatch(m_buttonFilament[k], p.m_filamentColor[k]);
        filaments->Add(m_buttonFilament[k]);
    }
    m_filamentBox->Add(filaments, 0, wxALL, 3);
    m_sizer->Add(m_filamentBox, 0, wxEXPAND | wxALL, 5);
}

void Panel_LP::BuildButtons()
{
    m_sizer->Add(new wxStaticLine(m_body), 0, wxEXPAND | wxTOP | wxBOTTOM, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* save = new wxButton(m_body, LPIdOk, _("Save model"));
    save->SetDefault();
    buttons->AddStretchSpacer();
    buttons->Add(save, 0, wxALL, 2);
    buttons->Add(new wxButton(m_body, LPIdCancel, _("&Close")), 0, wxALL, 2);
    m_sizer->Add(buttons, 0, wxEXPAND);
}

// Makes the controls again in the current language. The new ones are filled from m_p, so text that
// was typed but not yet entered is lost, while values in force are kept.
void Panel_LP::Retranslate()
{
    // What the draws wrote into the value labels is kept; every other text is made anew.
    const wxString opening = m_labelOpening->GetLabel();
    const wxString arcLength = m_labelArcLength->GetLabel();
    const wxString fileSize = m_labelFileSize->GetLabel();
    // Freeze holds back repainting while controls go and come; it has to be matched by the Thaw at
    // the end or the panel would stay unpainted.
    Freeze();
    RemakeControls(m_body, [this] {
        // Cleared before the rebuild, so that afterwards each slot holds a control of this build
        // or null, the case that ShowField, RowShown and TakeBoxes test for.
        std::fill(std::begin(m_rows), std::end(m_rows), nullptr);
        std::fill(std::begin(m_rowWindow), std::end(m_rowWindow), nullptr);
        std::fill(std::begin(m_radio), std::end(m_radio), nullptr);
        std::fill(std::begin(m_text), std::end(m_text), nullptr);
        BuildControls();
    });
    m_labelOpening->SetLabel(opening);
    m_labelArcLength->SetLabel(arcLength);
    m_labelFileSize->SetLabel(fileSize);
    // The rebuild leaves all rows visible; this hides the ones that the shape and options do not
    // use.
    UpdateGUI();
    Thaw();
}

Panel_LP::~Panel_LP() = default;

bool Panel_LP::ReadSetting()
{
    return ReadLithoSetting(SettingFilePath(), &m_p);
}

// DrawModel calls this before it builds. The backlight handlers that change the picture without a
// new build have to call it themselves.
void Panel_LP::SaveSetting() const
{
    SaveLithoSetting(SettingFilePath(), m_p);
}

wxString Panel_LP::ValToStr(double x) const
{
    return wxString::FromUTF8(LithoPanelValToStr(x));
}

void Panel_LP::Inform(const wxString& text)
{
    ShellMessageBox(text, Caption(), wxOK | wxICON_INFORMATION, this);
}

wxString Panel_LP::Caption() const
{
    return m_nebApp ? MenuTextPlain(m_nebApp->m_Text[kLPTextLithophane]) : wxString(_("Lithophane"));
}

// True only when the file opened and holds pixels; an image that opens empty counts as failed. The
// callers then leave the current template alone or skip that photo.
bool Panel_LP::OpenPhoto(const wxString& path, CFltImg* image)
{
    CReadReport report;
    const bool read = image->Open(path.ToStdWstring().c_str()) && !image->IsEmpty();
    const wxString text = m_nebApp ? m_nebApp->m_Text[kLPTextFailedToOpen] : wxString(_("Failed to open: "));
    if (report.Log(read, text, path) && m_app)
        m_app->ShowLogWindow();
    return read;
}

// Messages are only collected here, because the kernel may run on a thread other than the
// window's. DrawModel and CalcBln show them once the calculation is over.
void Panel_LP::KernelMessage(const std::string& text)
{
    m_drawMessages.push_back(text);
}

// The message callback holds a plain pointer to the panel, so a report must not be used after the
// panel is gone. Kernel texts are UTF-8 and are looked up in the catalogue by that text.
SLithoReport Panel_LP::Report()
{
    SLithoReport report;
    report.message = [this](const std::string& text) { KernelMessage(text); };
    report.translate = [](const std::string& text) { return wxGetTranslation(wxString::FromUTF8(text)).utf8_string(); };
    return report;
}

// Replaces a box's text with the value in force, which undoes a refused entry. Ids that have no
// box or no record member are ignored.
void Panel_LP::ShowField(int id)
{
    if (id < 0 || id >= int(std::size(m_text)) || !m_text[id])
        return;
    // ChangeValue, unlike SetValue, sends no text event.
    if (const double* v = LithoFieldOf(&m_p, id))
        m_text[id]->ChangeValue(ValToStr(*v));
}

void Panel_LP::PaintSwatch(wxButton* button, const SColor& colour)
{
    wxImage swatch(15, 15);
    swatch.SetRGB(wxRect(0, 0, 15, 15), colour.r, colour.g, colour.b);
    button->SetBitmap(wxBitmap(swatch), wxLEFT);
}

bool Panel_LP::ChooseColour(SColor* colour, wxButton* button)
{
    // A dismissed dialog gives an invalid colour. Then neither the record nor the swatch changes,
    // and the false result keeps the caller from drawing a new preview.
    const wxColour chosen = ShellColourChooser(this, wxColour(colour->r, colour->g, colour->b), _("Select color"));
    if (!chosen.IsOk())
        return false;
    *colour = SColor(chosen.Red(), chosen.Green(), chosen.Blue());
    PaintSwatch(button, *colour);
    return true;
}

// Only the first photo sets the aspect that couples the model sizes; without photos both numbers
// are 0.
void Panel_LP::PhotoSize(int* w, int* h) const
{
    *w = *h = 0;
    if (!m_in.photos.empty()) {
        *w = m_in.photos[0].Width();
        *h = m_in.photos[0].Height();
    }
}

bool Panel_LP::RowShown(int row) const
{
    // IsShown reads the window's own flag, so the answer does not depend on whether the panel
    // itself is on the screen.
    return row >= 0 && row < LPRowCount && m_rowWindow[row] && m_rowWindow[row]->IsShown();
}

// Applies what LithoRows decides from m_p and the template. It has to run after a change on which
// a row, a control point count or an enabled state depends, and before the preview, so that the
// layout is right while a long build runs.
void Panel_LP::UpdateGUI()
{
    const SLithoRowState state = LithoRows(m_p, !m_template.IsEmpty());
    m_buttonPhoto->Enable(state.photoEnabled);
    m_text[LPIdSocketDiameter]->Enable(state.socketDiameterEnabled);
    m_radio[LPIdSupportYes]->Enable(state.supportEnabled);
    m_radio[LPIdSupportNo]->Enable(state.supportEnabled);

    for (int r = 0; r < LPRowCount; ++r) {
        // The top offset lies inside the alignment box, and showing the box shows everything in
        // it. It is therefore left out here and set after the loop.
        if (!m_rows[r] || r == LPRowTopOffset)
            continue;
        m_sizer->Show(m_rows[r], state.shown[r], true);
    }
    // Inside the shown box the inner rule hides the top offset row.
    m_alignBox->Show(m_rows[LPRowTopOffset], state.shown[LPRowAlignBox] && state.shown[LPRowTopOffset], true);
    // Showing the grid shows all seven rows again, so the loop has to come second to hide the
    // surplus: with knotRows = 4, rows 0 to 3 stay. With the grid hidden the count has to be 0, or
    // the loop would bring rows back.
    m_sizer->Show(m_knotGrid, state.shown[LPRowControlPoints], true);
    for (int k = 0; k < 7; ++k) {
        m_knotGrid->Show(m_text[LPIdKnotText + k], k < state.knotRows);
        m_knotGrid->Show(m_sliderKnot[k], k < state.knotRows);
    }
    // The same order as for the grid: first the box as a whole, then the buttons beyond the count.
    m_sizer->Show(m_filamentBox, state.filamentButtons > 0, true);
    for (int k = 0; k < 12; ++k)
        m_buttonFilament[k]->Show(k < state.filamentButtons);

    CNEBFrame::FitSidePanel(this, m_sizer, m_splitter);
}

// The way in for the handlers. While a job is marked, the request is only noted; several requests
// become one preview, drawn from the record as it is when the last mark goes.
void Panel_LP::Draw()
{
    if (m_jobDepth > 0) {
        m_drawAfterJob = true;
        return;
    }
    DrawModel(nullptr);
}

// Returns a scope guard: the job counts as running until the returned pointer is destroyed. Marks
// may nest, as when OnOk calls DrawModel, and only the outermost one releases the postponed draw.
std::shared_ptr<void> Panel_LP::MarkJob()
{
    ++m_jobDepth;
    // A shared_ptr made with a deleter runs it even for a null pointer, so no object is needed to
    // get the call at the end of the scope.
    return std::shared_ptr<void>(nullptr, [this](void*) {
        if (--m_jobDepth > 0 || !m_drawAfterJob)
            return;
        // Reset before the draw is queued, so one request gives one preview. CallAfter lets the
        // current handler finish first instead of drawing from within a destructor.
        m_drawAfterJob = false;
        CallAfter([this] { Draw(); });
    });
}

// Builds and shows the model for the current record. False means only that the build was
// cancelled; a failed or stopped one is told to the user and gives true. A caller with a job of
// its own passes it as outer, so that both share one progress display.
bool Panel_LP::DrawModel(CNebJob* outer)
{
    const std::shared_ptr<void> mark = MarkJob();
    // The optional stays empty when the caller brought a job. It is declared after the mark and so
    // destroyed before it: the own job is gone by the time a postponed draw is queued.
    std::optional<CNebJob> own;
    CNebJob* job = outer ? outer : &own.emplace(Caption(), this);
    // Remembered here and put back once the model is shown, so a preview does not change whether
    // the document counts as modified.
    const bool modified = m_frame->IsModified();
    m_drawMessages.clear();
    m_drawProblem.clear();
    m_frame->SetMessage(wxEmptyString);
    SaveSetting();

    // The kernel works on a copy of the record (the flat plate sets its width) and builds into a
    // document of its own; meanwhile the window shows and repaints the last preview.
    SLithoParams work = m_p;
    SLithoBuilt built;
    SLithoWatch watch;
    const double expected = LithoVertexEstimate(m_p, m_in.photos);
    const SLithoReport report = Report();
    const wxString progress = wxGetTranslation("Progress");
    // The build fills the first 0.8 of the progress, as vertices so far over the estimate. The
    // lambdas refer to locals of this method, so the build must be over when RunAside returns.
    // Relaxed atomics are enough because the counter and the stop flag do not announce any other
    // data.
    job->RunAside(
        [&] {
            // Made inside the lambda because the watch applies to the thread that builds.
            CLithoWatchScope scope(&watch);
            BuildLithoModel(&work, &m_in, report, &built);
        },
        [&] { return double(watch.vertices.load(std::memory_order_relaxed)) / expected; },
        [&] { watch.stop.store(true, std::memory_order_relaxed); }, 0.0, 0.8, progress);
    if (built.cancelled) {
        // Nothing of the cancelled build is taken over, neither the record nor the document. The
        // picture may no longer match the controls, so the flag makes "Save model" draw again.
        m_previewCurrent = false;
        m_frame->SetMessageSource([] { return _("The preview was cancelled."); });
        return false;
    }
    // Brings back what the kernel set in its copy, such as the width of the flat plate. It stands
    // after the check for a cancelled build, which must leave m_p alone.
    m_p = work;
    // A late Cancel no longer stops anything: the model is there.
    const SLithoDrawn drawn = ShowLithoModel(m_p, &built, &m_frame->m_NebFile, &m_frame->m_Axis, &m_colorBackup,
                                             [this]() { m_frame->SynScene(); },
                                             [&](double done) { job->Step(0.8 + 0.15 * done, progress); });
    m_frame->SetModified(modified);
    // OnOk reads this to decide whether the plate has to be turned upright before it is written.
    m_tilted = drawn.slanted;

    // A message is shown once while the draws keep giving it.
    std::vector<std::string> shown;
    // If this draw gives A, A, B and the previous one gave A, only B is shown. The list kept for
    // next time is then A, B; a message that is missing from one draw is shown again when it
    // returns.
    for (const std::string& message : m_drawMessages) {
        if (std::find(shown.begin(), shown.end(), message) != shown.end())
            continue;
        shown.push_back(message);
        // The first message is kept as the reason OnOk gives when there is no model to save.
        if (m_drawProblem.empty())
            m_drawProblem = wxGetTranslation(wxString::FromUTF8(message));
        if (std::find(m_shownMessages.begin(), m_shownMessages.end(), message) == m_shownMessages.end())
            Inform(wxGetTranslation(wxString::FromUTF8(message)));
    }
    m_shownMessages = shown;
    if (drawn.memoryFailure) {
        // A failure replaces the kernel's message as the reason and, unlike those messages, is
        // shown at every draw.
        m_drawProblem = _("Insufficient memory.");
        Inform(m_drawProblem);
    } else if (!drawn.failure.empty()) {
        m_drawProblem = wxString::FromUTF8(drawn.failure);
        Inform(m_drawProblem);
    }
    // The model could not be added, so the read-outs below would describe nothing and keep their
    // old text. The result is still true because the user did not cancel.
    if (drawn.stopped) {
        m_previewCurrent = false;
        return true;
    }

    // The kernel may have changed the width, so the box has to follow the record.
    if (m_p.m_shape == LPFlat)
        ShowField(LPIdModelX);
    if (m_p.m_shape == LPSphere)
        m_labelOpening->SetLabel(wxString::FromUTF8(m_in.sphere.opening));
    // An empty text means the spiral did not draw; the previous length then stays.
    if (m_p.m_shape == LPSpiral && !drawn.arcLength.empty())
        m_labelArcLength->SetLabel(wxString::FromUTF8(drawn.arcLength));
    m_labelFileSize->SetLabel(wxString::FromUTF8(LithoFileSizeLabel(drawn.stlBytes)));
    m_frame->UpdateDisp(0);
    // The first frame of a large preview takes a while (its vertices go to the GL): while the
    // dialog is up it is drawn now, before the dialog goes.
    if (job->Shown() && m_frame->m_pView) {
        job->Step(0.95, progress);
        m_frame->m_pView->Update();
    }
    m_previewCurrent = true;
    // Comes last, so that the fingerprint covers what the steps above did to the document and its
    // display.
    KeepPreviewState();
    return true;
}

// Stores the record and a fingerprint of the document as the state PreviewCurrent compares with.
// Code that changes either one without making the preview outdated has to call this again.
void Panel_LP::KeepPreviewState()
{
    m_drawnParams = m_p;
    m_drawnPrint = NebDocumentFingerprint(m_frame->m_NebFile, m_frame->m_DispMgr, m_frame->m_nInputShape);
}

bool Panel_LP::PreviewCurrent() const
{
    // The fingerprint is compared last, so it is not computed when the flag or the record already
    // says no. It catches changes made to the document outside this panel.
    return m_previewCurrent && m_p == m_drawnParams &&
           NebDocumentFingerprint(m_frame->m_NebFile, m_frame->m_DispMgr, m_frame->m_nInputShape) == m_drawnPrint;
}

// Colours are computed from the backup and not from those on display, so moving the slider loses
// nothing. At intensity 9 the factor is 1.5 and a channel of 200 becomes 300, held at 255; back at
// 4 it is 200 again.
void Panel_LP::ApplyIntensity()
{
    CNebFile& doc = m_frame->m_NebFile;
    const int selected = doc.GetSel();
    const std::vector<int> changed = ApplyLithoIntensity(&doc, m_colorBackup, m_p.m_backlightIntensity);
    doc.SetSel(selected);
    if (m_frame->m_pView)
        m_frame->m_pView->MakeCurrent();
    // The colours change in place; the geometry stays as built (and as turned by the slant).
    if (!RecolourLithoScene(&m_frame->m_Axis, doc, changed))
        m_frame->SynScene();
}

void Panel_LP::CalcBln()
{
    // Before a template is loaded there is no profile to compute, and nothing to say.
    if (m_template.IsEmpty()) {
        // An earlier profile must not remain for the kernel to read.
        m_in.balloon.Clear();
        return;
    }
    m_drawMessages.clear();
    // The qualifier is needed: inside the class the plain name would find this method and not the
    // function in QOR.
    QOR::CalcBln(m_p, m_template, m_templateRect, m_in.photos, &m_in.balloon, Report());
    for (const std::string& message : m_drawMessages)
        Inform(wxGetTranslation(wxString::FromUTF8(message)));
    m_drawMessages.clear();
}

// Also handles the event queued by the constructor, so it must not return early when the shape is
// unchanged, as the radio handlers do: the first preview depends on it. The balloon profile is
// computed before the draw because the kernel reads it.
void Panel_LP::OnShape(wxCommandEvent&)
{
    const int selection = m_choiceShape->GetSelection();
    if (selection >= 0)
        m_p.m_shape = selection;
    if (m_p.m_shape == LPBalloon)
        CalcBln();
    UpdateGUI();
    Draw();
}

void Panel_LP::OnTemplate(wxCommandEvent&)
{
    const wxArrayString files =
        ShellFileDialog(_("Select photo"), wxEmptyString, wxGetTranslation(kLPWildcard), wxFD_OPEN, this);
    if (files.empty())
        return;
    CFltImg image;
    if (!OpenPhoto(files[0], &image))
        return;
    // Swapped in only after a successful read, so a file that fails to open leaves the old
    // template in place.
    m_template.Swap(image);
    m_buttonPhoto->Enable(!(m_p.m_shape == LPBalloon && m_template.IsEmpty()));
    const int w = m_template.Width(), h = m_template.Height();
    float lo = 0, hi = 0;
    ImgMinMax(m_template.Data(), w, h, CRect<int>(0, 0, w, h), &lo, &hi);
    // Halfway between the darkest and the brightest pixel. With values from 0 to 255 this is
    // 127.5, and the brighter pixels make up the figure. In a uniform image no pixel exceeds it,
    // so the rectangle is empty.
    const float t = (lo + hi) / 2;
    CRect<int> rect = ImgBoundingRect(m_template.Data(), w, h, CRect<int>(0, 0, w, h), bind2nd(std::greater<float>(), t));
    if (!rect.IsEmpty()) {
        // Widened by one pixel on each side and cut to the image: (10, 20, 60, 180) in a 100 x 200
        // image becomes (9, 19, 61, 181).
        rect = CRect<int>(rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1) & CRect<int>(0, 0, w, h);
    }
    m_templateRect = rect;
    // The height follows the rectangle's aspect: a width of 104 with a rectangle of 52 x 162 gives
    // 324. An empty rectangle would mean a division by zero, so height and width are then made
    // equal.
    m_p.m_modelZ = rect.IsEmpty() ? m_p.m_modelX : m_p.m_modelX * rect.Height() / rect.Width();
    ShowField(LPIdModelZ);
    CalcBln();
    Draw();
}

void Panel_LP::OnPhoto(wxCommandEvent&)
{
    const wxArrayString files = ShellFileDialog(_("Select photo"), wxEmptyString, wxGetTranslation(kLPWildcard),
                                                wxFD_OPEN | wxFD_MULTIPLE, this);
    if (files.empty())
        return;
    // Large photos take a while to read, and the preview from them longer: one job for both.
    const std::shared_ptr<void> mark = MarkJob();
    CNebJob job(Caption(), this);
    // Read into a fresh list: a selection of which nothing opens keeps the photos shown.
    std::vector<CFltImg> photos;
    wxString name;
    // At most 12 photos are read; further files in the selection are ignored.
    const size_t count = std::min<size_t>(files.size(), 12);
    for (size_t k = 0; k < count; ++k) {
        // Reading takes the first fifth of the progress: with four files, the third starts at 0.1.
        // A false result means the user cancelled, and returning here keeps the previous photos
        // because the new list has not been swapped in.
        if (!job.Step(0.2 * double(k) / double(count),
                      wxGetTranslation("Working on: ") + wxFileName(files[k]).GetFullName()))
            return;
        CFltImg image;
        if (!OpenPhoto(files[k], &image))
            continue;
        // The name comes from the first photo that really opened, not from the first one selected.
        // It goes into the names of the export folder and files.
        if (name.empty())
            name = wxFileName(files[k]).GetName();
        photos.push_back(std::move(image));
    }
    if (photos.empty())
        return;
    m_in.photos.swap(photos);
    m_photoName = name;
    // The profile is computed from the photos too, so it has to be renewed before the model is
    // built.
    if (m_p.m_shape == LPBalloon)
        CalcBln();
    // Called directly, since Draw would only postpone the preview while the mark above is held.
    DrawModel(&job);
}

// The handlers for radio pairs share this form: the first button alone tells the value, and
// nothing is drawn when the record already has it.
void Panel_LP::OnPosNeg(wxCommandEvent&)
{
    const bool value = m_radio[LPIdPositive]->GetValue();
    if (value == m_p.m_positive)
        return;
    m_p.m_positive = value;
    Draw();
}

void Panel_LP::OnUrtInv(wxCommandEvent&)
{
    const bool value = m_radio[LPIdUpright]->GetValue();
    if (value == m_p.m_upright)
        return;
    m_p.m_upright = value;
    Draw();
}

void Panel_LP::OnExtInt(wxCommandEvent&)
{
    const bool value = m_radio[LPIdExterior]->GetValue();
    if (value == m_p.m_exterior)
        return;
    m_p.m_exterior = value;
    Draw();
}

void Panel_LP::OnFixStr(wxCommandEvent&)
{
    const bool value = m_radio[LPIdFixed]->GetValue();
    if (value == m_p.m_fixedAspect)
        return;
    m_p.m_fixedAspect = value;
    Draw();
}

void Panel_LP::OnAlignment(wxCommandEvent&)
{
    for (int k = 0; k < 3; ++k)
        if (m_radio[LPIdAlignTop + k]->GetValue())
            m_p.m_align = k;
    UpdateGUI();
    Draw();
}

void Panel_LP::OnTOffset(wxCommandEvent&)
{
    const int selection = m_choiceTOffset->GetSelection();
    if (selection >= 0)
        m_p.m_topOffset = selection;
    Draw();
}

void Panel_LP::OnBOffset(wxCommandEvent&)
{
    const int selection = m_choiceBOffset->GetSelection();
    if (selection >= 0)
        m_p.m_bottomOffset = selection;
    Draw();
}

// Hands the texts of the boxes to LithoTextEnter and then brings the controls in line with the
// record. After a refusal, values taken earlier in the same run stay in m_p; they differ from the
// drawn record, so PreviewCurrent still notices them.
SLithoEntry Panel_LP::TakeBoxes(int id)
{
    int w = 0, h = 0;
    PhotoSize(&w, &h);
    const SLithoEntry entry = LithoTextEnter(
        &m_p, id,
        [this](int box) {
            return box >= 0 && box < int(std::size(m_text)) && m_text[box]
                       ? std::string(m_text[box]->GetValue().utf8_str())
                       : std::string();
        },
        w, h, m_templateRect);
    if (!entry.accepted)
        Inform(wxGetTranslation(wxString::FromUTF8(entry.message)));
    for (int box : entry.show)
        ShowField(box);
    // SetValue sends no scroll event, so moving the slider here does not call OnSliderKT.
    for (int k : entry.sliders)
        m_sliderKnot[k]->SetValue(int(m_p.m_knotScale[k] * 100 + 0.5));
    return entry;
}

void Panel_LP::OnTextEnter(wxCommandEvent& event)
{
    const SLithoEntry entry = TakeBoxes(event.GetId());
    if (!entry.accepted)
        return;
    UpdateGUI();
    // The profile has to match the new values before the kernel reads it.
    if (entry.recalcBalloon)
        CalcBln();
    Draw();
}

void Panel_LP::OnSlant(wxSpinEvent&)
{
    m_p.m_slant = m_spinSlant->GetValue();
    Draw();
}

void Panel_LP::OnOneBodyAsm(wxCommandEvent&)
{
    const bool value = m_radio[LPIdOneBody]->GetValue();
    if (value == m_p.m_oneBody)
        return;
    m_p.m_oneBody = value;
    UpdateGUI();
    Draw();
}

void Panel_LP::OnPillar(wxCommandEvent&)
{
    const bool value = m_radio[LPIdPillarYes]->GetValue();
    if (value == m_p.m_pillar)
        return;
    m_p.m_pillar = value;
    Draw();
}

void Panel_LP::OnKnot(wxSpinEvent&)
{
    m_p.m_knotCount = m_spinKnot->GetValue();
    UpdateGUI();
    Draw();
}

void Panel_LP::OnSliderKT(wxScrollEvent& event)
{
    const int k = event.GetId() - LPIdKnotSlider;
    if (k < 0 || k > 6)
        return;
    // A position of 37 is a scale of 0.37. The slider starts at 1, so dragging cannot bring a
    // scale to 0.
    m_p.m_knotScale[k] = m_sliderKnot[k]->GetValue() / 100.0;
    ShowField(LPIdKnotText + k);
    // Thumb-track steps that queue up while a preview draws are merged into one preview.
    if (event.GetEventType() == wxEVT_SCROLL_THUMBTRACK) {
        // While one call is waiting, further steps only change the record; the waiting call then
        // draws the latest value.
        if (!m_drawQueued) {
            m_drawQueued = true;
            CallAfter([this]() {
                // Cleared before drawing, so that a step arriving during the preview can queue the
                // next one.
                m_drawQueued = false;
                Draw();
            });
        }
        return;
    }
    Draw();
}

void Panel_LP::OnBrightDark(wxCommandEvent&)
{
    const bool value = m_radio[LPIdBright]->GetValue();
    if (value == m_p.m_brightBorder)
        return;
    m_p.m_brightBorder = value;
    UpdateGUI();
    Draw();
}

void Panel_LP::OnSolidBase(wxCommandEvent&)
{
    const bool value = m_radio[LPIdSolid]->GetValue();
    if (value == m_p.m_solidBase)
        return;
    m_p.m_solidBase = value;
    UpdateGUI();
    Draw();
}

void Panel_LP::OnSocketType(wxCommandEvent&)
{
    const int selection = m_choiceSocket->GetSelection();
    if (selection >= 0)
        m_p.m_socketType = selection;
    UpdateGUI();
    Draw();
}

void Panel_LP::OnHanger(wxCommandEvent&)
{
    const bool value = m_radio[LPIdHangerYes]->GetValue();
    if (value == m_p.m_hanger)
        return;
    m_p.m_hanger = value;
    Draw();
}

void Panel_LP::OnSupport(wxCommandEvent&)
{
    const bool value = m_radio[LPIdSupportYes]->GetValue();
    if (value == m_p.m_support)
        return;
    m_p.m_support = value;
    Draw();
}

// Switches the look of the existing figures without building the model again, and therefore does
// by hand what DrawModel otherwise does: it updates the scene, saves the settings and renews the
// preview state.
void Panel_LP::OnBacklight(wxCommandEvent&)
{
    const bool value = m_radio[LPIdBacklightOn]->GetValue();
    if (value == m_p.m_backlight)
        return;
    m_p.m_backlight = value;
    CNebFile& doc = m_frame->m_NebFile;
    const int selected = doc.GetSel();
    for (int i = 0; i < doc.NebCount(); ++i) {
        // The calls below act on the selected figure, so each one is selected in turn and the
        // user's selection is put back after the loop.
        doc.SetSel(i);
        doc.EnableEdge(false);
        doc.EnableSurf(true);
        doc.SetSurfColorTable(value ? -2 : -1);
    }
    doc.SetSel(selected);
    doc.GetSharedInfo().bLighting = true;
    if (m_frame->m_pView)
        m_frame->m_pView->MakeCurrent();
    m_frame->m_Axis.Update(0, doc);
    m_frame->UpdateDisp(0);
    UpdateGUI();
    SaveSetting();
    // The record and the document have both changed here, so without a new fingerprint "Save
    // model" would rebuild a model that is still right. A preview that was already outdated stays
    // so.
    if (m_previewCurrent)
        KeepPreviewState();
}

void Panel_LP::OnBacklightI(wxScrollEvent&)
{
    const int value = m_sliderIntensity->GetValue();
    // Scroll events can arrive without a change of position, for instance when the thumb is
    // released; these need no recolouring.
    if (value == m_p.m_backlightIntensity)
        return;
    m_p.m_backlightIntensity = value;
    m_labelIntensity->SetLabel(wxString::Format(_("Intensity: %d"), value));
    ApplyIntensity();
    m_frame->UpdateDisp(0);
    SaveSetting();
    if (m_previewCurrent)
        KeepPreviewState();
}

void Panel_LP::OnBacklightC(wxCommandEvent&)
{
    if (ChooseColour(&m_p.m_backlightColor, m_buttonBacklight))
        Draw();
}

void Panel_LP::OnFilamentC(wxCommandEvent& event)
{
    const int k = event.GetId() - LPIdFilament;
    if (k < 0 || k > 11)
        return;
    if (ChooseColour(&m_p.m_filamentColor[k], m_buttonFilament[k]))
        Draw();
}

void Panel_LP::OnOk(wxCommandEvent& event)
{
    // The values the panel shows, all of them holding, before anything is asked or written.
    const std::shared_ptr<void> mark = MarkJob();
    const SLithoEntry entry = TakeBoxes(event.GetId());
    if (!entry.accepted)
        return;
    // The preview is what is written: drawn again only when it no longer shows these values.
    if (!PreviewCurrent()) {
        UpdateGUI();
        if (entry.recalcBalloon)
            CalcBln();
        // Called directly because the mark held by this handler would postpone Draw. If the user
        // cancels the preview, nothing is asked for or written.
        if (!DrawModel(nullptr)) {
            Inform(NebSavedMessage(SNebSaved{std::wstring(), {}, {}, true}));
            return;
        }
    }
    CNebFile& doc = m_frame->m_NebFile;
    // Both are needed: the document gives the figures and the scene the objects that become STL
    // files. The reason kept by the last draw is added to the message when there is one.
    if (doc.NebCount() == 0 || m_frame->m_Axis.GetChildCount() == 0) {
        Inform(m_drawProblem.empty() ? _("No model was saved.") : _("No model was saved.") + "\n\n" + m_drawProblem);
        return;
    }

    const wxString parent = ShellDirSelector(_("Save model to ..."), this);
    if (parent.empty())
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // A photo named "cat" saved as a flat plate at 9:05:07 gives "cat_LP_Flat_09-05-07". If that
    // folder exists already, MakeLithoFolder adds "_2", "_3" and so on.
    const std::wstring name =
        LithoFolderName(m_photoName.ToStdWstring(), m_p.m_shape, local.tm_hour, local.tm_min, local.tm_sec);
    const std::wstring folder = MakeLithoFolder(parent.ToStdWstring(), name);
    if (folder.empty()) {
        Inform(_("Failed to create the export folder.") + "\n" + parent + "/" + wxString(name));
        return;
    }

    const bool modified = m_frame->IsModified();
    SLithoWritten written;
    {
        // The block ends the job before the result is shown at the end of the method.
        CNebJob job(Caption(), this, 0);
        job.Step(0, wxGetTranslation("Progress"));
        if (m_p.m_shape == LPFlat && m_p.m_slant > 0) {
            // Only a tilted preview is turned: an earlier export may have turned it upright already.
            if (m_tilted) {
                if (m_frame->m_pView)
                    m_frame->m_pView->MakeCurrent();
                // The preview turned the plate about X by -slant, and this turns it back: a slant
                // of 30 degrees is about 0.524 radians. Clearing m_tilted keeps a second save of
                // the same preview from turning it further.
                m_frame->m_Axis.Rotate(m_p.m_slant * std::numbers::pi / 180, 0, 0, CPt3D<float>(0, 0, 0), &doc, 0);
                m_tilted = false;
            }
            m_frame->SetMessageSource([] { return _("Print lithophane vertically for best quality."); });
        } else {
            m_frame->SetMessage(wxEmptyString);
        }
        // Spreads the estimated bytes over the whole progress range, so large files advance it
        // more than small ones.
        CNebJobWrites writes(&job, LithoExportBytes(doc, m_frame->m_Axis), 0, 1);
        SLithoExportHooks hooks;
        hooks.starting = [&](const std::wstring& path) {
            writes.Next(wxGetTranslation("Working on: ") + wxFileName(wxString(path)).GetFullName());
        };
        hooks.cancelled = [&] { return job.Cancelled(); };
        hooks.saveFigure = [&](const std::wstring& path) { return m_frame->SaveFile(wxString(path), job); };
        written = WriteLithoExport(&doc, &m_frame->m_Axis, m_p, m_photoName.ToStdWstring(), folder, hooks);
    }
    // Turning the plate and writing the files do not count as edits by the user.
    m_frame->SetModified(modified);
    m_lastFolder = wxString(folder);
    m_frame->UpdateDisp(0);
    // Turning and exporting may have altered the document. With the state taken again, another
    // save without changes writes the same model and does not draw it anew.
    KeepPreviewState();

    SNebSaved saved;
    saved.folder = folder;
    saved.cancelled = written.stopped;
    saved.failed = written.failed;
    Inform(NebFinishSave(&saved));
}

void Panel_LP::SavePara(const wxString& folder)
{
    SaveLithoReport(folder.ToStdWstring(), m_photoName.ToStdWstring(), m_p);
}

void Panel_LP::OnCancel(wxCommandEvent&)
{
    m_frame->SetMessage(wxEmptyString);
    // The window destroys the panel once this button's event is over.
    CNEBFrame* frame = m_frame;
    // The lambda holds the frame and not the panel, and is queued on the frame, because the panel
    // is gone once ClosePanel_LP has done its work.
    frame->CallAfter([frame]() { frame->ClosePanel_LP(); });
}
