// The shapes of real meshes the sweep takes are what they say: closed, watertight with edges of
// four faces, or open, free of degenerate faces, of the volume they are built to hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "SolidAudit.h"
#include "Solids/RealShapes.h"
#include "Solids/RepairedShapes.h"
#include "Solids/RevolvedShapes.h"

using solids::EInput;

TEST(RealShapes, AreWhatTheySay)
{
    // Bodies, cavities and the volume (NaN where the shape is open or its shells overlap).
    struct SExpected {
        int bodies, cavities;
        double volume;
    };
    const double none = NAN;
    const std::map<std::string, SExpected> expected = {
        {"hole touching rim", {1, 0, 19 * 10 * 10 * 20.0}},
        {"hole apex on edge", {1, 0, none}},
        {"several shells", {6, 1, 6000 + 4000 + 48000 - 18000 + 1000 + 18000 + 2000.0}},
        {"thin-walled cup", {1, 0, 50 * 50 * 40 - 48.8 * 48.8 * 38.8}},
        {"box with fin", {1, 0, none}},
        {"holed box with fin", {1, 0, none}},
        {"helix", {1, 0, none}},
        {"helix with fin", {1, 0, none}},
        {"embossed text", {1, 0, 19 * 9 * 4 * 2 + 48 * 4 * 3.0}},
        {"split edges", {1, 0, (8 * 7 + 20 * 5) * 9 * 12.0}},
        {"crossing shells", {2, 0, 40 * 20 * 20 + 20 * 40 * 15.0}},
    };
    ASSERT_EQ(solids::RealShapes().size(), expected.size());
    for (const solids::SRealShape& shape : solids::RealShapes()) {
        SCOPED_TRACE(shape.name);
        const solid_audit::SAudit a = solid_audit::Audit(shape.tri);
        EXPECT_TRUE(a.Clean()) << a.Describe();
        EXPECT_EQ(a.Closed(), shape.input == EInput::Closed) << a.Describe();
        EXPECT_EQ(a.unbalanced == 0, shape.input != EInput::Open) << a.Describe();
        const auto e = expected.find(shape.name);
        ASSERT_NE(e, expected.end());
        EXPECT_EQ(a.Bodies(), e->second.bodies) << a.Describe();
        EXPECT_EQ(a.Cavities(), e->second.cavities) << a.Describe();
        if (!std::isnan(e->second.volume))
            EXPECT_NEAR(a.volume, e->second.volume, 1e-4 * e->second.volume) << a.Describe();
        else
            EXPECT_GT(a.volume, 0) << a.Describe();
    }
    // The helix's tube: a square of 36 swept along three turns of a slope's length.
    const solid_audit::SAudit helix = solid_audit::Audit(solids::Helix(false));
    EXPECT_NEAR(helix.volume, 36 * 3 * 2 * M_PI * 30, 0.01 * helix.volume);
}

// The sliced shapes too: closed and clean, their shells of the volumes they are built to hold (the
// panels of no thickness enclose none, so that shape is not outward as a whole).
TEST(RealShapes, SlicedShapesAreWhatTheySay)
{
    struct SExpected {
        int shells;
        double volume;
        bool outward;
    };
    const double wheel = 0.5 * 20 * 64 * std::sin(2 * M_PI / 20) * 30;
    const std::map<std::string, SExpected> expected = {
        {"many-shelled vehicle", {9, 60 * 24 * 12 + 24 * 14 * 12 + 2 * wheel + 4 * 627.2 + 32 * 12.0, true}},
        {"panels of no thickness", {5, 100 * 20 * 20 + 0.05 * 16 * 12, false}},
        {"head scan", {1, NAN, true}},
        {"terrain", {1, NAN, true}},
        {"rough terrain", {1, NAN, true}},
    };
    ASSERT_EQ(solids::SheetShapes().size(), expected.size());
    for (const solids::SRealShape& shape : solids::SheetShapes()) {
        SCOPED_TRACE(shape.name);
        const solid_audit::SAudit a = solid_audit::Audit(shape.tri);
        const auto e = expected.find(shape.name);
        ASSERT_NE(e, expected.end());
        EXPECT_TRUE(a.Closed() && a.Clean()) << a.Describe();
        EXPECT_EQ(shape.input, EInput::Closed);
        EXPECT_EQ(a.Shells(), e->second.shells) << a.Describe();
        EXPECT_EQ(a.Outward(), e->second.outward) << a.Describe();
        if (!std::isnan(e->second.volume))
            EXPECT_NEAR(a.volume, e->second.volume, 1e-4 * e->second.volume) << a.Describe();
        else
            EXPECT_GT(a.volume, 0) << a.Describe();
    }
    // The head: a sphere of radius 40 cut at 0.55 of its radius below the middle, grown by ears
    // and a nose.
    const solid_audit::SAudit head = solid_audit::Audit(solids::HeadScan());
    const double cap = M_PI * 18 * 18 * (3 * 40 - 18) / 3;
    EXPECT_GT(head.volume, 4.0 / 3 * M_PI * 40 * 40 * 40 - cap);
    EXPECT_LT(head.volume, 1.3 * (4.0 / 3 * M_PI * 40 * 40 * 40 - cap));
}

TEST(RevolvedShapes, AreClosedOutwardAndBesideTheirPlanes)
{
    for (const solids::SRealShape& shape : solids::RevolvedShapes()) {
        SCOPED_TRACE(shape.name);
        const solid_audit::SAudit a = solid_audit::Audit(shape.tri);
        EXPECT_TRUE(a.Closed() && a.Clean() && a.Outward()) << a.Describe();
        EXPECT_EQ(a.thin, 0u) << a.Describe();
        EXPECT_EQ(a.Bodies(), shape.name == "turned apple" ? 1 : 2) << a.Describe();
    }
    // The meridian meant for a quarter turn lies a hair beside the plane x = 0: a few millionths
    // of its radius, more than the rounding of its coordinates.
    const std::vector<float> apple = solids::RevolvedSurface(solids::AppleProfile(true), 36, 1);
    float nearest = 1;
    for (size_t i = 0; i < apple.size(); i += 3)
        if (std::fabs(apple[i + 2]) > 50)
            nearest = std::min(nearest, std::fabs(apple[i]));
    EXPECT_GT(nearest, 1e-5f);
    EXPECT_LT(nearest, 1e-3f);
    // The open profile leaves the rings at its top open.
    const solid_audit::SAudit open = solid_audit::Audit(solids::RevolvedSurface(solids::AppleProfile(false), 36, 1));
    EXPECT_EQ(open.unpaired, 36u);
}

// The repaired shapes are what a maker's repair leaves: the wavy terrain open (its patch would
// cross it), the dome closed over its flat cap, the plane watertight with its fins enclosing
// nothing and one tailplane inward.
TEST(RealShapes, RepairedShapesAreWhatTheySay)
{
    for (const solids::SRealShape& shape : solids::RepairedShapes()) {
        SCOPED_TRACE(shape.name);
        const solid_audit::SAudit a = solid_audit::Audit(shape.tri);
        EXPECT_EQ(a.Closed(), shape.input == EInput::Closed) << a.Describe();
        EXPECT_EQ(a.unbalanced == 0, shape.input != EInput::Open) << a.Describe();
        EXPECT_EQ(a.zeroArea, 0u) << a.Describe();
    }
    const std::vector<solids::SRealShape>& shapes = solids::RepairedShapes();
    ASSERT_EQ(shapes.size(), 3u);
    const solid_audit::SAudit plane = solid_audit::Audit(shapes[2].tri);
    EXPECT_EQ(plane.opposed, 6u) << plane.Describe();
    EXPECT_FALSE(plane.Outward()) << plane.Describe();
    EXPECT_NEAR(plane.volume, 80 * 10 * 10 + 20 * 100 * 2 + 8 * 14 * 1.5 - 8 * 14 * 1.5, 1.0);
}
