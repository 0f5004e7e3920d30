/*
 * Keeps the outline that is drawn, hit tested and snapped to, and for bulged shapes also the base
 * vertices and bulges it was generated from. DXF and SHP output read the base lists as soon as
 * there are bulges, whereas EPS and SVG write the outline. Moving, scaling and rotating therefore
 * change both forms, and dragging a single vertex drops the bulges. While the mouse creates a
 * shape vertex by vertex, the last vertex is provisional until the double click.
 */
#include "Shape/PolyDisp.h"

#include <GL/gl.h>
#include <wx/dc.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include "Geom2D/Bridge.h"
#include "Geom2D/Intersection.h"
#include "Geom2D/Raster.h"
#include "Shape/GluTess.h"
#include "Shape/OutlineDraw.h"
#include "Shape/ShapeOutput.h"

namespace QOR {

CPolyDisp::CPolyDisp(wxWindow* win, int cmdId, const SColor& colour, bool closed, ECreateMode mode)
    : CShape(win, cmdId, colour), m_bClosed(closed), m_eCreate(mode)
{
}

CPolyDisp::CPolyDisp(const std::vector<CPt2D<double>>& pts, bool closed, const SColor& colour, bool flag)
    : CShape(colour, flag), m_bClosed(closed), m_poly(pts)
{
}

CPolyDisp::CPolyDisp(const std::vector<CPt2D<double>>& pts, const std::vector<double>& bulges, bool closed,
                     const SColor& colour, bool flag)
    : CShape(colour, flag), m_bClosed(closed), m_vBulge(bulges), m_vBase(pts)
{
    std::vector<CPt2D<double>> outline;
    // When no outline can be generated the shape falls back to the plain points. Both lists are
    // then emptied, because the other methods take a non-empty m_vBulge to mean that the base
    // lists are valid.
    if (GenBulgeVertex(m_vBase, m_vBulge, &outline) > 0) {
        m_poly.SetPolygon(&outline);
    } else {
        m_poly.SetPolygon(pts);
        m_vBulge.clear();
        m_vBase.clear();
    }
}

CPolyDisp::CPolyDisp(const CPoly2D<int>& poly, bool closed, const SColor& colour, bool flag)
    : CShape(colour, flag), m_bClosed(closed)
{
    for (int i = 0; i < poly.Count(); ++i)
        m_poly.AddVertex(CPt2D<double>(poly.Vertex(i).x, poly.Vertex(i).y));
}

CPolyDisp::CPolyDisp(const CPoly2D<double>& poly, bool closed, const SColor& colour, bool flag)
    : CShape(colour, flag), m_bClosed(closed), m_poly(poly)
{
}

void CPolyDisp::SetBulge(const std::vector<double>& bulges, const std::vector<CPt2D<double>>& base)
{
    // WriteSHP reads one bulge for each base vertex, so the lists must have equal lengths. An
    // empty bulge list makes the DXF and SHP writers use the drawn outline again.
    m_vBulge = bulges;
    m_vBase = base;
}

CShape* CPolyDisp::Clone() const { return new CPolyDisp(*this); }
CPt2D<double> CPolyDisp::Center() const { return m_poly.Center(); }
CRect<double> CPolyDisp::BoundingRect() const { return m_poly.BoundingRect(); }

void CPolyDisp::Offset(const CPt2D<double>& v)
{
    m_poly.Offset(v);
    for (CPt2D<double>& p : m_vBase)
        p += v;
}

void CPolyDisp::Rescale(double sx, double sy, CPt2D<double> c)
{
    m_poly.Rescale(sx, sy, c);
    // The base vertices follow the same transformation as the outline, otherwise the next DXF or
    // SHP output would show the old place and size.
    RescaleVertices(m_vBase.data(), m_vBase.size(), sx, sy, c);
    // A mirror turns every arc the other way.
    if (sx * sy < 0)
        for (double& b : m_vBulge)
            b = -b;
}

void CPolyDisp::Rotate(double angle, CPt2D<double> c)
{
    m_poly.Rotate(angle, c);
    RotateVertices(m_vBase.data(), m_vBase.size(), angle, c);
}

void CPolyDisp::ToPolygon(std::vector<CPt2D<double>>* out) { *out = m_poly.VtxVec(); }

void CPolyDisp::glDraw(CPt2D<int> origin, double sx, double sy)
{
    const int n = m_poly.Count();
    if (n < 2)
        return;
    CShape::glDraw(origin, sx, sy);
    // The fill goes through the tessellator because an OpenGL polygon is defined for convex
    // outlines only, and this one may be concave.
    if (m_bClosed && IsSolidBK()) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        GLColour(GetBKColor());
        // Reserved before the first vertex is written: the tessellator keeps these addresses.
        std::vector<double> xyz;
        xyz.reserve(3 * static_cast<size_t>(n));
        for (const CPt2D<double>& p : m_poly.VtxVec())
            xyz.insert(xyz.end(), {p.x * sx + origin.x, p.y * sy + origin.y, 0.0});
        CgluTess::BeginPolygon(3 * n);
        CgluTess::DrawContour(xyz.data(), n);
        CgluTess::EndPolygon();
    }
    // The outline is drawn after the fill, so that its inner half is not painted over.
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    GLColour(GetColor());
    glBegin(m_bClosed ? GL_LINE_LOOP : GL_LINE_STRIP);
    for (const CPt2D<double>& p : m_poly.VtxVec())
        glVertex2d(p.x * sx + origin.x, p.y * sy + origin.y);
    glEnd();
    if (IsResizeEnabled())
        for (const CPt2D<double>& p : m_poly.VtxVec())
            glDrawHandle(*this, p, origin, sx, sy);
}

bool CPolyDisp::Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy)
{
    const int n = m_poly.Count();
    if (n < 2)
        return false;
    std::vector<wxPoint> w;
    w.reserve(n);
    for (const CPt2D<double>& p : m_poly.VtxVec())
        w.emplace_back(RoundAway(p.x * sx + origin.x), RoundAway(p.y * sy + origin.y));
    // Both calls use the pen and brush already set in dc. The solid background flag is not looked
    // at here, so the caller must have chosen a brush that matches it.
    if (m_bClosed)
        dc->DrawPolygon(n, w.data(), 0, 0, wxODDEVEN_RULE);
    else
        dc->DrawLines(n, w.data());
    if (!IsResizeEnabled())
        return false;
    // The solid pen stays installed after the handles are drawn. The result tells the caller that
    // the pen has changed.
    const bool penChanged = SetSolidPenForHandles(dc, GetLineStyle());
    for (const CPt2D<double>& p : m_poly.VtxVec())
        DrawHandle(dc, *this, p, origin, sx, sy);
    return penChanged;
}

CShape::EMSMode CPolyDisp::HitTest(const CPt2D<double>& p, double tol)
{
    const int n = m_poly.Count();
    // Vertices come before edges and interior, so that a handle can be grabbed even where the
    // filled area lies beneath it. Vertex i gives mode 11 + i, which OnMouseDrag turns back into
    // the index.
    for (int i = 0; i < n; ++i)
        if (Distance(p, m_poly.Vertex(i)) < tol)
            return EMSMode(11 + i);
    // A filled shape can be grabbed anywhere inside, an unfilled or open one only within tol of an
    // edge.
    if (m_bClosed && IsSolidBK())
        return m_poly.PtIn(p) != 0 ? EMSMode(2) : EMSMode(0);
    return EdgeHit(m_poly.VtxVec().data(), n, m_bClosed, p, tol) ? EMSMode(2) : EMSMode(0);
}

double CPolyDisp::SnapPoint(const CPt2D<double>& p, CPt2D<double>* out)
{
    const int n = m_poly.Count();
    // Without vertices *out keeps its old value, and the huge distance loses against other
    // candidates.
    if (n == 0)
        return std::numeric_limits<double>::max();
    double best = std::numeric_limits<double>::max();
    CPt2D<double> bestPoint;
    auto consider = [&](const CPt2D<double>& q) {
        const double d = Distance(p, q);
        // The strict comparison keeps the earlier candidate on a tie, so a vertex wins over an
        // edge midpoint at the same distance.
        if (d < best) {
            best = d;
            bestPoint = q;
        }
    };
    for (int i = 0; i < n; ++i)
        consider(m_poly.Vertex(i));
    for (int i = 0; i + 1 < n; ++i)
        consider(MidPoint(m_poly.Vertex(i), m_poly.Vertex(i + 1)));
    if (m_bClosed && n > 1)
        consider(MidPoint(m_poly.Vertex(n - 1), m_poly.Vertex(0)));
    *out = bestPoint;
    return best;
}

void CPolyDisp::AddCreationBoxes(CRect<double>* redraw) const
{
    // A change of the last vertex affects the edge that reaches it and the edge that closes the
    // outline, so both are boxed, for an open outline too. With two vertices the two boxes
    // coincide.
    const int n = m_poly.Count();
    if (n < 2)
        return;
    *redraw |= SegmentBox(m_poly.Vertex(n - 2), m_poly.Vertex(n - 1));
    *redraw |= SegmentBox(m_poly.Vertex(0), m_poly.Vertex(n - 1));
}

void CPolyDisp::OnLBDClick(const CPt2D<double>& /*p*/)
{
    // Clicks at A and B and a double click at C leave A B C C after the first click of the pair,
    // and removing the last vertex gives A B C. A list of two vertices is kept as it is.
    if (GetMSMode() != 1 || m_eCreate != eByVertex)
        return;
    // The first click of the double click appended a vertex of its own.
    if (m_poly.Count() > 2)
        m_poly.RemoveVertex(m_poly.Count() - 1);
    // The base class is called directly, since the override in this class would append one more
    // vertex.
    CShape::OnLBUpCreate(m_poly.Count() > 0 ? m_poly.Vertex(m_poly.Count() - 1) : CPt2D<double>());
}

void CPolyDisp::OnLBDownCreate(const CPt2D<double>& p)
{
    // A free-hand stroke begins with the press, and OnMouseCreate ignores moves until this first
    // vertex exists.
    if (m_eCreate == eFreeHand && m_poly.Count() == 0)
        m_poly.AddVertex(p);
}

void CPolyDisp::OnLBUpCreate(const CPt2D<double>& p)
{
    if (m_eCreate == eFreeHand) {
        // The vertices are reduced before the base class handles the release, so that the stroke
        // has its final form by then.
        m_poly.RemoveVertexNearby(5.0);
        CShape::OnLBUpCreate(p);
        return;
    }
    // The provisional vertex stays where the mouse last put it and becomes fixed, while the one
    // appended here takes over as the provisional one. The first click needs two, one fixed and
    // one to move.
    m_poly.AddVertex(p);
    // The last vertex is the loose one that follows the mouse.
    if (m_poly.Count() == 1)
        m_poly.AddVertex(p);
}

void CPolyDisp::OnMouseCreate(const CPt2D<double>& p, CRect<double>* redraw)
{
    if (m_eCreate == eFreeHand) {
        if (m_poly.Count() == 0)
            return;
        m_poly.AddVertex(p);
        AddCreationBoxes(redraw);
    } else {
        if (m_poly.Count() < 2)
            return;
        // Boxed before and after the vertex moves, so that the old edges are erased and the new
        // ones painted.
        AddCreationBoxes(redraw);
        m_poly.SetVertex(m_poly.Count() - 1, p);
        AddCreationBoxes(redraw);
    }
    // A handle of size 4 is a square that reaches 0.5 * 4 = 2 units beyond its vertex.
    if (IsResizeEnabled())
        redraw->Inflate(2, 2);
}

void CPolyDisp::OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& prev, EMSMode* mode,
                            CRect<double>* redraw)
{
    const int m = *mode;
    const int n = m_poly.Count();
    // With four vertices the vertex modes run from 11 to 14. Any other mode leaves both the shape
    // and the redraw box alone.
    if (m != 2 && m != 3 && (m < 11 || m > 10 + n))
        return;
    *redraw |= FlatSafeBox(BoundingRect());
    if (m == 3) {
        // Rotation and offset cover just the step from prev to p and add up over successive calls.
        // The centre is taken by value before the vertices turn.
        const CPt2D<double> c = m_poly.Center();
        Rotate(DragAngle(c, p, prev), c);
    } else if (m == 2) {
        Offset(p - prev);
    } else {
        // A dragged vertex may be an arc vertex: the shape becomes the plain polygon it shows,
        // so that what the writers write stays what the user sees.
        m_vBulge.clear();
        m_vBase.clear();
        // Unlike the other modes, this places the vertex at p itself and ignores prev.
        m_poly.SetVertex(m - 11, p);
    }
    *redraw |= FlatSafeBox(BoundingRect());
    if (IsResizeEnabled())
        redraw->Inflate(2, 2);
}

void CPolyDisp::GenLeadIO(bool outer, double leadIn, double leadOut)
{
    // An open outline is left as it is, so a second call on the same shape does nothing.
    if (!m_bClosed || m_poly.Count() < 1)
        return;
    const bool bulged = !m_vBulge.empty();
    std::vector<CPt2D<double>>& list = bulged ? m_vBase : m_poly.VtxVec();
    const CRect<double> box = m_poly.BoundingRect();
    const CPt2D<double> corners[] = {box.LeftTop(), box.RightTop(), box.LeftBottom(), box.RightBottom()};
    // The search starts from the longer side of the box, 100 for a box of 100 by 40. If no vertex
    // lies nearer to a corner than that, as with a single point where the limit is 0, the first
    // vertex remains the start.
    double best = std::max(box.Width(), box.Height());
    size_t start = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        double d = Distance(list[i], corners[0]);
        for (int k = 1; k < 4; ++k)
            d = std::min(d, Distance(list[i], corners[k]));
        if (d < best) {
            best = d;
            start = i;
        }
    }
    // Only the starting point changes, the direction stays: A B C D with start 2 becomes C D A B.
    std::rotate(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(start), list.end());
    if (bulged) {
        // Bulge i belongs to the edge leaving vertex i, so the bulges must turn by the same count.
        std::rotate(m_vBulge.begin(), m_vBulge.begin() + static_cast<std::ptrdiff_t>(start), m_vBulge.end());
        // The drawn outline of the rotated path, starting at the chosen base vertex; the lead
        // points fit the arcs that leave and reach it.
        std::vector<CPt2D<double>> outline;
        GenBulgeVertex(m_vBase, m_vBulge, &outline);
        m_poly.SetPolygon(&outline);
    }
    CPt2D<double> in, out;
    // On failure the shape stays closed and complete, merely starting at another vertex.
    if (!QOR::GenLeadIO(m_poly.VtxVec().data(), m_poly.Count(), outer, leadIn, leadOut, &in, &out))
        return;
    if (!bulged) {
        // The start vertex is repeated before the lead-in goes to the front, while Vertex(0) is
        // still the start. A square A B C D with both leads becomes in A B C D A out.
        m_poly.AddVertex(m_poly.Vertex(0));
        if (leadIn > 0)
            m_poly.InsertVertex(0, in);
        if (leadOut > 0)
            m_poly.AddVertex(out);
    } else {
        m_vBase.push_back(m_vBase.front());
        // Every added vertex brings a bulge of 0, which keeps the lists parallel and the leads
        // straight. The arc from the last original vertex back to the start keeps its own bulge.
        m_vBulge.push_back(0);
        if (leadIn > 0) {
            m_vBase.insert(m_vBase.begin(), in);
            m_vBulge.insert(m_vBulge.begin(), 0);
        }
        if (leadOut > 0) {
            m_vBase.push_back(out);
            m_vBulge.push_back(0);
        }
        // The closing edge from the last vertex back to the first is straight and not drawn.
        std::vector<CPt2D<double>> outline;
        GenBulgeVertex(m_vBase, m_vBulge, &outline);
        m_poly.SetPolygon(&outline);
    }
    // The path now contains its own closing edge, so a closed flag would add an edge between the
    // lead points.
    m_bClosed = false;
}

void CPolyDisp::WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers)
{
    if (m_poly.Count() < 2)
        return;
    const std::string layer = LayerName(layers);
    Write_POLYLINE_header(out, layer, m_bClosed, false, colour);
    // With bulges the arcs are written as base vertices plus bulge, not as the many short edges of
    // the drawn outline.
    if (m_vBulge.empty())
        WriteDxfVertices(out, layer, m_poly.VtxVec(), nullptr, height);
    else
        WriteDxfVertices(out, layer, m_vBase, &m_vBulge, height);
    WriteDxfSeqEnd(out);
}

bool CPolyDisp::WriteEPS(std::ofstream& out)
{
    const int n = m_poly.Count();
    if (n < 2)
        return false;
    const bool fill = m_bClosed && IsSolidBK();
    const bool differ = GetColor() != GetBKColor();
    const bool colours = IsSolidBK() && differ;
    // Pass 0 fills and pass 1 strokes, and the path is written for each since painting uses it up.
    // A filled shape whose two colours are equal needs the fill alone, while an open or unfilled
    // one gets the stroke alone.
    for (int pass = 0; pass < 2; ++pass) {
        if ((pass == 0 && !fill) || (pass == 1 && fill && !differ))
            continue;
        if (colours)
            WriteEpsColor(out, pass == 0 ? GetBKColor() : GetColor());
        WriteEPSPath(out, m_poly.VtxVec());
        out << (pass == 0 ? " cp fi\n" : (m_bClosed ? " cp st\n" : " st\n"));
    }
    return false;
}

bool CPolyDisp::WriteSHP(std::ofstream& out)
{
    const bool bulged = !m_vBulge.empty();
    const std::vector<CPt2D<double>>& pts = bulged ? m_vBase : m_poly.VtxVec();
    // The count is that of the lines that follow, thus of base vertices when there are bulges. A
    // plain closed square starts with "PLG 4 1" and has four lines of two numbers; bulges add a
    // third number to each line.
    out << "PLG " << pts.size() << " " << (m_bClosed ? 1 : 0) << "\n";
    for (size_t i = 0; i < pts.size(); ++i) {
        out << pts[i].x << " " << pts[i].y;
        if (bulged)
            out << " " << m_vBulge[i];
        out << "\n";
    }
    CShape::WriteSHP(out);
    return false;
}

void CPolyDisp::WriteSVG(std::ofstream& out)
{
    out << (m_bClosed ? "<polygon points=\"" : "<polyline points=\"");
    WriteSVGPoints(out, m_poly.VtxVec());
    out << "\" fill-rule=\"evenodd\" ";
    // An open outline is never filled.
    const bool solid = IsSolidBK();
    if (!m_bClosed)
        SetSolidBK(false);
    WriteSVG_Property(out, true);
    // The flag is restored because it also steers drawing and hit testing.
    SetSolidBK(solid);
    out << "\n";
}

}  // namespace QOR
