/*
 * Checks how planar 3D rings are turned into flat 2D ones, with the rotation and plane height
 * handed back, and how rims, lengths, bounding boxes and nearest-point trees behave. One output
 * ring and matrix are reused from call to call, so leftovers of an earlier result would show.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Mesh/Ring3D.h"

using namespace QOR;
using Pt = CPt3D<float>;

TEST(Ring3D, RotationIntoThePlane)
{
    CRing3D<float> r(std::vector<Pt>{{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}});
    CRing2D<float> flat;
    float m[9], z = 0;
    RotateToXY(r, &flat, m, &z);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], identity[i]);
    EXPECT_EQ(z, 5);
    EXPECT_EQ(flat.ORim()[2], CPt2D<float>(1, 1));

    // Listed the other way round, the rim faces down, so the turn flips y as well: height 5
    // becomes -5, and the first vertex (0, 1) lands at y = -1.
    std::vector<Pt> rev = {{0, 1, 5}, {1, 1, 5}, {1, 0, 5}, {0, 0, 5}};
    r.SetRing(&rev);
    r.AddIRim(std::vector<Pt>{{0.25f, 0.25f, 5}, {0.5f, 0.25f, 5}, {0.5f, 0.5f, 5}});
    RotateToXY(r, &flat, m, &z);
    EXPECT_NEAR(z, -5, 1e-6);
    ASSERT_EQ(flat.CountIRim(), 1);
    EXPECT_NEAR(flat.ORim()[0].y, -1, 1e-6);
    EXPECT_NEAR(flat.IRim(0)[2].y, -0.5, 1e-6);

    // The normal here is +x; turning it to +z sends (2, y, z) to (-z, y) at height 2.
    CRing3D<float> side(std::vector<Pt>{{2, 0, 0}, {2, 1, 0}, {2, 1, 1}, {2, 0, 1}});
    RotateToXY(side, &flat, m, &z);
    EXPECT_NEAR(z, 2, 1e-6);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(flat.ORim()[i].x, -side.ORim()[i].z, 1e-6);
        EXPECT_NEAR(flat.ORim()[i].y, side.ORim()[i].y, 1e-6);
    }

    CRing3D<float> empty;
    float keep = 42;
    float mk[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
    // The extra hole shows that an empty input clears both kinds of rim, while matrix and height
    // stay untouched.
    flat.AddIRim(std::vector<CPt2D<float>>{{1, 1}});
    RotateToXY(empty, &flat, mk, &keep);
    EXPECT_TRUE(flat.ORim().empty());
    EXPECT_EQ(flat.CountIRim(), 0);
    EXPECT_EQ(keep, 42);
    EXPECT_EQ(mk[0], 7);
}

TEST(Ring3D, BoxesLengthsAndRims)
{
    CRing3D<float> r;
    // Without an outer rim, the hole alone spans the box.
    r.AddIRim(std::vector<Pt>{{1, 1, 1}, {2, 3, 1}, {1, 3, 2}});
    EXPECT_EQ(r.BoundingCube(), CCube<float>(1, 1, 1, 2, 3, 2));
    EXPECT_EQ(CRing3D<float>().BoundingCube(), CCube<float>());

    CRing3D<float> sq(std::vector<Pt>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    sq.AddIRim(std::vector<Pt>{{0.5f, 0.5f, 0}});
    EXPECT_DOUBLE_EQ(sq.Perimeter(), 4);
    const Pt two[] = {{0, 0, 0}, {3, 4, 0}};
    EXPECT_DOUBLE_EQ(Length(two, 2, false), 5);
    EXPECT_DOUBLE_EQ(Length(two, 2, true), 10);

    std::vector<Pt> v = {{9, 9, 9}};
    sq.AddIRim(&v);
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(sq.CountIRim(), 2);
    std::vector<Pt> outer = {{5, 5, 5}};
    // The vectors are swapped: outer receives the four old corners, and the old holes are dropped.
    sq.SetRing(&outer);
    EXPECT_EQ(outer.size(), 4u);
    EXPECT_EQ(sq.CountIRim(), 0);
    std::vector<Pt> all;
    r.GetVertices(&all);
    EXPECT_EQ(all.size(), 3u);

    EXPECT_EQ(ConstructKDTree<float>(two, 0), nullptr);
    std::unique_ptr<CKDNode<float, 3>> tree(ConstructKDTree(two, 2));
    ASSERT_TRUE(tree);
    const float q[3] = {2.9f, 4, 0};
    // The id is the point's index in the input array; (3, 4, 0) is 0.1 away.
    EXPECT_EQ(tree->ClosestNode(q)->id, 1);
}
