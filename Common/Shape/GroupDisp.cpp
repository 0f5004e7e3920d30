/*
 * Draws, exports and edits shapes that own other shapes. The static walkers take a list, set or
 * write the colour, line and other state a shape needs, and then call the shape's own method; a
 * plain group's method hands its members back to the walker, so nesting works by recursion.
 * Members are raw pointers that the group deletes, and copying a group clones them. The colour bar
 * and the legend build their members from settings or rows and put a background at index 0,
 * whereas a part expects its outline region there.
 */
#include "Shape/GroupDisp.h"

#include "Foundation/ColorTable.h"
#include "Geom2D/Hull.h"
#include "Shape/LineDisp.h"
#include "Shape/PolyDisp.h"
#include "Shape/PtDisp.h"
#include "Shape/RectDisp.h"
#include "Shape/RingDisp.h"
#include "Shape/ShapeOutput.h"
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

void CShape::Draw(const std::vector<CShape*>& shapes, const std::vector<SLayer>* layers, wxDC* dc,
                  CPt2D<int> origin, double sx, double sy)
{
    if (!dc)
        return;
    dc->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const double zoom = std::min(sx, sy);
    for (CShape* s : shapes) {
        if (CGroupDisp* g = dynamic_cast<CGroupDisp*>(s)) {
            // The table is only lent: the group's Draw passes it back to this walker for the
            // members, and it is reset afterwards so that no pointer to the caller's table stays
            // behind. The group's own layer is not tested here.
            g->SetLayerTable(layers);
            g->Draw(dc, origin, sx, sy);
            g->SetLayerTable(nullptr);
            continue;
        }
        // Only a layer with an entry in the table can hide a shape. Without a table, or with a
        // layer of -1 or past the end, the shape is drawn.
        const int layer = s->GetLayer();
        if (layers && layer >= 0 && layer < int(layers->size()) && !(*layers)[size_t(layer)].bVisible)
            continue;
        const SColor& fg = s->GetColor();
        const SColor& bk = s->GetBKColor();
        const wxColour colour(fg.r, fg.g, fg.b);
        // The smaller scale sets the width: 2 at scales 3 and 1.5 gives int(3.0 + 0.5) = 3 pixels.
        // A line width of 0 still gets a pen one pixel wide.
        const int width = std::max(1, static_cast<int>(s->GetLineWidth() * zoom + 0.5));
        wxPen pen(colour, width, wxPENSTYLE_SOLID);
        if (const signed char* dashes = CShape::PenDashes(s->GetLineStyle())) {
            pen.SetStyle(wxPENSTYLE_USER_DASH);
            // The pen keeps the address of the four dash lengths and does not copy them, so the
            // array must outlive the pen.
            pen.SetDashes(4, reinterpret_cast<const wxDash*>(dashes));
        }
        dc->SetPen(pen);
        dc->SetBrush(s->IsSolidBK() ? wxBrush(wxColour(bk.r, bk.g, bk.b)) : *wxTRANSPARENT_BRUSH);
        dc->SetTextForeground(colour);
        dc->SetTextBackground(wxColour(bk.r, bk.g, bk.b));
        s->Draw(dc, origin, sx, sy);
    }
}

void CShape::WriteDXF(std::ofstream& out, const std::vector<CShape*>& shapes, const std::vector<SLayer>& layers,
                      double height)
{
    for (CShape* s : shapes) {
        const SColor& c = s->GetColor();
        // Black is written as 0 without a search, and a negative search result becomes 0 too.
        int colour = 0;
        if (c.r != 0 || c.g != 0 || c.b != 0)
            colour = std::max(0, SColorTable::ClosestColor(12, c));
        s->WriteDXF(out, height, colour, layers);
    }
}

void CShape::WriteEPS(std::ofstream& out, const std::vector<CShape*>& shapes)
{
    if (shapes.empty())
        return;
    // A group states its members' values itself, so a list starting with one needs none first.
    bool force = !dynamic_cast<CGroupDisp*>(shapes.front());
    SColor colour = shapes.front()->GetColor();
    int width = shapes.front()->GetLineWidth(), style = shapes.front()->GetLineStyle();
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
        // A true result makes the next shape state its colour, width and dash again. A group
        // returns true because its nested walk ends by setting width 1 and a solid line, which no
        // longer match the values remembered here.
        force = s->WriteEPS(out);
    }
    out << "1 lw [] 0 setdash\n";
}

void CShape::WriteSHP(std::ofstream& out, const std::vector<CShape*>& shapes)
{
    // A key is written only when its value differs from the last one, so a reader must carry
    // values from shape to shape. The first shape gets all the keys, and so does a shape that
    // follows one whose WriteSHP returned true, as the containers do after their members have
    // written values of their own.
    bool force = true;
    SColor fg, bk;
    bool solid = false, drag = false, resize = false;
    int width = 0, style = 0, layer = 0;
    auto rgb = [&out](const char* key, const SColor& c) {
        out << key << " " << int(c.r) << " " << int(c.g) << " " << int(c.b) << "\n";
    };
    auto same = [](const SColor& a, const SColor& b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
    for (CShape* s : shapes) {
        // The assignment inside the call updates the remembered value together with the output;
        // the lines below work the same way.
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

// Members are cloned because each group deletes its own. The layer table pointer starts as null,
// since it is meant only for the time of a draw.
CGroupDisp::CGroupDisp(const CGroupDisp& g) : CShape(g)
{
    m_shapes.reserve(g.m_shapes.size());
    for (const CShape* s : g.m_shapes)
        m_shapes.push_back(s->Clone());
}

CGroupDisp& CGroupDisp::operator=(const CGroupDisp& g)
{
    // Without this test Clear would delete the very members that are to be cloned.
    if (this == &g)
        return *this;
    CShape::operator=(g);
    Clear();
    for (const CShape* s : g.m_shapes)
        m_shapes.push_back(s->Clone());
    return *this;
}

CGroupDisp::~CGroupDisp() { Clear(); }

// Defines a setter that hands the value to each member before storing it in the group. The
// member's setter is virtual, so a nested group passes it further down.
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
    // The pointer must not be null and must come from new, and no other owner may hold it: members
    // are used without a test and deleted by Clear.
    m_shapes.push_back(s);
    return GetCount() - 1;
}

void CGroupDisp::Insert(int index, CShape* s)
{
    // An index equal to the count is refused, so appending is left to Add and an empty group
    // accepts no insertion.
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
    // Later members move down by one index, so a loop that removes several must run from the end,
    // as in CPart::SetName.
    m_shapes.erase(m_shapes.begin() + index);
}

void CGroupDisp::Detach() { m_shapes.clear(); }

CShape* CGroupDisp::Clone() const { return new CGroupDisp(*this); }

// The middle of the bounding box, not the mean of the members' centres: many small shapes on one
// side do not pull it over.
CPt2D<double> CGroupDisp::Center() const
{
    const CRect<double> r = BoundingRect();
    return CPt2D<double>((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

CRect<double> CGroupDisp::BoundingRect() const
{
    // With no members this zero rectangle is the result, and Center then gives (0, 0).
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
    // The qualified name reaches the static list walker, which this class's own Draw would
    // otherwise hide. m_pLayers is null when no walker has lent a table, and then no member is
    // hidden by its layer.
    CShape::Draw(m_shapes, m_pLayers, dc, origin, sx, sy);
    return true;
}

// The incoming colour is ignored, because the walker works one out for each member.
void CGroupDisp::WriteDXF(std::ofstream& out, double height, int, const std::vector<SLayer>& layers)
{
    CShape::WriteDXF(out, m_shapes, layers, height);
}

bool CGroupDisp::WriteEPS(std::ofstream& out)
{
    CShape::WriteEPS(out, m_shapes);
    return true;
}

bool CGroupDisp::WriteContainerSHP(std::ofstream& out, const char* begin, const char* end)
{
    out << begin << "\n";
    CShape::WriteSHP(out, m_shapes);
    out << end << "\n";
    CShape::WriteSHP(out);
    return true;
}

bool CGroupDisp::WriteSHP(std::ofstream& out) { return WriteContainerSHP(out, "BEGIN_GROUP", "END_GROUP"); }

void CGroupDisp::WriteSVG(std::ofstream& out)
{
    for (CShape* s : m_shapes) s->WriteSVG(out);
}

// Any non-zero answer of a member is reported as a move, so a member's more specific mode does not
// reach the caller.
CShape::EMSMode CGroupDisp::HitTest(const CPt2D<double>& p, double tol)
{
    for (CShape* s : m_shapes)
        if (s->HitTest(p, tol) != 0)
            return MsMove;
    return MsIdle;
}

double CGroupDisp::SnapPoint(const CPt2D<double>& p, CPt2D<double>* out)
{
    // On equal distances the earlier member wins. With no members the largest double is returned
    // and the caller's point stays as it was.
    double best = std::numeric_limits<double>::max();
    for (CShape* s : m_shapes) {
        // Each member works on its own copy, so a farther one cannot overwrite the best point so
        // far.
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
    // Adding the rectangle before and after the change covers both the area the group leaves and
    // the one it enters.
    if (redraw) *redraw |= BoundingRect();
    if (*mode == 3) {
        const CPt2D<double> c = Center();
        // The turn is the pointer's direction from the centre now, minus its direction before. The
        // y difference is centre minus pointer: going from 10 right of the centre to 10 towards
        // smaller y gives atan2(10, 0) - atan2(0, 10), a turn of plus 90 degrees.
        Rotate(std::atan2(c.y - p.y, p.x - c.x) - std::atan2(c.y - prev.y, prev.x - c.x), c);
    } else {
        Offset(p - prev);
    }
    if (redraw) *redraw |= BoundingRect();
}

// ---------------------------------------------------------------------------------------------
// CColorbar

CColorbar::CColorbar() : m_Font(12, 70, 90, 400, "Times New Roman") {}

CColorbar::CColorbar(const CColorbar& c) : CGroupDisp(c), m_Font(c.m_Font) {}

CColorbar& CColorbar::operator=(const CColorbar& c)
{
    if (this == &c)
        return *this;
    CGroupDisp::operator=(c);
    m_Size = c.m_Size;
    m_nColorTable = c.m_nColorTable;
    m_fMin = c.m_fMin;
    m_fMax = c.m_fMax;
    m_Font = c.m_Font;
    return *this;
}

// A side of zero or less keeps its old value, so passing 0 for one side changes the other alone.
void CColorbar::SetSize(const CSize2D<int>& size)
{
    if (size.width > 0) m_Size.width = size.width;
    if (size.height > 0) m_Size.height = size.height;
}

void CColorbar::SetColorTable(int table)
{
    // A number above 13 is refused and the old table stays, while anything below -1 becomes -1,
    // which PrepareComponents shows as one patch in the background colour.
    if (table > 13)
        return;
    m_nColorTable = table < -1 ? -1 : table;
}

void CColorbar::SetLimit(float minimum, float maximum)
{
    m_fMin = minimum;
    m_fMax = maximum;
}

// Must be called after the settings change, since the setters do not touch the members. It deletes
// all members and builds patches, then labels, then the background.
void CColorbar::PrepareComponents()
{
    Clear();
    const int W = m_Size.width, H = m_Size.height;
    if (W <= 0 || H <= 0)
        return;
    // At most 64 patches, and none less than one unit high: a bar 200 high gets 64 patches of
    // 3.125, one 30 high gets 30 of 1.
    const int n = std::min(H, 64);
    if (m_nColorTable < 0) {
        CRectDisp* patch = new CRectDisp(CRect<double>(0, 0, W, H), m_Color, false);
        Add(patch);
        patch->SetSolidBK(true);
        patch->SetBKColor(m_BKColor);
    } else {
        const SColor* table = SColorTable::ppCT[m_nColorTable];
        for (int i = 1; i <= n; ++i) {
            // Spreads the table over the patches. With n = 64, patch 1 takes entry 0 and patch 64
            // takes int(63 * 255 / 64 + 0.5) = 251, so the index stays inside the table.
            const int e = static_cast<int>(float(i - 1) * 255.0f / float(n) + 0.5f);
            const SColor c = table ? table[e] : SColor(0, 0, 0);
            // Patch 1 has the largest y values, which is the bottom end: for H = 100 and n = 50 it
            // spans 98 to 100.
            const double top = (1 - double(i) / n) * H, bottom = (1 - double(i - 1) / n) * H;
            CRectDisp* patch = new CRectDisp(CRect<double>(0, top, W, bottom), c, false);
            Add(patch);
            patch->SetSolidBK(true);
        }
    }
    if (m_Font.nPointSize > 0) {
        // Leaves about three font heights per label: H = 200 and size 12 give k = 5, so i runs
        // from 0 to 6 and makes seven labels. For a low bar k is 0, the divisor k + 1 is still 1,
        // and just the two limits are shown.
        const int k = H / (3 * m_Font.nPointSize);
        for (int i = 0; i <= k + 1; ++i) {
            const float value = (m_fMax - m_fMin) * float(i) / float(k + 1) + m_fMin;
            char text[64];
            std::snprintf(text, sizeof text, "%.3g", double(value));
            Add(new CTextDisp(wxString::FromUTF8(text), CPt2D<double>(W + 5, (1 - double(i) / (k + 1)) * H), 0,
                              HorAlignLeft, VerAlignMiddle, m_Font, m_Color, false));
        }
    }
    // Measured once the labels exist, so the background reaches behind them too. It goes to the
    // front of the list to be drawn first, beneath the rest.
    CRectDisp* back = new CRectDisp(BoundingRect(), m_BKColor, false);
    back->SetSolidBK(true);
    m_shapes.insert(m_shapes.begin(), back);
}

CShape* CColorbar::Clone() const { return new CColorbar(*this); }

bool CColorbar::WriteSHP(std::ofstream& out) { return WriteContainerSHP(out, "BEGIN_COLORBAR", "END_COLORBAR"); }

// ---------------------------------------------------------------------------------------------
// CLegend

void CLegend::AddItem(const std::string& text, SColor textColour, const SFontInfo& font, bool showPoint,
                      SColor pointColour, int pointStyle, float pointSize, bool showLine, SColor lineColour,
                      int lineStyle, int lineWidth, bool showFill, SColor fillLineColour, bool fillSolid,
                      SColor fillColour)
{
    const CRect<double> before = BoundingRect();
    const CPt2D<double> t0(before.left, before.top);
    // Each call leaves the background at index 0, so in a filled legend this drops the old one
    // before a new one is made to size.
    if (!m_shapes.empty())
        Remove(0);

    // A row is added in the order text, fill, line, point, and the layout below relies on that
    // order to tell which samples belong to which text. The positions given here are provisional.
    Add(new CTextDisp(wxString::FromUTF8(text.c_str()), t0, 0, HorAlignCenter, VerAlignMiddle, font, textColour,
                      false));
    if (showFill) {
        CRectRotDisp* fill = new CRectRotDisp(CRectRot<double>(), fillLineColour, false);
        Add(fill);
        fill->SetLineWidth(0);
        fill->SetSolidBK(fillSolid);
        fill->SetBKColor(fillColour);
    }
    if (showLine) {
        CLineDisp* line = new CLineDisp(CLine2D<double>(), lineColour, false);
        Add(line);
        line->SetLineWidth(lineWidth);
        line->SetLineStyle(lineStyle);
    }
    if (showPoint) {
        CPtDisp* point = new CPtDisp(t0, pointStyle, pointSize, pointColour, false);
        Add(point);
        point->SetLineWidth(lineWidth);
    }

    // Layout of every row from the origin.
    double d = 0;
    for (const CShape* s : m_shapes)
        if (const CPtDisp* pt = dynamic_cast<const CPtDisp*>(s))
            if (double(pt->GetSize()) > d)
                d = 2 * double(pt->GetSize());
    // Samples normally take x from 0 to 44 and the text starts at 49. A larger d, such as 60,
    // moves the text to 65 and the point's centre to 30.
    const double x0 = d > 44 ? 5 + d : 49;
    const double px = d > 44 ? d / 2 : 22;
    double y = 0;
    for (size_t i = 0; i < m_shapes.size(); ++i) {
        CTextDisp* t = dynamic_cast<CTextDisp*>(m_shapes[i]);
        if (!t)
            continue;
        const CRect<double> r = t->BoundingRect();
        const double h = std::max(d, r.bottom - r.top);
        const double w = r.right - r.left;
        // The text is aligned by its centre, so adding half its width puts its left edge at x0 in
        // every row.
        t->SetRefPos(CPt2D<double>(x0 + w / 2, y + h / 2));
        // Steps over the row's optional samples. One that was not added simply fails its cast, so
        // in a row of text and point the point is found right after the text.
        size_t look = i + 1;
        if (look < m_shapes.size())
            if (CRectRotDisp* f = dynamic_cast<CRectRotDisp*>(m_shapes[look])) {
                // Centred on the sample column: 26.4 wide around 22 spans 8.8 to 35.2, and the
                // height leaves a gap to the neighbouring rows.
                f->m_RectRot = CRectRot<double>(22, y + h / 2, 26.4, 0.6 * h, 0);
                ++look;
            }
        if (look < m_shapes.size())
            if (CLineDisp* l = dynamic_cast<CLineDisp*>(m_shapes[look])) {
                l->m_Line = CLine2D<double>(0, y + h / 2, 44, y + h / 2);
                ++look;
            }
        if (look < m_shapes.size())
            if (CPtDisp* p = dynamic_cast<CPtDisp*>(m_shapes[look])) {
                p->SetPoint(CPt2D<double>(px, y + h / 2));
                ++look;
            }
        // The loop's own increment then lands on the next text: with a text at 0 and three samples
        // look is 4, i becomes 3 and then 4.
        i = look - 1;
        y += h + 5;
    }

    CRect<double> r = BoundingRect();
    r.left -= 5;
    r.top -= 5;
    r.right += 5;
    r.bottom += 5;
    CRectRotDisp* back = new CRectRotDisp(
        CRectRot<double>((r.left + r.right) / 2, (r.top + r.bottom) / 2, r.right - r.left, r.bottom - r.top, 0),
        textColour, false, 10);
    back->SetSolidBK(true);
    back->SetBKColor(m_BKColor);
    back->SetLineWidth(0);
    m_shapes.insert(m_shapes.begin(), back);
    // Comes after the background is inserted, so that it moves together with the rows.
    Offset(t0);
}

CShape* CLegend::Clone() const { return new CLegend(*this); }

bool CLegend::WriteSHP(std::ofstream& out) { return WriteContainerSHP(out, "BEGIN_LEGEND", "END_LEGEND"); }

// ---------------------------------------------------------------------------------------------
// CPart

namespace {

bool IsMark(const CShape* s) { return s->GetInfo() == "MARK"; }

}  // namespace

// Marks and texts keep their layers, which have setters of their own. A text that is also a mark
// is reached by both of those.
void CPart::SetLayer(int layer)
{
    for (CShape* s : m_shapes)
        if (!IsMark(s) && !dynamic_cast<CTextDisp*>(s))
            s->SetLayer(layer);
    CShape::SetLayer(layer);
}

void CPart::SetMark(int index)
{
    // An invalid index yields null and is ignored. IsMark compares the whole info text, so giving
    // the shape another text later makes it an ordinary member again.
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

// If the part has texts, the first takes the name and the others are deleted. Otherwise a new text
// is fitted into the smallest box around the outline. With neither a text nor a region, or when no
// box is found, nothing changes.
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
        // The remaining text moves to the mean of all the text positions: (0, 0) and (10, 4) give
        // (5, 2).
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
    // The size is 0.7 of the box height, reduced if one point size per character would exceed the
    // width. A box 100 by 40 gives 28; eight characters would need 224, so it becomes int(100 / 8)
    // = 12. The test on chars keeps an empty name from dividing by zero.
    f.nPointSize = static_cast<int>(0.7 * size.height);
    const int chars = static_cast<int>(name.length());
    if (chars > 0 && double(f.nPointSize) * chars > size.width)
        f.nPointSize = static_cast<int>(size.width / chars);
    const SColor bk = ring->GetBKColor();
    // Brightness of the region's background, which picks a contrasting text colour: pure red gives
    // about 76 and white text, pure green about 150 and black text.
    const float grey = 0.299f * bk.r + 0.587f * bk.g + 0.114f * bk.b;
    const SColor colour = grey < 128 ? SColor(255, 255, 255) : SColor(0, 0, 0);
    Add(new CTextDisp(name, c, angle, HorAlignCenter, VerAlignMiddle, f, colour, false));
}

wxString CPart::GetName() const
{
    // Texts are joined in member order without a separator, so "A" and "1" give "A1".
    wxString name;
    for (const CShape* s : m_shapes)
        if (const CTextDisp* t = dynamic_cast<const CTextDisp*>(s))
            name += t->GetText();
    return name;
}

double CPart::GetArea() const
{
    // Only member 0 is taken as the outline here, in PtIn, GetRing and HitTest, while SetName
    // searches for the first region. With no members, or another type in that place, the area is
    // 0.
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

// On screen the region stands for the outline, so closed polylines and other unmarked shapes it
// was made of are left out; marks, texts and open polylines are shown. The DXF, EPS and SVG
// writers choose the other way round: they skip the region and write the shapes.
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
    // Holds borrowed pointers for this one call; the members still belong to the part.
    std::vector<CShape*> shown;
    for (CShape* s : m_shapes)
        if (IsShown(s)) shown.push_back(s);
    CShape::Draw(shown, m_pLayers, dc, origin, sx, sy);
    return true;
}

// All members get the one colour passed in for the part, whereas a plain group lets the walker
// choose a colour for each.
void CPart::WriteDXF(std::ofstream& out, double height, int colour, const std::vector<SLayer>& layers)
{
    for (size_t i = m_shapes.size(); i-- > 0;)
        if (!dynamic_cast<CRingDisp*>(m_shapes[i]))
            m_shapes[i]->WriteDXF(out, height, colour, layers);
}

// Members are written directly, so their own colours, widths and styles are not stated. The false
// result makes the walker go on comparing with the part's values.
bool CPart::WriteEPS(std::ofstream& out)
{
    for (CShape* s : m_shapes)
        if (!dynamic_cast<CRingDisp*>(s)) s->WriteEPS(out);
    return false;
}

// Here the region is written too, since the whole member list goes through the shared container
// writer.
bool CPart::WriteSHP(std::ofstream& out) { return WriteContainerSHP(out, "BEGIN_PART", "END_PART"); }

void CPart::WriteSVG(std::ofstream& out)
{
    for (size_t i = m_shapes.size(); i-- > 0;)
        if (!dynamic_cast<CRingDisp*>(m_shapes[i]))
            m_shapes[i]->WriteSVG(out);
}

// Only the region counts, so a click on a mark or text lying outside it does not pick the part.
CShape::EMSMode CPart::HitTest(const CPt2D<double>& p, double tol)
{
    CRingDisp* ring = m_shapes.empty() ? nullptr : dynamic_cast<CRingDisp*>(m_shapes[0]);
    if (!ring)
        return MsIdle;
    return ring->HitTest(p, tol) != 0 ? MsMove : MsIdle;
}

}  // namespace QOR
