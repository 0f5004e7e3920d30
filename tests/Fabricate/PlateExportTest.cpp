#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Fabricate/PolyMesh.h"
#include "PlateFixtures.h"

using namespace QOR;
using namespace PlateFixtures;
using Mesh = CPolyMesh<float>;
using P2 = CPt2D<float>;

namespace {

// Points of the xy polyline lifted into the plane z = x / 2.
std::vector<Pt> Lift(const std::vector<P2>& q)
{
    std::vector<Pt> out;
    for (const P2& p : q) out.emplace_back(p.x, p.y, p.x / 2);
    return out;
}

}  // namespace

TEST(PlateExport, RemovesSelfCrossingLoops)
{
    // Sides 1-2 and 4-5 cross at (3.2, 1.2): the small loop 2, 3, 4 becomes the crossing.
    std::vector<Pt> pts = Lift({{0, 0}, {2, 0}, {4, 2}, {5, 2}, {5, 0}, {2, 2}, {0, 4}, {-1, 2}});
    EXPECT_TRUE(RemoveSelfIntsec(&pts, true));
    ASSERT_EQ(pts.size(), 6u);
    EXPECT_NEAR(pts[2].x, 3.2, 1e-5);
    EXPECT_NEAR(pts[2].y, 1.2, 1e-5);
    EXPECT_NEAR(pts[2].z, 1.6, 1e-5);   // on the interrupted side in 3D too
    EXPECT_EQ(pts[3], Pt(2, 2, 1));
    EXPECT_TRUE(ClosedAndSimple(pts));

    // Sides 0-1 and 6-7 cross: the loop is the larger part, so it stays, point 7 becomes the
    // crossing and point 0 goes.
    pts = Lift({{0, 0}, {4, 0}, {4, 4}, {2, 5}, {0, 4}, {-1, -3}, {1, -2}, {2, 1}});
    EXPECT_TRUE(RemoveSelfIntsec(&pts, true));
    ASSERT_EQ(pts.size(), 7u);
    EXPECT_EQ(pts[0], Pt(4, 0, 2));
    EXPECT_NEAR(pts[6].x, 5.0 / 3, 1e-5);
    EXPECT_NEAR(pts[6].y, 0, 1e-5);
    EXPECT_NEAR(pts[6].z, 5.0 / 6, 1e-5);
    EXPECT_TRUE(ClosedAndSimple(pts));

    // Nothing crosses: untouched.
    const std::vector<Pt> open = Lift({{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 0}});
    pts = open;
    EXPECT_FALSE(RemoveSelfIntsec(&pts, false));
    EXPECT_EQ(pts, open);
}

TEST(PlateExport, StretchesOfASideOverAPlate)
{
    Mesh m;
    m.sheet = CSize3D<double>(500, 500, 3);
    const CRing2D<float> plate(std::vector<P2>{{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    struct Case { P2 a, b; bool ok; P2 first, last; };
    const Case cases[] = {
        {{20, 50}, {80, 50}, true, {20, 50}, {80, 50}},     // inside, far from the boundary
        {{-50, 50}, {150, 50}, true, {0, 50}, {100, 50}},   // across
        {{0, 0}, {100, 0}, false, {}, {}},                  // along the boundary
        {{20, 1}, {80, 1}, false, {}, {}},                  // closer than the thickness
        {{200, 0}, {300, 0}, false, {}, {}},                // outside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.x);
        std::vector<P2> out;
        EXPECT_EQ(m.IntsecLnRing(CLine2D<float>(c.a, c.b), plate, &out), c.ok);
        if (!c.ok) continue;
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0], c.first);
        EXPECT_EQ(out[1], c.last);
    }
}

TEST(PlateExport, TenonProfile)
{
    Mesh m;
    m.fingerWidth = 15;
    m.tolerance = 0.5;
    m.sheet = CSize3D<double>(500, 500, 3);
    const CLine3D<float> side(Pt(0, 0, 0), Pt(100, 0, 0));
    const CLine2D<float> seg(P2(0, 0), P2(100, 0));
    std::vector<Pt> slots, tenons;
    // A stretch of 40: three segments, one tenon in the middle third standing out by the
    // thickness along the other plate's normal, wider by the tolerance at both ends.
    m.GenMTVertex(seg, side, Pt(0, -1, 0), Pt(0, -1, 0), {P2(10, 0), P2(50, 0)}, &slots, &tenons);
    ASSERT_EQ(tenons.size(), 8u);
    ASSERT_EQ(slots.size(), 4u);
    const float third = 40.0f / 3;
    EXPECT_EQ(tenons[0], Pt(10, 0, 0));
    EXPECT_EQ(tenons[7], Pt(50, 0, 0));
    EXPECT_NEAR(tenons[3].x, 10 + third - 0.5, 1e-4);
    EXPECT_NEAR(tenons[4].x, 10 + 2 * third + 0.5, 1e-4);
    for (int i : {3, 4}) EXPECT_EQ(tenons[size_t(i)].y, -3);
    for (int i : {0, 1, 2, 5, 6, 7}) EXPECT_EQ(tenons[size_t(i)].y, 0);
    EXPECT_NEAR(slots[0].x, 10 + third + 0.5, 1e-4);   // the slot narrower by the tolerance
    EXPECT_NEAR(slots[3].x, 10 + 2 * third - 0.5, 1e-4);

    // A stretch of 75: five segments, two tenons. Against the other plate's normal the side is
    // pushed back between the tenons instead.
    m.GenMTVertex(seg, side, Pt(0, -1, 0), Pt(0, 1, 0), {P2(0, 0), P2(75, 0)}, &slots, &tenons);
    ASSERT_EQ(tenons.size(), 12u);
    ASSERT_EQ(slots.size(), 8u);
    EXPECT_EQ(tenons[1].y, -3);
    EXPECT_EQ(tenons[3].y, 0);
    EXPECT_EQ(tenons[11], Pt(75, 0, 0));
}

TEST(PlateExport, ShelfRestingOnAWallGetsTenonsAndSlots)
{
    // A wall in the plane x = 0 (normal -x, away from the shelf) and a shelf at z = 50 whose
    // side from (0, 80) to (0, 20) rests on it.
    const Ring wall = Cube(100)[4];
    const Ring shelf({{0, 20, 50}, {60, 20, 50}, {60, 80, 50}, {0, 80, 50}});
    struct Case { double t; float minX, slotZ; };
    for (const Case& c : {Case{3, -3, 53}, Case{-3, 0, 47}}) {
        SCOPED_TRACE(c.t);
        std::vector<Ring> rings = {shelf, wall};
        Mesh m;
        ASSERT_TRUE(m.GenJoint(&rings, 1, 15, 0, CSize3D<double>(500, 500, c.t)));
        ASSERT_EQ(rings.size(), 2u);
        const Ring& w = rings[0];   // the wall sorts first (smaller x at equal z and y)
        const Ring& s = rings[1];
        EXPECT_TRUE(ClosedAndSimple(w.oRim));
        EXPECT_TRUE(ClosedAndSimple(s.oRim));
        EXPECT_EQ(s.CountIRim(), 0);
        // 60 long with finger width 15: five segments, two tenons, two slots of 12 x 3.
        ASSERT_EQ(w.CountIRim(), 2);
        for (int i = 0; i < 2; ++i) {
            const std::vector<Pt>& slot = w.IRim(i);
            ASSERT_EQ(slot.size(), 4u);
            EXPECT_TRUE(ClosedAndSimple(slot));
            const CCube<float> b = BoundingCube(slot.data(), 4);
            EXPECT_EQ(b.x0, 0);
            EXPECT_EQ(b.x1, 0);
            EXPECT_NEAR(b.y1 - b.y0, 12, 1e-4);
            EXPECT_EQ(std::min(b.z0, b.z1) == 50 ? std::max(b.z0, b.z1) : std::min(b.z0, b.z1), c.slotZ);
        }
        float minX = 1e9f, maxX = -1e9f;
        for (const Pt& p : s.oRim) {
            minX = std::min(minX, p.x);
            if (p.x < 30) maxX = std::max(maxX, p.x);
        }
        EXPECT_EQ(minX, c.minX);
        EXPECT_EQ(maxX, c.minX + 3);   // the profile spans the thickness
    }
}

TEST(PlateExport, ShelvesOnWallsAnywhereGetTheirSlots)
{
    // The shelf and wall above, turned about z and x and moved about, twelve times over, and
    // twenty plates standing on one floor far larger than they are: every wall and the floor
    // get two slots per plate resting on them, whichever plates are compared.
    std::vector<Ring> rings;
    const Ring wall = Cube(100)[4];
    const Ring shelf({{0, 20, 50}, {60, 20, 50}, {60, 80, 50}, {0, 80, 50}});
    auto place = [&rings](const Ring& r, double az, double ax, const CPt3D<double>& at) {
        Ring moved;
        for (const Pt& p : r.oRim) {
            const double x1 = p.x * std::cos(az) - p.y * std::sin(az), y1 = p.x * std::sin(az) + p.y * std::cos(az);
            const double y2 = y1 * std::cos(ax) - p.z * std::sin(ax), z2 = y1 * std::sin(ax) + p.z * std::cos(ax);
            moved.oRim.emplace_back(float(x1 + at.x), float(y2 + at.y), float(z2 + at.z));
        }
        rings.push_back(moved);
    };
    for (int k = 0; k < 12; ++k) {
        const double az = k * kPi / 7, ax = (k % 3) * kPi / 5;
        const CPt3D<double> at(150.0 * (k % 4) - 200, 170.0 * (k / 4) + 300, 40.0 * (k % 5));
        place(wall, az, ax, at);
        place(shelf, az, ax, at);
    }
    rings.push_back(Ring({{-500, -500, -100}, {-500, 1500, -100}, {1500, 1500, -100}, {1500, -500, -100}}));
    for (int k = 0; k < 20; ++k) {
        const float x = -400 + 95.0f * k;
        rings.push_back(Ring({{x, -300, -100}, {x + 60, -300, -100}, {x + 60, -300, -40}, {x, -300, -40}}));
    }
    Mesh m;
    ASSERT_TRUE(m.GenJoint(&rings, 1, 15, 0, CSize3D<double>(5000, 5000, 3)));
    ASSERT_EQ(rings.size(), 45u);
    int walls = 0, slots = 0;
    for (const Ring& r : rings) {
        if (r.CountIRim() == 0) continue;
        ++walls;
        slots += r.CountIRim();
        for (const auto& slot : r.iRims) EXPECT_TRUE(ClosedAndSimple(slot));
    }
    EXPECT_EQ(walls, 13);
    EXPECT_EQ(slots, 2 * 12 + 2 * 20);
}

TEST(PlateExport, DroppedHoleKeepsTheNextHolesSlotJoint)
{
    // A plate with a collapsed hole (three points on a line) and a square hole whose side at
    // x = 40 rests on an upright plate: the square hole is the plate's first inner rim, gets
    // the tenon, and the upright plate one slot.
    Ring plate({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}});
    plate.AddIRim(std::vector<Pt>{{10, 10, 0}, {20, 10, 0}, {30, 10, 0}});
    plate.AddIRim(std::vector<Pt>{{40, 40, 0}, {40, 60, 0}, {60, 60, 0}, {60, 40, 0}});
    const Ring upright({{40, 0, -50}, {40, 100, -50}, {40, 100, 50}, {40, 0, 50}});
    std::vector<Ring> rings = {plate, upright};
    Mesh m;
    ASSERT_TRUE(m.GenJoint(&rings, 1, 15, 0, CSize3D<double>(500, 500, 3)));
    ASSERT_EQ(rings.size(), 2u);
    const Ring& u = rings[0];   // the upright's centroid has the smaller x
    const Ring& p = rings[1];
    ASSERT_EQ(p.CountIRim(), 1);
    EXPECT_GT(p.IRim(0).size(), 4u);   // the hole's side carries the tenon profile
    EXPECT_TRUE(ClosedAndSimple(p.IRim(0)));
    ASSERT_EQ(u.CountIRim(), 1);
    EXPECT_EQ(u.IRim(0).size(), 4u);
}
