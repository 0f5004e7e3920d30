/*
 * Cuts a tilted rectangle into pieces of limited size and checks that its corners survive exactly
 * and its area in sum, for float and double regions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Mesh/Ring3D.h"

using namespace QOR;
using Pt = CPt3D<float>;

TEST(Ring3DPartition, PiecesKeepTheRegionsCorners)
{
    // A 10 x 4 rectangle in a tilted plane.
    const double a = 0.4;
    // The v direction has length one (cos, sin), so tilting keeps lengths and the area stays 10 x
    // 4 = 40.
    auto tilt = [a](float u, float v) {
        return Pt(u, float(v * std::cos(a)), float(v * std::sin(a)) + 1.0f);
    };
    const std::vector<Pt> rim = {tilt(0, 0), tilt(10, 0), tilt(10, 4), tilt(0, 4)};
    CRing3D<float> r(rim);
    // The one empty ring put in beforehand must be replaced, not added to.
    std::vector<CRing3D<float>> pieces(1);
    r.Partition(CSize2D<float>(6, 6), &pieces);
    // Only the side of 10 exceeds 6, so one cut is enough.
    ASSERT_EQ(pieces.size(), 2u);
    int shared = 0;
    for (const auto& p : pieces)
        for (const Pt& q : p.ORim())
            for (const Pt& c : rim) shared += q == c;
    EXPECT_EQ(shared, 4);   // every corner of the region, bit for bit, in one of the pieces
    double area = 0;
    for (const auto& p : pieces) {
        CRing2D<float> flat;
        // Null for the matrix and the height is allowed when only the flat ring is wanted.
        RotateToXY(p, &flat, static_cast<float*>(nullptr), static_cast<float*>(nullptr));
        area += flat.Area();
    }
    EXPECT_NEAR(area, 40, 1e-3);

    // A region that already fits yields an empty list, not a single piece.
    r.Partition(CSize2D<float>(20, 20), &pieces);
    EXPECT_TRUE(pieces.empty());

    // The double region keeps its corners the same way.
    std::vector<CPt3D<double>> rimd;
    for (const Pt& p : rim) rimd.push_back(CPt3D<double>(p.x, p.y, p.z));
    std::vector<CRing3D<double>> piecesd;
    CRing3D<double>(rimd).Partition(CSize2D<double>(6, 6), &piecesd);
    ASSERT_EQ(piecesd.size(), 2u);
    shared = 0;
    for (const auto& p : piecesd)
        for (const auto& q : p.ORim())
            for (const auto& c : rimd) shared += q == c;
    EXPECT_EQ(shared, 4);
}
