#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Mesh/Geom3D.h"
#include "MeshImage/CloudRegistration.h"
#include "Mesh/MeshFixtures.h"

using namespace QOR;
using Pt = CPt3D<float>;
using MeshFixtures::Move;

namespace {

// Samples of a bumpy, asymmetric surface patch.
std::vector<Pt> Surface(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> c(-3, 3);
    std::vector<Pt> pts;
    for (int i = 0; i < n; ++i) {
        const float x = c(rng), y = c(rng);
        pts.emplace_back(x, y, float(std::sin(x) * std::cos(0.7 * y) + 0.1 * x * y));
    }
    return pts;
}

}  // namespace

TEST(CloudRegistration, RecoversAKnownRigidMotion)
{
    float known[9];
    RotationMat<float>(0.04, -0.03, 0.06, known);
    const float shift[3] = {0.1f, -0.05f, 0.08f};
    const std::vector<Pt> a = Surface(1000, 4);
    std::vector<Pt> b;
    for (const Pt& p : a) b.push_back(Move(known, shift, p));
    // A subset of the moved cloud is smaller: the first cloud then stays and the second moves,
    // yet the result still carries the first onto the second.
    const std::vector<Pt> bPart(b.begin(), b.begin() + 700);
    struct Case { const std::vector<Pt>* second; bool plane; double keep; };
    const Case cases[] = {{&b, false, 1}, {&bPart, false, 0}, {&b, true, -1}, {&b, false, 0.8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.second->size() << " plane " << c.plane << " keep " << c.keep);
        float R[9], T[3];
        const double error = PtcICP(a.data(), int(a.size()), c.second->data(), int(c.second->size()), c.plane, c.keep, R, T);
        ASSERT_GE(error, 0);
        EXPECT_LT(error, 1e-6);
        for (int k = 0; k < 9; ++k) EXPECT_NEAR(R[k], known[k], 2e-3);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(T[k], shift[k], 5e-3);
        for (size_t i = 0; i < c.second->size(); i += 97) {
            const Pt p = Move(R, T, a[i]);
            EXPECT_NEAR(p.x, (*c.second)[i].x, 1e-2);
            EXPECT_NEAR(p.z, (*c.second)[i].z, 1e-2);
        }
    }
}

TEST(CloudRegistration, PercentileRejectionHandlesPartialOverlap)
{
    // Two scans of one surface that overlap on -1 < x < 1 only; each has a part the other lacks.
    float known[9];
    RotationMat<float>(0.02, 0.03, -0.04, known);
    const float shift[3] = {0.05f, 0.1f, -0.05f};
    const std::vector<Pt> all = Surface(2400, 6);
    std::vector<Pt> a, b;
    for (const Pt& p : all) {
        if (p.x < 1) a.push_back(p);
        if (p.x > -1) b.push_back(Move(known, shift, p));
    }
    float R[9], T[3];
    double worst[2] = {0, 0};
    for (const double keep : {1.0, 0.5}) {
        ASSERT_GE(PtcICP(a.data(), int(a.size()), b.data(), int(b.size()), false, keep, R, T), 0);
        double err = 0;
        for (int k = 0; k < 3; ++k) err = std::max(err, double(std::fabs(T[k] - shift[k])));
        for (int k = 0; k < 9; ++k) err = std::max(err, double(std::fabs(R[k] - known[k])));
        worst[keep < 1] = err;
    }
    // Leaving out the farther half of the pairs keeps the parts without partners from pulling.
    EXPECT_LT(worst[1], 0.005);
    EXPECT_LT(worst[1], worst[0]);
}

TEST(CloudRegistration, CloudInPlaceAndFailures)
{
    const std::vector<Pt> a = Surface(200, 5);
    float R[9], T[3];
    EXPECT_EQ(PtcICP(a.data(), int(a.size()), a.data(), int(a.size()), false, 1, R, T), 0.0);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(R[k], identity[k]);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(T[k], 0.0f);
    EXPECT_EQ(PtcICP(a.data(), 0, a.data(), int(a.size()), false, 1, R, T), -1);
    EXPECT_EQ(PtcICP(a.data(), int(a.size()), a.data(), 0, false, 1, R, T), -1);
    // Two points cannot fix a motion.
    EXPECT_EQ(PtcICP(a.data(), 2, a.data() + 10, 50, false, 1, R, T), -1);
}
