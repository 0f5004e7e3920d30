/*
 * Checks a slicer that is swept along one axis against the mesh's own plane intersection, which
 * serves as the reference. For each mesh and axis, a list of plane positions is built first, then
 * both run on every position and must agree. One slicer serves the whole list, so whatever it
 * keeps from one call to the next is tested too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Fabricate/AxisSlicer.h"
#include "Mesh/MeshFixtures.h"

using namespace QOR;

// The sweep gives exactly the sections of IntsecPlane: closed and open surfaces, several contours
// per plane, planes through vertices and edges, outside the model, repeated, and going back.
TEST(AxisSlicer, SectionsEqualIntsecPlane)
{
    struct Case { const char* name; std::vector<float> soup; };
    const Case cases[] = {
        {"torus", MeshFixtures::Torus(24, 12)},
        {"sphere", MeshFixtures::Sphere(32, 16, 2)},
        {"boxes", [] {
             // The boxes are apart in y but overlap in x and z, so a plane such as x = 1 cuts
             // both.
             std::vector<float> a = MeshFixtures::Box(0, 0, 0, 2, 1, 1), b = MeshFixtures::Box(0.5f, 2, 0.5f, 3, 3, 2);
             a.insert(a.end(), b.begin(), b.end());
             return a;
         }()},
        {"sheet", MeshFixtures::Sheet(6, true)},
    };
    for (const Case& c : cases) {
        const CMesh<float> mesh(c.soup.data(), int(c.soup.size()));
        // Stops the test before vertices[0] is read from an empty mesh.
        ASSERT_FALSE(mesh.edges.empty()) << c.name;
        for (int axis = 0; axis < 3; ++axis) {
            SCOPED_TRACE(testing::Message() << c.name << " axis " << axis);
            auto coord = [axis](const CPt3D<float>& v) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); };
            // A regular series past both ends, and every vertex coordinate (planes through vertices).
            std::vector<float> positions;
            float lo = coord(mesh.vertices[0].pos), hi = lo;
            for (const auto& v : mesh.vertices) {
                lo = std::min(lo, coord(v.pos));
                hi = std::max(hi, coord(v.pos));
            }
            // With lo = 0 and hi = 2 the step is 0.05, running from -0.1 to 2.1.
            for (int k = -2; k <= 42; ++k)
                positions.push_back(lo + (hi - lo) * float(k) / 40);
            for (const auto& v : mesh.vertices)
                positions.push_back(coord(v.pos));
            // Sorting must come before the last five are appended, or they would no longer step
            // back.
            std::sort(positions.begin(), positions.end());
            // Then a few going back and forth.
            for (float f : {0.7f, 0.2f, 0.2f, 0.9f, 0.5f})
                positions.push_back(lo + (hi - lo) * f);
            CAxisSlicer<float> slicer(mesh, axis);
            std::vector<std::vector<CPt3D<float>>> swept, full;
            int crossed = 0;
            for (float p : positions) {
                CPt3D<float> n(0, 0, 0), at(0, 0, 0);
                (axis == 0 ? n.x : (axis == 1 ? n.y : n.z)) = 1;
                (axis == 0 ? at.x : (axis == 1 ? at.y : at.z)) = p;
                const int expected = mesh.IntsecPlane(n, at, &full, nullptr, nullptr);
                ASSERT_EQ(slicer.Section(p, &swept), expected) << p;
                ASSERT_TRUE(swept == full) << p;
                crossed += expected > 0;
            }
            if (hi > lo) {
                // Guards against agreement on empty sections alone: k = 1 to 39 and the five later
                // positions already give 44 planes strictly inside. A mesh flat along the axis is
                // exempt.
                EXPECT_GT(crossed, 40);
            }
        }
    }
}
