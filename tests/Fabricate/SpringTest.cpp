#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "Fabricate/Spring.h"
#include "Mesh/MeshFixtures.h"

using namespace QOR;

namespace {

// A closed frustum about the z axis: radius r0 at z = 0 narrowing to r1 at z = h, capped.
std::vector<float> Frustum(int nu, double r0, double r1, double h)
{
    std::vector<float> t;
    auto pt = [&](int i, double r, double z) {
        const double u = 2 * M_PI * (i % nu) / nu;
        t.insert(t.end(), {float(r * std::cos(u)), float(r * std::sin(u)), float(z)});
    };
    for (int i = 0; i < nu; ++i) {
        pt(i, r0, 0), pt(i + 1, r0, 0), pt(i + 1, r1, h);
        pt(i, r0, 0), pt(i + 1, r1, h), pt(i, r1, h);
        t.insert(t.end(), {0, 0, 0}), pt(i + 1, r0, 0), pt(i, r0, 0);
        t.insert(t.end(), {0, 0, float(h)}), pt(i, r1, h), pt(i + 1, r1, h);
    }
    return t;
}

std::vector<float> Join(std::vector<float> a, const std::vector<float>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct SSprings {
    std::vector<CRing3D<float>> springs;
    std::vector<std::vector<CPt2D<int>>> counts;
};

// Turn counts add up to the spring's point counts.
void ExpectCountsAddUp(const SSprings& o)
{
    ASSERT_EQ(o.springs.size(), o.counts.size());
    for (size_t k = 0; k < o.springs.size(); ++k) {
        int no = 0, ni = 0;
        for (const CPt2D<int>& c : o.counts[k]) no += c.x, ni += c.y;
        EXPECT_EQ(no, int(o.springs[k].ORim().size()));
        EXPECT_EQ(ni, o.springs[k].CountIRim() ? int(o.springs[k].IRim(0).size()) : 0);
    }
}

}  // namespace

TEST(Spring, RefusesBadInput)
{
    const std::vector<float> cube = MeshFixtures::Box(0, 0, 0, 10, 10, 10);
    CMeshSpring<float> g(cube.data(), int(cube.size()));
    CMeshSpring<float> empty;
    struct Case { CMeshSpring<float>* gen; double scale, width, thickness, separation; };
    const Case cases[] = {{&g, 0, 1, 1, 0}, {&g, 1, 0, 1, 0}, {&g, 1, 1, 0, 0}, {&g, 1, 1, 1, -0.1},
                          {&empty, 1, 1, 1, 0}, {&g, 1, 1, 8, 0}};   // last: under 1.5 pitches high
    for (const Case& c : cases) {
        SSprings o;
        o.springs.resize(1);
        o.counts.resize(1);
        EXPECT_FALSE(c.gen->Gen(c.scale, c.width, c.thickness, c.separation, &o.springs, &o.counts));
        EXPECT_TRUE(o.springs.empty() && o.counts.empty());
    }
}

// A vase narrowing upwards gives one spring with a turn per layer; the first turn rises from the
// plane's height to one pitch above it, in sheet units.
TEST(Spring, NarrowingVaseIsOneSpring)
{
    const std::vector<float> vase = Frustum(48, 10, 8, 10);
    CMeshSpring<float> g(vase.data(), int(vase.size()));
    SSprings o;
    ASSERT_TRUE(g.Gen(2, 3, 1.5, 0.5, &o.springs, &o.counts));   // pitch 1 mesh unit: planes 1 .. 9
    ASSERT_EQ(o.springs.size(), 1u);
    EXPECT_EQ(o.counts[0].size(), 9u);
    ExpectCountsAddUp(o);
    const std::vector<CPt3D<float>>& rim = o.springs[0].ORim();
    const int n0 = o.counts[0][0].x;
    EXPECT_FLOAT_EQ(rim[0].z, 2.0f);
    EXPECT_FLOAT_EQ(rim[size_t(n0 - 1)].z, 4.0f);
    for (size_t i = 1; i < rim.size(); ++i) EXPECT_GE(rim[i].z, rim[i - 1].z - 1e-4f);   // it keeps rising
    EXPECT_NEAR(rim.back().z, 20.0f, 1e-4);
}

// A fork (one block under two) ends the spring below and starts one per upper band; a merge
// (two under one) ends both and starts a new one.
TEST(Spring, ForksAndMergesStartNewSprings)
{
    const std::vector<float> base = MeshFixtures::Box(0, 0, 0, 10, 10, 5);
    const std::vector<float> fork =
        Join(Join(base, MeshFixtures::Box(0, 0, 5, 4, 10, 10)), MeshFixtures::Box(6, 0, 5, 10, 10, 10));
    CMeshSpring<float> g(fork.data(), int(fork.size()));
    SSprings o;
    ASSERT_TRUE(g.Gen(1, 1, 1.5, 0, &o.springs, &o.counts));   // planes 1.5 .. 9
    ExpectCountsAddUp(o);
    ASSERT_EQ(o.springs.size(), 3u);
    EXPECT_EQ(o.counts[0].size(), 3u);   // 1.5, 3, 4.5
    EXPECT_EQ(o.counts[1].size(), 3u);   // 6, 7.5, 9
    EXPECT_EQ(o.counts[2].size(), 3u);

    const std::vector<float> merge = Join(Join(MeshFixtures::Box(0, 0, 0, 4, 10, 5), MeshFixtures::Box(6, 0, 0, 10, 10, 5)),
                                          MeshFixtures::Box(0, 0, 5, 10, 10, 10));
    CMeshSpring<float> m(merge.data(), int(merge.size()));
    ASSERT_TRUE(m.Gen(1, 1, 1.5, 0, &o.springs, &o.counts));
    ExpectCountsAddUp(o);
    ASSERT_EQ(o.springs.size(), 3u);
    for (const auto& c : o.counts) EXPECT_EQ(c.size(), 3u);
}

// A band too narrow for its inner rim makes a one-turn spring without inner rim.
TEST(Spring, BandWithoutInnerRimIsOneTurn)
{
    const std::vector<float> post = MeshFixtures::Box(0, 0, 0, 2, 2, 4);
    CMeshSpring<float> g(post.data(), int(post.size()));
    SSprings o;
    ASSERT_TRUE(g.Gen(1, 5, 1, 0, &o.springs, &o.counts));
    ASSERT_EQ(o.springs.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(o.springs[k].CountIRim(), 0);
        ASSERT_EQ(o.counts[k].size(), 1u);
        EXPECT_EQ(o.counts[k][0].y, 0);
    }
}

// A CAD section runs straight through many points, which smoothing leaves in a zigzag within
// the rounding of floats: the band's rims keep no vertex within a millionth of the model of the
// line through its neighbours (a coil's face would have corners on one line there).
TEST(Spring, BandRimsRunStraightThroughNoPoints)
{
    // A box 40 x 40 x 20 whose sides are split every 0.4 into quads with their diagonals, the
    // points a hair off the sides' lines, its lids fans about their middles.
    const int k = 100;
    std::vector<CPt2D<float>> ring;
    for (int side = 0; side < 4; ++side)
        for (int i = 0; i < k; ++i) {
            const float t = 40.0f * float(i) / k, hair = (i % 2) ? 1e-6f : -1e-6f;
            const float v[4][2] = {{t, hair}, {40 + hair, t}, {40 - t, 40 + hair}, {hair, 40 - t}};
            ring.emplace_back(v[side][0], v[side][1]);
        }
    std::vector<float> box;
    for (size_t i = 0; i < ring.size(); ++i) {
        const CPt2D<float>& p = ring[i];
        const CPt2D<float>& q = ring[(i + 1) % ring.size()];
        box.insert(box.end(), {p.x, p.y, 0, q.x, q.y, 0, q.x, q.y, 20, p.x, p.y, 0, q.x, q.y, 20, p.x, p.y, 20});
        box.insert(box.end(), {20, 20, 20, p.x, p.y, 20, q.x, q.y, 20});
        box.insert(box.end(), {20, 20, 0, q.x, q.y, 0, p.x, p.y, 0});
    }
    CMeshSpring<float> g(box.data(), int(box.size()));
    SSprings o;
    ASSERT_TRUE(g.Gen(1, 5, 1, 0.4, &o.springs, &o.counts));
    ExpectCountsAddUp(o);
    const double tol = 1e-6 * 40;
    for (const CRing3D<float>& spring : o.springs)
        for (const std::vector<CPt3D<float>>* rim : {&spring.ORim(), spring.CountIRim() ? &spring.IRim(0) : nullptr}) {
            if (!rim)
                continue;
            int straight = 0;
            for (size_t i = 1; i + 1 < rim->size(); ++i) {
                const CPt3D<float>& p = (*rim)[i - 1];
                const CPt3D<float>& v = (*rim)[i];
                const CPt3D<float>& q = (*rim)[i + 1];
                const double dx = double(q.x) - p.x, dy = double(q.y) - p.y;
                const double len = std::hypot(dx, dy);
                const double off = len > 0 ? std::fabs(dx * (double(v.y) - p.y) - dy * (double(v.x) - p.x)) / len : 0;
                straight += off <= tol ? 1 : 0;
            }
            EXPECT_EQ(straight, 0);
        }
}
