/*
 * Checks CCube as a half-open integer or float box: containment, intersection and union, measures,
 * transforms, subtraction and its surface triangles. The expected values are small enough to work
 * out by hand. Boxes that are inverted or flat on an axis count as empty, and the union and the
 * subtraction depend on that rule. Each test builds its own boxes, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Mesh/Cube.h"

using namespace QOR;

TEST(Cube, HalfOpenContainmentAndClipping)
{
    const CCube<int> b(0, 0, 0, 10, 10, 10);
    EXPECT_FALSE(b.PtIn(10, 5, 5));
    EXPECT_TRUE(b.PtIn(0, 0, 0));
    const CCube<float> f(0, 0, 0, 10, 10, 10);
    EXPECT_FALSE(f.PtIn(10, 5, 5));
    EXPECT_TRUE(f.PtIn(0, 0, 0));

    // The intersection takes the larger low and the smaller high corner and does not tidy the
    // result: x runs from max(0, 20) = 20 to min(10, 30) = 10, and the inverted range is what
    // marks it empty.
    const CCube<int> crossed = b & CCube<int>(20, 0, 0, 30, 10, 10);
    EXPECT_EQ(crossed, CCube<int>(20, 0, 0, 10, 10, 10));
    EXPECT_TRUE(crossed.IsEmpty());
}

TEST(Cube, UnionIgnoresEmptyBoxes)
{
    EXPECT_EQ(CCube<int>() | CCube<int>(1, 1, 1, 2, 2, 2), CCube<int>(1, 1, 1, 2, 2, 2));
    EXPECT_EQ(CCube<int>(0, 0, 0, 5, 5, 5) | CCube<int>(), CCube<int>(0, 0, 0, 5, 5, 5));
    // A box of 5 by 5 by 0 has no volume, so its corner at the origin must not stretch the union.
    EXPECT_EQ(CCube<int>(0, 0, 0, 5, 5, 0) | CCube<int>(1, 1, 1, 2, 2, 2), CCube<int>(1, 1, 1, 2, 2, 2));
    EXPECT_EQ(CCube<int>(1, 1, 1, 2, 2, 2) | CCube<int>(0, 0, 0, 5, 5, 0), CCube<int>(1, 1, 1, 2, 2, 2));
    EXPECT_EQ(CCube<float>(0, 0, 0, 1, 1, 1) | CCube<float>(2, -1, 0, 3, 0.5f, 4), CCube<float>(0, -1, 0, 3, 1, 4));
}

TEST(Cube, MeasuresAndTransforms)
{
    // Integer halves are cut towards zero: -3 / 2 gives -1 and 1 / 2 gives 0.
    EXPECT_EQ(CCube<int>(-3, 0, 0, 0, 1, 1).Center(), CPt3D<int>(-1, 0, 0));
    EXPECT_EQ(CCube<float>(-3, 0, 0, 0, 1, 1).Center(), CPt3D<float>(-1.5f, 0.5f, 0.5f));
    const CCube<int> b(1, 2, 3, 4, 8, 13);
    EXPECT_EQ(b.Volume(), 3 * 6 * 10);
    EXPECT_EQ(b.MinDim(), 3);
    EXPECT_EQ(b.MaxDim(), 10);
    EXPECT_EQ(b.Size(), CSize3D<int>(3, 6, 10));
    EXPECT_EQ(b.RBF(), CPt3D<int>(4, 8, 3));
    EXPECT_EQ(b.LTB(), CPt3D<int>(1, 2, 13));

    CCube<int> r(1, 0, 0, 3, 1, 1);
    // A negative factor turns x from 1 .. 3 into -1 .. -3, so the ends must be swapped to keep low
    // before high.
    r.Rescale(-1, 1, 1, CPt3D<int>(0, 0, 0));
    EXPECT_EQ(r, CCube<int>(-3, 0, 0, -1, 1, 1));

    // Row by row this maps x to -y and y to x, so the x range 0 .. 2 becomes -2 .. 0 after
    // sorting.
    const double quarter[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    CCube<int> q(0, 0, 0, 2, 2, 2);
    q.Rotate(quarter, CPt3D<int>(0, 0, 0));
    EXPECT_EQ(q, CCube<int>(-2, 0, 0, 0, 2, 2));

    CCube<float> g(0, 0, 0, 1, 2, 3);
    // The first three amounts push the low corner out, the last three the high one: x becomes 0 -
    // 1 and 1 + 4.
    g.Inflate(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(g, CCube<float>(-1, -2, -3, 5, 7, 9));
    g.Deflate(1, 1, 1);
    EXPECT_EQ(g, CCube<float>(0, -1, -2, 4, 6, 8));
    EXPECT_EQ(2.0f * CCube<float>(1, 2, 3, 4, 5, 6), CCube<float>(2, 4, 6, 8, 10, 12));
}

TEST(Cube, PartitionGivesMaximalPieces)
{
    const CCube<int> b(0, 0, 0, 10, 10, 10);
    std::vector<CCube<int>> out(3);
    // A hole strictly inside leaves one slab beyond each of its six faces. The slabs span the full
    // box on the other two axes, so they overlap near the edges.
    EXPECT_EQ(b.Partition(CCube<int>(4, 4, 4, 6, 6, 6), &out), 6);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out.front(), CCube<int>(0, 0, 0, 4, 10, 10));
    EXPECT_EQ(out.back(), CCube<int>(0, 0, 6, 10, 10, 10));
    // Zero means that nothing is left, -1 that the boxes do not meet; both empty the list.
    EXPECT_EQ(b.Partition(CCube<int>(-1, -1, -1, 11, 11, 11), &out), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(b.Partition(CCube<int>(20, 20, 20, 30, 30, 30), &out), -1);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(b.Partition(CCube<int>(5, -1, -1, 11, 11, 11), &out), 1);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], CCube<int>(0, 0, 0, 5, 10, 10));
    // Touching at x = 10 is no overlap, since the high face is not part of the box.
    EXPECT_EQ(b.Partition(CCube<int>(10, 0, 0, 20, 10, 10), &out), -1);
}

TEST(Cube, SurfaceTrianglesFaceOutward)
{
    const CCube<float> b(1, 2, 3, 4, 6, 8);
    // Twelve triangles of three corners with three coordinates: 12 * 9 = 108 floats.
    float t[108];
    b.GetTri(t);
    const CPt3D<float> c = b.Center();
    double area = 0;
    for (int i = 0; i < 12; ++i) {
        const CPt3D<float> p0(t[9 * i], t[9 * i + 1], t[9 * i + 2]);
        const CPt3D<float> p1(t[9 * i + 3], t[9 * i + 4], t[9 * i + 5]);
        const CPt3D<float> p2(t[9 * i + 6], t[9 * i + 7], t[9 * i + 8]);
        const CPt3D<float> u = p1 - p0, w = p2 - p0;
        const CPt3D<float> n(u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x);
        // The cross product follows the winding, and a positive product with the vector from the
        // centre means that it points outward.
        EXPECT_GT(DotProduct(n, p0 - c), 0) << "triangle " << i;
        area += n.Norm() / 2;
    }
    // The sum, 2 * 47 = 94, would be off if a triangle were missing or repeated, which the
    // direction check alone cannot notice.
    EXPECT_DOUBLE_EQ(area, 2 * (3 * 4 + 3 * 5 + 4 * 5));
    // The first triangle lies on x = x0 and the last on z = z1.
    EXPECT_EQ(t[0], 1);
    EXPECT_EQ(t[3], 1);
    EXPECT_EQ(t[6], 1);
    EXPECT_EQ(t[101], 8);
    EXPECT_EQ(t[104], 8);
    EXPECT_EQ(t[107], 8);
}
