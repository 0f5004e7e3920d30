#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "Mesh/Hull3D.h"
#include "Mesh/Planar.h"
#include "Mesh/TriMesh.h"

using namespace QOR;
using Pt = CPt3D<float>;

namespace {

// Sum of the areas of a soup of nine floats per triangle, and whether every triangle's normal
// has a positive z.
double SoupArea(const std::vector<float>& t, bool* allUp)
{
    double sum = 0;
    *allUp = true;
    for (size_t i = 0; i + 8 < t.size(); i += 9) {
        const Pt a(t[i], t[i + 1], t[i + 2]), b(t[i + 3], t[i + 4], t[i + 5]), c(t[i + 6], t[i + 7], t[i + 8]);
        sum += Area2(a, b, c) / 2;
        if (!(CrossProduct(b - a, c - a).z > 0)) *allUp = false;
    }
    return sum;
}

}  // namespace

TEST(Planar, TriangulatesAPlanarPolygonWithItsOwnCorners)
{
    const Pt square[4] = {{0, 0, 3}, {0, 2, 5}, {2, 2, 5}, {2, 0, 3}};   // a tilted square
    std::vector<Pt> out = {Pt(9, 9, 9)};
    ASSERT_EQ(TriangulatePolygon(square, 4, &out), 2);
    ASSERT_EQ(out.size(), 6u);
    for (const Pt& p : out) EXPECT_NE(std::find(square, square + 4, p), square + 4);
    EXPECT_NEAR(Area2(out[0], out[1], out[2]) + Area2(out[3], out[4], out[5]), 2 * 2 * 2 * std::sqrt(2.0), 1e-5);
    EXPECT_EQ(TriangulatePolygon(square, 2, &out), 0);
    EXPECT_TRUE(out.empty());
}

TEST(Planar, BoxOfACoordinateArray)
{
    const float v[10] = {1, 5, 3, -2, 7, 0, 4, 6, 9, 100};
    EXPECT_EQ(BoundingCube(v, 9), CCube<float>(-2, 5, 0, 4, 7, 9));
    EXPECT_EQ(BoundingCube(v, 10), CCube<float>(-2, 5, 0, 4, 7, 9));   // the incomplete triple is left out
    for (int n : {3, 4, 5}) EXPECT_EQ(BoundingCube(v, n), CCube<float>(1, 5, 3, 1, 5, 3));
    EXPECT_EQ(BoundingCube(v, 2), CCube<float>());
}

TEST(Planar, ProductsDistancesAndNearestPoint)
{
    EXPECT_EQ(CrossProduct(Pt(1, 0, 0), Pt(0, 1, 0)), Pt(0, 0, 1));
    EXPECT_EQ(CrossProduct(Pt(0, 1, 0), Pt(1, 0, 0)), Pt(0, 0, -1));
    EXPECT_DOUBLE_EQ(Area2(Pt(0, 0, 0), Pt(3, 0, 0), Pt(0, 4, 7)), 3 * std::sqrt(65.0));
    EXPECT_EQ(MidPoint(Pt(1, 2, 3), Pt(2, 4, -3)), Pt(1.5f, 3, 0));
    EXPECT_EQ(2.0f * Pt(1, -2, 0.5f), Pt(2, -4, 1));

    EXPECT_DOUBLE_EQ(DistPtPl(Pt(1, 2, 7), Pt(0, 0, 2), Pt(5, 5, 4)), 3.0);   // normal of length 2
    EXPECT_DOUBLE_EQ(DistPtPl(Pt(1, 2, 1), Pt(0, 0, 2), Pt(5, 5, 4)), -3.0);
    EXPECT_EQ(DistPtPl(Pt(1, 2, 7), Pt(0, 0, 0), Pt(5, 5, 4)), 0.0);

    const Pt pts[4] = {{0, 0, 0}, {2, 0, 0}, {-1, 0, 0}, {5, 5, 5}};
    double d2 = 0;
    EXPECT_EQ(ClosestPoint(pts, 4, Pt(1, 0, 0), &d2), 1);   // equally near: the later one
    EXPECT_EQ(d2, 1.0);
    EXPECT_EQ(ClosestPoint(pts, 4, Pt(4, 4, 4), &d2), 3);
    EXPECT_EQ(d2, 3.0);
    EXPECT_EQ(ClosestPoint(pts, 0, Pt(4, 4, 4), &d2), 0);
    EXPECT_EQ(d2, DBL_MAX);
}

TEST(Planar, SimplifyPolylineDropsStraightAndFoldedCorners)
{
    const double tol = 0.0017453292519943296;
    struct Case { std::vector<Pt> pts; bool closed; std::vector<Pt> kept; };
    const Case cases[] = {
        // A closed square with an extra point in the middle of one side.
        {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, true, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}},
        // An open straight line keeps its ends only.
        {{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}}, false, {{0, 0, 0}, {4, 4, 4}}},
        {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, false, {{0, 0, 0}, {2, 0, 0}}},
        // A spike that folds back, and a repeated point.
        {{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {2, 5, 0}, {2, 2, 0}, {0, 2, 0}, {0, 2, 0}}, true,
         {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}},
        // The straight corner at the start of a closed rim.
        {{{1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}}, true, {{2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}}},
        // A bend of one degree stays.
        {{{0, 0, 0}, {1, 0, 0}, {2, float(std::tan(M_PI / 180)), 0}}, false,
         {{0, 0, 0}, {1, 0, 0}, {2, float(std::tan(M_PI / 180)), 0}}},
    };
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
        SCOPED_TRACE(k);
        std::vector<Pt> p = cases[k].pts;
        SimplifyPolyline(&p, cases[k].closed, tol);
        EXPECT_EQ(p, cases[k].kept);
    }
}

TEST(Planar, SplitTriKeepsOrientationAndSides)
{
    // Face (4, 0), (0, 4), (0, 0) in z = 0, normal +z, area 8.
    const std::vector<float> tri = {4, 0, 0, 0, 4, 0, 0, 0, 0};
    CMesh<float> m;
    ASSERT_TRUE(m.SetMesh(tri.data(), 9, nullptr));
    struct Case {
        char side[3];
        std::vector<Pt> cut;
        size_t posTris, negTris;
        double posArea, negArea;
    };
    const Case cases[] = {
        {{1, -1, -1}, {{1, 0, 0}, {1, 3, 0}}, 1, 2, 4.5, 3.5},   // the plane x = 1
        {{1, -1, -1}, {{1, 3, 0}, {1, 0, 0}}, 1, 2, 4.5, 3.5},   // the same cut run backwards
        {{-1, 1, 1}, {{1, 3, 0}, {1, 0, 0}}, 2, 1, 3.5, 4.5},
        {{1, -1, 0}, {{0, 0, 0}, {2, 2, 0}}, 1, 1, 4, 4},        // through corner 2
        {{1, -1, 0}, {{2, 2, 0}, {0, 0, 0}}, 1, 1, 4, 4},
        {{1, 0, 0}, {{0, 4, 0}, {0, 0, 0}}, 1, 0, 8, 0},         // only touching the cut
        {{-1, 0, 0}, {{0, 4, 0}, {0, 0, 0}}, 0, 1, 0, 8},
        {{1, 1, 1}, {{0, 4, 0}, {0, 0, 0}}, 0, 0, 0, 0},         // no corner alone
        {{1, 1, 0}, {{0, 4, 0}, {0, 0, 0}}, 0, 0, 0, 0},
    };
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
        SCOPED_TRACE(k);
        const Case& c = cases[k];
        std::vector<float> pos = {}, neg = {};
        m.SplitTri({c.cut}, CPt3D<int>(0, 0, 0), c.side, &pos, &neg);
        ASSERT_EQ(pos.size(), 9 * c.posTris);
        ASSERT_EQ(neg.size(), 9 * c.negTris);
        bool up = false;
        EXPECT_NEAR(SoupArea(pos, &up), c.posArea, 1e-6);
        EXPECT_TRUE(up);
        EXPECT_NEAR(SoupArea(neg, &up), c.negArea, 1e-6);
        EXPECT_TRUE(up);
    }
    // Indices outside the face list or the contour write nothing.
    std::vector<float> pos, neg;
    const char side[3] = {1, -1, -1};
    const std::vector<std::vector<Pt>> cut = {{{1, 0, 0}, {1, 3, 0}}};
    for (const CPt3D<int>& idx : {CPt3D<int>(0, 0, 1), CPt3D<int>(0, 1, 0), CPt3D<int>(1, 0, 0), CPt3D<int>(-1, 0, 0)})
        m.SplitTri(cut, idx, side, &pos, &neg);
    EXPECT_TRUE(pos.empty());
    EXPECT_TRUE(neg.empty());
}
