#include "FabMethods/WOSpring.h"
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

#include <algorithm>
#include <random>

#include <cmath>

using namespace QOR;

namespace {

// A synthetic spring: square outer (side 40) and inner (side 20) rims of eight points a coil,
// climbing one pitch a coil.
// As the generator makes them (shaped): the rims run opposite ways round, and each coil
// is a little narrower than the one below, so no coil ends exactly over its start.
void WOSpringFixture(int coils, float pitch, std::vector<CRing3D<float>>* springs,
                     std::vector<std::vector<CPt2D<int>>>* counts, bool shaped = false)
{
    const float sq[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    std::vector<CPt3D<float>> outer, inner;
    for (int c = 0; c < coils; ++c)
        for (int k = 0; k < 8; ++k) {
            const float z = pitch * (float(c) + float(k) / 8);
            const float shrink = shaped ? 0.5f * (float(c) + float(k) / 8) : 0;
            const int ko = shaped ? (8 - k) % 8 : k;
            outer.emplace_back((20 - shrink) * sq[ko][0], (20 - shrink) * sq[ko][1], z);
            inner.emplace_back((10 - shrink) * sq[k][0], (10 - shrink) * sq[k][1], z);
        }
    CRing3D<float> ring;
    ring.SetORim(outer);
    ring.AddIRim(inner);
    springs->assign(1, ring);
    counts->assign(1, std::vector<CPt2D<int>>(size_t(coils), CPt2D<int>(8, 8)));
}

struct SSpringPrim {
    int code;
    std::vector<CPt3D<float>> pts;   // model coordinates
};

std::vector<SSpringPrim> SpringPrims(const std::vector<float>& x, const std::vector<float>& starts,
                                     const std::vector<float>& codes)
{
    std::vector<SSpringPrim> out;
    for (size_t i = 0; i < starts.size(); ++i) {
        const size_t a = size_t(FloatToIndex(starts[i]));
        const size_t b = i + 1 < starts.size() ? size_t(FloatToIndex(starts[i + 1])) : x.size();
        SSpringPrim p{int(codes[i]), {}};
        for (size_t k = a; k + 2 < b + 1 && k + 2 < x.size() + 0 && k < b; k += 3)
            p.pts.emplace_back(x[k], x[k + 2], x[k + 1]);
        out.push_back(p);
    }
    return out;
}

}  // namespace

TEST(WOSpring, SideProfileIsAQuarterCircle)
{
    const CPt3D<float> abc[3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 1}};
    std::vector<CPt3D<float>> out;
    SpringSide(abc, 10, &out);
    ASSERT_EQ(out.size(), 10u);
    const double expected[8][2] = {{0.1585, 0.8112},  {0.2817, 0.5977},  {0.3660, 0.3660},  {0.4088, 0.1233},
                                   {0.4088, -0.1233}, {0.3660, -0.3660}, {0.2817, -0.5977}, {0.1585, -0.8112}};
    EXPECT_EQ(out[0], abc[0]);
    EXPECT_EQ(out[9], abc[1]);
    for (int k = 1; k <= 8; ++k) {
        EXPECT_NEAR(out[size_t(k)].x, 0, 1e-6) << k;
        EXPECT_NEAR(out[size_t(k)].y, expected[k - 1][0], 1e-4) << k;
        EXPECT_NEAR(out[size_t(k)].z, expected[k - 1][1], 1e-4) << k;
    }
    out.clear();
    SpringSide(abc, 1, &out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], abc[0]);
    out.clear();
    SpringSide(abc, 2, &out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1], abc[1]);
    SpringSide(abc, 0, &out);
    EXPECT_EQ(out.size(), 2u);
}

// Per coil: faces and walls; then the junction faces and end caps; the caps' point counts tell
// which profiles each got (middle coils meet without caps).
TEST(WOSpring, CoilsFacesAndEndCaps)
{
    SWOSettings s;
    const float pitch = float(s.WO_SGT + s.WO_SGS);
    struct SCase {
        int coils;
        std::vector<size_t> capSizes;
    } cases[] = {
        {1, {20, 20}},
        {2, {20, 20, 20, 20}},
        {3, {20, 20}},
        {5, {20, 20}},
    };
    for (const SCase& c : cases) {
        std::vector<CRing3D<float>> springs;
        std::vector<std::vector<CPt2D<int>>> counts;
        WOSpringFixture(c.coils, pitch, &springs, &counts);
        std::vector<float> x, starts, codes;
        int skipped = -1;
        SpringFigure(s, springs, counts, &x, &starts, &codes, &skipped);
        EXPECT_EQ(skipped, 0);
        const std::vector<SSpringPrim> prims = SpringPrims(x, starts, codes);
        std::vector<size_t> caps;
        std::vector<const SSpringPrim*> faces;
        for (const SSpringPrim& p : prims) {
            if (p.code == 10)
                caps.push_back(p.pts.size());
            if (p.code == 5)
                faces.push_back(&p);
            if (p.code == 9) {
                EXPECT_EQ(p.pts.size(), 20u);
            }
        }
        EXPECT_EQ(caps, c.capSizes) << c.coils << " coils";
        // The coils' faces, then (from three coils) the faces where the first and last coils
        // meet the middle ones.
        ASSERT_EQ(faces.size(), size_t(c.coils) + (c.coils > 2 ? 1 : 0));
        // Each face primitive: top then bottom, the same number of vertices.
        for (int d = 0; d < c.coils; ++d) {
            const std::vector<CPt3D<float>>& f = faces[size_t(d)]->pts;
            const size_t half = f.size() / 2;
            ASSERT_GT(half, 0u);
            const float z0 = pitch * float(d);
            for (size_t k = 0; k < half; ++k) {
                if (d == c.coils - 1) {
                    EXPECT_FLOAT_EQ(f[k].z, z0 + pitch);
                } else {
                    EXPECT_GT(f[k].z, z0);
                }
                if (d == 0) {
                    EXPECT_FLOAT_EQ(f[half + k].z, z0);
                } else {
                    EXPECT_LT(f[half + k].z, z0 + pitch);
                }
            }
            // The bottom is the top reversed.
            EXPECT_EQ(f[half].x, f[half - 1].x);
            EXPECT_EQ(f[half].y, f[half - 1].y);
        }
        if (c.coils == 3) {
            // The middle coil's faces lie half the thickness above and below the rising edge.
            const std::vector<CPt3D<float>>& f = faces[1]->pts;
            for (size_t k = 0; k + 1 < f.size() / 2; ++k) {
                const float dz = f[k].z - f[f.size() - 1 - k].z;
                EXPECT_NEAR(dz, s.WO_SGT, 1e-4);
            }
        }
    }
}

TEST(WOSpring, PreviewAndExportOfABox)
{
    SWOSettings s;
    SWOModel model;
    const std::vector<float> box = MeshFixtures::Box(0, 0, 0, 60, 40, 20);
    CMesh<float> mesh(box.data(), int(box.size()));
    model.TakeMesh(&mesh);
    CNebFile doc;
    std::string canvas = "x";
    SWOReport report;
    report.canvas = [&canvas](const std::string& t) { canvas = t; };
    // No mesh in the generator: nothing at all.
    EXPECT_FALSE(DrawSpring(s, &model, &doc, report));
    EXPECT_EQ(canvas, "x");

    model.spring = model.mesh;
    ASSERT_TRUE(DrawSpring(s, &model, &doc, report));
    EXPECT_EQ(canvas, "");
    EXPECT_TRUE(model.openSolid.empty());
    ASSERT_EQ(doc.NebCount(), 1);
    EXPECT_EQ(doc.GetNebType(0), int(NebBasicShape));

    // The default band climbs 5.4 (thickness 5 and separation 0.4) from one coil to the next.
    std::vector<CRing3D<float>> springs;
    std::vector<std::vector<CPt2D<int>>> counts;
    ASSERT_TRUE(model.spring.Gen(1.0, s.WO_SGW, s.WO_SGT, s.WO_SGS, &springs, &counts));
    ASSERT_FALSE(counts.empty());
    ASSERT_GE(counts[0].size(), 2u);
    const std::vector<CPt3D<float>>& rim = springs[0].ORim();
    EXPECT_NEAR(rim[size_t(counts[0][0].x)].z - rim[0].z, 5.4, 1e-3);

    QOR::Test::TempFolder dir("wexlo_spring");
    SWOExportResult result;
    ASSERT_TRUE(SaveSpring(model, &doc, dir.path.wstring(), &result));
    EXPECT_TRUE(result.failed.empty());
    EXPECT_TRUE(std::filesystem::exists(dir.Path("Spring.stl")));
    if (QOR::Test::HaveTool(QOR::Test::kAdmeshProbe)) {
        const QOR::Test::SAdmeshReport r = QOR::Test::CheckSTL(dir.Path("Spring.stl"));
        EXPECT_TRUE(r.ran);
        EXPECT_GT(r.facets, 0);
    }

    // Invalid settings: the message, the figure kept.
    s.WO_SGW = 0;
    EXPECT_FALSE(DrawSpring(s, &model, &doc, report));
    EXPECT_EQ(canvas, "Failed to generate spring.");
    EXPECT_EQ(doc.NebCount(), 1);
    s = SWOSettings();
    s.WO_SGS = -1;
    EXPECT_FALSE(DrawSpring(s, &model, &doc, report));
    EXPECT_EQ(canvas, "Failed to generate spring.");
}

// The exported band is one closed surface: every edge of its triangles met once each way, for
// springs of one to five coils, a ring without an inner rim, and the preview of a box and a ball
// (first, middle and last coils, junction faces, springs that end where the sections branch).
TEST(WOSpring, ExportIsOneClosedSurface)
{
    SWOSettings s;
    const float pitch = float(s.WO_SGT + s.WO_SGS);
    QOR::Test::TempFolder dir("wexlo_spring");
    const bool admesh = QOR::Test::HaveTool(QOR::Test::kAdmeshProbe);
    auto check = [&](CNebFile* doc, const std::string& what) {
        SCOPED_TRACE(what);
        SWOModel none;
        SWOExportResult result;
        const std::filesystem::path folder = dir.path / what;
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(SaveSpring(none, doc, folder.wstring(), &result));
        std::vector<float> tri;
        ASSERT_TRUE(ReadSTL((folder / "Spring.stl").wstring().c_str(), &tri));
        EXPECT_TRUE(scene_test::EdgesSharedTwice(tri));
        EXPECT_GT(scene_test::SignedVolume6(tri), 0);
        if (admesh) {
            EXPECT_TRUE(QOR::Test::CheckSTL(folder / "Spring.stl").Closed());
        }
    };
    auto figure = [&](const std::vector<CRing3D<float>>& springs, const std::vector<std::vector<CPt2D<int>>>& counts,
                      CNebFile* doc) {
        std::vector<float> x, starts, codes;
        int skipped = -1;
        SpringFigure(s, springs, counts, &x, &starts, &codes, &skipped);
        EXPECT_EQ(skipped, 0);
        ASSERT_TRUE(doc->AppendFloatFigure(NebBasicShape, x, starts, codes, {}, ""));
    };
    for (int coils : {1, 2, 3, 4, 5}) {
        std::vector<CRing3D<float>> springs;
        std::vector<std::vector<CPt2D<int>>> counts;
        WOSpringFixture(coils, pitch, &springs, &counts, true);
        CNebFile doc;
        figure(springs, counts, &doc);
        check(&doc, std::to_string(coils) + "coils");
    }
    {
        // One turn without an inner rim: a flat ring of a coil's height.
        std::vector<CRing3D<float>> springs;
        std::vector<std::vector<CPt2D<int>>> counts;
        WOSpringFixture(1, pitch, &springs, &counts, true);
        springs[0].iRims.clear();
        counts[0][0].y = 0;
        CNebFile doc;
        figure(springs, counts, &doc);
        check(&doc, "disc");
    }
    struct Model { const char* name; std::vector<float> soup; };
    // The notched block: a spring under the slot ends where its sections branch into a U, two
    // springs start over the arms, and the arms' narrow bands give inner rims that cross
    // themselves next to where one coil meets the next.
    const Model models[] = {
        {"box", MeshFixtures::Box(0, 0, 0, 60, 40, 30)},
        {"ball", MeshFixtures::Sphere(32, 16, 25)},
        {"notched block",
         CutFixtures::Extruded({{0, 0}, {60, 0}, {60, 30}, {33, 30}, {33, 6}, {27, 6}, {27, 30}, {0, 30}}, 40)},
    };
    for (const Model& m : models) {
        SWOModel model;
        CMesh<float> mesh(m.soup.data(), int(m.soup.size()));
        model.TakeMesh(&mesh);
        model.spring = model.mesh;
        CNebFile doc;
        ASSERT_TRUE(DrawSpring(s, &model, &doc, SWOReport()));
        EXPECT_TRUE(model.openSolid.empty());
        check(&doc, m.name);
    }
}

// CAD outlines (concave, star-shaped) and a round prism at a tight separation give bands whose
// blended coils touch themselves where one coil runs into the next: ear clipping leaves part of
// such a face, a hole in the band's top and bottom that the walls run round. The band is zipped
// instead, so every spring is a closed solid without faces of no area.
TEST(WOSpring, BandsThatTouchThemselvesStayClosed)
{
    struct Case {
        const char* name;
        std::vector<float> soup;
        double separation;
    };
    const Case cases[] = {
        {"L prism", CutShapes::Prism({{0, 0}, {60, 0}, {60, 15}, {15, 15}, {15, 50}, {0, 50}}, 0, 40), 0.4},
        {"L prism, tight", CutShapes::Prism({{0, 0}, {60, 0}, {60, 15}, {15, 15}, {15, 50}, {0, 50}}, 0, 40), 0.01},
        {"star prism",
         CutShapes::Prism({{50, 0}, {60, 35}, {100, 40}, {68, 60}, {80, 100}, {50, 75}, {20, 100}, {32, 60}, {0, 40}, {40, 35}},
                          0, 30),
         0.4},
        {"round prism, tight", MeshFixtures::Sphere(48, 2, 30), 0.01},
    };
    QOR::Test::TempFolder dir("wexlo_spring_touching");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SWOSettings s;
        s.WO_SGS = c.separation;
        SWOModel model;
        CMesh<float> mesh(c.soup.data(), int(c.soup.size()));
        model.TakeMesh(&mesh);
        model.spring = model.mesh;
        CNebFile doc;
        ASSERT_TRUE(DrawSpring(s, &model, &doc, SWOReport()));
        EXPECT_TRUE(model.openSolid.empty()) << model.openSolid;
        SWOExportResult result;
        const std::filesystem::path folder = dir.path / c.name;
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(SaveSpring(model, &doc, folder.wstring(), &result));
        std::vector<float> tri;
        ASSERT_TRUE(ReadSTL((folder / "Spring.stl").wstring().c_str(), &tri));
        const solid_audit::SAudit a = solid_audit::Audit(tri);
        EXPECT_TRUE(a.Closed() && a.Clean() && a.Outward()) << a.Describe();
    }
}

// A cube of side 50 whose faces a mesher left finely and unevenly triangulated (a FEM mesh's
// boundary, such as a cube meshed round a cylinder inside it): n x n cells a face, the inner grid
// points moved in their face's plane, each cell split along a random diagonal.
std::vector<float> WOSpringUnevenCube(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
    std::uniform_int_distribution<int> diagonal(0, 1);
    const float side = 50;
    std::vector<float> soup;
    for (int axis = 0; axis < 3; ++axis)
        for (const float at : {0.0f, side}) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            std::vector<CPt3D<float>> grid;
            for (int i = 0; i <= n; ++i)
                for (int j = 0; j <= n; ++j) {
                    const bool inner = i > 0 && i < n && j > 0 && j < n;
                    float p[3];
                    p[axis] = at;
                    p[u] = side * (float(i) + (inner ? jitter(random) : 0)) / float(n);
                    p[v] = side * (float(j) + (inner ? jitter(random) : 0)) / float(n);
                    grid.emplace_back(p[0], p[1], p[2]);
                }
            // (u, v, axis) is a right-handed frame: the face at 0 looks down the axis.
            const bool flip = at == 0;
            auto put = [&](int a, int b, int c) {
                for (int k : {a, flip ? c : b, flip ? b : c})
                    soup.insert(soup.end(), {grid[size_t(k)].x, grid[size_t(k)].y, grid[size_t(k)].z});
            };
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    const int a = i * (n + 1) + j, b = a + n + 1, c = b + 1, d = a + 1;
                    if (diagonal(random)) {
                        put(a, b, c);
                        put(a, c, d);
                    } else {
                        put(a, b, d);
                        put(b, c, d);
                    }
                }
        }
    return soup;
}

// The sections of an unevenly meshed face run straight but for the floats' rounding, so a coil's
// inner rim can cross itself next to where it meets the next coil and lose a loop there. The
// profile both coils share at the junction is turned by the neighbouring point the untangled rim
// keeps, in both coils alike: every spring is one closed solid.
TEST(WOSpring, CoilsMeetWhereTheirRimsWereUntangled)
{
    QOR::Test::TempFolder dir("wexlo_spring_uneven");
    ASSERT_TRUE(dir.Ok());
    for (int n : {6, 10, 16})
        for (unsigned seed : {1u, 2u, 3u}) {
            const std::string name = std::to_string(n) + " cells, seed " + std::to_string(seed);
            SCOPED_TRACE(name);
            const std::vector<float> cube = WOSpringUnevenCube(n, seed);
            ASSERT_TRUE(solid_audit::Audit(cube).Closed());
            SWOSettings s;
            SWOModel model;
            CMesh<float> mesh(cube.data(), int(cube.size()));
            model.TakeMesh(&mesh);
            model.spring = model.mesh;
            CNebFile doc;
            ASSERT_TRUE(DrawSpring(s, &model, &doc, SWOReport()));
            EXPECT_TRUE(model.openSolid.empty()) << model.openSolid;
            SWOExportResult result;
            const std::filesystem::path folder = dir.path / name;
            std::filesystem::create_directories(folder);
            ASSERT_TRUE(SaveSpring(model, &doc, folder.wstring(), &result));
            EXPECT_TRUE(result.open.empty());
            std::vector<float> tri;
            ASSERT_TRUE(ReadSTL((folder / "Spring.stl").wstring().c_str(), &tri));
            const solid_audit::SAudit a = solid_audit::Audit(tri);
            EXPECT_TRUE(a.Closed() && a.Clean() && a.Outward() && a.thin == 0) << a.Describe();
        }
}

// The preview keeps every bit of the spring's floats: the document's rounding (to 16 bits)
// merged close points of a coil's detail (a CAD section's crossings a thousandth apart) into faces
// with two corners on one point and edges of four faces.
TEST(WOSpring, PreviewKeepsEveryBit)
{
    SWOSettings s;
    SWOModel model;
    const std::vector<float> ball = MeshFixtures::Sphere(48, 24, 37);
    CMesh<float> mesh(ball.data(), int(ball.size()));
    model.TakeMesh(&mesh);
    model.spring = model.mesh;
    CNebFile doc;
    ASSERT_TRUE(DrawSpring(s, &model, &doc, SWOReport()));
    std::vector<CRing3D<float>> springs;
    std::vector<std::vector<CPt2D<int>>> counts;
    ASSERT_TRUE(model.spring.Gen(model.modelScale, s.WO_SGW, s.WO_SGT, s.WO_SGS, &springs, &counts));
    std::vector<float> x, starts, codes;
    SpringFigure(s, springs, counts, &x, &starts, &codes, nullptr);
    ASSERT_EQ(doc.GetHeader(0).nXCount, int(x.size()));
    const float* stored = reinterpret_cast<const float*>(doc.XPtr(0));
    EXPECT_TRUE(std::equal(x.begin(), x.end(), stored));
}

// The document keeps fewer bits of a figure's floats: a sliver whose middle corner lies within
// that rounding of its long side (a spring's junction where nested profiles meet) comes out of
// the document with its corners on one line. The scene's file folds it away and stays closed.
TEST(WOSpring, SceneFileFoldsFacesTheDocumentsRoundingFlattens)
{
    const CPt3D<float> A(0, 10, 10), B(2, 10, 10), C(1, 12, 10), D(1, 11, 12), M(1, 10.0001f, 10);
    std::vector<float> x;
    auto put = [&](const CPt3D<float>& p, const CPt3D<float>& q, const CPt3D<float>& r) {
        for (const CPt3D<float>* v : {&p, &q, &r})
            x.insert(x.end(), {v->x, v->z, v->y});
    };
    put(A, C, B), put(B, C, D), put(C, A, D), put(A, M, D), put(M, B, D), put(A, B, M);
    CNebFile doc;
    ASSERT_TRUE(doc.AppendFloatFigure(NebBasicShape, x, {IndexToFloat(0)}, {5.0f}, {}, ""));
    QOR::Test::TempFolder dir("wexlo_scene_fold");
    ASSERT_TRUE(SaveSceneSTL(&doc, dir.WPath("scene.stl")));
    std::vector<float> tri;
    ASSERT_TRUE(ReadSTL(dir.WPath("scene.stl").c_str(), &tri));
    const solid_audit::SAudit a = solid_audit::Audit(tri);
    EXPECT_TRUE(a.Closed() && a.Clean()) << a.Describe();
    EXPECT_EQ(a.triangles, 6u);
}

// The layer thickness and separation at the ends of their range on a ball 50 mm across: the
// least value the model's size allows makes a closed, outward spring; below it the preview is
// refused with the least value named, and nothing is drawn.
TEST(WOSpring, ThinnestLayersAreClosedAndThinnerOnesRefused)
{
    const std::vector<float> ball = MeshFixtures::Sphere(32, 16, 25);
    SWOModel model;
    CMesh<float> mesh(ball.data(), int(ball.size()));
    model.TakeMesh(&mesh);
    model.spring = model.mesh;
    const double least = WOSpringLeast(model);
    EXPECT_DOUBLE_EQ(least, 5e-4);   // a hundred-thousandth of 50 mm
    struct Case {
        double thickness, separation;
        bool drawn;
        const char* said;
    };
    const Case cases[] = {
        {least, 0.4, true, nullptr},
        {5, least, true, nullptr},
        {10, 10, true, nullptr},
        {1e-6, 0.4, false, kWOSpringThicknessLeast},
        {5, 1e-6, false, kWOSpringSeparationLeast},
        {least * 0.99, least * 0.99, false, kWOSpringThicknessLeast},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.thickness) + " " + std::to_string(c.separation));
        SWOSettings s;
        s.WO_SGT = c.thickness;
        s.WO_SGS = c.separation;
        std::vector<std::string> said;
        SWOReport report;
        report.box = [&said](const std::string& m) { said.push_back(m); };
        CNebFile doc;
        ASSERT_EQ(DrawSpring(s, &model, &doc, report), c.drawn);
        if (!c.drawn) {
            ASSERT_EQ(said.size(), 1u);
            EXPECT_EQ(said[0], FillIn(c.said, {WOValToStr(least)}));
            EXPECT_EQ(doc.NebCount(), 0);
            continue;
        }
        EXPECT_TRUE(said.empty());
        QOR::Test::TempFolder dir("wexlo_spring_ends");
        SWOExportResult result;
        ASSERT_TRUE(SaveSpring(model, &doc, dir.path.wstring(), &result));
        std::vector<float> tri;
        ASSERT_TRUE(ReadSTL(dir.WPath("Spring.stl").c_str(), &tri));
        const solid_audit::SAudit a = solid_audit::Audit(tri);
        EXPECT_TRUE(a.Closed() && a.Outward() && a.Clean()) << a.Describe();
    }
}
