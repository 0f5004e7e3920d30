#include "Geom2D/Hull.h"
#include "Geom2D/Ring2D.h"

#include "Geom2D/TestShapes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace QOR;
using QOR::Test::Square;

namespace {

template <class T>
double AreaSum(const std::vector<CRing2D<T>>& pieces)
{
    double sum = 0;
    for (const CRing2D<T>& p : pieces)
        sum += p.Area();
    return sum;
}

}  // namespace

TEST(RingSplit, LineMissingOrTouchingCutsNothing)
{
    CRing2D<double> sq(Square<double>(0, 0, 10, 10));
    std::vector<CRing2D<double>> pieces(3);
    EXPECT_EQ(sq.Split(1, 0, 20, &pieces), 0);
    EXPECT_TRUE(pieces.empty());
    EXPECT_EQ(sq.Split(1, 1, 0, &pieces), 0);     // touches the vertex (0, 0) only
    EXPECT_EQ(sq.Split(0, 1, 0, &pieces), 0);     // along the bottom edge
    EXPECT_EQ(sq.ORim(), Square<double>(0, 0, 10, 10));
    CRing2D<double> holesOnly;
    holesOnly.AddIRim(Square<double>(0, 0, 10, 10));
    EXPECT_EQ(holesOnly.Split(1, 0, 5, &pieces), 0);
    EXPECT_EQ(holesOnly.CountIRim(), 1);
}

TEST(RingSplit, ConvexRegionInTwo)
{
    CRing2D<float> sq(Square<float>(0, 0, 10, 10));
    std::vector<CRing2D<float>> pieces;
    ASSERT_EQ(sq.Split(1, 0, 4, &pieces), 1);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].ORim(), (std::vector<CPt2D<float>>{{4, 0}, {10, 0}, {10, 10}, {4, 10}}));
    EXPECT_EQ(pieces[1].ORim(), (std::vector<CPt2D<float>>{{0, 0}, {4, 0}, {4, 10}, {0, 10}}));
    EXPECT_TRUE(sq.ORim().empty());
    for (const CRing2D<float>& p : pieces)
        EXPECT_GT(Area2(p.ORim().data(), static_cast<int>(p.ORim().size())) * Area2(Square<float>(0, 0, 10, 10).data(), 4), 0);
}

TEST(RingSplit, LineThroughAVertex)
{
    CRing2D<double> sq(Square<double>(0, 0, 10, 10));
    std::vector<CRing2D<double>> pieces;
    // Through (0, 0) and (10, 5): a = -5, b = 10, c = 0.
    ASSERT_EQ(sq.Split(-5, 10, 0, &pieces), 1);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(AreaSum(pieces), 100, 1e-12);
    int twice = 0;
    for (const CRing2D<double>& p : pieces) {
        const std::vector<CPt2D<double>>& r = p.ORim();
        for (size_t k = 0; k < r.size(); ++k)
            twice += r[k] == CPt2D<double>(0, 0) && r[(k + 1) % r.size()] == CPt2D<double>(0, 0);
    }
    EXPECT_EQ(twice, 1);
}

TEST(RingSplit, HolesCrossedAndUntouched)
{
    // The line x = 10 crosses the middle hole; the hole on the left stays a hole of its piece.
    CRing2D<double> r(Square<double>(0, 0, 20, 20));
    r.AddIRim(Square<double>(9, 9, 11, 11));
    r.AddIRim(Square<double>(2, 2, 4, 4));
    std::vector<CRing2D<double>> pieces;
    ASSERT_EQ(r.Split(1, 0, 10, &pieces), 1);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(AreaSum(pieces), 400 - 4 - 4, 1e-9);
    int holes = 0;
    for (const CRing2D<double>& p : pieces) {
        holes += p.CountIRim();
        if (p.CountIRim() == 1) {
            EXPECT_EQ(p.IRim(0), Square<double>(2, 2, 4, 4));
            EXPECT_NEAR(p.Area(), 200 - 2 - 4, 1e-9);
        } else {
            EXPECT_NEAR(p.Area(), 200 - 2, 1e-9);
        }
        // Each piece lies on one side of the line, its outline running around its half of the hole.
        bool left = true, right = true;
        for (const CPt2D<double>& v : p.ORim()) {
            left = left && v.x <= 10;
            right = right && v.x >= 10;
        }
        EXPECT_TRUE(left != right);
    }
    EXPECT_EQ(holes, 1);
}

TEST(RingSplit, AreasAddUpForManyLines)
{
    // An outline with notches and two holes, cut by lines at many angles and offsets.
    const std::vector<CPt2D<double>> outline = {{0, 0}, {30, 0}, {30, 12}, {22, 12}, {22, 18}, {30, 18}, {30, 30},
                                                {0, 30}, {0, 18}, {8, 18}, {8, 12}, {0, 12}};
    int splits = 0;
    for (int k = 0; k < 24; ++k) {
        for (double offset : {-7.3, 0.4, 6.1}) {
            SCOPED_TRACE(k * 10 + offset);
            CRing2D<double> r(outline);
            r.AddIRim(Square<double>(12, 3, 18, 8));
            r.AddIRim(Square<double>(12, 21, 18, 26));
            const double total = r.Area();
            const double ang = kPi * k / 24 + 0.013;
            const double a = std::cos(ang), b = std::sin(ang);
            const double c = a * 15 + b * 15 + offset;
            std::vector<CRing2D<double>> pieces;
            const int result = r.Split(a, b, c, &pieces);
            if (result == 0) {
                EXPECT_NEAR(r.Area(), total, 1e-9);
                continue;
            }
            ++splits;
            EXPECT_NEAR(AreaSum(pieces) + (result == -1 ? r.Area() : 0), total, 1e-6 * total);
            for (const CRing2D<double>& p : pieces)
                EXPECT_GT(p.Area(), 0);
        }
    }
    EXPECT_GT(splits, 40);
}

TEST(RingSplit, UShapeCrossedFourTimes)
{
    CRing2D<float> u(std::vector<CPt2D<float>>{{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}});
    std::vector<CRing2D<float>> pieces;
    ASSERT_EQ(u.Split(0, 1, 20, &pieces), 1);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_NEAR(AreaSum(pieces), 700, 1e-4);
    EXPECT_NEAR(pieces[2].Area(), 500, 1e-4);  // the rest of the outer rim comes last
}

// Holes that cross themselves bound no inside, but cutting such a region must still end safely:
// a crossing that the cuts leave on no edge of the outer rim is not cut.
TEST(RingSplit, SelfCrossingHolesEndSafely)
{
    CRing2D<float> r(Square<float>(-1, -1, 14, 14));
    r.AddIRim(std::vector<CPt2D<float>>{{2, 0}, {7, 5}, {4, 4}, {1, 0}, {12, 3}, {2, 0}, {4, 1}, {1, 4}, {11, 8},
                                        {11, 8}, {11, 8}, {11, 8}, {9, 7}, {11, 5}});
    r.AddIRim(std::vector<CPt2D<float>>{{2, 3}, {7, 8}, {4, 7}, {1, 3}, {12, 6}, {2, 3}, {4, 4}, {1, 7}, {11, 11},
                                        {11, 11}, {11, 11}, {11, 11}, {9, 10}, {11, 8}});
    std::vector<CRing2D<float>> pieces;
    r.Partition(CSize2D<float>(4, 4), &pieces);
    ASSERT_FALSE(pieces.empty());
    for (const CRing2D<float>& p : pieces)
        EXPECT_GE(p.ORim().size(), 3u);
}

TEST(RingSplit, PartitionHalvesUntilPiecesFit)
{
    CRing2D<double> bar(Square<double>(0, 0, 10, 1));
    std::vector<CRing2D<double>> pieces;
    bar.Partition(CSize2D<double>(3, 3), &pieces);
    ASSERT_EQ(pieces.size(), 4u);
    for (const CRing2D<double>& p : pieces) {
        const CRect<double> box = p.BoundingRect();
        EXPECT_NEAR(box.Width(), 2.5, 1e-12);
        EXPECT_NEAR(box.Height(), 1, 1e-12);
    }
    // Fits only when turned: one copy, region unchanged.
    CRing2D<float> tall(Square<float>(0, 0, 2, 8));
    std::vector<CRing2D<float>> out(1);
    tall.Partition(CSize2D<float>(9, 3), &out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].ORim(), Square<float>(0, 0, 2, 8));
    EXPECT_EQ(tall.ORim(), Square<float>(0, 0, 2, 8));
    // A size without area fits nothing: the region is given as one piece, as it is.
    for (const CSize2D<double> size : {CSize2D<double>(0, 0), CSize2D<double>(-3, 3), CSize2D<double>(3, std::nan(""))}) {
        SCOPED_TRACE(size.width);
        std::vector<CRing2D<double>> whole;
        CRing2D<double> region(Square<double>(0, 0, 10, 1));
        region.Partition(size, &whole);
        ASSERT_EQ(whole.size(), 1u);
        EXPECT_EQ(whole[0].ORim(), Square<double>(0, 0, 10, 1));
        EXPECT_EQ(region.ORim(), Square<double>(0, 0, 10, 1));
    }
    // A larger region with a hole: every piece fits and the areas add up.
    CRing2D<double> plate(Square<double>(0, 0, 40, 25));
    plate.AddIRim(Square<double>(18, 10, 22, 14));
    std::vector<CRing2D<double>> parts;
    plate.Partition(CSize2D<double>(12, 12), &parts);
    EXPECT_GE(parts.size(), 8u);
    EXPECT_NEAR(AreaSum(parts), 1000 - 16, 1e-6);
    for (const CRing2D<double>& p : parts) {
        CPt2D<double> c;
        CSize2D<double> s;
        double a;
        MinBoundingBox(p.ORim().data(), static_cast<int>(p.ORim().size()), &c, &s, &a);
        EXPECT_LE(s.width, 12 + 1e-9);
    }
}
