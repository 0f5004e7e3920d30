// Toolpath generation without a window: bridges between parts, bridges to the plate and lead
// moves on a drawing, the batch output beside (never over) its sources, and the settings.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <wx/filename.h>

#include "Foundation/TempFiles.h"
#include "Shape/ArcDisp.h"
#include "Shape/DispMgr.h"
#include "Shape/ImgBatch.h"
#include "Shape/PolyDisp.h"
#include "Shape/RectDisp.h"
#include "Shape/RingDisp.h"
#include "Shape/ShapeFileHeader.h"
#include "Shape/TextDisp.h"
#include "VY/Dlg_Toolpath.h"

using namespace QOR;

namespace {

// The regions in drawing order. The pointers still belong to mgr and hold only while its shapes
// are left alone.
std::vector<const CRingDisp*> ToolpathRegions(const CDispMgr& mgr)
{
    std::vector<const CRingDisp*> out;
    for (int i = 0; i < mgr.GetCount(); ++i)
        if (auto* r = dynamic_cast<const CRingDisp*>(mgr.GetPtr(i)))
            out.push_back(r);
    return out;
}

// Counts the shapes that are a T or derived from it, since dynamic_cast accepts both; each match
// adds 1 through the bool.
template <class T>
int ToolpathCount(const CDispMgr& mgr)
{
    int n = 0;
    for (int i = 0; i < mgr.GetCount(); ++i)
        n += dynamic_cast<const T*>(mgr.GetPtr(i)) != nullptr;
    return n;
}

// The length of an open path: the edge from the last point back to the first is not added, and
// fewer than two points give 0.
double ToolpathLength(const std::vector<CPt2D<double>>& pts)
{
    double length = 0;
    for (size_t i = 1; i < pts.size(); ++i)
        length += std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
    return length;
}

// A closed polygon over the rectangle: plain rectangles are not parts.
CPolyDisp* ToolpathBox(double l, double t, double r, double b)
{
    return new CPolyDisp(std::vector<CPt2D<double>>{{l, t}, {r, t}, {r, b}, {l, b}}, true, SColor(255, 0, 0), true);
}

// Binary mode keeps the line ends as they are, so two results can be compared byte for byte. A
// file that cannot be opened gives an empty string.
std::string ToolpathFileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(Toolpath, PartToPartBridgesJoinNeighboursOnly)
{
    CDispMgr mgr;
    mgr.SetCanvSize(500, 300);
    mgr.Add(ToolpathBox(0, 0, 100, 50));
    mgr.Add(ToolpathBox(104, 0, 204, 50));  // 4 apart: bridged
    mgr.Add(ToolpathBox(214, 0, 314, 50));  // 10 apart: too far for width 2
    mgr.AddRect(CRect<double>(0, 100, 50, 150), SColor(255, 0, 0), true);  // not a part
    mgr.AddCircle(CCircle<double>(400, 200, 30), SColor(0, 255, 0), true);
    mgr.AddText("label");
    SToolpathSettings s;
    s.m_dItoI = 2;
    // GenToolpath changes the drawing in place, so the checks below read the result from the same
    // mgr.
    GenToolpath(s, &mgr);

    const std::vector<const CRingDisp*> regions = ToolpathRegions(mgr);
    ASSERT_EQ(regions.size(), 3u);  // the joined pair, the far rectangle, the circle
    std::vector<double> areas;
    for (const CRingDisp* r : regions) {
        EXPECT_EQ(r->GetColor(), SColor(0, 0, 0));  // the inverse of the white canvas
        EXPECT_FALSE(r->IsDragEnabled());
        areas.push_back(r->GetRing().Area());
    }
    // Sorting by area makes the order known: the circle with about 2827, the single rectangle with
    // 5000, then the joined pair with more than 10000.
    std::sort(areas.begin(), areas.end());
    // The circle's region is a polygon whose area differs a little from the true circle's, hence
    // the wide tolerance.
    EXPECT_NEAR(areas[0], M_PI * 900, 30);
    EXPECT_NEAR(areas[1], 5000, 1);
    // Two 5000 parts and whole bridges of 2 x 4 between them.
    const double bridges = areas[2] - 10000;
    EXPECT_GT(bridges, 7.9);
    // The area of the bridges must be a multiple of 8. Adding 0.5 first keeps a value just below a
    // multiple from wrapping: 15.9 becomes 16.4 and leaves 0.4, close to 0.5, where 15.9 itself
    // would leave 7.9.
    EXPECT_NEAR(std::fmod(bridges + 0.5, 8.0), 0.5, 0.2) << bridges;
    // The polygons are gone; the circle, the rectangle and the text stay beside the paths.
    EXPECT_EQ(ToolpathCount<CPolyDisp>(mgr), 0);
    EXPECT_EQ(ToolpathCount<CRectDisp>(mgr), 1);
    EXPECT_EQ(ToolpathCount<CCircleDisp>(mgr), 1);
    EXPECT_EQ(ToolpathCount<CTextDisp>(mgr), 1);
}

TEST(Toolpath, PlateBridgesEveryOnePointTwoGapsAndLeads)
{
    const std::vector<CPt2D<double>> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const int size = 4;
    CDispMgr mgr;
    mgr.SetCanvSize(200, 200);
    // The region has one rim, so the list of rim sizes holds a single entry, the 4 vertices of the
    // square.
    mgr.Add(new CRingDisp(square, &size, 1, SColor(9, 9, 9), false));
    mgr.AddRect(CRect<double>(150, 150, 190, 190), SColor(), true);
    SToolpathSettings s;
    s.m_dItoB = 3;
    s.m_dGap = 10;
    // Each case runs on its own copy, as GenToolpath replaces shapes and the later cases need the
    // ring again.
    CDispMgr bridged = mgr;
    GenToolpath(s, &bridged);
    EXPECT_EQ(ToolpathCount<CRingDisp>(bridged), 0);
    EXPECT_EQ(ToolpathCount<CRectDisp>(bridged), 1);  // no part-to-part width: not converted
    double cut = 0;
    int pieces = 0;
    for (int i = 0; i < bridged.GetCount(); ++i) {
        const auto* p = dynamic_cast<const CPolyDisp*>(bridged.GetPtr(i));
        if (!p)
            continue;
        ++pieces;
        EXPECT_FALSE(p->IsClosed());
        // The cuts keep the colour of the region they come from, unlike the joined regions of
        // part-to-part bridging, which take the inverse of the canvas.
        EXPECT_EQ(p->GetColor(), SColor(9, 9, 9));
        const std::vector<CPt2D<double>>& pts = p->GetPolygon().VtxVec();
        // Along each edge no cut is longer than 1.2 x the gap; a cut may turn a corner.
        for (size_t k = 1; k < pts.size(); ++k)
            EXPECT_LE(ToolpathLength({pts[k - 1], pts[k]}), 12 + 1e-6);
        cut += ToolpathLength(pts);
    }
    ASSERT_GE(pieces, 4);
    // On a closed rim there are as many bridges as cuts, so cuts plus 3 for each piece must give
    // the perimeter of 4 x 100. With 30 pieces, for example, the cuts would add up to 310.
    EXPECT_NEAR(cut + pieces * 3.0, 400, 1e-6);  // cuts and 3 wide bridges go round the square

    // Leads alone: one closed path with its lead moves; plain shapes stay as they are.
    SToolpathSettings leads;
    leads.m_dLeadIn = 2;
    leads.m_dLeadOut = 3;
    CDispMgr led = mgr;
    GenToolpath(leads, &led);
    EXPECT_EQ(ToolpathCount<CRingDisp>(led), 0);
    EXPECT_EQ(ToolpathCount<CRectDisp>(led), 1);
    ASSERT_EQ(ToolpathCount<CPolyDisp>(led), 1);

    // Nothing set: nothing changes.
    CDispMgr same = mgr;
    GenToolpath(SToolpathSettings(), &same);
    EXPECT_EQ(ToolpathCount<CRingDisp>(same), 1);
    EXPECT_EQ(same.GetCount(), 2);
}

TEST(Toolpath, BatchWritesBesideNeverOverItsSources)
{
    QOR::Test::TempFolder dir;
    const std::filesystem::path src = dir.Path("src"), out = dir.Path("out");
    std::filesystem::create_directories(src);
    std::filesystem::create_directories(out);
    CDispMgr plate;
    plate.SetCanvSize(300, 200);
    plate.Add(ToolpathBox(10, 10, 100, 60));
    // The gap from 100 to 103 is 3, near enough to be bridged at width 2, so each plate ends up as
    // one region.
    plate.Add(ToolpathBox(103, 10, 200, 60));
    ASSERT_TRUE(SaveSHP((src / "plate7.shp").wstring().c_str(), &plate));
    ASSERT_TRUE(SaveSHP((src / "plate8.shp").wstring().c_str(), &plate));
    std::ofstream(src / "notes.txt") << "x";
    CImgBatch batch;
    batch.Add(wxString((src / "plate7.shp").string()));
    batch.Add(wxString((src / "notes.txt").string()));
    batch.Add(wxString((src / "plate8.shp").string()));
    batch.SetSel(2);
    // The source's bytes are kept here and compared after the refused run and again after the real
    // one.
    const std::string before = ToolpathFileText(src / "plate7.shp");

    SToolpathSettings s;
    s.m_dItoI = 2;
    EXPECT_TRUE(ToolpathFolderHoldsSources(batch, wxString(src.string())));
    // A trailing slash must not make the source folder look like a different one.
    EXPECT_TRUE(ToolpathFolderHoldsSources(batch, wxString(src.string() + "/")));
    EXPECT_FALSE(ToolpathFolderHoldsSources(batch, wxString(out.string())));
    CImgBatch refused;
    // The call returns nothing to check, so the refusal shows in the empty list of written files
    // and the unchanged source. The callback may be null.
    GenToolpathBatch(s, batch, wxString(src.string()), nullptr, &refused);
    EXPECT_EQ(refused.GetCount(), 0);
    EXPECT_EQ(ToolpathFileText(src / "plate7.shp"), before);

    CImgBatch written;
    std::vector<wxString> names;
    GenToolpathBatch(s, batch, wxString(out.string()),
                     [&](int, const wxString& name) {
                         names.push_back(name);
                         return true;
                     },
                     &written);
    EXPECT_EQ(names.size(), 3u);
    ASSERT_EQ(written.GetCount(), 2);
    EXPECT_EQ(wxFileName(written.GetAt(0)).GetFullName(), "plate7.shp");
    EXPECT_EQ(wxFileName(written.GetAt(1)).GetFullName(), "plate8.shp");
    // The run goes through the batch and must leave its selection at 2.
    EXPECT_EQ(batch.GetSel(), 2);
    CDispMgr back;
    ASSERT_TRUE(OpenSHP(written.GetAt(0).wc_str(), &back));
    EXPECT_EQ(ToolpathRegions(back).size(), 1u);  // the two rectangles joined
    EXPECT_EQ(ToolpathFileText(src / "plate7.shp"), before);
}

TEST(ToolpathSettings, RoundTripKeepsOtherOwnersLines)
{
    QOR::Test::TempFolder dir;
    const std::wstring path = dir.WPath("XA_Setting.txt");
    // The first line belongs to another owner, with the key only as its second word. The infinite
    // gap must be read as 0, while the valid 4 after it is still taken.
    std::ofstream(dir.Path("XA_Setting.txt")) << "OTHER TOOLPATH_GAP 1\nTOOLPATH_GAP inf\nTOOLPATH_ITOB 4\n";
    SToolpathSettings s;
    ASSERT_TRUE(ReadToolpathSettings(path, &s));
    EXPECT_EQ(s.m_dGap, 0);
    EXPECT_EQ(s.m_dItoB, 4);
    // The values fill the members in their declared order: plate bridge, part bridge, gap,
    // lead-in, lead-out. They all differ, so members swapped in the struct, in saving or in
    // reading show up in the checks below.
    const SToolpathSettings w{1.5, 2.25, 10, 0.5, 7};
    ASSERT_TRUE(SaveToolpathSettings(path, w));
    SToolpathSettings r;
    ASSERT_TRUE(ReadToolpathSettings(path, &r));
    EXPECT_EQ(r.m_dItoB, 1.5);
    EXPECT_EQ(r.m_dItoI, 2.25);
    EXPECT_EQ(r.m_dGap, 10);
    EXPECT_EQ(r.m_dLeadIn, 0.5);
    EXPECT_EQ(r.m_dLeadOut, 7);
    const std::string text = ToolpathFileText(dir.Path("XA_Setting.txt"));
    // Saving keeps the foreign line and replaces the old TOOLPATH_GAP line, so "inf" is gone from
    // the file.
    EXPECT_NE(text.find("OTHER TOOLPATH_GAP 1\n"), std::string::npos);
    EXPECT_EQ(text.find("inf"), std::string::npos);
    // Small values keep their decimals and large ones are rounded to whole numbers, as in the
    // nesting dialog's fields.
    EXPECT_EQ(ToolpathValToStr(0.25), "0.25");
    EXPECT_EQ(ToolpathValToStr(1000.2), "1000");
}
