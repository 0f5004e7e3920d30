/*
 * Shows a scrolled side panel that edits a set of fabrication settings, previews the chosen method
 * in the frame's own document and exports the parts to a new folder. Controls are looked up by
 * number in m_ctrl and rows in m_row, and every handler works on the same m_s (settings) and
 * m_model (mesh, scale and computed data). A handler typically stores its control's value in m_s,
 * calls UpdateGUI when the visible rows may change, and ends in Draw, which saves the settings and
 * rebuilds the preview. The settings must be read before the controls are built, because the
 * controls take their first values from them. Export reuses the same settings and model through a
 * set of callbacks and then opens windows for what was made.
 */
#include "Neb/Fab/Panel_WO.h"

#include <algorithm>
#include <ctime>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "ControlValues.h"
#include "ControlWidth.h"
#include "FabMethods/WOCalc.h"
#include "FabMethods/WOExportCheck.h"
#include "Figure/NebFile.h"
#include "Foundation/Report.h"
#include "MenuTable.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NEBView.h"
#include "Scene/Axis.h"
#include "SettingFile.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "XAApp.h"

using namespace QOR;

namespace {

// This is an index into the application's table of menu texts. Inform and OnMethod use the entry,
// stripped to plain text, as the caption of their message boxes, so it must follow any renumbering
// of that table.
constexpr int kWOTextWexlo = 220;   // "&Wexlo", the command that opens the panel
// GTK draws a spin control's two buttons beside its text: narrower than its best width it fails.
const wxSize kWOSpinSize = wxDefaultSize;

// Looks a UTF-8 source text up in the current language when it is called; a text without a
// translation comes back unchanged. Literals are marked with wxTRANSLATE, which only makes them
// collectable for the catalogue, so each of them still has to pass through here to be shown
// translated.
wxString WOTr(const char* text) { return wxGetTranslation(wxString::FromUTF8(text)); }

}  // namespace

// Both ends of a range are included, and all ranges lead to the one handler, which tells the
// fields apart by event id. A new number field needs its id inside one of these ranges, or
// pressing Enter in it does nothing.
#define WO_TEXT_ENTER(first, last) EVT_COMMAND_RANGE(first, last, wxEVT_TEXT_ENTER, Panel_WO::OnTextEnter)

// The bare numbers are the same ids that the WOId names give, so the two must be changed together:
// 14 to 16 are the three stack direction buttons, made as WOIdStackDirX + k. Handlers that serve
// several ids recover the index by subtracting the first id of the group, which requires
// consecutive ids within a group.
wxBEGIN_EVENT_TABLE(Panel_WO, wxScrolledWindow)
    EVT_CHOICE(WOIdMethod, Panel_WO::OnMethod)
    EVT_CHOICE(WOIdUnit, Panel_WO::OnUnit)
    WO_TEXT_ENTER(2, 8)
    WO_TEXT_ENTER(10, 13)
    WO_TEXT_ENTER(18, 19)
    WO_TEXT_ENTER(22, 25)
    WO_TEXT_ENTER(42, 42)
    WO_TEXT_ENTER(45, 47)
    WO_TEXT_ENTER(56, 58)
    WO_TEXT_ENTER(60, 61)
    WO_TEXT_ENTER(68, 71)
    WO_TEXT_ENTER(73, 79)
    WO_TEXT_ENTER(87, 89)
    WO_TEXT_ENTER(91, 91)
    WO_TEXT_ENTER(93, 96)
    WO_TEXT_ENTER(109, 109)
    WO_TEXT_ENTER(111, 112)
    EVT_CHOICE(WOIdBed, Panel_WO::OnBedShape)
    EVT_COMMAND_RANGE(14, 16, wxEVT_RADIOBUTTON, Panel_WO::OnStackDir)
    EVT_CHOICE(WOIdFrame, Panel_WO::OnFrmShape)
    EVT_COMMAND_RANGE(20, 21, wxEVT_RADIOBUTTON, Panel_WO::OnOrtRad)
    EVT_SPINCTRL(WOIdLayerX, Panel_WO::OnLayerX)
    EVT_SPINCTRL(WOIdLayerY, Panel_WO::OnLayerY)
    EVT_SPINCTRL(WOIdLayerZ, Panel_WO::OnLayerZ)
    EVT_SPINCTRL(WOIdTilt, Panel_WO::OnTilt)
    EVT_SPINCTRL(WOIdTextSize, Panel_WO::OnTextSize)
    EVT_CHECKBOX(WOIdMold, Panel_WO::OnMold)
    EVT_COMMAND_RANGE(32, 37, wxEVT_RADIOBUTTON, Panel_WO::OnReliefDir)
    EVT_COMMAND_RANGE(38, 39, wxEVT_RADIOBUTTON, Panel_WO::OnSglDbl)
    EVT_COMMAND_RANGE(40, 41, wxEVT_RADIOBUTTON, Panel_WO::OnPosNeg)
    EVT_CHOICE(WOIdBury, Panel_WO::OnBury)
    EVT_CHOICE(WOIdBaseShape, Panel_WO::OnBaseShape)
    EVT_COMMAND_RANGE(48, 49, wxEVT_RADIOBUTTON, Panel_WO::OnPlaneQG)
    EVT_COMMAND_RANGE(50, 51, wxEVT_RADIOBUTTON, Panel_WO::OnPlugDowel)
    EVT_COMMAND_RANGE(52, 54, wxEVT_RADIOBUTTON, Panel_WO::OnTCP)
    EVT_CHOICE(WOIdPlugShape, Panel_WO::OnPlugShape)
    EVT_CHECKBOX(WOIdPartNo, Panel_WO::OnPartNo)
    EVT_CHOICE(WOIdSpinShape, Panel_WO::OnSpinShape)
    EVT_SPINCTRL(WOIdRepeat, Panel_WO::OnSpRepeat)
    EVT_COMMAND_RANGE(64, 67, wxEVT_RADIOBUTTON, Panel_WO::OnSpOrient)
    EVT_SPINCTRL(WOIdKnotCount, Panel_WO::OnSpKnot)
    EVT_COMMAND_SCROLL(80, Panel_WO::OnSpEachKT)
    EVT_COMMAND_SCROLL(81, Panel_WO::OnSpEachKT)
    EVT_COMMAND_SCROLL(82, Panel_WO::OnSpEachKT)
    EVT_COMMAND_SCROLL(83, Panel_WO::OnSpEachKT)
    EVT_COMMAND_SCROLL(84, Panel_WO::OnSpEachKT)
    EVT_COMMAND_SCROLL(85, Panel_WO::OnSpEachKT)
    EVT_COMMAND_SCROLL(86, Panel_WO::OnSpEachKT)
    EVT_SPINCTRL(WOIdCapLine, Panel_WO::OnSpinCap)
    EVT_SPINCTRL(WOIdBaseLine, Panel_WO::OnSpinBase)
    EVT_CHOICE(WOIdOscillate, Panel_WO::OnWaveODir)
    EVT_SPINCTRL(WOIdSourceCount, Panel_WO::OnWaveSrc)
    EVT_SPINCTRL(WOIdSourceActive, Panel_WO::OnWSActive)
    EVT_COMMAND_SCROLL(WOIdSourceX, Panel_WO::OnWaveSrcX)
    EVT_COMMAND_SCROLL(WOIdSourceY, Panel_WO::OnWaveSrcY)
    EVT_COMMAND_SCROLL(WOIdSourceZ, Panel_WO::OnWaveSrcZ)
    EVT_COMMAND_SCROLL(WOIdAmplitude, Panel_WO::OnAmplitude)
    EVT_COMMAND_SCROLL(WOIdAttenuation, Panel_WO::OnAtten)
    EVT_COMMAND_SCROLL(WOIdWavelength, Panel_WO::OnWavelen)
    EVT_COMMAND_SCROLL(WOIdPhase, Panel_WO::OnPhase)
    EVT_COMMAND_RANGE(107, 108, wxEVT_RADIOBUTTON, Panel_WO::OnWF2D3D)
    EVT_CHECKBOX(WOIdSocket, Panel_WO::OnBase)
    EVT_SPINCTRL(WOIdWireT, Panel_WO::OnWireT)
    EVT_CHOICE(WOIdNesting, Panel_WO::OnNest)
    EVT_BUTTON(wxID_OK, Panel_WO::OnOk)
    EVT_BUTTON(wxID_CANCEL, Panel_WO::OnCancel)
wxEND_EVENT_TABLE()

#undef WO_TEXT_ENTER

Panel_WO::Panel_WO(wxSplitterWindow* splitter, CNEBFrame* frame, const wxString& title, CMesh<float>* mesh)
    : wxScrolledWindow(splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, "panel")
{
    m_app = frame->m_pApp;
    m_nebApp = frame->m_pNebApp;
    m_frame = frame;
    m_splitter = splitter;
    m_title = title;

    // The words are translated here for the selection dialog. Their order is that of the Unit
    // choice in BuildInputRows, because the index picked here goes to ChangeWOUnit just like the
    // index of that choice.
    wxArrayString units;
    for (const char* word : {wxTRANSLATE("Meter"), wxTRANSLATE("Decimeter"), wxTRANSLATE("Centimeter"),
                             wxTRANSLATE("Millimeter"), wxTRANSLATE("Inch")})
        units.Add(WOTr(word));

    // The mesh goes into the model first, and the extents are then measured from the model's own
    // copy of it. They stay unscaled for the life of the panel: shown sizes are extent times
    // modelScale, so a new size changes the scale and leaves these three numbers alone.
    m_modelSize = m_model.TakeMesh(mesh);
    const CCube<float> bounds = m_model.mesh.BoundingCube();
    m_extent[0] = bounds.x1 - bounds.x0;
    m_extent[1] = bounds.y1 - bounds.y0;
    m_extent[2] = bounds.z1 - bounds.z0;

    // The settings come into range as they are read, so the unit conversion below works on
    // valid values.
    ReadSetting();
    // The stored unit is offered as the preselected entry. The question comes before the controls
    // exist, so the number fields are filled with lengths that are already converted. A negative
    // answer leaves the settings in the unit they were saved with.
    const int unit = ShellChoice(_("Press Cancel to apply the last used unit."), _("Select unit"), units,
                                 m_s.WO_UNIT, this);
    if (unit >= 0)
        ChangeWOUnit(&m_s, unit);

    // ---- controls ----
    m_body = CNEBFrame::SidePanelBody(this);
    // Must come after the settings, the unit and the extents are settled, since each maker below
    // copies its starting value from them.
    BuildControls();
    SetScrollRate(0, 10);

    // The first layout and preview are queued rather than run here, so OnMethod is called from the
    // event loop after the constructor has returned. OnMethod reads the choice itself and ignores
    // the event's contents. wxQueueEvent takes ownership of what it gets, hence the heap clone of
    // the local event.
    wxCommandEvent first(wxEVT_CHOICE, WOIdMethod);
    first.SetEventObject(this);
    wxQueueEvent(this, first.Clone());
}

// The makers of the panel's controls and rows on its body: each control it makes is kept under
// its id; a heading, a separator, text and number fields, a choice, a spin control, a
// "label, stretch, control" row, a radio group, a grid and its pairs, a box of rows, a read-out.
class CWOControlKit {
public:
    // The kit keeps pointers to the panel's own tables and not copies, so whatever it makes is
    // visible to the panel at once. It lives for one BuildControls call and must not outlast the
    // body or sizer it was given.
    CWOControlKit(wxWindow* body, wxBoxSizer* sizer, wxWindow** ctrl, wxSizer** row, const Panel_WO& panel)
        : m_body(body), m_sizer(sizer), m_ctrl(ctrl), m_row(row), m_panel(panel)
    {
    }

    // Returns the same window so that a control can be registered in the middle of an expression.
    // The id is used directly as an index into m_ctrl, so it has to be one of the panel's own
    // small ids; a second control with the same id would replace the first in the table.
    wxWindow* Keep(int id, wxWindow* w) const
    {
        m_ctrl[id] = w;
        return w;
    }
    void Heading(const char* text, int flags) const
    {
        auto* label = new wxStaticText(m_body, wxID_ANY, WOTr(text));
        wxFont font = label->GetFont();
        font.SetPointSize(font.GetPointSize() + 2);
        font.SetWeight(wxFONTWEIGHT_BOLD);
        label->SetFont(font);
        m_sizer->Add(label, 0, wxALIGN_CENTER_HORIZONTAL | flags, 5);
    }
    void Separator() const { m_sizer->Add(new wxStaticLine(m_body), 0, wxEXPAND | wxTOP | wxBOTTOM, 5); }
    // wxTE_PROCESS_ENTER is what makes the field send wxEVT_TEXT_ENTER. Without it Enter would
    // never reach OnTextEnter, and typed values would not be taken over.
    wxTextCtrl* Text(int id, const wxString& value, int width = 60) const
    {
        return static_cast<wxTextCtrl*>(Keep(id, new wxTextCtrl(m_body, id, value, wxDefaultPosition, wxSize(width, -1),
                                                                wxTE_PROCESS_ENTER)));
    }
    wxTextCtrl* Number(int id, double value) const { return Text(id, m_panel.ValToStr(value)); }
    // The settings store the position in this list, so the order of the items is part of the
    // meaning of a saved setting: inserting an item in the middle shifts the ones behind it. With
    // translate false the items are shown as written, as the percentages of the Bury list are.
    wxChoice* Choice(int id, std::initializer_list<const char*> items, int selection, int width = 100,
                     bool translate = true) const
    {
        auto* made = new wxChoice(m_body, id, wxDefaultPosition, wxSize(width, -1));
        for (const char* item : items)
            made->Append(translate ? WOTr(item) : wxString::FromUTF8(item));
        made->SetSelection(selection);
        Keep(id, WideEnough(made, width));
        return made;
    }
    wxWindow* Spin(int id, int lo, int hi, int value) const
    {
        return Keep(id, new wxSpinCtrl(m_body, id, wxEmptyString, wxDefaultPosition, kWOSpinSize, wxSP_ARROW_KEYS, lo,
                                       hi, value));
    }
    void AddRow(wxSizer* row) const { m_sizer->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, 10); }
    // label, stretch, control
    wxSizer* Labelled(const wxString& label, wxWindow* control, int border = 2,
                      wxStaticText** keepLabel = nullptr) const
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        auto* text = new wxStaticText(m_body, wxID_ANY, label);
        // Callers that change the wording later, as UpdateGUI does between plug and dowel, get the
        // label's pointer through this argument; for the others the label is reachable only
        // through its row.
        if (keepLabel)
            *keepLabel = text;
        row->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, border);
        row->AddStretchSpacer(1);
        row->Add(control, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, border);
        return row;
    }
    // A row with an id is entered in m_row and from then on shown or hidden by UpdateGUI. A
    // negative id adds the row without registering it, so it would stay visible for every method.
    wxSizer* Row(int rowId, const char* label, wxWindow* control, int border = 2) const
    {
        wxSizer* made = Labelled(WOTr(label), control, border);
        if (rowId >= 0)
            m_row[rowId] = made;
        AddRow(made);
        return made;
    }
    // A radio group: the buttons with ids first.., checked by index, laid out by the spacers
    // (proportions before each button and after the last).
    void Radios(int rowId, int first, std::initializer_list<const char*> labels, int checked,
                std::initializer_list<int> spacers, bool translate = true) const
    {
        // The spacer list is read in step with the buttons. With two buttons and {1, 2, 1} the row
        // is stretch 1, button, stretch 2, button, stretch 1; with three buttons and {0, 2, 2} the
        // first button sits at the left edge and the last at the right, since 0 or a missing last
        // entry adds nothing.
        auto* made = new wxBoxSizer(wxHORIZONTAL);
        const int* spacer = spacers.begin();
        int k = 0;
        for (const char* label : labels) {
            if (spacer != spacers.end() && *spacer > 0)
                made->AddStretchSpacer(*spacer);
            // The pointer advances once per button whatever the entry was, so the list needs at
            // least as many entries as there are buttons.
            ++spacer;
            // Only the first button carries wxRB_GROUP; the ones after it join its group until the
            // next button with that flag. This keeps neighbouring radio rows from clearing each
            // other's choice.
            auto* button = new wxRadioButton(m_body, first + k, translate ? WOTr(label) : wxString::FromUTF8(label),
                                             wxDefaultPosition, wxDefaultSize, k == 0 ? wxRB_GROUP : 0);
            Keep(first + k, button);
            made->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 5);
            ++k;
        }
        if (spacer != spacers.end() && *spacer > 0)
            made->AddStretchSpacer(*spacer);
        // Setting the button from code sends no event, so no handler runs during the build. The
        // index must lie within the group, which is why callers pass a bool turned into 0 or 1, or
        // a clamped setting.
        static_cast<wxRadioButton*>(m_ctrl[first + checked])->SetValue(true);
        m_row[rowId] = made;
        m_sizer->Add(made, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    }
    // The grid is registered as a row but not yet placed: the caller fills it and then passes it
    // to AddRow. The growable argument is a column index from 0, so 1 lets the second column take
    // the spare width.
    wxFlexGridSizer* Grid(int rowId, int cols, int vgap, int hgap, int growable) const
    {
        auto* made = new wxFlexGridSizer(cols, vgap, hgap);
        made->AddGrowableCol(growable, 1);
        m_row[rowId] = made;
        return made;
    }
    // Fills two cells, label then control, so it keeps the columns aligned only in a grid of two
    // columns.
    void GridPair(wxFlexGridSizer* g, const char* label, wxWindow* control) const
    {
        g->Add(new wxStaticText(m_body, wxID_ANY, WOTr(label)), 0, wxALIGN_CENTER_VERTICAL);
        g->Add(control, 0, wxALIGN_RIGHT);
    }
    // All lines share one sizer and can be hidden as a block. The optional list returns the lines
    // in the order of the items, for callers that must also hide some of them one by one.
    wxSizer* Box(std::initializer_list<std::pair<const char*, wxWindow*>> items,
                 std::vector<wxSizer*>* rows = nullptr) const
    {
        auto* made = new wxBoxSizer(wxVERTICAL);
        for (const auto& item : items) {
            wxSizer* line = Labelled(WOTr(item.first), item.second, 0);
            made->Add(line, 0, wxEXPAND | wxTOP | wxBOTTOM, 2);
            if (rows)
                rows->push_back(line);
        }
        m_sizer->Add(made, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
        return made;
    }
    // wxST_NO_AUTORESIZE keeps the given width when the label changes, so values that are
    // rewritten with each draw or slider step do not move the layout. Read-outs have no id and are
    // not in m_ctrl; the caller keeps the pointer.
    wxStaticText* Readout(const wxString& value, int width) const
    {
        return new wxStaticText(m_body, wxID_ANY, value, wxDefaultPosition, wxSize(width, -1), wxST_NO_AUTORESIZE);
    }

private:
    wxWindow* m_body;
    wxBoxSizer* m_sizer;
    wxWindow** m_ctrl;     // the panel's controls by id
    wxSizer** m_row;       // the panel's rows by WORow
    const Panel_WO& m_panel;  // its number texts
};

namespace {

// The frame and base shapes.
const std::initializer_list<const char*> kWOShapes = {
    wxTRANSLATE("Triangle"), wxTRANSLATE("Rectangle"), wxTRANSLATE("Square"), wxTRANSLATE("Pentagon"),
    wxTRANSLATE("Hexagon"),  wxTRANSLATE("Octagon"),   wxTRANSLATE("Circle")};

}  // namespace

// The groups are made in the order of the panel, which is the order of keyboard traversal.
void Panel_WO::BuildControls()
{
    // Also run by Retranslate, so everything here has to work a second time from m_s alone and
    // must overwrite each pointer the panel keeps to a control, label or row.
    m_sizer = new wxBoxSizer(wxVERTICAL);
    const CWOControlKit kit(m_body, m_sizer, m_ctrl, m_row, *this);
    BuildInputRows(kit);
    BuildOutputRows(kit);
    BuildReliefRows(kit);
    BuildModuleRows(kit);
    BuildSpinRows(kit);
    BuildWaveRows(kit);
    BuildSocketAndNestingRows(kit);
    BuildMeasureRows(kit);
    BuildButtons();
    // Comes after all groups, because it looks up controls of the output, relief and spin rows by
    // id.
    ApplyEnabling();

    // From here the body owns the sizer, and with it the nested rows that m_row points at; nothing
    // in the panel deletes them.
    m_body->SetSizer(m_sizer);
    CNEBFrame::KeepWheelForFocus(this);
}

// The method row is added without a row id, so UpdateGUI never hides it and the user can leave any
// method again. The order of the method names has to match the WO_ method constants, because
// OnMethod stores the list index as the method.
void Panel_WO::BuildInputRows(const CWOControlKit& kit)
{
    const SWOSettings& s = m_s;
    kit.Heading(wxTRANSLATE("Input"), wxTOP | wxBOTTOM);
    kit.AddRow(kit.Labelled(WOTr(wxTRANSLATE("Method")),
                            kit.Choice(WOIdMethod,
                                       {wxTRANSLATE("Null"), wxTRANSLATE("Contour"), wxTRANSLATE("Stack"),
                                        wxTRANSLATE("Hash"), wxTRANSLATE("Plate"), wxTRANSLATE("Relief"),
                                        wxTRANSLATE("Module"), wxTRANSLATE("Spin"), wxTRANSLATE("Spring"),
                                        wxTRANSLATE("Wave"), wxTRANSLATE("Wireframe")},
                                       s.WO_METHOD)));
    kit.Row(WORowUnit, wxTRANSLATE("Unit"),
            kit.Choice(WOIdUnit, {wxTRANSLATE("meter"), "dm", "cm", "mm", wxTRANSLATE("inch")}, s.WO_UNIT, 60));
    kit.Row(WORowSizeX, wxTRANSLATE("Model size X"), kit.Text(WOIdSizeX, ValToStr(m_extent[0])));
    kit.Row(WORowSizeY, wxTRANSLATE("Model size Y"), kit.Text(WOIdSizeY, ValToStr(m_extent[1])));
    kit.Row(WORowSizeZ, wxTRANSLATE("Model size Z"), kit.Text(WOIdSizeZ, ValToStr(m_extent[2])));
    kit.Row(WORowLowPoly, wxTRANSLATE("Low poly"), kit.Number(WOIdLowPoly, m_model.lowPolyRatio));
    kit.Separator();
}

// The sheet and printer boxes, then the rows of the Contour, Stack, Hash, Plate and Wireframe
// methods up to mold making.
void Panel_WO::BuildOutputRows(const CWOControlKit& kit)
{
    const SWOSettings& s = m_s;
    kit.Heading(wxTRANSLATE("Output"), wxBOTTOM);
    m_row[WORowSheet] = kit.Box({{wxTRANSLATE("Sheet width"), kit.Number(WOIdSheetW, s.WO_SHEET_W)},
                                 {wxTRANSLATE("Sheet height"), kit.Number(WOIdSheetH, s.WO_SHEET_H)},
                                 {wxTRANSLATE("Sheet thickness"), kit.Number(WOIdSheetT, s.WO_SHEET_T)}});
    // The box can be hidden as a whole, but a round bed needs a diameter where a rectangular one
    // needs X and Y. The separate lines are kept for that: index 1 is the diameter, 2 and 3 are X
    // and Y, while the bed choice and Z simply follow the box.
    std::vector<wxSizer*> printerRows;
    m_printerBox = kit.Box({{wxTRANSLATE("Printer bed"),
                             kit.Choice(WOIdBed, {wxTRANSLATE("Rectangle"), wxTRANSLATE("Circle")}, s.WO_PRINTER_BEDS)},
                            {wxTRANSLATE("Bed diameter"), kit.Number(WOIdBedD, s.WO_PRINTER_D)},
                            {wxTRANSLATE("Print volume X"), kit.Number(WOIdPrintX, s.WO_PRINTER_X)},
                            {wxTRANSLATE("Print volume Y"), kit.Number(WOIdPrintY, s.WO_PRINTER_Y)},
                            {wxTRANSLATE("Print volume Z"), kit.Number(WOIdPrintZ, s.WO_PRINTER_Z)}},
                           &printerRows);
    m_row[WORowPrinter] = m_printerBox;
    m_bedDiameterRow = printerRows[1];
    m_printXRow = printerRows[2];
    m_printYRow = printerRows[3];
    {
        auto* dir = new wxBoxSizer(wxHORIZONTAL);
        dir->Add(new wxStaticText(m_body, wxID_ANY, WOTr(wxTRANSLATE("Direction"))), 0,
                 wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 5);
        const char* axes[3] = {"X", "Y", "Z"};
        for (int k = 0; k < 3; ++k) {
            dir->AddStretchSpacer(1);
            auto* button = new wxRadioButton(m_body, WOIdStackDirX + k, axes[k], wxDefaultPosition, wxDefaultSize,
                                             k == 0 ? wxRB_GROUP : 0);
            kit.Keep(WOIdStackDirX + k, button);
            dir->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 5);
        }
        // The clamp bounds the index into m_ctrl, so a setting outside 0 to 2 checks the nearest
        // button instead of reading another control's slot.
        static_cast<wxRadioButton*>(m_ctrl[WOIdStackDirX + std::clamp(s.WO_SDIR, 0, 2)])->SetValue(true);
        m_row[WORowStackDir] = dir;
        kit.AddRow(dir);
    }
    kit.Row(WORowFrame, wxTRANSLATE("Frame"), kit.Choice(WOIdFrame, kWOShapes, s.WO_FRMSHAPE));
    kit.Row(WORowStackDowel, wxTRANSLATE("Dowel size"), kit.Number(WOIdStackDowel, s.WO_S_DOWEL));
    kit.Row(WORowSlotTol, wxTRANSLATE("Tolerance"), kit.Number(WOIdSlotTol, s.WO_SLOT_T));
    // Two-way settings are bools that are true for the first button, so true becomes index 0. The
    // handlers read the first button back in the same sense.
    kit.Radios(WORowOrtRad, WOIdOrt, {wxTRANSLATE("Orthogonal"), wxTRANSLATE("Radial")}, s.WO_ORT ? 0 : 1, {1, 2, 1});
    kit.Row(WORowCenterX, wxTRANSLATE("Center X [-1, 1]"), kit.Number(WOIdCenterX, s.WO_RCX));
    kit.Row(WORowCenterY, wxTRANSLATE("Center Y [-1, 1]"), kit.Number(WOIdCenterY, s.WO_RCY));
    kit.Row(WORowRingW, wxTRANSLATE("Ring width"), kit.Number(WOIdRingW, s.WO_CONTOUR_W));
    kit.Row(WORowFingerW, wxTRANSLATE("Finger width"), kit.Number(WOIdFingerW, s.WO_FINGER_W));
    kit.Radios(WORowWF2D3D, WOId2D, {"2D", "3D"}, s.WO_WF2D ? 0 : 1, {1, 2, 1});
    // The range starts at 0 here for the sake of Wireframe. OnMethod raises the lower limit to 1
    // for the other methods each time a method is chosen.
    kit.Row(WORowLayerX, wxTRANSLATE("X layer"), kit.Spin(WOIdLayerX, 0, 80, s.WO_X_LAYER));
    kit.Row(WORowLayerY, wxTRANSLATE("Y layer"), kit.Spin(WOIdLayerY, 0, 80, s.WO_Y_LAYER));
    kit.Row(WORowLayerZ, wxTRANSLATE("Z layer"), kit.Spin(WOIdLayerZ, 0, 80, s.WO_Z_LAYER));
    kit.Row(WORowTilt, wxTRANSLATE("Tilt (deg)"), kit.Spin(WOIdTilt, -45, 45, s.WO_TILT));
    // The setting is a fraction and the control counts hundredths, so 0.05 shows as 5. OnTextSize
    // multiplies by 0.01 to get back.
    kit.Row(WORowTextSize, wxTRANSLATE("Text size"), kit.Spin(WOIdTextSize, 0, 10, int(s.WO_TXTSIZE * 100)));
    {
        // The box has no caption of its own because Row puts the text at the left like that of the
        // number fields.
        auto* mold = new wxCheckBox(m_body, WOIdMold, wxEmptyString, wxDefaultPosition, wxSize(40, -1));
        mold->SetValue(s.WO_MOLD);
        kit.Keep(WOIdMold, mold);
        kit.Row(WORowMold, wxTRANSLATE("Mold making"), mold, 5);
    }
}

void Panel_WO::BuildReliefRows(const CWOControlKit& kit)
{
    const SWOSettings& s = m_s;
    {
        auto* dir = new wxBoxSizer(wxHORIZONTAL);
        dir->Add(new wxStaticText(m_body, wxID_ANY, WOTr(wxTRANSLATE("Direction"))), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
        dir->AddStretchSpacer(1);
        auto* cells = new wxFlexGridSizer(3, 5, 5);
        // Grid order +X +Y +Z / -X -Y -Z; the codes are +X 0, -X 1, +Y 2, -Y 3, +Z 4, -Z 5.
        const char* labels[6] = {"+X", "+Y", "+Z", "-X", "-Y", "-Z"};
        // Button ids follow the grid order, which differs from the direction codes, so an id minus
        // WOIdReliefDir is not a code. The grid has three columns, which puts the positive
        // directions in the first line and the negative ones below them.
        for (int k = 0; k < 6; ++k) {
            auto* button = new wxRadioButton(m_body, WOIdReliefDir + k, labels[k], wxDefaultPosition, wxDefaultSize,
                                             k == 0 ? wxRB_GROUP : 0);
            kit.Keep(WOIdReliefDir + k, button);
            cells->Add(button);
        }
        // Maps a stored code to its button: code 1 is -X, the fourth cell of the grid, hence id
        // 35. OnReliefDir goes the other way with the same list, and both have to be changed
        // together.
        const int idOfCode[6] = {32, 35, 33, 36, 34, 37};
        static_cast<wxRadioButton*>(m_ctrl[idOfCode[std::clamp(s.WO_RDIR, 0, 5)]])->SetValue(true);
        dir->Add(cells, 0, wxTOP | wxBOTTOM, 5);
        m_row[WORowReliefDir] = dir;
        kit.AddRow(dir);
    }
    kit.Radios(WORowSglDbl, WOIdSingle, {wxTRANSLATE("Single sided"), wxTRANSLATE("Double sided")}, s.WO_SGLS ? 0 : 1,
               {1, 2, 1});
    kit.Radios(WORowPosNeg, WOIdPositive, {wxTRANSLATE("Positive"), wxTRANSLATE("Negative")}, s.WO_POS ? 0 : 1,
               {1, 2, 1});
    kit.Row(WORowReliefT, wxTRANSLATE("Relief thickness"), kit.Number(WOIdReliefT, s.WO_RELIEF_T));
    // The setting holds the list index and not the percentage: index 3 is the entry 30%.
    kit.Row(WORowBury, wxTRANSLATE("Bury"),
            kit.Choice(WOIdBury, {"0", "10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%"}, s.WO_BURY, 60,
                       false));
    kit.Row(WORowBaseShape, wxTRANSLATE("Base"), kit.Choice(WOIdBaseShape, kWOShapes, s.WO_BASE_S));
    kit.Row(WORowBaseT, wxTRANSLATE("Base thickness"), kit.Number(WOIdBaseT, s.WO_BASE_T));
    kit.Row(WORowBorderS, wxTRANSLATE("Border size"), kit.Number(WOIdBorderS, s.WO_BORDER_S));
    kit.Row(WORowBorderT, wxTRANSLATE("Border thickness"), kit.Number(WOIdBorderT, s.WO_BORDER_T));
}

void Panel_WO::BuildModuleRows(const CWOControlKit& kit)
{
    const SWOSettings& s = m_s;
    kit.Radios(WORowPlanar, WOIdPlanar, {wxTRANSLATE("Planar cut"), wxTRANSLATE("Natural cut")}, s.WO_PLANE ? 0 : 1,
               {1, 2, 1});
    kit.Radios(WORowPlugDowel, WOIdPlug, {wxTRANSLATE("Plug"), wxTRANSLATE("Dowel")}, s.WO_PLUG ? 0 : 1, {1, 2, 1});
    kit.Radios(WORowTCP, WOIdTCP, {wxTRANSLATE("Terrace"), wxTRANSLATE("Claw"), wxTRANSLATE("Pyramid")},
               std::clamp(s.WO_TCP, 0, 2), {0, 2, 2});
    {
        // These two rows are put together by hand instead of through Row, since their label
        // pointers must be kept: the same fields serve plugs and dowels, and UpdateGUI rewrites
        // the wording.
        wxSizer* made = kit.Labelled(
            WOTr(wxTRANSLATE("Plug shape")),
            kit.Choice(WOIdPlugShape,
                       {wxTRANSLATE("Triangle"), wxTRANSLATE("Square"), wxTRANSLATE("Pentagon"), wxTRANSLATE("Hexagon"),
                        wxTRANSLATE("Octagon"), wxTRANSLATE("Circle"), wxTRANSLATE("D-shape")},
                       s.WO_PLUG_S),
            5, &m_labelPlugShape);
        m_row[WORowPlugShape] = made;
        kit.AddRow(made);
        made = kit.Labelled(WOTr(wxTRANSLATE("Plug depth/w")), kit.Number(WOIdPlugD, s.WO_PLUG_D), 2,
                            &m_labelPlugDepth);
        m_row[WORowPlugD] = made;
        kit.AddRow(made);
    }
    kit.Row(WORowModuleDowel, wxTRANSLATE("Dowel size"), kit.Number(WOIdModuleDowel, s.WO_M_DOWEL));
    kit.Row(WORowPlugTol, wxTRANSLATE("Tolerance"), kit.Number(WOIdPlugTol, s.WO_PLUG_T));
    {
        auto* partNo = new wxCheckBox(m_body, WOIdPartNo, WOTr(wxTRANSLATE("Imprint part number")));
        partNo->SetValue(s.WO_PARTNO);
        kit.Keep(WOIdPartNo, partNo);
        auto* made = new wxBoxSizer(wxHORIZONTAL);
        made->AddStretchSpacer(1);
        made->Add(partNo, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 5);
        made->AddStretchSpacer(1);
        m_row[WORowPartNo] = made;
        kit.AddRow(made);
    }
    // The number is a whole one and is formatted as such, not through ValToStr like the lengths.
    kit.Row(WORowStartNo, wxTRANSLATE("Start number"), kit.Text(WOIdStartNo, wxString::Format("%d", s.WO_STANO)));
    kit.Row(WORowPrefix, wxTRANSLATE("Prefix"), kit.Text(WOIdPrefix, wxString::FromUTF8(s.WO_PREFIX)));
}

// The Spin and Spring methods' rows.
void Panel_WO::BuildSpinRows(const CWOControlKit& kit)
{
    const SWOSettings& s = m_s;
    {
        wxFlexGridSizer* g = kit.Grid(WORowSpinShape, 2, 2, 5, 1);
        kit.GridPair(g, wxTRANSLATE("Spin shape"),
                     kit.Choice(WOIdSpinShape,
                                {wxTRANSLATE("Cylinder"), wxTRANSLATE("Cone"), wxTRANSLATE("Vase"),
                                 wxTRANSLATE("Sphere"), wxTRANSLATE("Spiral")},
                                s.WO_SPS));
        kit.GridPair(g, wxTRANSLATE("Repeat"), kit.Spin(WOIdRepeat, 1, 36, s.WO_RPT));
        kit.AddRow(g);
    }
    // The four directions are shown untranslated. Their order gives the stored value, 0 for +X up
    // to 3 for -Y, and OnSpOrient reads it back in the same order.
    kit.Radios(WORowSpinOri, WOIdSpinOri, {"+X", "-X", "+Y", "-Y"}, std::clamp(s.WO_ORI, 0, 3), {0, 1, 1, 1}, false);
    kit.Row(WORowSphereAngle, wxTRANSLATE("Sphere angle (deg)"), kit.Number(WOIdSphereAngle, s.WO_SPH));
    kit.Row(WORowInnerD, wxTRANSLATE("Inner diameter"), kit.Number(WOIdInnerD, s.WO_MID));
    {
        wxFlexGridSizer* g = kit.Grid(WORowConeD, 2, 2, 5, 1);
        kit.GridPair(g, wxTRANSLATE("Top diameter"), kit.Number(WOIdTopD, s.WO_CTD));
        kit.GridPair(g, wxTRANSLATE("Bottom diameter"), kit.Number(WOIdBottomD, s.WO_CBD));
        kit.AddRow(g);
    }
    kit.Row(WORowKnotCount, wxTRANSLATE("Control points"), kit.Spin(WOIdKnotCount, 3, 7, s.WO_KNOT));
    {
        // All seven text and slider pairs are made whatever the current count is; UpdateGUI shows
        // as many as are in use. Changing the count therefore needs no new controls, and the
        // values of hidden points remain in the settings.
        m_knotGrid = kit.Grid(WORowKnots, 2, 3, 5, 1);
        for (int k = 0; k < 7; ++k) {
            // A point has two controls for one value: the text shows it as it is and the slider in
            // hundredths, so that position 50 is read back as 0.5. Whichever of them is moved, its
            // handler has to update the other.
            m_knotGrid->Add(kit.Text(WOIdKnotText + k, ValToStr(s.WO_TKT[k]), 40), 0, wxALIGN_CENTER);
            m_knotGrid->Add(kit.Keep(WOIdKnotSlider + k, new wxSlider(m_body, WOIdKnotSlider + k,
                                                                      WOKnotSlider(s.WO_TKT[k]), 1, 100)),
                            1, wxEXPAND);
        }
        kit.AddRow(m_knotGrid);
    }
    kit.Row(WORowArcAngle, wxTRANSLATE("Arc angle (deg)"), kit.Number(WOIdArcAngle, s.WO_ARA));
    kit.Row(WORowSpinSep, wxTRANSLATE("Separation"), kit.Number(WOIdSpinSep, s.WO_SEP));
    {
        wxFlexGridSizer* g = kit.Grid(WORowSpinThick, 2, 2, 5, 1);
        kit.GridPair(g, wxTRANSLATE("Model thickness"), kit.Number(WOIdModelT, s.WO_MT));
        kit.GridPair(g, wxTRANSLATE("Cap line"), kit.Spin(WOIdCapLine, 0, 20, s.WO_SC));
        kit.GridPair(g, wxTRANSLATE("Cap thickness"), kit.Number(WOIdCapT, s.WO_SCT));
        kit.GridPair(g, wxTRANSLATE("Base line"), kit.Spin(WOIdBaseLine, 0, 20, s.WO_SB));
        kit.GridPair(g, wxTRANSLATE("Base thickness"), kit.Number(WOIdSpinBaseT, s.WO_SBT));
        kit.AddRow(g);
    }
    {
        wxFlexGridSizer* g = kit.Grid(WORowSpring, 2, 2, 5, 1);
        kit.GridPair(g, wxTRANSLATE("Layer width"), kit.Number(WOIdLayerW, s.WO_SGW));
        kit.GridPair(g, wxTRANSLATE("Thickness"), kit.Number(WOIdSpringT, s.WO_SGT));
        kit.GridPair(g, wxTRANSLATE("Separation"), kit.Number(WOIdSpringSep, s.WO_SGS));
        kit.AddRow(g);
    }
}

void Panel_WO::BuildWaveRows(const CWOControlKit& kit)
{
    const SWOSettings& s = m_s;
    {
        auto* made = new wxBoxSizer(wxHORIZONTAL);
        made->Add(new wxStaticText(m_body, wxID_ANY, WOTr(wxTRANSLATE("Oscillate in"))), 0,
                  wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
        made->AddStretchSpacer(1);
        auto* osc = new wxChoice(m_body, WOIdOscillate, wxDefaultPosition, wxSize(100, -1));
        for (const char* item : {"X", "Y", "Z"})
            osc->Append(item);
        osc->Append(WOTr(wxTRANSLATE("Source")));
        osc->SetSelection(s.WO_WOD);
        kit.Keep(WOIdOscillate, WideEnough(osc, 100));
        made->Add(osc, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        m_row[WORowOscillate] = made;
        kit.AddRow(made);
    }
    kit.Row(WORowSourceCount, wxTRANSLATE("Number of source"), kit.Spin(WOIdSourceCount, 1, 4, s.WO_WSRC));
    // The setting counts sources from 0 and the control from 1, so a stored 0 shows as 1. The
    // upper limit is at least 1 to keep the range valid for a source count below that.
    kit.Row(WORowSourceActive, wxTRANSLATE("Adjust source"),
            kit.Spin(WOIdSourceActive, 1, std::max(1, s.WO_WSRC), s.WO_WSACT + 1));
    wxFlexGridSizer* g = kit.Grid(WORowSourcePos, 3, 2, 5, 2);
    const char* axes[3] = {"X", "Y", "Z"};
    // Each source has its own position, amplitude, attenuation and wavelength, with room for four
    // of them. The clamp keeps the index inside those arrays.
    const int a = std::clamp(s.WO_WSACT, 0, 3);
    for (int k = 0; k < 3; ++k) {
        g->Add(new wxStaticText(m_body, wxID_ANY, axes[k]), 0, wxALIGN_CENTER_VERTICAL);
        m_waveReadout[k] = kit.Readout(ValToStr(s.WO_WS[a][k]), 30);
        g->Add(m_waveReadout[k], 0, wxALIGN_CENTER_VERTICAL);
        auto* slider = new wxSlider(m_body, WOIdSourceX + k, WOSourceSlider(s.WO_WS[a][k]), 0, 200,
                                    wxDefaultPosition, wxSize(60, -1));
        slider->SetPageSize(10);
        g->Add(kit.Keep(WOIdSourceX + k, slider), 1, wxEXPAND);
    }
    kit.AddRow(g);
    g = kit.Grid(WORowWaveParams, 3, 2, 5, 2);
    const char* names[4] = {wxTRANSLATE("Amplitude"), wxTRANSLATE("Attenuation"), wxTRANSLATE("Wavelength"),
                            wxTRANSLATE("Phase")};
    // Each line holds the slider's first position, minimum and maximum; the wavelength slider, for
    // one, runs from 1 to 20. The first position is a placeholder within the range and is replaced
    // by the one for the stored value just below.
    const int created[4][3] = {{1, 1, 10}, {0, 0, 10}, {10, 1, 20}, {0, 0, 35}};
    // Phase is a single value for all sources, while the other three are taken from the source
    // being adjusted.
    const float values[4] = {s.WO_AMP[a], s.WO_ATT[a], s.WO_WL[a], s.WO_PHASE};
    for (int k = 0; k < 4; ++k) {
        auto* slider = new wxSlider(m_body, WOIdAmplitude + k, created[k][0], created[k][1], created[k][2],
                                    wxDefaultPosition, wxSize(60, -1));
        const int position = WOWaveSlider(k, values[k]);
        slider->SetValue(position);
        g->Add(new wxStaticText(m_body, wxID_ANY, WOTr(names[k])), 0, wxALIGN_CENTER_VERTICAL);
        // The read-outs of the wave rows share one array: 0 to 2 are the X, Y and Z of the source,
        // 3 to 6 the four parameters. These four show the slider position and not the value behind
        // it.
        m_waveReadout[3 + k] = kit.Readout(wxString::Format("%d", position), 20);
        g->Add(m_waveReadout[3 + k], 0, wxALIGN_CENTER_VERTICAL);
        g->Add(kit.Keep(WOIdAmplitude + k, slider), 1, wxEXPAND);
    }
    kit.AddRow(g);
}

// The clearance, light socket and wire rows, then nesting; the Output group ends here.
void Panel_WO::BuildSocketAndNestingRows(const CWOControlKit& kit)
{
    const SWOSettings& s = m_s;
    kit.Row(WORowClearance, wxTRANSLATE("Boundary clearance"), kit.Number(WOIdClearance, s.WO_BCL));
    {
        auto* socket = new wxCheckBox(m_body, WOIdSocket, WOTr(wxTRANSLATE("Base light socket")));
        socket->SetValue(s.WO_BASE);
        kit.Keep(WOIdSocket, socket);
        auto* made = new wxBoxSizer(wxHORIZONTAL);
        made->AddStretchSpacer(1);
        made->Add(socket, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 5);
        made->AddStretchSpacer(1);
        m_row[WORowSocket] = made;
        kit.AddRow(made);
    }
    kit.Row(WORowSocketW, wxTRANSLATE("Socket width"), kit.Number(WOIdSocketW, s.WO_BASEW));
    kit.Row(WORowSocketH, wxTRANSLATE("Socket height"), kit.Number(WOIdSocketH, s.WO_BASEH));
    kit.Row(WORowWireT, wxTRANSLATE("Wire thickness"), kit.Spin(WOIdWireT, 1, 5, s.WO_WIRET));
    {
        auto* made = new wxBoxSizer(wxHORIZONTAL);
        made->Add(new wxStaticText(m_body, wxID_ANY, WOTr(wxTRANSLATE("Nesting"))), 0, wxALIGN_CENTER_VERTICAL);
        made->AddStretchSpacer(1);
        made->Add(kit.Choice(WOIdNesting, {wxTRANSLATE("Balanced"), wxTRANSLATE("Compact"), wxTRANSLATE("Ordered")},
                             s.WO_NESTING),
                  0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 5);
        m_row[WORowNesting] = made;
        kit.AddRow(made);
    }
    kit.Separator();
}

void Panel_WO::BuildMeasureRows(const CWOControlKit& kit)
{
    kit.Heading(wxTRANSLATE("Measure"), wxBOTTOM);
    const char* names[4] = {wxTRANSLATE("Parts"), wxTRANSLATE("Machine time"), wxTRANSLATE("Assembly time"),
                            wxTRANSLATE("Total time")};
    auto* measure = new wxBoxSizer(wxVERTICAL);
    for (int k = 0; k < 4; ++k) {
        // The values start empty. ShowMeasure fills them after each draw and once more after an
        // export.
        m_info[k] = kit.Readout(wxEmptyString, 60);
        measure->Add(kit.Labelled(WOTr(names[k]), m_info[k], 0), 0, wxEXPAND | wxTOP | wxBOTTOM, 2);
    }
    m_sizer->Add(measure, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    m_row[WORowMeasure] = measure;
    const char* sizes[3] = {wxTRANSLATE("Relief size X"), wxTRANSLATE("Relief size Y"), wxTRANSLATE("Relief size Z")};
    auto* relief = new wxBoxSizer(wxVERTICAL);
    for (int k = 0; k < 3; ++k) {
        // Draw writes these three only when the preview reports a relief size, so the texts of an
        // earlier relief stay in place under other methods.
        m_reliefSize[k] = kit.Readout(wxEmptyString, 60);
        relief->Add(kit.Labelled(WOTr(sizes[k]), m_reliefSize[k], 0), 0, wxEXPAND | wxTOP | wxBOTTOM, 2);
    }
    m_sizer->Add(relief, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    m_row[WORowReliefSize] = relief;
    kit.Separator();
}

void Panel_WO::BuildButtons()
{
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // Both buttons use the stock ids and are made directly instead of through Keep, as those ids
    // are not indices into m_ctrl. The export button is remembered in m_ok, because UpdateGUI and
    // Draw switch it on and off.
    auto* ok = new wxButton(m_body, wxID_OK, WOTr(wxTRANSLATE("Export parts")));
    ok->SetDefault();
    m_ok = ok;
    buttons->AddStretchSpacer(1);
    buttons->Add(ok, 0, wxALIGN_CENTER | wxALL, 5);
    buttons->AddStretchSpacer(1);
    buttons->Add(new wxButton(m_body, wxID_CANCEL, WOTr(wxTRANSLATE("&Close"))), 0, wxALIGN_CENTER | wxALL, 5);
    buttons->AddStretchSpacer(1);
    m_sizer->Add(buttons, 0, wxEXPAND);
}

// The controls' enabled states as the settings leave them.
void Panel_WO::ApplyEnabling()
{
    const SWOSettings& s = m_s;
    // 35 to 37 are the buttons -X, -Y and -Z. They can be chosen only for a single-sided relief;
    // OnSglDbl applies the same rule when the choice changes.
    for (int id : {35, 36, 37})
        Enable(id, s.WO_SGLS);
    ApplyReliefBaseRule();
    // The relief rule just applied may have switched the clearance field off, but that rule
    // concerns the Relief method alone. Under any other method the field is switched on again, so
    // this has to follow ApplyReliefBaseRule.
    if (s.WO_METHOD != WO_Relief)
        Enable(WOIdClearance, true);
    // A cap or base thickness can be edited only while its line count is above 0. OnSpinCap and
    // OnSpinBase repeat the rule for their own field.
    Enable(WOIdCapT, s.WO_SC > 0);
    Enable(WOIdSpinBaseT, s.WO_SB > 0);
}

void Panel_WO::Retranslate()
{
    // The read-outs the last draw and the sliders wrote are kept; every other text is made anew.
    wxString info[4], relief[3], wave[7];
    // The texts are copied out first, because rebuilding gives the panel new read-outs: the
    // measures and relief sizes would come up empty until the next draw.
    for (int k = 0; k < 4; ++k)
        info[k] = m_info[k]->GetLabel();
    for (int k = 0; k < 3; ++k)
        relief[k] = m_reliefSize[k]->GetLabel();
    for (int k = 0; k < 7; ++k)
        wave[k] = m_waveReadout[k]->GetLabel();
    // Painting is held from here to Thaw, so the panel does not flicker through the half-built
    // state. Each Freeze needs its Thaw on every way out.
    Freeze();
    RemakeControls(m_body, [this] {
        // Both tables are emptied before the rebuild, so no entry can go on pointing at a control
        // or row of the previous build.
        std::fill(std::begin(m_ctrl), std::end(m_ctrl), nullptr);
        std::fill(std::begin(m_row), std::end(m_row), nullptr);
        BuildControls();
    });
    for (int k = 0; k < 4; ++k)
        m_info[k]->SetLabel(info[k]);
    for (int k = 0; k < 3; ++k)
        m_reliefSize[k]->SetLabel(relief[k]);
    for (int k = 0; k < 7; ++k)
        m_waveReadout[k]->SetLabel(wave[k]);
    // New rows start out visible and with the plug wording, so visibility and labels are applied
    // again for the current method. No draw is needed, since the settings have not changed.
    UpdateGUI();
    Thaw();
}

Panel_WO::~Panel_WO() = default;

// ---- small helpers ----

bool Panel_WO::ReadSetting()
{
    return ReadWOSettings(SettingFilePath(), &m_s);
}

void Panel_WO::SaveSetting() const
{
    SaveWOSettings(SettingFilePath(), m_s);
}

wxString Panel_WO::ValToStr(double x) const { return wxString::FromUTF8(WOValToStr(x)); }
wxString Panel_WO::ValToStr(float x) const { return wxString::FromUTF8(WOValToStr(x)); }

void Panel_WO::SetText(int id, const wxString& text)
{
    // ChangeValue is used instead of SetValue since it sends no text event, so a handler can write
    // fields freely. An id without a text field is ignored, because the cast gives null for it.
    if (auto* field = wxDynamicCast(Control(id), wxTextCtrl))
        field->ChangeValue(text);
}

wxString Panel_WO::Text(int id) const
{
    const auto* field = wxDynamicCast(Control(id), wxTextCtrl);
    return field ? field->GetValue() : wxString();
}

bool Panel_WO::Radio(int id) const
{
    const auto* button = wxDynamicCast(Control(id), wxRadioButton);
    return button && button->GetValue();
}

int Panel_WO::SpinValue(int id) const
{
    const auto* spin = wxDynamicCast(Control(id), wxSpinCtrl);
    return spin ? spin->GetValue() : 0;
}

int Panel_WO::Selection(int id) const
{
    // Gives -1 both when nothing is selected and when the id is not a choice. Callers handle it in
    // one of two ways: they raise it to 0 with std::max, or they return without a change.
    const auto* choice = wxDynamicCast(Control(id), wxChoice);
    return choice ? choice->GetSelection() : -1;
}

void Panel_WO::SetSlider(int id, int value)
{
    if (auto* slider = wxDynamicCast(Control(id), wxSlider))
        slider->SetValue(value);
}

void Panel_WO::Enable(int id, bool enable)
{
    if (wxWindow* w = Control(id))
        w->Enable(enable);
}

// Bundles the ways in which the calculation code can speak to the user: a message box, a line on
// the canvas and plain translation. The first two callbacks hold this panel, so the report must
// not be kept longer than the panel lives.
QOR::SWOReport Panel_WO::Report()
{
    SWOReport report;
    report.box = [this](const std::string& text) { Inform(WOTr(text.c_str())); };
    report.canvas = [this](const std::string& text) {
        if (text.empty())
            m_frame->SetMessage(wxString());
        else
            m_frame->SetMessageSource([text] { return WOTr(text.c_str()); });
    };
    report.translate = [](const std::string& text) { return WOTr(text.c_str()).utf8_string(); };
    return report;
}

void Panel_WO::Inform(const wxString& text)
{
    // Without an application object there is no menu table to read, so a fixed caption takes its
    // place.
    const wxString caption = m_nebApp ? MenuTextPlain(m_nebApp->m_Text[kWOTextWexlo]) : wxString("Wexlo");
    ShellMessageBox(text, caption, wxOK | wxICON_INFORMATION, this);
}

// This is a working copy: WOTextEnter may change it, and OnTextEnter then writes the model scale
// and the low-poly ratio back. The extents and the model size go in the one direction only.
SWOPanelNumbers Panel_WO::Numbers() const
{
    SWOPanelNumbers n;
    n.modelScale = m_model.modelScale;
    n.modelSize = m_modelSize;
    for (int a = 0; a < 3; ++a)
        n.extent[a] = m_extent[a];
    n.lowPoly = m_model.lowPolyRatio;
    return n;
}

void Panel_WO::ShowSizes()
{
    // With an extent of 2 and a scale of 1.5 the field shows 3. The three size fields must have
    // consecutive ids, since they are reached by adding the axis number.
    const float scale = float(m_model.modelScale);
    for (int a = 0; a < 3; ++a)
        SetText(WOIdSizeX + a, ValToStr(m_extent[a] * scale));
}

void Panel_WO::ApplyReliefBaseRule()
{
    // Thickness 0 means that there is no base. A positive relief without one has the base shape,
    // both border fields and the clearance off; with a base all four are on. A negative relief
    // keeps the shape and the clearance on whatever the thickness, and its border fields are off.
    const bool base = m_s.WO_BASE_T > 0;
    Enable(WOIdBaseShape, !m_s.WO_POS || base);
    Enable(WOIdBorderS, m_s.WO_POS && base);
    Enable(WOIdBorderT, m_s.WO_POS && base);
    Enable(WOIdClearance, !m_s.WO_POS || base);
}

// ---- visibility ----

void Panel_WO::UpdateGUI()
{
    // Visibility is decided from the settings in one place, so a handler must store its value in
    // m_s before it calls this.
    const SWOVisibility v = WOVisibleRows(m_s);
    for (int r = 0; r < WORowCount; ++r)
        if (m_row[r])
            m_sizer->Show(m_row[r], v.row[r], true);
    // Has to follow the loop above: showing the printer box shows all lines in it, and only then
    // can the ones that do not fit the bed shape be hidden again.
    if (v.setPrinterItems) {
        m_printerBox->Show(m_bedDiameterRow, v.bedDiameter, true);
        m_printerBox->Show(m_printXRow, v.printXY, true);
        m_printerBox->Show(m_printYRow, v.printXY, true);
    }
    // As with the printer box, showing the grid brings back all seven pairs, so the surplus ones
    // are hidden afterwards. With a count of 4, pairs 0 to 3 stay.
    if (v.row[WORowKnots])
        for (int k = 0; k < 7; ++k) {
            m_knotGrid->Show(Control(WOIdKnotText + k), k < v.knotRows);
            m_knotGrid->Show(Control(WOIdKnotSlider + k), k < v.knotRows);
        }
    m_labelPlugDepth->SetLabel(v.plugLabels ? _("Plug depth/w") : _("Dowel depth/w"));
    m_labelPlugShape->SetLabel(v.plugLabels ? _("Plug shape") : _("Dowel shape"));
    // For Module and Wireframe, Draw sets this button again from the result of the preview.
    // Handlers therefore call UpdateGUI first and Draw second; the other way round, the result
    // would be overwritten.
    m_ok->Enable(v.exportEnabled);

    CNEBFrame::FitSidePanel(this, m_sizer, m_splitter);
}

// Brings the sliders and read-outs over to the source now being adjusted and changes no setting.
// Phase is left out, as it does not depend on the source; that is why the second loop stops at
// three.
void Panel_WO::UpdateWSAct()
{
    const int a = std::clamp(m_s.WO_WSACT, 0, 3);
    for (int k = 0; k < 3; ++k) {
        m_waveReadout[k]->SetLabel(ValToStr(m_s.WO_WS[a][k]));
        SetSlider(WOIdSourceX + k, WOSourceSlider(m_s.WO_WS[a][k]));
    }
    const float values[3] = {m_s.WO_AMP[a], m_s.WO_ATT[a], m_s.WO_WL[a]};
    for (int k = 0; k < 3; ++k) {
        const int position = WOWaveSlider(k, values[k]);
        SetSlider(WOIdAmplitude + k, position);
        m_waveReadout[3 + k]->SetLabel(wxString::Format("%d", position));
    }
}

// ---- the preview ----

void Panel_WO::Draw()
{
    ++m_drawCount;
    // Marks the preview as up to date before the work begins. A draw that SliderDraw has queued
    // finds this flag cleared and skips itself, while a slider step that comes in later sets it
    // again.
    m_previewStale = false;
    // Every draw writes the settings file, so handlers that end in Draw need not save. Those that
    // change a setting without drawing, such as OnTextSize and OnNest, save for themselves.
    SaveSetting();
    // The preview is written into the frame's own document, which must not count as an edit by the
    // user. The flag is read before anything is touched and put back as the last step.
    const bool modified = m_frame->IsModified();
    CNebFile* doc = &m_frame->m_NebFile;
    if (m_frame->m_pView)
        m_frame->m_pView->MakeCurrent();
    const SWODrawn drawn = WODrawPreview(m_s, &m_model, doc, Report());
    const int method = m_s.WO_METHOD;
    // For these two methods it is known only after the preview has been computed whether there is
    // something to export, so the answer of UpdateGUI is replaced here.
    if (method == WO_Module || method == WO_Wireframe)
        m_ok->Enable(drawn.exportEnabled);
    ShowMeasure();
    if (drawn.hasReliefSize)
        for (int k = 0; k < 3; ++k)
            m_reliefSize[k]->SetLabel(wxString::FromUTF8(drawn.reliefSize.text[k]));
    // The document is finished before SynScene passes it on to the display; changes made after
    // that call would not be part of this update.
    WOFinishDocument(m_s, m_model, doc);
    m_frame->SynScene();
    m_frame->UpdateDisp(0);
    m_frame->SetModified(modified);
}

void Panel_WO::ShowMeasure()
{
    const std::string* info[4] = {&m_model.info.parts, &m_model.info.machineTime, &m_model.info.assemblyTime,
                                  &m_model.info.totalTime};
    for (int k = 0; k < 4; ++k)
        m_info[k]->SetLabel(wxString::FromUTF8(*info[k]));
}

wxString Panel_WO::MeasureText(int k) const
{
    // An index outside 0 to 3, or a read-out that has not been built yet, gives an empty text.
    return k >= 0 && k < 4 && m_info[k] ? m_info[k]->GetLabel() : wxString();
}

void Panel_WO::DrawMesh(const CMesh<float>& mesh)
{
    WOShowMesh(mesh, float(m_model.modelScale), &m_frame->m_NebFile);
}

void Panel_WO::RestoreDisplay()
{
    const bool modified = m_frame->IsModified();
    // The scale goes back to 1 along with the mesh, so the figure left behind has its original
    // size and not the one typed in the panel. Auto limits are turned on for all three axes, and
    // the modified flag is kept as in Draw.
    m_model.modelScale = 1.0;
    WOShowMesh(m_model.mesh, 1.0f, &m_frame->m_NebFile);
    for (int a = 0; a < 3; ++a)
        m_frame->m_NebFile.EnableAutoLimit(a, true);
    m_frame->SynScene();
    m_frame->SetMessage(wxString());
    m_frame->UpdateDisp(0);
    m_frame->SetModified(modified);
}

void Panel_WO::SetAxisSize(int axis, float size, float* a, float* b)
{
    // One size sets the scale of the whole model, so its proportions are kept. With extents 2, 4
    // and 6, typing 3 for X gives scale 1.5 and returns 6 and 9 for the other two. An axis of
    // extent 0 cannot give a ratio, and the scale is then 1.
    const float e = m_extent[axis];
    const float scale = e == 0 ? 1.0f : size / e;
    m_model.modelScale = double(scale);
    // For each axis, the two others in ascending order; this decides which size ends up in a and
    // which in b.
    const int other[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    *a = m_extent[other[axis][0]] * scale;
    *b = m_extent[other[axis][1]] * scale;
}

void Panel_WO::SetX(float size, float* a, float* b) { SetAxisSize(0, size, a, b); }
void Panel_WO::SetY(float size, float* a, float* b) { SetAxisSize(1, size, a, b); }
void Panel_WO::SetZ(float size, float* a, float* b) { SetAxisSize(2, size, a, b); }

// ---- method, unit and typed values ----

void Panel_WO::OnMethod(wxCommandEvent&)
{
    m_s.WO_METHOD = std::max(0, Selection(WOIdMethod));
    m_frame->SetMessage(wxString());
    // The question is asked before any of the method's preparation, so a refusal of the long
    // computation costs nothing.
    if (WOAsksDownsizing(m_s, m_model.modelScale, m_modelSize)) {
        const wxString caption = m_nebApp ? MenuTextPlain(m_nebApp->m_Text[kWOTextWexlo]) : wxString("Wexlo");
        const int answer =
            ShellMessageBox(_("Excessive processing time needed.\n\nThe model is huge compared to the sheet "
                              "size.\n\nWould you like to downsize it?"),
                            caption, wxYES_NO | wxICON_QUESTION, this);
        if (answer == wxYES) {
            // Selecting from code sends no event, so a new method event is queued by hand. It runs
            // this handler again with Null selected, and until then nothing is prepared or drawn
            // for the method that was turned down.
            static_cast<wxChoice*>(Control(WOIdMethod))->SetSelection(WO_Null);
            wxCommandEvent again(wxEVT_CHOICE, WOIdMethod);
            again.SetEventObject(this);
            wxQueueEvent(this, again.Clone());
            return;
        }
    }
    // Has to be noted before WOPrepareMethod, which may fill in the faces. If they were missing,
    // the low-poly ratio may have changed during the preparation, and its field is written again.
    const bool plateFacesMissing = m_s.WO_METHOD == WO_Plate && m_model.plateFaces.empty();
    WOPrepareMethod(m_s, &m_model, Report());
    if (plateFacesMissing)
        SetText(WOIdLowPoly, ValToStr(m_model.lowPolyRatio));
    // The function may adjust a tolerance in the settings and returns the id of the field that
    // shows it, so only that field is rewritten; any other result leaves both alone.
    const int tolerance = WOMethodTolerance(&m_s);
    if (tolerance == WOIdSlotTol)
        SetText(tolerance, ValToStr(m_s.WO_SLOT_T));
    else if (tolerance == WOIdPlugTol)
        SetText(tolerance, ValToStr(m_s.WO_PLUG_T));
    const bool wireframe = m_s.WO_METHOD == WO_Wireframe;
    int* layers[3] = {&m_s.WO_X_LAYER, &m_s.WO_Y_LAYER, &m_s.WO_Z_LAYER};
    for (int k = 0; k < 3; ++k) {
        auto* spin = static_cast<wxSpinCtrl*>(Control(WOIdLayerX + k));
        // Wireframe accepts 0 layers in a direction and every other method needs at least 1. A
        // stored 0 is therefore raised to 1 in the settings too, not just in the control, and it
        // stays 1 on a return to Wireframe.
        spin->SetRange(wireframe ? 0 : 1, spin->GetMax());
        if (!wireframe && *layers[k] < 1)
            *layers[k] = 1;
        spin->SetValue(*layers[k]);
    }
    UpdateGUI();
    Draw();
}

void Panel_WO::OnUnit(wxCommandEvent&)
{
    // The function converts the stored lengths and returns the factor for the model. With a factor
    // of 10 and a scale of 1, an extent of 2 is shown as 20 afterwards. Since the factor
    // multiplies the present scale, a size typed earlier is carried along.
    const double d = ChangeWOUnit(&m_s, Selection(WOIdUnit));
    m_model.modelScale *= d;
    ShowSizes();
    // Each entry pairs a field id with a pointer to its member in the settings, so a length
    // missing from that list would keep showing its old number.
    for (const SWOLength& length : WOUnitLengths())
        SetText(length.id, ValToStr(m_s.*length.member));
    Draw();
}

void Panel_WO::OnTextEnter(wxCommandEvent& event)
{
    // WOTextEnter does the reading and checking on m_s and on a copy of the panel's numbers,
    // fetching texts through the callback. It touches no control itself; what is to be shown,
    // recomputed or refused comes back in the pass and is carried out below.
    SWOPanelNumbers numbers = Numbers();
    const SWOCascade pass =
        WOTextEnter(&m_s, &numbers, event.GetId(), [this](int id) { return std::string(Text(id).utf8_str()); });
    m_model.modelScale = numbers.modelScale;
    m_model.lowPolyRatio = numbers.lowPoly;
    for (const SWOCascade::SWrite& write : pass.writes)
        SetText(write.id, wxString::FromUTF8(write.text));
    for (const auto& [k, position] : pass.knotSliders)
        SetSlider(WOIdKnotSlider + k, position);
    // The plate mesh is rebuilt after the new ratio has gone into the model, and the field is then
    // written again because the calculation may settle on a different ratio.
    if (pass.plateMesh) {
        CalcPlateMesh(&m_model, false, Report());
        SetText(WOIdLowPoly, ValToStr(m_model.lowPolyRatio));
    }
    if (pass.reliefEnable)
        ApplyReliefBaseRule();
    // A refused value ends the handler with a message and no draw. The field texts listed in the
    // pass have been written by then, so the panel shows what was decided when the message
    // appears.
    if (pass.rejected >= 0) {
        Inform(WOTr(pass.message.c_str()));
        return;
    }
    if (pass.draw)
        Draw();
}

// ---- control handlers ----

void Panel_WO::OnBedShape(wxCommandEvent&)
{
    m_s.WO_PRINTER_BEDS = std::max(0, Selection(WOIdBed));
    UpdateGUI();
    Draw();
}

void Panel_WO::OnStackDir(wxCommandEvent&)
{
    // The last direction is taken when neither of the first two buttons is set, so exactly one of
    // 0, 1 and 2 is stored in every case.
    m_s.WO_SDIR = Radio(WOIdStackDirX) ? 0 : Radio(WOIdStackDirX + 1) ? 1 : 2;
    Draw();
}

void Panel_WO::OnFrmShape(wxCommandEvent&)
{
    m_s.WO_FRMSHAPE = std::max(0, Selection(WOIdFrame));
    Draw();
}

void Panel_WO::OnOrtRad(wxCommandEvent&)
{
    // The id range covers both buttons of the pair. Leaving when the setting already has this
    // value saves a layout and a draw; the other two-button handlers do the same.
    if (Radio(WOIdOrt) == m_s.WO_ORT)
        return;
    m_s.WO_ORT = Radio(WOIdOrt);
    UpdateGUI();
    Draw();
}

void Panel_WO::OnLayerX(wxSpinEvent&)
{
    // No check is needed here, because the control's range already has the lower limit that
    // OnMethod chose for the current method.
    m_s.WO_X_LAYER = SpinValue(WOIdLayerX);
    Draw();
}

void Panel_WO::OnLayerY(wxSpinEvent&)
{
    m_s.WO_Y_LAYER = SpinValue(WOIdLayerY);
    Draw();
}

void Panel_WO::OnLayerZ(wxSpinEvent&)
{
    m_s.WO_Z_LAYER = SpinValue(WOIdLayerZ);
    Draw();
}

void Panel_WO::OnTilt(wxSpinEvent&)
{
    m_s.WO_TILT = SpinValue(WOIdTilt);
    Draw();
}

void Panel_WO::OnTextSize(wxSpinEvent&)
{
    // Position 5 becomes 0.05, the reverse of the factor 100 used when the control was made.
    m_s.WO_TXTSIZE = float(SpinValue(WOIdTextSize)) * 0.01f;
    CNebFile& doc = m_frame->m_NebFile;
    // Set3DTextSize is applied to the selected figure, so the selection walks through all of them
    // and is put back at the end. Without that, a change of text size would leave the last figure
    // selected.
    const int selected = doc.GetSel();
    for (int i = 0; i < doc.NebCount(); ++i) {
        doc.SetSel(i);
        doc.Set3DTextSize(m_s.WO_TXTSIZE);
    }
    doc.SetSel(selected);
    const bool modified = m_frame->IsModified();
    // The figures are changed in place and the display is refreshed without a call to Draw, so the
    // method is not computed again. For that reason the modified flag and the saving are handled
    // here as well.
    m_frame->SynScene();
    m_frame->UpdateDisp(0);
    m_frame->SetModified(modified);
    SaveSetting();
}

void Panel_WO::OnMold(wxCommandEvent&)
{
    m_s.WO_MOLD = static_cast<wxCheckBox*>(Control(WOIdMold))->GetValue();
    Draw();
}

void Panel_WO::OnReliefDir(wxCommandEvent&)
{
    // Tested in the order +X, -X, +Y, -Y, +Z; none of them is -Z.
    const int idOfCode[5] = {32, 35, 33, 36, 34};
    // Code 5, which is -Z, is the starting value and remains if none of the five tested buttons is
    // set.
    int code = 5;
    for (int k = 0; k < 5; ++k)
        if (Radio(idOfCode[k])) {
            code = k;
            break;
        }
    m_s.WO_RDIR = code;
    const SWOReport report = Report();
    // The second map is computed only when the first calculation reports success. The preview is
    // drawn in either case.
    if (CalcReliefODmap(m_s, &m_model, report))
        CalcReliefPDmap(m_s, &m_model, report);
    Draw();
}

void Panel_WO::OnSglDbl(wxCommandEvent&)
{
    const bool single = Radio(WOIdSingle);
    if (single == m_s.WO_SGLS)
        return;
    m_s.WO_SGLS = single;
    for (int id : {35, 36, 37})
        Enable(id, single);
    // Only the change to double sided computes the maps again at this point; the change back to
    // single sided goes straight to the draw.
    if (!single) {
        const SWOReport report = Report();
        if (CalcReliefODmap(m_s, &m_model, report))
            CalcReliefPDmap(m_s, &m_model, report);
    }
    Draw();
}

void Panel_WO::OnPosNeg(wxCommandEvent&)
{
    const bool positive = Radio(WOIdPositive);
    // Here the early return does more than save a draw: InvertReliefPDmap must run once per real
    // change between positive and negative, so it cannot be called for a repeated choice.
    if (positive == m_s.WO_POS)
        return;
    m_s.WO_POS = positive;
    ApplyReliefBaseRule();
    InvertReliefPDmap(m_s, &m_model);
    UpdateGUI();
    Draw();
}

void Panel_WO::OnBury(wxCommandEvent&)
{
    m_s.WO_BURY = std::max(0, Selection(WOIdBury));
    // The bury setting enters with the second relief step, so CalcReliefODmap is not repeated here
    // as it is for a new direction.
    CalcReliefPDmap(m_s, &m_model, Report());
    Draw();
}

void Panel_WO::OnBaseShape(wxCommandEvent&)
{
    m_s.WO_BASE_S = std::max(0, Selection(WOIdBaseShape));
    Draw();
}

void Panel_WO::OnPlaneQG(wxCommandEvent&)
{
    if (Radio(WOIdPlanar) == m_s.WO_PLANE)
        return;
    m_s.WO_PLANE = Radio(WOIdPlanar);
    UpdateGUI();
    Draw();
}

void Panel_WO::OnPlugDowel(wxCommandEvent&)
{
    if (Radio(WOIdPlug) == m_s.WO_PLUG)
        return;
    m_s.WO_PLUG = Radio(WOIdPlug);
    UpdateGUI();
    Draw();
}

void Panel_WO::OnTCP(wxCommandEvent&)
{
    for (int k = 0; k < 3; ++k)
        if (Radio(WOIdTCP + k)) {
            m_s.WO_TCP = k;
            break;
        }
    Draw();
}

void Panel_WO::OnPlugShape(wxCommandEvent&)
{
    const int selection = Selection(WOIdPlugShape);
    // A missing or repeated selection changes nothing, so the preview is not computed again for
    // the same shape.
    if (selection < 0 || selection == m_s.WO_PLUG_S)
        return;
    m_s.WO_PLUG_S = selection;
    Draw();
}

void Panel_WO::OnPartNo(wxCommandEvent&)
{
    m_s.WO_PARTNO = static_cast<wxCheckBox*>(Control(WOIdPartNo))->GetValue();
    UpdateGUI();
    Draw();
}

void Panel_WO::OnSpinShape(wxCommandEvent&)
{
    m_s.WO_SPS = std::max(0, Selection(WOIdSpinShape));
    UpdateGUI();
    Draw();
}

void Panel_WO::OnSpRepeat(wxSpinEvent&)
{
    m_s.WO_RPT = SpinValue(WOIdRepeat);
    Draw();
}

void Panel_WO::OnSpOrient(wxCommandEvent&)
{
    m_s.WO_ORI = Radio(WOIdSpinOri) ? 0 : Radio(WOIdSpinOri + 1) ? 1 : Radio(WOIdSpinOri + 2) ? 2 : 3;
    Draw();
}

void Panel_WO::OnSpKnot(wxSpinEvent&)
{
    m_s.WO_KNOT = SpinValue(WOIdKnotCount);
    // The count decides how many of the text and slider pairs are shown, so the rows are laid out
    // again before the draw.
    UpdateGUI();
    Draw();
}

void Panel_WO::SliderDraw(const wxScrollEvent& event)
{
    // Every thumb step stores its value; steps that arrive while a preview draws are merged,
    // and the preview then shows the latest value.
    if (event.GetEventType() == wxEVT_SCROLL_THUMBTRACK) {
        // Three quick thumb steps before the event loop is idle again set the flag three times but
        // queue a single call, which draws once with the value of the last step.
        m_previewStale = true;
        if (!m_drawQueued) {
            m_drawQueued = true;
            CallAfter([this]() {
                // Cleared before the draw and not after it, so a step that arrives during the draw
                // can queue the next one. Otherwise the last position of the thumb might never be
                // shown.
                m_drawQueued = false;
                if (m_previewStale)
                    Draw();
            });
        }
        return;
    }
    // Every other scroll event, such as the release of the thumb, draws at once. Draw clears the
    // stale flag, so a call still waiting in the queue then does nothing.
    Draw();
}

void Panel_WO::OnSpEachKT(wxScrollEvent& event)
{
    const int k = event.GetId() - WOIdKnotSlider;
    if (k < 0 || k > 6)
        return;
    const auto* slider = static_cast<wxSlider*>(Control(WOIdKnotSlider + k));
    // The slider runs from 1 to 100, so position 50 is stored as 0.5. The text beside it is
    // written directly and sends no event back.
    m_s.WO_TKT[k] = slider->GetValue() / 100.0;
    SetText(WOIdKnotText + k, ValToStr(m_s.WO_TKT[k]));
    SliderDraw(event);
}

void Panel_WO::OnSpinCap(wxSpinEvent&)
{
    m_s.WO_SC = SpinValue(WOIdCapLine);
    Enable(WOIdCapT, m_s.WO_SC > 0);
    // The spin data in the model depends on the number of cap lines and is computed again before
    // the preview uses it. OnSpinBase does the same for the base lines.
    CalcSpin(m_s, &m_model);
    Draw();
}

void Panel_WO::OnSpinBase(wxSpinEvent&)
{
    m_s.WO_SB = SpinValue(WOIdBaseLine);
    Enable(WOIdSpinBaseT, m_s.WO_SB > 0);
    CalcSpin(m_s, &m_model);
    Draw();
}

void Panel_WO::OnWaveODir(wxCommandEvent&)
{
    const int selection = Selection(WOIdOscillate);
    if (selection < 0 || selection == m_s.WO_WOD)
        return;
    m_s.WO_WOD = selection;
    Draw();
}

void Panel_WO::OnWaveSrc(wxSpinEvent&)
{
    m_s.WO_WSRC = std::clamp(SpinValue(WOIdSourceCount), 1, 4);
    auto* active = static_cast<wxSpinCtrl*>(Control(WOIdSourceActive));
    // The range is narrowed first and the active source then follows. Going from 4 sources to 2
    // while the fourth is active (index 3) makes the index 1 and the control show 2, and
    // UpdateWSAct loads that source's values. If the active source still exists, it is kept.
    active->SetRange(1, m_s.WO_WSRC);
    if (m_s.WO_WSACT >= m_s.WO_WSRC) {
        m_s.WO_WSACT = m_s.WO_WSRC - 1;
        active->SetValue(m_s.WO_WSRC);
        UpdateWSAct();
    }
    Draw();
}

void Panel_WO::OnWSActive(wxSpinEvent&)
{
    // The control counts from 1 and the setting from 0. The upper bound follows the number of
    // sources, and the inner std::max keeps the clamp valid if that number is 0.
    m_s.WO_WSACT = std::clamp(SpinValue(WOIdSourceActive) - 1, 0, std::max(0, m_s.WO_WSRC - 1));
    UpdateWSAct();
    Draw();
}

void Panel_WO::OnWaveSrcX(wxScrollEvent& event)
{
    const int a = std::clamp(m_s.WO_WSACT, 0, 3);
    // One body serves all three axes, and the Y and Z handlers simply call it. The axis comes from
    // the event's id, and the check bounds it before it is used as an index.
    const int k = event.GetId() - WOIdSourceX;
    if (k < 0 || k > 2)
        return;
    m_s.WO_WS[a][k] = WOSourceValue(static_cast<wxSlider*>(Control(event.GetId()))->GetValue());
    m_waveReadout[k]->SetLabel(ValToStr(m_s.WO_WS[a][k]));
    SliderDraw(event);
}

void Panel_WO::OnWaveSrcY(wxScrollEvent& event) { OnWaveSrcX(event); }
void Panel_WO::OnWaveSrcZ(wxScrollEvent& event) { OnWaveSrcX(event); }

void Panel_WO::OnAmplitude(wxScrollEvent& event)
{
    // Serves amplitude, attenuation, wavelength and phase alike, with k from 0 to 3 in that order.
    // The same k selects the conversion in WOWaveValue, the target below and the read-out, so all
    // three must keep this order.
    const int k = event.GetId() - WOIdAmplitude;
    if (k < 0 || k > 3)
        return;
    const int a = std::clamp(m_s.WO_WSACT, 0, 3);
    const int position = static_cast<wxSlider*>(Control(event.GetId()))->GetValue();
    const float value = WOWaveValue(k, position);
    // Three of the targets belong to the active source and the last is shared by all sources, so
    // moving the phase slider has the same effect whichever source is selected.
    float* target[4] = {&m_s.WO_AMP[a], &m_s.WO_ATT[a], &m_s.WO_WL[a], &m_s.WO_PHASE};
    *target[k] = value;
    m_waveReadout[3 + k]->SetLabel(wxString::Format("%d", position));
    SliderDraw(event);
}

void Panel_WO::OnAtten(wxScrollEvent& event) { OnAmplitude(event); }
void Panel_WO::OnWavelen(wxScrollEvent& event) { OnAmplitude(event); }
void Panel_WO::OnPhase(wxScrollEvent& event) { OnAmplitude(event); }

void Panel_WO::OnWF2D3D(wxCommandEvent&)
{
    if (Radio(WOId2D) == m_s.WO_WF2D)
        return;
    m_s.WO_WF2D = Radio(WOId2D);
    UpdateGUI();
    Draw();
}

void Panel_WO::OnBase(wxCommandEvent&)
{
    m_s.WO_BASE = static_cast<wxCheckBox*>(Control(WOIdSocket))->GetValue();
    UpdateGUI();
    Draw();
}

void Panel_WO::OnWireT(wxSpinEvent&)
{
    m_s.WO_WIRET = SpinValue(WOIdWireT);
}

void Panel_WO::OnNest(wxCommandEvent&)
{
    const int selection = Selection(WOIdNesting);
    if (selection < 0 || selection == m_s.WO_NESTING)
        return;
    m_s.WO_NESTING = selection;
    // Nesting does not change the preview, so there is no draw, and the setting has to be saved
    // here.
    SaveSetting();
}

void Panel_WO::OnCancel(wxCommandEvent&)
{
    RestoreDisplay();
    // The window destroys the panel once this button's event is over.
    CNEBFrame* frame = m_frame;
    // The call is queued on the frame and holds a copy of its pointer, not the panel's this. The
    // panel can then be destroyed inside the call without the lambda touching a member of it.
    frame->CallAfter([frame]() { frame->ClosePanel_WO(); });
}

// ---- export ----

void Panel_WO::OnOk(wxCommandEvent& event)
{
    // A job with nothing to make says so before a folder is asked for or made.
    const std::string nothing = WONothingToMake(m_s, m_model);
    if (!nothing.empty()) {
        Inform(wxGetTranslation(wxString::FromUTF8(nothing)));
        return;
    }
    const wxString parent = ShellDirSelector(_("Export parts to ..."), this);
    // An empty path means that no folder was chosen. In both cases the handler ends before
    // anything is created on disk.
    if (parent.empty() || m_s.WO_METHOD == WO_Null)
        return;
    // The local time of day becomes part of the folder name, so that exports of the same model
    // made at different times of a day get different names.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string title(m_title.utf8_str());
    const std::wstring folder = MakeWOExportFolder(
        parent.ToStdWstring(),
        WOExportFolderName(title, m_s.WO_METHOD, m_s.WO_WF2D, local.tm_hour, local.tm_min, local.tm_sec));
    if (folder.empty()) {
        Inform(_("Failed to create the export folder in:") + "\n" + parent);
        return;
    }
    // Takes over the typed values through the same pass that Enter uses. The event comes from the
    // button, so its id is wxID_OK and not that of a field.
    OnTextEnter(event);

    // The callbacks hold this panel and, in one case, a local variable by reference. They are
    // valid for the export call below and must not be stored beyond it.
    SWOExportHooks hooks;
    hooks.saveAssembly = [this](const std::wstring& path) { return m_frame->SaveFile(wxString(path)); };
    // Copies the depth buffer and fetches the view's matrices together, so that both describe the
    // same picture. False tells the exporter that no depth image was obtained.
    hooks.render = [this](CImg2D<unsigned short>* depth, SWOView* view) {
        m_frame->CopyDepthBuffer(depth);
        m_frame->m_Axis.GetEnv(view->mv, view->pj, view->vp);
        return depth->Ptr() != nullptr;
    };
    hooks.redraw = [this]() { Draw(); };
    hooks.raster = WOModuleTextRaster;
    hooks.report = Report();
    std::unique_ptr<CShellProgress> progress;
    hooks.progress.update = [this, &progress](int value, int maximum) {
        // The dialog is made at the first progress call, with the maximum given there, so an
        // export that never reports progress shows none. Values above the maximum are cut to it,
        // and the dialog's answer goes back to the exporter.
        if (!progress)
            progress = std::make_unique<CShellProgress>(_("Exporting parts"), _("Exporting parts"), maximum, this);
        return progress->Update(std::min(value, maximum), _("Exporting parts"));
    };
    if (m_s.WO_METHOD == WO_Wave) {
        wxArrayString sequences;
        for (const char* item : {wxTRANSLATE("None"), wxTRANSLATE("Amplitude"), wxTRANSLATE("Attenuation"),
                                 wxTRANSLATE("Wavelength"), wxTRANSLATE("Phase"), "X", "Y", "Z"})
            sequences.Add(WOTr(item));
        // Asked for the Wave method alone, with None at index 0 preselected. The index is passed
        // on, so the order of the list has a meaning to the exporter.
        hooks.waveSequence = ShellChoice(_("Select a sequence"), _("Sequence"), sequences, 0, this);
    }

    const bool modified = m_frame->IsModified();
    SWOExported exported;
    {
        // The busy cursor lasts exactly as long as this block and is gone before the windows and
        // the closing message appear.
        wxBusyCursor busy;
        WOExportParts(&m_s, &m_model, &m_frame->m_NebFile, folder, title, hooks, &exported);
    }
    // The dialog goes before the closing message, and what it covered is painted at once.
    if (progress) {
        progress.reset();
        PaintWaitingWindows();
    }
    // Some methods count their parts and times only while they export (Module): the box shows
    // what the readme says.
    ShowMeasure();
    if (m_s.WO_METHOD == WO_Module) {
        // The document holds the coloured assembly of the modules now.
        m_frame->SynScene();
        m_frame->UpdateDisp(0);
    }
    m_frame->SetModified(modified);
    // Each kind of result opens its own window, provided the application object for it exists; an
    // export may give none of them or several.
    if (exported.result.batch.GetCount() > 0 && m_app)
        m_app->CreateVYFrame(&exported.result.batch);
    if (exported.hasDrawing && m_app)
        m_app->CreateVYFrame(&exported.drawing);
    if (!exported.wireSolid.empty() && m_nebApp) {
        if (CNEBFrame* shown = m_nebApp->CreateFrame()) {
            // The wireframe solid is read back from memory as triangles into a new figure window.
            // The scene is refreshed only if the data could be read; otherwise the new window
            // stays as it was created.
            if (shown->m_NebFile.ReadTri(exported.wireSolid.data(), int(exported.wireSolid.size()), nullptr)) {
                shown->SynScene();
                shown->UpdateDisp(0);
            }
        }
    }
    // Comes after the other windows have been opened, so that the one with the sheets ends up in
    // front of them.
    if (exported.sheets && m_app)
        m_app->m_VYApp.RaiseLatestFrame();
    Inform(wxString::FromUTF8(WOExportSummary(folder, exported)));
}
