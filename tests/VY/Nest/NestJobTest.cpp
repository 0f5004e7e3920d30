// The 2D nesting run without a window: parts from a drawing or a batch, their places on the
// plates, the plate files with their layers, header and labels, and the dialog's settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <wx/filename.h>

#include "Foundation/TempFiles.h"
#include "Shape/ArcDisp.h"
#include "Shape/DispMgr.h"
#include "Shape/GroupDisp.h"
#include "Shape/ImgBatch.h"
#include "Shape/PolyDisp.h"
#include "Shape/RectDisp.h"
#include "Shape/ShapeFileHeader.h"
#include "Shape/TextDisp.h"
#include "VY/Dlg_Nest.h"

using namespace QOR;

namespace {

using NestRim = std::vector<CPt2D<double>>;

// The distance from p to the segment a-b: p is projected on the line and the parameter is clamped
// to 0..1, so past an end that end counts. With a = (0, 0), b = (10, 0) and p = (13, 4), t is 1.3,
// becomes 1, and the result is 5.
double NestSegDist(const CPt2D<double>& p, const CPt2D<double>& a, const CPt2D<double>& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // A segment of zero length takes t = 0, which gives the distance to its one point instead of a
    // division by zero.
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// True when the ends of each segment lie strictly on opposite sides of the other. Segments that
// only touch or overlap on one line have a zero side value and do not count as crossing;
// NestRingDist finds those through its end distances.
bool NestSegCross(const CPt2D<double>& a, const CPt2D<double>& b, const CPt2D<double>& c, const CPt2D<double>& d)
{
    // The cross product of o-p and o-q, whose sign tells the side q lies on: o = (0, 0), p = (1,
    // 0), q = (0, 1) gives 1, and q = (0, -1) gives -1.
    auto side = [](const CPt2D<double>& o, const CPt2D<double>& p, const CPt2D<double>& q) {
        return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
    };
    const double d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// The smallest distance between the rims of two regions; 0 when edges cross or one region
// holds a vertex of the other.
double NestRingDist(const CRing2D<double>& a, const CRing2D<double>& b)
{
    // The holes' rims are measured too, so a part lying in another part's hole is held to the same
    // clearance from the hole's edge.
    std::vector<const NestRim*> ra{&a.ORim()}, rb{&b.ORim()};
    for (int i = 0; i < a.CountIRim(); ++i)
        ra.push_back(&a.IRim(i));
    for (int i = 0; i < b.CountIRim(); ++i)
        rb.push_back(&b.IRim(i));
    // One vertex of each outer rim is enough here: if the rims do not cross, the whole rim lies on
    // the same side as that vertex, and crossing rims are caught by the loops below.
    if (a.PtIn(b.ORim()[0]) != 0 || b.PtIn(a.ORim()[0]) != 0)
        return 0;
    double best = 1e300;
    for (const NestRim* p : ra)
        for (const NestRim* q : rb)
            for (size_t i = 0; i < p->size(); ++i) {
                const CPt2D<double>& p0 = (*p)[i];
                // The modulo adds the edge from the last vertex back to the first, which the rim
                // does not store as a vertex of its own.
                const CPt2D<double>& p1 = (*p)[(i + 1) % p->size()];
                for (size_t j = 0; j < q->size(); ++j) {
                    const CPt2D<double>& q0 = (*q)[j];
                    const CPt2D<double>& q1 = (*q)[(j + 1) % q->size()];
                    if (NestSegCross(p0, p1, q0, q1))
                        return 0;
                    // Two segments that do not cross are nearest at an end of one of them, so
                    // these four distances cover the pair.
                    best = std::min({best, NestSegDist(p0, q0, q1), NestSegDist(p1, q0, q1), NestSegDist(q0, p0, p1),
                                     NestSegDist(q1, p0, p1)});
                }
            }
    return best;
}

// The polygon is made with new, and the tests pass it straight to an Add call without deleting it
// themselves.
CPolyDisp* NestPoly(const std::vector<CPt2D<double>>& pts)
{
    return new CPolyDisp(pts, true, SColor(0, 0, 255), true);
}

std::vector<CPt2D<double>> NestSquare(double x, double y, double side)
{
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

// A drawing of rectangles, circles, an L, a square with a square hole, an open polyline and a
// text (neither of them a part) and, when asked, a part no 600 x 450 plate can hold.
void NestDrawing(CDispMgr* mgr, bool oversize)
{
    mgr->SetCanvSize(2000, 2000);
    mgr->AddRect(CRect<double>(0, 0, 200, 120), SColor(255, 0, 0), true);
    mgr->AddRect(CRect<double>(300, 0, 380, 250), SColor(255, 0, 0), true);
    mgr->AddRect(CRect<double>(0, 300, 150, 350), SColor(255, 0, 0), true);
    mgr->AddCircle(CCircle<double>(500, 500, 90), SColor(0, 255, 0), true);
    mgr->AddCircle(CCircle<double>(800, 500, 40), SColor(0, 255, 0), true);
    mgr->Add(NestPoly({{0, 600}, {220, 600}, {220, 660}, {60, 660}, {60, 820}, {0, 820}}));
    // The two squares and the text go in as one group and must be read as one part; the text
    // becomes the part's name.
    auto* holed = new CGroupDisp();
    holed->Add(NestPoly(NestSquare(1000, 0, 160)));
    holed->Add(NestPoly(NestSquare(1040, 40, 80)));
    holed->Add(new CTextDisp("holed", CPt2D<double>(1000, 170), 0, HorAlignLeft, VerAlignTop,
                             SFontInfo(10, 70, 90, 400, "Arial"), SColor(0, 0, 0), false));
    mgr->Add(holed);
    mgr->Add(new CPolyDisp(std::vector<CPt2D<double>>{{0, 1000}, {100, 1000}, {100, 1100}}, false, SColor(), true));
    mgr->AddText("not a part");
    // The short side of 500 already exceeds the plate's 450, so no rotation can make this part
    // fit.
    if (oversize)
        mgr->AddRect(CRect<double>(0, 1200, 800, 1700), SColor(255, 0, 0), true);
}

// Moving or turning a part keeps its area, so sorted areas, rounded to whole units to absorb small
// numeric differences, compare two sets of parts whatever their order and position.
std::vector<double> NestSortedAreas(const std::vector<CRing2D<double>>& rings)
{
    std::vector<double> areas;
    for (const CRing2D<double>& r : rings)
        areas.push_back(std::round(r.Area()));
    std::sort(areas.begin(), areas.end());
    return areas;
}

}  // namespace

// The checks are geometric: borders, gaps and areas. They fix no positions, so a packer that
// places the parts differently still passes as long as it keeps the clearances.
TEST(NestJob, PlacesEveryPartOnceInsideItsPlateWithTheClearances)
{
    CDispMgr drawing;
    NestDrawing(&drawing, true);
    CNestJob job;
    job.m_Set.m_nAngles = 8;
    // The clearance to the plate's border is 3 and the one between parts is 4; the limits checked
    // further down repeat these numbers.
    job.m_Set.m_dItoB = 3;
    job.m_Set.m_dItoI = 4;
    job.ReadItem(drawing);
    // Three rectangles, two circles, the L, the holed group and the oversize part, read in the
    // order they were added; that puts the group at index 6.
    ASSERT_EQ(job.m_vRings.size(), 8u);  // the polyline and the text are no parts
    EXPECT_EQ(job.m_vNames[6], "holed");
    const std::vector<double> before = NestSortedAreas(job.m_vRings);
    const double oversizeArea = 800.0 * 500.0;

    int steps = 0;
    // The callback gets a step and a maximum, and returning true lets the run go on. This run
    // reports a single step.
    ASSERT_TRUE(job.Nest([&](int, int maximum) {
        EXPECT_EQ(maximum, 1);
        ++steps;
        return true;
    }));
    EXPECT_EQ(steps, 1);
    ASSERT_GE(job.m_nPlateCount, 1);
    // The packer's plates, then the oversize part alone on a plate of its own.
    ASSERT_EQ(int(job.m_vPlates.size()), job.m_nPlateCount + 1);
    const CDispMgr& extra = *job.m_vPlates.back();
    ASSERT_EQ(extra.GetCount(), 1);
    CRing2D<double> big;
    ASSERT_TRUE(extra.GetNestItem(0, &big));
    EXPECT_NEAR(big.Area(), oversizeArea, 1);

    std::vector<CRing2D<double>> placed;
    const double tolerance = 1.5;  // one raster cell and the circle's polygon
    // The loop stops at m_nPlateCount and so leaves out the oversize plate, whose part could not
    // meet the border limits.
    for (int b = 0; b < job.m_nPlateCount; ++b) {
        const CDispMgr& plate = *job.m_vPlates[size_t(b)];
        std::vector<CRing2D<double>> onPlate;
        for (int i = 0; i < plate.GetCount(); ++i) {
            CRing2D<double> r;
            ASSERT_TRUE(plate.GetNestItem(i, &r));
            EXPECT_EQ(plate.GetPtr(i)->GetLayer(), 1);
            const CRect<double> box = r.BoundingRect();
            // No plate size was set, so the default 600 x 450 applies. With the tolerance the box
            // must lie within 1.5..598.5 across and 1.5..448.5 down.
            EXPECT_GE(box.left, 3 - tolerance);
            EXPECT_GE(box.top, 3 - tolerance);
            EXPECT_LE(box.right, 600 - 3 + tolerance);
            EXPECT_LE(box.bottom, 450 - 3 + tolerance);
            onPlate.push_back(r);
        }
        // Each pair is measured once. The required gap is 4 - 1.5 = 2.5, and overlapping parts
        // give 0 and fail.
        for (size_t i = 0; i < onPlate.size(); ++i)
            for (size_t j = i + 1; j < onPlate.size(); ++j) {
                SCOPED_TRACE(testing::Message() << "plate " << b << " parts " << i << ", " << j);
                EXPECT_GE(NestRingDist(onPlate[i], onPlate[j]), 4 - tolerance);
            }
        placed.insert(placed.end(), onPlate.begin(), onPlate.end());
    }
    // The oversize part was left out of the loop and must be added before the comparison, or the
    // list would be one area short.
    placed.push_back(big);
    // Equal lists show that no part was lost, doubled or resized on its way to the plates.
    EXPECT_EQ(NestSortedAreas(placed), before);
    // The part copies now belong to the plates.
    EXPECT_TRUE(std::all_of(job.m_vParts.begin(), job.m_vParts.end(), [](CShape* s) { return s == nullptr; }));
    // Searching backwards from position 0 can match only at the start, so this tests a prefix and
    // leaves the area figure open. The usage goes in as a fraction, 0.5, and comes out as 50%, and
    // the oversize part is counted among the 8 items.
    EXPECT_EQ(job.Summary(12, 0.5).rfind("Time: 12 ms.   Total items: 8,   Usage: 50%,   Area: ", 0), 0u);
}

TEST(NestJob, RefusedPlatesAndAbortsPlaceNothing)
{
    CDispMgr drawing;
    drawing.AddRect(CRect<double>(0, 0, 50, 50), SColor(), true);
    CNestJob job;
    job.ReadItem(drawing);
    // This run shows that the part fits and that a null callback is accepted, so the failures
    // below come from what is changed after it.
    ASSERT_TRUE(job.Nest(nullptr));
    job.m_Set.m_nBinH = 0;  // accepted by the dialog, refused by the packer
    EXPECT_FALSE(job.Nest(nullptr));
    // The height is put back to a usable value so that the next run gets as far as asking the
    // callback, whose false then makes Nest fail.
    job.m_Set.m_nBinH = 450;
    EXPECT_FALSE(job.Nest([](int, int) { return false; }));
    // A job that has read no parts also returns false.
    CNestJob empty;
    EXPECT_FALSE(empty.Nest(nullptr));
}

TEST(NestJob, PlateFilesAreNumberedAndCarryLayersHeaderAndLabels)
{
    struct Case { int k, count; const char* text; };
    // The number is padded with zeros to the width of the count: 3 of 12 gives "03" and 7 of 100
    // gives "007", which keeps the file names in plate order when sorted by text.
    const Case cases[] = {{1, 1, "1"}, {9, 9, "9"}, {1, 10, "01"}, {12, 12, "12"}, {3, 12, "03"}, {7, 100, "007"}};
    for (const Case& c : cases)
        EXPECT_EQ(CNestJob::PlateNumber(c.k, c.count), c.text) << c.k << " of " << c.count;

    QOR::Test::TempFolder dir;
    ASSERT_TRUE(dir.Ok());
    // Twelve parts that need a plate each: Nest_01 .. Nest_12.
    CDispMgr drawing;
    // Two such parts cannot share a 600 x 450 plate: side by side they need 1000 across, one above
    // the other 800 down.
    for (int i = 0; i < 12; ++i)
        drawing.AddRect(CRect<double>(0, i * 500.0, 500, i * 500.0 + 400), SColor(), true);
    CNestJob job;
    job.m_Set.m_bBoundary = true;
    job.ReadItem(drawing);
    ASSERT_TRUE(job.Nest(nullptr));
    ASSERT_EQ(job.m_vPlates.size(), 12u);
    CImgBatch written;
    // Output writes one file for each plate into the folder and lists their paths in the batch, in
    // plate order.
    job.Output(wxString(dir.path.string()), &written);
    ASSERT_EQ(written.GetCount(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(wxFileName(written.GetAt(i)).GetFullName(), wxString::Format("Nest_%02d.shp", i + 1));
    CDispMgr back;
    ASSERT_TRUE(OpenSHP(written.GetAt(11).wc_str(), &back));
    // A shape's layer is an index into this table, so the order matters as much as the names: the
    // part is expected on 1 and the plate outline on 3.
    ASSERT_EQ(back.GetLayerTable().size(), 4u);
    const char* names[] = {"0", "PART", "TEXT", "PLATE"};
    const int colours[] = {255, 3, 2, 4};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(back.GetLayerTable()[size_t(i)].strName, names[i]);
        EXPECT_EQ(back.GetLayerTable()[size_t(i)].nColor, colours[i]);
    }
    // Reversed: the plate outline first, the part last.
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back.GetPtr(0)->GetLayer(), 3);
    EXPECT_EQ(back.GetPtr(0)->GetColor(), SColor(0, 128, 255));
    EXPECT_EQ(back.GetPtr(1)->GetLayer(), 1);
    // The canvas saved with a plate has the plate's size, not that of the 500 x 400 part.
    EXPECT_EQ(back.GetCanvWidth(), 600);
    EXPECT_EQ(back.GetCanvHeight(), 450);

    // A plate 50 wide: text size 1 (not 0), labels below the plate.
    CDispMgr small;
    small.SetCanvColor(200, 50, 128);
    auto* named = new CGroupDisp();
    named->Add(NestPoly(NestSquare(0, 0, 10)));
    named->Add(new CTextDisp("A", CPt2D<double>(0, 12), 0, HorAlignLeft, VerAlignTop, SFontInfo(3, 70, 90, 400, "Arial"),
                             SColor(), false));
    small.Add(named);
    // This part has no text in a group and so no name; its label consists of the area alone.
    small.AddRect(CRect<double>(0, 0, 5, 5), SColor(), true);
    CNestJob info;
    info.m_Set.m_nBinW = 50;
    info.m_Set.m_nBinH = 40;
    info.m_Set.m_bInfo = true;
    info.ReadItem(small);
    ASSERT_TRUE(info.Nest(nullptr));
    ASSERT_EQ(info.m_vPlates.size(), 1u);
    const std::filesystem::path sub = dir.Path("small");
    std::filesystem::create_directory(sub);
    CImgBatch one;
    info.Output(wxString(sub.string()), &one);
    ASSERT_EQ(one.GetCount(), 1);
    CDispMgr plate;
    ASSERT_TRUE(OpenSHP(one.GetAt(0).wc_str(), &plate));
    // These pointers belong to the shapes in plate, which must stay alive and unchanged while they
    // are used.
    std::vector<const CTextDisp*> texts;
    for (int i = 0; i < plate.GetCount(); ++i)
        if (auto* t = dynamic_cast<const CTextDisp*>(plate.GetPtr(i)))
            texts.push_back(t);
    ASSERT_EQ(texts.size(), 3u);  // drawn first: the labels, then the header
    // The labels come back in reverse as well: texts[1] belongs to the first part and texts[0] to
    // the second.
    const CTextDisp* header = texts[2];
    EXPECT_TRUE(header->GetText().StartsWith("Nest_1,  Items: 2,  Usage: ")) << header->GetText();
    EXPECT_TRUE(header->GetText().EndsWith("List of item ID (area):"));
    EXPECT_EQ(header->GetFontInfo().nPointSize, 1);
    // The header starts at the plate's lower edge, y = 40, and the labels stand one row further
    // down at 42.
    EXPECT_EQ(header->GetRefPos(), CPt2D<double>(1, 40));
    EXPECT_EQ(header->GetColor(), SColor(0, 255, 0));
    EXPECT_EQ(header->GetLayer(), 2);
    // Labels show the area divided by a million: 10 x 10 = 100 becomes 0.0001 and 5 x 5 = 25
    // becomes 2.5e-05.
    EXPECT_EQ(texts[1]->GetText(), "A (0.0001)");
    EXPECT_EQ(texts[1]->GetRefPos(), CPt2D<double>(1, 42));
    EXPECT_EQ(texts[0]->GetText(), "(2.5e-05)");  // the file keeps a text from its first token
    // The second label stays in the same row, 12 to the right of the first.
    EXPECT_EQ(texts[0]->GetRefPos(), CPt2D<double>(1 + 12, 42));
    EXPECT_EQ(plate.GetCanvWidth(), 50);
    // With the info texts the canvas grows from 40 to 44 in height, which makes room for the rows
    // at 40 and 42.
    EXPECT_EQ(plate.GetCanvHeight(), 44);
    // The reversed order puts the first part last, and its info text is still there after saving
    // and reading.
    EXPECT_EQ(plate.GetInfo(plate.GetCount() - 1), "Area: 0.0001");
}

TEST(NestJob, OversizeHeaderSaysSo)
{
    QOR::Test::TempFolder dir;
    CDispMgr drawing;
    drawing.AddRect(CRect<double>(0, 0, 900, 900), SColor(), true);
    CNestJob job;
    job.m_Set.m_bInfo = true;
    job.ReadItem(drawing);
    ASSERT_TRUE(job.Nest(nullptr));
    // The packer filled no plate, yet Nest succeeds, because the oversize part still gets a plate
    // that can be written.
    EXPECT_EQ(job.m_nPlateCount, 0);
    ASSERT_EQ(job.m_vPlates.size(), 1u);
    CImgBatch written;
    job.Output(wxString(dir.path.string()), &written);
    ASSERT_EQ(written.GetCount(), 1);
    CDispMgr plate;
    ASSERT_TRUE(OpenSHP(written.GetAt(0).wc_str(), &plate));
    bool found = false;
    for (int i = 0; i < plate.GetCount(); ++i)
        if (auto* t = dynamic_cast<const CTextDisp*>(plate.GetPtr(i)))
            found |= t->GetText() == "Nest_1.   Item larger than plate.   Item ID (area):";
    EXPECT_TRUE(found);
}

TEST(NestJob, BatchPartsComeFromItsShapeFilesOnly)
{
    QOR::Test::TempFolder dir;
    CDispMgr a, b;
    a.SetCanvSize(100, 100);
    a.AddRect(CRect<double>(0, 0, 20, 20), SColor(), true);
    a.AddCircle(CCircle<double>(50, 50, 10), SColor(), true);
    b.SetCanvSize(100, 100);
    b.SetCanvColor(10, 20, 30);
    b.AddRect(CRect<double>(0, 0, 30, 30), SColor(), true);
    ASSERT_TRUE(SaveSHP(dir.WPath("a.shp").c_str(), &a));
    // The upper-case extension must be recognised as a shape file too, while the text file in the
    // batch is passed over.
    ASSERT_TRUE(SaveSHP(dir.WPath("b.SHP").c_str(), &b));
    std::ofstream(dir.Path("c.txt")) << "not a drawing";
    CImgBatch batch;
    batch.Add(wxString(dir.Path("a.shp").string()));
    batch.Add(wxString(dir.Path("c.txt").string()));
    batch.Add(wxString(dir.Path("b.SHP").string()));
    batch.SetSel(1);
    CNestJob job;
    job.ReadItem(batch);
    EXPECT_EQ(job.m_vRings.size(), 3u);
    // The colour is that of b.SHP, the last shape file in the batch.
    EXPECT_EQ(job.m_CanvColor, SColor(10, 20, 30));
    // Reading goes through the whole batch but must leave the user's selection where it was.
    EXPECT_EQ(batch.GetSel(), 1);
}

TEST(NestSettings, RoundTripClampsAndKeepsOtherOwnersLines)
{
    QOR::Test::TempFolder dir;
    const std::wstring path = dir.WPath("XA_Setting.txt");
    // The first line belongs to another owner and has a key only as its second word. The other
    // lines hold values that are out of range, not finite or given twice.
    std::ofstream(dir.Path("XA_Setting.txt")) << "XX_NOTE NEST_SEQ 5\nNEST_SEQ 1\nNEST_ANG 0\nNEST_BINW 99999999999\nNEST_BINH -4\n"
                           "NEST_ITOB nan\nNEST_ITOI -2\nNEST_BOUNDARY 3\nNEST_INFO 0\nNEST_SEQ 7\n";
    SNestSettings s;
    ASSERT_TRUE(ReadNestSettings(path, &s));
    // The later NEST_SEQ 7 overrides the 1, and as no such sequence exists the setting falls back
    // to 0.
    EXPECT_EQ(s.m_nSeq, 0);
    EXPECT_EQ(s.m_nAngles, 1);
    // A number too large for an int must end at the upper limit instead of wrapping round; the
    // negative height ends at the lower limit, 1.
    EXPECT_EQ(s.m_nBinW, kNestMaxPlate);
    EXPECT_EQ(s.m_nBinH, 1);
    // Distances that are not a number or are negative become 0.
    EXPECT_EQ(s.m_dItoB, 0);
    EXPECT_EQ(s.m_dItoI, 0);
    EXPECT_TRUE(s.m_bBoundary);
    EXPECT_FALSE(s.m_bInfo);

    SNestSettings w;
    w.m_nSeq = 1;
    w.m_nAngles = 90;
    w.m_nBinW = 1000;
    w.m_nBinH = 500;
    // 2.5 and 0.25 are exact in binary, so the values read back can be compared with EXPECT_EQ.
    w.m_dItoB = 2.5;
    w.m_dItoI = 0.25;
    w.m_bInfo = true;
    ASSERT_TRUE(SaveNestSettings(path, w));
    SNestSettings r;
    ASSERT_TRUE(ReadNestSettings(path, &r));
    EXPECT_EQ(r.m_nSeq, 1);
    EXPECT_EQ(r.m_nAngles, 90);
    EXPECT_EQ(r.m_nBinW, 1000);
    EXPECT_EQ(r.m_nBinH, 500);
    EXPECT_EQ(r.m_dItoB, 2.5);
    EXPECT_EQ(r.m_dItoI, 0.25);
    EXPECT_FALSE(r.m_bBoundary);
    EXPECT_TRUE(r.m_bInfo);
    std::ifstream in(dir.Path("XA_Setting.txt"));
    std::stringstream text;
    text << in.rdbuf();
    // Saving replaces the lines that start with a key, including the duplicate, and keeps the
    // foreign line although it contains NEST_SEQ.
    EXPECT_NE(text.str().find("XX_NOTE NEST_SEQ 5\n"), std::string::npos);
    EXPECT_EQ(text.str().find("NEST_SEQ 7"), std::string::npos);

    // A missing file returns false and leaves the caller's values alone, so the 33 survives.
    SNestSettings missing;
    missing.m_nAngles = 33;
    EXPECT_FALSE(ReadNestSettings(dir.WPath("none.txt"), &missing));
    EXPECT_EQ(missing.m_nAngles, 33);
}

TEST(NestSettings, FieldTextsAndSequences)
{
    struct Case { double x; const char* text; };
    // The cases from 100 upwards are rounded to whole numbers (150.7 gives "151"), while smaller
    // ones keep their decimals.
    const Case cases[] = {{0.25, "0.25"}, {1000.2, "1000"}, {2.5, "2.5"}, {150.7, "151"}, {0, "0"}, {100.4, "100"}};
    for (const Case& c : cases)
        EXPECT_EQ(NestValToStr(c.x), c.text) << c.x;
    EXPECT_EQ(NestValToStr(600), "600");
    EXPECT_EQ(NestSequence(0), ePackInput);
    EXPECT_EQ(NestSequence(1), ePackArea);
    EXPECT_EQ(NestSequence(2), ePackIrregular);
    // An index outside 0..2 falls back to the input order.
    EXPECT_EQ(NestSequence(9), ePackInput);
}
