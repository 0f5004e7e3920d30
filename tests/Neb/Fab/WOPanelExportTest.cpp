// The fabrication panel's preview frame and export without a window: the axis limits of the
// wave, each method's folder of parts with its assembly file and readme, the folder names.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Figure/NebFile.h"
#include "Foundation/ColorTable.h"
#include "Foundation/ExternalTools.h"
#include "Foundation/Report.h"
#include "Foundation/TempFiles.h"
#include "Mesh/MeshFixtures.h"
#include "Mesh/StlFile.h"
#include "Neb/Fab/WOPanelLogic.h"
#include "Scene/MeshCheck.h"

using namespace QOR;
namespace fs = std::filesystem;

namespace {

// ASSERT_TRUE leaves only this helper when the mesh is refused; the calling test goes on, with a
// model that was given no mesh. The mesh is a local, so the model must not depend on it after
// TakeMesh.
void WOLoadModel(SWOModel* model, const std::vector<float>& t)
{
    CMesh<float> mesh;
    ASSERT_TRUE(mesh.SetMesh(t.data(), int(t.size()), nullptr));
    model->TakeMesh(&mesh);
}

// Every file below folder, as paths relative to it.
std::set<std::string> WOFilesUnder(const fs::path& folder)
{
    // Only regular files are collected, so an empty subfolder leaves no trace in the set. The
    // paths stay relative so that prefixes such as "a-b-c_STL/" can be matched from the start.
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.insert(fs::relative(entry.path(), folder).string());
    return files;
}

// The length is tested before the suffix is compared; for a name shorter than the suffix the
// subtraction would wrap around and compare would throw. An empty suffix accepts any file with the
// prefix, which the checks for absent files use.
bool WOHasFile(const std::set<std::string>& files, const std::string& prefix, const std::string& suffix)
{
    for (const std::string& f : files)
        if (f.rfind(prefix, 0) == 0 && f.size() >= suffix.size() && f.compare(f.size() - suffix.size(), suffix.size(), suffix) == 0)
            return true;
    return false;
}

// A depth image of a square in the middle of the view (identity matrices).
bool WORenderSquare(CImg2D<unsigned short>* depth, SWOView* view)
{
    // Stands in for the window's renderer as the export's render hook. Pixels 51 to 149 in both
    // directions get depth 30000, nearer than the 65535 around them.
    const int w = 200, h = 200;
    depth->Alloc(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            depth->Ptr()[y * w + x] = (x > 50 && x < 150 && y > 50 && y < 150) ? 30000 : 65535;
    *view = SWOView{};
    // Steps of 5 through a 4 x 4 matrix hit the entries 0, 5, 10 and 15, its diagonal. With the
    // view value-initialised before, both matrices become the identity.
    for (int k = 0; k < 4; ++k)
        view->mv[k * 5] = view->pj[k * 5] = 1;
    view->vp[2] = float(w);
    view->vp[3] = float(h);
    return true;
}

}  // namespace

TEST(WOPanelPreview, WaveGetsFixedLimitsAroundTheScaledBoxTheOthersAutomatic)
{
    SWOModel model;
    WOLoadModel(&model, MeshFixtures::Box(0, 0, 0, 100, 40, 20));
    CNebFile doc;
    SWOSettings s;
    s.WO_METHOD = WO_Wave;
    // The order matters: the method is prepared on the model, the preview is drawn into the
    // document, and WOFinishDocument sets the limits and display flags last.
    WOPrepareMethod(s, &model, {});
    EXPECT_TRUE(WODrawPreview(s, &model, &doc, {}).drawn);
    WOFinishDocument(s, model, &doc);
    // Each range is the box widened by 0.3 of its extent on both sides: 100 gives -30 to 130. The
    // second axis carries the box's 20 and the third its 40, so the document's axes take the
    // model's Y and Z in swapped order.
    const float expected[3][2] = {{-30, 130}, {-6, 26}, {-12, 52}};
    for (int a = 0; a < 3; ++a) {
        float lo = 0, hi = 0;
        doc.GetLimits(a, &lo, &hi);
        EXPECT_FALSE(doc.IsAutoLimitEnabled(a));
        EXPECT_FLOAT_EQ(lo, expected[a][0]) << a;
        EXPECT_FLOAT_EQ(hi, expected[a][1]) << a;
    }
    EXPECT_FALSE(doc.GetSharedInfo().bOrthoProj);
    EXPECT_TRUE(doc.GetSharedInfo().bAxis);

    // Null: the model at the model scale, white without edges; automatic limits again.
    s.WO_METHOD = WO_Null;
    // The same document is used again, so this also checks that the wave's fixed limits and
    // earlier content do not survive: one object is left and every axis is automatic.
    model.modelScale = 2;
    EXPECT_TRUE(WODrawPreview(s, &model, &doc, {}).drawn);
    WOFinishDocument(s, model, &doc);
    ASSERT_EQ(doc.NebCount(), 1);
    for (int a = 0; a < 3; ++a)
        EXPECT_TRUE(doc.IsAutoLimitEnabled(a));
    EXPECT_EQ(doc.GetSurfColorTable(), -1);
    EXPECT_FALSE(doc.IsEdgeEnabled());
    s.WO_METHOD = WO_Wireframe;
    // Only the finishing step runs again here, without a new preview, which shows that hiding the
    // axis depends on the method in the settings.
    WOFinishDocument(s, model, &doc);
    EXPECT_FALSE(doc.GetSharedInfo().bAxis);
}

class WOPanelExportAll : public testing::Test {
protected:
    // Runs once before the first test of the suite; the tables are static, so one call serves all
    // its tests.
    static void SetUpTestSuite() { SColorTable::Initialize(); }
};

TEST_F(WOPanelExportAll, EachMethodWritesItsFolderWithAssemblyAndReadme)
{
    QOR::Test::TempFolder dir("wexlo_fab");
    ASSERT_TRUE(dir.Ok());
    // The tools are looked for once, ahead of the loop. When one is absent its extra checks are
    // left out and the test still runs the rest.
    const bool admesh = QOR::Test::HaveTool(QOR::Test::kAdmeshProbe);
    const bool audit = QOR::Test::HaveTool(QOR::Test::kAuditProbe);
    // One export and what its folder must and must not hold. The entry in files is matched by
    // beginning and end, because the sheet and part numbers in between depend on the result.
    struct Case {
        int method;
        bool wire2D;
        std::vector<std::pair<std::string, std::string>> files;   // prefix and suffix of a file
        std::vector<std::string> absent;                          // prefixes of files not written
    };
    const std::string t = "a-b-c";   // the title "a:b/c" as file names take it
    // Methods that cut sheets list a "_Cut_DXF" folder, and the others name their solids or
    // drawing directly. The 3D wireframe expects no drawing of either kind, because its wires are
    // removed before the export.
    const Case cases[] = {
        {WO_Contour, true, {{t + "_Cut_DXF/Sheet_", ".dxf"}}, {t + "_STL"}},
        {WO_Stack, true, {{t + "_STL/1.", ".stl"}, {t + "_Cut_DXF/Sheet_", ".dxf"}}, {t + "_STL/X", t + "_STL/Z"}},
        {WO_Hash, true, {{t + "_STL/X", ".stl"}, {t + "_STL/Z", ".stl"}, {t + "_Cut_DXF/Sheet_", ".dxf"}}, {}},
        {WO_Plate, true, {{t + "_STL/", ".stl"}, {t + "_Cut_DXF/Sheet_", ".dxf"}}, {}},
        {WO_Relief, true, {{"Relief", ".stl"}}, {}},
        {WO_Module, true, {{t + "_Print/", ".stl"}, {t + "_Sequence", ".txt"}}, {}},
        {WO_Spin, true, {{"Spin", ".stl"}}, {}},
        {WO_Spring, true, {{"Spring", ".stl"}}, {}},
        {WO_Wave, true, {{t + "_Wave", ".stl"}}, {}},
        {WO_Wireframe, true, {{t + "_WF2D", ".dxf"}}, {t + "_WF3D"}},
        {WO_Wireframe, false, {}, {t + "_WF2D", t + "_WF3D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.method) + (c.wire2D ? "" : " 3D"));
        SWOSettings s;
        s.WO_METHOD = c.method;
        s.WO_WF2D = c.wire2D;
        s.WO_X_LAYER = s.WO_Y_LAYER = s.WO_Z_LAYER = 3;
        s.WO_PRINTER_X = s.WO_PRINTER_Y = s.WO_PRINTER_Z = 35;
        s.WO_PARTNO = false;
        s.WO_SHEET_W = 200;
        s.WO_SHEET_H = 150;
        SWOModel model;
        // The sheet methods cut a box, the others shape a ball.
        if (c.method <= WO_Plate)
            WOLoadModel(&model, MeshFixtures::Box(10, 20, 30, 70, 60, 50));
        else
            WOLoadModel(&model, MeshFixtures::Sphere(32, 16, 25));
        CNebFile doc;
        WOPrepareMethod(s, &model, {});
        WODrawPreview(s, &model, &doc, {});
        // The 3D wireframe's voxel sculpture takes long: its routing is shown without wires,
        // whose failure names the 3D file.
        if (c.method == WO_Wireframe && !c.wire2D)
            model.wires.clear();
        WOFinishDocument(s, model, &doc);

        // The raw title, with its colon and slash, goes to both the folder name and the export.
        // The file names must come out with hyphens instead; a slash kept as it is would point
        // into another folder.
        const std::string name = WOExportFolderName("a:b/c", c.method, c.wire2D, 14, 5, 9);
        const fs::path folder = MakeWOExportFolder(dir.path.wstring(), name);
        ASSERT_FALSE(folder.empty());
        SWOExportHooks hooks;
        // The hook holds a reference to doc and is called during WOExportParts, so doc has to
        // outlive that call. It saves the document as WOFinishDocument left it.
        hooks.saveAssembly = [&doc](const std::wstring& path) { return doc.Save(path.c_str()); };
        hooks.render = WORenderSquare;
        SWOExported out;
        WOExportParts(&s, &model, &doc, folder.wstring(), "a:b/c", hooks, &out);
        const std::set<std::string> files = WOFilesUnder(folder);
        for (const auto& [prefix, suffix] : c.files)
            EXPECT_TRUE(WOHasFile(files, prefix, suffix)) << prefix << "*" << suffix;
        for (const std::string& prefix : c.absent)
            EXPECT_FALSE(WOHasFile(files, prefix, "")) << prefix;
        // Assembly and readme are required for every case, also for the 3D wireframe that yields
        // no parts.
        EXPECT_TRUE(files.count(t + "_Asm3D.nbs"));
        EXPECT_TRUE(files.count(t + "_Readme.txt"));
        // This comparison relies on the sheet methods having the lowest method numbers, up to
        // WO_Plate. WO_Null would satisfy it too but is not in the table.
        EXPECT_EQ(out.sheets, c.method <= WO_Plate);
        EXPECT_EQ(out.hasDrawing, c.method == WO_Wireframe && c.wire2D);
        EXPECT_TRUE(out.wireSolid.empty());
        if (out.sheets) {
            EXPECT_GT(out.result.batch.GetCount(), 0);
        }
        // The message is evaluated only when the expectation fails, that is when the list holds
        // something, so front() is not called on an empty list.
        EXPECT_TRUE(out.result.failed.empty()) << out.result.failed.front();
        if (c.method == WO_Wireframe && !c.wire2D) {
            // The whole list is compared, so a second note would fail the test just as a different
            // text would.
            EXPECT_EQ(out.result.notes, std::vector<std::string>{"Failed to generate 3D wireframe."});
        }


        CNebFile reopened;
        EXPECT_TRUE(reopened.Open((folder / (t + "_Asm3D.nbs")).wstring().c_str()));
        for (const std::string& f : files) {
            const fs::path path = folder / f;
            // Each solid must be a closed surface, with every edge used by exactly two triangles.
            // Where admesh is installed it gives a second, independent answer on the same file.
            if (path.extension() == ".stl") {
                std::vector<float> tri;
                ASSERT_TRUE(ReadSTL(path.wstring().c_str(), &tri)) << f;
                EXPECT_TRUE(scene_test::EdgesSharedTwice(tri)) << f;
                if (admesh) {
                    EXPECT_TRUE(QOR::Test::CheckSTL(path).Closed()) << f;
                }
            }
            // Only the first sheet of a method goes to the audit, along with the 2D wireframe
            // drawing.
            if (audit && (f.find("_Cut_DXF/Sheet_1.dxf") != std::string::npos || f.find("_WF2D.dxf") != std::string::npos)) {
                EXPECT_EQ(QOR::Test::AuditDXF(path), 0) << f;
            }
        }
    }
}

TEST(WOPanelExport, PlateWithoutPartsStillWritesAssemblyAndReadmeNullNothing)
{
    QOR::Test::TempFolder dir("wexlo_fab");
    ASSERT_TRUE(dir.Ok());
    SWOSettings s;
    s.WO_METHOD = WO_Plate;
    SWOModel model;
    WOLoadModel(&model, MeshFixtures::Box(0, 0, 0, 10, 10, 10));
    CNebFile doc;
    // WOPrepareMethod is not called, so the plate method has no parts to export. The document gets
    // the plain mesh instead, which gives the assembly file something to hold.
    WOShowMesh(model.mesh, 1, &doc);
    SWOExportHooks hooks;
    hooks.saveAssembly = [&doc](const std::wstring& path) { return doc.Save(path.c_str()); };
    SWOExported out;
    WOExportParts(&s, &model, &doc, dir.path.wstring(), "empty", hooks, &out);
    EXPECT_TRUE(fs::exists(dir.Path("empty_Readme.txt")));
    EXPECT_FALSE(out.assembly.empty());
    EXPECT_FALSE(out.readme.empty());
    const std::string summary = WOExportSummary(dir.path.wstring(), out);
    EXPECT_NE(summary.find("empty_Asm3D.nbs"), std::string::npos);
    EXPECT_NE(summary.find("empty_Readme.txt"), std::string::npos);

    s.WO_METHOD = WO_Null;
    // A second, empty folder is needed, since the first one already holds files that would hide
    // whether the Null method writes any. The hooks are passed again, so the document could be
    // saved if the export asked for it.
    QOR::Test::TempFolder none("wexlo_fab");
    SWOExported nothing;
    WOExportParts(&s, &model, &doc, none.path.wstring(), "empty", hooks, &nothing);
    EXPECT_TRUE(WOFilesUnder(none.path).empty());
    EXPECT_TRUE(WOExportFolderName("x", WO_Null, true, 1, 2, 3).empty());
}

// The closing message names each kind of part that needs a word: files not written, parts that
// fit no sheet, and parts that fall apart into pieces.
TEST(WOPanelExport, SummaryNamesThePartsThatNeedAWord)
{
    SWOExported out;
    // The result is filled by hand, so the text is tested without running an export. Failed files
    // are named by their full path, parts by their label, one to a line below the heading.
    out.result.failed = {"/out/m_STL/Z3.1.stl"};
    out.result.oversize = {"Z9.1"};
    out.result.pieces = {"X3.1", "X4.1"};
    const std::string summary = WOExportSummary(L"/out", out);
    const char* expected[] = {"These files could not be written:\n/out/m_STL/Z3.1.stl",
                              "These parts fit no sheet and have a sheet of their own:\nZ9.1",
                              "These parts fall apart into pieces where their outlines meet; each file holds all its pieces:\nX3.1\nX4.1"};
    for (const char* text : expected)
        EXPECT_NE(summary.find(text), std::string::npos) << text << "\n in \n" << summary;
    // An export with nothing to report must not carry the heading alone.
    EXPECT_EQ(WOExportSummary(L"/out", SWOExported()).find("fall apart"), std::string::npos);
}

TEST(WOPanelExport, FolderNamesAreNewEveryTimeAndAFailureIsSaid)
{
    struct Case {
        const char* title;
        int method;
        bool wire2D;
        const char* name;
    };
    // The time is padded to two digits, so 14, 5, 9 becomes "14-05-09". Colon, slash and backslash
    // in the title each turn into a hyphen, and the wireframe's name also tells 2D from 3D.
    const Case cases[] = {
        {"bunny", WO_Stack, true, "bunny_Stack_14-05-09"},
        {"a:b/c\\d", WO_Hash, true, "a-b-c-d_Hash_14-05-09"},
        {"w", WO_Wireframe, true, "w_Wireframe2D_14-05-09"},
        {"w", WO_Wireframe, false, "w_Wireframe3D_14-05-09"},
        {"m", WO_Module, true, "m_Module_14-05-09"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WOExportFolderName(c.title, c.method, c.wire2D, 14, 5, 9), c.name);

    QOR::Test::TempFolder dir("wexlo_fab");
    ASSERT_TRUE(dir.Ok());
    const std::wstring first = MakeWOExportFolder(dir.path.wstring(), "bunny_Stack_14-05-09");
    // The same name is asked for again while the first folder exists. The counter starts at 2, and
    // an existing folder is not handed out a second time.
    const std::wstring second = MakeWOExportFolder(dir.path.wstring(), "bunny_Stack_14-05-09");
    const std::wstring third = MakeWOExportFolder(dir.path.wstring(), "bunny_Stack_14-05-09");
    EXPECT_EQ(fs::path(first).filename(), "bunny_Stack_14-05-09");
    EXPECT_EQ(fs::path(second).filename(), "bunny_Stack_14-05-09_2");
    EXPECT_EQ(fs::path(third).filename(), "bunny_Stack_14-05-09_3");

    // A parent that is a file, and one without write permission (unless run as root).
    std::ofstream(dir.Path("file")) << "x";
    // Failure is reported as an empty path, the value the export test above asserts against before
    // it uses the folder.
    EXPECT_TRUE(MakeWOExportFolder(dir.WPath("file"), "n").empty());
    fs::create_directory(dir.Path("locked"));
    ::chmod(dir.Path("locked").c_str(), 0500);
    // Root may write in spite of the permission bits, so the refusal can be expected only for an
    // ordinary user.
    if (::geteuid() != 0) {
        EXPECT_TRUE(MakeWOExportFolder(dir.WPath("locked"), "n").empty());
    }
    ::chmod(dir.Path("locked").c_str(), 0700);
}
