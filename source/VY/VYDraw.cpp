// The Draw menu of the VY window: canvas, grid, shape creation, the selected shape, groups,
// deletion and the shape data listing.
#include <cmath>
#include <filesystem>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/progdlg.h>

#include "Foundation/Token.h"
#include "Shape/ArcDisp.h"
#include "Shape/DlgShape.h"
#include "Shape/GroupDisp.h"
#include "Shape/ImgDisp.h"
#include "Shape/LineDisp.h"
#include "Shape/MeasureTool.h"
#include "Shape/PtDisp.h"
#include "Shape/RectDisp.h"
#include "Shape/ShapeFileHeader.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYCommands.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "VY/VYTextIds.h"
#include "VY/VYView.h"
#include "XAApp.h"

using QOR::CPt2D;
using QOR::CRect;

namespace {

// Colour the pickers in OnDrawCreate start from; a shape or text takes the colour the user
// confirms there, so this value reaches the canvas only if it is accepted unchanged.
const QOR::SColor kShapeColour(250, 50, 50);

wxColour ToColour(const QOR::SColor& c)
{
    return wxColour(c.r, c.g, c.b);
}

// Counterpart of ToColour for what a colour dialog returns. Only red, green and blue are carried
// over, so an alpha value in the wxColour is dropped.
QOR::SColor FromColour(const wxColour& c)
{
    return QOR::SColor(c.Red(), c.Green(), c.Blue());
}

// Puts a typed answer into the token table as a single line of UTF-8. That is why the callers read
// their values from row 0: for "500 600 1" they ask for (0, 0), (0, 1) and (0, 2).
QOR::CToken Tokens(const wxString& answer)
{
    QOR::CToken tokens;
    tokens.AddToken(std::string(answer.utf8_str()));
    return tokens;
}

// "%g" of a double, as the log lines show it.
wxString G(double v)
{
    return wxString::Format("%g", v);
}

// The rotated rectangle of a shape from its outline corners, in the corner order of CRectRot
// (right-top, left-top, left-bottom, right-bottom of the unturned rectangle). A rectangle with
// round corners has no such outline and gives false.
bool RotatedRectOf(QOR::CShape* shape, QOR::CRectRot<double>* out)
{
    std::vector<CPt2D<double>> corners;
    shape->ToPolygon(&corners);
    // The corner indexes below are only valid for a four-point outline, so this test must stay
    // ahead of them. On false, out is left untouched.
    if (corners.size() != 4)
        return false;
    const CPt2D<double>& rightTop = corners[0];
    const CPt2D<double>& leftTop = corners[1];
    const CPt2D<double>& leftBottom = corners[2];
    // Right-top and left-bottom are diagonal, so their midpoint is the centre at any angle, and
    // the side lengths are distances between neighbouring corners. Corners (4, 0), (0, 0), (0, 2)
    // give centre (2, 1), width 4 and height 2.
    out->centre = CPt2D<double>((rightTop.x + leftBottom.x) / 2, (rightTop.y + leftBottom.y) / 2);
    out->width = std::hypot(rightTop.x - leftTop.x, rightTop.y - leftTop.y);
    out->height = std::hypot(leftBottom.x - leftTop.x, leftBottom.y - leftTop.y);
    // Counter-clockwise on a canvas whose y grows downwards.
    out->angle = std::atan2(-(rightTop.y - leftTop.y), rightTop.x - leftTop.x) + 0.0;  // no "-0"
    return true;
}

}  // namespace

// Serves both the canvas colour command and the canvas size command, told apart by the event id.
// The colour branch returns early; everything after it deals with the size.
void CVYFrame::OnDrawCanvas(wxCommandEvent& event)
{
    const wxString caption = Caption(event.GetId());
    if (event.GetId() == EVYCmd::DrawCanvasColor) {
        const wxColour colour = VYGetColour(this, ToColour(m_DispMgr.GetCanvColor()), caption);
        if (!colour.IsOk())
            return;
        m_DispMgr.SetCanvColor(colour.Red(), colour.Green(), colour.Blue());
        UpdateDisp(false, 0);
        return;
    }
    // The present size is read before anything changes because it is needed twice: as the text
    // offered in the prompt and as the divisor for rescaling. A canvas without a size offers 600
    // by 400 instead.
    const int w = VYRounded(m_DispMgr.GetCanvWidth()), h = VYRounded(m_DispMgr.GetCanvHeight());
    const wxString initial = w > 0 && h > 0 ? wxString::Format("%d %d 0", w, h) : wxString("600 400 0");
    const wxString answer = VYGetText(
        wxGetTranslation("Enter canvas size and whether to\nresize all the shapes on the canvas.\n\nExample 1: 400 300 0 "
                         "(Set canvas size to\n400 by 300. Do not resize shapes.)\n\nExample 2: 500 600 1 (Set canvas "
                         "size to\n500 by 600. Resize all shapes proportionally.)\n"),
        caption, initial, this);
    // An empty answer, whether cancelled or cleared, leaves the canvas alone and shows no error;
    // the same convention holds for the other text prompts in these handlers.
    if (answer.empty())
        return;
    const QOR::CToken tokens = Tokens(answer);
    const int width = tokens.ToInt(0, 0), height = tokens.ToInt(0, 1);
    if (width < 1 || height < 1) {
        ShellMessageBox(m_pVYApp->m_Text[kVYTextWrongParameters], caption, wxOK | wxICON_ERROR, this);
        return;
    }
    if (tokens.ToInt(0, 2) > 0 && w > 0 && h > 0)
        m_DispMgr.Rescale(tokens.ToDouble(0, 0) / w, tokens.ToDouble(0, 1) / h);
    // Comes after the rescaling, so the canvas ends up with exactly the size typed, whether or not
    // the shapes were scaled.
    m_DispMgr.SetCanvSize(width, height);
    UpdateDisp(true, 0);
}

// Asks for one spacing and applies it to each open frame of the application, not just to the
// window whose menu was used. The prompt starts from this window's own spacing.
void CVYFrame::OnDrawCanvasGrid(wxCommandEvent& event)
{
    const long spacing = VYGetNumber(wxGetTranslation("Enter grid spacing (0 ~ 100).\n\nTo disable grid, input 0.\n"),
                                     wxGetTranslation("Spacing"), Caption(event.GetId()),
                                     VYRounded(m_DispMgr.GetGridSize()), 0, 100, this);
    // Zero is a real answer that turns the grid off, so only a negative number counts as a
    // cancelled prompt.
    if (spacing < 0)
        return;
    for (int i = 0; i < m_pVYApp->GetFrameCount(); ++i)
        m_pVYApp->GetFramePtr(i)->m_DispMgr.SetGridSize(static_cast<double>(spacing));
}

// Creates one shape of the kind named by the command id. Text is handled entirely by dialogs and
// returns early. For the other kinds the steps are: choose the prompt, let the matching Create
// method fill a local geometry, end the input, ask for a colour, then add the shape to m_DispMgr.
// A new command needs a case in both the input switch and the adding switch, and in the prompt
// switch unless the line prompt suits it.
void CVYFrame::OnDrawCreate(wxCommandEvent& event)
{
    const int id = event.GetId();
    const wxString* texts = m_pVYApp->m_Text;
    if (id == EVYCmd::DrawCreateText) {
        // Text is not drawn with the mouse, so a drawing still in progress is ended first. It
        // stays ended even if one of the dialogs below is cancelled.
        EndCreateShape();
        const wxColour colour = VYGetColour(this, ToColour(kShapeColour), wxGetTranslation("Select color"));
        if (!colour.IsOk())
            return;
        const wxString text = VYGetText(wxGetTranslation("Enter text."), Caption(id), wxEmptyString, this);
        if (text.empty())
            return;
        const wxFont initial(24, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Times New Roman");
        const wxFont font = VYGetFont(this, initial, wxGetTranslation("Select text font"));
        if (!font.IsOk())
            return;
        QOR::SFontInfo info(font.GetPointSize(), font.GetFamily(), font.GetStyle(), font.GetWeight(),
                            font.GetFaceName().utf8_str());
        // The underline is not among the constructor arguments above and has to be copied
        // separately, or an underlined font choice would be lost.
        info.bUnderline = font.GetUnderlined();
        // The text is anchored at the middle of the canvas with centre and middle alignment, so it
        // spreads evenly around that point whatever its length and font size.
        const CPt2D<double> centre(VYRounded(m_DispMgr.GetCanvWidth()) / 2, VYRounded(m_DispMgr.GetCanvHeight()) / 2);
        m_DispMgr.AddText(text, centre, 0, QOR::HorAlignCenter, QOR::VerAlignMiddle, info, FromColour(colour), true);
        UpdateDisp(false, 0);
        return;
    }

    // Line, arrow and ruler have no case in the switch and keep this prompt, since all three are
    // entered as a line.
    int prompt = kVYTextInputLine;
    switch (id) {
    case EVYCmd::DrawCreatePoint: prompt = kVYTextInputPoint; break;
    case EVYCmd::DrawCreateRectangle: case EVYCmd::DrawCreateRotatingRect: case EVYCmd::DrawCreateGridRuler: prompt = kVYTextInputRect; break;
    case EVYCmd::DrawCreateFan: case EVYCmd::DrawCreateProtractor: prompt = kVYTextInputFan; break;
    case EVYCmd::DrawCreateCircle: prompt = kVYTextInputCircle; break;
    case EVYCmd::DrawCreateEllipse: prompt = kVYTextInputEllipse; break;
    case EVYCmd::DrawCreatePolygon: case EVYCmd::DrawCreatePolyLine: prompt = kVYTextInputPolygon; break;
    case EVYCmd::DrawCreateFreeform: prompt = kVYTextInputFreeform; break;
    case EVYCmd::DrawCreateSpline: prompt = kVYTextInputSpline; break;
    default: break;
    }
    const wxString message = texts[prompt] + " [" + Caption(id) + "]";

    // One local for each kind of geometry; only the one that belongs to the command is filled by
    // the switch below and read again when the shape is added.
    CPt2D<double> point;
    QOR::CLine2D<double> line;
    CRect<double> rect;
    QOR::CFan<double> fan;
    QOR::CCircle<double> circle;
    QOR::CPoly2D<double> polygon;
    QOR::CNCSpl<double> spline;
    bool ready = false;
    // Kinds that share a geometry share an input method: a ruler is entered as a line, a
    // protractor as a fan, an ellipse as a rectangle. Polygon and freeform pass true where the
    // polyline passes false, and AddPolygon receives the same flag later. An unknown id leaves
    // here, before any colour is asked for.
    switch (id) {
    case EVYCmd::DrawCreatePoint: ready = CreatePoint(id, message, &point, true); break;
    case EVYCmd::DrawCreateLine: case EVYCmd::DrawCreateArrow: case EVYCmd::DrawCreateRuler: ready = CreateLine(id, message, &line, true); break;
    case EVYCmd::DrawCreateRectangle: case EVYCmd::DrawCreateRotatingRect: case EVYCmd::DrawCreateEllipse: case EVYCmd::DrawCreateGridRuler: ready = CreateRect(id, message, &rect, true); break;
    case EVYCmd::DrawCreateFan: case EVYCmd::DrawCreateProtractor: ready = CreateFan(id, message, &fan, true); break;
    case EVYCmd::DrawCreateCircle: ready = CreateCircle(id, message, &circle, true); break;
    case EVYCmd::DrawCreatePolygon: ready = CreatePolygon(id, message, &polygon, true, true, QOR::CPolyDisp::eByVertex); break;
    case EVYCmd::DrawCreatePolyLine: ready = CreatePolygon(id, message, &polygon, true, false, QOR::CPolyDisp::eByVertex); break;
    case EVYCmd::DrawCreateFreeform: ready = CreatePolygon(id, message, &polygon, true, true, QOR::CPolyDisp::eFreeHand); break;
    case EVYCmd::DrawCreateSpline: ready = CreateNCSpl(id, message, &spline, true); break;
    default: return;
    }
    // Without a finished geometry the handler leaves without calling EndCreateShape, so the state
    // of the input is not disturbed.
    if (!ready)
        return;
    // The geometry is already in the locals, so the input can be closed before the colour dialog
    // opens. Cancelling that dialog therefore discards the shape, and it has to be entered again.
    EndCreateShape();
    const wxColour chosen = VYGetColour(this, ToColour(kShapeColour), wxGetTranslation("Select color"));
    if (!chosen.IsOk())
        return;
    const QOR::SColor colour = FromColour(chosen);
    // The entered rectangle as centre, size and angle 0, for the kinds that are stored that way:
    // rotating rectangle, ellipse and grid ruler. Left 10, top 20, right 50, bottom 40 becomes
    // centre (30, 30), width 40, height 20.
    const QOR::CRectRot<double> rotated((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2,
                                        rect.right - rect.left, rect.bottom - rect.top, 0);
    switch (id) {
    case EVYCmd::DrawCreatePoint: m_DispMgr.AddPoint(point, 1, 4.0f, colour, true); break;
    case EVYCmd::DrawCreateLine: m_DispMgr.AddLine(line, colour, true); break;
    case EVYCmd::DrawCreateArrow: m_DispMgr.AddArrow(line, colour, true); break;
    case EVYCmd::DrawCreateRectangle: m_DispMgr.AddRect(rect, colour, true); break;
    case EVYCmd::DrawCreateRotatingRect: m_DispMgr.AddRectRot(rotated, colour, true); break;
    case EVYCmd::DrawCreateFan: m_DispMgr.AddFan(fan, colour, true); break;
    case EVYCmd::DrawCreateCircle: m_DispMgr.AddCircle(circle, colour, true); break;
    case EVYCmd::DrawCreateEllipse:
        m_DispMgr.AddEllipse(QOR::CEllipse<double>(rotated.centre, rotated.width, rotated.height, 0), colour, true);
        break;
    case EVYCmd::DrawCreatePolygon: case EVYCmd::DrawCreateFreeform: m_DispMgr.AddPolygon(polygon, true, colour, true); break;
    case EVYCmd::DrawCreatePolyLine: m_DispMgr.AddPolygon(polygon, false, colour, true); break;
    case EVYCmd::DrawCreateSpline: m_DispMgr.AddNCSpl(spline, colour, true); break;
    case EVYCmd::DrawCreateRuler: m_DispMgr.AddRuler(line, colour, true); break;
    case EVYCmd::DrawCreateGridRuler: m_DispMgr.AddGridRuler(rotated, colour, true); break;
    case EVYCmd::DrawCreateProtractor: m_DispMgr.AddProtractor(fan, colour, true); break;
    default: break;
    }
    UpdateDisp(false, 0);
}

// Inserts the image of a window the user picks as a shape on this window's canvas.
// VYPlaceInsertedImage works out the target rectangle from the canvas size and the source image
// size.
void CVYFrame::OnDrawCreateImage(wxCommandEvent& event)
{
    const wxString prompt = m_pVYApp->m_Text[kVYTextImageToInsert];
    std::vector<CVYFrame*> picked;
    if (!SelectFrame(&prompt, 1, false, event.GetId(), &picked) || picked.empty())
        return;
    const QOR::CFltImg& source = picked.front()->m_FltImg;
    const CRect<int> place = VYPlaceInsertedImage(VYRounded(m_DispMgr.GetCanvWidth()),
                                                  VYRounded(m_DispMgr.GetCanvHeight()), source.Width(), source.Height());
    // The new shape is handed to m_DispMgr as a raw pointer and is not deleted here.
    m_DispMgr.Add(new QOR::CImgDisp(source, CRect<double>(place.left, place.top, place.right, place.bottom),
                                    QOR::SColor(0, 0, 0)));
    // The source may be another window, so this one is brought to the top to show the result.
    Raise();
    UpdateDisp(false, 0);
}

// Handles the commands that act on the selected shape without asking for anything. The range test
// covers both no selection and an index beyond the list, so the cases can use sel directly.
void CVYFrame::OnDrawSel(wxCommandEvent& event)
{
    const int sel = m_DispMgr.GetSel();
    if (sel < 0 || sel >= m_DispMgr.GetCount())
        return;
    switch (event.GetId()) {
    case EVYCmd::DrawSelDuplicate:
        m_DispMgr.DupSel();
        break;
    case EVYCmd::DrawSelDelete:
        // The selected shape may be the very one still being entered. In that case the input has
        // to be ended as well, and ending it may already take the shape away.
        if (sel == m_Input.Index()) {
            // The flag is read before EndCreateShape, which may change the input state. If ending
            // the input removes the shape, a further Clear(sel) would delete whichever shape had
            // moved into that index.
            const bool removes = m_Input.RemoveFlag();
            EndCreateShape();
            if (!removes)
                m_DispMgr.Clear(sel);
        } else {
            // m_Input remembers a shape by its index, so it is told about the removal; otherwise
            // its index could point at the wrong shape once the list has closed up.
            m_Input.OnShapeRemoved(sel);
            m_DispMgr.Clear(sel);
        }
        break;
    case EVYCmd::DrawSelMoveToFront:
        m_DispMgr.MoveToBack(sel);
        break;
    case EVYCmd::DrawSelMoveToBack:
        m_DispMgr.MoveToFront(sel);
        break;
    default:
        break;
    }
    UpdateDisp(false, 0);
}

// Aligns the selected shape to an edge or the middle of the canvas. Each command changes one axis
// only: left alignment keeps the vertical position, top alignment the horizontal one.
void CVYFrame::OnDrawSelAlign(wxCommandEvent& event)
{
    QOR::CShape* shape = m_DispMgr.GetSelPtr();
    if (!shape)
        return;
    // Held as double so that halving keeps the fraction: a width of 401 has its middle at 200.5.
    const double W = VYRounded(m_DispMgr.GetCanvWidth()), H = VYRounded(m_DispMgr.GetCanvHeight());
    const int id = event.GetId();
    if (auto* text = dynamic_cast<QOR::CTextDisp*>(shape)) {
        // Text is placed by its reference point, not its box. Moving the point to the canvas edge
        // and setting the matching alignment makes the text end exactly there, and it stays on
        // that edge if its length changes.
        CPt2D<double> ref = text->GetRefPos();
        switch (id) {
        case EVYCmd::DrawSelAlignLeftAlign: ref.x = 0; text->SetHorAlign(QOR::HorAlignLeft, true); break;
        case EVYCmd::DrawSelAlignHorCenterAlign: ref.x = W / 2; text->SetHorAlign(QOR::HorAlignCenter, true); break;
        case EVYCmd::DrawSelAlignRightAlign: ref.x = W; text->SetHorAlign(QOR::HorAlignRight, true); break;
        case EVYCmd::DrawSelAlignTopAlign: ref.y = 0; text->SetVerAlign(QOR::VerAlignTop, true); break;
        case EVYCmd::DrawSelAlignVerCenterAlign: ref.y = H / 2; text->SetVerAlign(QOR::VerAlignMiddle, true); break;
        case EVYCmd::DrawSelAlignBottomAlign: ref.y = H; text->SetVerAlign(QOR::VerAlignBottom, true); break;
        default: break;
        }
        // Written after the alignment call, so the final anchor is the one computed here.
        text->SetRefPos(ref);
    } else {
        // Other shapes are shifted by a distance: edges are measured on the bounding box, the
        // middle on Center(). On a canvas 600 wide, a box from 100 to 180 moves by 600 - 180 = 420
        // for right alignment; with its centre at 140 it moves by 160 for the horizontal middle.
        const CRect<double> box = shape->BoundingRect();
        const CPt2D<double> centre = shape->Center();
        CPt2D<double> move(0, 0);
        switch (id) {
        case EVYCmd::DrawSelAlignLeftAlign: move.x = -box.left; break;
        case EVYCmd::DrawSelAlignHorCenterAlign: move.x = W / 2 - centre.x; break;
        case EVYCmd::DrawSelAlignRightAlign: move.x = W - box.right; break;
        case EVYCmd::DrawSelAlignTopAlign: move.y = -box.top; break;
        case EVYCmd::DrawSelAlignVerCenterAlign: move.y = H / 2 - centre.y; break;
        case EVYCmd::DrawSelAlignBottomAlign: move.y = H - box.bottom; break;
        default: break;
        }
        shape->Offset(move);
    }
    UpdateDisp(false, 0);
}

// Copies the selected shape into another window chosen by the user and leaves the original where
// it is. How the copy is made depends on whether the shape is tied to image data.
void CVYFrame::OnDrawSelCopyto(wxCommandEvent& event)
{
    const wxString prompt = wxGetTranslation("Window to copy to");
    std::vector<CVYFrame*> picked;
    if (!SelectFrame(&prompt, 1, event.GetId(), &picked) || picked.empty())
        return;
    // The selection may have gone while the target was picked: then nothing is copied.
    const QOR::CShape* shape = m_DispMgr.GetSelPtr();
    if (!shape)
        return;
    CVYFrame* target = picked.front();
    // An empty target takes over this window's canvas size and colour, so the shape lands on a
    // canvas where its coordinates fit. A target with content keeps its own canvas.
    if (target->IsEmpty()) {
        target->m_DispMgr.SetCanvSize(VYRounded(m_DispMgr.GetCanvWidth()), VYRounded(m_DispMgr.GetCanvHeight()));
        const QOR::SColor& c = m_DispMgr.GetCanvColor();
        target->m_DispMgr.SetCanvColor(c.r, c.g, c.b);
    }
    // A measuring tool is rebuilt on the target's data; an image-bound tool without such a rebuild
    // would keep pointing at this window's data, so it is not copied.
    QOR::CShape* copy = nullptr;
    // The measuring tools are tested before the general Clone branch, because each needs a pointer
    // to the target's data: m_FltImg for the line and rectangle tools, m_Img3D for the point tool.
    // Their geometry is fetched from m_DispMgr through the selected index.
    if (auto* line = dynamic_cast<const QOR::CLineStat*>(shape)) {
        QOR::CLine2D<double> l;
        m_DispMgr.GetLine(m_DispMgr.GetSel(), &l);
        copy = new QOR::CLineStat(&target->m_FltImg, l, line->GetColor());
    } else if (auto* rect = dynamic_cast<const QOR::CRectStat*>(shape)) {
        CRect<int> r;
        m_DispMgr.GetRect(m_DispMgr.GetSel(), &r);
        copy = new QOR::CRectStat(&target->m_FltImg, r, rect->GetColor(), rect->GetMode());
    } else if (auto* point = dynamic_cast<const QOR::CPtLnStat*>(shape)) {
        CPt2D<int> p;
        m_DispMgr.GetPoint(m_DispMgr.GetSel(), &p);
        copy = new QOR::CPtLnStat(&target->m_Img3D, p, point->GetColor());
    } else if (!QOR::CShape::DependOnImage(shape)) {
        copy = shape->Clone();
    }
    if (!copy)
        return;
    // The constructors above receive only geometry, colour and mode; this call brings over the
    // shape's remaining properties.
    copy->CopyProperty(*shape);
    target->m_DispMgr.Add(copy);
    target->UpdateDisp(true, 0);
}

void CVYFrame::OnDrawSelRescale(wxCommandEvent& event)
{
    QOR::CShape* shape = m_DispMgr.GetSelPtr();
    if (!shape)
        return;
    const wxString caption = Caption(event.GetId());
    const wxString answer = VYGetText(
        wxGetTranslation("Enter scales in x and y directions.\nSome shapes, such as point or circle, only accept one "
                         "scale.\nIn these cases, the average scale of x and y is used.\n\nExample 1: 2 2 (enlarge "
                         "twice)\nExample 2: -1 1 (left-right flip)\nExample 3: 1 -1 (top-bottom flip)\n"),
        caption, "1 1", this);
    if (answer.empty())
        return;
    const QOR::CToken tokens = Tokens(answer);
    const double sx = tokens.ToDouble(0, 0), sy = tokens.ToDouble(0, 1);
    // A factor of zero would flatten the shape beyond recovery, so it is refused. Negative factors
    // are allowed, as they produce the flips described in the prompt.
    if (sx == 0 || sy == 0) {
        ShellMessageBox(m_pVYApp->m_Text[kVYTextWrongParameters], caption, wxOK | wxICON_ERROR, this);
        return;
    }
    const CRect<double> box = shape->BoundingRect();
    // The fixed point is the middle of the bounding box, so the shape grows or flips in place: a
    // rectangle from x = 100 to 200 scaled by 2 spans 50 to 250.
    shape->Rescale(sx, sy, CPt2D<double>((box.left + box.right) / 2, (box.top + box.bottom) / 2));
    UpdateDisp(false, 0);
}

void CVYFrame::OnDrawSelRotate(wxCommandEvent& event)
{
    QOR::CShape* shape = m_DispMgr.GetSelPtr();
    if (!shape)
        return;
    const wxString answer =
        VYGetText(wxGetTranslation("Enter angle of rotation."), Caption(event.GetId()), "90", this);
    if (answer.empty())
        return;
    const double degrees = Tokens(answer).ToDouble(0, 0);
    const CRect<double> box = shape->BoundingRect();
    // The user types degrees and Rotate takes radians, so 90 becomes about 1.571. The turn is
    // about the middle of the bounding box, which keeps the shape where it is.
    shape->Rotate(degrees * M_PI / 180, CPt2D<double>((box.left + box.right) / 2, (box.top + box.bottom) / 2));
    UpdateDisp(false, 0);
}

// Groups the shapes that lie inside a rectangle the user draws. The rectangle only serves to
// select and is not added as a shape here.
void CVYFrame::OnDrawGroup(wxCommandEvent& event)
{
    const wxString message = m_pVYApp->m_Text[kVYTextInputRect] + " [" + Caption(event.GetId()) + "]";
    CRect<double> area;
    if (!CreateRect(event.GetId(), message, &area, true))
        return;
    // Must come before the indexes are collected: ending the input can remove a shape from the
    // list, which would make indexes gathered earlier point at the wrong shapes.
    EndCreateShape();
    std::vector<int> inside;
    for (int i = 0; i < m_DispMgr.GetCount(); ++i) {
        const CRect<double> box = m_DispMgr.GetPtr(i)->BoundingRect();
        // A shape counts only if its whole bounding box is inside, borders included. With an area
        // from 0 to 100, a box from 90 to 110 stays out of the group.
        if (box.left >= area.left && box.top >= area.top && box.right <= area.right && box.bottom <= area.bottom)
            inside.push_back(i);
    }
    m_DispMgr.Group(inside);
    UpdateDisp(false, 0);
}

void CVYFrame::OnDrawUngroup(wxCommandEvent&)
{
    // The selected index is passed on unchecked, so the case of no selection is left to Ungroup.
    m_DispMgr.Ungroup(m_DispMgr.GetSel());
    UpdateDisp(false, 0);
}

void CVYFrame::OnDrawDelAll(wxCommandEvent&)
{
    // The input is reset before the list is emptied, so that EndCreateShape below does not act on
    // the index of a shape that is already gone.
    m_Input.Reset();
    // An index of -1 clears the whole list, where OnDrawSel passes the index of a single shape.
    m_DispMgr.Clear(-1);
    EndCreateShape();
    UpdateDisp(false, 0);
}

// Writes a copy without text of each shape file in the batch to another folder and opens a new
// window whose batch lists the files written. Batch entries of other types are skipped.
void CVYFrame::OnDrawDelText(wxCommandEvent& event)
{
    const wxString caption = Caption(event.GetId());
    const wxString folder = VYGetFolder(m_pVYApp->m_Text[kVYTextExportFolder], this);
    if (folder.empty())
        return;
    // The results never replace their sources.
    const wxFileName chosen = wxFileName::DirName(folder);
    // All entries are checked before a window is created or a file written, so a refused folder
    // leaves nothing half done.
    for (int i = 0; i < m_ImgBatch.GetCount(); ++i) {
        if (wxFileName::DirName(wxFileName(m_ImgBatch.GetAt(i)).GetPath()).SameAs(chosen)) {
            ShellMessageBox(wxGetTranslation("Select an export folder that holds none of the source files."), caption,
                            wxOK | wxICON_ERROR, this);
            return;
        }
    }
    CVYFrame* target = m_pVYApp->CreateFrame(wxEmptyString, 0, 0, 0);
    if (!target)
        return;
    // The loop moves the batch selection from entry to entry; the old position is kept and
    // restored at the end, also after a cancelled run.
    const int remembered = m_ImgBatch.GetSel();
    const int count = m_ImgBatch.GetCount();
    // The maximum is at least 1, so an empty batch does not create a progress dialog with a range
    // of zero.
    wxProgressDialog progress(caption, wxGetTranslation("Progress"), std::max(count, 1), target,
                              wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME);
    for (int i = 0; i < count; ++i) {
        m_ImgBatch.SetSel(i);
        // Update returns false when the user cancels. Files saved up to then stay on disk and in
        // the new window's batch.
        if (!progress.Update(i, wxGetTranslation("Working on: ") + m_ImgBatch.GetFullName()))
            break;
        if (!wxFileName(m_ImgBatch.GetFullPath()).GetExt().IsSameAs("shp", false))
            continue;
        QOR::CDispMgr loaded;
        if (!m_ImgBatch.GetShp(&loaded))
            continue;
        std::vector<QOR::CShape*> shapes;
        // The shapes in loaded belong to it and go away with it at the end of this pass, so the
        // list works on clones. After DeleteText has taken out the text, the remaining clones are
        // handed to stripped.
        for (int k = 0; k < loaded.GetCount(); ++k)
            shapes.push_back(loaded.GetPtr(k)->Clone());
        QOR::CShape::DeleteText(&shapes);
        QOR::CDispMgr stripped;
        // Canvas size, canvas colour and layer table are copied along with the shapes, since a new
        // CDispMgr would otherwise be saved with its own defaults.
        stripped.SetCanvSize(loaded.GetCanvWidth(), loaded.GetCanvHeight());
        const QOR::SColor& c = loaded.GetCanvColor();
        stripped.SetCanvColor(c.r, c.g, c.b);
        stripped.SetLayerTable(loaded.GetLayerTable().data(), static_cast<int>(loaded.GetLayerTable().size()));
        for (QOR::CShape* shape : shapes)
            stripped.Add(shape);
        wxFileName out(folder, m_ImgBatch.GetFullName());
        // The batch may hold files of the same name from different folders, which all map to one
        // output path. This question therefore also protects a result written earlier in the same
        // run.
        if (out.FileExists() &&
            ShellMessageBox(wxString::Format(wxGetTranslation("%s already exists.\n\nReplace it?"), out.GetFullPath()),
                            caption, wxYES_NO | wxICON_WARNING, this) != wxYES)
            continue;
        if (QOR::SaveSHP(out.GetFullPath().wc_str(), &stripped))
            target->m_ImgBatch.Add(out.GetFullPath());
        else
            wxLogError("%s", wxGetTranslation("Failed to save: ") + out.GetFullPath());
    }
    m_ImgBatch.SetSel(remembered);
    target->UpdateDisp(true, 2);
}

// Logs the geometry of this window's shapes, one tab-separated line each, then counts the shapes
// of the whole batch. Kinds without a branch below are included in the count but get no line.
void CVYFrame::OnDrawShapeData(wxCommandEvent& event)
{
    wxLogMessage("%s", wxGetTranslation("*** Shape data format ***\nPoint: pt\tx\ty\nLine: ln\tx1\ty1\tx2\ty2\nRect: "
                                        "rc\tleft\ttop\tright\tbottom\nRectRot: rcr\tcen_x\tcen_y\tw\th\tangle\taspect_"
                                        "ratio (>1)\nCircle: cir\tcen_x\tcen_y\tradius\n****** Shape data ******"));
    wxLogMessage(wxGetTranslation("%d grouped shapes"), m_DispMgr.GetCount());
    for (int i = 0; i < m_DispMgr.GetCount(); ++i) {
        QOR::CShape* shape = m_DispMgr.GetPtr(i);
        // dynamic_cast also accepts derived classes and the first match wins, so a branch for a
        // derived kind has to stand before that of its base class.
        if (auto* point = dynamic_cast<QOR::CPtDisp*>(shape)) {
            wxLogMessage("%s", "pt\t" + G(point->GetPoint().x) + "\t" + G(point->GetPoint().y));
        } else if (dynamic_cast<QOR::CLineDisp*>(shape)) {
            QOR::CLine2D<double> l;
            m_DispMgr.GetLine(i, &l);
            wxLogMessage("%s", "ln\t" + G(l.start.x) + "\t" + G(l.start.y) + "\t" + G(l.end.x) + "\t" + G(l.end.y));
        } else if (auto* rect = dynamic_cast<QOR::CRectDisp*>(shape)) {
            const CRect<double> r = rect->BoundingRect();
            wxLogMessage("%s", "rc\t" + G(r.left) + "\t" + G(r.top) + "\t" + G(r.right) + "\t" + G(r.bottom));
        } else if (dynamic_cast<QOR::CRectRotDisp*>(shape)) {
            QOR::CRectRot<double> r;
            // A rectangle with round corners gives no four-corner outline and is passed over
            // without a line.
            if (RotatedRectOf(shape, &r)) {
                // The ratio of the longer side to the shorter, as the header announces.
                const double longer = std::max(r.width, r.height), shorter = std::min(r.width, r.height);
                // Always longer over shorter, so 40 by 20 and 20 by 40 both give 2. A rectangle
                // without thickness reports 0 instead of dividing by zero.
                const double ratio = shorter > 0 ? longer / shorter : 0;
                wxLogMessage("%s", "rcr\t" + G(r.centre.x) + "\t" + G(r.centre.y) + "\t" + G(r.width) + "\t" +
                                       G(r.height) + "\t" + G(r.angle) + "\t" + G(ratio));
            }
        } else if (auto* circle = dynamic_cast<QOR::CCircleDisp*>(shape)) {
            const QOR::CCircle<double>& c = circle->GetCircle();
            wxLogMessage("%s", "cir\t" + G(c.centre.x) + "\t" + G(c.centre.y) + "\t" + G(c.radius));
        }
    }
    m_pApp->ShowLogWindow();
    if (m_ImgBatch.GetCount() == 0)
        return;
    // Each entry is read aside: the window's own image and shapes stay as they are.
    const int remembered = m_ImgBatch.GetSel();
    const int count = m_ImgBatch.GetCount();
    long total = 0;
    {
        // The surrounding block destroys the progress dialog before the selection is restored and
        // the total is logged.
        wxProgressDialog progress(Caption(event.GetId()), wxGetTranslation("Progress"), count, this,
                                  wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME);
        for (int i = 0; i < count; ++i) {
            m_ImgBatch.SetSel(i);
            if (!progress.Update(i, wxGetTranslation("Working on: ") + m_ImgBatch.GetFullName()))
                break;
            QOR::CFltImg image;
            QOR::CDispMgr shapes;
            // Only entries that report a successful read, by a nonzero result, add to the total.
            // After a cancelled run it covers just the entries read so far.
            if (m_ImgBatch.GetFltImg(&image, &shapes, nullptr) != 0)
                total += shapes.GetCount();
        }
    }
    m_ImgBatch.SetSel(remembered);
    // The cast is needed because "%d" expects an int while the total is a long.
    wxLogMessage(wxGetTranslation("%d grouped shapes in the batch"), static_cast<int>(total));
}

void CVYFrame::OnDrawSelProp(wxCommandEvent& event)
{
    // The dialog is created on first use, attached to m_DispMgr once and reused afterwards. It is
    // shown without blocking, so work in the window can go on while it is open.
    if (!m_pDlgShape) {
        m_pDlgShape = new QOR::Dlg_Shape(this);
        m_DispMgr.AttachDlg(m_pDlgShape);
    }
    // Set on each call, so a reused dialog also gets the current caption.
    m_pDlgShape->SetTitle(Caption(event.GetId()));
    m_pDlgShape->Show(true);
    m_pDlgShape->SetFocus();
}

// Cuts shapes larger than the given size into pieces and shows the result in a new window. All the
// work is done on a copy, so this window's shapes stay as they are.
void CVYFrame::OnDrawPartition(wxCommandEvent& event)
{
    const wxString caption = Caption(event.GetId());
    const wxString answer = VYGetText(wxGetTranslation("Enter partition size. Shapes larger than\nthe size will be "
                                                       "partitioned.\n\nExample: 300 200 (Partition w: 300, h: 200)\n"),
                                      caption, "300 200", this);
    if (answer.empty())
        return;
    QOR::CDispMgr copy(m_DispMgr);
    const QOR::CToken tokens = Tokens(answer);
    const int w = tokens.ToInt(0, 0), h = tokens.ToInt(0, 1);
    if (w < 2 || h < 2) {
        ShellMessageBox(m_pVYApp->m_Text[kVYTextWrongParameters], caption, wxOK | wxICON_ERROR, this);
        return;
    }
    // Runs from the last shape to the first, because pieces are added and originals removed on the
    // way. The indexes still to be visited stay valid, and the new pieces are not partitioned
    // again.
    for (int i = copy.GetCount() - 1; i >= 0; --i) {
        QOR::CRing2D<double> item;
        // Shapes that cannot be expressed as a ring stay in the copy unchanged.
        if (!copy.GetNestItem(i, &item))
            continue;
        const CRect<double> box = item.BoundingRect();
        const double bw = box.right - box.left, bh = box.bottom - box.top;
        // A shape is left whole if it fits upright or turned by a quarter. For a size of 300 by
        // 200, a box of 180 by 280 is too tall upright but fits as 280 by 180.
        if ((bw <= w && bh <= h) || (bw <= h && bh <= w))
            continue;
        std::vector<QOR::CRing2D<double>> pieces;
        item.Partition(QOR::CSize2D<double>(w, h), &pieces);
        // A single piece means nothing was cut, so the original shape is kept instead of being
        // replaced by a ring.
        if (pieces.size() == 1)
            continue;
        const QOR::CShape* original = copy.GetPtr(i);
        for (const QOR::CRing2D<double>& piece : pieces) {
            // The black given here is only a starting value; CopyProperty then applies the
            // original's properties to the piece.
            const int added = copy.AddRing(piece, QOR::SColor(0, 0, 0), false);
            copy.GetPtr(added)->CopyProperty(*original);
        }
        // The original is removed only after the loop, since CopyProperty still reads from it for
        // each piece.
        copy.Remove(i);
    }
    // The number of shapes tells whether anything was cut: three pieces in place of one raise it
    // by two. Only then is a new window opened.
    if (copy.GetCount() != m_DispMgr.GetCount()) {
        CVYFrame* frame = m_pVYApp->CreateFrame("Partition", 0, 0, 0);
        if (frame) {
            // Swapping hands the result over without copying the shapes again; what the new frame
            // held before is destroyed together with copy.
            frame->m_DispMgr.Swap(copy);
            frame->UpdateDisp(true, 0);
        }
        return;
    }
    ShellMessageBox(wxGetTranslation("No shape is partitioned."), caption, wxOK | wxICON_INFORMATION, this);
}
