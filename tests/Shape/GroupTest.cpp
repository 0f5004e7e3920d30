/*
 * Tests the group shape and the shapes built on it: part, colour bar and legend. The tests build
 * small scenes from lines, squares and texts, call the group, and check the members through GetPtr
 * or the text that the writers produce. Member positions matter throughout, because GetPtr results
 * are cast to the type expected at that index. Tests that need the toolkit skip themselves without
 * a display. Groups delete their members, so shapes are created with new and handed over, and only
 * shapes outside a group are deleted by hand.
 */
#include "Shape/GroupDisp.h"

#include "Foundation/ColorTable.h"
#include "Foundation/TempFiles.h"
#include "Shape/LineDisp.h"
#include "Shape/PolyDisp.h"
#include "Shape/PtDisp.h"
#include "Shape/RectDisp.h"
#include "Shape/RingDisp.h"
#include "Shape/TextDisp.h"
#include "ShapeTestSupport.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <fstream>
#include <limits>
#include <memory>

using namespace QOR;
using shape_test::DxfPairs;
using shape_test::DxfValues;

namespace {

// Lets write fill a file in a temporary folder and returns its text, so that writers which need a
// real ofstream can be compared with a string.
template <class F>
std::string Output(F write)
{
    Test::TempFolder folder("group");
    const std::string path = folder.Path("out.txt").string();
    {
        // The inner block ends the stream's life, which flushes and closes the file before ReadAll
        // opens it.
        std::ofstream out(path);
        write(out);
    }
    return shape_test::ReadAll(path);
}

// The caller owns the returned line until a group or a smart pointer takes it over.
CLineDisp* GroupLine(double x0, double y0, double x1, double y1, SColor c = SColor(0, 0, 0))
{
    return new CLineDisp(CLine2D<double>(x0, y0, x1, y1), c, true);
}

// The four corners in order around the square, without repeating the first: (0, 0, 10) gives
// (0,0), (10,0), (10,10), (0,10).
std::vector<CPt2D<double>> GroupSquare(double x, double y, double side)
{
    return {CPt2D<double>(x, y), CPt2D<double>(x + side, y), CPt2D<double>(x + side, y + side),
            CPt2D<double>(x, y + side)};
}

// A square outline for a part. The background colour is a parameter because the colour of a part's
// name depends on it.
CRingDisp* Ring(double x, double y, double side, SColor bk = SColor(0, 0, 0))
{
    CRingDisp* r = new CRingDisp(CRing2D<double>(GroupSquare(x, y, side)), SColor(0, 0, 0), true);
    r->SetBKColor(bk);
    return r;
}

}  // namespace

// With no members the flags are all true, the box and centre are zero, and nothing can be hit.
TEST(Group, EmptyGroupIsNeutral)
{
    CGroupDisp g;
    EXPECT_TRUE(g.IsDragEnabled() && g.IsMoveEnabled() && g.IsResizeEnabled() && g.IsRotateEnabled());
    const CRect<double> r = g.BoundingRect();
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 0);
    EXPECT_EQ(g.Center(), CPt2D<double>(0, 0));
    EXPECT_EQ(g.HitTest(CPt2D<double>(0, 0), 5), CShape::MsIdle);
    CPt2D<double> out(7, 8);
    // The largest double means that there was nothing to snap to; out must then keep the value it
    // had before the call.
    EXPECT_EQ(g.SnapPoint(CPt2D<double>(1, 1), &out), std::numeric_limits<double>::max());
    EXPECT_EQ(out, CPt2D<double>(7, 8));
    EXPECT_EQ(Output([&](std::ofstream& o) { EXPECT_TRUE(g.WriteSHP(o)); }), "BEGIN_GROUP\nEND_GROUP\n");
    // The SHP form brackets even an empty group, whereas these three formats write nothing at all.
    // WriteEPS still reports success.
    EXPECT_EQ(Output([&](std::ofstream& o) {
                  g.WriteDXF(o, 100, 3, {});
                  g.WriteSVG(o);
                  EXPECT_TRUE(g.WriteEPS(o));
              }),
              "");
}

// The line called deep sits two levels down, so the setters must pass through the inner group to
// reach it. The layer is the exception: it is stored on the outer group alone.
TEST(Group, SettersReachMembersButNotTheLayer)
{
    CGroupDisp outer;
    CGroupDisp* inner = new CGroupDisp;
    CLineDisp* deep = GroupLine(0, 0, 10, 0);
    inner->Add(deep);
    CLineDisp* flat = GroupLine(0, 5, 10, 5);
    outer.Add(flat);
    outer.Add(inner);
    outer.SetColor(SColor(1, 2, 3));
    outer.SetLineWidth(4);
    outer.EnableResize(false);
    outer.SetLayer(3);
    EXPECT_EQ(deep->GetColor().b, 3);
    EXPECT_EQ(deep->GetLineWidth(), 4);
    EXPECT_FALSE(deep->IsResizeEnabled());
    EXPECT_EQ(outer.GetColor().r, 1);
    EXPECT_EQ(outer.GetLayer(), 3);
    EXPECT_EQ(flat->GetLayer(), 0);
    EXPECT_EQ(deep->GetLayer(), 0);
}

TEST(Group, MembersAreOwnedAndIndexed)
{
    CGroupDisp g;
    EXPECT_EQ(g.Add(GroupLine(0, 0, 1, 1)), 0);
    EXPECT_EQ(g.Add(GroupLine(2, 2, 3, 3)), 1);
    // A refused Insert leaves the shape with the caller, so the smart pointer holds it through
    // both refused calls and gives it up only for the accepted one.
    std::unique_ptr<CLineDisp> kept(GroupLine(9, 9, 9, 9));
    g.Insert(2, kept.get());  // equal to the count: not appended, the caller keeps it
    g.Insert(-1, kept.get());
    EXPECT_EQ(g.GetCount(), 2);
    g.Insert(1, kept.release());
    EXPECT_EQ(g.GetCount(), 3);
    // The start point (9, 9) identifies the inserted line, which shows that it went before the
    // former member 1.
    EXPECT_EQ(static_cast<const CLineDisp*>(g.GetPtr(1))->m_Line.start, CPt2D<double>(9, 9));
    EXPECT_EQ(g.GetPtr(3), nullptr);
    EXPECT_EQ(g.GetPtr(-1), nullptr);

    CGroupDisp copy(g);
    ASSERT_EQ(copy.GetCount(), 3);
    // Different addresses show that the copy has its own members. Shared ones would be deleted
    // twice.
    EXPECT_NE(copy.GetPtr(0), g.GetPtr(0));
    std::unique_ptr<CShape> clone(g.Clone());
    EXPECT_NE(dynamic_cast<CGroupDisp*>(clone.get()), nullptr);
    CGroupDisp other;
    // The target starts with one member, so a count of 3 after the assignment shows that old
    // members are replaced; appending would give 4.
    other.Add(GroupLine(5, 5, 6, 6));
    other = g;
    EXPECT_EQ(other.GetCount(), 3);
    other = *&other;  // self-assignment, spelled so no compiler warns
    EXPECT_EQ(other.GetCount(), 3);

    g.Remove(1);
    // An index past the end is ignored, so only the first Remove takes effect and 3 members become
    // 2.
    g.Remove(7);
    EXPECT_EQ(g.GetCount(), 2);
    // Detach empties the group without deleting anything. The pointers must be copied beforehand,
    // since afterwards this list is the only way to reach and delete the shapes.
    std::vector<CShape*> released = g.Members();
    g.Detach();
    EXPECT_EQ(g.GetCount(), 0);
    for (CShape* s : released) delete s;
}

// The two lines span x from 0 to 10 and from 20 to 30, so the common box runs from 0 to 30 with
// its centre at (15, 5), in the gap between them.
TEST(Group, GeometryActsOnEveryMember)
{
    CGroupDisp g;
    g.Add(GroupLine(0, 0, 10, 10));
    g.Add(GroupLine(20, 0, 30, 10));
    CRect<double> r = g.BoundingRect();
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 10);
    EXPECT_EQ(g.Center(), CPt2D<double>(15, 5));
    EXPECT_EQ(g.HitTest(CPt2D<double>(25, 5), 1), CShape::MsMove);  // a member's body
    EXPECT_EQ(g.HitTest(CPt2D<double>(20, 0), 1), CShape::MsMove);  // a member's handle moves the group
    EXPECT_EQ(g.HitTest(CPt2D<double>(15, 30), 1), CShape::MsIdle);

    CPt2D<double> snapped;
    // The point (21, 1) lies on the second line itself, yet the snap goes to the line's end (20,
    // 0), sqrt(1 + 1) away.
    EXPECT_DOUBLE_EQ(g.SnapPoint(CPt2D<double>(21, 1), &snapped), std::sqrt(2.0));
    EXPECT_EQ(snapped, CPt2D<double>(20, 0));

    CRect<double> dirty;
    CShape::EMSMode mode = CShape::MsMove;
    // The shift is the first point minus the second, here (5, 5). The dirty box covers both the
    // old and the new position: x from 0 to 30 joined with 5 to 35 gives 0 to 35.
    g.OnMouseDrag(CPt2D<double>(5, 5), CPt2D<double>(0, 0), &mode, &dirty);
    EXPECT_EQ(static_cast<CLineDisp*>(g.GetPtr(0))->m_Line.start, CPt2D<double>(5, 5));
    EXPECT_EQ(dirty.left, 0);
    EXPECT_EQ(dirty.right, 35);
    CGroupDisp flat;
    flat.Add(new CTextDisp);  // an empty box is skipped
    flat.Add(GroupLine(10, 10, 20, 20));
    EXPECT_EQ(flat.BoundingRect().left, 10);
    EXPECT_EQ(flat.BoundingRect().right, 20);
    mode = CShape::MsRotate;
    // The centre is read before the turn because both mouse positions are given relative to it.
    // They are a quarter turn apart, and a rotation must keep each point's distance from the
    // centre. The dirty box may be null.
    const CPt2D<double> c = g.Center();
    g.OnMouseDrag(c + CPt2D<double>(0, -10), c + CPt2D<double>(10, 0), &mode, nullptr);
    const CLine2D<double>& l = static_cast<CLineDisp*>(g.GetPtr(0))->m_Line;
    EXPECT_NEAR(Distance(l.start, c), Distance(CPt2D<double>(5, 5), c), 1e-9);
    mode = 5;
    // This is a copy, while l refers to the member's own line and follows each change. Comparing
    // the two shows that a drag in mode 5 moves nothing.
    const CPt2D<double> before = l.start;
    g.OnMouseDrag(CPt2D<double>(0, 0), CPt2D<double>(9, 9), &mode, nullptr);
    EXPECT_EQ(l.start, before);
}

TEST(Group, ListWritersRestateProperties)
{
    SColorTable::Initialize();
    CGroupDisp g;
    g.Add(GroupLine(0, 0, 10, 0, SColor(255, 0, 0)));
    g.Add(GroupLine(0, 5, 10, 5, SColor(255, 0, 0)));
    // The list gets a clone because its shapes are deleted at the end of the test, while g lives
    // on the stack and deletes its own members.
    std::vector<CShape*> list = {g.Clone(), GroupLine(1, 1, 2, 2, SColor(255, 0, 0))};
    const std::string shp = Output([&](std::ofstream& o) { CShape::WriteSHP(o, list); });
    const std::string props = "RGB 255 0 0\nBK_RGB 255 0 0\nBK_SOLID 1\nLINE_WIDTH 1\nLINE_STYLE 0\nDRAG 1\nRESIZE 1\nLAYER 0\n";
    const std::string groupProps = "RGB 0 0 0\nBK_RGB 0 0 0\nBK_SOLID 0\nLINE_WIDTH 1\nLINE_STYLE 0\nDRAG 1\nRESIZE 1\nLAYER 0\n";
    // Properties are written when they change: the second line in the group equals the first and
    // gets none. After END_GROUP they are written again, although the next line has the same ones.
    EXPECT_EQ(shp, groupProps + "BEGIN_GROUP\n" + props + "LN 0 0 10 0 0 0 30\nLN 0 5 10 5 0 0 30\nEND_GROUP\n" +
                       props + "LN 1 1 2 2 0 0 30\n");

    const std::string eps = Output([&](std::ofstream& o) { CShape::WriteEPS(o, list); });
    // A list starting with a group leaves the state lines to the group's own members.
    EXPECT_EQ(eps.rfind("1 0 0 sc\n1 lw\n[] 0 setdash\n0 0 mt", 0), 0u) << eps;
    // After the group the line width and dash are reset, and the full state follows for the next
    // shape.
    EXPECT_NE(eps.find("1 lw [] 0 setdash\n1 0 0 sc\n1 lw\n[] 0 setdash\n"), std::string::npos) << eps;

    const auto dxf = DxfPairs(Output([&](std::ofstream& o) { CShape::WriteDXF(o, list, {}, 100); }));
    // Group code 62 is the DXF colour number. The three lines give three values, and the group
    // adds none of its own.
    const auto colours = DxfValues(dxf, 62);
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_EQ(colours[0], std::to_string(SColorTable::ClosestColor(12, SColor(255, 0, 0))));
    for (CShape* s : list) delete s;
}

// The ring is member 0 and provides area, hit test and outline. Members 1 to 3 are the source
// shapes that the file writers use, so the indices below depend on this order.
TEST(Group, PartShowsItsOutlineAndWritesItsSources)
{
    CPart part;
    part.Add(Ring(0, 0, 10));
    part.Add(new CPolyDisp(GroupSquare(0, 0, 10), true, SColor(0, 0, 0), true));               // closed source
    part.Add(new CPolyDisp(GroupSquare(2, 2, 3), false, SColor(0, 0, 0), true));               // open polyline
    part.Add(GroupLine(1, 1, 9, 1));                                                           // engraving mark
    part.SetMark(3);
    // There is no member 9, and the call must leave the part as it is.
    part.SetMark(9);
    EXPECT_DOUBLE_EQ(part.GetArea(), 100);
    EXPECT_TRUE(part.PtIn(CPt2D<double>(5, 5)));
    EXPECT_FALSE(part.PtIn(CPt2D<double>(15, 5)));
    EXPECT_EQ(part.HitTest(CPt2D<double>(5, 0), 1), CShape::MsMove);  // on the outline
    EXPECT_EQ(part.HitTest(CPt2D<double>(50, 5), 1), CShape::MsIdle);
    CRing2D<double> ring;
    EXPECT_TRUE(part.GetRing(&ring));
    EXPECT_EQ(ring.ORim().size(), 4u);

    // DXF: the sources from the last member to the first, never the ring.
    const auto dxf = DxfPairs(Output([&](std::ofstream& o) { part.WriteDXF(o, 100, 0, {}); }));
    // Group code 0 names the entity type. The engraving mark was added last, so its LINE comes
    // first. Polylines bring further entities for their vertices, which is why the total is only
    // checked from below.
    const auto entities = DxfValues(dxf, 0);
    ASSERT_GE(entities.size(), 3u);
    EXPECT_EQ(entities[0], "LINE");
    EXPECT_EQ(std::count(entities.begin(), entities.end(), "POLYLINE"), 2);
    std::vector<shape_test::SSvgElement> svg;
    ASSERT_TRUE(shape_test::ParseSvg(Output([&](std::ofstream& o) { part.WriteSVG(o); }), &svg));
    // One element for each source shape, and none for the ring.
    EXPECT_EQ(svg.size(), 3u);

    // Layers: marks and name texts keep theirs.
    part.Add(new CTextDisp(wxString("A"), CPt2D<double>(5, 5), 0, HorAlignCenter, VerAlignMiddle, SFontInfo(),
                           SColor(0, 0, 0), false));
    part.SetLayer(2);
    // The ring and the closed source follow SetLayer. The mark at index 3 and the text at index 4
    // stay on layer 0 until their own setters move them.
    EXPECT_EQ(part.GetPtr(0)->GetLayer(), 2);
    EXPECT_EQ(part.GetPtr(1)->GetLayer(), 2);
    EXPECT_EQ(part.GetPtr(3)->GetLayer(), 0);
    EXPECT_EQ(part.GetPtr(4)->GetLayer(), 0);
    part.SetMarkLayer(5);
    part.SetTextLayer(6);
    EXPECT_EQ(part.GetPtr(3)->GetLayer(), 5);
    EXPECT_EQ(part.GetPtr(4)->GetLayer(), 6);
    EXPECT_EQ(Output([&](std::ofstream& o) { EXPECT_TRUE(CPart().WriteSHP(o)); }), "BEGIN_PART\nEND_PART\n");

    // Without a ring there is no outline to test against, so even (1, 1), which lies on the line,
    // is not a hit.
    CPart noRing;
    noRing.Add(GroupLine(0, 0, 5, 5));
    EXPECT_EQ(noRing.GetArea(), 0);
    EXPECT_FALSE(noRing.PtIn(CPt2D<double>(1, 1)));
    EXPECT_EQ(noRing.HitTest(CPt2D<double>(1, 1), 2), CShape::MsIdle);
    EXPECT_FALSE(noRing.GetRing(&ring));
}

TEST(Group, PartNames)
{
    if (!shape_test::EnsureToolkit())
        GTEST_SKIP() << "no display";
    CPart part;
    part.Add(Ring(0, 0, 40));
    for (double x : {10.0, 20.0, 30.0})
        part.Add(new CTextDisp(wxString("old"), CPt2D<double>(x, 3 * x), 0, HorAlignCenter, VerAlignMiddle,
                               SFontInfo(), SColor(0, 0, 0), false));
    // The three old texts at (10, 30), (20, 60) and (30, 90) give way to a single one at their
    // mean, (20, 60), leaving the ring and one text.
    part.SetName("P-7");
    EXPECT_EQ(part.GetCount(), 2);
    const CTextDisp* t = dynamic_cast<const CTextDisp*>(part.GetPtr(1));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetRefPos(), CPt2D<double>(20, 60));
    EXPECT_EQ(part.GetName(), "P-7");

    // Without texts: centred on the outline's smallest box, white on a dark outline.
    for (const SColor bk : {SColor(0, 0, 80), SColor(250, 250, 200)}) {
        CPart bare;
        bare.Add(Ring(0, 0, 20, bk));
        bare.SetName("AB");
        ASSERT_EQ(bare.GetCount(), 2);
        const CTextDisp* name = dynamic_cast<const CTextDisp*>(bare.GetPtr(1));
        ASSERT_NE(name, nullptr);
        EXPECT_NEAR(name->GetRefPos().x, 10, 1e-9);
        EXPECT_NEAR(name->GetRefPos().y, 10, 1e-9);
        EXPECT_EQ(name->GetFontInfo().nPointSize, 10);  // 0.7 x 20 = 14 is too wide for two letters
        EXPECT_STREQ(name->GetFontInfo().szFace, "Arial");
        // The red channel alone tells the two test colours apart: 0 expects white text, 250
        // expects black.
        EXPECT_EQ(name->GetColor().r, bk.r < 128 ? 255 : 0);
    }
    CPart empty;
    // With neither a text nor an outline there is no place for a name, so none is added.
    empty.SetName("x");
    EXPECT_EQ(empty.GetCount(), 0);
}

TEST(Group, ColorbarPatchesAndLabels)
{
    SColorTable::Initialize();
    CColorbar bar;
    bar.SetSize(CSize2D<int>(30, 20));
    // A zero dimension is ignored while the other is taken over, so (30, 20) becomes (30, 10).
    bar.SetSize(CSize2D<int>(0, 10));
    EXPECT_EQ(bar.GetSize(), CSize2D<int>(30, 10));
    bar.SetColorTable(0);
    // Table 14 is refused and the bar keeps table 0.
    bar.SetColorTable(14);
    EXPECT_EQ(bar.GetColorTable(), 0);
    bar.SetFontSize(0);  // no labels
    bar.PrepareComponents();
    ASSERT_EQ(bar.GetCount(), 11);  // background and ten patches
    // Ten patches step through the table by 255 / 10 = 25.5, with halves rounded up: patch 3
    // starts at 76.5 and uses entry 77.
    const int entries[] = {0, 26, 51, 77, 102, 128, 153, 179, 204, 230};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const CRectDisp* patch = dynamic_cast<const CRectDisp*>(bar.GetPtr(i + 1));
        ASSERT_NE(patch, nullptr);
        // The first patch has the largest y and the following ones go towards 0, each one unit
        // high: patch 0 spans 9 to 10, patch 9 spans 0 to 1.
        EXPECT_DOUBLE_EQ(patch->m_Rect.bottom, 10 - i);
        EXPECT_DOUBLE_EQ(patch->m_Rect.top, 9 - i);
        EXPECT_EQ(patch->GetColor().r, SColorTable::ppCT[0][entries[i]].r);
        EXPECT_TRUE(patch->IsSolidBK());
    }
    const CRectDisp* back = dynamic_cast<const CRectDisp*>(bar.GetPtr(0));
    ASSERT_NE(back, nullptr);
    EXPECT_DOUBLE_EQ(back->m_Rect.right, 30);

    bar.SetSize(CSize2D<int>(30, 1000));
    bar.PrepareComponents();
    // At height 1000 the bar has 64 patches and the background, so their number no longer follows
    // the height one to one.
    EXPECT_EQ(bar.GetCount(), 65);
    // A negative number is stored as -1. The bar then has just one member after the first, drawn
    // in the bar's own colours.
    bar.SetColorTable(-5);
    EXPECT_EQ(bar.GetColorTable(), -1);
    bar.SetColor(SColor(9, 9, 9));
    bar.SetBKColor(SColor(200, 0, 0));
    bar.PrepareComponents();
    ASSERT_EQ(bar.GetCount(), 2);
    EXPECT_EQ(bar.GetPtr(1)->GetColor().r, 9);
    EXPECT_EQ(bar.GetPtr(1)->GetBKColor().r, 200);

    // A copy looks the same but has the default settings for its next rebuild.
    CColorbar copy(bar);
    EXPECT_EQ(copy.GetCount(), 2);
    copy.PrepareComponents();
    EXPECT_EQ(copy.GetCount(), 0);
    CColorbar assigned;
    assigned = bar;
    EXPECT_EQ(assigned.GetSize(), bar.GetSize());
    EXPECT_EQ(Output([&](std::ofstream& o) { CColorbar().WriteSHP(o); }), "BEGIN_COLORBAR\nEND_COLORBAR\n");

    // The skip comes only here, so that the checks above also run without a display.
    if (!shape_test::EnsureToolkit())
        GTEST_SKIP() << "no display";
    CColorbar labelled;
    labelled.SetSize(CSize2D<int>(20, 100));
    labelled.SetColorTable(3);
    labelled.SetLimit(-1, 2);
    labelled.PrepareComponents();  // 12-point labels: k = 2, four labels
    std::vector<const CTextDisp*> labels;
    // Labels share the member list with the patches, so they are picked out by type.
    for (int i = 0; i < labelled.GetCount(); ++i)
        if (const CTextDisp* t = dynamic_cast<const CTextDisp*>(labelled.GetPtr(i))) labels.push_back(t);
    ASSERT_EQ(labels.size(), 4u);
    const char* texts[] = {"-1", "0", "1", "2"};
    // The value v lies at y = 100 * (2 - v) / 3, so the lower limit -1 is at 100 and 0 at 200 / 3.
    // The labels start at x = 25, which is 5 beyond the bar's width of 20.
    const double ys[] = {100, 200.0 / 3, 100.0 / 3, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(labels[i]->GetText(), texts[i]);
        EXPECT_NEAR(labels[i]->GetRefPos().y, ys[i], 1e-9);
        EXPECT_EQ(labels[i]->GetRefPos().x, 25);
    }
}

TEST(Group, LegendRowsStackDownwards)
{
    if (!shape_test::EnsureToolkit())
        GTEST_SKIP() << "no display";
    CLegend legend;
    const SFontInfo font(12, 70, 90, 400, "Arial");
    // This row has a text but no fill, line or point, so the legend holds the background and one
    // text. The text still starts at 49, which is 44 for the symbol column plus 5.
    legend.AddItem("first", SColor(0, 0, 0), font, false, SColor(), 0, 0, false, SColor(), 0, 1, false, SColor(),
                   false, SColor());
    ASSERT_EQ(legend.GetCount(), 2);
    const CTextDisp* text = dynamic_cast<const CTextDisp*>(legend.GetPtr(1));
    ASSERT_NE(text, nullptr);
    const CRect<double> box = text->BoundingRect();
    EXPECT_NEAR(box.left, 49, 1e-9);
    EXPECT_NEAR(box.top, 0, 1e-9);
    const CRectRotDisp* back = dynamic_cast<const CRectRotDisp*>(legend.GetPtr(0));
    ASSERT_NE(back, nullptr);
    EXPECT_NEAR(back->m_RectRot.width, box.Width() + 10, 1e-9);  // 5 around the text
    EXPECT_NEAR(back->m_RectRot.centre.x, (box.left + box.right) / 2, 1e-9);
    EXPECT_EQ(back->m_dRadius, 10);
    // Read before the second AddItem, because the new row is expected relative to this corner.
    const CRect<double> oldBack = back->BoundingRect();

    // The second row has all three symbols and a non-ASCII text, which must be read as UTF-8.
    legend.AddItem("\xC2\xB5m", SColor(0, 0, 0), font, true, SColor(255, 0, 0), 1, 30, true, SColor(0, 255, 0), 2, 3,
                   true, SColor(0, 0, 255), true, SColor(0, 0, 255));
    ASSERT_EQ(legend.GetCount(), 6);  // background, text, text, fill, line, point
    const CTextDisp* second = dynamic_cast<const CTextDisp*>(legend.GetPtr(2));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetText(), wxString::FromUTF8("\xC2\xB5m"));
    const CRectRotDisp* fill = dynamic_cast<const CRectRotDisp*>(legend.GetPtr(3));
    const CLineDisp* line = dynamic_cast<const CLineDisp*>(legend.GetPtr(4));
    const CPtDisp* point = dynamic_cast<const CPtDisp*>(legend.GetPtr(5));
    ASSERT_TRUE(fill && line && point);
    // Point size 30: d = 60 > 44, so texts start at 65 and the point sits at 30, all moved by
    // the old background's top-left corner.
    const CPt2D<double> t0(oldBack.left, oldBack.top);
    EXPECT_NEAR(second->BoundingRect().left, 65 + t0.x, 1e-9);
    EXPECT_NEAR(point->GetPoint().x, 30 + t0.x, 1e-9);
    EXPECT_NEAR(line->m_Line.Length(), 44, 1e-9);
    // The fill is 0.6 x 44 = 26.4 wide and centred in the 44 wide symbol column, at 22.
    EXPECT_NEAR(fill->m_RectRot.width, 26.4, 1e-9);
    EXPECT_NEAR(fill->m_RectRot.centre.x, 22 + t0.x, 1e-9);
    EXPECT_EQ(line->GetLineStyle(), 2);
    EXPECT_EQ(line->GetLineWidth(), 3);
    EXPECT_TRUE(fill->IsSolidBK());
    EXPECT_EQ(Output([&](std::ofstream& o) { CLegend().WriteSHP(o); }), "BEGIN_LEGEND\nEND_LEGEND\n");
}

TEST(Group, ListDrawerFillsAndHidesLayers)
{
    if (!shape_test::EnsureToolkit())
        GTEST_SKIP() << "no display";
    CGroupDisp* g = new CGroupDisp;
    CRectDisp* shown = new CRectDisp(CRect<double>(10, 10, 40, 30), SColor(255, 0, 0), false);
    shown->SetSolidBK(true);
    CRectDisp* hidden = new CRectDisp(CRect<double>(50, 10, 90, 30), SColor(255, 0, 0), false);
    hidden->SetSolidBK(true);
    // The layer is set on the member itself, as a group does not pass its own layer on.
    hidden->SetLayer(1);
    g->Add(shown);
    g->Add(hidden);
    std::vector<CShape*> list = {g};
    // A shape's layer number is its index in this table: entry 0 is shown, entry 1 is switched off
    // by the false.
    std::vector<SLayer> layers = {SLayer(1, "a"), SLayer(false, 1, "b")};
    auto redPixels = [&](const std::vector<SLayer>* table) {
        wxBitmap bitmap(100, 50);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        CShape::Draw(list, table, &dc, CPt2D<int>(0, 0), 1, 1);
        // The bitmap has to be released from the device context before it is converted.
        dc.SelectObject(wxNullBitmap);
        const wxImage img = bitmap.ConvertToImage();
        // Counts strongly red pixels. The test on green excludes the white background, whose red
        // value is just as high.
        int n = 0;
        for (int i = 0; i < img.GetWidth() * img.GetHeight(); ++i)
            n += img.GetData()[3 * i] > 200 && img.GetData()[3 * i + 1] < 60;
        return n;
    };
    // The tolerance leaves room for the way edges are drawn: one extra row and column would give
    // 31 x 21 = 651 instead of 600.
    EXPECT_NEAR(redPixels(&layers), 30 * 20, 70);          // the hidden layer's rectangle is left out
    EXPECT_NEAR(redPixels(nullptr), 30 * 20 + 40 * 20, 140);  // no table: everything is drawn
    // After drawing, the group must not hold on to a layer table, since the table belongs to the
    // caller.
    EXPECT_EQ(g->GetLayerTable(), nullptr);
    // Deletes both rectangles too; the list only borrowed the group.
    delete g;
}
