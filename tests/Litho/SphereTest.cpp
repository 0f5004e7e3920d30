// Sphere lithophanes: closed caps on every path, the opening read-out and the socket's refusal.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "Litho/Sphere.h"
#include "LithoTestUtil.h"

using namespace QOR;
using litho_test::Photo;

namespace {

// The generator is seeded with a fixed number, so each run draws the same photo. The callback
// ignores its coordinates and takes the next value, which makes neighbouring pixels unrelated and
// gives the mesh steep steps.
CFltImg SphereNoise(int w, int h)
{
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> u(0, 255);
    return Photo(w, h, [&](int, int) { return u(rng); });
}

}  // namespace

// Runs the eleven parameter sets with and without a socket, 22 solids in all, and takes each
// through the same path: draw, check the numbers, hand the buffers to a document, check that the
// solid is closed.
TEST(SphereLitho, ClosedCaps)
{
    const std::vector<CFltImg> photos{SphereNoise(40, 30)};
    // The function in set changes only what the case is about, and photo chooses between the noise
    // photo and an empty list.
    struct Case { const char* what; std::function<void(SLithoParams*)> set; bool photo; };
    const Case cases[] = {
        {"centre, dark border", [](SLithoParams*) {}, true},
        {"centre Int, dark border", [](SLithoParams* p) { p->m_exterior = false; }, true},
        {"centre, no border, 120", [](SLithoParams* p) { p->m_borderSize = 0; p->m_sphereAngle = 120; }, true},
        {"centre Int, bright border, 240", [](SLithoParams* p) { p->m_exterior = false; p->m_brightBorder = true; p->m_sphereAngle = 240; }, true},
        {"centre, bottom offset", [](SLithoParams* p) { p->m_bottomOffset = 3; }, true},
        {"top, offsets", [](SLithoParams* p) { p->m_align = 0; p->m_topOffset = 1; p->m_bottomOffset = 1; }, true},
        {"bottom Int", [](SLithoParams* p) { p->m_align = 2; p->m_exterior = false; }, true},
        {"no photo", [](SLithoParams*) {}, false},
        {"no photo Int, 120", [](SLithoParams* p) { p->m_exterior = false; p->m_sphereAngle = 120; }, false},
        {"border covers the cap", [](SLithoParams* p) { p->m_borderSize = 30; }, true},
        {"border covers the cap Int", [](SLithoParams* p) { p->m_borderSize = 30; p->m_exterior = false; }, true},
    };
    for (const Case& c : cases)
        for (double socket : {0.0, 12.0}) {
            // The trace names the case and socket in any failure below, which the shared
            // assertions could not tell by themselves.
            SCOPED_TRACE(std::string(c.what) + (socket > 0 ? ", socket" : ""));
            SLithoParams p;
            p.m_shape = LPSphere;
            p.m_modelDiameter = 30;
            p.m_resolution = 0.6;
            p.m_socketDiameter = socket;
            p.m_baseThick = 2;
            // Applied after the common values, so a case could override them; what neither sets
            // stays at the defaults of SLithoParams.
            c.set(&p);
            // State and buffers are new for each run, so nothing remembered from one case can hide
            // a fault in the next.
            SLithoSphereState state;
            SLithoBuffers b;
            std::vector<std::string> messages;
            ASSERT_TRUE(DrawSphere(p, c.photo ? photos : std::vector<CFltImg>{}, &state, &b,
                                   SLithoReport{[&](const std::string& m) { messages.push_back(m); }, {}}));
            // Checked before the solid is built, because one NaN or infinity would make the later
            // geometric checks meaningless.
            for (float v : b.vertices)
                ASSERT_TRUE(std::isfinite(v));
            litho_test::ExpectWellFormed(b);
            CNebFile doc;
            ASSERT_TRUE(AddObject(&doc, &b, "LP_Model", true));
            litho_test::ExpectClosedSolid(&doc, c.what);
        }
}

TEST(SphereLitho, OpeningAndSocket)
{
    // 180 degrees without border: the opening on the equator, read-out 2t.
    SLithoParams p;
    p.m_shape = LPSphere;
    p.m_borderSize = 0;
    p.m_socketDiameter = 0;
    SLithoSphereState state;
    SLithoBuffers b;
    ASSERT_TRUE(DrawSphere(p, {}, &state, &b, SLithoReport()));
    // The model diameter is not set here, so 25 and 3.2 lean on the defaults: 2 * 21.8 = 43.6. A
    // changed default breaks this line first.
    EXPECT_EQ(state.opening, "  " + LithoValToStr(2 * (25 - 3.2)));
    // A socket of 2 rho or more is refused once over three redraws, and the rim closes the cap.
    p.m_socketDiameter = 2 * (25 - 3.2);
    std::vector<std::string> messages;
    // The three draws share state but get new buffers and a new report, so the message can be held
    // back only by something kept outside those two.
    for (int i = 0; i < 3; ++i) {
        SLithoBuffers c;
        // The refusal is no failure: the draw still returns true and goes on.
        ASSERT_TRUE(DrawSphere(p, {}, &state, &c, SLithoReport{[&](const std::string& m) { messages.push_back(m); }, {}}));
    }
    // An assertion rather than an expectation, since the next line reads messages[0].
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Socket diameter is too big.");
}

TEST(SphereLitho, ThicknessFromTheCentre)
{
    // A uniform photo lies at the maximum thickness: t + LP_MAX_T outside, r - LP_MAX_T inside;
    // at 120 degrees the centre sits at r sin 60 across.
    for (bool ext : {true, false}) {
        SLithoParams p;
        p.m_shape = LPSphere;
        p.m_borderSize = 0;
        p.m_socketDiameter = 0;
        p.m_sphereAngle = 120;
        p.m_exterior = ext;
        p.m_resolution = 1;
        // Rounded through float because the vertices are floats; 25 sin 60 is about 21.65.
        const double r = 25, X0 = double(float(r * std::sin(std::numbers::pi / 3)));
        SLithoSphereState state;
        SLithoBuffers b;
        ASSERT_TRUE(DrawSphere(p, {Photo(30, 30, [](int, int) { return 5.0f; })}, &state, &b, SLithoReport()));
        // The outside case is the inner radius r - m_maxThick plus the full thickness, which comes
        // back to 25.
        const double expect = ext ? r - p.m_maxThick + p.m_maxThick : r - p.m_maxThick;
        // The second entry of starts, decoded from its float form, ends the first part, so the
        // loop measures that part alone.
        const int fanEnd = FloatToIndex(b.starts[1]);
        for (int k = 0; k < fanEnd; k += 3) {
            // The sphere's centre is (X0, r, X0), so each float triple is measured from there.
            const double dx = b.vertices[size_t(k)] - X0, dy = b.vertices[size_t(k) + 1] - r, dz = b.vertices[size_t(k) + 2] - X0;
            EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), expect, 1e-4);
        }
    }
}

TEST(SphereLitho, PhotoOneRowHighAtThePoleIsPlain)
{
    // Fanned from its top or bottom without top offset, a photo one pixel high has its middle row
    // on the pole: nothing to wrap round, so the cap is the plain one, drawn without complaint.
    struct Case { int w; int align; bool ext; };
    const Case cases[] = {{1, 0, true}, {300, 0, true}, {300, 0, false}, {300, 2, true}, {1, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x 1, align " << c.align << (c.ext ? " Ext" : " Int"));
        SLithoParams p;
        p.m_shape = LPSphere;
        p.m_modelDiameter = 30;
        p.m_resolution = 0.6;
        p.m_align = c.align;
        p.m_exterior = c.ext;
        p.m_bottomOffset = 1;
        std::vector<std::string> messages;
        const SLithoReport report{[&](const std::string& m) { messages.push_back(m); }, {}};
        // Separate states keep the photo's draw from influencing the plain one.
        SLithoSphereState state, plainState;
        SLithoBuffers b, plain;
        // The values vary along the row, so a photo that was drawn after all would show up as a
        // difference from the plain cap.
        ASSERT_TRUE(DrawSphere(p, {Photo(c.w, 1, [](int x, int) { return float(x % 7); })}, &state, &b, report));
        // The streamed messages[0] is evaluated only when the expectation fails, and then the list
        // is not empty.
        EXPECT_TRUE(messages.empty()) << messages[0];
        ASSERT_TRUE(DrawSphere(p, {}, &plainState, &plain, report));
        // Compared exactly, without tolerance: both draws have to take the same steps.
        EXPECT_EQ(b.vertices, plain.vertices);
        EXPECT_EQ(b.starts, plain.starts);
        CNebFile doc;
        ASSERT_TRUE(AddObject(&doc, &b, "LP_Model", true));
        litho_test::ExpectClosedSolid(&doc, "one row");
    }
}
