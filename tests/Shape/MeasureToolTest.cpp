/*
 * Checks the measuring and detecting tools by building them on small synthetic images whose
 * statistics can be worked out by hand. A recorder is installed as the plotter, so the profiles,
 * histograms and height maps that the statistics tools hand over become lists the tests can
 * compare. The text is read back through GetInfo, and the detectors' findings through their
 * Results group, whose members are told apart by type and colour. The later tests look at how
 * tools are copied, grouped, written to files and drawn. The plotter is a shared setting, so a
 * test that needs it creates an SPlotScope before its first tool.
 */
#include "Shape/MeasureTool.h"

#include "Foundation/ColorTable.h"
#include "Foundation/TempFiles.h"
#include "Shape/TextDisp.h"
#include "ShapeTestSupport.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <cmath>
#include <fstream>
#include <memory>

using namespace QOR;

namespace {

// Records every hand-over; answers with ok.
class CRecorder : public CNebPlotter {
public:
    // Holds copies of the coordinates, because the arrays behind the pointers belong to the
    // calling tool and may be gone when the test looks. Of the z values and colours just the
    // counts are kept.
    struct SCall {
        ENebType type;
        std::vector<double> x, y;
        int nz = 0, ncolours = 0;
    };
    // One answer shared by the four entry points. A test sets it to false to play a plotter that
    // refuses; the call is still recorded, so attempts can be counted as well.
    bool ok = true;
    std::vector<SCall> calls;
    std::vector<std::string> commands;
    // Counts just the header calls whose first block has 256 rows. A call of another size is still
    // answered with ok, so a wrong layout shows up as a count that is too low.
    int headerCalls = 0;

    bool ShowNeb(ENebType type, const float* x, int nx, const float* y, int ny, const int*, int nz, const SColor*,
                 int nc, bool) override
    {
        // With nx equal to 0 the range is empty and x stays an empty vector. This is how a plot
        // without x values, drawn against the sample index, is recognised later.
        calls.push_back({type, std::vector<double>(x, x + nx), std::vector<double>(y, y + ny), nz, nc});
        return ok;
    }
    bool ShowNeb(ENebType type, const int* x, int nx, const float* y, int ny, const int*, int nz, const SColor*,
                 int nc, bool) override
    {
        // Whole numbers are widened to double, so both overloads fill the same list and a test
        // need not know which of them a tool picked.
        calls.push_back({type, std::vector<double>(x, x + nx), std::vector<double>(y, y + ny), nz, nc});
        return ok;
    }
    bool ShowNeb(SNebHeader* headers, void**, int count, bool) override
    {
        // The count is tested first, so headers[0] is not read for an empty call. The comparison
        // adds 0 or 1.
        headerCalls += count > 0 && headers[0].nYCount == 256;
        return ok;
    }
    bool CmdNeb(const std::string& text, bool) override
    {
        commands.push_back(text);
        return ok;
    }
};

// Installs a recorder for one test.
struct SPlotScope {
    CRecorder recorder;
    SPlotScope() { SetNebPlotter(&recorder); }
    // The body of a destructor runs before the members are destroyed, so the plotter is unset
    // while the recorder still exists. Tools declared after the scope are gone by then, as locals
    // are destroyed in reverse order.
    ~SPlotScope() { SetNebPlotter(nullptr); }
};

std::string Info(const CShape& s) { return std::string(s.GetInfo().utf8_str()); }

// A dark image with a bright disc.
CFltImg Disc(int w, int h, double cx, double cy, double r)
{
    // The background is 10 and the disc 200, so its rim is a step of 190 grey levels. A pixel
    // exactly at distance r belongs to the disc.
    CFltImg img(w, h, 10.f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (std::hypot(x - cx, y - cy) <= r) img.Data()[y * w + x] = 200.f;
    return img;
}

// Runs a writer on a temporary file and returns what it wrote. The folder object has to outlive
// the read, since the file lies inside it.
template <class F>
std::string MeasureOutput(F write)
{
    Test::TempFolder folder("measure");
    const std::string path = folder.Path("out.txt").string();
    {
        // The inner block ends the stream's life, which flushes and closes the file before it is
        // read.
        std::ofstream out(path);
        write(out);
    }
    return shape_test::ReadAll(path);
}

// Counts the direct members of the group that are a T, or derived from it, and have the given
// colour. Nested groups are not entered. The cast comes first in the chain, so the colour is not
// asked of a null member.
template <class T>
int CountOf(const CGroupDisp& g, SColor c)
{
    int n = 0;
    for (const CShape* s : g.Members())
        n += dynamic_cast<const T*>(s) && s->GetColor().r == c.r && s->GetColor().g == c.g && s->GetColor().b == c.b;
    return n;
}

}  // namespace

TEST(MeasureTool, RectangleStatisticsAndHistogram)
{
    SPlotScope plot;
    CFltImg img(64, 480, 7.f);
    // The rectangle is given as left, top, right, bottom, with the right and bottom edges
    // excluded: 30 - 10 = 20 columns by 60 - 20 = 40 rows.
    CRectStat tool(&img, CRect<int>(10, 20, 30, 60), SColor(255, 0, 0), CRectStat::StatHisto);
    EXPECT_EQ(Info(tool), "Left, Top = 10, 20\nW * H = 20 * 40\nRange = [7, 7]\nMean = 7\nStd Dev = 0");
    ASSERT_NE(tool.GetInfoText(), nullptr);
    EXPECT_EQ(tool.GetInfoText()->GetFontInfo().nPointSize, 12);  // 480 rows / 40
    EXPECT_FALSE(tool.IsSolidBK());
    // A uniform region plots over [v - 0.5, v + 0.5] with every pixel in bin 128.
    ASSERT_EQ(plot.recorder.calls.size(), 1u);
    // The reference points into a vector that may reallocate on the next plot, so it has to be
    // read before another plotting tool is built.
    const CRecorder::SCall& h = plot.recorder.calls[0];
    EXPECT_EQ(h.type, NebBar2D);
    ASSERT_EQ(h.y.size(), 256u);
    // Heights are percentages, not pixel counts: the region has 800 pixels, yet the full bin reads
    // 100. The index follows from (7 - 6.5) * 256 = 128.
    EXPECT_DOUBLE_EQ(h.y[128], 100);
    // The abscissa is the middle of a bin: the range is 1 wide, so a bin is 1/256 wide and the
    // first centre lies half of that above 6.5. The value travels as a float, hence the tolerance.
    EXPECT_NEAR(h.x[0], 6.5 + 0.5 / 256, 1e-5);

    // Partly outside: only the inside is measured and reported.
    CFltImg small(100, 200, 1.f);
    CRectStat clipped(&small, CRect<int>(90, -10, 120, 30), SColor(0, 0, 0), CRectStat::StatOnly);
    // Columns 90 to 120 are cut at the image width of 100, and rows -10 to 30 at 0, which leaves
    // 10 by 30.
    EXPECT_EQ(Info(clipped).substr(0, 37), "Left, Top = 90, 0\nW * H = 10 * 30\nRan");
    EXPECT_EQ(clipped.GetInfoText()->GetFontInfo().nPointSize, 5);
    // Fully outside: nothing is measured.
    CRectStat outside(&small, CRect<int>(200, 0, 220, 10), SColor(0, 0, 0), CRectStat::StatOnly);
    EXPECT_FALSE(outside.HasInfo());

    // A failed hand-over turns plotting off for good; the text still follows the tool.
    plot.recorder.ok = false;
    CRectStat failing(&img, CRect<int>(0, 0, 4, 4), SColor(0, 0, 0), CRectStat::StatHeiMap);
    // The refusal happens inside the constructor, so the tool is already in the text-only mode
    // when the test first sees it.
    EXPECT_EQ(failing.GetMode(), CRectStat::StatOnly);
    // Taken after construction, because the refused attempt was recorded too. The drag below must
    // add nothing to it.
    const size_t calls = plot.recorder.calls.size();
    CRect<double> dirty;
    CShape::EMSMode mode = CShape::MsMove;
    // The first point is the new mouse position and the second the previous one, so the rectangle
    // moves by (5, 5).
    failing.OnMouseDrag(CPt2D<double>(5, 5), CPt2D<double>(0, 0), &mode, &dirty);
    EXPECT_EQ(plot.recorder.calls.size(), calls);
    EXPECT_EQ(Info(failing).substr(0, 18), "Left, Top = 5, 5\nW");
}

TEST(MeasureTool, HeightMapAndRgbHistograms)
{
    SColorTable::Initialize();
    SPlotScope plot;
    CFltImg img(8, 6);
    // A pixel's value is its own index, row * 8 + column, so the plotted numbers reveal which
    // pixels were read.
    for (int i = 0; i < 48; ++i) img.Data()[i] = float(i);
    CRectStat map(&img, CRect<int>(2, 1, 5, 3), SColor(0, 0, 0), CRectStat::StatHeiMap);
    ASSERT_EQ(plot.recorder.calls.size(), 1u);
    const CRecorder::SCall& m = plot.recorder.calls[0];
    EXPECT_EQ(m.type, NebHeightMap);
    EXPECT_EQ(m.x, (std::vector<double>{2, 3, 4}));
    // For a height map y carries the grid values row by row, while x holds the columns and z
    // counts the rows. Row 1 starts at 8 + 2 = 10 and row 2 at 16 + 2 = 18, three values from
    // each.
    EXPECT_EQ(m.y, (std::vector<double>{10, 11, 12, 18, 19, 20}));
    EXPECT_EQ(m.nz, 2);
    EXPECT_EQ(m.ncolours, 0);

    CRectStat rgb(&img, CRect<int>(0, 0, 8, 6), SColor(0, 0, 0), CRectStat::StatRGBHisto);
    // The colour histogram goes through the header overload, followed by one text command. It adds
    // nothing to the calls list.
    EXPECT_EQ(plot.recorder.headerCalls, 1);
    ASSERT_EQ(plot.recorder.commands.size(), 1u);
    EXPECT_NE(plot.recorder.commands[0].find("Name Blue"), std::string::npos);
    // The mode survives because the recorder accepted the hand-over; a refusal would have reset it
    // to StatOnly.
    EXPECT_EQ(rgb.GetMode(), CRectStat::StatRGBHisto);
}

TEST(MeasureTool, LineAndPointProfiles)
{
    SPlotScope plot;
    CFltImg img(50, 20);
    for (int x = 0; x < 50; ++x)
        for (int y = 0; y < 20; ++y) img.Data()[y * 50 + x] = float(x);
    // A pixel's value equals its column, so the profile lists the columns visited. The ends are
    // rounded to whole pixels, 2.4 to 2 and 6.6 to 7, which gives six samples.
    CLineStat line(&img, CLine2D<double>(2.4, 5, 6.6, 5), SColor(0, 0, 255));
    // The deviation divides by n - 1: the squared distances from 4.5 add up to 17.5, and the root
    // of 17.5 / 5 is 1.87. Dividing by 6 would give 1.71.
    EXPECT_EQ(Info(line), "Start = 2, 5\nEnd = 7, 5\nRange = [2, 7]\nMean = 4.5\nStd Dev = 1.87");
    ASSERT_EQ(plot.recorder.calls.size(), 1u);
    EXPECT_EQ(plot.recorder.calls[0].y, (std::vector<double>{2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(line.PlotEnabled());
    // A null image is accepted by the constructor and leaves the tool without text.
    CLineStat missing(nullptr, CLine2D<double>(0, 0, 5, 5), SColor(0, 0, 0));
    EXPECT_FALSE(missing.HasInfo());

    // Two volumes of one size: the main profile against the second's.
    CImg3D<float> first(3, 3, 4), second(3, 3, 4);
    // A slice has 9 values, so offset 4 is row 1, column 1, the point measured below. Its profile
    // is 0, 10, 20, 30 in the first volume and 0, 1, 4, 9 in the second.
    for (int z = 0; z < 4; ++z) {
        first.Ptr()[z * 9 + 4] = float(10 * z);
        second.Ptr()[z * 9 + 4] = float(z * z);
    }
    CPtLnStat pair(&first, &second, CPt2D<int>(1, 1), SColor(0, 0, 0));
    // The tool takes over the data of the first volume, so a caller must not expect to use it
    // afterwards.
    EXPECT_TRUE(first.IsEmpty());
    ASSERT_EQ(plot.recorder.calls.size(), 2u);
    EXPECT_EQ(plot.recorder.calls[1].x, (std::vector<double>{0, 10, 20, 30}));
    EXPECT_EQ(plot.recorder.calls[1].y, (std::vector<double>{0, 1, 4, 9}));
    // The text describes the second volume's values: its range ends at 9, where the first one's
    // would end at 30.
    EXPECT_EQ(Info(pair).substr(0, 24), "(1, 1)\nRange = [0, 9]\nMe");
    EXPECT_FALSE(pair.IsSolidBK());
    // A copy plots against the sample index.
    std::unique_ptr<CShape> copy(pair.Clone());
    // The copy is asked to plot on its own and hands over no x values, so it does not repeat the
    // pairing with the other volume.
    static_cast<CPtLnStat*>(copy.get())->GetPtLnStatistics(nullptr);
    EXPECT_TRUE(plot.recorder.calls.back().x.empty());

    // Different sizes: nothing is taken and nothing shown.
    CImg3D<float> a(3, 3, 4), b(3, 3, 5);
    // The volumes have 4 and 5 slices, so their profiles could not be paired sample by sample. The
    // check comes before the data is taken, which is why the first volume keeps its contents.
    CPtLnStat odd(&a, &b, CPt2D<int>(1, 1), SColor(0, 0, 0));
    EXPECT_FALSE(a.IsEmpty());
    EXPECT_FALSE(odd.HasInfo());
    EXPECT_TRUE(odd.IsSolidBK());

    // A drag other than a move recomputes without moving.
    CImg3D<unsigned char> bytes(4, 4, 2, 3);
    CPtLnStat point(&bytes, CPt2D<int>(1, 2), SColor(0, 0, 0));
    // Building the tool has already plotted once, so the drags are measured against this count.
    const size_t before = plot.recorder.calls.size();
    CShape::EMSMode mode = 4;
    CRect<double> dirty;
    point.OnMouseDrag(CPt2D<double>(3, 3), CPt2D<double>(1, 2), &mode, &dirty);
    EXPECT_EQ(point.GetPoint(), CPt2D<double>(1, 2));
    EXPECT_EQ(plot.recorder.calls.size(), before + 1);
    mode = CShape::MsMove;
    point.OnMouseDrag(CPt2D<double>(3, 3), CPt2D<double>(1, 2), &mode, &dirty);
    EXPECT_EQ(point.GetPoint(), CPt2D<double>(3, 3));  // jumps to the mouse point
    EXPECT_EQ(Info(point).substr(0, 6), "(3, 3)");
    // Outside the volume the text stays.
    point.SetPoint(CPt2D<double>(9, 9));
    // The point (9, 9) lies outside the 4 by 4 slices. Measuring there leaves the previous text in
    // place rather than clearing it.
    point.OnKeyDown(nullptr);
    EXPECT_EQ(Info(point).substr(0, 6), "(3, 3)");
}

TEST(MeasureTool, DetectorParametersAndScanLines)
{
    SPlotScope plot;
    CFltImg img = Disc(128, 128, 64, 64, 40);
    CCircleDet small(&img, CCircle<double>(CPt2D<double>(64, 64), 10), SColor(255, 255, 0));
    EXPECT_EQ(small.GetLineStyle(), 1);
    EXPECT_EQ(CountOf<CLineDisp>(small.Results(), SColor(0, 0, 255)), 3);
    CCircleDet big(&img, CCircle<double>(CPt2D<double>(64, 64), 100), SColor(255, 255, 0));
    // The number of scan lines grows with the circle, though not in proportion: ten times the
    // radius gives seven times as many lines.
    EXPECT_EQ(CountOf<CLineDisp>(big.Results(), SColor(0, 0, 255)), 21);

    int scan, gap;
    float threshold;
    // An even count is raised to the next odd one, 8 to 9. The gap of 0 and the threshold of -1
    // are not taken over.
    big.SetDetectionPara(8, 0, -1);
    big.GetDetectionPara(&scan, &gap, &threshold);
    EXPECT_EQ(scan, 9);
    EXPECT_EQ(gap, 20);
    EXPECT_EQ(threshold, 50);
    // The three values are judged separately: a count of 2 is refused and the earlier 9 stays,
    // while the gap and threshold of the same call are accepted.
    big.SetDetectionPara(2, 5, 30);
    big.GetDetectionPara(&scan, &gap, &threshold);
    EXPECT_EQ(scan, 9);
    EXPECT_EQ(gap, 5);
    EXPECT_EQ(threshold, 30);

    CLineDet line(&img, CRect<int>(0, 14, 30, 114), SColor(0, 255, 255));
    // The rectangle is 114 - 14 = 100 high and the gap is 20, so the sum is 6.5, cut to 6. Unlike
    // the circle's count, this one may be even.
    EXPECT_EQ(CountOf<CLineDisp>(line.Results(), SColor(0, 0, 255)), 6);  // trunc(100 / 20 + 1.5)
    bool points, lines;
    line.SetDisplayPara(false, true);
    line.GetDisplayPara(&points, &lines);
    EXPECT_FALSE(points);
    EXPECT_TRUE(lines);
}

TEST(MeasureTool, DetectorsFindTheEdges)
{
    SPlotScope plot;
    CFltImg img = Disc(128, 128, 64, 64, 40);
    // The tool is placed off the disc's centre on purpose. The centres are 2.83 apart, so seen
    // from the tool the rim lies between 37.2 and 42.8, within the ring from the inner radius 20
    // to the outer 50.
    CCircleDet det(&img, CCircle<double>(CPt2D<double>(62, 66), 50), SColor(255, 255, 0));
    // With points and scan lines switched off these shapes are left out of the results, so the
    // remaining two can be addressed by index.
    det.SetDisplayPara(false, false);
    det.SetDetectionPara(7, 10, 20);
    // Only the inner circle and the fitted circle.
    ASSERT_EQ(det.Results().GetCount(), 2);
    const CCircleDisp* inner = dynamic_cast<const CCircleDisp*>(det.Results().GetPtr(0));
    const CCircleDisp* fitted = dynamic_cast<const CCircleDisp*>(det.Results().GetPtr(1));
    ASSERT_TRUE(inner && fitted);
    EXPECT_DOUBLE_EQ(inner->GetCircle().radius, 20);
    EXPECT_EQ(inner->GetLineStyle(), 1);
    EXPECT_NEAR(fitted->GetCircle().radius, 40, 2.5);
    EXPECT_NEAR(fitted->GetCircle().centre.x, 64, 2.5);
    EXPECT_NEAR(fitted->GetCircle().centre.y, 64, 2.5);
    EXPECT_EQ(fitted->GetColor().g, 255);

    det.m_bEllipse = true;
    // Setting the flag changes nothing by itself. The key handler, called with a null event, runs
    // the detection again, and the new results replace the old ones, so the count stays at 2.
    det.OnKeyDown(nullptr);
    ASSERT_EQ(det.Results().GetCount(), 2);
    // Fetched anew, because pointers taken before the repeated detection refer to the earlier
    // results.
    const CEllipseDisp* ellipse = dynamic_cast<const CEllipseDisp*>(det.Results().GetPtr(1));
    ASSERT_NE(ellipse, nullptr);
    EXPECT_FALSE(ellipse->IsSolidBK());

    // A vertical step at x = 50 crossed by a detector lying across it.
    CFltImg step(100, 100, 0.f);
    // Columns 0 to 49 are black and 50 to 99 white, so the edge runs between the pixel centres 49
    // and 50, at 49.5.
    for (int y = 0; y < 100; ++y)
        for (int x = 50; x < 100; ++x) step.Data()[y * 100 + x] = 255.f;
    CLineDet line(&step, CRect<int>(30, 10, 70, 90), SColor(0, 255, 255));
    // The rectangle is 80 high: 80 / 20 + 1.5 = 5.5, cut to 5 scan lines, and each of them meets
    // the step once.
    EXPECT_EQ(CountOf<CPtDisp>(line.Results(), SColor(255, 0, 0)), 5);
    // The fitted line is the last member of the results, behind the scan lines and points.
    const CShape* last = line.Results().GetPtr(line.Results().GetCount() - 1);
    const CLineDisp* found = dynamic_cast<const CLineDisp*>(last);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetColor().g, 255);
    EXPECT_NEAR(found->m_Line.start.x, 49.5, 1.5);
    EXPECT_NEAR(found->m_Line.end.x, 49.5, 1.5);

    // Dragging re-detects and reports the old and new results for repainting.
    CRect<double> dirty;
    CShape::EMSMode mode = CShape::MsMove;
    // The mouse has not moved here, yet an area to repaint is still reported.
    line.OnMouseDrag(CPt2D<double>(0, 0), CPt2D<double>(0, 0), &mode, &dirty);
    EXPECT_FALSE(dirty.IsEmpty());
}

TEST(MeasureTool, ToolsStayWithTheirImage)
{
    CFltImg img(20, 20, 1.f);
    CImg3D<unsigned char> bytes(4, 4, 2);
    // Declared after the images, so the tools are destroyed before the data they were built on.
    std::vector<std::unique_ptr<CShape>> tools;
    tools.emplace_back(new CPtLnStat(&bytes, CPt2D<int>(1, 1), SColor(0, 0, 0)));
    tools.emplace_back(new CLineStat(&img, CLine2D<double>(0, 0, 5, 5), SColor(0, 0, 0)));
    tools.emplace_back(new CRectStat(&img, CRect<int>(0, 0, 5, 5), SColor(0, 0, 0), CRectStat::StatOnly));
    tools.emplace_back(new CLineDet(&img, CRect<int>(0, 0, 10, 10), SColor(0, 0, 0)));
    tools.emplace_back(new CCircleDet(&img, CCircle<double>(CPt2D<double>(10, 10), 5), SColor(0, 0, 0)));
    for (const auto& t : tools) {
        EXPECT_TRUE(CShape::DependOnImage(t.get()));
        std::unique_ptr<CShape> copy(t->Clone());
        EXPECT_TRUE(CShape::DependOnImage(copy.get()));
    }
    // A group holding a tool counts as image-bound too, so a manager copying shapes to another
    // window leaves it out as well.
    CGroupDisp outer;
    CGroupDisp* inner = new CGroupDisp;
    inner->Add(tools[1]->Clone());
    outer.Add(inner);
    // DependOnImage judges the shape it is given and does not look into groups. HoldsImageBound
    // does, here through two levels, and answers false for null.
    EXPECT_FALSE(CShape::DependOnImage(&outer));
    EXPECT_TRUE(HoldsImageBound(&outer));
    CGroupDisp plain;
    plain.Add(new CLineDisp(CLine2D<double>(0, 0, 1, 1), SColor(0, 0, 0), true));
    EXPECT_FALSE(HoldsImageBound(&plain));
    EXPECT_FALSE(HoldsImageBound(nullptr));
}

TEST(MeasureTool, DetectorsWritePlainShapes)
{
    CFltImg img = Disc(64, 64, 32, 32, 15);
    CLineDet line(&img, CRect<int>(10, 10, 30, 50), SColor(0, 0, 0));
    const std::string shp = MeasureOutput([&](std::ofstream& o) { EXPECT_TRUE(line.WriteSHP(o)); });
    // Searching backwards from position 0 can match just at the start, so this tests the prefix:
    // the tool's own record comes first, and the results follow as a group.
    EXPECT_EQ(shp.rfind("RCR ", 0), 0u) << shp;
    EXPECT_NE(shp.find("\nBEGIN_GROUP\n"), std::string::npos);
    EXPECT_EQ(shp.substr(shp.size() - 10), "END_GROUP\n");
    const auto dxf = shape_test::DxfPairs(MeasureOutput([&](std::ofstream& o) { line.WriteDXF(o, 64, 0, {}); }));
    const auto entities = shape_test::DxfValues(dxf, 0);
    // The rectangle is 40 high, so 40 / 20 + 1.5 = 3.5 gives three scan lines. A fitted line may
    // add to them, hence a lower bound.
    EXPECT_GE(std::count(entities.begin(), entities.end(), "LINE"), 3);
    std::vector<shape_test::SSvgElement> svg;
    ASSERT_TRUE(shape_test::ParseSvg(MeasureOutput([&](std::ofstream& o) { line.WriteSVG(o); }), &svg));
    EXPECT_GE(svg.size(), size_t(line.Results().GetCount()) + 1);  // the tool, then every result
    EXPECT_EQ(svg[0].name, "rect");
    const std::string eps = MeasureOutput([&](std::ofstream& o) { EXPECT_TRUE(line.WriteEPS(o)); });
    // An empty dash array means a solid line in PostScript.
    EXPECT_NE(eps.find("1 lw [] 0 setdash\n"), std::string::npos);
}

TEST(MeasureTool, DetectorDrawsItsResultsOnTheContextOnly)
{
    if (!shape_test::EnsureToolkit())
        GTEST_SKIP() << "no display";
    CFltImg img = Disc(128, 128, 64, 64, 40);
    CCircleDet det(&img, CCircle<double>(CPt2D<double>(64, 64), 50), SColor(255, 255, 0));
    std::vector<CShape*> list = {&det};
    wxBitmap bitmap(128, 128);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    CShape::Draw(list, nullptr, &dc, CPt2D<int>(0, 0), 1, 1);
    // The bitmap has to be released from the context before it is converted to an image.
    dc.SelectObject(wxNullBitmap);
    const wxImage picture = bitmap.ConvertToImage();
    int yellow = 0, green = 0, blue = 0, red = 0;
    for (int i = 0; i < 128 * 128; ++i) {
        const unsigned char* p = picture.GetData() + 3 * i;
        // The bands leave gaps between them, so smoothed pixels of mixed colour count for none of
        // the four. Shapes also cover one another, which is why the checks below are lower bounds.
        yellow += p[0] > 200 && p[1] > 200 && p[2] < 60;
        green += p[0] < 60 && p[1] > 200 && p[2] < 60;
        blue += p[0] < 60 && p[1] < 60 && p[2] > 200;
        red += p[0] > 200 && p[1] < 60 && p[2] < 60;
    }
    EXPECT_GT(yellow, 10);   // the dotted tool circle and its inner circle
    EXPECT_GT(green, 100);   // the fitted circle (about 2 pi 40 pixels, partly smoothed)
    EXPECT_GT(blue, 100);    // the scan lines
    EXPECT_GT(red, 20);      // the edge points
}
