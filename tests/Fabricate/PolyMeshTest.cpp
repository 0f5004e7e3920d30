#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Fabricate/PolyMesh.h"
#include "PlateFixtures.h"

using namespace QOR;
using namespace PlateFixtures;
using Mesh = CPolyMesh<float>;

namespace {

// Every link of the mesh points into its own vectors, partners are symmetric and each edge's
// end points are corners of its face.
void ExpectLinksInside(const Mesh& m)
{
    auto inFaces = [&](const Mesh::SFace* f) { return !f || (f >= m.faces.data() && f < m.faces.data() + m.faces.size()); };
    auto inEdges = [&](const Mesh::SEdge* e) { return !e || (e >= m.edges.data() && e < m.edges.data() + m.edges.size()); };
    for (const Mesh::SEdge& e : m.edges) {
        ASSERT_TRUE(inFaces(e.face) && e.face);
        ASSERT_TRUE(inFaces(e.otherFace));
        ASSERT_TRUE(inEdges(e.partner));
        const Pt* base = e.face->points.data();
        ASSERT_TRUE(e.start >= base && e.start < base + e.face->points.size());
        ASSERT_TRUE(e.end >= base && e.end < base + e.face->points.size());
        if (e.partner) {
            EXPECT_EQ(e.partner->partner, &e);
            EXPECT_EQ(e.otherFace, e.partner->face);
        }
    }
    for (const Mesh::SFace& f : m.faces) {
        ASSERT_TRUE(inFaces(f.parent));
        for (const Mesh::SEdge* e : f.edges) ASSERT_TRUE(inEdges(e) && e && e->face == &f);
        for (const Mesh::SFace* h : f.holes) ASSERT_TRUE(inFaces(h) && h->parent == &f);
    }
    for (const Mesh::SFace* f : m.vtxFace) ASSERT_TRUE(inFaces(f));
    for (const Mesh::SEdge* e : m.edgeQueue) ASSERT_TRUE(inEdges(e) && e);
}

int CountPairs(const Mesh& m)
{
    int pairs = 0;
    for (const Mesh::SEdge& e : m.edges)
        if (e.partner) ++pairs;
    return pairs / 2;
}

}  // namespace

TEST(PolyMesh, CubeOfSixSquares)
{
    Mesh m;
    ASSERT_TRUE(m.SetMesh(Cube(100)));
    EXPECT_EQ(m.vertices.size(), 8u);
    EXPECT_EQ(m.faces.size(), 6u);
    EXPECT_EQ(m.edges.size(), 24u);
    EXPECT_EQ(CountPairs(m), 12);
    ExpectLinksInside(m);
    for (size_t i = 1; i < m.vertices.size(); ++i) EXPECT_TRUE(m.vertices[i - 1] < m.vertices[i]);
    EXPECT_EQ(m.faces[0].normal, Pt(0, 0, -1));
    EXPECT_EQ(m.faces[5].normal, Pt(1, 0, 0));
    for (const Mesh::SFace& f : m.faces)
        for (double a : f.angle) EXPECT_NEAR(a, kPi / 2, 1e-12);
    // Equal corner angles everywhere: the first face listing a vertex owns it; every vertex
    // queues its two edges.
    EXPECT_EQ(m.vtxFace[0], &m.faces[0]);
    EXPECT_EQ(m.edgeQueue.size(), 16u);

    struct Case { double thickness, angle; };
    for (const Case& c : {Case{3, kPi / 2}, Case{-3, 3 * kPi / 2}}) {
        m.sheet = CSize3D<double>(100, 100, c.thickness);
        for (Mesh::SEdge& e : m.edges) EXPECT_NEAR(m.CalcFaceAngle(&e, e.partner), c.angle, 1e-9);
    }

    m.CalcNeiFidx();
    std::vector<std::vector<int>> idx;
    std::vector<std::vector<CLine3D<float>>> seg;
    m.GetNeiFidx(&idx, &seg);
    ASSERT_EQ(idx.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        ASSERT_EQ(idx[i].size(), 4u);
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_NE(idx[i][k], int(i));
            EXPECT_GE(idx[i][k], 0);
            EXPECT_EQ(seg[i][k].start, *m.faces[i].edges[k]->start);
        }
    }
}

TEST(PolyMesh, CoplanarNeighboursMeetAtAStraightAngle)
{
    // Listed in the same direction: still paired.
    const std::vector<Ring> rings = {Ring({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}),
                                     Ring({{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}),
                                     Ring({{3, 0, 0}, {4, 0, 0}, {4, 1, 0}, {3, 1, 0}})};
    Mesh m;
    ASSERT_TRUE(m.SetMesh(rings));
    EXPECT_EQ(CountPairs(m), 1);
    for (double t : {2.0, -2.0}) {
        m.sheet.depth = t;
        for (Mesh::SEdge& e : m.edges)
            if (e.partner) {
                EXPECT_NEAR(m.CalcFaceAngle(&e, e.partner), kPi, 1e-12);
            }
    }
    m.CalcNeiFidx();
    ASSERT_EQ(m.neighbours.size(), 3u);
    ASSERT_EQ(m.neighbours[0].size(), 1u);
    EXPECT_EQ(m.neighbours[0][0].faceIndex, 1);
    EXPECT_TRUE(m.neighbours[2].empty());   // a plate without neighbours still has its list

    // Points one bit apart are different corners: no pairing without a weld.
    std::vector<Ring> apart = rings;
    apart[1].oRim[3].y = std::nextafter(1.0f, 2.0f);
    ASSERT_TRUE(m.SetMesh(apart));
    EXPECT_EQ(CountPairs(m), 0);
}

TEST(PolyMesh, HolesAndIgnoredRims)
{
    Ring plate({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    plate.AddIRim(std::vector<Pt>{{2, 2, 0}, {2, 4, 0}, {4, 4, 0}, {4, 2, 0}});
    plate.AddIRim(std::vector<Pt>{{6, 6, 0}, {7, 7, 0}});   // two points: ignored alone
    Ring line({{0, 0, 5}, {1, 0, 5}});                         // two points: ignored with its hole
    line.AddIRim(std::vector<Pt>{{0, 0, 5}, {1, 0, 5}, {1, 1, 5}});
    Mesh m;
    ASSERT_TRUE(m.SetMesh({line, plate}));
    ASSERT_EQ(m.faces.size(), 2u);
    EXPECT_EQ(m.vertices.size(), 8u);
    const Mesh::SFace& hole = m.faces[1];
    EXPECT_EQ(hole.parent, &m.faces[0]);
    ASSERT_EQ(m.faces[0].holes.size(), 1u);
    EXPECT_EQ(m.faces[0].holes[0], &hole);
    for (double a : hole.angle) EXPECT_NEAR(a, 3 * kPi / 2, 1e-12);
    EXPECT_EQ(CountPairs(m), 0);
    ExpectLinksInside(m);
    m.CalcNeiFidx();
    ASSERT_EQ(m.neighbours.size(), 1u);
    EXPECT_TRUE(m.neighbours[0].empty());

    // A reflex corner measures more than a straight angle.
    ASSERT_TRUE(m.SetMesh({Ring({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 1, 0}, {0, 4, 0}})}));
    EXPECT_GT(m.faces[0].angle[3], kPi);

    // Nothing usable: false and an empty mesh; the settings stay.
    m.fingerWidth = 7;
    EXPECT_FALSE(m.SetMesh({line}));
    EXPECT_FALSE(m.SetMesh({}));
    EXPECT_TRUE(m.faces.empty() && m.edges.empty() && m.vertices.empty() && m.neighbours.empty());
    EXPECT_EQ(m.fingerWidth, 7);
}

TEST(PolyMesh, CopiesPointIntoThemselves)
{
    auto original = std::make_unique<Mesh>();
    ASSERT_TRUE(original->SetMesh(Cube(10)));
    original->CalcNeiFidx();
    Mesh copy(*original);
    Mesh assigned;
    assigned.SetMesh({Ring({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}})});
    assigned = *original;
    original.reset();   // any link left pointing into the original now dangles
    for (Mesh* m : {&copy, &assigned}) {
        ExpectLinksInside(*m);
        EXPECT_EQ(CountPairs(*m), 12);
        EXPECT_EQ(m->neighbours.size(), 6u);
    }
    // Moving keeps the buffers and so every link.
    Mesh moved(std::move(copy));
    ExpectLinksInside(moved);
    // Corners move for both edges meeting there, in the copy only.
    *assigned.edges[0].start = Pt(-1, -1, -1);
    EXPECT_EQ(*assigned.edges[0].PreEdgeOnFace0()->end, Pt(-1, -1, -1));
    EXPECT_EQ(assigned.edges[0].NextEdgeOnFace0()->PreEdgeOnFace0(), &assigned.edges[0]);
}
