/*
 * Draws, exports and edits arcs, fans, circles and ellipses, each a CShape subclass around one
 * geometry member that all its methods read or change. For screen output an arc, fan or ellipse is
 * turned into a point list by ToPolygon or ArcPolygon, which the GL and wxDC helpers then scale
 * and shift; the file writers mostly put out the exact parameters in unscaled coordinates. Angles
 * are radians running counter-clockwise on the y-down screen, so y is negated wherever an angle
 * meets a coordinate. Editing is tied together by mode numbers: HitTest returns the mode that
 * OnMouseDrag later switches on, so both must change together. Fans and circles can also be built
 * by mouse, where OnLBUpCreate fixes one element per click and OnMouseCreate lets the next one
 * follow the pointer.
 */
#include "Shape/ArcDisp.h"

#include <GL/gl.h>
#include <wx/dc.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include "Geom2D/Intersection.h"
#include "Geom2D/Raster.h"
#include "Shape/OutlineDraw.h"
#include "Shape/ShapeOutput.h"

namespace QOR {

namespace {

// Radians to degrees: the shapes store radians, while the EPS and SHP records and the SVG rotation
// are written in degrees.
constexpr double kDeg = 180.0 / kPi;

// Angles of an arc or fan after a rescale: a mirror in one axis swaps and reflects them.
void RescaleAngles(double sx, double sy, double* start, double* end)
{
    // Both angles are copied first because a mirror computes each new angle from the other old
    // one. One mirror reverses the direction of travel, hence the swap that keeps the sweep
    // counter-clockwise: with sx < 0, 0..90 degrees becomes 90..180, and with sy < 0 it becomes
    // -90..0. Two mirrors make a half turn, which needs no swap. Positive factors leave the angles
    // alone.
    const double s = *start;
    const double e = *end;
    if (sx < 0 && sy < 0) {
        *start = s + kPi;
        *end = e + kPi;
    } else if (sx < 0) {
        *start = kPi - e;
        *end = kPi - s;
    } else if (sy < 0) {
        *start = -e;
        *end = -s;
    }
}

// Scales about c, which stays where it is: p = (3, 4), c = (1, 1), sx = 2, sy = -1 gives (5, -2).
CPt2D<double> RescalePoint(const CPt2D<double>& p, double sx, double sy, const CPt2D<double>& c)
{
    return CPt2D<double>((p.x - c.x) * sx + c.x, (p.y - c.y) * sy + c.y);
}

// The arc outline: start point, n - 1 intermediate points, end point.
void ArcPolygon(const CArc<double>& arc, std::vector<CPt2D<double>>* out)
{
    out->clear();
    const double sweep = arc.ArcAngle();
    // The number of straight pieces depends on the sweep and the unscaled radius, so the zoom
    // factors of the draw calls do not refine the outline. With n = 1 or less only the two end
    // points are put out.
    const int n = ArcSegmentCount(sweep, arc.radius);
    CPt2D<double> p = arc.StartPoint();
    out->push_back(p);
    if (n > 1) {
        // One sine and cosine serve all the steps, as p is turned on from its previous position
        // each time. Rounding errors add up along the way.
        const double step = sweep / n;
        double sn, cs;
        RotationSinCos(step, &sn, &cs);
        for (int i = 1; i < n; ++i) {
            p.RotateSinCos(sn, cs, arc.centre);
            out->push_back(p);
        }
    }
    // Taken from the arc itself and not from the turned p, so the outline ends exactly on the end
    // point despite the rounding of the steps.
    out->push_back(arc.EndPoint());
}

// Arc hit on the curve only: within tol of the circle and strictly inside the sweep.
bool ArcCurveHit(const CArc<double>& arc, const CPt2D<double>& p, double tol)
{
    // The cheap distance test comes first; the angle only matters for points near the full circle.
    if (std::fabs(Distance(p, arc.centre) - arc.radius) > tol)
        return false;
    // The y difference is negated because y grows downward: a point straight above the centre gets
    // +90 degrees.
    const double a = ReduceAngle(std::atan2(-(p.y - arc.centre.y), p.x - arc.centre.x));
    const double s = ReduceAngle(arc.startAngle);
    const double e = ReduceAngle(arc.endAngle);
    // One product covers both orders of the reduced angles. With s < e it is negative only for s <
    // a < e. With s > e the arc runs through the wrap, and it is negative for a > s or a < e: s =
    // 3, e = 1, a = 0.5 gives -2.5 * -2 * -0.5 = -2.5, a hit, while a = 2 gives -1 * -2 * 1 = 2, a
    // miss. An angle equal to either end gives 0 and misses; HitTest checks the end points
    // beforehand.
    return (a - s) * (e - s) * (a - e) < 0;
}

// The nearest candidate; a later one wins only when strictly nearer.
double Nearest(const CPt2D<double>& p, const CPt2D<double>* candidates, int n, CPt2D<double>* out)
{
    // With no candidates the result stays at this maximum and out is not written.
    double best = std::numeric_limits<double>::max();
    int bestIndex = -1;
    for (int i = 0; i < n; ++i) {
        const double d = Distance(p, candidates[i]);
        if (bestIndex < 0 || d < best) {
            best = d;
            bestIndex = i;
        }
    }
    // out may be null when only the distance is wanted.
    if (bestIndex >= 0 && out)
        *out = candidates[bestIndex];
    return best;
}

// The fill and outline passes of a closed outline: fill in the background colour when solid,
// outline in the foreground colour unless solid with equal colours.
void GLPasses(const CShape& s, const std::vector<CPt2D<double>>& pts, const CPt2D<int>& origin, double sx,
              double sy, bool outlineAsLoop)
{
    const bool fill = s.IsSolidBK();
    // Without a fill this is true whatever the colours, so at least one pass runs for every shape.
    const bool line = !(fill && s.GetColor() == s.GetBKColor());
    for (int pass = 0; pass < 2; ++pass) {
        if ((pass == 0 && !fill) || (pass == 1 && !line))
            continue;
        // In GL_LINE mode a GL_POLYGON shows only its edges, which lets the outline pass reuse the
        // same primitive as the fill.
        glPolygonMode(GL_FRONT_AND_BACK, pass == 0 ? GL_FILL : GL_LINE);
        GLColour(pass == 0 ? s.GetBKColor() : s.GetColor());
        glBegin(pass == 1 && outlineAsLoop ? GL_LINE_LOOP : GL_POLYGON);
        for (const CPt2D<double>& p : pts)
            glVertex2d(p.x * sx + origin.x, p.y * sy + origin.y);
        glEnd();
    }
}

// Drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
int Truncate(double v) { return static_cast<int>(v); }

// Maps the points to device pixels and draws them with whatever pen and brush the dc currently
// holds. A closed outline is joined from the last point to the first by DrawPolygon and filled by
// the brush, so callers do not repeat the first point.
void DrawPolygonTruncated(wxDC* dc, const std::vector<CPt2D<double>>& pts, const CPt2D<int>& origin, double sx,
                          double sy, bool closed)
{
    std::vector<wxPoint> w;
    w.reserve(pts.size());
    for (const CPt2D<double>& p : pts)
        w.emplace_back(Truncate(p.x * sx + origin.x), Truncate(p.y * sy + origin.y));
    if (w.empty())
        return;
    if (closed)
        dc->DrawPolygon(static_cast<int>(w.size()), w.data(), 0, 0, wxODDEVEN_RULE);
    else
        dc->DrawLines(static_cast<int>(w.size()), w.data());
}

// The passes of the EPS writers: which passes run and whether each writes its colour.
struct SEpsPasses {
    // The pass in the background colour, run first so that the stroke lies on top of it.
    bool fill;
    // The outline pass in the foreground colour.
    bool stroke;
    // True only when both passes run with different colours. Otherwise the single pass uses the
    // colour already in force in the output.
    bool colours;
};

SEpsPasses EpsPasses(const CShape& s)
{
    const bool solid = s.IsSolidBK();
    const bool differ = s.GetColor() != s.GetBKColor();
    // Three cases: not solid gives a stroke alone, solid with two colours gives both passes with
    // colour changes, and solid with equal colours gives a fill alone, since a stroke would not
    // stand out.
    return {solid, !solid || differ, solid && differ};
}


}  // namespace

// ---------------------------------------------------------------------------------------------
// Arc

CArcDisp::CArcDisp(const CArc<double>& arc, const SColor& colour, bool editable)
    : CShape(colour, editable), m_arc(arc)
{
}

// Returns a new heap object that the caller has to delete.
CShape* CArcDisp::Clone() const { return new CArcDisp(*this); }
CPt2D<double> CArcDisp::Center() const { return m_arc.centre; }
CRect<double> CArcDisp::BoundingRect() const { return m_arc.BoundingRect(); }
void CArcDisp::Offset(const CPt2D<double>& v) { m_arc.Offset(v); }

void CArcDisp::Rescale(double sx, double sy, CPt2D<double> c)
{
    m_arc.centre = RescalePoint(m_arc.centre, sx, sy, c);
    // A circular arc cannot take two different factors, so the radius gets the mean of their
    // magnitudes: factors 2 and -4 give 3. The centre still moves by each factor separately.
    m_arc.radius *= (std::fabs(sx) + std::fabs(sy)) / 2;
    RescaleAngles(sx, sy, &m_arc.startAngle, &m_arc.endAngle);
}

void CArcDisp::Rotate(double angle, CPt2D<double> c) { m_arc.Rotate(angle, c); }
void CArcDisp::ToPolygon(std::vector<CPt2D<double>>* out) { ArcPolygon(m_arc, out); }

void CArcDisp::glDraw(CPt2D<int> origin, double sx, double sy)
{
    // The base call comes first; this method sets no colour itself and draws with the GL state it
    // finds afterwards.
    CShape::glDraw(origin, sx, sy);
    std::vector<CPt2D<double>> pts;
    ArcPolygon(m_arc, &pts);
    // A strip stays open, so no chord joins the two ends.
    glBegin(GL_LINE_STRIP);
    for (const CPt2D<double>& p : pts)
        glVertex2d(p.x * sx + origin.x, p.y * sy + origin.y);
    glEnd();
}

bool CArcDisp::Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy)
{
    std::vector<CPt2D<double>> pts;
    ArcPolygon(m_arc, &pts);
    DrawPolygonTruncated(dc, pts, origin, sx, sy, false);
    return false;
}

void CArcDisp::WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers)
{
    // The angles are handed over in radians as stored, unlike in the EPS and SHP writers, which
    // convert them here.
    WriteDxfArc(out, LayerName(layers), m_arc.centre, m_arc.radius, m_arc.startAngle, m_arc.endAngle, height, colour);
}

bool CArcDisp::WriteEPS(std::ofstream& out)
{
    // arcn: the page transformation mirrors y, so the screen's counter-clockwise turns clockwise.
    const CPt2D<double> s = m_arc.StartPoint();
    // The angles are negated because the coordinates keep y pointing down: a 0 to 90 degree arc is
    // written as 0 to -90. Moving to the start point first gives the line that arcn adds from the
    // current point zero length. The short operators mt and st are not built into PostScript and
    // need definitions earlier in the output.
    out << s.x << " " << s.y << " mt " << m_arc.centre.x << " " << m_arc.centre.y << " " << m_arc.radius << " "
        << -m_arc.startAngle * kDeg << " " << -m_arc.endAngle * kDeg << " arcn st\n";
    return false;
}

bool CArcDisp::WriteSHP(std::ofstream& out)
{
    // Order of the values: centre, radius, start and end angle, the angles in degrees with their
    // stored sign. The base class part follows this line.
    out << "ARC " << m_arc.centre.x << " " << m_arc.centre.y << " " << m_arc.radius << " "
        << m_arc.startAngle * kDeg << " " << m_arc.endAngle * kDeg << "\n";
    CShape::WriteSHP(out);
    return false;
}

namespace {

// The path data of an arc from its start to its end point, counter-clockwise on the page.
void WriteSVGArcPath(std::ofstream& out, const CArc<double>& arc)
{
    // The path is left open, without Z or a closing quote, so that the fan can append its lines to
    // the centre. Two points and a radius fit two arcs; the large-arc flag picks the right one, 0
    // for a sweep of 90 degrees and 1 for 270. The last flag, 0, selects the counter-clockwise
    // direction.
    const CPt2D<double> s = arc.StartPoint();
    const CPt2D<double> e = arc.EndPoint();
    out << "M " << s.x << " " << s.y << " A " << arc.radius << " " << arc.radius << " 0 "
        << (arc.ArcAngle() > kPi ? 1 : 0) << " 0 " << e.x << " " << e.y;
}

}  // namespace

void CArcDisp::WriteSVG(std::ofstream& out)
{
    out << "<path d=\"";
    WriteSVGArcPath(out, m_arc);
    out << "\" ";
    // The tag is still open here, so the style attributes land inside the path element.
    WriteSVG_Property(out, true);
    out << "\n";
}

CShape::EMSMode CArcDisp::HitTest(const CPt2D<double>& p, double tol)
{
    // The end point is tested before the start point, so it wins when both lie within tol, as on a
    // very short arc. Results are 5 for the end, 4 for the start, 2 for the curve and 0 for a
    // miss; the turning mode 3 of DragArc is never returned from here.
    if (Distance(p, m_arc.EndPoint()) <= tol)
        return EMSMode(5);
    if (Distance(p, m_arc.StartPoint()) <= tol)
        return EMSMode(4);
    return ArcCurveHit(m_arc, p, tol) ? EMSMode(2) : EMSMode(0);
}

double CArcDisp::SnapPoint(const CPt2D<double>& p, CPt2D<double>* out)
{
    // Only the ends attract the pointer; the centre of an arc is not a snap point, unlike that of
    // a fan.
    const CPt2D<double> candidates[] = {m_arc.StartPoint(), m_arc.EndPoint()};
    return Nearest(p, candidates, 2, out);
}

namespace {

// The drag modes shared by arcs and fans: move, turn about the centre and the two end handles.
bool DragArc(CArc<double>* arc, const CPt2D<double>& p, const CPt2D<double>& prev, int mode)
{
    // Modes 2 and 3 apply the change since the previous event and so need prev. Modes 4 and 5
    // place the handle by the current position alone.
    switch (mode) {
    case 2: arc->Offset(p - prev); return true;
    case 3: arc->Rotate(DragAngle(arc->centre, p, prev), arc->centre); return true;
    case 4: arc->SetStartPoint(p); return true;
    case 5: arc->SetEndPoint(p); return true;
    default: return false;
    }
}

}  // namespace

void CArcDisp::OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& prev, EMSMode* mode, CRect<double>* redraw)
{
    // Any other mode leaves both the arc and the redraw rectangle as they are.
    if (*mode < 2 || *mode > 5)
        return;
    *redraw |= BoundingRect();
    // The old bounds have to be in the redraw rectangle before this call and the new ones are
    // added after it; otherwise the previous picture of the arc would not be covered by the
    // repaint.
    DragArc(&m_arc, p, prev, *mode);
    *redraw |= BoundingRect();
}

// ---------------------------------------------------------------------------------------------
// Fan

CFanDisp::CFanDisp(wxWindow* notify, int cmdId, const SColor& colour)
    : CShape(notify, cmdId, colour), m_bCenterSet(false), m_bStartSet(false)
{
}

CFanDisp::CFanDisp(const CFan<double>& fan, const SColor& colour, bool editable)
    : CShape(colour, editable), m_fan(fan)
{
}

// Both conditions are needed: outside mode 1 the fan is drawn in full even if its start flag is
// clear.
bool CFanDisp::ShowsRadiusOnly() const { return GetMSMode() == 1 && !m_bStartSet; }

CShape* CFanDisp::Clone() const { return new CFanDisp(*this); }
CPt2D<double> CFanDisp::Center() const { return m_fan.centre; }

CRect<double> CFanDisp::BoundingRect() const
{
    // Before the first click there is nothing to show, so the rectangle is a default one.
    if (!m_bCenterSet)
        return CRect<double>();
    if (!m_bStartSet) {
        // The start point can lie on any side of the centre, so the corners may come in the wrong
        // order and are put right before use. This rectangle covers the single radius line drawn
        // at this stage.
        CRect<double> r(m_fan.centre, m_fan.StartPoint());
        r.Regularize();
        return r;
    }
    return m_fan.BoundingRect();
}

void CFanDisp::Offset(const CPt2D<double>& v) { m_fan.Offset(v); }

void CFanDisp::Rescale(double sx, double sy, CPt2D<double> c)
{
    m_fan.centre = RescalePoint(m_fan.centre, sx, sy, c);
    // As for the arc, the mean magnitude of the factors keeps the fan circular.
    m_fan.radius *= (std::fabs(sx) + std::fabs(sy)) / 2;
    RescaleAngles(sx, sy, &m_fan.startAngle, &m_fan.endAngle);
}

void CFanDisp::Rotate(double angle, CPt2D<double> c) { m_fan.Rotate(angle, c); }

void CFanDisp::ToPolygon(std::vector<CPt2D<double>>* out)
{
    // The centre goes after the arc points, so closing the outline yields both straight sides. An
    // arc of 4 pieces gives 5 points and the fan 6.
    ArcPolygon(m_fan, out);
    out->push_back(m_fan.centre);
}

void CFanDisp::glDraw(CPt2D<int> origin, double sx, double sy)
{
    CShape::glDraw(origin, sx, sy);
    // While the start is still being chosen there is no sweep to draw, only the line from the
    // centre to the pointer.
    if (ShowsRadiusOnly()) {
        const CPt2D<double> s = m_fan.StartPoint();
        glBegin(GL_LINES);
        glVertex2d(m_fan.centre.x * sx + origin.x, m_fan.centre.y * sy + origin.y);
        glVertex2d(s.x * sx + origin.x, s.y * sy + origin.y);
        glEnd();
        return;
    }
    std::vector<CPt2D<double>> pts;
    ToPolygon(&pts);
    GLPasses(*this, pts, origin, sx, sy, false);
}

bool CFanDisp::Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy)
{
    if (ShowsRadiusOnly()) {
        const CPt2D<double> s = m_fan.StartPoint();
        // This line is placed with RoundAway, while the finished fan goes through the truncating
        // polygon helper.
        dc->DrawLine(RoundAway(m_fan.centre.x * sx + origin.x), RoundAway(m_fan.centre.y * sy + origin.y),
                     RoundAway(s.x * sx + origin.x), RoundAway(s.y * sy + origin.y));
        return false;
    }
    std::vector<CPt2D<double>> pts;
    ToPolygon(&pts);
    DrawPolygonTruncated(dc, pts, origin, sx, sy, true);
    return false;
}

void CFanDisp::WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers)
{
    const std::string layer = LayerName(layers);
    const CPt2D<double> s = m_fan.StartPoint();
    const CPt2D<double> e = m_fan.EndPoint();
    // Three vertices describe the fan: centre, start and end. The curved side is carried by the
    // bulge of the start vertex, the tangent of a quarter of the sweep: 180 degrees gives tan(45)
    // = 1 and 90 degrees about 0.414.
    Write_POLYLINE_header(out, layer, true, false, colour);
    WriteDxfVertex(out, layer, m_fan.centre, height);
    // The bulge of the arc that leaves the start vertex.
    WriteDxfVertex(out, layer, s, height, std::tan(m_fan.ArcAngle() / 4));
    // No bulge is given here, so the side from the end back to the centre is straight.
    WriteDxfVertex(out, layer, e, height);
    WriteDxfSeqEnd(out);
}

bool CFanDisp::WriteEPS(std::ofstream& out)
{
    const SEpsPasses passes = EpsPasses(*this);
    for (int pass = 0; pass < 2; ++pass) {
        if ((pass == 0 && !passes.fill) || (pass == 1 && !passes.stroke))
            continue;
        if (passes.colours)
            WriteEpsColor(out, pass == 0 ? GetBKColor() : GetColor());
        // The path starts at the centre, so arcn adds the first radius by itself and cp the second
        // one. It is written again in each pass because painting a path in PostScript also clears
        // it.
        out << m_fan.centre.x << " " << m_fan.centre.y << " mt " << m_fan.centre.x << " " << m_fan.centre.y << " "
            << m_fan.radius << " " << -m_fan.startAngle * kDeg << " " << -m_fan.endAngle * kDeg << " arcn"
            << (pass == 0 ? " cp fi\n" : " cp st\n");
    }
    return false;
}

bool CFanDisp::WriteSHP(std::ofstream& out)
{
    out << "FAN " << m_fan.centre.x << " " << m_fan.centre.y << " " << m_fan.radius << " "
        << m_fan.startAngle * kDeg << " " << m_fan.endAngle * kDeg << "\n";
    CShape::WriteSHP(out);
    return false;
}

void CFanDisp::WriteSVG(std::ofstream& out)
{
    out << "<path d=\"";
    WriteSVGArcPath(out, m_fan);
    // Continues the open arc path from the end point to the centre; Z then draws the side back to
    // the start.
    out << "L " << m_fan.centre.x << " " << m_fan.centre.y << " Z\" ";
    WriteSVG_Property(out, true);
    out << "\n";
}

CShape::EMSMode CFanDisp::HitTest(const CPt2D<double>& p, double tol)
{
    const CPt2D<double> s = m_fan.StartPoint();
    const CPt2D<double> e = m_fan.EndPoint();
    // The handles go before the body, so a filled fan can still be reshaped by its ends, and the
    // end point wins over the start point when both are near.
    if (Distance(p, e) <= tol)
        return EMSMode(5);
    if (Distance(p, s) <= tol)
        return EMSMode(4);
    // A filled fan can be grabbed anywhere inside, and tol plays no part in that test.
    if (IsSolidBK())
        return m_fan.PtIn(p) != 0 ? EMSMode(2) : EMSMode(0);
    // Without a fill only the outline reacts: first the two straight sides, then the curve.
    if (DistPtSeg(p, CLine2D<double>(m_fan.centre, s), nullptr) <= tol ||
        DistPtSeg(p, CLine2D<double>(m_fan.centre, e), nullptr) <= tol)
        return EMSMode(2);
    return ArcCurveHit(m_fan, p, tol) ? EMSMode(2) : EMSMode(0);
}

double CFanDisp::SnapPoint(const CPt2D<double>& p, CPt2D<double>* out)
{
    // With equal distances the earlier entry wins, so the arc ends go before the centre.
    const CPt2D<double> candidates[] = {m_fan.StartPoint(), m_fan.EndPoint(), m_fan.centre};
    return Nearest(p, candidates, 3, out);
}

void CFanDisp::OnLBUpCreate(const CPt2D<double>& p)
{
    // The first click sets the centre, the second the start, and later ones go to the base class.
    // The flags must advance in this order because BoundingRect and OnMouseCreate read them to
    // tell the stage.
    if (!m_bCenterSet) {
        m_fan.centre = p;
        m_bCenterSet = true;
    } else if (!m_bStartSet) {
        m_fan.SetStartPoint(p);
        // The end is put on the start as well, so the sweep opens from this point as the following
        // mouse moves shift the end alone.
        m_fan.SetEndPoint(p);
        m_bStartSet = true;
    } else {
        CShape::OnLBUpCreate(p);
    }
}

void CFanDisp::OnMouseCreate(const CPt2D<double>& p, CRect<double>* redraw)
{
    // Until the centre is clicked there is no point for the mouse to work against, and nothing
    // needs a repaint.
    if (!m_bCenterSet)
        return;
    *redraw |= BoundingRect();
    if (!m_bStartSet)
        m_fan.SetStartPoint(p);
    else
        m_fan.SetEndPoint(p);
    *redraw |= BoundingRect();
}

void CFanDisp::OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& prev, EMSMode* mode, CRect<double>* redraw)
{
    // Accepts the same mode range as the arc, since both share DragArc.
    if (*mode < 2 || *mode > 5)
        return;
    *redraw |= BoundingRect();
    DragArc(&m_fan, p, prev, *mode);
    *redraw |= BoundingRect();
}

// ---------------------------------------------------------------------------------------------
// Circle

CCircleDisp::CCircleDisp(wxWindow* notify, int cmdId, const SColor& colour)
    : CShape(notify, cmdId, colour), m_bCenterSet(false)
{
}

CCircleDisp::CCircleDisp(const CCircle<double>& circle, const SColor& colour, bool editable)
    : CShape(colour, editable), m_circle(circle)
{
}

CShape* CCircleDisp::Clone() const { return new CCircleDisp(*this); }
CPt2D<double> CCircleDisp::Center() const { return m_circle.centre; }
CRect<double> CCircleDisp::BoundingRect() const { return m_circle.BoundingRect(); }
void CCircleDisp::Offset(const CPt2D<double>& v) { m_circle.Offset(v); }

void CCircleDisp::Rescale(double sx, double sy, CPt2D<double> c)
{
    m_circle.centre = RescalePoint(m_circle.centre, sx, sy, c);
    // The circle stays a circle under unequal factors: 1 and 3 double the radius.
    m_circle.radius *= (std::fabs(sx) + std::fabs(sy)) / 2;
}

void CCircleDisp::Rotate(double angle, CPt2D<double> c) { m_circle.Rotate(angle, c); }

void CCircleDisp::ToPolygon(std::vector<CPt2D<double>>* out)
{
    out->clear();
    const int n = ArcSegmentCount(kTwoPi, m_circle.radius);
    const CPt2D<double>& c = m_circle.centre;
    const double r = m_circle.radius;
    // Clockwise on the y-down screen, from the rightmost point.
    for (int i = 0; i < n; ++i) {
        // Each angle is worked out from i, so no error builds up. It stays below a full turn, so
        // the first point is not repeated and the users of the list close it themselves. With n =
        // 4 the points lie right, below, left and above.
        const double t = kTwoPi * i / n;
        out->emplace_back(c.x + r * std::cos(t), c.y + r * std::sin(t));
    }
}

void CCircleDisp::glDraw(CPt2D<int> origin, double sx, double sy)
{
    CShape::glDraw(origin, sx, sy);
    std::vector<CPt2D<double>> pts;
    ToPolygon(&pts);
    GLPasses(*this, pts, origin, sx, sy, false);
}

bool CCircleDisp::Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy)
{
    const int x = RoundAway(m_circle.centre.x * sx + origin.x);
    const int y = RoundAway(m_circle.centre.y * sy + origin.y);
    // Only sx enters the radius, so the box is square and a true circle is drawn whatever sy is.
    // Adding 0.5 before the cut rounds to the nearest pixel: 5.6 gives 6 and 5.4 gives 5.
    const int d = Truncate(m_circle.radius * sx + 0.5);
    dc->DrawEllipse(x - d, y - d, 2 * d, 2 * d);
    return false;
}

void CCircleDisp::WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers)
{
    WriteDxfCircle(out, LayerName(layers), m_circle.centre, m_circle.radius, height, colour);
}

bool CCircleDisp::WriteEPS(std::ofstream& out)
{
    const SEpsPasses passes = EpsPasses(*this);
    for (int pass = 0; pass < 2; ++pass) {
        if ((pass == 0 && !passes.fill) || (pass == 1 && !passes.stroke))
            continue;
        if (passes.colours)
            WriteEpsColor(out, pass == 0 ? GetBKColor() : GetColor());
        // Starts at the rightmost point, where the arc from 0 degrees begins, so no stray line
        // runs from the centre to the rim.
        out << m_circle.centre.x + m_circle.radius << " " << m_circle.centre.y << " mt " << m_circle.centre.x << " "
            << m_circle.centre.y << " " << m_circle.radius << " 0 360 arc" << (pass == 0 ? " fi\n" : " st\n");
    }
    return false;
}

bool CCircleDisp::WriteSHP(std::ofstream& out)
{
    out << "CIR " << m_circle.centre.x << " " << m_circle.centre.y << " " << m_circle.radius << "\n";
    CShape::WriteSHP(out);
    return false;
}

void CCircleDisp::WriteSVG(std::ofstream& out)
{
    out << "<circle cx=\"" << m_circle.centre.x << "\" cy=\"" << m_circle.centre.y << "\" r=\"" << m_circle.radius
        << "\" ";
    WriteSVG_Property(out, true);
    out << "\n";
}

CShape::EMSMode CCircleDisp::HitTest(const CPt2D<double>& p, double tol)
{
    const double d = Distance(p, m_circle.centre);
    // The rim is tested first, so a filled circle can still be resized (mode 10) and a tiny one
    // too: with radius 2, tol 5 and a pointer 1 away from the centre, the result is 10 and not 2.
    if (std::fabs(d - m_circle.radius) < tol)
        return EMSMode(10);
    if (IsSolidBK())
        return m_circle.PtIn(p) != 0 ? EMSMode(2) : EMSMode(0);
    // Without a fill the centre is the move grip.
    return d < tol ? EMSMode(2) : EMSMode(0);
}

double CCircleDisp::SnapPoint(const CPt2D<double>& p, CPt2D<double>* out)
{
    const CPt2D<double>& c = m_circle.centre;
    const double r = m_circle.radius;
    // The centre and the four axis points of the rim; with radius 0 they coincide and the centre
    // is reported.
    const CPt2D<double> candidates[] = {c, CPt2D<double>(c.x + r, c.y), CPt2D<double>(c.x - r, c.y),
                                        CPt2D<double>(c.x, c.y + r), CPt2D<double>(c.x, c.y - r)};
    return Nearest(p, candidates, 5, out);
}

void CCircleDisp::OnLBUpCreate(const CPt2D<double>& p)
{
    if (!m_bCenterSet) {
        m_circle.centre = p;
        // The radius starts at 0 and then follows the pointer in OnMouseCreate until the next
        // click, which goes to the base class.
        m_circle.radius = 0;
        m_bCenterSet = true;
    } else {
        CShape::OnLBUpCreate(p);
    }
}

void CCircleDisp::OnMouseCreate(const CPt2D<double>& p, CRect<double>* redraw)
{
    // Moves before the first click are ignored, as the radius is measured from the centre set
    // there.
    if (!m_bCenterSet)
        return;
    *redraw |= BoundingRect();
    m_circle.radius = Distance(m_circle.centre, p);
    *redraw |= BoundingRect();
}

void CCircleDisp::OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& prev, EMSMode* mode,
                              CRect<double>* redraw)
{
    if (*mode != 2 && *mode != 10)
        return;
    *redraw |= BoundingRect();
    // Resizing uses the absolute distance, so the rim jumps onto the pointer at the first event;
    // moving uses the step since the previous event and keeps the grip offset.
    if (*mode == 10)
        m_circle.radius = Distance(m_circle.centre, p);
    else
        m_circle.Offset(p - prev);
    *redraw |= BoundingRect();
}

// ---------------------------------------------------------------------------------------------
// Ellipse

CEllipseDisp::CEllipseDisp(const CEllipse<double>& ellipse, const SColor& colour, bool editable)
    : CShape(colour, editable), m_ellipse(ellipse)
{
}

CShape* CEllipseDisp::Clone() const { return new CEllipseDisp(*this); }
CPt2D<double> CEllipseDisp::Center() const { return m_ellipse.centre; }
CRect<double> CEllipseDisp::BoundingRect() const { return m_ellipse.BoundingRect(); }
void CEllipseDisp::Offset(const CPt2D<double>& v) { m_ellipse.Offset(v); }

void CEllipseDisp::Rescale(double sx, double sy, CPt2D<double> c)
{
    m_ellipse.centre = RescalePoint(m_ellipse.centre, sx, sy, c);
    // One factor for both axes: the aspect ratio never changes.
    const double f = (std::fabs(sx) + std::fabs(sy)) / 2;
    m_ellipse.width *= f;
    m_ellipse.height *= f;
    // The same reflections as for arcs, but with a single angle there is nothing to swap: 30
    // degrees becomes 150 for sx < 0 and -30 for sy < 0.
    const double a = m_ellipse.angle;
    if (sx < 0 && sy < 0)
        m_ellipse.angle = a + kPi;
    else if (sx < 0)
        m_ellipse.angle = kPi - a;
    else if (sy < 0)
        m_ellipse.angle = -a;
}

void CEllipseDisp::Rotate(double angle, CPt2D<double> c) { m_ellipse.Rotate(angle, c); }

void CEllipseDisp::ToPolygon(std::vector<CPt2D<double>>* out)
{
    out->clear();
    const double w = m_ellipse.width;
    const double h = m_ellipse.height;
    // width and height are full axes, and the longer of them is passed as the radius.
    const int n = ArcSegmentCount(kTwoPi, std::max(w, h));
    const CPt2D<double>& c = m_ellipse.centre;
    const double ca = std::cos(m_ellipse.angle);
    const double sa = std::sin(m_ellipse.angle);
    // Counter-clockwise on the screen, from the end of the width axis.
    for (int i = 0; i < n; ++i) {
        const double t = kTwoPi * i / n;
        // The point is taken on the unturned ellipse, turned by the angle and subtracted in y
        // because the screen's y grows downward. With an angle of 90 degrees, width 10 and t = 0
        // it lies 5 above the centre.
        out->emplace_back(c.x + (w / 2 * std::cos(t) * ca - h / 2 * std::sin(t) * sa),
                          c.y - (w / 2 * std::cos(t) * sa + h / 2 * std::sin(t) * ca));
    }
}

void CEllipseDisp::glDraw(CPt2D<int> origin, double sx, double sy)
{
    CShape::glDraw(origin, sx, sy);
    std::vector<CPt2D<double>> pts;
    ToPolygon(&pts);
    // The outline is drawn as a line loop here, while fans and circles use a polygon in line mode.
    GLPasses(*this, pts, origin, sx, sy, true);
}

bool CEllipseDisp::Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy)
{
    std::vector<CPt2D<double>> pts;
    ToPolygon(&pts);
    DrawPolygonTruncated(dc, pts, origin, sx, sy, true);
    return false;
}

void CEllipseDisp::WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers)
{
    const std::string layer = LayerName(layers);
    std::vector<CPt2D<double>> pts;
    // The ellipse is exported as straight edges between its outline points, so its accuracy is
    // that of ToPolygon.
    ToPolygon(&pts);
    Write_POLYLINE_header(out, layer, true, false, colour);
    for (const CPt2D<double>& p : pts)
        WriteDxfVertex(out, layer, p, height);
    WriteDxfSeqEnd(out);
}

bool CEllipseDisp::WriteEPS(std::ofstream& out)
{
    std::vector<CPt2D<double>> pts;
    ToPolygon(&pts);
    // The first point is read without a check in the passes below.
    if (pts.empty())
        return false;
    const SEpsPasses passes = EpsPasses(*this);
    for (int pass = 0; pass < 2; ++pass) {
        if ((pass == 0 && !passes.fill) || (pass == 1 && !passes.stroke))
            continue;
        if (passes.colours)
            WriteEpsColor(out, pass == 0 ? GetBKColor() : GetColor());
        // The outline points already contain the rotation, so no angle is written.
        out << pts[0].x << " " << pts[0].y << " mt";
        for (size_t i = 1; i < pts.size(); ++i)
            out << "\n" << pts[i].x << " " << pts[i].y << " lt";
        out << (pass == 0 ? " cp fi\n" : " cp st\n");
    }
    return false;
}

bool CEllipseDisp::WriteSHP(std::ofstream& out)
{
    // Full axis lengths go out here, not half ones as in the SVG, and the angle in degrees.
    out << "ELP " << m_ellipse.centre.x << " " << m_ellipse.centre.y << " " << m_ellipse.width << " "
        << m_ellipse.height << " " << m_ellipse.angle * kDeg << "\n";
    CShape::WriteSHP(out);
    return false;
}

void CEllipseDisp::WriteSVG(std::ofstream& out)
{
    const CPt2D<double>& c = m_ellipse.centre;
    // SVG wants half axes. The ellipse is written unturned, and a transform about its centre is
    // added only for a nonzero angle: 30 degrees becomes rotate(-30 ...).
    out << "<ellipse cx=\"" << c.x << "\" cy=\"" << c.y << "\" rx=\"" << m_ellipse.width / 2 << "\" ry=\""
        << m_ellipse.height / 2 << "\" ";
    // SVG turns clockwise on the y-down page.
    if (m_ellipse.angle != 0)
        out << "transform=\"rotate(" << -m_ellipse.angle * kDeg << " " << c.x << "," << c.y << ")\" ";
    WriteSVG_Property(out, true);
    out << "\n";
}

namespace {

// The axis ends of the unturned ellipse: +x, -x, +y, -y of its own frame.
void EllipseHandles(const CEllipse<double>& e, CPt2D<double>* h)
{
    // h needs room for four points. Their order is fixed by the drag modes: index 0 to 3
    // corresponds to mode 6 to 9 in HitTest and OnMouseDrag.
    const CPt2D<double>& c = e.centre;
    h[0] = CPt2D<double>(c.x + e.width / 2, c.y);
    h[1] = CPt2D<double>(c.x - e.width / 2, c.y);
    h[2] = CPt2D<double>(c.x, c.y + e.height / 2);
    h[3] = CPt2D<double>(c.x, c.y - e.height / 2);
}

}  // namespace

CShape::EMSMode CEllipseDisp::HitTest(const CPt2D<double>& p, double tol)
{
    CPt2D<double> handles[4];
    EllipseHandles(m_ellipse, handles);
    CPt2D<double> q = p;
    // Turning the point back by the angle is cheaper than turning four handles forward, and the
    // distances stay the same.
    q.Rotate(-m_ellipse.angle, m_ellipse.centre);
    int best = 0;
    double bestDistance = Distance(q, handles[0]);
    for (int i = 1; i < 4; ++i) {
        const double d = Distance(q, handles[i]);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    // The nearest handle wins, even inside a filled ellipse: index 2, the +y end, gives mode 8.
    if (bestDistance < tol)
        return EMSMode(6 + best);
    if (IsSolidBK())
        return m_ellipse.PtIn(p) != 0 ? EMSMode(2) : EMSMode(0);
    const double major = std::max(m_ellipse.width, m_ellipse.height);
    // For a point on the ellipse the distances to the two foci add up to the longer axis. The
    // difference is not the distance to the curve: with axes 10 and 6 the foci lie 4 from the
    // centre, and a point 7 out on the long axis gives 3 + 11 = 14, a difference of 4 although it
    // is only 2 outside.
    return std::fabs(m_ellipse.DistToFoci(p) - major) < tol ? EMSMode(2) : EMSMode(0);
}

double CEllipseDisp::SnapPoint(const CPt2D<double>& p, CPt2D<double>* out)
{
    CPt2D<double> candidates[5];
    candidates[0] = m_ellipse.centre;
    EllipseHandles(m_ellipse, candidates + 1);
    // The handles come in the unturned frame and are turned forward into the image here. The loop
    // starts at 1 because the centre does not move.
    for (int i = 1; i < 5; ++i)
        candidates[i].Rotate(m_ellipse.angle, m_ellipse.centre);
    return Nearest(p, candidates, 5, out);
}

void CEllipseDisp::OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& prev, EMSMode* mode,
                               CRect<double>* redraw)
{
    // A copy, because the handle modes may change *mode further down.
    const int m = *mode;
    if (m != 2 && m != 3 && (m < 6 || m > 9))
        return;
    *redraw |= BoundingRect();
    CEllipse<double>& e = m_ellipse;
    // The centre is held as a copy, so the pivot stays fixed while e is being changed.
    const CPt2D<double> c = e.centre;
    if (m == 2) {
        e.Offset(p - prev);
    } else if (m == 3) {
        e.Rotate(DragAngle(c, p, prev), c);
    } else {
        // The dragged end moves while the centre stays, so each event closes half the distance
        // to the mouse; crossing the opposite end hands the drag over to that end's handle.
        CPt2D<double> q = p;
        // Brings the pointer into the ellipse's own frame, so each handle needs just one
        // coordinate.
        q.Rotate(-e.angle, c);
        double t;
        switch (m) {
        case 6:
            // t is the opposite end. With the centre at 0, width 10 and the pointer at 9, t is -5
            // and the width becomes 14, so the dragged end moves from 5 to 7; the next event at
            // the same place gives 16 and 8. With the pointer at -8 the width becomes 3 and the
            // mode changes to 7.
            t = c.x - e.width / 2;
            e.width = std::fabs(q.x - t);
            if (q.x < t)
                *mode = EMSMode(7);
            break;
        case 7:
            t = c.x + e.width / 2;
            e.width = std::fabs(q.x - t);
            if (q.x > t)
                *mode = EMSMode(6);
            break;
        case 8:
            // The +y end, which is the lower one on the screen while the angle is 0; it works like
            // the width handles but on the height.
            t = c.y - e.height / 2;
            e.height = std::fabs(q.y - t);
            if (q.y < t)
                *mode = EMSMode(9);
            break;
        // Only mode 9 can get here, since the check at the top lets no other value through.
        default:
            t = c.y + e.height / 2;
            e.height = std::fabs(q.y - t);
            if (q.y > t)
                *mode = EMSMode(8);
            break;
        }
    }
    *redraw |= BoundingRect();
}

}  // namespace QOR
