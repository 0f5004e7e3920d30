// The spiral: its numbers, the bend onto r = h theta - y, and the refusal of a strip too long.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Litho/Sphere.h"
#include "Litho/Spiral.h"
#include "LithoTestUtil.h"

using namespace QOR;
using litho_test::Photo;

TEST(SpiralLitho, PlanNumbers)
{
    const SLithoSpiral s = LithoSpiralPlan(50, 4);
    EXPECT_EQ(s.h, 1.0f);
    EXPECT_DOUBLE_EQ(s.thetaEnd, 23);
    EXPECT_NEAR(s.sEnd, 265.498, 1e-3);
    // The longest strip it takes is s_end / 1.1, about 241.36; with no photo the strip is as
    // long as it is high.
    SLithoParams p;
    p.m_shape = LPSpiral;
    p.m_resolution = 1.5;
    p.m_borderThick = 4;
    std::string arc;
    std::vector<std::string> messages;
    const SLithoReport report{[&](const std::string& m) { messages.push_back(m); }, {}};
    for (double z : {241.0, 241.5}) {
        p.m_modelZ = z;
        SLithoBuffers b;
        const bool ok = DrawSpiral(p, {}, &arc, &b, report);
        EXPECT_EQ(ok, z < 241.36) << z;
        EXPECT_EQ(b.Empty(), !ok);
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Model diameter is too small.");
    EXPECT_EQ(arc, "  " + LithoValToStr(241.5));
}

TEST(SpiralLitho, EveryVertexOnTheSpiral)
{
    SLithoParams p;
    p.m_shape = LPSpiral;
    p.m_modelZ = 20;
    p.m_resolution = 0.5;
    const double t = p.m_borderThick;   // a dark border: the wall is the border's thickness
    const SLithoSpiral s = LithoSpiralPlan(p.m_modelDiameter, t);
    SLithoBuffers b;
    std::string arc;
    ASSERT_TRUE(DrawSpiral(p, {Photo(60, 20, [](int x, int y) { return float((x * 7 + y * 3) % 50); })}, &arc, &b,
                           SLithoReport()));
    ASSERT_EQ(b.starts.size(), 1u);
    EXPECT_EQ(b.codes[0], 5.0f);
    ASSERT_EQ(b.vertices.size() % 9, 0u);
    ASSERT_EQ(b.colours.size() * 3, b.vertices.size());
    for (size_t i = 0; i < b.vertices.size(); i += 3) {
        const double x = b.vertices[i], y = b.vertices[i + 1], z = b.vertices[i + 2];
        ASSERT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(z));
        EXPECT_GE(y, -1e-4);
        EXPECT_LE(y, 20 + 1e-4);
        // rho = h theta - y with the depth y between -t and 0: one turn fits it.
        const double rho = std::hypot(x, z);
        double theta = std::atan2(z, x);
        if (theta < 0)
            theta += 2 * std::numbers::pi;
        bool on = false;
        for (int k = 0; k < 8 && !on; ++k) {
            const double depth = rho - s.h * (theta + 2 * std::numbers::pi * k);
            on = depth > -2e-3 && depth < t + 2e-3;
        }
        EXPECT_TRUE(on) << x << " " << y << " " << z;
    }
    // The bent strip is still a closed solid.
    CNebFile doc;
    ASSERT_TRUE(AddObject(&doc, &b, "LP_Model", true));
    litho_test::ExpectClosedSolid(&doc, "spiral");
}
