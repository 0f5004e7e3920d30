/*
 * Builds the photo-magic side panel and turns each control event into a change of the settings in
 * m_model.p, a calculation where one is needed, and a redraw. Handlers mostly run in the same
 * order: store the value, ApplyEnabling, Calc, then Draw, which fills the frame's document through
 * the model's Preview. The model and the settings are the shared state, and the controls mirror
 * them, so ShowDerived writes back sizes that a calculation may have changed. The constructor has
 * to read and validate the settings before the controls are built from them. Saving runs from
 * OnOk, which writes a new export folder under a cancellable job.
 */
#include "Neb/PhotoMagic/Panel_PM.h"

#include <cmath>
#include <ctime>
#include <memory>
#include <new>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ControlValues.h"
#include "ControlWidth.h"
#include "Figure/NebFile.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "MenuTable.h"
#include "Neb/Dlg_Axis.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NebJob.h"
#include "ReadReport.h"
#include "Scene/Axis.h"
#include "SettingFile.h"
#include "Shape/DispMgr.h"
#include "Shape/TextDisp.h"
#include "ShellDialogs.h"
#include "XAApp.h"

using namespace QOR;

namespace {

// These are positions in the application's text table m_Text, so they must stay in step with that
// table. Each use tests m_pNebApp first and has a text of its own for when it is null.
constexpr int kPMTextFailedToOpen = 21;   // "Failed to open: "
constexpr int kPMTextCaption = 42;        // "Photo magic"
constexpr int kPMTextProcessing = 19;     // "Processing... please wait..."
// GTK draws a spin control's two buttons beside its text: narrower than its best width it fails.
const wxSize kPMSpinSize = wxDefaultSize;

// wxTRANSLATE only marks the text for the catalogues; OnPhoto translates it when the dialog opens.
// The string alternates a description and its patterns, separated by "|", so a new entry needs
// both halves. Both letter cases are listed because a file system may tell them apart.
const char kPMPhotoWildcard[] = wxTRANSLATE(
    "All supported format|*.bmp;*.BMP;*.cur;*.CUR;*.flt;*.FLT;*.gif;*.GIF;*.ico;*.ICO;*.jpeg;*.JPEG;*.jpg;*.JPG;"
    "*.pcx;*.PCX;*.png;*.PNG;*.tiff;*.TIFF;*.tif;*.TIF;*.xbm;*.XBM;*.xpm;*.XPM;*.u8;*.U8;*.s8;*.S8;*.u16;*.U16;"
    "*.s16;*.S16;*.u32;*.U32;*.s32;*.S32;*.dbl;*.DBL|Float image (*.flt)|*.flt;*.FLT|BMP image|*.bmp;*.BMP|"
    "JPEG image|*.jpeg;*.JPEG;*.jpg;*.JPG|PNG image|*.png;*.PNG|All files (*)|*");

// Text rendered through the toolkit's text shape: at (0, 0), unturned, top-left aligned.
class CPMShapeTextRaster : public IPMTextRaster {
public:
    // Each call makes a new shape, so nothing carries over from one text to the next. The shape
    // starts empty and must get its text and size through SetText before its image is asked for;
    // the result is the shape's own success flag.
    bool GetTextImage(const std::wstring& text, const SFontInfo& font, int size, CImg2D<char>* out) override
    {
        CTextDisp shape(wxString(), CPt2D<double>(0, 0), 0, HorAlignLeft, VerAlignTop, font, SColor(0, 0, 0), false);
        shape.SetText(wxString(text), size, true);
        return shape.GetTextImage(out);
    }
};

// The face is held as UTF-8 bytes, so it is decoded explicitly; a conversion through the current
// locale could garble names with letters beyond ASCII.
wxString PMFaceText(const SFontInfo& font)
{
    return wxString::FromUTF8(font.szFace);
}

}  // namespace

// The plain numbers are the values of EPMControlId: 33, for instance, is PMIdExtEA, the elevation
// angle's spin control. Renumbering the enum without changing this table would send events to the
// wrong handler. A control's kind has to match its macro too, since a spin control reports through
// EVT_SPINCTRL and not through EVT_TEXT_ENTER.
wxBEGIN_EVENT_TABLE(Panel_PM, wxScrolledWindow)
    EVT_CHOICE(PMIdMethod, Panel_PM::OnMethod)
    EVT_BUTTON(PMIdBrowse, Panel_PM::OnPhoto)
    EVT_TEXT_ENTER(2, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(3, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(4, Panel_PM::OnTextEnter)
    EVT_RADIOBUTTON(5, Panel_PM::OnCutFlip)
    EVT_RADIOBUTTON(6, Panel_PM::OnCutFlip)
    EVT_RADIOBUTTON(7, Panel_PM::OnCutInner)
    EVT_RADIOBUTTON(8, Panel_PM::OnCutInner)
    EVT_RADIOBUTTON(9, Panel_PM::OnCutPhTx)
    EVT_RADIOBUTTON(10, Panel_PM::OnCutPhTx)
    EVT_BUTTON(11, Panel_PM::OnCutFont)
    EVT_TEXT_ENTER(12, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(13, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(14, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(15, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(16, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(17, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(18, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(19, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(20, Panel_PM::OnTextEnter)
    EVT_RADIOBUTTON(21, Panel_PM::OnCutBaseH)
    EVT_RADIOBUTTON(22, Panel_PM::OnCutBaseH)
    EVT_RADIOBUTTON(23, Panel_PM::OnExtPosNeg)
    EVT_RADIOBUTTON(24, Panel_PM::OnExtPosNeg)
    EVT_RADIOBUTTON(25, Panel_PM::OnExtPhTx)
    EVT_RADIOBUTTON(26, Panel_PM::OnExtPhTx)
    EVT_BUTTON(27, Panel_PM::OnExtFont)
    EVT_TEXT_ENTER(28, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(29, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(30, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(31, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(32, Panel_PM::OnTextEnter)
    EVT_SPINCTRL(33, Panel_PM::OnExtEleA)
    EVT_TEXT_ENTER(34, Panel_PM::OnTextEnter)
    EVT_SPINCTRL(35, Panel_PM::OnExtBClr)
    EVT_CHOICE(36, Panel_PM::OnExtSupt)
    EVT_CHOICE(37, Panel_PM::OnExtBaseS)
    EVT_TEXT_ENTER(38, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(39, Panel_PM::OnTextEnter)
    EVT_RADIOBUTTON(40, Panel_PM::OnMorPosNeg)
    EVT_RADIOBUTTON(41, Panel_PM::OnMorPosNeg)
    EVT_RADIOBUTTON(42, Panel_PM::OnMorPhTx)
    EVT_RADIOBUTTON(43, Panel_PM::OnMorPhTx)
    EVT_BUTTON(44, Panel_PM::OnMorFont)
    EVT_TEXT_ENTER(45, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(46, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(47, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(48, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(49, Panel_PM::OnTextEnter)
    EVT_SPINCTRL(50, Panel_PM::OnMorTextBL)
    EVT_TEXT_ENTER(51, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(52, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(53, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(54, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(55, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(56, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(57, Panel_PM::OnTextEnter)
    EVT_RADIOBUTTON(58, Panel_PM::OnPilBriDar)
    EVT_RADIOBUTTON(59, Panel_PM::OnPilBriDar)
    EVT_CHOICE(60, Panel_PM::OnPilPat)
    EVT_TEXT_ENTER(61, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(62, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(63, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(64, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(65, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(66, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(67, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(68, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(69, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(70, Panel_PM::OnTextEnter)
    EVT_SPINCTRL(71, Panel_PM::OnPuzXSec)
    EVT_SPINCTRL(72, Panel_PM::OnPuzYSec)
    EVT_TEXT_ENTER(73, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(74, Panel_PM::OnTextEnter)
    EVT_TEXT_ENTER(75, Panel_PM::OnTextEnter)
    EVT_SPINCTRL(76, Panel_PM::OnTextSize)
    EVT_BUTTON(wxID_OK, Panel_PM::OnOk)
    EVT_BUTTON(wxID_CANCEL, Panel_PM::OnCancel)
wxEND_EVENT_TABLE()

Panel_PM::Panel_PM(wxSplitterWindow* splitter, CNEBFrame* frame)
    : wxScrolledWindow(splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, "panel")
{
    // These are borrowed pointers. Calc, Draw and the save reach the document, the axis and the
    // text table through them, so they are set before anything else runs.
    m_pApp = frame->m_pApp;
    m_pNebApp = frame->m_pNebApp;
    m_pFrame = frame;
    m_pSplitter = splitter;
    // The model keeps only a raw pointer to the raster while m_raster owns it, so m_raster must
    // not be reset while the model can still calculate.
    m_raster = std::make_unique<CPMShapeTextRaster>();
    m_model.raster = m_raster.get();

    ReadSetting();
    // Stored values outside what the controls accept come into range here, before the fields
    // show them and before the first preview draws them.
    ValidatePMParams(&m_model.p);

    // The body comes before BuildControls, because every control is created as its child.
    m_body = CNEBFrame::SidePanelBody(this);
    BuildControls();
    // A horizontal rate of 0 turns sideways scrolling off in spite of the wxHSCROLL style; the
    // panel scrolls vertically in steps of 10 pixels.
    SetScrollRate(0, 10);

    // The first preview runs from the event loop, once the panel stands in its splitter.
    GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_CHOICE, PMIdMethod));
}

// The makers of the panel's controls and rows on its body: a caption, a number field (its text
// as the panel writes numbers), a text field, a spin control, a choice, a radio pair, a
// two-column grid and its cells, and the "label, spacer, control", "spacer, A, spacer, B,
// spacer" and yes / no rows.
class CPMControlKit {
public:
    // The kit is a short-lived helper on the stack of BuildControls. It holds references only and
    // owns nothing: the controls belong to the body window, and the rows to the sizer that takes
    // them in.
    CPMControlKit(wxWindow* body, const Panel_PM& panel) : m_body(body), m_panel(panel) {}

    wxStaticText* Label(const char* text) const { return new wxStaticText(m_body, wxID_ANY, wxGetTranslation(text)); }
    // wxTE_PROCESS_ENTER is what makes the box send EVT_TEXT_ENTER. Without it OnTextEnter would
    // not run and a typed number would never reach the settings.
    wxTextCtrl* Number(int id, double value) const
    {
        return new wxTextCtrl(m_body, id, m_panel.ValToStr(value), wxDefaultPosition, wxSize(60, -1),
                              wxTE_PROCESS_ENTER);
    }
    // Starts empty because the texts are not part of SPMParams; Calc reads them from the boxes
    // when a calculation needs them.
    wxTextCtrl* Entry(int id) const
    {
        return new wxTextCtrl(m_body, id, wxEmptyString, wxDefaultPosition, wxSize(100, -1), wxTE_PROCESS_ENTER);
    }
    wxSpinCtrl* Spin(int id, int lo, int hi, int value) const
    {
        auto* made = new wxSpinCtrl(m_body, id, wxEmptyString, wxDefaultPosition, kPMSpinSize, wxSP_ARROW_KEYS, lo, hi,
                                    value);
        made->SetIncrement(1);
        return made;
    }
    // The position of an item is the value stored in the settings, so the items of a choice must
    // keep their order: reordering them would change the meaning of settings saved earlier.
    wxChoice* Choice(int id, std::initializer_list<const char*> items, int selection) const
    {
        auto* made = new wxChoice(m_body, id, wxDefaultPosition, wxSize(100, -1));
        for (const char* item : items)
            made->Append(wxGetTranslation(item));
        // The selection is set after the items are appended, since an empty choice has nothing to
        // select.
        made->SetSelection(selection);
        return WideEnough(made, 100);
    }
    // A radio pair: the first button starts its group and shows the flag.
    wxRadioButton* Pair(int id, const char* first, const char* second, bool flag, wxRadioButton** other = nullptr) const
    {
        // The second button takes id + 1, which works only while the two ids are neighbours in
        // EPMControlId, as 5 and 6 for the flip pair. It also has to be created right after the
        // first, because wxRB_GROUP opens a group that the following radio buttons join.
        auto* a = new wxRadioButton(m_body, id, wxGetTranslation(first), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
        auto* b = new wxRadioButton(m_body, id + 1, wxGetTranslation(second));
        a->SetValue(flag);
        b->SetValue(!flag);
        if (other)
            *other = b;
        return a;
    }
    // Two columns with gaps of 2 pixels between rows and 5 between columns. Only the left column
    // grows, so extra width goes to the labels and the controls stay at the right edge.
    static wxFlexGridSizer* Grid()
    {
        auto* made = new wxFlexGridSizer(2, 2, 5);
        made->AddGrowableCol(0, 1);
        return made;
    }
    // A flex grid fills its cells row by row, so left must be added before right. The align value
    // places the control sideways within the right column.
    static void Cell(wxFlexGridSizer* g, wxWindow* left, wxWindow* right, int align)
    {
        g->Add(left, 0, wxALIGN_CENTER_VERTICAL);
        g->Add(right, 0, align | wxALIGN_CENTER_VERTICAL);
    }
    static wxBoxSizer* LabelRow(wxWindow* left, wxWindow* control)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(left, 0, wxALIGN_CENTER_VERTICAL);
        row->AddStretchSpacer(1);
        row->Add(control, 0, wxALIGN_CENTER_VERTICAL);
        return row;
    }
    // The two spacers have equal weight, so the second button ends at the right edge and the first
    // sits between the label and the second with equal gaps.
    static wxBoxSizer* YesNoRow(wxWindow* left, wxWindow* a, wxWindow* b)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(left, 0, wxALIGN_CENTER_VERTICAL);
        row->AddStretchSpacer(1);
        row->Add(a, 0, wxALIGN_CENTER_VERTICAL);
        row->AddStretchSpacer(1);
        row->Add(b, 0, wxALIGN_CENTER_VERTICAL);
        return row;
    }
    // The weight of the middle spacer sets how far apart the buttons stand. With middle 2 and 100
    // pixels to spare, the three gaps get 25, 50 and 25; with middle 1 each gets a third.
    static wxBoxSizer* PairRow(wxWindow* a, wxWindow* b, int middle)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->AddStretchSpacer(1);
        row->Add(a, 0, wxALIGN_CENTER_VERTICAL);
        row->AddStretchSpacer(middle);
        row->Add(b, 0, wxALIGN_CENTER_VERTICAL);
        row->AddStretchSpacer(1);
        return row;
    }

private:
    wxWindow* m_body;
    const Panel_PM& m_panel;  // its number texts
};

// The groups are made in the order of the panel, which is the order of keyboard traversal.
void Panel_PM::BuildControls()
{
    // Runs from the constructor and again from Retranslate, so it must take everything it shows
    // from m_model and the members, and it overwrites every control and sizer pointer it sets.
    // Pointers to controls kept from before a rebuild are no longer valid.
    const CPMControlKit kit(m_body, *this);
    auto* title = new wxStaticText(m_body, wxID_ANY, _("Photo magic"));
    // GetFont gives a copy, so the larger bold font takes effect only through SetFont.
    wxFont titleFont = title->GetFont();
    titleFont.SetPointSize(titleFont.GetPointSize() + 2);
    titleFont.MakeBold();
    title->SetFont(titleFont);

    wxBoxSizer *rowMethod = nullptr, *rowPhoto = nullptr, *rowFile = nullptr;
    wxButton* close = nullptr;
    BuildMethodRows(kit, &rowMethod, &rowPhoto);
    BuildBalloonControls(kit);
    BuildCutterControls(kit);
    BuildExtrusionControls(kit);
    BuildMorphingControls(kit);
    BuildPaintingControls(kit);
    BuildPillarControls(kit);
    BuildPuzzleControls(kit);
    BuildSharedRows(kit, &rowFile, &close);
    // Enabling looks the controls up by id, so it has to wait until all the groups exist.
    ApplyEnabling();
    // Comes last because it collects the sizers the builders have stored in members.
    LayOutControls(title, rowMethod, rowPhoto, rowFile, close);
}

// Both rows are handed back instead of being stored, since they are shown for every method and
// only LayOutControls needs them. The order of the method names gives the numbers used elsewhere:
// Balloon is 0 and Puzzle 6, as in the switch of OnPhoto.
void Panel_PM::BuildMethodRows(const CPMControlKit& kit, wxBoxSizer** rowMethod, wxBoxSizer** rowPhoto)
{
    const SPMParams& p = m_model.p;
    m_choMethod =
        kit.Choice(PMIdMethod,
                   {wxTRANSLATE("Balloon"), wxTRANSLATE("Cutter"), wxTRANSLATE("Extrusion"), wxTRANSLATE("Morphing"),
                    wxTRANSLATE("Painting"), wxTRANSLATE("Pillar"), wxTRANSLATE("Puzzle")},
                   p.m_method);
    *rowMethod = kit.LabelRow(kit.Label(wxTRANSLATE("Method")), m_choMethod);
    auto* browse =
        WideEnough(new wxButton(m_body, PMIdBrowse, _("Browse"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 60);
    *rowPhoto = kit.LabelRow(kit.Label(wxTRANSLATE("Select photo")), browse);
}

void Panel_PM::BuildBalloonControls(const CPMControlKit& kit)
{
    const SPMParams& p = m_model.p;
    m_gridBal = kit.Grid();
    m_txtBalMX = kit.Number(PMIdBalMX, p.m_balMX);
    m_txtBalMZ = kit.Number(PMIdBalMZ, p.m_balMZ);
    m_txtBalEX = kit.Number(PMIdBalEX, p.m_balEX);
    kit.Cell(m_gridBal, kit.Label(wxTRANSLATE("Model size X")), m_txtBalMX, wxALIGN_RIGHT);
    kit.Cell(m_gridBal, kit.Label(wxTRANSLATE("Model size Z")), m_txtBalMZ, wxALIGN_RIGHT);
    kit.Cell(m_gridBal, kit.Label(wxTRANSLATE("Expansion")), m_txtBalEX, wxALIGN_RIGHT);
}

void Panel_PM::BuildCutterControls(const CPMControlKit& kit)
{
    const SPMParams& p = m_model.p;
    wxStaticText* flipLabel = kit.Label(wxTRANSLATE("Flip photo"));
    // The second button stays a local: the handler reads only the Yes button, whose value settles
    // both.
    wxRadioButton* flipNo = nullptr;
    m_radCutFlipYes = kit.Pair(PMIdCutFlipYes, wxTRANSLATE("Yes"), wxTRANSLATE("No"), p.m_cutFL, &flipNo);
    m_rowCutFlip = kit.YesNoRow(flipLabel, m_radCutFlipYes, flipNo);
    wxStaticText* innerLabel = kit.Label(wxTRANSLATE("Inner pattern"));
    wxRadioButton* innerNo = nullptr;
    m_radCutInnerYes = kit.Pair(PMIdCutInnerYes, wxTRANSLATE("Yes"), wxTRANSLATE("No"), p.m_cutIN, &innerNo);
    m_rowCutInner = kit.YesNoRow(innerLabel, m_radCutInnerYes, innerNo);
    wxRadioButton* cutText = nullptr;
    m_radCutPhoto = kit.Pair(PMIdCutPhoto, wxTRANSLATE("Photo"), wxTRANSLATE("Text"), p.m_cutPH, &cutText);
    m_rowCutPhTx = kit.PairRow(m_radCutPhoto, cutText, 1);
    m_gridCut = kit.Grid();
    m_btnCutFont =
        WideEnough(new wxButton(m_body, PMIdCutFont, _("Font"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 60);
    m_lblCutFont = new wxStaticText(m_body, wxID_ANY, PMFaceText(m_model.fontCut), wxDefaultPosition, wxSize(100, -1));
    kit.Cell(m_gridCut, m_btnCutFont, m_lblCutFont, wxALIGN_RIGHT);
    m_txtCutText = kit.Entry(PMIdCutText);
    kit.Cell(m_gridCut, kit.Label(wxTRANSLATE("Text")), m_txtCutText, wxALIGN_RIGHT);
    // Labels, values and ids run in parallel and must be changed together. For k = 5 the label is
    // "Cutter Wall", the value p.m_cutWT and the id 13 + 5 = 18, which is PMIdCutWT.
    const char* cutLabels[8] = {wxTRANSLATE("Width in X"),  wxTRANSLATE("Depth in Z"),
                                wxTRANSLATE("Inner depth"), wxTRANSLATE("Inner clearance"),
                                wxTRANSLATE("Blade wall"),  wxTRANSLATE("Cutter Wall"),
                                wxTRANSLATE("Base wall"),   wxTRANSLATE("Base thickness")};
    const double cutValues[8] = {p.m_cutW, p.m_cutD, p.m_cutID, p.m_cutIC, p.m_cutBL, p.m_cutWT, p.m_cutBW, p.m_cutBT};
    for (int k = 0; k < 8; ++k) {
        wxStaticText* text = kit.Label(cutLabels[k]);
        m_txtCut[k] = kit.Number(PMIdCutW + k, cutValues[k]);
        kit.Cell(m_gridCut, text, m_txtCut[k], wxALIGN_RIGHT);
    }
    wxStaticText* baseHoleLabel = kit.Label(wxTRANSLATE("Base hole"));
    // Unlike the other pairs, the second button is kept in a member as well.
    m_radCutBaseHYes = kit.Pair(PMIdCutBaseHYes, wxTRANSLATE("Yes"), wxTRANSLATE("No"), p.m_cutBH, &m_radCutBaseHNo);
    m_rowCutBaseH = kit.YesNoRow(baseHoleLabel, m_radCutBaseHYes, m_radCutBaseHNo);
}

void Panel_PM::BuildExtrusionControls(const CPMControlKit& kit)
{
    const SPMParams& p = m_model.p;
    wxRadioButton* extNeg = nullptr;
    m_radExtPos = kit.Pair(PMIdExtPos, wxTRANSLATE("Positive"), wxTRANSLATE("Negative"), p.m_extPOS, &extNeg);
    m_rowExtPosNeg = kit.PairRow(m_radExtPos, extNeg, 2);
    wxRadioButton* extText = nullptr;
    m_radExtPhoto = kit.Pair(PMIdExtPhoto, wxTRANSLATE("Photo"), wxTRANSLATE("Text"), p.m_extPH, &extText);
    m_rowExtPhTx = kit.PairRow(m_radExtPhoto, extText, 1);
    m_gridExt = kit.Grid();
    m_btnExtFont =
        WideEnough(new wxButton(m_body, PMIdExtFont, _("Font"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 60);
    m_lblExtFont = new wxStaticText(m_body, wxID_ANY, PMFaceText(m_model.fontExt), wxDefaultPosition, wxSize(100, -1));
    kit.Cell(m_gridExt, m_btnExtFont, m_lblExtFont, wxALIGN_LEFT);
    wxStaticText* extTextLabel = kit.Label(wxTRANSLATE("Text"));
    m_txtExtText = kit.Entry(PMIdExtText);
    kit.Cell(m_gridExt, extTextLabel, m_txtExtText, wxALIGN_RIGHT);
    // The one label pointer is used again for each row, so a label has to be placed in its cell
    // before the pointer moves on. Making the label before its control also keeps the creation
    // order equal to the order on the panel.
    wxStaticText* extLabel = kit.Label(wxTRANSLATE("Model size X"));
    m_txtExtMX = kit.Number(PMIdExtMX, p.m_extMX);
    kit.Cell(m_gridExt, extLabel, m_txtExtMX, wxALIGN_RIGHT);
    extLabel = kit.Label(wxTRANSLATE("Model size Y"));
    m_txtExtMY = kit.Number(PMIdExtMY, p.m_extMY);
    kit.Cell(m_gridExt, extLabel, m_txtExtMY, wxALIGN_RIGHT);
    extLabel = kit.Label(wxTRANSLATE("Extrusion"));
    m_txtExtMZ = kit.Number(PMIdExtMZ, p.m_extMZ);
    kit.Cell(m_gridExt, extLabel, m_txtExtMZ, wxALIGN_RIGHT);
    extLabel = kit.Label(wxTRANSLATE("Elevation"));
    m_txtExtEL = kit.Number(PMIdExtEL, p.m_extEL);
    kit.Cell(m_gridExt, extLabel, m_txtExtEL, wxALIGN_RIGHT);
    extLabel = kit.Label(wxTRANSLATE("Elevation angle"));
    // A spin control holds whole numbers within its limits. The limits here have to agree with the
    // range ValidatePMParams allows, or the control would show another value than the one in
    // force.
    m_spnExtEA = kit.Spin(PMIdExtEA, 0, 90, p.m_extEA);
    kit.Cell(m_gridExt, extLabel, m_spnExtEA, wxALIGN_RIGHT);
    extLabel = kit.Label(wxTRANSLATE("Expansion"));
    m_txtExtEX = kit.Number(PMIdExtEX, p.m_extEX);
    kit.Cell(m_gridExt, extLabel, m_txtExtEX, wxALIGN_RIGHT);
    extLabel = kit.Label(wxTRANSLATE("Clearance"));
    m_spnExtBC = kit.Spin(PMIdExtBC, 0, 10, p.m_extBC);
    kit.Cell(m_gridExt, extLabel, m_spnExtBC, wxALIGN_RIGHT);
    extLabel = kit.Label(wxTRANSLATE("Support"));
    m_choExtSU = kit.Choice(PMIdExtSU,
                            {wxTRANSLATE("Concave Arc"), wxTRANSLATE("Convex Arc"), wxTRANSLATE("Triangle"),
                             wxTRANSLATE("Vertical"), wxTRANSLATE("Void")},
                            p.m_extSU);
    kit.Cell(m_gridExt, extLabel, m_choExtSU, wxALIGN_RIGHT);
    extLabel = kit.Label(wxTRANSLATE("Base shape"));
    m_choExtBS =
        kit.Choice(PMIdExtBS,
                   {wxTRANSLATE("Rectangle"), wxTRANSLATE("Rounded Rect"), wxTRANSLATE("Pentagon"),
                    wxTRANSLATE("Hexagon"), wxTRANSLATE("Octagon"), wxTRANSLATE("Circle"), wxTRANSLATE("Original"),
                    wxTRANSLATE("Photo size")},
                   p.m_extBS);
    kit.Cell(m_gridExt, extLabel, m_choExtBS, wxALIGN_RIGHT);
    extLabel = kit.Label(wxTRANSLATE("Base thickness"));
    m_txtExtBT = kit.Number(PMIdExtBT, p.m_extBT);
    kit.Cell(m_gridExt, extLabel, m_txtExtBT, wxALIGN_RIGHT);
    extLabel = kit.Label(wxTRANSLATE("Keychain hole"));
    m_txtExtKH = kit.Number(PMIdExtKH, p.m_extKH);
    kit.Cell(m_gridExt, extLabel, m_txtExtKH, wxALIGN_RIGHT);
}

void Panel_PM::BuildMorphingControls(const CPMControlKit& kit)
{
    const SPMParams& p = m_model.p;
    wxRadioButton* morNeg = nullptr;
    m_radMorPos = kit.Pair(PMIdMorPos, wxTRANSLATE("Positive"), wxTRANSLATE("Negative"), p.m_morPOS, &morNeg);
    m_rowMorPosNeg = kit.PairRow(m_radMorPos, morNeg, 2);
    wxRadioButton* morText = nullptr;
    m_radMorPhoto = kit.Pair(PMIdMorPhoto, wxTRANSLATE("Photo"), wxTRANSLATE("Text"), p.m_morPH, &morText);
    m_rowMorPhTx = kit.PairRow(m_radMorPhoto, morText, 1);
    m_gridMor = kit.Grid();
    m_btnMorFont =
        WideEnough(new wxButton(m_body, PMIdMorFont, _("Font"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 60);
    m_lblMorFont = new wxStaticText(m_body, wxID_ANY, PMFaceText(m_model.fontMor), wxDefaultPosition, wxSize(100, -1));
    kit.Cell(m_gridMor, m_btnMorFont, m_lblMorFont, wxALIGN_LEFT);
    wxStaticText* morLabel = kit.Label(wxTRANSLATE("Text 1"));
    // Two entries, because a morph made from text goes between two texts, as a morph made from
    // photos needs two photos. Calc copies them to mor1 and mor2.
    m_txtMorText1 = kit.Entry(PMIdMorText1);
    kit.Cell(m_gridMor, morLabel, m_txtMorText1, wxALIGN_RIGHT);
    morLabel = kit.Label(wxTRANSLATE("Text 2"));
    m_txtMorText2 = kit.Entry(PMIdMorText2);
    kit.Cell(m_gridMor, morLabel, m_txtMorText2, wxALIGN_RIGHT);
    morLabel = kit.Label(wxTRANSLATE("Model size X"));
    m_txtMorMX = kit.Number(PMIdMorMX, p.m_morMX);
    kit.Cell(m_gridMor, morLabel, m_txtMorMX, wxALIGN_RIGHT);
    morLabel = kit.Label(wxTRANSLATE("Model size Y"));
    m_txtMorMY = kit.Number(PMIdMorMY, p.m_morMY);
    kit.Cell(m_gridMor, morLabel, m_txtMorMY, wxALIGN_RIGHT);
    morLabel = kit.Label(wxTRANSLATE("Model size Z"));
    m_txtMorMZ = kit.Number(PMIdMorMZ, p.m_morMZ);
    kit.Cell(m_gridMor, morLabel, m_txtMorMZ, wxALIGN_RIGHT);
    morLabel = kit.Label(wxTRANSLATE("Text baseline"));
    m_spnMorTB = kit.Spin(PMIdMorTB, 1, 20, p.m_morTB);
    kit.Cell(m_gridMor, morLabel, m_spnMorTB, wxALIGN_RIGHT);
    morLabel = kit.Label(wxTRANSLATE("Base thickness"));
    m_txtMorBT = kit.Number(PMIdMorBT, p.m_morBT);
    kit.Cell(m_gridMor, morLabel, m_txtMorBT, wxALIGN_RIGHT);
}

void Panel_PM::BuildPaintingControls(const CPMControlKit& kit)
{
    const SPMParams& p = m_model.p;
    m_gridPat = kit.Grid();
    // Another set of parallel lists, with ids counted from PMIdPatMX = 52: k = 3 gives 55,
    // PMIdPatCL, the color layer. ShowDerived relies on index 1 being the Y size.
    const char* patLabels[6] = {wxTRANSLATE("Model size X"), wxTRANSLATE("Model size Y"),   wxTRANSLATE("Pixel size"),
                                wxTRANSLATE("Color layer"),  wxTRANSLATE("Base thickness"), wxTRANSLATE("Border size")};
    const double patValues[6] = {p.m_patMX, p.m_patMY, p.m_patPS, p.m_patCL, p.m_patBT, p.m_patBS};
    for (int k = 0; k < 6; ++k) {
        wxStaticText* text = kit.Label(patLabels[k]);
        m_txtPat[k] = kit.Number(PMIdPatMX + k, patValues[k]);
        kit.Cell(m_gridPat, text, m_txtPat[k], wxALIGN_LEFT);
    }
}

void Panel_PM::BuildPillarControls(const CPMControlKit& kit)
{
    const SPMParams& p = m_model.p;
    wxRadioButton* pilDark = nullptr;
    m_radPilBright = kit.Pair(PMIdPilBright, wxTRANSLATE("Bright"), wxTRANSLATE("Dark"), p.m_pilBRI, &pilDark);
    m_rowPilBriDar = kit.PairRow(m_radPilBright, pilDark, 2);
    wxStaticText* patternLabel = kit.Label(wxTRANSLATE("Pattern"));
    // The order of the patterns is the value of m_pilPAT, which PMEnableRules also sees through
    // the settings.
    m_choPilPat = kit.Choice(PMIdPilPat,
                             {wxTRANSLATE("Line"), wxTRANSLATE("Circle"), wxTRANSLATE("Semicircle"),
                              wxTRANSLATE("Sawtooth"), wxTRANSLATE("Sine"), wxTRANSLATE("Random")},
                             p.m_pilPAT);
    m_rowPilPat = kit.LabelRow(patternLabel, m_choPilPat);
    m_gridPil = kit.Grid();
    // Index k stands for the same quantity in the label, in the value and in the id PMIdPilW + k:
    // k = 4 gives 65, PMIdPilCH, the cap height.
    const char* pilLabels[6] = {wxTRANSLATE("Width in X"), wxTRANSLATE("Height in Z"), wxTRANSLATE("Thickness"),
                                wxTRANSLATE("Depth in Y"), wxTRANSLATE("Cap height"),  wxTRANSLATE("Base height")};
    const double pilValues[6] = {p.m_pilW, p.m_pilH, p.m_pilT, p.m_pilD, p.m_pilCH, p.m_pilBH};
    for (int k = 0; k < 6; ++k) {
        wxStaticText* text = kit.Label(pilLabels[k]);
        m_txtPil[k] = kit.Number(PMIdPilW + k, pilValues[k]);
        kit.Cell(m_gridPil, text, m_txtPil[k], wxALIGN_LEFT);
    }
}

void Panel_PM::BuildPuzzleControls(const CPMControlKit& kit)
{
    const SPMParams& p = m_model.p;
    m_gridPuz = kit.Grid();
    wxStaticText* puzLabel = kit.Label(wxTRANSLATE("Model size X"));
    m_txtPuzMX = kit.Number(PMIdPuzMX, p.m_puzMX);
    kit.Cell(m_gridPuz, puzLabel, m_txtPuzMX, wxALIGN_LEFT);
    puzLabel = kit.Label(wxTRANSLATE("Model size Y"));
    m_txtPuzMY = kit.Number(PMIdPuzMY, p.m_puzMY);
    kit.Cell(m_gridPuz, puzLabel, m_txtPuzMY, wxALIGN_LEFT);
    puzLabel = kit.Label(wxTRANSLATE("Min thickness"));
    m_txtPuzT1 = kit.Number(PMIdPuzT1, p.m_puzT1);
    kit.Cell(m_gridPuz, puzLabel, m_txtPuzT1, wxALIGN_LEFT);
    puzLabel = kit.Label(wxTRANSLATE("Max thickness"));
    m_txtPuzT2 = kit.Number(PMIdPuzT2, p.m_puzT2);
    kit.Cell(m_gridPuz, puzLabel, m_txtPuzT2, wxALIGN_LEFT);
    puzLabel = kit.Label(wxTRANSLATE("X section"));
    // At least two sections in each direction, so the smallest puzzle has two by two.
    m_spnPuzXS = kit.Spin(PMIdPuzXS, 2, 100, p.m_puzXS);
    kit.Cell(m_gridPuz, puzLabel, m_spnPuzXS, wxALIGN_LEFT);
    puzLabel = kit.Label(wxTRANSLATE("Y section"));
    m_spnPuzYS = kit.Spin(PMIdPuzYS, 2, 100, p.m_puzYS);
    kit.Cell(m_gridPuz, puzLabel, m_spnPuzYS, wxALIGN_LEFT);
    puzLabel = kit.Label(wxTRANSLATE("Base chamfer"));
    m_txtPuzCH = kit.Number(PMIdPuzCH, p.m_puzCH);
    kit.Cell(m_gridPuz, puzLabel, m_txtPuzCH, wxALIGN_LEFT);
}

void Panel_PM::BuildSharedRows(const CPMControlKit& kit, wxBoxSizer** rowFile, wxButton** close)
{
    const SPMParams& p = m_model.p;
    wxStaticText* resoLabel = kit.Label(wxTRANSLATE("Resolution"));
    m_txtReso = kit.Number(PMIdReso, p.m_reso);
    m_rowReso = kit.LabelRow(resoLabel, m_txtReso);
    wxStaticText* tolLabel = kit.Label(wxTRANSLATE("Tolerance"));
    m_txtTol = kit.Number(PMIdTol, p.m_tol);
    m_rowTol = kit.LabelRow(tolLabel, m_txtTol);
    wxStaticText* sizeLabel = kit.Label(wxTRANSLATE("Text size"));
    // The setting is a fraction and the control counts in hundredths: 0.05 is shown as 5, and
    // OnTextSize multiplies by 0.01 on the way back. The limits 0 to 10 therefore stand for 0 to
    // 0.10.
    m_spnTxtSize = kit.Spin(PMIdTxtSize, 0, 10, int(p.m_txtSize * 100.0f));
    m_rowTxtSize = kit.LabelRow(sizeLabel, m_spnTxtSize);
    wxStaticText* fileLabel = kit.Label(wxTRANSLATE("File size"));
    // "0" stands here until Draw writes the size of the first preview.
    m_lblFileSize = new wxStaticText(m_body, wxID_ANY, "0", wxDefaultPosition, wxSize(60, -1));
    *rowFile = kit.LabelRow(fileLabel, m_lblFileSize);
    // The standard ids wxID_OK and wxID_CANCEL lead to OnOk and OnCancel through the last two
    // entries of the event table.
    m_btnSave = new wxButton(m_body, wxID_OK, _("Save model"));
    m_btnSave->SetDefault();
    *close = new wxButton(m_body, wxID_CANCEL, _("&Close"));
}

void Panel_PM::LayOutControls(wxStaticText* title, wxSizer* rowMethod, wxSizer* rowPhoto, wxSizer* rowFile,
                              wxButton* close)
{
    m_sizer = new wxBoxSizer(wxVERTICAL);
    m_sizer->Add(title, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    const int sides = wxEXPAND | wxLEFT | wxRIGHT;
    m_sizer->Add(rowMethod, 0, sides | wxTOP | wxBOTTOM, 2);
    m_sizer->Add(rowPhoto, 0, sides | wxTOP | wxBOTTOM, 2);
    // The list order is the order on the panel from top to bottom. A group with a bit in EPMGroup
    // must be in this list, because UpdateGUI and GroupsShown find it only as an item of m_sizer.
    // All groups are added here, and UpdateGUI later hides those that the method does not use.
    for (wxSizer* group : std::initializer_list<wxSizer*>{m_gridBal, m_rowCutFlip, m_rowCutInner, m_rowCutPhTx,
                                                          m_gridCut, m_rowCutBaseH, m_rowExtPosNeg, m_rowExtPhTx,
                                                          m_gridExt, m_rowMorPosNeg, m_rowMorPhTx, m_gridMor,
                                                          m_gridPat, m_rowPilBriDar, m_rowPilPat, m_gridPil,
                                                          m_gridPuz, m_rowReso, m_rowTol, m_rowTxtSize})
        m_sizer->Add(group, 0, sides, 10);
    m_sizer->Add(rowFile, 0, sides, 10);
    m_sizer->Add(new wxStaticLine(m_body, wxID_ANY), 0, wxEXPAND | wxTOP | wxBOTTOM, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer(1);
    buttons->Add(m_btnSave, 0, wxALIGN_CENTER | wxALL, 2);
    buttons->AddStretchSpacer(1);
    buttons->Add(close, 0, wxALIGN_CENTER | wxALL, 2);
    buttons->AddStretchSpacer(1);
    m_sizer->Add(buttons, 0, wxEXPAND);
    // The body takes ownership of m_sizer together with the rows nested in it, so none of them is
    // deleted by hand.
    m_body->SetSizer(m_sizer);
    CNEBFrame::KeepWheelForFocus(this);
}

void Panel_PM::Retranslate()
{
    // The file size the last draw wrote is kept; every other text is made anew.
    const wxString fileSize = m_lblFileSize->GetLabel();
    // Frozen while the controls are replaced, so that the half-built panel is not painted; Thaw
    // must follow on the way out.
    Freeze();
    RemakeControls(m_body, [this] { BuildControls(); });
    // BuildSharedRows has just made this label anew with "0", and no draw follows here that would
    // correct it.
    m_lblFileSize->SetLabel(fileSize);
    // The rebuilt sizer shows every group at first, so the ones foreign to the method are hidden
    // again.
    UpdateGUI();
    Thaw();
}

Panel_PM::~Panel_PM() = default;

// Reads the same file that SaveSetting writes. The caller still has to validate the values, as the
// constructor does.
bool Panel_PM::ReadSetting()
{
    return ReadPMSetting(SettingFilePath(), &m_model.p);
}

// Called by Draw and OnTextSize, so a change is stored as soon as it is shown and not only when
// the panel closes.
void Panel_PM::SaveSetting() const
{
    SavePMSetting(SettingFilePath(), m_model.p);
}

// The boxes get their numbers through this when they are built, in ShowDerived and in OnTextEnter,
// so a value looks the same whichever way it reached its box.
wxString Panel_PM::ValToStr(double value) const
{
    return wxString(PMValToStr(value));
}

// Expects exactly one bit; a combination such as PMGroupReso | PMGroupTol matches no case and
// gives null. The answer is read from the members each time because BuildControls replaces the
// sizers.
wxSizer* Panel_PM::GroupSizer(EPMGroup group) const
{
    switch (group) {
    case PMGroupBal: return m_gridBal;
    case PMGroupCutFlip: return m_rowCutFlip;
    case PMGroupCutInner: return m_rowCutInner;
    case PMGroupCutPhTx: return m_rowCutPhTx;
    case PMGroupCut: return m_gridCut;
    case PMGroupCutBaseH: return m_rowCutBaseH;
    case PMGroupExtPosNeg: return m_rowExtPosNeg;
    case PMGroupExtPhTx: return m_rowExtPhTx;
    case PMGroupExt: return m_gridExt;
    case PMGroupMorPosNeg: return m_rowMorPosNeg;
    case PMGroupMorPhTx: return m_rowMorPhTx;
    case PMGroupMor: return m_gridMor;
    case PMGroupPat: return m_gridPat;
    case PMGroupPilBriDar: return m_rowPilBriDar;
    case PMGroupPilPat: return m_rowPilPat;
    case PMGroupPil: return m_gridPil;
    case PMGroupPuz: return m_gridPuz;
    case PMGroupReso: return m_rowReso;
    case PMGroupTol: return m_rowTol;
    case PMGroupTxtSize: return m_rowTxtSize;
    default: return nullptr;
    }
}

unsigned Panel_PM::GroupsShown() const
{
    unsigned shown = 0;
    // PMGroupAll covers bits 0 to 19, so the loop ends when the bit reaches 1 << 20. The result
    // has the same form as PMGroupsShown, which allows the two to be compared.
    for (unsigned bit = 1; bit & PMGroupAll; bit <<= 1)
        if (m_sizer->IsShown(GroupSizer(EPMGroup(bit))))
            shown |= bit;
    return shown;
}

wxString Panel_PM::FileSizeText() const
{
    return m_lblFileSize->GetLabel();
}

// 0 is the cutter, 1 the extrusion and 2 the morphing; another number gives an empty text.
wxString Panel_PM::FaceText(int which) const
{
    const wxStaticText* labels[3] = {m_lblCutFont, m_lblExtFont, m_lblMorFont};
    return which >= 0 && which < 3 ? labels[which]->GetLabel() : wxString();
}

void Panel_PM::UpdateGUI()
{
    // The method alone decides visibility, so this has to run after m_method changes. The panel is
    // fitted afterwards, because its height depends on the groups left visible.
    const unsigned shown = PMGroupsShown(m_model.p.m_method);
    for (unsigned bit = 1; bit & PMGroupAll; bit <<= 1)
        m_sizer->Show(GroupSizer(EPMGroup(bit)), (shown & bit) != 0, true);
    CNEBFrame::FitSidePanel(this, m_sizer, m_pSplitter);
}

// Must follow a change of a setting that PMEnableRules looks at. An id with no window is passed
// over, and controls without a rule are not touched.
void Panel_PM::ApplyEnabling()
{
    for (const SPMEnabled& rule : PMEnableRules(m_model.p))
        if (wxWindow* control = FindWindow(rule.id))
            control->Enable(rule.enabled);
}

void Panel_PM::Inform(const wxString& text)
{
    ShellMessageBox(text, Caption(), wxOK | wxICON_INFORMATION, this);
}

// The menu's own text serves as the caption when the application is there; otherwise the built-in
// translation does.
wxString Panel_PM::Caption() const
{
    return m_pNebApp ? MenuTextPlain(m_pNebApp->m_Text[kPMTextCaption]) : wxString(_("Photo magic"));
}

// Lets the model speak to the user without knowing the toolkit: message texts are looked up in the
// catalogue before they are shown. The message callback holds this, so a report must not outlive
// the panel; Calc and Draw make a new one for each run.
SPMReport Panel_PM::Report()
{
    SPMReport report;
    report.message = [this](const std::wstring& text) { Inform(wxGetTranslation(wxString(text))); };
    report.translate = [](const std::wstring& text) { return wxGetTranslation(wxString(text)).ToStdWstring(); };
    return report;
}

// Writes back the sizes that follow others in proportion, such as the Y size of a painting.
// ChangeValue is used because, unlike SetValue, it sends no text event.
void Panel_PM::ShowDerived()
{
    const SPMParams& p = m_model.p;
    m_txtBalMZ->ChangeValue(ValToStr(p.m_balMZ));
    m_txtExtMY->ChangeValue(ValToStr(p.m_extMY));
    m_txtMorMX->ChangeValue(ValToStr(p.m_morMX));
    m_txtMorMY->ChangeValue(ValToStr(p.m_morMY));
    m_txtPat[1]->ChangeValue(ValToStr(p.m_patMY));
    m_txtPuzMY->ChangeValue(ValToStr(p.m_puzMY));
}

void Panel_PM::Calc(EPMCalc which)
{
    // All the texts are copied in for every calculation, whichever method it is for, because the
    // model cannot see the boxes and would otherwise work with old text.
    m_model.texts.cut = m_txtCutText->GetValue().ToStdWstring();
    m_model.texts.ext = m_txtExtText->GetValue().ToStdWstring();
    m_model.texts.mor1 = m_txtMorText1->GetValue().ToStdWstring();
    m_model.texts.mor2 = m_txtMorText2->GetValue().ToStdWstring();
    // The morph's progress dialog opens at its first step, when the number of steps is known.
    std::unique_ptr<CShellProgress> dialog;
    SPMProgress progress;
    // The callback refers to the local dialog, so it is valid only during this call. A calculation
    // that reports no step opens no dialog, and what Update returns goes back to the generator
    // unchanged.
    progress.update = [this, &dialog](int step, int maximum, const std::wstring& message) {
        if (!dialog)
            dialog = std::make_unique<CShellProgress>(_("Morphing"), wxString(message), maximum, this);
        return dialog->Update(step, wxString(message));
    };
    try {
        // Running out of memory ends in a message instead of leaving the event handler, and the
        // boxes are still refreshed below.
        m_model.Calc(which, Report(), progress);
    }
    catch (const std::bad_alloc&) {
        Inform(_("Insufficient memory."));
    }
    ShowDerived();
}

void Panel_PM::Draw()
{
    // The preview replaces the figures of the frame's document. The modified flag is read first
    // and put back at the end, so looking at previews neither sets nor clears it.
    const bool modified = m_pFrame->IsModified();
    // Saved before the preview is made, so the settings are kept even when the generator fails.
    SaveSetting();
    m_pFrame->SetMessage(wxEmptyString);
    const SPMPreview out = m_model.Preview(&m_pFrame->m_NebFile, m_pFrame->m_Axis, [this]() { m_pFrame->SynScene(); },
                                           Report());
    // At most one message is shown here: lack of memory takes precedence over another failure's
    // text.
    if (out.outOfMemory)
        Inform(_("Insufficient memory."));
    else if (!out.failure.empty())
        Inform(wxString::FromUTF8(out.failure));
    ShowDerived();
    m_lblFileSize->SetLabel(PMFileSizeLabel(out.stlBytes));
    // A failed preview leaves an empty document, so saving stays disabled until a later draw
    // yields a figure.
    m_btnSave->Enable(m_pFrame->m_NebFile.NebCount() > 0);
    m_pFrame->UpdateDisp(0);
    m_pFrame->SetModified(modified);
}

void Panel_PM::OnMethod(wxCommandEvent&)
{
    // Read from the control and not from the event, because the constructor queues a bare event to
    // start the first preview. A negative value means that nothing is selected.
    const int selection = m_choMethod->GetSelection();
    if (selection < 0)
        return;
    m_model.p.m_method = selection;
    EPMCalc calc;
    // Only a missing object is calculated, so going back to a method reuses its earlier result.
    // Pillar needs no calculation, as it is built while drawing.
    if (m_model.MissingCalc(selection, &calc))
        Calc(calc);
    UpdateGUI();
    Draw();
}

void Panel_PM::OnPhoto(wxCommandEvent&)
{
    const wxArrayString paths =
        ShellFileDialog(_("Select photo"), wxEmptyString, wxGetTranslation(kPMPhotoWildcard), wxFD_OPEN | wxFD_MULTIPLE,
                        this);
    if (paths.empty())
        return;
    // The photos are gathered in a local list and swapped into the model only once at least one
    // has opened.
    std::vector<CFltImg> photos;
    photos.reserve(2);
    std::wstring name;
    // Only the first two paths are tried. If three files are chosen and the first cannot be read,
    // the second becomes photo 0 and gives the name, the third is not tried, and the model holds
    // one photo.
    for (size_t i = 0; i < paths.size() && i < 2; ++i) {
        CFltImg work;
        CReadReport report;
        const bool read = work.Open(paths[i].ToStdWstring().c_str());
        const wxString prefix = m_pNebApp ? m_pNebApp->m_Text[kPMTextFailedToOpen] : _("Failed to open: ");
        if (report.Log(read, prefix, paths[i]))
            m_pApp->ShowLogWindow();
        if (!read)
            continue;
        if (name.empty())
            name = wxFileName(paths[i]).GetName().ToStdWstring();
        // An empty image is added and the one just read is swapped into it, instead of adding a
        // copy of its pixels.
        photos.emplace_back();
        photos.back().Swap(work);
    }
    // None opened: the photos, their name and every result stay as they were.
    if (photos.empty())
        return;
    m_model.photos.swap(photos);
    m_model.photoName = name;
    // Discarded before the new calculation. Results that other methods took from the old photos go
    // too, so OnMethod finds them missing and calculates them from the new ones.
    m_model.DiscardPhotoResults();

    SPMParams& p = m_model.p;
    // Choosing a photo switches the cutter, the extrusion and the morphing from text to photo.
    // SetValue on a radio button sends no event, so the setting, the enabling and the calculation
    // are all handled here. Pillar, method 5, takes the default branch and is only drawn.
    switch (p.m_method) {
    case 0:
        Calc(EPMCalc::Balloon);
        break;
    case 1:
        p.m_cutPH = true;
        m_radCutPhoto->SetValue(true);
        ApplyEnabling();
        Calc(EPMCalc::Cutter);
        break;
    case 2:
        p.m_extPH = true;
        m_radExtPhoto->SetValue(true);
        ApplyEnabling();
        Calc(EPMCalc::ExtrusionRetrace);
        break;
    case 3:
        p.m_morPH = true;
        m_radMorPhoto->SetValue(true);
        ApplyEnabling();
        // This only informs the user; the calculation runs all the same and deals with the missing
        // photo itself.
        if (m_model.photos.size() < 2)
            Inform(_("Morphing requires two photos."));
        Calc(EPMCalc::Morphing);
        break;
    case 4:
        Calc(EPMCalc::Painting);
        break;
    case 6:
        Calc(EPMCalc::Puzzle);
        break;
    default:
        break;
    }
    Draw();
}

void Panel_PM::OnTextEnter(wxCommandEvent& event)
{
    // PMTextEnter holds the rules and sees the panel only through these callbacks. They run inside
    // the call below, where calc may itself rewrite boxes through ShowDerived.
    SPMEnterIO io;
    io.text = [this](int id) {
        // An id without a text box yields an empty text, which PMParseNumber refuses.
        const auto* box = dynamic_cast<const wxTextCtrl*>(FindWindow(id));
        return box ? box->GetValue().utf8_string() : std::string();
    };
    io.show = [this](int id, double value) {
        if (auto* box = dynamic_cast<wxTextCtrl*>(FindWindow(id)))
            box->ChangeValue(ValToStr(value));
    };
    io.refuse = [this](const std::string& message) { Inform(wxGetTranslation(wxString::FromUTF8(message))); };
    io.calc = [this](EPMCalc which) { Calc(which); };
    io.extent = [this]() { return m_model.Extent(); };
    const bool draw = PMTextEnter(&m_model.p, event.GetId(), io);
    // Done even when the pass ends in a refusal, because numbers accepted before it stay in the
    // settings.
    ApplyEnabling();
    if (draw)
        Draw();
}

void Panel_PM::OnCutFlip(wxCommandEvent&)
{
    // The pair's handler compares with the setting and leaves when nothing changed, so a repeated
    // event costs no redraw. The flip needs no Calc: the cutter's outlines stay and only the
    // drawing differs.
    const bool value = m_radCutFlipYes->GetValue();
    if (value == m_model.p.m_cutFL)
        return;
    m_model.p.m_cutFL = value;
    Draw();
}

void Panel_PM::OnCutInner(wxCommandEvent&)
{
    const bool value = m_radCutInnerYes->GetValue();
    if (value == m_model.p.m_cutIN)
        return;
    m_model.p.m_cutIN = value;
    ApplyEnabling();
    Draw();
}

void Panel_PM::OnCutPhTx(wxCommandEvent&)
{
    const bool value = m_radCutPhoto->GetValue();
    if (value == m_model.p.m_cutPH)
        return;
    m_model.p.m_cutPH = value;
    ApplyEnabling();
    // The outlines now come from another source, text instead of a photo or the reverse, so a
    // redraw alone would still show the old ones.
    Calc(EPMCalc::Cutter);
    Draw();
}

bool Panel_PM::ChooseFont(SFontInfo* font, wxStaticText* label)
{
    // Starts from the font in use. A cancelled dialog gives a font that is not Ok; then the font
    // and the label stay as they were, and the false tells the caller to skip the calculation.
    const wxFont chosen = ShellFontChooser(this, AxisFontToToolkit(*font), _("Select text font"));
    if (!chosen.IsOk())
        return false;
    // Through the UTF-8 conversion: a face with letters beyond ASCII keeps its name.
    *font = AxisFontFromToolkit(chosen);
    label->SetLabel(PMFaceText(*font));
    return true;
}

void Panel_PM::OnCutFont(wxCommandEvent&)
{
    if (!ChooseFont(&m_model.fontCut, m_lblCutFont))
        return;
    Calc(EPMCalc::Cutter);
    Draw();
}

void Panel_PM::OnCutBaseH(wxCommandEvent&)
{
    const bool value = m_radCutBaseHYes->GetValue();
    if (value == m_model.p.m_cutBH)
        return;
    m_model.p.m_cutBH = value;
    Draw();
}

void Panel_PM::OnExtPosNeg(wxCommandEvent&)
{
    const bool value = m_radExtPos->GetValue();
    if (value == m_model.p.m_extPOS)
        return;
    m_model.p.m_extPOS = value;
    ApplyEnabling();
    // A rebuild is asked for here and a retrace in OnExtPhTx and OnExtFont: the sign leaves the
    // traced source as it is, while another source or font needs new outlines.
    Calc(EPMCalc::ExtrusionRebuild);
    Draw();
}

void Panel_PM::OnExtPhTx(wxCommandEvent&)
{
    const bool value = m_radExtPhoto->GetValue();
    if (value == m_model.p.m_extPH)
        return;
    m_model.p.m_extPH = value;
    ApplyEnabling();
    Calc(EPMCalc::ExtrusionRetrace);
    Draw();
}

void Panel_PM::OnExtFont(wxCommandEvent&)
{
    if (!ChooseFont(&m_model.fontExt, m_lblExtFont))
        return;
    Calc(EPMCalc::ExtrusionRetrace);
    Draw();
}

void Panel_PM::OnExtEleA(wxSpinEvent&)
{
    // The angle is applied when drawing, so no calculation is asked for; the clearance below does
    // need a rebuild.
    m_model.p.m_extEA = m_spnExtEA->GetValue();
    Draw();
}

void Panel_PM::OnExtBClr(wxSpinEvent&)
{
    m_model.p.m_extBC = m_spnExtBC->GetValue();
    Calc(EPMCalc::ExtrusionRebuild);
    Draw();
}

void Panel_PM::OnExtSupt(wxCommandEvent&)
{
    const int selection = m_choExtSU->GetSelection();
    if (selection < 0)
        return;
    m_model.p.m_extSU = selection;
    Draw();
}

void Panel_PM::OnExtBaseS(wxCommandEvent&)
{
    const int selection = m_choExtBS->GetSelection();
    if (selection < 0)
        return;
    m_model.p.m_extBS = selection;
    // The base shape goes into the calculated extrusion, unlike the support above, which takes
    // effect in the redraw alone.
    Calc(EPMCalc::ExtrusionRebuild);
    Draw();
}

void Panel_PM::OnMorPosNeg(wxCommandEvent&)
{
    const bool value = m_radMorPos->GetValue();
    if (value == m_model.p.m_morPOS)
        return;
    m_model.p.m_morPOS = value;
    // Morphing has a single calculation, so each of its options, the sign included, runs the whole
    // of it again.
    Calc(EPMCalc::Morphing);
    Draw();
}

void Panel_PM::OnMorPhTx(wxCommandEvent&)
{
    const bool value = m_radMorPhoto->GetValue();
    if (value == m_model.p.m_morPH)
        return;
    m_model.p.m_morPH = value;
    ApplyEnabling();
    Calc(EPMCalc::Morphing);
    Draw();
}

void Panel_PM::OnMorFont(wxCommandEvent&)
{
    if (!ChooseFont(&m_model.fontMor, m_lblMorFont))
        return;
    Calc(EPMCalc::Morphing);
    Draw();
}

void Panel_PM::OnMorTextBL(wxSpinEvent&)
{
    m_model.p.m_morTB = m_spnMorTB->GetValue();
    Calc(EPMCalc::Morphing);
    Draw();
}

void Panel_PM::OnPilBriDar(wxCommandEvent&)
{
    const bool value = m_radPilBright->GetValue();
    if (value == m_model.p.m_pilBRI)
        return;
    m_model.p.m_pilBRI = value;
    // The pillars are built during the draw, so the new setting needs nothing more.
    Draw();
}

void Panel_PM::OnPilPat(wxCommandEvent&)
{
    const int selection = m_choPilPat->GetSelection();
    if (selection < 0)
        return;
    m_model.p.m_pilPAT = selection;
    // The pattern can change which controls apply, so enabling is renewed before the draw.
    ApplyEnabling();
    Draw();
}

void Panel_PM::OnPuzXSec(wxSpinEvent&)
{
    m_model.p.m_puzXS = m_spnPuzXS->GetValue();
    // The number of sections changes how the pieces are cut, so the puzzle is calculated anew.
    Calc(EPMCalc::Puzzle);
    Draw();
}

void Panel_PM::OnPuzYSec(wxSpinEvent&)
{
    m_model.p.m_puzYS = m_spnPuzYS->GetValue();
    Calc(EPMCalc::Puzzle);
    Draw();
}

void Panel_PM::OnTextSize(wxSpinEvent&)
{
    // The step 7 becomes 0.07, the inverse of the scaling in BuildSharedRows.
    m_model.p.m_txtSize = float(m_spnTxtSize->GetValue() * 0.01);
    CNebFile& doc = m_pFrame->m_NebFile;
    // Set3DTextSize acts on the selected figure, so the loop selects each one in turn and the
    // user's selection is put back afterwards.
    const int selected = doc.GetSel();
    for (int i = 0; i < doc.NebCount(); ++i) {
        doc.SetSel(i);
        doc.Set3DTextSize(m_model.p.m_txtSize);
    }
    doc.SetSel(selected);
    // The window's refresh keeps the scene's objects: the new size reaches them through a rebuild.
    m_pFrame->SynScene();
    m_pFrame->UpdateDisp(0);
    // This handler goes round Draw, which would regenerate the figures, so it has to store the
    // settings itself.
    SaveSetting();
}

void Panel_PM::OnOk(wxCommandEvent&)
{
    CNebFile& doc = m_pFrame->m_NebFile;
    // The document can be empty here although the button was enabled, so the count is checked
    // again before a folder is asked for.
    if (doc.NebCount() == 0)
        return;
    const wxString parent = ShellDirSelector(_("Save model to ..."), this);
    if (parent.empty())
        return;
    const std::time_t now = std::time(nullptr);
    // The local time of day goes into the folder name, as in cat_PM_Balloon_14-05-09. A second
    // save within the same second gets _2 from PMMakeExportFolder instead of landing in the first
    // folder.
    std::tm local{};
    localtime_r(&now, &local);
    const SPMParams& p = m_model.p;
    const std::wstring name = PMExportFolderName(p, m_model.photoName, local.tm_hour, local.tm_min, local.tm_sec);
    const std::wstring folder = PMMakeExportFolder(parent.ToStdWstring(), name);
    if (folder.empty()) {
        Inform(_("Failed to create the export folder.") + "\n" + parent + "/" + wxString(name));
        return;
    }
    m_pFrame->SetMessage(wxEmptyString);

    // Collects the shapes the writers lay out. It is declared outside the job's block because the
    // frame for it is created only after the job has ended.
    CDispMgr layout;
    // Gives the writers a text shape without tying them to the toolkit. The text is centred on the
    // given point both ways, and turned means a quarter turn, M_PI / 2. The shape comes from new,
    // so whoever calls the maker has to take it over.
    const PMLabelMaker label = [](const std::string& text, const CPt2D<double>& centre, bool turned,
                                  const SFontInfo& font) -> CShape* {
        return new CTextDisp(wxString::FromUTF8(text), centre, turned ? M_PI / 2 : 0.0, HorAlignCenter, VerAlignMiddle,
                             font, SColor(0, 0, 0), true);
    };
    SNebSaved saved;
    saved.folder = folder;
    {
        // The files move the bar; Cancel stops the writing (the file under way is not kept).
        CNebJob job(m_pNebApp ? m_pNebApp->m_Text[kPMTextProcessing] : wxString("Processing... please wait..."), this,
                    0);
        // The expected byte count sets the scale of the bar. It is an estimate, so the bar follows
        // the writing only roughly.
        CNebJobWrites writes(&job, PMExportBytes(doc, m_pFrame->m_Axis), 0, 1);
        writes.Next(wxGetTranslation("Progress"));
        saved.failed = m_model.SaveFolder(folder, &m_pFrame->m_Axis, &doc, label, &layout,
                                          [this] { m_pFrame->SynScene(); },
                                          [&](const std::wstring& path) {
                                              // The file's name is announced before the writing
                                              // starts, so the message matches the file under way;
                                              // the same job is handed on so that Cancel reaches
                                              // the figure file too.
                                              writes.Next(wxGetTranslation("Working on: ") +
                                                          wxFileName(wxString(path)).GetFullName());
                                              return m_pFrame->SaveFile(wxString(path), job);
                                          });
        // What failed after a Cancel was stopped, not refused.
        saved.cancelled = job.Cancelled();
        if (saved.cancelled)
            saved.failed.clear();
    }
    // The job's block has closed, so its progress display is gone before another window or message
    // appears. Only Pillar, method 5, opens its layout in a frame of its own, and only when shapes
    // were collected and nothing was cancelled.
    if (p.m_method == 5 && layout.GetCount() > 0 && !saved.cancelled)
        m_pApp->CreateVYFrame(&layout);
    // Refreshes the window after the save, during which the writers may have turned the figures
    // and SaveFolder may have rebuilt the scene.
    m_pFrame->UpdateDisp(0);
    Inform(NebFinishSave(&saved));
}

void Panel_PM::OnCancel(wxCommandEvent&)
{
    m_pFrame->SetMessage(wxEmptyString);
    // The window destroys the panel once this button's event is over.
    CNEBFrame* frame = m_pFrame;
    // The call holds a copy of the frame pointer and not this, because the panel is destroyed
    // while the call runs and its members could no longer be read.
    frame->CallAfter([frame]() { frame->ClosePanel_PM(); });
}
