/*
 * Keeps the ordered list of overlay shapes of one drawing, owns them, and passes drawing, mouse
 * and key events on to them. List order matters: glDraw paints from the first shape to the last,
 * while hit tests run from the last to the first, so the shape painted last is found first. Mouse
 * events pass through MouseFrame, which turns pixels into canvas units and applies snapping or the
 * grid before a shape sees the point; CalcROI turns the changed canvas area back into pixels to
 * repaint. The selection is an index into the list and is mirrored in an optional property dialog,
 * so code that deletes a shape must release it from the dialog first.
 */
#include "Shape/DispMgr.h"
#include "Shape/ArcDisp.h"
#include "Shape/DlgShape.h"
#include "Shape/GroupDisp.h"
#include "Shape/LineDisp.h"
#include "Shape/NCSplDisp.h"
#include "Shape/PtDisp.h"
#include "Shape/RectDisp.h"
#include "Shape/RingDisp.h"
#include "Shape/Ruler.h"

#include <wx/dc.h>
#include <wx/defs.h>

#include <algorithm>
#include <cmath>

namespace QOR {

namespace {

// Half away from zero, as the integer getters and the grid promise.
int RoundHalfAway(double v)
{
    // 2.5 becomes 3 and -2.5 becomes -3; a plain cast would truncate both towards zero.
    return static_cast<int>(std::lround(v));
}

// Needs g > 0, which ForceToGrid checks before calling. With g = 5, 13 gives 2.6, rounds to 3 and
// returns 15; 12 returns 10.
double SnapToGrid(double c, double g)
{
    return std::round(c / g) * g;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and copying

CDispMgr::CDispMgr(const CDispMgr& other)
{
    CopyFrom(other);
}

// The dialog pointer is not copied: a dialog attached here stays with this manager and is pointed
// at the new selection at the end.
CDispMgr& CDispMgr::operator=(const CDispMgr& other)
{
    // Without this test, Clear would delete the very shapes that are about to be cloned.
    if (this == &other)
        return *this;
    Clear(-1);
    CopyFrom(other);
    DlgShowSel();
    return *this;
}

// The shapes go first, while DlgRelease can still reach the dialog; then the dialog loses its
// pointer to this manager, which would otherwise dangle.
CDispMgr::~CDispMgr()
{
    DeleteAll();
    if (m_pDlg)
        m_pDlg->SetManager(nullptr);
}

// Appends clones to the list without clearing it, so the caller must start with an empty one, as
// the constructor and operator= do. Shapes that depend on an image are left out, so the copy can
// hold fewer shapes than the source.
void CDispMgr::CopyFrom(const CDispMgr& other)
{
    m_dCanvWidth = other.m_dCanvWidth;
    m_dCanvHeight = other.m_dCanvHeight;
    m_CanvColor = other.m_CanvColor;
    m_dGridSize = other.m_dGridSize;
    m_bSnap = other.m_bSnap;
    m_bSnapValid = other.m_bSnapValid;
    m_SnapPt = other.m_SnapPt;
    m_nSel = other.m_nSel;
    m_Layers = other.m_Layers;
    m_Shapes.reserve(other.m_Shapes.size());
    for (const CShape* s : other.m_Shapes)
        if (!CShape::DependOnImage(s))
            m_Shapes.push_back(s->Clone());
}

// Leaves m_nSel as it is; Clear resets it afterwards. The dialog lets go of a shape before the
// delete, since it may be showing that one.
void CDispMgr::DeleteAll()
{
    for (CShape* s : m_Shapes) {
        DlgRelease(s);
        delete s;
    }
    m_Shapes.clear();
}

// Exchanges pointers, so no shape is cloned or deleted. The dialogs stay with their managers, and
// each has to be pointed at the selection its manager now holds.
void CDispMgr::Swap(CDispMgr& other)
{
    std::swap(m_nSel, other.m_nSel);
    std::swap(m_dCanvWidth, other.m_dCanvWidth);
    std::swap(m_dCanvHeight, other.m_dCanvHeight);
    std::swap(m_CanvColor, other.m_CanvColor);
    m_Shapes.swap(other.m_Shapes);
    m_Layers.swap(other.m_Layers);
    DlgShowSel();
    other.DlgShowSel();
}

// Takes clones of the shapes alone: layers, canvas size and selection stay as they are. Unlike
// CopyFrom, it also takes shapes that depend on an image.
void CDispMgr::Append(const CDispMgr& other)
{
    // Appending a manager to itself must not walk the list it grows.
    const size_t count = other.m_Shapes.size();
    // Indexing is needed as well as the fixed count: in a self-append push_back may reallocate the
    // vector, which would invalidate iterators.
    for (size_t i = 0; i < count; ++i)
        m_Shapes.push_back(other.m_Shapes[i]->Clone());
}

// Moves ownership without cloning, so pointers to the shapes stay valid. The source list must be
// emptied, or both managers would delete the same shapes.
void CDispMgr::Transfer(CDispMgr* other)
{
    if (!other || other == this)
        return;
    m_Shapes.insert(m_Shapes.end(), other->m_Shapes.begin(), other->m_Shapes.end());
    other->m_Shapes.clear();
    // The source's dialog may still show a shape that now belongs to this manager.
    other->DlgShowSel();
}

// ---------------------------------------------------------------------------------------------
// Shape list

int CDispMgr::Add(CShape* shape)
{
    m_Shapes.push_back(shape);
    return GetCount() - 1;
}

// An index equal to the count is allowed and appends. Outside 0 to count the shape is neither
// stored nor deleted. The selection index is not shifted.
void CDispMgr::Insert(int index, CShape* shape)
{
    if (index < 0 || index > GetCount())
        return;
    m_Shapes.insert(m_Shapes.begin() + index, shape);
}

// Takes ownership of the new shape if the index is valid; otherwise the new shape is neither
// stored nor deleted.
void CDispMgr::Replace(int index, CShape* shape)
{
    if (!ValidIndex(index))
        return;
    DlgRelease(m_Shapes[size_t(index)]);
    delete m_Shapes[size_t(index)];
    m_Shapes[size_t(index)] = shape;
    // The dialog must not keep the deleted shape.
    if (index == m_nSel)
        DlgShowSel();
}

// The low-level removal: later shapes move down by one, but m_nSel is not adjusted. Clear with an
// index does that as well.
void CDispMgr::Remove(int index)
{
    if (!ValidIndex(index))
        return;
    DlgRelease(m_Shapes[size_t(index)]);
    delete m_Shapes[size_t(index)];
    m_Shapes.erase(m_Shapes.begin() + index);
    // The selection index stays; the dialog must not keep the deleted shape.
    if (index == m_nSel)
        DlgShowSel();
}

// An index of 0 or more removes that shape. -1 deletes all shapes and the layer table, -2 all
// shapes but not the layers, and -3 just the shapes that do not depend on an image. Other values
// do nothing.
void CDispMgr::Clear(int mode)
{
    if (mode < -3 || mode >= GetCount())
        return;
    if (mode >= 0) {
        Remove(mode);
        // The selected shape has moved down one place, so the index follows it: removing 1 while 3
        // is selected leaves 2. The dialog needs no call, as it is still the same shape.
        if (mode < m_nSel) {
            --m_nSel;
        } else if (mode == m_nSel) {
            // Removing the selected last shape selects its predecessor; if it was the sole shape,
            // the count is 0 and the selection becomes -1. Otherwise the index now names the shape
            // that followed.
            if (m_nSel >= GetCount())
                m_nSel = GetCount() - 1;
            DlgShowSel();
        }
    } else {
        // The survivors are gathered in a second vector, in their old order, so nothing is erased
        // from the list while it is being walked.
        if (mode == -3) {
            std::vector<CShape*> kept;
            for (CShape* s : m_Shapes) {
                if (CShape::DependOnImage(s)) {
                    kept.push_back(s);
                } else {
                    DlgRelease(s);
                    delete s;
                }
            }
            m_Shapes.swap(kept);
        } else {
            DeleteAll();
            if (mode == -1)
                m_Layers.clear();
        }
        m_nSel = -1;
        DlgShowSel();
    }
    // The snap point may have come from a shape that is now gone, so it must be found again by the
    // next mouse move.
    m_bSnapValid = false;
}

// Front means the start of the list: glDraw paints this shape first and hit tests reach it last.
// Index 0 is already there, so it is turned away along with bad indices.
void CDispMgr::MoveToFront(int index)
{
    if (index <= 0 || index >= GetCount())
        return;
    CShape* s = m_Shapes[size_t(index)];
    m_Shapes.erase(m_Shapes.begin() + index);
    m_Shapes.insert(m_Shapes.begin(), s);
    if (m_nSel == index)
        m_nSel = 0;
}

// The opposite move: at the end of the list the shape is painted last by glDraw and is hit first.
void CDispMgr::MoveToBack(int index)
{
    if (index < 0 || index >= GetCount() - 1)
        return;
    CShape* s = m_Shapes[size_t(index)];
    m_Shapes.erase(m_Shapes.begin() + index);
    m_Shapes.push_back(s);
    if (m_nSel == index)
        m_nSel = GetCount() - 1;
}

// Members join in the order of the indices, not of the list. With shapes A, B, C, D and indices
// {3, 1}, D is added before B, the list becomes A, C, group, and index 2 is selected.
void CDispMgr::Group(const std::vector<int>& indices)
{
    int valid = 0;
    for (int i : indices)
        valid += ValidIndex(i) ? 1 : 0;
    if (valid < 2)
        return;
    CGroupDisp* group = new CGroupDisp();
    group->SetProperty(SColor(0, 0, 0), SColor(0, 0, 0), false, 1, 0, true, 0);
    // The qualified names call the base versions directly, bypassing an override in CGroupDisp.
    group->CShape::EnableDrag(true);
    group->CShape::EnableMove(true);
    group->CShape::EnableRotate(true);
    for (int i : indices) {
        // A repeated index finds its slot already emptied.
        if (!ValidIndex(i) || !m_Shapes[size_t(i)])
            continue;
        group->Add(m_Shapes[size_t(i)]);
        // The slot is emptied, not erased, so the remaining indices still name the right shapes.
        // The empty slots go in one pass after the loop.
        m_Shapes[size_t(i)] = nullptr;
    }
    m_Shapes.erase(std::remove(m_Shapes.begin(), m_Shapes.end(), nullptr), m_Shapes.end());
    m_Shapes.push_back(group);
    m_nSel = GetCount() - 1;
    DlgShowSel();
}

// Puts the members at the end of the list and selects the last one. Shapes that are not groups are
// left alone.
void CDispMgr::Ungroup(int index)
{
    if (!ValidIndex(index))
        return;
    CGroupDisp* group = dynamic_cast<CGroupDisp*>(m_Shapes[size_t(index)]);
    if (!group)
        return;
    m_Shapes.erase(m_Shapes.begin() + index);
    // Rings of a CPart are not handed back as shapes. The loop runs backwards, so a removal does
    // not shift the members still to be checked.
    if (dynamic_cast<CPart*>(group)) {
        for (int i = group->GetCount() - 1; i >= 0; --i)
            if (dynamic_cast<CRingDisp*>(group->GetPtr(i)))
                group->Remove(i);
    }
    for (CShape* member : group->Members())
        m_Shapes.push_back(member);
    // The members now belong to m_Shapes, so the group has to let go of them before it is deleted.
    group->Detach();
    DlgRelease(group);
    delete group;
    m_nSel = GetCount() - 1;
    DlgShowSel();
}

void CDispMgr::DupSel()
{
    const CShape* sel = GetSelPtr();
    if (!sel)
        return;
    // A grid size of zero or less counts as no grid.
    const double g = m_dGridSize > 0 ? m_dGridSize : 0;
    // The copy is shifted by 5% of the canvas so that it does not cover the original. On a 640 x
    // 480 canvas this is (32, 24); a grid of 10 cuts it to (30, 20), so a shape on the grid stays
    // on it.
    double dx = 0.05 * m_dCanvWidth, dy = 0.05 * m_dCanvHeight;
    if (g > 0) {
        dx = std::trunc(dx / g) * g;
        dy = std::trunc(dy / g) * g;
    }
    // A coarse grid can cut the shift to zero: 32 with a grid of 50 truncates to 0, and one full
    // grid step of 50 is used instead. Without a grid the minimum is 1.
    if (dx < 1)
        dx = std::max(g, 1.0);
    if (dy < 1)
        dy = std::max(g, 1.0);
    CShape* copy = sel->Clone();
    copy->Offset(CPt2D<double>(dx, dy));
    m_Shapes.push_back(copy);
    m_nSel = GetCount() - 1;
    DlgShowSel();
}

const CShape* CDispMgr::GetPtr(int index) const
{
    return ValidIndex(index) ? m_Shapes[size_t(index)] : nullptr;
}

CShape* CDispMgr::GetPtr(int index)
{
    return ValidIndex(index) ? m_Shapes[size_t(index)] : nullptr;
}

// An index outside the list clears the selection rather than keeping the old one.
void CDispMgr::SetSel(int index)
{
    m_nSel = ValidIndex(index) ? index : -1;
    DlgShowSel();
}

// Passing null detaches. A different dialog attached before is cleared first, so that it keeps
// neither a shape nor a manager it no longer serves.
void CDispMgr::AttachDlg(Dlg_Shape* dlg)
{
    if (m_pDlg && m_pDlg != dlg) {
        m_pDlg->SetShape(nullptr);
        m_pDlg->SetManager(nullptr);
    }
    m_pDlg = dlg;
    if (m_pDlg)
        m_pDlg->SetManager(this);
    DlgShowSel();
}

// Every path that changes or deletes the selected shape comes through these, so the property
// dialog never holds a deleted shape.
void CDispMgr::DlgShowSel()
{
    if (m_pDlg)
        m_pDlg->SetShape(GetSelPtr());
}

// For a shape that stays selected while its values change, as in a drag or a key move; DlgShowSel
// is for a change of the shape itself.
void CDispMgr::DlgUpdate()
{
    if (m_pDlg)
        m_pDlg->UpdateData();
}

// Must run before the delete. It compares addresses, so it does nothing when the dialog shows
// another shape.
void CDispMgr::DlgRelease(const CShape* shape)
{
    if (m_pDlg && m_pDlg->GetShape() == shape)
        m_pDlg->SetShape(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Whole drawing, canvas, grid and layers

void CDispMgr::EnableDrag(bool on)
{
    for (CShape* s : m_Shapes)
        s->EnableDrag(on);
}

void CDispMgr::Offset(const CPt2D<double>& v)
{
    for (CShape* s : m_Shapes)
        s->Offset(v);
}

// Scales about the canvas origin, so positions grow with sizes: with sx = 2, a shape at x = 10
// moves to 20.
void CDispMgr::Rescale(double sx, double sy)
{
    for (CShape* s : m_Shapes)
        s->Rescale(sx, sy, CPt2D<double>(0, 0));
}

CRect<double> CDispMgr::BoundingRect() const
{
    CRect<double> r(0, 0, 0, 0);
    for (const CShape* s : m_Shapes) {
        const CRect<double> b = s->BoundingRect();
        r.left = std::min(r.left, b.left);
        r.top = std::min(r.top, b.top);
        r.right = std::max(r.right, b.right);
        r.bottom = std::max(r.bottom, b.bottom);
    }
    return r;
}

void CDispMgr::SetCanvSize(int width, int height)
{
    SetCanvSize(double(width), double(height));
}

// Negative sizes and NaN become 0. With a zero side the drawing and mouse methods return early,
// which keeps them from dividing by it.
void CDispMgr::SetCanvSize(double width, double height)
{
    m_dCanvWidth = width > 0 ? width : 0;
    m_dCanvHeight = height > 0 ? height : 0;
}

void CDispMgr::SetLayerTable(const SLayer* layers, int count)
{
    // The table is built aside and then swapped in, so layers may point into the present table.
    // Null or a count of zero or less leaves an empty table.
    std::vector<SLayer> table;
    if (layers && count > 0)
        table.assign(layers, layers + count);
    m_Layers.swap(table);
}

void CDispMgr::ForceToGrid(CPt2D<double>* p) const
{
    // Written as a negated comparison so that a NaN grid size is turned away too, along with zero
    // and negative ones.
    if (!p || !(m_dGridSize > 0))
        return;
    p->x = SnapToGrid(p->x, m_dGridSize);
    p->y = SnapToGrid(p->y, m_dGridSize);
}

// ---------------------------------------------------------------------------------------------
// Texts and information

int CDispMgr::AddText(const wxString& text)
{
    return AddText(text, CPt2D<double>(5, 5), 0, HorAlignLeft, VerAlignTop, SColor(50, 250, 50), true);
}

int CDispMgr::AddText(const wxString& text, const CPt2D<double>& pos, double angle, EHorAlign h, EVerAlign v,
                      const SColor& colour, bool drag)
{
    // The font follows the canvas height with a floor of 5: a height of 480 gives 16, a height of
    // 90 gives 5 instead of 3.
    const int size = static_cast<int>(std::max(m_dCanvHeight / 30, 5.0));
    return AddText(text, pos, angle, h, v, SFontInfo(size, 70, 90, 400, "Times New Roman"), colour, drag);
}

int CDispMgr::AddText(const wxString& text, const CPt2D<double>& pos, double angle, EHorAlign h, EVerAlign v,
                      const SFontInfo& font, const SColor& colour, bool drag)
{
    return Add(new CTextDisp(text, pos, angle, h, v, font, colour, drag));
}

wxString CDispMgr::GetInfo(int index) const
{
    const CShape* s = GetPtr(index);
    return s ? s->GetInfo() : wxString();
}

void CDispMgr::SetInfo(int index, const wxString& text)
{
    if (CShape* s = GetPtr(index))
        s->SetInfo(text, static_cast<int>(std::max(m_dCanvHeight / 40, 5.0)));
}

// For a group, joins the texts of its direct members without a separator; groups nested inside are
// not searched. Returns false for a bad index, a shape without text and an empty text alike, and
// out is then empty.
bool CDispMgr::GetText(int index, wxString* out) const
{
    if (!out)
        return false;
    out->clear();
    const CShape* s = GetPtr(index);
    if (const CGroupDisp* g = dynamic_cast<const CGroupDisp*>(s)) {
        for (const CShape* m : g->Members())
            if (const CTextDisp* t = dynamic_cast<const CTextDisp*>(m))
                *out += t->GetText();
    } else if (const CTextDisp* t = dynamic_cast<const CTextDisp*>(s)) {
        *out = t->GetText();
    }
    return !out->empty();
}

// ---------------------------------------------------------------------------------------------
// Typed getters

bool CDispMgr::GetPoint(int index, CPt2D<int>* out) const
{
    // GetPtr returns null for a bad index and dynamic_cast passes null through, so one test covers
    // both a bad index and a wrong type. The other typed getters rely on this too; on failure they
    // leave out untouched.
    const CPtDisp* s = dynamic_cast<const CPtDisp*>(GetPtr(index));
    if (!s || !out)
        return false;
    *out = CPt2D<int>(RoundHalfAway(s->GetPoint().x), RoundHalfAway(s->GetPoint().y));
    return true;
}

bool CDispMgr::GetPoint(int index, CPt2D<double>* out) const
{
    const CPtDisp* s = dynamic_cast<const CPtDisp*>(GetPtr(index));
    if (!s || !out)
        return false;
    *out = s->GetPoint();
    return true;
}

bool CDispMgr::GetLine(int index, CLine2D<double>* out) const
{
    const CLineDisp* s = dynamic_cast<const CLineDisp*>(GetPtr(index));
    if (!s || !out)
        return false;
    *out = s->m_Line;
    return true;
}

bool CDispMgr::GetRect(int index, CRect<int>* out) const
{
    const CRectDisp* s = dynamic_cast<const CRectDisp*>(GetPtr(index));
    if (!s || !out)
        return false;
    // The conversion to integers is left to the shape, unlike in GetPoint, which rounds here.
    s->GetRect(out);
    return true;
}

bool CDispMgr::GetRect(int index, CRect<double>* out) const
{
    const CRectDisp* s = dynamic_cast<const CRectDisp*>(GetPtr(index));
    if (!s || !out)
        return false;
    *out = s->m_Rect;
    return true;
}

bool CDispMgr::GetFan(int index, CFan<double>* out) const
{
    const CFanDisp* s = dynamic_cast<const CFanDisp*>(GetPtr(index));
    if (!s || !out)
        return false;
    *out = s->GetFan();
    return true;
}

bool CDispMgr::GetCircle(int index, CCircle<double>* out) const
{
    const CCircleDisp* s = dynamic_cast<const CCircleDisp*>(GetPtr(index));
    if (!s || !out)
        return false;
    *out = s->GetCircle();
    return true;
}

bool CDispMgr::GetPolygon(int index, CPoly2D<double>* out) const
{
    const CPolyDisp* s = dynamic_cast<const CPolyDisp*>(GetPtr(index));
    if (!s || !out)
        return false;
    *out = s->GetPolygon();
    return true;
}

bool CDispMgr::GetRing(int index, CRing2D<double>* out) const
{
    const CRingDisp* s = dynamic_cast<const CRingDisp*>(GetPtr(index));
    if (!s || !out)
        return false;
    *out = s->GetRing();
    return true;
}

bool CDispMgr::GetNCSpl(int index, CNCSpl<double>* out) const
{
    const CNCSplDisp* s = dynamic_cast<const CNCSplDisp*>(GetPtr(index));
    if (!s || !out)
        return false;
    *out = s->GetSpline();
    return true;
}

// Collects the closed polygons of the list and of its groups, one level deep, into parallel
// vectors. In a group the first closed polygon is marked outer and later ones are not; a polygon
// outside a group is outer. A group with closed A and B followed by a lone C gives true, false,
// true.
int CDispMgr::GetClosedPy(std::vector<CPolyDisp*>* polys, std::vector<bool>* outer, std::vector<CShape**>* slots)
{
    if (!polys || !outer)
        return 0;
    polys->clear();
    outer->clear();
    if (slots)
        slots->clear();
    // Callers pass just slots that a dynamic_cast has already proved to hold a CPolyDisp, which
    // the static_cast relies on. A slot is the address of a list element, so it goes stale once
    // that list grows or shrinks.
    auto collect = [&](CShape** slot, bool isOuter) {
        polys->push_back(static_cast<CPolyDisp*>(*slot));
        outer->push_back(isOuter);
        if (slots)
            slots->push_back(slot);
    };
    for (CShape*& s : m_Shapes) {
        if (CGroupDisp* g = dynamic_cast<CGroupDisp*>(s)) {
            bool first = true;
            // The members' slots: the group's own list, reached through its member vector.
            std::vector<CShape*>& members = const_cast<std::vector<CShape*>&>(g->Members());
            for (CShape*& m : members) {
                const CPolyDisp* p = dynamic_cast<const CPolyDisp*>(m);
                if (p && p->IsClosed()) {
                    collect(&m, first);
                    first = false;
                }
            }
        } else if (const CPolyDisp* p = dynamic_cast<const CPolyDisp*>(s); p && p->IsClosed()) {
            collect(&s, true);
        }
    }
    return static_cast<int>(polys->size());
}

// ---------------------------------------------------------------------------------------------
// Builders

int CDispMgr::SetColorbar(int x, int h, int table, float minimum, float maximum)
{
    // Sizes follow the view height: h = 600 gives a bar 540 high and 18 wide with font size 20.
    const int barHeight = h < 10 ? 9 : static_cast<int>(0.9 * h);
    const int fontSize = h < 180 ? 5 : h / 30;
    // A table number outside 0 to 13 falls back to 0.
    const int colourTable = (table >= 0 && table <= 13) ? table : 0;
    const int barWidth = barHeight / 30;

    // The first colour bar in the list is reused, so repeated calls update one bar instead of
    // stacking new ones.
    CColorbar* bar = nullptr;
    for (CShape* s : m_Shapes)
        if ((bar = dynamic_cast<CColorbar*>(s)) != nullptr)
            break;
    const bool isNew = bar == nullptr;
    if (isNew)
        bar = new CColorbar();
    bar->Clear();
    bar->SetColor(SColor(0, 0, 0));
    bar->SetBKColor(SColor(255, 255, 255));
    bar->EnableRotate(false);
    bar->SetFontSize(fontSize);
    bar->SetColorTable(colourTable);
    bar->SetLimit(minimum, maximum);
    bar->SetSize(CSize2D<int>(barWidth, barHeight));
    bar->PrepareComponents();
    // The box is measured after the size is set and PrepareComponents has run, since the shift
    // depends on it. The bar's centre goes to half the box width left of x and to half of h; a box
    // 40 wide with x = 100 is centred at 80.
    const CRect<double> b = bar->BoundingRect();
    const int half = static_cast<int>(b.right - b.left) / 2;
    const CPt2D<double> c = bar->Center();
    bar->Offset(CPt2D<double>(x - half - c.x, 0.5 * h - c.y));
    if (isNew)
        m_Shapes.push_back(bar);
    return GetCount() - 1;
}

// Like the other Create methods, adds a shape to be placed with the mouse. OnLBDown and OnLBUp
// feed it points while its mode is MsCreate, and CancelCreate can drop it until then.
int CDispMgr::CreatePoint(wxWindow* w, int cmdId, const SColor& c)
{
    return Add(new CPtDisp(w, cmdId, c));
}

int CDispMgr::CreateLine(wxWindow* w, int cmdId, const SColor& c)
{
    return Add(new CLineDisp(w, cmdId, c));
}

int CDispMgr::CreateRect(wxWindow* w, int cmdId, const SColor& c)
{
    return Add(new CRectDisp(w, cmdId, c));
}

int CDispMgr::CreateFan(wxWindow* w, int cmdId, const SColor& c)
{
    return Add(new CFanDisp(w, cmdId, c));
}

int CDispMgr::CreateCircle(wxWindow* w, int cmdId, const SColor& c)
{
    return Add(new CCircleDisp(w, cmdId, c));
}

int CDispMgr::CreateNCSpl(wxWindow* w, int cmdId, const SColor& c)
{
    return Add(new CNCSplDisp(w, cmdId, c));
}

int CDispMgr::CreatePolygon(wxWindow* w, int cmdId, const SColor& c, bool closed, CPolyDisp::ECreateMode mode)
{
    return Add(new CPolyDisp(w, cmdId, c, closed, mode));
}

// Works just while the shape is still being created; a finished one is refused and kept.
bool CDispMgr::CancelCreate(int index)
{
    const CShape* s = GetPtr(index);
    if (!s || s->GetMSMode() != CShape::MsCreate)
        return false;
    // Deselecting first means that Clear finds no selection to move to a neighbour, so nothing is
    // selected afterwards.
    SetSel(-1);
    Clear(index);
    return true;
}

// The coordinates are widened to double, as the shape stores doubles whatever T the caller uses.
template <class T>
int CDispMgr::AddPoint(const CPt2D<T>& p, unsigned char style, float size, const SColor& c, bool drag)
{
    return Add(new CPtDisp(CPt2D<double>(double(p.x), double(p.y)), style, size, c, drag));
}

template <class T>
int CDispMgr::AddLine(const CLine2D<T>& l, const SColor& c, bool drag)
{
    return Add(new CLineDisp(l, c, drag));
}

template <class T>
int CDispMgr::AddArrow(const CLine2D<T>& l, const SColor& c, bool drag)
{
    CLineDisp* line = new CLineDisp(l, c, drag);
    line->m_bEndArrow = true;
    return Add(line);
}

int CDispMgr::AddRuler(const CLine2D<double>& l, const SColor& c, bool drag)
{
    CRuler* ruler = new CRuler(l, c, drag);
    ruler->SetLabels(true);
    ruler->SetUnit(10);
    return Add(ruler);
}

template <class T>
int CDispMgr::AddRect(const CRect<T>& r, const SColor& c, bool drag)
{
    return Add(new CRectDisp(r, c, drag));
}

template <class T>
int CDispMgr::AddRectRot(const CRectRot<T>& r, const SColor& c, bool drag)
{
    return Add(new CRectRotDisp(r, c, drag));
}

int CDispMgr::AddGridRuler(const CRectRot<double>& r, const SColor& c, bool drag)
{
    CGridRuler* ruler = new CGridRuler(r, c, drag);
    ruler->SetLabels(true);
    ruler->SetUnit(10);
    return Add(ruler);
}

int CDispMgr::AddFan(const CFan<double>& f, const SColor& c, bool drag)
{
    return Add(new CFanDisp(f, c, drag));
}

int CDispMgr::AddProtractor(const CFan<double>& f, const SColor& c, bool drag)
{
    return Add(new CProtractor(f, c, drag));
}

int CDispMgr::AddCircle(const CCircle<double>& circle, const SColor& c, bool drag)
{
    return Add(new CCircleDisp(circle, c, drag));
}

int CDispMgr::AddEllipse(const CEllipse<double>& e, const SColor& c, bool drag)
{
    return Add(new CEllipseDisp(e, c, drag));
}

template <class T>
int CDispMgr::AddPolygon(const CPoly2D<T>& poly, bool closed, const SColor& c, bool drag)
{
    // The vertices are copied into a new vector of doubles, so the shape does not depend on the
    // caller's polygon.
    std::vector<CPt2D<double>> pts;
    pts.reserve(poly.VtxVec().size());
    for (const CPt2D<T>& p : poly.VtxVec())
        pts.emplace_back(double(p.x), double(p.y));
    return Add(new CPolyDisp(pts, closed, c, drag));
}

template <class T>
int CDispMgr::AddRing(const CRing2D<T>& ring, const SColor& c, bool drag)
{
    return Add(new CRingDisp(ring, c, drag));
}

int CDispMgr::AddNCSpl(const CNCSpl<double>& spl, const SColor& c, bool drag)
{
    CNCSplDisp* s = new CNCSplDisp(spl, c, drag, false, false, 30);
    return Add(s);
}

// The template bodies are in this source file, so other source files can link just to the types
// instantiated here. A call with a new T needs a line of its own in this list.
template int CDispMgr::AddPoint<int>(const CPt2D<int>&, unsigned char, float, const SColor&, bool);
template int CDispMgr::AddPoint<double>(const CPt2D<double>&, unsigned char, float, const SColor&, bool);
template int CDispMgr::AddLine<int>(const CLine2D<int>&, const SColor&, bool);
template int CDispMgr::AddLine<double>(const CLine2D<double>&, const SColor&, bool);
template int CDispMgr::AddArrow<int>(const CLine2D<int>&, const SColor&, bool);
template int CDispMgr::AddArrow<double>(const CLine2D<double>&, const SColor&, bool);
template int CDispMgr::AddRect<int>(const CRect<int>&, const SColor&, bool);
template int CDispMgr::AddRect<double>(const CRect<double>&, const SColor&, bool);
template int CDispMgr::AddRectRot<int>(const CRectRot<int>&, const SColor&, bool);
template int CDispMgr::AddRectRot<double>(const CRectRot<double>&, const SColor&, bool);
template int CDispMgr::AddPolygon<int>(const CPoly2D<int>&, bool, const SColor&, bool);
template int CDispMgr::AddPolygon<float>(const CPoly2D<float>&, bool, const SColor&, bool);
template int CDispMgr::AddPolygon<double>(const CPoly2D<double>&, bool, const SColor&, bool);
template int CDispMgr::AddRing<float>(const CRing2D<float>&, const SColor&, bool);
template int CDispMgr::AddRing<double>(const CRing2D<double>&, const SColor&, bool);

// ---------------------------------------------------------------------------------------------
// Drawing

void CDispMgr::glDraw(const CRect<int>& view)
{
    if (view.IsEmpty() || !(m_dCanvWidth > 0) || !(m_dCanvHeight > 0) || m_Shapes.empty())
        return;
    // Pixels per canvas unit, separate for each axis. An 800 pixel view of a canvas 200 wide gives
    // sx = 4.
    const double sx = (view.right - view.left) / m_dCanvWidth;
    const double sy = (view.bottom - view.top) / m_dCanvHeight;
    // Moves the origin by half a canvas unit, so that a whole coordinate falls in the middle of
    // its enlarged pixel: 2 pixels at sx = 4, none below sx = 2.
    const CPt2D<int> origin(view.left + int(0.5 * sx), view.top + int(0.5 * sy));
    const CScaleCanvas canvas(m_dCanvWidth, m_dCanvHeight);
    const int layerCount = static_cast<int>(m_Layers.size());
    for (CShape* s : m_Shapes) {
        const int layer = s->GetLayer();
        // A layer number outside the table does not hide the shape, so with an empty table
        // everything is drawn.
        if (layer >= 0 && layer < layerCount && !m_Layers[size_t(layer)].bVisible)
            continue;
        s->glDraw(origin, sx, sy);
    }
    const CShape* sel = GetSelPtr();
    // The frame is left out while the shape is being created or dragged. It is a temporary shape
    // outside the list, so it can be neither hit nor selected.
    if (sel && sel->GetMSMode() == CShape::MsIdle) {
        CRectDisp frame(sel->BoundingRect(), SColor(255, 0, 0), false);
        frame.SetSolidBK(false);
        frame.SetLineWidth(1);
        frame.SetLineStyle(1);
        frame.glDraw(origin, sx, sy);
    }
    if (m_bSnap && m_bSnapValid) {
        CRectDisp marker(CRect<double>(m_SnapPt.x - 2, m_SnapPt.y - 2, m_SnapPt.x + 2, m_SnapPt.y + 2),
                         SColor(100, 100, 250), false);
        marker.SetSolidBK(false);
        marker.SetLineWidth(2);
        marker.SetLineStyle(0);
        marker.glDraw(origin, sx, sy);
    }
}

// Unlike glDraw, it goes on with an empty list, so the background is still filled.
void CDispMgr::Draw(wxDC* dc, const CRect<int>& view, bool fill)
{
    if (!dc || view.IsEmpty() || !(m_dCanvWidth > 0) || !(m_dCanvHeight > 0))
        return;
    const double sx = (view.right - view.left) / m_dCanvWidth;
    const double sy = (view.bottom - view.top) / m_dCanvHeight;
    const CPt2D<int> origin(view.left + int(0.5 * sx), view.top + int(0.5 * sy));
    if (fill) {
        const wxColour canvas(m_CanvColor.r, m_CanvColor.g, m_CanvColor.b);
        dc->SetPen(wxPen(canvas, 1, wxPENSTYLE_SOLID));
        dc->SetBrush(wxBrush(canvas, wxBRUSHSTYLE_SOLID));
        dc->DrawRectangle(view.left, view.top, view.right - view.left, view.bottom - view.top);
    }
    const CScaleCanvas canvas(m_dCanvWidth, m_dCanvHeight);
    CShape::Draw(m_Shapes, &m_Layers, dc, origin, sx, sy);
    dc->SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    // Information texts come in a second pass, after the shapes, so that no shape covers them.
    for (CShape* s : m_Shapes)
        s->DrawInfo(dc, origin, sx, sy);
    // The frames below must be outlines; a filled brush would hide the shapes under them.
    dc->SetBrush(*wxTRANSPARENT_BRUSH);
    auto drawFrame = [&](const CRect<double>& r) {
        dc->DrawRectangle(CShape::RoundPixel(origin.x + sx * r.left), CShape::RoundPixel(origin.y + sy * r.top),
                          CShape::RoundPixel(sx * (r.right - r.left)), CShape::RoundPixel(sy * (r.bottom - r.top)));
    };
    const CShape* sel = GetSelPtr();
    if (sel && sel->GetMSMode() == CShape::MsIdle) {
        dc->SetPen(wxPen(*wxRED, 1, wxPENSTYLE_DOT));
        drawFrame(sel->BoundingRect());
    }
    if (m_bSnap && m_bSnapValid) {
        dc->SetPen(wxPen(wxColour(100, 100, 250), 2, wxPENSTYLE_SOLID));
        drawFrame(CRect<double>(m_SnapPt.x - 2, m_SnapPt.y - 2, m_SnapPt.x + 2, m_SnapPt.y + 2));
    }
}

// ---------------------------------------------------------------------------------------------
// Mouse and keys

CRect<int> CDispMgr::CalcROI(const CRect<double>& r, const CPt2D<int>& topLeft, double sx, double sy)
{
    const int m = static_cast<int>(0.5 * std::min(sx, sy));
    const int ox = topLeft.x + static_cast<int>(0.5 * sx);
    const int oy = topLeft.y + static_cast<int>(0.5 * sy);
    return CRect<int>(static_cast<int>(sx * r.left) - m - 1 + ox, static_cast<int>(sy * r.top) - m - 1 + oy,
                      static_cast<int>(sx * r.right) + m + 2 + ox, static_cast<int>(sy * r.bottom) + m + 2 + oy);
}

// Shared start of the event handlers; false means there is no shape or no usable scale. raw is the
// exact canvas position and serves hit tests, while working is the snapped or gridded one and
// serves edits.
bool CDispMgr::MouseFrame(const CPt2D<int>& point, const CRect<int>& view, SMouseFrame* f) const
{
    if (m_Shapes.empty() || view.IsEmpty() || !(m_dCanvWidth > 0) || !(m_dCanvHeight > 0))
        return false;
    f->sx = (view.right - view.left) / m_dCanvWidth;
    f->sy = (view.bottom - view.top) / m_dCanvHeight;
    f->raw = CPt2D<double>((point.x - view.left) / f->sx, (point.y - view.top) / f->sy);
    // Up to 5 pixels per unit the tolerance equals 5 screen pixels, for example 2.5 units at sx =
    // 2. Above that it is a fixed 2 canvas units.
    f->tolerance = f->sx <= 5 ? 5 / f->sx : 2;
    if (m_bSnap && m_bSnapValid) {
        f->working = m_SnapPt;
    } else {
        f->working = f->raw;
        ForceToGrid(&f->working);
    }
    return true;
}

bool CDispMgr::OnMouseMove(const CPt2D<int>& point, bool rotateModifier, const CRect<int>& view, CRect<int>* out)
{
    SMouseFrame f;
    if (!MouseFrame(point, view, &f))
        return false;
    CRect<double> dirty;
    CPt2D<double> p = f.raw;
    if (m_bSnap) {
        // The old marker's area is recorded before the point is dropped, or its drawing would stay
        // on the screen.
        if (m_bSnapValid)
            dirty |= CRect<double>(m_SnapPt.x - 2, m_SnapPt.y - 2, m_SnapPt.x + 2, m_SnapPt.y + 2);
        m_bSnapValid = false;
        double best = f.tolerance;
        for (CShape* s : m_Shapes) {
            // Shapes being created or dragged are skipped, so that a moving shape does not snap to
            // itself.
            if (s->GetMSMode() != CShape::MsIdle)
                continue;
            CPt2D<double> candidate;
            const double d = s->SnapPoint(f.raw, &candidate);
            // best shrinks with each hit, so the nearest candidate wins; on equal distances the
            // later shape does.
            if (d <= best) {
                best = d;
                m_SnapPt = candidate;
                m_bSnapValid = true;
            }
        }
        if (m_bSnapValid) {
            p = m_SnapPt;
            dirty |= CRect<double>(m_SnapPt.x - 2, m_SnapPt.y - 2, m_SnapPt.x + 2, m_SnapPt.y + 2);
        }
    }
    const CPt2D<double> infoPoint = p;
    CPt2D<double> working = p;
    // A snapped point is not put on the grid, which would pull it off the place it was snapped to.
    if (!m_bSnapValid)
        ForceToGrid(&working);
    for (CShape* s : m_Shapes) {
        s->OnMouseMove(working, rotateModifier, &dirty);
        s->OnMouseShowInfo(infoPoint, &dirty);
    }
    if (!dirty.IsEmpty() && out)
        *out = CalcROI(dirty, CPt2D<int>(view.left, view.top), f.sx, f.sy);
    // True means that the selected shape is being created or edited. Plain hovering returns false,
    // though out may still hold an area to repaint; it is written just when something changed.
    const CShape* sel = GetSelPtr();
    if (sel && sel->GetMSMode() != CShape::MsIdle) {
        DlgUpdate();
        return true;
    }
    return false;
}

bool CDispMgr::OnLBDown(const CPt2D<int>& point, const CRect<int>& view, CRect<int>* out)
{
    SMouseFrame f;
    if (!MouseFrame(point, view, &f))
        return false;
    const int previous = m_nSel;
    bool created = false;
    // A shape under creation gets the press before any hit test, even if the cursor is over
    // another shape.
    for (int i = GetCount() - 1; i >= 0; --i) {
        if (m_Shapes[size_t(i)]->GetMSMode() == CShape::MsCreate) {
            m_Shapes[size_t(i)]->OnLBDownCreate(f.working);
            m_nSel = i;
            created = true;
            break;
        }
    }
    if (!created) {
        m_nSel = -1;
        CShape::EMSMode hit = CShape::MsIdle;
        for (int i = GetCount() - 1; i >= 0; --i) {
            // The test uses the raw point, since the grid could move the position off the shape
            // under the cursor; the press itself then uses the working point.
            hit = m_Shapes[size_t(i)]->HitTest(f.raw, f.tolerance);
            if (hit != CShape::MsIdle) {
                m_nSel = i;
                break;
            }
        }
        // A draggable shape takes the zone hit as its mode; the shape's press rule then starts
        // the creation, records the anchor or drops a mode whose switch is off.
        if (CShape* s = GetPtr(m_nSel)) {
            if (s->IsDragEnabled())
                s->SetMSMode(hit);
            s->OnLBDown(f.working, f.tolerance);
        }
    }
    if (m_nSel != previous)
        DlgShowSel();
    // Covers the frame of the shape that lost the selection; when the selection has not changed,
    // out is left as it was.
    if (ValidIndex(previous) && previous != m_nSel && out)
        *out = CalcROI(m_Shapes[size_t(previous)]->BoundingRect(), CPt2D<int>(view.left, view.top), f.sx, f.sy);
    return ValidIndex(m_nSel);
}

bool CDispMgr::OnLBUp(const CPt2D<int>& point, const CRect<int>& view, CRect<int>* out)
{
    SMouseFrame f;
    CShape* s = GetSelPtr();
    if (!s || !MouseFrame(point, view, &f))
        return false;
    const CRect<double> before = s->BoundingRect();
    // A shape in creation keeps control of its mode, since it may need more points. For others the
    // release ends the drag by returning to idle.
    if (s->GetMSMode() == CShape::MsCreate)
        s->OnLBUpCreate(f.working);
    else if (s->IsDragEnabled())
        s->SetMSMode(CShape::MsIdle);
    if (out)
        *out = CalcROI(before, CPt2D<int>(view.left, view.top), f.sx, f.sy);
    return true;
}

bool CDispMgr::OnLBDClick(const CPt2D<int>& point, const CRect<int>& view)
{
    SMouseFrame f;
    CShape* s = GetSelPtr();
    if (!s || !MouseFrame(point, view, &f))
        return false;
    s->OnLBDClick(f.working);
    return true;
}

// Selects the topmost shape hit, or none, but leaves its mode alone, so a right press does not
// start a drag.
bool CDispMgr::OnRBDown(const CPt2D<int>& point, const CRect<int>& view, CRect<int>* out)
{
    SMouseFrame f;
    if (!MouseFrame(point, view, &f))
        return false;
    CRect<double> dirty;
    const int previous = m_nSel;
    if (const CShape* s = GetPtr(previous))
        dirty |= s->BoundingRect();
    m_nSel = -1;
    for (int i = GetCount() - 1; i >= 0; --i) {
        if (m_Shapes[size_t(i)]->HitTest(f.raw, f.tolerance) != CShape::MsIdle) {
            m_nSel = i;
            dirty |= m_Shapes[size_t(i)]->BoundingRect();
            break;
        }
    }
    if (m_nSel != previous)
        DlgShowSel();
    // The area joins the old and the new selection, so one frame is erased and the other drawn in
    // the same repaint.
    if (!dirty.IsEmpty() && out)
        *out = CalcROI(dirty, CPt2D<int>(view.left, view.top), f.sx, f.sy);
    return ValidIndex(m_nSel);
}

bool CDispMgr::OnKeyDown(int key, const CRect<int>& view, CRect<int>* out)
{
    SMouseFrame f;
    CShape* s = GetSelPtr();
    // A key has no position; the view corner is passed just to have the view checked and the
    // scales computed.
    if (!s || !MouseFrame(CPt2D<int>(view.left, view.top), view, &f))
        return false;
    // One grid step per key, or 1 unit when the grid is finer or off: a grid of 5 moves by 5, a
    // grid of 0.5 by 1.
    const double step = std::max(m_dGridSize, 1.0);
    CPt2D<double> d;
    switch (key) {
    case WXK_LEFT: d = CPt2D<double>(-step, 0); break;
    case WXK_UP: d = CPt2D<double>(0, -step); break;
    case WXK_RIGHT: d = CPt2D<double>(step, 0); break;
    case WXK_DOWN: d = CPt2D<double>(0, step); break;
    default: return false;
    }
    // The box is taken before the move and joined with the one after it, so that the old image is
    // erased as well.
    CRect<double> dirty = s->BoundingRect();
    s->Offset(d);
    s->OnKeyDown(&dirty);
    dirty |= s->BoundingRect();
    if (out)
        *out = CalcROI(dirty, CPt2D<int>(view.left, view.top), f.sx, f.sy);
    DlgUpdate();
    return true;
}

}  // namespace QOR
