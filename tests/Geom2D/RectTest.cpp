/*
 * Tests the rectangle type, whose right and bottom edges lie outside it. Intersection may yield an
 * inverted rectangle, which counts as empty, and union skips empty operands, so a default
 * rectangle can serve as the start of a running union.
 */
#include "Geom2D/Rect.h"

#include <gtest/gtest.h>

using namespace QOR;

TEST(Rect, IntersectionIsPlainMaxMin)
{
    const CRect<int> a = CRect<int>(0, 0, 10, 10) & CRect<int>(20, 20, 30, 30);
    EXPECT_EQ(a, CRect<int>(20, 20, 10, 10));
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.Width(), -10);
    // Loops over a half-open range run zero times on an inverted rectangle, so callers can iterate
    // over an intersection without testing it first.
    int visited = 0;
    for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x)
            ++visited;
    EXPECT_EQ(visited, 0);
    EXPECT_EQ(CRect<int>(0, 0, 64, 100) & CRect<int>(-5, 3, 4, 999), CRect<int>(0, 3, 4, 100));
}

TEST(Rect, UnionTreatsEmptyAsNeutral)
{
    EXPECT_EQ(CRect<int>(2, 3, 5, 7) | CRect<int>(9, 9, 9, 12), CRect<int>(2, 3, 5, 7));
    EXPECT_EQ(CRect<int>() | CRect<int>(2, 3, 5, 7), CRect<int>(2, 3, 5, 7));
    // When both are empty the left operand is returned as it is, inverted or not.
    EXPECT_EQ(CRect<int>(5, 5, 1, 9) | CRect<int>(0, 0, 0, 4), CRect<int>(5, 5, 1, 9));
    CRect<int> box;
    box |= CRect<int>(4, 7, 9, 8);
    EXPECT_EQ(box, CRect<int>(4, 7, 9, 8));
    box |= CRect<int>(1, 8, 3, 9);
    EXPECT_EQ(box, CRect<int>(1, 7, 9, 9));
}

template <class T>
void ExpectHalfOpen()
{
    const CRect<T> r(0, 0, 10, 10);
    EXPECT_TRUE(r.PtIn(0, 0));
    EXPECT_TRUE(r.PtIn(9, 9));
    EXPECT_FALSE(r.PtIn(10, 5));
    EXPECT_FALSE(r.PtIn(5, 10));
    // Containment compares edges, so a rectangle contains itself although its right and bottom
    // edges fail the point test.
    EXPECT_TRUE(r.RectIn(r));
    EXPECT_FALSE(r.RectIn(CRect<T>(1, 1, 11, 5)));
}

TEST(Rect, PtInIsHalfOpenForEveryInstance)
{
    ExpectHalfOpen<int>();
    ExpectHalfOpen<float>();
    ExpectHalfOpen<double>();
}

TEST(Rect, PartitionYieldsFreeStrips)
{
    // The result is the number of strips, 0 if the other rectangle covers everything and -1 if the
    // two merely touch or are apart. Side strips take the full height and top and bottom strips
    // the full width, so strips overlap at the corners.
    struct Case { CRect<int> other; int result; std::vector<CRect<int>> strips; };
    const Case cases[] = {
        {{3, 3, 6, 6}, 4, {{0, 0, 3, 10}, {6, 0, 10, 10}, {0, 0, 10, 3}, {0, 6, 10, 10}}},
        {{5, -5, 15, 15}, 1, {{0, 0, 5, 10}}},
        {{10, 0, 20, 10}, -1, {}},
        {{-1, -1, 11, 11}, 0, {}},
        {{0, 0, 10, 10}, 0, {}},
    };
    const CRect<int> r(0, 0, 10, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.other.left << "," << c.other.top);
        // The old entry must vanish even when no strip is produced.
        std::vector<CRect<int>> out{{1, 1, 2, 2}};
        EXPECT_EQ(r.Partition(c.other, &out), c.result);
        EXPECT_EQ(out, c.strips);
    }
}

TEST(Rect, CenterRescaleAndInflate)
{
    EXPECT_EQ(CRect<int>(-3, 0, 0, 1).Center(), CPt2D<int>(-1, 0));
    EXPECT_EQ(CRect<double>(-3, 0, 0, 1).Center(), CPt2D<double>(-1.5, 0.5));
    CRect<int> r(1, 2, 4, 6);
    // A negative factor swaps the edges, and they are put back in order: 1 and 4 become -4 and -1.
    r.Rescale(-1, 1, CPt2D<int>(0, 0));
    EXPECT_EQ(r, CRect<int>(-4, 2, -1, 6));
    CRect<double> d(0, 0, 4, 2);
    d.Rescale(0.5, -2, CPt2D<double>(2, 1));
    EXPECT_EQ(d, CRect<double>(1, -1, 3, 3));
    CRect<int> g(0, 0, 4, 4);
    g.Inflate(1, 2);
    EXPECT_EQ(g, CRect<int>(-1, -2, 5, 6));
    EXPECT_EQ(g.Area(), 48);
    EXPECT_EQ(g.MinDim(), 6);
    EXPECT_EQ(g.MaxDim(), 8);
    // On an ordered rectangle this changes nothing.
    g.Regularize();
    CRect<int> rev(5, 6, 1, 2);
    rev.Regularize();
    EXPECT_EQ(rev, CRect<int>(1, 2, 5, 6));
    EXPECT_EQ(CRect<int>(CPt2D<int>(1, 2), CSize2D<int>(3, 4)), CRect<int>(1, 2, 4, 6));
}
