#include "FabMethods/WOModule.h"
#include "Fabricate/CutShapes.h"
#include "Fabricate/MeshSeparate.h"
#include "Figure/NebFile.h"
#include "Foundation/ExternalTools.h"
#include "Foundation/TempFiles.h"
#include "Mesh/MeshFixtures.h"
#include "Mesh/StlFile.h"
#include "Scene/MeshCheck.h"
#include "SolidAudit.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>

using namespace QOR;
namespace fs = std::filesystem;

namespace {

void WOModuleModel(SWOModel* model, const std::vector<float>& tri, double scale = 1)
{
    CMesh<float> mesh(tri.data(), int(tri.size()));
    model->TakeMesh(&mesh);
    model->modelScale = scale;
}

// A blocky raster of the text: a 3 x 5 block per character with a gap.
bool WOBlockRaster(const std::string& text, CImg2D<char>* out)
{
    const int w = int(text.size()) * 4, h = 5;
    out->Alloc(w, h, char(0));
    for (size_t c = 0; c < text.size(); ++c)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 3; ++x)
                out->Ptr()[y * w + int(c) * 4 + x] = char(127);
    return true;
}

// The module export of a model of tri (mesh units, scale 1) with dowels into dir, as the panel
// makes it: the part count.
int WOModuleExport(const std::vector<float>& tri, const QOR::Test::TempFolder& dir, const WOTextRaster& raster,
                   SWOModel* model, CNebFile* doc, SWOExportResult* result)
{
    SWOSettings s;
    s.WO_PLUG = false;
    WOModuleModel(model, tri);
    return SaveModule(s, model, doc, dir.path.wstring(), "M", raster, result);
}

}  // namespace

TEST(WOModule, PartitionOfTheBed)
{
    SWOSettings s;   // box bed 200 x 150 x 140
    std::vector<float> x, starts, codes;
    SWOModel fits;
    WOModuleModel(&fits, MeshFixtures::Box(0, 0, 0, 200, 150, 140));
    EXPECT_EQ(PartitionByCube(s, fits, &x, &starts, &codes), WOFitsOne);
    EXPECT_EQ(x.size(), 6u);
    EXPECT_EQ(codes, std::vector<float>{11.0f});

    SWOModel wide;
    WOModuleModel(&wide, MeshFixtures::Box(0, 0, 0, 201, 150, 140));
    EXPECT_EQ(PartitionByCube(s, wide, &x, &starts, &codes), WONeedsCut);
    ASSERT_EQ(x.size(), 12u);
    EXPECT_FLOAT_EQ(x[0], 100.5f - 200);
    EXPECT_FLOAT_EQ(x[9], 100.5f + 200);

    // Cylinder bed: a 300 x 300 footprint needs a circle of radius 212 > 170.
    s.WO_PRINTER_BEDS = 1;
    SWOModel square;
    WOModuleModel(&square, MeshFixtures::Box(0, 0, 0, 300, 300, 100));
    EXPECT_EQ(PartitionByCylinder(s, square, &x, &starts, &codes), WONeedsCut);
    ASSERT_EQ(x.size(), 9u);
    EXPECT_NEAR(x[0], 150, 1e-3);
    EXPECT_NEAR(x[2], 150, 1e-3);
    EXPECT_FLOAT_EQ(x[6], 170);
    EXPECT_EQ(codes, std::vector<float>{12.0f});

    // Beyond 50 000 volumes: nothing drawn, the message.
    s.WO_PRINTER_BEDS = 0;
    s.WO_PRINTER_X = s.WO_PRINTER_Y = s.WO_PRINTER_Z = 1;
    SWOModel big;
    WOModuleModel(&big, MeshFixtures::Box(0, 0, 0, 40, 40, 40));
    EXPECT_EQ(PartitionByCube(s, big, &x, &starts, &codes), WOTooBig);
    EXPECT_TRUE(x.empty());
    CNebFile doc;
    std::string canvas;
    SWOReport report;
    report.canvas = [&canvas](const std::string& t) { canvas = t; };
    EXPECT_EQ(DrawModule(s, &big, &doc, report), WOTooBig);
    EXPECT_EQ(canvas, "The model is too big.");
    EXPECT_EQ(doc.NebCount(), 1);
    s = SWOSettings();
    EXPECT_EQ(DrawModule(s, &fits, &doc, report), WOFitsOne);
    EXPECT_EQ(canvas, "Print in one body.");
    EXPECT_EQ(doc.NebCount(), 2);
}

TEST(WOModule, NumberWidths)
{
    struct SCase {
        int64_t count, start;
        bool numbers;
        int digits;
    } cases[] = {{12, 1, true, 2}, {12, 95, true, 3}, {9, 1, false, 1}, {10, 1, false, 2}, {89, 10, true, 2},
                 {90, 10, true, 2}, {91, 10, true, 3}, {1, 2000000000, true, 10}};
    for (const SCase& c : cases)
        EXPECT_EQ(WOModuleDigits(c.count, c.start, c.numbers), c.digits) << c.count << " " << c.start;
    EXPECT_EQ(WOModulePadded(95, 3), "095");
    EXPECT_EQ(WOModulePadded(106, 3), "106");
}

// A bar three printer beds long: parts that fit, names, sequence, imprints on closed parts,
// the assembly and the info.
TEST(WOModule, ExportOfABar)
{
    for (int variant = 0; variant < 2; ++variant) {
        SWOSettings s;
        s.WO_STANO = variant == 0 ? 1 : 95;
        s.WO_PREFIX = variant == 0 ? "" : "A-";
        SWOModel model;
        WOModuleModel(&model, MeshFixtures::Box(0, 0, 0, 250, 60, 40), 2);   // 500 x 120 x 80 model units
        QOR::Test::TempFolder dir("wexlo_module");
        CNebFile doc;
        SWOExportResult result;
        std::vector<std::string> texts;
        const WOTextRaster raster = [&texts](const std::string& t, CImg2D<char>* out) {
            texts.push_back(t);
            return WOBlockRaster(t, out);
        };
        const int n = SaveModule(s, &model, &doc, dir.path.wstring(), "M", raster, &result);
        ASSERT_GE(n, 3);
        EXPECT_TRUE(result.failed.empty());
        EXPECT_EQ(doc.NebCount(), n);
        EXPECT_EQ(model.info.parts, std::to_string(n));
        const int digits = WOModuleDigits(n, s.WO_STANO, true);
        std::ifstream seq(dir.Path("M_Sequence.txt"));
        std::string line;
        int lines = 0;
        double volume = 0;
        while (std::getline(seq, line)) {
            const std::string name = (variant == 0 ? "Part_" : "A-") + WOModulePadded(s.WO_STANO + lines, digits);
            EXPECT_EQ(line.rfind(name + ": ", 0), 0u) << line;
            if (line.size() > name.size() + 2) {
                EXPECT_EQ(line.substr(line.size() - 2), ", ");
            }
            ASSERT_LT(size_t(lines), texts.size());
            EXPECT_EQ(texts[size_t(lines)], s.WO_PREFIX + std::to_string(s.WO_STANO + lines));
            const fs::path file = dir.path / "M_Print" / (name + ".stl");
            ASSERT_TRUE(fs::exists(file)) << file;
            std::vector<float> tri;
            ASSERT_TRUE(ReadSTL(file.wstring().c_str(), &tri));
            // In model units, within one printer volume (the plug may stand out of the cut face).
            float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
            for (size_t k = 0; k < tri.size(); ++k)
                lo[k % 3] = std::min(lo[k % 3], tri[k]), hi[k % 3] = std::max(hi[k % 3], tri[k]);
            EXPECT_LE(hi[0] - lo[0], 200 + 0.2 * 200 + 1e-3);
            EXPECT_LE(hi[1] - lo[1], 150 + 1e-3);
            EXPECT_LE(hi[2] - lo[2], 140 + 1e-3);
            EXPECT_TRUE(scene_test::EdgesSharedTwice(tri)) << name;
            volume += scene_test::SignedVolume6(tri) / 6;
            if (QOR::Test::HaveTool(QOR::Test::kAdmeshProbe)) {
                EXPECT_TRUE(QOR::Test::CheckSTL(file).Closed()) << name;
            }
            ++lines;
        }
        EXPECT_EQ(lines, n);
        // Every part is closed with its number imprinted: the imprint keeps the points where
        // the cut faces meet the imprinted face, so none had to be left off.
        for (const std::string& note : result.notes)
            ADD_FAILURE() << note;
        for (const std::string& part : result.unimprinted)
            ADD_FAILURE() << part << " has no number";
        // The numbers are there: each part has more facets than the same part without them.
        QOR::Test::TempFolder plainDir("wexlo_module_plain");
        CNebFile plainDoc;
        SWOExportResult plainResult;
        SWOModel plainModel;
        WOModuleModel(&plainModel, MeshFixtures::Box(0, 0, 0, 250, 60, 40), 2);
        ASSERT_EQ(SaveModule(s, &plainModel, &plainDoc, plainDir.path.wstring(), "M", {}, &plainResult), n);
        int compared = 0;
        for (const auto& entry : fs::directory_iterator(dir.path / "M_Print")) {
            if (entry.path().extension() != ".stl")
                continue;
            ++compared;
            std::vector<float> numbered, plain;
            ASSERT_TRUE(ReadSTL(entry.path().wstring().c_str(), &numbered));
            ASSERT_TRUE(ReadSTL((plainDir.path / "M_Print" / entry.path().filename()).wstring().c_str(), &plain));
            EXPECT_GT(numbered.size(), plain.size()) << entry.path();
        }
        EXPECT_EQ(compared, n);
        // Plugs and their holes nearly cancel: the parts hold the model's volume.
        EXPECT_NEAR(volume, 500.0 * 120 * 80, 500.0 * 120 * 80 * 0.02);
    }
}

TEST(WOModule, DefaultsNumberEveryClosedPart)
{
    // A block three beds wide, high and deep at the default settings: dozens of modules whose
    // planar cut faces end at corners a hair off their straight sides. Every part that is a
    // closed solid without its number stays one with it, and every part gets its number.
    const SWOSettings s;
    std::vector<std::vector<float>> parts[2];
    std::vector<std::string> names;
    for (int numbered = 0; numbered < 2; ++numbered) {
        SWOModel model;
        WOModuleModel(&model, MeshFixtures::Box(0, 0, 0, 600, 400, 300));
        QOR::Test::TempFolder dir("wexlo_module_defaults");
        CNebFile doc;
        SWOExportResult result;
        const int n = SaveModule(s, &model, &doc, dir.path.wstring(), "M", numbered ? WOTextRaster(WOBlockRaster) : WOTextRaster(),
                                 &result);
        ASSERT_GE(n, 27);
        EXPECT_TRUE(result.failed.empty());
        for (const std::string& part : result.unimprinted)
            ADD_FAILURE() << part << " has no number";
        for (int k = 0; k < n; ++k) {
            const std::string name = "Part_" + WOModulePadded(k + 1, WOModuleDigits(n, s.WO_STANO, true));
            std::vector<float> tri;
            ASSERT_TRUE(ReadSTL((dir.path / "M_Print" / (name + ".stl")).wstring().c_str(), &tri)) << name;
            parts[numbered].push_back(std::move(tri));
            if (!numbered)
                names.push_back(name);
        }
    }
    int closed = 0;
    for (size_t k = 0; k < names.size(); ++k) {
        const std::vector<float>& plain = parts[0][k];
        const std::vector<float>& numbered = parts[1][k];
        if (!scene_test::EdgesSharedTwice(plain) || !(scene_test::SignedVolume6(plain) > 0))
            continue;
        ++closed;
        EXPECT_TRUE(scene_test::EdgesSharedTwice(numbered)) << names[k];
        EXPECT_GT(scene_test::SignedVolume6(numbered), 0) << names[k];
        EXPECT_GT(numbered.size(), plain.size()) << names[k];
    }
    EXPECT_EQ(closed, int(names.size()));
}

TEST(WOModule, NoPartsWithoutABed)
{
    SWOSettings s;
    s.WO_PRINTER_X = 0;
    SWOModel model;
    WOModuleModel(&model, MeshFixtures::Box(0, 0, 0, 250, 60, 40));
    QOR::Test::TempFolder dir("wexlo_module");
    CNebFile doc;
    SWOExportResult result;
    EXPECT_EQ(SaveModule(s, &model, &doc, dir.path.wstring(), "M", {}, &result), 0);
    EXPECT_TRUE(fs::is_directory(dir.path / "M_Print"));
    EXPECT_EQ(fs::file_size(dir.Path("M_Sequence.txt")), 0u);
    EXPECT_EQ(doc.NebCount(), 0);
}

namespace {

// The extent of a triangle soup along each axis.
std::array<float, 3> WOModuleExtent(const std::vector<float>& tri)
{
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (size_t k = 0; k < tri.size(); ++k)
        lo[k % 3] = std::min(lo[k % 3], tri[k]), hi[k % 3] = std::max(hi[k % 3], tri[k]);
    return {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
}

}  // namespace

// A dumbbell whose thin rod leaves tiny pieces in the middle volume: the tiny parts are written
// as Tiny_n, take no part number and stay out of the assembly, and the normal parts around them
// are numbered on.
TEST(WOModule, TinyPartsBetweenNormalOnes)
{
    std::vector<float> tri = MeshFixtures::Box(0, 0, 0, 190, 100, 100);
    for (const std::vector<float>& more :
         {MeshFixtures::Box(195, 49.5f, 49.5f, 405, 50.5f, 50.5f), MeshFixtures::Box(410, 0, 0, 600, 100, 100)})
        tri.insert(tri.end(), more.begin(), more.end());
    SWOModel model;
    QOR::Test::TempFolder dir("wexlo_module");
    CNebFile doc;
    SWOExportResult result;
    ASSERT_EQ(WOModuleExport(tri, dir, WOBlockRaster, &model, &doc, &result), 4);
    EXPECT_TRUE(result.failed.empty());
    std::ifstream seq(dir.Path("M_Sequence.txt"));
    std::vector<std::string> names;
    for (std::string line; std::getline(seq, line);)
        names.push_back(line.substr(0, line.find(':')));
    EXPECT_EQ(names, (std::vector<std::string>{"Part_1", "Tiny_1", "Tiny_2", "Part_2"}));
    for (const std::string& name : names)
        EXPECT_TRUE(fs::exists(dir.path / "M_Print" / (name + ".stl"))) << name;
    EXPECT_EQ(doc.NebCount(), 2);
    EXPECT_EQ(model.info.parts, "2");
}

// Shells of no volume (a fin of two faces back to back) are left out of the modules with a note:
// every part written is closed.
TEST(WOModule, ShellsOfNoVolumeAreLeftOutWithANote)
{
    std::vector<float> tri = MeshFixtures::Box(0, 0, 0, 300, 100, 100);
    const std::vector<float> fin = {100, 100, 20, 200, 100, 20, 100, 100, 80, 100, 100, 80, 200, 100, 20, 100, 100, 20};
    tri.insert(tri.end(), fin.begin(), fin.end());
    SWOModel model;
    QOR::Test::TempFolder dir("wexlo_module");
    CNebFile doc;
    SWOExportResult result;
    ASSERT_EQ(WOModuleExport(tri, dir, nullptr, &model, &doc, &result), 2);
    EXPECT_EQ(result.notes, std::vector<std::string>{kFlatShellsLeftOut});
    EXPECT_TRUE(result.failed.empty() && result.open.empty());
    for (const auto& entry : fs::directory_iterator(dir.path / "M_Print")) {
        std::vector<float> part;
        ASSERT_TRUE(ReadSTL(entry.path().wstring().c_str(), &part));
        const solid_audit::SAudit a = solid_audit::Audit(part);
        EXPECT_TRUE(a.Closed() && a.Clean() && a.Outward()) << entry.path() << ": " << a.Describe();
    }
}

// Dowels are written in model units: the same bar as 500 x 120 x 80 mesh units at scale 1 and
// 250 x 60 x 40 at scale 2 gives the same dowel.
TEST(WOModule, DowelsInModelUnits)
{
    std::array<float, 3> extent[2];
    for (int k = 0; k < 2; ++k) {
        SWOSettings s;
        s.WO_PLUG = false;
        SWOModel model;
        WOModuleModel(&model, k == 0 ? MeshFixtures::Box(0, 0, 0, 500, 120, 80) : MeshFixtures::Box(0, 0, 0, 250, 60, 40),
                      k == 0 ? 1 : 2);
        QOR::Test::TempFolder dir("wexlo_module");
        CNebFile doc;
        SWOExportResult result;
        ASSERT_GE(SaveModule(s, &model, &doc, dir.path.wstring(), "M", {}, &result), 3);
        std::vector<float> dowel;
        ASSERT_TRUE(ReadSTL((dir.path / "M_Print" / "Dowel.stl").wstring().c_str(), &dowel));
        ASSERT_FALSE(dowel.empty());
        extent[k] = WOModuleExtent(dowel);
    }
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(extent[1][size_t(a)], extent[0][size_t(a)], 1e-3) << a;
        // Thicker than the 5-unit dowel size, far smaller than the cut faces.
        EXPECT_GT(extent[0][size_t(a)], 5);
        EXPECT_LT(extent[0][size_t(a)], 30);
    }
}

// Twelve parts (an L of two slabs: 4 x 2 printer volumes and 2 x 2 beside them): numbered from 1
// they take two digits, from 95 with the prefix "A-" three.
TEST(WOModule, TwelvePartNames)
{
    for (int variant = 0; variant < 2; ++variant) {
        SWOSettings s;
        s.WO_STANO = variant == 0 ? 1 : 95;
        s.WO_PREFIX = variant == 0 ? "" : "A-";
        s.WO_PLUG = false;
        SWOModel model;
        std::vector<float> tri = MeshFixtures::Box(0, 0, 0, 790, 215, 130);
        const std::vector<float> arm = MeshFixtures::Box(0, 225, 0, 390, 440, 130);
        tri.insert(tri.end(), arm.begin(), arm.end());
        WOModuleModel(&model, tri);
        QOR::Test::TempFolder dir("wexlo_module");
        CNebFile doc;
        SWOExportResult result;
        ASSERT_EQ(SaveModule(s, &model, &doc, dir.path.wstring(), "M", {}, &result), 12);
        std::ifstream seq(dir.Path("M_Sequence.txt"));
        std::vector<std::string> names, expected;
        for (std::string line; std::getline(seq, line);)
            names.push_back(line.substr(0, line.find(':')));
        for (int k = 0; k < 12; ++k)
            expected.push_back(variant == 0 ? "Part_" + WOModulePadded(1 + k, 2) : "A-" + WOModulePadded(95 + k, 3));
        EXPECT_EQ(names, expected);
        EXPECT_EQ(model.info.parts, "12");
    }
}

// Models of the kinds real meshes bring, cut into modules at a scale to model units: four shells
// that overlap, a CAD block with a face of no area on one side (its corners on one line), and a
// block with a hole. Every written part is a closed solid without faces of no area, and a part
// that the model leaves open is named, not written without a word.
TEST(WOModule, PartsOfRealMeshesAreClosedOrNamed)
{
    // The block's front face has two extra vertices on its bottom edge, which the bottom face
    // runs whole: faces of no area close the gap, as CAD exports leave them (one within the first
    // module, one across the cuts).
    std::vector<float> flat =
        CutShapes::Without(MeshFixtures::Box(0, 0, 0, 200, 60, 50), [](const float* t) { return CutShapes::OnPlane(t, 1, 0); });
    {
        const CPt3D<float> A(0, 0, 0), B(200, 0, 0), C(200, 0, 50), D(0, 0, 50), P(20, 0, 0), Q(40, 0, 0);
        auto put = [&](const CPt3D<float>& p, const CPt3D<float>& q, const CPt3D<float>& r) {
            flat.insert(flat.end(), {p.x, p.y, p.z, q.x, q.y, q.z, r.x, r.y, r.z});
        };
        put(A, P, D), put(P, Q, D), put(Q, C, D), put(Q, B, C);
        put(A, B, Q), put(A, Q, P);
    }
    struct Case {
        const char* what;
        std::vector<float> mesh;
        double scale;
        bool open;
    };
    const Case cases[] = {
        {"overlapping shells", CutShapes::OverlappingShells(), 2.5, false},
        {"a face of no area", flat, 1, false},
        {"a hole", CutShapes::Without(MeshFixtures::Box(0, 0, 0, 200, 60, 50),
                                      [](const float* t) { return CutShapes::OnPlane(t, 2, 50); }),
         1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SWOSettings s;
        s.WO_PRINTER_X = s.WO_PRINTER_Y = s.WO_PRINTER_Z = 70;
        SWOModel model;
        WOModuleModel(&model, c.mesh, c.scale);
        QOR::Test::TempFolder dir("wexlo_module_real");
        CNebFile doc;
        SWOExportResult result;
        const int n = SaveModule(s, &model, &doc, dir.path.wstring(), "M", {}, &result);
        ASSERT_GE(n, 2);
        EXPECT_TRUE(result.failed.empty());
        int audited = 0;
        for (const auto& entry : fs::directory_iterator(dir.path / "M_Print")) {
            if (entry.path().extension() != ".stl" || entry.path().filename() == "Dowel.stl")
                continue;
            ++audited;
            std::vector<float> tri;
            ASSERT_TRUE(ReadSTL(entry.path().wstring().c_str(), &tri));
            const solid_audit::SAudit a = solid_audit::Audit(tri);
            const std::string name = entry.path().stem().string();
            const bool named = std::find(result.open.begin(), result.open.end(), name) != result.open.end();
            EXPECT_EQ(a.Closed(), !named) << name << ": " << a.Describe();
            EXPECT_TRUE(a.Clean()) << name << ": " << a.Describe();
        }
        EXPECT_EQ(audited, n);
        EXPECT_EQ(result.open.empty(), !c.open);
    }
}
