/*
 * Checks the three scale shapes, CRuler, CProtractor and CGridRuler, whose Marks lists hold the
 * lines and labels that make up a scale. The tests first pin down the geometry of these marks,
 * then count them again in DXF, SVG and EPS output and in the drawn pixels. Shape file records and
 * copies must keep the unit and the label switch. The last tests feed in extreme sizes and units,
 * where the number of marks is held by a fixed maximum or by the CScaleCanvas in scope, and where
 * the weight of a shape must agree with the marks it makes.
 */
#include "Shape/Ruler.h"

#include "Foundation/TempFiles.h"
#include "Shape/DispMgr.h"
#include "Shape/Dxf.h"
#include "Shape/ShapeFileHeader.h"
#include "ShapeTestSupport.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace QOR;
using shape_test::DxfPairs;
using shape_test::DxfValues;

namespace {

// Radians per degree: CFan takes its angles in radians, while the shape file record holds degrees.
constexpr double kDeg = kPi / 180.0;

// The writers take a std::ofstream, so the text goes through a file in a temporary folder. The
// stream is closed by its inner scope before the file is read, otherwise buffered output could be
// missing; the folder lives until the text has been returned.
template <class F>
std::string RulerOutput(F write)
{
    Test::TempFolder folder("ruler");
    const std::string path = folder.Path("out.txt").string();
    {
        std::ofstream out(path);
        write(out);
    }
    return shape_test::ReadAll(path);
}

// Keeps the order of the marks, so an index into the result still follows the order in which the
// scale made its lines.
std::vector<SScaleMark> Lines(const std::vector<SScaleMark>& marks)
{
    std::vector<SScaleMark> out;
    for (const SScaleMark& m : marks)
        if (!m.label) out.push_back(m);
    return out;
}

std::vector<SScaleMark> Labels(const std::vector<SScaleMark>& marks)
{
    std::vector<SScaleMark> out;
    for (const SScaleMark& m : marks)
        if (m.label) out.push_back(m);
    return out;
}

// The search goes on one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(Ruler, HorizontalRulerTicksBelowTheLine)
{
    CRuler r(CLine2D<double>(0, 0, 100, 0), SColor(0, 0, 0), true);
    EXPECT_EQ(r.GetLineWidth(), 0);
    EXPECT_FALSE(r.IsSolidBK());
    EXPECT_EQ(r.GetUnit(), 10);
    EXPECT_TRUE(r.GetLabels());
    const std::vector<SScaleMark> marks = r.Marks();
    const auto ticks = Lines(marks);
    ASSERT_EQ(ticks.size(), 11u);
    for (int k = 0; k <= 10; ++k) {
        SCOPED_TRACE(k);
        // Tick lengths are 3, 2 and 1 units: 30 at every tenth tick, 20 halfway between, 10
        // elsewhere. Only the tenth ticks carry a number, which is why 0 and 100 are the only
        // labels.
        const double len = k % 10 == 0 ? 30 : (k == 5 ? 20 : 10);
        EXPECT_NEAR(ticks[k].a.x, 10 * k, 1e-9);
        EXPECT_NEAR(ticks[k].a.y, 0, 1e-9);
        EXPECT_NEAR(ticks[k].b.x, 10 * k, 1e-9);
        EXPECT_NEAR(ticks[k].b.y, len, 1e-9);
    }
    const auto labels = Labels(marks);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].text, "0");
    EXPECT_EQ(labels[1].text, "100");
    EXPECT_NEAR(labels[1].a.x, 100, 1e-9);
    // A label sits four units from the line, one beyond the end of its long tick, and is one unit
    // high.
    EXPECT_NEAR(labels[1].a.y, 40, 1e-9);
    EXPECT_EQ(labels[1].size, 10);
    EXPECT_EQ(labels[1].angle, 0);
    // Each label follows its own tick.
    EXPECT_TRUE(marks[1].label);

    // The box has to hold the numbers as well as the line: the label at y = 40 with size 10 gives
    // the bottom of 50, and the box runs past both ends of the segment.
    const CRect<double> box = r.BoundingRect();
    EXPECT_NEAR(box.left, -10, 1e-9);
    EXPECT_NEAR(box.right, 120, 1e-9);
    EXPECT_NEAR(box.top, 0, 1e-9);
    EXPECT_NEAR(box.bottom, 50, 1e-9);
}

TEST(Ruler, LengthDirectionAndUnitRules)
{
    CRuler r(CLine2D<double>(0, 0, 95, 0), SColor(0, 0, 0), true);
    auto ticks = Lines(r.Marks());
    // 95 / 10 leaves half a unit over, so the ticks run from 0 to 90 and the end of the line gets
    // none.
    ASSERT_EQ(ticks.size(), 10u);
    EXPECT_NEAR(ticks.back().a.x, 90, 1e-9);

    // Zero, negative and NaN units are ignored and the earlier unit stays, so the division by the
    // unit keeps a usable value.
    r.SetUnit(0);
    r.SetUnit(-5);
    r.SetUnit(std::nan(""));
    EXPECT_EQ(r.GetUnit(), 10);
    r.SetUnit(5);
    EXPECT_EQ(r.GetUnit(), 5);

    // Drawn right to left: ticks on the right-hand side of the direction, above the line;
    // numbers upright.
    CRuler back(CLine2D<double>(100, 50, 0, 50), SColor(0, 0, 0), true);
    const auto marks = back.Marks();
    ticks = Lines(marks);
    ASSERT_EQ(ticks.size(), 11u);
    // The line lies at y = 50 and runs to the left, so a long tick ends at 50 - 30 = 20 and a
    // number sits at 50 - 40 = 10. The first tick is at the start point, x = 100.
    EXPECT_NEAR(ticks[0].b.y, 20, 1e-9);
    EXPECT_NEAR(ticks[0].b.x, 100, 1e-9);
    for (const SScaleMark& m : Labels(marks)) {
        EXPECT_EQ(m.angle, 0);
        EXPECT_NEAR(m.a.y, 10, 1e-9);
    }
    back.SetLabels(false);
    EXPECT_TRUE(Labels(back.Marks()).empty());

    // A crafted unit cannot make endless ticks.
    CRuler tiny(CLine2D<double>(0, 0, 1e6, 0), SColor(0, 0, 0), true);
    // A length of 1e6 with this unit would ask for 1e12 ticks; the list stops at kMaxTicks.
    tiny.SetUnit(1e-6);
    EXPECT_EQ(Lines(tiny.Marks()).size(), size_t(CRuler::kMaxTicks));
}

TEST(Ruler, ProtractorTicksEveryDegree)
{
    CProtractor p(CFan<double>(CPt2D<double>(200, 200), 100, 0, 90 * kDeg), SColor(0, 0, 0), true);
    EXPECT_EQ(p.GetLineWidth(), 0);
    const auto marks = p.Marks();
    const auto lines = Lines(marks);
    const auto labels = Labels(marks);
    // 90 ticks (none at 90 degrees), 9 radial lines, 2 centre marks.
    ASSERT_EQ(lines.size(), 101u);
    ASSERT_EQ(labels.size(), 9u);
    // Tick m at a0 + m degrees, reaching inward from the circle.
    const SScaleMark& tick45 = lines[45 + 5];  // five radial lines before it
    const double a = 45 * kDeg;
    EXPECT_NEAR(tick45.b.x, 200 + 100 * std::cos(a), 1e-9);
    // Angles run counter-clockwise while y grows downwards, hence the minus sign. The tick's b end
    // lies on the circle and its a end 4 units further in.
    EXPECT_NEAR(tick45.b.y, 200 - 100 * std::sin(a), 1e-9);
    EXPECT_NEAR(Distance(tick45.a, tick45.b), 4, 1e-9);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(labels[i].text, std::to_string(10 * i));
        EXPECT_EQ(labels[i].size, 4);
        EXPECT_NEAR(Distance(labels[i].a, CPt2D<double>(200, 200)), 87, 1e-9);
        // Numbers turn with the scale: the one at 0 degrees is turned by -90, the one at 80 by
        // -10, so that a number at the top of the arc would stand upright.
        EXPECT_NEAR(labels[i].angle, (10 * i - 90) * kDeg, 1e-12);
    }
    // The centre marks are added after all ticks and radial lines, so the last line is the one
    // that ends 20 above the centre.
    const SScaleMark& mark = lines.back();
    EXPECT_NEAR(Distance(mark.a, mark.b), 20, 1e-9);
    EXPECT_NEAR(mark.b.x, 200, 1e-9);
    EXPECT_NEAR(mark.b.y, 180, 1e-9);

    const CRect<double> box = p.BoundingRect();
    // The qualified call skips the override and gives the box of the bare fan, which the
    // protractor widens by 2.
    const CRect<double> fan = p.CFanDisp::BoundingRect();
    EXPECT_DOUBLE_EQ(box.left, fan.left - 2);
    EXPECT_DOUBLE_EQ(box.bottom, fan.bottom + 2);

    // A full turn has a sweep of 0: the two centre marks only. A small one has no numbers.
    CProtractor full(CFan<double>(CPt2D<double>(0, 0), 100, 0.5, 0.5 + kTwoPi), SColor(0, 0, 0), true);
    EXPECT_EQ(full.Marks().size(), 2u);
    CProtractor small(CFan<double>(CPt2D<double>(0, 0), 12, 0, kPi), SColor(0, 0, 0), true);
    EXPECT_TRUE(Labels(small.Marks()).empty());
}

TEST(Ruler, WritersCarryEveryTickAndLabel)
{
    if (!shape_test::EnsureToolkit())
        GTEST_SKIP() << "no display";
    CRuler r(CLine2D<double>(0, 0, 100, 0), SColor(255, 0, 0), true);
    const auto dxf = DxfPairs(RulerOutput([&](std::ofstream& o) { r.WriteDXF(o, 200, 1, {SLayer(1, "scale")}); }));
    const auto entities = DxfValues(dxf, 0);
    // Eleven ticks and the segment itself make twelve lines.
    EXPECT_EQ(std::count(entities.begin(), entities.end(), "LINE"), 12);  // ticks and the segment
    EXPECT_EQ(DxfValues(dxf, 1), (std::vector<std::string>{"0", "100"}));
    EXPECT_EQ(DxfValues(dxf, 8).front(), "scale");
    // DXF has y pointing up, so y is taken from the height of 200: the tick end at y = 30 becomes
    // 200 - 30 = 170. Group 21 is the y of a line's end point.
    EXPECT_EQ(DxfValues(dxf, 21)[0], "170");  // the first tick ends 30 below y = 0

    const std::string svg = RulerOutput([&](std::ofstream& o) { r.WriteSVG(o); });
    std::vector<shape_test::SSvgElement> elements;
    ASSERT_TRUE(shape_test::ParseSvg(svg, &elements)) << svg;
    int lines = 0, texts = 0;
    for (const auto& e : elements) {
        lines += e.name == "line";
        texts += e.name == "text";
    }
    EXPECT_EQ(lines, 12);
    EXPECT_EQ(texts, 2);
    EXPECT_EQ(elements[0].attributes[0].first, "x1");
    EXPECT_EQ(elements[0].Attr("stroke"), "rgb(255,0,0)");

    const std::string eps = RulerOutput([&](std::ofstream& o) { EXPECT_FALSE(r.WriteEPS(o)); });
    // Each line written ends with this text, so counting it counts the lines.
    EXPECT_EQ(Count(eps, " lt st\n"), 12u);  // the ticks and the segment
    EXPECT_EQ(Count(eps, ") show\n"), 2u);
    // Unlike the DXF output, the EPS output keeps y as it is: the same tick ends at 30.
    EXPECT_NE(eps.find("0 0 mt 0 30 lt st\n"), std::string::npos) << eps;

    CProtractor p(CFan<double>(CPt2D<double>(200, 200), 100, 0, 90 * kDeg), SColor(0, 0, 0), true);
    const auto pdxf = DxfPairs(RulerOutput([&](std::ofstream& o) { p.WriteDXF(o, 400, 0, {}); }));
    const auto pent = DxfValues(pdxf, 0);
    // The 90 ticks, 9 radial lines and 2 centre marks make 101, so the outline of the fan is not
    // written as LINE entities.
    EXPECT_EQ(std::count(pent.begin(), pent.end(), "LINE"), 101);
    EXPECT_EQ(std::count(pent.begin(), pent.end(), "TEXT"), 9);
}

TEST(Ruler, ShapeFileRecords)
{
    CRuler r(CLine2D<double>(1, 2, 30.5, 4), SColor(0, 0, 0), true);
    r.SetUnit(2.5);
    // After the two end points come the label switch as 1 or 0 and the unit; fractions must
    // survive, as the record is all that keeps them.
    EXPECT_EQ(RulerOutput([&](std::ofstream& o) { EXPECT_FALSE(r.WriteSHP(o)); }), "RULER 1 2 30.5 4 1 2.5\n");
    r.SetLabels(false);
    EXPECT_EQ(RulerOutput([&](std::ofstream& o) { r.WriteSHP(o); }), "RULER 1 2 30.5 4 0 2.5\n");
    CProtractor p(CFan<double>(CPt2D<double>(5, 6), 70, 0, 90 * kDeg), SColor(0, 0, 0), true);
    EXPECT_EQ(RulerOutput([&](std::ofstream& o) { p.WriteSHP(o); }), "PROTRACTOR 5 6 70 0 90\n");
    // Copies keep the scale settings.
    std::unique_ptr<CShape> copy(r.Clone());
    // Clone returns a CShape that the caller owns. The cast proves that the copy is still a CRuler
    // and not a plain line.
    CRuler* rc = dynamic_cast<CRuler*>(copy.get());
    ASSERT_NE(rc, nullptr);
    EXPECT_EQ(rc->GetUnit(), 2.5);
    EXPECT_FALSE(rc->GetLabels());
}

TEST(Ruler, DrawsTicksAndLabelsIntoAMemoryContext)
{
    if (!shape_test::EnsureToolkit())
        GTEST_SKIP() << "no display";
    // Draws one shape at an offset of (10, 10) on a fresh white bitmap and counts the dark pixels,
    // so two calls can be compared directly.
    auto darkPixels = [](CShape& s) {
        wxBitmap bitmap(160, 120);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(*wxBLACK_PEN);
        dc.SetTextForeground(*wxBLACK);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        EXPECT_FALSE(s.Draw(&dc, CPt2D<int>(10, 10), 1, 1));
        dc.SelectObject(wxNullBitmap);
        const wxImage img = bitmap.ConvertToImage();
        int n = 0;
        // Image data has three bytes per pixel, so 3 * i is the red byte, enough to tell black
        // from white.
        for (int i = 0; i < img.GetWidth() * img.GetHeight(); ++i)
            n += img.GetData()[3 * i] < 128;
        return n;
    };
    CRuler labelled(CLine2D<double>(0, 0, 100, 0), SColor(0, 0, 0), true);
    CRuler plain(labelled);
    plain.SetLabels(false);
    const int withLabels = darkPixels(labelled), withoutLabels = darkPixels(plain);
    // Segment 101 pixels plus tick pixels (30 + 20 + 30 + 8 x 10 less the shared ones).
    EXPECT_NEAR(withoutLabels, 101 + 160 - 11, 15);
    // The two rulers differ only in their numbers. The margin is small because the pixels in a
    // digit depend on the font in use.
    EXPECT_GT(withLabels, withoutLabels + 10);
}

TEST(Ruler, GridRulerNumbersTwoSides)
{
    CGridRuler g(CRectRot<double>(50, 25, 100, 50, 0), SColor(0, 0, 0), true);
    EXPECT_EQ(g.GetLineWidth(), 0);
    const auto marks = g.Marks();
    const auto lines = Lines(marks);
    ASSERT_EQ(lines.size(), 17u);  // 11 across the width, 6 across the height
    for (int i = 0; i <= 10; ++i) {
        EXPECT_NEAR(lines[i].a.x, 10 * i, 1e-9);
        EXPECT_NEAR(lines[i].a.y, 0, 1e-9);  // the start corner is the top-left one
        EXPECT_NEAR(lines[i].b.y, 50, 1e-9);
    }
    EXPECT_NEAR(lines[11].a.x, 0, 1e-9);
    EXPECT_NEAR(lines[16].a.y, 50, 1e-9);
    EXPECT_NEAR(lines[16].b.x, 100, 1e-9);
    const auto labels = Labels(marks);
    // The height is only five units, so its side never reaches a tenth line and gets just the 0;
    // the width gets 0 and 100.
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].text, "0");
    EXPECT_NEAR(labels[0].a.y, -10, 1e-9);
    EXPECT_EQ(labels[1].text, "100");
    EXPECT_NEAR(labels[1].a.x, 100, 1e-9);
    EXPECT_NEAR(labels[1].a.y, -10, 1e-9);
    EXPECT_EQ(labels[2].text, "0");
    EXPECT_NEAR(labels[2].a.x, -20, 1e-9);  // the steeper side's numbers one unit further out
    EXPECT_NEAR(labels[2].a.y, 0, 1e-9);
    EXPECT_EQ(labels[2].size, 10);

    const CRect<double> box = g.BoundingRect();
    // The margins are 25 on the left, 15 on the right and 20 above and below, which takes in the
    // numbers at x = -20 and y = -10.
    EXPECT_NEAR(box.left, -25, 1e-9);
    EXPECT_NEAR(box.right, 115, 1e-9);
    EXPECT_NEAR(box.top, -20, 1e-9);
    EXPECT_NEAR(box.bottom, 70, 1e-9);

    g.SetUnit(-1);
    EXPECT_EQ(g.GetUnit(), 10);
    EXPECT_EQ(RulerOutput([&](std::ofstream& o) { EXPECT_FALSE(g.WriteSHP(o)); }), "GRIDRULER 50 25 100 50 0 1 10\n");
    g.SetLabels(false);
    EXPECT_TRUE(Labels(g.Marks()).empty());
    std::unique_ptr<CShape> copy(g.Clone());
    EXPECT_FALSE(static_cast<CGridRuler*>(copy.get())->GetLabels());

    // A flat rectangle: the lines across it have no length, their labels are skipped.
    CGridRuler flat(CRectRot<double>(50, 25, 100, 0, 0), SColor(0, 0, 0), true);
    // The one label left belongs to the other family, whose single line runs the full width of
    // 100.
    EXPECT_EQ(Labels(flat.Marks()).size(), 1u);
}

TEST(Ruler, SizesAndLabelsBeyondTheIntRangeAreHeldToIt)
{
    // A shape file may give any unit and size: labels and text sizes beyond the int range stop
    // at its end instead of wrapping round.
    CRuler r(CLine2D<double>(0, 0, 1e12, 0), SColor(0, 0, 0), true);
    // Ten units of 1e11 reach 1e12, so the second label's value and the text size, which follows
    // the unit, both exceed the int range.
    r.SetUnit(1e11);
    const auto rulerLabels = Labels(r.Marks());
    ASSERT_EQ(rulerLabels.size(), 2u);
    EXPECT_EQ(rulerLabels[1].text, "2147483647");
    EXPECT_EQ(rulerLabels[1].size, 2147483647);

    CGridRuler g(CRectRot<double>(5e11, 5e11, 1e12, 1e12, 0), SColor(0, 0, 0), true);
    // The unit is far longer than either side, so just the line at 0 is made for each, and its
    // label carries the oversized text.
    g.SetUnit(1e300);
    const auto gridLabels = Labels(g.Marks());
    ASSERT_FALSE(gridLabels.empty());
    for (const SScaleMark& m : gridLabels)
        EXPECT_EQ(m.size, 2147483647);

    // The protractor has no unit; its text size grows with the radius, being 4 at a radius of 100.
    CProtractor p(CFan<double>(CPt2D<double>(0, 0), 1e300, 0, 90 * kDeg), SColor(0, 0, 0), true);
    const auto protractorLabels = Labels(p.Marks());
    ASSERT_FALSE(protractorLabels.empty());
    EXPECT_EQ(protractorLabels[0].size, 2147483647);
}

TEST(Ruler, GridRulerWritesLinesThroughTheLineShape)
{
    if (!shape_test::EnsureToolkit())
        GTEST_SKIP() << "no display";
    CGridRuler g(CRectRot<double>(50, 25, 100, 50, 0), SColor(0, 0, 0), true);
    const auto dxf = DxfPairs(RulerOutput([&](std::ofstream& o) { g.WriteDXF(o, 100, 0, {}); }));
    const auto entities = DxfValues(dxf, 0);
    EXPECT_EQ(std::count(entities.begin(), entities.end(), "LINE"), 17);
    EXPECT_EQ(std::count(entities.begin(), entities.end(), "TEXT"), 3);
    std::vector<shape_test::SSvgElement> svg;
    ASSERT_TRUE(shape_test::ParseSvg(RulerOutput([&](std::ofstream& o) { g.WriteSVG(o); }), &svg));
    // The 17 lines and 3 labels become one element each.
    EXPECT_EQ(svg.size(), 20u);
    const std::string eps = RulerOutput([&](std::ofstream& o) { g.WriteEPS(o); });
    EXPECT_EQ(Count(eps, " lt st\n"), 17u);
}

TEST(Ruler, ScalesWeighTheMarksTheyMake)
{
    // The reader's budget and the writers' limits see every tick, grid line and label.
    CRuler plain(CLine2D<double>(0, 0, 100, 0), SColor(0, 0, 0), true);
    CRuler bare(plain);
    bare.SetLabels(false);
    CRuler point(CLine2D<double>(5, 5, 5, 5), SColor(0, 0, 0), true);
    // 1e300 / 1e-300 overflows a double to infinity, so the limit has to hold before the tick
    // count is turned into an integer.
    CRuler endless(CLine2D<double>(0, 0, 1e300, 0), SColor(0, 0, 0), true);
    endless.SetUnit(1e-300);
    CGridRuler grid(CRectRot<double>(50, 25, 100, 50, 0), SColor(0, 0, 0), true);
    CGridRuler huge(CRectRot<double>(0, 0, 1e300, 1e300, 0), SColor(0, 0, 0), true);
    huge.SetUnit(1e-300);
    CProtractor protractor(CFan<double>(CPt2D<double>(200, 200), 100, 0, 90 * kDeg), SColor(0, 0, 0), true);
    struct Case {
        const char* name;
        const CShape* scale;
        size_t marks;
    };
    // Expected counts are lines plus labels: 11 + 2 for the ruler, 17 + 3 for the grid, 101 + 9
    // for the protractor. A ruler of no length still has its tick and number at 0. At the limit,
    // every tenth line adds a label.
    const Case cases[] = {
        {"ruler", &plain, 13},
        {"without numbers", &bare, 11},
        {"of no length", &point, 2},
        {"tiny unit", &endless, CRuler::kMaxTicks + CRuler::kMaxTicks / 10},
        {"grid ruler", &grid, 20},
        {"huge grid ruler", &huge, 2 * (CGridRuler::kMaxLines + CGridRuler::kMaxLines / 10)},
        {"protractor", &protractor, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t made = 0;
        // Marks is called on the concrete type, so the shape is cast back first; the final branch
        // relies on the table holding nothing else but the protractor.
        if (const auto* r = dynamic_cast<const CRuler*>(c.scale))
            made = r->Marks().size();
        else if (const auto* g = dynamic_cast<const CGridRuler*>(c.scale))
            made = g->Marks().size();
        else
            made = static_cast<const CProtractor*>(c.scale)->Marks().size();
        EXPECT_EQ(made, c.marks);
        // The weight is one for the shape itself plus one for each mark.
        EXPECT_EQ(CDxf::ShapeWeight(c.scale), static_cast<long long>(c.marks) + 1);
    }
}

TEST(Ruler, TheCanvasBoundsTheMarks)
{
    // On a 640 x 480 canvas a scale makes at most 2 (640 + 480) = 2240 ticks or grid lines per
    // family: a ruler with a unit of one canvas unit across the whole canvas keeps every tick,
    // a tiny unit or a huge grid is cut there. A canvas of no size bounds nothing, and the
    // bound ends with its scope.
    CRuler across(CLine2D<double>(0, 0, 640, 480), SColor(0, 0, 0), true);
    across.SetUnit(1);
    CRuler endless(CLine2D<double>(0, 0, 1e300, 0), SColor(0, 0, 0), true);
    endless.SetUnit(1e-300);
    CGridRuler huge(CRectRot<double>(0, 0, 1e300, 1e300, 0), SColor(0, 0, 0), true);
    huge.SetUnit(1e-300);
    {
        // The bound lasts as long as this object, so it needs a name: a temporary would be gone at
        // the end of its statement.
        const CScaleCanvas canvas(640, 480);
        EXPECT_EQ(CScaleCanvas::TickLimit(CRuler::kMaxTicks), 2240);
        // The diagonal of 640 by 480 is 800 long, which gives 801 ticks, well below 2240.
        EXPECT_EQ(Lines(across.Marks()).size(), 801u);
        EXPECT_EQ(Lines(endless.Marks()).size(), 2240u);
        // Each tenth tick has a number, so 2240 ticks bring 224 labels; the grid ruler below has
        // both amounts twice.
        EXPECT_EQ(endless.MarkCount(), 2240 + 224);
        EXPECT_EQ(Lines(huge.Marks()).size(), 2u * 2240);
        EXPECT_EQ(CDxf::ShapeWeight(&huge), 1 + 2 * (2240 + 224));
        {
            // The inner object takes over from the outer one while it lives, and with no size it
            // leaves only the fixed maximum.
            const CScaleCanvas none(0, 0);
            EXPECT_EQ(Lines(endless.Marks()).size(), size_t(CRuler::kMaxTicks));
        }
        // Twice 10 + 5 would allow just 30 ticks; kMinTicks is the floor for such small canvases.
        const CScaleCanvas small(10, 5);
        EXPECT_EQ(CScaleCanvas::TickLimit(CRuler::kMaxTicks), CScaleCanvas::kMinTicks);
    }
    EXPECT_EQ(Lines(endless.Marks()).size(), size_t(CRuler::kMaxTicks));
}

TEST(Ruler, AShapeFileOfHugeScalesReadsAndWritesWhatItsCanvasShows)
{
    if (!shape_test::EnsureToolkit())
        GTEST_SKIP() << "no display";
    // Grid rulers of 1e300 square with a unit of 1e-300, and a ruler as long, in 200 bytes: each
    // made up to 200,000 lines and 20,000 labels for every writer, and weighed 1 (twelve such
    // records kept a writer busy for a minute and made a DXF of 127 MB).
    QOR::Test::TempFolder folder("rulerfile");
    std::string text = "QOR++ VY shape file\nCANVASSIZE 640 480\n\nCANVASRGB 0 0 0\n";
    for (int i = 0; i < 2; ++i)
        text += "GRIDRULER 0 0 1e300 1e300 0 1 1e-300\n";
    text += "RULER 0 0 1e300 0 1 1e-300\n";
    // The unnamed stream closes at the end of this statement, so the file is complete before it is
    // opened for reading.
    std::ofstream(folder.Path("huge.shp"), std::ios::binary) << text;
    CDispMgr mgr;
    ASSERT_TRUE(OpenSHP(folder.WPath("huge.shp").c_str(), &mgr));
    ASSERT_EQ(mgr.GetCount(), 3);
    long long weight = 0;
    {
        // The shapes are weighed under the canvas size read from the file; without this object the
        // much larger fixed maximum would apply.
        const CScaleCanvas canvas(mgr.GetCanvWidth(), mgr.GetCanvHeight());
        for (int i = 0; i < mgr.GetCount(); ++i)
            weight += CDxf::ShapeWeight(mgr.GetPtr(i));
    }
    // Lines: the grid lines, the ticks and the ruler's own segment.
    const long long lines = 2 * 2 * 2240 + 2240 + 1, labels = 2 * 2 * 224 + 224;
    // Three shapes, 11200 bounded lines and 1120 labels weigh 12323. The ruler's own segment is
    // taken off because it is no mark and is covered by the shape's own 1.
    EXPECT_EQ(weight, 3 + (lines - 1) + labels);
    EXPECT_LE(weight, CDxf::WeightLimit(static_cast<long long>(text.size())));

    // No CScaleCanvas is in scope here, so the counts below show that saving applies the canvas
    // bound by itself.
    ASSERT_TRUE(mgr.SaveDXF(folder.WPath("out.dxf").c_str()));
    const std::string dxf = shape_test::ReadAll(folder.Path("out.dxf").string());
    EXPECT_EQ(Count(dxf, "\nLINE\n"), size_t(lines));
    EXPECT_EQ(Count(dxf, "\nTEXT\n"), size_t(labels));
    EXPECT_LT(dxf.size(), 1u << 20);
    ASSERT_TRUE(mgr.SaveSVG(folder.WPath("out.svg").c_str()));
    EXPECT_LT(std::filesystem::file_size(folder.Path("out.svg")), 2u << 20);
    {
        std::ofstream eps(folder.Path("out.eps"));
        mgr.WriteEPS(eps);
    }
    // The EPS stream was closed by its block, so the whole file can be read back; it has as many
    // lines as the DXF.
    EXPECT_EQ(Count(shape_test::ReadAll(folder.Path("out.eps").string()), " lt st\n"), size_t(lines));
}
