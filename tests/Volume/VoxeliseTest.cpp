/*
 * Checks the drawing of line segments and triangle meshes into voxel volumes. The line tests
 * compare drawn voxels with hand-made lists and with the output of Line3DVoxels, and watch how the
 * segment passed by pointer is clipped. The mesh tests build triangle soups, nine floats per
 * triangle, and count the marks ImgMaskMesh leaves: 2 on the surface, 1 inside when filling is on,
 * 0 elsewhere. Voxel centres lie at integer coordinates, so a box from 3 to 8 covers six voxels.
 */
#include "Volume/Voxelise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace QOR;

namespace {

// x runs fastest, then y, then z; Written visits voxels in this same order.
size_t VoxAt(int x, int y, int z, int w, int h) { return size_t(x) + size_t(w) * (size_t(y) + size_t(h) * z); }

// Collects the nonzero voxels in raster order, z outermost. Callers compare the result with lists
// put through std::sort, so the ordering of CPt3D has to agree with this loop order.
std::vector<CPt3D<int>> Written(const std::vector<unsigned short>& v, int w, int h, int d)
{
    std::vector<CPt3D<int>> out;
    for (int z = 0; z < d; ++z)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (v[VoxAt(x, y, z, w, h)])
                    out.push_back(CPt3D<int>(x, y, z));
    return out;
}

void AddTri(std::vector<float>* soup, const CPt3D<float>& a, const CPt3D<float>& b, const CPt3D<float>& c)
{
    // Appends to what is there, so a soup can be built up triangle by triangle.
    soup->insert(soup->end(), {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z});
}

// The twelve triangles of the box from lo to hi.
std::vector<float> VoxBoxSoup(float x0, float y0, float z0, float x1, float y1, float z1)
{
    // GetTri receives a bare pointer, so the room must exist beforehand: 12 triangles of 9 floats
    // are 108.
    std::vector<float> soup(108);
    CCube<float>(x0, y0, z0, x1, y1, z1).GetTri(soup.data());
    return soup;
}

// A UV sphere of radius r about c.
std::vector<float> VoxSphereSoup(const CPt3D<float>& c, float r, int slices, int stacks)
{
    std::vector<float> soup;
    // Vertex i around the z axis and j down from the +z pole: j = 0 is that pole and j = stacks
    // the opposite one.
    auto at = [&](int i, int j) {
        const double theta = M_PI * j / stacks, phi = 2 * M_PI * i / slices;
        return CPt3D<float>(float(c.x + r * std::sin(theta) * std::cos(phi)),
                            float(c.y + r * std::sin(theta) * std::sin(phi)), float(c.z + r * std::cos(theta)));
    };
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            // Corners of one patch, split along the diagonal from a to q.
            const CPt3D<float> a = at(i, j), b = at(i + 1, j), p = at(i, j + 1), q = at(i + 1, j + 1);
            // In the first row a and b are both the pole, and in the last row p and q meet at the
            // other, so one of the two triangles would have no area and is left out.
            if (j > 0)
                AddTri(&soup, a, b, q);
            if (j < stacks - 1)
                AddTri(&soup, a, q, p);
        }
    return soup;
}

}  // namespace

TEST(VoxeliseLine, DrivingAxisAndRounding)
{
    struct Case {
        CLine3D<float> seg;
        std::vector<CPt3D<int>> voxels;
    };
    // The axis with the longest extent advances one voxel at a time and the others are rounded. In
    // the first row y is half way at x = 2 and goes up to 1. Equal extents give one diagonal voxel
    // per step, and a segment whose ends round to the same voxel gives just that one.
    const Case cases[] = {
        {CLine3D<float>(0.4f, 0, 0, 3.6f, 1, 0), {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}}},
        {CLine3D<float>(0, 0, 0, 3, 3, 3), {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}},
        {CLine3D<float>(2.2f, 2.1f, 2.4f, 1.8f, 1.9f, 1.6f), {{2, 2, 2}}},
        {CLine3D<float>(1, 5, 1, 1, 1, 2), {{1, 5, 1}, {1, 4, 1}, {1, 3, 2}, {1, 2, 2}, {1, 1, 2}}},  // y drives downwards
    };
    for (const Case& c : cases) {
        std::vector<unsigned short> v(1000, 0);
        // A copy, because the call may change the segment and the table is const.
        CLine3D<float> seg = c.seg;
        ImgMaskLine3D(v.data(), 10, 10, 10, CCube<int>(0, 0, 0, 10, 10, 10), &seg, (unsigned short)65535);
        const std::vector<CPt3D<int>> got = Written(v, 10, 10, 10);
        std::vector<CPt3D<int>> expected = c.voxels;
        // The table lists voxels along the segment, which may run downwards; sorting brings them
        // into the order Written returns.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected);
        // The largest 16-bit value must arrive unchanged, not merely as something nonzero.
        EXPECT_EQ(std::count(v.begin(), v.end(), 65535), long(expected.size()));
    }
}

TEST(VoxeliseLine, ClippedInPlaceOrLeftAlone)
{
    std::vector<unsigned short> v(1000, 0);
    CLine3D<float> seg(-10, 2, 2, 20, 2, 2);
    ImgMaskLine3D(v.data(), 10, 10, 10, CCube<int>(0, 0, 0, 10, 10, 10), &seg, (unsigned short)7);
    EXPECT_EQ(std::count(v.begin(), v.end(), 7), 10);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(v[VoxAt(x, 2, 2, 10, 10)], 7);
    EXPECT_FLOAT_EQ(seg.start.x, 0.0f);
    // The end is clipped to 9, the centre of the last voxel, not to the region's open bound of 10.
    EXPECT_FLOAT_EQ(seg.end.x, 9.0f);

    std::fill(v.begin(), v.end(), 0);
    CLine3D<float> outside(-10, 20, 2, 20, 20, 2);
    const CLine3D<float> before = outside;
    ImgMaskLine3D(v.data(), 10, 10, 10, CCube<int>(0, 0, 0, 10, 10, 10), &outside, (unsigned short)7);
    EXPECT_EQ(std::count(v.begin(), v.end(), 0), 1000);
    EXPECT_TRUE(outside == before);
}

TEST(VoxeliseLine, VoxelsListedAreThoseDrawn)
{
    // Segments inside, across and outside a region that leaves the volume: the voxels listed
    // are the voxels drawn, and the segment is clipped alike.
    const CLine3D<float> segments[] = {
        CLine3D<float>(0.4f, 0, 0, 3.6f, 1, 0), CLine3D<float>(-10, 2, 2, 20, 2.7f, 5.2f),
        CLine3D<float>(1, 9.4f, 1, 8.6f, -3, 11), CLine3D<float>(-10, 20, 2, 20, 20, 2),
        CLine3D<float>(5.5f, 5.5f, 5.5f, 5.5f, 5.5f, 5.5f)};
    // The second region starts below the volume in y and ends above it in z, so only its overlap
    // with the volume can be drawn.
    for (const CCube<int>& region : {CCube<int>(0, 0, 0, 10, 10, 10), CCube<int>(2, -3, 1, 8, 9, 14)})
        for (const CLine3D<float>& s : segments) {
            std::vector<unsigned short> v(1000, 0);
            CLine3D<float> drawn = s, listed = s;
            ImgMaskLine3D(v.data(), 10, 10, 10, region, &drawn, (unsigned short)1);
            std::vector<CPt3D<int>> voxels;
            Line3DVoxels(10, 10, 10, region, &listed, &voxels);
            std::sort(voxels.begin(), voxels.end());
            // Drawing a voxel twice leaves no trace, so repeats in the list are dropped before
            // comparing. std::unique removes neighbours only and needs the sort first.
            voxels.erase(std::unique(voxels.begin(), voxels.end()), voxels.end());
            EXPECT_EQ(voxels, Written(v, 10, 10, 10));
            EXPECT_TRUE(drawn == listed);
        }
}

TEST(VoxeliseMesh, ClosedBoxWithAndWithoutFill)
{
    const int n = 12;
    const std::vector<float> soup = VoxBoxSoup(3, 3, 3, 8, 7, 9);
    // The marker 9 is none of the three marks, so the count after the call shows that the whole
    // region was rewritten.
    std::vector<unsigned char> v(size_t(n) * n * n, 9);
    const CCube<int> all(0, 0, 0, n, n, n);
    ImgMaskMesh(v.data(), n, n, n, all, soup.data(), int(soup.size()), false);
    EXPECT_EQ(std::count(v.begin(), v.end(), 9), 0);
    EXPECT_EQ(std::count(v.begin(), v.end(), 1), 0);
    const long surface = std::count(v.begin(), v.end(), 2);
    // 6 x 5 x 7 box shell.
    EXPECT_EQ(surface, 6 * 5 * 7 - 4 * 3 * 5);

    ImgMaskMesh(v.data(), n, n, n, all, soup.data(), int(soup.size()), true);
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const bool in = x >= 3 && x <= 8 && y >= 3 && y <= 7 && z >= 3 && z <= 9;
                // One voxel further in on each side than the test above, so the outermost layer
                // keeps its surface mark.
                const bool inner = x > 3 && x < 8 && y > 3 && y < 7 && z > 3 && z < 9;
                ASSERT_EQ(v[VoxAt(x, y, z, n, n)], inner ? 1 : in ? 2 : 0) << x << " " << y << " " << z;
            }

    // char voxels give the same picture.
    std::vector<char> c(v.size(), 5);
    ImgMaskMesh(c.data(), n, n, n, all, soup.data(), int(soup.size()), true);
    EXPECT_TRUE(std::equal(c.begin(), c.end(), v.begin(), [](char a, unsigned char b) { return a == char(b); }));
}

TEST(VoxeliseMesh, CornersInsideOrOnTheMeshStartNoFill)
{
    const int n = 6;
    const CCube<int> all(0, 0, 0, n, n, n);
    std::vector<unsigned char> v(size_t(n) * n * n);
    // A box through all eight corner voxels, and a box much larger than the region.
    for (const std::vector<float>& soup : {VoxBoxSoup(0, 0, 0, 5, 5, 5), VoxBoxSoup(-20, -20, -20, 30, 30, 30)}) {
        ImgMaskMesh(v.data(), n, n, n, all, soup.data(), int(soup.size()), true);
        EXPECT_EQ(std::count(v.begin(), v.end(), 0), 0);
    }
}

TEST(VoxeliseMesh, SmallSoups)
{
    const int n = 8;
    const CCube<int> all(0, 0, 0, n, n, n);
    std::vector<unsigned char> v(size_t(n) * n * n, 4);
    // A triangle inside one voxel marks exactly it; trailing floats of a 20-float soup are ignored.
    std::vector<float> soup = {2.1f, 3.0f, 4.2f, 1.8f, 3.1f, 3.9f, 2.0f, 2.7f, 4.1f,
                               5, 1, 6, 6, 1, 6, 5, 2, 6, 99, 99};
    // The length counts floats, not triangles, so 9 limits the call to the first triangle, whose
    // corners all round to (2, 3, 4).
    ImgMaskMesh(v.data(), n, n, n, all, soup.data(), 9, false);
    EXPECT_EQ(std::count(v.begin(), v.end(), 2), 1);
    EXPECT_EQ(v[VoxAt(2, 3, 4, n, n)], 2);
    // 20 / 9 gives two whole triangles.
    ImgMaskMesh(v.data(), n, n, n, all, soup.data(), 20, false);
    EXPECT_EQ(v[VoxAt(5, 1, 6, n, n)], 2);
    EXPECT_EQ(v[VoxAt(6, 1, 6, n, n)], 2);
    EXPECT_EQ(v[VoxAt(5, 2, 6, n, n)], 2);
    // Flat triangle in one slice: outline and inside.
    EXPECT_EQ(std::count(v.begin(), v.end(), 2), 1 + 3);
    // No whole triangle: the soup is not read, the region is cleared, with or without fill.
    std::fill(v.begin(), v.end(), 4);
    // Eight floats are one short of a triangle, so the null pointer must not be followed.
    ImgMaskMesh(v.data(), n, n, n, all, nullptr, 8, true);
    EXPECT_EQ(std::count(v.begin(), v.end(), 0), n * n * n);
}

TEST(VoxeliseMesh, SphereVolumeWithinAVoxelShell)
{
    const int n = 28;
    const float r = 10.0f;
    // The centre is off the voxel grid in x and z, and the sphere stays clear of all region faces.
    const std::vector<float> soup = VoxSphereSoup(CPt3D<float>(13.5f, 13.0f, 13.25f), r, 48, 24);
    std::vector<unsigned char> v(size_t(n) * n * n);
    ImgMaskMesh(v.data(), n, n, n, CCube<int>(0, 0, 0, n, n, n), soup.data(), int(soup.size()), true);
    const double solid = double(std::count(v.begin(), v.end(), 1)) + double(std::count(v.begin(), v.end(), 2));
    const double inner = double(std::count(v.begin(), v.end(), 1));
    auto ball = [](double radius) { return 4.0 / 3.0 * M_PI * radius * radius * radius; };
    // Surface voxels reach past the sphere, so the filled body exceeds its volume, about 4189, but
    // stays under that of radius 11, about 5575. The interior alone lies between the volumes of
    // radius 9, about 3054, and radius 10.
    EXPECT_GT(solid, ball(r));
    EXPECT_LT(solid, ball(r + 1.0));
    EXPECT_GT(inner, ball(r - 1.0));
    EXPECT_LT(inner, ball(r));
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[VoxAt(13, 13, 13, n, n)], 1);
}

TEST(VoxeliseMesh, TrianglesReachingFarBelowTheRegion)
{
    // Slanted triangles from z = -50 to z = 50 drawn into slices 0 .. 9 mark what the same
    // triangles, lifted by 60, mark in slices 60 .. 69 of a deep volume.
    const int n = 12;
    std::vector<float> soup = {1.0f, 2.0f, -50.0f, 10.5f, 3.25f, 50.0f, 4.0f, 9.75f, 10.0f,
                               2.0f, 1.5f, 30.0f,  9.0f,  10.0f, -50.f, 6.0f, 5.5f, 0.25f};
    std::vector<unsigned char> low(size_t(n) * n * 10);
    ImgMaskMesh(low.data(), n, n, 10, CCube<int>(0, 0, 0, n, n, 10), soup.data(), int(soup.size()), false);
    // Starts at index 2 and steps by 3 to touch only z. The range becomes 10 to 110, which fits
    // the 120 slices, so the deep volume cuts nothing off.
    for (size_t i = 2; i < soup.size(); i += 3)
        soup[i] += 60.0f;
    std::vector<unsigned char> deep(size_t(n) * n * 120);
    ImgMaskMesh(deep.data(), n, n, 120, CCube<int>(0, 0, 0, n, n, 120), soup.data(), int(soup.size()), false);
    // The offset skips 60 whole slices, to where the lifted copy of slice 0 lies.
    EXPECT_TRUE(std::equal(low.begin(), low.end(), deep.begin() + ptrdiff_t(n) * n * 60));
    // Two empty volumes would also compare equal; this makes sure something was drawn.
    EXPECT_GT(std::count(low.begin(), low.end(), 2), 20);

    // A corrupt soup with coordinates near the float limits ends at once.
    const std::vector<float> huge = {0, 0, -3e38f, 5, 5, 3e38f, 9, 1, 0};
    ImgMaskMesh(low.data(), n, n, 10, CCube<int>(0, 0, 0, n, n, 10), huge.data(), 9, true);
    EXPECT_EQ(std::count(low.begin(), low.end(), 0) + std::count(low.begin(), low.end(), 1) +
                  std::count(low.begin(), low.end(), 2),
              long(low.size()));
}
