#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "Mesh/Geom3D.h"
#include "Mesh/MeshFixtures.h"
#include "Mesh/TriMesh.h"
#include "MeshImage/Imprint.h"
#include "Scene/MeshCheck.h"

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
        if (e.IsOpen()) return false;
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
        EXPECT_GT(NormalVector(frame.Corner(f, 0), frame.Corner(f, 1), frame.Corner(f, 2)).z, 0);
        area += NormalVector(frame.Corner(f, 0), frame.Corner(f, 1), frame.Corner(f, 2)).Norm() / 2;
    }
    EXPECT_NEAR(area, 100 * 100 - 98 * 98, 1e-3);
}

TEST(Imprint, CoplanarFacesOutsideTheChosenFaceAreKept)
{
    // Two separate squares of one plane: the larger takes the pits, the smaller stays as it was.
    std::vector<float> t;
    auto square = [&t](float x0, float y0, float side) {
        const float x1 = x0 + side, y1 = y0 + side;
        t.insert(t.end(), {x0, y0, 0, x1, y0, 0, x1, y1, 0, x0, y0, 0, x1, y1, 0, x0, y1, 0});
    };
    square(20, 0, 2);
    square(0, 0, 10);
    CMesh<float> m = Build(t);
    const char raster[2] = {1, 1};
    ASSERT_TRUE(Imprint(&m, raster, 2, 1));
    int small = 0, pitApexes = 0;
    for (const auto& f : m.faces) {
        bool inSmall = true;
        for (int k = 0; k < 3; ++k) inSmall = inSmall && m.Corner(f, k).x >= 20;
        small += inSmall;
    }
    for (const auto& v : m.vertices) pitApexes += v.pos.z < -1e-3f;
    EXPECT_EQ(small, 2);
    EXPECT_EQ(pitApexes, 2);
}

namespace {

CMesh<double> BuildDouble(const std::vector<float>& t, const std::vector<SColor>* colors = nullptr)
{
    const std::vector<double> values(t.begin(), t.end());
    CMesh<double> m;
    EXPECT_TRUE(m.SetMesh(values.data(), int(values.size()), colors ? colors->data() : nullptr));
    return m;
}

// The two triangles of the square [x0, x0 + side] x [y0, y0 + side] in the plane z = 0.
template <class T>
void Square(std::vector<T>* t, T x0, T y0, T side)
{
    const T x1 = x0 + side, y1 = y0 + side;
    t->insert(t->end(), {x0, y0, 0, x1, y0, 0, x1, y1, 0, x0, y0, 0, x1, y1, 0, x0, y1, 0});
}

}  // namespace

TEST(Imprint, DoubleMeshGivesTheFloatResultUpToRounding)
{
    const std::vector<float> cube = MeshFixtures::Box(0, 0, 0, 10, 10, 10);
    std::vector<SColor> cubeColors;
    for (size_t i = 0; i < cube.size(); i += 3)
        cubeColors.push_back(SColor((unsigned char)(cube[i] * 10), (unsigned char)(cube[i + 1] * 10),
                                    (unsigned char)(cube[i + 2] * 10)));
    std::vector<float> frame;
    {
        const Pt o[4] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
        const Pt h[4] = {{1, 1, 0}, {99, 1, 0}, {99, 99, 0}, {1, 99, 0}};
        for (int k = 0; k < 4; ++k) {
            const int n = (k + 1) % 4;
            for (const Pt* p : {&o[k], &o[n], &h[n], &o[k], &h[n], &h[k]}) frame.insert(frame.end(), {p->x, p->y, p->z});
        }
    }
    std::vector<float> twoSquares;
    Square(&twoSquares, 20.0f, 0.0f, 2.0f);
    Square(&twoSquares, 0.0f, 0.0f, 10.0f);
    const char row[3] = {1, 1, 1}, one[1] = {1};
    // An L of set pixels: a half turn or a transposition of the picture shows in the pits.
    const char ell[6] = {1, 0, 0, 1, 1, 1};

    struct Case { const char* name; std::vector<float> t; const std::vector<SColor>* colors; const char* raster; int w, h; };
    const Case cases[] = {
        {"cube", cube, nullptr, row, 3, 1},
        {"cube, L turned by a half turn", cube, nullptr, ell, 3, 2},
        {"slab along x", MeshFixtures::Box(0, 0, 0, 40, 10, 1), nullptr, ell, 3, 2},
        {"slab along y, picture laid across", MeshFixtures::Box(0, 0, 0, 10, 40, 1), nullptr, ell, 3, 2},
        {"coloured cube", cube, &cubeColors, row, 2, 1},
        {"frame too narrow for the picture", frame, nullptr, one, 1, 1},
        {"coplanar squares", twoSquares, nullptr, row, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMesh<float> single = Build(c.t, c.colors);
        CMesh<double> wide = BuildDouble(c.t, c.colors);
        ASSERT_TRUE(Imprint(&single, c.raster, c.w, c.h));
        ASSERT_TRUE(Imprint(&wide, c.raster, c.w, c.h));
        ASSERT_EQ(wide.VertexCount(), single.VertexCount());
        ASSERT_EQ(wide.FaceCount(), single.FaceCount());
        EXPECT_EQ(wide.HasColor(), single.HasColor());
        EXPECT_NEAR(wide.Volume(), single.Volume(), 1e-3);
        // Every vertex of the double mesh has its float twin, colour included.
        for (const auto& v : wide.vertices) {
            const auto* twin = &single.vertices[0];
            double best = 1e30;
            for (const auto& s : single.vertices) {
                const double d = Distance(v.pos, CPt3D<double>(s.pos.x, s.pos.y, s.pos.z));
                if (d < best) best = d, twin = &s;
            }
            ASSERT_LT(best, 1e-4) << v.pos.x << " " << v.pos.y << " " << v.pos.z;
            EXPECT_EQ(v.color.r, twin->color.r);
            EXPECT_EQ(v.color.g, twin->color.g);
            EXPECT_EQ(v.color.b, twin->color.b);
        }
    }
}

TEST(Imprint, DoublePitsArePyramidsToDoublePrecision)
{
    CMesh<double> cube = BuildDouble(MeshFixtures::Box(0, 0, 0, 10, 10, 10));
    const char raster[3] = {1, 1, 1};
    ASSERT_TRUE(Imprint(&cube, raster, 3, 1));
    for (const auto& e : cube.edges) ASSERT_FALSE(e.IsOpen());
    std::vector<CPt3D<double>> apex;
    for (const auto& v : cube.vertices)
        if (v.pos.x > 1e-9 && v.pos.x < 10 - 1e-9 && v.pos.y > 1e-9 && v.pos.y < 10 - 1e-9 && v.pos.z > 1e-9 &&
            v.pos.z < 10 - 1e-9)
            apex.push_back(v.pos);
    ASSERT_EQ(apex.size(), 3u);
    // Each pit takes away a pyramid of side 2d and height d, to within double rounding (a pit
    // corner rounded to float would miss by about 1e-6).
    const double d = apex[0].x;
    for (const CPt3D<double>& a : apex) EXPECT_NEAR(a.x, d, 1e-12);
    EXPECT_NEAR(cube.Volume(), 1000 - 3 * (4.0 * d * d * d / 3), 1e-9);
}

TEST(Imprint, DoubleMeshKeepsTheSinglePrecisionCoplanarityBound)
{
    // A square with a small triangle tilted against it whose normal has the dot product c with
    // the square's: the triangle is dropped with the face only when c reaches the
    // single-precision 0.999 (0.9990000128746033), not the double 0.999.
    struct Case { double c; bool kept; };
    for (const Case& k : {Case{0.99900001, true}, Case{0.99901, false}}) {
        SCOPED_TRACE(k.c);
        std::vector<double> t;
        Square(&t, 0.0, 0.0, 10.0);
        const double c = k.c, s = std::sqrt(1 - c * c);
        // Corners C - u - v, C + u - v and C + 2v around the centroid C = (2, 2, 0), with
        // u = (0.5, 0, 0) and v = 0.5 (0, c, s) in the tilted plane.
        const CPt3D<double> tip(2, 2 + c, s);
        t.insert(t.end(), {1.5, 2 - 0.5 * c, -0.5 * s, 2.5, 2 - 0.5 * c, -0.5 * s, tip.x, tip.y, tip.z});
        CMesh<double> m;
        ASSERT_TRUE(m.SetMesh(t.data(), int(t.size()), nullptr));
        const char one[1] = {1};
        ASSERT_TRUE(Imprint(&m, one, 1, 1));
        bool tipFound = false;
        for (const auto& v : m.vertices) tipFound = tipFound || v.pos == tip;
        EXPECT_EQ(tipFound, k.kept);
    }
}

TEST(Imprint, DoubleMeshRefusesWhatItCannotImprint)
{
    const CMesh<double> original = BuildDouble(MeshFixtures::Box(0, 0, 0, 10, 10, 10));
    const char blank[6] = {0, 0, 0, -5, 0, 0};
    const char one[1] = {1};
    struct Case { const char* raster; int w, h; };
    for (const Case& c : {Case{blank, 3, 2}, Case{nullptr, 3, 2}, Case{one, 0, 1}, Case{one, 1, -1}}) {
        CMesh<double> m = original;
        EXPECT_FALSE(Imprint(&m, c.raster, c.w, c.h));
        ASSERT_EQ(m.VertexCount(), original.VertexCount());
        ASSERT_EQ(m.FaceCount(), original.FaceCount());
        for (size_t i = 0; i < m.vertices.size(); ++i) EXPECT_EQ(m.vertices[i].pos, original.vertices[i].pos);
    }
    CMesh<double> empty;
    EXPECT_FALSE(Imprint(&empty, one, 1, 1));
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(Imprint, FaceBoundaryKeepsTheVerticesItsNeighboursUse)
{
    // A 40 x 20 x 2 slab whose side y = 0 is two quads meeting at x = 15 (and 25 on y = 20):
    // the top and bottom faces have those points on their long sides. The region of the largest
    // face leaves such straight-run points out, and the re-triangulated face must take them
    // back, or the sides meet it in T-junctions and the part is open.
    auto quad = [](std::vector<float>* t, Pt a, Pt b, Pt c, Pt d) {
        for (const Pt& p : {a, b, c, a, c, d}) t->insert(t->end(), {p.x, p.y, p.z});
    };
    std::vector<float> t;
    const float W = 40, H = 20, Z = 2;
    for (float z : {0.0f, Z}) {
        const bool top = z > 0;
        // The face as a fan around (15, 0) and (25, 20), wound outward.
        const Pt a(0, 0, z), m(15, 0, z), b(W, 0, z), c(W, H, z), n(25, H, z), d(0, H, z);
        if (top) {
            quad(&t, a, m, n, d);
            quad(&t, m, b, c, n);
        } else {
            quad(&t, a, d, n, m);
            quad(&t, m, n, c, b);
        }
    }
    quad(&t, Pt(0, 0, 0), Pt(15, 0, 0), Pt(15, 0, Z), Pt(0, 0, Z));
    quad(&t, Pt(15, 0, 0), Pt(W, 0, 0), Pt(W, 0, Z), Pt(15, 0, Z));
    quad(&t, Pt(W, H, 0), Pt(25, H, 0), Pt(25, H, Z), Pt(W, H, Z));
    quad(&t, Pt(25, H, 0), Pt(0, H, 0), Pt(0, H, Z), Pt(25, H, Z));
    quad(&t, Pt(0, 0, 0), Pt(0, 0, Z), Pt(0, H, Z), Pt(0, H, 0));
    quad(&t, Pt(W, 0, 0), Pt(W, H, 0), Pt(W, H, Z), Pt(W, 0, Z));
    CMesh<float> slab = Build(t);
    ASSERT_TRUE(Closed(slab));
    const char raster[3] = {1, 1, 1};
    ASSERT_TRUE(Imprint(&slab, raster, 3, 1));
    EXPECT_TRUE(Closed(slab));
    EXPECT_EQ(Inside(slab, CCube<float>(0, 0, 0, W, H, Z)).size(), 3u);
    EXPECT_NEAR(std::fabs(slab.Volume()), W * H * Z, W * H * Z * 0.01);
}

TEST(Imprint, FaceBoundaryKeepsNearlyStraightCornersItsNeighboursUse)
{
    // As above, but the corners where the side quads meet lie a little off the straight side
    // (inward or outward of the slab): far more than a millionth of the slab off it, yet a turn
    // well under the 0.1 degree that face export passes over. The plane cuts of the module
    // export leave such corners; the imprinted face must still end where its neighbours do.
    auto quad = [](std::vector<float>* t, Pt a, Pt b, Pt c, Pt d) {
        for (const Pt& p : {a, b, c, a, c, d}) t->insert(t->end(), {p.x, p.y, p.z});
    };
    const float W = 40, H = 20, Z = 2;
    for (float off : {0.005f, -0.005f}) {
        SCOPED_TRACE(off);
        std::vector<float> t;
        for (float z : {0.0f, Z}) {
            const Pt a(0, 0, z), m(15, off, z), b(W, 0, z), c(W, H, z), n(25, H - off, z), d(0, H, z);
            if (z > 0) {
                quad(&t, a, m, n, d);
                quad(&t, m, b, c, n);
            } else {
                quad(&t, a, d, n, m);
                quad(&t, m, n, c, b);
            }
        }
        quad(&t, Pt(0, 0, 0), Pt(15, off, 0), Pt(15, off, Z), Pt(0, 0, Z));
        quad(&t, Pt(15, off, 0), Pt(W, 0, 0), Pt(W, 0, Z), Pt(15, off, Z));
        quad(&t, Pt(W, H, 0), Pt(25, H - off, 0), Pt(25, H - off, Z), Pt(W, H, Z));
        quad(&t, Pt(25, H - off, 0), Pt(0, H, 0), Pt(0, H, Z), Pt(25, H - off, Z));
        quad(&t, Pt(0, 0, 0), Pt(0, 0, Z), Pt(0, H, Z), Pt(0, H, 0));
        quad(&t, Pt(W, 0, 0), Pt(W, H, 0), Pt(W, H, Z), Pt(W, 0, Z));
        ASSERT_TRUE(scene_test::EdgesSharedTwice(t));
        const double before = scene_test::SignedVolume6(t) / 6;
        CMesh<float> slab = Build(t);
        const char raster[3] = {1, 1, 1};
        ASSERT_TRUE(Imprint(&slab, raster, 3, 1));
        std::vector<float> after;
        slab.GetCoord(&after, nullptr);
        EXPECT_TRUE(scene_test::EdgesSharedTwice(after));
        EXPECT_EQ(Inside(slab, CCube<float>(0, std::max(0.0f, off), 0, W, H - std::max(0.0f, off), Z)).size(), 3u);
        // Three pits, each a small share of the slab, are taken out of it.
        EXPECT_GT(scene_test::SignedVolume6(after) / 6, 0.9 * before);
        EXPECT_LT(scene_test::SignedVolume6(after) / 6, before);
    }
}
