// Every fabrication method that writes solids (Stack, Hash, Radial, Plate, Relief with each base
// shape, Module, Spin, Spring, Wave) or cut sheets (Contour) through the panel's preparation,
// preview and export, over spheres of two sizes, a torus, the ends of the fields' ranges and the
// shapes of real meshes: every written part is audited exactly, every cut sheet checked for parts
// that overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "FabMethods/WOPreview.h"
#include "Figure/NebFile.h"
#include "Foundation/ColorTable.h"
#include "Foundation/TempFiles.h"
#include "Neb/Fab/WOPanelLogic.h"
#include "Solids/CadShapes.h"
#include "Solids/RealShapes.h"
#include "Solids/RepairedShapes.h"
#include "Solids/SectionShapes.h"
#include "Solids/SolidSweep.h"
#include "Solids/SurfaceShapes.h"

using namespace QOR;
using solids::EBody;
namespace fs = std::filesystem;

namespace {

struct SFabSweepCase {
    const char* variant;
    int method;
    void (*set)(SWOSettings*);
    bool large = false;   // only in the large table
};

// The module numbers as block glyphs: "0" a square ring (a number with a hole), "1" a bar,
// any other character a full block, each 5 x 8 cells of 2 pixels with a blank cell between.
bool FabSweepDigits(const std::string& text, CImg2D<char>* out)
{
    const int cell = 2, w = int(text.size()) * 6 * cell + cell, h = 10 * cell;
    out->Alloc(w, h, char(0));
    for (size_t i = 0; i < text.size(); ++i) {
        const int left = (1 + int(i) * 6) * cell;
        for (int y = cell; y < 9 * cell; ++y)
            for (int x = left; x < left + 5 * cell; ++x) {
                const bool ring = x >= left + cell && x < left + 4 * cell && y >= 3 * cell && y < 7 * cell;
                const bool bar = x >= left + 2 * cell && x < left + 3 * cell;
                const bool on = text[i] == '0' ? !ring : text[i] == '1' ? bar : true;
                if (on)
                    out->Ptr()[y * w + x] = 127;
            }
    }
    return true;
}

// Dowels come as one file of many pins. The spin's copies are one part only where a cap or base
// plate joins them, and not where their cross-sections are closed apart from the plates (they
// touch or cross). A spring ends where the model's sections branch and new springs start over
// the branches (the notched block's U), one body each. Every other file is one part.
EBody FabSweepBody(const std::string& file, const SWOSettings& s, const SWOModel& model)
{
    const bool spinApart =
        s.WO_METHOD == WO_Spin && ((s.WO_SC == 0 && s.WO_SB == 0 && s.WO_RPT > 1) || model.spinApart);
    const bool springs = s.WO_METHOD == WO_Spring;
    // Wires that meet no other wire make a piece of their own.
    const bool wires = s.WO_METHOD == WO_Wireframe;
    return file.find("Dowel") != std::string::npos || spinApart || springs || wires ? EBody::Several : EBody::One;
}

// True when a body of the model meets neither the cap's cut nor the base's (an island in a
// sealed hollow, a block above the base line): no plate joins it to the rest.
bool FabSweepLooseBody(const SWOSettings& s, const solid_audit::SAudit& model)
{
    if (model.shellBoxes.empty())
        return false;
    float z0 = model.shellBoxes[0][2], z1 = model.shellBoxes[0][5];
    for (const auto& b : model.shellBoxes)
        z0 = std::min(z0, b[2]), z1 = std::max(z1, b[5]);
    const double H = double(z1) - double(z0);
    const double cap = z1 - 0.01 * s.WO_SC * H, base = z0 + 0.01 * s.WO_SB * H;
    for (size_t k = 0; k < model.shellBoxes.size(); ++k) {
        const auto& b = model.shellBoxes[k];
        const bool capped = s.WO_SC > 0 && b[5] >= cap, based = s.WO_SB > 0 && b[2] <= base;
        if (model.shellVolumes[k] > 0 && !capped && !based)
            return true;
    }
    return false;
}

// The faults known to be open: delete a line once its mend merges.
using solids::ETable;
const std::vector<solids::SKnownFault> kFabKnown = {};

// The faults known to be open on the sections that real meshes bring.
const std::vector<solids::SKnownFault> kFabSectionKnown = {};

// The faults known to be open on the CAD shapes.
const std::vector<solids::SKnownFault> kFabCadKnown = {};

// The faults known to be open on the shapes of real meshes.
const std::vector<solids::SKnownFault> kFabRealKnown = {};

// The table of every method's cases.
const std::vector<SFabSweepCase>& FabSweepCases()
{
    using S = SWOSettings;
    static const std::vector<SFabSweepCase> cases = {
        {"contour", WO_Contour, [](S*) {}},
        {"contour frame 6 with socket", WO_Contour, [](S* s) { s->WO_FRMSHAPE = 6; s->WO_BASE = true; }, true},
        {"stack", WO_Stack, [](S*) {}},
        {"stack along X", WO_Stack, [](S* s) { s->WO_SDIR = 0; }},
        {"stack along Y", WO_Stack, [](S* s) { s->WO_SDIR = 1; }, true},
        {"stack frame 3", WO_Stack, [](S* s) { s->WO_FRMSHAPE = 3; }},
        {"stack frame 6", WO_Stack, [](S* s) { s->WO_FRMSHAPE = 6; }},
        {"stack frame 1", WO_Stack, [](S* s) { s->WO_FRMSHAPE = 1; }, true},
        {"stack frame 2", WO_Stack, [](S* s) { s->WO_FRMSHAPE = 2; }, true},
        {"stack frame 4", WO_Stack, [](S* s) { s->WO_FRMSHAPE = 4; }, true},
        {"stack frame 5", WO_Stack, [](S* s) { s->WO_FRMSHAPE = 5; }, true},
        {"stack thick sheets", WO_Stack, [](S* s) { s->WO_SHEET_T = 20; }},
        {"stack narrow ring", WO_Stack, [](S* s) { s->WO_CONTOUR_W = 0.5; }},
        {"hash", WO_Hash, [](S*) {}},
        {"hash 1 layer", WO_Hash, [](S* s) { s->WO_X_LAYER = s->WO_Z_LAYER = 1; }},
        {"hash 20 layers", WO_Hash, [](S* s) { s->WO_X_LAYER = s->WO_Z_LAYER = 20; }, true},
        {"hash tilt -45", WO_Hash, [](S* s) { s->WO_TILT = -45; }},
        {"hash tilt 45", WO_Hash, [](S* s) { s->WO_TILT = 45; }},
        {"hash slot tolerance", WO_Hash, [](S* s) { s->WO_SLOT_T = 0.49 * s->WO_SHEET_T; }},
        {"radial", WO_Hash, [](S* s) { s->WO_ORT = false; }},
        {"radial centre 1 1", WO_Hash, [](S* s) { s->WO_ORT = false; s->WO_RCX = s->WO_RCY = 1; }},
        {"radial centre -1 -1", WO_Hash, [](S* s) { s->WO_ORT = false; s->WO_RCX = s->WO_RCY = -1; }},
        {"radial tilt 45", WO_Hash, [](S* s) { s->WO_ORT = false; s->WO_TILT = 45; }, true},
        {"plate", WO_Plate, [](S*) {}},
        {"plate mold making", WO_Plate, [](S* s) { s->WO_MOLD = true; }, true},
        {"plate slot tolerance", WO_Plate, [](S* s) { s->WO_SLOT_T = 0.49 * s->WO_SHEET_T; }, true},
        {"relief", WO_Relief, [](S*) {}},
        {"relief base 0", WO_Relief, [](S* s) { s->WO_BASE_S = 0; s->WO_BASE_T = 5; }},
        {"relief base 1", WO_Relief, [](S* s) { s->WO_BASE_S = 1; s->WO_BASE_T = 5; }},
        {"relief base 2", WO_Relief, [](S* s) { s->WO_BASE_S = 2; s->WO_BASE_T = 5; }},
        {"relief base 3", WO_Relief, [](S* s) { s->WO_BASE_S = 3; s->WO_BASE_T = 5; }},
        {"relief base 4", WO_Relief, [](S* s) { s->WO_BASE_S = 4; s->WO_BASE_T = 5; }},
        {"relief base 5", WO_Relief, [](S* s) { s->WO_BASE_S = 5; s->WO_BASE_T = 5; }},
        {"relief base 6", WO_Relief, [](S* s) { s->WO_BASE_S = 6; s->WO_BASE_T = 5; }},
        {"relief no base", WO_Relief, [](S* s) { s->WO_BASE_T = 0; }},
        {"relief double", WO_Relief, [](S* s) { s->WO_SGLS = false; }},
        {"relief negative", WO_Relief, [](S* s) { s->WO_POS = false; }},
        {"relief bury 90", WO_Relief, [](S* s) { s->WO_BURY = 9; }},
        {"relief no border", WO_Relief, [](S* s) { s->WO_BORDER_S = 0; s->WO_BORDER_T = 0; }, true},
        {"relief from -Z", WO_Relief, [](S* s) { s->WO_RDIR = 5; }, true},
        {"relief from +Y", WO_Relief, [](S* s) { s->WO_RDIR = 2; }, true},
        {"module", WO_Module, [](S*) {}},
        {"module claw", WO_Module, [](S* s) { s->WO_TCP = 1; }},
        {"module pyramid", WO_Module, [](S* s) { s->WO_TCP = 2; }},
        {"module dowel", WO_Module, [](S* s) { s->WO_PLUG = false; }},
        {"module claw dowel", WO_Module, [](S* s) { s->WO_TCP = 1; s->WO_PLUG = false; }, true},
        {"module pyramid dowel", WO_Module, [](S* s) { s->WO_TCP = 2; s->WO_PLUG = false; }, true},
        {"module plug 0", WO_Module, [](S* s) { s->WO_PLUG_S = 0; }},
        {"module plug 6", WO_Module, [](S* s) { s->WO_PLUG_S = 6; }},
        {"module natural", WO_Module, [](S* s) { s->WO_PLANE = false; }, true},
        {"module no numbers", WO_Module, [](S* s) { s->WO_PARTNO = false; }},
        {"module round bed no numbers", WO_Module, [](S* s) { s->WO_PARTNO = false; s->WO_PRINTER_BEDS = 1; s->WO_PRINTER_D = 80; }},
        {"module round bed", WO_Module, [](S* s) { s->WO_PRINTER_BEDS = 1; s->WO_PRINTER_D = 80; }},
        {"module tolerance 2", WO_Module, [](S* s) { s->WO_PLUG_T = 2; }},
        {"module tolerance -2", WO_Module, [](S* s) { s->WO_PLUG_T = -2; }, true},
        {"spin", WO_Spin, [](S*) {}},
        {"spin cone", WO_Spin, [](S* s) { s->WO_SPS = 1; }},
        {"spin vase", WO_Spin, [](S* s) { s->WO_SPS = 2; s->WO_KNOT = 7; }},
        {"spin sphere", WO_Spin, [](S* s) { s->WO_SPS = 3; }},
        {"spin sphere 10", WO_Spin, [](S* s) { s->WO_SPS = 3; s->WO_SPH = 10; }},
        {"spin sphere 350", WO_Spin, [](S* s) { s->WO_SPS = 3; s->WO_SPH = 350; }},
        {"spin spiral", WO_Spin, [](S* s) { s->WO_SPS = 4; }},
        {"spin 1 copy", WO_Spin, [](S* s) { s->WO_RPT = 1; }},
        // 36 copies of 9 degrees: apart (copies wider than 360 / WO_RPT overlap by design).
        {"spin 36 copies", WO_Spin, [](S* s) { s->WO_RPT = 36; s->WO_ARA = 9; }, true},
        {"spin facing -Y", WO_Spin, [](S* s) { s->WO_ORI = 3; }},
        {"spin cap and base at 20", WO_Spin, [](S* s) { s->WO_SC = 20; s->WO_SB = 20; }},
        {"spin no cap or base", WO_Spin, [](S* s) { s->WO_SC = 0; s->WO_SB = 0; }},
        {"spring", WO_Spring, [](S*) {}},
        {"spring narrow", WO_Spring, [](S* s) { s->WO_SGW = 0.5; s->WO_SGT = 0.5; }},
        {"spring tight", WO_Spring, [](S* s) { s->WO_SGS = 0.01; }},
        {"wave", WO_Wave, [](S*) {}},
        {"wireframe 3D", WO_Wireframe, [](S* s) { s->WO_WF2D = false; s->WO_X_LAYER = s->WO_Y_LAYER = s->WO_Z_LAYER = 2; },
         true},
    };
    return cases;
}

// The labels of the sheet parts the preview made, as the sheets name them (the Contour and Plate
// parts by their numbers, the Stack parts by layer and part, the Hash sheets by kind, layer and
// part).
std::vector<std::string> FabSweepSheetLabels(const SWOSettings& s, const SWOModel& model)
{
    std::vector<std::string> labels;
    auto ids = [&labels](const std::vector<CRing2D<float>>& parts, const std::vector<CPt3D<int>>& id, const char* kind) {
        for (size_t i = 0; i < parts.size(); ++i)
            labels.push_back(SheetPartLabel(i < id.size() ? id[i] : CPt3D<int>(0, int(i), -1), kind));
    };
    switch (s.WO_METHOD) {
    case WO_Contour:
        for (size_t i = 0; i < model.m_sheetParts.size(); ++i)
            labels.push_back(std::to_string(i + 1));
        break;
    case WO_Stack:
        for (size_t i = 0; i < model.m_sheetParts.size(); ++i)
            labels.push_back(i < model.m_sheetPartIds.size() ? SheetPartLabel(model.m_sheetPartIds[i])
                                                             : std::to_string(i + 1));
        break;
    case WO_Hash:
        ids(model.m_sheetParts, model.m_sheetPartIds, "Z");
        ids(model.m_xSheetParts, model.m_xSheetPartIds, "X");
        break;
    case WO_Plate:
        for (size_t i = 0; i < model.m_plates.size(); ++i)
            labels.push_back(std::to_string(i + 1));
        break;
    default: break;
    }
    return labels;
}

// One case over one mesh: the panel's preparation, preview and export, every part audited and
// every cut sheet checked.
void FabSweepCase(solids::CSweepTally* tally, const SFabSweepCase& c, const SWOSettings& base, const std::string& name,
                  const std::vector<float>& tri, const std::vector<solids::SKnownFault>& known,
                  bool closedInput = false, bool spinsClosed = false)
{
    SCOPED_TRACE(std::string(c.variant) + " @ " + name);
    SWOSettings s = base;
    SWOModel model;
    CMesh<float> mesh;
    ASSERT_TRUE(mesh.SetMesh(tri.data(), int(tri.size()), nullptr));
    model.TakeMesh(&mesh);
    std::vector<std::string> said;
    SWOReport report;
    report.box = [&said](const std::string& m) { said.push_back(m); };
    report.canvas = [&said](const std::string& m) {
        if (!m.empty())
            said.push_back(m);
    };
    CNebFile doc;
    WOPrepareMethod(s, &model, report);
    const SWODrawn drawn = WODrawPreview(s, &model, &doc, report);
    WOFinishDocument(s, model, &doc);
    QOR::Test::TempFolder folder("solids_fab");
    ASSERT_TRUE(folder.Ok());
    std::vector<std::string> faults;
    int sheetParts = 0;
    // Sheet parts the export named as falling apart into pieces: their files hold several bodies.
    std::vector<std::string> pieces;
    if (drawn.drawn && drawn.exportEnabled) {
        SWOExportHooks hooks;
        hooks.saveAssembly = [](const std::wstring&) { return true; };
        hooks.raster = FabSweepDigits;
        hooks.report = report;
        SWOExported out;
        WOExportParts(&s, &model, &doc, folder.path.wstring(), "m", hooks, &out);
        if (!out.refused.empty())
            said.push_back(out.refused);
        // A sheet part whose outline does not triangulate is left out and named; a closed model
        // gives no such part.
        const bool sheetMethod = s.WO_METHOD == WO_Stack || s.WO_METHOD == WO_Hash || s.WO_METHOD == WO_Plate;
        for (const std::string& path : out.result.failed) {
            said.push_back(solids::kUnwritten + path);
            if (closedInput && sheetMethod)
                faults.push_back(path + " of a closed model left out");
        }
        for (const std::string& note : out.result.notes)
            said.push_back(note);
        for (const std::string& part : out.result.open) {
            said.push_back(part + " is not closed: the model is open there.");
            // A closed model gives closed parts: naming one as open is no excuse there, but for
            // spin copies, which may touch or cross each other however closed the model is
            // (unless spinsClosed: the model's shells touch nowhere and the copies stay apart).
            if (closedInput && (s.WO_METHOD != WO_Spin || spinsClosed))
                faults.push_back(part + " of a closed model named as open");
        }
        if (!model.openSolid.empty())
            said.push_back(model.openSolid);
        pieces = out.result.pieces;
        if (out.sheets) {
            const std::vector<std::string> sheet =
                solids::SheetFaults(folder.path, FabSweepSheetLabels(s, model), out.result.oversize,
                                    ToMM(s.WO_UNIT, s.WO_SHEET_W), ToMM(s.WO_UNIT, s.WO_SHEET_H), &sheetParts);
            faults.insert(faults.end(), sheet.begin(), sheet.end());
        }
    }
    // A shell of the model that no plate joins to the rest (a hammer's head above the base line,
    // an island in a sealed hollow) stays a body of its own in each spin copy; a wave writes the
    // model's shells as they are.
    const bool spinOrWave = s.WO_METHOD == WO_Wave || s.WO_METHOD == WO_Spin;
    const solid_audit::SAudit input = spinOrWave ? solid_audit::Audit(tri) : solid_audit::SAudit();
    const bool shells = (s.WO_METHOD == WO_Wave || (s.WO_METHOD == WO_Spin && (spinsClosed || FabSweepLooseBody(s, input)))) &&
                        input.Bodies() > 1;
    auto body = [&s, &model, &pieces, shells](const std::string& file) {
        const std::string stem = fs::path(file).stem().string();
        return shells || std::find(pieces.begin(), pieces.end(), stem) != pieces.end() ? EBody::Several
                                                                                        : FabSweepBody(file, s, model);
    };
    tally->Judge(c.variant, name, folder.path, said, body, known, faults, sheetParts);
}

// The record of a case: printer volumes that cut the larger models into a few modules.
SWOSettings FabSweepSettings(const SFabSweepCase& c)
{
    SWOSettings base;
    base.WO_METHOD = c.method;
    base.WO_PRINTER_X = base.WO_PRINTER_Y = base.WO_PRINTER_Z = 70;
    base.WO_SHEET_W = 300;
    base.WO_SHEET_H = 200;
    c.set(&base);
    return base;
}

// The cases of the relief (its depth maps take about a second each) or of the other methods.
void FabSweep(const char* family, bool relief)
{
    SColorTable::Initialize();   // the assemblies' part colours
    solids::CSweepTally tally(family);
    const bool large = solids::LargeTable();
    for (const SFabSweepCase& c : FabSweepCases()) {
        if ((c.large && !large) || (c.method == WO_Relief) != relief)
            continue;
        const SWOSettings base = FabSweepSettings(c);
        {
            SWOSettings checked = base;
            ASSERT_TRUE(ValidateWOSettings(&checked)) << c.variant << ": the table's record is out of range";
        }
        for (const solids::SMeshInput& in : solids::Meshes()) {
            // The relief's depth maps take about a second whatever the mesh: in the small table
            // only its plain case goes over every mesh, the others over the large sphere.
            if (!large && c.method == WO_Relief && std::string(c.variant) != "relief" && in.name != "sphere r60")
                continue;
            FabSweepCase(&tally, c, base, in.name, in.tri, kFabKnown);
        }
    }
}

// The cases given over the shapes of real meshes (the large ones in the large table only), each
// record checked to lie within the fields' ranges.
template <size_t N>
void FabRealShapesSweep(const char* family, const SFabSweepCase (&cases)[N],
                        const std::vector<solids::SRealShape>& shapes = solids::RealShapes(),
                        const std::vector<solids::SKnownFault>& known = kFabRealKnown, bool spinsClosed = false)
{
    solids::CSweepTally tally(family);
    const bool large = solids::LargeTable();
    for (const SFabSweepCase& c : cases) {
        if (c.large && !large)
            continue;
        const SWOSettings base = FabSweepSettings(c);
        {
            SWOSettings checked = base;
            ASSERT_TRUE(ValidateWOSettings(&checked)) << c.variant << ": the table's record is out of range";
        }
        for (const solids::SRealShape& shape : shapes)
            if (large || !shape.large)
                FabSweepCase(&tally, c, base, shape.name, shape.tri, known, shape.input == solids::EInput::Closed,
                             spinsClosed);
    }
}

}  // namespace

TEST(FabSolids, EveryMethodButReliefWritesClosedParts)
{
    FabSweep("Fab", false);
}

TEST(FabSolids, ReliefWithEveryBaseShapeWritesClosedParts)
{
    FabSweep("Fab relief", true);
}

// The sheet methods over the shapes real meshes bring (rims that touch, vertices on other rims,
// several shells, thin walls, edges of three faces, helices, embossed text, straight edges split
// by extra vertices): every part written closed, or named, and no two parts of a sheet overlap.
TEST(FabSolids, SheetMethodsOnRealShapes)
{
    SColorTable::Initialize();
    using S = SWOSettings;
    const SFabSweepCase cases[] = {
        {"contour", WO_Contour, [](S*) {}},
        {"contour frame 6", WO_Contour, [](S* s) { s->WO_FRMSHAPE = 6; }, true},
        {"stack", WO_Stack, [](S*) {}},
        {"stack along X", WO_Stack, [](S* s) { s->WO_SDIR = 0; }, true},
        {"stack thin sheets", WO_Stack, [](S* s) { s->WO_SHEET_T = 1; }, true},
        {"stack narrow ring", WO_Stack, [](S* s) { s->WO_CONTOUR_W = 2; }},
        {"hash", WO_Hash, [](S*) {}},
        {"hash 12 layers", WO_Hash, [](S* s) { s->WO_X_LAYER = s->WO_Z_LAYER = 12; }, true},
        {"hash tilt 30", WO_Hash, [](S* s) { s->WO_TILT = 30; }, true},
        {"radial", WO_Hash, [](S* s) { s->WO_ORT = false; }, true},
        {"plate", WO_Plate, [](S*) {}},
        {"plate fingers 5", WO_Plate, [](S* s) { s->WO_FINGER_W = 5; }, true},
        {"plate mold making", WO_Plate, [](S* s) { s->WO_MOLD = true; }, true},
        {"plate slot tolerance", WO_Plate, [](S* s) { s->WO_SLOT_T = 0.49 * s->WO_SHEET_T; }, true},
    };
    FabRealShapesSweep("Fab real shapes", cases);
}

// The sheet methods over sections that real meshes bring (holes that overlap and nest, loops of no
// width, outline vertices on one line within the rounding of floats): every part of these closed
// models written closed, outward and without faces of nearly no area, none left out.
TEST(FabSolids, SheetMethodsOnSectionShapes)
{
    SColorTable::Initialize();
    using S = SWOSettings;
    const SFabSweepCase cases[] = {
        {"stack", WO_Stack, [](S*) {}},
        {"stack along X", WO_Stack, [](S* s) { s->WO_SDIR = 0; }, true},
        {"stack thin sheets", WO_Stack, [](S* s) { s->WO_SHEET_T = 1; }, true},
        {"hash 4 layers", WO_Hash, [](S* s) { s->WO_X_LAYER = s->WO_Z_LAYER = 4; }},
        {"hash 12 layers", WO_Hash, [](S* s) { s->WO_X_LAYER = s->WO_Z_LAYER = 12; }, true},
        {"radial", WO_Hash, [](S* s) { s->WO_ORT = false; }, true},
        {"plate", WO_Plate, [](S*) {}},
        {"plate mold making", WO_Plate, [](S* s) { s->WO_MOLD = true; }, true},
        {"plate slot tolerance", WO_Plate, [](S* s) { s->WO_SLOT_T = 0.49 * s->WO_SHEET_T; }, true},
    };
    FabRealShapesSweep("Fab section shapes", cases, solids::SectionShapes(), kFabSectionKnown);
}

// The methods that make solids of the whole mesh (modules, spin copies, springs) over the shapes
// real meshes bring: every part written closed, or named.
TEST(FabSolids, SolidMethodsOnRealShapes)
{
    SColorTable::Initialize();
    using S = SWOSettings;
    const SFabSweepCase cases[] = {
        // A printer of 25 mm cuts every shape into modules.
        {"module", WO_Module, [](S* s) { s->WO_PRINTER_X = s->WO_PRINTER_Y = s->WO_PRINTER_Z = 25; }},
        {"module dowel", WO_Module,
         [](S* s) { s->WO_PRINTER_X = s->WO_PRINTER_Y = s->WO_PRINTER_Z = 25; s->WO_PLUG = false; }, true},
        // Numbers imprinted on the parts of open models too (a helix with a fin).
        {"module natural", WO_Module,
         [](S* s) { s->WO_PRINTER_X = s->WO_PRINTER_Y = s->WO_PRINTER_Z = 25; s->WO_PLANE = false; }},
        {"spin", WO_Spin, [](S*) {}},
        {"spin sphere", WO_Spin, [](S* s) { s->WO_SPS = 3; }, true},
        {"spin no cap or base", WO_Spin, [](S* s) { s->WO_SC = 0; s->WO_SB = 0; }, true},
        {"spring", WO_Spring, [](S*) {}},
        {"spring tight", WO_Spring, [](S* s) { s->WO_SGS = 0.01; }, true},
    };
    FabRealShapesSweep("Fab real shapes solids", cases);
}

// The sheet methods over the sections real meshes bring: crossing contours of a model of many
// shells, sections of walls of no thickness, a head scan's long smooth outlines, terrains cut
// into many islands. No part of a sheet overlaps another and every part of the preview is on a
// sheet.
TEST(FabSolids, SheetMethodsOnSlicedShapes)
{
    SColorTable::Initialize();
    using S = SWOSettings;
    const SFabSweepCase cases[] = {
        {"contour", WO_Contour, [](S*) {}},
        {"contour along X", WO_Contour, [](S* s) { s->WO_SDIR = 0; }, true},
        {"stack", WO_Stack, [](S*) {}},
        {"stack along Y", WO_Stack, [](S* s) { s->WO_SDIR = 1; }, true},
        {"stack narrow ring", WO_Stack, [](S* s) { s->WO_CONTOUR_W = 2; }, true},
        {"hash", WO_Hash, [](S*) {}},
        {"hash 4 layers", WO_Hash, [](S* s) { s->WO_X_LAYER = s->WO_Z_LAYER = 4; }, true},
    };
    FabRealShapesSweep("Fab sliced shapes", cases, solids::SheetShapes());
}

// The spin, spring and plate methods over CAD parts and furniture: a hammer of two shells that
// overlap spun (its handle alone at the base line, a cross-section of little radial extent far
// from the axis), an auger's helical flight in springs and spins, spur gears in plates (flank
// plates whose jointed outlines run a hair by themselves) and spins. Every part closed, outward
// and without a face of next to no area, the float cross product a reader takes included; the
// spin copies of these models are written closed, never named open.
TEST(FabSolids, SolidMethodsOnCadShapes)
{
    SColorTable::Initialize();
    using S = SWOSettings;
    const SFabSweepCase cases[] = {
        {"spin", WO_Spin, [](S*) {}},
        {"spin sphere", WO_Spin, [](S* s) { s->WO_SPS = 3; }, true},
        {"spin spiral", WO_Spin, [](S* s) { s->WO_SPS = 4; }, true},
        {"spin facing -Y", WO_Spin, [](S* s) { s->WO_ORI = 3; }, true},
        {"spring", WO_Spring, [](S*) {}},
        {"spring tight", WO_Spring, [](S* s) { s->WO_SGS = 0.01; }, true},
        {"plate", WO_Plate, [](S*) {}},
        {"plate fingers 5", WO_Plate, [](S* s) { s->WO_FINGER_W = 5; }, true},
    };
    FabRealShapesSweep("Fab CAD shapes", cases, solids::CadShapes(), kFabCadKnown, true);
}

// The frames of surfaces without thickness (open sheets, sheets folded onto themselves) and of
// walls that cross, whose sections cross or run back along themselves: no hole of a frame cuts
// along itself. The plates of models of many shells with open plates resting on them.
TEST(FabSolids, FramesOfSurfacesAndPlatesOfManyShells)
{
    SColorTable::Initialize();
    using S = SWOSettings;
    const SFabSweepCase frames[] = {
        {"contour", WO_Contour, [](S*) {}},
        {"contour along X", WO_Contour, [](S* s) { s->WO_SDIR = 0; }, true},
        {"contour thin sheets", WO_Contour, [](S* s) { s->WO_SHEET_T = 1; }, true},
    };
    FabRealShapesSweep("Fab frames of surfaces", frames, solids::SurfaceShapes());
    const SFabSweepCase plates[] = {
        {"plate", WO_Plate, [](S*) {}},
        {"plate fingers 5", WO_Plate, [](S* s) { s->WO_FINGER_W = 5; }, true},
    };
    FabRealShapesSweep("Fab plates of many shells", plates, solids::ShellShapes());
}

// Modules of models as a maker repairs them (RepairedShapes), with plugs of a tolerance of 0.2
// and with dowels: the wavy terrain's parts named as open, every other part closed and outward,
// the fins of no volume left out with a note.
TEST(FabSolids, ModulesOfRepairedModels)
{
    SColorTable::Initialize();
    using S = SWOSettings;
    const SFabSweepCase cases[] = {
        {"module 50", WO_Module, [](S* s) { s->WO_PRINTER_X = s->WO_PRINTER_Y = s->WO_PRINTER_Z = 50; s->WO_PLUG_T = 0.2; }},
        {"module 25 dowel", WO_Module,
         [](S* s) { s->WO_PRINTER_X = s->WO_PRINTER_Y = s->WO_PRINTER_Z = 25; s->WO_PLUG = false; }, true},
        {"module 50 natural", WO_Module,
         [](S* s) { s->WO_PRINTER_X = s->WO_PRINTER_Y = s->WO_PRINTER_Z = 50; s->WO_PLANE = false; }, true},
        {"module round bed", WO_Module, [](S* s) { s->WO_PRINTER_BEDS = 1; s->WO_PRINTER_D = 50; }, true},
    };
    solids::CSweepTally tally("Fab repaired models");
    const bool large = solids::LargeTable();
    for (const SFabSweepCase& c : cases) {
        if (c.large && !large)
            continue;
        const SWOSettings base = FabSweepSettings(c);
        for (const solids::SRealShape& shape : solids::RepairedShapes())
            if (large || !shape.large)
                FabSweepCase(&tally, c, base, shape.name, shape.tri, {}, shape.input != solids::EInput::Open);
    }
}

// Spins and waves of models as a maker repairs them (RepairedShapes): the plane's tailplane
// mirrored inside out comes out outward and its fins of no volume are left out with a note; the
// wavy terrain's spin is named as open.
TEST(FabSolids, SpinsAndWavesOfRepairedModels)
{
    SColorTable::Initialize();
    using S = SWOSettings;
    const SFabSweepCase cases[] = {
        {"spin", WO_Spin, [](S*) {}},
        {"spin cap and base at 20", WO_Spin, [](S* s) { s->WO_SC = 20; s->WO_SB = 20; }, true},
        {"spin no cap or base", WO_Spin, [](S* s) { s->WO_SC = 0; s->WO_SB = 0; }, true},
        {"wave", WO_Wave, [](S*) {}},
    };
    FabRealShapesSweep("Fab spins and waves of repaired models", cases, solids::RepairedShapes(), {}, true);
}

// Models made only of shells of no volume (sheets drawn double-sided, as a game model's blades
// and fins, or closed by Repair): every method's export refuses before it writes anything, the
// folder left as it was, and says why instead of naming an assembly or readme.
TEST(FabSolids, ModelsOfSheetsOnlyAreRefusedInEveryMethod)
{
    SColorTable::Initialize();
    auto both = [](std::vector<float> t) {
        const std::vector<float> back = MeshFixtures::Reversed(t);
        t.insert(t.end(), back.begin(), back.end());
        return t;
    };
    auto moved = [](std::vector<float> t, float k, float dx, float dy, float dz) {
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            t[i] = t[i] * k + dx;
            t[i + 1] = t[i + 1] * k + dy;
            t[i + 2] = t[i + 2] * k + dz;
        }
        return t;
    };
    // Blades at two heights, a tail fin standing across them and a fin of one triangle.
    std::vector<float> blades = both(moved(MeshFixtures::Sheet(6), 10, -30, -5, 40));
    for (const std::vector<float>& more :
         {both(moved(MeshFixtures::Sheet(3), 10, -15, -15, 10)), both(moved(MeshFixtures::Sheet(4, true), 10, -20, 0, 0)),
          both(moved(MeshFixtures::SBoxAndFin().fin, 0.5f, 0, 0, 0))})
        blades.insert(blades.end(), more.begin(), more.end());
    const solids::SMeshInput models[] = {
        {"double-sided sheet", both(moved(MeshFixtures::Sheet(4), 10, 0, 0, 0))},
        {"blades and fins", blades},
    };
    solids::CSweepTally tally("Fab sheets only");
    const bool large = solids::LargeTable();
    for (const SFabSweepCase& c : FabSweepCases()) {
        if (c.large && !large)
            continue;
        for (const solids::SMeshInput& in : models) {
            SCOPED_TRACE(std::string(c.variant) + " @ " + in.name);
            SWOSettings s = FabSweepSettings(c);
            SWOModel model;
            CMesh<float> mesh;
            ASSERT_TRUE(mesh.SetMesh(in.tri.data(), int(in.tri.size()), nullptr));
            model.TakeMesh(&mesh);
            CNebFile doc;
            WOPrepareMethod(s, &model, {});
            WODrawPreview(s, &model, &doc, {});
            WOFinishDocument(s, model, &doc);
            QOR::Test::TempFolder folder("solids_fab_sheets");
            ASSERT_TRUE(folder.Ok());
            SWOExportHooks hooks;
            bool assemblyAsked = false;
            hooks.saveAssembly = [&assemblyAsked](const std::wstring&) { return assemblyAsked = true; };
            hooks.raster = FabSweepDigits;
            SWOExported out;
            WOExportParts(&s, &model, &doc, folder.path.wstring(), "m", hooks, &out);
            EXPECT_EQ(out.refused, kWONothingToMake);
            EXPECT_FALSE(assemblyAsked);
            EXPECT_TRUE(fs::is_empty(folder.path));
            EXPECT_TRUE(out.result.failed.empty() && out.assembly.empty() && out.readme.empty());
            EXPECT_EQ(WOExportSummary(folder.path.wstring(), out), kWONothingToMake);
            tally.Judge(c.variant, in.name, folder.path, {out.refused}, [](const std::string&) { return EBody::One; }, {});
        }
    }
    EXPECT_EQ(tally.refused, tally.cases);
}
