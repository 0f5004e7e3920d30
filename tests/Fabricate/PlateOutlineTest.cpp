#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Fabricate/PolyMesh.h"
#include "PlateFixtures.h"

using namespace QOR;
using namespace PlateFixtures;
using Mesh = CPolyMesh<float>;

namespace {

// A 300 x 100 rectangle in the plane through the x axis tilted by 30 degrees about it.
Ring TiltedStrip()
{
    const float c = float(std::cos(kPi / 6)), s = float(std::sin(kPi / 6));
    return Ring({{0, 0, 0}, {300, 0, 0}, {300, 100 * c, 100 * s}, {0, 100 * c, 100 * s}});
}

}  // namespace

TEST(PlateOutline, SplitsPartlySharedSides)
{
    // A unit square beside a square of side 2, their bottom and top sides on one line from the
    // common corner: the far end of the short side splits the long one.
    std::vector<Pt> a = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    std::vector<Pt> b = {{0, 0, 0}, {0, -2, 0}, {2, -2, 0}, {2, 0, 0}};
    ShortenPartlyOLEdge(&a, &b);
    EXPECT_EQ(a.size(), 4u);
    const std::vector<Pt> expected = {{0, 0, 0}, {0, -2, 0}, {2, -2, 0}, {2, 0, 0}, {1, 0, 0}};
    EXPECT_EQ(b, expected);

    // A point of one polygon on the side (0,0,0)->(1000,0,0) of the other, at a distance from
    // its end: 1 % is inside the side, 0.9 % is not, 0.5 % from its start is not.
    struct Case { float x, far; size_t bSize; };
    for (const Case& c : {Case{990, 2000, 4}, Case{991, 2000, 3}, Case{5, -1000, 3}}) {
        SCOPED_TRACE(c.x);
        std::vector<Pt> p = {{c.x, 0, 0}, {c.far, 0, 0}, {c.far, 500, 0}};
        std::vector<Pt> q = {{0, 0, 0}, {1000, 0, 0}, {500, -500, 0}};
        ShortenPartlyOLEdge(&p, &q);
        EXPECT_EQ(q.size(), c.bSize);
        if (c.bSize == 4) {
            EXPECT_EQ(q[1], Pt(c.x, 0, 0));
        }
    }

    // Sides at 2 degrees to each other are never split.
    std::vector<Pt> p = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}};
    const float tilt = float(std::tan(2 * kPi / 180));
    std::vector<Pt> q = {{5, 0, 0}, {15, 10 * tilt, 0}, {15, -5, 0}};
    const std::vector<Pt> p0 = p, q0 = q;
    ShortenPartlyOLEdge(&p, &q);
    EXPECT_EQ(p, p0);
    EXPECT_EQ(q, q0);
}

TEST(PlateOutline, RingsOrderedByCentroid)
{
    std::vector<Ring> rings = {Ring({{4, 0, 0}, {5, 0, 0}, {5, 1, 0}}), Ring(std::vector<Pt>{}),
                               Ring({{1, 0, 0}, {2, 0, 0}, {2, 1, 0}}), Ring({{0, 0, -1}, {1, 0, -1}, {1, 1, -1}})};
    SortRingsByCentroid(&rings);
    ASSERT_EQ(rings.size(), 3u);
    EXPECT_EQ(rings[0].oRim[0], Pt(0, 0, -1));
    EXPECT_EQ(rings[1].oRim[0], Pt(1, 0, 0));
    EXPECT_EQ(rings[2].oRim[0], Pt(4, 0, 0));
}

TEST(PlateOutline, ManyRingsSplitAsEveryPairWould)
{
    // Rows of squares set off by a fraction of a side from the row below (partly shared sides
    // on every row line), long strips over many of them, slivers and rings far from the origin:
    // the rings compared near each other split every side that comparing all pairs splits.
    std::vector<Ring> rings;
    auto square = [&rings](float x, float y, float z, float w, float h) {
        rings.emplace_back(std::vector<Pt>{{x, y, z}, {x + w, y, z}, {x + w, y + h, z}, {x, y + h, z}});
    };
    for (float origin : {0.0f, 40000.0f})
        for (int row = 0; row < 12; ++row)
            for (int col = 0; col < 12; ++col)
                square(origin + col * 10 + (row % 3) * 3.5f, origin + row * 10, origin, 10, 10);
    square(-5, 30, 0, 40200, 10);      // on the row lines y = 30 and 40, across everything
    square(-5, 60, 0, 200, 1e-3f);     // a sliver along y = 60
    for (int k = 0; k < 12; ++k)       // upright plates standing on the row line y = 80
        rings.emplace_back(std::vector<Pt>{{k * 9.0f + 1, 80, 0}, {k * 9.0f + 7, 80, 0}, {k * 9.0f + 7, 80, 5}});
    auto corners = [](const std::vector<Ring>& list) {
        size_t count = 0;
        for (const Ring& r : list) count += r.oRim.size();
        return count;
    };
    std::vector<Ring> expected = rings;
    for (size_t i = 0; i < expected.size(); ++i)
        for (size_t j = i + 1; j < expected.size(); ++j) ShortenPartlyOLEdge(&expected[i].oRim, &expected[j].oRim);
    const size_t before = corners(rings);
    Mesh m;
    m.ShortenPartlyOLEdge(&rings);
    ASSERT_EQ(rings.size(), expected.size());
    for (size_t i = 0; i < rings.size(); ++i) EXPECT_EQ(rings[i].oRim, expected[i].oRim) << i;
    EXPECT_GT(corners(expected), before + 400);   // the rows split hundreds of sides
}

TEST(PlateOutline, EqualCentroidsKeepTheOrderOfTheSwapSort)
{
    // Rings whose centroids take few values, in random order: the same order as swapping every
    // later smaller centroid into place i, for each i in turn.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t m) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % m;
    };
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE(trial);
        const size_t n = 1 + next(70);
        const uint32_t values = 1 + next(6);
        std::vector<Ring> rings;
        for (size_t i = 0; i < n; ++i) {
            const float c = float(next(values));
            // Triangles centred on (c, 0, c % 2): same centroid, different rings.
            const float d = float(i + 1);
            rings.emplace_back(std::vector<Pt>{{c - d, 0, float(int(c) % 2)}, {c + d, d, float(int(c) % 2)},
                                               {c, -d, float(int(c) % 2)}});
        }
        std::vector<Ring> expected = rings;
        std::vector<Pt> centre;
        for (const Ring& r : expected) centre.push_back(Pt((r.oRim[0].x + r.oRim[1].x + r.oRim[2].x) / 3, 0, r.oRim[0].z));
        for (size_t i = 0; i < n; ++i)
            for (size_t j = i + 1; j < n; ++j)
                if (centre[j] < centre[i]) {
                    expected[i].Swap(expected[j]);
                    std::swap(centre[i], centre[j]);
                }
        SortRingsByCentroid(&rings);
        ASSERT_EQ(rings.size(), n);
        for (size_t i = 0; i < n; ++i) EXPECT_EQ(rings[i].oRim, expected[i].oRim) << i;
    }
}

TEST(PlateOutline, SplitsToTheSheetAndWeldsTheCuts)
{
    Mesh m;
    // Fits: nothing changes.
    std::vector<Ring> rings = {TiltedStrip()};
    const std::vector<Pt> original = rings[0].oRim;
    m.PartitionFace(CSize2D<float>(400, 400), &rings);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0].oRim, original);

    for (bool tilted : {true, false}) {
        SCOPED_TRACE(tilted);
        rings = {tilted ? TiltedStrip() : Ring({{0, 0, 0}, {300, 0, 0}, {300, 100, 0}, {0, 100, 0}})};
        m.PartitionFace(CSize2D<float>(100, 100), &rings);
        ASSERT_GE(rings.size(), 3u);
        // Corners of different pieces either coincide exactly or lie well apart.
        for (size_t i = 0; i < rings.size(); ++i)
            for (size_t j = i + 1; j < rings.size(); ++j)
                for (const Pt& a : rings[i].oRim)
                    for (const Pt& b : rings[j].oRim) {
                        const double d = (CPt3D<double>(a.x, a.y, a.z) - CPt3D<double>(b.x, b.y, b.z)).Norm();
                        EXPECT_TRUE(d == 0 || d > 1e-3) << d;
                    }
    }

    // The weld reaches every ring once something was split: within a millionth of the model
    // (here 3e-4) points merge into the smallest in (z, y, x) order, farther ones stay.
    rings = {TiltedStrip(), Ring({{500, 0, 0}, {510, 0, 0}, {510, 10, 0}, {500, 10, 0}}),
             Ring({{510, 0.0001f, 0}, {520, 0, 0}, {520, 10, 0}, {510.001f, 10, 0}})};
    m.PartitionFace(CSize2D<float>(100, 100), &rings);
    ASSERT_GE(rings.size(), 5u);
    const Ring& moved = rings.back();
    EXPECT_EQ(moved.oRim[0], Pt(510, 0, 0));
    EXPECT_EQ(moved.oRim[3], Pt(510.001f, 10, 0));
    EXPECT_EQ(rings[rings.size() - 2].oRim[1], Pt(510, 0, 0));
}

TEST(PlateOutline, CoplanarPiecesGetAPuzzleJoint)
{
    // One strip halved twice into four plates: the three cuts become joints between coplanar
    // plates, fingers and gaps half the thickness to either side of the cut.
    std::vector<Ring> rings = {TiltedStrip()};
    Mesh m;
    ASSERT_TRUE(m.GenJoint(&rings, 1, 15, 0, CSize3D<double>(100, 100, 4)));
    ASSERT_EQ(rings.size(), 4u);
    int jointed = 0;
    for (const Mesh::SEdge& e : m.edges) {
        if (e.joint.empty()) continue;
        ++jointed;
        EXPECT_NEAR(m.CalcFaceAngle(&e, e.partner), kPi, 1e-6);
        // Every joint point lies half the thickness to one side of the original cut line.
        const Mesh::SFace& f = *e.face;
        const Pt& v0 = m.vertices[size_t(f.vertexIndex[size_t(e.start - f.points.data())])];
        const Pt& v1 = m.vertices[size_t(f.vertexIndex[size_t(e.end - f.points.data())])];
        const CPt3D<double> s(v0.x, v0.y, v0.z), d = CPt3D<double>(v1.x, v1.y, v1.z) - s;
        for (const Pt& p : e.joint) {
            const CPt3D<double> v = CPt3D<double>(p.x, p.y, p.z) - s;
            const CPt3D<double> c(v.y * d.z - v.z * d.y, v.z * d.x - v.x * d.z, v.x * d.y - v.y * d.x);
            EXPECT_NEAR(c.Norm() / d.Norm(), 2, 1e-3);
        }
    }
    EXPECT_EQ(jointed, 6);
    for (const Ring& r : rings) EXPECT_TRUE(ClosedAndSimple(r.oRim));
    std::vector<std::vector<int>> idx;
    m.GetNeiFidx(&idx, nullptr);
    ASSERT_EQ(idx.size(), 4u);
    EXPECT_EQ(idx[0].size() + idx[1].size() + idx[2].size() + idx[3].size(), 6u);
}
