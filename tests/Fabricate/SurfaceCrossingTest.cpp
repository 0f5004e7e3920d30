#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "CutFixtures.h"
#include "CutShapes.h"
#include "Fabricate/MeshSeparate.h"
#include "Fabricate/SurfaceCrossing.h"
#include "Mesh/Planar.h"
#include "SolidAudit.h"

using namespace QOR;
using namespace CutFixtures;

namespace {

using Tri = std::vector<CPt3D<float>>;

const Tri kFloor = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};

}  // namespace

// A side through the inside of the other triangle crosses it, and so does one from a corner in
// its inside to the side its normal points away from; touching at a corner or a side, lying in
// one plane, passing beside it or ending on it from above does not.
TEST(SurfaceCrossing, TrianglesCrossOnlyThroughTheirInsides)
{
    struct Case {
        const char* what;
        Tri other;
        bool cross;
    };
    const Case cases[] = {
        {"a side through the inside", {{1, 1, -1}, {1, 1, 1}, {3, 3, 1}}, true},
        {"the other's side through this one", {{1, 1, -1}, {1.5f, 1, 1}, {1, 1.5f, 1}}, true},
        {"a long sliver through it", {{-8, 1, -0.1f}, {12, 1.2f, 0.1f}, {12, 1.21f, 0.1f}}, true},
        {"a shared corner", {{0, 0, 0}, {-1, 0, 1}, {0, -1, 1}}, false},
        {"a shared side folded up", {{0, 0, 0}, {4, 0, 0}, {2, 0, 3}}, false},
        {"a corner on the inside, the rest above", {{1, 1, 0}, {1, 2, 3}, {2, 1, 3}}, false},
        {"a corner on the inside, the rest below", {{1, 1, 0}, {1, 2, -3}, {2, 1, -3}}, true},
        {"a side along the inside", {{1, 1, 0}, {2, 1, 0}, {1.5f, 1, 3}}, false},
        {"lying in the plane, overlapping", {{1, 1, 0}, {3, 0.5f, 0}, {0.5f, 3, 0}}, false},
        {"above it", {{1, 1, 1}, {3, 1, 1}, {1, 3, 2}}, false},
        {"through the plane beside it", {{5, 5, -1}, {6, 5, 1}, {5, 6, 1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TrianglesCross(kFloor.data(), c.other.data()), c.cross);
        EXPECT_EQ(TrianglesCross(c.other.data(), kFloor.data()), c.cross);
        std::vector<CPt3D<double>> a, b;
        for (int k = 0; k < 3; ++k) {
            a.emplace_back(kFloor[size_t(k)].x, kFloor[size_t(k)].y, kFloor[size_t(k)].z);
            b.emplace_back(c.other[size_t(k)].x, c.other[size_t(k)].y, c.other[size_t(k)].z);
        }
        EXPECT_EQ(TrianglesCross(a.data(), b.data()), c.cross);
    }
}

// The grid of a sphere's faces finds the triangles that pass through its surface, however long,
// and only those; counts limits the faces asked.
TEST(SurfaceCrossing, FaceGridFindsTheFacesATriangleCrosses)
{
    const CMesh<float> sphere = MeshOf(MeshFixtures::Sphere(48, 24, 10));
    const CFaceGrid<float> grid(sphere);
    struct Case {
        const char* what;
        Tri tri;
        bool cross;
    };
    const Case cases[] = {
        {"inside", {{-3, -3, 0}, {3, -3, 0}, {0, 3, 1}}, false},
        {"outside", {{11, 0, 0}, {15, 0, 0}, {11, 4, 0}}, false},
        {"across the whole sphere", {{-30, -0.2f, 0}, {30, -0.1f, 0}, {30, 0.1f, 0.2f}}, true},
        {"out through one side", {{0, 0, 0}, {12, 1, 0}, {12, -1, 0}}, true},
        {"round the sphere, missing it", {{-30, 11, -30}, {30, 11, -30}, {0, 11, 30}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(grid.Crosses(c.tri.data()), c.cross);
        EXPECT_FALSE(grid.Crosses(c.tri.data(), [](uint32_t) { return false; }));
    }
    // Its own faces touch their neighbours and cross none.
    for (size_t f = 0; f < sphere.faces.size(); f += 7) {
        const Tri face = {sphere.Corner(sphere.faces[f], 0), sphere.Corner(sphere.faces[f], 1),
                          sphere.Corner(sphere.faces[f], 2)};
        EXPECT_FALSE(grid.Crosses(face.data())) << f;
    }
    EXPECT_FALSE(CFaceGrid<float>(CMesh<float>()).Crosses(kFloor.data()));
}

// The ends of prisms over self-crossing quadrilaterals, fanned across the crossing from a corner
// (their two triangles overlap, wound opposite ways), are laid out as the two lobes their rim
// winds about, touching at the crossing: each end then covers the lobes once (its faces' area is
// the lobes' area, not the fan's), the walls beside the crossed sides take the crossing as a
// corner, and the prism stays closed with its volume. Meshes without a folded plane (a box, a
// sheet closed back to back, whose plane has no rim) are left as they are.
TEST(SurfaceCrossing, FoldedEndsAreLaidOutAsTheLobesTheirRimWinds)
{
    using Quad = std::array<CPt2D<float>, 4>;
    struct Case {
        const char* what;
        std::vector<float> soup;
        int laid;
        double endArea;   // of the faces at y = 0 once laid out
    };
    const Case cases[] = {
        {"unequal lobes", CutShapes::SelfCrossingPrism(Quad{{{0, 0}, {4, 2}, {4, 0}, {0, 4}}}), 2, 16.0 / 3 + 4.0 / 3},
        {"larger lobe inward", CutShapes::SelfCrossingPrism(Quad{{{0, 0}, {4, 4}, {4, 0}, {1, 3}}}), 2, 2.0 + 4.0},
        {"equal lobes", CutShapes::SelfCrossingPrism(), 2, 1.0 + 1.0},
        {"a box", MeshFixtures::Box(0, 0, 0, 2, 3, 4), 0, 0},
        {"a sheet back to back", Joined(MeshFixtures::Sheet(3), MeshFixtures::Reversed(MeshFixtures::Sheet(3))), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CMesh<float> mesh = MeshOf(c.soup);
        CMesh<float> out;
        ASSERT_EQ(RefanFoldedPlanes(mesh, &out), c.laid);
        if (c.laid == 0) {
            EXPECT_TRUE(out.IsEmpty());
            continue;
        }
        EXPECT_TRUE(SurfaceClosed(out));
        EXPECT_EQ(out.faces.size(), mesh.faces.size() + 4);
        EXPECT_NEAR(SignedVolume(out), SignedVolume(mesh), 1e-5);
        double area = 0;
        for (const auto& f : out.faces) {
            const CPt3D<float> a = out.Corner(f, 0), b = out.Corner(f, 1), e = out.Corner(f, 2);
            if (a.y == 0 && b.y == 0 && e.y == 0) area += CrossProduct(b - a, e - a).Norm() / 2;
        }
        EXPECT_NEAR(area, c.endArea, 1e-5);
        std::vector<float> soup;
        out.GetCoord(&soup, nullptr);
        const solid_audit::SAudit a = solid_audit::Audit(soup);
        EXPECT_TRUE(a.Closed() && a.Clean() && a.thin == 0) << a.Describe();
        // Nothing is left folded.
        CMesh<float> again;
        EXPECT_EQ(RefanFoldedPlanes(out, &again), 0);
    }
}

// A section that passes through a point of its own inside one of its steps (a bow tie whose one
// side has a point where the other crosses it, and the same in another plane, a little off the
// step as rounding leaves it) is found; a square, a bow tie crossing between its points, a figure
// of eight through one shared point and a contour that only touches a step at a point are not.
TEST(SurfaceCrossing, ContoursPassingThroughAPointOfTheirOwnAreFound)
{
    struct Case {
        const char* name;
        std::vector<CPt3D<float>> contour;
        int axis;
        bool through;
    };
    const Case cases[] = {
        {"bow tie, a point of one side on the other",
         {{0, 1.5f, 0}, {1, 1.5f, 1}, {2, 1.5f, 2}, {4, 1.5f, 4}, {4, 1.5f, 0}, {2.5f, 1.5f, 1.5f}, {1.5f, 1.5f, 2.5f},
          {1, 1.5f, 3}},
         1, true},
        {"the same a hair off the step, across x",
         {{5, 0, 0}, {5, 1, 1}, {5, 2, 2}, {5, 4, 4}, {5, 4, 0}, {5, 2.5f, 1.5f}, {5, 1.5f, 2.5000005f}, {5, 1, 3}},
         0, true},
        {"square", {{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}}, 2, false},
        {"bow tie crossing between its points", {{0, 0, 1}, {4, 4, 1}, {4, 0, 1}, {0, 4, 1}}, 2, false},
        {"figure of eight through a shared point",
         {{0, 0, 1}, {2, 2, 1}, {4, 4, 1}, {4, 0, 1}, {2, 2, 1}, {0, 4, 1}}, 2, false},
        {"a point touching a step from one side",
         {{0, 0, 1}, {4, 0, 1}, {4, 4, 1}, {3, 4, 1}, {2, 0, 1}, {1, 4, 1}, {0, 4, 1}}, 2, false},
    };
    for (const Case& c : cases) EXPECT_EQ(ContourPassesThroughItself(c.contour, c.axis), c.through) << c.name;
}

// A contour that crosses itself (a bow tie with points along its sides, as walls cut between
// their vertices give it) is found crossing where its sides do, a square is not; the cap fan of
// its own points sums to the contour (every step run once more its way than back, no other
// side left over) without a triangle of no area.
TEST(SurfaceCrossing, CrossingContoursAreCappedByAFanThatSumsToThem)
{
    const std::vector<CPt3D<float>> bowTie = {{0, 0, 1}, {2, 1, 1}, {4, 2, 1}, {4, 1, 1}, {4, 0, 1},
                                              {2, 2, 1}, {0, 4, 1}, {0, 2, 1}};
    const std::vector<CPt3D<float>> square = {{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}};
    size_t i = 0, j = 0;
    double t = 0;
    EXPECT_FALSE(ContourCrossing(square, 2, &i, &j, &t));
    ASSERT_TRUE(ContourCrossing(bowTie, 2, &i, &j, &t));
    // The side (2, 1) -> (4, 2) crosses (4, 0) -> (2, 2) at (8/3, 4/3).
    EXPECT_EQ(i, 1u);
    EXPECT_EQ(j, 4u);
    EXPECT_NEAR(t, 1.0 / 3, 1e-12);
    std::vector<CPt3D<float>> tris;
    ASSERT_TRUE(CrossingCapFan(bowTie, 2, &tris));
    ASSERT_EQ(tris.size() % 3, 0u);
    std::map<std::pair<CPt3D<float>, CPt3D<float>>, int> run;
    for (size_t k = 0; k < tris.size(); k += 3) {
        EXPECT_GT(CrossProduct(tris[k + 1] - tris[k], tris[k + 2] - tris[k]).Norm(), 0.1f);
        for (int e = 0; e < 3; ++e) {
            const CPt3D<float>& a = tris[k + size_t(e)];
            const CPt3D<float>& b = tris[k + size_t((e + 1) % 3)];
            ++run[{a, b}];
            --run[{b, a}];
        }
    }
    for (size_t k = 0; k < bowTie.size(); ++k) {
        const CPt3D<float>& a = bowTie[k];
        const CPt3D<float>& b = bowTie[(k + 1) % bowTie.size()];
        const std::pair<CPt3D<float>, CPt3D<float>> step(a, b), back(b, a);
        EXPECT_EQ(run[step], 1);
        run[step] = 0;
        run[back] = 0;
    }
    for (const auto& [side, count] : run) EXPECT_EQ(count, 0);
}
