/*
 * Exercises the manager that owns a list of shapes: clearing, copying, grouping and reordering
 * them, canvas and grid settings, and the routing of mouse, keys and drawing. Shapes are addressed
 * by their index in the list, and the selection is such an index too, so edits to the list have to
 * keep it on the right shape. Mouse tests pass window pixels together with the view rectangle; the
 * manager scales them to canvas units, offers them to a shape and reports the area to repaint
 * through an output rectangle. Without a canvas size there is no scale, so it is set before any
 * mouse event that should succeed. Tests with fonts or drawing are skipped when no display or
 * OpenGL context is available.
 */
#include "Shape/DispMgr.h"

#include "Shape/ArcDisp.h"
#include "Shape/GroupDisp.h"
#include "Shape/LineDisp.h"
#include "Shape/MeasureTool.h"
#include "Shape/PtDisp.h"
#include "Shape/RectDisp.h"
#include "Shape/RingDisp.h"
#include "Shape/Ruler.h"
#include "GLContext.h"
#include "ShapeTestSupport.h"

#include <gtest/gtest.h>
#include <wx/dc.h>
#include <wx/defs.h>

#include <vector>

using namespace QOR;

namespace {

const SColor kBlack(0, 0, 0);

// A manager over a 100 x 100 canvas holding the given number of horizontal lines at y = 10 i.
void FillLines(CDispMgr* mgr, int count)
{
    // Each call sets the canvas back to 100 x 100, whatever the caller chose before.
    mgr->SetCanvSize(100, 100);
    for (int i = 0; i < count; ++i)
        mgr->AddLine(CLine2D<double>(CPt2D<double>(0, 10.0 * i), CPt2D<double>(50, 10.0 * i)), kBlack, true);
}

double LineY(const CDispMgr& mgr, int index)
{
    // Lines made by FillLines carry their original position in y, so 20 identifies the third line
    // wherever it has moved.
    CLine2D<double> l;
    EXPECT_TRUE(mgr.GetLine(index, &l));
    return l.start.y;
}

// Makes a measuring tool, a line that depends on the image and is therefore treated differently
// from drawn shapes by Clear and by copying. The manager it is added to takes the pointer over.
CLineStat* LineTool()
{
    return new CLineStat(nullptr, CLine2D<double>(CPt2D<double>(1, 1), CPt2D<double>(9, 9)), kBlack);
}

}  // namespace

TEST(DispMgr, ClearModesAndTheSelection)
{
    CDispMgr mgr;
    mgr.AddLine(CLine2D<double>(CPt2D<double>(0, 0), CPt2D<double>(1, 1)), kBlack, true);
    mgr.Add(LineTool());
    mgr.AddRect(CRect<double>(0, 0, 5, 5), kBlack, true);
    mgr.SetSel(2);
    const SLayer layers[] = {SLayer(1, "A"), SLayer(2, "B")};
    mgr.SetLayerTable(layers, 2);
    // -3 removes the drawn shapes and keeps image-bound tools, -2 removes every shape but keeps
    // the layers, and -1 empties the layer table as well. Values from 0 up remove the shape at
    // that index.
    mgr.Clear(-3);
    ASSERT_EQ(mgr.GetCount(), 1);
    EXPECT_TRUE(CShape::DependOnImage(mgr.GetPtr(0)));
    EXPECT_EQ(mgr.GetSel(), -1);
    EXPECT_EQ(mgr.GetLayerTable().size(), 2u);
    mgr.Clear(-2);
    EXPECT_EQ(mgr.GetCount(), 0);
    EXPECT_EQ(mgr.GetLayerTable().size(), 2u);
    mgr.Clear(-1);
    EXPECT_TRUE(mgr.GetLayerTable().empty());

    struct Case { int count, sel, removed, selAfter; };
    // Removing an earlier shape shifts the selection down (4 becomes 3), and removing a later one
    // leaves it. When the selected shape itself goes, the next one inherits the index, or the new
    // last one if it was at the end; an empty list gives -1. Indices that name no shape, 3 of 3 or
    // -4, change nothing.
    const Case cases[] = {{3, 2, 2, 1}, {6, 4, 2, 3}, {6, 4, 4, 4}, {6, 5, 5, 4}, {6, 1, 4, 1}, {3, 0, 0, 0}, {1, 0, 0, -1},
                          {3, 1, 3, 1}, {3, 1, -4, 1}};
    for (const Case& c : cases) {
        CDispMgr m;
        FillLines(&m, c.count);
        m.SetSel(c.sel);
        m.Clear(c.removed);
        EXPECT_EQ(m.GetSel(), c.selAfter) << c.count << " " << c.sel << " " << c.removed;
    }
    // The shape after the removed one moves into its slot.
    CDispMgr m;
    FillLines(&m, 3);
    m.Clear(1);
    ASSERT_EQ(m.GetCount(), 2);
    EXPECT_EQ(LineY(m, 1), 20);
}

TEST(DispMgr, CopiesLeaveImageBoundToolsOut)
{
    CDispMgr src;
    FillLines(&src, 2);
    src.Add(LineTool());
    src.SetSel(2);
    src.SetGridSize(4);
    src.SetCanvColor(1, 2, 3);
    const SLayer layer(3, "GR_A1 3mm");
    src.SetLayerTable(&layer, 1);

    // The copy has two lines without the tool, but the selection index 2 is taken over unchanged.
    // Code that uses it must go through GetSelPtr, which answers null here, instead of indexing
    // the list.
    CDispMgr copy(src);
    EXPECT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.GetSel(), 2);   // copied as it is, now past the end
    EXPECT_EQ(copy.GetSelPtr(), nullptr);
    EXPECT_EQ(copy.GetGridSize(), 4);
    EXPECT_EQ(copy.GetCanvColor(), SColor(1, 2, 3));
    ASSERT_EQ(copy.GetLayerTable().size(), 1u);
    // The group is parsed from the layer name: "GR_A1 3mm" yields "A1".
    EXPECT_EQ(copy.GetLayerTable()[0].strGroup, "A1");
    // The shapes are cloned, so each manager owns its own objects.
    EXPECT_NE(copy.GetPtr(0), src.GetPtr(0));

    CDispMgr assigned;
    FillLines(&assigned, 5);
    assigned = src;
    EXPECT_EQ(assigned.GetCount(), 2);
    // The two shapes must survive, which would not be the case if the target were emptied before
    // its source was read.
    assigned = *&assigned;  // self-assignment, spelled so no compiler warns
    EXPECT_EQ(assigned.GetCount(), 2);

    // Append copies everything, tools included; Transfer moves the pointers.
    CDispMgr sum;
    sum.Append(src);
    EXPECT_EQ(sum.GetCount(), 3);
    // Appending a manager to itself doubles it once, 3 to 6. The loop must not run on into the
    // shapes it is adding.
    sum.Append(sum);
    EXPECT_EQ(sum.GetCount(), 6);
    // Keeping the address shows that Transfer hands over the object itself and not a clone. The
    // six shapes already there put it at index 6.
    const CShape* moved = src.GetPtr(0);
    sum.Transfer(&src);
    EXPECT_EQ(sum.GetCount(), 9);
    EXPECT_EQ(sum.GetPtr(6), moved);
    EXPECT_EQ(src.GetCount(), 0);
    EXPECT_EQ(src.GetGridSize(), 4);
    // Transferring to itself must leave the list as it is, neither doubled nor emptied.
    sum.Transfer(&sum);
    EXPECT_EQ(sum.GetCount(), 9);
}

TEST(DispMgr, SwapExchangesTheDrawingButNotGridOrSnap)
{
    CDispMgr a, b;
    FillLines(&a, 2);
    a.SetSel(1);
    a.SetGridSize(5);
    b.SetCanvSize(30, 40);
    b.EnableSnap(false);
    // Shapes, selection and canvas size change sides, while grid size and the snap switch stay
    // with their manager. The grid of 1 read from b below is the default, as b never set one.
    a.Swap(b);
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.GetSel(), -1);
    EXPECT_EQ(a.GetCanvWidth(), 30);
    EXPECT_EQ(a.GetGridSize(), 5);
    EXPECT_TRUE(a.IsSnapEnabled());
    EXPECT_EQ(b.GetCount(), 2);
    EXPECT_EQ(b.GetSel(), 1);
    EXPECT_EQ(b.GetGridSize(), 1);
    EXPECT_FALSE(b.IsSnapEnabled());
}

TEST(DispMgr, ListEditing)
{
    CDispMgr mgr;
    FillLines(&mgr, 4);
    mgr.SetSel(2);
    // The front is index 0 and the back is the last index, so both calls find their shape already
    // in place.
    mgr.MoveToFront(0);
    mgr.MoveToBack(3);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(LineY(mgr, i), 10 * i);
    // The order becomes 20, 0, 10, 30. The selection follows the shape and not the slot, from 2 to
    // 0 and then to 3.
    mgr.MoveToFront(2);
    EXPECT_EQ(LineY(mgr, 0), 20);
    EXPECT_EQ(mgr.GetSel(), 0);
    mgr.MoveToBack(0);
    EXPECT_EQ(LineY(mgr, 3), 20);
    EXPECT_EQ(mgr.GetSel(), 3);

    // Out of range the caller keeps the shape; count appends.
    CLineDisp* keep = new CLineDisp(CLine2D<double>(CPt2D<double>(0, 99), CPt2D<double>(1, 99)), kBlack, true);
    // A refused insertion does not take ownership, which is why the same pointer can be offered
    // again. Once index 4 is accepted, the manager owns it.
    mgr.Insert(5, keep);
    mgr.Insert(-1, keep);
    EXPECT_EQ(mgr.GetCount(), 4);
    mgr.Insert(4, keep);
    EXPECT_EQ(mgr.GetPtr(4), keep);
    mgr.Replace(4, new CPtDisp(CPt2D<double>(1, 2), 1, 4, kBlack, true));
    CPt2D<double> p;
    EXPECT_TRUE(mgr.GetPoint(4, &p));
    mgr.Remove(4);
    // An index past the end is ignored. The selection at 3 also survives both calls, since it lies
    // before the removed shape.
    mgr.Remove(7);
    EXPECT_EQ(mgr.GetCount(), 4);
    EXPECT_EQ(mgr.GetSel(), 3);
}

TEST(DispMgr, GroupAndUngroup)
{
    CDispMgr mgr;
    FillLines(&mgr, 4);
    // One valid index is left after 7 and -1 are dropped, and a single shape is not worth a group,
    // so nothing changes.
    mgr.Group({1, 7, -1});
    EXPECT_EQ(mgr.GetCount(), 4);
    // Members keep the order in which they were listed, 3 before 1, and not their order in the
    // list. The group goes to the end and becomes the selection, while the other shapes close up.
    mgr.Group({3, 1});
    ASSERT_EQ(mgr.GetCount(), 3);
    EXPECT_EQ(mgr.GetSel(), 2);
    const CGroupDisp* g = dynamic_cast<const CGroupDisp*>(mgr.GetPtr(2));
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->GetCount(), 2);
    EXPECT_EQ(static_cast<const CLineDisp*>(g->GetPtr(0))->m_Line.start.y, 30);
    EXPECT_EQ(static_cast<const CLineDisp*>(g->GetPtr(1))->m_Line.start.y, 10);
    EXPECT_TRUE(g->IsDragEnabled() && g->IsMoveEnabled() && g->IsResizeEnabled() && g->IsRotateEnabled());
    EXPECT_EQ(LineY(mgr, 0), 0);
    EXPECT_EQ(LineY(mgr, 1), 20);

    mgr.Ungroup(0);   // not a group
    EXPECT_EQ(mgr.GetCount(), 3);
    // The members go back to the end of the list in group order, and the last of them is selected.
    mgr.Ungroup(2);
    ASSERT_EQ(mgr.GetCount(), 4);
    EXPECT_EQ(LineY(mgr, 2), 30);
    EXPECT_EQ(LineY(mgr, 3), 10);
    EXPECT_EQ(mgr.GetSel(), 3);

    // A part loses its outline rings; its other members come back at the end.
    CPart* part = new CPart();
    const CRing2D<double> ring(std::vector<CPt2D<double>>{{0, 0}, {10, 0}, {10, 10}});
    part->Add(new CRingDisp(ring, kBlack, true));
    part->Add(new CPtDisp(CPt2D<double>(5, 5), 1, 4, kBlack, true));
    CDispMgr parts;
    parts.Add(new CPtDisp(CPt2D<double>(1, 1), 1, 4, kBlack, true));
    parts.Add(part);
    // The list goes from a point and a part to two points: the ring is discarded and the inner
    // point takes the part's place at the end.
    parts.Ungroup(1);
    ASSERT_EQ(parts.GetCount(), 2);
    CPt2D<double> p;
    EXPECT_TRUE(parts.GetPoint(1, &p));
    EXPECT_EQ(p, CPt2D<double>(5, 5));
    CRing2D<double> none;
    EXPECT_FALSE(parts.GetRing(0, &none) || parts.GetRing(1, &none));
}

TEST(DispMgr, DupSelStepsFollowCanvasAndGrid)
{
    struct Case { double w, h, grid, dx, dy; };
    // The copy is offset by a twentieth of the canvas, brought to the grid: 200 / 20 = 10 is 1.25
    // steps of 8 and becomes 8, and 100 / 20 = 5 is 0.625 steps and also becomes 8. On a 10 x 10
    // canvas the offset of 0.5 is too small to see, so the rule below raises it to 1.
    const Case cases[] = {{200, 100, 1, 10, 5}, {200, 100, 8, 8, 8}, {10, 10, 0, 1, 1}, {10, 10, 0.5, 0.5, 0.5}};
    for (const Case& c : cases) {
        CDispMgr mgr;
        mgr.SetCanvSize(c.w, c.h);
        mgr.SetGridSize(c.grid);
        mgr.AddRect(CRect<double>(1, 2, 3, 4), kBlack, true);
        // Nothing is selected yet, so this must not add a shape.
        mgr.DupSel();
        EXPECT_EQ(mgr.GetCount(), 1);
        mgr.SetSel(0);
        mgr.DupSel();
        ASSERT_EQ(mgr.GetCount(), 2);
        EXPECT_EQ(mgr.GetSel(), 1);
        const CRect<double> r = mgr.GetPtr(1)->BoundingRect();
        // A step below 1 becomes max(grid, 1).
        const double dx = c.dx < 1 ? std::max(c.grid, 1.0) : c.dx;
        const double dy = c.dy < 1 ? std::max(c.grid, 1.0) : c.dy;
        EXPECT_EQ(r.left, 1 + dx) << c.w << " " << c.grid;
        EXPECT_EQ(r.top, 2 + dy) << c.w << " " << c.grid;
    }
}

TEST(DispMgr, CanvasGridAndGetters)
{
    CDispMgr mgr;
    // Negative sizes are clamped to 0, each side by itself.
    mgr.SetCanvSize(-5, 7);
    EXPECT_EQ(mgr.GetCanvWidth(), 0);
    EXPECT_EQ(mgr.GetCanvHeight(), 7);
    mgr.SetGridSize(-2);
    EXPECT_EQ(mgr.GetGridSize(), 0);
    CPt2D<double> p(7.3, -7.5);
    mgr.ForceToGrid(&p);
    // A grid of 0 means no grid, and the point passes through unchanged.
    EXPECT_EQ(p, CPt2D<double>(7.3, -7.5));
    mgr.SetGridSize(5);
    // 7.3 / 5 = 1.46 rounds to one step and gives 5.
    mgr.ForceToGrid(&p);
    EXPECT_EQ(p, CPt2D<double>(5, -10));   // -1.5 steps round away from zero

    // Three shapes get 0, 1, 2; integer geometry arrives as doubles; rectangles keep their corners.
    EXPECT_EQ(mgr.AddPoint(CPt2D<int>(3, 4), 2, 6, kBlack, false), 0);
    EXPECT_EQ(mgr.AddRect(CRect<int>(9, 1, 2, 8), kBlack, false), 1);
    EXPECT_EQ(mgr.AddPolygon(CPoly2D<float>(), true, kBlack, false), 2);
    CPt2D<double> pd;
    CPt2D<int> pi;
    EXPECT_TRUE(mgr.GetPoint(0, &pd) && mgr.GetPoint(0, &pi));
    EXPECT_EQ(pd, CPt2D<double>(3, 4));
    CRect<double> rd;
    EXPECT_TRUE(mgr.GetRect(1, &rd));
    EXPECT_EQ(rd, CRect<double>(9, 1, 2, 8));
    CPoly2D<double> poly;
    EXPECT_TRUE(mgr.GetPolygon(2, &poly));
    EXPECT_EQ(poly.Count(), 0);
    // The type test decides; invalid indices answer false.
    CLine2D<double> line;
    CCircle<double> circle;
    // Each operand must be false for the whole to be false, so all four getters are called. Three
    // ask for the wrong type or an index past the end, the last one for a negative index.
    EXPECT_FALSE(mgr.GetLine(0, &line) || mgr.GetCircle(1, &circle) || mgr.GetRect(3, &rd) || mgr.GetPoint(-1, &pd));

    mgr.AddPoint(CPt2D<double>(2.5, -2.5), 1, 4, kBlack, false);
    // Reading into integers rounds halves away from zero on both sides: 2.5 becomes 3 and -2.5
    // becomes -3.
    EXPECT_TRUE(mgr.GetPoint(3, &pi));
    EXPECT_EQ(pi, CPt2D<int>(3, -3));
    mgr.AddCircle(CCircle<double>(CPt2D<double>(50, 50), 10), kBlack, true);
    EXPECT_TRUE(mgr.GetCircle(4, &circle));
    EXPECT_EQ(circle.radius, 10);

    const int ruler = mgr.AddRuler(CLine2D<double>(CPt2D<double>(0, 0), CPt2D<double>(100, 0)), kBlack, true);
    const CRuler* r = dynamic_cast<const CRuler*>(mgr.GetPtr(ruler));
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->GetLabels());
    EXPECT_EQ(r->GetUnit(), 10);
    EXPECT_EQ(r->GetLineWidth(), 0);
    EXPECT_TRUE(mgr.GetLine(ruler, &line));   // a ruler is a line

    const int arrow = mgr.AddArrow(CLine2D<int>(CPt2D<int>(0, 0), CPt2D<int>(10, 0)), kBlack, true);
    CPt2D<double> tip, b0, b1;
    // The flag picks one end of the line. An arrow has its head at one end, so the other query is
    // refused.
    EXPECT_TRUE(static_cast<CLineDisp*>(mgr.GetPtr(arrow))->ArrowHead(false, &tip, &b0, &b1));
    EXPECT_FALSE(static_cast<CLineDisp*>(mgr.GetPtr(arrow))->ArrowHead(true, &tip, &b0, &b1));

    CDispMgr rects;
    rects.AddRect(CRect<double>(2, 3, 4, 5), kBlack, true);
    EXPECT_EQ(rects.BoundingRect(), CRect<double>(0, 0, 4, 5));   // the zero rectangle takes part
    rects.AddRect(CRect<double>(-2, -3, -1, -1), kBlack, true);
    EXPECT_EQ(rects.BoundingRect(), CRect<double>(-2, -3, 4, 5));
    CDispMgr empty;
    EXPECT_EQ(empty.BoundingRect(), CRect<double>(0, 0, 0, 0));
}

TEST(DispMgr, ClosedPolygonsOfTheListAndOfGroups)
{
    CDispMgr mgr;
    const CPoly2D<double> tri(std::vector<CPt2D<double>>{{0, 0}, {10, 0}, {10, 10}});
    mgr.AddPolygon(tri, true, kBlack, true);
    mgr.AddPolygon(tri, false, kBlack, true);
    CGroupDisp* g = new CGroupDisp();
    g->Add(new CPolyDisp(tri, false, kBlack, true));
    g->Add(new CPolyDisp(tri, true, kBlack, true));
    g->Add(new CPolyDisp(tri, true, kBlack, true));
    mgr.Add(g);
    std::vector<CPolyDisp*> polys;
    std::vector<bool> outer;
    std::vector<CShape**> slots;
    // Open polygons are left out, and groups are searched as well. In the outer flags a closed
    // polygon directly in the list counts as an outline; inside a group the first closed one does
    // and the later ones are holes of it.
    ASSERT_EQ(mgr.GetClosedPy(&polys, &outer, &slots), 3);
    EXPECT_EQ(outer, (std::vector<bool>{true, true, false}));
    // A slot is the address where the list or the group stores its pointer, so a caller can reach
    // the place that holds the shape and not just the shape.
    EXPECT_EQ(*slots[0], mgr.GetPtr(0));
    EXPECT_EQ(*slots[2], g->GetPtr(2));
    EXPECT_EQ(polys[1], g->GetPtr(1));
    EXPECT_EQ(mgr.GetClosedPy(&polys, &outer), 3);
}

// --- Mouse and keys ----------------------------------------------------------------------------

TEST(DispMgrMouse, CalcROICoversTheHalfPixelOrigin)
{
    // The rectangle is scaled by 4, shifted by the origin plus half a scaled pixel (5 + 2 and 7 +
    // 2), and widened by another half pixel plus 1 on the left and top or 2 on the right and
    // bottom. At scale 1 the half is 0 in integers, so (1, 1, 2, 2) becomes (0, 0, 4, 4).
    EXPECT_EQ(CDispMgr::CalcROI(CRect<double>(10, 20, 30, 40), CPt2D<int>(5, 7), 4, 4),
              CRect<int>(40 - 2 - 1 + 7, 80 - 2 - 1 + 9, 120 + 2 + 2 + 7, 160 + 2 + 2 + 9));
    EXPECT_EQ(CDispMgr::CalcROI(CRect<double>(1, 1, 2, 2), CPt2D<int>(0, 0), 1, 1), CRect<int>(0, 0, 4, 4));
}

TEST(DispMgrMouse, HitToleranceFollowsTheZoom)
{
    // A line at canvas y = 10; the press lands below it at window y.
    struct Case { int viewSize, windowY; bool hit; };
    // The window y is divided by the scale: 44 / 4 = 11 is 1 unit from the line and hits, 46 / 4 =
    // 11.5 is 1.5 away and misses. In window pixels the tolerance is 5 at scales 4 and 5 and jumps
    // to 12 at scale 6.
    const Case cases[] = {{400, 44, true}, {400, 46, false},   // sx 4: 1.25 units
                          {500, 54, true}, {500, 56, false},   // sx 5: 1 unit
                          {600, 71, true}, {600, 73, false}};  // sx 6: 2 units
    for (const Case& c : cases) {
        CDispMgr mgr;
        mgr.SetCanvSize(100, 100);
        mgr.AddLine(CLine2D<double>(CPt2D<double>(0, 10), CPt2D<double>(100, 10)), kBlack, false);
        CRect<int> out(-1, -1, -1, -1);
        EXPECT_EQ(mgr.OnLBDown(CPt2D<int>(c.viewSize / 2, c.windowY), CRect<int>(0, 0, c.viewSize, c.viewSize), &out),
                  c.hit)
            << c.viewSize << " " << c.windowY;
        EXPECT_EQ(mgr.GetPtr(0)->GetMSMode(), CShape::MsIdle);   // no drag: selected, not moved
    }
}

TEST(DispMgrMouse, NothingToHandle)
{
    CDispMgr mgr;
    // Recognisable values: a call that handles nothing must leave the rectangle as it was, which
    // is checked once at the end.
    CRect<int> out(1, 2, 3, 4);
    const CRect<int> view(0, 0, 100, 100);
    EXPECT_FALSE(mgr.OnLBDown(CPt2D<int>(1, 1), view, &out));   // no shapes
    mgr.AddRect(CRect<double>(0, 0, 10, 10), kBlack, true);
    EXPECT_FALSE(mgr.OnMouseMove(CPt2D<int>(1, 1), false, view, &out));   // no canvas
    mgr.SetCanvSize(100, 100);
    EXPECT_FALSE(mgr.OnLBDown(CPt2D<int>(1, 1), CRect<int>(5, 5, 5, 50), &out));   // empty view
    EXPECT_FALSE(mgr.OnLBUp(CPt2D<int>(1, 1), view, &out));                        // no selection
    EXPECT_FALSE(mgr.OnLBDClick(CPt2D<int>(1, 1), view));
    EXPECT_FALSE(mgr.OnKeyDown(WXK_LEFT, view, &out));
    EXPECT_EQ(out, CRect<int>(1, 2, 3, 4));
}

TEST(DispMgrMouse, CreationTakesThePressBeforeAnyHitTest)
{
    CDispMgr mgr;
    mgr.SetCanvSize(100, 100);
    mgr.EnableSnap(false);
    mgr.AddRect(CRect<double>(0, 0, 100, 100), kBlack, true);
    // A shape under creation is added to the list without being selected. The press below selects
    // it, although the older rectangle lies under the pointer.
    const int line = mgr.CreateLine(nullptr, 0, SColor(255, 0, 0));
    EXPECT_EQ(mgr.GetSel(), -1);
    EXPECT_EQ(mgr.GetPtr(line)->GetMSMode(), CShape::MsCreate);
    EXPECT_EQ(mgr.GetPtr(line)->GetLineStyle(), 3);
    const CRect<int> view(0, 0, 200, 200);   // two window pixels per unit
    CRect<int> out;
    EXPECT_TRUE(mgr.OnLBDown(CPt2D<int>(0, 0), view, &out));   // on the rectangle's corner
    EXPECT_EQ(mgr.GetSel(), line);
    EXPECT_TRUE(mgr.OnLBUp(CPt2D<int>(0, 0), view, &out));   // the first click places the start
    EXPECT_TRUE(mgr.OnMouseMove(CPt2D<int>(81, 41), false, view, &out));
    // The second press must not end the creation. The release does, and it also fixes the end
    // point.
    EXPECT_TRUE(mgr.OnLBDown(CPt2D<int>(81, 41), view, &out));
    EXPECT_EQ(mgr.GetPtr(line)->GetMSMode(), CShape::MsCreate);
    EXPECT_TRUE(mgr.OnLBUp(CPt2D<int>(81, 41), view, &out));
    EXPECT_EQ(mgr.GetPtr(line)->GetMSMode(), CShape::MsIdle);
    CLine2D<double> l;
    ASSERT_TRUE(mgr.GetLine(line, &l));
    EXPECT_EQ(l.start, CPt2D<double>(0, 0));
    EXPECT_EQ(l.end, CPt2D<double>(41, 21));   // 40.5, 20.5 moved to the grid of 1
    // With the creation finished no shape is in a drag, so a plain move has nothing to handle.
    EXPECT_FALSE(mgr.OnMouseMove(CPt2D<int>(50, 50), false, view, &out));
}

TEST(DispMgrMouse, DoubleClickEndsAPolygonCreation)
{
    CDispMgr mgr;
    mgr.SetCanvSize(100, 100);
    mgr.EnableSnap(false);
    const int poly = mgr.CreatePolygon(nullptr, 0, kBlack, true, CPolyDisp::eByVertex);
    const CRect<int> view(0, 0, 100, 100);
    CRect<int> out;
    const CPt2D<int> clicks[] = {{10, 10}, {50, 10}, {50, 40}};
    for (const CPt2D<int>& c : clicks) {
        mgr.OnMouseMove(c, false, view, &out);
        EXPECT_TRUE(mgr.OnLBDown(c, view, &out));
        EXPECT_TRUE(mgr.OnLBUp(c, view, &out));
    }
    EXPECT_EQ(mgr.GetPtr(poly)->GetMSMode(), CShape::MsCreate);
    // The third click already placed a vertex at this position, so the double click closes the
    // creation without adding a fourth.
    EXPECT_TRUE(mgr.OnLBDClick(CPt2D<int>(50, 40), view));
    EXPECT_EQ(mgr.GetPtr(poly)->GetMSMode(), CShape::MsIdle);
    CPoly2D<double> p;
    ASSERT_TRUE(mgr.GetPolygon(poly, &p));
    ASSERT_EQ(p.Count(), 3);
    EXPECT_EQ(p.Vertex(2), CPt2D<double>(50, 40));
}

TEST(DispMgrMouse, DraggingMovesAndPressOnEmptyCanvasRepaintsTheOldSelection)
{
    CDispMgr mgr;
    mgr.SetCanvSize(100, 100);
    mgr.EnableSnap(false);
    mgr.AddRect(CRect<double>(20, 20, 40, 40), kBlack, true);
    const CRect<int> view(0, 0, 100, 100);
    CRect<int> out;
    // The rectangle has no fill, so it is grabbed by its edge. The pointer then travels by (5, 7),
    // and so does the rectangle.
    ASSERT_TRUE(mgr.OnLBDown(CPt2D<int>(30, 20), view, &out));   // top edge
    EXPECT_EQ(mgr.GetPtr(0)->GetMSMode(), CShape::MsMove);
    EXPECT_TRUE(mgr.OnMouseMove(CPt2D<int>(35, 27), false, view, &out));
    EXPECT_TRUE(mgr.OnLBUp(CPt2D<int>(35, 27), view, &out));
    EXPECT_EQ(mgr.GetPtr(0)->GetMSMode(), CShape::MsIdle);
    EXPECT_EQ(mgr.GetPtr(0)->BoundingRect(), CRect<double>(25, 27, 45, 47));

    // A switched-off move flag keeps the shape idle.
    mgr.GetPtr(0)->EnableMove(false);
    // The press still reports a hit and selects the shape; the flag prevents just the drag.
    EXPECT_TRUE(mgr.OnLBDown(CPt2D<int>(35, 27), view, &out));
    EXPECT_EQ(mgr.GetPtr(0)->GetMSMode(), CShape::MsIdle);

    out = CRect<int>(-9, -9, -9, -9);
    // A miss returns false and yet fills the rectangle: the old selection loses its frame, so its
    // area has to be repainted. Callers must not read the result as nothing to redraw.
    EXPECT_FALSE(mgr.OnLBDown(CPt2D<int>(90, 90), view, &out));
    EXPECT_EQ(mgr.GetSel(), -1);
    EXPECT_EQ(out, CDispMgr::CalcROI(CRect<double>(25, 27, 45, 47), CPt2D<int>(0, 0), 1, 1));

    // The right button selects without starting a drag.
    EXPECT_TRUE(mgr.OnRBDown(CPt2D<int>(35, 27), view, &out));
    EXPECT_EQ(mgr.GetSel(), 0);
    EXPECT_EQ(mgr.GetPtr(0)->GetMSMode(), CShape::MsIdle);
    EXPECT_FALSE(mgr.OnRBDown(CPt2D<int>(90, 90), view, &out));
    EXPECT_EQ(mgr.GetSel(), -1);
}

TEST(DispMgrMouse, SnapPrefersTheLaterShapeAndSkipsBusyOnes)
{
    CDispMgr mgr;
    mgr.SetCanvSize(100, 100);
    mgr.AddPoint(CPt2D<double>(10, 10), 1, 1, kBlack, true);
    mgr.AddPoint(CPt2D<double>(12, 10), 1, 1, kBlack, true);
    const CRect<int> view(0, 0, 100, 100);
    CRect<int> out;
    // The pointer is exactly 1 unit from both points, so the tie decides: the later shape wins.
    mgr.OnMouseMove(CPt2D<int>(11, 10), false, view, &out);
    ASSERT_TRUE(mgr.IsSnapValid());
    EXPECT_EQ(mgr.GetSnapPoint(), CPt2D<double>(12, 10));
    // A shape that is not idle is passed over as a snap target, otherwise a dragged shape could
    // snap to itself. The earlier point is found instead.
    mgr.GetPtr(1)->SetMSMode(CShape::MsMove);
    mgr.GetPtr(1)->EnableDrag(false);
    mgr.OnMouseMove(CPt2D<int>(11, 10), false, view, &out);
    EXPECT_EQ(mgr.GetSnapPoint(), CPt2D<double>(10, 10));
    mgr.OnMouseMove(CPt2D<int>(80, 80), false, view, &out);   // beyond the 5-unit tolerance
    EXPECT_FALSE(mgr.IsSnapValid());
    mgr.OnMouseMove(CPt2D<int>(11, 10), false, view, &out);
    // The snap point came from a shape that no longer exists, so clearing must drop it too.
    mgr.Clear(-2);
    EXPECT_FALSE(mgr.IsSnapValid());
}

TEST(DispMgrMouse, ArrowKeysMoveByTheGridStep)
{
    struct Case { double grid; int key; double dx, dy; };
    // The step is the grid size but at least 1: grids 0 and 0.5 both move by 1, a grid of 10 moves
    // by 10.
    const Case cases[] = {{0, WXK_LEFT, -1, 0}, {0.5, WXK_UP, 0, -1}, {10, WXK_RIGHT, 10, 0}, {10, WXK_DOWN, 0, 10}};
    for (const Case& c : cases) {
        CDispMgr mgr;
        mgr.SetCanvSize(100, 100);
        mgr.SetGridSize(c.grid);
        mgr.AddRect(CRect<double>(20, 20, 40, 40), kBlack, false);   // keys ignore the drag flags
        mgr.SetSel(0);
        CRect<int> out;
        EXPECT_TRUE(mgr.OnKeyDown(c.key, CRect<int>(0, 0, 100, 100), &out));
        EXPECT_EQ(mgr.GetPtr(0)->BoundingRect(), CRect<double>(20 + c.dx, 20 + c.dy, 40 + c.dx, 40 + c.dy));
        EXPECT_FALSE(out.IsEmpty());
    }
    CDispMgr mgr;
    mgr.SetCanvSize(100, 100);
    mgr.AddRect(CRect<double>(20, 20, 40, 40), kBlack, true);
    mgr.SetSel(0);
    CRect<int> out(1, 1, 2, 2);
    EXPECT_FALSE(mgr.OnKeyDown(WXK_HOME, CRect<int>(0, 0, 100, 100), &out));
    EXPECT_EQ(out, CRect<int>(1, 1, 2, 2));
    EXPECT_EQ(mgr.GetPtr(0)->BoundingRect(), CRect<double>(20, 20, 40, 40));
}

// --- Texts, colour bar and drawing (need the toolkit) -------------------------------------------

TEST(DispMgrToolkit, TextsFollowTheCanvasHeight)
{
    if (!shape_test::EnsureToolkit())
        GTEST_SKIP() << "no display";
    struct Case { double height; int size; };
    // Height 600 gives 600 / 30 = 20 points. For height 100 the same rule would give about 3, so
    // the lower bound of 5 applies.
    for (const Case& c : {Case{600, 20}, Case{100, 5}}) {
        CDispMgr mgr;
        mgr.SetCanvSize(100.0, c.height);
        const int i = mgr.AddText("abc");
        const CTextDisp* t = dynamic_cast<const CTextDisp*>(mgr.GetPtr(i));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetFontInfo().nPointSize, c.size);
        EXPECT_EQ(t->GetColor(), SColor(50, 250, 50));
        EXPECT_EQ(t->GetRefPos(), CPt2D<double>(5, 5));
        wxString text;
        EXPECT_TRUE(mgr.GetText(i, &text));
        EXPECT_EQ(text, "abc");
    }
    CDispMgr mgr;
    mgr.SetCanvSize(100, 400);
    FillLines(&mgr, 1);
    // FillLines has just reset the canvas to 100 x 100, and the info text takes its font size from
    // the canvas height when it is set.
    mgr.SetCanvSize(100, 400);
    // Starts non-empty to show that a failed GetText clears the string.
    wxString text = "x";
    EXPECT_FALSE(mgr.GetText(0, &text));
    EXPECT_TRUE(text.empty());
    mgr.SetInfo(0, "len");
    EXPECT_EQ(mgr.GetInfo(0), "len");
    EXPECT_EQ(mgr.GetPtr(0)->GetInfoText()->GetFontInfo().nPointSize, 10);
    EXPECT_EQ(mgr.GetInfo(5), "");
    // A group's direct texts are joined.
    mgr.AddText("a");
    mgr.AddText("b");
    mgr.Group({1, 2});
    EXPECT_TRUE(mgr.GetText(1, &text));
    EXPECT_EQ(text, "ab");
}

TEST(DispMgrToolkit, ColourBarIsPlacedBesideTheCanvas)
{
    if (!shape_test::EnsureToolkit())
        GTEST_SKIP() << "no display";
    CDispMgr mgr;
    FillLines(&mgr, 1);
    EXPECT_EQ(mgr.SetColorbar(700, 600, 20, 0, 1), 1);
    const CColorbar* bar = dynamic_cast<const CColorbar*>(mgr.GetPtr(1));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetColorTable(), 0);
    // The bar takes nine tenths of the height, 540 of 600, and is centred at half of it. The
    // second call below gives 18 of 20 by the same rule.
    EXPECT_EQ(bar->GetSize(), CSize2D<int>(18, 540));
    EXPECT_EQ(bar->GetFont().nPointSize, 20);
    EXPECT_NEAR(bar->Center().y, 300, 1e-9);
    EXPECT_FALSE(bar->IsRotateEnabled());
    FillLines(&mgr, 1);   // another line after the bar
    // The existing bar is updated in place, so the pointer taken above stays valid. The returned
    // index is that of the last shape, 2, whereas the bar itself is still at 1, so the result
    // cannot be used to find a reused bar.
    EXPECT_EQ(mgr.SetColorbar(700, 20, 3, 0, 1), 2);   // reuses the bar: the index of the last shape
    EXPECT_EQ(mgr.GetCount(), 3);
    EXPECT_EQ(bar->GetSize(), CSize2D<int>(18, 18));
    EXPECT_EQ(bar->GetFont().nPointSize, 5);
    EXPECT_EQ(bar->GetColorTable(), 3);
}

TEST(DispMgrToolkit, DrawFillsTheCanvasAndSkipsHiddenLayers)
{
    CDispMgr empty;
    empty.SetCanvSize(10, 10);
    empty.SetCanvColor(0, 0, 0);
    const int filled = shape_test::DrawnPixels(20, 20, [&](wxDC* dc) { empty.Draw(dc, CRect<int>(0, 0, 20, 20), true); });
    // A negative count means that nothing could be drawn for want of a display.
    if (filled < 0)
        GTEST_SKIP() << "no display";
    EXPECT_EQ(filled, 400);

    CDispMgr mgr;
    mgr.SetCanvSize(20, 20);
    mgr.EnableSnap(false);
    mgr.AddRect(CRect<double>(2, 2, 8, 8), kBlack, false);
    mgr.AddRect(CRect<double>(12, 12, 18, 18), kBlack, false);
    const SLayer layers[] = {SLayer(true, 1, "shown"), SLayer(false, 2, "hidden")};
    mgr.SetLayerTable(layers, 2);
    auto drawn = [&] { return shape_test::DrawnPixels(40, 40, [&](wxDC* dc) { mgr.Draw(dc, CRect<int>(0, 0, 40, 40), false); }); };
    const int both = drawn();
    // The shape's layer is an index into the table and not the layer's own number: 1 is the second
    // entry, the hidden one.
    mgr.GetPtr(1)->SetLayer(1);
    const int one = drawn();
    EXPECT_GT(one, 0);
    EXPECT_LT(one, both);
    mgr.GetPtr(1)->SetLayer(-4);   // outside the table: drawn
    EXPECT_EQ(drawn(), both);
    mgr.GetPtr(0)->SetLayer(1);
    const int hidden = drawn();
    mgr.SetSel(0);   // the selection frame is drawn whatever the layer
    EXPECT_GT(drawn(), hidden);
}

TEST(DispMgrGL, LayersSelectionFrameAndSnapMarker)
{
    if (!shape_test::MakeGLCurrent(64, 64))
        GTEST_SKIP() << "no OpenGL";
    CDispMgr mgr;
    mgr.SetCanvSize(32, 32);
    mgr.AddRect(CRect<double>(2, 2, 8, 8), kBlack, true);
    mgr.AddRect(CRect<double>(12, 12, 18, 18), kBlack, true);
    mgr.AddPoint(CPt2D<double>(25, 25), 1, 1, kBlack, true);
    mgr.GetPtr(2)->SetLayer(1);
    const SLayer layers[] = {SLayer(true, 1, "shown"), SLayer(false, 2, "hidden")};
    mgr.SetLayerTable(layers, 2);
    // The callback captures nothing, so that it converts to a plain function pointer, and the
    // manager travels through the user pointer. The number of line segments tells which parts were
    // drawn: a rectangle, the selection frame and the snap marker add four each.
    auto lines = [&] {
        int count = 0;
        shape_test::CaptureFeedback([](void* m) { static_cast<CDispMgr*>(m)->glDraw(CRect<int>(0, 0, 64, 64)); },
                                    &mgr, &count);
        return count;
    };
    EXPECT_EQ(lines(), 8);   // two rectangle outlines, the point on a hidden layer
    mgr.GetPtr(1)->SetLayer(1);
    EXPECT_EQ(lines(), 4);
    mgr.GetPtr(1)->SetLayer(7);   // outside the table: drawn
    EXPECT_EQ(lines(), 8);
    mgr.SetSel(0);
    EXPECT_EQ(lines(), 12);   // the selection frame
    mgr.GetPtr(0)->SetMSMode(CShape::MsMove);
    // The rectangle in MsMove is still drawn; just its frame is gone, 12 - 4 = 8.
    EXPECT_EQ(lines(), 8);    // no frame while the shape is dragged
    mgr.GetPtr(0)->SetMSMode(CShape::MsIdle);
    CRect<int> out;
    mgr.OnMouseMove(CPt2D<int>(4, 4), false, CRect<int>(0, 0, 64, 64), &out);   // snaps to the corner (2, 2)
    ASSERT_TRUE(mgr.IsSnapValid());
    EXPECT_EQ(mgr.GetSnapPoint(), CPt2D<double>(2, 2));
    EXPECT_EQ(lines(), 16);   // and the snap marker
    // The found snap point is not shown once snapping is off, so the marker's four lines go and
    // the frame stays.
    mgr.EnableSnap(false);
    EXPECT_EQ(lines(), 12);
}

TEST(DispMgrToolkit, PressesTakeTheSnapPointAndInfoTextsFollowTheMouse)
{
    if (!shape_test::EnsureToolkit())
        GTEST_SKIP() << "no display";
    CDispMgr mgr;
    mgr.SetCanvSize(100, 100);
    mgr.AddRect(CRect<double>(20, 20, 60, 60), kBlack, false);
    mgr.SetInfo(0, "area");
    const int point = mgr.CreatePoint(nullptr, 0, kBlack);
    const CRect<int> view(0, 0, 100, 100);
    CRect<int> out(0, 0, 0, 0);
    // The move does two things that the press relies on or that show at once: it finds the corner
    // (20, 20), about 2.2 units away, and it shows the info text of the rectangle, whose top edge
    // is 1 unit from the pointer.
    mgr.OnMouseMove(CPt2D<int>(22, 21), false, view, &out);
    ASSERT_TRUE(mgr.IsSnapValid());
    EXPECT_FALSE(out.IsEmpty());
    EXPECT_TRUE(mgr.GetPtr(0)->IsInfoShown());   // the pointer is on the rectangle
    EXPECT_TRUE(mgr.OnLBDown(CPt2D<int>(22, 21), view, &out));
    EXPECT_EQ(mgr.GetSel(), point);
    // The new point lands on the snap point (20, 20) and not at the pointer's (22, 21).
    mgr.OnLBUp(CPt2D<int>(22, 21), view, &out);
    CPt2D<double> p;
    ASSERT_TRUE(mgr.GetPoint(point, &p));
    EXPECT_EQ(p, CPt2D<double>(20, 20));
    EXPECT_EQ(mgr.GetPtr(point)->GetMSMode(), CShape::MsIdle);
    // Far from every edge, so the info text is hidden again.
    mgr.OnMouseMove(CPt2D<int>(95, 5), false, view, &out);
    EXPECT_FALSE(mgr.GetPtr(0)->IsInfoShown());
}
