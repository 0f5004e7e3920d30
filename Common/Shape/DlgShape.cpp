/*
 * Shows and edits the properties of one shape. Free functions carry values between the shape and a
 * plain record of fields, and the dialog class at the end carries that record to and from its wx
 * controls. For angle, length, mask and data the record holds both the current text and the text
 * last shown, and a difference between them marks an edit. Check boxes, choices, spin controls,
 * colours and the multi-line text act on the shape at once, while those four fields wait for Enter
 * or Ok. SetShape must run before editing, since it records the attributes that Cancel puts back.
 */
#include "Shape/DlgShape.h"

#include "Foundation/Token.h"
#include "Geom2D/Pt2D.h"
#include "Shape/ArcDisp.h"
#include "Shape/DispMgr.h"
#include "Shape/GroupDisp.h"
#include "Shape/ImgDisp.h"
#include "Shape/LineDisp.h"
#include "Shape/NCSplDisp.h"
#include "Shape/PtDisp.h"
#include "Shape/RectDisp.h"
#include "Shape/Ruler.h"
#include "Shape/TextDisp.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/colordlg.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace QOR {

namespace {

// Degrees to radians, with kDlgDeg as the way back. Shapes hold radians and the fields show
// degrees, so 90 in a field becomes about 1.5708 in the shape.
constexpr double kDlgRad = 0.017453292519943295;
constexpr double kDlgDeg = 180.0 / kPi;

// Null for a null shape or another class. Subclasses match too: a ruler passes as a line, an image
// as a rectangle and a grid ruler as a rotated rectangle, so callers test the base class first and
// the subclass inside that branch.
template <class T>
const T* As(const CShape* s)
{
    return dynamic_cast<const T*>(s);
}
template <class T>
T* As(CShape* s)
{
    return dynamic_cast<T*>(s);
}

// Four significant digits: 123.456 reads "123.5" and 12345.6 reads "1.235e+04". Because this loses
// digits, a text the user has not touched must not be read back into the shape.
wxString Num(double v) { return wxString::Format("%.4g", v); }

// The numbers the Data field shows for a shape, at full precision; empty for other classes.
std::vector<double> DataValues(const CShape* s)
{
    // The position of each number is a contract with ShapeDlgApply, which reads them back by
    // index. A change of order or count here needs the same change there.
    if (const CPtDisp* p = As<CPtDisp>(s))
        return {p->GetPoint().x, p->GetPoint().y};
    if (const CLineDisp* l = As<CLineDisp>(s)) {
        // The four coordinates come first, so a ruler's label flag lands at index 4, where
        // ShapeDlgApply looks for it. The frame flag of an image and the label flag of a grid
        // ruler take the same place.
        std::vector<double> v = {l->m_Line.start.x, l->m_Line.start.y, l->m_Line.end.x, l->m_Line.end.y};
        if (const CRuler* r = As<CRuler>(s))
            v.push_back(r->GetLabels() ? 1 : 0);
        return v;
    }
    if (const CRectDisp* r = As<CRectDisp>(s)) {
        std::vector<double> v = {r->m_Rect.left, r->m_Rect.top, r->m_Rect.right, r->m_Rect.bottom};
        if (const CImgDisp* img = As<CImgDisp>(s))
            v.push_back(img->HasFrame() ? 1 : 0);
        return v;
    }
    if (const CRectRotDisp* r = As<CRectRotDisp>(s)) {
        const CRectRot<double>& rr = r->m_RectRot;
        std::vector<double> v = {rr.centre.x, rr.centre.y, rr.width, rr.height};
        if (const CGridRuler* g = As<CGridRuler>(s))
            v.push_back(g->GetLabels() ? 1 : 0);
        return v;
    }
    // Angles leave here in degrees; ShapeDlgApply multiplies them by kDlgRad again, even when the
    // text was not edited.
    auto arc = [](const CArc<double>& a) {
        return std::vector<double>{a.centre.x, a.centre.y, a.radius, a.startAngle * kDlgDeg, a.endAngle * kDlgDeg};
    };
    if (const CArcDisp* a = As<CArcDisp>(s))
        return arc(a->GetArc());
    if (const CFanDisp* f = As<CFanDisp>(s))
        return arc(f->GetFan());
    if (const CCircleDisp* c = As<CCircleDisp>(s))
        return {c->GetCircle().centre.x, c->GetCircle().centre.y, c->GetCircle().radius};
    if (const CEllipseDisp* e = As<CEllipseDisp>(s))
        return {e->GetEllipse().centre.x, e->GetEllipse().centre.y, e->GetEllipse().width, e->GetEllipse().height};
    if (const CTextDisp* t = As<CTextDisp>(s))
        return {t->GetRefPos().x, t->GetRefPos().y, double(t->GetFontInfo().nPointSize)};
    // A group has no numbers of its own and shows its centre; a new centre is later applied as a
    // shift of the whole group.
    if (const CGroupDisp* g = As<CGroupDisp>(s)) {
        const CPt2D<double> c = g->Center();
        return {c.x, c.y};
    }
    return {};
}

// The angle the Angle field shows (radians).
double AngleValue(const CShape* s)
{
    // Classes without an angle give 0, so ShapeDlgApply can call this for any shape before it
    // knows the class.
    if (const CLineDisp* l = As<CLineDisp>(s))
        return l->m_Line.Angle();
    if (const CRectRotDisp* r = As<CRectRotDisp>(s))
        return r->m_RectRot.angle;
    if (const CEllipseDisp* e = As<CEllipseDisp>(s))
        return e->GetEllipse().angle;
    if (const CTextDisp* t = As<CTextDisp>(s))
        return t->GetAngle();
    return 0;
}

// Degrees in [0, 360).
double Degrees(double radians)
{
    // fmod keeps the sign of its argument, so negative angles need a full turn added: -pi/2 stays
    // -pi/2, becomes 3pi/2 and shows as 270.
    double a = std::fmod(radians, 2 * kPi);
    if (a < 0)
        a += 2 * kPi;
    return a * kDlgDeg;
}

wxString DataText(const CShape* s)
{
    const std::vector<double> v = DataValues(s);
    // Flags and the text's font size are integers.
    const bool lastIsInt = As<CRuler>(s) || As<CImgDisp>(s) || As<CGridRuler>(s) || As<CTextDisp>(s);
    wxString text;
    // Only the last number can be an integer: a ruler from (0, 0) to (10, 5) with labels reads "0
    // 0 10 5 1".
    for (size_t i = 0; i < v.size(); ++i) {
        if (i)
            text += " ";
        text += lastIsInt && i + 1 == v.size() ? wxString::Format("%d", int(v[i])) : Num(v[i]);
    }
    return text;
}

// The numbers of a field: blank, comma, semicolon, tab and line ends separate them.
std::vector<double> Numbers(const wxString& text)
{
    CToken t;
    t.SetString(text.utf8_string());
    std::vector<double> v;
    // The rows run together into one list, so "1 2" followed by "3" on a new line gives 1, 2, 3.
    for (int row = 0; row < t.LineCount(); ++row)
        for (int col = 0; col < t.TokenCount(row); ++col)
            v.push_back(t.ToDouble(row, col));
    return v;
}

// Sets each text and its shown copy to the same string, which makes the field count as untouched.
// Length is written for lines only; other shapes keep what the record held.
void RewriteLengthAngle(const CShape* s, SShapeDlgFields* f)
{
    if (const CLineDisp* l = As<CLineDisp>(s)) {
        f->shownLength = f->length = Num(l->m_Line.Length());
    }
    f->shownAngle = f->angle = Num(Degrees(AngleValue(s)));
}

}  // namespace

// Decides which optional rows the dialog shows for a shape; a null shape gets the default rows. A
// row offered here needs a matching branch in ShapeDlgFill and in ShapeDlgApply or ShapeDlgControl
// to have an effect.
SShapeDlgRows ShapeDlgRows(const CShape* s)
{
    SShapeDlgRows r;
    if (!s)
        return r;
    if (As<CPtDisp>(s)) {
        r.point = r.data = true;
    } else if (As<CLineDisp>(s)) {
        r.rulerUnit = As<CRuler>(s) != nullptr;
        r.angle = r.length = r.arrows = r.data = true;
    } else if (As<CRectDisp>(s)) {
        r.mask = As<CImgDisp>(s) != nullptr;
        r.cornerRadius = r.data = true;
    } else if (As<CRectRotDisp>(s)) {
        // A grid ruler is a rotated rectangle as well, but offers its unit in place of a corner
        // radius.
        r.rulerUnit = As<CGridRuler>(s) != nullptr;
        r.cornerRadius = !r.rulerUnit;
        r.angle = r.data = true;
    } else if (As<CArcDisp>(s) || As<CFanDisp>(s) || As<CCircleDisp>(s) || As<CGroupDisp>(s)) {
        // Arcs and fans offer their five numbers like the other shapes with a data text.
        r.data = true;
    } else if (As<CEllipseDisp>(s)) {
        r.angle = r.data = true;
    } else if (As<CNCSplDisp>(s)) {
        r.arrows = true;
    } else if (As<CTextDisp>(s)) {
        r.angle = r.data = r.text = true;
    }
    return r;
}

// Starts from default fields so that nothing of the previous shape remains, adds what belongs to
// the class, and leaves data, length and angle to ShapeDlgUpdateData.
void ShapeDlgFill(const CShape* s, SShapeDlgFields* f)
{
    *f = SShapeDlgFields();
    if (!s)
        return;
    // The spin controls hold whole numbers, so sizes are rounded by adding a half and cutting: 2.4
    // gives 2 and 2.6 gives 3.
    auto round = [](double v) { return int(v + 0.5); };
    if (const CPtDisp* p = As<CPtDisp>(s)) {
        f->pointSize = round(p->GetSize());
        f->pointStyle = p->GetStyle();
    } else if (const CLineDisp* l = As<CLineDisp>(s)) {
        if (const CRuler* r = As<CRuler>(s))
            f->rulerUnit = round(r->GetUnit());
        f->startArrow = l->m_bStartArrow;
        f->endArrow = l->m_bEndArrow;
        f->arrowSize = round(l->m_dArrowSize);
    } else if (const CRectDisp* r = As<CRectDisp>(s)) {
        if (const CImgDisp* img = As<CImgDisp>(s)) {
            const CFltImg& image = const_cast<CImgDisp*>(img)->Image();
            // An image without a mask leaves the text empty; with one it reads like "255 0 0".
            // ShapeDlgApply reads the same form, where three numbers mean a mask and an empty text
            // means none.
            if (image.HasMask()) {
                const SColor c = image.GetMaskColor();
                f->mask = wxString::Format("%d %d %d", c.r, c.g, c.b);
            }
            f->shownMask = f->mask;
        }
        f->cornerRadius = round(r->m_dRadius);
    } else if (const CRectRotDisp* rr = As<CRectRotDisp>(s)) {
        if (const CGridRuler* g = As<CGridRuler>(s))
            f->rulerUnit = round(g->GetUnit());
        else
            f->cornerRadius = round(rr->m_dRadius);
    } else if (const CNCSplDisp* spl = As<CNCSplDisp>(s)) {
        f->startArrow = spl->HasStartArrow();
        f->endArrow = spl->HasEndArrow();
        f->arrowSize = round(spl->GetArrowSize());
    } else if (const CTextDisp* t = As<CTextDisp>(s)) {
        f->text = t->GetText();
    }
    ShapeDlgUpdateData(s, f);
}

// Reads data, length and angle afresh from the shape, dropping whatever was typed there. The mask
// is not renewed here, so ShapeDlgApply has to mark it as shown by itself.
void ShapeDlgUpdateData(const CShape* s, SShapeDlgFields* f)
{
    if (!s)
        return;
    f->shownData = f->data = DataText(s);
    RewriteLengthAngle(s, f);
}

// Writes the record into the shape and then renews the texts. The id of the entered field matters
// for lines only; other classes take data and angle together. Returns true for each class it
// handles, even if no value changed, and false for a null shape or a class without such fields,
// such as a spline.
bool ShapeDlgApply(CShape* s, int id, SShapeDlgFields* f)
{
    if (!s)
        return false;
    // Untouched fields stand for the shape's own values, not for their rounded text.
    const bool dataEdited = f->data != f->shownData;
    const std::vector<double> values = dataEdited ? Numbers(f->data) : DataValues(s);
    // A number missing from the text counts as 0 and surplus ones are ignored: "10 20 30" typed
    // for a rectangle gives left 10, top 20, right 30 and bottom 0.
    auto t = [&values](size_t i) { return i < values.size() ? values[i] : 0.0; };
    double angle = AngleValue(s);
    // An untouched angle keeps the shape's full precision. A changed one that is not a number
    // becomes 0; ToCDouble expects a decimal point whatever the user's locale.
    if (f->angle != f->shownAngle) {
        double degrees = 0;
        angle = f->angle.ToCDouble(&degrees) ? degrees * kDlgRad : 0;
    }

    if (CPtDisp* p = As<CPtDisp>(s)) {
        p->SetPoint(CPt2D<double>(t(0), t(1)));
    } else if (CLineDisp* l = As<CLineDisp>(s)) {
        // The segment is built from the data numbers first and then adjusted, so data typed but
        // not yet entered is applied together with an entered length or angle.
        CLine2D<double> seg(t(0), t(1), t(2), t(3));
        double length = 0;
        if (id == ShapeDlgLength) {
            if (f->length != f->shownLength && f->length.ToCDouble(&length))
                seg.SetLength(length, l->m_bEndArrow ? 2 : 0);
        } else if (id == ShapeDlgAngle) {
            // The turn is made about the centre of the segment rather than about its start.
            if (f->angle != f->shownAngle)
                seg.SetAngle(angle, seg.Center());
        }
        l->m_Line = seg;
        // The flag is the fifth number, so data text typed with only four coordinates switches the
        // labels off.
        if (CRuler* r = As<CRuler>(s))
            r->SetLabels(t(4) > 0);
        // The field just entered keeps the user's text and only its counterpart is renewed: a
        // length or angle rewrites the data, and data rewrites length and angle. Lines return here
        // because the full rewrite at the end would replace the typed text as well.
        if (id == ShapeDlgLength || id == ShapeDlgAngle)
            f->shownData = f->data = DataText(s);
        else
            RewriteLengthAngle(s, f);
        return true;
    } else if (CRectDisp* r = As<CRectDisp>(s)) {
        r->m_Rect = CRect<double>(t(0), t(1), t(2), t(3));
        if (CImgDisp* img = As<CImgDisp>(s)) {
            img->SetFrame(t(4) > 0);
            // Read on every application to an image, not only when the mask was edited. Each
            // component keeps its low byte, so 300 becomes 44.
            const std::vector<double> mask = Numbers(f->mask);
            // Three numbers switch the mask on with that colour; any other count switches it off.
            if (mask.size() == 3)
                img->Image().SetMaskColor(SColor((unsigned char)(int(mask[0]) & 0xff),
                                                 (unsigned char)(int(mask[1]) & 0xff),
                                                 (unsigned char)(int(mask[2]) & 0xff)));
            else
                img->Image().SwitchMaskOff();
            // The closing ShapeDlgUpdateData does not touch the mask, so it is marked as shown
            // here; otherwise it would still count as edited on Ok.
            f->shownMask = f->mask;
        }
    } else if (CRectRotDisp* rr = As<CRectRotDisp>(s)) {
        rr->m_RectRot = CRectRot<double>(t(0), t(1), t(2), t(3), angle);
        if (CGridRuler* g = As<CGridRuler>(s))
            g->SetLabels(t(4) > 0);
    } else if (CArcDisp* a = As<CArcDisp>(s)) {
        // The data text gives arcs and fans in degrees, while the shape takes radians.
        a->SetArc(CArc<double>(t(0), t(1), t(2), t(3) * kDlgRad, t(4) * kDlgRad));
    } else if (CFanDisp* fan = As<CFanDisp>(s)) {
        fan->SetFan(CFan<double>(t(0), t(1), t(2), t(3) * kDlgRad, t(4) * kDlgRad));
    } else if (CCircleDisp* c = As<CCircleDisp>(s)) {
        c->SetCircle(CCircle<double>(t(0), t(1), t(2)));
    } else if (CEllipseDisp* e = As<CEllipseDisp>(s)) {
        e->SetEllipse(CEllipse<double>(t(0), t(1), t(2), t(3), angle));
    } else if (CTextDisp* text = As<CTextDisp>(s)) {
        text->SetAngle(angle, false);
        text->SetRefPos(CPt2D<double>(t(0), t(1)));
        // The font size is cut to a whole number, so 12.7 gives 12.
        text->SetFontSize(int(t(2)), true);
    } else if (CGroupDisp* g = As<CGroupDisp>(s)) {
        // The typed position is the new centre and the group moves by the difference: centre (10,
        // 10) with "15 12" shifts every member by (5, 2).
        g->Offset(CPt2D<double>(t(0), t(1)) - g->Center());
    } else {
        return false;
    }
    // The texts now show what the shape holds and equal their shown copies, so a following Ok does
    // not apply them a second time.
    ShapeDlgUpdateData(s, f);
    return true;
}

// Applies on Ok what was typed without pressing Enter. The result tells whether anything was
// applied, and so whether a repaint is needed.
bool ShapeDlgApplyEdited(CShape* s, SShapeDlgFields* f)
{
    if (!s)
        return false;
    // All three tests come before the first ShapeDlgApply, because that call rewrites texts and
    // shown copies and would hide later edits.
    const bool length = f->length != f->shownLength;
    const bool angle = f->angle != f->shownAngle;
    const bool data = f->data != f->shownData || f->mask != f->shownMask;
    bool changed = false;
    // A line takes one field per call, so length and angle go in turn. For (0, 0) to (10, 0) with
    // length 20 and angle 90 typed, the first call stretches the line and renews the data text;
    // the angle text still differs from its shown copy, so the second call turns the line.
    if (As<CLineDisp>(s)) {
        if (length)
            changed |= ShapeDlgApply(s, ShapeDlgLength, f);
        if (angle)
            changed |= ShapeDlgApply(s, ShapeDlgAngle, f);
        if (data)
            changed |= ShapeDlgApply(s, ShapeDlgData, f);
    } else if (angle || data) {
        // One call is enough for other shapes, since it reads angle, data and mask together.
        changed = ShapeDlgApply(s, ShapeDlgData, f);
    }
    return changed;
}

// Passes the value of a check box, choice or spin control straight to the shape. True means the
// shape took it and needs a repaint; a null shape, an unknown id or a class without that property
// gives false, so the event handlers need no checks of their own.
bool ShapeDlgControl(CShape* s, int id, int value)
{
    if (!s)
        return false;
    switch (id) {
    case ShapeDlgSolid:
        s->SetSolidBK(value != 0);
        return true;
    case ShapeDlgMovable:
        // The Movable box stands for four switches, which are set together. ShapeDlgSave records
        // only the drag switch and ShapeDlgRestore sets all four from it, so the three places have
        // to agree.
        s->EnableDrag(value != 0);
        s->EnableMove(value != 0);
        s->EnableResize(value != 0);
        s->EnableRotate(value != 0);
        return true;
    case ShapeDlgLineWidth:
        s->SetLineWidth(value);
        return true;
    case ShapeDlgLineStyle:
        s->SetLineStyle(value);
        return true;
    case ShapeDlgPointSize:
    case ShapeDlgPointStyle:
        if (CPtDisp* p = As<CPtDisp>(s)) {
            if (id == ShapeDlgPointSize)
                p->SetSize(float(value));
            else
                p->SetStyle(value);
            return true;
        }
        return false;
    case ShapeDlgStartArrow:
    case ShapeDlgEndArrow:
        if (CLineDisp* l = As<CLineDisp>(s)) {
            (id == ShapeDlgStartArrow ? l->m_bStartArrow : l->m_bEndArrow) = value != 0;
            return true;
        }
        if (CNCSplDisp* spl = As<CNCSplDisp>(s)) {
            // SetArrow takes both ends at once, so the end that is not being changed is read back
            // and passed along.
            if (id == ShapeDlgStartArrow)
                spl->SetArrow(value != 0, spl->HasEndArrow());
            else
                spl->SetArrow(spl->HasStartArrow(), value != 0);
            return true;
        }
        return false;
    case ShapeDlgArrowSize:
        if (CLineDisp* l = As<CLineDisp>(s)) {
            l->SetArrowSize(value);
            return true;
        }
        if (CNCSplDisp* spl = As<CNCSplDisp>(s)) {
            spl->SetArrowSize(value);
            return true;
        }
        return false;
    case ShapeDlgCornerRadius:
        if (CRectDisp* r = As<CRectDisp>(s)) {
            r->m_dRadius = value;
            return true;
        }
        if (CRectRotDisp* r = As<CRectRotDisp>(s)) {
            r->m_dRadius = value;
            return true;
        }
        return false;
    case ShapeDlgRulerUnit:
        if (CRuler* r = As<CRuler>(s)) {
            r->SetUnit(value);
            return true;
        }
        if (CGridRuler* g = As<CGridRuler>(s)) {
            g->SetUnit(value);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Records what Cancel can bring back: colours, solid background, movability, line width and style,
// and point size and style. Geometry, arrows, corner radius, ruler unit, mask and text are not
// recorded, so changes to them outlast a Cancel.
void ShapeDlgSave(const CShape* s, SShapeDlgSaved* saved)
{
    *saved = SShapeDlgSaved();
    if (!s)
        return;
    saved->fg = s->GetColor();
    saved->bk = s->GetBKColor();
    saved->solid = s->IsSolidBK();
    saved->drag = s->IsDragEnabled();
    saved->width = s->GetLineWidth();
    saved->style = s->GetLineStyle();
    if (const CPtDisp* p = As<CPtDisp>(s)) {
        saved->pointSize = p->GetSize();
        saved->pointStyle = p->GetStyle();
    }
}

void ShapeDlgRestore(CShape* s, const SShapeDlgSaved& saved)
{
    // Groups are left alone: a single saved set of attributes would otherwise be applied to the
    // group in place of what its members have.
    if (!s || As<CGroupDisp>(s))
        return;
    s->SetColor(saved.fg);
    s->SetBKColor(saved.bk);
    s->SetSolidBK(saved.solid);
    s->EnableDrag(saved.drag);
    s->EnableMove(saved.drag);
    s->EnableResize(saved.drag);
    s->EnableRotate(saved.drag);
    s->SetLineWidth(saved.width);
    s->SetLineStyle(saved.style);
    if (CPtDisp* p = As<CPtDisp>(s)) {
        p->SetSize(saved.pointSize);
        p->SetStyle(saved.pointStyle);
    }
}

// ---------------------------------------------------------------------------------------------
// Dlg_Shape

wxBEGIN_EVENT_TABLE(Dlg_Shape, wxDialog)
    EVT_BUTTON(ShapeDlgForeground, Dlg_Shape::OnForegroundColor)
    EVT_BUTTON(ShapeDlgBackground, Dlg_Shape::OnBackgroundColor)
    EVT_CHECKBOX(ShapeDlgSolid, Dlg_Shape::OnControl)
    EVT_CHECKBOX(ShapeDlgMovable, Dlg_Shape::OnControl)
    EVT_SPINCTRL(ShapeDlgLineWidth, Dlg_Shape::OnSpin)
    EVT_CHOICE(ShapeDlgLineStyle, Dlg_Shape::OnControl)
    EVT_SPINCTRL(ShapeDlgPointSize, Dlg_Shape::OnSpin)
    EVT_CHOICE(ShapeDlgPointStyle, Dlg_Shape::OnControl)
    EVT_TEXT_ENTER(ShapeDlgAngle, Dlg_Shape::OnTextEnter)
    EVT_TEXT_ENTER(ShapeDlgLength, Dlg_Shape::OnTextEnter)
    EVT_TEXT_ENTER(ShapeDlgMask, Dlg_Shape::OnTextEnter)
    EVT_TEXT_ENTER(ShapeDlgData, Dlg_Shape::OnTextEnter)
    EVT_CHECKBOX(ShapeDlgStartArrow, Dlg_Shape::OnControl)
    EVT_CHECKBOX(ShapeDlgEndArrow, Dlg_Shape::OnControl)
    EVT_SPINCTRL(ShapeDlgArrowSize, Dlg_Shape::OnSpin)
    EVT_SPINCTRL(ShapeDlgCornerRadius, Dlg_Shape::OnSpin)
    EVT_SPINCTRL(ShapeDlgRulerUnit, Dlg_Shape::OnSpin)
    EVT_TEXT(ShapeDlgText, Dlg_Shape::OnTextUpdate)
    EVT_BUTTON(wxID_OK, Dlg_Shape::OnOk)
    EVT_BUTTON(wxID_CANCEL, Dlg_Shape::OnCancel)
wxEND_EVENT_TABLE()

Dlg_Shape::Dlg_Shape(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Property"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      m_pParent(parent)
{
    const wxSize field(80, -1);
    // Spin controls take the width their arrows need where 80 pixels are too narrow.
    auto spin = [&](int id, int low, int high) {
        // The lower limit is also the starting value, shown until SetShape fills in the shape's
        // own.
        wxSpinCtrl* s = new wxSpinCtrl(this, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, low,
                                       high, low);
        s->SetMinSize(wxSize(std::max(80, s->GetBestSize().x), -1));
        return s;
    };
    auto text = [&](int id) {
        // Without wxTE_PROCESS_ENTER the control sends no text-enter event and OnTextEnter would
        // not be reached.
        return new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, field, wxTE_PROCESS_ENTER);
    };
    auto label = [&](const wxString& s) { return new wxStaticText(this, wxID_ANY, s); };
    auto grid = [] {
        // Two columns, with the first taking the spare width, so the controls in the second line
        // up at the right edge.
        wxFlexGridSizer* g = new wxFlexGridSizer(2, 2, 5);
        g->AddGrowableCol(0);
        return g;
    };
    auto gridRow = [&](wxFlexGridSizer* g, const wxString& name, wxWindow* control) {
        g->Add(label(name), 0, wxALIGN_CENTER_VERTICAL);
        g->Add(control, 0, wxALIGN_RIGHT);
    };
    // A single row: label, stretch (or a 5-pixel gap for a stretching field), field.
    auto row = [&](const wxString& name, wxWindow* control, bool stretchField) {
        wxBoxSizer* r = new wxBoxSizer(wxHORIZONTAL);
        if (stretchField) {
            r->Add(label(name), 0, wxALIGN_CENTER_VERTICAL);
            r->AddSpacer(5);
            r->Add(control, 1, wxEXPAND | wxTOP | wxBOTTOM, 2);
        } else {
            r->Add(label(name), 0, wxALIGN_CENTER | wxTOP | wxBOTTOM, 2);
            r->AddStretchSpacer();
            r->Add(control, 0, wxALIGN_CENTER | wxTOP | wxBOTTOM, 2);
        }
        return r;
    };

    wxFlexGridSizer* top = grid();
    m_pFg = new wxButton(this, ShapeDlgForeground, _("FRGD"), wxDefaultPosition, field);
    m_pBk = new wxButton(this, ShapeDlgBackground, _("BKGD"), wxDefaultPosition, field);
    top->Add(m_pFg, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(m_pBk, 0, wxALIGN_RIGHT);
    m_pSolid = new wxCheckBox(this, ShapeDlgSolid, wxGETTEXT_IN_CONTEXT("shape background", "Solid"));
    m_pMovable = new wxCheckBox(this, ShapeDlgMovable, _("Movable"));
    top->Add(m_pSolid, 0, wxALIGN_CENTER);
    top->Add(m_pMovable, 0, wxALIGN_CENTER);
    m_pLineWidth = spin(ShapeDlgLineWidth, 0, 20);
    gridRow(top, _("Line width"), m_pLineWidth);
    // A dotted line: the point style "Dot" below is a dot.
    const wxString styles[] = {_("Solid"), wxGETTEXT_IN_CONTEXT("line style", "Dot"), _("long dash"), _("Short dash"),
                               _("Dot dash")};
    // The index of an entry is the style number handed to SetLineStyle, so the order of the names
    // is fixed. The count 5 is repeated in the range check of SetShape.
    m_pLineStyle = new wxChoice(this, ShapeDlgLineStyle, wxDefaultPosition, field, 5, styles);
    gridRow(top, _("Line style"), m_pLineStyle);
    m_pTop = top;

    wxFlexGridSizer* point = grid();
    m_pPointSize = spin(ShapeDlgPointSize, 1, 50);
    gridRow(point, _("Point size"), m_pPointSize);
    const wxString pointStyles[] = {_("Dot"), " x", " +", _("Circle"), _(" | diamond"), _(" -- diamond"),
                                    _("Up triangle"), _("Down triangle"), _("Star")};
    // Here too the index is the style itself, and the 9 entries are matched by a range check in
    // SetShape.
    m_pPointStyle = new wxChoice(this, ShapeDlgPointStyle, wxDefaultPosition, field, 9, pointStyles);
    gridRow(point, _("Point style"), m_pPointStyle);
    m_pPointRows = point;

    m_pAngle = text(ShapeDlgAngle);
    m_pAngleRow = row(_("Angle"), m_pAngle, false);
    m_pLength = text(ShapeDlgLength);
    m_pLengthRow = row(_("Length"), m_pLength, false);
    wxBoxSizer* arrows = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* boxes = new wxBoxSizer(wxHORIZONTAL);
    m_pStartArrow = new wxCheckBox(this, ShapeDlgStartArrow, _("Start arrow"));
    m_pEndArrow = new wxCheckBox(this, ShapeDlgEndArrow, _("End arrow"));
    boxes->Add(m_pStartArrow, 0, wxALIGN_CENTER);
    boxes->AddStretchSpacer();
    boxes->Add(m_pEndArrow, 0, wxALIGN_CENTER);
    arrows->Add(boxes, 0, wxEXPAND);
    arrows->AddSpacer(2);
    m_pArrowSize = spin(ShapeDlgArrowSize, 0, 100);
    arrows->Add(row(_("Arrow size"), m_pArrowSize, false), 0, wxEXPAND);
    m_pArrowRows = arrows;
    m_pCornerRadius = spin(ShapeDlgCornerRadius, 0, 500);
    m_pRadiusRow = row(_("Corner radius"), m_pCornerRadius, false);
    m_pRulerUnit = spin(ShapeDlgRulerUnit, 1, 50);
    m_pUnitRow = row(_("Ruler unit"), m_pRulerUnit, false);
    m_pMask = text(ShapeDlgMask);
    m_pMaskRow = row(_("Mask RGB"), m_pMask, false);
    m_pData = text(ShapeDlgData);
    m_pDataRow = row(_("Data"), m_pData, true);
    // Enter makes a new line in this box, so it has no entering step; OnTextUpdate passes each
    // change to the shape.
    m_pText = new wxTextCtrl(this, ShapeDlgText, wxEmptyString, wxDefaultPosition, wxSize(80, 100),
                             wxTE_MULTILINE | wxHSCROLL | wxTE_DONTWRAP);
    m_pTextRow = row(_("Text"), m_pText, true);

    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    wxButton* ok = new wxButton(this, wxID_OK, _("&Ok"), wxDefaultPosition, field);
    ok->SetDefault();
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxALIGN_CENTER | wxALL, 2);
    buttons->AddStretchSpacer();
    wxButton* cancel = new wxButton(this, wxID_CANCEL, _("&Cancel"), wxDefaultPosition, field);
    buttons->Add(cancel, 0, wxALIGN_CENTER | wxALL, 2);
    buttons->AddStretchSpacer();

    wxBoxSizer* all = new wxBoxSizer(wxVERTICAL);
    all->AddSpacer(5);
    all->Add(top, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    all->AddSpacer(2);
    // This is the order of the rows from top to bottom. The cast gives the braced list one element
    // type, without which the loop could not deduce it.
    for (wxSizer* s : {m_pPointRows, m_pAngleRow, m_pLengthRow, m_pArrowRows, m_pRadiusRow, m_pUnitRow, m_pMaskRow,
                       m_pDataRow, m_pTextRow, static_cast<wxSizer*>(buttons)})
        all->Add(s, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    all->AddSpacer(5);
    SetSizer(all);
    // SetShape reaches the rows through GetSizer, so SetSizer has to come first. It also puts the
    // swatches on the colour buttons, which the width measurement below must include.
    SetShape(nullptr);
    // Buttons and choices are 80 pixels wide, or as wide as their label (and swatch) or longest
    // entry need in the language of the catalogue: "Cancel" in Japanese does not fit 80 pixels.
    for (wxWindow* w : std::initializer_list<wxWindow*>{m_pFg, m_pBk, ok, cancel, m_pLineStyle, m_pPointStyle})
        w->SetMinSize(wxSize(std::max(80, w->GetBestSize().x), -1));
    // Laid out again because SetShape sized the window before the minimum widths were known.
    all->Layout();
    all->SetSizeHints(this);
}

// The manager is told to let go, so that it does not keep a pointer to a destroyed dialog.
Dlg_Shape::~Dlg_Shape()
{
    if (m_pMgr)
        m_pMgr->AttachDlg(nullptr);
}

// Builds a new dialog at the same position with the same shape, saved attributes and typed texts,
// and gives up this one. The caller must go on with the returned pointer: Destroy ends this
// window, though wx may delete the object a little later.
Dlg_Shape* Dlg_Shape::Remade()
{
    auto* made = new Dlg_Shape(m_pParent);
    made->SetTitle(GetTitle());
    made->Move(GetPosition());
    // Letting this one go detaches its shape, which resets what it saved: keep both first, and
    // the fields as the user left them, typed but not yet entered.
    CShape* shape = m_pShape;
    const SShapeDlgSaved saved = m_saved;
    // The record lags behind the controls until it is pulled, so this must come before the copy is
    // made.
    PullTexts();
    const SShapeDlgFields fields = m_fields;
    if (m_pMgr)
        m_pMgr->AttachDlg(made);  // lets this one go
    else
        made->SetShape(shape);
    // The state is handed over only if the new dialog holds the same shape, since saved attributes
    // must not be restored to another. Attaching made the new dialog save the present attributes;
    // the older copy replaces them, so Cancel still goes back to where the editing began.
    if (shape && made->m_pShape == shape) {
        made->m_saved = saved;
        made->m_fields = fields;
        made->PushTexts();
    }
    if (IsShown())
        made->Show(true);
    Destroy();
    return made;
}

void Dlg_Shape::SetSwatch(wxButton* button, const wxColour& colour)
{
    wxBitmap swatch(15, 15);
    {
        // The inner block ends the DC before the bitmap is used, because a bitmap still selected
        // into a DC must not be given to a button.
        wxMemoryDC dc(swatch);
        dc.SetBackground(wxBrush(colour));
        dc.Clear();
    }
    // Every button state shows the same swatch.
    button->SetBitmap(swatch, wxLEFT);
    button->SetBitmapCurrent(swatch);
    button->SetBitmapPressed(swatch);
    button->SetBitmapDisabled(swatch);
    button->SetBitmapFocus(swatch);
}

// Binds the dialog to a shape, or to none when null, and reloads everything from it. Optional rows
// are shown or hidden first, then the attributes are saved for Cancel, the record is filled and
// the controls are set. OnCancel calls it again with the same shape to refresh the controls.
void Dlg_Shape::SetShape(CShape* shape)
{
    m_pShape = shape;
    const SShapeDlgRows rows = ShapeDlgRows(shape);
    wxSizer* all = GetSizer();
    const std::pair<wxSizer*, bool> shown[] = {
        {m_pPointRows, rows.point},     {m_pAngleRow, rows.angle}, {m_pLengthRow, rows.length},
        {m_pArrowRows, rows.arrows},    {m_pRadiusRow, rows.cornerRadius}, {m_pUnitRow, rows.rulerUnit},
        {m_pMaskRow, rows.mask},        {m_pDataRow, rows.data},   {m_pTextRow, rows.text}};
    for (const auto& [sizer, show] : shown)
        all->Show(sizer, show, true);

    // m_saved serves twice: it is the state Cancel returns to, and the source for the common
    // controls just below.
    ShapeDlgSave(shape, &m_saved);
    ShapeDlgFill(shape, &m_fields);
    if (shape) {
        SetSwatch(m_pFg, wxColour(m_saved.fg.r, m_saved.fg.g, m_saved.fg.b));
        SetSwatch(m_pBk, wxColour(m_saved.bk.r, m_saved.bk.g, m_saved.bk.b));
        m_pSolid->SetValue(m_saved.solid);
        m_pMovable->SetValue(m_saved.drag);
        m_pLineWidth->SetValue(m_saved.width);
        // A style outside the five entries shows as the first one; 7 would read "Solid". Only the
        // display falls back, as the shape keeps its number until the user picks another.
        m_pLineStyle->SetSelection(m_saved.style >= 0 && m_saved.style < 5 ? m_saved.style : 0);
        m_pPointSize->SetValue(m_fields.pointSize);
        m_pPointStyle->SetSelection(m_fields.pointStyle >= 0 && m_fields.pointStyle < 9 ? m_fields.pointStyle : 0);
        m_pStartArrow->SetValue(m_fields.startArrow);
        m_pEndArrow->SetValue(m_fields.endArrow);
        m_pArrowSize->SetValue(m_fields.arrowSize);
        m_pCornerRadius->SetValue(m_fields.cornerRadius);
        m_pRulerUnit->SetValue(m_fields.rulerUnit);
        m_pMask->ChangeValue(m_fields.mask);
        // No text event: the shape must not be told its own text.
        m_pText->ChangeValue(m_fields.text);
    } else {
        const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
        SetSwatch(m_pFg, face);
        SetSwatch(m_pBk, face);
    }
    PushTexts();
    // The common rows stay visible without a shape and are disabled instead; the optional rows are
    // handled by the Show calls above.
    for (wxWindow* w : std::initializer_list<wxWindow*>{m_pFg, m_pBk, m_pSolid, m_pMovable, m_pLineWidth, m_pLineStyle})
        w->Enable(shape != nullptr);
    all->Layout();
    // The window is fitted again because the set of visible rows, and with it the height needed,
    // has changed.
    all->SetSizeHints(this);
}

// For a shape changed outside the dialog: data, length and angle are read again, and text typed
// but not entered is replaced.
void Dlg_Shape::UpdateData()
{
    if (!m_pShape)
        return;
    ShapeDlgUpdateData(m_pShape, &m_fields);
    PushTexts();
}

// Only the typed texts are copied. Their shown copies in m_fields stay as they were, which is what
// lets ShapeDlgApply tell an edited field from an untouched one.
void Dlg_Shape::PullTexts()
{
    m_fields.angle = m_pAngle->GetValue();
    m_fields.length = m_pLength->GetValue();
    m_fields.mask = m_pMask->GetValue();
    m_fields.data = m_pData->GetValue();
}

void Dlg_Shape::PushTexts()
{
    // ChangeValue sends no text event, unlike SetValue, so filling the fields does not look like
    // typing.
    m_pAngle->ChangeValue(m_fields.angle);
    m_pLength->ChangeValue(m_fields.length);
    m_pMask->ChangeValue(m_fields.mask);
    m_pData->ChangeValue(m_fields.data);
}

void Dlg_Shape::Repaint()
{
    if (m_pParent)
        m_pParent->Refresh(true, nullptr);
}

void Dlg_Shape::OnTextEnter(wxCommandEvent& event)
{
    if (!m_pShape)
        return;
    PullTexts();
    // On success the renewed texts go back to the controls; on failure the user's typing stays as
    // it is.
    if (ShapeDlgApply(m_pShape, event.GetId(), &m_fields)) {
        PushTexts();
        Repaint();
    }
}

void Dlg_Shape::OnOk(wxCommandEvent&)
{
    if (m_pShape) {
        // Edits not yet entered exist only in the controls, so they are pulled before
        // ShapeDlgApplyEdited compares them with the shown copies.
        PullTexts();
        if (ShapeDlgApplyEdited(m_pShape, &m_fields))
            Repaint();
        PushTexts();
    }
    // The dialog is hidden, not destroyed, and keeps its shape for the next time it is shown.
    Show(false);
}

void Dlg_Shape::OnCancel(wxCommandEvent&)
{
    // Groups are left out here as in ShapeDlgRestore, so for them Cancel only hides the dialog.
    if (m_pShape && !dynamic_cast<CGroupDisp*>(m_pShape)) {
        ShapeDlgRestore(m_pShape, m_saved);
        // The controls show the shape as it is again, for the next time the dialog opens.
        SetShape(m_pShape);
        Repaint();
    }
    Show(false);
}

void Dlg_Shape::OnForegroundColor(wxCommandEvent&)
{
    if (!m_pShape)
        return;
    const SColor& c = m_pShape->GetColor();
    const wxColour chosen = wxGetColourFromUser(this, wxColour(c.r, c.g, c.b), _("Select color"));
    // A cancelled colour picker returns an invalid colour, and the shape then keeps its own.
    if (!chosen.IsOk())
        return;
    // The colour takes effect at once; Cancel can still undo it, since m_saved holds the one from
    // SetShape.
    m_pShape->SetColor(SColor(chosen.Red(), chosen.Green(), chosen.Blue()));
    SetSwatch(m_pFg, chosen);
    Repaint();
}

void Dlg_Shape::OnBackgroundColor(wxCommandEvent&)
{
    if (!m_pShape)
        return;
    const SColor& c = m_pShape->GetBKColor();
    const wxColour chosen = wxGetColourFromUser(this, wxColour(c.r, c.g, c.b), _("Select color"));
    if (!chosen.IsOk())
        return;
    // Changes only the background colour; whether the background is filled is up to the Solid box.
    m_pShape->SetBKColor(SColor(chosen.Red(), chosen.Green(), chosen.Blue()));
    SetSwatch(m_pBk, chosen);
    Repaint();
}

void Dlg_Shape::OnControl(wxCommandEvent& event)
{
    // Check boxes give 0 or 1, choices their index.
    const int value = event.GetEventType() == wxEVT_CHOICE ? event.GetSelection() : event.GetInt();
    if (ShapeDlgControl(m_pShape, event.GetId(), value))
        Repaint();
}

void Dlg_Shape::OnSpin(wxSpinEvent& event)
{
    // The spin control's new position is the value itself, and a missing shape is dealt with
    // inside ShapeDlgControl.
    if (ShapeDlgControl(m_pShape, event.GetId(), event.GetPosition()))
        Repaint();
}

void Dlg_Shape::OnTextUpdate(wxCommandEvent&)
{
    // The cast gives null for no shape as well as for another class, so a stray event does
    // nothing. Each keystroke changes the shape directly, without passing through m_fields.
    if (CTextDisp* t = dynamic_cast<CTextDisp*>(m_pShape)) {
        t->SetText(m_pText->GetValue(), 0, true);
        Repaint();
    }
}

}  // namespace QOR
