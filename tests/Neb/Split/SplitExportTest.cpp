// The split itself and its files: parts that close, volumes that add up, grid names, dowels,
// scaling, and writes that fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>

#include "Figure/NebFile.h"
#include "Foundation/ColorTable.h"
#include "Foundation/ExternalTools.h"
#include "Foundation/TempFiles.h"
#include "Fabricate/CutShapes.h"
#include "Fabricate/MeshSeparate.h"
#include "Mesh/MeshFixtures.h"
#include "Mesh/StlFile.h"
#include "Neb/Split/SplitModel.h"
#include "Scene/MeshCheck.h"
#include "SolidAudit.h"
#include "Foundation/Report.h"

using namespace QOR;

namespace {

CMesh<float> SplitBoxMesh(float x1, float y1, float z1)
{
    const std::vector<float> t = MeshFixtures::Box(0, 0, 0, x1, y1, z1);
    CMesh<float> mesh;
    EXPECT_TRUE(mesh.SetMesh(t.data(), int(t.size()), nullptr));
    return mesh;
}

std::vector<float> SplitTriangles(const CMesh<float>& mesh)
{
    std::vector<float> xyz;
    mesh.GetCoord(&xyz, nullptr);
    return xyz;
}

const std::vector<float> kNoSplitOffsets[3];

// The panel's planar cut across x through the middle of the model, as its preview places it.
bool SplitAcrossX(CMesh<float>* mesh, SSplitCut* cut)
{
    SSplitSettings s;
    s.m_a = 1, s.m_c = 0;
    CPt3D<float> centre;
    SSplitPreview preview;
    EXPECT_TRUE(SplitPlanePreview(SplitDisplayBox(mesh->BoundingCube(), 1), s, &centre, &preview));
    return CutSplitMesh(mesh, s, 1.0, centre, {}, kNoSplitOffsets, cut);
}

}  // namespace

TEST(SplitExport, PlanarAndNaturalCutsGiveTwoClosedPartsOfTheModelsVolume)
{
    for (int method : {0, 1}) {
        SCOPED_TRACE(method);
        CMesh<float> mesh = SplitBoxMesh(30, 20, 10);
        SSplitSettings s;
        s.m_method = method;
        s.m_plugDepth = 0;  // no connector: the halves add up to the model
        CPt3D<float> centre;
        SSplitPreview preview;
        ASSERT_TRUE(SplitPlanePreview(SplitDisplayBox(mesh.BoundingCube(), 1), s, &centre, &preview));
        SSplitCut cut;
        ASSERT_TRUE(CutSplitMesh(&mesh, s, 1.0, centre, {}, kNoSplitOffsets, &cut));
        ASSERT_EQ(cut.parts.size(), 2u);
        EXPECT_TRUE(cut.dowels.empty());
        double volume = 0;
        for (const CMesh<float>& part : cut.parts) {
            const std::vector<float> t = SplitTriangles(part);
            EXPECT_TRUE(scene_test::EdgesSharedTwice(t));
            volume += scene_test::SignedVolume6(t) / 6;
        }
        EXPECT_NEAR(volume, 30 * 20 * 10, 1e-2);

        QOR::Test::TempFolder dir;
        SSplitWritten written;
        WriteSplitParts(&cut, false, false, 1.0f, dir.path.wstring(), &written);
        ASSERT_EQ(written.paths.size(), 2u);
        EXPECT_EQ(written.names[0], L"Mesh_1");
        EXPECT_EQ(written.names[1], L"Mesh_2");
        EXPECT_TRUE(written.failed.empty());
        if (QOR::Test::HaveTool(QOR::Test::kAdmeshProbe)) {
            for (const std::wstring& path : written.paths)
                EXPECT_TRUE(QOR::Test::CheckSTL(path).Closed());
        }
    }
}

// The written parts of a model with faces of no area (CAD: extra vertices on an edge that the
// face beside it runs whole) keep none, and the parts of an open model are named as open.
TEST(SplitExport, OpenPartsAreNamedAndNoPartKeepsAFaceOfNoArea)
{
    std::vector<float> flat =
        CutShapes::Without(MeshFixtures::Box(0, 0, 0, 200, 60, 50), [](const float* t) { return CutShapes::OnPlane(t, 1, 0); });
    const CPt3D<float> A(0, 0, 0), B(200, 0, 0), C(200, 0, 50), D(0, 0, 50), P(20, 0, 0), Q(40, 0, 0);
    for (const CPt3D<float>* f : {&A, &P, &D, &P, &Q, &D, &Q, &C, &D, &Q, &B, &C, &A, &B, &Q, &A, &Q, &P})
        flat.insert(flat.end(), {f->x, f->y, f->z});
    const std::vector<float> open =
        CutShapes::Without(MeshFixtures::Box(0, 0, 0, 200, 60, 50), [](const float* t) { return CutShapes::OnPlane(t, 2, 50); });
    for (const std::vector<float>* model : {static_cast<const std::vector<float>*>(&flat), &open}) {
        const bool isOpen = model == &open;
        SCOPED_TRACE(isOpen ? "open" : "faces of no area");
        CMesh<float> mesh;
        ASSERT_TRUE(mesh.SetMesh(model->data(), int(model->size()), nullptr));
        SSplitCut cut;
        ASSERT_TRUE(SplitAcrossX(&mesh, &cut));
        QOR::Test::TempFolder dir;
        SSplitWritten written;
        WriteSplitParts(&cut, false, false, 2.5f, dir.path.wstring(), &written);
        ASSERT_EQ(written.paths.size(), 2u);
        for (size_t k = 0; k < written.paths.size(); ++k) {
            std::vector<float> tri;
            ASSERT_TRUE(ReadSTL(written.paths[k].c_str(), &tri));
            const solid_audit::SAudit a = solid_audit::Audit(tri);
            EXPECT_TRUE(a.Clean()) << a.Describe();
            EXPECT_EQ(a.Closed(), !isOpen) << a.Describe();
        }
        const std::vector<std::wstring> named = isOpen ? std::vector<std::wstring>{L"Mesh_1", L"Mesh_2"} : std::vector<std::wstring>();
        EXPECT_EQ(written.open, named);
    }
}

// A model with a fin of two faces back to back (a sheet Repair closed) and a part turned inside
// out: every cut leaves the fin out and says so, turns the part round, and writes closed,
// outward parts; a model of nothing but such shells is refused and says why.
TEST(SplitExport, ShellsOfNoVolumeAreLeftOutAndSaidSo)
{
    std::vector<float> model = MeshFixtures::Box(0, 0, 0, 30, 20, 10);
    const std::vector<float> fin = {10, 20, 2, 20, 20, 2, 10, 20, 8, 10, 20, 8, 20, 20, 2, 10, 20, 2};
    model.insert(model.end(), fin.begin(), fin.end());
    const std::vector<float> turned = MeshFixtures::Reversed(MeshFixtures::Box(5, 22, 0, 25, 26, 10));
    model.insert(model.end(), turned.begin(), turned.end());
    for (int method : {0, 2, 3}) {
        SCOPED_TRACE(method);
        CMesh<float> mesh;
        ASSERT_TRUE(mesh.SetMesh(model.data(), int(model.size()), nullptr));
        SSplitSettings s;
        s.m_method = method;
        s.m_a = 1, s.m_c = 0;
        const CCube<float> box = SplitDisplayBox(mesh.BoundingCube(), 1);
        CPt3D<float> centre;
        SSplitPreview preview;
        ASSERT_TRUE(method == 2   ? SplitGridPreview(box, s, kNoSplitOffsets, &preview)
                    : method == 3 ? SplitRadialPreview(box, s, &centre, &preview)
                                  : SplitPlanePreview(box, s, &centre, &preview));
        SSplitCut cut;
        ASSERT_TRUE(CutSplitMesh(&mesh, s, 1.0, centre, {}, kNoSplitOffsets, &cut));
        EXPECT_EQ(cut.flatShells, 1);
        QOR::Test::TempFolder dir;
        SSplitWritten written;
        WriteSplitParts(&cut, method == 2, false, 1.0f, dir.path.wstring(), &written);
        ASSERT_GE(written.paths.size(), 2u);
        EXPECT_TRUE(written.open.empty());
        for (const std::wstring& path : written.paths) {
            std::vector<float> tri;
            ASSERT_TRUE(ReadSTL(path.c_str(), &tri));
            const solid_audit::SAudit a = solid_audit::Audit(tri);
            EXPECT_TRUE(a.Closed() && a.Clean() && a.Outward() && a.thin == 0) << a.Describe();
        }
    }
    CMesh<float> onlyFin;
    ASSERT_TRUE(onlyFin.SetMesh(fin.data(), int(fin.size()), nullptr));
    SSplitCut cut;
    EXPECT_FALSE(SplitAcrossX(&onlyFin, &cut));
    EXPECT_TRUE(cut.parts.empty());
    EXPECT_EQ(cut.flatShells, 1);
}

// Cuts through the axis of a turned model, whose rows of vertices lie a hair beside the planes
// there: the written parts are closed and keep no face of next to no area, with plugs, dowels,
// along the grid and about the axis.
TEST(SplitExport, CutsThroughTheAxisOfATurnedModelWriteNoSpecks)
{
    std::vector<float> ball = CutShapes::TurnedBall(36, 18, 30);
    for (float& v : ball)
        v += 30;
    struct SCase {
        const char* what;
        void (*set)(SSplitSettings*);
    };
    const SCase cases[] = {
        {"planar along X, plugs", [](SSplitSettings* s) { s->m_a = 1, s->m_c = 0; }},
        {"planar along Y, dowels", [](SSplitSettings* s) { s->m_b = 1, s->m_c = 0, s->m_plug = false; }},
        {"grid 2 x 2", [](SSplitSettings* s) { s->m_method = 2; }},
        {"radial in 3 about X", [](SSplitSettings* s) { s->m_method = 3, s->m_radN = 3, s->m_radDir = 0; }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CMesh<float> mesh;
        ASSERT_TRUE(mesh.SetMesh(ball.data(), int(ball.size()), nullptr));
        SSplitSettings s;
        c.set(&s);
        const std::vector<float> offsets[3] = {std::vector<float>(size_t(s.m_secX - 1), 0.0f),
                                               std::vector<float>(size_t(s.m_secY - 1), 0.0f), {}};
        const CCube<float> box = SplitDisplayBox(mesh.BoundingCube(), 1);
        CPt3D<float> centre;
        SSplitPreview preview;
        if (s.m_method == 2)
            ASSERT_TRUE(SplitGridPreview(box, s, offsets, &preview));
        else if (s.m_method == 3)
            ASSERT_TRUE(SplitRadialPreview(box, s, &centre, &preview));
        else
            ASSERT_TRUE(SplitPlanePreview(box, s, &centre, &preview));
        SSplitCut cut;
        ASSERT_TRUE(CutSplitMesh(&mesh, s, 1.0, centre, {}, offsets, &cut));
        QOR::Test::TempFolder dir;
        SSplitWritten written;
        WriteSplitParts(&cut, s.m_method == 2, false, 1.0f, dir.path.wstring(), &written);
        EXPECT_TRUE(written.open.empty());
        ASSERT_GE(written.paths.size(), 2u);
        for (const std::wstring& path : written.paths) {
            std::vector<float> tri;
            ASSERT_TRUE(ReadSTL(path.c_str(), &tri));
            const solid_audit::SAudit a = solid_audit::Audit(tri);
            EXPECT_TRUE(a.Closed() && a.Clean() && a.Outward()) << a.Describe();
            EXPECT_EQ(a.thin, 0u) << a.Describe();
        }
    }
}

TEST(SplitExport, PlugsLeaveAGapAndDowelsComeAsTheirOwnFile)
{
    CMesh<float> mesh = SplitBoxMesh(30, 20, 10);
    SSplitSettings s;
    s.m_d = 0;
    s.m_tolerance = 0.5;
    CPt3D<float> centre;
    SSplitPreview preview;
    ASSERT_TRUE(SplitPlanePreview(SplitDisplayBox(mesh.BoundingCube(), 1), s, &centre, &preview));
    SSplitCut cut;
    ASSERT_TRUE(CutSplitMesh(&mesh, s, 1.0, centre, {}, kNoSplitOffsets, &cut));
    EXPECT_EQ(mesh.connType, CONNECTOR_TERRACE_PLUG);
    EXPECT_FLOAT_EQ(mesh.connSize, 3.0f);
    ASSERT_EQ(cut.parts.size(), 2u);
    EXPECT_TRUE(cut.dowels.empty());
    const double total = cut.parts[0].Volume() + cut.parts[1].Volume();
    EXPECT_LT(total, 30 * 20 * 10);  // the hole is wider than its plug

    s.m_plug = false;
    s.m_dowelSize = 4;
    SSplitCut dowelCut;
    ASSERT_TRUE(CutSplitMesh(&mesh, s, 2.0, CPt3D<float>(0, 0, 10), {}, kNoSplitOffsets, &dowelCut));
    EXPECT_EQ(mesh.connType, CONNECTOR_TERRACE_DOWEL);
    EXPECT_FLOAT_EQ(mesh.connSize, 2.0f);       // display size over the scale
    EXPECT_FLOAT_EQ(mesh.connLength, 0.25f);    // the tolerance likewise
    EXPECT_FLOAT_EQ(mesh.connGap, 0.1f);        // 0.2 mm at 2 mm per mesh unit
    ASSERT_FALSE(dowelCut.dowels.empty());
    QOR::Test::TempFolder dir;
    SSplitWritten written;
    WriteSplitParts(&dowelCut, false, false, 2.0f, dir.path.wstring(), &written);
    ASSERT_FALSE(written.dowelPath.empty());
    EXPECT_TRUE(std::filesystem::exists(written.dowelPath));

    s.m_closedCut = false;  // an open cut makes no dowels
    SSplitCut open;
    ASSERT_TRUE(CutSplitMesh(&mesh, s, 1.0, centre, {}, kNoSplitOffsets, &open));
    EXPECT_TRUE(open.dowels.empty());
}

TEST(SplitExport, GridPartsAreNamedByTheirCellsAndScaled)
{
    CMesh<float> mesh = SplitBoxMesh(4, 4, 4);
    SSplitSettings s;
    s.m_method = 2;
    s.m_secX = s.m_secY = s.m_secZ = 2;
    s.m_plugDepth = 0;
    std::vector<float> offsets[3] = {{0}, {0}, {0}};
    SSplitCut cut;
    ASSERT_TRUE(CutSplitMesh(&mesh, s, 1.0, {}, {}, offsets, &cut));
    ASSERT_EQ(cut.parts.size(), 8u);
    QOR::Test::TempFolder dir;
    SSplitWritten written;
    WriteSplitParts(&cut, true, false, 2.5f, dir.path.wstring(), &written);
    ASSERT_EQ(written.paths.size(), 8u);
    std::set<std::wstring> names(written.names.begin(), written.names.end());
    for (int z = 1; z <= 2; ++z)
        for (int y = 1; y <= 2; ++y)
            for (int x = 1; x <= 2; ++x)
                EXPECT_TRUE(names.count(L"Mesh_Z" + std::to_wstring(z) + L"_Y" + std::to_wstring(y) + L"_X" +
                                        std::to_wstring(x)));
    for (const CMesh<float>& part : cut.parts)
        EXPECT_NEAR(part.Volume(), 5.0 * 5 * 5, 1e-3);  // cells of 2 scaled by 2.5

    s.m_secX = s.m_secY = s.m_secZ = 1;
    for (std::vector<float>& list : offsets)
        list.clear();
    SSplitCut none;
    EXPECT_FALSE(CutSplitMesh(&mesh, s, 1.0, {}, {}, offsets, &none));
    EXPECT_TRUE(none.parts.empty());
}

TEST(SplitExport, ColouredModelsGiveObjFiles)
{
    const std::vector<float> t = MeshFixtures::Box(0, 0, 0, 2, 2, 2);
    const std::vector<SColor> colours(t.size() / 3, SColor(200, 10, 10));
    CMesh<float> mesh;
    ASSERT_TRUE(mesh.SetMesh(t.data(), int(t.size()), colours.data()));
    ASSERT_TRUE(mesh.HasColor());
    SSplitSettings s;
    s.m_plugDepth = 0;
    SSplitCut cut;
    ASSERT_TRUE(CutSplitMesh(&mesh, s, 1.0, CPt3D<float>(0, 0, 1), {}, kNoSplitOffsets, &cut));
    QOR::Test::TempFolder dir;
    SSplitWritten written;
    WriteSplitParts(&cut, false, true, 1.0f, dir.path.wstring(), &written);
    ASSERT_EQ(written.paths.size(), 2u);
    EXPECT_EQ(std::filesystem::path(written.paths[0]).extension(), ".obj");
}

TEST(SplitExport, FailedWritesAreNotListedAndFoldersAreNeverReused)
{
    CMesh<float> mesh = SplitBoxMesh(2, 2, 2);
    SSplitSettings s;
    s.m_plugDepth = 0;
    SSplitCut cut;
    ASSERT_TRUE(CutSplitMesh(&mesh, s, 1.0, CPt3D<float>(0, 0, 1), {}, kNoSplitOffsets, &cut));
    QOR::Test::TempFolder dir;
    SSplitWritten written;
    WriteSplitParts(&cut, false, false, 1.0f, (dir.path / "missing").wstring(), &written);
    EXPECT_TRUE(written.paths.empty());
    EXPECT_EQ(written.failed.size(), 2u);

    const std::wstring base = SplitFolderName(L"Model", 12, 0, 1);
    const std::wstring first = MakeSplitFolder(dir.path.wstring(), base);
    const std::wstring second = MakeSplitFolder(dir.path.wstring(), base);
    EXPECT_EQ(std::filesystem::path(first).filename(), L"Model_Split_12-00-01");
    EXPECT_EQ(std::filesystem::path(second).filename(), L"Model_Split_12-00-01_2");
    EXPECT_TRUE(std::filesystem::is_directory(second));
    EXPECT_TRUE(MakeSplitFolder((dir.path / "no" / "such").wstring(), base).empty());

    SColorTable::Initialize();
    SSplitWritten assembly;
    assembly.parts = {0, 255};  // position 255 takes entry 1 again
    assembly.names = {L"Mesh_1", L"Mesh_256"};
    const std::string text = SplitAssemblyCommand(assembly);
    const SColor c = SColorTable::ppCT[13][1];
    const std::string rgb = std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
    EXPECT_EQ(text, "NebType 0\nName Mesh_1\nShowEdge 0\nShowSurf 1\nSurfColorTable -1\nSurfRGB " + rgb +
                        "\nNebType 1\nName Mesh_256\nShowEdge 0\nShowSurf 1\nSurfColorTable -1\nSurfRGB " + rgb +
                        "\nFixedAspect 1\nLighting 1");
}

// The assembly document: the written parts only, in their order, replacing what the document
// held, each with the figure a plain read of the part gives, named and coloured by its position
// among all parts; the parts themselves are given up once read.
TEST(SplitExport, TheAssemblyHoldsTheWrittenPartsNamedAndColoured)
{
    SColorTable::Initialize();
    CMesh<float> mesh = SplitBoxMesh(30, 20, 10);
    SSplitSettings s;
    s.m_method = 2;
    s.m_secX = 3;
    s.m_secY = s.m_secZ = 1;
    const std::vector<float> offsets[3] = {{0, 0}, {}, {}};
    SSplitCut cut;
    ASSERT_TRUE(CutSplitMesh(&mesh, s, 1.0, {}, {}, offsets, &cut));
    ASSERT_EQ(cut.parts.size(), 3u);
    const std::vector<CMesh<float>> parts = cut.parts;
    SSplitWritten written;  // as if the second part could not be written
    written.parts = {0, 2};
    written.names = {L"Mesh_Z1_Y1_X1", L"Mesh_Z1_Y1_X3"};
    CNebFile doc;
    ASSERT_TRUE(doc.ReadMesh(SplitBoxMesh(1, 1, 1), 1.0f, false, true));
    ASSERT_TRUE(ReadSplitAssembly(&cut, written, &doc));
    ASSERT_EQ(doc.NebCount(), 2);
    EXPECT_TRUE(cut.parts[0].IsEmpty());
    EXPECT_FALSE(cut.parts[1].IsEmpty());
    EXPECT_TRUE(cut.parts[2].IsEmpty());
    for (int k = 0; k < 2; ++k) {
        const int i = written.parts[size_t(k)];
        CNebFile plain;
        ASSERT_TRUE(plain.ReadMesh(parts[size_t(i)], 1.0f, false, false));
        ASSERT_EQ(doc.XByteSize(k), plain.XByteSize(0));
        EXPECT_EQ(std::memcmp(doc.XPtr(k), plain.XPtr(0), size_t(plain.XByteSize(0))), 0);
        const SNebInfo& info = doc.GetInfo(k);
        EXPECT_EQ(info.name, std::string(written.names[size_t(k)].begin(), written.names[size_t(k)].end()));
        EXPECT_FALSE(info.bShowEdge);
        EXPECT_EQ(info.nSurfColorTable, -1);
        const SColor c = SColorTable::ppCT[13][i + 1];
        EXPECT_EQ(std::lround(info.surfRGB[0] * 255), c.r);
        EXPECT_EQ(std::lround(info.surfRGB[2] * 255), c.b);
    }
}

// Hostile connector values of the settings file: each is brought back to its rule with the log
// line that names it, and the planar cut across a box then makes two closed, outward parts of the
// box's volume, with its dowels when dowels are asked.
TEST(SplitExport, HostileConnectorValuesOfTheFileComeBackAndCutClosedParts)
{
    struct Case {
        const char* lines;
        const char* key;   // the key the log names
        bool dowels;
    };
    const Case cases[] = {
        {"WO_PLUG 1\nWO_PLUG_D nan\n", "WO_PLUG_D", false},
        {"WO_PLUG 1\nWO_PLUG_D -3\n", "WO_PLUG_D", false},
        {"WO_PLUG 0\nWO_DOWEL 0\n", "WO_DOWEL", true},
        {"WO_PLUG 0\nWO_DOWEL -5\n", "WO_DOWEL", true},
        {"WO_PLUG 0\nWO_DOWEL nan\n", "WO_DOWEL", true},
        {"WO_PLUG 0\nWO_PLUG_T inf\n", "WO_PLUG_T", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        QOR::Test::TempFolder dir;
        const std::wstring path = dir.WPath("XA_Setting.txt");
        QOR::Test::WriteBytes(path, std::string("SP_METHOD 0\nSP_A 1\nSP_C 0\n") + c.lines);
        SSplitSettings s;
        CReportCapture capture;
        ASSERT_TRUE(ReadSplitSettings(path, &s));
        ASSERT_EQ(capture.Lines().size(), 1u);
        EXPECT_EQ(capture.Lines()[0].function, "ReadSplitSettings");
        EXPECT_EQ(capture.Lines()[0].message.rfind(std::string(c.key) + ": ", 0), 0u) << capture.Lines()[0].message;
        SSplitSettings again = s;
        EXPECT_TRUE(ValidateSplitSettings(&again));
        CMesh<float> mesh = SplitBoxMesh(60, 40, 40);
        CPt3D<float> centre;
        SSplitPreview preview;
        ASSERT_TRUE(SplitPlanePreview(SplitDisplayBox(mesh.BoundingCube(), 1), s, &centre, &preview));
        SSplitCut cut;
        ASSERT_TRUE(CutSplitMesh(&mesh, s, 1.0, centre, {}, kNoSplitOffsets, &cut));
        ASSERT_EQ(cut.parts.size(), 2u);
        EXPECT_EQ(!cut.dowels.empty(), c.dowels);
        double volume = 0;
        for (const CMesh<float>& part : cut.parts) {
            const solid_audit::SAudit a = solid_audit::Audit(SplitTriangles(part));
            EXPECT_TRUE(a.Closed() && a.Clean() && a.Outward()) << a.Describe();
            volume += a.volume;
        }
        // Plugs and their sockets, dowel holes: the parts hold the box less the gaps.
        EXPECT_NEAR(volume, 60 * 40 * 40, 0.1 * 60 * 40 * 40);
    }
}

// Dowels too large for the cut face: the parts come without connector, and the cut says so.
TEST(SplitExport, ACutWithoutRoomForADowelSaysSo)
{
    for (double dowel : {5.0, 1.0}) {
        SCOPED_TRACE(dowel);
        CMesh<float> mesh = SplitBoxMesh(30, 20, 10);
        SSplitSettings s;
        s.m_a = 1, s.m_c = 0;
        s.m_plug = false;
        s.m_dowelSize = dowel;
        CPt3D<float> centre;
        SSplitPreview preview;
        ASSERT_TRUE(SplitPlanePreview(SplitDisplayBox(mesh.BoundingCube(), 1), s, &centre, &preview));
        SSplitCut cut;
        ASSERT_TRUE(CutSplitMesh(&mesh, s, 1.0, centre, {}, kNoSplitOffsets, &cut));
        EXPECT_EQ(cut.noDowel, cut.dowels.empty());
        EXPECT_EQ(cut.dowels.empty(), dowel == 5.0);
    }
}

// The grid at its largest, 100 x 100 cells, on a small ball with the panel's plugs: every part
// as written is closed, clean and outward, and the parts hold the ball less the plugs' play.
TEST(SplitExport, GridOfAHundredByAHundredOnABallGivesClosedParts)
{
    const std::vector<float> ball = MeshFixtures::Sphere(48, 24, 25);
    CMesh<float> mesh;
    ASSERT_TRUE(mesh.SetMesh(ball.data(), int(ball.size()), nullptr));
    const double ballVolume = mesh.Volume();
    SSplitSettings s;
    s.m_method = 2;
    s.m_secX = s.m_secY = 100;
    s.m_secZ = 1;
    const std::vector<float> offsets[3] = {std::vector<float>(99, 0.0f), std::vector<float>(99, 0.0f), {}};
    SSplitCut cut;
    ASSERT_TRUE(CutSplitMesh(&mesh, s, 1.0, {}, {}, offsets, &cut));
    // The cells the ball reaches: about pi / 4 of the grid.
    EXPECT_GT(cut.parts.size(), 7500u);
    EXPECT_LT(cut.parts.size(), 8200u);
    double volume = 0;
    size_t faulty = 0;
    // Each part as the export writes it (its faces of no area folded away), without the files.
    for (CMesh<float>& part : cut.parts) {
        FoldFlatFaces(&part, true);
        FoldTinyFaces(&part);
        const solid_audit::SAudit a = solid_audit::Audit(SplitTriangles(part));
        if (!(a.Closed() && a.Clean() && a.Outward()) && ++faulty <= 3)
            ADD_FAILURE() << a.Describe();
        volume += a.volume;
    }
    EXPECT_EQ(faulty, 0u);
    EXPECT_NEAR(volume, ballVolume, 0.02 * ballVolume);
}
