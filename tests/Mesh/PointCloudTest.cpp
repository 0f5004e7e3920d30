#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Foundation/MatrixStat.h"
#include "Mesh/Geom3D.h"
#include "Mesh/PointCloud.h"
#include "MeshFixtures.h"

using namespace QOR;
using Pt = CPt3D<float>;
using MeshFixtures::Move;

namespace {

std::vector<Pt> RandomCloud(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> c(-5, 5);
    std::vector<Pt> pts;
    for (int i = 0; i < n; ++i) pts.emplace_back(c(rng), c(rng), c(rng));
    return pts;
}

}  // namespace

TEST(PointCloud, RigidMotionOfPairedPoints)
{
    const std::vector<Pt> src = RandomCloud(50, 1);
    float known[9];
    RotationMat<float>(0.3, -0.2, 1.1, known);
    const float shift[3] = {1.5f, -2, 0.25f};
    std::vector<Pt> dst;
    for (const Pt& p : src) dst.push_back(Move(known, shift, p));
    float R[9], T[3];
    ASSERT_TRUE(PtcCalcRT(src.data(), dst.data(), int(src.size()), R, T));
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(R[k], known[k], 1e-5);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(T[k], shift[k], 1e-4);
    // A mirror image still gives a rotation, never a reflection.
    std::vector<Pt> mirror;
    for (const Pt& p : src) mirror.emplace_back(-p.x, p.y, p.z);
    ASSERT_TRUE(PtcCalcRT(src.data(), mirror.data(), int(src.size()), R, T));
    EXPECT_NEAR(Determinant(R), 1.0, 1e-5);
    EXPECT_FALSE(PtcCalcRT(src.data(), dst.data(), 2, R, T));
}

TEST(PointCloud, MeanOfNeighbours)
{
    const Pt five[] = {{0, 0, 0}, {1, 0, 0}, {9, 9, 9}, {2, 0, 0}, {3, 0, 0}};
    Pt out[6];
    PtcFltMean(five, 5, 3, out);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], five[i]);
    // Six points on a line with k = 10: three neighbours each (the point itself and two more).
    const Pt six[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {10, 0, 0}};
    PtcFltMean(six, 6, 10, out);
    const float expected[] = {1, 1, 2, 3, 3, float(17.0 / 3)};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(out[i].x, expected[i]) << i;
}

TEST(PointCloud, MergeFusesMutualNeighbours)
{
    const std::vector<Pt> cloud = RandomCloud(40, 2);
    std::vector<Pt> merged;
    PtcMerge(cloud.data(), int(cloud.size()), cloud.data(), int(cloud.size()), &merged);
    EXPECT_EQ(merged, cloud);

    // b0 is nearest to a0, but a0's nearest in the smaller cloud is b1: b0 stays as it is and
    // a0 fuses with b1; a1 is matched by nobody and comes last.
    const Pt large[] = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};
    const Pt small[] = {{-2, 0, 0}, {1, 0, 0}};
    PtcMerge(small, 2, large, 3, &merged);
    const std::vector<Pt> expected = {{-2, 0, 0}, {0.5f, 0, 0}, {10, 0, 0}, {20, 0, 0}};
    EXPECT_EQ(merged, expected);
    PtcMerge(large, 3, nullptr, 0, &merged);
    EXPECT_EQ(merged.size(), 3u);
}
