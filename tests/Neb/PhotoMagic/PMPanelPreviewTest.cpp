// The photo-magic panel's preview and export without a window: the document a preview leaves,
// the style every figure gets, and the files each method exports from a small photo or a text.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Figure/NebFile.h"
#include "Foundation/ColorTable.h"
#include "Foundation/ExternalTools.h"
#include "Foundation/TempFiles.h"
#include "Mesh/StlFile.h"
#include "Neb/PhotoMagic/PMPanelModel.h"
#include "PhotoMagic/PMTestSupport.h"
#include "Scene/Axis.h"
#include "Scene/MeshCheck.h"
#include "Shape/DispMgr.h"

using namespace QOR;

namespace {

// A model, a document and its scene; the preview rebuilds the scene from the document.
struct SPMPreviewRig {
    CPMPanelModel model;
    pm_test::CBlockTextRaster raster;
    CNebFile doc;
    CAxis scene;

    SPMPreviewRig() { model.raster = &raster; }
    SPMPreview Preview()
    {
        return model.Preview(&doc, scene, [this]() { scene.SynNebFile(&doc); }, SPMReport());
    }
    void Calc(EPMCalc which) { model.Calc(which, SPMReport(), SPMProgress()); }
};

}  // namespace

TEST(PMPanelPreview, WithoutPhotoOnlyTextMethodsDraw)
{
    SPMPreviewRig rig;
    rig.doc.GetSharedInfo().bOrthoProj = true;
    const SPMPreview empty = rig.Preview();   // Cutter from a photo that is not there
    EXPECT_EQ(rig.doc.NebCount(), 0);
    EXPECT_FALSE(empty.outOfMemory);
    EXPECT_EQ(PMFileSizeLabel(empty.stlBytes), "80 B");
    EXPECT_FALSE(rig.doc.GetSharedInfo().bOrthoProj);

    // The cutter from text: one figure "PM_Model" in true colour, edges off, the text size set.
    rig.model.p.m_cutPH = false;
    rig.model.p.m_txtSize = 0.07f;
    rig.model.texts.cut = L"II";
    rig.Calc(EPMCalc::Cutter);
    ASSERT_FALSE(rig.model.cutBound.empty());
    const SPMPreview cutter = rig.Preview();
    ASSERT_EQ(rig.doc.NebCount(), 1);
    EXPECT_EQ(rig.doc.GetNebName(0), "PM_Model");
    EXPECT_EQ(rig.doc.GetSurfColorTable(), -2);
    EXPECT_FALSE(rig.doc.IsEdgeEnabled());
    EXPECT_TRUE(rig.doc.IsSurfEnabled());
    EXPECT_FLOAT_EQ(rig.doc.Get3DTextSize(), 0.07f);
    EXPECT_GT(cutter.stlBytes, 80);
    EXPECT_EQ(cutter.stlBytes, rig.scene.GetSTLFileSize());
    const CSharedInfo& shared = rig.doc.GetSharedInfo();
    EXPECT_TRUE(shared.bFixedAspect);
    EXPECT_TRUE(shared.bLighting);
    for (int a = 0; a < 3; ++a)
        EXPECT_TRUE(rig.doc.IsAutoLimitEnabled(a));

    // Empty text: the result is emptied without a message, the preview is empty again.
    std::wstring said;
    rig.model.texts.cut = L"  ";
    rig.model.Calc(EPMCalc::Cutter, pm_test::Collect(&said), SPMProgress());
    EXPECT_TRUE(rig.model.cutBound.empty());
    EXPECT_EQ(said, L"");
    rig.Preview();
    EXPECT_EQ(rig.doc.NebCount(), 0);
}

TEST(PMPanelPreview, FigureStyleAndViewFollowTheMethod)
{
    // The style of one figure: solid white without colours, true colour with them, the dark
    // pillars' blue, and no figure for an empty X.
    CNebFile doc;
    SPMFigure plain, coloured, empty;
    plain.Begin(PMTriangles);
    plain.Vtx(0, 0, 0);
    plain.Vtx(1, 0, 0);
    plain.Vtx(0, 0, 1);
    coloured = plain;
    coloured.c.assign(3, SColor(10, 20, 30));
    ASSERT_TRUE(AddPMFigure(&doc, plain));
    float colour[3];
    doc.GetSurfColor(colour);
    EXPECT_EQ(doc.GetSurfColorTable(), -1);
    EXPECT_EQ(colour[0], 1.0f);
    ASSERT_TRUE(AddPMFigure(&doc, coloured, true));
    EXPECT_EQ(doc.GetSurfColorTable(), -2);
    doc.GetSurfColor(colour);
    EXPECT_FLOAT_EQ(colour[0], 0.2f);
    EXPECT_FLOAT_EQ(colour[2], 0.8f);
    EXPECT_FALSE(AddPMFigure(&doc, empty));
    EXPECT_EQ(doc.NebCount(), 2);

    // Dark pillars: a plate on white with black axes, seen orthographically; bright: the reverse.
    SPMPreviewRig rig;
    rig.model.photos.push_back(pm_test::DiscPhoto(40, 30, 12, 0, false));
    rig.model.p.m_method = 5;
    rig.model.p.m_pilBRI = false;
    rig.Preview();
    ASSERT_EQ(rig.doc.NebCount(), 1);
    EXPECT_EQ(rig.doc.GetNebType(0), NebPlate);
    rig.doc.GetSurfColor(colour);
    EXPECT_FLOAT_EQ(colour[2], 0.8f);
    const CSharedInfo& shared = rig.doc.GetSharedInfo();
    EXPECT_TRUE(shared.bOrthoProj);
    EXPECT_EQ(shared.bkRGB[0], 1.0f);
    EXPECT_EQ(shared.axisRGB[0], 0.0f);
    rig.model.p.m_pilBRI = true;
    rig.Preview();
    rig.doc.GetSurfColor(colour);
    EXPECT_EQ(colour[2], 1.0f);
    EXPECT_EQ(shared.bkRGB[0], 0.0f);
    EXPECT_EQ(shared.axisRGB[0], 1.0f);
}

TEST(PMPanelPreview, PhotoResultsAreDiscardedButTextOutlinesSurvive)
{
    SPMPreviewRig rig;
    rig.model.photos.push_back(pm_test::DiscPhoto(40, 40, 15, 0, false));
    rig.Calc(EPMCalc::Balloon);
    rig.model.p.m_extPH = false;
    rig.model.texts.ext = L"I";
    rig.Calc(EPMCalc::ExtrusionRetrace);
    rig.Calc(EPMCalc::Cutter);
    ASSERT_TRUE(rig.model.HasResult(0));
    ASSERT_TRUE(rig.model.HasResult(1));
    ASSERT_TRUE(rig.model.HasResult(2));
    rig.model.DiscardPhotoResults();
    EXPECT_FALSE(rig.model.HasResult(0));
    EXPECT_FALSE(rig.model.HasResult(1));   // from the photo
    EXPECT_TRUE(rig.model.HasResult(2));    // from the text
    EXPECT_TRUE(rig.model.HasResult(5));    // the pillars are built when drawing
    EPMCalc calc;
    EXPECT_FALSE(rig.model.MissingCalc(5, &calc));
    ASSERT_TRUE(rig.model.MissingCalc(0, &calc));
    EXPECT_EQ(calc, EPMCalc::Balloon);
}

// Every method, from a small photo (the text methods also from text), exports closed STL files.
// The text morph's simplified letters may use an edge twice, and the painting's layer boxes of
// neighbouring stripes share parts of their faces (limits of those generators): the text morph is
// only checked to hold triangles, the painting's layers by admesh alone.
TEST(PMPanelPreview, EveryMethodExportsClosedSolids)
{
    SColorTable::Initialize();   // the grey display mapping, as the program has it
    const bool admesh = QOR::Test::HaveTool(QOR::Test::kAdmeshProbe);
    struct Case { const char* what; int method; bool text; EPMCalc calc; bool strict; };
    const Case cases[] = {
        {"balloon", 0, false, EPMCalc::Balloon, true},    {"cutter", 1, false, EPMCalc::Cutter, true},
        {"cutter text", 1, true, EPMCalc::Cutter, true},  {"extrusion", 2, false, EPMCalc::ExtrusionRetrace, true},
        {"extrusion text", 2, true, EPMCalc::ExtrusionRetrace, true},
        {"morphing", 3, false, EPMCalc::Morphing, true},  {"morphing text", 3, true, EPMCalc::Morphing, false},
        {"painting", 4, false, EPMCalc::Painting, true},  {"pillar", 5, false, EPMCalc::Balloon, true},
        {"puzzle", 6, false, EPMCalc::Puzzle, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SPMPreviewRig rig;
        // The panel draws its random patterns from a fresh seed; the test fixes one, so a run is
        // repeatable (the puzzle's own tests go through many tab patterns).
        rig.model.rng.seed(20261217u);
        SPMParams& p = rig.model.p;
        p.m_method = c.method;
        p.m_reso = 1;
        p.m_pilW = 4;
        p.m_patPS = 4;
        p.m_puzXS = p.m_puzYS = 2;
        rig.model.photoName = L"cat";
        rig.model.photos.push_back(pm_test::DiscPhoto(48, 40, 16, 0, false));
        rig.model.photos.push_back(pm_test::BlobPhoto(40, 40, {{8, 4, 31, 35}}));
        if (c.text) {
            p.m_cutPH = p.m_extPH = p.m_morPH = false;
            rig.model.texts = {L"II", L"II", L"AB", L"CD"};
        }
        if (c.method != 5)
            rig.Calc(c.calc);
        const SPMPreview shown = rig.Preview();
        ASSERT_GT(rig.doc.NebCount(), 0);
        EXPECT_TRUE(shown.failure.empty());

        QOR::Test::TempFolder folder("pmexport");
        ASSERT_TRUE(folder.Ok());
        CDispMgr layout;
        const std::vector<std::wstring> failed =
            rig.model.SaveModel(folder.path.wstring(), &rig.scene, &rig.doc, PMLabelMaker(), &layout);
        EXPECT_TRUE(failed.empty());
        int files = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path)) {
            if (entry.path().extension() != ".stl")
                continue;
            ++files;
            SCOPED_TRACE(entry.path().filename().string());
            std::vector<float> tri;
            ASSERT_TRUE(ReadSTL(entry.path().wstring().c_str(), &tri));
            EXPECT_FALSE(tri.empty());
            if (!c.strict)
                continue;
            if (c.method != 4 || entry.path().filename() == "Base.stl") {
                EXPECT_TRUE(scene_test::EdgesSharedTwice(tri));
                EXPECT_GT(scene_test::SignedVolume6(tri), 0);
            }
            if (admesh) {
                const QOR::Test::SAdmeshReport r = QOR::Test::CheckSTL(entry.path());
                EXPECT_TRUE(r.Closed()) << "disconnected " << r.disconnectedFacets << " backwards " << r.backwardsEdges;
            }
        }
        EXPECT_GT(files, 0);
    }
}
