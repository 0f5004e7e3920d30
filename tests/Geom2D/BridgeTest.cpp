/*
 * Checks three helpers for cutting paths: Gen joins neighbouring rings by bridges of a given width
 * and greatest length, OpenPolygon splits an outline into pieces with uncut tabs between them, and
 * GenLeadIO finds the points where the tool enters and leaves. Gen works in place on the ring
 * vector, so a bridge shows as a smaller ring count. OpenPolygon returns the number of pieces, and
 * GenLeadIO returns whether it found its points.
 */
#include "Geom2D/Bridge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace QOR;

namespace {

// The corner order fixes the edge numbers used below: edge 1 is the side at x1 and edge 3 the side
// at x0, each running from corner k to the next.
std::vector<CPt2D<double>> BridgeSquare(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

void ExpectPoints(const std::vector<CPt2D<double>>& got, const std::vector<CPt2D<double>>& want, double tol)
{
    // On a size mismatch this leaves the helper at once, so the loop cannot index past the end of
    // want. The calling test still goes on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_NEAR(got[k].x, want[k].x, tol) << k;
        EXPECT_NEAR(got[k].y, want[k].y, tol) << k;
    }
}

}  // namespace

TEST(Bridge, TwoSquaresJoinedByTheBestBridge)
{
    std::vector<CRing2D<double>> rings = {CRing2D<double>(BridgeSquare(0, 0, 10, 10)), CRing2D<double>(BridgeSquare(12, 0, 22, 10))};
    CBridge<double> gen;
    // The result is 0 although a bridge is made, so it cannot serve as a count of bridges.
    EXPECT_EQ(gen.Gen(&rings, 1, 3), 0);
    ASSERT_EQ(rings.size(), 1u);
    // The gap from x = 10 to 12 is bridged between y = 4.5 and 5.5, halfway along the facing
    // sides. Both outlines are spliced into one, each running opposite to its input order, and the
    // bridge adds 2 * 1 to the area.
    ExpectPoints(rings[0].ORim(), {{10, 4.5}, {10, 0}, {0, 0}, {0, 10}, {10, 10}, {10, 5.5},
                                   {12, 5.5}, {12, 10}, {22, 10}, {22, 0}, {12, 0}, {12, 4.5}}, 0);
    EXPECT_NEAR(rings[0].Area(), 200 + 2, 1e-12);
}

TEST(Bridge, NothingForBadArgumentsLongGapsOrSmallLayouts)
{
    const std::vector<CRing2D<double>> start = {CRing2D<double>(BridgeSquare(0, 0, 10, 10)),
                                                CRing2D<double>(BridgeSquare(12, 0, 22, 10))};
    CBridge<double> gen;
    for (auto [w, L] : {std::pair<double, double>{0, 3}, {1, 0}, {-1, 3}}) {
        std::vector<CRing2D<double>> rings = start;
        gen.Gen(&rings, w, L);
        ASSERT_EQ(rings.size(), 2u);
        EXPECT_EQ(rings[0].ORim(), start[0].ORim());
    }
    std::vector<CRing2D<double>> none;
    EXPECT_EQ(gen.Gen(&none, 1, 3), 0);
    // Five apart: every candidate is longer than L.
    std::vector<CRing2D<double>> apart = {CRing2D<double>(BridgeSquare(0, 0, 10, 10)), CRing2D<double>(BridgeSquare(15, 0, 25, 10))};
    gen.Gen(&apart, 1, 3);
    EXPECT_EQ(apart.size(), 2u);
    // A layout only 4 w high gets no bridge.
    std::vector<CRing2D<double>> flat = {CRing2D<double>(BridgeSquare(0, 0, 10, 4)), CRing2D<double>(BridgeSquare(11, 0, 21, 4))};
    // The gap of 1 is well below L = 3, so it is the height and not the length that stops this
    // bridge.
    gen.Gen(&flat, 1, 3);
    EXPECT_EQ(flat.size(), 2u);
}

TEST(Bridge, PartInsideAHoleOfAnother)
{
    // A frame with a square hole and a part in the hole, 1 apart on the right side.
    CRing2D<double> frame(BridgeSquare(0, 0, 40, 40));
    frame.AddIRim(BridgeSquare(10, 10, 30, 30));
    std::vector<CRing2D<double>> rings = {frame, CRing2D<double>(BridgeSquare(12, 12, 29, 28))};
    const double total = rings[0].Area() + rings[1].Area();
    CBridge<double> gen;
    gen.Gen(&rings, 1, 2.5);
    ASSERT_EQ(rings.size(), 1u);
    // One bridge turns the gap around the part into a C shape, still bounded by a single inner
    // rim. A second bridge would cut it in two.
    EXPECT_EQ(rings[0].CountIRim(), 1);
    // The bridged part now bounds the hole together with the frame's hole outline; material adds
    // the bridge and nothing is lost.
    EXPECT_GT(rings[0].Area(), total);
    // The areas before are 1600 - 400 and 17 * 16, together 1472. A bridge across the gap of 1
    // gives about 1473, within the limit of 1477.
    EXPECT_LT(rings[0].Area(), total + 2 * 1 * 2.5);
}

TEST(Bridge, CandidateScoreAndCrossing)
{
    std::vector<CRing2D<double>> rings = {CRing2D<double>(BridgeSquare(0, 0, 10, 10)), CRing2D<double>(BridgeSquare(12, 0, 22, 10))};
    // Each record holds ring index, rim (-1 for the outer one), edge and point. The two arrays are
    // the bridge's long sides, here at y = 2.5 and y = 3.5, both going from x = 10 to x = 12.
    const SIntsec<double> first[2] = {SIntsec<double>(0, -1, 1, CPt2D<double>(10, 2.5)),
                                      SIntsec<double>(1, -1, 3, CPt2D<double>(12, 2.5))};
    const SIntsec<double> second[2] = {SIntsec<double>(0, -1, 1, CPt2D<double>(10, 3.5)),
                                       SIntsec<double>(1, -1, 3, CPt2D<double>(12, 3.5))};
    const CBridge<double>::SBri b(&rings, first, second);
    EXPECT_DOUBLE_EQ(b.LenOfLongSide(), 2);
    // Off-centre placing costs a factor of 1.4, so the score is about 3.57 against 5 for the
    // centred bridge of equal length.
    EXPECT_DOUBLE_EQ(b.q, 10 / (2 * 1.4));
    // A centred candidate scores higher and sorts after it.
    const SIntsec<double> cFirst[2] = {SIntsec<double>(0, -1, 1, CPt2D<double>(10, 4.5)),
                                       SIntsec<double>(1, -1, 3, CPt2D<double>(12, 4.5))};
    const SIntsec<double> cSecond[2] = {SIntsec<double>(0, -1, 1, CPt2D<double>(10, 5.5)),
                                        SIntsec<double>(1, -1, 3, CPt2D<double>(12, 5.5))};
    const CBridge<double>::SBri centred(&rings, cFirst, cSecond);
    EXPECT_DOUBLE_EQ(centred.q, 5);
    // CmpQ sorts by rising score, so the best candidate stands at the back of a sorted list.
    EXPECT_TRUE(CBridge<double>::SBri::CmpQ()(b, centred));
    EXPECT_FALSE(b.Intsec(centred));
    // A bridge whose long side crosses this one's.
    CBridge<double>::SBri across;
    // The line from s[0] to s[2] runs along x = 11 from y = 0 to 5 and cuts both long sides of b.
    // The other line, at x = 20, is far from them.
    across.s[0].point = CPt2D<double>(11, 0);
    across.s[2].point = CPt2D<double>(11, 5);
    across.s[1].point = CPt2D<double>(20, 0);
    across.s[3].point = CPt2D<double>(20, 5);
    EXPECT_TRUE(b.Intsec(across));
}

TEST(Bridge, OpenPolygonWithTabs)
{
    const std::vector<CPt2D<double>> sq = BridgeSquare(0, 0, 100, 100);
    std::vector<std::vector<CPt2D<double>>> paths;
    // Each 100 long side gets 100 / 30 = 3 tabs of 2, leaving four equal stretches of (100 - 6) /
    // 4 = 23.5. The first piece begins after the last tab of the closing side and runs around
    // corner (0, 0).
    ASSERT_EQ(OpenPolygon(sq.data(), 4, 2, 30, true, 0, 0, &paths), 12);
    ExpectPoints(paths[0], {{0, 23.5}, {0, 0}, {23.5, 0}}, 1e-12);
    ExpectPoints(paths[1], {{25.5, 0}, {49, 0}}, 1e-12);

    ASSERT_EQ(OpenPolygon(sq.data(), 4, 2, 30, true, 3, 3, &paths), 12);
    ASSERT_GE(paths[0].size(), 2u);
    // Each piece gains a lead point at both ends, 3 away from the outline. For an outer outline
    // that is towards negative y here, outside the square.
    ExpectPoints({paths[0].end() - 2, paths[0].end()}, {{23.5, 0}, {23.5, -3}}, 1e-12);
    ExpectPoints({paths[1].begin(), paths[1].begin() + 2}, {{25.5, -3}, {25.5, 0}}, 1e-12);
    // As a hole the leads go inside.
    ASSERT_EQ(OpenPolygon(sq.data(), 4, 2, 30, false, 3, 3, &paths), 12);
    EXPECT_NEAR(paths[0].back().y, 3, 1e-12);

    const std::vector<CPt2D<double>> run = {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {40, 10}, {0, 10}};
    // The four collinear edges of 10 together get one tab, from x = 24 to 26, although each is
    // shorter than the spacing of 15. The 40 long top edge gets two, with stretches of (40 - 4) /
    // 3 = 12.
    ASSERT_EQ(OpenPolygon(run.data(), 7, 2, 15, true, 0, 0, &paths), 3);
    EXPECT_EQ(paths[0].back(), CPt2D<double>(24, 0));
    EXPECT_EQ(paths[1].front(), CPt2D<double>(26, 0));
    EXPECT_NEAR(paths[1].back().x, 28, 1e-12);   // first tab of the top edge: piece 12 from (40, 10)
    EXPECT_NEAR(paths[1].back().y, 10, 1e-12);

    const std::vector<CPt2D<double>> tri = {{0, 0}, {10, 0}, {5, 8}};
    // No side reaches 30, so there is no tab. The result is 0 and the pieces left from the
    // previous call are cleared.
    EXPECT_EQ(OpenPolygon(tri.data(), 3, 2, 30, true, 0, 0, &paths), 0);
    EXPECT_TRUE(paths.empty());
    EXPECT_EQ(OpenPolygon(sq.data(), 4, 0, 30, true, 0, 0, &paths), 0);
    EXPECT_EQ(OpenPolygon(sq.data(), 4, 2, 0, true, 0, 0, &paths), 0);
}

// Sizes that cannot be counted end at once: an edge of infinite length gets no tab (the edges
// beside it get theirs), and a layout of infinite size or a bridge width below the resolution
// of the coordinates gets no bridge.
TEST(Bridge, InfiniteOrUnresolvableSizesEnd)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<CPt2D<double>> spike = {{0, 0}, {inf, 0}, {10, 10}, {0, 10}};
    std::vector<std::vector<CPt2D<double>>> paths;
    // The ten pieces come from the two finite edges, each 10 long; the two edges that meet at the
    // infinite corner add none.
    EXPECT_EQ(OpenPolygon(spike.data(), 4, 1, 1, true, 0, 0, &paths), 10);
    const std::vector<CPt2D<double>> huge = {{0, 0}, {1e300, 0}, {1e300, 1}, {0, 1}};
    // These lengths are finite, but 1e300 / 1 tabs is far beyond any int, and the sides of length
    // 1 are too short for a tab of 1.
    EXPECT_EQ(OpenPolygon(huge.data(), 4, 1, 1, true, 0, 0, &paths), 0);

    CBridge<double> gen;
    std::vector<CRing2D<double>> endless = {CRing2D<double>(BridgeSquare(0, 0, 10, 10)), CRing2D<double>(spike)};
    gen.Gen(&endless, 1, 3);
    EXPECT_EQ(endless.size(), 2u);
    std::vector<CRing2D<double>> far = {CRing2D<double>(BridgeSquare(1e9, 1e9, 1e9 + 10, 1e9 + 10)),
                                        CRing2D<double>(BridgeSquare(1e9 + 12, 1e9, 1e9 + 22, 1e9 + 10))};
    // Near 1e9 neighbouring doubles are about 1.2e-7 apart, so adding a width of 1e-9 to a
    // coordinate changes nothing.
    gen.Gen(&far, 1e-9, 3);
    EXPECT_EQ(far.size(), 2u);
}

TEST(Bridge, LeadPointsOnTheScrapSide)
{
    const std::vector<CPt2D<double>> sq = BridgeSquare(0, 0, 10, 10);
    CPt2D<double> in, out;
    // Outside, the entry lies on the first edge extended backwards and the exit on the closing
    // edge extended forwards, so the tool passes corner (0, 0) without turning at either end.
    ASSERT_TRUE(GenLeadIO(sq.data(), 4, true, 2, 2, &in, &out));
    EXPECT_NEAR(in.x, -2, 1e-12);
    EXPECT_NEAR(in.y, 0, 1e-12);
    EXPECT_NEAR(out.x, 0, 1e-12);
    EXPECT_NEAR(out.y, -2, 1e-12);
    ASSERT_TRUE(GenLeadIO(sq.data(), 4, false, 2, 2, &in, &out));
    // Inside, the two leads of length 2 split the right angle at the corner into three: the entry
    // is at 60 degrees from the first edge and the exit at 30.
    EXPECT_NEAR(in.x, 1, 1e-12);
    EXPECT_NEAR(in.y, std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(out.x, std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(out.y, 1, 1e-12);
    in = out = CPt2D<double>(7, 7);
    // With both lengths 0 there is no lead to compute, and the points keep their old values.
    EXPECT_FALSE(GenLeadIO(sq.data(), 4, true, 0, 0, &in, &out));
    const std::vector<CPt2D<double>> same = {{1, 1}, {1, 1}, {1, 1}};
    EXPECT_FALSE(GenLeadIO(same.data(), 3, true, 2, 2, &in, &out));
    EXPECT_EQ(in, CPt2D<double>(7, 7));
}
