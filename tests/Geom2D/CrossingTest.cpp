/*
 * Checks where segments, infinite lines and outlines cross, and how shapes lie within polygons and
 * rings. A crossing means passing from one side to the other; touching or running along an edge
 * does not count. Crossings are reported by edge index, and one at a vertex belongs to the edge
 * starting there. Lines are given as a, b, c with a x + b y = c. The containment functions return
 * small codes whose meaning differs between functions, so each table has to be read on its own.
 */
#include "Geom2D/Crossing.h"

#include <gtest/gtest.h>

using namespace QOR;

namespace {

using PtsD = std::vector<CPt2D<double>>;
using PtsF = std::vector<CPt2D<float>>;
// Edge k runs from vertex k to the next, so edge 1 is the side x = 10 and edge 3 the side x = 0.
const PtsD kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};

// The hole starts at its (lo, lo) corner and turns the same way as the outline, so its edge
// numbers match those of kSquare: edge 1 is at hi, edge 3 at lo.
CRing2D<float> CrossSquareWithHole(float lo, float hi)
{
    CRing2D<float> r(PtsF{{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    r.AddIRim(PtsF{{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}});
    return r;
}

}  // namespace

TEST(Crossing, SegmentAgainstArray)
{
    struct Case { CLine2D<double> s; PtsD points; std::vector<int> edges; };
    // Points come in edge order, not along the segment: the first case runs from left to right but
    // lists (10, 5) on edge 1 before (0, 5) on edge 3. The last case begins on the outline and
    // goes inward, which is no crossing.
    const Case cases[] = {
        {{-5, 5, 15, 5}, {{10, 5}, {0, 5}}, {1, 3}},
        {{-5, 0, 15, 0}, {}, {}},
        {{-1, -1, 11, 11}, {{0, 0}, {10, 10}}, {0, 2}},
        {{0, 5, 5, 5}, {}, {}},
    };
    for (size_t c = 0; c < std::size(cases); ++c) {
        SCOPED_TRACE(c);
        // Both outputs start with an old entry, so the cases without crossings also prove that the
        // vectors are cleared.
        PtsD out{{1, 1}};
        std::vector<int> edges{7};
        EXPECT_EQ(IntsecLnPy(cases[c].s, kSquare.data(), 4, true, &out, &edges), int(cases[c].points.size()));
        EXPECT_EQ(out, cases[c].points);
        EXPECT_EQ(edges, cases[c].edges);
    }
    // A segment touching the corner (0, 10) from outside is no crossing; one passing through
    // the corner (10, 0) into the square is one crossing, at the vertex.
    PtsD out;
    EXPECT_EQ(IntsecLnPy(CLine2D<double>(-5, 5, 5, 15), kSquare.data(), 4, true, &out, nullptr), 0);
    std::vector<int> edges;
    EXPECT_EQ(IntsecLnPy(CLine2D<double>(15, -5, 5, 5), kSquare.data(), 4, true, &out, &edges), 1);
    EXPECT_EQ(out, (PtsD{{10, 0}}));
    EXPECT_EQ(edges, (std::vector<int>{1}));
    const PtsD open{{0, 0}, {10, 0}};
    // An end of an open polyline has no neighbour on the far side, so a segment through it does
    // not cross. The same segment moved to the middle of the edge does.
    EXPECT_EQ(IntsecLnPy(CLine2D<double>(0, -5, 0, 5), open.data(), 2, false, &out, nullptr), 0);
    EXPECT_EQ(IntsecLnPy(CLine2D<double>(5, -5, 5, 5), open.data(), 2, false, &out, nullptr), 1);
}

TEST(Crossing, KthCrossing)
{
    const CLine2D<double> s(-5, 5, 15, 5);
    CPt2D<double> p(-1, -1);
    int edge = -9;
    // A positive index counts from the front of the edge-ordered list and a negative one from its
    // back, so -2 of two crossings is the first again.
    EXPECT_TRUE(IntsecLnPy(s, kSquare.data(), 4, true, 1, &p, &edge));
    EXPECT_EQ(p, CPt2D<double>(10, 5));
    EXPECT_EQ(edge, 1);
    EXPECT_TRUE(IntsecLnPy(s, kSquare.data(), 4, true, -1, &p, &edge));
    EXPECT_EQ(p, CPt2D<double>(0, 5));
    EXPECT_EQ(edge, 3);
    p = CPt2D<double>(-1, -1);
    // Index 3 is past the two crossings and index 0 names none. Both give false and leave point
    // and edge as they were.
    EXPECT_FALSE(IntsecLnPy(s, kSquare.data(), 4, true, 3, &p, &edge));
    EXPECT_FALSE(IntsecLnPy(s, kSquare.data(), 4, true, 0, &p, &edge));
    EXPECT_EQ(p, CPt2D<double>(-1, -1));
    EXPECT_EQ(edge, 3);
    EXPECT_TRUE(IntsecLnPy(0, 1, 5, kSquare.data(), 4, true, -2, &p, nullptr));
    EXPECT_EQ(p, CPt2D<double>(10, 5));
}

TEST(Crossing, LineAgainstArrayFollowsTheVertexRule)
{
    PtsD out;
    std::vector<int> edges;
    // A triangle whose apex only touches the line y = 0.
    const PtsD touch{{0, 0}, {5, 5}, {-5, 5}};
    // Both neighbours of the apex have y = 5, so the outline comes back to the side it came from.
    EXPECT_EQ(IntsecLnPy(0, 1, 0, touch.data(), 3, true, &out, &edges), 0);
    // A line through a vertex whose neighbours lie on both sides: the vertex (edge starting
    // there) and the opposite edge.
    const PtsD diamond{{0, -5}, {5, 0}, {0, 5}, {-5, 0}};
    EXPECT_EQ(IntsecLnPy(1, 0, 0, diamond.data(), 4, true, &out, &edges), 2);
    EXPECT_EQ(out, (PtsD{{0, -5}, {0, 5}}));
    EXPECT_EQ(edges, (std::vector<int>{0, 2}));
    // An edge along the line: one crossing at its later end when the outline passes through...
    const PtsD step{{0, -5}, {0, 0}, {5, 0}, {5, 5}, {10, 5}, {10, -10}};
    // The outline comes from y = -5, follows the line from (0, 0) to (5, 0) and goes on to y = 5.
    // That is one crossing, stored with edge 2, which starts at (5, 0); edge 4 gives the second at
    // (10, 0).
    EXPECT_EQ(IntsecLnPy(0, 1, 0, step.data(), 6, true, &out, &edges), 2);
    EXPECT_EQ(out, (PtsD{{5, 0}, {10, 0}}));
    EXPECT_EQ(edges, (std::vector<int>{2, 4}));
    // ... and none when it returns to the same side.
    EXPECT_EQ(IntsecLnPy(0, 1, 0, kSquare.data(), 4, true, &out, &edges), 0);
    // An open polyline starting on the line does not record its start.
    const PtsD openStart{{0, 0}, {0, 5}, {5, -5}};
    EXPECT_EQ(IntsecLnPy(0, 1, 0, openStart.data(), 3, false, &out, &edges), 1);
    EXPECT_EQ(edges, (std::vector<int>{1}));
}

TEST(Crossing, LineAgainstRegion)
{
    const CRing2D<float> r = CrossSquareWithHole(4, 6);
    std::vector<SIntsec<float>> rec;
    // The records list the outer rim, as rim -1, before hole 0. Within each rim they follow the
    // edge order.
    ASSERT_EQ(IntsecLnRg(r, &rec, 0, 1, 5), 4);
    EXPECT_EQ(rec[0].rim, -1);
    EXPECT_EQ(rec[1].rim, -1);
    EXPECT_EQ(rec[2].rim, 0);
    EXPECT_EQ(rec[3].rim, 0);
    EXPECT_EQ(rec[2].point, CPt2D<float>(6, 5));
    EXPECT_EQ(rec[2].edge, 1);
    PtsF pts;
    std::vector<CPt2D<int>> rimEdge;
    EXPECT_EQ(IntsecLnRg(0, 1, 5, r, &pts, &rimEdge), 4);
    // Each pair holds the rim in x and the edge in y.
    EXPECT_EQ(rimEdge, (std::vector<CPt2D<int>>{{-1, 1}, {-1, 3}, {0, 1}, {0, 3}}));
    // The line x + y = 0 meets the region just at its corner (0, 0), which is a touch.
    EXPECT_EQ(IntsecLnRg(1, 1, 0, r, &pts, nullptr), 0);
    CRing2D<float> holesOnly = r;
    holesOnly.ORim().clear();
    // Without an outer rim the region is empty, so its hole is not searched, and the pairs of the
    // earlier call are cleared.
    EXPECT_EQ(IntsecLnRg(0, 1, 5, holesOnly, &pts, &rimEdge), 0);
    EXPECT_TRUE(rimEdge.empty());
    EXPECT_EQ(IntsecLnRg(CLine2D<float>(-1, 5, 5, 5), r, &pts, &rimEdge), 2);
    EXPECT_EQ(rimEdge, (std::vector<CPt2D<int>>{{-1, 3}, {0, 3}}));
    EXPECT_EQ(IntsecLnRg(CLine2D<float>(-1, 5, 5, 5), holesOnly, &pts, nullptr), 0);
    CRing2D<double> d(kSquare);
    std::vector<SIntsec<double>> recD;
    EXPECT_EQ(IntsecLnRg(d, &recD, 1, 0, 5), 2);
}

TEST(Crossing, ArrayAgainstArray)
{
    const PtsD other{{5, 5}, {15, 5}, {15, 15}, {5, 15}};
    PtsD out;
    std::vector<int> ea, eb;
    // The results follow the edges of the first outline: its edge 1 meets edge 0 of the other at
    // (10, 5), then its edge 2 meets edge 3 at (5, 10).
    EXPECT_EQ(IntsecPyPy(kSquare.data(), 4, true, other.data(), 4, true, &out, &ea, &eb), 2);
    EXPECT_EQ(out, (PtsD{{10, 5}, {5, 10}}));
    EXPECT_EQ(ea, (std::vector<int>{1, 2}));
    EXPECT_EQ(eb, (std::vector<int>{0, 3}));
    const PtsD corner{{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    EXPECT_EQ(IntsecPyPy(kSquare.data(), 4, true, corner.data(), 4, true, &out, &ea, nullptr), 0);
    // Two outlines crossing at a shared vertex: counted once.
    const PtsD cross{{10, 10}, {0, 20}, {20, 20}};
    const PtsD x{{0, 0}, {10, 10}, {20, 0}};
    // These two merely touch: one comes to (10, 10) from smaller y and turns back, the other lies
    // wholly at larger y.
    EXPECT_EQ(IntsecPyPy(x.data(), 3, false, cross.data(), 3, true, &out, nullptr, nullptr), 0);
    const PtsD through{{5, 5}, {10, 10}, {15, 15}};
    const PtsD across{{15, 5}, {10, 10}, {5, 15}};
    // Four edges meet at (10, 10), yet the pair gives one crossing, stored with the edges that
    // start at the shared vertex.
    EXPECT_EQ(IntsecPyPy(through.data(), 3, false, across.data(), 3, false, &out, &ea, &eb), 1);
    EXPECT_EQ(out, (PtsD{{10, 10}}));
    // A vertex of A lying inside an edge of B: counted when A passes through.
    const PtsD bent{{5, -5}, {5, 0}, {6, 5}};
    EXPECT_EQ(IntsecPyPy(bent.data(), 3, false, kSquare.data(), 4, true, &out, &ea, &eb), 1);
    EXPECT_EQ(out, (PtsD{{5, 0}}));
    EXPECT_EQ(ea, (std::vector<int>{1}));
    EXPECT_EQ(eb, (std::vector<int>{0}));
    // Swapping the arguments keeps the crossing and exchanges the two edge lists.
    EXPECT_EQ(IntsecPyPy(kSquare.data(), 4, true, bent.data(), 3, false, &out, &ea, &eb), 1);
    EXPECT_EQ(ea, (std::vector<int>{0}));
    EXPECT_EQ(eb, (std::vector<int>{1}));
}

TEST(Crossing, Containment)
{
    struct LineCase { CLine2D<double> s; int code; };
    // Code 1 is strictly inside, 2 partly outside, 3 within the polygon but touching its outline,
    // and 0 outside. A chord between two corners and a segment lying on an edge both give 3.
    const LineCase lines[] = {{{2, 2, 8, 8}, 1}, {{-2, 5, 5, 5}, 2}, {{0, 0, 10, 10}, 3}, {{0, 5, 10, 5}, 3},
                              {{-5, 5, 15, 5}, 2}, {{12, 0, 12, 10}, 0}, {{10, 0, 10, 10}, 3}};
    for (const LineCase& c : lines) {
        SCOPED_TRACE(testing::Message() << c.s.start.x << "," << c.s.start.y << "-" << c.s.end.x << "," << c.s.end.y);
        EXPECT_EQ(LineInPolygon(c.s, kSquare.data(), 4), c.code);
    }
    struct RectCase { CRect<double> r; int code; };
    // Here 3 means that the rectangle surrounds the polygon. A rectangle equal to the square gives
    // 2, like a partial overlap, because it is neither strictly inside nor strictly around.
    const RectCase rects[] = {{{2, 2, 8, 8}, 1}, {{-5, -5, 15, 15}, 3}, {{20, 20, 30, 30}, 0}, {{5, 5, 15, 15}, 2},
                              {{0, 0, 10, 10}, 2}};
    for (const RectCase& c : rects) {
        SCOPED_TRACE(testing::Message() << c.r.left << "," << c.r.top);
        EXPECT_EQ(RectInPolygon(c.r, kSquare.data(), 4), c.code);
    }
    const PtsD inner{{2, 2}, {8, 2}, {8, 8}};
    EXPECT_EQ(PolyInPolygon(inner.data(), 3, true, kSquare.data(), 4), 1);
    const PtsD half{{2, 2}, {8, 2}, {18, 2}};
    EXPECT_EQ(PolyInPolygon(half.data(), 3, false, kSquare.data(), 4), 2);
    const PtsD far{{20, 2}, {28, 2}};
    EXPECT_EQ(PolyInPolygon(far.data(), 2, false, kSquare.data(), 4), 0);
    // The same single point inside the square gives 1 when passed as closed and 0 when passed as
    // open.
    EXPECT_EQ(PolyInPolygon(inner.data(), 1, true, kSquare.data(), 4), 1);
    EXPECT_EQ(PolyInPolygon(inner.data(), 1, false, kSquare.data(), 4), 0);
    // For a point, 2 means on an edge and 3 on a vertex.
    EXPECT_EQ(PointInPolygon(CPt2D<int>(10, 5), kSquare.data(), 4), 2);
    EXPECT_EQ(PointInPolygon(CPt2D<int>(0, 0), kSquare.data(), 4), 3);

    const CRing2D<float> r = CrossSquareWithHole(4, 6);
    // A ring adds code 4, for a rectangle inside the outer rim that surrounds a hole. The one
    // lying wholly within the hole gives 0, since it meets no material.
    EXPECT_EQ(RectInRing(CRect<float>(1, 1, 9, 9), r), 4);
    EXPECT_EQ(RectInRing(CRect<float>(1, 1, 3, 3), r), 1);
    EXPECT_EQ(RectInRing(CRect<float>(3, 3, 5, 5), r), 2);
    EXPECT_EQ(RectInRing(CRect<float>(-1, -1, 11, 11), r), 3);
    EXPECT_EQ(RectInRing(CRect<float>(20, 20, 30, 30), r), 0);
    EXPECT_EQ(RectInRing(CRect<float>(4.5f, 4.5f, 5.5f, 5.5f), r), 0);
    EXPECT_EQ(LineInRing(CLine2D<float>(1, 5, 9, 5), r), 2);
    EXPECT_EQ(LineInRing(CLine2D<float>(1, 1, 9, 1), r), 1);
    // This segment follows the hole's edge at y = 4, so it touches the rim without leaving the
    // material.
    EXPECT_EQ(LineInRing(CLine2D<float>(4, 4, 6, 4), r), 3);
}
