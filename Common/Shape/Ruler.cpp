/*
 * Builds three measuring scales, a straight ruler, a grid and a protractor, on top of a line, a
 * turned rectangle and a fan. Each has one VisitMarks template that works out its ticks and labels
 * and passes them to two callbacks: Marks collects them, MarkCount only counts them. Shared
 * helpers then draw or write that list, so screen and files follow the same layout. A live
 * CScaleCanvas lowers the tick limit of the ruler and the grid on its thread. Marks are rebuilt on
 * each use, and SHP output holds just the values they are built from.
 */
#include "Shape/Ruler.h"

#include "Shape/ShapeOutput.h"
#include "Shape/TextDisp.h"

#include <wx/dc.h>

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace QOR {

namespace {

// Radians in one degree. The shapes keep their angles in radians, and SHP output divides by this
// to write degrees.
constexpr double kDegree = kPi / 180.0;

// v towards zero as an int, held to the int range (not a number gives 0): units, widths and
// lengths read from a file may be anything, and their sizes and labels with them.
int RulerInt(double v)
{
    // Tested first because clamp passes a NaN through, and converting it to int would be
    // undefined.
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, double(INT_MIN), double(INT_MAX)));
}

int RulerRoundHalfAway(double v) { return RulerInt(v < 0 ? v - 0.5 : v + 0.5); }

std::string IntText(int v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d", v);
    return text;
}

SScaleMark LineMark(const CPt2D<double>& a, const CPt2D<double>& b)
{
    SScaleMark m;
    m.a = a;
    m.b = b;
    return m;
}

SScaleMark LabelMark(const CPt2D<double>& p, std::string text, int size, double angle)
{
    SScaleMark m;
    m.a = p;
    m.label = true;
    m.text = std::move(text);
    m.size = size;
    m.angle = angle;
    return m;
}

// The temporary text shape that draws and writes every label of a scale: the parent's
// properties, centred on its point, the default font.
CTextDisp LabelText(const CShape& parent)
{
    CTextDisp t;
    t.CopyProperty(parent);
    t.SetAlignment(HorAlignCenter, VerAlignMiddle, false);
    return t;
}

// Makes the shared label shape show mark m. One shape serves all labels of a scale, so text, size,
// angle and position must each be set anew here; the text extent is recalculated once the text and
// angle are in.
void PlaceLabel(CTextDisp* t, const SScaleMark& m)
{
    t->SetText(wxString::FromUTF8(m.text.c_str()), m.size, false);
    t->SetAngle(m.angle, false);
    t->CalcTextROI();
    t->SetRefPos(m.a);
}

// A temporary plain line with the parent's properties and no arrowheads.
CLineDisp PlainLine(const CShape& parent, const SScaleMark& m)
{
    CLineDisp line(CLine2D<double>(m.a, m.b), parent.GetColor(), false);
    line.CopyProperty(parent);
    // Cleared after CopyProperty, so that the ticks have no arrowheads whatever the copy brought
    // along.
    line.m_bStartArrow = false;
    line.m_bEndArrow = false;
    return line;
}

void GlMarks(const CShape& parent, const std::vector<SScaleMark>& marks, const CPt2D<int>& o, double sx, double sy)
{
    CTextDisp label = LabelText(parent);
    for (const SScaleMark& m : marks) {
        if (m.label) {
            PlaceLabel(&label, m);
            label.glDraw(o, sx, sy);
            continue;
        }
        glBegin(GL_LINES);
        glVertex2d(o.x + m.a.x * sx, o.y + m.a.y * sy);
        glVertex2d(o.x + m.b.x * sx, o.y + m.b.y * sy);
        glEnd();
    }
}

void DrawMarks(const CShape& parent, const std::vector<SScaleMark>& marks, wxDC* dc, const CPt2D<int>& o, double sx,
               double sy)
{
    CTextDisp label = LabelText(parent);
    for (const SScaleMark& m : marks) {
        if (m.label) {
            PlaceLabel(&label, m);
            label.Draw(dc, o, sx, sy);
            continue;
        }
        // Each end is scaled and shifted in double and rounded only at the end, so that rounding
        // errors do not add up along the scale.
        dc->DrawLine(RulerRoundHalfAway(o.x + m.a.x * sx), RulerRoundHalfAway(o.y + m.a.y * sy), RulerRoundHalfAway(o.x + m.b.x * sx),
                     RulerRoundHalfAway(o.y + m.b.y * sy));
    }
}

void EpsMarks(const CShape& parent, const std::vector<SScaleMark>& marks, std::ofstream& out)
{
    CTextDisp label = LabelText(parent);
    for (const SScaleMark& m : marks) {
        if (m.label) {
            PlaceLabel(&label, m);
            label.WriteEPS(out);
            continue;
        }
        out << m.a.x << " " << m.a.y << " mt " << m.b.x << " " << m.b.y << " lt st\n";
    }
}

// Labels through the text shape; lines either as plain LINE entities (the ruler) or through a
// temporary line shape (grid ruler, protractor).
void DxfMarks(const CShape& parent, const std::vector<SScaleMark>& marks, bool plainLines, std::ofstream& out,
              double height, int colour, const std::vector<SLayer>& layers)
{
    CTextDisp label = LabelText(parent);
    const std::string layer = CShape::GetLayerName(layers, parent.GetLayer());
    for (const SScaleMark& m : marks) {
        if (m.label) {
            PlaceLabel(&label, m);
            label.WriteDXF(out, height, colour, layers);
        } else if (plainLines) {
            WriteDxfLine(out, layer, m.a, m.b, height, colour);
        } else {
            PlainLine(parent, m).WriteDXF(out, height, colour, layers);
        }
    }
}

void SvgMarks(CShape& parent, const std::vector<SScaleMark>& marks, bool plainLines, std::ofstream& out)
{
    CTextDisp label = LabelText(parent);
    for (const SScaleMark& m : marks) {
        if (m.label) {
            PlaceLabel(&label, m);
            label.WriteSVG(out);
        } else if (plainLines) {
            out << "<line x1=\"" << m.a.x << "\" y1=\"" << m.a.y << "\" x2=\"" << m.b.x << "\" y2=\"" << m.b.y
                << "\" ";
            parent.WriteSVG_Property(out, false);
        } else {
            PlainLine(parent, m).WriteSVG(out);
        }
    }
}

// The marks a scale's visit makes (visit(line, label), as the VisitMarks of the classes), and
// their number.
template <class Visit>
std::vector<SScaleMark> CollectMarks(Visit visit)
{
    // The visitor gets two callbacks that append to the same list, which keeps lines and labels in
    // the order they are made. Numbers become text only here.
    std::vector<SScaleMark> marks;
    visit([&](const CPt2D<double>& a, const CPt2D<double>& b) { marks.push_back(LineMark(a, b)); },
          [&](const CPt2D<double>& at, int value, int size, double angle) {
              marks.push_back(LabelMark(at, IntText(value), size, angle));
          });
    return marks;
}

template <class Visit>
long long CountMarks(Visit visit)
{
    // Runs the same visit as CollectMarks without building marks or strings. The result equals the
    // size of Marks() as long as the shape and the canvas in force are the same.
    long long n = 0;
    visit([&](const CPt2D<double>&, const CPt2D<double>&) { ++n; }, [&](const CPt2D<double>&, int, int, double) { ++n; });
    return n;
}

// The innermost live canvas of the current thread, or null when there is none. Each canvas
// remembers the one before it, which makes a stack.
thread_local const CScaleCanvas* t_canvas = nullptr;

}  // namespace

// ---------------------------------------------------------------------------------------------
// CScaleCanvas

CScaleCanvas::CScaleCanvas(double width, double height) : m_pOuter(t_canvas), m_dLimit(0)
{
    // A negative or NaN side counts as 0. A canvas of 800 by 600 has an extent of 1400 and allows
    // 2800 ticks, or kMinTicks if that is more. With no extent the limit stays 0, which TickLimit
    // reads as no limit of its own.
    const double extent = (width > 0 ? width : 0) + (height > 0 ? height : 0);
    if (extent > 0)
        m_dLimit = std::max(double(kMinTicks), std::ceil(2 * extent));
    t_canvas = this;
}

// Puts the outer canvas back in force. Canvases must therefore end in reverse order of their
// creation and on the same thread, as local objects in nested scopes do.
CScaleCanvas::~CScaleCanvas() { t_canvas = m_pOuter; }

int CScaleCanvas::TickLimit(int cap)
{
    // Only the innermost canvas counts: one without a limit gives the full cap even inside a
    // limited one.
    if (!t_canvas || !(t_canvas->m_dLimit > 0))
        return cap;
    // A canvas can lower the cap but not raise it: 2800 against a cap of 1000 gives 1000. The cast
    // is made only for a value below cap, so even an infinite limit does not overflow an int.
    return t_canvas->m_dLimit < cap ? static_cast<int>(t_canvas->m_dLimit) : cap;
}

// ---------------------------------------------------------------------------------------------
// CRuler

CRuler::CRuler() = default;

CRuler::CRuler(const CLine2D<double>& line, const SColor& colour, bool editable) : CLineDisp(line, colour, editable)
{
    // With width 0 the terms in w that VisitMarks adds to label size and distance vanish; a width
    // set later enlarges both.
    SetLineWidth(0);
    SetSolidBK(false);
}

void CRuler::SetUnit(double u)
{
    // Zero, negative and NaN units are ignored and the former unit stays, because the tick loops
    // need a step that moves forward.
    if (u > 0)
        m_dUnit = u;
}

// line(a, b) per tick, label(point, number, size, angle) per label, in drawing order.
template <class Line, class Label>
void CRuler::VisitMarks(Line line, Label label) const
{
    const CLine2D<double>& seg = m_Line;
    const double L = seg.Length(), u = m_dUnit, theta = seg.Angle();
    const double w = GetLineWidth();
    if (!(u > 0))
        return;
    // Bounds the loop when a tiny unit meets a long line.
    const int limit = CScaleCanvas::TickLimit(kMaxTicks);
    // GetPointAt, with the segment's length and validity taken once.
    const bool valid = seg.IsValid();
    // Positions are k * u and not a running sum, so rounding errors do not build up. A line of 100
    // with unit 5 gets 21 ticks, k = 0 to 20, with labels 0, 50 and 100.
    for (int k = 0; k < limit && k * u <= L; ++k) {
        CPt2D<double> p;
        if (valid) {
            p = seg.Interpolate(k * u / L);
        } else {
            // On a segment that is not valid only the tick at its start is made, without the
            // division by L.
            if (k != 0) break;
            p = seg.Start();
        }
        // Every tenth tick is three units long, every other fifth one two units, the rest one
        // unit.
        const double len = k % 10 == 0 ? 3 * u : (k % 5 == 0 ? 2 * u : u);
        // The tick is laid out along y and then turned about its foot by the angle of the line,
        // which makes it perpendicular to the ruler.
        CPt2D<double> q(p.x, p.y + len);
        q.Rotate(theta, p);
        line(p, q);
        if (m_bLabels && k % 10 == 0) {
            // Four units out at width 0, so the label clears the longest tick of three units.
            CPt2D<double> at(p.x, p.y + (0.05 * w + 4) * u);
            at.Rotate(theta, p);
            // Adding 0.5 before the cut rounds to the nearest whole number, so a tick at 2.5 is
            // labelled 3. The last argument keeps the text level however the ruler is turned.
            label(at, RulerInt(k * u + 0.5), RulerInt((0.1 * w + 1) * u + 0.5), 0.0);
        }
    }
}

std::vector<SScaleMark> CRuler::Marks() const
{
    return CollectMarks([this](auto line, auto label) { VisitMarks(line, label); });
}

long long CRuler::MarkCount() const
{
    return CountMarks([this](auto line, auto label) { VisitMarks(line, label); });
}

CShape* CRuler::Clone() const { return new CRuler(*this); }

CRect<double> CRuler::BoundingRect() const
{
    const CLine2D<double>& seg = m_Line;
    const double u = m_dUnit, theta = seg.Angle();
    const CPt2D<double> mid = seg.Center();
    // The box is laid out in the frame of the ruler and then turned. For a length of 100 and unit
    // 5 it reaches from -5 to 110 along the line and from 0 to 25 on the tick side, which covers
    // ticks and labels.
    CPt2D<double> c(mid.x + 0.5 * u, mid.y + 2.5 * u);
    c.Rotate(theta, mid);
    return CRectRot<double>(c, seg.Length() + 3 * u, 5 * u, theta).BoundingRect();
}

void CRuler::glDraw(CPt2D<int> origin, double sx, double sy)
{
    CLineDisp::glDraw(origin, sx, sy);
    GlMarks(*this, Marks(), origin, sx, sy);
}

bool CRuler::Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy)
{
    DrawMarks(*this, Marks(), dc, origin, sx, sy);
    CLineDisp::Draw(dc, origin, sx, sy);
    return false;
}

void CRuler::WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers)
{
    DxfMarks(*this, Marks(), true, out, height, colour, layers);
    CLineDisp::WriteDXF(out, height, colour, layers);
}

bool CRuler::WriteEPS(std::ofstream& out)
{
    EpsMarks(*this, Marks(), out);
    CLineDisp::WriteEPS(out);
    return false;
}

bool CRuler::WriteSHP(std::ofstream& out)
{
    const CLine2D<double>& seg = m_Line;
    // Writes the two ends, the label switch and the unit; the marks follow from these and are not
    // written.
    out << "RULER " << seg.start.x << " " << seg.start.y << " " << seg.end.x << " " << seg.end.y << " "
        << (m_bLabels ? 1 : 0) << " " << m_dUnit << "\n";
    return CShape::WriteSHP(out);
}

void CRuler::WriteSVG(std::ofstream& out)
{
    SvgMarks(*this, Marks(), true, out);
    CLineDisp::WriteSVG(out);
}

// ---------------------------------------------------------------------------------------------
// CGridRuler

CGridRuler::CGridRuler() : CGridRuler(CRectRot<double>(), SColor(0, 0, 0), false) {}

CGridRuler::CGridRuler(const CRectRot<double>& rect, const SColor& colour, bool editable)
    : CRectRotDisp(rect, colour, editable)
{
    SetLineWidth(0);
    SetSolidBK(false);
}

void CGridRuler::SetUnit(double u)
{
    // As for the ruler, a unit that is not positive leaves the former one in place.
    if (u > 0)
        m_dUnit = u;
}

template <class Line, class Label>
void CGridRuler::VisitMarks(Line line, Label label) const
{
    const double u = m_dUnit, w = GetLineWidth();
    if (!(u > 0))
        return;
    CPt2D<double> P[4];
    m_RectRot.Corner(P);
    // The leftmost corner becomes the origin of the grid, so the numbering begins at the left
    // however the rectangle is turned. On a tie the lower index stays.
    int d = 0;
    for (int i = 1; i < 4; ++i)
        if (P[i].x < P[d].x) d = i;
    // Sides 0 and 1 leave the origin corner; sides 2 and 3 are their opposites, running in the
    // same direction. Points at equal fractions of a side and its opposite thus join to a line
    // parallel to the other pair.
    const CLine2D<double> sides[4] = {
        CLine2D<double>(P[d], P[(d + 3) % 4]), CLine2D<double>(P[d], P[(d + 1) % 4]),
        CLine2D<double>(P[(d + 1) % 4], P[(d + 2) % 4]), CLine2D<double>(P[(d + 3) % 4], P[(d + 2) % 4])};
    const double o = (0.05 * w + 1) * u;
    const double dx = std::fabs(sides[0].end.x - sides[0].start.x), dy = std::fabs(sides[0].end.y - sides[0].start.y);
    // Negative distances ask for a point before the start of the grid line, outside the rectangle.
    // The family numbered along the steeper side gets one unit more: at unit 10 and width 0 the
    // distances are 20 and 10.
    const double offset[2] = {dy > dx ? -(o + u) : -o, dx < dy ? -o : -(o + u)};
    const int size = RulerInt((0.1 * w + 1) * u + 0.5);
    const int limit = CScaleCanvas::TickLimit(kMaxLines);
    for (int family = 0; family < 2; ++family) {
        const CLine2D<double>& a = sides[family];
        const CLine2D<double>& b = sides[family + 2];
        const double len = a.Length(), lenB = b.Length();
        // GetPointAt on both sides, with their lengths and validity taken once.
        const bool valid = a.IsValid() && b.IsValid();
        // Restarted for each family, so each may have up to limit lines. It also ends the loop
        // when v is so large that adding u no longer changes it.
        int count = 0;
        for (double v = 0; v <= len && count < limit; v += u, ++count) {
            CPt2D<double> pa = a.start, pb = b.start;
            // At v = 0 the corners serve as they are, so a side without length still gives one
            // line and nothing is divided by its length.
            if (v > 0) {
                if (!valid)
                    break;
                pa = a.Interpolate(v / len);
                pb = b.Interpolate(v / lenB);
            }
            const CLine2D<double> grid(pa, pb);
            line(pa, pb);
            CPt2D<double> at;
            // Every tenth line is numbered at its start. A side of 100 with unit 10 has 11 lines,
            // labelled 0 and 100. If GetPointAt finds no point, the line stays without a label.
            if (m_bLabels && count % 10 == 0 && grid.GetPointAt(offset[family], &at))
                label(at, RulerInt(v + 0.5), size, 0.0);
        }
    }
}

std::vector<SScaleMark> CGridRuler::Marks() const
{
    return CollectMarks([this](auto line, auto label) { VisitMarks(line, label); });
}

long long CGridRuler::MarkCount() const
{
    return CountMarks([this](auto line, auto label) { VisitMarks(line, label); });
}

CShape* CGridRuler::Clone() const { return new CGridRuler(*this); }

CRect<double> CGridRuler::BoundingRect() const
{
    const double u = m_dUnit, w = GetLineWidth();
    CRectRot<double> r = m_RectRot;
    // Leaves room for the labels, mainly on the left. At width 0 and unit 10 an unturned grid
    // grows by 25 on the left, 15 on the right and 20 above and below. The shift of the centre
    // goes along x whatever the angle.
    r.width += (4 + 0.1 * w) * u;
    r.height += (4 + 0.1 * w) * u;
    r.centre.x -= (0.1 * w + 0.5) * u;
    return r.BoundingRect();
}

void CGridRuler::glDraw(CPt2D<int> origin, double sx, double sy)
{
    // The base rectangle is not drawn; the grid lines stand in for its frame. A far side therefore
    // shows only where a whole number of units reaches it: at unit 10 a side of 95 ends with the
    // line at 90.
    CShape::glDraw(origin, sx, sy);
    GlMarks(*this, Marks(), origin, sx, sy);
}

bool CGridRuler::Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy)
{
    DrawMarks(*this, Marks(), dc, origin, sx, sy);
    return false;
}

void CGridRuler::WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers)
{
    // The false makes each grid line go through a temporary line shape with the properties of the
    // grid.
    DxfMarks(*this, Marks(), false, out, height, colour, layers);
}

bool CGridRuler::WriteEPS(std::ofstream& out)
{
    EpsMarks(*this, Marks(), out);
    return false;
}

bool CGridRuler::WriteSHP(std::ofstream& out)
{
    const CRectRot<double>& r = m_RectRot;
    out << "GRIDRULER " << r.centre.x << " " << r.centre.y << " " << r.width << " " << r.height << " "
        << r.angle / kDegree << " " << (m_bLabels ? 1 : 0) << " " << m_dUnit << "\n";
    return CShape::WriteSHP(out);
}

void CGridRuler::WriteSVG(std::ofstream& out) { SvgMarks(*this, Marks(), false, out); }

// ---------------------------------------------------------------------------------------------
// CProtractor

CProtractor::CProtractor(const CFan<double>& fan, const SColor& colour, bool editable)
    : CFanDisp(fan, colour, editable)
{
    // As on the other scales, no width and no fill, so that the marks stay readable.
    SetLineWidth(0);
    SetSolidBK(false);
}

template <class Line, class Label>
void CProtractor::VisitMarks(Line line, Label label) const
{
    const CFan<double>& fan = GetFan();
    const CPt2D<double> C = fan.centre;
    // All lengths are multiples of g, a fiftieth of the radius, so the scale grows with the fan.
    // At radius 100, g is 2 and the radials run from 20 to 80 from the centre.
    const double R = fan.radius, a0 = fan.startAngle, sweep = fan.ArcAngle(), g = R / 50;
    CLine2D<double> tick(C, CPt2D<double>(C.x + R, C.y));
    // Starts one degree early because the loop turns the tick before passing it on, so m = 0 lands
    // on the start angle. The radial starts ten degrees early for the same reason.
    tick.SetAngle(a0 - kDegree, C);
    CLine2D<double> radial(CPt2D<double>(C.x + 10 * g, C.y), CPt2D<double>(C.x + 40 * g, C.y));
    radial.SetAngle(a0 - 10 * kDegree, C);
    const int labelSize = RulerInt(2 * g);
    // One tick per degree, so the number depends on the sweep and not on the radius, and no canvas
    // limit is applied. A sweep of 45.5 degrees gives 46 ticks, m = 0 to 45, and radials at 0, 10,
    // 20, 30 and 40.
    for (int m = 0; m * kDegree < sweep; ++m) {
        tick.SetLength(m % 10 == 0 ? 3 * g : (m % 5 == 0 ? 2 * g : g), 2);
        tick.Rotate(kDegree, C);
        line(tick.start, tick.end);
        if (m % 10 == 0) {
            // Turned only on every tenth tick, by ten degrees, which keeps it on the same ray as
            // the tick.
            radial.Rotate(10 * kDegree, C);
            line(radial.start, radial.end);
            // The number counts degrees from the start angle of the fan, not from the x axis. The
            // text is turned square to its ray, so a ray pointing along 90 degrees has level text.
            // Below a radius of 25 the size would be 0 and labels are dropped.
            if (labelSize >= 1)
                label(MidPoint(tick.start, radial.end), m, labelSize, a0 + m * kDegree - 90 * kDegree);
        }
    }
    // Short marks from the centre towards both ends of the arc. They show the exact end of the
    // sweep, which need not fall on a whole degree.
    for (const CPt2D<double>& edge : {fan.StartPoint(), fan.EndPoint()}) {
        CLine2D<double> mark(C, edge);
        mark.SetLength(10 * g, 0);
        line(mark.start, mark.end);
    }
}

std::vector<SScaleMark> CProtractor::Marks() const
{
    return CollectMarks([this](auto line, auto label) { VisitMarks(line, label); });
}

long long CProtractor::MarkCount() const
{
    return CountMarks([this](auto line, auto label) { VisitMarks(line, label); });
}

CShape* CProtractor::Clone() const { return new CProtractor(*this); }

CRect<double> CProtractor::BoundingRect() const
{
    CRect<double> r = CFanDisp::BoundingRect();
    // Widens the box of the fan by g on each side, the same fiftieth of the radius that VisitMarks
    // uses.
    const double g = GetFan().radius / 50;
    r.left -= g;
    r.top -= g;
    r.right += g;
    r.bottom += g;
    return r;
}

void CProtractor::glDraw(CPt2D<int> origin, double sx, double sy)
{
    // Calls CShape directly, so the fan itself is not drawn and the marks alone make up the
    // picture.
    CShape::glDraw(origin, sx, sy);
    GlMarks(*this, Marks(), origin, sx, sy);
}

bool CProtractor::Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy)
{
    DrawMarks(*this, Marks(), dc, origin, sx, sy);
    return false;
}

void CProtractor::WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers)
{
    DxfMarks(*this, Marks(), false, out, height, colour, layers);
}

bool CProtractor::WriteEPS(std::ofstream& out)
{
    EpsMarks(*this, Marks(), out);
    return false;
}

bool CProtractor::WriteSHP(std::ofstream& out)
{
    const CFan<double>& fan = GetFan();
    // Centre, radius and the two angles in degrees are enough to rebuild the scale; unlike the
    // other two it has no unit or label switch to write.
    out << "PROTRACTOR " << fan.centre.x << " " << fan.centre.y << " " << fan.radius << " "
        << fan.startAngle / kDegree << " " << fan.endAngle / kDegree << "\n";
    return CShape::WriteSHP(out);
}

void CProtractor::WriteSVG(std::ofstream& out) { SvgMarks(*this, Marks(), false, out); }

}  // namespace QOR
