#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "Mesh/MeshFixtures.h"
#include "Mesh/TriMesh.h"
#include "MeshImage/Imprint.h"

using namespace QOR;
using Pt = CPt3D<float>;

namespace {

CMesh<float> Build(const std::vector<float>& t, const std::vector<SColor>* colors = nullptr)
{
    CMesh<float> m;
    EXPECT_TRUE(m.SetMesh(t.data(), int(t.size()), colors ? colors->data() : nullptr));
    return m;
}

bool Closed(const CMesh<float>& m)
{
    for (const auto& e : m.edges)
        if (!e.adjFace) return false;
    return !m.edges.empty();
}

// The vertices deeper than 0.001 inside the box: the apexes of the pits (their corners lie in
// the face up to rounding).
std::vector<Pt> Inside(const CMesh<float>& m, const CCube<float>& b)
{
    const float e = 0.001f;
    std::vector<Pt> in;
    for (const auto& v : m.vertices) {
        const Pt& p = v.pos;
        if (p.x > b.x0 + e && p.x < b.x1 - e && p.y > b.y0 + e && p.y < b.y1 - e && p.z > b.z0 + e && p.z < b.z1 - e)
            in.push_back(p);
    }
    return in;
}

// How many of the three coordinates are the same for all points.
int SharedAxes(const std::vector<Pt>& pts)
{
    int shared = 0;
    for (int axis = 0; axis < 3; ++axis) {
        bool same = true;
        for (const Pt& p : pts) {
            const float a = axis == 0 ? p.x : (axis == 1 ? p.y : p.z);
            const float b = axis == 0 ? pts[0].x : (axis == 1 ? pts[0].y : pts[0].z);
            same = same && std::fabs(a - b) < 1e-4f;
        }
        shared += same;
    }
    return shared;
}

}  // namespace

TEST(Imprint, CubeFaceGetsOnePyramidPitPerSetPixel)
{
    CMesh<float> cube = Build(MeshFixtures::Box(0, 0, 0, 10, 10, 10));
    const char raster[3] = {1, 1, 1};
    ASSERT_TRUE(Imprint(&cube, raster, 3, 1));
    EXPECT_TRUE(Closed(cube));
    const std::vector<Pt> apex = Inside(cube, CCube<float>(0, 0, 0, 10, 10, 10));
    ASSERT_EQ(apex.size(), 3u);
    // The pits lie in a row on the first face of the cube (x = 0), all at one depth d, and each
    // removes a pyramid of side 2d and height d.
    EXPECT_EQ(SharedAxes(apex), 2);
    const float d = apex[0].x;
    EXPECT_GT(d, 0.0f);
    for (const Pt& a : apex) EXPECT_NEAR(a.x, d, 1e-5);
    EXPECT_NEAR(std::fabs(cube.Volume()), 1000 - 3 * (4.0 * d * d * d / 3), 1e-2);
    // 8 cube corners, 3 x 4 pit corners and 3 apexes.
    EXPECT_EQ(cube.VertexCount(), 8 + 12 + 3);
}

TEST(Imprint, PictureIsLaidAlongTheLongSideOfTheFace)
{
    // A flat slab: its top and bottom faces are the largest; the row of three pits follows the
    // slab's long side, whether that runs along x (the picture as it is) or y (laid across).
    struct Case { CCube<float> box; int alongAxis; };
    for (const Case& c : {Case{CCube<float>(0, 0, 0, 40, 10, 1), 0}, Case{CCube<float>(0, 0, 0, 10, 40, 1), 1}}) {
        SCOPED_TRACE(c.alongAxis);
        const CCube<float>& b = c.box;
        CMesh<float> slab = Build(MeshFixtures::Box(b.x0, b.y0, b.z0, b.x1, b.y1, b.z1));
        const char raster[3] = {1, 1, 1};
        ASSERT_TRUE(Imprint(&slab, raster, 3, 1));
        EXPECT_TRUE(Closed(slab));
        const std::vector<Pt> apex = Inside(slab, b);
        ASSERT_EQ(apex.size(), 3u);
        std::set<float> along;
        for (const Pt& a : apex) along.insert(c.alongAxis == 0 ? a.x : a.y);
        EXPECT_EQ(along.size(), 3u);
        EXPECT_EQ(SharedAxes(apex), 2);
    }
}

TEST(Imprint, ColouredMeshGivesNewPointsTheNearestOldColour)
{
    const std::vector<float> t = MeshFixtures::Box(0, 0, 0, 10, 10, 10);
    std::vector<SColor> colors;
    for (size_t i = 0; i < t.size(); i += 3)
        colors.push_back(SColor((unsigned char)(t[i] * 10), (unsigned char)(t[i + 1] * 10), (unsigned char)(t[i + 2] * 10)));
    CMesh<float> cube = Build(t, &colors);
    const char raster[2] = {1, 1};
    ASSERT_TRUE(Imprint(&cube, raster, 2, 1));
    ASSERT_TRUE(cube.HasColor());
    for (const auto& v : cube.vertices) {
        // The colour of the cube corner nearest to the vertex.
        const Pt& p = v.pos;
        const SColor expect((unsigned char)(p.x < 5 ? 0 : 100), (unsigned char)(p.y < 5 ? 0 : 100),
                            (unsigned char)(p.z < 5 ? 0 : 100));
        EXPECT_EQ(v.color.r, expect.r);
        EXPECT_EQ(v.color.g, expect.g);
        EXPECT_EQ(v.color.b, expect.b);
    }
}

TEST(Imprint, NothingToImprintLeavesTheMeshAlone)
{
    const CMesh<float> original = Build(MeshFixtures::Box(0, 0, 0, 10, 10, 10));
    const char blank[6] = {0, 0, 0, -5, 0, 0};
    const char one[1] = {1};
    struct Case { const char* raster; int w, h; };
    for (const Case& c : {Case{blank, 3, 2}, Case{nullptr, 3, 2}, Case{one, 0, 1}, Case{one, 1, -1}}) {
        CMesh<float> m = original;
        EXPECT_FALSE(Imprint(&m, c.raster, c.w, c.h));
        ASSERT_EQ(m.VertexCount(), original.VertexCount());
        ASSERT_EQ(m.FaceCount(), original.FaceCount());
        for (size_t i = 0; i < m.vertices.size(); ++i) EXPECT_EQ(m.vertices[i].pos, original.vertices[i].pos);
    }
    CMesh<float> empty;
    EXPECT_FALSE(Imprint(&empty, one, 1, 1));
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(Imprint, PictureThatFitsOnNoGridOnlyRetriangulatesTheFace)
{
    // A square frame 1 wide around a 98 x 98 hole, as 8 triangles: its band is too narrow for
    // the picture at any grid size.
    const Pt o[4] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
    const Pt h[4] = {{1, 1, 0}, {99, 1, 0}, {99, 99, 0}, {1, 99, 0}};
    std::vector<float> t;
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        for (const Pt* p : {&o[k], &o[n], &h[n], &o[k], &h[n], &h[k]}) t.insert(t.end(), {p->x, p->y, p->z});
    }
    CMesh<float> frame = Build(t);
    const char one[1] = {1};
    ASSERT_TRUE(Imprint(&frame, one, 1, 1));
    EXPECT_EQ(frame.VertexCount(), 8);
    double area = 0;
    for (const auto& f : frame.faces) {
        EXPECT_GT(NormalVector(f.vtx[0]->pos, f.vtx[1]->pos, f.vtx[2]->pos).z, 0);
        area += NormalVector(f.vtx[0]->pos, f.vtx[1]->pos, f.vtx[2]->pos).Norm() / 2;
    }
    EXPECT_NEAR(area, 100 * 100 - 98 * 98, 1e-3);
}
