// Arc and cylinder shells and the revolved driver: thickness, closed solids, seams and the
// panorama's sizes.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>
#include <random>

#include "Litho/ArcBase.h"
#include "Litho/ArcShell.h"
#include "Litho/Cone.h"
#include "Litho/FlatShell.h"
#include "Litho/Hanger.h"
#include "Litho/Revolved.h"
#include "Litho/Vase.h"
#include "LithoTestUtil.h"

using namespace QOR;
using litho_test::Photo;

namespace {

CFltImg CurvedNoise(int w, int h, unsigned seed = 5)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0, 255);
    return Photo(w, h, [&](int, int) { return u(rng); });
}

SLithoParams SmallCylinder()
{
    SLithoParams p;
    p.m_shape = LPCylinder;
    p.m_modelDiameter = 20;
    p.m_modelZ = 12;
    p.m_resolution = 0.5;
    return p;
}

struct SCurvedRun {
    SLithoBuffers b;
    std::vector<std::string> messages;
    bool ok = false;
};

void ExpectClosedModel(SLithoBuffers* b, const char* what)
{
    litho_test::ExpectWellFormed(*b);
    CNebFile doc;
    ASSERT_TRUE(AddObject(&doc, b, "LP_Model", true));
    litho_test::ExpectClosedSolid(&doc, what);
}

}  // namespace

TEST(CurvedShell, ArcThicknessFollowsThePhoto)
{
    // No border, a grid as large as the photo: every relief vertex lies at rS +- thickness.
    for (bool ext : {true, false})
        for (bool positive : {true, false}) {
            SCOPED_TRACE(ext ? "Ext" : "Int");
            SLithoParams p;
            p.m_shape = LPArc;
            p.m_borderSize = 0;
            p.m_positive = positive;
            p.m_resolution = 0.5;
            const CFltImg photo = CurvedNoise(12, 10);
            float lo = 1e9f, hi = -1e9f;
            for (int i = 0; i < 120; ++i) {
                lo = std::min(lo, photo.Data()[i]);
                hi = std::max(hi, photo.Data()[i]);
            }
            const double R = 20;
            const double rS = ext ? R - p.m_maxThick : R;
            const double A = 6 / rS;   // 12 columns of 0.5 mm on the smooth surface
            const float H = 5;   // 10 rows of 0.5 mm
            SLithoBuffers b;
            int n = -1;
            double rIn = 0, rOut = 0;
            (ext ? DrawArcExt : DrawArcInt)(p, A, R, H, photo.Data(), 12, 10, &n, &rIn, &rOut, &b);
            ASSERT_EQ(n, 12);
            const float tx = float(std::sin(A / 2) * R), tz = float(std::cos(A / 2) * R);
            // The relief strips come first, one per row pair; the Int variant follows each by
            // its outer strip.
            for (int i = 1; i < 10; ++i) {
                const int prim = ext ? i - 1 : 2 * (i - 1);
                const size_t start = size_t(FloatToIndex(b.starts[size_t(prim)]));
                for (int j = 0; j < 12; ++j) {
                    const int row = ext ? i : i - 1;
                    const size_t v = start + size_t(3 * (2 * j));
                    const double r = std::hypot(b.vertices[v] - tx, b.vertices[v + 2] - tz);
                    const float s = (photo.Data()[row * 12 + j] - lo) / (hi - lo);
                    const double t = positive ? p.m_maxThick - double(s * float(p.m_maxThick - p.m_minThick))
                                              : p.m_minThick + double(s * float(p.m_maxThick - p.m_minThick));
                    EXPECT_NEAR(std::abs(r - rS), t, 2e-5) << i << " " << j;
                }
            }
        }
}

TEST(CurvedShell, ClosedCylindersAndArcs)
{
    const std::vector<CFltImg> photos{CurvedNoise(40, 24)};
    struct Case { const char* what; std::function<void(SLithoParams*)> set; bool photo; };
    const Case cases[] = {
        {"cylinder, dark border, solid base", [](SLithoParams*) {}, true},
        {"cylinder Int, dark border, solid base", [](SLithoParams* p) { p->m_exterior = false; }, true},
        {"cylinder, no border, own bottom", [](SLithoParams* p) { p->m_borderSize = 0; p->m_solidBase = false; p->m_socketDiameter = 0; }, true},
        {"cylinder Int, no border, own bottom", [](SLithoParams* p) { p->m_borderSize = 0; p->m_exterior = false; p->m_solidBase = false; p->m_socketDiameter = 0; }, true},
        {"cylinder, bright border, socket with tube", [](SLithoParams* p) { p->m_brightBorder = true; p->m_solidBase = false; p->m_modelDiameter = 50; p->m_socketDiameter = 20; p->m_baseThick = 2; }, true},
        {"cylinder Int, socket without tube", [](SLithoParams* p) { p->m_exterior = false; p->m_solidBase = false; p->m_modelDiameter = 50; p->m_socketDiameter = 20; p->m_socketHeight = 3; }, true},
        {"cylinder, no photo, solid base, hangers", [](SLithoParams* p) { p->m_hanger = true; }, false},
        {"cylinder, no photo, solid base", [](SLithoParams*) {}, false},
        {"cylinder, no photo, own bottom", [](SLithoParams* p) { p->m_solidBase = false; p->m_socketDiameter = 0; }, false},
        {"cylinder Int, no photo, socket too big", [](SLithoParams* p) { p->m_exterior = false; p->m_solidBase = false; p->m_socketDiameter = 30; }, false},
        {"cylinder, negative, dark border, hangers", [](SLithoParams* p) { p->m_positive = false; p->m_hanger = true; }, true},
        {"cone, dark border, solid base", [](SLithoParams* p) { p->m_shape = LPCone; p->m_topDiameter = 16; p->m_bottomDiameter = 24; }, true},
        {"cone Int, dark border, solid base", [](SLithoParams* p) { p->m_shape = LPCone; p->m_exterior = false; p->m_topDiameter = 24; p->m_bottomDiameter = 16; }, true},
        {"cone Int, no border, own bottom", [](SLithoParams* p) { p->m_shape = LPCone; p->m_exterior = false; p->m_borderSize = 0; p->m_solidBase = false; p->m_socketDiameter = 0; p->m_topDiameter = 16; p->m_bottomDiameter = 30; }, true},
        {"cone, bright border, socket", [](SLithoParams* p) { p->m_shape = LPCone; p->m_brightBorder = true; p->m_solidBase = false; p->m_topDiameter = 30; p->m_bottomDiameter = 50; p->m_socketDiameter = 16; p->m_baseThick = 2; }, true},
        {"cone Int, socket, steep", [](SLithoParams* p) { p->m_shape = LPCone; p->m_exterior = false; p->m_solidBase = false; p->m_topDiameter = 20; p->m_bottomDiameter = 60; p->m_socketDiameter = 16; p->m_baseThick = 2; p->m_socketHeight = 2; }, true},
        {"cone, no photo, own bottom", [](SLithoParams* p) { p->m_shape = LPCone; p->m_solidBase = false; p->m_socketDiameter = 0; }, false},
        {"cone Int, no photo, solid base", [](SLithoParams* p) { p->m_shape = LPCone; p->m_exterior = false; }, false},
        {"vase, dark border, solid base, hangers", [](SLithoParams* p) { p->m_shape = LPVase; p->m_knotScale[0] = 0.6; p->m_knotScale[2] = 0.8; p->m_hanger = true; }, true},
        {"vase Int, dark border, solid base", [](SLithoParams* p) { p->m_shape = LPVase; p->m_exterior = false; p->m_knotCount = 4; p->m_knotScale[1] = 0.7; }, true},
        {"vase Int, no border, own bottom", [](SLithoParams* p) { p->m_shape = LPVase; p->m_exterior = false; p->m_borderSize = 0; p->m_solidBase = false; p->m_socketDiameter = 0; p->m_knotScale[1] = 0.8; }, true},
        {"vase, bright border, socket", [](SLithoParams* p) { p->m_shape = LPVase; p->m_brightBorder = true; p->m_solidBase = false; p->m_modelDiameter = 50; p->m_socketDiameter = 16; p->m_baseThick = 2; }, true},
        {"vase, no photo, own bottom", [](SLithoParams* p) { p->m_shape = LPVase; p->m_solidBase = false; p->m_socketDiameter = 0; p->m_knotScale[1] = 0.5; }, false},
        {"vase Int, no photo, solid base", [](SLithoParams* p) { p->m_shape = LPVase; p->m_exterior = false; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SLithoParams p = SmallCylinder();
        c.set(&p);
        SLithoBuffers b;
        std::vector<std::string> messages;
        const SLithoReport report{[&](const std::string& m) { messages.push_back(m); }, {}};
        ASSERT_TRUE(DrawRevo(p, c.photo ? photos : std::vector<CFltImg>{}, &b, report)) << (messages.empty() ? "" : messages[0]);
        EXPECT_TRUE(messages.empty());
        ExpectClosedModel(&b, c.what);
    }
}

TEST(CurvedShell, PanoramaSizes)
{
    // One 400 x 300 photo on a cylinder of diameter 50 and height 50 without border.
    SLithoParams p = SmallCylinder();
    p.m_modelDiameter = 50;
    p.m_modelZ = 50;
    p.m_borderSize = 0;
    const std::vector<CFltImg> photos{Photo(400, 300, [](int x, int) { return float(x % 7); })};
    CFltImg pano;
    ASSERT_TRUE(LithoPanorama(p, photos, 25, 50, &pano));
    EXPECT_EQ(pano.Width(), 942);
    EXPECT_EQ(pano.Height(), 300);
    // The photo at columns 0 and 471, a gap of 71 columns of background after each.
    EXPECT_EQ(pano.Data()[3], 3.0f);
    EXPECT_EQ(pano.Data()[471 + 3], 3.0f);
    EXPECT_EQ(pano.Data()[400 + 5], 6.0f);   // background: max beside no dark border (positive)
    // Relief outside: the circumference shrinks by the wall (3.2 mm): 822 columns, gaps of 11.
    ASSERT_TRUE(LithoPanorama(p, photos, 25 - 3.2, 50, &pano));
    EXPECT_EQ(pano.Width(), 822);
    EXPECT_EQ(pano.Data()[411 + 3], 3.0f);
}

TEST(CurvedShell, ClosedArcs)
{
    const std::vector<CFltImg> photos{CurvedNoise(60, 20, 9)};
    struct Case { const char* what; double angle; std::function<void(SLithoParams*)> set; bool photo; };
    const Case cases[] = {
        {"120, plain tab", 120, [](SLithoParams* p) { p->m_socketDiameter = 0; }, true},
        {"120, round socket with tube", 120, [](SLithoParams* p) { p->m_socketDiameter = 8; p->m_baseThick = 2; p->m_socketHeight = 6; p->m_baseLength = 4; }, true},
        {"150, round socket without tube", 150, [](SLithoParams* p) { p->m_socketDiameter = 8; p->m_baseThick = 2; p->m_socketHeight = 2; p->m_baseLength = 4; p->m_exterior = false; }, true},
        {"200, U slot, Int", 200, [](SLithoParams* p) { p->m_socketDiameter = 6; p->m_socketType = 1; p->m_baseThick = 1; p->m_baseLength = 30; p->m_exterior = false; }, true},
        {"90, no base, no border, Int", 90, [](SLithoParams* p) { p->m_baseLength = 0; p->m_borderSize = 0; p->m_exterior = false; }, true},
        {"90, no base, bright border", 90, [](SLithoParams* p) { p->m_baseLength = 0; p->m_brightBorder = true; }, true},
        {"90, no photo, no base", 90, [](SLithoParams* p) { p->m_baseLength = 0; }, false},
        {"349.9, base length but no base", 349.9, [](SLithoParams* p) { p->m_modelZ = 30; }, true},
        {"350, base length but no base", 350, [](SLithoParams* p) { p->m_modelZ = 30; }, true},
        {"360 Int, no border", 360, [](SLithoParams* p) { p->m_exterior = false; p->m_borderSize = 0; }, true},
        {"310, no photo, Int", 310, [](SLithoParams* p) { p->m_exterior = false; p->m_modelZ = 60; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SLithoParams p;
        p.m_shape = LPArc;
        p.m_arcAngle = c.angle;
        p.m_modelZ = 14;
        p.m_resolution = 0.5;
        c.set(&p);
        SLithoBuffers b;
        std::vector<std::string> messages;
        const SLithoReport report{[&](const std::string& m) { messages.push_back(m); }, {}};
        ASSERT_TRUE(DrawArc(p, c.photo ? photos : std::vector<CFltImg>{}, nullptr, &b, report));
        EXPECT_TRUE(messages.empty()) << messages[0];
        ExpectClosedModel(&b, c.what);
    }
}

TEST(CurvedShell, TypedAngleOf350IsClosed)
{
    // The angle the user types decides: 350 degrees and more make the full turn (its plain band
    // repeats the first pair, 37 pairs) with three hangers; anything less an open arc with one.
    SLithoBuffers lone;
    DrawHanger(CPt2D<float>(0, 0), 0, 10, 1, 5, 10, &lone);
    const size_t perHanger = lone.starts.size();
    ASSERT_GT(perHanger, 0u);
    struct Case { double angle; bool ext; bool closed; };
    const Case cases[] = {{349.9, true, false}, {350, true, true}, {350, false, true}, {355, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << (c.ext ? " Ext" : " Int"));
        size_t prims[2] = {0, 0};
        for (bool hanger : {false, true}) {
            SLithoParams p;
            p.m_shape = LPArc;
            p.m_arcAngle = c.angle;
            p.m_exterior = c.ext;
            p.m_modelZ = 100;   // without a photo the radius is the height over the angle
            p.m_hanger = hanger;
            SLithoBuffers b;
            const SLithoReport report{[](const std::string&) {}, {}};
            ASSERT_TRUE(DrawArc(p, {}, nullptr, &b, report));
            prims[hanger] = b.starts.size();
            EXPECT_EQ(FloatToIndex(b.starts[1]) - FloatToIndex(b.starts[0]), 6 * (c.closed ? 37 : 36));
            ExpectClosedModel(&b, hanger ? "with hangers" : "without hangers");
        }
        EXPECT_EQ(prims[1] - prims[0], (c.closed ? 3 : 1) * perHanger);
    }
}

TEST(CurvedShell, SeamColumnRepeatsColumnZero)
{
    // A closed shell's last relief column is column 0 again, bit for bit, before any welding.
    const CFltImg photo = CurvedNoise(50, 12, 3);
    for (bool ext : {true, false}) {
        SLithoParams p = SmallCylinder();
        p.m_borderSize = 0;
        SLithoBuffers b;
        int n = 0;
        double rIn = 0, rOut = 0;
        (ext ? DrawArcExt : DrawArcInt)(p, 2 * std::numbers::pi, 10, 6, photo.Data(), 50, 12, &n, &rIn, &rOut, &b);
        ASSERT_GE(n, 2);
        const size_t start = size_t(FloatToIndex(b.starts[0]));
        const size_t next = size_t(FloatToIndex(b.starts[1]));
        ASSERT_EQ(next - start, size_t(6 * (n + 1)));   // n + 1 pairs
        for (size_t k = 0; k < 6; ++k)
            EXPECT_EQ(std::bit_cast<uint32_t>(b.vertices[start + k]), std::bit_cast<uint32_t>(b.vertices[start + 6 * size_t(n) + k]));
    }
}

TEST(CurvedShell, PlainShellsHave36Pairs)
{
    for (double angle : {90.0, 360.0}) {
        SLithoParams p;
        p.m_shape = LPArc;
        p.m_borderSize = 0;
        SLithoBuffers b;
        int n = 0;
        double rIn = 0, rOut = 0;
        DrawArcExt(p, angle * std::numbers::pi / 180, 30, 20, nullptr, 0, 0, &n, &rIn, &rOut, &b);
        EXPECT_EQ(n, 36);
        const int pairs = angle >= 350 ? 37 : 36;
        EXPECT_EQ(FloatToIndex(b.starts[1]) - FloatToIndex(b.starts[0]), 6 * pairs);
    }
}

TEST(CurvedShell, ConeThicknessSquareToTheSlant)
{
    // rT 10, rB 20, H 30, Int, no border: the wall is on the nominal cone and a relief point of
    // thickness 2 lies 1.897 mm inside it and 0.632 mm lower. A uniform photo puts every relief
    // point at the maximum thickness.
    SLithoParams p;
    p.m_shape = LPCone;
    p.m_borderSize = 0;
    p.m_maxThick = 2;
    p.m_minThick = 0.8;
    p.m_resolution = 1;
    const CFltImg flat = Photo(20, 20, [](int, int) { return 7.0f; });
    SLithoBuffers b;
    int n = 0;
    double rIn = 0, rOut = 0;
    float zIn = 1, zOut = 1;
    DrawConeInt(p, 2 * std::numbers::pi, 10, 20, 30, flat.Data(), 20, 20, &n, &rIn, &rOut, &zIn, &zOut, &b);
    EXPECT_EQ(n, 20);
    EXPECT_EQ(zOut, 0.0f);
    EXPECT_NEAR(zIn, -0.9 * 0.8 * 10 / std::sqrt(1000.0), 1e-6);
    // The first relief strip: rows 0 (height 30) and 1 (the pairs list row 0 first).
    const size_t start = size_t(FloatToIndex(b.starts[0]));
    for (int l = 0; l < 20; ++l) {
        const size_t v = start + size_t(6 * l);
        const double x = b.vertices[v] - 20.0, y = b.vertices[v + 1], z = b.vertices[v + 2] - 20.0;
        EXPECT_NEAR(y, 30 - 0.632456, 1e-4);
        EXPECT_NEAR(std::hypot(x, z), 10 - 1.897367, 1e-4);
    }
}

TEST(CurvedShell, ArcBaseTabMustFit)
{
    SLithoParams p;
    p.m_shape = LPArc;
    p.m_socketDiameter = 0;
    EXPECT_TRUE(LithoArcTabFits(p, 2.0, 30, 27));
    p.m_socketDiameter = 60;   // a tab wider than the chord
    EXPECT_FALSE(LithoArcTabFits(p, 2.0, 30, 27));
    p.m_socketDiameter = 0;
    p.m_baseLength = 0.001;    // the front behind the ends of a 300-degree arc
    EXPECT_FALSE(LithoArcTabFits(p, 300 * std::numbers::pi / 180, 30, 27));
    // The arc driver stands the arc without its base then, closed, and says so once.
    p.m_arcAngle = 120;
    p.m_socketDiameter = 60;
    p.m_baseLength = 10;
    p.m_modelZ = 40;
    p.m_resolution = 0.5;
    SLithoBuffers b;
    std::vector<std::string> messages;
    ASSERT_TRUE(DrawArc(p, {}, nullptr, &b, SLithoReport{[&](const std::string& m) { messages.push_back(m); }, {}}));
    EXPECT_EQ(messages.size(), 1u);
    ExpectClosedModel(&b, "arc without its tab");
}

TEST(CurvedShell, ArcSocketClearOfTheShell)
{
    // A flat 15-degree arc (radius about 148, plain: 36 columns) with a dark 4 mm border and a
    // round socket with a tube: the tab stands in front of the arc's ends (at 3.97 mm), but at a
    // base length of 1 the hole's near side (1 + 0.1 x 1.2 mm) lies behind the inner arc's middle
    // (2.73 mm): the plate's outline would cross itself, so the arc stands without its base,
    // closed, and says so. At a base length of 4 the hole clears the arc and the base stays.
    struct SCase { double length; bool base; };
    for (const SCase& c : {SCase{1, false}, SCase{4, true}}) {
        SCOPED_TRACE(c.length);
        SLithoParams p;
        p.m_shape = LPArc;
        p.m_exterior = false;
        p.m_arcAngle = 15;
        p.m_modelZ = 40;
        p.m_resolution = 0.5;
        p.m_baseThick = 1.2;
        p.m_baseLength = c.length;
        p.m_socketType = 0;
        p.m_socketDiameter = 10;
        p.m_socketHeight = 8;
        ASSERT_TRUE(IsValidLithoParams(p));
        SLithoBuffers b;
        std::vector<std::string> messages;
        ASSERT_TRUE(DrawArc(p, {}, nullptr, &b, SLithoReport{[&](const std::string& m) { messages.push_back(m); }, {}}));
        EXPECT_EQ(messages.size(), c.base ? 0u : 1u);
        ExpectClosedModel(&b, "arc with a socket near the shell");
    }
}

TEST(CurvedShell, VaseProfile)
{
    // Knots 0.5, 1, 0.5 without border: the smooth inner wall (Ext, plain) follows the natural
    // cubic spline y(t) = 0.5 + 0.5 t + (t^3 - t) M1 / 6 on [0, 1] with M1 = -1.5; level i of 36
    // lies at parameter 2 i / 35. With all knots 1 it is a cylinder of radius Rb.
    for (double mid : {1.0, 0.5}) {
        SLithoParams p;
        p.m_shape = LPVase;
        p.m_borderSize = 0;
        p.m_knotScale[0] = p.m_knotScale[2] = mid;
        SLithoBuffers b;
        int n = 0;
        double rIn = 0, rOut = 0;
        const double R = 25, Rb = R - p.m_maxThick;
        DrawVaseExt(p, 2 * std::numbers::pi, R, 40, nullptr, 0, 0, &n, &rIn, &rOut, &b);
        ASSERT_EQ(n, 36);
        EXPECT_DOUBLE_EQ(rIn, mid * Rb);
        // The inner wall's strips are the last 35 quad strips: strip i joins levels i - 1, i.
        const size_t strips = b.starts.size();
        for (int i = 1; i < 36; ++i) {
            const size_t start = size_t(FloatToIndex(b.starts[strips - 36 + size_t(i)]));
            const double x = b.vertices[start + 3] - R, z = b.vertices[start + 5] - R;
            const double t = 2.0 * i / 35;
            const double tau = t <= 1 ? t : 2 - t;
            const double y = mid == 1 ? 1 : 0.5 + 0.5 * tau + (tau * tau * tau - tau) * -1.5 / 6;
            EXPECT_NEAR(std::hypot(x, z), y * Rb, 2e-4) << i;
        }
    }
}

TEST(CurvedShell, DegenerateInputs)
{
    // Every case either draws a closed solid or says why once and appends nothing; no vertex is
    // NaN and no base stands on fewer than two columns.
    struct Case { const char* what; std::vector<CFltImg> photos; std::function<void(SLithoParams*)> set; bool drawn; bool arcDrawn; };
    const Case cases[] = {
        {"no photo", {}, [](SLithoParams*) {}, true, true},
        {"uniform photo", {Photo(30, 20, [](int, int) { return 9.0f; })}, [](SLithoParams*) {}, true, true},
        {"one pixel wide", {Photo(1, 40, [](int, int y) { return float(y); })}, [](SLithoParams*) {}, true, false},
        {"one pixel high", {Photo(40, 1, [](int x, int) { return float(x); })}, [](SLithoParams*) {}, true, true},
        {"empty photo", {CFltImg()}, [](SLithoParams*) {}, true, true},
        {"height too small for two levels", {Photo(30, 20, [](int x, int) { return float(x); })},
         [](SLithoParams* p) { p->m_modelZ = 12.3; p->m_resolution = 3; }, true, true},
        {"border wider than the shell", {Photo(30, 20, [](int x, int) { return float(x); })},
         [](SLithoParams* p) { p->m_borderSize = 5; }, false, true},
        {"diameter too small for the wall", {}, [](SLithoParams* p) { p->m_modelDiameter = 6; p->m_topDiameter = 6; }, false, false},
    };
    for (int shape : {int(LPArc), int(LPCylinder), int(LPCone), int(LPVase)})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " shape " + std::to_string(shape));
            SLithoParams p = SmallCylinder();
            p.m_shape = shape;
            p.m_arcAngle = 120;
            p.m_topDiameter = 16;
            p.m_bottomDiameter = 22;
            if (shape == LPArc)
                p.m_modelZ = 30;   // a radius of about 12 mm
            const std::string what = c.what;
            if (shape == LPArc && what == "height too small for two levels")
                continue;   // the arc's radius grows with its height
            c.set(&p);
            if (shape == LPArc && what == "diameter too small for the wall")
                p.m_modelZ = 12;
            SLithoBuffers b;
            std::vector<std::string> messages;
            const SLithoReport report{[&](const std::string& m) { messages.push_back(m); }, {}};
            const bool drawn = shape == LPArc ? DrawArc(p, c.photos, nullptr, &b, report) : DrawRevo(p, c.photos, &b, report);
            for (float f : b.vertices)
                ASSERT_TRUE(std::isfinite(f));
            EXPECT_EQ(drawn, shape == LPArc ? c.arcDrawn : c.drawn);   // the arc's radius follows the photo
            if (!drawn) {
                EXPECT_EQ(messages.size(), 1u);
                EXPECT_TRUE(b.Empty());
                continue;
            }
            ExpectClosedModel(&b, c.what);
        }
}
