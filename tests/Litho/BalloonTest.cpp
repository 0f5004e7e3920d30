// Balloon shells: the rim profile, the primitives per boundary point and closed cushions.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "Litho/Balloon.h"
#include "LithoTestUtil.h"

using namespace QOR;
using litho_test::Photo;

TEST(BalloonShell, SideProfile)
{
    // P0 above P1 by 2 sin 10 (R = 1), walking towards +x: five points at 10, 5, 0, -5, -10 degrees.
    const float dz = 0.34729635533386066f;
    const CPt3D<float> three[3] = {{0, 0, dz / 2}, {0, 0, -dz / 2}, {1, 0, dz / 2}};
    std::vector<CPt3D<float>> pts;
    BalloonSide(three, 5, &pts);
    ASSERT_EQ(pts.size(), 5u);
    EXPECT_EQ(pts[0].z, three[0].z);
    EXPECT_EQ(pts[4].z, three[1].z);
    const double deg = std::numbers::pi / 180;
    const double angles[3] = {5, 0, -5};
    for (int i = 1; i < 4; ++i) {
        EXPECT_NEAR(pts[size_t(i)].z, std::sin(angles[i - 1] * deg), 1e-5);
        // The bulge lies off the line through P0 and P1 by cos(angle) - cos(10 degrees).
        EXPECT_NEAR(std::hypot(pts[size_t(i)].x, pts[size_t(i)].y), std::cos(angles[i - 1] * deg) - std::cos(10 * deg), 1e-5);
    }
    pts.clear();
    BalloonSide(three, 1, &pts);
    EXPECT_EQ(pts.size(), 1u);
    BalloonSide(three, 2, &pts);
    EXPECT_EQ(pts.size(), 3u);
}

TEST(BalloonShell, ClosedCushions)
{
    SLithoParams p;
    p.m_shape = LPBalloon;
    p.m_modelX = 20;
    p.m_modelZ = 16;
    p.m_resolution = 0.5;
    // A ring (a disc with a hole) and a separate disc.
    const CFltImg tmpl = Photo(200, 160, [](int x, int y) {
        const float a = float((x - 60) * (x - 60) + (y - 80) * (y - 80));
        const float b = float((x - 150) * (x - 150) + (y - 80) * (y - 80));
        return (a <= 45 * 45 && a >= 18 * 18) || b <= 30 * 30 ? 255.0f : 0.0f;
    });
    const CFltImg photo = Photo(50, 40, [](int x, int y) { return float((x * 5 + y * 11) % 60); });
    SLithoBalloon balloon;
    ASSERT_TRUE(CalcBln(p, tmpl, CRect<int>(0, 0, 200, 160), {photo}, &balloon, SLithoReport()));
    ASSERT_EQ(balloon.m_blnRings.size(), 2u);
    // Extra space 0 (the default) used to close the hollow to a zero-height rim band.
    for (const auto& [ext, space] : {std::pair{true, 0.5}, {false, 0.5}, {true, 0.0}, {false, 0.0}}) {
        SCOPED_TRACE(std::string(ext ? "Ext" : "Int") + " extra space " + std::to_string(space));
        p.m_exterior = ext;
        p.m_extraSpace = space;
        SLithoBuffers b;
        ASSERT_TRUE(DrawBln(p, balloon, &b, SLithoReport()));
        litho_test::ExpectWellFormed(b);
        // Per piece: two skins, one quads primitive per boundary and one strip per boundary point.
        size_t expected = 0;
        for (const CRing3D<float>& ring : balloon.m_blnRings) {
            expected += 2 + 1 + ring.ORim().size();
            for (int h = 0; h < ring.CountIRim(); ++h)
                expected += 1 + ring.IRim(h).size();
        }
        EXPECT_EQ(b.codes.size(), expected);
        CNebFile doc;
        ASSERT_TRUE(AddObject(&doc, &b, "LP_Model", true));
        litho_test::ExpectClosedSolid(&doc, ext ? "Ext" : "Int");
    }
    SLithoBuffers none;
    std::vector<std::string> messages;
    EXPECT_FALSE(DrawBln(p, SLithoBalloon(), &none, SLithoReport{[&](const std::string& m) { messages.push_back(m); }, {}}));
    EXPECT_TRUE(none.Empty());
    EXPECT_EQ(messages.size(), 1u);
}
