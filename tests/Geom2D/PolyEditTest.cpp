/*
 * Checks the vertex editing functions on small outlines whose results can be worked out by hand.
 * Densifying and smoothing read an array with a count and fill a separate vector, while reducing,
 * straightening and spike removal change the vector they are given. Several blocks reuse one
 * output vector on purpose, so a call that failed to replace old contents would show up. The
 * expected lists also fix the vertex order, so an implementation that starts a closed result at
 * another vertex fails here.
 */
#include "Geom2D/PolyEdit.h"

#include <gtest/gtest.h>

using namespace QOR;

using PtsF = std::vector<CPt2D<float>>;
using PtsD = std::vector<CPt2D<double>>;

TEST(PolyEdit, DensifyInsertsByEdgeLength)
{
    PtsF out{{1, 1}};
    const PtsF seg{{0, 0}, {14, 0}};
    // A negative step yields an empty result and also drops the point that was in the output
    // before.
    DensifyVertex(seg.data(), 2, false, -1, &out);
    EXPECT_TRUE(out.empty());
    // The piece count is length over step, rounded to nearest: 14 / 10 gives 1 and the edge stays
    // whole, 15 / 10 gives 2, and 25 / 10 gives 3.
    DensifyVertex(seg.data(), 2, false, 10, &out);
    EXPECT_EQ(out, seg);
    const PtsF seg15{{0, 0}, {15, 0}};
    DensifyVertex(seg15.data(), 2, false, 10, &out);
    EXPECT_EQ(out, (PtsF{{0, 0}, {7.5f, 0}, {15, 0}}));
    const PtsF seg25{{0, 0}, {0, 25}};
    DensifyVertex(seg25.data(), 2, false, 10, &out);
    EXPECT_EQ(out, (PtsF{{0, 0}, {0, float(25.0 / 3)}, {0, float(25.0 * 2 / 3)}, {0, 25}}));
    const PtsF square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // For a closed outline the points of the closing edge come first, so (0, 5), halfway between
    // the last and the first vertex, precedes vertex 0.
    DensifyVertex(square.data(), 4, true, 5, &out);
    EXPECT_EQ(out, (PtsF{{0, 5}, {0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}}));
    // An edge of length zero gets no new points, and its repeated vertex is kept.
    const PtsF twice{{0, 0}, {0, 0}, {20, 0}};
    DensifyVertex(twice.data(), 3, false, 10, &out);
    EXPECT_EQ(out, (PtsF{{0, 0}, {0, 0}, {10, 0}, {20, 0}}));
}

TEST(PolyEdit, ReduceRemovesStraightAndSpikyVertices)
{
    PtsD open{{0, 0}, {5, 0}, {10, 0}};
    ReduceVertex(&open, false, 0.01);
    EXPECT_EQ(open, (PtsD{{0, 0}, {10, 0}}));
    const PtsD square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    PtsD s = square;
    // The limit is strict: corners that turn by exactly a quarter turn stay. Just above it they
    // go, but removal stops at two vertices instead of emptying the outline.
    ReduceVertex(&s, true, kHalfPi);
    EXPECT_EQ(s, square);
    ReduceVertex(&s, true, kHalfPi + 0.01);
    EXPECT_EQ(s.size(), 2u);
    PtsD dup{{0, 0}, {3, 1}, {3, 1}, {0, 5}};
    // With a limit of zero even a repeated vertex stays; the smallest positive limit removes one
    // of the pair.
    ReduceVertex(&dup, true, 0);
    EXPECT_EQ(dup.size(), 4u);
    ReduceVertex(&dup, true, 1e-9);
    EXPECT_EQ(dup, (PtsD{{0, 0}, {3, 1}, {0, 5}}));
    // A spike (fold back) and a collinear run in one closed outline; the previous vertex is
    // judged again after each removal.
    std::vector<CPt2D<int>> poly{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 20}, {5, 10}, {0, 10}};
    ReduceVertex(&poly, true, 0.05);
    EXPECT_EQ(poly, (std::vector<CPt2D<int>>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
}

// Distance, not angle: a zigzag a millionth wide along a straight side and a point next to its
// neighbour go, a corner of any angle stays; an open polyline keeps its ends; a closed one
// straightened below three points is empty.
TEST(PolyEdit, StraightenDropsVerticesWithinReachOfTheirNeighboursLine)
{
    PtsF zigzag{{0, 0}, {10, 1e-6f}, {20, -1e-6f}, {30, 0}, {30, 30}, {30.000002f, 30}, {0, 30}};
    StraightenVertex(&zigzag, true, 1e-5);
    const PtsF corners{{0, 0}, {30, 0}, {30, 30}, {0, 30}};
    ASSERT_EQ(zigzag.size(), corners.size());
    // Compared with a tolerance because either point of the close pair near (30, 30) may be the
    // one that survives.
    for (size_t k = 0; k < corners.size(); ++k) {
        EXPECT_NEAR(zigzag[k].x, corners[k].x, 1e-5);
        EXPECT_NEAR(zigzag[k].y, corners[k].y, 1e-5);
    }
    PtsD open{{0, 0}, {5, 1e-9}, {10, 0}, {10, 5}};
    StraightenVertex(&open, false, 1e-6);
    EXPECT_EQ(open, (PtsD{{0, 0}, {10, 0}, {10, 5}}));
    // The second point lies next to the fixed start, so it is the one to go; the end itself must
    // not move.
    PtsD end{{0, 0}, {1e-9, 0}, {10, 0}};
    StraightenVertex(&end, false, 1e-6);
    EXPECT_EQ(end, (PtsD{{0, 0}, {10, 0}}));
    // The corner at (10, 0) is extremely sharp, yet its neighbours are 0.001 apart, far beyond the
    // reach of 1e-6, so nothing is dropped.
    PtsD sharp{{0, 0}, {10, 0}, {0, 0.001}};
    StraightenVertex(&sharp, true, 1e-6);
    EXPECT_EQ(sharp.size(), 3u);
    PtsD flat{{0, 0}, {5, 1e-9}, {10, 0}};
    StraightenVertex(&flat, true, 1e-6);
    EXPECT_TRUE(flat.empty());
}

TEST(PolyEdit, SmoothWindows)
{
    const PtsD line{{0, 0}, {3, 3}, {0, 6}, {3, 9}, {0, 12}};
    PtsD w3, w;
    // A window of 3 averages a vertex with its two neighbours: x is (0 + 3 + 0) / 3 = 1, then (3 +
    // 0 + 3) / 3 = 2. The ends of an open line are copied unchanged.
    SmoothVertex(line.data(), 5, false, 3, &w3);
    EXPECT_EQ(w3.front(), line.front());
    EXPECT_EQ(w3.back(), line.back());
    EXPECT_DOUBLE_EQ(w3[1].x, 1);
    EXPECT_DOUBLE_EQ(w3[2].x, 2);
    // Windows below 3 behave as 3.
    for (int window : {0, 1, 2}) {
        SmoothVertex(line.data(), 5, false, window, &w);
        EXPECT_EQ(w, w3);
    }
    // An even window grows to the next odd one, here 5. Where it reaches past the start the first
    // point is repeated, which gives the two leading zeros in the sum.
    SmoothVertex(line.data(), 5, false, 4, &w);
    EXPECT_DOUBLE_EQ(w[1].x, (0 + 0 + 3 + 0 + 3) / 5.0);
    const PtsD two{{0, 0}, {4, 4}};
    SmoothVertex(two.data(), 2, false, 3, &w);
    EXPECT_EQ(w, two);
    const PtsD tri{{0, 0}, {3, 0}, {0, 3}};
    SmoothVertex(tri.data(), 3, true, 3, &w);
    EXPECT_EQ(w, (PtsD{{1, 1}, {1, 1}, {1, 1}}));
    // A closed outline has no fixed ends, and a window wider than the outline still weighs the
    // three vertices equally, so the mean stays (1, 1).
    SmoothVertex(tri.data(), 3, true, 9, &w);
    EXPECT_EQ(w, (PtsD{{1, 1}, {1, 1}, {1, 1}}));
    std::vector<CPt2D<float>> wf;
    SmoothVertex(static_cast<const CPt2D<float>*>(nullptr), 0, true, 3, &wf);
    EXPECT_TRUE(wf.empty());
}

TEST(PolyEdit, RemoveSpikeCutsExcursions)
{
    PtsD a{{0, 0}, {10, 0.5}, {20, 0}, {20, 20}, {12, 20.3}, {11, 40}, {9, 20.2}, {0, 20.1}};
    RemoveSpike(&a, 3);
    EXPECT_EQ(a, (PtsD{{0, 0}, {10, 0.5}, {20, 0}, {20, 20}, {12, 20.3}, {9, 20.2}, {0, 20.1}}));
    // More than the tip (5, 30) goes here: the corners (0, 0) and (10, 0) are cut as well, and the
    // result starts at (10, 10).
    PtsD b{{0, 0}, {10, 0}, {10, 10}, {6, 10}, {5, 30}, {4, 10}, {0, 10}};
    RemoveSpike(&b, 3);
    EXPECT_EQ(b, (PtsD{{10, 10}, {6, 10}, {4, 10}, {0, 10}}));
    PtsD three{{0, 0}, {1, 0}, {0, 1}};
    RemoveSpike(&three, 3);
    EXPECT_EQ(three.size(), 3u);
    PtsD oct;
    for (int k = 0; k < 8; ++k)
        oct.push_back({std::cos(k * kPi / 4), std::sin(k * kPi / 4)});
    PtsD o = oct;
    RemoveSpike(&o, 2);
    EXPECT_EQ(o, oct);
    // A factor of zero changes nothing; b still has the four points left by the earlier call.
    RemoveSpike(&b, 0);
    EXPECT_EQ(b.size(), 4u);
}
