// The split panel's planar, grid and radial cuts with every connector, through its preview and
// export functions, over spheres of two sizes, a torus, the ends of the fields' ranges and the
// shapes of real meshes: every written part is audited exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "Foundation/TempFiles.h"
#include "Mesh/StlFile.h"
#include "Neb/Split/SplitModel.h"
#include "Solids/RealShapes.h"
#include "Solids/RepairedShapes.h"
#include "Solids/RevolvedShapes.h"
#include "Solids/SurfaceShapes.h"
#include "Solids/SolidSweep.h"

using namespace QOR;
using solids::EBody;

namespace {

struct SSplitSweepCase {
    const char* variant;
    void (*set)(SSplitSettings*, std::vector<float> (&offsets)[3]);
    bool large = false;   // only in the large table
};

// The inner grid planes' offsets as the panel keeps them: one list per axis, a fraction of a
// cell each.
void SplitSweepOffsets(const SSplitSettings& s, float shift, std::vector<float> (&offsets)[3])
{
    const int counts[3] = {s.m_secX, s.m_secY, s.m_secZ};
    for (int a = 0; a < 3; ++a)
        offsets[a].assign(size_t(counts[a] - 1), shift);
}

// The dowels come as one file of many pins. A part is the model's share of one cell or sector,
// one solid of a convex model; of a torus or a notched block it may be several.
EBody SplitSweepBody(const std::string& file, bool convex)
{
    return file == "Dowel.stl" || !convex ? EBody::Several : EBody::One;
}

// The faults known to be open: delete a line once its mend merges.
const std::vector<solids::SKnownFault> kSplitKnown = {};

// The faults known to be open on the shapes of real meshes.
const std::vector<solids::SKnownFault> kSplitRealKnown = {};

// The faults known to be open on the repaired terrains and the plane of shells.
const std::vector<solids::SKnownFault> kSplitRepairedKnown = {};

// The faults known to be open on the turned surfaces and repaired scans.
const std::vector<solids::SKnownFault> kSplitRevolvedKnown = {};

// Faces of next to no area in the written files (a slicer drops them and opens the part there),
// beside what the sweep's audit judges.
std::vector<std::string> SplitSweepSpecks(const SSplitWritten& written)
{
    std::vector<std::string> faults;
    std::vector<std::wstring> files = written.paths;
    if (!written.dowelPath.empty())
        files.push_back(written.dowelPath);
    for (const std::wstring& file : files) {
        std::vector<float> tri;
        if (!ReadSTL(file.c_str(), &tri))
            continue;   // the sweep's audit says so
        const solid_audit::SAudit a = solid_audit::Audit(tri);
        if (a.thin > 0) {
            const std::wstring name = file.substr(file.rfind(L'/') + 1);
            faults.push_back(std::string(name.begin(), name.end()) + ": " + std::to_string(a.thin) +
                             " faces of next to no area");
        }
    }
    return faults;
}

// The table of every cut's cases.
const std::vector<SSplitSweepCase>& SplitSweepCases()
{
    using S = SSplitSettings;
    using O = std::vector<float>[3];
    static const std::vector<SSplitSweepCase> cases = {
        {"planar terrace plug", [](S*, O&) {}},
        {"planar claw plug", [](S* s, O&) { s->m_connType = 1; }},
        {"planar pyramid plug", [](S* s, O&) { s->m_connType = 2; }},
        {"planar terrace dowel", [](S* s, O&) { s->m_plug = false; }},
        {"planar claw dowel", [](S* s, O&) { s->m_plug = false; s->m_connType = 1; }},
        {"planar pyramid dowel", [](S* s, O&) { s->m_plug = false; s->m_connType = 2; }},
        {"planar plug shape 0", [](S* s, O&) { s->m_plugShape = 0; }},
        {"planar plug shape 2", [](S* s, O&) { s->m_plugShape = 2; }, true},
        {"planar plug shape 3", [](S* s, O&) { s->m_plugShape = 3; }, true},
        {"planar plug shape 4", [](S* s, O&) { s->m_plugShape = 4; }, true},
        {"planar plug shape 5", [](S* s, O&) { s->m_plugShape = 5; }, true},
        {"planar plug shape 6", [](S* s, O&) { s->m_plugShape = 6; }},
        {"planar claw plug shape 6", [](S* s, O&) { s->m_connType = 1; s->m_plugShape = 6; }, true},
        {"planar no connector", [](S* s, O&) { s->m_plugDepth = 0; }},
        {"planar tolerance", [](S* s, O&) { s->m_tolerance = 0.5; }},
        {"planar slanted", [](S* s, O&) { s->m_a = 1; s->m_b = 0.5f; s->m_c = 1; }},
        {"planar near the top", [](S* s, O&) { s->m_d = 0.9f; }},
        {"planar along X", [](S* s, O&) { s->m_a = 1; s->m_c = 0; }},
        {"planar along Y dowel", [](S* s, O&) { s->m_b = 1; s->m_c = 0; s->m_plug = false; }},
        {"natural", [](S* s, O&) { s->m_method = 1; }, true},
        {"natural along X", [](S* s, O&) { s->m_method = 1; s->m_a = 1; s->m_c = 0; }, true},
        {"grid", [](S* s, O& o) { s->m_method = 2; SplitSweepOffsets(*s, 0, o); }},
        {"grid 3x3x2 dowel",
         [](S* s, O& o) {
             s->m_method = 2;
             s->m_secX = s->m_secY = 3;
             s->m_secZ = 2;
             s->m_plug = false;
             SplitSweepOffsets(*s, 0, o);
         }},
        {"grid claw", [](S* s, O& o) { s->m_method = 2; s->m_connType = 1; SplitSweepOffsets(*s, 0, o); }},
        {"grid pyramid", [](S* s, O& o) { s->m_method = 2; s->m_connType = 2; SplitSweepOffsets(*s, 0, o); }},
        {"grid staggered", [](S* s, O& o) { s->m_method = 2; s->m_stagger = true; SplitSweepOffsets(*s, 0, o); }},
        {"grid offsets 0.5", [](S* s, O& o) { s->m_method = 2; SplitSweepOffsets(*s, 0.5f, o); }},
        {"grid offsets -0.5", [](S* s, O& o) { s->m_method = 2; SplitSweepOffsets(*s, -0.5f, o); }},
        {"grid 1x1x3", [](S* s, O& o) { s->m_method = 2; s->m_secX = s->m_secY = 1; s->m_secZ = 3; SplitSweepOffsets(*s, 0, o); }},
        {"grid 6x6x6", [](S* s, O& o) { s->m_method = 2; s->m_secX = s->m_secY = s->m_secZ = 6; SplitSweepOffsets(*s, 0, o); }, true},
        {"radial", [](S* s, O&) { s->m_method = 3; }},
        {"radial 1 cut", [](S* s, O&) { s->m_method = 3; s->m_radN = 1; }},
        {"radial 3 cuts", [](S* s, O&) { s->m_method = 3; s->m_radN = 3; }},
        {"radial 30 cuts", [](S* s, O&) { s->m_method = 3; s->m_radN = 30; }, true},
        {"radial dowel", [](S* s, O&) { s->m_method = 3; s->m_plug = false; }},
        {"radial claw", [](S* s, O&) { s->m_method = 3; s->m_connType = 1; }},
        {"radial pyramid dowel", [](S* s, O&) { s->m_method = 3; s->m_connType = 2; s->m_plug = false; }},
        {"radial about X", [](S* s, O&) { s->m_method = 3; s->m_radDir = 0; s->m_startAngle = 30; }},
        {"radial about X from 0", [](S* s, O&) { s->m_method = 3; s->m_radDir = 0; }},
        {"radial off the centre", [](S* s, O&) { s->m_method = 3; s->m_rcx = 0.3; s->m_rcy = -0.2; }},
    };
    return cases;
}

// One cut of one mesh through the panel's preview and export, every written part audited. A
// part is one solid only of a convex model.
void SplitSweepCase(solids::CSweepTally* tally, const char* variant, const SSplitSettings& base,
                    const std::vector<float> (&offsets)[3], const std::string& name, const std::vector<float>& tri,
                    bool convex, const std::vector<solids::SKnownFault>& known, bool closedInput = false)
{
    SCOPED_TRACE(std::string(variant) + " @ " + name);
    SSplitSettings s = base;
    // The panel holds the model with its box's minimum at the origin.
    std::vector<float> t = tri;
    float lo[3] = {t[0], t[1], t[2]};
    for (size_t i = 0; i < t.size(); ++i)
        lo[i % 3] = std::min(lo[i % 3], t[i]);
    for (size_t i = 0; i < t.size(); ++i)
        t[i] -= lo[i % 3];
    CMesh<float> mesh;
    ASSERT_TRUE(mesh.SetMesh(t.data(), int(t.size()), nullptr));
    const CCube<float> box = SplitDisplayBox(mesh.BoundingCube(), 1);
    CPt3D<float> centre;
    SSplitPreview preview;
    std::vector<std::string> said, faults;
    bool shown = true;
    if (s.m_method == 2)
        shown = SplitGridPreview(box, s, offsets, &preview);
    else if (s.m_method == 3)
        shown = SplitRadialPreview(box, s, &centre, &preview);
    else
        shown = SplitPlanePreview(box, s, &centre, &preview);
    EXPECT_TRUE(shown);
    QOR::Test::TempFolder folder("solids_split");
    ASSERT_TRUE(folder.Ok());
    SSplitCut cut;
    if (CutSplitMesh(&mesh, s, 1.0, centre, {}, offsets, &cut)) {
        SSplitWritten written;
        WriteSplitParts(&cut, s.m_method == 2, false, 1.0f, folder.path.wstring(), &written);
        EXPECT_TRUE(written.failed.empty());
        for (std::string& speck : SplitSweepSpecks(written))
            faults.push_back(std::move(speck));
        for (const std::wstring& part : written.open) {
            said.push_back(std::string(part.begin(), part.end()) + " is not closed: the model is open there.");
            // A closed model gives closed parts: naming one as open is no excuse there.
            if (closedInput)
                faults.push_back(std::string(part.begin(), part.end()) + " of a closed model named as open");
        }
    } else {
        said.push_back("Failed to split the mesh object.");
    }
    tally->Judge(variant, name, folder.path, said,
                 [convex](const std::string& file) { return SplitSweepBody(file, convex); }, known, faults);
}

// Runs every case of the table being run with its settings and grid offsets, each record
// checked to lie within the fields' ranges.
void SplitSweepTable(
    const std::function<void(const SSplitSweepCase&, const SSplitSettings&, const std::vector<float> (&)[3])>& run)
{
    const bool large = solids::LargeTable();
    for (const SSplitSweepCase& c : SplitSweepCases()) {
        if (c.large && !large)
            continue;
        SSplitSettings base;
        std::vector<float> offsets[3];
        c.set(&base, offsets);
        SSplitSettings checked = base;
        ClampSplitSettings(&checked);
        ASSERT_EQ(SplitSettingLines(checked), SplitSettingLines(base)) << c.variant << ": out of range";
        run(c, base, offsets);
    }
}

}  // namespace

TEST(SplitSolids, EveryCutWritesClosedParts)
{
    solids::CSweepTally tally("Split");
    SplitSweepTable([&](const SSplitSweepCase& c, const SSplitSettings& base, const std::vector<float> (&offsets)[3]) {
        for (const solids::SMeshInput& in : solids::Meshes())
            SplitSweepCase(&tally, c.variant, base, offsets, in.name, in.tri, in.name.rfind("sphere", 0) == 0,
                           kSplitKnown);
    });
}

// Every cut over the shapes real meshes bring (rims that touch, vertices on other rims, several
// shells, thin walls, edges of three or four faces, helices, embossed text, straight edges split
// by extra vertices): every part written closed, or, of a model that is not closed itself, named
// as open.
TEST(SplitSolids, CutsOfRealShapes)
{
    solids::CSweepTally tally("Split real shapes");
    const bool large = solids::LargeTable();
    SplitSweepTable([&](const SSplitSweepCase& c, const SSplitSettings& base, const std::vector<float> (&offsets)[3]) {
        for (const solids::SRealShape& shape : solids::RealShapes())
            if (large || !shape.large)
                SplitSweepCase(&tally, c.variant, base, offsets, shape.name, shape.tri, false, kSplitRealKnown,
                               shape.input == solids::EInput::Closed);
    });
}

// Every cut over turned surfaces whose rows of vertices lie a hair beside the planes through
// their axis, and over such a scan open at its top and stem, repaired as a maker repairs it: the
// cuts along those planes and the radial cuts about the axes give closed parts without faces of
// next to no area.
TEST(SplitSolids, CutsOfRevolvedScans)
{
    solids::CSweepTally tally("Split revolved scans");
    const bool large = solids::LargeTable();
    SplitSweepTable([&](const SSplitSweepCase& c, const SSplitSettings& base, const std::vector<float> (&offsets)[3]) {
        for (const solids::SRealShape& shape : solids::RevolvedShapes())
            if (large || !shape.large)
                SplitSweepCase(&tally, c.variant, base, offsets, shape.name, shape.tri, false, kSplitRevolvedKnown,
                               shape.input == solids::EInput::Closed);
    });
}

// Fans of 10 and 12 planes through a repaired scan, across its axis of turning: the fan's axis runs
// through the model, where every plane meets the points the earlier cuts and their plugs left a
// hair beside it. Every sector is written closed, without faces of next to no area.
TEST(SplitSolids, FansAcrossARevolvedScanWriteClosedSectors)
{
    solids::CSweepTally tally("Split fans across a revolved scan");
    for (const int planes : {10, 12}) {
        const std::string variant = "radial " + std::to_string(planes) + " cuts";
        SSplitSettings s;
        s.m_method = 3;
        s.m_radN = planes;
        const std::vector<float> offsets[3];
        for (const solids::SRealShape& shape : solids::RevolvedShapes())
            if (!shape.large)
                SplitSweepCase(&tally, variant.c_str(), s, offsets, shape.name, shape.tri, false, {},
                               shape.input == solids::EInput::Closed);
    }
}

// Every cut over prisms whose section is a bow tie of unequal lobes, their ends fanned across the
// crossing (the panel lays them out as the lobes): across the prism, along it through its ends,
// slanted, with every connector, on a grid and in fans, every part closed, outward and without
// faces of no area.
TEST(SplitSolids, CutsOfSelfCrossingPrisms)
{
    solids::CSweepTally tally("Split self-crossing prisms");
    SplitSweepTable([&](const SSplitSweepCase& c, const SSplitSettings& base, const std::vector<float> (&offsets)[3]) {
        for (const solids::SRealShape& shape : solids::SelfCrossingPrisms())
            SplitSweepCase(&tally, c.variant, base, offsets, shape.name, shape.tri, false, {}, true);
    });
}

// Every cut over models as a maker repairs them: a terrain whose rim no patch closes (the parts
// named as open), a terrain closed beneath, and a plane of shells pushed into each other with
// fins of two faces back to back and a tailplane mirrored inside out (the fins left out, the
// tailplane turned round: closed, outward parts).
TEST(SplitSolids, CutsOfRepairedModels)
{
    solids::CSweepTally tally("Split repaired models");
    const bool large = solids::LargeTable();
    SplitSweepTable([&](const SSplitSweepCase& c, const SSplitSettings& base, const std::vector<float> (&offsets)[3]) {
        for (const solids::SRealShape& shape : solids::RepairedShapes())
            if (large || !shape.large)
                SplitSweepCase(&tally, c.variant, base, offsets, shape.name, shape.tri, false, kSplitRepairedKnown,
                               shape.input != solids::EInput::Open);
    });
}

// A model made only of sheets drawn on both sides (shells of no volume) gives no cut in any
// method: the cut fails and says it left the shells out, and the panel makes no folder.
TEST(SplitSolids, ModelsOfSheetsOnlyGiveNoCut)
{
    std::vector<float> sheets;
    for (const bool vertical : {false, true}) {
        std::vector<float> sheet = MeshFixtures::Sheet(5, vertical);
        for (float& v : sheet)
            v *= 10;
        const std::vector<float> back = MeshFixtures::Reversed(sheet);
        sheets.insert(sheets.end(), sheet.begin(), sheet.end());
        sheets.insert(sheets.end(), back.begin(), back.end());
    }
    int cases = 0;
    SplitSweepTable([&](const SSplitSweepCase& c, const SSplitSettings& s, const std::vector<float> (&offsets)[3]) {
        SCOPED_TRACE(c.variant);
        CMesh<float> mesh;
        ASSERT_TRUE(mesh.SetMesh(sheets.data(), int(sheets.size()), nullptr));
        const CCube<float> box = SplitDisplayBox(mesh.BoundingCube(), 1);
        CPt3D<float> centre = box.Center();
        SSplitCut cut;
        EXPECT_FALSE(CutSplitMesh(&mesh, s, 1.0, centre, {}, offsets, &cut));
        EXPECT_GT(cut.flatShells, 0);
        EXPECT_TRUE(cut.parts.empty());
        ++cases;
    });
    EXPECT_GT(cases, 0);
}

// Radial fans of many sectors through the axis of turned models (a lathe-made pawn, the turned
// apple, a repaired apple scan), about that axis and across it: where every plane meets the axis,
// the sectors come to a point or an edge of next to no width, and the surface's sides a hair
// beside the axis are crossed by every plane. Every sector is written closed, outward, without
// faces of next to no area and without two faces pressed together.
TEST(SplitSolids, RadialFansOfManySectorsThroughTurnedModels)
{
    solids::CSweepTally tally("Split fans of many sectors");
    const bool large = solids::LargeTable();
    // A chess pawn as a lathe turns it: a foot, a waist and a ball on top, poles at both ends.
    const std::vector<std::array<double, 2>> pawn = {{0, 0},   {14, 0},  {14, 3},  {11, 5},  {8, 9},
                                                     {6, 20},  {9, 23},  {5, 25},  {7, 29},  {8, 33},
                                                     {7, 37},  {4, 40},  {0, 41}};
    std::vector<solids::SRealShape> shapes = {{"lathe pawn", solids::RevolvedSurface(pawn, 48, 2), solids::EInput::Closed}};
    for (const solids::SRealShape& shape : solids::RevolvedShapes())
        if (large || !shape.large)
            shapes.push_back(shape);
    // The small table: 32 sectors about each axis, 16 and 64 across the turning; the large one
    // up to 200 about each axis.
    std::vector<std::array<int, 2>> fans = {{8, 1}, {16, 0}, {16, 1}, {16, 2}, {32, 0}};
    if (large) {
        fans.clear();
        for (const int planes : {8, 14, 24, 32, 50, 64, 100})
            for (const int axis : {0, 1, 2})
                fans.push_back({planes, axis});
    }
    for (const auto& [planes, axis] : fans) {
        const std::string variant = "radial " + std::to_string(planes) + " cuts about " + "xyz"[axis];
        SSplitSettings s;
        s.m_method = 3;
        s.m_radN = planes;
        s.m_radDir = axis;
        const std::vector<float> offsets[3];
        for (const solids::SRealShape& shape : shapes)
            SplitSweepCase(&tally, variant.c_str(), s, offsets, shape.name, shape.tri, false, {}, true);
    }
}
