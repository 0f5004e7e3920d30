#include "FabMethods/WOCalc.h"
#include "Mesh/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace QOR;

namespace {

// Loads a triangle soup as the panel's model (moved to the origin).
void LoadModel(SWOModel* model, const std::vector<float>& soup)
{
    CMesh<float> mesh;
    ASSERT_TRUE(mesh.SetMesh(soup.data(), int(soup.size()), nullptr));
    model->TakeMesh(&mesh);
}

// An open accordion strip of k flat panels, each two triangles, neighbours at right angles.
std::vector<float> Accordion(int k)
{
    std::vector<float> t;
    for (int i = 0; i < k; ++i) {
        const float x0 = float(i), x1 = float(i + 1), z0 = float(i % 2), z1 = float((i + 1) % 2);
        t.insert(t.end(), {x0, 0, z0, x1, 0, z1, x1, 1, z1, x0, 0, z0, x1, 1, z1, x0, 1, z0});
    }
    return t;
}

CImg2D<float> Map(int w, int h) { return CImg2D<float>(w, h, 0.0f); }

float& Px(CImg2D<float>& m, int x, int y) { return m[y * m.Width() + x]; }

}  // namespace

TEST(WOCalc, ReliefResolutionAndMapSize)
{
    EXPECT_EQ(ReliefResolution(20000), 400);
    EXPECT_EQ(ReliefResolution(10000000), 2000);
    EXPECT_EQ(ReliefResolution(500000), 500);
    int w = 0, h = 0;
    ASSERT_TRUE(ReliefMapSize(500000, 100, 50, &w, &h));
    EXPECT_EQ(w, 506);
    EXPECT_EQ(h, 256);
    EXPECT_FALSE(ReliefMapSize(500000, 0, 50, &w, &h));
    EXPECT_FALSE(ReliefMapSize(500000, 1e-6f, 50, &w, &h));
    EXPECT_FALSE(ReliefMapSize(500000, NAN, 50, &w, &h));
    EXPECT_EQ(w, 506);
}

TEST(WOCalc, DepthMapCoversExactlyTheModel)
{
    // Two blocks of one height with a gap between them, seen from +Z: all covered depths equal.
    SWOModel model;
    std::vector<float> soup = MeshFixtures::Box(0, 0, 0, 40, 50, 10);
    const std::vector<float> right = MeshFixtures::Box(60, 0, 0, 100, 50, 10);
    soup.insert(soup.end(), right.begin(), right.end());
    LoadModel(&model, soup);
    SWOSettings s;
    s.WO_RDIR = 4;
    ASSERT_TRUE(CalcReliefODmap(s, &model, SWOReport()));
    CImg2D<float>& map = model.reliefDepth[0];
    ASSERT_EQ(map.Width(), 406);
    ASSERT_EQ(map.Height(), 206);
    EXPECT_TRUE(model.reliefDepth[1].IsEmpty());
    for (int y = 0; y < map.Height(); ++y)
        for (int x = 0; x < map.Width(); ++x) {
            const bool inside = y >= 3 && y < 203 && x >= 3 && x < 403;
            const double u = (x - 3 + 0.5) / 400.0 * 100;   // model x at the pixel centre
            if (!inside || (u > 41 && u < 59)) {
                ASSERT_EQ(Px(map, x, y), 0.0f) << x << "," << y;
            } else if (u < 39 || u > 61) {
                ASSERT_GT(Px(map, x, y), 0.0f) << x << "," << y;
            }
        }
    // Double sided with -Y: map 0 along +Y, map 1 along -Y.
    s.WO_RDIR = 3;
    s.WO_SGLS = false;
    ASSERT_TRUE(CalcReliefODmap(s, &model, SWOReport()));
    const CImg2D<float> both0 = model.reliefDepth[0], both1 = model.reliefDepth[1];
    ASSERT_FALSE(both1.IsEmpty());
    s.WO_SGLS = true;
    s.WO_RDIR = 2;
    ASSERT_TRUE(CalcReliefODmap(s, &model, SWOReport()));
    EXPECT_EQ(std::vector<float>(both0.Ptr(), both0.Ptr() + both0.Area()),
              std::vector<float>(model.reliefDepth[0].Ptr(), model.reliefDepth[0].Ptr() + both0.Area()));
    s.WO_RDIR = 3;
    ASSERT_TRUE(CalcReliefODmap(s, &model, SWOReport()));
    EXPECT_EQ(std::vector<float>(both1.Ptr(), both1.Ptr() + both1.Area()),
              std::vector<float>(model.reliefDepth[0].Ptr(), model.reliefDepth[0].Ptr() + both1.Area()));
}

TEST(WOCalc, FlatModelRefusedAcrossTheView)
{
    SWOModel model;
    LoadModel(&model, {0, 0, 0, 10, 0, 0, 0, 0, 10});   // in the plane y = 0
    model.reliefDepth[0] = Map(8, 8);
    std::string said;
    SWOReport report;
    report.box = [&said](const std::string& t) { said = t; };
    SWOSettings s;
    s.WO_RDIR = 1;   // -X: the view's width is the model's y extent
    EXPECT_FALSE(CalcReliefODmap(s, &model, report));
    EXPECT_FALSE(said.empty());
    EXPECT_TRUE(model.reliefDepth[0].IsEmpty());
    EXPECT_FALSE(CalcReliefPDmap(s, &model, report));
    s.WO_RDIR = 2;   // +Y sees it face on
    EXPECT_TRUE(CalcReliefODmap(s, &model, report));
}

TEST(WOCalc, HeightMapBuryAndOutline)
{
    SWOModel model;
    SWOSettings s;
    // A single relief pixel: exactly its 5 x 5 block takes the block means.
    model.reliefDepth[0] = Map(40, 30);
    Px(model.reliefDepth[0], 20, 12) = 25;
    ASSERT_TRUE(CalcReliefPDmap(s, &model, SWOReport()));
    CImg2D<float>& h = model.reliefHeight[0];
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool block = std::abs(x - 20) <= 2 && std::abs(y - 12) <= 2;
            ASSERT_FLOAT_EQ(Px(h, x, y), block ? 1.0f : 0.0f) << x << "," << y;
        }
    // The block's bounding rectangle grown by one pixel.
    EXPECT_EQ(model.reliefRect[0].left, 17);
    EXPECT_EQ(model.reliefRect[0].right, 24);
    EXPECT_EQ(model.reliefRect[0].top, 9);
    EXPECT_EQ(model.reliefRect[0].bottom, 16);

    // Bury 3 of a maximum of 20 subtracts 6; a depth of 6 becomes background and then takes the
    // mean of its window.
    model.reliefDepth[0] = Map(30, 30);
    for (int y = 3; y < 27; ++y)
        for (int x = 3; x < 27; ++x)
            Px(model.reliefDepth[0], x, y) = 10;
    Px(model.reliefDepth[0], 20, 20) = 20;
    Px(model.reliefDepth[0], 10, 10) = 6;
    s.WO_BURY = 3;
    ASSERT_TRUE(CalcReliefPDmap(s, &model, SWOReport()));
    EXPECT_FLOAT_EQ(Px(h, 20, 20), 14);
    EXPECT_FLOAT_EQ(Px(h, 15, 15), 4);
    EXPECT_FLOAT_EQ(Px(h, 10, 10), 4.0f * 24 / 25);
    EXPECT_FLOAT_EQ(Px(h, 11, 10), 4.0f * 24 / 25);
    // Smoothing reaches two pixels into the background band (x = 2 .. 27), the rectangle one more.
    EXPECT_GT(Px(h, 2, 15), 0.0f);
    EXPECT_EQ(model.reliefRect[0].left, 1);
    EXPECT_EQ(model.reliefRect[0].bottom, 29);

    // Negative: the highest point becomes 0, the background the maximum.
    s.WO_POS = false;
    ASSERT_TRUE(CalcReliefPDmap(s, &model, SWOReport()));
    EXPECT_FLOAT_EQ(Px(h, 20, 20), 0);
    EXPECT_FLOAT_EQ(Px(h, 0, 0), 14);
    InvertReliefPDmap(s, &model);
    EXPECT_FLOAT_EQ(Px(h, 20, 20), 14);

    // A map without relief keeps an empty rectangle.
    model.reliefDepth[0] = Map(12, 12);
    s.WO_POS = true;
    ASSERT_TRUE(CalcReliefPDmap(s, &model, SWOReport()));
    EXPECT_TRUE(model.reliefRect[0].IsEmpty());
}

// A part mirrored in the model without turning its faces is turned round as the panel takes the
// model; a cavity's wall, wound inward too, stays as it is.
TEST(WOCalc, TakeMeshTurnsMirroredPartsRoundAndKeepsCavities)
{
    auto add = [](std::vector<float>* to, const std::vector<float>& more) { to->insert(to->end(), more.begin(), more.end()); };
    std::vector<float> soup = MeshFixtures::Box(0, 0, 0, 10, 10, 10);
    add(&soup, MeshFixtures::Reversed(MeshFixtures::Box(20, 0, 0, 30, 10, 10)));   // mirrored
    add(&soup, MeshFixtures::Box(40, 0, 0, 60, 20, 20));
    add(&soup, MeshFixtures::Reversed(MeshFixtures::Box(45, 5, 5, 55, 15, 15)));   // its cavity
    SWOModel model;
    LoadModel(&model, soup);
    EXPECT_NEAR(model.mesh.Volume(), 1000 + 1000 + 8000 - 1000, 1e-3);
    EXPECT_EQ(model.mesh.FaceCount(), 48);
}

TEST(WOCalc, SpinCapAndBaseCuts)
{
    SWOModel model;
    LoadModel(&model, MeshFixtures::Box(5, 5, 5, 15, 15, 55));   // 50 high once placed
    SWOSettings s;
    s.WO_SC = 10;
    s.WO_SB = 20;
    CalcSpin(s, &model);
    ASSERT_FALSE(model.spinBody.empty());
    float lo = 1e9f, hi = -1e9f;
    for (size_t k = 2; k < model.spinBody.size(); k += 3) {
        lo = std::min(lo, model.spinBody[k]);
        hi = std::max(hi, model.spinBody[k]);
    }
    EXPECT_FLOAT_EQ(lo, 10);
    EXPECT_FLOAT_EQ(hi, 45);
    ASSERT_FALSE(model.spinTop.empty());
    ASSERT_FALSE(model.spinBottom.empty());
    EXPECT_FLOAT_EQ(model.spinTop[0][0].z, 45);
    EXPECT_FLOAT_EQ(model.spinBottom[0][0].z, 10);

    s.WO_SC = 0;
    s.WO_SB = 0;
    CalcSpin(s, &model);
    EXPECT_EQ(model.spinBody.size(), 108u);
    EXPECT_TRUE(model.spinTop.empty());
    EXPECT_TRUE(model.spinBottom.empty());
}

TEST(WOCalc, PlateFacesSimplifiedFromAThousand)
{
    for (int panels : {999, 1000}) {
        SCOPED_TRACE(panels);
        SWOModel model;
        LoadModel(&model, Accordion(panels));
        ASSERT_TRUE(CalcPlateMesh(&model, true, SWOReport()));
        if (panels == 999) {
            EXPECT_EQ(model.lowPolyRatio, 1.0);
            EXPECT_EQ(model.plateFaces.size(), 999u);
        } else {
            EXPECT_LT(model.lowPolyRatio, 0.1);
            EXPECT_GT(model.lowPolyRatio, 0.0);
            EXPECT_FALSE(model.plateFaces.empty());
            EXPECT_LT(model.plateFaces.size(), 1000u);
        }
    }
    // A ratio typed below 1 simplifies to that fraction; 1 or more keeps every planar face.
    SWOModel model;
    LoadModel(&model, Accordion(200));
    model.lowPolyRatio = 0.5;
    ASSERT_TRUE(CalcPlateMesh(&model, false, SWOReport()));
    EXPECT_LE(model.lowPolyRatio, 0.5);
    model.lowPolyRatio = 1.5;
    ASSERT_TRUE(CalcPlateMesh(&model, false, SWOReport()));
    EXPECT_EQ(model.plateFaces.size(), 200u);
}
