// Every photo-magic method through the panel's calculation, preview and export, over real photos,
// text and the ends of the fields' ranges: every written part is audited exactly.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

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
namespace fs = std::filesystem;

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
// base or support (the void support, or a vertical one past 80 degrees, which builds neither)
// its relief's islands apart. Every other file is one solid.
EBody PMSweepBody(const std::string& file, const SPMParams& p)
{
    for (const char* layer : {"White.stl", "Red.stl", "Green.stl", "Blue.stl"})
        if (file.size() >= std::strlen(layer) && file.compare(file.size() - std::strlen(layer), std::string::npos, layer) == 0)
            return EBody::Touching;
    const bool several = p.m_method == 0 || (p.m_method == 3 && p.m_morPH) ||
                         (p.m_method == 2 && (p.m_extSU == 4 || p.m_extBT == 0 || (p.m_extSU == 3 && p.m_extEA > 80)));
    return several ? EBody::Several : EBody::One;
}

// The faults known to be open: delete a line once its mend merges.
using solids::ETable;
const std::vector<solids::SKnownFault> kPMKnown = {};

// The stripes of the photo the pillars are cut from; every stripe holds one of the halftone's
// base lines, so each gives a pillar.
int PMSweepStripes(const SPMParams& p, const CFltImg& photo)
{
    const int w = photo.Width(), h = photo.Height();
    const double PH = p.m_pilH - p.m_pilBH - p.m_pilCH;
    if (!(PH > 0))
        return 0;
    const double c = std::trunc(h * p.m_pilW / PH + 1.5);
    if (!(c > 1) || c > w)
        return 0;
    int stripes = 0;
    for (double m = c; m + c < w; m += 3 * c)
        ++stripes;
    return stripes;
}

// Every stripe's pillar is written, or a message names it as left out; the named ones are
// counted and shown as unwritten parts, and are faults where every pillar must be built.
std::vector<std::string> PMSweepPillarCount(solids::CSweepTally* tally, const std::string& what, const SPMParams& p,
                                            const CFltImg& photo, const fs::path& folder,
                                            const std::vector<std::string>& said, bool everyPillar)
{
    int written = 0, named = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder / "photo_STL", ec))
        if (e.path().filename().string().rfind("Pillar_", 0) == 0)
            ++written;
    for (const std::string& m : said)
        if (m.rfind("Pillar ", 0) == 0 && m.size() > 7 && std::isdigit(static_cast<unsigned char>(m[7]))) {
            ++named;
            ++tally->unwritten;
            std::printf("[unwritten] %s: %s\n", what.c_str(), m.c_str());
        }
    const int stripes = PMSweepStripes(p, photo);
    if (written + named == stripes && (named == 0 || !everyPillar))
        return {};
    return {std::to_string(written) + " pillars written and " + std::to_string(named) + " named as left out, of " +
            std::to_string(stripes) + " stripes"};
}

// One case through the panel's calculation, preview and export; its files are judged.
void PMSweepRun(solids::CSweepTally* tally, const char* variant, const SPMParams& p, const SPMTexts& texts,
                const std::vector<std::pair<std::string, const CFltImg*>>& photos, pm_test::CBlockTextRaster* raster,
                bool everyPillar = false)
{
    std::string shown;
    for (const auto& photo : photos)
        shown += (shown.empty() ? "" : "+") + photo.first;
    if (photos.empty())
        shown = "text";
    SCOPED_TRACE(std::string(variant) + " @ " + shown);
    CPMPanelModel model;
    model.raster = raster;
    model.rng.seed(20260314u);   // the panel seeds afresh; a fixed seed keeps a run repeatable
    model.p = p;
    model.texts = texts;
    model.photoName = L"photo";
    for (const auto& photo : photos)
        model.photos.push_back(*photo.second);
    std::vector<std::string> said;
    const SPMReport report{[&said](const std::wstring& m) { said.push_back(WideToUtf8(m)); }, {}};
    EPMCalc calc;
    if (PMSweepCalc(p.m_method, &calc))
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
        const std::vector<std::wstring> failed = model.SaveModel(folder.path.wstring(), &scene, &doc, PMLabelMaker(), &layout);
        EXPECT_TRUE(failed.empty());
    }
    std::vector<std::string> faults;
    if (p.m_method == 5 && !photos.empty())
        faults = PMSweepPillarCount(tally, tally->Family() + " " + variant + " @ " + shown, p, *photos.front().second,
                                    folder.path, said, everyPillar);
    tally->Judge(variant, shown, folder.path, said, [&model](const std::string& file) { return PMSweepBody(file, model.p); },
                 kPMKnown, faults);
}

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
        std::vector<std::vector<std::pair<std::string, const CFltImg*>>> inputs;
        if (text)
            inputs.emplace_back();
        else
            for (const solids::SPhotoInput& in : solids::Photos()) {
                inputs.push_back({{in.name, &in.photo}});
                // The morph carves the second photo's silhouette across the first's.
                if (c.method == 3) {
                    const std::string other = in.name == "horse" ? "camera" : "horse";
                    inputs.back().emplace_back(other, solids::PhotoNamed(other));
                }
            }
        for (const auto& photos : inputs)
            PMSweepRun(&tally, c.variant, base, texts, photos, &raster);
    }
}

// Full-size ordinary photos at the panel's defaults, as a user first meets each method: every
// part closed and clean, every pillar of the photo built (none left out). The large table takes
// every method over photos of several kinds (coins, a portrait, a cat, a scanned page, text, a
// brick wall, grass; minutes under the sanitizers); the small one the camera's pillars.
TEST(PhotoMagicSolids, FullSizePhotosAtDefaults)
{
    const bool large = solids::LargeTable();
    std::vector<solids::SPhotoInput> photos;
    for (const char* name : {"coins", "camera", "chelsea", "page", "text", "astronaut", "brick", "grass"}) {
        solids::SPhotoInput in;
        in.name = name;
        if ((large || in.name == "camera") && solids::LoadSkimagePhoto((std::string(name) + ".png").c_str(), 0, &in.photo))
            photos.push_back(std::move(in));
    }
    if (photos.empty())
        GTEST_SKIP() << "the photos of python3-skimage are not installed";
    const char* names[7] = {"balloon", "cutter", "extrusion", "morphing", "painting", "pillar", "puzzle"};
    solids::CSweepTally tally("PhotoMagic full size");
    pm_test::CBlockTextRaster raster;
    for (int method = 0; method < 7; ++method)
        for (bool dark : {false, true}) {
            // The pillars' dark lines are other stripes of the halftone.
            if ((dark && method != 5) || (!large && (method != 5 || dark)))
                continue;
            SPMParams p;
            p.m_method = method;
            p.m_pilBRI = !dark;
            const std::string variant = std::string(names[method]) + (dark ? " dark" : "") + " defaults";
            for (size_t i = 0; i < photos.size(); ++i) {
                std::vector<std::pair<std::string, const CFltImg*>> in = {{photos[i].name, &photos[i].photo}};
                if (method == 3) {
                    const solids::SPhotoInput& next = photos[(i + 1) % photos.size()];
                    in.emplace_back(next.name, &next.photo);
                }
                PMSweepRun(&tally, variant.c_str(), p, SPMTexts(), in, &raster, true);
            }
        }
}

// The extrusion in the modes whose relief, and the void support's base, the scene extrudes as
// plates (lifted or tilted over the void support, tilted past 80 degrees over the vertical one),
// over full-size photos of several kinds: their float rings must still close every plate. Large
// table only (minutes).
TEST(PhotoMagicSolids, FullSizeExtrusionPlates)
{
    if (!solids::LargeTable())
        return;
    using P = SPMParams;
    using T = SPMTexts;
    const SPMSweepCase cases[] = {
        {"extrusion void lifted", 2, [](P* p, T*) { p->m_extSU = 4; }},
        {"extrusion void lifted negative", 2, [](P* p, T*) { p->m_extSU = 4; p->m_extPOS = false; }},
        {"extrusion void 30 degrees", 2, [](P* p, T*) { p->m_extSU = 4; p->m_extEA = 30; }},
        {"extrusion void 60 degrees unlifted", 2, [](P* p, T*) { p->m_extSU = 4; p->m_extEA = 60; p->m_extEL = 0; }},
        {"extrusion vertical 85 degrees", 2, [](P* p, T*) { p->m_extSU = 3; p->m_extEA = 85; }},
        {"extrusion vertical 90 degrees negative", 2,
         [](P* p, T*) { p->m_extSU = 3; p->m_extEA = 90; p->m_extPOS = false; }},
    };
    std::vector<solids::SPhotoInput> photos;
    for (const char* name : {"coins", "camera", "chelsea", "page", "text", "astronaut", "brick", "grass", "gravel",
                             "motorcycle_left"}) {
        solids::SPhotoInput in;
        in.name = name;
        if (solids::LoadSkimagePhoto((std::string(name) + ".png").c_str(), 0, &in.photo))
            photos.push_back(std::move(in));
    }
    if (photos.empty())
        GTEST_SKIP() << "the photos of python3-skimage are not installed";
    solids::CSweepTally tally("PhotoMagic full size plates");
    pm_test::CBlockTextRaster raster;
    for (const SPMSweepCase& c : cases) {
        SPMParams p;
        p.m_method = c.method;
        SPMTexts texts;
        c.set(&p, &texts);
        {
            SPMParams checked = p;
            ASSERT_TRUE(ValidatePMParams(&checked)) << c.variant << ": the table's record is out of range";
        }
        for (const solids::SPhotoInput& photo : photos)
            PMSweepRun(&tally, c.variant, p, texts, {{photo.name, &photo.photo}}, &raster);
    }
}
