/*
 * Pins down the edge cases of the solid shapes, triangles and polylines: touching counts as
 * overlap, uneven scaling still gives one radius, and indices out of range are ignored.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "Mesh/Geom3D.h"
#include "Mesh/Shape3D.h"

using namespace QOR;
using Pt = CPt3D<float>;

TEST(Shape3D, SpheresCylindersTori)
{
    EXPECT_TRUE(CSphere<float>(Pt(0, 0, 0), 1).IsOverlapped(CSphere<float>(Pt(2, 0, 0), 1)));
    EXPECT_FALSE(CSphere<float>(Pt(0, 0, 0), 1).IsOverlapped(CSphere<float>(Pt(2.0001f, 0, 0), 1)));

    // The constructor brings the normal to unit length and leaves a zero one at zero, whereas
    // SetNormal stores its argument as given.
    EXPECT_EQ(CTorus<float>(Pt(0, 0, 0), Pt(0, 0, 5), 3, 1).Normal(), Pt(0, 0, 1));
    EXPECT_EQ(CTorus<float>(Pt(0, 0, 0), Pt(0, 0, 0), 3, 1).Normal(), Pt(0, 0, 0));
    CTorus<float> t;
    t.SetNormal(Pt(0, 0, 5));
    EXPECT_EQ(t.Normal(), Pt(0, 0, 5));
    CTorus<float> r(Pt(1, 0, 0), Pt(1, 0, 0), 3, 1);
    // Radii grow by the mean of the absolute factors, (2 + 1 + 1) / 3 = 4/3, so 3 becomes 4; the
    // centre and the normal's direction keep the minus sign.
    r.Rescale(-2, 1, 1, Pt(0, 0, 0));
    EXPECT_EQ(r.Normal(), Pt(-1, 0, 0));
    EXPECT_EQ(r.Center(), Pt(-2, 0, 0));
    EXPECT_FLOAT_EQ(r.MajorR(), 4);
    EXPECT_FLOAT_EQ(r.MinorR(), 4.0f / 3);
    const double quarter[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    r.Rotate(quarter, Pt(0, 0, 0));
    EXPECT_EQ(r.Normal(), Pt(0, -1, 0));

    CCylinder<float> c(CLine3D<float>(0, 0, 0, 0, 0, 1), 1);
    c.Rescale(2, 2, 2, Pt(0, 0, 0));
    EXPECT_FLOAT_EQ(c.Radius(), 2);
    // The mean factor (1 + 1 + 4) / 3 = 2 doubles the radius to 4, while the axis end goes from 2
    // to 8.
    c.Rescale(1, 1, 4, Pt(0, 0, 0));
    EXPECT_FLOAT_EQ(c.Radius(), 4);
    EXPECT_EQ(c.CenterLine(), CLine3D<float>(0, 0, 0, 0, 0, 8));
}

TEST(Shape3D, TrianglesAndPolylines)
{
    CTri3D<float> a;
    a.SetVertex(0, Pt(0, 0, 0));
    a.SetVertex(1, Pt(1, 0, 0));
    a.SetVertex(2, Pt(0, 1, 0));
    CTri3D<float> b = a;
    // Equality ignores both the winding and the starting corner.
    b.Reverse();
    EXPECT_TRUE(a == b);
    CTri3D<float> rotated;
    rotated.SetVertex(0, a[1]);
    rotated.SetVertex(1, a[2]);
    rotated.SetVertex(2, a[0]);
    EXPECT_TRUE(a == rotated);
    CTri3D<float> other = a;
    other.SetVertex(2, Pt(0, 2, 0));
    EXPECT_FALSE(a == other);
    other = a;
    other.SetVertex(3, Pt(9, 9, 9));
    other.SetVertex(-1, Pt(9, 9, 9));
    EXPECT_TRUE(a == other);
    EXPECT_EQ(a.Center(), Pt(1.0f / 3, 1.0f / 3, 0));

    CPoly3D<float> p(3, Pt(1, 1, 1));
    // Inserting at the index just past the end is refused, so InsertVertex cannot append.
    p.InsertVertex(3, Pt(5, 5, 5));
    EXPECT_EQ(p.Count(), 3);
    p.InsertVertex(0, Pt(5, 5, 5));
    EXPECT_EQ(p.Count(), 4);
    EXPECT_EQ(p.Vertex(0), Pt(5, 5, 5));
    // With four vertices index 4 is out of range, and the last one stays as it was.
    p.SetVertex(4, Pt(7, 7, 7));
    EXPECT_EQ(p.Vertex(3), Pt(1, 1, 1));
    p.Reverse();
    EXPECT_EQ(p.Vertex(3), Pt(5, 5, 5));
    EXPECT_THROW(CPoly3D<float>(-1, Pt()), std::length_error);
}
