/*
 * Checks vertex normals, the bend measure called quality, distances between surfaces and the
 * outlines seen from above. Build turns triangle lists, partly made here by Strip and Shifted,
 * into meshes whose answers are known from symmetry or simple arithmetic. The point and line
 * routines for a single polygon are tested on their own, and DistPtPy then serves as the reference
 * for a mesh distance. Output arrays often start with marker values, which shows whether a failing
 * call clears them or leaves them alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Mesh/Geom3D.h"
#include "Mesh/TriMesh.h"
#include "MeshFixtures.h"

using namespace QOR;
using Pt = CPt3D<float>;

namespace {

CMesh<float> Build(const std::vector<float>& t)
{
    CMesh<float> m;
    // EXPECT and not ASSERT, since ASSERT can be used only in functions that return void. A failed
    // build is reported and the test goes on with the mesh as it is.
    EXPECT_TRUE(m.SetMesh(t.data(), int(t.size()), nullptr));
    return m;
}

// Triangles over the grid x = 0 .. n, y = 0 .. 1 at height z(x), wound upward.
template <class F>
std::vector<float> Strip(int n, F z)
{
    std::vector<float> t;
    auto put = [&](float x, float y) { t.insert(t.end(), {x, y, z(x)}); };
    for (int i = 0; i < n; ++i) {
        const float a = float(i);
        // Seen from above both triangles run counterclockwise, which makes them face up.
        // Neighbouring cells repeat the same corner values exactly, so n cells weld into 2 (n + 1)
        // vertices.
        put(a, 0); put(a + 1, 0); put(a + 1, 1);
        put(a, 0); put(a + 1, 1); put(a, 1);
    }
    return t;
}

// Works on its own copy, so the caller's list stays as it was.
std::vector<float> Shifted(std::vector<float> t, float dx, float dy, float dz)
{
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        t[i] += dx;
        t[i + 1] += dy;
        t[i + 2] += dz;
    }
    return t;
}

}  // namespace

TEST(MeshNormal, NormalsOfASpherePointOutward)
{
    const CMesh<float> sphere = Build(MeshFixtures::Sphere(24, 12, 2.0));
    std::vector<Pt> normal;
    ASSERT_TRUE(sphere.CalcVertexNormal(&normal));
    ASSERT_EQ(normal.size(), sphere.vertices.size());
    for (size_t i = 0; i < normal.size(); ++i) {
        const Pt& p = sphere.vertices[i].pos;
        SCOPED_TRACE(i);
        EXPECT_NEAR(normal[i].Norm(), 1.0, 1e-6);
        // The cosine of 0.99 allows about 8 degrees between the computed normal and the radius.
        EXPECT_GT(DotProduct(normal[i], p) / p.Norm(), 0.99);
    }
    // The same surface wound the other way has inward normals.
    const CMesh<float> inside = Build(MeshFixtures::Reversed(MeshFixtures::Sphere(24, 12, 2.0)));
    ASSERT_TRUE(inside.CalcVertexNormal(&normal));
    for (size_t i = 0; i < normal.size(); ++i)
        EXPECT_LT(DotProduct(normal[i], inside.vertices[i].pos), 0);
}

TEST(MeshNormal, FlatSurfacesHaveThePlaneNormalAndQualityHalfPi)
{
    const std::vector<float> triangle = {0, 0, 0, 2, 0, 0, 0, 2, 0};
    // One triangle has nothing but border vertices, while the sheet has inner ones too; both must
    // give the plane's normal exactly.
    for (const std::vector<float>& t : {triangle, MeshFixtures::Sheet(4)}) {
        const CMesh<float> m = Build(t);
        std::vector<Pt> normal;
        std::vector<double> quality;
        ASSERT_TRUE(m.CalcVertexNormal(&normal));
        ASSERT_TRUE(m.CalcVertexQuality(&quality));
        ASSERT_EQ(quality.size(), m.vertices.size());
        for (size_t i = 0; i < normal.size(); ++i) {
            EXPECT_EQ(normal[i], Pt(0, 0, 1));
            // Half pi is the flat value, against which tips measure higher and valleys lower.
            EXPECT_NEAR(quality[i], M_PI / 2, 1e-6);
        }
    }
}

TEST(MeshNormal, QualityRisesAtTipsAndFallsInValleys)
{
    // A closed square pyramid with its apex at (0, 0, 1).
    const Pt base[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const Pt apex(0, 0, 1);
    std::vector<float> t;
    auto add = [&t](const Pt& a, const Pt& b, const Pt& c) {
        for (const Pt* p : {&a, &b, &c}) t.insert(t.end(), {p->x, p->y, p->z});
    };
    // The sides run counterclockwise seen from outside, and the modulo joins the last one to the
    // first.
    for (int k = 0; k < 4; ++k) add(base[k], base[(k + 1) % 4], apex);
    // The two base triangles run the other way round, so that they face down and the solid is
    // closed with outward normals.
    add(base[0], base[2], base[1]);
    add(base[0], base[3], base[2]);
    const CMesh<float> pyramid = Build(t);
    std::vector<double> quality;
    ASSERT_TRUE(pyramid.CalcVertexQuality(&quality));
    // The apex is looked up by position, so the test does not depend on how the mesh numbers its
    // vertices.
    int apexIndex = -1;
    for (size_t i = 0; i < pyramid.vertices.size(); ++i)
        if (pyramid.vertices[i].pos == apex) apexIndex = int(i);
    // Must come before the index is used: -1 cast to size_t would read far outside the array.
    ASSERT_GE(apexIndex, 0);
    EXPECT_GT(quality[size_t(apexIndex)], M_PI / 2 + 0.1);
    std::vector<Pt> normal;
    ASSERT_TRUE(pyramid.CalcVertexNormal(&normal));
    // The four sides lean equally in opposite directions, so their horizontal parts cancel and the
    // normal points straight up.
    EXPECT_NEAR(normal[size_t(apexIndex)].z, 1.0, 1e-6);

    // A V-shaped valley z = |x - 1| along y: the vertices on its floor bend the other way.
    const CMesh<float> valley = Build(Strip(2, [](float x) { return std::fabs(x - 1); }));
    ASSERT_TRUE(valley.CalcVertexQuality(&quality));
    int floorVertices = 0;
    for (size_t i = 0; i < valley.vertices.size(); ++i)
        if (valley.vertices[i].pos.x == 1) {
            ++floorVertices;
            EXPECT_LT(quality[i], M_PI / 2 - 0.1);
        }
    // Guards the loop above, which would pass without checking anything if no vertex had x = 1.
    // The floor has one vertex at y = 0 and one at y = 1.
    EXPECT_EQ(floorVertices, 2);
}

TEST(MeshNormal, MeshWithoutFacesHasNoNormals)
{
    CMesh<float> m;
    m.vertices.resize(3);   // vertices that no face uses
    // Filled beforehand, because a failed call must also empty its output.
    std::vector<Pt> normal(5);
    std::vector<double> quality(5);
    EXPECT_FALSE(m.CalcVertexNormal(&normal));
    EXPECT_FALSE(m.CalcVertexQuality(&quality));
    EXPECT_TRUE(normal.empty());
    EXPECT_TRUE(quality.empty());
}

TEST(MeshNormal, PointToPolygonAndLineToPolygon)
{
    const Pt tri[3] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
    EXPECT_DOUBLE_EQ(DistPtPy(Pt(1, 1, 3), tri, 3), 3.0);    // above the interior
    EXPECT_DOUBLE_EQ(DistPtPy(Pt(1, 1, -2), tri, 3), 2.0);   // below it
    EXPECT_DOUBLE_EQ(DistPtPy(Pt(2, -3, 0), tri, 3), 3.0);   // in the plane beside a side
    EXPECT_DOUBLE_EQ(DistPtPy(Pt(-3, -4, 0), tri, 3), 5.0);  // nearest to a corner
    // The corner is 5 away within the plane and the point 12 above it: sqrt(25 + 144) = 13.
    EXPECT_DOUBLE_EQ(DistPtPy(Pt(-3, -4, 12), tri, 3), 13.0);

    // Here p is a point on the line and dir its direction. The line runs both ways: from z = 5
    // along +z it still meets z = 0 behind p.
    struct Case { Pt dir, p; int result; bool meetsPlane; };
    const Case cases[] = {
        {{1, 0, 0}, {0, 0, 5}, 0, false},    // parallel to the plane
        {{1, 0, 0}, {1, 1, 0}, -1, false},   // in the plane
        {{0, 0, 0}, {1, 1, 5}, -2, false},   // no direction
        {{0, 0, 1}, {1, 1, 5}, 1, true},     // inside
        {{0, 0, -2}, {2, 0, 5}, 2, true},    // on a side
        {{0, 0, 1}, {4, 0, 5}, 3, true},     // on a corner
        {{0, 0, 1}, {5, 5, 5}, 0, true},     // outside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // Result 0 stands for both a parallel line and a hit outside the polygon. The output tells
        // them apart: it is written when the plane is met at a single point and keeps its 7s
        // otherwise.
        Pt out(7, 7, 7);
        EXPECT_EQ(IntsecLnPy3D(c.dir, c.p, tri, 3, &out), c.result);
        if (c.meetsPlane) EXPECT_EQ(out.z, 0.0f);
        else EXPECT_EQ(out, Pt(7, 7, 7));
    }
    Pt out;
    // A slanted line: going back one step of (1, 1, 1) from (2, 2, 1) gives (1, 1, 0).
    ASSERT_EQ(IntsecLnPy3D(Pt(1, 1, 1), Pt(2, 2, 1), tri, 3, &out), 1);
    EXPECT_EQ(out, Pt(1, 1, 0));
}

TEST(MeshNormal, DistanceToMeshSamplesEveryStepthVertex)
{
    const CMesh<float> strip = Build(Strip(4, [](float) { return 0.0f; }));   // 10 vertices
    ASSERT_EQ(strip.VertexCount(), 10);
    // Reaches past the strip on every side, so each strip vertex has the sheet straight above it
    // and the distance is 2 throughout.
    const CMesh<float> above = Build(Shifted(MeshFixtures::Sheet(6), -1, -1, 2));   // [-1, 5]^2 at z = 2
    struct Case { int step; size_t entries; };
    // Of ten vertices, step 3 takes 0, 3, 6 and 9. Steps of 0 and below act as 1, and a step
    // beyond the count still takes the first vertex.
    for (const Case& c : {Case{3, 4}, Case{1, 10}, Case{0, 10}, Case{-5, 10}, Case{20, 1}}) {
        SCOPED_TRACE(c.step);
        std::vector<double> dist, dist2;
        EXPECT_DOUBLE_EQ(strip.DistToMesh(above, c.step, &dist, &dist2), 2.0);
        ASSERT_EQ(dist.size(), c.entries);
        ASSERT_EQ(dist2.size(), c.entries);
        for (size_t j = 0; j < c.entries; ++j) {
            EXPECT_DOUBLE_EQ(dist[j], 2.0);
            EXPECT_DOUBLE_EQ(dist2[j], 4.0);
        }
    }
    // Beyond the edge of the other surface the distance runs to its nearest side.
    const CMesh<float> small = Build(Shifted(MeshFixtures::Sheet(1), 0, 0, 0));   // [0, 1]^2 at z = 0
    std::vector<double> dist, dist2;
    const double mean = strip.DistToMesh(small, 1, &dist, &dist2);
    ASSERT_EQ(dist.size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        const Pt& p = strip.vertices[i].pos;
        // The strip's y range of 0 to 1 matches the square's, so just x counts: a vertex at x = 3
        // is 2 away from the side at x = 1.
        EXPECT_DOUBLE_EQ(dist[i], p.x > 1 ? p.x - 1 : 0.0);
    }
    // The return value is the mean over the sampled vertices, here 12 / 10 = 1.2, not the largest
    // distance.
    EXPECT_DOUBLE_EQ(mean, (0 + 0 + 0 + 0 + 1 + 1 + 2 + 2 + 3 + 3) / 10.0);
}

TEST(MeshNormal, DistanceToMeshWithoutSurfaceIsUndefined)
{
    const CMesh<float> strip = Build(Strip(2, [](float) { return 0.0f; }));
    std::vector<double> dist = {9}, dist2 = {9};
    CMesh<float> none;
    EXPECT_EQ(strip.DistToMesh(none, 1, &dist, &dist2), -1);
    EXPECT_EQ(none.DistToMesh(strip, 1, &dist, &dist2), -1);
    none.vertices.resize(4);   // vertices without faces are no surface
    EXPECT_EQ(strip.DistToMesh(none, 1, &dist, &dist2), -1);
    // Unlike the normals, these arrays keep their old content on failure, so callers have to test
    // for -1.
    EXPECT_EQ(dist, std::vector<double>{9});
    EXPECT_EQ(dist2, std::vector<double>{9});
}

TEST(MeshNormal, DistanceSkipsVerticesThatNoFaceUses)
{
    // The other mesh holds one triangle and a vertex of no face right beside the sampled point.
    const Pt pts[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {10, 10, 0}};
    const CPt3D<int> tri[1] = {{0, 1, 2}};
    CMesh<float> other;
    ASSERT_TRUE(other.SetMesh(pts, 4, tri, 1));
    ASSERT_EQ(other.VertexCount(), 4);
    // Its first corner is 1 above the unused vertex but about 13.5 from the triangle, so a search
    // that counted the loose vertex would come out far too small.
    const CMesh<float> probe = Build({10, 10, 1, 11, 10, 1, 10, 11, 1});
    std::vector<double> dist, dist2;
    probe.DistToMesh(other, 1, &dist, &dist2);
    ASSERT_EQ(dist.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(dist[i], DistPtPy(probe.vertices[i].pos, pts, 3));
}

TEST(MeshNormal, BoundingShapesSeenFromAbove)
{
    const CMesh<float> box = Build(MeshFixtures::Box(0, 0, 0, 4, 2, 1));
    CPt2D<double> centre;
    CSize2D<double> size;
    double angle = 9, radius = 0;
    ASSERT_TRUE(box.MinBoundingBoxXY(&centre, &size, &angle));
    EXPECT_NEAR(centre.x, 2, 1e-9);
    EXPECT_NEAR(centre.y, 1, 1e-9);
    EXPECT_NEAR(size.width, 4, 1e-9);
    EXPECT_NEAR(size.height, 2, 1e-9);
    ASSERT_TRUE(box.MinBoundingCircleXY(&centre, &radius));
    EXPECT_NEAR(centre.x, 2, 1e-9);
    EXPECT_NEAR(centre.y, 1, 1e-9);
    // The circle passes through the corners of the 4 x 2 outline: half its diagonal is sqrt(2^2 +
    // 1^2).
    EXPECT_NEAR(radius, std::sqrt(5.0), 1e-9);
    // An empty mesh has no outline, which is reported as false.
    EXPECT_FALSE(CMesh<float>().MinBoundingBoxXY(&centre, &size, &angle));
}
