/*
 * Checks the wave displacement, its preview and its STL export on small generated meshes.
 * Displacements are compared with an independent double-precision evaluation of the formula, and a
 * one-thread run is compared with a run under another thread setting. Drawing fills the model's
 * wave mesh from its settings, and saving is then given that same model and document, so the
 * export tests draw first. Export results are judged by the files on disk, the result's lists and
 * the settings left behind.
 */
#include "FabMethods/WOWave.h"
#include "Figure/NebFile.h"
#include "Foundation/Parallel.h"
#include "Foundation/TempFiles.h"
#include "Mesh/MeshFixtures.h"
#include "Mesh/StlFile.h"
#include "SolidAudit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace QOR;
namespace fs = std::filesystem;

namespace {

// The wave value written out from the formula: A G^(d/L) sin(2 pi (d/L + phase)).
double WOWaveExpected(const SWOSettings& s, int k, const CCube<float>& b, double d)
{
    // Lengths scale with the longest side M of the box. With M = 20, a wavelength setting of 0.3
    // gives L = 3 and an amplitude setting of 1 gives A = 1. Attenuation 1 gives G = 0.5, so the
    // wave has half its height at d = L and a quarter at 2L.
    const double M = std::max({b.x1 - b.x0, b.y1 - b.y0, b.z1 - b.z0});
    const double A = s.WO_AMP[k] * M / 20, G = 1 - 0.5 * s.WO_ATT[k], L = s.WO_WL[k] * M * 0.5;
    return A * std::pow(G, d / L) * std::sin(2 * M_PI * (d / L + s.WO_PHASE));
}

void WOWaveModel(const std::vector<float>& tri, SWOModel* model)
{
    // The count passed is of floats, nine to a triangle, not of triangles or vertices.
    CMesh<float> mesh(tri.data(), int(tri.size()));
    // The mesh is local and ends with this function, so the model has to hold its own data once
    // TakeMesh returns.
    model->TakeMesh(&mesh);
}

}  // namespace

// Every direction, one and two sources, no decay and halving per wavelength.
TEST(WOWave, DisplacementFollowsTheFormula)
{
    SWOModel model;
    WOWaveModel(MeshFixtures::Sphere(24, 12, 10), &model);
    const CCube<float> b = model.mesh.BoundingCube();
    std::vector<CPt3D<float>> base;
    // Output vertices are matched to these by index, so the displacement must keep both their
    // number and their order.
    model.mesh.GetVtx(&base);
    for (int dir = 0; dir < 4; ++dir)
        for (int sources = 1; sources <= 2; ++sources)
            for (float att : {0.0f, 1.0f}) {
                SWOSettings s;
                s.WO_WOD = dir;
                s.WO_WSRC = sources;
                s.WO_ATT[0] = s.WO_ATT[1] = att;
                s.WO_PHASE = 0.1f;
                // A wavelength set for the second source alone makes a mix-up of the two sources'
                // settings show in the sum.
                s.WO_WL[1] = 0.3f;
                std::vector<CPt3D<float>> out;
                WaveDisplace(s, model.mesh, &out);
                ASSERT_EQ(out.size(), base.size());
                for (size_t i = 0; i < base.size(); i += 7) {
                    const CPt3D<float>& p = base[i];
                    double D[3] = {0, 0, 0};
                    for (int k = 0; k < sources; ++k) {
                        // Source positions are offsets from the box centre in fractions of the
                        // box's sides: on a side from 0 to 20, a setting of 0.3 lies at 10 + 6 =
                        // 16.
                        const double S[3] = {(b.x0 + b.x1) / 2.0 + s.WO_WS[k][0] * (b.x1 - b.x0),
                                             (b.y0 + b.y1) / 2.0 + s.WO_WS[k][1] * (b.y1 - b.y0),
                                             (b.z0 + b.z1) / 2.0 + s.WO_WS[k][2] * (b.z1 - b.z0)};
                        const double r[3] = {p.x - S[0], p.y - S[1], p.z - S[2]};
                        if (dir < 3) {
                            // Directions 0 to 2 move points along that one axis, with the distance
                            // taken in the plane across it, so a vertex's own height along the
                            // axis does not alter its phase.
                            double d2 = 0;
                            for (int a = 0; a < 3; ++a)
                                if (a != dir)
                                    d2 += r[a] * r[a];
                            D[dir] += WOWaveExpected(s, k, b, std::sqrt(d2));
                        } else {
                            // Direction 3 pushes along the line from the source: r / d is the unit
                            // vector, and the contributions of the sources add up as vectors.
                            const double d = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
                            const double f = WOWaveExpected(s, k, b, d);
                            for (int a = 0; a < 3; ++a)
                                D[a] += r[a] / d * f;
                        }
                    }
                    EXPECT_NEAR(out[i].x, p.x + D[0], 1e-4) << dir << " " << sources << " " << att;
                    EXPECT_NEAR(out[i].y, p.y + D[1], 1e-4);
                    EXPECT_NEAR(out[i].z, p.z + D[2], 1e-4);
                }
            }
}

// A mesh large enough for several bands gives every vertex as one thread gives it.
TEST(WOWave, LargeMeshDisplacesAlikeOnAnyNumberOfThreads)
{
    SWOModel model;
    WOWaveModel(MeshFixtures::Sheet(130), &model);
    SWOSettings s;
    s.WO_WOD = 3;
    s.WO_WSRC = 2;
    // The limit outlasts the call, so it is set back to 0 before the second run, with no assertion
    // between that could return early and leave it at 1.
    SetMaxThreads(1);
    std::vector<CPt3D<float>> one;
    WaveDisplace(s, model.mesh, &one);
    SetMaxThreads(0);
    std::vector<CPt3D<float>> many;
    WaveDisplace(s, model.mesh, &many);
    ASSERT_EQ(one.size(), size_t(131 * 131));
    ASSERT_EQ(many.size(), one.size());
    // Comparing bytes asks for identical bits, stricter than a tolerance: even 0 and -0 would
    // differ.
    EXPECT_EQ(std::memcmp(many.data(), one.data(), one.size() * sizeof(one[0])), 0);
}

TEST(WOWave, NoWavelengthOrNoMeshGivesNoNaN)
{
    SWOSettings s;
    s.WO_WL[0] = 0;
    // Validation changes the copy, raising the zero wavelength to 0.05, while s keeps its zero for
    // the direct calls below.
    SWOSettings v = s;
    EXPECT_FALSE(ValidateWOSettings(&v));
    EXPECT_FLOAT_EQ(v.WO_WL[0], 0.05f);
    // Here G = 1 - 0.5 * 5 = -1.5, and a negative base raised to a fractional power is NaN in
    // std::pow.
    s.WO_ATT[0] = 5;   // unvalidated: a negative decay base
    SWOModel model;
    WOWaveModel(MeshFixtures::Sheet(4), &model);
    std::vector<CPt3D<float>> out;
    for (int dir = 0; dir < 4; ++dir) {
        s.WO_WOD = dir;
        WaveDisplace(s, model.mesh, &out);
        for (const CPt3D<float>& p : out)
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
    // The settings passed are the validated ones, so the refusal comes from the empty model.
    SWOModel empty;
    CNebFile doc;
    EXPECT_FALSE(DrawWave(v, &empty, &doc));
    EXPECT_EQ(doc.NebCount(), 0);
}

TEST(WOWave, PreviewMarksTheSources)
{
    SWOSettings s;
    s.WO_WSRC = 3;
    s.WO_WSACT = 1;
    SWOModel model;
    WOWaveModel(MeshFixtures::Sheet(8), &model);
    CNebFile doc;
    ASSERT_TRUE(DrawWave(s, &model, &doc));
    ASSERT_EQ(doc.NebCount(), 2);
    EXPECT_EQ(doc.GetNebType(1), int(NebBasicShape));
    EXPECT_EQ(model.waveMesh.VertexCount(), model.mesh.VertexCount());
}

// A shell of no volume (a sheet closed by Repair) would be displaced into a crumpled solid: the
// wave mesh leaves it out, keeping the mesh's vertices for the displacement, and the export
// writes the rest and says so; of a model of nothing else it writes nothing.
TEST(WOWave, ShellsOfNoVolumeAreLeftOutWithANote)
{
    const MeshFixtures::SBoxAndFin m;
    struct Case {
        const char* what;
        std::vector<float> soup;
        int flat;
        size_t written;   // triangles, 0 for no file
    };
    // A box has 6 faces of 2 triangles, hence 12. The fin adds one flat shell but no written
    // triangles.
    const Case cases[] = {{"a box", m.box, 0, 12}, {"a box and a fin", m.both, 1, 12}, {"only a fin", m.fin, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QOR::Test::TempFolder dir("wexlo_wave_flat");
        SWOModel model;
        WOWaveModel(c.soup, &model);
        SWOSettings s;
        CNebFile doc;
        ASSERT_TRUE(DrawWave(s, &model, &doc));
        EXPECT_EQ(model.waveFlatShells, c.flat);
        EXPECT_EQ(model.waveMesh.VertexCount(), model.mesh.VertexCount());
        SWOExportResult result;
        SaveWave(&s, &model, &doc, dir.path.wstring(), "M", WOSeqNone, {}, &result);
        // Leaving out the only shell counts as a note, not as a failed file, even though no STL
        // appears.
        EXPECT_TRUE(result.failed.empty());
        EXPECT_TRUE(result.open.empty());
        EXPECT_EQ(result.notes, c.flat ? std::vector<std::string>{kWOFlatShellsLeftOut} : std::vector<std::string>{});
        std::vector<float> tri;
        ASSERT_EQ(ReadSTL(dir.WPath("M_Wave.stl").c_str(), &tri), c.written > 0);
        if (c.written == 0)
            continue;
        const solid_audit::SAudit a = solid_audit::Audit(tri);
        EXPECT_TRUE(a.Closed() && a.Outward() && a.Clean()) << a.Describe();
        EXPECT_EQ(a.triangles, c.written);
    }
}

TEST(WOWave, SequencesAndModelUnits)
{
    SWOSettings s;
    s.WO_WOD = 2;
    // Starting phase and source offset are nonzero, so a sequence that put back 0 instead of the
    // former value would be caught.
    s.WO_PHASE = 0.25f;
    s.WO_WS[0][0] = 0.3f;
    SWOModel model;
    WOWaveModel(MeshFixtures::Sheet(6), &model);
    model.modelScale = 2;
    CNebFile doc;
    ASSERT_TRUE(DrawWave(s, &model, &doc));
    QOR::Test::TempFolder dir("wexlo_wave");
    SWOExportResult result;
    const SWOSettings before = s;
    int draws = 0;
    // The callback sees the settings through the same s that SaveWave steps, so each call redraws
    // the current frame. It runs 37 times for 36 frame files.
    SaveWave(&s, &model, &doc, dir.path.wstring(), "M", WOSeqPhase, [&] { ++draws; DrawWave(s, &model, &doc); }, &result);
    EXPECT_TRUE(result.failed.empty());
    // The sheet is open, and so is every surface the export wrote of it.
    EXPECT_EQ(result.open, (std::vector<std::string>{"M_Wave", "Phase_sequence"}));
    EXPECT_EQ(draws, 37);
    EXPECT_EQ(s.WO_PHASE, before.WO_PHASE);
    EXPECT_TRUE(fs::exists(dir.Path("M_Wave.stl")));
    for (const char* name : {"Phase_01.stl", "Phase_36.stl"})
        EXPECT_TRUE(fs::exists(dir.path / "Phase_sequence" / name)) << name;
    EXPECT_FALSE(fs::exists(dir.path / "Phase_sequence" / "Phase_37.stl"));

    // The main file is in model units: twice the mesh's coordinates.
    std::vector<float> tri;
    ASSERT_TRUE(ReadSTL(dir.WPath("M_Wave.stl").c_str(), &tri));
    float maxX = 0;
    for (size_t i = 0; i < tri.size(); i += 3)
        maxX = std::max(maxX, tri[i]);
    // Direction 2 moves points only in z, so the x extent stays that of the sheet and shows the
    // scale of 2 alone.
    EXPECT_FLOAT_EQ(maxX, 2 * model.waveMesh.BoundingCube().x1);

    // An empty redraw callback is accepted for a sequence too; the files are still written and the
    // source offset is put back.
    SaveWave(&s, &model, &doc, dir.path.wstring(), "M", WOSeqX, {}, &result);
    EXPECT_TRUE(result.failed.empty());
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir.path / "X_sequence")) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 101);
    EXPECT_TRUE(fs::exists(dir.path / "X_sequence" / "X_001.stl"));
    EXPECT_TRUE(fs::exists(dir.path / "X_sequence" / "X_101.stl"));
    EXPECT_EQ(s.WO_WS[0][0], 0.3f);
}
