#include "Shape/NCSplDisp.h"

#include <GL/gl.h>
#include <wx/dc.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include "Geom2D/Crossing.h"
#include "Shape/OutlineDraw.h"
#include "Shape/ShapeOutput.h"

namespace QOR {

namespace {

// The smallest parameter step of the sampling: at most this many samples per knot segment,
// however long the segment (coordinates from a file may be huge).
constexpr double kMinParamStep = 1e-3;

}  // namespace

CNCSplDisp::CNCSplDisp()
{
    SetSolidBK(true);
}

CNCSplDisp::CNCSplDisp(wxWindow* win, int cmdId, const SColor& colour) : CShape(win, cmdId, colour) {}

CNCSplDisp::CNCSplDisp(const std::vector<CPt2D<double>>& knots, const SColor& colour, bool flag, bool startArrow,
                       bool endArrow, double arrowSize)
    : CShape(colour, flag), m_bStartArrow(startArrow), m_bEndArrow(endArrow), m_dArrowSize(arrowSize)
{
    for (const CPt2D<double>& p : knots)
        m_spl.AddKnot(p);
}

CNCSplDisp::CNCSplDisp(const CNCSpl<double>& spl, const SColor& colour, bool flag, bool startArrow, bool endArrow,
                       double arrowSize)
    : CShape(colour, flag), m_bStartArrow(startArrow), m_bEndArrow(endArrow), m_dArrowSize(arrowSize)
{
    for (int i = 0; i < spl.Count(); ++i)
        m_spl.AddKnot(spl.Knot(i));
    SetSolidBK(true);
}

void CNCSplDisp::SetArrowSize(double size)
{
    if (size >= 0)
        m_dArrowSize = size;
}

void CNCSplDisp::AddToDrawingBox(const CRect<double>& r)
{
    if (!m_bBoxStarted) {
        m_rcDraw = r;
        m_bBoxStarted = true;
        return;
    }
    m_rcDraw.left = std::min(m_rcDraw.left, r.left);
    m_rcDraw.top = std::min(m_rcDraw.top, r.top);
    m_rcDraw.right = std::max(m_rcDraw.right, r.right);
    m_rcDraw.bottom = std::max(m_rcDraw.bottom, r.bottom);
}

bool CNCSplDisp::GetDrawingData(const CPt2D<int>& origin, double sx, double sy, CPt2D<double>* startHead,
                                CPt2D<double>* endHead, std::vector<CPt2D<double>>* pts)
{
    pts->clear();
    const int n = m_spl.Count();
    if (n < 2)
        return false;
    const double s = std::max(sx, sy);
    const double step = s > 0 ? 5 / s : 1;
    auto toWindow = [&](const CPt2D<double>& q) { return CPt2D<double>(q.x * sx + origin.x, q.y * sy + origin.y); };

    m_rcDraw = CRect<double>();
    m_bBoxStarted = false;
    m_bStartPlaced = false;
    m_bEndPlaced = false;
    CPt2D<double> prev = m_spl.Knot(0);
    pts->push_back(toWindow(prev));
    for (int i = 0; i + 1 < n; ++i) {
        double dt = step / Distance(prev, m_spl.Knot(i + 1));
        if (!(dt >= kMinParamStep))
            dt = std::isnan(dt) ? 1 : kMinParamStep;
        double t = 0;
        do {
            t = std::min(1.0, t + dt);
            CPt2D<double> q;
            if (m_spl.GetPointAt(i, t, &q)) {
                pts->push_back(toWindow(q));
                CRect<double> r(prev, q);
                r.Regularize();
                AddToDrawingBox(r);
                prev = q;
            }
        } while (t < 0.99);
    }

    const double headLength = m_dArrowSize * s;
    auto placeHead = [&](const CPt2D<double>& tip, const CPt2D<double>& toward, CPt2D<double>* head) {
        CPt2D<double> base;
        if (!CLine2D<double>(tip, toward).GetPointAt(headLength, &base))
            return false;
        head[0] = tip;
        head[1] = base;
        head[1].Rotate(m_dArrowAngle / 2, tip);
        head[2] = base;
        head[2].Rotate(-m_dArrowAngle / 2, tip);
        CRect<double> r = QOR::BoundingRect(head, 3);
        if (sx != 0 && sy != 0) {
            CRect<double> canvas((r.left - origin.x) / sx, (r.top - origin.y) / sy, (r.right - origin.x) / sx,
                                 (r.bottom - origin.y) / sy);
            canvas.Regularize();
            AddToDrawingBox(canvas);
        }
        return true;
    };

    if (StartHeadDrawn() && startHead) {
        const CPt2D<double> tip = pts->front();
        auto dir = std::find_if(pts->begin() + 1, pts->end(), [&](const CPt2D<double>& q) { return q != tip; });
        // All samples at one point: the head has no direction and is left out.
        if (dir != pts->end() && placeHead(tip, *dir, startHead)) {
            m_bStartPlaced = true;
            std::vector<CPt2D<double>> cross;
            std::vector<int> edges;
            if (IntsecPyPy(pts->data(), static_cast<int>(pts->size()), false, startHead, 3, true, &cross, &edges,
                           static_cast<std::vector<int>*>(nullptr)) > 0) {
                pts->erase(pts->begin(), pts->begin() + edges[0]);
                pts->front() = cross[0];
            }
        }
    }
    if (EndHeadDrawn() && endHead && pts->size() > 0) {
        const CPt2D<double> tip = pts->back();
        auto dir = std::find_if(pts->rbegin() + 1, pts->rend(), [&](const CPt2D<double>& q) { return q != tip; });
        if (dir != pts->rend() && placeHead(tip, *dir, endHead)) {
            m_bEndPlaced = true;
            std::vector<CPt2D<double>> cross;
            std::vector<int> edges;
            if (IntsecPyPy(pts->data(), static_cast<int>(pts->size()), false, endHead, 3, true, &cross, &edges,
                           static_cast<std::vector<int>*>(nullptr)) > 0) {
                const int k = edges.back();
                pts->resize(static_cast<size_t>(k) + 1);
                (*pts)[k] = cross.back();
            }
        }
    }
    return true;
}

CShape* CNCSplDisp::Clone() const { return new CNCSplDisp(*this); }
CPt2D<double> CNCSplDisp::Center() const { return m_spl.Center(); }
CRect<double> CNCSplDisp::BoundingRect() const { return m_rcDraw; }
void CNCSplDisp::Offset(const CPt2D<double>& v) { m_spl.Offset(v); }
void CNCSplDisp::Rescale(double sx, double sy, CPt2D<double> c) { m_spl.Rescale(sx, sy, c); }
void CNCSplDisp::Rotate(double angle, CPt2D<double> c) { m_spl.Rotate(angle, c); }
void CNCSplDisp::ToPolygon(std::vector<CPt2D<double>>* /*out*/) {}

void CNCSplDisp::AddHandleBoxes()
{
    for (int i = 0; i < m_spl.Count(); ++i) {
        const CPt2D<double> k = m_spl.Knot(i);
        AddToDrawingBox(CRect<double>(k.x - 4, k.y - 4, k.x + 4, k.y + 4));
    }
}

CRect<double> CNCSplDisp::KnotBox() const
{
    std::vector<CPt2D<double>> knots;
    for (int i = 0; i < m_spl.Count(); ++i)
        knots.push_back(m_spl.Knot(i));
    return FlatSafeBox(QOR::BoundingRect(knots.data(), static_cast<int>(knots.size())));
}

void CNCSplDisp::glDraw(CPt2D<int> origin, double sx, double sy)
{
    CShape::glDraw(origin, sx, sy);
    const bool fill = AnyHeadDrawn() && IsSolidBK();
    const bool line = !(fill && GetColor() == GetBKColor());
    CPt2D<double> startHead[3], endHead[3];
    std::vector<CPt2D<double>> pts;
    if (!GetDrawingData(origin, sx, sy, startHead, endHead, &pts))
        return;
    if (AnyHeadDrawn()) {
        for (int pass = 0; pass < 2; ++pass) {
            if ((pass == 0 && !fill) || (pass == 1 && !line))
                continue;
            glPolygonMode(GL_FRONT_AND_BACK, pass == 0 ? GL_FILL : GL_LINE);
            GLColour(pass == 0 ? GetBKColor() : GetColor());
            for (int h = 0; h < 2; ++h) {
                if (!(h == 0 ? m_bStartPlaced : m_bEndPlaced))
                    continue;
                const CPt2D<double>* head = h == 0 ? startHead : endHead;
                glBegin(GL_TRIANGLES);
                for (int k = 0; k < 3; ++k)
                    glVertex2d(head[k].x, head[k].y);
                glEnd();
            }
        }
    }
    glBegin(GL_LINE_STRIP);
    for (const CPt2D<double>& p : pts)
        glVertex2d(p.x, p.y);
    glEnd();
    if (IsResizeEnabled()) {
        for (int i = 0; i < m_spl.Count(); ++i)
            glDrawHandle(*this, m_spl.Knot(i), origin, sx, sy);
        AddHandleBoxes();
    }
}

bool CNCSplDisp::Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy)
{
    const wxPen saved = dc->GetPen();
    CPt2D<double> startHead[3], endHead[3];
    std::vector<CPt2D<double>> pts;
    if (!GetDrawingData(origin, sx, sy, startHead, endHead, &pts))
        return false;
    const bool headPen = AnyHeadDrawn() && GetLineStyle() != 0;
    if (headPen)
        dc->SetPen(wxPen(saved.GetColour(), saved.GetWidth(), wxPENSTYLE_SOLID));
    for (int h = 0; h < 2; ++h) {
        if (!(h == 0 ? m_bStartPlaced : m_bEndPlaced))
            continue;
        const CPt2D<double>* head = h == 0 ? startHead : endHead;
        wxPoint w[3];
        for (int k = 0; k < 3; ++k)
            w[k] = wxPoint(RoundAway(head[k].x), RoundAway(head[k].y));
        dc->DrawPolygon(3, w, 0, 0, wxODDEVEN_RULE);
    }
    if (headPen)
        dc->SetPen(saved);
    std::vector<wxPoint> w;
    w.reserve(pts.size());
    for (const CPt2D<double>& p : pts)
        w.emplace_back(RoundAway(p.x), RoundAway(p.y));
    if (w.size() > 1)
        dc->DrawLines(static_cast<int>(w.size()), w.data());
    if (!IsResizeEnabled())
        return false;
    const bool penChanged = SetSolidPenForHandles(dc, GetLineStyle());
    for (int i = 0; i < m_spl.Count(); ++i)
        DrawHandle(dc, *this, m_spl.Knot(i), origin, sx, sy);
    AddHandleBoxes();
    return penChanged;
}

CShape::EMSMode CNCSplDisp::HitTest(const CPt2D<double>& p, double tol)
{
    const int n = m_spl.Count();
    for (int i = 0; i < n; ++i)
        if (Distance(p, m_spl.Knot(i)) < tol)
            return EMSMode(11 + i);
    for (int i = 0; i + 1 < n; ++i) {
        const CPt2D<double> a = m_spl.Knot(i);
        const CPt2D<double> b = m_spl.Knot(i + 1);
        if (!((a.x - p.x) * (b.x - p.x) < 0 || (a.y - p.y) * (b.y - p.y) < 0))
            continue;
        double dt = tol / Distance(a, b);
        if (!(dt >= kMinParamStep))
            dt = std::isnan(dt) ? 1 : kMinParamStep;
        double t = 0;
        do {
            t = std::min(1.0, t + dt);
            CPt2D<double> q;
            if (m_spl.GetPointAt(i, t, &q) && Distance(p, q) < tol)
                return EMSMode(2);
        } while (t < 0.999999);
    }
    return EMSMode(0);
}

double CNCSplDisp::SnapPoint(const CPt2D<double>& p, CPt2D<double>* out)
{
    double best = std::numeric_limits<double>::max();
    int bestIndex = -1;
    for (int i = 0; i < m_spl.Count(); ++i) {
        const double d = Distance(p, m_spl.Knot(i));
        if (bestIndex < 0 || d < best) {
            best = d;
            bestIndex = i;
        }
    }
    if (bestIndex >= 0)
        *out = m_spl.Knot(bestIndex);
    return best;
}

void CNCSplDisp::OnLBUpCreate(const CPt2D<double>& p)
{
    m_spl.AddKnot(p);
    // The last knot is the loose one that follows the mouse.
    if (m_spl.Count() == 1)
        m_spl.AddKnot(p);
}

void CNCSplDisp::OnMouseCreate(const CPt2D<double>& p, CRect<double>* redraw)
{
    const int n = m_spl.Count();
    if (n < 2)
        return;
    *redraw |= m_rcDraw;
    m_spl.SetKnot(n - 1, p);
    *redraw |= SegmentBox(m_spl.Knot(n - 2), p);
    if (IsResizeEnabled())
        redraw->Inflate(2, 2);
}

void CNCSplDisp::OnLBDClick(const CPt2D<double>& p)
{
    if (GetMSMode() != 1)
        return;
    // The first click of the double click appended a knot of its own.
    if (m_spl.Count() > 2)
        m_spl.RemoveKnot(m_spl.Count() - 1);
    CShape::OnLBUpCreate(p);
}

void CNCSplDisp::OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& prev, EMSMode* mode,
                             CRect<double>* redraw)
{
    const int m = *mode;
    const int n = m_spl.Count();
    if (m != 2 && m != 3 && (m < 11 || m > 10 + n))
        return;
    *redraw |= m_rcDraw;
    *redraw |= KnotBox();
    if (m == 3) {
        const CPt2D<double> c = m_spl.Center();
        m_spl.Rotate(DragAngle(c, p, prev), c);
    } else if (m == 2) {
        m_spl.Offset(p - prev);
    } else {
        m_spl.SetKnot(m - 11, p);
    }
    *redraw |= m_rcDraw;
    // The drawing box is renewed only by the next drawing: the knots' box covers where the
    // curve went, apart from the overshoot of its arcs.
    *redraw |= KnotBox();
    if (IsResizeEnabled())
        redraw->Inflate(2, 2);
}

void CNCSplDisp::WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers)
{
    CPt2D<double> startHead[3], endHead[3];
    std::vector<CPt2D<double>> pts;
    if (!GetDrawingData(CPt2D<int>(0, 0), 1, 1, startHead, endHead, &pts))
        return;
    const std::string layer = LayerName(layers);
    for (int h = 0; h < 2; ++h) {
        if (!(h == 0 ? m_bStartPlaced : m_bEndPlaced))
            continue;
        const CPt2D<double>* head = h == 0 ? startHead : endHead;
        Write_POLYLINE_header(out, layer, true, false, colour);
        WriteDxfVertices(out, layer, std::vector<CPt2D<double>>(head, head + 3), nullptr, height);
        WriteDxfSeqEnd(out);
    }
    if (!pts.empty()) {
        Write_POLYLINE_header(out, layer, false, false, colour);
        WriteDxfVertices(out, layer, pts, nullptr, height);
        WriteDxfSeqEnd(out);
    }
}

bool CNCSplDisp::WriteEPS(std::ofstream& out)
{
    CPt2D<double> startHead[3], endHead[3];
    std::vector<CPt2D<double>> pts;
    if (!GetDrawingData(CPt2D<int>(0, 0), 1, 1, startHead, endHead, &pts))
        return false;
    if (m_bStartPlaced || m_bEndPlaced) {
        const bool fill = IsSolidBK();
        const bool differ = GetColor() != GetBKColor();
        for (int pass = 0; pass < 2; ++pass) {
            if ((pass == 0 && !fill) || (pass == 1 && fill && !differ))
                continue;
            if (IsSolidBK() && differ)
                WriteEpsColor(out, pass == 0 ? GetBKColor() : GetColor());
            for (int h = 0; h < 2; ++h) {
                if (!(h == 0 ? m_bStartPlaced : m_bEndPlaced))
                    continue;
                const CPt2D<double>* head = h == 0 ? startHead : endHead;
                out << head[0].x << " " << head[0].y << " mt " << head[1].x << " " << head[1].y << " lt "
                    << head[2].x << " " << head[2].y << (pass == 0 ? " lt cp fi\n" : " lt cp st\n");
            }
        }
    }
    if (!pts.empty()) {
        WriteEPSPath(out, pts);
        out << " st\n";
    }
    return false;
}

bool CNCSplDisp::WriteSHP(std::ofstream& out)
{
    const int n = m_spl.Count();
    out << "NCSPL " << n << " " << (m_bStartArrow ? 1 : 0) << " " << (m_bEndArrow ? 1 : 0) << " " << m_dArrowSize
        << "\n";
    for (int i = 0; i < n; ++i) {
        const CPt2D<double> k = m_spl.Knot(i);
        out << k.x << " " << k.y << "\n";
    }
    CShape::WriteSHP(out);
    return false;
}

void CNCSplDisp::WriteSVG(std::ofstream& out)
{
    CPt2D<double> startHead[3], endHead[3];
    std::vector<CPt2D<double>> pts;
    if (!GetDrawingData(CPt2D<int>(0, 0), 1, 1, startHead, endHead, &pts))
        return;
    for (int h = 0; h < 2; ++h) {
        if (!(h == 0 ? m_bStartPlaced : m_bEndPlaced))
            continue;
        const CPt2D<double>* head = h == 0 ? startHead : endHead;
        out << "<polygon points=\"";
        WriteSVGPoints(out, std::vector<CPt2D<double>>(head, head + 3));
        out << "\" ";
        WriteSVG_Property(out, true);
    }
    if (!pts.empty()) {
        out << "<polyline points=\"";
        WriteSVGPoints(out, pts);
        out << "\" ";
        // The curve itself is never filled.
        const bool solid = IsSolidBK();
        SetSolidBK(false);
        WriteSVG_Property(out, true);
        SetSolidBK(solid);
    }
    out << "\n";
}

}  // namespace QOR
