/*
 * Checks the convex hull of points in space, the projection of a flat polygon to two coordinates,
 * and the triangulation of such a polygon. The hull comes back as triples of indices into the
 * input, and CheckHull tests its geometry and its closure without relying on which triangles were
 * chosen. Face counts are compared with what the shape demands. Flat, collinear or too few points
 * give a count of zero.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Mesh/Geom3D.h"
#include "Mesh/Hull3D.h"

using namespace QOR;
using P = CPt3D<double>;

namespace {

// Every face points out: all points lie on or behind its plane; the faces close up.
void CheckHull(const std::vector<P>& pts, const std::vector<int>& tri)
{
    std::multiset<std::pair<int, int>> directed;
    for (size_t t = 0; t + 2 < tri.size(); t += 3) {
        const P& a = pts[size_t(tri[t])];
        const P& b = pts[size_t(tri[t + 1])];
        const P& c = pts[size_t(tri[t + 2])];
        // The signed volume is positive for a point in front of the face; the small allowance lets
        // points in the face's own plane pass despite rounding.
        for (const P& q : pts) EXPECT_LE(Volume(a, b, c, q), 1e-12);
        for (int k = 0; k < 3; ++k) directed.insert({tri[t + k], tri[t + (k + 1) % 3]});
    }
    // Neighbouring faces run along their common edge in opposite directions. A missing reverse
    // edge means a hole or a flipped face, and a second one means a repeated face.
    for (const auto& e : directed) EXPECT_EQ(directed.count({e.second, e.first}), 1u);
}

}  // namespace

TEST(Hull3D, CubeTetrahedronAndInnerPoints)
{
    std::vector<P> cube;
    // The three low bits of i are the coordinates, so i = 5 gives (1, 0, 1).
    for (int i = 0; i < 8; ++i) cube.push_back(P(i & 1, (i >> 1) & 1, (i >> 2) & 1));
    std::vector<int> tri;
    // Six squares of two triangles each.
    EXPECT_EQ(ConvexHull(cube.data(), 8, &tri), 12);
    CheckHull(cube, tri);

    std::vector<P> tet = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    EXPECT_EQ(ConvexHull<double>(tet.data(), 4, &tri), 4);
    CheckHull(tet, tri);
    std::vector<P> twice = tet;
    twice.insert(twice.end(), tet.begin(), tet.end());
    // Repeated points must not add faces.
    EXPECT_EQ(ConvexHull(twice.data(), 8, &tri), 4);

    std::vector<P> inner = cube;
    inner.push_back(P(0.5, 0.5, 0.5));
    EXPECT_EQ(ConvexHull(inner.data(), 9, &tri), 12);
    // Index 8 is the inner point, which no face may use.
    for (int i : tri) EXPECT_NE(i, 8);
    std::vector<P> faceCentre = cube;
    faceCentre.push_back(P(0.5, 0.5, 0));   // fans its square into four
    // One square's two triangles give way to four: 12 - 2 + 4 = 14.
    EXPECT_EQ(ConvexHull(faceCentre.data(), 9, &tri), 14);
    CheckHull(faceCentre, tri);
}

TEST(Hull3D, DegenerateInputs)
{
    // Old content shows that a refusal clears the list.
    std::vector<int> tri = {1, 2, 3};
    std::vector<P> three = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    EXPECT_EQ(ConvexHull(three.data(), 3, &tri), 0);
    EXPECT_TRUE(tri.empty());
    std::vector<P> line;
    for (int i = 0; i < 50; ++i) line.push_back(P(i, 2 * i, 3 * i));
    EXPECT_EQ(ConvexHull(line.data(), 50, &tri), 0);
    std::vector<P> plane;
    for (int i = 0; i < 30; ++i) plane.push_back(P(i % 6, i / 6, 4));
    EXPECT_EQ(ConvexHull(plane.data(), 30, &tri), 0);
    EXPECT_TRUE(tri.empty());
}

TEST(Hull3D, ParaboloidLiftAndProjection)
{
    // Scattered points lifted onto a paraboloid all lie on the hull.
    std::vector<P> pts;
    // A small generator of its own gives the same points with any standard library. Unsigned
    // overflow wraps by definition, and 16 middle bits divided by 65536 give values from 0 up to
    // but not including 1.
    unsigned state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return double((state >> 8) & 0xffff) / 65536.0;
    };
    for (int i = 0; i < 35; ++i) {
        const double x = next(), y = next();
        pts.push_back(P(x, y, x * x + y * y));
    }
    std::vector<int> tri;
    const int faces = ConvexHull(pts.data(), int(pts.size()), &tri);
    // A closed surface of triangles with V corners has 2V - 4 faces, so 35 points give 66. The
    // count is lower if any point is left off the hull.
    EXPECT_EQ(faces, 2 * int(pts.size()) - 4);
    CheckHull(pts, tri);

    const CPt3D<float> square[] = {{5, 0, 0}, {5, 1, 0}, {5, 1, 1}, {5, 0, 1}};
    std::vector<CPt2D<float>> flat;
    // The coordinate that is constant is dropped and the other two keep their order: x = 5 falls
    // away and (5, 0, 1) becomes (0, 1).
    ProjectToPlane(square, 4, &flat);
    ASSERT_EQ(flat.size(), 4u);
    EXPECT_EQ(flat[2], CPt2D<float>(1, 1));
    EXPECT_EQ(flat[3], CPt2D<float>(0, 1));
    const CPt3D<float> yPlane[] = {{0, 3, 0}, {0, 3, 1}, {2, 3, 1}};
    // Here y is the constant one, so (2, 3, 1) becomes (2, 1).
    ProjectToPlane(yPlane, 3, &flat);
    EXPECT_EQ(flat[2], CPt2D<float>(2, 1));
}

TEST(Hull3D, PlanarPolygonTriangulation)
{
    const CPt3D<float> square[] = {{5, 0, 0}, {5, 1, 0}, {5, 1, 1}, {5, 0, 1}};
    std::vector<int> idx;
    // A polygon of n corners gives n - 2 triangles.
    ASSERT_EQ(TriangulatePolygon<float>(square, 4, &idx), 2);
    ASSERT_EQ(idx.size(), 6u);
    for (int i : idx) EXPECT_TRUE(i >= 0 && i < 4);
    // Each triangle keeps the polygon's winding: its normal points along the polygon's.
    const CPt3D<float> n = NormalVector(square, 4);
    for (size_t t = 0; t < 6; t += 3) {
        const CPt3D<float> tn = NormalVector(square[idx[t]], square[idx[t + 1]], square[idx[t + 2]]);
        EXPECT_GT(DotProduct(n, tn), 0);
    }
    std::vector<int> keep = {7};
    // With fewer than three corners the list is left as it was, unlike the hull, which empties it.
    EXPECT_EQ(TriangulatePolygon(square, 2, &keep), 0);
    EXPECT_EQ(keep, std::vector<int>{7});
    const CPt3D<float> line[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    // Three points on a line enclose no area and give no triangle.
    EXPECT_EQ(TriangulatePolygon(line, 3, &idx), 0);
}
