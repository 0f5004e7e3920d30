#include <gtest/gtest.h>

#include <vector>

#include "CutFixtures.h"
#include "Fabricate/SurfaceCrossing.h"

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
