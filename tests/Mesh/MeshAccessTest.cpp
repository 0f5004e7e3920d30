/*
 * Checks how a mesh is measured, moved and copied in and out, against small shapes whose answers
 * follow by hand. The shapes come in as nine floats per triangle, and the mesh joins equal corners
 * into shared vertices linked by faces and edge records. The tests then change that mesh and read
 * it back through its box, its volume and its raw arrays, so a change that updates one of these
 * and forgets another shows up. Steps within a test build on each other, since one mesh is often
 * reused for several calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Mesh/TriMesh.h"
#include "MeshFixtures.h"

using namespace QOR;

namespace {

// The matrix is stored row by row, so m[0] to m[2] make the new x. A column-wise reading would
// apply the inverse rotation.
CPt3D<float> Apply(const float* m, const CPt3D<float>& p)
{
    return CPt3D<float>(m[0] * p.x + m[1] * p.y + m[2] * p.z, m[3] * p.x + m[4] * p.y + m[5] * p.z,
                        m[6] * p.x + m[7] * p.y + m[8] * p.z);
}

void ExpectNear(const CPt3D<float>& a, const CPt3D<float>& b, float tol = 1e-6f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

TEST(MeshAccess, RotationMatrices)
{
    float m[9];
    RotationMat<float>(0, 0, 0, m);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], identity[i]);
    RotationMat<float>(0, 0, M_PI / 2, m);
    ExpectNear(Apply(m, CPt3D<float>(1, 0, 0)), CPt3D<float>(0, 1, 0));
    // The order of the turns matters here: the z turn takes (1, 0, 0) to (0, 1, 0), then the x
    // turn takes that to (0, 0, 1). With the x turn first the point would stay on its axis and end
    // at (0, 1, 0).
    RotationMat<float>(M_PI / 2, 0, M_PI / 2, m);
    ExpectNear(Apply(m, CPt3D<float>(1, 0, 0)), CPt3D<float>(0, 0, 1));
    double d[9];
    RotationMat<double>(0.3, 0, 0, d);   // one angle: exactly that factor
    EXPECT_EQ(d[4], std::cos(0.3));
    EXPECT_EQ(d[5], -std::sin(0.3));
    EXPECT_EQ(d[0], 1.0);
}

TEST(MeshAccess, VolumesAndDistances)
{
    const CPt3D<float> o(0, 0, 0), x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    EXPECT_DOUBLE_EQ(Volume(o, x, y, z), 1.0 / 6);
    // Swapping two corners flips the sign, so the free Volume is a signed measure.
    EXPECT_DOUBLE_EQ(Volume(o, x, z, y), -1.0 / 6);
    EXPECT_DOUBLE_EQ(Volume(CPt3D<int>(0, 0, 0), CPt3D<int>(1, 0, 0), CPt3D<int>(0, 1, 0), CPt3D<int>(0, 0, 1)), 1.0 / 6);
    EXPECT_DOUBLE_EQ(Distance(CPt3D<float>(1, 2, 3), CPt3D<float>(4, 6, 3)), 5.0);

    // Unlike the four-point Volume, the mesh gives +1 for the cube in either winding.
    for (bool reversed : {false, true}) {
        std::vector<float> cube = MeshFixtures::Box(0, 0, 0, 1, 1, 1);
        if (reversed) cube = MeshFixtures::Reversed(cube);
        CMesh<float> m(cube.data(), int(cube.size()));
        EXPECT_NEAR(m.Volume(), 1.0, 1e-6);
    }
    CMesh<float> empty;
    EXPECT_EQ(empty.Volume(), 0.0);
    const std::vector<float> torus = MeshFixtures::Torus(64, 32);
    CMesh<float> t(torus.data(), int(torus.size()));
    // The exact torus volume is 2 pi^2 R r^2, with R = 3 and r = 1 about 59.2.
    EXPECT_NEAR(t.Volume(), 2 * M_PI * M_PI * 3 * 1, 0.5);   // a fine polyhedron is a little smaller
}

TEST(MeshAccess, RotateReverseAndMove)
{
    const std::vector<float> cube = MeshFixtures::Box(0, 0, 0, 1, 1, 1);
    CMesh<float> m(cube.data(), int(cube.size()));
    // The turn is about the middle of the box: the centre stays at (0.5, 0.5), while the unit
    // square's diagonal now spans x and y, giving sqrt(2). A turn about the origin would move the
    // centre to x = 0.
    m.Rotate(0, 0, M_PI / 4);
    const CCube<float> b = m.BoundingCube();
    EXPECT_NEAR((b.x0 + b.x1) / 2, 0.5, 1e-6);
    EXPECT_NEAR((b.y0 + b.y1) / 2, 0.5, 1e-6);
    EXPECT_NEAR(b.Width(), std::sqrt(2.0), 1e-5);
    EXPECT_NEAR(b.Height(), std::sqrt(2.0), 1e-5);
    EXPECT_NEAR(b.Depth(), 1, 1e-6);

    CMesh<float> r(cube.data(), int(cube.size()));
    const CMesh<float> original(r);
    r.Reverse();
    EXPECT_FALSE(r.normalOutward);
    EXPECT_FALSE(r.IsNormalOutward());
    // Side k of a face must run from corner k to corner k + 1, wrapping from 2 to 0. Reversing the
    // corners without reordering the edge indices would break this.
    for (size_t f = 0; f < r.faces.size(); ++f)
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(r.edges[r.faces[f].edge[k]].From(r.faces), r.faces[f].vtx[k]);
            EXPECT_EQ(r.edges[r.faces[f].edge[k]].To(r.faces), r.faces[f].vtx[(k + 1) % 3]);
            // The record names its face and side, and its twin still faces it.
            const auto& e = r.edges[r.faces[f].edge[k]];
            EXPECT_EQ(e.Face(), f);
            EXPECT_EQ(e.Side(), uint32_t(k));
            ASSERT_FALSE(e.IsOpen());
            const auto& adj = r.faces[e.adjFace];
            // The search stops at side 2 without testing it; the checks on the twin below then
            // confirm that it was the right one.
            int t = 0;
            while (t < 2 && !r.edges[adj.edge[t]].SameEnds(r.faces, e)) ++t;
            const auto& twin = r.edges[adj.edge[t]];
            EXPECT_EQ(twin.adjFace, f);
            EXPECT_EQ(twin.From(r.faces), e.To(r.faces));
        }
    r.Reverse();
    EXPECT_TRUE(r.normalOutward);
    for (size_t f = 0; f < r.faces.size(); ++f)
        for (int k = 0; k < 3; ++k) {
            // Two reversals must restore the exact corner and edge order, not merely an equivalent
            // rotation of each face.
            EXPECT_EQ(r.faces[f].vtx[k], original.faces[f].vtx[k]);
            EXPECT_EQ(r.faces[f].edge[k], original.faces[f].edge[k]);
        }

    // Loads the cube afresh, because m still holds the rotated one.
    m.SetMesh(cube.data(), int(cube.size()), nullptr);
    m.Offset(CPt3D<float>(1, 2, 3));
    EXPECT_EQ(m.BoundingCube(), CCube<float>(1, 2, 3, 2, 3, 4));
    EXPECT_EQ(m.vertices[0].pos, CPt3D<float>(1, 2, 3));
    // Scaling is about the origin, so the near corner moves too: (1, 2, 3) becomes (2, 4, 6).
    m.Rescale(2);
    EXPECT_EQ(m.BoundingCube(), CCube<float>(2, 4, 6, 4, 6, 8));
    EXPECT_TRUE(m.normalOutward);
}

TEST(MeshAccess, ArraysOutAndIn)
{
    // Two triangles sharing a side: six corners, but four distinct vertices.
    const float tri[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    CMesh<float> m(tri, 18);
    std::vector<float> xyz;
    // Five stale entries, so that an empty result proves the array was cleared.
    std::vector<SColor> colors(5);
    EXPECT_EQ(m.GetCoord(&xyz, &colors), 18);
    EXPECT_EQ(xyz, std::vector<float>(tri, tri + 18));
    EXPECT_TRUE(colors.empty());   // the mesh has no colours
    std::vector<CPt3D<float>> pts;
    EXPECT_EQ(m.GetVtx(&pts), 4);
    EXPECT_EQ(pts[3], CPt3D<float>(1, 1, 0));
    EXPECT_EQ(m.GetTriVtx(&pts), 6);
    EXPECT_EQ(pts[4], CPt3D<float>(1, 1, 0));

    std::vector<CPt3D<float>> moved = {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}, {1, 1, 5}};
    m.SetVtx(moved.data(), 3);   // too few: nothing changes
    EXPECT_EQ(m.BoundingCube(), CCube<float>(0, 0, 0, 1, 1, 0));
    m.SetVtx(moved.data(), 4);
    EXPECT_EQ(m.BoundingCube(), CCube<float>(0, 0, 5, 1, 1, 5));
    const SColor cols[] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}};
    m.SetVtxColor(cols, 3);
    EXPECT_FALSE(m.HasColor());
    m.SetVtxColor(cols, 4);
    EXPECT_TRUE(m.HasColor());
    EXPECT_EQ(m.GetCoord(&xyz, &colors), 18);
    ASSERT_EQ(colors.size(), 6u);
    // Colours come out per corner: the third corner of the first triangle is vertex 2.
    EXPECT_EQ(colors[2], SColor(3, 3, 3));

    CMesh<float> empty;
    EXPECT_EQ(empty.GetCoord(&xyz, &colors), 0);
    EXPECT_TRUE(xyz.empty());

    // A per-vertex value along an edge.
    const auto& e = m.edges[0];
    // One value per vertex, indexed like m.vertices.
    std::vector<double> quality = {1, 3, 5, 7};
    const size_t a = e.From(m.faces), b = e.To(m.faces);
    const CPt3D<float>& pa = m.vertices[a].pos;
    const CPt3D<float>& pb = m.vertices[b].pos;
    EXPECT_DOUBLE_EQ(e.GetQualAt(m, quality, pa), quality[a]);
    const CPt3D<float> mid((pa.x + pb.x) / 2, (pa.y + pb.y) / 2, (pa.z + pb.z) / 2);
    EXPECT_DOUBLE_EQ(e.GetQualAt(m, quality, mid), (quality[a] + quality[b]) / 2);
}
