// Every photo-magic method through the panel's calculation, preview and export, over real photos,
// text and the ends of the fields' ranges: every written part is audited exactly.
#include <gtest/gtest.h>

#include <cstring>

#include "Figure/NebFile.h"
#include "Foundation/Report.h"
#include "Foundation/TempFiles.h"
#include "Neb/PhotoMagic/PMPanelModel.h"
#include "PhotoMagic/PMTestSupport.h"
#include "Scene/Axis.h"
#include "Shape/DispMgr.h"
#include "Solids/SolidSweep.h"

using namespace QOR;
using solids::EBody;

namespace {

struct SPMSweepCase {
    const char* variant;
    int method;
    void (*set)(SPMParams*, SPMTexts*);
    bool large = false;   // only in the large table
};

// The calculation a method needs before it draws (the pillars are built when drawing).
bool PMSweepCalc(int method, EPMCalc* calc)
{
    static const EPMCalc calcs[7] = {EPMCalc::Balloon, EPMCalc::Cutter, EPMCalc::ExtrusionRetrace, EPMCalc::Morphing,
                                     EPMCalc::Painting, EPMCalc::Balloon, EPMCalc::Puzzle};
    if (method == 5)
        return false;
    *calc = calcs[method];
    return true;
}

// A text-mode case names its input "text"; the morphing takes two photos.
bool PMSweepTextMode(const SPMParams& p)
{
    return (p.m_method == 1 && !p.m_cutPH) || (p.m_method == 2 && !p.m_extPH) || (p.m_method == 3 && !p.m_morPH);
}

// The painting's colour layers are boxes set side by side. A balloon has a piece per region of
// the photo, a photo morph as many as the two silhouettes' carving leaves, an extrusion without
// base or support its relief's islands apart. Every other file is one solid.
EBody PMSweepBody(const std::string& file, const SPMParams& p)
{
    for (const char* layer : {"White.stl", "Red.stl", "Green.stl", "Blue.stl"})
        if (file.size() >= std::strlen(layer) && file.compare(file.size() - std::strlen(layer), std::string::npos, layer) == 0)
            return EBody::Touching;
    const bool several = p.m_method == 0 || (p.m_method == 3 && p.m_morPH) ||
                         (p.m_method == 2 && (p.m_extSU == 4 || p.m_extBT == 0));
    return several ? EBody::Several : EBody::One;
}

// The faults known to be open: delete a line once its mend merges.
using solids::ETable;
const std::vector<solids::SKnownFault> kPMKnown = {
    // A region of the camera photo inflates to a piece without thickness: two quads on each other
    // (4 triangles, all at one height), a shell without volume in Balloon.stl. From the larger
    // coins and astronaut such pieces also lie on each other: edges of four faces, repeated faces.
    {"balloon", "camera", "balloon: a region inflates to a flat shell without volume"},
    {"balloon expansion 5", "camera", "balloon: a region inflates to a flat shell without volume"},
    {"balloon", "coins", "balloon: flat pieces on each other, edges of four faces", ETable::Large},
    {"balloon expansion 5", "coins", "balloon: flat pieces on each other, edges of four faces", ETable::Large},
    {"balloon", "astronaut", "balloon: flat pieces on each other, edges of four faces", ETable::Large},
    {"balloon expansion 5", "astronaut", "balloon: flat pieces on each other, edges of four faces", ETable::Large},
    // The puzzle's bottom face is fanned over collinear points of a piece's outline: triangles of
    // zero area (Part_01 and Part_09 with a tolerance of -0.3; other pieces at the larger size).
    {"puzzle tolerance -0.3", "horse", "puzzle: triangles of zero area in a bottom face", ETable::Small},
    {"puzzle", "horse", "puzzle: triangles of zero area in a bottom face", ETable::Large},
    {"puzzle tolerance -0.3", "coins", "puzzle: triangles of zero area in a bottom face", ETable::Large},
    {"puzzle 30x20", "horse", "puzzle: triangles of zero area in a bottom face", ETable::Large},
    {"puzzle tolerance 0", "horse", "puzzle: triangles of zero area in a bottom face", ETable::Large},
    {"puzzle 30x20", "coins", "puzzle: triangles of zero area in a bottom face", ETable::Large},
    // The cookie cutter: single triangles of zero area.
    {"cutter inner", "astronaut", "cutter: triangles of zero area", ETable::Large},
    {"cutter", "horse", "cutter: a triangle of zero area", ETable::Large},
    {"cutter base holes", "horse", "cutter: a triangle of zero area", ETable::Large},
    // The negative extrusion of the larger camera photo: open along the relief's top face
    // without the message the extrusion gives for a region it cannot triangulate. The "Original"
    // base of the horse: its outline's faces wound the wrong way (840 edges). Elsewhere
    // triangles of zero area.
    {"extrusion negative", "camera", "extrusion: a hole in the relief's top face without the message", ETable::Large},
    {"extrusion support void", "camera", "extrusion: a hole in the relief's top face without the message", ETable::Large},
    {"extrusion base original", "horse", "extrusion: the original-outline base faces the wrong way", ETable::Large},
    {"extrusion base pentagon", "horse", "extrusion: triangles of zero area", ETable::Large},
    {"extrusion border 10", "astronaut", "extrusion: a triangle of zero area", ETable::Large},
    {"pillar sawtooth", "horse", "pillars: triangles of zero area in BaseCap.stl", ETable::Large},
};

}  // namespace

TEST(PhotoMagicSolids, EveryMethodWritesClosedParts)
{
    if (solids::Photos().empty())
        GTEST_SKIP() << "the photos of python3-skimage are not installed";
    using P = SPMParams;
    using T = SPMTexts;
    const SPMSweepCase cases[] = {
        {"balloon", 0, [](P*, T*) {}},
        {"balloon expansion 5", 0, [](P* p, T*) { p->m_balEX = 5; }},
        {"balloon small", 0, [](P* p, T*) { p->m_balMX = p->m_balMZ = 8; }, true},
        {"cutter", 1, [](P*, T*) {}},
        {"cutter unflipped", 1, [](P* p, T*) { p->m_cutFL = false; }},
        {"cutter inner", 1, [](P* p, T*) { p->m_cutIN = true; }},
        {"cutter base holes", 1, [](P* p, T*) { p->m_cutBH = true; }},
        {"cutter tight walls", 1, [](P* p, T*) { p->m_cutBL = 0.1; p->m_cutWT = 0.11; p->m_cutBW = 0.12; }},
        {"cutter text", 1, [](P* p, T* t) { p->m_cutPH = false; t->cut = L"IOX"; }},
        {"extrusion", 2, [](P*, T*) {}},
        {"extrusion negative", 2, [](P* p, T*) { p->m_extPOS = false; }},
        {"extrusion support convex", 2, [](P* p, T*) { p->m_extSU = 1; }},
        {"extrusion support triangle", 2, [](P* p, T*) { p->m_extSU = 2; }},
        {"extrusion support vertical", 2, [](P* p, T*) { p->m_extSU = 3; }},
        {"extrusion support void", 2, [](P* p, T*) { p->m_extSU = 4; }},
        {"extrusion base rounded", 2, [](P* p, T*) { p->m_extBS = 1; }},
        {"extrusion base pentagon", 2, [](P* p, T*) { p->m_extBS = 2; }, true},
        {"extrusion base hexagon", 2, [](P* p, T*) { p->m_extBS = 3; }, true},
        {"extrusion base octagon", 2, [](P* p, T*) { p->m_extBS = 4; }, true},
        {"extrusion base circle", 2, [](P* p, T*) { p->m_extBS = 5; }},
        {"extrusion base original", 2, [](P* p, T*) { p->m_extBS = 6; }},
        {"extrusion base photo size", 2, [](P* p, T*) { p->m_extBS = 7; }},
        {"extrusion angle 90", 2, [](P* p, T*) { p->m_extEA = 90; }},
        {"extrusion border 0", 2, [](P* p, T*) { p->m_extBC = 0; }},
        {"extrusion border 10", 2, [](P* p, T*) { p->m_extBC = 10; }},
        {"extrusion no base", 2, [](P* p, T*) { p->m_extBT = 0; }},
        {"extrusion no lift", 2, [](P* p, T*) { p->m_extEL = 0; }},
        {"extrusion key-ring hole", 2, [](P* p, T*) { p->m_extKH = 4; }},
        {"extrusion text", 2, [](P* p, T* t) { p->m_extPH = false; t->ext = L"IOX"; }},
        {"morphing", 3, [](P*, T*) {}},
        {"morphing negative", 3, [](P* p, T*) { p->m_morPOS = false; }},
        {"morphing 1 layer", 3, [](P* p, T*) { p->m_morTB = 1; }},
        {"morphing 20 layers", 3, [](P* p, T*) { p->m_morTB = 20; }, true},
        {"morphing no base", 3, [](P* p, T*) { p->m_morBT = 0; }},
        {"morphing text", 3, [](P* p, T* t) { p->m_morPH = false; t->mor1 = L"IO"; t->mor2 = L"OX"; }},
        {"painting", 4, [](P*, T*) {}},
        {"painting tolerance", 4, [](P* p, T*) { p->m_tol = -0.05; }},
        {"painting coarse", 4, [](P* p, T*) { p->m_patPS = 10; }},
        {"pillar line", 5, [](P*, T*) {}},
        {"pillar circle", 5, [](P* p, T*) { p->m_pilPAT = 1; }},
        {"pillar semicircle", 5, [](P* p, T*) { p->m_pilPAT = 2; }},
        {"pillar sawtooth", 5, [](P* p, T*) { p->m_pilPAT = 3; }},
        {"pillar sine", 5, [](P* p, T*) { p->m_pilPAT = 4; }},
        {"pillar random", 5, [](P* p, T*) { p->m_pilPAT = 5; }},
        {"pillar dark", 5, [](P* p, T*) { p->m_pilBRI = false; }},
        {"pillar no cap or base", 5, [](P* p, T*) { p->m_pilCH = 0; p->m_pilBH = 0; }},
        {"pillar tolerance 0", 5, [](P* p, T*) { p->m_tol = 0; }},  // the field takes values <= 0
        {"pillar tolerance -0.3", 5, [](P* p, T*) { p->m_tol = -0.3; }},
        {"puzzle", 6, [](P*, T*) {}},
        {"puzzle 2x2", 6, [](P* p, T*) { p->m_puzXS = p->m_puzYS = 2; }},
        {"puzzle no chamfer", 6, [](P* p, T*) { p->m_puzCH = 0; }},
        {"puzzle tolerance 0", 6, [](P* p, T*) { p->m_tol = 0; }},
        {"puzzle tolerance -0.3", 6, [](P* p, T*) { p->m_tol = -0.3; }},
        {"puzzle 30x20", 6, [](P* p, T*) { p->m_puzXS = 30; p->m_puzYS = 20; }, true},
    };
    solids::CSweepTally tally("PhotoMagic");
    const bool large = solids::LargeTable();
    pm_test::CBlockTextRaster raster;
    for (const SPMSweepCase& c : cases) {
        if (c.large && !large)
            continue;
        SPMParams base;
        base.m_method = c.method;
        // Coarse enough for a quick table; the large one traces finer.
        base.m_reso = large ? 0.3 : 1;
        SPMTexts texts;
        c.set(&base, &texts);
        {
            SPMParams checked = base;
            ASSERT_TRUE(ValidatePMParams(&checked)) << c.variant << ": the table's record is out of range";
        }
        const bool text = PMSweepTextMode(base);
        std::vector<std::string> inputs;
        if (text)
            inputs.push_back("text");
        else
            for (const solids::SPhotoInput& in : solids::Photos())
                inputs.push_back(in.name);
        for (const std::string& input : inputs) {
            SCOPED_TRACE(std::string(c.variant) + " @ " + input);
            CPMPanelModel model;
            model.raster = &raster;
            model.rng.seed(20260314u);   // the panel seeds afresh; a fixed seed keeps a run repeatable
            model.p = base;
            model.texts = texts;
            model.photoName = L"photo";
            std::string shown = input;
            if (!text) {
                model.photos.push_back(*solids::PhotoNamed(input));
                // The morph carves the second photo's silhouette across the first's.
                if (c.method == 3) {
                    const std::string other = input == "horse" ? "camera" : "horse";
                    model.photos.push_back(*solids::PhotoNamed(other));
                    shown += "+" + other;
                }
            }
            std::vector<std::string> said;
            const SPMReport report{[&said](const std::wstring& m) { said.push_back(WideToUtf8(m)); }, {}};
            EPMCalc calc;
            if (PMSweepCalc(c.method, &calc))
                model.Calc(calc, report, SPMProgress());
            CNebFile doc;
            CAxis scene;
            const SPMPreview preview = model.Preview(&doc, scene, [&]() { scene.SynNebFile(&doc); }, report);
            EXPECT_FALSE(preview.outOfMemory);
            EXPECT_EQ(preview.failure, "");
            QOR::Test::TempFolder folder("solids_pm");
            ASSERT_TRUE(folder.Ok());
            if (doc.NebCount() > 0) {
                CDispMgr layout;
                const std::vector<std::wstring> failed =
                    model.SaveModel(folder.path.wstring(), &scene, &doc, PMLabelMaker(), &layout);
                EXPECT_TRUE(failed.empty());
            }
            tally.Judge(c.variant, shown, folder.path, said,
                        [&model](const std::string& file) { return PMSweepBody(file, model.p); }, kPMKnown);
        }
    }
}
