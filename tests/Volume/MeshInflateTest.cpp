#include "Volume/MeshInflate.h"
#include "Mesh/Cube.h"
#include "Mesh/Pt3D.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace QOR;

namespace {

std::vector<float> BoxSoup(float x0, float y0, float z0, float x1, float y1, float z1)
{
    std::vector<float> soup(108);
    CCube<float>(x0, y0, z0, x1, y1, z1).GetTri(soup.data());
    return soup;
}

// A UV sphere of radius r about the origin, wound outward.
std::vector<float> SphereSoup(float r, int slices, int stacks)
{
    std::vector<float> soup;
    auto at = [&](int i, int j) {
        const double theta = M_PI * j / stacks, phi = 2 * M_PI * (i % slices) / slices;
        if (j == 0) return CPt3D<float>(0, 0, r);
        if (j == stacks) return CPt3D<float>(0, 0, -r);
        return CPt3D<float>(float(r * std::sin(theta) * std::cos(phi)), float(r * std::sin(theta) * std::sin(phi)),
                            float(r * std::cos(theta)));
    };
    auto add = [&](const CPt3D<float>& a, const CPt3D<float>& b, const CPt3D<float>& c) {
        soup.insert(soup.end(), {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z});
    };
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            const CPt3D<float> a = at(i, j), b = at(i + 1, j), p = at(i, j + 1), q = at(i + 1, j + 1);
            if (j > 0) add(a, p, b);
            if (j + 1 < stacks) add(b, p, q);
        }
    return soup;
}

double SignedVolume(const std::vector<float>& s)
{
    double v = 0;
    for (size_t i = 0; i + 9 <= s.size(); i += 9) {
        const double ax = s[i], ay = s[i + 1], az = s[i + 2], bx = s[i + 3], by = s[i + 4], bz = s[i + 5];
        const double cx = s[i + 6], cy = s[i + 7], cz = s[i + 8];
        v += ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
    }
    return v / 6;
}

// Closed and consistently wound: every directed edge appears once and its reverse once.
bool IsClosed(const std::vector<float>& s)
{
    using P = std::array<float, 3>;
    std::map<std::pair<P, P>, int> directed;
    for (size_t i = 0; i + 9 <= s.size(); i += 9)
        for (int k = 0; k < 3; ++k) {
            const size_t a = i + 3 * k, b = i + 3 * ((k + 1) % 3);
            ++directed[{P{s[a], s[a + 1], s[a + 2]}, P{s[b], s[b + 1], s[b + 2]}}];
        }
    for (const auto& [edge, count] : directed) {
        auto back = directed.find({edge.second, edge.first});
        if (count != 1 || back == directed.end() || back->second != 1)
            return false;
    }
    return !directed.empty();
}

// Volume of a cube of edge e grown by d (rounded edges and corners) or shrunk by -d.
double OffsetCubeVolume(double e, double d)
{
    if (d < 0) return std::pow(e + 2 * d, 3);
    return e * e * e + 6 * e * e * d + 3 * M_PI * e * d * d + 4.0 / 3.0 * M_PI * d * d * d;
}

}  // namespace

TEST(InflateMesh, OffsetsClosedSolidsByTheDistance)
{
    struct Case { const char* name; std::vector<float> soup; float distance; double expected; double area; };
    const double e = 2.0, r = 1.0;
    const Case cases[] = {
        {"cube out", BoxSoup(0, 0, 0, 2, 2, 2), 0.3f, OffsetCubeVolume(e, 0.3), 6 * 2.6 * 2.6},
        {"cube in", BoxSoup(0, 0, 0, 2, 2, 2), -0.3f, OffsetCubeVolume(e, -0.3), 6 * 2.0 * 2.0},
        {"sphere out", SphereSoup(1, 48, 24), 0.25f, 4.0 / 3.0 * M_PI * std::pow(r + 0.25, 3), 4 * M_PI * 1.25 * 1.25},
        {"sphere in", SphereSoup(1, 48, 24), -0.25f, 4.0 / 3.0 * M_PI * std::pow(r - 0.25, 3), 4 * M_PI},
    };
    const int resolution = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> soup = c.soup;
        std::vector<float> result = {1, 2, 3};
        const int n = InflateMesh(soup.data(), int(soup.size()), c.distance, resolution, &result);
        ASSERT_GT(n, 0);
        EXPECT_EQ(n, int(result.size()));
        EXPECT_EQ(n % 9, 0);
        EXPECT_TRUE(IsClosed(result));
        // Within half a voxel shell over the offset surface. One voxel of the grid: the grown box spans resolution - 3 voxels on its largest axis.
        const double extent = (c.distance > 0 ? 2 * c.distance : 0) + (c.name[0] == 'c' ? e : 2 * r);
        const double voxel = extent / (resolution - 3);
        const double v = SignedVolume(result);
        EXPECT_GT(v, 0) << "wound outward";
        EXPECT_NEAR(v, c.expected, 0.5 * c.area * voxel) << "volume " << v << " expected " << c.expected;
        // A shrunk solid lies inside the original, a grown one around it.
        const double original = std::fabs(SignedVolume(c.soup));
        if (c.distance > 0) EXPECT_GT(v, original);
        else EXPECT_LT(v, original);
        // The caller's array now holds the soup in grid coordinates.
        EXPECT_NE(soup, c.soup);
    }
}

TEST(InflateMesh, SphereGivesNoRepeatedDirectedEdge)
{
    // The reduction of the offset surface must stay a 2-manifold: a collapse that joins two
    // sheets leaves a directed edge used twice (a closed check would fail).
    // (Resolution 64 with distance 0.25 once gave four repeated edges.)
    for (const int resolution : {40, 64})
        for (const float distance : {0.25f, -0.25f}) {
            SCOPED_TRACE(testing::Message() << "resolution " << resolution << " distance " << distance);
            std::vector<float> soup = SphereSoup(1, 32, 16);
            std::vector<float> result;
            ASSERT_GT(InflateMesh(soup.data(), int(soup.size()), distance, resolution, &result), 0);
            using P = std::array<float, 3>;
            std::map<std::pair<P, P>, int> directed;
            int repeated = 0;
            for (size_t i = 0; i + 9 <= result.size(); i += 9)
                for (int k = 0; k < 3; ++k) {
                    const size_t a = i + 3 * k, b = i + 3 * ((k + 1) % 3);
                    repeated += ++directed[{P{result[a], result[a + 1], result[a + 2]}, P{result[b], result[b + 1], result[b + 2]}}] == 2;
                }
            EXPECT_EQ(repeated, 0);
            EXPECT_TRUE(IsClosed(result));
            EXPECT_GT(SignedVolume(result), 0);
        }
}

TEST(InflateMesh, FailuresLeaveTheInputUnchanged)
{
    const std::vector<float> cube = BoxSoup(0, 0, 0, 2, 2, 2);
    std::vector<float> point(27, 1.5f);
    std::vector<float> flat = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<float> broken = cube;
    broken[4] = std::numeric_limits<float>::quiet_NaN();
    struct Case { const char* name; std::vector<float> soup; float distance; int resolution; const char* message; };
    const Case cases[] = {
        {"point", point, 1.0f, 40, "[InflateMesh] The entire mesh is a point.\n"},
        {"zero distance", cube, 0.0f, 40, "[InflateMesh] The resolution is too low.\n"},
        // Half a hundredth of a voxel (2 / 37 mesh units) rounds to 0.
        {"tiny distance", cube, -0.0002f, 40, "[InflateMesh] The resolution is too low.\n"},
        {"resolution 3", cube, -0.2f, 3, "[InflateMesh] The resolution is too low.\n"},
        {"negative resolution", cube, 0.2f, -50, "[InflateMesh] The resolution is too low.\n"},
        {"flat deflated", flat, -0.1f, 40, "[InflateMesh] The resolution is too low.\n"},
        {"infinite distance", cube, std::numeric_limits<float>::infinity(), 40,
         "[InflateMesh] The resolution is too low.\n"},
        {"not a number", broken, 0.2f, 40, "[InflateMesh] The mesh has a coordinate that is not a number or infinite.\n"},
        // The grid would count far more than 2^31 voxels: refused before anything is allocated.
        {"huge grid", cube, 0.2f, INT_MAX, "[InflateMesh] Insufficient memory.\n"},
        {"grid above the voxel cap", cube, 0.2f, 1300, "[InflateMesh] Insufficient memory.\n"},
        // Deflated past the middle: nothing remains, without a message.
        {"deflated away", cube, -1.5f, 20, ""},
        {"deflated by a huge distance", cube, -1e30f, 20, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> soup = c.soup;
        std::vector<float> result = {1, 2, 3};
        testing::internal::CaptureStderr();
        const int n = InflateMesh(soup.data(), int(soup.size()), c.distance, c.resolution, &result);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_EQ(n, 0);
        EXPECT_TRUE(result.empty());
        ASSERT_EQ(soup.size(), c.soup.size());
        for (size_t i = 0; i < soup.size(); ++i)
            EXPECT_TRUE(soup[i] == c.soup[i] || (std::isnan(soup[i]) && std::isnan(c.soup[i]))) << i;
    }
}

TEST(InflateMesh, GrowsAFlatSoupWhenTheGridAllowsIt)
{
    // Inflated, a flat square gets a z extent of twice the distance: a closed slab around it.
    std::vector<float> flat = {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 0, 0, 2, 2, 0, 0, 2, 0};
    std::vector<float> result;
    ASSERT_GT(InflateMesh(flat.data(), int(flat.size()), 0.4f, 30, &result), 0);
    EXPECT_TRUE(IsClosed(result));
    float zmin = result[2], zmax = result[2];
    for (size_t i = 2; i < result.size(); i += 3) zmin = std::min(zmin, result[i]), zmax = std::max(zmax, result[i]);
    EXPECT_LT(zmin, 0.0f);
    EXPECT_GT(zmax, 0.0f);
}
