#include "FabMethods/WOCalc.h"
#include "FabMethods/WORelief.h"
#include "Figure/NebFile.h"
#include "Foundation/ExternalTools.h"
#include "Foundation/TempFiles.h"
#include "Mesh/MeshFixtures.h"
#include "Mesh/StlFile.h"
#include "Scene/MeshCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace QOR;
namespace fs = std::filesystem;

namespace {

// A 40 x 40 model box (scale 1) and a cone-shaped map of 40 x 40 pixels: 10 at (20, 20)
// falling to 0 at a distance of 10, on both sides when asked; regions as the panel sets them.
void WOReliefFixture(SWOModel* model, bool twoSided, bool negative)
{
    const std::vector<float> box = MeshFixtures::Box(0, 0, 0, 40, 40, 40);
    CMesh<float> mesh(box.data(), int(box.size()));
    model->TakeMesh(&mesh);
    for (int i = 0; i < (twoSided ? 2 : 1); ++i) {
        CImg2D<float>& map = model->reliefHeight[i];
        map.Alloc(40, 40, 0.0f);
        int x0 = 40, y0 = 40, x1 = 0, y1 = 0;
        for (int r = 0; r < 40; ++r)
            for (int j = 0; j < 40; ++j) {
                const float v = std::max(0.0f, float(10 - std::hypot(j - 20.0, r - 20.0) * (i == 0 ? 1 : 1.5)));
                map.Ptr()[r * 40 + j] = v;
                if (v > 0)
                    x0 = std::min(x0, j), y0 = std::min(y0, r), x1 = std::max(x1, j + 1), y1 = std::max(y1, r + 1);
            }
        model->reliefRect[i] = CRect<int>(x0 - 1, y0 - 1, x1 + 1, y1 + 1);
        if (negative)
            for (int k = 0; k < 1600; ++k)
                map.Ptr()[k] = 10 - map.Ptr()[k];
    }
    if (twoSided)   // both maps carry the union of their regions
        model->reliefRect[1] = model->reliefRect[0];
}

// The preview's scene triangles, as the export writes them.
std::vector<float> WOReliefTriangles(const SWOModel& model, CNebFile* doc, const QOR::Test::TempFolder& dir)
{
    SWOExportResult result;
    std::vector<float> tri;
    if (SaveRelief(model, doc, dir.path.wstring(), &result))
        ReadSTL(dir.WPath("Relief.stl").c_str(), &tri);
    return tri;
}

}  // namespace

TEST(WORelief, BuilderChoice)
{
    struct SCase {
        bool single, positive;
        double baseT;
        bool noBase;
    } cases[] = {
        {true, true, 0, true}, {true, true, 0.001, false}, {false, true, 0, false}, {true, false, 0, false},
    };
    QOR::Test::TempFolder dir("wexlo_relief");
    for (const SCase& c : cases) {
        SWOModel model;
        WOReliefFixture(&model, !c.single, !c.positive);
        SWOSettings s;
        s.WO_SGLS = c.single, s.WO_POS = c.positive, s.WO_BASE_T = c.baseT;
        CNebFile doc;
        SWOReliefSize size;
        ASSERT_TRUE(DrawRelief(s, &model, &doc, &size, {})) << c.single << c.positive << c.baseT;
        ASSERT_EQ(doc.NebCount(), 1);
        // The relief without base begins at 0.01 T; every other relief at or under the floor.
        const std::vector<float> tri = WOReliefTriangles(model, &doc, dir);
        float lo = 1e9f;
        for (size_t k = 0; k < tri.size(); k += 3)
            lo = std::min(lo, tri[k]);
        if (c.noBase) {
            EXPECT_NEAR(lo, 0.1f, 1e-5);
        } else {
            EXPECT_LE(lo, 0.0f);
        }
    }
}

// Without base: from 0.1 T to T along the depth axis, toward +x for both X directions, and the
// volume of the height field above 0.01 T.
TEST(WORelief, WithoutBaseIsTheFieldAboveOnePercent)
{
    QOR::Test::TempFolder dir("wexlo_relief");
    for (int rdir : {4, 0, 1}) {
        SWOModel model;
        WOReliefFixture(&model, false, false);
        SWOSettings s;
        s.WO_RDIR = rdir;
        s.WO_BASE_T = 0;
        CNebFile doc;
        SWOReliefSize size;
        ASSERT_TRUE(DrawRelief(s, &model, &doc, &size, {}));
        const int depth = rdir == 4 ? 2 : 0;
        EXPECT_EQ(size.text[depth], "9.9") << rdir;
        const std::vector<float> tri = WOReliefTriangles(model, &doc, dir);
        ASSERT_FALSE(tri.empty());
        EXPECT_TRUE(scene_test::EdgesSharedTwice(tri));
        // Depth range (the file is in model coordinates).
        const int slot = depth;
        float lo = 1e9f, hi = -1e9f;
        for (size_t k = size_t(slot); k < tri.size(); k += 3)
            lo = std::min(lo, tri[k]), hi = std::max(hi, tri[k]);
        EXPECT_NEAR(lo, 0.1, 1e-5);
        EXPECT_NEAR(hi, 10, 1e-5);
        if (rdir != 4)
            continue;
        // The integral of max(0, w - 0.1) over the map's triangles, sampled.
        const float* m = model.reliefHeight[0].Ptr();
        const double cell = 40.0 / 39, c = 0.1;
        double want = 0;
        const int n = 16;
        for (int r = 0; r + 1 < 40; ++r)
            for (int j = 0; j + 1 < 40; ++j) {
                const double a = m[r * 40 + j], b = m[r * 40 + j + 1], d = m[(r + 1) * 40 + j], e = m[(r + 1) * 40 + j + 1];
                for (int p = 0; p < n; ++p)
                    for (int q = 0; q < n; ++q) {
                        const double x = (p + 0.5) / n, y = (q + 0.5) / n;
                        // triangles (p, s, q) and (q, s, t) split the cell along x + y = 1
                        const double w = x + y <= 1 ? a + (b - a) * x + (d - a) * y
                                                    : e + (d - e) * (1 - x) + (b - e) * (1 - y);
                        want += std::max(0.0, w - c) * cell * cell / (n * n);
                    }
            }
        const double got = std::fabs(scene_test::SignedVolume6(tri)) / 6;
        EXPECT_NEAR(got, want, want * 0.01);
    }
}

// Every base shape, border or not, one or two sides, positive or negative: a closed solid.
TEST(WORelief, WithBaseEveryShapeIsClosed)
{
    QOR::Test::TempFolder dir("wexlo_relief");
    for (int shape = 0; shape <= 6; ++shape)
        for (int variant = 0; variant < 5; ++variant) {
            const bool twoSided = variant >= 3, negative = variant == 2 || variant == 4;
            SWOModel model;
            WOReliefFixture(&model, twoSided, negative);
            SWOSettings s;
            s.WO_BASE_S = shape;
            s.WO_SGLS = !twoSided;
            s.WO_POS = !negative;
            s.WO_BORDER_T = variant == 1 || variant == 3 ? 10 : 0;
            s.WO_RDIR = (shape + variant) % 6;
            CNebFile doc;
            SWOReliefSize size;
            ASSERT_TRUE(DrawRelief(s, &model, &doc, &size, {})) << shape << " " << variant;
            const std::vector<float> tri = WOReliefTriangles(model, &doc, dir);
            EXPECT_TRUE(scene_test::EdgesSharedTwice(tri)) << shape << " " << variant;
            EXPECT_GT(std::fabs(scene_test::SignedVolume6(tri)), 0);
            if (shape == 1 && variant == 0 && QOR::Test::HaveTool(QOR::Test::kAdmeshProbe)) {
                const QOR::Test::SAdmeshReport r = QOR::Test::CheckSTL(dir.Path("Relief.stl"));
                EXPECT_TRUE(r.ran && r.disconnectedFacets == 0 && r.backwardsEdges == 0);
            }
        }
}

// Distances of the base outline: clearance, border and the square against the rectangle.
TEST(WORelief, BaseOutlineDistances)
{
    // Region columns/rows 10 .. 30: grid span 20 x 40 / 39.
    const double span = 20 * 40.0 / 39;
    struct SCase {
        int shape;
        double bcl, borderT, borderS;
        double width;   // relief size X (+Z direction)
    } cases[] = {
        {1, 3, 0, 5, span + 6},
        {1, 3, 10, 5, span + 6 + 30},
        {1, 0, 0, 5, span * (1 + 0.01 * std::sqrt(2.0))},
        {2, 3, 0, 5, span * std::sqrt(2.0) + 6},
    };
    for (const SCase& c : cases) {
        SWOModel model;
        WOReliefFixture(&model, false, false);
        SWOSettings s;
        s.WO_RDIR = 4;
        s.WO_BASE_S = c.shape;
        s.WO_BCL = c.bcl;
        s.WO_BORDER_T = c.borderT;
        s.WO_BORDER_S = c.borderS;
        CNebFile doc;
        SWOReliefSize size;
        ASSERT_TRUE(DrawRelief(s, &model, &doc, &size, {}));
        EXPECT_NEAR(std::stod(size.text[0]), c.width, 0.05 * c.width / 10) << c.shape << " " << c.bcl;
        // Height: base 5 under the floor, the border 10 over it or the relief's 10.
        EXPECT_EQ(size.text[2], "15");
    }
}

TEST(WORelief, EmptyMapIsRefused)
{
    SWOModel model;
    WOReliefFixture(&model, false, false);
    SWOSettings s;
    CNebFile doc;
    doc.ReadMesh(model.mesh, 1, false, false);
    std::string canvas;
    SWOReport report;
    report.canvas = [&canvas](const std::string& t) { canvas = t; };
    SWOReliefSize size;
    // An empty region: the message, the document untouched.
    SWOModel blank;
    WOReliefFixture(&blank, false, false);
    blank.reliefRect[0] = CRect<int>(0, 0, 0, 0);
    EXPECT_FALSE(DrawRelief(s, &blank, &doc, &size, report));
    EXPECT_EQ(canvas, "Failed to generate relief.");
    EXPECT_EQ(doc.NebCount(), 1);
    // A map without a positive pixel or a region outside the map: the same failure, empty document.
    for (int variant = 0; variant < 2; ++variant) {
        SWOModel bad;
        WOReliefFixture(&bad, false, false);
        if (variant == 0)
            std::fill(bad.reliefHeight[0].Ptr(), bad.reliefHeight[0].Ptr() + 1600, 0.0f);
        else
            bad.reliefRect[0] = CRect<int>(30, 30, 45, 45);
        for (double baseT : {0.0, 5.0}) {
            s.WO_BASE_T = baseT;
            canvas.clear();
            EXPECT_FALSE(DrawRelief(s, &bad, &doc, &size, report));
            EXPECT_EQ(canvas, "Failed to generate relief.");
            EXPECT_EQ(doc.NebCount(), 0);
            QOR::Test::TempFolder dir("wexlo_relief");
            SWOExportResult result;
            EXPECT_FALSE(SaveRelief(bad, &doc, dir.path.wstring(), &result));
            EXPECT_FALSE(fs::exists(dir.Path("Relief.stl")));
        }
    }
}

TEST(WORelief, ExportAfterARefusedPreviewWritesNoRelief)
{
    // A flat model seen along +X has no extent across the view: the maps are refused, the preview
    // with them, and the window still shows the model. The export must not pass that off as the
    // relief; it writes no file and says why. A good preview afterwards exports again.
    for (double baseT : {0.0, 5.0}) {
        SCOPED_TRACE(baseT);
        SWOSettings s;
        s.WO_BASE_T = baseT;
        SWOModel model;
        const std::vector<float> sheet = MeshFixtures::Sheet(20, true);   // in the plane y = 0
        CMesh<float> mesh(sheet.data(), int(sheet.size()));
        model.TakeMesh(&mesh);
        CNebFile doc;
        ASSERT_TRUE(doc.ReadMesh(model.mesh, 1, false, false));
        std::vector<std::string> boxes;
        SWOReport report;
        report.box = [&boxes](const std::string& t) { boxes.push_back(t); };
        EXPECT_FALSE(CalcReliefODmap(s, &model, report));
        ASSERT_EQ(boxes, std::vector<std::string>{"The model has no extent across the relief direction."});
        SWOReliefSize size;
        EXPECT_FALSE(DrawRelief(s, &model, &doc, &size, report));
        QOR::Test::TempFolder dir("wexlo_relief");
        SWOExportResult result;
        EXPECT_FALSE(SaveRelief(model, &doc, dir.path.wstring(), &result));
        EXPECT_FALSE(fs::exists(dir.Path("Relief.stl")));
        EXPECT_EQ(result.notes, std::vector<std::string>{"No relief file was written: the relief could not be generated."});
        EXPECT_TRUE(result.failed.empty());

        WOReliefFixture(&model, false, false);
        ASSERT_TRUE(DrawRelief(s, &model, &doc, &size, report));
        SWOExportResult again;
        EXPECT_TRUE(SaveRelief(model, &doc, dir.path.wstring(), &again));
        EXPECT_TRUE(again.notes.empty());
        std::vector<float> tri;
        ASSERT_TRUE(ReadSTL(dir.WPath("Relief.stl").c_str(), &tri));
        EXPECT_TRUE(scene_test::EdgesSharedTwice(tri));
        EXPECT_GT(scene_test::SignedVolume6(tri), 0);
    }
}
