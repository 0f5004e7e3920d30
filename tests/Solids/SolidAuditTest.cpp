// The audit the sweep relies on: each kind of broken solid is told apart from a good one.
#include <gtest/gtest.h>

#include "Mesh/MeshFixtures.h"
#include "SolidAudit.h"

namespace {

std::vector<float> AuditJoined(std::vector<float> a, const std::vector<float>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(SolidAudit, TellsEachFaultApart)
{
    const std::vector<float> box = MeshFixtures::Box(0, 0, 0, 2, 3, 4);
    struct Case {
        const char* what;
        std::vector<float> tri;
        bool closed, clean, outward;
        int bodies, cavities;
    };
    std::vector<float> open(box.begin(), box.end() - 9);
    std::vector<float> flipped = box;
    std::swap(flipped[0], flipped[3]);
    std::swap(flipped[1], flipped[4]);
    std::swap(flipped[2], flipped[5]);
    std::vector<float> moved = box;
    moved[0] = std::nextafter(moved[0], 1.0f);   // one corner one float away from its neighbours'
    std::vector<float> signedZero = box;
    for (float& v : signedZero)
        if (v == 0)
            v = -0.0f;
    const std::vector<float> needle = {0, 0, 0, 1, 1, 1, 3, 3, 3};
    const std::vector<float> point = {1, 2, 3, 1, 2, 3, 0, 0, 0};
    const Case cases[] = {
        {"box", box, true, true, true, 1, 0},
        {"signed zeros", signedZero, true, true, true, 1, 0},
        {"inward", MeshFixtures::Reversed(box), true, true, false, 0, 0},
        {"hollow", AuditJoined(box, MeshFixtures::Reversed(MeshFixtures::Box(0.5f, 0.5f, 0.5f, 1, 1, 1))), true, true, true, 1, 1},
        {"missing face", open, false, true, true, 1, 0},
        {"one face flipped", flipped, false, true, true, 1, 0},
        {"a corner a float away", moved, false, true, true, 1, 0},
        {"face twice", AuditJoined(box, std::vector<float>(box.begin(), box.begin() + 9)), false, false, true, 1, 0},
        {"face against itself", AuditJoined(box, MeshFixtures::Reversed(std::vector<float>(box.begin(), box.begin() + 9))),
         false, false, true, 1, 0},
        {"two boxes apart", AuditJoined(box, MeshFixtures::Box(5, 0, 0, 6, 1, 1)), true, true, true, 2, 0},
        {"box and a needle", AuditJoined(box, needle), false, false, true, 1, 0},
        // The point's two edges between its distinct corners pair with each other: only its
        // repeated corner and its shell without volume tell.
        {"box and a point", AuditJoined(box, point), true, false, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const solid_audit::SAudit a = solid_audit::Audit(c.tri);
        EXPECT_EQ(a.Closed(), c.closed) << a.Describe();
        EXPECT_EQ(a.Clean(), c.clean) << a.Describe();
        EXPECT_EQ(a.Bodies(), c.bodies) << a.Describe();
        EXPECT_EQ(a.Cavities(), c.cavities) << a.Describe();
        if (c.closed) {
            EXPECT_EQ(a.Outward(), c.outward);
        }
    }
    EXPECT_NEAR(solid_audit::Audit(box).volume, 24, 1e-12);
    EXPECT_NEAR(solid_audit::Audit(MeshFixtures::Reversed(box)).volume, -24, 1e-12);
    EXPECT_EQ(solid_audit::Audit(AuditJoined(box, needle)).zeroArea, 1u);
    EXPECT_EQ(solid_audit::Audit(AuditJoined(box, needle)).thin, 0u);
    // A speck a millionth of the box across: its corners are not on one line, but its doubled
    // area lies below 1e-12 of the box's extent squared.
    const std::vector<float> speck = {1, 1, 1, 1.000001f, 1, 1, 1, 1.000001f, 1};
    EXPECT_EQ(solid_audit::Audit(AuditJoined(box, speck)).thin, 1u);
    EXPECT_EQ(solid_audit::Audit(AuditJoined(box, speck)).zeroArea, 0u);
    EXPECT_EQ(solid_audit::Audit(box).thin, 0u);
    // Three points nearly on a line over 3 mm, far enough apart for the exact area, whose float
    // cross product from the first corner cancels to nothing: a reader's facet of no area.
    const std::vector<float> straight = {1.00030005f, 25.2446003f, 3.2f, 1.99410009f, 28.2863998f, 3.2f,
                                         1.82971025f, 27.7832394f, 3.2f};
    EXPECT_EQ(solid_audit::Audit(AuditJoined(box, straight)).thin, 1u);
    EXPECT_EQ(solid_audit::Audit(AuditJoined(box, straight)).zeroArea, 0u);
    EXPECT_EQ(solid_audit::Audit(AuditJoined(box, point)).repeatedCorner, 1u);
    EXPECT_EQ(solid_audit::Audit(AuditJoined(box, std::vector<float>(box.begin(), box.begin() + 9))).duplicate, 1u);

    // Boxes side by side sharing a face's edges: not one closed surface, but every edge is used
    // as often each way, the rule of parts made of touching boxes.
    const solid_audit::SAudit touching = solid_audit::Audit(AuditJoined(box, MeshFixtures::Box(2, 0, 0, 4, 3, 4)));
    EXPECT_FALSE(touching.Closed());
    EXPECT_EQ(touching.unbalanced, 0u);
    EXPECT_GT(touching.unpaired, 0u);
    EXPECT_EQ(touching.opposed, 2u);
    EXPECT_EQ(touching.duplicate, 0u);
}

// The sheet check: the area two parts share, their holes counted out, touching not counted.
TEST(SolidAudit, MeasuresTheAreaTwoPartsShare)
{
    using solid_audit::SPart2D;
    using solid_audit::SRim;
    auto square = [](double x0, double y0, double x1, double y1) {
        return SRim{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    };
    const SPart2D frame = {square(0, 0, 10, 10), square(2, 2, 8, 8)};
    struct Case {
        const char* what;
        SPart2D a, b;
        double shared;
    };
    const Case cases[] = {
        {"apart", {square(0, 0, 1, 1)}, {square(2, 0, 3, 1)}, 0},
        {"side by side", {square(0, 0, 1, 1)}, {square(1, 0, 2, 1)}, 0},
        {"corner to corner", {square(0, 0, 1, 1)}, {square(1, 1, 2, 2)}, 0},
        {"half over", {square(0, 0, 2, 2)}, {square(1, 0, 3, 2)}, 2},
        {"one on the other", {square(0, 0, 2, 3)}, {square(0, 0, 2, 3)}, 6},
        {"in the frame's hole", frame, {square(3, 3, 7, 7)}, 0},
        {"filling the frame's hole", frame, {square(2, 2, 8, 8)}, 0},
        {"in the hole, over its rim", frame, {square(1, 3, 5, 5)}, 2},
        {"a diamond over the frame", frame, {{{5, 0}, {10, 5}, {5, 10}, {0, 5}}}, 16},
        {"a triangle's corner", {square(0, 0, 4, 4)}, {{{2, 2}, {6, 2}, {2, 6}}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(solid_audit::SharedArea(c.a, c.b), c.shared, 1e-9);
        EXPECT_NEAR(solid_audit::SharedArea(c.b, c.a), c.shared, 1e-9);
    }
}
