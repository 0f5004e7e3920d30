/*
 * Draws, exports and edits a straight segment with optional arrowheads. ArrowHead and ShaftEnds
 * work out the triangles and the shortened shaft from the segment, the arrow size and the angle on
 * every call, so nothing derived has to be refreshed after an edit. Both drawing methods and the
 * DXF, EPS and SVG writers take their geometry from these two and so agree with each other, while
 * WriteSHP stores the unshortened segment. In interactive creation m_bStartPlaced separates the
 * click that places the start from the one passed on to the base class.
 */
#include "Shape/LineDisp.h"

#include "Geom2D/Nearest.h"
#include "Shape/ShapeOutput.h"

#include <wx/dc.h>
#include <wx/pen.h>

#include <GL/gl.h>

#include <cmath>
#include <fstream>

namespace QOR {

CLineDisp::CLineDisp()
    : m_bStartPlaced(true), m_bStartArrow(false), m_bEndArrow(false), m_dArrowSize(30), m_dArrowAngle(kArrowAngle)
{
    m_bSolidBK = true;
}

CLineDisp::CLineDisp(wxWindow* notify, int cmdId, const SColor& colour)
    : CShape(notify, cmdId, colour), m_bStartPlaced(false), m_bStartArrow(false), m_bEndArrow(false),
      m_dArrowSize(30), m_dArrowAngle(kArrowAngle)
{
}

CLineDisp::CLineDisp(const CLine2D<double>& line, const SColor& colour, bool editable)
    : CShape(colour, editable), m_Line(line), m_bStartPlaced(true), m_bStartArrow(false), m_bEndArrow(false),
      m_dArrowSize(30), m_dArrowAngle(kArrowAngle)
{
    m_bSolidBK = true;
}

CLineDisp::CLineDisp(const CLine2D<int>& line, const SColor& colour, bool editable)
    : CLineDisp(CLine2D<double>(line.start.x, line.start.y, line.end.x, line.end.y), colour, editable)
{
}

void CLineDisp::SetArrowSize(double size)
{
    if (size >= 0)
        m_dArrowSize = size;
}

bool CLineDisp::ArrowHead(bool atStart, CPt2D<double>* tip, CPt2D<double>* barbPlus, CPt2D<double>* barbMinus) const
{
    // Written as !(size > 0) so that a NaN size counts as no arrowhead too. The outputs are left
    // untouched when false is returned.
    if (!(atStart ? m_bStartArrow : m_bEndArrow) || !(m_dArrowSize > 0) || !m_Line.IsValid())
        return false;
    const double length = m_Line.Length();
    CPt2D<double> q;
    // q lies on the segment at the arrow size from the tip, and turning it about the tip keeps
    // that distance. For (0, 0)-(100, 0), size 30 and 40 degrees, the end arrow has q = (70, 0)
    // and barbs at about (71.8, +-10.3).
    m_Line.GetPointAt(atStart ? m_dArrowSize : length - m_dArrowSize, &q);
    *tip = atStart ? m_Line.start : m_Line.end;
    *barbPlus = q;
    barbPlus->Rotate(m_dArrowAngle / 2, *tip);
    *barbMinus = q;
    barbMinus->Rotate(-m_dArrowAngle / 2, *tip);
    return true;
}

void CLineDisp::ShaftEnds(CPt2D<double>* start, CPt2D<double>* end) const
{
    CPt2D<double> tip, bp, bm;
    // Distance from the tip to the middle of the line joining the barbs: 30 * cos(20 degrees) is
    // about 28.2, so the shaft of a segment 100 long with an end arrow stops at about 71.8 and
    // does not run into the head.
    const double base = m_dArrowSize * std::cos(m_dArrowAngle / 2);
    *start = m_Line.start;
    *end = m_Line.end;
    if (ArrowHead(true, &tip, &bp, &bm))
        m_Line.GetPointAt(base, start);
    if (ArrowHead(false, &tip, &bp, &bm))
        m_Line.GetPointAt(m_Line.Length() - base, end);
}

CRect<double> CLineDisp::BoundingRect() const
{
    CRect<double> box = m_Line.BoundingRect();
    // A horizontal or vertical segment has a box without height or width; widening it by 0.5 gives
    // it an area.
    if (box.left >= box.right || box.top >= box.bottom)
        box.Inflate(0.5, 0.5);
    for (const bool atStart : {true, false}) {
        CPt2D<double> tip, bp, bm;
        if (!ArrowHead(atStart, &tip, &bp, &bm))
            continue;
        for (const CPt2D<double>& barb : {bp, bm}) {
            // Tip and barb are opposite corners in whatever order the direction of the arrow
            // gives, so the box is put in order before the union. The two boxes of a head together
            // bound its triangle.
            CRect<double> part(tip, barb);
            part.Regularize();
            box |= part;
        }
    }
    return box;
}

void CLineDisp::Rescale(double sx, double sy, CPt2D<double> centre)
{
    for (CPt2D<double>* p : {&m_Line.start, &m_Line.end})
        *p = CPt2D<double>((p->x - centre.x) * sx + centre.x, (p->y - centre.y) * sy + centre.y);
    // The arrow size is one length, so it takes the mean of the two factors; the absolute values
    // keep a mirroring from making it negative. Factors 2 and -4 turn size 30 into 90.
    m_dArrowSize *= (std::fabs(sx) + std::fabs(sy)) / 2;
}

void CLineDisp::ToPolygon(std::vector<CPt2D<double>>* out)
{
    out->assign({m_Line.start, m_Line.end});
}

bool CLineDisp::Fillable() const
{
    return (m_bStartArrow || m_bEndArrow) && m_dArrowSize > 0 && m_bSolidBK;
}

void CLineDisp::glDraw(CPt2D<int> origin, double sx, double sy)
{
    CShape::glDraw(origin, sx, sy);
    auto vertex = [&](const CPt2D<double>& p) {
        const CPt2D<double> w = CanvasToWindow(p, origin, sx, sy);
        glVertex2d(w.x, w.y);
    };
    const bool fill = Fillable();
    // With equal colours the fill pass alone gives the whole head, so the outline pass is dropped.
    const bool outline = !(fill && m_Color == m_BKColor);
    for (int pass = 0; pass < 2; ++pass) {
        if ((pass == 0 && !fill) || (pass == 1 && !outline))
            continue;
        // The shaft below relies on the colour left by this loop. Either the outline pass ran last
        // and set m_Color, even with no arrowheads, or it was dropped because both colours are
        // equal.
        const SColor& c = pass == 0 ? m_BKColor : m_Color;
        glPolygonMode(GL_FRONT_AND_BACK, pass == 0 ? GL_FILL : GL_LINE);
        glColor3f(c.r / 255.f, c.g / 255.f, c.b / 255.f);
        for (const bool atStart : {true, false}) {
            CPt2D<double> tip, bp, bm;
            if (!ArrowHead(atStart, &tip, &bp, &bm))
                continue;
            glBegin(GL_TRIANGLES);
            vertex(tip);
            vertex(bp);
            vertex(bm);
            glEnd();
        }
    }
    CPt2D<double> a, b;
    ShaftEnds(&a, &b);
    glBegin(GL_LINES);
    vertex(a);
    vertex(b);
    glEnd();
}

bool CLineDisp::Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy)
{
    auto pixel = [&](const CPt2D<double>& p) {
        const CPt2D<double> w = CanvasToWindow(p, origin, sx, sy);
        return wxPoint(RoundPixel(w.x), RoundPixel(w.y));
    };
    // DrawPolygon outlines with the current pen, so the pen is made solid for the heads and put
    // back before the shaft, which keeps its line style.
    const wxPen pen = dc->GetPen();
    // Arrowheads are never dashed.
    const bool switchPen = (m_bStartArrow || m_bEndArrow) && m_dArrowSize > 0 && m_nLineStyle != 0;
    if (switchPen)
        dc->SetPen(wxPen(pen.GetColour(), pen.GetWidth(), wxPENSTYLE_SOLID));
    for (const bool atStart : {true, false}) {
        CPt2D<double> tip, bp, bm;
        if (!ArrowHead(atStart, &tip, &bp, &bm))
            continue;
        const wxPoint points[3] = {pixel(tip), pixel(bp), pixel(bm)};
        dc->DrawPolygon(3, points, 0, 0, wxODDEVEN_RULE);
    }
    if (switchPen)
        dc->SetPen(pen);
    CPt2D<double> a, b;
    ShaftEnds(&a, &b);
    dc->DrawLine(pixel(a), pixel(b));
    return false;
}

void CLineDisp::WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers)
{
    const std::string layer = LayerName(layers);
    for (const bool atStart : {true, false}) {
        CPt2D<double> tip, bp, bm;
        if (!ArrowHead(atStart, &tip, &bp, &bm))
            continue;
        Write_POLYLINE_header(out, layer, true, false, colour);
        for (const CPt2D<double>& p : {tip, bp, bm})
            WriteDxfVertex(out, layer, p, height);
        // Each head is a POLYLINE entity of its own, so its sequence end has to be written before
        // the next head or the shaft begins.
        WriteDxfSeqEnd(out);
    }
    CPt2D<double> a, b;
    ShaftEnds(&a, &b);
    WriteDxfLine(out, layer, a, b, height, colour);
}

bool CLineDisp::WriteEPS(std::ofstream& out)
{
    const bool fill = Fillable();
    const bool outline = !(fill && m_Color == m_BKColor);
    // Colours are written only when both passes run. The outline comes second, which leaves
    // m_Color in force for the shaft.
    const bool colours = fill && outline;
    for (int pass = 0; pass < 2; ++pass) {
        if ((pass == 0 && !fill) || (pass == 1 && !outline))
            continue;
        if (colours)
            WriteEpsColor(out, pass == 0 ? m_BKColor : m_Color);
        for (const bool atStart : {true, false}) {
            CPt2D<double> tip, bp, bm;
            if (!ArrowHead(atStart, &tip, &bp, &bm))
                continue;
            out << bp.x << ' ' << bp.y << " mt " << tip.x << ' ' << tip.y << " lt " << bm.x << ' ' << bm.y
                << (pass == 0 ? " lt cp fi\n" : " lt cp st\n");
        }
    }
    CPt2D<double> a, b;
    ShaftEnds(&a, &b);
    out << a.x << ' ' << a.y << " mt " << b.x << ' ' << b.y << " lt st\n";
    return false;
}

bool CLineDisp::WriteSHP(std::ofstream& out)
{
    // The full segment is stored, not the ends from ShaftEnds; otherwise an arrowed line would get
    // shorter with each save and load.
    out << "LN " << m_Line.start.x << ' ' << m_Line.start.y << ' ' << m_Line.end.x << ' ' << m_Line.end.y << ' '
        << (m_bStartArrow ? 1 : 0) << ' ' << (m_bEndArrow ? 1 : 0) << ' ' << m_dArrowSize << '\n';
    return CShape::WriteSHP(out);
}

void CLineDisp::WriteSVG(std::ofstream& out)
{
    for (const bool atStart : {true, false}) {
        CPt2D<double> tip, bp, bm;
        if (!ArrowHead(atStart, &tip, &bp, &bm))
            continue;
        out << "<polygon points=\"" << tip.x << ',' << tip.y << ' ' << bp.x << ',' << bp.y << ' ' << bm.x << ','
            << bm.y << "\" ";
        WriteSVG_Property(out, true);
    }
    CPt2D<double> a, b;
    ShaftEnds(&a, &b);
    out << "<line x1=\"" << a.x << "\" y1=\"" << a.y << "\" x2=\"" << b.x << "\" y2=\"" << b.y << "\" ";
    WriteSVG_Property(out, false);
    out << '\n';
}

CShape::EMSMode CLineDisp::HitTest(const CPt2D<double>& p, double tolerance)
{
    // The ends are tested before the segment, since a point within reach of an end is also within
    // reach of the segment and would otherwise start a move.
    if (Distance(p, m_Line.start) <= tolerance)
        return MsHandle;
    if (Distance(p, m_Line.end) <= tolerance)
        return MsHandle + 1;
    const CPt2D<double> ends[2] = {m_Line.start, m_Line.end};
    CPt2D<double> foot;
    double dist = 0;
    if (ClosestEdgePoint(ends, 2, false, p, &foot, &dist) >= 0 && dist <= tolerance)
        return MsMove;
    return MsIdle;
}

double CLineDisp::SnapPoint(const CPt2D<double>& p, CPt2D<double>* snapped)
{
    const CPt2D<double> candidates[3] = {m_Line.start, m_Line.end, m_Line.Center()};
    double best = Distance(p, candidates[0]);
    *snapped = candidates[0];
    for (int i = 1; i < 3; ++i) {
        const double d = Distance(p, candidates[i]);
        if (d < best) {
            best = d;
            *snapped = candidates[i];
        }
    }
    return best;
}

void CLineDisp::OnLBUpCreate(const CPt2D<double>& p)
{
    if (!m_bStartPlaced) {
        // Both ends start at the clicked point, so the box used by the first OnMouseCreate is
        // already that of a real position.
        m_Line.SetLine(p, p);
        m_bStartPlaced = true;
        return;
    }
    CShape::OnLBUpCreate(p);
}

void CLineDisp::OnMouseCreate(const CPt2D<double>& p, CRect<double>* dirty)
{
    if (!m_bStartPlaced)
        return;
    // The box is added before and after the change, so that the old picture is erased and the new
    // one painted.
    if (dirty)
        *dirty |= BoundingRect();
    m_Line.end = p;
    if (dirty)
        *dirty |= BoundingRect();
}

void CLineDisp::OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& last, EMSMode* mode, CRect<double>* dirty)
{
    if (*mode < MsMove || *mode > MsHandle + 1)
        return;
    if (dirty)
        *dirty |= BoundingRect();
    switch (*mode) {
    case MsMove:
        m_Line.Offset(p - last);
        break;
    case MsRotate: {
        const CPt2D<double> c = m_Line.Center();
        // Turns by the difference of the pointer's angles about the midpoint; y is negated because
        // it grows downwards. With the centre at (0, 0), a drag from (10, 0) to (0, -10) gives +90
        // degrees. A jump of a full turn where atan2 wraps does not change the result.
        m_Line.Rotate(std::atan2(c.y - p.y, p.x - c.x) - std::atan2(c.y - last.y, last.x - c.x), c);
        break;
    }
    case MsHandle:
        m_Line.start = p;
        break;
    default:
        m_Line.end = p;
        break;
    }
    if (dirty)
        *dirty |= BoundingRect();
}

}  // namespace QOR
