/*
 * Runs the mesh code on double coordinates, where results can differ from the float version in
 * precision, in stored settings and in file output. Free geometry routines come first, then
 * building from an index list, writing STL and surface measures. The last test pins down the bound
 * at which neighbouring faces count as one plane. Where a value must survive or be rounded in a
 * particular way, the comparison is exact rather than within a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Mesh/Geom3D.h"
#include "Mesh/Planar.h"
#include "Mesh/PolyFace.h"
#include "Mesh/Ring3D.h"
#include "Mesh/StlFile.h"
#include "Mesh/TriMesh.h"
#include "MeshFixtures.h"

using namespace QOR;
using D = CPt3D<double>;

TEST(MeshDouble, FreeRoutinesInDoublePrecision)
{
    EXPECT_DOUBLE_EQ(Angle(D(1, 0, 0), D(-1, 0, 0)), M_PI);
    // A vector of no length has no direction; the angle is then 0 rather than NaN.
    EXPECT_EQ(Angle(D(1, 0, 0), D(0, 0, 0)), 0.0);
    EXPECT_DOUBLE_EQ(Angle(D(1, 0, 0), D(0, 2, 0)), M_PI / 2);
    EXPECT_DOUBLE_EQ(Angle(CPt3D<float>(1, 1, 0), CPt3D<float>(1, 0, 0)), M_PI / 4);
    // A tiny angle keeps its precision (an acos of the dot product would round it to 0).
    EXPECT_NEAR(Angle(D(1, 0, 0), D(1, 1e-9, 0)), 1e-9, 1e-20);

    EXPECT_EQ(Volume(D(0, 0, 0), D(1, 0, 0), D(0, 1, 0), D(0, 0, 1)), 1.0 / 6);
    EXPECT_EQ(Volume(D(0, 0, 0), D(1, 0, 0), D(0, 0, 1), D(0, 1, 0)), -1.0 / 6);

    // The plane is z = 0. Code 1 is a crossing between the ends, 3 and 5 are a touch at the first
    // or second end, -1 a segment lying in the plane, 0 one that stays on one side, and -2 a
    // segment of no length.
    struct Case { D a, b; int code; D hit; };
    const Case cases[] = {
        {{0, 0, -1}, {0, 0, 1}, 1, {0, 0, 0}},
        {{0, 0, 0}, {0, 0, 1}, 3, {0, 0, 0}},
        {{0, 0, 1}, {0, 0, 0}, 5, {0, 0, 0}},
        {{1, 0, 0}, {2, 0, 0}, -1, {}},
        {{0, 0, 1}, {0, 0, 2}, 0, {}},
        {{1, 1, 1}, {1, 1, 1}, -2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const D seg[2] = {c.a, c.b};
        // Starts at a point off the plane, so a positive code without a written hit fails the
        // comparison.
        D hit(9, 9, 9);
        EXPECT_EQ(IntsecSegPl(seg, D(0, 0, 1), D(0, 0, 0), &hit), c.code);
        if (c.code > 0) {
            EXPECT_EQ(hit, c.hit);
        }
    }
}

TEST(MeshDouble, IndexedBuildAndConnectorSettings)
{
    CMesh<double> m;
    m.SetConnector(CONNECTOR_CLAW_PLUG, SHAPE_CIRCLE, 0.1, 0.2, 0.3, 0.4, 0);
    // The double mesh keeps all four numbers in double, unchanged.
    EXPECT_EQ(m.connSize, 0.1);
    EXPECT_EQ(m.connParam, 0.2);
    EXPECT_EQ(m.connLength, 0.3);
    EXPECT_EQ(m.connGap, 0.4);
    // A count of 0 was passed in and is held as 1.
    EXPECT_EQ(m.connCount, 1);

    const D vertices[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // The second triple repeats a corner and makes no face. The third names vertices that do not
    // exist, but lies beyond the count of 2 passed below.
    const CPt3D<int> triples[3] = {{0, 1, 2}, {0, 0, 1}, {7, 7, 7}};
    ASSERT_TRUE(m.SetMesh(vertices, 3, triples, 2));
    EXPECT_EQ(m.FaceCount(), 1);
    // Building a new mesh puts the connector settings made above back to their defaults.
    EXPECT_EQ(m.connType, CONNECTOR_NONE);
    EXPECT_EQ(m.connShape, SHAPE_SQUARE);
    EXPECT_EQ(m.connSize, 0.0);
    EXPECT_FALSE(m.HasColor());
}

TEST(MeshDouble, StlFileInSinglePrecision)
{
    const std::vector<float> torus = MeshFixtures::Torus(8, 5);
    std::vector<double> values(torus.begin(), torus.end());
    values[0] += 1e-12;   // lost when rounded to single precision
    CMesh<double> m(values.data(), int(values.size()));
    ASSERT_FALSE(m.IsEmpty());
    const std::wstring path = MeshFixtures::TempPath("double.stl");
    ASSERT_TRUE(m.SaveSTL(path.c_str()));
    std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A header of 84 bytes, then 50 per face; 80 faces would make 4084 bytes.
    ASSERT_EQ(bytes.size(), size_t(84 + 50 * m.FaceCount()));
    EXPECT_EQ(m.GetSTLFileSize(), unsigned(bytes.size()));
    for (int f = 0; f < m.FaceCount(); ++f) {
        float rec[12];
        // Copied out rather than read in place, because records do not start on float boundaries:
        // the second begins at byte 134. The first three floats are the normal and the corners
        // start at rec[3].
        std::memcpy(rec, bytes.data() + 84 + 50 * f, sizeof rec);
        const auto& face = m.faces[size_t(f)];
        for (int k = 0; k < 3; ++k) EXPECT_EQ(rec[3 + 3 * k], float(m.Corner(face, k).x));
        // The normal follows the corners as stored in single precision.
        float normal[3];
        StlFacetNormal(rec + 3, normal);
        EXPECT_EQ(std::memcmp(rec, normal, sizeof normal), 0);
    }
    CMesh<double> empty;
    // A mesh without faces is not written, yet its size is still given as that of the bare header.
    EXPECT_FALSE(empty.SaveSTL(path.c_str()));
    EXPECT_EQ(empty.GetSTLFileSize(), 84u);
}

TEST(MeshDouble, SurfaceMeasuresAndPlanarRoutines)
{
    const std::vector<float> sphere = MeshFixtures::Sphere(16, 10, 2);
    std::vector<double> sd(sphere.begin(), sphere.end());
    const CMesh<double> s(sd.data(), int(sd.size()));
    std::vector<D> normals;
    ASSERT_TRUE(s.CalcVertexNormal(&normals));
    ASSERT_EQ(normals.size(), size_t(s.VertexCount()));
    for (int i = 0; i < s.VertexCount(); ++i) {
        const D& p = s.vertices[size_t(i)].pos;
        // The sphere is centred on the origin, so the position itself gives the true normal. A
        // cosine of 0.95 allows about 18 degrees, which a coarse 16 x 10 sphere needs.
        EXPECT_GT(DotProduct(normals[size_t(i)], p) / p.Norm(), 0.95);
    }
    std::vector<double> quality, dist, dist2;
    EXPECT_TRUE(s.CalcVertexQuality(&quality));
    EXPECT_EQ(s.DistToMesh(s, 1, &dist, &dist2), 0.0);

    const D tri[3] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
    EXPECT_DOUBLE_EQ(DistPtPy(D(1, 1, 3), tri, 3), 3.0);
    EXPECT_DOUBLE_EQ(DistPtPy(D(2, -3, 0), tri, 3), 3.0);
    D hit;
    // The line runs parallel to the plane at height 1, so there is no hit.
    EXPECT_EQ(IntsecLnPy3D(D(1, 0, 0), D(0, 1, 1), tri, 3, &hit), 0);
    EXPECT_EQ(IntsecLnPy3D(D(0, 0, 1), D(1, 1, 5), tri, 3, &hit), 1);
    EXPECT_EQ(hit, D(1, 1, 0));

    std::vector<D> square = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    SimplifyPolyline(&square, true, 0.0017453292519943296);
    // Just (1, 0, 0) goes, as it lies on the straight side between its neighbours.
    EXPECT_EQ(square.size(), 4u);
    const std::vector<std::vector<D>> rims = {{{0, 0, 1}, {4, 0, 1}, {4, 4, 1}, {0, 4, 1}},
                                              {{1, 1, 1}, {1, 3, 1}, {3, 3, 1}, {3, 1, 1}}};
    std::vector<D> triangles;
    // The inner ring runs against the outer one and is a hole. Eight corners and one hole give 8 +
    // 2 - 2 = 8 triangles.
    EXPECT_EQ(TriangulateRings(rims, &triangles), 8);
}

TEST(MeshDouble, CoplanarityBoundIsTheSinglePrecisionValue)
{
    // Two faces on the x axis whose unit normals meet at a dot product of 0.99900001: above the
    // double 0.999, below the single-precision 0.999 (0.9990000128746033).
    const double c = 0.99900001, s = std::sqrt(1 - c * c);
    // The first normal is (0, 0, 1) and the second (0, s, c), so their dot product is c itself.
    const double values[] = {0, 0, 0, 1, 0, 0, 0.5, 1, 0, 1, 0, 0, 0, 0, 0, 0.5, -c, s};
    const CMesh<double> m(values, 18);
    std::vector<CRing3D<double>> regions;
    EXPECT_EQ(m.ExportPolyFace(&regions, 0), 2);
    const double flat[] = {0, 0, 0, 1, 0, 0, 0.5, 1, 0, 1, 0, 0, 0, 0, 0, 0.5, -1, 0};
    const CMesh<double> plane(flat, 18);
    // With the second face laid flat the two join into one region, whose rim is the four outer
    // corners without the shared side.
    ASSERT_EQ(plane.ExportPolyFace(&regions, 0), 1);
    EXPECT_EQ(regions[0].oRim.size(), 4u);
}
