#include "Volume/PointCloudSurface.h"

#include "Mesh/TriMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace QOR;

namespace {

// n points spread evenly over a sphere (a Fibonacci spiral).
std::vector<CPt3D<float>> SpherePoints(int n, float r, const CPt3D<float>& c)
{
    std::vector<CPt3D<float>> pts;
    const double golden = M_PI * (3.0 - std::sqrt(5.0));
    for (int i = 0; i < n; ++i) {
        const double z = 1.0 - 2.0 * (i + 0.5) / n, s = std::sqrt(1.0 - z * z), a = golden * i;
        pts.emplace_back(float(c.x + r * s * std::cos(a)), float(c.y + r * s * std::sin(a)), float(c.z + r * z));
    }
    return pts;
}

double CloudSignedVolume(const std::vector<float>& t)
{
    double v = 0;
    for (size_t i = 0; i + 8 < t.size(); i += 9)
        v += (t[i] * (double(t[i + 4]) * t[i + 8] - double(t[i + 5]) * t[i + 7]) -
              t[i + 1] * (double(t[i + 3]) * t[i + 8] - double(t[i + 5]) * t[i + 6]) +
              t[i + 2] * (double(t[i + 3]) * t[i + 7] - double(t[i + 4]) * t[i + 6])) /
             6.0;
    return v;
}

// Mean distance of the output corners from c.
double MeanRadius(const std::vector<float>& t, const CPt3D<float>& c)
{
    double sum = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        sum += std::sqrt(double(t[i] - c.x) * (t[i] - c.x) + double(t[i + 1] - c.y) * (t[i + 1] - c.y) +
                         double(t[i + 2] - c.z) * (t[i + 2] - c.z));
    return sum / double(t.size() / 3);
}

}  // namespace

TEST(PointCloudSurface, SphereWithoutNormalsFacesOutward)
{
    const CPt3D<float> centre(3, -2, 5);
    const auto pts = SpherePoints(1000, 10.0f, centre);
    std::vector<float> tri;
    const int n = PtcToSurf(pts.data(), int(pts.size()), 8, 2.0f, &tri);
    ASSERT_GT(n, 0);
    EXPECT_EQ(n % 9, 0);
    // The surface runs along the sphere and faces outward (positive enclosed volume).
    EXPECT_NEAR(MeanRadius(tri, centre), 10.0, 0.5);
    EXPECT_NEAR(CloudSignedVolume(tri), 4.0 / 3.0 * M_PI * 1000.0, 0.2 * 4.0 / 3.0 * M_PI * 1000.0);
    // A dense cloud without gaps gives one closed surface.
    CMesh<float> mesh;
    ASSERT_TRUE(mesh.SetMesh(tri.data(), int(tri.size()), nullptr));
    for (const auto& e : mesh.edges)
        ASSERT_FALSE(e.IsOpen());
    EXPECT_EQ(long(mesh.vertices.size()) - long(mesh.edges.size() / 2) + long(mesh.faces.size()), 2);

    // k below 3 acts as 3, and the factor's sign does not matter.
    std::vector<float> a, b;
    PtcToSurf(pts.data(), int(pts.size()), 1, 2.0f, &a);
    PtcToSurf(pts.data(), int(pts.size()), 3, -2.0f, &b);
    std::vector<float> c;
    PtcToSurf(pts.data(), int(pts.size()), 3, 2.0f, &c);
    EXPECT_EQ(a, c);
    EXPECT_EQ(b, c);
}

TEST(PointCloudSurface, GivenNormalsSetTheFacingSide)
{
    const CPt3D<float> centre(0, 0, 0);
    const auto pts = SpherePoints(1200, 8.0f, centre);
    std::vector<CPt3D<float>> outward, inward;
    for (const auto& p : pts) {
        outward.emplace_back(p.x / 8, p.y / 8, p.z / 8);
        inward.emplace_back(-p.x / 8, -p.y / 8, -p.z / 8);
    }
    std::vector<float> out, in;
    ASSERT_GT(PtcToSurf(pts.data(), outward.data(), int(pts.size()), 6, 2.0f, &out), 0);
    ASSERT_GT(PtcToSurf(pts.data(), inward.data(), int(pts.size()), 6, 2.0f, &in), 0);
    EXPECT_GT(CloudSignedVolume(out), 0.8 * 4.0 / 3.0 * M_PI * 512.0);
    EXPECT_LT(CloudSignedVolume(in), 0.0);
    EXPECT_NEAR(MeanRadius(out, centre), 8.0, 0.5);
    // Points without normals carry no plane: no surface.
    const std::vector<CPt3D<float>> none(pts.size(), CPt3D<float>(0, 0, 0));
    EXPECT_EQ(PtcToSurf(pts.data(), none.data(), int(pts.size()), 6, 2.0f, &out), 0);
    EXPECT_TRUE(out.empty());
}

TEST(PointCloudSurface, DegenerateCloudsGiveNothing)
{
    std::vector<float> tri = {1, 2, 3};
    // Flat along z.
    std::vector<CPt3D<float>> flat;
    for (int i = 0; i < 100; ++i)
        flat.emplace_back(float(i % 10), float(i / 10), 2.0f);
    EXPECT_EQ(PtcToSurf(flat.data(), int(flat.size()), 6, 2.0f, &tri), 0);
    EXPECT_TRUE(tri.empty());
    // Fewer than 3 points, and none.
    const CPt3D<float> two[2] = {{0, 0, 0}, {1, 2, 3}};
    EXPECT_EQ(PtcToSurf(two, 2, 6, 2.0f, &tri), 0);
    EXPECT_EQ(PtcToSurf(two, 0, 6, 2.0f, &tri), 0);
    // A cloud whose grid would count 2^31 voxels or more fails with a message, not an overflow.
    std::vector<CPt3D<float>> line;
    for (int i = 0; i < 4; ++i)
        line.emplace_back(float(i) * 3e8f, float(i % 2) * 1e-3f, float(i / 2) * 1e-3f);
    const CPt3D<float> up[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    EXPECT_EQ(PtcToSurf(line.data(), up, 4, 3, 2.0f, &tri), 0);
    EXPECT_TRUE(tri.empty());
}
