/*
 * Tests the behaviour that the CShape base gives to its subclasses: construction, property copies,
 * the owned info text, output helpers and the mouse protocol. A probe subclass with a fixed hit
 * box and mostly empty overrides lets the tests see which callbacks the base makes and with what
 * mode. The mouse tests set a mode, press, move and release in that order, because a press decides
 * whether the mode survives and stores the point that the next move is compared with. Tests that
 * create an info text, a window or a device context first ask for the toolkit and skip without a
 * display.
 */
#include "Shape/ShapeBase.h"
#include "Shape/TextDisp.h"
#include "OutputCapture.h"
#include "ShapeTestSupport.h"

#include "Foundation/TempFiles.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <fstream>

using namespace QOR;

namespace {

// A shape that records the callbacks of the mouse protocol and can carry any shape as its info.
class CProbeShape : public CShape {
public:
    using CShape::CShape;
    int drags = 0;
    int creates = 0;
    int upCreates = 0;
    // Stays at -1 until the first drag, then holds the mode that was passed in, which can differ
    // from the shape's own mode.
    EMSMode dragMode = -1;
    // Answer of IsImageBound below; a test sets it to pose as a shape that depends on the image.
    bool imageBound = false;
    // Keeps the value m_bSolidBK had during the last hit test, so a test can see a flag that is
    // set only for the length of that call.
    bool solidSeenByHitTest = false;
    // The hit zone: the box (0, 0)-(10, 10), its interior only when solid.
    EMSMode HitTest(const CPt2D<double>& p, double tolerance) override
    {
        solidSeenByHitTest = m_bSolidBK;
        const bool inside = p.x > 0 && p.x < 10 && p.y > 0 && p.y < 10;
        // The inside test is strict, so the border itself counts as edge even with tolerance 0:
        // (10, 5) hits a hollow shape, while (5, 5) hits only a solid one.
        const bool onEdge = !inside && p.x >= -tolerance && p.x <= 10 + tolerance && p.y >= -tolerance &&
                            p.y <= 10 + tolerance;
        return (onEdge || (inside && m_bSolidBK)) ? MsMove : MsIdle;
    }

    // Goes through the copy constructor, so a clone gets its info text the same way as a copy
    // does.
    CShape* Clone() const override { return new CProbeShape(*this); }
    CPt2D<double> Center() const override { return {}; }
    CRect<double> BoundingRect() const override { return {}; }
    void Offset(const CPt2D<double>&) override {}
    void Rescale(double, double, CPt2D<double>) override {}
    void Rotate(double, CPt2D<double>) override {}
    void ToPolygon(std::vector<CPt2D<double>>*) override {}
    bool Draw(wxDC*, CPt2D<int>, double, double) override { return false; }
    void WriteDXF(std::ofstream&, double, int, const std::vector<SLayer>&) override {}
    bool WriteEPS(std::ofstream&) override { return false; }
    void WriteSVG(std::ofstream&) override {}
    void OnLBUpCreate(const CPt2D<double>& p) override
    {
        // Counts the call and then lets the base do its own work, so the tests of the queued
        // command still run the real end of a creation.
        ++upCreates;
        CShape::OnLBUpCreate(p);
    }
    void OnMouseCreate(const CPt2D<double>&, CRect<double>*) override { ++creates; }
    // Does not call the base, so a drag changes nothing in the shape here; only the count and the
    // mode are recorded.
    void OnMouseDrag(const CPt2D<double>&, const CPt2D<double>&, EMSMode* mode, CRect<double>*) override
    {
        ++drags;
        dragMode = *mode;
    }

protected:
    bool IsImageBound() const override { return imageBound; }
};

}  // namespace

TEST(ShapeBase, ConstructorsSetTheirProperties)
{
    const SColor red(255, 0, 0);
    CProbeShape plain;
    EXPECT_EQ(plain.GetColor(), SColor(0, 0, 0));
    EXPECT_EQ(plain.GetBKColor(), SColor(0, 0, 0));
    EXPECT_FALSE(plain.IsSolidBK());
    EXPECT_EQ(plain.GetLineWidth(), 1);
    EXPECT_EQ(plain.GetLineStyle(), 0);
    EXPECT_FALSE(plain.IsDragEnabled() || plain.IsMoveEnabled() || plain.IsResizeEnabled() || plain.IsRotateEnabled());
    EXPECT_EQ(plain.GetLayer(), 0);
    EXPECT_EQ(plain.GetMSMode(), CShape::MsIdle);
    EXPECT_FALSE(plain.HasInfo());

    // The constructor with a window and a command id starts in creation mode with line style 3 and
    // uses the one colour for both foreground and background. A null window is accepted.
    CProbeShape interactive(nullptr, 7, red);
    EXPECT_EQ(interactive.GetMSMode(), CShape::MsCreate);
    EXPECT_EQ(interactive.GetLineStyle(), 3);
    EXPECT_EQ(interactive.GetColor(), red);
    EXPECT_EQ(interactive.GetBKColor(), red);
    EXPECT_EQ(interactive.GetCmdId(), 7);
    EXPECT_FALSE(interactive.IsDragEnabled());

    // The flag switches on drag, move, resize and rotate together; the shape starts idle with line
    // style 0, not in creation mode.
    CProbeShape editable(red, true);
    EXPECT_TRUE(editable.IsDragEnabled() && editable.IsMoveEnabled() && editable.IsResizeEnabled() &&
                editable.IsRotateEnabled());
    EXPECT_EQ(editable.GetLineStyle(), 0);
    EXPECT_EQ(editable.GetMSMode(), CShape::MsIdle);
}

TEST(ShapeBase, SetPropertyTouchesOnlyTheFileProperties)
{
    CProbeShape s(SColor(1, 2, 3), false);
    // Switched on before SetProperty, so the check further down shows that the call leaves the
    // drag switch alone.
    s.EnableDrag(true);
    // The arguments are colour, background, solid, line width, line style, resize and layer.
    // Resize is the only one of the four mouse switches among them.
    s.SetProperty(SColor(9, 9, 9), SColor(8, 8, 8), true, 3, 2, true, 4);
    EXPECT_EQ(s.GetColor(), SColor(9, 9, 9));
    EXPECT_EQ(s.GetBKColor(), SColor(8, 8, 8));
    EXPECT_TRUE(s.IsSolidBK());
    EXPECT_EQ(s.GetLineWidth(), 3);
    EXPECT_EQ(s.GetLineStyle(), 2);
    EXPECT_TRUE(s.IsResizeEnabled());
    EXPECT_EQ(s.GetLayer(), 4);
    EXPECT_TRUE(s.IsDragEnabled());
    EXPECT_FALSE(s.IsMoveEnabled());
    EXPECT_FALSE(s.IsRotateEnabled());

    CProbeShape copy;
    // Unlike SetProperty, CopyProperty takes over the mouse switches too: drag and resize arrive
    // switched on, move stays off.
    copy.CopyProperty(s);
    EXPECT_EQ(copy.GetColor(), s.GetColor());
    EXPECT_TRUE(copy.IsDragEnabled() && copy.IsResizeEnabled() && !copy.IsMoveEnabled());
    EXPECT_EQ(copy.GetLayer(), 4);
}

TEST(ShapeBase, CopiesOwnTheirInfoText)
{
    if (!shape_test::EnsureToolkit())
        GTEST_SKIP() << "no display";
    CProbeShape a(SColor(1, 1, 1), true);
    // SetInfo returns the area of the text it replaces, which is empty for the first text.
    EXPECT_TRUE(a.SetInfo("length 12", 10).IsEmpty());
    ASSERT_TRUE(a.HasInfo());
    const CTextDisp* info = a.GetInfoText();
    EXPECT_EQ(info->GetFontInfo().nPointSize, 10);
    EXPECT_STREQ(info->GetFontInfo().szFace, "Times New Roman");
    EXPECT_EQ(info->GetColor(), SColor(1, 1, 1));
    EXPECT_FALSE(info->IsSolidBK());
    EXPECT_TRUE(info->IsDragEnabled());

    CProbeShape b(a);
    ASSERT_TRUE(b.HasInfo());
    // Each copy needs a text object of its own; with a shared one, DeleteInfo on one shape would
    // leave the other with a dangling pointer.
    EXPECT_NE(b.GetInfoText(), a.GetInfoText());
    EXPECT_EQ(b.GetInfo(), "length 12");

    // Self-assignment keeps the info; assigning a shape without one removes it.
    CProbeShape& same = a;
    // An assignment that deleted the old text before copying the source would read freed memory
    // here.
    a = same;
    ASSERT_TRUE(a.HasInfo());
    CProbeShape none;
    a = none;
    EXPECT_FALSE(a.HasInfo());
    EXPECT_EQ(a.GetInfo(), "");
    // The target has just lost its text, so this covers assignment from a shape with info to one
    // without.
    a = b;
    ASSERT_TRUE(a.HasInfo());
    EXPECT_NE(a.GetInfoText(), b.GetInfoText());

    std::unique_ptr<CShape> clone(b.Clone());
    EXPECT_EQ(clone->GetInfo(), "length 12");
    // The texts of a and of the clone must outlive this call; the text of a is used again below.
    b.DeleteInfo();
    EXPECT_FALSE(b.HasInfo());

    // A new text keeps the font size when none is given, and reports the old text's area.
    const CRect<double> old = a.GetInfoText()->BoundingRect();
    // Size 0 means keep the current one, so the new text stays at 10. The returned area has to be
    // the one measured before the call, because the old text is gone afterwards.
    EXPECT_EQ(a.SetInfo("area 3", 0), old);
    EXPECT_EQ(a.GetInfoText()->GetFontInfo().nPointSize, 10);
    a.SetInfo("area 3", 14);
    EXPECT_EQ(a.GetInfoText()->GetFontInfo().nPointSize, 14);

    // A size from a file (the canvas height / 40) never becomes a huge font.
    CProbeShape big;
    // This size and the next fit into a 32-bit int (at most 2147483647), so nothing wraps on the
    // way in and the result must come from the cap.
    big.SetInfo("huge", 2000000000);
    EXPECT_EQ(big.GetInfoText()->GetFontInfo().nPointSize, kMaxTextSize);
    big.SetInfo("huge", 1500000000);
    EXPECT_EQ(big.GetInfoText()->GetFontInfo().nPointSize, kMaxTextSize);
}

TEST(ShapeBase, InfoRecordFollowsTheShape)
{
    CProbeShape s;
    // Without info WriteSHP returns false and writes nothing. This needs no toolkit because no
    // text object is created.
    EXPECT_EQ(shape_test::Capture([&](std::ofstream& out) { EXPECT_FALSE(s.WriteSHP(out)); }), "");
    if (!shape_test::EnsureToolkit())
        GTEST_SKIP() << "no display";
    s.SetInfo("", 5);
    // An empty text counts as no record: the output stays empty instead of becoming an INFO line
    // with nothing in it.
    EXPECT_EQ(shape_test::Capture([&](std::ofstream& out) { s.WriteSHP(out); }), "");
    // The record must carry the same UTF-8 bytes as given here. A hex escape swallows all hex
    // digits that follow, so the blank after \x98 and the m after \xB5 also end their escapes.
    s.SetInfo(wxString::FromUTF8("\xC3\x98 5 \xC2\xB5m"), 5);
    EXPECT_EQ(shape_test::Capture([&](std::ofstream& out) { s.WriteSHP(out); }), "INFO { \xC3\x98 5 \xC2\xB5m }\n");
}

TEST(ShapeBase, LayerNamesOutsideTheTableAreZero)
{
    // The lookup goes by position in the vector, not by the number given to SLayer: index 0 finds
    // "cut" although its number is 1. Index 2 is the first one past the end.
    const std::vector<SLayer> layers = {SLayer(1, "cut"), SLayer(2, "mark")};
    struct Case { int index; const char* name; };
    const Case cases[] = {{0, "cut"}, {1, "mark"}, {2, "0"}, {-1, "0"}, {100, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(CShape::GetLayerName(layers, c.index), c.name);
    }
    EXPECT_EQ(CShape::GetLayerName({}, 0), "0");
}

TEST(ShapeBase, LineStylesMapToEveryOutput)
{
    // A null svg means that no dash array is returned, and firstDash 0 stands for a null pen
    // pattern. Styles 5 and -1 lie outside the known range and fall back to the solid line. For
    // style 3 the outputs agree directly: 0x0F0F is four bits on and four off, like "4,4" and "[4
    // 4]".
    struct Case { int style; unsigned short stipple; const char* svg; const char* eps; int firstDash; };
    const Case cases[] = {
        {0, 0, nullptr, "[] 0 setdash", 0},
        {1, 0x0303, "1,7", "[2 6] 0 setdash", 1},
        {2, 0x03FF, "8,6", "[8 4] 0 setdash", 6},
        {3, 0x0F0F, "4,4", "[4 4] 0 setdash", 2},
        {4, 0x0FC3, "5,5,1,5", "[8 4 2 4] 0 setdash", 5},
        {5, 0, nullptr, "[] 0 setdash", 0},
        {-1, 0, nullptr, "[] 0 setdash", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(CShape::GLStipple(c.style), c.stipple);
        EXPECT_STREQ(CShape::EPSDash(c.style), c.eps);
        if (c.svg)
            EXPECT_STREQ(CShape::SVGDashArray(c.style), c.svg);
        else
            EXPECT_EQ(CShape::SVGDashArray(c.style), nullptr);
        const signed char* dashes = CShape::PenDashes(c.style);
        // Only the first entry is compared, and the pointer is tested first because solid styles
        // have no pattern to read.
        EXPECT_EQ(dashes ? dashes[0] : 0, c.firstDash);
    }
}

TEST(ShapeBase, GLLineWidthIsAtLeastOnePixel)
{
    EXPECT_FLOAT_EQ(CShape::GLLineWidth(0, 1, 1), 1.f);
    // With unequal scales the larger one does not count: width 2 with scales 2 and 3 gives 4, not
    // 6. In the next case 1 x 0.25 = 0.25 is raised to 1.
    EXPECT_FLOAT_EQ(CShape::GLLineWidth(2, 2, 3), 4.f);
    EXPECT_FLOAT_EQ(CShape::GLLineWidth(1, 0.25, 4), 1.f);
    EXPECT_FLOAT_EQ(CShape::GLLineWidth(3, 1.5, 1.5), 4.5f);
}

TEST(ShapeBase, DependOnImageAsksTheShape)
{
    // A null shape is a valid argument and depends on nothing.
    EXPECT_FALSE(CShape::DependOnImage(nullptr));
    CProbeShape plain;
    EXPECT_FALSE(CShape::DependOnImage(&plain));
    CProbeShape tool;
    tool.imageBound = true;
    EXPECT_TRUE(CShape::DependOnImage(&tool));
}

TEST(ShapeBase, SvgPropertiesFollowTheShape)
{
    QOR::Test::TempFolder folder("shape");
    ASSERT_TRUE(folder.Ok());
    const std::string path = folder.Path("p.svg").string();
    // fillable is the argument of WriteSVG_Property; the other values are set on the shape. A
    // shape that cannot be filled gets no fill attribute even when solid, and widths 0 and 1 write
    // no stroke-width. The text closes the element, so the caller must have opened the tag before.
    struct Case { bool fillable; bool solid; int width; int style; const char* text; };
    const Case cases[] = {
        {false, false, 1, 0, "stroke=\"rgb(10,20,30)\" />\n"},
        {true, false, 1, 0, "fill=\"none\" stroke=\"rgb(10,20,30)\" />\n"},
        {true, true, 2, 3, "fill=\"rgb(1,2,3)\" stroke-width=\"2\" stroke-dasharray=\"4,4\" stroke=\"rgb(10,20,30)\" />\n"},
        {false, true, 0, 4, "stroke-dasharray=\"5,5,1,5\" stroke=\"rgb(10,20,30)\" />\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CProbeShape s;
        s.SetProperty(SColor(10, 20, 30), SColor(1, 2, 3), c.solid, c.width, c.style, false, 0);
        {
            // The inner block closes the stream, which flushes it, before the file is read back.
            std::ofstream out(path);
            s.WriteSVG_Property(out, c.fillable);
        }
        EXPECT_EQ(shape_test::ReadAll(path), c.text);
    }
}

TEST(ShapeMouse, PressesFollowTheSwitches)
{
    // A press keeps the mode only if the matching switch is on: move for MsMove, rotate for
    // MsRotate, resize for handle mode 5. Otherwise the shape falls back to idle, whatever the
    // other switches say.
    struct Case { CShape::EMSMode mode; bool drag, move, resize, rotate; CShape::EMSMode after; };
    const Case cases[] = {
        {CShape::MsMove, true, false, true, true, CShape::MsIdle},
        {CShape::MsMove, true, true, false, false, CShape::MsMove},
        {CShape::MsRotate, true, true, true, false, CShape::MsIdle},
        {5, true, true, false, true, CShape::MsIdle},
        {5, true, false, true, false, 5},
        // Without drag a press does nothing at all.
        {CShape::MsMove, false, false, false, false, CShape::MsMove},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CProbeShape s;
        s.EnableDrag(c.drag);
        s.EnableMove(c.move);
        s.EnableResize(c.resize);
        s.EnableRotate(c.rotate);
        s.SetMSMode(c.mode);
        s.OnLBDown(CPt2D<double>(3, 4), 1);
        EXPECT_EQ(s.GetMSMode(), c.after);
        // The press point is checked only where the press was accepted; a refused press makes no
        // promise about it.
        if (c.after != CShape::MsIdle && c.drag) {
            EXPECT_EQ(s.GetLastPoint(), CPt2D<double>(3, 4));
        }
    }
}

TEST(ShapeMouse, MovesDragOnlyActiveShapes)
{
    // A press on a shape whose move is disabled leaves it idle: a move changes nothing.
    CProbeShape locked(SColor(), false);
    locked.EnableDrag(true);
    locked.SetMSMode(CShape::MsMove);
    locked.OnLBDown(CPt2D<double>(1, 1), 1);
    CRect<double> dirty;
    locked.OnMouseMove(CPt2D<double>(5, 5), false, &dirty);
    EXPECT_EQ(locked.drags, 0);
    EXPECT_TRUE(dirty.IsEmpty());

    CProbeShape s(SColor(), true);
    // Setting the mode stands in for the hit test that would normally choose it; the press then
    // keeps it and stores (1, 1) as the last point.
    s.SetMSMode(CShape::MsMove);
    s.OnLBDown(CPt2D<double>(1, 1), 1);
    s.OnMouseMove(CPt2D<double>(1, 1), false, &dirty);   // same point: no drag
    EXPECT_EQ(s.drags, 0);
    s.OnMouseMove(CPt2D<double>(2, 1), true, &dirty);    // Shift with rotate on: rotation step
    EXPECT_EQ(s.drags, 1);
    EXPECT_EQ(s.dragMode, CShape::MsRotate);
    // The rotation applies to that one step: the drag callback got MsRotate, but the shape stays
    // in MsMove, so releasing Shift returns to moving.
    EXPECT_EQ(s.GetMSMode(), CShape::MsMove);
    // The last point advances with each drag, so the next step is measured from here and not from
    // the press.
    EXPECT_EQ(s.GetLastPoint(), CPt2D<double>(2, 1));

    s.EnableRotate(false);                               // Shift without rotate: still a move
    s.OnMouseMove(CPt2D<double>(3, 1), true, &dirty);
    EXPECT_EQ(s.dragMode, CShape::MsMove);

    s.OnLBUp(CPt2D<double>(3, 1));
    EXPECT_EQ(s.GetMSMode(), CShape::MsIdle);
    s.SetMSMode(6);
    s.OnLBUpDrag();
    EXPECT_EQ(s.GetMSMode(), CShape::MsIdle);
}

TEST(ShapeMouse, DirtyAreaGrowsByHalfTheLineWidth)
{
    CProbeShape s;
    s.SetLineWidth(4);
    // An empty area must stay empty; growing it would ask for a repaint where nothing changed.
    CRect<double> empty;
    s.OnMouseMove(CPt2D<double>(1, 1), false, &empty);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty, CRect<double>());

    // The shape is idle and unchanged, yet the area grows (once per shape the manager passes).
    CRect<double> dirty(10, 10, 20, 30);
    s.OnMouseMove(CPt2D<double>(1, 1), false, &dirty);
    // Half of width 4 is 2 on every side: (10, 10, 20, 30) becomes (8, 8, 22, 32). Width 1 then
    // adds another 0.5 to the area already grown.
    EXPECT_EQ(dirty, CRect<double>(8, 8, 22, 32));
    s.SetLineWidth(1);
    s.OnMouseMove(CPt2D<double>(1, 1), false, &dirty);
    EXPECT_EQ(dirty, CRect<double>(7.5, 7.5, 22.5, 32.5));
}

TEST(ShapeMouse, CreationEndsWithOneQueuedCommand)
{
    // Without window or with command id 0 the creation ends silently.
    CProbeShape silent(nullptr, 5, SColor());
    // In creation mode a move goes to OnMouseCreate instead of OnMouseDrag, and the dirty area may
    // be null.
    silent.OnMouseMove(CPt2D<double>(1, 2), false, nullptr);
    EXPECT_EQ(silent.creates, 1);
    silent.OnLBUp(CPt2D<double>(1, 2));
    EXPECT_EQ(silent.upCreates, 1);
    EXPECT_EQ(silent.GetMSMode(), CShape::MsIdle);

    if (!shape_test::EnsureToolkit())
        GTEST_SKIP() << "no display";
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "shapes");
    std::vector<int> received;
    // The handler refers to the local vector, so the frame must be gone before the test returns.
    frame->Bind(wxEVT_MENU, [&received](wxCommandEvent& e) { received.push_back(e.GetId()); });

    // Command id 0 queues nothing even with a window, so it must not show up in the list of
    // received ids.
    CProbeShape zero(frame, 0, SColor());
    zero.OnLBUp(CPt2D<double>(0, 0));
    CProbeShape a(frame, 42, SColor());
    CProbeShape b(frame, 43, SColor());
    a.OnLBUp(CPt2D<double>(0, 0));
    b.OnLBUp(CPt2D<double>(0, 0));
    EXPECT_TRUE(received.empty());   // queued, not delivered while the caller runs
    // Delivers the queued commands now, in the order in which the two shapes ended their creation.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(received, (std::vector<int>{42, 43}));
    frame->Destroy();
    // Destroy only schedules the deletion of a top-level window; the idle pass carries it out.
    wxTheApp->ProcessIdle();
}

TEST(ShapeMouse, InfoPopsUpWhileHovering)
{
    if (!shape_test::EnsureToolkit())
        GTEST_SKIP() << "no display";
    CProbeShape s(SColor(0, 0, 0), true);
    CRect<double> dirty;
    s.OnMouseShowInfo(CPt2D<double>(5, 5), &dirty);   // no info: nothing
    EXPECT_TRUE(dirty.IsEmpty());
    s.SetInfo("info", 12);
    ASSERT_FALSE(s.GetInfoText()->BoundingRect().IsEmpty());

    // The interior counts although the shape is hollow; the flag comes back.
    s.OnMouseShowInfo(CPt2D<double>(5, 5), &dirty);
    // The base sets the solid flag for the hit test, which is why the interior point (5, 5) hits,
    // and puts the old value back afterwards.
    EXPECT_TRUE(s.solidSeenByHitTest);
    EXPECT_FALSE(s.IsSolidBK());
    EXPECT_TRUE(s.IsInfoShown());
    EXPECT_EQ(s.GetInfoText()->GetRefPos(), CPt2D<double>(5, 5));
    EXPECT_EQ(dirty, s.GetInfoText()->BoundingRect());
    // Right- and bottom-aligned: the text ends at the mouse.
    EXPECT_NEAR(dirty.right, 5, 1e-9);
    EXPECT_NEAR(dirty.bottom, 5, 1e-9);

    CRect<double> again;
    s.OnMouseShowInfo(CPt2D<double>(6, 7), &again);   // moving inside: the text stays
    EXPECT_TRUE(again.IsEmpty());
    EXPECT_EQ(s.GetInfoText()->GetRefPos(), CPt2D<double>(5, 5));

    CRect<double> leave;
    // Leaving the shape hides the text and reports its area, so the caller can erase it.
    s.OnMouseShowInfo(CPt2D<double>(50, 50), &leave);
    EXPECT_FALSE(s.IsInfoShown());
    EXPECT_EQ(leave, s.GetInfoText()->BoundingRect());

    // While the shape is dragged the text follows the mouse.
    s.SetMSMode(CShape::MsMove);
    CRect<double> drag;
    // The point misses the hit box, so only the active mode can bring the text up here.
    s.OnMouseShowInfo(CPt2D<double>(50, 50), &drag);
    EXPECT_TRUE(s.IsInfoShown());
    EXPECT_EQ(s.GetInfoText()->GetRefPos(), CPt2D<double>(50, 50));
    // Both places are right-aligned, at x = 5 and x = 50, so an area covering both is 45 wider
    // than the text.
    EXPECT_GT(drag.Width(), s.GetInfoText()->BoundingRect().Width());   // old and new place
}

TEST(ShapeMouse, InfoIsDrawnOnAContrastingBackground)
{
    if (!shape_test::EnsureToolkit())
        GTEST_SKIP() << "no display";
    wxBitmap bitmap(80, 40, 24);
    struct Case { SColor fg; SColor background; };
    const Case cases[] = {{SColor(255, 255, 255), SColor(0, 0, 0)}, {SColor(0, 0, 128), SColor(255, 255, 255)}};
    for (const Case& c : cases) {
        // Lives inside the loop so that the bitmap is released before the next pass selects it; a
        // bitmap can be selected into only one memory DC at a time.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        // A marker colour that differs from both expected backgrounds, so an unchanged value
        // proves that DrawInfo set nothing.
        dc.SetTextBackground(wxColour(1, 2, 3));
        CProbeShape s(c.fg, true);
        s.SetInfo("Info", 12);
        s.DrawInfo(&dc, CPt2D<int>(0, 0), 1, 1);   // not shown yet: nothing set
        EXPECT_EQ(dc.GetTextBackground(), wxColour(1, 2, 3));
        s.OnMouseShowInfo(CPt2D<double>(5, 5), nullptr);
        s.DrawInfo(&dc, CPt2D<int>(40, 30), 1, 1);
        const wxColour back = dc.GetTextBackground();
        EXPECT_EQ(SColor(back.Red(), back.Green(), back.Blue()), c.background);
        const wxColour text = dc.GetTextForeground();
        EXPECT_EQ(SColor(text.Red(), text.Green(), text.Blue()), c.fg);
    }
    // The dark text lands on the white picture.
    const int drawn = shape_test::DrawnPixels(80, 40, [](wxDC* dc) {
        CProbeShape s(SColor(0, 0, 128), true);
        s.SetInfo("Info", 12);
        s.OnMouseShowInfo(CPt2D<double>(5, 5), nullptr);
        // The text ends at (5, 5) on the canvas; the offset moves it to about (45, 35), inside the
        // 80 x 40 bitmap.
        s.DrawInfo(dc, CPt2D<int>(40, 30), 1, 1);
    });
    EXPECT_GT(drawn, 20);
}
