#include "Mesh/MeshSupport.h"
#include "Mesh/Geom3D.h"
#include "Mesh/Pt3D.h"
#include "MeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace QOR;

namespace {

using Map = std::function<CPt3D<float>(const CPt3D<float>&)>;

// A closed half ball of radius 1: the dome over z >= 0 and the flat disc at z = 0 (its outward
// normal -z), each point taken through the rotation map.
std::vector<float> HalfBall(const Map& map, int slices = 24, int stacks = 8)
{
    std::vector<float> soup;
    auto add = [&](const CPt3D<float>& a, const CPt3D<float>& b, const CPt3D<float>& c) {
        for (const CPt3D<float>& p : {map(a), map(b), map(c)}) soup.insert(soup.end(), {p.x, p.y, p.z});
    };
    auto at = [&](int i, int j) {
        const double theta = M_PI / 2 * j / stacks, phi = 2 * M_PI * (i % slices) / slices;
        if (j == stacks) return CPt3D<float>(0, 0, 1);
        return CPt3D<float>(float(std::cos(theta) * std::cos(phi)), float(std::cos(theta) * std::sin(phi)),
                            float(std::sin(theta)));
    };
    const CPt3D<float> centre(0, 0, 0);
    for (int i = 0; i < slices; ++i) {
        add(centre, at(i + 1, 0), at(i, 0));
        for (int j = 0; j < stacks; ++j) {
            add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            if (j + 1 < stacks) add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
    return soup;
}

// A closed cylinder of radius 1 along y from y = 0 to y = 3.
std::vector<float> CylinderAlongY(int slices = 24)
{
    std::vector<float> soup;
    auto add = [&](const CPt3D<float>& a, const CPt3D<float>& b, const CPt3D<float>& c) {
        for (const CPt3D<float>& p : {a, b, c}) soup.insert(soup.end(), {p.x, p.y, p.z});
    };
    auto at = [&](int i, float y) {
        const double phi = 2 * M_PI * (i % slices) / slices;
        return CPt3D<float>(float(std::cos(phi)), y, float(std::sin(phi)));
    };
    for (int i = 0; i < slices; ++i) {
        add(CPt3D<float>(0, 0, 0), at(i, 0), at(i + 1, 0));
        add(CPt3D<float>(0, 3, 0), at(i + 1, 3), at(i, 3));
        add(at(i, 0), at(i, 3), at(i + 1, 3));
        add(at(i, 0), at(i + 1, 3), at(i + 1, 0));
    }
    return soup;
}

}  // namespace

TEST(CalcRotMeshMinSupt, BringsTheFlatSideOfAHalfBallDown)
{
    const double pi = M_PI;
    struct Case { const char* flatSide; Map map; double angleX, angleY; };
    const Case cases[] = {
        {"-z", [](const CPt3D<float>& p) { return p; }, 0, 0},
        {"+z", [](const CPt3D<float>& p) { return CPt3D<float>(p.x, -p.y, -p.z); }, pi, 0},
        {"-y", [](const CPt3D<float>& p) { return CPt3D<float>(p.x, p.z, -p.y); }, pi / 2, 0},
        {"+y", [](const CPt3D<float>& p) { return CPt3D<float>(p.x, -p.z, p.y); }, -pi / 2, 0},
        {"-x", [](const CPt3D<float>& p) { return CPt3D<float>(p.z, p.y, -p.x); }, 0, -pi / 2},
        {"+x", [](const CPt3D<float>& p) { return CPt3D<float>(-p.z, p.y, p.x); }, 0, pi / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flatSide);
        const std::vector<float> soup = HalfBall(c.map);
        double ax = 7, ay = 7;
        CalcRotMeshMinSupt(soup.data(), int(soup.size()), -pi / 4, &ax, &ay);
        EXPECT_EQ(ax, c.angleX);
        EXPECT_EQ(ay, c.angleY);
        // The mesh rotation with these angles turns the flat side's outward normal to -z.
        double m[9];
        RotationMat<double>(ax, ay, 0, m);
        const CPt3D<float> n = c.map(CPt3D<float>(0, 0, -1));
        EXPECT_NEAR(m[6] * n.x + m[7] * n.y + m[8] * n.z, -1.0, 1e-12);
        // Brought down, the half ball needs no turning.
        std::vector<float> turned = soup;
        for (size_t i = 0; i < turned.size(); i += 3) {
            const double x = turned[i], y = turned[i + 1], z = turned[i + 2];
            for (int k = 0; k < 3; ++k) turned[i + k] = float(m[3 * k] * x + m[3 * k + 1] * y + m[3 * k + 2] * z);
        }
        CalcRotMeshMinSupt(turned.data(), int(turned.size()), pi / 4, &ax, &ay);
        EXPECT_EQ(ax, 0);
        EXPECT_EQ(ay, 0);
    }
}

TEST(CalcRotMeshMinSupt, KeepsOrientationWithoutASavingAndPrefersTheEarliestSide)
{
    double ax = 7, ay = 7;
    // A cube standing on a face needs no support anywhere: all sums are 0.
    const std::vector<float> cube = MeshFixtures::Box(0, 0, 0, 2, 3, 1);
    CalcRotMeshMinSupt(cube.data(), int(cube.size()), M_PI / 4, &ax, &ay);
    EXPECT_EQ(ax, 0);
    EXPECT_EQ(ay, 0);
    // Fewer than nine floats: nothing is read.
    ax = ay = 7;
    const float few[8] = {0, 0, 0, 1, 0, 0, 0, 1};
    CalcRotMeshMinSupt(few, 8, M_PI / 4, &ax, &ay);
    EXPECT_EQ(ax, 0);
    EXPECT_EQ(ay, 0);
    // A coordinate that is not a number: no rotation, although the rest needs one.
    std::vector<float> broken = HalfBall([](const CPt3D<float>& p) { return CPt3D<float>(p.x, -p.y, -p.z); });
    broken[40] = std::nanf("");
    ax = ay = 7;
    CalcRotMeshMinSupt(broken.data(), int(broken.size()), M_PI / 4, &ax, &ay);
    EXPECT_EQ(ax, 0);
    EXPECT_EQ(ay, 0);
    // A lying cylinder along y: both caps need nothing, so -y and +y tie and -y, the earlier, wins.
    const std::vector<float> cylinder = CylinderAlongY();
    CalcRotMeshMinSupt(cylinder.data(), int(cylinder.size()), M_PI / 4, &ax, &ay);
    EXPECT_EQ(ax, M_PI / 2);
    EXPECT_EQ(ay, 0);
    // A threshold of a right angle or more admits no facet: no sums, no rotation.
    const std::vector<float> upsideDown = HalfBall([](const CPt3D<float>& p) { return CPt3D<float>(p.x, -p.y, -p.z); });
    CalcRotMeshMinSupt(upsideDown.data(), int(upsideDown.size()), M_PI / 2, &ax, &ay);
    EXPECT_EQ(ax, 0);
    EXPECT_EQ(ay, 0);
}
