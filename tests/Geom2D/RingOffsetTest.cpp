/*
 * Checks how rings are grown and shrunk, from the single steps up to whole regions: shifting a
 * curve, cutting the loops a curve makes with itself, merging two outlines, then building outer
 * and inner rims. Expected corners are worked out by hand where the shape is simple. Elsewhere a
 * plain quadratic scan, an area, or the distance back to the source outline serves as the measure.
 * Random shapes use fixed seeds, so a failure can be run again. Several tests also pin what the
 * arguments hold after a call that returns false or stops early.
 */
#include "Geom2D/RingOffset.h"

#include "Geom2D/Crossing.h"
#include "Geom2D/Intersection.h"

#include "Geom2D/TestShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace QOR;
using QOR::Test::Square;

namespace {

// Compares in order, so a result with the right corners but another start vertex or direction
// fails too. The size check returns from this helper alone, which keeps the loop in range while
// the calling test goes on. A tolerance of 0 asks for equal values.
template <class T>
void ExpectOffsetPoints(const std::vector<CPt2D<T>>& got, const std::vector<CPt2D<double>>& want, double tol)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_NEAR(got[k].x, want[k].x, tol) << k;
        EXPECT_NEAR(got[k].y, want[k].y, tol) << k;
    }
}

double DistToRim(const std::vector<CPt2D<double>>& rim, const CPt2D<double>& p)
{
    // The start value is what comes back for an empty rim; the modulo below adds the closing edge
    // from the last vertex to the first.
    double best = 1e300;
    for (size_t k = 0; k < rim.size(); ++k)
        best = std::min(best, DistPtSeg(p, CLine2D<double>(rim[k], rim[(k + 1) % rim.size()]),
                                        static_cast<CPt2D<double>*>(nullptr)));
    return best;
}

// Loop removal exactly as the scan is defined: the reference for the indexed version.
template <class T>
bool ReferenceRemoveIntsec(std::vector<CPt2D<T>>& V, bool closed)
{
    // The closed case below reads V[N - 1], so an empty curve has to leave here.
    if (V.empty())
        return false;
    int N = static_cast<int>(V.size());
    // The edge under test runs from prev to V[e]. A closed curve starts with its closing edge,
    // from the last vertex to V[0]; an open one has no such edge and starts with V[0] to V[1].
    CPt2D<T> prev = closed ? V[N - 1] : V[0];
    int e = closed ? 0 : 1;
    bool removed = false;
    while (e < N) {
        bool crossed = false;
        // The other edge runs from V[f] to V[f + 1]. Starting at e + 1 leaves out the edge that
        // begins at V[e], which shares a vertex with the tested one, and ending at N - 2 keeps f +
        // 1 in range.
        for (int f = e + 1; e + 2 < N && f <= N - 2 && !crossed; ++f) {
            // With e at 0, prev equals the last vertex, so the last edge meets the tested one
            // there without crossing it. This also holds for an open curve once a kept loop has
            // set e back to 0.
            if (e == 0 && f == N - 2)
                continue;
            CPt2D<T> P;
            const CLine2D<T> A(prev, V[e]), B(V[f], V[f + 1]);
            int code;
            // The tests compare points for equality, so the routine that computes P matters down
            // to its rounding, and it differs between double and the other types.
            if constexpr (std::is_same_v<T, double>)
                code = Intersect(A, B, &P);
            else
                code = IntsecSegSeg(A, B, &P);
            if (code != 1)
                continue;
            removed = crossed = true;
            // The crossing splits the curve in two, and the part from V[e] to V[f] is kept if it
            // holds more than about half of the vertices. With N = 10, e = 1 and f = 7, 6 > 5
            // keeps V[1] to V[7] plus P, 8 points. With f = 3 that part goes instead and P takes
            // its place, again leaving 8.
            if (f - e > N / 2) {
                std::vector<CPt2D<T>> loop(V.begin() + e, V.begin() + f + 1);
                loop.push_back(P);
                V.swap(loop);
                // P is now the last vertex of the kept loop, so the scan starts over from its
                // closing edge.
                prev = P;
                e = 0;
            } else {
                V.erase(V.begin() + e + 1, V.begin() + f + 1);
                // P replaces V[e] and e stays, so the shortened edge from prev to P is tested
                // again against the rest.
                V[e] = P;
            }
            // Either way of cutting leaves at least one vertex fewer, which is why the scan ends.
            N = static_cast<int>(V.size());
        }
        if (!crossed) {
            prev = V[e];
            ++e;
        }
    }
    return removed;
}

// A traced outline: a noisy blob followed pixel by pixel, so every edge is one unit long.
std::vector<CPt2D<float>> TracedBlob(int approxVertices, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> phase(0, kTwoPi);
    const double p1 = phase(rng), p2 = phase(rng), p3 = phase(rng);
    // Following a circle of radius R in axis steps takes about 8 R of them, so 3000 asked vertices
    // give R = 375. The waves make the true count differ somewhat.
    const double R = approxVertices / 8.0;
    std::vector<CPt2D<float>> out;
    int px = 0, py = 0;
    // Four samples per vertex move the target by roughly 0.2 pixel each on a plain circle, so it
    // seldom jumps further than to a neighbouring pixel.
    const int steps = approxVertices * 4;
    for (int k = 0; k <= steps; ++k) {
        const double a = kTwoPi * k / steps;
        // The waves add up to at most 0.28, so the radius stays positive and the outline keeps
        // going around the origin.
        const double r = R * (1 + 0.15 * std::sin(3 * a + p1) + 0.08 * std::sin(7 * a + p2) + 0.05 * std::sin(13 * a + p3));
        const int tx = static_cast<int>(std::lround(r * std::cos(a))), ty = static_cast<int>(std::lround(r * std::sin(a)));
        if (k == 0) {
            px = tx;
            py = ty;
            out.push_back(CPt2D<float>(float(px), float(py)));
            continue;
        }
        // Walks to the target one axis at a time, x before y. A diagonal move thus becomes two
        // unit edges, and an unchanged target adds no duplicate vertex.
        while (px != tx || py != ty) {
            if (px != tx)
                px += tx > px ? 1 : -1;
            else
                py += ty > py ? 1 : -1;
            out.push_back(CPt2D<float>(float(px), float(py)));
        }
    }
    // The last sample is a full turn from the first and normally lands on the same pixel. A closed
    // rim holds its start vertex once.
    if (out.size() > 1 && out.front() == out.back())
        out.pop_back();
    return out;
}

}  // namespace

TEST(RingOffset, ShiftCurveOfASquareMovesCornersAlongTheDiagonals)
{
    const std::vector<CPt2D<double>> sq = Square<double>(0, 0, 10, 10);
    const double d = 1;
    std::vector<CPt2D<double>> out;
    EXPECT_EQ(ShiftCurve(sq.data(), 4, true, &d, 1, false, &out), 4);
    // A corner moves by d along the normal of the chord between its two neighbours. At (0, 0) that
    // chord runs from (0, 10) to (10, 0), so the shift is sqrt(0.5) in x and in y, and the corner
    // ends up 0.71 from both edges, not 1.
    const double c = std::sqrt(0.5);
    ExpectOffsetPoints(out, {{-c, -c}, {10 + c, -c}, {10 + c, 10 + c}, {-c, 10 + c}}, 1e-12);
    // The flag before the output turns the shift to the other side. The output still holds the
    // first result, and four points are expected again, so it must be replaced and not appended
    // to.
    ShiftCurve(sq.data(), 4, true, &d, 1, true, &out);
    ExpectOffsetPoints(out, {{c, c}, {10 - c, c}, {10 - c, 10 - c}, {c, 10 - c}}, 1e-12);

    // The ends of an open curve have one neighbour each and move straight off their edge, here to
    // the right of its direction.
    const std::vector<CPt2D<float>> seg = {{0, 0}, {10, 0}};
    const float df = 1;
    std::vector<CPt2D<float>> fout;
    EXPECT_EQ(ShiftCurve(seg.data(), 2, false, &df, 1, false, &fout), 2);
    ExpectOffsetPoints(fout, {{0, -1}, {10, -1}}, 0);
    // A vertex whose neighbours coincide (a spike on itself) gives no point.
    const std::vector<CPt2D<float>> spike = {{0, 0}, {10, 0}, {0, 0}, {0, 10}};
    // Both neighbours of (10, 0) are (0, 0), so the chord there has no length and no normal.
    std::vector<CPt2D<float>> sp;
    ShiftCurve(spike.data(), 4, false, &df, 1, false, &sp);
    // Without the rule the spike would repeat the previous offset point.
    EXPECT_LE(sp.size(), 3u);
    for (size_t k = 1; k < sp.size(); ++k)
        EXPECT_NE(sp[k], sp[k - 1]);
    // Fewer than two vertices give no direction to shift along, and the count returned is 0.
    EXPECT_EQ(ShiftCurve(spike.data(), 0, true, &df, 1, false, &sp), 0);
    EXPECT_EQ(ShiftCurve(spike.data(), 1, true, &df, 1, false, &sp), 0);
}

TEST(RingOffset, ShiftCurveSpreadsSeveralDistances)
{
    const std::vector<CPt2D<double>> line = {{0, 0}, {10, 0}, {20, 0}};
    // The distances are spread from the first vertex to the last, so the middle one gets 1 + (3 -
    // 1) / 2 = 2.
    const double dist[2] = {1, 3};
    std::vector<CPt2D<double>> out;
    ShiftCurve(line.data(), 3, false, dist, 2, false, &out);
    ExpectOffsetPoints(out, {{0, -1}, {10, -2}, {20, -3}}, 1e-12);
}

TEST(RingOffset, RemoveIntsecCutsLoops)
{
    // The edge to (10, 10) crosses the edge from (10, 0) to (0, 10) at (5, 5). That point replaces
    // the two vertices between them.
    std::vector<CPt2D<double>> bow = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    EXPECT_TRUE(RemoveIntsec(&bow, true));
    ExpectOffsetPoints(bow, {{0, 0}, {5, 5}, {0, 10}}, 0);
    std::vector<CPt2D<float>> sq = Square<float>(0, 0, 10, 10);
    // Neighbouring edges of a square meet at their shared corners, which must not count as
    // crossings.
    EXPECT_FALSE(RemoveIntsec(&sq, true));
    EXPECT_EQ(sq, Square<float>(0, 0, 10, 10));
    std::vector<CPt2D<float>> none;
    EXPECT_FALSE(RemoveIntsec(&none, false));
}

TEST(RingOffset, IndexedLoopRemovalMatchesTheScan)
{
    std::mt19937 rng(3);
    for (int trial = 0; trial < 12; ++trial) {
        SCOPED_TRACE(trial);
        // A wobbly curve with many small loops (and a few large ones), above the indexed size.
        std::uniform_real_distribution<double> u(-1, 1);
        // Sizes run from 80 to 520 vertices.
        const int n = 80 + 40 * trial;
        std::vector<CPt2D<double>> v;
        for (int k = 0; k < n; ++k) {
            const double a = kTwoPi * k / n;
            const double r = 50 + 8 * std::sin(a * (5 + trial)) + 3 * u(rng);
            v.push_back(CPt2D<double>(r * std::cos(a) + 6 * u(rng), r * std::sin(a) + 6 * u(rng)));
        }
        for (bool closed : {true, false}) {
            std::vector<CPt2D<double>> a = v, b = v;
            // Both calls edit their own copy in place. The results must be equal point for point,
            // so the order in which loops are cut has to agree too, as one cut changes which
            // crossings come after it.
            EXPECT_EQ(RemoveIntsec(&a, closed), ReferenceRemoveIntsec(b, closed));
            EXPECT_EQ(a, b);
            std::vector<CPt2D<float>> fa, fb;
            // Rounding to float may move or remove a crossing, so the float curve is compared with
            // its own reference run and not with the double result.
            for (const CPt2D<double>& p : v) fa.push_back(CPt2D<float>(float(p.x), float(p.y)));
            fb = fa;
            EXPECT_EQ(RemoveIntsec(&fa, closed), ReferenceRemoveIntsec(fb, closed));
            EXPECT_EQ(fa, fb);
        }
    }
}

TEST(RingOffset, BoundedLoopRemovalStopsWithTheOutlineAsItWas)
{
    // A wobbly closed curve with loops, above the indexed size: within a budget that suffices it
    // is cut as the unbounded scan cuts it; a budget too small to index it, or to finish the scan,
    // leaves it as it was.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-1, 1);
    const int n = 400;
    std::vector<CPt2D<double>> v;
    for (int k = 0; k < n; ++k) {
        const double a = kTwoPi * k / n;
        const double r = 50 + 8 * std::sin(a * 9) + 3 * u(rng);
        v.push_back(CPt2D<double>(r * std::cos(a) + 6 * u(rng), r * std::sin(a) + 6 * u(rng)));
    }
    std::vector<CPt2D<double>> cut = v;
    // Without a loop in the curve, the expected result 1 below would be wrong, so this has to hold
    // first.
    ASSERT_TRUE(RemoveIntsec(&cut, true));
    struct Case { long long work; int result; };
    // 1 means cut, 0 nothing to cut and -1 stopped. The third budget is one unit short of indexing
    // 400 vertices; the fourth covers the index but leaves just 50 units for the scan.
    const Case cases[] = {{kLoopRemovalWork, 1}, {100 * n, 1}, {kLoopIndexWork * n - 1, -1},
                          {kLoopIndexWork * n + 50, -1}, {0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.work);
        std::vector<CPt2D<double>> a = v;
        EXPECT_EQ(RemoveIntsecWithin(&a, true, c.work), c.result);
        // After a stop the full input must be back, without the cuts made up to then.
        EXPECT_EQ(a, c.result > 0 ? cut : v);
    }
    // Below the indexed size the scan's pairs are few: no budget applies.
    std::vector<CPt2D<float>> bow = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    EXPECT_EQ(RemoveIntsecWithin(&bow, true, 0), 1);
    std::vector<CPt2D<float>> sq = Square<float>(0, 0, 10, 10);
    EXPECT_EQ(RemoveIntsecWithin(&sq, true, 0), 0);
}

TEST(RingOffset, MergePolygonCases)
{
    std::vector<CPt2D<double>> a = Square<double>(0, 0, 10, 10), b = Square<double>(5, 5, 15, 15);
    ASSERT_TRUE(MergePolygon(&a, &b));
    // The union starts at the crossing (5, 10), follows the first square round to the crossing
    // (10, 5), then the second one to (5, 15). The corners (10, 10) and (5, 5) lie inside the
    // other square and drop out.
    ExpectOffsetPoints(a, {{5, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 5}, {15, 5}, {15, 15}, {5, 15}}, 0);
    EXPECT_TRUE(b.empty());

    // If one outline contains the other, the result is true as well, but the second argument is
    // not emptied: the outer outline ends up in the first and the inner one in the second, swapped
    // if need be.
    std::vector<CPt2D<float>> big = Square<float>(0, 0, 10, 10), small = Square<float>(2, 2, 4, 4);
    EXPECT_TRUE(MergePolygon(&big, &small));
    EXPECT_EQ(big, Square<float>(0, 0, 10, 10));
    EXPECT_EQ(small, Square<float>(2, 2, 4, 4));
    EXPECT_TRUE(MergePolygon(&small, &big));
    EXPECT_EQ(small, Square<float>(0, 0, 10, 10));
    EXPECT_EQ(big, Square<float>(2, 2, 4, 4));

    std::vector<CPt2D<float>> far1 = Square<float>(0, 0, 10, 10), far2 = Square<float>(20, 0, 30, 10);
    EXPECT_FALSE(MergePolygon(&far1, &far2));
    EXPECT_EQ(far2, Square<float>(20, 0, 30, 10));
    std::vector<CPt2D<float>> empty;
    EXPECT_FALSE(MergePolygon(&far1, &empty));
}

TEST(RingOffset, MergePolygonOfLongOutlines)
{
    // Dense outlines take the indexed crossing search; the union is exact.
    auto dense = [](double x0, double y0, double x1, double y1) {
        // Each side gives 60 points, its start corner included and its end corner left to the next
        // side, so the 240 vertices hold no duplicate.
        std::vector<CPt2D<double>> out;
        const CPt2D<double> c[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 60; ++i)
                out.push_back(CPt2D<double>(c[k].x + (c[(k + 1) % 4].x - c[k].x) * i / 60,
                                            c[k].y + (c[(k + 1) % 4].y - c[k].y) * i / 60));
        return out;
    };
    // Vertices are 1/6 apart, so the shift of 5.05 puts the crossings inside edges and not on
    // vertices. The overlap is a square of side 10 - 5.05 = 4.95.
    std::vector<CPt2D<double>> a = dense(0, 0, 10, 10), b = dense(5.05, 5.05, 15.05, 15.05);
    ASSERT_TRUE(MergePolygon(&a, &b));
    EXPECT_NEAR(std::fabs(Area2(a.data(), static_cast<int>(a.size()))) / 2, 200 - 4.95 * 4.95, 1e-9);
    std::vector<CPt2D<double>> c = dense(0, 0, 10, 10), d = dense(20, 0, 30, 10);
    EXPECT_FALSE(MergePolygon(&c, &d));
}

TEST(RingOffset, GenORimAroundHoles)
{
    CRing2D<double> one;
    one.AddIRim(Square<double>(0, 0, 10, 10));
    ASSERT_TRUE(one.GenORim(1));
    const double c = std::sqrt(0.5);
    ExpectOffsetPoints(one.ORim(), {{-c, -c}, {10 + c, -c}, {10 + c, 10 + c}, {-c, 10 + c}}, 1e-12);
    EXPECT_EQ(one.CountIRim(), 1);
    // Distance 0 gives the hole's outline itself as the outer rim.
    ASSERT_TRUE(one.GenORim(0));
    EXPECT_EQ(one.ORim(), Square<double>(0, 0, 10, 10));

    // Two holes far apart: the hull of both grown outlines, turning like hole 0.
    for (bool reverse : {false, true}) {
        CRing2D<float> two;
        std::vector<CPt2D<float>> h0 = Square<float>(0, 0, 10, 10);
        if (reverse)
            std::reverse(h0.begin(), h0.end());
        two.AddIRim(h0);
        two.AddIRim(Square<float>(50, 0, 60, 10));
        ASSERT_TRUE(two.GenORim(1));
        EXPECT_EQ(two.ORim().size(), 4u);
        // Area2 is signed by direction, so a positive product means that both outlines turn the
        // same way.
        EXPECT_GT(Area2(two.ORim().data(), 4) * Area2(h0.data(), 4), 0);
        EXPECT_NEAR(std::fabs(Area2(two.ORim().data(), 4)) / 2, (60 + 2 * c) * (10 + 2 * c), 1e-3);
    }
    // Overlapping grown holes merge into one outline.
    CRing2D<double> merge;
    merge.AddIRim(Square<double>(0, 0, 10, 10));
    // The gap is 1 wide and each side grows by 0.71, so the grown outlines overlap and the result
    // spans 21 + 2 c by 10 + 2 c.
    merge.AddIRim(Square<double>(11, 0, 21, 10));
    ASSERT_TRUE(merge.GenORim(1));
    EXPECT_NEAR(std::fabs(Area2(merge.ORim().data(), static_cast<int>(merge.ORim().size()))) / 2,
                (21 + 2 * c) * (10 + 2 * c), 1e-9);
    // Without a hole there is nothing to grow around: the call fails, and the outer rim that was
    // there is gone as well.
    CRing2D<double> none(Square<double>(0, 0, 1, 1));
    EXPECT_FALSE(none.GenORim(1));
    EXPECT_TRUE(none.ORim().empty());
}

TEST(RingOffset, GenIRimOfASquareAndSmallRims)
{
    CRing2D<double> sq(Square<double>(0, 0, 10, 10));
    ASSERT_TRUE(sq.GenIRim(1, true, nullptr));
    ASSERT_EQ(sq.CountIRim(), 1);
    const double c = std::sqrt(0.5);
    ExpectOffsetPoints(sq.IRim(0), {{c, c}, {10 - c, c}, {10 - c, 10 - c}, {c, 10 - c}}, 1e-12);
    EXPECT_EQ(sq.ORim(), Square<double>(0, 0, 10, 10));

    // Two points enclose nothing, so no wall can be built. The hole added beforehand is still
    // removed by the failed call.
    CRing2D<float> tiny(std::vector<CPt2D<float>>{{0, 0}, {1, 1}});
    tiny.AddIRim(Square<float>(0, 0, 1, 1));
    EXPECT_FALSE(tiny.GenIRim(1, true, nullptr));
    EXPECT_EQ(tiny.CountIRim(), 0);
}

// Outlines with sharp inside corners: the wall is built, every vertex of it lies at the asked
// distance from the outline, and a dumbbell pinched below 2 d falls into two lobes.
TEST(RingOffset, GenIRimWallsAtTheAskedDistanceInsideSharpCorners)
{
    struct Case { const char* name; std::vector<CPt2D<double>> rim; double d; int holes; };
    // The last number is the count of holes expected. The dumbbell's neck is 4 wide: a distance of
    // 3 needs 6 and splits the inside in two, while 1.5 needs 3 and leaves it in one piece.
    const Case cases[] = {
        {"L", {{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 40}, {0, 40}}, 2, 1},
        {"U", {{0, 0}, {40, 0}, {40, 40}, {30, 40}, {30, 10}, {10, 10}, {10, 40}, {0, 40}}, 2, 1},
        {"dumbbell", {{0, 0}, {20, 0}, {20, 8}, {30, 8}, {30, 0}, {50, 0}, {50, 20}, {30, 20}, {30, 12}, {20, 12}, {20, 20}, {0, 20}}, 3, 2},
        {"dumbbell wide", {{0, 0}, {20, 0}, {20, 8}, {30, 8}, {30, 0}, {50, 0}, {50, 20}, {30, 20}, {30, 12}, {20, 12}, {20, 20}, {0, 20}}, 1.5, 1},
        {"comb", {{0, 0}, {80, 0}, {80, 40}, {70, 40}, {70, 10}, {60, 10}, {60, 40}, {50, 40}, {50, 10}, {40, 10}, {40, 40}, {30, 40}, {30, 10}, {20, 10}, {20, 40}, {10, 40}, {10, 10}, {0, 10}}, 3, 1},
    };
    for (const Case& c : cases) {
        for (bool reverse : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (reverse ? " reversed" : ""));
            std::vector<CPt2D<double>> rim = c.rim;
            if (reverse)
                std::reverse(rim.begin(), rim.end());
            CRing2D<double> r(rim);
            ASSERT_TRUE(r.GenIRim(c.d, true, nullptr));
            EXPECT_EQ(r.CountIRim(), c.holes);
            EXPECT_EQ(r.ORim(), rim);
            for (int h = 0; h < r.CountIRim(); ++h) {
                const std::vector<CPt2D<double>>& hole = r.IRim(h);
                // Checking vertices alone would miss a wall edge that cuts across a corner of the
                // outline, so the edges are tested for crossings as well.
                EXPECT_EQ(IntsecPyPy(rim.data(), static_cast<int>(rim.size()), true, hole.data(),
                                     static_cast<int>(hole.size()), true, static_cast<std::vector<CPt2D<double>>*>(nullptr),
                                     nullptr, nullptr), 0);
                for (const CPt2D<double>& p : hole) {
                    EXPECT_EQ(PointInPolygon(p, rim.data(), static_cast<int>(rim.size())), 1);
                    EXPECT_NEAR(DistToRim(rim, p), c.d, 1e-9 * c.d);
                }
            }
        }
    }
}

// A distance tiny against the outline still gives the wall in bounded time: the densified rim
// is limited, and corners then keep the offset's corner rule (d cos 45 deg at a right angle).
TEST(RingOffset, GenIRimWithATinyDistanceEnds)
{
    std::vector<CPt2D<double>> rim = {{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 40}, {0, 40}};
    // The turn takes the edges off the axes, so offset coordinates get rounded in both x and y.
    for (CPt2D<double>& p : rim)
        p.Rotate(0.3, CPt2D<double>(0, 0));
    const double d = 1e-9;
    CRing2D<double> r(rim);
    ASSERT_TRUE(r.GenIRim(d, true, nullptr));
    ASSERT_EQ(r.CountIRim(), 1);
    const std::vector<CPt2D<double>>& hole = r.IRim(0);
    EXPECT_LT(hole.size(), 40000u);
    // A sample of the vertices is enough here, as each distance check walks the whole rim.
    for (size_t k = 0; k < hole.size(); k += 97) {
        EXPECT_EQ(PointInPolygon(hole[k], rim.data(), static_cast<int>(rim.size())), 1);
        const double dist = DistToRim(rim, hole[k]);
        // The lower bound sits just under cos 45 deg = 0.707.
        EXPECT_GT(dist, 0.7 * d);
        EXPECT_LT(dist, 1.01 * d);
    }
}

TEST(RingOffset, GenIRimBandAlongAnOpenPolyline)
{
    // The polyline is open, so the closing point tells on which side the band goes. The band comes
    // back as the outer rim, not as a hole, with area 30 * 1.
    CRing2D<double> r(std::vector<CPt2D<double>>{{0, 0}, {10, 0}, {20, 0}, {30, 0}});
    CPt2D<double> close(15, 10);
    ASSERT_TRUE(r.GenIRim(1, false, &close));
    // The band: the offset at y = 1 (towards the closing point), then back along the polyline.
    EXPECT_EQ(r.CountIRim(), 0);
    double lo = 1e9, hi = -1e9;
    for (const CPt2D<double>& p : r.ORim()) {
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
    }
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 1);
    EXPECT_NEAR(std::fabs(Area2(r.ORim().data(), static_cast<int>(r.ORim().size()))) / 2, 30, 1e-9);
}

TEST(RingOffset, TracedOutlinesOffsetInward)
{
    const std::vector<CPt2D<float>> blob = TracedBlob(3000, 7);
    std::vector<CPt2D<double>> rim;
    for (const CPt2D<float>& p : blob) rim.push_back(CPt2D<double>(p.x, p.y));
    // Small distances against the pixel steps once lost the whole wall.
    for (float d : {1.5f, 2.0f, 4.0f, 9.0f}) {
        SCOPED_TRACE(d);
        CRing2D<float> r(blob);
        ASSERT_TRUE(r.GenIRim(d, true, nullptr));
        ASSERT_EQ(r.CountIRim(), 1);
        // Area2 is twice the area. A wall of width d takes about d times the perimeter, roughly
        // 3000, hence 2 * d * 3000 here, with a further tenth as slack.
        EXPECT_GT(std::fabs(Area2(r.IRim(0).data(), static_cast<int>(r.IRim(0).size()))),
                  0.9 * std::fabs(Area2(blob.data(), static_cast<int>(blob.size()))) - 2 * d * 3000);
        const std::vector<CPt2D<float>>& hole = r.IRim(0);
        for (size_t k = 0; k < hole.size(); k += 5) {
            const CPt2D<float>& p = hole[k];
            ASSERT_EQ(PointInPolygon(p, blob.data(), static_cast<int>(blob.size())), 1);
            // Staircase corners move along their tilted chord normals: within the corner rule.
            ASSERT_GT(DistToRim(rim, CPt2D<double>(p.x, p.y)), d * 0.7);
        }
    }
    // Growing the outline around it as a hole gives an outer rim outside it.
    CRing2D<float> grow;
    grow.AddIRim(blob);
    ASSERT_TRUE(grow.GenORim(3.0f));
    for (const CPt2D<float>& p : grow.ORim())
        ASSERT_EQ(PointInPolygon(p, blob.data(), static_cast<int>(blob.size())), 0);
}
