/*
 * Runs the cut sheet export for stacks, contours, plates and hash sheets, then reads the written
 * files back and checks them. A typical test loads a mesh into SWOModel, lets DrawStack, DrawPlate
 * or DrawHash fill the model's part lists, and passes it to ExportSheetMethod; others hand rings
 * straight to SaveSheet_Z, SaveSheet_XZ or SaveRingSTL. The output goes to a temporary folder,
 * where the helpers at the top parse the shape, DXF and STL files for labels, overlaps and closed
 * solids. Drawing has to come before exporting, because the expected labels and counts are taken
 * from the drawn model. Checks that need outside programs run only where those are found.
 */
#include "FabMethods/WOCalc.h"
#include "Mesh/StlFile.h"
#include "FabMethods/WOPreview.h"
#include "FabMethods/WOSheetExport.h"
#include "Figure/NebFile.h"
#include "Foundation/ColorTable.h"
#include "Foundation/ExternalTools.h"
#include "Foundation/TempFiles.h"
#include "Mesh/MeshFixtures.h"
#include "Scene/MeshCheck.h"
#include "Shape/GroupDisp.h"
#include "Shape/PolyDisp.h"
#include "Shape/RingDisp.h"
#include "Shape/ShapeFileHeader.h"
#include "Shape/TextDisp.h"
#include "SolidAudit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <tuple>
#include <sstream>

using namespace QOR;
namespace fs = std::filesystem;

namespace {

// One group of a sheet, held as copied values, so a part can be used without going back to the
// CDispMgr it was read from.
struct SSheetPart {
    std::string label;
    CRing2D<double> ring;
};

// The parts of a sheet's shape file: each group's ring (or outline polygon) and label.
std::vector<SSheetPart> ReadSheetParts(const fs::path& shp, CDispMgr* mgr)
{
    std::vector<SSheetPart> out;
    // A file that does not open gives an empty list, the same as a sheet without groups, so a
    // caller that needs parts has to check for that itself.
    if (!OpenSHP(shp.wstring().c_str(), mgr))
        return out;
    for (int i = 0; i < mgr->GetCount(); ++i) {
        // Shapes at the top level that are not groups are passed over, so the index in the result
        // can differ from the index in the manager.
        const CGroupDisp* g = dynamic_cast<const CGroupDisp*>(mgr->GetPtr(i));
        if (!g)
            continue;
        SSheetPart p;
        // The ring is expected as the group's first member. With another shape there the part is
        // still returned, but with an empty ring.
        if (const CRingDisp* r = dynamic_cast<const CRingDisp*>(g->GetPtr(0)))
            p.ring = r->GetRing();
        // The first text in the group is taken as the label and later texts are ignored, so the
        // order of the members matters.
        for (const CShape* m : g->Members())
            if (const CTextDisp* t = dynamic_cast<const CTextDisp*>(m)) {
                p.label = t->GetText().utf8_string();
                break;
            }
        out.push_back(std::move(p));
    }
    return out;
}

// True for a proper crossing: each segment's ends lie on opposite sides of the other's line, and
// each end is more than eps away from that line. Segments that merely touch, share an end or run
// along each other do not count, even with eps 0.
bool SegmentsCross(const CPt2D<double>& a, const CPt2D<double>& b, const CPt2D<double>& c, const CPt2D<double>& d,
                   double eps)
{
    // Twice the signed area of the triangle p, q, r, which equals the length of pq times the
    // distance of r from its line. The sign tells the side.
    auto orient = [](const CPt2D<double>& p, const CPt2D<double>& q, const CPt2D<double>& r) {
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    };
    // The orientation values carry the length of the base segment, so eps is multiplied by that
    // length to compare distances. With a (0,0), b (10,0), c (5,-0.03), d (5,5) and eps 0.05, d3
    // is -0.3 and the limit is -0.5: c reaches over by only 0.03, and no crossing is reported.
    const double d1 = orient(c, d, a), d2 = orient(c, d, b), d3 = orient(a, b, c), d4 = orient(a, b, d);
    const double l1 = std::hypot(d.x - c.x, d.y - c.y), l2 = std::hypot(b.x - a.x, b.y - a.y);
    return ((d1 > eps * l1 && d2 < -eps * l1) || (d1 < -eps * l1 && d2 > eps * l1)) &&
           ((d3 > eps * l2 && d4 < -eps * l2) || (d3 < -eps * l2 && d4 > eps * l2));
}

// Two outlines overlap when their outer rims cross or one's vertex lies well inside the other.
bool Overlap(const CRing2D<double>& a, const CRing2D<double>& b, double eps)
{
    // Parts whose boxes lie apart are settled here, before the loop over every pair of edges.
    // Boxes that just touch go on to the full test, since the comparisons are strict.
    const CRect<double> ra = a.BoundingRect(), rb = b.BoundingRect();
    if (ra.right < rb.left || rb.right < ra.left || ra.bottom < rb.top || rb.bottom < ra.top)
        return false;
    const auto& A = a.ORim();
    const auto& B = b.ORim();
    for (size_t i = 0; i < A.size(); ++i)
        for (size_t j = 0; j < B.size(); ++j)
            if (SegmentsCross(A[i], A[(i + 1) % A.size()], B[j], B[(j + 1) % B.size()], eps))
                return true;
    // The point and the four corners of a square reaching eps to each side of it must all be
    // inside. A vertex lying on the other part's rim, as with parts set edge to edge, therefore
    // does not count as overlap.
    auto deepInside = [eps](const CRing2D<double>& r, const CPt2D<double>& p) {
        if (r.PtIn(p) != 1)
            return false;
        CPt2D<double> q = p;
        for (double dx : {-eps, eps})
            for (double dy : {-eps, eps})
                if (r.PtIn(CPt2D<double>(q.x + dx, q.y + dy)) != 1)
                    return false;
        return true;
    };
    // A rim inside a hole of the other is fine: test the centroid-ish vertex against the region.
    return deepInside(b, A[0]) || deepInside(a, B[0]);
}

// The triangles of a binary STL file, nine floats each; empty when it is not one.
std::vector<float> StlTriangles(const fs::path& path)
{
    // Clearing after a failed read keeps triangles read before the failure from being taken for a
    // whole solid.
    std::vector<float> t;
    if (!QOR::ReadBinarySTL(path.wstring().c_str(), &t))
        t.clear();
    return t;
}

// The DXF layer table entries (name, colour) and every vertex of the polylines on layer PART.
void ReadDXF(const fs::path& path, std::map<std::string, int>* layers, std::vector<std::vector<CPt2D<double>>>* polylines)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        // Carriage returns and trailing blanks are removed because the values are compared as
        // whole strings: "VERTEX\r" would not equal "VERTEX".
        while (!l.empty() && (l.back() == '\r' || l.back() == ' '))
            l.pop_back();
        lines.push_back(l);
    }
    std::string entity, layer;
    // The step of two keeps codes and values in phase, and the bound drops a last code that has no
    // value line.
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        const int code = std::atoi(lines[i].c_str());
        const std::string& value = lines[i + 1];
        if (code == 0) {
            entity = value;
            if (entity == "POLYLINE")
                polylines->emplace_back();
            continue;
        }
        // The name (code 2) has to come before the colour (code 62) of the same entry, because the
        // colour is stored under the last name seen. In the header of the layer table the entity
        // is TABLE, so its own code 2 is not mistaken for a layer.
        if (entity == "LAYER" && code == 2) {
            layer = value;
        } else if (entity == "LAYER" && code == 62) {
            (*layers)[layer] = std::atoi(value.c_str());
        } else if (entity == "VERTEX" && code == 10 && !polylines->empty()) {
            // Code 10 adds a point with y set to 0 and the code 20 that follows fills in y, so x
            // must come first. The emptiness tests guard back() against a VERTEX that has no
            // polyline or no x before it.
            polylines->back().emplace_back(std::atof(value.c_str()), 0);
        } else if (entity == "VERTEX" && code == 20 && !polylines->empty() && !polylines->back().empty()) {
            polylines->back().back().y = std::atof(value.c_str());
        }
    }
}

// Fixture for the tests that draw or export. The colour table is set up once, before the first of
// them runs.
class WOSheetExportTest : public testing::Test {
protected:
    static void SetUpTestSuite() { SColorTable::Initialize(); }
};

}  // namespace

TEST_F(WOSheetExportTest, FontSizesAndNames)
{
    // From 100 to 2500 the argument grows 25 times but the size only 5 times, as a square root
    // does. A small value such as 24 still gets size 1, not 0.
    EXPECT_EQ(WOLabelFontSize(24), 1);
    EXPECT_EQ(WOLabelFontSize(100), 2);
    EXPECT_EQ(WOLabelFontSize(2500), 10);
    // Separators and colons would turn a label into a path, so each becomes a dash.
    EXPECT_EQ(WOSafeName("a/b:c\\d"), "a-b-c-d");
    // Each entry is a zero-based index, the count and the expected text. Numbers start at 1 and
    // are padded to the width of the count: index 0 of 1 gives "1", but index 0 of 10 gives "01".
    const std::tuple<int, int, const char*> numbers[] = {
        {0, 1, "1"}, {8, 9, "9"}, {0, 10, "01"}, {9, 10, "10"}, {11, 12, "12"}, {98, 99, "99"}, {99, 100, "100"}};
    for (const auto& [i, n, text] : numbers)
        EXPECT_EQ(WONumberText(i, n), text) << i << " of " << n;
    // Two dots would name the parent folder, so they may not come through unchanged.
    EXPECT_EQ(WOSafeName(".."), "-");
}

TEST_F(WOSheetExportTest, StackOfASphereOnSheets)
{
    SWOModel model;
    {
        std::vector<float> soup = MeshFixtures::Sphere(40, 20, 60);
        CMesh<float> mesh;
        ASSERT_TRUE(mesh.SetMesh(soup.data(), int(soup.size()), nullptr));
        model.TakeMesh(&mesh);
    }
    // The stack is assigned by hand, so DrawStack works on the sphere just loaded.
    model.stack = model.mesh;
    SWOSettings s;
    s.WO_METHOD = WO_Stack;
    s.WO_SHEET_W = 300;
    s.WO_SHEET_H = 200;
    s.WO_SHEET_T = 6;
    CNebFile doc;
    ASSERT_TRUE(DrawStack(s, &model, &doc, SWOReport()));
    const size_t count = model.m_sheetParts.size();
    ASSERT_GT(count, 10u);
    std::set<std::string> expected;
    for (const CPt3D<int>& id : model.m_sheetPartIds)
        expected.insert(SheetPartLabel(id));
    // The labels have to be unique, or the comparison with the written labels further down could
    // not tell a missing part from a repeated one.
    ASSERT_EQ(expected.size(), count);

    QOR::Test::TempFolder folder("wexlo-wo-sheet");
    const std::wstring out = folder.path.wstring();
    SWOExportResult result;
    int steps = 0;
    SWOProgress progress;
    // Counts the calls and returns true, which lets the export go on.
    progress.update = [&steps](int, int) { return ++steps, true; };
    ExportSheetMethod(s, &model, out, "Ball", progress, &result);
    EXPECT_TRUE(result.failed.empty()) << result.failed.front();
    EXPECT_TRUE(result.oversize.empty());
    // Above 30 parts there is one step for every ten parts, rounded up, otherwise one for each
    // part: 30 parts give 30 steps, 31 parts give 3 + 1 = 4.
    EXPECT_EQ(steps, count > 30 ? int(count / 10 + (count % 10 != 0)) : int(count));

    // Every part once, each inside its sheet, no two overlapping.
    const fs::path shpDir = folder.path / "Ball_Cut_SHP";
    std::vector<fs::path> sheets;
    // The test for a name that starts with Sheet_ leaves AllInOne out, which shows the sheets
    // together and would count every part twice.
    for (const auto& e : fs::directory_iterator(shpDir))
        if (e.path().filename().string().rfind("Sheet_", 0) == 0)
            sheets.push_back(e.path());
    ASSERT_GE(sheets.size(), 2u);
    // The batch lists the AllInOne drawing first and then one entry for each sheet.
    EXPECT_EQ(result.batch.GetCount(), int(sheets.size()) + 1);
    EXPECT_TRUE(result.batch.GetAt(0).ToStdString().find("AllInOne") != std::string::npos);
    // A multiset keeps repeated labels, so a part written on two sheets shows up in the size check
    // after the loop.
    std::multiset<std::string> seen;
    for (const fs::path& sheet : sheets) {
        SCOPED_TRACE(sheet.string());
        CDispMgr mgr;
        const std::vector<SSheetPart> parts = ReadSheetParts(sheet, &mgr);
        ASSERT_FALSE(parts.empty());
        for (size_t a = 0; a < parts.size(); ++a) {
            seen.insert(parts[a].label);
            const CRect<double> r = parts[a].ring.BoundingRect();
            EXPECT_GE(r.left, -1e-6);
            EXPECT_GE(r.top, -1e-6);
            EXPECT_LE(r.right, 300 + 1e-6);
            EXPECT_LE(r.bottom, 200 + 1e-6);
            // The 0.05 allowed here lets neighbours touch or reach into each other by rounding
            // without failing the test.
            for (size_t b = a + 1; b < parts.size(); ++b)
                EXPECT_FALSE(Overlap(parts[a].ring, parts[b].ring, 0.05)) << parts[a].label << " " << parts[b].label;
        }
    }
    // Equal sets show that no label is missing or foreign. The size check that follows shows that
    // none came twice.
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()), expected);
    EXPECT_EQ(seen.size(), count);

    // The drawings as other software reads them.
    const bool audit = QOR::Test::HaveTool(QOR::Test::kAuditProbe);
    for (const auto& e : fs::directory_iterator(folder.path / "Ball_Cut_DXF")) {
        SCOPED_TRACE(e.path().string());
        std::map<std::string, int> layers;
        std::vector<std::vector<CPt2D<double>>> polylines;
        ReadDXF(e.path(), &layers, &polylines);
        // Looking up a layer that was not read inserts it with colour 0, so a missing layer fails
        // these comparisons too.
        EXPECT_EQ(layers["0"], 255);
        EXPECT_EQ(layers["PART"], 3);
        EXPECT_EQ(layers["TEXT"], 2);
        EXPECT_EQ(layers["PLATE"], 4);
        // AllInOne places the sheets side by side, so the limits of a single sheet do not hold for
        // it.
        if (e.path().filename() != "AllInOne.dxf")
            for (const auto& poly : polylines) {
                // Valid outlines inside the sheet: no two edges of one rim cross.
                for (const CPt2D<double>& p : poly) {
                    EXPECT_GE(p.x, -1e-6);
                    EXPECT_LE(p.x, 300 + 1e-6);
                    EXPECT_GE(p.y, -1e-6);
                    EXPECT_LE(p.y, 200 + 1e-6);
                }
                const size_t n = poly.size();
                // Edge i joins point i to point i + 1. Starting j at i + 2 skips the next edge,
                // which shares a point with edge i, and the condition inside skips the pair of
                // first and last edge, which meet at point 0. For a rectangle this leaves the
                // pairs 0-2 and 1-3.
                for (size_t i = 0; i < n; ++i)
                    for (size_t j = i + 2; j < n; ++j) {
                        if (!(i == 0 && j + 1 == n)) {
                            ASSERT_FALSE(SegmentsCross(poly[i], poly[(i + 1) % n], poly[j], poly[(j + 1) % n], 0));
                        }
                    }
            }
        if (audit) {
            EXPECT_EQ(QOR::Test::AuditDXF(e.path()), 0);
        }
    }
    for (const auto& e : fs::directory_iterator(folder.path / "Ball_Cut_SVG")) {
        const std::string svg = QOR::Test::ReadBytes(e.path().wstring());
        if (e.path().filename() != "AllInOne.svg") {
            EXPECT_NE(svg.find("width=\"300mm\" height=\"200mm\""), std::string::npos) << e.path();
        }
        // The XML parser of Python exits with an error on a malformed file, which makes the result
        // of system() non-zero. The single quotes keep a path with spaces in one argument.
        const std::string command = "/usr/bin/python3 -c \"import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])\" '" +
                                    e.path().string() + "' > /dev/null 2>&1";
        if (audit) {
            EXPECT_EQ(std::system(command.c_str()), 0) << e.path();
        }
    }
    // Part files: closed solids.
    int stl = 0;
    const bool admesh = QOR::Test::HaveTool(QOR::Test::kAdmeshProbe);
    for (const auto& e : fs::directory_iterator(folder.path / "Ball_STL")) {
        const std::vector<float> t = StlTriangles(e.path());
        EXPECT_TRUE(scene_test::EdgesSharedTwice(t)) << e.path();
        // A positive signed volume means that the triangles are wound to face outward. A solid
        // turned inside out would pass the edge test alone.
        EXPECT_GT(scene_test::SignedVolume6(t), 0) << e.path();
        // The outside checker sees the first five files only, while the two checks above cover
        // every file.
        if (admesh && stl < 5) {
            EXPECT_TRUE(QOR::Test::CheckSTL(e.path()).Closed()) << e.path();
        }
        ++stl;
    }
    EXPECT_EQ(stl, int(count));
    // One assembly drawing per layer.
    int layersDrawn = 0;
    for (const auto& e : fs::directory_iterator(folder.path / "Ball_Asm_DXF")) {
        EXPECT_EQ(e.path().filename().string().rfind("Z_", 0), 0u);
        std::map<std::string, int> layers;
        std::vector<std::vector<CPt2D<double>>> polylines;
        ReadDXF(e.path(), &layers, &polylines);
        EXPECT_EQ(layers.size(), 4u);
        if (audit) {
            EXPECT_EQ(QOR::Test::AuditDXF(e.path()), 0) << e.path();
        }
        ++layersDrawn;
    }
    // The x of a part id is its layer, counted from 0, and the ids end with the highest layer, so
    // the last x plus one is the number of layers.
    EXPECT_EQ(layersDrawn, model.m_sheetPartIds.back().x + 1);
}

TEST_F(WOSheetExportTest, TenSheetsAnOversizePartAndAFailedFolder)
{
    SWOModel model;
    SWOSettings s;
    s.WO_METHOD = WO_Contour;
    s.WO_SHEET_W = 100;
    s.WO_SHEET_H = 50;
    std::vector<CRing2D<float>> parts;
    for (int i = 0; i < 10; ++i) {
        CRing2D<float> r;
        // At 90 by 40 on a sheet of 100 by 50, two such parts cannot share a sheet: side by side
        // they need 180, one above the other 80. Ten parts therefore take ten sheets.
        r.SetORim({{0, 0}, {90, 0}, {90, 40}, {0, 40}});
        parts.push_back(r);
    }
    CRing2D<float> big;
    // Larger than the sheet in both directions, so no turning makes it fit. It has to be reported
    // as oversize under its number 11 and still be drawn on a sheet of its own.
    big.SetORim({{0, 0}, {300, 0}, {300, 300}, {0, 300}});
    parts.push_back(big);
    QOR::Test::TempFolder folder("wexlo-wo-ten");
    SWOExportResult result;
    std::vector<CPt2D<double>> labelPos;
    // SaveSheet_Z gets its parts through a pointer it may write to, so every run starts from a
    // fresh copy.
    std::vector<CRing2D<float>> copy = parts;
    SaveSheet_Z(s, &model, folder.path.wstring(), "T", &copy, &labelPos, SWOProgress(), &result);
    ASSERT_EQ(result.oversize.size(), 1u);
    EXPECT_EQ(result.oversize[0], "11");
    EXPECT_TRUE(result.failed.empty());
    for (int i = 1; i <= 11; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Sheet_%02d.dxf", i);
        EXPECT_TRUE(fs::exists(folder.path / "T_Cut_DXF" / name)) << name;
    }
    EXPECT_FALSE(fs::exists(folder.path / "T_Cut_DXF" / "Sheet_12.dxf"));
    // 11 sheets: 4 columns and 3 rows.
    CDispMgr all;
    ASSERT_TRUE(OpenSHP((folder.path / "T_Cut_SHP" / "AllInOne.shp").wstring().c_str(), &all));
    // Sheets in AllInOne stand a tenth of a sheet apart: 4 columns and 3 gaps make 4.3 widths, 3
    // rows and 2 gaps make 3.2 heights.
    EXPECT_DOUBLE_EQ(all.GetCanvWidth(), 4.3 * 100);
    EXPECT_DOUBLE_EQ(all.GetCanvHeight(), 3.2 * 50);
    EXPECT_EQ(all.GetCount(), 11);
    // Eleven sheets and the AllInOne drawing.
    EXPECT_EQ(result.batch.GetCount(), 12);

    // A folder that cannot be made is reported, and so is every file that was not written.
    const fs::path file = folder.path / "plain.txt";
    QOR::Test::WriteBytes(file.wstring(), "x");
    SWOExportResult failed;
    copy = parts;
    SaveSheet_Z(s, &model, file.wstring(), "T", &copy, &labelPos, SWOProgress(), &failed);
    EXPECT_EQ(failed.failed.size(), 3u);
    EXPECT_EQ(failed.batch.GetCount(), 0);
    // A cancelled nesting still writes every part, each unplaced one on a sheet of its own.
    SWOExportResult cancelled;
    copy = parts;
    SWOProgress stop;
    // Refuses at the first question, so the nesting is stopped as early as it can be.
    stop.update = [](int, int) { return false; };
    QOR::Test::TempFolder other("wexlo-wo-stop");
    SaveSheet_Z(s, &model, other.path.wstring(), "T", &copy, &labelPos, stop, &cancelled);
    // After a cancel, an unplaced part is not known to be too large, so none is reported as
    // oversize, not even the 300 by 300 one.
    EXPECT_TRUE(cancelled.oversize.empty());
    EXPECT_EQ(cancelled.batch.GetCount(), 12);
}

// Every part is written as a closed solid: one whose hole touches its outline is parted there,
// one pinched to a point is written as its two pieces and named, and a part without area is
// reported as unwritten.
TEST_F(WOSheetExportTest, PartsThatMeetThemselvesAreWrittenClosed)
{
    SWOModel model;
    SWOSettings s;
    s.WO_SHEET_T = 3;
    CRing2D<float> touching(std::vector<CPt2D<float>>{{0, 0}, {40, 0}, {40, 30}, {0, 30}});
    // The corner (0, 10) of this hole lies on the left edge of the outline.
    touching.AddIRim(std::vector<CPt2D<float>>{{0, 10}, {10, 5}, {10, 15}});
    // The outline passes (10, 10) twice, so it is two triangles that meet in that point alone.
    const CRing2D<float> pinched(std::vector<CPt2D<float>>{{0, 0}, {10, 10}, {20, 0}, {20, 20}, {10, 10}, {0, 20}});
    // Three points on one line enclose no area, so there is no solid to write.
    const CRing2D<float> flat(std::vector<CPt2D<float>>{{0, 0}, {10, 0}, {20, 0}});
    QOR::Test::TempFolder folder("wexlo-wo-met");
    SWOExportResult result;
    // Messages written to the error stream during the call are caught and dropped, which keeps the
    // expected failure of the third part out of the test output.
    testing::internal::CaptureStderr();
    SaveRingSTL(s, model, folder.path.wstring(), "M", 2, {touching, pinched, flat}, "P", &result);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(result.pieces, std::vector<std::string>{"P2"});
    ASSERT_EQ(result.failed.size(), 1u);
    EXPECT_NE(result.failed[0].find("P3.stl"), std::string::npos);
    // The touching hole leaves one body, while the pinched outline falls into two bodies within
    // the same file.
    const int bodies[2] = {1, 2};
    for (int i = 0; i < 2; ++i) {
        const std::vector<float> tri = StlTriangles(folder.path / "M_STL" / ("P" + std::to_string(i + 1) + ".stl"));
        const solid_audit::SAudit a = solid_audit::Audit(tri);
        EXPECT_TRUE(a.Closed() && a.Clean() && a.Outward()) << a.Describe();
        EXPECT_EQ(a.Bodies(), bodies[i]) << a.Describe();
    }
}

TEST_F(WOSheetExportTest, PlatesWithNeighbourNumbers)
{
    SWOModel model;
    {
        std::vector<float> soup = MeshFixtures::Box(0, 0, 0, 100, 80, 60);
        CMesh<float> mesh;
        ASSERT_TRUE(mesh.SetMesh(soup.data(), int(soup.size()), nullptr));
        model.TakeMesh(&mesh);
    }
    // The plates are computed from the mesh first. DrawPlate then lays them out, and the export
    // reads what both left in the model.
    ASSERT_TRUE(CalcPlateMesh(&model, true, SWOReport()));
    SWOSettings s;
    s.WO_METHOD = WO_Plate;
    CNebFile doc;
    ASSERT_TRUE(DrawPlate(s, &model, &doc, SWOReport()));
    QOR::Test::TempFolder folder("wexlo-wo-plate");
    SWOExportResult result;
    ExportSheetMethod(s, &model, folder.path.wstring(), "Box", SWOProgress(), &result);
    EXPECT_TRUE(result.failed.empty());
    // The flat shared edges keep their lengths.
    ASSERT_EQ(model.m_plateEdges2D.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        ASSERT_EQ(model.m_plateEdges2D[i].size(), model.m_plateEdges[i].size());
        for (size_t k = 0; k < model.m_plateEdges[i].size(); ++k) {
            const CLine3D<float>& e = model.m_plateEdges[i][k];
            const double len3 = std::sqrt(double((e.end - e.start).NormSq()));
            EXPECT_NEAR(model.m_plateEdges2D[i][k].Length(), len3, 1e-3);
        }
    }
    int stl = 0;
    for (const auto& e : fs::directory_iterator(folder.path / "Box_STL")) {
        EXPECT_TRUE(scene_test::EdgesSharedTwice(StlTriangles(e.path()))) << e.path();
        ++stl;
    }
    EXPECT_EQ(stl, 6);
    // Each plate carries its number and the numbers of its four neighbours.
    int groups = 0;
    for (const auto& e : fs::directory_iterator(folder.path / "Box_Cut_SHP")) {
        if (e.path().filename() == "AllInOne.shp")
            continue;
        CDispMgr mgr;
        ASSERT_TRUE(OpenSHP(e.path().wstring().c_str(), &mgr));
        for (int i = 0; i < mgr.GetCount(); ++i) {
            const CGroupDisp* g = dynamic_cast<const CGroupDisp*>(mgr.GetPtr(i));
            ASSERT_TRUE(g);
            int texts = 0;
            for (const CShape* m : g->Members())
                texts += dynamic_cast<const CTextDisp*>(m) != nullptr;
            // Every face of a box borders four others, so a plate carries its own number and four
            // more.
            EXPECT_EQ(texts, 5);
            ++groups;
        }
    }
    EXPECT_EQ(groups, 6);
}

// Contour frames whose hole reaches beyond their outline (rims that cross, as sections of a model
// of many overlapping shells give them) are drawn where the nester put the box of all their rims:
// every rim on the sheet, and no two parts sharing material.
TEST_F(WOSheetExportTest, ContourHolesBeyondTheOutlineStayInPlace)
{
    SWOModel model;
    SWOSettings s;
    s.WO_METHOD = WO_Contour;
    s.WO_SHEET_W = 100;
    s.WO_SHEET_H = 50;
    std::vector<CRing2D<float>> parts;
    for (int i = 0; i < 16; ++i) {
        CRing2D<float> r(std::vector<CPt2D<float>>{{0, 0}, {10, 0}, {5, 9}});
        // The hole spans x from -6 to 2 while the outline starts at 0. The box of both rims is 16
        // wide, and a part placed by its outline alone could reach 6 beyond the left edge of the
        // sheet.
        r.AddIRim(std::vector<CPt2D<float>>{{-6, 2}, {2, 3}, {-6, 4}});
        parts.push_back(r);
    }
    QOR::Test::TempFolder folder("wexlo-wo-beyond");
    SWOExportResult result;
    std::vector<CPt2D<double>> labelPos;
    SaveSheet_Z(s, &model, folder.path.wstring(), "C", &parts, &labelPos, SWOProgress(), &result);
    EXPECT_TRUE(result.oversize.empty());
    int found = 0;
    for (const auto& e : fs::directory_iterator(folder.path / "C_Cut_SHP")) {
        if (e.path().filename() == "AllInOne.shp")
            continue;
        CDispMgr mgr;
        ASSERT_TRUE(OpenSHP(e.path().wstring().c_str(), &mgr));
        std::vector<solid_audit::SPart2D> placed;
        for (int i = 0; i < mgr.GetCount(); ++i) {
            const CGroupDisp* g = dynamic_cast<const CGroupDisp*>(mgr.GetPtr(i));
            ASSERT_NE(g, nullptr);
            placed.emplace_back();
            for (const CShape* m : g->Members())
                if (const CPolyDisp* poly = dynamic_cast<const CPolyDisp*>(m); poly && m->GetLayer() == 1) {
                    placed.back().emplace_back();
                    for (const CPt2D<double>& q : poly->GetPolygon().VtxVec()) {
                        EXPECT_TRUE(q.x >= 0 && q.y >= 0 && q.x <= 100 && q.y <= 50) << q.x << " " << q.y;
                        placed.back().back().push_back({q.x, q.y});
                    }
                }
            EXPECT_EQ(placed.back().size(), 2u);
        }
        found += int(placed.size());
        // The shared area is measured instead of looking for crossing rims, because the rims of a
        // single part cross here already.
        for (size_t a = 0; a < placed.size(); ++a)
            for (size_t b = a + 1; b < placed.size(); ++b)
                EXPECT_LT(solid_audit::SharedArea(placed[a], placed[b]), 1e-3) << e.path().filename() << " " << a << " " << b;
    }
    // The total shows that no part was dropped, which the checks of the loop alone would not
    // notice.
    EXPECT_EQ(found, 16);
}

TEST_F(WOSheetExportTest, HashSheetsOfBothKinds)
{
    SWOModel model;
    {
        std::vector<float> soup = MeshFixtures::Sphere(32, 16, 40);
        CMesh<float> mesh;
        ASSERT_TRUE(mesh.SetMesh(soup.data(), int(soup.size()), nullptr));
        model.TakeMesh(&mesh);
    }
    model.hash = model.mesh;
    SWOSettings s;
    s.WO_METHOD = WO_Hash;
    s.WO_X_LAYER = 3;
    s.WO_Z_LAYER = 3;
    CNebFile doc;
    ASSERT_TRUE(DrawHash(s, &model, &doc, SWOReport()));
    // The labels of both directions go into one set, told apart by X and Z, since the export
    // writes both kinds into the same folders.
    std::set<std::string> expected;
    for (const CPt3D<int>& id : model.m_xSheetPartIds)
        expected.insert(SheetPartLabel(id, "X"));
    for (const CPt3D<int>& id : model.m_sheetPartIds)
        expected.insert(SheetPartLabel(id, "Z"));
    QOR::Test::TempFolder folder("wexlo-wo-hash");
    SWOExportResult result;
    ExportSheetMethod(s, &model, folder.path.wstring(), "H", SWOProgress(), &result);
    EXPECT_TRUE(result.failed.empty());
    std::set<std::string> files, labels;
    for (const auto& e : fs::directory_iterator(folder.path / "H_STL"))
        files.insert(e.path().stem().string());
    EXPECT_EQ(files, expected);
    for (const auto& e : fs::directory_iterator(folder.path / "H_Cut_SHP")) {
        if (e.path().filename() == "AllInOne.shp")
            continue;
        CDispMgr mgr;
        const std::vector<SSheetPart> parts = ReadSheetParts(e.path(), &mgr);
        for (size_t a = 0; a < parts.size(); ++a) {
            labels.insert(parts[a].label);
            const CRect<double> r = parts[a].ring.BoundingRect();
            // The test sets no sheet size, so 800 by 400 rests on the defaults of SWOSettings.
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= 800 && r.bottom <= 400) << parts[a].label;
            for (size_t b = a + 1; b < parts.size(); ++b)
                EXPECT_FALSE(Overlap(parts[a].ring, parts[b].ring, 0.05)) << parts[a].label << " " << parts[b].label;
        }
    }
    EXPECT_EQ(labels, expected);
}

TEST_F(WOSheetExportTest, NeighbourNumberSizes)
{
    SWOModel model;
    SWOSettings s;
    // Three edges of length 12, 2 and 100 on plate 0, each with the neighbour at the same position
    // in m_plateNeighbours.
    model.m_plateEdges2D = {{CLine2D<float>(0, 0, 12, 0), CLine2D<float>(0, 100, 2, 100), CLine2D<float>(100, 0, 100, 100)}};
    model.m_plateNeighbours = {{9, 9, 2}};
    CRing2D<float> outline;
    outline.SetORim({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    CGroupDisp group;
    SaveNeiFidx(s, model, 0, SFontInfo(10, 70, 90, 400, "Times New Roman"), outline, &group);
    ASSERT_EQ(group.GetCount(), 3);
    // The size follows the length of the edge within limits: 12 gives 3, the short edge of 2 still
    // gives 1, and 100 stops at 5, half of the 10 passed in.
    const int sizes[3] = {3, 1, 5};
    // Neighbours are stored from 0 and shown from 1, so 9 reads "10" and 2 reads "3".
    const char* texts[3] = {"10", "10", "3"};
    for (int k = 0; k < 3; ++k) {
        const CTextDisp* t = dynamic_cast<const CTextDisp*>(group.GetPtr(k));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->GetFontInfo().nPointSize, sizes[k]);
        EXPECT_EQ(t->GetText().utf8_string(), texts[k]);
        EXPECT_EQ(t->GetLayer(), 2);
        // Beside its edge, on the plate.
        EXPECT_EQ(outline.PtIn(CPt2D<float>(float(t->GetRefPos().x), float(t->GetRefPos().y))), 1) << k;
    }
    // A plate without shared edges gets no numbers.
    model.m_plateEdges2D = {{}};
    CGroupDisp none;
    SaveNeiFidx(s, model, 0, SFontInfo(10, 70, 90, 400, "Times New Roman"), outline, &none);
    EXPECT_EQ(none.GetCount(), 0);
}

// The plate export of a model of many plates shows every stage on one progress bar (laying the
// plates flat, their solids, the nesting, the drawings) with one maximum, and stops where the
// user cancels: nothing more is written or asked, and a note says the export was cancelled.
TEST_F(WOSheetExportTest, PlateExportStepsEveryStageAndStopsWhereCancelled)
{
    SWOModel model;
    {
        std::vector<float> soup;
        for (int k = 0; k < 6; ++k) {
            // Each box is 20 + k wide and starts 40 after the one before, so at least 15 stays
            // free between them and they remain separate bodies. Six boxes with six faces each
            // give the 36 plates asserted below.
            const std::vector<float> box = MeshFixtures::Box(40.0f * k, 0, 0, 40.0f * k + 20 + k, 25, 15);
            soup.insert(soup.end(), box.begin(), box.end());
        }
        CMesh<float> mesh;
        ASSERT_TRUE(mesh.SetMesh(soup.data(), int(soup.size()), nullptr));
        model.TakeMesh(&mesh);
    }
    ASSERT_TRUE(CalcPlateMesh(&model, true, SWOReport()));
    SWOSettings s;
    s.WO_METHOD = WO_Plate;
    CNebFile doc;
    ASSERT_TRUE(DrawPlate(s, &model, &doc, SWOReport()));
    ASSERT_EQ(model.m_plates.size(), 36u);
    // Each of the four stages takes 36 / 10 + 1 = 4 steps, so the bar ends at 16.
    const int count = 36 / 10 + 1, total = 4 * count;
    auto files = [](const fs::path& dir) {
        int n = 0;
        std::error_code ec;
        // The error code makes a missing folder count as zero files instead of throwing. A
        // cancelled run may never have created the folder.
        for (const auto& e : fs::directory_iterator(dir, ec))
            n += e.is_regular_file();
        return n;
    };
    // cancelAt is the first progress value that is answered with a cancel, and stl is the number
    // of solids that must exist afterwards.
    struct Case { const char* stage; int cancelAt; int stl; };
    // The stages begin at 0, 4, 8 and 12. A cancel at 4 comes before any solid is written, while
    // one at 8 or 12 leaves all 36. The first case waits for 17, beyond the maximum, so it runs to
    // the end.
    const Case cases[] = {{"none", total + 1, 36}, {"laying flat", 0, 0}, {"solids", count, 0},
                          {"nesting", 2 * count, 36}, {"drawings", 3 * count, 36}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        QOR::Test::TempFolder folder("wexlo-wo-plate-progress");
        std::vector<std::pair<int, int>> calls;
        bool asked = false;
        SWOProgress progress;
        progress.update = [&](int value, int maximum) {
            EXPECT_FALSE(asked) << "asked again after the cancel";
            calls.emplace_back(value, maximum);
            // Once the answer was no, asked stays true, and any further call fails the expectation
            // above.
            asked = value >= c.cancelAt;
            return !asked;
        };
        SWOExportResult result;
        ExportSheetMethod(s, &model, folder.path.wstring(), "Boxes", progress, &result);
        ASSERT_FALSE(calls.empty());
        for (size_t k = 0; k < calls.size(); ++k) {
            EXPECT_EQ(calls[k].second, total);
            if (k > 0) {
                // Equal values may follow each other, but the bar must not run backwards when one
                // stage hands over to the next.
                EXPECT_GE(calls[k].first, calls[k - 1].first);
            }
        }
        EXPECT_EQ(files(folder.path / "Boxes_STL"), c.stl);
        const bool cancelled = c.cancelAt <= total;
        EXPECT_EQ(result.cancelled, cancelled);
        // Sheets appear only in the run that is not cancelled. Even a cancel at the first step of
        // the drawings leaves no sheet file.
        EXPECT_EQ(files(folder.path / "Boxes_Cut_SHP") > 0, !cancelled);
        EXPECT_EQ(std::count(result.notes.begin(), result.notes.end(),
                             std::string("The export was cancelled: the files written so far are kept.")),
                  cancelled ? 1 : 0);
        if (!cancelled) {
            EXPECT_GE(calls.back().first, 3 * count);   // the drawings were shown
        }
    }
}

// A part pinched at a neck narrower than the spikes leaves, beside its body, a piece narrower
// than that on average: no part a laser leaves, only a slit, so the cut holds the body alone
// (a hash sheet's section of a thin blade, in mm, a few microns wide at its foot). Pieces of
// width stay apart, and a part that is nothing but a narrow strip is kept.
TEST(WOSheetExport, CutRegionsLeaveOutSlitsBesideTheBody)
{
    struct Case {
        const char* name;
        std::vector<CPt2D<float>> outline;
        size_t regions;
        double lo, hi;   // the largest region's area
    };
    const Case cases[] = {
        {"blade pinched near its tip",
         {{1.15234399f, 0.9100191f}, {1.15234399f, 0.717100978f}, {1.15234399f, 0.553553164f},
          {1.15234399f, 0.402455002f}, {1.15234399f, 0.251356542f}, {1.15234399f, 0.0878083706f},
          {1.15234399f, 0.0807216167f}, {1.15086079f, 0.0807216167f}, {1.12257719f, 0.919278383f},
          {1.15234399f, 0.919278383f}},
         1, 0.0099, 0.0100},
        {"lobes pinched", {{0, 0}, {10, 0}, {10, 5}, {15, 0}, {15, 10}, {10, 5}, {10, 10}, {0, 10}}, 2, 99.99, 100.01},
        {"strip alone", {{0, 0}, {10, 0}, {10, 0.003f}, {0, 0.003f}}, 1, 0.0299, 0.0301},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CRing2D<float>> regions = WOCutRegions(CRing2D<float>(c.outline));
        ASSERT_EQ(regions.size(), c.regions);
        double largest = 0;
        for (const CRing2D<float>& r : regions)
            largest = std::max(largest, r.Area());
        EXPECT_GE(largest, c.lo);
        EXPECT_LE(largest, c.hi);
    }
}

// A part whose outline crosses itself falls into several regions when cut; the nester takes the
// cells of the regions drawn, so that small parts set beside it never lie on their material
// (under the even-odd rule of its outline the middle of a star, wound twice, is empty room).
TEST_F(WOSheetExportTest, PartsCutIntoRegionsTakeTheRoomTheirRegionsFill)
{
    // A square lobe pinched at (10, 5) to a five-pointed star drawn in one stroke about (30, 5).
    auto starLobes = [](double R) {
        std::vector<CPt2D<float>> rim = {{0, 0}, {10, 0}};
        // Steps of 144 degrees visit every second corner of a pentagon, which draws the star in
        // one stroke. The first angle is half a turn, so the first point is (10, 5), and adding
        // that point again after the loop closes the star at the pinch.
        for (int k = 0; k < 5; ++k) {
            const double a = M_PI + k * 4 * M_PI / 5;
            rim.emplace_back(float(10 + R + R * std::cos(a)), float(5 + R * std::sin(a)));
        }
        rim.emplace_back(10.f, 5.f);
        rim.emplace_back(10.f, 10.f);
        rim.emplace_back(0.f, 10.f);
        return CRing2D<float>(rim);
    };
    struct Case {
        const char* name;
        int method;
        double R;
    };
    // With R 30 the part measures about 64 by 57 and still fits the sheet of 120 by 80, so nothing
    // may be reported as oversize.
    const Case cases[] = {{"stack, star 20", WO_Stack, 20}, {"stack, star 30", WO_Stack, 30}, {"hash, star 20", WO_Hash, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CRing2D<float> star = starLobes(c.R);
        // Makes sure that the outline really falls apart when cut. With a single region the case
        // would not test what it is meant to.
        ASSERT_GT(WOCutRegions(star).size(), 1u);
        SWOModel model;
        SWOSettings s;
        s.WO_METHOD = c.method;
        s.WO_SHEET_W = 120;
        s.WO_SHEET_H = 80;
        std::vector<CRing2D<float>> parts = {star};
        // Squares of 4 by 4 are small enough to be set into the gaps around the star, where a
        // wrong idea of its room would show as shared area.
        for (int i = 0; i < 12; ++i)
            parts.emplace_back(std::vector<CPt2D<float>>{{0, 0}, {4, 0}, {4, 4}, {0, 4}});
        // The hash export also works with the lists in the model. With no X parts there, the 13
        // parts passed in are the model's Z parts.
        if (c.method == WO_Hash) {
            model.m_sheetParts = parts;
            model.m_xSheetParts.clear();
        }
        QOR::Test::TempFolder folder("wexlo-wo-regions");
        SWOExportResult result;
        std::vector<CPt2D<double>> labelPos;
        if (c.method == WO_Hash)
            SaveSheet_XZ(s, &model, folder.path.wstring(), "R", &parts, &labelPos, SWOProgress(), &result);
        else
            SaveSheet_Z(s, &model, folder.path.wstring(), "R", &parts, &labelPos, SWOProgress(), &result);
        EXPECT_TRUE(result.oversize.empty());
        int groups = 0;
        for (const auto& e : fs::directory_iterator(folder.path / "R_Cut_SHP")) {
            if (e.path().filename() == "AllInOne.shp")
                continue;
            CDispMgr mgr;
            ASSERT_TRUE(OpenSHP(e.path().wstring().c_str(), &mgr));
            // Every group's drawn regions, each an outline and its holes.
            std::vector<std::vector<solid_audit::SPart2D>> drawn;
            // The nesting is group, region, rim, point: one group may hold several rings, because
            // a part is drawn as the regions it was cut into.
            for (int i = 0; i < mgr.GetCount(); ++i) {
                const CGroupDisp* g = dynamic_cast<const CGroupDisp*>(mgr.GetPtr(i));
                ASSERT_NE(g, nullptr);
                drawn.emplace_back();
                for (const CShape* m : g->Members()) {
                    const CRingDisp* ring = dynamic_cast<const CRingDisp*>(m);
                    if (!ring || m->GetLayer() != 1)
                        continue;
                    // A region starts with one rim, its outline, and the holes are added behind
                    // it.
                    solid_audit::SPart2D region(1);
                    for (const CPt2D<double>& q : ring->GetRing().ORim())
                        region[0].push_back({q.x, q.y});
                    for (int h = 0; h < ring->GetRing().CountIRim(); ++h) {
                        region.emplace_back();
                        for (const CPt2D<double>& q : ring->GetRing().IRim(h))
                            region.back().push_back({q.x, q.y});
                    }
                    drawn.back().push_back(region);
                }
            }
            groups += int(drawn.size());
            // Regions are compared between different groups only. Those of one part belong
            // together and are not tested against each other.
            for (size_t a = 0; a < drawn.size(); ++a)
                for (size_t b = a + 1; b < drawn.size(); ++b)
                    for (const solid_audit::SPart2D& ra : drawn[a])
                        for (const solid_audit::SPart2D& rb : drawn[b])
                            EXPECT_LT(solid_audit::SharedArea(ra, rb), 1e-3) << e.path().filename() << " parts " << a << " " << b;
        }
        // The star and its twelve squares, counted over the sheets without AllInOne. The star
        // counts once, however many regions it has.
        EXPECT_EQ(groups, 13);
    }
}
