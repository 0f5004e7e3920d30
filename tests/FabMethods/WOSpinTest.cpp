#include "FabMethods/WOCalc.h"
#include "FabMethods/WOSpin.h"
#include "Fabricate/CutFixtures.h"
#include "Fabricate/CutShapes.h"
#include "Figure/NebFile.h"
#include "Foundation/ExternalTools.h"
#include "Foundation/Records.h"
#include "Foundation/TempFiles.h"
#include "Mesh/MeshFixtures.h"
#include "Mesh/StlFile.h"
#include "Scene/MeshCheck.h"
#include "SolidAudit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace QOR;

namespace {

constexpr double kSpinTestPi = 3.141592653589793;

// A box model of 20 x 60 x 100 mesh units at the origin.
void WOSpinModel(SWOModel* model, double scale)
{
    const std::vector<float> box = MeshFixtures::Box(0, 0, 0, 20, 60, 100);
    CMesh<float> mesh(box.data(), int(box.size()));
    model->TakeMesh(&mesh);
    model->modelScale = scale;
}

double WOSpinRadius(const CPt3D<float>& p) { return std::hypot(double(p.x), double(p.y)); }
double WOSpinAngle(const CPt3D<float>& p) { return std::atan2(double(p.y), double(p.x)) * 180 / kSpinTestPi; }

// The natural cubic spline through equally spaced values y at parameter t in [0, n - 1],
// solved here by the tridiagonal system M[k-1] + 4 M[k] + M[k+1] = 6 (y[k-1] - 2 y[k] + y[k+1]).
double WONaturalSpline(const std::vector<double>& y, double t)
{
    const size_t n = y.size();
    std::vector<double> M(n, 0), c(n, 0), d(n, 0);
    for (size_t k = 1; k + 1 < n; ++k) {
        const double r = 6 * (y[k - 1] - 2 * y[k] + y[k + 1]);
        const double m = 4 - (k > 1 ? c[k - 1] : 0);
        c[k] = 1 / m;
        d[k] = (r - (k > 1 ? d[k - 1] : 0)) / m;
    }
    for (size_t k = n - 2; k >= 1; --k) {
        M[k] = d[k] - c[k] * M[k + 1];
        if (k == 1)
            break;
    }
    const size_t i = std::min(size_t(t), n - 2);
    const double u = t - double(i);
    return (1 - u) * y[i] + u * y[i + 1] + ((std::pow(1 - u, 3) - (1 - u)) * M[i] + (u * u * u - u) * M[i + 1]) / 6;
}

}  // namespace

// Copy angles, cylinder and cone radii, the vase profile, the sphere band.
TEST(WOSpin, ShapesMapThePoints)
{
    SWOModel model;
    WOSpinModel(&model, 2);
    SWOSettings s;
    s.WO_RPT = 2;
    s.WO_ARA = 60;
    CWOSpinMap map;
    ASSERT_TRUE(map.Init(s, model));
    CPt3D<float> p;
    // "+X": y1 at the start angle, y0 at the end; x1 inside (25), x0 outside (45); heights z s.
    struct SCopy {
        int copy;
        float y;
        double angle;
    } copies[] = {{0, 60, -30}, {0, 0, 30}, {1, 60, 150}, {1, 0, -150}};
    for (const SCopy& c : copies) {
        ASSERT_TRUE(map.Map(c.copy, 20, c.y, 10, &p));
        EXPECT_NEAR(WOSpinAngle(p), c.angle, 1e-4);
        EXPECT_NEAR(WOSpinRadius(p), 25, 1e-4);
        EXPECT_FLOAT_EQ(p.z, 20);
    }
    ASSERT_TRUE(map.Map(0, 0, 30, 0, &p));
    EXPECT_NEAR(WOSpinRadius(p), 45, 1e-4);

    s.WO_SPS = 1;
    ASSERT_TRUE(map.Init(s, model));
    ASSERT_TRUE(map.Map(0, 20, 30, 0, &p));
    EXPECT_NEAR(WOSpinRadius(p), 30, 1e-4);
    ASSERT_TRUE(map.Map(0, 20, 30, 100, &p));
    EXPECT_NEAR(WOSpinRadius(p), 20, 1e-4);

    s.WO_SPS = 2;
    s.WO_KNOT = 3;
    s.WO_TKT[0] = 1, s.WO_TKT[1] = 0.5, s.WO_TKT[2] = 1;
    ASSERT_TRUE(map.Init(s, model));
    const std::vector<double> knots = {25, 12.5, 25};
    for (float z : {0.0f, 100.0f, 50.0f, 75.0f, 10.0f}) {
        ASSERT_TRUE(map.Map(0, 20, 30, z, &p));
        const double t = (100.0 - z) * 2 / 100;
        EXPECT_NEAR(WOSpinRadius(p), WONaturalSpline(knots, t), 1e-4) << z;
    }
    ASSERT_TRUE(map.Map(0, 20, 30, 50, &p));
    EXPECT_NEAR(WOSpinRadius(p), 12.5, 1e-5);

    s.WO_SPS = 3;
    model.modelScale = 1;
    ASSERT_TRUE(map.Init(s, model));
    ASSERT_TRUE(map.Map(0, 20, 30, 100, &p));   // top, b = 0
    EXPECT_NEAR(WOSpinRadius(p), 50 * std::cos(67.5 * kSpinTestPi / 180), 1e-4);
    EXPECT_NEAR(WOSpinRadius(p), 19.13, 0.01);
    EXPECT_NEAR(p.z, 50 + 46.19, 0.01);
    ASSERT_TRUE(map.Map(0, 20, 30, 0, &p));
    EXPECT_NEAR(p.z, 50 - 46.19, 0.01);
    ASSERT_TRUE(map.Map(0, 20, 30, 50, &p));
    EXPECT_NEAR(WOSpinRadius(p), 50, 1e-4);
    EXPECT_NEAR(p.z, 50, 1e-4);
}

TEST(WOSpin, SpiralArcLengths)
{
    SWOModel model;
    WOSpinModel(&model, 1);
    SWOSettings s;
    s.WO_SPS = 4;
    s.WO_RPT = 1;
    s.WO_MT = 20;
    s.WO_SEP = 10;
    CWOSpinMap map;
    ASSERT_TRUE(map.Init(s, model));
    EXPECT_NEAR(map.SpiralP(), 4.7746, 1e-4);
    // E s = 60 here; the centre line (x = cx) at y = y1 is L = 60, at y = y0 L = 120.
    for (double L : {60.0, 120.0}) {
        CPt3D<float> p;
        ASSERT_TRUE(map.Map(0, 10, float(120 - L), 0, &p));
        const double theta = CWOSpinMap::SpiralTheta(L, map.SpiralP());
        EXPECT_NEAR(WOSpinRadius(p), map.SpiralP() * theta, 1e-3);
        // L = P theta sqrt(1 + theta^2 / 4) inverts.
        EXPECT_NEAR(map.SpiralP() * theta * std::sqrt(1 + theta * theta / 4), L, 1e-9);
    }
    EXPECT_NEAR(CWOSpinMap::SpiralTheta(100, map.SpiralP()), 6.32, 0.01);
    EXPECT_NEAR(map.SpiralP() * CWOSpinMap::SpiralTheta(100, map.SpiralP()), 30.17, 0.01);
    EXPECT_NEAR(map.SpiralP() * CWOSpinMap::SpiralTheta(200, map.SpiralP()), 43.18, 0.01);
}

// Every shape with a base (and for some a cap): the body and plates together are closed; the
// ring plates hold three strips of 73 stations, the spiral plate its outline of 72 per copy.
TEST(WOSpin, PlatesCloseTheBody)
{
    QOR::Test::TempFolder dir("wexlo_spin");
    for (int shape = 0; shape <= 4; ++shape)
        for (int cap : {0, 10}) {
            SWOModel model;
            const std::vector<float> ball = MeshFixtures::Sphere(64, 32, 30);
            CMesh<float> mesh(ball.data(), int(ball.size()));
            model.TakeMesh(&mesh);
            SWOSettings s;
            s.WO_SPS = shape;
            s.WO_RPT = shape == 4 ? 3 : 2;
            s.WO_SC = cap;
            s.WO_SB = 2;
            CalcSpin(s, &model);
            ASSERT_FALSE(model.spinBody.empty());
            ASSERT_FALSE(model.spinBottom.empty());
            CNebFile doc;
            std::string canvas = "x";
            SWOReport report;
            report.canvas = [&canvas](const std::string& t) { canvas = t; };
            ASSERT_TRUE(DrawSpin(s, &model, &doc, report)) << shape;
            EXPECT_EQ(canvas, "");
            ASSERT_EQ(doc.NebCount(), cap ? 3 : 2);
            // The base plate's first primitives.
            const int base = doc.NebCount() - 1;
            const SNebHeader& hd = doc.GetHeader(base);
            const float* y = reinterpret_cast<const float*>(doc.YPtr(base));
            const float* z = reinterpret_cast<const float*>(doc.ZPtr(base));
            if (shape != 4) {
                ASSERT_GE(hd.nYCount, 4);
                for (int k = 0; k < 3; ++k) {
                    EXPECT_EQ(z[k], 9.0f);
                    EXPECT_EQ(FloatToIndex(y[k + 1]) - FloatToIndex(y[k]), 146 * 3);
                }
            } else {
                // 72 points a copy; the two junctions of three copies are shared points on
                // either edge.
                EXPECT_EQ(z[0], 8.0f);
                EXPECT_EQ(FloatToIndex(y[1]) - FloatToIndex(y[0]), 4 * (72 * 3 - 4) * 3);
                EXPECT_EQ(z[1], 10.0f);
                EXPECT_EQ(FloatToIndex(y[2]) - FloatToIndex(y[1]), (72 * 3 - 4) * 3);
            }
            SWOExportResult result;
            ASSERT_TRUE(SaveSpin(model, &doc, dir.path.wstring(), &result));
            EXPECT_TRUE(result.notes.empty());
            std::vector<float> tri;
            ASSERT_TRUE(ReadSTL(dir.WPath("Spin.stl").c_str(), &tri));
            EXPECT_TRUE(scene_test::EdgesSharedTwice(tri)) << shape << " " << cap;
            if (QOR::Test::HaveTool(QOR::Test::kAdmeshProbe)) {
                const QOR::Test::SAdmeshReport r = QOR::Test::CheckSTL(dir.Path("Spin.stl"));
                EXPECT_TRUE(r.ran && r.disconnectedFacets == 0 && r.backwardsEdges == 0) << shape << " " << cap;
            }
        }
}

// A shell of no volume (a sheet closed by Repair) would be spun into a solid of no volume: it is
// left out, and the export says so; of a model of nothing else it writes nothing.
TEST(WOSpin, ShellsOfNoVolumeAreLeftOutWithANote)
{
    const MeshFixtures::SBoxAndFin m;
    struct Case {
        const char* what;
        std::vector<float> soup;
        int flat;
        bool written;
    };
    const Case cases[] = {{"a box", m.box, 0, true}, {"a box and a fin", m.both, 1, true}, {"only a fin", m.fin, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QOR::Test::TempFolder dir("wexlo_spin_flat");
        CMesh<float> mesh(c.soup.data(), int(c.soup.size()));
        SWOModel model;
        model.TakeMesh(&mesh);
        const SWOSettings s;
        CalcSpin(s, &model);
        EXPECT_EQ(model.spinFlatShells, c.flat);
        CNebFile doc;
        DrawSpin(s, &model, &doc, SWOReport());
        SWOExportResult result;
        EXPECT_EQ(SaveSpin(model, &doc, dir.path.wstring(), &result), c.written);
        EXPECT_TRUE(result.failed.empty());
        EXPECT_EQ(result.notes, c.flat ? std::vector<std::string>{kWOFlatShellsLeftOut} : std::vector<std::string>{});
        std::vector<float> tri;
        ASSERT_EQ(ReadSTL(dir.WPath("Spin.stl").c_str(), &tri), c.written);
        if (!c.written)
            continue;
        const solid_audit::SAudit a = solid_audit::Audit(tri);
        EXPECT_TRUE(a.Closed() && a.Outward() && a.Clean() && a.thin == 0) << a.Describe();
        EXPECT_EQ(a.Shells(), 1);
    }
}

// Models whose cut cross-sections are not plain discs: every spin part written is one closed,
// clean solid facing outward.
TEST(WOSpin, PlatesCloseAwkwardCrossSections)
{
    struct Case {
        const char* name;
        std::vector<float> mesh;
        int shape, copies, cap, base;
        double degrees = 60;   // of one copy
        bool apart = false;    // the cross-sections closed apart from the plates
        int bodies = 1;        // where they are not
    };
    const std::vector<float> kNotch =
        CutFixtures::Extruded({{0, 0}, {60, 0}, {60, 30}, {33, 30}, {33, 6}, {27, 6}, {27, 30}, {0, 30}}, 40);
    const std::vector<float> kL = CutShapes::Prism({{0, 0}, {60, 0}, {60, 15}, {15, 15}, {15, 50}, {0, 50}}, 0, 40);
    const std::vector<float> kCrossing =
        CutFixtures::Joined(MeshFixtures::Box(0, 0, 0, 40, 20, 20), MeshFixtures::Box(30, -10, 0, 50, 30, 15));
    const Case cases[] = {
        // Cut at 20 % of its height the cap and base lines fall between float steps: the cut's
        // points lie a last bit or two off its plane and must lie on it, where the plate is laid.
        {"L prism at 20 %", kL, 0, 2, 20, 20},
        {"L prism cone at 20 %", kL, 1, 3, 20, 20},
        // A block with a slit a thousandth wide, in one copy without plates: bent round, the
        // slit's walls lie closer than the document's rounding, which would merge them into
        // faces of no area and edges of four faces.
        {"slit block", CutShapes::Prism({{0, 0}, {30, 0}, {30, 40}, {30.001f, 40}, {30.001f, 0}, {60, 0}, {60, 60}, {0, 60}}, 0, 40),
         0, 1, 0, 0},
        // Two balls that overlap: their sections at the cap line cross, the plate's face round
        // them has no triangulation; each section is closed by a face of its own.
        {"two overlapping balls", CutFixtures::Joined(MeshFixtures::Sphere(24, 12, 20),
                                                      CutFixtures::Shifted(MeshFixtures::Sphere(24, 12, 15), 25, 5, 3)),
         0, 2, 20, 20, 60, true},
        // Cut near its top and bottom a torus leaves rings: the plate holds an island in the
        // ring's hole.
        {"torus at 20 %", MeshFixtures::Torus(24, 12, 30, 10), 0, 4, 20, 20},
        // A block 60 wide, 30 high and 40 deep with a slot 6 wide cut 24 deep from its top, of
        // a few large faces: bent round the spiral its sides must bend too, or they cut across
        // the plate's outline.
        {"notched block spiral", kNotch, 4, 2, 0, 2},
        // Its base line at 20 % lies on the slot's floor (within a rounding error): the plate
        // leaves open what the body leaves open, no slivers a rounding error high.
        {"notched block at 20 %", kNotch, 0, 2, 20, 20},
        // 36 copies of 9 degrees squeeze the base's cross-section into a thin sliver whose tip
        // the document's rounding flattens.
        {"sphere in 36 copies", MeshFixtures::Sphere(48, 24, 60), 0, 36, 0, 2, 9},
        // A hammer of two shells pushed into each other: only the handle, 6 of the model's 100
        // across the bend, reaches the base line, a cross-section so thin radially that the
        // plate's 72-sided circles cut into it; its head stays a body of its own in each copy.
        {"hammer of two shells", CutFixtures::Joined(MeshFixtures::Box(0, 40, 5, 100, 60, 25), MeshFixtures::Box(47, 0, 0, 53, 100, 10)),
         0, 2, 0, 2, 60, false, 3},
        // A ball with a smaller one pushed into it from below: the smaller one's cross-section at
        // the base line lies inside the larger's turning the same way, no hole of it; each is
        // closed by a face of its own.
        {"ball pushed into a ball", CutFixtures::Joined(MeshFixtures::Sphere(24, 12, 20),
                                                        CutFixtures::Shifted(MeshFixtures::Sphere(24, 12, 7), 1, 0, -13)),
         0, 2, 0, 2, 60, true},
        // Two blocks crossing each other on one floor: their floors overlap there, and the bend
        // splits both alike, which would join them into sides of four faces and faces twice.
        // They are spun as their union, each copy one body without plates, joined by a cap.
        {"blocks crossing on one floor", kCrossing, 0, 2, 0, 0, 60, false, 2},
        {"blocks crossing on one floor, capped", kCrossing, 0, 2, 20, 0},
        // Blocks side by side on one floor sharing a side: four faces on it, two walls face to face.
        {"blocks side by side sharing a side",
         CutFixtures::Joined(MeshFixtures::Box(0, 0, 0, 20, 20, 20), MeshFixtures::Box(20, 0, 0, 40, 20, 10)), 0, 2, 0, 0, 60,
         false, 2},
    };
    QOR::Test::TempFolder dir("wexlo_spin_awkward");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SWOModel model;
        CMesh<float> mesh(c.mesh.data(), int(c.mesh.size()));
        model.TakeMesh(&mesh);
        SWOSettings s;
        s.WO_SPS = c.shape;
        s.WO_RPT = c.copies;
        s.WO_SC = c.cap;
        s.WO_SB = c.base;
        s.WO_ARA = c.degrees;
        CalcSpin(s, &model);
        CNebFile doc;
        ASSERT_TRUE(DrawSpin(s, &model, &doc, {}));
        EXPECT_EQ(model.openSolid, "");
        EXPECT_EQ(model.spinApart, c.apart);
        SWOExportResult result;
        ASSERT_TRUE(SaveSpin(model, &doc, dir.path.wstring(), &result));
        std::vector<float> tri;
        ASSERT_TRUE(ReadSTL(dir.WPath("Spin.stl").c_str(), &tri));
        const solid_audit::SAudit a = solid_audit::Audit(tri);
        EXPECT_TRUE(a.Closed() && a.Clean() && a.Outward()) << a.Describe();
        if (!c.apart) {
            EXPECT_EQ(a.Bodies(), c.bodies) << a.Describe();
        }
    }
}

TEST(WOSpin, BaseHeightsAndRadialExtent)
{
    SWOModel model;
    WOSpinModel(&model, 2);
    SWOSettings s;   // cylinder, MID 50, MT 20, no cap, base at 2 %
    CalcSpin(s, &model);
    CNebFile doc;
    ASSERT_TRUE(DrawSpin(s, &model, &doc, {}));
    ASSERT_EQ(doc.NebCount(), 2);
    const int n = doc.GetHeader(1).nXCount;
    const float* x = reinterpret_cast<const float*>(doc.XPtr(1));
    float lo = 1e9f, hi = -1e9f;
    double rmin = 1e9, rmax = 0;
    for (int k = 0; k + 2 < n; k += 3) {
        lo = std::min(lo, x[k + 1]), hi = std::max(hi, x[k + 1]);
        const double r = std::hypot(double(x[k]), double(x[k + 2]));
        rmin = std::min(rmin, r), rmax = std::max(rmax, r);
    }
    EXPECT_NEAR(hi, 2 * 2.0, 1e-4);   // the base line at 2 % of 100, times the scale
    EXPECT_NEAR(lo, 4.0 - 5, 1e-4);
    EXPECT_NEAR(rmin, 24.6, 1e-3);
    EXPECT_NEAR(rmax, 45.4, 1e-3);
}

TEST(WOSpin, FailuresLeaveTheDocumentEmpty)
{
    SWOModel model;
    WOSpinModel(&model, 1);
    SWOSettings s;
    s.WO_SPS = 2;
    s.WO_KNOT = 1;   // below the record's range: no spline
    CalcSpin(s, &model);
    CNebFile doc;
    std::string canvas;
    SWOReport report;
    report.canvas = [&canvas](const std::string& t) { canvas = t; };
    EXPECT_FALSE(DrawSpin(s, &model, &doc, report));
    EXPECT_EQ(canvas, "Failed to generate spin.");
    EXPECT_EQ(doc.NebCount(), 0);
    QOR::Test::TempFolder dir("wexlo_spin");
    SWOExportResult result;
    EXPECT_FALSE(SaveSpin(model, &doc, dir.path.wstring(), &result));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("Spin.stl")));
}

// The Repeat control from its default to its maximum at the default arc of 60 degrees, on a
// solid box and on a torus (a hole through it): wider than 360 / Repeat the copies overlap, and
// where an arc is a whole number of steps a copy's end would meet a later copy's start face to
// face. Every spin is written closed, clean and outward.
TEST(WOSpin, EveryRepeatToTheMaximumIsClosed)
{
    const std::vector<float> ring = MeshFixtures::Torus(48, 24, 30, 10);
    for (int repeat : {1, 2, 12, 36}) {
        for (const bool hole : {false, true}) {
            SCOPED_TRACE(std::to_string(repeat) + (hole ? " torus" : " box"));
            SWOModel model;
            if (hole) {
                CMesh<float> mesh(ring.data(), int(ring.size()));
                model.TakeMesh(&mesh);
                model.modelScale = 0.5;
            } else {
                WOSpinModel(&model, 0.5);
            }
            SWOSettings s;
            s.WO_METHOD = WO_Spin;
            s.WO_RPT = repeat;
            CalcSpin(s, &model);
            CNebFile doc;
            ASSERT_TRUE(DrawSpin(s, &model, &doc, SWOReport()));
            QOR::Test::TempFolder dir("wexlo_spin_repeat");
            SWOExportResult result;
            ASSERT_TRUE(SaveSpin(model, &doc, dir.path.wstring(), &result));
            EXPECT_TRUE(result.open.empty());
            std::vector<float> tri;
            ASSERT_TRUE(ReadSTL(dir.WPath("Spin.stl").c_str(), &tri));
            const solid_audit::SAudit a = solid_audit::Audit(tri);
            EXPECT_TRUE(a.Closed() && a.Outward() && a.Clean()) << a.Describe();
        }
    }
}
