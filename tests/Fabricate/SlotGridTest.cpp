#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "Fabricate/MeshHash.h"
#include "Geom2D/Crossing.h"
#include "Geom2D/Polygon.h"
#include "Geom2D/SimpleOutlines.h"
#include "Mesh/MeshFixtures.h"

using namespace QOR;

namespace {

struct SGrid {
    std::vector<CRing2D<float>> vParts, hParts;
    std::vector<CPt3D<int>> vPlace, hPlace;
    std::vector<float> vOffsets, hOffsets;
    std::vector<double> vAngles;
};

bool Ortho(CMeshHash<float>& g, SGrid* o, int layers, int sheets, double tol, const CSize3D<double>& sheet,
           bool hollow = false, double tilt = 0, double scale = 1, double wall = 5)
{
    return g.GenOrtho(hollow, layers, sheets, tilt, scale, wall, tol, sheet, &o->vParts, &o->vPlace, &o->vOffsets,
                      &o->hParts, &o->hPlace, &o->hOffsets);
}

bool Radial(CMeshHash<float>& g, SGrid* o, int layers, int sheets, const CPt2D<double>& centre,
            const CSize3D<double>& sheet)
{
    return g.GenRadial(false, layers, sheets, 0, 1, 5, 0, sheet, centre, &o->vParts, &o->vPlace, &o->vOffsets,
                       &o->vAngles, &o->hParts, &o->hPlace, &o->hOffsets);
}



}  // namespace

static_assert(!std::is_copy_constructible_v<CMeshHash<float>> && !std::is_copy_assignable_v<CMeshHash<float>>,
              "the generator owns a k-d tree and points to its caller's lists");

TEST(SlotGrid, RefusesBadInputAndClampsSettings)
{
    const std::vector<float> box = MeshFixtures::Box(0, 0, 0, 100, 60, 40);
    CMeshHash<float> g(box.data(), int(box.size()));
    CMeshHash<float> empty;
    struct Bad { CMeshHash<float>* gen; double scale, wall; CSize3D<double> sheet; };
    const Bad bad[] = {{&g, 0, 5, {500, 500, 3}}, {&g, 1, 0, {500, 500, 3}}, {&empty, 1, 5, {500, 500, 3}},
                       {&g, 1, 5, {0, 500, 3}}, {&g, 1, 5, {500, 0, 3}}, {&g, 1, 5, {500, 500, 0}}};
    for (const Bad& b : bad) {
        SGrid o;
        o.vParts.resize(1), o.hParts.resize(1), o.vPlace.resize(1), o.hOffsets.resize(1), o.vAngles.resize(1);
        EXPECT_FALSE(Ortho(*b.gen, &o, 2, 2, 0, b.sheet, false, 0, b.scale, b.wall));
        EXPECT_TRUE(o.vParts.empty() && o.hParts.empty() && o.vPlace.empty() && o.hOffsets.empty());
        EXPECT_FALSE(b.gen->GenRadial(false, 2, 2, 0, b.scale, b.wall, 0, b.sheet, {0, 0}, &o.vParts, &o.vPlace,
                                      &o.vOffsets, &o.vAngles, &o.hParts, &o.hPlace, &o.hOffsets));
        EXPECT_TRUE(o.vAngles.empty());
    }
    struct Clamp { int layers, sheets; double tilt, tol, wantTilt, wantTol; };
    const Clamp clamps[] = {{0, -3, M_PI / 3, 2.0, M_PI / 4, 0.49 * 3.2}, {2, 2, -M_PI / 3, -2.0, -M_PI / 4, -0.49 * 3.2},
                            {2, 2, 0.1, 1.5, 0.1, 1.5}};
    for (const Clamp& c : clamps) {
        SGrid o;
        ASSERT_TRUE(Ortho(g, &o, c.layers, c.sheets, c.tol, {1000, 1000, 3.2}, false, c.tilt));
        EXPECT_EQ(g.layers, std::max(c.layers, 1));
        EXPECT_EQ(g.sheets, std::max(c.sheets, 1));
        EXPECT_DOUBLE_EQ(g.tilt, c.wantTilt);
        EXPECT_DOUBLE_EQ(g.tolerance, c.wantTol);
        EXPECT_EQ(g.crossTree, nullptr);
        EXPECT_EQ(g.vParts, nullptr);
    }
}

TEST(SlotGrid, PairsMutualNearestCrossingsOfEqualParity)
{
    CMeshHash<float> g;
    CRing2D<float> part;
    std::vector<CPt2D<float>> rim;
    for (int i = 0; i < 10; ++i) rim.emplace_back(float(std::cos(i * 0.6283)), float(std::sin(i * 0.6283)));
    part.SetRing(&rim);
    using R = std::vector<SIntsec<float>>;
    auto rec = [](int edge) { return SIntsec<float>(-1, edge, CPt2D<float>(float(edge), 0)); };
    // Parity: a1 has no partner of its parity and goes to C.
    R A{rec(2), rec(5)}, B{rec(3)}, C;
    g.PairIntsec(part, &A, &B, &C);
    ASSERT_EQ(A.size(), 1u);
    EXPECT_EQ(A[0].edge, 2);
    ASSERT_EQ(B.size(), 1u);
    ASSERT_EQ(C.size(), 1u);
    EXPECT_EQ(C[0].edge, 5);
    // Edges 9 and 1 are 2 apart around the rim's end, nearer than 9 and 5.
    A = {rec(9)};
    B = {rec(5), rec(7), rec(1)};
    C.clear();
    g.PairIntsec(part, &A, &B, &C);
    ASSERT_EQ(A.size(), 1u);
    ASSERT_EQ(B.size(), 1u);
    EXPECT_EQ(B[0].edge, 1);
    EXPECT_TRUE(C.empty());
}

// Along every line where a vertical sheet crosses a horizontal layer inside the model, each point
// is material of exactly one of the two parts (the slots are complementary and their depths sum
// to the span), and both slots are T - 2 tolerance wide.
TEST(SlotGrid, OrthogonalSlotsInterlock)
{
    struct Case { const char* name; std::vector<float> mesh; double tol; int layers, sheets; double tilt; };
    const Case cases[] = {{"box", MeshFixtures::Box(0, 0, 0, 100, 60, 40), 0.1, 2, 3, 0},
                          {"box no tolerance", MeshFixtures::Box(0, 0, 0, 100, 60, 40), 0, 3, 2, 0},
                          {"tilted box", MeshFixtures::Box(0, 0, 0, 100, 60, 40), 0.1, 2, 2, -0.2},
                          {"sphere", MeshFixtures::Sphere(40, 20, 50), 0.2, 3, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMeshHash<float> g(c.mesh.data(), int(c.mesh.size()));
        SGrid o;
        const double T = 3;
        ASSERT_TRUE(Ortho(g, &o, c.layers, c.sheets, c.tol, {1000, 1000, T}, false, c.tilt));
        ASSERT_EQ(int(o.vParts.size()), c.sheets);
        ASSERT_EQ(int(o.hParts.size()), c.layers);
        const float w = float(0.5 * T - c.tol);
        int checked = 0;
        for (size_t i = 0; i < o.vParts.size(); ++i)
            for (size_t j = 0; j < o.hParts.size(); ++j) {
                const CRing2D<float>& V = o.vParts[i];
                const CRing2D<float>& H = o.hParts[j];
                const float d = o.vOffsets[i], h = o.hOffsets[j];
                // The span: where either part meets the crossing line (each holds one end).
                std::vector<CPt2D<float>> hits;
                float lo = 1e9f, hi = -1e9f;
                IntsecLnPy(1.0, 0.0, double(d), H.ORim().data(), int(H.ORim().size()), true, &hits, nullptr);
                for (const CPt2D<float>& p : hits) lo = std::min(lo, p.y), hi = std::max(hi, p.y);
                IntsecLnPy(0.0, 1.0, double(h), V.ORim().data(), int(V.ORim().size()), true, &hits, nullptr);
                for (const CPt2D<float>& p : hits) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
                ASSERT_LT(lo, hi);
                double inVLength = 0, inHLength = 0;
                const int steps = 400;
                for (int k = 1; k < steps; ++k) {
                    const float u = lo + (hi - lo) * float(k) / steps;
                    if (std::fabs(u - (lo + hi) / 2) < 0.3f || u - lo < 0.3f || hi - u < 0.3f) continue;
                    const bool inV = V.PtIn(CPt2D<float>(u, h)) == 1, inH = H.PtIn(CPt2D<float>(d, u)) == 1;
                    EXPECT_NE(inV, inH) << "u " << u;
                    inVLength += inV, inHLength += inH;
                    // Slot width: empty just inside the band in the part that is slotted here,
                    // material just outside it (away from the span's ends, where a curved
                    // outline may leave the band's sides outside the model).
                    const float e = 0.05f;
                    if (std::min(u - lo, hi - u) < (hi - lo) / 4) continue;
                    if (!inV) {
                        EXPECT_NE(V.PtIn(CPt2D<float>(u, h + w - e)), 1);
                        EXPECT_NE(V.PtIn(CPt2D<float>(u, h - w + e)), 1);
                        EXPECT_EQ(V.PtIn(CPt2D<float>(u, h + w + e)), 1);
                        EXPECT_EQ(V.PtIn(CPt2D<float>(u, h - w - e)), 1);
                    } else {
                        EXPECT_NE(H.PtIn(CPt2D<float>(d + w - e, u)), 1);
                        EXPECT_NE(H.PtIn(CPt2D<float>(d - w + e, u)), 1);
                        EXPECT_EQ(H.PtIn(CPt2D<float>(d + w + e, u)), 1);
                        EXPECT_EQ(H.PtIn(CPt2D<float>(d - w - e, u)), 1);
                    }
                }
                EXPECT_NEAR(inVLength, inHLength, 3);   // both slots end at the span's midpoint
                ++checked;
            }
        EXPECT_EQ(checked, c.layers * c.sheets);
    }
}

// A 700 x 300 layer on a 600 x 500 sheet is cut at x = 500 in an even layer and at x = 375 in an
// odd one; the pieces follow each other, numbered 0 and 1. A 450 x 550 sheet part fits turned.
TEST(SlotGrid, BreaksOversizePartsOnStaggeredLines)
{
    const std::vector<float> box = MeshFixtures::Box(50, 0, 0, 750, 300, 450);
    CMeshHash<float> g(box.data(), int(box.size()));
    SGrid o;
    ASSERT_TRUE(Ortho(g, &o, 2, 1, 0, {600, 500, 3}));
    ASSERT_EQ(o.hParts.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(o.hPlace[i], CPt3D<int>(int(i / 2), 0, int(i % 2)));
        const CRect<float> r = o.hParts[i].BoundingRect();
        const float cut = i < 2 ? 500.0f : 375.0f;
        EXPECT_TRUE(r.left == cut || r.right == cut) << r.left << " " << r.right;
        EXPECT_EQ(o.hOffsets[i], g.layerOffsets[i / 2]);
    }
    ASSERT_EQ(o.vParts.size(), 1u);   // 300 x 450 fits
    EXPECT_EQ(o.vPlace[0], CPt3D<int>(0, 0, -1));
}

// Spokes every 180 / n degrees; each loses the hub strip of half-width 1.2 n T / pi around the
// axis and so falls into two parts; along each spoke the horizontal and vertical parts interlock.
TEST(SlotGrid, RadialHubAndSlots)
{
    const std::vector<float> box = MeshFixtures::Box(0, 0, 0, 100, 100, 40);
    CMeshHash<float> g(box.data(), int(box.size()));
    SGrid o;
    const double T = 3.2, R = 1.2 * 6 * T / M_PI;
    ASSERT_TRUE(Radial(g, &o, 2, 6, {50, 50}, {1000, 1000, T}));
    ASSERT_EQ(o.vParts.size(), 12u);
    ASSERT_EQ(o.vAngles.size(), 12u);
    ASSERT_EQ(o.hParts.size(), 2u);
    const float w = float(0.5 * T);
    for (size_t i = 0; i < o.vParts.size(); ++i) {
        const int spoke = o.vPlace[i].x;
        EXPECT_DOUBLE_EQ(o.vAngles[i], double(float(spoke * M_PI / 6)));
        const double th = o.vAngles[i];
        const double uc = 50 * std::cos(th) - 50 * std::sin(th);
        const CRect<float> r = o.vParts[i].BoundingRect();
        const bool below = r.right <= uc;
        EXPECT_NEAR(below ? r.right : r.left, below ? uc - R : uc + R, 1e-3);
        // Along the spoke outward from the hub edge to the box edge.
        const double edge = 50 / std::max(std::fabs(std::cos(th)), std::fabs(std::sin(th)));
        const float d = o.vOffsets[i];
        for (size_t j = 0; j < o.hParts.size(); ++j) {
            const float h = o.hOffsets[j];
            for (double rho = R + 0.3; rho < edge - 0.3; rho += 0.25) {
                if (std::fabs(rho - (R + edge) / 2) < 0.3) continue;
                const double u = below ? uc - rho : uc + rho;
                const CPt2D<float> ph(float(d * std::cos(th) - u * std::sin(th)), float(d * std::sin(th) + u * std::cos(th)));
                const bool inV = o.vParts[i].PtIn(CPt2D<float>(float(u), h)) == 1, inH = o.hParts[j].PtIn(ph) == 1;
                EXPECT_NE(inV, inH) << "spoke " << spoke << " rho " << rho;
            }
            // Inside the hub the layer is whole.
            EXPECT_EQ(o.hParts[j].PtIn(CPt2D<float>(50.0f + 0.5f * w, 50.0f)), 1);
        }
    }
    // The axis outside the model: nothing overlaps the hub, nothing is cut.
    ASSERT_TRUE(Radial(g, &o, 2, 6, {300, 300}, {1000, 1000, T}));
    EXPECT_LE(o.vParts.size(), 6u);
    for (const CPt3D<int>& p : o.vPlace) EXPECT_EQ(p.z, -1);
}

TEST(SlotGrid, WireframeContours)
{
    const std::vector<float> box = MeshFixtures::Box(0, 0, 0, 100, 60, 40);
    const CMeshHash<float> g(box.data(), int(box.size()));
    std::vector<std::vector<CPt3D<float>>> contours(1);
    EXPECT_EQ(g.ContourOrtho(0, 0, 0, 0, &contours), 0);
    EXPECT_TRUE(contours.empty());
    EXPECT_EQ(g.ContourOrtho(2, -1, 3, 0.2, &contours), 5);
    EXPECT_EQ(g.ContourRadial(3, 0, 0, &contours), 3);
    for (const auto& c : contours) {
        EXPECT_FLOAT_EQ(c.front().z, c.back().z);
        EXPECT_GT(c.front().z, 0.0f);
    }
    EXPECT_EQ(g.ContourRadial(1, 4, 0, &contours), 5);
}

// A hollow sheet crossed by a layer: its wall is opened into two parts at the layer, each slotted
// from the side that was the hole; the layer is slotted from the outer surface, both to the
// middle of the wall.
TEST(SlotGrid, HollowSheetOpensAtTheLayer)
{
    const std::vector<float> box = MeshFixtures::Box(0, 0, 0, 100, 60, 40);
    CMeshHash<float> g(box.data(), int(box.size()));
    SGrid o;
    ASSERT_TRUE(Ortho(g, &o, 1, 1, 0, {1000, 1000, 2}, true, 0, 1, 5));
    ASSERT_EQ(o.vParts.size(), 2u);
    ASSERT_EQ(o.hParts.size(), 1u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(o.vPlace[i], CPt3D<int>(0, 0, int(i)));
        EXPECT_EQ(o.vParts[i].CountIRim(), 0);
    }
    EXPECT_EQ(o.hParts[0].CountIRim(), 1);   // hollowed after slotting
    const float d = o.vOffsets[0], h = o.hOffsets[0];
    for (float t : {0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 3.5f, 4.0f, 4.4f})
        for (float u : {t, 60 - t}) {
            const bool inV = o.vParts[0].PtIn(CPt2D<float>(u, h)) == 1 || o.vParts[1].PtIn(CPt2D<float>(u, h)) == 1;
            const bool inH = o.hParts[0].PtIn(CPt2D<float>(d, u)) == 1;
            EXPECT_NE(inV, inH) << u;
            EXPECT_EQ(inV, t < 2.5f) << u;   // the sheet keeps the outer half of its wall
        }
}

// A model that lies wholly inside the hub keeps no spoke part; its layers stay unslotted.
TEST(SlotGrid, SpokesInsideTheHubDisappear)
{
    const std::vector<float> box = MeshFixtures::Box(0, 0, 0, 10, 10, 20);
    CMeshHash<float> g(box.data(), int(box.size()));
    SGrid o;
    ASSERT_TRUE(Radial(g, &o, 2, 6, {5, 5}, {1000, 1000, 3.2}));   // hub half-width 7.33 > half-diagonal 7.07
    EXPECT_TRUE(o.vParts.empty() && o.vPlace.empty() && o.vOffsets.empty() && o.vAngles.empty());
    ASSERT_EQ(o.hParts.size(), 2u);
    for (const CRing2D<float>& h : o.hParts) EXPECT_NEAR(h.Area(), 100, 1e-3);
}

// A slot whose side crossings lie on both sides of the rim's first vertex: the vertices between
// them go, and the four slot points are split between the rim's end and its start.
TEST(SlotGrid, RadialSlotAcrossTheFirstVertex)
{
    CMeshHash<float> g;
    g.sheet = CSize3D<double>(100, 100, 2);   // w = 1
    g.crossDepths = {5};
    CRing2D<float> part;
    std::vector<CPt2D<float>> rim{{0.5f, -10}, {10, -10}, {10, 10}, {-10, 10}, {-10, -10}};
    part.SetRing(&rim);
    std::vector<SIntsec<float>> A{SIntsec<float>(-1, 0, {1, -10})}, B{SIntsec<float>(-1, 4, {-1, -10})},
        M{SIntsec<float>(0, -1, 4, {0, -10})};
    g.HSlotRadial_A(&A, &B, &M, &part, 0);
    const std::vector<CPt2D<float>> want{{1, -10}, {10, -10}, {10, 10}, {-10, 10}, {-10, -10},
                                         {-1, -10}, {-1, -5}, {1, -5}};
    EXPECT_EQ(part.ORim(), want);
    EXPECT_EQ(part.PtIn(CPt2D<float>(0, -8)), 0);
    EXPECT_EQ(part.PtIn(CPt2D<float>(0, 0)), 1);
}

// Panels beside a box, as game models are built, crossing both grids: one of no thickness (each
// face twice, once each way round) and one a hundred-thousandth of a millimetre thick. Their
// sections walk out and back a hair apart and make no sheet, horizontal or vertical: the grid
// holds the box's sheets alone (the panels widen the model only along y, so the planes lie where
// they lie for the box).
TEST(SlotGrid, SectionsOfNoWidthMakeNoPart)
{
    const std::vector<float> box = MeshFixtures::Box(0, 0, 0, 60, 30, 20);
    std::vector<float> mesh = box;
    const float a[3] = {20, 35, 0}, b[3] = {60, 45, 0}, c[3] = {60, 45, 20}, d[3] = {20, 35, 20};
    for (const float* p : {a, b, c, a, c, d, a, c, b, a, d, c})
        mesh.insert(mesh.end(), p, p + 3);
    const std::vector<float> hair = MeshFixtures::Box(10, 50, 0, 50, 50.00001f, 20);
    mesh.insert(mesh.end(), hair.begin(), hair.end());
    for (bool hollow : {false, true}) {
        SCOPED_TRACE(hollow ? "hollow" : "solid");
        CMeshHash<float> g(mesh.data(), int(mesh.size())), alone(box.data(), int(box.size()));
        SGrid o, boxOnly;
        ASSERT_TRUE(Ortho(g, &o, 3, 3, 0, {1000, 1000, 3}, hollow));
        ASSERT_TRUE(Ortho(alone, &boxOnly, 3, 3, 0, {1000, 1000, 3}, hollow));
        EXPECT_EQ(o.hParts.size(), boxOnly.hParts.size());
        EXPECT_EQ(o.vParts.size(), boxOnly.vParts.size());
        for (const std::vector<CRing2D<float>>* parts : {&o.hParts, &o.vParts})
            for (const CRing2D<float>& part : *parts)
                EXPECT_FALSE(IsSpeck(part.ORim()));
    }
}

// Both grids fill shells by their winding: a shell wound outward inside another (modelled into
// it, or lying along two of its faces' planes, faces twice as game models have them) adds
// nothing to it, the grids are those of the outer shell alone; only a cavity (wound inward)
// takes material away, as holes in the layers.
TEST(SlotGrid, ShellsInsideShellsFillByTheirWinding)
{
    auto material = [](const std::vector<CRing2D<float>>& parts) {
        double area = 0;
        for (const CRing2D<float>& part : parts) {
            area += std::fabs(Area2(part.ORim().data(), int(part.ORim().size()))) / 2;
            for (int h = 0; h < part.CountIRim(); ++h)
                area -= std::fabs(Area2(part.IRim(h).data(), int(part.IRim(h).size()))) / 2;
        }
        return area;
    };
    const std::vector<float> outer = MeshFixtures::Box(0, 0, 0, 60, 30, 40);
    struct Case {
        const char* name;
        std::vector<float> outer, inner;
        bool cavity;
    };
    const Case cases[] = {
        {"outward inside", outer, MeshFixtures::Box(10, 10, 10, 50, 20, 30), false},
        {"outward along two faces", outer, MeshFixtures::Box(10, 0, 10, 50, 30, 30), false},
        {"faces twice, along two faces", MeshFixtures::Twice(outer),
         MeshFixtures::Twice(MeshFixtures::Box(10, 0, 10, 50, 30, 30)), false},
        {"cavity", outer, MeshFixtures::Reversed(MeshFixtures::Box(5, 10, 5, 55, 20, 35)), true},
    };
    for (const Case& c : cases)
        for (double tilt : {0.0, 0.3}) {
            SCOPED_TRACE(std::string(c.name) + ", tilt " + std::to_string(tilt));
            std::vector<float> t = c.outer;
            t.insert(t.end(), c.inner.begin(), c.inner.end());
            CMeshHash<float> g(t.data(), int(t.size())), alone(outer.data(), int(outer.size()));
            SGrid o, outerOnly;
            ASSERT_TRUE(Ortho(g, &o, 3, 3, 0, {1000, 1000, 3}, false, tilt));
            ASSERT_TRUE(Ortho(alone, &outerOnly, 3, 3, 0, {1000, 1000, 3}, false, tilt));
            int holed = 0;
            for (const CRing2D<float>& part : o.hParts)
                holed += part.CountIRim() > 0 ? 1 : 0;
            if (c.cavity) {
                EXPECT_GT(holed, 0);
                EXPECT_LT(material(o.hParts), material(outerOnly.hParts) - 1);
                EXPECT_LT(material(o.vParts), material(outerOnly.vParts) - 1);
            } else {
                EXPECT_EQ(holed, 0);
                EXPECT_EQ(o.hParts.size(), outerOnly.hParts.size());
                EXPECT_EQ(o.vParts.size(), outerOnly.vParts.size());
                EXPECT_NEAR(material(o.hParts), material(outerOnly.hParts), 1e-2);
                EXPECT_NEAR(material(o.vParts), material(outerOnly.vParts), 1e-2);
            }
        }
}
