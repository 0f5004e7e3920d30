#include "FabMethods/WOWireframe.h"
#include "Figure/NebFile.h"
#include "Foundation/ColorTable.h"
#include "Foundation/ExternalTools.h"
#include "Foundation/TempFiles.h"
#include "Mesh/MeshFixtures.h"
#include "Mesh/MeshSimplify.h"
#include "Mesh/StlFile.h"
#include "Scene/MeshCheck.h"
#include "Shape/PolyDisp.h"
#include "Volume/IsoSurface.h"
#include "Volume/VolumeFilter.h"
#include "Volume/Voxelise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace QOR;
namespace fs = std::filesystem;

namespace {

SWOView WOIdentityView(int w, int h)
{
    SWOView v{};
    for (int k = 0; k < 4; ++k)
        v.mv[k * 5] = v.pj[k * 5] = 1;
    v.vp[0] = 0, v.vp[1] = 0, v.vp[2] = float(w), v.vp[3] = float(h);
    return v;
}

// The wires' field as the whole volume gives it: the wires drawn 10 voxels in at 1 voxel a unit,
// then ten 3 x 3 x 3 means. Empty when a mean fails.
std::vector<unsigned short> WOVolumeField(const std::vector<std::vector<CPt3D<float>>>& wires, int w, int h, int d)
{
    std::vector<unsigned short> a(size_t(w * h * d), 0), b(a.size());
    const CCube<int> all(0, 0, 0, w, h, d);
    for (const auto& wire : wires)
        for (size_t k = 0; k + 1 < wire.size(); ++k) {
            CLine3D<float> seg(CPt3D<float>(wire[k].x + 10, wire[k].y + 10, wire[k].z + 10),
                               CPt3D<float>(wire[k + 1].x + 10, wire[k + 1].y + 10, wire[k + 1].z + 10));
            ImgMaskLine3D(a.data(), w, h, d, all, &seg, (unsigned short)65535);
        }
    for (int pass = 0; pass < 10; ++pass) {
        if (!ImgFltMean3D(a.data(), w, h, d, all, b.data(), w, h, d, all, 3, 3, 3))
            return {};
        a.swap(b);
    }
    return a;
}

}  // namespace

TEST(WOWireframe, WiresOfASphereLieOnTheirPlanes)
{
    SWOModel model;
    const std::vector<float> ball = MeshFixtures::Sphere(48, 24, 10);
    CMesh<float> mesh(ball.data(), int(ball.size()));
    model.TakeMesh(&mesh);
    model.modelScale = 2;
    CNebFile doc;
    SWOSettings s;
    s.WO_X_LAYER = s.WO_Y_LAYER = s.WO_Z_LAYER = 3;
    EXPECT_FALSE(DrawWireframe(s, &model, &doc, {}));   // no mesh in the generator
    model.hash = model.mesh;
    std::string canvas = "x";
    SWOReport report;
    report.canvas = [&canvas](const std::string& t) { canvas = t; };
    ASSERT_TRUE(DrawWireframe(s, &model, &doc, report));
    EXPECT_EQ(canvas, "");
    ASSERT_EQ(doc.NebCount(), 2);
    ASSERT_GE(model.wires.size(), 9u);
    for (const std::vector<CPt3D<float>>& wire : model.wires) {
        ASSERT_GE(wire.size(), 3u);
        // One coordinate is the same for the whole wire: its section plane.
        int planar = 0;
        for (int axis = 0; axis < 3; ++axis) {
            float lo = 1e9f, hi = -1e9f;
            for (const CPt3D<float>& p : wire) {
                const float v = axis == 0 ? p.x : axis == 1 ? p.y : p.z;
                lo = std::min(lo, v), hi = std::max(hi, v);
            }
            planar += hi - lo < 1e-3f;
        }
        EXPECT_EQ(planar, 1);
        // On the (scaled) sphere: radius 20 about (20, 20, 20), within the facets' sag.
        for (const CPt3D<float>& p : wire)
            EXPECT_NEAR(std::hypot(p.x - 20.0, p.y - 20.0, p.z - 20.0), 20, 0.2);
    }
    s.WO_ORT = false;
    ASSERT_TRUE(DrawWireframe(s, &model, &doc, report));
    EXPECT_FALSE(model.wires.empty());
}

// A depth image that hides the left half of the view: only the right half of a wire is kept.
TEST(WOWireframe, HiddenRunsAreLeftOut)
{
    const int w = 200, h = 100;
    CImg2D<unsigned short> depth(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            depth.Ptr()[y * w + x] = x < w / 2 ? 0 : 65535;
    const SWOView view = WOIdentityView(w, h);
    // Wire across the view at depth 0 (window z 0.5): x from -0.9 to 0.9, model y 0, z 0.
    std::vector<CPt3D<float>> wire;
    for (int k = 0; k <= 18; ++k)
        wire.emplace_back(-0.9f + 0.1f * float(k), 0.0f, 0.0f);
    CDispMgr shapes;
    EXPECT_EQ(WF3Dto2D(wire, depth, view, &shapes), 1);
    ASSERT_EQ(shapes.GetCount(), 1);
    const CRect<double> r = shapes.GetPtr(0)->BoundingRect();
    EXPECT_GE(r.left, w / 2 - 1);
    EXPECT_NEAR(r.right, 0.95 * w, 0.5);
    EXPECT_EQ(shapes.GetPtr(0)->GetLineWidth(), 0);
    // All hidden, or one visible point between hidden ones: nothing.
    CDispMgr none;
    const std::vector<CPt3D<float>> hidden = {{-0.9f, 0, 0}, {-0.5f, 0, 0}, {-0.2f, 0, 0}};
    EXPECT_EQ(WF3Dto2D(hidden, depth, view, &none), 0);
    const std::vector<CPt3D<float>> single = {{-0.5f, 0, 0}, {0.5f, 0, 0}, {-0.5f, 0.5f, 0}};
    EXPECT_EQ(WF3Dto2D(single, depth, view, &none), 0);
    EXPECT_EQ(none.GetCount(), 0);
}

TEST(WOWireframe, Levels)
{
    EXPECT_EQ(WF2DOutlineLevel(1), -100);
    EXPECT_EQ(WF2DOutlineLevel(0.5), -50);
    EXPECT_EQ(WF2DOutlineLevel(0.125), -13);
    SWOSettings s;
    s.WO_X_LAYER = s.WO_Y_LAYER = s.WO_Z_LAYER = 6;
    EXPECT_EQ(WF3DResolution(s), 470);
    s.WO_X_LAYER = s.WO_Y_LAYER = s.WO_Z_LAYER = 80;
    EXPECT_EQ(WF3DResolution(s), 1536);
    EXPECT_EQ(WF3DLevel(1000.7, 3), 1000);
    EXPECT_EQ(WF3DLevel(1000, 1), 1900);
    EXPECT_EQ(WF3DLevel(1000, 5), 100);
    // Above 16 bits the level is held at the top, never wrapped to a small one.
    EXPECT_EQ(WF3DLevel(40000, 1), 65535);
}

TEST(WOWireframe, SculptureIsClosedOrRefused)
{
    // A square loop and a diagonal, 30 units across, at 1 voxel per unit.
    const std::vector<std::vector<CPt3D<float>>> wires = {
        {{0, 0, 5}, {30, 0, 5}, {30, 30, 5}, {0, 30, 5}, {0, 0, 5}},
        {{0, 0, 5}, {30, 30, 20}},
    };
    const int64_t size[3] = {51, 51, 41};
    std::vector<float> tri;
    std::string message;
    ASSERT_TRUE(WF3DSolid(wires, 1.0f, size, 3, &tri, &message)) << message;
    EXPECT_TRUE(scene_test::EdgesSharedTwice(tri));
    EXPECT_GT(scene_test::SignedVolume6(tri), 0);
    QOR::Test::TempFolder dir("wexlo_wire");
    ASSERT_TRUE(SaveSTL(dir.WPath("w.stl").c_str(), tri.data(), int(tri.size())));
    if (QOR::Test::HaveTool(QOR::Test::kAdmeshProbe)) {
        EXPECT_TRUE(QOR::Test::CheckSTL(dir.Path("w.stl")).Closed());
    }
    // The top layer counts on a cube: about 3.8 billion voxels, refused before any work.
    const int64_t huge[3] = {1557, 1557, 1557};
    EXPECT_FALSE(WF3DSolid(wires, 1.0f, huge, 3, &tri, &message));
    EXPECT_EQ(message, "Insufficient memory.");
    EXPECT_TRUE(tri.empty());

    SWOModel model;
    const std::vector<float> box = MeshFixtures::Box(0, 0, 0, 50, 50, 50);
    CMesh<float> mesh(box.data(), int(box.size()));
    model.TakeMesh(&mesh);
    model.wires = wires;
    SWOSettings s;
    s.WO_X_LAYER = s.WO_Y_LAYER = s.WO_Z_LAYER = 80;
    std::string boxText;
    SWOReport report;
    report.box = [&boxText](const std::string& t) { boxText = t; };
    SWOExportResult result;
    std::vector<float> display;
    EXPECT_FALSE(SaveWF3D(s, model, dir.path.wstring(), "M", &display, report, &result));
    EXPECT_EQ(boxText, "Insufficient memory.");
    EXPECT_FALSE(fs::exists(dir.Path("M_WF3D.stl")));
}

TEST(WOWireframe, FieldIsThatOfTheVolumeFilter)
{
    // Wires through a small volume, some beyond it (clipped as drawn) and some near its faces
    // (means cut at the faces): layer by layer the field of ten means of the whole volume.
    const std::vector<std::vector<CPt3D<float>>> wires = {
        {{0, 0, 5}, {20, 3, 5}, {20, 18, 9}, {-9, 14, 2}},
        {{5, 11, -30}, {6, 12, 40}},
        {{-8, -9, -9}, {30, 25, 20}},
    };
    const int64_t size[3] = {33, 27, 25};
    const int w = 33, h = 27, d = 25;
    const std::vector<unsigned short> a = WOVolumeField(wires, w, h, d);
    ASSERT_EQ(a.size(), size_t(w * h * d));
    int layers = 0;
    size_t differ = 0, nonZero = 0;
    ASSERT_TRUE(WF3DField(wires, 1.0f, size, [&](int z, const unsigned short* values) {
        EXPECT_EQ(z, layers++);
        for (size_t i = 0; i < size_t(w * h); ++i) {
            differ += values[i] != a[size_t(z) * size_t(w * h) + i];
            nonZero += values[i] != 0;
        }
    }));
    EXPECT_EQ(layers, d);
    EXPECT_EQ(differ, 0u);
    EXPECT_GT(nonZero, size_t(w * h * d) / 4);
    const int64_t flat[3] = {33, 27, 2};
    EXPECT_FALSE(WF3DField(wires, 1.0f, flat, [](int, const unsigned short*) {}));
}

TEST(WOWireframe, SculptureInPiecesIsOneClosedSurface)
{
    // In one piece the sculpture is the volume's iso-surface simplified to a tenth, bit for bit;
    // in pieces of 10000 triangles it is closed and outward all the same, about as fine.
    const std::vector<std::vector<CPt3D<float>>> wires = {
        {{0, 0, 5}, {30, 0, 5}, {30, 30, 5}, {0, 30, 5}, {0, 0, 5}},
        {{0, 0, 5}, {30, 30, 20}},
    };
    const int64_t size[3] = {51, 51, 41};
    const int w = 51, h = 51, d = 41;
    const CCube<int> all(0, 0, 0, w, h, d);
    const std::vector<unsigned short> a = WOVolumeField(wires, w, h, d);
    ASSERT_EQ(a.size(), size_t(w * h * d));
    double sum = 0;
    int64_t count = 0;
    for (unsigned short v : a)
        if (v)
            sum += v, ++count;
    std::vector<float> expected;
    ASSERT_GT(ImgIsoSurface(a.data(), w, h, d, all, (unsigned short)WF3DLevel(sum / double(count), 3), &expected), 0);
    const size_t surface = expected.size() / 9;
    ASSERT_GT(SimplifySoup(&expected, 0.1), 0);

    std::vector<float> whole, pieces;
    std::string message;
    ASSERT_TRUE(WF3DSolid(wires, 1.0f, size, 3, &whole, &message)) << message;
    EXPECT_EQ(whole, expected);
    ASSERT_TRUE(WF3DSolid(wires, 1.0f, size, 3, &pieces, &message, 10000)) << message;
    EXPECT_TRUE(scene_test::EdgesSharedTwice(pieces));
    EXPECT_NEAR(scene_test::SignedVolume6(pieces), scene_test::SignedVolume6(whole),
                0.02 * scene_test::SignedVolume6(whole));
    EXPECT_GT(pieces.size() / 9, surface / 12);
    EXPECT_LT(pieces.size() / 9, surface / 4);
}

TEST(WOWireframe, DrawingOfTheView)
{
    const int w = 160, h = 120;
    CImg2D<unsigned short> depth(w, h, 65535);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (std::hypot(x - 80.0, y - 60.0) < 40)
                depth.Ptr()[y * w + x] = 20000;
    SColorTable::Initialize();   // the DXF writer matches colours to the table
    SWOModel model;
    model.wires = {{{-0.4f, 0, -0.9f}, {0, 0, -0.9f}, {0.4f, 0, -0.9f}}};
    for (int variant = 0; variant < 2; ++variant) {
        SWOSettings s;
        s.WO_BCL = 3;
        s.WO_BASE = variant == 1;
        QOR::Test::TempFolder dir("wexlo_wire");
        CDispMgr shapes;
        SWOExportResult result;
        SaveWF2D(s, model, depth, WOIdentityView(w, h), dir.path.wstring(), "M", &shapes, &result);
        EXPECT_TRUE(result.failed.empty());
        // The wire, the red outline 3 pixels out (or the socket hull) and the black silhouette.
        EXPECT_EQ(shapes.GetCount(), 3);
        for (const char* name : {"M_WF2D.dxf", "M_WF2D.shp", "M_WF2D.svg"})
            EXPECT_TRUE(fs::exists(dir.Path(name))) << name;
        if (QOR::Test::HaveTool(QOR::Test::kAuditProbe)) {
            EXPECT_EQ(QOR::Test::AuditDXF(dir.Path("M_WF2D.dxf")), 0);
        }
    }
}
