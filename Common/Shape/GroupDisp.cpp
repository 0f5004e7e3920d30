#include "Shape/GroupDisp.h"

#include "Foundation/ColorTable.h"
#include "Shape/ShapeOutput.h"
#include "Geom2D/Hull.h"
#include "Shape/PolyDisp.h"
#include "Shape/RingDisp.h"
#include "Shape/TextDisp.h"

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>

namespace QOR {

// ---------------------------------------------------------------------------------------------
// List walkers

void DrawShapeList(const std::vector<CShape*>& shapes, const std::vector<SLayer>* layers, wxDC* dc,
                   CPt2D<int> origin, double sx, double sy)
{
    if (!dc)
        return;
    dc->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const double zoom = std::min(sx, sy);
    for (CShape* s : shapes) {
        if (CGroupDisp* g = dynamic_cast<CGroupDisp*>(s)) {
            g->SetLayerTable(layers);
            g->Draw(dc, origin, sx, sy);
            g->SetLayerTable(nullptr);
            continue;
        }
        const int layer = s->GetLayer();
        if (layers && layer >= 0 && layer < int(layers->size()) && !(*layers)[size_t(layer)].bVisible)
            continue;
        const SColor& fg = s->GetColor();
        const SColor& bk = s->GetBKColor();
        const wxColour colour(fg.r, fg.g, fg.b);
        const int width = std::max(1, static_cast<int>(s->GetLineWidth() * zoom + 0.5));
        wxPen pen(colour, width, wxPENSTYLE_SOLID);
        if (const signed char* dashes = CShape::PenDashes(s->GetLineStyle())) {
            pen.SetStyle(wxPENSTYLE_USER_DASH);
            pen.SetDashes(4, reinterpret_cast<const wxDash*>(dashes));
        }
        dc->SetPen(pen);
        dc->SetBrush(s->IsSolidBK() ? wxBrush(wxColour(bk.r, bk.g, bk.b)) : *wxTRANSPARENT_BRUSH);
        dc->SetTextForeground(colour);
        dc->SetTextBackground(wxColour(bk.r, bk.g, bk.b));
        s->Draw(dc, origin, sx, sy);
    }
}

void WriteShapeListDXF(std::ofstream& out, const std::vector<CShape*>& shapes, const std::vector<SLayer>& layers,
                       double height)
{
    for (CShape* s : shapes) {
        const SColor& c = s->GetColor();
        int colour = 0;
        if (c.r != 0 || c.g != 0 || c.b != 0)
            colour = std::max(0, SColorTable::ClosestColor(12, c));
        s->WriteDXF(out, height, colour, layers);
    }
}

void WriteShapeListEPS(std::ofstream& out, const std::vector<CShape*>& shapes)
{
    if (shapes.empty())
        return;
    bool force = true;
    SColor colour;
    int width = 0, style = 0;
    for (CShape* s : shapes) {
        if (force || s->GetColor().r != colour.r || s->GetColor().g != colour.g || s->GetColor().b != colour.b) {
            colour = s->GetColor();
            WriteEpsColor(out, colour);
        }
        if (force || s->GetLineWidth() != width) {
            width = s->GetLineWidth();
            out << width << " lw\n";
        }
        if (force || s->GetLineStyle() != style) {
            style = s->GetLineStyle();
            out << CShape::EPSDash(style) << "\n";
        }
        force = s->WriteEPS(out);
    }
    out << "1 lw [] 0 setdash\n";
}

void WriteShapeListSHP(std::ofstream& out, const std::vector<CShape*>& shapes)
{
    bool force = true;
    SColor fg, bk;
    bool solid = false, drag = false, resize = false;
    int width = 0, style = 0, layer = 0;
    auto rgb = [&out](const char* key, const SColor& c) {
        out << key << " " << int(c.r) << " " << int(c.g) << " " << int(c.b) << "\n";
    };
    auto same = [](const SColor& a, const SColor& b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
    for (CShape* s : shapes) {
        if (force || !same(s->GetColor(), fg)) rgb("RGB", fg = s->GetColor());
        if (force || !same(s->GetBKColor(), bk)) rgb("BK_RGB", bk = s->GetBKColor());
        if (force || s->IsSolidBK() != solid) out << "BK_SOLID " << ((solid = s->IsSolidBK()) ? 1 : 0) << "\n";
        if (force || s->GetLineWidth() != width) out << "LINE_WIDTH " << (width = s->GetLineWidth()) << "\n";
        if (force || s->GetLineStyle() != style) out << "LINE_STYLE " << (style = s->GetLineStyle()) << "\n";
        if (force || s->IsDragEnabled() != drag) out << "DRAG " << ((drag = s->IsDragEnabled()) ? 1 : 0) << "\n";
        if (force || s->IsResizeEnabled() != resize)
            out << "RESIZE " << ((resize = s->IsResizeEnabled()) ? 1 : 0) << "\n";
        if (force || s->GetLayer() != layer) out << "LAYER " << (layer = s->GetLayer()) << "\n";
        force = s->WriteSHP(out);
    }
}

// ---------------------------------------------------------------------------------------------
// CGroupDisp

CGroupDisp::CGroupDisp() : CShape(SColor(0, 0, 0), true) {}

CGroupDisp::CGroupDisp(const CGroupDisp& g) : CShape(g)
{
    m_shapes.reserve(g.m_shapes.size());
    for (const CShape* s : g.m_shapes)
        m_shapes.push_back(s->Clone());
}

CGroupDisp& CGroupDisp::operator=(const CGroupDisp& g)
{
    if (this == &g)
        return *this;
    CShape::operator=(g);
    Clear();
    for (const CShape* s : g.m_shapes)
        m_shapes.push_back(s->Clone());
    return *this;
}

CGroupDisp::~CGroupDisp() { Clear(); }

#define QOR_GROUP_FORWARD(Setter, Type)          \
    void CGroupDisp::Setter(Type v)              \
    {                                            \
        for (CShape* s : m_shapes) s->Setter(v); \
        CShape::Setter(v);                       \
    }
QOR_GROUP_FORWARD(SetColor, SColor)
QOR_GROUP_FORWARD(SetBKColor, SColor)
QOR_GROUP_FORWARD(SetSolidBK, bool)
QOR_GROUP_FORWARD(SetLineWidth, int)
QOR_GROUP_FORWARD(SetLineStyle, int)
QOR_GROUP_FORWARD(EnableDrag, bool)
QOR_GROUP_FORWARD(EnableMove, bool)
QOR_GROUP_FORWARD(EnableResize, bool)
QOR_GROUP_FORWARD(EnableRotate, bool)
#undef QOR_GROUP_FORWARD

void CGroupDisp::Clear()
{
    for (CShape* s : m_shapes)
        delete s;
    m_shapes.clear();
    m_pLayers = nullptr;
}

int CGroupDisp::Add(CShape* s)
{
    m_shapes.push_back(s);
    return GetCount() - 1;
}

void CGroupDisp::Insert(int index, CShape* s)
{
    if (index >= 0 && index < GetCount())
        m_shapes.insert(m_shapes.begin() + index, s);
}

const CShape* CGroupDisp::GetPtr(int index) const
{
    return index >= 0 && index < GetCount() ? m_shapes[size_t(index)] : nullptr;
}

CShape* CGroupDisp::GetPtr(int index)
{
    return index >= 0 && index < GetCount() ? m_shapes[size_t(index)] : nullptr;
}

void CGroupDisp::Remove(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    delete m_shapes[size_t(index)];
    m_shapes.erase(m_shapes.begin() + index);
}

void CGroupDisp::Detach() { m_shapes.clear(); }

CShape* CGroupDisp::Clone() const { return new CGroupDisp(*this); }

CPt2D<double> CGroupDisp::Center() const
{
    const CRect<double> r = BoundingRect();
    return CPt2D<double>((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

CRect<double> CGroupDisp::BoundingRect() const
{
    CRect<double> r(0, 0, 0, 0);
    for (const CShape* s : m_shapes)
        r |= s->BoundingRect();
    return r;
}

void CGroupDisp::Offset(const CPt2D<double>& d)
{
    for (CShape* s : m_shapes) s->Offset(d);
}

void CGroupDisp::Rescale(double sx, double sy, CPt2D<double> c)
{
    for (CShape* s : m_shapes) s->Rescale(sx, sy, c);
}

void CGroupDisp::Rotate(double angle, CPt2D<double> c)
{
    for (CShape* s : m_shapes) s->Rotate(angle, c);
}

void CGroupDisp::ToPolygon(std::vector<CPt2D<double>>*) {}

void CGroupDisp::glDraw(CPt2D<int> origin, double sx, double sy)
{
    for (CShape* s : m_shapes) s->glDraw(origin, sx, sy);
}

bool CGroupDisp::Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy)
{
    DrawShapeList(m_shapes, m_pLayers, dc, origin, sx, sy);
    return true;
}

void CGroupDisp::WriteDXF(std::ofstream& out, double height, int, const std::vector<SLayer>& layers)
{
    WriteShapeListDXF(out, m_shapes, layers, height);
}

bool CGroupDisp::WriteEPS(std::ofstream& out)
{
    WriteShapeListEPS(out, m_shapes);
    return true;
}

bool CGroupDisp::WriteContainerSHP(std::ofstream& out, const char* begin, const char* end)
{
    out << begin << "\n";
    WriteShapeListSHP(out, m_shapes);
    out << end << "\n";
    CShape::WriteSHP(out);
    return true;
}

bool CGroupDisp::WriteSHP(std::ofstream& out) { return WriteContainerSHP(out, "BEGIN_GROUP", "END_GROUP"); }

void CGroupDisp::WriteSVG(std::ofstream& out)
{
    for (CShape* s : m_shapes) s->WriteSVG(out);
}

CShape::EMSMode CGroupDisp::HitTest(const CPt2D<double>& p, double tol)
{
    for (CShape* s : m_shapes)
        if (s->HitTest(p, tol) != 0)
            return MsMove;
    return MsIdle;
}

double CGroupDisp::SnapPoint(const CPt2D<double>& p, CPt2D<double>* out)
{
    double best = std::numeric_limits<double>::max();
    for (CShape* s : m_shapes) {
        CPt2D<double> candidate = *out;
        const double d = s->SnapPoint(p, &candidate);
        if (!(d >= best)) {
            best = d;
            *out = candidate;
        }
    }
    return best;
}

void CGroupDisp::OnMouseDrag(const CPt2D<double>& p, const CPt2D<double>& prev, EMSMode* mode, CRect<double>* redraw)
{
    if (*mode != 2 && *mode != 3)
        return;
    if (redraw) *redraw |= BoundingRect();
    if (*mode == 3) {
        const CPt2D<double> c = Center();
        Rotate(std::atan2(c.y - p.y, p.x - c.x) - std::atan2(c.y - prev.y, prev.x - c.x), c);
    } else {
        Offset(p - prev);
    }
    if (redraw) *redraw |= BoundingRect();
}

// ---------------------------------------------------------------------------------------------
// CPart

namespace {

bool IsMark(const CShape* s) { return s->GetInfo() == "MARK"; }

}  // namespace

void CPart::SetLayer(int layer)
{
    for (CShape* s : m_shapes)
        if (!IsMark(s) && !dynamic_cast<CTextDisp*>(s))
            s->SetLayer(layer);
    CShape::SetLayer(layer);
}

void CPart::SetMark(int index)
{
    if (CShape* s = GetPtr(index))
        s->SetInfo("MARK", 12);
}

void CPart::SetMarkLayer(int layer)
{
    for (CShape* s : m_shapes)
        if (IsMark(s)) s->SetLayer(layer);
}

void CPart::SetTextLayer(int layer)
{
    for (CShape* s : m_shapes)
        if (dynamic_cast<CTextDisp*>(s)) s->SetLayer(layer);
}

void CPart::SetName(const wxString& name)
{
    const SFontInfo font(12, 70, 90, 400, "Arial");
    CRingDisp* ring = nullptr;
    CTextDisp* first = nullptr;
    int m = 0;
    CPt2D<double> sum(0, 0);
    for (CShape* s : m_shapes) {
        if (!ring)
            ring = dynamic_cast<CRingDisp*>(s);
        if (CTextDisp* t = dynamic_cast<CTextDisp*>(s)) {
            ++m;
            sum += t->GetRefPos();
            if (!first) first = t;
        }
    }
    if (m > 0) {
        first->SetRefPos(CPt2D<double>(sum.x / m, sum.y / m));
        first->SetText(name, 0, true);
        for (size_t i = m_shapes.size(); i-- > 0;)
            if (m_shapes[i] != first && dynamic_cast<CTextDisp*>(m_shapes[i]))
                Remove(int(i));
        return;
    }
    if (!ring)
        return;
    const CRing2D<double>& region = ring->GetRing();
    CPt2D<double> c;
    CSize2D<double> size;
    double angle = 0;
    if (!MinBoundingBox(region.ORim().data(), int(region.ORim().size()), &c, &size, &angle))
        return;
    SFontInfo f = font;
    f.nPointSize = static_cast<int>(0.7 * size.height);
    const int chars = static_cast<int>(name.length());
    if (chars > 0 && double(f.nPointSize) * chars > size.width)
        f.nPointSize = static_cast<int>(size.width / chars);
    const SColor bk = ring->GetBKColor();
    const float grey = 0.299f * bk.r + 0.587f * bk.g + 0.114f * bk.b;
    const SColor colour = grey < 128 ? SColor(255, 255, 255) : SColor(0, 0, 0);
    Add(new CTextDisp(name, c, angle, HorAlignCenter, VerAlignMiddle, f, colour, false));
}

wxString CPart::GetName() const
{
    wxString name;
    for (const CShape* s : m_shapes)
        if (const CTextDisp* t = dynamic_cast<const CTextDisp*>(s))
            name += t->GetText();
    return name;
}

double CPart::GetArea() const
{
    const CRingDisp* ring = m_shapes.empty() ? nullptr : dynamic_cast<const CRingDisp*>(m_shapes[0]);
    return ring ? ring->GetRing().Area() : 0.0;
}

bool CPart::PtIn(const CPt2D<double>& p) const
{
    const CRingDisp* ring = m_shapes.empty() ? nullptr : dynamic_cast<const CRingDisp*>(m_shapes[0]);
    return ring && ring->GetRing().PtIn(p) != 0;
}

bool CPart::GetRing(CRing2D<double>* out) const
{
    const CRingDisp* ring = m_shapes.empty() ? nullptr : dynamic_cast<const CRingDisp*>(m_shapes[0]);
    if (!ring)
        return false;
    *out = ring->GetRing();
    return true;
}

CShape* CPart::Clone() const { return new CPart(*this); }

bool CPart::IsShown(const CShape* s) const
{
    if (IsMark(s) || dynamic_cast<const CRingDisp*>(s) || dynamic_cast<const CTextDisp*>(s))
        return true;
    const CPolyDisp* poly = dynamic_cast<const CPolyDisp*>(s);
    return poly && !poly->IsClosed();
}

void CPart::glDraw(CPt2D<int> origin, double sx, double sy)
{
    for (CShape* s : m_shapes)
        if (IsShown(s)) s->glDraw(origin, sx, sy);
}

bool CPart::Draw(wxDC* dc, CPt2D<int> origin, double sx, double sy)
{
    std::vector<CShape*> shown;
    for (CShape* s : m_shapes)
        if (IsShown(s)) shown.push_back(s);
    DrawShapeList(shown, m_pLayers, dc, origin, sx, sy);
    return true;
}

void CPart::WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers)
{
    for (size_t i = m_shapes.size(); i-- > 0;)
        if (!dynamic_cast<CRingDisp*>(m_shapes[i]))
            m_shapes[i]->WriteDXF(out, height, colour, layers);
}

bool CPart::WriteEPS(std::ofstream& out)
{
    for (CShape* s : m_shapes)
        if (!dynamic_cast<CRingDisp*>(s)) s->WriteEPS(out);
    return false;
}

bool CPart::WriteSHP(std::ofstream& out) { return WriteContainerSHP(out, "BEGIN_PART", "END_PART"); }

void CPart::WriteSVG(std::ofstream& out)
{
    for (size_t i = m_shapes.size(); i-- > 0;)
        if (!dynamic_cast<CRingDisp*>(m_shapes[i]))
            m_shapes[i]->WriteSVG(out);
}

CShape::EMSMode CPart::HitTest(const CPt2D<double>& p, double tol)
{
    CRingDisp* ring = m_shapes.empty() ? nullptr : dynamic_cast<CRingDisp*>(m_shapes[0]);
    if (!ring)
        return MsIdle;
    return ring->HitTest(p, tol) != 0 ? MsMove : MsIdle;
}

}  // namespace QOR
