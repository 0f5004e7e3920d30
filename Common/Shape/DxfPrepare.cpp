// The preparation of a read drawing for cutting and nesting: loose pieces joined into
// outlines, nearly closed outlines closed, closed outlines formed into parts with holes layer by
// layer (or one part per outline), and texts grouped into the parts that hold them.
#include "Shape/Dxf.h"

#include "Foundation/Report.h"
#include "Geom2D/Polygon.h"
#include "Geom2D/RingOffset.h"
#include "Geom2D/Triangulate.h"
#include "Shape/ArcDisp.h"
#include "Shape/GroupDisp.h"
#include "Shape/LineDisp.h"
#include "Shape/PolyDisp.h"
#include "Shape/RectDisp.h"
#include "Shape/RingDisp.h"
#include "Shape/TextDisp.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>

namespace QOR {

namespace {

bool IsJoinable(const CShape* s)
{
    if (!s)
        return false;
    if (dynamic_cast<const CLineDisp*>(s) || dynamic_cast<const CArcDisp*>(s))
        return true;
    const auto* p = dynamic_cast<const CPolyDisp*>(s);
    return p && !p->IsClosed();
}

// The outline-forming classes of the part steps; closedClass tells whether the outline is closed.
bool IsOutlineShape(const CShape* s, bool* closedClass)
{
    *closedClass = false;
    if (!s)
        return false;
    if (dynamic_cast<const CLineDisp*>(s) || dynamic_cast<const CArcDisp*>(s))
        return true;
    if (const auto* p = dynamic_cast<const CPolyDisp*>(s)) {
        *closedClass = p->IsClosed();
        return true;
    }
    if (dynamic_cast<const CRectDisp*>(s) || dynamic_cast<const CRectRotDisp*>(s) ||
        dynamic_cast<const CFanDisp*>(s) || dynamic_cast<const CCircleDisp*>(s) ||
        dynamic_cast<const CEllipseDisp*>(s)) {
        *closedClass = true;
        return true;
    }
    return false;
}

bool IsPlainGroup(const CShape* s)
{
    return dynamic_cast<const CGroupDisp*>(s) && !dynamic_cast<const CPart*>(s);
}

// Whether the layer numbers carrying a thickness and a group exist, and which they are.
std::vector<bool> QualifyingLayers(const std::vector<SLayer>& layers, bool* any)
{
    std::vector<bool> q(layers.size(), false);
    *any = false;
    for (size_t i = 0; i < layers.size(); ++i) {
        q[i] = layers[i].nThickness > 0 && !layers[i].strGroup.empty();
        *any = *any || q[i];
    }
    return q;
}

bool LayerQualifies(const std::vector<bool>& q, bool any, int layer)
{
    if (!any)
        return true;
    return layer >= 0 && layer < static_cast<int>(q.size()) && q[layer];
}

}  // namespace

namespace {

// End points of the pieces of a run, indexed by grid cells of the join tolerance, so that the
// earliest free piece with an end near a point is found without scanning all pieces.
class CEndIndex {
public:
    explicit CEndIndex(double tol) : m_tol(tol)
    {
        m_cell = (tol > 0 && std::isfinite(tol)) ? tol : (tol == 0 ? 1.0 : 0.0);
    }

    void Add(int piece, const CPt2D<double>& p) { m_cells[Key(p)].insert(piece); }
    void Remove(int piece, const CPt2D<double>& p)
    {
        auto it = m_cells.find(Key(p));
        if (it != m_cells.end())
            it->second.erase(piece);
    }

    // The smallest piece index above after whose first or last point lies within tol of p;
    // INT_MAX when none.
    int Nearest(const CPt2D<double>& p, int after, const std::vector<CPt2D<double>>& first,
                const std::vector<CPt2D<double>>& last) const
    {
        int best = INT_MAX;
        const auto [cx, cy] = Cell(p);
        const int reach = m_cell > 0 ? 1 : 0;
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                auto it = m_cells.find(Combine(cx + dx, cy + dy));
                if (it == m_cells.end())
                    continue;
                for (auto k = it->second.upper_bound(after); k != it->second.end() && *k < best; ++k)
                    if (Distance(p, first[*k]) <= m_tol || Distance(p, last[*k]) <= m_tol) {
                        best = *k;
                        break;
                    }
            }
        return best;
    }

private:
    std::pair<int64_t, int64_t> Cell(const CPt2D<double>& p) const
    {
        if (m_cell <= 0)
            return {0, 0};   // an unbounded tolerance: every end is near every other
        auto index = [this](double v) {
            const double c = std::floor(v / m_cell);
            const double lim = 4.0e18;
            if (std::isnan(c))
                return int64_t(0);   // such an end is near nothing; any cell will do
            return static_cast<int64_t>(c < -lim ? -lim : (c > lim ? lim : c));
        };
        return {index(p.x), index(p.y)};
    }
    static uint64_t Combine(int64_t x, int64_t y)
    {
        return static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ULL ^ (static_cast<uint64_t>(y) + 0x632BE59BD9B4E019ULL);
    }
    uint64_t Key(const CPt2D<double>& p) const
    {
        const auto [x, y] = Cell(p);
        return Combine(x, y);
    }

    double m_tol;
    double m_cell;
    std::unordered_map<uint64_t, std::set<int>> m_cells;
};

}  // namespace

void CDxf::ConnectSegment(std::vector<CShape*>* shapes)
{
    std::vector<CShape*>& list = *shapes;
    const size_t n = list.size();
    std::vector<char> remove(n, 0);
    std::vector<CShape*> made;

    size_t a = 0;
    while (a < n) {
        if (!IsJoinable(list[a])) {
            ++a;
            continue;
        }
        size_t b = a;
        while (b < n && IsJoinable(list[b]))
            ++b;
        const int m = static_cast<int>(b - a);

        CRect<double> box;
        std::vector<std::vector<CPt2D<double>>> pts(static_cast<size_t>(m));
        for (int i = 0; i < m; ++i) {
            CShape* s = list[a + i];
            box |= s->BoundingRect();
            if (const auto* p = dynamic_cast<const CPolyDisp*>(s))
                pts[i] = p->GetPolygon().VtxVec();
            else
                s->ToPolygon(&pts[i]);
        }
        const double tol = 0.001 * std::sqrt(box.Width() * box.Height());

        std::vector<char> isFree(static_cast<size_t>(m), 0);
        std::vector<CPt2D<double>> first(static_cast<size_t>(m)), last(static_cast<size_t>(m));
        CEndIndex index(tol);
        for (int i = 0; i < m; ++i) {
            if (pts[i].empty())
                continue;   // nothing to join: stays as it is
            isFree[i] = 1;
            first[i] = pts[i].front();
            last[i] = pts[i].back();
            index.Add(i, first[i]);
            index.Add(i, last[i]);
        }
        auto take = [&](int i) {
            isFree[i] = 0;
            index.Remove(i, first[i]);
            index.Remove(i, last[i]);
        };

        // A pass scans forward from its start; the piece it joins next is the earliest later free
        // piece with an end within tol of either end of the chain, which the index finds directly.
        int p = 0;
        while (!std::isnan(tol)) {
            while (p < m && !isFree[p])
                ++p;
            if (p >= m)
                break;
            const int start = p;
            std::deque<CPt2D<double>> chain(pts[start].begin(), pts[start].end());
            std::vector<int> members{start};
            take(start);
            int cur = start;
            for (;;) {
                const CPt2D<double> F = chain.front(), L = chain.back();
                const int j = std::min(index.Nearest(F, cur, first, last), index.Nearest(L, cur, first, last));
                if (j == INT_MAX)
                    break;
                const double d[4] = {Distance(F, first[j]), Distance(F, last[j]), Distance(L, first[j]),
                                     Distance(L, last[j])};
                int k = 0;
                for (int t = 1; t < 4; ++t)
                    if (d[t] < d[k])
                        k = t;
                std::vector<CPt2D<double>> piece = pts[j];
                if (k == 0 || k == 3)
                    std::reverse(piece.begin(), piece.end());
                if (k <= 1)
                    chain.insert(chain.begin(), piece.begin(), piece.end() - 1);
                else
                    chain.insert(chain.end(), piece.begin() + 1, piece.end());
                take(j);
                members.push_back(j);
                cur = j;
            }
            p = start + 1;
            if (members.size() < 2)
                continue;
            bool closed = false;
            if (Distance(chain.front(), chain.back()) <= tol) {
                chain.pop_back();
                closed = true;
            }
            if (chain.size() < 2)
                continue;
            const CShape* head = list[a + start];
            auto* poly = new CPolyDisp(std::vector<CPt2D<double>>(chain.begin(), chain.end()), closed,
                                       head->GetColor(), head->IsDragEnabled());
            poly->SetLayer(head->GetLayer());
            made.push_back(poly);
            for (int i : members)
                remove[a + i] = 1;
        }
        a = b;
    }

    size_t w = 0;
    for (size_t i = 0; i < n; ++i) {
        if (remove[i])
            delete list[i];
        else
            list[w++] = list[i];
    }
    list.resize(w);
    list.insert(list.end(), made.begin(), made.end());
}

void CDxf::ClosePolyline(std::vector<CShape*>* shapes)
{
    bool spentReported = false;
    for (CShape* s : *shapes) {
        auto* poly = dynamic_cast<CPolyDisp*>(s);
        if (!poly || poly->IsClosed() || poly->GetPolygon().Count() < 1)
            continue;
        const std::vector<CPt2D<double>>& v = poly->GetPolygon().VtxVec();
        const double d = Distance(v.front(), v.back());
        const CRect<double> R = poly->BoundingRect();
        if (d < 0.01 * std::sqrt((R.right - R.left) * (R.bottom - R.top))) {
            std::vector<CPt2D<double>> outline = v;
            // An outline too long for the loop search in reasonable time is closed as drawn.
            if (RemoveIntsecWithin(&outline, true) < 0 && !spentReported) {
                ReportError("CDxf::ClosePolyline",
                            QOR_UI_TEXT("An outline is too long to search for its loops; it is closed as drawn."));
                spentReported = true;
            }
            poly->SetOutline(outline, true);
        }
    }
}

void CDxf::GenPartAllLayer(std::vector<CShape*>* shapes, const std::vector<SLayer>& layers, double* budget)
{
    bool any = false;
    const std::vector<bool> q = QualifyingLayers(layers, &any);
    int markLayer = -1;
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].strName == "MARK") {
            markLayer = static_cast<int>(i);
            break;
        }
    std::vector<int> order;
    std::set<int> seen;
    for (const CShape* s : *shapes)
        if (s && seen.insert(s->GetLayer()).second)
            order.push_back(s->GetLayer());
    for (int layer : order)
        if (LayerQualifies(q, any, layer))
            GenPartOneLayer(shapes, layer, markLayer, budget);
}

void CDxf::GenPartOneLayer(std::vector<CShape*>* shapes, int layer, int markLayer, double* budget)
{
    std::vector<CShape*>& list = *shapes;
    std::vector<int> cand;
    std::vector<bool> flags;
    std::vector<std::vector<CPt2D<double>>> loops;
    for (size_t i = 0; i < list.size(); ++i) {
        CShape* s = list[i];
        bool closedClass = false;
        if (!s || (s->GetLayer() != layer && s->GetLayer() != markLayer) || !IsOutlineShape(s, &closedClass))
            continue;
        cand.push_back(static_cast<int>(i));
        flags.push_back(closedClass && s->GetLayer() == layer && layer != markLayer);
        loops.emplace_back();
        s->ToPolygon(&loops.back());
    }
    if (cand.empty())
        return;
    std::vector<CRing2D<double>> regions;
    std::vector<std::vector<int>> groups;
    if (!GenerateRing(&loops, flags, &regions, &groups, budget)) {
        ReportError("CDxf::GenPartOneLayer", QOR_UI_TEXT("The outlines of a layer lie over each other too often to be "
                                                         "formed into parts; they are left as outlines."));
        return;
    }

    std::vector<char> taken(list.size(), 0);
    std::vector<CShape*> parts;
    for (size_t r = 0; r < regions.size(); ++r) {
        const std::vector<int>& group = groups[r];
        if (group.empty() || !flags[group[0]])
            continue;
        CShape* outer = list[cand[group[0]]];
        if (outer->GetLayer() == markLayer)
            continue;
        // Only closed outlines of the layer stay holes: the region is made again from them, in
        // one pass however many open pieces lie inside.
        CRing2D<double> kept;
        kept.SetORim(&regions[r].ORim());
        for (size_t k = 1; k < group.size(); ++k)
            if (flags[group[k]])
                kept.AddIRim(&regions[r].IRim(static_cast<int>(k) - 1));
        regions[r].Swap(kept);
        auto* part = new CPart;
        part->CopyProperty(*outer);
        part->Add(new CRingDisp(regions[r], outer->GetColor(), outer->IsDragEnabled()));
        for (int c : group) {
            CShape* s = list[cand[c]];
            const int at = part->Add(s);
            if (s->GetLayer() == markLayer)
                part->SetMark(at);
            taken[cand[c]] = 1;
        }
        parts.push_back(part);
    }
    size_t w = 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (!taken[i])
            list[w++] = list[i];
    list.resize(w);
    list.insert(list.end(), parts.begin(), parts.end());
}

void CDxf::ConvertToPart(std::vector<CShape*>* shapes, const std::vector<SLayer>& layers)
{
    bool any = false;
    const std::vector<bool> q = QualifyingLayers(layers, &any);
    std::vector<CShape*>& list = *shapes;
    for (size_t i = 0; i < list.size(); ++i) {
        CShape* s = list[i];
        if (!s || !LayerQualifies(q, any, s->GetLayer()))
            continue;
        if (IsPlainGroup(s)) {
            auto* g = static_cast<CGroupDisp*>(s);
            const std::vector<CShape*> members = g->Members();
            g->Detach();
            list.insert(list.end(), members.begin(), members.end());
            continue;
        }
        if (dynamic_cast<CPart*>(s))
            continue;
        if (auto* ring = dynamic_cast<CRingDisp*>(s)) {
            auto* part = new CPart;
            part->CopyProperty(*ring);
            part->Add(ring);
            list[i] = part;
            continue;
        }
        const auto* poly = dynamic_cast<const CPolyDisp*>(s);
        const bool closedOutline = (poly && poly->IsClosed()) || dynamic_cast<CRectRotDisp*>(s) ||
                                   dynamic_cast<CFanDisp*>(s) || dynamic_cast<CCircleDisp*>(s) ||
                                   dynamic_cast<CEllipseDisp*>(s);
        if (!closedOutline)
            continue;
        std::vector<CPt2D<double>> pts;
        s->ToPolygon(&pts);
        const int size = static_cast<int>(pts.size());
        auto* part = new CPart;
        part->CopyProperty(*s);
        part->Add(new CRingDisp(pts, &size, 1, s->GetColor(), s->IsDragEnabled()));
        part->Add(s);
        list[i] = part;
    }
    size_t w = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        CShape* s = list[i];
        const auto* g = dynamic_cast<const CGroupDisp*>(s);
        if (g && g->GetCount() == 0) {
            delete s;
            continue;
        }
        list[w++] = s;
    }
    list.resize(w);
}

namespace {

// Containment in a region with many holes (a perforated sheet): the holes by the left side of
// their boxes, so that a test locates the point in the outer rim and then only in the holes
// whose box holds it. The answer is CRing2D::PtIn(p) != 0: a hole whose box does not hold the
// point neither holds it nor has it on its edge; holes whose box is not finite are always
// tested. The search starts twice the widest box left of the point, so rounding loses none.
class CRegionTest {
public:
    explicit CRegionTest(const CRing2D<double>& region) : m_region(region)
    {
        for (int i = 0; i < region.CountIRim(); ++i) {
            const auto& rim = region.IRim(i);
            if (rim.empty())
                continue;
            const CRect<double> box = BoundingRect(rim.data(), static_cast<int>(rim.size()));
            const double width = box.right - box.left;
            if (std::isfinite(width) && std::isfinite(box.top) && std::isfinite(box.bottom)) {
                m_holes.push_back({box, i});
                m_widest = std::max(m_widest, width);
            } else {
                m_always.push_back(i);
            }
        }
        std::sort(m_holes.begin(), m_holes.end(),
                  [](const SHole& a, const SHole& b) { return a.box.left < b.box.left; });
    }

    // Whether p lies in the region or on one of its rims; each vertex of a rim tested and each
    // hole looked at costs one unit of the budget, false once it would run out (*over set).
    bool Holds(const CPt2D<double>& p, const std::function<bool(double)>& spend, bool* over) const
    {
        bool inside = false;
        auto locate = [&](const std::vector<CPt2D<double>>& rim) {
            if (!spend(double(rim.size()))) {
                *over = true;
                return true;
            }
            const int code = PointInPolygon(p, rim.data(), static_cast<int>(rim.size()));
            inside = inside != (code == 1);
            return code >= 2;
        };
        if (!m_region.ORim().empty() && locate(m_region.ORim()))
            return !*over;
        for (int i : m_always)
            if (locate(m_region.IRim(i)))
                return !*over;
        auto h = std::lower_bound(m_holes.begin(), m_holes.end(), p.x - 2 * m_widest,
                                  [](const SHole& a, double x) { return a.box.left < x; });
        for (; h != m_holes.end() && h->box.left <= p.x; ++h) {
            if (!spend(1)) {
                *over = true;
                return false;
            }
            if (p.x <= h->box.right && p.y >= h->box.top && p.y <= h->box.bottom && locate(m_region.IRim(h->index)))
                return !*over;
        }
        return inside;
    }

private:
    struct SHole {
        CRect<double> box;
        int index;
    };
    const CRing2D<double>& m_region;
    std::vector<SHole> m_holes;
    std::vector<int> m_always;
    double m_widest = 0;
};

}  // namespace

void CDxf::GroupPartText(std::vector<CShape*>* shapes, double* budget)
{
    std::vector<CShape*>& list = *shapes;
    // The texts by the x of their centre; each part looks only at those within its box's x range.
    struct SText {
        double x, y;
        size_t index;
    };
    std::vector<SText> texts;
    for (size_t i = 0; i < list.size(); ++i)
        if (dynamic_cast<CTextDisp*>(list[i])) {
            const CPt2D<double> c = list[i]->Center();
            texts.push_back({c.x, c.y, i});
        }
    if (texts.empty())
        return;
    // Centres that are not numbers lie in no part.
    texts.erase(std::remove_if(texts.begin(), texts.end(), [](const SText& t) { return std::isnan(t.x); }),
                texts.end());
    std::stable_sort(texts.begin(), texts.end(), [](const SText& a, const SText& b) { return a.x < b.x; });
    // The work is counted in texts and holes looked at and in the rim vertices tested.
    const std::function<bool(double)> spend = [budget](double cost) {
        if (!budget)
            return true;
        if (*budget < cost)
            return false;
        *budget -= cost;
        return true;
    };
    std::vector<char> taken(list.size(), 0);
    std::vector<size_t> hits;
    for (CShape* s : list) {
        auto* part = dynamic_cast<CPart*>(s);
        if (!part)
            continue;
        const auto* ring = dynamic_cast<const CRingDisp*>(part->GetPtr(0));
        if (!ring)
            continue;
        const CRing2D<double>& region = ring->GetRing();
        const CRect<double> box = region.BoundingRect();
        auto t = std::lower_bound(texts.begin(), texts.end(), box.left,
                                  [](const SText& a, double x) { return a.x < x; });
        hits.clear();
        std::unique_ptr<CRegionTest> test;
        for (; t != texts.end() && t->x <= box.right; ++t) {
            if (taken[t->index] || !(t->y >= box.top && t->y <= box.bottom))
                continue;
            if (!test)
                test = std::make_unique<CRegionTest>(region);
            bool over = !spend(1);
            const bool holds = !over && test->Holds(CPt2D<double>(t->x, t->y), spend, &over);
            if (over) {
                ReportError("CDxf::GroupPartText",
                            QOR_UI_TEXT("Grouping the texts into parts would take too long; they are left as texts."));
                return;
            }
            if (holds)
                hits.push_back(t->index);
        }
        // A part takes its texts in drawing order.
        std::sort(hits.begin(), hits.end());
        for (size_t i : hits) {
            part->Add(list[i]);
            list[i] = nullptr;
            taken[i] = 1;
        }
    }
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

void CDxf::SetLineWidth(std::vector<CShape*>* shapes)
{
    for (CShape* s : *shapes) {
        if (!s)
            continue;
        s->SetLineWidth(0);
        s->EnableResize(false);
    }
}

}  // namespace QOR
