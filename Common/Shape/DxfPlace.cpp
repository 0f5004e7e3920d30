#include "Shape/DxfPlace.h"

#include "Geom2D/Ellipse.h"
#include "Geom2D/Raster.h"
#include "Shape/ArcDisp.h"
#include "Shape/Dxf.h"
#include "Shape/GroupDisp.h"
#include "Shape/LineDisp.h"
#include "Shape/PolyDisp.h"
#include "Shape/ShapeOutput.h"
#include "Shape/TextDisp.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace QOR {

bool SDxfAffine::IsFinite() const
{
    return std::isfinite(xx) && std::isfinite(xy) && std::isfinite(yx) && std::isfinite(yy) && std::isfinite(tx) &&
           std::isfinite(ty);
}

bool SDxfAffine::IsConformal() const
{
    const double tol = 1e-12 * (std::fabs(xx) + std::fabs(xy) + std::fabs(yx) + std::fabs(yy));
    if (Det() > 0)
        return std::fabs(xx - yy) <= tol && std::fabs(xy + yx) <= tol;
    if (Det() < 0)
        return std::fabs(xx + yy) <= tol && std::fabs(xy - yx) <= tol;
    return false;
}

SDxfAffine SDxfAffine::After(const SDxfAffine& f) const
{
    SDxfAffine m;
    m.xx = xx * f.xx + xy * f.yx;
    m.xy = xx * f.xy + xy * f.yy;
    m.yx = yx * f.xx + yy * f.yx;
    m.yy = yx * f.xy + yy * f.yy;
    m.tx = xx * f.tx + xy * f.ty + tx;
    m.ty = yx * f.tx + yy * f.ty + ty;
    return m;
}

CPt2D<double> SDxfAffine::MapCanvas(const CPt2D<double>& p) const
{
    const double x = p.x, y = -p.y;
    return CPt2D<double>(xx * x + xy * y + tx, -(yx * x + yy * y + ty));
}

CPt2D<double> SDxfAffine::MapCanvasVector(const CPt2D<double>& v) const
{
    const double x = v.x, y = -v.y;
    return CPt2D<double>(xx * x + xy * y, -(yx * x + yy * y));
}

SDxfExtrusion SDxfExtrusion::Unit() const
{
    const double len = std::sqrt(x * x + y * y + z * z);
    if (!(len > 0) || !std::isfinite(len))
        return SDxfExtrusion();
    SDxfExtrusion u;
    u.x = x / len;
    u.y = y / len;
    u.z = z / len;
    return u;
}

SDxfAffine DxfObjectToDrawing(const SDxfExtrusion& extrusion, double elevation)
{
    const SDxfExtrusion n = extrusion.Unit();
    SDxfAffine m;
    if (n.IsDefault())
        return m;
    // The object x axis: world y (or z) crossed with the direction, then the y axis.
    double ax, ay, az;
    if (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64) {
        ax = n.z; ay = 0; az = -n.x;
    } else {
        ax = -n.y; ay = n.x; az = 0;
    }
    const double la = std::sqrt(ax * ax + ay * ay + az * az);
    ax /= la; ay /= la; az /= la;
    double bx = n.y * az - n.z * ay, by = n.z * ax - n.x * az, bz = n.x * ay - n.y * ax;
    const double lb = std::sqrt(bx * bx + by * by + bz * bz);
    bx /= lb; by /= lb;
    m.xx = ax; m.xy = bx;
    m.yx = ay; m.yy = by;
    if (elevation != 0) {
        m.tx = elevation * n.x;
        m.ty = elevation * n.y;
    }
    return m;
}

namespace {

bool FiniteRect(const CRect<double>& r)
{
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) && std::isfinite(r.bottom);
}

// The conformal map's turn: the drawing angle that the x direction is turned to.
double TurnOf(const SDxfAffine& m) { return std::atan2(m.yx, m.xx); }

// The shape that replaces old, given old's base properties.
template <class T>
T* Replacing(T* made, const CShape& old)
{
    static_cast<CShape&>(*made) = old;
    return made;
}

// The ellipse through which the map takes c + u cos t + v sin t (canvas vectors); false when it
// has no extent.
bool MappedEllipse(const SDxfAffine& m, const CPt2D<double>& u, const CPt2D<double>& v, CPt2D<double>* axis,
                   double* ratio, double* shift, int* dir)
{
    return EllipseFromConjugate(m.MapCanvasVector(u), m.MapCanvasVector(v), axis, ratio, shift, dir);
}

CShape* PlaceArc(CArcDisp* s, const SDxfAffine& m, const std::function<bool(long long)>& admit)
{
    CArc<double> arc = s->GetArc();
    const CPt2D<double> centre = m.MapCanvas(arc.centre);
    if (m.IsConformal()) {
        const double turn = TurnOf(m);
        const double start = arc.startAngle, end = arc.endAngle;
        if (m.Det() > 0) {
            arc.startAngle = start + turn;
            arc.endAngle = end + turn;
        } else {
            arc.startAngle = turn - end;
            arc.endAngle = turn - start;
        }
        arc.centre = centre;
        arc.radius *= std::sqrt(std::fabs(m.Det()));
        s->SetArc(arc);
        return s;
    }
    // An elliptic arc, as the drawing holds one: an open polygon through its points.
    CPt2D<double> axis;
    double ratio = 0, shift = 0;
    int dir = 1;
    const double r = arc.radius;
    std::vector<CPt2D<double>> pts;
    const double sweep = arc.ArcAngle();
    if (MappedEllipse(m, CPt2D<double>(r, 0), CPt2D<double>(0, -r), &axis, &ratio, &shift, &dir)) {
        const int n = ArcSegmentCount(sweep, axis.Norm());
        const long long grown = (2 + n) - CDxf::ShapeWeight(s);
        if (grown > 0 && !admit(grown))
            return nullptr;
        const double from = dir > 0 ? arc.startAngle + shift : shift - arc.startAngle - sweep;
        EllipseArc(centre, axis, ratio, from, from + sweep, &pts);
        if (dir < 0)
            std::reverse(pts.begin(), pts.end());
    }
    if (pts.empty())
        pts.push_back(m.MapCanvas(arc.StartPoint()));
    return Replacing(new CPolyDisp(pts, false, s->GetColor(), true), *s);
}

CShape* PlaceCircle(CCircleDisp* s, const SDxfAffine& m)
{
    CCircle<double> circle = s->GetCircle();
    if (m.IsConformal()) {
        circle.centre = m.MapCanvas(circle.centre);
        circle.radius *= std::sqrt(std::fabs(m.Det()));
        s->SetCircle(circle);
        return s;
    }
    CPt2D<double> axis;
    double ratio = 0, shift = 0;
    int dir = 1;
    const double r = circle.radius;
    if (!MappedEllipse(m, CPt2D<double>(r, 0), CPt2D<double>(0, -r), &axis, &ratio, &shift, &dir))
        return nullptr;
    return Replacing(
        new CEllipseDisp(CEllipse<double>(m.MapCanvas(circle.centre), axis, ratio), s->GetColor(), true), *s);
}

CShape* PlaceEllipse(CEllipseDisp* s, const SDxfAffine& m)
{
    CEllipse<double> e = s->GetEllipse();
    const CPt2D<double> centre = m.MapCanvas(e.centre);
    if (m.IsConformal()) {
        const double k = std::sqrt(std::fabs(m.Det()));
        e.centre = centre;
        e.width *= k;
        e.height *= k;
        e.angle = m.Det() > 0 ? e.angle + TurnOf(m) : TurnOf(m) - e.angle;
        s->SetEllipse(e);
        return s;
    }
    // The width axis runs along (cos a, -sin a) on the canvas, the height axis a quarter turn on.
    const double c = std::cos(e.angle), sn = std::sin(e.angle);
    const CPt2D<double> u(e.width / 2 * c, -e.width / 2 * sn), v(-e.height / 2 * sn, -e.height / 2 * c);
    CPt2D<double> axis;
    double ratio = 0, shift = 0;
    int dir = 1;
    if (!MappedEllipse(m, u, v, &axis, &ratio, &shift, &dir))
        return nullptr;
    s->SetEllipse(CEllipse<double>(centre, axis, ratio));
    return s;
}

CShape* PlacePolygon(CPolyDisp* s, const SDxfAffine& m)
{
    std::vector<CPt2D<double>> outline = s->GetPolygon().VtxVec();
    for (CPt2D<double>& p : outline)
        p = m.MapCanvas(p);
    s->SetOutline(outline, s->IsClosed());
    if (s->GetBulges().empty())
        return s;
    if (!m.IsConformal()) {
        // The arcs become elliptic: their vertices stay in the outline, the bulges go.
        s->SetBulge({}, {});
        return s;
    }
    std::vector<CPt2D<double>> base = s->GetBaseVertices();
    for (CPt2D<double>& p : base)
        p = m.MapCanvas(p);
    std::vector<double> bulges = s->GetBulges();
    // A mirror turns every arc the other way.
    if (m.Det() < 0)
        for (double& b : bulges)
            b = -b;
    s->SetBulge(bulges, base);
    return s;
}

CShape* PlaceText(CTextDisp* s, const SDxfAffine& m)
{
    // The text keeps its reference point and runs along the image of its baseline; a mirrored
    // text cannot be drawn mirrored, so it reads forwards over the same place, aligned at its
    // other end.
    const double a = s->GetAngle();
    const double dx = m.xx * std::cos(a) + m.xy * std::sin(a), dy = m.yx * std::cos(a) + m.yy * std::sin(a);
    const double ux = -m.xx * std::sin(a) + m.xy * std::cos(a), uy = -m.yx * std::sin(a) + m.yy * std::cos(a);
    const bool mirrored = m.Det() < 0;
    s->SetRefPos(m.MapCanvas(s->GetRefPos()));
    if (dx != 0 || dy != 0)
        s->SetAngle(mirrored ? std::atan2(-dy, -dx) : std::atan2(dy, dx), false);
    if (mirrored) {
        if (s->GetHorAlign() == HorAlignLeft)
            s->SetHorAlign(HorAlignRight, false);
        else if (s->GetHorAlign() == HorAlignRight)
            s->SetHorAlign(HorAlignLeft, false);
    }
    const double size = std::hypot(ux, uy) * s->GetFontInfo().nPointSize + 0.5;
    s->SetFontSize(size >= kMaxTextSize ? kMaxTextSize : std::max(1, static_cast<int>(size)), false);
    s->CalcTextROI();
    return s;
}

}  // namespace

CShape* DxfPlaceShape(CShape* s, const SDxfAffine& map, const std::function<bool(long long)>& admit)
{
    std::unique_ptr<CShape> owned(s);   // deleted when a new shape replaces it, or on a throw
    if (!s || !map.IsFinite())
        return nullptr;
    const long long before = CDxf::ShapeWeight(s);
    CShape* placed = nullptr;
    if (auto* line = dynamic_cast<CLineDisp*>(s)) {
        line->m_Line.start = map.MapCanvas(line->m_Line.start);
        line->m_Line.end = map.MapCanvas(line->m_Line.end);
        placed = line;
    } else if (auto* arc = dynamic_cast<CArcDisp*>(s)) {
        placed = PlaceArc(arc, map, admit);
    } else if (auto* circle = dynamic_cast<CCircleDisp*>(s)) {
        placed = PlaceCircle(circle, map);
    } else if (auto* ellipse = dynamic_cast<CEllipseDisp*>(s)) {
        placed = PlaceEllipse(ellipse, map);
    } else if (auto* poly = dynamic_cast<CPolyDisp*>(s)) {
        placed = PlacePolygon(poly, map);
    } else if (auto* text = dynamic_cast<CTextDisp*>(s)) {
        placed = PlaceText(text, map);
    } else if (auto* group = dynamic_cast<CGroupDisp*>(s)) {
        std::vector<CShape*> members = group->Members();
        group->Detach();
        for (CShape* member : members)
            if (CShape* p = DxfPlaceShape(member, map, admit))
                group->Add(p);
        placed = group;
    } else {
        // No other kind comes from a drawing; one would at least move with its centre.
        const CPt2D<double> c = s->Center();
        s->Offset(map.MapCanvas(c) - c);
        placed = s;
    }
    if (placed == s)
        owned.release();
    else
        owned.reset();
    if (!placed)
        return nullptr;
    // Curves whose outline is made when drawn may grow; polygons and groups were counted above.
    const bool curve = dynamic_cast<CArcDisp*>(placed) || dynamic_cast<CCircleDisp*>(placed) ||
                       dynamic_cast<CEllipseDisp*>(placed);
    const long long grown = curve ? CDxf::ShapeWeight(placed) - before : 0;
    if (!FiniteRect(placed->BoundingRect()) || (grown > 0 && !admit(grown))) {
        delete placed;
        return nullptr;
    }
    return placed;
}

}  // namespace QOR
