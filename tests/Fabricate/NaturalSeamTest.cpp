#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "CutFixtures.h"
#include "Fabricate/NaturalSeam.h"

using namespace QOR;
using namespace CutFixtures;

TEST(NaturalSeam, PointAlongSectionWalksBothWays)
{
    // An L-shaped open section: up 2 along z, then 1 along x.
    const CPt3D<float> sec[] = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {1, 0, 2}};
    const CPt3D<float> up(0, 0, 3);
    struct Case { double h; int segment; CPt3D<float> p; };
    const Case cases[] = {
        {0, 0, {0, 0, 0}}, {0.5, 0, {0, 0, 0.5f}}, {1, 1, {0, 0, 1}}, {1.5, 1, {0, 0, 1.5f}},
        // Backwards the closing step from (0,0,0) to (1,0,2) rises 2 already; the point lies at
        // the needed height over that step's length, 0.5 / sqrt(5) of the way.
        {-0.5, 3, {0.2236068f, 0, 0.4472136f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        CPt3D<float> p;
        EXPECT_EQ(PointAlongSection(c.h, sec, 4, up, &p), c.segment);
        EXPECT_NEAR(p.x, c.p.x, 1e-6);
        EXPECT_NEAR(p.z, c.p.z, 1e-6);
    }
    CPt3D<float> p;
    EXPECT_EQ(PointAlongSection(2.5, sec, 4, up, &p), -1);
    EXPECT_EQ(PointAlongSection(-2.5, sec, 4, up, &p), -1);
    EXPECT_EQ(PointAlongSection(1, sec, 0, up, &p), -1);
}

TEST(NaturalSeam, SmoothingAndFiltering)
{
    std::vector<double> s;
    SmoothPath(std::vector<int>(40, 3), 40, true, &s);
    ASSERT_EQ(s.size(), 40u);
    for (double v : s) EXPECT_DOUBLE_EQ(v, 3);
    SmoothPath({0, 0, 0, 0, 6, 0, 0, 0}, 8, false, &s);
    EXPECT_NEAR(s[4], 2, 1e-12);
    EXPECT_NEAR(s[3], 2, 1e-12);

    // Runs of one face collapse to their mean point; equal end faces join.
    std::vector<CPt3D<float>> pts{{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {6, 0, 0}, {8, 0, 0}};
    std::vector<int> faces{1, 1, 2, 3, 1};
    FilterPath(&pts, &faces);
    ASSERT_EQ(faces.size(), 3u);
    EXPECT_EQ(faces, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(pts[0], CPt3D<float>(4.5f, 0, 0));   // (1 + 8) / 2
}

TEST(NaturalSeam, WhichFaceOfTwoNeighbours)
{
    const CMesh<float> sheet = MeshOf(MeshFixtures::Sheet(1));   // two triangles sharing a diagonal
    const int a = 0, b = 1;
    EXPECT_EQ(WhichFace(sheet, CPt3D<float>(0.7f, 0.2f, 0), a, b), a);
    EXPECT_EQ(WhichFace(sheet, CPt3D<float>(0.2f, 0.7f, 0), a, b), b);
    EXPECT_EQ(WhichFace(sheet, CPt3D<float>(0.5f, 0.5f, 0), a, b), -1);   // on the shared side
    EXPECT_EQ(WhichFace(sheet, CPt3D<float>(0.7f, 0.2f, 0), a, 7), a);
}

TEST(NaturalSeam, SeamOnEdgesNearThePlane)
{
    const CMesh<float> m = MeshOf(MeshFixtures::Sphere(24, 16, 2));
    const CPt3D<float> n(0.2f, 0.1f, 1), p(0, 0, 0.3f);
    std::vector<std::vector<CPt3D<float>>> contours;
    std::vector<std::vector<int>> edges, faces;
    ASSERT_EQ(m.IntsecPlane(n, p, &contours, &edges, &faces), 1);
    std::vector<double> quality;
    ASSERT_TRUE(m.CalcVertexQuality(&quality));
    std::vector<CPt3D<float>> seam;
    std::vector<int> seamFaces;
    ASSERT_TRUE(GetMinPath(m, n, quality, contours[0], edges[0], &seam, &seamFaces));
    ASSERT_GE(seamFaces.size(), 3u);
    ASSERT_EQ(seam.size(), seamFaces.size() + 1);
    EXPECT_EQ(seam.front(), seam.back());
    std::vector<int> sorted = seamFaces;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
    const double nl = std::sqrt(0.05 + 1.0);
    for (size_t k = 0; k < seamFaces.size(); ++k) {
        // Both ends of step k lie on face k; every point stays within a fifth of the extent.
        const auto& f = m.faces[size_t(seamFaces[k])];
        const CPt3D<float> tri[3] = {m.Corner(f, 0), m.Corner(f, 1), m.Corner(f, 2)};
        EXPECT_LT(DistPtPy(seam[k], tri, 3), 1e-4);
        EXPECT_LT(DistPtPy(seam[k + 1], tri, 3), 1e-4);
        const double h = ((seam[k].x - p.x) * n.x + (seam[k].y - p.y) * n.y + (seam[k].z - p.z) * n.z) / nl;
        EXPECT_LT(std::fabs(h), 0.8);
    }
    std::vector<char> sides;
    ASSERT_TRUE(SplitVtx_QG(m, n, p, {seam}, {seamFaces}, &sides));
    ASSERT_EQ(sides.size(), size_t(m.VertexCount()));
    // The poles lie far on either side.
    EXPECT_EQ(sides.front(), -1);
    EXPECT_EQ(sides.back(), 1);
    for (char s : sides) EXPECT_TRUE(s == -1 || s == 0 || s == 1);
}

TEST(NaturalSeam, UnreachedPartsTakeTheSideOfTheirCentroid)
{
    // Two balls; the only seam runs round the first one, the second lies below the plane.
    const CMesh<float> m = MeshOf(Joined(MeshFixtures::Sphere(12, 8, 1), Shifted(MeshFixtures::Sphere(12, 8, 1), 5, 0, -3)));
    const CPt3D<float> n(0, 0, 1), p(0, 0, 0.1f);
    std::vector<std::vector<CPt3D<float>>> contours;
    std::vector<std::vector<int>> edges, faces;
    ASSERT_EQ(m.IntsecPlane(n, p, &contours, &edges, &faces), 1);
    std::vector<char> sides;
    ASSERT_TRUE(SplitVtx_QG(m, n, p, contours, faces, &sides));
    for (size_t i = 0; i < sides.size(); ++i) {
        const CPt3D<float>& v = m.vertices[i].pos;
        if (v.x > 3) EXPECT_EQ(sides[i], -1);
        else EXPECT_EQ(sides[i], v.z > 0.1f ? 1 : -1);
    }
    testing::internal::CaptureStdout();
    PrintPath(m, {}, {});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "RGB 255 255 255\nGL_POINTS\nGL_LINE_STRIP\nRGB 200 200 200\nGL_TRIANGLES\n");
}
