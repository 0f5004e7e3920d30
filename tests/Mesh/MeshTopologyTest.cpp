/*
 * Builds meshes from triangle soups, indexed lists and ready-made parts, then checks that
 * vertices, faces and edge records agree. The parts refer to each other by index: a face names
 * three vertices and three edge records, a record leads back to its face and side and to the face
 * it is paired with. CheckTopology follows these links both ways and returns the number of
 * unpaired records, which tests compare with a count known beforehand or use in Euler's formula.
 * Builds by another route or on more threads are compared with a reference mesh. The thread
 * maximum is held outside the mesh, so it has to be set before the build it is meant for.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

#include "Foundation/AddressLimit.h"
#include "Foundation/Parallel.h"
#include "Mesh/TriMesh.h"
#include "MeshFixtures.h"

using namespace QOR;
using Mesh = CMesh<float>;

namespace {

// Every structural invariant of a built mesh; returns the number of open records.
template <class T>
int CheckTopology(const CMesh<T>& m)
{
        int open = 0;
    // Only neighbours are compared. In a list sorted by position that is enough to show that no
    // position occurs twice.
    for (size_t i = 1; i < m.vertices.size(); ++i) {
        EXPECT_FALSE(m.vertices[i].pos == m.vertices[i - 1].pos);
    }
    for (size_t fi = 0; fi < m.faces.size(); ++fi) {
        const auto& f = m.faces[fi];
        for (int k = 0; k < 3; ++k) {
            // The function returns a value, so the fatal ASSERT macros cannot be used here; the
            // continue below keeps a bad index from being followed after the failure is recorded.
            EXPECT_LT(f.edge[k], m.edges.size());
            if (f.edge[k] >= m.edges.size()) continue;
            const auto* e = &m.edges[f.edge[k]];
            // Side k runs from corner k to the next corner, wrapping at the end: side 2 goes from
            // vtx[2] back to vtx[0].
            EXPECT_EQ(e->From(m.faces), f.vtx[k]);
            EXPECT_EQ(e->To(m.faces), f.vtx[(k + 1) % 3]);
            EXPECT_EQ(e->Face(), fi);
            EXPECT_EQ(e->Side(), uint32_t(k));
            // Each corner's face list holds the face, in face order.
            const auto list = m.FacesOf(f.vtx[k]);
            EXPECT_NE(std::find(list.begin(), list.end(), uint32_t(fi)), list.end());
            EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
        }
    }
    for (size_t i = 0; i < m.edges.size(); ++i) {
        const auto& e = m.edges[i];
        // The order is tested as "the next record is not less than this one", so neighbours that
        // compare equal pass.
        if (i + 1 < m.edges.size()) {
            EXPECT_FALSE(m.CmpEdge(m.edges[i + 1], e));
        }
        // An open record has no partner, so the mutual checks below do not apply to it; it only
        // adds to the result.
        if (e.IsOpen()) {
            ++open;
            continue;
        }
        // The partner record is a neighbour and points back.
        const auto* partner = (i > 0 && m.edges[i - 1].SameEnds(m.faces, e) && m.edges[i - 1].Face() == e.adjFace) ? &m.edges[i - 1]
                                                                                                  : &m.edges[i + 1];
        // Partners sit side by side in edge order, so the record before is taken if it has the
        // same ends and belongs to the named face, otherwise the one after. Both must name each
        // other: if this record belongs to face 4 and names face 9, the other belongs to face 9
        // and names face 4.
        EXPECT_TRUE(partner->SameEnds(m.faces, e));
        EXPECT_EQ(partner->Face(), e.adjFace);
        EXPECT_EQ(partner->adjFace, e.Face());
    }
    // Each face was found above in the lists of its three corners. A total of exactly three
    // entries per face therefore leaves no room for duplicates or leftovers of dropped faces.
    size_t listed = 0;
    for (size_t v = 0; v < m.vertices.size(); ++v) listed += m.FacesOf(v).size();
    EXPECT_EQ(listed, 3 * m.faces.size());
    return open;
}

// Twin records of a consistently oriented surface run in opposite directions.
template <class T>
bool ConsistentlyOriented(const CMesh<T>& m)
{
    // Records on the same two vertices are adjacent, so comparing neighbours is enough. Two faces
    // wound alike cross their shared side in opposite directions; an equal start vertex means that
    // one of them is flipped. Writing i + 1 < size also keeps an empty list from wrapping below
    // zero.
    for (size_t i = 0; i + 1 < m.edges.size(); ++i)
        if (!m.edges[i].IsOpen() && m.edges[i].SameEnds(m.faces, m.edges[i + 1]) &&
            m.edges[i].From(m.faces) == m.edges[i + 1].From(m.faces))
            return false;
    return true;
}

}  // namespace

// Reversing a solid must change only its orientation flag, while the Euler number and closedness
// stay as they were. The open sheet has no inside and is expected to report false.
TEST(MeshTopology, ClosedSolidsAndSheets)
{
    struct Case { const char* name; std::vector<float> tri; int euler; bool closed; bool outward; };
    const Case cases[] = {
        {"cube", MeshFixtures::Box(0, 0, 0, 1, 1, 1), 2, true, true},
        {"reversed cube", MeshFixtures::Reversed(MeshFixtures::Box(0, 0, 0, 1, 1, 1)), 2, true, false},
        {"tetrahedron", MeshFixtures::Tetrahedron(), 2, true, true},
        {"reversed tetrahedron", MeshFixtures::Reversed(MeshFixtures::Tetrahedron()), 2, true, false},
        {"torus", MeshFixtures::Torus(24, 12), 0, true, true},
        {"reversed torus", MeshFixtures::Reversed(MeshFixtures::Torus(24, 12)), 0, true, false},
        {"sheet", MeshFixtures::Sheet(4), 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh m;
        ASSERT_TRUE(m.SetMesh(c.tri.data(), int(c.tri.size()), nullptr));
        EXPECT_EQ(m.FaceCount(), int(c.tri.size() / 9));
        // Nine floats make a face and each face has three records, so there is one record per
        // three floats: 108 floats of the cube give 12 faces and 36 records.
        EXPECT_EQ(m.edges.size(), c.tri.size() / 3);
        const int open = CheckTopology(m);
        EXPECT_EQ(open == 0, c.closed);
        EXPECT_TRUE(ConsistentlyOriented(m));
        // A paired side has two records and an open side one, so adding the open ones again makes
        // each side count twice. For the cube (36 + 0) / 2 = 18 sides, and 8 - 18 + 12 = 2.
        const int undirected = (int(m.edges.size()) + open) / 2;
        EXPECT_EQ(m.VertexCount() - undirected + m.FaceCount(), c.euler);
        // The flag stored by the build and the value worked out on request must agree.
        EXPECT_EQ(m.normalOutward, c.outward);
        EXPECT_EQ(m.IsNormalOutward(), c.outward);
        // Sorted by z, then y, then x.
        for (int i = 1; i < m.VertexCount(); ++i) EXPECT_TRUE(m.vertices[i - 1].pos < m.vertices[i].pos);
    }
}

TEST(MeshTopology, FlatSquareAndBox)
{
    // Two triangles share the diagonal from (0, 0) to (1, 1). Its two records are paired and the
    // four outer sides stay open, which gives the 4 expected below.
    const float sq[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0};
    Mesh m;
    ASSERT_TRUE(m.SetMesh(sq, 18, nullptr));
    EXPECT_EQ(m.VertexCount(), 4);
    EXPECT_EQ(m.FaceCount(), 2);
    ASSERT_EQ(m.edges.size(), 6u);
    EXPECT_EQ(CheckTopology(m), 4);
    EXPECT_FALSE(m.normalOutward);
    // A flat mesh has a real bounding box of zero height, not an empty one.
    EXPECT_EQ(m.BoundingCube(), CCube<float>(0, 0, 0, 1, 1, 0));
    EXPECT_FALSE(m.HasColor());
    // Without a colour array the vertices are black and the mesh reports no colour.
    for (const auto& v : m.vertices) EXPECT_EQ(v.color, SColor(0, 0, 0));
}

TEST(MeshTopology, WeldsOnlyExactlyEqualCorners)
{
    const float eps = std::nextafter(1.0f, 2.0f);
    // Two triangles sharing an edge, one corner nudged by one unit in the last place.
    const float tri[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, eps, 0, 0, 1, 1, 0, 0, 1, 0};
    Mesh m;
    ASSERT_TRUE(m.SetMesh(tri, 18, nullptr));
    // Of the six corners only (0, 1, 0) occurs twice. The corners at x = 1 and x = eps stay apart,
    // so 5 remain; any welding tolerance would give 4.
    EXPECT_EQ(m.VertexCount(), 5);
    // -0 and +0 are the same position.
    const float signedZero[] = {-0.0f, 0, 0, 1, 0, 0, 0, 1, 0, 0.0f, 0, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_TRUE(m.SetMesh(signedZero, 18, nullptr));
    // Six corners hold (0, 0, 0) and (0, 1, 0) twice. Comparing bit patterns instead of values
    // would keep both zeros and give 5.
    EXPECT_EQ(m.VertexCount(), 4);
    // A triangle with two equal corners is dropped, one differing in the last place stays.
    const float degenerate[] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, eps, 0, 0, 0, 1, 0};
    ASSERT_TRUE(m.SetMesh(degenerate, 18, nullptr));
    EXPECT_EQ(m.FaceCount(), 1);
    EXPECT_EQ(m.edges.size(), 3u);
    EXPECT_EQ(m.VertexCount(), 4);   // the vertex of the dropped face stays, without faces
    CheckTopology(m);
}

TEST(MeshTopology, AveragesColoursOfWeldedCorners)
{
    const float tri[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1};
    const SColor col[] = {{10, 0, 0}, {1, 2, 3}, {4, 5, 6}, {11, 0, 0}, {4, 5, 8}, {7, 7, 7}};
    Mesh m;
    // Colours are given per corner, not per vertex: 18 floats are six corners and take six
    // colours.
    ASSERT_TRUE(m.SetMesh(tri, 18, col));
    EXPECT_TRUE(m.HasColor());
    ASSERT_EQ(m.VertexCount(), 4);
    EXPECT_EQ(m.vertices[0].color, SColor(11, 0, 0));   // (0, 0, 0): 10 and 11 give 11
    // Vertices are sorted by z, then y, then x, so (1, 0, 0) is vertex 1 and (0, 1, 0) is vertex
    // 2, although the input names them in the same order only by chance of the first triangle.
    EXPECT_EQ(m.vertices[2].color, SColor(4, 5, 7));    // (0, 1, 0): 6 and 8 give 7
    EXPECT_EQ(m.vertices[1].color, SColor(1, 2, 3));
}

TEST(MeshTopology, FinPairsTwoOfThreeRecords)
{
    // Three triangles share the side from (0, 0, 0) to (1, 0, 0). Pairing works two by two, so the
    // third record has to stay open rather than join the other two.
    const float tri[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Mesh m;
    ASSERT_TRUE(m.SetMesh(tri, 27, nullptr));
    int onSpine = 0, pairedOnSpine = 0;
    for (const auto& e : m.edges) {
        const CPt3D<float>& from = m.vertices[e.From(m.faces)].pos;
        const CPt3D<float>& to = m.vertices[e.To(m.faces)].pos;
        // Records may run either way along the spine, so both directions count as a match.
        const bool spine = (from == CPt3D<float>(0, 0, 0) && to == CPt3D<float>(1, 0, 0)) ||
                           (to == CPt3D<float>(0, 0, 0) && from == CPt3D<float>(1, 0, 0));
        onSpine += spine;
        pairedOnSpine += spine && !e.IsOpen();
    }
    EXPECT_EQ(onSpine, 3);
    EXPECT_EQ(pairedOnSpine, 2);
}

TEST(MeshTopology, FailuresLeaveTheMeshEmpty)
{
    // Both triangles repeat a corner, (0, 0, 0) in the first and (2, 2, 2) in the second, so no
    // face is left and the build must fail.
    const float allDegenerate[] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 2, 2, 2};
    Mesh m(MeshFixtures::Box(0, 0, 0, 1, 1, 1).data(), 108);
    // The mesh starts with faces and a connector count of 4, so the checks after the failed build
    // show that old contents are gone and the count is back at 1.
    m.SetConnector(CONNECTOR_CLAW_PLUG, SHAPE_CIRCLE, 2, 0.5, 3, 0.2f, 4);
    EXPECT_FALSE(m.SetMesh(allDegenerate, 18, nullptr));
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(m.edges.size(), 0u);
    EXPECT_EQ(m.connCount, 1);
    EXPECT_EQ(m.BoundingCube(), CCube<float>());
    EXPECT_FALSE(m.SetMesh(allDegenerate, 0, nullptr));
    EXPECT_FALSE(m.SetMesh(static_cast<const float*>(nullptr), 9, nullptr));
    // A corner with a NaN coordinate cannot be placed: its triangle is dropped.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> withNaN = MeshFixtures::Tetrahedron();
    const float bad[] = {5, 5, 5, nan, 6, 6, 7, 7, 7};
    withNaN.insert(withNaN.end(), bad, bad + 9);
    ASSERT_TRUE(m.SetMesh(withNaN.data(), int(withNaN.size()), nullptr));
    // The four faces of the tetrahedron survive, and the dropped triangle does not disturb the
    // orientation result.
    EXPECT_EQ(m.FaceCount(), 4);
    EXPECT_TRUE(m.normalOutward);
    CheckTopology(m);
}

TEST(MeshTopology, IndexedBuildKeepsOrderAndDropsBadTriples)
{
    const CPt3D<float> pts[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {9, 9, 9}};
    // The third triple uses index 5 with only five points, the fourth a negative index, the fifth
    // and the last repeat an index. The four that remain form a closed tetrahedron.
    const CPt3D<int> tri[] = {{0, 2, 1}, {0, 1, 3}, {0, 5, 2}, {0, -1, 2}, {1, 1, 2}, {0, 3, 2}, {1, 2, 3}, {2, 3, 3}};
    Mesh m;
    ASSERT_TRUE(m.SetMesh(pts, 5, tri, 8));
    EXPECT_EQ(m.VertexCount(), 5);
    EXPECT_EQ(m.FaceCount(), 4);
    EXPECT_EQ(m.vertices[4].pos, CPt3D<float>(9, 9, 9));
    // Point 4 is used by no face but keeps its place, so the caller's indices stay valid; its face
    // list is empty.
    EXPECT_TRUE(m.FacesOf(4).empty());
    EXPECT_EQ(CheckTopology(m), 0);
    EXPECT_TRUE(m.normalOutward);
    const CPt3D<int> none[] = {{0, 0, 1}};
    EXPECT_FALSE(m.SetMesh(pts, 5, none, 1));
    EXPECT_TRUE(m.IsEmpty());
}

TEST(MeshTopology, CopiesRepointAndMovesSwap)
{
    // The soup is a temporary that ends with this statement, so the mesh cannot go on using its
    // memory.
    Mesh a(MeshFixtures::Torus(8, 6).data(), int(MeshFixtures::Torus(8, 6).size()));
    a.SetConnector(CONNECTOR_TERRACE_HOLE, SHAPE_D, 1.5f, 2.5, 3.5f, 0.25f, 2);
    Mesh b(a);
    ASSERT_EQ(b.FaceCount(), a.FaceCount());
    EXPECT_EQ(CheckTopology(b), 0);
    EXPECT_EQ(b.connShape, SHAPE_D);
    EXPECT_EQ(b.connCount, 2);
    for (const auto& f : b.faces)
        for (int k = 0; k < 3; ++k) {
            EXPECT_LT(f.vtx[k], b.vertices.size());
            EXPECT_LT(f.edge[k], b.edges.size());
        }
    // The address is kept to show that the move hands over the face array itself instead of
    // copying it.
    const auto* facesBefore = b.faces.data();
    Mesh c(std::move(b));
    EXPECT_EQ(c.faces.data(), facesBefore);
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(CheckTopology(c), 0);
    Mesh d;
    d = c;
    // Assigning a mesh to itself must not clear the source before it is read.
    d = *&d;  // self-assignment, spelled so no compiler warns
    EXPECT_EQ(CheckTopology(d), 0);
    d = std::move(c);
    EXPECT_EQ(CheckTopology(d), 0);

    Mesh empty;
    empty.SetConnector(CONNECTOR_CLAW_DOWEL, SHAPE_TRIANGLE, 1, 1, 1, 1, 3);
    Mesh copy(empty);
    // Copying a mesh without faces gives a default connector, unlike the copy of the torus above,
    // which took over shape and count.
    EXPECT_EQ(copy.connCount, 1);
    EXPECT_EQ(copy.connType, CONNECTOR_NONE);
}

TEST(MeshTopology, DoubleInstanceMatchesFloat)
{
    const std::vector<float> t = MeshFixtures::Torus(10, 7);
    // Every float converts to double exactly, so welding and sorting must give the same vertices
    // in the same order, and exact comparison is right.
    std::vector<double> td(t.begin(), t.end());
    Mesh f(t.data(), int(t.size()));
    CMesh<double> d(td.data(), int(td.size()));
    ASSERT_EQ(d.VertexCount(), f.VertexCount());
    ASSERT_EQ(d.edges.size(), f.edges.size());
    EXPECT_EQ(CheckTopology(d), 0);
    EXPECT_TRUE(d.normalOutward);
    for (int i = 0; i < f.VertexCount(); ++i) EXPECT_EQ(double(f.vertices[i].pos.x), d.vertices[i].pos.x);
    CMesh<double> e(d);
    EXPECT_EQ(CheckTopology(e), 0);
    d.Clear();
    EXPECT_TRUE(d.IsEmpty());
}

TEST(MeshTopology, BuildStepsByHandMatchTheBuilder)
{
    std::vector<float> t = MeshFixtures::Torus(9, 5);
    // A triangle with a repeated corner in the middle: dropped, its slots given back.
    const std::vector<float> degenerate = {t[0], t[1], t[2], t[0], t[1], t[2], t[3], t[4], t[5]};
    // 45 floats are five whole triangles, so the insertion does not split a face.
    t.insert(t.begin() + 45, degenerate.begin(), degenerate.end());
    const Mesh built(t.data(), int(t.size()));
    // Step by step: one vertex per corner, weld, faces, edges.
    Mesh m;
    const size_t corners = t.size() / 3;
    m.vertices.resize(corners);
    for (size_t i = 0; i < corners; ++i) m.vertices[i].pos = CPt3D<float>(t[3 * i], t[3 * i + 1], t[3 * i + 2]);
    std::vector<int> map;
    // PrepareVertex shortens the vertex list to the welded ones and fills map with the new index
    // of each original corner; the faces below have to go through it.
    m.PrepareVertex(&map);
    ASSERT_EQ(m.VertexCount(), built.VertexCount());
    for (int i = 0; i < m.VertexCount(); ++i) EXPECT_EQ(m.vertices[size_t(i)].pos, built.vertices[size_t(i)].pos);
    // Room is made for every input triangle, the degenerate one included. PrepareEachFace moves
    // the cursors on for a kept face and gives the slots back for a dropped one, still returning
    // true, so the face cursor ends exactly at the end of the list.
    m.faces.resize(corners / 3);
    m.edges.resize(corners);
    Mesh::SEdge* edgeCursor = m.edges.data();
    Mesh::SFace* faceCursor = m.faces.data();
    for (size_t f = 0; f < corners / 3; ++f) {
        ASSERT_TRUE(m.PrepareEachFace(uint32_t(map[3 * f]), uint32_t(map[3 * f + 1]), uint32_t(map[3 * f + 2]),
                                      &edgeCursor, &faceCursor));
    }
    EXPECT_EQ(m.FaceCount(), built.FaceCount());
    EXPECT_EQ(faceCursor, m.faces.data() + m.faces.size());
    // Edges can be sorted and paired only once all faces are in place, because a record finds its
    // ends through its face.
    ASSERT_TRUE(m.PrepareEdge());
    EXPECT_EQ(CheckTopology(m), 0);
    ASSERT_EQ(m.edges.size(), built.edges.size());
    for (size_t i = 0; i < m.edges.size(); ++i) {
        EXPECT_EQ(std::min(m.edges[i].From(m.faces), m.edges[i].To(m.faces)),
                  std::min(built.edges[i].From(built.faces), built.edges[i].To(built.faces)));
    }
    EXPECT_TRUE(m.IsNormalOutward());
    Mesh none;
    EXPECT_FALSE(none.PrepareEdge());
}

TEST(MeshTopology, LargeMeshBuildsAlikeOnAnyNumberOfThreads)
{
    // Above the size built on several threads, with a fin and a dropped triangle: every list as
    // one thread makes it. The welded parts give the same mesh back through SetWelded.
    std::vector<float> t = MeshFixtures::Torus(400, 200);
    // The fin reuses the first two corners of the first triangle and so puts a third record on a
    // side that already has a pair.
    const std::vector<float> fin = {t[0], t[1], t[2], t[3], t[4], t[5], 0, 0, 5};
    const std::vector<float> degenerate = {t[0], t[1], t[2], t[0], t[1], t[2], t[6], t[7], t[8]};
    // Both offsets are multiples of nine floats, which keeps the triangles whole: 900 is 100
    // triangles and 1800 is 200, the fin counted.
    t.insert(t.begin() + 900, fin.begin(), fin.end());
    t.insert(t.begin() + 1800, degenerate.begin(), degenerate.end());
    SetMaxThreads(1);
    const Mesh one(t.data(), int(t.size()));
    ASSERT_EQ(one.FaceCount(), 2 * 400 * 200 + 1);
    EXPECT_EQ(CheckTopology(one), 3);   // the fin: its third record on the shared side, and two more
    for (int threads : {2, 3, 8}) {
        SCOPED_TRACE(threads);
        SetMaxThreads(threads);
        const Mesh m(t.data(), int(t.size()));
        EXPECT_TRUE(MeshFixtures::IdenticalMeshes(m, one));
    }
    SetMaxThreads(0);
    // SetWelded takes over the lists and leaves them empty, so it is given copies.
    std::vector<Mesh::SVertex> vertices = one.vertices;
    std::vector<Mesh::SFace> faces = one.faces;
    // The vector's insert has to cope with an element of the same vector as its argument, so
    // passing faces[3] is allowed. The next line turns the copy into a face to be dropped, which
    // must leave no trace in the result.
    faces.insert(faces.begin() + 7, faces[3]);
    faces[7].vtx[2] = faces[7].vtx[0];   // a repeated index: dropped
    Mesh welded;
    ASSERT_TRUE(welded.SetWelded(&vertices, &faces));
    EXPECT_TRUE(vertices.empty() && faces.empty());
    // The orientation is handed over separately here, before the meshes are compared.
    welded.SetNormalOutward(one.normalOutward);
    EXPECT_TRUE(MeshFixtures::IdenticalMeshes(welded, one));
}

// Under an address-space limit a large build, and the simplification (banded the same way), either
// give the full result of a run without limit or fail with their message, the output left empty;
// nothing throws. The margins run from room for nothing through room for the work on the calling
// thread or on a few threads to room for threads enough.
TEST(MeshTopology, LargeBuildUnderAnAddressLimitCompletesOrReports)
{
    if (QOR::Test::kFailuresEndTheProcess)
        GTEST_SKIP() << "the sanitizer runtime ends the process when an allocation or a thread start fails";
    const std::vector<float> sphere = MeshFixtures::Sphere(512, 321);
    const std::vector<float> small = MeshFixtures::Sphere(128, 129);
    // The references on one thread: the limited process must not have started a helper before.
    SetMaxThreads(1);
    // The full results are made before any limit applies and serve as the reference for what the
    // limited runs produce.
    const Mesh built(sphere.data(), int(sphere.size()));
    ASSERT_EQ(built.FaceCount(), 327680);
    const Mesh toSimplify(small.data(), int(small.size()));
    const int target = toSimplify.FaceCount() / 10;
    std::vector<float> simplified;
    ASSERT_GT(toSimplify.Simplify(target, &simplified, nullptr), 0);
    SetMaxThreads(0);
    for (size_t megabytes : {1, 48, 96, 1024}) {
        SCOPED_TRACE(megabytes);
        // Shifting by 20 turns megabytes into bytes: 48 becomes 50331648. The body prints one line
        // per operation only on success or on a broken promise; on a proper failure the library's
        // own message is the line. The pattern is anchored at both ends, so "built otherwise" or
        // any extra output fails the test.
        QOR::Test::ExpectUnderAddressLimit(
            megabytes << 20,
            [&] {
                Mesh m;
                if (m.SetMesh(sphere.data(), int(sphere.size()), nullptr))
                    std::fputs(MeshFixtures::IdenticalMeshes(m, built) ? "built\n" : "built otherwise\n", stderr);
                else if (!m.IsEmpty())
                    std::fputs("a failed build left faces\n", stderr);
                // The built mesh is released first, so that its memory does not count against the
                // simplification.
                m.Clear();
                std::vector<float> soup;
                if (toSimplify.Simplify(target, &soup, nullptr) > 0)
                    std::fputs(soup == simplified ? "simplified\n" : "simplified otherwise\n", stderr);
                else if (!soup.empty())
                    std::fputs("a failed simplification left triangles\n", stderr);
                return 0;
            },
            "^(built\n|\\[CMesh::SetMesh\\] Insufficient memory\\.\n)"
            "(simplified\n|\\[CMesh::Simplify\\] Insufficient memory\\.\n)$");
    }
}


TEST(MeshTopology, ManyFacesOnOneSideStayLinearAndPairInTurn)
{
    // One triangle repeated in both orientations (every side carries all faces), and a book of
    // pages on one spine; odd counts, so one record of each crowded pair stays open.
    const int repeats = 100001, pages = 30001;
    std::vector<float> repeated, book;
    for (int i = 0; i < repeats; ++i) {
        const float up[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0}, down[9] = {1, 0, 0, 0, 0, 0, 0, 1, 0};
        // Every third triangle is turned over, beginning with the first, so records of both
        // directions are mixed on each side. All 100001 faces use the same three sides, and the
        // odd number leaves one open record on each.
        repeated.insert(repeated.end(), i % 3 ? up : down, (i % 3 ? up : down) + 9);
    }
    for (int i = 0; i < pages; ++i) {
        const float a = float(2 * M_PI * i / pages);
        const float page[9] = {0, 0, 0, 0, 0, 1, std::cos(a), std::sin(a), 0.5f};
        book.insert(book.end(), page, page + 9);
        // Odd pages swap their two spine corners, so the spine is crossed in both directions. Each
        // page has two outer sides of its own, which stay open, and the spine adds one: 2 * 30001
        // + 1 = 60003.
        if (i % 2) std::swap_ranges(book.end() - 9, book.end() - 6, book.end() - 6);
    }
    struct Case { const char* what; const std::vector<float>* tri; int vertices; int open; };
    const Case cases[] = {
        {"repeated triangle", &repeated, 3, 3},
        {"book", &book, pages + 2, 2 * pages + 1},
    };
    const std::vector<float> sheet = MeshFixtures::Sheet(160);
    const auto start = std::chrono::steady_clock::now();
    const Mesh ordinary(sheet.data(), int(sheet.size()));
    // The time limit follows the speed of the machine, measured on an ordinary sheet. At one
    // microsecond a face, 100001 faces may take about 0.5 + 0.5 = 1 second, while a step comparing
    // all records of a side with each other would need some ten thousand million comparisons.
    const double secondsPerFace =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / ordinary.FaceCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto t0 = std::chrono::steady_clock::now();
        const Mesh m(c.tri->data(), int(c.tri->size()));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ASSERT_EQ(m.VertexCount(), c.vertices);
        ASSERT_EQ(m.FaceCount(), int(c.tri->size() / 9));
        ASSERT_EQ(m.edges.size(), 3 * m.faces.size());
        // Within each run of records on one pair of vertices (edge order), records 2j and 2j+1
        // are paired with each other and the last of an odd run stays open.
        int open = 0;
        // CheckTopology is not used here, since it searches a vertex's whole face list for each
        // corner and would itself be quadratic on such lists. Results are gathered in flags and
        // reported once.
        bool linked = true, paired = true;
        for (size_t fi = 0; fi < m.faces.size(); ++fi)
            for (uint32_t k = 0; k < 3; ++k)
                linked &= m.edges[m.faces[fi].edge[k]].Face() == fi && m.edges[m.faces[fi].edge[k]].Side() == k;
        // The inner loop moves end past the last record of the run, and the next run starts there.
        // In a run of five, records 0 and 1 are paired, then 2 and 3, and record 4 stays open.
        for (size_t first = 0, end; first < m.edges.size(); first = end) {
            for (end = first + 1; end < m.edges.size() && m.edges[end].SameEnds(m.faces, m.edges[first]);) ++end;
            for (size_t i = first; i + 1 < end; i += 2)
                paired &= m.edges[i].adjFace == m.edges[i + 1].Face() && m.edges[i + 1].adjFace == m.edges[i].Face();
            if ((end - first) % 2) {
                paired &= m.edges[end - 1].IsOpen();
                ++open;
            }
        }
        EXPECT_TRUE(linked);
        EXPECT_TRUE(paired);
        EXPECT_EQ(open, c.open);
        size_t listed = 0;
        for (size_t v = 0; v < m.vertices.size(); ++v) listed += m.FacesOf(v).size();
        EXPECT_EQ(listed, 3 * m.faces.size());
        // As fast a face as an ordinary mesh, within a margin no quadratic step keeps.
        EXPECT_LT(seconds, 5 * secondsPerFace * m.FaceCount() + 0.5);
    }
}
