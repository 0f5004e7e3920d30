/*
 * Checks contacts between segments, infinite lines and rectangles, along with point-to-line
 * distances. Lines are given as a, b, c with a * x + b * y = c. The segment and line calls share
 * one result scheme: a positive code means one contact point was written, while zero or a negative
 * code means none was, and the caller's point must stay as it was. Many tests therefore preload
 * the output with a marker value and look for it afterwards. Integer and floating-point versions
 * are run side by side because they must agree on the codes even where the contact itself is
 * rounded.
 */
#include "Geom2D/Intersection.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace QOR;

using LineI = CLine2D<int>;
using LineD = CLine2D<double>;

TEST(Intersection, ClassifiesSegmentPairs)
{
    struct Case { LineI s1, s2; int code; };
    // Positive codes are a sum: 1 for a contact, plus 2 if it is at the start of s1, 4 at its end,
    // 8 at the start of s2 and 16 at its end. Segments (0,0)-(2,0) and (2,0)-(3,1) meet at the end
    // of the first and the start of the second, so 1 + 4 + 8 = 13. A segment of zero length gives
    // -2, and parallel segments a distance apart give 0.
    const Case cases[] = {
        {{0, 0, 2, 2}, {0, 2, 2, 0}, 1},
        {{0, 0, 2, 0}, {1, 0, 1, 1}, 9},
        {{0, 0, 2, 0}, {2, 0, 3, 1}, 13},
        {{1, 1, 1, 1}, {0, 0, 5, 5}, -2},
        {{0, 0, 5, 5}, {2, 2, 2, 2}, -2},
        {{0, 0, 2, 0}, {1, 0, 3, 0}, -1},
        {{0, 0, 1, 0}, {2, 0, 3, 0}, 0},
        {{0, 0, 1, 0}, {1, 0, 2, 0}, -1},
        {{2, 0, 3, 0}, {0, 0, 10, 0}, 0},
        {{0, 0, 2, 0}, {3, -1, 3, 1}, 0},
        {{1, 0, 1, 2}, {0, 0, 2, 0}, 3},
        {{1, 2, 1, 0}, {0, 0, 2, 0}, 5},
        {{0, 0, 2, 0}, {1, 1, 1, 0}, 17},
        {{0, 0, 2, 0}, {0, 0, 0, 2}, 11},
        {{0, 0, 2, 0}, {2, 1, 2, 0}, 21},
        {{0, 0, 4, 0}, {1, 1, 3, 2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.s1.start.x << "," << c.s1.start.y << "-" << c.s1.end.x << ","
                                        << c.s1.end.y << " vs " << c.s2.start.x << "," << c.s2.start.y << "-"
                                        << c.s2.end.x << "," << c.s2.end.y);
        EXPECT_EQ(ClassifySegSeg(c.s1, c.s2), c.code);
        // The same pair in double must get the same code, so the two arithmetic paths can't drift
        // apart.
        const LineD d1(c.s1.start.x, c.s1.start.y, c.s1.end.x, c.s1.end.y);
        const LineD d2(c.s2.start.x, c.s2.start.y, c.s2.end.x, c.s2.end.y);
        EXPECT_EQ(ClassifySegSeg(d1, d2), c.code);
    }
}

TEST(Intersection, LargeIntegerCoordinatesStayExact)
{
    // Collinear segments beyond the 32-bit square range: the span test must not overflow.
    const LineI a(0, 0, 100000, 0);
    // The first pair overlaps and the second misses by a single unit. 100000 squared is 10^10,
    // beyond the 32-bit range, so a wrapped product could easily swap the two answers.
    EXPECT_EQ(ClassifySegSeg(a, LineI(50000, 0, 150000, 0)), -1);
    EXPECT_EQ(ClassifySegSeg(a, LineI(100001, 0, 300000, 0)), 0);
    CPt2D<int> p;
    // The vertical line x = 75000.4 meets the segment between its ends, and the int result is
    // rounded to 75000.
    EXPECT_EQ(IntsecSegLn(LineI(60000, 70000, 90000, 70000), &p, 1, 0, 75000.4), 1);
    EXPECT_EQ(p, CPt2D<int>(75000, 70000));
    EXPECT_EQ(IntsecSegSeg(LineI(0, 0, 200000, 200000), LineI(0, 200000, 200000, 0), &p), 1);
    EXPECT_EQ(p, CPt2D<int>(100000, 100000));
}

TEST(Intersection, ContactPoints)
{
    // The two diagonals cross at (1.5, 1.5), which the int version of IntsecSegSeg reports as (1,
    // 1). IntsecSegLn turns 1.5 into 2 instead, so the two calls aren't interchangeable for int
    // points.
    CPt2D<int> p(-9, -9);
    EXPECT_EQ(IntsecSegSeg(LineI(0, 0, 3, 3), LineI(0, 3, 3, 0), &p), 1);
    EXPECT_EQ(p, CPt2D<int>(1, 1));
    EXPECT_EQ(IntsecSegSeg(LineI(0, 0, 2, 0), LineI(1, 0, 1, 1), &p), 9);
    EXPECT_EQ(p, CPt2D<int>(1, 0));
    // The marker must survive, since overlapping segments have no single contact to report.
    p = CPt2D<int>(-9, -9);
    EXPECT_EQ(IntsecSegSeg(LineI(0, 0, 2, 0), LineI(1, 0, 3, 0), &p), -1);
    EXPECT_EQ(p, CPt2D<int>(-9, -9));
    CPt2D<double> q;
    EXPECT_EQ(Intersect(LineD(0, 0, 4, 2), LineD(0, 2, 4, 0), &q), 1);
    EXPECT_EQ(q, CPt2D<double>(2, 1));
    CPt2D<float> f;
    EXPECT_EQ(IntsecSegSeg(CLine2D<float>(0, 0, 1, 1), CLine2D<float>(1, 0, 0, 1), &f), 1);
    EXPECT_EQ(f, CPt2D<float>(0.5f, 0.5f));
}

TEST(Intersection, TwoLines)
{
    // In order: x = 1 and x = 2 are parallel and give 0; x = 1 and 2x = 2 are the same line and
    // give -1; zero a and b describe no line and give -2. The point is checked once after all
    // three, so none of them may write it.
    CPt2D<double> p(7, 7);
    EXPECT_EQ(Intersect(1, 0, 1, 1, 0, 2, &p), 0);
    EXPECT_EQ(Intersect(1, 0, 1, 2, 0, 2, &p), -1);
    EXPECT_EQ(Intersect(0, 0, 1, 2, 0, 2, &p), -2);
    EXPECT_EQ(p, CPt2D<double>(7, 7));
    EXPECT_EQ(Intersect(1, 0, 1, 0, 1, 2, &p), 1);
    EXPECT_EQ(p, CPt2D<double>(1, 2));
}

TEST(Intersection, SegmentAgainstLine)
{
    CPt2D<int> p;
    // Halves round away from zero on both sides: 1.5 becomes 2 and -0.5 becomes -1.
    EXPECT_EQ(IntsecSegLn(LineI(0, 0, 3, 0), &p, 1, 0, 1.5), 1);
    EXPECT_EQ(p, CPt2D<int>(2, 0));
    EXPECT_EQ(IntsecSegLn(LineI(-3, 0, 3, 0), &p, 1, 0, -0.5), 1);
    EXPECT_EQ(p, CPt2D<int>(-1, 0));
    struct Case { LineD s; double a, b, c; int code; CPt2D<double> point; };
    // The codes reuse the segment scheme with just the first segment's bits: 3 for a contact at
    // the start, 5 at the end, 1 between them. A segment lying in the line gives -1, one parallel
    // to it 0, and a zero-length segment or a line with a = b = 0 gives -2.
    const Case cases[] = {
        {{0, 0, 0, 0}, 1, 0, 0, -2, {}},
        {{0, 0, 1, 0}, 0, 0, 0, -2, {}},
        {{0, 0, 4, 0}, 0, 1, 0, -1, {}},
        {{0, 1, 4, 1}, 0, 1, 0, 0, {}},
        {{2, 0, 2, 5}, 0, 1, 0, 3, {2, 0}},
        {{2, 5, 2, 0}, 0, 1, 0, 5, {2, 0}},
        {{1, 1, 3, 3}, 1, 1, 4, 1, {2, 2}},
        {{-1, 1, 1, -1}, 1, -1, 0, 1, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.s.start.x << "," << c.s.start.y << " line " << c.a << " " << c.b
                                        << " " << c.c);
        CPt2D<double> q(99, 99);
        EXPECT_EQ(IntsecSegLn(c.s, &q, c.a, c.b, c.c), c.code);
        // The point is expected just for positive codes; otherwise the (99, 99) marker has to be
        // intact.
        EXPECT_EQ(q, c.code > 0 ? c.point : CPt2D<double>(99, 99));
    }
    // A crossing that rounding would put past an end is replaced by that end.
    for (int k = 1; k < 200; ++k) {
        // The line passes within a hair of the start: its constant is the value at (x, 0.3) plus
        // 1e-9. The contact still counts as interior, with code 1, yet the computed y may not fall
        // below 0.3 or above 7.1.
        const double x = 0.1 * k;
        CPt2D<double> q;
        const LineD s(x, 0.3, 1e-3, 7.1);
        ASSERT_EQ(IntsecSegLn(s, &q, 0.3, 1.7, 0.3 * x + 1.7 * 0.3 + 1e-9), 1);
        EXPECT_LE(std::min(s.start.y, s.end.y), q.y);
        EXPECT_GE(std::max(s.start.y, s.end.y), q.y);
    }
}

TEST(Intersection, Distances)
{
    // A line without direction gives distance 0, and its foot is a default point. For 3x + 4y = 0
    // the point (3, 4) gives 25 / 5 = 5, which shows that the coefficients are normalised inside.
    EXPECT_EQ(DistPtLn(CPt2D<int>(3, 4), 0, 0, 1), 0);
    EXPECT_EQ(DistPtLn(CPt2D<double>(3, 4), 3, 4, 0), 5);
    EXPECT_EQ(PerpendicularFoot(CPt2D<double>(3, 4), 0, 1, 1), CPt2D<double>(3, 1));
    EXPECT_EQ(PerpendicularFoot(CPt2D<double>(3, 4), 0, 0, 1), CPt2D<double>());
    CPt2D<double> n;
    EXPECT_EQ(DistPtSeg(CPt2D<double>(5, 5), LineD(0, 0, 10, 0), &n), 5);
    EXPECT_EQ(n, CPt2D<double>(5, 0));
    // Past an end the nearest point is that end, not the foot on the extended line: (-3, 4) is 5
    // from (0, 0), although only 4 from the line y = 0. A zero-length segment acts as a point, and
    // the foot pointer may be null.
    EXPECT_EQ(DistPtSeg(CPt2D<double>(-3, 4), LineD(0, 0, 10, 0), &n), 5);
    EXPECT_EQ(n, CPt2D<double>(0, 0));
    EXPECT_EQ(DistPtSeg(CPt2D<double>(3, 14), LineD(0, 0, 0, 10), &n), 5);
    EXPECT_EQ(n, CPt2D<double>(0, 10));
    EXPECT_EQ(DistPtSeg(CPt2D<double>(3, 4), LineD(0, 0, 0, 0), nullptr), 5);
    CPt2D<float> nf;
    EXPECT_EQ(DistPtSeg(CPt2D<float>(5, -5), CLine2D<float>(0, 0, 10, 0), &nf), 5);
    EXPECT_EQ(nf, CPt2D<float>(5, 0));
}

TEST(Intersection, RectangleClips)
{
    CPt2D<int> p1, p2;
    // This overload counts contacts with the border. A segment that grazes the corner (0, 0)
    // touches two sides there, so the result is 2 with both points equal; code that needs a real
    // chord has to compare them.
    EXPECT_EQ(IntsecLnRc(LineI(-5, 5, 5, -5), CRect<int>(0, 0, 10, 10), &p1, &p2), 2);
    EXPECT_EQ(p1, CPt2D<int>(0, 0));
    EXPECT_EQ(p2, CPt2D<int>(0, 0));
    // The points come in the direction of travel, so a segment running right to left enters at
    // (10, 5) first. When one end is inside, just p1 is meaningful.
    EXPECT_EQ(IntsecLnRc(LineI(20, 5, -5, 5), CRect<int>(0, 0, 10, 10), &p1, &p2), 2);
    EXPECT_EQ(p1, CPt2D<int>(10, 5));
    EXPECT_EQ(p2, CPt2D<int>(0, 5));
    EXPECT_EQ(IntsecLnRc(LineI(5, 5, 5, 20), CRect<int>(0, 0, 10, 10), &p1, &p2), 1);
    EXPECT_EQ(p1, CPt2D<int>(5, 10));
    EXPECT_EQ(IntsecLnRc(LineI(20, 20, 30, 30), CRect<int>(0, 0, 10, 10), &p1, &p2), 0);

    LineD out(1, 2, 3, 4);
    // For an infinite line a bare corner touch isn't enough: x + y = 0 meets the rectangle just at
    // (0, 0), so the call returns false and leaves the output alone.
    EXPECT_TRUE(IntsecLnRc(1, -1, 0, CRect<double>(0, 0, 10, 10), &out));
    EXPECT_EQ(out, LineD(0, 0, 10, 10));
    out = LineD(1, 2, 3, 4);
    EXPECT_FALSE(IntsecLnRc(1, 1, 0, CRect<double>(0, 0, 10, 10), &out));
    EXPECT_EQ(out, LineD(1, 2, 3, 4));
    LineI outI;
    EXPECT_TRUE(IntsecLnRc(0, 1, 3, CRect<int>(0, 0, 10, 10), &outI));
    EXPECT_EQ(outI, LineI(0, 3, 10, 3));

    struct Case { LineD s; bool ok; LineD clipped; };
    // The in-place clip treats right and bottom as exclusive and stops at 9 for a rectangle
    // reaching 10, unlike the calls above, which return 10. The direction is kept, as
    // (20,5)-(-5,5) becomes (9,5)-(0,5).
    const Case cases[] = {
        {{-5, 5, 5, 5}, true, {0, 5, 5, 5}},
        {{2, 2, 3, 3}, true, {2, 2, 3, 3}},
        {{-5, -5, -1, -1}, false, {}},
        {{-5, 5, 20, 5}, true, {0, 5, 9, 5}},
        {{20, 5, -5, 5}, true, {9, 5, 0, 5}},
        {{-5, 0, 0, -5}, false, {}},
        {{5, 5, 5, 50}, true, {5, 5, 5, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.s.start.x << "," << c.s.start.y << "-" << c.s.end.x << "," << c.s.end.y);
        LineD s = c.s;
        EXPECT_EQ(IntsecLnRc(CRect<int>(0, 0, 10, 10), &s), c.ok);
        // The integer segment clips the same way (these contacts are whole numbers).
        LineI si(int(c.s.start.x), int(c.s.start.y), int(c.s.end.x), int(c.s.end.y));
        EXPECT_EQ(IntsecLnRc(CRect<int>(0, 0, 10, 10), &si), c.ok);
        // The segment's contents after a false result are left unchecked, so callers shouldn't
        // rely on them.
        if (c.ok) {
            EXPECT_EQ(s, c.clipped);
            EXPECT_EQ(si, LineI(int(c.clipped.start.x), int(c.clipped.start.y), int(c.clipped.end.x),
                                int(c.clipped.end.y)));
        }
    }
}

TEST(Intersection, EndsThatAreNotNumbersGiveNoContact)
{
    const double nan = std::nan("");
    const double inf = INFINITY;
    const LineD edge(0, 0, 10, 0);
    // Comparisons with NaN are false, and subtracting equal infinities gives NaN, so range checks
    // written as rejections could let such ends through. The last segment would cross the edge at
    // (5, 0) on paper, yet it too must report no contact.
    const LineD cases[] = {{nan, nan, 5, 5}, {5, 5, nan, -5}, {-inf, -5, 5, 5}, {5, -inf, 5, inf}};
    for (const LineD& s : cases) {
        SCOPED_TRACE(testing::Message() << s.start.x << "," << s.start.y << "-" << s.end.x << "," << s.end.y);
        CPt2D<double> p(7, 7);
        EXPECT_LE(Intersect(edge, s, &p), 0);
        EXPECT_EQ(p, CPt2D<double>(7, 7));
        CPt2D<float> f(7, 7);
        const CLine2D<float> sf(float(s.start.x), float(s.start.y), float(s.end.x), float(s.end.y));
        EXPECT_LE(IntsecSegSeg(CLine2D<float>(0, 0, 10, 0), sf, &f), 0);
        EXPECT_EQ(f, CPt2D<float>(7, 7));
        LineD clipped = s;
        EXPECT_FALSE(IntsecLnRc(CRect<int>(0, 0, 10, 10), &clipped));
    }
}
