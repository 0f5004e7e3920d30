// The shape property dialog: its logic without a display, and the dialog on the manager.
#include "Shape/Shape.h"
#include "ShapeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace QOR;

namespace {

// The dialog's angle fields hold degrees while the shapes store radians, so expected angles are
// converted with this factor.
constexpr double kRad = 3.141592653589793 / 180.0;

// Flattens the row flags into one string, so a single comparison covers the rows that must show
// and those that must stay hidden. Letters come out in table order, P A L W C U M D T, whatever
// the shape, so an expected value has to be spelled in that order: "ALWD" can match, "DALW" never
// would.
std::string Rows(const SShapeDlgRows& r)
{
    std::string s;
    const std::pair<bool, char> flags[] = {{r.point, 'P'},        {r.angle, 'A'},     {r.length, 'L'},
                                           {r.arrows, 'W'},       {r.cornerRadius, 'C'}, {r.rulerUnit, 'U'},
                                           {r.mask, 'M'},         {r.data, 'D'},      {r.text, 'T'}};
    for (const auto& [on, c] : flags)
        if (on)
            s += c;
    return s;
}

}  // namespace

TEST(DlgShape, RowsByClass)
{
    CFltImg picture(2, 2, 1.0f);
    const SColor c(0, 0, 0);
    struct Case { std::unique_ptr<CShape> shape; const char* rows; };
    // The null entry stands for a dialog with no shape, which must give no rows at all.
    Case cases[] = {
        {nullptr, ""},
        {std::make_unique<CPtDisp>(CPt2D<double>(1, 1), 0, 1.0f, c, true), "PD"},
        {std::make_unique<CLineDisp>(CLine2D<double>(0, 0, 1, 1), c, true), "ALWD"},
        {std::make_unique<CRuler>(CLine2D<double>(0, 0, 1, 1), c, true), "ALWUD"},
        {std::make_unique<CRectDisp>(CRect<double>(0, 0, 1, 1), c, true), "CD"},
        {std::make_unique<CImgDisp>(picture, CRect<double>(0, 0, 1, 1), c), "CMD"},
        {std::make_unique<CRectRotDisp>(CRectRot<double>(0, 0, 1, 1, 0), c, true), "ACD"},
        {std::make_unique<CGridRuler>(CRectRot<double>(0, 0, 1, 1, 0), c, true), "AUD"},
        {std::make_unique<CArcDisp>(CArc<double>(0, 0, 1, 0, 1), c, true), "D"},
        {std::make_unique<CCircleDisp>(CCircle<double>(0, 0, 1), c, true), "D"},
        {std::make_unique<CEllipseDisp>(CEllipse<double>(0, 0, 1, 1, 0), c, true), "AD"},
        {std::make_unique<CNCSplDisp>(std::vector<CPt2D<double>>{{0, 0}, {1, 1}}, c, true, false, false, 1), "W"},
        {std::make_unique<CGroupDisp>(), "D"},
        {std::make_unique<CPolyDisp>(std::vector<CPt2D<double>>{{0, 0}, {1, 1}}, false, c, true), ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rows);
        EXPECT_EQ(Rows(ShapeDlgRows(k.shape.get())), k.rows);
    }
}

TEST(DlgShape, LineLengthAndAngle)
{
    for (const bool endArrow : {true, false}) {
        // The end carrying the arrow stays put when the length changes. With an end arrow (10,0)
        // is kept and the start moves to 10 - 5 = 5; without one the start (0,0) is kept and the
        // end comes in to 5.
        CLineDisp line(CLine2D<double>(0, 0, 10, 0), SColor(0, 0, 0), true);
        line.m_bEndArrow = endArrow;
        SShapeDlgFields f;
        ShapeDlgFill(&line, &f);
        EXPECT_EQ(f.data, "0 0 10 0");
        EXPECT_EQ(f.length, "10");
        f.length = "5";
        EXPECT_TRUE(ShapeDlgApply(&line, ShapeDlgLength, &f));
        EXPECT_EQ(line.m_Line, endArrow ? CLine2D<double>(5, 0, 10, 0) : CLine2D<double>(0, 0, 5, 0));
        // Applying one field also rewrites the others from the changed shape, so the data text
        // follows the new length.
        EXPECT_EQ(f.data, endArrow ? "5 0 10 0" : "0 0 5 0");
    }
    // Angles count counterclockwise on the y-down canvas.
    CLineDisp line(CLine2D<double>(0, 0, 10, 0), SColor(0, 0, 0), true);
    SShapeDlgFields f;
    ShapeDlgFill(&line, &f);
    // The line turns about its middle, not an endpoint: centre (5,0) and half length 5 put the end
    // at (5,-5), which is up on the canvas, and the start at (5,5). The sine and cosine round,
    // hence the tolerance.
    f.angle = "90";
    EXPECT_TRUE(ShapeDlgApply(&line, ShapeDlgAngle, &f));
    EXPECT_NEAR(Distance(line.m_Line.start, CPt2D<double>(5, 5)), 0, 1e-12);
    EXPECT_NEAR(Distance(line.m_Line.end, CPt2D<double>(5, -5)), 0, 1e-12);
    // A ruler's data ends with its labels flag, read back from the fifth number.
    CRuler ruler(CLine2D<double>(0, 0, 10, 0), SColor(0, 0, 0), true);
    ShapeDlgFill(&ruler, &f);
    EXPECT_EQ(f.data, "0 0 10 0 1");
    f.data = "0 0 20 0 0";
    EXPECT_TRUE(ShapeDlgApply(&ruler, ShapeDlgData, &f));
    EXPECT_FALSE(ruler.GetLabels());
    EXPECT_EQ(f.length, "20");
}

TEST(DlgShape, DataAngleAndMask)
{
    CRectDisp rect(CRect<double>(0, 0, 9, 9), SColor(0, 0, 0), true);
    SShapeDlgFields f;
    ShapeDlgFill(&rect, &f);
    // Semicolon, comma and space all separate numbers and may be mixed in one entry.
    f.data = "1;2,3 4";
    EXPECT_TRUE(ShapeDlgApply(&rect, ShapeDlgData, &f));
    EXPECT_EQ(rect.m_Rect, CRect<double>(1, 2, 3, 4));
    // Numbers left out count as zero and the rectangle is not reordered, so "1 2" yields (1,2,0,0)
    // with its second corner above and left of the first.
    f.data = "1 2";
    ShapeDlgApply(&rect, ShapeDlgData, &f);
    EXPECT_EQ(rect.m_Rect, CRect<double>(1, 2, 0, 0));

    CFltImg picture(2, 2, 1.0f);
    CImgDisp img(picture, CRect<double>(0, 0, 2, 2), SColor(0, 0, 0));
    ShapeDlgFill(&img, &f);
    // An image without a mask colour shows an empty field, not "0 0 0", which would read as a
    // black mask.
    EXPECT_EQ(f.mask, "");
    f.mask = "255, 0, 255";
    EXPECT_TRUE(ShapeDlgApply(&img, ShapeDlgMask, &f));
    EXPECT_TRUE(img.Image().HasMask());
    EXPECT_EQ(img.Image().GetMaskColor(), SColor(255, 0, 255));
    ShapeDlgFill(&img, &f);
    EXPECT_EQ(f.mask, "255 0 255");
    // Fewer than three components removes the mask. That still returns true, because the image did
    // change.
    f.mask = "255 0";
    EXPECT_TRUE(ShapeDlgApply(&img, ShapeDlgMask, &f));
    EXPECT_FALSE(img.Image().HasMask());

    CEllipseDisp ellipse(CEllipse<double>(5, 5, 4, 2, 0), SColor(0, 0, 0), true);
    ShapeDlgFill(&ellipse, &f);
    // The shape keeps the angle as typed, 370 degrees, while the refreshed field shows it reduced
    // by a full turn to 10.
    f.angle = "370";
    EXPECT_TRUE(ShapeDlgApply(&ellipse, ShapeDlgAngle, &f));
    EXPECT_DOUBLE_EQ(ellipse.GetEllipse().angle, 370 * kRad);
    EXPECT_EQ(ellipse.GetEllipse().width, 4);
    EXPECT_EQ(f.angle, "10");

    CGroupDisp group;
    group.Add(new CCircleDisp(CCircle<double>(0, 0, 1), SColor(0, 0, 0), true));
    ShapeDlgFill(&group, &f);
    // A group's data is its centre; writing it shifts the members until the centre lies there,
    // here from (0,0) to (10,20).
    f.data = "10 20";
    EXPECT_TRUE(ShapeDlgApply(&group, ShapeDlgData, &f));
    EXPECT_EQ(group.Center(), CPt2D<double>(10, 20));

    CPolyDisp poly(std::vector<CPt2D<double>>{{0, 0}, {1, 1}}, false, SColor(0, 0, 0), true);
    ShapeDlgFill(&poly, &f);
    // A polyline has no data row, so the request is refused even though the field structure was
    // filled for it.
    EXPECT_FALSE(ShapeDlgApply(&poly, ShapeDlgData, &f));
}

TEST(DlgShape, OkAppliesOnlyEditedFields)
{
    CPtDisp pt(CPt2D<double>(1234.567, 89.12345), 0, 1.0f, SColor(0, 0, 0), true);
    SShapeDlgFields f;
    ShapeDlgFill(&pt, &f);
    // Four significant digits, not four decimals: 1234.567 becomes 1235 and 89.12345 becomes
    // 89.12.
    EXPECT_EQ(f.data, "1235 89.12");
    // Untouched, the four digits of the field do not replace the exact position.
    EXPECT_FALSE(ShapeDlgApplyEdited(&pt, &f));
    EXPECT_EQ(pt.GetPoint(), CPt2D<double>(1234.567, 89.12345));
    f.data = "1 2";
    EXPECT_TRUE(ShapeDlgApplyEdited(&pt, &f));
    EXPECT_EQ(pt.GetPoint(), CPt2D<double>(1, 2));

    // A rotated rectangle whose angle alone is edited keeps its exact centre and size.
    CRectRotDisp rr(CRectRot<double>(1.234567, 2.345678, 3.456789, 4.567891, 0), SColor(0, 0, 0), true);
    // Filling again starts afresh for the new shape, so the text typed for the point above does
    // not count as an edit here.
    ShapeDlgFill(&rr, &f);
    f.angle = "45";
    EXPECT_TRUE(ShapeDlgApplyEdited(&rr, &f));
    // Compared exactly on purpose: writing the untouched data text back would round 1.234567 to
    // 1.235.
    EXPECT_EQ(rr.m_RectRot.centre, CPt2D<double>(1.234567, 2.345678));
    EXPECT_EQ(rr.m_RectRot.width, 3.456789);
    EXPECT_DOUBLE_EQ(rr.m_RectRot.angle, 45 * kRad);

    // A line with length and angle edited takes both.
    CLineDisp line(CLine2D<double>(0, 0, 10, 0), SColor(0, 0, 0), true);
    ShapeDlgFill(&line, &f);
    // Applying one field refreshes the rest from the shape, so the second edit has to survive the
    // first; otherwise the angle would fall back to 0.
    f.length = "4";
    f.angle = "90";
    EXPECT_TRUE(ShapeDlgApplyEdited(&line, &f));
    EXPECT_NEAR(line.m_Line.Length(), 4, 1e-12);
    EXPECT_NEAR(line.m_Line.Angle(), 90 * kRad, 1e-12);
}

TEST(DlgShape, ControlsAndCancel)
{
    CPtDisp pt(CPt2D<double>(3, 4), 1, 5.0f, SColor(10, 20, 30), true);
    SShapeDlgSaved saved;
    ShapeDlgSave(&pt, &saved);
    // Changed on the shape directly, not through a dialog control, yet restoring must still bring
    // the old colour back.
    pt.SetColor(SColor(255, 0, 0));
    EXPECT_TRUE(ShapeDlgControl(&pt, ShapeDlgPointSize, 9));
    EXPECT_TRUE(ShapeDlgControl(&pt, ShapeDlgPointStyle, 4));
    EXPECT_TRUE(ShapeDlgControl(&pt, ShapeDlgMovable, 0));
    // A point has no arrows, so this control reports false.
    EXPECT_FALSE(ShapeDlgControl(&pt, ShapeDlgArrowSize, 3));
    // Position is not part of the saved state: the restore below resets colour, size, style and
    // movability but leaves the point at (7,8).
    pt.SetPoint(CPt2D<double>(7, 8));
    EXPECT_EQ(pt.GetSize(), 9);
    EXPECT_FALSE(pt.IsRotateEnabled());
    ShapeDlgRestore(&pt, saved);
    EXPECT_EQ(pt.GetColor(), SColor(10, 20, 30));
    EXPECT_EQ(pt.GetSize(), 5);
    EXPECT_EQ(pt.GetStyle(), 1);
    EXPECT_TRUE(pt.IsRotateEnabled());
    EXPECT_EQ(pt.GetPoint(), CPt2D<double>(7, 8));

    CNCSplDisp spl(std::vector<CPt2D<double>>{{0, 0}, {5, 5}, {9, 0}}, SColor(0, 0, 0), true, false, false, 3);
    EXPECT_TRUE(ShapeDlgControl(&spl, ShapeDlgEndArrow, 1));
    EXPECT_TRUE(ShapeDlgControl(&spl, ShapeDlgArrowSize, 12));
    EXPECT_TRUE(spl.HasEndArrow());
    EXPECT_FALSE(spl.HasStartArrow());
    EXPECT_EQ(spl.GetArrowSize(), 12);
    CGridRuler grid(CRectRot<double>(0, 0, 9, 9, 0), SColor(0, 0, 0), true);
    EXPECT_TRUE(ShapeDlgControl(&grid, ShapeDlgRulerUnit, 7));
    EXPECT_EQ(grid.GetUnit(), 7);
    // An id the grid does not handle and a null shape both return false.
    EXPECT_FALSE(ShapeDlgControl(&grid, ShapeDlgCornerRadius + 100, 7));
    EXPECT_FALSE(ShapeDlgControl(nullptr, ShapeDlgSolid, 1));

    // A group gets nothing back.
    CGroupDisp group;
    group.Add(new CPtDisp(CPt2D<double>(0, 0), 0, 1.0f, SColor(1, 1, 1), true));
    ShapeDlgSave(&group, &saved);
    group.SetColor(SColor(9, 9, 9));
    ShapeDlgRestore(&group, saved);
    EXPECT_EQ(group.GetPtr(0)->GetColor(), SColor(9, 9, 9));
}

TEST(DlgShape, DialogFollowsTheManagerAndNeverHoldsADeletedShape)
{
    // Must run before the dialog is created, since wxWidgets windows need an initialised toolkit.
    if (!shape_test::EnsureToolkit())
        GTEST_SKIP() << "no display";
    CDispMgr mgr;
    mgr.SetCanvSize(100, 100);
    mgr.AddLine(CLine2D<double>(0, 0, 10, 0), SColor(0, 0, 0), true);
    mgr.AddText(wxString("hello"));
    Dlg_Shape* dlg = new Dlg_Shape(nullptr);
    mgr.AttachDlg(dlg);
    EXPECT_EQ(dlg->GetShape(), nullptr);
    mgr.SetSel(0);
    EXPECT_EQ(dlg->GetShape(), mgr.GetPtr(0));
    EXPECT_EQ(dlg->Fields().data, "0 0 10 0");
    // The line moves behind the dialog's back; UpdateData rereads it, so both x values go up by
    // one.
    mgr.Offset(CPt2D<double>(1, 0));
    dlg->UpdateData();
    EXPECT_EQ(dlg->Fields().data, "1 0 11 0");

    // Every deletion path detaches the shape first.
    mgr.SetSel(1);
    // Inserting at 0 pushes the line to 1 and the text to 2, while the dialog still shows the
    // text. Removal therefore has to match the shape itself; a check against the selected index
    // would leave the dialog holding a deleted pointer.
    mgr.Insert(0, new CCircleDisp(CCircle<double>(1, 1, 1), SColor(0, 0, 0), true));
    mgr.Remove(2);   // the text the dialog shows, no longer at the selection index
    EXPECT_EQ(dlg->GetShape(), nullptr);
    mgr.SetSel(0);
    // Replacing the shown shape hands the dialog the new one instead of leaving it empty.
    mgr.Replace(0, new CCircleDisp(CCircle<double>(2, 2, 2), SColor(0, 0, 0), true));
    EXPECT_EQ(dlg->GetShape(), mgr.GetPtr(0));
    mgr.Clear(-2);
    EXPECT_EQ(dlg->GetShape(), nullptr);

    // OK without edits changes nothing and hides the dialog.
    mgr.AddPoint(CPt2D<double>(1234.567, 89.12345), 0, 1.0f, SColor(0, 0, 0), true);
    mgr.SetSel(0);
    dlg->Show(true);
    // The handler is called directly with a hand-made event, so no event loop is needed.
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    dlg->OnOk(ok);
    EXPECT_FALSE(dlg->IsShown());
    CPt2D<double> p;
    ASSERT_TRUE(mgr.GetPoint(0, &p));
    EXPECT_EQ(p, CPt2D<double>(1234.567, 89.12345));

    // A dialog destroyed first detaches itself from the manager.
    delete dlg;
    EXPECT_EQ(mgr.GetDlg(), nullptr);
}
