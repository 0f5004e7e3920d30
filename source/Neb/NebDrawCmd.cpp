// The Draw menu of the NEB window: 2D shapes drawn with the mouse over the figure canvas,
// centred text, pictures, the snapping grid of every NEB window, groups and the commands on the
// selected shape.
#include <cmath>
#include <string>
#include <vector>

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "Display/FltImg.h"
#include "Foundation/Token.h"
#include "Geom2D/Ellipse.h"
#include "Geom2D/RectRot.h"
#include "MenuTable.h"
#include "Neb/Dlg_Axis.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NebCommandIds.h"
#include "Neb/NebDraw.h"
#include "ReadReport.h"
#include "Shape/DlgShape.h"
#include "Shape/GroupDisp.h"
#include "Shape/ImgDisp.h"
#include "Shape/TextDisp.h"
#include "ShellDialogs.h"
#include "XAApp.h"

using namespace QOR;

namespace {

// NEB texts of this menu.
constexpr int kDrawTextInputPoint = 10;
constexpr int kDrawTextInputLine = 11;
constexpr int kDrawTextInputRect = 12;
constexpr int kDrawTextInputFan = 13;
constexpr int kDrawTextInputCircle = 14;
constexpr int kDrawTextInputEllipse = 15;
constexpr int kDrawTextInputPolygon = 16;
constexpr int kDrawTextInputFreeform = 17;
constexpr int kDrawTextInputSpline = 18;
constexpr int kDrawTextWrongParameters = 20;
constexpr int kDrawTextFailedToOpen = 21;
constexpr int kDrawTextProperties = 281;
constexpr int kDrawTextFirstItem = 252;       // the label of DrawCreatePoint
constexpr int kDrawTextFirstSelection = 274;  // the label of DrawSelDuplicate

constexpr int kDrawTextId = ENebCmd::DrawCreateText;
constexpr int kDrawDuplicateId = ENebCmd::DrawSelDuplicate;
constexpr int kDrawDeleteId = ENebCmd::DrawSelDelete;
constexpr int kDrawFrontId = ENebCmd::DrawSelMoveToFront;
constexpr int kDrawBackId = ENebCmd::DrawSelMoveToBack;

// Starting colour of the chooser for each new shape. A colour picked for one shape is not
// remembered here, so the next chooser starts from this one again.
const SColor kDrawStartColour(250, 50, 50);
const SColor kDrawPictureFrame(250, 150, 0);

// Pairs of description and patterns, separated by bars. wxTRANSLATE merely marks the literal for
// the message catalogue; OnDrawImage does the lookup with wxGetTranslation. The patterns list both
// letter cases because file name matching is case-sensitive on some platforms.
const char kDrawPictureWildcard[] = wxTRANSLATE(
    "All supported format|*.bmp;*.BMP;*.cur;*.CUR;*.flt;*.FLT;*.gif;*.GIF;*.ico;*.ICO;*.jpeg;*.JPEG;*.jpg;*.JPG;"
    "*.pcx;*.PCX;*.png;*.PNG;*.tiff;*.TIFF;*.tif;*.TIF;*.xbm;*.XBM;*.xpm;*.XPM|Float image (*.flt)|*.flt;*.FLT|"
    "BMP image (*.bmp)|*.bmp;*.BMP|JPEG image (*.jpg, *.jpeg)|*.jpeg;*.JPEG;*.jpg;*.JPG|PNG image (*.png)|*.png;"
    "*.PNG|All files (*)|*");

// The colour of a new shape; false when the chooser was cancelled.
bool AskDrawColour(wxWindow* parent, SColor* out)
{
    const wxColour chosen =
        ShellColourChooser(parent, wxColour(kDrawStartColour.r, kDrawStartColour.g, kDrawStartColour.b),
                           wxGetTranslation("Select color"));
    // A cancelled chooser yields an invalid colour. The output is then left as it was, and callers
    // stop before anything is added.
    if (!chosen.IsOk())
        return false;
    *out = SColor(chosen.Red(), chosen.Green(), chosen.Blue());
    return true;
}

CToken DrawAnswer(const wxString& typed)
{
    CToken answer;
    answer.AddLine(typed.utf8_string());
    return answer;
}

// Fixed point for rescaling and rotating, and the centre of shapes made from a dragged box. The
// halves stay real: a box from 10 to 15 has its centre at 12.5.
CPt2D<double> BoxCentre(const CRect<double>& box)
{
    return CPt2D<double>((box.left + box.right) / 2, (box.top + box.bottom) / 2);
}

}  // namespace

// ---- plain rules ----

bool NebDrawKind(int id, SNebDrawKind* kind)
{
    struct SRow {
        int id;
        ENebDrawInput input;
        int prompt;
    };
    // Several items share one way of input and differ in what OnDrawCreate adds afterwards: line,
    // arrow and ruler all take a line. The ellipse is dragged as a rectangle but has its own
    // prompt, and the open polyline borrows the prompt of the polygon. Text is the one row without
    // a prompt, since it is not drawn with the mouse.
    static const SRow kRows[] = {
        {ENebCmd::DrawCreatePoint, ENebDrawInput::Point, kDrawTextInputPoint},
        {ENebCmd::DrawCreateLine, ENebDrawInput::Line, kDrawTextInputLine},
        {ENebCmd::DrawCreateArrow, ENebDrawInput::Line, kDrawTextInputLine},
        {ENebCmd::DrawCreateRectangle, ENebDrawInput::Rect, kDrawTextInputRect},
        {ENebCmd::DrawCreateRotatingRect, ENebDrawInput::Rect, kDrawTextInputRect},
        {ENebCmd::DrawCreateFan, ENebDrawInput::Fan, kDrawTextInputFan},
        {ENebCmd::DrawCreateCircle, ENebDrawInput::Circle, kDrawTextInputCircle},
        {ENebCmd::DrawCreateEllipse, ENebDrawInput::Rect, kDrawTextInputEllipse},
        {ENebCmd::DrawCreatePolygon, ENebDrawInput::Polygon, kDrawTextInputPolygon},
        {ENebCmd::DrawCreatePolyLine, ENebDrawInput::PolyLine, kDrawTextInputPolygon},
        {ENebCmd::DrawCreateFreeform, ENebDrawInput::Freeform, kDrawTextInputFreeform},
        {ENebCmd::DrawCreateSpline, ENebDrawInput::Spline, kDrawTextInputSpline},
        {ENebCmd::DrawCreateText, ENebDrawInput::Text, -1},
        {ENebCmd::DrawCreateRuler, ENebDrawInput::Line, kDrawTextInputLine},
        {ENebCmd::DrawCreateGridRuler, ENebDrawInput::Rect, kDrawTextInputRect},
        {ENebCmd::DrawCreateProtractor, ENebDrawInput::Fan, kDrawTextInputFan},
    };
    // A plain search by id, so the rows may stand in any order. When no row matches, kind is left
    // untouched and the caller must not use it.
    for (const SRow& row : kRows) {
        if (row.id == id) {
            kind->input = row.input;
            kind->prompt = row.prompt;
            return true;
        }
    }
    return false;
}

// Turns an id into a text index by its distance from the first id of its block. This holds only
// while the ids in both blocks stay consecutive and in the order of the texts; an id inserted
// without its text would shift the labels after it.
int NebDrawLabelText(int id)
{
    // The menu's texts run 252 .. 272 for DrawCreatePoint .. DrawDelAll; the submenu's title 273 comes before
    // its items 274 .. 281 (DrawSelDuplicate .. DrawSelProp).
    if (id >= ENebCmd::DrawCreatePoint && id <= ENebCmd::DrawDelAll)
        return kDrawTextFirstItem + id - ENebCmd::DrawCreatePoint;
    // Example: the id two places after DrawSelDuplicate gets text 274 + 2 = 276. The title text
    // 273 belongs to no id here, which is why the two blocks need separate bases.
    if (id >= ENebCmd::DrawSelDuplicate && id <= ENebCmd::DrawSelProp)
        return kDrawTextFirstSelection + id - ENebCmd::DrawSelDuplicate;
    return -1;
}

// Example: a 1000 x 400 picture on an 800 x 600 canvas has limits 400 and 300. It starts as (-100,
// 100, 900, 500), shrinks to 600 x 240 and then to 360 x 144, and ends as (220, 228, 580, 372),
// still centred on (400, 300).
CRect<double> PlaceDrawPicture(double W, double H, int w, int h)
{
    // The canvas size is rounded to whole pixels first and halved as a real, so a width of 801
    // gives 400.5. These halves serve both as the centre and as the size limits.
    const double hw = static_cast<int>(W + 0.5) * 0.5, hh = static_cast<int>(H + 0.5) * 0.5;
    CRect<double> r(hw - w / 2.0, hh - h / 2.0, hw + w / 2.0, hh + h / 2.0);
    // Each pass leaves 60 % of both width and height, even when just one of them is too large, so
    // the proportions and the centre are kept. A picture already within both limits keeps its
    // pixel size.
    while (r.right - r.left > hw || r.bottom - r.top > hh) {
        const double dx = 0.2 * (r.right - r.left), dy = 0.2 * (r.bottom - r.top);
        r.left += dx;
        r.right -= dx;
        r.top += dy;
        r.bottom -= dy;
    }
    return r;
}

std::vector<int> BoxesInside(const std::vector<CRect<double>>& boxes, const CRect<double>& area)
{
    std::vector<int> inside;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const CRect<double>& b = boxes[i];
        // With y running downwards, top is the smaller value. A box that sticks out on one side is
        // left out, however much of it lies inside.
        if (b.left >= area.left && b.right <= area.right && b.top >= area.top && b.bottom <= area.bottom)
            inside.push_back(static_cast<int>(i));
    }
    return inside;
}

bool ParseDrawScales(const CToken& answer, double* sx, double* sy)
{
    *sx = answer.ToDouble(0, 0);
    *sy = answer.ToDouble(0, 1);
    // Both outputs are written even when the answer is refused. Negative scales pass, as they are
    // the flips. A single number such as "2" leaves sy at 0 and is refused rather than used for
    // both directions.
    return *sx != 0 && *sy != 0;
}

CPt2D<double> CopyToMove(const CPt2D<double>& centre, int cw, int ch)
{
    // cw / 2 and ch / 2 are integer divisions. Example: a centre at (100, 50) and a client area of
    // 801 x 600 give a move of (300, 250).
    return CPt2D<double>(cw / 2 - centre.x, ch / 2 - centre.y);
}

// ---- commands ----

void CNEBFrame::OnDrawCreate(wxCommandEvent& event)
{
    // Runs in stages: look up how the item takes its input, get the geometry, ask for the colour,
    // then add the shape. Leaving at any stage before the last adds nothing.
    const int id = event.GetId();
    SNebDrawKind kind;
    if (!NebDrawKind(id, &kind))
        return;
    const wxString* texts = m_pNebApp->m_Text;
    const wxString label = MenuTextPlain(texts[NebDrawLabelText(id)]);
    SColor colour;
    if (kind.input == ENebDrawInput::Text) {
        // Text needs no mouse input, so a creation in progress is ended before the prompts for
        // colour, text and font open.
        EndCreateShape();
        if (!AskDrawColour(this, &colour))
            return;
        const wxString text = ShellTextEntry(wxGetTranslation("Enter text."), label, wxEmptyString, this);
        if (text.empty())
            return;
        // The fonts of the display list are SFontInfo, while the chooser works with wxFont, hence
        // the conversion on the way in and back again below.
        const wxFont chosen = ShellFontChooser(this, AxisFontToToolkit(SFontInfo(24, 70, 90, 400, "Times New Roman")),
                                               wxGetTranslation("Select text font"));
        if (!chosen.IsOk())
            return;
        const SFontInfo font = AxisFontFromToolkit(chosen);
        // The integer halves drop the odd pixel: a canvas 801 wide puts the text at x = 400, where
        // PlaceDrawPicture would use 400.5.
        const CPt2D<double> at(static_cast<int>(m_DispMgr.GetCanvWidth() + 0.5) / 2,
                               static_cast<int>(m_DispMgr.GetCanvHeight() + 0.5) / 2);
        m_DispMgr.AddText(text, at, 0, HorAlignCenter, VerAlignMiddle, font, colour, true);
        UpdateDisp(0);
        return;
    }

    // The prompt is a valid index here because the text item, whose prompt is -1, has already
    // returned.
    const wxString message = texts[kind.prompt] + " [" + label + "]";
    CPt2D<double> point;
    CLine2D<double> line;
    CRect<double> rect;
    CFan<double> fan;
    CCircle<double> circle;
    CPoly2D<double> polygon;
    CNCSpl<double> spline;
    bool drawn = false;
    // Fills just the one local that belongs to the kind of input; the others keep their default
    // values. The switch on the id further down must therefore read the same local that was filled
    // here.
    switch (kind.input) {
    case ENebDrawInput::Point: drawn = CreatePoint(id, message, &point, true); break;
    case ENebDrawInput::Line: drawn = CreateLine(id, message, &line, true); break;
    case ENebDrawInput::Rect: drawn = CreateRect(id, message, &rect, true); break;
    case ENebDrawInput::Fan: drawn = CreateFan(id, message, &fan, true); break;
    case ENebDrawInput::Circle: drawn = CreateCircle(id, message, &circle, true); break;
    // Polygon and freeform pass true as the second flag and the polyline false, matching the flag
    // AddPolygon gets for them below. Freeform differs from the polygon in its input mode,
    // eFreeHand instead of eByVertex.
    case ENebDrawInput::Polygon:
        drawn = CreatePolygon(id, message, &polygon, true, true, CPolyDisp::eByVertex);
        break;
    case ENebDrawInput::PolyLine:
        drawn = CreatePolygon(id, message, &polygon, true, false, CPolyDisp::eByVertex);
        break;
    case ENebDrawInput::Freeform:
        drawn = CreatePolygon(id, message, &polygon, true, true, CPolyDisp::eFreeHand);
        break;
    case ENebDrawInput::Spline: drawn = CreateNCSpl(id, message, &spline, true); break;
    case ENebDrawInput::Text: break;
    }
    // Until the Create call reports a finished shape the handler ends here, without asking for a
    // colour.
    if (!drawn)
        return;
    // The finished geometry is already in the locals, so the creation can end before the colour is
    // asked for. Cancelling the colour then adds no shape.
    EndCreateShape();
    if (!AskDrawColour(this, &colour))
        return;
    // The dragged box as centre, width, height and angle 0, for the rotating rectangle, ellipse
    // and grid ruler. Example: (10, 20, 110, 60) becomes centre (60, 40), 100 x 40. It is also
    // computed for the other items, which do not read it.
    const CRectRot<double> turned(BoxCentre(rect), rect.right - rect.left, rect.bottom - rect.top, 0);
    switch (id) {
    case ENebCmd::DrawCreatePoint: m_DispMgr.AddPoint(point, 1, 4.0f, colour, true); break;
    case ENebCmd::DrawCreateLine: m_DispMgr.AddLine(line, colour, true); break;
    case ENebCmd::DrawCreateArrow: m_DispMgr.AddArrow(line, colour, true); break;
    case ENebCmd::DrawCreateRectangle: m_DispMgr.AddRect(rect, colour, true); break;
    case ENebCmd::DrawCreateRotatingRect: m_DispMgr.AddRectRot(turned, colour, true); break;
    case ENebCmd::DrawCreateFan: m_DispMgr.AddFan(fan, colour, true); break;
    case ENebCmd::DrawCreateCircle: m_DispMgr.AddCircle(circle, colour, true); break;
    case ENebCmd::DrawCreateEllipse:
        m_DispMgr.AddEllipse(CEllipse<double>(turned.centre, turned.width, turned.height, 0), colour, true);
        break;
    case ENebCmd::DrawCreatePolygon: case ENebCmd::DrawCreateFreeform: m_DispMgr.AddPolygon(polygon, true, colour, true); break;
    case ENebCmd::DrawCreatePolyLine: m_DispMgr.AddPolygon(polygon, false, colour, true); break;
    case ENebCmd::DrawCreateSpline: m_DispMgr.AddNCSpl(spline, colour, true); break;
    case ENebCmd::DrawCreateRuler: m_DispMgr.AddRuler(line, colour, true); break;
    case ENebCmd::DrawCreateGridRuler: m_DispMgr.AddGridRuler(turned, colour, true); break;
    case ENebCmd::DrawCreateProtractor: m_DispMgr.AddProtractor(fan, colour, true); break;
    default: break;
    }
    UpdateDisp(0);
}

void CNEBFrame::OnDrawImage(wxCommandEvent& event)
{
    const wxString* texts = m_pNebApp->m_Text;
    const wxArrayString paths =
        ShellFileDialog(MenuTextPlain(texts[NebDrawLabelText(event.GetId())]), wxEmptyString,
                        wxGetTranslation(kDrawPictureWildcard), wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST, this);
    if (paths.empty())
        return;
    // The canvas is measured once for the whole batch, so all pictures chosen together share the
    // same centre and lie on top of each other, the last one added last.
    const double W = m_DispMgr.GetCanvWidth(), H = m_DispMgr.GetCanvHeight();
    for (const wxString& path : paths) {
        CFltImg picture;
        CReadReport report;
        const bool read = picture.Open(path.ToStdWstring().c_str());
        // Whether the log window opens depends on the answer of Log, whether the picture is added
        // on read alone.
        if (report.Log(read, texts[kDrawTextFailedToOpen], path))
            m_pApp->ShowLogWindow();
        // A picture that cannot be read is skipped, and the rest of the chosen files are still
        // tried.
        if (!read)
            continue;
        // The manager is handed the new object; nothing here deletes it.
        m_DispMgr.Add(new CImgDisp(picture, PlaceDrawPicture(W, H, picture.Width(), picture.Height()),
                                   kDrawPictureFrame));
    }
    UpdateDisp(0);
}

void CNEBFrame::OnUpdateDrawCreate(wxUpdateUIEvent& event)
{
    // m_nInputShape is the list position of the shape being drawn and negative when there is none,
    // so the creating items are greyed out during a creation.
    event.Enable(m_nInputShape < 0);
}

void CNEBFrame::OnDrawGrid(wxCommandEvent& event)
{
    // The prompt starts from this window's spacing rounded to a whole number, for example 13 for
    // 12.6.
    const long spacing = ShellNumberEntry(
        wxGetTranslation("Enter grid spacing (0 ~ 100).\n\nTo disable grid, input 0.\n"), wxGetTranslation("Spacing"),
        MenuTextPlain(m_pNebApp->m_Text[NebDrawLabelText(event.GetId())]),
        static_cast<long>(m_DispMgr.GetGridSize() + 0.5), 0, 100, this);
    // A negative value cannot be entered in the range 0 to 100, so it marks a cancelled prompt. 0
    // is a real answer and switches the grid off.
    if (spacing < 0)
        return;
    // The spacing is shared by all NEB windows, so it goes to the manager of each frame.
    // GetFramePtr may give null, which is skipped.
    for (int i = 0; i < m_pNebApp->GetFrameCount(); ++i)
        if (CNEBFrame* frame = m_pNebApp->GetFramePtr(i))
            frame->m_DispMgr.SetGridSize(static_cast<double>(spacing));
}

void CNEBFrame::OnDrawGroup(wxCommandEvent& event)
{
    const int id = event.GetId();
    const wxString* texts = m_pNebApp->m_Text;
    CRect<double> area;
    // Grouping has no row in NebDrawKind, so the rectangle prompt is named here directly.
    const wxString message = texts[kDrawTextInputRect] + " [" + MenuTextPlain(texts[NebDrawLabelText(id)]) + "]";
    if (!CreateRect(id, message, &area, true))
        return;
    // The creation has to end before the boxes are collected: Group takes positions in the
    // manager's list, and box i must still belong to shape i when it does.
    EndCreateShape();
    std::vector<CRect<double>> boxes;
    for (int i = 0; i < m_DispMgr.GetCount(); ++i)
        boxes.push_back(m_DispMgr.GetPtr(i)->BoundingRect());
    m_DispMgr.Group(BoxesInside(boxes, area));
    UpdateDisp(0);
}

void CNEBFrame::OnUpdateDrawGroup(wxUpdateUIEvent& event)
{
    event.Enable(m_DispMgr.GetCount() > 0);
}

void CNEBFrame::OnDrawUngroup(wxCommandEvent&)
{
    // The menu rule offers this for a selected group and nothing else.
    m_DispMgr.Ungroup(m_DispMgr.GetSel());
    UpdateDisp(0);
}

void CNEBFrame::OnUpdateDrawUngroup(wxUpdateUIEvent& event)
{
    // dynamic_cast of a null pointer gives null, so this covers both no selection and a selected
    // shape that is not a group.
    event.Enable(dynamic_cast<const CGroupDisp*>(m_DispMgr.GetSelPtr()) != nullptr);
}

void CNEBFrame::OnDrawDelAll(wxCommandEvent&)
{
    // -1 clears the whole list, where OnDrawSel passes the position of one shape. Colour bar and
    // legend are then brought up to date, as after a single deletion.
    m_DispMgr.Clear(-1);
    EndCreateShape();
    UpdateColorbar();
    UpdateLegend();
    UpdateDisp(0);
}

void CNEBFrame::OnUpdateDrawDelAll(wxUpdateUIEvent& event)
{
    event.Enable(m_DispMgr.GetCount() > 0);
}

void CNEBFrame::OnDrawSel(wxCommandEvent& event)
{
    const int sel = m_DispMgr.GetSel();
    // Checked again although the menu is greyed out without a selection, because sel is used as a
    // list position below.
    if (sel < 0 || sel >= m_DispMgr.GetCount())
        return;
    switch (event.GetId()) {
    case kDrawDuplicateId:
        m_DispMgr.DupSel();
        break;
    case kDrawDeleteId:
        if (sel == m_nInputShape) {
            // The pending shape goes with the creation; one kept by its command is deleted too.
            const bool removes = m_bRemoveInputShape;
            // removes is read before this call, so the test below uses the setting the creation
            // ran with, whatever the call leaves in the member.
            EndCreateShape();
            if (!removes)
                m_DispMgr.Clear(sel);
        } else {
            // Deleting a lower position moves the pending shape down by one: with the input shape
            // at 5, deleting 2 makes it 4. Without this the creation would go on with the wrong
            // shape. A value of -1 is not touched, since sel is at least 0.
            if (m_nInputShape > sel)
                --m_nInputShape;
            m_DispMgr.Clear(sel);
            UpdateColorbar();
            UpdateLegend();
        }
        break;
    // The manager's list is drawn from index 0: its "back" end is drawn last, in front.
    case kDrawFrontId:
        m_DispMgr.MoveToBack(sel);
        break;
    case kDrawBackId:
        m_DispMgr.MoveToFront(sel);
        break;
    default:
        break;
    }
    UpdateDisp(0);
}

void CNEBFrame::OnDrawSelCopyto(wxCommandEvent& event)
{
    const wxString prompt = wxGetTranslation("Window to copy to");
    std::vector<CNEBFrame*> picked;
    if (!SelectFrame(&prompt, 1, event.GetId(), &picked) || picked.empty() || !picked.front())
        return;
    // The selection may have gone while the target was picked: then nothing is copied.
    const CShape* shape = m_DispMgr.GetSelPtr();
    if (!shape)
        return;
    CNEBFrame* target = picked.front();
    // The target gets a clone of its own, so later changes to either shape leave the other alone.
    // The clone is centred by the size of the target's client area, not this window's, and moved
    // before it is added.
    CShape* copy = shape->Clone();
    const wxSize client = target->GetClientSize();
    copy->Offset(CopyToMove(copy->Center(), client.x, client.y));
    target->m_DispMgr.Add(copy);
    target->UpdateDisp(0);
}

void CNEBFrame::OnDrawSelRescale(wxCommandEvent& event)
{
    CShape* shape = m_DispMgr.GetSelPtr();
    if (!shape)
        return;
    const wxString caption = MenuTextPlain(m_pNebApp->m_Text[NebDrawLabelText(event.GetId())]);
    const wxString typed = ShellTextEntry(
        wxGetTranslation("Enter scales in x and y directions.\nSome shapes, such as point or circle, only accept one "
                         "scale.\nIn these cases, the average scale of x and y is used.\n\nExample 1: 2 2 (enlarge "
                         "twice)\nExample 2: -1 1 (left-right flip)\nExample 3: 1 -1 (top-bottom flip)\n"),
        caption, "1 1", this);
    if (typed.empty())
        return;
    double sx = 0, sy = 0;
    // The pair is refused as a whole when either scale is 0, which would flatten the shape; the
    // shape is still unchanged at this point.
    if (!ParseDrawScales(DrawAnswer(typed), &sx, &sy)) {
        ShellMessageBox(m_pNebApp->m_Text[kDrawTextWrongParameters], caption, wxOK | wxICON_ERROR, this);
        return;
    }
    // Scaling about the middle of the bounding box keeps the shape in place: with a scale of 2, a
    // box from 10 to 30 in x becomes 0 to 40.
    shape->Rescale(sx, sy, BoxCentre(shape->BoundingRect()));
    UpdateDisp(0);
}

void CNEBFrame::OnDrawSelRotate(wxCommandEvent& event)
{
    CShape* shape = m_DispMgr.GetSelPtr();
    if (!shape)
        return;
    const wxString typed =
        ShellTextEntry(wxGetTranslation("Enter angle of rotation."),
                       MenuTextPlain(m_pNebApp->m_Text[NebDrawLabelText(event.GetId())]), "90", this);
    if (typed.empty())
        return;
    // Unlike a zero scale, an angle of 0 is not refused. It simply turns the shape by nothing.
    const double degrees = DrawAnswer(typed).ToDouble(0, 0);
    // Rotate takes radians, so the typed 90 becomes about 1.571. The turn is about the middle of
    // the bounding box as it is before the rotation.
    shape->Rotate(degrees * M_PI / 180, BoxCentre(shape->BoundingRect()));
    UpdateDisp(0);
}

void CNEBFrame::OnDrawSelProp(wxCommandEvent&)
{
    // The dialog is modeless and made on first use. It is attached to the manager once; later
    // calls bring the same dialog back to the front.
    if (!m_pDlgShape) {
        m_pDlgShape = new Dlg_Shape(this);
        m_DispMgr.AttachDlg(m_pDlgShape);
    }
    m_pDlgShape->SetTitle(MenuTextPlain(m_pNebApp->m_Text[kDrawTextProperties]));
    m_pDlgShape->Show(true);
    m_pDlgShape->SetFocus();
}

void CNEBFrame::OnUpdateDrawSel(wxUpdateUIEvent& event)
{
    // The shared rule for commands on the selected shape, which all need one to work on.
    event.Enable(m_DispMgr.GetSelPtr() != nullptr);
}
