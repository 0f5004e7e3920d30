#include "Volume/IsoSurface.h"

#include "Foundation/Parallel.h"
#include "Foundation/SmallFunctions.h"
#include "Image/ImgCopy.h"
#include "Mesh/TriMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace QOR;

namespace {

size_t At(int w, int h, int x, int y, int z)
{
    return size_t(x) + size_t(w) * (size_t(y) + size_t(h) * size_t(z));
}

// A w x h x d volume holding inside where (x - c)^2 + ... <= r^2, outside elsewhere.
template <class T>
std::vector<T> Ball(int w, int h, int d, double cx, double cy, double cz, double r, T inside, T outside)
{
    std::vector<T> v(size_t(w) * h * d, outside);
    for (int z = 0; z < d; ++z)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) + (z - cz) * (z - cz) <= r * r)
                    v[At(w, h, x, y, z)] = inside;
    return v;
}

struct SSurface {
    bool closed = false;     // every side has a twin
    long euler = 0;          // V - E + F after welding exact duplicates
    double volume = 0;       // signed, positive when the normals point outward
};

SSurface Inspect(const std::vector<float>& soup)
{
    SSurface s;
    CMesh<float> mesh;
    if (!mesh.SetMesh(soup.data(), int(soup.size()), nullptr))
        return s;
    s.closed = true;
    for (const auto& e : mesh.edges)
        s.closed &= !e.IsOpen();
    s.euler = long(mesh.vertices.size()) - long(mesh.edges.size() / 2) + long(mesh.faces.size());
    for (size_t i = 0; i + 8 < soup.size(); i += 9) {
        const double ax = soup[i], ay = soup[i + 1], az = soup[i + 2];
        const double bx = soup[i + 3], by = soup[i + 4], bz = soup[i + 5];
        const double cx = soup[i + 6], cy = soup[i + 7], cz = soup[i + 8];
        s.volume += (ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx)) / 6.0;
    }
    return s;
}

}  // namespace

TEST(IsoSurface, BallIsClosedWithEulerCharacteristicTwo)
{
    const int n = 20;
    const auto vol = Ball<unsigned char>(n, n, n, 9.5, 10.0, 9.7, 6.0, 200, 0);
    std::vector<float> tri;
    const int64_t count = ImgIsoSurface(vol.data(), n, n, n, CCube<int>(0, 0, 0, n, n, n), (unsigned char)128, &tri);
    ASSERT_GT(count, 0);
    EXPECT_EQ(count % 9, 0);
    EXPECT_EQ(size_t(count), tri.size());
    const SSurface s = Inspect(tri);
    EXPECT_TRUE(s.closed);
    EXPECT_EQ(s.euler, 2);
    EXPECT_NEAR(s.volume, 4.0 / 3.0 * M_PI * 216.0, 0.15 * 4.0 / 3.0 * M_PI * 216.0);
    // The eight low mantissa bits of every coordinate are clear.
    for (float f : tri) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        ASSERT_EQ(bits & 0xFFu, 0u);
    }
}

TEST(IsoSurface, EveryVoxelTypeGivesAClosedBall)
{
    const int n = 12;
    const CCube<int> all(0, 0, 0, n, n, n);
    std::vector<float> tri;
    {
        const auto v = Ball<unsigned short>(n, n, n, 6, 6, 6, 3.5, 40000, 100);
        ASSERT_GT(ImgIsoSurface(v.data(), n, n, n, all, (unsigned short)20000, &tri), 0);
        EXPECT_EQ(Inspect(tri).euler, 2);
        EXPECT_GT(Inspect(tri).volume, 0);
    }
    {
        const auto v = Ball<char>(n, n, n, 6, 6, 6, 3.5, 100, -100);
        ASSERT_GT(ImgIsoSurface(v.data(), n, n, n, all, (char)0, &tri), 0);
        EXPECT_EQ(Inspect(tri).euler, 2);
        EXPECT_GT(Inspect(tri).volume, 0);
    }
    {
        const auto v = Ball<long>(n, n, n, 6, 6, 6, 3.5, 500, -300);
        ASSERT_GT(ImgIsoSurface(v.data(), n, n, n, all, 0L, &tri), 0);
        EXPECT_EQ(Inspect(tri).euler, 2);
        EXPECT_GT(Inspect(tri).volume, 0);
    }
}

TEST(IsoSurface, ObjectsTouchingTheRegionBorderAreClosed)
{
    // A ball cut by every face of a sub-region, and a region entirely inside the object.
    const int n = 16;
    const auto vol = Ball<unsigned char>(n, n, n, 8, 8, 8, 7.0, 200, 0);
    std::vector<float> tri;
    const CCube<int> inner(3, 4, 2, 13, 12, 14);
    ASSERT_GT(ImgIsoSurface(vol.data(), n, n, n, inner, (unsigned char)128, &tri), 0);
    SSurface s = Inspect(tri);
    EXPECT_TRUE(s.closed);
    EXPECT_EQ(s.euler, 2);
    EXPECT_GT(s.volume, 0);
    // Every corner lies within half a voxel of the region.
    for (size_t i = 0; i < tri.size(); i += 3) {
        EXPECT_GE(tri[i], 2.5f);
        EXPECT_LE(tri[i], 12.5f);
        EXPECT_GE(tri[i + 2], 1.5f);
        EXPECT_LE(tri[i + 2], 13.5f);
    }
    const std::vector<unsigned char> full(27, 200);
    ASSERT_GT(ImgIsoSurface(full.data(), 3, 3, 3, CCube<int>(0, 0, 0, 3, 3, 3), (unsigned char)128, &tri), 0);
    s = Inspect(tri);
    EXPECT_TRUE(s.closed);
    EXPECT_EQ(s.euler, 2);
    // A region one voxel thick still closes (a sheet of this lattice has a hole in every voxel
    // face, whose block centres are outside).
    ASSERT_GT(ImgIsoSurface(full.data(), 3, 3, 3, CCube<int>(0, 1, 0, 3, 2, 3), (unsigned char)128, &tri), 0);
    EXPECT_TRUE(Inspect(tri).closed);
    EXPECT_EQ(Inspect(tri).euler, 2 - 2 * 4);
}

TEST(IsoSurface, SingleVoxelNormalsPointAway)
{
    std::vector<unsigned char> vol(125, 10);
    vol[At(5, 5, 2, 2, 2)] = 200;
    std::vector<float> tri;
    ASSERT_GT(ImgIsoSurface(vol.data(), 5, 5, 5, CCube<int>(0, 0, 0, 5, 5, 5), (unsigned char)128, &tri), 0);
    EXPECT_TRUE(Inspect(tri).closed);
    EXPECT_EQ(Inspect(tri).euler, 2);
    for (size_t i = 0; i < tri.size(); i += 9) {
        const float ux = tri[i + 3] - tri[i], uy = tri[i + 4] - tri[i + 1], uz = tri[i + 5] - tri[i + 2];
        const float vx = tri[i + 6] - tri[i], vy = tri[i + 7] - tri[i + 1], vz = tri[i + 8] - tri[i + 2];
        const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        const float cx = (tri[i] + tri[i + 3] + tri[i + 6]) / 3 - 2, cy = (tri[i + 1] + tri[i + 4] + tri[i + 7]) / 3 - 2,
                    cz = (tri[i + 2] + tri[i + 5] + tri[i + 8]) / 3 - 2;
        ASSERT_GT(nx * cx + ny * cy + nz * cz, 0.0f) << "triangle " << i / 9;
    }
    // All below the level: nothing.
    std::vector<unsigned char> low(125, 10);
    EXPECT_EQ(ImgIsoSurface(low.data(), 5, 5, 5, CCube<int>(0, 0, 0, 5, 5, 5), (unsigned char)128, &tri), 0);
    EXPECT_TRUE(tri.empty());
    EXPECT_EQ(ImgIsoSurface(low.data(), 5, 5, 5, CCube<int>(2, 0, 0, 2, 5, 5), (unsigned char)1, &tri), 0);
}

TEST(IsoSurface, MissingSamplesMakeHoles)
{
    const int n = 12;
    auto vol = Ball<unsigned char>(n, n, n, 6, 6, 6, 4.0, 200, 0);
    vol[At(n, n, 6, 6, 10)] = 255;  // on the top of the ball
    std::vector<float> tri;
    ASSERT_GT(ImgIsoSurface(vol.data(), n, n, n, CCube<int>(0, 0, 0, n, n, n), (unsigned char)128, &tri), 0);
    EXPECT_FALSE(Inspect(tri).closed);
    // No triangle lies within the tetrahedra around the missing voxel: no corner within half a
    // voxel of it along every axis.
    for (size_t i = 0; i < tri.size(); i += 3)
        EXPECT_FALSE(std::fabs(tri[i] - 6) < 0.5f && std::fabs(tri[i + 1] - 6) < 0.5f && std::fabs(tri[i + 2] - 10) < 0.5f);
}

TEST(IsoSurface, CrossingsKeepOffTheLatticePoints)
{
    // Values equal to the level count as inside; the crossing stays 1 % away from the voxel.
    const CPt3D<float> corners[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const unsigned char values[4] = {128, 0, 0, 0};
    std::vector<float> tri;
    ASSERT_TRUE(TriInTetra(corners, values, (unsigned char)128, &tri));
    ASSERT_EQ(tri.size(), 9u);
    for (int k = 0; k < 3; ++k) {
        const float len = std::sqrt(tri[k * 3] * tri[k * 3] + tri[k * 3 + 1] * tri[k * 3 + 1] +
                                    tri[k * 3 + 2] * tri[k * 3 + 2]);
        EXPECT_NEAR(len, 0.01f, 1e-6f);
    }
    const unsigned char missing[4] = {255, 0, 0, 0};
    tri.clear();
    ASSERT_TRUE(TriInTetra(corners, missing, (unsigned char)128, &tri));
    EXPECT_TRUE(tri.empty());
    // Two and two: two triangles.
    const unsigned char pair[4] = {200, 0, 200, 0};
    ASSERT_TRUE(TriInTetra(corners, pair, (unsigned char)128, &tri));
    EXPECT_EQ(tri.size(), 18u);
}

TEST(IsoSurface, SpacingForm)
{
    const int n = 14;
    const auto vol = Ball<unsigned char>(n, n, n, 7, 6, 7, 4.5, 200, 0);
    const CCube<int> region(1, 0, 2, 13, 13, 12);
    // Unit spacings, gap 1, no smoothing: the level form on the region taken as its own volume.
    std::vector<unsigned char> own(size_t(12) * 13 * 10);
    ImgCopy3D(vol.data(), n, n, n, region, own.data(), 12, 13, 10, CCube<int>(0, 0, 0, 12, 13, 10));
    std::vector<float> a, b;
    ASSERT_GT(ImgIsoSurface(own.data(), 12, 13, 10, CCube<int>(0, 0, 0, 12, 13, 10), (unsigned char)128, &a), 0);
    for (int window : {0, 1}) {
        ASSERT_GT(ImgIsoSurface(vol.data(), n, n, n, region, 1.0, 1.0, 1.0, (unsigned char)128, 1, window, &b), 0);
        EXPECT_EQ(a, b);
    }
    // Spacing 2 along z: twice the working slices, coordinates in the same units as x and y.
    ASSERT_GT(ImgIsoSurface(vol.data(), n, n, n, CCube<int>(0, 0, 0, n, n, n), 1.0, 1.0, 2.0, (unsigned char)128, 1, 0,
                            &b),
              0);
    float zmin = 1e9f, zmax = -1e9f;
    for (size_t i = 2; i < b.size(); i += 3) {
        zmin = std::min(zmin, b[i]);
        zmax = std::max(zmax, b[i]);
    }
    EXPECT_NEAR(zmax - zmin, 2 * 9.0, 2.5);
    EXPECT_EQ(Inspect(b).euler, 2);
    // Gap and smoothing: still one closed surface.
    ASSERT_GT(ImgIsoSurface(vol.data(), n, n, n, CCube<int>(0, 0, 0, n, n, n), 0.5, 0.5, 0.5, (unsigned char)100, 2, 3,
                            &b),
              0);
    EXPECT_EQ(Inspect(b).euler, 2);
    EXPECT_TRUE(Inspect(b).closed);
    // A gap too large, and an empty region.
    EXPECT_EQ(ImgIsoSurface(vol.data(), n, n, n, CCube<int>(0, 0, 0, n, n, n), 1.0, 1.0, 1.0, (unsigned char)128, 100,
                            0, &b),
              0);
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(ImgIsoSurface(vol.data(), n, n, n, CCube<int>(5, 5, 5, 5, 9, 9), 1.0, 1.0, 1.0, (unsigned char)128, 1, 0,
                            &b),
              0);
    // A working volume of 2^31 voxels or more is refused instead of overflowing.
    EXPECT_EQ(ImgIsoSurface(vol.data(), n, n, n, CCube<int>(0, 0, 0, n, n, n), 1.0, 1.0, 1e-5, (unsigned char)128, 1,
                            0, &b),
              0);
}

// The triangles are counted before their list is made: a list beyond the memory limit is refused
// with the count and size in the message, and the output is left without storage.
TEST(IsoSurface, LayersOfCellsGiveTheWholeSurface)
{
    // A random field in a region that leaves the volume's faces, taken by runs of cells of one
    // to seven layers from a copy of just the layers each run reads: the runs in turn are the
    // whole call's triangles, bit for bit.
    const int w = 23, h = 19, d = 21;
    uint32_t seed = 7;
    std::vector<unsigned short> v(size_t(w * h * d));
    for (unsigned short& x : v) {
        seed = seed * 1664525u + 1013904223u;
        x = (unsigned short)((seed >> 16) % 1000);
    }
    for (const CCube<int>& region : {CCube<int>(0, 0, 0, w, h, d), CCube<int>(2, 3, 4, 20, 17, 15)}) {
        SCOPED_TRACE(region.z0);
        std::vector<float> whole, runs, run;
        ASSERT_GT(ImgIsoSurface(v.data(), w, h, d, region, (unsigned short)500, &whole), 0);
        int cells = 0;
        for (int e = region.z0 - 2; e <= region.z1; e += 1 + cells % 7, ++cells) {
            const int e1 = e + 1 + cells % 7;
            const int lo = std::max(e - 1, 0), hi = std::min(e1, d - 1);
            const std::vector<unsigned short> layers(v.begin() + std::ptrdiff_t(size_t(lo) * w * h),
                                                     v.begin() + std::ptrdiff_t(size_t(hi + 1) * w * h));
            ASSERT_GE(ImgIsoSurfaceLayers(layers.data(), lo, w, h, d, region, (unsigned short)500, e, e1, &run), 0);
            runs.insert(runs.end(), run.begin(), run.end());
        }
        EXPECT_EQ(runs, whole);
    }
}

TEST(IsoSurface, RefusesTrianglesBeyondTheMemoryLimit)
{
    const int n = 24;
    const auto vol = Ball<unsigned char>(n, n, n, 11.5, 12.0, 11.7, 8.0, 200, 0);
    const CCube<int> all(0, 0, 0, n, n, n);
    std::vector<float> want;
    const int64_t floats = ImgIsoSurface(vol.data(), n, n, n, all, (unsigned char)128, &want);
    ASSERT_GT(floats, 0);
    const uint64_t bytes = uint64_t(floats) * sizeof(float);
    const std::string refused = "[ImgIsoSurface] Insufficient memory for " + std::to_string(floats / 9) +
                                " triangles (" + std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB).\n";
    struct Case { uint64_t limit; int threads; bool spacingForm; bool fits; };
    const Case cases[] = {
        {bytes, 1, false, true},       {bytes, 4, false, true},      {bytes - 1, 1, false, false},
        {bytes - 1, 4, false, false},  {4, 4, false, false},         {bytes - 1, 4, true, false},
        {bytes, 4, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << ", threads " << c.threads
                                        << (c.spacingForm ? ", spacing form" : ", level form"));
        SetMaxThreads(c.threads);
        SetIsoSurfaceMemoryLimit(c.limit);
        std::vector<float> got(7, 1.0f);
        testing::internal::CaptureStderr();
        const int64_t count =
            c.spacingForm ? ImgIsoSurface(vol.data(), n, n, n, all, 1.0, 1.0, 1.0, (unsigned char)128, 1, 0, &got)
                          : ImgIsoSurface(vol.data(), n, n, n, all, (unsigned char)128, &got);
        const std::string message = testing::internal::GetCapturedStderr();
        if (c.fits) {
            EXPECT_EQ(count, floats);
            EXPECT_TRUE(got == want);
            EXPECT_EQ(message, "");
        } else {
            EXPECT_EQ(count, 0);
            EXPECT_TRUE(got.empty());
            EXPECT_EQ(got.capacity(), 0u);
            EXPECT_EQ(message, refused);
        }
    }
    SetMaxThreads(0);
    SetIsoSurfaceMemoryLimit(0);
    EXPECT_EQ(IsoSurfaceMemoryLimit(), PhysicalMemoryBytes());
}
